/*
 * Builds stencil shadow volumes on the CPU and draws them through two shared dynamic buffers. The
 * records live in one static set of pools and are linked by pointers into free and used lists, so
 * Init comes before any request. A mesh's edge list is built first, casters are then added to a
 * light with it, and each frame UpdateVolumes turns changed casters into vertices and indices that
 * Render copies, batches and draws in two passes. Validity flags on each caster carry changes from
 * the setters and the light check to the next rebuild.
 */
#include "render/shadows/Q_ShadowManager.h"

#include <algorithm>
#include <cstring>

#include "base/Q_Matrix.h"
#include "platform/gfx/D3DTypes.h"
#include "render/animation/Q_MeshInstance.h"
#include "render/device/Q_Light.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerDraw.h"
#include "render/device/Q_RasterizerState.h"
#include "render/modeldata/Q_Mesh.h"
#include "render/models/Q_ModelInstance.h"

using namespace gfx;

namespace {

// One caster's draw from the shared buffers: the transform for its world matrix and its own range
// of indices.
struct BatchEntry {
	Q_Vector	 position;
	Q_Quaternion rotation;
	Q_Vector	 scale;
	uint32_t	 firstIndex;
	uint32_t	 triangleCount;
};

// The lists are raw pointers into these vectors, so the vectors must keep the size Init gives
// them; a reallocation would leave each link and each pointer handed out dangling.
struct ShadowPools {
	bool						  initialised = false;
	std::vector<Q_ShadowCaster>	  casters;
	Q_ShadowCaster				 *freeCasters = nullptr;
	uint32_t					  freeCasterCount = 0;
	std::vector<Q_ShadowLight>	  lights;
	Q_ShadowLight				 *freeLights = nullptr;
	Q_ShadowLight				 *usedLights = nullptr;
	uint32_t					  freeLightCount = 0;
	std::vector<Q_ShadowEdgeList> edgeLists;
	Q_ShadowEdgeList			 *freeEdgeLists = nullptr;
	uint32_t					  freeEdgeListCount = 0;
	std::vector<BatchEntry>		  batch;
	HQVERTEXBUFFER				  vertexBuffer = nullptr;
	HQINDEXBUFFER				  indexBuffer = nullptr;
	uint32_t					  skipped = 0;
	uint32_t					  batches = 0;
};

ShadowPools s_Pools;

// Leaves the record on no list; callers read its links beforehand and set new ones afterwards.
void ClearLight( Q_ShadowLight &l ) {
	l.light = nullptr;
	l.maxCasters = 0;
	l.firstCaster = l.lastCaster = nullptr;
	l.casterCount = 0;
	l.lastLightPosition = Q_Vector();
	l.lastLightDirection = Q_Vector();
	l.clearActiveAfterRender = 0;
	l.next = l.previous = nullptr;
	l.used = 0;
}

// Swapping with an empty temporary gives the memory back, whereas clear() would keep the capacity
// in the pooled record.
void FreeCasterArrays( Q_ShadowCaster &c ) {
	std::vector<float>().swap( c.volumeVertices );
	std::vector<Q_Vector>().swap( c.positions );
	std::vector<uint16_t>().swap( c.volumeIndices );
	std::vector<uint16_t>().swap( c.silhouetteEdges );
	std::vector<Q_ShadowTrianglePlane>().swap( c.planes );
}

// Back to the caster pool; the caller has unlinked it.
void FreeCaster( Q_ShadowCaster *c ) {
	FreeCasterArrays( *c );
	c->used = 0;
	c->edgeList = nullptr;
	c->modelInstance = nullptr;
	c->meshInstance = nullptr;
	c->previous = nullptr;
	// The link that served the light's list now serves the free list, so a caller walking casters
	// must read next before this call.
	c->next = s_Pools.freeCasters;
	s_Pools.freeCasters = c;
	s_Pools.freeCasterCount++;
}

// Accepts a pointer into the pool whose record is in use, so null, foreign and already freed
// casters are all refused.
bool IsOwnCaster( const Q_ShadowCaster *c ) {
	return c != nullptr && !s_Pools.casters.empty() && c >= s_Pools.casters.data() &&
		   c < s_Pools.casters.data() + s_Pools.casters.size() && c->used != 0;
}

bool IsOwnLight( const Q_ShadowLight *l ) {
	return l != nullptr && !s_Pools.lights.empty() && l >= s_Pools.lights.data() &&
		   l < s_Pools.lights.data() + s_Pools.lights.size() && l->used != 0;
}

// Edge lists have no used flag; a reference count above 0 plays that part.
bool IsOwnEdgeList( const Q_ShadowEdgeList *e ) {
	return e != nullptr && !s_Pools.edgeLists.empty() && e >= s_Pools.edgeLists.data() &&
		   e < s_Pools.edgeLists.data() + s_Pools.edgeLists.size() && e->references > 0;
}

bool Differs( const Q_Vector &a, const Q_Vector &b ) {
	return a.x != b.x || a.y != b.y || a.z != b.z;
}

// An undirected edge of a triangle, sorted by its two unique positions, then by the triangle.
struct EdgeKey {
	uint32_t key;
	uint32_t triangle;
	// The triangle breaks ties, so entries of one edge lie together in rising triangle order,
	// which BuildEdgeList's search relies on.
	bool	 operator<( const EdgeKey &o ) const { return key != o.key ? key < o.key : triangle < o.triangle; }
};

// The smaller position goes into the high 16 bits, so both directions give one key: (7, 3) and (3,
// 7) both become 3 * 65536 + 7 = 196615.
uint32_t MakeEdgeKey( uint16_t a, uint16_t b ) {
	return a < b ? ( static_cast<uint32_t>( a ) << 16 ) | b : ( static_cast<uint32_t>( b ) << 16 ) | a;
}

// The caster's indices moved to its place in the shared vertex buffer (the two arrays never overlap).
void AddOffset( uint16_t *__restrict out, const uint16_t *__restrict in, uint32_t count, uint16_t offset ) {
	uint32_t i = 0;
	// eight lanes at a time, which the compiler turns into one vector add
	for ( ; i + 8 <= count; i += 8 ) {
		uint16_t v[8];
		std::memcpy( v, in + i, sizeof( v ) );
		for ( uint32_t k = 0; k < 8; k++ ) {
			v[k] = static_cast<uint16_t>( v[k] + offset );
		}
		std::memcpy( out + i, v, sizeof( v ) );
	}
	// The remainder below eight: with 19 indices the loop above handles 16 and this one the last
	// 3.
	for ( ; i < count; i++ ) {
		out[i] = static_cast<uint16_t>( in[i] + offset );
	}
}

} // namespace

