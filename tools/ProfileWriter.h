#pragma once

#include "tools/ByteSink.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

/*
===============================================================================

	ProfileWriter: player profile files (".svk", tag "PTZP") and the last-used
	profile list "profiles.dat", written from their formats for tests, fuzz
	seeds and the sample data. Every field can be set, so bad files are as
	easy to write as good ones.

===============================================================================
*/

struct ProfileBits {
	uint32_t			  setCount = 0;
	uint32_t			  size = 0;
	std::vector<uint32_t> words; // (size + 31) / 32 of them unless a test wants otherwise
	// `bits` bits with the listed ones set, the count and words to match.
	static ProfileBits	  Make( uint32_t bits, const std::vector<uint32_t> &set = {} );
};

struct ProfileFileContents {
	float								 chunkVersion = 1.0f;
	int32_t								 number = 1;
	std::u16string						 name = u"Player";
	std::u16string						 displayName = u"Player";
	std::u16string						 multiplayerName1;
	std::u16string						 multiplayerName2;
	int32_t								 nameWords[4] = { 1, 0, 0, 0 }; // option word 1, colour, option words 2, 3
	uint8_t								 flags[6] = { 1, 1, 1, 1, 0, 0 };
	int32_t								 optionWords[4] = { 1, 1, 1, 1 }; // option words 4, 5, 6, difficulty
	float								 scrollSpeed = 0.5f;
	float								 sliderValue = 0.5f;
	uint8_t								 optionBytes[3] = { 1, 1, 0 };
	std::u16string						 multiplayerMap;
	uint8_t								 playlists[2][32] = { { 8 }, { 7, 5, 6 } };
	int32_t								 playlistLengths[2] = { 1, 3 };
	uint8_t								 shuffle = 0;
	int16_t								 width = 1024;
	int16_t								 height = 768;
	uint8_t								 depth = 32;
	uint8_t								 detailChoices[2] = { 2, 8 };
	uint8_t								 brightness = 50;
	uint8_t								 switches[9] = { 1, 1, 1, 1, 1, 1, 1, 1, 1 };
	uint8_t								 sound[8] = { 0, 0, 0, 0, 255, 128, 255, 255 };
	// Key bindings: `keyCount` is written as the count; entries beyond `keys` are written unbound.
	uint32_t							 keyCount = 242;
	std::vector<std::array<uint32_t, 3>> keys;
	ProfileBits							 missions = ProfileBits::Make( 21 );
	ProfileBits							 battleGear;
	uint32_t							 recordVersion = 1;
	std::vector<std::array<int32_t, 8>>	 unitTypeRecords;
};

// The file's bytes.
std::vector<uint8_t> WriteProfileFile( const ProfileFileContents &contents );

// "profiles.dat": the last used profile's name in the string file form.
std::vector<uint8_t> WriteLastProfileFile( const std::u16string &name );
