/*
 * Places, tints and writes the two kinds of quad the interface draws, control parts and text
 * glyphs. A part is set in fractions of the render area, which PlacePixels turns into pixels and
 * snaps into the four vertices; a glyph starts from pixels. Queue hands a visible part to the draw
 * list, whose renderer takes the batch key and has the vertices and indices written out. Placing
 * changes only x and y, so depth and colour survive a move. After the render area changes size,
 * UpdateLayout must run.
 */
#include "ui/Q_ControlPart.h"

#include <algorithm>
#include <cstring>

#include "base/Q_Math.h"
#include "render/device/Q_Rasterizer.h"
#include "ui/InterfaceRenderer.h"

namespace {

// Copying the bytes is the defined way to read a bit pattern as a float; a pointer cast would
// break the aliasing rules.
float FromBits( uint32_t bits ) {
	float f;
	std::memcpy( &f, &bits, sizeof( f ) );
	return f;
}

void SetVertexDefaults( InterfaceVertex *v, uint32_t color ) {
	static const float corners[8] = { 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f };
	for ( uint32_t i = 0; i < 4; i++ ) {
		v[i].x = 0.0f;
		v[i].y = 0.0f;
		v[i].z = INTERFACE_PART_DEPTH;
		v[i].rhw = FromBits( INTERFACE_RHW_BITS );
		v[i].color = color;
		v[i].u = corners[i * 2];
		v[i].v = corners[i * 2 + 1];
	}
}

float Whole( float x ) {
	return static_cast<float>( FloatToIntCurrentMode( x ) );
}

// Corners in quad order from left, top, width, height (no half-pixel offset).
void PlaceCorners( InterfaceVertex *v, float left, float top, float width, float height ) {
	v[0].x = left;
	v[0].y = top + height;
	v[1].x = left + width;
	v[1].y = top + height;
	v[2].x = left;
	v[2].y = top;
	v[3].x = left + width;
	v[3].y = top;
}

} // namespace

// Snaps the edges and not the width, so quads that share an edge still meet. With x 10.4 and width
// 5.8 the edges are 9.5 and 15.5, and a neighbour starting at 16.2 also begins at 15.5.
void Q_SnapQuad( InterfaceVertex *v, float x, float y, float width, float height ) {
	const float left = Whole( x ) - 0.5f;
	const float right = Whole( x + width ) - 0.5f;
	const float top = Whole( y ) - 0.5f;
	const float bottom = Whole( y + height ) - 0.5f;
	v[0].x = left;
	v[0].y = bottom;
	v[1].x = right;
	v[1].y = bottom;
	v[2].x = left;
	v[2].y = top;
	v[3].x = right;
	v[3].y = top;
}

// Both triangles wind the same way, so culling treats them alike. The indices are 16 bits wide, so
// base + 3 must not exceed 65535.
void Q_WriteQuadIndices( uint16_t *indices, uint32_t base ) {
	static const uint16_t order[6] = { 0, 1, 2, 1, 3, 2 };
	for ( uint32_t i = 0; i < 6; i++ ) {
		indices[i] = static_cast<uint16_t>( base + order[i] );
	}
}

/*
===============================================================================

	Q_ControlPart

===============================================================================
*/

Q_ControlPart::Q_ControlPart() : relative(), pixel(), blend( 0 ), alphaTest( 1 ), depthTest( 0 ), color( 0xFFFFFFFFu ) {
	SetVertexDefaults( vertices, color.value );
}

// Even entries (x, width) scale by the area's width and odd ones (y, height) by its height: in 800
// by 600, a position of 0.5, 0.25 becomes 400, 150. Entries outside the range keep their old
// pixels, but the corners are rebuilt from all four.
void Q_ControlPart::PlacePixels( uint32_t first, uint32_t count ) {
	uint32_t width = 0, height = 0;
	Q_Rasterizer::GetRenderAreaSize( width, height );
	const float size[2] = { static_cast<float>( width ), static_cast<float>( height ) };
	for ( uint32_t i = first; i < first + count; i++ ) {
		pixel[i] = relative[i] * size[i & 1];
	}
	SnapVertices();
}

void Q_ControlPart::SnapVertices() {
	Q_SnapQuad( vertices, pixel[0], pixel[1], pixel[2], pixel[3] );
}

void Q_ControlPart::UpdateLayout() {
	PlacePixels( 0, 4 );
}

void Q_ControlPart::SetPosition( float x, float y ) {
	relative[0] = x;
	relative[1] = y;
	PlacePixels( 0, 2 );
}

void Q_ControlPart::SetSize( float width, float height ) {
	relative[2] = width;
	relative[3] = height;
	PlacePixels( 2, 2 );
}

