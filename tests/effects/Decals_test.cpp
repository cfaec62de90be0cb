// The engine decal's life, covered rectangle and saved record; its manager's strips over the terrain and the
// batch they go into; the game's decals, their pools, the saved block and the projection onto walkable tops.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "app/SavedClassVersions.h"
#include "base/Q_File.h"
#include "base/Q_Frustum.h"
#include "base/Q_Matrix.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "database/DatLoader.h"
#include "database/EffectRecords.h"
#include "effects/DecalPool.h"
#include "effects/decals/Q_DecalManager.h"
#include "effects/engine/EffectSystem.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_VertexFormat.h"
#include "tests/database/DbFixture.h"
#include "tests/render/RasterizerFixture.h"
#include "tests/terrain/TerrainFixture.h"
#include "tests/tools/EnginePath.h"
#include "world/Level.h"
#include "world/ObjectVisibilityCuller.h"

namespace {

// The Direct3D vertex format whose layout the Vertex struct below mirrors: position, normal, two
// colours and two pairs of texture coordinates.
constexpr uint32_t FVF = 0x2D2;

const bool s_Tables = ( BuildSinCosTables(), true ); // the rotation matrix comes from them, as at start-up

// A 16 x 16-cell terrain of cell 2, flat at height 1 but for a hump; its visible window set by a look down.
struct DecalTerrain {
	Q_Terrain terrain;
	DecalTerrain() {
		std::vector<float> heights( 17 * 17, 1.0f );
		// Vertex (8, 8), stored row by row with 17 to a row. With cells of 2 it stands at (16, 16)
		// in the world.
		heights[8 + 8 * 17] = 4.0f;
		EXPECT_TRUE( LoadTerrainBytes( terrain, TerrainBytes( PatchedTerrainForm( 16, 16, heights ) ) ) );
		See( 16.0f, 16.0f, 1.0f );
	}
	// A frustum straight down from far above: half 1 sees the whole terrain, a small half a few cells.
	void See( float x, float y, float half ) {
		static Q_Frustum frustum;
		// The ground is 999 below the eye, so a half of 0.004 reaches about 4 units, or two cells,
		// to each side.
		const Q_Vector	 eye( x, y, 1000.0f );
		Q_Matrix		 view;
		Q_Rasterizer::BuildLookAtMatrix( view, eye, Q_Vector( x, y, 0.0f ), Q_Vector( 0.0f, 1.0f, 0.0f ) );
		frustum.BuildForView( view, eye, 1.0f, 10000.0f, half, half );
		terrain.UpdateVisibility( frustum );
	}
};

// A decal of a size at a place over the terrain, updated once at its start.
void Place( Q_Decal &d, Q_Terrain &t, float x, float y, float w, float h, float rotation = 0.0f ) {
	d.terrain = &t;
	d.SetPosition( Q_Vector( x, y, 1.0f ) );
	d.rotation = rotation;
	// Start and end sizes are the same and have no random spread, so the decal has this size at
	// whatever time it is updated.
	d.SetStartSizeX( w, 0.0f );
	d.SetEndSizeX( w, 0.0f );
	d.SetStartSizeY( h, 0.0f );
	d.SetEndSizeY( h, 0.0f );
	d.fullAlpha = 1.0f;
	d.Update( d.startTime );
}

struct Vertex {
	float	 x, y, z, nx, ny, nz;
	uint32_t diffuse, specular;
	float	 u0, v0, u1, v1;
};
// The strip writer fills these structs as raw bytes, so padding or a changed member would shift
// each value read back.
static_assert( sizeof( Vertex ) == 48 );

// Returns the vertices the decal would draw now. Clipping has to come first, since the vertex
// count and the strip both follow the clipped window; a decal outside the window gives an empty
// vector.
std::vector<Vertex> Strip( Q_Decal &d, bool projected ) {
	Q_VertexFormat f;
	f.Init( FVF );
	d.ClipToVisibleWindow();
	std::vector<Vertex> out( d.GetDrawVertexCount() );
	d.WriteStrip( f, reinterpret_cast<uint8_t *>( out.data() ), projected );
	return out;
}

// A saved record's bytes through a temporary file.
struct TempFile {
	// The random part of the name keeps test programs running side by side from sharing a file.
	std::filesystem::path path = std::filesystem::temp_directory_path() / ( "qz_decal_" + std::to_string( std::random_device{}() ) );
	~TempFile() {
		// The overload with an error code does not throw when the file is missing, which matters
		// in a destructor.
		std::error_code ec;
		std::filesystem::remove( path, ec );
	}
	Q_PathString		 Name() const { return EnginePathOf( path ); }
	std::vector<uint8_t> Bytes() const {
		std::ifstream in( path, std::ios::binary );
		return std::vector<uint8_t>( std::istreambuf_iterator<char>( in ), {} );
	}
	void Put( const std::vector<uint8_t> &bytes ) const {
		std::ofstream out( path, std::ios::binary | std::ios::trunc );
		out.write( reinterpret_cast<const char *>( bytes.data() ), static_cast<std::streamsize>( bytes.size() ) );
	}
};

// Runs the given save function on a newly opened file and returns its result. The file is closed
// before returning, so that the caller can read back the complete bytes.
template <typename F>
bool Written( const TempFile &t, F write ) {
	Q_File file;
	if ( !file.OpenWrite( t.Name() ) ) {
		return false;
	}
	const bool ok = write( file );
	file.Close();
	return ok;
}

template <typename F>
bool ReadBack( const TempFile &t, F read ) {
	Q_File file;
	return file.OpenRead( t.Name() ) && read( file );
}

// ---- the engine decal ----

TEST( EngineDecal, LifeAndSizeOverTime ) {
	// Times count from the start at 1000. Half faded in: at 1200 the delay of 100 has passed and
	// 100 of the 200 ms have run, so alpha is 0.8 / 2 = 0.4. Half faded out: the lifetime ends at
	// 6000, and 6250 is 250 into the 500 ms fade. Half grown: at 1400, 100 of 200 ms take the size
	// from 1 to 2.
	struct Case {
		const char *what;
		int32_t		lifetime;
		uint32_t	fadeInDelay, fadeInTime, fadeOut, sizeDelay, sizeTime;
		uint32_t	at;
		bool		finished;
		float		alpha, sizeX;
	};
	// start 1000, full alpha 0.8, size 1 -> 3
	const Case cases[] = {
		{ "never fades", -1, 0, 0, 500, 0, 0, 0xF0000000u, false, 0.8f, 3.0f },
		{ "waiting for its delay", 5000, 100, 200, 500, 0, 0, 1050, false, 0.0f, 3.0f },
		{ "half faded in", 5000, 100, 200, 500, 0, 0, 1200, false, 0.4f, 3.0f },
		{ "fade-in time 0 jumps", 5000, 100, 0, 500, 0, 0, 1100, false, 0.8f, 3.0f },
		{ "half faded out", 5000, 0, 0, 500, 0, 0, 6250, false, 0.4f, 3.0f },
		{ "fade-out ended", 5000, 0, 0, 500, 0, 0, 6500, true, 0.0f, 0.0f },
		{ "fade-out 0 ends at the lifetime", 5000, 0, 0, 0, 0, 0, 6000, true, 0.0f, 0.0f },
		{ "before the size change", -1, 0, 0, 0, 300, 200, 1299, false, 0.8f, 1.0f },
		{ "half grown", -1, 0, 0, 0, 300, 200, 1400, false, 0.8f, 2.0f },
		{ "size time 0 jumps", -1, 0, 0, 0, 300, 0, 1300, false, 0.8f, 3.0f },
	};
	for ( const Case &c : cases ) {
		Q_Decal d;
		d.startTime = 1000;
		d.lifetime = c.lifetime;
		d.fadeInDelay = c.fadeInDelay, d.fadeInTime = c.fadeInTime, d.fadeOutTime = c.fadeOut;
		d.sizeDelay = c.sizeDelay, d.sizeTime = c.sizeTime;
		d.fullAlpha = 0.8f;
		d.startSizeX = 1.0f, d.endSizeX = 3.0f;
		d.Update( c.at );
		EXPECT_EQ( d.IsFinished(), c.finished ) << c.what;
		// A finished decal's alpha and size are not compared; the zeros in those rows are fillers.
		if ( !c.finished ) {
			EXPECT_NEAR( d.GetCurrentAlpha(), c.alpha, 1e-5f ) << c.what;
			EXPECT_NEAR( d.GetCurrentSizeX(), c.sizeX, 1e-5f ) << c.what;
		}
	}
}

TEST( EngineDecal, RandomisedSettersDrawFromTheEffectGenerator ) {
	EffectSystem::SetRandomised( true );
	// A fixed seed gives the same draws on each run.
	EffectSystem::GetRandom().Seed( 77 );
	Q_Decal d;
	bool	low = false, high = false;
	for ( int i = 0; i < 2000; i++ ) {
		// For times the variance comes first. A quarter of it is taken off the value and up to the
		// whole of it is added: 1000 - 400 / 4 = 900 at the least, 900 + 400 = 1300 at the most.
		d.SetFadeInTime( 400, 1000 );
		ASSERT_GE( d.fadeInTime, 900u );
		ASSERT_LE( d.fadeInTime, 1300u );
		low = low || d.fadeInTime < 950;
		high = high || d.fadeInTime > 1250;
	}
	EXPECT_TRUE( low && high ) << "the whole range is drawn";
	d.SetLifetime( 400, -1 );
	EXPECT_EQ( d.lifetime, -1 ) << "-1 ignores the variance";
	// The range would be 50 - 100 = -50 up to 350. The field is unsigned, so a negative result
	// that was not cut to 0 would turn into a huge time and fail this bound.
	d.SetFadeOutTime( 400, 50 );
	EXPECT_LE( d.fadeOutTime, 350u ) << "below 0 becomes 0";
	d.SetAlpha( 0.9f, 0.4f );
	EXPECT_LE( d.fullAlpha, 1.0f );
	EffectSystem::SetRandomised( false );
	d.SetFadeInTime( 400, 1000 );
	EXPECT_EQ( d.fadeInTime, 900u ) << "with the switch off the random term is 0";
	// Sizes take the value first, and no quarter of the spread is taken off: with the random term
	// at 0 the size is exactly 2.
	d.SetStartSizeX( 2.0f, 1.0f );
	EXPECT_FLOAT_EQ( d.startSizeX, 2.0f );
	// The switch is global, so it is put back for the tests that follow.
	EffectSystem::SetRandomised( true );
}

TEST( EngineDecal, TheCoveredSquareAndItsClipping ) {
	DecalTerrain t;
	struct Case {
		const char *what;
		float		x, y, w, h, rotation;
		int32_t		xs, ys, xc, yc, lowCut, highCut;
	};
	// First case: x runs from 7 to 11, which touches cells 3 to 5, and y from 8 to 10, which is
	// cell 4 alone; the shorter side is then extended upwards to three. Low edge: x from -2 to 4
	// is cells -1 to 1, so one column is cut and two remain. High edge: y from 28 to 34 is cells
	// 14 to 16, and the terrain ends at 15.
	const Case cases[] = {
		{ "three by one cells, squared at the high end", 9.0f, 9.0f, 4.0f, 2.0f, 0.0f, 3, 4, 3, 3, 0, 0 },
		{ "a full turn is no turn", 9.0f, 9.0f, 4.0f, 2.0f, 6.2831855f, 3, 4, 3, 3, 0, 0 },
		{ "any other turn covers every turn", 9.0f, 9.0f, 4.0f, 2.0f, 1e-6f, 3, 3, 3, 3, 0, 0 },
		{ "off the low x edge", 1.0f, 9.0f, 6.0f, 6.0f, 0.0f, 0, 3, 2, 3, -1, 0 },
		{ "off the high y edge", 9.0f, 31.0f, 6.0f, 6.0f, 0.0f, 3, 14, 3, 2, 0, 1 },
	};
	for ( const Case &c : cases ) {
		Q_Decal d;
		Place( d, t.terrain, c.x, c.y, c.w, c.h, c.rotation );
		EXPECT_EQ( d.gridXStart, c.xs ) << c.what;
		EXPECT_EQ( d.gridYStart, c.ys ) << c.what;
		EXPECT_EQ( d.gridXCount, c.xc ) << c.what;
		EXPECT_EQ( d.gridYCount, c.yc ) << c.what;
		// The table marks a cut at the low edge with -1, while the decal stores it as 1.
		EXPECT_EQ( d.lowXCut, c.lowCut < 0 ? 1 : 0 ) << c.what;
		EXPECT_EQ( d.highYCut, c.highCut ) << c.what;
		EXPECT_EQ( d.dirty, 0 ) << c.what;
	}

	// no width: the old rectangle stays and the decal stays dirty
	Q_Decal d;
	Place( d, t.terrain, 9.0f, 9.0f, 4.0f, 2.0f );
	d.SetEndSizeX( 0.0f, 0.0f );
	d.Update( 5 );
	EXPECT_EQ( d.gridXCount, 3 );
	EXPECT_EQ( d.dirty, 1 );
}

TEST( EngineDecal, BoundsSpanTheCoveredHeightsButTheFarColumnAndRow ) {
	DecalTerrain t;
	Q_Decal		 d;
	d.neverCull = 0;
	Place( d, t.terrain, 15.0f, 15.0f, 2.0f, 2.0f ); // cell (7, 7): the hump at vertex (8, 8) is its far corner
	// The position is lifted 0.01 above the terrain height of 1.
	EXPECT_NEAR( d.GetPosition().z, 1.01f, 1e-5f );
	EXPECT_NEAR( d.halfHeight, 0.0f, 1e-6f );
	Place( d, t.terrain, 17.0f, 17.0f, 2.0f, 2.0f ); // cell (8, 8): the hump is its first vertex
	EXPECT_NEAR( d.halfHeight, 0.0f, 1e-6f );
	EXPECT_NEAR( d.boundsCenter.z, 4.01f, 1e-5f );
	Place( d, t.terrain, 16.0f, 16.0f, 4.0f, 4.0f ); // cells 7..8 take vertices 7 and 8
	// The vertices taken have heights 1 and 4, so half the span is ( 4 - 1 ) / 2 = 1.5.
	EXPECT_NEAR( d.halfHeight, 1.5f, 1e-5f );
	EXPECT_NEAR( d.boundsHalfExtents.x, 2.0f, 1e-6f );
}

TEST( EngineDecal, TheSavedRecord ) {
	Q_Decal d;
	d.noHeightCut = 1;
	d.additive = 1;
	d.lifetime = 7000;
	d.rotation = 0.5f;
	d.sortKey = -1;
	d.gridXCount = 3;
	const TempFile t;
	ASSERT_TRUE( Written( t, [&]( Q_File &f ) { return d.Save( f ); } ) );
	std::vector<uint8_t> v2 = t.Bytes();
	ASSERT_EQ( v2.size(), Q_Decal::RECORD_BYTES );
	EXPECT_EQ( v2[0], 2 );
	EXPECT_EQ( v2[168], 1 ) << "no height cut";
	EXPECT_EQ( v2[282], 1 ) << "additive";
	EXPECT_EQ( v2[279], 1 ) << "update enabled";

	Q_Decal back;
	ASSERT_TRUE( ReadBack( t, [&]( Q_File &f ) { return back.Load( f ); } ) );
	EXPECT_EQ( back.lifetime, 7000 );
	EXPECT_EQ( back.sortKey, -1 );
	EXPECT_EQ( back.gridXCount, 3 );
	EXPECT_EQ( back.noHeightCut, 1 );
	EXPECT_FLOAT_EQ( back.rotationMatrix[1], TableSin( 0.5f ) ) << "the matrix is rebuilt from the rotation";

	// version 1: the byte at 168 is missing
	std::vector<uint8_t> v1 = v2;
	// Each later byte moves down by one, so the additive flag now lies at 281. The loader has to
	// allow for that, which the check of additive below shows.
	v1.erase( v1.begin() + 168 );
	v1[0] = 1;
	t.Put( v1 );
	ASSERT_TRUE( ReadBack( t, [&]( Q_File &f ) { return back.Load( f ); } ) );
	// The same object held 1 from the load before, so this shows that an old record sets the flag
	// to 0 rather than leaving it alone.
	EXPECT_EQ( back.noHeightCut, 0 );
	EXPECT_EQ( back.additive, 1 );

	for ( uint8_t version : { 0, 3 } ) {
		v2[0] = version;
		t.Put( v2 );
		EXPECT_FALSE( ReadBack( t, [&]( Q_File &f ) { return back.Load( f ); } ) ) << int( version );
	}
	// The valid version is put back first, so that the missing bytes are what the load fails on.
	v2[0] = 2;
	v2.resize( 200 );
	t.Put( v2 );
	EXPECT_FALSE( ReadBack( t, [&]( Q_File &f ) { return back.Load( f ); } ) ) << "a short record";
}

// ---- the strip over the terrain ----

TEST( DecalStrip, VertexCountsDoubledJoinsAndTheWindow ) {
	// A column of cells is one strip of ( rows + 1 ) * 2 vertices. Two more join it to the next
	// strip, except after the last: columns * ( rows + 2 ) * 2 - 2, which is 4 for one cell and 22
	// for three columns of two rows.
	DecalTerrain t;
	struct Case {
		const char *what;
		float		x, y, w, h;
		uint32_t	vertices;
	};
	const Case cases[] = {
		{ "one cell", 9.0f, 9.0f, 2.0f, 2.0f, 4 },
		{ "three columns, two rows", 11.0f, 10.0f, 6.0f, 6.0f, 3 * 4 * 2 - 2 },
	};
	for ( const Case &c : cases ) {
		Q_Decal d;
		Place( d, t.terrain, c.x, c.y, c.w, c.h );
		// Placing covers a square, here four by four cells, so the rectangle for this case is set
		// by hand.
		if ( c.vertices == 22 ) {
			// three columns from 4, two rows from 4
			d.gridXStart = d.gridYStart = 4;
			d.gridXCount = 3;
			d.gridYCount = 2;
			d.lowXCut = d.highYCut = 0;
		}
		const std::vector<Vertex> v = Strip( d, false );
		ASSERT_EQ( v.size(), c.vertices ) << c.what;
		// Strip 0 takes vertices 0 to 5. Vertices 6 and 7 are the repeated ones, whose triangles
		// have no area and do not show, and 8 is the first proper vertex of strip 1.
		if ( c.vertices == 22 ) {
			// strip 0 ends on ( 5, 6 ) twice, strip 1 starts on ( 5, 4 ) twice
			EXPECT_EQ( v[5].x, v[6].x );
			EXPECT_EQ( v[5].y, v[6].y );
			EXPECT_EQ( v[7].x, v[8].x );
			EXPECT_EQ( v[7].y, v[8].y );
			EXPECT_FLOAT_EQ( v[7].x, 2.0f * 5.0f );
			EXPECT_FLOAT_EQ( v[7].y, 2.0f * 4.0f );
		}
	}

	// a look at the far corner: nothing of a decal at the near one is drawn
	Q_Decal d;
	Place( d, t.terrain, 3.0f, 3.0f, 2.0f, 2.0f );
	t.See( 30.0f, 30.0f, 0.002f );
	EXPECT_TRUE( Strip( d, false ).empty() );
	EXPECT_EQ( d.drawXCount, 0 );
}

TEST( DecalStrip, AClippedDecalKeepsItsTextureCoordinates ) {
	DecalTerrain t;
	Q_Decal		 whole, clipped;
	Place( whole, t.terrain, 9.0f, 9.0f, 8.0f, 8.0f, 0.3f );
	Place( clipped, t.terrain, 9.0f, 9.0f, 8.0f, 8.0f, 0.3f );
	whole.SetStageCallback( 0, Q_Decal::PlanarTexCoords, 0 );
	clipped.SetStageCallback( 0, Q_Decal::PlanarTexCoords, 0 );
	const std::vector<Vertex> all = Strip( whole, false );
	// The window is narrowed after the whole strip was taken, so just the second decal is cut. Its
	// coordinates must still come from the full rectangle, or the texture would slide as the view
	// moves.
	t.See( 14.0f, 14.0f, 0.004f );
	const std::vector<Vertex> part = Strip( clipped, false );
	ASSERT_FALSE( part.empty() );
	ASSERT_LT( part.size(), all.size() );
	for ( const Vertex &p : part ) {
		bool found = false;
		for ( const Vertex &a : all ) {
			if ( a.x == p.x && a.y == p.y ) {
				EXPECT_FLOAT_EQ( a.u0, p.u0 );
				EXPECT_FLOAT_EQ( a.v0, p.v0 );
				found = true;
				break;
			}
		}
		EXPECT_TRUE( found );
	}
	// the centre maps to the middle of the texture
	Q_VertexFormat f;
	f.Init( FVF );
	Vertex centre{};
	// Positions here are in cells: 4.5 cells of size 2 are the decal's centre at 9.
	Q_Decal::PlanarTexCoords( &whole, 4.5f, 4.5f, 0, f, reinterpret_cast<uint8_t *>( &centre ), 0 );
	EXPECT_NEAR( centre.u0, 0.5f, 1e-5f );
	EXPECT_NEAR( centre.v0, 0.5f, 1e-5f );
}

TEST( DecalStrip, TheHeightCutNeedsProjectedGeometryAndTheByteAtZero ) {
	DecalTerrain t;
	struct Case {
		bool	projected;
		uint8_t noHeightCut;
		bool	humpHidden;
	};
	const Case cases[] = { { false, 0, false }, { true, 0, true }, { true, 1, false }, { false, 1, false } };
	for ( const Case &c : cases ) {
		Q_Decal d;
		d.terrainColors = 0;
		d.noHeightCut = c.noHeightCut;
		Place( d, t.terrain, 17.0f, 17.0f, 2.0f, 2.0f ); // the hump at its first vertex, the rest at 1
		// Fixes the decal's height at 1 after the update in Place, so that the hump vertex at 4.01
		// lies well above it. The height cut hides such a vertex by giving it alpha 0; the vertex
		// itself stays in the strip.
		d.position.z = 1.0f;
		const std::vector<Vertex> v = Strip( d, c.projected );
		ASSERT_EQ( v.size(), 4u );
		EXPECT_NEAR( v[0].z, 4.01f, 1e-5f );
		EXPECT_EQ( v[0].diffuse >> 24, c.humpHidden ? 0u : 255u ) << c.projected << int( c.noHeightCut );
		EXPECT_EQ( v[1].diffuse >> 24, 255u );
	}
}

// ---- the manager and its batch on the recording device ----

class DecalDraw : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		ASSERT_TRUE( Start() );
	}
	// The manager is killed while the recording device it was set up on is still there.
	void TearDown() override {
		manager.Kill();
		RecordingRasterizerTest::TearDown();
	}
	std::vector<gfx::Call> Draws() { return Calls().Filter( gfx::OP_DRAWPRIMITIVE ); }
	// Creates a decal, places it and marks it for drawing. Returns null when the manager gives no
	// decal, so callers check the result.
	Q_Decal				  *Make( Q_Terrain &t, float x, float y, float w, float h ) {
					  Q_Decal *d = manager.GetDecal( manager.CreateDecal( 0 ) );
					  if ( d != nullptr ) {
						  Place( *d, t, x, y, w, h );
						  d->drawThisFrame = 1;
		  }
					  return d;
	}
	Q_DecalManager manager;
};

