/*
 * Checks the texture a Minimap paints: conversion of the terrain picture, placement of the
 * playable rectangle, mapping between world and texture, the repaint rhythm, and the dots for
 * units and buildings under fog. A FakeSource stands for the game state; the map keeps its
 * address, so a test edits the source's fields, calls Refresh( true ) and reads single texels
 * back. Init has to succeed before Refresh paints, and it makes one forced repaint of its own.
 * Expected texels come from scaling a 0 to 1 coordinate by 127 and truncating.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hud/Minimap.h"

namespace {

constexpr uint32_t N = Minimap::SIZE;

// A uniform picture: R5G6B5 of red 16, green 32, blue 8.
std::vector<uint16_t> Picture() { return std::vector<uint16_t>( N * N, static_cast<uint16_t>( 16u << 11 | 32u << 5 | 8u ) ); }

// The cell counts are truncated, so an extent that is not a multiple of cell loses its partial
// last cell.
MinimapTerrain Terrain( float x, float y, float cell = 1.0f ) {
	MinimapTerrain t;
	t.extentX = x;
	t.extentY = y;
	t.cellSize = cell;
	t.columns = static_cast<uint32_t>( x / cell );
	t.rows = static_cast<uint32_t>( y / cell );
	return t;
}

class FakeSource : public MinimapSource {
public:
	bool						 fog = false;
	// One fog state for the whole map: GetFogAt ignores the position. It has no effect while
	// HasFog is false.
	int32_t						 fogAll = FOG_SEEN;
	std::vector<MinimapBuilding> buildings;
	std::vector<MinimapUnit>	 units;

	bool	 HasFog() override { return fog; }
	uint32_t GetShroudColour() override { return 0xFF101010u; }
	int32_t	 GetFogAt( float, float ) override { return fogAll; }
	void	 ForEachBuilding( void ( *visit )( const MinimapBuilding &, void	 *), void *d ) override {
		for ( const MinimapBuilding &b : buildings ) {
				visit( b, d );
		}
	}
	void ForEachUnit( void ( *visit )( const MinimapUnit &, void * ), void *d ) override {
		for ( const MinimapUnit &u : units ) {
			visit( u, d );
		}
	}
};

// A unit that passes every test for a dot: owner 0 counts as the local player, and the pure green
// occurs nowhere else in the painted map. Tests spoil one property at a time.
MinimapUnit OwnUnit( float x, float y ) {
	MinimapUnit u;
	u.x = x;
	u.y = y;
	u.owner = 0;
	u.hasPlayer = true;
	u.seenByLocal = true;
	u.colour = 0xFF00FF00u;
	return u;
}

class MinimapTest : public ::testing::Test {
protected:
	// Set before Init, whose forced repaint already asks the source for fog, buildings and units.
	void SetUp() override { map.SetSource( &source ); }
	void Init( float x, float y, const float borders[4] ) {
		// The picture dies when this helper returns, so the map has to keep its own converted
		// texels for later repaints.
		const std::vector<uint16_t> p = Picture();
		ASSERT_TRUE( map.Init( Terrain( x, y ), p.data(), borders ) );
	}
	// Texels are stored row by row from the top, and row 0 is the high end of world y.
	uint32_t Texel( uint32_t column, uint32_t row ) const { return map.GetDisplayTexels()[row * N + column]; }

	Minimap	   map;
	FakeSource source;
};

const float NO_BORDERS[4] = { 0, 0, 0, 0 };

} // namespace

TEST_F( MinimapTest, ThePictureBecomesTexelsAndTheShadedCopyIsGrey ) {
	Init( 64, 64, NO_BORDERS );
	// The channels are shifted up to 8 bits with the low bits left 0: red 16 becomes 128, green 32
	// becomes 128, blue 8 becomes 64, giving 0xFF808040.
	EXPECT_EQ( map.GetBaseTexels()[0], 0xFF000000u | ( 16u << 3 ) << 16 | ( 32u << 2 ) << 8 | ( 8u << 3 ) );
	// 128 less a quarter of itself is 96, so each channel of the shaded texel is 96, or
	// 0xFF606060.
	const uint32_t c = 128u - ( 128u >> 2 );
	EXPECT_EQ( map.GetShadedTexels()[5 * N + 7], 0xFF000000u | c << 16 | c << 8 | c );
}

// Which part of the texture the playable rectangle takes, by its proportions.
TEST_F( MinimapTest, TheMapRectangleKeepsTheProportions ) {
	// The longer playable side fills 0 to 1 and the shorter is centred: 64 x 128 takes half the
	// width, from 0.25 to 0.75.
	struct Case {
		float x, y;
		float borders[4];
		float u0, v0, u1, v1;
	} cases[] = {
		{ 64, 128, { 0, 0, 0, 0 }, 0.25f, 0.0f, 0.75f, 1.0f },
		{ 128, 64, { 0, 0, 0, 0 }, 0.0f, 0.25f, 1.0f, 0.75f },
		{ 64, 64, { 0, 0, 0, 0 }, 0.0f, 0.0f, 1.0f, 1.0f },
		// borders: low x 8, high y 4, high x 24, low y 4 leave 32 x 56
		{ 64, 64, { 8, 4, 24, 4 }, 0.5f - 16.0f / 56.0f, 0.0f, 0.5f + 16.0f / 56.0f, 1.0f },
	};
	for ( const Case &c : cases ) {
		Init( c.x, c.y, c.borders );
		float u0, v0, u1, v1;
		map.GetMapRect( u0, v0, u1, v1 );
		EXPECT_FLOAT_EQ( u0, c.u0 ) << c.x << "x" << c.y;
		EXPECT_FLOAT_EQ( v0, c.v0 );
		EXPECT_FLOAT_EQ( u1, c.u1 );
		EXPECT_FLOAT_EQ( v1, c.v1 );
	}
}

TEST_F( MinimapTest, BothMappingsMeetAtTheCornersAndClamp ) {
	const float borders[4] = { 4, 2, 4, 2 };
	Init( 64, 64, borders );
	float u, v, x, y;
	map.WorldToMinimap( 4, 2, u, v ); // low-x, low-y corner: bottom left
	// The borders leave 56 x 60, so the width takes 56/60 of the texture and the remaining 1/15 is
	// split between both sides, about 0.033 each.
	EXPECT_FLOAT_EQ( u, 0.0f + ( 1.0f - 56.0f / 60.0f ) * 0.5f );
	EXPECT_FLOAT_EQ( v, 1.0f );
	map.WorldToMinimap( -100, 1000, u, v ); // clamped into the rectangle
	map.MinimapToWorld( u, v, x, y );
	// The point outside comes back as the nearest playable corner: x 4 is the low border, y 62 is
	// 64 less the high border of 2.
	EXPECT_NEAR( x, 4.0f, 1e-4f );
	EXPECT_NEAR( y, 62.0f, 1e-4f );
	map.MinimapToWorld( 0.5f, 0.5f, x, y );
	EXPECT_NEAR( x, 32.0f, 1e-4f );
	EXPECT_NEAR( y, 32.0f, 1e-4f );
}

TEST_F( MinimapTest, InitRefusesALevelWithoutAPlayableSpan ) {
	const std::vector<uint16_t> p = Picture();
	const float					zeroX[4] = { 32, 0, 32, 0 };
	// 64 - 40 - 40 leaves -16, while the x borders above leave exactly 0; both spans must be
	// refused.
	const float					negativeY[4] = { 0, 40, 0, 40 };
	EXPECT_FALSE( map.Init( Terrain( 64, 64 ), p.data(), zeroX ) );
	EXPECT_FALSE( map.Init( Terrain( 64, 64 ), p.data(), negativeY ) );
	EXPECT_FALSE( map.Init( MinimapTerrain(), p.data(), NO_BORDERS ) ); // no terrain
	EXPECT_FALSE( map.IsInitialised() );
	// Even a forced refresh paints nothing after a refused Init.
	EXPECT_FALSE( map.Refresh( true ) );
}

TEST_F( MinimapTest, TenUnforcedRefreshesRepaintTwiceAndForcingRestartsTheCount ) {
	Init( 64, 64, NO_BORDERS );
	const uint32_t start = map.GetRepaints(); // Init's forced one
	uint32_t	   painted = 0;
	for ( int i = 0; i < 10; i++ ) {
		painted += map.Refresh( false ) ? 1 : 0;
	}
	EXPECT_EQ( painted, 2u ); // the 5th and the 10th
	EXPECT_EQ( map.GetRepaints() - start, 2u );
	map.Release();
	Init( 64, 64, NO_BORDERS );
	EXPECT_TRUE( map.Refresh( true ) );
	// The forced repaint starts the count anew, so this is the first of five unforced calls and
	// paints nothing.
	EXPECT_FALSE( map.Refresh( false ) );
}

TEST_F( MinimapTest, UnitDotsAtTheBordersAndTheEdge ) {
	const float borders[4] = { 8, 0, 0, 0 };
	Init( 72, 64, borders ); // playable 64 x 64
	source.units = { OwnUnit( 8.0f, 32.0f ), OwnUnit( 7.999f, 10.0f ), OwnUnit( 72.0f, 32.0f ) };
	map.Refresh( true );
	// on the low-x border: column 0
	EXPECT_EQ( Texel( 0, 63 ), 0xFF00FF00u );
	// a hair outside: nothing at its row
	const uint32_t row = static_cast<uint32_t>( ( 1.0f - 10.0f / 64.0f ) * 127.0f );
	// y 10 of 64 gives row 107. WorldToMinimap would clamp this unit onto column 0, so the borders
	// must be checked on the world position before it is mapped.
	EXPECT_NE( Texel( 0, row ), 0xFF00FF00u );
	// the far right edge: column 127 only
	EXPECT_EQ( Texel( 127, 63 ), 0xFF00FF00u );
	// A dot grows to the right from its own column and is cut off at the texture's edge, so
	// nothing spills to the left.
	EXPECT_NE( Texel( 126, 63 ), 0xFF00FF00u );
}

// Which units get a dot.
TEST_F( MinimapTest, UnitExclusions ) {
	// An own unit is drawn even when hidden or unseen. A foreign one must be seen, and if hidden
	// it also needs detection or an owner who shows it.
	struct Case {
		const char *what;
		void ( *change )( MinimapUnit &u );
		bool drawn;
	} cases[] = {
		{ "own", []( MinimapUnit & ) {}, true },
		{ "dead", []( MinimapUnit &u ) { u.deadOrIncapacitated = true; }, false },
		{ "behaviour 10", []( MinimapUnit &u ) { u.behaviourState = 10; }, false },
		{ "no player", []( MinimapUnit &u ) { u.hasPlayer = false; }, false },
		{ "own hidden", []( MinimapUnit &u ) { u.hidden = true; }, true },
		{ "foreign hidden", []( MinimapUnit &u ) { u.owner = 1, u.hidden = true; }, false },
		{ "foreign hidden detected", []( MinimapUnit &u ) { u.owner = 1, u.hidden = true, u.detected = true; }, true },
		{ "foreign hidden, owner shows it", []( MinimapUnit &u ) { u.owner = 1, u.hidden = true, u.ownerShowsHidden = true; }, true },
		{ "foreign unseen", []( MinimapUnit &u ) { u.owner = 1, u.seenByLocal = false; }, false },
		{ "own unseen", []( MinimapUnit &u ) { u.seenByLocal = false; }, true },
	};
	Init( 64, 64, NO_BORDERS );
	for ( const Case &c : cases ) {
		MinimapUnit u = OwnUnit( 32.0f, 32.0f );
		c.change( u );
		source.units = { u };
		// The repaint must also wipe the dot of the case before, as all cases share texel (63,
		// 63).
		map.Refresh( true );
		EXPECT_EQ( Texel( 63, 63 ) == 0xFF00FF00u, c.drawn ) << c.what;
	}
}

TEST_F( MinimapTest, BuildingsArePaintedOverTheShroudAndUnitsOverBuildings ) {
	Init( 64, 64, NO_BORDERS );
	source.fog = true;
	source.fogAll = MinimapSource::FOG_SHROUDED;
	MinimapBuilding revealed;
	revealed.x = revealed.y = 16.0f;
	revealed.owner = 2;
	revealed.revealed = true;
	revealed.colour = 0xFFFF0000u;
	// Copies of the visible building, each spoiled in one property and moved along x, so a missing
	// square has a single cause.
	MinimapBuilding neutral = revealed, destroyed = revealed, unseen = revealed;
	neutral.owner = 9;
	neutral.x = 40.0f;
	destroyed.destroyed = true;
	destroyed.x = 48.0f;
	unseen.revealed = false;
	unseen.x = 56.0f;
	source.buildings = { revealed, neutral, destroyed, unseen };
	source.units = { OwnUnit( 16.0f, 16.0f ) };
	map.Refresh( true );
	float u, v;
	map.WorldToMinimap( 16.0f, 16.0f, u, v );
	// u 0.25 and v 0.75 give column 31 and row 95.
	const uint32_t column = static_cast<uint32_t>( u * 127.0f ), row = static_cast<uint32_t>( v * 127.0f );
	EXPECT_EQ( Texel( column, row ), 0xFF00FF00u );			// the unit's 3 x 3 on top
	// The unit's square ends at (33, 97), so texel (34, 98) can be painted by the building alone.
	EXPECT_EQ( Texel( column + 3, row + 3 ), 0xFFFF0000u ); // the building's 4 x 4 around it
	EXPECT_EQ( Texel( 0, 0 ), 0xFF101010u );				// shroud elsewhere
	for ( float x : { 40.0f, 48.0f, 56.0f } ) {
		map.WorldToMinimap( x, 16.0f, u, v );
		EXPECT_EQ( Texel( static_cast<uint32_t>( u * 127.0f ), row ), 0xFF101010u ) << x;
	}
}

TEST_F( MinimapTest, UnseenGroundShowsTheShadedCopyAndFogStaysInsideTheTexture ) {
	Init( 64, 64, NO_BORDERS ); // a full-square map: the rectangle's upper bounds are 128
	source.fog = true;
	source.fogAll = MinimapSource::FOG_UNSEEN;
	ASSERT_TRUE( map.Refresh( true ) );
	// The upper bound 128 has to be exclusive: this is the last texel, and a step further would
	// leave the buffer.
	EXPECT_EQ( Texel( 127, 127 ), map.GetShadedTexels()[127 * N + 127] );
	EXPECT_EQ( Texel( 0, 0 ), map.GetShadedTexels()[0] );
}
