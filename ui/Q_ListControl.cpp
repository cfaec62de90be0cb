/*
 * Runs a scrolling text list in which items own the text, value, colour and selection, and a
 * second list of display lines is derived from them, one per item or several when wrapping.
 * Changes of content or geometry end in Refresh, which rebuilds the lines, decides on the scroll
 * bars and places what is visible; scrolling only repeats the placing. Draw shows the page that
 * starts at firstVisibleLine. Mouse input is offered to the bars first, then turned into a row
 * through firstLineY and lineHeight. Selection needs line and item indexes to agree, so it is
 * switched off while wrapped.
 */
#include "ui/Q_ListControl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/Q_ControlDefinitions.h"
#include "ui/UiWindow.h"
#include "ui/WindowManager.h"

namespace {

// Either of the two lowest bits is enough: modifiers of 1, 2 or 3 give true, 4 gives false.
bool Ctrl( uint32_t modifiers ) {
	return ( modifiers & 0x3u ) != 0;
}

// Truncated towards zero; 0 for what is not a finite, representable count.
int64_t Truncated( float v ) {
	// Converting a float outside the integer's range is undefined in C++, and dividing by a tiny
	// line height can produce such values. In range, 2.9 gives 2 and -0.5 gives 0.
	if ( !std::isfinite( v ) || v <= -2.0e9f || v >= 2.0e9f ) {
		return 0;
	}
	return static_cast<int64_t>( v );
}

} // namespace

// The image and font indexes start at -1, which the setters read as "none", so the first real
// index counts as a change. With linesPerPage at 0, PlaceLines and Draw handle no lines until a
// Refresh has run.
Q_ListControl::Q_ListControl()
	: backgroundHandle( nullptr ), highlightHandle( nullptr ), scrollBarOnLeft( false ), wrapped( false ),
	  selectOnHover( false ), multipleSelection( false ), textColor( 0xFF000000u ), disabledTextColor( 0xFF000000u ),
	  selectedTextColor( 0xFF000000u ), itemBackgroundColor( 0xFF000000u ), horizontalMargin( 0.0f ),
	  verticalMargin( 0.0f ), textSize( 0.0f ), lineHeight( 0.0f ), horizontalAlignment( 1 ), verticalAlignment( 0 ),
	  backgroundImage( -1 ), highlightImage( -1 ), fontIndex( -1 ), font( nullptr ), verticalRange( 0.0f ),
	  visibleTextWidth( 0.0f ), linesPerPage( 0 ), firstVisibleLine( 0 ), firstLineY( 0.0f ), verticalShown( false ),
	  horizontalShown( false ), buttonHeld( false ), widestLine( 0.0f ), listTopOffset( 0.0f ), maxListHeight( 0.0f ),
	  dragSelection( false ) {
	items.Init( 8, 32 );
	lines.Init( 8, 32 );
	color = Q_Color( 0xFF000000u );
	secondaryColor = Q_Color( 0xFF000000u );
	verticalBar.SetOwnerControl( this );
	horizontalBar.SetOwnerControl( this );
	verticalBar.SetVertical( true );
	horizontalBar.SetVertical( false );
}

// Runs the default constructor first because the assignment releases what the object holds, and
// needs null handles and -1 indexes to start from.
Q_ListControl::Q_ListControl( const Q_ListControl &other ) : Q_ListControl() {
	*this = other;
}

Q_ListControl::~Q_ListControl() {
	ReleaseResources();
}

/*
================
Q_ListControl::operator=

Settings, items, lines and bars; references of its own to the images and the font.
================
*/
Q_ListControl &Q_ListControl::operator=( const Q_ListControl &other ) {
	// Without this check, self-assignment would release the images and font and reset their
	// indexes to -1 before reading them back as the source's.
	if ( this == &other ) {
		return *this;
	}
	CopyFrom( other );
	// Besides giving up the old references, this sets the own indexes to -1, so the setters at the
	// end see a change and acquire references for this object.
	ReleaseResources();
	background = other.background;
	verticalBar = other.verticalBar;
	horizontalBar = other.horizontalBar;
	// Set again after the bars are assigned, so that they belong to this control whatever the copy
	// brought over.
	verticalBar.SetOwnerControl( this );
	horizontalBar.SetOwnerControl( this );
	items = other.items;
	lines = other.lines;
	scrollBarOnLeft = other.scrollBarOnLeft;
	wrapped = other.wrapped;
	selectOnHover = other.selectOnHover;
	multipleSelection = other.multipleSelection;
	textColor = other.textColor;
	disabledTextColor = other.disabledTextColor;
	selectedTextColor = other.selectedTextColor;
	itemBackgroundColor = other.itemBackgroundColor;
	horizontalMargin = other.horizontalMargin;
	verticalMargin = other.verticalMargin;
	textSize = other.textSize;
	lineHeight = other.lineHeight;
	horizontalAlignment = other.horizontalAlignment;
	verticalAlignment = other.verticalAlignment;
	verticalRange = other.verticalRange;
	visibleTextWidth = other.visibleTextWidth;
	linesPerPage = other.linesPerPage;
	firstVisibleLine = other.firstVisibleLine;
	firstLineY = other.firstLineY;
	verticalShown = other.verticalShown;
	horizontalShown = other.horizontalShown;
	widestLine = other.widestLine;
	listTopOffset = other.listTopOffset;
	maxListHeight = other.maxListHeight;
	dragSelection = other.dragSelection;
	// The copied texts and highlights may still point to the source's font and animation, for
	// which this object holds no reference. They are cleared before the setters hand out its own.
	for ( Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.text.SetFont( nullptr );
		n->data.highlight.SetAnimation( nullptr );
	}
	for ( Q_ValueList<Q_TextLine>::Node *n = lines.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.SetFont( nullptr );
	}
	background.SetAnimation( nullptr );
	SetBackgroundImage( other.backgroundImage );
	SetHighlightImage( other.highlightImage );
	// Comes last because its Refresh rebuilds the lines from the finished items. When the source
	// has no font the index is still -1, SetFont returns at once, and the copied layout values
	// stand.
	SetFont( other.fontIndex );
	return *this;
}

