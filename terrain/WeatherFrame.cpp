/*
 * Handles the parts of the weather that are seen and heard, once per frame: rain effect and loop,
 * lightning flash, thunder and wind loop. UpdateFrame takes the humidity, wind speed and rain
 * values that the simulation step leaves in the WeatherSystem and passes them on through the
 * g_WeatherServices callbacks, testing each one before use. A flash begins as flashRequested;
 * UpdateThunder sets it running and counts its waits down, while DrawLightningFlash draws it and
 * advances the phase. A handle of 0 stands for no sound or no effect.
 */
#include "app/GameRandom.h"
#include "base/Q_Color.h"
#include "base/Q_Math.h"
#include "terrain/Q_Terrain.h"
#include "terrain/WeatherSystem.h"

// Waits before the phase that comes next, in ms; 0 ends the flash.
static const int32_t FLASH_WAITS[4] = { 0, 40, 120, 40 };

static constexpr uint32_t RAIN_LIMIT = 256;
static constexpr uint32_t LOOP_FADE_IN_MS = 3000;
static constexpr uint32_t RAIN_FADE_OUT_MS = 1500;
static constexpr uint32_t WIND_FADE_OUT_MS = 3000;
static constexpr float	  SCRIPT_CAMERA_VIEW = 30.0f;

/*
================
WeatherSystem::StopRain

The rain loop stopped with a fade and the effect killed, to be released once it has finished.
================
*/
void WeatherSystem::StopRain( uint32_t fadeMs ) {
	// With a fade, a loop already known to have ended is not stopped again; a fade of 0 stops it
	// without asking. The handle is dropped in either case, so a second call does nothing.
	if ( rainSoundInstance != 0 ) {
		if ( g_WeatherServices.stopSound && ( fadeMs == 0 || !g_WeatherServices.isSoundPlaying ||
											  g_WeatherServices.isSoundPlaying( rainSoundInstance ) ) ) {
			g_WeatherServices.stopSound( rainSoundInstance, fadeMs );
		}
		rainSoundInstance = 0;
	}
	if ( rainEffect != 0 ) {
		if ( fadeMs == 0 ) {
			if ( g_WeatherServices.releaseEffect ) {
				g_WeatherServices.releaseEffect( rainEffect );
			}
		} else if ( g_WeatherServices.killEffect ) {
			g_WeatherServices.killEffect( rainEffect );
		}
		rainEffect = 0;
	}
}

/*
================
WeatherSystem::UpdateFrame
================
*/
void WeatherSystem::UpdateFrame( uint32_t frameTime ) {
	if ( !active ) {
		return;
	}
	UpdateRain();
	UpdateThunder( frameTime );
	UpdateWindSound();
}

