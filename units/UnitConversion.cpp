/*
 * Moves units between players and types, and keeps the per-type switches and stored records of
 * each player. Both ways of moving a unit follow one order: leave the lists and give back the
 * population while the old player and type are still set, change the unit, then charge the new
 * owner and join the lists. Stored type records are held at most once per type and player, and are
 * written to and read from a fixed byte layout.
 */
#include <cstring>

#include "units/UnitLinkServices.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/PlayerManager.h"
#include "world/WorldModel.h"

namespace {

// Only values above zero are passed on, so a negative one is never cast into a huge unsigned
// amount. TakeTypeCosts applies the same tests, which keeps giving back and charging in balance.
void ReturnTypeCosts( int32_t player, const UnitTypeRecord *row ) {
	Player *p = g_PlayerManager.GetPlayer( player );
	if ( p == nullptr || row == nullptr ) {
		return;
	}
	if ( UnitTypeValue::PopulationCost( *row ) > 0 ) {
		p->RemovePopulation( static_cast<uint32_t>( UnitTypeValue::PopulationCost( *row ) ) );
	}
	if ( UnitTypeValue::PopulationCapacity( *row ) > 0 ) {
		p->RemovePopulationCapacity( static_cast<uint32_t>( UnitTypeValue::PopulationCapacity( *row ) ) );
	}
}

// Charges without asking whether the player has room for the population, so a unit changes hands
// regardless.
void TakeTypeCosts( int32_t player, const UnitTypeRecord *row ) {
	Player *p = g_PlayerManager.GetPlayer( player );
	if ( p == nullptr || row == nullptr ) {
		return;
	}
	if ( UnitTypeValue::PopulationCost( *row ) > 0 ) {
		p->AddPopulation( static_cast<uint32_t>( UnitTypeValue::PopulationCost( *row ) ) );
	}
	if ( UnitTypeValue::PopulationCapacity( *row ) > 0 ) {
		p->AddPopulationCapacity( static_cast<uint32_t>( UnitTypeValue::PopulationCapacity( *row ) ) );
	}
}

// Writes the low byte first on any machine: 0x01020304 becomes 04 03 02 01.
void PutU32( uint8_t *out, uint32_t v ) {
	out[0] = static_cast<uint8_t>( v );
	out[1] = static_cast<uint8_t>( v >> 8 );
	out[2] = static_cast<uint8_t>( v >> 16 );
	out[3] = static_cast<uint8_t>( v >> 24 );
}

uint32_t GetU32( const uint8_t *in ) {
	// Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
	// more would shift into the sign bit.
	return static_cast<uint32_t>( in[0] ) | ( static_cast<uint32_t>( in[1] ) << 8 ) | ( static_cast<uint32_t>( in[2] ) << 16 ) |
		   ( static_cast<uint32_t>( in[3] ) << 24 );
}

void PutF32( uint8_t *out, float v ) {
	uint32_t bits;
	// Copies the bit pattern rather than converting the number, so GetF32 gives back exactly the
	// same float.
	std::memcpy( &bits, &v, sizeof( bits ) );
	PutU32( out, bits );
}

float GetF32( const uint8_t *in ) {
	const uint32_t bits = GetU32( in );
	float		   v;
	std::memcpy( &v, &bits, sizeof( v ) );
	return v;
}

} // namespace

/*
================
UnitManagerClass::ConvertUnit

The selection is taken out and put back around the change: presentation only.
================
*/
Unit *UnitManagerClass::ConvertUnit( Unit *unit, int32_t type, int32_t newPlayer, int32_t animation, bool reAdd ) {
	// 1
	if ( unit == nullptr || unit->IsReleased() || unit->IsDeadOrIncapacitated() ) {
		return nullptr;
	}
	// All refusals come before the first change, so a null return leaves the unit, its lists and
	// the population as they were.
	if ( newPlayer < 0 || newPlayer >= NUM_PLAYERS || DbRowChecked<UnitTypeRecord>( 24, type ) == nullptr ) {
		return nullptr;
	}
	// 2
	RemoveFromTypeList( unit );
	PlayerListRemove( unit );
	// 3
	ReturnTypeCosts( unit->player, unit->typeRecord );
	// 4
	const bool selected = unit->isSelected != 0;
	// The flag was saved beforehand, so putting the unit back does not depend on what its removal
	// does to isSelected.
	if ( selected && g_UnitLinkServices.selectionRemoveUnit != nullptr ) {
		g_UnitLinkServices.selectionRemoveUnit( unit, 0 );
	}
	// 5
	unit->ChangeTypeAndPlayer( type, newPlayer, animation, reAdd );
	// 6
	if ( selected && g_UnitLinkServices.selectionAddUnit != nullptr ) {
		g_UnitLinkServices.selectionAddUnit( unit, 1 );
	}
	// 7
	TakeTypeCosts( unit->player, unit->typeRecord );
	// The costs just taken were read from the unit after its change, so they are those of the new
	// type, charged to the new player.
	PlayerListAppend( unit );
	return unit;
}

