/*
 * Places a list of selectable items in a grid of cells and keeps their texts, their bullets and
 * the one shared highlight in step with the settings. Setters that change where things go store
 * the value and call Layout, which takes its cells from GetCell; a click is tested against those
 * same cells, so what is drawn and what is hit agree. Pictures and the font are held once by the
 * control and lent to the items, so a change or release has to be passed on to every item. Text
 * colours follow the disabled state.
 */
#include "ui/Q_OptionListControl.h"

#include "render/device/Q_Rasterizer.h"
#include "ui/Q_ControlDefinitions.h"
#include "ui/UiWindow.h"

Q_OptionListControl::Q_OptionListControl()
	: backgroundAnimation( nullptr ), bulletAnimation( nullptr ), highlightAnimation( nullptr ), itemsPerColumn( 0 ),
	  bulletsOnLeft( 1 ), itemWidth( 0.0f ), itemHeight( 0.0f ), bulletWidth( 0.0f ), bulletHeight( 0.0f ),
	  highlightWidth( 0.0f ), highlightHeight( 0.0f ), marginX( 0.0f ), marginY( 0.0f ), columnSpacing( 0.0f ),
	  rowSpacing( 0.0f ), textColor( 0xFF000000u ), disabledTextColor( 0xFF000000u ), bulletSpacing( 0.0f ),
	  textSize( 0.0f ), backgroundImage( -1 ), bulletImage( -1 ), highlightImage( -1 ), fontIndex( -1 ),
	  fitToWidth( 0 ), selected( -1 ), font( nullptr ) {
	items.Init( 8, 8 );
}

// Starts from the default constructor so that the assignment finds null handles and indices of -1
// to release, not uninitialised ones.
Q_OptionListControl::Q_OptionListControl( const Q_OptionListControl &other ) : Q_OptionListControl() {
	*this = other;
}

/*
================
Q_OptionListControl::operator=

The base copy, the items, parts, settings and selection, then references of its own to the pictures and font.
================
*/
Q_OptionListControl &Q_OptionListControl::operator=( const Q_OptionListControl &other ) {
	if ( this == &other ) {
		return *this;
	}
	CopyFrom( other );
	// Also sets the stored indices to -1, which the setters at the end rely on: SetBulletImage
	// returns early on an equal index, so with both lists on bullet picture 3 it would otherwise
	// skip re-binding the copied items, which still show the other list's animation.
	ReleaseResources();
	items = other.items;
	background = other.background;
	bulletTemplate = other.bulletTemplate;
	highlight = other.highlight;
	itemsPerColumn = other.itemsPerColumn;
	bulletsOnLeft = other.bulletsOnLeft;
	itemWidth = other.itemWidth;
	itemHeight = other.itemHeight;
	bulletWidth = other.bulletWidth;
	bulletHeight = other.bulletHeight;
	highlightWidth = other.highlightWidth;
	highlightHeight = other.highlightHeight;
	marginX = other.marginX;
	marginY = other.marginY;
	columnSpacing = other.columnSpacing;
	rowSpacing = other.rowSpacing;
	textColor = other.textColor;
	disabledTextColor = other.disabledTextColor;
	bulletSpacing = other.bulletSpacing;
	textSize = other.textSize;
	fitToWidth = other.fitToWidth;
	selected = other.selected;
	SetBackgroundImage( other.backgroundImage );
	SetBulletImage( other.bulletImage );
	SetHighlightImage( other.highlightImage );
	SetFont( other.fontIndex );
	return *this;
}

const Q_OptionItem *Q_OptionListControl::GetItem( uint32_t index ) const {
	uint32_t i = 0;
	for ( Q_ValueList<Q_OptionItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next, i++ ) {
		if ( i == index ) {
			return &n->data;
		}
	}
	return nullptr;
}

