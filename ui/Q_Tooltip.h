#ifndef UI_Q_TOOLTIP_H
#define UI_Q_TOOLTIP_H

#include <cstdint>
#include <vector>

#include "base/Q_String.h"
#include "base/Q_ValueList.h"
#include "ui/Q_ControlDefinitions.h"
#include "ui/Q_ControlPart.h"
#include "ui/Q_TextLine.h"

class UiWindow;
class Q_Control;

/*
===============================================================================

	Q_Tooltip

	A box with a background picture and the hovered control's strings,
	word-wrapped to the box, shown after a delay with a fade-in and faded
	out when the mouse leaves. Placed at a fixed point, at the control or
	at the mouse, kept on the screen, and sized to its text when asked.

	States: 0 idle, 1 waiting, 2 fading in, 3 fading out, 4 shown. The
	tooltip owns its picture and font references.

===============================================================================
*/

enum tooltipState_t {
	TOOLTIP_IDLE = 0,
	TOOLTIP_WAITING = 1,
	TOOLTIP_FADING_IN = 2,
	TOOLTIP_FADING_OUT = 3,
	TOOLTIP_SHOWN = 4
};

class Q_Tooltip {
public:
	Q_Tooltip();
	Q_Tooltip( const Q_Tooltip &other );
	Q_Tooltip &operator=( const Q_Tooltip &other );
	~Q_Tooltip() = default;

	void ApplyDefinition( const Q_TooltipDefinition *record );
	void ReleaseResources();
	void Update( uint32_t time );
	void Draw();
	void UpdateLayout();
	void SetPosition( float x, float y );
	void SetSize( float w, float h );
	void SetBackgroundImage( int32_t index );
	void SetFont( int32_t index );
	void SetLines( Q_ValueList<Q_String> &strings );
	void SetAlpha( float alpha );
	void Layout();
	void Place();
	void ClearLines();
	void SetMousePosition( float x, float y ) {
		mouseX = x;
		mouseY = y;
	}
	// Starts waiting for the control (its strings become the lines).
	void Begin( Q_Control *control );
	// The mouse left: see the states.
	void End();

	const Q_TooltipDefinition *definition;
	Q_ControlPart			   background;
	HQUVANIMATION			   backgroundImage;
	std::vector<Q_TextLine>	   sourceLines;
	std::vector<Q_TextLine>	   lines;
	std::vector<float>		   lineX, lineY; // anchors inside the box
	UiWindow				  *owner;
	Q_Control				  *target;
	Q_String				   text;
	int32_t					   TooltipId;
	int32_t					   Placement;
	float					   PositionX, PositionY;
	float					   OffsetX, OffsetY;
	int32_t					   AutoSize;
	float					   Width, Height;
	float					   MaxWidth;
	int32_t					   HorizontalAnchor;
	int32_t					   VerticalAnchor;
	float					   MarginX, MarginY;
	uint32_t				   FadeInTime, FadeOutTime;
	uint32_t				   ShowDelay;
	Q_Color					   BackgroundColor;
	int32_t					   BackgroundImageId;
	Q_Color					   TextColor;
	int32_t					   FontId;
	float					   TextSize;
	Q_FontHandle			   font;
	uint32_t				   fadeStart;
	uint32_t				   waitStart;
	uint32_t				   lastUpdate;
	int32_t					   state;
	float					   alpha;
	float					   mouseX, mouseY;
	float					   boxX, boxY;
};

#endif
