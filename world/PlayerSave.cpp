#include <cstring>

#include <initializer_list>

#include "app/SavedClassVersions.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteVector.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "world/PlayerManager.h"

/*
===============================================================================

	Saved players

	The player record (player entry, current version 7) and the manager
	record (current version 2). Older player versions lack the fields their
	number has not reached; those keep a fresh player's values. The fields a
	record does not carry (home slot, presence, countdown notice, pauses,
	special unit times and the like) travel in the continuation entry, so a
	loaded game continues as the saved one would have.

===============================================================================
*/

namespace {

constexpr uint32_t SAVED_TECHNIQUE_BITS = Player::NUM_TECHNIQUES;
constexpr uint32_t SAVED_BATTLE_GEAR_BITS = 500;
constexpr uint32_t MAX_SAVED_BITS = 1u << 16;
constexpr int32_t  PLAYER_CONTINUATION_VERSION = 1;

// A bit array in its file form: set count, size in bits, the words; `bits` of them come from `words`.
void WriteBits( Q_ByteWriter &out, const uint32_t *words, uint32_t held, uint32_t bits ) {
	uint32_t set = 0;
	for ( uint32_t i = 0; i < held; i++ ) {
		set += ( words[i >> 5] >> ( i & 31 ) ) & 1u;
	}
	out.WriteU32( set );
	out.WriteU32( bits );
	for ( uint32_t w = 0; w < ( bits + 31 ) / 32; w++ ) {
		uint32_t value = 0;
		for ( uint32_t b = 0; b < 32; b++ ) {
			const uint32_t i = w * 32 + b;
			if ( i < held && ( ( words[i >> 5] >> ( i & 31 ) ) & 1u ) != 0 ) {
				value |= 1u << b;
			}
		}
		out.WriteU32( value );
	}
}

// Reads a saved bit array into the first `held` bits of `words`; bits the saved array lacks are set, as a
// resize of the array to its current size with the value 1 gives them.
bool ReadBits( Q_ByteReader &in, uint32_t *words, uint32_t held ) {
	uint32_t set, bits;
	if ( !in.ReadU32( set ) || !in.ReadU32( bits ) || set > bits || bits > MAX_SAVED_BITS ) {
		return false;
	}
	const uint32_t count = ( bits + 31 ) / 32;
	if ( !in.CanRead( 4ull * count ) ) {
		in.Fail();
		return false;
	}
	for ( uint32_t i = 0; i < ( held + 31 ) / 32; i++ ) {
		words[i] = 0;
	}
	for ( uint32_t w = 0; w < count; w++ ) {
		uint32_t value;
		in.ReadU32( value );
		for ( uint32_t b = 0; b < 32; b++ ) {
			const uint32_t i = w * 32 + b;
			if ( i < held && i < bits && ( ( value >> b ) & 1u ) != 0 ) {
				words[i >> 5] |= 1u << ( i & 31 );
			}
		}
	}
	for ( uint32_t i = bits; i < held; i++ ) {
		words[i >> 5] |= 1u << ( i & 31 );
	}
	return in.IsOk();
}

void WriteStatistics( Q_ByteWriter &out, const PlayerStatistics &s ) {
	const uint32_t counters[16] = { s.foodGathered,
									s.oreGathered,
									s.powerLevelsGained,
									0,
									s.workersCreated,
									s.unitsCreated,
									s.unitsKilled,
									s.unitsLost,
									s.buildingsCreated,
									s.buildingsLost,
									s.buildingsDestroyed,
									s.turretBuildingsCreated,
									s.specialUnitsCreated,
									s.specialUnitsLost,
									s.specialUnitsKilled,
									s.spellsCast };
	out.WriteU32Array( counters, 16 );
	out.WriteU32Array( s.unitsLostTo, PlayerStatistics::NUM_SLOTS );
	out.WriteU32Array( s.buildingsLostTo, PlayerStatistics::NUM_SLOTS );
}

// A per-slot block of the file's slot count: the first 10 kept, missing ones 0.
bool ReadSlotBlock( Q_ByteReader &in, uint32_t *block, uint32_t fileSlots ) {
	for ( uint32_t i = 0; i < PlayerStatistics::NUM_SLOTS; i++ ) {
		block[i] = 0;
	}
	for ( uint32_t i = 0; i < fileSlots; i++ ) {
		uint32_t value;
		if ( !in.ReadU32( value ) ) {
			return false;
		}
		if ( i < PlayerStatistics::NUM_SLOTS ) {
			block[i] = value;
		}
	}
	return true;
}

bool ReadStatistics( Q_ByteReader &in, PlayerStatistics &s ) {
	uint32_t c[16];
	if ( !in.ReadU32Array( c, 16 ) ) {
		return false;
	}
	s.foodGathered = c[0];
	s.oreGathered = c[1];
	s.powerLevelsGained = c[2];
	s.workersCreated = c[4];
	s.unitsCreated = c[5];
	s.unitsKilled = c[6];
	s.unitsLost = c[7];
	s.buildingsCreated = c[8];
	s.buildingsLost = c[9];
	s.buildingsDestroyed = c[10];
	s.turretBuildingsCreated = c[11];
	s.specialUnitsCreated = c[12];
	s.specialUnitsLost = c[13];
	s.specialUnitsKilled = c[14];
	s.spellsCast = c[15];
	const int32_t  slots = g_SavedArrayCounts.playerSlots;
	const uint32_t fileSlots = slots > 0 ? static_cast<uint32_t>( slots ) : 0u;
	return ReadSlotBlock( in, s.unitsLostTo, fileSlots ) && ReadSlotBlock( in, s.buildingsLostTo, fileSlots );
}

void WriteIncome( Q_ByteWriter &out, const Player &p ) {
	out.WriteU32( Player::INCOME_ENTRIES );
	for ( uint32_t i = 0; i < Player::INCOME_ENTRIES; i++ ) {
		out.WriteU32( p.foodIncome[i].amount );
		out.WriteU32( p.foodIncome[i].time );
		out.WriteU32( p.oreIncome[i].amount );
		out.WriteU32( p.oreIncome[i].time );
	}
	const uint32_t state[8] = { p.foodHead, p.foodOldest, p.foodCount, p.oreHead, p.oreOldest, p.oreCount, p.foodSum, p.oreSum };
	out.WriteU32Array( state, 8 );
}

bool ReadIncome( Q_ByteReader &in, Player &p ) {
	uint32_t count;
	if ( !in.ReadCount( count, 16 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		IncomeEntry food, ore;
		in.ReadU32( food.amount );
		in.ReadU32( food.time );
		in.ReadU32( ore.amount );
		in.ReadU32( ore.time );
		if ( i < Player::INCOME_ENTRIES ) {
			p.foodIncome[i] = food;
			p.oreIncome[i] = ore;
		}
	}
	uint32_t state[8];
	if ( !in.ReadU32Array( state, 8 ) ) {
		return false;
	}
	// indices past the buffers would be written through by the next income
	for ( int32_t i : { 0, 1, 3, 4 } ) {
		if ( state[i] >= Player::INCOME_ENTRIES ) {
			return false;
		}
	}
	if ( state[2] > Player::INCOME_ENTRIES || state[5] > Player::INCOME_ENTRIES ) {
		return false;
	}
	p.foodHead = state[0];
	p.foodOldest = state[1];
	p.foodCount = state[2];
	p.oreHead = state[3];
	p.oreOldest = state[4];
	p.oreCount = state[5];
	p.foodSum = state[6];
	p.oreSum = state[7];
	return true;
}

} // namespace

/*
================
Player::SaveState
================
*/
bool Player::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	WriteStatistics( out, statistics );
	out.WriteS32( id );
	out.WriteU32( neutralMask );
	out.WriteU32( allianceMask );
	out.WriteBool( active );
	out.WriteBool( computer );
	out.WriteBool( eliminated );
	out.WriteU32( color.value );
	out.WriteString( name );
	out.WriteS32( side );
	WriteVector( out, startPosition );
	out.WriteBool( hadBuilding );
	out.WriteBool( hasBuilding );
	out.WriteBool( hasUnit );
	out.WriteS32( techLevel );
	out.WriteS32( defeatState );
	out.WriteU32( countdownLeft );
	const uint32_t amounts[7] = { food, ore, powerLevels, populationUsed, foodCapacity, oreCapacity, populationCapacity };
	out.WriteU32Array( amounts, 7 );
	out.WriteFloat( powerPoints );
	out.WriteU32( lastUpdateTime );
	WriteVector( out, baseCentre );
	out.WriteBool( hasBase );
	out.WriteFloat( baseReach );
	WriteIncome( out, *this );
	WriteBits( out, techniques, NUM_TECHNIQUES, SAVED_TECHNIQUE_BITS );
	WriteBits( out, techniquesSecond, NUM_TECHNIQUES, SAVED_TECHNIQUE_BITS );
	WriteBits( out, purchasedBattleGear, NUM_BATTLE_GEAR, SAVED_BATTLE_GEAR_BITS );
	out.WriteU32( NUM_BOOKMARKS );
	for ( const Q_Vector &b : cameraBookmarks ) {
		WriteVector( out, b );
	}
	out.WriteBool( hasKeyBuilding );
	out.WriteU32( score );
	out.WriteU32( rawPopulationCapacity );
	out.WriteBool( holdsPlaceOfPower );
	out.WriteBool( groupMoveOption );
	return out.Flush();
}

