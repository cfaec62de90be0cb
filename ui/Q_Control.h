#ifndef UI_Q_CONTROL_H
#define UI_Q_CONTROL_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_Ray.h"
#include "base/Q_String.h"
#include "base/Q_TextTable.h"
#include "base/Q_ValueList.h"
#include "base/Q_Vector.h"
#include "ui/Q_ElementDefinition.h"

class UiWindow;

/*
===============================================================================

	Q_Control

	The base of every control a window holds. A control is created by its
	window from an element definition of the window's template (which it
	points to but does not own), takes its ids, tag and strings from it and
	follows its keys along the window's timeline. Positions and sizes are
	screen units: fractions of the render area.

	A control reports to its window through Notify: the definition's event
	bindings for the code run first, then, while the window is enabled,
	UiWindow::OnCommand. The codes are unique across the control classes.

	Hidden and disabled are independent: a hidden control still takes the
	mouse unless it is disabled or mouse transparent; a disabled control is
	drawn in its secondary colour.

===============================================================================
*/

enum controlNotification_t {
	NOTIFY_BUTTON_CLICKED = 0,
	NOTIFY_BUTTON_DOWN = 1,
	NOTIFY_BUTTON_UP = 2,
	NOTIFY_BUTTON_MOUSE_ENTER = 3,
	NOTIFY_BUTTON_MOUSE_LEAVE = 4,
	NOTIFY_BUTTON_FOCUS = 5,
	NOTIFY_BUTTON_FOCUS_LOST = 6,
	NOTIFY_CHECK_BOX_CHECKED = 7,
	NOTIFY_CHECK_BOX_UNCHECKED = 8,
	NOTIFY_CHECK_BOX_FOCUS = 9,
	NOTIFY_CHECK_BOX_FOCUS_LOST = 10,
	NOTIFY_OPTION_LIST_CHANGED = 11,
	NOTIFY_OPTION_LIST_FOCUS = 12,
	NOTIFY_OPTION_LIST_FOCUS_LOST = 13,
	NOTIFY_EDIT_CHANGED = 14,
	NOTIFY_EDIT_FOCUS = 15,
	NOTIFY_EDIT_FOCUS_LOST = 16,
	NOTIFY_LIST_SELECTION_CLEARED = 17,
	NOTIFY_LIST_SELECTION_CHANGED = 18,
	NOTIFY_LIST_ITEM_ACTIVATED = 19,
	NOTIFY_LIST_FOCUS = 20,
	NOTIFY_LIST_FOCUS_LOST = 21,
	NOTIFY_TABLE_ROW_CLICKED = 22,
	NOTIFY_TABLE_ROW_ACTIVATED = 23,
	NOTIFY_TABLE_EDGE_ENTER = 24,
	NOTIFY_TABLE_EDGE_LEAVE = 25,
	NOTIFY_TABLE_FOCUS = 26,
	NOTIFY_TABLE_FOCUS_LOST = 27,
	NOTIFY_COMBO_OPENED = 28,
	NOTIFY_COMBO_CLOSED = 29,
	NOTIFY_COMBO_SELECTION_SET = 30,
	NOTIFY_COMBO_FOCUS = 31,
	NOTIFY_COMBO_FOCUS_LOST = 32,
	NOTIFY_SLIDER_FOCUS = 33,
	NOTIFY_SLIDER_FOCUS_LOST = 34
};

// What a control scrolls with (the scroll bars embedded in lists, tables and combo boxes).
class Q_Scrollable {
public:
	virtual ~Q_Scrollable() = default;
	virtual float GetScrollPosition() const = 0; // 0.0 to 1.0
	virtual float GetScrollStep() const = 0;
	virtual bool  SnapsToSteps() const = 0;
	virtual void  SetScrollPosition( float position ) = 0;
};

// The position rounded down to a whole number of steps; a remainder within a rounding error of a whole step
// counts as none, so a position set to a step multiple reads back as that multiple. Unchanged for a step of 0
// or less.
float Q_SnapToStep( float position, float step );

enum scrollMode_t {
	SCROLL_BACK = 0,	// one step back
	SCROLL_FORWARD = 1, // one step on
	SCROLL_TO = 2		// to the given value
};

class Q_Control {
public:
	Q_Control();
	virtual ~Q_Control() = default;

