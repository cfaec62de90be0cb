/*
 * Turns the terrain's vertex grid into static vertex and index buffers, one set per sub-quadtree.
 * The patch size comes first, since the vertex and index counts follow from it; then the material
 * stages decide the stream formats, the layouts are derived from those, and only then can buffers
 * be made and filled. One walk over the patches fixes the vertex order for the full fill and for
 * the later colour rewrites, so a colour stream can be replaced alone. The terrain holds the state
 * shared by the sub-quadtrees: the formats, the slot table and the current patch's slot origins.
 */
#include <cstring>

#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_VertexBuffer.h"
#include "terrain/Q_Terrain.h"
#include "terrain/Q_TerrainQuadTree.h"

namespace {

// These are Direct3D 9 vertex format bits; 0x012 joins position (0x002) and normal (0x010) in one
// stream.
const uint32_t FVF_POSITION_NORMAL = 0x012;
const uint32_t FVF_DIFFUSE = 0x040;
const uint32_t FVF_SPECULAR = 0x080;
const uint32_t LOCK_DISCARD = 0x2000;
// Indices are written as uint16_t, so vertex 65535 is the last one a triangle can reach.
const uint32_t MAX_VERTICES = 65536;

// Copying the bytes avoids alignment and aliasing trouble when a float goes into a raw byte
// stream.
inline void PutFloat( uint8_t *vertex, uint32_t offset, float value ) {
	memcpy( vertex + offset, &value, 4 );
}

// Greatest common divisor; 0 when either value is 0.
uint32_t CommonDivisor( uint32_t a, uint32_t b ) {
	// A zero is passed on: once one block width is 0 the running divisor in ComputePatchSize stays
	// 0, and IsSubQuadTreeSizeValid then refuses the size.
	if ( a == 0 || b == 0 ) {
		return 0;
	}
	// Euclid's steps: 24 and 16 become 16 and 8, then 8 and 0, giving 8.
	while ( b != 0 ) {
		const uint32_t t = a % b;
		a = b;
		b = t;
	}
	return a;
}

} // namespace

/*
================
Q_Terrain::IsChannelCoarse
================
*/
bool Q_Terrain::IsChannelCoarse( uint32_t channel ) const {
	if ( channel >= channelCount ) {
		return false;
	}
	return indexedChannels ? indexedTextureChannels[channel].coarse : textureChannels[channel].coarse;
}

/*
================
Q_Terrain::ComputePatchSize

The divisor uses the remainder form: the same result as repeated subtraction without its
billions of steps on hostile granularities.
================
*/
void Q_Terrain::ComputePatchSize() {
	// The patch side is the common divisor of the block widths of the channels that are not
	// coarse, so a patch does not straddle two blocks of such a channel. Widths 16 and 24 give 8;
	// a 64 by 64 tile then has 64 patches of 81 vertices and 384 indices, which makes 5184
	// vertices and 24576 indices per sub-quadtree.
	uint32_t p = 0;
	bool	 found = false;
	for ( uint32_t n = 0; n < channelCount; n++ ) {
		if ( IsChannelCoarse( n ) ) {
			continue;
		}
		const uint32_t g = GetChannelBlockWidth( n );
		p = found ? CommonDivisor( p, g ) : g;
		found = true;
	}
	// With no channel to limit it, a patch takes the longer side of the tile.
	if ( !found ) {
		p = tileWidth > tileHeight ? tileWidth : tileHeight;
	}
	patchWidth = p;
	patchHeight = p;
	const uint64_t vertices = ( p + 1ull ) * ( p + 1ull );
	const uint64_t indices = 6ull * p * p;
	// The test for 0 keeps a zero patch size away from TerrainCountUp.
	const uint64_t patches = p == 0 ? 0 : static_cast<uint64_t>( TerrainCountUp( tileWidth, p ) ) * TerrainCountUp( tileHeight, p );
	const uint64_t perSub = vertices * patches;
	// Counts are capped instead of cut to 32 bits: a count of 2^32 would otherwise become 0 and
	// pass the MAX_VERTICES test.
	patchVertexCount = vertices > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>( vertices );
	patchIndexCount = indices > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>( indices );
	subQuadTreeVertexCount = perSub > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>( perSub );
	subQuadTreeIndexCount = indices * patches > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>( indices * patches );
}

