#pragma once
// Text conversions between the engine's UTF-16, the "ANSI" code page 1252 and the host's UTF-8.
// Every function writes at most `capacity` units and returns the number written (no terminator added).

#include <cstddef>

namespace win {

// Converts `count` code page 1252 bytes to UTF-16 units; returns the units written.
int AnsiToWide( const char *text, int count, char16_t *out, int capacity );

// Converts `count` UTF-16 units to code page 1252; unmappable characters become '?'.
int WideToAnsi( const char16_t *text, int count, char *out, int capacity );

// Converts `count` UTF-16 units to UTF-8; never splits a character.
int WideToUtf8( const char16_t *text, int count, char *out, int capacity );

// Converts `count` UTF-8 bytes to UTF-16; malformed bytes become U+FFFD.
int Utf8ToWide( const char *text, int count, char16_t *out, int capacity );

// Converts a terminated code page 1252 text to a terminated UTF-8 text; false when it was cut.
bool AnsiToUtf8( const char *text, char *out, int capacity );

// Converts a terminated UTF-8 text to a terminated code page 1252 text; false when it was cut.
bool Utf8ToAnsi( const char *text, char *out, int capacity );

} // namespace win
