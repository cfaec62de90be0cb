/*
 * Shows a box, a check mark and a label, and flips the checked state on a mouse press or the
 * return key. Layout is the centre of it: setters that change geometry, text or font end there,
 * and it derives the positions of the three parts and the rectangle used for mouse hits from the
 * control's position and size. Box and check take the control's colours, while the label has a
 * pair of its own. The pictures and the font are held as references, which ReleaseResources gives
 * up.
 */
#include "ui/Q_CheckBoxControl.h"

#include "ui/Q_ControlDefinitions.h"
#include "ui/UiWindow.h"

Q_CheckBoxControl::Q_CheckBoxControl()
	: boxAnimation( nullptr ), checkAnimation( nullptr ), boxOnLeft( 1 ), textId( -1 ), textColor( 0xFF000000u ),
	  disabledTextColor( 0xFF000000u ), textSize( 0.0f ), spacing( 0.0f ), boxWidth( 0.0f ), boxHeight( 0.0f ),
	  checkWidth( 0.0f ), checkHeight( 0.0f ), boxImage( -1 ), checkImage( -1 ), fontIndex( -1 ), fitToWidth( 0 ),
	  checked( 0 ), font( nullptr ) {
	label.SetHorizontalAlignment( 1 );
	label.SetVerticalAlignment( 0 );
}

Q_CheckBoxControl::Q_CheckBoxControl( const Q_CheckBoxControl &other ) : Q_CheckBoxControl() {
	*this = other;
}

/*
================
Q_CheckBoxControl::operator=

The base copy, the parts, settings and label, then references of its own to the other's pictures and font.
================
*/
Q_CheckBoxControl &Q_CheckBoxControl::operator=( const Q_CheckBoxControl &other ) {
	if ( this == &other ) {
		return *this;
	}
	CopyFrom( other );
	// Gives up this control's own references and sets both image numbers to -1 before the parts
	// are overwritten; afterwards the old handles would have no picture to belong to.
	ReleaseResources();
	box = other.box;
	check = other.check;
	boxOnLeft = other.boxOnLeft;
	textColor = other.textColor;
	disabledTextColor = other.disabledTextColor;
	textSize = other.textSize;
	spacing = other.spacing;
	boxWidth = other.boxWidth;
	boxHeight = other.boxHeight;
	checkWidth = other.checkWidth;
	checkHeight = other.checkHeight;
	fitToWidth = other.fitToWidth;
	checked = other.checked;
	label = other.label;
	// The copied label still refers to the other control's font, which this one holds no reference
	// to.
	label.SetFont( nullptr );
	boxRect = other.boxRect;
	// The label already carries the other's text; with a new id it is looked up again in the table
	// of this control's own owner and replaced if found there.
	if ( other.textId != textId ) {
		textId = other.textId;
		ReloadTexts( GetOwnerTextTable() );
	}
	SetBoxImage( other.boxImage );
	SetCheckImage( other.checkImage );
	SetFont( other.fontIndex );
	return *this;
}

void Q_CheckBoxControl::ApplyDefinition() {
	Q_Control::ApplyDefinition();
	if ( definition == nullptr || definition->GetType() != CONTROL_CHECK_BOX ) {
		return;
	}
	const Q_CheckBoxDefinition *d = static_cast<const Q_CheckBoxDefinition *>( definition );
	// Collects the changes so that the settings below share one layout at the end. Text and font
	// lay out on their own when they change.
	bool						layout = false;
	if ( d->BoxOnLeft != boxOnLeft ) {
		boxOnLeft = d->BoxOnLeft;
		label.SetHorizontalAlignment( boxOnLeft ? 1 : 2 );
		layout = true;
	}
	if ( d->TextId != textId ) {
		textId = d->TextId;
		ReloadTexts( GetOwnerTextTable() );
	}
	const auto take = [&layout]( float &field, float value ) {
		if ( field != value ) {
			field = value;
			layout = true;
		}
	};
	take( textSize, d->TextSize );
	take( spacing, d->Spacing );
	take( boxWidth, d->BoxWidth );
	take( boxHeight, d->BoxHeight );
	take( checkWidth, d->CheckWidth );
	take( checkHeight, d->CheckHeight );
	SetBoxImage( d->BoxImageId );
	SetCheckImage( d->CheckImageId );
	SetFont( d->FontId );
	if ( d->FitToWidth != fitToWidth ) {
		fitToWidth = d->FitToWidth;
		layout = true;
	}
	if ( layout ) {
		Layout();
	}
}

