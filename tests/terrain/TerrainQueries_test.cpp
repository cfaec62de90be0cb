#include <gtest/gtest.h>

#include <cmath>

#include "base/Q_Intersection.h"
#include "base/Q_Ray.h"
#include "tests/terrain/TerrainFixture.h"

namespace {

// One cell of size 2 with corner heights 0, 2 (x), 4 (y), 8 (far corner).
class OneCell : public ::testing::Test {
protected:
	void	  SetUp() override { ASSERT_TRUE( LoadTerrainBytes( terrain, TerrainBytes( PatchedTerrainForm( 1, 1, { 0.0f, 2.0f, 4.0f, 8.0f } ) ) ) ); }
	Q_Terrain terrain;
};

TEST_F( OneCell, HeightsFollowBothPlanesAndContinueOutside ) {
	struct Case {
		float x, y, height;
	};
	// clang-format off
	const Case cases[] = {
		{ 0.5f, 0.5f, 1.5f },	// lower triangle: z = x + 2y
		{ 1.5f, 1.5f, 5.5f },	// upper triangle: z = 2x + 3y - 2
		{ 1.0f, 1.0f, 3.0f },	// on the diagonal: both planes agree
		{ 3.0f, 0.5f, 5.5f },	// past the far column: the upper plane continues
		{ -3.0f, 0.5f, -2.0f }, // negative index: column 0's lower plane
		{ 0.0f, 0.0f, 0.0f },
		{ 2.0f, 2.0f, 8.0f },
	};
	// clang-format on
	for ( const Case &c : cases ) {
		EXPECT_NEAR( terrain.GetHeightAt( c.x, c.y ), c.height, 1e-4f ) << c.x << ", " << c.y;
	}
}

TEST_F( OneCell, NormalsPickTheTriangleUnderThePoint ) {
	const float	   lower = 1.0f / std::sqrt( 6.0f );  // ( -1, -2, 1 ) normalised
	const float	   upper = 1.0f / std::sqrt( 14.0f ); // ( -2, -3, 1 ) normalised
	const Q_Vector lowerNormal( -lower, -2.0f * lower, lower );
	const Q_Vector upperNormal( -2.0f * upper, -3.0f * upper, upper );
	struct Case {
		float x, y;
		bool  upper;
	};
	// Points off the line x = y tell the in-cell offsets apart: each axis counts its own.
	// clang-format off
	const Case cases[] = {
		{ 0.5f, 0.5f, false },
		{ 1.5f, 1.5f, true },
		{ 1.5f, 0.2f, false }, // x alone past the half: still below the diagonal
		{ 0.2f, 1.5f, false },
		{ 0.5f, 1.8f, true },  // y carries it over the diagonal
		{ 1.8f, 0.5f, true },
	};
	// clang-format on
	for ( const Case &c : cases ) {
		Q_Vector n;
		terrain.GetNormalAt( c.x, c.y, n );
		const Q_Vector &want = c.upper ? upperNormal : lowerNormal;
		EXPECT_NEAR( n.x, want.x, 1e-4f ) << c.x << ", " << c.y;
		EXPECT_NEAR( n.y, want.y, 1e-4f ) << c.x << ", " << c.y;
		EXPECT_NEAR( n.z, want.z, 1e-4f ) << c.x << ", " << c.y;
		Q_Vector both;
		terrain.GetHeightAndNormalAt( c.x, c.y, both );
		EXPECT_NEAR( both.y, want.y, 1e-4f ) << c.x << ", " << c.y;
	}

	Q_Vector out( 9.0f, 9.0f, 9.0f );
	EXPECT_EQ( terrain.GetHeightAndNormalAt( -3.0f, 0.5f, out ), 0.0f );
	EXPECT_EQ( out.x, 9.0f ); // not written outside
	EXPECT_NEAR( terrain.GetHeightAndNormalAt( 1.5f, 1.5f, out ), 5.5f, 1e-4f );
	EXPECT_NEAR( out.x, -2.0f * upper, 1e-4f );
}

TEST( TerrainGrid, IndexQueriesClampToCellsOrVertices ) {
	Q_Terrain terrain;
	ASSERT_TRUE( terrain.CreateVertices( 2.0f, 4.0f, 4.0f ) ); // 2 x 2 cells
	struct Case {
		float	 x, y;
		uint32_t cellC, cellR, vertC, vertR, nearC, nearR;
	};
	// clang-format off
	const Case cases[] = {
		{ -5.0f, -5.0f, 0, 0, 0, 0, 0, 0 },
		{ 0.9f, 1.1f, 0, 0, 0, 0, 0, 1 },
		{ 3.9f, 2.0f, 1, 1, 1, 1, 2, 1 },
		{ 4.0f, 4.0f, 1, 1, 2, 2, 2, 2 }, // x = W c: last cell, last vertex
		{ 50.0f, 3.0f, 1, 1, 2, 1, 2, 2 },
		// beyond the int range and not numbers: the nearest edge, or the first row and column for NaN
		{ 1e30f, -1e30f, 1, 0, 2, 0, 2, 0 },
		{ -1e10f, 1e10f, 0, 1, 0, 2, 0, 2 },
		{ INFINITY, -INFINITY, 1, 0, 2, 0, 2, 0 },
		{ NAN, NAN, 0, 0, 0, 0, 0, 0 },
	};
	// clang-format on
	for ( const Case &c : cases ) {
		uint32_t col, row;
		terrain.GetCellAt( c.x, c.y, col, row );
		EXPECT_EQ( col, c.cellC ) << c.x;
		EXPECT_EQ( row, c.cellR ) << c.y;
		terrain.GetVertexAt( c.x, c.y, col, row );
		EXPECT_EQ( col, c.vertC ) << c.x;
		EXPECT_EQ( row, c.vertR ) << c.y;
		terrain.GetNearestVertexAt( c.x, c.y, col, row );
		EXPECT_EQ( col, c.nearC ) << c.x;
		EXPECT_EQ( row, c.nearR ) << c.y;
		uint32_t index;
		terrain.GetNearestVertexIndex( c.x, c.y, index );
		EXPECT_EQ( index, c.nearC + c.nearR * 3 );
	}
	Q_Vector untouched( 9.0f, 9.0f, 9.0f );
	for ( float far : { 1e30f, -1e30f, NAN, INFINITY } ) {
		EXPECT_EQ( terrain.GetHeightAndNormalAt( far, 1.0f, untouched ), 0.0f ) << far;
		EXPECT_EQ( terrain.GetHeightAndNormalAt( 1.0f, far, untouched ), 0.0f ) << far;
	}
	EXPECT_EQ( untouched.x, 9.0f ) << "off the grid nothing is written";
	float x, y;
	terrain.GetCellCorner( 7, 1, x, y );
	EXPECT_EQ( x, 2.0f );
	EXPECT_EQ( y, 2.0f );
}

TEST( TerrainGrid, FlatGroundHasUpNormalsEverywhere ) {
	Q_Terrain terrain;
	ASSERT_TRUE( terrain.CreateVertices( 2.0f, 6.0f, 4.0f ) );
	terrain.BuildPlanesAndNormals();
	for ( uint32_t i = 0; i < 4 * 3; i++ ) {
		const Q_TerrainVertex &v = terrain.GetVertices()[i];
		EXPECT_NEAR( v.normal.z, 1.0f, 1e-5f );
		EXPECT_EQ( v.normal.w, 1.0f );
		EXPECT_NEAR( v.lower.normal.z, 1.0f, 1e-5f );
		EXPECT_EQ( v.upper.distance, 0.0f );
	}
	EXPECT_EQ( terrain.GetHeightAt( -40.0f, 99.0f ), 0.0f );
	EXPECT_EQ( terrain.GetHeightAt( 3.3f, 1.7f ), 0.0f );
}

TEST( TerrainGrid, VertexAlphaAndShadingWorkOnThePrimaryColour ) {
	Q_Terrain terrain;
	ASSERT_TRUE( terrain.CreateVertices( 1.0f, 1.0f, 1.0f ) );
	terrain.SetVertexAlpha( 0, 2.0f );
	EXPECT_EQ( terrain.GetVertices()[0].primary.value, 0xFFFFFFFFu );
	terrain.SetVertexAlpha( 0, 0.5f );
	EXPECT_EQ( terrain.GetVertices()[0].primary.value, 0x7FFFFFFFu );
	EXPECT_NEAR( terrain.GetVertexAlpha( 0 ), 127.0f / 255.0f, 1e-6f );

	terrain.BuildShadeRamp();
	EXPECT_EQ( terrain.GetShadeRampEntry( 0 ).value, 0xFFFFFFFFu );
	EXPECT_EQ( terrain.GetShadeRampEntry( 63 ).value, terrain.GetShadeColor().value );
	terrain.GetVertices()[1].wordA = 63u << 16;
	terrain.ApplyShading();
	Q_Color expected( 0xFFFFFFFFu );
	expected.Modulate( terrain.GetShadeColor() );
	EXPECT_EQ( terrain.GetVertices()[1].primary.value, expected.value );
	EXPECT_EQ( terrain.GetVertices()[2].primary.value, 0xFFFFFFFFu );
}

// A 4 x 4-cell bowl: 0 inside, 10 on the rim row and column.
class Bowl : public ::testing::Test {
protected:
	void SetUp() override {
		std::vector<float> heights( 25, 0.0f );
		for ( int i = 0; i < 5; i++ ) {
			heights[i + 4 * 5] = 10.0f;
			heights[4 + i * 5] = 10.0f;
		}
		ASSERT_TRUE( LoadTerrainBytes( terrain, TerrainBytes( PatchedTerrainForm( 4, 4, heights ) ) ) );
	}
	Q_Terrain terrain;
};

TEST_F( Bowl, SegmentsHitTheGroundWhereTheyCrossIt ) {
	struct Case {
		Q_LineSegment segment;
		bool		  hit;
		float		  z;
	};
	// clang-format off
	const Case cases[] = {
		{ Q_LineSegment( 1.0f, 1.0f, 5.0f, 1.5f, 1.2f, -5.0f ), true, 0.0f },	  // steep, into the flat floor
		{ Q_LineSegment( 0.5f, 3.0f, 1.0f, 7.5f, 3.1f, -1.0f ), true, 0.0f },	  // long along x
		{ Q_LineSegment( 3.0f, 0.5f, 1.0f, 3.1f, 7.5f, -1.0f ), true, 0.0f },	  // long along y
		{ Q_LineSegment( 1.0f, 1.0f, -1.0f, 5.0f, 5.0f, -2.0f ), false, 0.0f },	  // wholly below
		{ Q_LineSegment( 20.0f, 20.0f, 5.0f, 30.0f, 25.0f, -5.0f ), false, 0.0f }, // outside the world
		{ Q_LineSegment( 3.0f, 3.0f, 4.0f, 3.0f, 3.0f, -4.0f ), true, 0.0f },	  // no horizontal extent
		{ Q_LineSegment( 3.0f, 3.0f, 4.0f, 3.0f, 3.0f, 1.0f ), false, 0.0f },
		{ Q_LineSegment( 1.0f, 5.0f, 1.0f, 7.9f, 5.0f, 1.0f ), true, 1.0f },	  // runs into the rim
	};
	// clang-format on
	for ( const Case &c : cases ) {
		Q_Vector hit, normal;
		EXPECT_EQ( terrain.IntersectSegment( c.segment, hit, &normal ), c.hit ) << c.segment.start.x << " " << c.segment.start.y;
		if ( c.hit ) {
			EXPECT_NEAR( hit.z, c.z, 1e-3f );
			EXPECT_NEAR( terrain.GetHeightAt( hit.x, hit.y ), hit.z, 1e-3f );
		}
	}
}

// Hills of 16 x 16 cells with one sharp peak; the segment walk passes cells the segment clears by far.
class Hills : public ::testing::Test {
protected:
	static constexpr uint32_t CELLS = 16;