TEST_F( DecalDraw, TheSixtyFourthDrawFlushesAndDrawOnceDrawsOneFrame ) {
	DecalTerrain t;
	manager.Init( 70, FVF, 20000, nullptr, nullptr, false, true );
	for ( int i = 0; i < 65; i++ ) {
		ASSERT_NE( Make( t.terrain, 9.0f, 9.0f, 2.0f, 2.0f ), nullptr );
	}
	// Drops the calls recorded during set-up, so that the counts below are from rendering alone.
	Calls().Clear();
	manager.Render();
	const std::vector<gfx::Call> draws = Draws();
	// the first flush drew 64 strips, the 65th draw starts a flush of its own at the buffer's head
	ASSERT_EQ( draws.size(), 65u );
	EXPECT_EQ( draws[64].args[1], 0u );
	// A one-cell decal takes 4 vertices and the 64 strips lie one after another, so the last
	// starts at 63 * 4 = 252. Taking the highest start leaves the order of the draws open.
	uint32_t highest = 0;
	for ( size_t i = 0; i < 64; i++ ) {
		highest = draws[i].args[1] > highest ? draws[i].args[1] : highest;
	}
	EXPECT_EQ( highest, 63u * 4u );

	// A render in draw-once mode uses up the marks. The render before the switch left them
	// standing, so one more frame is drawn and the next is empty.
	manager.SetDrawOnce( true );
	Calls().Clear();
	manager.Render();
	EXPECT_EQ( Draws().size(), 65u ) << "still marked from before";
	Calls().Clear();
	manager.Render();
	EXPECT_TRUE( Draws().empty() ) << "nobody marked them again";
}

