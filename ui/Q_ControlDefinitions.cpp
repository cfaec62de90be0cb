/*
 * Gives the control definitions their default values and reads them from the binary records of a
 * template file, whose layout depends on the format version. A Read takes the common part, then a
 * fixed-size block from which fields are picked by byte offset, then the lists and embedded
 * records of that kind, and last the animation keys through ReadKeys. The block sizes and the
 * offsets in Read come from the same version thresholds, so the two must change together. Before
 * 1.06 the colours that belong to the keys lie in the block and are handed on to ReadKeys, except
 * for scroll bars and images, which pass none. A Read that returns false leaves the definition
 * partly filled.
 */
#include "ui/Q_ControlDefinitions.h"

#include "base/Q_ByteReader.h"
#include "ui/Q_ScreenVersion.h"

// Reads a u32 count and that many u32 values into the list.
static bool ReadIdList( Q_ByteReader &file, Q_ValueList<uint32_t> &out ) {
	uint32_t count = 0;
	if ( !file.ReadCount( count, 4 ) ) {
		return false;
	}
	// Init is given at least 1, even for an empty list. On a short file the ids appended so far
	// stay in the list and the caller gets false.
	out.Init( count > 0 ? count : 1, 16 );
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t id = 0;
		if ( !file.ReadU32( id ) ) {
			return false;
		}
		out.Append( id );
	}
	return true;
}

// Common part, the kind's block of `size` bytes.
static bool ReadHead( Q_ElementDefinition &d, Q_ByteReader &file, float version, Q_RecordBlock &block, uint32_t size ) {
	// The order matters: the block lies directly behind the common part, and the && keeps it from
	// being read when the common part fails.
	return d.ReadCommon( file, version ) && block.Read( file, size );
}

/*
===============================================================================

	Image

===============================================================================
*/

Q_ImageDefinition::Q_ImageDefinition() {
	// Called from a constructor, this runs the class's own Reset, so a derived class has to call
	// its own again, as the constructors below do.
	Reset();
}

void Q_ImageDefinition::Reset() {
	Q_KeyedDefinition::Reset();
	ImageId = -1;
}

uint32_t Q_ImageDefinition::GetMinimumSize( float version ) {
	// The image id's 4-byte block plus 4 bytes for the key part that ReadKeys takes. The other
	// GetMinimumSize methods end with the same 4.
	return GetCommonMinimumSize( version ) + 4 + 4;
}

bool Q_ImageDefinition::Read( Q_ByteReader &file, float version ) {
	Q_RecordBlock block;
	if ( !ReadHead( *this, file, version, block, 4 ) ) {
		return false;
	}
	ImageId = block.S32( 0 );
	return ReadKeys( file, version );
}

/*
===============================================================================

	Text

	From 1.06 the text fields start at byte 0; 1.05 puts the two key
	colours and an unused word before them (12 bytes); older blocks also
	lack the two offsets, so what follows the margins lies 8 bytes earlier.

===============================================================================
*/

Q_TextDefinition::Q_TextDefinition() {
	Reset();
}

// Read does not call Reset. A field that an older version lacks keeps the value it had, which for
// a fresh definition is the default set here: a 1.03 text is left with FitToHeight 0 and WordWrap
// 0.
void Q_TextDefinition::Reset() {
	Q_KeyedDefinition::Reset();
	TextId = 0;
	HorizontalAlignment = 1;
	VerticalAlignment = 0;
	TextSize = 0.05f;
	HorizontalMargin = 0.0f;
	VerticalMargin = 0.0f;
	OffsetX = 0.0f;
	OffsetY = 0.0f;
	BackgroundImageId = -1;
	FontId = -1;
	FitToHeight = 0;
	WordWrap = 0;
}

// The sizes follow from the offsets in Read, rounded up to 4 bytes. For 1.05 the background image
// lies at 44, the font at 48 and the FitToHeight byte at 52, giving 56. For 1.03 the font is the
// last field, at bytes 40 to 43, giving 44, the same size as from 1.06 but with a different
// layout.
uint32_t Q_TextDefinition::GetBlockSize( float version ) {
	if ( version >= 1.06f ) {
		return 44;
	}
	if ( version >= 1.05f ) {
		return 56;
	}
	return version >= 1.04f ? 48 : 44;
}

uint32_t Q_TextDefinition::GetMinimumSize( float version ) {
	return GetCommonMinimumSize( version ) + GetBlockSize( version ) + 4;
}

