#ifndef QZ_DATABASE_RULESRECORDS_H
#define QZ_DATABASE_RULESRECORDS_H

#include "database/DatabaseRecord.h"

/*
===============================================================================

Side, weapon, technique, battle gear, unit generator and game constant rows.
Fields are named by their number in the row; fields that name another row
hold its index, -1 for none. Untyped 4-byte values are kept as int32.

===============================================================================
*/

// One side (table 19), indexed by a unit type's or a player's side.
struct SideRecord : public DatabaseRecord {
	Q_String field3;
	int32_t	 field4; // decal type that the interface places for the local player (index of table 49)
	int32_t	 field5; // decal type left by objects of object type 332 (index of table 49)
	int32_t	 field6;
	int32_t	 field7;
	int32_t	 field8;  // first model of the side (index of table 2)
	int32_t	 field9;  // second model of the side (index of table 2)
	int32_t	 field10; // decal type marking a global spell's area for the local player (index of table 49, -1 none)
	int32_t	 field11; // decal type of a further interface marker (index of table 49)
	int32_t	 field12; // decal type left by other objects (index of table 49)
	int32_t	 field13;
	int32_t	 field14; // decal type left by objects of the third kind (index of table 49)
	int32_t	 field15; // -1 or a further index read together with the decal types
	int32_t	 field16;
	int32_t	 field17;
	int32_t	 field18;
	int32_t	 field19;
	int32_t	 field20;
	int32_t	 field21;
	int32_t	 field22;
	int32_t	 field23;
	int32_t	 field24; // attack replies: a selection larger than this may cry out and reply by type
	int32_t	 field25; // attack replies: a type with fewer live units than this gives the delayed reply, else the group's
	int32_t	 field26; // attack replies: random part of a reply's delay (game ms)
	int32_t	 field27; // attack replies: base delay of a reply (game ms)
	int32_t	 field28;
	int32_t	 field29; // notice sound played from side 1's row when a player's power does not suffice (index of table 30)
	int32_t	 field30;
	int32_t	 field31;
	int32_t	 field32;
	int32_t	 field33;
	int32_t	 field34;
	int32_t	 field35;
	int32_t	 field36;
	int32_t	 field37;
	int32_t	 field38;
	int32_t	 field39;
	int32_t	 field40;
	int32_t	 field41;
	int32_t	 field42;
	int32_t	 field43;
	int32_t	 field44;
	int32_t	 field45;
	int32_t	 field46;
	int32_t	 field47;
	int32_t	 field48; // notice sound played to the local player when its food runs out (index of table 30)
	int32_t	 field49; // notice sound played when its ore runs out (index of table 30)
	int32_t	 field50;
	int32_t	 field51; // notice sound of a building event of the local player (index of table 30, -1 none)
	int32_t	 field52;
	int32_t	 field53;
	int32_t	 field54;
	int32_t	 field55;
	int32_t	 field56; // notice sound of an interface event (index of table 30, -1 none)
	int32_t	 field57; // notice sound of a second interface event (-1 none)
	int32_t	 field58; // notice sound of a building event (-1 none)
	int32_t	 field59; // notice sound of a further building event (-1 none)
	int32_t	 field60;
	int32_t	 field61;
	int32_t	 field62;
	int32_t	 field63;
	int32_t	 field64;
	int32_t	 field65;
	int32_t	 field66;
	int32_t	 field67; // notice sound of on-screen messages of type 3 (shown with row 1100 of table 73)
	int32_t	 field68; // notice sound of messages of type 4 (row 1101 of table 73)
	int32_t	 field69; // notice sound of messages of type 5 (row 1102 of table 73)
	int32_t	 field70; // notice sound of messages of type 2 (row 1099 of table 73)
	int32_t	 field71; // notice sound of messages of type 1 (row 1098 of table 73)

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// One weapon type (table 29).
struct WeaponTypeRecord : public DatabaseRecord {
	Q_String field3;
	float	 field4; // damage
	int32_t	 field5;
	int32_t	 field6;
	int32_t	 field7;
	float	 field8;
	float	 field9; // a float read by the unit code and the interface
	int32_t	 field10;
	int32_t	 field11;
	int32_t	 field12;
	int32_t	 field13; // number of repetitions of one attack (0 or less: none)
	int32_t	 field14;
	float	 field15;
	int32_t	 field16;
	int32_t	 field17;
	int32_t	 field18; // projectile (index of table 11)
	int32_t	 field19;
	float	 field20; // least distance of the weapon's range test
	float	 field21; // greatest distance of the weapon's range test
	float	 field22;
	int32_t	 field23;
	int32_t	 field24;
	int32_t	 field25;
	int32_t	 field26;
	float	 field27; // chain damage falloff
	int32_t	 field28;
	int32_t	 field29;
	float	 field30; // area damage radius (no area damage when 0 or less)
	int32_t	 field31; // area damage falls off with distance (not 0)
	int32_t	 field32;
	int32_t	 field33;
	int32_t	 field34;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// One technique type (table 28).
struct TechniqueTypeRecord : public DatabaseRecord {
	int32_t field3; // technique that must be researched first (index of table 28, -1 none)
	int32_t field4;
	int32_t field5; // next technique of its chain (index of table 28, -1 ends)
	int32_t field6; // level within its chain
	int32_t field7;
	int32_t field8; // building type in which the technique is researched (index of table 25, -1 none)
	int32_t field9;
	int32_t field10;
	int32_t field11; // food cost
	int32_t field12; // power cost
	int32_t field13; // ore cost
	int32_t field14;
	int32_t field15;
	int32_t field16;
	int32_t field17;
	int32_t field18; // gameplay effect type that the technique applies (index of table 86)
	int32_t field19;
	int32_t field20;
	int32_t field21;
	int32_t field22;
	int32_t field23;
	int32_t field24;
	int32_t field25;
	int32_t field26;
	int32_t field27;
	int32_t field28;
	int32_t field29;
	int32_t field30;
	int32_t field31;
	int32_t field32;
	int32_t field33;
	int32_t field34;
	int32_t field35;
	int32_t field36;
	int32_t field37;
	int32_t field38; // building type that the player must own (index of table 25, -1 none)
	float	field39;
	float	field40;
	int32_t field41;
	int32_t field42;
	int32_t field43;
	int32_t field44;
	int32_t field45;
	int32_t field46;
	int32_t field47;
	int32_t field48;
	float	field49;
	int32_t field50;
	int32_t field51;
	int32_t field52;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// One battle gear type (table 26).
struct BattleGearTypeRecord : public DatabaseRecord {
	Q_String field3;
	int32_t	 field4;
	int32_t	 field5;
	int32_t	 field6;
	int32_t	 field7;
	int32_t	 field8;
	int32_t	 field9;
	int32_t	 field10;
	int32_t	 field11;
	int32_t	 field12;
	int32_t	 field13; // gameplay effect type that the battle gear creates (index of table 86)
	int32_t	 field14; // ore cost
	int32_t	 field15;
	int32_t	 field16; // power cost; the script interface reports it as the power purchase cost when field 20 is not 0, else -1
	int32_t	 field17; // food cost (a player can afford the gear when its food, ore and power each reach the three costs)
	int32_t	 field18;
	int32_t	 field19;
	int32_t	 field20; // must be purchased (0: marked as purchased for every player and unit when they are reset)
	int32_t	 field21;
	int32_t	 field22; // card slot (0 to 3) of the unit card's gear button that shows it, -1 none
	int32_t	 field23;
	int32_t	 field24;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// One kind of unit generator or level-placed spawner (table 27).
struct UnitGeneratorTypeRecord : public DatabaseRecord {
	Q_String field3;
	int32_t	 field4; // unit type that the generator creates (index of table 24)
	int32_t	 field5; // the kind's creatures turn by the small fixed step
	int32_t	 field6; // the kind's creatures splash in water
	int32_t	 field7;
	int32_t	 field8;
	int32_t	 field9;
	int32_t	 field10;
	int32_t	 field11; // read by unit orders
	int32_t	 field12;
	int32_t	 field13; // highest number of level-placed spawners of this kind
	int32_t	 field14;
	int32_t	 field15;
	int32_t	 field16;
	int32_t	 field17;
	int32_t	 field18;
	int32_t	 field19;
	int32_t	 field20;
	int32_t	 field21; // switch read when a spawner is processed
	int32_t	 field22;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// The game-wide constants (table 31, row 0).
struct GameConstantsRecord : public DatabaseRecord {
	int32_t field3;
	int32_t field4;
	int32_t field5;
	int32_t field6;
	int32_t field7;
	int32_t field8;	 // starting ore, match type 2, starting-resources option 2
	int32_t field9;	 // starting ore, match type 2, option 1
	int32_t field10; // starting ore, match type 2, option 0
	int32_t field11; // starting food, match type 2, option 2
	int32_t field12; // starting food, match type 2, option 1
	int32_t field13; // starting food, match type 2, option 0
	int32_t field14; // starting ore, other match types, option 2
	int32_t field15; // starting ore, other match types, option 1 (also the ore every player is given first at game initialisation)
	int32_t field16; // starting ore, other match types, option 0
	int32_t field17; // starting food, other match types, option 2
	int32_t field18; // starting food, other match types, option 1 (also the food every player is given first)
	int32_t field19; // starting food, other match types, option 0
	int32_t field20; // lower health percentage (whole number; times 0.01): the interface colours health below it with its third colour
	int32_t field21; // upper health percentage (whole number; times 0.01): health above it gets the first colour, between the two the second
	int32_t field22;
	float	field23; // guard radius: how far guarding units stay from their guard point and search for targets
	float	field24;
	float	field25;
	float	field26;
	int32_t field27;
	int32_t field28;
	int32_t field29;
	int32_t field30;
	int32_t field31;
	float	field32;
	float	field33; // sight radius used in place of the unit type's in one case of the sight rules
	int32_t field34; // population limit: a player's usable population capacity never exceeds it
	float	field35; // damage per fire value that a burning object takes
	float	field36; // fire-spreading factor
	int32_t field37; // fire-spreading value read by the spreading step
	int32_t field38; // second fire-spreading value
	float	field39;
	float	field40;
	int32_t field41;
	int32_t field42;
	int32_t field43;
	int32_t field44; // game speed of a local game (the default game speed)
	int32_t field45; // game speed of a network game
	int32_t field46;
	int32_t field47;
	int32_t field48;
	int32_t field49;
	float	field50;
	float	field51;
	int32_t field52;
	int32_t field53;
	int32_t field54;
	int32_t field55;
	float	field56;
	int32_t field57;
	float	field58;
	int32_t field59;
	int32_t field60;
	int32_t field61;
	float	field62;
	float	field63;
	int32_t field64;
	float	field65;
	int32_t field66;
	int32_t field67; // number of power levels a player can hold
	int32_t field68; // power points per power level
	float	field69; // power accumulation factor
	float	field70; // power accumulation distance factor
	float	field71; // power accumulation divisor per level held
	float	field72; // global damage factor of unit and building hits
	float	field73; // power factor for power rate 0
	float	field74; // power factor for power rate 1
	float	field75; // power factor for power rate 2
	float	field76;
	int32_t field77;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// One bone-controller type (table 120): the weapon, rates of fire and turning of a building's turret.
struct BoneControllerTypeRecord : public DatabaseRecord {
	Q_String field3;  // name
	int32_t	 field4;  // weapon (index of table 29, -1 none)
	int32_t	 field5;  // bone flag bit of the bone projectiles start from
	float	 field6;  // shots per second with 0 units garrisoned
	float	 field7;  // with 1
	float	 field8;  // with 2
	float	 field9;  // with 3
	float	 field10; // with 4 or 5
	int32_t	 field11; // aims (not 0): turns toward its target
	int32_t	 field12; // bone flag bit of the bones it turns (-1 none)
	float	 field13; // tracking turn rate, degrees per second
	float	 field14; // idle turn rate, degrees per second (0 or less: none)
	int32_t	 field15; // fire animation (not 0)

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

#endif
