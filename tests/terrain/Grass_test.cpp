#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

#include "base/Q_ArchiveList.h"
#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_UVAnimation.h"
#include "tests/tools/EnginePath.h"
#include "tools/ArchiveWriter.h"
#include "tools/UVAnimationWriter.h"

#include "base/Q_Frustum.h"
#include "base/Q_SinTable.h"
#include "terrain/GrassRenderer.h"
#include "terrain/Q_Terrain.h"
#include "terrain/UnitInfluenceGrid.h"
#include "tests/render/RasterizerFixture.h"
#include "tests/terrain/TerrainFixture.h"

namespace {

Q_Vector s_Eye;
uint32_t s_Now;

// A flat terrain of cells × cells unit cells in 4-cell patches (16-cell sub-quadtrees), every vertex a
// meadow ('G') at full alpha.
TerrainForm MeadowForm( uint32_t cells ) {
	TerrainForm form = SmallTerrainForm( cells, cells, {} );
	form.cellSize = 1.0f;
	form.worldWidth = form.worldHeight = static_cast<float>( cells );
	TerrainTextureChannelForm channel;
	channel.across = channel.down = 4;
	channel.indices.assign( ( cells / 4 ) * ( cells / 4 ), -1 );
	form.channels.push_back( channel );
	form.tileWidth = form.tileHeight = 16;
	form.composition.data.assign( ( cells + 1 ) * ( cells + 1 ), GrassRenderer::GRASS_CODE );
	return form;
}

GrassSettings Settings( uint32_t a ) {
	GrassSettings s;
	s.subdivision = a;
	s.height = 1.0f;
	s.stiffness = 1.0f;
	s.damping = 1.0f;
	s.windResponse = 1.0f;
	s.pushStrength = 1.0f;
	s.colour = Q_Color( 0.2f, 0.8f, 0.2f );
	return s;
}

class Grass : public ::testing::Test {
protected:
	void SetUp() override {
		BuildSinCosTables();
		s_Eye = Q_Vector( 24.0f, 24.0f, 10.0f );
		s_Now = 1000;
		g_GrassServices = {};
		g_GrassServices.getCameraEye = []( Q_Vector &eye ) {
			eye = s_Eye;
			return true;
		};
		g_GrassServices.getGameTime = [] { return s_Now; };
		g_UnitInfluenceGrid.Clear( 0.0f, 0.0f );
		g_UnitInfluenceSource = {};
	}
	void TearDown() override {
		renderer.Kill();
		g_GrassServices = {};
		g_UnitInfluenceSource = {};
		g_UnitInfluenceGrid.Clear( 0.0f, 0.0f );
	}
	void Load( uint32_t cells ) {
		ASSERT_TRUE( LoadTerrainBytes( terrain, TerrainBytes( MeadowForm( cells ) ) ) );
		Q_Frustum all; // no planes: everything in view
		terrain.UpdateVisibility( all );
	}

	Q_Terrain	  terrain;
	GrassRenderer renderer;
};

} // namespace

// Capacities follow the subdivision: 16 a² blades per tile, min( 300 b, 64000 ) vertices, min( 100,
// 21333 / b ) tiles per pass; a level value outside 1..8 is clamped into it.
TEST_F( Grass, CapacitiesAndSubdivisionClamp ) {
	struct {
		uint32_t word, a, blades, vertices, tiles;
	} const cases[] = {
		{ 1, 1, 16, 4800, 100 },
		{ 2, 2, 64, 19200, 100 },
		{ 4, 4, 256, 64000, 83 },
		{ 8, 8, 1024, 64000, 20 },
		{ 0, 1, 16, 4800, 100 },
		{ 12, 8, 1024, 64000, 20 },
	};
	for ( const auto &c : cases ) {
		uint32_t			words[8] = { static_cast<uint32_t>( -1 ), c.word, 0x3F800000u, 0x3F800000u, 0x3F800000u, 0x3F800000u, 0x3F800000u, 0 };
		const GrassSettings s = GrassSettings::FromWords( words, 1 );
		EXPECT_EQ( s.textureAnimation, 119 );
		ASSERT_TRUE( renderer.Init( s, nullptr ) );
		EXPECT_EQ( renderer.GetSettings().subdivision, c.a ) << c.word;
		EXPECT_EQ( renderer.GetBladesPerTile(), c.blades ) << c.word;
		EXPECT_EQ( renderer.GetVertexCapacity(), c.vertices ) << c.word;
		EXPECT_EQ( renderer.GetTilesPerPass(), c.tiles ) << c.word;
	}
}

