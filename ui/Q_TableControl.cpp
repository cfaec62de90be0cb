/*
 * Draws a grid of text cells under a row of captions and handles sorting, selecting, column
 * resizing and scrolling in it. LayoutColumns gives each column its x from the horizontal bar,
 * LayoutRows places the cells from those, so it goes second, and Draw queues what the layout left.
 * UpdateScrollBars decides which bars show and runs both again when that changes. Input handlers
 * alter the selection, a width or a bar position and then repeat the layout steps concerned; the
 * table takes the mouse capture itself and passes moves on to a pressed bar.
 */
#include "ui/Q_TableControl.h"

#include <algorithm>
#include <cmath>

#include "render/device/Q_Rasterizer.h"
#include "ui/Q_ControlDefinitions.h"
#include "ui/UiWindow.h"

namespace {

// Truncated towards zero; 0 for what is not a finite, representable count.
int64_t Truncated( float v ) {
	// Converting a float outside the integer's range is undefined in C++, as it is for NaN and
	// infinity, so these are stopped before the cast. Otherwise 7.9 gives 7 and -0.9 gives 0.
	if ( !std::isfinite( v ) || v <= -2.0e9f || v >= 2.0e9f ) {
		return 0;
	}
	return static_cast<int64_t>( v );
}

// A column or row scrolled out of the area gives limits that cross, for example left 0.52 and
// right 0.50; the result is then an empty rectangle instead of an inverted one.
Q_Rect ClipOrEmpty( float left, float top, float right, float bottom ) {
	if ( left > right || top > bottom ) {
		return Q_Rect( 0.0f, 0.0f, 0.0f, 0.0f );
	}
	return Q_Rect( left, top, right, bottom );
}

// The column the rows are compared by while they are sorted (the list sort takes a plain function).
uint32_t g_SortColumn = 0;

// A row made when the table had fewer columns may lack this cell; it then compares as an empty
// text, so the sort does not read past the row's cells.
const std::u16string &CellOf( const Q_TableRow *row ) {
	static const std::u16string empty;
	return g_SortColumn < row->cells.size() ? row->cells[g_SortColumn].GetText() : empty;
}

// Compares UTF-16 code units, not numbers or a language's order: "10" sorts before "9" because '1'
// is the lower unit.
int CompareRows( const Q_TableRow *a, const Q_TableRow *b ) {
	return CellOf( a ).compare( CellOf( b ) );
}

} // namespace

Q_TableControl::Q_TableControl()
	: headerHeight( 0.0f ), captionTextSize( 0.0f ), rowHeight( 0.0f ), cellTextSize( 0.0f ), textMargin( 0.0f ),
	  textInset( 0.0f ), gapPixels( 0 ), arrowWidth( 0.0f ), arrowHeight( 0.0f ), arrowMargin( 0.0f ), columnStep( false ),
	  noRowSelection( false ), headerBackgroundColor( 0xFF000000u ), separatorColor( 0xFF000000u ),
	  cellTextColor( 0xFF000000u ), selectedCellTextColor( 0xFF000000u ), highlightColor( 0xFF000000u ),
	  arrowColor( 0xFF000000u ), backgroundImage( -1 ), headerImage( -1 ), separatorImage( -1 ), highlightImage( -1 ),
	  ascendingImage( -1 ), descendingImage( -1 ), fontIndex( -1 ), backgroundHandle( nullptr ), headerHandle( nullptr ),
	  separatorHandle( nullptr ), highlightHandle( nullptr ), ascendingHandle( nullptr ), descendingHandle( nullptr ),
	  font( nullptr ), highlightShown( false ), gap( 0.0f ), resizingAllowed( true ), sortedColumn( -1 ),
	  resizedColumn( -1 ), selectedRow( -1 ), hoveredEdge( -1 ), lastX( 0.0f ), lastY( 0.0f ), firstVisibleColumn( 0 ),
	  verticalShown( false ), horizontalShown( false ), rows( 128, 128 ) {
	color = Q_Color( 0xFF000000u );
	secondaryColor = Q_Color( 0xFF000000u );
	// A bar sends the moves it wants to its owner control, so both must point here before input
	// arrives; the orientation follows from which bar it is.
	verticalBar.SetOwnerControl( this );
	horizontalBar.SetOwnerControl( this );
	verticalBar.SetVertical( true );
	horizontalBar.SetVertical( false );
}

Q_TableControl::Q_TableControl( const Q_TableControl &other ) : Q_TableControl() {
	*this = other;
}

Q_TableControl::~Q_TableControl() {
	// ReleaseResources walks the rows to take the font from their cells, so it runs while they
	// still exist.
	ReleaseResources();
	FreeRows();
}

void Q_TableControl::FreeRows() {
	// The list holds plain pointers, so the rows are deleted one by one before RemoveAll drops the
	// nodes that lead to them.
	for ( Q_List<Q_TableRow>::Node *n = rows.GetHeadNode(); n != nullptr; n = n->next ) {
		delete n->data;
	}
	rows.RemoveAll();
}

void Q_TableControl::CopyRows( const Q_TableControl &other ) {
	FreeRows();
	for ( const Q_List<Q_TableRow>::Node *n = other.rows.GetHeadNode(); n != nullptr; n = n->next ) {
		Q_TableRow *row = new Q_TableRow( *n->data );
		// The copied cells refer to the other table's font; it is taken off here, and SetFont at
		// the end of operator= gives them the one this table holds.
		for ( Q_TextLine &cell : row->cells ) {
			cell.SetFont( nullptr );
		}
		rows.Append( row );
	}
}

