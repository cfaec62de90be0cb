#ifndef TOOLS_EFFECTBUILDER_H
#define TOOLS_EFFECTBUILDER_H

#include <cstdint>
#include <vector>

#include "database/EffectRecords.h"
#include "database/RulesRecords.h"
#include "database/ValueRecords.h"

/*
===============================================================================

	EffectBuilder

	Composes the four rules tables of gameplay effects in code: effect types
	(table 86, all 125 ids), trigger chains (98), action chains (99) and
	targeting rules (104). Install puts the rows in place of the loaded
	tables (the tables that were there come back on Uninstall or when the
	builder goes); the trigger tables are built from them afterwards.

	Rows come with neutral defaults: a type stackable, without limit, rules
	or triggers; a rules row that admits every living unit of any player at
	any distance (range kind 3); an action that acts on nothing until its
	owner, target or area is set.

===============================================================================
*/

class EffectBuilder;

// A fluent view of one action row; every setter returns the view.
class EffectActionRef {
public:
	EffectActionRef( EffectBuilder &b, int32_t index ) : builder( &b ), row( index ) {}

	int32_t				Index() const { return row; }
	EffectActionRecord &Row() const;

	EffectActionRef &ToOwner( bool on = true );
	EffectActionRef &ToTarget( bool on = true );
	// In the area of radius around the owner, a cone of degrees (360 full), units passing the rules row.
	EffectActionRef &InArea( float radius, int32_t rules, float cone = 360.0f );
	EffectActionRef &Value( float v );
	EffectActionRef &Switch( bool on );
	EffectActionRef &Animation( int32_t animation, int32_t parameter = -1 );
	EffectActionRef &Weapon( int32_t weaponType );
	EffectActionRef &Damage( int32_t damage );
	EffectActionRef &Push( int32_t distance, int32_t distanceSpread, float angle, float angleSpread );
	EffectActionRef &Trigger( int32_t triggerId );
	EffectActionRef &Timer( int32_t timer );
	EffectActionRef &Spawn( int32_t effectType, bool asChild );
	EffectActionRef &Visual( int32_t effectType, int32_t slot, bool oneShot, bool attach );
	EffectActionRef &Sound( int32_t sound );
	EffectActionRef &Bone( int32_t bone );
	EffectActionRef &Next( int32_t action );

private:
	EffectBuilder *builder;
	int32_t		   row;
};

class EffectBuilder {
public:
	static constexpr int32_t NUM_TYPES = 125;

	EffectBuilder();
	~EffectBuilder();
	EffectBuilder( const EffectBuilder & ) = delete;
	EffectBuilder &operator=( const EffectBuilder & ) = delete;

	// ---- types (table 86) ----
	// Makes type id present with the targeting rules row (-1 none); its row for further fields.
	NameTwentyValueRecord &Type( int32_t id, int32_t rules = -1 );
	NameTwentyValueRecord &TypeRow( int32_t id ) { return types[static_cast<size_t>( id )]; }
	void				   SetRecharge( int32_t id, float seconds );
	void				   SetLimits( int32_t id, bool stackable, int32_t stackLimit, int32_t playerLimit, bool replaceAtLimit );
	void				   SetFactors( int32_t id, float power, float experience );

	// ---- triggers (table 98) ----
	// Appends a trigger of kind to the type's chain, running the action chain from firstAction; its row index.
	int32_t			   Trigger( int32_t type, int32_t kind, int32_t firstAction, int32_t rules = -1 );
	ElevenValueRecord &TriggerRow( int32_t index ) { return triggers[static_cast<size_t>( index )]; }
	// Sets a trigger's id (its bit in the enable array; the row index by default).
	void			   SetTriggerId( int32_t index, uint32_t id ) { TriggerRow( index ).id = id; }

	// ---- actions (table 99) ----
	EffectActionRef		Action( int32_t opcode );
	EffectActionRecord &ActionRow( int32_t index ) { return actions[static_cast<size_t>( index )]; }
	// Links the actions in the order given; the first index.
	int32_t				Chain( std::initializer_list<int32_t> indices );

	// ---- rules (table 104) ----
	int32_t			  Rules();
	EffectAreaRecord &RulesRow( int32_t index ) { return rules[static_cast<size_t>( index )]; }
	// Fills rows up to index with absent rows (for the fixed rows that some actions name).
	void			  PadRules( int32_t index );

	// ---- battle gear (table 26) and global spells (table 128), installed once one row is made ----
	// Gear type id naming effectType: no costs, no purchase needed.
	BattleGearTypeRecord  &Gear( int32_t id, int32_t effectType );
	// Spell type id naming effectType (-1 none): no cost, no duration, every other field -1 or 0.
	NameTwentyValueRecord &Spell( int32_t id, int32_t effectType );
	NameTwentyValueRecord &SpellRow( int32_t id ) { return spells[static_cast<size_t>( id )]; }

	// Puts the four tables (and the gear and spell tables when made) in place of the loaded ones; Uninstall puts
	// those back.
	void Install();
	void Uninstall();
	bool IsInstalled() const { return installed; }

private:
	std::vector<NameTwentyValueRecord> types;
	std::vector<ElevenValueRecord>	   triggers;
	std::vector<EffectActionRecord>	   actions;
	std::vector<EffectAreaRecord>	   rules;
	std::vector<int32_t>			   lastTrigger; // per type, -1 none
	std::vector<BattleGearTypeRecord>  gear;
	std::vector<NameTwentyValueRecord> spells;

	bool			installed = false;
	DatabaseRecord *savedTables[6] = {};
	uint32_t		savedLengths[6] = {};
};

#endif
