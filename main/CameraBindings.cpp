/*
 * Joins the game camera and the script camera to the rest of the program. BindCameras fills
 * service tables with functions that read the global cameras, clocks, terrain and players at the
 * moment of the call, so a table bound once follows whatever level is loaded. The turn controller
 * gets an object instead, the front end, which passes its calls on to the interface, the cameras
 * and the audio listener. For each game, PlaceCamera prepares the level's margins and the camera,
 * and ResetCameras points it at a start position. UnbindCameras empties the entries again, while
 * TearDownCameras ends the cameras themselves.
 */
#include "main/CameraBindings.h"

#include "app/AppServices.h"
#include "app/DisplaySettings.h"
#include "app/GameClock.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "app/MainFrame.h"
#include "app/TurnController.h"
#include "app/TurnServices.h"
#include "audio/AudioManager.h"
#include "base/Q_Matrix.h"
#include "buildings/CatapultServices.h"
#include "app/ObjectHandlePools.h"
#include "base/Q_Ray.h"
#include "hud/CinematicTextOverlay.h"
#include "hud/GameCamera.h"
#include "hud/Minimap.h"
#include "hud/GameInterface.h"
#include "hud/HotkeyBinder.h"
#include "hud/ScriptCamera.h"
#include "menus/MenuManager.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "terrain/Q_Terrain.h"
#include "terrain/WeatherSystem.h"
#include "units/ProjectileServices.h"
#include "units/Unit.h"
#include "units/UnitServices.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/PlayerManager.h"