TEST_F( DecalDraw, ADecalWiderThanTheBatchDrawsEveryColumnInRuns ) {
	DecalTerrain t;
	manager.Init( 4, FVF, 40, nullptr, nullptr, false, true ); // 40 vertices: 3 columns of 16 rows do not fit
	Q_Decal *d = Make( t.terrain, 16.0f, 16.0f, 32.0f, 32.0f );
	ASSERT_NE( d, nullptr );
	Calls().Clear();
	manager.Render();
	d->ClipToVisibleWindow();
	ASSERT_EQ( d->drawXCount, 16 );
	// ( 16 + 2 ) * 2 = 36 vertices fit into the 40 of the batch, two columns do not, so each of
	// the 16 columns becomes a run.
	const uint32_t				 perColumn = ( static_cast<uint32_t>( d->drawYCount ) + 2u ) * 2u; // 36: one column a run
	const std::vector<gfx::Call> draws = Draws();
	ASSERT_EQ( draws.size(), 16u ) << "every column, one draw per run";
	for ( const gfx::Call &c : draws ) {
		// Without the two joining vertices a run has 34, and a strip of 34 vertices is 32
		// triangles: two for each of the 16 rows.
		EXPECT_EQ( c.args[2], perColumn - 2u - 2u );
	}
	EXPECT_EQ( manager.GetBatch()->GetRecordCount(), 0u );
}

