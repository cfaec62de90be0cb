#ifndef PLATFORM_WIN_LIBRARY_H
#define PLATFORM_WIN_LIBRARY_H

/*
===============================================================================

	Dynamic libraries

	A library path is an engine path (backslashes, relative to the current
	directory) mapped to the host by MapToHostPath; a final ".DLL" extension,
	in any letter case, names the host's ".so". A library is loaded with every
	symbol bound at once, so a library that needs a symbol the program does not
	export fails to load instead of failing later.

===============================================================================
*/

namespace win {

struct LibraryObject;
typedef LibraryObject *HMODULE;
typedef void ( *FARPROC )();

// Loads the library; null when the path does not map or the library cannot be loaded.
HMODULE LoadLibraryA( const char *path );
// The address of an exported function; null when the library does not export it.
FARPROC GetProcAddress( HMODULE module, const char *name );
// Unloads a library LoadLibraryA loaded; false for a null module.
bool	FreeLibrary( HMODULE module );

} // namespace win

#endif
