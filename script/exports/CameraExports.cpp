/*
 * Turns the camera calls of battle scripts into ScriptCameraCommand records and passes them to the
 * camera hook in g_ScriptServices. Each export checks its numbers and handles, and small helpers
 * fill the record and send it. Two cameras are addressed through the same hook: the script camera
 * for locks, follows and paths, and the game camera for targets and scrolling. Cinematic mode also
 * switches user control and can park the calling script until the transition is done. Enabling and
 * disabling the script camera must come in pairs for the game speed to return to what it was.
 */
#include "app/ObjectHandlePools.h"
#include "app/TurnController.h"
#include "base/Q_String.h"
#include "base/Q_Vector.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptEvent.h"
#include "script/ScriptExportSupport.h"
#include "script/ScriptManager.h"
#include "script/ScriptServices.h"
#include "script/ScriptThreadScheduler.h"
#include "units/Unit.h"
#include "world/CameraPath.h"
#include "world/Object.h"
#include "world/ObjectManager.h"

/*
===============================================================================

	Camera exports

	The cameras are presentation and are reached through g_ScriptServices;
	what the simulation keeps of them is the interface's: the script-camera
	flag with the saved game-speed index, and the cinematic-mode flag. The
	script camera applies the duration rules itself (1 ms at least for locks
	and follows, 0 at once for moves, releases and restores).

===============================================================================
*/

namespace {

// An index for the turn controller's requested speed, not a factor.
constexpr int32_t CINEMATIC_GAME_SPEED = 4;
constexpr float	  MAX_SHAKE = 10.0f;

// The one way out to the camera. Without a hook the command is dropped, while flags and game speed
// set by the callers still change.
void Send( const ScriptCameraCommand &c ) {
	if ( g_ScriptServices.camera != nullptr ) {
		g_ScriptServices.camera( c );
	}
}

// For commands that carry nothing but their op.
void SendOp( int32_t op ) {
	ScriptCameraCommand c;
	c.op = op;
	Send( c );
}

// A duration that is not finite drops the whole command. Callers that must not lose it, such as
// the cinematic-mode pair, replace the duration beforehand.
void SendTimed( int32_t op, float seconds ) {
	if ( !ScriptFinite( seconds ) ) {
		return;
	}
	ScriptCameraCommand c;
	c.op = op;
	c.seconds = seconds;
	Send( c );
}

// Serves absolute points and relative offsets alike; the op decides how x, y and z are read.
void SendPoint( int32_t op, float x, float y, float z, float seconds ) {
	if ( !ScriptFinite( x, y ) || !ScriptFinite( z, seconds ) ) {
		return;
	}
	ScriptCameraCommand c;
	c.op = op;
	c.x = x;
	c.y = y;
	c.z = z;
	c.seconds = seconds;
	Send( c );
}

// The value carries the height for the ground variants and stays 0 for the others.
void SendObject( int32_t op, uint32_t object, float seconds, float value = 0.0f ) {
	if ( !ScriptFinite( seconds, value ) ) {
		return;
	}
	ScriptCameraCommand c;
	c.op = op;
	c.object = object;
	c.seconds = seconds;
	c.value = value;
	Send( c );
}

// Shared by both cameras, which differ in the op. The mode is 0 for full, 1 for fade in, 2 for
// fade out and 3 for both.
void Shake( int32_t op, int32_t mode, float seconds, float magnitude ) {
	if ( !ScriptFinite( seconds, magnitude ) ) {
		return;
	}
	ScriptCameraCommand c;
	c.op = op;
	c.mode = mode;
	c.seconds = seconds;
	// Held between 0 and MAX_SHAKE, so -3 gives 0 and 25 gives 10. NaN would slip past both
	// comparisons, which is why the finite test comes first.
	c.value = magnitude < 0.0f ? 0.0f : ( magnitude > MAX_SHAKE ? MAX_SHAKE : magnitude );
	Send( c );
}

bool IsLiveUnit( uint32_t id ) {
	return ScriptResolveUnit( id ) != nullptr;
}

// Dead buildings are refused, so the camera is not sent to a building that has been destroyed but
// still resolves.
Building *LiveBuilding( uint32_t id ) {
	Building *b = g_BuildingManager.Resolve( ObjectHandle( id ) );
	return b != nullptr && !b->IsDead() ? b : nullptr;
}

// Stricter than the building lookup: the object must be neither dead nor released.
Object *LiveObject( uint32_t id ) {
	Object *o = g_ObjectManager.Resolve( ObjectHandle( id ) );
	return o != nullptr && !o->IsDead() && !o->IsReleased() ? o : nullptr;
}

// The game camera's scroll toward (x, y): at once for 0 s, else queued.
void ScrollTo( float x, float y, float seconds ) {
	// Checked before the cancel below, so a call with bad numbers leaves a running scroll
	// undisturbed.
	if ( !ScriptFinite( x, y ) || !ScriptFinite( seconds ) ) {
		return;
	}
	// Scrolls with a duration are queued, so the old ones are dropped first; otherwise the new
	// scroll would wait behind them.
	SendOp( GAME_CAMERA_CANCEL_SCROLL );
	ScriptCameraCommand c;
	c.op = GAME_CAMERA_SCROLL_TO;
	c.x = x;
	c.y = y;
	c.seconds = seconds;
	Send( c );
}

// Parks the calling script until the letterbox has settled (at once during a skip).
void WaitForTransition() {
	// The event is handed to the scheduler and not deleted here.
	ScriptEvent *e = new ScriptEvent;
	// The parameter writer is shared by all events. This event has no parameters, so the writer is
	// reset before SetParams to keep out values written for an earlier one.
	g_ScriptEventParams.ResetWrite();
	e->SetParams( BSE_CINEMATIC_TRANSITION_DONE );
	g_ScriptThreadScheduler.Park( e );
}

} // namespace

