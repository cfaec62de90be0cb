/*
 * Draws one frame. Render picks the path from the application state; the two world paths share
 * RenderWorld, which updates the visuals, clears, begins the scene and then runs the sky, solid,
 * object and shadow stages before the interface and FinishFrame. The stages pass no data to each
 * other but share the rasterizer's render states, the depth buffer and the stencil buffer, so
 * their order matters and a stage may rely on states the one before it left. The scene's content
 * is drawn by entries of g_AppServices, and an entry that is not bound is skipped or answers false
 * or 0.
 */
#include "app/MainFrame.h"

#include "app/AppServices.h"
#include "app/ApplicationObject.h"
#include "app/GameClock.h"
#include "app/FrameTimeLog.h"
#include "app/GameEventQueue.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "app/TurnController.h"
#include "app/WinMain.h"
#include "base/Q_Color.h"
#include "base/Q_File.h"
#include "base/Q_PathString.h"
#include "base/Q_Vector.h"
#include "platform/win/Clock.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"

#include <cmath>

// rasterizer numbering
static const uint32_t CLEAR_ALL = 1 | 2 | 4;
static const uint32_t CLEAR_STENCIL = 4;
static const uint32_t CULL_NONE = 1;
static const uint32_t CULL_CW = 2;
static const uint32_t CULL_CCW = 3;
static const uint32_t FOG_NONE = 0;
static const uint32_t FOG_LINEAR = 3;
static const uint32_t CMP_EQUAL = 3;
static const uint32_t CMP_LESSEQUAL = 4;
static const uint32_t CMP_NOTEQUAL = 6;
static const uint32_t CMP_GREATEREQUAL = 7;
static const uint32_t CMP_ALWAYS = 8;
static const uint32_t STENCILOP_KEEP = 1;
static const uint32_t STENCILOP_INCRSAT = 4;
static const uint32_t BLEND_ONE = 2;
static const uint32_t BLEND_SRCALPHA = 5;
static const uint32_t BLEND_INVSRCALPHA = 6;
static const uint32_t MAX_SCREENSHOTS = 10000;

// Calls a service entry when it is bound.
#define APP_PASS( entry, ... )                                             \
	do {                                                                   \
		if ( g_AppServices.entry ) { g_AppServices.entry( __VA_ARGS__ ); } \
	} while ( 0 )

// Asks a service entry; false (or 0) when it is not bound.
#define APP_ASK( entry, ... ) ( g_AppServices.entry ? g_AppServices.entry( __VA_ARGS__ ) : decltype( g_AppServices.entry( __VA_ARGS__ ) )() )

static void SetBlend( uint32_t source, uint32_t destination ) {
	uint32_t previousSource, previousDestination;
	// The old modes are dropped, so a caller that changes the blending sets the usual pair again
	// itself.
	Q_Rasterizer::SetBlendModes( source, previousSource, destination, previousDestination );
}

// The usual flush: the first world model manager and the queued cloths.
static void Flush() {
	// Queued geometry is drawn at this moment, under the render states then in force. A flush
	// therefore comes before the state change that ends a pass: models queued with fog off would
	// otherwise be drawn with fog on.
	APP_PASS( flushWorldModels );
	APP_PASS( drawQueuedCloths );
}

/*
================
MainFrame::CanRender
================
*/
bool MainFrame::CanRender() const {
	return g_ApplicationObject.CanRender();
}

/*
================
MainFrame::Render

Chooses the path: a menu over the 3D scene, a full-screen menu (and the game
over fade), the world of a game, or the interface alone.
================
*/
void MainFrame::Render( uint32_t now ) {
	const int32_t state = g_ApplicationObject.GetState();
	if ( APP_ASK( isSceneMenuState ) ) {
		RenderMenuScene( now );
	} else if ( APP_ASK( isPlainMenuState ) || state == APP_STATE_GAME_OVER ) {
		RenderPlainMenu( now );
	} else if ( state == APP_STATE_LOCAL_GAME || state == APP_STATE_LEAVING_GAME ) {
		RenderGame( now );
	} else {
		RenderInterfaceOnly( now );
	}
}