namespace {

// The level's default boundary: the last record named "DEFAULT_CAMERA_BOUNDARY", ignoring case.
float s_DefaultMargins[4] = { 0.0f, 0.0f, 0.0f, 0.0f };

// Starts from zero so that a level without the record doesn't inherit the margins of the level
// before it. The loop doesn't stop at a match, which is why a later record overwrites an earlier
// one.
void FindDefaultMargins() {
	for ( float &m : s_DefaultMargins ) {
		m = 0.0f;
	}
	Q_String name;
	name.AssignNarrow( "DEFAULT_CAMERA_BOUNDARY" );
	for ( const LevelCameraBoundary &b : g_Level.GetCameraBoundaries() ) {
		if ( g_Level.GetName( b.nameIndex ).Compare( name, false ) == 0 ) {
			// Half the world's width caps all four margins. Without terrain the limit is 0, which
			// means no cap.
			const float limit = g_LevelTerrain != nullptr ? g_LevelTerrain->GetWorldWidth() * 0.5f : 0.0f;
			for ( int i = 0; i < 4; i++ ) {
				const float m = b.margins[i];
				// For a world 200 wide the limit is 100: a margin of 150 becomes 100, 30 stays 30
				// and -5 becomes 0.
				s_DefaultMargins[i] = m > 0.0f ? ( limit > 0.0f && m > limit ? limit : m ) : 0.0f;
			}
		}
	}
}

// A unit of the local player or an ally, standing where the local player sees.
bool CanFollow( const Unit &unit ) {
	// A negative slot means there is no local player. The ownership test is then skipped and the
	// next test accepts the unit, so any unit may be followed.
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	const int32_t owner = unit.GetPlayer();
	if ( local >= 0 && owner != local && !g_PlayerManager.AreAllies( local, owner ) ) {
		return false;
	}
	if ( local < 0 || !g_FogOfWar.IsInitialised() || !g_FogOfWar.IsFogEnabled() ) {
		return true;
	}
	// Reached by the local player's own units too: with fog on, ownership alone isn't enough.
	Q_Vector p;
	unit.GetPosition( p );
	return g_FogOfWar.IsPointVisible( local, p.x, p.y );
}

// The margins are found first, so that getMargins already answers for this level when the camera
// is initialised. Default locations are set only for a new game; otherwise those the camera holds
// are left alone.
void PlaceCamera( bool newGame ) {
	FindDefaultMargins();
	g_GameCamera.Init( g_LevelTerrain, g_Level.GetCameraGrid() );
	if ( newGame ) {
		g_GameCamera.SetDefaultLocations();
	}
	g_GameCamera.Activate();
}

// A new game looks at the local player's start.
void ResetCameras() {
	g_ScriptCamera.Reset();
	g_GameCamera.ResetView();
	// With no local player, or one without a start position, the view that ResetView gave stays.
	const Player *player = g_PlayerManager.GetPlayer( g_PlayerManager.GetLocalPlayerSlot() );
	if ( player != nullptr && player->hasStartPosition ) {
		g_GameCamera.SetTarget( player->startPosition.x, player->startPosition.y );
	}
	g_GameCamera.Update();
}

// The camera's eye and target with its ground axes as an orientation (rows right, forward, up).
bool GameCameraView( Q_Vector &eye, Q_Vector &target, Q_Matrix &orientation ) {
	// On false the three outputs are left unwritten, so a caller must check the result before
	// using them.
	if ( !g_GameCamera.HasArea() ) {
		return false;
	}
	g_GameCamera.GetEyeAndTarget( eye, target );
	Q_Vector forward, up;
	g_GameCamera.GetGroundAxes( forward, up );
	// Identity supplies the up row (0, 0, 1) and the zeros; only the x and y of the first two rows
	// are filled in. Right is forward turned a quarter clockwise: forward (0, 1) gives right (1,
	// 0), which is the identity again, and forward (1, 0) gives right (0, -1).
	orientation.SetIdentity();
	orientation.m[0] = forward.y;
	orientation.m[1] = -forward.x;
	orientation.m[4] = forward.x;
	orientation.m[5] = forward.y;
	return true;
}

// The script camera's view with its ground axes as an orientation.
bool ScriptCameraView( Q_Vector &eye, Q_Vector &target, Q_Matrix &orientation ) {
	if ( !g_ScriptCamera.IsEnabled() ) {
		return false;
	}
	g_ScriptCamera.GetEyeAndTarget( eye, target );
	Q_Vector forward, up;
	g_ScriptCamera.GetGroundAxes( forward, up );
	orientation.SetIdentity();
	orientation.m[0] = forward.y;
	orientation.m[1] = -forward.x;
	orientation.m[4] = forward.x;
	orientation.m[5] = forward.y;
	return true;
}

// A unit's drawn position, any other object's position; false once the handle no longer resolves.
bool ObjectPosition( uint32_t handle, Q_Vector &position, bool &isUnit ) {
	BaseObject *object = g_ObjectHandlePools.ResolveBaseObject( ObjectHandle( handle ) );
	// Set before the early return, so the flag is defined even when the handle fails; the position
	// is not.
	isUnit = false;
	if ( object == nullptr || object->IsReleased() ) {
		return false;
	}
	isUnit = object->IsUnit();
	if ( isUnit ) {
		Q_Matrix m;
		// Taken at render time, the clock both cameras also use for getTime, so a camera tracking
		// the unit matches where it is drawn.
		static_cast<Unit *>( object )->GetRenderMatrix( g_GameClock.GetRenderTime(), m );
		m.GetTranslation( position );
	} else {
		object->GetPosition( position );
	}
	return true;
}

// The report's OK: the dialog closed and the input context it held given back.
void CloseMessageReport() {
	// Undoes ShowMessageReport, which hands this function to the dialog. The pushed context and
	// this pop must stay paired, or input stays with the menus.
	g_GameInterface.PopScreen();
	g_HotkeyBinder.PopInputContext();
}

// The turn controller's front end: the game interface, the camera and the listener.
class GameFrontEnd : public TurnFrontEnd {
public:
	bool IsMenuScreenShowing() override { return g_MenuManager.IsPlainMenuState() || g_MenuManager.IsSceneMenuState(); }
	bool IsInGameMenuOpen() override { return g_GameInterface.gameMenuOpen != 0; }
	void ShowEndScreen( bool victory ) override {
		victory ? g_GameInterface.ShowVictory() : g_GameInterface.ShowDefeat();
	}
	void ShowConsoleText( int32_t textId ) override {
		Q_String text;
		// A text id that can't be resolved adds no line at all.
		if ( g_GameInterfaceServices.getMessageText != nullptr && g_GameInterfaceServices.getMessageText( textId, text ) ) {
			g_MessageOverlay.AddLine( text );
		}
	}
	void RefreshMinimap() override { g_Minimap.Refresh( false ); }
	// through the shell's entry, which the play trace follows
	void UpdateInterface( uint32_t now ) override {
		g_AppServices.updateGameInterface != nullptr ? g_AppServices.updateGameInterface( now ) : g_GameInterface.Update( now );
	}
	// Both are needed: a dialog that exists and an interface that takes input.
	bool IsGameInterfaceUp() override { return g_GameInterface.messageDialog != nullptr && g_GameInterface.inputEnabled != 0; }
	void ShowMessageReport( const Q_String &text ) override {
		// Scroll keys are dropped before the menu context takes over the input, so that no held
		// scroll carries on behind the dialog.
		g_GameCamera.ClearScrollKeys();
		g_HotkeyBinder.PushInputContext( HotkeyBinder::CONTEXT_MENUS );
		g_GameInterface.ShowMessageText( text, CloseMessageReport, false, false );
	}
	bool IsGameCameraActive() override { return g_GameCamera.IsActive(); }
	bool GetGameCameraView( Q_Vector &eye, Q_Vector &target, Q_Matrix &orientation ) override {
		return GameCameraView( eye, target, orientation );
	}
	bool GetScriptCameraView( Q_Vector &eye, Q_Vector &target, Q_Matrix &orientation ) override {
		return ScriptCameraView( eye, target, orientation );
	}
	void SetSoundListener( const Q_Vector &eye, const Q_Vector &target, const Q_Matrix & ) override {
		g_AudioManager.SetListener( eye, target );
	}
};

// Holds no state of its own. The turn controller keeps its address, which stays valid because the
// object is static.
GameFrontEnd s_FrontEnd;

} // namespace

