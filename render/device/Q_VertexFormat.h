#ifndef QZ_RENDER_DEVICE_Q_VERTEXFORMAT_H
#define QZ_RENDER_DEVICE_Q_VERTEXFORMAT_H

#include <cstdint>

/*
===============================================================================

	Q_VertexFormat

	The decoded layout of one FVF code: offsets of the components inside an
	interleaved vertex, the element each component belongs to, and each
	element's own FVF code as if it were a stream by itself (to split a vertex
	into one stream per element). The position and its blend weights and
	indices form element 0; only the XYZ, XYZRHW and XYZB1-5 kinds give a
	position. The position is always at offset 0.

===============================================================================
*/

class Q_VertexFormat {
public:
	enum {
		ELEMENT_POSITION = 0,
		ELEMENT_WEIGHT1 = 1, // weights 1 to 5 at 1 to 5
		ELEMENT_INDICES = 6,
		ELEMENT_NORMAL = 7,
		ELEMENT_PSIZE = 8,
		ELEMENT_DIFFUSE = 9,
		ELEMENT_SPECULAR = 10,
		ELEMENT_TEXCOORD0 = 11, // sets 0 to 7 at 11 to 18
		ELEMENT_SLOTS = 19,
		MAX_ELEMENTS = 16,
		MAX_TEXCOORD_SETS = 8
	};

	uint32_t fvf;
	uint32_t stride;
	int32_t	 element[ELEMENT_SLOTS]; // element number of each component, -1 when absent
	uint32_t elementCount;
	uint32_t weightOffset[5];
	uint32_t indicesOffset;
	uint32_t normalOffset[3]; // x, y, z
	uint32_t psizeOffset;
	uint32_t diffuseOffset;
	uint32_t specularOffset;
	uint32_t texCoordOffset[MAX_TEXCOORD_SETS];
	uint32_t texCoordDimension[MAX_TEXCOORD_SETS]; // 0 absent, else 1 to 4
	uint32_t elementFVF[MAX_ELEMENTS];			   // each element's code as a stream by itself

	Q_VertexFormat() { Clear(); }

	// Decodes the code (clearing first).
	void Init( uint32_t fvf );
	// Code and stride 0, every element number -1, everything else 0.
	void Clear();

	// Set j is below the code's texture-set count.
	bool	 HasTexCoordSet( uint32_t set ) const;
	// The size bits of an existing set j: Size1 both, Size2 none, Size3 the low bit, Size4 the high bit
	// (so a 1-float set is also Size3 and Size4: test Size1 first).
	bool	 IsTexCoordSize1( uint32_t set ) const;
	bool	 IsTexCoordSize2( uint32_t set ) const;
	bool	 IsTexCoordSize3( uint32_t set ) const;
	bool	 IsTexCoordSize4( uint32_t set ) const;
	// The decoded dimension of set j is not 0.
	bool	 HasTexCoords( uint32_t set ) const;
	// Bytes of set j (4 per float), 0 when absent.
	uint32_t GetTexCoordSize( uint32_t set ) const;
	// The code of a stream that carries set j alone as its set 0; 0 when absent.
	uint32_t GetTexCoordFVF( uint32_t set ) const;

private:
	uint32_t SizeBits( uint32_t set ) const { return ( fvf >> ( 16 + 2 * set ) ) & 3; }
};

#endif
