#ifndef BASE_Q_ENGINE_H
#define BASE_Q_ENGINE_H

#include <cstdint>

/*
===============================================================================

	Engine library start-up and shutdown

	StartEngineLibrary readies, in this order, the fatal path, the processor
	detection (with the floating-point mode and the SIMD switches) and the
	sine and cosine tables, then registers StopEngineLibrary as an exit
	handler; exit handlers run in reverse order, so at exit StopEngineLibrary
	runs before "Exiting...\n" reaches the debugger output.

	The executable starts the library among its static initialisers by
	defining one Q_EngineLibraryStarter object, so that everything is ready
	before any other static initialiser or the entry function uses it. The
	library itself holds no such object: programs that link it without one
	(the tests) keep the C runtime's default floating-point mode.

===============================================================================
*/

// Starts the engine library: reference count 1, fatal path, processor detection, tables, exit handlers.
void	StartEngineLibrary();
// Stops the engine library when the count drops to 0 while started; later calls change nothing.
void	StopEngineLibrary();
// Returns true between StartEngineLibrary and the StopEngineLibrary that ends it.
bool	IsEngineLibraryStarted();
// Returns the reference count.
int32_t GetEngineLibraryReferences();

// Defined once, as a static object, by the executable.
class Q_EngineLibraryStarter {
public:
	Q_EngineLibraryStarter() { StartEngineLibrary(); }
};

#endif
