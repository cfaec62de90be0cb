/*
 * Draws the minimap with its marks and lines and turns mouse input on it into camera moves and
 * orders. Attach or SetRect places the view, CollectMarkers fills the marker list, and Draw queues
 * the picture and marks, flushes them and empties the list. Links to the game are function
 * pointers in g_MinimapViewServices that may be null; a step without its pointer is skipped or
 * takes a default. Positions in rect are multiplied by the resolution just before a primitive gets
 * them, while world points first go through g_Minimap.
 */
#include "hud/MinimapView.h"

#include <algorithm>
#include <iterator>

#include "effects/engine/Q_UVAnimation.h"
#include "hud/ConsoleAlerts.h"
#include "hud/Minimap.h"
#include "ui/Q_Control.h"

MinimapViewServices g_MinimapViewServices;
MinimapView			g_MinimapView;

namespace {


float Clamp( float a, float lo, float hi ) { return a < lo ? lo : ( a > hi ? hi : a ); }

float Clamp01( float a ) { return Clamp( a, 0.0f, 1.0f ); }

uint32_t Tick() { return g_MinimapViewServices.getTickCount != nullptr ? g_MinimapViewServices.getTickCount() : 0u; }

uint32_t WhiteAlpha( float a ) {
	Q_Color c( 1.0f, 1.0f, 1.0f, Clamp01( a ) );
	return c.value;
}

HQUVANIMATION Acquire( int32_t index ) { return index >= 0 ? Q_UVAnimation::Acquire( static_cast<uint32_t>( index ) ) : nullptr; }

// Clears the caller's handle, so giving the same one back twice does nothing the second time.
void Give( HQUVANIMATION &h ) {
	if ( h != nullptr ) {
		Q_UVAnimation::Release( h );
		h = nullptr;
	}
}

} // namespace

MinimapView::MinimapView()
	: attached( false ), dragging( false ), lineCount( 0 ), quadCount( 0 ), alertCount( 0 ), flashesDrawn( 0 ),
	  markersDrawn( 0 ), imagesHeld( false ), imagesGeneration( 0 ), lastRelease{ 0.0f, 0.0f }, lastReleaseTick( 0 ), hasLastRelease( false ) {
	rect[0] = rect[1] = rect[2] = rect[3] = 0.0f;
	cameraBox[0] = cameraBox[1] = cameraBox[2] = cameraBox[3] = 0.0f;
	for ( HQUVANIMATION &h : markerImages ) {
		h = nullptr;
	}
	for ( HQUVANIMATION &h : alertImages ) {
		h = nullptr;
	}
	for ( HQUVANIMATION &h : flashImages ) {
		h = nullptr;
	}
	for ( Marker &m : scriptMarkers ) {
		m.kind = -1;
	}
	ClearMarkers();
}

// The images belong to a cache that may be gone at process exit: only their handles are forgotten.
MinimapView::~MinimapView() {}

// A null control ends any drag and switches the view off, but leaves the rectangle and the images
// as they are.
void MinimapView::Attach( const Q_Control *control ) {
	if ( control == nullptr ) {
		attached = false;
		dragging = false;
		return;
	}
	SetRect( control->GetX(), control->GetY(), control->GetWidth(), control->GetHeight() );
	AcquireImages();
}

void MinimapView::SetRect( float x, float y, float w, float h ) {
	rect[0] = x;
	rect[1] = y;
	rect[2] = w;
	rect[3] = h;
	// The mouse handlers divide by the width and height. They get there only past HitTest, which
	// needs attached, so an empty rectangle cannot lead to a division by zero.
	attached = w > 0.0f && h > 0.0f;
}

void MinimapView::GetRect( float &x, float &y, float &w, float &h ) const {
	x = rect[0];
	y = rect[1];
	w = rect[2];
	h = rect[3];
}