/*
================
Q_Terrain::IsSubQuadTreeSizeValid

Only then is every leaf of a sub-quadtree's tree exactly one patch.
================
*/
bool Q_Terrain::IsSubQuadTreeSizeValid() const {
	// The zero test must stand before the remainder, which would divide by zero.
	if ( patchWidth == 0 || tileWidth != tileHeight || tileWidth % patchWidth != 0 ) {
		return false;
	}
	const uint32_t k = tileWidth / patchWidth;
	// The four roots form a 2 by 2 grid and each level doubles its side, so the patches along a
	// side must number 2, 4, 8 and so on. With k = 6, 6 & 5 is 4 and the size is refused; with k =
	// 8, 8 & 7 is 0 and it passes.
	if ( k < 2 || ( k & ( k - 1 ) ) != 0 ) {
		return false;
	}
	return subQuadTreeVertexCount <= MAX_VERTICES;
}

/*
================
Q_Terrain::BuildVertexFormat

Slots take the distinct coordinate sets of the material stages in first-use order.
================
*/
void Q_Terrain::BuildVertexFormat() {
	streamFVF[0] = FVF_POSITION_NORMAL;
	streamFVF[1] = FVF_DIFFUSE;
	streamFVF[2] = FVF_SPECULAR;
	streamFVF[3] = 0;
	slotCount = 0;
	for ( int32_t &s : slotToSet ) {
		s = -1;
	}
	for ( uint32_t m = 0; m < materialCount; m++ ) {
		const Q_TerrainMaterialSlot &slot = materialSlots[m];
		for ( uint32_t k = 0; k < slot.stageCount; k++ ) {
			const int32_t set = slot.stageCoordinateSet[k];
			// A negative set counts as already seen, so a stage without coordinates takes no slot.
			bool		  seen = set < 0;
			for ( uint32_t s = 0; !seen && s < slotCount; s++ ) {
				seen = slotToSet[s] == set;
			}
			// Once the table is full, further sets get no slot and are left out of the texture
			// stream.
			if ( !seen && slotCount < MAX_COORDINATE_SETS ) {
				slotToSet[slotCount++] = set;
			}
		}
	}
	// The tangent travels as one more three-component set behind the slots. Bits 8 and up hold the
	// number of sets, and each set has a two-bit size code from bit 16. Two slots of two and three
	// components plus a tangent give 0x300, 0x40000 and 0x100000, together 0x140300.
	const uint32_t n = slotCount + ( tangentFlag ? 1u : 0u );
	if ( n >= 1 && n <= 8 ) {
		streamFVF[3] |= n << 8;
	}
	for ( uint32_t s = 0; s < slotCount; s++ ) {
		const int32_t set = slotToSet[s];
		// The unsigned cast also catches negative values. The slot keeps its place in the stream,
		// with the size code left at 0.
		if ( static_cast<uint32_t>( set ) >= coordinateSetCount ) {
			continue;
		}
		coordinateSets[set].SetVertexSlot( s );
		// The size codes do not follow the component count: 0 means two components, 1 three, 2
		// four and 3 one. Two components therefore need no bits and fall to the default case.
		switch ( coordinateSets[set].GetComponents() ) {
			case 1:
				streamFVF[3] |= 3u << ( 16 + 2 * s );
				break;
			case 3:
				streamFVF[3] |= 1u << ( 16 + 2 * s );
				break;
			case 4:
				streamFVF[3] |= 2u << ( 16 + 2 * s );
				break;
			default:
				break;
		}
	}
	if ( tangentFlag && slotCount < 16 ) {
		streamFVF[3] |= 1u << ( 16 + 2 * slotCount );
	}
}

