#ifndef RENDER_MODELDATA_Q_MODELCACHE_H
#define RENDER_MODELDATA_Q_MODELCACHE_H

#include <cstdint>
#include <vector>

#include "base/Q_Color.h"
#include "base/Q_File.h"
#include "base/Q_List.h"
#include "base/Q_Quaternion.h"
#include "base/Q_String.h"
#include "base/Q_Vector.h"
#include "render/device/Q_VertexFormat.h"
#include "render/modeldata/Q_Mesh.h"
#include "render/modeldata/Q_Model.h"
#include "render/modeldata/Q_Skeleton.h"
#include "render/modeldata/Q_VertexWeights.h"

/*
===============================================================================

	Model resource caches

	Loaded models, skeletons, meshes and vertex weights shared by reference
	count. Each cache keeps its entries in one sorted list: archive-index keys
	first in ascending unsigned order, then file-name keys (the name after the
	last path separator, extension kept) in exact ordinal order. A resource is
	loaded on its first request; a failed load keeps no entry, so a later
	request tries again. Releasing lowers the count and frees nothing: only
	Clear frees entries.

	No locks: one thread at a time uses a cache.

===============================================================================
*/

template <class T>
struct Q_CacheEntry {
	uint32_t count;
	uint8_t	 keyIsIndex;
	uint32_t index;
	Q_String name;
	T		 resource;

	Q_CacheEntry() : count( 0 ), keyIsIndex( 0 ), index( 0 ) {}
};

// The lookup key of a cache entry: an archive entry index or a file name.
struct Q_CacheKey {
	bool			keyIsIndex;
	uint32_t		index;
	const Q_String *name;

	static Q_CacheKey Index( uint32_t index ) { return { true, index, nullptr }; }
	static Q_CacheKey Name( const Q_String &name ) { return { false, 0, &name }; }
};

// The file-name part of a path: after the last backslash or slash.
void ModelCacheFileName( const Q_String &path, Q_String &out );

template <class T>
class Q_ResourceCache {
public:
	typedef Q_CacheEntry<T>				 Entry;
	typedef typename Q_List<Entry>::Node Node;

	static constexpr unsigned int FIRST_BLOCK = 256;
	static constexpr unsigned int LATER_BLOCK = 64;

	Q_ResourceCache() : list( FIRST_BLOCK, LATER_BLOCK ) {}
	~Q_ResourceCache() { Clear(); }
	Q_ResourceCache( const Q_ResourceCache & ) = delete;
	Q_ResourceCache &operator=( const Q_ResourceCache & ) = delete;

	// The cached resource of that name with its count raised, else loaded by `load( resource, path )`.
	template <class LOAD>
	T *AcquireFromFile( const Q_String &path, LOAD load );
	// The same keyed by archive entry, loaded by `load( resource, entry, archive )`.
	template <class LOAD>
	T	*AcquireFromArchive( uint32_t entry, Q_ArchiveHandle archive, LOAD load );
	// Lowers the count of the entry holding the resource; nothing for a resource not cached.
	void Release( const T *resource );
	// Frees every entry.
	void Clear();

	// The entry of a key, by bisection over the sorted list; null when none.
	Entry		*Find( const Q_CacheKey &key ) const;
	// The entry holding a resource; null when none.
	Entry		*FindResource( const T *resource ) const;
	unsigned int GetCount() const { return list.GetCount(); }
	// Entries in list order, for walks of the owner (null past the end).
	Entry		*GetEntry( unsigned int position ) const;

	// Negative, 0 or positive: the order of an entry against a key.
	static int Compare( const Entry &entry, const Q_CacheKey &key );

private:
	void Insert( Entry *entry );

	Q_List<Entry> list;
};

