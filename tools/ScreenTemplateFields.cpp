/*
 * Turns a screen definition into a flat list of named, typed pointers, so that its members can be
 * printed and set by name. ListScreenFields builds the list from the members common to elements
 * and those of the element's own type; FormatScreenField and ParseScreenField then read or write
 * through one entry at a time. The entries point straight into the definition, so a parsed value
 * lands there at once, and the definition must outlive the list and stay where it is. Id lists,
 * table columns and event bindings get no entry.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/ScreenTemplateWriter.h"

namespace {

// Each call pairs a name with the address of the member passed in. The formatter and the parser
// cast the untyped pointer by the type tag alone, so the tag has to match the member. The
// reference parameters see to that: S32 binds only to an int32_t and F32 only to a float, with no
// conversion.
class Lister {
public:
	Lister( std::vector<ScreenField> &to, const std::string &p = "" ) : out( to ), prefix( p ) {}
	void U8( const char *n, uint8_t &v ) { out.push_back( { prefix + n, ScreenField::U8, &v } ); }
	void S32( const char *n, int32_t &v ) { out.push_back( { prefix + n, ScreenField::S32, &v } ); }
	void F32( const char *n, float &v ) { out.push_back( { prefix + n, ScreenField::F32, &v } ); }
	void Color( const char *n, Q_Color &v ) { out.push_back( { prefix + n, ScreenField::COLOR, &v } ); }
	void Quaternion( const char *n, Q_Quaternion &v ) { out.push_back( { prefix + n, ScreenField::QUATERNION, &v } ); }

	// A reference, so a second lister made from it adds to the same list, as Bars does.
	std::vector<ScreenField> &out;
	std::string				  prefix;
};

// ListScreenFields calls this for the element itself, and ScrollBar calls it for each bar, so
// nested bars also have entries such as VerticalScrollBar.UniqueId.
void Common( Lister &l, Q_ElementDefinition &d ) {
	l.S32( "UniqueId", d.UniqueId );
	l.S32( "Id", d.Id );
	l.S32( "Tag", d.Tag );
	l.U8( "MouseTransparent", d.MouseTransparent );
	l.S32( "FocusOrder", d.FocusOrder );
	l.S32( "TooltipId", d.TooltipId );
}

// Serves buttons too, whose definition derives from the text one. A name added here must differ
// from those in the button case, because a lookup by name stops at the first match.
void Text( Lister &l, Q_TextDefinition &d ) {
	l.S32( "TextId", d.TextId );
	l.S32( "HorizontalAlignment", d.HorizontalAlignment );
	l.S32( "VerticalAlignment", d.VerticalAlignment );
	l.F32( "TextSize", d.TextSize );
	l.F32( "HorizontalMargin", d.HorizontalMargin );
	l.F32( "VerticalMargin", d.VerticalMargin );
	l.F32( "OffsetX", d.OffsetX );
	l.F32( "OffsetY", d.OffsetY );
	l.S32( "BackgroundImageId", d.BackgroundImageId );
	l.S32( "FontId", d.FontId );
	l.U8( "FitToHeight", d.FitToHeight );
	l.U8( "WordWrap", d.WordWrap );
}

// Adds the common members itself, since nobody else does it for a bar nested in a list or table.
void ScrollBar( Lister &l, Q_ScrollBarDefinition &d ) {
	Common( l, d );
	l.U8( "Vertical", d.Vertical );
	l.U8( "SnapToStep", d.SnapToStep );
	l.F32( "ArrowLength", d.ArrowLength );
	l.F32( "ThumbLength", d.ThumbLength );
	l.F32( "Thickness", d.Thickness );
	l.S32( "TrackImageId", d.TrackImageId );
	l.S32( "BackArrowImageId", d.BackArrowImageId );
	l.S32( "ForwardArrowImageId", d.ForwardArrowImageId );
	l.S32( "ThumbImageId", d.ThumbImageId );
	l.S32( "BackArrowPressedImageId", d.BackArrowPressedImageId );
	l.S32( "ForwardArrowPressedImageId", d.ForwardArrowPressedImageId );
	l.S32( "ThumbPressedImageId", d.ThumbPressedImageId );
}

// Both bars have the same member names, so each gets its own prefix to keep them apart: the
// thickness becomes VerticalScrollBar.Thickness and HorizontalScrollBar.Thickness. The prefix of
// the lister passed in is not carried over; only its output list is used.
void Bars( Lister &l, Q_ScrollBarDefinition &v, Q_ScrollBarDefinition &h ) {
	Lister lv( l.out, "VerticalScrollBar." );
	ScrollBar( lv, v );
	Lister lh( l.out, "HorizontalScrollBar." );
	ScrollBar( lh, h );
}

// Leaves out the common members, which ListScreenFields has added by the time it gets here. Combos
// share this part.
void List( Lister &l, Q_ListDefinition &d ) {
	l.U8( "ScrollBarOnLeft", d.ScrollBarOnLeft );
	l.U8( "WrappedText", d.WrappedText );
	l.U8( "SelectOnHover", d.SelectOnHover );
	l.U8( "MultipleSelection", d.MultipleSelection );
	l.F32( "HorizontalMargin", d.HorizontalMargin );
	l.F32( "VerticalMargin", d.VerticalMargin );
	l.F32( "TextSize", d.TextSize );
	l.F32( "LineHeight", d.LineHeight );
	l.S32( "HorizontalAlignment", d.HorizontalAlignment );
	l.S32( "VerticalAlignment", d.VerticalAlignment );
	l.S32( "BackgroundImageId", d.BackgroundImageId );
	l.S32( "HighlightImageId", d.HighlightImageId );
	l.S32( "FontId", d.FontId );
	Bars( l, d.VerticalScrollBar, d.HorizontalScrollBar );
}

} // namespace

/*
================
ListScreenFields
================
*/
void ListScreenFields( Q_ElementDefinition &base, std::vector<ScreenField> &out ) {
	Lister l( out );
	// Done before the switch, so a type that has no case below still ends up with the common
	// entries.
	Common( l, base );
	// The casts in the cases are unchecked: GetType has to name the real class of the object, or
	// the entries would point at the wrong memory.
	switch ( base.GetType() ) {
		case CONTROL_IMAGE: l.S32( "ImageId", static_cast<Q_ImageDefinition &>( base ).ImageId ); break;
		case CONTROL_TEXT: Text( l, static_cast<Q_TextDefinition &>( base ) ); break;
		case CONTROL_BUTTON: {
			Q_ButtonDefinition &d = static_cast<Q_ButtonDefinition &>( base );
			// The text members come first, then those that only a button has.
			Text( l, d );
			l.U8( "HoverHighlight", d.HoverHighlight );
			l.U8( "PressShift", d.PressShift );
			l.U8( "Toggle", d.Toggle );
			l.U8( "KeepImageOnHover", d.KeepImageOnHover );
			l.F32( "PressOffsetX", d.PressOffsetX );
			l.F32( "PressOffsetY", d.PressOffsetY );
			l.F32( "PressScaleX", d.PressScaleX );
			l.F32( "PressScaleY", d.PressScaleY );
			l.Color( "HighlightColor", d.HighlightColor );
			l.S32( "PressedImageId", d.PressedImageId );
			l.S32( "HoverImageId", d.HoverImageId );
			l.S32( "PressedHoverImageId", d.PressedHoverImageId );
			break;
		}
		case CONTROL_EDIT: {
			Q_EditDefinition &d = static_cast<Q_EditDefinition &>( base );
			l.Color( "SelectionColor", d.SelectionColor );
			l.Color( "CaretColor", d.CaretColor );
			l.F32( "SelectionHeight", d.SelectionHeight );
			l.F32( "CaretHeight", d.CaretHeight );
			l.F32( "HorizontalMargin", d.HorizontalMargin );
			l.F32( "VerticalMargin", d.VerticalMargin );
			l.U8( "Password", d.Password );
			l.S32( "MaxLength", d.MaxLength );
			l.F32( "TextSize", d.TextSize );
			l.S32( "BackgroundImageId", d.BackgroundImageId );
			l.S32( "SelectionImageId", d.SelectionImageId );
			l.S32( "CaretImageId", d.CaretImageId );
			l.S32( "FontId", d.FontId );
			break;
		}
		case CONTROL_CHECK_BOX: {
			Q_CheckBoxDefinition &d = static_cast<Q_CheckBoxDefinition &>( base );
			l.U8( "BoxOnLeft", d.BoxOnLeft );
			l.S32( "TextId", d.TextId );
			l.F32( "TextSize", d.TextSize );
			l.F32( "Spacing", d.Spacing );
			l.F32( "BoxWidth", d.BoxWidth );
			l.F32( "BoxHeight", d.BoxHeight );
			l.F32( "CheckWidth", d.CheckWidth );
			l.F32( "CheckHeight", d.CheckHeight );
			l.S32( "BoxImageId", d.BoxImageId );
			l.S32( "CheckImageId", d.CheckImageId );
			l.S32( "FontId", d.FontId );
			l.U8( "FitToWidth", d.FitToWidth );
			break;
		}
		case CONTROL_OPTION_LIST: {
			Q_OptionListDefinition &d = static_cast<Q_OptionListDefinition &>( base );
			l.S32( "ItemsPerColumn", d.ItemsPerColumn );
			l.U8( "BulletsOnLeft", d.BulletsOnLeft );
			l.F32( "ItemWidth", d.ItemWidth );
			l.F32( "ItemHeight", d.ItemHeight );
			l.F32( "BulletWidth", d.BulletWidth );
			l.F32( "BulletHeight", d.BulletHeight );
			l.F32( "HighlightWidth", d.HighlightWidth );
			l.F32( "HighlightHeight", d.HighlightHeight );
			l.F32( "MarginX", d.MarginX );
			l.F32( "MarginY", d.MarginY );
			l.F32( "ColumnSpacing", d.ColumnSpacing );
			l.F32( "RowSpacing", d.RowSpacing );
			l.F32( "BulletSpacing", d.BulletSpacing );
			l.F32( "TextSize", d.TextSize );
			l.S32( "BackgroundImageId", d.BackgroundImageId );
			l.S32( "BulletImageId", d.BulletImageId );
			l.S32( "HighlightImageId", d.HighlightImageId );
			l.S32( "FontId", d.FontId );
			l.U8( "FitToWidth", d.FitToWidth );
			break;
		}
		case CONTROL_SCROLL_BAR: {
			// ScrollBar adds the common members again, so the ones already listed are dropped to
			// avoid double names. This empties the whole vector, including anything the caller had
			// in it before the call.
			out.clear();
			ScrollBar( l, static_cast<Q_ScrollBarDefinition &>( base ) );
			break;
		}
		case CONTROL_LIST: List( l, static_cast<Q_ListDefinition &>( base ) ); break;
		case CONTROL_COMBO: {
			Q_ComboDefinition &d = static_cast<Q_ComboDefinition &>( base );
			// The list part supplies plain names such as TextSize; the combo's own counterparts
			// carry Head in front, as in HeadTextSize, so the two never collide.
			List( l, d );
			l.U8( "OpensUpward", d.OpensUpward );
			l.U8( "ButtonOnLeft", d.ButtonOnLeft );
			l.U8( "ShiftPressedButton", d.ShiftPressedButton );
			l.F32( "HeadTextSize", d.HeadTextSize );
			l.F32( "MaxListHeight", d.MaxListHeight );
			l.F32( "HeadHorizontalMargin", d.HeadHorizontalMargin );
			l.F32( "HeadVerticalMargin", d.HeadVerticalMargin );
			l.F32( "ButtonWidth", d.ButtonWidth );
			l.F32( "ButtonHeight", d.ButtonHeight );
			l.S32( "HeadBackgroundImageId", d.HeadBackgroundImageId );
			l.S32( "ButtonImageId", d.ButtonImageId );
			l.S32( "PressedButtonImageId", d.PressedButtonImageId );
			l.S32( "HeadFontId", d.HeadFontId );
			break;
		}
		case CONTROL_TABLE: {
			Q_TableDefinition &d = static_cast<Q_TableDefinition &>( base );
			l.F32( "HeaderHeight", d.HeaderHeight );
			l.F32( "CaptionTextSize", d.CaptionTextSize );
			l.F32( "RowHeight", d.RowHeight );
			l.F32( "CellTextSize", d.CellTextSize );
			l.F32( "HorizontalMargin", d.HorizontalMargin );
			l.F32( "VerticalMargin", d.VerticalMargin );
			l.S32( "ColumnGap", d.ColumnGap );
			l.F32( "SortArrowWidth", d.SortArrowWidth );
			l.F32( "SortArrowHeight", d.SortArrowHeight );
			l.F32( "SortArrowMargin", d.SortArrowMargin );
			l.F32( "ReservedSize", d.ReservedSize );
			l.U8( "ReservedFlag", d.ReservedFlag );
			l.U8( "ColumnStepScrolling", d.ColumnStepScrolling );
			l.U8( "NoRowSelection", d.NoRowSelection );
			l.S32( "BackgroundImageId", d.BackgroundImageId );
			l.S32( "HeaderImageId", d.HeaderImageId );
			l.S32( "SeparatorImageId", d.SeparatorImageId );
			l.S32( "HighlightImageId", d.HighlightImageId );
			l.S32( "SortArrowUpImageId", d.SortArrowUpImageId );
			l.S32( "SortArrowDownImageId", d.SortArrowDownImageId );
			l.S32( "FontId", d.FontId );
			// Adds the two bars under the same prefixes as in a list, so their names read alike
			// for both types.
			Bars( l, d.VerticalScrollBar, d.HorizontalScrollBar );
			break;
		}
		case CONTROL_SLIDER: {
			Q_SliderDefinition &d = static_cast<Q_SliderDefinition &>( base );
			l.U8( "Vertical", d.Vertical );
			l.F32( "TrackLength", d.TrackLength );
			l.S32( "PositionCount", d.PositionCount );
			l.F32( "ThumbWidth", d.ThumbWidth );
			l.F32( "ThumbHeight", d.ThumbHeight );
			l.F32( "ThumbOffset", d.ThumbOffset );
			l.S32( "TrackImageId", d.TrackImageId );
			l.S32( "ThumbImageId", d.ThumbImageId );
			l.S32( "DraggedThumbImageId", d.DraggedThumbImageId );
			break;
		}
		case CONTROL_PROGRESS_BAR: {
			Q_ProgressBarDefinition &d = static_cast<Q_ProgressBarDefinition &>( base );
			l.U8( "Vertical", d.Vertical );
			l.U8( "Reversed", d.Reversed );
			l.S32( "FilledImageId", d.FilledImageId );
			l.S32( "EmptyImageId", d.EmptyImageId );
			break;
		}
		case CONTROL_MODEL_VIEW: {
			Q_ModelViewDefinition &d = static_cast<Q_ModelViewDefinition &>( base );
			// A single entry whose text holds four numbers, unlike the scale below, which is three
			// separate entries.
			l.Quaternion( "Orientation", d.Orientation );
			l.F32( "ScaleX", d.ScaleX );
			l.F32( "ScaleY", d.ScaleY );
			l.F32( "ScaleZ", d.ScaleZ );
			l.S32( "ModelId", d.ModelId );
			l.S32( "EmbeddedGroupId", d.EmbeddedGroupId );
			l.S32( "TargetTextureSlot", d.TargetTextureSlot );
			l.S32( "TargetImageId", d.TargetImageId );
			break;
		}
		case CONTROL_EFFECT: {
			Q_EffectControlDefinition &d = static_cast<Q_EffectControlDefinition &>( base );
			l.S32( "EffectId", d.EffectId );
			l.Quaternion( "Orientation", d.Orientation );
			break;
		}
		default: break;
	}
}

