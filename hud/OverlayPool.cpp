/*
 * Turns health, progress and group numbers into screen-space quads and hands them to the overlay
 * renderer. BeginFrame has to run before a frame's drawing, since it frees the item slots and sets
 * the sizes and thresholds that the draw calls read. A bar call clamps its fractions, projects a
 * world position to pixels, picks a colour and goes through DrawBar to AddQuad, which fills the
 * next slot and queues its address. Group numbers take the same path with an icon slot and one of
 * the loaded animations. The renderer keeps the addresses, so a queued slot must stay as it is
 * until the flush.
 */
#include "hud/OverlayPool.h"

#include "app/AppStartup.h"
#include "app/DisplaySettings.h"
#include "base/Q_OrientedBox.h"
#include "database/RulesRecords.h"
#include "effects/engine/Q_UVAnimation.h"
#include "render/device/Q_RasterizerState.h"
#include "terrain/Q_Terrain.h"
#include "world/Level.h"

OverlayPool g_OverlayPool;

namespace {

constexpr uint32_t FIRST_GROUP_ICON = 848; // groups 0..8
constexpr uint32_t LAST_GROUP_ICON = 847;  // group 9

uint32_t Packed( float r, float g, float b, float a = 1.0f ) {
	return Q_Color( r, g, b, a ).value;
}

uint32_t WithAlpha( uint32_t packed, float alpha ) {
	Q_Color c( packed );
	c.SetAlpha( alpha );
	return c.value;
}

// A NaN fails both comparisons and comes out as 0, so a bar with a bad fraction is drawn empty.
float Clamped( float f ) {
	return f > 1.0f ? 1.0f : ( f >= 0.0f ? f : 0.0f );
}

uint32_t HealthBarGreen() {
	return Packed( 0.22f, 0.64f, 0.17f );
}
uint32_t HealthBarYellow() {
	return Packed( 0.85f, 0.82f, 0.08f );
}
uint32_t HealthBarRed() {
	return Packed( 0.80f, 0.18f, 0.11f );
}
uint32_t HealthBarOrange() {
	return Packed( 1.0f, 0.5f, 0.0f, 1.0f );
}
uint32_t OverlayWhite() {
	return Packed( 1.0f, 1.0f, 1.0f );
}
uint32_t OverlayBlack() {
	return Packed( 0.0f, 0.0f, 0.0f );
}
uint32_t ProgressBarBlue() {
	return Packed( 0.02f, 0.53f, 0.78f );
}
uint32_t ProgressBarCyan() {
	return Packed( 0.22f, 1.0f, 0.86f );
}

} // namespace

OverlayPool::OverlayPool()
	: triangleCount( 0 ), quadCount( 0 ), iconCount( 0 ), screenWidth( 800.0f ), screenHeight( 600.0f ), barGap( 0.0f ),
	  borderWidth( 0.0f ), borderHeight( 0.0f ), iconWidth( 0.0f ), iconHeight( 0.0f ), unitBarDrop( 0.0f ),
	  yellowThreshold( 0 ), redThreshold( 0 ), groupIcons(), initialised( false ) {}

bool OverlayPool::Init() {
	triangleCount = quadCount = iconCount = 0;
	initialised = true;
	return true;
}

void OverlayPool::Kill() {
	ReleaseGroupIcons();
	triangleCount = quadCount = iconCount = 0;
	initialised = false;
}

bool OverlayPool::LoadGroupIcons() {
	// Loading again first gives back the handles held, so a repeated call does not lose them.
	ReleaseGroupIcons();
	// The loop stops one slot short because the last icon's number comes before the first one's,
	// not after the run.
	for ( uint32_t g = 0; g + 1 < GROUP_ICONS; g++ ) {
		groupIcons[g] = Q_UVAnimation::Acquire( FIRST_GROUP_ICON + g );
	}
	groupIcons[GROUP_ICONS - 1] = Q_UVAnimation::Acquire( LAST_GROUP_ICON );
	return true;
}

void OverlayPool::ReleaseGroupIcons() {
	for ( HQUVANIMATION &icon : groupIcons ) {
		// Empty slots are skipped and released ones nulled, so LoadGroupIcons and Kill may both
		// call this at any time.
		if ( icon != nullptr ) {
			Q_UVAnimation::Release( icon );
			icon = nullptr;
		}
	}
	// the icon items may still name a released animation: they are bound again before they are queued
	for ( OverlayTexturedQuad &item : icons ) {
		item.animator.Clear();
	}
}