/*
================
BattleScriptInterface::CameraEnable

The game speed is saved once, however often the camera is enabled.
================
*/
void BattleScriptInterface::CameraEnable() {
	// Without this test a second call would save the cinematic speed over the player's own. With
	// speed 2, two enables and one disable bring back 2; unguarded, the game would stay at 4.
	if ( scriptCameraActive == 0 ) {
		scriptCameraActive = 1;
		savedGameSpeed = static_cast<uint32_t>( g_TurnController.GetRequestedSpeed() );
		g_TurnController.RequestSpeed( CINEMATIC_GAME_SPEED );
	}
	// Sent on every call, even when the flag is already set, so a repeated enable still reaches
	// the camera.
	SendOp( SCRIPT_CAMERA_ENABLE );
}

void BattleScriptInterface::CameraDisable() {
	// A disable without an earlier enable leaves the speed alone, since savedGameSpeed then holds
	// nothing that belongs to this call.
	if ( scriptCameraActive != 0 ) {
		scriptCameraActive = 0;
		g_TurnController.RequestSpeed( static_cast<int32_t>( savedGameSpeed ) );
	}
	SendOp( SCRIPT_CAMERA_DISABLE );
}

void BattleScriptInterface::CameraEnterCinematicMode( float seconds, bool wait ) {
	if ( !ScriptFinite( seconds ) ) {
		// A bad duration becomes 0 instead of ending the call. SendTimed would drop the command,
		// and the player would have lost control without the cinematic view ever starting.
		seconds = 0.0f;
	}
	DisableUserControl();
	if ( g_ScriptServices.deselectAll != nullptr ) {
		g_ScriptServices.deselectAll();
	}
	SendOp( GAME_CAMERA_CANCEL_SCROLL );
	SendTimed( SCRIPT_CAMERA_ENTER_CINEMATIC, seconds );
	// The flag is set before the script is parked, so whoever reads it during the wait already
	// sees cinematic mode.
	cinematicMode = 1;
	if ( wait ) {
		WaitForTransition();
	}
}

