/*
 * Turns rows of the effect tables into null-checked pointers and one ready-made trigger list per
 * effect type. Build goes through the type ids, follows each type's first trigger along the
 * next-row links and copies the rows into EffectTrigger values, which Get then hands out. The
 * database must be loaded before Build and stay loaded afterwards, because the tables keep
 * pointers to its rows. EffectRules::From stands apart: it unpacks a rules row at the moment a
 * target is tested.
 */
#include "powers/EffectTriggerTables.h"

#include <cstdio>

EffectTriggerTables g_EffectTriggerTables;

namespace {

// T must be the record layout of the table, since it sets both the cast and the stride. The table
// number is used directly as a subscript, so callers pass one of the DB_TABLE constants.
template <class T>
const T *CheckedRow( int32_t table, int32_t index ) {
	if ( index < 0 || g_DatabaseTables[table] == nullptr || static_cast<uint32_t>( index ) >= g_DatabaseTableLengths[table] ) {
		return nullptr;
	}
	const T *row = static_cast<const T *>( g_DatabaseTables[table] ) + index;
	return row->IsPresent() ? row : nullptr;
}

} // namespace

// The limit of 125 holds even when the table is longer, so a type that resolves here also has a
// slot in the trigger tables.
const NameTwentyValueRecord *GetEffectTypeRow( int32_t type ) {
	if ( type < 0 || type >= EFFECT_NUM_TYPES ) {
		return nullptr;
	}
	return CheckedRow<NameTwentyValueRecord>( DB_TABLE_EFFECT_TYPES, type );
}

const ElevenValueRecord *GetEffectTriggerRow( int32_t index ) {
	return CheckedRow<ElevenValueRecord>( DB_TABLE_EFFECT_TRIGGERS, index );
}

const EffectActionRecord *GetEffectActionRow( int32_t index ) {
	return CheckedRow<EffectActionRecord>( DB_TABLE_EFFECT_ACTIONS, index );
}

const EffectAreaRecord *GetEffectRulesRow( int32_t index ) {
	return CheckedRow<EffectAreaRecord>( DB_TABLE_EFFECT_RULES, index );
}

/*
================
EffectRules::From
================
*/
EffectRules EffectRules::From( const EffectAreaRecord &r ) {
	// Nonzero flags become true; type, weapon and rules numbers are copied as they are, so -1
	// keeps its meaning of none.
	EffectRules e;
	e.units = r.field3 != 0;
	e.buildings = r.field4 != 0;
	e.objects = r.field5 != 0;
	e.positions = r.field6 != 0;
	e.enemies = r.field7 != 0;
	e.allies = r.field8 != 0;
	e.neutrals = r.field9 != 0;
	e.minimumHealth = r.field10;
	e.maximumHealth = r.field11;
	e.deadAllowed = r.field12 != 0;
	e.livingAllowed = r.field13 != 0;
	e.workersAllowed = r.field14 != 0;
	e.nonWorkersAllowed = r.field15 != 0;
	e.experiencedAllowed = r.field16 != 0;
	e.othersAllowed = r.field17 != 0;
	e.ownerAllowed = r.field18 != 0;
	e.unitTypes[0] = r.field19;
	e.unitTypes[1] = r.field20;
	e.unitTypes[2] = r.field21;
	e.unitTypes[3] = r.field22;
	e.buildingTypes[0] = r.field23;
	e.buildingTypes[1] = r.field24;
	e.buildingTypes[2] = r.field25;
	e.unfinishedAllowed = r.field26 != 0;
	e.rangeKind = r.field27;
	e.minimumRange = r.field28;
	e.maximumRange = r.field29;
	e.weaponType = r.field30;
	e.unitCountLimit = r.field31;
	e.countedUnitType = r.field32;
	e.buildingRadius = r.field34;
	e.buildingRules = r.field35;
	return e;
}

/*
================
EffectTriggerTable
================
*/
void EffectTriggerTable::Clear() {
	typeRow = nullptr;
	targetingRow = nullptr;
	kinds = 0;
	triggers.clear();
}