void Q_CheckBoxControl::ReleaseResources() {
	Q_UVAnimation::Release( boxAnimation );
	Q_UVAnimation::Release( checkAnimation );
	boxAnimation = checkAnimation = nullptr;
	boxImage = checkImage = -1;
	box.SetAnimation( nullptr );
	check.SetAnimation( nullptr );
	Q_FontManager::DropFont( font, fontIndex );
	// The label must not keep the font just dropped; Layout hands it the current one again.
	label.SetFont( nullptr );
}

void Q_CheckBoxControl::SetCurrentTime( uint32_t ms ) {
	currentTime = ms;
	box.GetAnimator().Update( ms );
	// The check's animation stands still while the mark is hidden.
	if ( checked ) {
		check.GetAnimator().Update( ms );
	}
}

void Q_CheckBoxControl::ApplyAnimation( float at ) {
	Q_Control::ApplyAnimation( at );
	Q_Color text( 0u ), disabledText( 0u );
	if ( definition != nullptr ) {
		definition->EvaluateExtraColor( 0, at, text );
		definition->EvaluateExtraColor( 1, at, disabledText );
	}
	// A changed colour is always stored but reaches the label only in the state it belongs to.
	// Enable, Disable and Layout apply the stored one later.
	if ( !( text == textColor ) ) {
		textColor = text;
		if ( !disabled ) {
			label.SetColor( text );
		}
	}
	if ( !( disabledText == disabledTextColor ) ) {
		disabledTextColor = disabledText;
		if ( disabled ) {
			label.SetColor( disabledText );
		}
	}
}

void Q_CheckBoxControl::SetPosition( float x, float y ) {
	Q_Control::SetPosition( x, y );
	// The parts hold absolute positions, so moving the control means placing them again.
	Layout();
}

void Q_CheckBoxControl::SetSize( float w, float h ) {
	Q_Control::SetSize( w, h );
	Layout();
}

void Q_CheckBoxControl::SetColor( const Q_Color &c ) {
	color = c;
	if ( !disabled ) {
		box.SetColor( c );
		check.SetColor( c );
	}
}

void Q_CheckBoxControl::SetSecondaryColor( const Q_Color &c ) {
	secondaryColor = c;
	if ( disabled ) {
		box.SetColor( c );
		check.SetColor( c );
	}
}

void Q_CheckBoxControl::Draw() {
	// The check is queued after the box so that it is drawn over it.
	box.Queue();
	if ( checked ) {
		check.Queue();
	}
	label.Draw();
}

void Q_CheckBoxControl::UpdateLayout() {
	box.UpdateLayout();
	check.UpdateLayout();
	Layout();
}

void Q_CheckBoxControl::Enable() {
	if ( disabled ) {
		disabled = false;
		box.SetColor( color );
		check.SetColor( color );
		label.SetColor( textColor );
	}
}

void Q_CheckBoxControl::Disable() {
	if ( !disabled ) {
		disabled = true;
		box.SetColor( secondaryColor );
		check.SetColor( secondaryColor );
		label.SetColor( disabledTextColor );
	}
}

void Q_CheckBoxControl::SetFocus() {
	focused = true;
	Notify( NOTIFY_CHECK_BOX_FOCUS, 0 );
}

void Q_CheckBoxControl::KillFocus() {
	focused = false;
	Notify( NOTIFY_CHECK_BOX_FOCUS_LOST, 0 );
}

void Q_CheckBoxControl::ReloadTexts( Q_TextTableHandle table ) {
	Q_TextTable *texts = table != nullptr ? table->data : nullptr;
	// Without a table or with a negative id the label keeps its text, as it does when the table
	// has no entry for the id.
	if ( texts == nullptr || textId < 0 ) {
		return;
	}
	Q_String found;
	if ( texts->GetText( static_cast<uint32_t>( textId ), found ) ) {
		label.SetText( found );
		Layout();
	}
}