// The restore opens the letterbox at once, so a wait ends at the next step that asks.
void BattleScriptInterface::CameraExitCinematicMode( float seconds, bool wait ) {
	// As on entering, a bad duration must not swallow the command, or the cinematic view would
	// stay while user control is back.
	if ( !ScriptFinite( seconds ) ) {
		seconds = 0.0f;
	}
	cinematicMode = 0;
	EnableUserControl();
	SendOp( GAME_CAMERA_CANCEL_SCROLL );
	SendTimed( SCRIPT_CAMERA_EXIT_CINEMATIC, seconds );
	// Restores the script camera at once, whatever duration was given for leaving.
	CameraRestore( 0.0f );
	if ( wait ) {
		WaitForTransition();
	}
}

// Units, buildings and objects share the lock op; the handle in the command tells the camera which
// one is meant. Each export checks its own kind first, because the command does not carry the
// kind.
void BattleScriptInterface::CameraLockUnit( unsigned int unitId, float seconds ) {
	if ( IsLiveUnit( unitId ) ) {
		SendObject( SCRIPT_CAMERA_LOCK, unitId, seconds );
	}
}

// Passes the height in the command's value field, as CameraFollowUnitGround does.
void BattleScriptInterface::CameraLockUnitGround( unsigned int unitId, float seconds, float height ) {
	if ( IsLiveUnit( unitId ) ) {
		SendObject( SCRIPT_CAMERA_LOCK_GROUND, unitId, seconds, height );
	}
}

void BattleScriptInterface::CameraLockBuilding( unsigned int buildingId, float seconds ) {
	if ( LiveBuilding( buildingId ) != nullptr ) {
		SendObject( SCRIPT_CAMERA_LOCK, buildingId, seconds );
	}
}

void BattleScriptInterface::CameraLockObject( unsigned int objectId, float seconds ) {
	if ( LiveObject( objectId ) != nullptr ) {
		SendObject( SCRIPT_CAMERA_LOCK, objectId, seconds );
	}
}

void BattleScriptInterface::CameraLockPosition( float x, float y, float z, float seconds ) {
	SendPoint( SCRIPT_CAMERA_LOCK_POSITION, x, y, z, seconds );
}

void BattleScriptInterface::CameraUnlock( float seconds ) {
	SendTimed( SCRIPT_CAMERA_UNLOCK, seconds );
}

// A unit is faced by handle, while buildings and objects are faced at the position they have now.
void BattleScriptInterface::CameraFaceUnit( unsigned int unitId, float seconds ) {
	if ( IsLiveUnit( unitId ) ) {
		SendObject( SCRIPT_CAMERA_FACE_OBJECT, unitId, seconds );
	}
}

void BattleScriptInterface::CameraFaceBuilding( unsigned int buildingId, float seconds ) {
	if ( Building *b = LiveBuilding( buildingId ) ) {
		Q_Vector p;
		b->GetPosition( p );
		// Only the coordinates are sent, so the view stays on this point even if the building is
		// gone later.
		CameraFacePosition( p.x, p.y, p.z, seconds );
	}
}

void BattleScriptInterface::CameraFaceObject( unsigned int objectId, float seconds ) {
	if ( Object *o = LiveObject( objectId ) ) {
		Q_Vector p;
		o->GetPosition( p );
		CameraFacePosition( p.x, p.y, p.z, seconds );
	}
}

void BattleScriptInterface::CameraFacePosition( float x, float y, float z, float seconds ) {
	SendPoint( SCRIPT_CAMERA_FACE_POSITION, x, y, z, seconds );
}

void BattleScriptInterface::CameraMoveTo( float x, float y, float z, float seconds ) {
	SendPoint( SCRIPT_CAMERA_MOVE_TO, x, y, z, seconds );
}

// The three numbers are offsets, sent in the same fields that CameraMoveTo uses for a position.
void BattleScriptInterface::CameraMoveRel( float dx, float dy, float dz, float seconds ) {
	SendPoint( SCRIPT_CAMERA_MOVE_REL, dx, dy, dz, seconds );
}

