/*
 * Writes the per-frame vertex data of one mesh instance and hands its streams to a render batch.
 * Values are stored once per unique value, blended between clock B's two keys, and fanned out
 * through usage lists to every vertex that shares them. Prepare or Draw runs Fill, which locks the
 * instance buffers and writes the changing components, then skins positions if possible, unlocks,
 * and sets `filled` so the work is not repeated. Animated positions of a skinnable instance travel
 * through the mesh cache's scratch array, so skinning has to follow its own Fill directly.
 * Components with a static buffer in the mesh are drawn from there unless an override is on.
 */
#include "render/animation/Q_MeshInstance.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cstring>

#include "base/Q_CpuInfo.h"
#include "base/Q_Matrix.h"
#include "render/device/Q_RenderBatch.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_VertexFormat.h"
#include "render/animation/Q_SkeletonAnimator.h"
#include "render/modeldata/Q_ModelCache.h"
#include "render/modeldata/Q_VertexWeights.h"

/*
================
FanOut3

Writes three floats to every vertex of a usage list, four vertices at a time.
================
*/
static void FanOut3( float *vertices, const int32_t *list, uint32_t count, float x, float y, float z ) {
	// The test adds to `i` instead of subtracting from the unsigned `count`, which would wrap for
	// lists shorter than four. With count 10 the blocks start at 0 and 4, and the loop below
	// writes entries 8 and 9.
	uint32_t i = 0;
	for ( ; i + 4 <= count; i += 4 ) {
		// List entries are vertex numbers and a vertex is three floats, so entry 5 starts at float
		// 15.
		float *a = vertices + 3 * list[i];
		float *b = vertices + 3 * list[i + 1];
		float *c = vertices + 3 * list[i + 2];
		float *d = vertices + 3 * list[i + 3];
		a[0] = x, a[1] = y, a[2] = z;
		b[0] = x, b[1] = y, b[2] = z;
		c[0] = x, c[1] = y, c[2] = z;
		d[0] = x, d[1] = y, d[2] = z;
	}
	for ( ; i < count; i++ ) {
		float *a = vertices + 3 * list[i];
		a[0] = x, a[1] = y, a[2] = z;
	}
}

/*
================
Q_MeshInstance::Q_MeshInstance
================
*/
Q_MeshInstance::Q_MeshInstance() : initialised( 0 ), cache( nullptr ), mesh( nullptr ), buffers(), locked() {
	// Clear begins with Release, which reads the mesh, cache, buffer and lock members, so the
	// initialiser list has to null them before this call.
	Clear();
}

Q_MeshInstance::~Q_MeshInstance() {
	Release();
}

/*
================
Q_MeshInstance::Clear
================
*/
void Q_MeshInstance::Clear() {
	// Has to come before the resets: the mesh can only be given back while `mesh` and `cache` are
	// still set.
	Release();
	initialised = 0;
	cache = nullptr;
	mesh = nullptr;
	animation = 0;
	clockA = Q_AnimationClock();
	clockB = Q_AnimationClock();
	// A fresh clock is assigned first, then its speed is set; swapping the two steps would lose
	// the speed.
	clockA.speed = 1.0f;
	clockB.speed = 1.0f;
	diffuseOverride = 0;
	specularOverride = 0;
	filled = 0;
	positionsFill.mesh = nullptr;
	skinningEnabled = 1;
	skeletonAnimator = nullptr;
	vertexWeights = nullptr;
	positionsInScratch = 0;
	for ( uint32_t i = 0; i < MESH_MAX_TEXTURE_SETS; i++ ) {
		texCoordOverrides[i] = 0;
	}
}

/*
================
Q_MeshInstance::Release
================
*/
void Q_MeshInstance::Release() {
	// Assigning a new vector drops the storage too, which clear() would not. Pointers handed out
	// by the override getters end here.
	diffuseOverrideValues = std::vector<Q_Color>();
	specularOverrideValues = std::vector<Q_Color>();
	for ( uint32_t i = 0; i < MESH_MAX_TEXTURE_SETS; i++ ) {
		texCoordOverrideValues[i] = std::vector<float>();
	}
	ReleaseBuffers();
	if ( mesh != nullptr && cache != nullptr ) {
		// The mesh is owned by the cache and only borrowed here, so it is returned, not deleted.
		// Nulling `mesh` afterwards makes a second Release harmless.
		cache->Release( mesh );
	}
	mesh = nullptr;
	initialised = 0;
}

/*
================
Q_MeshInstance::ReleaseBuffers

Handles go back to the pool only while the rasterizer exists.
================
*/
void Q_MeshInstance::ReleaseBuffers() {
	// Unlocking looks the buffer up through its handle, so it has to happen before the handles are
	// destroyed and nulled below.
	UnlockBuffers();
	// The record describes the contents of a buffer that is about to go; kept, it could make Fill
	// skip writing a new, empty one.
	positionsFill.mesh = nullptr;
	for ( HQVERTEXBUFFER &b : buffers ) {
		if ( b != nullptr ) {
			Q_VertexBufferManager::DestroyVertexBuffer( b );
			b = nullptr;
		}
	}
}

