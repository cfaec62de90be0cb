/*
 * Builds effect rows in memory and puts them in place of the loaded database tables. Type,
 * Trigger, Action and Rules fill four row vectors linked by index: a type's field19 names its
 * first trigger, a trigger's value1 the next trigger and value2 the first action, and an action's
 * field4 the next action. Action returns an EffectActionRef, whose chained setters fill in the new
 * row. Install points the global tables at the vectors and Uninstall puts the saved ones back.
 * Build first and install afterwards, since a vector that grows may move its rows.
 */
#include "tools/EffectBuilder.h"

#include <cstring>

#include "database/DatLoader.h"

namespace {

// The order pairs each table with its slot in savedTables and savedLengths, so Install and
// Uninstall must both go through this list.
const int32_t TABLES[6] = { 86, 98, 99, 104, 26, 128 };

// Many float values live in int32 fields of the records. Copying the bytes keeps the bit pattern,
// where a cast would convert the number: 360.0f becomes 0x43B40000, not 360.
int32_t Bits( float f ) {
	int32_t b;
	std::memcpy( &b, &f, sizeof( b ) );
	return b;
}

} // namespace

/*
================
EffectActionRef
================
*/
EffectActionRecord &EffectActionRef::Row() const {
	// Looked up by index on each call, because a later Action may move the rows. The builder must
	// outlive the reference.
	return builder->ActionRow( row );
}

EffectActionRef &EffectActionRef::ToOwner( bool on ) {
	Row().field6 = on ? 1 : 0;
	return *this;
}

EffectActionRef &EffectActionRef::ToTarget( bool on ) {
	Row().field7 = on ? 1 : 0;
	return *this;
}

// field8 turns the area on; rulesRow is an index as Rules returns it. The radius is stored as a
// float but the cone as float bits.
EffectActionRef &EffectActionRef::InArea( float radius, int32_t rulesRow, float cone ) {
	Row().field8 = 1;
	Row().field9 = radius;
	Row().field10 = Bits( cone );
	Row().field11 = rulesRow;
	return *this;
}

EffectActionRef &EffectActionRef::Value( float v ) {
	Row().field12 = v;
	return *this;
}

EffectActionRef &EffectActionRef::Switch( bool on ) {
	Row().field14 = on ? 1 : 0;
	return *this;
}

EffectActionRef &EffectActionRef::Animation( int32_t animation, int32_t parameter ) {
	Row().field15 = animation;
	Row().field16 = parameter;
	return *this;
}

EffectActionRef &EffectActionRef::Weapon( int32_t weaponType ) {
	Row().field21 = weaponType;
	return *this;
}

EffectActionRef &EffectActionRef::Damage( int32_t damage ) {
	Row().field27 = damage;
	return *this;
}

// Distances are plain integers, while both angles are stored as float bits.
EffectActionRef &EffectActionRef::Push( int32_t distance, int32_t distanceSpread, float angle, float angleSpread ) {
	Row().field28 = distance;
	Row().field29 = distanceSpread;
	Row().field30 = Bits( angle );
	Row().field31 = Bits( angleSpread );
	return *this;
}

EffectActionRef &EffectActionRef::Trigger( int32_t triggerId ) {
	Row().field32 = triggerId;
	return *this;
}

EffectActionRef &EffectActionRef::Timer( int32_t timer ) {
	Row().field33 = timer;
	return *this;
}

EffectActionRef &EffectActionRef::Spawn( int32_t effectType, bool asChild ) {
	Row().field34 = effectType;
	Row().field35 = asChild ? 1 : 0;
	return *this;
}

// The arguments do not follow the order of the fields: slot goes to field25 and attach to field23.
EffectActionRef &EffectActionRef::Visual( int32_t effectType, int32_t slot, bool oneShot, bool attach ) {
	Row().field22 = effectType;
	Row().field25 = slot;
	Row().field24 = oneShot ? 1 : 0;
	Row().field23 = attach ? 1 : 0;
	return *this;
}

EffectActionRef &EffectActionRef::Sound( int32_t sound ) {
	Row().field36 = sound;
	return *this;
}

EffectActionRef &EffectActionRef::Bone( int32_t bone ) {
	Row().field13 = bone;
	return *this;
}

// Writes the same link as Chain, so whichever is called later wins.
EffectActionRef &EffectActionRef::Next( int32_t action ) {
	Row().field4 = action;
	return *this;
}

/*
================
EffectBuilder
================
*/
EffectBuilder::EffectBuilder() : types( NUM_TYPES ), lastTrigger( NUM_TYPES, -1 ) {
	// Each type row exists from the start, absent but with its id set, so an id is also the row's
	// index.
	for ( int32_t t = 0; t < NUM_TYPES; t++ ) {
		NameTwentyValueRecord &r = types[static_cast<size_t>( t )];
		r.id = static_cast<uint32_t>( t );
		r.present = 0;
	}
}

EffectBuilder::~EffectBuilder() {
	// Without this the global tables would go on pointing into freed vectors.
	Uninstall();
}