/*
================
MainFrame::UpdateWorldVisuals

The per-frame and visual updates of the world paths, then the cloths' wind.
================
*/
void MainFrame::UpdateWorldVisuals( uint32_t renderTime, bool game ) {
	const bool jumped = APP_ASK( updateCameras );
	APP_PASS( updateListener );
	g_GameOptions.UpdateAutomaticDetail();
	if ( jumped ) {
		APP_PASS( resetViewStates );
	}

	APP_PASS( updateDecals, renderTime );
	APP_PASS( updateBuildings, renderTime );
	APP_PASS( updateEffectInstances, renderTime );
	APP_PASS( updateVisualBuildings, renderTime );
	APP_PASS( updateMapObjects, renderTime );
	APP_PASS( rebuildVisibility );
	// Raised here and lowered in AfterPresent, so the flag is 1 from the rebuild until the frame
	// has been presented.
	g_VisibilityRebuilt = 1;
	APP_PASS( updateFogDisplay );
	APP_PASS( updateUnits, renderTime );
	APP_PASS( updateMagicRadius, renderTime );
	APP_PASS( updateWeather, renderTime );
	APP_PASS( updateLevelScriptData, renderTime );
	if ( game ) {
		g_GameEventQueue.RunDrawTimeEvents( renderTime );
	}
	APP_PASS( updateLevelAndSky, renderTime );
	if ( game ) {
		APP_PASS( updateIconSprites, renderTime );
		APP_PASS( updateGlobalSpells, renderTime );
	}
	APP_PASS( updateMissionScripts, renderTime );
	APP_PASS( updateDynamicLights, renderTime );
	APP_PASS( updateLevelVisuals, renderTime );
	APP_PASS( updateGameInterface, renderTime );

	Q_Vector wind;
	float	 humidity = 0.0f;
	if ( g_AppServices.getWeatherWind && g_AppServices.getWeatherWind( wind, humidity ) ) {
		// Humidity works as a percentage, clamped to 0 to 1 and scaled to 0 to 5. At 50 the
		// intensity is 2.5 and x, y and z are multiplied by -0.625, so a wind x of 4 becomes -2.5;
		// from 100 upwards the factor stays -1.25. The minus sign turns the direction round, and w
		// passes through unchanged.
		float intensity = humidity / 100.0f;
		intensity = intensity < 0.0f ? 0.0f : ( intensity > 1.0f ? 1.0f : intensity );
		intensity *= 5.0f;
		Q_Vector clothWind;
		clothWind.x = wind.x * intensity * -0.25f;
		clothWind.y = wind.y * intensity * -0.25f;
		clothWind.z = wind.z * intensity * -0.25f;
		clothWind.w = wind.w;
		APP_PASS( setClothWind, clothWind );
	}
}