// Shared with the button, whose block starts with the same fields. The base is where TextId lies:
// 0 from 1.06, 12 before that, behind the two colours and the unused word.
void Q_TextDefinition::TakeTextFields( const Q_RecordBlock &block, float version, uint32_t base ) {
	TextId = block.S32( base + 0 );
	HorizontalAlignment = block.S32( base + 4 );
	VerticalAlignment = block.S32( base + 8 );
	TextSize = block.F32( base + 12 );
	HorizontalMargin = block.F32( base + 16 );
	VerticalMargin = block.F32( base + 20 );
	// Before 1.05 the bytes at base + 24 belong to whatever follows the margins, in a text the
	// background image id, so reading them as offsets would give wrong numbers. OffsetX and
	// OffsetY then stay as they were.
	if ( version >= 1.05f ) {
		OffsetX = block.F32( base + 24 );
		OffsetY = block.F32( base + 28 );
	}
}

bool Q_TextDefinition::Read( Q_ByteReader &file, float version ) {
	Q_RecordBlock block;
	if ( !ReadHead( *this, file, version, block, GetBlockSize( version ) ) ) {
		return false;
	}
	const uint32_t base = version >= 1.06f ? 0 : 12;
	// The 8 bytes of the two offsets make the difference: 32 from 1.06, 12 + 32 = 44 for 1.05 and
	// 12 + 24 = 36 for older blocks.
	const uint32_t late = version >= 1.05f ? base + 32 : base + 24; // background image
	TakeTextFields( block, version, base );
	BackgroundImageId = block.S32( late );
	FontId = block.S32( late + 4 );
	// Before 1.04 the block ends with the font id, so there is no byte here to read.
	if ( version >= 1.04f ) {
		FitToHeight = block.U8( late + 8 );
	}
	// This byte lies within the block from 1.04 on, as the block is rounded up to 4 bytes, but it
	// counts only from 1.07. The block size therefore does not change at 1.07.
	if ( version >= 1.07f ) {
		WordWrap = block.U8( late + 9 );
	}
	if ( version < 1.06f ) {
		// The keys of these versions do not bring the two colours themselves. They are passed on
		// with the index of the first colour to set, 0, and their number, 2.
		const Q_Color colors[2] = { block.Color( 0 ), block.Color( 4 ) };
		return ReadKeys( file, version, colors, 0, 2 );
	}
	return ReadKeys( file, version );
}

/*
===============================================================================

	Button

	The block interleaves the text fields and the button's own: the same
	shifts as the text's, except that 1.00 has nine unused bytes and no
	1.01 fields where later versions have the flags and press values.

===============================================================================
*/

Q_ButtonDefinition::Q_ButtonDefinition() {
	Reset();
}

void Q_ButtonDefinition::Reset() {
	Q_KeyedDefinition::Reset();
	HorizontalAlignment = 0;
	HoverHighlight = 0;
	PressShift = 0;
	Toggle = 0;
	KeepImageOnHover = 0;
	PressOffsetX = 0.005f;
	PressOffsetY = 0.005f;
	PressScaleX = 1.0f;
	PressScaleY = 1.0f;
	HighlightColor = Q_Color( 0xFFFFFFFFu );
	PressedImageId = -1;
	HoverImageId = -1;
	PressedHoverImageId = -1;
}

// For 1.04 the button's own fields start at 12 + 24 = 36 and the FitToHeight byte lies at 36 + 44
// = 80, giving 84 after rounding. From 1.01 up to 1.04 the font id at 76 is the last field, giving
// 80. In 1.00 the font id lies at 60, giving 64.
uint32_t Q_ButtonDefinition::GetBlockSize( float version ) {
	if ( version >= 1.06f ) {
		return 80;
	}
	if ( version >= 1.05f ) {
		return 92;
	}
	if ( version >= 1.04f ) {
		return 84;
	}
	return version >= 1.01f ? 80 : 64;
}

uint32_t Q_ButtonDefinition::GetMinimumSize( float version ) {
	return GetCommonMinimumSize( version ) + GetBlockSize( version ) + 4;
}