// The density table: every mask is 0 at the far side of its corners and 1 at a corner it holds; all four
// corners cover the patch; inside, the exact-sine bump (a = 2, the centre cell (3, 3) of corner 0).
TEST_F( Grass, DensityTable ) {
	ASSERT_TRUE( renderer.Init( Settings( 2 ), nullptr ) );
	for ( uint32_t c = 0; c < 8; c++ ) {
		for ( uint32_t r = 0; r < 8; r++ ) {
			EXPECT_FLOAT_EQ( renderer.GetDensity( 15, c, r ), 1.0f );
			EXPECT_FLOAT_EQ( renderer.GetDensity( 0, c, r ), 0.0f );
		}
	}
	struct {
		uint32_t mask, c, r;
		float	 value;
	} const cases[] = {
		{ 1, 7, 0, 1.0f },
		{ 1, 0, 7, 0.0f },
		{ 1, 0, 0, 0.0f },
		{ 2, 0, 0, 1.0f },
		{ 4, 7, 7, 1.0f },
		{ 8, 0, 7, 1.0f },
		{ 3, 4, 0, 1.0f },
		{ 3, 4, 7, 0.0f },
		{ 1, 3, 3, 0.237620f },
		{ 6, 0, 7, 0.0f },
	};
	for ( const auto &c : cases ) {
		EXPECT_NEAR( renderer.GetDensity( c.mask, c.c, c.r ), c.value, 1e-5f ) << c.mask << " " << c.c << " " << c.r;
	}
	// The corner codes: bit 0 (column + 1, row), bit 1 (column, row), bit 2 (column + 1, row + 1), bit 3
	// (column, row + 1), as the composition channel packs them.
	const uint32_t G = GrassRenderer::GRASS_CODE;
	EXPECT_EQ( GrassRenderer::GetCornerMask( G ), 1u );
	EXPECT_EQ( GrassRenderer::GetCornerMask( G << 8 ), 2u );
	EXPECT_EQ( GrassRenderer::GetCornerMask( G << 16 ), 4u );
	EXPECT_EQ( GrassRenderer::GetCornerMask( G << 24 ), 8u );
	EXPECT_EQ( GrassRenderer::GetCornerMask( 0x41414141u ), 0u );
}

