#ifndef HUD_GAMECAMERA_H
#define HUD_GAMECAMERA_H

#include "base/Q_RunningAverage.h"
#include "base/Q_Vector.h"

#include <cstdint>
#include <deque>
#include <vector>

class Q_File;
class Q_Random;
class Q_Terrain;
class Unit;

/*
===============================================================================

	GameCamera

	The player's camera in battle: a ground point (the target) seen from an
	eye at a distance, a pitch from the vertical and a yaw about it. Held
	keys, the screen edges and a drag scroll it, held keys rotate it, it can
	follow a unit, and scripts jump it, queue timed scrolls and shake it. The
	target is kept inside the level's camera boundary, measured from the
	visible ground, so the view never leaves the allowed area. While the
	script camera is in control this camera is inactive.

	Everything here is presentation: the simulation never reads it, and the
	shake draws from the presentation generator. Times are milliseconds of the
	game clock's frame time; angles are degrees.

===============================================================================
*/

// The camera's coarse copy of the ground heights: row-major by y, spacing world units apart.
struct CameraHeightGrid {
	uint32_t		   columns = 0;
	uint32_t		   rows = 0;
	float			   spacing = 0.0f;
	std::vector<float> heights;
};

// The ground the camera moves over: its size, its origin and its heights.
struct CameraArea {
	float			 worldWidth = 0.0f;
	float			 worldHeight = 0.0f;
	Q_Vector		 origin = Q_Vector( 0.0f, 0.0f, 0.0f );
	CameraHeightGrid grid;
};

// What the camera asks of the game; every entry may be null and then answers as its comment says.
// clang-format off
struct GameCameraServices {
	uint32_t	( *getTime )();							// the clock's frame time; null: the game clock's
	bool		( *isClockPaused )();					// null: the game clock's
	float		( *getFramesPerSecond )();				// null: the frame's counter
	float		( *getScrollSpeed )();					// the option, 0 .. 1; null: the game options'
	bool		( *isScriptCameraActive )();			// null: false
	bool		( *canEdgeScroll )();					// the game mouse allows scrolling; null: true
	void		( *getDragOffset )( float &x, float &y ); // drag start minus pointer, pixels; null: none
	bool		( *getMargins )( float margins[4] );	// left, top, right, bottom; null or false: the level's
	bool		( *canFollow )( const Unit &unit );		// alive, allied and seen by the local player; null: alive
	void		( *resetViewStates )();					// of the terrain and the water surfaces
	void		( *storeLocation )( int32_t index, const Q_Vector &location ); // the local player's table
	// The control group's position: a building's, else the preferred unit's (unit set); false: none.
	bool		( *findControlGroup )( int32_t group, float &x, float &y, Unit **unit );
};
// clang-format on

extern GameCameraServices g_GameCameraServices;

// A straight motion by an offset over a time: each step covers elapsed / remaining of what is left.
struct CameraOffsetMover {
	Q_Vector offset = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	uint32_t remaining = 0;
	uint32_t lastTime = 0;

	void	 Start( const Q_Vector &by, uint32_t now, uint32_t duration );
	void	 Clear() { *this = CameraOffsetMover(); }
	bool	 IsIdle() const { return offset.x == 0.0f && offset.y == 0.0f && offset.z == 0.0f; }
	// The part of the offset due at now; the whole remainder once the time is up.
	Q_Vector Step( uint32_t now );
};

// A camera's shake: mode 0 full, 1 fade in, 2 fade out, 3 fade in and out; -1 none.
struct CameraShake {
	uint32_t start = 0;
	uint32_t duration = 0;
	int32_t	 mode = -1;
	float	 magnitude = 0.0f;

	// Seconds below 0 or truncating to 0 ms give no shake; the magnitude is clamped to 0 .. 10.
	void		 Start( float seconds, int32_t mode, float magnitude, uint32_t now );
	void		 Clear() { *this = CameraShake(); }
	bool		 IsShaking() const { return mode != -1; }
	// The amplitude at progress x = ( now - start ) / duration.
	static float Amplitude( int32_t mode, float magnitude, float x );
};