void MinimapView::AcquireImages() {
	// Stale handles go first: otherwise imagesHeld would still be true and the view would keep
	// handles of a pool that is gone.
	ForgetStaleImages();
	if ( imagesHeld ) {
		return;
	}
	for ( int32_t i = 0; i < MARKER_KINDS; i++ ) {
		markerImages[i] = Acquire( MARKER_IMAGES[i] );
	}
	// DrawAlertMarkers picks from alertImages by position, 0 fire, 1 ping, 2 signal B and 3 signal
	// A, so the order here must match it.
	const int32_t alerts[4] = { IMAGE_FIRE, IMAGE_PING, IMAGE_SIGNAL_B, IMAGE_SIGNAL_A };
	for ( int32_t i = 0; i < 4; i++ ) {
		alertImages[i] = Acquire( alerts[i] );
	}
	for ( int32_t i = 0; i < 10; i++ ) {
		flashImages[i] = Acquire( FLASH_IMAGES[i] );
	}
	imagesHeld = true;
	imagesGeneration = Q_UVAnimation::GetPoolGeneration();
}

// Images taken before the pool was killed (a program run that ended without the game's teardown) went with
// it: they are dropped, never given back.
void MinimapView::ForgetStaleImages() {
	if ( !imagesHeld || imagesGeneration == Q_UVAnimation::GetPoolGeneration() ) {
		return;
	}
	std::fill( std::begin( markerImages ), std::end( markerImages ), nullptr );
	std::fill( std::begin( alertImages ), std::end( alertImages ), nullptr );
	std::fill( std::begin( flashImages ), std::end( flashImages ), nullptr );
	// Cleared before the call below, which comes back into this function and would otherwise
	// recurse without end. With the handles already null, ReleaseImages is left with clearing the
	// quads' animators.
	imagesHeld = false;
	ReleaseImages();
}

void MinimapView::ReleaseImages() {
	ForgetStaleImages();
	for ( HQUVANIMATION &h : markerImages ) {
		Give( h );
	}
	for ( HQUVANIMATION &h : alertImages ) {
		Give( h );
	}
	for ( HQUVANIMATION &h : flashImages ) {
		Give( h );
	}
	for ( OverlayTexturedQuad &q : markerQuads ) {
		q.animator.Clear();
	}
	for ( OverlayTexturedQuad &q : alertQuads ) {
		q.animator.Clear();
	}
	for ( OverlayTexturedQuad &q : flashQuads ) {
		q.animator.Clear();
	}
	imagesHeld = false;
}

void MinimapView::Reset() {
	ClearMarkers();
	for ( Marker &m : scriptMarkers ) {
		m.kind = -1;
	}
	lineCount = quadCount = alertCount = flashesDrawn = markersDrawn = 0;
	dragging = false;
	// Keeps the first order release after a reset from pairing with one before it as a double
	// click.
	hasLastRelease = false;
}

/*
================
Markers
================
*/
// The list is rebuilt at every update: an update without a draw in between (the draw empties it) would
// otherwise add every marker again.
void MinimapView::CollectMarkers() {
	ClearMarkers();
	if ( g_MinimapViewServices.collectMarkers != nullptr ) {
		g_MinimapViewServices.collectMarkers( []( const Q_Vector &p, int32_t kind, void *view ) { static_cast<MinimapView *>( view )->AddMarker( p, kind ); },
											  this );
	}
	// Added last, so when the list is full the script markers are the ones left out.
	CopyScriptMarkers();
}

void MinimapView::AddMarker( const Q_Vector &position, int32_t kind ) {
	// Fills the first free slot and drops the marker when none is left. Slots are freed only all
	// together, so the used ones form an unbroken run from the start, which lets DrawMarkers stop
	// at the first free one.
	for ( Marker &m : markers ) {
		if ( m.kind == -1 ) {
			m.position = position;
			m.kind = kind;
			return;
		}
	}
}

void MinimapView::ClearMarkers() {
	for ( Marker &m : markers ) {
		m.kind = -1;
	}
}

void MinimapView::CopyScriptMarkers() {
	for ( const Marker &s : scriptMarkers ) {
		if ( s.kind != -1 ) {
			AddMarker( s.position, s.kind );
		}
	}
}

