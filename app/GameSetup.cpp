/*
 * Holds the description of a game to be started, resets it, reduces it to a checksum and moves it
 * to and from a file. Write and Read share one fixed field order, with the version-dependent
 * fields at the end, and CopyStoredFields names the same fields in memory. Read uses that copy
 * twice: to fill a scratch record from the current one, and to take the result over once
 * everything has been read. The checksum covers a different set of fields, so a new field has to
 * be considered for both lists.
 */
#include "app/GameSetup.h"

#include <cstring>

#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "platform/dcl/Crc32.h"
#include "platform/win/Clock.h"

GameSetup g_GameSetup;

static constexpr int32_t  kSlotWordReset = 10;
static constexpr uint32_t kDiscardedSlotBytes = 128;

namespace {

// Lays the CRC's bytes out little-endian in a bounded work buffer.
class CrcBuffer {
public:
	// Left uninitialised; only the first "used" bytes have meaning and go into the CRC.
	uint8_t	 bytes[GameSetup::CRC_BUFFER_BYTES];
	uint32_t used = 0;
	// Stays false after the first failure, so later and smaller items cannot slip in behind a gap.
	bool	 ok = true;

	void Put( const void *data, uint32_t count ) {
		// "used" never exceeds the buffer size, so the subtraction cannot wrap, whereas used +
		// count could for a huge count.
		if ( !ok || count > sizeof( bytes ) - used ) {
			ok = false;
			return;
		}
		memcpy( bytes + used, data, count );
		used += count;
	}
	void U8( uint8_t v ) { Put( &v, 1 ); }
	void U16( uint16_t v ) {
		// Built by shifts so that the byte order does not depend on the machine: 0x1234 is laid
		// out as 34 12.
		const uint8_t b[2] = { static_cast<uint8_t>( v ), static_cast<uint8_t>( v >> 8 ) };
		Put( b, 2 );
	}
	void U32( uint32_t v ) {
		const uint8_t b[4] = { static_cast<uint8_t>( v ), static_cast<uint8_t>( v >> 8 ),
							   static_cast<uint8_t>( v >> 16 ), static_cast<uint8_t>( v >> 24 ) };
		Put( b, 4 );
	}
	void S32( int32_t v ) { U32( static_cast<uint32_t>( v ) ); }
	void String( const Q_String &text ) {
		unsigned int written = 0;
		// Writes straight into the free rest of the buffer, and "used" moves on only after
		// success, so a failed string leaves no counted bytes.
		if ( !ok || !text.WriteToBuffer( bytes + used, sizeof( bytes ) - used, &written ) ) {
			ok = false;
			return;
		}
		used += written;
	}
};

} // namespace

/*
================
GameSetup::GameSetup
================
*/
GameSetup::GameSetup()
	: randomSeed( 0 ), startTurnCount( 0 ), passwordSet( 0 ), sessionMode( 0 ), recordReplay( 0 ), useLevelUnits( 1 ),
	  gameSpeed( 4 ), playerCount( 0 ), matchType( 1 ), timeLimitOn( 0 ), timeLimit( 0xFFFF ), startingResources( 1 ),
	  powerRate( 1 ), optionByte1( 0 ), teamsStartTogether( 1 ), optionByte3( 0 ), optionByte4( 0 ), optionByte5( 0 ),
	  difficultyLevel( 0 ), experienceAllowed( 1 ), computerOpponentsOff( 0 ), extraSize( 0 ), extraCapacity( 0 ), extraData( nullptr ), slotDefault( 0 ) {
	memset( networkAddress, 0, sizeof( networkAddress ) );
	for ( GameSetupSlot &slot : slots ) {
		// Cleared here because ResetSlot does not touch "occupied"; a later Reset therefore leaves
		// the occupied marks standing.
		slot.occupied = 0;
	}
	for ( int32_t i = 0; i < NUM_SLOTS; i++ ) {
		ResetSlot( i );
	}
	// Also gives slotWords their first values, which the ResetSlot loop above does not set.
	Reset();
}

/*
================
GameSetup::~GameSetup
================
*/
GameSetup::~GameSetup() {
	// The record owns extraData, which must be null or come from new[].
	delete[] extraData;
	extraData = nullptr;
}