TEST_F( DecalDraw, LevelVisibilityAndFinishedDecals ) {
	DecalTerrain t;
	manager.Init( 4, FVF, 20000, nullptr, nullptr, false, true );
	Q_Decal *low = Make( t.terrain, 9.0f, 9.0f, 2.0f, 2.0f );
	Q_Decal *hidden = Make( t.terrain, 9.0f, 9.0f, 2.0f, 2.0f );
	Q_Decal *timed = Make( t.terrain, 9.0f, 9.0f, 2.0f, 2.0f );
	ASSERT_TRUE( low && hidden && timed );
	low->level = 1;
	hidden->visible = 0;
	hidden->level = timed->level = 2;
	timed->lifetime = 100;
	manager.SetMinimumLevel( 2 );
	Calls().Clear();
	manager.Render();
	// One decal is below the minimum level and one is not visible, so just the timed one is drawn.
	// The other two keep their places and count as used.
	EXPECT_EQ( Draws().size(), 1u );
	EXPECT_EQ( manager.GetUsedCount(), 3u );
	manager.Update( 100 );
	EXPECT_EQ( manager.GetUsedCount(), 2u ) << "freed at start + lifetime + fade-out";
	EXPECT_EQ( manager.GetFreeCount(), 2u );
	manager.ReleaseAll();
	EXPECT_EQ( manager.GetFreeCount(), 4u );
}

