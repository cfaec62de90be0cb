#pragma once

#include <cstdint>
#include <vector>

/*
===============================================================================

	KeyBindingWriter: the key-binding record of a player profile (u32 count,
	then count entries {u32 key, u32 modifiers, u32 onPress}), written from
	its format for tests and fuzz seeds. The count is written as given, so
	records whose count does not match their entries are as easy to write as
	good ones.

===============================================================================
*/

struct KeyBindingEntry {
	uint32_t key = 0xFFFFFFFFu;
	uint32_t modifiers = 0;
	uint32_t onPress = 0;
};

// The count, then the entries.
std::vector<uint8_t> WriteKeyBindingRecord( uint32_t count, const std::vector<KeyBindingEntry> &entries );
// A whole record of 242 entries: the listed actions bound, every other entry empty.
std::vector<uint8_t> WriteKeyBindingTable( const std::vector<std::pair<uint32_t, KeyBindingEntry>> &bound );
