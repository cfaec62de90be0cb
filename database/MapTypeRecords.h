#ifndef QZ_DATABASE_MAPTYPERECORDS_H
#define QZ_DATABASE_MAPTYPERECORDS_H

#include "database/DatabaseRecord.h"

/*
===============================================================================

Building type and map object type rows. Fields are named by their number in
the row; fields that name another row hold its index, -1 for none. Untyped
4-byte values are kept as int32.

===============================================================================
*/

// One building type (table 25), indexed by the building type number.
struct BuildingTypeRecord : public DatabaseRecord {
	Q_String field3;
	int32_t	 field4; // not 0: the computer opponent's building planner may place the type
	int32_t	 field5; // side (1 or 2; the start-up lists sort building types by side)
	int32_t	 field6; // least value that one counter of the owning player must have reached before the type can be placed (the same counter as field 22 of unit types)
	int32_t	 field7; // hit points (maximum health before the building's health factor)
	int32_t	 field8;
	float	 field9;  // first fire-value threshold
	float	 field10; // second fire-value threshold
	float	 field11; // third fire-value threshold
	float	 field12; // fire resistance
	float	 field13; // fire decay rate
	float	 field14; // maximum fire value
	int32_t	 field15;
	int32_t	 field16;
	int32_t	 field17; // units may attack the building (not 0)
	int32_t	 field18;
	int32_t	 field19;
	int32_t	 field20; // food cost
	int32_t	 field21; // ore cost
	int32_t	 field22; // power cost
	float	 field23; // fraction of the food cost returned when the player sells the building
	float	 field24; // fraction of the ore cost returned on selling
	float	 field25; // fraction of the power cost returned on selling
	float	 field26; // a float read when the building takes damage
	int32_t	 field27; // first aiming bone controller (-1 none)
	int32_t	 field28; // second aiming bone controller (-1 none)
	int32_t	 field29; // third aiming bone controller (-1 none); a type with any of the three can aim at a target
	int32_t	 field30;
	int32_t	 field31;
	int32_t	 field32; // the building type that this one upgrades into (index of table 25, -1 none); chains of upgrades are followed through this field
	int32_t	 field33; // another building type of the same family (index of table 25)
	int32_t	 field34;
	int32_t	 field35;
	int32_t	 field36; // place of power that the building carries (index of table 109, -1 none)
	int32_t	 field37;
	int32_t	 field38;
	int32_t	 field39;
	int32_t	 field40; // the building produces units (the building manager counts units in production only in such buildings)
	int32_t	 field41;
	int32_t	 field42;
	int32_t	 field43;
	int32_t	 field44;
	int32_t	 field45;
	int32_t	 field46;
	int32_t	 field47; // population capacity that the building adds to its player
	int32_t	 field48;
	int32_t	 field49;
	int32_t	 field50;
	int32_t	 field51;
	int32_t	 field52;
	int32_t	 field53; // first building type that the player must own before placing this one (index of table 25, -1 none)
	int32_t	 field54; // second required building type (-1 none)
	int32_t	 field55; // third required building type (-1 none)
	int32_t	 field56; // first of six unit types of the building (index of table 24, -1 none); the computer opponent asks whether any of them is a grouped unit type
	int32_t	 field57; // second unit type (-1 none)
	int32_t	 field58; // third unit type (-1 none)
	int32_t	 field59; // fourth unit type (-1 none)
	int32_t	 field60; // fifth unit type (-1 none)
	int32_t	 field61; // sixth unit type (-1 none)
	int32_t	 field62; // first of four further row indexes (-1 none); the computer opponent asks whether any is set
	int32_t	 field63; // second further row index (-1 none)
	int32_t	 field64; // third further row index (-1 none)
	int32_t	 field65; // fourth further row index (-1 none)
	int32_t	 field66;
	int32_t	 field67;
	int32_t	 field68;
	int32_t	 field69;
	int32_t	 field70;
	int32_t	 field71;
	int32_t	 field72;
	int32_t	 field73;
	int32_t	 field74; // model (index of table 2, the model resource id)
	int32_t	 field75;
	int32_t	 field76;
	int32_t	 field77;
	int32_t	 field78;
	int32_t	 field79;
	int32_t	 field80;
	int32_t	 field81;
	int32_t	 field82;
	int32_t	 field83;
	int32_t	 field84;
	int32_t	 field85; // sound played when the local player selects the building (index of table 30)
	int32_t	 field86;
	int32_t	 field87;
	int32_t	 field88;
	int32_t	 field89;
	int32_t	 field90;
	int32_t	 field91;
	int32_t	 field92;
	float	 field93; // a float read when the building is created
	int32_t	 field94; // -1 or the kind of a record attached to the building when it is set up

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// One map object type (table 33), indexed by the object type number.
struct ObjectTypeRecord : public DatabaseRecord {
	Q_String field3;
	int32_t	 field4;
	int32_t	 field5;
	int32_t	 field6;
	int32_t	 field7;
	int32_t	 field8;
	int32_t	 field9;
	int32_t	 field10; // switch: objects of the type go into one separate proximity index instead of the one that field 78 names; also read when the level's obstacles are built and when the model is created
	int32_t	 field11;
	int32_t	 field12;
	int32_t	 field13;
	int32_t	 field14;
	int32_t	 field15; // when above 0 and the row is present, the object manager keeps it as the type's count
	int32_t	 field16;
	int32_t	 field17;
	int32_t	 field18;
	int32_t	 field19;
	int32_t	 field20;
	int32_t	 field21;
	int32_t	 field22;
	int32_t	 field23; // icon of the type in the interface (texture-animation index)
	int32_t	 field24;
	int32_t	 field25;
	int32_t	 field26; // first place of power of the type (index of table 109, -1 none)
	int32_t	 field27; // second place of power (-1 none)
	int32_t	 field28; // third place of power (-1 none)
	int32_t	 field29;
	int32_t	 field30;
	int32_t	 field31;
	int32_t	 field32; // maximum health (the object's health fraction is its health divided by this)
	float	 field33; // armour: subtracted from the damage amount before damage is applied over time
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
	int32_t	 field48;
	int32_t	 field49; // hidden until seen: non-allied players cannot see or attack the object until one of their units has seen it
	int32_t	 field50; // first class bit of the object (0 to 31, -1 none)
	int32_t	 field51; // second class bit (0 to 31, -1 none)
	int32_t	 field52;
	float	 field53;
	int32_t	 field54;
	int32_t	 field55;
	int32_t	 field56;
	int32_t	 field57;
	int32_t	 field58;
	int32_t	 field59;
	int32_t	 field60;
	int32_t	 field61;
	int32_t	 field62;
	int32_t	 field63;
	int32_t	 field64;
	int32_t	 field65;
	int32_t	 field66; // the model is taken from the second model pool
	int32_t	 field67;
	int32_t	 field68;
	int32_t	 field69;
	int32_t	 field70;
	int32_t	 field71;
	int32_t	 field72;
	int32_t	 field73;
	int32_t	 field74;
	int32_t	 field75;
	int32_t	 field76;
	int32_t	 field77;
	int32_t	 field78; // the proximity index that holds objects of the type when field 10 is 0 (a number among the level's proximity indexes)
	int32_t	 field79;
	int32_t	 field80;
	int32_t	 field81;
	int32_t	 field82;
	int32_t	 field83;
	int32_t	 field84;
	int32_t	 field85;
	int32_t	 field86;
	int32_t	 field87;
	int32_t	 field88;
	int32_t	 field89;
	int32_t	 field90;
	int32_t	 field91;
	int32_t	 field92;
	int32_t	 field93;
	int32_t	 field94;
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
	int32_t	 field111;
	int32_t	 field112;
	int32_t	 field113; // maximum resource that an object of the type contains
	int32_t	 field114;
	int32_t	 field115;
	float	 field116; // harvest rate when the object's harvest switch is off
	float	 field117; // harvest rate when the switch is on
	float	 field118; // harvest load per trip when the switch is off
	float	 field119; // harvest load per trip when the switch is on
	int32_t	 field120; // resource kind: -1 none, 0 food, 1 ore
	int32_t	 field121; // the object can burn (not 0)
	float	 field122; // first fire-value threshold
	float	 field123; // second fire-value threshold
	float	 field124; // third fire-value threshold
	float	 field125; // fire resistance
	float	 field126; // fire decay rate
	float	 field127; // maximum fire value
	int32_t	 field128;
	int32_t	 field129;
	int32_t	 field130;
	int32_t	 field131;
	int32_t	 field132;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

#endif
