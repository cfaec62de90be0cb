/*
 * Checks how the definitions of interface elements are stored as binary records and how their
 * animation keys behave in memory. The file tests write a filled definition in a chosen format
 * version, read it back into a fresh one and compare fields, colours and bytes, including damaged
 * and refused records. The key tests add, remove, evaluate and copy keys, watching two structures
 * that must agree: the key array in order of insertion and the track in order of time. The helpers
 * at the top tell which version first stores a field and compare keys.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "tests/ui/ScreenFixtures.h"

namespace {

// Fields that not every version stores, with the first version that does.
float FirstVersionOfField( int32_t type, const std::string &qualified ) {
	// Drops everything up to the first dot, so a field of a nested part is judged by its plain
	// name, while type remains that of the whole element. A name without a dot is taken as it is.
	const std::string name = qualified.substr( qualified.find( '.' ) == std::string::npos ? 0 : qualified.find( '.' ) + 1 );
	if ( name == "UniqueId" ) {
		return 1.02f;
	}
	if ( name == "MouseTransparent" ) {
		return 1.05f;
	}
	// The same field name can have a different first version in another kind of element, so the
	// rules below look at the type as well as the name.
	const bool textLike = type == CONTROL_TEXT || type == CONTROL_BUTTON;
	if ( textLike && ( name == "OffsetX" || name == "OffsetY" ) ) {
		return 1.05f;
	}
	if ( textLike && name == "FitToHeight" ) {
		return 1.04f;
	}
	if ( textLike && name == "WordWrap" ) {
		return 1.07f;
	}
	if ( type == CONTROL_BUTTON &&
		 ( name == "KeepImageOnHover" || name == "PressOffsetX" || name == "PressOffsetY" || name == "PressScaleX" ||
		   name == "PressScaleY" || name == "HighlightColor" || name == "PressedHoverImageId" ) ) {
		return 1.01f;
	}
	if ( type == CONTROL_COMBO && name == "MaxListHeight" ) {
		return 1.01f;
	}
	if ( ( type == CONTROL_LIST || type == CONTROL_COMBO ) && name == "MultipleSelection" ) {
		return 1.03f;
	}
	if ( ( type == CONTROL_CHECK_BOX || type == CONTROL_OPTION_LIST ) && name == "FitToWidth" ) {
		return 1.04f;
	}
	if ( type == CONTROL_EDIT && name == "Password" ) {
		return 1.09f;
	}
	// A field not named above counts as stored in every version. One that came in later needs a
	// rule here, or the round trip would expect its written value from old records, too.
	return 1.00f;
}

// `defaultsBelow`: extra colours under this index are expected at the key defaults.
void ExpectKeysEqual( const Q_ElementKey &a, const Q_ElementKey &b, const std::string &where, uint32_t defaultsBelow = 0 ) {
	// The defaults come from the key type with the extra colours of a combo, the one kind compared
	// with a nonzero limit. With a limit of 4, colours 0 to 3 must be defaults and the rest must
	// equal those of b.
	const Q_ElementKey4C2 defaults;
	EXPECT_EQ( a.Time, b.Time ) << where;
	EXPECT_EQ( a.Position.x, b.Position.x ) << where;
	EXPECT_EQ( a.Position.y, b.Position.y ) << where;
	EXPECT_EQ( a.Position.z, b.Position.z ) << where;
	EXPECT_EQ( a.Position.w, b.Position.w ) << where;
	EXPECT_EQ( a.Width, b.Width ) << where;
	EXPECT_EQ( a.Height, b.Height ) << where;
	EXPECT_EQ( a.Color.value, b.Color.value ) << where;
	EXPECT_EQ( a.SecondaryColor.value, b.SecondaryColor.value ) << where;
	// Ends this helper when the counts differ, so the loop cannot ask b for a colour it lacks. The
	// calling test goes on.
	ASSERT_EQ( a.GetExtraCount(), b.GetExtraCount() ) << where;
	for ( uint32_t i = 0; i < a.GetExtraCount(); i++ ) {
		const uint32_t expected = i < defaultsBelow ? defaults.GetExtraColor( i )->value : b.GetExtraColor( i )->value;
		EXPECT_EQ( a.GetExtraColor( i )->value, expected ) << where << " extra " << i;
	}
}

// As a vector the list can be compared in one expectation that covers length and order and prints
// both sides on failure.
std::vector<uint32_t> Ids( const Q_ValueList<uint32_t> &l ) {
	std::vector<uint32_t> out;
	for ( auto *n = l.GetHeadNode(); n != nullptr; n = n->next ) {
		out.push_back( n->data );
	}
	return out;
}

} // namespace

// Every kind in every version it exists in: the fields the version stores come back as written, the others
// keep their defaults, keys come back whole, and what was read writes the same bytes.
TEST( ElementDefinitionFile, EveryKindRoundTripsInEveryVersion ) {
	for ( float version : AllScreenVersions() ) {
		for ( const std::string &kind : AllScreenKinds() ) {
			std::unique_ptr<Q_ElementDefinition> written( NewScreenElement( kind ) );
			if ( version < FirstVersionOfKind( written->GetType() ) ) {
				continue;
			}
			const std::string where = kind + " " + std::to_string( version );
			// Before 1.06 a record has one set of extra colours for all keys. The last argument
			// therefore asks for keys that share theirs; differing ones could not come back as
			// written.
			FillDefinition( *written, 3, version < 1.06f );
			const std::vector<uint8_t>			 bytes = RecordBytes( version, *written );
			std::unique_ptr<Q_ElementDefinition> read( NewScreenElement( kind ) );
			std::unique_ptr<Q_ElementDefinition> fresh( NewScreenElement( kind ) );
			ASSERT_TRUE( ReadRecord( bytes, version, *read ) ) << where;
			// Writing again what was read has to give the same bytes, which also catches errors in
			// parts that the field list below does not cover.
			EXPECT_EQ( RecordBytes( version, *read ), bytes ) << where;

			std::vector<ScreenField> w, r, f;
			ListScreenFields( *written, w );
			ListScreenFields( *read, r );
			ListScreenFields( *fresh, f );
			ASSERT_EQ( w.size(), r.size() );
			for ( size_t i = 0; i < w.size(); i++ ) {
				// Compares the last 8 characters, the length of "UniqueId", so ids of nested parts
				// match as well. The length check keeps the subtraction from wrapping on shorter
				// names. Records before 1.02 hold no id and one is handed out on reading, so only
				// its being positive can be checked.
				const bool unique = w[i].name.size() >= 8 && w[i].name.compare( w[i].name.size() - 8, 8, "UniqueId" ) == 0;
				if ( unique && version < 1.02f ) {
					EXPECT_GT( *static_cast<int32_t *>( r[i].value ), 0 ) << where;
					continue;
				}
				// A field the version does not store must equal that of a definition nobody has
				// touched, not the written one and not zero.
				const bool stored = version >= FirstVersionOfField( read->GetType(), w[i].name );
				EXPECT_EQ( FormatScreenField( r[i] ), FormatScreenField( stored ? w[i] : f[i] ) ) << where << " " << w[i].name;
			}
			EXPECT_EQ( Ids( read->TextIds ), Ids( written->TextIds ) ) << where;
			EXPECT_EQ( read->EventBindings.GetCount(), version >= 1.03f ? 1u : 0u ) << where;
			if ( version >= 1.03f ) {
				const EventBinding &b = read->EventBindings.GetHeadNode()->data;
				EXPECT_EQ( b.EventCode, 4 );
				ASSERT_EQ( b.Actions.GetCount(), 2u );
				// The last of the two actions is compared as a whole, so a binding whose actions
				// were read in the wrong order or cut short is noticed.
				EXPECT_EQ( b.Actions.GetTailNode()->data, ( UiAction{ 2, 0, 17 } ) );
			}
			ASSERT_EQ( read->GetKeyCount(), written->GetKeyCount() ) << where;
			for ( uint32_t k = 0; k < read->GetKeyCount(); k++ ) {
				// an old combo block carries only the head colours of the combo's keys
				const bool oldCombo = read->GetType() == CONTROL_COMBO && version < 1.06f;
				// The 4 marks the colours that old combo records leave out; they are expected at
				// their defaults, and only those behind them come from the file.
				ExpectKeysEqual( *read->GetKey( k ), *written->GetKey( k ), where, oldCombo ? 4 : 0 );
			}
			EXPECT_EQ( read->Track.GetKeyCount(), 2u ) << where;
		}
	}
}

// Before 1.06 the colours a kind's block carries land in every key; from 1.06 each key keeps its own.
TEST( ElementDefinitionFile, BlockColoursLandInEveryKeyBefore106 ) {
	struct Case {
		const char *kind;
		float		version;
		bool		own;
	} cases[] = { { "text", 1.05f, false }, { "text", 1.06f, true }, { "edit", 1.05f, false }, { "progressbar", 1.05f, false }, { "progressbar", 1.06f, true }, { "list", 1.02f, false }, { "table", 1.05f, false }, { "checkbox", 1.00f, false }, { "optionlist", 1.03f, false } };
	for ( const Case &c : cases ) {
		std::unique_ptr<Q_ElementDefinition> d( NewScreenElement( c.kind ) );
		// The keys deliberately differ in their colours. With equal ones, a block that wrongly
		// took its colours from a later key would pass unnoticed.
		FillDefinition( *d, 1, false ); // keys with extra colours of their own
		std::unique_ptr<Q_ElementDefinition> read( NewScreenElement( c.kind ) );
		ASSERT_TRUE( ReadRecord( RecordBytes( c.version, *d ), c.version, *read ) ) << c.kind;
		const Q_ElementKey *first = d->GetKey( 0 );
		for ( uint32_t k = 0; k < read->GetKeyCount(); k++ ) {
			// Old versions store the colours of key 0 alone, so every key read must show them.
			// With own set, key 1 is compared with key 1.
			const Q_ElementKey *expected = c.own ? d->GetKey( k ) : first;
			for ( uint32_t i = 0; i < read->GetKey( k )->GetExtraCount(); i++ ) {
				EXPECT_EQ( read->GetKey( k )->GetExtraColor( i )->value, expected->GetExtraColor( i )->value )
					<< c.kind << " " << c.version << " key " << k << " extra " << i;
			}
		}
	}
}

// The 1.05 table block holds its six key colours in its own order; they reach the keys by name.
TEST( ElementDefinitionFile, OldTableColoursGoByName ) {
	Q_TableDefinition t;
	Q_ElementKey6C	  k;
	// Six distinct values, so that any two colours swapped on the way would show.
	k.CellTextColor = Q_Color( 0xC1u );
	k.SelectedCellTextColor = Q_Color( 0xC2u );
	k.SelectionHighlightColor = Q_Color( 0xC3u );
	k.HeaderBackgroundColor = Q_Color( 0xC4u );
	k.SeparatorColor = Q_Color( 0xC5u );
	k.SortArrowColor = Q_Color( 0xC6u );
	ASSERT_TRUE( t.AddKey( k, 0.0f ) );
	std::vector<uint8_t> bytes = RecordBytes( 1.05f, t );
	// The definition has no text ids and no bindings, so the table block starts right after the
	// common part at its minimum size. The colours begin 48 bytes into the block, four bytes each:
	// CellTextColor, third in the block's order, is at 48 + 4 * 2 = 56.
	const uint32_t		 block = Q_ElementDefinition::GetCommonMinimumSize( 1.05f ); // no ids, no bindings
	const uint32_t		 inBlock[6] = { 0xC4, 0xC5, 0xC1, 0xC2, 0xC3, 0xC6 };
	for ( uint32_t i = 0; i < 6; i++ ) {
		uint32_t v;
		// Copied instead of read through a pointer, since the position in the byte vector need not
		// be aligned for a 32-bit value.
		std::memcpy( &v, &bytes[block + 48 + 4 * i], 4 );
		EXPECT_EQ( v, inBlock[i] ) << i;
	}
	Q_TableDefinition read;
	ASSERT_TRUE( ReadRecord( bytes, 1.05f, read ) );
	ASSERT_EQ( read.KeyCount, 1u );
	EXPECT_EQ( read.Keys[0].CellTextColor.value, 0xC1u );
	EXPECT_EQ( read.Keys[0].HeaderBackgroundColor.value, 0xC4u );
	EXPECT_EQ( read.Keys[0].SortArrowColor.value, 0xC6u );
}

// Bytes the format does not count: byte 3 of an old list block, the upper bytes of a column's sortable word.
TEST( ElementDefinitionFile, BytesOutsideTheFieldsAreIgnored ) {
	Q_ListDefinition list;
	for ( float version : { 1.02f, 1.03f } ) {
		std::vector<uint8_t> bytes = RecordBytes( version, list );
		// The same byte is set in both versions. Version 1.02 must ignore it, while for 1.03 it is
		// the MultipleSelection field and reads as 1.
		bytes[Q_ElementDefinition::GetCommonMinimumSize( version ) + 3] = 1;
		Q_ListDefinition read;
		ASSERT_TRUE( ReadRecord( bytes, version, read ) );
		EXPECT_EQ( read.MultipleSelection, version >= 1.03f ? 1 : 0 ) << version;
		EXPECT_EQ( read.Children.GetCount(), 2u );
		// The child list has to point at the scroll bar inside this very definition, and reading
		// must not add it a second time.
		EXPECT_EQ( read.Children.GetHeadNode()->data, &read.VerticalScrollBar );
	}

	Q_TableDefinition table;
	table.Columns = new TableColumn[1];
	table.ColumnCount = 1;
	table.Columns[0].Sortable = 0;
	std::vector<uint8_t> bytes = RecordBytes( 1.06f, table );
	const size_t		 column = Q_ElementDefinition::GetCommonMinimumSize( 1.06f ) + 76 + 4;
	// Makes sure the computed offset really hits the low byte of the sortable word before the byte
	// next to it is changed.
	ASSERT_EQ( bytes[column + 8], 0 );
	// As a little-endian word this is 256, so a reader that tested the whole word would call the
	// column sortable. Only the lowest byte counts.
	bytes[column + 9] = 1; // 00 01 00 00
	Q_TableDefinition read;
	ASSERT_TRUE( ReadRecord( bytes, 1.06f, read ) );
	ASSERT_EQ( read.ColumnCount, 1u );
	EXPECT_EQ( read.Columns[0].Sortable, 0 );
}

// Records a version does not hold, versions outside the range and every cut record fail.
TEST( ElementDefinitionFile, RefusedAndShortRecordsFail ) {
	Q_ModelViewDefinition	  view;
	Q_EffectControlDefinition effect;
	Q_TableDefinition		  table;
	Q_TooltipDefinition		  tip;
	ByteSink				  sink;
	WriteTooltipDefinition( sink, 1.01f, tip );
	Q_ByteReader tipReader( sink.bytes.data(), static_cast<uint32_t>( sink.bytes.size() ) );
	EXPECT_FALSE( tip.Read( tipReader, 1.00f ) );
	// Each record is written in a version that holds the kind and then read as the version just
	// before: model views start at 1.02, effects at 1.08 and tables at 1.04.
	EXPECT_FALSE( ReadRecord( RecordBytes( 1.02f, view ), 1.01f, view ) );
	EXPECT_FALSE( ReadRecord( RecordBytes( 1.08f, effect ), 1.07f, effect ) );
	EXPECT_FALSE( ReadRecord( RecordBytes( 1.04f, table ), 1.03f, table ) );
	Q_TextDefinition text;
	EXPECT_FALSE( ReadRecord( RecordBytes( 1.00f, text ), 0.99f, text ) );
	// Every ordered comparison with NaN is false, so a check that only asks whether the version is
	// too low or too high would let it through.
	EXPECT_FALSE( ReadRecord( RecordBytes( 1.09f, text ), NAN, text ) );

	for ( const std::string &kind : AllScreenKinds() ) {
		std::unique_ptr<Q_ElementDefinition> d( NewScreenElement( kind ) );
		FillDefinition( *d, 2, false );
		const std::vector<uint8_t> bytes = RecordBytes( 1.09f, *d );
		// Tries each proper prefix, from no bytes at all to one byte short. A record that still
		// read successfully would have a field whose length goes unchecked. Each try uses a fresh
		// definition, so nothing is left over from the last failure.
		for ( size_t cut = 0; cut < bytes.size(); cut++ ) {
			std::vector<uint8_t>				 part( bytes.begin(), bytes.begin() + cut );
			std::unique_ptr<Q_ElementDefinition> read( NewScreenElement( kind ) );
			Q_ByteReader						 r( part.data(), static_cast<uint32_t>( part.size() ) );
			EXPECT_FALSE( read->Read( r, 1.09f ) ) << kind << " cut at " << cut;
		}
	}
}

// Definitions of 1.00 and 1.01 files are numbered by one counter for the whole run.
TEST( ElementDefinitionFile, OldDefinitionsTakeConsecutiveIds ) {
	Q_ImageDefinition		   image;
	const std::vector<uint8_t> bytes = RecordBytes( 1.00f, image );
	Q_ImageDefinition		   a, b, c;
	ASSERT_TRUE( ReadRecord( bytes, 1.00f, a ) );
	ASSERT_TRUE( ReadRecord( bytes, 1.01f, b ) );
	ASSERT_TRUE( ReadRecord( bytes, 1.00f, c ) );
	// Only differences are checked, because the first id depends on how many old records earlier
	// tests have read. The middle record is read as 1.01 to show that both versions draw on the
	// same counter.
	EXPECT_EQ( b.UniqueId - a.UniqueId, 1 );
	EXPECT_EQ( c.UniqueId - b.UniqueId, 1 );
}

// The track answers the key at or before the time; helpers leave their outputs alone before it.
TEST( ElementDefinitionKeys, EvaluationFollowsTheTrack ) {
	Q_TextDefinition d;
	Q_Vector		 position( 9.0f, 9.0f, 9.0f, 9.0f );
	float			 w = 7.0f, h = 7.0f;
	Q_Color			 c( 0x12345678u );
	// Without keys the evaluation fails and must not write, so the odd starting values have to
	// survive.
	EXPECT_FALSE( d.EvaluatePosition( 0.5f, position ) );
	EXPECT_FALSE( d.EvaluateSize( 0.5f, w, h ) );
	EXPECT_FALSE( d.EvaluateExtraColor( 0, 0.5f, c ) );
	EXPECT_EQ( position.x, 9.0f );
	EXPECT_EQ( w, 7.0f );
	EXPECT_EQ( c.value, 0x12345678u );

	// The later key is added first, so Keys[0] is the one at 0.75. Array order is insertion order;
	// the track sorts by time.
	ASSERT_TRUE( d.AddKey( MakeKey( 4, false ), 0.75f ) );
	ASSERT_TRUE( d.AddKey( MakeKey( 1, false ), 0.25f ) );
	EXPECT_FALSE( d.EvaluateColor( 0.1f, c ) );
	EXPECT_EQ( c.value, 0x12345678u );
	// 0.5 is the middle of 0.25 and 0.75, so both keys weigh the same.
	ASSERT_TRUE( d.EvaluatePosition( 0.5f, position ) );
	EXPECT_FLOAT_EQ( position.x, 0.25f );		// halfway from 0.1 to 0.4
	EXPECT_FLOAT_EQ( position.z, 2.3f + 0.5f ); // 1.3 .. 4.3
	EXPECT_EQ( position.w, 0.5f );
	ASSERT_TRUE( d.EvaluateSize( 0.9f, w, h ) ); // after the last: the last key alone
	EXPECT_EQ( w, 4.25f );
	ASSERT_TRUE( d.EvaluateExtraColor( 1, 1.0f, c ) );
	// At time 1.0 only the key at 0.75 counts, and that is Keys[0]. Extra colour 1 of a text key
	// is its DisabledTextColor.
	EXPECT_EQ( c.value, d.Keys[0].DisabledTextColor.value );

	Q_ElementKey2C late;
	late.Time = 1.5f; // filed at the track's length
	EXPECT_TRUE( d.AddKey( late, 1.5f ) );
	EXPECT_EQ( d.Track.GetLastKey()->time, 1.0f );
}

// AddKey reproduces the state at its time and refuses a time in use; RemoveKey leaves foreign keys alone.
TEST( ElementDefinitionKeys, AddingAndRemovingKeys ) {
	Q_ListDefinition d;
	ASSERT_TRUE( d.AddKey( MakeKey( 8, false ), 0.8f ) );
	ASSERT_TRUE( d.AddKey( MakeKey( 2, false ), 0.2f ) );
	// Taken before the new key exists. At 0.4 the state is a third of the way from the key at 0.2
	// to the one at 0.8, and adding a key there must reproduce it.
	Q_ElementKey4C expected;
	d.Evaluate( expected, 0.4f );

	ASSERT_TRUE( d.AddKey( Q_ElementKey(), 0.4f ) );
	ASSERT_EQ( d.KeyCount, 3u );
	// The new key is appended, so it sits at index 2 even though its time is between those of the
	// other two.
	const Q_ElementKey4C &added = d.Keys[2];
	EXPECT_EQ( added.Time, 0.4f );
	EXPECT_EQ( added.Position.x, expected.Position.x );
	EXPECT_EQ( added.Width, expected.Width );
	EXPECT_EQ( added.Color.value, expected.Color.value );
	EXPECT_EQ( added.ItemBackgroundColor.value, expected.ItemBackgroundColor.value );
	EXPECT_EQ( d.Track.GetKeyCount(), 3u );

	const Q_ElementKey4C *before = d.Keys;
	EXPECT_FALSE( d.AddKey( MakeKey( 5, false ), 0.2f ) );
	EXPECT_EQ( d.KeyCount, 3u );
	// A refused add leaves the array itself in place, so pointers to its keys stay valid.
	EXPECT_EQ( d.Keys, before );
	EXPECT_EQ( d.Track.GetKeyCount(), 3u );

	Q_ListDefinition other;
	ASSERT_TRUE( other.AddKey( MakeKey( 1, false ), 0.5f ) );
	d.RemoveKey( other.GetKey( 0 ) );
	EXPECT_EQ( d.KeyCount, 3u );
	// The array holds the times 0.8, 0.2 and 0.4, so index 1 is the earliest key and the track
	// then starts at 0.4.
	d.RemoveKey( d.GetKey( 1 ) ); // the key at 0.2
	ASSERT_EQ( d.KeyCount, 2u );
	EXPECT_EQ( d.Track.GetKeyCount(), 2u );
	EXPECT_EQ( d.Track.GetFirstKey()->time, 0.4f );
	// Index 0 twice: the array closes the gap, and the last key moves up after the first removal.
	d.RemoveKey( d.GetKey( 0 ) );
	d.RemoveKey( d.GetKey( 0 ) );
	EXPECT_EQ( d.KeyCount, 0u );
	EXPECT_EQ( d.Track.GetKeyCount(), 0u );
}

// A copy holds its own keys and track; two keys of one time are both kept, only the first is filed.
TEST( ElementDefinitionKeys, CopiesRebuildTheirTracks ) {
	Q_ButtonDefinition source;
	FillDefinition( source, 2, false );
	Q_ButtonDefinition copy;
	copy = source;
	ASSERT_EQ( copy.KeyCount, source.KeyCount );
	EXPECT_NE( copy.Keys, source.Keys );
	// A button definition inherits a second key array from its text part. Only the button's own
	// array is filled, and code that goes through the base member would see none.
	EXPECT_EQ( copy.Q_TextDefinition::KeyCount, 0u ); // the text part's array stays empty
	for ( auto *n = copy.Track.GetFirstKey(); n != nullptr; n = n->next ) {
		const Q_ElementKey *k = static_cast<const Q_ElementKey *>( n->data );
		// A track node holds a bare pointer to its key. Had the copy taken over the source's
		// nodes, they would dangle as soon as the source changed its array.
		EXPECT_TRUE( k == &copy.Keys[0] || k == &copy.Keys[1] );
	}
	EXPECT_EQ( copy.Children.GetCount(), 0u );

	Q_ComboDefinition combo;
	FillDefinition( combo, 1, false );
	Q_ComboDefinition comboCopy;
	comboCopy = combo;
	// Unlike a button, a combo uses the inherited list part's array as well: that one key is
	// copied, but it stays out of the track.
	EXPECT_EQ( comboCopy.Q_ListDefinition::KeyCount, 1u );
	EXPECT_EQ( comboCopy.Track.GetKeyCount(), 2u ); // only the combo's own keys
	EXPECT_EQ( comboCopy.Children.GetHeadNode()->data, &comboCopy.VerticalScrollBar );

	Q_ImageDefinition twice;
	Q_ElementKey	  k;
	ASSERT_TRUE( twice.AddKey( k, 0.5f ) );
	std::vector<uint8_t> bytes = RecordBytes( 1.09f, twice );
	// AddKey refuses a time already in use, so the double key is made in the bytes. The record
	// ends with the key count followed by the keys, so repeating the last key appends a second one
	// of the same time.
	std::vector<uint8_t> key( bytes.end() - Q_ELEMENT_KEY_SIZE, bytes.end() );
	bytes.insert( bytes.end(), key.begin(), key.end() );
	// The count's low byte now lies in front of two keys, hence two key sizes plus the 4 bytes of
	// the count back from the end.
	bytes[bytes.size() - 2 * Q_ELEMENT_KEY_SIZE - 4] = 2; // key count 2
	Q_ImageDefinition read;
	ASSERT_TRUE( ReadRecord( bytes, 1.09f, read ) );
	EXPECT_EQ( read.KeyCount, 2u );
	EXPECT_EQ( read.Track.GetKeyCount(), 1u );
}