/*
================
Q_ResourceCache::Compare

Index keys precede name keys; indices compare unsigned, names ordinally.
================
*/
template <class T>
int Q_ResourceCache<T>::Compare( const Entry &entry, const Q_CacheKey &key ) {
	if ( entry.keyIsIndex ) {
		if ( !key.keyIsIndex ) {
			return -1;
		}
		return entry.index < key.index ? -1 : ( entry.index > key.index ? 1 : 0 );
	}
	if ( key.keyIsIndex ) {
		return 1;
	}
	return entry.name.Compare( *key.name, true );
}

/*
================
Q_ResourceCache::Find

Bisection: lo and hi close in until they are equal or adjacent, reaching the middle entry by walking
forward from lo; then lo and hi themselves are compared.
================
*/
template <class T>
typename Q_ResourceCache<T>::Entry *Q_ResourceCache<T>::Find( const Q_CacheKey &key ) const {
	const unsigned int n = list.GetCount();
	if ( n == 0 ) {
		return nullptr;
	}
	unsigned int lo = 0;
	unsigned int hi = n - 1;
	Node		*loNode = list.GetHeadNode();
	while ( lo != hi && hi - lo != 1 ) {
		const unsigned int mid = ( lo + hi ) / 2;
		Node			  *midNode = loNode;
		for ( unsigned int i = lo; i < mid; i++ ) {
			midNode = midNode->next;
		}
		const int order = Compare( *midNode->data, key );
		if ( order == 0 ) {
			return midNode->data;
		}
		if ( order > 0 ) {
			hi = mid;
		} else {
			lo = mid;
			loNode = midNode;
		}
	}
	if ( Compare( *loNode->data, key ) == 0 ) {
		return loNode->data;
	}
	if ( hi != lo && Compare( *loNode->next->data, key ) == 0 ) {
		return loNode->next->data;
	}
	return nullptr;
}

/*
================
Q_ResourceCache::FindResource
================
*/
template <class T>
typename Q_ResourceCache<T>::Entry *Q_ResourceCache<T>::FindResource( const T *resource ) const {
	for ( Node *node = list.GetHeadNode(); node != nullptr; node = node->next ) {
		if ( &node->data->resource == resource ) {
			return node->data;
		}
	}
	return nullptr;
}

/*
================
Q_ResourceCache::GetEntry
================
*/
template <class T>
typename Q_ResourceCache<T>::Entry *Q_ResourceCache<T>::GetEntry( unsigned int position ) const {
	Node *node = list.GetHeadNode();
	for ( unsigned int i = 0; node != nullptr && i < position; i++ ) {
		node = node->next;
	}
	return node != nullptr ? node->data : nullptr;
}

/*
================
Q_ResourceCache::Insert

Before the first entry the new one precedes; appended when there is none.
================
*/
template <class T>
void Q_ResourceCache<T>::Insert( Entry *entry ) {
	const Q_CacheKey key = entry->keyIsIndex ? Q_CacheKey::Index( entry->index ) : Q_CacheKey::Name( entry->name );
	for ( Node *node = list.GetHeadNode(); node != nullptr; node = node->next ) {
		if ( Compare( *node->data, key ) > 0 ) {
			list.InsertBefore( entry, node );
			return;
		}
	}
	list.Append( entry );
}

/*
================
Q_ResourceCache::AcquireFromFile
================
*/
template <class T>
template <class LOAD>
T *Q_ResourceCache<T>::AcquireFromFile( const Q_String &path, LOAD load ) {
	Q_String name;
	ModelCacheFileName( path, name );
	Entry *found = Find( Q_CacheKey::Name( name ) );
	if ( found != nullptr ) {
		found->count++;
		return &found->resource;
	}
	Entry *entry = new Entry;
	if ( !load( entry->resource, path ) ) {
		delete entry;
		return nullptr;
	}
	entry->count = 1;
	entry->keyIsIndex = 0;
	entry->name = name;
	Insert( entry );
	return &entry->resource;
}

