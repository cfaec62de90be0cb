#ifndef HUD_GAMEMOUSE_H
#define HUD_GAMEMOUSE_H

#include <cstdint>
#include <vector>

#include "base/Q_Color.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Ray.h"
#include "ui/Q_CursorSprite.h"

class Q_File;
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
};

// What building placement asks of the game; null entries do nothing (no preview: placing stays off).
struct GameMousePlacementServices {
	// Makes the preview of a building type and gives the larger horizontal half extent of its footprint;
	// false when the preview cannot be made.
	bool	( *beginPreview )( int32_t type, float &halfExtent );
	void	( *endPreview )();
	// The terrain point under a pixel; false: none.
	bool	( *pickTerrain )( int32_t x, int32_t y, Q_Vector &point );
	// A builder of the local selection owned by the local player can walk to the point.
	bool	( *buildersReach )( const Q_Vector &point );
	// The local player's placement test at point, on failure the search from previous (point moved to the
	// site found); true when the building fits there.
	bool	( *check )( int32_t type, const Q_Vector &previous, Q_Vector &point, float angle );
	float	( *terrainHeight )( float x, float y );
	// The local player may build the type now.
	bool	( *mayBuild )( int32_t type );
	// After command 9: the response and the construction preview at the point.
	void	( *placed )( int32_t type, const Q_Vector &point, const Q_Quaternion &rotation );
	// Each frame while placing: where the preview stands and whether it is shown (valid).
	void	( *updatePreview )( int32_t type, const Q_Vector &point, float angle, bool valid );
	// The preview model drawn at half opacity, turned about the vertical by angle, at the point.
	void	( *drawPreview )( const Q_Vector &point, float angle );
};

// A map object of a building type's linked object type, as the placement's marker previews need it.
struct LinkedObjectFacts {
	uint32_t handle = 0;
	Q_Vector position = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	bool	 destroyed = false;
	bool	 seenBuildingOn = false; // a building the local player sees stands on it
};

// The pointer decals, the corner markers and the marker previews on linked objects (presentation only);
// null entries do nothing.
struct GameMouseMarkerServices {
	// A hidden decal of a kind (GameMouse::DECAL_...) with its size from the game's records; for the spell kind
	// the targeted spell's radius. 0: none made (no type, no radius, pool full).
	uint32_t ( *createDecal )( int32_t kind, int32_t spell );
	void	( *releaseDecal )( int32_t kind, uint32_t handle );
	// Moves a decal to a point and shows or hides it.
	void	( *placeDecal )( int32_t kind, uint32_t handle, const Q_Vector &point, bool visible );
	// The footprint decal at the point, turned, sized width x depth, updated at the game time and drawn.
	void	( *drawFootprint )( uint32_t handle, const Q_Vector &point, float rotation, float width, float depth );
	// The ground under a pixel: an obstacle's top or the terrain; false: none.
	bool	( *groundPoint )( int32_t x, int32_t y, Q_Vector &point );
	bool	( *syncSelectionHasUnits )();		// the local player's synchronised selection holds units
	bool	( *syncBuildingHasCatapult )();	// its synchronised selected building has a catapult
	bool	( *isPointVisible )( float x, float y ); // the local player sees the point
	// The corner marker models of sides 1 and 2; one drawn (side index 0 or 1, model 0 or 1) at a point.
	bool	( *initCornerMarkers )();
	void	( *releaseCornerMarkers )();
	void	( *drawCornerMarker )( int32_t sideIndex, int32_t model, const Q_Vector &point, float rotation );
	int32_t ( *buildingSide )( int32_t buildingType );
	// The map object type a building type must stand on, -1 for none.
	int32_t ( *linkedObjectType )( int32_t buildingType );
	uint32_t ( *listObjects )( int32_t objectType, LinkedObjectFacts *out, uint32_t capacity );
	// A marker preview of the building type on an object: made unless there, flashed unless flashing, turned.
	void	( *showGhost )( uint32_t object, int32_t buildingType, const Q_Vector &position, float rotation );
	void	( *removeGhost )( uint32_t object );
};
// clang-format on

extern GameMouseServices		  g_GameMouseServices;
extern GameMousePlacementServices g_GameMousePlacementServices;
extern GameMouseMarkerServices	  g_GameMouseMarkerServices;