bool Q_ButtonDefinition::Read( Q_ByteReader &file, float version ) {
	Q_RecordBlock block;
	if ( !ReadHead( *this, file, version, block, GetBlockSize( version ) ) ) {
		return false;
	}
	const uint32_t base = version >= 1.06f ? 0 : 12;
	TakeTextFields( block, version, base );
	// The 1.00 layout has fixed offsets. The text fields end at byte 35, the nine unused bytes are
	// 36 to 44, and the three flags sit at 45 to 47, just before the image ids aligned at 48.
	if ( version < 1.01f ) {
		HoverHighlight = block.U8( 45 );
		PressShift = block.U8( 46 );
		Toggle = block.U8( 47 );
		BackgroundImageId = block.S32( 48 );
		PressedImageId = block.S32( 52 );
		HoverImageId = block.S32( 56 );
		FontId = block.S32( 60 );
	} else {
		// Comes to 32 from 1.06, 44 for 1.05 and 36 from 1.01 up to 1.05. The offsets below are
		// relative to it, so a field keeps its distance from the hover flag across these versions.
		const uint32_t own = version >= 1.05f ? base + 32 : base + 24; // the hover flag
		HoverHighlight = block.U8( own );
		PressShift = block.U8( own + 1 );
		Toggle = block.U8( own + 2 );
		KeepImageOnHover = block.U8( own + 3 );
		PressOffsetX = block.F32( own + 4 );
		PressOffsetY = block.F32( own + 8 );
		PressScaleX = block.F32( own + 12 );
		PressScaleY = block.F32( own + 16 );
		HighlightColor = block.Color( own + 20 );
		BackgroundImageId = block.S32( own + 24 );
		PressedImageId = block.S32( own + 28 );
		HoverImageId = block.S32( own + 32 );
		PressedHoverImageId = block.S32( own + 36 );
		FontId = block.S32( own + 40 );
		if ( version >= 1.04f ) {
			FitToHeight = block.U8( own + 44 );
		}
		if ( version >= 1.07f ) {
			WordWrap = block.U8( own + 45 );
		}
	}
	// Applies to the 1.00 layout as well: all blocks before 1.06 begin with the two colours.
	if ( version < 1.06f ) {
		const Q_Color colors[2] = { block.Color( 0 ), block.Color( 4 ) };
		return ReadKeys( file, version, colors, 0, 2 );
	}
	return ReadKeys( file, version );
}

/*
===============================================================================

	Edit

	After the caret height: an unused word up to 1.06, the two key colours
	up to 1.05; the password byte and its padding from 1.09.

===============================================================================
*/

Q_EditDefinition::Q_EditDefinition() {
	Reset();
}

void Q_EditDefinition::Reset() {
	Q_KeyedDefinition::Reset();
	SelectionColor = Q_Color( 0xFFFFFFFFu );
	CaretColor = Q_Color( 0xFFFFFFFFu );
	SelectionHeight = 0.05f;
	CaretHeight = 0.05f;
	HorizontalMargin = 0.0f;
	VerticalMargin = 0.0f;
	Password = 0;
	MaxLength = 128;
	TextSize = 0.03f;
	BackgroundImageId = -1;
	SelectionImageId = -1;
	CaretImageId = -1;
	FontId = -1;
}

// Where the horizontal margin lies in the version's block.
static uint32_t EditMarginOffset( float version ) {
	if ( version < 1.06f ) {
		return 28;
	}
	return version < 1.07f ? 20 : 16;
}

uint32_t Q_EditDefinition::GetBlockSize( float version ) {
	// Two margins take 8 bytes, the password byte with its padding 4 more from 1.09, and the six
	// fields from MaxLength to the font 24. That is 60 before 1.06, 52 for 1.06, 48 from 1.07 and
	// 52 again from 1.09, so the size alone does not tell the layout.
	return EditMarginOffset( version ) + ( version >= 1.09f ? 12 : 8 ) + 24;
}

uint32_t Q_EditDefinition::GetMinimumSize( float version ) {
	return GetCommonMinimumSize( version ) + GetBlockSize( version ) + 4;
}

bool Q_EditDefinition::Read( Q_ByteReader &file, float version ) {
	Q_RecordBlock block;
	if ( !ReadHead( *this, file, version, block, GetBlockSize( version ) ) ) {
		return false;
	}
	SelectionColor = block.Color( 0 );
	CaretColor = block.Color( 4 );
	SelectionHeight = block.F32( 8 );
	CaretHeight = block.F32( 12 );
	const uint32_t margin = EditMarginOffset( version );
	HorizontalMargin = block.F32( margin );
	VerticalMargin = block.F32( margin + 4 );
	// Runs on from the margins, so that the optional password word shifts all later fields alike.
	// For 1.09 it goes from 16 + 8 = 24 to 28, and the font id at 28 + 20 = 48 ends the 52-byte
	// block.
	uint32_t rest = margin + 8;
	if ( version >= 1.09f ) {
		Password = block.U8( rest );
		rest += 4;
	}
	MaxLength = block.S32( rest );
	TextSize = block.F32( rest + 4 );
	BackgroundImageId = block.S32( rest + 8 );
	SelectionImageId = block.S32( rest + 12 );
	CaretImageId = block.S32( rest + 16 );
	FontId = block.S32( rest + 20 );
	if ( version < 1.06f ) {
		// Bytes 16 to 19 are the unused word, so the colours start at 20 here and not at the head
		// of the block as in a text.
		const Q_Color colors[2] = { block.Color( 20 ), block.Color( 24 ) };
		return ReadKeys( file, version, colors, 0, 2 );
	}
	return ReadKeys( file, version );
}

