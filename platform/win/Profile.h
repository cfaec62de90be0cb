#pragma once

#include <cstdint>

/*
===============================================================================

	Private-profile (ini) files.

	A profile file is a text file of sections ("[name]") holding "key=value"
	lines. Section and key names match case-insensitively (ASCII letters),
	names and values are taken without surrounding blanks, and a value enclosed
	in one pair of single or double quotes is returned without them. Lines whose
	first non-blank character is ';' are comments. When a section or key occurs
	twice, the first one counts.

	File names are engine paths (backslashes, ANSI text); they are matched on the
	host exactly, or else case-insensitively, component by component.

	Writes keep every other line of the file as it was, keep the file's line
	ending style (CR LF for a new file) and replace the file atomically: the new
	text goes to a temporary file in the same folder that is then renamed over
	the old one, so a failed write loses nothing.

===============================================================================
*/

namespace win {

// Copies a value, or with a null key the key names of a section, or with a
// null section the section names, into the buffer of `size` characters.
// A missing value gives the default (null = empty) without its trailing blanks.
// Lists are null-separated and end with a second null. Returns the number of
// characters copied without the final null; a value cut to fit returns size - 1,
// a list cut to fit returns size - 2 (its last name cut and followed by two nulls).
uint32_t GetPrivateProfileString( const char *section, const char *key, const char *defaultText,
								  char *returned, uint32_t size, const char *fileName );

// Returns the value as a base-10 integer (leading sign accepted, reading stops at
// the first non-digit, no digits give 0, out of range clamps to the 32-bit signed
// range); a missing or empty value gives the default.
uint32_t GetPrivateProfileInt( const char *section, const char *key, int32_t defaultValue,
							   const char *fileName );

// Sets a key's value, creating the file, section and key as needed. A null text
// deletes the key, a null key deletes the whole section. Returns false, leaving
// the file unchanged, when the section is null, a name or the text would not stay
// on its line (a line break, ']' in a section name, '=' in a key name), or the
// file cannot be read or replaced.
bool WritePrivateProfileString( const char *section, const char *key, const char *text,
								const char *fileName );

} // namespace win
