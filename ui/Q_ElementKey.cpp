/*
 * Loads, saves, copies and blends the timed states of controls. The base class does this for
 * derived keys too, reaching their added colours through the virtual pair GetExtraCount and
 * GetExtraColor. Read, Write and CopyFrom use the returned pointers without a null test, so a
 * derived class must give a colour for each number below its count. Interpolate takes its count
 * from the caller and tests for null.
 */
#include "ui/Q_ElementKey.h"

#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "ui/Q_ScreenVersion.h"

// The default secondary colour, grey 0.5 as the engine's rounding packs it.
static const uint32_t kDefaultSecondary = 0xFF7F7F7Fu;

/*
================
Q_ElementKey::Q_ElementKey
================
*/
Q_ElementKey::Q_ElementKey()
	: Time( 0.0f ), Position( 0.0f, 0.0f, 0.0001f, 1.0f ), Width( 0.0f ), Height( 0.0f ), Color( 0xFFFFFFFFu ),
	  SecondaryColor( kDefaultSecondary ) {}

Q_ElementKey1C::Q_ElementKey1C() : BarColor( 0xFFC0C0C0u ) {}

Q_ElementKey2C::Q_ElementKey2C() : TextColor( 0xFF000000u ), DisabledTextColor( 0xFF808080u ) {}

Q_ElementKey4C::Q_ElementKey4C()
	: TextColor( 0xFF000000u ), DisabledTextColor( 0xFF808080u ), SelectedTextColor( 0xFFFFFFFFu ),
	  ItemBackgroundColor( 0xFF0000FFu ) {}

Q_ElementKey6C::Q_ElementKey6C()
	: CellTextColor( 0xFF000000u ), SelectedCellTextColor( 0xFFFFFFFFu ), SelectionHighlightColor( 0xFF0000FFu ),
	  HeaderBackgroundColor( 0xFFC0C0C0u ), SeparatorColor( 0xFF000000u ), SortArrowColor( 0xFFFFFFFFu ) {}

Q_ElementKey4C2::Q_ElementKey4C2() : HeadTextColor( 0x00000000u ), HeadDisabledTextColor( 0x00000000u ) {}

/*
================
Q_ElementKey*::GetExtraColor
================
*/
Q_Color *Q_ElementKey2C::GetExtraColor( uint32_t i ) {
	// These numbers are positions in the file: Read and Write run through them from 0, so swapping
	// two cases would swap two colours in stored keys.
	switch ( i ) {
		case 0: return &TextColor;
		case 1: return &DisabledTextColor;
		default: return nullptr;
	}
}

Q_Color *Q_ElementKey4C::GetExtraColor( uint32_t i ) {
	switch ( i ) {
		case 0: return &TextColor;
		case 1: return &DisabledTextColor;
		case 2: return &SelectedTextColor;
		case 3: return &ItemBackgroundColor;
		default: return nullptr;
	}
}

Q_Color *Q_ElementKey6C::GetExtraColor( uint32_t i ) {
	switch ( i ) {
		case 0: return &CellTextColor;
		case 1: return &SelectedCellTextColor;
		case 2: return &SelectionHighlightColor;
		case 3: return &HeaderBackgroundColor;
		case 4: return &SeparatorColor;
		case 5: return &SortArrowColor;
		default: return nullptr;
	}
}

Q_Color *Q_ElementKey4C2::GetExtraColor( uint32_t i ) {
	switch ( i ) {
		// 4 and 5 follow the four inherited colours; the parent answers the rest, with null from 6
		// up.
		case 4: return &HeadTextColor;
		case 5: return &HeadDisabledTextColor;
		default: return Q_ElementKey4C::GetExtraColor( i );
	}
}