/*
================
Q_MeshInstance::CreateBuffers
================
*/
void Q_MeshInstance::CreateBuffers() {
	ReleaseBuffers();
	// A non-null mesh implies a non-null cache, since the Init methods set the cache before
	// FinishInit stores the mesh. The cache is therefore used below without a test of its own.
	if ( mesh == nullptr || !Q_Rasterizer::IsInitialized() || mesh->GetVertexCount() <= 0 || ( mesh->GetFlags() & MESH_FLAG_NO_BUFFERS ) ) {
		return;
	}
	const Q_VertexFormat &format = cache->GetFormat();
	// Indexed by component number, so the order must stay positions, normals, diffuse, specular.
	// Positions are wanted whatever the format says.
	const bool			  has[4] = { true, format.element[Q_VertexFormat::ELEMENT_NORMAL] >= 0, format.element[Q_VertexFormat::ELEMENT_DIFFUSE] >= 0,
									 format.element[Q_VertexFormat::ELEMENT_SPECULAR] >= 0 };
	for ( uint32_t c = 0; c < MESH_COMPONENT_COUNT; c++ ) {
		const bool drawn = c < 4 ? has[c] : format.HasTexCoords( c - MESH_TEXTURE_SET_0 );
		// A component with a static buffer gets no instance buffer here. If it is overridden
		// later, the Create...Override methods make one then.
		if ( drawn && mesh->GetStaticBuffer( c ) == nullptr ) {
			CreateComponentBuffer( c );
		}
	}
}

/*
================
Q_MeshInstance::CreateComponentBuffer

The instance buffer of one component in the format's layout, when it has none yet.
================
*/
void Q_MeshInstance::CreateComponentBuffer( uint32_t c ) {
	// An existing buffer is kept, so the override methods can call this whether or not
	// CreateBuffers already made one.
	if ( buffers[c] != nullptr || mesh == nullptr || !Q_Rasterizer::IsInitialized() || mesh->GetVertexCount() <= 0 ) {
		return;
	}
	const Q_VertexFormat &format = cache->GetFormat();
	const uint32_t		  n = static_cast<uint32_t>( mesh->GetVertexCount() );
	if ( c >= MESH_TEXTURE_SET_0 ) {
		const uint32_t set = c - MESH_TEXTURE_SET_0;
		buffers[c] = Q_VertexBufferManager::CreateStaticVertexBuffer( n, format.GetTexCoordFVF( set ), format.GetTexCoordSize( set ), true );
		return;
	}
	if ( c == MESH_POSITIONS ) {
		// The new positions buffer has received nothing yet, so the next Fill must not take it as
		// current.
		positionsFill.mesh = nullptr;
	}
	// Both tables are indexed by component in the same order as in CreateBuffers. The strides are
	// bytes per vertex: 12 for three floats, 4 for a packed colour.
	const uint32_t fvf[4] = { 0x002, 0x010, 0x040, 0x080 };
	const uint32_t stride[4] = { 12, 12, 4, 4 };
	buffers[c] = Q_VertexBufferManager::CreateStaticVertexBuffer( n, fvf[c], stride[c], true );
}

/*
================
Q_MeshInstance::LockBuffer

The whole instance buffer of a component, discarding; null without one.
================
*/
void *Q_MeshInstance::LockBuffer( uint32_t component ) {
	Q_VertexBuffer *vb = buffers[component] != nullptr ? Q_VertexBufferManager::GetVertexBuffer( buffers[component] ) : nullptr;
	if ( vb == nullptr ) {
		return nullptr;
	}
	// A buffer is locked once per pass and the pointer kept until UnlockBuffers. Skinning relies
	// on this: its second request for the positions returns the memory Fill already wrote to, with
	// no second discard.
	if ( locked[component] == nullptr ) {
		// Discarding gives up the old contents, so whoever locks must write every vertex again. A
		// failed lock leaves null here, and UnlockBuffers then skips the component.
		locked[component] = vb->LockAll( 0x2000 ); // discard
	}
	return locked[component];
}

