/*
 * Keeps the placed walkable meshes and answers which surface lies at a point or along a ray. Each
 * obstacle holds its vertices twice: in world space for the triangle tests, and in mesh space for
 * the collision grid, which is queried with the obstacle's position and orientation. A query first
 * tests the mesh bounds, then takes the triangles of the grid cells it meets, and only then
 * intersects them. The manager hands out obstacles from a fixed pool and moves them between a
 * free, an active and an inactive list; point and ray searches look at the active list alone.
 * Route tables are loaded after Build, since checking them needs the linked triangles.
 */
#include "pathing/StaticObstacleManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/Q_ByteReader.h"
#include "base/Q_Matrix.h"

StaticObstacleManager g_StaticObstacleManager;

/*
================
RouteTable::GetNextEdge
================
*/
uint32_t RouteTable::GetNextEdge( uint32_t from, uint32_t to ) const {
	if ( !valid || from >= width || to >= width ) {
		return ROUTE_UNREACHABLE;
	}
	// Entries take two bits, sixteen to a word, with the start triangle running fastest. With
	// width 10, from 3 and to 2 give entry 23: word 1, shifted right by 14. The 64-bit product
	// keeps large widths from wrapping before the range check.
	const uint64_t n = static_cast<uint64_t>( from ) + static_cast<uint64_t>( to ) * width;
	if ( n / 16 >= wordCount ) {
		return ROUTE_UNREACHABLE;
	}
	return ( bits[n / 16] >> ( 2 * ( n % 16 ) ) ) & 3u;
}

/*
================
RouteTable::Clear
================
*/
void RouteTable::Clear() {
	delete[] bits;
	bits = nullptr;
	reserved0 = reserved1 = reserved2 = 0;
	width = wordCount = 0;
	valid = false;
}

/*
================
StaticObstacle::Build
================
*/
bool StaticObstacle::Build( const CollisionMeshSource &source, const void *owner, const Q_Vector &at, const Q_Quaternion &rotation ) {
	// Clearing first means that a refused source leaves an empty obstacle, not the previous mesh.
	Clear();
	if ( !source.IsConsistent() ) {
		return false;
	}
	object = owner;
	position = at;
	orientation = rotation;
	const Q_Matrix place( at, rotation );
	vertexCount = static_cast<uint32_t>( source.positions.size() );
	meshVertices = source.positions;
	vertices = new Q_Vector[vertexCount > 0 ? vertexCount : 1];
	for ( uint32_t i = 0; i < vertexCount; i++ ) {
		vertices[i] = source.positions[i];
		vertices[i].TransformPoint( place );
	}
	// Lines and surface triangles share the face list but go to separate arrays, so the lines are
	// counted before either array is sized.
	for ( const CollisionMeshFace &face : source.faces ) {
		lineCount += ( face.flags & FACE_FLAG_BLOCKING_LINE ) != 0 ? 1u : 0u;
	}
	triangleCount = static_cast<uint32_t>( source.faces.size() ) - lineCount;
	triangles = triangleCount > 0 ? new CollisionTriangle[triangleCount] : nullptr;
	if ( lineCount > 0 ) {
		lines = new ObstacleLine[lineCount];
		lineFlags = new uint32_t[lineCount];
	}
	uint32_t t = 0, l = 0;
	for ( const CollisionMeshFace &face : source.faces ) {
		if ( ( face.flags & FACE_FLAG_BLOCKING_LINE ) != 0 ) {
			Q_Vector c[3];
			for ( int32_t k = 0; k < 3; k++ ) {
				c[k] = source.Corner( face.vertices[k] );
				c[k].TransformPoint( place );
			}
			lineFlags[l] = face.flags;
			lines[l].start = c[0];
			// A blocking line is stored as a triangle face of which two corners may coincide. If
			// the second corner lies within 0.01 of the first, the third one is the far end;
			// otherwise the second is.
			lines[l].end = c[0].IsNear( c[1], 0.01f ) ? c[2] : c[1];
			l++;
			continue;
		}
		CollisionTriangle &tri = triangles[t];
		for ( int32_t k = 0; k < 3; k++ ) {
			// Face vertices index the remap table, which leads to the positions; the stored corner
			// therefore indexes the vertices array directly.
			tri.corner[k] = source.remap[static_cast<size_t>( face.vertices[k] )];
		}
		tri.faceFlags = face.flags;
		// The index counts surface triangles only: for the faces line, surface, surface, the two
		// triangles get 0 and 1. Grid cells and route tables use this numbering, so it must match
		// the place in the array.
		tri.index = static_cast<int32_t>( t );
		tri.owner = this;
		tri.ComputeGeometry( vertices );
		t++;
	}
	LinkTriangleNeighbours( triangles, triangleCount );
	// The grid is built from the unplaced vertices, which is why each later bounds or cell query
	// passes the position and orientation along.
	mesh.BuildFromTriangles( triangleCount, triangles, meshVertices.data(), vertexCount, source.boundsMin, source.boundsMax,
							 CollisionMesh::GRID_XY, 4 );
	return true;
}

