#ifndef UI_Q_PROGRESSBARCONTROL_H
#define UI_Q_PROGRESSBARCONTROL_H

#include "ui/Q_Control.h"
#include "ui/Q_ControlPart.h"

/*
===============================================================================

	Q_ProgressBarControl

	A fraction from 0 to 1 shown as a partly filled bar. The empty picture
	covers the whole bar; an invisible mask (alpha 0, depth test on, a
	little nearer than the parts) covers the unfilled portion and leaves
	its depth there, so the filled picture drawn after it with the depth
	test on shows only over the fraction. The bar fills from its left or
	top, or from its end when reversed.

	The empty picture takes the bar colour (the keys' extra colour); the
	filled one the colour while enabled and the secondary colour while
	disabled. No focus, no notifications.

===============================================================================
*/

constexpr float PROGRESS_MASK_DEPTH = 0.00009f;

class Q_ProgressBarControl : public Q_Control {
public:
	Q_ProgressBarControl();
	Q_ProgressBarControl( const Q_ProgressBarControl &other );
	Q_ProgressBarControl &operator=( const Q_ProgressBarControl &other );

	void	ApplyDefinition() override;
	void	ReleaseResources() override;
	void	SetCurrentTime( uint32_t ms ) override;
	void	ApplyAnimation( float position ) override;
	void	SetPosition( float x, float y ) override;
	void	SetSize( float w, float h ) override;
	void	SetColor( const Q_Color &c ) override;
	void	SetSecondaryColor( const Q_Color &c ) override;
	int32_t GetControlType() const override { return 11; }
	bool	Is3D() const override { return false; }
	bool	CanFocus() const override { return false; }
	void	Draw() override;
	void	UpdateLayout() override;
	void	Enable() override;
	void	Disable() override;

	// Clamped to 0..1.
	void  SetFraction( float value );
	float GetFraction() const { return fraction; }
	void  SetVertical( bool on );
	void  SetReversed( bool on );
	void  SetFilledImage( int32_t index );
	void  SetEmptyImage( int32_t index );

	const Q_Color		&GetBarColor() const { return barColor; }
	// The mask's rectangle in screen units: left, top, width, height.
	void				 GetMaskRect( float &x, float &y, float &w, float &h ) const;
	const Q_ControlPart &GetFilledPart() const { return filled; }
	const Q_ControlPart &GetEmptyPart() const { return empty; }
	const Q_ControlPart &GetMaskPart() const { return mask; }

private:
	void PlaceMask();

	Q_ControlPart filled;
	Q_ControlPart empty;
	Q_ControlPart mask;
	HQUVANIMATION filledAnimation;
	HQUVANIMATION emptyAnimation;
	Q_Color		  barColor;
	bool		  vertical;
	bool		  reversed;
	int32_t		  filledImage;
	int32_t		  emptyImage;
	float		  fraction;
	float		  maskRect[4];
};

#endif
