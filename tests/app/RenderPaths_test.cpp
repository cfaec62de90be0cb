// The four render paths on the recording device: the passes of the later subsystems in their order and the
// rasterizer state each pass is drawn with.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/WinMain.h"
#include "app/AppServices.h"
#include "app/ApplicationObject.h"
#include "app/GameClock.h"
#include "app/GameInitialize.h"
#include "app/MainFrame.h"
#include "base/Q_Color.h"
#include "base/Q_Vector.h"
#include "render/device/Q_RasterizerState.h"
#include "tests/render/RasterizerFixture.h"

using namespace gfx;

namespace {

// One pass, or one frame operation of the device, with the device state it met.
struct LoggedPass {
	// Holds the name plus the pass number where the entry takes one, such as "drawUnits 3".
	// Lookups compare the whole string.
	std::string name;
	// A full copy indexed by D3DRS_ constant, taken when the pass was entered, because the device
	// state moves on during the frame.
	uint32_t	states[D3DRS_COUNT];
	D3DMATRIX	projection;
};

std::vector<LoggedPass> g_Log;
// The switches are globals because the bound lambdas capture nothing. SetUp turns them all off,
// and a test turns on what it needs before it runs a path.
bool					g_ScriptCamera;
bool					g_InterfaceShowing;
bool					g_Shadows;
bool					g_SecondEffects;
bool					g_Layout3D;
bool					g_CinematicText;
int32_t					g_TerrainMode;
bool					g_Jumped;
// The last wind handed to the cloths, kept outside the log because the test checks its value and
// not its place in the frame.
Q_Vector				g_ClothWind;

// Needs a live device, since it reads the state from it. The entry describes what the pass is
// drawn with, so states set after this call belong to later entries.
void Log( const std::string &name ) {
	LoggedPass p;
	p.name = name;
	const DeviceState &s = Q_Rasterizer::GetDevice()->GetState();
	std::copy( s.renderStates, s.renderStates + D3DRS_COUNT, p.states );
	p.projection = s.projection;
	g_Log.push_back( p );
}

// Joins name and number with one space, so the calls of an entry with different arguments become
// different names in the log.
void Log( const char *name, int32_t n ) {
	Log( std::string( name ) + " " + std::to_string( n ) );
}

// Every pass entry logs itself; the queries answer the test's switches.
void BindPasses( AppShellServices &s ) {
// The macros turn the member name into the logged name, so the two cannot drift apart. PASS0(
// drawSkyBox ) stores a lambda that logs "drawSkyBox", PASS1 adds the argument, so drawUnits
// called with 3 logs "drawUnits 3", and PASST accepts an argument but leaves it out of the log.
#define PASS0( e ) s.e = [] { Log( #e ); }
#define PASS1( e ) s.e = []( int32_t n ) { Log( #e, n ); }
#define PASST( e ) s.e = []( uint32_t ) { Log( #e ); }
	PASST( updateDecals );
	PASST( updateBuildings );
	PASST( updateEffectInstances );
	PASST( updateVisualBuildings );
	PASST( updateMapObjects );
	PASS0( rebuildVisibility );
	PASS0( updateFogDisplay );
	PASST( updateUnits );
	PASST( updateMagicRadius );
	PASST( updateWeather );
	PASST( updateLevelScriptData );
	PASST( updateLevelAndSky );
	PASST( updateIconSprites );
	PASST( updateGlobalSpells );
	PASST( updateMissionScripts );
	PASST( updateDynamicLights );
	PASST( updateLevelVisuals );
	PASST( updateGameInterface );
	PASS0( updateAudio );
	PASS0( updateListener );
	PASS0( resetViewStates );
	PASS0( drawSkyBox );
	PASS0( drawSkyDome );
	PASS0( drawMatteBoxes );
	PASS0( fillGrassInfluence );
	PASS0( drawGrass );
	PASS1( drawVisualBuildings );
	PASS0( drawBoneControllers );
	PASS1( drawPlacementPreviews );
	PASS0( sortVisualObjects );
	PASS1( drawVisualObjects );
	PASS0( flushWorldModels );
	PASS0( flushSecondWorldModels );
	PASS0( drawQueuedCloths );
	PASS0( refreshTerrainColors );
	PASS0( drawTerrains );
	PASS0( renderDecals );
	PASS1( drawEffects );
	PASS1( drawUnits );
	PASS1( drawScreenSprites );
	PASS1( drawMouseMarkers );
	PASS0( drawBattleGear );
	PASS0( drawWaterSurfaces );
	PASS1( drawProjectiles );
	PASS0( renderShadowVolumes );
	PASS0( drawShadowPass );
	PASS0( drawWeatherOverlay );
	PASS0( drawOverlayPool );
	PASS0( drawHealthBars );
	PASS0( drawUnitOverlays );
	PASS0( drawPortraits );
	PASS0( resetCloudLayer );
	PASS0( refreshMinimap );
	PASS0( drawTextMessages );
	PASS1( drawCinematicText );
	PASS0( drawCinematicTitle );
	PASS0( drawChatOverlay );
	PASS0( drawCursorLayers );
	PASS0( drawWindowStack );
	PASST( runScreenEffects );
	PASS0( drawInterfaceLastLayer );
	PASST( drawScreenFader );
	PASS0( flushOverlayPrimitives );
#undef PASS0
#undef PASS1
#undef PASST
	// Logs the flag as 1 or 0, so a full and a partial camera apply can be told apart by name.
	s.applyCamera = []( bool full ) { Log( "applyCamera", full ? 1 : 0 ); };
	s.drawGameInterface = []( bool menuScene ) { Log( "drawGameInterface", menuScene ? 1 : 0 ); };
	s.isScriptCameraActive = [] { return g_ScriptCamera; };
	s.isGameInterfaceShowing = [] { return g_InterfaceShowing; };
	s.areShadowsOn = [] { return g_Shadows; };
	// Follows the same switch as areShadowsOn, so turning shadows on also supplies a light to cast
	// them.
	s.resolveShadowLight = [] { return g_Shadows; };
	s.hasSecondEffectList = [] { return g_SecondEffects; };
	s.isInterface3DLayout = [] { return g_Layout3D; };
	s.isCinematicTextShowing = [] { return g_CinematicText; };
	s.getTerrainDisplayMode = [] { return g_TerrainMode; };
	// Both logs itself and answers a switch, because the frame uses its return value.
	s.updateCameras = [] { Log( "updateCameras" ); return g_Jumped; };
	s.getWeatherWind = []( Q_Vector &wind, float &humidity ) {
		// Four different values, one of them negative, so a swapped component or a lost sign shows
		// in the cloth wind that the order test computes from them.
		wind = Q_Vector( 1.0f, -2.0f, 4.0f, 7.0f );
		humidity = 50.0f;
		return true;
	};
	s.setClothWind = []( const Q_Vector &wind ) { g_ClothWind = wind; };
	// Only logs and reports success, so no image file is written by a test.
	s.saveScreenshot = []( const Q_String & ) { Log( "saveScreenshot" ); return true; };
}

// The enumerators index the name array in PathName, so their order must match it. A new path also
// needs a case in Run.
enum renderPath_t {
	PATH_GAME,
	PATH_MENU_SCENE,
	PATH_PLAIN_MENU,
	PATH_INTERFACE_ONLY
};

const char *PathName( renderPath_t path ) {
	static const char *names[] = { "game", "menu scene", "plain menu", "interface only" };
	return names[path];
}

class RenderPathsTest : public RecordingRasterizerTest {
protected:
	// The service table is global to the process, so the fixture keeps the table it found and puts
	// it back in TearDown.
	AppShellServices savedServices;

	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		ASSERT_TRUE( Start() );
		savedServices = g_AppServices;
		// Starts from a default table, so an entry that BindPasses does not set holds its default
		// and not a binding from before the test.
		g_AppServices = AppShellServices();
		BindPasses( g_AppServices );
		g_Log.clear();
		g_ScriptCamera = g_InterfaceShowing = g_Shadows = g_SecondEffects = g_Layout3D = g_CinematicText = false;
		g_Jumped = false;
		g_TerrainMode = 0;
		g_ClothWind = Q_Vector();
		// Reset comes first because the next two lines set fields of the same object. Without
		// mayRender none of the four paths logs a pass or makes a device call.
		g_ApplicationObject.Reset();
		g_ApplicationObject.mayRender = 1;
		g_ApplicationObject.SetState( APP_STATE_LOCAL_GAME );
		g_MainFrame.Reset();
		// With this flag set, the interface-only path would add the chat overlay in a game state,
		// so it is cleared here and raised only by the test that needs it.
		g_FirstStepPending = 0;
		g_ActivationChanged = 0; // an earlier activation in this process would add the clouds and minimap passes
	}