// One blade step: at rest with no wind and no records nothing moves; a push record bends the tip away, a
// flatten record lowers it; records in cells 20 to 39 reach the blades there, and a blade outside the grid
// reads its nearest edge cell.
TEST_F( Grass, StepBlade ) {
	ASSERT_TRUE( renderer.Init( Settings( 2 ), nullptr ) );
	g_UnitInfluenceGrid.Clear( 0.0f, 0.0f );
	const float gx = 0.0f, gy = 0.0f;
	{
		Q_Vector offset( 0.0f, 0.0f, 0.0f ), velocity( 0.0f, 0.0f, 0.0f );
		float	 h = 0.8f;
		renderer.StepBlade( 5.0f, 5.0f, 0.0f, gx, gy, offset, velocity, h, 16 );
		EXPECT_EQ( offset.LengthSquared(), 0.0f );
		EXPECT_FLOAT_EQ( h, 0.8f );
	}
	struct {
		float	x, y;	// the blade
		int32_t c, r;	// the cell that holds the record
		float	ex, ey; // the record
		int32_t kind;
	} const cases[] = {
		{ 5.0f, 5.0f, 12, 12, 5.5f, 5.0f, UnitInfluenceGrid::KIND_PUSH },
		{ 30.0f, 30.0f, 25, 25, 30.5f, 30.0f, UnitInfluenceGrid::KIND_PUSH },	 // cell 25
		{ 30.0f, 30.0f, 25, 25, 30.2f, 30.0f, UnitInfluenceGrid::KIND_FLATTEN }, // cell 25
		{ 75.0f, 75.0f, 39, 39, 75.5f, 75.0f, UnitInfluenceGrid::KIND_PUSH },	 // beyond: cell 39
		{ -30.0f, 5.0f, 0, 12, -30.5f, 5.0f, UnitInfluenceGrid::KIND_PUSH },	 // before: cell 0
	};
	for ( const auto &c : cases ) {
		g_UnitInfluenceGrid.Clear( 0.0f, 0.0f );
		ASSERT_TRUE( g_UnitInfluenceGrid.AddEntry( c.c, c.r, c.ex, c.ey, 0.0f, 1.0f, c.kind ) );
		Q_Vector offset( 0.0f, 0.0f, 0.0f ), velocity( 0.0f, 0.0f, 0.0f );
		float	 h = 0.8f;
		renderer.StepBlade( c.x, c.y, 0.0f, gx, gy, offset, velocity, h, 16 );
		if ( c.kind == UnitInfluenceGrid::KIND_PUSH ) {
			EXPECT_LT( offset.x * ( c.ex - c.x ), 0.0f ) << c.x << " " << c.y; // away from the record
			EXPECT_FLOAT_EQ( h, 0.8f );
		} else {
			EXPECT_LT( h, 0.8f ) << c.x;
			EXPECT_GE( h, 0.0f );
		}
		// The tip never leaves 1.2 x height of its rest position.
		EXPECT_LE( offset.GetLength(), 1.2f * h + 1e-4f );
	}
	// A full push never lifts the height above 1.4 H nor lets it go negative.
	g_UnitInfluenceGrid.Clear( 0.0f, 0.0f );
	ASSERT_TRUE( g_UnitInfluenceGrid.AddEntry( 12, 12, 5.0f, 5.0f, 0.0f, 50.0f, UnitInfluenceGrid::KIND_FLATTEN ) );
	Q_Vector offset( 0.0f, 0.0f, 0.0f ), velocity( 0.0f, 0.0f, 0.0f );
	float	 h = 0.8f;
	renderer.StepBlade( 5.0f, 5.0f, 0.0f, gx, gy, offset, velocity, h, 16 );
	EXPECT_FLOAT_EQ( h, 0.0f );
}

// The grid's fill: units push into every cell within reach of the cell a tenth of a second ahead, their size
// the footprint radius times 0.2 x speed² clamped to 1.5 to 2.5; a unit outside is skipped; a cell holds 10.
TEST_F( Grass, InfluenceFillFromUnits ) {
	struct {
		float	vx;
		float	radius;
		float	size;
		int32_t reach;
	} const cases[] = { { 0.0f, 2.0f, 3.0f, 2 }, { 3.0f, 2.0f, 3.6f, 2 }, { 10.0f, 2.0f, 5.0f, 3 }, { 0.0f, 0.5f, 0.75f, 1 } };
	for ( const auto &c : cases ) {
		g_UnitInfluenceGrid.Clear( 0.0f, 0.0f );
		const Q_Vector p( 20.0f - c.vx / 10.0f, 20.0f, 0.0f ); // a tenth of a second ahead: ( 20, 20 )
		g_UnitInfluenceGrid.AddUnit( p, Q_Vector( c.vx, 0.0f, 0.0f ), c.radius );
		const int32_t centre = static_cast<int32_t>( ( 20.0f + 20.0f ) * 0.5f - 0.5f );
		int32_t		  filled = 0;
		for ( int32_t col = 0; col < UnitInfluenceGrid::CELLS; col++ ) {
			for ( int32_t row = 0; row < UnitInfluenceGrid::CELLS; row++ ) {
				int32_t					  n = 0;
				const UnitInfluenceEntry *e = g_UnitInfluenceGrid.GetEntries( col, row, n );
				if ( n == 0 ) {
					continue;
				}
				filled++;
				EXPECT_LE( std::abs( col - centre ), c.reach );
				EXPECT_LE( std::abs( row - centre ), c.reach );
				EXPECT_NEAR( e[0].size, c.size, 1e-5f );
				EXPECT_NEAR( e[0].x, 20.0f, 1e-5f );
				EXPECT_EQ( e[0].kind, UnitInfluenceGrid::KIND_PUSH );
			}
		}
		EXPECT_EQ( filled, ( 2 * c.reach + 1 ) * ( 2 * c.reach + 1 ) ) << c.vx;
	}
	// Outside the grid: nothing.
	g_UnitInfluenceGrid.Clear( 0.0f, 0.0f );
	g_UnitInfluenceGrid.AddUnit( Q_Vector( 200.0f, 20.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 0.0f ), 1.0f );
	g_UnitInfluenceGrid.AddUnit( Q_Vector( -25.0f, 20.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 0.0f ), 1.0f );
	int32_t total = 0;
	for ( int32_t col = 0; col < UnitInfluenceGrid::CELLS; col++ ) {
		for ( int32_t row = 0; row < UnitInfluenceGrid::CELLS; row++ ) {
			int32_t n = 0;
			g_UnitInfluenceGrid.GetEntries( col, row, n );
			total += n;
		}
	}
	EXPECT_EQ( total, 0 );
	// Eleven units in one cell: ten records.
	for ( int i = 0; i < 11; i++ ) {
		g_UnitInfluenceGrid.AddUnit( Q_Vector( 1.0f, 1.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 0.0f ), 0.1f );
	}
	int32_t n = 0;
	g_UnitInfluenceGrid.GetEntries( 10, 10, n );
	EXPECT_EQ( n, UnitInfluenceGrid::ENTRIES );

	// Fill: the source's camera target becomes the origin and the queued units are added after the clear.
	g_UnitInfluenceSource.getCameraTarget = []( Q_Vector &t ) {
		t = Q_Vector( 100.0f, 50.0f, 0.0f );
		return true;
	};
	g_UnitInfluenceGrid.QueueUnit( Q_Vector( 100.0f, 50.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 0.0f ), 1.0f );
	g_UnitInfluenceGrid.Fill( 0 );
	EXPECT_FLOAT_EQ( g_UnitInfluenceGrid.GetOriginX(), 100.0f );
	g_UnitInfluenceGrid.GetEntries( 12, 12, n ); // the earlier records were cleared
	EXPECT_EQ( n, 0 );
	g_UnitInfluenceGrid.GetEntries( 9, 9, n );
	EXPECT_EQ( n, 1 );
	g_UnitInfluenceSource = {};
}

