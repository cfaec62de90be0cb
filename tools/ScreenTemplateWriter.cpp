/*
 * Serialises a screen template into one versioned binary chunk. WriteScreenTemplate puts the
 * header and then the pools in a fixed order; WritePool writes a count and hands the elements to
 * WriteElementDefinition, which picks the writer by GetType. A kind's writer typically emits the
 * common head, a fixed-size Block and then the keys. The version is passed down through the calls
 * and decides which fields exist and where they sit, so one call tree must use a single value.
 * Below 1.06 the extra colours sit in the blocks, taken from the first key; from 1.06 they travel
 * with the keys.
 */
#include "tools/ScreenTemplateWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Written as the name of each element, embedded scroll bars included, when the version is below
// 1.02; later versions write UniqueId there and ignore this. It is mutable global state, so set it
// before writing starts.
std::string g_ScreenElementName = "Element";

namespace {

// A kind's block: zeroed bytes that fields are placed into by offset.
class Block {
public:
	// Bytes that no setter touches go out as zero, which is how the writers below produce padding
	// and unused slots.
	explicit Block( uint32_t size ) : bytes( size, 0 ) {}
	// Keeps the low eight bits of v. at() throws std::out_of_range for an offset past the block,
	// so a size that disagrees with the field offsets stops the write instead of corrupting
	// memory.
	void U8( uint32_t at, uint32_t v ) { bytes.at( at ) = static_cast<uint8_t>( v ); }
	// Stores the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
	void U32( uint32_t at, uint32_t v ) {
		for ( int i = 0; i < 4; i++ ) {
			bytes.at( at + i ) = static_cast<uint8_t>( v >> ( 8 * i ) );
		}
	}
	void S32( uint32_t at, int32_t v ) { U32( at, static_cast<uint32_t>( v ) ); }
	// Copies the float's bit pattern, not its numeric value: 1.0f is 0x3F800000 and is stored as
	// 00 00 80 3F.
	void F32( uint32_t at, float f ) {
		uint32_t v;
		std::memcpy( &v, &f, 4 );
		U32( at, v );
	}
	void Color( uint32_t at, const Q_Color &c ) { U32( at, c.value ); }
	void Put( ByteSink &sink ) const { sink.Bytes( bytes.data(), bytes.size() ); }

private:
	std::vector<uint8_t> bytes;
};

// Extra colour i of a kind's first key, or of a default key.
template <class K>
Q_Color FirstExtra( const K *keys, uint32_t count, uint32_t i ) {
	// Stands in when the element has no keys, so old blocks still get the key type's default
	// colours. The result is returned by value because a pointer into this local would dangle.
	K fallback;
	// The pointer is dereferenced unchecked, so i must be an extra colour that this key type has.
	return *( count > 0 ? keys[0] : fallback ).GetExtraColor( i );
}

template <class D>
void WriteKeys( ByteSink &sink, float version, const D &d ) {
	// Keys is indexed through D's own array type before the key is passed as a Q_ElementKey;
	// stepping through a base pointer would use the wrong stride for key types that add members.
	// With no keys just the zero count is written.
	sink.U32( d.KeyCount );
	for ( uint32_t i = 0; i < d.KeyCount; i++ ) {
		WriteElementKey( sink, version, d.Keys[i] );
	}
}

void WriteIds( ByteSink &sink, const Q_ValueList<uint32_t> &ids ) {
	sink.U32( ids.GetCount() );
	for ( auto *n = ids.GetHeadNode(); n != nullptr; n = n->next ) {
		sink.U32( n->data );
	}
}

void WriteActions( ByteSink &sink, const Q_ValueList<UiAction> &actions ) {
	// Each action takes 12 bytes after the count: kind, label, sound.
	sink.U32( actions.GetCount() );
	for ( auto *n = actions.GetHeadNode(); n != nullptr; n = n->next ) {
		sink.U32( static_cast<uint32_t>( n->data.Kind ) );
		sink.U32( static_cast<uint32_t>( n->data.Label ) );
		sink.U32( static_cast<uint32_t>( n->data.SoundId ) );
	}
}

void WriteCommon( ByteSink &sink, float version, const Q_ElementDefinition &d ) {
	// Versions before 1.02 have a name string in the place of the unique id. The f suffix matters:
	// 1.02f is slightly less than the double 1.02, so comparing with 1.02 would send a 1.02
	// template down the older branch.
	if ( version < 1.02f ) {
		WriteScreenString( sink, ByteSink::Widen( g_ScreenElementName ) );
	} else {
		sink.U32( static_cast<uint32_t>( d.UniqueId ) );
	}
	sink.U32( static_cast<uint32_t>( d.Id ) );
	sink.U32( static_cast<uint32_t>( d.Tag ) );
	// One flag byte plus three zero bytes, keeping the field four bytes wide.
	if ( version >= 1.05f ) {
		sink.U8( d.MouseTransparent );
		sink.U8( 0 );
		sink.U8( 0 );
		sink.U8( 0 );
	}
	sink.U32( static_cast<uint32_t>( d.FocusOrder ) );
	sink.U32( static_cast<uint32_t>( d.TooltipId ) );
	WriteIds( sink, d.TextIds );
	// Bindings nest two counted lists: the number of bindings, then for each its event code and
	// its own action list. Below 1.03 nothing is written for them, not even a zero count.
	if ( version >= 1.03f ) {
		sink.U32( d.EventBindings.GetCount() );
		for ( auto *n = d.EventBindings.GetHeadNode(); n != nullptr; n = n->next ) {
			sink.U32( static_cast<uint32_t>( n->data.EventCode ) );
			WriteActions( sink, n->data.Actions );
		}
	}
}

void WriteImage( ByteSink &sink, float version, const Q_ImageDefinition &d ) {
	WriteCommon( sink, version, d );
	sink.U32( static_cast<uint32_t>( d.ImageId ) );
	WriteKeys( sink, version, d );
}

/*
	Text fields of text and button blocks by version:
	  1.00-1.04  A, B, unused, TextId, alignments, size, margins, ...
	  1.05       A, B, unused, TextId ... margins, OffsetX, OffsetY, ...
	  1.06 on    TextId ... margins, OffsetX, OffsetY, ...
*/
uint32_t WriteTextFields( Block &b, float version, const Q_TextDefinition &d, const Q_Color &a, const Q_Color &bc ) {
	// Returns the offset just past the shared fields so that callers can go on from there: 36 up
	// to 1.04 (12 + 24), 44 for 1.05 (12 + 24 + 8) and 32 from 1.06 (24 + 8).
	uint32_t at = 0;
	if ( version < 1.06f ) {
		b.Color( 0, a );
		b.Color( 4, bc );
		// Twelve, not eight: bytes 8 to 11 are the unused slot and stay zero.
		at = 12;
	}
	b.S32( at, d.TextId );
	b.S32( at + 4, d.HorizontalAlignment );
	b.S32( at + 8, d.VerticalAlignment );
	b.F32( at + 12, d.TextSize );
	b.F32( at + 16, d.HorizontalMargin );
	b.F32( at + 20, d.VerticalMargin );
	at += 24;
	if ( version >= 1.05f ) {
		b.F32( at, d.OffsetX );
		b.F32( at + 4, d.OffsetY );
		at += 8;
	}
	return at;
}

void WriteText( ByteSink &sink, float version, const Q_TextDefinition &d ) {
	WriteCommon( sink, version, d );
	// The size is the offset returned by WriteTextFields, plus 8 for the two ids, plus 4 for flags
	// from 1.04: 36 + 8 = 44, 36 + 12 = 48, 44 + 12 = 56 and 32 + 12 = 44. A new field means
	// changing this together with the offsets.
	const uint32_t size = version >= 1.06f ? 44 : version >= 1.05f ? 56 :
											  version >= 1.04f	   ? 48 :
																	 44;
	Block		   b( size );
	uint32_t	   at = WriteTextFields( b, version, d, FirstExtra( d.Keys, d.KeyCount, 0 ), FirstExtra( d.Keys, d.KeyCount, 1 ) );
	b.S32( at, d.BackgroundImageId );
	b.S32( at + 4, d.FontId );
	// The guard is needed for the bounds too: in 1.03 at + 8 is 44, the block's size, and U8 would
	// throw.
	if ( version >= 1.04f ) {
		b.U8( at + 8, d.FitToHeight );
	}
	// Takes a byte that is zero padding in 1.04 to 1.06, so the block does not grow.
	if ( version >= 1.07f ) {
		b.U8( at + 9, d.WordWrap );
	}
	b.Put( sink );
	WriteKeys( sink, version, d );
}

void WriteButton( ByteSink &sink, float version, const Q_ButtonDefinition &d ) {
	WriteCommon( sink, version, d );
	const Q_Color a = FirstExtra( d.Keys, d.KeyCount, 0 ), bc = FirstExtra( d.Keys, d.KeyCount, 1 );
	if ( version < 1.01f ) {
		Block b( 64 );
		// The returned offset, 36, is not used because the 1.00 layout has its flags at 45 to 47;
		// bytes 36 to 44 stay zero. Press offsets, press scales, the highlight colour,
		// KeepImageOnHover and the pressed hover image have no place in this layout.
		WriteTextFields( b, version, d, a, bc );
		b.U8( 45, d.HoverHighlight );
		b.U8( 46, d.PressShift );
		b.U8( 47, d.Toggle );
		b.S32( 48, d.BackgroundImageId );
		b.S32( 52, d.PressedImageId );
		b.S32( 56, d.HoverImageId );
		b.S32( 60, d.FontId );
		b.Put( sink );
	} else {
		// After the text fields come 44 bytes, or 48 with the flags added in 1.04: 36 + 44 = 80,
		// 36 + 48 = 84, 44 + 48 = 92 and 32 + 48 = 80. The first and last sizes are equal but
		// their offsets differ.
		const uint32_t size = version >= 1.06f ? 80 : version >= 1.05f ? 92 :
												  version >= 1.04f	   ? 84 :
																		 80;
		Block		   b( size );
		const uint32_t at = WriteTextFields( b, version, d, a, bc );
		b.U8( at, d.HoverHighlight );
		b.U8( at + 1, d.PressShift );
		b.U8( at + 2, d.Toggle );
		b.U8( at + 3, d.KeepImageOnHover );
		b.F32( at + 4, d.PressOffsetX );
		b.F32( at + 8, d.PressOffsetY );
		b.F32( at + 12, d.PressScaleX );
		b.F32( at + 16, d.PressScaleY );
		b.Color( at + 20, d.HighlightColor );
		b.S32( at + 24, d.BackgroundImageId );
		b.S32( at + 28, d.PressedImageId );
		b.S32( at + 32, d.HoverImageId );
		b.S32( at + 36, d.PressedHoverImageId );
		b.S32( at + 40, d.FontId );
		if ( version >= 1.04f ) {
			b.U8( at + 44, d.FitToHeight );
		}
		if ( version >= 1.07f ) {
			b.U8( at + 45, d.WordWrap );
		}
		b.Put( sink );
	}
	WriteKeys( sink, version, d );
}

void WriteEdit( ByteSink &sink, float version, const Q_EditDefinition &d ) {
	WriteCommon( sink, version, d );
	// The size does not identify the layout: 1.06 and 1.09 both give 52, but 1.06 has an unused
	// word at 16 and its margins at 20, while 1.09 has margins at 16 and the password flag at 24.
	// Both reach MaxLength at 28.
	uint32_t size = version >= 1.09f ? 52 : version >= 1.07f ? 48 :
										version >= 1.06f	 ? 52 :
															   60;
	Block	 b( size );
	b.Color( 0, d.SelectionColor );
	b.Color( 4, d.CaretColor );
	b.F32( 8, d.SelectionHeight );
	b.F32( 12, d.CaretHeight );
	uint32_t at = 16;
	if ( version < 1.07f ) {
		at += 4; // unused
	}
	if ( version < 1.06f ) {
		b.Color( at, FirstExtra( d.Keys, d.KeyCount, 0 ) );
		b.Color( at + 4, FirstExtra( d.Keys, d.KeyCount, 1 ) );
		at += 8;
	}
	b.F32( at, d.HorizontalMargin );
	b.F32( at + 4, d.VerticalMargin );
	at += 8;
	if ( version >= 1.09f ) {
		b.U8( at, d.Password );
		// The flag is one byte but takes a four-byte slot, which keeps the following fields
		// aligned.
		at += 4;
	}
	b.S32( at, d.MaxLength );
	b.F32( at + 4, d.TextSize );
	b.S32( at + 8, d.BackgroundImageId );
	b.S32( at + 12, d.SelectionImageId );
	b.S32( at + 16, d.CaretImageId );
	b.S32( at + 20, d.FontId );
	b.Put( sink );
	WriteKeys( sink, version, d );
}

void WriteCheckBox( ByteSink &sink, float version, const Q_CheckBoxDefinition &d ) {
	WriteCommon( sink, version, d );
	// Eight bytes up to the text id, 8 for colours below 1.06, 36 for sizes and ids, and 4 for the
	// flag from 1.04: 48, 56 or 52.
	Block b( version >= 1.06f ? 48 : version >= 1.04f ? 56 :
														52 );
	b.U8( 0, d.BoxOnLeft );
	b.S32( 4, d.TextId );
	uint32_t at = 8;
	if ( version < 1.06f ) {
		b.Color( 8, FirstExtra( d.Keys, d.KeyCount, 0 ) );
		b.Color( 12, FirstExtra( d.Keys, d.KeyCount, 1 ) );
		at = 16;
	}
	b.F32( at, d.TextSize );
	b.F32( at + 4, d.Spacing );
	b.F32( at + 8, d.BoxWidth );
	b.F32( at + 12, d.BoxHeight );
	b.F32( at + 16, d.CheckWidth );
	b.F32( at + 20, d.CheckHeight );
	b.S32( at + 24, d.BoxImageId );
	b.S32( at + 28, d.CheckImageId );
	b.S32( at + 32, d.FontId );
	if ( version >= 1.04f ) {
		b.U8( at + 36, d.FitToWidth );
	}
	b.Put( sink );
	WriteKeys( sink, version, d );
}

void WriteOptionList( ByteSink &sink, float version, const Q_OptionListDefinition &d ) {
	WriteCommon( sink, version, d );
	Block b( version >= 1.06f ? 76 : version >= 1.04f ? 88 :
														84 );
	b.S32( 0, d.ItemsPerColumn );
	b.U8( 4, d.BulletsOnLeft );
	b.F32( 8, d.ItemWidth );
	b.F32( 12, d.ItemHeight );
	b.F32( 16, d.BulletWidth );
	b.F32( 20, d.BulletHeight );
	b.F32( 24, d.HighlightWidth );
	b.F32( 28, d.HighlightHeight );
	b.F32( 32, d.MarginX );
	b.F32( 36, d.MarginY );
	b.F32( 40, d.ColumnSpacing );
	b.F32( 44, d.RowSpacing );
	uint32_t at = 48;
	if ( version < 1.06f ) {
		b.Color( 48, FirstExtra( d.Keys, d.KeyCount, 0 ) );
		b.Color( 52, FirstExtra( d.Keys, d.KeyCount, 1 ) );
		// The two colours end at 56; bytes 56 to 59 are left zero before the fields resume.
		at = 60;
	}
	b.F32( at, d.BulletSpacing );
	b.F32( at + 4, d.TextSize );
	b.S32( at + 8, d.BackgroundImageId );
	b.S32( at + 12, d.BulletImageId );
	b.S32( at + 16, d.HighlightImageId );
	b.S32( at + 20, d.FontId );
	if ( version >= 1.04f ) {
		b.U8( at + 24, d.FitToWidth );
	}
	b.Put( sink );
	// The item ids vary in number, so they follow the fixed block as a counted list and come
	// before the keys.
	WriteIds( sink, d.ItemTextIds );
	WriteKeys( sink, version, d );
}

void WriteScrollBar( ByteSink &sink, float version, const Q_ScrollBarDefinition &d ) {
	WriteCommon( sink, version, d );
	// The block is the same in all versions, but the common head and the keys around it still
	// change. Lists and tables embed complete records from this function, so a change here alters
	// their layout as well.
	Block b( 44 );
	b.U8( 0, d.Vertical );
	b.U8( 1, d.SnapToStep );
	b.F32( 4, d.ArrowLength );
	b.F32( 8, d.ThumbLength );
	b.F32( 12, d.Thickness );
	b.S32( 16, d.TrackImageId );
	b.S32( 20, d.BackArrowImageId );
	b.S32( 24, d.ForwardArrowImageId );
	b.S32( 28, d.ThumbImageId );
	b.S32( 32, d.BackArrowPressedImageId );
	b.S32( 36, d.ForwardArrowPressedImageId );
	b.S32( 40, d.ThumbPressedImageId );
	b.Put( sink );
	WriteKeys( sink, version, d );
}

void WriteList( ByteSink &sink, float version, const Q_ListDefinition &d ) {
	WriteCommon( sink, version, d );
	Block b( version >= 1.06f ? 40 : 56 );
	b.U8( 0, d.ScrollBarOnLeft );
	b.U8( 1, d.WrappedText );
	b.U8( 2, d.SelectOnHover );
	// Below 1.03 byte 3 stays zero, so a multiple selection setting is not carried into those
	// versions.
	if ( version >= 1.03f ) {
		b.U8( 3, d.MultipleSelection );
	}
	uint32_t at = 4;
	if ( version < 1.06f ) {
		// Extras 0 to 3 of the first key fill offsets 4 to 19, and the margins then start at 20
		// instead of 4.
		for ( uint32_t i = 0; i < 4; i++ ) {
			b.Color( 4 + 4 * i, FirstExtra( d.Keys, d.KeyCount, i ) );
		}
		at = 20;
	}
	b.F32( at, d.HorizontalMargin );
	b.F32( at + 4, d.VerticalMargin );
	b.F32( at + 8, d.TextSize );
	b.F32( at + 12, d.LineHeight );
	b.S32( at + 16, d.HorizontalAlignment );
	b.S32( at + 20, d.VerticalAlignment );
	b.S32( at + 24, d.BackgroundImageId );
	b.S32( at + 28, d.HighlightImageId );
	b.S32( at + 32, d.FontId );
	b.Put( sink );
	WriteIds( sink, d.ItemTextIds );
	WriteScrollBar( sink, version, d.VerticalScrollBar );
	WriteScrollBar( sink, version, d.HorizontalScrollBar );
	WriteKeys( sink, version, d );
}

void WriteCombo( ByteSink &sink, float version, const Q_ComboDefinition &d ) {
	// Writes a complete list record first, with its scroll bars and the keys of the
	// Q_ListDefinition part. The combo's own block and a second counted run of keys follow, with
	// KeyCount and Keys looked up in Q_ComboDefinition.
	WriteList( sink, version, d );
	Block b( version >= 1.06f ? 44 : version >= 1.01f ? 52 :
														48 );
	b.U8( 0, d.OpensUpward );
	b.U8( 1, d.ButtonOnLeft );
	b.U8( 2, d.ShiftPressedButton );
	uint32_t at = 4;
	if ( version < 1.06f ) {
		// Continues after the four colours that WriteList puts in its own block, so the indices
		// start at 4.
		b.Color( 4, FirstExtra( d.Keys, d.KeyCount, 4 ) );
		b.Color( 8, FirstExtra( d.Keys, d.KeyCount, 5 ) );
		at = 12;
	}
	b.F32( at, d.HeadTextSize );
	at += 4;
	// This field sits in the middle of the block and shifts what follows: the head margins start
	// at 16 in 1.00, at 20 from 1.01 and at 12 from 1.06.
	if ( version >= 1.01f ) {
		b.F32( at, d.MaxListHeight );
		at += 4;
	}
	b.F32( at, d.HeadHorizontalMargin );
	b.F32( at + 4, d.HeadVerticalMargin );
	b.F32( at + 8, d.ButtonWidth );
	b.F32( at + 12, d.ButtonHeight );
	b.S32( at + 16, d.HeadBackgroundImageId );
	b.S32( at + 20, d.ButtonImageId );
	b.S32( at + 24, d.PressedButtonImageId );
	b.S32( at + 28, d.HeadFontId );
	b.Put( sink );
	sink.U32( d.KeyCount );
	for ( uint32_t i = 0; i < d.KeyCount; i++ ) {
		WriteElementKey( sink, version, d.Keys[i] );
	}
}

void WriteTable( ByteSink &sink, float version, const Q_TableDefinition &d ) {
	WriteCommon( sink, version, d );
	Block b( version >= 1.06f ? 76 : 100 );
	b.F32( 0, d.HeaderHeight );
	b.F32( 4, d.CaptionTextSize );
	b.F32( 8, d.RowHeight );
	b.F32( 12, d.CellTextSize );
	b.F32( 16, d.HorizontalMargin );
	b.F32( 20, d.VerticalMargin );
	b.S32( 24, d.ColumnGap );
	b.F32( 28, d.SortArrowWidth );
	b.F32( 32, d.SortArrowHeight );
	b.F32( 36, d.SortArrowMargin );
	b.F32( 40, d.ReservedSize );
	b.U8( 44, d.ReservedFlag );
	b.U8( 45, d.ColumnStepScrolling );
	b.U8( 46, d.NoRowSelection );
	uint32_t at = 48;
	if ( version < 1.06f ) {
		// Block order: header background, separator, cell text, selected cell text, highlight, arrow.
		const uint32_t fromKey[6] = { 3, 4, 0, 1, 2, 5 };
		// fromKey translates a block slot into the key's extra index: slot 0 at offset 48 takes
		// extra 3, and slot 2 at offset 56 takes extra 0. From 1.06 the keys write their extras in
		// index order, so this mapping applies to older versions alone.
		for ( uint32_t i = 0; i < 6; i++ ) {
			b.Color( 48 + 4 * i, FirstExtra( d.Keys, d.KeyCount, fromKey[i] ) );
		}
		at = 72;
	}
	b.S32( at, d.BackgroundImageId );
	b.S32( at + 4, d.HeaderImageId );
	b.S32( at + 8, d.SeparatorImageId );
	b.S32( at + 12, d.HighlightImageId );
	b.S32( at + 16, d.SortArrowUpImageId );
	b.S32( at + 20, d.SortArrowDownImageId );
	b.S32( at + 24, d.FontId );
	b.Put( sink );
	sink.U32( d.ColumnCount );
	// A column takes 16 bytes, with three zero bytes after the sortable flag. The caption colour
	// belongs to the column rather than to a key, so it is written here in all versions.
	for ( uint32_t i = 0; i < d.ColumnCount; i++ ) {
		sink.U32( static_cast<uint32_t>( d.Columns[i].CaptionTextId ) );
		sink.U32( d.Columns[i].CaptionColor.value );
		sink.U8( d.Columns[i].Sortable );
		sink.U8( 0 );
		sink.U8( 0 );
		sink.U8( 0 );
		sink.U32( static_cast<uint32_t>( d.Columns[i].Alignment ) );
	}
	WriteScrollBar( sink, version, d.VerticalScrollBar );
	WriteScrollBar( sink, version, d.HorizontalScrollBar );
	WriteKeys( sink, version, d );
}

void WriteSlider( ByteSink &sink, float version, const Q_SliderDefinition &d ) {
	WriteCommon( sink, version, d );
	Block b( 36 );
	b.U8( 0, d.Vertical );
	b.F32( 4, d.TrackLength );
	b.S32( 8, d.PositionCount );
	b.F32( 12, d.ThumbWidth );
	b.F32( 16, d.ThumbHeight );
	b.F32( 20, d.ThumbOffset );
	b.S32( 24, d.TrackImageId );
	b.S32( 28, d.ThumbImageId );
	b.S32( 32, d.DraggedThumbImageId );
	b.Put( sink );
	WriteKeys( sink, version, d );
}

void WriteProgressBar( ByteSink &sink, float version, const Q_ProgressBarDefinition &d ) {
	WriteCommon( sink, version, d );
	uint32_t at = 0;
	Block	 b( version >= 1.06f ? 12 : 16 );
	// The single colour pushes the remaining fields on by four bytes, hence 16 bytes instead of
	// 12.
	if ( version < 1.06f ) {
		b.Color( 0, FirstExtra( d.Keys, d.KeyCount, 0 ) );
		at = 4;
	}
	b.U8( at, d.Vertical );
	b.U8( at + 1, d.Reversed );
	b.S32( at + 4, d.FilledImageId );
	b.S32( at + 8, d.EmptyImageId );
	b.Put( sink );
	WriteKeys( sink, version, d );
}

void PutQuaternion( Block &b, uint32_t at, const Q_Quaternion &q ) {
	// The scalar part goes first, then x, y, z: 16 bytes in all, which is why the model view's
	// scale starts at 16 and the effect block ends at 20.
	b.F32( at, q.w );
	b.F32( at + 4, q.x );
	b.F32( at + 8, q.y );
	b.F32( at + 12, q.z );
}

void WriteModelView( ByteSink &sink, float version, const Q_ModelViewDefinition &d ) {
	WriteCommon( sink, version, d );
	Block b( 44 );
	PutQuaternion( b, 0, d.Orientation );
	b.F32( 16, d.ScaleX );
	b.F32( 20, d.ScaleY );
	b.F32( 24, d.ScaleZ );
	b.S32( 28, d.ModelId );
	b.S32( 32, d.EmbeddedGroupId );
	b.S32( 36, d.TargetTextureSlot );
	b.S32( 40, d.TargetImageId );
	b.Put( sink );
	WriteKeys( sink, version, d );
}

void WriteEffect( ByteSink &sink, float version, const Q_EffectControlDefinition &d ) {
	WriteCommon( sink, version, d );
	Block b( 20 );
	b.S32( 0, d.EffectId );
	PutQuaternion( b, 4, d.Orientation );
	b.Put( sink );
	WriteKeys( sink, version, d );
}

template <class D>
void WritePool( ByteSink &sink, float version, const Q_DefinitionPool<D> &pool ) {
	// The count and the loop both use the Used list, so entries waiting in Free are not written
	// and list order becomes file order.
	sink.U32( pool.Used.GetCount() );
	for ( auto *n = pool.Used.GetHeadNode(); n != nullptr; n = n->next ) {
		WriteElementDefinition( sink, version, *n->data );
	}
}

} // namespace

