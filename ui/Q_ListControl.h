/*
 * Declares a list control that keeps its content in two forms: items hold what the caller added,
 * with value, data and selected state, and lines hold the rows of text laid out from them. Callers
 * change items and settings through the public methods, and the protected Rebuild, Update and
 * Place methods are the layout steps behind those. Results of the layout, such as linesPerPage,
 * firstVisibleLine and the two shown flags, are stored in members, so their inline getters report
 * the last layout and work nothing out anew. Input comes in through the overridden mouse, key and
 * scroll handlers.
 */
#ifndef UI_Q_LISTCONTROL_H
#define UI_Q_LISTCONTROL_H

#include "base/Q_ValueList.h"
#include "ui/Q_Control.h"
#include "ui/Q_ControlPart.h"
#include "ui/Q_InterfaceResources.h"
#include "ui/Q_ScrollBarControl.h"
#include "ui/Q_TextLine.h"

/*
===============================================================================

	Q_ListControl

	A list of text items, one per line, over a background picture, with a
	highlight behind every selected item and its own vertical and horizontal
	scroll bars, shown only when the lines do not fit. In wrapped mode it is
	a read-only text view: the items wrap to the list's width and none can be
	selected. Every change of items, settings, size or place lays the list
	out again at once. Reports 17 (selection cleared), 18 (selection
	changed), 19 (item activated), 20 and 21 (focus gained and lost).

===============================================================================
*/

struct Q_ListItem {
	int32_t		  value = 0; // first: the list's Find compares it
	Q_TextLine	  text;
	Q_Color		  ownColor;
	uint32_t	  data = 0;
	// The selection lives in the items and not in one index on the list, so several items can be
	// selected at the same time.
	bool		  selected = false;
	Q_ControlPart highlight;
};

class Q_ListControl : public Q_Control {
public:
	Q_ListControl();
	// Copying is written by hand here and in operator=, so a member added to the class is not
	// carried over until that code copies it.
	Q_ListControl( const Q_ListControl &other );
	Q_ListControl &operator=( const Q_ListControl &other );
	~Q_ListControl() override;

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
	// A fixed number for the control class, as the model view answers 12; a derived list answers 4
	// too unless it overrides this.
	int32_t GetControlType() const override { return 4; }
	void	Draw() override;
	void	UpdateLayout() override;
	void	Enable() override;
	void	Disable() override;
	void	SetFocus() override;
	void	KillFocus() override;
	bool	HitTest( float x, float y ) const override;
	bool	IntersectsRect( float left, float top, float right, float bottom ) const override;
	void	ReloadTexts( Q_TextTableHandle table ) override;
	// The list owns two bars but has one handler for them, so the bar argument is what tells
	// vertical from horizontal scrolling.
	void	OnScroll( Q_Scrollable &bar, int32_t mode, float value ) override;
	bool	OnLeftButtonDown( float x, float y, uint32_t modifiers ) override;
	void	OnLeftButtonUp( float x, float y, uint32_t modifiers ) override;
	bool	OnLeftDoubleClick( float x, float y, uint32_t modifiers ) override;
	void	OnMouseMove( float x, float y, uint32_t modifiers ) override;
	void	OnMouseWheel( int32_t amount ) override;
	bool	OnReturnKey( uint32_t modifiers ) override;
	void	OnLeftArrowKey( uint32_t modifiers ) override;
	void	OnRightArrowKey( uint32_t modifiers ) override;
	void	OnCopyKey() override;

	virtual void SetSelection( int32_t index );
	virtual void SelectItem( int32_t index );

	void	 Clear();
	// Items added or cleared between the two are laid out once, by EndItems.
	void	 BeginItems() { batching = true; }
	// BeginItems raises a flag and keeps no count, so pairs do not nest. A BeginItems without its
	// EndItems leaves the added items waiting for their layout.
	void	 EndItems();
	// Counts items, not rows: in wrapped mode three items of which one wraps to four rows give 3
	// here and 6 from GetLineCount, so an item index must not be used as a line index.
	uint32_t GetItemCount() const { return items.GetCount(); }
	int32_t	 AddItem( const Q_String &text, int32_t value );
	int32_t	 AddItem( const Q_String &text, const Q_Color &color, int32_t value );
	bool	 RemoveItem( int32_t index );
	bool	 SetItem( int32_t index, const Q_String &text, int32_t value );
	bool	 GetItemText( int32_t index, Q_String &out ) const;
	bool	 SetItemColor( int32_t index, const Q_Color &color );
	bool	 SetItemData( int32_t index, uint32_t datum );
	// The default datum is 0, so a 0 in out does not mean a missing item; test the return value
	// instead.
	bool	 GetItemData( int32_t index, uint32_t &out ) const;
	int32_t	 GetSelection() const;
	bool	 GetSelectedText( Q_String &out ) const;
	void	 DeselectItem( int32_t index );
	bool	 IsItemSelected( int32_t index ) const;
	uint32_t GetSelectedCount() const;
	void	 DeselectAll();
	float	 GetLineHeight() const { return lineHeight; }
	bool	 IsOnScrollBar( float x, float y ) const;
	bool	 IsScrollBarDragging() const;

