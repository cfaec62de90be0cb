// A window's timeline with its timed events, focus order, tag order, notifications and strings, and the
// controls' scroll step, on windows built from screen sources.

#include <cmath>

#include "WindowFixtures.h"

constexpr int32_t INSIDE_X = 40, INSIDE_Y = 30;
#include "base/Q_File.h"
#include "tools/TextTableWriter.h"

namespace {

typedef std::vector<std::string> Log;

// Image 1 moves from x 0 at the start to x 0.5 at the end, so its position shows how far the
// timeline has really been applied.
constexpr const char *TIMELINE = "template TimelineDuration=1000\n"
								 "image Id=1 key=0,0,0,0.5,0.5,0xFFFFFFFF,0xFF000000 key=1,0.5,0,0.5,0.5,0xFFFFFFFF,0xFF000000\n"
								 "event Time=0 Label=9 action=1,0,0\n"
								 "event Time=0.25 Label=1\n"
								 "event Time=0.5 Label=2\n";

TEST_F( WindowStackTest, TheTimelineFiresTheEventsItPassesInOrder ) {
	ProbeWindow *w = Push( "w", TIMELINE );
	w->StartTimeline();
	w->Update( 5000 ); // the first update after the start counts as no time
	EXPECT_FLOAT_EQ( w->GetTimelinePosition(), 0.0f );
	// Empties the log, so that the next comparison sees only what the following update adds.
	TakeLog();
	w->Update( 5600 );
	EXPECT_EQ( TakeLog(), Log( { "w event 1", "w event 2" } ) ) << "the event at 0 never fires";
	EXPECT_NEAR( w->GetTimelinePosition(), 0.6f, 1e-5f );
	EXPECT_NEAR( w->FindControl( 1 )->GetX(), 0.3f, 1e-5f ) << "the controls follow the timeline";
	EXPECT_TRUE( w->IsTimelinePlaying() );
	// Another 1000 ms from 0.6 would pass the end: the position is cut to 1 and playing stops,
	// with no event left to fire.
	w->Update( 6600 );
	EXPECT_FLOAT_EQ( w->GetTimelinePosition(), 1.0f );
	EXPECT_FALSE( w->IsTimelinePlaying() );
	EXPECT_TRUE( TakeLog().empty() );
}

// The clock runs past its 32 bits: 0x000000FF - 0xFFFFFF00 is 0x1FF in unsigned arithmetic, 511,
// and the expected advance is one less. The tolerance is small enough to tell 0.51 from 0.511.
TEST_F( WindowStackTest, AWrappedClockAdvancesByTheWrappedDifference ) {
	ProbeWindow *w = Push( "w", "template TimelineDuration=1000\n" );
	w->StartTimeline();
	w->Update( 0xFFFFFF00u );
	w->Update( 0x000000FFu ); // 0x1FF - 1 = 510 ms
	EXPECT_NEAR( w->GetTimelinePosition(), 0.51f, 1e-5f );
}

TEST_F( WindowStackTest, AWindowBackOnTheStackDoesNotJumpByItsTimeAway ) {
	ProbeWindow *w = Push( "w", TIMELINE );
	w->StartTimeline();
	w->Update( 1000 );
	w->Update( 1100 );
	EXPECT_NEAR( w->GetTimelinePosition(), 0.1f, 1e-5f );
	WindowManager::PopWindow();
	// Pushing the window again makes its next update a new starting point, as after StartTimeline.
	// The update at 900000 therefore adds nothing, and the one at 900200 adds 200 ms, which
	// carries the position from 0.1 past the event at 0.25.
	WindowManager::PushWindow( w );
	TakeLog();
	w->Update( 900000 );
	EXPECT_NEAR( w->GetTimelinePosition(), 0.1f, 1e-5f );
	EXPECT_TRUE( TakeLog().empty() );
	w->Update( 900200 );
	EXPECT_NEAR( w->GetTimelinePosition(), 0.3f, 1e-5f );
	EXPECT_EQ( TakeLog(), Log( { "w event 1" } ) );
}

TEST_F( WindowStackTest, GoingBackToALabelFiresTheEventsAgainWithinTheAdvance ) {
	ProbeWindow *w = Push( "w", "template TimelineDuration=1000\n"
								"event Time=0.25 Label=1\n"
								"event Time=0.5 Label=2 action=0,1,0\n" );
	w->StartTimeline();
	// A clock value of 0 is a valid starting point: the next update at 1000 counts as a full
	// second.
	w->Update( 0 );
	TakeLog();
	// Event 1 fires after 250 ms, event 2 after 500, 750 and 1000 ms, each time sending the
	// timeline back to 0.25. Landing on label 1 does not fire its event again, which is why it is
	// logged once. The checks below accept a final position on either side of the last jump.
	w->Update( 1000 ); // 0.25, 0.5 back to 0.25, 0.5 again, 0.25: the whole second spent
	EXPECT_EQ( TakeLog(), Log( { "w event 1", "w event 2", "w event 2", "w event 2" } ) );
	EXPECT_GE( w->GetTimelinePosition(), 0.25f );
	EXPECT_LE( w->GetTimelinePosition(), 0.5f );
}

// Each skip moves to the next event time after the current position, and to the end when none is
// left. The event with NoSkip=1 is a stop like the other one and does not hold back the skip after
// it.
TEST_F( WindowStackTest, SkippingStopsAtTheNextEventOrTheEnd ) {
	ProbeWindow *w = Push( "w", "template TimelineDuration=1000\n"
								"event Time=0.25 Label=1\n"
								"event Time=0.5 Label=2 NoSkip=1\n" );
	w->StartTimeline();
	w->SkipToNextEvent();
	EXPECT_FLOAT_EQ( w->GetTimelinePosition(), 0.25f );
	w->SkipToNextEvent();
	EXPECT_FLOAT_EQ( w->GetTimelinePosition(), 0.5f );
	w->SkipToNextEvent();
	EXPECT_FLOAT_EQ( w->GetTimelinePosition(), 1.0f );
	EXPECT_FALSE( w->IsTimelinePlaying() );
	EXPECT_EQ( TakeLog(), Log( { "w init" } ) ) << "skipped-to events do not run";
}

// Tab follows ascending FocusOrder: control 4 ( 2 ), 1 ( 5 ), 3 ( 9 ), then 4 again. Control 2
// with -1 is left out. Shift walks the same ring backwards from control 1, where the five forward
// steps ended.
TEST_F( WindowStackTest, TabWalksTheFocusOrderAndWraps ) {
	ProbeWindow			*w = Push( "w", "image Id=1 FocusOrder=5 key=0,0,0,0.1,0.1,0xFFFFFFFF,0xFF000000\n"
												"image Id=2 FocusOrder=-1 key=0,0.2,0,0.1,0.1,0xFFFFFFFF,0xFF000000\n"
												"image Id=3 FocusOrder=9 key=0,0.4,0,0.1,0.1,0xFFFFFFFF,0xFF000000\n"
												"image Id=4 FocusOrder=2 key=0,0.6,0,0.1,0.1,0xFFFFFFFF,0xFF000000\n" );
	std::vector<int32_t> order;
	for ( int i = 0; i < 5; i++ ) {
		WindowManager::OnTabKey( 0 );
		// Control id 0 stands for no focus, so a lost focus shows up as a wrong sequence instead
		// of a null dereference.
		order.push_back( w->GetFocus() != nullptr ? w->GetFocus()->GetId() : 0 );
	}
	EXPECT_EQ( order, std::vector<int32_t>( { 4, 1, 3, 4, 1 } ) );
	order.clear();
	for ( int i = 0; i < 3; i++ ) {
		WindowManager::OnTabKey( 4 ); // Shift
		order.push_back( w->GetFocus()->GetId() );
	}
	EXPECT_EQ( order, std::vector<int32_t>( { 4, 3, 1 } ) );

	w->FindControl( 4 )->Disable();
	// After the refused change the window still names control 1 while control 1 itself no longer
	// reports the focus, so GetFocus and HasFocus can disagree.
	w->SetFocus( w->FindControl( 4 ) );
	EXPECT_EQ( w->GetFocus(), w->FindControl( 1 ) ) << "a disabled control does not take the focus";
	EXPECT_FALSE( w->FindControl( 1 )->HasFocus() ) << "the old control was told it lost it";
}

// Children are kept from the largest tag at the head to the smallest at the tail. Drawing runs
// from head to tail, so the tail ends up in front, and a click is offered from the front
// backwards.
TEST_F( WindowStackTest, SmallerTagsLieInFrontAndTakeTheClick ) {
	ProbeWindow			*w = Push( "w", "image Id=1 Tag=-1 key=0,0,0,1,1,0xFFFFFFFF,0xFF000000\n"
												"image Id=2 Tag=3 key=0,0,0,1,1,0xFFFFFFFF,0xFF000000\n"
												"image Id=3 Tag=1 key=0,0,0,0.5,0.5,0xFFFFFFFF,0xFF000000\n"
												"image Id=4 Tag=3 key=0,0,0,1,1,0xFFFFFFFF,0xFF000000\n" );
	std::vector<int32_t> ids;
	for ( UiChildNode *n = w->GetChildren().GetHeadNode(); n != nullptr; n = n->next ) {
		ids.push_back( n->data->GetId() );
	}
	EXPECT_EQ( ids, std::vector<int32_t>( { 1, 2, 4, 3 } ) ) << "-1 largest; equal tags keep their order";

	// The point lies inside all four images, so the order of the tags alone decides which one
	// takes the click.
	WindowManager::OnLeftButtonDown( 10, 10, 0 );
	EXPECT_EQ( w->GetFocus(), w->FindControl( 3 ) );
	w->FindControl( 3 )->Disable();
	WindowManager::OnLeftButtonDown( 10, 10, 0 );
	EXPECT_EQ( w->GetFocus(), w->FindControl( 4 ) ) << "a disabled control passes the click on";
	w->FindControl( 4 )->Hide();
	WindowManager::OnLeftButtonDown( 10, 10, 0 );
	EXPECT_EQ( w->GetFocus(), w->FindControl( 4 ) ) << "a hidden one still takes it";

	g_InterfaceDrawList.ClearNodes();
	WindowManager::DrawWindows( 0 );
	// Controls 1, 2 and 3 are queued: disabling 3 keeps it visible, hiding 4 removes it from the
	// drawing though not from the hit test.
	EXPECT_EQ( g_InterfaceDrawList.GetCount(), 3u ) << "the hidden control is not drawn";
	EXPECT_EQ( g_InterfaceDrawList.GetTailNode()->data,
			   static_cast<const Q_DrawItem *>( &static_cast<Q_ImageControl *>( w->FindControl( 3 ) )->GetPart() ) );
	g_InterfaceDrawList.ClearNodes();
}

TEST_F( WindowStackTest, BindingsRunWhileOnlyAnEnabledWindowHearsTheCommand ) {
	ProbeWindow *w = Push( "w", "template TimelineDuration=1000\n"
								"image Id=1 bind=5,1,0,0 key=0,0,0,1,1,0xFFFFFFFF,0xFF000000\n" );
	w->StartTimeline();
	w->Disable();
	TakeLog();
	// Notification 5 is bound to an action that stops the timeline. The binding runs although the
	// window is disabled; only the forwarding of the command depends on the window being enabled.
	w->FindControl( 1 )->Notify( 5, 7 );
	EXPECT_FALSE( w->IsTimelinePlaying() ) << "the binding stopped the timeline";
	EXPECT_TRUE( TakeLog().empty() );
	w->Enable();
	w->FindControl( 1 )->Notify( 5, 7 );
	EXPECT_EQ( TakeLog(), Log( { "w command 5 7" } ) );
}

TEST_F( WindowStackTest, StringsSkipTextIdsTheTableLacks ) {
	TextTableWriter writer;
	writer.AddAnsiEntry( 5, "five" );
	writer.AddAnsiEntry( 7, "seven" );
	const std::vector<uint8_t> bytes = writer.Build();
	Q_File					   file;
	ASSERT_TRUE( file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) );
	Q_TextTable table;
	ASSERT_TRUE( table.ReadChunk( file ) );
	// A hand-made list node stands in for the cache's handle. It points at the table on the stack,
	// so the window must give it up before the test ends.
	Q_ListNode<Q_TextTable *> handle = { nullptr, nullptr, &table };

