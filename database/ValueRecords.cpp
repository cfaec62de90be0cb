/*
 * Describes the value fields of the small, generic database rows as static tables. Each record
 * type has one DbField array that lists its members in ascending number, and a DB_ROW_CLASS line
 * that ties the class to that array and to the number of its value fields. Nothing here computes
 * anything; the arrays are constant data, private to this source file. A change to a record
 * therefore has to keep three things in step: its members, its array and its count.
 */
#include "database/ValueRecords.h"

#include "database/DbSchema.h"

// The record has no value fields, but C++ does not allow an array with no elements, so one
// placeholder entry with null pointers fills it.
static const DbField IdRecord_Fields[] = {
	{ nullptr, DbFieldKind::Int, nullptr },
};
// The count is 0 although the array has one element, because the placeholder is not a field of the
// row. This is the one record here whose count differs from its array's length.
DB_ROW_CLASS( IdRecord, IdRecord_Fields, 0 )

static const DbField OneValueRecord_Fields[] = {
	DB_FIELD( OneValueRecord, value1 ),
};
// From here on the count equals the number of DB_FIELD entries above it, here 1.
DB_ROW_CLASS( OneValueRecord, OneValueRecord_Fields, 1 )

static const DbField TwoValueRecord_Fields[] = {
	DB_FIELD( TwoValueRecord, value1 ),
	DB_FIELD( TwoValueRecord, value2 ),
};
DB_ROW_CLASS( TwoValueRecord, TwoValueRecord_Fields, 2 )

static const DbField ThreeValueRecord_Fields[] = {
	DB_FIELD( ThreeValueRecord, value1 ),
	DB_FIELD( ThreeValueRecord, value2 ),
	DB_FIELD( ThreeValueRecord, value3 ),
};
// The count is written by hand, not taken from the array, so adding a fourth entry above means
// changing this 3 to 4 as well.
DB_ROW_CLASS( ThreeValueRecord, ThreeValueRecord_Fields, 3 )

static const DbField FourValueRecord_Fields[] = {
	DB_FIELD( FourValueRecord, value1 ),
	DB_FIELD( FourValueRecord, value2 ),
	DB_FIELD( FourValueRecord, value3 ),
	DB_FIELD( FourValueRecord, value4 ),
};
DB_ROW_CLASS( FourValueRecord, FourValueRecord_Fields, 4 )

static const DbField ImpactRecord_Fields[] = {
	DB_FIELD( ImpactRecord, value1 ),
	DB_FIELD( ImpactRecord, value2 ),
	DB_FIELD( ImpactRecord, value3 ),
	DB_FIELD( ImpactRecord, value4 ),
	DB_FIELD( ImpactRecord, value5 ),
};
// The class name does not tell the number of values here, so the array and this 5 are the place to
// look it up.
DB_ROW_CLASS( ImpactRecord, ImpactRecord_Fields, 5 )

static const DbField StatsScreenAwardRecord_Fields[] = {
	DB_FIELD( StatsScreenAwardRecord, value1 ),
	DB_FIELD( StatsScreenAwardRecord, value2 ),
	DB_FIELD( StatsScreenAwardRecord, value3 ),
	DB_FIELD( StatsScreenAwardRecord, value4 ),
	DB_FIELD( StatsScreenAwardRecord, value5 ),
	DB_FIELD( StatsScreenAwardRecord, value6 ),
};
// CheckStatsScreenAwards reads value1 of this record as the award's priority, so the first entry
// must remain bound to that member.
DB_ROW_CLASS( StatsScreenAwardRecord, StatsScreenAwardRecord_Fields, 6 )

static const DbField SevenValueRecord_Fields[] = {
	DB_FIELD( SevenValueRecord, value1 ),
	DB_FIELD( SevenValueRecord, value2 ),
	DB_FIELD( SevenValueRecord, value3 ),
	DB_FIELD( SevenValueRecord, value4 ),
	DB_FIELD( SevenValueRecord, value5 ),
	DB_FIELD( SevenValueRecord, value6 ),
	DB_FIELD( SevenValueRecord, value7 ),
};
DB_ROW_CLASS( SevenValueRecord, SevenValueRecord_Fields, 7 )

static const DbField NineValueRecord_Fields[] = {
	DB_FIELD( NineValueRecord, value1 ),
	DB_FIELD( NineValueRecord, value2 ),
	DB_FIELD( NineValueRecord, value3 ),
	DB_FIELD( NineValueRecord, value4 ),
	DB_FIELD( NineValueRecord, value5 ),
	DB_FIELD( NineValueRecord, value6 ),
	DB_FIELD( NineValueRecord, value7 ),
	DB_FIELD( NineValueRecord, value8 ),
	DB_FIELD( NineValueRecord, value9 ),
};
// The counts step from 7 to 9 here, so they cannot be taken from a record's position in the file.
DB_ROW_CLASS( NineValueRecord, NineValueRecord_Fields, 9 )

