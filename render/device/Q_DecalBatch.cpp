/*
 * Gathers decal draws into one dynamic vertex buffer and issues them together in sorted order.
 * Allocate locks room for the caller's vertices and notes the draw in a record; Flush sorts the
 * order array, sets material and blend state, draws and empties the batch. A full buffer or record
 * array makes Allocate flush by itself, so the last draws of a frame still need an explicit Flush.
 * A non-null lockPointer means the buffer is locked, and used is both the append position and the
 * choice between discarding and appending.
 */
#include "render/device/Q_DecalBatch.h"

#include <algorithm>

#include "base/Q_Matrix.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerDraw.h"
#include "render/device/Q_RasterizerState.h"

namespace {

constexpr uint32_t BLEND_SOURCE_ALPHA = 5;
constexpr uint32_t BLEND_INVERSE_SOURCE_ALPHA = 6;
constexpr uint32_t BLEND_ONE = 2;
constexpr uint32_t LOCK_DISCARD = 0x2000;
constexpr uint32_t LOCK_NO_OVERWRITE = 0x1000;

} // namespace

Q_DecalBatch::~Q_DecalBatch() {
	Release();
}

/*
================
Q_DecalBatch::Init
================
*/
void Q_DecalBatch::Init( uint32_t fvf, uint32_t capacity_, bool noDevice, int32_t maximumBatches_ ) {
	// Frees the arrays and buffer of an earlier Init, which makes a second Init possible without a
	// leak.
	Release();
	format.Init( fvf );
	capacity = capacity_;
	// At least one record must exist, because Allocate writes records[recordCount] even right
	// after a flush.
	maximumBatches = maximumBatches_ > 0 ? maximumBatches_ : 1;
	records = new Q_DecalBatchRecord[maximumBatches];
	order = new int32_t[maximumBatches];
	if ( !noDevice ) {
		CreateDeviceResources();
	}
}

/*
================
Q_DecalBatch::CreateDeviceResources
================
*/
void Q_DecalBatch::CreateDeviceResources() {
	// Leaves buffer null when it returns early, and Allocate then refuses every request. With a
	// buffer already made the call does nothing, so it can be repeated after an Init with
	// noDevice.
	if ( !Q_Rasterizer::IsInitialised() || buffer != nullptr || capacity == 0 || format.stride == 0 ) {
		return;
	}
	buffer = Q_VertexBufferManager::CreateDynamicVertexBuffer( capacity, format.fvf, format.stride, true );
	if ( materials == nullptr ) {
		materials = new Q_Material[maximumBatches];
	}
}

/*
================
Q_DecalBatch::Allocate
================
*/
void *Q_DecalBatch::Allocate( uint32_t count, const Q_Material *material, int32_t sortKey, bool additive, bool strip ) {
	if ( buffer == nullptr || records == nullptr || count == 0 || count > capacity ) {
		return nullptr;
	}
	// A full record array is drawn before the next record, so no caller writes into a drawn, unlocked buffer.
	if ( capacity - used < count || recordCount >= maximumBatches ) {
		// With capacity 100, used 80 and count 30, the 20 vertices left are too few, so the batch
		// is drawn and used returns to 0. The count check above guarantees that the request fits
		// afterwards.
		Flush();
	}
	// Each allocation locks only the vertices it writes: the first of a flush discards the buffer, later ones
	// leave the vertices already written in place.
	ReleaseLock();
	Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( buffer );
	void		   *p = vb != nullptr ? vb->Lock( used == 0 ? LOCK_DISCARD : LOCK_NO_OVERWRITE, count, used ) : nullptr;
	if ( p == nullptr ) {
		return nullptr;
	}
	lockPointer = static_cast<uint8_t *>( p );
	// The start is kept for the caller, since lockPointer moves past the new vertices and then
	// serves as the sign of an open lock.
	uint8_t *out = lockPointer;
	used += count;
	lockPointer += static_cast<size_t>( count ) * format.stride;
	Q_DecalBatchRecord &r = records[recordCount];
	r.firstVertex = used - count;
	r.vertexCount = count;
	r.materialSlot = FindOrAddMaterial( material );
	r.sortKey = sortKey;
	r.additive = additive ? 1 : 0;
	r.strip = strip ? 1 : 0;
	order[recordCount] = recordCount;
	recordCount++;
	return out;
}