	void TearDown() override {
		// Undoes the fixture's own changes before the base class takes down the device, in the
		// reverse of the order in which SetUp made them.
		g_AppServices = savedServices;
		g_MainFrame.Reset();
		g_ApplicationObject.Reset();
		g_FirstStepPending = 1;
		RecordingRasterizerTest::TearDown();
	}

	// Runs one path on a device record that holds only its calls; the log gains the frame operations.
	void Run( renderPath_t path ) {
		// Both records are emptied, so what they hold afterwards comes from this one frame.
		// Anything a caller does to the device before Run is not counted.
		Calls().Clear();
		g_Log.clear();
		switch ( path ) {
			case PATH_GAME: g_MainFrame.RenderGame( 100 ); break;
			case PATH_MENU_SCENE: g_MainFrame.RenderMenuScene( 100 ); break;
			case PATH_PLAIN_MENU: g_MainFrame.RenderPlainMenu( 100 ); break;
			case PATH_INTERFACE_ONLY: g_MainFrame.RenderInterfaceOnly( 100 ); break;
		}
	}

	// The index of the occurrence of a pass in the log, -1 when it did not run.
	static int Find( const std::string &name, int occurrence = 0 ) {
		// The counter goes down only on a name match, because && skips its right side otherwise.
		// With occurrence 1, the first match finds 1 and lowers it to 0, and the second match
		// finds 0 and is returned. The default 0 returns the first match.
		for ( size_t i = 0; i < g_Log.size(); i++ ) {
			if ( g_Log[i].name == name && occurrence-- == 0 ) {
				return (int)i;
			}
		}
		return -1;
	}

