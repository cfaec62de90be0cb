/*
 * Gives models, skeletons, meshes and vertex weights their typed access to the shared resource
 * cache. Each request passes a load function that runs only when the key is not cached; a hit just
 * raises the count. Callers pair each successful request with a Release, and pointers stay valid
 * until the cache is cleared, whatever their count. The mesh cache also needs Setup before its
 * first load, since that sets the vertex format and the largest mesh accepted.
 */
#include "render/modeldata/Q_ModelCache.h"

#include <cstdio>

#include "platform/win/DebugOutput.h"

/*
================
ModelCacheFileName

Paths of the engine use backslashes; slashes count as separators too.
================
*/
void ModelCacheFileName( const Q_String &path, Q_String &out ) {
	const int backslash = path.FindCharReverse( u'\\' );
	const int slash = path.FindCharReverse( u'/' );
	// The later separator wins: in a\b/c.x they stand at 1 and 3, so four characters go and c.x
	// remains. With neither found the whole path is the name.
	const int last = backslash > slash ? backslash : slash;
	out = path;
	if ( last >= 0 ) {
		// The cache key is this name alone, so x\a.m and y\a.m ask for the same entry.
		out.Delete( 0, static_cast<unsigned int>( last + 1 ) );
	}
}

/*
===============================================================================

	Q_ModelCache

===============================================================================
*/

Q_Model *Q_ModelCache::GetModelFromFile( const Q_String &path ) {
	// The loader gets the full path, while the lookup uses only the file name.
	return cache.AcquireFromFile( path, []( Q_Model &model, const Q_String &p ) { return model.LoadFromFile( p ); } );
}

Q_Model *Q_ModelCache::GetModel( uint32_t entry, Q_ArchiveHandle archive ) {
	// The archive is not part of the key: once entry 7 is cached, a request for 7 with another
	// handle returns the same model.
	return cache.AcquireFromArchive( entry, archive, []( Q_Model &model, uint32_t e, Q_ArchiveHandle a ) { return model.LoadFromArchive( e, a ); } );
}

void Q_ModelCache::Release( const Q_Model *model ) {
	// Finds the entry by the resource's address. Null or an unknown pointer changes nothing, and
	// the count stops at 0.
	cache.Release( model );
}

/*
===============================================================================

	Q_SkeletonCache

===============================================================================
*/

void Q_SkeletonCache::Setup() {
	workPositions.assign( WORK_COUNT, Q_Vector() );
	workRotations.assign( WORK_COUNT, Q_Quaternion() );
}

Q_Skeleton *Q_SkeletonCache::GetSkeletonFromFile( const Q_String &path ) {
	return cache.AcquireFromFile( path, []( Q_Skeleton &skeleton, const Q_String &p ) { return skeleton.LoadFromFile( p ); } );
}

Q_Skeleton *Q_SkeletonCache::GetSkeleton( uint32_t entry, Q_ArchiveHandle archive ) {
	return cache.AcquireFromArchive( entry, archive, []( Q_Skeleton &skeleton, uint32_t e, Q_ArchiveHandle a ) { return skeleton.LoadFromArchive( e, a ); } );
}

void Q_SkeletonCache::Release( const Q_Skeleton *skeleton ) {
	cache.Release( skeleton );
}

void Q_SkeletonCache::Clear() {
	cache.Clear();
	// Assigning new vectors gives the memory back, where clear() would keep it. GetWorkCount
	// answers 0 until the next Setup.
	workPositions = std::vector<Q_Vector>();
	workRotations = std::vector<Q_Quaternion>();
}

/*
===============================================================================

	Q_MeshCache

===============================================================================
*/

/*
================
Q_MeshCache::Setup

Positions always; normals, diffuse, specular and texture sets only where the format has them.
================
*/
void Q_MeshCache::Setup( const Q_VertexFormat &vertexFormat, uint32_t vertexCount ) {
	format = vertexFormat;
	// Drops arrays of an earlier format first, since components the new format lacks are not
	// assigned below.
	work = Q_MeshWorkArrays();
	work.vertexCount = vertexCount;
	work.positions.assign( vertexCount, Q_Vector() );
	if ( format.element[Q_VertexFormat::ELEMENT_NORMAL] >= 0 ) {
		work.normals.assign( vertexCount, Q_Vector() );
	}
	if ( format.element[Q_VertexFormat::ELEMENT_DIFFUSE] >= 0 ) {
		work.diffuse.assign( vertexCount, Q_Color() );
	}
	if ( format.element[Q_VertexFormat::ELEMENT_SPECULAR] >= 0 ) {
		work.specular.assign( vertexCount, Q_Color() );
	}
	for ( uint32_t i = 0; i < MESH_MAX_TEXTURE_SETS; i++ ) {
		// 100 vertices with a dimension of 2 take 200 floats; a dimension of 0 leaves the set
		// empty.
		work.texCoords[i].assign( static_cast<size_t>( vertexCount ) * format.texCoordDimension[i], 0.0f );
	}
}

