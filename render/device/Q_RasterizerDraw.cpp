/*
 * Issues the Direct3D 9 draw calls for buffers named by pool handles. The public draws pick a
 * primitive type and an error code and hand over to one of three local helpers, for plain, indexed
 * and declared input. A helper binds streams first, then the vertex format and any indices, and
 * draws last, since the device draws from whatever is bound at that moment. Bindings, the current
 * declaration and the triangle counter live in g_Rasterizer, so the work a draw does depends on
 * what earlier ones left there.
 */
#include "render/device/Q_RasterizerDraw.h"

#include "render/device/Q_RasterizerLocal.h"

using namespace gfx;

namespace {

// Binds stream 0, or unbinds it for a handle without a buffer when something is bound.
void BindStreamZero( Q_VertexBuffer *vb ) {
	if ( vb != nullptr && vb->GetBuffer() != nullptr ) {
		vb->SetStreamSource( 0 );
	} else if ( g_Rasterizer->streams[0] != nullptr ) {
		Q_Rasterizer::ClearStreamSource( 0 );
	}
}

// Unbinds streams 1 and up while the cache holds a buffer.
void UnbindUpperStreams() {
	// ClearStreamSource empties the cache slot just tested and the loop moves on to the next. With
	// streams 1 and 2 bound and 3 empty it makes two device calls and stops at 3.
	for ( uint32_t s = 1; s < 16 && g_Rasterizer->streams[s] != nullptr; s++ ) {
		Q_Rasterizer::ClearStreamSource( s );
	}
}

void BindIndices( Q_IndexBuffer *ib ) {
	if ( ib != nullptr && ib->GetBuffer() != nullptr ) {
		ib->SetIndices();
	}
}

Q_VertexBuffer *VB( HQVERTEXBUFFER h ) {
	return Q_VertexBufferManager::GetVertexBuffer( h );
}

Q_IndexBuffer *IB( HQINDEXBUFFER h ) {
	return Q_IndexBufferManager::GetIndexBuffer( h );
}

// The count is in primitives, not indices: firstIndex 6 and count 2 read indices 6 to 11 for a
// triangle list, but 6 to 9 for a strip. Line lists leave the upper streams alone and stay out of
// the triangle counter.
void DrawIndexed( D3DPRIMITIVETYPE type, HQVERTEXBUFFER vbHandle, HQINDEXBUFFER ibHandle, uint32_t firstIndex,
				  uint32_t count, uint32_t minIndex, uint32_t vertexCount, bool allVertices, uint32_t code ) {
	IDirect3DDevice9 *device = g_Rasterizer->device;
	if ( count == 0 || device == nullptr ) {
		return;
	}
	Q_VertexBuffer *vb = VB( vbHandle );
	BindStreamZero( vb );
	if ( type != D3DPT_LINELIST ) {
		UnbindUpperStreams();
	}
	BindIndices( IB( ibHandle ) );
	Q_VertexBuffer::SetFVFFlags();
	// Callers that know no vertex range pass zeros and let the whole buffer count as the range; a
	// handle that finds no buffer object gives a range of 0 vertices.
	if ( allVertices ) {
		minIndex = 0;
		vertexCount = vb ? vb->GetCount() : 0;
	}
	const HRESULT hr = device->DrawIndexedPrimitive( type, 0, minIndex, vertexCount, firstIndex, count );
	if ( FAILED( hr ) ) {
		RasterizerError( code, hr );
	}
	if ( type != D3DPT_LINELIST ) {
		g_Rasterizer->triangleCount += count;
	}
}

// Has no test for a count of 0; the list and strip callers make that test themselves, while the
// fan passes its count straight through.
void Draw( D3DPRIMITIVETYPE type, HQVERTEXBUFFER vbHandle, uint32_t count, uint32_t firstVertex, uint32_t code ) {
	IDirect3DDevice9 *device = g_Rasterizer->device;
	if ( device == nullptr ) {
		return;
	}
	BindStreamZero( VB( vbHandle ) );
	UnbindUpperStreams();
	Q_VertexBuffer::SetFVFFlags();
	const HRESULT hr = device->DrawPrimitive( type, firstVertex, count );
	if ( FAILED( hr ) ) {
		RasterizerError( code, hr );
	}
	g_Rasterizer->triangleCount += count;
}

void DrawDeclared( D3DPRIMITIVETYPE type, const Q_StreamList &list, HQINDEXBUFFER ibHandle, uint32_t firstIndex,
				   uint32_t count, uint32_t minIndex, uint32_t vertexCount, uint32_t code ) {
	IDirect3DDevice9 *device = g_Rasterizer->device;
	if ( count == 0 || device == nullptr ) {
		return;
	}
	// For a list of two handles and then null, streams 0 and 1 are bound and the inner loop clears
	// whichever of 2 to 15 are still cached. It tests each slot instead of stopping at the first
	// empty one, so gaps between bound streams do not matter.
	for ( uint32_t s = 0; s < 16; s++ ) {
		if ( list.streams[s] == nullptr ) {
			for ( uint32_t rest = s; rest < 16; rest++ ) {
				if ( g_Rasterizer->streams[rest] != nullptr ) {
					Q_Rasterizer::ClearStreamSource( rest );
				}
			}
			break;
		}
		Q_VertexBuffer *vb = VB( list.streams[s] );
		if ( vb != nullptr && vb->GetBuffer() != nullptr ) {
			vb->SetStreamSource( s );
		} else if ( g_Rasterizer->streams[s] != nullptr ) {
			Q_Rasterizer::ClearStreamSource( s );
		}
	}
	Q_Rasterizer::SetVertexDeclaration( list.declaration );
	BindIndices( IB( ibHandle ) );
	const HRESULT hr = device->DrawIndexedPrimitive( type, 0, minIndex, vertexCount, firstIndex, count );
	if ( FAILED( hr ) ) {
		RasterizerError( code, hr );
	}
	g_Rasterizer->triangleCount += count;
}

} // namespace

