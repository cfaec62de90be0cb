/*
 * Turns pointer moves, button events, wheel steps and a per-frame update into selection passes,
 * edge scrolling, camera drags and tilts, and picks the pointer picture to match. The button
 * handlers record presses, the drag origin and the last releases; Update reads that state and
 * gives the frame to the first activity that claims it, from edge scrolling down to plain
 * hovering. Selection and camera requests leave through a table of function pointers whose entries
 * may be null. Init loads the sprites and asks for the pointer decals, which the first enabled
 * Update creates; Kill resets the state and then frees the sprites.
 */
#include "hud/GameMouse.h"

#include <cmath>

#include "base/Q_OrientedBox.h"
#include "database/DatLoader.h"
#include "hud/GameInterface.h"
#include "hud/GameMouseOrders.h"
#include "units/Unit.h"
#include "units/UnitCombatInternal.h"
#include "world/PlayerManager.h"

GameMouse				   g_GameMouse;
// Static storage starts every entry as a null pointer, so the code below tests an entry before
// calling it. The constructor of g_GameMouse relies on this too, as it may run before anything has
// filled the table.
GameMouseServices		   g_GameMouseServices;
GameMousePlacementServices g_GameMousePlacementServices;

namespace {

// Picture of each cursor kind: side 2, every other side. Kinds 9 and 33 are resolved before the lookup.
const int16_t PICTURE_TABLE[CursorSet::KINDS][2] = {
	{ 22, 54 },
	{ 28, 61 },
	{ 33, 66 },
	{ 29, 62 },
	{ 32, 65 },
	{ 27, 60 },
	{ 30, 63 },
	{ 26, 59 },
	{ 31, 64 },
	{ -1, -1 },
	{ 22, 54 },
	{ 22, 54 },
	{ 22, 54 },
	{ 15, 47 },
	{ 71, 74 },
	{ 22, 54 },
	{ 12, 44 },
	{ 21, 53 },
	{ 70, 72 },
	{ 70, 72 },
	{ 69, 73 },
	{ 10, 42 },
	{ 11, 43 },
	{ 14, 46 },
	{ 18, 50 },
	{ 78, 4 },
	{ 79, 81 },
	{ 24, 57 },
	{ 25, 58 },
	{ 13, 45 },
	{ 19, 51 },
	{ 3, 35 },
	{ 0, 1 },
	{ -1, -1 },
	{ 16, 48 },
	{ 16, 48 },
	{ 69, 73 },
	{ 69, 73 },
	{ 23, 55 },
};

const float PI_F = 3.14159265358979f;

uint32_t TickDifference( uint32_t later, uint32_t earlier ) {
	// Unsigned subtraction stays right when the counter wraps: later 5 and earlier 0xFFFFFFFB give
	// 10.
	return later - earlier;
}

int32_t RoundToInt( float v ) {
	// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
	return static_cast<int32_t>( std::floor( v + 0.5f ) );
}

} // namespace

// ---- cursor set ----

/*
================
CursorSet::Load
================
*/
bool CursorSet::Load() {
	// A repeated Load must give the old handles back before the arrays are overwritten. It also
	// sets the picture to -1, so the SetCursor call at the end counts as a change.
	Unload();
	for ( uint32_t i = 0; i < PICTURES; i++ ) {
		const NameTwoValueRecord *row = DatLoader::GetTable13Row( static_cast<int>( i ) );
		if ( row == nullptr || !row->IsPresent() || row->value2 == 0 ) {
			// A skipped row leaves null handles in its slot, so sprite indices still equal table
			// rows and users of GetSprite must expect null.
			continue;
		}
		cursors[i] = Q_CursorManager::GetCursor( i );
		sprites[i] = Q_CursorSprite::Create( cursors[i] );
		Q_CursorSprite *s = Q_CursorSprite::Get( sprites[i] );
		if ( s == nullptr ) {
			// The handles are stored before this test, so Unload also gives back the cursor whose
			// sprite could not be made.
			Unload();
			return false;
		}
		s->Show();
		s->SetDepth( 0.0f );
	}
	loaded = true;
	side = 1;
	// With side 1 this puts up picture 54, the second column of kind 0. It has to follow the loop,
	// since it starts the animation on a sprite that must already exist.
	SetCursor( 0, true );
	return true;
}

// Each sprite goes before the cursor it was created from. Clearing the handles makes a second call
// harmless to the first one's work, and the loop passes null handles for slots that were never
// filled.
void CursorSet::Unload() {
	for ( uint32_t i = 0; i < PICTURES; i++ ) {
		Q_CursorSprite::Destroy( sprites[i] );
		sprites[i] = nullptr;
		Q_CursorManager::ReleaseCursor( cursors[i] );
		cursors[i] = nullptr;
	}
	picture = -1;
	loaded = false;
	hidden = false;
}

