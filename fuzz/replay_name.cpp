// The replay-name check: a name it accepts, made into the replay's path, never leaves the replay folder.

#include <cstdlib>

#include "menus/ReplayScreens.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	// two bytes a unit, little-endian; an odd last byte is a unit of its own
	std::u16string units;
	for ( size_t i = 0; i < size && units.size() < 300; i += 2 ) {
		units.push_back( static_cast<char16_t>( data[i] | ( i + 1 < size ? data[i + 1] << 8 : 0 ) ) );
	}
	if ( units.find( u'\0' ) != std::u16string::npos ) {
		units.resize( units.find( u'\0' ) );
	}
	Q_String name;
	name.AssignWide( units.c_str() );
	if ( !IsSafeReplayName( name ) ) {
		return 0;
	}
	const Q_String folder( "C:\\Game\\Replays\\Profile\\" );
	Q_String	   path;
	ReplayTargetPath( folder, name, path );
	if ( path.GetLength() <= folder.GetLength() || path.Find( folder, -1, true ) != 0 ) {
		abort();
	}
	// below the folder: one part, no separator, no drive, not "." or ".."
	for ( unsigned int i = folder.GetLength(); i < path.GetLength(); i++ ) {
		const char16_t c = path[i];
		if ( c == u'\\' || c == u'/' || c == u':' || c < 0x20 ) {
			abort();
		}
	}
	if ( path[folder.GetLength()] == u'.' ) {
		abort();
	}
	return 0;
}