// ---- the game's decals and pools ----

// The decal table: 0 a scorch (1 -> 3 over 0.5 s, 8 s +- 2, fade-out 2 s), 1 a cloud shadow, 2 never fades.
class GameDecals : public ::testing::Test {
protected:
	void SetUp() override {
		// The rows give times in seconds and the decal keeps milliseconds: 0.5 in field18 becomes
		// a size time of 500. A lifetime of -1.0 means no end and is not converted.
		db.Build( { { 49, DbTestCsv( "id,present,field3,field5,field6,field7,field8,field10,field12,field14,field18,field24,field25,field26,field28,"
									 "field30,field32,field33,field34,field35,field36,field37\n"
									 "0,1,Scorch,-1,5,-1,1.0,1.0,3.0,3.0,0.5,8.0,2.0,2.0,1.0,2,1,0,0,0,1,0\n"
									 "1,1,Cloud,-1,0,-1,4.0,4.0,4.0,4.0,0.0,-1.0,0.0,0.0,1.0,0,0,1,0,0,0,0\n"
									 "2,1,Ring,-1,0,-1,2.0,2.0,2.0,2.0,0.0,-1.0,0.0,0.0,0.5,0,1,0,1,1,0,1\n" ) } } );
		Q_String	   path;
		std::u16string wide;
		DbUtf8ToUtf16( db.MainPath(), wide );
		path.AssignWide( wide.c_str() );
		ASSERT_TRUE( DatLoader::Load( path ) );
		// With the random terms at 0 the tests can expect exact lifetimes.
		EffectSystem::SetRandomised( false );
		pool.Init( 8, FVF, 20000, nullptr, nullptr, true );
	}
	// The look, the object source and the random switch are globals that tests here change, so
	// they go back to their defaults. The pool is shut down while the decal table is still loaded.
	void TearDown() override {
		pool.Shutdown();
		EffectSystem::SetRandomised( true );
		g_DecalCloudShadowLook = DecalCloudShadowLook();
		g_DecalObjectSource = DecalObjectSource();
		DatLoader::Unload();
	}
	DbFixture db;
	DecalPool pool;
};