uint32_t CursorSet::GetSpriteCount() const {
	uint32_t n = 0;
	for ( Q_CursorSpriteHandle s : sprites ) {
		n += s != nullptr ? 1 : 0;
	}
	return n;
}

// The targeting kind is answered before the table is read, because its row holds only -1. For
// example, kind 17 gives picture 21 on side 2 and picture 53 on side 1 or any other value.
int32_t CursorSet::PictureOf( int32_t kind, int32_t side, int32_t targetingPicture ) {
	if ( kind == KIND_TARGETING ) {
		return targetingPicture;
	}
	if ( kind < 0 || kind >= KINDS ) {
		return -1;
	}
	return PICTURE_TABLE[kind][side == 2 ? 0 : 1];
}

/*
================
CursorSet::SetCursor

A picture already shown keeps running; a new one starts its animation once.
================
*/
void CursorSet::SetCursor( int32_t k, bool on ) {
	// The kind is stored even when it leads to no picture, so GetKind reports the last request
	// while GetPicture may still name an earlier one.
	kind = k;
	const int32_t index = PictureOf( k, side, targetingPicture );
	bool		  changed = false;
	// An index of -1 leaves the present picture up. The upper bound matters because the targeting
	// picture is set from outside and does not come from the table. Kinds 18 and 19 share their
	// pictures, so switching between them restarts nothing.
	if ( index != picture && index >= 0 && static_cast<uint32_t>( index ) < PICTURES ) {
		changed = true;
		picture = index;
		pictureChanges++;
		if ( Q_CursorSprite *s = GetSprite( static_cast<uint32_t>( picture ) ) ) {
			s->StartAnimation( frameTime );
			// Only the shown sprite follows the pointer, so a newly chosen one still stands where
			// it was last used and has to be moved here.
			s->SetPixelPosition( lastX, lastY );
		}
	}
	// The tint belongs to the sprite, not to the set, so it is applied again whenever the picture
	// changes, even if the enabled state stayed the same.
	if ( on != enabled || changed ) {
		enabled = on;
		if ( Q_CursorSprite *s = picture >= 0 ? GetSprite( static_cast<uint32_t>( picture ) ) : nullptr ) {
			s->SetColor( on ? Q_Color( 1.0f, 1.0f, 1.0f, 1.0f ) : Q_Color( 0.5f, 0.5f, 0.5f, 0.75f ) );
		}
	}
}

void CursorSet::UpdatePosition( uint32_t time, int32_t x, int32_t y, uint32_t width, uint32_t height ) {
	frameTime = time;
	// The clamp includes the far edge: at width 1920, x 1930 becomes 1920 and x -5 becomes 0. A
	// width of 0 means the size is not known, and then only the lower bound holds.
	lastX = x < 0 ? 0 : ( width != 0 && x > static_cast<int32_t>( width ) ? static_cast<int32_t>( width ) : x );
	lastY = y < 0 ? 0 : ( height != 0 && y > static_cast<int32_t>( height ) ? static_cast<int32_t>( height ) : y );
	if ( Q_CursorSprite *s = picture >= 0 ? GetSprite( static_cast<uint32_t>( picture ) ) : nullptr ) {
		s->SetPixelPosition( lastX, lastY );
		s->UpdateAnimation( time );
	}
}

void CursorSet::Draw() {
	if ( hidden || picture < 0 ) {
		return;
	}
	if ( Q_CursorSprite *s = GetSprite( static_cast<uint32_t>( picture ) ) ) {
		s->Draw();
	}
}

void CursorSet::UpdateLayout() {
	// Every sprite is refreshed, not just the shown one, since a hidden one can be put up later
	// without another layout pass.
	for ( uint32_t i = 0; i < PICTURES; i++ ) {
		if ( Q_CursorSprite *s = GetSprite( i ) ) {
			s->RefreshLayout();
		}
	}
}

// ---- game mouse ----

GameMouse::GameMouse() : dragThreshold( 0 ), cameraDrag( false ), placing( false ) {
	// Reset reads cameraDrag and placing before it assigns them, which is why the initialiser list
	// must set both first.
	Reset();
}

// The threshold is one percent of the view width, so 1920 pixels give 19. A width of 0 gives 0,
// which Update takes as a sign to try again. The render size is used only when the game view entry
// is null, not when that entry reports 0.
void GameMouse::SetDragThreshold() {
	uint32_t w = 0, h = 0;
	if ( g_GameMouseServices.getGameViewSize != nullptr ) {
		g_GameMouseServices.getGameViewSize( w, h );
	} else if ( g_GameMouseServices.getRenderSize != nullptr ) {
		g_GameMouseServices.getRenderSize( w, h );
	}
	dragThreshold = RoundToInt( static_cast<float>( w ) * 0.01f );
}