// Units queued during the frame are recorded at the next fill around the new origin, once; the queue holds
// 1024 and a clear empties it.
TEST_F( Grass, QueuedUnitsReachTheNextFillOnce ) {
	auto count = []( int32_t col, int32_t row ) {
		int32_t n = 0;
		g_UnitInfluenceGrid.GetEntries( col, row, n );
		return n;
	};
	g_UnitInfluenceSource = {};
	g_UnitInfluenceSource.getCameraTarget = []( Q_Vector &t ) {
		t = Q_Vector( 100.0f, 50.0f, 0.0f );
		return true;
	};
	g_UnitInfluenceGrid.Clear( 0.0f, 0.0f );
	g_UnitInfluenceGrid.QueueUnit( Q_Vector( 100.0f, 50.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 0.0f ), 1.0f );
	EXPECT_EQ( count( 9, 9 ), 0 ); // nothing before the fill
	g_UnitInfluenceGrid.Fill( 0 );
	EXPECT_EQ( count( 9, 9 ), 1 );
	EXPECT_EQ( g_UnitInfluenceGrid.GetQueuedUnitCount(), 0 );
	g_UnitInfluenceGrid.Fill( 0 ); // the next frame without units: empty
	EXPECT_EQ( count( 9, 9 ), 0 );

	for ( int32_t i = 0; i < UnitInfluenceGrid::QUEUED_UNITS + 5; i++ ) {
		g_UnitInfluenceGrid.QueueUnit( Q_Vector( 100.0f, 50.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 0.0f ), 1.0f );
	}
	EXPECT_EQ( g_UnitInfluenceGrid.GetQueuedUnitCount(), UnitInfluenceGrid::QUEUED_UNITS );
	g_UnitInfluenceGrid.Clear( 0.0f, 0.0f );
	g_UnitInfluenceGrid.Fill( 0 );
	EXPECT_EQ( count( 9, 9 ), 0 );
	g_UnitInfluenceSource = {};
}