/*
================
Q_MeshInstance::Fill

Animated or skinned meshes not yet filled this frame: each changing component into its instance buffer;
then the overrides, whatever the mesh.
================
*/
void Q_MeshInstance::Fill() {
	// Whatever the scratch holds from an earlier fill does not count for this one; FillPositions
	// sets the flag again when it stores values there.
	positionsInScratch = 0;
	if ( mesh == nullptr ) {
		return;
	}
	const Q_VertexFormat &format = cache->GetFormat();
	const bool			  changing = ( mesh->GetFlags() & ( MESH_FLAG_SKINNED | MESH_FLAG_VERTEX_ANIMATED ) ) != 0;
	if ( changing && !filled ) {
		const Q_MeshAnimation &a = *mesh->GetAnimation( animation );
		// When the buffer already holds the right positions it is not even locked, because the
		// discarding lock would throw them away.
		if ( mesh->GetStaticBuffer( MESH_POSITIONS ) == nullptr && !PositionsFillCurrent() ) {
			// Forgotten before the lock, so a fill that ends up skinned or in the scratch leaves
			// no record claiming the buffer is current.
			positionsFill.mesh = nullptr;
			if ( float *p = static_cast<float *>( LockBuffer( MESH_POSITIONS ) ) ) {
				FillPositions( p );
				// Only a plain fill is recorded. Skinned positions also depend on the bone pose,
				// which the record does not hold.
				if ( !positionsInScratch && !IsSkinnable() ) {
					positionsFill = { mesh, animation, clockB.keyA, clockB.keyB, clockB.keyFactor, Q_VertexBufferManager::GetLossCount() };
				}
			}
		}
		if ( format.element[Q_VertexFormat::ELEMENT_NORMAL] >= 0 && mesh->GetStaticBuffer( MESH_NORMALS ) == nullptr ) {
			if ( float *p = static_cast<float *>( LockBuffer( MESH_NORMALS ) ) ) {
				FillNormals( p );
			}
		}
		// With the override on, the blend is skipped, as the colours for this buffer come from the
		// override array instead.
		if ( format.element[Q_VertexFormat::ELEMENT_DIFFUSE] >= 0 && mesh->GetStaticBuffer( MESH_DIFFUSE ) == nullptr && !diffuseOverride ) {
			if ( uint32_t *p = static_cast<uint32_t *>( LockBuffer( MESH_DIFFUSE ) ) ) {
				FillDiffuse( p );
			}
		}
		if ( format.element[Q_VertexFormat::ELEMENT_SPECULAR] >= 0 && mesh->GetStaticBuffer( MESH_SPECULAR ) == nullptr && !specularOverride ) {
			if ( uint32_t *p = static_cast<uint32_t *>( LockBuffer( MESH_SPECULAR ) ) ) {
				FillSpecular( p );
			}
		}
		for ( uint32_t i = 0; i < MESH_MAX_TEXTURE_SETS; i++ ) {
			const uint32_t c = MESH_TEXTURE_SET_0 + i;
			// A set with neither base values nor animated ones has nothing to write, so its buffer
			// is not locked and discarded for nothing.
			const bool	   values = mesh->GetComponent( c ).uniqueCount > 0 || a.Animates( c );
			if ( values && format.HasTexCoords( i ) && mesh->GetStaticBuffer( c ) == nullptr && !texCoordOverrides[i] ) {
				if ( float *p = static_cast<float *>( LockBuffer( c ) ) ) {
					FillTexCoords( i, p );
				}
			}
		}
	}
	// The overrides replace whatever the animation holds.
	if ( diffuseOverride && !diffuseOverrideValues.empty() ) {
		if ( Q_Color *p = static_cast<Q_Color *>( LockBuffer( MESH_DIFFUSE ) ) ) {
			std::copy( diffuseOverrideValues.begin(), diffuseOverrideValues.end(), p );
		}
	}
	// The flag and the array are independent: switching an override on creates no values, so an
	// empty array is checked for and nothing is copied.
	if ( specularOverride && !specularOverrideValues.empty() ) {
		if ( Q_Color *p = static_cast<Q_Color *>( LockBuffer( MESH_SPECULAR ) ) ) {
			std::copy( specularOverrideValues.begin(), specularOverrideValues.end(), p );
		}
	}
	for ( uint32_t i = 0; i < MESH_MAX_TEXTURE_SETS; i++ ) {
		if ( texCoordOverrides[i] && !texCoordOverrideValues[i].empty() ) {
			if ( float *p = static_cast<float *>( LockBuffer( MESH_TEXTURE_SET_0 + i ) ) ) {
				// The array was sized as vertex count times the format's dimension, the same
				// layout as the buffer, so it is copied straight through without a usage list.
				std::copy( texCoordOverrideValues[i].begin(), texCoordOverrideValues[i].end(), p );
			}
		}
	}
}

/*
================
Q_MeshInstance::UnlockBuffers
================
*/
void Q_MeshInstance::UnlockBuffers() {
	for ( uint32_t c = 0; c < MESH_COMPONENT_COUNT; c++ ) {
		if ( locked[c] != nullptr ) {
			// The pointer is forgotten even when the handle no longer resolves to a buffer, so a
			// stale address is never handed out by LockBuffer.
			locked[c] = nullptr;
			if ( Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( buffers[c] ) ) {
				vb->Unlock();
			}
		}
	}
}

/*
================
Q_MeshInstance::Prepare
================
*/
void Q_MeshInstance::Prepare() {
	// A mesh that is neither skinned nor vertex-animated leaves here with `filled` untouched, so
	// its overrides are written by a filling Draw instead.
	if ( mesh == nullptr || filled || ( mesh->GetFlags() & ( MESH_FLAG_SKINNED | MESH_FLAG_VERTEX_ANIMATED ) ) == 0 ) {
		return;
	}
	Fill();
	if ( IsSkinnable() ) {
		// Skinning comes after Fill because it reads the blended positions Fill left in the
		// scratch, and before the unlock because it writes through the locked pointer.
		if ( float *p = static_cast<float *>( LockBuffer( MESH_POSITIONS ) ) ) {
			SkinPositions( p );
		}
	}
	UnlockBuffers();
	// Keeps a later Draw in the same frame from repeating the work. A new animation, clock
	// position or override value set after this shows only once the flag has been cleared.
	filled = 1;
}

