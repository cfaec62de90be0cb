/*
 * Turns the simulated grid into vertex and index data and hands it to a render batch as one
 * triangle strip. Draw refreshes the material colours, the vertices, any animated texture
 * coordinates and the indices when flagged, then adds an item and places the cloth's streams in
 * it. Positions, normals and texture coordinates are all written in one shared walk order, so
 * vertex k means the same node in each of those streams, and the indices rely on that numbering.
 * CreateBuffers has to run before the fills, which look their buffers up by handle and skip a
 * stream that is absent.
 */
#include "render/cloth/Q_Cloth.h"

#include "base/Q_Matrix.h"
#include "platform/gfx/D3DTypes.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RenderBatch.h"

/*
===============================================================================

	Cloth drawing

	Positions and normals are rewritten at every draw (front side, then the
	back side with its normals negated), in the column-major walk: down each
	column through the down links, then on to the top of the next column.
	The walk visits at most N nodes, so links of a linked-form file cannot
	run it past the buffers. Indices are written only on change; texture
	coordinates on loading, after a device reset, and when the clock of a
	cloth with UV animations has moved, so that its animations play.

===============================================================================
*/

// Calls visit( node, column, row ) in walk order, at most limit times.
template <class VISIT>
static void WalkColumnMajor( Q_ClothNode *first, uint32_t limit, VISIT visit ) {
	// The visit number equals the column-major vertex index while the links form the full grid.
	// With 3 rows and 4 columns, the node at column 2, row 1 is visit 2 * 3 + 1 = 7.
	uint32_t visited = 0;
	uint32_t column = 0;
	// The limit is tested in both loops: the inner one stops a down chain that does not end, the
	// outer one a right chain that does not.
	for ( Q_ClothNode *top = first; top != nullptr && visited < limit; top = top->right, column++ ) {
		uint32_t row = 0;
		for ( Q_ClothNode *node = top; node != nullptr && visited < limit; node = node->down, row++ ) {
			visit( *node, column, row );
			visited++;
		}
	}
}

/*
================
Q_Cloth::CreateBuffers
================
*/
void Q_Cloth::CreateBuffers() {
	// Old buffers go first, so calling this again does not leak handles, and an early return
	// leaves the handles null.
	ReleaseBuffers();
	if ( !Q_Rasterizer::IsInitialized() || vertexCount == 0 ) {
		return;
	}
	const uint32_t n = vertexCount;
	positionStream = Q_VertexBufferManager::CreateDynamicVertexBuffer( n, gfx::D3DFVF_XYZ, 12, true );
	// Streams other than positions exist only if the vertex format has their element. A null
	// handle is how the fills and Draw know to leave one out.
	if ( format.element[Q_VertexFormat::ELEMENT_NORMAL] >= 0 ) {
		normalStream = Q_VertexBufferManager::CreateDynamicVertexBuffer( n, gfx::D3DFVF_NORMAL, 12, true );
	}
	if ( format.element[Q_VertexFormat::ELEMENT_DIFFUSE] >= 0 ) {
		colorStreams[0] = Q_VertexBufferManager::CreateDynamicVertexBuffer( n, gfx::D3DFVF_DIFFUSE, 4, true );
	}
	if ( format.element[Q_VertexFormat::ELEMENT_SPECULAR] >= 0 ) {
		colorStreams[1] = Q_VertexBufferManager::CreateDynamicVertexBuffer( n, gfx::D3DFVF_SPECULAR, 4, true );
	}
	for ( uint32_t i = 0; i < STAGES; i++ ) {
		if ( !format.HasTexCoords( i ) ) {
			continue;
		}
		texCoordStreams[i] = Q_VertexBufferManager::CreateStaticVertexBuffer( n, format.GetTexCoordFVF( i ), format.GetTexCoordSize( i ), true );
		// Ends as the highest stage with coordinates plus one, not as a count of such stages: with
		// stages 0 and 2 present it becomes 3, and stage 1 is visited but has no stream to fill.
		if ( stagesInUse < i + 1 ) {
			stagesInUse = i + 1;
		}
	}
}