// A building under construction flattens a footprint that grows from nothing to full over 10 s; a building
// being removed (state 2) shrinks it again.
TEST_F( Grass, BuildingFootprintGrows ) {
	struct {
		int32_t	 state;
		uint32_t ms;
		float	 growth;
	} const growth[] = { { 0, 0, 0.0f }, { 0, 2500, 0.25f }, { 0, 10000, 1.0f }, { 0, 30000, 1.0f }, { 1, 500, 1.0f }, { 2, 2500, 0.75f }, { 2, 20000, 0.0f } };
	for ( const auto &g : growth ) {
		EXPECT_FLOAT_EQ( UnitInfluenceGrid::GetBuildingGrowth( g.state, g.ms ), g.growth ) << g.state << " " << g.ms;
	}
	const Q_Vector axes[3] = { Q_Vector( 1.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 1.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ) };
	int32_t		   previous = -1;
	for ( uint32_t ms : { 0u, 2500u, 5000u, 10000u } ) {
		g_UnitInfluenceGrid.Clear( 0.0f, 0.0f );
		g_UnitInfluenceGrid.AddBuilding( Q_Vector( 20.0f, 20.0f, 7.0f ), axes, Q_Vector( 0.0f, 0.0f, 0.0f ),
										 UnitInfluenceGrid::GetBuildingGrowth( 0, ms ) );
		int32_t cells = 0;
		for ( int32_t col = 0; col < UnitInfluenceGrid::CELLS; col++ ) {
			for ( int32_t row = 0; row < UnitInfluenceGrid::CELLS; row++ ) {
				int32_t					  n = 0;
				const UnitInfluenceEntry *e = g_UnitInfluenceGrid.GetEntries( col, row, n );
				if ( n > 0 ) {
					cells++;
					EXPECT_EQ( e[0].kind, UnitInfluenceGrid::KIND_FLATTEN );
					EXPECT_EQ( e[0].z, 0.0f );
				}
			}
		}
		if ( ms == 0 ) {
			EXPECT_EQ( cells, 0 );
		} else {
			EXPECT_GT( cells, previous ) << ms;
		}
		previous = cells;
	}
	// Full size: half extents of 6 units around ( 20, 20 ), the cells whose centres lie within.
	EXPECT_EQ( previous, 36 );
}

// Only patches up to cells - 4 from the far edges carry grass.
TEST_F( Grass, PatchArea ) {
	struct {
		uint32_t c, r, across, down;
		bool	 inside;
	} const cases[] = { { 0, 0, 16, 16, true }, { 12, 12, 16, 16, true }, { 13, 0, 16, 16, false }, { 0, 13, 16, 16, false }, { 16, 0, 18, 16, false }, { 0, 0, 3, 16, false } };
	for ( const auto &c : cases ) {
		EXPECT_EQ( GrassRenderer::IsPatchInGrassArea( c.c, c.r, c.across, c.down ), c.inside ) << c.c << " " << c.r;
	}
}

// Drawing without a device: grass and option switches, 100 tiles for the first 100 grass patches (the rest
// bare that frame), tiles kept while their patch stays in view and returned when it leaves.
TEST_F( Grass, TilesFollowTheVisiblePatches ) {
	Load( 48 );
	ASSERT_EQ( terrain.GetVisiblePatches().GetCount(), 144u );
	GrassSettings off = Settings( 2 );
	off.on = false;
	ASSERT_TRUE( renderer.Init( off, &terrain ) );
	renderer.Draw();
	EXPECT_EQ( renderer.GetFreeTileCount(), GrassRenderer::NUM_TILES );

	ASSERT_TRUE( renderer.Init( Settings( 2 ), &terrain ) );
	renderer.SetOption( false );
	renderer.Draw();
	EXPECT_EQ( renderer.GetFreeTileCount(), GrassRenderer::NUM_TILES );
	renderer.SetOption( true );

	s_Now += 16;
	renderer.Draw();
	EXPECT_EQ( renderer.GetTileCount(), 100u );
	EXPECT_EQ( renderer.GetFreeTileCount(), 0u );
	EXPECT_EQ( renderer.GetLastBladeCount(), 100u * 64u );
	EXPECT_EQ( renderer.GetLastPassCount(), 2u );
	std::vector<Q_TerrainPatch *> patches;
	for ( Q_List<Q_TerrainPatch>::Node *n = terrain.GetVisiblePatches().GetHeadNode(); n != nullptr; n = n->next ) {
		patches.push_back( n->data );
	}
	EXPECT_NE( renderer.GetTileOf( patches[99] ), nullptr );
	EXPECT_EQ( renderer.GetTileOf( patches[100] ), nullptr ); // the 101st stays bare

	// Ten patches stay in view: they keep their tiles, the other 90 go back to the pool.
	std::vector<const GrassTile *> kept;
	for ( int i = 0; i < 10; i++ ) {
		kept.push_back( renderer.GetTileOf( patches[i] ) );
	}
	terrain.ResetVisibleLists();
	for ( int i = 0; i < 10; i++ ) {
		terrain.AddVisiblePatch( *patches[i], 4, 4 );
	}
	s_Now += 16;
	renderer.Draw();
	EXPECT_EQ( renderer.GetTileCount(), 10u );
	EXPECT_EQ( renderer.GetFreeTileCount(), 90u );
	for ( int i = 0; i < 10; i++ ) {
		EXPECT_EQ( renderer.GetTileOf( patches[i] ), kept[i] );
	}
	EXPECT_EQ( renderer.GetTileOf( patches[50] ), nullptr );
}

