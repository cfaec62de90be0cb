/*
 * Builds level files in memory, loads them through Level and checks the parsed values, the
 * resources made from them and their release. A test fills a LevelForm, LevelBytes turns it into
 * bytes, and LevelTest::Read opens those bytes as a file for the level under test. Lights, decals,
 * water surfaces and device questions go through the global g_LevelServices, which tests fill with
 * the real bindings or with small counting functions. The later fixtures extend LevelTest step by
 * step: a lake with chosen capabilities, then a recording device, then archives with animations.
 * Their TearDown functions unload the level before they take down what it uses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cstring>
#include <filesystem>
#include <random>

#include "base/Q_ArchiveList.h"
#include "base/Q_File.h"
#include "render/device/Q_Material.h"
#include "pathing/PathingLevel.h"
#include "render/device/Q_Light.h"
#include "render/device/Q_LightManager.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_TextureManager.h"
#include "tests/render/RasterizerFixture.h"
#include "database/DatLoader.h"
#include "tests/database/DbFixture.h"
#include "tests/terrain/TerrainFixture.h"
#include "tests/tools/EnginePath.h"
#include "terrain/Q_TerrainList.h"
#include "terrain/Q_WaterList.h"
#include "tools/DbCsv.h"
#include "tools/LevelWriter.h"
#include "tools/MaterialWriter.h"
#include "tools/PathingWriter.h"
#include "tools/WaterWriter.h"
#include "world/Level.h"
#include "effects/LevelDecals.h"
#include "world/LevelSetUp.h"
#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_TextureAnimation.h"
#include "effects/engine/Q_UVAnimation.h"
#include "tools/ArchiveWriter.h"
#include "tools/SampleWeather.h"
#include "tools/UVAnimationWriter.h"
#include "effects/DecalPool.h"

namespace {

// A 4 x 4-cell terrain, the pathing table loaded, the terrain pool ready; the level emptied after.
class LevelTest : public ::testing::Test {
protected:
	void SetUp() override {
		g_TerrainList.Init( nullptr );
		// Two pathing categories are present, indexes 0 and 1, so index 2 has no grid in the
		// pathing test. In the second table rows 0 to 5 have present 0, so type 5 counts as
		// missing in the decal test; row 6 is present.
		db.Build( { { 18, DbTestCsv( "id,present,string1,value1,value2,value3,value4\n0,1,Walkers,1,0,0,0\n1,1,Buildings,2,0,0,0\n" ) },
					{ 49, DbTestCsv( "id,present,field3,field12,field14,field24\n0,0\n1,0\n2,0\n3,0\n4,0\n5,0\n6,1,Mark,3.0,5.0,-1.0\n" ) } } );
		Q_String	   path;
		std::u16string wide;
		DbUtf8ToUtf16( db.MainPath(), wide );
		path.AssignWide( wide.c_str() );
		ASSERT_TRUE( DatLoader::Load( path ) );
	}
	void TearDown() override {
		// Unload runs while the terrain pool and the bound services still exist, because the level
		// gives its resources back through them. Several tests have already unloaded the level by
		// then, so Unload has to accept an empty level. Resetting g_LevelServices last keeps the
		// functions of one test out of the next.
		level.Unload();
		DatLoader::Unload();
		g_TerrainList.Clear();
		g_LevelServices = LevelServices();
	}

	// Gives the valid form that tests then change. 4 x 4 cells have 5 x 5 = 25 vertices stored row
	// by row, so index 12 is the middle vertex (2, 2), raised to 3 while the others stay at 1. A
	// cell is 2 world units wide, so the whole terrain measures 8 x 8.
	static LevelForm BaseForm( int32_t version ) {
		LevelForm f;
		f.version = version;
		std::vector<float> heights( 25, 1.0f );
		heights[12] = 3.0f;
		TerrainForm terrain = PatchedTerrainForm( 4, 4, heights );
		// The upper 16 bits of wordB hold the water id. Clearing the word leaves the ground dry
		// except at the two vertices set below, which get the ids 7 and 9.
		for ( TerrainVertexForm &v : terrain.vertices ) {
			v.wordB = 0;
		}
		terrain.vertices[6].wordB = 7u << 16; // vertex (1, 1)
		terrain.vertices[12].wordB = 9u << 16;
		f.terrain = TerrainBytes( terrain );
		// Nine entries, the number the round-trip test expects back from version 112 on.
		f.cameraGrid.assign( 3 * 3, 5 );
		return f;
	}

	// Writes the form into the member buffer and loads the level from it. The buffer is a member,
	// so it outlives the Q_File opened over it and a test can cut up the same bytes afterwards.
	// Nothing is unloaded here: tests call Unload between two reads of the same level.
	bool Read( const LevelForm &form ) {
		bytes = LevelBytes( form );
		Q_File file;
		if ( !file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) ) {
			return false;
		}
		return level.LoadFromFile( file );
	}

	DbFixture			 db;
	Level				 level;
	std::vector<uint8_t> bytes;
};

} // namespace

// Every version reads its sections in the table's order, and a file cut anywhere inside fails.
TEST_F( LevelTest, EveryVersionRoundTripsInTableOrder ) {
	// The form is the same in each round and the version alone decides which fields reach the
	// file. Fields a version lacks must come back as zero or empty: the mode bits 3, for example,
	// read as 0 up to version 120.
	for ( int32_t v = Level::FIRST_VERSION; v <= Level::LAST_VERSION; v++ ) {
		SCOPED_TRACE( v );
		LevelForm f = BaseForm( v );
		f.name = "Valley";
		f.maxPlayers = 4;
		f.modeBits = 3;
		f.names = { "alpha", "beta" };
		f.markers.resize( 2 );
		f.markers[1].position = LevelVec{ 5.0f, 6.0f, 0.0f, 1.0f };
		f.placed.resize( 1 );
		f.placed[0].type = 3;
		f.placed[0].pairs = { 1, 2 };
		f.placed[0].resource = 40;
		f.effects.resize( 1 );
		f.sounds.resize( 2 );
		f.lightsPresent = true;
		f.lights.resize( 1 );
		f.lights[0].keys.resize( 2 );
		f.decalsPresent = true;
		f.decals.resize( 1 );
		f.boundaries.resize( 1 );
		f.sunKeys.resize( 3 );
		ASSERT_TRUE( Read( f ) );
		int32_t forms[NUM_LEVEL_SECTIONS];
		// GetLevelSectionForms gives a form number per section, with 0 for a section that the
		// version does not have. The remaining sections in index order must equal the order that
		// the reader recorded.
		ASSERT_TRUE( GetLevelSectionForms( v, forms ) );
		std::vector<int32_t> expected;
		for ( int32_t s = 0; s < NUM_LEVEL_SECTIONS; s++ ) {
			if ( forms[s] != 0 ) {
				expected.push_back( s );
			}
		}
		EXPECT_EQ( level.GetSectionOrder(), expected );
		EXPECT_EQ( std::string( level.GetLevelName().GetNarrow() ), "Valley" );
		EXPECT_EQ( level.GetMaxPlayers(), 4 );
		EXPECT_EQ( level.GetModeBits(), v >= 121 ? 3 : 0 );
		EXPECT_EQ( std::string( level.GetName( 1 ).GetNarrow() ), "beta" );
		ASSERT_EQ( level.GetMarkers().size(), 2u );
		EXPECT_EQ( level.GetMarkers()[1].position.x, 5.0f );
		ASSERT_EQ( level.GetPlacedRecords().size(), 1u );
		EXPECT_EQ( level.GetPlacedRecords()[0].type, 3 );
		EXPECT_EQ( level.GetPlacedRecords()[0].pairFirst.size(), v >= 115 ? 1u : 0u );
		EXPECT_EQ( level.GetPlacedRecords()[0].resource, v >= 119 ? 40u : 0u );
		EXPECT_EQ( level.GetSounds().size(), 2u );
		// Version 100 alone gives no sound positions, although its two sounds are read like those
		// of the later versions.
		EXPECT_EQ( level.GetSoundPositions().size(), v == 100 ? 0u : 2u );
		EXPECT_EQ( level.GetLightRecords().size(), v >= 110 ? 1u : 0u );
		EXPECT_EQ( level.GetDecalRecords().size(), v >= 119 ? 1u : 0u );
		EXPECT_EQ( level.GetCameraBoundaries().size(), v >= 123 ? 1u : 0u );
		EXPECT_EQ( level.GetCameraGrid().size(), v >= 112 ? 9u : 0u );
		EXPECT_EQ( level.GetTimeOfDay().keyCount, v >= 107 ? 3u : 0u );
		ASSERT_NE( level.GetTerrain(), nullptr );
		EXPECT_EQ( level.GetCellBits().GetSize(), 16u );
		// The cuts take off one byte, take off half of the file, and leave just 5 bytes, which is
		// the 4-byte version and a single byte of what follows. A separate Level takes the failed
		// loads, so the level under test stays as it was.
		for ( size_t cut : { bytes.size() - 1, bytes.size() / 2, size_t( 5 ) } ) {
			std::vector<uint8_t> shortBytes( bytes.begin(), bytes.begin() + static_cast<long>( cut ) );
			Q_File				 file;
			ASSERT_TRUE( file.OpenMemory( shortBytes.data(), static_cast<unsigned int>( shortBytes.size() ), false ) );
			Level other;
			EXPECT_FALSE( other.LoadFromFile( file ) ) << "cut at " << cut;
		}
		level.Unload();
	}
}

// The version-100 form: default wind speeds and row, the direction is vector F; 121 skips the header version.
TEST_F( LevelTest, OldFormsFillTheirDefaults ) {
	LevelForm f = BaseForm( 100 );
	f.vectorF = LevelVec{ 0.0f, 1.0f, 0.0f, 1.0f };
	// Row and speed are set in the form, but loading version 100 must not yield them: the row is 0
	// and the speeds run from 0 to 100, with the current speed halfway at 50.
	f.windRow = 7;
	f.windSpeed[2] = 90.0f;
	ASSERT_TRUE( Read( f ) );
	EXPECT_EQ( level.GetWindRow(), 0 );
	EXPECT_EQ( level.GetMinWindSpeed(), 0.0f );
	EXPECT_EQ( level.GetMaxWindSpeed(), 100.0f );
	EXPECT_EQ( level.GetWindSpeed(), 50.0f );
	EXPECT_EQ( level.GetWindDirection().y, 1.0f );
	EXPECT_EQ( level.GetTerrainDetail(), 0 );
	level.Unload();

	LevelForm h = BaseForm( 121 );
	h.headerVersion = 77; // read and not used by the full reader
	h.modeBits = 5;
	ASSERT_TRUE( Read( h ) );
	EXPECT_EQ( level.GetModeBits(), 5 );
}

// LoadHeader: up to 120 (unsigned) H100; above, header version 101 or 102; anything else fails.
TEST_F( LevelTest, HeaderForms ) {
	const struct {
		int32_t	 version;
		int32_t	 headerVersion;
		bool	 ok;
		uint16_t modeBits;
	} cases[] = { { 119, 0, true, 0 }, { 120, 0, true, 0 }, { 121, 101, true, 9 }, { 124, 102, true, 9 }, { 124, 103, false, 0 }, { 122, 101, true, 9 } };
	for ( const auto &c : cases ) {
		// The trace number joins both versions, so 121101 means version 121 with header version
		// 101.
		SCOPED_TRACE( c.version * 1000 + c.headerVersion );
		LevelForm f = BaseForm( c.version );
		f.headerVersion = c.headerVersion;
		f.modeBits = 9;
		f.name = "Head";
		bytes = LevelBytes( f );
		if ( c.version == 122 ) {
			// a 122 file written with the H102 form, read as H101 because its header version says so:
			// only the name and description are sure to match
			bytes[4] = 102;
		}
		Q_File file;
		ASSERT_TRUE( file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) );
		// A fresh Level for each row, so a name or mode bits left by the previous header cannot
		// pass for the current ones.
		Level temporary;
		EXPECT_EQ( temporary.LoadHeaderFromFile( file ), c.ok );
		if ( c.ok ) {
			EXPECT_EQ( std::string( temporary.GetLevelName().GetNarrow() ), "Head" );
			if ( c.version != 122 ) {
				EXPECT_EQ( temporary.GetModeBits(), c.modeBits );
			}
		}
	}
}

// Names: an empty table is fine, an index outside it (or a malformed table) gives an empty name.
TEST_F( LevelTest, NameTable ) {
	LevelForm f = BaseForm( 124 );
	ASSERT_TRUE( Read( f ) );
	EXPECT_EQ( level.GetNameTable().GetCount(), 0u );
	EXPECT_TRUE( level.GetName( 0 ).IsEmpty() );
	level.Unload();
	// Read as a little-endian number the first four bytes are 0x7FFFFFFF, far more than the six
	// bytes after them could back. Such content does not fail the load; it shows only in the
	// lookups, which must give an empty name instead of reading outside the table.
	f.nameTableOverride = std::vector<uint8_t>{ 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4, 5, 6 };
	ASSERT_TRUE( Read( f ) );
	EXPECT_TRUE( level.GetName( -1 ).IsEmpty() );
	EXPECT_TRUE( level.GetName( 3 ).IsEmpty() );
	level.Unload();
	f.nameTableOverride = std::vector<uint8_t>( 4, 0 );
	bytes = LevelBytes( f );
	// a table size larger than the bytes left fails
	LevelForm big = BaseForm( 124 );
	big.names = { "x" };
	std::vector<uint8_t>	   b = LevelBytes( big );
	const std::vector<uint8_t> table = LevelNameTableBytes( big.names );
	auto					   at = std::search( b.begin(), b.end(), table.begin(), table.end() );
	ASSERT_NE( at, b.end() );
	// The byte size of the table is the 32-bit field directly before it, so finding the table's
	// bytes finds the field too. Setting its top byte to 0x70 asks for at least 0x70000000 bytes,
	// far beyond the end of the file.
	const size_t sizeOffset = static_cast<size_t>( at - b.begin() ) - 4;
	b[sizeOffset + 3] = 0x70;
	Q_File file;
	ASSERT_TRUE( file.OpenMemory( b.data(), static_cast<unsigned int>( b.size() ), false ) );
	EXPECT_FALSE( level.LoadFromFile( file ) );
}

// Pathing: names match ignoring case, unknown categories are skipped, G100 gets a clear second array,
// a false flag still builds the cell bits, a regions flag without the pathing reader fails.
TEST_F( LevelTest, PathingSection ) {
	LevelForm		  f = BaseForm( 115 );
	LevelCategoryForm walker;
	walker.name = "pathing_category_WALKER";
	walker.valueA = 11;
	walker.grid = std::vector<bool>( 16, true );
	walker.gridWidth = walker.gridHeight = 4;
	walker.first = std::vector<bool>( 40, false );
	LevelCategoryForm unknown = walker;
	unknown.name = "PATHING_CATEGORY_FLYER";
	unknown.valueA = 99;
	// The unknown category comes first in the file, so the reader has to consume its bytes exactly
	// to reach the walker. The values 99 and 11 tell which of the two was stored.
	f.categories = { unknown, walker };
	f.pathingExtras = std::vector<int32_t>{ 4, 5 };
	ASSERT_TRUE( Read( f ) );
	EXPECT_EQ( level.FindPathingCategory( Q_String( "Pathing_Category_Walker" ) ), 0 );
	EXPECT_EQ( level.FindPathingCategory( Q_String( "PATHING_CATEGORY_FLYER" ) ), -1 );
	const PathingCategory *c = level.GetPathingCategory( 0 );
	ASSERT_NE( c, nullptr );
	EXPECT_EQ( c->valueA, 11 );
	// A version-115 file brings no second array, so the reader has to make one. It takes its size
	// from the first array, 40 bits, and not from the 16 cells of the grid.
	ASSERT_TRUE( c->second.has_value() );
	EXPECT_EQ( c->second->GetSize(), 40u );
	EXPECT_EQ( c->second->GetSetCount(), 0u );
	ASSERT_NE( level.GetPathingGrid( 0 ), nullptr );
	EXPECT_TRUE( level.GetPathingGrid( 0 )->TestBit( 3, 3 ) );
	EXPECT_EQ( level.GetPathingGrid( 2 ), nullptr );
	EXPECT_EQ( level.GetPathingExtras().size(), 2u );
	level.Unload();

	LevelForm off = BaseForm( 124 );
	off.pathingFlag = 0;
	ASSERT_TRUE( Read( off ) );
	EXPECT_EQ( level.GetCellBits().GetSize(), 16u );
	// Without pathing categories nothing blocks a cell, so even the last of the 16 is set.
	EXPECT_TRUE( level.GetCellBits().GetBit( 15 ) );
	level.Unload();

	LevelForm regions = BaseForm( 124 );
	walker.regions = true;
	regions.categories = { walker };
	EXPECT_FALSE( Read( regions ) ) << "no regions reader";
}

// With the level bindings the regions load: the walker region with a roadblock clears its cells from the
// cell bits, and pathing receives the categories in use; a regions record of an unknown version fails the load instead of ending the program.
TEST_F( LevelTest, RegionsThroughTheLevelBindings ) {
	RegionsForm form;
	RegionForm	blocked;
	blocked.maxX = 1;
	blocked.maxY = 3;
	blocked.roadblockId = 4;
	RegionForm open;
	open.id = 1;
	open.minX = 2;
	open.maxX = 3;
	open.maxY = 3;
	form.regions = { blocked, open };
	MetaRegionForm meta;
	meta.members = { 0, 1 };
	form.metaRegions = { meta };
	// Each of the four rows holds two runs: region 0 for two cells, then region 1 for two cells.
	// This agrees with the rectangles above, which cover columns 0 to 1 and columns 2 to 3.
	form.rows.assign( 4, { { 0, 2 }, { 1, 2 } } );
	LevelCategoryForm walker;
	walker.name = "PATHING_CATEGORY_WALKER";
	walker.grid = std::vector<bool>( 16, true );
	walker.gridWidth = walker.gridHeight = 4;
	walker.first = std::vector<bool>( 16, false );
	walker.regions = true;

	BindLevelSetUp();
	// 102 is the version the reader does not know. It has to stay last, because its branch leaves
	// the loop without a loaded level to check.
	for ( int32_t version : { 100, 101, 102 } ) {
		SCOPED_TRACE( version );
		form.version = version;
		ByteSink sink;
		WriteRegions( sink, form );
		walker.regionBytes = sink.bytes;
		LevelForm f = BaseForm( 124 );
		f.categories = { walker };
		if ( version == 102 ) {
			EXPECT_FALSE( Read( f ) );
			break;
		}
		ASSERT_TRUE( Read( f ) );
		const Regions *regions = level.GetPathingRegions( 0 );
		ASSERT_NE( regions, nullptr );
		EXPECT_EQ( regions->GetRegionCount(), 2u );
		HandLevelPathingOn( level );
		EXPECT_TRUE( GetPathingLevelCategory( 0 )->enabled );
		// The free functions ask pathing and the member functions ask the level. Equal pointers
		// mean that pathing received the level's own objects and no copies.
		EXPECT_EQ( GetPathingRegions( 0 ), regions );
		EXPECT_EQ( GetPathingGrid( 0 ), level.GetPathingGrid( 0 ) );
		EXPECT_EQ( GetPathingGrid( 1 ), level.GetPathingGrid( 1 ) );
		EXPECT_EQ( GetPathingRegions( 1 ), nullptr ) << "the building category has no regions";
		// Pathing still points into the level here, as the comparisons above show, so it is
		// cleared before the level is unloaded.
		ClearPathingLevel();
		const Q_BitArray &bits = level.GetCellBits();
		for ( uint32_t cell = 0; cell < 16; cell++ ) {
			// Columns 0 and 1 lie in the region with the roadblock: cell 5 (row 1, column 1) must
			// be clear and cell 6 (row 1, column 2) must be set.
			EXPECT_EQ( bits.GetBit( cell ), cell % 4 >= 2 ) << cell;
		}
		level.Unload();
	}
	UnbindLevelSetUp();
}

// Water: a false flag keeps the value -1; depths by binary search over the sorted bodies; a point
// off the grid has water word 0.
TEST_F( LevelTest, WaterBodiesAndDepth ) {
	LevelForm f = BaseForm( 124 );
	f.waterFlag = 0;
	f.waterValue = 5;
	ASSERT_TRUE( Read( f ) );
	EXPECT_EQ( level.GetWaterValue(), -1 );
	level.Unload();

	f.waterFlag = 1;
	f.water.resize( 3 );
	// The ids are written in descending order, 9, 7, 3. Loading has to sort them to 3, 7, 9, or a
	// binary search by id would miss bodies that exist.
	f.water[0].id = 9;
	f.water[0].level = 2.0f;
	f.water[1].id = 7;
	f.water[1].level = 4.0f;
	f.water[2].id = 3;
	f.water[2].level = 9.0f;
	ASSERT_TRUE( Read( f ) );
	EXPECT_EQ( level.GetWaterValue(), 5 );
	ASSERT_EQ( level.GetWaterBodyCount(), 3u );
	EXPECT_EQ( level.GetWaterBody( 0 ).id, 3 );
	EXPECT_EQ( level.GetWaterBody( 2 ).id, 9 );
	// World position (2, 2) is vertex (1, 1), which carries id 7: level 4 minus ground 1 gives
	// depth 3. At (4, 4) the id is 9 with level 2 and ground 3, so the difference of -1 is cut to
	// 0.
	EXPECT_FLOAT_EQ( level.GetWaterDepth( 2.0f, 2.0f ), 3.0f ) << "body 7 over ground 1";
	EXPECT_EQ( level.GetWaterDepth( 4.0f, 4.0f ), 0.0f ) << "body 9 lies below ground 3";
	EXPECT_EQ( level.GetWaterDepth( 0.5f, 0.5f ), 0.0f ) << "no water id";
	EXPECT_EQ( level.GetWaterIdAt( 2.0f, 2.0f ), 7u );
	EXPECT_TRUE( level.IsUnderWater( 2.0f, 2.0f ) );
	// The terrain ends at 8, so 10 lies beyond the far side and -1 beyond the near one, while
	// 1.0e9 would give a cell index far outside the grid. Both coordinates are tried.
	for ( float far : { -1.0f, 10.0f, 1.0e9f } ) {
		EXPECT_EQ( level.GetWaterIdAt( far, 2.0f ), 0u );
		EXPECT_EQ( level.GetWaterDepth( 2.0f, far ), 0.0f );
	}
	level.Unload();

	// The content of these bytes does not matter, since no function is bound that could read them
	// and the load has to fail on meeting them.
	f.water[0].surface = std::vector<uint8_t>{ 1, 2, 3 };
	EXPECT_FALSE( Read( f ) ) << "a surface without the water reader";
}

// Surfaces are taken from the water list and read there; a bad one is given back and fails the
// load, and unloading gives every taken surface back.
TEST_F( LevelTest, WaterSurfacesComeFromTheWaterList ) {
	ASSERT_TRUE( g_WaterList.Init( nullptr, nullptr ) );
	g_LevelServices.readWaterSurface = ReadLevelWaterSurface;
	g_LevelServices.releaseWaterSurface = ReleaseLevelWaterSurface;
	WaterForm surface;
	surface.blockCellsAcross = surface.blockCellsDown = 4;
	surface.patchCellsAcross = surface.patchCellsDown = 2;
	ByteSink material;
	WriteMaterial( material, 2.0f, MaterialRecord() );
	surface.material = material.bytes;
	LevelForm f = BaseForm( 124 );
	f.waterFlag = 1;
	f.water.resize( 2 );
	f.water[0].id = 1;
	f.water[1].id = 2;
	// Both bodies carry identical bytes, yet each must get its own entry in the water list. If
	// they shared one, unloading would give it back twice.
	f.water[0].surface = f.water[1].surface = WaterBytes( surface );
	f.waterValue = 5;
	ASSERT_TRUE( Read( f ) );
	EXPECT_EQ( g_WaterList.GetActive().GetCount(), 2u );
	ASSERT_EQ( level.GetWaterBodyCount(), 2u );
	EXPECT_NE( level.GetWaterBody( 0 ).surface, level.GetWaterBody( 1 ).surface );
	EXPECT_EQ( level.GetWaterValue(), 5 ) << "the value after the surfaces read in step";
	level.Unload();
	EXPECT_EQ( g_WaterList.GetActive().GetCount(), 0u );

	// Emptying the material breaks the second body alone, so the failure comes after a good
	// surface has already been taken from the list.
	surface.material.clear();
	f.water[1].surface = WaterBytes( surface );
	EXPECT_FALSE( Read( f ) );
	level.Unload();
	EXPECT_EQ( g_WaterList.GetActive().GetCount(), 0u ) << "the bad surface and the good one given back";
	g_WaterList.Clear();
}

// Bad counts and forms fail the load: key list version, sound positions, terrain flag, records.
TEST_F( LevelTest, BadInputFails ) {
	LevelForm path = BaseForm( 124 );
	path.pathsPresent = true;
	path.paths.resize( 1 );
	// The splines are the same in both rounds. What turns the failure into a success is the first
	// word of the key list, patched from 100 to 101 below.
	ByteSink spline;
	spline.U32( 101 );
	spline.U32( 0 );
	spline.U32( 1000 );
	spline.F32( 0.0f );
	spline.U8( 0 );
	spline.U8( 0 );
	spline.U32( 0 );
	ByteSink keys;
	keys.U32( 100 );
	keys.U32( 0 );
	keys.U32( 1000 );
	keys.U32( 0 );
	path.paths[0].firstSpline = spline.bytes;
	path.paths[0].secondSpline = spline.bytes;
	path.paths[0].keys = keys.bytes;
	EXPECT_FALSE( Read( path ) ) << "key list version 100";
	level.Unload();
	keys.PatchU32( 0, 101 );
	path.paths[0].keys = keys.bytes;
	path.paths[0].events = 2;
	EXPECT_TRUE( Read( path ) );
	ASSERT_EQ( level.GetCameraPaths().size(), 1u );
	EXPECT_EQ( level.GetCameraPaths()[0].events.size(), 2u );
	level.Unload();

	LevelForm sounds = BaseForm( 124 );
	sounds.sounds.resize( 2 );
	// The first sound claims 3 positions and the second keeps its default count. Together they fit
	// into 5 but not into 3, so the check has to use the sum: the count 3 on its own would still
	// fit.
	sounds.sounds[0].positionCount = 3;
	sounds.soundPositionCount = 5;
	EXPECT_TRUE( Read( sounds ) ) << "fewer positions used than the array holds";
	level.Unload();
	sounds.soundPositionCount = 3;
	EXPECT_FALSE( Read( sounds ) ) << "counts add up to more positions";
	level.Unload();

	LevelForm noTerrain = BaseForm( 124 );
	noTerrain.terrainFlag = 0;
	EXPECT_FALSE( Read( noTerrain ) );
	level.Unload();

	LevelForm many = BaseForm( 124 );
	many.placed.resize( 1 );
	bytes = LevelBytes( many );
	for ( int32_t version : { 99, 125, -1 } ) {
		std::vector<uint8_t> b = bytes;
		// The version is the first four bytes, so this leaves a correct version-124 body behind a
		// number that must be refused. 99 and 125 lie directly beside the accepted range of 100 to
		// 124.
		std::memcpy( b.data(), &version, 4 );
		Q_File file;
		ASSERT_TRUE( file.OpenMemory( b.data(), static_cast<unsigned int>( b.size() ), false ) );
		EXPECT_FALSE( level.LoadFromFile( file ) );
	}
}

// Margins clamp to 0 .. half the width; cloud offsets wrap into [0, 1).
TEST_F( LevelTest, MarginsAndClouds ) {
	LevelForm f = BaseForm( 124 );
	ASSERT_TRUE( Read( f ) );
	// Half the terrain width of 8 is 4, so 100 becomes 4 and -5 becomes 0, while 1.5 lies inside
	// the range and is kept.
	level.SetCameraMargin( 0, -5.0f );
	level.SetCameraMargin( 1, 100.0f );
	level.SetCameraMargin( 2, 1.5f );
	EXPECT_EQ( level.GetCameraMargins()[0], 0.0f );
	EXPECT_EQ( level.GetCameraMargins()[1], 4.0f );
	EXPECT_EQ( level.GetCameraMargins()[2], 1.5f );

	const struct {
		float u, v, expectU, expectV;
	} cases[] = { { 1.0f, -0.25f, 0.0f, 0.75f }, { 0.5f, 0.5f, 0.5f, 0.5f } };
	uint32_t now = 1000;
	for ( const auto &c : cases ) {
		// With 0 as the second argument of the update nothing moves, so the result shows the wrap
		// alone: 1.0 becomes 0 and -0.25 becomes 0.75. The clock advances by 1000 per row, because
		// a call within 30 ms of the last one would change nothing.
		level.SetCloudOffsets( c.u, c.v );
		level.UpdateCloudsAndWind( now, 0.0f, Q_Vector( 1.0f, 0.0f, 0.0f ) );
		EXPECT_FLOAT_EQ( level.GetCloudU(), c.expectU );
		EXPECT_FLOAT_EQ( level.GetCloudV(), c.expectV );
		now += 1000;
	}
	level.SetCloudOffsets( 0.5f, 0.5f );
	// The vector (3, 0, 0) has to count as (1, 0, 0): u falls by 0.002, from 0.5 to 0.498. Used at
	// its full length it would fall by 0.006, to 0.494.
	level.UpdateCloudsAndWind( now, 100.0f, Q_Vector( 3.0f, 0.0f, 0.0f ) );
	EXPECT_FLOAT_EQ( level.GetCloudU(), 0.498f ) << "the direction is normalised";
	level.UpdateCloudsAndWind( now + 10, 100.0f, Q_Vector( 1.0f, 0.0f, 0.0f ) );
	EXPECT_FLOAT_EQ( level.GetCloudU(), 0.498f ) << "within the 30 ms interval";
}

// Terrain detail 2 becomes 1 on a device with three textures and the temporary register, else 0; every
// block of texture channel 2 gets one of the three detail textures.
TEST_F( LevelTest, TerrainDetailFollowsTheDevice ) {
	const struct {
		uint32_t textures;
		bool	 temp;
		int32_t	 detail;
	} cases[] = { { 4, true, 1 }, { 2, true, 0 }, { 4, false, 0 } };
	for ( const auto &c : cases ) {
		// The services are lambdas without captures, which can read only variables of static
		// storage, so the values of the row are copied into statics first.
		static uint32_t s_textures;
		static bool		s_temp;
		s_textures = c.textures;
		s_temp = c.temp;
		g_LevelServices.getSimultaneousTextures = [] { return s_textures; };
		g_LevelServices.hasTempRegister = [] { return s_temp; };
		LevelForm				  f = BaseForm( 124 );
		std::vector<float>		  heights( 25, 1.0f );
		TerrainForm				  terrain = PatchedTerrainForm( 4, 4, heights );
		TerrainTextureChannelForm coarse;
		coarse.coarse = 1;
		coarse.indices.assign( 1, -1 );
		// Blocks of 2 x 2 cells divide the 4 x 4 cells into four, hence four indices, which are -1
		// in the file. After loading, each must hold one of the three texture numbers. With the
		// coarse channel before it, this one is number 2 of the three that are expected.
		TerrainTextureChannelForm detail; // blocks of 2 x 2 cells
		detail.across = detail.down = 2;
		detail.indices.assign( 4, -1 );
		terrain.channels.push_back( coarse );
		terrain.channels.push_back( detail );
		f.terrain = TerrainBytes( terrain );
		ASSERT_TRUE( Read( f ) );
		EXPECT_EQ( level.GetTerrainDetail(), c.detail );
		ASSERT_EQ( level.GetTerrain()->GetChannelCount(), 3u );
		const Q_TerrainTextureChannel &filled = level.GetTerrain()->GetTextureChannel( 2 );
		for ( uint32_t texel = 0; texel < 4; texel++ ) {
			const int32_t index = filled.GetIndex( texel );
			EXPECT_TRUE( index == 1011 || index == 2576 || index == 2577 ) << "block " << texel << ": " << index;
		}
		level.Unload();
	}
}

// With the level bindings on the recording device each level light becomes a switched-on point light of
// the light manager, raised by its height offset and set up from its first key; unloading destroys it.
TEST_F( LevelTest, LightsThroughTheLevelBindings ) {
	fenv_t floatEnvironment; // the rasterizer sets the engine's rounding
	fegetenv( &floatEnvironment );
	// The backend is chosen before Init creates the device. It goes back to OpenGL after Kill, so
	// that later tests in the same process do not get the recorder.
	gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
	RasterizerTestWindow window( nullptr, 64, 48 );
	Q_RasterizerSettings settings;
	settings.modeIndex = 0;
	settings.displayFormat = 22;
	settings.depthFormat = 75;
	settings.windowed = true;
	ASSERT_TRUE( Q_Rasterizer::Init( settings, window.window ) );
	BindLevelSetUp();
	LevelForm	   f = BaseForm( 124 );
	LevelLightForm light;
	light.position = { 2.0f, 3.0f, 1.0f, 1.0f };
	light.heightOffset = 4.0f;
	LevelKeyForm key;
	// The colour has alpha in its top byte. Red 0x80 = 128 times intensity 0.5 over 255 gives
	// about 0.251, and blue 0x20 = 32 gives about 0.063. The height of the light is its z of 1
	// plus the offset of 4, which is 5.
	key.colour = 0xFF804020u;
	key.intensity = 0.5f;
	key.range = 12.0f;
	key.attenuation[0] = 0.25f;
	light.keys = { key, key };
	f.lightsPresent = true;
	f.lights = { light };
	ASSERT_TRUE( Read( f ) );
	level.CreateLights();
	ASSERT_EQ( level.GetLightCount(), 1u );
	const Q_Light *made = Q_LightManager::GetLight( static_cast<HQLIGHT>( level.GetLight( 0 ) ) );
	ASSERT_NE( made, nullptr );
	EXPECT_EQ( made->type, Q_Light::POINT );
	EXPECT_TRUE( made->active );
	EXPECT_FLOAT_EQ( made->position.z, 5.0f );
	EXPECT_FLOAT_EQ( made->range, 12.0f );
	EXPECT_NEAR( made->diffuse.r, 0.5f * 128.0f / 255.0f, 1e-5f );
	EXPECT_NEAR( made->diffuse.b, 0.5f * 32.0f / 255.0f, 1e-5f );
	EXPECT_FLOAT_EQ( made->attenuation0, 0.25f );
	EXPECT_EQ( Q_LightManager::GetActiveCount(), 1u );
	// The light is destroyed through the bound services and the light manager, so unloading comes
	// before UnbindLevelSetUp and Kill.
	level.Unload();
	EXPECT_EQ( Q_LightManager::GetActiveCount(), 0u );
	UnbindLevelSetUp();
	Q_Rasterizer::Kill();
	gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
	fesetenv( &floatEnvironment );
}

// The level state: written rows read back; three saved lights into a level with two created.
TEST_F( LevelTest, StateWithMoreSavedLightsThanCreated ) {
	static int s_loaded[4];
	static int s_made;
	s_made = 0;
	std::memset( s_loaded, 0, sizeof( s_loaded ) );
	// The counter value itself serves as the light: the pointers 1, 2 and 3 are not dereferenced,
	// only turned back into numbers. Saving writes that number, so the file holds 1, 2, 3 and the
	// loading side can tell which state reached which light.
	g_LevelServices.createLight = []( const LevelLightRecord & ) -> void * { return reinterpret_cast<void *>( static_cast<uintptr_t>( ++s_made ) ); };
	g_LevelServices.saveLight = []( void *light, Q_File &file ) {
		const uint32_t v = static_cast<uint32_t>( reinterpret_cast<uintptr_t>( light ) );
		return file.WriteNoFlush( &v, 4, 1 );
	};
	g_LevelServices.loadLight = []( void *light, Q_File &file ) {
		uint32_t v;
		if ( !file.Read( &v, 4, 1 ) ) {
			return false;
		}
		// Slot 0 collects the states that arrive with a null light; no created light uses it,
		// because the counter starts at 1. The four bytes are read in that case too, or the
		// reading position would fall behind by one state.
		s_loaded[light == nullptr ? 0 : reinterpret_cast<uintptr_t>( light )] += static_cast<int>( v );
		return true;
	};
	LevelForm f = BaseForm( 124 );
	f.lightsPresent = true;
	f.lights.resize( 3 );
	ASSERT_TRUE( Read( f ) );
	level.CreateLights();
	ASSERT_EQ( level.GetLightCount(), 3u );
	level.SetCloudOffsets( 0.25f, 0.5f );
	const Q_PathString name = EnginePathOf( std::filesystem::path( ::testing::TempDir() ) / "level_state.bin" );
	{
		Q_File out;
		ASSERT_TRUE( out.OpenWrite( name ) );
		ASSERT_TRUE( level.SaveState( out ) );
		out.Close();
	}
	Level second;
	f.lights.resize( 2 );
	bytes = LevelBytes( f );
	Q_File file;
	ASSERT_TRUE( file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) );
	level.Unload();
	ASSERT_TRUE( second.LoadFromFile( file ) );
	// Counting from 1 again gives the two lights of the second level the numbers 1 and 2, so they
	// must receive the saved states 1 and 2. No light is left for the third.
	s_made = 0;
	second.CreateLights();
	ASSERT_EQ( second.GetLightCount(), 2u );
	Q_File in;
	ASSERT_TRUE( in.OpenRead( name ) );
	ASSERT_TRUE( second.LoadState( in ) );
	EXPECT_EQ( s_loaded[1], 1 );
	EXPECT_EQ( s_loaded[2], 2 );
	EXPECT_EQ( s_loaded[0], 3 ) << "the third state is read and dropped";
	EXPECT_EQ( second.GetCloudU(), 0.25f );
	EXPECT_EQ( second.GetCloudV(), 0.5f );
	in.Close();
	// This level is a local object that the fixture's TearDown does not reach, so it has to be
	// unloaded by hand.
	second.Unload();
	RemoveFile( name );
}

// Names from a peer or a replay must be plain.
TEST( LevelNames, PlainNames ) {
	// Accepted are a bare file name and a name below the one folder Multiplayer, with a capital or
	// small M, parted by a backslash. Refused are the empty name, drive and root paths, "..",
	// other or deeper folders, a colon within the name and a forward slash.
	const struct {
		const char *name;
		bool		plain;
	} cases[] = { { "Sample.stv", true }, { "Multiplayer\\Duel.stv", true }, { "multiplayer\\Duel.stv", true }, { "", false }, { "C:\\x.stv", false }, { "\\Levels\\x.stv", false }, { "..\\x.stv", false }, { "Multiplayer\\..\\x", false }, { "Other\\x.stv", false }, { "Multiplayer\\a\\b", false }, { "a:b.stv", false }, { "/etc/passwd", false }, { "Multiplayer/x.stv", false }, { "..", false } };
	for ( const auto &c : cases ) {
		Q_String s;
		s.AssignNarrow( c.name );
		EXPECT_EQ( IsPlainLevelName( s ), c.plain ) << c.name;
	}
	Level	 level;
	Q_String absolute;
	absolute.AssignNarrow( "C:\\Levels\\Sample.stv" );
	EXPECT_FALSE( level.Load( absolute, LEVEL_NAME_REMOTE ) );
	EXPECT_FALSE( level.LoadHeader( absolute, LEVEL_NAME_REMOTE ) );
}

namespace {

// The level decals: each record made into a pool decal that never fades, released by DestroyDecals and Unload.
TEST_F( LevelTest, DecalsFromTheirRecords ) {
	ASSERT_TRUE( g_DecalPool.Init() );
	// The start time 500 and the end sizes 3 and 5 are fixed here, and the checks below look for
	// them.
	g_LevelServices.createDecal = []( const LevelDecalRecord &r ) { return CreateLevelDecal( r, 500, 3.0f, 5.0f ); };
	g_LevelServices.releaseDecal = ReleaseLevelDecal;
	LevelForm	   f = BaseForm( 124 );
	LevelDecalForm d;
	d.type = 6;
	d.position = { 2.0f, 3.0f, 1.0f, 1.0f };
	d.direction = { 0.5f, 2.0f, 1.0f, 0.0f };
	d.rotation = 90.0f;
	d.colour = 0x80FF2010u;
	d.opacity = 0.75f;
	d.byteA = 1;
	d.byteB = 2;
	LevelDecalForm refused = d;
	// The refused record stands between two good ones, so three records give two decals, and the
	// refusal must not end the work on the rest.
	refused.type = -1;
	f.decalsPresent = true;
	f.decals = { d, refused, d };
	ASSERT_TRUE( Read( f ) );
	level.CreateDecals();
	ASSERT_EQ( level.GetDecals().size(), 2u );
	level.CreateDecals(); // again: the first ones released
	ASSERT_EQ( level.GetDecals().size(), 2u );
	EXPECT_EQ( g_DecalPool.GetCount(), 2u );
	const Decal *made = g_DecalPool.GetDecal( level.GetDecals()[0] );
	ASSERT_NE( made, nullptr );
	EXPECT_EQ( made->GetType(), 6 );
	EXPECT_EQ( made->startTime, 500u );
	EXPECT_FLOAT_EQ( made->GetPosition().y, 3.0f );
	// The record's direction vector supplies the scale, its y of 2.0 being scale.y. The record
	// gives the rotation in degrees and the decal keeps radians, so 90 becomes pi / 2.
	EXPECT_FLOAT_EQ( made->Q_Decal::scale.y, 2.0f );
	EXPECT_NEAR( made->GetRotation(), 1.5707963f, 1e-6f );
	EXPECT_EQ( made->GetColour(), 0x80FF2010u );
	EXPECT_FLOAT_EQ( made->GetAlpha(), 0.75f );
	EXPECT_EQ( made->level, 1 ) << "the first flag byte is the level";
	EXPECT_EQ( made->additive, 1 ) << "the second switches additive blending";
	EXPECT_EQ( made->lifetime, -1 );
	EXPECT_EQ( made->fadeInDelay + made->fadeInTime + made->sizeTime + made->sizeDelay, 0u );
	EXPECT_FLOAT_EQ( made->GetEndSizeX(), 3.0f );
	EXPECT_FLOAT_EQ( made->GetEndSizeY(), 5.0f );
	// The handle is copied because the level's list is empty after DestroyDecals. Looking it up
	// must then give null and not an old decal.
	const uint32_t kept = level.GetDecals()[1];
	level.DestroyDecals();
	EXPECT_TRUE( level.GetDecals().empty() );
	EXPECT_EQ( g_DecalPool.GetDecal( kept ), nullptr );
	level.CreateDecals();
	// Unload has to release the decals without a DestroyDecals before it, and it has to run while
	// the pool still exists.
	level.Unload();
	EXPECT_EQ( g_DecalPool.GetCount(), 0u );
	g_DecalPool.Kill();
}

// The level's decal service takes the end sizes from the decal type's row: a type without a present row makes no decal.
TEST_F( LevelTest, DecalOfAMissingTypeIsNotMade ) {
	ASSERT_TRUE( g_DecalPool.Init() );
	g_LevelServices.createDecal = CreateLevelDecalOfType;
	g_LevelServices.releaseDecal = ReleaseLevelDecal;
	LevelForm f = BaseForm( 124 );
	f.decalsPresent = true;
	f.decals.resize( 3 );
	f.decals[0].type = 5;	  // a row that is not present
	f.decals[1].type = 70000; // past the table
	f.decals[2].type = -5;
	ASSERT_TRUE( Read( f ) );
	level.CreateDecals();
	EXPECT_TRUE( level.GetDecals().empty() );
	EXPECT_EQ( g_DecalPool.GetCount(), 0u );
	g_DecalPool.Kill();
}

} // namespace

// Each missing capability lowers the mode it belongs to by one step at a time; mode 0 always holds.
TEST( LevelWaterModes, LoweredToTheDevice ) {
	// This set of capabilities is enough for mode 2, and each row changes a copy of it. Mode 2
	// needs vertex shaders, bump textures, more than two textures and eight stages; mode 1 needs
	// cube textures and render targets. Without cube textures an asked mode 2 therefore ends at 0
	// and not at 1. Asked values outside 0 to 2 are cut to that range.
	LevelWaterCaps all;
	all.vertexShader11 = all.cubeTextures = all.renderTargets = all.bumpTextures = true;
	all.simultaneousTextures = 4;
	all.blendStages = 8;
	struct Case {
		const char *name;
		void ( *change )( LevelWaterCaps & );
		int32_t asked, result;
	};
	const Case cases[] = {
		{ "everything", []( LevelWaterCaps & ) {}, 2, 2 },
		{ "asked 1", []( LevelWaterCaps & ) {}, 1, 1 },
		{ "above 2", []( LevelWaterCaps & ) {}, 5, 2 },
		{ "negative", []( LevelWaterCaps & ) {}, -3, 0 },
		{ "no vertex shaders", []( LevelWaterCaps &c ) { c.vertexShader11 = false; }, 2, 1 },
		{ "no bump textures", []( LevelWaterCaps &c ) { c.bumpTextures = false; }, 2, 1 },
		{ "two textures", []( LevelWaterCaps &c ) { c.simultaneousTextures = 2; }, 2, 1 },
		{ "seven stages", []( LevelWaterCaps &c ) { c.blendStages = 7; }, 2, 1 },
		{ "no cube textures", []( LevelWaterCaps &c ) { c.cubeTextures = false; }, 2, 0 },
		{ "no render targets", []( LevelWaterCaps &c ) { c.renderTargets = false; }, 1, 0 },
	};
	for ( const Case &c : cases ) {
		LevelWaterCaps caps = all;
		c.change( caps );
		EXPECT_EQ( c.result, LowerWaterMode( c.asked, caps ) ) << c.name;
	}
	EXPECT_EQ( 0, LowerWaterMode( 2, LevelWaterCaps() ) );
}

// Mode 1 turns the reflection by the inverse view rotation with y and z exchanged; the opacity is the texture
// factor's fraction.
TEST( LevelWaterModes, ReflectionTransformAndOpacityFactor ) {
	Q_Matrix view; // a quarter turn about z, moved away: the translation plays no part
	view.m[0] = 0.0f;
	view.m[1] = 1.0f;
	view.m[4] = -1.0f;
	view.m[5] = 0.0f;
	view.m[12] = 5.0f;
	view.m[13] = 6.0f;
	view.m[14] = 7.0f;
	const Q_Matrix t = ReflectionTransform( view );
	// The rotation has the rows (0, 1, 0), (-1, 0, 0), (0, 0, 1). Its inverse is the transpose:
	// (0, -1, 0), (1, 0, 0), (0, 0, 1). Exchanging the y and z columns gives (0, 0, -1), (1, 0,
	// 0), (0, 1, 0), which are the rows expected here. The translation 5, 6, 7 must not show up in
	// the last row.
	const float	   expected[16] = { 0, 0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1 };
	for ( int i = 0; i < 16; i++ ) {
		EXPECT_FLOAT_EQ( expected[i], t.m[i] ) << i;
	}
	// The factor is the opacity times 2 to the power of 32, so 0.5 gives 0x80000000. For 1.0 the
	// product would no longer fit into 32 bits, which is why the opacity is limited to 0.99.
	// Negative values become 0.
	EXPECT_EQ( 0x80000000u, OpacityFactor( 0.5f ) );
	EXPECT_EQ( 0u, OpacityFactor( -1.0f ) );
	EXPECT_EQ( static_cast<uint32_t>( static_cast<double>( 0.99f ) * 4294967296.0 ), OpacityFactor( 2.0f ) ) << "clamped to 0.99";
	EXPECT_EQ( OpacityFactor( 0.99f ), OpacityFactor( 1.0f ) );
}

namespace {

// A level with one body whose surface has the four channels the water modes expect (2, 3, 2 and 2
// coordinates), the device's capabilities and the environment cube given by the test.
class LevelWaterModeTest : public LevelTest {
protected:
	// Static, because the service lambdas have no captures and could not reach members of the test
	// object. SetUp resets the capabilities and both counters, or they would carry over from the
	// previous test.
	static inline LevelWaterCaps s_caps;
	static inline int			 s_cubes = 0;
	static inline int			 s_released = 0;
	// Only the address matters: it is the cube handle by which the release function recognises the
	// cube among other textures.
	static inline int			 s_cubeTag = 0;

	void SetUp() override {
		LevelTest::SetUp();
		ASSERT_TRUE( g_WaterList.Init( nullptr, nullptr ) );
		BindLevelSetUp();
		s_caps = LevelWaterCaps();
		s_caps.vertexShader11 = s_caps.cubeTextures = s_caps.renderTargets = s_caps.bumpTextures = true;
		s_caps.simultaneousTextures = 4;
		s_caps.blendStages = 8;
		s_cubes = s_released = 0;
		// Set after BindLevelSetUp, so these functions replace whatever it bound. The capabilities
		// are copied at the time of the call, which lets a test change s_caps between two calls of
		// SetWaterMode.
		g_LevelServices.getWaterCaps = []( LevelWaterCaps &caps ) { caps = s_caps; };
		g_LevelServices.createCubeTexture = []( uint32_t edge ) -> void * {
			EXPECT_EQ( 256u, edge );
			s_cubes++;
			return &s_cubeTag;
		};
		g_LevelServices.releaseTexture = []( void *texture ) { s_released += texture == &s_cubeTag ? 1 : 0; };
	}
	void TearDown() override {
		// The surface goes back to the water list, and the cube goes back through the functions
		// set above, so the level is unloaded before either is taken down. The Unload in the base
		// TearDown then meets an empty level.
		level.Unload();
		UnbindLevelSetUp();
		g_WaterList.Clear();
		LevelTest::TearDown();
	}

	// Loads a level with one lake whose surface has four channels. The arguments are indexes into
	// the texture-animation and UV-animation tables, and -1 means no animation.
	bool ReadLake( int32_t textureAnimation = -1, int32_t uvAnimation = -1 ) {
		WaterForm surface;
		surface.blockCellsAcross = surface.blockCellsDown = 4;
		surface.patchCellsAcross = surface.patchCellsDown = 2;
		for ( const uint32_t coordinates : { 2u, 3u, 2u, 2u } ) {
			WaterChannelForm c;
			c.coordinateCount = coordinates;
			c.shared = surface.channels.empty() ? 0 : 1;
			const uint32_t texels = WaterChannelTexels( surface.cellsAcross, c.tileCellsAcross );
			c.indices.assign( texels * texels, -1 );
			// One set of coordinates per vertex of a tile: n cells have n + 1 vertices along a
			// side, and each vertex takes as many floats as the channel has coordinates. An array
			// of another length would shift everything read after it.
			c.coordinates.assign( ( c.tileCellsAcross + 1 ) * ( c.tileCellsDown + 1 ) * coordinates, 0.0f );
			surface.channels.push_back( c );
		}
		ByteSink material;
		WriteMaterial( material, 2.0f, MaterialRecord() );
		surface.material = material.bytes;
		LevelForm f = BaseForm( 124 );
		f.waterFlag = 1;
		f.water.resize( 1 );
		f.water[0].id = 1;
		f.water[0].ripples = 0;
		f.water[0].textureAnimation = textureAnimation;
		f.water[0].uvAnimation = uvAnimation;
		f.water[0].surface = WaterBytes( surface );
		return Read( f );
	}
	// The level keeps the surface as an untyped pointer to a node of the water list; the water
	// object itself is the node's data.
	Q_Water &Lake() const { return *static_cast<Q_WaterList::Node *>( level.GetWaterBody( 0 ).surface )->data; }
	int32_t	 BodyMode() const { return level.GetWaterBody( 0 ).mode; }
};

} // namespace

// The three-coordinate channel 1 wants the environment map; asked for mode 2, the body without a UV animation
// reflects the cube (mode 1). Going down to 0 and back switches channel 1; the channels keep their layout.
TEST_F( LevelWaterModeTest, SurfacesFollowTheModeTheDeviceAllows ) {
	ASSERT_TRUE( ReadLake() );
	EXPECT_TRUE( level.IsEnvironmentMapWanted() );
	EXPECT_EQ( 1, s_cubes );
	// Two modes are kept apart: the level holds what the device allows, here 2, and the body holds
	// what its surface shows, here 1.
	EXPECT_EQ( 2, level.GetWaterMode() );
	EXPECT_EQ( 1, BodyMode() );
	EXPECT_FALSE( Lake().GetRipples().IsEnabled() ) << "the record's ripples flag";
	EXPECT_TRUE( Lake().GetChannel( 1 ).IsEnabled() );
	EXPECT_EQ( 3u, Lake().GetChannelCoordinateCount( 1 ) );
	EXPECT_EQ( static_cast<Q_TerrainTexture>( level.GetEnvironmentCube() ), Lake().GetChannel( 1 ).GetTextureAtVertex( 0, 0 ) );

	level.SetWaterMode( 0 );
	EXPECT_EQ( 0, level.GetWaterMode() );
	EXPECT_EQ( 0, BodyMode() );
	EXPECT_FALSE( Lake().GetChannel( 1 ).IsEnabled() );
	EXPECT_FALSE( Lake().GetChannel( 3 ).IsEnabled() );
	EXPECT_TRUE( Lake().GetChannel( 0 ).IsEnabled() );
	level.SetWaterMode( 1 );
	EXPECT_EQ( 1, BodyMode() );
	EXPECT_TRUE( Lake().GetChannel( 1 ).IsEnabled() );
	for ( uint32_t i = 0; i < 4; i++ ) {
		EXPECT_EQ( i == 1 ? 3u : 2u, Lake().GetChannelCoordinateCount( i ) ) << i;
	}

	// A device without render targets keeps mode 0.
	level.SetWaterMode( 0 );
	s_caps.renderTargets = false;
	// The capabilities are asked for again on this call, so 2 is lowered to 0 although the same
	// level reached 2 when it was loaded.
	level.SetWaterMode( 2 );
	EXPECT_EQ( 0, level.GetWaterMode() );
	EXPECT_EQ( 0, BodyMode() );
	level.Unload();
	EXPECT_EQ( 1, s_released ) << "the cube goes with the level";
	EXPECT_EQ( nullptr, level.GetEnvironmentCube() );
}

// Without a cube to reflect, the surfaces stay plain whatever the device could do.
TEST_F( LevelWaterModeTest, NoEnvironmentMapNoReflection ) {
	// Removed before the load, because the cube is made while the level loads. The map is still
	// wanted afterwards, yet with no cube both the asked and the allowed mode end at 0.
	g_LevelServices.createCubeTexture = nullptr;
	ASSERT_TRUE( ReadLake() );
	EXPECT_TRUE( level.IsEnvironmentMapWanted() );
	EXPECT_EQ( 0, level.GetWaterMode() );
	EXPECT_EQ( 0, BodyMode() );
	level.SetWaterMode( 1 );
	EXPECT_EQ( 0, level.GetWaterMode() );
}

namespace {

// The same lake on the recording device, with the real environment cube and the surfaces' device resources.
class LevelWaterDrawTest : public LevelWaterModeTest {
protected:
	void SetUp() override {
		gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
		window = std::make_unique<RasterizerTestWindow>( nullptr, 640, 480 ); // the depth buffer holds a cube face
		ASSERT_NE( window->window, nullptr );
		Q_RasterizerSettings settings;
		settings.modeIndex = 0;
		settings.displayFormat = 22;
		settings.depthFormat = 75;
		settings.windowed = true;
		ASSERT_TRUE( Q_Rasterizer::Init( settings, window->window ) );
		// The base SetUp installs a cube that is only an address. The functions set after it
		// replace that with a real texture of the texture manager and go on counting.
		LevelWaterModeTest::SetUp();
		Q_WaterUseDeviceResources( g_WaterList );
		g_LevelServices.createCubeTexture = []( uint32_t edge ) -> void * {
			s_cubes++;
			return Q_TextureManager::CreateCubeMap( edge, 22, true );
		};
		g_LevelServices.releaseTexture = []( void *texture ) {
			s_released++;
			Q_TextureManager::ReleaseTexture( static_cast<HQTEXTURE>( texture ) );
		};
	}
	void TearDown() override {
		// The level, its surfaces and its textures are released while the device still exists. The
		// window goes after Kill, because the device was created on it.
		LevelWaterModeTest::TearDown();
		g_WaterList.SetTextureSource( { nullptr, nullptr, nullptr } ); // the device's textures go with it
		Q_Rasterizer::Kill();
		window.reset();
		gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
	}
	gfx::Recorder		 &Calls() { return *Q_Rasterizer::GetDevice()->GetRecorder(); }
	// Gives the values written to one render state in the order of the calls, so that a test sees
	// both the change and the value put back.
	std::vector<uint32_t> Written( uint32_t state ) {
		std::vector<uint32_t> out;
		for ( const gfx::Call &c : Calls().Filter( gfx::OP_SETRENDERSTATE ) ) {
			if ( c.args[0] == state ) {
				out.push_back( c.args[1] );
			}
		}
		return out;
	}

	std::unique_ptr<RasterizerTestWindow> window;
};

} // namespace

// The reflecting lake is drawn with its opacity as texture factor and stage 1 turned by the view, both set back
// after; the cube's six faces are drawn into before the scene, then the frame buffer and the view come back.
TEST_F( LevelWaterDrawTest, ReflectingSurfaceAndEnvironmentFaces ) {
	ASSERT_TRUE( ReadLake() );
	ASSERT_NE( nullptr, level.GetEnvironmentCube() );
	ASSERT_EQ( 1, BodyMode() );
	static int faces;
	// Reset on its own line, because a static keeps its value when the test runs again in the same
	// process.
	faces = 0;
	g_LevelServices.drawEnvironment = [] { faces++; };
	const Q_Vector eye( 4.0f, -10.0f, 20.0f ), target( 4.0f, 4.0f, 0.0f ), up( 0.0f, 0.0f, 1.0f );
	Q_Rasterizer::SetViewMatrix( eye, target, up );
	// Dropping the calls recorded during loading makes the counts below cover the update alone.
	Calls().Clear();
	level.UpdateEnvironmentMap();
	EXPECT_EQ( 6, faces );
	const std::vector<gfx::Call> targets = Calls().Filter( gfx::OP_SETRENDERTARGET );
	// Six faces and the return to the frame buffer make 7 changes of target. The argument compared
	// is the width: 256 for a face, 640 for the window.
	ASSERT_EQ( 7u, targets.size() );
	EXPECT_EQ( 256u, targets[0].args[1] );
	EXPECT_EQ( 640u, targets[6].args[1] ) << "the frame buffer again";
	EXPECT_EQ( 6u, Calls().Count( gfx::OP_BEGINSCENE ) );
	Q_Vector e, t, u;
	Q_Rasterizer::GetViewVectors( e, t, u );
	EXPECT_EQ( eye.y, e.y );
	EXPECT_EQ( target.y, t.y );

	// An easily recognised factor is set beforehand. The recorded writes must then be exactly two:
	// the factor for the lake's opacity of 0.5, and this value again.
	Q_Rasterizer::SetTextureFactor( 0x12345678u );
	Calls().Clear();
	level.DrawWater();
	EXPECT_EQ( ( std::vector<uint32_t>{ OpacityFactor( 0.5f ), 0x12345678u } ), Written( gfx::D3DRS_TEXTUREFACTOR ) );
	// One write turns the stage and the other sets it back. The matrix read afterwards has 1 and 0
	// at [1][1] and [1][2], as the identity does; the transform of this tilted view would leave
	// other values there.
	EXPECT_EQ( 2u, Calls().Count( gfx::OP_SETTRANSFORM, gfx::D3DTS_TEXTURE0 + 1 ) );
	gfx::D3DMATRIX after;
	ASSERT_EQ( gfx::D3D_OK, Q_Rasterizer::GetDevice()->GetTransform( static_cast<gfx::D3DTRANSFORMSTATETYPE>( gfx::D3DTS_TEXTURE0 + 1 ), &after ) );
	EXPECT_EQ( 1.0f, after.m[1][1] );
	EXPECT_EQ( 0.0f, after.m[1][2] );
}

namespace {

// The drawn lake with a textures archive (5 and 6: small textures) and a texture-animation archive whose entry
// 0 plays them in a loop of 100 ms frames.
class LevelWaterAnimationTest : public LevelWaterDrawTest {
protected:
	void SetUp() override {
		LevelWaterDrawTest::SetUp();
		// A random number in the name keeps test programs that run at the same time from writing
		// the same archives.
		dir = std::filesystem::temp_directory_path() / ( "qz_levelanim_" + std::to_string( std::random_device{}() ) );
		std::filesystem::create_directories( dir );
		ArchiveWriter textures;
		for ( uint32_t i : { 5u, 6u } ) {
			const std::vector<uint8_t> tga = SampleTga( 2, 2, std::vector<uint32_t>( 4, 0xFF000000u | i ) );
			textures.SetEntry( static_cast<int>( i ), "t" + std::to_string( i ) + ".tga", tga.data(), tga.size() );
		}
		// 7: a height image of 3 x 2 texels, the heights in the first (blue) byte
		const uint32_t		  heights[6] = { 10, 1, 30, 5, 50, 0 };
		std::vector<uint32_t> texels;
		for ( uint32_t h : heights ) {
			texels.push_back( 0xFF000000u | h );
		}
		const std::vector<uint8_t> heightTga = SampleTga( 3, 2, texels );
		textures.SetEntry( 7, "height.tga", heightTga.data(), heightTga.size() );
		// A table of 8 covers the indexes 0 to 7, so the height image at 7 is its last entry.
		Q_TextureManager::InitTable( 8, Open( textures, "Textures.ZAR" ) );
		// Entry 0 of the UV-animation table names texture 7, so a lake read with uvAnimation 0
		// gets its bump heights from that image.
		UVAnimationRecord bumps;
		bumps.texture = 7;
		const std::vector<uint8_t> uva = UVAnimationBytes( 2.0f, bumps );
		ArchiveWriter			   uvas;
		uvas.AddEntry( "Bumps.uva", uva.data(), uva.size() );
		Q_UVAnimation::SetSource( 1, Open( uvas, "UVAs.ZAR" ) );
		TextureAnimationRecord loop;
		loop.frameTime = 100;
		loop.textures = { 5, 6 };
		const std::vector<uint8_t> bytes = TextureAnimationBytes( 1.0f, loop );
		ArchiveWriter			   animations;
		animations.AddEntry( "Water.tan", bytes.data(), bytes.size() );
		Q_TextureAnimation::SetSource( 1, Open( animations, "TextureAnimations.ZAR" ) );
		EffectSystem::Init( 4, 2 );
	}
	void TearDown() override {
		// The order matters: the level gives its animations back before their system and tables
		// are freed, and the archives are closed before the directory that holds them is removed.
		// With the error code a failed removal does not throw.
		level.Unload();
		EffectSystem::Kill();
		Q_TextureAnimation::FreeTable();
		Q_UVAnimation::FreeTable();
		Q_TextureManager::FreeTable();
		LevelWaterDrawTest::TearDown();
		CloseAllArchives();
		std::error_code ec;
		std::filesystem::remove_all( dir, ec );
	}
	Q_ArchiveHandle Open( const ArchiveWriter &writer, const std::string &name ) {
		const std::filesystem::path host = dir / name;
		EXPECT_TRUE( writer.Write( host.string() ) );
		return OpenArchive( EnginePathOf( host ), false );
	}

	std::filesystem::path dir;
};

} // namespace

// The body's texture animation starts on channel 0 of its surface, which takes each new frame's texture as the
// animation plays; unloading gives the animation and its textures back.
TEST_F( LevelWaterAnimationTest, TextureAnimationPlaysOnChannelZero ) {
	ASSERT_TRUE( ReadLake( 0 ) );
	const LevelWaterBody &body = level.GetWaterBody( 0 );
	ASSERT_NE( nullptr, body.textureAnimationHandle );
	const Q_TextureAnimation *animation = Q_TextureAnimation::Get( body.textureAnimationHandle );
	ASSERT_NE( nullptr, animation->GetFrameTexture( 0 ) );
	EXPECT_EQ( animation->GetFrameTexture( 0 ), Lake().GetChannel( 0 ).GetTextureAtVertex( 0, 0 ) );
	// The first update, at 5000, starts the animation's clock. At 5050 only 50 ms of the first
	// frame have passed, at 5120 the second frame is on, and at 5230 the loop of 200 ms has ended
	// once, so the first frame is back.
	level.UpdateWater( 5000 );
	level.UpdateWater( 5050 );
	EXPECT_EQ( animation->GetFrameTexture( 0 ), Lake().GetChannel( 0 ).GetTextureAtVertex( 0, 0 ) );
	level.UpdateWater( 5120 );
	EXPECT_EQ( animation->GetFrameTexture( 1 ), Lake().GetChannel( 0 ).GetTextureAtVertex( 0, 0 ) );
	level.UpdateWater( 5230 );
	EXPECT_EQ( animation->GetFrameTexture( 0 ), Lake().GetChannel( 0 ).GetTextureAtVertex( 0, 0 ) );
	// One reference is held on the second frame even though the channel has shown it too. After
	// unloading both frames must be down to 0.
	EXPECT_EQ( 1u, Q_TextureManager::GetReferenceCount( 6 ) );
	level.Unload();
	EXPECT_EQ( 0u, Q_TextureAnimation::GetUsedCount() );
	EXPECT_EQ( 0u, Q_TextureManager::GetReferenceCount( 5 ) );
	EXPECT_EQ( 0u, Q_TextureManager::GetReferenceCount( 6 ) );

	ASSERT_TRUE( ReadLake( 3 ) ); // past the table: no animation, the surface as it was
	EXPECT_EQ( nullptr, level.GetWaterBody( 0 ).textureAnimationHandle );
	// A body without an animation handle must pass through the update without harm.
	level.UpdateWater( 6000 );
}

// The cloud offsets become the texture offset of the cloud stage (1 at terrain detail 0) of terrain material
// slot 0.
TEST_F( LevelWaterAnimationTest, CloudsPanTheTerrainCloudStage ) {
	ASSERT_TRUE( ReadLake() );
	ASSERT_EQ( 0, level.GetTerrainDetail() );
	Q_Material *ground = Q_MaterialManager::GetMaterial( static_cast<HQMATERIAL>( level.GetTerrain()->GetMaterial( 0 ) ) );
	ASSERT_NE( nullptr, ground );
	level.SetCloudOffsets( 0.25f, 0.5f );
	// Along y the offset grows, 0.5 + 0.002 = 0.502, whereas in the cloud test above a movement
	// along x lowers u. The u of 0.25 stays, because the direction has no x part.
	level.UpdateCloudsAndWind( 100000, 100.0f, Q_Vector( 0.0f, 1.0f, 0.0f ) );
	float u = 0.0f, v = 0.0f;
	ground->GetTexturePan( 1, u, v );
	EXPECT_FLOAT_EQ( 0.25f, u );
	EXPECT_FLOAT_EQ( 0.502f, v );
	EXPECT_FLOAT_EQ( level.GetCloudV(), v );
}

// The UV animation's texture becomes the surface's bump texture on channel 2: per texel the height differences
// across (left - right, or left - height in a dip) and down, and the luminance by the height; edges repeat.
TEST_F( LevelWaterAnimationTest, BumpTextureFromTheUVAnimation ) {
	ASSERT_TRUE( ReadLake( -1, 0 ) );
	const LevelWaterBody &body = level.GetWaterBody( 0 );
	ASSERT_NE( nullptr, body.uvAnimationHandle );
	ASSERT_NE( nullptr, body.bumpTexture );
	Q_Texture *bump = Q_TextureManager::GetTextureObject( static_cast<HQTEXTURE>( body.bumpTexture ) );
	ASSERT_NE( nullptr, bump );
	EXPECT_EQ( static_cast<uint32_t>( gfx::D3DFMT_X8L8V8U8 ), bump->GetFormat() );
	EXPECT_EQ( 3u, bump->GetWidth() );
	int32_t pitch = 0;
	void   *bits = nullptr;
	ASSERT_TRUE( bump->Lock( 0, true, pitch, bits ) );
	const uint8_t *b = static_cast<const uint8_t *>( bits );
	// The heights are 10, 1, 30 in row 0 and 5, 50, 0 in row 1. At (0, 0) the left edge repeats
	// 10: across 10 - 1 = 9, down 10 - 5 = 5. At (1, 0) the height 1 is a dip between 10 and 30,
	// so across is 10 - 1 = 9 and not 10 - 30. At (2, 1) across is 50 - 0 and down 30 - 0. At (1,
	// 1) down is 1 - 50 = -49, which is 207 as a byte.
	const struct {
		uint32_t x, y;
		uint8_t	 u, v, l;
	} cases[] = { { 0, 0, 9, 5, 63 }, { 1, 0, 9, static_cast<uint8_t>( -49 ), 127 }, { 2, 1, 50, 30, 127 }, { 1, 1, 5, 207, 63 } };
	for ( const auto &c : cases ) {
		// Rows are pitch bytes apart, which can be more than the 12 bytes of three texels, so the
		// row offset must not be worked out from the width.
		const uint8_t *t = b + c.y * pitch + c.x * 4;
		EXPECT_EQ( c.u, t[0] ) << c.x << "," << c.y;
		EXPECT_EQ( c.v, t[1] ) << c.x << "," << c.y;
		// In these rows the luminance is 127 for the heights 0 and 1 and 63 for the heights 10 and
		// 50, so the low texels are the brighter ones.
		EXPECT_EQ( c.l, t[2] ) << c.x << "," << c.y;
		EXPECT_EQ( 0, t[3] );
	}
	bump->Unlock();
	EXPECT_EQ( body.bumpTexture, Lake().GetChannel( 2 ).GetTextureAtVertex( 0, 0 ) );
	EXPECT_EQ( 1, BodyMode() ) << "mode 2 still reflects the cube";
	level.Unload();
	EXPECT_EQ( 0u, Q_UVAnimation::GetUsedCount() );
	EXPECT_EQ( 0u, Q_TextureManager::GetReferenceCount( 7 ) );

	// Changed before the load, because the bump texture is made while the level loads. The lake
	// itself must still load, only without that texture.
	s_caps.bumpTextures = false;
	ASSERT_TRUE( ReadLake( -1, 0 ) );
	EXPECT_EQ( nullptr, level.GetWaterBody( 0 ).bumpTexture );
}
