// Saved dynamic lights (the level section's records): read from memory into a pool light; a record that reads
// is skipped over by the same number of bytes, saves, reads back equal and saves the same bytes again; one that
// does not read leaves the light as it was.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/ObjectHandle.h"
#include "base/Q_File.h"
#include "effects/DynamicLight.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool SameLight( const DynamicLight &a, const DynamicLight &b ) {
	return a.ownerFlag == b.ownerFlag && a.priority == b.priority && a.type == b.type &&
		   std::memcmp( &a.Q_Light::position, &b.Q_Light::position, sizeof( Q_Vector ) ) == 0 &&
		   std::memcmp( &a.direction, &b.direction, sizeof( Q_Vector ) ) == 0 && std::memcmp( &a.range, &b.range, sizeof( float ) ) == 0;
}

std::vector<uint8_t> Saved( const DynamicLight &light ) {
	static const std::string path = FuzzHostPath( "dynamic_light.bin" );
	Q_File					 out;
	if ( !out.OpenWrite( FuzzEnginePath( path ) ) || !light.Save( out ) || !out.Close() ) {
		abort();
	}
	return FuzzReadFile( path );
}

uint64_t Position( const Q_File &file ) {
	uint64_t at = 0;
	file.Tell( &at );
	return at;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	DynamicLight light;
	light.InitHandle( 3, OBJECT_KIND_LIGHT );
	if ( !light.Init( Q_Light::POINT ) ) {
		abort();
	}
	light.SetPosition( Q_Vector( 7.0f, 8.0f, 9.0f ) );
	const uint32_t handle = light.GetHandleWord();
	Q_File		   file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return 0;
	}
	const bool	   read = light.Load( file );
	const uint64_t used = Position( file );
	file.Close();
	// the slot and kind stay; a record saved from this slot brings back its generation
	if ( ( light.GetHandleWord() & ~ObjectHandle::GENERATION_MASK ) != ( handle & ~ObjectHandle::GENERATION_MASK ) ) {
		abort();
	}
	Q_File skip;
	if ( !skip.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return 0;
	}
	const bool skipped = DynamicLight::SkipRecord( skip );
	if ( skipped != read || ( read && Position( skip ) != used ) ) {
		abort();
	}
	if ( !read ) {
		if ( light.type != Q_Light::POINT || light.Q_Light::position.x != 7.0f ) {
			abort();
		}
		return 0;
	}
	const std::vector<uint8_t> saved = Saved( light );
	if ( saved.size() != Q_Light::RECORD_SIZE + BaseObject::RECORD_BYTES ) {
		abort();
	}
	DynamicLight copy;
	copy.InitHandle( 4, OBJECT_KIND_LIGHT );
	copy.Init( Q_Light::SPOT );
	Q_File again;
	if ( !again.OpenMemory( saved.data(), static_cast<unsigned int>( saved.size() ), false ) || !copy.Load( again ) ||
		 !SameLight( light, copy ) ) {
		abort();
	}
	again.Close();
	// the same bytes but the object part's handle (each light keeps its slot's)
	const std::vector<uint8_t> second = Saved( copy );
	if ( second.size() != saved.size() || std::memcmp( second.data(), saved.data(), Q_Light::RECORD_SIZE ) != 0 ) {
		abort();
	}
	return 0;
}