	ProbeWindow *w = Push( "w", "image Id=1 TextIds=5,99,7 key=0,0,0,1,1,0xFFFFFFFF,0xFF000000\n" );
	Q_Control	*c = w->FindControl( 1 );
	c->ApplyDefinition();
	EXPECT_EQ( c->GetStrings().GetCount(), 0u ) << "no table: no strings";
	w->SetTextTable( &handle );
	// Applying the definition again picks up the table. Id 99 adds no empty entry, so the strings
	// close up and their positions no longer match those in TextIds.
	c->ApplyDefinition();
	std::vector<std::string> strings;
	for ( Q_ValueList<Q_String>::Node *n = c->GetStrings().GetHeadNode(); n != nullptr; n = n->next ) {
		strings.push_back( n->data.GetNarrow() );
	}
	EXPECT_EQ( strings, std::vector<std::string>( { "five", "seven" } ) );
	w->SetTextTable( nullptr ); // not the cache's
}

// It stores whatever position it is given without clamping, so a result within 0 to 1 proves that
// OnScroll did the clamping.
class FakeScrollBar : public Q_Scrollable {
public:
	FakeScrollBar( float p, float s, bool snap ) : p( p ), s( s ), snap( snap ) {}
	float GetScrollPosition() const override { return p; }
	float GetScrollStep() const override { return s; }
	bool  SnapsToSteps() const override { return snap; }
	void  SetScrollPosition( float v ) override { p = v; }
	float p, s;
	bool  snap;
};