TEST_F( GameDecals, ATypeGivesTheDecalItsLookAndLife ) {
	const uint32_t h = pool.CreateDecal( 1000, 0 );
	Decal		  *d = pool.GetDecal( h );
	ASSERT_NE( d, nullptr );
	EXPECT_EQ( ObjectHandle( h ).GetKind(), OBJECT_KIND_DECAL );
	EXPECT_EQ( d->GetType(), 0 );
	EXPECT_EQ( d->startTime, 1000u );
	EXPECT_FLOAT_EQ( d->startSizeX, 1.0f );
	EXPECT_FLOAT_EQ( d->endSizeY, 3.0f );
	EXPECT_EQ( d->sizeTime, 500u );
	EXPECT_EQ( d->lifetime, 7500 ) << "8000 ms with the variance's random term 0: 8000 - 2000 / 4";
	EXPECT_EQ( d->fadeOutTime, 2000u );
	EXPECT_EQ( d->sortKey, 5 );
	EXPECT_EQ( d->level, 2 );
	EXPECT_EQ( d->terrainColors, 1 );
	EXPECT_EQ( d->detailFlag, 1 );
	EXPECT_EQ( d->neverCull, 1 );
	EXPECT_EQ( d->GetStageCallback( 0 ), &Q_Decal::PlanarTexCoords );
	const Decal *ring = pool.GetDecal( pool.CreateDecal( 0, 2 ) );
	ASSERT_NE( ring, nullptr );
	EXPECT_EQ( ring->lifetime, -1 ) << "-1.0 s stays -1";
	// The sum is 3 only if each of the three flags is 1.
	EXPECT_EQ( ring->allowedOverWater + ring->floatOnWater + ring->noHeightCut, 3 );

	// The table has rows 0 to 2, so 3 is the first index past it. A refused type must not use up a
	// slot, which the count below confirms.
	for ( int32_t bad : { -1, 3, 49, 100000 } ) {
		EXPECT_EQ( pool.CreateDecal( 0, bad ), DecalPool::NO_DECAL ) << bad;
	}
	EXPECT_EQ( pool.GetCount(), 2u );
}

TEST_F( GameDecals, ATimedDecalIsFreedWhenItsFadeOutEnds ) {
	const uint32_t h = pool.CreateDecal( 1000, 0 );
	const Decal	  *d = pool.GetDecal( h );
	ASSERT_NE( d, nullptr );
	// 1000 + 7500 + 2000 = 10500: the decal still shows at 10499 and is gone at 10500.
	const uint32_t end = 1000u + static_cast<uint32_t>( d->lifetime ) + d->fadeOutTime;
	pool.Update( end - 1 );
	EXPECT_EQ( pool.GetDecal( h ), d );
	EXPECT_GT( d->GetCurrentAlpha(), 0.0f );
	pool.Update( end );
	EXPECT_EQ( pool.GetDecal( h ), nullptr );
	EXPECT_EQ( pool.GetCount(), 0u );
	const uint32_t again = pool.CreateDecal( 0, 2 );
	EXPECT_NE( again, h ) << "the slot's next life has another handle";
	EXPECT_EQ( ObjectHandle( again ).GetSlot(), ObjectHandle( h ).GetSlot() + 1 ) << "freed decals go to the free list's end";
}

TEST_F( GameDecals, TheCullingBoxIsTheUnscaledSize ) {
	DecalTerrain t;
	Decal		*d = pool.GetDecal( pool.CreateDecal( 0, 2 ) );
	ASSERT_NE( d, nullptr );
	d->terrain = &t.terrain;
	d->SetScale( Q_Vector( 2.0f, 2.0f, 1.0f ) );
	d->SetPosition( Q_Vector( 9.0f, 9.0f, 1.0f ) );
	d->Update( 10 );
	// The engine decal and the game object are both bases with a position of their own, so the
	// base is named to say which one is meant.
	EXPECT_FLOAT_EQ( d->Q_Decal::scale.x, 2.0f );
	EXPECT_FLOAT_EQ( d->cullingExtents.x, 1.0f ) << "half the unscaled size";
	EXPECT_FLOAT_EQ( d->cullingExtents.y, 1.0f );
	EXPECT_FLOAT_EQ( d->BaseObject::position.x, 9.0f );
	// Scaled, the decal is 4 wide and runs from 7 to 11, which is cells 3 to 5. Unscaled, it would
	// cover one cell.
	EXPECT_EQ( d->gridXCount, 3 ) << "the covered cells do scale";
}