/*
================
BindCameras
================
*/
void BindCameras() {
	GameCameraServices &c = g_GameCameraServices;
	// the clocks, the frame counter and the option the cameras read; tests put their own in place
	c.getTime = [] { return g_GameClock.GetRenderTime(); };
	c.isClockPaused = [] { return g_GameClock.IsPaused(); };
	c.getFramesPerSecond = [] { return g_PerformanceStats.frameRate.GetFramesPerSecond(); };
	c.getScrollSpeed = [] { return g_GameOptions.scrollSpeed; };
	// Reports success even when the level names no default boundary; the margins are then four
	// zeros.
	c.getMargins = []( float margins[4] ) {
		for ( int i = 0; i < 4; i++ ) {
			margins[i] = s_DefaultMargins[i];
		}
		return true;
	};
	c.canFollow = CanFollow;
	c.isScriptCameraActive = [] { return g_ScriptCamera.IsEnabled(); };
	ScriptCameraServices &sc = g_ScriptCameraServices;
	sc.getTime = [] { return g_GameClock.GetRenderTime(); };
	// Steps run on game time, while getTime above gives render time; the two are not
	// interchangeable.
	sc.getStepTime = [] { return g_GameClock.GetGameTime(); };
	sc.isClockPaused = [] { return g_GameClock.IsPaused(); };
	sc.getRenderSize = []( uint32_t &width, uint32_t &height ) {
		if ( !Q_Rasterizer::IsInitialised() ) {
			return false;
		}
		Q_Rasterizer::GetRenderAreaSize( width, height );
		return true;
	};
	sc.getGroundHeight = []( float x, float y ) {
		// The terrain's height is relative to its origin: origin z 10 and height 5 give 15.
		// Without terrain the ground lies at 0.
		return g_LevelTerrain != nullptr ? g_LevelTerrain->GetOrigin().z + g_LevelTerrain->GetHeightAt( x, y ) : 0.0f;
	};
	sc.intersectGround = []( const Q_Vector &from, const Q_Vector &to, Q_Vector &hit ) {
		return g_LevelTerrain != nullptr && g_LevelTerrain->IntersectSegment( Q_LineSegment( from, to ), hit, nullptr );
	};
	sc.getObjectPosition = ObjectPosition;
	c.resetViewStates = [] {
		if ( g_AppServices.resetViewStates != nullptr ) {
			g_AppServices.resetViewStates();
		}
	};
	c.storeLocation = []( int32_t index, const Q_Vector &location ) {
		if ( Player *p = g_PlayerManager.GetPlayer( g_PlayerManager.GetLocalPlayerSlot() ) ) {
			p->SetCameraBookmark( static_cast<uint32_t>( index ), location );
		}
	};

	AppShellServices &s = g_AppServices;
	s.applyCamera = []( bool full ) {
		if ( !g_GameCamera.HasArea() ) {
			return;
		}
		full ? g_GameCamera.ApplyFullViewport() : g_GameCamera.ApplyGameViewport();
	};
	s.updateCameras = [] {
		g_GameCamera.Update();
		g_ScriptCamera.Update();
		// The game camera's answer is fetched before the ||, so both cameras are asked on every
		// call. With the call as the right operand, a changed script view would skip it.
		const bool game = g_GameCamera.HasViewChanged();
		return g_ScriptCamera.HasViewChanged() || game;
	};
	s.isGameCameraActive = [] { return g_GameCamera.IsActive(); };
	s.isScriptCameraActive = [] { return g_ScriptCamera.IsEnabled(); };
	s.getCameraEye = []( bool game, Q_Vector &eye ) {
		// The script camera's eye is given only when it was asked for and is enabled; otherwise
		// the game camera answers.
		if ( game || !g_ScriptCamera.IsEnabled() ) {
			g_GameCamera.GetEyePosition( eye );
			return;
		}
		Q_Vector target;
		g_ScriptCamera.GetEyeAndTarget( eye, target );
	};
	s.clearScrollKeys = [] { g_GameCamera.ClearScrollKeys(); };

	g_GameInitServices.placeCamera = PlaceCamera;
	g_GameInitServices.resetCameras = ResetCameras;
	g_GameInitServices.setCameraViewport = [] { g_GameCamera.EnableGameViewport( true ); };
	g_DisplaySettingsServices.getCameraViewSize = []( uint32_t &width, uint32_t &height ) {
		if ( !g_GameCamera.HasArea() ) {
			return false;
		}
		g_GameCamera.GetViewportSize( width, height );
		return true;
	};
	g_UnitServices.stopFollowing = []( Unit *unit ) { g_GameCamera.StopFollowing( unit ); };
	g_WeatherServices.getCamera = []( Q_Vector &eye, Q_Vector &target, Q_Vector &forward, float &view ) {
		Q_Vector up;
		// An enabled script camera takes precedence, and the game camera's area doesn't matter
		// then.
		if ( g_ScriptCamera.IsEnabled() ) {
			g_ScriptCamera.GetEyeAndTarget( eye, target );
			g_ScriptCamera.GetGroundAxes( forward, up );
			view = g_ScriptCamera.GetViewExtent();
			return true;
		}
		if ( !g_GameCamera.HasArea() ) {
			return false;
		}
		g_GameCamera.GetEyeAndTarget( eye, target );
		g_GameCamera.GetGroundAxes( forward, up );
		view = g_GameCamera.GetViewExtent();
		return true;
	};
	g_ProjectileServices.isInCameraView = []( const Q_Vector &point ) {
		// Without a rasterizer there is no frustum to test, so every point counts as in view.
		return !Q_Rasterizer::IsInitialised() || Q_Rasterizer::IsPointInFrustum( point );
	};
	CatapultServices &k = g_CatapultServices;
	k.isGameCameraActive = [] { return g_GameCamera.IsActive(); };
	k.isScriptCameraActive = [] { return g_ScriptCamera.IsEnabled(); };
	k.getCameraTarget = []( bool script, Q_Vector &target ) {
		Q_Vector eye;
		// The caller picks the camera and there is no fallback: a script camera that is off gives
		// false, even if the game camera could answer.
		if ( script ) {
			if ( !g_ScriptCamera.IsEnabled() ) {
				return false;
			}
			g_ScriptCamera.GetEyeAndTarget( eye, target );
			return true;
		}
		if ( !g_GameCamera.HasArea() ) {
			return false;
		}
		g_GameCamera.GetEyeAndTarget( eye, target );
		return true;
	};
	k.isJitterActive = []( bool script ) { return script ? g_ScriptCamera.IsShaking() : g_GameCamera.IsShaking(); };
	k.startJitter = []( bool script, float seconds, int32_t mode, float magnitude ) {
		script ? g_ScriptCamera.StartJitter( seconds, mode, magnitude ) : g_GameCamera.StartJitter( seconds, mode, magnitude );
	};
	g_TurnController.SetFrontEnd( &s_FrontEnd );
}