void ListScreenFields( Q_TooltipDefinition &t, std::vector<ScreenField> &out ) {
	// A tooltip is not an element, so Common is not used and TooltipId is listed here directly.
	// Its Text has no entry; ParseWindowRecord sets that itself.
	Lister l( out );
	l.S32( "TooltipId", t.TooltipId );
	l.S32( "Placement", t.Placement );
	l.F32( "PositionX", t.PositionX );
	l.F32( "PositionY", t.PositionY );
	l.F32( "OffsetX", t.OffsetX );
	l.F32( "OffsetY", t.OffsetY );
	l.S32( "AutoSize", t.AutoSize );
	l.F32( "Width", t.Width );
	l.F32( "Height", t.Height );
	l.F32( "MaxWidth", t.MaxWidth );
	l.S32( "HorizontalAnchor", t.HorizontalAnchor );
	l.S32( "VerticalAnchor", t.VerticalAnchor );
	l.F32( "MarginX", t.MarginX );
	l.F32( "MarginY", t.MarginY );
	l.S32( "FadeInTime", t.FadeInTime );
	l.S32( "FadeOutTime", t.FadeOutTime );
	l.S32( "ShowDelay", t.ShowDelay );
	l.Color( "BackgroundColor", t.BackgroundColor );
	l.S32( "BackgroundImageId", t.BackgroundImageId );
	l.Color( "TextColor", t.TextColor );
	l.S32( "FontId", t.FontId );
	l.F32( "TextSize", t.TextSize );
}