bool Q_ListControl::SetDefinition( Q_ElementDefinition *d ) {
	if ( !Q_Control::SetDefinition( d ) ) {
		return false;
	}
	// The cast rests on this check: list and combo definitions share Q_ListDefinition. Another
	// type is still accepted but leaves the definitions of the bars alone.
	if ( d->GetType() == CONTROL_LIST || d->GetType() == CONTROL_COMBO ) {
		Q_ListDefinition *l = static_cast<Q_ListDefinition *>( d );
		if ( !verticalBar.SetDefinition( &l->VerticalScrollBar ) || !horizontalBar.SetDefinition( &l->HorizontalScrollBar ) ) {
			return false;
		}
	}
	// A bar's direction follows from its role here, so it is set again after a definition has
	// reached the bar.
	verticalBar.SetVertical( true );
	horizontalBar.SetVertical( false );
	Refresh();
	return true;
}

void Q_ListControl::ApplyDefinition() {
	Q_Control::ApplyDefinition();
	verticalBar.ApplyDefinition();
	horizontalBar.ApplyDefinition();
	verticalBar.SetVertical( true );
	horizontalBar.SetVertical( false );
	// The items are created with the settings of the moment. The setters further down pass a
	// changed size, alignment, image or font on to items that already exist, so filling first
	// loses nothing.
	FillFromDefinition();
	if ( definition == nullptr || ( definition->GetType() != CONTROL_LIST && definition->GetType() != CONTROL_COMBO ) ) {
		Refresh();
		return;
	}
	const Q_ListDefinition &d = *static_cast<const Q_ListDefinition *>( definition );
	SetScrollBarOnLeft( d.ScrollBarOnLeft != 0 );
	SetWrapped( d.WrappedText != 0 );
	selectOnHover = d.SelectOnHover != 0;
	multipleSelection = d.MultipleSelection != 0;
	SetMargins( d.HorizontalMargin, d.VerticalMargin );
	SetTextSize( d.TextSize );
	SetLineHeight( d.LineHeight );
	SetHorizontalAlignment( d.HorizontalAlignment );
	SetVerticalAlignment( d.VerticalAlignment );
	SetBackgroundImage( d.BackgroundImageId );
	SetHighlightImage( d.HighlightImageId );
	SetFont( d.FontId );
	Refresh();
}

void Q_ListControl::ReleaseResources() {
	Q_UVAnimation::Release( backgroundHandle );
	Q_UVAnimation::Release( highlightHandle );
	// Handles and indexes are cleared together. The setters compare indexes only, so an index left
	// behind would make them skip acquiring the same image again.
	backgroundHandle = highlightHandle = nullptr;
	backgroundImage = highlightImage = -1;
	background.SetAnimation( nullptr );
	for ( Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.highlight.SetAnimation( nullptr );
		n->data.text.SetFont( nullptr );
	}
	for ( Q_ValueList<Q_TextLine>::Node *n = lines.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.SetFont( nullptr );
	}
	Q_FontManager::DropFont( font, fontIndex );
	verticalBar.ReleaseResources();
	horizontalBar.ReleaseResources();
}

void Q_ListControl::SetCurrentTime( uint32_t ms ) {
	currentTime = ms;
	background.GetAnimator().Update( ms );
	for ( Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.highlight.GetAnimator().Update( ms );
	}
	if ( verticalShown ) {
		verticalBar.SetCurrentTime( ms );
	}
	if ( horizontalShown ) {
		horizontalBar.SetCurrentTime( ms );
	}
}

void Q_ListControl::ApplyAnimation( float at ) {
	Q_Control::ApplyAnimation( at );
	if ( definition != nullptr ) {
		// Seeded with the present colours, so a slot that is not written keeps its colour. The
		// order is fixed by the index passed on: 0 text, 1 disabled text, 2 selected text, 3 item
		// background.
		Q_Color c[4] = { textColor, disabledTextColor, selectedTextColor, itemBackgroundColor };
		for ( uint32_t i = 0; i < 4; i++ ) {
			definition->EvaluateExtraColor( i, at, c[i] );
		}
		SetTextColor( c[0] );
		SetDisabledTextColor( c[1] );
		SetSelectedTextColor( c[2] );
		SetItemBackgroundColor( c[3] );
	}
	verticalBar.ApplyAnimation( at );
	horizontalBar.ApplyAnimation( at );
	Refresh();
}

void Q_ListControl::SetOwnerWindow( UiWindow *window ) {
	owner = window;
	verticalBar.SetOwnerWindow( window );
	horizontalBar.SetOwnerWindow( window );
}

void Q_ListControl::SetPosition( float x, float y ) {
	Q_Control::SetPosition( x, y );
	background.SetPosition( x, GetListTop() );
	Refresh();
}

void Q_ListControl::SetSize( float w, float h ) {
	Q_Control::SetSize( w, h );
	background.SetSize( w, GetVisibleHeight() );
	Refresh();
}

void Q_ListControl::SetColor( const Q_Color &c ) {
	// Both background colours are stored at any time, but only the one for the present state is
	// applied. Enable and Disable switch between them.
	color = c;
	if ( !disabled ) {
		background.SetColor( c );
	}
}

void Q_ListControl::SetSecondaryColor( const Q_Color &c ) {
	secondaryColor = c;
	if ( disabled ) {
		background.SetColor( c );
	}
}

void Q_ListControl::Enable() {
	if ( !disabled ) {
		return;
	}
	disabled = false;
	background.SetColor( color );
	int32_t i = 0;
	for ( Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next, i++ ) {
		n->data.text.SetColor( n->data.ownColor );
		n->data.highlight.SetColor( itemBackgroundColor );
		// Unwrapped, line i shows item i and can take back that item's own colour. Wrapped lines
		// cannot be traced to an item by index, so they get the general text colour below.
		if ( !wrapped ) {
			if ( Q_TextLine *l = LineAt( i ) ) {
				l->SetColor( n->data.ownColor );
			}
		}
	}
	if ( wrapped ) {
		for ( Q_ValueList<Q_TextLine>::Node *n = lines.GetHeadNode(); n != nullptr; n = n->next ) {
			n->data.SetColor( textColor );
		}
	}
}

void Q_ListControl::Disable() {
	if ( disabled ) {
		return;
	}
	disabled = true;
	background.SetColor( secondaryColor );
	for ( Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.highlight.SetColor( secondaryColor );
		n->data.text.SetColor( disabledTextColor );
	}
	for ( Q_ValueList<Q_TextLine>::Node *n = lines.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.SetColor( disabledTextColor );
	}
}