/*
================
Q_Terrain::FreeStaticMeshes

Layouts, declaration and every sub-quadtree's buffers.
================
*/
void Q_Terrain::FreeStaticMeshes() {
	positionLayout.Clear();
	textureLayout.Clear();
	if ( declaration != nullptr ) {
		Q_VertexDeclarationManager::DestroyVertexDeclaration( declaration );
		declaration = nullptr;
	}
	for ( uint32_t i = 0; i < quadTree.GetSubQuadTreeCount(); i++ ) {
		quadTree.GetSubQuadTree( i ).ReleaseBuffers();
	}
	for ( int i = 0; i < 4; i++ ) {
		streamFVF[i] = 0;
	}
	slotCount = 0;
	for ( int i = 0; i < MAX_COORDINATE_SETS; i++ ) {
		slotToSet[i] = -1;
		slotOffsetU[i] = slotOffsetV[i] = slotTile[i] = 0;
	}
	// BuildVertexFormat reads this flag, so it has to be set again before the next
	// CreateStaticMeshes if the stream is to carry tangents.
	tangentFlag = false;
}

/*
================
Q_Terrain::CreateStaticMeshes

Vertex format and layouts always; the declaration and buffers only while the rasterizer runs.
================
*/
void Q_Terrain::CreateStaticMeshes() {
	// FreeStaticMeshes is not used here because it would clear tangentFlag before
	// BuildVertexFormat reads it. The old buffers are released by CreateBuffers.
	positionLayout.Clear();
	textureLayout.Clear();
	if ( declaration != nullptr ) {
		Q_VertexDeclarationManager::DestroyVertexDeclaration( declaration );
		declaration = nullptr;
	}
	// The order matters: the layouts are built from streamFVF, and CreateBuffers takes its
	// strides, and the fill its offsets, from the layouts.
	BuildVertexFormat();
	positionLayout.Init( streamFVF[0] );
	textureLayout.Init( streamFVF[3] );
	if ( !Q_Rasterizer::IsInitialized() ) {
		return;
	}
	const uint32_t codes[5] = { streamFVF[0], streamFVF[1], streamFVF[2], streamFVF[3], 0 };
	declaration = Q_VertexDeclarationManager::CreateVertexDeclaration( codes );
	if ( declaration == nullptr ) {
		return;
	}
	for ( uint32_t i = 0; i < quadTree.GetSubQuadTreeCount(); i++ ) {
		quadTree.GetSubQuadTree( i ).CreateBuffers();
	}
}

void Q_Terrain::UpdateAllStaticMeshes() {
	// Refills the existing buffers without making new ones, so the patch size and stream formats
	// must still be those the buffers were created with.
	for ( uint32_t i = 0; i < quadTree.GetSubQuadTreeCount(); i++ ) {
		quadTree.GetSubQuadTree( i ).UpdateStaticMeshes();
	}
}

void Q_Terrain::RefreshVisibleDiffuse() {
	// Sub-quadtrees outside the draw list keep the colours last written to them until a later
	// refresh or full update reaches them.
	for ( Q_ListNode<Q_TerrainSubQuadTree *> *n = drawNodes.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->RefreshDiffuse();
	}
}

/*
================
Q_TerrainSubQuadTree::ReleaseBuffers
================
*/
void Q_TerrainSubQuadTree::ReleaseBuffers() {
	for ( HQVERTEXBUFFER &s : streams ) {
		if ( s != nullptr ) {
			Q_VertexBufferManager::DestroyVertexBuffer( s );
			s = nullptr;
		}
	}
	if ( indexBuffer != nullptr ) {
		Q_IndexBufferManager::DestroyIndexBuffer( indexBuffer );
		indexBuffer = nullptr;
	}
	// Zero marks the specular stream as never written.
	specularRevision = 0;
}