/*
================
UnitManagerClass::ChangeUnitPlayer

A worker stays in the chain of its task slot, now the new player's.
================
*/
void UnitManagerClass::ChangeUnitPlayer( Unit *unit, int32_t newPlayer ) {
	// Unlike ConvertUnit, this accepts a dead or incapacitated unit. Passing the current player is
	// accepted too.
	if ( unit == nullptr || unit->IsReleased() || newPlayer < 0 || newPlayer >= NUM_PLAYERS ) {
		return;
	}
	// 1
	PlayerListRemove( unit );
	// Both removals must run before unit->player is overwritten, while the unit still names the
	// owner whose lists hold it.
	RemoveFromTypeList( unit );
	// 2
	ReturnTypeCosts( unit->player, unit->typeRecord );
	// The type stays the same, so one record serves both sides: a cost of 2 takes 2 from the old
	// player's population and adds 2 to the new one's.
	TakeTypeCosts( newPlayer, unit->typeRecord );
	// 3
	unit->player = newPlayer;
	PlayerListAppend( unit );
	AddToTypeList( unit );
	// 4
	const Player *record = g_PlayerManager.GetPlayer( newPlayer );
	if ( record != nullptr ) {
		// the whole model takes the tint (the model layer recurses into its child models)
		if ( WorldModel *m = unit->GetModel() ) {
			m->SetTintColor( record->color );
		}
		// Set on the unit as well, even when it has no model to tint.
		unit->SetTeamColor( record->color );
	}
}

void UnitManagerClass::ApplyTypeDefaults() {
	ResetTypeBits();
}

void UnitManagerClass::SetTypeEnabled( int32_t type, bool enabled ) {
	if ( type < 0 || type >= NUM_TYPE_ENTRIES ) {
		return;
	}
	// Types are packed 32 to a word: type 37 is bit 5 of word 1.
	const uint32_t bit = 1u << ( type & 31 );
	typeEnabled[type >> 5] = enabled ? ( typeEnabled[type >> 5] | bit ) : ( typeEnabled[type >> 5] & ~bit );
}

void UnitManagerClass::SetTypeAvailable( int32_t player, int32_t type, bool available ) {
	if ( player < 0 || player >= NUM_PLAYERS || type < 0 || type >= NUM_TYPE_ENTRIES ) {
		return;
	}
	// The same packing as typeEnabled, with a separate row of words for each player.
	uint32_t	  &word = typeAvailable[player][type >> 5];
	const uint32_t bit = 1u << ( type & 31 );
	word = available ? ( word | bit ) : ( word & ~bit );
}

bool UnitManagerClass::FindStoredTypeRecord( int32_t player, int32_t type, StoredTypeRecord &out ) const {
	const StoredTypeRecord *r = FindStoredTypeRecord( player, type );
	if ( r == nullptr ) {
		return false;
	}
	// The record is copied out, and out stays untouched when the player has none of this type.
	out = *r;
	return true;
}

/*
================
UnitManagerClass::AddStoredTypeRecord

The record of its type is overwritten, else appended.
================
*/
bool UnitManagerClass::AddStoredTypeRecord( int32_t player, const StoredTypeRecord &record ) {
	if ( player < 0 || player >= NUM_PLAYERS || record.type < 0 || record.type >= NUM_TYPE_ENTRIES ) {
		return false;
	}
	// The lookup is const, but the record belongs to this non-const manager, so writing through
	// the pointer is allowed.
	StoredTypeRecord *r = const_cast<StoredTypeRecord *>( FindStoredTypeRecord( player, record.type ) );
	if ( r == nullptr ) {
		uint32_t &count = storedTypeRecordCount[player];
		if ( count >= static_cast<uint32_t>( NUM_TYPE_ENTRIES ) ) {
			return false;
		}
		// The old count is the index of the first free record: with 3 stored, the new one goes to
		// index 3 and the count becomes 4.
		r = &storedTypeRecords[player][count++];
	}
	*r = record;
	return true;
}

uint32_t UnitManagerClass::GetStoredTypeRecordCount( int32_t player ) const {
	return player >= 0 && player < NUM_PLAYERS ? storedTypeRecordCount[player] : 0;
}

// Eight fields of 4 bytes each, 32 in all; offsets and order must match ReadStoredTypeRecord.
void UnitManagerClass::WriteStoredTypeRecord( const StoredTypeRecord &record, uint8_t out[StoredTypeRecord::BYTES] ) {
	PutU32( out + 0, static_cast<uint32_t>( record.type ) );
	PutF32( out + 4, record.experience );
	PutU32( out + 8, record.level );
	PutF32( out + 12, record.previousThreshold );
	PutF32( out + 16, record.nextThreshold );
	PutU32( out + 20, record.kills );
	PutU32( out + 24, record.levelHealthBonus );
	PutF32( out + 28, record.levelDamageBonus );
}

bool UnitManagerClass::ReadStoredTypeRecord( const uint8_t in[StoredTypeRecord::BYTES], StoredTypeRecord &out ) {
	const int32_t type = static_cast<int32_t>( GetU32( in ) );
	// Tested before out is written, so a refused record leaves it unchanged. Four bytes of FF read
	// as type -1 and are refused.
	if ( type < 0 || type >= NUM_TYPE_ENTRIES ) {
		return false;
	}
	out.type = type;
	out.experience = GetF32( in + 4 );
	out.level = GetU32( in + 8 );
	out.previousThreshold = GetF32( in + 12 );
	out.nextThreshold = GetF32( in + 16 );
	out.kills = GetU32( in + 20 );
	out.levelHealthBonus = GetU32( in + 24 );
	out.levelDamageBonus = GetF32( in + 28 );
	return true;
}