/*
================
Q_DecalBatch::FindOrAddMaterial
================
*/
int32_t Q_DecalBatch::FindOrAddMaterial( const Q_Material *material ) {
	if ( material == nullptr || materials == nullptr ) {
		return -1;
	}
	for ( uint32_t i = 0; i < materialCount; i++ ) {
		if ( materials[i].IsEqual( *material ) ) {
			return static_cast<int32_t>( i );
		}
	}
	// Each record adds at most one slot, so the slots cannot run out before the records do.
	if ( materialCount >= static_cast<uint32_t>( maximumBatches ) ) {
		return -1; // not reached: a flush comes with the last record
	}
	materials[materialCount].Copy( *material );
	return static_cast<int32_t>( materialCount++ );
}

void Q_DecalBatch::ReleaseLock() {
	if ( lockPointer != nullptr ) {
		if ( Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( buffer ) ) {
			vb->Unlock();
		}
	}
	lockPointer = nullptr;
}

void Q_DecalBatch::Unlock() {
	// Rewinding used makes the next Allocate discard the old contents, so this belongs to a flush
	// or release and not between two allocations.
	ReleaseLock();
	used = 0;
}

/*
================
Q_DecalBatch::Flush

Decal vertices are in world space: the world matrix is the identity while they draw.
================
*/
void Q_DecalBatch::Flush() {
	if ( recordCount == 0 ) {
		return;
	}
	Unlock();
	if ( recordCount >= 2 ) {
		// Sorts indices and leaves the records in place. std::sort is not stable: records equal in
		// key and slot may draw in a different order than they were allocated.
		std::sort( order, order + recordCount, [this]( int32_t a, int32_t b ) {
			const Q_DecalBatchRecord &x = records[a];
			const Q_DecalBatchRecord &y = records[b];
			if ( x.sortKey != y.sortKey ) {
				return static_cast<uint32_t>( x.sortKey ) < static_cast<uint32_t>( y.sortKey );
			}
			return static_cast<uint32_t>( x.materialSlot ) < static_cast<uint32_t>( y.materialSlot );
		} );
	}
	uint32_t previousSource = 0, previousDestination = 0;
	uint32_t ignoredSource = 0, ignoredDestination = 0;
	// This call captures the caller's blend modes for the restore at the end; the later calls
	// write theirs to the ignored variables.
	Q_Rasterizer::SetBlendModes( BLEND_SOURCE_ALPHA, previousSource, BLEND_INVERSE_SOURCE_ALPHA, previousDestination );
	Q_Rasterizer::SetWorldMatrix( Q_Matrix() );
	for ( int32_t i = 0; i < recordCount; i++ ) {
		const Q_DecalBatchRecord &r = records[order[i]];
		// The test for i == 0 matters when the first record has slot -1: lastMaterial is also -1
		// then, and the plain material would not be set.
		if ( i == 0 || r.materialSlot != lastMaterial ) {
			if ( r.materialSlot < 0 ) {
				Q_Material plain;
				plain.SetDefaults();
				plain.SetAsCurrentMaterial();
			} else {
				materials[r.materialSlot].SetAsCurrentMaterial();
			}
			lastMaterial = r.materialSlot;
		}
		// Set for each record because additive is not part of the sort, so neighbouring records
		// may differ.
		Q_Rasterizer::SetBlendModes( BLEND_SOURCE_ALPHA, ignoredSource, r.additive ? BLEND_ONE : BLEND_INVERSE_SOURCE_ALPHA,
									 ignoredDestination );
		// A strip of 4 vertices gives 2 triangles, a list of 6 also gives 2.
		if ( r.strip ) {
			Q_Rasterizer::DrawTriangleStrip( buffer, r.vertexCount - 2, r.firstVertex );
		} else {
			Q_Rasterizer::DrawTriangleList( buffer, r.vertexCount / 3, r.firstVertex );
		}
	}
	Q_Rasterizer::SetBlendModes( previousSource, ignoredSource, previousDestination, ignoredDestination );
	recordCount = 0;
	materialCount = 0;
	lastMaterial = -1;
}

/*
================
Q_DecalBatch::Release
================
*/
void Q_DecalBatch::Release() {
	// Comes first because ending the lock needs the buffer handle. Records not yet flushed are
	// dropped without being drawn.
	Unlock();
	if ( buffer != nullptr && Q_Rasterizer::IsInitialised() ) {
		Q_VertexBufferManager::DestroyVertexBuffer( buffer );
	}
	buffer = nullptr;
	delete[] materials;
	materials = nullptr;
	delete[] records;
	records = nullptr;
	delete[] order;
	order = nullptr;
	recordCount = 0;
	materialCount = 0;
	lastMaterial = -1;
	capacity = 0;
	format.Clear();
}
