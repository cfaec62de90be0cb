/*
 * Checks the camera side of Q_Rasterizer with numbers worked out by hand: world points to pixels,
 * pixels to rays, and culling of points, spheres and boxes. The view and perspective setters feed
 * one stored frustum that the culling queries read, so a test can change the camera and then ask
 * again. Most tests start from the same eye, field of view and 800 x 600 viewport. The last one
 * covers texture pans across a device reset.
 */
#include "tests/render/RasterizerFixture.h"

#include <cmath>

#include "base/Q_Frustum.h"
#include "base/Q_Math.h"
#include "base/Q_OrientedBox.h"
#include "render/device/Q_RasterizerState.h"

using namespace gfx;

namespace {

// The default camera of Init: eye ( 0, -5, 0 ) looking at the origin, +z up, pi/4 horizontal, aspect 1.25.
class ViewTest : public RecordingRasterizerTest {
protected:
	// Returns false rather than asserting, because a fatal assertion inside a helper leaves just
	// the helper; the ASSERT_TRUE of the caller ends the test.
	bool StartWithFullViewport() {
		if ( !Start() ) {
			return false;
		}
		Q_Rasterizer::SetViewport( Q_Viewport() ); // 800 x 600
		return true;
	}
};

// With the eye 5 away, x = 1 gives 1 / tan( pi/8 ) / 5 = 0.4828, and times 400 that is 193 pixels:
// 593 on the right, 207 on the left. For z = 1 the aspect of 1.25 makes it 0.6036 x 300 = 181, and
// screen y grows downward, hence 119.
TEST_F( ViewTest, ProjectToScreenUsesIntegerHalvesAndIgnoresTheViewportOffset ) {
	ASSERT_TRUE( StartWithFullViewport() );
	struct Case {
		Q_Vector point;
		int32_t	 x, y;
	};
	const Case cases[] = {
		{ Q_Vector( 1.0f, 0.0f, 0.0f ), 593, 300 },
		{ Q_Vector( 0.0f, 0.0f, 1.0f ), 400, 119 },
		{ Q_Vector( 0.0f, 0.0f, 0.0f ), 400, 300 },
		{ Q_Vector( -1.0f, 0.0f, -1.0f ), 207, 481 },
		{ Q_Vector( 0.0f, -5.0f, 3.0f ), 0, 0 }, // view depth 0
	};
	for ( const Case &c : cases ) {
		// Seeded with -1 so that the 0, 0 expected at view depth 0 proves that the outputs are
		// written there too.
		int32_t x = -1, y = -1;
		Q_Rasterizer::ProjectToScreen( c.point, x, y );
		EXPECT_EQ( x, c.x ) << c.point.x << " " << c.point.y << " " << c.point.z;
		EXPECT_EQ( y, c.y ) << c.point.x << " " << c.point.y << " " << c.point.z;
	}
	// an odd width halves to 400 as well, and an offset viewport projects to the same pixels
	Q_Rasterizer::SetViewport( Q_Viewport( 50, 70, 801, 601, 0.0f, 1.0f ) );
	int32_t x = 0, y = 0;
	Q_Rasterizer::ProjectToScreen( Q_Vector( 1.0f, 0.0f, 0.0f ), x, y );
	EXPECT_EQ( x, 593 );
	EXPECT_EQ( y, 300 );
}

TEST_F( ViewTest, PixelRayRunsThroughTheRectangleAtTheFieldOfView ) {
	ASSERT_TRUE( StartWithFullViewport() );
	const float h = std::sin( Q_PI / 8.0f ), c = std::cos( Q_PI / 8.0f );
	struct Case {
		Q_ScreenRect rect;
		uint32_t	 x, y;
		Q_Vector	 expected;
	};
	const Case cases[] = {
		{ { 0, 0, 800, 600 }, 800, 300, Q_Vector( h, c, 0.0f ) }, // right edge: half the horizontal field
		{ { 0, 0, 800, 600 }, 0, 300, Q_Vector( -h, c, 0.0f ) },
		{ { 0, 0, 800, 600 }, 400, 300, Q_Vector( 0.0f, 1.0f, 0.0f ) },
		{ { 0, 0, 800, 600 }, 400, 0, Q_Vector( 0.0f, 0.9492f, 0.3146f ) }, // top edge: tan = tan( pi/8 ) / 1.25
		// a rectangle of zero width or height: that axis adds no offset (no NaN)
		{ { 0, 0, 0, 600 }, 0, 0, Q_Vector( 0.0f, 0.9492f, 0.3146f ) },
		{ { 0, 0, 800, 0 }, 800, 0, Q_Vector( h, c, 0.0f ) },
		{ { 100, 100, 100, 100 }, 5, 5, Q_Vector( 0.0f, 1.0f, 0.0f ) },
	};
	for ( const Case &k : cases ) {
		Q_Vector d;
		// The top-edge ray is ( 0, 1, 0.3314 ) divided by its length of 1.0535. The eye position
		// does not enter, as the result is a direction.
		Q_Rasterizer::GetPixelRayDirection( k.rect, d, k.x, k.y );
		ASSERT_FALSE( std::isnan( d.x ) || std::isnan( d.y ) || std::isnan( d.z ) );
		EXPECT_NEAR( d.x, k.expected.x, 1e-3f ) << k.rect.right << " x " << k.rect.bottom << " at " << k.x;
		EXPECT_NEAR( d.y, k.expected.y, 1e-3f ) << k.rect.right << " x " << k.rect.bottom << " at " << k.x;
		EXPECT_NEAR( d.z, k.expected.z, 1e-3f ) << k.rect.right << " x " << k.rect.bottom << " at " << k.x;
	}
}

TEST_F( ViewTest, FrustumFollowsViewAndPerspectiveButNotOrtho ) {
	ASSERT_TRUE( StartWithFullViewport() );
	const Q_Vector ahead( 0.0f, 50.0f, 0.0f );
	const Q_Vector behind( 0.0f, -50.0f, 0.0f );
	EXPECT_TRUE( Q_Rasterizer::IsPointInFrustum( ahead ) );
	EXPECT_FALSE( Q_Rasterizer::IsPointInFrustum( behind ) );

	// turning round swaps them
	Q_Rasterizer::SetViewMatrix( Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, -10.0f, 0.0f ),
								 Q_Vector( 0.0f, 0.0f, 1.0f ) );
	EXPECT_FALSE( Q_Rasterizer::IsPointInFrustum( ahead ) );
	EXPECT_TRUE( Q_Rasterizer::IsPointInFrustum( behind ) );
	Q_Frustum f;
	Q_Rasterizer::GetViewFrustum( f );
	EXPECT_NEAR( f.directions[Q_Frustum::DIR_CENTER].y, -1.0f, 1e-3f );