/*
================
StaticObstacle::LoadRouteTables

Each table's words are checked against the bytes left; a table is kept only when its width is the
triangle count, it has the words of every entry, and every entry names an edge with a neighbour.
The missing movement classes reach nothing.
================
*/
bool StaticObstacle::LoadRouteTables( Q_ByteReader &reader ) {
	// Old tables go first, so a failed read of the count leaves the obstacle with none. That is
	// the one case that answers false; damage further on still answers true, with the affected
	// tables unusable.
	delete[] routeTables;
	routeTables = nullptr;
	routeTableCount = 0;
	int32_t count = 0;
	if ( !reader.ReadS32( count ) ) {
		return false;
	}
	const uint32_t stored = count > 0 ? static_cast<uint32_t>( count ) : 0u;
	// A table takes 20 bytes before its words: more than the entry holds is a damaged count.
	const uint32_t readable = static_cast<uint32_t>( std::min<uint64_t>( stored, reader.GetRemaining() / 20 ) );
	// At least one table per movement class is made even when fewer are stored. With 100 bytes
	// left and a stored count of 1000, at most 5 tables are read.
	routeTableCount = std::max<uint32_t>( readable, NUM_MOVEMENT_CLASSES );
	routeTables = new RouteTable[routeTableCount];
	for ( uint32_t i = 0; i < readable; i++ ) {
		RouteTable &table = routeTables[i];
		uint32_t	skipped = 0;
		if ( !reader.ReadU32( skipped ) || !reader.ReadU32( table.reserved2 ) || !reader.ReadU32( table.width ) ||
			 !reader.ReadU32( table.wordCount ) || !reader.ReadU32( table.reserved1 ) ||
			 !reader.CanRead( static_cast<uint64_t>( table.wordCount ) * 4 ) ) {
			// The reader no longer stands at the start of a table, so the rest cannot be read
			// either and stay as they were made.
			table.Clear();
			break;
		}
		table.bits = new uint32_t[table.wordCount > 0 ? table.wordCount : 1];
		if ( !reader.ReadU32Array( table.bits, table.wordCount ) ) {
			table.Clear();
			break;
		}
		const uint64_t entries = static_cast<uint64_t>( table.width ) * table.width;
		// The word count is rounded up: width 5 has 25 entries and needs 2 words. The width must
		// equal the triangle count because the loop below uses the same numbers to index the
		// triangles.
		bool		   ok = table.width == triangleCount && table.wordCount >= ( entries + 15 ) / 16;
		// Set before the loop on purpose: GetNextEdge answers unreachable for a table that is not
		// valid, so every entry would pass the check unseen.
		table.valid = ok;
		for ( uint32_t from = 0; ok && from < table.width; from++ ) {
			for ( uint32_t to = 0; ok && to < table.width; to++ ) {
				const uint32_t edge = table.GetNextEdge( from, to );
				// The diagonal is not checked, as a triangle needs no edge to reach itself. Any
				// other reachable entry must name an edge with a neighbour, or a route would step
				// onto a null triangle.
				ok = from == to || edge == ROUTE_UNREACHABLE || triangles[from].neighbour[edge] != nullptr;
			}
		}
		table.valid = ok;
		// A refused table keeps its words but stays invalid, so lookups answer unreachable. Its
		// words have all been read, so the next table can still be loaded.
		if ( !ok ) {
			fprintf( stderr, "Pathing: route table %u of walkable mesh %d refused\n", i, id );
		}
	}
	return true;
}

