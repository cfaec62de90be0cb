#ifndef UI_Q_MODELVIEWCONTROL_H
#define UI_Q_MODELVIEWCONTROL_H

#include "base/Q_List.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_Quaternion.h"
#include "effects/engine/Q_UVAnimation.h"
#include "render/models/Q_ModelInstance.h"
#include "ui/Q_Control.h"
#include "ui/Q_ControlPart.h"

/*
===============================================================================

	Q_ModelViewControl

	A model among a screen's controls, drawn in the window's 3D pass. The
	model is an instance of the interface model context (presentation
	only, animated on the interface time), placed from the interface
	camera: x, y and z of the control's position are distances along the
	camera's right, forward and up axes. The definition's orientation
	turns it in world space and its scale sizes it; the colour gives its
	opacity and ambient colour. The mouse hits it where the pick ray meets
	one of the model's hit boxes (attachment kind 0).

	A view with an embedded group and a target image draws the group's
	members into a render-target texture of the image's texture size,
	which the model shows in its target texture slot; the window lists
	the members (they are drawn by no other pass) and renders them.

	Without a model nothing is drawn or hit; without a target image or
	texture there is no render target.

===============================================================================
*/

constexpr uint32_t MODEL_VIEW_TARGET_FORMAT = 23; // R5G6B5

struct Q_ModelView {
	Q_ModelInstance instance;
	Q_Vector		framePosition;
	Q_Quaternion	rotation;
	float			scaleX = 1.0f, scaleY = 1.0f, scaleZ = 1.0f;
	Q_Color			color = Q_Color( 0xFFFFFFFFu );
};

class Q_ModelViewControl : public Q_Control {
public:
	Q_ModelViewControl();
	Q_ModelViewControl( const Q_ModelViewControl &other );
	Q_ModelViewControl &operator=( const Q_ModelViewControl &other );
	~Q_ModelViewControl() override = default;

	bool	SetDefinition( Q_ElementDefinition *definition ) override;
	void	ApplyDefinition() override;
	void	ReleaseResources() override;
	void	SetCurrentTime( uint32_t time ) override;
	void	SetPositionVector( const Q_Vector &v ) override;
	void	SetColor( const Q_Color &c ) override;
	int32_t GetControlType() const override { return 12; }
	bool	Is3D() const override { return true; }
	bool	CanFocus() const override { return false; }
	void	Draw() override;
	void	DrawPass( int32_t argument ) override;
	bool	HitTest( float x, float y ) const override;
	bool	IntersectsRect( float left, float top, float right, float bottom ) const override;

	// Unloads the present model and loads the index in the interface model context (-1 none).
	void SetModel( int32_t index );
	// The pixel rectangle of the target image's first frame within its texture; false without one.
	bool GetTargetRect( InterfacePixelRect &out ) const;

	bool			   HasModel() const { return view.instance.IsInitialized(); }
	int32_t			   GetModelIndex() const { return modelIndex; }
	int32_t			   GetEmbeddedGroupId() const { return embeddedGroupId; }
	int32_t			   GetTargetTextureSlot() const { return targetTextureSlot; }
	int32_t			   GetTargetImageIndex() const { return targetImageIndex; }
	HQTEXTURE		   GetRenderTarget() const { return renderTarget; }
	Q_List<Q_Control> &GetEmbeddedControls() { return embedded; }
	const Q_ModelView &GetView() const { return view; }
	Q_ModelInstance	  &GetInstance() { return view.instance; }
	// Hit box i placed in the world, as the tests use it; false past the last.
	bool			   GetPlacedHitBox( uint32_t index, Q_OrientedBox &out ) const;
	uint32_t		   GetHitBoxCount() const;

private:
	void BuildWorldMatrix( Q_Matrix &out ) const;
	// The render target of the target image's texture size, bound to the target slot.
	void CreateRenderTarget();
	void ReleaseRenderTarget();

	Q_ModelView		  view;
	Q_Quaternion	  orientation;
	float			  scaleX, scaleY, scaleZ;
	int32_t			  modelIndex;
	int32_t			  embeddedGroupId;
	int32_t			  targetTextureSlot;
	int32_t			  targetImageIndex;
	Q_List<Q_Control> embedded;
	HQUVANIMATION	  targetImage;
	HQTEXTURE		  renderTarget;
};

#endif
