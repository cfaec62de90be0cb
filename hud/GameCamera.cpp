/*
 * Turns scrolling, rotation, unit following, queued scrolls and shaking into view and projection
 * matrices for a camera looking down at a point on the terrain. Setters park new values as
 * pending; Update takes them over first, runs the movers and rebuilds the view once if something
 * marked it dirty. Following and queued scrolls go back through the pending target and show one
 * Update later, while key, edge and drag scrolling write the target directly. Targets are clamped
 * to bounds worked out from the rasterizer's current frustum. Init or InitArea must come before
 * Activate, because both leave the camera inactive.
 */
#include "hud/GameCamera.h"

#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/GameRandom.h"
#include "app/MainFrame.h"
#include "base/Q_Frustum.h"
#include "base/Q_Math.h"
#include "base/Q_Matrix.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "terrain/Q_Terrain.h"
#include "units/Unit.h"
#include "world/Level.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Optional hooks, all null at start, so a call has to be preceded by a null check. Where a hook is
// null the camera reads the game's own clock, options or statistics, or leaves out the step that
// needs it.
GameCameraServices g_GameCameraServices = {};
GameCamera		   g_GameCamera;

Q_Random &CameraShakeRandom() {
	return g_PresentationRandom;
}

namespace {

constexpr float DISTANCE_SHAKE_MIN = 5.0f;
constexpr float DISTANCE_SHAKE_MAX = 200.0f;
// Pitch is measured from the vertical. At exactly 0 the line of sight would run along the up
// vector that ApplyView passes, which leaves the view matrix undefined, so a shake is held just
// above it.
constexpr float PITCH_SHAKE_MIN = 0.01f;
constexpr float PITCH_SHAKE_MAX = 90.0f;
constexpr float VIEW_EXTENT_MIN = 5.0f;
constexpr float VIEW_EXTENT_MAX = 100.0f;
constexpr float MAX_SHAKE_MAGNITUDE = 10.0f;
constexpr float DEFAULT_BOUNDARY_MARGIN = 0.0f;

// Milliseconds of a time in seconds, truncated; 0 for what is not a positive finite count.
uint32_t Milliseconds( float seconds ) {
	const float ms = seconds * 1000.0f;
	// The negated comparison also catches NaN. 0.0005 s is 0.5 ms and gives 0, which callers treat
	// as no duration.
	if ( !( ms >= 1.0f ) ) {
		return 0;
	}
	// 4294967040 is the largest float below 2^32. Converting a larger value to uint32_t would be
	// undefined, so longer times, infinity included, are held there.
	return ms < 4294967040.0f ? static_cast<uint32_t>( ms ) : 0xFFFFFF00u;
}

// Where a ray from o along d meets z = 0 in front of o.
bool HitGround( const Q_Vector &o, const Q_Vector &d, Q_Vector &hit ) {
	// A ray parallel to the ground has no single meeting point, and the division below would be by
	// zero.
	if ( d.z == 0.0f ) {
		return false;
	}
	const float t = -o.z / d.z;
	// A negative t lies behind o. From a height of 10, a d.z of -0.5 gives t = 20 and a hit, while
	// +0.5 gives t = -20 and none. NaN fails here too.
	if ( !( t > 0.0f ) ) {
		return false;
	}
	hit = Q_Vector( o.x + d.x * t, o.y + d.y * t, 0.0f );
	return true;
}

Q_Vector Midpoint( const Q_Vector &a, const Q_Vector &b ) {
	return Q_Vector( ( a.x + b.x ) * 0.5f, ( a.y + b.y ) * 0.5f, ( a.z + b.z ) * 0.5f );
}

} // namespace

/*
================
CameraOffsetMover
================
*/
void CameraOffsetMover::Start( const Q_Vector &by, uint32_t now, uint32_t duration ) {
	offset = Q_Vector( by.x, by.y, by.z, 0.0f );
	remaining = duration;
	lastTime = now;
}

// Hands out the share of the remaining offset that matches the share of remaining time, which
// keeps the speed constant. With 10 units over 100 ms, a call after 25 ms returns 2.5 and leaves
// 7.5 over 75 ms; the next 25 ms take a third of that, 2.5 again.
Q_Vector CameraOffsetMover::Step( uint32_t now ) {
	// A clock that has gone back counts as no time passed; the unsigned difference would otherwise
	// wrap to a huge value and finish the move at once.
	const uint32_t elapsed = now >= lastTime ? now - lastTime : 0;
	lastTime = now;
	// The last step returns the whole rest, so rounding in earlier steps does not leave the move
	// short. The test also covers a remaining time of 0, which the division below could not take.
	if ( elapsed >= remaining ) {
		const Q_Vector all = offset;
		Clear();
		return all;
	}
	const float	   f = static_cast<float>( elapsed ) / static_cast<float>( remaining );
	const Q_Vector step( offset.x * f, offset.y * f, offset.z * f, 0.0f );
	offset = Q_Vector( offset.x - step.x, offset.y - step.y, offset.z - step.z, 0.0f );
	remaining -= elapsed;
	return step;
}

