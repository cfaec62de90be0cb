// The registry store file: loaded, read, changed and read back.

#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "platform/win/Registry.h"

using namespace win;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static const std::string store = FuzzHostPath( "registry.dat" );
	if ( !FuzzWriteFile( store, data, size ) ) {
		return 0;
	}
	SetRegistryStoreFile( store.c_str() );
	HKEY  key = nullptr;
	DWORD disposition = 0;
	if ( RegCreateKeyEx( HKEY_CURRENT_USER, "Software\\Stormvale", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
						 nullptr, &key, &disposition ) != ERROR_SUCCESS ) {
		// The store is detached on the early way out too, as at the end, so no input leaves its
		// file set for the next.
		SetRegistryStoreFile( nullptr );
		return 0;
	}
	uint8_t		buffer[64];
	const char *names[] = { "", "a", "Value", "LastLevel" };
	for ( const char *name : names ) {
		// The length is both input and output, so it is set to the buffer's size again for each
		// name.
		DWORD type = 0, length = sizeof( buffer );
		RegQueryValueEx( key, name, nullptr, &type, buffer, &length );
		// With no buffer, the call asks only for the value's size.
		length = 0;
		RegQueryValueEx( key, name, nullptr, &type, nullptr, &length );
	}
	const uint8_t written[4] = { 0x11, 0x22, 0x33, 0x44 };
	// A refused write is tolerated; the read-back below runs only when it succeeded.
	const bool	  set = RegSetValueEx( key, "Fuzzed", 0, REG_BINARY, written, sizeof( written ) ) == ERROR_SUCCESS;
	RegCloseKey( key );
	if ( set ) {
		// The change was saved: the store read anew must hold it.
		SetRegistryStoreFile( store.c_str() );
		// The key and the value name are given in another letter case, so both lookups must ignore
		// case. A key that was not found would be created empty here, and the query after it would
		// then fail.
		if ( RegCreateKeyEx( HKEY_CURRENT_USER, "software\\STORMVALE", 0, nullptr, REG_OPTION_NON_VOLATILE,
							 KEY_ALL_ACCESS, nullptr, &key, &disposition ) != ERROR_SUCCESS ) {
			abort();
		}
		DWORD type = 0, length = sizeof( buffer );
		if ( RegQueryValueEx( key, "fuzzed", nullptr, &type, buffer, &length ) != ERROR_SUCCESS || type != REG_BINARY ||
			 length != sizeof( written ) || memcmp( buffer, written, sizeof( written ) ) != 0 ) {
			abort();
		}
		RegCloseKey( key );
	}
	SetRegistryStoreFile( nullptr );
	return 0;
}