/*
================
MainFrame::DrawSkyAndGrass

Steps of the world paths from the sky to the grass.
================
*/
void MainFrame::DrawSkyAndGrass( bool game ) {
	Q_Rasterizer::EnableAlphaBlend( false );
	Q_Rasterizer::EnableAlphaTest( false );
	Q_Rasterizer::EnableLighting( false );
	// The sky writes no depth, so what is drawn later covers it whatever its distance.
	Q_Rasterizer::EnableZWrites( false );
	Q_Rasterizer::EnableFog( false );
	Q_Rasterizer::SetCullMode( CULL_CW );
	Q_Vector eye;
	APP_PASS( getCameraEye, APP_ASK( isGameCameraActive ), eye );
	// in a game the sky shows only in the script camera's cinematics
	const bool sky = !game || APP_ASK( isScriptCameraActive );
	if ( sky ) {
		APP_PASS( drawSkyBox );
	}
	Q_Rasterizer::SetCullMode( CULL_CCW );
	APP_PASS( setSkyDomeEye, eye );
	if ( sky ) {
		APP_PASS( drawSkyDome );
	}
	Q_Rasterizer::EnableAlphaBlend( true );
	Q_Rasterizer::EnableZWrites( true );
	Q_Rasterizer::EnableZBuffer( true );
	Q_Rasterizer::EnableAlphaTest( false );
	Q_Rasterizer::EnableLighting( false );
	Q_Rasterizer::EnableFog( false );
	APP_PASS( drawMatteBoxes );

	Q_Rasterizer::EnableAlphaBlend( false );
	Q_Rasterizer::EnableAlphaTest( true );
	Q_Rasterizer::SetAlphaTestCompareValue( 0.01f );
	Q_Rasterizer::EnableFog( true );
	Q_Rasterizer::EnableZWrites( true );
	Q_Rasterizer::EnableLighting( true );
	Q_Rasterizer::SetFogMode( FOG_NONE );
	APP_PASS( setUpTimeOfDayLight );
	Q_Rasterizer::SetCullMode( CULL_NONE );
	if ( game ) {
		APP_PASS( fillGrassInfluence );
	}
	APP_PASS( drawGrass );

	if ( !game ) {
		Q_Rasterizer::EnableFog( false );
		Q_Rasterizer::EnableZBuffer( false );
		Q_Rasterizer::EnableAlphaBlend( false );
		Q_Rasterizer::EnableZWrites( false );
		Q_Rasterizer::SetCullMode( CULL_CW );
		// Only the menu scene changes the camera setting here; a game keeps the camera's own
		// viewport until RenderWorld passes true before the interface.
		APP_PASS( applyCamera, true );
		Q_Rasterizer::EnableFog( true );
		Q_Rasterizer::EnableZBuffer( true );
		Q_Rasterizer::EnableAlphaBlend( true );
		Q_Rasterizer::EnableZWrites( true );
	}
}

/*
================
MainFrame::DrawSolidWorld

Steps of the world paths from the solid objects to the first effect pass.
================
*/
void MainFrame::DrawSolidWorld( bool game ) {
	// Alpha blending is not set at this point: DrawSkyAndGrass leaves it off in a game and on in a
	// menu scene, and the passes up to the terrain inherit that.
	Q_Rasterizer::SetFogMode( FOG_LINEAR );
	Q_Rasterizer::SetAlphaTestCompareValue( 0.9f );
	Q_Rasterizer::SetCullMode( CULL_CW );
	Q_Rasterizer::EnableStencilBuffer( true );
	// The comparison always passes, so pixels that these passes draw raise their stencil value,
	// saturating instead of wrapping to 0. The first effect pass below is tested against these
	// marks.
	Q_Rasterizer::SetStencilCompare( CMP_ALWAYS );
	Q_Rasterizer::SetOnStencilPassMode( STENCILOP_INCRSAT );
	APP_PASS( drawVisualBuildings, 1 );
	APP_PASS( drawBoneControllers );
	APP_PASS( drawVisualBuildings, 2 );
	APP_PASS( drawVisualBuildings, 3 );
	APP_PASS( drawPlacementPreviews, 1 );
	APP_PASS( drawPlacementPreviews, 2 );
	Flush();
	APP_PASS( sortVisualObjects );
	Flush();
	Q_Rasterizer::EnableFog( false );
	APP_PASS( drawVisualBuildings, 4 );
	Flush();
	Q_Rasterizer::EnableFog( true );
	Q_Rasterizer::SetFogMode( FOG_NONE );
	Q_Rasterizer::EnableRangeFog( false );
	APP_PASS( drawVisualObjects, 1 );
	APP_PASS( flushSecondWorldModels );
	APP_PASS( drawQueuedCloths );
	// Terrain and decals must leave the stencil marks as they are.
	Q_Rasterizer::EnableStencilBuffer( false );

	APP_PASS( refreshTerrainColors );
	// Mode 0 is also the answer when the entry is not bound.
	if ( APP_ASK( getTerrainDisplayMode ) == 0 ) {
		Q_Rasterizer::EnableAlphaBlend( true );
		Q_Rasterizer::EnableAlphaTest( false );
	}
	if ( !game ) {
		Q_Rasterizer::EnableZWrites( true );
		Q_Rasterizer::EnableClipping( true );
		SetBlend( BLEND_SRCALPHA, BLEND_INVSRCALPHA );
	}
	APP_PASS( drawTerrains );
	APP_PASS( updateAudio );
	Q_Rasterizer::SetAlphaTestCompareValue( 0.01f );
	// Decals lie on the terrain already drawn; they are tested against its depth but do not change
	// it.
	Q_Rasterizer::EnableZWrites( false );
	APP_PASS( renderDecals );
	Q_Rasterizer::EnableZWrites( true );
	SetBlend( BLEND_SRCALPHA, BLEND_INVSRCALPHA );
	// With the depth test off, the stencil alone decides where the first effects appear: only
	// pixels whose mark equals the reference value pass, and KEEP leaves the marks untouched while
	// several effects overlap.
	Q_Rasterizer::EnableZBuffer( false );
	Q_Rasterizer::EnableStencilBuffer( true );
	Q_Rasterizer::SetStencilCompare( CMP_EQUAL );
	Q_Rasterizer::SetOnStencilPassMode( STENCILOP_KEEP );
	APP_PASS( drawEffects, 1 );
	APP_PASS( flushWorldModels );
	Q_Rasterizer::EnableStencilBuffer( false );
	// Shadow volumes use the stencil buffer later in the frame and must not start from the marks
	// of the solid objects. Depth stays, since the object passes still test against it.
	Q_Rasterizer::ClearBuffers( CLEAR_STENCIL );
}

