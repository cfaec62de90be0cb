#ifndef HUD_SCRIPTCAMERA_H
#define HUD_SCRIPTCAMERA_H

#include "base/Q_RunningAverage.h"
#include "base/Q_Vector.h"
#include "hud/GameCamera.h"

#include <cstdint>

class CameraPath;

/*
===============================================================================

	ScriptCamera

	The camera that mission scripts drive for cut-scenes. While it is enabled
	the game camera is inactive and this camera sets the view once per frame.
	Every motion is a goal and a remaining time: each frame covers the share
	elapsed / remaining of what is still to go, so it arrives exactly when the
	time is used up, also when the goal moves. The look-at point can be
	locked on an object or a point, the eye can follow an object, fly a camera
	path, blend back to the game camera's view, and the picture can narrow to
	the cinematic height.

	Presentation only: a waiting script asks whether a path has ended or the
	letterbox has settled at a simulation step's time (IsPathDoneAt,
	IsLetterboxSettledAt), never what a frame saw, so it resumes at the same
	step at any frame rate and in its replay.

===============================================================================
*/

// What the script camera asks of the game; every entry may be null and then answers as its comment says.
// clang-format off
struct ScriptCameraServices {
	uint32_t	( *getTime )();							// the clock's frame time; null: the game clock's
	uint32_t	( *getStepTime )();						// the current step's game time; null: the game clock's
	bool		( *isClockPaused )();					// null: the game clock's
	bool		( *getRenderSize )( uint32_t &width, uint32_t &height ); // null or false: the rasterizer's
	float		( *getGroundHeight )( float x, float y ); // the terrain's; null: 0
	// The first point of the segment on the ground; false (or null) when it misses.
	bool		( *intersectGround )( const Q_Vector &from, const Q_Vector &to, Q_Vector &hit );
	// The object of a handle word (its drawn position; whether it is a unit); false once released.
	bool		( *getObjectPosition )( uint32_t handle, Q_Vector &position, bool &isUnit );
};
// clang-format on

extern ScriptCameraServices g_ScriptCameraServices;

class ScriptCamera {
public:
	static constexpr uint32_t NO_OBJECT = 0xFFFFFFFFu;
	static constexpr float	  VIEW_EXTENT = 30.0f;
	static constexpr float	  CINEMATIC_ASPECT = 1.7777778f;

	ScriptCamera();

	void Enable();
	void Disable();
	bool IsEnabled() const { return enabled; }
	// Every flag, time, object and letterbox value cleared (before a saved block is read).
	void Reset();
	// The saved game's script camera record (section 11, after the game camera's). Objects stay handle
	// words, looked up live each frame; a camera path is not carried (it stops), nor the blend's velocities.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );

	// Look-at lock on an object (NO_OBJECT with seconds > 0 releases over that time), on the ground, on a point.
	void Lock( uint32_t object, float seconds );
	void LockGround( uint32_t object, float seconds, float height );
	void LockPosition( float x, float y, float z, float seconds );
	void FaceObject( uint32_t object, float seconds );
	void FacePosition( float x, float y, float z, float seconds );
	void MoveTo( float x, float y, float z, float seconds );
	void MoveRel( float dx, float dy, float dz, float seconds );
	void Follow( uint32_t object, float seconds );
	void FollowRel( uint32_t object, float dx, float dy, float dz, float seconds );
	void FollowGround( uint32_t object, float seconds, float height );
	// Duration in ms; 0 puts the eye at the path's end at the next update and stops the path.
	void FollowPath( const CameraPath *path, uint32_t duration, bool orientation );
	void AbortPath() { StopPath(); }
	void StopPath();
	// Blends back to the game camera's view; 0 seconds jumps there.
	void Restore( float seconds );
	void EnterCinematicMode( float seconds );
	void ExitCinematicMode( float seconds );

	void StartJitter( float seconds, int32_t mode, float magnitude );
	bool IsShaking() const { return shake.IsShaking(); }

	// Once per rendered frame, after the game camera's; nothing while disabled.
	void Update();

	void	 GetEyeAndTarget( Q_Vector &eye, Q_Vector &target ) const;
	void	 GetGroundAxes( Q_Vector &forward, Q_Vector &up ) const;
	float	 GetViewExtent() const { return VIEW_EXTENT; }
	bool	 IsLocked() const { return lockFlag || positionLockFlag; }
	bool	 IsFollowingPath() const { return pathFlag || path != nullptr; }
	bool	 HasViewChanged() const { return viewChanged; }
	bool	 HasLetterboxChanged() const { return letterboxChanged; }
	uint32_t GetPictureHeight() const { return pictureHeight; }

	// Whether a waiting script resumes at the step of this time: the path has run its time out, the
	// letterbox has reached its end.
	bool IsPathDoneAt( uint32_t stepTime ) const;
	bool IsLetterboxSettledAt( uint32_t stepTime ) const;

private:
	void	 ClearLock();
	void	 ClearFace();
	void	 ClearMove();
	void	 ClearFollow();
	void	 ClearJitter();
	void	 UpdateLetterbox( uint32_t now );
	void	 UpdateLock( uint32_t d );
	void	 UpdateFace( uint32_t d );
	void	 UpdateMove( uint32_t d );
	void	 UpdateFollow( uint32_t d );
	void	 UpdatePath( uint32_t now );
	void	 UpdateRestore( uint32_t d );
	void	 UpdateJitter( uint32_t now );
	void	 StartLetterbox( float seconds, uint32_t target, float fraction );
	// The view the rasterizer remembers (this camera's own copy without a device).
	void	 GetRememberedView( Q_Vector &e, Q_Vector &l, Q_Vector &u ) const;
	void	 SetView( const Q_Vector &e, const Q_Vector &l, const Q_Vector &u );
	void	 GetRenderSize( uint32_t &width, uint32_t &height ) const;
	bool	 ObjectGoal( uint32_t object, Q_Vector &goal, bool &isUnit ) const;
	uint32_t Now() const;

	bool			  enabled;
	bool			  snapped;
	bool			  viewChanged;
	bool			  letterboxChanged;
	uint32_t		  lastUpdate;
	Q_Vector		  eye, lookAt, up;
	Q_Vector		  viewEye, viewLookAt, viewUp; // the view last set
	Q_Vector		  lookVelocity, eyeVelocity;
	bool			  lockFlag, positionLockFlag, lockRelease, groundFlag;
	float			  groundOffset;
	uint32_t		  lockTime;
	uint32_t		  lockedObject;
	Q_Vector		  lockPosition;
	bool			  pathFlag;
	const CameraPath *path;
	uint32_t		  pathStart;
	uint32_t		  pathDuration;
	bool			  pathOrientation;
	uint32_t		  faceTime;
	Q_Vector		  faceGoal;
	uint32_t		  moveTime;
	Q_Vector		  moveGoal;
	bool			  followRelease;
	uint32_t		  followTime;
	uint32_t		  followedObject;
	Q_Vector		  followOffset;
	Q_RunningAverage  filters[6]; // look-at x, y, z, eye x, y, z
	uint32_t		  restoreTime;
	uint32_t		  letterboxStart, letterboxEnd;
	uint32_t		  letterboxFrom, letterboxTarget, pictureHeight;
	CameraShake		  shake;
	Q_Vector		  shakeOffset;
	Q_Vector		  restEye, restLookAt, restUp;
};

extern ScriptCamera g_ScriptCamera;

#endif