/*
================
StaticObstacle::GetLines
================
*/
void StaticObstacle::GetLines( ObstacleLine *out ) const {
	for ( uint32_t i = 0; i < lineCount; i++ ) {
		out[i] = lines[i];
	}
}

// A vertical line through (x, y), starting at z -1000 and pointing up. The last component is 1 for
// the point and 0 for the direction.
Q_Ray StaticObstacle::Probe( float x, float y ) const {
	return Q_Ray( Q_Vector( x, y, -1000.0f, 1.0f ), Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f ) );
}

/*
================
StaticObstacle::FindTriangleUnder

The surface triangle vertically through (x, y) nearest in height to point.z; the first in the cell's
order on equal distances.
================
*/
CollisionTriangle *StaticObstacle::FindTriangleUnder( const Q_Vector &point, uint32_t surfaceBit, bool limitToTwo ) const {
	const Q_Ray probe = Probe( point.x, point.y );
	if ( triangles == nullptr || !mesh.TestRayBounds( probe, position, orientation ) ) {
		return nullptr;
	}
	const CollisionCell *cell = mesh.GetCellAt( point, position, orientation );
	if ( cell == nullptr ) {
		return nullptr;
	}
	// Nearest means above or below: with surfaces at 0 and 6 and a point at z 4, the distances are
	// 4 and 2, so the one at 6 is chosen. Surfaces 10000 or more away are not found.
	float			   best = 10000.0f;
	CollisionTriangle *result = nullptr;
	for ( int32_t i = 0; i < cell->triangleCount; i++ ) {
		CollisionTriangle &t = triangles[cell->triangleIndices[i]];
		Q_Vector		   hit;
		if ( !t.IntersectRay( probe, vertices, hit ) || !PassesSurfaceBit( t.faceFlags, surfaceBit ) ) {
			continue;
		}
		const float d = fabsf( hit.z - point.z );
		// A distance of exactly 2 still passes.
		if ( limitToTwo && d > 2.0f ) {
			continue;
		}
		if ( d < best ) {
			best = d;
			result = &t;
		}
	}
	return result;
}

/*
================
StaticObstacle::FindTrianglesNear
================
*/
void StaticObstacle::FindTrianglesNear( const Q_Vector &point, std::vector<CollisionTriangle *> &list, uint32_t surfaceBit ) const {
	// Unlike FindTriangleUnder this gathers all matches closer than 3 in height. They go to the
	// front of the caller's list, which is not cleared, so they end up in reverse cell order.
	const Q_Ray probe = Probe( point.x, point.y );
	if ( triangles == nullptr || !mesh.TestRayBounds( probe, position, orientation ) ) {
		return;
	}
	const CollisionCell *cell = mesh.GetCellAt( point, position, orientation );
	for ( int32_t i = 0; cell != nullptr && i < cell->triangleCount; i++ ) {
		CollisionTriangle &t = triangles[cell->triangleIndices[i]];
		Q_Vector		   hit;
		if ( t.IntersectRay( probe, vertices, hit ) && PassesSurfaceBit( t.faceFlags, surfaceBit ) && fabsf( hit.z - point.z ) < 3.0f ) {
			list.insert( list.begin(), &t );
		}
	}
}