void MinimapView::AddScriptMarker( const Q_Vector &position, int32_t kind ) {
	if ( kind == -1 ) {
		return;
	}
	// A repeated marker takes a slot of its own, and RemoveScriptMarker then frees one of them per
	// call.
	for ( Marker &m : scriptMarkers ) {
		if ( m.kind == -1 ) {
			m.position = position;
			m.kind = kind;
			return;
		}
	}
}

void MinimapView::RemoveScriptMarker( const Q_Vector &position, int32_t kind ) {
	if ( kind == -1 ) {
		return;
	}
	for ( Marker &m : scriptMarkers ) {
		// The coordinates are compared exactly, so the caller has to pass the very position it
		// added. The freed slot may leave a gap, which is why CopyScriptMarkers walks the whole
		// list.
		if ( m.kind == kind && m.position.x == position.x && m.position.y == position.y && m.position.z == position.z ) {
			m.kind = -1;
			return;
		}
	}
}

/*
================
Mapping
================
*/
void MinimapView::MapMarker( float x, float y, float &px, float &py ) const {
	float u, v;
	g_Minimap.WorldToMinimap( x, y, u, v );
	u = Clamp01( u );
	v = Clamp01( v );
	// The mark is centred on the point, then pushed inwards so that it lies wholly in rect: at u =
	// 0 its left edge would be half a mark outside and is moved to rect[0].
	px = Clamp( rect[0] + rect[2] * u - MARKER_WIDTH * 0.5f, rect[0], rect[0] + rect[2] - MARKER_WIDTH );
	py = Clamp( rect[1] + rect[3] * v - MARKER_HEIGHT * 0.5f, rect[1], rect[1] + rect[3] - MARKER_HEIGHT );
}

void MinimapView::MapPoint( float x, float y, float &px, float &py ) const {
	float u, v;
	g_Minimap.WorldToMinimap( x, y, u, v );
	px = Clamp( rect[0] + rect[2] * Clamp01( u ), rect[0], rect[0] + rect[2] );
	py = Clamp( rect[1] + rect[3] * Clamp01( v ), rect[1], rect[1] + rect[3] );
}

bool MinimapView::HitTest( float x, float y ) const {
	return attached && x >= rect[0] && x <= rect[0] + rect[2] && y >= rect[1] && y <= rect[1] + rect[3];
}

void MinimapView::Resolution( float &w, float &h ) const {
	uint32_t a = 0, b = 0;
	if ( g_MinimapViewServices.getResolution != nullptr ) {
		g_MinimapViewServices.getResolution( a, b );
	}
	// Either side at 0 replaces both, so the scaling does not collapse to nothing.
	if ( a == 0 || b == 0 ) {
		a = 1024;
		b = 768;
	}
	w = static_cast<float>( a );
	h = static_cast<float>( b );
}

/*
================
MinimapView::DrawPicture
================
*/
void MinimapView::DrawPicture() {
	if ( !attached || !g_Minimap.IsInitialised() ) {
		return;
	}
	float rw, rh;
	Resolution( rw, rh );
	const float uv[8] = { 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f };
	// Stretches the whole texture over rect, the strips beside the playable area included. The u
	// and v of WorldToMinimap cover the same whole, so marks and picture line up.
	picture.SetRect( rect[0] * rw, rect[1] * rh, rect[2] * rw, rect[3] * rh, uv );
	picture.SetColor( 0xFFFFFFFFu );
	picture.SetTexture( g_Minimap.GetTexture() );
	QueueOverlayPrimitive( &picture );
}