namespace Q_Rasterizer {

// Shares code 33 with the undeclared indexed list draws, so a report does not tell them apart.
void DrawIndexedTriangleListDeclared( const Q_StreamList &streams, HQINDEXBUFFER ib, uint32_t firstIndex,
									  uint32_t triangleCount, uint32_t minIndex, uint32_t vertexCount ) {
	DrawDeclared( D3DPT_TRIANGLELIST, streams, ib, firstIndex, triangleCount, minIndex, vertexCount, 33 );
}

void DrawIndexedTriangleStripDeclared( const Q_StreamList &streams, HQINDEXBUFFER ib, uint32_t firstIndex,
									   uint32_t triangleCount, uint32_t minIndex, uint32_t vertexCount ) {
	DrawDeclared( D3DPT_TRIANGLESTRIP, streams, ib, firstIndex, triangleCount, minIndex, vertexCount, 35 );
}

void DrawLineList( HQVERTEXBUFFER vb, HQINDEXBUFFER ib, uint32_t firstIndex, uint32_t lineCount ) {
	DrawIndexed( D3DPT_LINELIST, vb, ib, firstIndex, lineCount, 0, 0, true, 29 );
}

void DrawTriangleList( HQVERTEXBUFFER vb, uint32_t triangleCount, uint32_t firstVertex ) {
	if ( triangleCount != 0 ) {
		Draw( D3DPT_TRIANGLELIST, vb, triangleCount, firstVertex, 32 );
	}
}

void DrawIndexedTriangleList( HQVERTEXBUFFER vb, HQINDEXBUFFER ib, uint32_t firstIndex, uint32_t triangleCount ) {
	DrawIndexed( D3DPT_TRIANGLELIST, vb, ib, firstIndex, triangleCount, 0, 0, true, 33 );
}

void DrawIndexedTriangleListRange( HQVERTEXBUFFER vb, HQINDEXBUFFER ib, uint32_t firstIndex, uint32_t triangleCount,
								   uint32_t minIndex, uint32_t vertexCount ) {
	DrawIndexed( D3DPT_TRIANGLELIST, vb, ib, firstIndex, triangleCount, minIndex, vertexCount, false, 33 );
}

void DrawTriangleStrip( HQVERTEXBUFFER vb, uint32_t triangleCount, uint32_t firstVertex ) {
	if ( triangleCount != 0 ) {
		Draw( D3DPT_TRIANGLESTRIP, vb, triangleCount, firstVertex, 34 );
	}
}

void DrawIndexedTriangleStrip( HQVERTEXBUFFER vb, HQINDEXBUFFER ib, uint32_t firstIndex, uint32_t triangleCount ) {
	DrawIndexed( D3DPT_TRIANGLESTRIP, vb, ib, firstIndex, triangleCount, 0, 0, true, 35 );
}

void DrawIndexedTriangleStripRange( HQVERTEXBUFFER vb, HQINDEXBUFFER ib, uint32_t firstIndex, uint32_t triangleCount,
									uint32_t minIndex, uint32_t vertexCount ) {
	DrawIndexed( D3DPT_TRIANGLESTRIP, vb, ib, firstIndex, triangleCount, minIndex, vertexCount, false, 35 );
}

void DrawTriangleFan( HQVERTEXBUFFER vb, uint32_t triangleCount, uint32_t firstVertex ) {
	if ( VB( vb ) == nullptr ) {
		return;
	}
	Draw( D3DPT_TRIANGLEFAN, vb, triangleCount, firstVertex, 36 );
}

void SetVertexDeclaration( HQVERTEXDECLARATION handle ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	Q_VertexDeclaration *decl = Q_VertexDeclarationManager::GetVertexDeclaration( handle );
	if ( decl == nullptr || decl->GetDeclaration() == nullptr || decl->GetDeclaration() == r.currentDeclaration ||
		 r.device == nullptr ) {
		return;
	}
	const HRESULT hr = r.device->SetVertexDeclaration( decl->GetDeclaration() );
	if ( FAILED( hr ) ) {
		RasterizerError( 162, hr );
	}
	r.currentDeclaration = decl->GetDeclaration();
	// An FVF code and a declaration replace each other on the device, so the remembered code no
	// longer describes it. The value -1 marks that no FVF code is current.
	r.currentFvf = -1;
}

void ClearStreamSource( uint32_t stream ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	if ( stream >= 16 ) {
		return;
	}
	// The slot is emptied before the device test, so the cache forgets the buffer even when no
	// device exists.
	r.streams[stream] = nullptr;
	if ( r.device == nullptr ) {
		return;
	}
	const HRESULT hr = r.device->SetStreamSource( stream, nullptr, 0, 0 );
	if ( FAILED( hr ) ) {
		RasterizerError( 26, hr );
	}
}

} // namespace Q_Rasterizer
