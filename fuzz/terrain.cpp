// Terrain records: read from memory (an unlisted version is refused instead of ending the process),
// then queried over the grid and read again.

#include "base/Q_File.h"
#include "terrain/Q_Terrain.h"

namespace {

void IgnoreFatal( const char16_t *, const char16_t *, const char16_t *, int ) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	Q_Terrain::SetFatalHandler( &IgnoreFatal );
	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return 0;
	}
	Q_Terrain terrain;
	if ( terrain.ReadFromFile( file ) ) {
		const float w = terrain.GetWorldWidth();
		const float h = terrain.GetWorldHeight();
		float		sum = 0.0f;
		for ( int i = -1; i <= 5; i++ ) {
			const float x = w * static_cast<float>( i ) * 0.25f;
			const float y = h * static_cast<float>( 4 - i ) * 0.25f;
			Q_Vector	n, hit;
			sum += terrain.GetHeightAt( x, y );
			terrain.GetNormalAt( x, y, n );
			sum += terrain.GetHeightAndNormalAt( x, y, n );
			sum += static_cast<float>( terrain.GetSurfaceTypeAt( x, y ) );
			terrain.IntersectSphere( Q_Vector( x, y, 0.0f ), terrain.GetCellSize(), hit, &n );
			uint32_t c, r;
			terrain.GetCellAt( x, y, c, r );
			terrain.GetCompositionChannel().GetCornerValues( c, r );
			for ( uint32_t k = 0; k < terrain.GetChannelCount(); k++ ) {
				terrain.GetChannelTextureAt( k, c, r );
			}
		}
		// One segment across a bounded stretch of cells.
		const float	  reach = terrain.GetCellSize() * 64.0f;
		Q_Vector	  hit, n;
		Q_LineSegment segment( 0.0f, 0.0f, 1000.0f, reach, reach * 0.5f, -1000.0f );
		terrain.IntersectSegment( segment, hit, &n );
		volatile float keep = sum;
		(void)keep;
	}
	file.Close();
	return 0;
}