/*
================
MinimapView::Draw

Nothing while the console is hidden or in menu states 57 and 58; with the script camera only the icon sprites.
================
*/
void MinimapView::Draw() {
	if ( ( g_MinimapViewServices.isConsoleHidden != nullptr && g_MinimapViewServices.isConsoleHidden() ) ||
		 ( g_MinimapViewServices.getMenuState != nullptr &&
		   ( g_MinimapViewServices.getMenuState() == MENU_STATE_A || g_MinimapViewServices.getMenuState() == MENU_STATE_B ) ) ) {
		return;
	}
	if ( g_MinimapViewServices.drawIconSprites != nullptr ) {
		g_MinimapViewServices.drawIconSprites();
	}
	if ( g_MinimapViewServices.isScriptCameraActive != nullptr && g_MinimapViewServices.isScriptCameraActive() ) {
		return;
	}
	float rw, rh;
	Resolution( rw, rh );
	const uint32_t tick = Tick();
	// These counts index the quad and line arrays and start again at each draw. DrawLines runs
	// twice on one lineCount, so waypoint and rally lines share the LINES slots, waypoints first.
	lineCount = quadCount = alertCount = flashesDrawn = markersDrawn = 0;
	DrawPicture();
	DrawMarkers( tick, rw, rh );
	DrawAlertMarkers( tick, rw, rh );
	DrawFlashes( tick, rw, rh );
	DrawLines( g_MinimapViewServices.getWaypointLine, rw, rh );
	DrawLines( g_MinimapViewServices.getRallyLine, rw, rh );
	DrawCameraBox( rw, rh );
	FlushOverlayPrimitives();
	ClearMarkers();
}

void MinimapView::DrawMarkers( uint32_t tick, float rw, float rh ) {
	if ( !attached ) {
		return;
	}
	for ( const Marker &m : markers ) {
		if ( m.kind == -1 || quadCount >= QUADS ) {
			break;
		}
		if ( m.kind < 0 || m.kind >= MARKER_KINDS ) {
			continue;
		}
		float px, py;
		MapMarker( m.position.x, m.position.y, px, py );
		OverlayTexturedQuad &q = markerQuads[quadCount++];
		q.SetAnimation( markerImages[m.kind] );
		// Restarted at 0 and moved to the tick on each draw, because the quad may have shown a
		// different marker in the last one.
		q.animator.Start( 0 );
		q.animator.Update( tick );
		q.SetRect( px * rw, py * rh, MARKER_WIDTH * rw, MARKER_HEIGHT * rh );
		q.SetColor( 0xFFFFFFFFu );
		QueueOverlayPrimitive( &q );
		markersDrawn++;
	}
}

bool MinimapView::PlaceAlert( const Q_Vector &p, HQUVANIMATION image, uint32_t colour, uint32_t tick, float rw, float rh ) {
	// False tells DrawAlertMarkers to stop, as no later mark could get a quad either.
	if ( alertCount >= QUADS ) {
		return false;
	}
	float px, py;
	MapMarker( p.x, p.y, px, py );
	OverlayTexturedQuad &q = alertQuads[alertCount++];
	q.SetAnimation( image );
	q.animator.Start( 0 );
	q.animator.Update( tick );
	q.SetRect( px * rw, py * rh, MARKER_WIDTH * rw, MARKER_HEIGHT * rh );
	q.SetColor( colour );
	QueueOverlayPrimitive( &q );
	return true;
}

/*
================
MinimapView::DrawAlertMarkers

Every alert mark takes its alpha from the time since signal A was last placed.
================
*/
void MinimapView::DrawAlertMarkers( uint32_t tick, float rw, float rh ) {
	if ( !attached ) {
		return;
	}
	const ConsoleAlerts &a = g_ConsoleAlerts;
	// The unsigned difference is read as signed, so a time ahead of the clock counts as negative
	// and ends at alpha 0 instead of becoming a huge value. Half of FLASH_MS gives alpha 0.5, and
	// from FLASH_MS on it stays at 1.
	const float			 elapsed = static_cast<float>( static_cast<int32_t>( a.GetNow() - a.GetSignalA().time ) );
	const uint32_t		 colour = WhiteAlpha( elapsed / static_cast<float>( ConsoleAlerts::FLASH_MS ) );
	// Fires get quads first and signal A last, so signal A is the first to go without when they
	// run out.
	for ( uint32_t i = 0; i < ConsoleAlerts::FIRE_GROUPS; i++ ) {
		if ( a.GetFireGroup( i ).count != 0 && !PlaceAlert( a.GetFireGroup( i ).position, alertImages[0], colour, tick, rw, rh ) ) {
			return;
		}
	}
	for ( uint32_t i = 0; i < ConsoleAlerts::PINGS; i++ ) {
		if ( a.GetPing( i ).active && !PlaceAlert( a.GetPing( i ).position, alertImages[1], colour, tick, rw, rh ) ) {
			return;
		}
	}
	if ( a.GetSignalB().on && !PlaceAlert( a.GetSignalB().position, alertImages[2], colour, tick, rw, rh ) ) {
		return;
	}
	if ( a.GetSignalA().on ) {
		PlaceAlert( a.GetSignalA().position, alertImages[3], colour, tick, rw, rh );
	}
}

