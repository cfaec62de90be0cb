/*
 * Checks a loaded Q_Water from its texture channels and patch tree through animation, ripples and
 * picking to its vertex format and batch sizes, and ends with the separate Q_DecalHeightGrid. Most
 * tests shape a PlainWaterForm, load it with LoadWaterBytes and compare against values worked out
 * by hand. Loading alone lists no patches: SeeEverything has to run before a test looks at the
 * visible list or expects Update to move anything. The WaterUpdateTest fixture replaces depth and
 * wind with fixed functions, so animation results depend only on the form and the times passed in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/Q_Frustum.h"
#include "terrain/Q_DecalHeightGrid.h"
#include "terrain/Q_Water.h"
#include "tests/terrain/WaterFixture.h"

namespace {

// Counts texture references through the user pointer. Surfaces and channels keep a pointer to this
// object, so the tests declare it before them and it is destroyed after them.
struct CountingSource {
	int taken = 0;
	int released = 0;

	static Q_TerrainTexture Acquire( int32_t index, void *user ) {
		static_cast<CountingSource *>( user )->taken++;
		// A made-up handle, only compared and never dereferenced; the 0x1000 base keeps it
		// non-null for index 0.
		return reinterpret_cast<Q_TerrainTexture>( static_cast<uintptr_t>( 0x1000 + index ) );
	}
	static void			   Release( Q_TerrainTexture, void *user ) { static_cast<CountingSource *>( user )->released++; }
	Q_TerrainTextureSource Source() { return { &Acquire, &Release, this }; }
};

// A default frustum's planes are all zero: every sphere is in view.
void SeeEverything( Q_Water &water ) {
	Q_Frustum all;
	water.CullVisible( all );
}

TEST( WaterChannel, TexelGridCoordinatesAndReferences ) {
	WaterForm		 form = PlainWaterForm( 10, 10, 16, 2 );
	WaterChannelForm channel;
	// Ten cells in tiles of 4 round up to 3 texels a side, so there are nine indices. The last is
	// -1 and takes no reference, leaving 8.
	channel.indices = { 1, 2, 3, 4, 5, 6, 7, 8, -1 };
	form.channels.push_back( channel );
	CountingSource source;
	Q_Water		   water;
	water.SetTextureSource( source.Source() );
	ASSERT_TRUE( LoadWaterBytes( water, WaterBytes( form ) ) );
	Q_WaterTextureChannel &ch = water.GetChannel( 0 );
	EXPECT_EQ( ch.GetColumns(), 3u );
	EXPECT_EQ( ch.GetRows(), 3u );
	EXPECT_EQ( source.taken, 8 );
	// Vertex column 10 lies past the last texel: it maps to texel column 2.
	EXPECT_EQ( ch.GetTextureAtVertex( 10, 0 ), CountingSource::Acquire( 3, &source ) );
	// Vertex (10, 10) falls in texel column 2 and row 2, which is index 2 + 2 * 3 = 8, the one set
	// to -1.
	EXPECT_EQ( ch.GetTextureAtVertex( 10, 10 ), nullptr ) << "texel 8 names no texture";
	// The expected handle above came from calling Acquire directly, which raised the count too. It
	// is cleared so that only the copy's references are counted.
	source.taken = 0;

	// A copy takes references of its own; freeing both gives back each once.
	Q_WaterTextureChannel copy;
	ASSERT_TRUE( copy.CopyFrom( ch ) );
	EXPECT_EQ( source.taken, 8 );
	copy.Free();
	EXPECT_EQ( source.released, 8 );

	// Filled texels hold no reference: the fill gives the old ones back, Free then none.
	ch.FillTexture( reinterpret_cast<Q_TerrainTexture>( 0x77 ) );
	// 8 from the freed copy and 8 from the texels just overwritten.
	EXPECT_EQ( source.released, 16 );
	ch.Free();
	// The filled handle did not come from the source, so giving it back would release a reference
	// nobody took.
	EXPECT_EQ( source.released, 16 );
}

TEST( WaterChannel, CoordinateCountDefaults ) {
	Q_Water water;
	ASSERT_TRUE( water.CreateGrid( 2.0f, 8, 8, Q_Vector( 0.0f, 0.0f, 0.0f ) ) );
	Q_WaterTextureChannel ch;
	// Tiles of 4 x 2 cells, so 5 x 3 tile vertices, numbered column + row * 5.
	ASSERT_TRUE( ch.Init( &water, 4, 2, 2, false ) );
	// 9.0 is a marker no default produces; it shows whether a later call keeps or refills the
	// coordinates.
	ch.SetCoordinate( 0, 0, 9.0f );
	ASSERT_TRUE( ch.SetCoordinateCount( 2 ) );
	EXPECT_FLOAT_EQ( ch.GetCoordinates( 0 )[0], 9.0f ) << "the same count keeps the coordinates";
	// A changed count discards the old values and fills in defaults: with one coordinate, vertex 1
	// gets u = 1 / 4.
	ASSERT_TRUE( ch.SetCoordinateCount( 1 ) );
	EXPECT_FLOAT_EQ( ch.GetCoordinates( 1 )[0], 0.25f );
	ASSERT_TRUE( ch.SetCoordinateCount( 2 ) );
	// Tile vertex (c 2, r 1): u = 2 / 4, v = 1 - 1 / 2.
	EXPECT_FLOAT_EQ( ch.GetCoordinates( 1 * 5 + 2 )[0], 0.5f );
	EXPECT_FLOAT_EQ( ch.GetCoordinates( 1 * 5 + 2 )[1], 0.5f );
	// Row 0 gets v = 1 - 0 / 2, so v runs from 1 down to 0 as the rows go up.
	EXPECT_FLOAT_EQ( ch.GetCoordinates( 0 )[1], 1.0f );
	ASSERT_TRUE( ch.SetCoordinateCount( 4 ) );
	// Vertex 7 is column 2, row 1. Coordinates beyond u and v start at 0.
	EXPECT_FLOAT_EQ( ch.GetCoordinates( 7 )[3], 0.0f );
}

TEST( WaterTree, BlocksPatchesAndKeys ) {
	Q_Water water;
	ASSERT_TRUE( LoadWaterBytes( water, WaterBytes( PlainWaterForm( 40, 24, 16, 4 ) ) ) );
	const Q_WaterQuadTree &tree = water.GetQuadTree();
	// 40 x 24 cells in blocks of 16 round up to 3 x 2 blocks. A full block has 4 x 4 = 16 patches,
	// the leaf count.
	EXPECT_EQ( tree.GetBlocksAcross(), 3u );
	EXPECT_EQ( tree.GetBlocksDown(), 2u );
	EXPECT_EQ( tree.GetLeafCount(), 16u );
	// Blocks on the far edges are cut to the grid: block 2 keeps 40 - 32 = 8 columns, and block 5,
	// the last, keeps 8 columns and 24 - 16 = 8 rows, which is 2 x 2 patches.
	EXPECT_EQ( tree.GetSubQuadTree( 2 ).GetWidth(), 8u );
	EXPECT_EQ( tree.GetSubQuadTree( 5 ).GetHeight(), 8u );
	EXPECT_EQ( tree.GetSubQuadTree( 5 ).GetPatchCount(), 4u );
	SeeEverything( water );
	EXPECT_EQ( water.GetVisiblePatches().GetCount(), 10u * 6u );
	// No keyed channel: every pair of patches shares its keys, none orders before another.
	const Q_WaterPatch &a = *water.GetVisiblePatches().GetHeadNode()->data;
	const Q_WaterPatch &b = *water.GetVisiblePatches().GetTailNode()->data;
	EXPECT_TRUE( a.HasSameKeys( b ) );
	// With no keys at all, "in every key" could count as true for any pair. Both comparisons must
	// answer false, or equal patches would be ordered or split.
	EXPECT_FALSE( a.LessInEveryKey( b ) );
	EXPECT_FALSE( a.DiffersInEveryKey( b ) );
}

// Patch (4, 0) has dry first vertices in every cell; only its shared last column and row are wet.
TEST( WaterTree, AllDryPatchIsNeverListed ) {
	WaterForm form = PlainWaterForm( 8, 4, 8, 4 );
	for ( uint32_t r = 0; r < 4; r++ ) {
		for ( uint32_t c = 4; c < 8; c++ ) {
			// A cell is wet or dry by its first vertex, so these 4 x 4 flags dry out the whole
			// second patch. Rows are 9 vertices long for 8 cells.
			form.vertices[c + r * 9].flags = 1;
		}
	}
	Q_Water water;
	ASSERT_TRUE( LoadWaterBytes( water, WaterBytes( form ) ) );
	SeeEverything( water );
	ASSERT_EQ( water.GetVisiblePatches().GetCount(), 1u );
	EXPECT_EQ( water.GetVisiblePatches().GetHeadNode()->data->GetOriginColumn(), 0u );
}

// Keyed patches come out of the visibility pass grouped by their textures.
TEST( WaterTree, VisibleListIsSortedByKeys ) {
	WaterForm		 form = PlainWaterForm( 16, 4, 16, 2 );
	WaterChannelForm channel;
	channel.tileCellsAcross = channel.tileCellsDown = 2;
	// 16 x 4 cells in 2-cell tiles give 8 x 2 texels, one per patch, and the textures alternate
	// along each row. Unsorted, neighbours along a row would differ at every step.
	channel.indices = { 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0 };
	form.channels.push_back( channel );
	CountingSource source;
	Q_Water		   water;
	water.SetTextureSource( source.Source() );
	ASSERT_TRUE( LoadWaterBytes( water, WaterBytes( form ) ) );
	SeeEverything( water );
	ASSERT_EQ( water.GetVisiblePatches().GetCount(), 16u );
	int changes = 0;
	// Looking at n->next is only valid on a list that is not empty, which the count asserted above
	// ensures.
	for ( auto *n = water.GetVisiblePatches().GetHeadNode(); n->next != nullptr; n = n->next ) {
		changes += n->data->HasSameKeys( *n->next->data ) ? 0 : 1;
	}
	// Eight patches of each texture in two groups leave one place where the keys change.
	EXPECT_EQ( changes, 1 );
}

// Loads a surface with fixed depth and wind. The settings are declared before the water, so they
// outlive the pointer it was given.
class WaterUpdateTest : public ::testing::Test {
protected:
	// Static because the settings take plain function pointers, which cannot reach the fixture
	// object. Its value therefore carries over from one test to the next.
	static float depthValue;
	static float Depth( float, float ) { return depthValue; }
	static float Wind() { return 1.0f; }

	void Load( WaterForm form ) {
		settings.depth = &Depth;
		settings.wind = &Wind;
		water.SetSettings( &settings );
		ASSERT_TRUE( LoadWaterBytes( water, WaterBytes( form ) ) );
		// A fixed seed makes random drops the same on every run.
		water.GetRipples().Seed( 7 );
	}
	float Height( uint32_t c, uint32_t r ) const { return water.GetVertices()[c + r * water.GetVerticesAcross()].height; }

	Q_WaterSettings settings;
	Q_Water			water;
};

// Deep enough that the shallow water clamp stays out of the way unless a test lowers it.
float WaterUpdateTest::depthValue = 10.0f;

TEST_F( WaterUpdateTest, NothingVisibleDoesNoWork ) {
	WaterForm form = PlainWaterForm( 8, 8, 8, 4 );
	// Vertex 40 is 4 + 4 * 9, the centre of the 9 x 9 grid that Height( 4, 4 ) reads.
	form.vertices[40].height = 0.7f;
	form.waves.push_back( WaterWaveForm() );
	Load( form );
	// Nothing has been culled yet, so the visible list is empty and the wave must not be applied.
	water.Update( 1000 );
	EXPECT_FLOAT_EQ( Height( 4, 4 ), 0.7f ) << "heights keep their last values";
	SeeEverything( water );
	water.Update( 2000 );
	EXPECT_NE( Height( 4, 4 ), 0.7f );
}

// Over ground 0.1 deep or less no vertex stays below 0.01 above the level.
TEST_F( WaterUpdateTest, ShallowDepthClamp ) {
	WaterForm form = PlainWaterForm( 8, 8, 8, 4 );
	for ( WaterVertexForm &v : form.vertices ) {
		v.height = -1.0f;
	}
	// With ripples off and the wave independent of the wind, the wave alone decides the heights.
	form.ripples.enabled = 0;
	WaterWaveForm wave;
	wave.amplitude = 1.5f;
	wave.windScaled = 0;
	wave.wavelength = 2.0f;
	form.waves.push_back( wave );
	Load( form );
	depthValue = 0.05f;
	SeeEverything( water );
	int raised = 0;
	// Nine moments of the wave, so that troughs pass over the vertices and the clamp has something
	// to lift.
	for ( uint32_t t = 100; t < 1000; t += 100 ) {
		water.Update( t );
		for ( uint32_t i = 0; i < 81; i++ ) {
			const float h = water.GetVertices()[i].height;
			ASSERT_GE( h, 0.0f ) << i;
			// An exact comparison, meant to find heights set by the clamp rather than ones that
			// happen to lie near 0.01.
			raised += h == 0.01f ? 1 : 0;
		}
	}
	EXPECT_GT( raised, 0 ) << "troughs are lifted to 0.01 above the level";
	// Put back for the tests that run after this one, since the value is static.
	depthValue = 10.0f;
}

// A wavelength of 0 adds nothing instead of filling the heights with NaN.
TEST_F( WaterUpdateTest, ZeroWavelengthAddsNothing ) {
	WaterForm form = PlainWaterForm( 8, 8, 8, 4 );
	form.ripples.enabled = 0;
	WaterWaveForm wave;
	wave.wavelength = 0.0f;
	wave.windScaled = 0;
	form.waves.push_back( wave );
	Load( form );
	SeeEverything( water );
	water.Update( 500 );
	for ( uint32_t i = 0; i < 81; i++ ) {
		// NaN equals nothing, itself included, so this also fails on a NaN height. The normal is
		// checked on its own line because a bad value could show up there alone.
		ASSERT_EQ( water.GetVertices()[i].height, 0.0f ) << i;
		ASSERT_FALSE( std::isnan( water.GetVertices()[i].normal.z ) );
	}
}

TEST_F( WaterUpdateTest, SplashSparesTwoBorderRingsAndNeedsTheSwitch ) {
	Load( PlainWaterForm( 8, 8, 8, 4 ) );
	water.Splash( 2.0f, 2.0f, 40.0f, 1.0f );
	for ( uint32_t r = 0; r <= 8; r++ ) {
		for ( uint32_t c = 0; c <= 8; c++ ) {
			// Of the vertices 0 to 8, only 2 to 6 may move; 0, 1, 7 and 8 are the two spared rings
			// on either side.
			const bool	inner = c >= 2 && c <= 6 && r >= 2 && r <= 6;
			// Cells are 2.0 wide, so vertex (c, r) lies at (2c, 2r) and the query falls exactly on
			// it.
			const float h = water.GetRippleHeight( 2.0f * c, 2.0f * r );
			if ( inner && c < 7 && r < 7 ) {
				EXPECT_LT( h, 0.0f ) << c << "," << r;
			} else {
				EXPECT_EQ( h, 0.0f ) << c << "," << r;
			}
		}
	}
	EXPECT_LT( water.GetRippleVelocity( 8.0f, 8.0f ), 0.0f ) << "the previous plane is untouched";
	// The surface reads the settings through its pointer, so the switch works at once, without
	// another SetSettings or Update.
	settings.ripples = false;
	EXPECT_EQ( water.GetRippleHeight( 8.0f, 8.0f ), 0.0f );
	EXPECT_EQ( water.GetRippleVelocity( 8.0f, 8.0f ), 0.0f );
}

// Density 1: a gap of 0, every interior vertex that may move gets a drop.
TEST_F( WaterUpdateTest, FullDensityDropsEverywhere ) {
	WaterForm form = PlainWaterForm( 8, 8, 8, 8 );
	// Vertex 30 is column 3, row 3, well inside the grid, so its flag is the only thing that keeps
	// a drop away.
	form.vertices[30].flags = 2; // still
	form.ripples.randomDrops = 1;
	form.ripples.dropDensity = 1.0f;
	form.ripples.stepInterval = 100000;
	Load( form );
	SeeEverything( water );
	// The last step is set to the time of the update, so no time has passed and no ripple step
	// runs. A step would spread the drops to their neighbours and blur which vertices were hit.
	water.GetRipples().lastStepTime = 1000;
	water.Update( 1000 );
	for ( uint32_t r = 0; r <= 8; r++ ) {
		for ( uint32_t c = 0; c <= 8; c++ ) {
			const float h = water.GetRipples().GetCurrent( c + r * 9 );
			// Only the outermost ring is spared here, one ring less than for a splash.
			if ( c == 0 || r == 0 || c == 8 || r == 8 || c + r * 9 == 30 ) {
				EXPECT_EQ( h, 0.0f ) << c << "," << r;
			} else {
				EXPECT_NE( h, 0.0f ) << c << "," << r;
			}
		}
	}
}

TEST( WaterPicks, FlatLevelAndDryCells ) {
	WaterForm form = PlainWaterForm( 8, 8, 8, 4 );
	form.origin[0] = 100.0f;
	form.origin[2] = 5.0f;
	// With the origin at x 100, this cell covers x 104 to 106 and y 4 to 6; the points at (105, 5)
	// below are its centre.
	form.vertices[2 + 2 * 9].flags = 1; // cell (2, 2) is dry
	Q_Water water;
	ASSERT_TRUE( LoadWaterBytes( water, WaterBytes( form ) ) );
	Q_Vector hit;
	Q_Plane	 plane;
	// Vertical segments: ends exactly at the level hit, in either order.
	EXPECT_TRUE( water.IntersectSegment( Q_Vector( 101.0f, 1.0f, 5.0f ), Q_Vector( 101.0f, 1.0f, -3.0f ), hit, &plane ) );
	EXPECT_FLOAT_EQ( hit.z, 5.0f );
	EXPECT_TRUE( water.IntersectSegment( Q_Vector( 101.0f, 1.0f, 0.0f ), Q_Vector( 101.0f, 1.0f, 5.0f ), hit, nullptr ) );
	// The segment stops at 5.5, above the level of 5, and is not extended to reach it.
	EXPECT_FALSE( water.IntersectSegment( Q_Vector( 101.0f, 1.0f, 6.0f ), Q_Vector( 101.0f, 1.0f, 5.5f ), hit, nullptr ) );
	EXPECT_FALSE( water.IntersectSegment( Q_Vector( 105.0f, 5.0f, 9.0f ), Q_Vector( 105.0f, 5.0f, 0.0f ), hit, nullptr ) )
		<< "dry cell";
	// A slanted segment hits where it crosses the level.
	ASSERT_TRUE( water.IntersectSegment( Q_Vector( 101.0f, 9.0f, 9.0f ), Q_Vector( 109.0f, 9.0f, 1.0f ), hit, &plane ) );
	// z falls from 9 to 1 while x goes from 101 to 109, so the level of 5 is met halfway, at 105.
	EXPECT_NEAR( hit.x, 105.0f, 1e-4f );
	EXPECT_NEAR( plane.normal.z, 1.0f, 1e-4f );
	// Slanted segments crossing the level over the dry cell miss; one row over, on wet cells, they hit.
	EXPECT_FALSE( water.IntersectSegment( Q_Vector( 101.0f, 5.0f, 9.0f ), Q_Vector( 109.0f, 5.0f, 1.0f ), hit, nullptr ) )
		<< "dry cell";
	// The same crossing point (105, 5), reached along y this time.
	EXPECT_FALSE( water.IntersectSegment( Q_Vector( 105.0f, 1.0f, 9.0f ), Q_Vector( 105.0f, 9.0f, 1.0f ), hit, nullptr ) )
		<< "dry cell";
	// At y = 7 the crossing lies in row 3, just past the dry cell.
	EXPECT_TRUE( water.IntersectSegment( Q_Vector( 101.0f, 7.0f, 9.0f ), Q_Vector( 109.0f, 7.0f, 1.0f ), hit, nullptr ) );
	// This one meets the level at x = 92.5, before the surface starts at 100.
	EXPECT_FALSE( water.IntersectSegment( Q_Vector( 90.0f, 9.0f, 9.0f ), Q_Vector( 95.0f, 9.0f, 1.0f ), hit, nullptr ) )
		<< "beside the surface";
	EXPECT_TRUE( water.IntersectRay( Q_Vector( 103.0f, 3.0f, 20.0f ), Q_Vector( 0.0f, 0.0f, -1.0f ), hit, nullptr ) );
	// A small sphere inside one wet cell touches it; over the dry cell it does not.
	EXPECT_TRUE( water.IntersectSphere( Q_Vector( 101.0f, 1.0f, 5.3f ), 0.5f, hit, &plane ) );
	// 0.3 above the level, a radius of 0.5 reaches 0.4 sideways. The dry cell's edges are 1.0
	// away, so no wet neighbour can be touched either.
	EXPECT_FALSE( water.IntersectSphere( Q_Vector( 105.0f, 5.0f, 5.3f ), 0.5f, hit, nullptr ) );
	EXPECT_FALSE( water.IntersectSphere( Q_Vector( 101.0f, 1.0f, 7.0f ), 0.5f, hit, nullptr ) );
	EXPECT_EQ( water.GetVertexFlags( 50.0f, 1.0f ), 1u ) << "off the grid counts as dry";
}

TEST( WaterFormat, VertexFormatsAndChannelSets ) {
	struct Case {
		std::vector<uint32_t> counts;
		uint32_t			  format;
		// The coordinate set each channel writes to, or -1 for none. Channels with three
		// coordinates get no set and do not use up a number: { 2, 3, 2, 2 } gives 0, -1, 1, 2.
		std::vector<int32_t>  sets;
	};
	const Case cases[] = {
		{ { 2, 3, 2, 2 }, 0x3D2u, { 0, -1, 1, 2 } },
		{ { 1, 4 }, 0xB02D2u, { 0, 1 } },
		{ {}, 0xD2u, {} },
		{ { 3 }, 0xD2u, { -1 } },
	};
	for ( const Case &c : cases ) {
		WaterForm form = PlainWaterForm( 8, 8, 8, 4 );
		for ( uint32_t n : c.counts ) {
			WaterChannelForm channel;
			channel.coordinateCount = n;
			form.channels.push_back( channel );
		}
		Q_Water water;
		ASSERT_TRUE( LoadWaterBytes( water, WaterBytes( form ) ) );
		// Each set adds 0x100 to the bare 0xD2, so three sets give 0x3D2. Sets of one or four
		// coordinates also raise bits from 0x10000 up, as in the second case.
		EXPECT_EQ( water.ComputeVertexFormat(), c.format );
		EXPECT_EQ( water.GetVertexFormat(), c.format );
		for ( size_t i = 0; i < c.sets.size(); i++ ) {
			EXPECT_EQ( water.GetChannelSet( static_cast<uint32_t>( i ) ), c.sets[i] ) << i;
		}
	}
}

TEST( WaterFormat, BatchCapacities ) {
	// A pass holds as many whole patches as fit in 1200 vertices, but at least one: 1200 / 81 =
	// 14, while a patch of 35 x 35 = 1225 is over the limit and still gets its own pass. Indices
	// are 6 per cell plus one per patch.
	struct Case {
		uint32_t patch, vertices, indices;
	};
	// 81 vertices per patch: 14 patches a pass; 35 x 35 vertices: one.
	const Case cases[] = { { 8, 81 * 14, ( 6 * 64 + 1 ) * 14 }, { 34, 35 * 35, 6 * 34 * 34 + 1 } };
	for ( const Case &c : cases ) {
		Q_Water water;
		ASSERT_TRUE( LoadWaterBytes( water, WaterBytes( PlainWaterForm( 68, 68, 68, c.patch ) ) ) );
		EXPECT_EQ( water.GetVertexCapacity(), c.vertices );
		EXPECT_EQ( water.GetIndexCapacity(), c.indices );
	}
}

TEST( DecalHeightGrid, VertexIndexAndGradient ) {
	std::vector<Q_DecalGridVertex> vertices( 5 * 4 );
	Q_DecalHeightGrid			   grid;
	grid.vertexCount = 20;
	grid.verticesPerRow = 5;
	grid.rows = 4;
	// The grid only points at the vertices, so the vector must outlive it and must not be resized.
	grid.vertices = vertices.data();
	grid.cellSize = 2.0f;
	grid.subdivisionsAcross = 2;
	grid.subdivisionsDown = 2;
	grid.gradientStep = 0;
	grid.heightLevels[1] = 10.0f;
	for ( uint32_t i = 0; i < 20; i++ ) {
		vertices[i].offsetA = static_cast<float>( i % 5 );		  // rises along x
		vertices[i].offsetB = static_cast<float>( i / 5 ) * 2.0f; // and twice as fast along y
		// All vertices share one level, so height differences come from the two offsets alone: 1
		// per column and 2 per row.
		vertices[i].level = 1;
	}
	struct IndexCase {
		float	 x, y;
		uint32_t index;
	};
	const IndexCase indices[] = {
		{ 0.2f, 0.2f, 0 }, { 0.5f, 0.5f, 6 }, { 2.5f, 0.2f, 2 }, { 3.5f, 2.5f, 14 }, { 100.0f, 0.0f, 0 }, // beyond the grid
		{ -1.0f, 0.2f, 0 },																				  // a negative remainder wraps past the count
	};
	for ( const IndexCase &c : indices ) {
		// Indices count along the rows: 14 is column 4 of row 2, 2 * 5 + 4.
		EXPECT_EQ( grid.GetVertexIndex( c.x, c.y ), c.index ) << c.x << "," << c.y;
	}
	struct GradientCase {
		uint32_t index;
		float	 x, y; // before normalising
	};
	// Each component is the lower neighbour's height minus the higher one's. Vertex 6 spans two
	// columns and two rows, giving -2 and -4; at an edge only one step is left, so that component
	// is halved.
	const GradientCase gradients[] = {
		{ 6, -2.0f, -4.0f },  // inside: both neighbours
		{ 5, -1.0f, -4.0f },  // first column: left sample is the vertex itself
		{ 9, -1.0f, -4.0f },  // last column: right sample is the vertex itself
		{ 17, -2.0f, -2.0f }, // last row
	};
	for ( const GradientCase &c : gradients ) {
		// z goes in as 0 because it takes part in the normalising; any other value would change
		// the length expected below.
		Q_Vector out( 0.0f, 0.0f, 0.0f );
		grid.GetGradient( c.index, out );
		const float len = std::sqrt( c.x * c.x + c.y * c.y );
		EXPECT_NEAR( out.x, c.x / len, 1e-3f ) << c.index;
		EXPECT_NEAR( out.y, c.y / len, 1e-3f ) << c.index;
	}
	// A flat grid: zero x and y, normalised from z alone.
	for ( Q_DecalGridVertex &v : vertices ) {
		v.offsetA = v.offsetB = 0.0f;
	}
	// The 5.0 values must be overwritten with 0, while z is kept and scaled from 3 to 1.
	Q_Vector out( 5.0f, 5.0f, 3.0f );
	grid.GetGradient( 6, out );
	EXPECT_FLOAT_EQ( out.x, 0.0f );
	EXPECT_FLOAT_EQ( out.y, 0.0f );
	EXPECT_NEAR( out.z, 1.0f, 1e-3f );
}

} // namespace
