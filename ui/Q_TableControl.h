/*
 * Declares a table control that keeps its columns in a vector and its rows in a list, with each
 * row holding its own text cells. Mouse, key and scroll overrides work on shared state such as the
 * selected row, the sorted and resized columns and the hovered edge. Private helpers split the
 * follow-up work into laying out columns and rows, refreshing headers and cells, and updating the
 * scroll bars. Columns, rows and cells refer to each other by index, so a change to either
 * container affects the meaning of stored indices.
 */
#ifndef UI_Q_TABLECONTROL_H
#define UI_Q_TABLECONTROL_H

#include <vector>

#include "base/Q_List.h"
#include "ui/Q_Control.h"
#include "ui/Q_ControlPart.h"
#include "ui/Q_InterfaceResources.h"
#include "ui/Q_ScrollBarControl.h"
#include "ui/Q_TextLine.h"

struct TableColumn;

/*
===============================================================================

	Q_TableControl

	Rows of text cells under a header of column captions. A click on a
	sortable caption sorts the rows by that column, toggling the direction;
	a column's right edge can be dragged to resize it or double-clicked to
	fit its texts. One row can be selected by click or keys and activated
	by double click or Return. A vertical and a horizontal scroll bar show
	while the rows or the columns do not fit. Reports 22 (a click chose
	another row), 23 (row activated), 24 and 25 (the pointer entered and
	left a column edge) and 26, 27 (focus gained and lost).

===============================================================================
*/

struct Q_TableColumn {
	// Borrowed pointer: the struct has no destructor to release it, and copying a column copies
	// only the address. The definition therefore has to outlive every column that refers to it.
	const TableColumn *definition = nullptr;
	int32_t			   captionTextId = -1;
	Q_Color			   captionColor = Q_Color( 0xFF000000u );
	bool			   sortable = false;
	int32_t			   alignment = 1; // 0 centre, 1 left, 2 right
	Q_ControlPart	   separator;
	Q_TextLine		   caption;
	float			   x = 0.0f;
	float			   width = 0.2f;
	// Kept per column, while the table stores a single sortedColumn, so each column can hold its
	// own direction when another one is sorted.
	bool			   ascending = false;
};

struct Q_TableRow {
	// Cell i belongs to column i. The vector does not follow the table's columns by itself, so its
	// size has to be checked or kept in step when columns change.
	std::vector<Q_TextLine> cells;
	float					top = 0.0f;
	float					height = 0.0f;
};

class Q_TableControl : public Q_Control {
public:
	Q_TableControl();
	// Declaring the copy operations and the destructor suppresses the implicit moves, so std::move
	// on a table still copies it. A new member needs checking against both copy operations as well
	// as the default constructor.
	Q_TableControl( const Q_TableControl &other );
	Q_TableControl &operator=( const Q_TableControl &other );
	~Q_TableControl() override;

	bool	SetDefinition( Q_ElementDefinition *definition ) override;
	void	ApplyDefinition() override;
	void	ReleaseResources() override;
	void	SetCurrentTime( uint32_t ms ) override;
	void	ApplyAnimation( float position ) override;
	void	SetOwnerWindow( UiWindow *window ) override;
	void	SetPosition( float x, float y ) override;
	void	SetSize( float w, float h ) override;
	void	SetColor( const Q_Color &c ) override;
	void	SetSecondaryColor( const Q_Color &c ) override;
	int32_t GetControlType() const override { return 5; }
	void	Draw() override;
	void	UpdateLayout() override;
	void	Enable() override;
	void	Disable() override;
	void	SetFocus() override;
	void	KillFocus() override;
	void	ReloadTexts( Q_TextTableHandle table ) override;
	// Both bars arrive here as the same base type, so the bar reference is what tells vertical
	// from horizontal scrolling.
	void	OnScroll( Q_Scrollable &bar, int32_t mode, float value ) override;
	bool	OnLeftButtonDown( float x, float y, uint32_t modifiers ) override;
	void	OnLeftButtonUp( float x, float y, uint32_t modifiers ) override;
	bool	OnLeftDoubleClick( float x, float y, uint32_t modifiers ) override;
	void	OnMouseMove( float x, float y, uint32_t modifiers ) override;
	void	OnMouseWheel( int32_t amount ) override;
	void	OnHomeKey( uint32_t modifiers ) override;
	void	OnEndKey( uint32_t modifiers ) override;
	bool	OnReturnKey( uint32_t modifiers ) override;
	void	OnLeftArrowKey( uint32_t modifiers ) override;
	void	OnRightArrowKey( uint32_t modifiers ) override;
	void	OnUpArrowKey( uint32_t modifiers ) override;
	void	OnDownArrowKey( uint32_t modifiers ) override;