/*
================
FormatScreenField
================
*/
std::string FormatScreenField( const ScreenField &f ) {
	// The longest result is a quaternion: four numbers of at most 15 characters, such as
	// -1.17549435e-38, with three commas and the end mark make 64, which fits.
	char text[96];
	switch ( f.type ) {
		case ScreenField::U8: snprintf( text, sizeof( text ), "%u", *static_cast<uint8_t *>( f.value ) ); break;
		case ScreenField::S32: snprintf( text, sizeof( text ), "%d", *static_cast<int32_t *>( f.value ) ); break;
		// Nine significant digits are enough to read a 32-bit float back unchanged: 0.1f gives
		// 0.100000001. With fewer, a value could shift by a bit on each round trip.
		case ScreenField::F32: snprintf( text, sizeof( text ), "%.9g", static_cast<double>( *static_cast<float *>( f.value ) ) ); break;
		// The 0x in front lets the parser, which works out the base from the text, read this back
		// as hexadecimal.
		case ScreenField::COLOR: snprintf( text, sizeof( text ), "0x%08X", static_cast<Q_Color *>( f.value )->value ); break;
		case ScreenField::QUATERNION: {
			const Q_Quaternion &q = *static_cast<Q_Quaternion *>( f.value );
			// The parser passes the numbers to the quaternion's constructor in text order, so this
			// order has to agree with that constructor's arguments.
			snprintf( text, sizeof( text ), "%.9g,%.9g,%.9g,%.9g", static_cast<double>( q.w ), static_cast<double>( q.x ),
					  static_cast<double>( q.y ), static_cast<double>( q.z ) );
			break;
		}
	}
	return text;
}