/*
================
Q_TableControl::operator=

Settings, columns, rows and bars; references of its own to the images and the font.
================
*/
Q_TableControl &Q_TableControl::operator=( const Q_TableControl &other ) {
	if ( this == &other ) {
		return *this;
	}
	CopyFrom( other );
	ReleaseResources();
	headerHeight = other.headerHeight;
	captionTextSize = other.captionTextSize;
	rowHeight = other.rowHeight;
	cellTextSize = other.cellTextSize;
	textMargin = other.textMargin;
	textInset = other.textInset;
	gapPixels = other.gapPixels;
	arrowWidth = other.arrowWidth;
	arrowHeight = other.arrowHeight;
	arrowMargin = other.arrowMargin;
	columnStep = other.columnStep;
	noRowSelection = other.noRowSelection;
	headerBackgroundColor = other.headerBackgroundColor;
	separatorColor = other.separatorColor;
	cellTextColor = other.cellTextColor;
	selectedCellTextColor = other.selectedCellTextColor;
	highlightColor = other.highlightColor;
	arrowColor = other.arrowColor;
	background = other.background;
	header = other.header;
	highlight = other.highlight;
	ascendingArrow = other.ascendingArrow;
	descendingArrow = other.descendingArrow;
	highlightShown = other.highlightShown;
	gap = other.gap;
	resizingAllowed = other.resizingAllowed;
	sortedColumn = other.sortedColumn;
	// A column drag is tied to the other table's mouse capture and so does not carry over.
	resizedColumn = -1;
	selectedRow = other.selectedRow;
	hoveredEdge = other.hoveredEdge;
	lastX = other.lastX;
	lastY = other.lastY;
	firstVisibleColumn = other.firstVisibleColumn;
	verticalShown = other.verticalShown;
	horizontalShown = other.horizontalShown;
	verticalBar = other.verticalBar;
	horizontalBar = other.horizontalBar;
	// The bars were assigned whole, so they are pointed at this table again; otherwise their moves
	// could go to the other one's OnScroll.
	verticalBar.SetOwnerControl( this );
	horizontalBar.SetOwnerControl( this );
	columns = other.columns;
	for ( Q_TableColumn &c : columns ) {
		c.caption.SetFont( nullptr );
		c.separator.SetAnimation( nullptr );
	}
	CopyRows( other );
	background.SetAnimation( nullptr );
	header.SetAnimation( nullptr );
	highlight.SetAnimation( nullptr );
	ascendingArrow.SetAnimation( nullptr );
	descendingArrow.SetAnimation( nullptr );
	SetBackgroundImage( other.backgroundImage );
	SetHeaderImage( other.headerImage );
	SetSeparatorImage( other.separatorImage );
	SetHighlightImage( other.highlightImage );
	SetAscendingArrowImage( other.ascendingImage );
	SetDescendingArrowImage( other.descendingImage );
	SetFont( other.fontIndex );
	return *this;
}

/*
===============================================================================

	Definition and resources

===============================================================================
*/

bool Q_TableControl::SetDefinition( Q_ElementDefinition *d ) {
	if ( !Q_Control::SetDefinition( d ) ) {
		return false;
	}
	if ( d->GetType() == CONTROL_TABLE ) {
		Q_TableDefinition *t = static_cast<Q_TableDefinition *>( d );
		if ( !verticalBar.SetDefinition( &t->VerticalScrollBar ) || !horizontalBar.SetDefinition( &t->HorizontalScrollBar ) ) {
			return false;
		}
	}
	verticalBar.SetVertical( true );
	horizontalBar.SetVertical( false );
	LayoutAll();
	return true;
}

void Q_TableControl::ApplyDefinition() {
	Q_Control::ApplyDefinition();
	verticalBar.ApplyDefinition();
	horizontalBar.ApplyDefinition();
	verticalBar.SetVertical( true );
	horizontalBar.SetVertical( false );
	if ( definition == nullptr || definition->GetType() != CONTROL_TABLE ) {
		return;
	}
	const Q_TableDefinition &d = *static_cast<const Q_TableDefinition *>( definition );
	SetHeaderHeight( d.HeaderHeight );
	// A negative size, margin or arrow measure in the definition leaves the present value alone;
	// header and row height get the same treatment inside their setters.
	if ( d.CaptionTextSize >= 0.0f ) {
		SetCaptionTextSize( d.CaptionTextSize );
	}
	SetRowHeight( d.RowHeight );
	if ( d.CellTextSize >= 0.0f ) {
		SetCellTextSize( d.CellTextSize );
	}
	SetTextMargins( d.HorizontalMargin >= 0.0f ? d.HorizontalMargin : textMargin, d.VerticalMargin >= 0.0f ? d.VerticalMargin : textInset );
	SetColumnGap( d.ColumnGap );
	SetSortArrow( d.SortArrowWidth >= 0.0f ? d.SortArrowWidth : arrowWidth, d.SortArrowHeight >= 0.0f ? d.SortArrowHeight : arrowHeight,
				  d.SortArrowMargin >= 0.0f ? d.SortArrowMargin : arrowMargin );
	columnStep = d.ColumnStepScrolling != 0;
	SetNoRowSelection( d.NoRowSelection != 0 );
	SetBackgroundImage( d.BackgroundImageId );
	SetHeaderImage( d.HeaderImageId );
	SetSeparatorImage( d.SeparatorImageId );
	SetHighlightImage( d.HighlightImageId );
	SetAscendingArrowImage( d.SortArrowUpImageId );
	SetDescendingArrowImage( d.SortArrowDownImageId );
	SetFont( d.FontId );
	// Comes after the images and the font because SetColumns hands separatorHandle and, through
	// RefreshHeaders, the font to the columns it creates. A null array counts as no columns.
	SetColumns( d.Columns, d.Columns != nullptr ? d.ColumnCount : 0 );
}

/*
================
Q_TableControl::SetColumns

Rows made for the old columns keep their cells; only the cells a row has are ever read.
================
*/
void Q_TableControl::SetColumns( const TableColumn *defs, uint32_t count ) {
	columns.clear();
	columns.resize( count );
	for ( uint32_t i = 0; i < count; i++ ) {
		Q_TableColumn &c = columns[i];
		// Keeps a pointer into the caller's array, so the definitions have to outlive these
		// columns.
		c.definition = &defs[i];
		c.captionTextId = defs[i].CaptionTextId;
		c.captionColor = defs[i].CaptionColor;
		c.sortable = defs[i].Sortable != 0;
		c.alignment = defs[i].Alignment;
		c.separator.SetAnimation( separatorHandle );
	}
	// These are indexes into the old columns and could name the wrong one, or lie past the end, in
	// the new set.
	sortedColumn = -1;
	hoveredEdge = -1;
	resizedColumn = -1;
	firstVisibleColumn = 0;
	LayoutColumns();
	RefreshHeaders();
	UpdateScrollBars();
}

void Q_TableControl::ReleaseResources() {
	HQUVANIMATION *handles[6] = { &backgroundHandle, &headerHandle, &separatorHandle, &highlightHandle, &ascendingHandle, &descendingHandle };
	for ( HQUVANIMATION *h : handles ) {
		Q_UVAnimation::Release( *h );
		*h = nullptr;
	}
	backgroundImage = headerImage = separatorImage = highlightImage = ascendingImage = descendingImage = -1;
	background.SetAnimation( nullptr );
	header.SetAnimation( nullptr );
	highlight.SetAnimation( nullptr );
	ascendingArrow.SetAnimation( nullptr );
	descendingArrow.SetAnimation( nullptr );
	// Captions and cells let go of the font before DropFont gives up the table's hold on it.
	for ( Q_TableColumn &c : columns ) {
		c.separator.SetAnimation( nullptr );
		c.caption.SetFont( nullptr );
	}
	for ( Q_List<Q_TableRow>::Node *n = rows.GetHeadNode(); n != nullptr; n = n->next ) {
		for ( Q_TextLine &cell : n->data->cells ) {
			cell.SetFont( nullptr );
		}
	}
	Q_FontManager::DropFont( font, fontIndex );
	verticalBar.ReleaseResources();
	horizontalBar.ReleaseResources();
}