	// Stores the definition and takes its UniqueId and Id; false (nothing changed) for null.
	virtual bool				 SetDefinition( Q_ElementDefinition *definition );
	// Ids, tag, transparency and tooltip from the definition, then the strings of its TextIds.
	virtual void				 ApplyDefinition();
	virtual void				 ReleaseResources() {}
	virtual void				 SetCurrentTime( uint32_t ms ) { currentTime = ms; }
	// The definition's animation at the timeline position.
	virtual void				 ApplyAnimation( float position );
	virtual Q_ElementDefinition *GetDefinition() const { return definition; }
	virtual void				 SetOwnerWindow( UiWindow *window ) { owner = window; }
	virtual void				 SetPositionVector( const Q_Vector &v ) { position = v; }
	virtual void				 SetPosition( float x, float y );
	virtual void				 SetSize( float w, float h );
	virtual void				 SetColor( const Q_Color &c ) { color = c; }
	virtual void				 SetSecondaryColor( const Q_Color &c ) { secondaryColor = c; }
	virtual int32_t				 GetControlType() const { return -1; }
	virtual bool				 Is3D() const { return false; }
	virtual bool				 CanFocus() const { return true; }
	virtual void				 Draw() {}
	virtual void				 DrawPass( int32_t ) {}
	virtual void				 UpdateLayout() {}
	virtual void				 Show() { hidden = false; }
	virtual void				 Hide() { hidden = true; }
	virtual void				 Enable() { disabled = false; }
	virtual void				 Disable() { disabled = true; }
	virtual void				 SetFocus() { focused = true; }
	virtual void				 KillFocus() { focused = false; }
	// Inside the rectangle, edges included.
	virtual bool				 HitTest( float x, float y ) const;
	// Overlapping the rectangle; touching edges count.
	virtual bool				 IntersectsRect( float left, float top, float right, float bottom ) const;
	virtual void				 OnGroupTextSize( float ) {}
	virtual void				 ReloadTexts( Q_TextTableHandle ) {}
	// Pixels of the control's own text that do not fit its room (cut or drawn outside it) at the present
	// render size; 0 when every text fits or the control has none.
	virtual uint32_t			 GetClippedTextPixels() const { return 0; }
	virtual void				 OnMouseEnter();
	virtual void				 OnMouseLeave();
	// Moves the scroll bar by the mode: a step back or on, or to the value; snapped to its steps first.
	virtual void				 OnScroll( Q_Scrollable &bar, int32_t mode, float value );
	virtual bool				 OnLeftButtonDown( float, float, uint32_t ) { return false; }
	virtual void				 OnLeftButtonUp( float, float, uint32_t ) {}
	virtual bool				 OnLeftDoubleClick( float, float, uint32_t ) { return false; }
	virtual bool				 OnMiddleButtonDown( float, float, uint32_t ) { return false; }
	virtual void				 OnMiddleButtonUp( float, float, uint32_t ) {}
	virtual bool				 OnMiddleDoubleClick( float, float, uint32_t ) { return false; }
	virtual bool				 OnRightButtonDown( float, float, uint32_t ) { return false; }
	virtual bool				 OnRightButtonUp( float, float, uint32_t ) { return false; }
	virtual bool				 OnRightDoubleClick( float, float, uint32_t ) { return false; }
	virtual void				 OnMouseMove( float, float, uint32_t ) {}
	virtual void				 OnMouseWheel( int32_t ) {}
	virtual bool				 OnChar( uint16_t ) { return false; }
	virtual void				 OnBackspaceKey( uint32_t ) {}
	virtual void				 OnDeleteKey( uint32_t ) {}
	virtual void				 OnHomeKey( uint32_t ) {}
	virtual void				 OnEndKey( uint32_t ) {}
	virtual void				 OnInsertKey( uint32_t ) {}
	virtual bool				 OnReturnKey( uint32_t ) { return false; }
	virtual void				 OnReturnKeyUp() {}
	virtual bool				 OnEscapeKey( uint32_t ) { return false; }
	virtual void				 OnLeftArrowKey( uint32_t ) {}
	virtual void				 OnRightArrowKey( uint32_t ) {}
	virtual void				 OnUpArrowKey( uint32_t ) {}
	virtual void				 OnDownArrowKey( uint32_t ) {}
	virtual void				 OnCutKey() {}
	virtual void				 OnCopyKey() {}
	virtual void				 OnPasteKey() {}
	virtual void				 OnSelectAllKey() {}

	// Owner, strings, ids, tag, transparency, position, size and both colours; not the definition,
	// the tooltip id, the time or the four flags.
	void			  CopyFrom( const Q_Control &other );
	// The definition's bindings for the code, then the owner's OnCommand while it is enabled.
	void			  Notify( int32_t code, uint32_t value );
	// A ray from the interface camera through the point (screen units) of the render area.
	void			  GetPickRay( Q_Ray &out, float x, float y ) const;
	Q_TextTableHandle GetOwnerTextTable() const;

	int32_t				   GetId() const { return id; }
	int32_t				   GetUniqueId() const { return uniqueId; }
	int32_t				   GetTag() const { return tag; }
	void				   SetTag( int32_t value ) { tag = value; }
	bool				   IsMouseTransparent() const { return mouseTransparent; }
	void				   SetMouseTransparent( bool on ) { mouseTransparent = on; }
	int32_t				   GetTooltipId() const { return tooltipId; }
	void				   GetPosition( float &x, float &y ) const { x = position.x, y = position.y; }
	const Q_Vector		  &GetPositionVector() const { return position; }
	float				   GetX() const { return position.x; }
	float				   GetY() const { return position.y; }
	void				   GetSize( float &w, float &h ) const { w = width, h = height; }
	float				   GetWidth() const { return width; }
	float				   GetHeight() const { return height; }
	void				   GetColor( Q_Color &out ) const { out = color; }
	void				   GetSecondaryColor( Q_Color &out ) const { out = secondaryColor; }
	bool				   IsHidden() const { return hidden; }
	bool				   IsDisabled() const { return disabled; }
	bool				   HasFocus() const { return focused; }
	bool				   IsEmbedded() const { return embedded; }
	void				   SetEmbedded( bool on ) { embedded = on; }
	uint32_t			   GetCurrentTime() const { return currentTime; }
	UiWindow			  *GetOwnerWindow() const { return owner; }
	Q_ValueList<Q_String> &GetStrings() { return strings; }

protected:
	Q_ElementDefinition	 *definition;
	Q_ValueList<Q_String> strings;
	UiWindow			 *owner;
	int32_t				  uniqueId;
	int32_t				  id;
	int32_t				  tag;
	bool				  mouseTransparent;
	int32_t				  tooltipId;
	Q_Vector			  position;
	float				  width;
	float				  height;
	Q_Color				  color;
	Q_Color				  secondaryColor;
	bool				  hidden;
	bool				  disabled;
	bool				  focused;
	bool				  embedded;
	uint32_t			  currentTime;
};

// Runs the actions against the window in order (go to label, stop the timeline, play and stop sounds).
void Q_RunActions( UiWindow &window, const Q_ValueList<UiAction> &actions );

#endif