/*
================
MinimapView::DrawFlashes

In slot order up to the first free slot; a flash shrinks from a large faint mark onto its point.
================
*/
void MinimapView::DrawFlashes( uint32_t tick, float rw, float rh ) {
	if ( !attached ) {
		return;
	}
	for ( uint32_t i = 0; i < ConsoleAlerts::FLASHES; i++ ) {
		const ConsoleAlerts::Flash &f = g_ConsoleAlerts.GetFlash( i );
		if ( f.kind == -1 ) {
			break;
		}
		// Progress 0 gives the start size at alpha 0, 1 the marker size at full alpha, and 0.5 the
		// size halfway between.
		const float w = ( MARKER_WIDTH - FLASH_START_W ) * f.progress + FLASH_START_W;
		const float h = ( MARKER_HEIGHT - FLASH_START_H ) * f.progress + FLASH_START_H;
		float		u, v;
		g_Minimap.WorldToMinimap( f.position.x, f.position.y, u, v );
		const float			 cx = rect[0] + rect[2] * u, cy = rect[1] + rect[3] * v;
		OverlayTexturedQuad &q = flashQuads[i];
		q.SetAnimation( f.kind >= 0 && f.kind < 10 ? flashImages[f.kind] : nullptr );
		q.animator.Start( 0 );
		q.animator.Update( tick );
		q.SetRect( ( cx - w * 0.5f ) * rw, ( cy - h * 0.5f ) * rh, w * rw, h * rh );
		q.SetColor( WhiteAlpha( f.progress ) );
		QueueOverlayPrimitive( &q );
		flashesDrawn++;
	}
}

void MinimapView::DrawLines( uint32_t ( *get )( Q_Vector *, uint32_t ), float rw, float rh ) {
	if ( !attached || get == nullptr ) {
		return;
	}
	Q_Vector	   points[LINES + 1];
	const uint32_t n = get( points, LINES + 1 );
	if ( n < 2 ) {
		return;
	}
	Q_Color yellow( 1.0f, 1.0f, 0.0f, 0.5f );
	// n points give n - 1 lines, so three make two. lineCount is never below i, so its limit also
	// keeps i + 1 inside points even if get reports more than it was asked for.
	for ( uint32_t i = 0; i + 1 < n && lineCount < LINES; i++ ) {
		float x0, y0, x1, y1;
		MapPoint( points[i].x, points[i].y, x0, y0 );
		MapPoint( points[i + 1].x, points[i + 1].y, x1, y1 );
		OverlayLine &l = lines[lineCount++];
		l.SetEndpoints( x0 * rw, y0 * rh, x1 * rw, y1 * rh );
		l.SetColor( yellow.value );
		QueueOverlayPrimitive( &l );
	}
}

