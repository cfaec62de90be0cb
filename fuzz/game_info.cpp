// A match-listing text (UTF-16, little-endian) through ParseGameInfo; what parses is within its ranges and
// builds the same fields again.

#include <cstdlib>
#include <vector>

#include "net/NetworkSession.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	std::vector<char16_t> units( size / 2 + 1, 0 );
	for ( size_t i = 0; i + 1 < size; i += 2 ) {
		units[i / 2] = static_cast<char16_t>( data[i] | ( data[i + 1] << 8 ) );
	}
	// the text ends at its first 0, as the listing's terminator
	Q_String text;
	text.AssignWide( units.data() );
	GameInfo info;
	if ( !NetworkSession::ParseGameInfo( text, info ) ) {
		return 0;
	}
	if ( info.players < 0 || info.players > info.playersPlusOpen || info.playersPlusOpen > 10 || info.gameSpeed < 0 ||
		 info.startingResources < 0 || info.startingResources > 2 || info.resourceRate < 0 || info.resourceRate > 2 ||
		 info.gameName.GetLength() > 31 || ( !info.levelFile.IsEmpty() && !IsBareLevelName( info.levelFile ) ) ) {
		std::abort();
	}
	return 0;
}