/*
================
Q_ShadowManager::Init
================
*/
bool Q_ShadowManager::Init() {
	Kill();
	ShadowPools &p = s_Pools;
	p.casters.assign( MAX_CASTERS, Q_ShadowCaster() );
	// Counting down while pushing at the head leaves record 0 at the front, so a fresh pool hands
	// out its records in rising order.
	for ( uint32_t i = MAX_CASTERS; i-- > 0; ) {
		p.casters[i].used = 1;
		FreeCaster( &p.casters[i] );
	}
	p.lights.assign( MAX_LIGHTS, Q_ShadowLight() );
	for ( uint32_t i = MAX_LIGHTS; i-- > 0; ) {
		ClearLight( p.lights[i] );
		p.lights[i].next = p.freeLights;
		p.freeLights = &p.lights[i];
	}
	p.freeLightCount = MAX_LIGHTS;
	p.edgeLists.assign( MAX_EDGE_LISTS, Q_ShadowEdgeList() );
	for ( uint32_t i = MAX_EDGE_LISTS; i-- > 0; ) {
		p.edgeLists[i].nextFree = p.freeEdgeLists;
		p.freeEdgeLists = &p.edgeLists[i];
	}
	p.freeEdgeListCount = MAX_EDGE_LISTS;
	p.batch.assign( MAX_BATCH, BatchEntry() );
	p.skipped = 0;
	p.batches = 0;
	// Set before the device check: without a rasterizer Init returns false, yet the pools exist
	// and lights, edge lists and casters can still be made.
	p.initialised = true;
	if ( !Q_Rasterizer::IsInitialised() ) {
		return false;
	}
	// 12 bytes per vertex are the three floats of a bare position, the layout BuildVolume writes.
	p.vertexBuffer = Q_VertexBufferManager::CreateDynamicVertexBuffer( MAX_VERTICES, D3DFVF_XYZ, 12, true );
	p.indexBuffer = Q_IndexBufferManager::CreateDynamicIndexBuffer( MAX_INDICES, true );
	return p.vertexBuffer != nullptr && p.indexBuffer != nullptr;
}

/*
================
Q_ShadowManager::Kill
================
*/
void Q_ShadowManager::Kill() {
	ShadowPools &p = s_Pools;
	// Destroying a light also returns its casters, so the lists are taken apart before the pools
	// are replaced below.
	for ( Q_ShadowLight &l : p.lights ) {
		if ( l.used ) {
			DestroyShadowLight( &l );
		}
	}
	for ( Q_ShadowEdgeList &e : p.edgeLists ) {
		std::vector<Q_ShadowEdgeTriangle>().swap( e.triangles );
		// Outstanding references are dropped whoever holds them; edge list, caster and light
		// pointers from before Kill must not be used again.
		e.references = 0;
	}
	Q_VertexBufferManager::DestroyVertexBuffer( p.vertexBuffer );
	Q_IndexBufferManager::DestroyIndexBuffer( p.indexBuffer );
	s_Pools = ShadowPools();
}

bool Q_ShadowManager::IsInitialised() {
	return s_Pools.initialised;
}

uint32_t Q_ShadowManager::GetFreeCasterCount() {
	return s_Pools.freeCasterCount;
}

uint32_t Q_ShadowManager::GetFreeLightCount() {
	return s_Pools.freeLightCount;
}

uint32_t Q_ShadowManager::GetFreeEdgeListCount() {
	return s_Pools.freeEdgeListCount;
}

uint32_t Q_ShadowManager::GetSkippedCasterCount() {
	return s_Pools.skipped;
}

uint32_t Q_ShadowManager::GetLastBatchCount() {
	return s_Pools.batches;
}