// A made-up handle to be compared by its address. There is no texture behind it, so code that
// tried to use or release it would break.
HQTEXTURE FakeCloudTexture() {
	return reinterpret_cast<HQTEXTURE>( static_cast<intptr_t>( 0x40 ) );
}

TEST_F( GameDecals, ACloudShadowTakesThePlainMaterialAndTheCloudLayer ) {
	HQMATERIAL plain = reinterpret_cast<HQMATERIAL>( static_cast<intptr_t>( 0x20 ) );
	g_DecalCloudShadowLook.material = plain;
	g_DecalCloudShadowLook.cloudTexture = FakeCloudTexture;
	const Decal *d = pool.GetDecal( pool.CreateDecal( 0, 1 ) );
	ASSERT_NE( d, nullptr );
	EXPECT_EQ( d->GetOwnMaterial(), plain );
	EXPECT_EQ( d->GetSharedMaterial(), nullptr );
	EXPECT_EQ( d->GetPreBuildCallback(), &Q_Decal::CopyTerrainPan );
	EXPECT_EQ( d->GetStageCallback( 0 ), &Q_Decal::PlanarTexCoords );
	EXPECT_EQ( d->GetStageCallback( 1 ), &Q_Decal::TerrainTexCoords );
	EXPECT_EQ( d->GetLayerTexture( 1 ), FakeCloudTexture() );
	EXPECT_FALSE( d->IsLayerLoaded( 1 ) ) << "the weather's texture is not the decal's to release";
}

TEST_F( GameDecals, TheBlockPutsEveryDecalBackInItsSlot ) {
	const uint32_t a = pool.CreateDecal( 10, 0 );
	const uint32_t b = pool.CreateDecal( 20, 2 );
	const uint32_t c = pool.CreateDecal( 30, 1 );
	// Leaves a gap between two used slots, so the load has to follow the saved slot numbers rather
	// than fill the pool from the front.
	pool.ReleaseDecal( b );
	pool.GetDecal( c )->SetPosition( Q_Vector( 7.0f, 8.0f, 0.0f ) );
	pool.GetDecal( c )->noHeightCut = 1;
	const TempFile t;
	ASSERT_TRUE( Written( t, [&]( Q_File &f ) { return pool.SaveState( f ); } ) );
	const std::vector<uint8_t> block = t.Bytes();
	// the saved game's class versions: the program's own
	SavedClassVersions		   versions;
	const TempFile			   table;
	ASSERT_TRUE( Written( table, [&]( Q_File &f ) { return versions.Write( f ); } ) );
	ASSERT_TRUE( ReadBack( table, [&]( Q_File &f ) { return versions.Read( f ); } ) );
	// Loading a block depends on this table of class versions, so it is set before the first
	// LoadState. It points at a local object and must be null again before the test ends.
	g_SavedClassVersions = &versions;

	pool.ReleaseAll();
	pool.CreateDecal( 0, 2 ); // takes another slot, emptied by the load
	ASSERT_TRUE( ReadBack( t, [&]( Q_File &f ) { return pool.LoadState( f ); } ) );
	EXPECT_EQ( pool.GetCount(), 2u );
	// The old handles find the decals again, so the load brings back the whole handle and not just
	// the slot. The handle of the released decal stays dead.
	const Decal *la = pool.GetDecal( a );
	const Decal *lc = pool.GetDecal( c );
	ASSERT_NE( la, nullptr );
	ASSERT_NE( lc, nullptr );
	EXPECT_EQ( la, pool.GetDecalAt( ObjectHandle( a ).GetSlot() ) );
	EXPECT_EQ( lc, pool.GetDecalAt( ObjectHandle( c ).GetSlot() ) );
	EXPECT_EQ( la->startTime, 10u );
	EXPECT_EQ( lc->GetType(), 1 );
	EXPECT_FLOAT_EQ( lc->GetPosition().y, 8.0f );
	EXPECT_EQ( lc->noHeightCut, 1 );
	EXPECT_EQ( pool.GetDecal( b ), nullptr );
	EXPECT_EQ( pool.FindByObjectHandle( c ), lc->node );
	EXPECT_EQ( pool.FindByObjectHandle( ObjectHandle::NONE ), nullptr );
	EXPECT_EQ( pool.ClaimSlot( 9999 ), nullptr ) << "outside the array";
	EXPECT_EQ( pool.ClaimSlot( ObjectHandle( a ).GetSlot() ), nullptr ) << "not free";

	// the first entry's slot, its engine record's version and its type, and the count
	const size_t entry = 4, slotOffset = entry, typeOffset = entry + 4 + Q_Decal::RECORD_BYTES + BaseObject::RECORD_BYTES;
	struct Bad {
		const char *what;
		size_t		offset;
		uint32_t	value;
	};
	const Bad bad[] = {
		{ "a count above the pool", 0, 9 },
		{ "a count beyond the bytes left", 0, 3 },
		{ "a slot outside the pool", slotOffset, 8 },
		{ "a slot twice", slotOffset, ObjectHandle( c ).GetSlot() },
		{ "an engine record of version 3", slotOffset + 4, 3 },
		{ "a type past the table", typeOffset, 100000 },
		{ "a type below -1", typeOffset, 0xFFFFFFFEu },
	};
	for ( const Bad &x : bad ) {
		std::vector<uint8_t> bytes = block;
		// The value picks out the "a slot twice" row, so no other row may use the number of c's
		// slot; it would be written to the second entry instead of its own offset.
		if ( x.value == ObjectHandle( c ).GetSlot() ) {
			// the second entry names the first one's slot
			DbTestPutU32( bytes, slotOffset + 4 + Q_Decal::RECORD_BYTES + BaseObject::RECORD_BYTES + 4, ObjectHandle( a ).GetSlot() );
		} else {
			DbTestPutU32( bytes, x.offset, x.value );
		}
		t.Put( bytes );
		EXPECT_FALSE( ReadBack( t, [&]( Q_File &f ) { return pool.LoadState( f ); } ) ) << x.what;
		// A load that fails part of the way must give back the slots it had already filled,
		// leaving the pool empty with its 8 slots free.
		EXPECT_EQ( pool.GetCount(), 0u ) << x.what;
		EXPECT_EQ( pool.GetFreeCount(), 8u ) << x.what;
	}
	g_SavedClassVersions = nullptr;
}

