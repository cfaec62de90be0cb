/*
 * Turns a water surface's visible patches into indexed triangle strips and draws them.
 * CreateBuffers derives the vertex format from the channels' coordinate counts and sizes two
 * dynamic buffers; Draw then walks the visible list, calling DrawPass until the list ends or a
 * pass makes no progress. A pass locks both buffers, copies vertices patch by patch while
 * EmitPatchStrips writes the matching indices, groups successive patches with equal keys into
 * batches, unlocks and issues one draw call per batch. The buffers must be rebuilt after a
 * channel's coordinate count changes, since CreateBuffers fixes the layout.
 */
#include <cstring>

#include "base/Q_Matrix.h"
#include "platform/gfx/D3DTypes.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerDraw.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_Texture.h"
#include "terrain/Q_Water.h"

namespace {

// The Direct3D vertex format bits 0x02, 0x10, 0x40 and 0x80 added up.
const uint32_t FORMAT_BASE = 0xD2; // position, normal, diffuse, specular

// A tile vertex index past the tile (a patch wider than the tile) wraps into the tile again.
uint32_t WrapTile( uint32_t t, uint32_t cells ) {
	// With 4 cells, 4 stays 4 so the far edge keeps its own coordinate, while 5 becomes (5 - 1) %
	// 4 + 1 = 1 and 8 becomes 4.
	return t <= cells ? t : ( t - 1 ) % cells + 1;
}

/*
================
EmitPatchStrips

One strip per column of wet cells of the patch, climbing along y; strips and patches joined by
repeated indices. Cells outside the grid count as dry. Returns the indices written.
================
*/
uint32_t EmitPatchStrips( const Q_Water &water, const Q_WaterPatch &patch, uint32_t first, bool firstInBatch,
						  uint16_t *out ) {
	const uint32_t		 w = water.GetPatchVerticesAcross();
	const uint32_t		 X = patch.GetOriginColumn();
	const uint32_t		 Y = patch.GetOriginRow();
	const uint32_t		 W = water.GetVerticesAcross();
	const Q_WaterVertex *v = water.GetVertices();
	uint32_t			 n = 0;
	bool				 emitted = false;
	uint32_t			 L = 0, lastI = 0, lastJ = 0;
	for ( uint32_t i = 0; i < water.GetPatchCellsAcross(); i++ ) {
		for ( uint32_t j = 0; j < water.GetPatchCellsDown(); j++ ) {
			// The bounds come first, so no flag is read for a cell outside the grid. A cell's dry
			// flag sits on its vertex with the lowest column and row.
			if ( X + i >= water.GetCellsAcross() || Y + j >= water.GetCellsDown() ||
				 ( v[X + i + ( Y + j ) * W].flags & Q_WaterVertex::FLAG_DRY ) ) {
				continue;
			}
			const uint32_t I = first + i + j * w;
			if ( !emitted ) {
				if ( !firstInBatch ) {
					// One wet cell as the batch's first patch writes 5 indices with its closing
					// repeat; this leading repeat makes 6, so the next patch's quad starts at an
					// even position and keeps its winding.
					out[n++] = static_cast<uint16_t>( I );
				}
				out[n++] = static_cast<uint16_t>( I );
				out[n++] = static_cast<uint16_t>( I + 1 );
				out[n++] = static_cast<uint16_t>( I + w );
				out[n++] = static_cast<uint16_t>( I + w + 1 );
			} else if ( i == lastI && j == lastJ + 1 ) {
				// The two shared corners are already the last indices, so the next cell along y
				// adds just two. With w = 5, cell 0 writes 0, 1, 5, 6 and cell 5 adds 10, 11.
				out[n++] = static_cast<uint16_t>( I + w );
				out[n++] = static_cast<uint16_t>( I + w + 1 );
			} else {
				// A dry gap or a new column breaks the strip. Repeating the last index and the new
				// first one gives triangles without area, and six indices, an even number, keep
				// the winding. With w = 5, going from cell 5 to cell 1 writes 11, 1, 1, 2, 6, 7.
				out[n++] = static_cast<uint16_t>( L + w + 1 );
				out[n++] = static_cast<uint16_t>( I );
				out[n++] = static_cast<uint16_t>( I );
				out[n++] = static_cast<uint16_t>( I + 1 );
				out[n++] = static_cast<uint16_t>( I + w );
				out[n++] = static_cast<uint16_t>( I + w + 1 );
			}
			emitted = true;
			L = I;
			lastI = i;
			lastJ = j;
		}
	}
	if ( emitted ) {
		out[n++] = static_cast<uint16_t>( L + w + 1 );
	}
	return n;
}

} // namespace