/*
================
MainFrame::DrawObjects

The units, sprites, markers, water and the later visual object lists.
================
*/
void MainFrame::DrawObjects( bool game ) {
	Q_Rasterizer::EnableAlphaBlend( false );
	Q_Rasterizer::SetAlphaTestCompareValue( 0.9f );
	Q_Rasterizer::EnableZBuffer( true );
	Q_Rasterizer::EnableFog( true );
	Q_Rasterizer::SetFogMode( FOG_LINEAR );
	Q_Rasterizer::EnableLighting( true );
	APP_PASS( setUpTimeOfDayLight );
	Q_Rasterizer::EnableZWrites( false );
	APP_PASS( drawVisualObjects, 2 );
	Flush();
	Q_Rasterizer::EnableFog( false );
	// The reversed comparison passes where something at least as near is already drawn, so unit
	// pass 1 reaches the hidden parts of units. It has to run before pass 2 stores the units' own
	// depth, or they would count as hidden behind themselves. Depth writes are off, as storing the
	// farther values would spoil the usual test for what follows.
	Q_Rasterizer::SetZCompare( CMP_GREATEREQUAL );
	APP_PASS( drawUnits, 1 );
	Flush();

	Q_Rasterizer::EnableAlphaBlend( true );
	Q_Rasterizer::SetAlphaTestCompareValue( 0.01f );
	Q_Rasterizer::EnableLighting( false );
	Q_Rasterizer::EnableZWrites( true );
	Q_Rasterizer::EnableZBuffer( false );
	Q_Rasterizer::SetZCompare( CMP_LESSEQUAL );
	APP_PASS( drawScreenSprites, 1 );
	if ( APP_ASK( isGameInterfaceShowing ) ) {
		APP_PASS( drawScreenSprites, 2 );
	}
	Q_Rasterizer::EnableZBuffer( true );
	Q_Rasterizer::EnableRangeFog( true );
	Q_Rasterizer::EnableZWrites( true );
	Q_Rasterizer::EnableLighting( true );
	Q_Rasterizer::SetZCompare( CMP_LESSEQUAL );
	APP_PASS( setUpTimeOfDayLight );
	APP_PASS( drawMouseMarkers, 1 );
	APP_PASS( flushWorldModels );
	Q_Rasterizer::EnableLighting( false );
	Q_Rasterizer::EnableZWrites( false );
	APP_PASS( drawMouseMarkers, 2 );
	APP_PASS( drawBattleGear );

	// Opaque unit passes come before the blended ones: they fill the depth buffer and give the
	// blended passes something to mix with.
	Q_Rasterizer::EnableAlphaBlend( false );
	Q_Rasterizer::SetAlphaTestCompareValue( 0.9f );
	Q_Rasterizer::EnableZWrites( true );
	Q_Rasterizer::EnableLighting( true );
	APP_PASS( setUpTimeOfDayLight );
	APP_PASS( drawUnits, 2 );
	if ( game ) {
		APP_PASS( drawUnits, 3 );
	}
	Flush();
	Q_Rasterizer::EnableAlphaBlend( true );
	Q_Rasterizer::SetAlphaTestCompareValue( 0.01f );
	APP_PASS( drawUnits, 4 );
	// Blended surfaces such as water write no depth here, so they cannot hide what is drawn behind
	// them afterwards.
	Q_Rasterizer::EnableZWrites( false );
	APP_PASS( drawUnits, 5 );
	APP_PASS( drawWaterSurfaces );
	APP_PASS( drawVisualBuildings, 5 );
	APP_PASS( drawPlacementPreviews, 3 );
	Q_Rasterizer::EnableZWrites( true );
	APP_PASS( drawUnits, 6 );
	Flush();
	Q_Rasterizer::SetAlphaTestCompareValue( 0.5f );
	APP_PASS( drawUnits, 7 );
	Flush();

	Q_Rasterizer::SetAlphaTestCompareValue( 0.01f );
	Q_Rasterizer::EnableFog( false );
	APP_PASS( drawProjectiles, 1 );
	APP_PASS( drawProjectiles, 2 );
	APP_PASS( flushWorldModels );
	Q_Rasterizer::EnableFog( true );
	APP_PASS( drawVisualObjects, 3 );
	APP_PASS( drawVisualBuildings, 6 );
	APP_PASS( drawPlacementPreviews, 4 );
	Flush();
	// The fourth list gets the same fog setup as the first one in DrawSolidWorld and the same
	// second flush; linear range fog returns for the fifth.
	Q_Rasterizer::SetFogMode( FOG_NONE );
	Q_Rasterizer::EnableRangeFog( false );
	APP_PASS( drawVisualObjects, 4 );
	APP_PASS( flushSecondWorldModels );
	Q_Rasterizer::SetFogMode( FOG_LINEAR );
	Q_Rasterizer::EnableRangeFog( true );
	Q_Rasterizer::EnableZWrites( false );
	APP_PASS( drawVisualObjects, 5 );
	Flush();
	Q_Rasterizer::EnableFog( false );
}

