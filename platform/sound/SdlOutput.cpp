/*
 * Connects a device to an SDL audio output that pulls the mix from SDL's own thread. Opening
 * leaves the output paused, resuming lets the callback run, and closing undoes whatever the open
 * achieved.
 */
#include "platform/sound/DeviceState.h"

#include <SDL.h>

#include "platform/win/Window.h"

namespace ds {

namespace {

/*
================
OutputCallback

The SDL audio thread's request: the device's mix, silent for buffers without global focus while
the cooperative window is not the active one.
================
*/
void OutputCallback( void *user, Uint8 *stream, int length ) {
	Device					   &d = *static_cast<Device *>( user );
	// A stereo 16-bit frame takes 4 bytes, so a request of 4096 bytes is 1024 frames.
	const uint32_t				frames = (uint32_t)length / ( OUTPUT_CHANNELS * 2 );
	std::lock_guard<std::mutex> guard( d.lock );
	const bool					active = d.window == nullptr || win::GetForegroundWindow() == d.window;
	MixLocked( d, reinterpret_cast<int16_t *>( stream ), frames, active );
}

} // namespace

bool OpenSdlOutput( Device &d ) {
	if ( SDL_InitSubSystem( SDL_INIT_AUDIO ) != 0 ) {
		return false;
	}
	d.sdlSubsystem = true;
	SDL_AudioSpec want = {};
	SDL_AudioSpec have = {};
	want.freq = (int)OUTPUT_RATE;
	want.format = AUDIO_S16LSB;
	want.channels = (Uint8)OUTPUT_CHANNELS;
	want.samples = 1024;
	want.callback = OutputCallback;
	want.userdata = &d;
	// Allowing no changes makes SDL convert for the hardware, so the callback can rely on the
	// wanted format.
	d.sdlDevice = SDL_OpenAudioDevice( nullptr, 0, &want, &have, 0 );
	if ( d.sdlDevice == 0 ) {
		SDL_QuitSubSystem( SDL_INIT_AUDIO );
		d.sdlSubsystem = false;
		return false;
	}
	return true;
}

void ResumeSdlOutput( Device &d ) {
	if ( d.sdlDevice != 0 ) {
		SDL_PauseAudioDevice( d.sdlDevice, 0 );
	}
}

void CloseSdlOutput( Device &d ) {
	if ( d.sdlDevice != 0 ) {
		// Closing waits for a running callback, which takes d.lock, so the caller must not hold
		// that lock.
		SDL_CloseAudioDevice( d.sdlDevice );
		d.sdlDevice = 0;
	}
	if ( d.sdlSubsystem ) {
		SDL_QuitSubSystem( SDL_INIT_AUDIO );
		d.sdlSubsystem = false;
	}
}

} // namespace ds
