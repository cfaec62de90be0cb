#ifndef PLATFORM_GFX_VERTEXINPUT_H
#define PLATFORM_GFX_VERTEXINPUT_H

#include <cstdint>

#include "platform/gfx/D3DTypes.h"

/*
===============================================================================

	Where the fixed-function vertex inputs lie in the streams, decoded from an
	FVF code or a declaration through one table of element types. An FVF code
	becomes the elements of stream 0 first, so both paths share the decoder.
	Blend weights and indices are skipped (the engine never blends on the
	device); an element of unknown type, usage or usage index is ignored; the
	first element of a slot wins. An input that is absent reads its default:
	diffuse white, specular 0, coordinates and normal 0.

===============================================================================
*/

namespace gfx {

class IDirect3DVertexDeclaration9;

enum VertexSlot {
	SLOT_POSITION = 0,
	SLOT_DIFFUSE = 1,
	SLOT_SPECULAR = 2,
	SLOT_NORMAL = 3,
	SLOT_PSIZE = 4,
	SLOT_TEXCOORD0 = 5, // sets 0 to 7 at 5 to 12
	SLOT_COUNT = 13
};

// How a vertex-element type is read: components, bytes, and the form of its values.
struct VertexTypeInfo {
	uint8_t components;
	uint8_t bytes;
	enum Form : uint8_t {
		FLOATS,
		COLOR_BGRA,
		BYTES
	} form;
};

// The reading of a declaration type; null for an unknown one.
const VertexTypeInfo *GetVertexTypeInfo( uint32_t type );

struct VertexAttribute {
	bool	 present;
	uint8_t	 stream;
	uint8_t	 type; // D3DDECLTYPE
	uint32_t offset;
};

struct VertexInput {
	bool			pretransformed;
	VertexAttribute slots[SLOT_COUNT];

	bool Has( VertexSlot slot ) const { return slots[slot].present; }
};

// False when the code has no position kind the device reads (XYZ, XYZRHW, XYZB1-5).
bool InputFromFvf( uint32_t fvf, VertexInput &out );
// False when the declaration has no position.
bool InputFromDeclaration( const D3DVERTEXELEMENT9 *elements, uint32_t count,
						   VertexInput &out );
bool InputFromDeclaration( const IDirect3DVertexDeclaration9 &declaration, VertexInput &out );

} // namespace gfx

#endif
