/*
 * Follows the engine library through start and stop: the reference count, the processor features,
 * the floating-point mode and the sine table. The second test lets a process exit without stopping
 * the library and watches the debug output to see that the stop came first.
 */
#include "base/Q_CpuInfo.h"
#include "base/Q_Engine.h"
#include "base/Q_SinTable.h"
#include "platform/win/DebugOutput.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdio>
#include <cstdlib>

namespace {

// Reports each debugger line with the library's state at that moment.
void ReportDebugOutput( const char *text ) {
	std::fprintf( stderr, "[debug started=%d refs=%d] %s", IsEngineLibraryStarted() ? 1 : 0, GetEngineLibraryReferences(), text );
}

} // namespace

TEST( EngineLibrary, StartReadiesEverythingAndStopEndsItOnce ) {
	// StartEngineLibrary changes this thread's floating-point mode, so the environment is saved
	// here and put back at the end.
	std::fenv_t saved;
	std::fegetenv( &saved );
	StartEngineLibrary();
	EXPECT_TRUE( IsEngineLibraryStarted() );
	EXPECT_EQ( GetEngineLibraryReferences(), 1 );
	EXPECT_TRUE( SinCosTablesBuilt() );
	EXPECT_TRUE( Q_CpuInfo::HasSse() );
	EXPECT_TRUE( IsFloatingPointModeSet() );

	StopEngineLibrary();
	EXPECT_FALSE( IsEngineLibraryStarted() );
	EXPECT_EQ( Q_CpuInfo::GetFeatures(), 0u );
	StopEngineLibrary(); // already stopped: changes nothing
	EXPECT_FALSE( IsEngineLibraryStarted() );
	EXPECT_EQ( GetEngineLibraryReferences(), 0 );
	EXPECT_TRUE( SinCosTablesBuilt() ); // the table lives until the process ends
	std::fesetenv( &saved );
}

TEST( EngineLibraryDeathTest, AtExitStopRunsBeforeTheExitingLine ) {
	// This style runs the test in a freshly executed process, so the library state of earlier
	// tests does not carry over.
	GTEST_FLAG_SET( death_test_style, "threadsafe" );
	EXPECT_EXIT(
		{
			win::SetDebugOutputSink( ReportDebugOutput );
			StartEngineLibrary();
			std::exit( 0 );
		},
		::testing::ExitedWithCode( 0 ), "\\[debug started=0 refs=0\\] Exiting\\.\\.\\." );
}