/*
================
CameraShake
================
*/
void CameraShake::Start( float seconds, int32_t newMode, float newMagnitude, uint32_t now ) {
	start = now;
	duration = Milliseconds( seconds );
	mode = newMode;
	magnitude = ClampFloat( newMagnitude, 0.0f, MAX_SHAKE_MAGNITUDE );
	// NaN is the one value that is not equal to itself. If it came through the clamp it would end
	// up in the shake offsets.
	if ( !( magnitude == magnitude ) ) {
		magnitude = 0.0f;
	}
}

// Shake strength at x, the elapsed share of the duration from 0 to 1: constant, rising, falling,
// or rising to the middle and falling again. In mode 3 with m = 4, x = 0.25 gives 2, x = 0.5 gives
// 4 and x = 0.75 gives 2. Other modes give 0, on which UpdateJitter draws no new offsets.
float CameraShake::Amplitude( int32_t mode, float m, float x ) {
	switch ( mode ) {
		case 0:
			return m;
		case 1:
			return m * x;
		case 2:
			return m * ( 1.0f - x );
		case 3:
			return x < 0.5f ? m * 2.0f * x : m - m * ( x - 0.5f ) * 2.0f;
		default:
			return 0.0f;
	}
}

/*
================
GameCamera::GameCamera
================
*/
GameCamera::GameCamera()
	: active( false ), userControl( true ), viewChanged( false ), targetX( 0.0f ), targetY( 0.0f ),
	  distance( DEFAULT_DISTANCE ), viewExtent( DEFAULT_VIEW_EXTENT ), pitch( DEFAULT_PITCH ), yaw( 0.0f ),
	  nearPlane( DEFAULT_NEAR ), farPlane( DEFAULT_FAR ), dirty( false ), hasArea( false ), gameViewportEnabled( true ),
	  gameViewportApplied( false ), pendingTarget( false ), pendingPitch( false ), pendingYaw( false ),
	  pendingX( 0.0f ), pendingY( 0.0f ), pendingPitchValue( 0.0f ), pendingYawValue( 0.0f ),
	  dragAnchor( 0.0f, 0.0f, 0.0f, 1.0f ), scriptedScroll( false ), shakeOffsets(), followed( nullptr ) {
	for ( Q_RunningAverage &f : followFilters ) {
		f.SetWindow( FOLLOW_WINDOW );
	}
}

GameCamera::~GameCamera() = default;

/*
================
GameCamera::Init

The level's camera grid holds (cells >> 1) + 1 columns and rows of float heights, two cells apart; a
grid that does not hold that many values is taken as flat.
================
*/
void GameCamera::Init( const Q_Terrain *terrain, const std::vector<uint32_t> &cameraGrid ) {
	CameraArea a;
	if ( terrain != nullptr ) {
		a.worldWidth = terrain->GetWorldWidth();
		a.worldHeight = terrain->GetWorldHeight();
		a.origin = terrain->GetOrigin();
		// 128 cells across give 65 columns, enough to reach both edges. 129 cells also give 65, so
		// the last cell lies beyond the grid and GetGroundHeight has to hold its lookups inside.
		a.grid.columns = ( terrain->GetCellsAcross() >> 1 ) + 1;
		a.grid.rows = ( terrain->GetCellsDown() >> 1 ) + 1;
		a.grid.spacing = terrain->GetCellSize() * 2.0f;
		const size_t n = static_cast<size_t>( a.grid.columns ) * a.grid.rows;
		a.grid.heights.assign( n, 0.0f );
		if ( cameraGrid.size() >= n ) {
			for ( size_t i = 0; i < n; i++ ) {
				// The grid arrives as the raw bits of floats. A NaN or infinite height would
				// spread through the interpolation into the eye position, so it becomes 0.
				const float h = BitsToFloat( cameraGrid[i] );
				a.grid.heights[i] = std::isfinite( h ) ? h : 0.0f;
			}
		}
	}
	InitArea( a );
	// InitArea sets hasArea unconditionally, so this has to come after it. Without a terrain the
	// flag goes back to false, and ApplyView and the boundary code then return early.
	hasArea = terrain != nullptr;
}

// Kill resets the members before the area is copied, so newArea must not refer to this camera's
// own area. The camera starts over the centre of the world, inactive until Activate is called.
void GameCamera::InitArea( const CameraArea &newArea ) {
	Kill();
	area = newArea;
	hasArea = true;
	active = false;
	userControl = true;
	viewChanged = false;
	targetX = area.origin.x + area.worldWidth * 0.5f;
	targetY = area.origin.y + area.worldHeight * 0.5f;
	dirty = true;
	pendingX = targetX;
	pendingY = targetY;
	pendingPitchValue = DEFAULT_PITCH;
	pendingYawValue = 0.0f;
	ApplyProjection();
	ApplyView();
}

/*
================
GameCamera::Kill
================
*/
void GameCamera::Kill() {
	// The assignment below puts back the constructor's defaults, which drops the area, the queue,
	// the followed unit and the pending values. The viewport setting alone is carried over.
	const bool viewport = gameViewportEnabled;
	*this = GameCamera();
	gameViewportEnabled = viewport;
}

