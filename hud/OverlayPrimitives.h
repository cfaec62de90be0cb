#ifndef HUD_OVERLAYPRIMITIVES_H
#define HUD_OVERLAYPRIMITIVES_H

#include <cstdint>
#include <vector>

#include "effects/engine/Q_UVAnimator.h"
#include "render/device/Q_VertexBuffer.h"

class Q_Texture;
template <typename T>
struct Q_PoolNode;
typedef Q_PoolNode<Q_Texture> *HQTEXTURE;
class Q_Material;
typedef Q_PoolNode<Q_Material> *HQMATERIAL;

/*
===============================================================================

	Overlay primitives

	Flat screen-space shapes in pixels (lines, quads, triangles and quads
	textured by a UV animator). Their users own them and queue them each
	frame they are to be seen; a flush writes every queued primitive into
	one dynamic vertex buffer and one dynamic index buffer, groups
	consecutive primitives of the same texture and blending into batches
	and draws the batches, triangles before lines, in queue order.

	Vertices are pre-transformed (format 0x144: position with reciprocal W,
	diffuse, one 2D texture coordinate; 28 bytes).

===============================================================================
*/

struct OverlayVertex {
	float	 x;
	float	 y;
	float	 z;
	float	 rhw;
	uint32_t color; // packed Q_Color
	float	 u;
	float	 v;
};
static_assert( sizeof( OverlayVertex ) == 28, "the overlay vertex is the 28-byte pre-transformed layout" );

struct OverlayBatchKey {
	HQTEXTURE texture = nullptr;
	uint8_t	  blended = 0;

	bool operator==( const OverlayBatchKey &o ) const { return texture == o.texture && blended == o.blended; }
	bool operator!=( const OverlayBatchKey &o ) const { return !( *this == o ); }
};

class OverlayPrimitive {
public:
	virtual ~OverlayPrimitive() = default;

	// Copies the vertices and writes the indices, each offset by base (the vertices already in the buffer).
	virtual void	 WriteVertices( OverlayVertex *vertices, uint16_t *indices, uint16_t base ) = 0;
	virtual void	 GetBatchKey( OverlayBatchKey &out ) const = 0;
	virtual uint32_t GetVertexCount() const = 0;
	virtual uint32_t GetIndexCount() const = 0;
	virtual uint32_t GetTriangleCount() const = 0;
	virtual uint32_t GetLineCount() const = 0;
	virtual bool	 IsTriangleList() const = 0;
	virtual bool	 IsLineList() const = 0;
};

// Sets every vertex's depth, reciprocal W and colour to the overlay defaults (opaque white).
void SetOverlayVertexDefaults( OverlayVertex *vertices, uint32_t count );

class OverlayLine : public OverlayPrimitive {
public:
	OverlayLine();

	// Not snapped.
	void SetEndpoints( float x0, float y0, float x1, float y1 );
	// Blended when the alpha byte is below 255.
	void SetColor( uint32_t color );

	void	 WriteVertices( OverlayVertex *vertices, uint16_t *indices, uint16_t base ) override;
	void	 GetBatchKey( OverlayBatchKey &out ) const override;
	uint32_t GetVertexCount() const override { return 2; }
	uint32_t GetIndexCount() const override { return 2; }
	uint32_t GetTriangleCount() const override { return 0; }
	uint32_t GetLineCount() const override { return 1; }
	bool	 IsTriangleList() const override { return false; }
	bool	 IsLineList() const override { return true; }

	OverlayVertex vertices[2];
	uint8_t		  blended;
};

// Vertex 0 bottom left, 1 bottom right, 2 top left, 3 top right (screen y grows downwards).
class OverlayQuad : public OverlayPrimitive {
public:
	OverlayQuad();

	// Corners at whole pixels (current rounding) less a half; uv: eight floats for vertices 0 to 3, or null
	// for (0, 1), (1, 1), (0, 0), (1, 0).
	void SetRect( float x, float y, float width, float height, const float *uv );
	void SetColor( uint32_t color );
	void SetTexture( HQTEXTURE t ) { texture = t; }
	void SetDepth( float z );

	void	 WriteVertices( OverlayVertex *vertices, uint16_t *indices, uint16_t base ) override;
	void	 GetBatchKey( OverlayBatchKey &out ) const override;
	uint32_t GetVertexCount() const override { return 4; }
	uint32_t GetIndexCount() const override { return 6; }
	uint32_t GetTriangleCount() const override { return 2; }
	uint32_t GetLineCount() const override { return 0; }
	bool	 IsTriangleList() const override { return true; }
	bool	 IsLineList() const override { return false; }

	OverlayVertex vertices[4];
	HQTEXTURE	  texture;
	uint8_t		  blended;
};

