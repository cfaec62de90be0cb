#include <algorithm>
#include <gtest/gtest.h>

#include "tests/tools/EnginePath.h"
#include "tests/tools/SampleDataSet.h"
#include "qz/SourceDir.h"

#include "base/Q_ArchiveList.h"
#include "base/Q_Archive.h"
#include "base/Q_ByteReader.h"
#include "base/Q_PathString.h"
#include "base/Q_TextTable.h"
#include "database/DatLoader.h"
#include "platform/win/Profile.h"
#include "tools/DbCsv.h"
#include "tools/DbWriter.h"
#include "tools/SampleBridge.h"
#include "tools/SampleData.h"
#include "tools/SampleLevel.h"
#include "terrain/Q_TerrainList.h"
#include "terrain/Q_WaterList.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/data/Regions.h"
#include "app/GameClock.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/ResourceArchives.h"
#include "pathing/PathingLevel.h"
#include "terrain/TimeOfDay.h"
#include "world/CorruptionSetUp.h"
#include "world/Level.h"
#include "world/LevelSetUp.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path ContentFolder() {
	return fs::path( QZ_SOURCE_DIR ) / "content";
}

// The engine path (backslashes) of a host path.

void WriteText( const fs::path &path, const std::string &text ) {
	fs::create_directories( path.parent_path() );
	std::ofstream( path, std::ios::binary ) << text;
}

class SampleDataTest : public testing::Test {
protected:
	void SetUp() override {
		static int serial = 0;
		dir = fs::temp_directory_path() /
			  ( "qz_sample_" + std::to_string( std::random_device{}() ) + "_" + std::to_string( serial++ ) );
		fs::create_directories( dir );
	}
	void TearDown() override {
		ShutdownTextTables();
		InitTextTablePool();
		DatLoader::Unload();
		CloseAllArchives();
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}
	// Builds the data set from the repository's content into the temporary folder.
	void Build() {
		std::string error;
		ASSERT_TRUE( BuildSampleData( ContentFolder().string(), dir.string(), error ) ) << error;
	}
	// The same data set as the build wrote it once with the same function for every test (built here where there is
	// none): for the tests that read a built set and are not about building it.
	void Built() {
		std::string error;
		ASSERT_TRUE( CopySampleData( dir.string(), error ) ) << error;
	}
	fs::path dir;
};

} // namespace