/*
================
GameCamera::SetDefaultLocations
================
*/
void GameCamera::SetDefaultLocations() {
	if ( g_GameCameraServices.storeLocation == nullptr ) {
		return;
	}
	// Centres of a 3 by 3 division of the world. With a width of 600 and an origin of 0 the
	// columns lie at 100, 300 and 500; index 4 is the middle of the map.
	const float fx[3] = { 1.0f / 6.0f, 0.5f, 5.0f / 6.0f };
	for ( int32_t row = 0; row < 3; row++ ) {
		for ( int32_t column = 0; column < 3; column++ ) {
			const Q_Vector at( area.origin.x + area.worldWidth * fx[column], area.origin.y + area.worldHeight * fx[row], 0.0f );
			g_GameCameraServices.storeLocation( row * 3 + column, at );
		}
	}
}

void GameCamera::Activate() {
	// Has to be set before Refresh, whose call to Update returns at once on an inactive camera.
	active = true;
	viewChanged = true;
	Refresh();
}

void GameCamera::Deactivate() {
	active = false;
}

uint32_t GameCamera::Now() const {
	return g_GameCameraServices.getTime != nullptr ? g_GameCameraServices.getTime() : g_GameClock.GetRenderTime();
}

bool GameCamera::ScriptCameraActive() const {
	return g_GameCameraServices.isScriptCameraActive != nullptr && g_GameCameraServices.isScriptCameraActive();
}

/*
================
GameCamera::Update
================
*/
void GameCamera::Update() {
	if ( !active ) {
		return;
	}
	// Cleared here and not after ApplyView, so that HasViewChanged can still report this frame's
	// change until the next Update.
	dirty = false;
	// Pending values go first so that the movers below start from the current target.
	// UpdateScrollQueue in particular adds its step to targetX and targetY, which must already
	// contain the step of the Update before.
	ApplyPendingChanges();
	UpdateScrolling();
	UpdateRotation();
	UpdateFollowing();
	UpdateScrollQueue();
	UpdateJitter();
	if ( dirty ) {
		ApplyView();
	}
}

void GameCamera::ApplyPendingChanges() {
	if ( pendingTarget ) {
		targetX = pendingX;
		targetY = pendingY;
		pendingTarget = false;
		dirty = true;
	}
	if ( pendingPitch ) {
		pitch = pendingPitchValue;
		pendingPitch = false;
		dirty = true;
	}
	if ( pendingYaw ) {
		yaw = pendingYawValue;
		pendingYaw = false;
		dirty = true;
	}
}

/*
================
GameCamera::UpdateScrolling

A key and an edge of the same direction give one step, opposite directions cancel; a drag moves the
anchor by the pointer's offset from where the drag began, so the view keeps moving while the pointer
stays away.
================
*/
void GameCamera::UpdateScrolling() {
	const KeyFlags &k = keys;
	const bool		any = k.up || k.down || k.left || k.right || k.edgeUp || k.edgeDown || k.edgeLeft || k.edgeRight || k.drag;
	if ( !userControl || scriptedScroll || followed != nullptr || ScriptCameraActive() || !any ) {
		return;
	}
	if ( g_GameCameraServices.canEdgeScroll != nullptr && !g_GameCameraServices.canEdgeScroll() ) {
		return;
	}
	StopFollowing();
	float dx = 0.0f, dy = 0.0f;
	if ( !k.drag ) {
		if ( k.up || k.edgeUp ) {
			dy = SCROLL_STEP;
		}
		if ( k.down || k.edgeDown ) {
			dy -= SCROLL_STEP;
		}
		if ( k.left || k.edgeLeft ) {
			dx = -SCROLL_STEP;
		}
		if ( k.right || k.edgeRight ) {
			dx += SCROLL_STEP;
		}
	} else if ( g_GameCameraServices.getDragOffset != nullptr ) {
		float ox = 0.0f, oy = 0.0f;
		g_GameCameraServices.getDragOffset( ox, oy );
		dx -= ox / DRAG_DIVISOR;
		dy += oy / DRAG_DIVISOR;
	}
	// Dividing by the frame rate turns the step into a speed per second. A speed setting of 0 to 1
	// gives a factor of 0.5 to 1.5; a setting of 0.5 at 50 frames per second scales by 0.02. At a
	// rate of 0 the division is left out.
	const float fps = g_GameCameraServices.getFramesPerSecond != nullptr ? g_GameCameraServices.getFramesPerSecond() : g_PerformanceStats.frameRate.GetFramesPerSecond();
	if ( fps != 0.0f ) {
		float speed = g_GameCameraServices.getScrollSpeed != nullptr ? g_GameCameraServices.getScrollSpeed() : g_GameOptions.scrollSpeed;
		speed = ClampFloat( speed, 0.0f, 1.0f );
		const float scale = ( speed * 1.0f + 0.5f ) / fps;
		dx *= scale;
		dy *= scale;
	}
	// Turns the step from screen directions into world directions. At a yaw of 90 degrees an
	// upward step ( 0, dy ) becomes ( -dy, 0 ), which agrees with the forward axis of
	// GetGroundAxes.
	const float a = yaw * Q_DEG_TO_RAD;
	const float c = std::cos( a ), s = std::sin( a );
	const float sx = dx * c - dy * s;
	const float sy = dx * s + dy * c;
	if ( !k.drag ) {
		targetX += sx;
		targetY += sy;
	} else {
		dragAnchor.x += sx;
		dragAnchor.y += sy;
		targetX = dragAnchor.x;
		targetY = dragAnchor.y;
	}
	// A contact survives only while the step does not lead away from that edge. This runs before
	// the clamp, which sets a contact again if the new target still lies outside.
	contacts.left = contacts.left && sx <= 0.0f;
	contacts.right = contacts.right && sx >= 0.0f;
	contacts.top = contacts.top && sy >= 0.0f;
	contacts.bottom = contacts.bottom && sy <= 0.0f;
	ClampToBoundary( targetX, targetY );
	// Edge flags last for one scrolling step and have to be set again to go on; the key and drag
	// flags stay until they are changed elsewhere.
	keys.edgeUp = keys.edgeDown = keys.edgeLeft = keys.edgeRight = false;
	dirty = true;
}