/*
================
Q_TerrainSubQuadTree::CreateBuffers

Stream 0, stream 3 (when its stride is not 0), streams 1 and 2, then the indices.
================
*/
bool Q_TerrainSubQuadTree::CreateBuffers() {
	// Releasing first sets every handle to null. After a failure the handles not yet reached stay
	// null, and those already created remain until the next ReleaseBuffers.
	ReleaseBuffers();
	const uint32_t vertices = terrain->GetSubQuadTreeVertexCount();
	const uint32_t indices = terrain->GetSubQuadTreeIndexCount();
	// Index 65536 would wrap to 0 when cast to 16 bits, so a larger sub-quadtree gets no buffers
	// at all.
	if ( vertices > MAX_VERTICES ) {
		return false;
	}
	streams[STREAM_POSITION] = Q_VertexBufferManager::CreateStaticVertexBuffer(
		vertices, FVF_POSITION_NORMAL, terrain->GetPositionLayout().stride, true );
	if ( streams[STREAM_POSITION] == nullptr ) {
		return false;
	}
	const Q_VertexFormat &texture = terrain->GetTextureLayout();
	// A zero stride means there are no coordinate sets and no tangent; the null handle is accepted
	// later by UpdateStaticMeshes.
	if ( texture.stride != 0 ) {
		streams[STREAM_TEXTURE] = Q_VertexBufferManager::CreateStaticVertexBuffer( vertices, texture.fvf, texture.stride, true );
		if ( streams[STREAM_TEXTURE] == nullptr ) {
			return false;
		}
	}
	streams[STREAM_DIFFUSE] = Q_VertexBufferManager::CreateStaticVertexBuffer( vertices, FVF_DIFFUSE, 4, true );
	if ( streams[STREAM_DIFFUSE] == nullptr ) {
		return false;
	}
	streams[STREAM_SPECULAR] = Q_VertexBufferManager::CreateStaticVertexBuffer( vertices, FVF_SPECULAR, 4, true );
	if ( streams[STREAM_SPECULAR] == nullptr ) {
		return false;
	}
	indexBuffer = Q_IndexBufferManager::CreateStaticIndexBuffer( indices, true );
	if ( indexBuffer == nullptr ) {
		return false;
	}
	UpdateStaticMeshes();
	return true;
}

/*
================
Q_TerrainSubQuadTree::WalkPatchVertices

Leaf patches in node order, their vertices row by row; visit( patch, X, Y, r, c, column, row ) with
the grid vertex clamped to the last row and column.
================
*/
template <class Visit>
void Q_TerrainSubQuadTree::WalkPatchVertices( Visit visit ) const {
	const uint32_t lastColumn = terrain->GetCellsAcross();
	const uint32_t lastRow = terrain->GetCellsDown();
	for ( uint32_t n = 0; n < nodeCount; n++ ) {
		// Interior and empty nodes carry a flag; a leaf with a patch has none, so its item is a
		// valid patch index.
		if ( nodes[n].flags != 0 ) {
			continue;
		}
		Q_TerrainPatch &patch = patches[nodes[n].item];
		const uint32_t	X = originX + patch.GetLocalX();
		const uint32_t	Y = originY + patch.GetLocalY();
		// Both loops include the far edge, so neighbouring patches each hold their own copy of the
		// shared vertices: a patch of 8 cells visits 9 by 9 = 81. If the last column is 100 and X
		// is 96, c = 4 to 8 all read column 100.
		for ( uint32_t r = 0; r <= patchHeight; r++ ) {
			const uint32_t row = Y + r < lastRow ? Y + r : lastRow;
			for ( uint32_t c = 0; c <= patchWidth; c++ ) {
				const uint32_t column = X + c < lastColumn ? X + c : lastColumn;
				visit( patch, X, Y, r, c, column, row );
			}
		}
	}
}

