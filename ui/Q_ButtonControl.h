#ifndef UI_Q_BUTTONCONTROL_H
#define UI_Q_BUTTONCONTROL_H

#include "ui/Q_TextControl.h"

/*
===============================================================================

	Q_ButtonControl

	The push and toggle button: a text control with a pressed, a hover and
	a pressed-hover picture, a down and a hovered state and an optional
	press shift that shrinks and moves the pictures and the text while the
	button is down. It notifies click (0), down (1), up (2), mouse enter (3)
	and leave (4), focus gained (5) and lost (6).

===============================================================================
*/

class Q_ButtonControl : public Q_TextControl {
public:
	Q_ButtonControl();
	Q_ButtonControl( const Q_ButtonControl &other );
	Q_ButtonControl &operator=( const Q_ButtonControl &other );

	void	ApplyDefinition() override;
	void	ReleaseResources() override;
	void	SetCurrentTime( uint32_t ms ) override;
	void	SetColor( const Q_Color &c ) override;
	void	SetSecondaryColor( const Q_Color &c ) override;
	int32_t GetControlType() const override { return 1; }
	bool	CanFocus() const override { return true; }
	void	Draw() override;
	void	UpdateLayout() override;
	void	Enable() override;
	void	Disable() override;
	void	SetFocus() override;
	void	KillFocus() override;
	bool	HitTest( float x, float y ) const override;
	bool	IntersectsRect( float left, float top, float right, float bottom ) const override;
	void	OnMouseEnter() override;
	void	OnMouseLeave() override;
	bool	OnLeftButtonDown( float x, float y, uint32_t modifiers ) override;
	void	OnLeftButtonUp( float x, float y, uint32_t modifiers ) override;
	bool	OnReturnKey( uint32_t modifiers ) override;
	void	OnReturnKeyUp() override;
	void	Layout() override;
	void	PositionLines() override;

	void				 Press( uint32_t value );
	void				 Release( uint32_t value, bool click );
	void				 SetHoverHighlight( bool on );
	void				 SetPressShift( bool on, float offsetX, float offsetY, float scaleX, float scaleY );
	void				 SetToggle( bool on ) { toggle = on; }
	void				 SetKeepImageOnHover( bool on ) { keepImageOnHover = on; }
	void				 SetHighlightColor( const Q_Color &c );
	void				 SetPressedImage( int32_t index );
	void				 SetHoverImage( int32_t index );
	void				 SetPressedHoverImage( int32_t index );
	int32_t				 GetPressedImage() const { return pressedImage; }
	bool				 IsDown() const { return down; }
	bool				 IsHovered() const { return hovered; }
	// left, top, right, bottom of the pressed rectangle
	void				 GetPressedRect( float &left, float &top, float &right, float &bottom ) const;
	const Q_ControlPart &GetPressedPart() const { return pressed; }
	const Q_ControlPart &GetHoverPart() const { return hover; }
	const Q_ControlPart &GetPressedHoverPart() const { return pressedHover; }

private:
	void GoDown( uint32_t value );
	void GoUp( uint32_t value );
	void CopyButton( const Q_ButtonControl &other );

	Q_ControlPart pressed;
	Q_ControlPart hover;
	Q_ControlPart pressedHover;
	HQUVANIMATION pressedAnimation;
	HQUVANIMATION hoverAnimation;
	HQUVANIMATION pressedHoverAnimation;
	bool		  hoverHighlight;
	bool		  pressShift;
	bool		  toggle;
	bool		  keepImageOnHover;
	float		  pressOffsetX, pressOffsetY;
	float		  pressScaleX, pressScaleY;
	Q_Color		  highlightColor;
	int32_t		  pressedImage, hoverImage, pressedHoverImage;
	bool		  down;
	bool		  hovered;
};

#endif