	// a far plane of 40 leaves a point at 50 outside
	Q_Rasterizer::SetProjectionMatrix( Q_ProjectionParams( Q_PI / 4.0f, 1.25f, 1.0f, 40.0f ) );
	// From the eye at the origin the two points lie 50 and 30 ahead, on either side of the far
	// plane at 40.
	EXPECT_FALSE( Q_Rasterizer::IsPointInFrustum( behind ) );
	EXPECT_TRUE( Q_Rasterizer::IsPointInFrustum( Q_Vector( 0.0f, -30.0f, 0.0f ) ) );
	Q_Rasterizer::GetViewFrustum( f );
	EXPECT_FLOAT_EQ( f.farDistance, 40.0f );

	// the orthographic setter keeps the perspective frustum
	Q_ProjectionParams ortho( Q_PI / 4.0f, 1.0f, 1.0f, 1000.0f );
	ortho.orthoWidth = 200.0f;
	ortho.orthoHeight = 200.0f;
	Q_Rasterizer::SetOrthoProjectionMatrix( ortho );
	// The orthographic far plane of 1000 would take in the point at 50; it stays outside because
	// culling still uses the perspective far distance of 40.
	EXPECT_FALSE( Q_Rasterizer::IsPointInFrustum( behind ) );
	Q_Rasterizer::GetViewFrustum( f );
	EXPECT_FLOAT_EQ( f.farDistance, 40.0f );
}