/*
================
Q_TerrainSubQuadTree::UpdateStaticMeshes

Each patch owns (patch size + 1)^2 consecutive vertices and two triangles per cell in row order;
hole cells and cells past the grid get none.
================
*/
void Q_TerrainSubQuadTree::UpdateStaticMeshes() {
	Q_VertexBuffer *position = Q_VertexBufferManager::GetVertexBuffer( streams[STREAM_POSITION] );
	Q_VertexBuffer *diffuse = Q_VertexBufferManager::GetVertexBuffer( streams[STREAM_DIFFUSE] );
	Q_VertexBuffer *specular = Q_VertexBufferManager::GetVertexBuffer( streams[STREAM_SPECULAR] );
	Q_VertexBuffer *texture = Q_VertexBufferManager::GetVertexBuffer( streams[STREAM_TEXTURE] );
	Q_IndexBuffer  *index = Q_IndexBufferManager::GetIndexBuffer( indexBuffer );
	if ( position == nullptr || diffuse == nullptr || specular == nullptr || index == nullptr ) {
		return;
	}
	// A discarding lock does not keep the old contents, so the streams are written anew from the
	// first vertex.
	uint8_t	 *p = static_cast<uint8_t *>( position->LockAll( LOCK_DISCARD ) );
	uint32_t *d = static_cast<uint32_t *>( diffuse->LockAll( LOCK_DISCARD ) );
	uint32_t *s = static_cast<uint32_t *>( specular->LockAll( LOCK_DISCARD ) );
	uint8_t	 *t = texture != nullptr ? static_cast<uint8_t *>( texture->LockAll( LOCK_DISCARD ) ) : nullptr;
	uint16_t *ix = index->LockAll( LOCK_DISCARD );
	if ( p != nullptr && d != nullptr && s != nullptr && ix != nullptr && ( texture == nullptr || t != nullptr ) ) {
		// This pass also writes the secondary colours, so RefreshSpecularIfChanged has nothing to
		// do until the revision moves again.
		specularRevision = terrain->GetSecondaryRevision();
		const Q_VertexFormat  &pl = terrain->GetPositionLayout();
		const Q_VertexFormat  &tl = terrain->GetTextureLayout();
		const Q_TerrainVertex *grid = terrain->GetVertices();
		const uint32_t		   across = terrain->GetVerticesAcross();
		const uint32_t		   cellsAcross = terrain->GetCellsAcross();
		const uint32_t		   cellsDown = terrain->GetCellsDown();
		const float			   cell = terrain->GetCellSize();
		const bool			   shade = terrain->IsShadePending();
		const uint32_t		   slots = terrain->GetSlotCount();
		const uint32_t		   A = patchWidth + 1;
		const uint32_t		   vertexCapacity = terrain->GetSubQuadTreeVertexCount();
		const uint32_t		   indexCapacity = terrain->GetSubQuadTreeIndexCount();
		// k counts vertices and j indices across the whole sub-quadtree; neither restarts at a new
		// patch.
		uint32_t			   k = 0;
		uint32_t			   j = 0;
		WalkPatchVertices( [&]( Q_TerrainPatch &patch, uint32_t X, uint32_t Y, uint32_t r, uint32_t c, uint32_t column,
								uint32_t row ) {
			// This return leaves only the current visit. As k no longer grows, all the remaining
			// visits end here too.
			if ( k >= vertexCapacity ) {
				return;
			}
			// The first vertex of a patch opens an empty index range and stores the patch's origin
			// in each coordinate set. The patch's later vertices read those origins back from the
			// terrain, so they must be set before any coordinate is written.
			if ( r == 0 && c == 0 ) {
				patch.SetIndexRange( j, 0 );
				for ( uint32_t sl = 0; sl < slots; sl++ ) {
					const int32_t set = terrain->GetSlotSet( sl );
					if ( static_cast<uint32_t>( set ) >= terrain->GetCoordinateSetCount() ) {
						continue;
					}
					const Q_TerrainTextureCoordinateSet &S = terrain->GetCoordinateSet( set );
					// The remainder is the position inside a tile and the quotient the tile
					// itself. With tiles of 64 cells, 4 across, X = 72 and Y = 128 give u = 8, v =
					// 0, tx = 1 and ty = 2, which is tile 1 + 4 * 2 = 9.
					const uint32_t						 u = X % S.GetTileWidth();
					const uint32_t						 v = Y % S.GetTileHeight();
					uint32_t							 tx = X / S.GetTileWidth();
					uint32_t							 ty = Y / S.GetTileHeight();
					// Past the last tile, its offsets go on being used.
					if ( tx > S.GetTilesAcross() - 1 ) {
						tx = S.GetTilesAcross() - 1;
					}
					if ( ty > S.GetTilesDown() - 1 ) {
						ty = S.GetTilesDown() - 1;
					}
					terrain->SetSlotOrigin( sl, u, v, tx + S.GetTilesAcross() * ty );
				}
			}
			const Q_TerrainVertex &V = grid[column + row * across];
			uint8_t				  *pv = p + static_cast<uint64_t>( k ) * pl.stride;
			// The position uses the unclamped column and row while height, normal and colours come
			// from the clamped vertex. Past the grid the patch therefore keeps its regular spacing
			// at the edge's height.
			PutFloat( pv, 0, cell * static_cast<float>( X + c ) );
			PutFloat( pv, 4, cell * static_cast<float>( Y + r ) );
			PutFloat( pv, 8, V.height );
			PutFloat( pv, pl.normalOffset[0], V.normal.x );
			PutFloat( pv, pl.normalOffset[1], V.normal.y );
			PutFloat( pv, pl.normalOffset[2], V.normal.z );
			// The ramp, picked by six bits of wordA (0 to 63), is applied to a copy. The grid's
			// own colour stays unshaded, so repeated updates do not darken it further.
			Q_Color color = V.primary;
			if ( shade ) {
				color.Modulate( terrain->GetShadeRampEntry( ( V.wordA >> 16 ) & 0x3F ) );
			}
			d[k] = color.value;
			s[k] = V.secondary.value;
			if ( t != nullptr ) {
				uint8_t *tv = t + static_cast<uint64_t>( k ) * tl.stride;
				// The tangent lies behind the last coordinate slot, as BuildVertexFormat placed
				// it.
				if ( terrain->HasTangents() && slots < Q_VertexFormat::MAX_TEXCOORD_SETS ) {
					const uint32_t o = tl.texCoordOffset[slots];
					PutFloat( tv, o, V.tangent.x );
					PutFloat( tv, o + 4, V.tangent.y );
					PutFloat( tv, o + 8, V.tangent.z );
				}
				for ( uint32_t sl = 0; sl < slots && sl < Q_VertexFormat::MAX_TEXCOORD_SETS; sl++ ) {
					const int32_t set = terrain->GetSlotSet( sl );
					if ( static_cast<uint32_t>( set ) >= terrain->GetCoordinateSetCount() ) {
						continue;
					}
					const Q_TerrainTextureCoordinateSet &S = terrain->GetCoordinateSet( set );
					const bool							 offsets = S.HasTileOffsets();
					// Without tile offsets each patch starts at the set's first coordinate; with
					// them it continues from its place in the tile. For 65 vertices across, v = 8,
					// r = 2, u = 16 and c = 3 give 10 * 65 + 19 = 669.
					const uint32_t						 u = offsets ? terrain->GetSlotOffsetU( sl ) : 0;
					const uint32_t						 v = offsets ? terrain->GetSlotOffsetV( sl ) : 0;
					uint32_t							 i = ( v + r ) * S.GetTileVerticesAcross() + u + c;
					const uint32_t						 tile = terrain->GetSlotTile( sl );
					const uint32_t						 o = tl.texCoordOffset[sl];
					const uint32_t						 components = S.GetComponents();
					const uint32_t						 tileVertices = S.GetTileVerticesAcross() * ( S.GetTileHeight() + 1 );
					if ( i >= tileVertices ) {
						i = tileVertices - 1; // a tile narrower than a patch repeats its last vertex
					}
					// Tile offsets apply to sets of one or two components; larger ones are copied
					// unchanged.
					if ( components == 1 || components == 2 ) {
						PutFloat( tv, o, S.GetCoordinate( i, 0 ) + ( offsets ? S.GetTileOffsetU( tile ) : 0.0f ) );
						if ( components == 2 ) {
							PutFloat( tv, o + 4, S.GetCoordinate( i, 1 ) + ( offsets ? S.GetTileOffsetV( tile ) : 0.0f ) );
						}
					} else {
						for ( uint32_t q = 0; q < components && q < 4; q++ ) {
							PutFloat( tv, o + 4 * q, S.GetCoordinate( i, q ) );
						}
					}
				}
			}
			// A cell is emitted at its last corner, when all four of its vertices have been
			// numbered. In a first patch of 2 by 2 cells, A is 3 and the first cell closes at k =
			// 4, giving triangles 0, 1, 3 and 1, 4, 3.
			if ( r > 0 && c > 0 ) {
				const uint32_t cx = X + c - 1;
				const uint32_t cy = Y + r - 1;
				const bool	   inside = cx < cellsAcross && cy < cellsDown;
				// The range test comes first because it guards the grid read. Bit 0 of wordA at
				// the cell's first vertex marks a hole.
				if ( inside && ( grid[cx + cy * across].wordA & 1u ) == 0 && j + 6 <= indexCapacity ) {
					ix[j + 0] = static_cast<uint16_t>( k - A - 1 );
					ix[j + 1] = static_cast<uint16_t>( k - A );
					ix[j + 2] = static_cast<uint16_t>( k - 1 );
					ix[j + 3] = static_cast<uint16_t>( k - A );
					ix[j + 4] = static_cast<uint16_t>( k );
					ix[j + 5] = static_cast<uint16_t>( k - 1 );
					j += 6;
					// Patches are walked one after another, so each one's indices are contiguous
					// and only the count has to grow.
					patch.SetIndexRange( patch.GetFirstIndex(), patch.GetTriangleCount() + 2 );
				}
			}
			// Vertices of holes and of cells past the grid are counted too; the index arithmetic
			// and WriteColorStream rely on this unbroken numbering.
			k++;
		} );
	}
	// The unlocks stand outside the test so that buffers already locked are released when another
	// lock fails.
	position->Unlock();
	diffuse->Unlock();
	specular->Unlock();
	if ( texture != nullptr ) {
		texture->Unlock();
	}
	index->Unlock();
}