void UnbindCameras() {
	g_TurnController.SetFrontEnd( nullptr );
	// These two tables are reset whole. The others are shared with other parts of the program, so
	// only the entries set in BindCameras are cleared; a new entry there needs its line here.
	g_GameCameraServices = GameCameraServices();
	g_ScriptCameraServices = ScriptCameraServices();
	AppShellServices &s = g_AppServices;
	s.applyCamera = nullptr;
	s.updateCameras = nullptr;
	s.isGameCameraActive = nullptr;
	s.isScriptCameraActive = nullptr;
	s.getCameraEye = nullptr;
	s.clearScrollKeys = nullptr;
	g_GameInitServices.placeCamera = nullptr;
	g_GameInitServices.resetCameras = nullptr;
	g_GameInitServices.setCameraViewport = nullptr;
	g_DisplaySettingsServices.getCameraViewSize = nullptr;
	g_UnitServices.stopFollowing = nullptr;
	g_WeatherServices.getCamera = nullptr;
	g_ProjectileServices.isInCameraView = nullptr;
	CatapultServices &k = g_CatapultServices;
	k.isGameCameraActive = nullptr;
	k.isScriptCameraActive = nullptr;
	k.getCameraTarget = nullptr;
	k.isJitterActive = nullptr;
	k.startJitter = nullptr;
}

void TearDownCameras() {
	g_ScriptCamera.Reset();
	g_GameCamera.Kill();
	// Puts the viewport back to the whole render area, since the game camera may have left a
	// smaller one set. Without a rasterizer there is nothing to restore.
	if ( Q_Rasterizer::IsInitialised() ) {
		uint32_t width = 0, height = 0;
		Q_Rasterizer::GetRenderAreaSize( width, height );
		Q_Rasterizer::SetViewport( Q_Viewport( 0, 0, width, height, 0.0f, 1.0f ) );
	}
}