/*
================
WriteScreenString
================
*/
void WriteScreenString( ByteSink &sink, const std::u16string &text ) {
	// A zero byte, then the length in 16-bit units including the terminator, then the text low
	// byte first. "OK" gives length 3 and the bytes 4F 00 4B 00 00 00. Empty text is length 0 with
	// no terminator.
	sink.U8( 0 );
	sink.U32( text.empty() ? 0 : static_cast<uint32_t>( text.size() + 1 ) );
	if ( text.empty() ) {
		return;
	}
	for ( char16_t c : text ) {
		sink.U8( c & 0xFF );
		sink.U8( c >> 8 );
	}
	sink.U8( 0 );
	sink.U8( 0 );
}

/*
================
WriteElementKey
================
*/
void WriteElementKey( ByteSink &sink, float version, const Q_ElementKey &k ) {
	sink.F32( k.Time );
	// A key takes 40 bytes below 1.06. From 1.06 it takes 48, because of these three zero words
	// and the loss of the trailing one, plus 4 for each extra colour.
	if ( version >= 1.06f ) {
		for ( int i = 0; i < 3; i++ ) {
			sink.U32( 0 );
		}
	}
	sink.F32( k.Position.x );
	sink.F32( k.Position.y );
	sink.F32( k.Position.z );
	sink.F32( k.Position.w );
	sink.F32( k.Width );
	sink.F32( k.Height );
	sink.U32( k.Color.value );
	sink.U32( k.SecondaryColor.value );
	// Older keys end with a zero word and carry no extras. Those colours reach the output just
	// through FirstExtra, so extras that change in later keys are not represented.
	if ( version < 1.06f ) {
		sink.U32( 0 );
		return;
	}
	// The number of extras is not written, so a reader must know it from the element's kind.
	for ( uint32_t i = 0; i < k.GetExtraCount(); i++ ) {
		sink.U32( k.GetExtraColor( i )->value );
	}
}