class GameCamera {
public:
	static constexpr float	  DEFAULT_DISTANCE = 34.5f;
	static constexpr float	  DEFAULT_VIEW_EXTENT = 29.0f;
	static constexpr float	  DEFAULT_PITCH = 40.0f;
	static constexpr float	  DEFAULT_NEAR = 1.0f;
	static constexpr float	  DEFAULT_FAR = 200.0f;
	static constexpr float	  FIELD_OF_VIEW = 0.7853982f; // 45 degrees
	static constexpr float	  GAME_VIEWPORT_FACTOR = 0.78f;
	static constexpr float	  SCROLL_STEP = 30.0f;
	static constexpr float	  DRAG_DIVISOR = 6.0f;
	static constexpr float	  ROTATION_STEP = 2.0f;
	static constexpr uint32_t FOLLOW_WINDOW = 5;

	// Held and edge scroll flags, rotate keys and the drag; the edges are cleared after every scroll step.
	struct KeyFlags {
		bool up = false, down = false, left = false, right = false;
		bool edgeUp = false, edgeDown = false, edgeLeft = false, edgeRight = false;
		bool rotateMinus = false, rotatePlus = false;
		bool drag = false;
	};

	// The target pressed against a boundary line: left x minimum, right x maximum, top y maximum, bottom y minimum.
	struct Contacts {
		bool left = false, right = false, top = false, bottom = false;
	};

	GameCamera();
	~GameCamera();

	// Binds the level's terrain and its coarse height grid (the level's camera grid, float bits).
	void Init( const Q_Terrain *terrain, const std::vector<uint32_t> &cameraGrid );
	// The same over a described area.
	void InitArea( const CameraArea &area );
	void Kill();
	bool HasArea() const { return hasArea; }
	// Nine bookmarks of the local player: a 3 x 3 grid at sixths of the world.
	void SetDefaultLocations();
	void Activate();
	void Deactivate();
	bool IsActive() const { return active; }

	// Once per rendered frame; nothing while inactive.
	void			Update();
	// The view jumped (one shot), else whether it must be rebuilt.
	bool			HasViewChanged();
	void			ApplyFullViewport();
	void			ApplyGameViewport();
	void			GetViewportSize( uint32_t &width, uint32_t &height ) const;
	void			GetEyeAndTarget( Q_Vector &eye, Q_Vector &target ) const;
	void			GetEyePosition( Q_Vector &eye ) const;
	void			GetGroundAxes( Q_Vector &forward, Q_Vector &up ) const;
	float			GetGroundHeight( float x, float y ) const;
	// The eye's offset from the target for a distance, yaw and pitch.
	static Q_Vector EyeOffset( float distance, float yaw, float pitch );

	// Player controls.
	KeyFlags &Keys() { return keys; }
	void	  ClearScrollKeys() { keys = KeyFlags(); }
	void	  BeginDragScroll();
	void	  ResetView();
	void	  CenterOnGroup( int32_t group );
	void	  StartFollowing( Unit *unit );
	void	  StopFollowing();
	// Stops following this unit (it is being released).
	void	  StopFollowing( const Unit *unit );
	bool	  IsFollowing() const { return followed != nullptr; }
	// The names the hotkey actions use.
	void	  FollowUnit( Unit *unit ) { StartFollowing( unit ); }
	void	  CentreOnGroup( int32_t group ) { CenterOnGroup( group ); }
	void	  CentreOn( float x, float y ) {
			 StopFollowing();
			 SetTarget( x, y );
	}
	void SetViewExtent( float extent );