	// Drops the states and keeps the names, so a whole frame can be compared with a list of
	// strings.
	static std::vector<std::string> Names() {
		std::vector<std::string> out;
		for ( const LoggedPass &p : g_Log ) {
			out.push_back( p.name );
		}
		return out;
	}
};

uint32_t Ref( float value ) {
	return (uint32_t)std::lrint( value * 255.0f );
}

// The state a pass is drawn with.
struct StateCase {
	renderPath_t							   path;
	const char								  *pass;
	// Counted from 0 among entries with the same name, for passes that are logged more than once
	// in a frame.
	int										   occurrence;
	// Pairs of render state and expected value. States that are not listed are not checked for
	// that pass.
	std::vector<std::pair<uint32_t, uint32_t>> states;
};

TEST_F( RenderPathsTest, EachPassMeetsItsRasterizerState ) {
	// With the script camera off the game path draws no sky, so the sky rows use the menu scene.
	// The other three switches are on because rows such as "renderShadowVolumes" and "drawEffects
	// 4" name passes that would otherwise not run.
	g_ScriptCamera = false;
	g_InterfaceShowing = true;
	g_Shadows = true;
	g_SecondEffects = true;
	// The values are the raw numbers the device holds and have meaning only together with the
	// state they are paired with. Alpha references go through Ref, because the device stores them
	// as whole numbers. A row fails if its pass is not in the log, so renaming a service entry or
	// changing its pass number means changing the row too.
	const std::vector<StateCase> cases = {
		{ PATH_MENU_SCENE, "drawSkyBox", 0, { { D3DRS_ALPHABLENDENABLE, 0 }, { D3DRS_ALPHATESTENABLE, 0 }, { D3DRS_LIGHTING, 0 }, { D3DRS_ZWRITEENABLE, 0 }, { D3DRS_FOGENABLE, 0 }, { D3DRS_CULLMODE, 2 } } },
		{ PATH_MENU_SCENE, "drawSkyDome", 0, { { D3DRS_CULLMODE, 3 }, { D3DRS_ZWRITEENABLE, 0 } } },
		{ PATH_GAME, "drawMatteBoxes", 0, { { D3DRS_ALPHABLENDENABLE, 1 }, { D3DRS_ZWRITEENABLE, 1 }, { D3DRS_ZENABLE, 1 }, { D3DRS_ALPHATESTENABLE, 0 }, { D3DRS_LIGHTING, 0 }, { D3DRS_FOGENABLE, 0 } } },
		{ PATH_GAME, "drawGrass", 0, { { D3DRS_ALPHABLENDENABLE, 0 }, { D3DRS_ALPHATESTENABLE, 1 }, { D3DRS_ALPHAREF, Ref( 0.01f ) }, { D3DRS_FOGENABLE, 1 }, { D3DRS_ZWRITEENABLE, 1 }, { D3DRS_LIGHTING, 1 }, { D3DRS_FOGVERTEXMODE, 0 }, { D3DRS_CULLMODE, 1 } } },
		// behind a scene menu the grass is followed by a camera apply with the world state off
		{ PATH_MENU_SCENE, "applyCamera 1", 1, { { D3DRS_FOGENABLE, 0 }, { D3DRS_ZENABLE, 0 }, { D3DRS_ALPHABLENDENABLE, 0 }, { D3DRS_ZWRITEENABLE, 0 }, { D3DRS_CULLMODE, 2 } } },
		{ PATH_MENU_SCENE, "drawVisualBuildings 1", 0, { { D3DRS_FOGENABLE, 1 }, { D3DRS_ZENABLE, 1 }, { D3DRS_ALPHABLENDENABLE, 1 }, { D3DRS_ZWRITEENABLE, 1 } } },
		{ PATH_GAME, "drawVisualBuildings 1", 0, { { D3DRS_FOGVERTEXMODE, 3 }, { D3DRS_ALPHAREF, Ref( 0.9f ) }, { D3DRS_CULLMODE, 2 }, { D3DRS_STENCILENABLE, 1 }, { D3DRS_STENCILFUNC, 8 }, { D3DRS_STENCILPASS, 4 } } },
		{ PATH_GAME, "drawVisualBuildings 4", 0, { { D3DRS_FOGENABLE, 0 }, { D3DRS_STENCILENABLE, 1 } } },
		{ PATH_GAME, "drawVisualObjects 1", 0, { { D3DRS_FOGENABLE, 1 }, { D3DRS_FOGVERTEXMODE, 0 }, { D3DRS_RANGEFOGENABLE, 0 }, { D3DRS_STENCILENABLE, 1 } } },
		{ PATH_GAME, "drawTerrains", 0, { { D3DRS_STENCILENABLE, 0 }, { D3DRS_ALPHABLENDENABLE, 1 }, { D3DRS_ALPHATESTENABLE, 0 } } },
		{ PATH_MENU_SCENE, "drawTerrains", 0, { { D3DRS_ZWRITEENABLE, 1 }, { D3DRS_CLIPPING, 1 }, { D3DRS_SRCBLEND, 5 }, { D3DRS_DESTBLEND, 6 } } },
		{ PATH_GAME, "renderDecals", 0, { { D3DRS_ALPHAREF, Ref( 0.01f ) }, { D3DRS_ZWRITEENABLE, 0 } } },
		{ PATH_GAME, "drawEffects 1", 0, { { D3DRS_ZWRITEENABLE, 1 }, { D3DRS_SRCBLEND, 5 }, { D3DRS_DESTBLEND, 6 }, { D3DRS_ZENABLE, 0 }, { D3DRS_STENCILENABLE, 1 }, { D3DRS_STENCILFUNC, 3 }, { D3DRS_STENCILPASS, 1 } } },
		{ PATH_GAME, "drawVisualObjects 2", 0, { { D3DRS_ALPHABLENDENABLE, 0 }, { D3DRS_ALPHAREF, Ref( 0.9f ) }, { D3DRS_ZENABLE, 1 }, { D3DRS_FOGENABLE, 1 }, { D3DRS_FOGVERTEXMODE, 3 }, { D3DRS_LIGHTING, 1 }, { D3DRS_ZWRITEENABLE, 0 }, { D3DRS_STENCILENABLE, 0 } } },
		{ PATH_GAME, "drawUnits 1", 0, { { D3DRS_FOGENABLE, 0 }, { D3DRS_ZFUNC, 7 } } },
		{ PATH_GAME, "drawScreenSprites 1", 0, { { D3DRS_ALPHABLENDENABLE, 1 }, { D3DRS_ALPHAREF, Ref( 0.01f ) }, { D3DRS_LIGHTING, 0 }, { D3DRS_ZWRITEENABLE, 1 }, { D3DRS_ZENABLE, 0 }, { D3DRS_ZFUNC, 4 } } },
		{ PATH_GAME, "drawMouseMarkers 1", 0, { { D3DRS_ZENABLE, 1 }, { D3DRS_RANGEFOGENABLE, 1 }, { D3DRS_ZWRITEENABLE, 1 }, { D3DRS_LIGHTING, 1 }, { D3DRS_ZFUNC, 4 } } },
		{ PATH_GAME, "drawMouseMarkers 2", 0, { { D3DRS_LIGHTING, 0 }, { D3DRS_ZWRITEENABLE, 0 } } },
		{ PATH_GAME, "drawUnits 2", 0, { { D3DRS_ALPHABLENDENABLE, 0 }, { D3DRS_ALPHAREF, Ref( 0.9f ) }, { D3DRS_ZWRITEENABLE, 1 }, { D3DRS_LIGHTING, 1 } } },
		{ PATH_GAME, "drawUnits 4", 0, { { D3DRS_ALPHABLENDENABLE, 1 }, { D3DRS_ALPHAREF, Ref( 0.01f ) }, { D3DRS_ZWRITEENABLE, 1 } } },
		{ PATH_GAME, "drawWaterSurfaces", 0, { { D3DRS_ZWRITEENABLE, 0 } } },
		{ PATH_GAME, "drawUnits 6", 0, { { D3DRS_ZWRITEENABLE, 1 } } },
		{ PATH_GAME, "drawUnits 7", 0, { { D3DRS_ALPHAREF, Ref( 0.5f ) } } },
		{ PATH_GAME, "drawProjectiles 1", 0, { { D3DRS_ALPHAREF, Ref( 0.01f ) }, { D3DRS_FOGENABLE, 0 } } },
		{ PATH_GAME, "drawVisualObjects 3", 0, { { D3DRS_FOGENABLE, 1 } } },
		{ PATH_GAME, "drawVisualObjects 4", 0, { { D3DRS_FOGVERTEXMODE, 0 }, { D3DRS_RANGEFOGENABLE, 0 } } },
		{ PATH_GAME, "drawVisualObjects 5", 0, { { D3DRS_FOGVERTEXMODE, 3 }, { D3DRS_RANGEFOGENABLE, 1 }, { D3DRS_ZWRITEENABLE, 0 } } },
		{ PATH_GAME, "renderShadowVolumes", 0, { { D3DRS_STENCILENABLE, 1 }, { D3DRS_FOGENABLE, 0 } } },
		{ PATH_GAME, "drawShadowPass", 0, { { D3DRS_STENCILENABLE, 1 }, { D3DRS_STENCILFUNC, 6 } } },
		{ PATH_GAME, "drawEffects 2", 0, { { D3DRS_ZWRITEENABLE, 1 }, { D3DRS_SRCBLEND, 5 }, { D3DRS_DESTBLEND, 6 }, { D3DRS_STENCILENABLE, 0 }, { D3DRS_STENCILFUNC, 3 } } },
		{ PATH_GAME, "drawEffects 4", 0, { { D3DRS_ZENABLE, 0 } } },
		{ PATH_GAME, "drawWeatherOverlay", 0, { { D3DRS_ZENABLE, 1 }, { D3DRS_ZWRITEENABLE, 0 }, { D3DRS_CLIPPING, 0 }, { D3DRS_SRCBLEND, 2 }, { D3DRS_DESTBLEND, 2 } } },
		{ PATH_GAME, "drawOverlayPool", 0, { { D3DRS_ZWRITEENABLE, 1 }, { D3DRS_CLIPPING, 1 }, { D3DRS_SRCBLEND, 5 }, { D3DRS_DESTBLEND, 6 } } },
		{ PATH_GAME, "drawScreenFader", 0, { { D3DRS_CLIPPING, 0 }, { D3DRS_ZENABLE, 0 } } },
		{ PATH_PLAIN_MENU, "drawGameInterface 0", 0, { { D3DRS_ALPHABLENDENABLE, 0 }, { D3DRS_ALPHATESTENABLE, 0 }, { D3DRS_LIGHTING, 0 }, { D3DRS_FOGENABLE, 0 }, { D3DRS_CULLMODE, 2 }, { D3DRS_ZWRITEENABLE, 1 }, { D3DRS_CLIPPING, 1 }, { D3DRS_SRCBLEND, 5 }, { D3DRS_DESTBLEND, 6 } } },
		{ PATH_PLAIN_MENU, "drawScreenFader", 0, { { D3DRS_CLIPPING, 0 }, { D3DRS_ZENABLE, 0 } } },
		{ PATH_INTERFACE_ONLY, "drawGameInterface 0", 0, { { D3DRS_ALPHATESTENABLE, 1 }, { D3DRS_ALPHABLENDENABLE, 1 }, { D3DRS_ALPHAREF, Ref( 0.01f ) }, { D3DRS_FOGENABLE, 0 } } },
		// the cursor effect runs without depth testing, which returns afterwards
		{ PATH_GAME, "runScreenEffects", 0, { { D3DRS_ZENABLE, 0 } } },
		{ PATH_GAME, "drawInterfaceLastLayer", 0, { { D3DRS_ZENABLE, 1 } } },
	};
	for ( const StateCase &c : cases ) {
		SCOPED_TRACE( std::string( PathName( c.path ) ) + ": " + c.pass );
		// every case starts on a new device with the engine's defaults
		Q_Rasterizer::Kill();
		// States set in an earlier case would otherwise carry over and could make a check pass or
		// fail for the wrong reason. The service bindings and switches do not live in the device,
		// so they stay as they are.
		ASSERT_TRUE( Start() );
		Run( c.path );
		const int i = Find( c.pass, c.occurrence );
		// Guards the index below: a pass that did not run gives -1. Being an ASSERT, it ends the
		// whole test, so later rows are not checked after a missing pass.
		ASSERT_GE( i, 0 );
		// Reads the snapshot taken at the pass and not the device, whose state has moved on by the
		// end of the frame.
		for ( const auto &[state, value] : c.states ) {
			EXPECT_EQ( g_Log[i].states[state], value ) << "render state " << state;
		}
	}
}