/*
================
GameMouse::Init
================
*/
bool GameMouse::Init() {
	SetDragThreshold();
	if ( !cursorSet.Load() ) {
		return false;
	}
	Reset();
	// Requested after Reset, because Reset gives the decals back. Update makes them on its first
	// enabled frame.
	decalsPending = true;
	return true;
}

void GameMouse::Kill() {
	Reset();
	cursorSet.Unload();
}

/*
================
GameMouse::Reset
================
*/
void GameMouse::Reset() {
	// Returns the state to that of a new game without touching the cursor picture: the mode is
	// assigned directly instead of through ResetMode. The drag threshold and the update count also
	// survive. As the frame time becomes 0, the next Update reports the whole passed time as
	// elapsed, such as 5000 for a time of 5000.
	disabled = false;
	frameElapsed = 0;
	frameTime = 0;
	pointerX = pointerY = 0;
	pointerKnown = false;
	ResetInput();
	mode = MODE_NONE;
	targetedGear = -1;
	targetedSpell = -1;
	// A running placement is ended while its fields still describe it; the assignments further
	// down then set the start values whatever EndPlacement left behind.
	if ( placing ) {
		EndPlacement();
	}
	ReleaseSpellRadiusDecal();
	ReleaseDecals();
	placing = false;
	placementType = -1;
	placementValid = false;
	placementPoint = previousPoint = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	placementAngle = dragAngle = committedAngle = 0.0f;
	spinOn = false;
	spinDirection = true;
	spinSpeed = 1.0f;
	footprintSize = 0.0f;
	mouseAllowed = true;
	// A fresh record is not held, so the first release of a game can never complete a double
	// click.
	lastLeft = ClickRecord();
	lastMiddleX = lastMiddleY = 0.0f;
	lastMiddleTick = 0;
	lastRight = ClickRecord();
}

// Forgetting a press makes its later release do nothing, as the left and middle release handlers
// test their pressed flag. The game is told of a drag's end only if one was running, which keeps
// the begin and end calls paired.
void GameMouse::ResetInput() {
	leftPressed = middlePressed = rightPressed = false;
	leftX = leftY = middleX = middleY = rightX = rightY = 0;
	leftModifiers = 0;
	boxActive = false;
	boxStartX = boxStartY = 0;
	box[0] = box[1] = box[2] = box[3] = 0;
	if ( cameraDrag && g_GameMouseServices.endCameraDrag != nullptr ) {
		g_GameMouseServices.endCameraDrag();
	}
	cameraDrag = false;
	dragOriginX = dragOriginY = 0;
}

// Cancels whatever the player was doing before input is switched off. ShowCursor lifts only the
// hidden and disabled flags, so a cancelled mode, targeting or placement does not come back.
void GameMouse::HideCursor() {
	cursorSet.Hide();
	ResetInput();
	EndBattleGearTargeting();
	EndSpellTargeting();
	ResetMode();
	EndPlacement();
	disabled = true;
}

void GameMouse::ShowCursor() {
	cursorSet.Show();
	disabled = false;
}

void GameMouse::ResetMode() {
	mode = MODE_NONE;
	SetCursor( 0 );
}

void GameMouse::SetCursor( int32_t kind, bool enabled ) {
	// Kind 9 has no picture of its own; it stands for the camera drag and becomes one of kinds 1
	// to 8 from the present offset.
	if ( kind == 9 ) {
		float dx = 0.0f, dy = 0.0f;
		GetCameraDragOffset( dx, dy );
		kind = DragCursorKind( dx, dy );
	}
	cursorSet.SetCursor( kind, enabled );
}

void GameMouse::GetSelectionRect( float rect[4] ) const {
	for ( int i = 0; i < 4; i++ ) {
		rect[i] = static_cast<float>( box[i] );
	}
}

void GameMouse::GetCameraDragOffset( float &x, float &y ) const {
	if ( !cameraDrag ) {
		x = y = 0.0f;
		return;
	}
	// Origin minus pointer: a pointer 30 pixels to the right of the press gives x = -30.
	x = static_cast<float>( dragOriginX - pointerX );
	y = static_cast<float>( dragOriginY - pointerY );
}

uint32_t GameMouse::Ticks() const {
	return g_GameMouseServices.getTickCount != nullptr ? g_GameMouseServices.getTickCount() : 0;
}

bool GameMouse::OverInterface() const {
	// Tests the stored pointer, so a handler has to store the event's position before it asks. The
	// same holds for PickRay.
	return g_GameMouseServices.isPointerOverInterface != nullptr && g_GameMouseServices.isPointerOverInterface( pointerX, pointerY );
}

bool GameMouse::PickRay( Q_Ray &ray ) const {
	return g_GameMouseServices.getPickRay != nullptr && g_GameMouseServices.getPickRay( pointerX, pointerY, ray );
}