void Q_OptionListControl::ApplyDefinition() {
	Q_Control::ApplyDefinition();
	if ( definition == nullptr || definition->GetType() != CONTROL_OPTION_LIST ) {
		return;
	}
	const Q_OptionListDefinition *d = static_cast<const Q_OptionListDefinition *>( definition );
	SetItemsPerColumn( d->ItemsPerColumn );
	SetBulletsOnLeft( d->BulletsOnLeft != 0 );
	SetGeometry( d->ItemWidth, d->ItemHeight, d->BulletWidth, d->BulletHeight, d->HighlightWidth, d->HighlightHeight,
				 d->MarginX, d->MarginY, d->ColumnSpacing, d->RowSpacing, d->BulletSpacing );
	SetTextSize( d->TextSize );
	SetBackgroundImage( d->BackgroundImageId );
	SetBulletImage( d->BulletImageId );
	SetHighlightImage( d->HighlightImageId );
	SetFont( d->FontId );
	if ( d->FitToWidth != fitToWidth ) {
		fitToWidth = d->FitToWidth;
		Layout();
	}
	// Filled last: AddItem copies the bullet template and hands out the current font and text
	// size, so new items start with the pictures and settings applied above.
	FillFromDefinition();
}

void Q_OptionListControl::ReleaseResources() {
	Q_UVAnimation::Release( backgroundAnimation );
	Q_UVAnimation::Release( bulletAnimation );
	Q_UVAnimation::Release( highlightAnimation );
	// Handles and indices are cleared together, so a second call finds null handles and a later
	// SetBulletImage treats any index from 0 up as new.
	backgroundAnimation = bulletAnimation = highlightAnimation = nullptr;
	backgroundImage = bulletImage = highlightImage = -1;
	background.SetAnimation( nullptr );
	bulletTemplate.SetAnimation( nullptr );
	highlight.SetAnimation( nullptr );
	Q_FontManager::DropFont( font, fontIndex );
	// The bullets hold no reference of their own and would keep pointing at an animation that was
	// given back.
	for ( Q_ValueList<Q_OptionItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.bullet.SetAnimation( nullptr );
		n->data.text.SetFont( nullptr );
	}
}

void Q_OptionListControl::SetCurrentTime( uint32_t ms ) {
	currentTime = ms;
	background.GetAnimator().Update( ms );
	for ( Q_ValueList<Q_OptionItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.bullet.GetAnimator().Update( ms );
	}
	if ( selected != -1 ) {
		highlight.GetAnimator().Update( ms );
	}
}

// Samples the definition's extra colours at the given position: number 0 is the normal text
// colour, number 1 the disabled one. Without a definition both become colour 0.
void Q_OptionListControl::ApplyAnimation( float at ) {
	Q_Control::ApplyAnimation( at );
	Q_Color text( 0u ), disabledText( 0u );
	if ( definition != nullptr ) {
		definition->EvaluateExtraColor( 0, at, text );
		definition->EvaluateExtraColor( 1, at, disabledText );
	}
	SetTextColor( text );
	SetDisabledTextColor( disabledText );
}

void Q_OptionListControl::SetPosition( float x, float y ) {
	Q_Control::SetPosition( x, y );
	background.SetPosition( x, y );
	Layout();
}

void Q_OptionListControl::SetSize( float w, float h ) {
	Q_Control::SetSize( w, h );
	background.SetSize( w, h );
	Layout();
}

// The template is tinted along with the visible parts because AddItem copies it, so items added
// later start with the same colour.
void Q_OptionListControl::TintParts( const Q_Color &c ) {
	background.SetColor( c );
	bulletTemplate.SetColor( c );
	highlight.SetColor( c );
	for ( Q_ValueList<Q_OptionItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.bullet.SetColor( c );
	}
}

void Q_OptionListControl::TintTexts( const Q_Color &c ) {
	for ( Q_ValueList<Q_OptionItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.text.SetColor( c );
	}
}

void Q_OptionListControl::SetColor( const Q_Color &c ) {
	color = c;
	if ( !disabled ) {
		TintParts( c );
	}
}

void Q_OptionListControl::SetSecondaryColor( const Q_Color &c ) {
	secondaryColor = c;
	if ( disabled ) {
		TintParts( c );
	}
}

void Q_OptionListControl::Draw() {
	background.Queue();
	for ( Q_ValueList<Q_OptionItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.bullet.Queue();
		n->data.text.Draw();
	}
	if ( selected != -1 ) {
		highlight.Queue();
	}
}

void Q_OptionListControl::UpdateLayout() {
	background.UpdateLayout();
	bulletTemplate.UpdateLayout();
	highlight.UpdateLayout();
	for ( Q_ValueList<Q_OptionItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.bullet.UpdateLayout();
		n->data.text.SetFont( font );
	}
	Layout();
}

