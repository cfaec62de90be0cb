// Material files: a "MATL" chunk file read from memory at its start; a failed read leaves the defaults.

#include <cstdlib>

#include "base/Q_File.h"
#include "fuzz/FuzzSupport.h"
#include "render/device/Q_Material.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return 0;
	}
	Q_Material m;
	const bool read = m.ReadFromFile( file );
	file.Close();
	Q_Material defaults;
	defaults.SetDefaults();
	if ( !read && !m.IsEqual( defaults ) ) {
		abort();
	}
	FuzzTouch( m.stages, sizeof( m.stages ) );
	FuzzTouch( m.texCoords, sizeof( m.texCoords ) );
	return 0;
}