/*
================
StaticObstacle::GetHeightAt

The given triangle's plane, else the topmost surface below 1000; 0 where no surface lies.
================
*/
float StaticObstacle::GetHeightAt( float x, float y, const CollisionTriangle *triangle, uint32_t surfaceBit ) const {
	// A given triangle's plane is used even where (x, y) lies outside its edges. A result of 0 can
	// also be a real surface at that height, so callers who must tell the two apart need the
	// triangle itself.
	if ( triangle == nullptr ) {
		triangle = FindTriangleUnder( Q_Vector( x, y, 1000.0f, 1.0f ), surfaceBit, false );
	}
	return triangle != nullptr ? triangle->plane.GetHeightAt( x, y ) : 0.0f;
}

/*
================
StaticObstacle::FindNearestRayHit
================
*/
CollisionTriangle *StaticObstacle::FindNearestRayHit( const Q_Ray &ray, Q_Vector &out, uint32_t surfaceBit ) const {
	if ( triangles == nullptr || !mesh.TestRayBounds( ray, position, orientation ) ) {
		return nullptr;
	}
	std::vector<CollisionCell *> cells;
	mesh.CollectCellsOnRay( ray, position, orientation, cells );
	// Distances are compared squared, so this start value admits hits less than 100 units from the
	// ray's origin. The out point is written only along with a result.
	float			   best = 10000.0f;
	CollisionTriangle *result = nullptr;
	for ( const CollisionCell *cell : cells ) {
		for ( int32_t i = 0; i < cell->triangleCount; i++ ) {
			CollisionTriangle &t = triangles[cell->triangleIndices[i]];
			Q_Vector		   hit;
			if ( !t.IntersectRay( ray, vertices, hit ) || !PassesSurfaceBit( t.faceFlags, surfaceBit ) ) {
				continue;
			}
			const float d = hit.DistanceSquared( ray.origin );
			if ( d < best ) {
				best = d;
				result = &t;
				out = hit;
			}
		}
	}
	return result;
}

/*
================
StaticObstacle::IsHitByRay
================
*/
bool StaticObstacle::IsHitByRay( const Q_Ray &ray, uint32_t surfaceBit ) const {
	// Stops at the first hit in any cell, so it tells neither which triangle was met nor how far
	// away it is.
	if ( triangles == nullptr || !mesh.TestRayBounds( ray, position, orientation ) ) {
		return false;
	}
	std::vector<CollisionCell *> cells;
	mesh.CollectCellsOnRay( ray, position, orientation, cells );
	for ( const CollisionCell *cell : cells ) {
		for ( int32_t i = 0; i < cell->triangleCount; i++ ) {
			const CollisionTriangle &t = triangles[cell->triangleIndices[i]];
			Q_Vector				 hit;
			if ( t.IntersectRay( ray, vertices, hit ) && PassesSurfaceBit( t.faceFlags, surfaceBit ) ) {
				return true;
			}
		}
	}
	return false;
}

/*
================
StaticObstacle::Clear
================
*/
void StaticObstacle::Clear() {
	// The id stays, being the obstacle's fixed place in the pool.
	Release();
	footprintId = -1;
}

/*
================
StaticObstacle::Release
================
*/
void StaticObstacle::Release() {
	mesh.Free();
	delete[] vertices;
	delete[] triangles;
	delete[] lines;
	delete[] lineFlags;
	delete[] routeTables;
	vertices = nullptr;
	triangles = nullptr;
	lines = nullptr;
	lineFlags = nullptr;
	routeTables = nullptr;
	routeTableCount = 0;
	triangleCount = lineCount = vertexCount = 0;
	meshVertices.clear();
	position = Q_Vector();
	orientation = Q_Quaternion();
	// An emptied obstacle counts as active again, because AddObstacle puts it on the active list
	// without setting the flag.
	active = true;
	object = nullptr;
}

/*
================
StaticObstacleManager::Init
================
*/
bool StaticObstacleManager::Init() {
	// Kill also drops the dropUnits callback, so it has to be set after Init.
	Kill();
	pool = new StaticObstacle[POOL_SIZE];
	freeList.reserve( POOL_SIZE );
	activeList.reserve( POOL_SIZE );
	inactiveList.reserve( POOL_SIZE );
	for ( int32_t i = 0; i < POOL_SIZE; i++ ) {
		// The id equals the pool index, and the free list starts in that order, so the first
		// obstacle added gets id 0.
		pool[i].id = i;
		freeList.push_back( &pool[i] );
	}
	refused = 0;
	initialised = true;
	return true;
}