	// Columns made by code rather than a definition (captions by text id).
	void		SetColumns( const TableColumn *columns, uint32_t count );
	Q_TableRow *AddRow();
	// Rows are named by position, so removal shifts the later ones: once row 1 is gone, the former
	// row 3 is row 2. An index kept by a caller can then name a different row.
	void		RemoveRow( int32_t index );
	uint32_t	GetRowCount() const { return rows.GetCount(); }
	Q_TableRow *GetRow( int32_t index ) const;
	void		SetCellText( uint32_t column, int32_t row, const Q_String &text );
	bool		GetCellText( uint32_t column, int32_t row, Q_String &out ) const;
	void		SelectRow( int32_t index );
	int32_t		GetSelectedRow() const { return selectedRow; }
	void		ClearRows();
	void		SetColumnWidth( uint32_t column, float width );
	void		AutoSizeColumn( uint32_t column );
	// Sorting changes row order, so a row index obtained beforehand may refer to other data
	// afterwards.
	void		SortByColumn( uint32_t column );
	// Only stores the flag; resizedColumn is left as it is, so this call alone does not end a drag
	// in progress.
	void		SetColumnResizing( bool on ) { resizingAllowed = on; }
	void		SetHeaderHeight( float h );
	void		SetRowHeight( float h );
	void		SetColumnGap( int32_t pixels );
	void		SetCaptionTextSize( float size );
	void		SetCellTextSize( float size );
	void		SetTextMargins( float horizontal, float vertical );
	void		SetSortArrow( float width, float height, float margin );
	// Only stores the flag, with no layout or scroll bar update from this call.
	void		SetColumnStepScrolling( bool on ) { columnStep = on; }
	void		SetNoRowSelection( bool on );
	void		SetCellTextColor( const Q_Color &c );
	void		SetSelectedCellTextColor( const Q_Color &c );
	void		SetHighlightColor( const Q_Color &c );
	void		SetSeparatorColor( const Q_Color &c );
	void		SetHeaderBackgroundColor( const Q_Color &c );
	void		SetSortArrowColor( const Q_Color &c );
	void		SetBackgroundImage( int32_t index );
	void		SetHeaderImage( int32_t index );
	void		SetSeparatorImage( int32_t index );
	void		SetHighlightImage( int32_t index );
	void		SetAscendingArrowImage( int32_t index );
	void		SetDescendingArrowImage( int32_t index );
	void		SetFont( int32_t index );