/*
================
Q_MeshInstance::Draw

Positions and normals come from the instance buffer when there is one; a colour or texture set from the
instance buffer only when its override is on or the mesh has no static buffer of it. Slots past the
format's elements are emptied, so a slot a previous frame's item left ends the list.
================
*/
const Q_StreamList *Q_MeshInstance::Draw( const Q_MeshDrawParams &params, bool fill ) {
	if ( params.batch == nullptr || mesh == nullptr ) {
		return nullptr;
	}
	Q_StreamList *streams = nullptr;
	// The batch returns the new item's stream list through `streams`; it stays null when the batch
	// could not provide one.
	params.batch->AddItem( mesh->GetTriangleCount(), params.fade, params.color, params.material, params.matrix, mesh->GetIndexBuffer(),
						   streams, Q_RenderBatchItem::PRIMITIVE_TRIANGLE_LIST );
	if ( streams == nullptr ) {
		return nullptr;
	}
	for ( HQVERTEXBUFFER &slot : streams->streams ) {
		slot = nullptr;
	}
	const Q_VertexFormat &format = params.batch->GetFormat();
	// Indexed by component. Positions and normals have no override switch, so their entries are
	// always on and an existing instance buffer wins.
	const uint8_t		  overrides[4] = { 1, 1, diffuseOverride, specularOverride };
	for ( uint32_t c = 0; c < MESH_COMPONENT_COUNT; c++ ) {
		// Translates the mesh's component number into the format's element number; the two
		// enumerations are separate. Texture set 2, for example, becomes ELEMENT_TEXCOORD0 + 2.
		const uint32_t elementSlot = c < MESH_TEXTURE_SET_0 ? ( c == MESH_POSITIONS ? (uint32_t)Q_VertexFormat::ELEMENT_POSITION : c == MESH_NORMALS ? (uint32_t)Q_VertexFormat::ELEMENT_NORMAL :
																															   c == MESH_DIFFUSE	 ? (uint32_t)Q_VertexFormat::ELEMENT_DIFFUSE :
																																					   (uint32_t)Q_VertexFormat::ELEMENT_SPECULAR ) :
															  Q_VertexFormat::ELEMENT_TEXCOORD0 + ( c - MESH_TEXTURE_SET_0 );
		// The format stores the stream slot of each element, negative when it lacks the element.
		// The upper bound keeps the slot inside the stream list.
		const int32_t  element = format.element[elementSlot];
		if ( element < 0 || element >= (int32_t)Q_VertexFormat::MAX_ELEMENTS ) {
			continue;
		}
		const uint8_t on = c < MESH_TEXTURE_SET_0 ? overrides[c] : texCoordOverrides[c - MESH_TEXTURE_SET_0];
		// Example: diffuse has both a static buffer and an instance buffer made for an override.
		// Override on gives the instance buffer; off gives the static one, although the instance
		// buffer still exists.
		const bool	  own = buffers[c] != nullptr && ( on || mesh->GetStaticBuffer( c ) == nullptr );
		streams->streams[element] = own ? buffers[c] : mesh->GetStaticBuffer( c );
	}
	// The list holds buffer handles, not contents, so the values can be written after the streams
	// were assigned.
	if ( fill && !filled ) {
		Fill();
		if ( IsSkinnable() ) {
			if ( float *p = static_cast<float *>( LockBuffer( MESH_POSITIONS ) ) ) {
				SkinPositions( p );
			}
		}
		UnlockBuffers();
		filled = 1;
	}
	return streams;
}

/*
================
Q_MeshInstance::FinishInit
================
*/
bool Q_MeshInstance::FinishInit( Q_Mesh *acquired ) {
	// A mesh without animations is refused because the clocks and the fills read animation 0
	// without checking that it exists.
	if ( acquired == nullptr || acquired->GetAnimationCount() == 0 ) {
		if ( acquired != nullptr ) {
			// `mesh` is not set yet, so the Clear below would not return this one to the cache.
			cache->Release( acquired );
		}
		Clear();
		return false;
	}
	// Stored first, since both InitClocks and CreateBuffers read the member.
	mesh = acquired;
	animation = 0;
	InitClocks();
	CreateBuffers();
	initialised = 1;
	return true;
}

bool Q_MeshInstance::Init( const Q_String &meshFile, Q_MeshCache &from ) {
	// Returns the old mesh to its old cache before `cache` is overwritten. This also resets the
	// animator, weights and overrides, so those have to be set again after a second Init.
	if ( initialised ) {
		Clear();
	}
	cache = &from;
	return FinishInit( from.GetMeshFromFile( meshFile ) );
}

bool Q_MeshInstance::InitFromArchive( uint32_t entry, Q_MeshCache &from, Q_ArchiveHandle archive ) {
	if ( initialised ) {
		Clear();
	}
	cache = &from;
	return FinishInit( from.GetMesh( entry, archive ) );
}

/*
================
Q_MeshInstance::InitClocks
================
*/
void Q_MeshInstance::InitClocks() {
	const Q_MeshAnimation *a = mesh->GetAnimation( animation );
	clockA.Init( a->keyCount, a->duration, a->keyTimes.data() );
	clockB.Init( a->keyCount, a->duration, a->keyTimes.data() );
}

/*
================
Q_MeshInstance::SetAnimation
================
*/
void Q_MeshInstance::SetAnimation( uint32_t k, float position, bool restart ) {
	// Asking for the current animation does nothing, even with `restart` set; to rewind it, place
	// the clocks directly.
	if ( mesh == nullptr || k == animation || k >= mesh->GetAnimationCount() ) {
		return;
	}
	const float start = restart ? 0.0f : position;
	animation = k;
	InitClocks();
	for ( Q_AnimationClock *clock : { &clockA, &clockB } ) {
		// InitClocks already left the clocks at a position, so a clock that is at the start needs
		// no further placing.
		if ( clock->position != start ) {
			clock->SetPosition( start );
		}
	}
}

/*
================
Q_MeshInstance::IsSkinnable

Weights made for another mesh or a larger skeleton would index past the arrays: not skinnable.
================
*/
bool Q_MeshInstance::IsSkinnable() const {
	// Worked out anew on each call, so a changed animator, weights or switch counts at once. They
	// must not change between a fill and its skinning: the fill leaves the base positions
	// unwritten when this is true.
	if ( mesh == nullptr || !mesh->IsSkinned() || skeletonAnimator == nullptr || vertexWeights == nullptr || !skinningEnabled ) {
		return false;
	}
	if ( skeletonAnimator->GetBoneMatrices() == nullptr ) {
		return false;
	}
	return vertexWeights->Fits( mesh->GetComponent( MESH_POSITIONS ).uniqueCount, skeletonAnimator->GetBoneCount() );
}