/*
===============================================================================

	Check box

===============================================================================
*/

Q_CheckBoxDefinition::Q_CheckBoxDefinition() {
	Reset();
}

void Q_CheckBoxDefinition::Reset() {
	Q_KeyedDefinition::Reset();
	BoxOnLeft = 1;
	TextId = 0;
	TextSize = 0.05f;
	Spacing = 0.01f;
	BoxWidth = 0.05f;
	BoxHeight = 0.05f;
	CheckWidth = 0.05f;
	CheckHeight = 0.05f;
	BoxImageId = -1;
	CheckImageId = -1;
	FontId = -1;
	FitToWidth = 0;
}

// From 1.06 the text size lies at 8 and the FitToWidth byte at 8 + 36 = 44, giving 48. The two
// colours before it add 8 bytes in 1.04 and 1.05, giving 56, and without the last byte and its
// padding an older block has 52.
uint32_t Q_CheckBoxDefinition::GetBlockSize( float version ) {
	if ( version >= 1.06f ) {
		return 48;
	}
	return version >= 1.04f ? 56 : 52;
}

uint32_t Q_CheckBoxDefinition::GetMinimumSize( float version ) {
	return GetCommonMinimumSize( version ) + GetBlockSize( version ) + 4;
}

bool Q_CheckBoxDefinition::Read( Q_ByteReader &file, float version ) {
	Q_RecordBlock block;
	if ( !ReadHead( *this, file, version, block, GetBlockSize( version ) ) ) {
		return false;
	}
	BoxOnLeft = block.U8( 0 );
	TextId = block.S32( 4 );
	// The two key colours of older blocks lie between the text id and the text size, at bytes 8 to
	// 15.
	const uint32_t p = version >= 1.06f ? 8 : 16; // the text size
	TextSize = block.F32( p );
	Spacing = block.F32( p + 4 );
	BoxWidth = block.F32( p + 8 );
	BoxHeight = block.F32( p + 12 );
	CheckWidth = block.F32( p + 16 );
	CheckHeight = block.F32( p + 20 );
	BoxImageId = block.S32( p + 24 );
	CheckImageId = block.S32( p + 28 );
	FontId = block.S32( p + 32 );
	if ( version >= 1.04f ) {
		FitToWidth = block.U8( p + 36 );
	}
	if ( version < 1.06f ) {
		const Q_Color colors[2] = { block.Color( 8 ), block.Color( 12 ) };
		return ReadKeys( file, version, colors, 0, 2 );
	}
	return ReadKeys( file, version );
}

/*
===============================================================================

	Option list

===============================================================================
*/

Q_OptionListDefinition::Q_OptionListDefinition() {
	Reset();
}

void Q_OptionListDefinition::Reset() {
	Q_KeyedDefinition::Reset();
	ItemsPerColumn = 10;
	BulletsOnLeft = 1;
	ItemWidth = 0.1f;
	ItemHeight = 0.05f;
	BulletWidth = 0.03f;
	BulletHeight = 0.03f;
	HighlightWidth = 0.03f;
	HighlightHeight = 0.03f;
	MarginX = 0.005f;
	MarginY = 0.005f;
	ColumnSpacing = 0.005f;
	RowSpacing = 0.005f;
	BulletSpacing = 0.005f;
	TextSize = 0.03f;
	BackgroundImageId = -1;
	BulletImageId = -1;
	HighlightImageId = -1;
	FontId = -1;
	FitToWidth = 0;
	// Prepares the item list, which Read fills through ReadIdList.
	ItemTextIds.Init( 4, 16 );
}

uint32_t Q_OptionListDefinition::GetBlockSize( float version ) {
	if ( version >= 1.06f ) {
		return 76;
	}
	return version >= 1.04f ? 88 : 84;
}

uint32_t Q_OptionListDefinition::GetMinimumSize( float version ) {
	// The first 4 after the block are the count of item text ids, which is present even when there
	// are no items. The second 4 are for the keys.
	return GetCommonMinimumSize( version ) + GetBlockSize( version ) + 4 + 4;
}