void Q_TableControl::SetCurrentTime( uint32_t ms ) {
	currentTime = ms;
	background.GetAnimator().Update( ms );
	header.GetAnimator().Update( ms );
	highlight.GetAnimator().Update( ms );
	ascendingArrow.GetAnimator().Update( ms );
	descendingArrow.GetAnimator().Update( ms );
	for ( Q_TableColumn &c : columns ) {
		c.separator.GetAnimator().Update( ms );
	}
	if ( verticalShown ) {
		verticalBar.SetCurrentTime( ms );
	}
	if ( horizontalShown ) {
		horizontalBar.SetCurrentTime( ms );
	}
}

void Q_TableControl::ApplyAnimation( float at ) {
	Q_Control::ApplyAnimation( at );
	if ( definition != nullptr ) {
		// The order of this array is the order of the definition's extra colours: index 0 is the
		// cell text and index 5 the sort arrow. It starts from the present colours, and the
		// results go through the setters so that cells, separators and arrows are coloured again.
		Q_Color c[6] = { cellTextColor, selectedCellTextColor, highlightColor, separatorColor, headerBackgroundColor, arrowColor };
		for ( uint32_t i = 0; i < 6; i++ ) {
			definition->EvaluateExtraColor( i, at, c[i] );
		}
		SetCellTextColor( c[0] );
		SetSelectedCellTextColor( c[1] );
		SetHighlightColor( c[2] );
		SetSeparatorColor( c[3] );
		SetHeaderBackgroundColor( c[4] );
		SetSortArrowColor( c[5] );
	}
	verticalBar.ApplyAnimation( at );
	horizontalBar.ApplyAnimation( at );
	UpdateScrollBars();
}

void Q_TableControl::SetOwnerWindow( UiWindow *window ) {
	owner = window;
	verticalBar.SetOwnerWindow( window );
	horizontalBar.SetOwnerWindow( window );
}

void Q_TableControl::SetPosition( float x, float y ) {
	Q_Control::SetPosition( x, y );
	LayoutAll();
}

void Q_TableControl::SetSize( float w, float h ) {
	Q_Control::SetSize( w, h );
	LayoutAll();
}

void Q_TableControl::SetColor( const Q_Color &c ) {
	color = c;
	if ( !disabled ) {
		background.SetColor( c );
	}
}

void Q_TableControl::SetSecondaryColor( const Q_Color &c ) {
	secondaryColor = c;
	if ( disabled ) {
		background.SetColor( c );
	}
}

void Q_TableControl::Enable() {
	disabled = false;
	background.SetColor( color );
}

void Q_TableControl::Disable() {
	disabled = true;
	background.SetColor( secondaryColor );
}

void Q_TableControl::SetFocus() {
	focused = true;
	Notify( NOTIFY_TABLE_FOCUS, 0 );
}

void Q_TableControl::KillFocus() {
	focused = false;
	Notify( NOTIFY_TABLE_FOCUS_LOST, 0 );
}

void Q_TableControl::ReloadTexts( Q_TextTableHandle table ) {
	if ( table == nullptr ) {
		return;
	}
	RefreshHeaders();
	LayoutRows();
}

/*
===============================================================================

	Rows and cells

===============================================================================
*/

void Q_TableControl::StyleCell( Q_TextLine &cell, uint32_t column, bool selected ) const {
	cell.SetFont( font );
	cell.SetColor( selected ? selectedCellTextColor : cellTextColor );
	cell.SetSize( cellTextSize );
	// 0 centres the text on the column, 1 starts it at the left margin and 2 ends it at the right
	// margin, matching the anchor points in LayoutRows. Another value, or a cell beyond the
	// present columns, leaves the cell's alignment as it was.
	if ( column < columns.size() && columns[column].alignment >= 0 && columns[column].alignment <= 2 ) {
		cell.SetHorizontalAlignment( columns[column].alignment );
	}
	cell.SetVerticalAlignment( 0 );
}

// The row gets one cell for each present column and stays owned by the table: the returned pointer
// is good until the row is removed or the rows are cleared.
Q_TableRow *Q_TableControl::AddRow() {
	Q_TableRow *row = new Q_TableRow;
	row->cells.resize( columns.size() );
	for ( uint32_t i = 0; i < row->cells.size(); i++ ) {
		StyleCell( row->cells[i], i, false );
	}
	rows.Append( row );
	LayoutRows();
	UpdateScrollBars();
	PlaceHighlight();
	return row;
}

// Walks the list from its head, so the cost grows with the index. Null for an index out of range
// lets callers pass selectedRow even when it is -1.
Q_TableRow *Q_TableControl::GetRow( int32_t index ) const {
	if ( index < 0 || static_cast<uint32_t>( index ) >= rows.GetCount() ) {
		return nullptr;
	}
	Q_List<Q_TableRow>::Node *n = rows.GetHeadNode();
	for ( int32_t i = 0; i < index && n != nullptr; i++ ) {
		n = n->next;
	}
	return n != nullptr ? n->data : nullptr;
}

/*
================
Q_TableControl::RemoveRow

The selection stays on a row that exists: with the last row selected the one before takes it, and a
selection left past the end (the only row removed) becomes none.
================
*/
void Q_TableControl::RemoveRow( int32_t index ) {
	if ( index < 0 || static_cast<uint32_t>( index ) >= rows.GetCount() ) {
		return;
	}
	const int32_t count = static_cast<int32_t>( rows.GetCount() );
	// Moved while the list still has its old length: with three rows and row 2 both selected and
	// removed, row 1 takes the selection first.
	if ( selectedRow == count - 1 && count >= 2 ) {
		SelectRow( count - 2 );
	}
	Q_List<Q_TableRow>::Node *n = rows.GetHeadNode();
	for ( int32_t i = 0; i < index; i++ ) {
		n = n->next;
	}
	Q_TableRow *row = n->data;
	rows.Remove( n );
	delete row;
	if ( selectedRow >= static_cast<int32_t>( rows.GetCount() ) ) {
		selectedRow = -1;
	} else if ( selectedRow >= 0 ) {
		// After a selected row is removed, the next one has slid into its index and still has the
		// normal colour: with row 1 of 5 selected and removed, the former row 2 is coloured here.
		ColorRow( selectedRow, selectedCellTextColor );
	}
	LayoutRows();
	UpdateScrollBars();
	PlaceHighlight();
}

void Q_TableControl::SetCellText( uint32_t column, int32_t row, const Q_String &text ) {
	Q_TableRow *r = GetRow( row );
	if ( r == nullptr || column >= r->cells.size() ) {
		return;
	}
	r->cells[column].SetText( text );
}

bool Q_TableControl::GetCellText( uint32_t column, int32_t row, Q_String &out ) const {
	const Q_TableRow *r = GetRow( row );
	if ( r == nullptr || column >= r->cells.size() ) {
		return false;
	}
	out.AssignWide( r->cells[column].GetText().c_str() );
	return true;
}

