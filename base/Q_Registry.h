#ifndef BASE_Q_REGISTRY_H
#define BASE_Q_REGISTRY_H

#include <cstdint>

class Q_String;

/*
===============================================================================

	Registry

	The program's settings in the current user's registry. The module holds
	the application's root key, "Software\Tesmar Studios\<name>\Version <v>"
	under HKEY_CURRENT_USER (v in "%.1f" form, class "TesmarObj"), and the
	current key: the root or one sub-key of it. Every read and write goes to
	the current key; those that return a bool return false when no current
	key is open. Integers and floats are 4-byte REG_DWORD values, booleans
	REG_DWORD values of one byte, strings REG_SZ narrow text with its zero.
	A read of a missing value or one of the wrong type or size returns false
	and leaves the caller's variable as it was, which keeps its default.
	Used from the main thread only.

===============================================================================
*/

namespace Q_Registry {

// Creates or opens the root key; root and current key become that key (both stay null on failure).
void Open( const Q_String &applicationName, float version );
// Closes the current sub-key if any, then the root; both become null.
void Close();
// Creates or opens a sub-key of the root and makes it current (null when it cannot be opened).
void OpenSubKey( const Q_String &subKeyName );
// Closes the current sub-key and makes the root current; false when the root is current.
bool CloseSubKey();

// Writes a 4-byte integer value (also a float's bits).
bool WriteInt( const Q_String &name, int32_t value );
// Writes a one-byte boolean value.
bool WriteBool( const Q_String &name, bool value );
// Writes a string value; an empty text writes nothing and returns true.
bool WriteString( const Q_String &name, const Q_String &text );

// Reads a REG_DWORD value of at most 4 bytes (a shorter one zero-extended).
bool ReadInt( const Q_String &name, int32_t &value );
// Reads a REG_DWORD value of at most 4 bytes as a float's bits.
bool ReadFloat( const Q_String &name, float &value );
// Reads a REG_DWORD value of exactly one byte.
bool ReadBool( const Q_String &name, bool &value );
// Reads a REG_SZ value of at most maxChars characters before its zero.
bool ReadString( const Q_String &name, Q_String &text, uint32_t maxChars );

// Returns true while a root key is open.
bool IsOpen();

} // namespace Q_Registry

#endif