bool Q_OptionListDefinition::Read( Q_ByteReader &file, float version ) {
	Q_RecordBlock block;
	if ( !ReadHead( *this, file, version, block, GetBlockSize( version ) ) ) {
		return false;
	}
	ItemsPerColumn = block.S32( 0 );
	BulletsOnLeft = block.U8( 4 );
	ItemWidth = block.F32( 8 );
	ItemHeight = block.F32( 12 );
	BulletWidth = block.F32( 16 );
	BulletHeight = block.F32( 20 );
	HighlightWidth = block.F32( 24 );
	HighlightHeight = block.F32( 28 );
	MarginX = block.F32( 32 );
	MarginY = block.F32( 36 );
	ColumnSpacing = block.F32( 40 );
	RowSpacing = block.F32( 44 );
	// Older blocks have 12 bytes more here: the two colours at 48 and 52 and a word at 56 that is
	// not read.
	const uint32_t p = version >= 1.06f ? 48 : 60; // the bullet spacing
	BulletSpacing = block.F32( p );
	TextSize = block.F32( p + 4 );
	BackgroundImageId = block.S32( p + 8 );
	BulletImageId = block.S32( p + 12 );
	HighlightImageId = block.S32( p + 16 );
	FontId = block.S32( p + 20 );
	if ( version >= 1.04f ) {
		FitToWidth = block.U8( p + 24 );
	}
	// The ids stand between the block and the keys, so they have to be read before either ReadKeys
	// call, or the keys would start at the wrong place.
	if ( !ReadIdList( file, ItemTextIds ) ) {
		return false;
	}
	if ( version < 1.06f ) {
		const Q_Color colors[2] = { block.Color( 48 ), block.Color( 52 ) };
		return ReadKeys( file, version, colors, 0, 2 );
	}
	return ReadKeys( file, version );
}

/*
===============================================================================

	Scroll bar

===============================================================================
*/

Q_ScrollBarDefinition::Q_ScrollBarDefinition() {
	Reset();
}

// Vertical is 1 by default, so the owner of a horizontal bar has to clear it after the bar is
// constructed, as the list and table constructors do.
void Q_ScrollBarDefinition::Reset() {
	Q_KeyedDefinition::Reset();
	Vertical = 1;
	SnapToStep = 0;
	ArrowLength = 0.02f;
	ThumbLength = 0.02f;
	Thickness = 0.02f;
	TrackImageId = -1;
	BackArrowImageId = -1;
	ForwardArrowImageId = -1;
	ThumbImageId = -1;
	BackArrowPressedImageId = -1;
	ForwardArrowPressedImageId = -1;
	ThumbPressedImageId = -1;
}

uint32_t Q_ScrollBarDefinition::GetMinimumSize( float version ) {
	return GetCommonMinimumSize( version ) + BLOCK_SIZE + 4;
}

// The block has the same layout in all versions and holds no key colours. The version still
// matters for the common part and the keys. This also runs for the bars embedded in lists and
// tables, each of which is a full record with its own common part and keys.
bool Q_ScrollBarDefinition::Read( Q_ByteReader &file, float version ) {
	Q_RecordBlock block;
	if ( !ReadHead( *this, file, version, block, BLOCK_SIZE ) ) {
		return false;
	}
	Vertical = block.U8( 0 );
	SnapToStep = block.U8( 1 );
	ArrowLength = block.F32( 4 );
	ThumbLength = block.F32( 8 );
	Thickness = block.F32( 12 );
	TrackImageId = block.S32( 16 );
	BackArrowImageId = block.S32( 20 );
	ForwardArrowImageId = block.S32( 24 );
	ThumbImageId = block.S32( 28 );
	BackArrowPressedImageId = block.S32( 32 );
	ForwardArrowPressedImageId = block.S32( 36 );
	ThumbPressedImageId = block.S32( 40 );
	return ReadKeys( file, version );
}

/*
===============================================================================

	List box

	Up to 1.05 the block holds the four key colours at bytes 4 to 19 and
	byte 3 counts as the multiple-selection flag only from 1.03.

===============================================================================
*/

Q_ListDefinition::Q_ListDefinition() {
	// Children holds pointers to bars that are members of this object, so they are valid only as
	// long as the definition itself and must not be deleted through the list.
	Children.Append( &VerticalScrollBar );
	Children.Append( &HorizontalScrollBar );
	// The bar's own constructor has set Vertical to 1. Reset does not touch the two bars, so this
	// value lasts until the bar's record is read, which brings its own flag.
	HorizontalScrollBar.Vertical = 0;
	Reset();
}

void Q_ListDefinition::Reset() {
	Q_KeyedDefinition::Reset();
	ScrollBarOnLeft = 0;
	WrappedText = 0;
	SelectOnHover = 0;
	MultipleSelection = 0;
	HorizontalMargin = 0.0f;
	VerticalMargin = 0.0f;
	TextSize = 0.03f;
	LineHeight = 0.05f;
	HorizontalAlignment = 1;
	VerticalAlignment = 0;
	BackgroundImageId = -1;
	HighlightImageId = -1;
	FontId = -1;
	ItemTextIds.Init( 4, 16 );
}

