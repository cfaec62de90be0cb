// Right-click orders in the running sample game through window messages and the real executors: a selected
// worker walks to the ground it was sent to, attacks an enemy it is sent at, gathers at an ore vein, and a
// placement started from the game mouse's entry and a right click gives a farm that the worker builds.

#include "SampleGameFixture.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "app/GameClock.h"
#include "app/Q_Input.h"
#include "app/StateHash.h"
#include "app/TurnController.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "hud/ConsoleAlerts.h"
#include "hud/GameConsole.h"
#include "hud/GameInterface.h"
#include "hud/GameCamera.h"
#include "hud/GameMouse.h"
#include "hud/GameMouseOrders.h"
#include "hud/HotkeyActions.h"
#include "hud/SelectionManager.h"
#include "main/CommandBindings.h"
#include "orders/OrderTypes.h"
#include "pathing/PathManager.h"
#include "orders/UnitState.h"
#include "platform/win/Clock.h"
#include "platform/win/Message.h"
#include "render/device/Q_Rasterizer.h"
#include "terrain/Q_Terrain.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"
#include "world/VisualObject.h"

namespace {

constexpr int32_t WORKER_TYPE = 0;
constexpr int32_t SWORDSMAN_TYPE = 1;
constexpr int32_t FARM_TYPE = 2;
constexpr int32_t MINE_TYPE = 9; // stands on an ore deposit
constexpr int32_t ROCKFALL = 6;	 // a global spell of radius 8

uint32_t CountBuildings( int32_t player, int32_t type, bool completeOnly ) {
	uint32_t n = 0;
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		const Building *b = g_BuildingManager.GetBuilding( i );
		if ( b == nullptr ) {
			break;
		}
		if ( !b->IsReleased() && !b->IsDead() && b->GetOwner() == player && b->GetType() == type && ( !completeOnly || b->IsComplete() ) ) {
			n++;
		}
	}
	return n;
}

} // namespace