// Distance: a patch whose four corners lie 2500 or more (squared) from the eye is skipped; a blade whose
// terrain alpha is 0.2 or less has height 0.
TEST_F( Grass, DistanceAndAlpha ) {
	Load( 16 );
	ASSERT_TRUE( renderer.Init( Settings( 2 ), &terrain ) );
	s_Eye = Q_Vector( 8.0f, 8.0f, 60.0f ); // every corner more than 50 away
	renderer.Draw();
	EXPECT_EQ( renderer.GetTileCount(), 0u );
	s_Eye = Q_Vector( 8.0f, 8.0f, 40.0f ); // squared distances from 1600 to 1728: every blade shrinks
	renderer.Draw();
	EXPECT_EQ( renderer.GetTileCount(), 16u );
	EXPECT_EQ( renderer.GetLastBladeCount(), 16u * 64u );

	for ( uint32_t i = 0; i < terrain.GetVerticesAcross() * terrain.GetVerticesDown(); i++ ) {
		terrain.SetVertexAlpha( i, 0.2f );
	}
	s_Eye = Q_Vector( 8.0f, 8.0f, 10.0f );
	renderer.Draw();
	// The last blade built is degenerate: no height, no offset, all three corners at one point.
	const GrassVertex *v = renderer.GetScratch();
	for ( int k = 1; k < 3; k++ ) {
		EXPECT_NEAR( v[k].x, v[0].x, 1e-4f );
		EXPECT_NEAR( v[k].y, v[0].y, 1e-4f );
		EXPECT_NEAR( v[k].z, v[0].z, 1e-4f );
	}
}

namespace {

class GrassDraw : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		ASSERT_TRUE( Start() );
		BuildSinCosTables();
		g_GrassServices = {};
		g_GrassServices.getCameraEye = []( Q_Vector &eye ) {
			eye = Q_Vector( 24.0f, 24.0f, 10.0f );
			return true;
		};
	}
	void TearDown() override {
		renderer.Kill();
		terrain.Free();
		g_GrassServices = {};
		RecordingRasterizerTest::TearDown();
	}
	Q_Terrain	  terrain;
	GrassRenderer renderer;
};

} // namespace

// On the device: one indexed draw of every blade of a pass, 100 tiles of 64 blades at a = 2 in the first
// pass and nothing for the bare second pass.
TEST_F( GrassDraw, PassesDrawTheirBlades ) {
	ASSERT_TRUE( LoadTerrainBytes( terrain, TerrainBytes( MeadowForm( 48 ) ) ) );
	Q_Frustum all;
	terrain.UpdateVisibility( all );
	ASSERT_TRUE( renderer.Init( Settings( 2 ), &terrain ) );
	Calls().Clear();
	renderer.Draw();
	const std::vector<gfx::Call> draws = Calls().Filter( gfx::OP_DRAWINDEXEDPRIMITIVE );
	ASSERT_EQ( draws.size(), 1u );
	EXPECT_EQ( draws[0].args[1], 0u );
	EXPECT_EQ( draws[0].args[2], 6400u );
}