// The search starts after i, which is why -1 begins at the front. With kinds 3, 7, 3 in the chain,
// asking for 3 gives 0, then 2, then -1.
int32_t EffectTriggerTable::NextOfKind( int32_t kind, int32_t i ) const {
	for ( int32_t n = i + 1; n < static_cast<int32_t>( triggers.size() ); n++ ) {
		if ( triggers[static_cast<size_t>( n )].kind == kind ) {
			return n;
		}
	}
	return -1;
}

/*
================
EffectTriggerTables::Build
================
*/
bool EffectTriggerTables::Build() {
	// Clearing first makes a second Build start from nothing. An absent type does not fail the
	// build; it keeps an empty table.
	Clear();
	for ( int32_t t = 0; t < EFFECT_NUM_TYPES; t++ ) {
		BuildOne( t );
	}
	built = true;
	return true;
}

void EffectTriggerTables::Clear() {
	for ( EffectTriggerTable &t : tables ) {
		t.Clear();
	}
	built = false;
}

const EffectTriggerTable *EffectTriggerTables::Get( int32_t type ) const {
	// A type without a row yields an empty table, not null, so callers that need the row must test
	// it too.
	if ( !built || type < 0 || type >= EFFECT_NUM_TYPES ) {
		return nullptr;
	}
	return &tables[type];
}

/*
================
EffectTriggerTables::BuildOne

The trigger chain from the type's first trigger. Each row is visited at most once: a next index that returns
to a visited row (or to a visited trigger's id) is a cycle, and a trigger id past the enable array cannot be
switched; either leaves the type an empty table. Kinds outside 0 to 25 are left out.
================
*/
void EffectTriggerTables::BuildOne( int32_t type ) {
	EffectTriggerTable &table = tables[type];
	table.Clear();
	const NameTwentyValueRecord *row = GetEffectTypeRow( type );
	if ( row == nullptr ) {
		return;
	}
	table.typeRow = row;
	// Without a targeting row the effect can still be activated plainly, but every targeted
	// activation is refused.
	const int32_t rules = EffectTypeFields::TargetingRow( *row );
	if ( rules != -1 ) {
		table.targetingRow = GetEffectRulesRow( rules );
	}
	// Sized like the table, so an index that passes the row lookup is a valid subscript here.
	const uint32_t	  rowCount = g_DatabaseTables[DB_TABLE_EFFECT_TRIGGERS] != nullptr ? g_DatabaseTableLengths[DB_TABLE_EFFECT_TRIGGERS] : 0;
	std::vector<bool> visited( rowCount, false );
	int32_t			  index = EffectTypeFields::FirstTrigger( *row );
	while ( index != -1 ) {
		const ElevenValueRecord *r = GetEffectTriggerRow( index );
		if ( r == nullptr ) {
			break; // a missing row ends the chain
		}
		// Ids are compared as well as rows, because two triggers with one id would share an enable
		// bit.
		bool cycle = visited[static_cast<size_t>( index )];
		for ( const EffectTrigger &seen : table.triggers ) {
			cycle = cycle || seen.id == r->id;
		}
		if ( cycle ) {
			fprintf( stderr, "Effects: type %d: trigger chain returns to trigger %d; the type runs no trigger\n", type, index );
			table.Clear();
			return;
		}
		if ( r->id >= EFFECT_TRIGGER_BITS ) {
			fprintf( stderr, "Effects: type %d: trigger id %u is past %u; the type runs no trigger\n", type, r->id,
					 EFFECT_TRIGGER_BITS - 1 );
			table.Clear();
			return;
		}
		visited[static_cast<size_t>( index )] = true;
		EffectTrigger t;
		t.row = index;
		t.id = r->id;
		t.firstAction = r->value2;
		t.kind = r->value3;
		t.selector = r->value4;
		t.effectType = r->value5;
		t.animation = r->value6;
		t.eventKey = r->value7;
		t.weaponType = r->value8;
		t.timer = r->value9;
		t.rules = r->value11;
		// The test keeps the shift below 32 bits; kind 3 sets the value 8. A row of another kind
		// is dropped, yet its next link is still followed, so later triggers are kept.
		if ( t.kind >= 0 && t.kind < EFFECT_NUM_KINDS ) {
			table.kinds |= 1u << t.kind;
			table.triggers.push_back( t );
		}
		index = r->value1;
	}
}
