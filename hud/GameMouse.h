#ifndef HUD_GAMEMOUSE_H
#define HUD_GAMEMOUSE_H

#include <cstdint>

#include "base/Q_Ray.h"
#include "ui/Q_CursorSprite.h"

class Q_OrientedBox;
class Unit;

/*
===============================================================================

	CursorSet

	The game's pointer pictures: one cursor sprite for each of the 85 rows
	of the cursor table that is used with its final value set. A cursor
	kind names a picture through a table with one column for side 2 and
	one for every other side; choosing a kind whose picture is already
	shown does not restart its animation.

===============================================================================
*/

class CursorSet {
public:
	static constexpr uint32_t PICTURES = 85;
	static constexpr int32_t  KINDS = 39;
	static constexpr int32_t  KIND_TARGETING = 33;

	// Unload, then a sprite of every picture the table names; false (everything taken given back) on a failure.
	bool Load();
	void Unload();
	bool IsLoaded() const { return loaded; }

	// The picture of a kind for a side; -1 for an unknown kind. Kind 9 is turned into 1 to 8 by the caller
	// and kind 33 takes the targeting picture.
	static int32_t PictureOf( int32_t kind, int32_t side, int32_t targetingPicture );

	void	 SetCursor( int32_t kind, bool enabled );
	int32_t	 GetKind() const { return kind; }
	int32_t	 GetPicture() const { return picture; }
	bool	 IsEnabled() const { return enabled; }
	void	 SetSide( int32_t s ) { side = s; }
	int32_t	 GetSide() const { return side; }
	// The picture that kind 33 shows (a battle gear's cursor); 2 when none is targeted.
	void	 SetTargetingPicture( int32_t p ) { targetingPicture = p; }
	// Stores the time, moves the shown sprite to the pointer (clamped to the render area) and animates it.
	void	 UpdatePosition( uint32_t time, int32_t x, int32_t y, uint32_t width, uint32_t height );
	void	 Show() { hidden = false; }
	void	 Hide() { hidden = true; }
	bool	 IsHidden() const { return hidden; }
	// Queues the shown sprite unless hidden.
	void	 Draw();
	void	 UpdateLayout();
	// How many times a new picture was put up (its animation started).
	uint32_t GetPictureChanges() const { return pictureChanges; }

	Q_CursorSprite *GetSprite( uint32_t index ) const { return index < PICTURES ? Q_CursorSprite::Get( sprites[index] ) : nullptr; }
	uint32_t		GetSpriteCount() const;

private:
	bool				 loaded = false;
	int32_t				 picture = -1;
	int32_t				 side = 1;
	int32_t				 kind = 0;
	int32_t				 targetingPicture = 2;
	bool				 enabled = true;
	uint32_t			 frameTime = 0;
	bool				 hidden = false;
	uint32_t			 pictureChanges = 0;
	int32_t				 lastX = 0, lastY = 0;
	Q_CursorHandle		 cursors[PICTURES] = {};
	Q_CursorSpriteHandle sprites[PICTURES] = {};
};

// What lies under the pointer, as the hover cursors need it.
struct HoverFacts {
	bool firstUnitForeign = false; // the first selected unit belongs to another player
	bool attackableUnit = false;   // a unit the local player may attack
	bool hostileBuilding = false;  // an enemy building that may be attacked
	bool anyRanged = false;		   // a locally selected unit has a ranged weapon
	bool syncRanged = false;	   // a unit of the synchronised selection has one
	bool canReach = true;		   // the first selected unit can walk to the ground under the pointer
	bool groundHit = true;		   // the ray meets the ground
	bool passive = false;		   // the passive modifier is held
};