/*
================
Q_ShadowManager::CreateShadowLight
================
*/
Q_ShadowLight *Q_ShadowManager::CreateShadowLight( HQLIGHT light, uint32_t maxCasters ) {
	ShadowPools &p = s_Pools;
	if ( p.freeLights == nullptr || maxCasters == 0 ) {
		return nullptr;
	}
	Q_ShadowLight *l = p.freeLights;
	// The free list moves on before ClearLight wipes the record's next link.
	p.freeLights = l->next;
	p.freeLightCount--;
	ClearLight( *l );
	l->light = light;
	l->maxCasters = maxCasters;
	l->used = 1;
	l->next = p.usedLights;
	if ( p.usedLights != nullptr ) {
		p.usedLights->previous = l;
	}
	p.usedLights = l;
	return l;
}

/*
================
Q_ShadowManager::DestroyShadowLight
================
*/
void Q_ShadowManager::DestroyShadowLight( Q_ShadowLight *light ) {
	// A second call for the same light ends here, because ClearLight has reset its used flag.
	if ( !IsOwnLight( light ) ) {
		return;
	}
	ShadowPools &p = s_Pools;
	for ( Q_ShadowCaster *c = light->firstCaster; c != nullptr; ) {
		// Read before FreeCaster, which points next into the free list.
		Q_ShadowCaster *next = c->next;
		FreeCaster( c );
		c = next;
	}
	if ( light->previous != nullptr ) {
		light->previous->next = light->next;
	} else {
		p.usedLights = light->next;
	}
	if ( light->next != nullptr ) {
		light->next->previous = light->previous;
	}
	// Wipes both links, so it has to follow the unlinking above and precede the push onto the free
	// list.
	ClearLight( *light );
	light->next = p.freeLights;
	p.freeLights = light;
	p.freeLightCount++;
}

/*
================
Q_ShadowManager::AcquireEdgeList
================
*/
Q_ShadowEdgeList *Q_ShadowManager::AcquireEdgeList() {
	ShadowPools &p = s_Pools;
	if ( p.freeEdgeLists == nullptr ) {
		return nullptr;
	}
	Q_ShadowEdgeList *e = p.freeEdgeLists;
	p.freeEdgeLists = e->nextFree;
	p.freeEdgeListCount--;
	e->nextFree = nullptr;
	e->references = 1;
	e->uniqueCount = 0;
	e->triangleCount = 0;
	e->triangles.clear();
	return e;
}

void Q_ShadowManager::ReleaseEdgeList( Q_ShadowEdgeList *edges ) {
	// The ownership test comes first, so the count is not decremented below 0. With two references
	// the first call leaves 1 and returns; the second reaches 0 and frees the entry.
	if ( !IsOwnEdgeList( edges ) || --edges->references > 0 ) {
		return;
	}
	std::vector<Q_ShadowEdgeTriangle>().swap( edges->triangles );
	edges->uniqueCount = 0;
	edges->triangleCount = 0;
	edges->nextFree = s_Pools.freeEdgeLists;
	s_Pools.freeEdgeLists = edges;
	s_Pools.freeEdgeListCount++;
}

/*
================
Q_ShadowManager::BuildEdgeList

Each edge's neighbour is the first other triangle in index order that has the same two unique
positions as one of its edges, in either direction: the triangles' edges sorted by their unordered
pair of positions and then by triangle find it without the quadratic search.
================
*/
bool Q_ShadowManager::BuildEdgeList( const Q_Mesh &mesh, Q_ShadowEdgeList *edges ) {
	// Works on unique positions, since vertices that share a position but differ in other data
	// would otherwise look like open edges.
	const Q_MeshComponent &c = mesh.GetComponent( MESH_POSITIONS );
	return BuildEdgeList( mesh.GetTriangles(), mesh.GetTriangleCount(), c.vertexMap.data(),
						  static_cast<uint32_t>( c.vertexMap.size() ), c.uniqueCount, edges );
}