/*
================
WeatherSystem::UpdateRain
================
*/
void WeatherSystem::UpdateRain() {
	if ( rainRow == -1 ) {
		return;
	}
	const WeatherServices &s = g_WeatherServices;
	// A finished effect is released first, so that the code below can create its successor in the
	// same frame if the humidity still calls for rain.
	if ( rainEffect != 0 && s.isEffectFinished && s.isEffectFinished( rainEffect ) ) {
		if ( s.releaseEffect ) {
			s.releaseEffect( rainEffect );
		}
		rainEffect = 0;
	}
	// The negated comparison also stops the rain for a NaN humidity. At exactly the threshold it
	// still rains, with an intensity of 0 and so at the low volume.
	if ( !( currentHumidity >= rainThreshold ) ) {
		StopRain( RAIN_FADE_OUT_MS );
		return;
	}
	if ( rainEffectType != -1 && rainEffect == 0 && s.createEffect ) {
		rainEffect = s.createEffect( rainEffectType );
	}
	if ( rainEffect != 0 ) {
		Q_Vector eye, target, forward;
		float	 view = SCRIPT_CAMERA_VIEW;
		if ( s.getCamera && s.getCamera( eye, target, forward, view ) ) {
			// The horizontal distance from eye to target serves twice: as the emitter's boxY and
			// as how far along forward the effect is placed.
			const float			hx = target.x - eye.x;
			const float			hy = target.y - eye.y;
			const float			length = SquareRoot( hx * hx + hy * hy );
			RainEmitterSettings emitter;
			emitter.limit = RAIN_LIMIT;
			// Truncated to whole milliseconds: a drop rate of 256 gives 3.90625, stored as 3.
			const int32_t interval = static_cast<int32_t>( emissionInterval );
			emitter.interval = interval;
			emitter.amount = rainAmount < 0.0f ? 0.0f : rainAmount;
			emitter.boxX = view < 0.0f ? 0.0f : view;
			emitter.boxY = length < 0.0f ? 0.0f : length;
			if ( s.setRainEmitter ) {
				s.setRainEmitter( rainEffect, emitter );
			}
			Q_Vector	position( eye.x + forward.x * length, eye.y + forward.y * length, eye.z + forward.z * length );
			const float width = terrain != nullptr ? terrain->GetWorldWidth() : 0.0f;
			const float height = terrain != nullptr ? terrain->GetWorldHeight() : 0.0f;
			// Upper limit first, then 0. Without a terrain both sizes are 0, so this step leaves
			// at most -0.01 and the next one brings it back to 0.
			position.x = position.x > width - 0.01f ? width - 0.01f : position.x;
			position.y = position.y > height - 0.01f ? height - 0.01f : position.y;
			if ( position.x < 0.0f ) {
				position.x = 0.0f;
			}
			if ( position.y < 0.0f ) {
				position.y = 0.0f;
			}
			if ( s.setEffectPosition ) {
				s.setEffectPosition( rainEffect, position );
			}
		}
		WrapRainParticles();
	}
	if ( rainSound != -1 ) {
		rainVolume = rainVolumeLow + ( rainVolumeHigh - rainVolumeLow ) * GetRainIntensity();
		if ( rainSoundInstance != 0 && s.isSoundPlaying && s.isSoundPlaying( rainSoundInstance ) ) {
			if ( s.setSoundVolume ) {
				s.setSoundVolume( rainSoundInstance, rainVolume );
			}
		} else if ( s.startLoopingSound ) {
			rainSoundInstance = s.startLoopingSound( rainSound, rainVolume, LOOP_FADE_IN_MS );
		}
	}
	thunderDelay = 1;
}

/*
================
WeatherSystem::WrapRainParticles

Each live particle is wrapped into the element's box in x, then in y, until both lie inside.
================
*/
static float WrapInto( float v, float lo, float hi ) {
	const float span = hi - lo;
	// A NaN would fail both range tests below and be returned unchanged, so it is caught here
	// together with the empty box.
	if ( !( span > 0.0f ) || !( v == v ) ) {
		return lo;
	}
	// What sticks out on one side is carried in from the other: in a box of 10..20, 8 becomes 20 -
	// 2 = 18 and 23 becomes 10 + 3 = 13. The guard ends the loop for infinite values.
	for ( int32_t guard = 0; guard < 64 && ( v < lo || v > hi ); guard++ ) {
		if ( v < lo ) {
			v = hi - ( lo - v );
		} else {
			v = lo + ( v - hi );
		}
	}
	if ( v < lo || v > hi ) {
		v = lo; // farther out than 64 boxes
	}
	return v;
}

void WeatherSystem::WrapRainParticles() {
	if ( rainEffect == 0 || !g_WeatherServices.getRainElement ) {
		return;
	}
	RainElementView view;
	// Elements are asked for by rising index until the service returns false. The particles come
	// as pointers, so the wrapped positions are written through them.
	for ( uint32_t e = 0; g_WeatherServices.getRainElement( rainEffect, e, view ); e++ ) {
		const float left = view.position.x - view.boxX / 2.0f;
		const float right = view.position.x + view.boxX / 2.0f;
		const float bottom = view.position.y - view.boxY / 2.0f;
		const float top = view.position.y + view.boxY / 2.0f;
		for ( uint32_t i = 0; view.particles != nullptr && i < view.count; i++ ) {
			Q_Vector &p = *view.particles[i];
			p.x = WrapInto( p.x, left, right );
			p.y = WrapInto( p.y, bottom, top );
		}
	}
}