// What the mouse asks of the game; every entry may be null and then does nothing (queries answer no).
// clang-format off
struct GameMouseServices {
	void	( *getRenderSize )( uint32_t &width, uint32_t &height );	// null: 0 x 0
	void	( *getGameViewSize )( uint32_t &width, uint32_t &height );	// the game camera's viewport; null: render size
	bool	( *isWindowActive )();										// null: true
	bool	( *isPointerOverInterface )( int32_t x, int32_t y );
	bool	( *isScriptCameraActive )();
	uint32_t ( *getTickCount )();
	// The ray through a pixel from the eye of the camera in control; false: none.
	bool	( *getPickRay )( int32_t x, int32_t y, Q_Ray &ray );
	// Edge scroll requests for the game camera's next update.
	void	( *scroll )( bool up, bool down, bool left, bool right );
	void	( *beginCameraDrag )();
	void	( *endCameraDrag )();
	float	( *getCameraPitch )();										// degrees from the vertical
	void	( *setCameraTilt )( float pitch, float viewExtent );
	// Selection passes of the unit, building and object managers (rect: left, top, right, bottom pixels).
	void	( *clickSelectUnits )( const Q_Ray &ray );
	void	( *boxSelectUnits )( const float rect[4] );
	void	( *selectSameType )( const Q_Ray &ray );
	void	( *clickSelectBuilding )( const Q_Ray &ray );
	void	( *boxSelectBuilding )( const float rect[4] );
	void	( *clickSelectObject )( const Q_Ray &ray );
	void	( *boxSelectObject )( const float rect[4] );
	void	( *hoverAtRay )( const Q_Ray &ray );
	void	( *hoverInRect )( const float rect[4] );
	// Response 4 of the first selected unit's type when it is the local player's.
	void	( *playSelectionResponse )();
	int32_t ( *getSelectionKind )();
	bool	( *hasSelectedUnits )();
	bool	( *hasSelectedBuilding )();
	bool	( *isSpellPanelOpen )();
	void	( *closeSpellPanel )();
	// What lies under the pointer for the hover cursor; null: nothing.
	void	( *describeHover )( const Q_Ray &ray, HoverFacts &facts );
	// The right button's orders and the targeting modes; null: a right click does nothing.
	void	( *onRightClick )( int32_t x, int32_t y, uint32_t modifiers, bool doubleClick );
};
// clang-format on

extern GameMouseServices g_GameMouseServices;

/*
===============================================================================

	GameMouse

	The in-game mouse: turns the pointer and the three buttons into
	selections, edge scrolling, camera drags and tilts, and chooses the
	cursor. Everything it changes in the game goes through the selection
	passes, which announce it as game commands; its own state is never part
	of the simulation.

	Entry points: OnMouseMove, the button handlers, OnWheel and Update once
	per rendered game frame. A release acts only when its press reached the
	mouse, so a press over the interface never acts in the world.

===============================================================================
*/

class GameMouse {
public:
	static constexpr uint32_t CURSOR_KINDS = CursorSet::PICTURES;
	static constexpr float	  BOX_LIMIT = 0.72f;

	// Mouse modes.
	enum : int32_t {
		MODE_NONE = 0,
		MODE_GARRISON = 1,
		MODE_GUARD = 2,
		MODE_PATROL = 3,
		MODE_ATTACK_POINT = 4,
		MODE_BATTLE_GEAR = 9,
		MODE_GATHER = 10,
		MODE_REPAIR = 11,
		MODE_GLOBAL_SPELL = 12,
	};

	GameMouse();

	// The drag threshold from the game view, the cursors, Reset; false when the cursors cannot be loaded.
	bool Init();
	// Frees the cursors; safe when not set up.
	void Kill();
	bool IsInitialised() const { return cursorSet.IsLoaded(); }
	// Every new game: no presses, no box, no drag, mode 0, mouse allowed.
	void Reset();
	// Forgets the presses, the box and the drag (focus lost, state change).
	void ResetInput();

	void HideCursor();
	void ShowCursor();
	bool IsDisabled() const { return disabled; }

	// Input entry points (pixels, modifier mask: Ctrl 1|2, Shift 4|8, Alt 16|32).
	void OnMouseMove( int32_t x, int32_t y );
	void OnLeftButtonDown( int32_t x, int32_t y, uint32_t modifiers );
	void OnLeftButtonUp( int32_t x, int32_t y, uint32_t modifiers );
	void OnMiddleButtonDown( int32_t x, int32_t y );
	void OnMiddleButtonUp( int32_t x, int32_t y );
	void OnRightButtonDown( int32_t x, int32_t y, uint32_t modifiers );
	void OnRightButtonUp( int32_t x, int32_t y, uint32_t modifiers );
	void OnWheel( int32_t delta );
	// Once per rendered game frame with the game time.
	void Update( uint32_t time );
	// The cursor, unless the script camera is in control.
	void DrawCursor();

