/*
 * Answers Win32-style calls with SDL, the C library and Linux's /proc. A message is converted from
 * UTF-16 to UTF-8, written to standard error, and only then offered as an SDL box, so the text is
 * out before the box blocks. The calls keep no state between them.
 */
#include "platform/win/WinSystem.h"

#include "platform/win/WinText.h"

#include <SDL2/SDL.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace win {

static int WideLength( const char16_t *text ) {
	int n = 0;
	while ( text != nullptr && text[n] != 0 ) {
		n++;
	}
	return n;
}

// An empty variable counts as unset. The driver test comes second because a named display is no
// use when SDL was told to draw nowhere.
static bool HasDisplay() {
	const char *x11 = getenv( "DISPLAY" );
	const char *wayland = getenv( "WAYLAND_DISPLAY" );
	if ( ( x11 == nullptr || *x11 == 0 ) && ( wayland == nullptr || *wayland == 0 ) ) {
		return false;
	}
	const char *driver = getenv( "SDL_VIDEODRIVER" );
	if ( driver != nullptr && ( strcasecmp( driver, "dummy" ) == 0 || strcasecmp( driver, "offscreen" ) == 0 ) ) {
		return false;
	}
	return true;
}

int MessageBoxW( void * /*owner*/, const char16_t *text, const char16_t *caption, unsigned int flags ) {
	int	  textLength = WideLength( text );
	int	  captionLength = WideLength( caption );
	// Three bytes per UTF-16 unit is the worst case, since a surrogate pair takes four bytes for
	// two units. The extra byte holds the terminator.
	char *text8 = static_cast<char *>( malloc( static_cast<size_t>( textLength ) * 3 + 1 ) );
	char *caption8 = static_cast<char *>( malloc( static_cast<size_t>( captionLength ) * 3 + 1 ) );
	if ( text8 == nullptr || caption8 == nullptr ) {
		fputs( "Message box: out of memory\n", stderr );
		free( text8 );
		free( caption8 );
		return IDOK;
	}
	// A null text has length 0, so the converter reads nothing and the result is an empty string.
	text8[WideToUtf8( text, textLength, text8, textLength * 3 )] = 0;
	caption8[WideToUtf8( caption, captionLength, caption8, captionLength * 3 )] = 0;

	size_t len = strlen( text8 );
	fprintf( stderr, "%s: %s%s", caption8, text8, ( len > 0 && text8[len - 1] == '\n' ) ? "" : "\n" );
	fflush( stderr );

	if ( HasDisplay() ) {
		// Only the error icon bit matters here; the other flags and the owner have no effect.
		Uint32 kind = ( flags & MB_ICONERROR ) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
		SDL_ShowSimpleMessageBox( kind, caption8, text8, nullptr );
	}
	free( text8 );
	free( caption8 );
	return IDOK;
}

bool IsDebuggerPresent() {
	FILE *status = fopen( "/proc/self/status", "r" );
	if ( status == nullptr ) {
		return false;
	}
	char line[256];
	bool traced = false;
	while ( fgets( line, sizeof( line ), status ) != nullptr ) {
		if ( strncmp( line, "TracerPid:", 10 ) == 0 ) {
			// The kernel reports tracer 0 when nobody traces the process. atoi skips the blank
			// after the ten-character label.
			traced = atoi( line + 10 ) != 0;
			break;
		}
	}
	fclose( status );
	return traced;
}

// With no debugger and no handler installed, SIGTRAP ends the process.
void DebugBreak() {
	raise( SIGTRAP );
}

} // namespace win

namespace win {

unsigned int GetCaretBlinkTime() {
	return 530;
}

} // namespace win