	uint32_t			 GetColumnCount() const { return static_cast<uint32_t>( columns.size() ); }
	// The index is unsigned, so a signed -1 becomes 4294967295 and normally fails the range test,
	// giving null. The pointer refers into the vector and becomes invalid if the columns are
	// reallocated or replaced.
	const Q_TableColumn *GetColumn( uint32_t index ) const { return index < columns.size() ? &columns[index] : nullptr; }
	int32_t				 GetSortedColumn() const { return sortedColumn; }
	int32_t				 GetHoveredEdge() const { return hoveredEdge; }
	int32_t				 GetResizedColumn() const { return resizedColumn; }
	int32_t				 GetFirstVisibleColumn() const { return firstVisibleColumn; }
	bool				 IsHighlightShown() const { return highlightShown; }
	const Q_ControlPart &GetHighlight() const { return highlight; }
	float				 GetHeaderHeight() const { return headerHeight; }
	float				 GetRowHeight() const { return rowHeight; }
	// Returns the float gap, not the integer gapPixels. Passing the result back to SetColumnGap
	// would drop any fraction, turning 0.75 into 0.
	float				 GetColumnGap() const { return gap; }
	float				 GetTotalColumnWidth() const;
	float				 GetVisibleRowsHeight() const;
	float				 GetVerticalRange() const;
	float				 GetHorizontalRange() const;
	Q_ScrollBarControl	&GetVerticalScrollBar() { return verticalBar; }
	Q_ScrollBarControl	&GetHorizontalScrollBar() { return horizontalBar; }
	bool				 IsVerticalBarShown() const { return verticalShown; }
	bool				 IsHorizontalBarShown() const { return horizontalShown; }
	// The column whose edge zone holds the point, the last column first; -1 for none.
	int32_t				 FindColumnEdge( float x, float y ) const;

private:
	// A hidden bar counts as zero, so size sums need no separate test: a bar 0.02 thick takes 0.02
	// while shown and nothing while hidden.
	float VerticalThickness() const { return verticalShown ? verticalBar.GetThickness() : 0.0f; }
	float HorizontalThickness() const { return horizontalShown ? horizontalBar.GetThickness() : 0.0f; }
	float VerticalOffset() const;
	// Tests height only, so x does not matter, and the bar's top edge itself counts as below. The
	// shown flag is tested first, so the position of a hidden bar has no effect.
	bool  BelowHorizontalBarTop( float y ) const { return horizontalShown && y >= horizontalBar.GetY(); }
	bool  OnABar( float x, float y ) const;
	void  FreeRows();
	void  CopyRows( const Q_TableControl &other );
	// Being const, it reads the table's style settings and writes only to the cell passed in.
	void  StyleCell( Q_TextLine &cell, uint32_t column, bool selected ) const;
	void  ColorRow( int32_t index, const Q_Color &c );
	void  LayoutAll();
	void  LayoutColumns();
	void  LayoutRows();
	void  RefreshHeaders();
	void  RefreshCells();
	void  UpdateScrollBars();
	void  UpdateVerticalScrollBar();
	void  UpdateHorizontalScrollBar();
	void  PlaceHighlight();
	void  UpdateHoveredEdge();
	void  SelectRowAtY( float y );
	bool  IsRowOutOfView( int32_t index ) const;
	void  ScrollRowIntoView( float direction );
	// Index and handle are both passed by reference so that they can change together; each of the
	// six image settings below has such a pair.
	void  SwapImage( int32_t &index, HQUVANIMATION &handle, int32_t wanted );

	// The plain numbers and flags from here on have no initializers, so a constructor that misses
	// one leaves it indeterminate.
	float					   headerHeight;
	float					   captionTextSize;
	float					   rowHeight;
	float					   cellTextSize;
	float					   textMargin;
	float					   textInset;
	int32_t					   gapPixels;
	float					   arrowWidth;
	float					   arrowHeight;
	float					   arrowMargin;
	bool					   columnStep;
	bool					   noRowSelection;
	Q_Color					   headerBackgroundColor;
	Q_Color					   separatorColor;
	Q_Color					   cellTextColor;
	Q_Color					   selectedCellTextColor;
	Q_Color					   highlightColor;
	Q_Color					   arrowColor;
	int32_t					   backgroundImage;
	int32_t					   headerImage;
	int32_t					   separatorImage;
	int32_t					   highlightImage;
	int32_t					   ascendingImage;
	int32_t					   descendingImage;
	int32_t					   fontIndex;
	Q_ControlPart			   background;
	Q_ControlPart			   header;
	Q_ControlPart			   highlight;
	Q_ControlPart			   ascendingArrow;
	Q_ControlPart			   descendingArrow;
	HQUVANIMATION			   backgroundHandle;
	HQUVANIMATION			   headerHandle;
	// One handle for the whole table, although each column has its own separator part.
	HQUVANIMATION			   separatorHandle;
	HQUVANIMATION			   highlightHandle;
	HQUVANIMATION			   ascendingHandle;
	HQUVANIMATION			   descendingHandle;
	Q_FontHandle			   font;
	bool					   highlightShown;
	float					   gap;
	bool					   resizingAllowed;
	int32_t					   sortedColumn;
	int32_t					   resizedColumn;
	int32_t					   selectedRow;
	int32_t					   hoveredEdge;
	// The last pointer position lets UpdateHoveredEdge, which takes no coordinates, work without a
	// new mouse event.
	float					   lastX;
	float					   lastY;
	int32_t					   firstVisibleColumn;
	bool					   verticalShown;
	bool					   horizontalShown;
	// Held by value, so each table has its own bars, and a pointer to one is valid only as long as
	// that table.
	Q_ScrollBarControl		   verticalBar;
	Q_ScrollBarControl		   horizontalBar;
	// Declared after the font and image handles, so columns and rows are destroyed before them.
	// Moving these members up would change that order.
	std::vector<Q_TableColumn> columns;
	Q_List<Q_TableRow>		   rows;
};

#endif
