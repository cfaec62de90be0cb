// Level files: read from memory with the terrain pool ready (an unlisted terrain version is refused
// instead of ending the process; without the pathing and water readers a regions block or a water
// surface fails the load), then queried and unloaded.

#include "base/Q_File.h"
#include "fuzz/FuzzSupport.h"
#include "terrain/Q_Terrain.h"
#include "terrain/Q_TerrainList.h"
#include "world/Level.h"

namespace {

void IgnoreFatal( const char16_t *, const char16_t *, const char16_t *, int ) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	Q_Terrain::SetFatalHandler( &IgnoreFatal );
	g_TerrainList.Init( nullptr );
	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return 0;
	}
	Level level;
	if ( level.LoadFromFile( file ) ) {
		float sum = 0.0f;
		for ( int i = -1; i <= 5; i++ ) {
			const float x = static_cast<float>( i ) * 7.0f;
			sum += level.GetWaterDepth( x, 9.0f - x );
			sum += static_cast<float>( level.GetWaterIdAt( x, x ) );
		}
		for ( int32_t n = -1; n < 4; n++ ) {
			sum += static_cast<float>( level.GetName( n ).GetLength() );
		}
		level.SelectCameraBoundary( 0 );
		FuzzTouch( &sum, sizeof( sum ) );
	}
	file.Close();
	level.Unload();
	g_TerrainList.Clear();
	return 0;
}
