#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/VertexInput.h"

using namespace gfx;

namespace {

struct Expected {
	int		 slot;
	uint32_t offset;
	uint8_t	 type;
};

// Each FVF code the engine builds, with the slots it feeds; every other slot is absent.
TEST( VertexInputTest, FvfCodesFeedTheirSlotsAtTheirOffsets ) {
	const struct {
		uint32_t			  fvf;
		bool				  pretransformed;
		std::vector<Expected> slots;
	} cases[] = {
		{ 0x044, true, { { SLOT_POSITION, 0, D3DDECLTYPE_FLOAT4 }, { SLOT_DIFFUSE, 16, D3DDECLTYPE_D3DCOLOR } } },
		{ 0x2D2, false, { { SLOT_POSITION, 0, D3DDECLTYPE_FLOAT3 }, { SLOT_NORMAL, 12, D3DDECLTYPE_FLOAT3 }, { SLOT_DIFFUSE, 24, D3DDECLTYPE_D3DCOLOR }, { SLOT_SPECULAR, 28, D3DDECLTYPE_D3DCOLOR }, { SLOT_TEXCOORD0, 32, D3DDECLTYPE_FLOAT2 }, { SLOT_TEXCOORD0 + 1, 40, D3DDECLTYPE_FLOAT2 } } },
		// weights and indices skipped, point size read
		{ 0x00A | 0x1000 | 0x020 | 0x040, false, { { SLOT_POSITION, 0, D3DDECLTYPE_FLOAT3 }, { SLOT_PSIZE, 24, D3DDECLTYPE_FLOAT1 }, { SLOT_DIFFUSE, 28, D3DDECLTYPE_D3DCOLOR } } },
		{ 0x00E | 0x010, false, { { SLOT_POSITION, 0, D3DDECLTYPE_FLOAT3 }, { SLOT_NORMAL, 32, D3DDECLTYPE_FLOAT3 } } },
		// sets of 1, 3, 4 and 2 floats
		{ 0x402 | 0x30000 | 0x10000 << 2 | 0x20000 << 4, false, { { SLOT_POSITION, 0, D3DDECLTYPE_FLOAT3 }, { SLOT_TEXCOORD0, 12, D3DDECLTYPE_FLOAT1 }, { SLOT_TEXCOORD0 + 1, 16, D3DDECLTYPE_FLOAT3 }, { SLOT_TEXCOORD0 + 2, 28, D3DDECLTYPE_FLOAT4 }, { SLOT_TEXCOORD0 + 3, 44, D3DDECLTYPE_FLOAT2 } } },
		// eight sets at most, however many the count says
		{ 0xF02, false, { { SLOT_POSITION, 0, D3DDECLTYPE_FLOAT3 }, { SLOT_TEXCOORD0, 12, D3DDECLTYPE_FLOAT2 }, { SLOT_TEXCOORD0 + 7, 68, D3DDECLTYPE_FLOAT2 } } },
	};
	for ( const auto &c : cases ) {
		SCOPED_TRACE( c.fvf );
		VertexInput in;
		ASSERT_TRUE( InputFromFvf( c.fvf, in ) );
		EXPECT_EQ( in.pretransformed, c.pretransformed );
		int present = 0;
		for ( const VertexAttribute &a : in.slots ) {
			present += a.present ? 1 : 0;
		}
		for ( const Expected &e : c.slots ) {
			EXPECT_TRUE( in.slots[e.slot].present ) << "slot " << e.slot;
			EXPECT_EQ( in.slots[e.slot].stream, 0u ) << "slot " << e.slot;
			EXPECT_EQ( in.slots[e.slot].offset, e.offset ) << "slot " << e.slot;
			EXPECT_EQ( in.slots[e.slot].type, e.type ) << "slot " << e.slot;
		}
		if ( c.fvf != 0xF02 ) {
			EXPECT_EQ( present, (int)c.slots.size() );
		}
	}
	// other position kinds give no position: nothing is drawn
	VertexInput in;
	for ( uint32_t fvf : { 0x4002u, 0x4042u, 0x040u, 0u } ) {
		EXPECT_FALSE( InputFromFvf( fvf, in ) ) << fvf;
	}
}

TEST( VertexInputTest, DeclarationsBySlotIgnoreWhatTheyCannotRead ) {
	const D3DVERTEXELEMENT9 elements[] = {
		{ 3, 8, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 7 },
		{ 0, 0, 99, 0, D3DDECLUSAGE_POSITION, 0 },					 // unknown type
		{ 0, 0, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_POSITION, 0 }, // a colour is no position
		{ 1, 4, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 1 },	 // second position: no slot
		{ 2, 0, D3DDECLTYPE_FLOAT3, 0, 200, 0 },					 // unknown usage
		{ 2, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 8 },	 // beyond set 7
		{ 2, 0, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 2 },	 // third colour
		{ 15, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0 },
		{ 4, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0 }, // the first position wins
		{ 5, 0, D3DDECLTYPE_UBYTE4, 0, D3DDECLUSAGE_COLOR, 1 },
		{ 16, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0 }, // no such stream
	};
	VertexInput in;
	ASSERT_TRUE( InputFromDeclaration( elements, sizeof( elements ) / sizeof( elements[0] ), in ) );
	EXPECT_FALSE( in.pretransformed );
	EXPECT_EQ( in.slots[SLOT_POSITION].stream, 15u );
	EXPECT_EQ( in.slots[SLOT_POSITION].offset, 12u );
	EXPECT_TRUE( in.Has( SLOT_SPECULAR ) );
	EXPECT_EQ( in.slots[SLOT_SPECULAR].type, D3DDECLTYPE_UBYTE4 );
	EXPECT_EQ( in.slots[SLOT_TEXCOORD0 + 7].stream, 3u );
	int present = 0;
	for ( const VertexAttribute &a : in.slots ) {
		present += a.present ? 1 : 0;
	}
	EXPECT_EQ( present, 3 );
	EXPECT_FALSE( InputFromDeclaration( elements, 7, in ) ); // no readable position among the first seven
	EXPECT_EQ( GetVertexTypeInfo( D3DDECLTYPE_UNUSED ), nullptr );
	EXPECT_EQ( GetVertexTypeInfo( D3DDECLTYPE_UBYTE4 )->bytes, 4u );
}

} // namespace