/*
================
WriteElementDefinition
================
*/
void WriteElementDefinition( ByteSink &sink, float version, const Q_ElementDefinition &d ) {
	// The casts are unchecked and rely on GetType matching the object's real class. A new kind
	// needs a case here as well as a pool in WriteScreenTemplate: default writes nothing, although
	// WritePool has already counted the element.
	switch ( d.GetType() ) {
		case CONTROL_IMAGE: WriteImage( sink, version, static_cast<const Q_ImageDefinition &>( d ) ); break;
		case CONTROL_BUTTON: WriteButton( sink, version, static_cast<const Q_ButtonDefinition &>( d ) ); break;
		case CONTROL_TEXT: WriteText( sink, version, static_cast<const Q_TextDefinition &>( d ) ); break;
		case CONTROL_EDIT: WriteEdit( sink, version, static_cast<const Q_EditDefinition &>( d ) ); break;
		case CONTROL_LIST: WriteList( sink, version, static_cast<const Q_ListDefinition &>( d ) ); break;
		case CONTROL_TABLE: WriteTable( sink, version, static_cast<const Q_TableDefinition &>( d ) ); break;
		case CONTROL_COMBO: WriteCombo( sink, version, static_cast<const Q_ComboDefinition &>( d ) ); break;
		case CONTROL_SCROLL_BAR: WriteScrollBar( sink, version, static_cast<const Q_ScrollBarDefinition &>( d ) ); break;
		case CONTROL_CHECK_BOX: WriteCheckBox( sink, version, static_cast<const Q_CheckBoxDefinition &>( d ) ); break;
		case CONTROL_SLIDER: WriteSlider( sink, version, static_cast<const Q_SliderDefinition &>( d ) ); break;
		case CONTROL_OPTION_LIST: WriteOptionList( sink, version, static_cast<const Q_OptionListDefinition &>( d ) ); break;
		case CONTROL_PROGRESS_BAR: WriteProgressBar( sink, version, static_cast<const Q_ProgressBarDefinition &>( d ) ); break;
		case CONTROL_MODEL_VIEW: WriteModelView( sink, version, static_cast<const Q_ModelViewDefinition &>( d ) ); break;
		case CONTROL_EFFECT: WriteEffect( sink, version, static_cast<const Q_EffectControlDefinition &>( d ) ); break;
		default: break;
	}
}