// Mode 0 steps back, 1 steps forward and 2 goes to the value. With snapping the position first
// drops to a multiple of the step: 0.37 becomes 0.3, then 0.4. Without it, 0.37 becomes 0.47.
TEST( ControlScrollTest, StepsSnapAndClamp ) {
	struct Case {
		float	position, step;
		bool	snap;
		int32_t mode;
		float	value, expected;
	};
	const Case cases[] = {
		{ 0.05f, 0.1f, true, 0, 0.0f, 0.0f },	// snaps to 0, one step back clamps at 0
		{ 1.0f, 0.1f, true, 1, 0.0f, 1.0f },	// at the end: no snap, clamped
		{ 0.37f, 0.1f, true, 1, 0.0f, 0.4f },	// 0.3 and a step
		{ 0.37f, 0.1f, false, 1, 0.0f, 0.47f }, // no snapping
		{ 0.3f, 0.0f, true, 0, 0.0f, 0.3f },	// a step of 0 neither snaps nor moves
		{ 0.3f, 0.0f, true, 1, 0.0f, 0.3f },
		{ 0.3f, 0.1f, true, 2, 1.5f, 1.0f },  // to a value, clamped
		{ 0.3f, 0.1f, false, 7, 0.0f, 0.3f }, // another mode: stays
	};
	for ( const Case &c : cases ) {
		Q_Control	  control;
		FakeScrollBar bar( c.position, c.step, c.snap );
		control.OnScroll( bar, c.mode, c.value );
		// Snapping divides by the step, and with a step of 0 that could turn the position into
		// NaN. This check names the cause where the comparison below would only fail.
		EXPECT_FALSE( std::isnan( bar.p ) );
		EXPECT_NEAR( bar.p, c.expected, 1e-5f ) << c.position << " step " << c.step << " mode " << c.mode;
	}
}

