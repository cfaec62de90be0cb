#ifndef TESTS_APP_SAMPLEGAMEFIXTURE_H
#define TESTS_APP_SAMPLEGAMEFIXTURE_H

// The sample data set as the builder makes it, started with "-map" up to the running game on the executable's
// bindings and the recording device; the simulation then runs step by step on a clock of the test's own.

#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "AppShellFixture.h"
#include "app/GameInitialize.h"
#include "app/GameRandom.h"
#include "app/GameSetup.h"
#include "app/RealTimeSource.h"
#include "app/TurnController.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "orders/OrderPool.h"
#include "orders/OrderTypes.h"
#include "tools/SampleData.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "terrain/Q_Terrain.h"
#include "world/Level.h"
#include "tests/tools/SampleDataSet.h"

// The first standing building of a type that a player owns, in pool order; null when there is none.
inline Building *FirstBuildingOf( int32_t player, int32_t type ) {
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		Building *b = g_BuildingManager.GetBuilding( i );
		if ( b == nullptr ) {
			break;
		}
		if ( !b->IsReleased() && !b->IsDead() && b->GetOwner() == player && b->GetType() == type ) {
			return b;
		}
	}
	return nullptr;
}

class SampleGameTest : public AppShellTest {
protected:
	// The skirmish start's buildings (types 12 and 13) and units (settlers 39 and 40, side 2's scout 50) taken away:
	// the sample level's bases stand at fixed slots while the starts are dealt at random, so a player's start
	// buildings and settlers may crowd the other player's base, where a test stages its scene.
	static void RemoveSkirmishStart() {
		for ( int32_t player = 0; player < 2; player++ ) {
			for ( int32_t type : { 12, 13 } ) {
				while ( Building *b = FirstBuildingOf( player, type ) ) {
					g_BuildingManager.DeleteBuilding( b );
				}
			}
			std::vector<Unit *> started;
			Unit			   *it = nullptr;
			for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( player, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( player, &it ) ) {
				const int32_t t = u->GetUnitType();
				if ( t == 39 || t == 40 || ( t == 50 && player == 1 ) ) {
					started.push_back( u );
				}
			}
			for ( Unit *u : started ) {
				g_UnitManager.DeleteUnit( u );
			}
		}
	}

	// A player's units within radius of a point taken away: the sample level's bases are near enough for the
	// other side's workers to fight a unit walking about in a test's scene.
	static void RemoveUnitsNear( int32_t player, const Q_Vector &at, float radius ) {
		std::vector<Unit *> near;
		Unit			   *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( player, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( player, &it ) ) {
			if ( u->position.DistanceSquared2D( at ) <= radius * radius ) {
				near.push_back( u );
			}
		}
		for ( Unit *u : near ) {
			g_UnitManager.DeleteUnit( u );
		}
	}

	void TearDown() override {
		// as closing the window does: a game left running would keep its text table past the shutdown
		const int32_t state = g_ApplicationObject.GetState();
		if ( state == APP_STATE_LOCAL_GAME || state == APP_STATE_NETWORK_GAME ) {
			OnClose();
			ExpectPoolsFull();
		}
		g_GameInitServices.countStartPositions = nullptr;
		g_GameInitServices.reseedRandom = ReseedGameRandom;
		AppShellTest::TearDown();
	}

	// The game's end gives every order and suborder record back: one held by a state would be freed again by
	// a later game of the process.
	static void ExpectPoolsFull() {
		EXPECT_EQ( g_OrderPool.GetFreeCount(), static_cast<uint32_t>( ORDER_POOL_SIZE ) ) << "orders held past the game's end";
		EXPECT_EQ( g_SuborderPool.GetFreeCount(), static_cast<uint32_t>( ORDER_POOL_SIZE ) ) << "suborders held past the game's end";
	}

	// The seed every game of a test starts from: a game takes the clock's milliseconds, so that the starts, the
	// fights and the computer players would differ from one run of a test to the next.
	static constexpr uint32_t GAME_SEED = 0x5EED0001u;