static const DbField ElevenValueRecord_Fields[] = {
	DB_FIELD( ElevenValueRecord, value1 ),
	DB_FIELD( ElevenValueRecord, value2 ),
	DB_FIELD( ElevenValueRecord, value3 ),
	DB_FIELD( ElevenValueRecord, value4 ),
	DB_FIELD( ElevenValueRecord, value5 ),
	DB_FIELD( ElevenValueRecord, value6 ),
	DB_FIELD( ElevenValueRecord, value7 ),
	DB_FIELD( ElevenValueRecord, value8 ),
	DB_FIELD( ElevenValueRecord, value9 ),
	DB_FIELD( ElevenValueRecord, value10 ),
	DB_FIELD( ElevenValueRecord, value11 ),
};
// Each DB_FIELD names its class again, so an array copied to start a new record needs the class
// changed in every entry, not just in the array's name.
DB_ROW_CLASS( ElevenValueRecord, ElevenValueRecord_Fields, 11 )

static const DbField TwentyValueRecord_Fields[] = {
	DB_FIELD( TwentyValueRecord, value1 ),
	DB_FIELD( TwentyValueRecord, value2 ),
	DB_FIELD( TwentyValueRecord, value3 ),
	DB_FIELD( TwentyValueRecord, value4 ),
	DB_FIELD( TwentyValueRecord, value5 ),
	DB_FIELD( TwentyValueRecord, value6 ),
	DB_FIELD( TwentyValueRecord, value7 ),
	DB_FIELD( TwentyValueRecord, value8 ),
	DB_FIELD( TwentyValueRecord, value9 ),
	DB_FIELD( TwentyValueRecord, value10 ),
	DB_FIELD( TwentyValueRecord, value11 ),
	DB_FIELD( TwentyValueRecord, value12 ),
	DB_FIELD( TwentyValueRecord, value13 ),
	DB_FIELD( TwentyValueRecord, value14 ),
	DB_FIELD( TwentyValueRecord, value15 ),
	DB_FIELD( TwentyValueRecord, value16 ),
	DB_FIELD( TwentyValueRecord, value17 ),
	DB_FIELD( TwentyValueRecord, value18 ),
	DB_FIELD( TwentyValueRecord, value19 ),
	DB_FIELD( TwentyValueRecord, value20 ),
};
// With a list this long a dropped line is easy to overlook; the last entry, value20, should match
// the count as long as the numbering has no gaps.
DB_ROW_CLASS( TwentyValueRecord, TwentyValueRecord_Fields, 20 )

static const DbField UnitResponseRecord_Fields[] = {
	DB_FIELD( UnitResponseRecord, value1 ),
	DB_FIELD( UnitResponseRecord, value2 ),
	DB_FIELD( UnitResponseRecord, value3 ),
	DB_FIELD( UnitResponseRecord, value4 ),
	DB_FIELD( UnitResponseRecord, value5 ),
	DB_FIELD( UnitResponseRecord, value6 ),
	DB_FIELD( UnitResponseRecord, value7 ),
	DB_FIELD( UnitResponseRecord, value8 ),
	DB_FIELD( UnitResponseRecord, value9 ),
	DB_FIELD( UnitResponseRecord, value10 ),
	DB_FIELD( UnitResponseRecord, value11 ),
	DB_FIELD( UnitResponseRecord, value12 ),
	DB_FIELD( UnitResponseRecord, value13 ),
	DB_FIELD( UnitResponseRecord, value14 ),
	DB_FIELD( UnitResponseRecord, value15 ),
	DB_FIELD( UnitResponseRecord, value16 ),
	DB_FIELD( UnitResponseRecord, value17 ),
	DB_FIELD( UnitResponseRecord, value18 ),
	DB_FIELD( UnitResponseRecord, value19 ),
	DB_FIELD( UnitResponseRecord, value20 ),
	DB_FIELD( UnitResponseRecord, value21 ),
	DB_FIELD( UnitResponseRecord, value22 ),
	DB_FIELD( UnitResponseRecord, value23 ),
	DB_FIELD( UnitResponseRecord, value24 ),
	DB_FIELD( UnitResponseRecord, value25 ),
};
// This is the longest row of the file, with 25 values, and like the others it gives them by number
// only, so their meaning has to come from the code that reads them.
DB_ROW_CLASS( UnitResponseRecord, UnitResponseRecord_Fields, 25 )

static const DbField WeatherTypeRecord_Fields[] = {
	DB_FIELD( WeatherTypeRecord, value1 ),
	DB_FIELD( WeatherTypeRecord, value2 ),
	DB_FIELD( WeatherTypeRecord, value3 ),
	DB_FIELD( WeatherTypeRecord, value4 ),
	DB_FIELD( WeatherTypeRecord, value5 ),
	DB_FIELD( WeatherTypeRecord, value6 ),
	DB_FIELD( WeatherTypeRecord, value7 ),
	DB_FIELD( WeatherTypeRecord, value8 ),
	DB_FIELD( WeatherTypeRecord, value9 ),
	DB_FIELD( WeatherTypeRecord, value10 ),
	DB_FIELD( WeatherTypeRecord, value11 ),
	DB_FIELD( WeatherTypeRecord, value12 ),
	DB_FIELD( WeatherTypeRecord, value13 ),
	DB_FIELD( WeatherTypeRecord, value14 ),
	DB_FIELD( WeatherTypeRecord, value15 ),
	DB_FIELD( WeatherTypeRecord, value16 ),
};
// The arrays are not sorted by size to the end: this one has 16 entries and follows one of 25.
DB_ROW_CLASS( WeatherTypeRecord, WeatherTypeRecord_Fields, 16 )
