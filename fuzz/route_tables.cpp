// Route tables of a walkable mesh: the bytes are the archive entry, read against a fixed deck of eight
// triangles; every kept table is walked between every pair of triangles, which must end.

#include <cstdlib>

#include "base/Q_ByteReader.h"
#include "fuzz/FuzzSupport.h"
#include "pathing/ObstacleSearcher.h"
#include "pathing/StaticObstacleManager.h"
#include "tools/RouteTableWriter.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static const CollisionMeshSource deck = MakeDeckMesh( 0.0f, 0.0f, 8.0f, 2.0f, 1.0f, 4, FACE_FLAG_SURFACE_9 | FACE_FLAG_SURFACE_7, 0 );
	StaticObstacle					 obstacle;
	if ( !obstacle.Build( deck, nullptr, Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ), Q_Quaternion() ) ) {
		abort();
	}
	Q_ByteReader in( data, static_cast<uint32_t>( size ) );
	if ( !obstacle.LoadRouteTables( in ) ) {
		return 0;
	}
	ObstacleSearcher searcher;
	searcher.Init();
	searcher.SetObstacle( &obstacle );
	int32_t total = 0;
	for ( uint32_t m = 0; m < 2; m++ ) {
		PathRequest request;
		request.movementClass = m;
		request.passMask = 0;
		searcher.SetRequest( request );
		for ( uint32_t a = 0; a < obstacle.triangleCount; a++ ) {
			for ( uint32_t b = 0; b < obstacle.triangleCount; b++ ) {
				const int32_t hops = searcher.CountHops( obstacle.triangles[a].centroid, obstacle.triangles[b].centroid, request );
				if ( hops > static_cast<int32_t>( obstacle.triangleCount ) ) {
					abort(); // every walk stops after the triangle count
				}
				total += hops;
			}
		}
	}
	FuzzTouch( &total, sizeof( total ) );
	return 0;
}
