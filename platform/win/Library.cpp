#include "platform/win/Library.h"

#include <cstring>
#include <dlfcn.h>

#include "platform/win/WinFiles.h"

namespace win {

static constexpr int HOST_PATH_SIZE = 1024;

/*
================
LoadLibraryA
================
*/
HMODULE LoadLibraryA( const char *path ) {
	if ( path == nullptr ) {
		return nullptr;
	}
	// the extension is swapped first, so that the host's name is matched in any letter case
	char   engine[HOST_PATH_SIZE];
	size_t length = std::strlen( path );
	if ( length + 1 > sizeof( engine ) ) {
		return nullptr;
	}
	std::memcpy( engine, path, length + 1 );
	if ( length >= 4 && engine[length - 4] == '.' && ( engine[length - 3] | 0x20 ) == 'd' && ( engine[length - 2] | 0x20 ) == 'l' &&
		 ( engine[length - 1] | 0x20 ) == 'l' ) {
		std::strcpy( engine + length - 4, ".so" );
	}
	char host[HOST_PATH_SIZE];
	if ( !MapToHostPath( engine, host, HOST_PATH_SIZE - 3 ) ) {
		return nullptr;
	}
	// a bare name would make the loader search its own folders
	if ( std::strchr( host, '/' ) == nullptr ) {
		std::memmove( host + 2, host, std::strlen( host ) + 1 );
		host[0] = '.';
		host[1] = '/';
	}
	return static_cast<HMODULE>( dlopen( host, RTLD_NOW | RTLD_LOCAL ) );
}

/*
================
GetProcAddress
================
*/
FARPROC GetProcAddress( HMODULE module, const char *name ) {
	if ( module == nullptr || name == nullptr ) {
		return nullptr;
	}
	void   *symbol = dlsym( module, name );
	FARPROC fn = nullptr;
	std::memcpy( &fn, &symbol, sizeof( fn ) );
	return fn;
}

/*
================
FreeLibrary
================
*/
bool FreeLibrary( HMODULE module ) {
	return module != nullptr && dlclose( module ) == 0;
}

} // namespace win
