/*
 * Keeps one root key and one current key open between calls and moves typed values through the
 * current one. Open must succeed before anything else has an effect; OpenSubKey and CloseSubKey
 * then switch the current key between the root and a direct sub-key. Integers, floats and booleans
 * share QueryDword for reading, which checks both type and size. Close releases the handles and
 * returns the module to its initial state.
 */
#include "base/Q_Registry.h"

#include "base/Q_String.h"
#include "platform/win/Registry.h"

#include <cstdio>
#include <cstring>

namespace {

win::HKEY s_root = nullptr;
// Null, equal to s_root, or a separate sub-key handle. Only in the last case may it be closed on
// its own, otherwise the root handle would be closed twice.
win::HKEY s_current = nullptr;

const char ROOT_CLASS[] = "TesmarObj";

// The caller owns the returned handle and must close it with RegCloseKey.
win::HKEY CreateKey( win::HKEY parent, const char *path, const char *className ) {
	win::HKEY key = nullptr;
	if ( win::RegCreateKeyEx( parent, path, 0, className, win::REG_OPTION_NON_VOLATILE, win::KEY_ALL_ACCESS, nullptr,
							  &key, nullptr ) != win::ERROR_SUCCESS ) {
		return nullptr;
	}
	return key;
}

// Queries a REG_DWORD value into a zeroed buffer of the given size; the size received is written.
bool QueryDword( const Q_String &name, uint8_t *bytes, win::DWORD capacity, win::DWORD &received ) {
	if ( s_current == nullptr ) {
		return false;
	}
	win::DWORD type = win::REG_NONE;
	// Holds the buffer size going in and the stored size coming out. A value larger than the
	// buffer makes the query fail.
	received = capacity;
	return win::RegQueryValueEx( s_current, name.GetNarrow(), nullptr, &type, bytes, &received ) == win::ERROR_SUCCESS &&
		   type == win::REG_DWORD;
}

} // namespace

namespace Q_Registry {

void Open( const Q_String &applicationName, float version ) {
	char	  path[512];
	const int length = std::snprintf( path, sizeof( path ), "Software\\Tesmar Studios\\%s\\Version %.1f",
									  applicationName.GetNarrow(), static_cast<double>( version ) );
	// Tested before Close, so a name too long for the path leaves the keys already open untouched.
	if ( length < 0 || length >= static_cast<int>( sizeof( path ) ) ) {
		return;
	}
	if ( s_root != nullptr ) {
		Close();
	}
	s_root = CreateKey( win::HKEY_CURRENT_USER, path, ROOT_CLASS );
	s_current = s_root;
}

void Close() {
	if ( s_current != nullptr && s_current != s_root ) {
		win::RegCloseKey( s_current );
	}
	if ( s_root != nullptr ) {
		win::RegCloseKey( s_root );
	}
	s_root = nullptr;
	s_current = nullptr;
}

/*
========================
Q_Registry::OpenSubKey

A sub-key still current is closed first, so opening one sub-key after
another leaks no handle.
========================
*/
void OpenSubKey( const Q_String &subKeyName ) {
	if ( s_root == nullptr ) {
		return;
	}
	if ( s_current != nullptr && s_current != s_root ) {
		win::RegCloseKey( s_current );
	}
	// On failure the current key is null while the root stays open. Reads and writes then return
	// false until CloseSubKey makes the root current again.
	s_current = CreateKey( s_root, subKeyName.GetNarrow(), nullptr );
}

bool CloseSubKey() {
	// Also true when both are null, so closing without an open root returns false.
	if ( s_current == s_root ) {
		return false;
	}
	if ( s_current != nullptr ) {
		win::RegCloseKey( s_current );
	}
	s_current = s_root;
	return true;
}

bool WriteInt( const Q_String &name, int32_t value ) {
	if ( s_current == nullptr ) {
		return false;
	}
	const uint32_t v = static_cast<uint32_t>( value );
	// Lowest byte first, as REG_DWORD is stored: 258 becomes 2, 1, 0, 0.
	const uint8_t  bytes[4] = { uint8_t( v ), uint8_t( v >> 8 ), uint8_t( v >> 16 ), uint8_t( v >> 24 ) };
	win::RegSetValueEx( s_current, name.GetNarrow(), 0, win::REG_DWORD, bytes, 4 );
	return true;
}

bool WriteBool( const Q_String &name, bool value ) {
	if ( s_current == nullptr ) {
		return false;
	}
	const uint8_t byte = value ? 1 : 0;
	win::RegSetValueEx( s_current, name.GetNarrow(), 0, win::REG_DWORD, &byte, 1 );
	return true;
}

bool WriteString( const Q_String &name, const Q_String &text ) {
	if ( s_current == nullptr ) {
		return false;
	}
	if ( text.IsEmpty() ) {
		return true;
	}
	const char *narrow = text.GetNarrow();
	win::RegSetValueEx( s_current, name.GetNarrow(), 0, win::REG_SZ, reinterpret_cast<const uint8_t *>( narrow ),
						static_cast<win::DWORD>( std::strlen( narrow ) + 1 ) );
	return true;
}

bool ReadInt( const Q_String &name, int32_t &value ) {
	// Zeroed so that a shorter value is extended: a boolean true stored as one byte reads as 1.
	uint8_t	   bytes[4] = {};
	win::DWORD received = 0;
	if ( !QueryDword( name, bytes, 4, received ) ) {
		return false;
	}
	value = static_cast<int32_t>( static_cast<uint32_t>( bytes[0] ) | ( static_cast<uint32_t>( bytes[1] ) << 8 ) |
								  ( static_cast<uint32_t>( bytes[2] ) << 16 ) | ( static_cast<uint32_t>( bytes[3] ) << 24 ) );
	return true;
}

bool ReadFloat( const Q_String &name, float &value ) {
	int32_t bits = 0;
	if ( !ReadInt( name, bits ) ) {
		return false;
	}
	// Copies the bit pattern; a cast would convert the number instead.
	std::memcpy( &value, &bits, sizeof( value ) );
	return true;
}

bool ReadBool( const Q_String &name, bool &value ) {
	uint8_t	   byte = 0;
	win::DWORD received = 0;
	// A four-byte integer does not fit the one-byte buffer, so it is not read as a boolean.
	if ( !QueryDword( name, &byte, 1, received ) || received != 1 ) {
		return false;
	}
	value = byte != 0;
	return true;
}

bool ReadString( const Q_String &name, Q_String &text, uint32_t maxChars ) {
	// The limit keeps maxChars + 1 within the 1025 bytes below.
	if ( s_current == nullptr || maxChars > 1024 ) {
		return false;
	}
	char	   bytes[1025] = {};
	win::DWORD type = win::REG_NONE;
	win::DWORD received = maxChars + 1;
	// Registry strings need not end in a zero, so the last byte is checked. The test for an empty
	// value must come first, or received - 1 would wrap.
	if ( win::RegQueryValueEx( s_current, name.GetNarrow(), nullptr, &type, reinterpret_cast<uint8_t *>( bytes ), &received ) !=
			 win::ERROR_SUCCESS ||
		 type != win::REG_SZ || received == 0 || bytes[received - 1] != 0 ) {
		return false;
	}
	// The constructor takes a format, so the text is passed as an argument to keep its percent
	// signs literal.
	text = Q_String( "%s", bytes );
	return true;
}

bool IsOpen() {
	return s_root != nullptr;
}

} // namespace Q_Registry