namespace {

// The grass with a UV-animation archive whose entry 2 is a blade atlas of four triangle frames a quarter wide.
class GrassBlades : public Grass {
protected:
	void SetUp() override {
		Grass::SetUp();
		dir = std::filesystem::temp_directory_path() / ( "qz_grassuva_" + std::to_string( std::random_device{}() ) );
		std::filesystem::create_directories( dir );
		UVAnimationRecord blades;
		blades.frameCount = 4;
		blades.columns = 4;
		blades.cellWidth = 0.25f;
		blades.shape = 2;
		const std::vector<uint8_t> bytes = UVAnimationBytes( 3.0f, blades );
		ArchiveWriter			   writer;
		writer.SetEntry( 2, "blades.uva", bytes.data(), bytes.size() );
		const std::filesystem::path host = dir / "UVAs.ZAR";
		ASSERT_TRUE( writer.Write( host.string() ) );
		Q_UVAnimation::SetSource( 3, OpenArchive( EnginePathOf( host ), false ) );
		EffectSystem::Init( 4, 1 );
	}
	void TearDown() override {
		renderer.Kill();
		EffectSystem::Kill();
		Q_UVAnimation::FreeTable();
		CloseAllArchives();
		Grass::TearDown();
		std::error_code ec;
		std::filesystem::remove_all( dir, ec );
	}
	std::filesystem::path dir;
};

} // namespace

// Each blade takes one cell of the atlas through the animator: left base and right base at the cell's bottom
// corners, the tip at the middle of its top edge. Kill gives the animation back; an index the archive lacks
// leaves the whole texture on every blade.
TEST_F( GrassBlades, BladesTakeTheirCellOfTheAtlas ) {
	Load( 16 );
	GrassSettings s = Settings( 2 );
	s.textureAnimation = 2;
	ASSERT_TRUE( renderer.Init( s, &terrain ) );
	EXPECT_EQ( renderer.GetBladeAnimator().GetFrameCount(), 4u );
	EXPECT_EQ( Q_UVAnimation::GetReferenceCount( 2 ), 1u );
	renderer.Draw();
	ASSERT_GT( renderer.GetLastBladeCount(), 0u );
	const GrassVertex *v = renderer.GetScratch(); // left base, tip, right base of the last blade
	const float		   cell = v[0].u0 / 0.25f;
	EXPECT_FLOAT_EQ( cell, static_cast<float>( static_cast<int>( cell ) ) );
	EXPECT_LT( cell, 4.0f );
	EXPECT_FLOAT_EQ( v[0].v0, 1.0f );
	EXPECT_FLOAT_EQ( v[1].u0, v[0].u0 + 0.125f );
	EXPECT_FLOAT_EQ( v[1].v0, 0.0f );
	EXPECT_FLOAT_EQ( v[2].u0, v[0].u0 + 0.25f );
	EXPECT_FLOAT_EQ( v[2].v0, 1.0f );
	// the blade of column c, row r takes cell ( r² + c ) x 11 mod 4
	const uint32_t last = renderer.GetBladeAnimator().GetCurrentFrame();
	EXPECT_EQ( static_cast<uint32_t>( cell ), last );

	renderer.Kill();
	EXPECT_EQ( Q_UVAnimation::GetReferenceCount( 2 ), 0u );
	EXPECT_EQ( Q_UVAnimation::GetUsedCount(), 0u );
	EXPECT_EQ( renderer.GetBladeAnimator().GetAnimation(), nullptr );

	s.textureAnimation = 119;
	ASSERT_TRUE( renderer.Init( s, &terrain ) );
	renderer.Draw();
	v = renderer.GetScratch();
	EXPECT_FLOAT_EQ( v[1].u0, 0.5f );
	EXPECT_FLOAT_EQ( v[2].u0, 1.0f );
}

// Starting again without a Kill gives the earlier reference back.
TEST_F( GrassBlades, InitAgainKeepsOneReference ) {
	Load( 16 );
	GrassSettings s = Settings( 2 );
	s.textureAnimation = 2;
	ASSERT_TRUE( renderer.Init( s, &terrain ) );
	ASSERT_TRUE( renderer.Init( s, &terrain ) );
	EXPECT_EQ( Q_UVAnimation::GetReferenceCount( 2 ), 1u );
}