/*
================
GameMouse::DragCursorKind

The offset's direction against the x axis, counter-clockwise, in 45-degree sectors centred on the axes.
================
*/
int32_t GameMouse::DragCursorKind( float dx, float dy ) {
	float angle = std::atan2( dy, dx );
	// atan2 answers between -pi and pi; the lower half is shifted so that the sectors run from 0
	// to 360 degrees.
	if ( angle < 0.0f ) {
		angle += 2.0f * PI_F;
	}
	const float			 degrees = angle * 180.0f / PI_F;
	static const int32_t SECTORS[7] = { 1, 8, 7, 6, 5, 4, 3 };
	for ( int i = 0; i < 7; i++ ) {
		const float from = 22.5f + 45.0f * static_cast<float>( i );
		if ( degrees >= from && degrees < from + 45.0f ) {
			return SECTORS[i];
		}
	}
	// The sector around 0 degrees wraps past 360 and so lies outside the loop: below 22.5 or from
	// 337.5 up. A zero offset has angle 0 and ends here too.
	return 2;
}

// ---- input ----

void GameMouse::OnMouseMove( int32_t x, int32_t y ) {
	// Recorded even while the mouse is disabled, so the position is current when the cursor is
	// shown again.
	pointerX = x;
	pointerY = y;
	pointerKnown = true;
}

void GameMouse::OnLeftButtonDown( int32_t x, int32_t y, uint32_t modifiers ) {
	if ( disabled ) {
		return;
	}
	pointerX = x;
	pointerY = y;
	pointerKnown = true;
	leftPressed = true;
	leftX = x;
	leftY = y;
	leftModifiers = modifiers;
	// The press already ends gear and spell targeting; the other modes last until the release
	// calls ResetMode.
	EndBattleGearTargeting();
	EndSpellTargeting();
}

/*
================
GameMouse::RecordRelease

The release's place relative to the render area and its time become the button's record; a release close to
the one before it in place and time is a double click, by the game interface's rule.
================
*/
bool GameMouse::RecordRelease( int32_t x, int32_t y, ClickRecord &last ) {
	uint32_t w = 0, h = 0;
	if ( g_GameMouseServices.getRenderSize != nullptr ) {
		g_GameMouseServices.getRenderSize( w, h );
	}
	// Positions are kept as fractions of the render area, so x 960 of 1920 is 0.5. An unknown size
	// gives 0 instead of a division by zero.
	const float at[2] = { w != 0 ? static_cast<float>( x ) / static_cast<float>( w ) : 0.0f,
						  h != 0 ? static_cast<float>( y ) / static_cast<float>( h ) : 0.0f };
	const float	   before[2] = { last.x, last.y };
	const uint32_t now = Ticks();
	const bool	   doubleClick = last.held && GameInterface::IsDoubleClick( TickDifference( now, last.tick ), before, at );
	last.x = at[0];
	last.y = at[1];
	last.tick = now;
	// The record is replaced after a double click as well, so a third quick release can pair with
	// the second.
	last.held = true;
	return doubleClick;
}

/*
================
GameMouse::OnLeftButtonUp
================
*/
void GameMouse::OnLeftButtonUp( int32_t x, int32_t y, uint32_t modifiers ) {
	if ( disabled || !leftPressed ) {
		return;
	}
	pointerX = x;
	pointerY = y;
	if ( !cameraDrag ) {
		// Has to run while leftPressed is still set, since a box can only start from a held press.
		UpdateBoxSelection(); // the release decides between click and box, though no frame saw the drag
	}
	leftPressed = false;
	const bool doubleClick = RecordRelease( x, y, lastLeft );
	leftModifiers = modifiers;

	// A finished box takes the whole release: the mode stays as it was and neither a click nor a
	// double click follows. The rectangle is cleared only after BoxSelect has read it.
	if ( boxActive && !cameraDrag ) {
		BoxSelect();
		boxActive = false;
		box[0] = box[1] = box[2] = box[3] = 0;
		return;
	}
	const bool over = OverInterface();
	// Comes before the placement test, so a double click or a release with one of the two lowest
	// modifier bits set selects by type and leaves a running placement alone.
	if ( ( doubleClick || ( modifiers & 0x3u ) != 0 ) && !over ) {
		SelectSameType();
		return;
	}
	if ( placing && !over ) {
		EndPlacement();
		return;
	}
	ResetMode();
	// An open spell panel uses up the click: it is closed and nothing in the world is selected.
	if ( g_GameMouseServices.isSpellPanelOpen != nullptr && g_GameMouseServices.isSpellPanelOpen() ) {
		if ( g_GameMouseServices.closeSpellPanel != nullptr ) {
			g_GameMouseServices.closeSpellPanel();
		}
		return;
	}
	if ( over || cameraDrag ) {
		return;
	}
	ClickSelect();
}

