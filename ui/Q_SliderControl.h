#ifndef UI_Q_SLIDERCONTROL_H
#define UI_Q_SLIDERCONTROL_H

#include "base/Q_Rect.h"
#include "ui/Q_Control.h"
#include "ui/Q_ControlPart.h"

/*
===============================================================================

	Q_SliderControl

	One of N values picked by dragging a thumb along a track. The thumb's
	centre runs over the middle fraction (the track length) of the
	control's width, or height when vertical, in N - 1 equal steps. A press
	on the thumb or the track starts a drag under the window's mouse
	capture; a press on the track jumps the thumb to the point first.

	The value changes only while dragging or through SetValue, and no
	notification tells of it: screens read it when they need it. Focus
	changes send 33 and 34.

===============================================================================
*/

class Q_SliderControl : public Q_Control {
public:
	Q_SliderControl();
	Q_SliderControl( const Q_SliderControl &other );
	Q_SliderControl &operator=( const Q_SliderControl &other );

	void	ApplyDefinition() override;
	void	ReleaseResources() override;
	void	SetCurrentTime( uint32_t ms ) override;
	void	SetPosition( float x, float y ) override;
	void	SetSize( float w, float h ) override;
	void	SetColor( const Q_Color &c ) override;
	void	SetSecondaryColor( const Q_Color &c ) override;
	int32_t GetControlType() const override { return 9; }
	bool	CanFocus() const override { return true; }
	void	Draw() override;
	void	UpdateLayout() override;
	void	Enable() override;
	void	Disable() override;
	void	SetFocus() override;
	void	KillFocus() override;
	// The base test, or the thumb rectangle (edges included): the thumb may reach beyond the control.
	bool	HitTest( float x, float y ) const override;
	bool	OnLeftButtonDown( float x, float y, uint32_t modifiers ) override;
	void	OnLeftButtonUp( float x, float y, uint32_t modifiers ) override;
	void	OnMouseMove( float x, float y, uint32_t modifiers ) override;

	// Cut to N - 1.
	void	 SetValue( uint32_t value );
	uint32_t GetValue() const { return value; }
	uint32_t GetValueCount() const { return valueCount; }
	// Fewer values than the present one moves it to the last; 0 counts as 1.
	void	 SetValueCount( uint32_t count );
	void	 SetVertical( bool on );
	// Clamped to 0..1.
	void	 SetTrackLength( float fraction );
	void	 SetThumbWidth( float w );
	void	 SetThumbHeight( float h );
	// Clamped to -1..1.
	void	 SetThumbOffset( float offset );
	void	 SetTrackImage( int32_t index );
	void	 SetThumbImage( int32_t index );
	void	 SetDraggedThumbImage( int32_t index );

	bool				 IsDragging() const { return dragging; }
	const Q_Rect		&GetThumbRect() const { return thumbRect; }
	const Q_ControlPart &GetTrackPart() const { return track; }
	const Q_ControlPart &GetThumbPart() const { return thumb; }
	const Q_ControlPart &GetDraggedThumbPart() const { return draggedThumb; }

private:
	void PlaceThumb();
	void StopDragging();
	void TintParts( const Q_Color &c );

	Q_ControlPart track;
	Q_ControlPart thumb;
	Q_ControlPart draggedThumb;
	HQUVANIMATION trackAnimation;
	HQUVANIMATION thumbAnimation;
	HQUVANIMATION draggedThumbAnimation;
	bool		  vertical;
	float		  trackLength;
	uint32_t	  valueCount;
	float		  thumbWidth;
	float		  thumbHeight;
	float		  thumbOffset;
	int32_t		  trackImage;
	int32_t		  thumbImage;
	int32_t		  draggedThumbImage;
	bool		  dragging;
	uint32_t	  value;
	Q_Rect		  thumbRect;
};

#endif