TEST_F( RenderPathsTest, GamePathRunsItsPassesInOrder ) {
	// These switches give the longest frame: shadows and the second effect list add their passes,
	// the shown interface adds the overlays, and the script camera adds the sky. The script camera
	// also removes the text messages and the chat overlay, so neither is in the list.
	g_InterfaceShowing = true;
	g_Shadows = true;
	g_SecondEffects = true;
	g_ScriptCamera = true;
	// Raised by hand to ask for a screenshot. The frame has to take it near its end, after the
	// last overlay flush, and lower the flag again, which is checked below.
	g_ScreenshotRequested = 1;
	g_Jumped = true;
	Run( PATH_GAME );
	// This is the complete log of one frame, not a selection. A pass added to the game path, or
	// called once more, has to be entered here at its exact position, including the repeated
	// flushes that follow many of the drawing passes. The clouds and minimap passes are absent
	// because SetUp clears the activation flag.
	const std::vector<std::string> expected = {
		"updateCameras", "updateListener", "resetViewStates", "updateDecals", "updateBuildings",
		"updateEffectInstances", "updateVisualBuildings", "updateMapObjects", "rebuildVisibility", "updateFogDisplay",
		"updateUnits", "updateMagicRadius", "updateWeather", "updateLevelScriptData",
		"updateLevelAndSky", "updateIconSprites", "updateGlobalSpells", "updateMissionScripts",
		"updateDynamicLights", "updateLevelVisuals", "updateGameInterface",
		"applyCamera 1", "applyCamera 0",
		"drawSkyBox", "drawSkyDome", "drawMatteBoxes", "fillGrassInfluence", "drawGrass",
		"drawVisualBuildings 1", "drawBoneControllers", "drawVisualBuildings 2",
		"drawVisualBuildings 3", "drawPlacementPreviews 1", "drawPlacementPreviews 2",
		"flushWorldModels", "drawQueuedCloths", "sortVisualObjects", "flushWorldModels", "drawQueuedCloths",
		"drawVisualBuildings 4", "flushWorldModels", "drawQueuedCloths", "drawVisualObjects 1",
		"flushSecondWorldModels", "drawQueuedCloths",
		"refreshTerrainColors", "drawTerrains", "updateAudio", "renderDecals", "drawEffects 1", "flushWorldModels",
		"drawVisualObjects 2", "flushWorldModels", "drawQueuedCloths", "drawUnits 1", "flushWorldModels",
		"drawQueuedCloths", "drawScreenSprites 1", "drawScreenSprites 2", "drawMouseMarkers 1",
		"flushWorldModels", "drawMouseMarkers 2", "drawBattleGear", "drawUnits 2", "drawUnits 3",
		"flushWorldModels", "drawQueuedCloths", "drawUnits 4", "drawUnits 5", "drawWaterSurfaces",
		"drawVisualBuildings 5", "drawPlacementPreviews 3", "drawUnits 6", "flushWorldModels", "drawQueuedCloths",
		"drawUnits 7", "flushWorldModels", "drawQueuedCloths", "drawProjectiles 1", "drawProjectiles 2",
		"flushWorldModels", "drawVisualObjects 3", "drawVisualBuildings 6", "drawPlacementPreviews 4",
		"flushWorldModels", "drawQueuedCloths", "drawVisualObjects 4", "flushSecondWorldModels",
		"drawVisualObjects 5", "flushWorldModels", "drawQueuedCloths",
		"renderShadowVolumes", "drawShadowPass",
		"drawEffects 2", "drawEffects 3", "flushWorldModels", "drawEffects 4", "drawEffects 5", "flushWorldModels",
		"drawWeatherOverlay", "flushOverlayPrimitives",
		"drawOverlayPool", "drawHealthBars", "flushOverlayPrimitives", "drawUnitOverlays", "flushOverlayPrimitives",
		"applyCamera 1", "drawGameInterface 0", "drawCinematicText 1", "drawCinematicTitle",
		"flushOverlayPrimitives", "drawCursorLayers", "drawWindowStack", "runScreenEffects",
		"drawInterfaceLastLayer", "drawPortraits", "drawScreenFader", "flushOverlayPrimitives", "saveScreenshot",
		"applyCamera 0"
	};
	const std::vector<std::string> names = Names();
	// Reports the first difference and stops, because one added or lost pass shifts all names
	// after it and would produce a failure for nearly every later position.
	for ( size_t i = 0; i < names.size() && i < expected.size(); i++ ) {
		if ( names[i] != expected[i] ) {
			ADD_FAILURE() << "pass " << i << " is " << names[i] << ", not " << expected[i];
			break;
		}
	}
	// When the lengths differ, the surplus at the end of the longer list is named. With 3 logged
	// and 5 expected passes, entries 3 and 4 of the expected list are reported as missing. If the
	// difference lies in the middle, the names printed here are the shifted tail, and the message
	// above shows where it began.
	if ( names.size() != expected.size() ) {
		const std::vector<std::string> &longer = names.size() > expected.size() ? names : expected;
		for ( size_t i = std::min( names.size(), expected.size() ); i < longer.size(); i++ ) {
			ADD_FAILURE() << ( names.size() > expected.size() ? "extra pass " : "missing pass " ) << longer[i];
		}
	}
	// This comparison decides the result; the loops before it only make a failure in a long list
	// readable.
	EXPECT_EQ( names, expected );
	EXPECT_EQ( g_ScreenshotRequested, 0 );
	EXPECT_EQ( g_VisibilityRebuilt, 0 );
	// one full clear before the scene, the stencil clear after the first effect pass, one present
	const std::vector<Call> clears = Calls().Filter( OP_CLEAR );
	// An ASSERT, because both elements are read next. The first argument of a recorded clear holds
	// its flags, the second its colour.
	ASSERT_EQ( clears.size(), 2u );
	EXPECT_EQ( clears[0].args[0], (uint32_t)( D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL ) );
	EXPECT_EQ( clears[1].args[0], (uint32_t)D3DCLEAR_STENCIL );
	EXPECT_EQ( Calls().Count( OP_BEGINSCENE ), 1u );
	EXPECT_EQ( Calls().Count( OP_ENDSCENE ), 1u );
	EXPECT_EQ( Calls().Count( OP_PRESENT ), 1u );
	// the cloths' wind: (1, -2, 4) x (50 / 100 x 5) x -0.25, w kept
	EXPECT_FLOAT_EQ( g_ClothWind.x, -0.625f );
	// The common factor is 2.5 x -0.25 = -0.625, so y is -2 x -0.625 = 1.25 and z is 4 x -0.625 =
	// -2.5.
	EXPECT_FLOAT_EQ( g_ClothWind.y, 1.25f );
	EXPECT_FLOAT_EQ( g_ClothWind.z, -2.5f );
	EXPECT_FLOAT_EQ( g_ClothWind.w, 7.0f );
}

