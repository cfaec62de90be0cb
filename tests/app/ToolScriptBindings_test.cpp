#include <gtest/gtest.h>

#include <vector>

#include "app/AppServices.h"
#include "app/GameClock.h"
#include "app/GameEventQueue.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "buildings/CatapultManager.h"
#include "buildings/CatapultServices.h"
#include "effects/Q_ProjectileSystem.h"
#include "main/AppBindings.h"
#include "render/animation/Q_ToolScriptExecutor.h"
#include "render/modeldata/Q_ModelAnimation.h"
#include "render/toolscript/ToolScriptGame.h"
#include "render/toolscript/ToolScriptHandlers.h"
#include "terrain/Q_Terrain.h"
#include "world/Level.h"

namespace {

// The shell's bindings install the handler table, the event settings hook and the game behind the handlers,
// and take them away again.
TEST( ToolScriptBindings, TheShellInstallsTheHandlersTheirHookAndTheirGame ) {
	const Q_ModelEventReadHook savedHook = Q_GetModelEventReadHook();
	BindAppServices();
	ASSERT_NE( GetToolScriptGame(), nullptr );
	ASSERT_NE( g_GameInitServices.initToolScriptHandlers, nullptr );
	EXPECT_TRUE( g_GameInitServices.initToolScriptHandlers() );
	EXPECT_EQ( g_ToolScriptExecutor.GetTableSize(), 44u );
	ASSERT_NE( g_AppServices.registerToolScriptCallback, nullptr );
	g_AppServices.registerToolScriptCallback();
	EXPECT_EQ( Q_GetModelEventReadHook(), &ApplyAnimationEventSettings );

	// Without an owner the real game finds nothing to act on.
	const uint8_t finishDeath[4] = { 16, 0, 0, 0 };
	EXPECT_EQ( g_ToolScriptExecutor.Execute( finishDeath, 4, nullptr, TOOLSCRIPT_FROM_STEP ), 0 );
	EXPECT_EQ( GetToolScriptGame()->GetOwnerKind( nullptr ), TSOWNER_NONE );

	ASSERT_NE( g_AppServices.killToolScriptHandlers, nullptr );
	g_AppServices.killToolScriptHandlers();
	EXPECT_EQ( g_ToolScriptExecutor.GetTableSize(), 0u );
	UnbindAppServices();
	EXPECT_EQ( GetToolScriptGame(), nullptr );
	EXPECT_EQ( g_GameInitServices.initToolScriptHandlers, nullptr );
	Q_SetModelEventReadHook( savedHook );
}

std::vector<CatapultArea> s_Areas;

// A shot's impact commands reach the blasts: 35 through a timed event 200 ms later, 36 and 37 at once; the
// other handlers never see a projectile for their owner.
TEST( ToolScriptBindings, AShotsBlastCommandsReachTheCatapultBlasts ) {
	const Q_ModelEventReadHook savedHook = Q_GetModelEventReadHook();
	// what the blasts read, whatever ran before in this process: the game type (the radii), no level (the height)
	const int32_t			   savedGameType = g_GameOptions.gameType;
	Q_Terrain *const		   savedTerrain = g_LevelTerrain;
	g_GameOptions.gameType = 0;
	g_LevelTerrain = nullptr;
	s_Areas.clear();
	BindAppServices();
	ASSERT_TRUE( g_GameInitServices.initToolScriptHandlers() );
	ASSERT_TRUE( g_GameEventQueue.Init() );
	ASSERT_TRUE( g_CatapultManager.Init() );
	g_CatapultServices.createArea = []( const CatapultArea &a ) { s_Areas.push_back( a ); };
	g_GameClock.Start( 0, 100, false );
	g_GameClock.Step( 0 );
	const Q_ProjectileCommandRunner run = g_ProjectileSystem.GetCommandRunner();
	ASSERT_NE( run, nullptr );

	Q_Projectile shot;
	shot.position = Q_Vector( 10.0f, 20.0f, 30.0f );
	shot.simulating = 1;
	run( 35, nullptr, 0, shot );
	EXPECT_TRUE( s_Areas.empty() );
	ASSERT_EQ( g_GameEventQueue.CountPending(), 1 );
	const GameEvent *e = g_GameEventQueue.GetFirstPending();
	EXPECT_EQ( e->type, GAME_EVENT_IMPACT_BLAST );
	EXPECT_EQ( e->time, 300u );
	EXPECT_FLOAT_EQ( e->position.z, 0.0f ); // on the surface (no level: height 0)
	g_GameEventQueue.Update( 299 );
	EXPECT_TRUE( s_Areas.empty() );
	g_GameEventQueue.Update( 300 );
	ASSERT_EQ( s_Areas.size(), 4u ); // the large blast of game types 0 and 1
	EXPECT_FLOAT_EQ( s_Areas[0].radius, 15.0f );
	EXPECT_FLOAT_EQ( s_Areas[0].position.x, 10.0f );

	s_Areas.clear();
	run( 36, nullptr, 0, shot );
	ASSERT_EQ( s_Areas.size(), 4u );
	EXPECT_FLOAT_EQ( s_Areas[0].radius, 10.0f );
	s_Areas.clear();
	run( 37, nullptr, 0, shot );
	ASSERT_EQ( s_Areas.size(), 4u );
	EXPECT_FLOAT_EQ( s_Areas[0].radius, 5.0f );

	// a presentation record and the handlers of game objects do nothing
	s_Areas.clear();
	shot.simulating = 0;
	run( 36, nullptr, 0, shot );
	shot.simulating = 1;
	const uint8_t sound[8] = { 7, 0, 0, 0, 1, 0, 0, 0 };
	run( 9, sound, 4, shot );
	run( 16, nullptr, 0, shot );
	EXPECT_TRUE( s_Areas.empty() );

	g_CatapultManager.Kill();
	g_GameEventQueue.Kill();
	g_AppServices.killToolScriptHandlers();
	UnbindAppServices();
	EXPECT_EQ( g_ProjectileSystem.GetCommandRunner(), nullptr );
	Q_SetModelEventReadHook( savedHook );
	g_CatapultServices.createArea = nullptr;
	g_GameClock.Clear();
	g_GameOptions.gameType = savedGameType;
	g_LevelTerrain = savedTerrain;
}

} // namespace