void Q_ControlPart::SetWidth( float width ) {
	relative[2] = width;
	PlacePixels( 2, 1 );
}

void Q_ControlPart::SetHeight( float height ) {
	relative[3] = height;
	PlacePixels( 3, 1 );
}

// Depends on both colour and animation, so it has to run after either changes. The result goes
// into the batch key.
void Q_ControlPart::UpdateBlend() {
	blend = ( color.GetAlpha() < 1.0f || animator.IsAlphaBlended() ) ? 1 : 0;
}

void Q_ControlPart::SetColor( const Q_Color &c ) {
	color = c;
	UpdateBlend();
	for ( InterfaceVertex &v : vertices ) {
		v.color = color.value;
	}
}

void Q_ControlPart::SetDepth( float z ) {
	for ( InterfaceVertex &v : vertices ) {
		v.z = z;
	}
}

// Set animations through here and not on GetAnimator(), which would leave blend out of date. With
// null, the vertices keep the texture coordinates last copied.
void Q_ControlPart::SetAnimation( HQUVANIMATION handle ) {
	animator.SetAnimation( handle );
	UpdateBlend();
}

// The list receives the part's address, so the part must stay alive and in place until the list
// has been drawn.
void Q_ControlPart::Queue() {
	if ( color.GetAlpha() > 0.0f ) {
		g_InterfaceDrawList.Append( this );
	}
}

void Q_ControlPart::CopyTexCoords() {
	const Q_UVPair *uv = animator.GetTexCoords();
	for ( uint32_t i = 0; i < 4; i++ ) {
		vertices[i].u = uv[i].u;
		vertices[i].v = uv[i].v;
	}
}

void Q_ControlPart::WriteVertices( InterfaceVertex *out, uint16_t *indices, uint32_t base ) {
	// Fetched at writing time, so a frame the animator reached after the part was placed still
	// shows.
	if ( animator.GetAnimation() != nullptr ) {
		CopyTexCoords();
	}
	std::memcpy( out, vertices, sizeof( vertices ) );
	Q_WriteQuadIndices( indices, base );
}

/*
================
Q_ControlPart::WriteVerticesMapped

The pixel rectangle scaled from the source into the target rectangle, kept in the part's vertices until it is
placed again. A source of no width or height leaves the positions as they are.
================
*/
void Q_ControlPart::WriteVerticesMapped( InterfaceVertex *out, uint16_t *indices, uint32_t base,
										 const InterfacePixelRect &source, const InterfacePixelRect &target ) {
	const int32_t sw = source.right - source.left;
	const int32_t sh = source.bottom - source.top;
	if ( sw != 0 && sh != 0 ) {
		const float sx = static_cast<float>( target.right - target.left ) / static_cast<float>( sw );
		const float sy = static_cast<float>( target.bottom - target.top ) / static_cast<float>( sh );
		// Starts from the pixel rectangle and not from the vertices, so repeated mappings do not
		// add up. Mapping 0..800 onto 100..500 gives sx 0.5, and a part at 200 with width 80 lands
		// at 200 with width 40.
		const float left = Whole( static_cast<float>( target.left ) + ( pixel[0] - static_cast<float>( source.left ) ) * sx );
		const float top = Whole( static_cast<float>( target.top ) + ( pixel[1] - static_cast<float>( source.top ) ) * sy );
		PlaceCorners( vertices, left, top, Whole( pixel[2] * sx ), Whole( pixel[3] * sy ) );
	}
	WriteVertices( out, indices, base );
}

void Q_ControlPart::GetBatchKey( InterfaceBatchKey &out ) const {
	out.texture = animator.GetAnimation() != nullptr ? animator.GetTexture() : nullptr;
	out.alphaBlend = blend;
	out.alphaTest = alphaTest;
	out.depthTest = depthTest;
}

/*
===============================================================================

	Q_GlyphQuad

===============================================================================
*/

Q_GlyphQuad::Q_GlyphQuad() : rect(), color( 0u ), texture( nullptr ) {
	SetVertexDefaults( vertices, 0xFFFFFFFFu );
}

void Q_GlyphQuad::SetColor( const Q_Color &c ) {
	color = c;
	for ( InterfaceVertex &v : vertices ) {
		v.color = color.value;
	}
}

// The arguments thus run bottom right, bottom left, top right, top left.
void Q_GlyphQuad::SetTexCoords( const Q_UVPair &a, const Q_UVPair &b, const Q_UVPair &c, const Q_UVPair &d ) {
	const Q_UVPair *order[4] = { &b, &a, &d, &c };
	for ( uint32_t i = 0; i < 4; i++ ) {
		vertices[i].u = order[i]->u;
		vertices[i].v = order[i]->v;
	}
}

