/*
 * Checks the match setup record: its reset values, slot queries, checksum, stored form and the
 * factors it looks up in the database tables. Most tests fill a record through FillMatch, write it
 * to a temporary folder with WriteSetup and read it back with ReadSetup, then compare field by
 * field. Older versions and damaged files are made by cutting or patching the bytes of a current
 * file. The factor tests run in a fixture that swaps small local tables into the global database
 * and puts the old ones back afterwards, since those globals are shared by the whole process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "database/DatLoader.h"
#include "database/RulesRecords.h"
#include "database/ValueRecords.h"
#include "base/Q_File.h"
#include "platform/dcl/Crc32.h"
#include "tests/app/AppTestFiles.h"

namespace {

Q_ShortString Name( const char *text ) {
	Q_ShortString name;
	name.AssignNarrow( text );
	return name;
}

// A match with two players and every stored field away from its reset value.
void FillMatch( GameSetup &setup ) {
	setup.levelName.AssignNarrow( "Levels\\Mountain Pass.lvl" );
	setup.scriptName.AssignNarrow( "Scripts\\Pass.so" );
	setup.replayToPlay.AssignNarrow( "Replays\\Old.svy" );
	setup.randomSeed = 0xCAFEBABEu;
	setup.startTurnCount = 3;
	setup.recordReplay = 1;
	setup.useLevelUnits = 0;
	setup.gameSpeed = 7;
	// The stored player count is a plain field, independent of the slots: it is 4 here although
	// CountPlayers gives 2 for the two slots filled below.
	setup.playerCount = 4;
	setup.matchType = 3;
	setup.timeLimitOn = 1;
	setup.timeLimit = 45;
	setup.startingResources = 2;
	setup.powerRate = 0;
	setup.optionByte1 = 1;
	setup.teamsStartTogether = 0;
	setup.optionByte3 = 5;
	setup.optionByte4 = 6;
	// The session mode and name are not part of the stored form. They are set here so that tests
	// can see a reset or a read clear them.
	setup.sessionMode = 1;
	setup.sessionName = Name( "Evening game" );
	setup.difficultyLevel = 2;
	setup.experienceAllowed = 0;
	setup.computerOpponentsOff = 1;
	for ( int32_t i = 0; i < GameSetup::NUM_SLOTS; i++ ) {
		// A different word for each slot, 100 to 109, makes a slot read from the wrong place show
		// up.
		setup.slotWords[i] = 100 + i;
	}
	GameSetupSlot &a = setup.slots[0];
	a.takingPart = 1;
	a.ready = 1;
	a.playerName = Name( "Ayla" );
	a.handicap = 2;
	a.slotOption = 9;
	a.side = 3;
	a.slotFlag = 1;
	a.team = 1;
	a.colour = 4;
	a.playerType = GameSetup::PLAYER_TYPE_HUMAN;
	a.computerProfile = 0;
	a.slotByte = 8;
	// Slot 5 leaves a gap after slot 0, so code that stops at the first unused slot, or assumes
	// the players are packed together, fails the tests.
	GameSetupSlot &b = setup.slots[5];
	b.takingPart = 1;
	b.playerName = Name( "AI Player" );
	b.side = 2;
	b.team = 2;
	b.colour = 1;
	b.playerType = GameSetup::PLAYER_TYPE_COMPUTER;
	b.computerProfile = 3;
}

// Compares what the file carries. The session mode and name, the occupied marks, optionByte5 and
// the slots' default bytes are left out because the stored form does not hold them.
void ExpectStoredFieldsEqual( const GameSetup &a, const GameSetup &b ) {
	EXPECT_TRUE( a.levelName == b.levelName );
	EXPECT_TRUE( a.scriptName == b.scriptName );
	EXPECT_TRUE( a.replayToPlay == b.replayToPlay );
	EXPECT_EQ( a.randomSeed, b.randomSeed );
	EXPECT_EQ( a.startTurnCount, b.startTurnCount );
	EXPECT_EQ( a.recordReplay, b.recordReplay );
	EXPECT_EQ( a.useLevelUnits, b.useLevelUnits );
	EXPECT_EQ( a.gameSpeed, b.gameSpeed );
	EXPECT_EQ( a.playerCount, b.playerCount );
	EXPECT_EQ( a.matchType, b.matchType );
	EXPECT_EQ( a.timeLimitOn, b.timeLimitOn );
	EXPECT_EQ( a.timeLimit, b.timeLimit );
	EXPECT_EQ( a.startingResources, b.startingResources );
	EXPECT_EQ( a.powerRate, b.powerRate );
	EXPECT_EQ( a.optionByte1, b.optionByte1 );
	EXPECT_EQ( a.teamsStartTogether, b.teamsStartTogether );
	EXPECT_EQ( a.optionByte3, b.optionByte3 );
	EXPECT_EQ( a.optionByte4, b.optionByte4 );
	EXPECT_EQ( a.difficultyLevel, b.difficultyLevel );
	EXPECT_EQ( a.experienceAllowed, b.experienceAllowed );
	EXPECT_EQ( a.computerOpponentsOff, b.computerOpponentsOff );
	for ( int32_t i = 0; i < GameSetup::NUM_SLOTS; i++ ) {
		SCOPED_TRACE( i );
		const GameSetupSlot &x = a.slots[i];
		const GameSetupSlot &y = b.slots[i];
		EXPECT_EQ( a.slotWords[i], b.slotWords[i] );
		EXPECT_TRUE( x.playerName == y.playerName );
		EXPECT_EQ( x.takingPart, y.takingPart );
		EXPECT_EQ( x.ready, y.ready );
		EXPECT_EQ( x.handicap, y.handicap );
		EXPECT_EQ( x.slotOption, y.slotOption );
		EXPECT_EQ( x.side, y.side );
		EXPECT_EQ( x.slotFlag, y.slotFlag );
		EXPECT_EQ( x.team, y.team );
		EXPECT_EQ( x.colour, y.colour );
		EXPECT_EQ( x.playerType, y.playerType );
		EXPECT_EQ( x.computerProfile, y.computerProfile );
		EXPECT_EQ( x.slotByte, y.slotByte );
	}
}

bool WriteSetup( const GameSetup &setup, const Q_String &path, bool withVersion ) {
	Q_File	   file;
	const bool ok = file.OpenWrite( path ) && setup.Write( file, withVersion );
	// Close stands first so that it runs even after a failed open or write, and a failing close
	// makes the result false too.
	return file.Close() && ok;
}

// The version and slot count matter when the data has no version word. With one, the stored word
// wins: the round trip test passes the default 2 and still gets back the fields that version 4
// adds.
bool ReadSetup( GameSetup &setup, const Q_String &path, bool withVersion, int32_t version = 2, int32_t slots = 10 ) {
	Q_File file;
	return file.OpenRead( path ) && setup.Read( file, withVersion, version, slots );
}

TEST( GameSetup, ResetValues ) {
	GameSetup setup;
	// Starting from a filled record shows that Reset itself sets the defaults, and which fields it
	// leaves alone.
	FillMatch( setup );
	setup.slots[2].occupied = 1;
	setup.Reset();
	EXPECT_TRUE( setup.levelName.IsEmpty() );
	EXPECT_TRUE( setup.sessionName.IsEmpty() );
	EXPECT_EQ( setup.sessionMode, 0 );
	EXPECT_EQ( setup.startTurnCount, 0 );
	EXPECT_EQ( setup.useLevelUnits, 1 );
	EXPECT_EQ( setup.gameSpeed, 4 );
	EXPECT_EQ( setup.matchType, 1 );
	// The largest value that the 16-bit time limit of the stored form can hold.
	EXPECT_EQ( setup.timeLimit, 0xFFFF );
	EXPECT_EQ( setup.timeLimitOn, 0 );
	EXPECT_EQ( setup.startingResources, 1 );
	EXPECT_EQ( setup.powerRate, 1 );
	EXPECT_EQ( setup.teamsStartTogether, 1 );
	EXPECT_EQ( setup.experienceAllowed, 1 );
	EXPECT_EQ( setup.difficultyLevel, 2 ) << "not reset";
	EXPECT_EQ( setup.recordReplay, 1 ) << "not reset";
	EXPECT_EQ( setup.playerCount, 4 ) << "not reset";
	for ( int32_t i = 0; i < GameSetup::NUM_SLOTS; i++ ) {
		SCOPED_TRACE( i );
		EXPECT_EQ( setup.slotWords[i], 10 );
		EXPECT_EQ( setup.slots[i].takingPart, 0 );
		EXPECT_EQ( setup.slots[i].side, 1 );
		EXPECT_EQ( setup.slots[i].colour, -1 );
		EXPECT_EQ( setup.slots[i].playerType, 0 );
		EXPECT_TRUE( setup.slots[i].playerName.IsEmpty() );
	}
	EXPECT_EQ( setup.slots[2].occupied, 1 ) << "occupied is kept";
	// Slot 2 is still marked occupied, so the slots do not count as free although no player is
	// left in them.
	EXPECT_FALSE( setup.AreAllSlotsFree() );
	EXPECT_EQ( setup.CountPlayers(), 0u );
}

TEST( GameSetup, QueriesOnSlots ) {
	GameSetup setup;
	FillMatch( setup );
	// A closed slot is not a player: the count stays at 2, from the human in slot 0 and the
	// computer in slot 5.
	setup.slots[7].playerType = GameSetup::PLAYER_TYPE_CLOSED;
	EXPECT_EQ( setup.CountPlayers(), 2u );
	// Teams 9 and 10 both mark an observer, while slot 0 is on team 1. Index 10 is one past the
	// last slot and has to answer false.
	setup.slots[3].team = 9;
	setup.slots[4].team = 10;
	EXPECT_TRUE( setup.IsObserver( 3 ) );
	EXPECT_TRUE( setup.IsObserver( 4 ) );
	EXPECT_FALSE( setup.IsObserver( 0 ) );
	EXPECT_FALSE( setup.IsObserver( 10 ) );
	EXPECT_TRUE( setup.AreAllSlotsFree() );
	setup.slots[8].occupied = 1;
	EXPECT_TRUE( setup.AreAllSlotsFree() ) << "only slots 0..7 count";
}

// The CRC is the standard CRC-32 of exactly these bytes.
TEST( GameSetup, CrcCoversOptionsLevelAndTakingPartSlots ) {
	GameSetup setup;
	FillMatch( setup );
	// The slot default byte and optionByte5 go into the checksum but not into the file, and
	// FillMatch leaves them alone, so they are fixed here.
	setup.SetSlotDefaultByte( 0 );
	setup.optionByte5 = 2;

	std::vector<uint8_t> bytes;
	auto				 u8 = [&]( uint32_t v ) { bytes.push_back( static_cast<uint8_t>( v ) ); };
	auto				 u32 = [&]( uint32_t v ) { AppendU32( bytes, v ); };
	// A zero byte, the length, then UTF-16 characters with their terminator. The length leaves the
	// terminator out, unlike in the stored form: "Ayla" has length 4 here, followed by 10 bytes of
	// text.
	auto				 text = [&]( const char *s ) {
		u8( 0 );
		u32( static_cast<uint32_t>( strlen( s ) ) );
		for ( const char *c = s;; c++ ) {
			u8( static_cast<uint8_t>( *c ) );
			u8( 0 );
			if ( *c == 0 ) {
				break;
			}
		}
	};
	u32( 7 );
	u32( 4 );
	u32( 3 );
	u8( 1 );
	u8( 45 );
	u8( 0 );
	u32( 2 );
	u32( 0 );
	u8( 2 );
	u32( 2 ); // difficulty level
	u8( 0 );  // experience allowed
	text( "Levels\\Mountain Pass.lvl" );
	// Slot 0 starts here, right after the level name. After the default byte and one word come
	// colour 4, team 1, side 3, handicap 2 and the name. Slots 1 to 4 add nothing, so slot 5
	// follows directly with 1, 2, 2 and 0.
	u8( 0 );
	u32( 3 );
	u32( 4 );
	u32( 1 );
	u32( 3 );
	u32( 2 );
	text( "Ayla" );
	u8( 0 );
	u32( 1 );
	u32( 1 );
	u32( 2 );
	u32( 2 );
	u32( 0 );
	text( "AI Player" );
	const uint32_t expected = dcl::crc32( bytes.data(), static_cast<uint32_t>( bytes.size() ), 0 );
	EXPECT_EQ( setup.ComputeCrc(), expected );

	const uint32_t crc = setup.ComputeCrc();
	// Slots 8 and 9 stay out even when they take part, and slot 3 because it does not. The random
	// seed is stored in the file but is not covered either.
	setup.slots[8].takingPart = 1;
	setup.slots[8].playerName = Name( "Replay" );
	setup.slots[9].takingPart = 1;
	setup.slots[9].team = 5;
	setup.slots[3].playerName = Name( "Not playing" );
	setup.slots[3].team = 6;
	setup.randomSeed = 1;
	setup.sessionMode = 2;
	EXPECT_EQ( setup.ComputeCrc(), crc ) << "slots 8, 9, slots not taking part and unstored session fields are not covered";

	// Each case makes a single change to a fresh record. The lambdas capture nothing, so they
	// convert to plain function pointers.
	struct Change {
		const char *what;
		void ( *apply )( GameSetup & );
	};
	const Change changes[] = {
		{ "level name", []( GameSetup &s ) { s.levelName.AssignNarrow( "Levels\\Other.lvl" ); } },
		{ "player name", []( GameSetup &s ) { s.slots[5].playerName = Name( "AI Player 2" ); } },
		{ "team", []( GameSetup &s ) { s.slots[0].team = 2; } },
		{ "game speed", []( GameSetup &s ) { s.gameSpeed = 4; } },
		{ "option byte 5", []( GameSetup &s ) { s.optionByte5 = 0; } },
		{ "difficulty level", []( GameSetup &s ) { s.difficultyLevel = 1; } },
		{ "experience allowed", []( GameSetup &s ) { s.experienceAllowed = 1; } },
		{ "slot default byte", []( GameSetup &s ) { s.slots[0].slotDefaultByte = 1; } },
	};
	for ( const Change &c : changes ) {
		GameSetup changed;
		FillMatch( changed );
		// FillMatch does not set this byte. Left at another value it would change the checksum in
		// each case and hide whether the case's own change counts.
		changed.optionByte5 = 2;
		c.apply( changed );
		EXPECT_NE( changed.ComputeCrc(), crc ) << c.what;
	}
}

TEST( GameSetup, StoredFormRoundTripsAndComesBackLocal ) {
	AppTestFolder folder;
	GameSetup	  written;
	FillMatch( written );
	ASSERT_TRUE( WriteSetup( written, folder.EnginePath( "setup.bin" ), true ) );

	const std::vector<uint8_t> bytes = folder.ReadBytes( "setup.bin" );
	ASSERT_GE( bytes.size(), 5u );
	EXPECT_EQ( LoadU32( bytes, 0 ), 4u ) << "version word";
	EXPECT_EQ( bytes[bytes.size() - 2], 0 ) << "experience switch";
	EXPECT_EQ( bytes.back(), 1 ) << "computer-opponent switch last";

	GameSetup read;
	// A value other than 0, so that the check below proves the read put the session back to local.
	read.sessionMode = 2;
	ASSERT_TRUE( ReadSetup( read, folder.EnginePath( "setup.bin" ), true ) );
	ExpectStoredFieldsEqual( read, written );
	EXPECT_EQ( read.sessionMode, 0 );
	EXPECT_TRUE( read.sessionName.IsEmpty() );
	// The file carries neither optionByte5 nor the slot default bytes, so this also needs both
	// records to hold equal values there.
	EXPECT_EQ( read.ComputeCrc(), written.ComputeCrc() );
}

// Walks a stored form field by field in the documented order.
class StoredFormCursor {
public:
	// Keeps a reference, so the vector has to outlive the cursor. Reads go through at(), which
	// throws on data that is too short instead of running past its end.
	explicit StoredFormCursor( const std::vector<uint8_t> &bytes ) : bytes( bytes ) {}
	uint32_t U8() { return bytes.at( at++ ); }
	uint32_t U16() {
		// The low byte comes first: 45 is stored as 45, 0.
		const uint32_t v = bytes.at( at ) | ( bytes.at( at + 1 ) << 8 );
		at += 2;
		return v;
	}
	uint32_t U32() {
		const uint32_t v = LoadU32( bytes, at );
		at += 4;
		return v;
	}
	// The stored count includes the terminator: "Ayla" has count 5, four characters and a zero. An
	// empty string has count 0 and no terminator. Writing the loop test as i + 1 < count avoids
	// the wrap that count - 1 would give at 0.
	std::string Text() {
		EXPECT_EQ( U8(), 0u ) << "UTF-16 encoding";
		const uint32_t count = U32();
		std::string	   text;
		for ( uint32_t i = 0; i + 1 < count; i++ ) {
			text += static_cast<char>( U16() );
		}
		if ( count != 0 ) {
			EXPECT_EQ( U16(), 0u ) << "terminator";
		}
		return text;
	}
	bool AtEnd() const { return at == bytes.size(); }

private:
	const std::vector<uint8_t> &bytes;
	size_t						at = 0;
};

TEST( GameSetup, StoredFormFieldOrder ) {
	AppTestFolder folder;
	GameSetup	  setup;
	FillMatch( setup );
	ASSERT_TRUE( WriteSetup( setup, folder.EnginePath( "order.bin" ), true ) );
	const std::vector<uint8_t> bytes = folder.ReadBytes( "order.bin" );
	StoredFormCursor		   in( bytes );
	EXPECT_EQ( in.U32(), 4u );
	EXPECT_EQ( in.Text(), "Levels\\Mountain Pass.lvl" );
	EXPECT_EQ( in.Text(), "Scripts\\Pass.so" );
	EXPECT_EQ( in.Text(), "Replays\\Old.svy" );
	EXPECT_EQ( in.U32(), 0xCAFEBABEu );
	EXPECT_EQ( in.U32(), 3u );
	EXPECT_EQ( in.U8(), 1u );	// record replay
	EXPECT_EQ( in.U8(), 0u );	// use level units
	EXPECT_EQ( in.U32(), 7u );	// game speed
	EXPECT_EQ( in.U32(), 4u );	// player count
	EXPECT_EQ( in.U32(), 3u );	// match type
	EXPECT_EQ( in.U16(), 45u ); // time limit
	EXPECT_EQ( in.U32(), 2u );	// starting resources
	EXPECT_EQ( in.U32(), 0u );	// power rate
	EXPECT_EQ( in.U8(), 1u );	// option byte 1
	EXPECT_EQ( in.U8(), 0u );	// teams start together
	EXPECT_EQ( in.U8(), 5u );	// option byte 3
	EXPECT_EQ( in.U8(), 6u );	// option byte 4
	for ( uint32_t i = 0; i < 10; i++ ) {
		SCOPED_TRACE( i );
		const GameSetupSlot &slot = setup.slots[i];
		EXPECT_EQ( in.U32(), 100 + i );
		EXPECT_EQ( in.Text(), slot.playerName.GetNarrow() );
		EXPECT_EQ( in.U8(), slot.takingPart );
		EXPECT_EQ( in.U8(), slot.ready );
		EXPECT_EQ( in.U32(), static_cast<uint32_t>( slot.handicap ) );
		EXPECT_EQ( in.U32(), static_cast<uint32_t>( slot.slotOption ) );
		EXPECT_EQ( in.U32(), static_cast<uint32_t>( slot.side ) );
		EXPECT_EQ( in.U8(), slot.slotFlag );
		EXPECT_EQ( in.U32(), static_cast<uint32_t>( slot.team ) );
		EXPECT_EQ( in.U32(), static_cast<uint32_t>( slot.colour ) );
		EXPECT_EQ( in.U32(), static_cast<uint32_t>( slot.playerType ) );
		EXPECT_EQ( in.U32(), static_cast<uint32_t>( slot.computerProfile ) );
		EXPECT_EQ( in.U8(), slot.slotByte );
	}
	// The fields after the slots were added version by version: this byte belongs to version 2,
	// the next five to version 3 and the last to version 4. The time limit itself sits before the
	// slots.
	EXPECT_EQ( in.U8(), 1u );  // time limit on
	EXPECT_EQ( in.U32(), 2u ); // difficulty level
	EXPECT_EQ( in.U8(), 0u );  // experience allowed
	EXPECT_EQ( in.U8(), 1u );  // computer opponents off
	EXPECT_TRUE( in.AtEnd() );
}

// Empty strings take 5 bytes; a slot is 41 bytes with an empty name.
TEST( GameSetup, StoredFormSize ) {
	AppTestFolder folder;
	GameSetup	  setup;
	ASSERT_TRUE( WriteSetup( setup, folder.EnginePath( "with.bin" ), true ) );
	ASSERT_TRUE( WriteSetup( setup, folder.EnginePath( "without.bin" ), false ) );
	// Without the version word there are 51 bytes before the slots, 10 slots of 41 and 7 bytes
	// after them: 51 + 410 + 7 = 468. The version word adds 4.
	EXPECT_EQ( folder.ReadBytes( "with.bin" ).size(), 472u );
	EXPECT_EQ( folder.ReadBytes( "without.bin" ).size(), 468u );
}

TEST( GameSetup, ReadWithoutVersionTakesTheSavedGamesVersionAndSlotCount ) {
	AppTestFolder folder;
	GameSetup	  written;
	FillMatch( written );
	ASSERT_TRUE( WriteSetup( written, folder.EnginePath( "v4.bin" ), false ) );
	const std::vector<uint8_t> v4 = folder.ReadBytes( "v4.bin" );

	// Version 3 data ends at the experience switch: the computer-opponent switch keeps its current value.
	const std::vector<uint8_t> v3( v4.begin(), v4.end() - 1 );
	folder.WriteBytes( "v3.bin", v3 );
	GameSetup third;
	// The opposite of the 1 that was written, so a reader that took the switch from somewhere
	// would be noticed.
	third.computerOpponentsOff = 0;
	ASSERT_TRUE( ReadSetup( third, folder.EnginePath( "v3.bin" ), false, 3 ) );
	EXPECT_EQ( third.experienceAllowed, 0 );
	EXPECT_EQ( third.computerOpponentsOff, 0 );

	// Version 2 data ends at the time-limit byte: difficulty and experience keep their current values.
	std::vector<uint8_t> v2( v3.begin(), v3.end() - 5 );
	// The five bytes cut off are the 4-byte difficulty level and the 1-byte experience switch.
	folder.WriteBytes( "v2.bin", v2 );
	GameSetup older;
	older.difficultyLevel = 1;
	ASSERT_TRUE( ReadSetup( older, folder.EnginePath( "v2.bin" ), false, 2 ) );
	EXPECT_EQ( older.timeLimitOn, 1 );
	EXPECT_EQ( older.difficultyLevel, 1 );
	EXPECT_EQ( older.experienceAllowed, 1 );

	// Version 1 data has no final time-limit byte: the flag keeps its current value.
	std::vector<uint8_t> v1( v2.begin(), v2.end() - 1 );
	folder.WriteBytes( "v1.bin", v1 );
	GameSetup read;
	read.timeLimitOn = 0;
	ASSERT_TRUE( ReadSetup( read, folder.EnginePath( "v1.bin" ), false, 1 ) );
	EXPECT_EQ( read.timeLimitOn, 0 );
	// The limit lies before the slots, so version 1 data has it even without the flag.
	EXPECT_EQ( read.timeLimit, 45 );

	// Slots beyond the tenth are an int32 and 128 bytes each, read and dropped.
	std::vector<uint8_t> twelve = v1;
	// Starts from the version 1 bytes, which end right after the tenth slot, and adds 2 x 132 =
	// 264 bytes of filler that must not reach any field.
	for ( int extra = 0; extra < 2; extra++ ) {
		AppendU32( twelve, 0xDDDDDDDDu );
		twelve.insert( twelve.end(), 128, 0xEE );
	}
	// The last 7 bytes of the version 4 data are the time-limit flag, the difficulty level and the
	// two switches. They read correctly only if the extra slots were skipped by their exact size.
	twelve.insert( twelve.end(), v4.end() - 7, v4.end() );
	folder.WriteBytes( "twelve.bin", twelve );
	GameSetup wide;
	ASSERT_TRUE( ReadSetup( wide, folder.EnginePath( "twelve.bin" ), false, 4, 12 ) );
	ExpectStoredFieldsEqual( wide, written );
}

TEST( GameSetup, FailedReadLeavesTheRecordUnchanged ) {
	AppTestFolder folder;
	GameSetup	  written;
	FillMatch( written );
	ASSERT_TRUE( WriteSetup( written, folder.EnginePath( "full.bin" ), true ) );
	const std::vector<uint8_t> full = folder.ReadBytes( "full.bin" );

	// Dropping 3 bytes leaves three of the four difficulty bytes. The read fails after all the
	// slots were parsed, when a reader that stored fields as it went would already have changed
	// most of the record.
	std::vector<uint8_t> cut( full.begin(), full.end() - 3 );
	folder.WriteBytes( "cut.bin", cut );

	// A player name of 40 characters does not fit its 31-character field.
	GameSetup longName;
	// A one-letter name in an otherwise empty record gives a byte pattern that can be found and
	// replaced below.
	longName.slots[1].playerName.AssignNarrow( "x" );
	ASSERT_TRUE( WriteSetup( longName, folder.EnginePath( "long.bin" ), true ) );
	std::vector<uint8_t>	   bytes = folder.ReadBytes( "long.bin" );
	// Encoding byte 0, count 2 for the letter and its terminator, then both as 16-bit characters.
	const std::vector<uint8_t> shortName = { 0, 2, 0, 0, 0, 'x', 0, 0, 0 };
	auto					   at = std::search( bytes.begin(), bytes.end(), shortName.begin(), shortName.end() );
	ASSERT_NE( at, bytes.end() );
	// Count 41 is 40 letters and the terminator. The rest of the file stays well formed, so the
	// length of the name is what the read has to refuse.
	std::vector<uint8_t> forty = { 0, 41, 0, 0, 0 };
	for ( int i = 0; i < 40; i++ ) {
		forty.push_back( 'y' );
		forty.push_back( 0 );
	}
	forty.push_back( 0 );
	forty.push_back( 0 );
	// Erasing invalidates iterators from that point on, so the insert uses the one erase returns.
	at = bytes.erase( at, at + static_cast<long>( shortName.size() ) );
	bytes.insert( at, forty.begin(), forty.end() );
	folder.WriteBytes( "long.bin", bytes );

	// The last name is never written, so there the open fails before the record's Read is called.
	for ( const char *name : { "cut.bin", "long.bin", "missing.bin" } ) {
		SCOPED_TRACE( name );
		GameSetup target;
		FillMatch( target );
		// This name is in none of the files, and a completed read would set the session mode to 0,
		// so either one shows a partial change.
		target.levelName.AssignNarrow( "Levels\\Kept.lvl" );
		target.sessionMode = 2;
		GameSetup reference;
		FillMatch( reference );
		reference.levelName.AssignNarrow( "Levels\\Kept.lvl" );
		EXPECT_FALSE( ReadSetup( target, folder.EnginePath( name ), true ) );
		ExpectStoredFieldsEqual( target, reference );
		EXPECT_EQ( target.sessionMode, 2 );
	}
}

} // namespace

namespace {

int32_t FloatBits( float f ) {
	int32_t bits;
	memcpy( &bits, &f, sizeof( bits ) );
	return bits;
}

// Stands in for the loaded database's difficulty, handicap and rules tables.
class GameSetupFactors : public ::testing::Test {
protected:
	TwoValueRecord		difficulty[3] = {};
	TwoValueRecord		handicap[4] = {};
	GameConstantsRecord rules[1] = {};
	DatabaseRecord	   *savedTables[3] = {};
	uint32_t			savedLengths[3] = {};
	bool				savedLoaded = false;
	GameSetupServices	savedServices = {};
	int32_t				savedGameType = 0;

	void SetUp() override {
		savedLoaded = g_DatabaseLoaded;
		// The three arrays run in parallel: 135 is the difficulty table, 139 the handicap table
		// and 31 the rules. TearDown repeats the same indices in the same order, and the two lists
		// have to stay alike.
		const int		tables[3] = { 135, 139, 31 };
		DatabaseRecord *rows[3] = { difficulty, handicap, rules };
		const uint32_t	lengths[3] = { 3, 4, 1 };
		for ( int i = 0; i < 3; i++ ) {
			savedTables[i] = g_DatabaseTables[tables[i]];
			savedLengths[i] = g_DatabaseTableLengths[tables[i]];
			// The global now points into this fixture, which gtest destroys after each test, so
			// TearDown must put the old pointer back.
			g_DatabaseTables[tables[i]] = rows[i];
			g_DatabaseTableLengths[tables[i]] = lengths[i];
		}
		g_DatabaseLoaded = true;
		// The values are crossed: value1 comes back from GetDifficultyFactor2 and value2 from
		// GetDifficultyFactor. The handicap rows work the same way.
		difficulty[1].value1 = FloatBits( 0.5f );
		difficulty[1].value2 = FloatBits( 1.5f );
		handicap[2].value1 = FloatBits( 0.75f );
		handicap[2].value2 = FloatBits( 1.25f );
		// The three fields answer to power rates 0, 1 and 2.
		rules[0].field73 = 0.5f;
		rules[0].field74 = 1.0f;
		rules[0].field75 = 2.0f;
		savedServices = g_GameSetupServices;
		savedGameType = g_GameOptions.gameType;
	}
	void TearDown() override {
		const int tables[3] = { 135, 139, 31 };
		for ( int i = 0; i < 3; i++ ) {
			g_DatabaseTables[tables[i]] = savedTables[i];
			g_DatabaseTableLengths[tables[i]] = savedLengths[i];
		}
		g_DatabaseLoaded = savedLoaded;
		g_GameSetupServices = savedServices;
		g_GameOptions.gameType = savedGameType;
	}
};

TEST_F( GameSetupFactors, DifficultySparesThePlayersAtFullStrength ) {
	// Slots 0 and 2 get factor 1 whatever the difficulty row says, while slot 3 gets the 1.5 of
	// row 1.
	g_GameSetupServices.playsAtFullStrength = []( int32_t slot ) { return slot == 0 || slot == 2; };
	GameSetup setup;
	setup.difficultyLevel = 1;
	EXPECT_EQ( setup.GetDifficultyFactor( 0 ), 1.0f );
	EXPECT_EQ( setup.GetDifficultyFactor( 2 ), 1.0f );
	EXPECT_EQ( setup.GetDifficultyFactor( 3 ), 1.5f );
	EXPECT_EQ( setup.GetDifficultyFactor2( 3 ), 0.5f );

	// The table has rows 0 to 2. A level past the end or below 0 gives the neutral factor 1 and
	// must not index the table.
	setup.difficultyLevel = 3;
	EXPECT_EQ( setup.GetDifficultyFactor( 3 ), 1.0f ) << "no such row";
	setup.difficultyLevel = -1;
	EXPECT_EQ( setup.GetDifficultyFactor2( 3 ), 1.0f );

	// Clears the callback, so slot 0, spared above, now gets the row's 1.5.
	g_GameSetupServices = {};
	setup.difficultyLevel = 1;
	EXPECT_EQ( setup.GetDifficultyFactor( 0 ), 1.5f ) << "no player manager: nobody plays at full strength";
}

TEST_F( GameSetupFactors, HandicapReadsTheSlotsRow ) {
	GameSetup setup;
	setup.slots[4].handicap = 2;
	// Row 9 is past the four handicap rows, and slot 10 below is past the last slot. Both give 1.
	setup.slots[5].handicap = 9;
	EXPECT_EQ( setup.GetHandicapFactor( 4 ), 1.25f );
	EXPECT_EQ( setup.GetHandicapFactor2( 4 ), 0.75f );
	EXPECT_EQ( setup.GetHandicapFactor( 5 ), 1.0f );
	EXPECT_EQ( setup.GetHandicapFactor( 10 ), 1.0f );
}

TEST_F( GameSetupFactors, PowerFactorOnlyInNetworkGamesAndReplays ) {
	struct Case {
		int32_t sessionMode;
		int32_t gameType;
		int32_t powerRate;
		float	expected;
	};
	// The first row is a local game, which ignores its power rate of 2. Game type 2 turns the rate
	// on even with session mode 0. Rates 3 and -1 have no field and give 1.
	const Case cases[] = {
		{ 0, 0, 2, 1.0f },
		{ 1, 0, 0, 0.5f },
		{ 2, 0, 2, 2.0f },
		{ 0, 2, 0, 0.5f },
		{ 1, 0, 3, 1.0f },
		{ 1, 0, -1, 1.0f },
	};
	for ( const Case &c : cases ) {
		GameSetup setup;
		setup.sessionMode = c.sessionMode;
		setup.powerRate = c.powerRate;
		g_GameOptions.gameType = c.gameType;
		EXPECT_EQ( setup.GetPowerFactor(), c.expected ) << c.sessionMode << " " << c.gameType << " " << c.powerRate;
	}
}

} // namespace
