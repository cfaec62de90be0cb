#pragma once

#include <cstdint>
#include <string>
#include <vector>

/*
===============================================================================

    Builders of the game's staging-room and session messages (types 0 to
    40, little-endian, texts UTF-16 with their terminator) and of the
    match-listing text, for tests and the fuzz corpus. They are written
    from the formats, not from the game's senders.

===============================================================================
*/

namespace staging {

typedef std::vector<uint8_t> Bytes;

// The type and u16 words: 0, 1, 9, 10, 13, 15, 16, 17, 19, 21, 22, 23, 27, 28, 35, 39.
Bytes Words( uint16_t type, const std::vector<uint16_t> &words );
// The type and one byte: 29 to 32.
Bytes Byte( uint16_t type, uint8_t value );
// Types 2 and 4 (the text and 2 padding bytes), 7 and 20 (the text only).
Bytes Text( uint16_t type, const std::u16string &text );
Bytes Ready( uint16_t slot, uint8_t ready );
Bytes Side( uint16_t slot, uint16_t side, uint8_t detail );
Bytes PlayerName( uint16_t slot, const std::u16string &name );
Bytes StartGame( uint32_t startTurn, uint32_t seed );
Bytes Level( const std::u16string &name );
Bytes ComputerPlayer( uint16_t slot, const std::vector<int32_t> &values, uint8_t level, const std::u16string &name );
Bytes MovementPreference( uint16_t slot, int32_t flag );

struct SlotRecord {
	uint16_t	   slot = 0;
	int16_t		   team = 0;
	int16_t		   colour = -1;
	int16_t		   handicap = 0;
	int16_t		   ready = 0;
	int16_t		   kind = 3;
	int16_t		   side = 1;
	int16_t		   movement = 0;
	std::u16string name = u"Player";
};
Bytes Slot( const SlotRecord &record );
Bytes ReadyCheck( uint8_t flag, uint16_t sender, uint32_t checksum );

struct FullSettings {
	uint8_t		   settingA = 0;
	uint8_t		   randomStarts = 1;
	uint8_t		   settingB = 0;
	uint8_t		   handicaps = 0;
	uint16_t	   speed = 4;
	uint16_t	   mode = 1;
	uint16_t	   slotCount = 8;
	uint16_t	   rate = 1;
	uint16_t	   resources = 1;
	uint16_t	   timeLimit = 0xFFFF;
	uint16_t	   settingFlag = 0;
	std::u16string level = u"Sample.stv";
};
Bytes Settings( const FullSettings &settings );

// The match-listing text: each field followed by byte 30.
std::u16string				Listing( const std::vector<std::u16string> &fields );
// A listed LAN game of the sample level: 1 player of 8 slots, version "9001".
std::vector<std::u16string> SampleListingFields();

} // namespace staging
