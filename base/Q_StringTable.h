#pragma once
// Q_StringTable: a sorted table of strings of a resource archive, searched by bisection.
//
// Unpacked form (little-endian): u32 count, u32 byte size (at most the block's size), then the
// strings in UTF-16, each terminated by a 0 unit. The strings must be in ascending order of the
// case-insensitive comparison (Q_String::Compare without the exact flag); a table out of order is
// refused, since bisection could not find its strings.

#include "base/Q_String.h"

#include <cstdint>

class Q_StringTable {
public:
	Q_StringTable();
	~Q_StringTable();
	Q_StringTable( const Q_StringTable & ) = delete;
	Q_StringTable &operator=( const Q_StringTable & ) = delete;

	// Builds the table from an unpacked block; false (table empty) when the block is malformed or holds
	// more than maxCount strings. The strings share one buffer of the block's size.
	bool			Load( const uint8_t *block, uint32_t blockSize, uint32_t maxCount = UINT32_MAX );
	// Frees the strings; the table is empty.
	void			Clear();
	// Bisection with the case-insensitive comparison; false when the key is absent.
	bool			Find( const Q_String &key, uint32_t *index ) const;
	// String `index`, or null beyond the count.
	const Q_String *Get( uint32_t index ) const;
	uint32_t		GetCount() const { return count; }

private:
	Q_String *strings; // count strings in raw storage, each viewing its part of text
	char16_t *text;
	uint32_t  count;
};
