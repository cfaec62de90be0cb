/*
 * These tests pin down how a text line turns its string into positioned glyph quads, and how
 * alignment, clipping, hit testing, wrapping, fitting and cursor movement build on that layout.
 * Each test makes a line through the fixture, which borrows font 0 from the font manager for the
 * length of the test. Expected values come from the test font's widths: A 10, B 12, M 100, W 79,
 * space 4 and spacing 2, on an area of 800 x 600 pixels. Drawing tests read the shared interface
 * draw list, which refers to the line's own quads, so they empty it before and after use.
 */
#include <gtest/gtest.h>

#include "tests/ui/TextFixtures.h"
#include "ui/Q_TextLine.h"

namespace {

// A line of the test font at pixel size 17 (glyphs 16 high, scale 1).
class TextLineTest : public TextTest {
protected:
	// The base set-up must run first: it registers the fonts archive that GetFont( 0 ) reads from.
	void SetUp() override {
		TextTest::SetUp();
		font = Q_FontManager::GetFont( 0 );
		ASSERT_NE( font, nullptr );
	}
	// The font goes back before the base tear-down, which frees the font table it belongs to.
	void TearDown() override {
		Q_FontManager::ReleaseFont( font );
		TextTest::TearDown();
	}
	Q_TextLine Make( const std::u16string &text, uint32_t pixels = 17 ) {
		Q_TextLine line;
		line.SetFont( font );
		line.SetSize( SizeFor( pixels ) );
		line.SetText( text );
		return line;
	}
	// The left edge of an item's quad in pixels. The const_cast only gives access to GetRect;
	// nothing is written through it.
	static float QuadX( const Q_TextLine &line, size_t item ) {
		return const_cast<Q_GlyphQuad &>( line.GetItems()[item].quad ).GetRect()[0];
	}

	Q_FontHandle font = nullptr;
};

} // namespace

TEST_F( TextLineTest, AdvancesAndSpacingLayTheGlyphsOut ) {
	struct Case {
		const char16_t *text;
		size_t			item;
		float			x;
		uint32_t		width;
	} cases[] = {
		{ u"AB", 1, 12.0f, 24 },	   // spacing 2 between the two
		{ u"A B", 2, 14.0f, 26 },	   // the space's 4, no spacing around it
		{ u"A\u00e9B", 2, 14.0f, 26 }, // no glyph: no advance, but spacing on both sides
		{ u"\u00e9A", 1, 2.0f, 12 },   // a leading missing glyph still spaces the next
	};
	for ( const Case &c : cases ) {
		const Q_TextLine line = Make( c.text );
		EXPECT_FLOAT_EQ( QuadX( line, c.item ), c.x ) << std::string( c.text, c.text + 3 ).c_str();
		EXPECT_EQ( line.GetPixelWidth(), c.width );
		EXPECT_FLOAT_EQ( line.GetWidth(), static_cast<float>( c.width ) / 800.0f );
	}
	Q_TextLine missing = Make( u"A\u00e9B" );
	missing.SetPosition( 0.1f, 0.5f );
	g_InterfaceDrawList.ClearNodes();
	missing.Draw();
	EXPECT_EQ( g_InterfaceDrawList.GetCount(), 2u ) << "the missing glyph draws nothing";
	g_InterfaceDrawList.ClearNodes();
}

// The position is the anchor: 0.5 is pixel 400 across and 300 down. Right alignment ( 2 ) puts the
// 100-pixel M at 400 - 100 = 300, centring ( 0 ) at 400 - 50 = 350. Vertically the full pixel size
// of 17 is subtracted, not the glyph height of 16.
TEST_F( TextLineTest, AlignmentPlacesTheAnchor ) {
	Q_TextLine line = Make( u"M" ); // 100 pixels
	line.SetHorizontalAlignment( 2 );
	line.SetPosition( 0.5f, 0.5f );
	EXPECT_FLOAT_EQ( QuadX( line, 0 ), 300.0f );
	EXPECT_FLOAT_EQ( const_cast<Q_GlyphQuad &>( line.GetItems()[0].quad ).GetRect()[1], 300.0f - 17.0f ) << "bottom anchor";
	line.SetHorizontalAlignment( 0 );
	EXPECT_FLOAT_EQ( QuadX( line, 0 ), 350.0f );
	line.SetHorizontalAlignment( 7 );
	// The rejected 7 leaves the previous value, here the 0 set just before.
	EXPECT_EQ( line.GetHorizontalAlignment(), 0 ) << "out of range is ignored";
}

