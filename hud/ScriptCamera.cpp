/*
 * Moves a scripted view by goals with a time left and shows the result through the rasterizer. The
 * order methods mostly record a goal and its time; a face, move or restore of zero seconds sets
 * the view at once and raises snapped instead. Update then reads back the view last set, lets one
 * step per kind of motion change eye and lookAt, smooths the result, takes the velocities from it
 * and sets the new view. Orders that steer the same point clear each other first. Times are kept
 * in whole milliseconds.
 */
#include "hud/ScriptCamera.h"

#include "app/GameClock.h"
#include "base/Q_Math.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Random.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "world/CameraPath.h"

#include <cmath>

ScriptCameraServices g_ScriptCameraServices = {};
ScriptCamera		 g_ScriptCamera;

namespace {

constexpr uint32_t FILTER_WINDOW = 5;
const Q_Vector	   ZERO( 0.0f, 0.0f, 0.0f, 1.0f );
const Q_Vector	   UP( 0.0f, 0.0f, 1.0f, 1.0f );

// Drops the fraction: 2.5 s gives 2500, 0.0005 s gives 0. The test is written as not-at-least-one
// so that a NaN lands on 0 too, together with negative times.
uint32_t Milliseconds( float seconds ) {
	const float ms = seconds * 1000.0f;
	if ( !( ms >= 1.0f ) ) {
		return 0;
	}
	// 4294967040 is the largest float below 2^32. Anything from there up is cut to that value,
	// since converting a float outside the range of uint32_t is undefined.
	return ms < 4294967040.0f ? static_cast<uint32_t>( ms ) : 0xFFFFFF00u;
}

// Keeps a lock, face or follow of no time pending until the next update: 1 ms is used up by the
// first frame that has any time in it, which then lands on the goal.
uint32_t AtLeastOne( uint32_t ms ) {
	return ms < 1 ? 1 : ms;
}

Q_Vector Lerp( const Q_Vector &from, const Q_Vector &to, float f ) {
	f = ClampFloat( f, 0.0f, 1.0f );
	return Q_Vector( from.x + ( to.x - from.x ) * f, from.y + ( to.y - from.y ) * f, from.z + ( to.z - from.z ) * f, 1.0f );
}

bool Same( const Q_Vector &a, const Q_Vector &b ) {
	return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Guards the orders: a NaN taken as a goal would pass through Lerp into the view and be read back
// on the next frame.
bool Finite( float x, float y, float z ) {
	return std::isfinite( x ) && std::isfinite( y ) && std::isfinite( z );
}

} // namespace

ScriptCamera::ScriptCamera() {
	Reset();
}

/*
================
ScriptCamera::Reset
================
*/
void ScriptCamera::Reset() {
	enabled = snapped = viewChanged = letterboxChanged = false;
	lastUpdate = 0;
	eye = lookAt = viewEye = viewLookAt = ZERO;
	up = viewUp = UP;
	lookVelocity = eyeVelocity = ZERO;
	lockFlag = positionLockFlag = lockRelease = groundFlag = false;
	groundOffset = 0.0f;
	lockTime = 0;
	lockedObject = NO_OBJECT;
	lockPosition = ZERO;
	pathFlag = false;
	path = nullptr;
	pathStart = pathDuration = 0;
	pathOrientation = true;
	faceTime = moveTime = 0;
	faceGoal = moveGoal = ZERO;
	followRelease = false;
	followTime = 0;
	followedObject = NO_OBJECT;
	followOffset = ZERO;
	for ( Q_RunningAverage &f : filters ) {
		f.Reset();
		f.SetWindow( FILTER_WINDOW );
	}
	restoreTime = 0;
	letterboxStart = letterboxEnd = 0;
	letterboxFrom = letterboxTarget = pictureHeight = 0;
	shake.Clear();
	shakeOffset = ZERO;
	restEye = restLookAt = restUp = ZERO;
}

uint32_t ScriptCamera::Now() const {
	return g_ScriptCameraServices.getTime != nullptr ? g_ScriptCameraServices.getTime() : g_GameClock.GetRenderTime();
}

void ScriptCamera::GetRenderSize( uint32_t &width, uint32_t &height ) const {
	width = height = 0;
	if ( g_ScriptCameraServices.getRenderSize != nullptr && g_ScriptCameraServices.getRenderSize( width, height ) ) {
		return;
	}
	if ( Q_Rasterizer::IsInitialised() ) {
		Q_Rasterizer::GetRenderAreaSize( width, height );
	}
}

// With a device the view is read back from it, so a motion starts from whatever view was set there
// last, by this camera or by other code.
void ScriptCamera::GetRememberedView( Q_Vector &e, Q_Vector &l, Q_Vector &u ) const {
	if ( Q_Rasterizer::IsInitialised() ) {
		Q_Rasterizer::GetViewVectors( e, l, u );
		return;
	}
	e = viewEye;
	l = viewLookAt;
	u = viewUp;
}

void ScriptCamera::SetView( const Q_Vector &e, const Q_Vector &l, const Q_Vector &u ) {
	viewEye = e;
	viewLookAt = l;
	viewUp = u;
	if ( Q_Rasterizer::IsInitialised() ) {
		Q_Rasterizer::SetViewMatrix( e, l, Q_Vector( u.x, u.y, u.z, 0.0f ) );
	}
}

// False for NO_OBJECT, without a service or when the service refuses the handle. Callers take that
// as a lost object and drop their motion.
bool ScriptCamera::ObjectGoal( uint32_t object, Q_Vector &goal, bool &isUnit ) const {
	isUnit = false;
	return object != NO_OBJECT && g_ScriptCameraServices.getObjectPosition != nullptr &&
		   g_ScriptCameraServices.getObjectPosition( object, goal, isUnit );
}

/*
================
ScriptCamera::Enable / Disable
================
*/
void ScriptCamera::Enable() {
	enabled = true;
	lastUpdate = Now();
	uint32_t width = 0, height = 0;
	GetRenderSize( width, height );
	pictureHeight = letterboxTarget = height;
	GetRememberedView( eye, lookAt, up );
	viewEye = eye;
	viewLookAt = lookAt;
	viewUp = up;
}

// Ends the motions and leaves the last view standing. With the path gone and letterboxEnd at 0,
// IsPathDoneAt and IsLetterboxSettledAt both answer true, so a script waiting on either is not
// held up.
void ScriptCamera::Disable() {
	enabled = viewChanged = letterboxChanged = false;
	ClearFace();
	ClearFollow();
	StopPath();
	ClearJitter();
	ClearLock();
	ClearMove();
	restoreTime = 0;
	letterboxStart = letterboxEnd = 0;
}

// Takes the ground height down as well. groundFlag and groundOffset also serve UpdateFollow, so
// clearing a lock ends the ground height of a follow too.
void ScriptCamera::ClearLock() {
	lockFlag = positionLockFlag = lockRelease = groundFlag = false;
	groundOffset = 0.0f;
	lockTime = 0;
	lockedObject = NO_OBJECT;
	lockPosition = ZERO;
}

void ScriptCamera::ClearFace() {
	faceTime = 0;
	faceGoal = ZERO;
}

void ScriptCamera::ClearMove() {
	moveTime = 0;
	moveGoal = ZERO;
}

void ScriptCamera::ClearFollow() {
	followRelease = false;
	followTime = 0;
	followedObject = NO_OBJECT;
	followOffset = ZERO;
}

void ScriptCamera::ClearJitter() {
	shake.Clear();
	shakeOffset = ZERO;
}

void ScriptCamera::StopPath() {
	pathFlag = false;
	path = nullptr;
	pathStart = pathDuration = 0;
	pathOrientation = true;
}

/*
================
ScriptCamera operations
================
*/
void ScriptCamera::Lock( uint32_t object, float seconds ) {
	ClearFace();
	const uint32_t t = Milliseconds( seconds );
	if ( object != NO_OBJECT ) {
		ClearLock();
		lockFlag = true;
		lockTime = AtLeastOne( t );
		lockedObject = object;
		return;
	}
	if ( t == 0 || !IsLocked() ) {
		ClearLock();
		return;
	}
	// The lock flags stay set during the fade, so IsLocked still answers true and UpdateLock can
	// still drop the lock early if the object is gone.
	lockRelease = true;
	lockTime = t;
}

void ScriptCamera::LockGround( uint32_t object, float seconds, float height ) {
	Lock( object, seconds );
	if ( object != NO_OBJECT && std::isfinite( height ) ) {
		groundFlag = true;
		groundOffset = height;
	}
}

void ScriptCamera::LockPosition( float x, float y, float z, float seconds ) {
	if ( !Finite( x, y, z ) ) {
		return;
	}
	ClearFace();
	ClearLock();
	positionLockFlag = true;
	lockTime = AtLeastOne( Milliseconds( seconds ) );
	lockPosition = Q_Vector( x, y, z );
}

void ScriptCamera::FaceObject( uint32_t object, float seconds ) {
	Q_Vector p;
	bool	 unit = false;
	if ( !ObjectGoal( object, p, unit ) ) {
		ClearFace();
		return;
	}
	FacePosition( p.x, p.y, p.z, seconds );
}

void ScriptCamera::FacePosition( float x, float y, float z, float seconds ) {
	if ( !Finite( x, y, z ) ) {
		return;
	}
	ClearLock();
	if ( seconds != 0.0f ) {
		faceTime = AtLeastOne( Milliseconds( seconds ) );
		faceGoal = Q_Vector( x, y, z );
		return;
	}
	Q_Vector e, l, u;
	GetRememberedView( e, l, u );
	SetView( e, Q_Vector( x, y, z ), UP );
	// The view was set outside Update, which would see no difference on the next frame; this makes
	// it report the change.
	snapped = true;
	ClearFace();
}

void ScriptCamera::MoveTo( float x, float y, float z, float seconds ) {
	if ( !Finite( x, y, z ) ) {
		return;
	}
	ClearFollow();
	StopPath();
	if ( seconds != 0.0f ) {
		moveTime = Milliseconds( seconds );
		moveGoal = Q_Vector( x, y, z );
		return;
	}
	Q_Vector e, l, u;
	GetRememberedView( e, l, u );
	SetView( Q_Vector( x, y, z ), l, UP );
	snapped = true;
}

void ScriptCamera::MoveRel( float dx, float dy, float dz, float seconds ) {
	Q_Vector e, l, u;
	GetRememberedView( e, l, u );
	MoveTo( e.x + dx, e.y + dy, e.z + dz, seconds );
}

// Keeps the present distance and angle: an eye at (10, 0, 20) looking at (4, 0, 0) gives the
// offset (6, 0, 20), which is then held from the object's position.
void ScriptCamera::Follow( uint32_t object, float seconds ) {
	StopPath();
	Q_Vector e, l, u;
	GetRememberedView( e, l, u );
	FollowRel( object, e.x - l.x, e.y - l.y, e.z - l.z, seconds );
}

void ScriptCamera::FollowRel( uint32_t object, float dx, float dy, float dz, float seconds ) {
	if ( !Finite( dx, dy, dz ) ) {
		return;
	}
	ClearMove();
	StopPath();
	const uint32_t t = Milliseconds( seconds );
	if ( object != NO_OBJECT ) {
		ClearFollow();
		followTime = AtLeastOne( t );
		followedObject = object;
		followOffset = Q_Vector( dx, dy, dz );
		return;
	}
	if ( t == 0 || followedObject == NO_OBJECT ) {
		ClearFollow();
		return;
	}
	followRelease = true;
	followTime = t;
}

void ScriptCamera::FollowGround( uint32_t object, float seconds, float height ) {
	Follow( object, seconds );
	if ( std::isfinite( height ) ) {
		groundFlag = true;
		groundOffset = height;
	}
}

// A null path just stops the one running. The path is kept by pointer and read on later frames, so
// it must outlive its flight.
void ScriptCamera::FollowPath( const CameraPath *newPath, uint32_t duration, bool orientation ) {
	ClearMove();
	ClearFollow();
	StopPath();
	ClearJitter();
	if ( newPath == nullptr ) {
		return;
	}
	pathFlag = true;
	path = newPath;
	pathDuration = duration;
	pathOrientation = orientation;
	// Stamped with the step's time, not the frame's, so the end that IsPathDoneAt works out is the
	// same at any frame rate.
	pathStart = g_ScriptCameraServices.getStepTime != nullptr ? g_ScriptCameraServices.getStepTime() : g_GameClock.GetGameTime();
}

void ScriptCamera::Restore( float seconds ) {
	ClearLock();
	ClearFace();
	ClearMove();
	ClearFollow();
	StopPath();
	ClearJitter();
	ExitCinematicMode( seconds );
	const uint32_t t = Milliseconds( seconds );
	if ( t != 0 ) {
		restoreTime = t;
		return;
	}
	Q_Vector e, l;
	g_GameCamera.GetEyeAndTarget( e, l );
	SetView( e, l, UP );
	snapped = true;
}

/*
================
ScriptCamera::EnterCinematicMode

The time is the share of the way still to go: half-way there, half the time.
================
*/
void ScriptCamera::StartLetterbox( float seconds, uint32_t target, float fraction ) {
	const uint32_t now = Now();
	letterboxStart = now;
	// With 2 s for the whole way and a fraction of 0.5 the end lies 1000 ms ahead. A NaN or
	// infinity in either counts as 0, which makes the change a jump.
	const float span = ( std::isfinite( seconds ) && seconds > 0.0f ? seconds : 0.0f ) * ( std::isfinite( fraction ) ? fraction : 0.0f );
	letterboxEnd = now + Milliseconds( span );
	letterboxFrom = pictureHeight;
	letterboxTarget = target;
	letterboxChanged = true;
	if ( !( span > 0.0f ) || letterboxEnd == letterboxStart ) {
		pictureHeight = target;
	}
}

void ScriptCamera::EnterCinematicMode( float seconds ) {
	uint32_t width = 0, height = 0;
	GetRenderSize( width, height );
	const float	   H = static_cast<float>( height );
	const float	   b = static_cast<float>( width ) / CINEMATIC_ASPECT;
	const uint32_t target = b > 0.0f ? static_cast<uint32_t>( b ) : 0;
	// A screen that already has the cinematic shape has no way to go, and H - b would divide by
	// zero below.
	if ( H == b ) {
		pictureHeight = letterboxTarget = target;
		letterboxChanged = true;
		return;
	}
	// On 1920 x 1440 the cinematic height is 1080; with the picture at 1260, (1260 - 1080) / (1440
	// - 1080) = 0.5 of the way is left.
	StartLetterbox( seconds, target, ( static_cast<float>( pictureHeight ) - b ) / ( H - b ) );
}

void ScriptCamera::ExitCinematicMode( float seconds ) {
	uint32_t width = 0, height = 0;
	GetRenderSize( width, height );
	const float H = static_cast<float>( height );
	const float b = static_cast<float>( width ) / CINEMATIC_ASPECT;
	if ( H == b ) {
		pictureHeight = letterboxTarget = height;
		letterboxChanged = true;
		return;
	}
	StartLetterbox( seconds, height, ( H - static_cast<float>( pictureHeight ) ) / ( H - b ) );
}

void ScriptCamera::StartJitter( float seconds, int32_t mode, float magnitude ) {
	if ( !enabled ) {
		return;
	}
	shake.Start( seconds, mode, magnitude, Now() );
	if ( shake.duration == 0 ) {
		shake.Clear();
		return;
	}
	// The pose is kept apart because a shaken frame is set as rest plus offset. Adding to the view
	// read back instead would pile the offsets up and make it drift.
	GetRememberedView( restEye, restLookAt, restUp );
}

// Adds in 64 bits, since a start near the top of the 32-bit clock would wrap and end the path at
// once. No path counts as done.
bool ScriptCamera::IsPathDoneAt( uint32_t stepTime ) const {
	return !IsFollowingPath() || static_cast<uint64_t>( stepTime ) >= static_cast<uint64_t>( pathStart ) + pathDuration;
}

bool ScriptCamera::IsLetterboxSettledAt( uint32_t stepTime ) const {
	return stepTime >= letterboxEnd;
}

/*
================
ScriptCamera::Update
================
*/
void ScriptCamera::Update() {
	if ( !enabled ) {
		return;
	}
	viewChanged = letterboxChanged = false;
	if ( snapped ) {
		snapped = false;
		viewChanged = true;
	}
	GetRememberedView( eye, lookAt, up );
	const Q_Vector E0 = eye, L0 = lookAt, U0 = up;
	const uint32_t now = Now();
	// A clock that has gone back counts as no time; the plain difference would wrap to an enormous
	// step.
	const uint32_t d = now >= lastUpdate ? now - lastUpdate : 0;
	UpdateLetterbox( now );
	// The order decides who wins: lock and face write lookAt, move and follow write eye, while
	// path and restore may write both and so come after them.
	UpdateLock( d );
	UpdateFace( d );
	UpdateMove( d );
	UpdateFollow( d );
	UpdatePath( now );
	UpdateRestore( d );
	const bool wasShaking = shake.IsShaking();
	UpdateJitter( now );
	if ( wasShaking && !shake.IsShaking() ) {
		// the shake ended: back to its rest pose
		eye = restEye;
		lookAt = restLookAt;
		up = restUp;
		SetView( eye, lookAt, up );
		viewChanged = true;
		lastUpdate = now;
		return;
	}
	if ( Same( eye, E0 ) && Same( lookAt, L0 ) && Same( up, U0 ) && !shake.IsShaking() ) {
		lastUpdate = now;
		return;
	}
	const bool anyLook = IsLocked() || lockRelease || IsFollowingPath() || restoreTime != 0 || faceTime != 0;
	// With nothing steering the look-at point, the eye's own step carries it along and the viewing
	// direction stays: an eye going from x = 10 to 12 takes a look-at at 50 to 52.
	if ( !anyLook && !shake.IsShaking() ) {
		lookAt = Q_Vector( lookAt.x + eye.x - E0.x, lookAt.y + eye.y - E0.y, lookAt.z + eye.z - E0.z );
	}
	bool	   unit = false;
	Q_Vector   ignored;
	const bool lockedUnit = lockFlag && ObjectGoal( lockedObject, ignored, unit ) && unit;
	bool	   followedUnit = false;
	if ( !lockedUnit ) {
		followedUnit = followedObject != NO_OBJECT && ObjectGoal( followedObject, ignored, unit ) && unit;
	}
	if ( lockedUnit || followedUnit ) {
		lookAt.x = filters[0].AddSample( lookAt.x );
		lookAt.y = filters[1].AddSample( lookAt.y );
		lookAt.z = filters[2].AddSample( lookAt.z );
		eye.x = filters[3].AddSample( eye.x );
		eye.y = filters[4].AddSample( eye.y );
		eye.z = filters[5].AddSample( eye.z );
	}
	// Velocities are in units per second, and a release fades out from them: 0.5 units in 20 ms
	// give 25. A frame of no time would divide by zero, so it gets none.
	if ( d != 0 ) {
		const float s = static_cast<float>( d ) * 0.001f;
		eyeVelocity = Q_Vector( ( eye.x - E0.x ) / s, ( eye.y - E0.y ) / s, ( eye.z - E0.z ) / s );
		lookVelocity = Q_Vector( ( lookAt.x - L0.x ) / s, ( lookAt.y - L0.y ) / s, ( lookAt.z - L0.z ) / s );
	} else {
		eyeVelocity = lookVelocity = ZERO;
	}
	up = UP;
	// Eye and look-at take the same offset, so the picture shifts without turning. Other motion
	// worked out this frame is not shown while the shake runs.
	if ( shake.IsShaking() ) {
		SetView( Q_Vector( restEye.x + shakeOffset.x, restEye.y + shakeOffset.y, restEye.z + shakeOffset.z ),
				 Q_Vector( restLookAt.x + shakeOffset.x, restLookAt.y + shakeOffset.y, restLookAt.z + shakeOffset.z ), restUp );
	} else {
		SetView( eye, lookAt, up );
	}
	viewChanged = true;
	lastUpdate = now;
}

void ScriptCamera::UpdateLetterbox( uint32_t now ) {
	if ( letterboxEnd < now ) {
		pictureHeight = letterboxTarget;
		return;
	}
	const float x = letterboxStart == letterboxEnd ? 1.0f : static_cast<float>( now - letterboxStart ) / static_cast<float>( letterboxEnd - letterboxStart );
	if ( x < 1.0f ) {
		const float span = static_cast<float>( letterboxTarget ) - static_cast<float>( letterboxFrom );
		// The step is signed, as the target may lie below the start: from 1440 to 1080 at x = 0.25
		// it is -90, giving 1350.
		pictureHeight = static_cast<uint32_t>( static_cast<int64_t>( x * span ) + letterboxFrom );
	} else {
		pictureHeight = letterboxTarget;
	}
	viewChanged = letterboxChanged = true;
}

void ScriptCamera::UpdateLock( uint32_t d ) {
	if ( !( lockFlag || positionLockFlag || lockRelease ) ) {
		return;
	}
	Q_Vector goal;
	bool	 unit = false;
	if ( lockFlag && !ObjectGoal( lockedObject, goal, unit ) ) {
		ClearLock(); // released
		return;
	}
	if ( lockRelease ) {
		if ( d < lockTime ) {
			// The factor is the share of time left, which brings the speed down in a straight
			// line: with 100 ms left a 20 ms frame keeps 0.8, the next keeps 0.75 of that, 0.6 in
			// all.
			const float k = 1.0f - static_cast<float>( d ) / static_cast<float>( lockTime );
			lookVelocity = Q_Vector( lookVelocity.x * k, lookVelocity.y * k, lookVelocity.z * k );
			lockTime -= d;
			const float s = static_cast<float>( d ) * 0.001f;
			lookAt = Q_Vector( lookAt.x + lookVelocity.x * s, lookAt.y + lookVelocity.y * s, lookAt.z + lookVelocity.z * s );
		} else {
			ClearLock();
		}
		return;
	}
	if ( positionLockFlag ) {
		goal = lockPosition;
	}
	// Once the time is used up lockTime rests at 0 and the look-at point is put on the goal at
	// every update, following an object as it moves.
	if ( lockTime < d || lockTime == 0 ) {
		lockTime = 0;
		lookAt = goal;
	} else {
		// 20 of 100 ms goes 0.2 of the way, then 20 of 80 ms goes 0.25 of the rest: the same
		// distance again while the goal stands still.
		lookAt = Lerp( lookAt, goal, static_cast<float>( d ) / static_cast<float>( lockTime ) );
		lockTime -= d;
	}
	if ( groundFlag && g_ScriptCameraServices.getGroundHeight != nullptr ) {
		lookAt.z = g_ScriptCameraServices.getGroundHeight( lookAt.x, lookAt.y ) + groundOffset;
	}
}

void ScriptCamera::UpdateFace( uint32_t d ) {
	if ( faceTime == 0 ) {
		return;
	}
	// Equal times go to the blend, where the share is 1: it reaches the goal and leaves faceTime
	// at 0, which ends the face.
	if ( faceTime < d ) {
		faceTime = 0;
		lookAt = faceGoal;
	} else {
		lookAt = Lerp( lookAt, faceGoal, static_cast<float>( d ) / static_cast<float>( faceTime ) );
		faceTime -= d;
	}
}

void ScriptCamera::UpdateMove( uint32_t d ) {
	if ( moveTime == 0 ) {
		return;
	}
	if ( moveTime < d ) {
		moveTime = 0;
		eye = moveGoal;
	} else {
		eye = Lerp( eye, moveGoal, static_cast<float>( d ) / static_cast<float>( moveTime ) );
		moveTime -= d;
	}
}

void ScriptCamera::UpdateFollow( uint32_t d ) {
	if ( followedObject == NO_OBJECT ) {
		return;
	}
	if ( followRelease ) {
		if ( followTime != 0 && d < followTime ) {
			const float k = 1.0f - static_cast<float>( d ) / static_cast<float>( followTime );
			eyeVelocity = Q_Vector( eyeVelocity.x * k, eyeVelocity.y * k, eyeVelocity.z * k );
			followTime -= d;
			const float s = static_cast<float>( d ) * 0.001f;
			eye = Q_Vector( eye.x + eyeVelocity.x * s, eye.y + eyeVelocity.y * s, eye.z + eyeVelocity.z * s );
		} else {
			ClearFollow();
		}
		return;
	}
	Q_Vector p;
	bool	 unit = false;
	if ( !ObjectGoal( followedObject, p, unit ) ) {
		ClearFollow();
		return;
	}
	if ( groundFlag && g_ScriptCameraServices.getGroundHeight != nullptr ) {
		p.z = g_ScriptCameraServices.getGroundHeight( p.x, p.y ) + groundOffset;
	}
	const Q_Vector goal( p.x + followOffset.x, p.y + followOffset.y, p.z + followOffset.z );
	if ( followTime != 0 && followTime >= d ) {
		eye = Lerp( eye, goal, d == 0 ? 0.0f : static_cast<float>( d ) / static_cast<float>( followTime ) );
		followTime -= d;
	} else {
		followTime = 0;
		eye = goal;
	}
}

/*
================
ScriptCamera::UpdatePath

A path of no time puts the eye at its end and stops. A look-at ray that misses the ground keeps the
previous look-at point.
================
*/
void ScriptCamera::UpdatePath( uint32_t now ) {
	if ( !pathFlag || path == nullptr ) {
		return;
	}
	float p = 1.0f;
	if ( pathDuration != 0 ) {
		p = ( static_cast<float>( now ) - static_cast<float>( pathStart ) ) / static_cast<float>( pathDuration );
		if ( p > 1.0f ) {
			StopPath();
			return;
		}
	}
	Q_Vector		  position = eye;
	Q_Quaternion	  rotation;
	// Copied out first, because StopPath clears path and pathOrientation before the evaluation of
	// a path without time.
	const CameraPath *running = path;
	const bool		  orient = pathOrientation;
	if ( pathDuration == 0 ) {
		StopPath();
	}
	if ( !running->Evaluate( p, position, rotation ) ) {
		return;
	}
	eye = Q_Vector( position.x, position.y, position.z );
	if ( IsLocked() || !orient ) {
		return;
	}
	// The path's rotation turns the +y axis, with w = 0 for a direction. The view then looks at
	// the first ground within 1000 units along it.
	Q_Vector forward( 0.0f, 1.0f, 0.0f, 0.0f );
	rotation.RotateVector( forward );
	const Q_Vector to( eye.x + forward.x * 1000.0f, eye.y + forward.y * 1000.0f, eye.z + forward.z * 1000.0f );
	Q_Vector	   hit;
	if ( g_ScriptCameraServices.intersectGround != nullptr && g_ScriptCameraServices.intersectGround( eye, to, hit ) ) {
		lookAt = Q_Vector( hit.x, hit.y, hit.z );
	}
}

void ScriptCamera::UpdateRestore( uint32_t d ) {
	if ( restoreTime == 0 ) {
		return;
	}
	// Read anew on every update, so the blend still meets a game camera that keeps moving.
	Q_Vector e, l;
	g_GameCamera.GetEyeAndTarget( e, l );
	if ( restoreTime < d ) {
		restoreTime = 0;
		eye = e;
		lookAt = l;
	} else {
		const float f = static_cast<float>( d ) / static_cast<float>( restoreTime );
		eye = Lerp( eye, e, f );
		lookAt = Lerp( lookAt, l, f );
		restoreTime -= d;
	}
}

void ScriptCamera::UpdateJitter( uint32_t now ) {
	const bool paused = g_ScriptCameraServices.isClockPaused != nullptr ? g_ScriptCameraServices.isClockPaused() : g_GameClock.IsPaused();
	if ( paused || !enabled || shake.mode == -1 || shake.duration == 0 ) {
		return;
	}
	if ( static_cast<uint64_t>( shake.start ) + shake.duration < now ) {
		ClearJitter();
		return;
	}
	if ( now < shake.start ) {
		return;
	}
	const float x = static_cast<float>( now - shake.start ) / static_cast<float>( shake.duration );
	const float a = CameraShake::Amplitude( shake.mode, shake.magnitude, x );
	if ( !( a > 0.0f ) ) {
		return;
	}
	Q_Random   &random = CameraShakeRandom();
	// Three statements fix the order of the draws. As arguments of one call their order would be
	// up to the compiler, and the same random sequence could give other offsets.
	const float ox = random.GetFloatInRange( -a, a );
	const float oy = random.GetFloatInRange( -a, a );
	const float oz = random.GetFloatInRange( -a, a );
	shakeOffset = Q_Vector( ox, oy, oz );
}

void ScriptCamera::GetEyeAndTarget( Q_Vector &e, Q_Vector &l ) const {
	e = viewEye;
	l = viewLookAt;
}

void ScriptCamera::GetGroundAxes( Q_Vector &forward, Q_Vector &u ) const {
	u = Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f );
	forward = Q_Vector( viewLookAt.x - viewEye.x, viewLookAt.y - viewEye.y, 0.0f, 0.0f );
	// A view of (3, 4) across the ground has length 5 and gives (0.6, 0.8). Straight down the
	// length is 0 and forward stays a zero vector, which a caller must be ready for.
	const float length = std::sqrt( forward.x * forward.x + forward.y * forward.y );
	if ( length > 0.0f ) {
		forward = Q_Vector( forward.x / length, forward.y / length, 0.0f, 0.0f );
	}
}