/*
================
GameSetup::Reset
================
*/
void GameSetup::Reset() {
	// Leaves recordReplay, playerCount, difficultyLevel, networkAddress, the extra data,
	// slotDefault and the slots' occupied marks as they are.
	ResetNames();
	ResetSession();
	ResetOptions();
	ResetSlots();
}

/*
================
GameSetup::ResetNames
================
*/
void GameSetup::ResetNames() {
	levelName.Clear();
	scriptName.Clear();
	replayToPlay.Clear();
	// Each reset takes a new seed from the clock, so a seed that must be kept has to be set after
	// the reset.
	randomSeed = win::GetTickCount();
	startTurnCount = 0;
}

/*
================
GameSetup::ResetSession
================
*/
void GameSetup::ResetSession() {
	sessionName.Clear();
	sessionPassword.Clear();
	passwordSet = 0;
	sessionMode = 0;
}

/*
================
GameSetup::ResetOptions
================
*/
void GameSetup::ResetOptions() {
	useLevelUnits = 1;
	gameSpeed = 4;
	matchType = 1;
	timeLimit = 0xFFFF;
	timeLimitOn = 0;
	startingResources = 1;
	powerRate = 1;
	optionByte1 = 0;
	teamsStartTogether = 1;
	optionByte3 = 0;
	optionByte4 = 0;
	optionByte5 = 0;
	experienceAllowed = 1;
	computerOpponentsOff = 0;
}

/*
================
GameSetup::ResetSlots
================
*/
void GameSetup::ResetSlots() {
	for ( int32_t i = 0; i < NUM_SLOTS; i++ ) {
		ResetSlot( i );
		// The word belongs to the full reset only: ResetSlot on a single slot keeps it.
		slotWords[i] = kSlotWordReset;
	}
}

/*
================
GameSetup::ResetSlot
================
*/
void GameSetup::ResetSlot( int32_t index ) {
	// An index outside the array is ignored without a report.
	if ( index < 0 || index >= NUM_SLOTS ) {
		return;
	}
	GameSetupSlot &slot = slots[index];
	slot.takingPart = 0;
	slot.ready = 0;
	slot.playerName.Clear();
	slot.handicap = 0;
	slot.slotOption = 0;
	slot.side = 1;
	slot.slotFlag = 0;
	slot.team = 0;
	slot.colour = -1;
	slot.playerType = 0;
	slot.computerProfile = 0;
	slot.slotByte = 0;
	// Copies the default valid at this moment, so slotDefault has to be set before the slots are
	// reset.
	slot.slotDefaultByte = slotDefault;
}

/*
================
GameSetup::SetSlotDefaultByte
================
*/
void GameSetup::SetSlotDefaultByte( uint8_t value ) {
	// Affects later slot resets only; slots already filled keep their byte.
	slotDefault = value;
}

/*
================
GameSetup::SetGameSpeed
================
*/
void GameSetup::SetGameSpeed( int32_t speed ) {
	gameSpeed = speed;
}

/*
================
GameSetup::CountPlayers
================
*/
uint32_t GameSetup::CountPlayers() const {
	uint32_t count = 0;
	for ( const GameSetupSlot &slot : slots ) {
		// Goes by player type over the whole slot array. Neither takingPart nor the stored
		// playerCount field has a say, so the result can differ from playerCount.
		if ( slot.playerType == PLAYER_TYPE_COMPUTER || slot.playerType == PLAYER_TYPE_HUMAN ) {
			count++;
		}
	}
	return count;
}

/*
================
GameSetup::IsObserver
================
*/
bool GameSetup::IsObserver( int32_t slot ) const {
	if ( slot < 0 || slot >= NUM_SLOTS ) {
		return false;
	}
	// Team numbers 9 and 10 mark an observer; a slot index out of range answers false.
	return slots[slot].team == 9 || slots[slot].team == 10;
}

/*
================
GameSetup::AreAllSlotsFree
================
*/
bool GameSetup::AreAllSlotsFree() const {
	// Looks at the first NUM_PLAYER_SLOTS only, so an occupied slot behind them does not matter.
	for ( int32_t i = 0; i < NUM_PLAYER_SLOTS; i++ ) {
		if ( slots[i].occupied ) {
			return false;
		}
	}
	return true;
}

