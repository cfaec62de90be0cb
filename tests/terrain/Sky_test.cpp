// Sky cube and dome geometry, the dome's wind scroll, and the matte box strip.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "base/Q_SinTable.h"
#include "terrain/MatteBoxList.h"
#include "terrain/Sky.h"
#include "terrain/WeatherSystem.h"

// Ten circles: 401 vertices and 2280 indices; vertex 1 at polar 9 degrees with u = 1.3, v = 0.5; every index
// in range, the apex fan first, and every inner edge shared by exactly two triangles.
TEST( SkyDome, TenCircleGeometry ) {
	const uint32_t n = 10;
	ASSERT_EQ( SkyDome::VertexCount( n ), 401u );
	ASSERT_EQ( SkyDome::IndexCount( n ), 2280u );
	std::vector<SkyDomeVertex> v( SkyDome::VertexCount( n ) );
	std::vector<uint16_t>	   idx( SkyDome::IndexCount( n ) );
	SkyDome::BuildVertices( n, 90.0f, 16.0f, 16.0f, 0xFFFFFFFFu, v.data() );
	SkyDome::BuildIndices( n, idx.data() );
	EXPECT_EQ( v[0].z, 1.0f );
	EXPECT_EQ( v[0].u0, 0.5f );
	const double nine = 9.0 * 3.14159265358979 / 180.0;
	EXPECT_NEAR( v[1].x, std::sin( nine ), 1e-6 );
	EXPECT_NEAR( v[1].y, 0.0, 1e-6 );
	EXPECT_NEAR( v[1].z, std::cos( nine ), 1e-6 );
	EXPECT_NEAR( v[1].u0, 1.3f, 1e-5f );
	EXPECT_NEAR( v[1].v0, 0.5f, 1e-6f );
	EXPECT_EQ( v[1].u1, v[1].u0 );
	EXPECT_NEAR( v[400].z, 0.0f, 1e-6f ) << "the last circle on the horizon";
	EXPECT_EQ( ( std::vector<uint16_t>( idx.begin(), idx.begin() + 3 ) ), ( std::vector<uint16_t>{ 2, 0, 1 } ) );
	EXPECT_EQ( ( std::vector<uint16_t>( idx.begin() + 117, idx.begin() + 120 ) ), ( std::vector<uint16_t>{ 1, 0, 40 } ) );
	std::multiset<std::pair<uint16_t, uint16_t>> edges;
	for ( size_t t = 0; t < idx.size(); t += 3 ) {
		for ( int32_t e = 0; e < 3; e++ ) {
			uint16_t a = idx[t + e];
			uint16_t b = idx[t + ( e + 1 ) % 3];
			ASSERT_LT( a, 401 );
			ASSERT_NE( a, b );
			edges.insert( { std::min( a, b ), std::max( a, b ) } );
		}
	}
	size_t rim = 0;
	for ( const auto &e : edges ) {
		const size_t c = edges.count( e );
		if ( c == 1 ) {
			EXPECT_GE( e.first, 361 ) << "only the last circle has unshared edges";
			rim++;
		} else {
			EXPECT_EQ( c, 2u );
		}
	}
	EXPECT_EQ( rim, 40u );
}

// Cube: four vertices per face, indices 4k, 4k + 2, 4k + 1, 4k + 2, 4k + 3, 4k + 1.
TEST( Sky, CubeTables ) {
	SkyVertex v[Sky::VERTICES];
	uint16_t  idx[Sky::INDICES];
	Sky::BuildVertices( 20.0f, 0xFF112233u, v );
	Sky::BuildIndices( idx );
	for ( uint16_t k = 0; k < 6; k++ ) {
		const uint16_t want[6] = { uint16_t( 4 * k ), uint16_t( 4 * k + 2 ), uint16_t( 4 * k + 1 ),
								   uint16_t( 4 * k + 2 ), uint16_t( 4 * k + 3 ), uint16_t( 4 * k + 1 ) };
		for ( int32_t i = 0; i < 6; i++ ) {
			EXPECT_EQ( idx[6 * k + i], want[i] ) << k;
		}
	}
	for ( int32_t i = 16; i < 20; i++ ) {
		EXPECT_EQ( v[i].z, 20.0f ) << "top";
	}
	EXPECT_EQ( v[4].x, 20.0f );
	EXPECT_EQ( v[4].y, 20.0f );
	EXPECT_EQ( v[7].y, -20.0f );
	EXPECT_EQ( v[23].u, 1.0f );
	EXPECT_EQ( v[23].v, 1.0f );
	EXPECT_EQ( v[9].colour, 0xFF112233u );
	Sky sky;
	EXPECT_EQ( sky.GetHalfSize(), 1.0f );
	EXPECT_FALSE( sky.IsEnabled() );
	EXPECT_EQ( sky.GetFaceIndex( 0 ), -1 );
}

