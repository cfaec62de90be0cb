/*
 * Builds the sample screens from their sources and checks that the resulting bytes read back as
 * templates with the expected contents. BuildSampleScreens fills two lists of named byte blocks,
 * entries and cards. ReadTemplateBytes turns each block into a Q_ScreenTemplate, whose pools the
 * tests then walk. The last test needs no content folder: it hands short source texts straight to
 * ParseScreenSource and compares the exact error messages.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "qz/SourceDir.h"
#include "tests/ui/ScreenFixtures.h"
#include "tools/SampleScreens.h"

// The test card of the sample data: one element of every kind and the window's own records.
TEST( SampleScreens, TheTestCardHoldsEveryKind ) {
	std::vector<SampleScreen> entries, cards;
	std::string				  error;
	ASSERT_TRUE( BuildSampleScreens( QZ_SOURCE_DIR "/content/screens", entries, cards, error ) ) << error;
	ASSERT_EQ( cards.size(), 3u );
	// Sorting by name makes the indexes below independent of the order the builder returns;
	// cards[1] is used as the test card further down.
	std::sort( cards.begin(), cards.end(), []( const SampleScreen &a, const SampleScreen &b ) { return a.name < b.name; } );
	EXPECT_EQ( cards[0].name, "Entry" );
	EXPECT_EQ( cards[1].name, "TestCard" );
	EXPECT_EQ( cards[2].name, "Values" );
	for ( const SampleScreen &s : entries ) {
		Q_ScreenTemplate t;
		EXPECT_TRUE( ReadTemplateBytes( s.bytes, t ) ) << s.name;
	}
	for ( const SampleScreen &s : cards ) {
		Q_ScreenTemplate t;
		EXPECT_TRUE( ReadTemplateBytes( s.bytes, t ) ) << s.name;
	}
	Q_ScreenTemplate t;
	ASSERT_TRUE( ReadTemplateBytes( cards[1].bytes, t ) );
	EXPECT_EQ( t.TextTableId, 29 );
	EXPECT_EQ( t.Buttons.Used.GetCount(), 4u ); // Id=10..12 and the toggle 13
	EXPECT_EQ( t.Texts.Count, 3u );
	EXPECT_EQ( t.Images.Count, 8u );
	EXPECT_EQ( t.TimelineDuration, 1000 );
	for ( uint32_t count : { t.CheckBoxes.Count, t.OptionLists.Count, t.Edits.Count,
							 t.Lists.Count, t.Tables.Count, t.Combos.Count, t.ProgressBars.Count, t.Sliders.Count,
							 t.ModelViews.Count, t.Effects.Count } ) {
		EXPECT_EQ( count, 1u );
	}
	// The used list keeps the order of the source, so the tail is the toggle 13 and one step back
	// from it is button 12.
	const Q_ButtonDefinition *third = t.Buttons.Used.GetTailNode()->prev->data;
	EXPECT_EQ( third->Id, 12 );
	EXPECT_EQ( third->UniqueId, 11 );
	// An ASSERT, because the next line reads Keys[0], which needs at least one key.
	ASSERT_EQ( third->KeyCount, 1u );
	EXPECT_FLOAT_EQ( third->Keys[0].Position.y, 0.3f );
	EXPECT_EQ( third->EventBindings.GetCount(), 1u );
	EXPECT_EQ( t.Edits.Used.GetHeadNode()->data->Password, 1 );
	EXPECT_EQ( t.Tables.Used.GetHeadNode()->data->ColumnCount, 2u );
	EXPECT_EQ( t.Lists.Used.GetHeadNode()->data->VerticalScrollBar.Thickness, 0.03f );
	EXPECT_EQ( t.Tooltips.Count, 2u );
	ASSERT_EQ( t.ControlGroups.GetCount(), 1u );
	EXPECT_EQ( t.ControlGroups.GetHeadNode()->data.Flag, 1 );
	EXPECT_EQ( t.InputRegions.GetCount(), 1u );
	EXPECT_EQ( t.EventTrack.GetKeyCount(), 3u );
	const TimedEvent *jump = t.FindEventByLabel( 2 );
	ASSERT_NE( jump, nullptr );
	// The extra parentheses keep the preprocessor from splitting the braced initializer at its
	// commas into further macro arguments.
	EXPECT_EQ( jump->Actions.GetHeadNode()->data, ( UiAction{ 0, 3, 0 } ) );
	EXPECT_EQ( t.FindEventByLabel( 1 )->Actions.GetHeadNode()->data.Kind, 2 ); // a sound
}

namespace {
// Walks the pool's used list and lets the `font` callable pick the id out of each definition,
// since the definition types share no common accessor here. Font 0 counts as a font and only
// negative ids fail; an empty pool passes.
template <typename Pool, typename Font>
void ExpectFonts( const std::string &screen, const char *kind, const Pool &pool, Font font ) {
	for ( auto *n = pool.Used.GetHeadNode(); n != nullptr; n = n->next ) {
		EXPECT_GE( font( *n->data ), 0 ) << screen << ": " << kind << " " << n->data->Id << " has no font, so it draws no text";
	}
}
} // namespace

// A definition's font defaults to none, and a control without one draws no text: every list, drop-down, table,
// check box, option list and edit field of the game's screens names its fonts.
TEST( SampleScreens, EveryTextOfTheScreensHasAFont ) {
	std::vector<SampleScreen> entries, cards;
	std::string				  error;
	ASSERT_TRUE( BuildSampleScreens( QZ_SOURCE_DIR "/content/screens", entries, cards, error ) ) << error;
	for ( const SampleScreen &s : entries ) {
		Q_ScreenTemplate t;
		ASSERT_TRUE( ReadTemplateBytes( s.bytes, t ) ) << s.name;
		ExpectFonts( s.name, "list", t.Lists, []( const Q_ListDefinition &d ) { return d.FontId; } );
		// A drop-down has two fonts and needs both. The smaller one is negative as soon as either
		// is: FontId 2 with HeadFontId -1 gives -1 and fails.
		ExpectFonts( s.name, "drop-down", t.Combos, []( const Q_ComboDefinition &d ) { return std::min( d.FontId, d.HeadFontId ); } );
		ExpectFonts( s.name, "table", t.Tables, []( const Q_TableDefinition &d ) { return d.FontId; } );
		ExpectFonts( s.name, "check box", t.CheckBoxes, []( const Q_CheckBoxDefinition &d ) { return d.FontId; } );
		ExpectFonts( s.name, "option list", t.OptionLists, []( const Q_OptionListDefinition &d ) { return d.FontId; } );
		ExpectFonts( s.name, "edit", t.Edits, []( const Q_EditDefinition &d ) { return d.FontId; } );
	}
}

TEST( SampleScreens, BadSourcesNameTheirLine ) {
	struct Case {
		const char *text;
		const char *message;
	} cases[] = { { "image Id=1\nwidget Id=2\n", "line 2: unknown kind widget" },
				  { "text NoSuchField=3\n", "line 1: bad field NoSuchField=3" },
				  { "image key=0,0,0\n", "line 1: bad key 0,0,0" },
				  { "image key=0.5,0,0,1,1,0,0 key=0.5,0,0,1,1,0,0\n", "line 1: two keys at one time" } };
	for ( const Case &c : cases ) {
		Q_ScreenTemplate t;
		std::string		 error;
		EXPECT_FALSE( ParseScreenSource( c.text, t, error ) );
		EXPECT_EQ( error, c.message );
	}
}
