// The screen fader against the game clock: the blend at a time, a fade started during another, a paused or
// reset clock, a fade of no duration and the reset that keeps the colours.

#include <gtest/gtest.h>

#include "app/GameClock.h"
#include "hud/OverlayPrimitives.h"
#include "hud/ScreenFader.h"

namespace {

constexpr uint32_t OPAQUE_BLACK = 0xFF000000u;

uint32_t Alpha( uint32_t color ) {
	return color >> 24;
}

class ScreenFaderTest : public ::testing::Test {
protected:
	void SetUp() override {
		g_GameClock.Clear();
		g_GameClock.Start( 0, 50, false );
	}
	void TearDown() override {
		g_OverlayPrimitives.Kill();
		g_GameClock.Clear();
	}
	// Steps the game clock (50 ms steps) up to t; the render time follows.
	static void ClockTo( uint32_t t ) {
		while ( g_GameClock.GetGameTime() < t ) {
			g_GameClock.Step( 0 );
		}
	}
	// Draws at the clock's time and answers the colour the quad shows.
	uint32_t DrawNow() {
		fader.Draw( g_GameClock.GetRenderTime() );
		g_OverlayPrimitives.Flush();
		return fader.GetQuad().vertices[0].color;
	}

	ScreenFader fader;
};

TEST_F( ScreenFaderTest, AFadeBlendsByTheClockAndASecondFadeStartsFromTheColourShown ) {
	ClockTo( 1000 );
	EXPECT_EQ( fader.FadeToColor( OPAQUE_BLACK, 1000 ), 2000u ) << "the end time";
	EXPECT_TRUE( fader.IsActive() );
	ClockTo( 1500 );
	const uint32_t half = DrawNow();
	EXPECT_TRUE( Alpha( half ) == 127u || Alpha( half ) == 128u ) << std::hex << half;
	EXPECT_EQ( half & 0x00FFFFFFu, 0u );
	EXPECT_TRUE( fader.GetQuad().blended ) << "a partly covering quad is blended";
	EXPECT_TRUE( fader.IsActive() );

	// half-way through, a fade to opaque red begins at the half-black now shown
	fader.FadeToColorFloats( 1.0f, 0.0f, 0.0f, 1.0f, 1000 );
	EXPECT_EQ( fader.GetStartColor(), half ) << "neither the first fade's start nor its target";
	ClockTo( 2000 );
	const uint32_t mid = DrawNow();
	EXPECT_NEAR( static_cast<double>( Alpha( mid ) ), 191.5, 1.5 );
	EXPECT_NEAR( static_cast<double>( ( mid >> 16 ) & 0xFFu ), 127.5, 1.5 );
	ClockTo( 2500 );
	EXPECT_EQ( DrawNow(), 0xFFFF0000u ) << "the end shows the target";
	EXPECT_FALSE( fader.IsActive() );
	EXPECT_FALSE( fader.GetQuad().blended );
	ClockTo( 4000 );
	EXPECT_EQ( DrawNow(), 0xFFFF0000u ) << "and keeps showing it";
}

TEST_F( ScreenFaderTest, APausedClockFreezesTheFadeAndAClockSetBackEndsIt ) {
	ClockTo( 500 );
	fader.FadeToColor( OPAQUE_BLACK, 1000 );
	ClockTo( 750 );
	const uint32_t before = DrawNow();
	g_GameClock.Pause();
	for ( uint32_t i = 0; i < 20; i++ ) {
		g_GameClock.Step( 0 );
		g_GameClock.GetInterpolatedTime( 100000 );
	}
	EXPECT_EQ( DrawNow(), before );
	EXPECT_TRUE( fader.IsActive() );
	g_GameClock.Resume();

	// a new game's clock starts at 0 again: the running fade ends on its target
	g_GameClock.Start( 0, 50, false );
	fader.Update( g_GameClock.GetRenderTime() );
	EXPECT_FALSE( fader.IsActive() );
	EXPECT_EQ( DrawNow(), OPAQUE_BLACK );
}

TEST_F( ScreenFaderTest, NoDurationShowsTheTargetAtOnceAndResetKeepsTheScreenCovered ) {
	ClockTo( 300 );
	fader.FadeToColor( OPAQUE_BLACK, 0 );
	EXPECT_TRUE( fader.IsActive() );
	EXPECT_EQ( DrawNow(), OPAQUE_BLACK );
	EXPECT_FALSE( fader.IsActive() );

	fader.FadeToColor( 0x00000000u, 1000 );
	ClockTo( 800 );
	fader.Reset();
	EXPECT_FALSE( fader.IsActive() );
	EXPECT_EQ( DrawNow(), 0x00000000u ) << "the reset fader shows its target as it is";

	fader.FadeToColor( OPAQUE_BLACK, 200 );
	ClockTo( 1000 );
	DrawNow();
	fader.Stop();
	ClockTo( 2000 );
	EXPECT_EQ( DrawNow(), OPAQUE_BLACK ) << "a screen faded out stays covered after a reset";
	EXPECT_EQ( fader.GetStartTime(), 0u );
	EXPECT_EQ( fader.GetEndTime(), 0u );
}

TEST_F( ScreenFaderTest, TheQuadIsQueuedOnEveryDrawInFrontAtDepthZero ) {
	EXPECT_EQ( g_OverlayPrimitives.GetQueuedTriangles(), 0u );
	fader.Draw( 0 );
	fader.Draw( 0 );
	EXPECT_EQ( g_OverlayPrimitives.GetQueuedTriangles(), 2u ) << "idle or not, each draw queues the quad";
	g_OverlayPrimitives.Flush();
	const OverlayQuad &q = fader.GetQuad();
	EXPECT_EQ( q.vertices[0].z, 0.0f );
	EXPECT_EQ( q.vertices[2].x, -0.5f );
	EXPECT_EQ( q.vertices[2].y, -0.5f );
	EXPECT_EQ( q.vertices[1].x, 799.5f ) << "the render area without a device: 800 x 600";
	EXPECT_EQ( q.vertices[1].y, 599.5f );
	EXPECT_EQ( q.vertices[0].color, 0u ) << "transparent black until the first fade";
}

} // namespace