bool Q_ShadowManager::BuildEdgeList( const uint16_t *corners, uint32_t triangleCount, const int32_t *vertexMap,
									 uint32_t vertexCount, uint32_t uniqueCount, Q_ShadowEdgeList *edges ) {
	if ( edges == nullptr ) {
		return false;
	}
	// Emptied before the checks, so a failed build leaves a triangle count of 0, which AddCaster
	// refuses.
	edges->triangles.clear();
	edges->uniqueCount = 0;
	edges->triangleCount = 0;
	// Corners are stored in 16 bits, so at most 65536 positions can be told apart, the highest
	// index being 65535.
	if ( corners == nullptr || vertexMap == nullptr || triangleCount == 0 || uniqueCount == 0 || uniqueCount > 0x10000u ) {
		return false;
	}
	std::vector<Q_ShadowEdgeTriangle> triangles( triangleCount );
	std::vector<EdgeKey>			  keys;
	keys.reserve( static_cast<size_t>( triangleCount ) * 3 );
	for ( uint32_t i = 0; i < triangleCount; i++ ) {
		Q_ShadowEdgeTriangle &t = triangles[i];
		for ( uint32_t k = 0; k < 3; k++ ) {
			const uint16_t vertex = corners[i * 3 + k];
			// The range test on the vertex comes before it indexes the map; a negative or too
			// large map entry fails the whole build.
			if ( vertex >= vertexCount || vertexMap[vertex] < 0 || static_cast<uint32_t>( vertexMap[vertex] ) >= uniqueCount ) {
				return false;
			}
			t.corners[k] = static_cast<uint16_t>( vertexMap[vertex] );
			t.neighbours[k] = -1;
		}
		for ( uint32_t k = 0; k < 3; k++ ) {
			// Edge k runs from corner k to the next, wrapping from c to a; neighbours[k] uses the
			// same order.
			keys.push_back( { MakeEdgeKey( t.corners[k], t.corners[( k + 1 ) % 3] ), i } );
		}
	}
	std::sort( keys.begin(), keys.end() );
	for ( uint32_t i = 0; i < triangleCount; i++ ) {
		Q_ShadowEdgeTriangle &t = triangles[i];
		for ( uint32_t k = 0; k < 3; k++ ) {
			const uint32_t key = MakeEdgeKey( t.corners[k], t.corners[( k + 1 ) % 3] );
			// Triangle 0 is the lowest tie-breaker, so the search lands on the edge's first entry.
			// If triangles 2, 5 and 8 share the edge, 2 passes over itself and takes 5, while 5
			// and 8 both take 2; neighbours are mutual only where two triangles share an edge.
			auto		   it = std::lower_bound( keys.begin(), keys.end(), EdgeKey{ key, 0 } );
			for ( ; it != keys.end() && it->key == key; ++it ) {
				if ( it->triangle != i ) {
					t.neighbours[k] = static_cast<int32_t>( it->triangle );
					break;
				}
			}
			// One edge without a partner rejects the mesh. BuildVolume indexes its planes by
			// neighbour without a check, so no -1 may remain.
			if ( t.neighbours[k] < 0 ) {
				return false;
			}
		}
	}
	// The result is handed over once each triangle has passed; until then the caller's list stays
	// empty.
	edges->triangles.swap( triangles );
	edges->uniqueCount = uniqueCount;
	edges->triangleCount = triangleCount;
	return true;
}

// Brings a pooled record to its starting values but leaves its links and used flag to the caller.
void Q_ShadowManager::ResetCaster( Q_ShadowCaster *c ) {
	FreeCasterArrays( *c );
	c->edgeList = nullptr;
	c->enabled = 1;
	c->active = 1;
	c->modelInstance = nullptr;
	c->meshInstance = nullptr;
	c->position = Q_Vector();
	c->rotation = Q_Quaternion();
	c->scale = Q_Vector( 1.0f, 1.0f, 1.0f );
	c->volumeValid = 0;
	c->planesValid = 0;
	// As long as the instance reports anything other than this pair of start values, the first
	// BuildVolume reads the mesh positions.
	c->lastAnimationPosition = -1.0f;
	c->lastInstanceState = 0xFFFFFFFFu;
	c->volumeVertexCount = 0;
	c->volumeIndexCount = 0;
	c->silhouetteEdgeCount = 0;
	c->uniqueCount = 0;
}

// Sizes the arrays from the edge list, which must already be set. A cube with 8 positions and 12
// triangles gets 16 volume vertices in 48 floats, 144 indices and 36 silhouette entries, or 18
// pairs.
void Q_ShadowManager::InitCaster( Q_ShadowCaster *c ) {
	const uint32_t n = c->edgeList->uniqueCount;
	const uint32_t t = c->edgeList->triangleCount;
	c->uniqueCount = n;
	c->volumeVertexCount = 2 * n;
	c->volumeVertices.assign( static_cast<size_t>( n ) * 6, 0.0f );
	c->positions.assign( n, Q_Vector() );
	// Twelve per triangle is the worst case of a closed mesh: 3 for its cap, plus 6 for each of
	// the 1.5 edges that fall to one triangle when two share each edge.
	c->volumeIndices.assign( static_cast<size_t>( t ) * INDICES_PER_TRIANGLE, 0 );
	c->silhouetteEdges.assign( static_cast<size_t>( t ) * 3, 0 );
	c->planes.assign( t, Q_ShadowTrianglePlane() );
}

/*
================
Q_ShadowManager::AddCaster
================
*/
Q_ShadowCaster *Q_ShadowManager::AddCaster( Q_ShadowLight *light, Q_ShadowEdgeList *edges, Q_ModelInstance *instance,
											Q_MeshInstance *mesh ) {
	ShadowPools &p = s_Pools;
	// All refusals come before a record is taken, so a null result changes nothing. The position
	// limit is half the vertex buffer because a volume holds each position twice: 2730 positions
	// fill all 5460 vertices.
	if ( !IsOwnLight( light ) || !IsOwnEdgeList( edges ) || edges->triangleCount == 0 ||
		 edges->uniqueCount > MAX_UNIQUE_POSITIONS || light->casterCount >= light->maxCasters || p.freeCasters == nullptr ) {
		return nullptr;
	}
	Q_ShadowCaster *c = p.freeCasters;
	p.freeCasters = c->next;
	p.freeCasterCount--;
	ResetCaster( c );
	c->used = 1;
	// The list is borrowed: no reference is added here and FreeCaster drops none, so its holder
	// must keep it until the caster is gone.
	c->edgeList = edges;
	c->modelInstance = instance;
	c->meshInstance = mesh;
	InitCaster( c );
	c->next = nullptr;
	// Appended at the tail, so casters are updated and drawn in the order they were added.
	c->previous = light->lastCaster;
	if ( light->lastCaster != nullptr ) {
		light->lastCaster->next = c;
	} else {
		light->firstCaster = c;
	}
	light->lastCaster = c;
	light->casterCount++;
	return c;
}

