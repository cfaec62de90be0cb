/*
 * Describes, for a family of small database row classes, which members make up a row and in what
 * order. Each class gets a constant field table built with DB_FIELD, and DB_ROW_CLASS then ties
 * that table and its entry count to the class. The tables list members in the order the structs
 * declare them, strings and numbers mixed as they come. A change to a struct's members therefore
 * has to be carried into its table and its count here as well.
 */
#include "database/NamedRecords.h"

#include "database/DbSchema.h"

// The field tables are static, so their names stay private to this source file while the arrays
// themselves last for the whole run. They list only the members that the row struct itself
// declares; nothing inherited from DatabaseRecord appears in them.
static const DbField NameRecord_Fields[] = {
	DB_FIELD( NameRecord, string1 ),
};
// The last argument is the number of entries in the table, written by hand. Here it is 1, for the
// single string.
DB_ROW_CLASS( NameRecord, NameRecord_Fields, 1 )

static const DbField NameValueRecord_Fields[] = {
	DB_FIELD( NameValueRecord, string1 ),
	DB_FIELD( NameValueRecord, value1 ),
};
// The count covers strings and values together: one string and one value give 2.
DB_ROW_CLASS( NameValueRecord, NameValueRecord_Fields, 2 )

static const DbField NameTwoValueRecord_Fields[] = {
	DB_FIELD( NameTwoValueRecord, string1 ),
	DB_FIELD( NameTwoValueRecord, value1 ),
	DB_FIELD( NameTwoValueRecord, value2 ),
};
// value1 and value2 have the same type, so exchanging their entries would still compile; only the
// order written here tells them apart.
DB_ROW_CLASS( NameTwoValueRecord, NameTwoValueRecord_Fields, 3 )

static const DbField NameThreeValueRecord_Fields[] = {
	DB_FIELD( NameThreeValueRecord, string1 ),
	DB_FIELD( NameThreeValueRecord, value1 ),
	DB_FIELD( NameThreeValueRecord, value2 ),
	DB_FIELD( NameThreeValueRecord, value3 ),
};
// One string and three values give 4.
DB_ROW_CLASS( NameThreeValueRecord, NameThreeValueRecord_Fields, 4 )

static const DbField NameFourValueRecord_Fields[] = {
	DB_FIELD( NameFourValueRecord, string1 ),
	DB_FIELD( NameFourValueRecord, value1 ),
	DB_FIELD( NameFourValueRecord, value2 ),
	DB_FIELD( NameFourValueRecord, value3 ),
	DB_FIELD( NameFourValueRecord, value4 ),
};
DB_ROW_CLASS( NameFourValueRecord, NameFourValueRecord_Fields, 5 )

static const DbField ModelRecord_Fields[] = {
	DB_FIELD( ModelRecord, string1 ),
	DB_FIELD( ModelRecord, value1 ),
	DB_FIELD( ModelRecord, value2 ),
	DB_FIELD( ModelRecord, value3 ),
	DB_FIELD( ModelRecord, value4 ),
	DB_FIELD( ModelRecord, value5 ),
};
// value3 to value5 are floats while value1 and value2 are int32, yet the entries look the same.
// The type is visible only in the struct, so check there before changing one of these members.
DB_ROW_CLASS( ModelRecord, ModelRecord_Fields, 6 )

static const DbField NameNineValueRecord_Fields[] = {
	DB_FIELD( NameNineValueRecord, string1 ),
	DB_FIELD( NameNineValueRecord, value1 ),
	DB_FIELD( NameNineValueRecord, value2 ),
	DB_FIELD( NameNineValueRecord, value3 ),
	DB_FIELD( NameNineValueRecord, value4 ),
	DB_FIELD( NameNineValueRecord, value5 ),
	DB_FIELD( NameNineValueRecord, value6 ),
	DB_FIELD( NameNineValueRecord, value7 ),
	DB_FIELD( NameNineValueRecord, value8 ),
	DB_FIELD( NameNineValueRecord, value9 ),
};
// The number in the class name counts the values only. With the string added, nine values make 10
// entries.
DB_ROW_CLASS( NameNineValueRecord, NameNineValueRecord_Fields, 10 )

static const DbField NameTwelveValueRecord_Fields[] = {
	DB_FIELD( NameTwelveValueRecord, string1 ),
	DB_FIELD( NameTwelveValueRecord, value1 ),
	DB_FIELD( NameTwelveValueRecord, value2 ),
	DB_FIELD( NameTwelveValueRecord, value3 ),
	DB_FIELD( NameTwelveValueRecord, value4 ),
	DB_FIELD( NameTwelveValueRecord, value5 ),
	DB_FIELD( NameTwelveValueRecord, value6 ),
	DB_FIELD( NameTwelveValueRecord, value7 ),
	DB_FIELD( NameTwelveValueRecord, value8 ),
	DB_FIELD( NameTwelveValueRecord, value9 ),
	DB_FIELD( NameTwelveValueRecord, value10 ),
	DB_FIELD( NameTwelveValueRecord, value11 ),
	DB_FIELD( NameTwelveValueRecord, value12 ),
};
// Twelve values and the leading string make 13 entries.
DB_ROW_CLASS( NameTwelveValueRecord, NameTwelveValueRecord_Fields, 13 )