void Q_TableControl::ColorRow( int32_t index, const Q_Color &c ) {
	if ( Q_TableRow *r = GetRow( index ) ) {
		for ( Q_TextLine &cell : r->cells ) {
			cell.SetColor( c );
		}
	}
}

void Q_TableControl::SelectRow( int32_t index ) {
	// -1 clears the selection and passes even with row selection switched off, while an index past
	// the end is ignored and clears nothing.
	if ( ( index >= 0 && noRowSelection ) || index < -1 || index >= static_cast<int32_t>( rows.GetCount() ) ) {
		return;
	}
	// The old row goes back to the normal colour first; in the other order, selecting the selected
	// row again would leave it in the normal colour.
	ColorRow( selectedRow, cellTextColor );
	selectedRow = index;
	ColorRow( selectedRow, selectedCellTextColor );
	PlaceHighlight();
}

void Q_TableControl::ClearRows() {
	if ( rows.GetCount() == 0 ) {
		return;
	}
	FreeRows();
	selectedRow = -1;
	LayoutRows();
	UpdateScrollBars();
	PlaceHighlight();
}

void Q_TableControl::SetColumnWidth( uint32_t column, float w ) {
	if ( column >= columns.size() ) {
		return;
	}
	// Dragging an edge to the left of its column's start asks for a negative width, which becomes
	// 0.
	columns[column].width = w > 0.0f ? w : 0.0f;
	LayoutColumns();
	LayoutRows();
	UpdateScrollBars();
}

// Fits the column to its widest text, caption included, plus a margin on each side: a caption of
// 0.08 and a widest cell of 0.12 with textMargin 0.01 give 0.14. Without rows the width stays as
// it is.
void Q_TableControl::AutoSizeColumn( uint32_t column ) {
	if ( rows.GetCount() == 0 || column >= columns.size() ) {
		return;
	}
	float widest = columns[column].caption.GetWidth();
	for ( const Q_List<Q_TableRow>::Node *n = rows.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( column < n->data->cells.size() ) {
			widest = std::max( widest, n->data->cells[column].GetWidth() );
		}
	}
	SetColumnWidth( column, widest + 2.0f * textMargin );
}

void Q_TableControl::SortByColumn( uint32_t column ) {
	if ( column >= columns.size() ) {
		return;
	}
	sortedColumn = static_cast<int32_t>( column );
	for ( uint32_t i = 0; i < columns.size(); i++ ) {
		// The sorted column flips its direction and the others are reset, so a first click on a
		// column sorts ascending, a second descending, and coming back to it after sorting by
		// another starts with ascending again.
		columns[i].ascending = i == column ? !columns[i].ascending : false;
	}
	if ( Q_TableRow *was = GetRow( selectedRow ) ) {
		for ( Q_TextLine &cell : was->cells ) {
			cell.SetColor( cellTextColor );
		}
	}
	// The selection is an index, which after the sort could name a different row; it is dropped,
	// not carried along.
	selectedRow = -1;
	if ( rows.GetCount() >= 2 ) {
		// The variable is shared by all tables, so it has to be set right before each Sort.
		g_SortColumn = column;
		rows.SetCompareFunction( CompareRows );
		rows.Sort( columns[column].ascending ? 1 : 0 );
		rows.ClearCompareFunction();
	}
	LayoutColumns();
	LayoutRows();
	PlaceHighlight();
}

/*
===============================================================================

	Settings

===============================================================================
*/

void Q_TableControl::SetHeaderHeight( float h ) {
	if ( h < 0.0f || h == headerHeight ) {
		return;
	}
	headerHeight = h;
	LayoutAll();
}

void Q_TableControl::SetRowHeight( float h ) {
	if ( h < 0.0f || h == rowHeight ) {
		return;
	}
	rowHeight = h;
	LayoutAll();
}

void Q_TableControl::SetColumnGap( int32_t pixels ) {
	if ( pixels == gapPixels ) {
		return;
	}
	gapPixels = pixels;
	uint32_t w = 0, h = 0;
	Q_Rasterizer::GetRenderAreaSize( w, h );
	if ( w != 0 && h != 0 ) {
		// Pixels become a fraction of the render area's width: 2 pixels at 1920 give about
		// 0.00104. While the render area has no size the former gap stays.
		gap = static_cast<float>( pixels ) / static_cast<float>( w );
	}
	LayoutColumns();
	LayoutRows();
}

void Q_TableControl::SetCaptionTextSize( float size ) {
	captionTextSize = size;
	RefreshHeaders();
}

void Q_TableControl::SetCellTextSize( float size ) {
	cellTextSize = size;
	RefreshCells();
}

void Q_TableControl::SetTextMargins( float horizontal, float vertical ) {
	textMargin = horizontal;
	textInset = vertical;
	LayoutColumns();
}

void Q_TableControl::SetSortArrow( float w, float h, float margin ) {
	arrowWidth = w;
	arrowHeight = h;
	arrowMargin = margin;
	LayoutColumns();
}

void Q_TableControl::SetNoRowSelection( bool on ) {
	if ( on == noRowSelection ) {
		return;
	}
	noRowSelection = on;
	selectedRow = -1;
	PlaceHighlight();
	RefreshCells();
}

void Q_TableControl::SetCellTextColor( const Q_Color &c ) {
	// ApplyAnimation calls this setter on each run with a definition, so the comparison spares a
	// pass over the cells when the colour stands still.
	if ( c.value != cellTextColor.value ) {
		cellTextColor = c;
		RefreshCells();
	}
}

void Q_TableControl::SetSelectedCellTextColor( const Q_Color &c ) {
	if ( c.value != selectedCellTextColor.value ) {
		selectedCellTextColor = c;
		RefreshCells();
	}
}

void Q_TableControl::SetHighlightColor( const Q_Color &c ) {
	highlightColor = c;
	PlaceHighlight();
}

void Q_TableControl::SetSeparatorColor( const Q_Color &c ) {
	separatorColor = c;
	LayoutColumns();
}

void Q_TableControl::SetHeaderBackgroundColor( const Q_Color &c ) {
	headerBackgroundColor = c;
	header.SetColor( c );
}

void Q_TableControl::SetSortArrowColor( const Q_Color &c ) {
	arrowColor = c;
	LayoutColumns();
}

// Trades one picture reference for another; a negative index acquires nothing. The index is stored
// whatever Acquire returns, since operator= uses it to acquire the same picture for a copy. The
// part that was given the old handle has to get the new one straight after, as the callers do.
void Q_TableControl::SwapImage( int32_t &index, HQUVANIMATION &handle, int32_t wanted ) {
	Q_UVAnimation::Release( handle );
	handle = nullptr;
	index = wanted;
	if ( wanted >= 0 ) {
		handle = Q_UVAnimation::Acquire( static_cast<uint32_t>( wanted ) );
	}
}

void Q_TableControl::SetBackgroundImage( int32_t index ) {
	SwapImage( backgroundImage, backgroundHandle, index );
	background.SetAnimation( backgroundHandle );
}