/*
================
Q_MeshInstance::CreateDiffuseOverride
================
*/
bool Q_MeshInstance::CreateDiffuseOverride() {
	if ( mesh == nullptr || cache->GetFormat().element[Q_VertexFormat::ELEMENT_DIFFUSE] < 0 ) {
		return false;
	}
	// Calling again keeps the values already there. The method only makes the array and buffer;
	// the override still has to be switched on.
	if ( diffuseOverrideValues.empty() ) {
		diffuseOverrideValues.assign( static_cast<size_t>( mesh->GetVertexCount() ), Q_Color() );
		// Needed when the mesh has a static buffer, for which CreateBuffers made no instance
		// buffer. The result stays true even if no buffer can be made, because the array exists.
		CreateComponentBuffer( MESH_DIFFUSE );
	}
	return true;
}

bool Q_MeshInstance::CreateSpecularOverride() {
	if ( mesh == nullptr || cache->GetFormat().element[Q_VertexFormat::ELEMENT_SPECULAR] < 0 ) {
		return false;
	}
	if ( specularOverrideValues.empty() ) {
		specularOverrideValues.assign( static_cast<size_t>( mesh->GetVertexCount() ), Q_Color() );
		CreateComponentBuffer( MESH_SPECULAR );
	}
	return true;
}

bool Q_MeshInstance::CreateTexCoordOverride( uint32_t set ) {
	if ( mesh == nullptr || set >= MESH_MAX_TEXTURE_SETS || cache->GetFormat().texCoordDimension[set] == 0 ) {
		return false;
	}
	if ( texCoordOverrideValues[set].empty() ) {
		// One float per vertex and format dimension: 100 vertices with two coordinates give 200
		// zeros.
		texCoordOverrideValues[set].assign( static_cast<size_t>( mesh->GetVertexCount() ) * cache->GetFormat().texCoordDimension[set], 0.0f );
		CreateComponentBuffer( MESH_TEXTURE_SET_0 + set );
	}
	return true;
}

void Q_MeshInstance::SetTexCoordOverride( uint32_t set, bool on ) {
	if ( set < MESH_MAX_TEXTURE_SETS ) {
		texCoordOverrides[set] = on ? 1 : 0;
	}
}

float *Q_MeshInstance::GetTexCoordOverrideValues( uint32_t set ) {
	// The array is assigned only while empty, so the pointer stays valid until Release.
	return set < MESH_MAX_TEXTURE_SETS && !texCoordOverrideValues[set].empty() ? texCoordOverrideValues[set].data() : nullptr;
}

/*
================
Q_MeshInstance::PositionsFillCurrent

An unskinned fill writes the mesh's base and, for the animated values, the blend of clock B's keys: with the
same mesh, animation and keys (the factor too when the keys blend) the buffer already holds this frame's
values, unless the device buffers were lost since.
================
*/
bool Q_MeshInstance::PositionsFillCurrent() const {
	if ( positionsFill.mesh == nullptr || positionsFill.mesh != mesh || positionsFill.animation != animation ||
		 positionsFill.losses != Q_VertexBufferManager::GetLossCount() || IsSkinnable() ) {
		return false;
	}
	const Q_MeshAnimation &a = *mesh->GetAnimation( animation );
	// With no animated values the buffer holds base positions alone, and no movement of the clock
	// can change them.
	if ( a.animatedCounts[MESH_POSITIONS] == 0 ) {
		return true;
	}
	if ( positionsFill.keyA != clockB.keyA ) {
		return false;
	}
	// Without blending only key A's values were written, so key B and the factor do not matter.
	if ( !( a.Animates( MESH_POSITIONS ) && a.Interpolates( MESH_POSITIONS ) ) ) {
		return true;
	}
	// The factor is compared bit by bit, so any difference at all causes a new fill. With keys 3
	// and 4 recorded at 0.25, a clock now at 0.5 between the same keys refills.
	return positionsFill.keyB == clockB.keyB && std::memcmp( &positionsFill.keyFactor, &clockB.keyFactor, sizeof( float ) ) == 0;
}

