#ifndef QZ_DATABASE_VALUERECORDS_H
#define QZ_DATABASE_VALUERECORDS_H

#include "database/DatabaseRecord.h"

/*
===============================================================================

Small row classes of values only. Many of them serve several tables that give
the same columns different meanings; a value is an integer unless its table
reads it as a float (DbFloat gives its bits as one).

===============================================================================
*/

// A row of nothing but its id and present flag.
struct IdRecord : public DatabaseRecord {
	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// OneValueRecord row.
struct OneValueRecord : public DatabaseRecord {
	int32_t value1;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// TwoValueRecord row.
struct TwoValueRecord : public DatabaseRecord {
	int32_t value1;
	int32_t value2;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// ThreeValueRecord row.
struct ThreeValueRecord : public DatabaseRecord {
	int32_t value1;
	int32_t value2;
	int32_t value3;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// FourValueRecord row.
struct FourValueRecord : public DatabaseRecord {
	float	value1;
	float	value2;
	int32_t value3;
	int32_t value4;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// ImpactRecord row.
struct ImpactRecord : public DatabaseRecord {
	int32_t value1; // strike class, 0 to 17
	int32_t value2; // target class, 0 to 15
	int32_t value3; // sound played in 3D at the hit (index of table 30)
	int32_t value4; // effect type started at the hit (index of table 6, -1 none)
	int32_t value5; // effect type started at the hit unit's first bone of mask bit 2 (-1 none)

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// StatsScreenAwardRecord row.
struct StatsScreenAwardRecord : public DatabaseRecord {
	int32_t value1; // priority: at least 1, different in every present row
	int32_t value2; // the statistic that the award compares
	int32_t value3;
	int32_t value4;
	int32_t value5;
	int32_t value6; // text id of the award's name

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// SevenValueRecord row.
struct SevenValueRecord : public DatabaseRecord {
	int32_t value1;
	int32_t value2;
	int32_t value3;
	int32_t value4;
	int32_t value5;
	int32_t value6;
	int32_t value7;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// NineValueRecord row.
struct NineValueRecord : public DatabaseRecord {
	int32_t value1;
	int32_t value2;
	int32_t value3;
	int32_t value4;
	int32_t value5;
	int32_t value6;
	int32_t value7;
	int32_t value8;
	int32_t value9;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// ElevenValueRecord row.
struct ElevenValueRecord : public DatabaseRecord {
	int32_t value1;
	int32_t value2;
	int32_t value3;
	int32_t value4;
	int32_t value5;
	int32_t value6;
	int32_t value7;
	int32_t value8;
	int32_t value9;
	int32_t value10;
	int32_t value11;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// TwentyValueRecord row.
struct TwentyValueRecord : public DatabaseRecord {
	int32_t value1;
	int32_t value2;
	int32_t value3;
	int32_t value4;
	int32_t value5;
	int32_t value6;
	int32_t value7;
	int32_t value8;
	int32_t value9;
	int32_t value10;
	int32_t value11;
	int32_t value12;
	int32_t value13;
	int32_t value14;
	int32_t value15;
	int32_t value16;
	int32_t value17;
	int32_t value18;
	int32_t value19;
	int32_t value20;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// UnitResponseRecord row.
struct UnitResponseRecord : public DatabaseRecord {
	int32_t value1;
	int32_t value2;
	int32_t value3;
	int32_t value4;
	int32_t value5;
	int32_t value6;
	int32_t value7;
	int32_t value8;
	int32_t value9;
	int32_t value10;
	int32_t value11;
	int32_t value12;
	int32_t value13;
	int32_t value14;
	int32_t value15;
	int32_t value16;
	int32_t value17;
	int32_t value18;
	int32_t value19;
	int32_t value20;
	int32_t value21;
	int32_t value22;
	int32_t value23;
	int32_t value24;
	int32_t value25;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

// WeatherTypeRecord row.
struct WeatherTypeRecord : public DatabaseRecord {
	int32_t value1;
	int32_t value2;
	int32_t value3;
	int32_t value4;
	int32_t value5;
	int32_t value6;
	int32_t value7;
	int32_t value8;
	int32_t value9;
	int32_t value10;
	int32_t value11;
	int32_t value12;
	int32_t value13;
	int32_t value14;
	int32_t value15;
	int32_t value16;

	bool					  ReadFromFile( Q_File &file );
	static const DbRowSchema &Schema();
};

#endif
