#ifndef UI_Q_IMAGECONTROL_H
#define UI_Q_IMAGECONTROL_H

#include "ui/Q_Control.h"
#include "ui/Q_ControlPart.h"

/*
===============================================================================

	Q_ImageControl

	One picture: a UV animation of the cache drawn in one part over the
	control's rectangle, tinted with the colour while enabled and with the
	secondary colour while disabled. Without a picture (or one that does not
	load) it draws a flat quad in its colour. The control owns its cache
	reference; a copy acquires its own.

===============================================================================
*/

class Q_ImageControl : public Q_Control {
public:
	Q_ImageControl() : animation( nullptr ), image( -1 ) {}
	Q_ImageControl( const Q_ImageControl &other );
	Q_ImageControl &operator=( const Q_ImageControl &other );

	void	ApplyDefinition() override;
	void	ReleaseResources() override;
	void	SetCurrentTime( uint32_t ms ) override;
	void	SetPosition( float x, float y ) override;
	void	SetSize( float w, float h ) override;
	void	SetColor( const Q_Color &c ) override;
	void	SetSecondaryColor( const Q_Color &c ) override;
	int32_t GetControlType() const override { return 0; }
	bool	Is3D() const override { return false; }
	bool	CanFocus() const override { return false; }
	void	Draw() override { part.Queue(); }
	void	UpdateLayout() override { part.UpdateLayout(); }
	void	Enable() override;
	void	Disable() override;

	// Shows the animation of the index (-1 none); the present index changes nothing.
	void				 SetImage( int32_t index );
	int32_t				 GetImage() const { return image; }
	// Shows a handle the caller holds; the owned handle and the index stay.
	void				 SetAnimation( HQUVANIMATION handle ) { part.SetAnimation( handle ); }
	const Q_UVAnimation *GetAnimationDefinition() const { return part.GetAnimationDefinition(); }
	Q_UVAnimator		&GetImageAnimator() { return part.GetAnimator(); }
	const Q_ControlPart &GetPart() const { return part; }
	HQUVANIMATION		 GetAnimationHandle() const { return animation; }

private:
	Q_ControlPart part;
	HQUVANIMATION animation;
	int32_t		  image;
};

#endif