void Q_TableControl::SetHeaderImage( int32_t index ) {
	SwapImage( headerImage, headerHandle, index );
	header.SetAnimation( headerHandle );
}

void Q_TableControl::SetSeparatorImage( int32_t index ) {
	SwapImage( separatorImage, separatorHandle, index );
	// One handle serves the separators of all columns; SetColumns passes it to columns made later.
	for ( Q_TableColumn &c : columns ) {
		c.separator.SetAnimation( nullptr );
		c.separator.SetAnimation( separatorHandle );
	}
}

void Q_TableControl::SetHighlightImage( int32_t index ) {
	SwapImage( highlightImage, highlightHandle, index );
	highlight.SetAnimation( highlightHandle );
}

void Q_TableControl::SetAscendingArrowImage( int32_t index ) {
	SwapImage( ascendingImage, ascendingHandle, index );
	ascendingArrow.SetAnimation( ascendingHandle );
}

void Q_TableControl::SetDescendingArrowImage( int32_t index ) {
	SwapImage( descendingImage, descendingHandle, index );
	descendingArrow.SetAnimation( descendingHandle );
}

void Q_TableControl::SetFont( int32_t index ) {
	if ( !Q_FontManager::SwapFont( font, fontIndex, index ) ) {
		return;
	}
	// RefreshHeaders gives up early when the owner has no text table, so the captions get the font
	// here in any case.
	for ( Q_TableColumn &c : columns ) {
		c.caption.SetFont( font );
	}
	RefreshHeaders();
	LayoutRows();
	RefreshCells();
}

/*
===============================================================================

	Layout

===============================================================================
*/

float Q_TableControl::GetTotalColumnWidth() const {
	float total = 0.0f;
	for ( const Q_TableColumn &c : columns ) {
		// A gap follows every column, the last one too, so the scroll range leaves room for the
		// last separator.
		total += c.width + gap;
	}
	return total;
}

float Q_TableControl::GetVisibleRowsHeight() const {
	return height - headerHeight - HorizontalThickness();
}

float Q_TableControl::GetVerticalRange() const {
	// How far the rows can travel: 20 rows of 0.04 in a visible height of 0.3 give 0.5, and a bar
	// at 0.5 then shifts them up by 0.25. The result is negative when the rows leave room to
	// spare, so VerticalOffset uses it only while the bar shows.
	return static_cast<float>( rows.GetCount() ) * rowHeight - GetVisibleRowsHeight();
}

float Q_TableControl::GetHorizontalRange() const {
	return GetTotalColumnWidth() - ( width - VerticalThickness() );
}

float Q_TableControl::VerticalOffset() const {
	return verticalShown ? verticalBar.GetScrollPosition() * GetVerticalRange() : 0.0f;
}

void Q_TableControl::LayoutAll() {
	background.SetPosition( position.x, position.y + headerHeight );
	background.SetSize( width, height - headerHeight );
	header.SetPosition( position.x, position.y );
	header.SetSize( width, headerHeight );
	LayoutColumns();
	LayoutRows();
	UpdateScrollBars();
	PlaceHighlight();
}

void Q_TableControl::LayoutColumns() {
	if ( columns.empty() ) {
		return;
	}
	const float right = position.x + width;
	const float bottom = position.y + height;
	float		x = position.x - ( horizontalShown ? horizontalBar.GetScrollPosition() * GetHorizontalRange() : 0.0f );
	for ( uint32_t i = 0; i < columns.size(); i++ ) {
		Q_TableColumn &c = columns[i];
		c.x = x;
		const bool arrow = sortedColumn == static_cast<int32_t>( i ) && c.sortable;
		if ( arrow ) {
			Q_ControlPart &part = c.ascending ? ascendingArrow : descendingArrow;
			part.SetSize( arrowWidth, arrowHeight );
			part.SetPosition( x + c.width - arrowMargin - arrowWidth, position.y + headerHeight * 0.5f - arrowHeight * 0.5f );
			part.SetColor( arrowColor );
		}
		const float spanLeft = x + textMargin;
		// The arrow's room comes off the caption: for x 0.1, width 0.2, textMargin 0.01,
		// arrowMargin 0.005 and arrowWidth 0.02 the right limit is 0.26 instead of 0.29, while the
		// arrow itself starts at 0.275.
		const float spanRight = x + c.width - textMargin - ( arrow ? 2.0f * arrowMargin + arrowWidth : 0.0f );
		float		ax = x + c.width * 0.5f;
		if ( c.alignment == 1 ) {
			ax = spanLeft;
		} else if ( c.alignment == 2 ) {
			ax = spanRight;
		}
		c.caption.SetPosition( ax, position.y + headerHeight * 0.5f );
		c.caption.SetClipRect( ClipOrEmpty( std::max( spanLeft, position.x ), position.y + textInset, std::min( right, spanRight ),
											std::min( bottom, position.y + headerHeight - textInset ) ) );
		c.separator.SetPosition( x + c.width, position.y );
		c.separator.SetSize( gap, height - HorizontalThickness() );
		c.separator.SetColor( separatorColor );
		x += c.width + gap;
	}
	// The edges may have moved under a resting pointer, so the last known point is tested again.
	UpdateHoveredEdge();
}

void Q_TableControl::LayoutRows() {
	if ( columns.empty() || rows.GetCount() == 0 ) {
		return;
	}
	const float areaLeft = position.x;
	const float areaRight = position.x + width - VerticalThickness();
	const float areaTop = position.y + headerHeight;
	const float areaBottom = position.y + height - HorizontalThickness();
	float		top = areaTop - VerticalOffset();
	for ( Q_List<Q_TableRow>::Node *n = rows.GetHeadNode(); n != nullptr; n = n->next ) {
		Q_TableRow &row = *n->data;
		row.top = top;
		row.height = rowHeight;
		// SetColumns keeps old rows, so a row can have more or fewer cells than there are columns;
		// only the pairs that exist are placed.
		const uint32_t cells = static_cast<uint32_t>( std::min( row.cells.size(), columns.size() ) );
		for ( uint32_t i = 0; i < cells; i++ ) {
			const Q_TableColumn &c = columns[i];
			float				 ax = c.x + c.width * 0.5f;
			if ( c.alignment == 1 ) {
				ax = c.x + textMargin;
			} else if ( c.alignment == 2 ) {
				ax = c.x + c.width - textMargin;
			}
			Q_TextLine &cell = row.cells[i];
			cell.SetPosition( ax, top + rowHeight * 0.5f );
			cell.SetClipRect( ClipOrEmpty( std::max( c.x + textMargin, areaLeft ), std::max( top + textInset, areaTop ),
										   std::min( c.x + c.width - textMargin, areaRight ), std::min( top + rowHeight - textInset, areaBottom ) ) );
		}
		top += rowHeight;
	}
}