/*
================
Q_Water::ComputeVertexFormat

Position, normal and both colours, then one texture set per channel whose count is 1, 2 or 4;
3-coordinate channels take no set.
================
*/
uint32_t Q_Water::ComputeVertexFormat() const {
	// Bits 8 and up hold the number of texture sets, and each set has two size bits from bit 16
	// on: 3 for one coordinate, 0 for two, 2 for four. Counts 2, 1 and 3 give 0xD2 + 0x200 + ( 3
	// << 18 ) = 0xC02D2.
	uint32_t format = FORMAT_BASE;
	uint32_t n = 0;
	for ( uint32_t i = 0; i < channelCount; i++ ) {
		n += channels[i].GetCoordinateCount() != 3 ? 1u : 0u;
	}
	if ( n >= 1 && n <= 8 ) {
		format += n * 0x100;
	}
	uint32_t set = 0;
	for ( uint32_t i = 0; i < channelCount; i++ ) {
		switch ( channels[i].GetCoordinateCount() ) {
			case 1:
				format |= 3u << ( 16 + 2 * set );
				set++;
				break;
			case 2:
				set++;
				break;
			case 4:
				format |= 2u << ( 16 + 2 * set );
				set++;
				break;
			default:
				break;
		}
	}
	return format;
}

/*
================
Q_Water::GetChannelSet

The set the vertex format gave the channel: channels before it with 1, 2 or 4 coordinates.
================
*/
int32_t Q_Water::GetChannelSet( uint32_t channel ) const {
	if ( channel >= channelCount ) {
		return -1;
	}
	// With counts 2, 3 and 4, channel 1 gets -1 and channel 2 gets set 1; DrawPass writes no
	// coordinates for -1.
	const uint32_t count = channels[channel].GetCoordinateCount();
	if ( count != 1 && count != 2 && count != 4 ) {
		return -1;
	}
	int32_t set = 0;
	for ( uint32_t i = 0; i < channel; i++ ) {
		const uint32_t c = channels[i].GetCoordinateCount();
		set += ( c == 1 || c == 2 || c == 4 ) ? 1 : 0;
	}
	return set;
}

// The null handles left here make Draw return before it touches the rasterizer.
void Q_Water::FreeBuffers() {
	if ( vertexBuffer != nullptr ) {
		Q_VertexBufferManager::DestroyVertexBuffer( vertexBuffer );
		vertexBuffer = nullptr;
	}
	if ( indexBuffer != nullptr ) {
		Q_IndexBufferManager::DestroyIndexBuffer( indexBuffer );
		indexBuffer = nullptr;
	}
	vertexLayout.Clear();
}

/*
================
Q_Water::CreateBuffers

Capacities for at least one patch per batch; indices for the worst case of the strip rules (six
per cell, one closing repeat per patch) whatever the patch's shape. The buffers exist only while
the rasterizer runs.
================
*/
bool Q_Water::CreateBuffers() {
	FreeBuffers();
	vertexFormat = ComputeVertexFormat();
	vertexLayout.Init( vertexFormat );
	if ( verticesPerPatch == 0 ) {
		return false;
	}
	uint32_t perBatch = BATCH_VERTICES / verticesPerPatch;
	perBatch = perBatch > 0 ? perBatch : 1;
	vertexCapacity = verticesPerPatch * perBatch;
	// A patch of 8 by 8 cells takes at most 6 * 64 + 1 = 385 indices. DrawPass checks just the
	// vertex room, relying on both capacities covering the same perBatch patches.
	indexCapacity = ( 6 * patchCellsAcross * patchCellsDown + 1 ) * perBatch;
	// Without a rasterizer this still succeeds, with the format and capacities set and both
	// handles null.
	if ( !Q_Rasterizer::IsInitialized() ) {
		return true;
	}
	vertexBuffer = Q_VertexBufferManager::CreateDynamicVertexBuffer( vertexCapacity, vertexFormat, vertexLayout.stride, true );
	indexBuffer = Q_IndexBufferManager::CreateDynamicIndexBuffer( indexCapacity, true );
	return vertexBuffer != nullptr && indexBuffer != nullptr;
}