/*
================
StaticObstacleManager::Kill
================
*/
void StaticObstacleManager::Kill() {
	// The lists hold pointers into the pool, so they are emptied with it; obstacle pointers kept
	// elsewhere are dangling from here on.
	delete[] pool;
	pool = nullptr;
	freeList.clear();
	activeList.clear();
	inactiveList.clear();
	dropUnits = nullptr;
	initialised = false;
}

/*
================
StaticObstacleManager::Reset
================
*/
bool StaticObstacleManager::Reset() {
	for ( std::vector<StaticObstacle *> *list : { &activeList, &inactiveList } ) {
		for ( StaticObstacle *o : *list ) {
			o->Clear();
			// Putting each at the front restores the order of ids: after adding 0, 1 and 2 the
			// active list reads 2, 1, 0, and the free list then starts 0, 1, 2 again. Inactive
			// obstacles are returned last and so come ahead. The callback is not called.
			freeList.insert( freeList.begin(), o );
		}
		list->clear();
	}
	refused = 0;
	return true;
}

/*
================
StaticObstacleManager::AddObstacle
================
*/
StaticObstacle *StaticObstacleManager::AddObstacle( const CollisionMeshSource &mesh, const void *object, const Q_Vector &position,
													const Q_Quaternion &orientation ) {
	if ( freeList.empty() ) {
		refused++;
		fprintf( stderr, "Pathing: more than %d walkable meshes; one is left without a walkable top\n", POOL_SIZE );
		return nullptr;
	}
	StaticObstacle *o = freeList.front();
	// The obstacle leaves the free list only after a successful build, so a refused mesh uses up
	// no record and the next call tries the same one.
	if ( !o->Build( mesh, object, position, orientation ) ) {
		o->Clear();
		refused++;
		fprintf( stderr, "Pathing: a walkable mesh's faces name vertices outside its arrays; it is left without a walkable top\n" );
		return nullptr;
	}
	freeList.erase( freeList.begin() );
	// Newest first. Query keeps the first of equal matches, so this order decides ties in favour
	// of the obstacle added or activated last.
	activeList.insert( activeList.begin(), o );
	return o;
}

/*
================
StaticObstacleManager::FindObstacle
================
*/
StaticObstacle *StaticObstacleManager::FindObstacle( int32_t id ) const {
	// Both lists are searched so that an inactive obstacle can be found and switched on again. The
	// id of a free record answers null.
	for ( const std::vector<StaticObstacle *> *list : { &activeList, &inactiveList } ) {
		for ( StaticObstacle *o : *list ) {
			if ( o->id == id ) {
				return o;
			}
		}
	}
	return nullptr;
}

/*
================
StaticObstacleManager::SetObstacleActive
================
*/
void StaticObstacleManager::SetObstacleActive( int32_t id, bool on ) {
	StaticObstacle *o = FindObstacle( id );
	if ( o == nullptr || o->active == on ) {
		return;
	}
	// The active flag must agree with the list that holds the obstacle: the erase relies on
	// finding it there. That is why the flag and the lists change together.
	std::vector<StaticObstacle *> &from = on ? inactiveList : activeList;
	std::vector<StaticObstacle *> &to = on ? activeList : inactiveList;
	from.erase( std::find( from.begin(), from.end(), o ) );
	o->active = on;
	to.insert( to.begin(), o );
	// The callback runs after the move, so it already sees the obstacle as inactive.
	if ( !on && dropUnits != nullptr ) {
		dropUnits( o );
	}
}

