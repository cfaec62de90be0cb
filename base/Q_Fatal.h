#pragma once
// The fatal path.
//
// A condition the program cannot survive passes its message, function name, source file and line to
// FatalAssert. It runs the registered exit callbacks (last registered first), shows the message in a
// task-modal box titled "Tesmar Fatal" (always written to standard error too), and ends the process
// with exit code 1. On the main thread that is the normal exit, so static destructors and exit handlers
// run; on any other thread the output is flushed and the process ends at once, handlers skipped, so that
// nothing is torn down under a thread still drawing. With a debugger attached it breaks into it instead
// and returns when resumed.
//
// A fatal error raised while another is being shown or while its callbacks run (from the same or
// another thread) shows nothing more and goes straight to the break or to exit code 1. The path works
// before InitFatalPath and after ShutdownFatalPath too: then no callbacks run and the box text is
// formatted on the stack.

// Ends the process through the fatal path; returns only when a debugger is attached.
void FatalAssert( const char16_t *message, const char16_t *function, const char16_t *file, int line );

// Shows the fatal box for the outermost fatal error ("%s\n" of the message, cut to 1023 units).
void ShowFatalMessage( const char16_t *message, const char16_t *function, const char16_t *file, int line );

// Runs and removes every registered exit callback, most recent first, once per fatal error.
void RunExitCallbacks();

// Registers a function to run on the fatal path; false when the 64 slots are used or the path is down.
bool AddExitCallback( void ( *function )( void *user ), void *user );

// Removes the first registration of the function with this user pointer; false when there is none.
bool RemoveExitCallback( void ( *function )( void *user ), void *user );

// Whether a debugger is attached to the process.
bool IsDebuggerAttached();

// Allocates the message buffer and the 64 callback slots; the path is then initialised.
void InitFatalPath();

// Drops every registration without calling it and frees what InitFatalPath allocated.
void ShutdownFatalPath();

// The nesting depth of the fatal path: −1 when no fatal error is in progress.
int GetFatalNesting();