// Marks the row present and resets it to defaults, so call it before Trigger, SetRecharge,
// SetLimits and SetFactors for the same id. A second call would clear field19 while lastTrigger
// still remembers the old list. The id must be from 0 to NUM_TYPES - 1.
NameTwentyValueRecord &EffectBuilder::Type( int32_t id, int32_t rulesRow ) {
	NameTwentyValueRecord &r = types[static_cast<size_t>( id )];
	r.present = 1;
	r.field5 = -1;
	r.field6 = r.field7 = -1;
	r.field9 = 1;  // stackable
	r.field10 = 0; // no stack limit
	r.field12 = Bits( 0.0f );
	r.field14 = -1;
	r.field18 = rulesRow;
	r.field19 = -1; // first trigger
	r.field20 = -1; // no player limit
	r.field21 = 0;
	r.field22 = Bits( 0.0f );
	r.field23 = Bits( 0.0f );
	return r;
}

void EffectBuilder::SetRecharge( int32_t id, float seconds ) {
	TypeRow( id ).field12 = Bits( seconds );
}

void EffectBuilder::SetLimits( int32_t id, bool stackable, int32_t stackLimit, int32_t playerLimit, bool replaceAtLimit ) {
	NameTwentyValueRecord &r = TypeRow( id );
	r.field9 = stackable ? 1 : 0;
	r.field10 = stackLimit;
	r.field20 = playerLimit;
	r.field21 = replaceAtLimit ? 1 : 0;
}

void EffectBuilder::SetFactors( int32_t id, float power, float experience ) {
	TypeRow( id ).field22 = Bits( power );
	TypeRow( id ).field23 = Bits( experience );
}

// Appends a trigger and links it at the end of its type's list, so triggers keep the order of the
// calls. If a type's first two triggers get indices 0 and 3, field19 becomes 0 and the value1 of
// trigger 0 becomes 3.
int32_t EffectBuilder::Trigger( int32_t type, int32_t kind, int32_t firstAction, int32_t rulesRow ) {
	const int32_t	  index = static_cast<int32_t>( triggers.size() );
	ElevenValueRecord r = {};
	r.id = static_cast<uint32_t>( index );
	r.present = 1;
	r.value1 = -1;
	r.value2 = firstAction;
	r.value3 = kind;
	r.value4 = 0;
	r.value5 = -1;
	r.value6 = -1;
	r.value7 = -1;
	r.value8 = -1;
	r.value9 = 0;
	r.value10 = 0;
	r.value11 = rulesRow;
	triggers.push_back( r );
	const int32_t previous = lastTrigger[static_cast<size_t>( type )];
	if ( previous == -1 ) {
		TypeRow( type ).field19 = index;
	} else {
		triggers[static_cast<size_t>( previous )].value1 = index;
	}
	lastTrigger[static_cast<size_t>( type )] = index;
	return index;
}

EffectActionRef EffectBuilder::Action( int32_t opcode ) {
	const int32_t	   index = static_cast<int32_t>( actions.size() );
	EffectActionRecord r;
	// Zeroes the row first; the fields set to -1 below include row links, where 0 would name a
	// real row.
	std::memset( static_cast<void *>( &r ), 0, sizeof( r ) );
	r.id = static_cast<uint32_t>( index );
	r.present = 1;
	r.field4 = -1;
	r.field5 = opcode;
	// A full circle unless InArea gives a narrower cone.
	r.field10 = Bits( 360.0f );
	r.field11 = -1;
	r.field13 = -1;
	r.field15 = -1;
	r.field16 = -1;
	r.field21 = -1;
	r.field22 = -1;
	r.field26 = -1;
	r.field30 = Bits( 0.0f );
	r.field31 = Bits( 0.0f );
	r.field32 = -1;
	r.field34 = -1;
	r.field36 = -1;
	r.field38 = -1;
	r.field39 = -1;
	r.field40 = -1;
	r.field41 = -1;
	actions.push_back( r );
	return EffectActionRef( *this, index );
}

// Links existing actions in the order given and returns the first, ready to be a trigger's
// firstAction. Chain( { 4, 7, 9 } ) sets field4 of row 4 to 7 and of row 7 to 9, then returns 4.
// The last row's link is left alone, and an empty list returns -1.
int32_t EffectBuilder::Chain( std::initializer_list<int32_t> indices ) {
	int32_t previous = -1;
	int32_t first = -1;
	for ( int32_t i : indices ) {
		if ( previous == -1 ) {
			first = i;
		} else {
			ActionRow( previous ).field4 = i;
		}
		previous = i;
	}
	return first;
}

