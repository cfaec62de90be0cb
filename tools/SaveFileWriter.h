#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ByteSink.h"

/*
===============================================================================

	SaveFileWriter: saved-game files byte by byte, for tests and fuzz seeds.

	Each call appends one part of the file at the current end: the header
	(any magic, tag and version), the format version, a class-version table
	of any table version, the array counts, a game settings block of any
	version and slot count, raw section data, right or wrong markers, the
	old mission-flag block and a continuation block with any entries. The
	caller decides what goes where; nothing is checked.

===============================================================================
*/

// The fields of a game settings block, as the file has them; defaults as a reset leaves them.
struct SaveSettingsFields {
	std::string levelName;
	std::string scriptName;
	std::string replayName;
	uint32_t	randomSeed = 1;
	int32_t		lockWord = 0;
	uint8_t		loaderByte = 0;
	uint8_t		scriptedMission = 1;
	int32_t		gameSpeed = 4;
	int32_t		playerCount = 0;
	int32_t		setupWord1 = 1;
	uint16_t	timeLimit = 0xFFFF;
	int32_t		setupWord2 = 1;
	int32_t		rateIndex = 1;
	uint8_t		handicapsOn = 0;
	uint8_t		setupByte2 = 1;
	uint8_t		setupByte3 = 0;
	uint8_t		setupByte4 = 0;
	int32_t		slotWord = 10;
	std::string slotName; // every slot's player name
	int32_t		slotSide = 1;
	uint8_t		timeLimitOn = 0; // version 2 and later
	int32_t		difficultyLevel = 0;
	uint8_t		experienceAllowed = 1;	  // version 3 and later
	uint8_t		computerOpponentsOff = 0; // version 4 and later
};

class SaveFileWriter {
public:
	ByteSink sink;

	// Magic, tag and header version; the defaults make a valid header.
	void Header( float version = 0.090004f, const char tag[4] = "STVL", const char magic[4] = "TSMR" );
	void FormatVersion( int32_t version );
	// Section 1: the table version, then each group's values and a marker (wrongMarkerGroup 1 to 17
	// gets a wrong one). groups[g] holds the values of group g + 1 that the table version has.
	void ClassTable( int32_t tableVersion, const std::vector<std::vector<int32_t>> &groups, int32_t wrongMarkerGroup = 0 );
	// Section 2: six counts.
	void ArrayCounts( int32_t slots = 10, int32_t unused = 80, int32_t corruption = 64, int32_t timers = 3,
					  int32_t scriptPlayers = 9, int32_t boneMotions = 20 );
	// The game settings block without its version word, in the layout of that version, slotCount slots
	// (slots from the tenth on as an int32 and 128 bytes).
	void GameSettings( const SaveSettingsFields &fields, int32_t version, int32_t slotCount );
	void S32( int32_t value ) { sink.U32( static_cast<uint32_t>( value ) ); }
	void U32( uint32_t value ) { sink.U32( value ); }
	void Raw( const std::vector<uint8_t> &bytes ) { sink.Bytes( bytes.data(), bytes.size() ); }
	void Zeros( size_t count );
	// The marker of what precedes it: its own offset, plus error for a wrong one.
	void Marker( int64_t error = 0 );
	// Raw data closed by a marker.
	void Section( const std::vector<uint8_t> &bytes ) {
		Raw( bytes );
		Marker();
	}
	// The old mission-flag block: 128 bytes and a marker.
	void MissionFlags() {
		Zeros( 128 );
		Marker();
	}
	// Block version and entry count; the entries follow with Entry, then a Marker.
	void BlockHead( int32_t version, uint32_t count );
	// tag, length (the payload's size plus lengthError) and the payload.
	void Entry( uint32_t tag, const std::vector<uint8_t> &payload, int32_t lengthError = 0 );

	size_t Offset() const { return sink.Size(); }
	bool   Save( const std::string &hostPath ) const { return sink.Save( hostPath ); }
};