	void SetTextColor( const Q_Color &c );
	void SetDisabledTextColor( const Q_Color &c );
	void SetSelectedTextColor( const Q_Color &c );
	void SetItemBackgroundColor( const Q_Color &c );
	void SetTextSize( float size );
	void SetHorizontalAlignment( int32_t a );
	void SetVerticalAlignment( int32_t a );
	void SetBackgroundImage( int32_t index );
	void SetHighlightImage( int32_t index );
	void SetFont( int32_t index );
	void SetLineHeight( float height );
	void SetMargins( float horizontal, float vertical );
	void SetWrapped( bool on );
	// Stores the flag and nothing else: items that are already selected stay so when it is
	// switched off.
	void SetMultipleSelection( bool on ) { multipleSelection = on; }
	void SetSelectOnHover( bool on ) { selectOnHover = on; }
	void SetScrollBarOnLeft( bool on );
	void SetMaxListHeight( float height );
	void Refresh();
	void FillFromDefinition();

	// Hands out the live bar. VerticalThickness asks it for its thickness at each call, but stored
	// results such as visibleTextWidth keep their old value until they are computed again.
	Q_ScrollBarControl			  &GetVerticalScrollBar() { return verticalBar; }
	Q_ScrollBarControl			  &GetHorizontalScrollBar() { return horizontalBar; }
	bool						   IsVerticalBarShown() const { return verticalShown; }
	bool						   IsHorizontalBarShown() const { return horizontalShown; }
	uint32_t					   GetLinesPerPage() const { return linesPerPage; }
	uint32_t					   GetFirstVisibleLine() const { return firstVisibleLine; }
	uint32_t					   GetLineCount() const { return lines.GetCount(); }
	float						   GetFirstLineY() const { return firstLineY; }
	float						   GetVisibleHeight() const;
	// The offset is relative to the control, so a position.y of 0.2 with an offset of 0.05 gives
	// 0.25.
	float						   GetListTop() const { return position.y + listTopOffset; }
	// A read-only view of the live list, not a copy; changes have to go through the item methods,
	// which also redo the layout.
	const Q_ValueList<Q_ListItem> &GetItems() const { return items; }
	const Q_ValueList<Q_TextLine> &GetLines() const { return lines; }
	// left, top, right, bottom
	void						   GetTextArea( float &left, float &top, float &right, float &bottom ) const;

protected:
	Q_ListItem		 *ItemAt( int32_t index );
	const Q_ListItem *ItemAt( int32_t index ) const;
	Q_TextLine		 *LineAt( int32_t index );
	// A hidden bar counts as 0, so callers can subtract the result without testing the flag. It
	// follows verticalShown, so a text width worked out before that flag is settled is off by one
	// bar.
	float			  VerticalThickness() const { return verticalShown ? verticalBar.GetThickness() : 0.0f; }
	float			  HorizontalThickness() const { return horizontalShown ? horizontalBar.GetThickness() : 0.0f; }
	float			  VisibleTextHeight() const;
	void			  ShowItem( int32_t index, const Q_Color &c );
	void			  RebuildLines();
	void			  UpdateVerticalScrollBar();
	void			  UpdateHorizontalScrollBar();
	void			  UpdateScrollRanges();
	void			  UpdateClipRects();
	void			  PlaceLines();
	void			  PlaceHighlights();
	void			  SelectAtPoint( float y, bool toggle );
	bool			  BelowHorizontalBarTop( float y ) const;

	Q_ValueList<Q_ListItem> items;
	Q_ValueList<Q_TextLine> lines;
	Q_ControlPart			background;
	HQUVANIMATION			backgroundHandle;
	HQUVANIMATION			highlightHandle;
	Q_ScrollBarControl		verticalBar;
	Q_ScrollBarControl		horizontalBar;
	bool					scrollBarOnLeft;
	bool					wrapped;
	bool					selectOnHover;
	bool					multipleSelection;
	// This flag gets its value here; the plain flags and numbers around it have no initializer, so
	// a constructor must set them or they start undefined.
	bool					batching = false;
	Q_Color					textColor;
	Q_Color					disabledTextColor;
	Q_Color					selectedTextColor;
	Q_Color					itemBackgroundColor;
	float					horizontalMargin;
	float					verticalMargin;
	float					textSize;
	float					lineHeight;
	int32_t					horizontalAlignment;
	int32_t					verticalAlignment;
	int32_t					backgroundImage;
	int32_t					highlightImage;
	int32_t					fontIndex;
	Q_FontHandle			font;
	float					verticalRange;
	float					visibleTextWidth;
	uint32_t				linesPerPage;
	uint32_t				firstVisibleLine;
	float					firstLineY;
	bool					verticalShown;
	bool					horizontalShown;
	bool					buttonHeld;
	float					widestLine;
	float					listTopOffset;
	float					maxListHeight;
	bool					dragSelection;
};

#endif