// Every archive start-up opens is there and opens; the text archive holds all 57 tables.
TEST_F( SampleDataTest, EveryArchiveOpens ) {
	Build();
	for ( int i = 0; i < SAMPLE_NUM_ARCHIVES; i++ ) {
		const fs::path	host = dir / SampleArchivePath( i );
		Q_ArchiveHandle handle = OpenArchive( EnginePathOf( host ), false );
		ASSERT_NE( handle, nullptr ) << host;
		const uint32_t	  entries = GetArchiveFromHandle( handle )->GetNumEntries();
		const std::string kind = SampleArchiveKind( i );
		// The swordsman's definition at entry 1, the banner pole's at 23, the sword's at 25 (its blade mesh at
		// entry 2) and the move-queue markers' at 333 and 334, the swordsman's skeleton at entry 0,
		// its body and banner meshes and weights at entries 0 and 1; the hall's definition, skeleton, body and
		// weights at entries 10; the sample textures up to index 32 (gaps unused), the weather's and the sky's
		// up to 1579, the terrain's detail textures up to 2577; seven sample materials, then the sky dome's at
		// entry 18; the map objects' definitions at entries 18 to 22 with the trees' skeletons, bodies and weights
		// and the others' box meshes; the stone wall's definition at entry 26; the bridge's definition and deck mesh at entries 30; the ram's skeleton, body and weights at 31, the
		// gate's box mesh at 32; the move-queue markers' definitions at
		// entries 333 and 334; the flag pole's skeleton and box mesh at 34 and its banner at Cloths entry 0.
		// clang-format off
		const uint32_t	  expected = kind == "Models"						? 335u // the move-queue markers' at 333 and 334
								   : kind == "Meshes"						? 45u  // the buildings' walls at entries 40 to 44
								   : kind == "Skeletons"					? 35u  // the flag pole's at entry 34
								   : kind == "Weights"						? 32u  // the battering ram's at entry 31
								   : kind == "Cloths"						? 1u   // the flag pole's banner
								   : kind == "Levels" ? 7u // the sample level, the skirmish level, its open variant, the menu scene, the tutorials' level, the duel and the campaign's second mission
								   : kind == "MeshPathLookups" ? 1u
								   : kind == "Textures"	 ? 2578u
								   : kind == "Materials" ? 19u
								   : kind == "UVAs"		 ? 1280u // the grass blades' at entry 119, the effects' at 120 to 123, the group digits at 847 to 856, the minimap's at 882 to 964, the icon sheet's up to 1279 (below the UV cache's 1282 slots)
								   : kind == "Effects"	 ? 9u	// the sample effects
								   : kind == "TextureAnimations" ? 1u // the lake's waves
								   : kind == "Projectiles" ? 10u // arrow, spear, boulder, bolt, the catapult's three shots and ball, the spark and the skipping stone
								   : kind == "Movies" ? 2u // the intro and the title
								   : kind == "Screens" ? 79u // the loading screen at 0, the HUD's 4, 5, 10, 11, 19 to 23, 56, 57 and 73, the menus' 3, 40, 62 to 64, 66, 75, 77 and 78
								   : kind == "Fonts" ? 4u // the interface fonts
								   : kind == "Cursors" ? 85u // a cursor of every kind
														 : 0u;
		// clang-format on
		if ( kind == "SoundEffects" || kind == "SpeechFX" || kind == "Dialogue" || kind == "Music" ) {
			CloseArchive( handle );
			continue;
		} // the sound tests check these
		EXPECT_EQ( entries, i == SAMPLE_TEXT_ARCHIVE ? SAMPLE_NUM_TEXT_TABLES : expected ) << host;
		CloseArchive( handle );
	}
	EXPECT_EQ( SampleArchivePath( 0 ), "Archives/Levels_Demo.ZAR" );
	EXPECT_EQ( SampleArchivePath( SAMPLE_TEXT_ARCHIVE ), "Archives/Text_Demo.ZAR" );
	EXPECT_EQ( SampleArchivePath( SAMPLE_NUM_ARCHIVES - 1 ), "Archives/Movies_Demo.ZAR" );
}

// Entry 0 of the lookup archive holds the sample bridge's route tables, and they load onto its deck.
TEST_F( SampleDataTest, MeshPathLookupsEntryZeroIsTheBridgeDeck ) {
	Built();
	int lookups = -1;
	for ( int i = 0; i < SAMPLE_NUM_ARCHIVES; i++ ) {
		if ( std::string( SampleArchiveKind( i ) ) == "MeshPathLookups" ) {
			lookups = i;
		}
	}
	ASSERT_GE( lookups, 0 );
	Q_ArchiveHandle handle = OpenArchive( EnginePathOf( dir / SampleArchivePath( lookups ) ), false );
	ASSERT_NE( handle, nullptr );
	Q_Archive			 *archive = GetArchiveFromHandle( handle );
	const Q_ArchiveEntry *entry = archive->GetEntry( 0 );
	ASSERT_NE( entry, nullptr );
	std::vector<uint8_t> bytes( entry->size );
	ASSERT_TRUE( archive->ReadEntryData( 0, bytes.data(), static_cast<uint32_t>( bytes.size() ) ) );
	CloseArchive( handle );
	EXPECT_EQ( bytes, SampleBridgeRouteTables() );
	StaticObstacle deck;
	ASSERT_TRUE( deck.Build( SampleBridgeDeck(), nullptr, Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ), Q_Quaternion() ) );
	Q_ByteReader reader( bytes.data(), static_cast<uint32_t>( bytes.size() ) );
	EXPECT_TRUE( deck.LoadRouteTables( reader ) );
}

