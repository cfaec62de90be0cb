#ifndef HUD_PORTRAITVIEW_H
#define HUD_PORTRAITVIEW_H

#include "base/Q_Vector.h"
#include "render/device/Q_RasterizerTypes.h"

#include <cstdint>

class Unit;

/*
===============================================================================

	PortraitView

	One of the dialogue panel's two small 3D windows: a private camera that
	frames the head of one unit, placed into the screen rectangle of one of
	the panel's controls. The actor is held by its handle word, so a unit
	that is released (or whose slot is reused) is dropped at the next update.

===============================================================================
*/

// A control's rectangle in relative screen units (0 to 1 of the screen's width and height).
struct PortraitRect {
	float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

struct PortraitServices {
	// The unit's per-frame visual update (its model's animation among it); null: none.
	void ( *animateUnit )( Unit &unit, uint32_t time );
};

extern PortraitServices g_PortraitServices;

class PortraitView {
public:
	static constexpr float	  FIELD_OF_VIEW = 0.4363323f; // 25 degrees
	static constexpr float	  NEAR_PLANE = 0.01f;
	static constexpr float	  FAR_PLANE = 20.0f;
	static constexpr float	  DEFAULT_ASPECT = 1.33f;
	static constexpr float	  FRAMING = 0.3f;
	static constexpr float	  MARGIN = 1.1f;
	static constexpr float	  EYE_LIFT = 0.35f;
	static constexpr float	  EYE_TURN_DEGREES = 15.0f;
	static constexpr float	  HEADLESS_LIFT = 0.8f; // of the height, for a model without a head bone
	static constexpr uint32_t HEAD_BONE_FLAG = 1u << 22;
	static constexpr uint32_t NO_ACTOR = 0xFFFFFFFFu;

	PortraitView() { Reset(); }

	void Reset();
	// The control's rectangle on a screen of the given size; a rectangle of no area keeps aspect 1.33 and
	// a 1 x 1 viewport.
	void SetViewportFromControl( const PortraitRect &control, uint32_t screenWidth, uint32_t screenHeight );
	void SetViewportFromControl( const PortraitRect &control );
	// The unit of the handle; an unknown or stale handle clears the actor.
	void SetActor( uint32_t handle );
	void ClearActor();
	void FrameUnit( Unit &unit );
	// Per draw, before Apply: animates the actor and places the eye at its head.
	void Update( uint32_t time );
	// Clears depth and stencil and sets the view, projection and viewport.
	void Apply() const;

	bool		  enabled;
	const Q_View &GetView() const { return view; }
	float		  GetDistance() const { return distance; }
	Unit		 *GetActor() const { return actor; }
	// The framing distance of a height in a view of the field of view and aspect.
	static float  FramingDistance( float height, float fieldOfView, float aspect );

private:
	Q_View	 view;
	float	 distance;
	Unit	*actor;
	uint32_t actorHandle;
};

#endif
