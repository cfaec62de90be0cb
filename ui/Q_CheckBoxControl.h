#ifndef UI_Q_CHECKBOXCONTROL_H
#define UI_Q_CHECKBOXCONTROL_H

#include "base/Q_Rect.h"
#include "ui/Q_Control.h"
#include "ui/Q_ControlPart.h"
#include "ui/Q_TextLine.h"

/*
===============================================================================

	Q_CheckBoxControl

	A box with a check mark shown while checked and a one-line label from
	the window's text table beside it: after the box when the box is on
	the left (label left-aligned at its origin), before it otherwise
	(right-aligned). A click on the box or the label, or Return while
	focused, flips the state and sends 7 (now checked) or 8 (now
	unchecked); SetChecked sends nothing. Focus changes send 9 and 10.

	With fit to width the label shrinks until it fits beside the box, and
	the window hears the fitted size for the control's groups.

===============================================================================
*/

class Q_CheckBoxControl : public Q_Control {
public:
	Q_CheckBoxControl();
	Q_CheckBoxControl( const Q_CheckBoxControl &other );
	Q_CheckBoxControl &operator=( const Q_CheckBoxControl &other );

	void	 ApplyDefinition() override;
	void	 ReleaseResources() override;
	void	 SetCurrentTime( uint32_t ms ) override;
	void	 ApplyAnimation( float position ) override;
	void	 SetPosition( float x, float y ) override;
	void	 SetSize( float w, float h ) override;
	void	 SetColor( const Q_Color &c ) override;
	void	 SetSecondaryColor( const Q_Color &c ) override;
	int32_t	 GetControlType() const override { return 8; }
	void	 Draw() override;
	void	 UpdateLayout() override;
	void	 Enable() override;
	void	 Disable() override;
	void	 SetFocus() override;
	void	 KillFocus() override;
	void	 ReloadTexts( Q_TextTableHandle table ) override;
	// The label past the control's side away from the box.
	uint32_t GetClippedTextPixels() const override;
	bool	 OnLeftButtonDown( float x, float y, uint32_t modifiers ) override;
	bool	 OnReturnKey( uint32_t modifiers ) override;

	bool IsChecked() const { return checked != 0; }
	// No notification.
	void SetChecked( bool on ) { checked = on ? 1 : 0; }
	void SetBoxImage( int32_t index );
	void SetCheckImage( int32_t index );
	void SetFont( int32_t index );

	const Q_TextLine	&GetLabel() const { return label; }
	const Q_Rect		&GetBoxRect() const { return boxRect; }
	const Q_ControlPart &GetBoxPart() const { return box; }
	const Q_ControlPart &GetCheckPart() const { return check; }

private:
	void Toggle();
	void Layout();

	Q_ControlPart box;
	Q_ControlPart check;
	HQUVANIMATION boxAnimation;
	HQUVANIMATION checkAnimation;
	uint8_t		  boxOnLeft;
	int32_t		  textId;
	Q_Color		  textColor;
	Q_Color		  disabledTextColor;
	float		  textSize;
	float		  spacing;
	float		  boxWidth;
	float		  boxHeight;
	float		  checkWidth;
	float		  checkHeight;
	int32_t		  boxImage;
	int32_t		  checkImage;
	int32_t		  fontIndex;
	uint8_t		  fitToWidth;
	uint8_t		  checked;
	Q_TextLine	  label;
	Q_FontHandle  font;
	Q_Rect		  boxRect;
};

#endif