// Every text of every source file is found in its table; a table without a source loads empty.
TEST_F( SampleDataTest, TextTablesHoldTheirSources ) {
	Built();
	Q_ArchiveHandle text = OpenArchive( EnginePathOf( dir / SampleArchivePath( SAMPLE_TEXT_ARCHIVE ) ), false );
	ASSERT_NE( text, nullptr );
	InitTextTablePool();
	InitTextTables( SAMPLE_NUM_TEXT_TABLES, text );

	std::vector<bool> sourced( SAMPLE_NUM_TEXT_TABLES, false );
	int				  files = 0;
	for ( const fs::directory_entry &entry : fs::directory_iterator( ContentFolder() / "text" ) ) {
		if ( entry.path().extension() != ".csv" ) {
			continue;
		}
		files++;
		const uint32_t number = static_cast<uint32_t>( std::stoul( entry.path().filename().string() ) );
		ASSERT_LT( number, SAMPLE_NUM_TEXT_TABLES );
		sourced[number] = true;
		std::string csv;
		DbCsvTable	source;
		std::string error;
		ASSERT_TRUE( DbReadText( entry.path().string(), csv ) );
		ASSERT_TRUE( DbParseCsv( csv, source, error ) ) << error;
		Q_TextTableHandle handle = Q_TextTable::Acquire( number );
		ASSERT_NE( handle, nullptr ) << number;
		Q_TextTable *table = Q_List<Q_TextTable>::GetNodeData( handle );
		EXPECT_EQ( table->GetNumEntries(), source.rows.size() );
		for ( const std::vector<std::string> &row : source.rows ) {
			Q_String found;
			ASSERT_TRUE( table->GetText( static_cast<uint32_t>( std::stoul( row[0], nullptr, 0 ) ), found ) ) << row[0];
			std::u16string expected;
			ASSERT_TRUE( DbUtf8ToUtf16( row[1], expected ) );
			EXPECT_EQ( std::u16string( found.GetBuffer(), found.GetLength() ), expected ) << row[0];
		}
		Q_TextTable::Release( handle );
	}
	EXPECT_GT( files, 0 );
	for ( uint32_t n = 0; n < SAMPLE_NUM_TEXT_TABLES; n++ ) {
		if ( !sourced[n] ) {
			Q_TextTableHandle handle = Q_TextTable::Acquire( n );
			ASSERT_NE( handle, nullptr ) << n;
			EXPECT_EQ( Q_List<Q_TextTable>::GetNodeData( handle )->GetNumEntries(), 0u );
			Q_TextTable::Release( handle );
		}
	}
	CloseArchive( text );
}

// Key names are the texts of table 30 by scan code (modifier names at 300 to 306), so that table holds nothing
// else; the interface's texts, whose fixed ids (the defeat message 17, the fire alerts 14 and 16, the completed
// objective 31) fall among the scan codes, are table 29's.
TEST_F( SampleDataTest, KeyNamesAndInterfaceTextsKeepToTheirOwnTables ) {
	Built();
	Q_ArchiveHandle text = OpenArchive( EnginePathOf( dir / SampleArchivePath( SAMPLE_TEXT_ARCHIVE ) ), false );
	ASSERT_NE( text, nullptr );
	InitTextTablePool();
	InitTextTables( SAMPLE_NUM_TEXT_TABLES, text );
	Q_TextTableHandle keys = Q_TextTable::Acquire( 30 ), interface = Q_TextTable::Acquire( 29 );
	ASSERT_NE( keys, nullptr );
	ASSERT_NE( interface, nullptr );
	const auto textOf = []( Q_TextTableHandle table, uint32_t id ) {
		Q_String found;
		return Q_List<Q_TextTable>::GetNodeData( table )->GetText( id, found ) ? std::string( found.GetNarrow() ) : std::string( "(none)" );
	};
	const struct {
		uint32_t	id;
		const char *key;
	} keyCases[] = { { 1, "Esc" }, { 14, "Backspace" }, { 16, "Q" }, { 17, "W" }, { 31, "S" }, { 57, "Space" }, { 60, "F2" }, { 200, "Up" }, { 302, "Ctrl+Shift" }, { 306, "Shift" } };
	for ( const auto &c : keyCases ) {
		EXPECT_EQ( textOf( keys, c.id ), c.key ) << c.id;
	}
	EXPECT_EQ( textOf( interface, 17 ), "You have been defeated." );
	EXPECT_EQ( textOf( interface, 31 ), "Objective complete:" );
	for ( uint32_t id : { 14u, 16u } ) {
		EXPECT_NE( textOf( interface, id ), "(none)" ) << "fire alert " << id;
	}
	Q_TextTable::Release( keys );
	Q_TextTable::Release( interface );
	CloseArchive( text );
}

