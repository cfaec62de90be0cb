// savedump <file.sav>: prints where each section of a saved game lies, whether its marker holds and the
// tags of its continuation block. Sections 1 to 3 are read as the game reads them; the later sections
// are found by their markers (the first 8 bytes after a section's start that hold their own offset), so
// a section whose data happens to hold such a word is shown split.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameInitialize.h"
#include "app/SavedClassVersions.h"
#include "base/Q_File.h"
#include "persist/SaveFile.h"
#include "persist/SaveSections.h"

namespace {

// Checks the layout of a saved game by combining the game's own reader with a raw copy of the
// bytes. main loads the copy, lets OpenSavedGame verify and read the front part, and takes the
// reader's position as the start of the later sections. From there it hops from marker to marker
// in the copy, then walks the tagged entries of the closing block. The exit code is 0 only if the
// whole chain holds. The two number readers copy from any alignment and do not check bounds, so
// callers must do so first.
uint64_t U64At( const std::vector<uint8_t> &bytes, uint64_t at ) {
	uint64_t value = 0;
	std::memcpy( &value, bytes.data() + at, 8 );
	return value;
}

uint32_t U32At( const std::vector<uint8_t> &bytes, uint64_t at ) {
	uint32_t value = 0;
	std::memcpy( &value, bytes.data() + at, 4 );
	return value;
}

// The offset of the next marker at or after start; the file size when there is none.
uint64_t NextMarker( const std::vector<uint8_t> &bytes, uint64_t start ) {
	// Steps by single bytes because sections may end at any offset. A marker at 100 is eight bytes
	// holding the number 100. The last place tried is size - 8, so the file size as a result
	// cannot be mistaken for a marker.
	for ( uint64_t at = start; at + 8 <= bytes.size(); at++ ) {
		if ( U64At( bytes, at ) == at ) {
			return at;
		}
	}
	return bytes.size();
}

// A file that cannot be opened gives the same empty result as an empty one; main leaves it to
// OpenSavedGame to refuse either.
std::vector<uint8_t> ReadAll( const std::string &host ) {
	std::vector<uint8_t> bytes;
	FILE				*file = std::fopen( host.c_str(), "rb" );
	if ( file == nullptr ) {
		return bytes;
	}
	uint8_t chunk[65536];
	size_t	got = 0;
	while ( ( got = std::fread( chunk, 1, sizeof( chunk ), file ) ) > 0 ) {
		bytes.insert( bytes.end(), chunk, chunk + got );
	}
	std::fclose( file );
	return bytes;
}

} // namespace

int main( int argc, char **argv ) {
	if ( argc != 2 ) {
		std::fprintf( stderr, "usage: savedump <file.sav>\n" );
		return 2;
	}
	std::string				   host = std::filesystem::absolute( argv[1] ).string();
	// Read before the slashes are changed, since fopen needs the host's form of the path.
	const std::vector<uint8_t> bytes = ReadAll( host );
	for ( char &c : host ) {
		c = c == '/' ? '\\' : c;
	}
	Q_PathString path;
	path.AssignNarrow( host.c_str() );
	if ( !OpenSavedGame( path ) ) {
		std::printf( "%s: refused (missing, malformed sections 1 to 3 or a wrong closing marker)\n", argv[1] );
		return 1;
	}
	uint64_t sectionsEnd = 0;
	// The reader now stands just behind the marker of section 3.
	g_SaveFile.Tell( &sectionsEnd );
	std::printf( "format %d, header version %.6f, table version %d, %zu bytes\n", g_SaveFormatVersion,
				 static_cast<double>( g_SaveHeaderVersion ), g_SavedClassVersions->GetTableVersion(), bytes.size() );
	std::printf( "  1 class versions       offset %6d length %6d\n", 16, SavedClassVersions::SECTION_BYTES );
	std::printf( "  2 array counts         offset %6d length %6d: %d %d %d %d %d %d\n", 16 + SavedClassVersions::SECTION_BYTES,
				 SavedArrayCounts::SECTION_BYTES, g_SavedArrayCounts.playerSlots, g_SavedArrayCounts.unusedCount,
				 g_SavedArrayCounts.corruptionEffects, g_SavedArrayCounts.effectTimers, g_SavedArrayCounts.scriptPlayers,
				 g_SavedArrayCounts.boneMotions );
	const uint64_t third = 16 + SavedClassVersions::SECTION_BYTES + SavedArrayCounts::SECTION_BYTES;
	// The end includes the 8 bytes of the marker: a start of 1000 and an end of 1508 give a length
	// of 500. The marker needs no test here, as a file with malformed first sections was refused
	// above.
	std::printf( "  3 game settings        offset %6llu length %6llu marker ok\n", static_cast<unsigned long long>( third ),
				 static_cast<unsigned long long>( sectionsEnd - 8 - third ) );
	uint64_t at = sectionsEnd;
	int		 status = 0;
	for ( int32_t s = 0; s < NUM_SAVE_SECTIONS; s++ ) {
		const int32_t number = GetFileSectionOf( s );
		const bool	  flags = number == 0;
		// Mission flags exist only in formats 2 to 4; in others the walk goes on without moving
		// the offset.
		if ( flags && ( g_SaveFormatVersion < 2 || g_SaveFormatVersion > 4 ) ) {
			continue;
		}
		// The search skips the first 128 bytes of the flags, so a flag word that equals its own
		// offset there is not taken for the marker.
		const uint64_t marker = NextMarker( bytes, flags ? at + 128 : at );
		const char	  *words = flags ? "mission flags" : GetSaveSection( number ).words;
		const bool	   found = marker < bytes.size();
		std::printf( "%3d %-20s offset %6llu length %6llu %s\n", flags ? 0 : number, words,
					 static_cast<unsigned long long>( at ), static_cast<unsigned long long>( marker - at ),
					 found ? "marker ok" : "no marker" );
		// Without a marker the start of the next section is unknown, so the walk ends.
		if ( !found ) {
			status = 1;
			break;
		}
		at = marker + 8;
	}
	// A file that ends right behind its last section has no block, which is fine.
	if ( status == 0 && at < bytes.size() ) {
		if ( at + 8 > bytes.size() ) {
			std::printf( "block: cut at offset %llu\n", static_cast<unsigned long long>( at ) );
			status = 1;
		} else {
			const uint32_t count = U32At( bytes, at + 4 );
			std::printf( "block version %u, %u entries\n", U32At( bytes, at ), count );
			uint64_t entry = at + 8;
			for ( uint32_t i = 0; i < count && status == 0; i++ ) {
				// The first test makes the length readable and keeps the subtraction from wrapping
				// below zero. With 100 bytes and an entry at 80, 12 bytes are left for data, so a
				// length of 13 is cut.
				if ( entry + 8 > bytes.size() || bytes.size() - entry - 8 < U32At( bytes, entry + 4 ) ) {
					std::printf( "  entry %u: cut\n", i );
					status = 1;
					break;
				}
				std::printf( "  tag 0x%08X length %u\n", U32At( bytes, entry ), U32At( bytes, entry + 4 ) );
				entry += 8 + U32At( bytes, entry + 4 );
			}
			if ( status == 0 ) {
				// The marker must also be the last thing in the file; extra bytes behind it count
				// as wrong.
				const bool closed = entry + 8 == bytes.size() && U64At( bytes, entry ) == entry;
				std::printf( "block marker at %llu %s\n", static_cast<unsigned long long>( entry ),
							 closed ? "ok" : "wrong" );
				status = closed ? 0 : 1;
			}
		}
	}
	g_SaveFile.Close();
	return status;
}