// Colours set while the list was disabled were stored by SetColor and SetTextColor without being
// shown; they reach the parts and texts here.
void Q_OptionListControl::Enable() {
	if ( disabled ) {
		disabled = false;
		TintParts( color );
		TintTexts( textColor );
	}
}

void Q_OptionListControl::Disable() {
	if ( !disabled ) {
		disabled = true;
		TintParts( secondaryColor );
		TintTexts( disabledTextColor );
	}
}

void Q_OptionListControl::SetFocus() {
	focused = true;
	Notify( NOTIFY_OPTION_LIST_FOCUS, 0 );
}

void Q_OptionListControl::KillFocus() {
	focused = false;
	Notify( NOTIFY_OPTION_LIST_FOCUS_LOST, 0 );
}

/*
================
Q_OptionListControl::ReloadTexts

Stops at the first value without a text, the remaining items unchanged and nothing laid out.
================
*/
void Q_OptionListControl::ReloadTexts( Q_TextTableHandle table ) {
	Q_TextTable *texts = table != nullptr ? table->data : nullptr;
	if ( texts == nullptr ) {
		return;
	}
	for ( Q_ValueList<Q_OptionItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		Q_String found;
		// An item's value doubles as its text id: FillFromDefinition gives AddItem the same number
		// for both.
		if ( !texts->GetText( n->data.value, found ) ) {
			return;
		}
		n->data.text.SetText( found );
	}
	Layout();
}

void Q_OptionListControl::AddItem( const Q_String &text, uint32_t value ) {
	Q_OptionItem item;
	item.value = value;
	item.text.SetFont( font );
	item.text.SetColor( disabled ? disabledTextColor : textColor );
	item.text.SetSize( textSize );
	item.text.SetHorizontalAlignment( bulletsOnLeft ? 1 : 2 );
	item.text.SetVerticalAlignment( 0 );
	item.text.SetText( text );
	// A copy, so later changes to the template do not reach it by themselves; SetBulletImage and
	// TintParts update the template and the items side by side.
	item.bullet = bulletTemplate;
	items.Append( item );
	Layout();
}

void Q_OptionListControl::FillFromDefinition() {
	Q_TextTableHandle table = GetOwnerTextTable();
	Q_TextTable		 *texts = table != nullptr ? table->data : nullptr;
	if ( texts == nullptr || definition == nullptr || definition->GetType() != CONTROL_OPTION_LIST ) {
		return;
	}
	const Q_OptionListDefinition *d = static_cast<const Q_OptionListDefinition *>( definition );
	items.Clear();
	for ( Q_ValueList<uint32_t>::Node *n = d->ItemTextIds.GetHeadNode(); n != nullptr; n = n->next ) {
		Q_String text;
		if ( !texts->GetText( n->data, text ) ) {
			// An id without a text still adds its item, which keeps item indices equal to the
			// positions in the definition's list.
			text.Clear();
		}
		AddItem( text, n->data );
	}
}

/*
================
Q_OptionListControl::SelectItem

The highlight is placed only over a render area with a size (its place is measured in pixels of the area).
================
*/
bool Q_OptionListControl::SelectItem( int32_t index ) {
	// For an empty list this is -1, so any index ends up as -1. With 5 items it is 4: a request
	// for 9 selects item 4 and one for -7 clears the selection.
	const int32_t last = static_cast<int32_t>( items.GetCount() ) - 1;
	if ( index < -1 ) {
		index = -1;
	} else if ( index > last ) {
		index = last;
	}
	const bool changed = index != selected;
	if ( Q_OptionItem *previous = const_cast<Q_OptionItem *>( selected >= 0 ? GetItem( static_cast<uint32_t>( selected ) ) : nullptr ) ) {
		previous->text.SetColor( textColor );
	}
	selected = index;
	uint32_t w = 0, h = 0;
	Q_Rasterizer::GetRenderAreaSize( w, h );
	if ( w == 0 || h == 0 ) {
		return changed;
	}
	if ( Q_OptionItem *item = const_cast<Q_OptionItem *>( index >= 0 ? GetItem( static_cast<uint32_t>( index ) ) : nullptr ) ) {
		item->text.SetColor( textColor );
		// The bullet's pixel position divided by the area size gives screen units again, and half
		// the bullet size leads to its centre. In an area 800 wide, pixel 200 and a bullet width
		// of 0.02 give 0.25 + 0.01 = 0.26, and a highlight 0.04 wide then starts at 0.24.
		const float cx = item->bullet.GetPixelX() / static_cast<float>( w ) + bulletWidth * 0.5f;
		const float cy = item->bullet.GetPixelY() / static_cast<float>( h ) + bulletHeight * 0.5f;
		highlight.SetSize( highlightWidth, highlightHeight );
		highlight.SetPosition( cx - highlightWidth * 0.5f, cy - highlightHeight * 0.5f );
	}
	if ( changed ) {
		// A cleared selection is sent as 0xFFFFFFFF, the unsigned form of -1.
		Notify( NOTIFY_OPTION_LIST_CHANGED, static_cast<uint32_t>( selected ) );
	}
	return changed;
}

