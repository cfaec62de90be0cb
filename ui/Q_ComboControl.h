#ifndef UI_Q_COMBOCONTROL_H
#define UI_Q_COMBOCONTROL_H

#include "ui/Q_ListControl.h"

/*
===============================================================================

	Q_ComboControl

	A drop-down list: the head shows the chosen item's text beside a drop
	button; pressing the head opens the list below it (or above it for an
	upward list), and the list closes on a release over an item, a press on
	the head or outside, Return, losing the focus or being disabled. Closing
	commits the list's selection to the head. Reports 28 (opened), 29
	(closed), 30 (a selection set while closed changed the choice), 31 and 32
	(focus gained and lost), and the list's 17 to 19 while open.

===============================================================================
*/

class Q_ComboControl : public Q_ListControl {
public:
	Q_ComboControl();
	Q_ComboControl( const Q_ComboControl &other );
	Q_ComboControl &operator=( const Q_ComboControl &other );
	~Q_ComboControl() override;

	void	 ApplyDefinition() override;
	void	 ReleaseResources() override;
	void	 SetCurrentTime( uint32_t ms ) override;
	void	 ApplyAnimation( float position ) override;
	void	 SetPosition( float x, float y ) override;
	void	 SetSize( float w, float h ) override;
	void	 SetColor( const Q_Color &c ) override;
	void	 SetSecondaryColor( const Q_Color &c ) override;
	int32_t	 GetControlType() const override { return 6; }
	void	 Draw() override;
	void	 UpdateLayout() override;
	void	 Enable() override;
	void	 Disable() override;
	void	 SetFocus() override;
	void	 KillFocus() override;
	bool	 HitTest( float x, float y ) const override;
	void	 ReloadTexts( Q_TextTableHandle table ) override;
	// The head's text, and each item's as the head would show it once chosen.
	uint32_t GetClippedTextPixels() const override;
	bool	 OnLeftButtonDown( float x, float y, uint32_t modifiers ) override;
	void	 OnLeftButtonUp( float x, float y, uint32_t modifiers ) override;
	void	 OnMouseMove( float x, float y, uint32_t modifiers ) override;
	void	 OnMouseWheel( int32_t amount ) override;
	bool	 OnReturnKey( uint32_t modifiers ) override;
	void	 OnLeftArrowKey( uint32_t modifiers ) override;
	void	 OnRightArrowKey( uint32_t modifiers ) override;
	void	 OnUpArrowKey( uint32_t modifiers ) override;
	void	 OnDownArrowKey( uint32_t modifiers ) override;
	void	 SetSelection( int32_t index ) override;

	void				 SetDropUp( bool on );
	void				 SetMaxListHeight( float height );
	void				 SetButtonOnLeft( bool on );
	void				 SetShiftPressedButton( bool on ) { shiftPressedButton = on; }
	void				 SetButtonWidth( float w );
	void				 SetButtonHeight( float h );
	void				 SetHeadImage( int32_t index );
	void				 SetButtonImage( int32_t index );
	void				 SetPressedButtonImage( int32_t index );
	void				 SetHeadFont( int32_t index );
	void				 SetHeadTextSize( float size );
	void				 SetHeadMargins( float horizontal, float vertical );
	void				 SetHeadTextColor( const Q_Color &c );
	void				 SetHeadDisabledTextColor( const Q_Color &c );
	void				 SetHeadText( const Q_String &text );
	void				 GetHeadText( Q_String &out ) const;
	int32_t				 GetChosenIndex() const { return chosenIndex; }
	int32_t				 GetShownIndex() const { return shownIndex; }
	bool				 IsOpen() const { return open; }
	bool				 IsButtonPressed() const { return buttonPressed; }
	const Q_TextLine	&GetHeadLine() const { return headText; }
	const Q_ControlPart &GetButtonPart() const { return buttonPart; }
	const Q_ControlPart &GetPressedButtonPart() const { return pressedButtonPart; }
	float				 GetListTopOffset() const { return listTopOffset; }

private:
	void  LayoutHead();
	void  PressButton();
	void  Open();
	void  Close();
	bool  OnHead( float x, float y ) const { return Q_Control::HitTest( x, y ); }
	bool  OnButton( float x, float y ) const;
	bool  InListArea( float x, float y ) const { return Q_ListControl::HitTest( x, y ); }
	void  TintHead( const Q_Color &c );
	float ContentHeight() const;

	Q_ControlPart headPart;
	Q_ControlPart buttonPart;
	Q_ControlPart pressedButtonPart;
	HQUVANIMATION headHandle;
	HQUVANIMATION buttonHandle;
	HQUVANIMATION pressedButtonHandle;
	bool		  dropUp;
	bool		  buttonOnLeft;
	bool		  shiftPressedButton;
	Q_Color		  headTextColor;
	Q_Color		  headDisabledTextColor;
	float		  headTextSize;
	float		  maxListHeightCopy;
	float		  headMargin;
	float		  headVerticalMargin;
	float		  buttonWidth;
	float		  buttonHeight;
	int32_t		  headImage;
	int32_t		  buttonImage;
	int32_t		  pressedButtonImage;
	int32_t		  headFontIndex;
	Q_TextLine	  headText;
	Q_FontHandle  headFont;
	int32_t		  shownIndex;
	bool		  open;
	bool		  buttonPressed;
	bool		  openedByPress;
	Q_Rect		  buttonRect;
	int32_t		  chosenIndex;
};

#endif