void Q_ListControl::SetFocus() {
	focused = true;
	Notify( NOTIFY_LIST_FOCUS, 0 );
}

void Q_ListControl::KillFocus() {
	focused = false;
	Notify( NOTIFY_LIST_FOCUS_LOST, 0 );
}

float Q_ListControl::GetVisibleHeight() const {
	// A maximum of 0 means the list keeps its set height. Otherwise it shrinks to its content up
	// to the maximum: with lines of 20, no horizontal bar and a maximum of 100, three lines give
	// 60 and eight give 100.
	if ( maxListHeight == 0.0f ) {
		return height;
	}
	const float content = static_cast<float>( lines.GetCount() ) * lineHeight + HorizontalThickness();
	return content < maxListHeight ? content : maxListHeight;
}

float Q_ListControl::VisibleTextHeight() const {
	return GetVisibleHeight() - 2.0f * verticalMargin - HorizontalThickness();
}

void Q_ListControl::GetTextArea( float &left, float &top, float &right, float &bottom ) const {
	// The vertical bar takes its room from the side it stands on. Margins wider than the control
	// can leave left beyond right, which UpdateClipRects checks for.
	left = position.x + horizontalMargin + ( scrollBarOnLeft ? VerticalThickness() : 0.0f );
	right = position.x + width - horizontalMargin - ( scrollBarOnLeft ? 0.0f : VerticalThickness() );
	top = GetListTop() + verticalMargin;
	bottom = GetListTop() + GetVisibleHeight() - verticalMargin - HorizontalThickness();
}

bool Q_ListControl::HitTest( float x, float y ) const {
	const float top = GetListTop();
	return x >= position.x && x <= position.x + width && y >= top && y <= top + GetVisibleHeight();
}

bool Q_ListControl::IntersectsRect( float left, float top, float right, float bottom ) const {
	const float t = GetListTop();
	// True only when the whole list lies inside the rectangle. A list from x 10 to 110 against a
	// rectangle from 0 to 100 gives false although they overlap.
	return left <= position.x && position.x + width <= right && top <= t && t + GetVisibleHeight() <= bottom;
}

Q_ListItem *Q_ListControl::ItemAt( int32_t index ) {
	return const_cast<Q_ListItem *>( static_cast<const Q_ListControl *>( this )->ItemAt( index ) );
}

const Q_ListItem *Q_ListControl::ItemAt( int32_t index ) const {
	// The sign is tested before the cast, since a negative index would turn into a huge unsigned
	// one. Access walks from the head, so calling this for each item in a loop costs quadratic
	// time. The pointer lasts only as long as the item stays in the list.
	if ( index < 0 || static_cast<uint32_t>( index ) >= items.GetCount() ) {
		return nullptr;
	}
	const Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode();
	for ( int32_t i = 0; i < index && n != nullptr; i++ ) {
		n = n->next;
	}
	return n != nullptr ? &n->data : nullptr;
}

Q_TextLine *Q_ListControl::LineAt( int32_t index ) {
	// The index counts display lines. It names the same row as an item index only while the list
	// is not wrapped.
	if ( index < 0 || static_cast<uint32_t>( index ) >= lines.GetCount() ) {
		return nullptr;
	}
	Q_ValueList<Q_TextLine>::Node *n = lines.GetHeadNode();
	for ( int32_t i = 0; i < index && n != nullptr; i++ ) {
		n = n->next;
	}
	return n != nullptr ? &n->data : nullptr;
}

/*
===============================================================================

	Items

===============================================================================
*/

void Q_ListControl::Clear() {
	items.Clear();
	if ( !batching ) {
		Refresh();
	}
}

void Q_ListControl::EndItems() {
	// While batching is set, Clear and AddItem change the items only, and the lines keep showing
	// the earlier content until this Refresh. Adding 500 items then costs one layout instead of
	// 500. RemoveItem, SetItem and SetItemColor refresh regardless.
	batching = false;
	Refresh();
}

int32_t Q_ListControl::AddItem( const Q_String &text, int32_t value ) {
	return AddItem( text, textColor, value );
}

int32_t Q_ListControl::AddItem( const Q_String &text, const Q_Color &c, int32_t value ) {
	Q_ListItem item;
	item.value = value;
	item.text.SetFont( font );
	item.text.SetSize( textSize );
	item.text.SetHorizontalAlignment( horizontalAlignment );
	item.text.SetVerticalAlignment( verticalAlignment );
	item.text.SetText( text );
	// The item's own colour is kept apart from the one shown, so an item added while the list is
	// disabled appears in the disabled colour and gets its own back in Enable.
	item.ownColor = c;
	item.text.SetColor( disabled ? disabledTextColor : c );
	item.highlight.SetColor( disabled ? secondaryColor : itemBackgroundColor );
	item.highlight.SetAnimation( highlightHandle );
	items.Append( item );
	if ( !batching ) {
		Refresh();
	}
	return static_cast<int32_t>( items.GetCount() ) - 1;
}

bool Q_ListControl::RemoveItem( int32_t index ) {
	if ( index < 0 || static_cast<uint32_t>( index ) >= items.GetCount() ) {
		return false;
	}
	Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode();
	for ( int32_t i = 0; i < index; i++ ) {
		n = n->next;
	}
	// Items after the removed one move down by one index. The selection flag is part of the item
	// and goes with it, without a notification from here.
	items.RemoveNode( n );
	Refresh();
	return true;
}

bool Q_ListControl::SetItem( int32_t index, const Q_String &text, int32_t value ) {
	Q_ListItem *item = ItemAt( index );
	if ( item == nullptr ) {
		return false;
	}
	item->text.SetText( text );
	item->value = value;
	Refresh();
	return true;
}

bool Q_ListControl::GetItemText( int32_t index, Q_String &out ) const {
	const Q_ListItem *item = ItemAt( index );
	if ( item == nullptr ) {
		return false;
	}
	out.AssignWide( item->text.GetText().c_str() );
	return true;
}

bool Q_ListControl::SetItemColor( int32_t index, const Q_Color &c ) {
	Q_ListItem *item = ItemAt( index );
	if ( item == nullptr ) {
		return false;
	}
	item->ownColor = c;
	item->text.SetColor( c );
	// The lines hold their own copies of the item texts, so the new colour reaches the screen only
	// through the rebuild.
	Refresh();
	return true;
}