/*
================
MainFrame::DrawShadowsAndEffects

Shadow volumes, the later effect passes and the weather's screen overlay.
================
*/
void MainFrame::DrawShadowsAndEffects() {
	// The light is resolved last, only when shadows are on and a stencil buffer exists; any false
	// answer skips the whole shadow pass.
	if ( APP_ASK( areShadowsOn ) && Q_Rasterizer::HasStencilBuffer() && APP_ASK( resolveShadowLight ) ) {
		Q_Rasterizer::EnableStencilBuffer( true );
		APP_PASS( renderShadowVolumes );
		// The volumes have left their marks in the stencil buffer; this comparison limits the
		// shadow pass to pixels whose value differs from the reference. The former comparison is
		// put back afterwards.
		const uint32_t previousCompare = Q_Rasterizer::SetStencilCompare( CMP_NOTEQUAL );
		APP_PASS( drawShadowPass );
		Q_Rasterizer::EnableStencilBuffer( false );
		Q_Rasterizer::SetStencilCompare( previousCompare );
	}

	Q_Rasterizer::EnableZWrites( true );
	SetBlend( BLEND_SRCALPHA, BLEND_INVSRCALPHA );
	APP_PASS( drawEffects, 2 );
	APP_PASS( drawEffects, 3 );
	APP_PASS( flushWorldModels );
	if ( APP_ASK( hasSecondEffectList ) ) {
		Q_Rasterizer::EnableZBuffer( false );
		APP_PASS( drawEffects, 4 );
		APP_PASS( drawEffects, 5 );
		APP_PASS( flushWorldModels );
		Q_Rasterizer::EnableZBuffer( true );
	}

	Q_Rasterizer::EnableZWrites( false );
	Q_Rasterizer::EnableClipping( false );
	// Both factors at one add the overlay to the picture: 0.3 over 0.5 gives 0.8, and black leaves
	// a pixel unchanged. The flush precedes the return to normal blending, or the queued overlay
	// would be blended by alpha.
	SetBlend( BLEND_ONE, BLEND_ONE );
	APP_PASS( drawWeatherOverlay );
	APP_PASS( flushOverlayPrimitives );
	Q_Rasterizer::EnableZWrites( true );
	Q_Rasterizer::EnableClipping( true );
	SetBlend( BLEND_SRCALPHA, BLEND_INVSRCALPHA );
}