/*
================
Q_TerrainSubQuadTree::RefreshDiffuse

One colour stream rewritten, vertex for vertex as UpdateStaticMeshes lays them out.
================
*/
void Q_TerrainSubQuadTree::RefreshDiffuse() {
	WriteColorStream( STREAM_DIFFUSE, true );
}

void Q_TerrainSubQuadTree::RefreshSpecular() {
	WriteColorStream( STREAM_SPECULAR, false );
}

void Q_TerrainSubQuadTree::RefreshSpecularIfChanged() {
	// Any difference counts, not just a higher revision, so a reset to 0 also leads to a rewrite
	// once the terrain's revision is not 0.
	if ( terrain != nullptr && specularRevision != terrain->GetSecondaryRevision() ) {
		RefreshSpecular();
	}
}

void Q_TerrainSubQuadTree::WriteColorStream( int stream, bool primary ) {
	Q_VertexBuffer *buffer = Q_VertexBufferManager::GetVertexBuffer( streams[stream] );
	if ( buffer == nullptr ) {
		return;
	}
	uint32_t *out = static_cast<uint32_t *>( buffer->LockAll( LOCK_DISCARD ) );
	if ( out != nullptr ) {
		const Q_TerrainVertex *grid = terrain->GetVertices();
		const uint32_t		   across = terrain->GetVerticesAcross();
		const bool			   shade = terrain->IsShadePending();
		const uint32_t		   capacity = buffer->GetCount();
		uint32_t			   k = 0;
		// The same walk as the full fill gives vertex k the same grid vertex, which keeps the
		// colours aligned with the positions and indices left in place.
		WalkPatchVertices( [&]( Q_TerrainPatch &, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t column, uint32_t row ) {
			if ( k >= capacity ) {
				return;
			}
			const Q_TerrainVertex &V = grid[column + row * across];
			if ( primary ) {
				Q_Color color = V.primary;
				if ( shade ) {
					color.Modulate( terrain->GetShadeRampEntry( ( V.wordA >> 16 ) & 0x3F ) );
				}
				out[k] = color.value;
			} else {
				out[k] = V.secondary.value;
			}
			k++;
		} );
		// The revision is taken over only after a successful lock, so a failed one leaves the
		// stream marked as outdated and the next RefreshSpecularIfChanged tries again. Diffuse
		// writes must not touch it.
		if ( !primary ) {
			specularRevision = terrain->GetSecondaryRevision();
		}
	}
	buffer->Unlock();
}
