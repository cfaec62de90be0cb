/*
 * The tests drive one scroll bar directly, handing it clock values, presses and moves, and read
 * back its position, hit areas and colours. Time comes in through SetCurrentTime, so the
 * auto-repeat is checked to the millisecond without waiting. Positions run from 0 to 1 and are
 * read in two ways: GetRawPosition gives the stored value, GetScrollPosition the value after any
 * snapping to steps. The fixture hands each test a fresh vertical bar with snapping off, and tests
 * that need snapping turn it on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ui/Q_ControlDefinitions.h"
#include "ui/Q_ScrollBarControl.h"

namespace {

// A vertical bar at (0.5, 0.1), 0.02 wide and 0.5 high: arrows 0.05, thumb 0.1, travel 0.3.
class ScrollBarTest : public ::testing::Test {
protected:
	void SetUp() override {
		bar.SetOwnerControl( &owner );
		bar.SetVertical( true );
		bar.SetSnapToStep( false );
		// The track between the arrows is 0.5 - 2 * 0.05 = 0.4, and less the thumb that leaves 0.3
		// of travel, so dragging by 0.03 changes the position by 0.1.
		bar.SetArrowLength( 0.05f );
		bar.SetThumbLength( 0.1f );
		bar.SetThickness( 0.02f );
		bar.SetPosition( 0.5f, 0.1f );
		// The width of 0.3 does not last: a vertical bar takes its width from the thickness, 0.02.
		bar.SetSize( 0.3f, 0.5f );
		bar.SetStep( 0.1f );
	}

	// The bar is given a pointer to the owner, which is declared first so that it is destroyed
	// after the bar.
	Q_Control		   owner;
	Q_ScrollBarControl bar;
};

TEST_F( ScrollBarTest, AHeldArrowStepsAtOnceAfter400AndThenEvery100 ) {
	bar.SetScrollPosition( 0.5f );
	bar.SetCurrentTime( 1000 );
	ASSERT_TRUE( bar.OnLeftButtonDown( 0.51f, 0.11f, 0 ) );
	EXPECT_TRUE( bar.IsBackPressed() );
	EXPECT_NEAR( bar.GetScrollPosition(), 0.4f, 1e-5f );
	struct Tick {
		uint32_t time;
		float	 expected;
	};
	// A wait must be exceeded, not just met, and each repeat restarts the 100 ms wait from the
	// clock value that caused it. The step at 1401 makes 1501 too early and 1502 the next one. At
	// 1805 the bar is already at 0 and stays there.
	const Tick ticks[] = {
		{ 1400, 0.4f }, // not more than 400
		{ 1401, 0.3f },
		{ 1501, 0.3f },
		{ 1502, 0.2f },
		{ 1603, 0.1f },
		{ 1704, 0.0f },
		{ 1805, 0.0f },
	};
	for ( const Tick &t : ticks ) {
		bar.SetCurrentTime( t.time );
		EXPECT_NEAR( bar.GetScrollPosition(), t.expected, 1e-5f ) << t.time;
	}
	bar.OnLeftButtonUp( 0.51f, 0.11f, 0 );
	EXPECT_FALSE( bar.IsPressed() );
}

TEST_F( ScrollBarTest, TheRepeatPausesOffTheArrowAndSurvivesTheClockWrapping ) {
	bar.SetScrollPosition( 0.0f );
	// This is 256 ms before the 32-bit clock wraps, so 0x100 below is 512 ms after the press. The
	// 400 ms wait is over by then, and a bar that kept repeating off the arrow would have stepped.
	bar.SetCurrentTime( 0xFFFFFF00u );
	bar.OnLeftButtonDown( 0.51f, 0.59f, 0 ); // forward arrow
	EXPECT_NEAR( bar.GetScrollPosition(), 0.1f, 1e-5f );
	bar.OnMouseMove( 0.51f, 0.3f, 0 ); // off the arrow: held, no repeat
	bar.SetCurrentTime( 0x100u );
	EXPECT_NEAR( bar.GetScrollPosition(), 0.1f, 1e-5f );
	EXPECT_TRUE( bar.IsForwardPressed() );
	bar.OnMouseMove( 0.51f, 0.59f, 0 );
	bar.SetCurrentTime( 0x101u ); // 0x201 ms after the press across the wrap
	// One step follows the return to the arrow; the time spent off it is not made up with extra
	// steps.
	EXPECT_NEAR( bar.GetScrollPosition(), 0.2f, 1e-5f );
}

TEST_F( ScrollBarTest, SnappedStepsStartFromAWholeStepAndAStepOfZeroDoesNotSnap ) {
	bar.SetSnapToStep( true );
	bar.SetScrollPosition( 0.47f );
	// Snapping rounds down, 0.47 to 0.4, and leaves the stored value alone.
	EXPECT_NEAR( bar.GetScrollPosition(), 0.4f, 1e-5f );
	EXPECT_NEAR( bar.GetRawPosition(), 0.47f, 1e-6f );
	// The step starts from the snapped 0.4 and gives 0.5; starting from the raw 0.47 would give
	// 0.57.
	bar.StepForward();
	EXPECT_NEAR( bar.GetScrollPosition(), 0.5f, 1e-5f ) << "a step multiple reads back as itself";
	bar.StepForward();
	EXPECT_NEAR( bar.GetScrollPosition(), 0.6f, 1e-5f ) << "not stuck on a rounding remainder";
	// From 0.6, four steps reach the end and the fifth has nowhere to go. The comparison is exact,
	// so summing steps must not leave the bar just short of 1.
	for ( int i = 0; i < 5; i++ ) {
		bar.StepForward();
	}
	EXPECT_EQ( bar.GetScrollPosition(), 1.0f );
	for ( int i = 0; i < 10; i++ ) {
		bar.StepBack();
	}
	EXPECT_EQ( bar.GetScrollPosition(), 0.0f );

	bar.SetStep( 0.0f ); // the construction value
	bar.SetScrollPosition( 0.47f );
	// Dividing by a step of 0 and multiplying back would yield NaN, so a zero step has to bypass
	// the snapping.
	EXPECT_FALSE( std::isnan( bar.GetScrollPosition() ) );
	EXPECT_NEAR( bar.GetScrollPosition(), 0.47f, 1e-6f );
	bar.StepForward();
	EXPECT_NEAR( bar.GetRawPosition(), 0.47f, 1e-6f );
}

TEST_F( ScrollBarTest, ATrackPressCentresTheThumbAndDragsUnsnapped ) {
	bar.SetSnapToStep( true );
	bar.SetScrollPosition( 0.0f );
	// thumb at 0.15..0.25; a press at 0.4 puts its centre there: (0.4 - 0.05 - 0.15) / 0.3
	bar.OnLeftButtonDown( 0.51f, 0.4f, 0 );
	EXPECT_TRUE( bar.IsThumbDragged() );
	EXPECT_NEAR( bar.GetRawPosition(), 0.2f / 0.3f, 1e-5f );
	const float *r = bar.GetThumbRect();
	EXPECT_NEAR( ( r[1] + r[3] ) * 0.5f, 0.4f, 1e-5f );
	// The thumb's centre follows the mouse: (0.49 - 0.05 - 0.15) / 0.3 = 0.967, stored as it is
	// even though snapping is on.
	bar.OnMouseMove( 0.51f, 0.49f, 0 ); // grab stays at the centre, not snapped
	EXPECT_NEAR( bar.GetRawPosition(), 0.29f / 0.3f, 1e-5f );
	bar.OnMouseMove( 0.51f, 2.0f, 0 );
	EXPECT_EQ( bar.GetRawPosition(), 1.0f );
	// The release comes from a point off the bar and must still end the drag.
	bar.OnLeftButtonUp( 0.0f, 0.0f, 0 );
	bar.OnMouseMove( 0.51f, 0.2f, 0 );
	EXPECT_EQ( bar.GetRawPosition(), 1.0f ) << "released";
}

TEST_F( ScrollBarTest, APressOnTheThumbKeepsItsGrabAndNoTravelMovesNothing ) {
	bar.SetScrollPosition( 0.5f ); // thumb 0.3..0.4
	// The grab is 0.02 below the thumb's top. Moving to 0.35 puts the top at 0.33, so the position
	// is (0.33 - 0.15) / 0.3 = 0.6.
	bar.OnLeftButtonDown( 0.51f, 0.32f, 0 );
	EXPECT_NEAR( bar.GetRawPosition(), 0.5f, 1e-6f ) << "no jump";
	bar.OnMouseMove( 0.51f, 0.35f, 0 );
	EXPECT_NEAR( bar.GetRawPosition(), 0.6f, 1e-5f );
	bar.OnLeftButtonUp( 0.0f, 0.0f, 0 );

	// A thumb of 0.5 on a track of 0.4 leaves -0.1 of travel. Dividing a drag by that would move
	// the bar backwards, so the position has to stay put.
	bar.SetThumbLength( 0.5f ); // travel below 0
	bar.SetScrollPosition( 0.5f );
	bar.OnLeftButtonDown( 0.51f, 0.3f, 0 );
	bar.OnMouseMove( 0.51f, 0.5f, 0 );
	EXPECT_EQ( bar.GetRawPosition(), 0.5f );
}

TEST_F( ScrollBarTest, EndsDoNothingAndPositionsClamp ) {
	bar.SetScrollPosition( 1.0f );
	bar.StepForward();
	EXPECT_EQ( bar.GetRawPosition(), 1.0f );
	bar.SetScrollPosition( 0.0f );
	bar.StepBack();
	EXPECT_EQ( bar.GetRawPosition(), 0.0f );
	bar.SetScrollPosition( -3.0f );
	EXPECT_EQ( bar.GetRawPosition(), 0.0f );
	// NaN compares false with both limits, so a clamp made of two plain comparisons would let it
	// through.
	bar.SetScrollPosition( NAN );
	EXPECT_EQ( bar.GetRawPosition(), 0.0f );
	bar.SetScrollPosition( 7.0f );
	EXPECT_EQ( bar.GetRawPosition(), 1.0f );
}

TEST_F( ScrollBarTest, TheThicknessRulesAcrossAndArrowsIncludeTheirEdges ) {
	EXPECT_EQ( bar.GetWidth(), 0.02f );
	EXPECT_EQ( bar.GetHeight(), 0.5f );
	// The point is the arrow's far corner, 0.5 + 0.02 across and 0.1 + 0.05 down, and it still
	// counts as inside.
	EXPECT_TRUE( bar.IsOnBackArrow( 0.52f, 0.15f ) );
	EXPECT_FALSE( bar.IsOnBackArrow( 0.52f, 0.1501f ) );
	EXPECT_TRUE( bar.IsOnForwardArrow( 0.5f, 0.55f ) );
	EXPECT_FALSE( bar.IsOnForwardArrow( 0.5f, 0.5499f ) );
	EXPECT_FALSE( bar.CanFocus() );
	EXPECT_EQ( bar.GetControlType(), 7 );

	// A bar is horizontal unless told otherwise, so here the thickness replaces the height. It
	// spans 0.1 to 0.7, with arrows at 0.1..0.14 and 0.66..0.7.
	Q_ScrollBarControl h;
	h.SetThickness( 0.03f );
	h.SetArrowLength( 0.04f );
	h.SetPosition( 0.1f, 0.8f );
	h.SetSize( 0.6f, 0.5f );
	EXPECT_EQ( h.GetHeight(), 0.03f );
	EXPECT_EQ( h.GetWidth(), 0.6f );
	EXPECT_TRUE( h.IsOnBackArrow( 0.14f, 0.83f ) );
	EXPECT_TRUE( h.IsOnForwardArrow( 0.66f, 0.8f ) );
	EXPECT_FALSE( h.IsOnForwardArrow( 0.65f, 0.8f ) );
}

TEST_F( ScrollBarTest, DisablingTintsTheNormalLooksAndForgetsTheHold ) {
	const Q_Color white( 1.0f, 1.0f, 1.0f ), grey( 0.5f, 0.5f, 0.5f );
	bar.SetColor( white );
	bar.SetSecondaryColor( grey );
	bar.SetScrollPosition( 0.5f );
	bar.OnLeftButtonDown( 0.51f, 0.11f, 0 );
	bar.Disable();
	EXPECT_FALSE( bar.IsPressed() );
	// Disabling gives these four parts the secondary colour, while the pressed look checked below
	// stays white.
	for ( int32_t p : { 0, 1, 2, 3 } ) {
		EXPECT_EQ( bar.GetPart( p ).GetColor().value, grey.value ) << p;
	}
	EXPECT_EQ( bar.GetPart( Q_ScrollBarControl::PART_BACK_PRESSED ).GetColor().value, Q_Color( 0xFFFFFFFFu ).value );
	bar.Enable();
	EXPECT_EQ( bar.GetPart( Q_ScrollBarControl::PART_THUMB ).GetColor().value, white.value );
}

TEST_F( ScrollBarTest, TheDefinitionShapesTheBarAndACopyKeepsItsState ) {
	Q_ScrollBarDefinition d;
	d.Vertical = 0;
	d.SnapToStep = 1;
	d.ArrowLength = 0.02f;
	d.ThumbLength = 0.04f;
	d.Thickness = 0.01f;
	Q_ScrollBarControl b;
	// The definition reaches the bar in two calls: SetDefinition hands it over, ApplyDefinition
	// makes the bar take its values.
	b.SetDefinition( &d );
	b.ApplyDefinition();
	EXPECT_FALSE( b.IsVertical() );
	EXPECT_TRUE( b.SnapsToSteps() );
	EXPECT_EQ( b.GetThickness(), 0.01f );
	EXPECT_EQ( b.GetPartImage( Q_ScrollBarControl::PART_TRACK ), -1 );

	bar.SetScrollPosition( 0.25f );
	Q_ScrollBarControl copy( bar );
	EXPECT_EQ( copy.GetRawPosition(), 0.25f );
	EXPECT_EQ( copy.GetScrollStep(), 0.1f );
	EXPECT_TRUE( copy.IsVertical() );
	EXPECT_EQ( copy.GetThumbRect()[1], bar.GetThumbRect()[1] );
}

} // namespace
