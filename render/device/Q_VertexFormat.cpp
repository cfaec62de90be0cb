/*
 * Decodes a Direct3D FVF code into byte offsets, element numbers and one stand-alone code per
 * element. Init walks the components in vertex order with a running offset and element number, and
 * the final offset becomes the stride. The IsTexCoordSize queries read the stored code, while
 * HasTexCoords and the two getters after it read the decoded dimensions. For code 0x112 the
 * position is at 0, the normal at 12 and a two-float set at 24, giving stride 32 and 3 elements.
 */
#include "render/device/Q_VertexFormat.h"

#include <cstring>

namespace {

// Includes bit 0x4000 so that the XYZW kind, 0x4002, stays distinct from XYZ and falls to the
// default case.
const uint32_t FVF_POSITION_MASK = 0x400E;
const uint32_t FVF_LASTBETA_UBYTE4 = 0x1000;

// The size code of a texture set carried as set 0, by dimension 1 to 4.
const uint32_t SET0_SIZE_CODE[5] = { 0, 0x30000, 0, 0x10000, 0x20000 };

} // namespace

/*
================
Q_VertexFormat::Clear
================
*/
void Q_VertexFormat::Clear() {
	fvf = 0;
	stride = 0;
	for ( int32_t &e : element ) {
		// Absence has to be -1, because 0 is the position's element number.
		e = -1;
	}
	elementCount = 0;
	std::memset( weightOffset, 0, sizeof( weightOffset ) );
	indicesOffset = 0;
	std::memset( normalOffset, 0, sizeof( normalOffset ) );
	psizeOffset = 0;
	diffuseOffset = 0;
	specularOffset = 0;
	std::memset( texCoordOffset, 0, sizeof( texCoordOffset ) );
	std::memset( texCoordDimension, 0, sizeof( texCoordDimension ) );
	std::memset( elementFVF, 0, sizeof( elementFVF ) );
}

/*
================
Q_VertexFormat::Init

Position with its weights and indices first, then normal, point size, diffuse, specular and the
texture sets, each taking the next element number and the running offset.
================
*/
void Q_VertexFormat::Init( uint32_t code ) {
	Clear();
	fvf = code;
	uint32_t o = 0;
	uint32_t e = 0;

	const uint32_t kind = code & FVF_POSITION_MASK;
	uint32_t	   weights = 0; // blend values after the position, the indices included
	bool		   position = true;
	switch ( kind ) {
		case 0x002: weights = 0; break;
		case 0x004: weights = 1; break; // the reciprocal w: no blend value
		case 0x006: weights = 1; break;
		case 0x008: weights = 2; break;
		case 0x00A: weights = 3; break;
		case 0x00C: weights = 4; break;
		case 0x00E: weights = 5; break;
		default: position = false; break;
	}
	if ( position ) {
		element[ELEMENT_POSITION] = 0;
		uint32_t bits = kind;
		if ( kind == 0x004 ) {
			o = 16;
		} else {
			o = 12;
			// The flag turns the last blend value into four byte indices. Code 0x1008 has two
			// values: a weight at 12 and the indices at 16, so the next component starts at 20.
			// With a single value the flag is ignored and it stays a weight.
			const bool	   indices = weights >= 2 && ( code & FVF_LASTBETA_UBYTE4 ) != 0;
			const uint32_t plainWeights = indices ? weights - 1 : weights;
			for ( uint32_t w = 0; w < plainWeights; w++ ) {
				element[ELEMENT_WEIGHT1 + w] = 0;
				weightOffset[w] = o;
				o += 4;
			}
			if ( indices ) {
				element[ELEMENT_INDICES] = 0;
				indicesOffset = o;
				o += 4;
				bits |= FVF_LASTBETA_UBYTE4;
			}
		}
		elementFVF[0] = bits;
		e = 1;
	}
	auto take = [&]( int slot, uint32_t &offset, uint32_t size, uint32_t bits ) {
		element[slot] = (int32_t)e;
		offset = o;
		o += size;
		// A code yields at most 1 + 4 + 8 = 13 elements, which fits the array.
		if ( e < MAX_ELEMENTS ) {
			elementFVF[e] = bits;
		}
		e++;
	};
	if ( code & 0x010 ) {
		take( ELEMENT_NORMAL, normalOffset[0], 12, 0x010 );
		normalOffset[1] = normalOffset[0] + 4;
		normalOffset[2] = normalOffset[0] + 8;
	}
	if ( code & 0x020 ) {
		take( ELEMENT_PSIZE, psizeOffset, 4, 0x020 );
	}
	if ( code & 0x040 ) {
		take( ELEMENT_DIFFUSE, diffuseOffset, 4, 0x040 );
	}
	if ( code & 0x080 ) {
		take( ELEMENT_SPECULAR, specularOffset, 4, 0x080 );
	}
	// The count field can hold up to 15, so the loop is also bounded by the array size.
	for ( uint32_t j = 0; j < MAX_TEXCOORD_SETS && HasTexCoordSet( j ); j++ ) {
		const uint32_t size = SizeBits( j );
		const uint32_t dimension = size == 3 ? 1 : size == 0 ? 2 :
											   size == 1	 ? 3 :
															   4;
		texCoordDimension[j] = dimension;
		// The size bits move to set 0 whatever the set number: a three-float set 2 gets 0x10100.
		take( ELEMENT_TEXCOORD0 + (int)j, texCoordOffset[j], 4 * dimension, 0x100 | SET0_SIZE_CODE[dimension] );
	}
	stride = o;
	elementCount = e;
}

bool Q_VertexFormat::HasTexCoordSet( uint32_t set ) const {
	return set < ( ( fvf >> 8 ) & 0xF );
}

bool Q_VertexFormat::IsTexCoordSize1( uint32_t set ) const {
	return HasTexCoordSet( set ) && SizeBits( set ) == 3;
}

bool Q_VertexFormat::IsTexCoordSize2( uint32_t set ) const {
	return HasTexCoordSet( set ) && SizeBits( set ) == 0;
}

bool Q_VertexFormat::IsTexCoordSize3( uint32_t set ) const {
	return HasTexCoordSet( set ) && ( SizeBits( set ) & 1 ) != 0;
}

bool Q_VertexFormat::IsTexCoordSize4( uint32_t set ) const {
	return HasTexCoordSet( set ) && ( SizeBits( set ) & 2 ) != 0;
}

bool Q_VertexFormat::HasTexCoords( uint32_t set ) const {
	// The range test guards the array access, so any set number may be passed.
	return set < MAX_TEXCOORD_SETS && texCoordDimension[set] != 0;
}

uint32_t Q_VertexFormat::GetTexCoordSize( uint32_t set ) const {
	// Three floats give 12 bytes.
	return HasTexCoords( set ) && texCoordDimension[set] <= 4 ? 4 * texCoordDimension[set] : 0;
}

uint32_t Q_VertexFormat::GetTexCoordFVF( uint32_t set ) const {
	return HasTexCoords( set ) && texCoordDimension[set] <= 4 ? 0x100 | SET0_SIZE_CODE[texCoordDimension[set]] : 0;
}
