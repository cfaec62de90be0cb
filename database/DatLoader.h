#ifndef QZ_DATABASE_DATLOADER_H
#define QZ_DATABASE_DATLOADER_H

#include <cstdint>

#include "database/DbCatalogue.h"
#include "database/ValueRecords.h"
#include "database/NamedRecords.h"
#include "database/UnitTypeRecord.h"
#include "database/MapTypeRecords.h"
#include "database/RulesRecords.h"
#include "database/EffectRecords.h"

/*
===============================================================================

	DatLoader

	The rules database: one main file ("Database\Korvo.tzp", versions 100 to
	102) listing 147 table files (the listed name plus ".tzr" in the main
	file's folder, versions 100 to 106). Load reads every table into one array
	of typed rows; Unload frees them. Between the two the rows are read-only and
	game code reaches them only through the accessors below: the row at an
	index of its table, with no check of the index or of the present flag.

	A failed load returns false and keeps what it had read until the next Load
	or Unload; g_DatabaseLoaded stays false.

	Each table file is read into memory once and its rows are parsed from
	there, so reading a field is no system call. Counts, positions and string
	lengths are checked against the bytes that remain; a table may hold at most
	DB_MAX_TABLE_ROWS rows.

===============================================================================
*/

const uint32_t DB_MAX_TABLE_ROWS = 65536;

extern DatabaseRecord *g_DatabaseTables[DB_NUM_TABLES];		  // table t's rows, or null
extern uint32_t		   g_DatabaseRowCounts[DB_NUM_TABLES];	  // rows read from table t's file
extern uint32_t		   g_DatabaseTableLengths[DB_NUM_TABLES]; // rows in table t's array: the count, raised to the callers' walk
extern bool			   g_DatabaseLoaded;
extern Q_String		   g_DatabasePath;
extern Q_String		  *g_DatabaseTableNames;	// names from the main file, in list order
extern Q_String		  *g_DatabaseTablePaths;	// the full path of each table file
extern uint32_t		   g_DatabaseNumTableFiles; // entries of the two lists

class DatLoader {
public:
	// Unloads, then reads the main file at path and every table; true when all loaded.
	static bool Load( const Q_String &path );
	// Frees everything a load created.
	static void Unload();
	// Reads the main file at path and, through it, every table.
	static bool OpenDatabase( const Q_String &path );
	// Reads the table list of the open main file, builds names and paths, loads the tables.
	static bool ReadTableList( Q_File &file );

