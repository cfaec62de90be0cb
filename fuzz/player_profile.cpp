// Player profile files: read and validated; what reads must write, read back and write the same bytes.

#include <cstdlib>
#include <string>
#include <vector>

#include "base/Q_File.h"
#include "fuzz/FuzzSupport.h"
#include "persist/PlayerProfile.h"

namespace {

// Every step must succeed, because only a profile that has passed Validate gets here. Close is
// checked before the file is read back, and each call overwrites the same path, so the bytes are
// returned as a copy.
std::vector<uint8_t> Written( const PlayerProfile &profile ) {
	static const std::string path = FuzzHostPath( "profile.svk" );
	Q_File					 out;
	if ( !out.OpenWrite( FuzzEnginePath( path ) ) || !profile.Write( out ) || !out.Close() ) {
		abort();
	}
	return FuzzReadFile( path );
}

bool Read( PlayerProfile &profile, const uint8_t *data, size_t size ) {
	Q_File file;
	return file.OpenMemory( data, static_cast<unsigned int>( size ), false ) && profile.Read( file );
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	PlayerProfile profile;
	if ( !Read( profile, data, size ) || !profile.Validate() ) {
		return 0;
	}
	// Starts at -1 so that a negative index is asked for too; the answers are dropped.
	for ( int i = -1; i <= 21; i++ ) {
		profile.IsMissionCompleted( i );
	}
	const std::vector<uint8_t> first = Written( profile );
	PlayerProfile			   again;
	// Compares the two written forms, not the input, so input bytes that differ from the written
	// form are no failure.
	if ( !Read( again, first.data(), first.size() ) || !again.Validate() || Written( again ) != first ) {
		abort();
	}
	return 0;
}
