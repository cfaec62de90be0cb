#ifndef POWERS_EFFECTTRIGGERTABLES_H
#define POWERS_EFFECTTRIGGERTABLES_H

#include <cstdint>
#include <vector>

#include "database/DatLoader.h"

/*
===============================================================================

	Effect types, triggers, actions and targeting rules

	The four rules tables that define gameplay effects: types (86), triggers
	(98), actions (99) and targeting rules (104). Every row is reached through
	the checked lookups below: an index outside its table, an absent row or a
	table that was never loaded gives null, which callers treat as no row.

	EffectTriggerTables holds one EffectTriggerTable per type id 0 to 124,
	built once after the database is loaded: the type row, its targeting
	row, the set of trigger kinds present and the type's triggers in chain
	order. A type whose chain returns to a trigger already visited, or names a
	trigger id the enable array cannot hold, gets an empty table (logged).

===============================================================================
*/

static constexpr int32_t  EFFECT_NUM_TYPES = 125;
static constexpr int32_t  EFFECT_NUM_KINDS = 26;
static constexpr uint32_t EFFECT_TRIGGER_BITS = 321; // trigger ids 0 to 320
static constexpr int32_t  EFFECT_NUM_OPCODES = 100;

static constexpr int32_t DB_TABLE_EFFECT_TYPES = 86;
static constexpr int32_t DB_TABLE_EFFECT_TRIGGERS = 98;
static constexpr int32_t DB_TABLE_EFFECT_ACTIONS = 99;
static constexpr int32_t DB_TABLE_EFFECT_RULES = 104;

// Checked row lookups: null for an index outside the table or an absent row.
const NameTwentyValueRecord *GetEffectTypeRow( int32_t type );
const ElevenValueRecord		*GetEffectTriggerRow( int32_t index );
const EffectActionRecord	*GetEffectActionRow( int32_t index );
const EffectAreaRecord		*GetEffectRulesRow( int32_t index );

// The fields of a type row that the effect code reads.
struct EffectTypeFields {
	static int32_t InterfaceEntry( const NameTwentyValueRecord &r ) { return r.field5; }
	static bool	   CanRetrigger( const NameTwentyValueRecord &r ) { return r.field8 != 0; }
	static bool	   Stackable( const NameTwentyValueRecord &r ) { return r.field9 != 0; }
	static int32_t StackLimit( const NameTwentyValueRecord &r ) { return r.field10; }
	static int32_t ActivationKind( const NameTwentyValueRecord &r ) { return r.field11; }
	static float   RechargeSeconds( const NameTwentyValueRecord &r ) { return DbFloat( r.field12 ); }
	static float   AreaRadius( const NameTwentyValueRecord &r ) { return DbFloat( r.field16 ); }
	static int32_t CircleDecalType( const NameTwentyValueRecord &r ) { return r.field14; } // battle gear's target circle, -1 none
	static int32_t TargetingRow( const NameTwentyValueRecord &r ) { return r.field18; }
	static int32_t FirstTrigger( const NameTwentyValueRecord &r ) { return r.field19; }
	static int32_t PlayerLimit( const NameTwentyValueRecord &r ) { return r.field20; }
	static bool	   ReplaceAtLimit( const NameTwentyValueRecord &r ) { return r.field21 != 0; }
	static float   PowerFactor( const NameTwentyValueRecord &r ) { return DbFloat( r.field22 ); }
	static float   ExperienceFactor( const NameTwentyValueRecord &r ) { return DbFloat( r.field23 ); }
};

// One trigger of a type, read from its row of table 98.
struct EffectTrigger {
	int32_t	 row = -1; // index in table 98
	uint32_t id = 0;   // the trigger's bit in the enable array
	int32_t	 firstAction = -1;
	int32_t	 kind = -1;
	int32_t	 selector = 0;
	int32_t	 effectType = -1;
	int32_t	 animation = -1;
	int32_t	 eventKey = -1;
	int32_t	 weaponType = -1;
	int32_t	 timer = 0;
	int32_t	 rules = -1; // row of table 104, -1 no test
};

// A targeting rules row (table 104), read once per test.
struct EffectRules {
	bool	units, buildings, objects, positions;
	bool	enemies, allies, neutrals;
	float	minimumHealth, maximumHealth;
	bool	deadAllowed, livingAllowed;
	bool	workersAllowed, nonWorkersAllowed, experiencedAllowed, othersAllowed, ownerAllowed;
	int32_t unitTypes[4];
	int32_t buildingTypes[3];
	bool	unfinishedAllowed;
	int32_t rangeKind;
	float	minimumRange, maximumRange;
	int32_t weaponType;
	int32_t unitCountLimit;
	int32_t countedUnitType;
	int32_t buildingRadius;
	int32_t buildingRules;

	static EffectRules From( const EffectAreaRecord &r );
	bool			   HasUnitTypeList() const { return unitTypes[0] != -1 || unitTypes[1] != -1 || unitTypes[2] != -1 || unitTypes[3] != -1; }
};

class EffectTriggerTable {
public:
	// Empties the table: no rows, no triggers.
	void Clear();

	const NameTwentyValueRecord *GetTypeRow() const { return typeRow; }
	const EffectAreaRecord		*GetTargetingRow() const { return targetingRow; }
	bool						 HasKind( int32_t kind ) const {
								return kind >= 0 && kind < EFFECT_NUM_KINDS && ( ( kinds >> kind ) & 1u ) != 0;
	}
	uint32_t			 GetTriggerCount() const { return static_cast<uint32_t>( triggers.size() ); }
	const EffectTrigger *GetTrigger( uint32_t i ) const { return i < triggers.size() ? &triggers[i] : nullptr; }
	// Per-kind iteration in chain order: the position of the first (or next after i) trigger of kind, -1 at the end.
	int32_t				 FirstOfKind( int32_t kind ) const { return NextOfKind( kind, -1 ); }
	int32_t				 NextOfKind( int32_t kind, int32_t i ) const;

private:
	friend class EffectTriggerTables;

	const NameTwentyValueRecord *typeRow = nullptr;
	const EffectAreaRecord		*targetingRow = nullptr;
	uint32_t					 kinds = 0;
	std::vector<EffectTrigger>	 triggers; // chain order
};

class EffectTriggerTables {
public:
	// Builds the table of every type id 0 to 124 whose row is present; true.
	bool Build();
	// Empties all tables and clears the built flag.
	void Clear();
	bool IsBuilt() const { return built; }

	// The type's table; null while not built or for an id outside 0 to 124.
	const EffectTriggerTable *Get( int32_t type ) const;

	// The Init and Kill of start-up.
	bool Init() { return Build(); }
	void Kill() { Clear(); }

private:
	void BuildOne( int32_t type );

	EffectTriggerTable tables[EFFECT_NUM_TYPES];
	bool			   built = false;
};

extern EffectTriggerTables g_EffectTriggerTables;

#endif