void Q_Cloth::ReleaseBuffers() {
	// Buffers are handed back only while the rasterizer is up, but the handles are nulled in
	// either case, so none is left dangling after a shutdown.
	if ( Q_Rasterizer::IsInitialized() ) {
		Q_VertexBufferManager::DestroyVertexBuffer( positionStream );
		Q_VertexBufferManager::DestroyVertexBuffer( normalStream );
		Q_VertexBufferManager::DestroyVertexBuffer( colorStreams[0] );
		Q_VertexBufferManager::DestroyVertexBuffer( colorStreams[1] );
		for ( HQVERTEXBUFFER &s : texCoordStreams ) {
			Q_VertexBufferManager::DestroyVertexBuffer( s );
		}
		Q_IndexBufferManager::DestroyIndexBuffer( indexBuffer );
	}
	positionStream = normalStream = nullptr;
	colorStreams[0] = colorStreams[1] = nullptr;
	for ( HQVERTEXBUFFER &s : texCoordStreams ) {
		s = nullptr;
	}
	indexBuffer = nullptr;
}

/*
================
Q_Cloth::FillVertices
================
*/
void Q_Cloth::FillVertices() {
	Q_VertexBuffer *pb = Q_VertexBufferManager::GetVertexBuffer( positionStream );
	Q_VertexBuffer *nb = Q_VertexBufferManager::GetVertexBuffer( normalStream );
	// Each stream is optional, so a failed lookup or lock gives a null pointer and the other
	// stream is still written. The discard lock does not preserve the old contents, which is why
	// both sides are written again in full.
	float		   *p = pb != nullptr ? static_cast<float *>( pb->LockAll( gfx::D3DLOCK_DISCARD ) ) : nullptr;
	float		   *n = nb != nullptr ? static_cast<float *>( nb->LockAll( gfx::D3DLOCK_DISCARD ) ) : nullptr;
	const uint32_t	count = particleCount;
	if ( count != 0 && count != NONE && !nodes.empty() ) {
		for ( uint32_t side = 0; side < 2; side++ ) {
			const float sign = side == 0 ? 1.0f : -1.0f;
			// The back side starts right after the front: with 12 particles, node visit 5 fills
			// vertices 5 and 17, at the same position with opposite normals.
			uint32_t	k = side * count;
			WalkColumnMajor( &nodes[0], count, [&]( const Q_ClothNode &node, uint32_t, uint32_t ) {
				if ( p != nullptr ) {
					p[3 * k] = node.particle->position.x;
					p[3 * k + 1] = node.particle->position.y;
					p[3 * k + 2] = node.particle->position.z;
				}
				if ( n != nullptr ) {
					n[3 * k] = node.normal.x * sign;
					n[3 * k + 1] = node.normal.y * sign;
					n[3 * k + 2] = node.normal.z * sign;
				}
				k++;
			} );
		}
	}
	if ( p != nullptr ) {
		pb->Unlock();
	}
	if ( n != nullptr ) {
		nb->Unlock();
	}
}

/*
================
Q_Cloth::BuildIndices

Front: a strip per pair of neighbouring columns, joined by doubled last and first indices; then the last
index and N twice each; back: a strip per pair of neighbouring rows the same way. The join at the end of
a back row doubles the last index written, which keeps the strips' winding.
================
*/
void Q_Cloth::BuildIndices( uint16_t *out ) const {
	const uint32_t rows = settings.rows;
	const uint32_t columns = settings.columns;
	const uint32_t n = particleCount;
	uint32_t	   w = 0;
	auto		   put = [&]( uint32_t v ) { out[w++] = static_cast<uint16_t>( v ); };
	// Takes column and row but looks up the row-major node array, so the arguments are in the
	// opposite order to the index formula.
	auto		   vertex = [&]( uint32_t column, uint32_t row ) -> uint32_t { return nodes[row * columns + column].vertexIndex; };
	for ( uint32_t c = 0; c + 1 < columns; c++ ) {
		for ( uint32_t r = 0; r < rows; r++ ) {
			const uint32_t k = vertex( c, r );
			put( k );
			// In column-major numbering, adding rows gives the same row of the next column; on the
			// back, adding 1 gives the next row of the same column.
			put( k + rows );
		}
		if ( c + 2 < columns ) {
			const uint32_t b = out[w - 1];
			const uint32_t next = vertex( c + 1, 0 );
			// A strip's triangles alternate in winding, so each new strip must start at an even
			// position. Every strip has an even length and every join adds four indices, which
			// keeps that parity; the repeated indices make triangles of no area.
			put( b );
			put( b );
			put( next );
			put( next );
		}
	}
	// Joins front to back. A 2 x 2 grid gives 0 2 1 3, then 3 3 4 4, then 4 5 6 7: 12 indices,
	// where the back starts 4 5 6 against the front's 0 2 1 and so faces the other way.
	const uint32_t last = out[w - 1];
	put( last );
	put( last );
	put( n );
	put( n );
	for ( uint32_t r = 0; r + 1 < rows; r++ ) {
		for ( uint32_t c = 0; c < columns; c++ ) {
			// The largest value is 2N - 1, which for 32768 particles is 65535, the last one a
			// 16-bit index can hold.
			const uint32_t d = n + vertex( c, r );
			put( d );
			put( d + 1 );
		}
		if ( r + 2 < rows ) {
			const uint32_t b = out[w - 1];
			const uint32_t next = n + vertex( 0, r + 1 );
			put( b );
			put( b );
			put( next );
			put( next );
		}
	}
}