/*
================
MainFrame::FinishFrame

The screen fader, the screenshot, end of scene and present, stored as the
last render time.
================
*/
void MainFrame::FinishFrame( uint32_t now ) {
	Q_Rasterizer::EnableClipping( false );
	Q_Rasterizer::EnableZBuffer( false );
	// The fader comes after the interface and so covers it too. It runs on the game clock's render
	// time, not on now.
	APP_PASS( drawScreenFader, g_GameClock.GetRenderTime() );
	APP_PASS( flushOverlayPrimitives );
	Q_Rasterizer::EnableClipping( true );
	Q_Rasterizer::EnableZBuffer( true );
	// Taken after the last draw and before present, so the picture holds the interface and the
	// fader.
	if ( g_ScreenshotRequested != 0 ) {
		TakeScreenshot();
	}
	Q_Rasterizer::EndScene();
	Q_Rasterizer::PresentScene();
	NoteFramePresented();
	g_TurnController.SetLastRenderTime( now );
}

/*
================
MainFrame::AfterPresent

The camera's own viewport again; clouds and minimap after an activation change.
================
*/
void MainFrame::AfterPresent() {
	APP_PASS( applyCamera, false );
	// While the clock is paused the flag stays set, so the refresh happens once, in the first
	// frame after the pause that gets here.
	if ( !g_GameClock.IsPaused() && g_ActivationChanged != 0 ) {
		APP_PASS( resetCloudLayer );
		APP_PASS( refreshMinimap );
		g_ActivationChanged = 0;
	}
	g_VisibilityRebuilt = 0;
}

/*
================
MainFrame::RenderWorld

The shared sequence of the game and menu-scene paths.
================
*/
void MainFrame::RenderWorld( uint32_t now, bool game ) {
	// A frame that cannot be drawn skips the visual updates too and does not change the last
	// render time.
	if ( !CanRender() ) {
		return;
	}
	g_PerformanceStats.frameRate.Update( 1 );
	// World visuals run on the clock's interpolated time; now only becomes the last render time.
	const uint32_t renderTime = g_GameClock.GetInterpolatedTime( g_GameClock.GetRealTime() );
	UpdateWorldVisuals( renderTime, game );

	// Cleared under the other camera setting, because the camera's own viewport, applied next,
	// would limit the clear to its rectangle.
	APP_PASS( applyCamera, true );
	Q_Rasterizer::ClearBuffers( CLEAR_ALL );
	APP_PASS( applyCamera, false );
	Q_Rasterizer::BeginScene();
	Q_Color fogColor;
	if ( APP_ASK( getFogOfWarColor, fogColor ) ) {
		Q_Color previous;
		Q_Rasterizer::SetFogColor( fogColor, previous );
	}
	DrawSkyAndGrass( game );
	DrawSolidWorld( game );
	DrawObjects( game );
	DrawShadowsAndEffects();

	if ( game && APP_ASK( isGameInterfaceShowing ) ) {
		APP_PASS( drawOverlayPool );
		APP_PASS( drawHealthBars );
		APP_PASS( flushOverlayPrimitives );
		APP_PASS( drawUnitOverlays );
		APP_PASS( flushOverlayPrimitives );
		APP_PASS( drawConsoleOverlay );
	}
	APP_PASS( applyCamera, true );
	DrawInterface( !game );
	if ( game ) {
		APP_PASS( drawPortraits );
	}
	FinishFrame( now );
	AfterPresent();
}