uint32_t Q_ListDefinition::GetBlockSize( float version ) {
	return version >= 1.06f ? 40 : 56;
}

uint32_t Q_ListDefinition::GetMinimumSize( float version ) {
	// In file order: the common part, the block, the count of item text ids, two complete scroll
	// bar records and the keys.
	return GetCommonMinimumSize( version ) + GetBlockSize( version ) + 4 +
		   2 * Q_ScrollBarDefinition::GetMinimumSize( version ) + 4;
}

bool Q_ListDefinition::Read( Q_ByteReader &file, float version ) {
	Q_RecordBlock block;
	if ( !ReadHead( *this, file, version, block, GetBlockSize( version ) ) ) {
		return false;
	}
	ScrollBarOnLeft = block.U8( 0 );
	WrappedText = block.U8( 1 );
	SelectOnHover = block.U8( 2 );
	// Before 1.03 the byte is present but has no meaning as a flag, so whatever it holds is
	// replaced by 0.
	MultipleSelection = version >= 1.03f ? block.U8( 3 ) : 0;
	// The four key colours take 16 bytes between the flags and the margins. The font id at p + 32
	// ends the block in both cases: 4 + 36 = 40 and 20 + 36 = 56.
	const uint32_t p = version >= 1.06f ? 4 : 20; // the horizontal margin
	HorizontalMargin = block.F32( p );
	VerticalMargin = block.F32( p + 4 );
	TextSize = block.F32( p + 8 );
	LineHeight = block.F32( p + 12 );
	HorizontalAlignment = block.S32( p + 16 );
	VerticalAlignment = block.S32( p + 20 );
	BackgroundImageId = block.S32( p + 24 );
	HighlightImageId = block.S32( p + 28 );
	FontId = block.S32( p + 32 );
	// The || chain sets the reading order, ids, vertical bar, horizontal bar, and stops at the
	// first failure. The list's own keys come only after the keys of both bars.
	if ( !ReadIdList( file, ItemTextIds ) || !VerticalScrollBar.Read( file, version ) ||
		 !HorizontalScrollBar.Read( file, version ) ) {
		return false;
	}
	if ( version < 1.06f ) {
		const Q_Color colors[4] = { block.Color( 4 ), block.Color( 8 ), block.Color( 12 ), block.Color( 16 ) };
		return Q_KeyedDefinition::ReadKeys( file, version, colors, 0, 4 );
	}
	return Q_KeyedDefinition::ReadKeys( file, version );
}

/*
===============================================================================

	Combo box

	The whole list box record, then the combo's block and its own keys.
	Before 1.06 the block's two head colours go to the last two extra
	colours of the combo's keys.

===============================================================================
*/

Q_ComboDefinition::Q_ComboDefinition() {
	// The list's constructor has already run, so its fields and scroll bars are set up. This call
	// adds the combo's defaults.
	Reset();
}

void Q_ComboDefinition::Reset() {
	Q_KeyedDefinition::Reset();
	OpensUpward = 0;
	ButtonOnLeft = 0;
	ShiftPressedButton = 0;
	HeadTextSize = 0.03f;
	MaxListHeight = 0.25f;
	HeadHorizontalMargin = 0.0f;
	HeadVerticalMargin = 0.0f;
	ButtonWidth = 0.05f;
	ButtonHeight = 0.05f;
	HeadBackgroundImageId = -1;
	ButtonImageId = -1;
	PressedButtonImageId = -1;
	HeadFontId = -1;
}

uint32_t Q_ComboDefinition::GetBlockSize( float version ) {
	if ( version >= 1.06f ) {
		return 44;
	}
	return version >= 1.01f ? 52 : 48;
}

uint32_t Q_ComboDefinition::GetMinimumSize( float version ) {
	// The list's minimum already contains the common part and the list's keys. The combo adds its
	// block and a second key part, but no second common part.
	return Q_ListDefinition::GetMinimumSize( version ) + GetBlockSize( version ) + 4;
}

