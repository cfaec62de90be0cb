// The console's pictures in the running sample game on OpenGL (the offscreen driver, Mesa's software rasterizer
// where no GPU exists): with one unit selected the food digits are drawn in white, as many power icons as the
// player's levels are lit, and the unit's health bar is filled to its health.

#include "SampleGameFixture.h"
#include "ScreenshotFrame.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "hud/GameConsole.h"
#include "hud/GameInterface.h"
#include "hud/SelectionManager.h"
#include "platform/gfx/Device.h"
#include "platform/win/WindowSdl.h"
#include "render/device/Q_Rasterizer.h"
#include "world/PlayerManager.h"

namespace {

// A frame read back: 24-bit rows, top row first.
struct Frame {
	uint32_t			 width = 0, height = 0;
	std::vector<uint8_t> rgb;

	uint32_t At( uint32_t x, uint32_t y ) const {
		const uint8_t *p = &rgb[( static_cast<size_t>( y ) * width + x ) * 3];
		return static_cast<uint32_t>( p[0] ) << 16 | static_cast<uint32_t>( p[1] ) << 8 | p[2];
	}
	// The largest of a channel (shift 16 red, 8 green, 0 blue) over a rectangle of fractions of the frame.
	uint32_t MaxChannel( float l, float t, float r, float b, uint32_t shift ) const {
		uint32_t best = 0;
		for ( uint32_t y = static_cast<uint32_t>( t * height ); y < static_cast<uint32_t>( b * height ); y++ ) {
			for ( uint32_t x = static_cast<uint32_t>( l * width ); x < static_cast<uint32_t>( r * width ); x++ ) {
				best = std::max( best, At( x, y ) >> shift & 0xFFu );
			}
		}
		return best;
	}
	// Pixels whose three channels are all above 200 over the rectangle.
	uint32_t WhiteCount( float l, float t, float r, float b ) const {
		uint32_t n = 0;
		for ( uint32_t y = static_cast<uint32_t>( t * height ); y < static_cast<uint32_t>( b * height ); y++ ) {
			for ( uint32_t x = static_cast<uint32_t>( l * width ); x < static_cast<uint32_t>( r * width ); x++ ) {
				const uint32_t c = At( x, y );
				n += ( c >> 16 & 0xFFu ) > 200u && ( c >> 8 & 0xFFu ) > 200u && ( c & 0xFFu ) > 200u ? 1u : 0u;
			}
		}
		return n;
	}
};

AppShellServices s_Bound;
bool			 s_Capture = false;
Frame			 s_Frame;
uint32_t		 s_Captured = 0;

void ReadScreenshot() {
	ScreenshotFrame shot;
	if ( !ReadScreenshotFrame( "ConsolePixels.tga", shot ) ) {
		return;
	}
	Frame f;
	f.width = shot.width;
	f.height = shot.height;
	f.rgb = std::move( shot.rgb );
	s_Frame = std::move( f );
	s_Captured++;
}

// The frame read back once the window stack is drawn, when asked for.
void Watch() {
	s_Bound = g_AppServices;
	g_AppServices.drawInterfaceLastLayer = [] {
		s_Bound.drawInterfaceLastLayer();
		if ( s_Capture ) {
			ReadScreenshot();
			s_Capture = false;
		}
	};
}

} // namespace

class GameConsoleGlTest : public SampleGameTest {
protected:
	void TearDown() override {
		SampleGameTest::TearDown();
		setenv( "SDL_VIDEODRIVER", "dummy", 1 );
	}
	static bool Capture() {
		const uint32_t before = s_Captured;
		s_Capture = true;
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( s_Captured == before && std::chrono::steady_clock::now() < end ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
		return s_Captured != before && s_Frame.width != 0;
	}
	// A control's rectangle in fractions.
	static void Box( const Q_Control *c, float &l, float &t, float &r, float &b ) {
		l = c->GetX();
		t = c->GetY();
		r = l + c->GetWidth();
		b = t + c->GetHeight();
	}
};

TEST_F( GameConsoleGlTest, DigitsPowerIconsAndTheHealthBar ) {
	setenv( "SDL_VIDEODRIVER", "offscreen", 1 );
	gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
	std::string error;
	ASSERT_TRUE( BuildSampleData( QZ_SOURCE_DIR "/content", folder.host.string(), error ) ) << error;
	EnterFolder();
	if ( !win::IsOpenGLWindow( window ) ) {
		GTEST_SKIP() << "the offscreen video driver offers no OpenGL window here";
	}
	SetArguments( { "-map", SAMPLE_LEVEL_NAME } );
	if ( !Startup() ) {
		GTEST_SKIP() << "no OpenGL 3.3 device on the offscreen driver";
	}
	g_GameInitServices.countStartPositions = [] { return 8; };
	OnActivateApp( true );
	for ( int i = 0; i < 200000 && g_ApplicationObject.GetState() != APP_STATE_LOCAL_GAME; i++ ) {
		g_MainFrame.Dispatch();
		std::this_thread::yield();
	}
	ASSERT_EQ( g_ApplicationObject.GetState(), APP_STATE_LOCAL_GAME );
	Watch();
	GameConsole *console = static_cast<GameConsole *>( g_GameInterface.console );
	ASSERT_NE( console, nullptr );

	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	Player		 *player = g_PlayerManager.GetPlayer( local );
	ASSERT_NE( player, nullptr );
	// a fighting unit when there is one (its read-out), else a worker (its grid's own portrait)
	Unit *it = nullptr;
	Unit *unit = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( local, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( local, &it ) ) {
		if ( unit == nullptr || ( unit->IsWorkerType() && !u->IsWorkerType() ) ) {
			unit = u;
		}
	}
	ASSERT_NE( unit, nullptr );
	g_SelectionManager.ClearSelection();
	g_SelectionManager.AddUnit( unit, false );
	unit->SetHealth( unit->GetMaxHealth() * 0.5f );
	player->SetFood( 888 );
	player->SetPowerLevels( 4, false );
	for ( int i = 0; i < 20; i++ ) {
		ASSERT_TRUE( Capture() );
	}

	float l, t, r, b;
	Box( console->Control( 4 ), l, t, r, b );
	EXPECT_GT( s_Frame.WhiteCount( l, t, r, b ), 10u ) << "the food digits";
	Box( console->PowerIcon( 0 ), l, t, r, b );
	const uint32_t lit = s_Frame.MaxChannel( l, t, r, b, 8 );
	Box( console->PowerIcon( 10 ), l, t, r, b );
	const uint32_t dark = s_Frame.MaxChannel( l, t, r, b, 8 );
	EXPECT_GT( lit, dark + 40 ) << "icon 0 lit, icon 10 not";

	const Q_Control *bar = console->Control( console->GetSelectionKind() == GameConsole::KIND_WORKERS ? 135 : 192 );
	ASSERT_FALSE( bar->IsHidden() );
	Box( bar, l, t, r, b );
	const float	   mid = ( t + b ) * 0.5f;
	const uint32_t filled = s_Frame.MaxChannel( l + ( r - l ) * 0.05f, mid - 0.002f, l + ( r - l ) * 0.4f, mid + 0.002f, 8 );
	const uint32_t empty = s_Frame.MaxChannel( l + ( r - l ) * 0.6f, mid - 0.002f, l + ( r - l ) * 0.95f, mid + 0.002f, 8 );
	EXPECT_GT( filled, empty + 40 ) << "the health bar filled to half";
}