	// Steps of the frame, public for the interface and tests.
	bool UpdateEdgeScroll( int32_t x, int32_t y, uint32_t width, uint32_t height );
	bool UpdateBoxSelection();
	void ZoomCamera( int32_t delta );
	void ClickSelect();
	void BoxSelect();
	void SelectSameType();
	void CancelBoxSelection() { boxActive = false; }
	bool CanEdgeScroll() const;
	bool IsCameraDragActive() const { return cameraDrag && mouseAllowed; }

	// Box test of a model's box against a screen rectangle (left, top, right, bottom), edges included; a box
	// whose centre lies below the ground never counts.
	static bool	   IsBoxInSelectionRect( const Q_OrientedBox &box, const float rect[4], float groundHeight,
										 void ( *project )( const Q_Vector &point, int32_t &x, int32_t &y ) );
	// The cursor kind over the world for a selection kind (0 to 6) and mode.
	static int32_t HoverCursor( int32_t selectionKind, int32_t mode, const HoverFacts &facts );
	// Kind 1 to 8 for a camera drag offset (origin minus pointer).
	static int32_t DragCursorKind( float dx, float dy );
	// Whether the local player may attack this unit with the given local selection size.
	static bool	   IsAttackableUnit( const Unit *unit, int32_t localPlayer, uint32_t selectedCount, const Unit *onlySelected );

	void	SetMode( int32_t m ) { mode = m; }
	void	ResetMode();
	int32_t GetMode() const { return mode; }
	void	SetCursor( int32_t kind, bool enabled = true );
	void	SetOrderMode( int32_t m ) {
		   mode = m;
	}
	void SetMouseAllowed( bool on ) { mouseAllowed = on; }
	bool IsMouseAllowed() const { return mouseAllowed; }

	// Building placement (the orders' side fills these in).
	void	BeginPlacement( int32_t buildingType );
	void	EndPlacement();
	bool	IsPlacing() const { return placing; }
	int32_t GetPlacementType() const { return placementType; }

	bool IsBoxSelecting() const { return boxActive; }
	void GetSelectionRect( float rect[4] ) const;
	bool IsCameraDragging() const { return cameraDrag; }
	void GetCameraDragOrigin( int32_t &x, int32_t &y ) const {
		x = dragOriginX;
		y = dragOriginY;
	}
	void	 GetCameraDragOffset( float &x, float &y ) const;
	int32_t	 GetPointerX() const { return pointerX; }
	int32_t	 GetPointerY() const { return pointerY; }
	bool	 IsLeftPressed() const { return leftPressed; }
	int32_t	 GetDragThreshold() const { return dragThreshold; }
	uint32_t GetFrameElapsed() const { return frameElapsed; }
	// Frame updates run since construction.
	uint32_t GetUpdateCount() const { return updates; }

	CursorSet	   &GetCursorSet() { return cursorSet; }
	Q_CursorSprite *GetSprite( uint32_t index ) const { return cursorSet.GetSprite( index ); }
	uint32_t		GetSpriteCount() const { return cursorSet.GetSpriteCount(); }

private:
	// The last release of a button: where, relative to the render area, and when.
	struct ClickRecord {
		float	 x = 0.0f, y = 0.0f;
		uint32_t tick = 0;
		bool	 held = false;
	};
	// Records a release at the pixel; true when it makes a double click with the record before it.
	bool RecordRelease( int32_t x, int32_t y, ClickRecord &last );

	void	 SetDragThreshold();
	bool	 PickRay( Q_Ray &ray ) const;
	bool	 OverInterface() const;
	uint32_t Ticks() const;

	bool		disabled;
	uint32_t	frameElapsed;
	uint32_t	frameTime;
	uint32_t	updates = 0;
	CursorSet	cursorSet;
	int32_t		pointerX, pointerY;
	bool		pointerKnown; // a move or a button has placed the pointer since the reset
	bool		leftPressed, middlePressed, rightPressed;
	int32_t		leftX, leftY, middleX, middleY, rightX, rightY;
	uint32_t	leftModifiers;
	int32_t		dragThreshold;
	bool		boxActive;
	int32_t		boxStartX, boxStartY;
	int32_t		box[4];
	bool		cameraDrag;
	int32_t		dragOriginX, dragOriginY;
	int32_t		mode;
	bool		mouseAllowed;
	bool		placing;
	int32_t		placementType;
	ClickRecord lastLeft;
	float		lastMiddleX, lastMiddleY;
	uint32_t	lastMiddleTick;
	ClickRecord lastRight;
};

extern GameMouse g_GameMouse;

#endif