	// The accessors: the row at index of the table, unchecked.
	static const ModelRecord				  *GetModelRecord( int index ) { return Row<ModelRecord>( 2, index ); }
	static const EffectTypeRecord			  *GetEffectType( int index ) { return Row<EffectTypeRecord>( 6, index ); }
	static const TwoValueNameThreeValueRecord *GetTable8Row( int index ) { return Row<TwoValueNameThreeValueRecord>( 8, index ); }
	static const TwoValueNameThreeValueRecord *GetTable9Row( int index ) { return Row<TwoValueNameThreeValueRecord>( 9, index ); }
	static const NameFourValueRecord		  *GetTable11Row( int index ) { return Row<NameFourValueRecord>( 11, index ); }
	static const NameTwoValueRecord			  *GetTable13Row( int index ) { return Row<NameTwoValueRecord>( 13, index ); }
	static const NameTwoValueRecord			  *GetTable15Row( int index ) { return Row<NameTwoValueRecord>( 15, index ); }
	static const NameFourValueRecord		  *GetWeatherRow( int index ) { return Row<NameFourValueRecord>( 16, index ); }
	static const NameThreeValueRecord		  *GetTable17Row( int index ) { return Row<NameThreeValueRecord>( 17, index ); }
	static const NameFourValueRecord		  *GetPathCategory( int index ) { return Row<NameFourValueRecord>( 18, index ); }
	static const SideRecord					  *GetSideRecord( int index ) { return Row<SideRecord>( 19, index ); }
	static const ThreeValueRecord			  *GetPlayerColor( int index ) { return Row<ThreeValueRecord>( 20, index ); }
	static const KeyBindingRecord			  *GetKeyBinding( int index ) { return Row<KeyBindingRecord>( 21, index ); }
	static const UnitResponseRecord			  *GetUnitResponse( int index ) { return Row<UnitResponseRecord>( 22, index ); }
	static const DialogueActorRecord		  *GetDialogueActor( int index ) { return Row<DialogueActorRecord>( 23, index ); }
	static const UnitTypeRecord				  *GetUnitType( int index ) { return Row<UnitTypeRecord>( 24, index ); }
	static const BuildingTypeRecord			  *GetBuildingType( int index ) { return Row<BuildingTypeRecord>( 25, index ); }
	static const BattleGearTypeRecord		  *GetBattleGearType( int index ) { return Row<BattleGearTypeRecord>( 26, index ); }
	static const UnitGeneratorTypeRecord	  *GetTable27Row( int index ) { return Row<UnitGeneratorTypeRecord>( 27, index ); }
	static const TechniqueTypeRecord		  *GetTechniqueType( int index ) { return Row<TechniqueTypeRecord>( 28, index ); }
	static const WeaponTypeRecord			  *GetWeaponType( int index ) { return Row<WeaponTypeRecord>( 29, index ); }
	static const NameTwentyValueRecord		  *GetSoundDefinition( int index ) { return Row<NameTwentyValueRecord>( 30, index ); }
	static const GameConstantsRecord		  *GetGameConstants( int index ) { return Row<GameConstantsRecord>( 31, index ); }
	static const ObjectTypeRecord			  *GetObjectType( int index ) { return Row<ObjectTypeRecord>( 33, index ); }
	static const TwentyValueRecord			  *GetTable34Row( int index ) { return Row<TwentyValueRecord>( 34, index ); }
	static const TwoValueRecord				  *GetTable40Row( int index ) { return Row<TwoValueRecord>( 40, index ); }
	static const TwoNameTwoValueRecord		  *GetTable43Row( int index ) { return Row<TwoNameTwoValueRecord>( 43, index ); }
	static const WeatherTypeRecord			  *GetTable46Row( int index ) { return Row<WeatherTypeRecord>( 46, index ); }
	static const DecalTypeRecord			  *GetDecalType( int index ) { return Row<DecalTypeRecord>( 49, index ); }
	static const NameThreeValueRecord		  *GetTable56Row( int index ) { return Row<NameThreeValueRecord>( 56, index ); }
	static const NameNineValueRecord		  *GetTable57Row( int index ) { return Row<NameNineValueRecord>( 57, index ); }
	static const TwentyValueRecord			  *GetTable62Row( int index ) { return Row<TwentyValueRecord>( 62, index ); }
	static const OneValueRecord				  *GetInterfaceText( int index ) { return Row<OneValueRecord>( 73, index ); }
	static const TwoValueRecord				  *GetTable81Row( int index ) { return Row<TwoValueRecord>( 81, index ); }
	static const NineValueRecord			  *GetTable82Row( int index ) { return Row<NineValueRecord>( 82, index ); }
	static const OneValueRecord				  *GetTable83Row( int index ) { return Row<OneValueRecord>( 83, index ); }
	static const ImpactRecord				  *GetImpactRecord( int index ) { return Row<ImpactRecord>( 84, index ); }
	static const NameTwentyValueRecord		  *GetGameplayEffectType( int index ) { return Row<NameTwentyValueRecord>( 86, index ); }
	static const ElevenValueRecord			  *GetTable87Row( int index ) { return Row<ElevenValueRecord>( 87, index ); }
	static const TwoValueRecord				  *GetTable93Row( int index ) { return Row<TwoValueRecord>( 93, index ); }
	static const ElevenValueRecord			  *GetEffectTrigger( int index ) { return Row<ElevenValueRecord>( 98, index ); }
	static const EffectActionRecord			  *GetEffectAction( int index ) { return Row<EffectActionRecord>( 99, index ); }
	static const EffectAreaRecord			  *GetTable104Row( int index ) { return Row<EffectAreaRecord>( 104, index ); }
	static const TwoValueRecord				  *GetTable106Row( int index ) { return Row<TwoValueRecord>( 106, index ); }
	static const CampaignMissionRecord		  *GetTable108Row( int index ) { return Row<CampaignMissionRecord>( 108, index ); }
	static const PlaceOfPowerTypeRecord		  *GetPlaceOfPowerType( int index ) { return Row<PlaceOfPowerTypeRecord>( 109, index ); }
	static const FourValueRecord			  *GetTable110Row( int index ) { return Row<FourValueRecord>( 110, index ); }
	static const NameValueRecord			  *GetTable111Row( int index ) { return Row<NameValueRecord>( 111, index ); }
	static const BoneControllerTypeRecord	  *GetBoneControllerType( int index ) { return Row<BoneControllerTypeRecord>( 120, index ); }
	static const FourValueRecord			  *GetTable123Row( int index ) { return Row<FourValueRecord>( 123, index ); }
	static const ThreeValueRecord			  *GetTable125Row( int index ) { return Row<ThreeValueRecord>( 125, index ); }
	static const NameTwentyValueRecord		  *GetGlobalSpellType( int index ) { return Row<NameTwentyValueRecord>( 128, index ); }
	static const NameValueRecord			  *GetTable129Row( int index ) { return Row<NameValueRecord>( 129, index ); }
	static const WarPartyTypeRecord			  *GetTable132Row( int index ) { return Row<WarPartyTypeRecord>( 132, index ); }
	static const TwoValueRecord				  *GetDifficultyLevel( int index ) { return Row<TwoValueRecord>( 135, index ); }
	static const OneValueRecord				  *GetTable136Row( int index ) { return Row<OneValueRecord>( 136, index ); }
	static const StatsScreenAwardRecord		  *GetStatsScreenAward( int index ) { return Row<StatsScreenAwardRecord>( 137, index ); }
	static const TwoValueRecord				  *GetHandicap( int index ) { return Row<TwoValueRecord>( 139, index ); }
	static const OneValueRecord				  *GetTable141Row( int index ) { return Row<OneValueRecord>( 141, index ); }
	static const OneValueRecord				  *GetTable142Row( int index ) { return Row<OneValueRecord>( 142, index ); }
	static const FourValueRecord			  *GetTable144Row( int index ) { return Row<FourValueRecord>( 144, index ); }
	static const OneValueRecord				  *GetTable145Row( int index ) { return Row<OneValueRecord>( 145, index ); }

private:
	template <class R>
	static const R *Row( int table, int index ) { return static_cast<const R *>( g_DatabaseTables[table] ) + index; }
};

// Loads tables 0 to 146 from the paths of the table list, in that order.
bool LoadDatabaseTables();

#endif