/*
================
StaticObstacleManager::PickSurface
================
*/
StaticObstacle *StaticObstacleManager::PickSurface( const Q_Ray &ray, Q_Vector &out, uint32_t surfaceBit ) const {
	float			best = 1000000.0f;
	StaticObstacle *result = nullptr;
	// The best hit is held apart so that the caller's point stays unchanged when nothing is met.
	Q_Vector		bestHit;
	for ( StaticObstacle *o : activeList ) {
		Q_Vector hit;
		if ( !o->IsHitByRay( ray, 0 ) || o->FindNearestRayHit( ray, hit, surfaceBit ) == nullptr ) {
			continue;
		}
		const float d = ray.origin.DistanceSquared( hit );
		if ( d < best ) {
			best = d;
			result = o;
			bestHit = hit;
		}
	}
	if ( result != nullptr ) {
		out = bestHit;
	}
	return result;
}

/*
================
StaticObstacleManager::Query

Every active obstacle whose box the probe meets, the triangle nearest in height to the point; the
first obstacle stays on equal differences.
================
*/
StaticObstacle *StaticObstacleManager::Query( const Q_Ray &ray, const Q_Vector &point, CollisionTriangle **triangle,
											  uint32_t surfaceBit, bool *over ) const {
	// The ray serves only the bounds test; the triangle is sought through the point's x and y, and
	// its height is compared with point.z. For a point at z 5, an obstacle top at 4 beats one at
	// 7.
	float			   best = 3.4028235e38f;
	StaticObstacle	  *result = nullptr;
	CollisionTriangle *found = nullptr;
	bool			   boundsMet = false;
	for ( StaticObstacle *o : activeList ) {
		if ( !o->active || !o->GetMesh().TestRayBounds( ray, o->position, o->orientation ) ) {
			continue;
		}
		// Noted before the triangle search, so the caller can learn that the probe met a box even
		// though no triangle was found and the result is null.
		boundsMet = true;
		CollisionTriangle *t = o->FindTriangleUnder( point, surfaceBit, false );
		if ( t == nullptr ) {
			continue;
		}
		const float d = fabsf( o->GetHeightAt( point.x, point.y, t, surfaceBit ) - point.z );
		if ( d < best ) {
			best = d;
			result = o;
			found = t;
		}
	}
	if ( triangle != nullptr ) {
		*triangle = found;
	}
	if ( over != nullptr ) {
		*over = boundsMet;
	}
	return result;
}

/*
================
StaticObstacleManager::FindObstacleAt
================
*/
StaticObstacle *StaticObstacleManager::FindObstacleAt( const Q_Vector &point, CollisionTriangle **triangle, uint32_t surfaceBit ) const {
	// The start height of the ray matters for the bounds test alone; heights are measured from the
	// point.
	const Q_Ray ray( Q_Vector( point.x, point.y, -100.0f, 1.0f ), Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f ) );
	return Query( ray, point, triangle, surfaceBit );
}

StaticObstacle *StaticObstacleManager::FindObstacleAt( const Q_Vector &point, CollisionTriangle **triangle, uint32_t surfaceBit,
													   bool &over ) const {
	// Here over may be true with a null result, when the point is within an obstacle's bounds but
	// on none of its accepted triangles.
	const Q_Ray ray( Q_Vector( point.x, point.y, -100.0f, 1.0f ), Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f ) );
	return Query( ray, point, triangle, surfaceBit, &over );
}

/*
================
StaticObstacleManager::FindObstacleUnder
================
*/
StaticObstacle *StaticObstacleManager::FindObstacleUnder( const Q_Ray &ray, float height, CollisionTriangle **triangle,
														  uint32_t surfaceBit ) const {
	// The ray's origin supplies x and y, and the height replaces its z as the level to be nearest
	// to.
	return Query( ray, Q_Vector( ray.origin.x, ray.origin.y, height, 1.0f ), triangle, surfaceBit );
}

/*
================
StaticObstacleManager::FindSurfaceTriangle
================
*/
CollisionTriangle *StaticObstacleManager::FindSurfaceTriangle( int32_t obstacleId, const Q_Vector &position, uint32_t surfaceBit ) const {
	// Works for an inactive obstacle too, since FindObstacle looks through both lists.
	const StaticObstacle *o = FindObstacle( obstacleId );
	return o != nullptr ? o->FindTriangleUnder( position, surfaceBit, false ) : nullptr;
}
