#include "app/WinMain.h"
#include "base/Q_Engine.h"
#include "base/Q_PathString.h"
#include "main/AppBindings.h"
#include "platform/win/CommandLine.h"
#include "platform/win/ModuleHandle.h"

static Q_EngineLibraryStarter s_engineLibraryStarter;

/*
================
main

Builds the Windows-style command line from the arguments and runs the program.
================
*/
int main( int argc, char **argv ) {
	Q_PathString module;
	GetModulePath( module );
	win::SetCommandLineFromArguments( module.GetNarrow(), argc, argv );
	BindAppServices();
	const int result = WinMain( win::GetModuleHandle( nullptr ), nullptr, win::GetCommandLineA(), 1 );
	UnbindAppServices();
	return result;
}