/*
================
Q_Water::DrawPass

Fills the buffers with as many batches as fit from the cursor on, then draws them; the cursor is
left at the first patch that did not fit.
================
*/
bool Q_Water::DrawPass( Q_List<Q_WaterPatch>::Node *&cursor ) {
	Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( vertexBuffer );
	Q_IndexBuffer  *ib = Q_IndexBufferManager::GetIndexBuffer( indexBuffer );
	uint8_t		   *vertexData = vb != nullptr ? static_cast<uint8_t *>( vb->LockAll( gfx::D3DLOCK_DISCARD ) ) : nullptr;
	uint16_t	   *indexData = ib != nullptr ? ib->LockAll( gfx::D3DLOCK_DISCARD ) : nullptr;
	// Both locks are needed, so one that succeeded alone is undone. The cursor has not moved, and
	// Draw stops on the false.
	if ( vertexData == nullptr || indexData == nullptr ) {
		if ( vertexData != nullptr ) {
			vb->Unlock();
		}
		if ( indexData != nullptr ) {
			ib->Unlock();
		}
		return false;
	}
	const uint32_t stride = vertexLayout.stride;
	int32_t		   sets[MAX_CHANNELS];
	for ( uint32_t k = 0; k < channelCount && k < MAX_CHANNELS; k++ ) {
		sets[k] = GetChannelSet( k );
	}
	uint32_t vertexCount = 0, indexCount = 0, runningStart = 0;
	bool	 firstInBatch = true;
	batchCount = 0;
	while ( cursor != nullptr && batchCount < batchCapacity && vertexCount + verticesPerPatch <= vertexCapacity ) {
		const Q_WaterPatch &head = *cursor->data;
		uint32_t			batchIndices = 0;
		while ( cursor != nullptr && cursor->data->HasSameKeys( head ) && vertexCount + verticesPerPatch <= vertexCapacity ) {
			const Q_WaterPatch &patch = *cursor->data;
			const uint32_t		X = patch.GetOriginColumn();
			const uint32_t		Y = patch.GetOriginRow();
			for ( uint32_t k = 0; k < channelCount; k++ ) {
				// Where in the channel's tile the patch begins: column 10 with tiles of 4 gives 2.
				// The tile sizes must not be zero here, and Init refuses zero.
				columnOffsets[k] = X % channels[k].GetTileCellsAcross();
				rowOffsets[k] = Y % channels[k].GetTileCellsDown();
			}
			const uint32_t first = vertexCount;
			for ( uint32_t r = 0; r < patchVerticesDown; r++ ) {
				// Vertices past the grid borrow the last row's or column's data while their
				// positions run on. EmitPatchStrips leaves the cells there out; the vertices keep
				// the patch's count and row stride fixed.
				const uint32_t row = Y + r < verticesDown ? Y + r : verticesDown - 1;
				for ( uint32_t c = 0; c < patchVerticesAcross; c++ ) {
					const uint32_t		 column = X + c < verticesAcross ? X + c : verticesAcross - 1;
					const Q_WaterVertex &v = vertices[column + row * verticesAcross];
					uint8_t				*out = vertexData + static_cast<size_t>( vertexCount ) * stride;
					const float			 p[3] = { static_cast<float>( X + c ) * cellSize, static_cast<float>( Y + r ) * cellSize,
												  v.height };
					const float			 nrm[3] = { v.normal.x, v.normal.y, v.normal.z };
					const uint32_t		 diffuse = v.diffuse.value;
					const uint32_t		 specular = v.specular.value;
					std::memcpy( out, p, sizeof( p ) );
					std::memcpy( out + vertexLayout.normalOffset[0], nrm, sizeof( nrm ) );
					std::memcpy( out + vertexLayout.diffuseOffset, &diffuse, 4 );
					std::memcpy( out + vertexLayout.specularOffset, &specular, 4 );
					for ( uint32_t k = 0; k < channelCount; k++ ) {
						const Q_WaterTextureChannel &ch = channels[k];
						// A disabled channel keeps its set in the format, but its coordinates are
						// not written and its batch texture is null.
						if ( !ch.IsEnabled() || sets[k] < 0 ) {
							continue;
						}
						const uint32_t tc = WrapTile( columnOffsets[k] + c, ch.GetTileCellsAcross() );
						const uint32_t tr = WrapTile( rowOffsets[k] + r, ch.GetTileCellsDown() );
						std::memcpy( out + vertexLayout.texCoordOffset[sets[k]],
									 ch.GetCoordinates( tr * ch.GetTileVerticesAcross() + tc ), ch.GetCoordinateCount() * 4 );
					}
					vertexCount++;
				}
			}
			const uint32_t n = EmitPatchStrips( *this, patch, first, firstInBatch, indexData + indexCount );
			indexCount += n;
			batchIndices += n;
			firstInBatch = false;
			cursor = cursor->next;
		}
		if ( batchIndices > 0 ) {
			Q_WaterBatch &batch = batches[batchCount];
			batch.startIndex = runningStart;
			// A strip of n indices holds n - 2 triangles, the flat joining ones included: 5
			// indices give 3.
			batch.primitiveCount = batchIndices >= 2 ? batchIndices - 2 : 0;
			for ( uint32_t k = 0; k < channelCount; k++ ) {
				// The batch's first patch picks the textures for all of it, so patches with the
				// same keys need to agree on them.
				batch.textures[k] = channels[k].IsEnabled() ? channels[k].GetTextureAtVertex( head.GetOriginColumn(), head.GetOriginRow() ) : nullptr;
			}
			runningStart += batchIndices;
			batchCount++;
			// The next batch is drawn as a strip of its own, so its first patch needs no joining
			// repeat.
			firstInBatch = true;
		}
	}
	// Direct3D needs the buffers unlocked before it draws from them.
	vb->Unlock();
	ib->Unlock();
	Q_Material *m = material != nullptr ? Q_MaterialManager::GetMaterial( static_cast<HQMATERIAL>( material ) ) : nullptr;
	for ( uint32_t b = 0; b < batchCount; b++ ) {
		Q_WaterBatch &batch = batches[b];
		if ( m != nullptr ) {
			for ( uint32_t k = 0; k < channelCount; k++ ) {
				m->SetTexture( k, static_cast<HQTEXTURE>( batch.textures[k] ) );
			}
			m->SetAsCurrentMaterial();
		}
		Q_Rasterizer::DrawIndexedTriangleStrip( vertexBuffer, indexBuffer, batch.startIndex, batch.primitiveCount );
		drawnBatches++;
		batch.startIndex = 0;
		batch.primitiveCount = 0;
		for ( uint32_t k = 0; k < channelCount; k++ ) {
			batch.textures[k] = nullptr;
		}
	}
	batchCount = 0;
	drawnPasses++;
	return true;
}