class OverlayTriangle : public OverlayPrimitive {
public:
	OverlayTriangle();

	void	 WriteVertices( OverlayVertex *vertices, uint16_t *indices, uint16_t base ) override;
	void	 GetBatchKey( OverlayBatchKey &out ) const override;
	uint32_t GetVertexCount() const override { return 3; }
	uint32_t GetIndexCount() const override { return 3; }
	uint32_t GetTriangleCount() const override { return 1; }
	uint32_t GetLineCount() const override { return 0; }
	bool	 IsTriangleList() const override { return true; }
	bool	 IsLineList() const override { return false; }

	OverlayVertex vertices[3];
	HQTEXTURE	  texture;
	uint8_t		  blended;
};

// A quad whose texture and coordinates come from its animator; advancing the animator is the owner's.
class OverlayTexturedQuad : public OverlayPrimitive {
public:
	OverlayTexturedQuad();

	// The corner snapping of OverlayQuad::SetRect; texture coordinates untouched.
	void SetRect( float x, float y, float width, float height );
	void SetAnimation( HQUVANIMATION animation );
	// Blended: the animation's alpha-blend flag or an alpha below 255.
	void SetColor( uint32_t color );

	void	 WriteVertices( OverlayVertex *vertices, uint16_t *indices, uint16_t base ) override;
	void	 GetBatchKey( OverlayBatchKey &out ) const override;
	uint32_t GetVertexCount() const override { return 4; }
	uint32_t GetIndexCount() const override { return 6; }
	uint32_t GetTriangleCount() const override { return 2; }
	uint32_t GetLineCount() const override { return 0; }
	bool	 IsTriangleList() const override { return true; }
	bool	 IsLineList() const override { return false; }

	OverlayVertex vertices[4];
	Q_UVAnimator  animator;
	uint8_t		  blended;
};

/*
===============================================================================

	OverlayPrimitives: the renderer

	The two queues, 256 batch records, the buffers and the material. Set up
	without a device it holds no buffers and every flush only empties the
	queues.

===============================================================================
*/

class OverlayPrimitives {
public:
	static constexpr uint32_t MAX_BATCHES = 256;
	static constexpr uint32_t MAX_VERTICES = 1000;
	static constexpr uint32_t MAX_INDICES = 1200;
	static constexpr uint32_t VERTEX_FORMAT = 0x144;

	OverlayPrimitives();
	~OverlayPrimitives();
	OverlayPrimitives( const OverlayPrimitives & ) = delete;
	OverlayPrimitives &operator=( const OverlayPrimitives & ) = delete;

	// Kill, then the buffers and the material (stage-0 addressing clamped); false when the rasterizer is up
	// and one of them cannot be made.
	bool Init();
	void Kill();
	bool IsInitialised() const { return initialised; }
	bool HasBuffers() const { return vertexBuffer != nullptr && indexBuffer != nullptr && material != nullptr; }

	// To the triangle queue or the line queue by its kind; neither: ignored.
	void Queue( OverlayPrimitive *primitive );
	// The triangle batches, then the line batches; both queues empty afterwards.
	void Flush();

	uint32_t	   GetQueuedTriangles() const { return static_cast<uint32_t>( triangleQueue.size() ); }
	uint32_t	   GetQueuedLines() const { return static_cast<uint32_t>( lineQueue.size() ); }
	HQVERTEXBUFFER GetVertexBuffer() const { return vertexBuffer; }
	HQINDEXBUFFER  GetIndexBuffer() const { return indexBuffer; }

private:
	struct Batch {
		OverlayBatchKey key;
		uint32_t		firstIndex = 0;
		uint32_t		count = 0;
	};

	void   FlushQueue( std::vector<OverlayPrimitive *> &queue, bool lines );
	bool   Lock();
	void   Unlock();
	Batch *OpenBatch( uint32_t firstIndex, const OverlayBatchKey &key );
	void   DrawPending( bool lines );

	std::vector<OverlayPrimitive *> triangleQueue;
	std::vector<OverlayPrimitive *> lineQueue;
	Batch							batches[MAX_BATCHES];
	uint32_t						pendingCount;
	HQVERTEXBUFFER					vertexBuffer;
	HQINDEXBUFFER					indexBuffer;
	HQMATERIAL						material;
	HQTEXTURE						stageTexture; // the material's stage-0 texture
	OverlayVertex				   *vertexLock;
	uint16_t					   *indexLock;
	bool							initialised;
};

extern OverlayPrimitives g_OverlayPrimitives;

bool InitOverlayRenderer();
void KillOverlayRenderer();
void QueueOverlayPrimitive( OverlayPrimitive *primitive );
void FlushOverlayPrimitives();

#endif