class GameOrdersTest : public SampleGameTest {
protected:
	// The running game on a virtual clock from where the real clock stands, moved 16 ms a frame and 400 ms before a
	// click: the frames step the game as many times however long a loaded machine takes to draw them (on the real
	// clock the fight the worker is sent into went on for as long as a slow frame's click took, the worker's
	// attack order was over before it was looked at).
	void StartGame() {
		SampleGameTest::StartGame();
		int64_t realNow = 0;
		win::QueryPerformanceCounter( &realNow );
		win::UseVirtualClock( realNow );
	}
	void TearDown() override {
		SampleGameTest::TearDown();
		win::UseRealClock();
	}
	static void Frames( uint32_t count ) {
		for ( uint32_t i = 0; i < count; i++ ) {
			win::AdvanceVirtualClock( 16 * 1000000ll );
			g_MainFrame.Dispatch();
		}
	}
	static void Post( win::UINT message, int32_t x, int32_t y ) {
		Q_Input::HandleWindowMessage( message, 0, win::MAKELPARAM( x, y ) );
		const uint32_t start = g_GameMouse.GetUpdateCount();
		const auto	   end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( g_GameMouse.GetUpdateCount() < start + 2 && std::chrono::steady_clock::now() < end ) {
			Frames( 1 );
		}
	}
	static void Click( win::UINT down, win::UINT up, int32_t x, int32_t y ) {
		win::AdvanceVirtualClock( 400 * 1000000ll ); // never a double click
		Post( win::WM_MOUSEMOVE, x, y );
		Post( down, x, y );
		Post( up, x, y );
	}
	static void Pixel( const Q_Vector &p, int32_t &x, int32_t &y ) { Q_Rasterizer::ProjectToScreen( p, x, y ); }
	// The terrain point under a pixel, as the mouse sees it.
	static bool Ground( int32_t x, int32_t y, Q_Vector &out ) {
		Q_Ray ray;
		return g_GameMouseServices.getPickRay != nullptr && g_GameMouseServices.getPickRay( x, y, ray ) &&
			   g_LevelTerrain->CastRay( ray.origin, ray.direction, out, nullptr );
	}
	static float Distance2D( const Q_Vector &a, const Q_Vector &b ) { return std::hypot( a.x - b.x, a.y - b.y ); }
	// Clicks the local player's workers in turn until a click takes one of them alone; that worker.
	Unit		*SelectAWorker( int32_t local ) {
			   Unit *it = nullptr;
			   for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( local, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( local, &it ) ) {
				   if ( u->GetUnitType() != WORKER_TYPE ) {
					   continue;
			   }
				   int32_t x = 0, y = 0;
				   Pixel( u->position, x, y );
				   Click( win::WM_LBUTTONDOWN, win::WM_LBUTTONUP, x, y - 4 );
				   if ( g_SelectionManager.GetUnitCount() == 1 && g_SelectionManager.GetUnit( 0 ) == u ) {
					   return RunSteps( 4 ) ? u : nullptr;
			   }
		   }
			   return nullptr;
	}
	// What the orders see under a pixel (for the failure messages).
	static std::string Under( int32_t x, int32_t y ) {
		Q_Ray		   ray;
		OrderTargets   t;
		OrderSelection s;
		if ( g_GameMouseServices.getPickRay == nullptr || !g_GameMouseServices.getPickRay( x, y, ray ) || g_GameMouseOrderServices.describe == nullptr ) {
			return "no ray";
		}
		g_GameMouseOrderServices.describe( ray, t, s );
		return "unit " + std::to_string( t.unit ) + ( t.unitAttackable ? " attackable" : "" ) + ", building " + std::to_string( t.building ) +
			   ", object " + std::to_string( t.object ) + ( t.objectSource ? " source" : "" ) + ", ground " + std::to_string( t.point.x ) +
			   "," + std::to_string( t.point.y ) + ", kind " + std::to_string( g_SelectionManager.GetSelectionKind( false ) ) + ", units " +
			   std::to_string( s.localCount );
	}
	int32_t OrderOf( const Unit *u ) {
		UnitState *s = GetUnitState( u );
		return s != nullptr ? s->GetCurrentOrderType() : -1;
	}
};

