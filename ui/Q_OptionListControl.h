#ifndef UI_Q_OPTIONLISTCONTROL_H
#define UI_Q_OPTIONLISTCONTROL_H

#include "base/Q_ValueList.h"
#include "ui/Q_Control.h"
#include "ui/Q_ControlPart.h"
#include "ui/Q_TextLine.h"

/*
===============================================================================

	Q_OptionListControl

	A one-of-many choice: items in columns of cells, each a bullet and a
	one-line text (bullet first with the bullets on the left, text first
	otherwise), the selected item marked by a highlight centred on its
	bullet and drawn over the items. A click inside a cell selects its
	item and sends 11 when the selection changed; focus changes send 12
	and 13; keys do not select.

	Cells: item width by item height from the control's corner plus the
	margins, down a column for items-per-column items (0: one column), the
	next column an item width plus the column spacing to the right.

	An item's bullet is a copy of the bullet template made when the item
	was added; it shows the template's picture without a reference of its
	own, so a new bullet picture re-binds every item.

===============================================================================
*/

struct Q_OptionItem {
	uint32_t	  value = 0;
	Q_TextLine	  text;
	Q_ControlPart bullet;
};

class Q_OptionListControl : public Q_Control {
public:
	Q_OptionListControl();
	Q_OptionListControl( const Q_OptionListControl &other );
	Q_OptionListControl &operator=( const Q_OptionListControl &other );

	void	ApplyDefinition() override;
	void	ReleaseResources() override;
	void	SetCurrentTime( uint32_t ms ) override;
	void	ApplyAnimation( float position ) override;
	void	SetPosition( float x, float y ) override;
	void	SetSize( float w, float h ) override;
	void	SetColor( const Q_Color &c ) override;
	void	SetSecondaryColor( const Q_Color &c ) override;
	int32_t GetControlType() const override { return 10; }
	void	Draw() override;
	void	UpdateLayout() override;
	void	Enable() override;
	void	Disable() override;
	void	SetFocus() override;
	void	KillFocus() override;
	void	ReloadTexts( Q_TextTableHandle table ) override;
	bool	OnLeftButtonDown( float x, float y, uint32_t modifiers ) override;

	void	AddItem( const Q_String &text, uint32_t value );
	// The definition's item texts from the owner's table (a missing one gives an empty item).
	void	FillFromDefinition();
	// Clamped to -1 .. count - 1; 11 when it changed. False when nothing changed.
	bool	SelectItem( int32_t index );
	int32_t GetSelectedIndex() const { return selected; }
	void	SetBulletsOnLeft( bool on );
	void	SetTextColor( const Q_Color &c );
	void	SetDisabledTextColor( const Q_Color &c );
	void	SetTextSize( float size );
	void	SetBackgroundImage( int32_t index );
	void	SetBulletImage( int32_t index );
	void	SetHighlightImage( int32_t index );
	void	SetFont( int32_t index );
	void	SetItemsPerColumn( int32_t count );
	// Cell size, bullet and highlight sizes, margins and spacings (screen units).
	void	SetGeometry( float itemWidth, float itemHeight, float bulletWidth, float bulletHeight, float highlightWidth,
						 float highlightHeight, float marginX, float marginY, float columnSpacing, float rowSpacing,
						 float bulletSpacing );

	uint32_t						 GetItemCount() const { return items.GetCount(); }
	const Q_OptionItem				*GetItem( uint32_t index ) const;
	// The cell of an item in screen units; false for an index out of range.
	bool							 GetCell( uint32_t index, Q_Rect &out ) const;
	const Q_ControlPart				&GetHighlightPart() const { return highlight; }
	const Q_ControlPart				&GetBackgroundPart() const { return background; }
	const Q_ValueList<Q_OptionItem> &GetItems() const { return items; }

private:
	void Layout();
	void TintParts( const Q_Color &c );
	void TintTexts( const Q_Color &c );

	Q_ValueList<Q_OptionItem> items;
	Q_ControlPart			  background;
	Q_ControlPart			  bulletTemplate;
	Q_ControlPart			  highlight;
	HQUVANIMATION			  backgroundAnimation;
	HQUVANIMATION			  bulletAnimation;
	HQUVANIMATION			  highlightAnimation;
	int32_t					  itemsPerColumn;
	uint8_t					  bulletsOnLeft;
	float					  itemWidth, itemHeight;
	float					  bulletWidth, bulletHeight;
	float					  highlightWidth, highlightHeight;
	float					  marginX, marginY;
	float					  columnSpacing, rowSpacing;
	Q_Color					  textColor;
	Q_Color					  disabledTextColor;
	float					  bulletSpacing;
	float					  textSize;
	int32_t					  backgroundImage;
	int32_t					  bulletImage;
	int32_t					  highlightImage;
	int32_t					  fontIndex;
	uint8_t					  fitToWidth;
	int32_t					  selected;
	Q_FontHandle			  font;
};

#endif
