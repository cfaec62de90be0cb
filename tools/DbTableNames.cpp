/*
 * Turns a table index into the base name that DbWriter.cpp uses for the CSV source, the table
 * file, the main file's list and its error messages. A name's position in the array is its table
 * index, so inserting or reordering entries moves data to another table. The array counts from 0
 * with six names to a line: index 86 is the third name of the fifteenth line,
 * "GameplayEffectTypes".
 */
#include "tools/DbWriter.h"

/*
================
The table files' names in list order: the names of the sample database. The
game holds none of them; the main file lists them.
================
*/
static const char * const s_tableNames[DB_NUM_TABLES] = {
    "Table000", "Table001", "Models", "Table003", "Table004", "Table005",
    "EffectTypes", "Table007", "Table008", "Table009", "Table010", "Table011",
    "Table012", "Table013", "Table014", "Table015", "Weather", "Table017",
    "PathCategories", "Sides", "PlayerColors", "KeyBindings", "UnitResponses", "DialogueActors",
    "UnitTypes", "BuildingTypes", "BattleGearTypes", "UnitGeneratorTypes", "TechniqueTypes", "WeaponTypes",
    "SoundDefinitions", "GameConstants", "Table032", "ObjectTypes", "Table034", "Table035",
    "Table036", "Table037", "Table038", "Table039", "Table040", "Table041",
    "Table042", "Table043", "Table044", "Table045", "Table046", "Table047",
    "Table048", "DecalTypes", "Table050", "Table051", "Table052", "Table053",
    "Table054", "Table055", "Table056", "Table057", "Table058", "Table059",
    "Table060", "Table061", "Table062", "Table063", "Table064", "Table065",
    "Table066", "Table067", "Table068", "Table069", "Table070", "Table071",
    "Table072", "InterfaceTexts", "Table074", "Table075", "Table076", "Table077",
    "Table078", "Table079", "Table080", "Table081", "Table082", "Table083",
    "Impacts", "Table085", "GameplayEffectTypes", "Table087", "Table088", "Table089",
    "Table090", "Table091", "Table092", "Table093", "Table094", "Table095",
    "Table096", "Table097", "EffectTriggers", "EffectActions", "Table100", "Table101",
    "Table102", "Table103", "EffectAreas", "Table105", "Table106", "Table107",
    "CampaignMissions", "PlacesOfPower", "Table110", "Table111", "Table112", "Table113",
    "Table114", "Table115", "Table116", "Table117", "Table118", "Table119",
    "Table120", "Table121", "Table122", "Table123", "Table124", "Table125",
    "Table126", "Table127", "GlobalSpellTypes", "Table129", "Table130", "Table131",
    "WarPartyTypes", "Table133", "Table134", "DifficultyLevels", "Table136", "StatsScreenAwards",
    "Table138", "Handicaps", "Table140", "KeyCodes", "ModifierCodes", "Table143",
    "Table144", "Table145", "Table146",
};

/*
================
DbGetTableName
================
*/
const char * DbGetTableName( int table ) {
    // The index is not range-checked and must lie from 0 to DB_NUM_TABLES - 1. If DB_NUM_TABLES
    // grows, the array needs a name for each new table, since missing entries become null
    // pointers, from which the std::string in DbWriteDatabase cannot be built.
    return s_tableNames[table];
}