TEST_F( TextLineTest, PixelSizesBelowTwoLayNothingOut ) {
	for ( uint32_t p : { 0u, 1u } ) {
		Q_TextLine line = Make( u"ABAB", p );
		EXPECT_TRUE( line.GetItems().empty() ) << p;
		EXPECT_EQ( line.GetPixelWidth(), 0u ) << p;
	}
	EXPECT_EQ( Make( u"AB", 2 ).GetItems().size(), 2u );
}

// Centred on 0.5, the line spans 0.4 to 0.6 across and about 0.486 to 0.514 down, so 0.61 and a y
// of 0.6 both miss.
TEST_F( TextLineTest, HitTestOfACentredLine ) {
	Q_TextLine line = Make( u"WW" ); // 79 + 2 + 79 = 160 pixels, 0.2 of the width
	ASSERT_FLOAT_EQ( line.GetWidth(), 0.2f );
	line.SetHorizontalAlignment( 0 );
	line.SetVerticalAlignment( 0 );
	line.SetPosition( 0.5f, 0.5f );
	EXPECT_TRUE( line.HitTest( 0.41f, 0.5f ) );
	EXPECT_FALSE( line.HitTest( 0.61f, 0.5f ) );
	EXPECT_FALSE( line.HitTest( 0.5f, 0.6f ) );
	// The clip ends at 0.45, so the line's own centre stops answering although it still lies
	// inside the text.
	line.SetClipRect( Q_Rect( 0.0f, 0.0f, 0.45f, 1.0f ) );
	EXPECT_FALSE( line.HitTest( 0.5f, 0.5f ) ) << "outside the clip";
}

TEST_F( TextLineTest, ClippedGlyphDrawsItsVisiblePart ) {
	Q_TextLine line = Make( u"M" );
	line.SetHorizontalAlignment( 1 );
	line.SetVerticalAlignment( 1 );
	line.SetPosition( 0.0f, 0.0f );
	// 50 of the glyph's 100 pixels stay visible, so u runs from 0.25 to 0.25 + 0.5 / 2 = 0.5
	// instead of 0.75.
	line.SetClipRect( Q_Rect( 0.0f, 0.0f, 50.0f / 800.0f, 1.0f ) );
	g_InterfaceDrawList.ClearNodes();
	line.Draw();
	ASSERT_EQ( g_InterfaceDrawList.GetCount(), 1u );
	const Q_DrawItem	  *item = g_InterfaceDrawList.GetHeadNode()->data;
	const Q_GlyphQuad	  *quad = static_cast<const Q_GlyphQuad *>( item );
	const InterfaceVertex *v = quad->GetVertices();
	EXPECT_NE( quad, &line.GetItems()[0].quad ) << "the scratch quad";
	EXPECT_FLOAT_EQ( v[0].u, 0.25f );
	EXPECT_FLOAT_EQ( v[1].u, 0.5f ) << "half the texture width";
	EXPECT_FLOAT_EQ( v[1].x - v[0].x, 50.0f );
	g_InterfaceDrawList.ClearNodes();
	line.SetClipRect( Q_Rect( 0.5f, 0.0f, 1.0f, 1.0f ) );
	line.Draw();
	EXPECT_EQ( g_InterfaceDrawList.GetCount(), 0u ) << "wholly outside";
	line.SetClipRect( Q_Rect( 0.0f, 0.0f, 1.0f, 1.0f ) );
	line.Draw();
	EXPECT_EQ( g_InterfaceDrawList.GetHeadNode()->data, &line.GetItems()[0].quad ) << "wholly inside: the glyph's own";
	// The list now holds the address of a quad inside the local line, so it is emptied before the
	// line is destroyed.
	g_InterfaceDrawList.ClearNodes();
}