/*
================
Q_MeshInstance::FillPositions

Animated unique values blended between clock B's keys, the rest from the mesh's base. Skinnable: the
animated values go to the work scratch and the base tail is left to the skinning.
================
*/
void Q_MeshInstance::FillPositions( float *vertices ) {
	positionsInScratch = 0;
	if ( mesh == nullptr ) {
		return;
	}
	const Q_MeshComponent		&c = mesh->GetComponent( MESH_POSITIONS );
	const Q_MeshAnimation		&a = *mesh->GetAnimation( animation );
	// Frame values cover only the first `n` unique positions; the rest of the mesh never moves
	// with the animation and has base values only.
	const std::vector<Q_Vector> &fa = mesh->GetFrameValues( animation, MESH_POSITIONS, clockB.keyA ).vectors;
	const std::vector<Q_Vector> &fb = mesh->GetFrameValues( animation, MESH_POSITIONS, clockB.keyB ).vectors;
	const bool					 interpolate = a.Animates( MESH_POSITIONS ) && a.Interpolates( MESH_POSITIONS );
	const bool					 skin = IsSkinnable();
	// Skinning needs the blended values as input, so they are set aside instead of being written
	// to vertices that skinning would overwrite anyway.
	const bool					 toScratch = skin && a.Animates( MESH_POSITIONS );
	const uint32_t				 n = a.animatedCounts[MESH_POSITIONS];
	Q_Vector					*scratch = cache->GetWork().positions.data();
	uint32_t					 offset = 0;
	for ( uint32_t u = 0; u < c.uniqueCount; u++ ) {
		const uint32_t count = c.usageCounts[u];
		// The usage list is one array of consecutive runs, one per unique value. Counts 2, 1, 3
		// give entries 0-1, 2 and 3-5, so `offset` has to advance for every value, including those
		// that leave the loop early.
		const int32_t *list = c.usageList.data() + offset;
		offset += count;
		Q_Vector value;
		if ( u < n ) {
			value = fa[u];
			if ( interpolate ) {
				value.Lerp( fa[u], fb[u], clockB.keyFactor );
			}
			if ( toScratch ) {
				// The scratch is indexed by vertex, not by unique position; SkinInto finds the
				// value again through the first vertex of the run.
				for ( uint32_t i = 0; i < count; i++ ) {
					scratch[list[i]] = value;
				}
				continue;
			}
		} else {
			if ( skin ) {
				// Animated values come first, so from here on all are base values, which SkinInto
				// reads from the mesh itself.
				break;
			}
			value = c.values.vectors[u];
		}
		FanOut3( vertices, list, count, value.x, value.y, value.z );
	}
	positionsInScratch = toScratch ? 1 : 0;
}

/*
================
Q_MeshInstance::FillNormals

Blended like positions; normals are not renormalised.
================
*/
void Q_MeshInstance::FillNormals( float *vertices ) {
	if ( mesh == nullptr ) {
		return;
	}
	const Q_MeshComponent		&c = mesh->GetComponent( MESH_NORMALS );
	const Q_MeshAnimation		&a = *mesh->GetAnimation( animation );
	const std::vector<Q_Vector> &fa = mesh->GetFrameValues( animation, MESH_NORMALS, clockB.keyA ).vectors;
	const std::vector<Q_Vector> &fb = mesh->GetFrameValues( animation, MESH_NORMALS, clockB.keyB ).vectors;
	const bool					 interpolate = a.Animates( MESH_NORMALS ) && a.Interpolates( MESH_NORMALS );
	const uint32_t				 n = a.animatedCounts[MESH_NORMALS];
	uint32_t					 offset = 0;
	for ( uint32_t u = 0; u < c.uniqueCount; u++ ) {
		const uint32_t count = c.usageCounts[u];
		const int32_t *list = c.usageList.data() + offset;
		offset += count;
		// Normals go straight to the vertices even for a skinnable instance, as skinning covers
		// positions only. Halfway between (1,0,0) and (0,1,0) the result is (0.5,0.5,0), about
		// 0.71 long.
		Q_Vector value = u < n ? fa[u] : c.values.vectors[u];
		if ( u < n && interpolate ) {
			value.Lerp( fa[u], fb[u], clockB.keyFactor );
		}
		FanOut3( vertices, list, count, value.x, value.y, value.z );
	}
}

/*
================
FillColors

Per byte channel blend of the two keys' colours, packed again.
================
*/
static void FillColors( const Q_Mesh &mesh, uint32_t k, uint32_t component, const Q_AnimationClock &clock, uint32_t *vertices ) {
	const Q_MeshComponent	   &c = mesh.GetComponent( component );
	const Q_MeshAnimation	   &a = *mesh.GetAnimation( k );
	const std::vector<Q_Color> &fa = mesh.GetFrameValues( k, component, clock.keyA ).colors;
	const std::vector<Q_Color> &fb = mesh.GetFrameValues( k, component, clock.keyB ).colors;
	const bool					interpolate = a.Animates( component ) && a.Interpolates( component );
	const uint32_t				n = a.animatedCounts[component];
	uint32_t					offset = 0;
	for ( uint32_t u = 0; u < c.uniqueCount; u++ ) {
		const uint32_t count = c.usageCounts[u];
		const int32_t *list = c.usageList.data() + offset;
		offset += count;
		// Colours are moved as packed 32-bit values and are unpacked only when two keys are
		// blended.
		uint32_t value = u < n ? fa[u].value : c.values.colors[u].value;
		if ( u < n && interpolate ) {
			Q_Color blend;
			value = blend.Lerp( fa[u], fb[u], clock.keyFactor );
		}
		for ( uint32_t i = 0; i < count; i++ ) {
			vertices[list[i]] = value;
		}
	}
}

void Q_MeshInstance::FillDiffuse( uint32_t *vertices ) {
	if ( mesh != nullptr ) {
		FillColors( *mesh, animation, MESH_DIFFUSE, clockB, vertices );
	}
}

void Q_MeshInstance::FillSpecular( uint32_t *vertices ) {
	if ( mesh != nullptr ) {
		FillColors( *mesh, animation, MESH_SPECULAR, clockB, vertices );
	}
}

