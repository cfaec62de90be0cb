#ifndef QZ_DATABASE_NAMEDRECORDS_H
#define QZ_DATABASE_NAMEDRECORDS_H

#include "database/DatabaseRecord.h"

/*
===============================================================================

Small row classes with strings. Strings are read in the engine string's file
form; values are integers unless their table reads them as floats (DbFloat).

===============================================================================
*/

// NameRecord row.
struct NameRecord : public DatabaseRecord {
	Q_String string1;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// NameValueRecord row.
struct NameValueRecord : public DatabaseRecord {
	Q_String string1;
	int32_t	 value1;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// NameTwoValueRecord row.
struct NameTwoValueRecord : public DatabaseRecord {
	Q_String string1;
	int32_t	 value1;
	int32_t	 value2;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// NameThreeValueRecord row.
struct NameThreeValueRecord : public DatabaseRecord {
	Q_String string1;
	int32_t	 value1;
	int32_t	 value2;
	int32_t	 value3;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// NameFourValueRecord row.
struct NameFourValueRecord : public DatabaseRecord {
	Q_String string1;
	int32_t	 value1;
	int32_t	 value2;
	int32_t	 value3;
	int32_t	 value4;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// ModelRecord row.
struct ModelRecord : public DatabaseRecord {
	Q_String string1;
	int32_t	 value1;
	int32_t	 value2;
	float	 value3; // scale modifier x
	float	 value4; // scale modifier y
	float	 value5; // scale modifier z

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// NameNineValueRecord row.
struct NameNineValueRecord : public DatabaseRecord {
	Q_String string1;
	int32_t	 value1;
	int32_t	 value2;
	int32_t	 value3;
	int32_t	 value4;
	int32_t	 value5;
	int32_t	 value6;
	int32_t	 value7;
	int32_t	 value8;
	int32_t	 value9;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// NameTwelveValueRecord row.
struct NameTwelveValueRecord : public DatabaseRecord {
	Q_String string1;
	int32_t	 value1;
	int32_t	 value2;
	int32_t	 value3;
	int32_t	 value4;
	int32_t	 value5;
	int32_t	 value6;
	int32_t	 value7;
	int32_t	 value8;
	int32_t	 value9;
	int32_t	 value10;
	int32_t	 value11;
	int32_t	 value12;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// ValueNameRecord row.
struct ValueNameRecord : public DatabaseRecord {
	int32_t	 value1;
	Q_String string1;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// TwoValueNameThreeValueRecord row.
struct TwoValueNameThreeValueRecord : public DatabaseRecord {
	int32_t	 value1;
	int32_t	 value2;
	Q_String string1;
	int32_t	 value3;
	int32_t	 value4;
	int32_t	 value5;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// FiveValueNameValueRecord row.
struct FiveValueNameValueRecord : public DatabaseRecord {
	int32_t	 value1;
	int32_t	 value2;
	int32_t	 value3;
	int32_t	 value4;
	int32_t	 value5;
	Q_String string1;
	int32_t	 value6;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// KeyBindingRecord row.
struct KeyBindingRecord : public DatabaseRecord {
	int32_t	 value1; // page of the key-binding screen
	int32_t	 value2; // text id of the action's name (below 1: not listed)
	int32_t	 value3; // place on its page (ascending)
	int32_t	 value4; // default key (index of table 141, -1 none)
	int32_t	 value5; // default modifier (index of table 142, -1 none)
	int32_t	 value6; // conflict group
	Q_String string1;
	Q_String string2;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// TwoNameRecord row.
struct TwoNameRecord : public DatabaseRecord {
	Q_String string1;
	Q_String string2;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// ThreeNameRecord row.
struct ThreeNameRecord : public DatabaseRecord {
	Q_String string1;
	Q_String string2;
	Q_String string3;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// FourNameRecord row.
struct FourNameRecord : public DatabaseRecord {
	Q_String string1;
	Q_String string2;
	Q_String string3;
	Q_String string4;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// ElevenNameRecord row.
struct ElevenNameRecord : public DatabaseRecord {
	Q_String string1;
	Q_String string2;
	Q_String string3;
	Q_String string4;
	Q_String string5;
	Q_String string6;
	Q_String string7;
	Q_String string8;
	Q_String string9;
	Q_String string10;
	Q_String string11;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// TwoNameValueRecord row.
struct TwoNameValueRecord : public DatabaseRecord {
	Q_String string1;
	Q_String string2;
	int32_t	 value1;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// TwoNameTwoValueRecord row.
struct TwoNameTwoValueRecord : public DatabaseRecord {
	Q_String string1;
	Q_String string2;
	int32_t	 value1;
	int32_t	 value2;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// TwoNameThreeValueRecord row.
struct TwoNameThreeValueRecord : public DatabaseRecord {
	Q_String string1;
	Q_String string2;
	int32_t	 value1;
	int32_t	 value2;
	int32_t	 value3;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// DialogueActorRecord row.
struct DialogueActorRecord : public DatabaseRecord {
	Q_String string1; // actor name shown before the subtitle
	Q_String string2;
	int32_t	 value1; // number of the actor's text table
	int32_t	 value2; // subtitle red, 0 to 255
	int32_t	 value3; // subtitle green
	int32_t	 value4; // subtitle blue
	int32_t	 value5;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// EffectTypeRecord row.
struct EffectTypeRecord : public DatabaseRecord {
	Q_String string1;
	Q_String string2;
	int32_t	 value1;
	int32_t	 value2; // mature content
	int32_t	 value3;
	int32_t	 value4;
	int32_t	 value5;
	int32_t	 value6;
	int32_t	 value7;
	int32_t	 value8;
	int32_t	 value9; // which of the two effect pools serves the effect

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// TwoNameTwelveValueRecord row.
struct TwoNameTwelveValueRecord : public DatabaseRecord {
	Q_String string1;
	Q_String string2;
	int32_t	 value1;
	int32_t	 value2;
	int32_t	 value3;
	int32_t	 value4;
	int32_t	 value5;
	int32_t	 value6;
	int32_t	 value7;
	int32_t	 value8;
	int32_t	 value9;
	int32_t	 value10;
	int32_t	 value11;
	int32_t	 value12;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// TwoNameValueNameRecord row.
struct TwoNameValueNameRecord : public DatabaseRecord {
	Q_String string1;
	Q_String string2;
	int32_t	 value1;
	Q_String string3;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

#endif