bool Q_ListControl::SetItemData( int32_t index, uint32_t datum ) {
	// Refused while wrapped, as is GetItemData. The datum is stored apart from value, which
	// ReloadTexts uses as a text id.
	Q_ListItem *item = wrapped ? nullptr : ItemAt( index );
	if ( item == nullptr ) {
		return false;
	}
	item->data = datum;
	return true;
}

bool Q_ListControl::GetItemData( int32_t index, uint32_t &out ) const {
	const Q_ListItem *item = wrapped ? nullptr : ItemAt( index );
	if ( item == nullptr ) {
		return false;
	}
	out = item->data;
	return true;
}

void Q_ListControl::FillFromDefinition() {
	Q_TextTableHandle table = GetOwnerTextTable();
	Q_TextTable		 *texts = table != nullptr ? table->data : nullptr;
	if ( texts == nullptr || definition == nullptr ||
		 ( definition->GetType() != CONTROL_LIST && definition->GetType() != CONTROL_COMBO ) ) {
		return;
	}
	// Reached only with a text table and a list or combo definition, so otherwise the existing
	// items stay. If the definition names no texts, the old lines remain until the Refresh at the
	// end of ApplyDefinition.
	items.Clear();
	const Q_ListDefinition *d = static_cast<const Q_ListDefinition *>( definition );
	for ( const Q_ValueList<uint32_t>::Node *n = d->ItemTextIds.GetHeadNode(); n != nullptr; n = n->next ) {
		Q_String found;
		if ( !texts->GetText( n->data, found ) ) {
			// A missing text still yields an item, an empty one, so item indexes keep matching the
			// order in the definition. The id is stored as the item's value so that ReloadTexts
			// can look it up again.
			found.AssignWide( u"" );
		}
		AddItem( found, textColor, static_cast<int32_t>( n->data ) );
	}
}

/*
================
Q_ListControl::ReloadTexts

All or nothing shown: the texts are set up to the first missing one, the list laid out only when none was.
================
*/
void Q_ListControl::ReloadTexts( Q_TextTableHandle table ) {
	Q_TextTable *texts = table != nullptr ? table->data : nullptr;
	if ( texts == nullptr ) {
		return;
	}
	for ( Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		Q_String found;
		// An item with a negative value has no text id and ends the pass as well. Items before it
		// already hold their new text, which appears with the next Refresh, whatever causes it.
		if ( n->data.value < 0 || !texts->GetText( static_cast<uint32_t>( n->data.value ), found ) ) {
			return;
		}
		n->data.text.SetText( found );
	}
	Refresh();
}

/*
===============================================================================

	Layout

===============================================================================
*/

void Q_ListControl::Refresh() {
	// Each bar takes room the other direction needs, so the layout starts with both hidden and
	// adds them as the content demands.
	verticalShown = horizontalShown = false;
	RebuildLines();
	if ( wrapped ) {
		UpdateVerticalScrollBar();
		// The bar narrows the text, which can break into more lines, so wrapping is done again at
		// the reduced width.
		if ( verticalShown ) {
			RebuildLines();
		}
	} else {
		const bool v0 = verticalShown;
		UpdateVerticalScrollBar();
		const bool h0 = horizontalShown;
		UpdateHorizontalScrollBar();
		if ( verticalShown != v0 ) {
			UpdateHorizontalScrollBar();
		}
		// A horizontal bar lowers the height left for text. Five lines of 20 fit exactly into 100,
		// but with a bar 16 thick only 84 remain, and the vertical bar is needed after all.
		if ( horizontalShown != h0 ) {
			UpdateVerticalScrollBar();
		}
	}
	UpdateScrollRanges();
	// PlaceLines works the value out again from the bar's scroll position. The reset counts when
	// it returns early, for a list without lines or without a line height.
	firstVisibleLine = 0;
	UpdateClipRects();
	PlaceLines();
	// Comes after the bars are settled, because with a maximum height the visible height depends
	// on the line count and on the horizontal bar.
	background.SetSize( width, GetVisibleHeight() );
}

void Q_ListControl::RebuildLines() {
	// Whatever was set on a line alone is lost here, so a lasting change has to be made on the
	// item as well. ShowItem writes both for this reason.
	lines.Clear();
	widestLine = 0.0f;
	if ( !wrapped ) {
		for ( Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
			lines.Append( n->data.text );
			widestLine = std::max( widestLine, n->data.text.GetWidth() );
		}
		return;
	}
	const float				maxWidth = width - 2.0f * horizontalMargin - VerticalThickness();
	std::vector<Q_TextLine> wrappedLines;
	for ( Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		// The vector is reused from item to item, so the loop relies on this call replacing its
		// contents rather than adding to them.
		n->data.text.WrapIntoLines( maxWidth, wrappedLines );
		for ( const Q_TextLine &l : wrappedLines ) {
			lines.Append( l );
			widestLine = std::max( widestLine, l.GetWidth() );
		}
	}
}

void Q_ListControl::UpdateVerticalScrollBar() {
	const uint32_t count = lines.GetCount();
	const float	   visible = VisibleTextHeight();
	// Content that fits exactly gets no bar.
	if ( static_cast<float>( count ) * lineHeight > visible ) {
		verticalShown = true;
		// With a line height of 0 or less this is reached only when the visible height is
		// negative. The test keeps the division below from running.
		if ( !( lineHeight > 0.0f ) ) {
			linesPerPage = 0;
		} else {
			const float	   q = visible / lineHeight;
			const int64_t  whole = Truncated( q );
			// Rounds up so that a last line only partly in view is counted: 90 / 20 is 4.5 and
			// gives 5, while 80 / 20 stays 4. A negative height gives 0.
			const uint32_t pages = static_cast<uint32_t>( std::max<int64_t>( 0, whole + ( q - static_cast<float>( whole ) > 0.0f ? 1 : 0 ) ) );
			linesPerPage = std::min( pages, count );
		}
	} else {
		verticalShown = false;
		linesPerPage = count;
	}
	const float t = verticalBar.GetThickness();
	verticalBar.SetSize( t, GetVisibleHeight() - HorizontalThickness() );
	verticalBar.SetPosition( scrollBarOnLeft ? position.x : position.x + width - t, GetListTop() );
}