/*
================
Q_MeshCache::Fits

The instances' scratch holds the work count of vertices: a larger mesh is refused.
================
*/
bool Q_MeshCache::Fits( Q_Mesh &mesh ) const {
	// An equal count still fits. Before Setup the work count is 0, so any mesh with vertices is
	// refused.
	if ( static_cast<uint32_t>( mesh.GetVertexCount() ) <= work.vertexCount ) {
		return true;
	}
	char text[160];
	snprintf( text, sizeof( text ), "Q_MeshCache -- Mesh of %d vertices exceeds the work count of %u.\n", mesh.GetVertexCount(),
			  work.vertexCount );
	win::OutputDebugStringA( text );
	// Frees the mesh's contents although the method is const; the cache then deletes the entry
	// because the load answers false.
	mesh.Free();
	return false;
}

Q_Mesh *Q_MeshCache::GetMeshFromFile( const Q_String &path ) {
	// Fits comes second because the vertex count is known only after loading. It runs on loads
	// alone, so cached meshes are not checked again when Setup changes the work count.
	return cache.AcquireFromFile( path, [this]( Q_Mesh &mesh, const Q_String &p ) { return mesh.LoadFromFile( p, FormatForLoads() ) && Fits( mesh ); } );
}

Q_Mesh *Q_MeshCache::GetMesh( uint32_t entry, Q_ArchiveHandle archive ) {
	return cache.AcquireFromArchive( entry, archive, [this]( Q_Mesh &mesh, uint32_t e, Q_ArchiveHandle a ) {
		return mesh.LoadFromArchive( e, a, FormatForLoads() ) && Fits( mesh );
	} );
}

void Q_MeshCache::Release( const Q_Mesh *mesh ) {
	cache.Release( mesh );
}

void Q_MeshCache::Clear() {
	cache.Clear();
	// The work count returns to 0 here, so Setup must run again before meshes are loaded.
	work = Q_MeshWorkArrays();
	format.Clear();
}

/*
===============================================================================

	Q_VertexWeightsCache

===============================================================================
*/

Q_VertexWeights *Q_VertexWeightsCache::GetWeightsFromFile( const Q_String &path ) {
	return cache.AcquireFromFile( path, []( Q_VertexWeights &weights, const Q_String &p ) { return weights.LoadFromFile( p ); } );
}

Q_VertexWeights *Q_VertexWeightsCache::GetWeights( uint32_t entry, Q_ArchiveHandle archive ) {
	return cache.AcquireFromArchive( entry, archive,
									 []( Q_VertexWeights &weights, uint32_t e, Q_ArchiveHandle a ) { return weights.LoadFromArchive( e, a ); } );
}

void Q_VertexWeightsCache::Release( const Q_VertexWeights *weights ) {
	cache.Release( weights );
}

/*
===============================================================================

	Q_VertexWeightsHolder

===============================================================================
*/

void Q_VertexWeightsHolder::Unbind() {
	// Release needs the weights pointer, so it precedes the clearing below. The destructor comes
	// here too, so the cache object must outlive a holder that is bound.
	if ( held && cache != nullptr ) {
		cache->Release( weights );
	}
	held = 0;
	cache = nullptr;
	weights = nullptr;
}

bool Q_VertexWeightsHolder::Bind( const Q_String &path, Q_VertexWeightsCache &from ) {
	// Rebinding the same file is cheap: a count of 1 falls to 0, but the entry stays cached and
	// the request below raises it to 1 without loading.
	Unbind();
	weights = from.GetWeightsFromFile( path );
	// Unbind has already cleared cache and held, so a failed request leaves the holder empty, not
	// on its former weights.
	if ( weights == nullptr ) {
		return false;
	}
	cache = &from;
	held = 1;
	return true;
}

bool Q_VertexWeightsHolder::BindFromArchive( uint32_t entry, Q_VertexWeightsCache &from, Q_ArchiveHandle archive ) {
	Unbind();
	weights = from.GetWeights( entry, archive );
	if ( weights == nullptr ) {
		return false;
	}
	// Remembers which cache the weights came from, so that Unbind returns them to the same one.
	cache = &from;
	held = 1;
	return true;
}