// The control covers 0.25 to 0.5 across and 0.5 to 0.75 down, values that floats hold exactly, so
// the edges can be tested for equality. A rectangle that only touches an edge counts as
// intersecting.
TEST( ControlTest, HitTestIncludesTheEdgesAndKeylessAnimationsGoTransparent ) {
	Q_ImageDefinition d;
	Q_ImageControl	  c;
	c.SetDefinition( &d );
	c.SetPosition( 0.25f, 0.5f );
	c.SetSize( 0.25f, 0.25f );
	EXPECT_TRUE( c.HitTest( 0.5f, 0.75f ) );
	EXPECT_FALSE( c.HitTest( 0.5001f, 0.75f ) );
	EXPECT_TRUE( c.IntersectsRect( 0.5f, 0.0f, 1.0f, 1.0f ) );
	EXPECT_FALSE( c.IntersectsRect( 0.51f, 0.0f, 1.0f, 1.0f ) );
	// The definition has no keys, so the position and both colours fall to 0, which makes the
	// control fully transparent. The size is the one value left alone.
	c.ApplyAnimation( 0.5f );
	Q_Color colour, secondary;
	c.GetColor( colour );
	c.GetSecondaryColor( secondary );
	EXPECT_EQ( c.GetX(), 0.0f );
	EXPECT_EQ( c.GetWidth(), 0.25f ) << "the size stays";
	EXPECT_EQ( colour.value, 0u );
	EXPECT_EQ( secondary.value, 0u );
}

// The control keeps both colours and its part shows the one for the current state. Blending
// follows along: off for the opaque primary colour, on for the secondary one with alpha 0x80. A
// colour set while disabled appears on Enable.
TEST( ImageControlTest, TheSecondaryColourShowsWhileDisabled ) {
	Q_ImageControl c;
	c.SetColor( Q_Color( 0xFF102030u ) );
	c.SetSecondaryColor( Q_Color( 0x80405060u ) );
	EXPECT_EQ( c.GetPart().GetColor().value, 0xFF102030u );
	EXPECT_EQ( c.GetPart().GetBlend(), 0 );
	c.Disable();
	EXPECT_EQ( c.GetPart().GetColor().value, 0x80405060u );
	EXPECT_EQ( c.GetPart().GetBlend(), 1 );
	c.SetColor( Q_Color( 0xFF0000FFu ) );
	EXPECT_EQ( c.GetPart().GetColor().value, 0x80405060u ) << "only stored while disabled";
	c.Enable();
	EXPECT_EQ( c.GetPart().GetColor().value, 0xFF0000FFu );
	EXPECT_FALSE( c.CanFocus() );
	InterfaceBatchKey key;
	c.GetPart().GetBatchKey( key );
	EXPECT_EQ( key.texture, nullptr ) << "no picture: a flat quad";
}

} // namespace