void GameCamera::UpdateRotation() {
	if ( !userControl || scriptedScroll || followed != nullptr || !( keys.rotateMinus || keys.rotatePlus ) ) {
		return;
	}
	if ( keys.rotateMinus ) {
		yaw -= ROTATION_STEP;
	}
	if ( keys.rotatePlus ) {
		yaw += ROTATION_STEP;
	}
	dirty = true;
}

/*
================
GameCamera::UpdateFollowing

A unit that can no longer be followed is dropped after this frame's position.
================
*/
void GameCamera::UpdateFollowing() {
	if ( !userControl || scriptedScroll || followed == nullptr ) {
		return;
	}
	Unit *unit = followed;
	if ( !unit->IsUnit() ) {
		return;
	}
	// Worked out before the position because it decides whether the unit is dropped. A released
	// unit is not asked for its render matrix; the current target stands in for its position.
	const bool keep = !unit->IsReleased() && !unit->IsDeadOrIncapacitated() &&
					  ( g_GameCameraServices.canFollow == nullptr || g_GameCameraServices.canFollow( *unit ) );
	Q_Vector p;
	if ( !unit->IsReleased() ) {
		Q_Matrix m;
		unit->GetRenderMatrix( Now(), m );
		m.GetTranslation( p );
	} else {
		p = Q_Vector( targetX, targetY, 0.0f );
	}
	if ( !keep ) {
		StopFollowing();
	}
	// The filters average recent positions, so the camera trails the unit smoothly instead of
	// copying each jerk of its movement.
	const float x = followFilters[0].AddSample( p.x );
	const float y = followFilters[1].AddSample( p.y );
	followFilters[2].AddSample( p.z );
	SetTarget( x, y );
	dirty = true;
}

void GameCamera::StartFollowing( Unit *unit ) {
	if ( unit == nullptr || unit->IsReleased() || unit->IsDeadOrIncapacitated() ||
		 ( g_GameCameraServices.canFollow != nullptr && !g_GameCameraServices.canFollow( *unit ) ) ) {
		return;
	}
	// Filling the whole window with the current view position makes the first averages start
	// there, so the camera glides to the unit. Empty filters would make it jump to the first
	// sample.
	const float start[3] = { targetX, targetY, GetGroundHeight( targetX, targetY ) };
	for ( int i = 0; i < 3; i++ ) {
		followFilters[i].Reset();
		followFilters[i].SetWindow( FOLLOW_WINDOW );
		for ( uint32_t n = 0; n < FOLLOW_WINDOW; n++ ) {
			followFilters[i].AddSample( start[i] );
		}
	}
	// Replaces a target that may still be pending, which would otherwise move the camera away from
	// the point the filters were filled with.
	SetTarget( targetX, targetY );
	followed = unit;
}

void GameCamera::StopFollowing() {
	followed = nullptr;
}

// Lets go only if this very unit is the followed one, so a caller can report a unit without ending
// the following of another. The pointer is compared and not dereferenced.
void GameCamera::StopFollowing( const Unit *unit ) {
	if ( unit != nullptr && followed == unit ) {
		followed = nullptr;
	}
}

/*
================
GameCamera::UpdateScrollQueue

Queued scrolls run one after another, each from wherever the camera is when it starts.
================
*/
void GameCamera::UpdateScrollQueue() {
	if ( followed != nullptr ) {
		return;
	}
	const uint32_t now = Now();
	if ( mover.IsIdle() ) {
		if ( scrollQueue.empty() ) {
			// Control goes back to the user here, one Update after the last step, once the mover
			// is idle and nothing is queued.
			scriptedScroll = false;
			return;
		}
		scriptedScroll = true;
		const QueuedScroll entry = scrollQueue.front();
		scrollQueue.pop_front();
		// The mover takes an offset and not a destination, so it is measured when the scroll
		// starts. An entry queued behind another thus begins where the earlier one really ended,
		// even if the boundary stopped it.
		mover.Start( Q_Vector( entry.x - targetX, entry.y - targetY, 0.0f ), now, Milliseconds( entry.seconds ) );
		if ( mover.IsIdle() ) {
			return;
		}
	}
	const Q_Vector step = mover.Step( now );
	SetTarget( targetX + step.x, targetY + step.y );
}

