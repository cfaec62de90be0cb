#ifndef QZ_DATABASE_UNITTYPERECORD_H
#define QZ_DATABASE_UNITTYPERECORD_H

#include "database/DatabaseRecord.h"

/*
===============================================================================

The unit type row. Fields are named by their number in the row (field 3 is
the first after the id and the present flag); fields that name another row
hold its index, -1 for none. Untyped 4-byte values are kept as int32.

===============================================================================
*/

// One unit type (table 24), indexed by the unit type number.
struct UnitTypeRecord : public DatabaseRecord {
	int32_t	 field3; // read by the computer opponent: a type whose value is 0 is left out of its planning
	Q_String field4;
	int32_t	 field5;
	int32_t	 field6;  // first class bit of the unit (0 to 31, -1 none): the unit's class mask gets this bit
	int32_t	 field7;  // second class bit (0 to 31, -1 none), added to the same mask
	int32_t	 field8;  // side (index of table 19; the start-up lists sort unit types by side 1 and side 2)
	int32_t	 field9;  // first building type that the player must own before training (index of table 25, -1 none)
	int32_t	 field10; // second required building type (-1 none)
	int32_t	 field11; // third required building type (-1 none)
	int32_t	 field12; // fourth required building type (-1 none)
	float	 field13; // sight radius
	int32_t	 field14; // rank: compared between two units' types (equal, lower, higher) and used as a preference by the computer opponent
	int32_t	 field15; // has experience levels (0: the unit gains no experience)
	int32_t	 field16;
	int32_t	 field17;
	int32_t	 field18;
	int32_t	 field19;
	float	 field20; // damage resistance, subtracted from each hit (the unit's bonuses and the places of power add to it)
	int32_t	 field21;
	int32_t	 field22; // least value that one counter of the owning player must have reached before training (the same player counter that field 6 of building types limits)
	int32_t	 field23; // first unit ability switch (each can also be granted to one unit)
	int32_t	 field24; // second unit ability switch
	int32_t	 field25; // third unit ability switch
	int32_t	 field26; // fourth unit ability switch
	int32_t	 field27;
	int32_t	 field28;
	int32_t	 field29;
	int32_t	 field30;
	int32_t	 field31;
	int32_t	 field32;
	int32_t	 field33; // copied into the unit when it is created
	int32_t	 field34; // population that the unit takes
	int32_t	 field35; // food cost
	int32_t	 field36; // ore cost
	int32_t	 field37; // power cost
	int32_t	 field38; // training time in milliseconds
	int32_t	 field39; // population capacity that the unit adds to its player
	int32_t	 field40; // maximum health (before level bonus and modifiers)
	int32_t	 field41;
	int32_t	 field42;
	int32_t	 field43;
	int32_t	 field44;
	int32_t	 field45;
	int32_t	 field46;
	int32_t	 field47;
	int32_t	 field48;
	int32_t	 field49; // cannot be knocked back
	int32_t	 field50; // melee weapon (index of table 29, -1 none)
	int32_t	 field51; // ranged weapon (index of table 29, -1 none)
	int32_t	 field52;
	int32_t	 field53;
	int32_t	 field54;
	float	 field55;
	int32_t	 field56; // effect type that a hit starts at the unit's bone of mask bit 0 when a random draw below 3 gives 0 (index of table 6, -1 none)
	int32_t	 field57;
	int32_t	 field58;
	int32_t	 field59;
	int32_t	 field60;
	int32_t	 field61; // first battle gear type available to the unit (index of table 26, -1 none)
	int32_t	 field62; // second battle gear type (-1 none)
	int32_t	 field63; // third battle gear type (-1 none)
	int32_t	 field64; // fourth battle gear type (-1 none)
	int32_t	 field65; // heals other units
	float	 field66;
	float	 field67;
	float	 field68;
	float	 field69;
	int32_t	 field70; // grouped: units of the type are listed by the unit's own group number (0 to 6) instead of by type
	int32_t	 field71; // ambient or level-spawner kind: a row of table 27, -1 none
	int32_t	 field72;
	float	 field73;
	int32_t	 field74;
	int32_t	 field75;
	int32_t	 field76; // model (index of table 2, the model resource id)
	int32_t	 field77;
	int32_t	 field78;
	int32_t	 field79;
	int32_t	 field80; // 3D sound kept playing at the unit while one of its states is on (index of table 30, -1 none)
	int32_t	 field81;
	int32_t	 field82;
	int32_t	 field83;
	int32_t	 field84;
	int32_t	 field85;
	int32_t	 field86;
	float	 field87; // y size of the unit's own decal
	float	 field88; // x size of the unit's own decal
	int32_t	 field89; // the unit's own decal type, created with the unit and never fading (index of table 49)
	int32_t	 field90;
	int32_t	 field91; // selection-marker style: 1 the upper image of the marker texture, other values the lower
	int32_t	 field92;
	float	 field93;
	int32_t	 field94; // not 0: the computer opponent leaves the type out of its planning
	int32_t	 field95;
	int32_t	 field96;
	int32_t	 field97;
	int32_t	 field98;
	int32_t	 field99;
	int32_t	 field100;
	int32_t	 field101;
	int32_t	 field102;
	int32_t	 field103;
	int32_t	 field104;
	int32_t	 field105;
	int32_t	 field106;
	int32_t	 field107;
	int32_t	 field108;
	int32_t	 field109;
	int32_t	 field110;
	float	 field111; // turn step in degrees
	int32_t	 field112; // turn in fixed steps instead of by the turn step
	int32_t	 field113; // the unit's class in the tree of table 93 (index of table 93), used by movement
	int32_t	 field114; // copied into the unit together with that class
	int32_t	 field115;
	int32_t	 field116; // battle-cry flag: a large selection's attack order lets the type cry out
	int32_t	 field117; // the battle-cry sound (-1 none)
	int32_t	 field118;
	int32_t	 field119; // second per-level value, taken by the unit on reaching level 10
	int32_t	 field120; // second per-level value, taken by the unit on reaching level 9
	int32_t	 field121; // second per-level value, taken by the unit on reaching level 8
	int32_t	 field122; // second per-level value, taken by the unit on reaching level 7
	int32_t	 field123; // second per-level value, taken by the unit on reaching level 6
	int32_t	 field124; // second per-level value, taken by the unit on reaching level 5
	int32_t	 field125; // second per-level value, taken by the unit on reaching level 4
	int32_t	 field126; // second per-level value, taken by the unit on reaching level 3
	int32_t	 field127; // second per-level value, taken by the unit on reaching level 2
	float	 field128; // experience that this unit gains per point of damage it deals
	int32_t	 field129;
	int32_t	 field130;
	int32_t	 field131;
	int32_t	 field132;
	int32_t	 field133;
	int32_t	 field134;
	int32_t	 field135;
	int32_t	 field136;
	int32_t	 field137;
	int32_t	 field138;
	int32_t	 field139; // health bonus from level 10 on
	int32_t	 field140; // health bonus from level 9 on
	int32_t	 field141; // health bonus from level 8 on
	int32_t	 field142; // health bonus from level 7 on
	int32_t	 field143; // health bonus from level 6 on
	int32_t	 field144; // health bonus from level 5 on
	int32_t	 field145; // health bonus from level 4 on
	int32_t	 field146; // health bonus from level 3 on
	int32_t	 field147; // health bonus from level 2 on
	float	 field148; // experience needed to rise from level 9 to level 10
	float	 field149; // experience needed to rise from level 8 to level 9
	float	 field150; // experience needed to rise from level 7 to level 8
	float	 field151; // experience needed to rise from level 6 to level 7
	float	 field152; // experience needed to rise from level 5 to level 6
	float	 field153; // experience needed to rise from level 4 to level 5
	float	 field154; // experience needed to rise from level 3 to level 4
	float	 field155; // experience needed to rise from level 2 to level 3
	float	 field156; // experience needed to rise from level 1 to level 2
	int32_t	 field157; // highest experience level (at most 10)

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

#endif