	void SetUp() override {
		ASSERT_TRUE( terrain.CreateVertices( 2.0f, 2.0f * CELLS, 2.0f * CELLS ) );
		Q_TerrainVertex *v = terrain.GetVertices();
		for ( uint32_t j = 0; j <= CELLS; j++ ) {
			for ( uint32_t i = 0; i <= CELLS; i++ ) {
				const float wave = std::sin( 0.7f * static_cast<float>( i ) ) * std::cos( 0.5f * static_cast<float>( j ) );
				v[i + j * ( CELLS + 1 )].height = 3.0f * wave;
			}
		}
		v[8 + 8 * ( CELLS + 1 )].height = 9.0f;
		terrain.BuildPlanesAndNormals();
	}
	// Every cell's two triangles, whether the walk reaches them or not.
	bool AnyTriangleCrossed( const Q_LineSegment &s ) const {
		const Q_TerrainVertex *v = terrain.GetVertices();
		for ( uint32_t j = 0; j < CELLS; j++ ) {
			for ( uint32_t i = 0; i < CELLS; i++ ) {
				const uint32_t k = i + j * ( CELLS + 1 );
				const float	   x = 2.0f * static_cast<float>( i ), y = 2.0f * static_cast<float>( j );
				const Q_Vector p00( x, y, v[k].height ), p10( x + 2.0f, y, v[k + 1].height );
				const Q_Vector p01( x, y + 2.0f, v[k + CELLS + 1].height ), p11( x + 2.0f, y + 2.0f, v[k + CELLS + 2].height );
				Q_Vector	   hit;
				if ( IntersectSegmentTriangle( s.start, s.end, p00, p10, p01, v[k].lower, hit ) ||
					 IntersectSegmentTriangle( s.start, s.end, p10, p11, p01, v[k].upper, hit ) ) {
					return true;
				}
			}
		}
		return false;
	}
	Q_Terrain terrain;
};

TEST_F( Hills, SegmentsSkimmingThePeakHitOnlyWhenBelowIt ) {
	struct Case {
		float x1, y1, x2, y2;
	};
	// through the peak at ( 16, 16 ) along x, along y, diagonally and backwards
	const Case cases[] = { { 10.0f, 16.0f, 22.0f, 16.0f }, { 16.0f, 9.0f, 16.0f, 23.0f }, { 11.0f, 11.0f, 21.0f, 21.0f }, { 22.0f, 16.0f, 10.0f, 16.0f }, { 21.0f, 11.0f, 11.0f, 21.0f } };
	for ( const Case &c : cases ) {
		for ( float dz : { -0.002f, 0.002f } ) {
			const float	  z = 9.0f + dz;
			Q_Vector	  hit;
			const bool	  below = dz < 0.0f;
			Q_LineSegment s( c.x1, c.y1, z, c.x2, c.y2, z );
			EXPECT_EQ( terrain.IntersectSegment( s, hit, nullptr ), below ) << c.x1 << " " << c.y1 << " dz " << dz;
		}
	}
}

TEST_F( Hills, RandomSegmentsNearTheGroundAgreeWithEveryTriangleTested ) {
	uint32_t state = 12345u;
	auto	 next = [&state]( float low, float high ) {
		state = state * 1664525u + 1013904223u;
		return low + ( high - low ) * static_cast<float>( state >> 8 ) / 16777216.0f;
	};
	int hits = 0;
	for ( int n = 0; n < 3000; n++ ) {
		const float			x1 = next( 0.1f, 31.8f ), y1 = next( 0.1f, 31.8f );
		const float			x2 = next( 0.1f, 31.8f ), y2 = next( 0.1f, 31.8f );
		const float			z1 = terrain.GetHeightAt( x1, y1 ) + next( -0.5f, 3.0f );
		const float			z2 = terrain.GetHeightAt( x2, y2 ) + next( -0.5f, 3.0f );
		const Q_LineSegment s( x1, y1, z1, x2, y2, z2 );
		Q_Vector			hit;
		const bool			crossed = terrain.IntersectSegment( s, hit, nullptr );
		hits += crossed ? 1 : 0;
		ASSERT_EQ( crossed, AnyTriangleCrossed( s ) ) << n << ": " << x1 << " " << y1 << " " << z1 << " to " << x2 << " " << y2 << " " << z2;
	}
	// both answers are common
	EXPECT_GT( hits, 300 );
	EXPECT_LT( hits, 2700 );
}

TEST_F( Bowl, VerticalAndRayTests ) {
	Q_Vector hit, normal;
	EXPECT_TRUE( terrain.IntersectVerticalSegment( 3.0f, 3.0f, 0.0f, 0.0f, hit, &normal ) ); // z0 = z1 = h
	EXPECT_NEAR( normal.z, 1.0f, 1e-5f );
	EXPECT_FALSE( terrain.IntersectVerticalSegment( -0.1f, 3.0f, 5.0f, -5.0f, hit, nullptr ) );
	EXPECT_TRUE( terrain.CastRay( Q_Vector( 3.0f, 3.0f, 5.0f ), Q_Vector( 0.01f, 0.0f, -0.02f ), hit, nullptr ) );
	EXPECT_NEAR( hit.z, 0.0f, 1e-3f );
	EXPECT_FALSE( terrain.CastRay( Q_Vector( 3.0f, 3.0f, 5.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ), hit, nullptr ) );
}

TEST_F( Bowl, SphereInsideOneCellTouchesTheGround ) {
	Q_Vector contact, normal;
	// The square of this sphere lies within cell ( 1, 1 ): it must still be tested.
	EXPECT_TRUE( terrain.IntersectSphere( Q_Vector( 3.0f, 3.0f, 0.3f ), 0.5f, contact, &normal ) );
	EXPECT_NEAR( contact.z, 0.0f, 1e-4f );
	EXPECT_NEAR( normal.z, 1.0f, 1e-5f );
	EXPECT_FALSE( terrain.IntersectSphere( Q_Vector( 3.0f, 3.0f, 0.6f ), 0.5f, contact, nullptr ) );
	EXPECT_FALSE( terrain.IntersectSphere( Q_Vector( -3.0f, 3.0f, 0.0f ), 0.5f, contact, nullptr ) );
	// Straddling into the rim cells: the far row and column count.
	EXPECT_TRUE( terrain.IntersectSphere( Q_Vector( 7.5f, 7.5f, 9.0f ), 1.5f, contact, nullptr ) );
}

TEST( TerrainSurface, LookupAnswersTheTypeOrNone ) {
	TerrainForm form = PatchedTerrainForm( 2, 2, {} );
	form.composition.data = { 200, 5, 5, 5, 5, 5, 5, 5, 5 };
	Q_Terrain terrain;
	ASSERT_TRUE( LoadTerrainBytes( terrain, TerrainBytes( form ) ) );
	terrain.AddSurfaceType( 200, 17, Q_Color( 0xFF00FF00u ) );
	EXPECT_EQ( terrain.GetSurfaceTypeAt( 0.5f, 0.5f ), 17 );
	EXPECT_EQ( terrain.GetSurfaceTypeAt( 3.0f, 0.5f ), -1 ); // byte 5 has no entry
}

} // namespace

