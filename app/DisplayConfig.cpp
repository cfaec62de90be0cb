/*
 * Reads and writes the display mode in an ini file through the Windows profile functions, and
 * expands 5-6-5 pixels. Reader and writer build the path with the same function, so they use the
 * same file.
 */
#include "app/DisplayConfig.h"

#include "base/Q_PathString.h"
#include "base/Q_String.h"
#include "platform/win/Profile.h"

#include <cstdio>

namespace {

const char *const kSection = "VideoState";

} // namespace

/*
================
GetVideoStatePath
================
*/
void GetVideoStatePath( Q_String &out ) {
	GetBaseDirectory( out );
	out.EnsureTrailingBackslash();
	Q_String name;
	name.AssignNarrow( "Korvo.ini" );
	out.Append( name );
}

/*
================
ReadVideoStateFile
================
*/
VideoState ReadVideoStateFile() {
	Q_String path;
	GetVideoStatePath( path );
	// The pointer comes from path, which must stay alive and unchanged while it is used.
	const char *file = path.GetNarrow();
	VideoState	state;
	state.width = win::GetPrivateProfileInt( kSection, "Width", 1024, file );
	state.height = win::GetPrivateProfileInt( kSection, "Height", 768, file );
	state.depth = win::GetPrivateProfileInt( kSection, "Depth", 16, file );
	return state;
}

/*
================
WriteVideoStateFile
================
*/
bool WriteVideoStateFile( const VideoState &state ) {
	Q_String path;
	GetVideoStatePath( path );
	const char *file = path.GetNarrow();
	// Room enough for the ten digits of 4294967295 and the terminator.
	char		text[16];
	bool		ok = true;
	snprintf( text, sizeof( text ), "%u", state.width );
	// The call stands before "&& ok" so that the later keys are still written after one fails.
	ok = win::WritePrivateProfileString( kSection, "Width", text, file ) && ok;
	snprintf( text, sizeof( text ), "%u", state.height );
	ok = win::WritePrivateProfileString( kSection, "Height", text, file ) && ok;
	snprintf( text, sizeof( text ), "%u", state.depth );
	ok = win::WritePrivateProfileString( kSection, "Depth", text, file ) && ok;
	return ok;
}

/*
================
Q_ColorFrom565
================
*/
uint32_t Q_ColorFrom565( uint16_t pixel ) {
	const uint32_t red = ( pixel >> 11 ) & 0x1F;
	const uint32_t green = ( pixel >> 5 ) & 0x3F;
	const uint32_t blue = pixel & 0x1F;
	// The lowest bit is always set: 0xFFFF gives 0xF8FCF801, and 0 gives 1.
	return ( red << 27 ) | ( green << 18 ) | ( blue << 11 ) | 1u;
}