// The dome scrolls against the wind, stops while the clock stands, keeps its offsets in (-1, 1) and
// rebuilds for a new wrap only.
TEST( SkyDome, ScrollAndWrap ) {
	BuildSinCosTables();
	WeatherSystem		 weather;
	WeatherLevelSettings level;
	level.maxWindSpeed = 100.0f;
	level.initialWindSpeed = 50.0f;
	level.windDirection = Q_Vector( 0.0f, 2.0f, 0.0f );
	ASSERT_TRUE( weather.InitWithRows( level, 4, nullptr, nullptr, nullptr, 0, 0 ) );
	SkyDome dome;
	dome.Update( 1000, weather );
	const float v1 = dome.GetOffsetV();
	EXPECT_NEAR( v1, -0.025f, 1e-6f ) << "1 s x 0.05 x 50 / 100";
	EXPECT_EQ( dome.GetOffsetU(), 0.0f );
	dome.Update( 1000, weather );
	EXPECT_EQ( dome.GetOffsetV(), v1 ) << "a standing clock";
	for ( uint32_t t = 2000; t < 4000000; t += 7919 ) {
		dome.Update( t, weather );
		ASSERT_GT( dome.GetOffsetV(), -1.0f );
		ASSERT_LT( dome.GetOffsetV(), 1.0f );
	}
	const uint32_t rebuilds = dome.GetRebuildCount();
	dome.SetTextureWrap( 16.0f, 16.0f );
	EXPECT_EQ( dome.GetRebuildCount(), rebuilds );
	dome.SetTextureWrap( 8.0f, 16.0f );
	EXPECT_EQ( dome.GetRebuildCount(), rebuilds + 1 );
	weather.Reset();
}

// The ten-vertex strip walks once around the rectangle; a repeat length of 2d + W fits each long side once.
TEST( MatteBoxes, StripAroundTheTerrain ) {
	MatteBox box;
	box.enabled = 1;
	box.distance = 10.0f;
	box.bottom = -5.0f;
	box.top = 40.0f;
	box.repeat = 120.0f;
	SkyVertex v[MatteBoxList::STRIP_VERTICES];
	MatteBoxList::BuildStrip( box, 100.0f, 50.0f, v );
	const float u = 1.0f;
	const float w = 70.0f / 120.0f;
	const float want[10][5] = {
		{ -10, -10, -5, 0, 1 },
		{ -10, -10, 40, 0, 0 },
		{ -10, 60, -5, w, 1 },
		{ -10, 60, 40, w, 0 },
		{ 110, 60, -5, u + w, 1 },
		{ 110, 60, 40, u + w, 0 },
		{ 110, -10, -5, u + 2 * w, 1 },
		{ 110, -10, 40, u + 2 * w, 0 },
		{ -10, -10, -5, 2 * u + 2 * w, 1 },
		{ -10, -10, 40, 2 * u + 2 * w, 0 },
	};
	for ( int32_t i = 0; i < 10; i++ ) {
		EXPECT_EQ( v[i].x, want[i][0] ) << i;
		EXPECT_EQ( v[i].y, want[i][1] ) << i;
		EXPECT_EQ( v[i].z, want[i][2] ) << i;
		EXPECT_FLOAT_EQ( v[i].u, want[i][3] ) << i;
		EXPECT_EQ( v[i].v, want[i][4] ) << i;
		EXPECT_EQ( v[i].colour, 0xFFFFFFFFu );
	}
	EXPECT_FLOAT_EQ( v[4].u - v[2].u, 1.0f ) << "one repetition along the long side";
}