void OverlayPool::SetHealthThresholds( int32_t yellow, int32_t red ) {
	yellowThreshold = yellow;
	redThreshold = red;
}

/*
================
OverlayPool::BeginFrame
================
*/
void OverlayPool::BeginFrame() {
	triangleCount = quadCount = iconCount = 0;
	uint32_t width = 0, height = 0;
	g_DisplaySettings.GetResolution( width, height );
	// A resolution with a zero side is ignored: the last good size stays, or 800 by 600 before
	// there was one.
	if ( width != 0 && height != 0 ) {
		screenWidth = static_cast<float>( width );
		screenHeight = static_cast<float>( height );
	}
	// Must follow the resolution update, otherwise the bars keep the previous mode's sizes for a
	// frame.
	ComputeSizes();
	// Without the rules record the thresholds keep their last values. Note the order: field21 is
	// yellow, field20 is red.
	if ( g_GameConstants != nullptr ) {
		SetHealthThresholds( g_GameConstants->field21, g_GameConstants->field20 );
	}
}

void OverlayPool::ComputeSizes() {
	// At 1024 by 768 this gives a gap of 1.54, a border of 1.13 by 0.92, an icon of 12 by 16 and a
	// drop of 27.6 pixels. Fractions are kept here; the quads round to whole pixels when their
	// rectangle is set.
	barGap = screenHeight * 0.002f;
	borderWidth = screenWidth * 0.0011f;
	borderHeight = screenHeight * 0.0012f;
	iconWidth = screenWidth * 0.01171875f;
	iconHeight = screenHeight * 0.02083333f;
	unitBarDrop = screenHeight * 0.036f;
}

void OverlayPool::AddQuad( float x, float y, float width, float height, uint32_t color ) {
	if ( quadCount >= MAX_QUADS ) {
		return;
	}
	OverlayQuad &q = quads[quadCount++];
	// No texture coordinates are passed, and the pool's quads have no texture, so the colour alone
	// shows.
	q.SetRect( x, y, width, height, nullptr );
	q.SetColor( color );
	QueueOverlayPrimitive( &q );
}

void OverlayPool::DrawBar( float x, float y, float width, float height, float fraction, uint32_t fill, float alpha ) {
	// The background goes first because quads are drawn in queue order and both have the same
	// depth. For a bar 51.2 wide with a border of 1.13 at half health, the fill is (51.2 - 2.25) *
	// 0.5, about 24.5 pixels, growing from the left.
	AddQuad( x, y, width, height, WithAlpha( OverlayBlack(), alpha ) );
	AddQuad( x + borderWidth, y + borderHeight, ( width - 2.0f * borderWidth ) * fraction, height - 2.0f * borderHeight, fill );
}

/*
================
OverlayPool::GetHealthColor

A fraction exactly at a threshold takes the better colour.
================
*/
uint32_t OverlayPool::GetHealthColor( float fraction, bool damageOverTime, float alpha ) const {
	uint32_t c;
	// Damage over time hides the health level. Red is tested before yellow because a fraction
	// under the red threshold is normally under the yellow one too. With thresholds of 50 and 25,
	// 0.2 is red, 0.3 yellow and 0.5 green. While both are 0, as constructed, a clamped fraction
	// is green.
	if ( damageOverTime ) {
		c = HealthBarOrange();
	} else if ( static_cast<float>( redThreshold ) * 0.01f > fraction ) {
		c = HealthBarRed();
	} else if ( static_cast<float>( yellowThreshold ) * 0.01f > fraction ) {
		c = HealthBarYellow();
	} else {
		c = HealthBarGreen();
	}
	return WithAlpha( c, alpha );
}

void OverlayPool::DrawUnitHealthBar( const Q_Vector &point, float health, bool damageOverTime, float alpha ) {
	const float f = Clamped( health );
	int32_t		sx = 0, sy = 0;
	Q_Rasterizer::ProjectToScreen( point, sx, sy );
	const float width = screenWidth * 0.05f;
	const float height = screenHeight * 0.0076f;
	// The point is the bar's centre across, so half the width is taken off; the drop then moves it
	// down the screen.
	DrawBar( static_cast<float>( sx ) - width / 2.0f, static_cast<float>( sy ) + unitBarDrop, width, height, f,
			 GetHealthColor( f, damageOverTime, alpha ), alpha );
}