/*
================
WriteTooltipDefinition
================
*/
void WriteTooltipDefinition( ByteSink &sink, float, const Q_TooltipDefinition &t ) {
	// A null buffer is replaced by an empty literal because the string constructor needs a valid
	// pointer; its length must then be 0. The version parameter is unnamed because the record is
	// the same in all versions.
	std::u16string text( t.Text.GetBuffer() != nullptr ? t.Text.GetBuffer() : u"", t.Text.GetLength() );
	WriteScreenString( sink, text );
	// Twenty-two fields of four bytes each; AutoSize also takes a full word here, unlike the
	// one-byte flags in the element blocks.
	Block b( 88 );
	b.S32( 0, t.TooltipId );
	b.S32( 4, t.Placement );
	b.F32( 8, t.PositionX );
	b.F32( 12, t.PositionY );
	b.F32( 16, t.OffsetX );
	b.F32( 20, t.OffsetY );
	b.S32( 24, t.AutoSize );
	b.F32( 28, t.Width );
	b.F32( 32, t.Height );
	b.F32( 36, t.MaxWidth );
	b.S32( 40, t.HorizontalAnchor );
	b.S32( 44, t.VerticalAnchor );
	b.F32( 48, t.MarginX );
	b.F32( 52, t.MarginY );
	b.S32( 56, t.FadeInTime );
	b.S32( 60, t.FadeOutTime );
	b.S32( 64, t.ShowDelay );
	b.Color( 68, t.BackgroundColor );
	b.S32( 72, t.BackgroundImageId );
	b.Color( 76, t.TextColor );
	b.S32( 80, t.FontId );
	b.F32( 84, t.TextSize );
	b.Put( sink );
}

