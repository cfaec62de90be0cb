/*
 * Exercises an ObjectiveTree: adding, completing and clearing objectives, their markers on the
 * minimap, and the timing of hints. The fixture replaces the global objective services with
 * lambdas that record notices, sounds and hint updates. Objectives place their markers in the
 * global g_MinimapView, so that view is reset before and after each test and its script markers
 * are counted to see the effect. Time is passed in by the tests, so no clock is involved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/MinimapView.h"
#include "hud/Objectives.h"

namespace {

struct ObjectiveRecord {
	std::vector<std::string> notices;
	std::vector<int32_t>	 sounds;
	std::vector<float>		 alphas[2];
	std::vector<bool>		 visible[2];
};
ObjectiveRecord *s_O = nullptr;

// Keeps the low byte of each character, which is enough for the plain ASCII texts made by getText
// below.
std::string Narrow( const Q_String &s ) {
	std::string out;
	for ( uint32_t i = 0; i < s.GetLength(); i++ ) {
		out += static_cast<char>( s[i] );
	}
	return out;
}

class ObjectivesTest : public ::testing::Test {
protected:
	void SetUp() override {
		s_O = &r;
		saved = g_ObjectiveServices;
		ObjectiveServices &o = g_ObjectiveServices;
		o = ObjectiveServices();
		// Each text spells its own id, so a notice shows which ids were looked up: "T31 T11" is
		// text 31, a space, then the text of objective 11.
		o.getText = []( int32_t id, Q_String &out ) {
			out.AssignNarrow( ( "T" + std::to_string( id ) ).c_str() );
			return true;
		};
		o.postNotice = []( const Q_String &t ) { s_O->notices.push_back( Narrow( t ) ); };
		o.playSound = []( int32_t s ) { s_O->sounds.push_back( s ); };
		o.applyHint = []( int32_t which, float alpha, bool visible ) {
			s_O->alphas[which].push_back( alpha );
			s_O->visible[which].push_back( visible );
		};
		g_MinimapView.Reset();
		tree.Reset();
	}
	void TearDown() override {
		g_ObjectiveServices = saved;
		g_MinimapView.Reset();
		s_O = nullptr;
	}
	// Looks at all slots, because removing a marker can leave a free slot, kind -1, before an
	// occupied one.
	uint32_t ScriptMarkers() const {
		uint32_t n = 0;
		for ( uint32_t i = 0; i < MinimapView::MARKERS; i++ ) {
			n += g_MinimapView.GetScriptMarker( i ).kind != -1 ? 1 : 0;
		}
		return n;
	}

	ObjectiveRecord	  r;
	ObjectiveServices saved;
	ObjectiveTree	  tree;
};

} // namespace

TEST_F( ObjectivesTest, TheLastChildCompletesItsMainWithoutASecondNotice ) {
	tree.AddMainObjective( 10 );
	tree.AddChildObjective( 10, 11 );
	tree.AddChildObjective( 10, 12 );
	tree.AddChildObjective( 99, 13 ); // no such parent
	ASSERT_NE( tree.FindObjective( 12 ), nullptr );
	EXPECT_EQ( tree.FindObjective( 13 ), nullptr );
	tree.MarkObjectiveComplete( 11 );
	EXPECT_FALSE( tree.FindObjective( 10 )->complete );
	tree.MarkObjectiveComplete( 12 );
	EXPECT_TRUE( tree.FindObjective( 10 )->complete );
	// Two notices for three completed objectives: the main one completes silently along with its
	// last child.
	EXPECT_EQ( r.notices, ( std::vector<std::string>{ "T31 T11", "T31 T12" } ) );
	EXPECT_FALSE( tree.GetObjectiveRoot()->complete ); // one level only
	// Objective 10 is already complete, yet marking it again still checks its parent.
	tree.MarkObjectiveComplete( 10 );				   // the only main: the root completes
	EXPECT_TRUE( tree.GetObjectiveRoot()->complete );
}

TEST_F( ObjectivesTest, CompletingTheRootHasNoParentToVisit ) {
	tree.AddMainObjective( 10 );
	tree.MarkObjectiveComplete( -1 );
	EXPECT_TRUE( tree.GetObjectiveRoot()->complete );
	EXPECT_EQ( r.notices.size(), 1u );
}

TEST_F( ObjectivesTest, LocationsAddMarkersOnlyForOpenTypedObjectives ) {
	tree.AddMainObjective( 10 );
	tree.AddMainObjective( 20 );
	tree.AddMainObjective( 30 );
	tree.SetObjectiveType( 10, 2 );
	tree.SetObjectiveType( 20, 3 );
	// Completed before its location is set, so the later call finds a closed objective and adds no
	// marker.
	tree.MarkObjectiveComplete( 20 );
	tree.SetObjectiveLocation( 10, Q_Vector( 5, 6, 0 ) );
	tree.SetObjectiveLocation( 20, Q_Vector( 7, 8, 0 ) ); // complete: stored, no marker
	tree.SetObjectiveLocation( 30, Q_Vector( 9, 9, 0 ) ); // no type: no marker
	EXPECT_EQ( ScriptMarkers(), 1u );
	EXPECT_EQ( tree.FindObjective( 20 )->location.x, 7.0f );
	tree.MarkObjectiveComplete( 10 ); // its marker goes
	EXPECT_EQ( ScriptMarkers(), 0u );
}

TEST_F( ObjectivesTest, ClearLeavesAnOpenRootAndNoHighlight ) {
	tree.AddMainObjective( 10 );
	tree.SetHighlightedObjective( 10 );
	tree.MarkObjectiveComplete( -1 );
	tree.ClearEntireObjectiveList();
	// The highlight refers to an objective in the list, so clearing the list must drop it too.
	EXPECT_EQ( tree.GetHighlighted(), nullptr );
	tree.AddMainObjective( 40 );
	const Objective *root = tree.GetObjectiveRoot();
	EXPECT_FALSE( root->complete );
	EXPECT_EQ( root->id, -1 );
	ASSERT_EQ( root->childCount, 1u );
	EXPECT_EQ( root->children[0]->id, 40 );
}

TEST_F( ObjectivesTest, HintsHoldTwentyFiveSecondsFromTheLastAndFadeInTenSteps ) {
	tree.AddHintText( 5, 0 );
	EXPECT_EQ( r.sounds, std::vector<int32_t>{ ObjectiveTree::SOUND_HINT } );
	for ( int i = 0; i < 10; i++ ) {
		// Each call raises alpha by a tenth, so the ten calls reach 1.
		tree.UpdateHints( static_cast<uint32_t>( i ) * 100 );
	}
	EXPECT_FLOAT_EQ( tree.GetHintText().alpha, 1.0f );
	tree.AddHintText( 6, 10000 );
	tree.UpdateHints( 30000 ); // 25 s after the first, 20 after the second
	EXPECT_TRUE( tree.GetHintText().shown );
	// The second hint restarted the hold: 10000 + 25000 = 35000, and this is the first millisecond
	// past it.
	tree.UpdateHints( 35001 );
	EXPECT_FALSE( tree.GetHintText().shown );
	EXPECT_TRUE( tree.GetHintText().visible ); // fading out, still shown
	for ( int i = 0; i < 10; i++ ) {
		// The time stands still here, so the fade counts calls and not elapsed milliseconds.
		tree.UpdateHints( 36000 );
	}
	EXPECT_FALSE( tree.GetHintText().visible );
	// Compared exactly, so the fade has to end on 0 itself and not on a small float remainder.
	EXPECT_EQ( tree.GetHintText().alpha, 0.0f );
}

TEST_F( ObjectivesTest, ANewItemHintOfMinusOneChangesNothing ) {
	tree.AddNewUnitHint( -1, 0 );
	// -1 means no item. Units and buildings share this one hint, and unlike a text hint it plays
	// no sound.
	EXPECT_FALSE( tree.GetNewItemHint().shown );
	tree.AddNewBuildingHint( 3, 0 );
	EXPECT_TRUE( tree.GetNewItemHint().shown );
	EXPECT_TRUE( r.sounds.empty() );
}