// The rules database loads with its game constants row, and Korvo.ini holds the video state.
TEST_F( SampleDataTest, DatabaseAndSettingsLoad ) {
	Built();
	ASSERT_TRUE( DatLoader::Load( EnginePathOf( dir / "Database" / "Korvo.tzp" ) ) );
	EXPECT_TRUE( g_DatabaseLoaded );
	ASSERT_NE( DatLoader::GetGameConstants( 0 ), nullptr );
	EXPECT_TRUE( DatLoader::GetGameConstants( 0 )->IsPresent() );

	const std::string ini = EnginePathOf( dir / "Korvo.ini" ).GetNarrow();
	EXPECT_EQ( win::GetPrivateProfileInt( "VideoState", "Width", 0, ini.c_str() ), 1024u );
	EXPECT_EQ( win::GetPrivateProfileInt( "VideoState", "Height", 0, ini.c_str() ), 768u );
	EXPECT_EQ( win::GetPrivateProfileInt( "VideoState", "Depth", 0, ini.c_str() ), 32u );
}

// The decal types the units, sides and buildings name are rows of the decal table: every unit type casts the unit
// shadow (not the selection ring, type 0); each side names its build radius, power circle and its look; the halls
// lay a ground patch, other buildings none (-1); the Night Totem is always drawn translucent.
TEST_F( SampleDataTest, UnitsSidesAndBuildingsNameTheirDecalTypes ) {
	Built();
	ASSERT_TRUE( DatLoader::Load( EnginePathOf( dir / "Database" / "Korvo.tzp" ) ) );
	const auto decalName = []( int32_t type ) -> std::string {
		const DecalTypeRecord *row = type >= 0 ? DatLoader::GetDecalType( type ) : nullptr;
		return row != nullptr && row->IsPresent() ? row->field3.GetNarrow() : std::string( "(none)" );
	};
	for ( int32_t t = 0; t < 80; t++ ) {
		const UnitTypeRecord *row = DatLoader::GetUnitType( t );
		if ( row != nullptr && row->IsPresent() ) {
			EXPECT_EQ( decalName( row->field89 ), "Unit shadow" ) << "unit type " << t;
		}
	}
	for ( int32_t side : { 1, 2 } ) {
		const SideRecord *row = DatLoader::GetSideRecord( side );
		ASSERT_NE( row, nullptr );
		EXPECT_EQ( decalName( row->field4 ), "Build radius" ) << side;
		EXPECT_EQ( decalName( row->field11 ), "Power circle" ) << side;
		EXPECT_EQ( decalName( row->field13 ), "Power circle look" ) << side;
	}
	const struct {
		int32_t		type;
		const char *ground;
		bool		translucent;
	} buildings[] = { { 0, "Ground patch", false }, { 4, "Ground patch", false }, { 2, "(none)", false }, { 7, "(none)", true } };
	for ( const auto &b : buildings ) {
		const BuildingTypeRecord *row = DatLoader::GetBuildingType( b.type );
		ASSERT_NE( row, nullptr );
		EXPECT_EQ( decalName( row->field86 ), b.ground ) << "building type " << b.type;
		EXPECT_EQ( row->field87 != 0, b.translucent ) << "building type " << b.type;
	}
	DatLoader::Unload();
}