void GameMouse::OnMiddleButtonDown( int32_t x, int32_t y ) {
	if ( disabled ) {
		return;
	}
	pointerX = x;
	pointerY = y;
	pointerKnown = true;
	middlePressed = true;
	middleX = dragOriginX = x;
	middleY = dragOriginY = y;
	cameraDrag = true;
	if ( g_GameMouseServices.beginCameraDrag != nullptr ) {
		g_GameMouseServices.beginCameraDrag();
	}
}

void GameMouse::OnMiddleButtonUp( int32_t x, int32_t y ) {
	// If ResetInput has already ended the drag, the pressed flag is clear and the game is not told
	// a second time.
	if ( disabled || !middlePressed ) {
		return;
	}
	middlePressed = false;
	uint32_t w = 0, h = 0;
	if ( g_GameMouseServices.getRenderSize != nullptr ) {
		g_GameMouseServices.getRenderSize( w, h );
	}
	lastMiddleX = w != 0 ? static_cast<float>( x ) / static_cast<float>( w ) : 0.0f;
	lastMiddleY = h != 0 ? static_cast<float>( y ) / static_cast<float>( h ) : 0.0f;
	lastMiddleTick = Ticks();
	cameraDrag = false;
	if ( g_GameMouseServices.endCameraDrag != nullptr ) {
		g_GameMouseServices.endCameraDrag();
	}
}

void GameMouse::OnRightButtonDown( int32_t x, int32_t y, uint32_t ) {
	if ( disabled ) {
		return;
	}
	pointerX = x;
	pointerY = y;
	pointerKnown = true;
	if ( placing ) {
		TestPlacementSite( true ); // the release places at the press, though no frame saw the pointer there
	}
	// While placing, this flag also stops edge scrolling through CanEdgeScroll.
	rightPressed = true;
	rightX = x;
	rightY = y;
}

void GameMouse::OnWheel( int32_t delta ) {
	if ( !disabled ) {
		ZoomCamera( delta );
	}
}

/*
================
GameMouse::ZoomCamera

Tilts between 30 and 50 degrees above the horizon, 5 degrees per wheel unit; the view extent follows.
================
*/
void GameMouse::ZoomCamera( int32_t delta ) {
	const float pitch = g_GameMouseServices.getCameraPitch != nullptr ? g_GameMouseServices.getCameraPitch() : 40.0f;
	// The pitch is measured from the vertical, so 90 minus it is the height above the horizon.
	// From pitch 40, one wheel unit up turns 50 degrees into 45 and sends pitch 45 with extent
	// 28.5; one unit down would give 55, is held at 50 and sends extent 29.
	float		e = ( 90.0f - pitch ) - 5.0f * static_cast<float>( delta );
	if ( e < 30.0f ) {
		e = 30.0f;
	} else if ( e > 50.0f ) {
		e = 50.0f;
	}
	if ( g_GameMouseServices.setCameraTilt != nullptr ) {
		g_GameMouseServices.setCameraTilt( 90.0f - e, 27.0f + ( 29.0f - 27.0f ) * ( e - 30.0f ) / ( 50.0f - 30.0f ) );
	}
}

// ---- frame ----

bool GameMouse::CanEdgeScroll() const {
	// The box is kept in pixels, so scrolling during a drag would slide the world beneath it.
	return !boxActive && !( placing && rightPressed );
}

/*
================
GameMouse::UpdateEdgeScroll

The left edge counts only while the window is active; there the top and bottom rows still scroll.
================
*/
bool GameMouse::UpdateEdgeScroll( int32_t x, int32_t y, uint32_t width, uint32_t height ) {
	if ( !CanEdgeScroll() || !mouseAllowed || width == 0 || height == 0 ) {
		return false;
	}
	const float	  fy = static_cast<float>( y ) / static_cast<float>( height );
	const float	  fx = static_cast<float>( x ) / static_cast<float>( width );
	const bool	  active = g_GameMouseServices.isWindowActive == nullptr || g_GameMouseServices.isWindowActive();
	const int32_t w = static_cast<int32_t>( width ), h = static_cast<int32_t>( height );
	bool		  up = false, down = false, left = false, right = false;
	int32_t		  kind = 0;
	if ( x < 1 && active ) {
		// The side edges are tested first and therefore own the corners. At height 1000, y 100
		// scrolls up and left with kind 1, y 500 only left with kind 8, and y 900 down and left
		// with kind 7.
		kind = fy <= 0.13f ? 1 : ( fy >= 0.87f ? 7 : 8 );
		up = fy <= 0.13f;
		down = fy >= 0.87f;
		left = true;
	} else if ( x >= w - 1 ) {
		kind = fy <= 0.13f ? 3 : ( fy >= 0.87f ? 5 : 4 );
		up = fy <= 0.13f;
		down = fy >= 0.87f;
		right = true;
	} else if ( y > 0 && y < h - 1 ) {
		// Past this test the pointer is in the top or bottom row, or beyond it.
		return false;
	} else if ( y >= h - 1 ) {
		// Along the bottom and top, a tenth of the width at each end counts as a corner: at width
		// 1920, x 100 gives kind 7 and x 1800 gives kind 5.
		kind = fx <= 0.1f ? 7 : ( fx >= 0.9f ? 5 : 6 );
		down = true;
		left = fx <= 0.1f;
		right = fx >= 0.9f;
	} else {
		kind = fx <= 0.1f ? 1 : ( fx >= 0.9f ? 3 : 2 );
		up = true;
		left = fx <= 0.1f;
		right = fx >= 0.9f;
	}
	SetCursor( kind );
	if ( g_GameMouseServices.scroll != nullptr ) {
		g_GameMouseServices.scroll( up, down, left, right );
	}
	return true;
}

