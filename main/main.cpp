#include "app/ProgramArguments.h"
#include "app/WinMain.h"
#include "base/Q_Engine.h"
#include "base/Q_PathString.h"
#include "main/AppBindings.h"
#include "platform/win/CommandLine.h"
#include "platform/win/ModuleHandle.h"

#include <cstdio>
#include <string>

static Q_EngineLibraryStarter s_engineLibraryStarter;

/*
================
main

Checks the arguments (the options' text for -help, exit code 2 for one refused), builds the Windows-style command
line from them and runs the program.
================
*/
int main( int argc, char **argv ) {
	std::string error;
	switch ( CheckProgramArguments( argc, argv, error ) ) {
		case ProgramArgumentsVerdict::HELP: std::fputs( ProgramOptionsText( "Stormvale" ).c_str(), stdout ); return 0;
		case ProgramArgumentsVerdict::REFUSED:
			std::fprintf( stderr, "Stormvale: %s\nTry \"Stormvale --help\" for the options.\n", error.c_str() );
			return 2;
		default: break;
	}
	Q_PathString module;
	GetModulePath( module );
	win::SetCommandLineFromArguments( module.GetNarrow(), argc, argv );
	BindAppServices();
	const int result = WinMain( win::GetModuleHandle( nullptr ), nullptr, win::GetCommandLineA(), 1 );
	UnbindAppServices();
	return result;
}