void Q_Cloth::FillIndices() {
	Q_IndexBuffer *ib = Q_IndexBufferManager::GetIndexBuffer( indexBuffer );
	// BuildIndices does not check its output range, so the buffer must hold the whole grid before
	// it is called.
	if ( ib == nullptr || particleCount == 0 || particleCount == NONE || ib->GetCount() < GridIndexCount() ) {
		return;
	}
	uint16_t *out = ib->LockAll( 0 );
	if ( out == nullptr ) {
		return;
	}
	BuildIndices( out );
	ib->Unlock();
	// Cleared only after a successful write; after any early return the flag stays set and the
	// next Draw tries again.
	rebuildIndices = 0;
}

/*
================
Q_Cloth::FillStageCoordinates
================
*/
void Q_Cloth::FillStageCoordinates( uint32_t stage, float startU, float startV, float endU, float endV ) {
	if ( stage >= STAGES || particleCount == 0 || particleCount == NONE || nodes.empty() ) {
		return;
	}
	Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( texCoordStreams[stage] );
	if ( vb == nullptr ) {
		return;
	}
	float *out = static_cast<float *>( vb->LockAll( gfx::D3DLOCK_DISCARD ) );
	if ( out == nullptr ) {
		return;
	}
	const uint32_t floats = vb->GetStride() / 4;
	// The divisors are not zero because a loaded grid has at least two rows and two columns. With
	// 5 columns and U from 0 to 1, du is 0.25 and column 2 gets 0.5.
	const float	   du = ( endU - startU ) / static_cast<float>( settings.columns - 1 );
	const float	   dv = ( endV - startV ) / static_cast<float>( settings.rows - 1 );
	const uint32_t count = particleCount;
	for ( uint32_t side = 0; side < 2; side++ ) {
		uint32_t k = side * count;
		WalkColumnMajor( &nodes[0], count, [&]( const Q_ClothNode &, uint32_t column, uint32_t row ) {
			float *v = out + k * floats;
			// A stage may have one to several floats per vertex. All are zeroed first, so those
			// beyond U and V hold a defined value.
			for ( uint32_t f = 0; f < floats; f++ ) {
				v[f] = 0.0f;
			}
			v[0] = startU + du * static_cast<float>( column );
			if ( floats > 1 ) {
				v[1] = startV + dv * static_cast<float>( row );
			}
			k++;
		} );
	}
	vb->Unlock();
}