void Q_TableControl::RefreshHeaders() {
	Q_TextTableHandle table = GetOwnerTextTable();
	Q_TextTable		 *texts = table != nullptr ? table->data : nullptr;
	if ( texts == nullptr || columns.empty() ) {
		return;
	}
	for ( Q_TableColumn &c : columns ) {
		Q_String found;
		// The sign is tested before the cast, which would turn -1 into 4294967295.
		if ( c.captionTextId < 0 || !texts->GetText( static_cast<uint32_t>( c.captionTextId ), found ) ) {
			found.AssignWide( u"" );
		}
		c.caption.SetFont( font );
		c.caption.SetColor( c.captionColor );
		c.caption.SetSize( captionTextSize );
		if ( c.alignment >= 0 && c.alignment <= 2 ) {
			c.caption.SetHorizontalAlignment( c.alignment );
		}
		c.caption.SetVerticalAlignment( 0 );
		c.caption.SetText( found );
	}
}

void Q_TableControl::RefreshCells() {
	if ( columns.empty() || rows.GetCount() == 0 ) {
		return;
	}
	int32_t i = 0;
	for ( Q_List<Q_TableRow>::Node *n = rows.GetHeadNode(); n != nullptr; n = n->next, i++ ) {
		for ( uint32_t k = 0; k < n->data->cells.size(); k++ ) {
			StyleCell( n->data->cells[k], k, i == selectedRow );
		}
	}
}

/*
================
Q_TableControl::UpdateScrollBars

Each bar shows by what the other leaves; a bar that appears or goes changes the layout, which is then
run again.
================
*/
void Q_TableControl::UpdateScrollBars() {
	// Take height 0.50, header 0.05, 11 rows of 0.04 and columns too wide for the table. The rows
	// and header need 0.49, so at first no vertical bar shows; a horizontal bar 0.02 thick then
	// leaves 0.48, the second look turns the vertical bar on, and the horizontal bar is sized once
	// more. The number of passes is limited, so the bars cannot keep triggering each other.
	const bool v0 = verticalShown, h0 = horizontalShown;
	UpdateVerticalScrollBar();
	const bool v1 = verticalShown;
	UpdateHorizontalScrollBar();
	if ( verticalShown != v0 ) {
		UpdateHorizontalScrollBar();
	}
	if ( horizontalShown != h0 ) {
		UpdateVerticalScrollBar();
		if ( verticalShown != v1 ) {
			UpdateHorizontalScrollBar();
		}
	}
	if ( verticalShown != v0 || horizontalShown != h0 ) {
		LayoutColumns();
		LayoutRows();
		PlaceHighlight();
	}
}

void Q_TableControl::UpdateVerticalScrollBar() {
	const bool was = verticalShown;
	// Strictly less, so rows that fit exactly need no bar.
	verticalShown = height - HorizontalThickness() < static_cast<float>( rows.GetCount() ) * rowHeight + headerHeight;
	const float t = verticalBar.GetThickness();
	verticalBar.SetSize( t, height - HorizontalThickness() );
	verticalBar.SetPosition( position.x + width - t, position.y );
	// A bar that goes is put back to the start, so that it does not reappear later at an old
	// position.
	if ( was && !verticalShown ) {
		verticalBar.SetScrollPosition( 0.0f );
	}
	if ( verticalShown ) {
		uint32_t w = 0, h = 0;
		Q_Rasterizer::GetRenderAreaSize( w, h );
		const float	  range = GetVerticalRange();
		const int64_t pixels = Truncated( range * static_cast<float>( h ) );
		// One step is one pixel of travel: a range of 0.25 at a render height of 1080 is 270
		// pixels, so the step is 1/270. A range under one pixel gives a step of 0 instead of a
		// division by zero.
		verticalBar.SetStep( range > 0.0f && pixels > 0 ? 1.0f / static_cast<float>( pixels ) : 0.0f );
	}
}

void Q_TableControl::UpdateHorizontalScrollBar() {
	const bool was = horizontalShown;
	horizontalShown = GetTotalColumnWidth() > width - VerticalThickness();
	const float t = horizontalBar.GetThickness();
	horizontalBar.SetSize( width - VerticalThickness(), t );
	horizontalBar.SetPosition( position.x, position.y + height - t );
	if ( was && !horizontalShown ) {
		horizontalBar.SetScrollPosition( 0.0f );
	}
	if ( horizontalShown ) {
		uint32_t w = 0, h = 0;
		Q_Rasterizer::GetRenderAreaSize( w, h );
		const float	  range = GetHorizontalRange();
		const int64_t pixels = Truncated( range * static_cast<float>( w ) );
		horizontalBar.SetStep( range > 0.0f && pixels > 0 ? 1.0f / static_cast<float>( pixels ) : 0.0f );
	}
}

/*
================
Q_TableControl::PlaceHighlight

A row cut at the visible area's top or bottom shows only the matching slice of its picture.
================
*/
void Q_TableControl::PlaceHighlight() {
	// highlightShown keeps its old value here, which does no harm because Draw tests the selection
	// itself.
	if ( noRowSelection || selectedRow < 0 ) {
		return;
	}
	const float areaTop = position.y + headerHeight;
	const float areaBottom = areaTop + GetVisibleRowsHeight();
	const float top = areaTop + static_cast<float>( selectedRow ) * rowHeight - VerticalOffset();
	const float h = rowHeight;
	if ( !( top < areaBottom && top + h > areaTop ) ) {
		highlightShown = false;
		return;
	}
	highlightShown = true;
	// With areaTop 0.15, rowHeight 0.04, row 3 and an offset of 0.13 the row runs from 0.14 to
	// 0.18, so its upper quarter lies behind the header and is cut off.
	highlight.PlaceCutToRows( position.x, top, width - VerticalThickness(), h, areaTop, areaBottom );
	highlight.SetColor( highlightColor );
}

void Q_TableControl::UpdateLayout() {
	background.UpdateLayout();
	header.UpdateLayout();
	highlight.UpdateLayout();
	ascendingArrow.UpdateLayout();
	descendingArrow.UpdateLayout();
	for ( Q_TableColumn &c : columns ) {
		c.separator.UpdateLayout();
		c.caption.SetSize( c.caption.GetSize() );
		c.caption.SetFont( c.caption.GetFont() );
	}
	for ( Q_List<Q_TableRow>::Node *n = rows.GetHeadNode(); n != nullptr; n = n->next ) {
		for ( Q_TextLine &cell : n->data->cells ) {
			cell.SetSize( cell.GetSize() );
			cell.SetFont( cell.GetFont() );
		}
	}
	verticalBar.UpdateLayout();
	horizontalBar.UpdateLayout();
	LayoutColumns();
}

