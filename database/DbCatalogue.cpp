/*
 * Maps each table number to the row class that parses it, the width of its rows in the file and
 * the array length its readers count on. An entry's position is its table number, so inserting,
 * removing or swapping a line shifts every table after it. The accessors in DatLoader.h cast a
 * table's array to a row class of their own choosing and step by that class's size, so the class
 * here and the one in the accessor must change together. Entries hold the address of a Schema
 * function rather than a schema, which is obtained only when that function is called.
 */
#include "database/DbCatalogue.h"

#include "database/ValueRecords.h"
#include "database/NamedRecords.h"
#include "database/UnitTypeRecord.h"
#include "database/MapTypeRecords.h"
#include "database/RulesRecords.h"
#include "database/EffectRecords.h"

/*
================
The catalogue: table t's row class, its field count in the file (id and flag
included) and the rows its callers walk (0 for tables that nothing reads).
================
*/
// clang-format off
static const DbTableInfo s_tables[DB_NUM_TABLES] = {
	{ &NameThreeValueRecord::Schema,            6,	0 },
	{ &NameTwoValueRecord::Schema,              5,	0 },
	{ &ModelRecord::Schema,                     8,	1 },	// GetModelRecord
	{ &NameTwoValueRecord::Schema,              5,	0 },
	{ &NameTwoValueRecord::Schema,              5,	0 },
	{ &NameTwoValueRecord::Schema,              5,	0 },
	{ &EffectTypeRecord::Schema,                13,	1 },	// GetEffectType
	{ &NameThreeValueRecord::Schema,            6,	0 },
	{ &TwoValueNameThreeValueRecord::Schema,    8,	50 },	// GetTable8Row
	{ &TwoValueNameThreeValueRecord::Schema,    8,	1017 },	// GetTable9Row
	{ &NameThreeValueRecord::Schema,            6,	0 },
	{ &NameFourValueRecord::Schema,             7,	1 },	// GetTable11Row
	{ &NameTwoValueRecord::Schema,              5,	0 },
	{ &NameTwoValueRecord::Schema,              5,	85 },	// GetTable13Row
	{ &NameThreeValueRecord::Schema,            6,	0 },
	{ &NameTwoValueRecord::Schema,              5,	4 },	// GetTable15Row
	{ &NameFourValueRecord::Schema,             7,	1 },	// GetWeatherRow
	{ &NameThreeValueRecord::Schema,            6,	51 },	// GetTable17Row
	{ &NameFourValueRecord::Schema,             7,	2 },	// GetPathCategory
	{ &SideRecord::Schema,                      71,	3 },	// GetSideRecord
	{ &ThreeValueRecord::Schema,                5,	10 },	// GetPlayerColor
	{ &KeyBindingRecord::Schema,                10,	242 },	// GetKeyBinding
	{ &UnitResponseRecord::Schema,              27,	764 },	// GetUnitResponse
	{ &DialogueActorRecord::Schema,             9,	1 },	// GetDialogueActor
	{ &UnitTypeRecord::Schema,                  157,	80 },	// GetUnitType
	{ &BuildingTypeRecord::Schema,              94,	42 },	// GetBuildingType
	{ &BattleGearTypeRecord::Schema,            24,	60 },	// GetBattleGearType
	{ &UnitGeneratorTypeRecord::Schema,         22,	1 },	// GetTable27Row
	{ &TechniqueTypeRecord::Schema,             52,	69 },	// GetTechniqueType
	{ &WeaponTypeRecord::Schema,                34,	1 },	// GetWeaponType
	{ &NameTwentyValueRecord::Schema,           23,	388 },	// GetSoundDefinition
	{ &GameConstantsRecord::Schema,             77,	1 },	// GetGameConstants
	{ &IdRecord::Schema,                        2,	0 },
	{ &ObjectTypeRecord::Schema,                132,	562 },	// GetObjectType
	{ &TwentyValueRecord::Schema,               22,	18 },	// GetTable34Row
	{ &IdRecord::Schema,                        2,	0 },
	{ &IdRecord::Schema,                        2,	0 },
	{ &NameRecord::Schema,                      3,	0 },
	{ &NameFourValueRecord::Schema,             7,	0 },
	{ &IdRecord::Schema,                        2,	0 },
	{ &TwoValueRecord::Schema,                  4,	10 },	// GetTable40Row
	{ &NameRecord::Schema,                      3,	0 },
	{ &TwoNameValueRecord::Schema,              5,	0 },
	{ &TwoNameTwoValueRecord::Schema,           6,	32 },	// GetTable43Row
	{ &NameRecord::Schema,                      3,	0 },
	{ &NameRecord::Schema,                      3,	0 },
	{ &WeatherTypeRecord::Schema,               18,	1 },	// GetTable46Row
	{ &IdRecord::Schema,                        2,	0 },
	{ &IdRecord::Schema,                        2,	0 },
	{ &DecalTypeRecord::Schema,                 37,	1 },	// GetDecalType
	{ &NameTwoValueRecord::Schema,              5,	0 },
	{ &IdRecord::Schema,                        2,	0 },
	{ &ElevenNameRecord::Schema,                13,	0 },
	{ &FourNameRecord::Schema,                  6,	0 },
	{ &NameFourValueRecord::Schema,             7,	0 },
	{ &NameFourValueRecord::Schema,             7,	0 },
	{ &NameThreeValueRecord::Schema,            6,	38 },	// GetTable56Row
	{ &NameNineValueRecord::Schema,             12,	1 },	// GetTable57Row
	{ &NameFourValueRecord::Schema,             7,	0 },
	{ &NameFourValueRecord::Schema,             7,	0 },
	{ &TwoNameRecord::Schema,                   4,	0 },
	{ &NameFourValueRecord::Schema,             7,	0 },
	{ &TwentyValueRecord::Schema,               22,	1 },	// GetTable62Row
	{ &IdRecord::Schema,                        2,	0 },
	{ &ThreeNameRecord::Schema,                 5,	0 },
	{ &TwoValueRecord::Schema,                  4,	0 },
	{ &TwoValueRecord::Schema,                  4,	0 },
	{ &TwoValueRecord::Schema,                  4,	0 },
	{ &TwoValueRecord::Schema,                  4,	0 },
	{ &TwoValueRecord::Schema,                  4,	0 },
	{ &TwoValueRecord::Schema,                  4,	0 },
	{ &TwoValueRecord::Schema,                  4,	0 },
	{ &NameValueRecord::Schema,                 4,	0 },
	{ &OneValueRecord::Schema,                  3,	1 },	// GetInterfaceText
	{ &TwoNameTwelveValueRecord::Schema,        16,	0 },
	{ &TwoNameThreeValueRecord::Schema,         7,	0 },
	{ &TwoNameThreeValueRecord::Schema,         7,	0 },
	{ &TwoNameThreeValueRecord::Schema,         7,	0 },
	{ &UnitResponseRecord::Schema,              27,	0 },
	{ &NameValueRecord::Schema,                 4,	0 },
	{ &NameValueRecord::Schema,                 4,	0 },
	{ &TwoValueRecord::Schema,                  4,	1 },	// GetTable81Row
	{ &NineValueRecord::Schema,                 11,	1 },	// GetTable82Row
	{ &OneValueRecord::Schema,                  3,	18 },	// GetTable83Row
	{ &ImpactRecord::Schema,                    7,	59 },	// GetImpactRecord
	{ &NameTwoValueRecord::Schema,              5,	0 },
	{ &NameTwentyValueRecord::Schema,           23,	125 },	// GetGameplayEffectType
	{ &ElevenValueRecord::Schema,               13,	29 },	// GetTable87Row
	{ &OneValueRecord::Schema,                  3,	0 },
	{ &NameValueRecord::Schema,                 4,	0 },
	{ &ValueNameRecord::Schema,                 4,	0 },
	{ &TwoValueRecord::Schema,                  4,	0 },
	{ &IdRecord::Schema,                        2,	0 },
	{ &TwoValueRecord::Schema,                  4,	1 },	// GetTable93Row
	{ &NameTwoValueRecord::Schema,              5,	0 },
	{ &NameRecord::Schema,                      3,	0 },
	{ &NameRecord::Schema,                      3,	0 },
	{ &IdRecord::Schema,                        2,	0 },
	{ &ElevenValueRecord::Schema,               13,	1 },	// GetEffectTrigger
	{ &EffectActionRecord::Schema,              42,	1 },	// GetEffectAction
	{ &OneValueRecord::Schema,                  3,	0 },
	{ &NameThreeValueRecord::Schema,            6,	0 },
	{ &NameTwoValueRecord::Schema,              5,	0 },
	{ &NameRecord::Schema,                      3,	0 },
	{ &EffectAreaRecord::Schema,                35,	1 },	// GetTable104Row
	{ &NameRecord::Schema,                      3,	0 },
	{ &TwoValueRecord::Schema,                  4,	20 },	// GetTable106Row
	{ &TwoNameThreeValueRecord::Schema,         7,	0 },
	{ &CampaignMissionRecord::Schema,           20,	21 },	// GetTable108Row
	{ &PlaceOfPowerTypeRecord::Schema,          20,	1 },	// GetPlaceOfPowerType
	{ &FourValueRecord::Schema,                 6,	400 },	// GetTable110Row
	{ &NameValueRecord::Schema,                 4,	1 },	// GetTable111Row
	{ &NameRecord::Schema,                      3,	0 },
	{ &IdRecord::Schema,                        2,	0 },
	{ &ThreeValueRecord::Schema,                5,	0 },
	{ &NameTwoValueRecord::Schema,              5,	0 },
	{ &TwoNameThreeValueRecord::Schema,         7,	0 },
	{ &TwoNameValueNameRecord::Schema,          6,	0 },
	{ &OneValueRecord::Schema,                  3,	0 },
	{ &TwoValueRecord::Schema,                  4,	0 },
	{ &BoneControllerTypeRecord::Schema,        15,	1 },	// GetBoneControllerType
	{ &OneValueRecord::Schema,                  3,	0 },
	{ &SevenValueRecord::Schema,                9,	0 },
	{ &FourValueRecord::Schema,                 6,	1 },	// GetTable123Row
	{ &NameRecord::Schema,                      3,	0 },
	{ &ThreeValueRecord::Schema,                5,	1 },	// GetTable125Row
	{ &IdRecord::Schema,                        2,	0 },
	{ &IdRecord::Schema,                        2,	0 },
	{ &NameTwentyValueRecord::Schema,           23,	1 },	// GetGlobalSpellType
	{ &NameValueRecord::Schema,                 4,	5 },	// GetTable129Row
	{ &NameThreeValueRecord::Schema,            6,	0 },
	{ &IdRecord::Schema,                        2,	0 },
	{ &WarPartyTypeRecord::Schema,              33,	16 },	// GetTable132Row
	{ &IdRecord::Schema,                        2,	0 },
	{ &FiveValueNameValueRecord::Schema,        9,	0 },
	{ &TwoValueRecord::Schema,                  4,	1 },	// GetDifficultyLevel
	{ &OneValueRecord::Schema,                  3,	1 },	// GetTable136Row
	{ &StatsScreenAwardRecord::Schema,          8,	13 },	// GetStatsScreenAward
	{ &IdRecord::Schema,                        2,	0 },
	{ &TwoValueRecord::Schema,                  4,	1 },	// GetHandicap
	{ &IdRecord::Schema,                        2,	0 },
	{ &OneValueRecord::Schema,                  3,	1 },	// GetTable141Row
	{ &OneValueRecord::Schema,                  3,	1 },	// GetTable142Row
	{ &NameValueRecord::Schema,                 4,	0 },
	{ &FourValueRecord::Schema,                 6,	108 },	// GetTable144Row
	{ &OneValueRecord::Schema,                  3,	1 },	// GetTable145Row
	{ &IdRecord::Schema,                        2,	0 },
};
// clang-format on

/*
================
DbGetTableInfo

Returns the catalogue entry of table t (0 to DB_NUM_TABLES - 1).
================
*/
const DbTableInfo &DbGetTableInfo( int table ) {
	// The index is not checked, so the caller must keep it within 0 to 146; 147 would already read
	// past the array. The reference points into static constant data, so it stays valid for the
	// whole run and nobody frees it. For example, table 24 yields UnitTypeRecord with 157 file
	// fields, which is the id, the flag and 155 fields for the schema to describe, and a minimum
	// of 80 rows: a file with 70 unit types still needs an array of 80, the last ten absent.
	return s_tables[table];
}