// Building again rewrites the data but keeps a display mode the game saved.
TEST_F( SampleDataTest, RebuildKeepsSavedVideoState ) {
	Built();
	const std::string ini = EnginePathOf( dir / "Korvo.ini" ).GetNarrow();
	ASSERT_TRUE( win::WritePrivateProfileString( "VideoState", "Width", "1280", ini.c_str() ) );
	fs::remove( dir / SampleArchivePath( 3 ) );
	Build();
	EXPECT_TRUE( fs::exists( dir / SampleArchivePath( 3 ) ) );
	EXPECT_EQ( win::GetPrivateProfileInt( "VideoState", "Width", 0, ini.c_str() ), 1280u );
}

// The data set starts with the profile "Player" current; building again keeps a profile the game changed.
TEST_F( SampleDataTest, ThePlayerProfileIsCurrentAndKeptAcrossBuilds ) {
	Built();
	const fs::path profile = dir / "PlayerProfiles" / "profilePlayer.svk";
	ASSERT_TRUE( fs::exists( profile ) );
	ASSERT_TRUE( fs::exists( dir / "PlayerProfiles" / "profiles.dat" ) );
	{
		std::ofstream grown( profile, std::ios::binary | std::ios::app );
		grown << "x";
	}
	const uintmax_t size = fs::file_size( profile );
	Build();
	EXPECT_EQ( fs::file_size( profile ), size );
}

// Faulty text sources fail with a message naming the file, before anything is written.
TEST_F( SampleDataTest, RejectsBadTextSources ) {
	struct Case {
		const char *name;
		const char *fileName;
		const char *text;
		const char *message;
	};
	const Case cases[] = {
		{ "no number", "Game.csv", "id,text\n1,a\n", "Game.csv: the name must start" },
		{ "no separator", "28Game.csv", "id,text\n1,a\n", "28Game.csv: the name must start" },
		{ "out of range", "57_Extra.csv", "id,text\n1,a\n", "57_Extra.csv: table number out of range" },
		{ "missing column", "3_A.csv", "id,words\n1,a\n", "3_A.csv: the header must name" },
		{ "bad id", "3_A.csv", "id,text\nseven,a\n", "3_A.csv: row 1: bad id" },
		{ "empty id", "3_A.csv", "id,text\n1,a\n,b\n", "3_A.csv: row 2: bad id" },
		{ "repeated id", "3_A.csv", "id,text\n4,a\n0x4,b\n", "3_A.csv: row 2: id 0x4 occurs twice" },
		{ "malformed UTF-8", "3_A.csv", "id,text\n1,\xC3\n", "3_A.csv: row 1: malformed UTF-8" },
		{ "open quote", "3_A.csv", "id,text\n1,\"a\n", "3_A.csv: " },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		const fs::path folder = dir / c.name;
		WriteText( folder / c.fileName, c.text );
		std::vector<std::vector<uint8_t>> tables;
		std::string						  error;
		EXPECT_FALSE( BuildSampleTextTables( folder.string(), tables, error ) );
		EXPECT_EQ( error.rfind( c.message, 0 ), 0u ) << error;
	}

	const fs::path twice = dir / "twice";
	WriteText( twice / "5_A.csv", "id,text\n1,a\n" );
	WriteText( twice / "05_B.csv", "id,text\n1,b\n" );
	std::vector<std::vector<uint8_t>> tables;
	std::string						  error;
	EXPECT_FALSE( BuildSampleTextTables( twice.string(), tables, error ) );
	EXPECT_NE( error.find( "a second source of table 5" ), std::string::npos ) << error;

	EXPECT_FALSE( BuildSampleTextTables( ( dir / "missing" ).string(), tables, error ) );
	EXPECT_FALSE( BuildSampleData( ( dir / "missing" ).string(), ( dir / "out" ).string(), error ) );
	EXPECT_FALSE( error.empty() );
	EXPECT_FALSE( fs::exists( dir / "out" ) );
}