/*
================
MainFrame::RenderMenuScene
================
*/
void MainFrame::RenderMenuScene( uint32_t now ) {
	RenderWorld( now, false );
}

/*
================
MainFrame::RenderGame
================
*/
void MainFrame::RenderGame( uint32_t now ) {
	RenderWorld( now, true );
}

/*
================
MainFrame::RenderPlainMenu
================
*/
void MainFrame::RenderPlainMenu( uint32_t now ) {
	if ( !CanRender() ) {
		return;
	}
	g_PerformanceStats.frameRate.Update( 1 );
	APP_PASS( updateFogDisplay );
	APP_PASS( updateGameInterface, now );
	// The interface update may have changed the state, so it is read again. For a new game nothing
	// is drawn or presented, yet the last render time still moves on.
	if ( g_ApplicationObject.GetState() == APP_STATE_NEW_GAME ) {
		g_TurnController.SetLastRenderTime( now );
		return;
	}

	APP_PASS( updateAudio );
	APP_PASS( applyCamera, true );
	Q_Rasterizer::ClearBuffers( CLEAR_ALL );
	APP_PASS( applyCamera, false );
	Q_Rasterizer::BeginScene();
	Q_Rasterizer::EnableAlphaBlend( false );
	Q_Rasterizer::EnableAlphaTest( false );
	Q_Rasterizer::EnableLighting( false );
	Q_Rasterizer::EnableZWrites( false );
	Q_Rasterizer::EnableFog( false );
	Q_Rasterizer::SetCullMode( CULL_CW );
	Q_Rasterizer::EnableZWrites( true );
	Q_Rasterizer::EnableClipping( true );
	SetBlend( BLEND_SRCALPHA, BLEND_INVSRCALPHA );

	APP_PASS( applyCamera, true );
	DrawInterface( false );
	FinishFrame( now );
	AfterPresent();
}

/*
================
MainFrame::RenderInterfaceOnly

No screenshot and no audio update on this path.
================
*/
void MainFrame::RenderInterfaceOnly( uint32_t now ) {
	if ( !CanRender() ) {
		return;
	}
	Q_Color previous;
	Q_Rasterizer::SetClearColor( Q_Color( 0.0f, 0.0f, 0.0f, 1.0f ), previous );
	Q_Rasterizer::ClearBuffers( CLEAR_ALL );
	Q_Rasterizer::BeginScene();
	Q_Rasterizer::EnableAlphaTest( true );
	Q_Rasterizer::EnableAlphaBlend( true );
	Q_Rasterizer::SetAlphaTestCompareValue( 0.01f );
	Q_Rasterizer::EnableFog( false );
	APP_PASS( drawGameInterface, false );
	SetBlend( BLEND_SRCALPHA, BLEND_INVSRCALPHA );
	// session messages show before the first step of a game
	if ( g_ApplicationObject.GetState() == APP_STATE_LOCAL_GAME && g_FirstStepPending != 0 &&
		 !APP_ASK( isScriptCameraActive ) ) {
		APP_PASS( drawChatOverlay );
	}
	APP_PASS( drawWindowStack );
	APP_PASS( drawScreenFader, g_GameClock.GetRenderTime() );
	APP_PASS( flushOverlayPrimitives );
	Q_Rasterizer::EndScene();
	Q_Rasterizer::PresentScene();
	// This path ends without FinishFrame and AfterPresent, so a screenshot request or an
	// activation change stays pending for a later frame.
	NoteFramePresented();
	g_TurnController.SetLastRenderTime( now );
}