void Q_ShadowManager::RemoveCaster( Q_ShadowCaster *caster, Q_ShadowLight *light ) {
	if ( !IsOwnCaster( caster ) || !IsOwnLight( light ) ) {
		return;
	}
	// only a caster of this light is unlinked from it
	Q_ShadowCaster *c = light->firstCaster;
	// Both pointers may be valid and still not belong together; unlinking from the wrong light
	// would corrupt its ends and its count.
	while ( c != nullptr && c != caster ) {
		c = c->next;
	}
	if ( c == nullptr ) {
		return;
	}
	if ( caster->previous != nullptr ) {
		caster->previous->next = caster->next;
	} else {
		light->firstCaster = caster->next;
	}
	if ( caster->next != nullptr ) {
		caster->next->previous = caster->previous;
	} else {
		light->lastCaster = caster->previous;
	}
	light->casterCount--;
	FreeCaster( caster );
}

void Q_ShadowManager::SetCasterScale( Q_ShadowCaster *caster, const Q_Vector &scale ) {
	// Comparing first lets a caller pass the same scale each frame without forcing a rebuild.
	if ( caster != nullptr && Differs( caster->scale, scale ) ) {
		caster->scale = scale;
		caster->volumeValid = 0;
		caster->planesValid = 0;
	}
}

void Q_ShadowManager::SetCasterTransform( Q_ShadowCaster *caster, const Q_Vector &position, const Q_Quaternion &rotation ) {
	// The light is brought into the caster's own space, so moving or turning the caster changes
	// the silhouette even when the light stands still.
	if ( caster != nullptr && ( Differs( caster->position, position ) || caster->rotation != rotation ) ) {
		caster->position = position;
		caster->rotation = rotation;
		caster->volumeValid = 0;
		caster->planesValid = 0;
	}
}

/*
================
Q_ShadowManager::CheckLightChange
================
*/
void Q_ShadowManager::CheckLightChange( Q_ShadowLight *light ) {
	const Q_Light *l = Q_LightManager::GetLight( light->light );
	if ( l == nullptr ) {
		return;
	}
	bool changed = false;
	// Point and spot lights are compared by position, directional ones by direction. A new light's
	// stored values are zero; if the real ones are zero too, no change is reported, which does no
	// harm because new casters start with invalid volumes.
	if ( l->type == Q_Light::POINT || l->type == Q_Light::SPOT ) {
		if ( Differs( l->position, light->lastLightPosition ) ) {
			light->lastLightPosition = l->position;
			changed = true;
		}
	} else if ( l->type == Q_Light::DIRECTIONAL ) {
		if ( Differs( l->direction, light->lastLightDirection ) ) {
			light->lastLightDirection = l->direction;
			changed = true;
		}
	}
	if ( changed ) {
		// Disabled and inactive casters are marked as well: the stored light value is already
		// updated, so they would otherwise miss the change and come back with an old volume.
		for ( Q_ShadowCaster *c = light->firstCaster; c != nullptr; c = c->next ) {
			c->volumeValid = 0;
			c->planesValid = 0;
		}
	}
}

/*
================
Q_ShadowManager::UpdateVolumes
================
*/
void Q_ShadowManager::UpdateVolumes( Q_ShadowLight *light ) {
	if ( !IsOwnLight( light ) ) {
		return;
	}
	const Q_Light *l = Q_LightManager::GetLight( light->light );
	// An inactive light returns before its stored position is refreshed, so a move made meanwhile
	// is still noticed once it is active again.
	if ( l == nullptr || !l->active ) {
		return;
	}
	// Must precede the loop, since BuildVolume returns early for a caster whose volume is still
	// marked valid.
	CheckLightChange( light );
	const bool	   directional = l->type == Q_Light::DIRECTIONAL;
	const Q_Vector lightVector = directional ? l->direction : l->position;
	for ( Q_ShadowCaster *c = light->firstCaster; c != nullptr; c = c->next ) {
		if ( c->enabled && c->active ) {
			BuildVolume( c, lightVector, directional );
		}
	}
}

