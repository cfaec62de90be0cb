/*
 * Checks that screen templates survive being written and read at each version, and that damaged
 * bytes are refused. Most tests fill a source template, turn it into bytes with
 * ScreenTemplateBytes, read those into another template and compare fields or the whole byte
 * vectors. The damage tests patch or shorten good bytes at known offsets. The last two tests
 * follow the event track built from the timed events, and the reuse of a template's arrays through
 * CopyFrom, Clear and a second read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/ui/ScreenFixtures.h"

namespace {

// The version is a float at byte 8, right after the four-byte tag at byte 4. The vector is taken
// by value, so the caller's bytes stay as they were; it must hold at least 12 bytes.
std::vector<uint8_t> WithVersion( std::vector<uint8_t> bytes, float version ) {
	std::memcpy( &bytes[8], &version, 4 );
	return bytes;
}

} // namespace

// A full template reads back in every version: the lists the version holds, the rest empty.
TEST( ScreenTemplateFile, EveryVersionReadsWhatItHolds ) {
	Q_ScreenTemplate source;
	BuildFullTemplate( source, true );
	for ( float version : AllScreenVersions() ) {
		const std::vector<uint8_t> bytes = ScreenTemplateBytes( version, source );
		Q_ScreenTemplate		   t;
		ASSERT_TRUE( ReadTemplateBytes( bytes, t ) ) << version;
		// Writing the result again compares every field this version stores without naming it. A
		// field that reader and writer both skip would go unnoticed, hence the single checks that
		// follow.
		EXPECT_EQ( ScreenTemplateBytes( version, t ), bytes ) << version;
		EXPECT_EQ( t.TextTableId, 30 );
		EXPECT_EQ( t.LayoutId, -1 );
		EXPECT_EQ( t.TimelineDuration, version >= 1.03f ? 2500 : 0 ) << version;
		EXPECT_EQ( t.Tables.Used.GetCount(), version >= 1.04f ? 1u : 0u ) << version;
		EXPECT_EQ( t.ModelViews.Used.GetCount(), version >= 1.02f ? 1u : 0u ) << version;
		EXPECT_EQ( t.Effects.Used.GetCount(), version >= 1.08f ? 1u : 0u ) << version;
		EXPECT_EQ( t.Tooltips.Used.GetCount(), version >= 1.01f ? 2u : 0u ) << version;
		EXPECT_EQ( t.ControlGroups.GetCount(), version >= 1.02f ? 1u : 0u ) << version;
		EXPECT_EQ( t.InputRegions.GetCount(), version >= 1.01f ? 1u : 0u ) << version;
		EXPECT_EQ( t.TimedEventCount, version >= 1.03f ? 3u : 0u ) << version;
		// Each comparison adds 0 or 1 to the ten kinds present from 1.00: version 1.03 gives 11
		// with the model view, 1.08 gives 13.
		EXPECT_EQ( t.GetControlCount(), 10u + ( version >= 1.04f ) + ( version >= 1.02f ) + ( version >= 1.08f ) );
		// Used nodes point at elements inside the pool's array, not at separate allocations.
		EXPECT_EQ( t.Images.Used.GetHeadNode()->data, &t.Images.Array[0] );
		if ( version >= 1.02f ) {
			const ControlGroup &g = t.ControlGroups.GetHeadNode()->data;
			EXPECT_EQ( g.GroupId, 3 );
			// Groups appear in 1.02 but their flag only in 1.04, so 1.02 and 1.03 read it as 0
			// although the source has 1.
			EXPECT_EQ( g.Flag, version >= 1.04f ? 1 : 0 ) << version;
			EXPECT_EQ( g.Members.GetCount(), 2u );
		}
		if ( version >= 1.01f ) {
			const Q_TooltipDefinition &tip = *t.Tooltips.Used.GetHeadNode()->data;
			EXPECT_TRUE( tip.Text == Q_String( u"Opens the map" ) );
			EXPECT_EQ( tip.MaxWidth, 0.5f );
			EXPECT_EQ( t.Tooltips.Used.GetTailNode()->data->Text.GetLength(), 0u );
			EXPECT_EQ( t.InputRegions.GetHeadNode()->data.Disabled, 1 );
		}
		if ( version >= 1.03f ) {
			EXPECT_EQ( t.EventTrack.GetKeyCount(), 3u );
			const TimedEvent *e = t.FindEventByLabel( 11 );
			ASSERT_NE( e, nullptr );
			EXPECT_EQ( e->Time, 0.5f );
			EXPECT_EQ( e->BlockInput, 1 );
			EXPECT_EQ( e->Actions.GetHeadNode()->data, ( UiAction{ 1, 11, 5 } ) );
		}
	}
}

// The version picks the highest layout not above it; versions outside 1.00 to 1.09 and other tags fail.
TEST( ScreenTemplateFile, VersionsAndHeaders ) {
	Q_ScreenTemplate source;
	BuildFullTemplate( source, true );
	Q_ScreenTemplate between;
	ASSERT_TRUE( ReadTemplateBytes( ScreenTemplateBytes( 1.055f, source ), between ) );
	EXPECT_EQ( between.Tables.Used.GetCount(), 1u );
	EXPECT_EQ( between.Effects.Used.GetCount(), 0u ); // the 1.04 body
	EXPECT_EQ( between.Texts.Used.GetHeadNode()->data->OffsetX, source.Texts.Used.GetHeadNode()->data->OffsetX );
	// Both versions share one layout, so the bytes differ only in the version field, which
	// WithVersion evens out.
	EXPECT_EQ( ScreenTemplateBytes( 1.05f, between ), WithVersion( ScreenTemplateBytes( 1.055f, source ), 1.05f ) );

	const std::vector<uint8_t> good = ScreenTemplateBytes( 1.09f, source );
	Q_ScreenTemplate		   t;
	// Proves the unpatched bytes readable first, so that each failure below comes from its patch
	// alone.
	EXPECT_TRUE( ReadTemplateBytes( good, t ) );
	// NAN compares false with everything, so a range test that only rejects values below or above
	// the limits would let it through.
	for ( float bad : { 0.99f, 1.10f, 1.0901f, NAN, -1.0f } ) {
		EXPECT_FALSE( ReadTemplateBytes( WithVersion( good, bad ), t ) ) << bad;
	}
	std::vector<uint8_t> font = good;
	std::memcpy( &font[4], "FONT", 4 );
	EXPECT_FALSE( ReadTemplateBytes( font, t ) );
	std::vector<uint8_t> magic = good;
	magic[0] = 'X';
	EXPECT_FALSE( ReadTemplateBytes( magic, t ) );
}

// Every cut of a file fails; the lists read before the cut stay.
TEST( ScreenTemplateFile, CutFilesFail ) {
	Q_ScreenTemplate source;
	BuildFullTemplate( source, false );
	const std::vector<uint8_t> bytes = ScreenTemplateBytes( 1.09f, source );
	// Samples every seventh length, beginning with 0, the empty file. The cut of just the last
	// byte is made separately below.
	for ( size_t cut = 0; cut < bytes.size(); cut += 7 ) {
		Q_ScreenTemplate t;
		EXPECT_FALSE( ReadTemplateBytes( std::vector<uint8_t>( bytes.begin(), bytes.begin() + cut ), t ) ) << cut;
	}
	Q_ScreenTemplate t;
	EXPECT_FALSE( ReadTemplateBytes( std::vector<uint8_t>( bytes.begin(), bytes.end() - 1 ), t ) );
	EXPECT_EQ( t.Images.Used.GetCount(), 1u );
	// The events end the file, so the missing byte belongs to the last one, yet the count already
	// stands at 3.
	EXPECT_EQ( t.TimedEventCount, 3u );
}

// Counts are bounded by the bytes left before anything is allocated for them.
TEST( ScreenTemplateFile, HugeCountsFailAtOnce ) {
	ByteSink sink;
	sink.ChunkHeader( "SCRN", 1.09f );
	sink.U32( 30 );
	sink.U32( 1000 );
	// Only 12 bytes follow this count. Multiplied by any even record size in 32 bits it wraps to
	// 0, so a bound on such a product would not stop it. The capacity of 0 below shows that no
	// array was made.
	sink.U32( 0x80000000u ); // images
	sink.U32( 0 );
	sink.U32( 0 );
	sink.U32( 0 );
	Q_ScreenTemplate t;
	EXPECT_FALSE( ReadTemplateBytes( sink.bytes, t ) );
	EXPECT_EQ( t.Images.Capacity, 0u );

	struct Case {
		const char *what;
		size_t		patch; // offset from the end of a template with one event of one action
	} cases[] = { { "events", 4 + 16 + 12 }, { "actions", 12 + 4 } };
	Q_ScreenTemplate one;
	TimedEvent		 e;
	e.Actions.Append( UiAction{ 2, 0, 1 } );
	AddScreenTimedEvent( one, e );
	const std::vector<uint8_t> bytes = ScreenTemplateBytes( 1.09f, one );
	for ( const Case &c : cases ) {
		std::vector<uint8_t> bad = bytes;
		// The largest positive signed value, so a check for negative counts alone does not catch
		// it.
		const uint32_t		 huge = 0x7FFFFFFFu;
		std::memcpy( &bad[bad.size() - c.patch], &huge, 4 );
		EXPECT_FALSE( ReadTemplateBytes( bad, t ) ) << c.what;
	}
}

// The event track holds one event per distinct time and at most 32; the rest stay in the array.
TEST( ScreenTemplateEvents, TrackRules ) {
	Q_ScreenTemplate source;
	for ( int i = 0; i < 40; i++ ) {
		TimedEvent e;
		// Forty rising, distinct times from 0 to 0.78, with the label equal to the index. Label 31
		// is therefore the last event to get a place on the track and 32 the first to miss it.
		// FindEventByLabel searches the track, so it doesn't find 32 even though the array holds
		// that event.
		e.Time = 0.02f * i;
		e.Label = i;
		AddScreenTimedEvent( source, e );
	}
	Q_ScreenTemplate t;
	ASSERT_TRUE( ReadTemplateBytes( ScreenTemplateBytes( 1.09f, source ), t ) );
	EXPECT_EQ( t.TimedEventCount, 40u );
	EXPECT_EQ( t.EventTrack.GetKeyCount(), 32u );
	EXPECT_NE( t.FindEventByLabel( 31 ), nullptr );
	EXPECT_EQ( t.FindEventByLabel( 32 ), nullptr );

	Q_ScreenTemplate same;
	for ( int i = 0; i < 2; i++ ) {
		TimedEvent e;
		e.Time = 0.5f;
		// Labels 7 and 8 share the time 0.5; the first one takes the place on the track and 8
		// can't be found.
		e.Label = 7 + i;
		AddScreenTimedEvent( same, e );
	}
	TimedEvent late;
	// A time past 1 is kept on the track with its key at 1.0, as the last check shows.
	late.Time = 1.5f;
	late.Label = 9;
	AddScreenTimedEvent( same, late );
	// `t` still holds the forty events from above; the counts of 3 and 2 show that a read replaces
	// the old contents instead of adding to them.
	ASSERT_TRUE( ReadTemplateBytes( ScreenTemplateBytes( 1.03f, same ), t ) );
	EXPECT_EQ( t.TimedEventCount, 3u );
	EXPECT_EQ( t.EventTrack.GetKeyCount(), 2u );
	EXPECT_NE( t.FindEventByLabel( 7 ), nullptr );
	EXPECT_EQ( t.FindEventByLabel( 8 ), nullptr );
	EXPECT_EQ( t.EventTrack.GetLastKey()->time, 1.0f );
}

// Copying into a recycled object, clearing and reading again give the same template.
TEST( ScreenTemplateCopy, CopyClearAndReread ) {
	Q_ScreenTemplate source;
	BuildFullTemplate( source, false );
	const std::vector<uint8_t> bytes = ScreenTemplateBytes( 1.09f, source );
	Q_ScreenTemplate		   first;
	ASSERT_TRUE( ReadTemplateBytes( bytes, first ) );

	Q_ScreenTemplate recycled;
	Q_ScreenTemplate big;
	// Five images against the one in `first` give `recycled` a larger array than the copy needs.
	for ( int i = 0; i < 5; i++ ) {
		Q_ImageDefinition image;
		image.ImageId = i;
		AppendScreenElement( big, image );
	}
	ASSERT_TRUE( ReadTemplateBytes( ScreenTemplateBytes( 1.09f, big ), recycled ) );
	recycled.LayoutId = 4;
	recycled.CopyFrom( first );
	EXPECT_EQ( recycled.LayoutId, -1 );
	EXPECT_EQ( ScreenTemplateBytes( 1.09f, recycled ), bytes );
	EXPECT_EQ( recycled.Images.Capacity, 5u ); // the larger array was kept
	EXPECT_EQ( recycled.GetControlCount(), first.GetControlCount() );
	const Q_TextDefinition *text = recycled.Texts.Used.GetHeadNode()->data;
	// The copied track must point at the copy's own keys. Nodes still pointing into `first` would
	// pass the byte comparison above but depend on an object that is cleared and read again below.
	for ( auto *n = text->Track.GetFirstKey(); n != nullptr; n = n->next ) {
		EXPECT_TRUE( n->data == &text->Keys[0] || n->data == &text->Keys[1] );
	}
	const TimedEvent *e = recycled.FindEventByLabel( 12 );
	ASSERT_NE( e, nullptr );
	// The same rule for events: what the track returns has to lie within the copy's own array.
	EXPECT_TRUE( e >= recycled.TimedEvents && e < recycled.TimedEvents + recycled.TimedEventCount );

	first.Clear();
	EXPECT_EQ( first.TextTableId, -1 );
	EXPECT_EQ( first.Images.Used.GetCount(), 0u );
	// Clear moves the image from the used to the free list and keeps the array for the next read.
	EXPECT_EQ( first.Images.Free.GetCount(), 1u );
	EXPECT_EQ( first.EventTrack.GetKeyCount(), 0u );
	ASSERT_TRUE( ReadTemplateBytes( bytes, first ) );
	EXPECT_EQ( ScreenTemplateBytes( 1.09f, first ), bytes );

	Q_ScreenTemplate empty, emptyCopy;
	// Reading into the template that was just written works because its bytes are complete in a
	// temporary vector before the read starts.
	ASSERT_TRUE( ReadTemplateBytes( ScreenTemplateBytes( 1.09f, empty ), empty ) );
	emptyCopy.CopyFrom( empty );
	EXPECT_EQ( emptyCopy.GetControlCount(), 0u );
	// Unlike Clear, FreePools gives up the arrays themselves, so the pointer is null afterwards.
	emptyCopy.FreePools();
	EXPECT_EQ( emptyCopy.Images.Array, nullptr );
}
