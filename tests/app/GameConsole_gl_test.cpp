// The console's pictures in the running sample game on OpenGL (the offscreen driver, Mesa's software rasterizer
// where no GPU exists): with one unit selected the food digits are drawn in white, as many power icons as the
// player's levels are lit, and the unit's health bar is filled to its health.

#include "SampleGameGlFixture.h"

#include "hud/GameConsole.h"
#include "hud/GameInterface.h"
#include "hud/SelectionManager.h"
#include "world/PlayerManager.h"

class GameConsoleGlTest : public SampleGameGlTest {
protected:
	// A control's rectangle in fractions.
	static void Box( const Q_Control *c, float &l, float &t, float &r, float &b ) {
		l = c->GetX();
		t = c->GetY();
		r = l + c->GetWidth();
		b = t + c->GetHeight();
	}
};

TEST_F( GameConsoleGlTest, DigitsPowerIconsAndTheHealthBar ) {
	Watch( AFTER_INTERFACE );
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
	EXPECT_GT( shot.WhiteCount( l, t, r, b ), 10u ) << "the food digits";
	Box( console->PowerIcon( 0 ), l, t, r, b );
	const uint32_t lit = shot.MaxChannel( l, t, r, b, 8 );
	Box( console->PowerIcon( 10 ), l, t, r, b );
	const uint32_t dark = shot.MaxChannel( l, t, r, b, 8 );
	EXPECT_GT( lit, dark + 40 ) << "icon 0 lit, icon 10 not";

	const Q_Control *bar = console->Control( console->GetSelectionKind() == GameConsole::KIND_WORKERS ? 135 : 192 );
	ASSERT_FALSE( bar->IsHidden() );
	Box( bar, l, t, r, b );
	const float	   mid = ( t + b ) * 0.5f;
	const uint32_t filled = shot.MaxChannel( l + ( r - l ) * 0.05f, mid - 0.002f, l + ( r - l ) * 0.4f, mid + 0.002f, 8 );
	const uint32_t empty = shot.MaxChannel( l + ( r - l ) * 0.6f, mid - 0.002f, l + ( r - l ) * 0.95f, mid + 0.002f, 8 );
	EXPECT_GT( filled, empty + 40 ) << "the health bar filled to half";
}