// Which passes run, by path and by the switches of the frame.
struct PresenceCase {
	// The path and two switches form the input, and the last field says whether the pass is
	// expected in the log. The remaining switches stay off, as SetUp left them.
	renderPath_t path;
	bool		 scriptCamera;
	bool		 interfaceShowing;
	const char	*pass;
	bool		 runs;
};

TEST_F( RenderPathsTest, PassesRunOnlyWhereTheirPathAndSwitchesAllow ) {
	// Several passes appear in rows with opposite results, where just the path or one switch
	// differs, so a pass that always runs or never runs fails one of them. The pass number is part
	// of the name: "drawScreenSprites 1" runs without the interface while "drawScreenSprites 2"
	// does not.
	const std::vector<PresenceCase> cases = {
		// in a game the sky shows only through the script camera; behind a scene menu always
		{ PATH_GAME, false, true, "drawSkyBox", false },
		{ PATH_GAME, false, true, "drawSkyDome", false },
		{ PATH_GAME, true, true, "drawSkyBox", true },
		{ PATH_MENU_SCENE, false, true, "drawSkyBox", true },
		{ PATH_MENU_SCENE, false, true, "drawSkyDome", true },
		// the game's own passes
		{ PATH_GAME, false, true, "fillGrassInfluence", true },
		{ PATH_MENU_SCENE, false, true, "fillGrassInfluence", false },
		{ PATH_GAME, false, true, "drawUnits 3", true },
		{ PATH_MENU_SCENE, false, true, "drawUnits 3", false },
		{ PATH_GAME, false, true, "updateIconSprites", true },
		{ PATH_MENU_SCENE, false, true, "updateGlobalSpells", false },
		{ PATH_GAME, false, true, "drawPortraits", true },
		{ PATH_MENU_SCENE, false, true, "drawPortraits", false },
		{ PATH_MENU_SCENE, false, true, "drawGameInterface 1", true },
		// overlays and the second sprite layer need the interface shown
		{ PATH_GAME, false, true, "drawHealthBars", true },
		{ PATH_GAME, false, false, "drawHealthBars", false },
		{ PATH_MENU_SCENE, false, true, "drawHealthBars", false },
		{ PATH_GAME, false, false, "drawScreenSprites 2", false },
		{ PATH_GAME, false, false, "drawScreenSprites 1", true },
		// no shadows and no second effect list by default
		{ PATH_GAME, false, true, "renderShadowVolumes", false },
		{ PATH_GAME, false, true, "drawEffects 4", false },
		// text overlays outside the cinematics
		{ PATH_GAME, false, true, "drawTextMessages", true },
		{ PATH_GAME, false, true, "drawChatOverlay", true },
		{ PATH_GAME, true, true, "drawTextMessages", false },
		// the plain menu and the interface alone draw no world and update no audio in the latter
		{ PATH_PLAIN_MENU, false, true, "drawTerrains", false },
		{ PATH_PLAIN_MENU, false, true, "updateAudio", true },
		{ PATH_INTERFACE_ONLY, false, true, "updateAudio", false },
		{ PATH_INTERFACE_ONLY, false, true, "drawWindowStack", true },
	};
	for ( const PresenceCase &c : cases ) {
		SCOPED_TRACE( std::string( PathName( c.path ) ) + ": " + c.pass );
		// Both switches are written for each row, so no row depends on the one before it. The
		// device is not restarted as in the state test, because only the presence of a pass counts
		// here.
		g_ScriptCamera = c.scriptCamera;
		g_InterfaceShowing = c.interfaceShowing;
		Run( c.path );
		EXPECT_EQ( Find( c.pass ) >= 0, c.runs );
	}
}