/*
================
Q_ElementKey::Read
================
*/
bool Q_ElementKey::Read( Q_ByteReader &file, float version ) {
	// The negated comparison also turns away a NaN version, which would pass a less-than test.
	if ( !( version >= Q_SCREEN_VERSION_FIRST ) ) {
		return false;
	}
	const bool newForm = version >= 1.06f;
	// The colours pass through locals, so a short base part leaves the old ones in place, although
	// time, position and size may already be overwritten.
	uint32_t   color = 0, secondary = 0;
	file.ReadFloat( Time );
	if ( newForm ) {
		file.Skip( 12 );
	}
	file.ReadFloat( Position.x );
	file.ReadFloat( Position.y );
	file.ReadFloat( Position.z );
	file.ReadFloat( Position.w );
	file.ReadFloat( Width );
	file.ReadFloat( Height );
	file.ReadU32( color );
	file.ReadU32( secondary );
	// Both forms share 36 bytes of fields. The old one ends with 4 ignored bytes, giving 40; the
	// new one has 12 after the time, giving 48.
	if ( !newForm ) {
		file.Skip( 4 );
	}
	if ( !file.IsOk() ) {
		return false;
	}
	Color = Q_Color( color );
	SecondaryColor = Q_Color( secondary );
	// A key in the old form keeps the extra colours it had before the call.
	if ( newForm ) {
		for ( uint32_t i = 0; i < GetExtraCount(); i++ ) {
			uint32_t extra = 0;
			if ( !file.ReadU32( extra ) ) {
				return false;
			}
			*GetExtraColor( i ) = Q_Color( extra );
		}
	}
	return true;
}

/*
================
Q_ElementKey::Write
================
*/
bool Q_ElementKey::Write( Q_File &file ) const {
	Q_ByteWriter  out( file );
	const uint8_t ignored[12] = {};
	out.WriteFloat( Time );
	out.WriteBytes( ignored, sizeof( ignored ) );
	out.WriteFloat( Position.x );
	out.WriteFloat( Position.y );
	out.WriteFloat( Position.z );
	out.WriteFloat( Position.w );
	out.WriteFloat( Width );
	out.WriteFloat( Height );
	out.WriteU32( Color.value );
	out.WriteU32( SecondaryColor.value );
	for ( uint32_t i = 0; i < GetExtraCount(); i++ ) {
		out.WriteU32( GetExtraColor( i )->value );
	}
	return out.Flush();
}

/*
================
Q_ElementKey::CopyFrom
================
*/
void Q_ElementKey::CopyFrom( const Q_ElementKey &other ) {
	Time = other.Time;
	Position = other.Position;
	Width = other.Width;
	Height = other.Height;
	Color = other.Color;
	SecondaryColor = other.SecondaryColor;
	// The smaller count is the limit, and colours pair by number: a 2C key copying from a 4C key
	// takes numbers 0 and 1.
	for ( uint32_t i = 0; i < GetExtraCount() && i < other.GetExtraCount(); i++ ) {
		*GetExtraColor( i ) = *other.GetExtraColor( i );
	}
}

/*
================
Q_ElementKey::Interpolate
================
*/
void Q_ElementKey::Interpolate( const Q_ElementKey &a, const Q_ElementKey *b, float f, uint32_t extras ) {
	// Time and Position.w are left alone on both paths, so the target keeps its own.
	if ( b == nullptr || f == 0.0f ) { // a key alone is taken as it stands
		Position.x = a.Position.x;
		Position.y = a.Position.y;
		Position.z = a.Position.z;
		Width = a.Width;
		Height = a.Height;
		Color = a.Color;
		SecondaryColor = a.SecondaryColor;
		for ( uint32_t i = 0; i < extras; i++ ) {
			Q_Color		  *out = GetExtraColor( i );
			const Q_Color *from = a.GetExtraColor( i );
			if ( out != nullptr && from != nullptr ) {
				*out = *from;
			}
		}
		return;
	}
	// f is not clamped here: from 10 to 30, f = 0.25 gives 15, and f = 1.5 would run past the end
	// to 40.
	Position.x = a.Position.x + ( b->Position.x - a.Position.x ) * f;
	Position.y = a.Position.y + ( b->Position.y - a.Position.y ) * f;
	Position.z = a.Position.z + ( b->Position.z - a.Position.z ) * f;
	Width = a.Width + ( b->Width - a.Width ) * f;
	Height = a.Height + ( b->Height - a.Height ) * f;
	Color.Lerp( a.Color, b->Color, f );
	SecondaryColor.Lerp( a.SecondaryColor, b->SecondaryColor, f );
	for ( uint32_t i = 0; i < extras; i++ ) {
		Q_Color		  *out = GetExtraColor( i );
		const Q_Color *from = a.GetExtraColor( i );
		const Q_Color *to = b->GetExtraColor( i );
		// extras may exceed what one of the three keys has; such a number yields null and is
		// skipped.
		if ( out != nullptr && from != nullptr && to != nullptr ) {
			out->Lerp( *from, *to, f );
		}
	}
}