TEST_F( ViewTest, SpheresAndBoxesAgainstTheFrustum ) {
	ASSERT_TRUE( StartWithFullViewport() );
	// at y = 20 the view is 25 x tan( pi/8 ) ~ 10.36 wide each side of the axis
	struct Case {
		Q_Vector center;
		float	 radius;
		bool	 touches;
		bool	 inside;
	};
	// The right plane leans out at pi/8, so a centre at x = 12 is ( 12 - 10.36 ) x cos( pi/8 ) =
	// 1.52 outside it: radius 1 misses, radius 3 reaches in without being inside.
	const Case cases[] = {
		{ Q_Vector( 0.0f, 20.0f, 0.0f ), 1.0f, true, true },
		{ Q_Vector( 12.0f, 20.0f, 0.0f ), 1.0f, false, false }, // off to the right
		{ Q_Vector( 12.0f, 20.0f, 0.0f ), 3.0f, true, false },	// reaches in
		{ Q_Vector( 0.0f, -20.0f, 0.0f ), 5.0f, false, false }, // behind
		{ Q_Vector( 0.0f, 1100.0f, 0.0f ), 50.0f, false, false },
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( Q_Rasterizer::IsSphereInFrustum( c.center, c.radius ), c.touches ) << c.center.x << " " << c.radius;
		// Starts as the opposite of the expected answer, so the check below cannot pass unless the
		// call sets it.
		bool inside = !c.inside;
		EXPECT_EQ( Q_Rasterizer::IsSphereInFrustumEx( c.center, c.radius, inside ), c.touches );
		if ( c.touches ) {
			EXPECT_EQ( inside, c.inside ) << c.center.x << " " << c.radius;
		}
	}
	// a box counts as the sphere of its half-extent length: extents ( 2, 2, 1 ) reach 3 from the centre
	EXPECT_TRUE( Q_Rasterizer::IsBoxInFrustum( Q_OrientedBox( Q_Vector( 12.5f, 20.0f, 0.0f ),
															  Q_Vector( 2.0f, 2.0f, 1.0f ) ) ) );
	// The centre is 1.98 outside the right plane. Extents ( 1, 1, 1 ) give a radius of 1.73 and
	// miss, where the 3 of the box above reaches in.
	EXPECT_FALSE( Q_Rasterizer::IsBoxInFrustum( Q_OrientedBox( Q_Vector( 12.5f, 20.0f, 0.0f ),
															   Q_Vector( 1.0f, 1.0f, 1.0f ) ) ) );
}

TEST_F( ViewTest, ScreenRectFrustumCoversOnlyItsPartOfTheScreen ) {
	ASSERT_TRUE( StartWithFullViewport() );
	uint32_t width = 0, height = 0;
	Q_Rasterizer::GetRenderAreaSize( width, height );
	const Q_ScreenRect left = { 0, 0, (int32_t)width / 2, (int32_t)height };
	Q_Frustum		   f;
	Q_Rasterizer::GetScreenRectFrustum( f, left );
	// For this camera +x is to the right, so the left half takes in x = -3 and leaves out x = 3.
	EXPECT_TRUE( f.TestPoint( Q_Vector( -3.0f, 20.0f, 0.0f ) ) );
	EXPECT_FALSE( f.TestPoint( Q_Vector( 3.0f, 20.0f, 0.0f ) ) );
	const Q_ScreenRect whole = { 0, 0, (int32_t)width, (int32_t)height };
	Q_Rasterizer::GetScreenRectFrustum( f, whole );
	EXPECT_TRUE( f.TestPoint( Q_Vector( 3.0f, 20.0f, 0.0f ) ) );
}

TEST_F( ViewTest, KillLeavesNoCameraInTheFrustum ) {
	ASSERT_TRUE( StartWithFullViewport() );
	Q_Rasterizer::Kill();
	Q_Frustum f;
	Q_Rasterizer::GetViewFrustum( f );
	// The queries can still be called after Kill; the emptied frustum has a far distance of 0 and
	// does not hold a point straight ahead.
	EXPECT_FALSE( Q_Rasterizer::IsPointInFrustum( Q_Vector( 0.0f, 50.0f, 0.0f ) ) );
	EXPECT_FLOAT_EQ( f.farDistance, 0.0f );
}

TEST_F( ViewTest, ConstantPanIsWrittenAgainAfterADeviceReset ) {
	ASSERT_TRUE( Start() );
	Q_Rasterizer::SetTexturePan( 1, 0.25f, 0.5f );
	Q_Rasterizer::ResetDevice( DisplayMode( settings.modeIndex, settings.displayFormat ) );
	Calls().Clear();
	// The same pan as before the reset. The reset put the stage back to identity, so the
	// remembered pan has to go with it; otherwise this call would look unchanged and the texture
	// would lose its offset.
	Q_Rasterizer::SetTexturePan( 1, 0.25f, 0.5f );
	ASSERT_EQ( Calls().Count( OP_SETTRANSFORM ), 1u );
	const D3DMATRIX &m = Q_Rasterizer::GetDevice()->GetState().texture[1];
	EXPECT_FLOAT_EQ( m.m[2][0], 0.25f );
	EXPECT_FLOAT_EQ( m.m[2][1], 0.5f );
	// a pan of zero matches the identity the reset left: nothing to write
	Q_Rasterizer::ResetDevice( DisplayMode( settings.modeIndex, settings.displayFormat ) );
	Calls().Clear();
	Q_Rasterizer::SetTexturePan( 2, 0.0f, 0.0f );
	EXPECT_EQ( Calls().Count( OP_SETTRANSFORM ), 0u );
}

} // namespace