void Q_TableControl::Draw() {
	background.Queue();
	header.Queue();
	if ( !noRowSelection && selectedRow >= 0 && highlightShown ) {
		highlight.Queue();
	}
	const float right = position.x + width;
	const float bottom = position.y + height;
	const float headerBottom = position.y + headerHeight;
	for ( uint32_t i = 0; i < columns.size(); i++ ) {
		Q_TableColumn &c = columns[i];
		const float	   columnRight = c.x + c.width;
		if ( columnRight < position.x || c.x + textMargin > right ) {
			continue;
		}
		c.caption.Draw();
		if ( sortedColumn == static_cast<int32_t>( i ) && c.sortable && 2.0f * arrowMargin + arrowWidth < c.width ) {
			Q_ControlPart &part = c.ascending ? ascendingArrow : descendingArrow;
			const float	   ax = columnRight - arrowMargin - arrowWidth;
			if ( ax >= position.x && ax + arrowWidth <= right ) {
				part.Queue();
			}
		}
		for ( Q_List<Q_TableRow>::Node *n = rows.GetHeadNode(); n != nullptr; n = n->next ) {
			const Q_TableRow &row = *n->data;
			// A rough test only: it drops rows that lie wholly behind or above the header or below
			// the table, and the cell's clip rectangle cuts those that are partly visible.
			if ( i < row.cells.size() && row.top + textInset <= bottom && row.top + row.height >= headerBottom ) {
				n->data->cells[i].Draw();
			}
		}
		if ( columnRight < right ) {
			c.separator.Queue();
		}
	}
	if ( verticalShown ) {
		verticalBar.Draw();
	}
	if ( horizontalShown ) {
		horizontalBar.Draw();
	}
}

/*
===============================================================================

	Pointer and keys

===============================================================================
*/

int32_t Q_TableControl::FindColumnEdge( float x, float y ) const {
	if ( y < position.y || y > position.y + height || columns.empty() ) {
		return -1;
	}
	// Goes from the right so that, where grab zones overlap, the later column wins: a column
	// shrunk to width 0 can then be pulled open again. The zone spans the gap and a textMargin on
	// both sides, so an edge at 0.300 with gap 0.002 and margin 0.005 is grabbed between 0.295 and
	// 0.307.
	for ( int32_t i = static_cast<int32_t>( columns.size() ) - 1; i >= 0; i-- ) {
		const float edge = columns[i].x + columns[i].width;
		const float from = std::max( edge - textMargin, position.x );
		const float to = std::min( edge + gap + textMargin, position.x + width );
		if ( x > from && x < to ) {
			return i;
		}
	}
	return -1;
}

void Q_TableControl::UpdateHoveredEdge() {
	const int32_t edge = FindColumnEdge( lastX, lastY );
	// Entering and leaving are notified once each; passing from one edge straight to another only
	// changes the index. The index is stored before Notify, so a receiver that comes back to the
	// table meets the new state.
	if ( edge != -1 && hoveredEdge == -1 ) {
		hoveredEdge = edge;
		Notify( NOTIFY_TABLE_EDGE_ENTER, 0 );
	} else if ( edge == -1 && hoveredEdge != -1 ) {
		hoveredEdge = -1;
		Notify( NOTIFY_TABLE_EDGE_LEAVE, 0 );
	} else {
		hoveredEdge = edge;
	}
}

bool Q_TableControl::OnABar( float x, float y ) const {
	return ( verticalShown && verticalBar.HitTest( x, y ) ) || ( horizontalShown && horizontalBar.HitTest( x, y ) );
}

/*
================
Q_TableControl::SelectRowAtY

Nothing lies under the pointer with a row height of 0 or less.
================
*/
void Q_TableControl::SelectRowAtY( float y ) {
	if ( !( rowHeight > 0.0f ) ) {
		return;
	}
	// With offset 0.06, y 0.20, position.y 0.10, headerHeight 0.05 and rowHeight 0.04 this is 0.11
	// / 0.04 = 2.75, so row 2.
	const int64_t index = Truncated( ( VerticalOffset() + y - position.y - headerHeight ) / rowHeight );
	if ( index == selectedRow ) {
		return;
	}
	if ( index >= -1 && index < static_cast<int64_t>( rows.GetCount() ) ) {
		SelectRow( static_cast<int32_t>( index ) );
	}
	// Also sent for a click below the last row, which leaves the selection as it was; a click on
	// the selected row has returned before this.
	Notify( NOTIFY_TABLE_ROW_CLICKED, 0 );
}

bool Q_TableControl::OnLeftButtonDown( float x, float y, uint32_t modifiers ) {
	Q_ScrollBarControl *bar = verticalShown && verticalBar.HitTest( x, y ) ? &verticalBar : horizontalShown && horizontalBar.HitTest( x, y ) ? &horizontalBar :
																																			   nullptr;
	if ( bar != nullptr ) {
		bar->OnLeftButtonDown( x, y, modifiers );
		// The table, not the bar, ends up with the capture; OnMouseMove and OnLeftButtonUp pass
		// the events on.
		if ( owner != nullptr ) {
			owner->SetCapture( this );
		}
		return true;
	}
	if ( BelowHorizontalBarTop( y ) ) {
		return true;
	}
	// Tested before the header and the rows because an edge can be grabbed over the table's whole
	// height, not only beside the captions.
	if ( resizingAllowed && hoveredEdge != -1 ) {
		resizedColumn = hoveredEdge;
		if ( owner != nullptr ) {
			owner->SetCapture( this );
		}
		return true;
	}
	if ( y < position.y + headerHeight ) {
		for ( uint32_t i = 0; i < columns.size(); i++ ) {
			// Columns run from left to right, so the first one ending beyond x is the one pressed.
			if ( columns[i].x + columns[i].width > x ) {
				if ( columns[i].sortable ) {
					SortByColumn( i );
				}
				break;
			}
		}
		return true;
	}
	if ( !noRowSelection ) {
		SelectRowAtY( y );
	}
	return true;
}

void Q_TableControl::OnMouseMove( float x, float y, uint32_t modifiers ) {
	// The order matters: a running resize or a pressed bar keeps the pointer even when it strays
	// over something else, and hovering is looked at only when neither is active.
	if ( resizedColumn >= 0 && static_cast<uint32_t>( resizedColumn ) < columns.size() ) {
		// Measured from the column's present left edge: x 0.37 with the column at 0.25 gives a
		// width of 0.12.
		SetColumnWidth( static_cast<uint32_t>( resizedColumn ), x - columns[resizedColumn].x );
		return;
	}
	if ( verticalShown && verticalBar.IsPressed() ) {
		verticalBar.OnMouseMove( x, y, modifiers );
		return;
	}
	if ( horizontalShown && horizontalBar.IsPressed() ) {
		horizontalBar.OnMouseMove( x, y, modifiers );
		return;
	}
	if ( OnABar( x, y ) || BelowHorizontalBarTop( y ) ) {
		return;
	}
	lastX = x;
	lastY = y;
	UpdateHoveredEdge();
}