/*
================
ParseScreenField
================
*/
bool ParseScreenField( const ScreenField &f, const std::string &text ) {
	// Except for quaternions and bytes above 255, the value is stored before the check at the end
	// for leftover text. On a false return the member may therefore have changed: 12x in an S32
	// leaves 12 there.
	const char *s = text.c_str();
	char	   *end = nullptr;
	switch ( f.type ) {
		case ScreenField::U8: {
			// Base 0 takes decimal, 0x for hexadecimal and a leading 0 for octal, so 010 is 8. A
			// negative number wraps to a huge unsigned one and is refused by the range test: -1
			// fails just as 256 does.
			const unsigned long v = std::strtoul( s, &end, 0 );
			if ( v > 255 ) {
				return false;
			}
			*static_cast<uint8_t *>( f.value ) = static_cast<uint8_t>( v );
			break;
		}
		case ScreenField::S32: *static_cast<int32_t *>( f.value ) = static_cast<int32_t>( std::strtol( s, &end, 0 ) ); break;
		case ScreenField::F32: *static_cast<float *>( f.value ) = std::strtof( s, &end ); break;
		case ScreenField::COLOR: static_cast<Q_Color *>( f.value )->value = static_cast<uint32_t>( std::strtoul( s, &end, 0 ) ); break;
		case ScreenField::QUATERNION: {
			float v[4];
			for ( int i = 0; i < 4; i++ ) {
				v[i] = std::strtof( s, &end );
				// Each number must be there, and the first three must be followed directly by a
				// comma. In 1,0,0 the third stops at the end of the text instead, so the result is
				// false and the quaternion stays as it was.
				if ( end == s || ( i < 3 && *end != ',' ) ) {
					return false;
				}
				// Steps over the comma but not past the last number, so that end is left for the
				// final check. For 1,0,0,0 the numbers start at offsets 0, 2, 4 and 6, and end
				// finishes at 7, the end of the text.
				s = end + ( i < 3 ? 1 : 0 );
			}
			*static_cast<Q_Quaternion *>( f.value ) = Q_Quaternion( v[0], v[1], v[2], v[3] );
			break;
		}
	}
	// True only if something was read and nothing is left over: empty text leaves end at the
	// start, and 5px leaves it at the p.
	return end != nullptr && end != text.c_str() && *end == '\0';
}