/*
================
MinimapView::DrawCameraBox

A square the size of 26 x 26 world units around the game camera's target.
================
*/
void MinimapView::DrawCameraBox( float rw, float rh ) {
	float cx = 0.0f, cy = 0.0f;
	if ( !attached || !g_Minimap.IsInitialised() || g_MinimapViewServices.getCameraTarget == nullptr || !g_MinimapViewServices.getCameraTarget( cx, cy ) ) {
		return;
	}
	float u, v, ua, va, ub, vb;
	g_Minimap.WorldToMinimap( cx, cy, u, v );
	// Measured between two world points, as the map's scale depends on its span: without borders
	// and with a longer span of 260, 26 units are 26 / 260 = 0.1, or 0.019 of a rect 0.19 wide. v
	// falls as y rises, hence va - vb.
	g_Minimap.WorldToMinimap( 0.0f, 0.0f, ua, va );
	g_Minimap.WorldToMinimap( CAMERA_BOX_WORLD, CAMERA_BOX_WORLD, ub, vb );
	const float du = ub - ua, dv = va - vb;
	const float d = du > dv ? du : dv;
	const float width = rect[2] * d, height = rect[3] * d;
	const float left = Clamp( rect[0] - width * 0.5f + rect[2] * u, rect[0], rect[0] + rect[2] - width );
	const float top = Clamp( rect[1] - height * 0.5f + rect[3] * v, rect[1], rect[1] + rect[3] - height );
	const float l = left * rw, t = top * rh, r = ( left + width ) * rw, b = ( top + height ) * rh;
	// Kept in pixels for GetCameraBox; a draw that turned back above leaves the last box here.
	cameraBox[0] = l;
	cameraBox[1] = t;
	cameraBox[2] = r;
	cameraBox[3] = b;
	const float corners[4][2] = { { l, b }, { r, b }, { r, t }, { l, t } };
	for ( uint32_t i = 0; i < BOX_LINES; i++ ) {
		OverlayLine &line = boxLines[i];
		line.SetEndpoints( corners[i][0], corners[i][1], corners[( i + 1 ) % 4][0], corners[( i + 1 ) % 4][1] );
		line.SetColor( 0xFFFFFFFFu );
		QueueOverlayPrimitive( &line );
	}
}

void MinimapView::GetCameraBox( float box[4] ) const {
	for ( int i = 0; i < 4; i++ ) {
		box[i] = cameraBox[i];
	}
}

/*
================
MinimapView::DrawSelectionBox

The game mouse's drag rectangle and the same grown by a pixel, in the side's two colours.
================
*/
void MinimapView::DrawSelectionBox() {
	float r[4];
	if ( ( g_MinimapViewServices.isScriptCameraActive != nullptr && g_MinimapViewServices.isScriptCameraActive() ) || g_MinimapViewServices.getSelectionRect == nullptr ||
		 !g_MinimapViewServices.getSelectionRect( r ) ) {
		return;
	}
	uint32_t outer = 0xFFFFFFFFu, inner = 0xFFFFFFFFu;
	if ( g_MinimapViewServices.getDragBoxColours != nullptr ) {
		g_MinimapViewServices.getDragBoxColours( outer, inner );
	}
	const float x0 = r[0], y0 = r[1], x1 = r[2], y1 = r[3];
	// The rectangle is already in pixels, so nothing is scaled here. The first four corners are
	// the dragged rectangle, the last four the one grown by 1.
	const float c[8][2] = { { x0, y0 }, { x0, y1 }, { x1, y1 }, { x1, y0 }, { x0 - 1, y0 - 1 }, { x0 - 1, y1 + 1 }, { x1 + 1, y1 + 1 }, { x1 + 1, y0 - 1 } };
	for ( uint32_t i = 0; i < 8; i++ ) {
		const uint32_t first = i < 4 ? 0 : 4;
		// Closes each ring on its own: 3 leads back to 0, 5 to 6 and 7 back to 4.
		const uint32_t next = first + ( i - first + 1 ) % 4;
		OverlayLine	  &line = boxLines[BOX_LINES + i];
		line.SetEndpoints( c[i][0], c[i][1], c[next][0], c[next][1] );
		line.SetColor( i < 4 ? inner : outer );
		QueueOverlayPrimitive( &line );
	}
	FlushOverlayPrimitives();
}

/*
================
Input
================
*/
bool MinimapView::OnLeftButtonDown( float x, float y ) {
	if ( !HitTest( x, y ) || !g_Minimap.IsInitialised() ) {
		return false;
	}
	float wx, wy;
	// The position becomes a fraction of rect: with a left edge of 0.008 and a width of 0.19, x =
	// 0.103 gives 0.095 / 0.19 = 0.5.
	g_Minimap.MinimapToWorld( ( x - rect[0] ) / rect[2], ( y - rect[1] ) / rect[3], wx, wy );
	if ( g_MinimapViewServices.centreCamera != nullptr ) {
		g_MinimapViewServices.centreCamera( wx, wy );
	}
	if ( g_MinimapViewServices.writeMinimapClick != nullptr ) {
		g_MinimapViewServices.writeMinimapClick( wx, wy );
	}
	dragging = true;
	return true;
}

