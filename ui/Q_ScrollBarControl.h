#ifndef UI_Q_SCROLLBARCONTROL_H
#define UI_Q_SCROLLBARCONTROL_H

#include "ui/Q_Control.h"
#include "ui/Q_ControlPart.h"

/*
===============================================================================

	Q_ScrollBarControl

	A vertical or horizontal bar with an arrow at each end and a thumb of
	fixed length on the track between. Its state is one position from 0 to 1
	and a step. It lives inside a list, table or combo box: every move it
	wants goes to its owner control's OnScroll, which moves the bar back.
	A held arrow steps at the press, after more than 400 ms and then every
	more than 100 ms while the pointer stays on it; the owner drives the
	clock through SetCurrentTime.

===============================================================================
*/

class Q_ScrollBarControl : public Q_Control, public Q_Scrollable {
public:
	enum part_t {
		PART_TRACK,
		PART_BACK,
		PART_FORWARD,
		PART_THUMB,
		PART_BACK_PRESSED,
		PART_FORWARD_PRESSED,
		PART_THUMB_DRAGGED,
		PART_COUNT
	};

	Q_ScrollBarControl();
	Q_ScrollBarControl( const Q_ScrollBarControl &other );
	Q_ScrollBarControl &operator=( const Q_ScrollBarControl &other );
	~Q_ScrollBarControl() override;

	void	ApplyDefinition() override;
	void	ReleaseResources() override;
	void	SetCurrentTime( uint32_t ms ) override;
	void	SetPosition( float x, float y ) override;
	void	SetSize( float w, float h ) override;
	void	SetColor( const Q_Color &c ) override;
	void	SetSecondaryColor( const Q_Color &c ) override;
	int32_t GetControlType() const override { return 7; }
	bool	CanFocus() const override { return false; }
	void	Draw() override;
	void	UpdateLayout() override;
	void	Enable() override;
	void	Disable() override;
	bool	OnLeftButtonDown( float x, float y, uint32_t modifiers ) override;
	void	OnLeftButtonUp( float x, float y, uint32_t modifiers ) override;
	void	OnMouseMove( float x, float y, uint32_t modifiers ) override;

	// Clamped to 0..1; places the thumb.
	void  SetScrollPosition( float value ) override;
	// Rounded down to a whole step while snapping (not at 1, and not with a step of 0 or less).
	float GetScrollPosition() const override;
	float GetScrollStep() const override { return step; }
	bool  SnapsToSteps() const override { return snapToStep != 0; }
	float GetRawPosition() const { return scrollPosition; }

	void  SetOwnerControl( Q_Control *control ) { ownerControl = control; }
	void  SetStep( float value ) { step = value; }
	void  SetVertical( bool on );
	bool  IsVertical() const { return vertical != 0; }
	void  SetSnapToStep( bool on ) { snapToStep = on ? 1 : 0; }
	void  SetArrowLength( float length );
	void  SetThumbLength( float length );
	void  SetThickness( float value );
	float GetThickness() const { return thickness; }
	void  StepForward();
	void  StepBack();
	bool  IsPressed() const { return backPressed || forwardPressed || thumbDragged; }
	bool  IsBackPressed() const { return backPressed != 0; }
	bool  IsForwardPressed() const { return forwardPressed != 0; }
	bool  IsThumbDragged() const { return thumbDragged != 0; }
	bool  IsOnBackArrow( float x, float y ) const;
	bool  IsOnForwardArrow( float x, float y ) const;
	void  PlaceParts();

	void				 SetTrackImage( int32_t index ) { SetPartImage( PART_TRACK, index ); }
	void				 SetBackArrowImage( int32_t index ) { SetPartImage( PART_BACK, index ); }
	void				 SetForwardArrowImage( int32_t index ) { SetPartImage( PART_FORWARD, index ); }
	void				 SetThumbImage( int32_t index ) { SetPartImage( PART_THUMB, index ); }
	void				 SetBackArrowPressedImage( int32_t index ) { SetPartImage( PART_BACK_PRESSED, index ); }
	void				 SetForwardArrowPressedImage( int32_t index ) { SetPartImage( PART_FORWARD_PRESSED, index ); }
	void				 SetThumbPressedImage( int32_t index ) { SetPartImage( PART_THUMB_DRAGGED, index ); }
	int32_t				 GetPartImage( int32_t which ) const { return images[which]; }
	const Q_ControlPart &GetPart( int32_t which ) const { return parts[which]; }
	// left, top, right, bottom
	const float			*GetThumbRect() const { return thumbRect; }

private:
	void  SetPartImage( int32_t which, int32_t index );
	void  TintNormalParts( const Q_Color &c );
	void  Scroll( int32_t mode, float value );
	float Along( float x, float y ) const { return vertical ? y : x; }
	float StartAlong() const { return vertical ? position.y : position.x; }
	float LengthAlong() const { return vertical ? height : width; }
	float Travel() const { return LengthAlong() - ( 2.0f * arrowLength + thumbLength ); }

	Q_Control	 *ownerControl;
	Q_ControlPart parts[PART_COUNT];
	HQUVANIMATION handles[PART_COUNT];
	uint8_t		  vertical;
	uint8_t		  snapToStep;
	float		  arrowLength;
	float		  thumbLength;
	float		  thickness;
	int32_t		  images[PART_COUNT];
	float		  lastX;
	float		  lastY;
	float		  step;
	float		  scrollPosition;
	uint8_t		  backPressed;
	uint8_t		  forwardPressed;
	uint8_t		  thumbDragged;
	float		  thumbRect[4];
	float		  grabOffset;
	uint32_t	  repeatStart;
	uint32_t	  repeatDelay;
};

#endif