/*
================
Q_MeshInstance::FillTexCoords

Vertices hold the format's dimension of the set: the smaller of the two is written, the rest zeroed.
================
*/
void Q_MeshInstance::FillTexCoords( uint32_t set, float *vertices ) {
	if ( mesh == nullptr || set >= MESH_MAX_TEXTURE_SETS ) {
		return;
	}
	const uint32_t			  component = MESH_TEXTURE_SET_0 + set;
	const uint32_t			  d = mesh->GetTextureSetDimension( set );
	const uint32_t			  formatDimension = cache->GetFormat().texCoordDimension[set];
	// A format without this set falls back to the mesh's own dimension, so the caller's array must
	// be laid out to match.
	const uint32_t			  stride = formatDimension != 0 ? formatDimension : d;
	// A 2D mesh set in a 3D format writes u, v, 0 per vertex. A 3D set in a 2D format drops the
	// third value, while the source is still stepped by 3.
	const uint32_t			  written = d < stride ? d : stride;
	const Q_MeshComponent	 &c = mesh->GetComponent( component );
	const Q_MeshAnimation	 &a = *mesh->GetAnimation( animation );
	const std::vector<float> &fa = mesh->GetFrameValues( animation, component, clockB.keyA ).floats;
	const std::vector<float> &fb = mesh->GetFrameValues( animation, component, clockB.keyB ).floats;
	const bool				  interpolate = a.Animates( component ) && a.Interpolates( component );
	const uint32_t			  n = a.animatedCounts[component];
	const float				  f = clockB.keyFactor;
	uint32_t				  offset = 0;
	for ( uint32_t u = 0; u < c.uniqueCount; u++ ) {
		const uint32_t count = c.usageCounts[u];
		const int32_t *list = c.usageList.data() + offset;
		offset += count;
		// Four entries limit both the stride and the written dimension to 4. Entries past
		// `written` stay zero and supply the padding.
		float value[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
		for ( uint32_t j = 0; j < written; j++ ) {
			if ( u < n ) {
				const float x = fa[u * d + j];
				// From 0.2 to 0.6 with a factor of 0.25 this gives 0.3.
				value[j] = interpolate ? x + f * ( fb[u * d + j] - x ) : x;
			} else {
				value[j] = c.values.floats[u * d + j];
			}
		}
		for ( uint32_t i = 0; i < count; i++ ) {
			float *out = vertices + static_cast<size_t>( list[i] ) * stride;
			for ( uint32_t j = 0; j < stride; j++ ) {
				out[j] = value[j];
			}
		}
	}
}

/*
================
Q_MeshInstance::SkinPointPlain

Sum over the entries of w x ((p - R[b]) transformed by M[b]), each transform summed as
((z m8 + y m4) + x m0) + m12; a single entry is taken whole.
================
*/
void Q_MeshInstance::SkinPointPlain( const float p[3], const Q_WeightEntry *entries, uint32_t count, const Q_Matrix *bones,
									 const Q_Vector *references, float out[3] ) {
	float sx = 0.0f;
	float sy = 0.0f;
	float sz = 0.0f;
	for ( uint32_t e = 0; e < count; e++ ) {
		const int32_t	b = entries[e].bone;
		const float	   *m = bones[b].m;
		const Q_Vector &r = references[b];
		// The point is taken relative to the bone's reference position before the bone's matrix
		// turns and moves it.
		const float		dx = p[0] - r.x;
		const float		dy = p[1] - r.y;
		const float		dz = p[2] - r.z;
		// Float addition depends on its order, so these brackets must match those in
		// SkinPointSimd, or the two forms would differ in the last bits.
		const float		tx = ( ( dz * m[8] + dy * m[4] ) + dx * m[0] ) + m[12];
		const float		ty = ( ( dz * m[9] + dy * m[5] ) + dx * m[1] ) + m[13];
		const float		tz = ( ( dz * m[10] + dy * m[6] ) + dx * m[2] ) + m[14];
		if ( count == 1 ) {
			sx = tx, sy = ty, sz = tz;
		} else {
			const float w = entries[e].weight;
			// Transformed x values 4 and 8 with weights 0.75 and 0.25 give 5. The weights are not
			// normalised here, so a sum below 1 pulls the point towards the origin.
			sx = sx + w * tx;
			sy = sy + w * ty;
			sz = sz + w * tz;
		}
	}
	out[0] = sx;
	out[1] = sy;
	out[2] = sz;
}

/*
================
Q_MeshInstance::SkinPointSimd

The plain form lane by lane.
================
*/
void Q_MeshInstance::SkinPointSimd( const float p[3], const Q_WeightEntry *entries, uint32_t count, const Q_Matrix *bones,
									const Q_Vector *references, float out[3] ) {
	// _mm_set_ps takes the highest lane first, so x ends up in lane 0, matching the load of the
	// reference position.
	const __m128 point = _mm_set_ps( 0.0f, p[2], p[1], p[0] );
	__m128		 sum = _mm_setzero_ps();
	for ( uint32_t e = 0; e < count; e++ ) {
		const int32_t b = entries[e].bone;
		const float	 *m = bones[b].m;
		const __m128  d = _mm_sub_ps( point, _mm_loadu_ps( &references[b].x ) );
		// Each difference is spread over all lanes to scale a whole group of four matrix values at
		// once. Lane 3 of `d` is not spread, so it has no part in the result.
		const __m128  dx = _mm_shuffle_ps( d, d, _MM_SHUFFLE( 0, 0, 0, 0 ) );
		const __m128  dy = _mm_shuffle_ps( d, d, _MM_SHUFFLE( 1, 1, 1, 1 ) );
		const __m128  dz = _mm_shuffle_ps( d, d, _MM_SHUFFLE( 2, 2, 2, 2 ) );
		// Same order of additions as the plain form: z, y, x, then the translation.
		const __m128  t = _mm_add_ps( _mm_add_ps( _mm_add_ps( _mm_mul_ps( dz, _mm_loadu_ps( m + 8 ) ), _mm_mul_ps( dy, _mm_loadu_ps( m + 4 ) ) ),
												  _mm_mul_ps( dx, _mm_loadu_ps( m ) ) ),
									  _mm_loadu_ps( m + 12 ) );
		if ( count == 1 ) {
			sum = t;
		} else {
			sum = _mm_add_ps( sum, _mm_mul_ps( _mm_set1_ps( entries[e].weight ), t ) );
		}
	}
	float lanes[4];
	_mm_storeu_ps( lanes, sum );
	// The fourth lane is carried along by the arithmetic and dropped here.
	out[0] = lanes[0];
	out[1] = lanes[1];
	out[2] = lanes[2];
}

/*
================
Q_MeshInstance::SkinInto

Every unique position of the weights from its source: below `animatedCount` the per-unique array when
given, else the scratch value of its first vertex; otherwise the mesh's base. The result is fanned out
to `vertices` and/or stored in `uniques` (which may be the per-unique source).
================
*/
void Q_MeshInstance::SkinInto( const Q_Vector *scratch, const Q_Vector *perUnique, uint32_t animatedCount, float *vertices,
							   Q_Vector *uniques ) const {
	// Animator and weights are used without tests, so callers must have had a true IsSkinnable
	// first; it also makes sure the weights fit the mesh's unique positions and the bones.
	const Q_MeshComponent &c = mesh->GetComponent( MESH_POSITIONS );
	const Q_Matrix		  *bones = skeletonAnimator->GetBoneMatrices();
	const Q_WeightRange	  *ranges = vertexWeights->GetRanges();
	const Q_WeightEntry	  *entries = vertexWeights->GetEntries();
	const Q_Vector		  *references = vertexWeights->GetReferencePositions();
	const bool			   simd = g_UseSimdVectors != 0;
	uint32_t			   offset = 0;
	for ( uint32_t u = 0; u < vertexWeights->GetPositionCount(); u++ ) {
		const uint32_t count = c.usageCounts[u];
		const int32_t *list = c.usageList.data() + offset;
		offset += count;
		const Q_Vector *source = &c.values.vectors[u];
		if ( u < animatedCount ) {
			if ( perUnique != nullptr ) {
				source = &perUnique[u];
			} else if ( count > 0 ) {
				source = &scratch[list[0]];
			}
		}
		// The source is copied before anything is stored, and each position depends on its own
		// source alone, which is what allows `uniques` and `perUnique` to be the same array.
		const float p[3] = { source->x, source->y, source->z };
		float		out[3];
		if ( simd ) {
			SkinPointSimd( p, entries + ranges[u].first, ranges[u].count, bones, references, out );
		} else {
			SkinPointPlain( p, entries + ranges[u].first, ranges[u].count, bones, references, out );
		}
		if ( vertices != nullptr ) {
			FanOut3( vertices, list, count, out[0], out[1], out[2] );
		}
		if ( uniques != nullptr ) {
			uniques[u].x = out[0];
			uniques[u].y = out[1];
			uniques[u].z = out[2];
		}
	}
}

/*
================
Q_MeshInstance::SkinPositions

Sources: this frame's animated positions from the scratch (their first vertex) while they are there,
else the mesh's base.
================
*/
void Q_MeshInstance::SkinPositions( float *vertices ) const {
	if ( !IsSkinnable() ) {
		return;
	}
	// Zero sends every position to the mesh's base, so scratch contents are not read unless the
	// last fill put this instance's values there.
	const uint32_t n = positionsInScratch ? mesh->GetAnimation( animation )->animatedCounts[MESH_POSITIONS] : 0;
	SkinInto( cache->GetWork().positions.data(), nullptr, n, vertices, nullptr );
}

/*
================
Q_MeshInstance::GetPositions

The animated part blended between clock B's keys, the rest the mesh's base; skinned in place when
skinnable.
================
*/
bool Q_MeshInstance::GetPositions( Q_Vector *out, uint32_t capacity ) const {
	if ( mesh == nullptr ) {
		return false;
	}
	const Q_MeshComponent &c = mesh->GetComponent( MESH_POSITIONS );
	// Tested before the first write, so a refused call leaves the caller's array untouched.
	if ( capacity < c.uniqueCount ) {
		return false;
	}
	const Q_MeshAnimation		&a = *mesh->GetAnimation( animation );
	const std::vector<Q_Vector> &fa = mesh->GetFrameValues( animation, MESH_POSITIONS, clockB.keyA ).vectors;
	const std::vector<Q_Vector> &fb = mesh->GetFrameValues( animation, MESH_POSITIONS, clockB.keyB ).vectors;
	const bool					 interpolate = a.Animates( MESH_POSITIONS ) && a.Interpolates( MESH_POSITIONS );
	const uint32_t				 n = a.animatedCounts[MESH_POSITIONS];
	// Blends into the caller's array and uses neither the scratch nor the vertex buffers, so no
	// Fill is needed beforehand.
	for ( uint32_t u = 0; u < n; u++ ) {
		out[u] = fa[u];
		if ( interpolate ) {
			out[u].Lerp( fa[u], fb[u], clockB.keyFactor );
		}
	}
	for ( uint32_t u = n; u < c.uniqueCount; u++ ) {
		out[u] = c.values.vectors[u];
	}
	if ( IsSkinnable() ) {
		// Passing the full unique count as the animated count makes every source come from `out`,
		// which by now holds blended and base positions alike.
		SkinInto( nullptr, out, c.uniqueCount, nullptr, out );
	}
	return true;
}
