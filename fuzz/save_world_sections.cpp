// The saved-game sections of the level data (5), decals (6), projectiles (7), pathing (8), players (9) and
// fog of war (13), one at a time over a small world: the first byte names the section, the rest is its data.
// A section that reads writes back, and what it writes reads again to the same bytes.

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/WorldSections.h"

namespace {

std::vector<uint8_t> Saved( int32_t section ) {
	static const std::string path = FuzzHostPath( "world_section.bin" );
	Q_File					 out;
	if ( !out.OpenWrite( FuzzEnginePath( path ) ) || !WorldSections::Write( section, out ) || !out.Close() ) {
		abort(); // a loaded world always writes
	}
	return FuzzReadFile( path );
}

bool Load( int32_t section, const uint8_t *data, size_t size ) {
	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return false;
	}
	const bool read = WorldSections::Read( section, file );
	file.Close();
	return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static SavedClassVersions table;
	static Q_Terrain		  terrain;
	static bool				  ready = false;
	if ( !ready ) {
		// the records are read as the program writes them
		const std::string path = FuzzHostPath( "world_versions.bin" );
		Q_File			  out, in;
		if ( !out.OpenWrite( FuzzEnginePath( path ) ) || !table.Write( out ) || !out.Close() || !in.OpenRead( FuzzEnginePath( path ) ) ||
			 !table.Read( in ) ) {
			abort();
		}
		WorldSections::SetUp( table, terrain );
		ready = true;
	}
	if ( size < 1 ) {
		return 0;
	}
	const int32_t section = WorldSections::SECTIONS[data[0] % 6];
	if ( !Load( section, data + 1, size - 1 ) ) {
		return 0;
	}
	const std::vector<uint8_t> first = Saved( section );
	if ( !Load( section, first.data(), first.size() ) ) {
		abort();
	}
	if ( Saved( section ) != first ) {
		abort();
	}
	return 0;
}