void BattleScriptInterface::CameraFollowUnit( unsigned int unitId, float seconds ) {
	if ( IsLiveUnit( unitId ) ) {
		SendObject( SCRIPT_CAMERA_FOLLOW, unitId, seconds );
	}
}

void BattleScriptInterface::CameraFollowUnitGround( unsigned int unitId, float seconds, float height ) {
	if ( IsLiveUnit( unitId ) ) {
		SendObject( SCRIPT_CAMERA_FOLLOW_GROUND, unitId, seconds, height );
	}
}

// Fills the command itself, because it needs both a handle and an offset; SendObject has no offset
// and SendPoint has no handle.
void BattleScriptInterface::CameraFollowUnitRel( unsigned int unitId, float dx, float dy, float dz, float seconds ) {
	if ( !IsLiveUnit( unitId ) || !ScriptFinite( dx, dy ) || !ScriptFinite( dz, seconds ) ) {
		return;
	}
	ScriptCameraCommand c;
	c.op = SCRIPT_CAMERA_FOLLOW_REL;
	c.object = unitId;
	c.x = dx;
	c.y = dy;
	c.z = dz;
	c.seconds = seconds;
	Send( c );
}

void BattleScriptInterface::CameraFollowObject( unsigned int objectId, float seconds ) {
	if ( LiveObject( objectId ) != nullptr ) {
		SendObject( SCRIPT_CAMERA_FOLLOW, objectId, seconds );
	}
}

// The offset form for objects differs from the unit form only in the liveness test; both send the
// same op.
void BattleScriptInterface::CameraFollowObjectRel( unsigned int objectId, float dx, float dy, float dz, float seconds ) {
	if ( LiveObject( objectId ) == nullptr || !ScriptFinite( dx, dy ) || !ScriptFinite( dz, seconds ) ) {
		return;
	}
	ScriptCameraCommand c;
	c.op = SCRIPT_CAMERA_FOLLOW_REL;
	c.object = objectId;
	c.x = dx;
	c.y = dy;
	c.z = dz;
	c.seconds = seconds;
	Send( c );
}

void BattleScriptInterface::CameraUnfollow( float seconds ) {
	SendTimed( SCRIPT_CAMERA_UNFOLLOW, seconds );
}

void BattleScriptInterface::CameraRestore( float seconds ) {
	SendTimed( SCRIPT_CAMERA_RESTORE, seconds );
}

// A name that is not found gives both points at the origin.
void BattleScriptInterface::CameraMoveToCamWaypoint( const Q_String &name, float seconds, bool moveEye, bool faceTarget ) {
	Q_Vector eye( 0.0f, 0.0f, 0.0f ), target( 0.0f, 0.0f, 0.0f );
	g_ScriptManager.GetCameraWaypoint( name, eye, target );
	// The two flags are independent: with both set the camera moves and turns over the same time,
	// and with neither set nothing is sent.
	if ( moveEye ) {
		CameraMoveTo( eye.x, eye.y, eye.z, seconds );
	}
	if ( faceTarget ) {
		CameraFacePosition( target.x, target.y, target.z, seconds );
	}
}

// Takes both the duration and the orientation flag from the path itself. An unknown name sends
// nothing, so a path already running goes on.
void BattleScriptInterface::CameraFollowPath( const Q_String &name ) {
	if ( const CameraPath *path = g_ScriptManager.FindCameraPath( name ) ) {
		ScriptCameraCommand c;
		c.op = SCRIPT_CAMERA_FOLLOW_PATH;
		c.path = path;
		// A path without a positive duration is sent with 0, since casting a negative one would
		// give a run of many days.
		c.ms = path->duration > 0 ? static_cast<uint32_t>( path->duration ) : 0u;
		c.flag = path->orientation;
		Send( c );
	}
}