// The built levels archive holds Sample.stv, whose header and then whole file read from the archive.
TEST_F( SampleDataTest, SampleLevelLoadsFromTheLevelsArchive ) {
	Built();
	ASSERT_TRUE( DatLoader::Load( EnginePathOf( dir / "Database" / "Korvo.tzp" ) ) );
	Q_ArchiveHandle handle = OpenArchive( EnginePathOf( dir / SampleArchivePath( 0 ) ), false );
	ASSERT_NE( handle, nullptr );
	Q_String name;
	name.AssignNarrow( SAMPLE_LEVEL_NAME );
	Level level;
	{
		Q_File file;
		ASSERT_TRUE( file.OpenReadFrom( name, handle ) );
		ASSERT_TRUE( level.LoadHeaderFromFile( file ) );
	}
	EXPECT_EQ( std::string( level.GetLevelName().GetNarrow() ), "Sample Valley" );
	EXPECT_EQ( level.GetMaxPlayers(), 2 );

	g_TerrainList.Init( nullptr );
	g_WaterList.Init( nullptr, nullptr );
	g_LevelServices.prepareTerrain = PrepareLevelTerrain; // not the sources an earlier game left on the terrain
	g_LevelServices.readWaterSurface = ReadLevelWaterSurface;
	g_LevelServices.releaseWaterSurface = ReleaseLevelWaterSurface;
	g_LevelServices.loadRegions = []( Regions &regions, Q_ByteReader &reader ) { return regions.Load( reader ); };
	{
		Q_File file;
		ASSERT_TRUE( file.OpenReadFrom( name, handle ) );
		EXPECT_TRUE( level.LoadFromFile( file ) );
	}
	ASSERT_NE( level.GetTerrain(), nullptr );
	ASSERT_EQ( level.GetWaterBodyCount(), 1u );
	EXPECT_EQ( std::string( level.GetWaterBody( 0 ).name.GetNarrow() ), "Lake" );
	// the two starts, the waypoints "RouteA", "RouteB" and "Pass", two spawners, "PatrolA" and "PatrolB", then the
	// mission's "BaseGate" and "WaveSpawn"
	ASSERT_EQ( level.GetMarkers().size(), 11u );
	EXPECT_EQ( level.GetMarkers()[5].kind, 2 );
	EXPECT_EQ( level.GetMarkers()[5].parameters[0].value1, 3 ); // maximum
	EXPECT_EQ( level.GetMarkers()[6].parameters[1].value1, 1 ); // ambient kind
	EXPECT_EQ( level.GetMarkers()[7].kind, 4 );
	ASSERT_EQ( level.GetNameTable().GetCount(), 19u ) << "the reader refuses a name table out of order";
	// the mission's camera records: the waypoint "Overlook", the path "Flyover", the default boundary and "GateView"
	ASSERT_EQ( level.GetCameraWaypoints().size(), 1u );
	EXPECT_EQ( std::string( level.GetName( level.GetCameraWaypoints()[0].nameIndex ).GetNarrow() ), "Overlook" );
	ASSERT_EQ( level.GetCameraPaths().size(), 1u );
	EXPECT_EQ( std::string( level.GetName( level.GetCameraPaths()[0].nameIndex ).GetNarrow() ), "Flyover" );
	ASSERT_EQ( level.GetCameraBoundaries().size(), 2u );
	EXPECT_EQ( std::string( level.GetName( level.GetCameraBoundaries()[1].nameIndex ).GetNarrow() ), "GateView" );
	EXPECT_EQ( std::string( level.GetName( level.GetMarkers()[0].nameIndex ).GetNarrow() ), "START_1" );
	EXPECT_EQ( std::string( level.GetName( level.GetMarkers()[4].nameIndex ).GetNarrow() ), "Pass" );
	EXPECT_EQ( std::string( level.GetName( level.GetMarkers()[9].nameIndex ).GetNarrow() ), "BaseGate" );
	EXPECT_EQ( std::string( level.GetName( level.GetMarkers()[10].nameIndex ).GetNarrow() ), "WaveSpawn" );
	// a dozen map objects, a free ore vein, a standing stone, the shrine, the bridge, the wall, the gate, 10
	// buildings, ten units for each player, three creatures and the flag pole
	EXPECT_EQ( level.GetPlacedRecords().size(), 52u );
	const auto spider = std::find_if( level.GetPlacedRecords().begin(), level.GetPlacedRecords().end(),
									  []( const LevelPlacedRecord &p ) { return p.kind == 0 && p.type == 10; } );
	ASSERT_NE( spider, level.GetPlacedRecords().end() ) << "the forest spider";
	EXPECT_EQ( spider->player, 9 );
	// The records the scripts find by name: the spider for the egg sac and the scout for the web, near the first
	// start, the gate the ram batters, and the free ore vein the mission refills.
	const struct {
		const char *name;
		int32_t		kind, type, player;
	} named[] = { { "EGG_SAC_1", 0, 10, 9 }, { "WEBBED_1", 0, 50, 0 }, { "GATE_1", 2, 8, -1 }, { "VEIN_1", 2, 1, 9 } };
	for ( const auto &n : named ) {
		SCOPED_TRACE( n.name );
		const auto r = std::find_if( level.GetPlacedRecords().begin(), level.GetPlacedRecords().end(), [&]( const LevelPlacedRecord &p ) {
			return p.nameIndex >= 0 && std::string( level.GetName( p.nameIndex ).GetNarrow() ) == n.name;
		} );
		ASSERT_NE( r, level.GetPlacedRecords().end() );
		EXPECT_EQ( r->kind, n.kind );
		EXPECT_EQ( r->type, n.type );
		if ( n.player >= 0 ) {
			EXPECT_EQ( r->player, n.player );
			EXPECT_LT( std::hypot( r->position.x - 40.0f, r->position.y - 40.0f ), 25.0f ) << "near the first start";
		}
	}

	// The lake's surface is the water list's one active surface, over the lake and flat at its level.
	ASSERT_EQ( g_WaterList.GetActive().GetCount(), 1u );
	EXPECT_EQ( level.GetWaterBody( 0 ).surface, static_cast<void *>( g_WaterList.GetActive().GetHeadNode() ) );
	const Q_Water &lake = *g_WaterList.GetActive().GetHead();
	EXPECT_EQ( lake.GetCellsAcross(), 32u );
	EXPECT_EQ( lake.GetCellsDown(), 32u );
	EXPECT_EQ( lake.GetLevel(), level.GetWaterBody( 0 ).level );
	ASSERT_EQ( lake.GetChannelCount(), 4u );
	const uint32_t counts[4] = { 2, 3, 2, 2 };
	for ( uint32_t i = 0; i < 4; i++ ) {
		EXPECT_EQ( lake.GetChannel( i ).GetCoordinateCount(), counts[i] ) << i;
		EXPECT_EQ( lake.GetChannel( i ).IsShared(), i != 0 ) << i;
	}
	EXPECT_EQ( lake.GetKeyedChannelCount(), 1u );
	EXPECT_EQ( lake.GetWaveCount(), 1u );
	EXPECT_TRUE( lake.GetRipples().IsEnabled() );
	EXPECT_EQ( lake.GetPatchCellsAcross(), 4u );
	EXPECT_EQ( lake.GetBlockCellsAcross(), 16u );
	// Wet cells lie in the terrain's water; dry ones have no depth.
	uint32_t wet = 0, dry = 0;
	for ( uint32_t r = 0; r < lake.GetCellsDown(); r++ ) {
		for ( uint32_t c = 0; c < lake.GetCellsAcross(); c++ ) {
			const Q_Vector p = lake.GetGridPoint( c, r );
			const bool	   isDry = ( lake.GetVertices()[c + r * lake.GetVerticesAcross()].flags & 1u ) != 0;
			( isDry ? dry : wet )++;
			if ( isDry ) {
				EXPECT_EQ( level.GetWaterDepth( p.x, p.y ), 0.0f ) << c << ", " << r;
			} else {
				EXPECT_TRUE( level.IsUnderWater( p.x, p.y ) ) << c << ", " << r;
			}
		}
	}
	EXPECT_GT( wet, 50u );
	EXPECT_GT( dry, 50u );

	level.Unload();
	EXPECT_EQ( g_WaterList.GetActive().GetCount(), 0u );
	g_LevelServices.prepareTerrain = nullptr;
	g_LevelServices.readWaterSurface = nullptr;
	g_LevelServices.releaseWaterSurface = nullptr;
	g_LevelServices.loadRegions = nullptr;
	g_WaterList.Clear();
	g_TerrainList.Clear();
	CloseArchive( handle );
}