// A bridge's walkable top under the decal: a slab at 1.5 (within 1 of the decal's height 1), one at 3.5, and a
// triangle at 1 that is not walkable.
uint32_t Slab( float, float, float, float, DecalObjectTriangle *out, uint32_t max ) {
	const float heights[3] = { 1.5f, 3.5f, 1.0f };
	uint32_t	n = 0;
	// Stops at max, as a source must not write past the caller's array. The rectangle is ignored.
	for ( int i = 0; i < 3 && n < max; i++, n++ ) {
		out[n].corners[0] = Q_Vector( 8.0f, 8.0f, heights[i] );
		out[n].corners[1] = Q_Vector( 10.0f, 8.0f, heights[i] );
		out[n].corners[2] = Q_Vector( 9.0f, 10.0f, heights[i] );
		out[n].normal = Q_Vector( 0.0f, 0.0f, 1.0f );
		// Bit 0 marks a walkable triangle; the third one has another bit set instead.
		out[n].flags = i == 2 ? 2u : 1u;
	}
	return n;
}

TEST_F( GameDecals, AnObjectTriangleTakesTheDecalsTexture ) {
	Decal *d = pool.GetDecal( pool.CreateDecal( 0, 2 ) );
	ASSERT_NE( d, nullptr );
	d->SetPosition( Q_Vector( 9.0f, 9.0f, 1.0f ) );
	// Set directly, because the decal is not updated here and an update would work these out anew.
	d->currentSizeX = d->currentSizeY = 2.0f;
	d->currentAlpha = 0.5f;
	d->diffuseColor = Q_Color( 0xFF102030u );
	Q_VertexFormat f;
	f.Init( FVF );
	const Q_Vector corners[3] = { Q_Vector( 9.0f, 9.0f, 2.0f ), Q_Vector( 10.0f, 9.0f, 2.0f ), Q_Vector( 9.0f, 10.0f, 2.0f ) };
	Vertex		   v[3];
	DecalPool::WriteObjectTriangle( corners, Q_Vector( 0.0f, 0.0f, 1.0f ), *d, f, reinterpret_cast<uint8_t *>( v ) );
	EXPECT_NEAR( v[0].z, 2.01f, 1e-6f );
	EXPECT_NEAR( v[0].u0, 0.5f, 1e-6f );
	EXPECT_NEAR( v[0].v0, 0.5f, 1e-6f );
	// The corner is 1 off the centre of a decal 2 wide: 0.5 + 1 / 2 = 1.
	EXPECT_NEAR( v[1].u0, 1.0f, 1e-6f ) << "half the width off the centre is the texture's edge";
	EXPECT_EQ( v[0].diffuse & 0x00FFFFFFu, 0x102030u );
	// 0.5 * 255 = 127.5, rounded up.
	EXPECT_EQ( v[0].diffuse >> 24, 128u ) << "the current alpha";
	EXPECT_FLOAT_EQ( v[2].nz, 1.0f );
}

// Runs on the recording device without a decal table: the test claims a slot and sets the decal's
// values itself.
class GameDecalDraw : public DecalDraw {};

TEST_F( GameDecalDraw, WalkableTrianglesWithinOneOfTheDecalHeightAreLaidOn ) {
	g_DecalObjectSource.collect = Slab;
	DecalPool p;
	p.Init( 2, FVF, 20000, nullptr, nullptr, false );
	Decal *d = p.GetDecalAt( 0 );
	ASSERT_NE( p.ClaimSlot( 0 ), nullptr );
	d->SetPosition( Q_Vector( 9.0f, 9.0f, 1.0f ) );
	d->currentSizeX = d->currentSizeY = 4.0f;
	struct Case {
		uint8_t	 noHeightCut;
		uint32_t vertices;
	};
	// With the height cut, the slab at 1.5 is within 1 of the decal and gives 3 vertices. Without
	// it the slab at 3.5 is laid on too, which makes 6. The triangle that is not walkable is left
	// out both times, although it lies exactly at the decal's height.
	for ( const Case &c : { Case{ 0, 3 }, Case{ 1, 6 } } ) {
		d->noHeightCut = c.noHeightCut;
		EXPECT_TRUE( DecalPool::ProjectOntoObjects( d, p.GetBatch() ) );
		EXPECT_EQ( p.GetBatch()->GetUsed(), c.vertices ) << int( c.noHeightCut );
		EXPECT_EQ( p.GetBatch()->GetRecordCount(), 1u );
		Calls().Clear();
		// Also empties the batch, so that the next case counts its vertices from 0.
		p.GetBatch()->Flush();
		const std::vector<gfx::Call> draws = Draws();
		ASSERT_EQ( draws.size(), 1u );
		EXPECT_EQ( draws[0].args[0], 4u ) << "a triangle list";
	}
	// The nearest slab is now 6.5 away, so with the height cut on there is nothing to lay.
	d->SetPosition( Q_Vector( 9.0f, 9.0f, 10.0f ) );
	d->noHeightCut = 0;
	EXPECT_FALSE( DecalPool::ProjectOntoObjects( d, p.GetBatch() ) ) << "nothing near its height";
	p.Shutdown();
	// The object source is global and this fixture does not restore it, so the test does.
	g_DecalObjectSource = DecalObjectSource();
}

} // namespace
