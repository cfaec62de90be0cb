// Water records: read from memory, then culled with a view that sees everything, animated, drawn
// without a device, picked and splashed.

#include "base/Q_File.h"
#include "base/Q_Frustum.h"
#include "terrain/Q_Water.h"

namespace {

// Gives the water a sloping bed through its settings, then runs its calls in the order a frame
// would use them. Query results are dropped, so the harness makes no check of its own on them.
float Depth( float x, float y ) {
	return ( x + y ) * 0.01f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return 0;
	}
	Q_Water			water;
	Q_WaterSettings settings;
	settings.depth = &Depth;
	water.SetSettings( &settings );
	if ( water.ReadFromFile( file ) ) {
		Q_Frustum frustum;
		water.CullVisible( frustum );
		water.Update( 100 );
		water.Update( 700 );
		water.Draw();
		const float		w = water.GetWidth();
		const float		d = water.GetDepth();
		const Q_Vector &o = water.GetOrigin();
		Q_Vector		hit;
		Q_Plane			plane;
		// Walks a diagonal in quarter steps, with both ends off the water: i = -1 gives x a
		// quarter width before the origin and y a quarter depth past the far edge.
		for ( int i = -1; i <= 5; i++ ) {
			const float x = o.x + w * static_cast<float>( i ) * 0.25f;
			const float y = o.y + d * static_cast<float>( 4 - i ) * 0.25f;
			water.Splash( x, y, water.GetCellSize() * 3.0f, 0.5f );
			water.GetRippleHeight( x, y );
			water.GetVertexFlags( x, y );
			water.IntersectSphere( Q_Vector( x, y, o.z ), water.GetCellSize(), hit, &plane );
			water.IntersectSegment( Q_Vector( x, y, o.z + 10.0f ), Q_Vector( x + w * 0.1f, y, o.z - 10.0f ), hit, &plane );
			water.IntersectSegment( Q_Vector( x, y, o.z + 10.0f ), Q_Vector( x, y, o.z - 10.0f ), hit, nullptr );
		}
	}
	water.Reset();
	// The settings are destroyed before the water, so the pointer is cleared while they still
	// exist.
	water.SetSettings( nullptr );
	file.Close();
	return 0;
}
