/*
 * Keeps the program's handles, paths, activation flags and state, and turns focus changes into
 * pausing and resuming. OnFocusChange remembers at the loss whether the clock was already paused,
 * and the return of the focus depends on that.
 */
#include "app/ApplicationObject.h"

#include "app/AppServices.h"
#include "app/GameClock.h"

ApplicationObject g_ApplicationObject;

static const float STREAM_FADE_SECONDS = 0.5f;

/*
================
ApplicationObject::ApplicationObject
================
*/
ApplicationObject::ApplicationObject()
	: instance( nullptr ), window( nullptr ), active( 0 ), focus( 0 ), clockWasPaused( 0 ), mayRender( 0 ),
	  state( -1 ) {
}

/*
================
ApplicationObject::~ApplicationObject
================
*/
ApplicationObject::~ApplicationObject() {
	Reset();
}

/*
================
ApplicationObject::Init
================
*/
bool ApplicationObject::Init( win::HINSTANCE instanceHandle, win::HWND windowHandle ) {
	instance = instanceHandle;
	window = windowHandle;
	GetBaseDirectory( baseDirectory );
	GetModulePath( executablePath );
	return true;
}

/*
================
ApplicationObject::Reset
================
*/
void ApplicationObject::Reset() {
	instance = nullptr;
	window = nullptr;
	baseDirectory.Clear();
	executablePath.Clear();
	thirdPath.Clear();
	active = 0;
	focus = 0;
	clockWasPaused = 0;
	mayRender = 0;
	state = -1;
}

/*
================
ApplicationObject::OnFocusChange

A network game keeps running its frames without the focus (nothing is drawn);
a local game pauses its clock and streams, unless they were paused already.
================
*/
void ApplicationObject::OnFocusChange( bool hasFocus ) {
	// A repeated notice must stop here: a second loss would find the clock paused by the first,
	// set clockWasPaused, and the game would not resume.
	if ( ( focus != 0 ) == hasFocus ) {
		return;
	}
	focus = hasFocus ? 1 : 0;

	if ( !hasFocus ) {
		// Must be read before Pause below, which would otherwise make it 1 for every local game.
		clockWasPaused = g_GameClock.IsPaused() ? 1 : 0;
		const int32_t networkMode = g_AppServices.getNetworkMode ? g_AppServices.getNetworkMode() : 0;
		if ( networkMode == 0 ) {
			g_GameClock.Pause();
			if ( g_AppServices.pauseStreams ) {
				g_AppServices.pauseStreams( STREAM_FADE_SECONDS );
			}
		}
		// Derived from the clock, not the mode: a network game whose clock is running stays
		// active, a paused game does not.
		active = g_GameClock.IsPaused() ? 0 : 1;
		mayRender = 0;
		return;
	}

	if ( clockWasPaused == 0 ) {
		g_GameClock.Resume();
		if ( g_AppServices.resumeStreams ) {
			g_AppServices.resumeStreams( STREAM_FADE_SECONDS );
		}
		if ( g_AppServices.setGameInterfaceEnabled ) {
			g_AppServices.setGameInterfaceEnabled( true );
		}
	}
	active = 1;
	mayRender = 1;
}