/*
================
GameSetup::ComputeCrc

The options, the level name and the taking-part slots 0..7, laid out little-endian.
================
*/
uint32_t GameSetup::ComputeCrc() const {
	CrcBuffer buffer;
	// Order and width of these items define the checksum: moving or widening one gives another CRC
	// for the same setup. optionByte5 here and slotDefaultByte below are included although Write
	// does not store them, so after a Read they still have this record's own values.
	buffer.S32( gameSpeed );
	buffer.S32( playerCount );
	buffer.S32( matchType );
	buffer.U8( timeLimitOn );
	buffer.U16( timeLimit );
	buffer.S32( startingResources );
	buffer.S32( powerRate );
	buffer.U8( optionByte5 );
	buffer.S32( difficultyLevel );
	buffer.U8( experienceAllowed );
	buffer.String( levelName );
	for ( int32_t i = 0; i < NUM_PLAYER_SLOTS; i++ ) {
		const GameSetupSlot &slot = slots[i];
		// A slot not taking part adds no bytes, so leftover names or colours in it cannot change
		// the result.
		if ( !slot.takingPart ) {
			continue;
		}
		buffer.U8( slot.slotDefaultByte );
		buffer.S32( slot.playerType );
		buffer.S32( slot.colour );
		buffer.S32( slot.team );
		buffer.S32( slot.side );
		buffer.S32( slot.handicap );
		buffer.String( slot.playerName );
	}
	// Eight names of 31 characters and a path of 260 always fit the work buffer.
	return dcl::crc32( buffer.bytes, buffer.used, 0 );
}

/*
================
GameSetup::Write
================
*/
bool GameSetup::Write( Q_File &file, bool withVersion ) const {
	Q_ByteWriter out( file );
	// Without the version in the file, the caller has to know it and pass it to Read.
	if ( withVersion ) {
		out.WriteS32( STORED_VERSION );
	}
	// The order from here on is the file format, and Read must follow it item by item.
	out.WriteString( levelName );
	out.WriteString( scriptName );
	out.WriteString( replayToPlay );
	out.WriteU32( randomSeed );
	out.WriteS32( startTurnCount );
	out.WriteU8( recordReplay );
	out.WriteU8( useLevelUnits );
	out.WriteS32( gameSpeed );
	out.WriteS32( playerCount );
	out.WriteS32( matchType );
	out.WriteU16( timeLimit );
	out.WriteS32( startingResources );
	out.WriteS32( powerRate );
	out.WriteU8( optionByte1 );
	out.WriteU8( teamsStartTogether );
	out.WriteU8( optionByte3 );
	out.WriteU8( optionByte4 );
	for ( int32_t i = 0; i < NUM_SLOTS; i++ ) {
		const GameSetupSlot &slot = slots[i];
		out.WriteS32( slotWords[i] );
		out.WriteString( slot.playerName );
		out.WriteU8( slot.takingPart );
		out.WriteU8( slot.ready );
		out.WriteS32( slot.handicap );
		out.WriteS32( slot.slotOption );
		out.WriteS32( slot.side );
		out.WriteU8( slot.slotFlag );
		out.WriteS32( slot.team );
		out.WriteS32( slot.colour );
		out.WriteS32( slot.playerType );
		out.WriteS32( slot.computerProfile );
		out.WriteU8( slot.slotByte );
	}
	// These four stand behind the slots because Read takes them by version: timeLimitOn from 2,
	// difficultyLevel and experienceAllowed from 3, computerOpponentsOff from 4.
	out.WriteU8( timeLimitOn );
	out.WriteS32( difficultyLevel );
	out.WriteU8( experienceAllowed );
	out.WriteU8( computerOpponentsOff );
	// The result of the flush is the only one checked, so callers learn of a failed write here.
	return out.Flush();
}

