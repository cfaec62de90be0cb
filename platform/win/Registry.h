#ifndef PLATFORM_WIN_REGISTRY_H
#define PLATFORM_WIN_REGISTRY_H

#include "platform/win/WinErrors.h"
#include "platform/win/WinTypes.h"

/*
===============================================================================

	Registry store

	The key tree under HKEY_CURRENT_USER, kept in one file per user:
	$XDG_CONFIG_HOME/Stormvale/registry.dat ($XDG_CONFIG_HOME defaults to
	~/.config). Key and value names are narrow text, compared ignoring the
	case of ASCII letters; a key path separates its components with
	backslashes. Each value keeps its type and its exact bytes, so a query
	reports both and fails with ERROR_MORE_DATA when the caller's buffer is
	smaller than the data.

	Every change is written at once: the whole tree goes to a file beside the
	store, which is then renamed over it, so a failed write loses nothing.
	The tree is read from the file when a key is first needed and dropped
	when the last opened key is closed. A damaged file is set aside as
	registry.dat.bad with a message on standard error, and the tree starts
	empty.

===============================================================================
*/

namespace win {

struct RegKeyObject;
typedef RegKeyObject *HKEY;
typedef uint32_t	  REGSAM;

extern HKEY const HKEY_CURRENT_USER;

inline constexpr DWORD	REG_NONE = 0;
inline constexpr DWORD	REG_SZ = 1;
inline constexpr DWORD	REG_BINARY = 3;
inline constexpr DWORD	REG_DWORD = 4;
inline constexpr DWORD	REG_OPTION_NON_VOLATILE = 0x00000000;
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;
inline constexpr DWORD	REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD	REG_OPENED_EXISTING_KEY = 2;

// Creates or opens the sub-key (and every key on its path); a new key gets the class. Writes the new handle.
LONG RegCreateKeyEx( HKEY parent, const char *subKey, DWORD reserved, const char *className, DWORD options,
					 REGSAM access, void *security, HKEY *result, DWORD *disposition );
// Closes a key handle; closing a predefined key does nothing.
LONG RegCloseKey( HKEY key );
// Sets a value (a null or empty name is the key's default value) to the type and bytes given.
LONG RegSetValueEx( HKEY key, const char *name, DWORD reserved, DWORD type, const uint8_t *data, DWORD size );
// Reports a value's type and bytes. With a buffer, *size is its size in and the data size out;
// a buffer smaller than the data gives ERROR_MORE_DATA and copies nothing.
LONG RegQueryValueEx( HKEY key, const char *name, DWORD *reserved, DWORD *type, uint8_t *data, DWORD *size );

// Keeps the store in the given host file instead of the user's; null goes back to the user's file.
// The tree in memory is dropped, so the next access reads the file anew.
void SetRegistryStoreFile( const char *hostPath );

} // namespace win

#endif