void Q_OptionListControl::SetBulletsOnLeft( bool on ) {
	const uint8_t v = on ? 1 : 0;
	if ( v == bulletsOnLeft ) {
		return;
	}
	bulletsOnLeft = v;
	for ( Q_ValueList<Q_OptionItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.text.SetHorizontalAlignment( on ? 1 : 2 );
	}
	Layout();
}

void Q_OptionListControl::SetTextColor( const Q_Color &c ) {
	if ( c == textColor ) {
		return;
	}
	textColor = c;
	if ( !disabled ) {
		TintTexts( c );
	}
}

void Q_OptionListControl::SetDisabledTextColor( const Q_Color &c ) {
	if ( c == disabledTextColor ) {
		return;
	}
	disabledTextColor = c;
	if ( disabled ) {
		TintTexts( c );
	}
}

void Q_OptionListControl::SetTextSize( float size ) {
	if ( size == textSize ) {
		return;
	}
	textSize = size;
	for ( Q_ValueList<Q_OptionItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.text.SetSize( size );
	}
	Layout();
}

void Q_OptionListControl::SetBackgroundImage( int32_t index ) {
	Q_SetPartImage( background, backgroundAnimation, backgroundImage, index );
}

// The items show the template's picture: re-bound so none keeps a picture that was given back.
void Q_OptionListControl::SetBulletImage( int32_t index ) {
	if ( index == bulletImage ) {
		return;
	}
	Q_SetPartImage( bulletTemplate, bulletAnimation, bulletImage, index );
	for ( Q_ValueList<Q_OptionItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.bullet.SetAnimation( bulletAnimation );
	}
}

void Q_OptionListControl::SetHighlightImage( int32_t index ) {
	Q_SetPartImage( highlight, highlightAnimation, highlightImage, index );
}

void Q_OptionListControl::SetFont( int32_t index ) {
	if ( !Q_FontManager::SwapFont( font, fontIndex, index ) ) {
		return;
	}
	for ( Q_ValueList<Q_OptionItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.text.SetFont( font );
	}
	Layout();
}

void Q_OptionListControl::SetItemsPerColumn( int32_t count ) {
	if ( count != itemsPerColumn ) {
		itemsPerColumn = count;
		Layout();
	}
}

void Q_OptionListControl::SetGeometry( float iw, float ih, float bw, float bh, float hw, float hh, float mx, float my,
									   float cs, float rs, float bs ) {
	// Both arrays must list the settings in the same order, as they are compared index by index.
	// Testing them together means that a change of several values costs one layout and equal
	// geometry costs none.
	const float now[11] = { itemWidth, itemHeight, bulletWidth, bulletHeight, highlightWidth, highlightHeight, marginX, marginY, columnSpacing, rowSpacing, bulletSpacing };
	const float next[11] = { iw, ih, bw, bh, hw, hh, mx, my, cs, rs, bs };
	bool		changed = false;
	for ( int i = 0; i < 11; i++ ) {
		changed = changed || now[i] != next[i];
	}
	if ( !changed ) {
		return;
	}
	itemWidth = iw;
	itemHeight = ih;
	bulletWidth = bw;
	bulletHeight = bh;
	highlightWidth = hw;
	highlightHeight = hh;
	marginX = mx;
	marginY = my;
	columnSpacing = cs;
	rowSpacing = rs;
	bulletSpacing = bs;
	Layout();
}