// "AB AB" takes 24 + 4 + 24 = 52 pixels and fits into 60, a third "AB" would make 80. The space at
// the cut belongs to neither line, and a marker at the very start yields an empty first line.
TEST_F( TextLineTest, WrapCutsAtSpacesAndMarkers ) {
	struct Case {
		const char16_t			   *text;
		float						width;
		std::vector<std::u16string> lines;
	} cases[] = {
		{ u"one<br>two", 1.0f, { u"one", u"two" } },
		{ u"<br>one", 1.0f, { u"", u"one" } },
		{ u"AB AB AB", 60.0f / 800.0f, { u"AB AB", u"AB" } },
		{ u"MM AB AB", 60.0f / 800.0f, { u"MM AB AB" } }, // the first word does not fit: the rest is one line
		{ u"AB", 1.0f, { u"AB" } },
	};
	for ( const Case &c : cases ) {
		std::vector<Q_TextLine> out;
		Make( c.text ).WrapIntoLines( c.width, out );
		ASSERT_EQ( out.size(), c.lines.size() ) << std::string( c.text, c.text + 4 ).c_str();
		for ( size_t i = 0; i < out.size(); i++ ) {
			EXPECT_EQ( out[i].GetText(), c.lines[i] );
		}
	}
}

TEST_F( TextLineTest, MeasuresAndFits ) {
	const Q_TextLine line = Make( u"AB AB" );
	EXPECT_FLOAT_EQ( line.GetRangeWidth( 0, 1 ), 24.0f / 800.0f );
	// Both ends of a range are included: B, the space and A, with no spacing beside the space. A
	// reversed range measures 0.
	EXPECT_FLOAT_EQ( line.GetRangeWidth( 1, 3 ), 12.0f / 800.0f + 4.0f / 800.0f + 10.0f / 800.0f );
	EXPECT_EQ( line.GetRangeWidth( 3, 1 ), 0.0f );
	// The result is an index, not a count: from 0, "AB " takes 28 pixels and the next A would need
	// 38, so 3 is returned. With no room the start index comes back.
	EXPECT_EQ( line.CharsFitting( 30.0f / 800.0f, 0 ), 3u );
	EXPECT_EQ( line.CharsFitting( 1.0f, 0 ), 5u );
	EXPECT_EQ( line.CharsFitting( 0.0f, 2 ), 2u );
	// Backwards from 4, "AB" and the space take 28 pixels and the B before them no longer fits, so
	// the first index that still fits is 2.
	EXPECT_EQ( line.CharsFittingBackward( 30.0f / 800.0f, 4 ), 2u );
	EXPECT_EQ( line.SpaceAtOrBefore( 4 ), 2u );
	// A failed search has a fixed answer: 0 going back, the length 5 going forward, and an index
	// past the end is returned unchanged.
	EXPECT_EQ( line.SpaceAtOrBefore( 1 ), 0u );
	EXPECT_EQ( line.SpaceAtOrBefore( 9 ), 9u );
	EXPECT_EQ( line.SpaceAtOrAfter( 0 ), 2u );
	EXPECT_EQ( line.SpaceAtOrAfter( 3 ), 5u );
	EXPECT_EQ( line.NonSpaceAtOrAfter( 2 ), 3u );
	EXPECT_EQ( line.NonSpaceAtOrBefore( 2 ), 1u );
	const float fit = line.FitSize( 1.0f, 0.05f );
	EXPECT_LE( fit, 0.05f );
	EXPECT_GT( fit, 0.05f - 0.000625f );
	// The text needs 52 pixels at pixel size 17, so 30 pixels force a smaller size. The copy is
	// laid out again at that size to prove that it fits.
	const float shrunk = line.FitSize( 30.0f / 800.0f, 0.05f );
	Q_TextLine	probe = line;
	probe.SetSize( shrunk );
	EXPECT_LE( probe.GetWidth(), 30.0f / 800.0f );
	EXPECT_EQ( line.FitSize( 0.0f, 0.05f ), 0.0f );
}

TEST_F( TextLineTest, ASyllableIsOneCharacter ) {
	const Q_TextLine line = Make( u"\uAC00\uAC98\uACECA\uAC98\uACEC" );
	EXPECT_EQ( line.NextCharacter( 0 ), 3 );
	EXPECT_EQ( line.PreviousCharacter( 3 ), 0 );
	EXPECT_EQ( line.NextCharacter( 3 ), 4 );
	EXPECT_EQ( line.PreviousCharacter( 6 ), 4 ) << "a medial with its final";
	EXPECT_EQ( line.PreviousCharacter( 0 ), -1 );
	EXPECT_EQ( line.ItemAt( 0 ), 0 );
	EXPECT_EQ( line.ItemAt( 2 ), 3 ) << "two items when leaving a medial";
	EXPECT_EQ( line.ItemAt( 6 ), -1 );
}
