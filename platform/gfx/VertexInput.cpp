/*
 * Turns a vertex declaration or an FVF code into one table that tells, for each input slot, the
 * stream, type and offset to read from. An FVF code is first written out as a list of elements and
 * then takes the same path as a declaration, so both follow the same rules. Elements that cannot
 * be used are left out without an error, and the result is false only when no usable position was
 * found.
 */
#include "platform/gfx/VertexInput.h"
#include "platform/gfx/Resources.h"

#include <cstring>

namespace gfx {

namespace {

// By D3DDECLTYPE: FLOAT1-4, D3DCOLOR, UBYTE4.
const VertexTypeInfo TYPES[] = {
	{ 1, 4, VertexTypeInfo::FLOATS },
	{ 2, 8, VertexTypeInfo::FLOATS },
	{ 3, 12, VertexTypeInfo::FLOATS },
	{ 4, 16, VertexTypeInfo::FLOATS },
	{ 4, 4, VertexTypeInfo::COLOR_BGRA },
	{ 4, 4, VertexTypeInfo::BYTES },
};

// The slot an element of this usage and usage index feeds; -1 for none.
int SlotOf( uint32_t usage, uint32_t index ) {
	switch ( usage ) {
		case D3DDECLUSAGE_POSITION:
		case D3DDECLUSAGE_POSITIONT: return index == 0 ? SLOT_POSITION : -1;
		case D3DDECLUSAGE_NORMAL: return index == 0 ? SLOT_NORMAL : -1;
		case D3DDECLUSAGE_PSIZE: return index == 0 ? SLOT_PSIZE : -1;
		case D3DDECLUSAGE_COLOR: return index == 0 ? SLOT_DIFFUSE : index == 1 ? SLOT_SPECULAR :
																				 -1;
		// The texture coordinate slots must stay consecutive, since set 3 is found as
		// SLOT_TEXCOORD0 + 3. Usages without a case, such as blend weights, feed no slot.
		case D3DDECLUSAGE_TEXCOORD: return index < 8 ? SLOT_TEXCOORD0 + (int)index : -1;
		default: return -1;
	}
}

} // namespace

const VertexTypeInfo *GetVertexTypeInfo( uint32_t type ) {
	// The type is used directly as an index, so the table must keep the order of D3DDECLTYPE;
	// types after UBYTE4 give null.
	return type < sizeof( TYPES ) / sizeof( TYPES[0] ) ? &TYPES[type] : nullptr;
}

/*
================
InputFromDeclaration
================
*/
bool InputFromDeclaration( const D3DVERTEXELEMENT9 *elements, uint32_t count, VertexInput &out ) {
	// Clearing by bytes marks every slot as absent, which requires VertexInput to stay plain data.
	std::memset( &out, 0, sizeof( out ) );
	for ( uint32_t i = 0; i < count; i++ ) {
		const D3DVERTEXELEMENT9 &e = elements[i];
		const VertexTypeInfo	*info = GetVertexTypeInfo( e.Type );
		const int				 slot = SlotOf( e.Usage, e.UsageIndex );
		// The slot is tested for -1 before it is used as an index. When two elements feed the same
		// slot, the first one wins.
		if ( info == nullptr || slot < 0 || e.Stream >= 16 || out.slots[slot].present ) {
			continue;
		}
		// A position needs at least three floats. A skipped one leaves the slot free, so a later
		// position element can still take it.
		if ( slot == SLOT_POSITION && ( info->form != VertexTypeInfo::FLOATS || info->components < 3 ) ) {
			continue;
		}
		out.slots[slot] = { true, (uint8_t)e.Stream, e.Type, e.Offset };
		if ( slot == SLOT_POSITION ) {
			out.pretransformed = e.Usage == D3DDECLUSAGE_POSITIONT;
		}
	}
	return out.slots[SLOT_POSITION].present;
}

bool InputFromDeclaration( const IDirect3DVertexDeclaration9 &declaration, VertexInput &out ) {
	const std::vector<D3DVERTEXELEMENT9> &elements = declaration.GetElements();
	return InputFromDeclaration( elements.data(), (uint32_t)elements.size(), out );
}

/*
================
InputFromFvf

The code's components in their fixed order, all on stream 0.
================
*/
bool InputFromFvf( uint32_t fvf, VertexInput &out ) {
	// At most 13 elements are added: position, normal, point size, two colours and 8 texture
	// coordinate sets.
	D3DVERTEXELEMENT9 elements[16];
	uint32_t		  n = 0;
	uint16_t		  offset = 0;
	// Each element starts where the one before it ended. Position, normal and one set of 2 floats
	// land at 0, 12 and 24.
	auto			  add = [&]( uint8_t type, uint8_t usage, uint8_t index ) {
		 elements[n++] = { 0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index };
		 offset = (uint16_t)( offset + TYPES[type].bytes );
	};
	uint16_t blendBytes = 0;
	switch ( fvf & D3DFVF_POSITION_MASK ) {
		case D3DFVF_XYZ: break;
		case D3DFVF_XYZRHW: break;
		case D3DFVF_XYZB1: blendBytes = 4; break;
		case D3DFVF_XYZB2: blendBytes = 8; break;
		case D3DFVF_XYZB3: blendBytes = 12; break;
		case D3DFVF_XYZB4: blendBytes = 16; break;
		case D3DFVF_XYZB5: blendBytes = 20; break;
		default:
			std::memset( &out, 0, sizeof( out ) );
			return false;
	}
	if ( ( fvf & D3DFVF_POSITION_MASK ) == D3DFVF_XYZRHW ) {
		add( D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0 );
	} else {
		add( D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0 );
	}
	// Blend data gets no element but still takes up room in the vertex: with D3DFVF_XYZB2 the
	// normal starts at 12 + 8 = 20.
	offset = (uint16_t)( offset + blendBytes );
	if ( fvf & D3DFVF_NORMAL ) {
		add( D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0 );
	}
	if ( fvf & D3DFVF_PSIZE ) {
		add( D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0 );
	}
	if ( fvf & D3DFVF_DIFFUSE ) {
		add( D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0 );
	}
	if ( fvf & D3DFVF_SPECULAR ) {
		add( D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1 );
	}
	uint32_t sets = ( fvf & D3DFVF_TEXCOUNT_MASK ) >> D3DFVF_TEXCOUNT_SHIFT;
	// The count field can hold more than 8. The limit keeps the element array within bounds and
	// the shift below at 30 or less.
	if ( sets > 8 ) {
		sets = 8;
	}
	// size bits of set j: both 1 float, none 2, the low bit 3, the high bit 4
	static const uint8_t SET_TYPES[4] = { D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4,
										  D3DDECLTYPE_FLOAT1 };
	for ( uint32_t j = 0; j < sets; j++ ) {
		// Each set has two size bits, starting at bit 16. For set 1, a code with only bit 18 set
		// gives ( fvf >> 18 ) & 3 = 1, which is 3 floats.
		add( SET_TYPES[( fvf >> ( 16 + 2 * j ) ) & 3], D3DDECLUSAGE_TEXCOORD, (uint8_t)j );
	}
	return InputFromDeclaration( elements, n, out );
}

} // namespace gfx