// Finds the cell by stepping over the items before it, down a row each time and to the top of the
// next column when one is full. With 3 items per column, index 4 takes four steps: row 1, row 2,
// the top of the second column, then row 1 of that column.
bool Q_OptionListControl::GetCell( uint32_t index, Q_Rect &out ) const {
	if ( index >= items.GetCount() ) {
		return false;
	}
	float	columnX = position.x + marginX, rowY = position.y + marginY;
	int32_t row = 0;
	for ( uint32_t i = 0; i < index; i++ ) {
		row++;
		// The row was raised just before this test and is at least 1, so a count of 0 never
		// matches and the items stay in one column.
		if ( row == itemsPerColumn ) {
			columnX += itemWidth + columnSpacing;
			rowY = position.y + marginY;
			row = 0;
		} else {
			rowY += itemHeight + rowSpacing;
		}
	}
	out = Q_Rect( columnX, rowY, columnX + itemWidth, rowY + itemHeight );
	return true;
}

bool Q_OptionListControl::OnLeftButtonDown( float x, float y, uint32_t ) {
	if ( items.IsEmpty() ) {
		return false;
	}
	for ( uint32_t i = 0; i < items.GetCount(); i++ ) {
		Q_Rect cell;
		GetCell( i, cell );
		// Both edges belong to the cell, so with no spacing a point on a shared edge goes to the
		// earlier item.
		if ( x >= cell.left && x <= cell.right && y >= cell.top && y <= cell.bottom ) {
			SelectItem( static_cast<int32_t>( i ) );
			return true;
		}
	}
	return false;
}

/*
================
Q_OptionListControl::Layout

Every item in its cell; with fit to width the smallest size at which every text fits beside its bullet is
given to all texts and told to the window (the text size setting stays).
================
*/
void Q_OptionListControl::Layout() {
	if ( items.IsEmpty() ) {
		return;
	}
	// The search begins at the setting, so fitting can shrink the texts but not enlarge them. With
	// a setting of 0.03 and fits of 0.05, 0.024 and 0.028, this ends at 0.024.
	float	 s = textSize;
	uint32_t i = 0;
	for ( Q_ValueList<Q_OptionItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next, i++ ) {
		Q_OptionItem &item = n->data;
		Q_Rect		  cell;
		GetCell( i, cell );
		const float bulletY = cell.top + ( itemHeight - bulletHeight ) * 0.5f;
		float		bulletX;
		// The text is anchored on the inner side of the bullet, bulletSpacing away from it. For a
		// cell that starts at 0.10 and is 0.30 wide, with a bullet of 0.02 and a spacing of 0.01,
		// the anchor is at 0.13 with the bullet on the left and at 0.37 with it on the right.
		if ( bulletsOnLeft ) {
			item.text.SetHorizontalAlignment( 1 );
			bulletX = cell.left;
			item.text.SetPosition( cell.left + bulletWidth + bulletSpacing, cell.top + itemHeight * 0.5f );
		} else {
			item.text.SetHorizontalAlignment( 2 );
			bulletX = cell.left + itemWidth - bulletWidth;
			item.text.SetPosition( cell.left + itemWidth - bulletWidth - bulletSpacing, cell.top + itemHeight * 0.5f );
		}
		item.bullet.SetPosition( bulletX, bulletY );
		item.bullet.SetSize( bulletWidth, bulletHeight );
		// Keeps the highlight with its item when the list moves. Half the size difference centres
		// it: a bullet at 0.10 with a width of 0.02 puts a highlight 0.04 wide at 0.09.
		if ( static_cast<int32_t>( i ) == selected ) {
			highlight.SetPosition( bulletX - ( highlightWidth - bulletWidth ) * 0.5f, cell.top + ( itemHeight - highlightHeight ) * 0.5f );
			highlight.SetSize( highlightWidth, highlightHeight );
		}
		if ( fitToWidth ) {
			// The width left for the text is the same on either side. A fit of 0 or less is
			// ignored, so one such item cannot collapse the whole list.
			const float fit = item.text.FitSize( itemWidth - bulletWidth - bulletSpacing, itemHeight );
			if ( fit > 0.0f && fit < s ) {
				s = fit;
			}
		}
	}
	if ( s != textSize ) {
		for ( Q_ValueList<Q_OptionItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
			n->data.text.SetSize( s );
		}
		if ( owner != nullptr ) {
			owner->OnGroupTextSize( this, s );
		}
	}
}
