#include "hud/ScreenFader.h"

#include "app/GameClock.h"
#include "base/Q_Color.h"
#include "render/device/Q_Rasterizer.h"

ScreenFader g_ScreenFader;

namespace {

float Channel( uint32_t color, uint32_t shift ) {
	return static_cast<float>( ( color >> shift ) & 0xFFu ) / 255.0f;
}

// Ended at the clock's time: reached the end, or the clock was set back before the start.
bool HasEnded( uint32_t now, uint32_t start, uint32_t end ) {
	return now >= end || now < start;
}

} // namespace

ScreenFader::ScreenFader() : startColor( 0 ), targetColor( 0 ), startTime( 0 ), endTime( 0 ), active( 0 ) {
	quad.SetDepth( 0.0f );
}

uint32_t ScreenFader::Blend( float t ) const {
	const float s = 1.0f - t;
	Q_Color		c;
	return c.SetFloats( t * Channel( targetColor, 16 ) + s * Channel( startColor, 16 ),
						t * Channel( targetColor, 8 ) + s * Channel( startColor, 8 ),
						t * Channel( targetColor, 0 ) + s * Channel( startColor, 0 ),
						t * Channel( targetColor, 24 ) + s * Channel( startColor, 24 ) );
}

uint32_t ScreenFader::ColorAt( uint32_t time ) const {
	float t = 1.0f;
	if ( endTime != startTime ) {
		// unsigned differences: a time before the start wraps to a large t and clamps to the target
		t = static_cast<float>( time - startTime ) / static_cast<float>( endTime - startTime );
	}
	t = t < 0.0f ? 0.0f : ( t > 1.0f ? 1.0f : t );
	return Blend( t );
}

/*
================
ScreenFader::FadeToColor
================
*/
uint32_t ScreenFader::FadeToColor( uint32_t color, uint32_t duration ) {
	return FadeToColorFloats( Channel( color, 16 ), Channel( color, 8 ), Channel( color, 0 ), Channel( color, 24 ),
							  duration );
}

/*
================
ScreenFader::FadeToColorFloats

A fade still running starts the new one from the colour it shows now.
================
*/
uint32_t ScreenFader::FadeToColorFloats( float red, float green, float blue, float alpha, uint32_t duration ) {
	const uint32_t now = g_GameClock.GetRenderTime();
	if ( now < endTime && now >= startTime ) {
		startColor = ColorAt( now );
	} else {
		startColor = targetColor;
	}
	Q_Color c;
	targetColor = c.SetFloats( red, green, blue, alpha );
	startTime = now;
	endTime = now + duration;
	active = 1;
	return endTime;
}

/*
================
ScreenFader::Update
================
*/
void ScreenFader::Update( uint32_t ) {
	if ( HasEnded( g_GameClock.GetRenderTime(), startTime, endTime ) ) {
		active = 0;
	}
}

/*
================
ScreenFader::Draw
================
*/
void ScreenFader::Draw( uint32_t time ) {
	if ( HasEnded( g_GameClock.GetRenderTime(), startTime, endTime ) ) {
		active = 0;
		time = endTime;
	}
	const uint32_t color = ColorAt( time );
	uint32_t	   width = 800, height = 600;
	if ( Q_Rasterizer::IsInitialised() ) {
		Q_Rasterizer::GetRenderAreaSize( width, height );
	}
	quad.SetRect( 0.0f, 0.0f, static_cast<float>( width ), static_cast<float>( height ), nullptr );
	quad.SetColor( color );
	QueueOverlayPrimitive( &quad );
}

/*
================
ScreenFader::Reset
================
*/
void ScreenFader::Reset() {
	startTime = 0;
	endTime = 0;
	active = 0;
}