void Q_ListControl::UpdateHorizontalScrollBar() {
	// Wrapped text never scrolls sideways. At a width of 200, margins of 5 and a vertical bar of
	// 16, 174 remain, so a widest line of 180 brings up the bar.
	horizontalShown = !wrapped && width - 2.0f * horizontalMargin - VerticalThickness() < widestLine;
	const float t = horizontalBar.GetThickness();
	horizontalBar.SetSize( width - VerticalThickness(), t );
	horizontalBar.SetPosition( position.x + ( scrollBarOnLeft ? VerticalThickness() : 0.0f ), GetListTop() + GetVisibleHeight() - t );
}

void Q_ListControl::UpdateScrollRanges() {
	verticalRange = 0.0f;
	if ( verticalShown ) {
		const float range = static_cast<float>( lines.GetCount() ) * lineHeight - VisibleTextHeight();
		if ( range > 0.0f && linesPerPage != lines.GetCount() ) {
			verticalRange = range;
			// The scroll position is a fraction of the range, so this makes one step move one
			// line. With 20 lines of 20 and 100 visible, the range is 300 and the step 20 / 300.
			verticalBar.SetStep( lineHeight / range );
		}
	}
	visibleTextWidth = 0.0f;
	if ( horizontalShown ) {
		const float w = width - 2.0f * horizontalMargin - VerticalThickness();
		if ( w > 0.0f ) {
			visibleTextWidth = w;
			// Measured against the visible width, while PlaceLines applies the position to the
			// hidden width. With a line height of 20, 200 visible and a widest line of 500, a step
			// is 0.1 of 300, so 30.
			horizontalBar.SetStep( lineHeight / w );
		}
	}
}

void Q_ListControl::UpdateClipRects() {
	float l, t, r, b;
	GetTextArea( l, t, r, b );
	// Written as a negation so that a NaN edge is refused too. The texts then keep the clip
	// rectangle they had.
	if ( !( l <= r && t <= b ) ) {
		return;
	}
	const Q_Rect area( l, t, r, b );
	for ( Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.text.SetClipRect( area );
	}
	for ( Q_ValueList<Q_TextLine>::Node *n = lines.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.SetClipRect( area );
	}
}

void Q_ListControl::PlaceLines() {
	if ( linesPerPage == 0 || !( lineHeight > 0.0f ) ) {
		return;
	}
	const float top = GetListTop() + verticalMargin;
	if ( !verticalShown ) {
		firstVisibleLine = 0;
		firstLineY = top;
	} else {
		const float offset = verticalBar.GetScrollPosition() * ( static_cast<float>( lines.GetCount() ) * lineHeight - VisibleTextHeight() );
		firstLineY = top - offset;
		// a whole number of lines stays whole through the rounding of the offset
		const int64_t first = Truncated( offset / lineHeight + 1e-4f );
		firstVisibleLine = static_cast<uint32_t>( std::clamp<int64_t>( first, 0, static_cast<int64_t>( lines.GetCount() ) ) );
	}
	const float hOffset = horizontalShown ? horizontalBar.GetScrollPosition() * ( widestLine - visibleTextWidth ) : 0.0f;
	const float vt = VerticalThickness();
	float		ax = 0.0f;
	// Picks the x the text is aligned to: 0 is the centre, 1 the left edge, 2 the right edge of
	// the room beside the bar. Other values leave it at 0.
	switch ( horizontalAlignment ) {
		case 0: ax = position.x - hOffset + ( width - vt ) * 0.5f + ( scrollBarOnLeft ? vt : 0.0f ); break;
		case 1: ax = position.x - hOffset + horizontalMargin + ( scrollBarOnLeft ? vt : 0.0f ); break;
		case 2: ax = position.x - hOffset + width - horizontalMargin - ( scrollBarOnLeft ? 0.0f : vt ); break;
		default: break;
	}
	const float j = static_cast<float>( firstVisibleLine );
	float		ay = 0.0f;
	switch ( verticalAlignment ) {
		case 0: ay = firstLineY + ( j + 0.5f ) * lineHeight; break;
		case 1: ay = firstLineY + j * lineHeight; break;
		case 2: ay = firstLineY + ( j + 1.0f ) * lineHeight; break;
		default: break;
	}
	Q_ValueList<Q_TextLine>::Node *n = lines.GetHeadNode();
	for ( uint32_t i = 0; i < firstVisibleLine && n != nullptr; i++ ) {
		n = n->next;
	}
	// Only this page gets new positions; lines outside it keep old ones. Draw must therefore walk
	// the same range, from firstVisibleLine for linesPerPage lines.
	for ( uint32_t k = 0; k < linesPerPage && n != nullptr; k++, n = n->next ) {
		n->data.SetPosition( ax, verticalAlignment >= 0 && verticalAlignment <= 2 ? ay : 0.0f );
		ay += lineHeight;
	}
	PlaceHighlights();
}

/*
================
Q_ListControl::PlaceHighlights

A row cut at the text area's top or bottom shows only the matching slice of its picture.
================
*/
void Q_ListControl::PlaceHighlights() {
	if ( items.GetCount() == 0 || !( lineHeight > 0.0f ) ) {
		return;
	}
	float areaLeft, areaTop, areaRight, areaBottom;
	GetTextArea( areaLeft, areaTop, areaRight, areaBottom );
	// The picture spans the row up to the bar and ignores the horizontal margins, unlike the text.
	const float rowWidth = width - VerticalThickness();
	const float rowLeft = position.x + ( scrollBarOnLeft ? VerticalThickness() : 0.0f );
	int32_t		i = 0;
	for ( Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next, i++ ) {
		if ( !n->data.selected ) {
			continue;
		}
		Q_ControlPart &part = n->data.highlight;
		const float	   top = firstLineY + static_cast<float>( i ) * lineHeight;
		const float	   h = lineHeight;
		if ( top + h < areaTop || top > areaBottom ) {
			// A row out of view is shrunk to nothing rather than skipped, or its picture would
			// keep the place it had before scrolling.
			part.SetSize( 0.0f, 0.0f );
			continue;
		}
		part.PlaceCutToRows( rowLeft, top, rowWidth, h, areaTop, areaBottom );
	}
}

