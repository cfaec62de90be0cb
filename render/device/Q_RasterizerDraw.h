#ifndef QZ_RENDER_DEVICE_Q_RASTERIZERDRAW_H
#define QZ_RENDER_DEVICE_Q_RASTERIZERDRAW_H

#include "render/device/Q_VertexBuffer.h"

/*
===============================================================================

	Q_Rasterizer: draws from pooled buffers

	A draw binds its vertex buffer to stream 0 (unbinding stream 0 for a
	handle without a buffer), unbinds streams 1 and up (triangle draws),
	binds its index buffer when it has one, selects the buffer's FVF code and
	draws; a primitive count of 0 does nothing. Triangle draws add their count
	to the triangle counter, also when the draw fails. The stream, index and
	FVF caches keep redundant calls off the device.

===============================================================================
*/

// The input of the declared draws: a declaration and vertex buffers for streams 0 to 15; the first null
// slot ends the list.
struct Q_StreamList {
	HQVERTEXDECLARATION declaration = nullptr;
	HQVERTEXBUFFER		streams[16] = {};
};

namespace Q_Rasterizer {

void DrawLineList( HQVERTEXBUFFER vb, HQINDEXBUFFER ib, uint32_t firstIndex, uint32_t lineCount );
void DrawTriangleList( HQVERTEXBUFFER vb, uint32_t triangleCount, uint32_t firstVertex );
void DrawIndexedTriangleList( HQVERTEXBUFFER vb, HQINDEXBUFFER ib, uint32_t firstIndex,
							  uint32_t triangleCount );
void DrawIndexedTriangleListRange( HQVERTEXBUFFER vb, HQINDEXBUFFER ib, uint32_t firstIndex,
								   uint32_t triangleCount, uint32_t minIndex,
								   uint32_t vertexCount );
void DrawTriangleStrip( HQVERTEXBUFFER vb, uint32_t triangleCount, uint32_t firstVertex );
void DrawIndexedTriangleStrip( HQVERTEXBUFFER vb, HQINDEXBUFFER ib, uint32_t firstIndex,
							   uint32_t triangleCount );
void DrawIndexedTriangleStripRange( HQVERTEXBUFFER vb, HQINDEXBUFFER ib, uint32_t firstIndex,
									uint32_t triangleCount, uint32_t minIndex,
									uint32_t vertexCount );
// Binds the list's streams (a null slot unbinds the streams from there on, a slot without a buffer that
// stream only) and its declaration, then draws indexed.
void DrawIndexedTriangleListDeclared( const Q_StreamList &streams, HQINDEXBUFFER ib,
									  uint32_t firstIndex, uint32_t triangleCount,
									  uint32_t minIndex, uint32_t vertexCount );
void DrawIndexedTriangleStripDeclared( const Q_StreamList &streams, HQINDEXBUFFER ib,
									   uint32_t firstIndex, uint32_t triangleCount,
									   uint32_t minIndex, uint32_t vertexCount );
// Does nothing for a null handle; a count of 0 is drawn.
void DrawTriangleFan( HQVERTEXBUFFER vb, uint32_t triangleCount, uint32_t firstVertex );
// Makes a declaration current and forgets the FVF code (nothing for null or the current one).
void SetVertexDeclaration( HQVERTEXDECLARATION handle );
// Unbinds a stream on the device and in the cache.
void ClearStreamSource( uint32_t stream );

} // namespace Q_Rasterizer

#endif