void OverlayPool::DrawUnitBars( const Q_Vector &point, float health, float second, bool damageOverTime, float alpha ) {
	const float f = Clamped( health );
	const float s = Clamped( second );
	int32_t		sx = 0, sy = 0;
	Q_Rasterizer::ProjectToScreen( point, sx, sy );
	const float width = screenWidth * 0.05f;
	const float height = screenHeight * 0.0076f;
	const float x = static_cast<float>( sx ) - width / 2.0f;
	const float y = static_cast<float>( sy ) + unitBarDrop;
	DrawBar( x, y, width, height, f, GetHealthColor( f, damageOverTime, alpha ), alpha );
	// The second bar starts one bar height and one gap lower, about 7.4 pixels at a height of 768.
	DrawBar( x, y + height + barGap, width, height, s, WithAlpha( OverlayWhite(), alpha ), alpha );
}

void OverlayPool::GetFootprintScreenRect( const Q_OrientedBox &bounds, int32_t &minX, int32_t &minY, int32_t &maxX,
										  int32_t &maxY ) const {
	const float cx = bounds.center.x, cy = bounds.center.y;
	const float ex = bounds.extents.x, ey = bounds.extents.y;
	const float corners[4][2] = { { cx - ex, cy - ey }, { cx + ex, cy - ey }, { cx - ex, cy + ey }, { cx + ex, cy + ey } };
	for ( uint32_t i = 0; i < 4; i++ ) {
		// Each corner takes its own ground height, so on a slope the rectangle follows the
		// terrain. Without a terrain all four use the centre's height.
		const float z = g_LevelTerrain != nullptr ? g_LevelTerrain->GetHeightAt( corners[i][0], corners[i][1] ) : bounds.center.z;
		int32_t		x = 0, y = 0;
		Q_Rasterizer::ProjectToScreen( Q_Vector( corners[i][0], corners[i][1], z ), x, y );
		// The first corner sets all four limits, so the caller's starting values do not matter.
		if ( i == 0 ) {
			minX = maxX = x;
			minY = maxY = y;
			continue;
		}
		minX = x < minX ? x : minX;
		maxX = x > maxX ? x : maxX;
		minY = y < minY ? y : minY;
		maxY = y > maxY ? y : maxY;
	}
}

void OverlayPool::DrawFootprintHealthBar( const Q_OrientedBox &bounds, float health, float &x, float &y, float alpha ) {
	const float f = Clamped( health );
	const float width = screenWidth * 0.25f;
	const float height = screenHeight * 0.0076f;
	int32_t		minX = 0, minY = 0, maxX = 0, maxY = 0;
	GetFootprintScreenRect( bounds, minX, minY, maxX, maxY );
	// Whole-number halving: limits of 100 and 201 give a centre of 150. Screen y grows downwards,
	// so maxY is the lowest corner.
	const int32_t centre = minX + ( maxX - minX ) / 2;
	x = static_cast<float>( centre ) - width / 2.0f;
	y = static_cast<float>( maxY );
	DrawBar( x, y, width, height, f, GetHealthColor( f, false, alpha ), alpha );
}

void OverlayPool::DrawFootprintBars( const Q_OrientedBox &bounds, float health, float progress, float &x, float &y,
									 bool techniqueKind, float alpha ) {
	const float p = Clamped( progress );
	// Has to come first: it writes x and y, from which the second bar is placed. They keep the
	// health bar's corner on return, and the width and height below must match the ones used
	// there.
	DrawFootprintHealthBar( bounds, health, x, y, alpha );
	const float width = screenWidth * 0.25f;
	const float height = screenHeight * 0.0076f;
	DrawBar( x, y + height + barGap, width, height, p, techniqueKind ? ProgressBarCyan() : ProgressBarBlue(), alpha );
}

void OverlayPool::DrawGroupNumber( float x, float y, int32_t group, float alpha ) {
	// a unit in no group (or a bad number) has no icon; only a failed acquire draws the untextured one
	if ( iconCount >= MAX_ICONS || group < 0 || group >= static_cast<int32_t>( GROUP_ICONS ) ) {
		return;
	}
	OverlayTexturedQuad &icon = icons[iconCount++];
	icon.SetRect( x, y, iconWidth, iconHeight );
	icon.SetAnimation( groupIcons[group] );
	// The colour is set after the animation because SetColor works out the blend flag afresh,
	// which drops one left from the slot's last use.
	icon.SetColor( WithAlpha( OverlayWhite(), alpha ) );
	QueueOverlayPrimitive( &icon );
}
