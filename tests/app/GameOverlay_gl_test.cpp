// Pixels of frames of the running sample game on OpenGL (the offscreen driver, Mesa's software rasterizer
// where no GPU exists), read back after the screen fader's flush: a fade to opaque red covers the frame, a
// highlighted unit's marker ring lies under its feet, its bar and its group digit land on their snapped pixels.

#include "SampleGameGlFixture.h"

#include "hud/OverlayPool.h"
#include "hud/ScreenFader.h"
#include "hud/SelectionMarkerBatch.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitPresentation.h"

namespace {

constexpr int32_t ARCHER_TYPE = 2;

} // namespace

using GameOverlayGlTest = SampleGameGlTest;

TEST_F( GameOverlayGlTest, FadeMarkerBarAndDigitOnTheirPixels ) {
	Unit *archer = g_UnitManager.GetFirstUnitOfType( 0, ARCHER_TYPE );
	ASSERT_NE( archer, nullptr );
	const Q_Vector target = archer->renderPosition;
	Watch( AFTER_FADER );
	ViewFrom( Q_Vector( target.x, target.y - 9.0f, target.z + 14.0f, 0.0f ), target );

	// a fade to opaque red at once covers the whole frame
	g_ScreenFader.FadeToColor( 0xFFFF0000u, 0 );
	ASSERT_TRUE( Capture() );
	for ( uint32_t y = 1; y < 4; y++ ) {
		for ( uint32_t x = 1; x < 4; x++ ) {
			const int32_t px = static_cast<int32_t>( shot.width * x / 4 ), py = static_cast<int32_t>( shot.height * y / 4 );
			EXPECT_EQ( shot.At( px, py ), 0xFF0000u ) << px << ", " << py;
		}
	}
	EXPECT_EQ( shot.At( 0, 0 ), 0xFF0000u );
	EXPECT_EQ( shot.At( static_cast<int32_t>( shot.width ) - 1, static_cast<int32_t>( shot.height ) - 1 ), 0xFF0000u );
	g_ScreenFader.Reset();
	g_ScreenFader.FadeToColor( 0x00000000u, 0 );
	ASSERT_TRUE( Capture() );
	ASSERT_NE( shot.At( static_cast<int32_t>( shot.width / 2 ), static_cast<int32_t>( shot.height / 2 ) ), 0xFF0000u );

	// where the marker lies on the screen: the unit's foot and a corner of the marker's square
	int32_t fx = 0, fy = 0, ex = 0, ey = 0;
	Q_Rasterizer::ProjectToScreen( archer->renderPosition, fx, fy );
	const float size = archer->GetRadius() * archer->GetScale().x;
	ASSERT_GT( size, 0.0f );
	Q_Rasterizer::ProjectToScreen( archer->renderPosition + Q_Vector( size, 0.0f, 0.0f, 0.0f ), ex, ey );
	const int32_t reach = std::abs( ex - fx ) + 2;
	auto		  whiteNear = [&]() {
		 uint32_t n = 0;
		 for ( int32_t y = fy - reach; y <= fy + reach; y++ ) {
			 for ( int32_t x = fx - reach; x <= fx + reach; x++ ) {
				 n += IsWhite( shot.At( x, y ) ) ? 1u : 0u;
			 }
		 }
		 return n;
	};
	const uint32_t before = whiteNear();

	// highlighted and in group 0: the ring, the bar and the digit "1"
	archer->overheadIcon = 0;
	g_UnitPresentation.addHighlight( archer );
	RunFramesUntil( 400, [&] { return archer->selectionAlpha >= 1.0f; } );
	ASSERT_GE( archer->selectionAlpha, 1.0f );
	ASSERT_TRUE( Capture() );
	const uint32_t after = whiteNear();
	EXPECT_GT( after, before + 8u ) << "the ring's white pixels around the foot at " << fx << ", " << fy;

	// the bar's back: its first snapped column is black, the column before it is the ground
	ASSERT_GE( g_OverlayPool.GetQuadCount(), 2u );
	const OverlayQuad &back = g_OverlayPool.GetQuad( 0 );
	const OverlayQuad &fill = g_OverlayPool.GetQuad( 1 );
	const int32_t	   left = static_cast<int32_t>( back.vertices[2].x + 0.5f );
	const int32_t	   right = static_cast<int32_t>( back.vertices[1].x + 0.5f );
	const int32_t	   middle = static_cast<int32_t>( ( back.vertices[2].y + back.vertices[0].y ) / 2.0f + 0.5f );
	EXPECT_TRUE( Near( shot.At( left, middle ), 0x000000u, 8 ) ) << std::hex << shot.At( left, middle );
	EXPECT_TRUE( Near( shot.At( right - 1, middle ), 0x000000u, 8 ) ) << "the bar's last column";
	EXPECT_FALSE( Near( shot.At( left - 1, middle ), 0x000000u, 8 ) ) << "nothing left of the bar";
	EXPECT_FALSE( Near( shot.At( right, middle ), 0x000000u, 8 ) ) << "nothing right of it";
	const int32_t fillX = static_cast<int32_t>( ( fill.vertices[2].x + fill.vertices[1].x ) / 2.0f + 0.5f );
	const int32_t fillY = static_cast<int32_t>( ( fill.vertices[2].y + fill.vertices[0].y ) / 2.0f + 0.5f );
	EXPECT_TRUE( Near( shot.At( fillX, fillY ), 0x38A32Bu, 10 ) ) << "full health in green: " << std::hex << shot.At( fillX, fillY );

	// the digit: white texels inside the icon's snapped rectangle, none on the columns beside it
	ASSERT_GE( g_OverlayPool.GetIconCount(), 1u );
	const OverlayTexturedQuad &icon = g_OverlayPool.GetIcon( 0 );
	const int32_t			   x0 = static_cast<int32_t>( icon.vertices[2].x + 0.5f ), x1 = static_cast<int32_t>( icon.vertices[1].x + 0.5f );
	const int32_t			   y0 = static_cast<int32_t>( icon.vertices[2].y + 0.5f ), y1 = static_cast<int32_t>( icon.vertices[0].y + 0.5f );
	uint32_t				   inside = 0, beside = 0;
	for ( int32_t y = y0; y < y1; y++ ) {
		for ( int32_t x = x0; x < x1; x++ ) {
			inside += IsWhite( shot.At( x, y ) ) ? 1u : 0u;
		}
		beside += IsWhite( shot.At( x0 - 1, y ) ) ? 1u : 0u;
		beside += IsWhite( shot.At( x1, y ) ) ? 1u : 0u;
	}
	EXPECT_GT( inside, 0u ) << "the digit's white in " << x0 << ".." << x1 << " x " << y0 << ".." << y1;
	EXPECT_EQ( beside, 0u );
}