	// The built data set and the level (the sample level by default) up to the running game.
	// `eachFrame` runs after every frame of the start (while the loader thread builds the game).
	void StartGame( const char *level = SAMPLE_LEVEL_NAME, const std::function<void()> &eachFrame = {} ) {
		g_GameInitServices.reseedRandom = []( uint32_t ) {
			g_GameSetup.randomSeed = GAME_SEED;
			ReseedGameRandom( GAME_SEED );
		};
		std::string error;
		ASSERT_TRUE( CopySampleData( folder.host.string(), error ) ) << error;
		EnterFolder();
		SetArguments( { "-map", level } );
		ASSERT_TRUE( Startup() );
		ASSERT_NO_FATAL_FAILURE( EnterLocalGame( eachFrame ) );
		now = g_GameClock.GetTimeSource().GetMilliseconds();
	}

	uint32_t now = 0;

	// A fixed overview of the whole level for the frame in place of the game camera: the eye south of the
	// level, a quarter of its depth out and three quarters up, looking at the middle (tests of what the frame
	// draws anywhere on the map).
	static bool OverviewView( Q_Vector &eye, Q_Vector &target ) {
		const Q_Terrain *t = g_LevelTerrain;
		if ( t == nullptr ) {
			return false;
		}
		const Q_Vector &o = t->GetOrigin();
		const float		depth = t->GetWorldHeight();
		const float		cx = o.x + t->GetWorldWidth() * 0.5f, cy = o.y + depth * 0.5f;
		target = Q_Vector( cx, cy, o.z + t->GetHeightAt( cx, cy ), 0.0f );
		eye = Q_Vector( cx, o.y - depth * 0.25f, target.z + depth * 0.75f, 0.0f );
		return true;
	}
	static void ShowWholeLevel() {
		g_AppServices.applyCamera = []( bool ) {
			Q_Vector eye, target;
			uint32_t width = 0, height = 0;
			Q_Rasterizer::GetRenderAreaSize( width, height );
			if ( !OverviewView( eye, target ) || width == 0 || height == 0 ) {
				return;
			}
			Q_Rasterizer::SetViewport( Q_Viewport( 0, 0, width, height, 0.0f, 1.0f ) );
			const float farPlane = ( g_LevelTerrain->GetWorldWidth() + g_LevelTerrain->GetWorldHeight() ) * 2.0f;
			Q_Rasterizer::SetProjectionMatrix( Q_ProjectionParams( 1.2f, (float)width / (float)height, 1.0f, farPlane ) );
			Q_Rasterizer::SetViewMatrix( eye, target, Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f ) );
		};
		g_AppServices.getCameraEye = []( bool, Q_Vector &eye ) {
			Q_Vector target;
			OverviewView( eye, target );
		};
	}

	// Simulation steps on the test's clock, as fast as they run; false when the game ends first. The clock starts
	// no earlier than the game timer the frames step on: frames drawn meanwhile took their turns and steps at
	// its time, and a clock left behind them would wait out the gap before the next turn.
	bool RunSteps( uint32_t steps ) {
		const uint32_t frameTime = g_GameTimer.GetMilliseconds();
		if ( static_cast<int32_t>( frameTime - now ) > 0 ) {
			now = frameTime;
		}
		const uint32_t target = g_TurnController.GetTurnNumber() + steps;
		for ( uint32_t frames = 0; frames < steps * 100u && g_TurnController.GetTurnNumber() < target; frames++ ) {
			now += 17;
			g_TurnController.Update( now );
			if ( g_ApplicationObject.GetState() != APP_STATE_LOCAL_GAME ) {
				return false;
			}
			if ( g_TurnController.IsStepDue( now ) ) {
				g_TurnController.Step( now );
			}
		}
		return g_TurnController.GetTurnNumber() >= target;
	}
};

#endif
