#pragma once
// Q_PathString and the path helpers.
//
// Engine paths use the backslash as their only separator and hold at most 260 characters. A path is
// absolute when it starts with a backslash or with a drive letter, a colon and a backslash. Two
// process-wide paths are captured at start-up: the base directory (the current directory then, without
// a trailing backslash) and the module path (the executable file).

#include "base/Q_FixedString.h"

class Q_PathString : public Q_FixedString<260> {
public:
	Q_PathString() {}
	Q_PathString( const Q_PathString &other ) : Q_FixedString<260>( static_cast<const Q_String &>( other ) ) {}
	Q_PathString( const Q_String &other ) : Q_FixedString<260>( other ) {}
	explicit Q_PathString( const char *format, ... );
	explicit Q_PathString( const char16_t *format, ... );

	Q_PathString &operator=( const Q_PathString &other ) {
		Assign( other );
		return *this;
	}
	Q_PathString &operator=( const Q_String &other ) {
		Assign( other );
		return *this;
	}

	// Whether the path names an existing directory.
	bool IsDirectory() const;
};

// Out := the text before the last backslash (with it when `keepBackslash`); −1 and empty without one.
int GetDirectoryFromPath( const Q_String &path, Q_String &out, bool keepBackslash );

// Out := the text after the last backslash, cut before its last dot unless `keepExtension`.
void GetFileNameFromPath( const Q_String &path, Q_String &out, bool keepExtension );

// Out := the text after the last dot; empty when there is none, it ends the path or a backslash follows.
void GetFileExtension( const Q_String &path, Q_String &out );

// Fills the base directory and the module path; run once at start-up.
void CaptureBaseDirectory();

// Re-reads the current directory into the base directory.
void RefreshBaseDirectory();

// The base directory's array of 260 units.
const char16_t *GetBaseDirectoryBuffer();

// Out := the base directory.
void GetBaseDirectory( Q_String &out );

// Out := the module path.
void GetModulePath( Q_String &out );

// Writes the current directory, without a trailing backslash, into `buffer` of `size` units; false for
// a null buffer, size 0, a failed system call or a cut.
bool GetCurrentDirectoryPath( char16_t *buffer, unsigned int size );