/*
================
GameMouse::UpdateBoxSelection
================
*/
bool GameMouse::UpdateBoxSelection() {
	if ( placing ) {
		return false;
	}
	const bool script = g_GameMouseServices.isScriptCameraActive != nullptr && g_GameMouseServices.isScriptCameraActive();
	// A script camera taking over drops a running box without selecting, and the start test below
	// refuses a new one meanwhile.
	if ( boxActive && script ) {
		boxActive = false;
		return false;
	}
	uint32_t w = 0, h = 0;
	if ( g_GameMouseServices.getRenderSize != nullptr ) {
		g_GameMouseServices.getRenderSize( w, h );
	}
	// Boxes start and stay within the upper 72 percent of the render area: at height 1080 the
	// limit is row 778.
	const int32_t limit = RoundToInt( BOX_LIMIT * static_cast<float>( h ) );
	if ( !boxActive && leftPressed && leftY <= limit && !script &&
		 ( std::abs( pointerX - leftX ) > dragThreshold || std::abs( pointerY - leftY ) > dragThreshold ) ) {
		// Movement must exceed the threshold on one axis: with 19, a shift of 19 pixels is still a
		// click and 20 starts a box. The box begins at the press, not where the threshold was
		// passed.
		boxActive = true;
		boxStartX = leftX;
		boxStartY = leftY;
	}
	if ( !boxActive ) {
		return false;
	}
	SetCursor( 10 );
	const int32_t cy = pointerY > limit ? limit : pointerY;
	// The corners are sorted so that a drag in any direction gives left, top, right, bottom: a
	// start at x 500 with the pointer at 300 yields 300 to 500.
	box[0] = boxStartX < pointerX ? boxStartX : pointerX;
	box[2] = boxStartX < pointerX ? pointerX : boxStartX;
	box[1] = boxStartY < cy ? boxStartY : cy;
	box[3] = boxStartY < cy ? cy : boxStartY;
	if ( g_GameMouseServices.hoverInRect != nullptr ) {
		float rect[4];
		GetSelectionRect( rect );
		g_GameMouseServices.hoverInRect( rect );
	}
	return true;
}

/*
================
GameMouse::Update
================
*/
void GameMouse::Update( uint32_t time ) {
	if ( disabled ) {
		return;
	}
	updates++;
	if ( decalsPending ) {
		decalsPending = false;
		CreatePointerDecals();
	}
	frameElapsed = TickDifference( time, frameTime );
	frameTime = time;
	if ( dragThreshold <= 0 ) {
		SetDragThreshold(); // the game view may not have been laid out at start-up
	}
	uint32_t w = 0, h = 0;
	if ( g_GameMouseServices.getRenderSize != nullptr ) {
		g_GameMouseServices.getRenderSize( w, h );
	}
	// Runs before any SetCursor of this frame, so a new picture starts with the current time and
	// position.
	cursorSet.UpdatePosition( time, pointerX, pointerY, w, h );
	if ( !pointerKnown ) {
		return; // no scrolling towards a corner the pointer was never seen in
	}
	// The activities from here on exclude one another: each that claims the frame sets its cursor
	// and returns, so the hover passes at the end run only when none did.
	if ( UpdateEdgeScroll( pointerX, pointerY, w, h ) ) {
		return;
	}
	if ( UpdateBoxSelection() ) {
		return;
	}
	if ( IsCameraDragActive() ) {
		SetCursor( 9 );
		return;
	}
	// Updated ahead of the interface test, so the decals also get their turn on frames when the
	// pointer is over the interface.
	UpdateGuardRadiusDecal();
	UpdateSpellRadiusDecal();
	UpdateCatapultTargetDecal();
	if ( OverInterface() ) {
		SetCursor( InterfaceCursor( mode ) );
		return;
	}
	if ( placing ) {
		UpdatePlacement();
		SetCursor( placementValid ? 15 : 32 );
		return;
	}
	Q_Ray		  ray;
	const bool	  haveRay = PickRay( ray );
	const int32_t kind = g_GameMouseServices.getSelectionKind != nullptr ? g_GameMouseServices.getSelectionKind() : 0;
	HoverFacts	  facts;
	if ( haveRay && kind != 0 && g_GameMouseServices.describeHover != nullptr ) {
		g_GameMouseServices.describeHover( ray, facts );
	}
	// Serves as the fallback; for kinds 1 to 4 the result from the fuller order facts replaces it
	// when they can be had. Without a ray, the facts keep their defaults, which count the ground
	// as hit and reachable.
	int32_t cursor = HoverCursor( kind, mode, facts );
	if ( haveRay && kind >= 1 && kind <= 4 && g_GameMouseOrderServices.describe != nullptr ) {
		OrderTargets   t;
		OrderSelection s;
		g_GameMouseOrderServices.describe( ray, t, s );
		cursor = HoverCursorFor( kind, mode, t, s, facts );
	}
	if ( kind == 5 ) {
		OrderSelection s;
		if ( haveRay && g_GameMouseOrderServices.describe != nullptr ) {
			OrderTargets t;
			g_GameMouseOrderServices.describe( ray, t, s );
			// A spell also needs ground under the pointer, whatever the order facts say about
			// casting it.
			s.spellCastable = s.spellCastable && t.groundHit;
		}
		cursor = HoverForSpell( s );
	}
	// A negative kind means that the present cursor stays.
	if ( cursor >= 0 ) {
		SetCursor( cursor );
	}
	if ( haveRay && g_GameMouseServices.hoverAtRay != nullptr ) {
		g_GameMouseServices.hoverAtRay( ray );
	}
}