/*
================
WeatherSystem::UpdateThunder
================
*/
void WeatherSystem::UpdateThunder( uint32_t frameTime ) {
	// The unsigned subtraction stays right when the clock wraps: from 4294967290 to 5 it gives 11
	// ms.
	const int32_t elapsed = static_cast<int32_t>( frameTime - lastFrameTime );
	lastFrameTime = frameTime;
	thunderDelay -= elapsed;
	if ( thunderPending && thunderDelay <= 0 ) {
		const int32_t sound = distanceClass <= 14 ? thunderNear : ( distanceClass > 44 ? thunderFar : thunderMiddle );
		if ( sound != -1 && g_WeatherServices.play2DSound ) {
			g_WeatherServices.play2DSound( sound );
		}
		thunderPending = false;
	}
	if ( !flashRequested ) {
		return;
	}
	// A forced flash passes even with lightning disabled; any other request is dropped here, and
	// the wait of 1 keeps DrawLightningFlash from drawing.
	if ( !lightningEnabled && forcedFlash == 0 ) {
		flashRequested = false;
		flashWait = 1;
		return;
	}
	if ( flashRunning ) {
		flashWait -= elapsed;
		return;
	}
	// Start of a new flash: a wait of 0 lets the first phase be drawn at once. The draws come from
	// g_PresentationRandom, so the number of frames has no effect on g_WeatherRandom, which the
	// simulation uses.
	flashRunning = true;
	thunderPending = true;
	flashWait = 0;
	distanceClass = forcedFlash != 0 ? g_PresentationRandom.GetInt( 10 ) : g_PresentationRandom.GetInt( 100 );
	thunderDelay = static_cast<int32_t>( static_cast<float>( g_PresentationRandom.GetInt( 100 ) ) * 0.01f * 3000.0f );
}

/*
================
WeatherSystem::DrawLightningFlash

Four single frames: bright, dim 40 ms later, bright 120 ms later, dim 40 ms later. Far flashes only thunder.
================
*/
void WeatherSystem::DrawLightningFlash() {
	if ( !active || ( !flashRequested && !flashRunning ) ) {
		return;
	}
	if ( distanceClass >= 45 ) {
		flashPhase = 0;
		flashRequested = false;
		return;
	}
	if ( flashWait > 0 ) {
		return;
	}
	float bright = 0.4f;
	float dim = 0.2f;
	if ( distanceClass > 14 ) {
		bright *= 0.5f;
		dim *= 0.5f;
	}
	// Phases 0 and 2 are bright, 1 and 3 dim: 0.4 and 0.2 up to class 14, half of that from 15 to
	// 44.
	const float b = ( flashPhase & 1 ) != 0 ? dim : bright;
	Q_Color		colour;
	colour.SetFloats( b, b, b, 0.5f );
	uint32_t width = 0;
	uint32_t height = 0;
	if ( g_WeatherServices.getRenderAreaSize ) {
		g_WeatherServices.getRenderAreaSize( width, height );
	}
	if ( g_WeatherServices.queueOverlayQuad ) {
		g_WeatherServices.queueOverlayQuad( 0.0f, 0.0f, static_cast<float>( width ), static_cast<float>( height ), colour.value );
	}
	// The phase advances before the table is read, so entry 1 is the wait after phase 0. After
	// phase 3 it returns to 0, whose entry of 0 ends the flash.
	flashPhase = flashPhase + 1 > 3 ? 0 : flashPhase + 1;
	flashWait = FLASH_WAITS[flashPhase];
	if ( flashWait == 0 ) {
		flashRequested = false;
		forcedFlash = 0;
		// flashRunning stays true, so this wait is what stops further drawing: UpdateThunder no
		// longer counts it down once nothing is requested.
		flashWait = 1;
	}
}

/*
================
WeatherSystem::UpdateWindSound
================
*/
void WeatherSystem::UpdateWindSound() {
	const WeatherServices &s = g_WeatherServices;
	const float			   f = currentWindSpeed / 100.0f;
	const float			   volume = windVolumeLow + f * ( windVolumeHigh - windVolumeLow );
	// 80 / 100 truncates below 0.8 in the game's rounding mode: compare the speed itself
	const bool			   strong = currentWindSpeed >= 80.0f;
	if ( windSoundInstance != 0 ) {
		// Below or above 80 only the volume follows the wind; crossing it fades this loop out
		// while the other one fades in.
		if ( strongWindPlaying == strong ) {
			if ( s.setSoundVolume ) {
				s.setSoundVolume( windSoundInstance, volume );
			}
			return;
		}
		if ( s.stopSound ) {
			s.stopSound( windSoundInstance, WIND_FADE_OUT_MS );
		}
		windSoundInstance = 0;
	}
	const int32_t sound = strong ? windSoundStrong : windSoundWeak;
	if ( sound != -1 && s.startLoopingSound ) {
		// If the service returns 0, the start is tried again next frame.
		windSoundInstance = s.startLoopingSound( sound, volume, LOOP_FADE_IN_MS );
		strongWindPlaying = strong;
	}
}