/*
================
Q_ShadowManager::BuildVolume

A volume that would not fit its arrays (an edge list whose edges are shared by more than two
triangles) is left empty: the caster casts nothing until it is rebuilt.
================
*/
void Q_ShadowManager::BuildVolume( Q_ShadowCaster *caster, const Q_Vector &lightVector, bool directional ) {
	Q_ShadowCaster &c = *caster;
	if ( c.edgeList == nullptr ) {
		return;
	}
	// Pulls new positions when the animation position or the state differs from the last one seen.
	// A caster lacking an instance or a mesh keeps whatever its positions array holds.
	if ( c.modelInstance != nullptr && c.meshInstance != nullptr ) {
		const float	   position = c.modelInstance->GetShadowAnimationPosition();
		const uint32_t state = c.modelInstance->GetShadowState();
		if ( position != c.lastAnimationPosition || state != c.lastInstanceState ) {
			c.meshInstance->GetPositions( c.positions.data(), c.uniqueCount );
			c.volumeValid = 0;
			c.planesValid = 0;
			c.lastAnimationPosition = position;
			c.lastInstanceState = state;
		}
	}
	if ( c.volumeValid ) {
		return;
	}
	Q_Vector p = lightVector;
	// A direction has no origin, so it is only rotated below; a light position is first made
	// relative to the caster.
	if ( !directional ) {
		p = p - c.position;
	}
	// The conjugate undoes the rotation for a unit quaternion, so the silhouette can be found
	// without transforming each vertex into the world.
	Q_Quaternion inverse( c.rotation.w, -c.rotation.x, -c.rotation.y, -c.rotation.z );
	inverse.RotateVector( p );

	const std::vector<Q_ShadowEdgeTriangle> &triangles = c.edgeList->triangles;
	const uint32_t							 t = c.edgeList->triangleCount;
	const Q_Vector							*v = c.positions.data();
	// Normals and centroids depend on the positions alone; whether a triangle is lit is worked out
	// anew on each rebuild.
	if ( !c.planesValid ) {
		for ( uint32_t i = 0; i < t; i++ ) {
			const Q_Vector &a = v[triangles[i].corners[0]];
			const Q_Vector &b = v[triangles[i].corners[1]];
			const Q_Vector &d = v[triangles[i].corners[2]];
			c.planes[i].normal = ( b - a ).Cross( d - a );
			c.planes[i].centroid = ( a + b + d ).Scaled( 0.3333f );
		}
		c.planesValid = 1;
	}
	for ( uint32_t i = 0; i < t; i++ ) {
		Q_ShadowTrianglePlane &pl = c.planes[i];
		// Negative means the normal points towards the light. With the light at (0, 0, 10), a top
		// triangle with centroid (0, 0, 1) and normal (0, 0, 2) gives 2 * (1 - 10) = -18 and is
		// lit; a bottom one with centroid (0, 0, -1) and normal (0, 0, -2) gives 22 and is not.
		// Edge-on gives 0, which counts as lit.
		const float			   dot = directional ? pl.normal.Dot( p ) : pl.normal.Dot( pl.centroid - p );
		pl.lit = dot < LIT_LIMIT ? 1 : 0;
	}

	const uint32_t edgeRoom = static_cast<uint32_t>( c.silhouetteEdges.size() / 2 );
	uint32_t	   edges = 0;
	bool		   fits = true;
	for ( uint32_t i = 0; i < t && fits; i++ ) {
		if ( !c.planes[i].lit ) {
			continue;
		}
		const Q_ShadowEdgeTriangle &tri = triangles[i];
		for ( uint32_t k = 0; k < 3; k++ ) {
			// An edge belongs to the silhouette where a lit triangle meets an unlit one; looking
			// from the lit side alone finds it once.
			if ( c.planes[tri.neighbours[k]].lit ) {
				continue;
			}
			if ( edges >= edgeRoom ) {
				fits = false;
				break;
			}
			// Stored against the lit triangle's direction, so the cap and the side wall run along
			// their common edge in opposite directions. That gives the closed volume one
			// consistent facing, on which the two culling passes depend.
			c.silhouetteEdges[edges * 2] = tri.corners[( k + 1 ) % 3];
			c.silhouetteEdges[edges * 2 + 1] = tri.corners[k];
			edges++;
		}
	}
	// Two triangles per silhouette edge plus one cap triangle per mesh triangle: a cube lit
	// face-on has 4 such edges and needs 24 + 36 = 60 of its 144 indices.
	const uint64_t indexCount = 6ull * edges + 3ull * t;
	if ( !fits || indexCount > c.volumeIndices.size() ) {
		c.silhouetteEdgeCount = 0;
		c.volumeIndexCount = 0;
		// Marked valid although empty, so the same failure is not worked through again each frame.
		c.volumeValid = 1;
		return;
	}

	const uint32_t n = c.uniqueCount;
	float		  *out = c.volumeVertices.data();
	for ( uint32_t i = 0; i < n; i++ ) {
		const Q_Vector &q = v[i];
		// Not normalised: from a point light the push is 30 times the vertex's distance to it. A
		// vertex at z = 8 under a light at z = 10 has d = -2 and lands at 8 - 60 = -52.
		const Q_Vector	d = directional ? p : q - p;
		out[i * 3] = q.x;
		out[i * 3 + 1] = q.y;
		out[i * 3 + 2] = q.z;
		out[( n + i ) * 3] = q.x + d.x * EXTRUSION;
		out[( n + i ) * 3 + 1] = q.y + d.y * EXTRUSION;
		out[( n + i ) * 3 + 2] = q.z + d.z * EXTRUSION;
	}

	uint16_t	  *idx = c.volumeIndices.data();
	uint32_t	   w = 0;
	// Fits 16 bits, since AddCaster admits at most 2730 positions and the highest index is
	// therefore 5459.
	const uint16_t un = static_cast<uint16_t>( n );
	// Two triangles join each edge to its extruded copy. With n = 8 and a lit triangle's edge from
	// 2 to 5, m is 5 and l is 2, giving 5, 2, 13 and 2, 10, 13.
	for ( uint32_t e = 0; e < edges; e++ ) {
		const uint16_t m = c.silhouetteEdges[e * 2];
		const uint16_t l = c.silhouetteEdges[e * 2 + 1];
		idx[w++] = m;
		idx[w++] = l;
		idx[w++] = static_cast<uint16_t>( un + m );
		idx[w++] = l;
		idx[w++] = static_cast<uint16_t>( un + l );
		idx[w++] = static_cast<uint16_t>( un + m );
	}
	// Each mesh triangle closes one end: the lit ones stay in place as the front cap, the others
	// use the extruded vertices as the back cap, with their winding unchanged.
	for ( uint32_t i = 0; i < t; i++ ) {
		const uint16_t *k = triangles[i].corners;
		const uint16_t	base = c.planes[i].lit ? 0 : un;
		idx[w++] = static_cast<uint16_t>( base + k[0] );
		idx[w++] = static_cast<uint16_t>( base + k[1] );
		idx[w++] = static_cast<uint16_t>( base + k[2] );
	}
	c.volumeVertexCount = 2 * n;
	c.silhouetteEdgeCount = edges;
	c.volumeIndexCount = w;
	c.volumeValid = 1;
}