/*
================
Player::ResetForLoad

A fresh player, as set-up makes one before it fills the slot.
================
*/
void Player::ResetForLoad() {
	*this = Player();
	ResetBattleGear();
	groupMoveOption = true;
	hasKeyBuilding = false;
	score = 0;
	rawPopulationCapacity = 0;
	holdsPlaceOfPower = false;
}

/*
================
Player::LoadState

The layout of the player entry's version; the bit arrays come back at their current sizes.
================
*/
bool Player::LoadState( Q_File &file ) {
	const int32_t version = GetSavedClassVersion( SAVED_PLAYER );
	Q_ByteReader  in( file );
	if ( !ReadStatistics( in, statistics ) ) {
		return false;
	}
	in.ReadS32( id );
	in.ReadU32( neutralMask );
	in.ReadU32( allianceMask );
	in.ReadBool( active );
	in.ReadBool( computer );
	in.ReadBool( eliminated );
	in.ReadU32( color.value );
	in.ReadString( name );
	in.ReadS32( side );
	ReadVector( in, startPosition );
	in.ReadBool( hadBuilding );
	in.ReadBool( hasBuilding );
	in.ReadBool( hasUnit );
	in.ReadS32( techLevel );
	in.ReadS32( defeatState );
	in.ReadU32( countdownLeft );
	uint32_t amounts[7];
	if ( in.ReadU32Array( amounts, 7 ) ) {
		food = amounts[0];
		ore = amounts[1];
		powerLevels = amounts[2];
		populationUsed = amounts[3];
		foodCapacity = amounts[4];
		oreCapacity = amounts[5];
		populationCapacity = amounts[6];
	}
	in.ReadFloat( powerPoints );
	in.ReadU32( lastUpdateTime );
	ReadVector( in, baseCentre );
	in.ReadBool( hasBase );
	in.ReadFloat( baseReach );
	if ( !in.IsOk() || !ReadIncome( in, *this ) || !ReadBits( in, techniques, NUM_TECHNIQUES ) ||
		 !ReadBits( in, techniquesSecond, NUM_TECHNIQUES ) ) {
		return false;
	}
	if ( version <= 3 ) {
		for ( int32_t list = 0; list < 2; list++ ) {
			uint32_t count;
			if ( !in.ReadCount( count, 4 ) || !in.Skip( 4ull * count ) ) {
				return false;
			}
		}
	}
	uint32_t bookmarks;
	if ( !ReadBits( in, purchasedBattleGear, NUM_BATTLE_GEAR ) || !in.ReadCount( bookmarks, 16 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < bookmarks; i++ ) {
		Q_Vector b;
		if ( !ReadVector( in, b ) ) {
			return false;
		}
		if ( i < NUM_BOOKMARKS ) {
			cameraBookmarks[i] = b;
		}
	}
	if ( version >= 2 ) {
		in.ReadBool( hasKeyBuilding );
	}
	if ( version >= 3 ) {
		in.ReadU32( score );
	}
	if ( version >= 5 ) {
		// the capacity in use is the raw sum under the limit: a record where they disagree takes the sum's
		uint32_t raw = 0;
		if ( in.ReadU32( raw ) ) {
			SetPopulationCapacity( raw );
		}
	}
	if ( version >= 6 ) {
		in.ReadBool( holdsPlaceOfPower );
	}
	if ( version >= 7 ) {
		in.ReadBool( groupMoveOption );
	}
	return in.IsOk() && id >= 0 && id < NUM_SLOTS && defeatState >= 0 && defeatState <= 2;
}

/*
================
PlayerManager::SaveState
================
*/
bool PlayerManager::SaveState( Q_File &file ) const {
	{
		Q_ByteWriter out( file );
		out.WriteS32( listedCount );
		if ( !out.Flush() ) {
			return false;
		}
	}
	for ( int32_t i = 0; i < listedCount; i++ ) {
		Q_ByteWriter out( file );
		if ( !out.WriteS32( listed[i] ) || !out.Flush() || !players[listed[i]].SaveState( file ) ) {
			return false;
		}
	}
	Q_ByteWriter out( file );
	out.WriteS32( localSlot );
	out.WriteU32( scoreTarget );
	return out.Flush();
}

/*
================
PlayerManager::ResetForLoad
================
*/
void PlayerManager::ResetForLoad() {
	FreePlayers();
	for ( Player &p : players ) {
		p.ResetForLoad();
	}
}

/*
================
PlayerManager::LoadState

A slot of 10 or more, one already listed or one whose record names another slot fails the section. A record
before version 2 has no score target and keeps the one the game set up.
================
*/
bool PlayerManager::LoadState( Q_File &file ) {
	const uint32_t setUpTarget = scoreTarget;
	ResetForLoad();
	const int32_t version = GetSavedClassVersion( SAVED_PLAYER_MANAGER );
	int32_t		  count;
	{
		Q_ByteReader in( file );
		if ( !in.ReadS32( count ) || count < 0 || count > NUM_SLOTS ) {
			return false;
		}
	}
	for ( int32_t i = 0; i < count; i++ ) {
		int32_t slot;
		{
			Q_ByteReader in( file );
			if ( !in.ReadS32( slot ) ) {
				return false;
			}
		}
		Player *p = AddToPlayerList( slot );
		if ( p == nullptr || !p->LoadState( file ) || p->id != slot ) {
			return false;
		}
		p->homeSlot = slot;
		p->present = true;
	}
	Q_ByteReader in( file );
	int32_t		 local;
	if ( !in.ReadS32( local ) || local < -1 || local >= NUM_SLOTS ) {
		return false;
	}
	localSlot = local;
	if ( version < 2 ) {
		scoreTarget = setUpTarget;
	} else if ( !in.ReadU32( scoreTarget ) ) {
		return false;
	}
	setUpFlag = true;
	if ( !registered ) {
		registered = g_StateHashRegistry.Add( STATE_HASH_PLAYERS, this );
	}
	return true;
}

/*
================
PlayerManager::SaveContinuation

What the records do not carry: per slot the home slot, presence, start flag, countdown notice, base flag,
pauses and special-unit times; the manager's costs switch and set-up flag.
================
*/
bool PlayerManager::SaveContinuation( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteS32( PLAYER_CONTINUATION_VERSION );
	out.WriteBool( costsEnabled );
	out.WriteBool( setUpFlag );
	for ( const Player &p : players ) {
		out.WriteS32( p.homeSlot );
		out.WriteBool( p.present );
		out.WriteBool( p.hasStartPosition );
		out.WriteU32( p.countdownNotice );
		out.WriteBool( p.baseEstablished );
		out.WriteU32( p.pausesUsed );
		out.WriteU32Array( p.specialUnitReadyTime, Player::NUM_UNIT_TYPES );
	}
	return out.Flush();
}

bool PlayerManager::LoadContinuation( Q_File &file ) {
	Q_ByteReader in( file );
	int32_t		 version;
	if ( !in.ReadS32( version ) || version != PLAYER_CONTINUATION_VERSION ) {
		return false;
	}
	in.ReadBool( costsEnabled );
	in.ReadBool( setUpFlag );
	for ( Player &p : players ) {
		in.ReadS32( p.homeSlot );
		in.ReadBool( p.present );
		in.ReadBool( p.hasStartPosition );
		in.ReadU32( p.countdownNotice );
		in.ReadBool( p.baseEstablished );
		in.ReadU32( p.pausesUsed );
		in.ReadU32Array( p.specialUnitReadyTime, Player::NUM_UNIT_TYPES );
	}
	return in.IsOk();
}