	// Script operations.
	void  SetTarget( float x, float y );
	void  ScrollTo( float x, float y, float seconds );
	void  CancelScrollQueue();
	void  Refresh();
	void  SetUserControl( bool on ) { userControl = on; }
	bool  HasUserControl() const { return userControl; }
	void  SetFarClipPlane( float farPlane );
	float GetFarClipPlane() const { return farPlane; }
	void  EnableGameViewport( bool on ) { gameViewportEnabled = on; }
	void  SetPendingPitch( float pitch );
	void  SetPendingYaw( float yaw );

	// Shake; ignored while inactive.
	void StartJitter( float seconds, int32_t mode, float magnitude );
	bool IsShaking() const { return shake.IsShaking(); }
	void UpdateJitter();

	// The target clamped into the boundary of the visible ground; contacts set where it was held.
	void			ClampToBoundary( float &x, float &y );
	void			KeepAgainstBoundary();
	void			ClearBoundaryContacts() { contacts = Contacts(); }
	const Contacts &GetContacts() const { return contacts; }

	// After a saved block was read: filter windows outside 1 .. 100 become 5, key flags and contacts are
	// cleared and the view refreshed.
	void AfterLoad();

	// The saved game's camera record (section 11). The bound unit is kept by its handle: the units come back
	// only after this section, so FinishLoad binds it once they have, when it is still alive and may be
	// followed. The scroll keys, contacts and the level's ground are not saved.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	void FinishLoad();

	float					GetTargetX() const { return targetX; }
	float					GetTargetY() const { return targetY; }
	float					GetDistance() const { return distance; }
	float					GetPitch() const { return pitch; }
	float					GetYaw() const { return yaw; }
	float					GetViewExtent() const { return viewExtent; }
	bool					HasPendingTarget() const { return pendingTarget; }
	float					GetPendingTargetX() const { return pendingX; }
	float					GetPendingTargetY() const { return pendingY; }
	bool					IsScriptedScroll() const { return scriptedScroll; }
	size_t					GetQueuedScrolls() const { return scrollQueue.size(); }
	const float			   *GetShakeOffsets() const { return shakeOffsets; } // distance, yaw, pitch, x, y
	bool					IsGameViewportApplied() const { return gameViewportApplied; }
	const CameraHeightGrid &GetHeightGrid() const { return area.grid; }

	// The follow filters (x, y, z), for the saved block.
	Q_RunningAverage followFilters[3];

private:
	void	 ApplyPendingChanges();
	void	 UpdateScrolling();
	void	 UpdateRotation();
	void	 UpdateFollowing();
	void	 UpdateScrollQueue();
	void	 ApplyView();
	void	 ApplyProjection();
	void	 ComputeBounds( float x, float y, float &xMin, float &xMax, float &yMin, float &yMax ) const;
	void	 GetMargins( float margins[4] ) const;
	uint32_t Now() const;
	bool	 ScriptCameraActive() const;

	bool			  active;
	bool			  userControl;
	bool			  viewChanged;
	float			  targetX, targetY;
	float			  distance;
	float			  viewExtent;
	float			  pitch;
	float			  yaw;
	float			  nearPlane, farPlane;
	bool			  dirty;
	bool			  hasArea;
	CameraArea		  area;
	bool			  gameViewportEnabled;
	bool			  gameViewportApplied;
	KeyFlags		  keys;
	bool			  pendingTarget, pendingPitch, pendingYaw;
	float			  pendingX, pendingY, pendingPitchValue, pendingYawValue;
	Contacts		  contacts;
	Q_Vector		  dragAnchor;
	bool			  scriptedScroll;
	CameraOffsetMover mover;
	struct QueuedScroll {
		float x, y, seconds;
	};
	std::deque<QueuedScroll> scrollQueue;
	CameraShake				 shake;
	float					 shakeOffsets[5];
	Unit					*followed;
	uint32_t				 loadedFollow = 0xFFFFFFFFu; // the bound unit's handle until FinishLoad
};

extern GameCamera g_GameCamera;

// The generator the cameras' shakes draw from (the presentation stream).
Q_Random &CameraShakeRandom();

#endif