/*
================
Q_ShadowManager::DrawBatch

Each caster in its own space: scale first, then rotation and translation.
================
*/
void Q_ShadowManager::DrawBatch( uint32_t entries ) {
	// Counts calls, so a batch with no entries is counted too.
	s_Pools.batches++;
	for ( uint32_t i = 0; i < entries; i++ ) {
		const BatchEntry &b = s_Pools.batch[i];
		Q_Matrix		  world;
		world.SetRotationTranslation( b.rotation, b.position );
		world.Scale( b.scale );
		Q_Rasterizer::SetWorldMatrix( world );
		// The indices already include the caster's vertex offset, so the draw names the whole
		// vertex buffer as its range.
		Q_Rasterizer::DrawIndexedTriangleListRange( s_Pools.vertexBuffer, s_Pools.indexBuffer, b.firstIndex, b.triangleCount, 0,
													MAX_VERTICES );
	}
}

/*
================
Q_ShadowManager::FillBatches

Copies the enabled and active casters into the shared buffers in list order, drawing and starting
a new batch whenever the next one does not fit; the last batch is left filled and undrawn, its entry
count in `entries`. A caster whose volume alone exceeds the buffers is skipped. False when the
buffers cannot be locked.
================
*/
bool Q_ShadowManager::FillBatches( Q_ShadowLight *light, bool &split, uint32_t &entries, bool countSkips ) {
	ShadowPools	   &p = s_Pools;
	Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( p.vertexBuffer );
	Q_IndexBuffer  *ib = Q_IndexBufferManager::GetIndexBuffer( p.indexBuffer );
	entries = 0;
	if ( vb == nullptr || ib == nullptr ) {
		return false;
	}
	// Discarding lets the driver hand out fresh memory while earlier draws may still read the old
	// contents, so nothing written before this lock may be relied on.
	float	 *vertices = static_cast<float *>( vb->LockAll( D3DLOCK_DISCARD ) );
	uint16_t *indices = ib->LockAll( D3DLOCK_DISCARD );
	uint32_t  vertexOffset = 0;
	uint32_t  indexOffset = 0;
	for ( Q_ShadowCaster *c = light->firstCaster; c != nullptr && vertices != nullptr && indices != nullptr; c = c->next ) {
		if ( !c->enabled || !c->active ) {
			continue;
		}
		if ( c->volumeVertexCount > MAX_VERTICES || c->volumeIndexCount > MAX_INDICES ) {
			// Render passes false on its second fill, so a skipped caster is counted once per
			// render; the total runs on until the next Init or Kill.
			p.skipped += countSkips ? 1 : 0;
			continue;
		}
		// With 3000 vertices written and 2600 to come, 5600 exceeds 5460: what is there is drawn
		// and filling restarts at 0.
		if ( vertexOffset + c->volumeVertexCount > MAX_VERTICES || indexOffset + c->volumeIndexCount > MAX_INDICES ||
			 entries == MAX_BATCH ) {
			// Both buffers must be unlocked before they are drawn from.
			vb->Unlock();
			ib->Unlock();
			DrawBatch( entries );
			vertexOffset = indexOffset = entries = 0;
			// Tells Render that the buffers no longer hold all casters, so its second pass has to
			// fill them again.
			split = true;
			vertices = static_cast<float *>( vb->LockAll( D3DLOCK_DISCARD ) );
			indices = ib->LockAll( D3DLOCK_DISCARD );
			if ( vertices == nullptr || indices == nullptr ) {
				break;
			}
		}
		memcpy( vertices + static_cast<size_t>( vertexOffset ) * 3, c->volumeVertices.data(),
				static_cast<size_t>( c->volumeVertexCount ) * 3 * sizeof( float ) );
		// Caster indices start at 0, so they are moved by the vertices already written: index 13
		// behind a 16-vertex volume becomes 29.
		AddOffset( indices + indexOffset, c->volumeIndices.data(), c->volumeIndexCount, static_cast<uint16_t>( vertexOffset ) );
		BatchEntry &b = p.batch[entries++];
		b.position = c->position;
		b.rotation = c->rotation;
		// Scale 1 is drawn as 0.99, pulling the volume slightly towards the caster's origin so
		// that its caps do not coincide with the mesh's own surfaces.
		b.scale = Q_Vector( c->scale.x - 0.01f, c->scale.y - 0.01f, c->scale.z - 0.01f );
		b.firstIndex = indexOffset;
		b.triangleCount = c->volumeIndexCount / 3;
		vertexOffset += c->volumeVertexCount;
		indexOffset += c->volumeIndexCount;
	}
	const bool locked = vertices != nullptr && indices != nullptr;
	// One lock may have succeeded where the other failed, so each buffer is checked by itself.
	if ( vb->IsLocked() ) {
		vb->Unlock();
	}
	if ( ib->IsLocked() ) {
		ib->Unlock();
	}
	if ( !locked ) {
		entries = 0;
	}
	return locked;
}