/*
================
GameSetup::Read

Reads into a copy so that a failed read leaves the record as it was.
================
*/
bool GameSetup::Read( Q_File &file, bool withVersion, int32_t version, int32_t slotCount ) {
	GameSetup read;
	// Whatever the file does not supply keeps its current value. With version 2, for example,
	// timeLimitOn is read while difficultyLevel, experienceAllowed and computerOpponentsOff stay
	// as they were; so do slots from slotCount upwards.
	read.CopyStoredFields( *this );

	Q_ByteReader in( file );
	if ( withVersion ) {
		// The number in the file replaces the version argument, which counts only when withVersion
		// is false.
		in.ReadS32( version );
	}
	in.ReadString( read.levelName );
	in.ReadString( read.scriptName );
	in.ReadString( read.replayToPlay );
	in.ReadU32( read.randomSeed );
	in.ReadS32( read.startTurnCount );
	in.ReadU8( read.recordReplay );
	in.ReadU8( read.useLevelUnits );
	in.ReadS32( read.gameSpeed );
	in.ReadS32( read.playerCount );
	in.ReadS32( read.matchType );
	in.ReadU16( read.timeLimit );
	in.ReadS32( read.startingResources );
	in.ReadS32( read.powerRate );
	in.ReadU8( read.optionByte1 );
	in.ReadU8( read.teamsStartTogether );
	in.ReadU8( read.optionByte3 );
	in.ReadU8( read.optionByte4 );
	// Stops at the first failed read, so a large slotCount does not keep looping over a file that
	// has ended.
	for ( int32_t i = 0; i < slotCount && in.IsOk(); i++ ) {
		// Must come before the reference into read.slots, since slotCount may be larger than the
		// array.
		if ( i >= NUM_SLOTS ) {
			int32_t word;
			in.ReadS32( word );
			in.Skip( kDiscardedSlotBytes );
			continue;
		}
		GameSetupSlot &slot = read.slots[i];
		in.ReadS32( read.slotWords[i] );
		in.ReadString( slot.playerName );
		in.ReadU8( slot.takingPart );
		in.ReadU8( slot.ready );
		in.ReadS32( slot.handicap );
		in.ReadS32( slot.slotOption );
		in.ReadS32( slot.side );
		in.ReadU8( slot.slotFlag );
		in.ReadS32( slot.team );
		in.ReadS32( slot.colour );
		in.ReadS32( slot.playerType );
		in.ReadS32( slot.computerProfile );
		in.ReadU8( slot.slotByte );
	}
	if ( version >= 2 ) {
		in.ReadU8( read.timeLimitOn );
	}
	if ( version >= 3 ) {
		in.ReadS32( read.difficultyLevel );
		in.ReadU8( read.experienceAllowed );
	}
	if ( version >= 4 ) {
		in.ReadU8( read.computerOpponentsOff );
	}
	// One check stands for all the reads above; until here only the scratch record has changed.
	if ( !in.IsOk() ) {
		return false;
	}
	// Copies field by field because a plain member-wise copy would also take the extraData
	// pointer, which both destructors would then free.
	CopyStoredFields( read );
	// Session name, password and mode are not in the file, so those of an earlier session are
	// cleared. A failed read returns before this and keeps them.
	ResetSession();
	return true;
}

/*
================
GameSetup::CopyStoredFields

The fields of the stored form, nothing else.
================
*/
void GameSetup::CopyStoredFields( const GameSetup &from ) {
	// A field added to Write and Read must be added here too, or Read would load it into the
	// scratch record and then drop it.
	levelName = from.levelName;
	scriptName = from.scriptName;
	replayToPlay = from.replayToPlay;
	randomSeed = from.randomSeed;
	startTurnCount = from.startTurnCount;
	recordReplay = from.recordReplay;
	useLevelUnits = from.useLevelUnits;
	gameSpeed = from.gameSpeed;
	playerCount = from.playerCount;
	matchType = from.matchType;
	timeLimit = from.timeLimit;
	startingResources = from.startingResources;
	powerRate = from.powerRate;
	optionByte1 = from.optionByte1;
	teamsStartTogether = from.teamsStartTogether;
	optionByte3 = from.optionByte3;
	optionByte4 = from.optionByte4;
	timeLimitOn = from.timeLimitOn;
	difficultyLevel = from.difficultyLevel;
	experienceAllowed = from.experienceAllowed;
	computerOpponentsOff = from.computerOpponentsOff;
	for ( int32_t i = 0; i < NUM_SLOTS; i++ ) {
		const GameSetupSlot &src = from.slots[i];
		GameSetupSlot		&dst = slots[i];
		// The slots' occupied marks and slotDefaultByte are left out, so they survive a Read.
		slotWords[i] = from.slotWords[i];
		dst.playerName = src.playerName;
		dst.takingPart = src.takingPart;
		dst.ready = src.ready;
		dst.handicap = src.handicap;
		dst.slotOption = src.slotOption;
		dst.side = src.side;
		dst.slotFlag = src.slotFlag;
		dst.team = src.team;
		dst.colour = src.colour;
		dst.playerType = src.playerType;
		dst.computerProfile = src.computerProfile;
		dst.slotByte = src.slotByte;
	}
}
