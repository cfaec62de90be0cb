#ifndef UI_Q_CONTROLPART_H
#define UI_Q_CONTROLPART_H

#include <cstdint>

#include "base/Q_Color.h"
#include "effects/engine/Q_UVAnimator.h"

/*
===============================================================================

	Visual parts

	Everything the interface draws in 2D is a draw item queued in the
	interface draw list and written by the interface renderer into its
	dynamic buffers. A quad has four pre-transformed vertices in the order
	bottom left, bottom right, top left, top right and the triangles
	( 0, 1, 2 ) and ( 1, 3, 2 ). Pixel rectangles snap to whole pixels less
	a half, so texels meet pixels.

	Q_ControlPart is one textured, tinted rectangle of a control placed in
	screen units and showing a UV animation (the control owns the cache
	reference, the part only shows it); Q_GlyphQuad is one glyph of a text
	line placed in pixels with fixed texture coordinates.

===============================================================================
*/

// The 28-byte pre-transformed vertex (format 0x144).
struct InterfaceVertex {
	float	 x;
	float	 y;
	float	 z;
	float	 rhw;
	uint32_t color; // packed Q_Color
	float	 u;
	float	 v;
};
static_assert( sizeof( InterfaceVertex ) == 28, "the interface vertex is the 28-byte pre-transformed layout" );

constexpr uint32_t INTERFACE_VERTEX_FORMAT = 0x144;
constexpr uint32_t INTERFACE_RHW_BITS = 0x3F800008; // 1.000001
constexpr float	   INTERFACE_PART_DEPTH = 0.0001f;

// The render state of a draw item; consecutive items with equal keys share one draw call.
struct InterfaceBatchKey {
	HQTEXTURE texture = nullptr;
	uint8_t	  alphaBlend = 0;
	uint8_t	  alphaTest = 0;
	uint8_t	  depthTest = 0;

	bool operator==( const InterfaceBatchKey &o ) const {
		return texture == o.texture && alphaBlend == o.alphaBlend && alphaTest == o.alphaTest && depthTest == o.depthTest;
	}
	bool operator!=( const InterfaceBatchKey &o ) const { return !( *this == o ); }
};

// An integer pixel rectangle of mapped rendering.
struct InterfacePixelRect {
	int32_t left = 0;
	int32_t top = 0;
	int32_t right = 0;
	int32_t bottom = 0;
};

// What the interface renderer calls on every item of the draw list.
class Q_DrawItem {
public:
	virtual ~Q_DrawItem() = default;

	// The vertices at out and the indices base + 0, 1, 2, 1, 3, 2 at indices.
	virtual void	 WriteVertices( InterfaceVertex *out, uint16_t *indices, uint32_t base ) = 0;
	// As WriteVertices with the positions mapped from the source to the target rectangle.
	virtual void	 WriteVerticesMapped( InterfaceVertex *out, uint16_t *indices, uint32_t base,
										  const InterfacePixelRect &source, const InterfacePixelRect &target ) = 0;
	virtual void	 GetBatchKey( InterfaceBatchKey &out ) const = 0;
	virtual uint32_t GetVertexCount() const { return 4; }
	virtual uint32_t GetIndexCount() const { return 6; }
	virtual uint32_t GetTriangleCount() const { return 2; }
};

class Q_ControlPart : public Q_DrawItem {
public:
	Q_ControlPart();
	Q_ControlPart( const Q_ControlPart &other ) = default;
	Q_ControlPart &operator=( const Q_ControlPart &other ) = default;

	void WriteVertices( InterfaceVertex *out, uint16_t *indices, uint32_t base ) override;
	void WriteVerticesMapped( InterfaceVertex *out, uint16_t *indices, uint32_t base, const InterfacePixelRect &source,
							  const InterfacePixelRect &target ) override;
	void GetBatchKey( InterfaceBatchKey &out ) const override;

	// The pixel rectangle again from the screen-unit one and the render-area size, then the vertices.
	void UpdateLayout();
	void SetPosition( float x, float y );
	void SetSize( float width, float height );
	void SetWidth( float width );
	void SetHeight( float height );
	void SetColor( const Q_Color &color );
	void SetDepth( float z );
	// Binds the animation (or none) to the animator; the caller keeps the cache reference.
	void SetAnimation( HQUVANIMATION handle );
	// Queues the part in the interface draw list when its colour's alpha is above 0.
	void Queue();
	// Placed at ( left, top ) with the size, cut to the rows from areaTop to areaBottom: a part reaching past
	// either shows only the matching slice of its picture.
	void PlaceCutToRows( float left, float top, float width, float height, float areaTop, float areaBottom );

	const Q_UVAnimation	  *GetAnimationDefinition() const { return animator.GetAnimation(); }
	Q_UVAnimator		  &GetAnimator() { return animator; }
	const Q_UVAnimator	  &GetAnimator() const { return animator; }
	const Q_Color		  &GetColor() const { return color; }
	const InterfaceVertex *GetVertices() const { return vertices; }
	uint8_t				   GetBlend() const { return blend; }
	void				   SetAlphaTest( uint8_t on ) { alphaTest = on; }
	void				   SetDepthTest( uint8_t on ) { depthTest = on; }
	float				   GetPixelX() const { return pixel[0]; }
	float				   GetPixelY() const { return pixel[1]; }
	float				   GetPixelWidth() const { return pixel[2]; }
	float				   GetPixelHeight() const { return pixel[3]; }

private:
	void PlacePixels( uint32_t first, uint32_t count );
	void SnapVertices();
	void UpdateBlend();
	void CopyTexCoords();

	InterfaceVertex vertices[4];
	float			relative[4]; // x, y, width, height in screen units
	float			pixel[4];	 // the same in pixels
	uint8_t			blend;
	uint8_t			alphaTest;
	uint8_t			depthTest;
	Q_UVAnimator	animator;
	Q_Color			color;
};

class Q_GlyphQuad : public Q_DrawItem {
public:
	Q_GlyphQuad();
	Q_GlyphQuad( const Q_GlyphQuad &other ) = default;
	Q_GlyphQuad &operator=( const Q_GlyphQuad &other ) = default;

	void WriteVertices( InterfaceVertex *out, uint16_t *indices, uint32_t base ) override;
	void WriteVerticesMapped( InterfaceVertex *out, uint16_t *indices, uint32_t base, const InterfacePixelRect &source,
							  const InterfacePixelRect &target ) override;
	void GetBatchKey( InterfaceBatchKey &out ) const override;

	void SetColor( const Q_Color &color );
	// Vertex 1 gets a, 0 gets b, 3 gets c, 2 gets d.
	void SetTexCoords( const Q_UVPair &a, const Q_UVPair &b, const Q_UVPair &c, const Q_UVPair &d );
	void SetRect( float x, float y, float width, float height );
	void UpdateVertices();
	void SetTexture( HQTEXTURE page ) { texture = page; }

	const InterfaceVertex *GetVertices() const { return vertices; }
	float				  *GetRect() { return rect; }

private:
	InterfaceVertex vertices[4];
	float			rect[4];
	Q_Color			color;
	HQTEXTURE		texture;
};

// Snapped quad corners of a pixel rectangle: whole pixels (toward zero) less a half.
void Q_SnapQuad( InterfaceVertex *v, float x, float y, float width, float height );
// The six indices of a quad at base.
void Q_WriteQuadIndices( uint16_t *indices, uint32_t base );

// Shows the UV animation of the index (below 0: none) on the part, swapping the owned reference; the present index changes nothing.
void Q_SetPartImage( Q_ControlPart &part, HQUVANIMATION &handle, int32_t &current, int32_t index );

#endif