// Keeps the path's own duration but lets the script choose the flag.
void BattleScriptInterface::CameraFollowPath( const Q_String &name, bool flag ) {
	if ( const CameraPath *path = g_ScriptManager.FindCameraPath( name ) ) {
		ScriptCameraCommand c;
		c.op = SCRIPT_CAMERA_FOLLOW_PATH;
		c.path = path;
		c.ms = path->duration > 0 ? static_cast<uint32_t>( path->duration ) : 0u;
		c.flag = flag;
		Send( c );
	}
}

void BattleScriptInterface::CameraFollowPath( const Q_String &name, float seconds, bool flag ) {
	const CameraPath *path = g_ScriptManager.FindCameraPath( name );
	if ( path == nullptr || !ScriptFinite( seconds ) ) {
		return;
	}
	ScriptCameraCommand c;
	c.op = SCRIPT_CAMERA_FOLLOW_PATH;
	c.path = path;
	// Subtracting the end of a zero-second timer leaves the bare length, converted by the same
	// rule as script timers. If the ends are 7500 and 5000, the path gets 2500 ms.
	c.ms = ScriptTimerEnd( seconds ) - ScriptTimerEnd( 0.0f );
	c.flag = flag;
	Send( c );
}

void BattleScriptInterface::CameraAbortPath() {
	SendOp( SCRIPT_CAMERA_ABORT_PATH );
}

// The four jitter calls differ only in the mode number passed to Shake.
void BattleScriptInterface::CameraJitterFull( float seconds, float magnitude ) {
	Shake( SCRIPT_CAMERA_JITTER, 0, seconds, magnitude );
}

void BattleScriptInterface::CameraJitterFadeIn( float seconds, float magnitude ) {
	Shake( SCRIPT_CAMERA_JITTER, 1, seconds, magnitude );
}

void BattleScriptInterface::CameraJitterFadeOut( float seconds, float magnitude ) {
	Shake( SCRIPT_CAMERA_JITTER, 2, seconds, magnitude );
}

void BattleScriptInterface::CameraJitterFadeBoth( float seconds, float magnitude ) {
	Shake( SCRIPT_CAMERA_JITTER, 3, seconds, magnitude );
}

void BattleScriptInterface::GameCameraSetTarget( float x, float y ) {
	if ( !ScriptFinite( x, y ) ) {
		return;
	}
	// A scroll still under way would go on moving the camera away from the new target, so it is
	// cancelled first.
	SendOp( GAME_CAMERA_CANCEL_SCROLL );
	ScriptCameraCommand c;
	c.op = GAME_CAMERA_SET_TARGET;
	c.x = x;
	c.y = y;
	Send( c );
}

// Reads the unit's position once; the game camera does not follow the unit afterwards.
void BattleScriptInterface::GameCameraMoveToUnit( unsigned int unitId ) {
	if ( Unit *u = ScriptResolveUnit( unitId ) ) {
		Q_Vector p;
		u->GetPosition( p );
		GameCameraSetTarget( p.x, p.y );
	}
}

void BattleScriptInterface::GameCameraMoveToBuilding( unsigned int buildingId ) {
	if ( Building *b = LiveBuilding( buildingId ) ) {
		Q_Vector p;
		b->GetPosition( p );
		GameCameraSetTarget( p.x, p.y );
	}
}

// Enabling and disabling use one op and differ in its flag.
void BattleScriptInterface::GameCameraEnableScrolling() {
	ScriptCameraCommand c;
	c.op = GAME_CAMERA_USER_SCROLLING;
	c.flag = true;
	Send( c );
}

void BattleScriptInterface::GameCameraDisableScrolling() {
	ScriptCameraCommand c;
	c.op = GAME_CAMERA_USER_SCROLLING;
	c.flag = false;
	Send( c );
}

void BattleScriptInterface::GameCameraScrollToLocation( float x, float y, float seconds ) {
	ScrollTo( x, y, seconds );
}

// Scrolls to where the unit stands at the time of the call; if it walks on, the camera still ends
// at the old place.
void BattleScriptInterface::GameCameraScrollToUnit( unsigned int unitId, float seconds ) {
	if ( Unit *u = ScriptResolveUnit( unitId ) ) {
		Q_Vector p;
		u->GetPosition( p );
		ScrollTo( p.x, p.y, seconds );
	}
}