static const DbField ValueNameRecord_Fields[] = {
	DB_FIELD( ValueNameRecord, value1 ),
	DB_FIELD( ValueNameRecord, string1 ),
};
// Holds the same two members as NameValueRecord with the number first. Order is all that separates
// the two layouts, so the classes are not interchangeable.
DB_ROW_CLASS( ValueNameRecord, ValueNameRecord_Fields, 2 )

static const DbField TwoValueNameThreeValueRecord_Fields[] = {
	DB_FIELD( TwoValueNameThreeValueRecord, value1 ),
	DB_FIELD( TwoValueNameThreeValueRecord, value2 ),
	DB_FIELD( TwoValueNameThreeValueRecord, string1 ),
	DB_FIELD( TwoValueNameThreeValueRecord, value3 ),
	DB_FIELD( TwoValueNameThreeValueRecord, value4 ),
	DB_FIELD( TwoValueNameThreeValueRecord, value5 ),
};
// Members are numbered by kind, not by position: string1 is the third entry and value3 the fourth.
DB_ROW_CLASS( TwoValueNameThreeValueRecord, TwoValueNameThreeValueRecord_Fields, 6 )

static const DbField FiveValueNameValueRecord_Fields[] = {
	DB_FIELD( FiveValueNameValueRecord, value1 ),
	DB_FIELD( FiveValueNameValueRecord, value2 ),
	DB_FIELD( FiveValueNameValueRecord, value3 ),
	DB_FIELD( FiveValueNameValueRecord, value4 ),
	DB_FIELD( FiveValueNameValueRecord, value5 ),
	DB_FIELD( FiveValueNameValueRecord, string1 ),
	DB_FIELD( FiveValueNameValueRecord, value6 ),
};
// value6 follows the string instead of joining the other five values, which gives 5 + 1 + 1 = 7
// entries.
DB_ROW_CLASS( FiveValueNameValueRecord, FiveValueNameValueRecord_Fields, 7 )

static const DbField KeyBindingRecord_Fields[] = {
	DB_FIELD( KeyBindingRecord, value1 ),
	DB_FIELD( KeyBindingRecord, value2 ),
	DB_FIELD( KeyBindingRecord, value3 ),
	DB_FIELD( KeyBindingRecord, value4 ),
	DB_FIELD( KeyBindingRecord, value5 ),
	DB_FIELD( KeyBindingRecord, value6 ),
	DB_FIELD( KeyBindingRecord, string1 ),
	DB_FIELD( KeyBindingRecord, string2 ),
};
// The six numbers come before both strings, giving 8 entries. value4 and value5 use -1 for none,
// so they have to stay signed.
DB_ROW_CLASS( KeyBindingRecord, KeyBindingRecord_Fields, 8 )

static const DbField TwoNameRecord_Fields[] = {
	DB_FIELD( TwoNameRecord, string1 ),
	DB_FIELD( TwoNameRecord, string2 ),
};
// Has 2 entries like NameValueRecord, but both are strings; an equal count does not mean an equal
// layout.
DB_ROW_CLASS( TwoNameRecord, TwoNameRecord_Fields, 2 )

static const DbField ThreeNameRecord_Fields[] = {
	DB_FIELD( ThreeNameRecord, string1 ),
	DB_FIELD( ThreeNameRecord, string2 ),
	DB_FIELD( ThreeNameRecord, string3 ),
};
DB_ROW_CLASS( ThreeNameRecord, ThreeNameRecord_Fields, 3 )

static const DbField FourNameRecord_Fields[] = {
	DB_FIELD( FourNameRecord, string1 ),
	DB_FIELD( FourNameRecord, string2 ),
	DB_FIELD( FourNameRecord, string3 ),
	DB_FIELD( FourNameRecord, string4 ),
};
DB_ROW_CLASS( FourNameRecord, FourNameRecord_Fields, 4 )

static const DbField ElevenNameRecord_Fields[] = {
	DB_FIELD( ElevenNameRecord, string1 ),
	DB_FIELD( ElevenNameRecord, string2 ),
	DB_FIELD( ElevenNameRecord, string3 ),
	DB_FIELD( ElevenNameRecord, string4 ),
	DB_FIELD( ElevenNameRecord, string5 ),
	DB_FIELD( ElevenNameRecord, string6 ),
	DB_FIELD( ElevenNameRecord, string7 ),
	DB_FIELD( ElevenNameRecord, string8 ),
	DB_FIELD( ElevenNameRecord, string9 ),
	DB_FIELD( ElevenNameRecord, string10 ),
	DB_FIELD( ElevenNameRecord, string11 ),
};
// Strings only, so the number in the name and the entry count agree at 11.
DB_ROW_CLASS( ElevenNameRecord, ElevenNameRecord_Fields, 11 )