/*
================
MainFrame::DrawInterface
================
*/
void MainFrame::DrawInterface( bool menuScene ) {
	if ( !CanRender() ) {
		return;
	}
	const bool layout3D = APP_ASK( isInterface3DLayout );
	if ( layout3D ) {
		Q_View saved;
		Q_Rasterizer::GetView( saved );
		uint32_t width = 0, height = 0;
		Q_Rasterizer::GetRenderAreaSize( width, height );
		const float aspect = height != 0 ? (float)width / (float)height : 1.0f;
		// The eye stands 34.5 units before the origin, and this angle, about 0.796 radians or 45.6
		// degrees, makes 29 units of the plane through the origin fill the view: the tangent of
		// half the angle is 14.5 / 34.5.
		const float fieldOfView = 2.0f * std::atan2( 29.0f * 0.5f, 34.5f );
		Q_Rasterizer::SetProjectionMatrix( Q_ProjectionParams( fieldOfView, aspect, 1.0f, 200.0f ) );
		Q_Rasterizer::SetViewMatrix( Q_Vector( 0.0f, -34.5f, 0.0f ), Q_Vector( 0.0f, 0.0f, 0.0f ),
									 Q_Vector( 0.0f, 0.0f, 1.0f ) );
		APP_PASS( drawGameInterface, menuScene );
		Q_Rasterizer::ApplyView( saved );
	} else {
		APP_PASS( drawGameInterface, menuScene );
	}

	SetBlend( BLEND_SRCALPHA, BLEND_INVSRCALPHA );
	if ( !layout3D ) {
		// Under the script camera only cinematic text 1 and the title show; otherwise messages,
		// text 2 and the title do, and chat gives way while cinematic text is up. The 3D layout
		// draws none of these.
		if ( APP_ASK( isScriptCameraActive ) ) {
			APP_PASS( drawCinematicText, 1 );
		} else {
			APP_PASS( drawTextMessages );
			APP_PASS( drawCinematicText, 2 );
			if ( !APP_ASK( isCinematicTextShowing ) ) {
				APP_PASS( drawChatOverlay );
			}
		}
		APP_PASS( drawCinematicTitle );
	}
	APP_PASS( flushOverlayPrimitives );
	APP_PASS( drawCursorLayers );
	APP_PASS( drawWindowStack );
	if ( !menuScene ) {
		APP_PASS( drawConsoleMarkers );
	}

	// the cursor effect, seen through its own look-at view
	const bool zBuffer = Q_Rasterizer::EnableZBuffer( false );
	Q_View	   saved;
	Q_Rasterizer::GetView( saved );
	// Field of view and planes come from the current view, but the aspect is fixed at 1.25
	// whatever the shape of the render area.
	Q_Rasterizer::SetProjectionMatrix( Q_ProjectionParams( saved.projection.fieldOfView, 1.25f,
														   saved.projection.nearPlane, saved.projection.farPlane ) );
	Q_Rasterizer::SetViewMatrix( Q_Vector( 0.0f, -10.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 0.0f ),
								 Q_Vector( 0.0f, 0.0f, 1.0f ) );
	// The system tick count keeps this effect's time running while the game clock is paused.
	APP_PASS( runScreenEffects, win::GetTickCount() );
	Q_Rasterizer::ApplyView( saved );
	Q_Rasterizer::EnableZBuffer( zBuffer );
	APP_PASS( drawInterfaceLastLayer );
}

/*
================
MainFrame::TakeScreenshot
================
*/
void MainFrame::TakeScreenshot() {
	Q_PathString folder;
	GetBaseDirectory( folder );
	folder.EnsureTrailingBackslash();
	Q_PathString screenshots;
	screenshots.AssignNarrow( "Screenshots" );
	folder.Append( screenshots );
	if ( !IsDirectory( folder ) ) {
		CreateDirectories( folder );
	}
	folder.EnsureTrailingBackslash();

	Q_PathString name;
	bool		 found = false;
	// The lowest free number wins: with 0000 and 0002 on disk the file is Screenshot0001.tga.
	for ( uint32_t i = 0; i < MAX_SCREENSHOTS; i++ ) {
		Q_PathString file( "Screenshot%04d.tga", (int)i );
		name = folder;
		name.Append( file );
		if ( !FileExists( name ) ) {
			found = true;
			break;
		}
	}
	// Cleared before the test, so that with all 10000 names taken the search is not repeated every
	// frame.
	g_ScreenshotRequested = 0;
	if ( !found ) {
		return;
	}
	if ( g_AppServices.saveScreenshot ) {
		g_AppServices.saveScreenshot( name );
	} else {
		Q_Rasterizer::SaveScreenshot( name );
	}
}