void BattleScriptInterface::GameCameraScrollToBuilding( unsigned int buildingId, float seconds ) {
	if ( Building *b = LiveBuilding( buildingId ) ) {
		Q_Vector p;
		b->GetPosition( p );
		ScrollTo( p.x, p.y, seconds );
	}
}

// The waypoint's height is dropped, as the game camera is steered by x and y alone.
void BattleScriptInterface::GameCameraScrollToWayPoint( unsigned int waypoint, float seconds ) {
	float x, y, z;
	GetWaypoint( waypoint, x, y, z );
	ScrollTo( x, y, seconds );
}

void BattleScriptInterface::GameCameraScrollToCamWayPoint( const Q_String &name, float seconds ) {
	Q_Vector eye( 0.0f, 0.0f, 0.0f ), target( 0.0f, 0.0f, 0.0f );
	g_ScriptManager.GetCameraWaypoint( name, eye, target );
	// Only the target point is used, not the eye. Both start at the origin, so an unknown name
	// scrolls to (0, 0).
	ScrollTo( target.x, target.y, seconds );
}

// The game camera's jitters use the same modes and the same magnitude limit as the script
// camera's.
void BattleScriptInterface::GameCameraJitterFull( float seconds, float magnitude ) {
	Shake( GAME_CAMERA_JITTER, 0, seconds, magnitude );
}

void BattleScriptInterface::GameCameraJitterFadeIn( float seconds, float magnitude ) {
	Shake( GAME_CAMERA_JITTER, 1, seconds, magnitude );
}

void BattleScriptInterface::GameCameraJitterFadeOut( float seconds, float magnitude ) {
	Shake( GAME_CAMERA_JITTER, 2, seconds, magnitude );
}

void BattleScriptInterface::GameCameraJitterFadeBoth( float seconds, float magnitude ) {
	Shake( GAME_CAMERA_JITTER, 3, seconds, magnitude );
}

void BattleScriptInterface::GameCameraResetUserScrollWithKeyboardFlag() {
	SendOp( GAME_CAMERA_RESET_KEY_SCROLL );
}

void BattleScriptInterface::GameCameraResetUserClickOnMinimapFlag() {
	SendOp( GAME_CAMERA_RESET_MINIMAP_CLICK );
}

void BattleScriptInterface::CameraSetFarClipPlane( float farPlane ) {
	if ( !ScriptFinite( farPlane ) ) {
		return;
	}
	ScriptCameraCommand c;
	c.op = CAMERA_SET_FAR_CLIP;
	c.value = farPlane;
	Send( c );
}

// A query needs its answer at once, so it uses a hook of its own instead of a command. Without the
// hook the output is set to 0.
void BattleScriptInterface::CameraGetFarClipPlane( float &farPlane ) {
	farPlane = g_ScriptServices.getFarClipPlane != nullptr ? g_ScriptServices.getFarClipPlane() : 0.0f;
}

unsigned int BattleScriptInterface::GetCameraBoundaryID( const Q_String &name ) {
	return static_cast<unsigned int>( g_ScriptManager.GetCameraBoundaryID( name ) );
}

// The same lookup for scripts that take the result through an output argument.
void BattleScriptInterface::GetCameraBoundaryID( const Q_String &name, unsigned int &id ) {
	id = GetCameraBoundaryID( name );
}

void BattleScriptInterface::SetActiveCameraBoundary( unsigned int id ) {
	g_ScriptManager.SetActiveCameraBoundary( id );
}

// The default boundary is looked up by name on each call, so no id has to be remembered. The name
// must match the one in the map's data exactly as the script manager compares it.
void BattleScriptInterface::ResetCameraBoundary() {
	Q_String name;
	name.AssignNarrow( "DEFAULT_CAMERA_BOUNDARY" );
	SetActiveCameraBoundary( GetCameraBoundaryID( name ) );
}