TEST_F( GameOrdersTest, ARightClickMovesAttacksGathersAndPlacesAFarm ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	Unit		 *worker = g_UnitManager.GetFirstUnitOfType( local, WORKER_TYPE );
	ASSERT_NE( worker, nullptr );
	const Q_Vector home = worker->position;
	g_GameCamera.CentreOn( home.x, home.y );
	Frames( 5 );
	uint32_t width = 0, height = 0;
	Q_Rasterizer::GetRenderAreaSize( width, height );
	worker = SelectAWorker( local );
	ASSERT_NE( worker, nullptr ) << "a click takes one worker";

	// ground: the worker walks toward the spot
	int32_t wx = 0, wy = 0;
	Pixel( worker->position, wx, wy );
	const int32_t gx = wx + static_cast<int32_t>( width / 6 ), gy = wy;
	Q_Vector	  spot;
	ASSERT_TRUE( Ground( gx, gy, spot ) );
	const float before = Distance2D( worker->position, spot );
	Click( win::WM_RBUTTONDOWN, win::WM_RBUTTONUP, gx, gy );
	ASSERT_TRUE( RunSteps( 20 ) );
	EXPECT_LT( Distance2D( worker->position, spot ), before - 1.0f ) << "the worker walks to the clicked ground";

	// the signal key, then a right click on the ground: signal A stands there and nothing is ordered
	hotkeys::Run( 167, true, 0 );
	ASSERT_EQ( g_GameMouse.GetMode(), GameMouse::MODE_MAP_MARKER_A );
	Click( win::WM_RBUTTONDOWN, win::WM_RBUTTONUP, wx, wy + static_cast<int32_t>( height / 8 ) );
	EXPECT_EQ( g_GameMouse.GetMode(), 0 );
	ASSERT_TRUE( g_ConsoleAlerts.GetSignalA().on );
	Q_Vector signalled;
	ASSERT_TRUE( Ground( wx, wy + static_cast<int32_t>( height / 8 ), signalled ) );
	EXPECT_LT( Distance2D( g_ConsoleAlerts.GetSignalA().position, signalled ), 1.0f );

	// an enemy beside it: the worker attacks
	Q_Matrix at;
	at.SetTranslationXYZ( worker->position.x + 4.0f, worker->position.y, worker->position.z );
	Unit *enemy = g_UnitManager.CreateUnit( SWORDSMAN_TYPE, 1, at, 1.0f, -1, true );
	ASSERT_NE( enemy, nullptr );
	ASSERT_TRUE( RunSteps( 3 ) );
	Frames( 3 );
	int32_t ex = 0, ey = 0;
	Pixel( enemy->position, ex, ey );
	const std::string underEnemy = Under( ex, ey - 4 );
	Click( win::WM_RBUTTONDOWN, win::WM_RBUTTONUP, ex, ey - 4 );
	ASSERT_TRUE( RunSteps( 8 ) ); // the turns in flight
	ASSERT_TRUE( RunSteps( 3 ) );
	EXPECT_EQ( OrderOf( worker ), UNITORDER_ATTACK_UNIT ) << underEnemy;
	enemy->SetHealth( 0.0f );
	ASSERT_TRUE( RunSteps( 3 ) );

	// an ore vein with no mine on it: the worker gathers
	Object *vein = nullptr;
	for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
		if ( o->IsOreSource() && !o->HasHostBuilding() && o->GetContainedResource() > 0.0f &&
			 ( vein == nullptr || Distance2D( o->position, worker->position ) < Distance2D( vein->position, worker->position ) ) ) {
			vein = o;
		}
	}
	if ( vein != nullptr ) {
		g_GameCamera.CentreOn( vein->position.x, vein->position.y );
		Frames( 5 );
		int32_t vx = 0, vy = 0;
		Pixel( vein->position, vx, vy );
		const std::string underVein = Under( vx, vy - 2 );
		Click( win::WM_RBUTTONDOWN, win::WM_RBUTTONUP, vx, vy - 2 );
		const VisualObject *shown = dynamic_cast<const VisualObject *>( vein->GetCompanion() );
		ASSERT_NE( shown, nullptr );
		EXPECT_GT( shown->GetFlashCount(), 0 ) << "the vein flashes";
		ASSERT_TRUE( RunSteps( 8 ) );
		EXPECT_EQ( OrderOf( worker ), UNITORDER_MINE_SUPPLIES ) << "the worker gathers at the vein: " << underVein;
	}

	// a farm placed through the mouse's entry and a right click, built to completion (by a worker selected
	// afresh: a miner leaves the selection when it goes into a mine)
	g_GameCamera.CentreOn( home.x, home.y );
	Frames( 5 );
	worker = SelectAWorker( local );
	ASSERT_NE( worker, nullptr );
	ASSERT_TRUE( RunSteps( 8 ) );
	ASSERT_EQ( g_SelectionManager.GetPlayerUnitCount( local ), 1u ) << "local " << g_SelectionManager.GetUnitCount();
	const uint32_t farms = CountBuildings( local, FARM_TYPE, false );
	g_GameMouse.BeginPlacement( FARM_TYPE );
	ASSERT_TRUE( g_GameMouse.IsPlacing() );
	// a valid site well away from the units
	int32_t px = 0, py = 0;
	bool	found = false;
	for ( int32_t i = 0; i < 12 && !found; i++ ) {
		px = static_cast<int32_t>( width ) / 2 + ( i % 4 - 2 ) * static_cast<int32_t>( width / 6 );
		py = static_cast<int32_t>( height ) / 5 + ( i / 4 ) * static_cast<int32_t>( height / 6 );
		Post( win::WM_MOUSEMOVE, px, py );
		Frames( 3 );
		found = g_GameMouse.IsPlacementValid();
		const Q_Vector at = g_GameMouse.GetPlacementPoint();
		Unit		  *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( local, &it ); u != nullptr && found; u = g_UnitManager.GetNextPlayerUnit( local, &it ) ) {
			found = Distance2D( u->position, at ) > 5.0f;
		}
	}
	ASSERT_TRUE( found ) << "a free site on the screen";
	const Q_Vector site = g_GameMouse.GetPlacementPoint();
	Click( win::WM_RBUTTONDOWN, win::WM_RBUTTONUP, px, py );
	EXPECT_FALSE( g_GameMouse.IsPlacing() );
	const uint32_t ordersBefore = CountCommandOrders();
	ASSERT_TRUE( RunSteps( 8 ) );
	EXPECT_EQ( CountCommandOrders() - ordersBefore, 1u ) << "command 9 reached the worker";
	const uint32_t under = CountBuildings( local, FARM_TYPE, false ) - farms;
	bool		   built = false;
	for ( uint32_t steps = 0; steps < 1500 && !built; steps++ ) {
		ASSERT_TRUE( RunSteps( 1 ) );
		built = CountBuildings( local, FARM_TYPE, true ) > farms;
	}
	EXPECT_TRUE( built ) << "the worker builds the farm at " << site.x << ", " << site.y << " (under way after 8 steps: " << under << ")";
}