void Q_GlyphQuad::SetRect( float x, float y, float width, float height ) {
	rect[0] = x;
	rect[1] = y;
	rect[2] = width;
	rect[3] = height;
	UpdateVertices();
}

// Needed after writing through GetRect(), which does not touch the vertices.
void Q_GlyphQuad::UpdateVertices() {
	Q_SnapQuad( vertices, rect[0], rect[1], rect[2], rect[3] );
}

void Q_GlyphQuad::WriteVertices( InterfaceVertex *out, uint16_t *indices, uint32_t base ) {
	std::memcpy( out, vertices, sizeof( vertices ) );
	Q_WriteQuadIndices( indices, base );
}

void Q_GlyphQuad::WriteVerticesMapped( InterfaceVertex *out, uint16_t *indices, uint32_t base,
									   const InterfacePixelRect &source, const InterfacePixelRect &target ) {
	// Only this copy is mapped; unlike a control part, the glyph keeps its own vertices unchanged.
	std::memcpy( out, vertices, sizeof( vertices ) );
	const int32_t sw = source.right - source.left;
	const int32_t sh = source.bottom - source.top;
	if ( sw != 0 && sh != 0 ) {
		const float sx = static_cast<float>( target.right - target.left ) / static_cast<float>( sw );
		const float sy = static_cast<float>( target.bottom - target.top ) / static_cast<float>( sh );
		const float left = vertices[2].x, top = vertices[2].y, right = vertices[1].x, bottom = vertices[1].y;
		const float newLeft = Whole( static_cast<float>( target.left ) + ( left - static_cast<float>( source.left ) ) * sx );
		const float newTop = Whole( static_cast<float>( target.top ) + ( top - static_cast<float>( source.top ) ) * sy );
		PlaceCorners( out, newLeft, newTop, Whole( ( right - left ) * sx ), Whole( ( bottom - top ) * sy ) );
	}
	Q_WriteQuadIndices( indices, base );
}

// Only the texture varies, so consecutive glyphs of one page share a draw call.
void Q_GlyphQuad::GetBatchKey( InterfaceBatchKey &out ) const {
	out.texture = texture;
	out.alphaBlend = 1;
	out.alphaTest = 1;
	out.depthTest = 0;
}

// current must describe handle from the start: a null handle paired with current 0 would make a
// request for index 0 return early and show nothing.
void Q_SetPartImage( Q_ControlPart &part, HQUVANIMATION &handle, int32_t &current, int32_t index ) {
	if ( index == current ) {
		return;
	}
	Q_UVAnimation::Release( handle );
	handle = nullptr;
	current = index;
	if ( index >= 0 ) {
		handle = Q_UVAnimation::Acquire( static_cast<uint32_t>( index ) );
	}
	// Runs for null too, so the animator does not keep the handle just released.
	part.SetAnimation( handle );
}

// With the full picture, top 0.1, h 0.4 and rows 0.2 to 0.4, the top cut gives v 0.25 and h 0.3,
// then the bottom cut gives h 0.2 and v 0.75.
void Q_ControlPart::PlaceCutToRows( float left, float top, float w, float h, float areaTop, float areaBottom ) {
	Q_UVPair uv[4] = { { 0.0f, 1.0f }, { 1.0f, 1.0f }, { 0.0f, 0.0f }, { 1.0f, 0.0f } };
	if ( GetAnimationDefinition() != nullptr ) {
		// Refreshed first because this method ends by storing cut coordinates in the animator;
		// starting from those would cut the slice again.
		animator.RefreshTexCoords();
		const Q_UVPair *c = animator.GetTexCoords();
		for ( int k = 0; k < 4; k++ ) {
			uv[k] = c[k];
		}
	}
	const float topV = uv[2].v, bottomV = uv[0].v;
	float		newTopV = topV;
	if ( areaTop > top ) {
		const float d = areaTop - top;
		newTopV = d / h * ( bottomV - topV ) + topV;
		uv[2].v = uv[3].v = newTopV;
		top = areaTop;
		h -= d;
	}
	if ( top + h > areaBottom ) {
		const float old = h;
		h = areaBottom - top;
		// Measured from newTopV and the height left after the top cut, so both cuts combine.
		const float v = ( old > 0.0f ? h / old : 0.0f ) * ( bottomV - newTopV ) + newTopV;
		uv[0].v = uv[1].v = v;
	}
	animator.SetTexCoords( uv );
	// A part wholly outside the rows ends with a negative height, which becomes 0 here.
	SetSize( w, std::max( 0.0f, h ) );
	SetPosition( left, top );
}
