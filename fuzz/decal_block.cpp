// The decal pool's saved block: read from memory into a pool without a device; a block that reads puts
// every decal in a slot of the pool and saves again to a block that reads back the same.

#include <cstdlib>
#include <string>
#include <vector>

#include "app/SavedClassVersions.h"
#include "base/Q_File.h"
#include "base/Q_SinTable.h"
#include "effects/DecalPool.h"
#include "fuzz/FuzzSupport.h"

namespace {

constexpr uint32_t POOL_DECALS = 16;

std::vector<uint8_t> Saved( const DecalPool &pool ) {
	static const std::string path = FuzzHostPath( "decal_block.bin" );
	Q_File					 out;
	if ( !out.OpenWrite( FuzzEnginePath( path ) ) || !pool.SaveState( out ) || !out.Close() ) {
		abort();
	}
	return FuzzReadFile( path );
}

bool Load( DecalPool &pool, const uint8_t *data, size_t size ) {
	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return false;
	}
	const bool read = pool.LoadState( file );
	file.Close();
	return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static const bool tables = ( BuildSinCosTables(), true ); // a loaded decal rebuilds its rotation matrix
	(void)tables;
	static DecalPool		  pool;
	static SavedClassVersions versions;
	if ( !pool.IsInitialised() ) {
		// the base records are read as the program writes them
		const std::string path = FuzzHostPath( "decal_versions.bin" );
		Q_File			  out, in;
		if ( !out.OpenWrite( FuzzEnginePath( path ) ) || !versions.Write( out ) || !out.Close() || !in.OpenRead( FuzzEnginePath( path ) ) ||
			 !versions.Read( in ) ) {
			abort();
		}
		g_SavedClassVersions = &versions;
		pool.Init( POOL_DECALS, DecalPool::FORMAT_CODE, 64, nullptr, nullptr, true );
	}
	if ( !Load( pool, data, size ) ) {
		if ( pool.GetCount() != 0 || pool.GetFreeCount() != POOL_DECALS ) {
			abort(); // a failed block leaves the pool empty
		}
		return 0;
	}
	if ( pool.GetCount() + pool.GetFreeCount() != POOL_DECALS ) {
		abort();
	}
	const std::vector<uint8_t> saved = Saved( pool );
	if ( !Load( pool, saved.data(), saved.size() ) || Saved( pool ) != saved ) {
		abort();
	}
	return 0;
}