void Q_CheckBoxControl::Toggle() {
	// Flipped before the notification, so its receiver already finds the new state.
	checked = checked ? 0 : 1;
	Notify( checked ? NOTIFY_CHECK_BOX_CHECKED : NOTIFY_CHECK_BOX_UNCHECKED, 0 );
}

bool Q_CheckBoxControl::OnLeftButtonDown( float x, float y, uint32_t ) {
	// Only the box and the label react, not the whole control; a press elsewhere returns false and
	// changes nothing. The box is tested with the rectangle from the last Layout, edges included.
	const bool inBox = x >= boxRect.left && x <= boxRect.right && y >= boxRect.top && y <= boxRect.bottom;
	if ( !inBox && !label.HitTest( x, y ) ) {
		return false;
	}
	Toggle();
	return true;
}

bool Q_CheckBoxControl::OnReturnKey( uint32_t ) {
	Toggle();
	return true;
}

void Q_CheckBoxControl::SetBoxImage( int32_t index ) {
	Q_SetPartImage( box, boxAnimation, boxImage, index );
}

void Q_CheckBoxControl::SetCheckImage( int32_t index ) {
	Q_SetPartImage( check, checkAnimation, checkImage, index );
}

void Q_CheckBoxControl::SetFont( int32_t index ) {
	// A false result leaves the layout as it is.
	if ( !Q_FontManager::SwapFont( font, fontIndex, index ) ) {
		return;
	}
	Layout();
}

/*
================
Q_CheckBoxControl::Layout

The label styled and, with fit to width, shrunk into the room beside the box (the text size setting stays);
then the box and the label placed on the box's side, the check centred on the box.
================
*/
void Q_CheckBoxControl::Layout() {
	label.SetFont( font );
	label.SetColor( textColor );
	// Each pass starts again from the full text size, so shrinking does not add up and the label
	// grows back when there is more room.
	label.SetSize( textSize );
	if ( disabled ) {
		label.SetColor( disabledTextColor );
	}
	if ( fitToWidth ) {
		// The room is what box and spacing leave: 200 wide with a box of 20 and a spacing of 5
		// gives 175. A result of zero or less, or one not below the set size, is ignored, so the
		// text is never enlarged. The owner is told only of a real shrink.
		const float s = label.FitSize( width - boxWidth - spacing, height );
		if ( s > 0.0f && s < textSize ) {
			label.SetSize( s );
			if ( owner != nullptr ) {
				owner->OnGroupTextSize( this, s );
			}
		}
	}
	float boxLeft, labelX;
	// With the control at x 10, 200 wide, a box of 20 and a spacing of 5, a left box starts at 10
	// and the label is anchored at 35. A right box starts at 190 and the label is anchored at 185.
	if ( boxOnLeft ) {
		boxLeft = position.x;
		labelX = boxLeft + boxWidth + spacing;
	} else {
		boxLeft = position.x + width - boxWidth;
		labelX = boxLeft - spacing;
	}
	const float boxTop = position.y + ( height - boxHeight ) * 0.5f;
	boxRect = Q_Rect( boxLeft, boxTop, boxLeft + boxWidth, boxTop + boxHeight );
	label.SetHorizontalAlignment( boxOnLeft ? 1 : 2 );
	label.SetPosition( labelX, position.y + height * 0.5f );
	box.SetPosition( boxLeft, boxTop );
	box.SetSize( boxWidth, boxHeight );
	// Half the difference on both sides: a check of 12 in a box of 20 is set in by 4, and one of
	// 28 gets -4 and stands out evenly.
	check.SetPosition( boxLeft + ( boxWidth - checkWidth ) * 0.5f, boxTop + ( boxHeight - checkHeight ) * 0.5f );
	check.SetSize( checkWidth, checkHeight );
}

uint32_t Q_CheckBoxControl::GetClippedTextPixels() const {
	// Clipping is tried on a copy, so the label that is drawn keeps its own clip rectangle.
	Q_TextLine inside = label;
	inside.SetClipRect( Q_Rect( position.x, position.y, position.x + width, position.y + height ) );
	return inside.GetClippedPixels();
}