void GameMouse::DrawCursor() {
	if ( g_GameMouseServices.isScriptCameraActive != nullptr && g_GameMouseServices.isScriptCameraActive() ) {
		return;
	}
	cursorSet.Draw();
}

// ---- selection ----

static bool HasUnits() {
	// Without the service the answer is no, and selection goes on to buildings and objects.
	return g_GameMouseServices.hasSelectedUnits != nullptr && g_GameMouseServices.hasSelectedUnits();
}

static bool HasBuilding() {
	return g_GameMouseServices.hasSelectedBuilding != nullptr && g_GameMouseServices.hasSelectedBuilding();
}

static void Respond() {
	if ( g_GameMouseServices.playSelectionResponse != nullptr ) {
		g_GameMouseServices.playSelectionResponse();
	}
}

/*
================
GameMouse::ClickSelect

Units first; with none selected the building under the pointer, and with no building the map object.
================
*/
void GameMouse::ClickSelect() {
	if ( boxActive ) {
		return;
	}
	Q_Ray ray;
	if ( !PickRay( ray ) ) {
		return;
	}
	if ( g_GameMouseServices.clickSelectUnits != nullptr ) {
		g_GameMouseServices.clickSelectUnits( ray );
	}
	// The passes return nothing, so the outcome is read from the selection afterwards; found units
	// end the search and give their response.
	if ( HasUnits() ) {
		Respond();
		return;
	}
	if ( g_GameMouseServices.clickSelectBuilding != nullptr ) {
		g_GameMouseServices.clickSelectBuilding( ray );
	}
	if ( !HasBuilding() && g_GameMouseServices.clickSelectObject != nullptr ) {
		g_GameMouseServices.clickSelectObject( ray );
	}
}

void GameMouse::BoxSelect() {
	float rect[4];
	// Reads the rectangle that UpdateBoxSelection left, so the caller may clear it only
	// afterwards.
	GetSelectionRect( rect );
	if ( g_GameMouseServices.boxSelectUnits != nullptr ) {
		g_GameMouseServices.boxSelectUnits( rect );
	}
	if ( HasUnits() ) {
		Respond();
		return;
	}
	if ( g_GameMouseServices.boxSelectBuilding != nullptr ) {
		g_GameMouseServices.boxSelectBuilding( rect );
	}
	if ( !HasBuilding() && g_GameMouseServices.boxSelectObject != nullptr ) {
		g_GameMouseServices.boxSelectObject( rect );
	}
}

void GameMouse::SelectSameType() {
	Q_Ray ray;
	if ( PickRay( ray ) && g_GameMouseServices.selectSameType != nullptr ) {
		g_GameMouseServices.selectSameType( ray );
	}
}