TEST_F( RenderPathsTest, InterfacePathsOrderTheirFrameAndSkipWithoutRendering ) {
	g_ApplicationObject.SetState( APP_STATE_MENUS );
	Run( PATH_INTERFACE_ONLY );
	EXPECT_EQ( Names(), ( std::vector<std::string>{ "drawGameInterface 0", "drawWindowStack", "drawScreenFader",
													"flushOverlayPrimitives" } ) );
	// The pass log knows nothing of clears, scenes and presents, so their order is taken from the
	// device record. Other calls are left out, since the number of state changes between them does
	// not matter here.
	std::vector<CallOp> frame;
	for ( const Call &c : Calls().GetCalls() ) {
		if ( c.op == OP_CLEAR || c.op == OP_BEGINSCENE || c.op == OP_ENDSCENE || c.op == OP_PRESENT ) {
			frame.push_back( c.op );
		}
	}
	// The clear comes before the scene is opened, and the present after it is closed.
	EXPECT_EQ( frame, ( std::vector<CallOp>{ OP_CLEAR, OP_BEGINSCENE, OP_ENDSCENE, OP_PRESENT } ) );
	const std::vector<Call> clears = Calls().Filter( OP_CLEAR );
	ASSERT_EQ( clears.size(), 1u );
	EXPECT_EQ( clears[0].args[1], 0xFF000000u ); // black

	// before the first step of a game the session messages show
	g_ApplicationObject.SetState( APP_STATE_LOCAL_GAME );
	// Switching to a game state is not enough for the chat overlay: the first run, in the menus,
	// had none, and SetUp had cleared this flag.
	g_FirstStepPending = 1;
	Run( PATH_INTERFACE_ONLY );
	EXPECT_GE( Find( "drawChatOverlay" ), 0 );
	// Lowered again so that the runs below see a game already under way.
	g_FirstStepPending = 0;

	g_ApplicationObject.SetState( APP_STATE_GAME_OVER );
	Run( PATH_PLAIN_MENU );
	// A whole frame without a world: the camera is still applied three times before the interface,
	// and the text messages and chat appear because the script camera is off.
	EXPECT_EQ( Names(), ( std::vector<std::string>{ "updateFogDisplay", "updateGameInterface", "updateAudio",
													"applyCamera 1", "applyCamera 0", "applyCamera 1", "drawGameInterface 0", "drawTextMessages",
													"drawCinematicText 2", "drawChatOverlay", "drawCinematicTitle", "flushOverlayPrimitives",
													"drawCursorLayers", "drawWindowStack", "runScreenEffects", "drawInterfaceLastLayer", "drawScreenFader",
													"flushOverlayPrimitives", "applyCamera 0" } ) );
	EXPECT_EQ( Calls().Count( OP_PRESENT ), 1u );

	// state 6 updates and stops before the scene
	g_ApplicationObject.SetState( APP_STATE_NEW_GAME );
	Run( PATH_PLAIN_MENU );
	// The audio update is missing too, so the path ends right after its two updates and not merely
	// before drawing.
	EXPECT_EQ( Names(), ( std::vector<std::string>{ "updateFogDisplay", "updateGameInterface" } ) );
	EXPECT_EQ( Calls().Count( OP_BEGINSCENE ), 0u );

	// nothing at all while the window may not render
	g_ApplicationObject.mayRender = 0;
	// Run empties both records first, so empty ones afterwards mean that the path logged no pass
	// and touched the device with no recorded call, not even a clear or a present.
	for ( renderPath_t path : { PATH_GAME, PATH_MENU_SCENE, PATH_PLAIN_MENU, PATH_INTERFACE_ONLY } ) {
		SCOPED_TRACE( PathName( path ) );
		Run( path );
		EXPECT_TRUE( g_Log.empty() );
		EXPECT_TRUE( Calls().GetCalls().empty() );
	}
}

