#ifndef EFFECTS_ENGINE_Q_EFFECTRENDERQUEUE_H
#define EFFECTS_ENGINE_Q_EFFECTRENDERQUEUE_H

#include <cstdint>
#include <memory>

#include "base/Q_Color.h"
#include "base/Q_List.h"
#include "base/Q_Matrix.h"
#include "render/device/Q_VertexBuffer.h"

class Q_ModelInstance;
class Q_Texture;
template <typename T>
struct Q_PoolNode;
typedef Q_PoolNode<Q_Texture> *HQTEXTURE;
struct Q_EffectVertex;

// One draw of the effect queue: a run of buffer triangles of one render state, or one model.
struct Q_EffectBatch {
	uint8_t			 model = 0;
	Q_Matrix		 modelMatrix;
	Q_ModelInstance *modelInstance = nullptr;
	Q_Color			 modelColor = Q_Color( 0u );
	uint8_t			 normalizeNormals = 0;
	uint32_t		 firstIndex = 0;
	uint32_t		 triangleCount = 0;
	HQTEXTURE		 texture = nullptr;
	int32_t			 addressMode = 0;
	uint32_t		 tint = 0;
	uint8_t			 additive = 0;
	uint8_t			 depthWrite = 0;

	// The batching key: model flag, texture, address mode, tint, additive, depth write.
	bool SameKey( const Q_EffectBatch &o ) const {
		return model == o.model && texture == o.texture && addressMode == o.addressMode && tint == o.tint && additive == o.additive &&
			   depthWrite == o.depthWrite;
	}
	void CopyKey( const Q_EffectBatch &o ) {
		model = o.model;
		texture = o.texture;
		addressMode = o.addressMode;
		tint = o.tint;
		additive = o.additive;
		depthWrite = o.depthWrite;
	}
};

/*
===============================================================================

	Q_EffectRenderQueue

	The batches and the one dynamic write-only vertex buffer (1024 of the
	28-byte vertices) and index buffer (2048 16-bit indices) that every
	effect group draws through. Without a device no buffers are made and
	nothing is reported; drawing then does nothing.

===============================================================================
*/

class Q_EffectRenderQueue {
public:
	static constexpr uint32_t FVF = 0x1C2; // position, diffuse, specular, one texture pair
	static constexpr uint32_t STRIDE = 28;

	Q_EffectRenderQueue() = default;
	~Q_EffectRenderQueue() { Kill(); }
	Q_EffectRenderQueue( const Q_EffectRenderQueue & ) = delete;
	Q_EffectRenderQueue &operator=( const Q_EffectRenderQueue & ) = delete;

	void		Init( uint32_t batchCount, uint32_t vertexCount, uint32_t indexCount );
	void		Kill();
	static void Reinit();

	Q_EffectVertex *LockVertices();
	uint16_t	   *LockIndices();
	void			UnlockVertices();
	void			UnlockIndices();
	void			Draw();

	bool		   HasBuffers() const { return vertexBuffer != nullptr && indexBuffer != nullptr; }
	// A free batch (moved onto the used list while it holds fewer than 1024); null when none is free.
	Q_EffectBatch *TakeBatch();
	bool		   HasFreeBatch() const { return !freeBatches.IsEmpty(); }
	uint32_t	   GetBatchCount() const { return batchCount; }
	uint32_t	   GetVertexCapacity() const { return vertexCapacity; }
	uint32_t	   GetIndexCapacity() const { return indexCapacity; }
	uint32_t	   GetUsedCount() const { return usedBatches.GetCount(); }
	// Draw calls made since the counter was cleared (buffer triangle runs and models).
	uint32_t	   GetDrawCount() const { return draws; }
	void		   ClearDrawCount() { draws = 0; }

	static Q_EffectRenderQueue &Global();

private:
	std::unique_ptr<Q_EffectBatch[]> batches;
	uint32_t						 batchCount = 0;
	uint32_t						 vertexCapacity = 0;
	uint32_t						 indexCapacity = 0;
	Q_List<Q_EffectBatch>			 freeBatches;
	Q_List<Q_EffectBatch>			 usedBatches;
	HQVERTEXBUFFER					 vertexBuffer = nullptr;
	HQINDEXBUFFER					 indexBuffer = nullptr;
	uint32_t						 draws = 0;
};

#endif
