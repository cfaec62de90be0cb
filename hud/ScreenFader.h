#ifndef HUD_SCREENFADER_H
#define HUD_SCREENFADER_H

#include <cstdint>

#include "hud/OverlayPrimitives.h"

/*
===============================================================================

	ScreenFader

	The one full-screen colour fade, drawn in front of every other overlay.
	A fade blends from a start colour to a target colour between a start and
	an end time of the game clock; a fade started while another runs begins
	at the colour shown at that moment. The quad is queued on every Draw, so
	once a fade has ended the screen keeps the target colour (a fade to alpha
	0 leaves a transparent quad).

===============================================================================
*/

class ScreenFader {
public:
	ScreenFader();

	// The packed colour's bytes / 255 to FadeToColorFloats; the end time.
	uint32_t FadeToColor( uint32_t color, uint32_t duration );
	// Channels 0..1 (clamped when packed); the end time.
	uint32_t FadeToColorFloats( float red, float green, float blue, float alpha, uint32_t duration );
	// The colour at time, on a quad over the render area, queued; idle once the clock reaches the end.
	void	 Draw( uint32_t time );
	// The end test of Draw alone: idle once the clock reaches the end or was set back before the start.
	void	 Update( uint32_t time );
	// Idle at once; the colours stay, so a covered screen stays covered.
	void	 Reset();
	void	 Stop() { Reset(); }

	bool		 IsActive() const { return active != 0; }
	uint32_t	 GetStartColor() const { return startColor; }
	uint32_t	 GetTargetColor() const { return targetColor; }
	uint32_t	 GetStartTime() const { return startTime; }
	uint32_t	 GetEndTime() const { return endTime; }
	// The colour shown at time (t clamped to 0..1).
	uint32_t	 ColorAt( uint32_t time ) const;
	OverlayQuad &GetQuad() { return quad; }

private:
	uint32_t Blend( float t ) const;

	OverlayQuad quad;
	uint32_t	startColor;
	uint32_t	targetColor;
	uint32_t	startTime;
	uint32_t	endTime;
	uint8_t		active;
};

extern ScreenFader g_ScreenFader;

#endif