void Q_ListControl::UpdateLayout() {
	background.UpdateLayout();
	for ( Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		// Hands each text its present size and font again without rebuilding the lines, so line
		// breaks and widestLine remain those of the last Refresh.
		n->data.text.SetSize( textSize );
		n->data.text.SetFont( n->data.text.GetFont() );
		n->data.highlight.UpdateLayout();
	}
	for ( Q_ValueList<Q_TextLine>::Node *n = lines.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.SetSize( textSize );
		n->data.SetFont( n->data.GetFont() );
	}
	verticalBar.UpdateLayout();
	horizontalBar.UpdateLayout();
}

void Q_ListControl::Draw() {
	// Works from back to front: background, highlights, text, then the bars. Highlights are left
	// out while wrapped, because an item's index then no longer tells its row.
	background.Queue();
	if ( !wrapped ) {
		Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode();
		for ( uint32_t i = 0; i < firstVisibleLine && n != nullptr; i++ ) {
			n = n->next;
		}
		for ( uint32_t k = 0; k < linesPerPage && n != nullptr; k++, n = n->next ) {
			if ( n->data.selected ) {
				n->data.highlight.Queue();
			}
		}
	}
	Q_ValueList<Q_TextLine>::Node *l = lines.GetHeadNode();
	for ( uint32_t i = 0; i < firstVisibleLine && l != nullptr; i++ ) {
		l = l->next;
	}
	for ( uint32_t k = 0; k < linesPerPage && l != nullptr; k++, l = l->next ) {
		l->data.Draw();
	}
	if ( verticalShown ) {
		verticalBar.Draw();
	}
	if ( horizontalShown ) {
		horizontalBar.Draw();
	}
}

void Q_ListControl::OnScroll( Q_Scrollable &bar, int32_t mode, float value ) {
	Q_Control::OnScroll( bar, mode, value );
	// Scrolling changes no text or size, so placing is enough. Both bars end up here, and
	// PlaceLines reads the position of each again.
	PlaceLines();
}

/*
===============================================================================

	Selection

===============================================================================
*/

void Q_ListControl::ShowItem( int32_t index, const Q_Color &c ) {
	if ( Q_ListItem *item = ItemAt( index ) ) {
		// The item keeps the colour through the next rebuild, and the line shows it now. Each is
		// needed for its own part.
		item->text.SetColor( c );
	}
	if ( Q_TextLine *l = LineAt( index ) ) {
		l->SetColor( c );
	}
}

void Q_ListControl::SelectItem( int32_t index ) {
	if ( wrapped || index < 0 || static_cast<uint32_t>( index ) >= items.GetCount() ) {
		return;
	}
	// A single-selection list drops the old selection first; with multiple selection the item is
	// added to it. No notification is sent here: the callers decide which one fits.
	if ( !multipleSelection ) {
		int32_t i = 0;
		for ( Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next, i++ ) {
			if ( n->data.selected ) {
				n->data.selected = false;
				ShowItem( i, n->data.ownColor );
			}
		}
	}
	ItemAt( index )->selected = true;
	ShowItem( index, selectedTextColor );
	// Unselected rows are passed over when highlights are placed, so a newly selected one has no
	// current position until this runs.
	PlaceHighlights();
}

void Q_ListControl::DeselectItem( int32_t index ) {
	Q_ListItem *item = wrapped ? nullptr : ItemAt( index );
	if ( item == nullptr ) {
		return;
	}
	item->selected = false;
	ShowItem( index, item->ownColor );
	PlaceHighlights();
}

void Q_ListControl::DeselectAll() {
	if ( wrapped ) {
		return;
	}
	int32_t i = 0;
	for ( Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next, i++ ) {
		if ( n->data.selected ) {
			n->data.selected = false;
			ShowItem( i, n->data.ownColor );
		}
	}
	PlaceHighlights();
}

bool Q_ListControl::IsItemSelected( int32_t index ) const {
	const Q_ListItem *item = wrapped ? nullptr : ItemAt( index );
	return item != nullptr && item->selected;
}

int32_t Q_ListControl::GetSelection() const {
	int32_t i = 0;
	for ( const Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next, i++ ) {
		if ( n->data.selected ) {
			// With several items selected, the lowest index is returned; -1 means none. The flags
			// are read even while wrapped, so a selection made before wrapping is still reported.
			return i;
		}
	}
	return -1;
}

uint32_t Q_ListControl::GetSelectedCount() const {
	uint32_t count = 0;
	for ( const Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		count += n->data.selected ? 1 : 0;
	}
	return count;
}

bool Q_ListControl::GetSelectedText( Q_String &out ) const {
	// Without a selection the index is -1, which GetItemText refuses, so the result is false and
	// out stays as it was.
	return GetItemText( GetSelection(), out );
}

void Q_ListControl::SetSelection( int32_t index ) {
	if ( wrapped ) {
		return;
	}
	const int32_t last = static_cast<int32_t>( items.GetCount() ) - 1;
	// Clamped to -1 up to the last item: with five items, 12 becomes 4 and -5 becomes -1. In an
	// empty list last is -1 itself, so any index means "none".
	index = index < -1 ? -1 : ( index > last ? last : index );
	// Read before DeselectAll wipes the flags. Comparing with it afterwards keeps the call silent
	// when the same item is chosen again or nothing was selected to clear.
	const int32_t before = GetSelection();
	DeselectAll();
	if ( index > -1 ) {
		SelectItem( index );
		if ( GetSelection() != before ) {
			Notify( NOTIFY_LIST_SELECTION_CHANGED, 0 );
		}
	} else if ( before != -1 ) {
		Notify( NOTIFY_LIST_SELECTION_CLEARED, 0 );
	}
}

/*
================
Q_ListControl::SelectAtPoint

Nothing is under the pointer with a line height of 0 or less.
================
*/
void Q_ListControl::SelectAtPoint( float y, bool toggle ) {
	// The end is measured from the list's top without the scroll offset, so it lies inside the
	// view only when the content is shorter than the list. A click below three rows of 20 clears
	// the selection, and the notification goes out even if nothing was selected.
	const float end = GetListTop() + verticalMargin + static_cast<float>( items.GetCount() ) * lineHeight;
	if ( y > end || !( lineHeight > 0.0f ) ) {
		DeselectAll();
		Notify( NOTIFY_LIST_SELECTION_CLEARED, 0 );
		return;
	}
	// With firstLineY 150 above the text top, a click 30 below the top gives 180 / 20, so row 9.
	// Truncation goes towards zero, so a point up to one line above row 0 still gives row 0.
	const int64_t index = Truncated( ( y - firstLineY ) / lineHeight );
	if ( index < 0 || index >= static_cast<int64_t>( items.GetCount() ) ) {
		return;
	}
	const int32_t i = static_cast<int32_t>( index );
	if ( toggle ) {
		if ( IsItemSelected( i ) ) {
			DeselectItem( i );
		} else {
			SelectItem( i );
		}
		Notify( NOTIFY_LIST_SELECTION_CHANGED, 0 );
		return;
	}
	// Stays silent when the row is already the only selection, which matters because hovering and
	// dragging call this on every move. With several rows selected, a plain click goes on and
	// reduces them to this one.
	if ( IsItemSelected( i ) && ( !multipleSelection || GetSelectedCount() <= 1 ) ) {
		return;
	}
	DeselectAll();
	SelectItem( i );
	Notify( NOTIFY_LIST_SELECTION_CHANGED, 0 );
}