void Q_TableControl::OnLeftButtonUp( float x, float y, uint32_t modifiers ) {
	resizedColumn = -1;
	// Passed on without a hit test, since a drag may end anywhere.
	if ( verticalShown ) {
		verticalBar.OnLeftButtonUp( x, y, modifiers );
	}
	if ( horizontalShown ) {
		horizontalBar.OnLeftButtonUp( x, y, modifiers );
	}
	if ( owner != nullptr && owner->GetCapture() == this ) {
		owner->ReleaseCapture();
	}
}

/*
================
Q_TableControl::OnLeftDoubleClick

A double click on a caption does no more than its first click (which sorted): it activates no row.
================
*/
bool Q_TableControl::OnLeftDoubleClick( float x, float y, uint32_t ) {
	if ( OnABar( x, y ) || BelowHorizontalBarTop( y ) ) {
		return false;
	}
	if ( hoveredEdge != -1 ) {
		AutoSizeColumn( static_cast<uint32_t>( hoveredEdge ) );
		return true;
	}
	if ( noRowSelection || y < position.y + headerHeight ) {
		return true;
	}
	SelectRowAtY( y );
	if ( selectedRow >= 0 ) {
		Notify( NOTIFY_TABLE_ROW_ACTIVATED, 0 );
	}
	return true;
}

void Q_TableControl::OnMouseWheel( int32_t amount ) {
	if ( !verticalShown ) {
		return;
	}
	// Each unit of a positive amount is one StepBack, towards the first row, and each unit of a
	// negative one a StepForward; the loops count amount towards 0, so at most one of them runs.
	for ( ; amount > 0; amount-- ) {
		verticalBar.StepBack();
	}
	for ( ; amount < 0; amount++ ) {
		verticalBar.StepForward();
	}
}

bool Q_TableControl::IsRowOutOfView( int32_t index ) const {
	const float areaTop = position.y + headerHeight;
	const float top = areaTop + static_cast<float>( index ) * rowHeight - VerticalOffset();
	return top < areaTop || top + rowHeight > areaTop + GetVisibleRowsHeight();
}

// Moves the vertical bar by one row's share of the range (direction -1 back, +1 on).
void Q_TableControl::ScrollRowIntoView( float direction ) {
	if ( !verticalShown || !( rowHeight > 0.0f ) ) {
		return;
	}
	// For 20 rows of 0.04 in a visible height of 0.3, 7 fit whole and 13 are hidden, so a call
	// moves the bar by 1/13. With nothing hidden the return below also keeps the division from
	// meeting a zero.
	const int64_t fit = Truncated( GetVisibleRowsHeight() / rowHeight );
	const int64_t hidden = static_cast<int64_t>( rows.GetCount() ) - fit;
	if ( hidden <= 0 ) {
		return;
	}
	const float p = verticalBar.GetScrollPosition() + direction / static_cast<float>( hidden );
	verticalBar.SetScrollPosition( std::clamp( p, 0.0f, 1.0f ) );
	LayoutColumns();
	LayoutRows();
	PlaceHighlight();
}

void Q_TableControl::OnUpArrowKey( uint32_t ) {
	if ( selectedRow < 0 ) {
		verticalBar.StepBack();
		return;
	}
	if ( selectedRow == 0 ) {
		return;
	}
	SelectRow( selectedRow - 1 );
	// The selection moves first; the view follows only if the new row is cut or hidden.
	if ( IsRowOutOfView( selectedRow ) ) {
		ScrollRowIntoView( -1.0f );
	}
}

void Q_TableControl::OnDownArrowKey( uint32_t ) {
	if ( selectedRow < 0 ) {
		verticalBar.StepForward();
		return;
	}
	if ( selectedRow + 1 >= static_cast<int32_t>( rows.GetCount() ) ) {
		return;
	}
	SelectRow( selectedRow + 1 );
	if ( IsRowOutOfView( selectedRow ) ) {
		ScrollRowIntoView( 1.0f );
	}
}

void Q_TableControl::OnHomeKey( uint32_t ) {
	if ( noRowSelection || selectedRow < 0 || rows.GetCount() < 2 ) {
		return;
	}
	// SelectRow places the highlight by the old scroll position, hence the second PlaceHighlight
	// below, once the bar has moved.
	SelectRow( 0 );
	if ( verticalShown ) {
		verticalBar.SetScrollPosition( 0.0f );
	}
	LayoutColumns();
	LayoutRows();
	PlaceHighlight();
}

void Q_TableControl::OnEndKey( uint32_t ) {
	if ( noRowSelection || selectedRow < 0 || rows.GetCount() < 2 ) {
		return;
	}
	SelectRow( static_cast<int32_t>( rows.GetCount() ) - 1 );
	if ( verticalShown ) {
		verticalBar.SetScrollPosition( 1.0f );
	}
	LayoutColumns();
	LayoutRows();
	PlaceHighlight();
}

bool Q_TableControl::OnReturnKey( uint32_t ) {
	if ( noRowSelection || selectedRow < 0 ) {
		return false;
	}
	Notify( NOTIFY_TABLE_ROW_ACTIVATED, 0 );
	return true;
}

void Q_TableControl::OnLeftArrowKey( uint32_t ) {
	// The step comes back through OnScroll, so with columnStep on it moves by one whole column.
	if ( horizontalShown ) {
		horizontalBar.StepBack();
	}
}

void Q_TableControl::OnRightArrowKey( uint32_t ) {
	if ( horizontalShown ) {
		horizontalBar.StepForward();
	}
}

/*
================
Q_TableControl::OnScroll

With column-step scrolling the horizontal bar moves by whole columns: its arrows step one column, a
drag of its thumb changes nothing.
================
*/
void Q_TableControl::OnScroll( Q_Scrollable &bar, int32_t mode, float value ) {
	if ( &bar == &verticalBar || !columnStep ) {
		Q_Control::OnScroll( bar, mode, value );
	} else {
		const int32_t before = firstVisibleColumn;
		if ( mode == SCROLL_FORWARD && firstVisibleColumn < static_cast<int32_t>( columns.size() ) - 1 ) {
			firstVisibleColumn++;
		} else if ( mode == SCROLL_BACK && firstVisibleColumn > 0 ) {
			firstVisibleColumn--;
		}
		if ( firstVisibleColumn != before ) {
			float offset = 0.0f;
			for ( int32_t i = 0; i < firstVisibleColumn; i++ ) {
				offset += columns[i].width + gap;
			}
			const float range = GetTotalColumnWidth() - ( width - VerticalThickness() );
			// With widths 0.1, 0.3 and 0.2, no gap and a view of 0.4 the range is 0.2. One step
			// forward gives offset 0.1 and position 0.5, and LayoutColumns shifts by 0.5 * 0.2,
			// which puts column 1 at the left edge. A second step gives 0.4 / 0.2, cut to 1.
			bar.SetScrollPosition( range > 0.0f ? std::clamp( offset / range, 0.0f, 1.0f ) : 0.0f );
		}
	}
	LayoutColumns();
	LayoutRows();
	PlaceHighlight();
}