/*
================
GameMouse::IsBoxInSelectionRect

The box is taken axis-aligned; any overlap of its projected corners' bounds with the rectangle counts.
================
*/
bool GameMouse::IsBoxInSelectionRect( const Q_OrientedBox &b, const float rect[4], float groundHeight,
									  void ( *project )( const Q_Vector &point, int32_t &x, int32_t &y ) ) {
	// Drops a box whose top lies below the ground: with centre height 10 and half extent 5, ground
	// at 16 rejects it while ground at 12 does not.
	if ( project == nullptr || groundHeight > b.center.z + b.extents.z ) {
		return false;
	}
	float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
	for ( int i = 0; i < 8; i++ ) {
		// The three bits of i pick the sign per axis, so i = 5 is the corner at +x, -y, +z.
		const Q_Vector corner( b.center.x + ( ( i & 1 ) ? b.extents.x : -b.extents.x ),
							   b.center.y + ( ( i & 2 ) ? b.extents.y : -b.extents.y ),
							   b.center.z + ( ( i & 4 ) ? b.extents.z : -b.extents.z ) );
		int32_t		   px = 0, py = 0;
		project( corner, px, py );
		const float fx = static_cast<float>( px ), fy = static_cast<float>( py );
		// The first corner seeds the bounds; starting from the zeros above would stretch them to
		// the screen's origin.
		if ( i == 0 ) {
			minX = maxX = fx;
			minY = maxY = fy;
			continue;
		}
		minX = fx < minX ? fx : minX;
		maxX = fx > maxX ? fx : maxX;
		minY = fy < minY ? fy : minY;
		maxY = fy > maxY ? fy : maxY;
	}
	// Strict comparisons let touching edges count: with the rectangle's right side at 200, bounds
	// starting at 200 are in and at 201 are out.
	if ( rect[2] < minX || maxX < rect[0] || rect[3] < minY ) {
		return false;
	}
	return maxY >= rect[1];
}

/*
================
GameMouse::InterfaceCursor

Over the interface a targeting mode keeps its pointer until the order is given or cancelled; else the arrow.
================
*/
int32_t GameMouse::InterfaceCursor( int32_t mode ) {
	switch ( mode ) {
		case MODE_GARRISON: return 16;
		case MODE_GUARD: return 24;
		case MODE_PATROL: return 26;
		case MODE_ATTACK_POINT: return 23;
		case MODE_MAP_MARKER_A: return 31;
		case MODE_MAP_MARKER_B: return 30;
		case MODE_CATAPULT: return 36;
		case MODE_AIM: return 37;
		case MODE_GATHER: return 13;
		case MODE_REPAIR: return 27;
		case MODE_BATTLE_GEAR:
		// Both modes share one kind; the picture it shows is the one given to SetTargetingPicture.
		case MODE_GLOBAL_SPELL: return CursorSet::KIND_TARGETING;
		default: return 0;
	}
}

/*
================
GameMouse::HoverCursor

Attack before move; a foreign selection only points.
================
*/
int32_t GameMouse::HoverCursor( int32_t selectionKind, int32_t mode, const HoverFacts &f ) {
	switch ( selectionKind ) {
		case 1:
			return 12;
		case 2:
		case 3:
		case 4:
			break;
		default:
			return 0;
	}
	// Tested before the modes, so a foreign unit shows the arrow even while an order mode is set.
	if ( f.firstUnitForeign ) {
		return 0;
	}
	switch ( mode ) {
		case MODE_GUARD:
			return 24;
		case MODE_PATROL:
			return 26;
		case MODE_GARRISON:
			return 16;
		case MODE_ATTACK_POINT:
			return f.attackableUnit || f.hostileBuilding ? 19 : 23;
		default:
			break;
	}
	// Targets are tested before the ground, so an enemy standing where the selection cannot walk
	// still gets an attack cursor. Units look at the local selection for ranged weapons, buildings
	// at the synchronised one.
	if ( f.attackableUnit ) {
		return f.anyRanged ? 20 : 19;
	}
	if ( f.hostileBuilding ) {
		return f.syncRanged ? 20 : 19;
	}
	if ( !f.groundHit || !f.canReach ) {
		return 32;
	}
	return f.passive ? 17 : 25;
}

/*
================
GameMouse::IsAttackableUnit
================
*/
bool GameMouse::IsAttackableUnit( const Unit *unit, int32_t localPlayer, uint32_t selectedCount, const Unit *onlySelected ) {
	// The null test must come first, as everything below reads the unit. A hidden unit passes only
	// if the local player detects it, and it must still be visible and an enemy.
	if ( unit == nullptr || unit->IsDeadOrIncapacitated() ) {
		return false;
	}
	if ( unit->IsHidden() && !unit->IsDetectedByPlayer( localPlayer ) ) {
		return false;
	}
	if ( !IsUnitVisibleTo( localPlayer, *unit ) || !g_PlayerManager.AreEnemies( localPlayer, unit->GetPlayer() ) ) {
		return false;
	}
	const int32_t state = unit->GetBehaviourState();
	if ( state == 10 || state == 5 ) {
		return false;
	}
	// The last rule concerns a selection of exactly one known unit: type 12 may not attack type
	// 12. With two or more selected, the same target is accepted.
	if ( selectedCount != 1 || onlySelected == nullptr ) {
		return true;
	}
	return !( onlySelected->GetUnitType() == 12 && unit->GetUnitType() == 12 );
}