/*
===============================================================================

	Input

===============================================================================
*/

bool Q_ListControl::BelowHorizontalBarTop( float y ) const {
	// Only y counts, so the whole strip from the bar's top downwards is covered, including the
	// corner beside the bar.
	return horizontalShown && y >= horizontalBar.GetY();
}

bool Q_ListControl::IsOnScrollBar( float x, float y ) const {
	if ( items.GetCount() == 0 ) {
		return false;
	}
	return ( verticalShown && verticalBar.HitTest( x, y ) ) || ( horizontalShown && ( horizontalBar.HitTest( x, y ) || BelowHorizontalBarTop( y ) ) );
}

bool Q_ListControl::IsScrollBarDragging() const {
	return ( verticalShown && verticalBar.IsPressed() ) || ( horizontalShown && horizontalBar.IsPressed() );
}

bool Q_ListControl::OnLeftButtonDown( float x, float y, uint32_t modifiers ) {
	if ( items.GetCount() == 0 ) {
		return false;
	}
	if ( verticalShown && verticalBar.HitTest( x, y ) ) {
		verticalBar.OnLeftButtonDown( x, y, modifiers );
		if ( owner != nullptr ) {
			// With the capture, moves and the button release keep coming to this control after the
			// pointer has left the bar.
			owner->SetCapture( this );
		}
		return true;
	}
	if ( !wrapped && horizontalShown && horizontalBar.HitTest( x, y ) ) {
		horizontalBar.OnLeftButtonDown( x, y, modifiers );
		if ( owner != nullptr ) {
			owner->SetCapture( this );
		}
		return true;
	}
	// The click counts as handled but selects nothing: wrapped lists have no selection, and the
	// strip beside the horizontal bar belongs to no row.
	if ( wrapped || BelowHorizontalBarTop( y ) ) {
		return true;
	}
	if ( dragSelection ) {
		buttonHeld = true;
	}
	SelectAtPoint( y, multipleSelection && Ctrl( modifiers ) );
	return true;
}

void Q_ListControl::OnLeftButtonUp( float x, float y, uint32_t modifiers ) {
	if ( items.GetCount() == 0 ) {
		return;
	}
	// Each shown bar hears of the release wherever the pointer is, since a drag often ends away
	// from the bar.
	if ( verticalShown ) {
		verticalBar.OnLeftButtonUp( x, y, modifiers );
	}
	if ( horizontalShown ) {
		horizontalBar.OnLeftButtonUp( x, y, modifiers );
	}
	buttonHeld = false;
	// Only a capture held by this control is released; one held by another control stays.
	if ( owner != nullptr && owner->GetCapture() == this ) {
		owner->ReleaseCapture();
	}
}

void Q_ListControl::OnMouseMove( float x, float y, uint32_t modifiers ) {
	if ( items.GetCount() == 0 ) {
		return;
	}
	if ( verticalShown ) {
		// The pressed bar is asked before any hit test, so that a drag goes on when the pointer
		// slips off it.
		if ( verticalBar.IsPressed() ) {
			verticalBar.OnMouseMove( x, y, modifiers );
			return;
		}
		if ( verticalBar.HitTest( x, y ) ) {
			return;
		}
	}
	// Stands after the vertical bar's part because a wrapped list still scrolls that way, but has
	// neither a horizontal bar nor a selection.
	if ( wrapped ) {
		return;
	}
	if ( horizontalShown ) {
		if ( horizontalBar.IsPressed() ) {
			horizontalBar.OnMouseMove( x, y, modifiers );
			return;
		}
		if ( horizontalBar.HitTest( x, y ) || BelowHorizontalBarTop( y ) ) {
			return;
		}
	}
	if ( ( buttonHeld || selectOnHover ) && HitTest( x, y ) ) {
		// Passing false makes dragging and hovering move the selection to the row under the
		// pointer rather than extend it, even with multiple selection.
		SelectAtPoint( y, false );
	}
}

bool Q_ListControl::OnLeftDoubleClick( float x, float y, uint32_t ) {
	if ( wrapped || multipleSelection || IsOnScrollBar( x, y ) || BelowHorizontalBarTop( y ) ) {
		return false;
	}
	SelectAtPoint( y, false );
	// A double click below the last row has just cleared the selection, so nothing is activated,
	// yet the click still counts as handled.
	if ( GetSelection() >= 0 ) {
		Notify( NOTIFY_LIST_ITEM_ACTIVATED, 0 );
	}
	return true;
}

void Q_ListControl::OnMouseWheel( int32_t amount ) {
	if ( !verticalShown ) {
		return;
	}
	// The sign gives the direction and the size the number of steps: 3 steps back three times, -2
	// forward twice.
	for ( ; amount > 0; amount-- ) {
		verticalBar.StepBack();
	}
	for ( ; amount < 0; amount++ ) {
		verticalBar.StepForward();
	}
}

bool Q_ListControl::OnReturnKey( uint32_t ) {
	// With multiple selection, or nothing selected, the key is reported as not handled and
	// activates nothing.
	if ( !multipleSelection && GetSelection() >= 0 ) {
		Notify( NOTIFY_LIST_ITEM_ACTIVATED, 0 );
		return true;
	}
	return false;
}

void Q_ListControl::OnLeftArrowKey( uint32_t ) {
	if ( horizontalShown ) {
		horizontalBar.StepBack();
		PlaceLines();
	}
}

