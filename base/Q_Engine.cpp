/*
 * Brings the engine library up in a fixed order and shuts it down under a reference count and a
 * started flag.
 */
#include "base/Q_Engine.h"

#include "base/Q_CpuInfo.h"
#include "base/Q_Fatal.h"
#include "base/Q_SinTable.h"
#include "platform/win/DebugOutput.h"

#include <cstdlib>

static int32_t s_references = 0;
static bool	   s_started = false;

static void WriteExiting() {
	win::OutputDebugStringA( "Exiting...\n" );
}

static void StopAtExit() {
	StopEngineLibrary();
}

void StartEngineLibrary() {
	s_references = 1;
	InitFatalPath();
	Q_CpuInfo::Init();
	// Runs after Q_CpuInfo::Init so that the tables are built in the floating-point mode set
	// there.
	BuildSinCosTables();
	std::atexit( WriteExiting );
	s_started = true;
	std::atexit( StopAtExit );
}

void StopEngineLibrary() {
	// After an explicit stop the count is 0; the exit handler takes it to -1, and it returns to 0
	// without a second shutdown.
	--s_references;
	if ( s_references != 0 || !s_started ) {
		if ( s_references < 0 ) {
			s_references = 0; // further calls stay harmless
		}
		return;
	}
	s_started = false;
	Q_CpuInfo::Kill();
	ShutdownFatalPath();
}

bool IsEngineLibraryStarted() {
	return s_started;
}

int32_t GetEngineLibraryReferences() {
	return s_references;
}