static const DbField TwoNameValueRecord_Fields[] = {
	DB_FIELD( TwoNameValueRecord, string1 ),
	DB_FIELD( TwoNameValueRecord, string2 ),
	DB_FIELD( TwoNameValueRecord, value1 ),
};
DB_ROW_CLASS( TwoNameValueRecord, TwoNameValueRecord_Fields, 3 )

static const DbField TwoNameTwoValueRecord_Fields[] = {
	DB_FIELD( TwoNameTwoValueRecord, string1 ),
	DB_FIELD( TwoNameTwoValueRecord, string2 ),
	DB_FIELD( TwoNameTwoValueRecord, value1 ),
	DB_FIELD( TwoNameTwoValueRecord, value2 ),
};
DB_ROW_CLASS( TwoNameTwoValueRecord, TwoNameTwoValueRecord_Fields, 4 )

static const DbField TwoNameThreeValueRecord_Fields[] = {
	DB_FIELD( TwoNameThreeValueRecord, string1 ),
	DB_FIELD( TwoNameThreeValueRecord, string2 ),
	DB_FIELD( TwoNameThreeValueRecord, value1 ),
	DB_FIELD( TwoNameThreeValueRecord, value2 ),
	DB_FIELD( TwoNameThreeValueRecord, value3 ),
};
DB_ROW_CLASS( TwoNameThreeValueRecord, TwoNameThreeValueRecord_Fields, 5 )

static const DbField DialogueActorRecord_Fields[] = {
	DB_FIELD( DialogueActorRecord, string1 ),
	DB_FIELD( DialogueActorRecord, string2 ),
	DB_FIELD( DialogueActorRecord, value1 ),
	DB_FIELD( DialogueActorRecord, value2 ),
	DB_FIELD( DialogueActorRecord, value3 ),
	DB_FIELD( DialogueActorRecord, value4 ),
	DB_FIELD( DialogueActorRecord, value5 ),
};
// The subtitle colour takes the fourth to sixth entries in the order red, green, blue. All three
// are int32, so a swapped pair would compile and show up only as a wrong colour.
DB_ROW_CLASS( DialogueActorRecord, DialogueActorRecord_Fields, 7 )

static const DbField EffectTypeRecord_Fields[] = {
	DB_FIELD( EffectTypeRecord, string1 ),
	DB_FIELD( EffectTypeRecord, string2 ),
	DB_FIELD( EffectTypeRecord, value1 ),
	DB_FIELD( EffectTypeRecord, value2 ),
	DB_FIELD( EffectTypeRecord, value3 ),
	DB_FIELD( EffectTypeRecord, value4 ),
	DB_FIELD( EffectTypeRecord, value5 ),
	DB_FIELD( EffectTypeRecord, value6 ),
	DB_FIELD( EffectTypeRecord, value7 ),
	DB_FIELD( EffectTypeRecord, value8 ),
	DB_FIELD( EffectTypeRecord, value9 ),
};
// Two strings and nine values make 11 entries. The last one, value9, selects the effect pool.
DB_ROW_CLASS( EffectTypeRecord, EffectTypeRecord_Fields, 11 )

static const DbField TwoNameTwelveValueRecord_Fields[] = {
	DB_FIELD( TwoNameTwelveValueRecord, string1 ),
	DB_FIELD( TwoNameTwelveValueRecord, string2 ),
	DB_FIELD( TwoNameTwelveValueRecord, value1 ),
	DB_FIELD( TwoNameTwelveValueRecord, value2 ),
	DB_FIELD( TwoNameTwelveValueRecord, value3 ),
	DB_FIELD( TwoNameTwelveValueRecord, value4 ),
	DB_FIELD( TwoNameTwelveValueRecord, value5 ),
	DB_FIELD( TwoNameTwelveValueRecord, value6 ),
	DB_FIELD( TwoNameTwelveValueRecord, value7 ),
	DB_FIELD( TwoNameTwelveValueRecord, value8 ),
	DB_FIELD( TwoNameTwelveValueRecord, value9 ),
	DB_FIELD( TwoNameTwelveValueRecord, value10 ),
	DB_FIELD( TwoNameTwelveValueRecord, value11 ),
	DB_FIELD( TwoNameTwelveValueRecord, value12 ),
};
// The longest table in this group: two strings and twelve values, 14 entries.
DB_ROW_CLASS( TwoNameTwelveValueRecord, TwoNameTwelveValueRecord_Fields, 14 )

static const DbField TwoNameValueNameRecord_Fields[] = {
	DB_FIELD( TwoNameValueNameRecord, string1 ),
	DB_FIELD( TwoNameValueNameRecord, string2 ),
	DB_FIELD( TwoNameValueNameRecord, value1 ),
	DB_FIELD( TwoNameValueNameRecord, string3 ),
};
// value1 stands between the second and third strings, so string3 is the fourth entry.
// TwoNameTwoValueRecord also has 4 entries, but its fourth is a number.
DB_ROW_CLASS( TwoNameValueNameRecord, TwoNameValueNameRecord_Fields, 4 )
