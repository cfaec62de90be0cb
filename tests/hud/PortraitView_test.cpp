// The dialogue portrait's camera: the framing distance, a control rectangle of no area, an actor that is
// released, and the eye turned from the facing, lifted above the head.

#include <gtest/gtest.h>

#include <cmath>

#include "../units/UnitTestFixture.h"
#include "hud/PortraitView.h"
#include "units/Unit.h"

namespace {

// Checks the portrait camera first as plain arithmetic, then with a live unit.
// SetViewportFromControl turns a rectangle in fractions of the screen into pixels and the
// projection's aspect. SetActor takes a handle word, and Update then places eye and target from
// the unit, so the view is read only after an Update.
TEST( PortraitViewFraming, AHeightOfTenInAFourThreePortraitIsFramedAtAbout19_9 ) {
	EXPECT_NEAR( PortraitView::FramingDistance( 10.0f, PortraitView::FIELD_OF_VIEW, 1.33f ), 19.9f, 0.05f );
}

TEST( PortraitViewFraming, TheControlGivesTheViewportAndAspectAndNoAreaGivesOnePixel ) {
	PortraitView view;
	view.SetViewportFromControl( PortraitRect{ 0.1f, 0.5f, 0.25f, 0.25f }, 1600, 1200 );
	// The rectangle is scaled by the screen: 0.1 of 1600 is 160, 0.5 of 1200 is 600, and a quarter
	// of each side gives 400 by 300.
	EXPECT_EQ( view.GetView().viewport.x, 160u );
	EXPECT_EQ( view.GetView().viewport.y, 600u );
	EXPECT_EQ( view.GetView().viewport.width, 400u );
	EXPECT_EQ( view.GetView().viewport.height, 300u );
	EXPECT_NEAR( view.GetView().projection.aspect, 400.0f / 300.0f, 1e-5f );
	EXPECT_FLOAT_EQ( view.GetView().projection.nearPlane, 0.01f );
	EXPECT_FLOAT_EQ( view.GetView().projection.farPlane, 20.0f );

	// Only the width is zero, yet both sides become one pixel and the aspect falls back to 1.33
	// instead of 1/1, which keeps the framing distance finite.
	view.SetViewportFromControl( PortraitRect{ 0.1f, 0.5f, 0.0f, 0.25f }, 1600, 1200 );
	EXPECT_FLOAT_EQ( view.GetView().projection.aspect, 1.33f );
	EXPECT_EQ( view.GetView().viewport.width, 1u );
	EXPECT_EQ( view.GetView().viewport.height, 1u );
	EXPECT_TRUE( std::isfinite( PortraitView::FramingDistance( 2.0f, view.GetView().projection.fieldOfView,
															   view.GetView().projection.aspect ) ) );
}

class PortraitViewTest : public UnitFixture {};

TEST_F( PortraitViewTest, TheEyeLooksAtTheActorFromItsTurnedFrontAndAReleasedActorIsDropped ) {
	Unit *unit = Create( SOLDIER, 0, 40.0f, 50.0f );
	ASSERT_NE( unit, nullptr );
	PortraitView view;
	view.SetViewportFromControl( PortraitRect{ 0.0f, 0.0f, 0.2f, 0.2f }, 800, 600 );
	view.SetActor( unit->GetHandleWord() );
	ASSERT_EQ( view.GetActor(), unit );
	view.enabled = true;
	view.Update( 0 );
	const Q_View &v = view.GetView();
	const float	  dx = v.eye.x - v.target.x, dy = v.eye.y - v.target.y;
	// The framing distance is measured along the ground and the lift of 0.35 comes on top, so the
	// straight line from eye to target is about 1.06 times as long.
	EXPECT_NEAR( std::sqrt( dx * dx + dy * dy ), view.GetDistance(), 1e-3f );
	EXPECT_NEAR( v.eye.z - v.target.z, view.GetDistance() * 0.35f, 1e-3f ) << "lifted";
	EXPECT_NEAR( v.target.x, 40.0f, 0.5f ) << "at the unit";
	EXPECT_GT( v.target.z, 0.0f ) << "above its feet without a head bone";

	view.SetActor( 0x12345678u );
	EXPECT_EQ( view.GetActor(), nullptr ) << "an unknown handle clears the actor";
	view.SetActor( unit->GetHandleWord() );
	g_UnitManager.DeleteUnit( unit );
	view.Update( 0 );
	EXPECT_EQ( view.GetActor(), nullptr ) << "released: dropped at the next update";
}

} // namespace
