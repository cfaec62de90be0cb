// The saved-game buildings section over a small world with four building types and three unit types. A section that reads writes back, and
// what it writes reads again to the same bytes.

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/BuildingSections.h"

namespace {

std::vector<uint8_t> Saved() {
	static const std::string path = FuzzHostPath( "buildings_section.bin" );
	Q_File					 out;
	if ( !out.OpenWrite( FuzzEnginePath( path ) ) || !BuildingSections::Write( out ) || !out.Close() ) {
		abort(); // a loaded section always writes
	}
	return FuzzReadFile( path );
}

bool Load( const uint8_t *data, size_t size ) {
	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return false;
	}
	const bool read = BuildingSections::Read( file );
	file.Close();
	return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static SavedClassVersions table;
	static Q_Terrain		  terrain;
	static bool				  ready = false;
	if ( !ready ) {
		const std::string path = FuzzHostPath( "buildings_versions.bin" );
		Q_File			  out, in;
		if ( !out.OpenWrite( FuzzEnginePath( path ) ) || !table.Write( out ) || !out.Close() || !in.OpenRead( FuzzEnginePath( path ) ) ||
			 !table.Read( in ) ) {
			abort();
		}
		BuildingSections::SetUp( table, terrain );
		ready = true;
	}
	if ( !Load( data, size ) ) {
		return 0;
	}
	const std::vector<uint8_t> first = Saved();
	if ( !Load( first.data(), first.size() ) || Saved() != first ) {
		abort();
	}
	return 0;
}
