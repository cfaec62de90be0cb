#ifndef QZ_DATABASE_EFFECTRECORDS_H
#define QZ_DATABASE_EFFECTRECORDS_H

#include "database/DatabaseRecord.h"

/*
===============================================================================

Gameplay effect, spell, sound, decal, place of power, mission and war party
rows. Fields are named by their number in the row; fields that name another
row hold its index, -1 for none. Untyped 4-byte values are kept as int32.

===============================================================================
*/

// Sound definitions (table 30), gameplay effect types (86) and global spell types (128); a value is an integer unless its table reads it as a float (DbFloat).
struct NameTwentyValueRecord : public DatabaseRecord {
	Q_String field3;
	int32_t	 field4; // 30: copied into two fields of the sound's definition; 128: switch read by the interface
	int32_t	 field5;
	int32_t	 field6;  // 30: switch of the definition; 86: name (index of table 73, -1 none); 128: radius of the spell's area (float); its area decal is twice as wide
	int32_t	 field7;  // 30: field of the definition; 86: description (index of table 73, -1 none); 128: read by the interface
	int32_t	 field8;  // 30: switch of the definition; 128: read by the interface
	int32_t	 field9;  // 30: field of the definition
	int32_t	 field10; // 30: field of the definition; 128: power cost (the script interface reports it; casting the spell spends it)
	int32_t	 field11; // 30: field of the definition; 86: switch read by the computer opponent's use of battle gear; 128: duration in seconds (scaled by 1000 to milliseconds)
	int32_t	 field12;
	int32_t	 field13; // 30: volume (float), clamped to 0 to 1; 128: gameplay effect type that the spell creates (index of table 86, -1 none)
	int32_t	 field14; // 30: first of ten values handed to the sound engine; 86: -1 or an index used when the effect starts; 128: switch read when the spell is cast
	int32_t	 field15; // 30: second of the ten; 128: switch read when the spell starts
	int32_t	 field16; // 30: third; 128: switch read while the spell runs
	int32_t	 field17; // 30: fourth; 128: index handed with the radius to the spell's area visuals
	int32_t	 field18; // 30: fifth; 86: target filter (index of table 104); 128: -1 or an index read when the spell ends
	int32_t	 field19; // 30: sixth; 86: first trigger (index of table 98, -1 none)
	int32_t	 field20; // 30: seventh; 128: effect type played at the spell (index of table 6, -1 none)
	int32_t	 field21; // 30: eighth; 128: a float read while the spell runs
	int32_t	 field22; // 30: ninth
	int32_t	 field23; // 30: tenth

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// One action of a gameplay effect (table 99).
struct EffectActionRecord : public DatabaseRecord {
	int32_t field3;
	int32_t field4; // next action of the chain (index of table 99, -1 ends it)
	int32_t field5; // opcode, 0 to 99: the operation that the gameplay-effect system performs
	int32_t field6;
	int32_t field7;
	int32_t field8;
	float	field9;	 // area radius: greater than 0 applies the action to everything within this distance of the effect's position; 0 or less: no area application
	int32_t field10; // handed with the radius to the area application
	int32_t field11; // target filter of the area application (index of table 104, -1: no area application)
	float	field12;
	int32_t field13;
	int32_t field14;
	int32_t field15;
	int32_t field16;
	int32_t field17;
	int32_t field18;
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
	int32_t field38;
	int32_t field39;
	int32_t field40;
	int32_t field41;
	int32_t field42;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// A target filter of gameplay effects and their actions (table 104).
struct EffectAreaRecord : public DatabaseRecord {
	int32_t field3;	 // units can be targets
	int32_t field4;	 // buildings can be targets
	int32_t field5;	 // map objects can be targets
	int32_t field6;	 // switch of a further target test
	int32_t field7;	 // targets of allied players are accepted
	int32_t field8;	 // targets of the effect's own player are accepted
	int32_t field9;	 // targets of enemy players are accepted
	float	field10; // least value of the target's tested measure
	float	field11; // greatest value of the tested measure
	int32_t field12; // dead targets are accepted
	int32_t field13; // living targets are accepted
	int32_t field14;
	int32_t field15;
	int32_t field16;
	int32_t field17;
	int32_t field18;
	int32_t field19; // first accepted unit type (index of table 24, -1 any)
	int32_t field20; // second accepted unit type (-1 any)
	int32_t field21; // third accepted unit type (-1 any)
	int32_t field22; // fourth accepted unit type (-1 any); when all four are -1 every unit type is accepted
	int32_t field23;
	int32_t field24;
	int32_t field25;
	int32_t field26; // buildings under construction are accepted too
	int32_t field27;
	float	field28;
	float	field29;
	int32_t field30;
	int32_t field31;
	int32_t field32;
	int32_t field33;
	int32_t field34;
	int32_t field35;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// One decal type (table 49); times in seconds, each variance randomises the value before it.
struct DecalTypeRecord : public DatabaseRecord {
	Q_String field3;  // name
	int32_t	 field4;  // not read by decals
	int32_t	 field5;  // material (index in the materials archive)
	int32_t	 field6;  // sort key of the decal's draws
	int32_t	 field7;  // texture of the decal's first layer (index in the texture archive)
	float	 field8;  // start size x
	float	 field9;  // variance of the start size x
	float	 field10; // start size y
	float	 field11; // variance of the start size y
	float	 field12; // end size x
	float	 field13; // variance of the end size x
	float	 field14; // end size y
	float	 field15; // variance of the end size y
	float	 field16; // delay before the size change starts, seconds
	float	 field17; // variance of that delay
	float	 field18; // duration of the size change, seconds
	float	 field19; // variance of that duration
	float	 field20; // delay before the fade-in starts, seconds
	float	 field21; // variance of that delay
	float	 field22; // fade-in duration, seconds
	float	 field23; // variance of the fade-in duration
	float	 field24; // time after creation when the fade-out starts, seconds; -1: the decal never fades out
	float	 field25; // variance of that time
	float	 field26; // fade-out duration, seconds
	float	 field27; // variance of the fade-out duration
	float	 field28; // full opacity (0 to 1)
	float	 field29; // variance of the opacity
	int32_t	 field30; // detail level: drawn while not below the decal pool's minimum level
	int32_t	 field31; // not read by decals
	int32_t	 field32; // vertex colours from the terrain's (non-zero)
	int32_t	 field33; // cloud shadow: the plain material with the cloud layer in a second layer
	int32_t	 field34; // allowed over water
	int32_t	 field35; // floats on water
	int32_t	 field36; // detail flag
	int32_t	 field37; // no height cut over projected geometry

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// One place of power type (table 109).
struct PlaceOfPowerTypeRecord : public DatabaseRecord {
	Q_String field3;
	int32_t	 field4;
	int32_t	 field5;
	int32_t	 field6;
	int32_t	 field7;
	int32_t	 field8; // switch read when an object with this place of power is set up
	int32_t	 field9;
	int32_t	 field10;
	int32_t	 field11;
	int32_t	 field12;
	int32_t	 field13;
	int32_t	 field14;
	int32_t	 field15;
	int32_t	 field16;
	int32_t	 field17;
	int32_t	 field18;
	int32_t	 field19;
	int32_t	 field20;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// One campaign mission (table 108).
struct CampaignMissionRecord : public DatabaseRecord {
	Q_String field3; // read by the campaign mission screen
	Q_String field4;
	int32_t	 field5; // the single-player menu lists the rows whose value here is 2
	int32_t	 field6; // read when the mission is selected
	int32_t	 field7;
	int32_t	 field8;
	int32_t	 field9;
	int32_t	 field10;
	int32_t	 field11;
	int32_t	 field12;
	int32_t	 field13;
	int32_t	 field14;
	int32_t	 field15;
	int32_t	 field16;
	int32_t	 field17;
	int32_t	 field18; // mission that must have been completed first (index of table 108, -1 none)
	int32_t	 field19;
	int32_t	 field20;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// One war party type of the computer opponent (table 132): ten groups of three values.
struct WarPartyTypeRecord : public DatabaseRecord {
	Q_String field3;
	int32_t	 field4; // first value of group 1
	int32_t	 field5;
	int32_t	 field6;
	int32_t	 field7; // first value of group 2
	int32_t	 field8;
	int32_t	 field9;
	int32_t	 field10; // first value of group 3
	int32_t	 field11;
	int32_t	 field12;
	int32_t	 field13; // first value of group 4
	int32_t	 field14;
	int32_t	 field15;
	int32_t	 field16; // first value of group 5
	int32_t	 field17;
	int32_t	 field18;
	int32_t	 field19; // first value of group 6
	int32_t	 field20;
	int32_t	 field21;
	int32_t	 field22; // first value of group 7
	int32_t	 field23;
	int32_t	 field24;
	int32_t	 field25; // first value of group 8
	int32_t	 field26;
	int32_t	 field27;
	int32_t	 field28; // first value of group 9
	int32_t	 field29;
	int32_t	 field30;
	int32_t	 field31; // first value of group 10
	int32_t	 field32;
	int32_t	 field33;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

#endif
