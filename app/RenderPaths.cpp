#include "app/MainFrame.h"

#include "app/AppServices.h"
#include "app/ApplicationObject.h"
#include "app/GameClock.h"
#include "app/GameInitialize.h"
#include "app/TurnController.h"
#include "app/WinMain.h"
#include "base/Q_File.h"
#include "base/Q_PathString.h"

static const uint32_t	CLEAR_ALL			= 1 | 2 | 4;
static const uint32_t	MAX_SCREENSHOTS		= 10000;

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
	if ( g_AppServices.isSceneMenuState && g_AppServices.isSceneMenuState() ) {
		RenderMenuScene( now );
	} else if ( ( g_AppServices.isPlainMenuState && g_AppServices.isPlainMenuState() ) ||
				state == APP_STATE_GAME_OVER ) {
		RenderPlainMenu( now );
	} else if ( state == APP_STATE_LOCAL_GAME || state == APP_STATE_LEAVING_GAME ) {
		RenderGame( now );
	} else {
		RenderInterfaceOnly( now );
	}
}

/*
================
MainFrame::RenderWorld

The shared sequence of the game and menu-scene paths.
================
*/
void MainFrame::RenderWorld( uint32_t now, bool game ) {
	if ( !CanRender() ) {
		return;
	}
	g_PerformanceStats.frameRate.Update( 1 );
	const uint32_t renderTime = g_GameClock.GetInterpolatedTime( g_GameClock.GetRealTime() );
	if ( g_AppServices.updateWorld ) {
		g_AppServices.updateWorld( renderTime, game );
	}
	g_VisibilityRebuilt = 1;

	if ( g_AppServices.applyCamera ) {
		g_AppServices.applyCamera( true );
	}
	if ( g_AppServices.clearBuffers ) {
		g_AppServices.clearBuffers( CLEAR_ALL );
	}
	if ( g_AppServices.applyCamera ) {
		g_AppServices.applyCamera( false );
	}
	if ( g_AppServices.beginScene ) {
		g_AppServices.beginScene();
	}
	if ( g_AppServices.drawWorld ) {
		g_AppServices.drawWorld( game );
	}
	if ( game && g_AppServices.drawGameOverlays ) {
		g_AppServices.drawGameOverlays();
	}
	if ( g_AppServices.applyCamera ) {
		g_AppServices.applyCamera( true );
	}
	DrawInterface( !game );
	if ( game && g_AppServices.drawPortraits ) {
		g_AppServices.drawPortraits();
	}
	if ( g_AppServices.drawScreenFader ) {
		g_AppServices.drawScreenFader( g_GameClock.GetRenderTime() );
	}
	if ( g_AppServices.flushOverlayPrimitives ) {
		g_AppServices.flushOverlayPrimitives();
	}
	if ( g_ScreenshotRequested != 0 ) {
		TakeScreenshot();
	}
	if ( g_AppServices.endScene ) {
		g_AppServices.endScene();
	}
	if ( g_AppServices.presentScene ) {
		g_AppServices.presentScene();
	}
	g_TurnController.SetLastRenderTime( now );

	if ( g_AppServices.applyCamera ) {
		g_AppServices.applyCamera( false );
	}
	const bool activationChanged = !g_GameClock.IsPaused() && g_ActivationChanged != 0;
	if ( g_AppServices.afterWorldPresent ) {
		g_AppServices.afterWorldPresent( activationChanged );
	}
	if ( activationChanged ) {
		g_ActivationChanged = 0;
	}
	g_VisibilityRebuilt = 0;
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
	if ( g_AppServices.updateFogDisplay ) {
		g_AppServices.updateFogDisplay();
	}
	if ( g_AppServices.updateGameInterface ) {
		g_AppServices.updateGameInterface( now );
	}
	g_TurnController.SetLastRenderTime( now );
	if ( g_ApplicationObject.GetState() == APP_STATE_NEW_GAME ) {
		return;
	}

	if ( g_AppServices.updateAudio ) {
		g_AppServices.updateAudio();
	}
	if ( g_AppServices.applyCamera ) {
		g_AppServices.applyCamera( true );
	}
	if ( g_AppServices.clearBuffers ) {
		g_AppServices.clearBuffers( CLEAR_ALL );
	}
	if ( g_AppServices.applyCamera ) {
		g_AppServices.applyCamera( false );
	}
	if ( g_AppServices.beginScene ) {
		g_AppServices.beginScene();
	}
	if ( g_AppServices.applyCamera ) {
		g_AppServices.applyCamera( true );
	}
	DrawInterface( false );
	if ( g_AppServices.drawScreenFader ) {
		g_AppServices.drawScreenFader( g_GameClock.GetRenderTime() );
	}
	if ( g_AppServices.flushOverlayPrimitives ) {
		g_AppServices.flushOverlayPrimitives();
	}
	if ( g_ScreenshotRequested != 0 ) {
		TakeScreenshot();
	}
	if ( g_AppServices.endScene ) {
		g_AppServices.endScene();
	}
	if ( g_AppServices.presentScene ) {
		g_AppServices.presentScene();
	}

	if ( g_AppServices.applyCamera ) {
		g_AppServices.applyCamera( false );
	}
	const bool activationChanged = !g_GameClock.IsPaused() && g_ActivationChanged != 0;
	if ( g_AppServices.afterWorldPresent ) {
		g_AppServices.afterWorldPresent( activationChanged );
	}
	if ( activationChanged ) {
		g_ActivationChanged = 0;
	}
	g_VisibilityRebuilt = 0;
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
	if ( g_AppServices.clearBuffers ) {
		g_AppServices.clearBuffers( CLEAR_ALL );
	}
	if ( g_AppServices.beginScene ) {
		g_AppServices.beginScene();
	}
	if ( g_AppServices.drawGameInterface ) {
		g_AppServices.drawGameInterface( false );
	}
	const bool scriptCamera = g_AppServices.isScriptCameraActive && g_AppServices.isScriptCameraActive();
	if ( g_ApplicationObject.GetState() == APP_STATE_LOCAL_GAME && g_FirstStepPending != 0 && !scriptCamera &&
		 g_AppServices.drawChatOverlay ) {
		g_AppServices.drawChatOverlay();
	}
	if ( g_AppServices.drawWindowStack ) {
		g_AppServices.drawWindowStack();
	}
	if ( g_AppServices.drawScreenFader ) {
		g_AppServices.drawScreenFader( g_GameClock.GetRenderTime() );
	}
	if ( g_AppServices.flushOverlayPrimitives ) {
		g_AppServices.flushOverlayPrimitives();
	}
	if ( g_AppServices.endScene ) {
		g_AppServices.endScene();
	}
	if ( g_AppServices.presentScene ) {
		g_AppServices.presentScene();
	}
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
	if ( g_AppServices.drawGameInterface ) {
		g_AppServices.drawGameInterface( menuScene );
	}
	if ( g_AppServices.drawTextOverlays ) {
		g_AppServices.drawTextOverlays();
	}
	if ( g_AppServices.flushOverlayPrimitives ) {
		g_AppServices.flushOverlayPrimitives();
	}
	if ( g_AppServices.drawCursorLayers ) {
		g_AppServices.drawCursorLayers();
	}
	if ( g_AppServices.drawWindowStack ) {
		g_AppServices.drawWindowStack();
	}
	if ( g_AppServices.drawCursorEffect ) {
		g_AppServices.drawCursorEffect();
	}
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
	bool found = false;
	for ( uint32_t i = 0; i < MAX_SCREENSHOTS; i++ ) {
		Q_PathString file( "Screenshot%04d.tga", (int)i );
		name = folder;
		name.Append( file );
		if ( !FileExists( name ) ) {
			found = true;
			break;
		}
	}
	g_ScreenshotRequested = 0;
	if ( found && g_AppServices.saveScreenshot ) {
		g_AppServices.saveScreenshot( name );
	}
}