void Q_ListControl::OnRightArrowKey( uint32_t ) {
	if ( horizontalShown ) {
		horizontalBar.StepForward();
		PlaceLines();
	}
}

void Q_ListControl::OnCopyKey() {
	Q_String text;
	// Without a selection an empty text is copied, so the clipboard does not keep its earlier
	// content. With several items selected only the first is copied.
	if ( !GetSelectedText( text ) ) {
		text.AssignWide( u"" );
	}
	WindowManager::CopyTextToClipboard( text );
}

/*
===============================================================================

	Settings

===============================================================================
*/

void Q_ListControl::SetTextColor( const Q_Color &c ) {
	// This return does more than save time: past it, an enabled list overwrites each item's own
	// colour, so colours given through AddItem or SetItemColor last only while the value is
	// unchanged.
	if ( c.value == textColor.value ) {
		return;
	}
	textColor = c;
	if ( disabled ) {
		return;
	}
	for ( Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.ownColor = c;
		n->data.text.SetColor( c );
	}
	for ( Q_ValueList<Q_TextLine>::Node *n = lines.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.SetColor( c );
	}
}

void Q_ListControl::SetDisabledTextColor( const Q_Color &c ) {
	if ( c.value == disabledTextColor.value ) {
		return;
	}
	disabledTextColor = c;
	if ( !disabled ) {
		return;
	}
	// The items' own colours are left alone, since Enable reads them to restore the texts.
	for ( Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.text.SetColor( c );
	}
	for ( Q_ValueList<Q_TextLine>::Node *n = lines.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.SetColor( c );
	}
}

void Q_ListControl::SetSelectedTextColor( const Q_Color &c ) {
	if ( c.value == selectedTextColor.value ) {
		return;
	}
	selectedTextColor = c;
	const int32_t first = GetSelection();
	if ( first >= 0 ) {
		ShowItem( first, c );
	}
}

void Q_ListControl::SetItemBackgroundColor( const Q_Color &c ) {
	if ( c.value == itemBackgroundColor.value ) {
		return;
	}
	itemBackgroundColor = c;
	// A disabled list shows its highlights in the secondary colour, so the new one is only stored
	// and applied by Enable.
	if ( disabled ) {
		return;
	}
	for ( Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.highlight.SetColor( c );
	}
}

void Q_ListControl::SetTextSize( float size ) {
	if ( size == textSize ) {
		return;
	}
	textSize = size;
	for ( Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.text.SetSize( size );
	}
	// Only the items were given the new size. The rebuild passes it to the lines and measures
	// their widths and breaks again.
	Refresh();
}

void Q_ListControl::SetHorizontalAlignment( int32_t a ) {
	if ( a == horizontalAlignment ) {
		return;
	}
	horizontalAlignment = a;
	// Other values are stored but not given to the texts, and PlaceLines then uses 0 for the
	// coordinate. Placing is enough here, because alignment changes neither widths nor line
	// breaks.
	if ( a >= 0 && a <= 2 ) {
		for ( Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
			n->data.text.SetHorizontalAlignment( a );
		}
		for ( Q_ValueList<Q_TextLine>::Node *n = lines.GetHeadNode(); n != nullptr; n = n->next ) {
			n->data.SetHorizontalAlignment( a );
		}
	}
	PlaceLines();
}

void Q_ListControl::SetVerticalAlignment( int32_t a ) {
	if ( a == verticalAlignment ) {
		return;
	}
	verticalAlignment = a;
	if ( a >= 0 && a <= 2 ) {
		for ( Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
			n->data.text.SetVerticalAlignment( a );
		}
		for ( Q_ValueList<Q_TextLine>::Node *n = lines.GetHeadNode(); n != nullptr; n = n->next ) {
			n->data.SetVerticalAlignment( a );
		}
	}
	PlaceLines();
}

void Q_ListControl::SetBackgroundImage( int32_t index ) {
	if ( index == backgroundImage ) {
		return;
	}
	Q_UVAnimation::Release( backgroundHandle );
	backgroundHandle = nullptr;
	// Recorded even if no handle comes back, so the same index is not tried again until another
	// one, or ReleaseResources, has come between.
	backgroundImage = index;
	if ( index >= 0 ) {
		backgroundHandle = Q_UVAnimation::Acquire( static_cast<uint32_t>( index ) );
	}
	background.SetAnimation( backgroundHandle );
}

void Q_ListControl::SetHighlightImage( int32_t index ) {
	if ( index == highlightImage ) {
		return;
	}
	Q_UVAnimation::Release( highlightHandle );
	highlightHandle = nullptr;
	highlightImage = index;
	if ( index >= 0 ) {
		highlightHandle = Q_UVAnimation::Acquire( static_cast<uint32_t>( index ) );
	}
	for ( Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		// Cleared first so that the part goes through a change even if the new handle has the same
		// value as the old one.
		n->data.highlight.SetAnimation( nullptr );
		n->data.highlight.SetAnimation( highlightHandle );
	}
}

void Q_ListControl::SetFont( int32_t index ) {
	// On success the old font has already been released while items and lines still name it. The
	// loop and Refresh replace those handles, so nothing may measure or draw text in between.
	if ( !Q_FontManager::SwapFont( font, fontIndex, index ) ) {
		return;
	}
	for ( Q_ValueList<Q_ListItem>::Node *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.text.SetFont( font );
	}
	Refresh();
}

void Q_ListControl::SetLineHeight( float h ) {
	// Like the other layout setters, this refreshes only on a change, so applying a definition
	// with the same values again does not lay out the list once per setting.
	if ( h != lineHeight ) {
		lineHeight = h;
		Refresh();
	}
}

void Q_ListControl::SetMargins( float horizontal, float vertical ) {
	if ( horizontal != horizontalMargin || vertical != verticalMargin ) {
		horizontalMargin = horizontal;
		verticalMargin = vertical;
		Refresh();
	}
}

void Q_ListControl::SetWrapped( bool on ) {
	if ( on != wrapped ) {
		wrapped = on;
		Refresh();
	}
}

void Q_ListControl::SetScrollBarOnLeft( bool on ) {
	if ( on != scrollBarOnLeft ) {
		scrollBarOnLeft = on;
		Refresh();
	}
}

void Q_ListControl::SetMaxListHeight( float h ) {
	// Setting 0 returns the list to its fixed height.
	if ( h != maxListHeight ) {
		maxListHeight = h;
		Refresh();
	}
}