/*
================
Q_Water::Draw

The visible patches in passes of at most 100 batches, with normal renormalisation on; the
caller has set the view, the reflection transforms and the texture factor.
================
*/
void Q_Water::Draw() {
	drawnPasses = drawnBatches = 0;
	if ( visiblePatches.IsEmpty() || vertexBuffer == nullptr || indexBuffer == nullptr || batches == nullptr ) {
		return;
	}
	const bool previous = Q_Rasterizer::EnableNormalizingNormals( true );
	if ( material != nullptr ) {
		if ( Q_Material *m = Q_MaterialManager::GetMaterial( static_cast<HQMATERIAL>( material ) ) ) {
			m->SetAsCurrentMaterial();
		}
	}
	Q_Matrix world;
	world.SetIdentity();
	// Vertex positions are column and row times cellSize, relative to the origin; the translation
	// moves them into the world.
	world.m[12] = origin.x;
	world.m[13] = origin.y;
	world.m[14] = origin.z;
	Q_Rasterizer::SetWorldMatrix( world );
	Q_List<Q_WaterPatch>::Node *cursor = visiblePatches.GetHeadNode();
	while ( cursor != nullptr ) {
		Q_List<Q_WaterPatch>::Node *before = cursor;
		// A failed lock or a pass that takes no patch would repeat forever, so either ends the
		// loop.
		if ( !DrawPass( cursor ) || cursor == before ) {
			break;
		}
	}
	Q_Rasterizer::EnableNormalizingNormals( previous );
}