bool Q_ComboDefinition::Read( Q_ByteReader &file, float version ) {
	Q_RecordBlock block;
	// ReadHead would not do here, since the common part stands at the start of the list record and
	// is taken by the list's Read. The combo's block follows the list's keys directly.
	if ( !Q_ListDefinition::Read( file, version ) || !block.Read( file, GetBlockSize( version ) ) ) {
		return false;
	}
	OpensUpward = block.U8( 0 );
	ButtonOnLeft = block.U8( 1 );
	ShiftPressedButton = block.U8( 2 );
	// Moves forward as fields are taken, because MaxListHeight is missing in 1.00. The margins
	// then start at 12 from 1.06, at 20 from 1.01 and at 16 in 1.00, where MaxListHeight keeps its
	// default of 0.25.
	uint32_t p = version >= 1.06f ? 4 : 12; // the head text size
	HeadTextSize = block.F32( p );
	p += 4;
	if ( version >= 1.01f ) {
		MaxListHeight = block.F32( p );
		p += 4;
	}
	HeadHorizontalMargin = block.F32( p );
	HeadVerticalMargin = block.F32( p + 4 );
	ButtonWidth = block.F32( p + 8 );
	ButtonHeight = block.F32( p + 12 );
	HeadBackgroundImageId = block.S32( p + 16 );
	ButtonImageId = block.S32( p + 20 );
	PressedButtonImageId = block.S32( p + 24 );
	HeadFontId = block.S32( p + 28 );
	if ( version < 1.06f ) {
		const Q_Color colors[2] = { block.Color( 4 ), block.Color( 8 ) };
		// This is the second ReadKeys call on the same object. The list's Read passed colours 0 to
		// 3, so these two start at index 4.
		return Q_KeyedDefinition::ReadKeys( file, version, colors, 4, 2 );
	}
	return Q_KeyedDefinition::ReadKeys( file, version );
}

/*
===============================================================================

	Table

	Only in files of 1.04 and later. The 1.04 and 1.05 block holds the six
	key colours at bytes 48 to 71 in its own order; they go to the keys by
	name.

===============================================================================
*/

Q_TableDefinition::Q_TableDefinition() : Columns( nullptr ), ColumnCount( 0 ) {
	Children.Append( &VerticalScrollBar );
	Children.Append( &HorizontalScrollBar );
	HorizontalScrollBar.Vertical = 0;
	Reset();
}

Q_TableDefinition::~Q_TableDefinition() {
	FreeColumns();
}

// Safe to repeat and to call on a table without columns, as deleting null does nothing. Pointer
// and count are cleared together so that they always agree.
void Q_TableDefinition::FreeColumns() {
	delete[] Columns;
	Columns = nullptr;
	ColumnCount = 0;
}

Q_TableDefinition &Q_TableDefinition::operator=( const Q_TableDefinition &o ) {
	// Without this check a self-assignment would free the columns below and then copy from the
	// freed array.
	if ( this == &o ) {
		return *this;
	}
	Q_KeyedDefinition::operator=( o );
	HeaderHeight = o.HeaderHeight;
	CaptionTextSize = o.CaptionTextSize;
	RowHeight = o.RowHeight;
	CellTextSize = o.CellTextSize;
	HorizontalMargin = o.HorizontalMargin;
	VerticalMargin = o.VerticalMargin;
	ColumnGap = o.ColumnGap;
	SortArrowWidth = o.SortArrowWidth;
	SortArrowHeight = o.SortArrowHeight;
	SortArrowMargin = o.SortArrowMargin;
	ReservedSize = o.ReservedSize;
	ReservedFlag = o.ReservedFlag;
	ColumnStepScrolling = o.ColumnStepScrolling;
	NoRowSelection = o.NoRowSelection;
	BackgroundImageId = o.BackgroundImageId;
	HeaderImageId = o.HeaderImageId;
	SeparatorImageId = o.SeparatorImageId;
	HighlightImageId = o.HighlightImageId;
	SortArrowUpImageId = o.SortArrowUpImageId;
	SortArrowDownImageId = o.SortArrowDownImageId;
	FontId = o.FontId;
	// The table owns its column array, so the old one is freed and a copy is made instead of
	// sharing the pointer, which two destructors would otherwise delete. The count is set only
	// after the allocation: if new throws, the table is left with no columns.
	FreeColumns();
	if ( o.ColumnCount > 0 ) {
		Columns = new TableColumn[o.ColumnCount];
		ColumnCount = o.ColumnCount;
		for ( uint32_t i = 0; i < ColumnCount; i++ ) {
			Columns[i] = o.Columns[i];
		}
	}
	// The bars are members and are assigned in place, so their addresses, which the constructor
	// put into Children, stay the same.
	VerticalScrollBar = o.VerticalScrollBar;
	HorizontalScrollBar = o.HorizontalScrollBar;
	return *this;
}