/*
================
GameCamera::UpdateJitter
================
*/
void GameCamera::UpdateJitter() {
	const bool paused = g_GameCameraServices.isClockPaused != nullptr ? g_GameCameraServices.isClockPaused() : g_GameClock.IsPaused();
	if ( paused || ScriptCameraActive() || shake.mode == -1 || shake.duration == 0 ) {
		return;
	}
	const uint32_t now = Now();
	// Added in 64 bits because a start late in the clock's range plus a long duration could wrap
	// in 32 bits and end the shake at once. The comparison is strict, so the final instant, x = 1,
	// still belongs to the shake.
	if ( static_cast<uint64_t>( shake.start ) + shake.duration < now ) {
		shake.Clear();
		std::fill( std::begin( shakeOffsets ), std::end( shakeOffsets ), 0.0f );
		dirty = true;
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
	// Five separate statements fix the order of the draws, which is distance, pitch, yaw, x, y; as
	// arguments of one call their order would be unspecified. The array below is laid out
	// differently, with yaw before pitch, and ApplyView reads it by those indices.
	const float distanceOffset = random.GetFloatInRange( -a, a );
	const float pitchOffset = random.GetFloatInRange( -a, a );
	const float yawOffset = random.GetFloatInRange( -a, a );
	const float xOffset = random.GetFloatInRange( -a, a );
	const float yOffset = random.GetFloatInRange( -a, a );
	// The offsets are replaced and not added up, and ApplyView applies them to copies, so the real
	// target, distance and angles do not drift during a shake.
	shakeOffsets[0] = distanceOffset;
	shakeOffsets[1] = yawOffset;
	shakeOffsets[2] = pitchOffset;
	shakeOffsets[3] = xOffset;
	shakeOffsets[4] = yOffset;
	dirty = true;
}

void GameCamera::StartJitter( float seconds, int32_t mode, float magnitude ) {
	if ( !active ) {
		return;
	}
	shake.Start( seconds, mode, magnitude, Now() );
	// A time below one millisecond clears the shake, one already running included.
	if ( shake.duration == 0 ) {
		shake.Clear();
	}
}

/*
================
GameCamera::HasViewChanged
================
*/
bool GameCamera::HasViewChanged() {
	// Reading the flag consumes it, so after Activate a single caller gets this answer; a second
	// call falls through to dirty, which stays as it is until the next Update.
	if ( viewChanged ) {
		viewChanged = false;
		return true;
	}
	return dirty;
}

void GameCamera::ApplyFullViewport() {
	if ( !Q_Rasterizer::IsInitialised() ) {
		return;
	}
	uint32_t width = 0, height = 0;
	Q_Rasterizer::GetRenderAreaSize( width, height );
	Q_Rasterizer::SetViewport( Q_Viewport( 0, 0, width, height, 0.0f, 1.0f ) );
	// Set before ApplyProjection, which gets its aspect ratio from GetViewportSize, and that reads
	// this flag.
	gameViewportApplied = false;
	ApplyProjection();
	// While a script camera is active the view matrix is left as it is; the viewport and
	// projection are still set.
	if ( !ScriptCameraActive() ) {
		ApplyView();
	}
}

void GameCamera::ApplyGameViewport() {
	if ( !gameViewportEnabled ) {
		ApplyFullViewport();
		return;
	}
	if ( ScriptCameraActive() || !Q_Rasterizer::IsInitialised() ) {
		return;
	}
	uint32_t width = 0, height = 0;
	Q_Rasterizer::GetRenderAreaSize( width, height );
	Q_Rasterizer::SetViewport( Q_Viewport( 0, 0, width, static_cast<uint32_t>( static_cast<float>( height ) * GAME_VIEWPORT_FACTOR ), 0.0f, 1.0f ) );
	gameViewportApplied = true;
	ApplyProjection();
	ApplyView();
}

void GameCamera::GetViewportSize( uint32_t &width, uint32_t &height ) const {
	width = height = 0;
	if ( Q_Rasterizer::IsInitialised() ) {
		Q_Rasterizer::GetRenderAreaSize( width, height );
	}
	if ( gameViewportApplied ) {
		// Scaled and truncated exactly as in ApplyGameViewport, so that the aspect ratio fits the
		// viewport really set.
		height = static_cast<uint32_t>( static_cast<float>( height ) * GAME_VIEWPORT_FACTOR );
	}
}

void GameCamera::ApplyProjection() {
	uint32_t width = 0, height = 0;
	GetViewportSize( width, height );
	const float aspect = width != 0 && height != 0 ? static_cast<float>( width ) / static_cast<float>( height ) : 1.33f;
	if ( !Q_Rasterizer::IsInitialised() ) {
		return;
	}
	Q_Rasterizer::SetProjectionMatrix( Q_ProjectionParams( FIELD_OF_VIEW, aspect, nearPlane, farPlane ) );
}

// Vector from the look-at point to the eye. Pitch 0 is straight above and 90 is level with the
// point; subtracting 90 degrees puts the eye on the -y side at yaw 0. A distance of 10 with pitch
// 30 and yaw 0 gives about ( 0, -5, 8.66 ).
Q_Vector GameCamera::EyeOffset( float d, float yawDegrees, float pitchDegrees ) {
	const float p = pitchDegrees * Q_DEG_TO_RAD;
	const float a = ( yawDegrees - 90.0f ) * Q_DEG_TO_RAD;
	return Q_Vector( d * std::cos( a ) * std::sin( p ), d * std::sin( a ) * std::sin( p ), d * std::cos( p ), 0.0f );
}

/*
================
GameCamera::ApplyView

The shake moves the look-at point and turns the eye about it; the ground height stays that of the
un-shaken target.
================
*/
void GameCamera::ApplyView() {
	if ( !hasArea ) {
		return;
	}
	float d = distance, p = pitch, y = yaw, tx = targetX, ty = targetY;
	if ( shake.IsShaking() ) {
		d = ClampFloat( distance + shakeOffsets[0], DISTANCE_SHAKE_MIN, DISTANCE_SHAKE_MAX );
		p = ClampFloat( pitch + shakeOffsets[2], PITCH_SHAKE_MIN, PITCH_SHAKE_MAX );
		y = yaw + shakeOffsets[1];
		tx = ClampFloat( targetX + shakeOffsets[3], area.origin.x, area.origin.x + area.worldWidth );
		ty = ClampFloat( targetY + shakeOffsets[4], area.origin.y, area.origin.y + area.worldHeight );
	}
	const float	   z = GetGroundHeight( targetX, targetY );
	const Q_Vector look( tx, ty, z );
	const Q_Vector o = EyeOffset( d, y, p );
	const Q_Vector eye( look.x + o.x, look.y + o.y, look.z + o.z );
	viewExtent = distance * 2.0f * std::tan( FIELD_OF_VIEW * 0.5f );
	if ( !Q_Rasterizer::IsInitialised() ) {
		return;
	}
	Q_Rasterizer::SetViewMatrix( eye, look, Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f ) );
}