struct OrderTargets;
struct OrderSelection;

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
		MODE_MAP_MARKER_A = 5,
		MODE_MAP_MARKER_B = 6,
		MODE_CATAPULT = 7,
		MODE_AIM = 8,
		MODE_BATTLE_GEAR = 9,
		MODE_GATHER = 10,
		MODE_REPAIR = 11,
		MODE_GLOBAL_SPELL = 12,
	};

	// Pointer decal kinds.
	enum : int32_t {
		DECAL_FOOTPRINT = 0,
		DECAL_GUARD = 1,
		DECAL_CATAPULT = 2,
		DECAL_SPELL = 3,
		DECAL_KINDS = 4,
	};
	static constexpr uint32_t MAX_LINKED_OBJECTS = 512;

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
	// The cursor kind over the interface in a mode: the mode's targeting pointer, the arrow (0) without one.
	static int32_t InterfaceCursor( int32_t mode );
	// The cursor kind over the world for a selection kind (0 to 6) and mode.
	static int32_t HoverCursor( int32_t selectionKind, int32_t mode, const HoverFacts &facts );
	// The cursor kind over the world from the order facts (selection kinds 1 to 4); -1 keeps the cursor.
	static int32_t HoverCursorFor( int32_t selectionKind, int32_t mode, const OrderTargets &t, const OrderSelection &s,
								   const HoverFacts &f );
	// Selection kind 5: 0 without a targeted spell; 33 (the radius decal made) where the spell may be cast, else 32
	// (the decal given back).
	int32_t		   HoverForSpell( const OrderSelection &s );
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

	// ---- targeting and placement: the entries the console, the command card and the hotkeys call ----

	// Mode 9 for a battle gear (cursor kind 33); the next right click uses it.
	void	BeginBattleGearTargeting( int32_t gear );
	void	EndBattleGearTargeting();
	int32_t GetTargetedGear() const { return targetedGear; }
	// Mode 12 for a global spell (cursor kind 33) with its radius decal.
	void	BeginSpellTargeting( int32_t spell );
	void	EndSpellTargeting();
	int32_t GetTargetedSpell() const { return targetedSpell; }
	// A targeting mode of the command card: 1 garrison, 2 guard, 3 patrol, 4 attack a point, 5 and 6 map
	// markers, 7 catapult, 8 aim; 9 and 12 take their gear or spell through the calls above.
	void	BeginTargetingMode( int32_t m );

	// Placing a building of a type: a preview follows the pointer, a right click on a valid site writes the
	// construct command.
	void			BeginPlacement( int32_t buildingType );
	void			EndPlacement();
	// Once per frame while placing (from Update): the point, the test, the spin and the drag turn.
	void			UpdatePlacement();
	bool			CheckPlacement();
	// The site test of a frame: the point under the pointer (kept while the right button is down unless
	// followPointer), the builders' reach and the placement test.
	void			TestPlacementSite( bool followPointer );
	void			PlaceBuilding( uint32_t modifiers );
	void			SetPlacementSpin( bool direction, bool on );
	bool			IsPlacing() const { return placing; }
	bool			IsPlacementValid() const { return placementValid; }
	int32_t			GetPlacementType() const { return placementType; }
	float			GetPlacementAngle() const { return placementAngle; }
	float			GetCommittedAngle() const { return committedAngle; }
	float			GetDragAngle() const { return dragAngle; }
	float			GetSpinSpeed() const { return spinSpeed; }
	float			GetFootprintSize() const { return footprintSize; }
	const Q_Vector &GetPlacementPoint() const { return placementPoint; }
	// Colour of a footprint cell: red for a blocked cell of the grid (all of them when every bit is set), black
	// for a free one or outside. bits: the grid's bits, count of them; originX/Y the grid's origin cell.
	// The preview and its corner markers on a valid site, and the footprint decal (render path, each frame).
	void			DrawPlacementPreview();
	void			DrawCornerMarkers();
	void			DrawFootprintDecal();
	// The four corners ( -w/2, -d/2 ), ( w/2, -d/2 ), ( w/2, d/2 ), ( -w/2, d/2 ) turned by angle about point.
	static void		CornerPoints( float width, float depth, float angle, const Q_Vector &point, Q_Vector out[4] );
	// Marker previews on every free object of the placed type's linked object type; none without one.
	void			UpdateLinkedObjectGhosts();
	void			ClearLinkedObjectGhosts();
	uint32_t		GetGhostCount() const { return static_cast<uint32_t>( ghosts.size() ); }

	// ---- pointer decals ----

	// Game start: the footprint, guard-radius and catapult decals and the corner marker models.
	void	 CreatePointerDecals();
	void	 CreateSpellRadiusDecal();
	void	 ReleaseSpellRadiusDecal();
	// The footprint, guard-radius and catapult decals and the corner markers given back (Reset).
	void	 ReleaseDecals();
	// Per frame: each decal follows the pointer while its mode runs.
	void	 UpdateGuardRadiusDecal();
	void	 UpdateSpellRadiusDecal();
	void	 UpdateCatapultTargetDecal();
	uint32_t GetDecal( int32_t kind ) const { return kind >= 0 && kind < DECAL_KINDS ? decals[kind] : 0u; }
	bool	 HasCornerMarkers() const { return cornerMarkers; }

	static Q_Color FootprintCellColor( int32_t column, int32_t row, const uint8_t *bits, uint32_t bitCount,
									   int32_t originX, int32_t originY, float cellFactor );

	// ---- right-click orders ----

	// The orders of one right click over the given facts (public for the tests).
	void OrderForBuilding( uint32_t modifiers, const OrderTargets &t, const OrderSelection &s );
	void OrderForWorkers( uint32_t modifiers, const OrderTargets &t, const OrderSelection &s );
	void OrderForUnits( uint32_t modifiers, const OrderTargets &t, const OrderSelection &s );
	void CastSpell( const OrderTargets &t, const OrderSelection &s );
	void OrderForObject( const OrderTargets &t, const OrderSelection &s );
	// A run of more than 3 units of one type plays the group response once, a shorter run the single one per unit.
	void PlayGroupResponse( int32_t single, int32_t group );
	// Battle cry, delayed replies by type, or one response of the first unit.
	void PlayAttackResponse( bool unitTarget, const OrderSelection &s );
	void PlayMoveMarker( const Q_Vector &point );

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

	// The saved game's mouse record (section 21, version 3 written; 1 and 2 read with their old mode flags).
	// The load leaves any placement, clears the input, drops a battle gear that gearExists does not know and
	// enters placement again for a saved type, without the script inputs a player's placement writes. A mode
	// outside 0 to 12 fails.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file, int32_t version, bool ( *gearExists )( int32_t gear ) );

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

	bool				  disabled;
	uint32_t			  frameElapsed;
	uint32_t			  frameTime;
	uint32_t			  updates = 0;
	CursorSet			  cursorSet;
	int32_t				  pointerX, pointerY;
	bool				  pointerKnown; // a move or a button has placed the pointer since the reset
	bool				  leftPressed, middlePressed, rightPressed;
	int32_t				  leftX, leftY, middleX, middleY, rightX, rightY;
	uint32_t			  leftModifiers;
	int32_t				  dragThreshold;
	bool				  boxActive;
	int32_t				  boxStartX, boxStartY;
	int32_t				  box[4];
	bool				  cameraDrag;
	int32_t				  dragOriginX, dragOriginY;
	int32_t				  mode;
	bool				  mouseAllowed;
	bool				  placing;
	int32_t				  placementType;
	ClickRecord			  lastLeft;
	float				  lastMiddleX, lastMiddleY;
	uint32_t			  lastMiddleTick;
	ClickRecord			  lastRight;
	int32_t				  targetedGear;
	int32_t				  targetedSpell;
	bool				  placementValid;
	Q_Vector			  placementPoint, previousPoint;
	float				  placementAngle, dragAngle, committedAngle;
	bool				  spinOn, spinDirection;
	float				  spinSpeed;
	float				  footprintSize;
	uint32_t			  decals[DECAL_KINDS] = {};
	bool				  cornerMarkers = false;
	bool				  decalsPending = false; // Init asks for the pointer decals; the first frame of the game makes them
	// The objects that show a marker preview of the placed type.
	std::vector<uint32_t> ghosts;

	// A decal of a kind moved under the pointer (ground or terrain), shown unless over the interface or hidden.
	void FollowPointer( int32_t kind, bool show, bool terrainOnly );

	void Reply( const OrderSelection &s, int32_t response );
	void WriteMove( uint32_t modifiers, const OrderTargets &t );
	void WriteConstructAtPreview( uint32_t modifiers, const OrderTargets &t, const OrderSelection &s, float depth );
	bool GuardOrder( uint32_t modifiers, const OrderTargets &t, const OrderSelection &s );
	void GearOrder( uint32_t modifiers, const OrderTargets &t, const OrderSelection &s );
};

extern GameMouse g_GameMouse;

#endif
