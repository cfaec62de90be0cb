// The projectile system's saved block, and after it (when bytes remain) the continuation payload of the projectiles
// it holds: read from memory into a system flying the sample arrow, boulder and bolt (no effect group, no model
// manager); a failed input gives every record back at the next reset, and one that reads saves again (block and
// payload) to bytes that read back to the same bytes.

#include <cstdlib>
#include <string>
#include <vector>

#include "base/Q_File.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "effects/Q_ProjectileSystem.h"
#include "fuzz/FuzzSupport.h"
#include "tools/SampleProjectiles.h"

namespace {

constexpr int32_t DEFINITIONS = 4;

std::vector<uint8_t> Saved( const Q_ProjectileSystem &system ) {
	static const std::string path = FuzzHostPath( "projectile_block.bin" );
	Q_File					 out;
	if ( !out.OpenWrite( FuzzEnginePath( path ) ) || !system.Save( out ) || !system.SaveContinuation( out ) || !out.Close() ) {
		abort();
	}
	return FuzzReadFile( path );
}

bool Load( Q_ProjectileSystem &system, const uint8_t *data, size_t size ) {
	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		system.Reset();
		return false;
	}
	bool	 read = system.Load( file );
	uint64_t at = 0;
	read = read && file.Tell( &at );
	if ( read && at < size ) {
		read = system.LoadContinuation( file ) && file.Tell( &at ) && at == size;
	}
	file.Close();
	return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static const bool tables = ( BuildSinCosTables(), true );
	(void)tables;
	static Q_Random				  random;
	static Q_ProjectileSystem	  system;
	static Q_ProjectileDefinition definitions[DEFINITIONS];
	static bool					  setUp = false;
	if ( !setUp ) {
		system.Init( &random );
		for ( int32_t i = 0; i < DEFINITIONS; i++ ) {
			const std::vector<uint8_t> bytes = WriteProjectileDefinition( SampleProjectileForm( i ) );
			Q_File					   file;
			if ( !file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) || !definitions[i].Load( file ) ) {
				abort();
			}
			system.SetDefinition( i, &definitions[i] );
		}
		setUp = true;
	}
	random.Seed( 1 );
	if ( !Load( system, data, size ) ) {
		system.Reset();
		if ( system.GetLiveCount() != 0 || system.GetFreeRecordCount() != Q_ProjectileSystem::NUM_RECORDS ) {
			abort();
		}
		return 0;
	}
	if ( system.GetFreeRecordCount() + 2 * system.GetLiveCount() != Q_ProjectileSystem::NUM_RECORDS ) {
		abort();
	}
	const std::vector<uint8_t> saved = Saved( system );
	if ( !Load( system, saved.data(), saved.size() ) || Saved( system ) != saved ) {
		abort();
	}
	system.Reset();
	return 0;
}