// Uses the un-shaken values, so during a shake the result differs from the view matrix that
// ApplyView sets.
void GameCamera::GetEyeAndTarget( Q_Vector &eye, Q_Vector &target ) const {
	target = Q_Vector( targetX, targetY, GetGroundHeight( targetX, targetY ) );
	const Q_Vector o = EyeOffset( distance, yaw, pitch );
	eye = Q_Vector( target.x + o.x, target.y + o.y, target.z + o.z );
}

void GameCamera::GetEyePosition( Q_Vector &eye ) const {
	Q_Vector target;
	GetEyeAndTarget( eye, target );
}

void GameCamera::GetGroundAxes( Q_Vector &forward, Q_Vector &up ) const {
	const float a = yaw * Q_DEG_TO_RAD;
	forward = Q_Vector( -std::sin( a ), std::cos( a ), 0.0f, 0.0f );
	up = Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f );
}

/*
================
GameCamera::GetGroundHeight

Two triangles per grid cell, split along the diagonal from ( s, 0 ) to ( 0, s ). The cell is held
inside the grid, so a grid of an odd number of terrain cells (one column short of the world's edge)
never reads past its last column or row; below 2 x 2 samples the ground is flat at 0.
================
*/
float GameCamera::GetGroundHeight( float x, float y ) const {
	const CameraHeightGrid &g = area.grid;
	if ( !hasArea || g.columns < 2 || g.rows < 2 || !( g.spacing > 0.0f ) || g.heights.size() < static_cast<size_t>( g.columns ) * g.rows ) {
		return 0.0f;
	}
	// Stopping 0.1 short of the far edge keeps the position within the world, and points outside
	// it take the height of the nearest edge.
	x = ClampFloat( x - area.origin.x, 0.0f, area.worldWidth - 0.1f );
	y = ClampFloat( y - area.origin.y, 0.0f, area.worldHeight - 0.1f );
	// Converting NaN to an unsigned index would be undefined, so such a position is read at the
	// grid's corner.
	if ( !( x == x ) || !( y == y ) ) {
		x = y = 0.0f;
	}
	const float	 s = g.spacing;
	// The cell needs a sample to its right and one below, hence columns - 2, which cannot wrap
	// because fewer than 2 columns returned above. With 3 columns two units apart, x = 4.5 would
	// fall in column 2; it is held at column 1 and its remainder of 2.5 is cut to 2.
	uint32_t	 column = std::min( static_cast<uint32_t>( x / s ), g.columns - 2 );
	uint32_t	 row = std::min( static_cast<uint32_t>( y / s ), g.rows - 2 );
	// the remainders within the cell; past the grid's last column or row the cell's far edge
	const float	 fx = std::min( x - static_cast<float>( column ) * s, s );
	const float	 fy = std::min( y - static_cast<float>( row ) * s, s );
	const float	 m = fy / s;
	const float *h = g.heights.data();
	const float	 h00 = h[row * g.columns + column];
	const float	 h10 = h[row * g.columns + column + 1];
	const float	 h01 = h[( row + 1 ) * g.columns + column];
	const float	 h11 = h[( row + 1 ) * g.columns + column + 1];
	// Height on the diagonal at this fy. Both triangles share it as an end point, so the ground
	// has no step where they meet.
	const float	 d = h10 + ( h01 - h10 ) * m;
	float		 height;
	if ( fx + fy > s ) {
		const float r = h10 + ( h11 - h10 ) * m;
		// Interpolates from the diagonal to the right edge. With s = 2, fx = 1.5 and fy = 1 the
		// share is ( 1.5 - 1 ) / 1, halfway between d and r. fy cannot be 0 here, since fx is at
		// most s.
		height = d + ( r - d ) * ( fx - ( s - fy ) ) / fy;
	} else {
		const float l = h00 + ( h01 - h00 ) * m;
		// With fy equal to s the triangle has narrowed to a point and the division would be by
		// zero; the left edge's height is then the answer.
		height = s - fy > 0.0f ? l + ( d - l ) * fx / ( s - fy ) : l;
	}
	return area.origin.z + height;
}