/*
================
Q_ResourceCache::AcquireFromArchive
================
*/
template <class T>
template <class LOAD>
T *Q_ResourceCache<T>::AcquireFromArchive( uint32_t index, Q_ArchiveHandle archive, LOAD load ) {
	Entry *found = Find( Q_CacheKey::Index( index ) );
	if ( found != nullptr ) {
		found->count++;
		return &found->resource;
	}
	Entry *entry = new Entry;
	if ( !load( entry->resource, index, archive ) ) {
		delete entry;
		return nullptr;
	}
	entry->count = 1;
	entry->keyIsIndex = 1;
	entry->index = index;
	Insert( entry );
	return &entry->resource;
}

/*
================
Q_ResourceCache::Release
================
*/
template <class T>
void Q_ResourceCache<T>::Release( const T *resource ) {
	Entry *entry = resource != nullptr ? FindResource( resource ) : nullptr;
	if ( entry != nullptr && entry->count > 0 ) {
		entry->count--;
	}
}

/*
================
Q_ResourceCache::Clear
================
*/
template <class T>
void Q_ResourceCache<T>::Clear() {
	while ( Entry *entry = list.PopFront() ) {
		delete entry;
	}
}

/*
===============================================================================

	The four caches

===============================================================================
*/

class Q_ModelCache {
public:
	Q_Model *GetModelFromFile( const Q_String &path );
	Q_Model *GetModel( uint32_t entry, Q_ArchiveHandle archive );
	void	 Release( const Q_Model *model );
	void	 Clear() { cache.Clear(); }

	const Q_ResourceCache<Q_Model> &GetCache() const { return cache; }

	// Key and attachment-point table of every model whose table was edited, in list order.
	template <class HASH>
	void AddToStateHash( HASH &hash ) const;

private:
	Q_ResourceCache<Q_Model> cache;
};

class Q_SkeletonCache {
public:
	static constexpr uint32_t WORK_COUNT = 200;

	// Allocates the work arrays of 200 positions and rotations.
	void		Setup();
	Q_Skeleton *GetSkeletonFromFile( const Q_String &path );
	Q_Skeleton *GetSkeleton( uint32_t entry, Q_ArchiveHandle archive );
	void		Release( const Q_Skeleton *skeleton );
	// Frees the entries and the work arrays.
	void		Clear();
	uint32_t	GetWorkCount() const { return static_cast<uint32_t>( workPositions.size() ); }

	const Q_ResourceCache<Q_Skeleton> &GetCache() const { return cache; }

private:
	Q_ResourceCache<Q_Skeleton> cache;
	std::vector<Q_Vector>		workPositions;
	std::vector<Q_Quaternion>	workRotations;
};

// Scratch of n vertices per component the format carries (positions always), shared by mesh instances.
struct Q_MeshWorkArrays {
	uint32_t			  vertexCount = 0;
	std::vector<Q_Vector> positions;
	std::vector<Q_Vector> normals;
	std::vector<Q_Color>  diffuse;
	std::vector<Q_Color>  specular;
	std::vector<float>	  texCoords[MESH_MAX_TEXTURE_SETS]; // n x the set's dimension
};

class Q_MeshCache {
public:
	// Takes the format and allocates work arrays of `vertexCount` vertices.
	void					Setup( const Q_VertexFormat &format, uint32_t vertexCount );
	// Loaded with the set-up's format (buffers while the rasterizer runs). A mesh with more vertices than
	// the work count is refused with a message.
	Q_Mesh				   *GetMeshFromFile( const Q_String &path );
	Q_Mesh				   *GetMesh( uint32_t entry, Q_ArchiveHandle archive );
	void					Release( const Q_Mesh *mesh );
	// Frees the entries and the work arrays.
	void					Clear();
	const Q_VertexFormat   &GetFormat() const { return format; }
	Q_MeshWorkArrays	   &GetWork() { return work; }
	const Q_MeshWorkArrays &GetWork() const { return work; }