/*
================
Q_Cloth::FillTextureCoordinates

A stage with a UV animation shows its current frame, every other stage in use the whole texture.
================
*/
void Q_Cloth::FillTextureCoordinates() {
	if ( stagesInUse == 0 ) {
		FillStageCoordinates( 0, 0.0f, 0.0f, 1.0f, 1.0f );
	}
	uint32_t slots[4] = { 0, 1, 2, 3 };
	// Counted afresh on each fill; Draw compares it with zero to decide whether a moved clock
	// calls for another fill.
	animatedStages = 0;
	for ( uint32_t i = 0; i < stagesInUse && i < STAGES; i++ ) {
		const Q_UVAnimation *animation = animators[i].GetAnimation();
		if ( animation == nullptr ) {
			FillStageCoordinates( i, 0.0f, 0.0f, 1.0f, 1.0f );
			continue;
		}
		animatedStages++;
		// The animator has to be brought to the current clock before its coordinates are read, or
		// the previous frame would be laid out.
		animators[i].Update( clock );
		animation->GetCornerOrder( 0, 0, slots, nullptr );
		const Q_UVPair *uv = animators[i].GetTexCoords();
		// Two opposite corners are enough, as the grid is interpolated between them. A frame whose
		// right edge has the smaller U gives a negative du and is drawn mirrored.
		const Q_UVPair &topLeft = uv[slots[Q_UVAnimation::CORNER_TL]];
		const Q_UVPair &bottomRight = uv[slots[Q_UVAnimation::CORNER_BR]];
		FillStageCoordinates( i, topLeft.u, topLeft.v, bottomRight.u, bottomRight.v );
	}
	filledClock = clock;
	Q_Material *m = GetMaterial();
	// The texture can change with the frame as well as the coordinates, so the material is given
	// the animator's current one.
	for ( uint32_t i = 0; i < STAGES && m != nullptr; i++ ) {
		const HQTEXTURE texture = uvHandles[i] != nullptr ? animators[i].GetTexture() : nullptr;
		if ( texture != nullptr ) {
			m->SetTexture( i, texture );
		}
	}
}

/*
================
Q_Cloth::UpdateMaterialColors
================
*/
void Q_Cloth::UpdateMaterialColors() {
	Q_Material *m = GetMaterial();
	if ( m == nullptr ) {
		return;
	}
	gfx::D3DCOLORVALUE *targets[4] = { &m->diffuse, &m->ambient, &m->specular, &m->emissive };
	for ( uint32_t i = 0; i < 4; i++ ) {
		Q_ColorFloat c;
		colors[i].ModulatedBy( modifiers[i].value, c );
		// Only the second colour, the ambient one, is scaled by the separate factor, after its
		// modifier has been applied.
		if ( i == 1 ) {
			c *= secondFactor;
		}
		*targets[i] = { c.r, c.g, c.b, c.a };
	}
	m->power = power;
}

/*
================
Q_Cloth::Draw
================
*/
void Q_Cloth::Draw( Q_RenderBatch &batch ) {
	if ( !loaded ) {
		return;
	}
	if ( colorsChanged ) {
		UpdateMaterialColors();
	}
	FillVertices();
	if ( animatedStages != 0 && filledClock != clock ) {
		FillTextureCoordinates();
	}
	if ( rebuildIndices ) {
		FillIndices();
	}
	if ( indexBuffer == nullptr || positionStream == nullptr || indexCount < 3 ) {
		return;
	}
	// A strip of n indices has n - 2 triangles, counting those of no area: 12 indices give 10. The
	// test above keeps this unsigned subtraction from wrapping.
	primitiveCount = indexCount - 2;
	Q_StreamList *streams = nullptr;
	batch.AddItem( primitiveCount, fade, tint, GetMaterial(), Q_Matrix(), indexBuffer, streams, Q_RenderBatchItem::PRIMITIVE_TRIANGLE_STRIP );
	if ( streams == nullptr ) {
		return;
	}
	// Slots are emptied first, so that an element the cloth has no stream for is null and not left
	// with an earlier value.
	for ( HQVERTEXBUFFER &slot : streams->streams ) {
		slot = nullptr;
	}
	// Slots are numbered by the batch's own format, not the cloth's, since the item is drawn with
	// the batch's layout. A negative element means the batch does not use that component.
	const Q_VertexFormat &f = batch.GetFormat();
	auto				  place = [&]( uint32_t component, HQVERTEXBUFFER stream ) {
		 const int32_t element = f.element[component];
		 if ( element >= 0 && element < static_cast<int32_t>( Q_VertexFormat::MAX_ELEMENTS ) && stream != nullptr ) {
			 streams->streams[element] = stream;
		 }
	};
	place( Q_VertexFormat::ELEMENT_POSITION, positionStream );
	place( Q_VertexFormat::ELEMENT_NORMAL, normalStream );
	place( Q_VertexFormat::ELEMENT_DIFFUSE, colorStreams[0] );
	place( Q_VertexFormat::ELEMENT_SPECULAR, colorStreams[1] );
	for ( uint32_t i = 0; i < STAGES; i++ ) {
		place( Q_VertexFormat::ELEMENT_TEXCOORD0 + i, texCoordStreams[i] );
	}
}