// Between two steps the local mouse places (a farm, then a mine with its previews on the free deposits), targets
// and hovers with a worker selected, drawing its markers; the simulation's hash is the one a machine without a
// mouse has, so the reachability test, the placement search and the decals touch nothing hashed.
TEST_F( GameOrdersTest, PlacingTargetingAndHoveringLeaveTheSimulationAsItWas ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	Unit		 *worker = g_UnitManager.GetFirstUnitOfType( local, WORKER_TYPE );
	ASSERT_NE( worker, nullptr );
	g_GameCamera.CentreOn( worker->position.x, worker->position.y );
	Frames( 5 );
	ASSERT_NE( SelectAWorker( local ), nullptr );
	ASSERT_TRUE( RunSteps( 4 ) );
	uint32_t width = 0, height = 0;
	Q_Rasterizer::GetRenderAreaSize( width, height );

	// the last request the path manager answered is one no unit of the selection would make, so a query from the
	// interface that kept the selection's request would show in the hash
	ASSERT_NE( g_PathManager, nullptr );
	PathRequest odd = GetDefaultPathRequest();
	odd.movementClass = 1;
	odd.passMask = 0x41;
	g_PathManager->SetRequest( odd );
	g_PathManager->SetSearcherRequests();

	const uint32_t turn = g_TurnController.GetTurnNumber();
	const uint64_t before = g_StateHashRegistry.Compute();
	uint32_t	   t = g_GameClock.GetRenderTime();
	uint32_t	   valid = 0;
	auto		   sweep = [&]() {
		  for ( int32_t i = 0; i < 24; i++ ) {
			  const int32_t x = static_cast<int32_t>( width ) / 5 + ( i % 6 ) * static_cast<int32_t>( width / 10 );
			  const int32_t y = static_cast<int32_t>( height ) / 6 + ( i / 6 ) * static_cast<int32_t>( height / 10 );
			  g_GameMouse.OnMouseMove( x, y );
			  g_GameMouse.Update( t += 16 );
			  g_GameMouse.DrawPlacementPreview();
			  g_GameMouse.DrawFootprintDecal();
			  valid += g_GameMouse.IsPlacing() && g_GameMouse.IsPlacementValid() ? 1u : 0u;
		  }
	};
	for ( int32_t type : { FARM_TYPE, MINE_TYPE } ) {
		g_GameMouse.BeginPlacement( type );
		ASSERT_TRUE( g_GameMouse.IsPlacing() );
		g_GameMouse.SetPlacementSpin( true, true );
		sweep();
		g_GameMouse.EndPlacement();
	}
	g_GameMouse.BeginTargetingMode( GameMouse::MODE_GUARD );
	sweep();
	g_GameMouse.ResetMode();
	g_GameMouse.BeginSpellTargeting( 0 );
	sweep();
	g_GameMouse.EndSpellTargeting();
	sweep(); // hovering with the worker: the move cursor asks whether it can walk there

	EXPECT_GT( valid, 0u ) << "some site on the screen was valid";
	for ( int32_t kind : { GameMouse::DECAL_FOOTPRINT, GameMouse::DECAL_GUARD, GameMouse::DECAL_CATAPULT } ) {
		EXPECT_NE( g_GameMouse.GetDecal( kind ), 0u ) << "pointer decal " << kind << " made at the game's first frame";
	}
	EXPECT_TRUE( g_GameMouse.HasCornerMarkers() );
	ASSERT_EQ( g_TurnController.GetTurnNumber(), turn ) << "no step ran in between";
	EXPECT_EQ( g_StateHashRegistry.Compute(), before );
}