/*
================
GameCamera::BeginDragScroll
================
*/
void GameCamera::BeginDragScroll() {
	// UpdateScrolling sets the target from this anchor during a drag, so one left from an earlier
	// drag would make the view jump.
	dragAnchor = Q_Vector( targetX, targetY, 0.0f, 1.0f );
	keys.drag = true;
}

/*
================
GameCamera::ResetView
================
*/
void GameCamera::ResetView() {
	distance = DEFAULT_DISTANCE;
	viewExtent = DEFAULT_VIEW_EXTENT;
	pitch = DEFAULT_PITCH;
	yaw = 0.0f;
	nearPlane = DEFAULT_NEAR;
	farPlane = DEFAULT_FAR;
	dirty = true;
	// Overwrites pending values set before the reset, which the next Update would otherwise apply
	// on top of the defaults.
	pendingTarget = pendingPitch = pendingYaw = true;
	pendingX = targetX;
	pendingY = targetY;
	pendingPitchValue = DEFAULT_PITCH;
	pendingYawValue = 0.0f;
	userControl = true;
	shake.Clear();
	std::fill( std::begin( shakeOffsets ), std::end( shakeOffsets ), 0.0f );
	CancelScrollQueue();
	// The matrices go first because the bounds used below are worked out from the rasterizer's
	// frustum, which has to show the default view.
	ApplyProjection();
	ApplyView();
	KeepAgainstBoundary();
	float x = targetX, y = targetY;
	ClampToBoundary( x, y );
	pendingX = x;
	pendingY = y;
}

void GameCamera::CenterOnGroup( int32_t group ) {
	if ( g_GameCameraServices.findControlGroup == nullptr ) {
		return;
	}
	float x = 0.0f, y = 0.0f;
	Unit *unit = nullptr;
	if ( !g_GameCameraServices.findControlGroup( group, x, y, &unit ) ) {
		return;
	}
	// A followed unit would set its own target in the next Update and pull the camera away from
	// the group.
	if ( unit != nullptr ) {
		StopFollowing();
	}
	SetTarget( x, y );
}

void GameCamera::SetViewExtent( float extent ) {
	if ( !( extent == extent ) ) {
		return;
	}
	viewExtent = ClampFloat( extent, VIEW_EXTENT_MIN, VIEW_EXTENT_MAX );
	Refresh();
}

void GameCamera::SetPendingPitch( float value ) {
	if ( std::isfinite( value ) ) {
		pendingPitch = true;
		pendingPitchValue = value;
	}
}

void GameCamera::SetPendingYaw( float value ) {
	if ( std::isfinite( value ) ) {
		pendingYaw = true;
		pendingYawValue = value;
	}
}

/*
================
GameCamera::SetTarget

Takes effect at the next Update.
================
*/
void GameCamera::SetTarget( float x, float y ) {
	if ( !std::isfinite( x ) || !std::isfinite( y ) ) {
		return;
	}
	pendingTarget = true;
	pendingX = x;
	pendingY = y;
	// Old contacts belong to the previous target. They are cleared before the clamp, which records
	// the edges the new target touches.
	ClearBoundaryContacts();
	ClampToBoundary( pendingX, pendingY );
}

void GameCamera::ScrollTo( float x, float y, float seconds ) {
	// Too short to move over time, so it becomes an immediate target; scrolls already in the queue
	// stay there.
	if ( Milliseconds( seconds ) == 0 ) {
		SetTarget( x, y );
		return;
	}
	if ( std::isfinite( x ) && std::isfinite( y ) ) {
		scrollQueue.push_back( { x, y, seconds } );
	}
}

// Clears the mover as well as the queue, since a half-finished move would go on with its remaining
// offset.
void GameCamera::CancelScrollQueue() {
	scriptedScroll = false;
	mover.Clear();
	scrollQueue.clear();
}

void GameCamera::Refresh() {
	dirty = true;
	ApplyProjection();
	KeepAgainstBoundary();
	// Called directly because Update returns early on an inactive camera, which still needs its
	// matrices set.
	ApplyView();
	Update();
	if ( g_GameCameraServices.resetViewStates != nullptr ) {
		g_GameCameraServices.resetViewStates();
	}
}

void GameCamera::SetFarClipPlane( float value ) {
	if ( !std::isfinite( value ) ) {
		return;
	}
	// Held at the near plane or beyond, so the depth range cannot turn negative.
	farPlane = std::max( value, nearPlane );
	ApplyProjection();
}

/*
================
GameCamera::GetMargins
================
*/
void GameCamera::GetMargins( float margins[4] ) const {
	if ( g_GameCameraServices.getMargins != nullptr && g_GameCameraServices.getMargins( margins ) ) {
		return;
	}
	// Fills all four values, whatever a hook that returned false may have written. ComputeBounds
	// reads them in the order left, top, right, bottom, with top at the largest y.
	for ( int i = 0; i < 4; i++ ) {
		margins[i] = DEFAULT_BOUNDARY_MARGIN;
	}
}