#include "qz/SourceDir.h"
#include "render/device/Q_Material.h"
#include "tools/TerrainWriterSample.h"

namespace {

bool ReadPlainMaterial( Q_File &file, void **material, void * ) {
	Q_Material *m = new Q_Material();
	*material = m;
	return m->ReadFromFile( file );
}

void FreePlainMaterial( void *material, void * ) {
	delete static_cast<Q_Material *>( material );
}

TEST( SampleTerrain, SourcesBuildALoadableRecord ) {
	TerrainForm form;
	std::string error;
	ASSERT_TRUE( BuildSampleTerrain( std::string( QZ_SOURCE_DIR ) + "/content/levels/Sample", form, error ) ) << error;
	Q_Terrain terrain;
	terrain.SetMaterialReader( &ReadPlainMaterial, &FreePlainMaterial, nullptr );
	ASSERT_TRUE( LoadTerrainBytes( terrain, TerrainBytes( form ) ) );
	EXPECT_EQ( terrain.GetCellsAcross(), 128u );
	EXPECT_EQ( terrain.GetChannelCount(), 3u );
	EXPECT_EQ( terrain.GetPatchWidth(), 4u );
	EXPECT_NE( terrain.GetMaterial( 0 ), nullptr );
	// The lake lies below the start areas, which are flat.
	EXPECT_LT( terrain.GetHeightAt( 80.0f, 184.0f ), terrain.GetHeightAt( 48.0f, 48.0f ) );
	EXPECT_FLOAT_EQ( terrain.GetHeightAt( 48.0f, 48.0f ), terrain.GetHeightAt( 50.0f, 46.0f ) );
	EXPECT_EQ( terrain.GetVertices()[40 + 92 * 129].wordB, ( 1u << 16 ) | 2u );
}

} // namespace