// With the console's spell panel open and nothing selected the pointer targets the panel's spell: over ground the
// player sees and may strike the spell's radius decal lies under it with the targeting cursor; over ground in the
// fog, or once the player cannot pay, the decal goes and the cursor says no.
TEST_F( GameOrdersTest, TheSpellRadiusDecalComesAndGoesAsThePointerCrossesValidAndInvalidTargets ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	Unit		 *worker = g_UnitManager.GetFirstUnitOfType( local, WORKER_TYPE );
	ASSERT_NE( worker, nullptr );
	Unit *it = nullptr;
	Unit *enemy = g_UnitManager.GetFirstPlayerUnit( 1 - local, &it );
	ASSERT_NE( enemy, nullptr );
	ASSERT_TRUE( RunSteps( 2 ) );
	ASSERT_FALSE( g_FogOfWar.IsPointVisible( local, enemy->position.x, enemy->position.y ) ) << "the enemy's base lies in the fog";
	GameConsole *console = dynamic_cast<GameConsole *>( g_GameInterface.console );
	ASSERT_NE( console, nullptr );
	g_SelectionManager.ClearSelection();
	console->SetSpellPanelOpen( true );
	g_PlayerManager.SetCostsEnabled( false );
	g_GameMouse.BeginSpellTargeting( ROCKFALL );
	uint32_t width = 0, height = 0;
	Q_Rasterizer::GetRenderAreaSize( width, height );
	const int32_t x = static_cast<int32_t>( width / 2 ), y = static_cast<int32_t>( height / 3 );
	const auto	  over = [&]( const Q_Vector &p, int32_t dx ) {
		   g_GameCamera.CentreOn( p.x, p.y );
		   Frames( 3 );
		   Post( win::WM_MOUSEMOVE, x + dx, y );
	};

	over( worker->position, 0 );
	ASSERT_EQ( g_GameMouse.GetTargetedSpell(), ROCKFALL );
	EXPECT_NE( g_GameMouse.GetDecal( GameMouse::DECAL_SPELL ), 0u ) << "seen ground: the radius shows (" << Under( x, y ) << ")";
	EXPECT_EQ( g_GameMouse.GetCursorSet().GetKind(), CursorSet::KIND_TARGETING );
	over( enemy->position, 1 );
	EXPECT_EQ( g_GameMouse.GetDecal( GameMouse::DECAL_SPELL ), 0u ) << "ground in the fog: no radius";
	EXPECT_EQ( g_GameMouse.GetCursorSet().GetKind(), 32 );
	over( worker->position, 0 );
	EXPECT_NE( g_GameMouse.GetDecal( GameMouse::DECAL_SPELL ), 0u ) << "back over seen ground";
	g_PlayerManager.SetCostsEnabled( true );
	Post( win::WM_MOUSEMOVE, x + 1, y );
	EXPECT_EQ( g_GameMouse.GetDecal( GameMouse::DECAL_SPELL ), 0u ) << "no power to pay for it: no radius";
	EXPECT_EQ( g_GameMouse.GetCursorSet().GetKind(), 32 );
	console->SetSpellPanelOpen( false );
	g_GameMouse.EndSpellTargeting();
}