	const Q_ResourceCache<Q_Mesh> &GetCache() const { return cache; }

private:
	bool				  Fits( Q_Mesh &mesh ) const;
	// The format meshes make their buffers for; none before the set-up.
	const Q_VertexFormat *FormatForLoads() const { return format.fvf != 0 ? &format : nullptr; }

	Q_ResourceCache<Q_Mesh> cache;
	Q_VertexFormat			format;
	Q_MeshWorkArrays		work;
};

class Q_VertexWeightsCache {
public:
	Q_VertexWeights *GetWeightsFromFile( const Q_String &path );
	Q_VertexWeights *GetWeights( uint32_t entry, Q_ArchiveHandle archive );
	void			 Release( const Q_VertexWeights *weights );
	void			 Clear() { cache.Clear(); }

	const Q_ResourceCache<Q_VertexWeights> &GetCache() const { return cache; }

private:
	Q_ResourceCache<Q_VertexWeights> cache;
};

/*
===============================================================================

	Vertex-weights holder

	The weights of one mesh slot: binding releases what is held, then
	acquires from the cache; on failure nothing is held.

===============================================================================
*/

class Q_VertexWeightsHolder {
public:
	Q_VertexWeightsHolder() : held( 0 ), cache( nullptr ), weights( nullptr ) {}
	~Q_VertexWeightsHolder() { Unbind(); }
	Q_VertexWeightsHolder( const Q_VertexWeightsHolder & ) = delete;
	Q_VertexWeightsHolder &operator=( const Q_VertexWeightsHolder & ) = delete;

	bool			 Bind( const Q_String &path, Q_VertexWeightsCache &from );
	bool			 BindFromArchive( uint32_t entry, Q_VertexWeightsCache &from, Q_ArchiveHandle archive );
	// Gives the held weights back to their cache.
	void			 Unbind();
	bool			 IsHeld() const { return held != 0; }
	Q_VertexWeights *GetWeights() const { return weights; }

private:
	uint8_t				  held;
	Q_VertexWeightsCache *cache;
	Q_VertexWeights		 *weights;
};

/*
================
Q_ModelCache::AddToStateHash

Models without edits add nothing, so unedited caches of different machines hash alike whatever they loaded.
================
*/
template <class HASH>
void Q_ModelCache::AddToStateHash( HASH &hash ) const {
	for ( unsigned int i = 0; i < cache.GetCount(); i++ ) {
		const Q_CacheEntry<Q_Model> *entry = cache.GetEntry( i );
		if ( entry->resource.GetAttachmentPointEdits() == 0 ) {
			continue;
		}
		hash.AddU8( entry->keyIsIndex );
		if ( entry->keyIsIndex ) {
			hash.AddU32( entry->index );
		} else {
			hash.AddU32( entry->name.GetLength() );
			hash.AddBytes( entry->name.GetBuffer(), entry->name.GetLength() * 2 );
		}
		const Q_AttachmentPointTable &table = entry->resource.GetAttachmentPoints();
		hash.AddU32( entry->resource.GetAttachmentPointEdits() );
		hash.AddU32( table.GetKindCount() );
		for ( uint32_t kind = 0; kind < table.GetKindCount(); kind++ ) {
			hash.AddU32( table.GetCount( kind ) );
			for ( uint32_t p = 0; p < table.GetCount( kind ); p++ ) {
				const Q_ModelAttachmentPoint *point = table.GetPoint( kind, p );
				const Q_OrientedBox			 &box = point->box;
				const float					  values[] = { box.extents.x, box.extents.y, box.extents.z, box.center.x, box.center.y, box.center.z,
														   box.orientation.w, box.orientation.x, box.orientation.y, box.orientation.z };
				for ( float value : values ) {
					hash.AddFloat( value );
				}
				hash.AddI32( point->attachMode );
				hash.AddI32( point->bone );
				hash.AddU8( point->turnWithBone );
			}
		}
	}
}

#endif