// Appends a rules row with permissive defaults; the index returned serves as rulesRow in Type,
// Trigger and InArea.
int32_t EffectBuilder::Rules() {
	const int32_t	 index = static_cast<int32_t>( rules.size() );
	EffectAreaRecord r;
	std::memset( static_cast<void *>( &r ), 0, sizeof( r ) );
	r.id = static_cast<uint32_t>( index );
	r.present = 1;
	r.field3 = 1;						// units
	r.field7 = r.field8 = r.field9 = 1; // every alliance
	r.field10 = 0.0f;
	r.field11 = 1.0f;
	r.field13 = 1; // living
	r.field14 = r.field15 = r.field16 = r.field17 = r.field18 = 1;
	r.field19 = r.field20 = r.field21 = r.field22 = -1;
	r.field23 = r.field24 = r.field25 = -1;
	r.field27 = 3; // any distance
	r.field30 = -1;
	r.field32 = -1;
	r.field35 = -1;
	rules.push_back( r );
	return index;
}

// Adds zeroed, absent rows until the index exists: with 3 rows and index 5 it adds rows 3, 4 and
// 5. It does nothing when the row is already there.
void EffectBuilder::PadRules( int32_t index ) {
	while ( static_cast<int32_t>( rules.size() ) <= index ) {
		EffectAreaRecord r;
		std::memset( static_cast<void *>( &r ), 0, sizeof( r ) );
		r.id = static_cast<uint32_t>( rules.size() );
		rules.push_back( r );
	}
}

void EffectBuilder::Install() {
	// Saves once only; a repeated Install would otherwise record the builder's own rows as the
	// ones to restore.
	if ( !installed ) {
		for ( int32_t i = 0; i < 6; i++ ) {
			savedTables[i] = g_DatabaseTables[TABLES[i]];
			savedLengths[i] = g_DatabaseTableLengths[TABLES[i]];
		}
		installed = true;
	}
	g_DatabaseTables[86] = types.data();
	g_DatabaseTableLengths[86] = static_cast<uint32_t>( types.size() );
	// An empty list still replaces the loaded table, with a null pointer and length 0.
	g_DatabaseTables[98] = triggers.empty() ? nullptr : triggers.data();
	g_DatabaseTableLengths[98] = static_cast<uint32_t>( triggers.size() );
	g_DatabaseTables[99] = actions.empty() ? nullptr : actions.data();
	g_DatabaseTableLengths[99] = static_cast<uint32_t>( actions.size() );
	g_DatabaseTables[104] = rules.empty() ? nullptr : rules.data();
	g_DatabaseTableLengths[104] = static_cast<uint32_t>( rules.size() );
	// Gear and, below, spells replace their tables only when used; otherwise the loaded ones stay
	// in place.
	if ( !gear.empty() ) {
		g_DatabaseTables[26] = gear.data();
		g_DatabaseTableLengths[26] = static_cast<uint32_t>( gear.size() );
	}
	if ( !spells.empty() ) {
		g_DatabaseTables[128] = spells.data();
		g_DatabaseTableLengths[128] = static_cast<uint32_t>( spells.size() );
	}
}

BattleGearTypeRecord &EffectBuilder::Gear( int32_t id, int32_t effectType ) {
	// The first call creates the full set of 60 absent rows, so ids run from 0 to 59 and later
	// calls do not move rows already handed out.
	if ( gear.empty() ) {
		gear.resize( 60 );
		for ( size_t i = 0; i < gear.size(); i++ ) {
			gear[i].id = static_cast<uint32_t>( i );
			gear[i].present = 0;
		}
	}
	BattleGearTypeRecord &r = gear[static_cast<size_t>( id )];
	r.present = 1;
	r.field4 = 0;
	r.field5 = r.field6 = r.field7 = 0;
	r.field8 = r.field9 = -1;
	r.field13 = effectType;
	r.field14 = r.field15 = r.field16 = r.field17 = 0;
	r.field18 = 0;
	r.field19 = 0;
	r.field20 = 0;
	r.field21 = -1;
	return r;
}

NameTwentyValueRecord &EffectBuilder::Spell( int32_t id, int32_t effectType ) {
	// Works like Gear, but with 10 rows, so ids run from 0 to 9.
	if ( spells.empty() ) {
		spells.resize( 10 );
		for ( size_t i = 0; i < spells.size(); i++ ) {
			spells[i].id = static_cast<uint32_t>( i );
			spells[i].present = 0;
		}
	}
	NameTwentyValueRecord &r = spells[static_cast<size_t>( id )];
	r.present = 1;
	r.field4 = 0;
	r.field6 = Bits( 0.0f );
	r.field10 = 0;
	r.field11 = 0;
	r.field13 = effectType;
	r.field14 = r.field15 = r.field16 = 0;
	r.field17 = r.field18 = r.field19 = r.field20 = -1;
	r.field21 = Bits( 0.0f );
	return r;
}

void EffectBuilder::Uninstall() {
	// Makes a second call, or the destructor after an explicit one, do nothing.
	if ( !installed ) {
		return;
	}
	for ( int32_t i = 0; i < 6; i++ ) {
		g_DatabaseTables[TABLES[i]] = savedTables[i];
		g_DatabaseTableLengths[TABLES[i]] = savedLengths[i];
	}
	// Lets a later Install save the tables afresh.
	installed = false;
}