/*
================
GameCamera::ComputeBounds

The visible depth comes from two rays of the current frustum moved over ( x, y ): one along the
middle of its left side, one along the middle of its right. When either misses the ground the bounds
are the plain margins.
================
*/
void GameCamera::ComputeBounds( float x, float y, float &xMin, float &xMax, float &yMin, float &yMax ) const {
	Q_Frustum frustum;
	Q_Vector  eye, look, up;
	if ( Q_Rasterizer::IsInitialised() ) {
		Q_Rasterizer::GetViewFrustum( frustum );
		Q_Rasterizer::GetViewVectors( eye, look, up );
	} else {
		// With all corners in one point both rays have length 0, the depth stays 0 and the bounds
		// are the plain margins.
		for ( Q_Vector &c : frustum.corners ) {
			c = Q_Vector( 0.0f, 0.0f, 0.0f );
		}
	}
	const Q_Vector shift( x - look.x, y - look.y, 0.0f - look.z );
	Q_Vector	   c[8];
	for ( int i = 0; i < 8; i++ ) {
		c[i] = Q_Vector( frustum.corners[i].x + shift.x, frustum.corners[i].y + shift.y, frustum.corners[i].z + shift.z );
	}
	// the ground plane z = 0 through ( x, y, 0 ): the frustum is moved so that its look-at point lies on it
	const Q_Vector aFrom = Midpoint( c[0], c[2] ), aTo = Midpoint( c[1], c[3] );
	const Q_Vector bFrom = Midpoint( c[6], c[4] ), bTo = Midpoint( c[7], c[5] );
	Q_Vector	   aDir( aTo.x - aFrom.x, aTo.y - aFrom.y, aTo.z - aFrom.z );
	Q_Vector	   bDir( bTo.x - bFrom.x, bTo.y - bFrom.y, bTo.z - bFrom.z );
	float		   depth = 0.0f;
	Q_Vector	   ha, hb;
	const float	   la = aDir.GetLength(), lb = bDir.GetLength();
	if ( la > 0.0f && lb > 0.0f ) {
		aDir = Q_Vector( aDir.x / la, aDir.y / la, aDir.z / la );
		bDir = Q_Vector( bDir.x / lb, bDir.y / lb, bDir.z / lb );
		if ( HitGround( aFrom, aDir, ha ) && HitGround( bFrom, bDir, hb ) ) {
			const float ddx = ha.x - hb.x, ddy = ha.y - hb.y;
			depth = std::sqrt( ddx * ddx + ddy * ddy );
		}
	}
	// A ray almost parallel to the ground can hit so far away that the distance overflows;
	// infinite bounds would make the clamp useless.
	if ( !std::isfinite( depth ) ) {
		depth = 0.0f;
	}
	// Half the visible depth is kept free on all four sides. In a world 100 wide with origin 0, no
	// margins and a depth of 20, x may run from 10 to 90.
	const float half = depth * 0.5f;
	float		m[4];
	GetMargins( m );
	yMax = area.origin.y + area.worldHeight - m[1] - half;
	yMin = area.origin.y + m[3] + half;
	xMax = area.origin.x + area.worldWidth - m[2] - half;
	xMin = area.origin.x + m[0] + half;
}

// Changes the caller's coordinates and records the edges that stopped them. Contacts are only set
// here, so clearing them is left to SetTarget, UpdateScrolling and AfterLoad.
void GameCamera::ClampToBoundary( float &x, float &y ) {
	if ( !hasArea ) {
		return;
	}
	float xMin, xMax, yMin, yMax;
	ComputeBounds( x, y, xMin, xMax, yMin, yMax );
	if ( y > yMax ) {
		y = yMax;
		contacts.top = true;
	} else if ( y < yMin ) {
		y = yMin;
		contacts.bottom = true;
	}
	if ( x > xMax ) {
		x = xMax;
		contacts.right = true;
	} else if ( x < xMin ) {
		x = xMin;
		contacts.left = true;
	}
}

// Moves a camera that touches an edge along with the bounds when the visible depth changes. If the
// depth shrinks from 40 to 20, the left bound goes from 20 to 10 and a camera resting there
// follows it. Without a contact the target stays where it is.
void GameCamera::KeepAgainstBoundary() {
	if ( !hasArea || !( contacts.left || contacts.right || contacts.top || contacts.bottom ) ) {
		return;
	}
	float xMin, xMax, yMin, yMax;
	ComputeBounds( targetX, targetY, xMin, xMax, yMin, yMax );
	const float x = contacts.left ? xMin : ( contacts.right ? xMax : targetX );
	const float y = contacts.bottom ? yMin : ( contacts.top ? yMax : targetY );
	if ( x != targetX || y != targetY ) {
		targetX = x;
		targetY = y;
		dirty = true;
	}
}

/*
================
GameCamera::AfterLoad
================
*/
void GameCamera::AfterLoad() {
	for ( Q_RunningAverage &f : followFilters ) {
		// A window outside 1 to 100 is replaced before UpdateFollowing can use the filter; a valid
		// one keeps its samples.
		if ( f.window < 1 || f.window > 100 ) {
			f.SetWindow( FOLLOW_WINDOW );
		}
	}
	// Keys and contacts describe the moment of saving. A key flag left set would scroll the view
	// with nothing pressed, and an old contact would make Refresh move the target to an edge.
	ClearScrollKeys();
	ClearBoundaryContacts();
	Refresh();
}