// The game's level step on the sample: its player records and start markers reach the player
// manager, and the time of day starts with the level's settings.
TEST_F( SampleDataTest, GameLevelHandsOnPlayersMarkersAndTimeOfDay ) {
	Built();
	ASSERT_TRUE( DatLoader::Load( EnginePathOf( dir / "Database" / "Korvo.tzp" ) ) );
	Q_ArchiveHandle levels = OpenArchive( EnginePathOf( dir / SampleArchivePath( 0 ) ), false );
	ASSERT_NE( levels, nullptr );
	g_ResourceArchives[ARCHIVE_LEVELS] = levels;
	g_TerrainList.Init( nullptr );
	g_WaterList.Init( nullptr, nullptr );
	BindLevelSetUp();
	Q_String name;
	name.AssignNarrow( SAMPLE_LEVEL_NAME );
	g_GameSetup.levelName = name;
	g_GameOptions.gameType = 0;
	g_TimeOfDay.Stop();

	const bool loaded = LoadGameLevel();
	EXPECT_TRUE( loaded );
	if ( loaded ) {
		// two start markers
		EXPECT_EQ( g_PlayerManager.GetStartPositionCount(), 2 );
		ASSERT_NE( g_GameInitServices.countStartPositions, nullptr );
		EXPECT_EQ( g_GameInitServices.countStartPositions(), 2 );
		// the time of day of the level
		const LevelTimeOfDay &t = g_Level.GetTimeOfDay();
		EXPECT_TRUE( g_TimeOfDay.IsStarted() );
		EXPECT_EQ( g_TimeOfDay.GetTimeOfDay(), t.timeOfDay );
		EXPECT_EQ( g_TimeOfDay.GetDawn(), t.dawn );
		EXPECT_EQ( g_TimeOfDay.GetDusk(), t.dusk );
		EXPECT_EQ( g_TimeOfDay.GetAmbientColour().value, t.ambientColour.value );
		// the scripted form builds the level's players from the records handed on
		const std::vector<LevelPlayerFileRecord> &records = g_Level.GetPlayerRecords();
		ASSERT_EQ( records.size(), 3u );
		ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
		for ( const LevelPlayerFileRecord &r : records ) {
			const Player *p = g_PlayerManager.GetPlayer( r.number );
			ASSERT_NE( p, nullptr ) << r.number;
			EXPECT_EQ( p->side, r.value ) << r.number;
			EXPECT_EQ( g_PlayerManager.IsComputerPlayer( r.number ), r.computer != 0 ) << r.number;
		}
		g_PlayerManager.Kill();
	}
	g_PlayerManager.SetLevelPlayers( nullptr, 0 );
	g_PlayerManager.SetStartMarkers( nullptr, 0 );
	g_TimeOfDay.Stop();
	TearDownLevelCorruption();
	g_Level.Unload();
	ClearPathingLevel();
	ReleaseSpatialIndexes();
	g_WaterList.Clear();
	g_TerrainList.Clear();
	UnbindLevelSetUp();
	g_GameSetup.levelName = Q_String();
	g_ResourceArchives[ARCHIVE_LEVELS] = nullptr;
}
