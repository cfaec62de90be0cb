// Light records: read from memory; what reads must save, read back equal and save the same bytes again.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Q_File.h"
#include "fuzz/FuzzSupport.h"
#include "render/device/Q_Light.h"

namespace {

bool SameRecord( const Q_Light &a, const Q_Light &b ) {
	return a.ownerFlag == b.ownerFlag && a.priority == b.priority && a.type == b.type &&
		   std::memcmp( &a.intensity, &b.intensity, sizeof( a.intensity ) ) == 0 &&
		   std::memcmp( &a.diffuse, &b.diffuse, sizeof( a.diffuse ) ) == 0 &&
		   std::memcmp( &a.position, &b.position, sizeof( a.position ) ) == 0 &&
		   std::memcmp( &a.falloff, &b.falloff, sizeof( a.falloff ) ) == 0;
}

// The saved record, aborting when it cannot be written.
std::vector<uint8_t> Saved( const Q_Light &light ) {
	static const std::string path = FuzzHostPath( "light.bin" );
	Q_File					 out;
	if ( !out.OpenWrite( FuzzEnginePath( path ) ) || !light.Save( out ) || !out.Close() ) {
		abort();
	}
	return FuzzReadFile( path );
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return 0;
	}
	Q_Light	   light;
	const bool read = light.Load( file );
	file.Close();
	if ( !read ) {
		return 0;
	}
	if ( size < Q_Light::RECORD_SIZE ) {
		abort(); // a short record never reads
	}
	const std::vector<uint8_t> saved = Saved( light );
	if ( saved.size() != Q_Light::RECORD_SIZE ) {
		abort();
	}
	Q_File	again;
	Q_Light copy;
	if ( !again.OpenMemory( saved.data(), static_cast<unsigned int>( saved.size() ), false ) || !copy.Load( again ) ||
		 !SameRecord( light, copy ) ) {
		abort();
	}
	again.Close();
	if ( Saved( copy ) != saved ) {
		abort();
	}
	return 0;
}