void MinimapView::OnMouseMove( float x, float y ) {
	// Leaving the rectangle only pauses the drag; it goes on when the mouse returns, until the
	// button is released. Moves shift the camera but write no click.
	if ( !dragging || !HitTest( x, y ) ) {
		return;
	}
	float wx, wy;
	g_Minimap.MinimapToWorld( ( x - rect[0] ) / rect[2], ( y - rect[1] ) / rect[3], wx, wy );
	if ( g_MinimapViewServices.centreCamera != nullptr ) {
		g_MinimapViewServices.centreCamera( wx, wy );
	}
}

void MinimapView::OnLeftButtonUp() { dragging = false; }

/*
================
MinimapView::OnOrderButtonUp

Signals in modes 5 and 6, a catapult shot in mode 7, the rally edit on a double click, else a move; the
release is remembered only when it gave the move.
================
*/
bool MinimapView::OnOrderButtonUp( float x, float y, uint32_t m ) {
	if ( !HitTest( x, y ) || !g_Minimap.IsInitialised() ) {
		return false;
	}
	const uint32_t t = Tick();
	float		   wx, wy;
	g_Minimap.MinimapToWorld( ( x - rect[0] ) / rect[2], ( y - rect[1] ) / rect[3], wx, wy );
	const int32_t mode = g_MinimapViewServices.getMouseMode != nullptr ? g_MinimapViewServices.getMouseMode() : 0;
	if ( mode == MODE_SIGNAL_A || mode == MODE_SIGNAL_B ) {
		if ( g_MinimapViewServices.clearMouseMode != nullptr ) {
			g_MinimapViewServices.clearMouseMode();
		}
		if ( mode == MODE_SIGNAL_A ) {
			g_ConsoleAlerts.PlaceSignalA( wx, wy, true );
		} else {
			g_ConsoleAlerts.PlaceSignalB( wx, wy, true );
		}
		return true;
	}
	// Without a catapult in the selected building, mode 7 falls through and the release is handled
	// as a rally edit or a move.
	if ( mode == MODE_CATAPULT && g_MinimapViewServices.selectedBuildingHasCatapult != nullptr && g_MinimapViewServices.selectedBuildingHasCatapult() ) {
		if ( g_MinimapViewServices.writeCatapultShot != nullptr ) {
			g_MinimapViewServices.writeCatapultShot( wx, wy );
		}
		if ( g_MinimapViewServices.clearMouseMode != nullptr ) {
			g_MinimapViewServices.clearMouseMode();
		}
		return true;
	}
	const float dx = x - lastRelease[0], dy = y - lastRelease[1];
	// The unsigned tick difference stays right when the counter wraps. A double click leaves the
	// remembered release alone, so a third quick one is still measured against the first and edits
	// the rally again.
	if ( hasLastRelease && t - lastReleaseTick <= DOUBLE_CLICK_MS && dx * dx + dy * dy <= DOUBLE_CLICK_DISTANCE_SQUARED ) {
		if ( g_MinimapViewServices.writeRallyEdit != nullptr ) {
			g_MinimapViewServices.writeRallyEdit( m );
		}
		return true;
	}
	const float z = g_MinimapViewServices.getGroundHeight != nullptr ? g_MinimapViewServices.getGroundHeight( wx, wy ) : 0.0f;
	if ( g_MinimapViewServices.writeMove != nullptr ) {
		g_MinimapViewServices.writeMove( m, wx, wy, z, mode );
	}
	if ( g_MinimapViewServices.playMoveResponse != nullptr ) {
		g_MinimapViewServices.playMoveResponse();
	}
	lastRelease[0] = x;
	lastRelease[1] = y;
	lastReleaseTick = t;
	hasLastRelease = true;
	return true;
}