/*
================
Q_ShadowManager::Render

Two passes by the depth-fail method: back faces increment where the depth test fails, then front
faces decrement. Without a split the buffers still hold pass 1's single batch for pass 2.
================
*/
void Q_ShadowManager::Render( Q_ShadowLight *light ) {
	if ( !IsOwnLight( light ) || light->firstCaster == nullptr ) {
		return;
	}
	ShadowPools &p = s_Pools;
	p.batches = 0;
	// Each call returns the previous setting, which is kept and put back at the end so that later
	// drawing is unaffected.
	const bool	   lighting = Q_Rasterizer::EnableLighting( false );
	const bool	   blending = Q_Rasterizer::EnableAlphaBlend( true );
	const bool	   alphaTest = Q_Rasterizer::EnableAlphaTest( false );
	const bool	   zWrites = Q_Rasterizer::EnableZWrites( false );
	const bool	   specular = Q_Rasterizer::EnableSpecular( false );
	const uint32_t shade = Q_Rasterizer::SetShadeMode( D3DSHADE_FLAT );
	const uint32_t zCompare = Q_Rasterizer::SetZCompare( D3DCMP_LESS );
	uint32_t	   sourceBlend = 0, destinationBlend = 0;
	// Source times 0 plus destination times 1 leaves the colours as they are; with depth writes
	// off as well, the volumes change just the stencil.
	Q_Rasterizer::SetBlendModes( D3DBLEND_ZERO, sourceBlend, D3DBLEND_ONE, destinationBlend );
	const Q_Matrix world = Q_Rasterizer::GetWorldMatrix();
	const bool	   stencil = Q_Rasterizer::EnableStencilBuffer( true );
	// The stencil test itself passes throughout, so the outcome of the depth test decides whether
	// the count changes.
	const uint32_t stencilCompare = Q_Rasterizer::SetStencilCompare( D3DCMP_ALWAYS );
	const uint32_t zFail = Q_Rasterizer::SetOnStencilZFailMode( D3DSTENCILOP_INCR );
	// Culling clockwise faces leaves the back faces, given Direct3D's usual clockwise front.
	const uint32_t cull = Q_Rasterizer::SetCullMode( D3DCULL_CW );

	bool	 split = false;
	uint32_t entries = 0;
	bool	 filled = FillBatches( light, split, entries, true );
	if ( filled ) {
		// FillBatches leaves its last batch undrawn; this draws it, and without a split the same
		// contents serve the second pass.
		DrawBatch( entries );
	}
	Q_Rasterizer::SetOnStencilZFailMode( D3DSTENCILOP_DECR );
	Q_Rasterizer::SetCullMode( D3DCULL_CCW );
	// If the casters need two batches, both are filled and drawn again here, so the batch count
	// ends at 4; without a split it ends at 2.
	if ( split ) {
		bool again = false;
		filled = FillBatches( light, again, entries, false );
	}
	if ( filled ) {
		DrawBatch( entries );
	}
	// Has to wait for both passes, because a refill reads the active flags. Afterwards these
	// casters are neither updated nor drawn until their flag is set again.
	if ( light->clearActiveAfterRender ) {
		for ( Q_ShadowCaster *c = light->firstCaster; c != nullptr; c = c->next ) {
			c->active = 0;
		}
	}

	Q_Rasterizer::SetCullMode( cull );
	Q_Rasterizer::SetOnStencilZFailMode( zFail );
	Q_Rasterizer::SetStencilCompare( stencilCompare );
	Q_Rasterizer::EnableStencilBuffer( stencil );
	// DrawBatch has replaced the world matrix once for each entry.
	Q_Rasterizer::SetWorldMatrix( world );
	uint32_t unused = 0;
	// The two saved blend modes go back in; the values this call returns are the ones set above
	// and are dropped.
	Q_Rasterizer::SetBlendModes( sourceBlend, unused, destinationBlend, unused );
	Q_Rasterizer::SetZCompare( zCompare );
	Q_Rasterizer::SetShadeMode( shade );
	Q_Rasterizer::EnableSpecular( specular );
	Q_Rasterizer::EnableZWrites( zWrites );
	Q_Rasterizer::EnableAlphaTest( alphaTest );
	Q_Rasterizer::EnableAlphaBlend( blending );
	Q_Rasterizer::EnableLighting( lighting );
}