// The loader thread rebuilds the cloth pool while the loading screen draws: no loading frame draws cloths.
TEST_F( RenderPathsTest, LoadingFramesNeverDrawTheQueuedCloths ) {
	for ( int32_t state : { APP_STATE_LOADING_NEW, APP_STATE_LOAD_SAVED, APP_STATE_LOADING_SAVED } ) {
		SCOPED_TRACE( state );
		g_ApplicationObject.SetState( state );
		Calls().Clear();
		g_Log.clear();
		// Goes through Render, which picks the path from the application state, and not through
		// Run, which names the path itself. That is why both records are cleared by hand above.
		g_MainFrame.Render( 100 );
		// Without this check the next one would also hold for a frame that drew nothing.
		EXPECT_FALSE( g_Log.empty() ) << "the loading screen draws";
		EXPECT_LT( Find( "drawQueuedCloths" ), 0 );
	}
}

TEST_F( RenderPathsTest, InterfaceLayoutIn3DDrawsUnderItsOwnProjectionAndRestoresIt ) {
	g_Layout3D = true;
	Run( PATH_MENU_SCENE );
	// The menu scene passes true to the interface, hence the 1 in the name.
	const int drawn = Find( "drawGameInterface 1" );
	ASSERT_GE( drawn, 0 );
	// text overlays belong to the flat layout
	EXPECT_LT( Find( "drawTextMessages" ), 0 );
	EXPECT_LT( Find( "drawCinematicTitle" ), 0 );
	// The neighbours in the log serve as before and after: the entry ahead of the interface shows
	// the world projection, and the one behind it shows what the interface left. The references
	// stay valid because nothing is logged after this point.
	const D3DMATRIX &layout = g_Log[drawn].projection;
	const D3DMATRIX &after = g_Log[drawn + 1].projection;
	const D3DMATRIX &world = g_Log[drawn - 1].projection;
	// Compares the matrices byte by byte, so the projection has to be put back exactly and not
	// just closely.
	EXPECT_NE( std::memcmp( &layout, &world, sizeof( D3DMATRIX ) ), 0 );
	EXPECT_EQ( std::memcmp( &after, &world, sizeof( D3DMATRIX ) ), 0 );
	// the projection of the whole frame is the one before it
	EXPECT_EQ( std::memcmp( &Q_Rasterizer::GetDevice()->GetState().projection, &world, sizeof( D3DMATRIX ) ), 0 );
}

TEST_F( RenderPathsTest, ShadowPassRestoresTheStencilCompareItFound ) {
	g_Shadows = true;
	// A value that neither the first effect pass nor the shadow pass sets. The first effect pass
	// replaces it with 3 before the shadows begin, so the value to be restored is 3 and not this
	// one.
	Q_Rasterizer::SetStencilCompare( 5 );
	Run( PATH_GAME );
	const int shadow = Find( "drawShadowPass" );
	ASSERT_GE( shadow, 0 );
	// The snapshot at the shadow pass shows its own compare, which proves that there is a change
	// to undo.
	EXPECT_EQ( g_Log[shadow].states[D3DRS_STENCILFUNC], 6u );
	// the compare before the shadows was the first effect pass's, and that is what remains
	EXPECT_EQ( g_Log[shadow + 1].states[D3DRS_STENCILFUNC], 3u );
	// The entry after the shadow pass tells the cases apart: 6 would mean nothing was restored, 5
	// that the value from before the frame came back. The stencil test itself is off again by
	// then.
	EXPECT_EQ( g_Log[shadow + 1].states[D3DRS_STENCILENABLE], 0u );
}

} // namespace