/*
================
WriteScreenTemplate
================
*/
void WriteScreenTemplate( ByteSink &sink, float version, const Q_ScreenTemplate &t ) {
	sink.ChunkHeader( "SCRN", version );
	sink.U32( static_cast<uint32_t>( t.TextTableId ) );
	if ( version >= 1.03f ) {
		sink.U32( static_cast<uint32_t>( t.TimelineDuration ) );
	}
	// Nothing but position tells the pools apart: no kind tag or offset is written between them.
	// Changing the order, or a version test below, shifts everything after it for a reader.
	WritePool( sink, version, t.Images );
	WritePool( sink, version, t.Buttons );
	WritePool( sink, version, t.CheckBoxes );
	WritePool( sink, version, t.OptionLists );
	WritePool( sink, version, t.Texts );
	WritePool( sink, version, t.Edits );
	WritePool( sink, version, t.Lists );
	// Below the version that introduced a section not even a zero count is written, so its
	// elements are absent from the output. The same holds for the other tests below.
	if ( version >= 1.04f ) {
		WritePool( sink, version, t.Tables );
	}
	WritePool( sink, version, t.Combos );
	WritePool( sink, version, t.ProgressBars );
	WritePool( sink, version, t.Sliders );
	if ( version >= 1.02f ) {
		WritePool( sink, version, t.ModelViews );
	}
	if ( version >= 1.08f ) {
		WritePool( sink, version, t.Effects );
	}
	if ( version >= 1.01f ) {
		sink.U32( t.Tooltips.Used.GetCount() );
		for ( auto *n = t.Tooltips.Used.GetHeadNode(); n != nullptr; n = n->next ) {
			WriteTooltipDefinition( sink, version, *n->data );
		}
	}
	if ( version >= 1.02f ) {
		sink.U32( t.ControlGroups.GetCount() );
		for ( auto *n = t.ControlGroups.GetHeadNode(); n != nullptr; n = n->next ) {
			sink.U32( static_cast<uint32_t>( n->data.GroupId ) );
			// The flag is a single byte without padding, so what follows is no longer four-byte
			// aligned. A group with two members takes 16 bytes in 1.03 and 17 in 1.04.
			if ( version >= 1.04f ) {
				sink.U8( n->data.Flag );
			}
			WriteIds( sink, n->data.Members );
		}
	}
	if ( version >= 1.01f ) {
		sink.U32( t.InputRegions.GetCount() );
		for ( auto *n = t.InputRegions.GetHeadNode(); n != nullptr; n = n->next ) {
			const InputRegion &r = n->data;
			sink.U32( static_cast<uint32_t>( r.Id ) );
			sink.F32( r.Rect.left );
			sink.F32( r.Rect.top );
			sink.F32( r.Rect.right );
			sink.F32( r.Rect.bottom );
			sink.U8( r.Disabled );
			// These three bytes are written as the region holds them, not as zeros, so their
			// contents are kept. A region is 24 bytes.
			sink.Bytes( r.Unused, 3 );
		}
	}
	if ( version >= 1.03f ) {
		sink.U32( t.TimedEventCount );
		// Events go out in array order without sorting; the array and TimedEventCount are the
		// source here, not the track.
		for ( uint32_t i = 0; i < t.TimedEventCount; i++ ) {
			const TimedEvent &e = t.TimedEvents[i];
			sink.F32( e.Time );
			sink.U32( static_cast<uint32_t>( e.Label ) );
			sink.U8( e.BlockInput );
			sink.U8( e.NoSkip );
			sink.U8( 0 );
			sink.U8( 0 );
			WriteActions( sink, e.Actions );
		}
	}
}

std::vector<uint8_t> ScreenTemplateBytes( float version, const Q_ScreenTemplate &t ) {
	ByteSink sink;
	WriteScreenTemplate( sink, version, t );
	return sink.bytes;
}