void Q_TableDefinition::Reset() {
	Q_KeyedDefinition::Reset();
	HeaderHeight = 0.05f;
	CaptionTextSize = 0.03f;
	RowHeight = 0.05f;
	CellTextSize = 0.03f;
	HorizontalMargin = 0.005f;
	VerticalMargin = 0.005f;
	ColumnGap = 2;
	SortArrowWidth = 0.025f;
	SortArrowHeight = 0.025f;
	SortArrowMargin = 0.01f;
	ReservedSize = 0.01f;
	ReservedFlag = 1;
	ColumnStepScrolling = 0;
	NoRowSelection = 0;
	BackgroundImageId = -1;
	HeaderImageId = -1;
	SeparatorImageId = -1;
	HighlightImageId = -1;
	SortArrowUpImageId = -1;
	SortArrowDownImageId = -1;
	FontId = -1;
	// The defaults include having no columns. The scroll bars keep their values.
	FreeColumns();
}

uint32_t Q_TableDefinition::GetBlockSize( float version ) {
	return version >= 1.06f ? 76 : 100;
}

uint32_t Q_TableDefinition::GetMinimumSize( float version ) {
	// The 4 after the block is the column count. A table with no columns still has it, followed by
	// the two scroll bar records and the keys.
	return GetCommonMinimumSize( version ) + GetBlockSize( version ) + 4 +
		   2 * Q_ScrollBarDefinition::GetMinimumSize( version ) + 4;
}

bool Q_TableDefinition::Read( Q_ByteReader &file, float version ) {
	Q_RecordBlock block;
	// The version is tested first, so for an older file nothing is read. Written as a negated >=,
	// the test also rejects a version that is not a number.
	if ( !( version >= 1.04f ) || !ReadHead( *this, file, version, block, GetBlockSize( version ) ) ) {
		return false;
	}
	HeaderHeight = block.F32( 0 );
	CaptionTextSize = block.F32( 4 );
	RowHeight = block.F32( 8 );
	CellTextSize = block.F32( 12 );
	HorizontalMargin = block.F32( 16 );
	VerticalMargin = block.F32( 20 );
	ColumnGap = block.S32( 24 );
	SortArrowWidth = block.F32( 28 );
	SortArrowHeight = block.F32( 32 );
	SortArrowMargin = block.F32( 36 );
	ReservedSize = block.F32( 40 );
	ReservedFlag = block.U8( 44 );
	ColumnStepScrolling = block.U8( 45 );
	NoRowSelection = block.U8( 46 );
	// Before 1.06 the six colours fill bytes 48 to 71, 24 bytes in all. The font id at p + 24 ends
	// the block: 48 + 28 = 76 and 72 + 28 = 100.
	const uint32_t p = version >= 1.06f ? 48 : 72; // the background image
	BackgroundImageId = block.S32( p );
	HeaderImageId = block.S32( p + 4 );
	SeparatorImageId = block.S32( p + 8 );
	HighlightImageId = block.S32( p + 12 );
	SortArrowUpImageId = block.S32( p + 16 );
	SortArrowDownImageId = block.S32( p + 20 );
	FontId = block.S32( p + 24 );

	uint32_t count = 0;
	// The count is followed by that many fixed-size column records, and ReadCount is told the size
	// of one. The columns come before the scroll bars, whereas the block above was read in full.
	if ( !file.ReadCount( count, TableColumn::FILE_SIZE ) ) {
		return false;
	}
	if ( count > 0 ) {
		Columns = new TableColumn[count];
		// Set before the records are read, so it gives the length of the array even if a later
		// record fails. The columns not reached then keep what their construction gave them.
		ColumnCount = count;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		Q_RecordBlock column;
		if ( !column.Read( file, TableColumn::FILE_SIZE ) ) {
			return false;
		}
		Columns[i].CaptionTextId = column.S32( 0 );
		Columns[i].CaptionColor = column.Color( 4 );
		// One byte in a 4-byte slot: bytes 9 to 11 are not read and the alignment starts at 12.
		Columns[i].Sortable = column.U8( 8 );
		Columns[i].Alignment = column.S32( 12 );
	}
	if ( !VerticalScrollBar.Read( file, version ) || !HorizontalScrollBar.Read( file, version ) ) {
		return false;
	}
	if ( version < 1.06f ) {
		// Key order: cell text, selected cell text, selection highlight, header background, separator, arrow.
		const Q_Color colors[6] = { block.Color( 56 ), block.Color( 60 ), block.Color( 64 ),
									block.Color( 48 ), block.Color( 52 ), block.Color( 68 ) };
		// The array above is in the order of the keys, not of the bytes: index 0 comes from byte
		// 56 and index 3 from byte 48. Listing the offsets in ascending order would give the
		// header background colour to the cell text.
		return ReadKeys( file, version, colors, 0, 6 );
	}
	return ReadKeys( file, version );
}
