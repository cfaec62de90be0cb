/*
 * Decodes Direct3D 9 vertex format codes into a stride, element numbers, byte offsets and one code
 * per element, and compares them with tables of expected values. The first three tests work on
 * Q_VertexFormat alone. The last one starts the recording rasterizer and hands the per-element
 * codes to a vertex declaration, which must then place one element in each stream. Element numbers
 * and offsets follow the fixed order of position, normal, diffuse, specular and texture sets, and
 * a part that is absent takes up neither.
 */
#include "tests/render/RasterizerFixture.h"

#include <vector>

#include "render/device/Q_VertexBuffer.h"
#include "render/device/Q_VertexFormat.h"

using namespace gfx;

namespace {

typedef Q_VertexFormat F;

// An offset of -1 means that the part is absent. Sets and dimensions run in parallel and have one
// entry per texture set.
struct FormatCase {
	const char			 *name;
	uint32_t			  fvf;
	uint32_t			  stride;
	std::vector<uint32_t> elementFVF;				 // one per element, in element order
	int32_t				  normal, diffuse, specular; // offsets, -1 when absent
	std::vector<uint32_t> sets;						 // offset of each texture set
	std::vector<uint32_t> dimensions;
};

// For 0x152 the position takes 12 bytes, the normal 12, the diffuse colour 4 and one two-float set
// 8, so the offsets are 12, 24 and 28 and the stride is 36. Set sizes sit in two bits per set from
// bit 16 upwards: 0 means two floats, 1 three, 2 four and 3 one.
const FormatCase FORMAT_CASES[] = {
	{ "position", 0x002, 12, { 0x002 }, -1, -1, -1, {}, {} },
	{ "normal diffuse set", 0x152, 36, { 0x002, 0x010, 0x040, 0x100 }, 12, 24, -1, { 28 }, { 2 } },
	{ "grass", 0x2D2, 48, { 0x002, 0x010, 0x040, 0x080, 0x100, 0x100 }, 12, 24, 28, { 32, 40 }, { 2, 2 } },
	{ "three-float set", 0x10102, 24, { 0x002, 0x10100 }, -1, -1, -1, { 12 }, { 3 } },
	{ "530", 530, 40, { 0x002, 0x010, 0x100, 0x100 }, 12, -1, -1, { 24, 32 }, { 2, 2 } },
	{ "658", 658, 44, { 0x002, 0x010, 0x080, 0x100, 0x100 }, 12, -1, 24, { 28, 36 }, { 2, 2 } },
	{ "338", 338, 36, { 0x002, 0x010, 0x040, 0x100 }, 12, 24, -1, { 28 }, { 2 } },
	{ "274", 274, 32, { 0x002, 0x010, 0x100 }, 12, -1, -1, { 24 }, { 2 } },
	{ "one-float set", 0x30102, 16, { 0x002, 0x30100 }, -1, -1, -1, { 12 }, { 1 } },
	{ "four-float then one-float", 0x30000 << 2 | 0x20000 | 0x204, 36, { 0x004, 0x20100, 0x30100 }, -1, -1, -1, { 16, 32 }, { 4, 1 } },
	// another position kind: no position element, the diffuse colour at 0
	{ "XYZW", 0x4042, 4, { 0x040 }, -1, 0, -1, {}, {} },
};

TEST( VertexFormatTest, DecodesOffsetsElementsAndEachElementsOwnCode ) {
	for ( const FormatCase &c : FORMAT_CASES ) {
		SCOPED_TRACE( c.name );
		F f;
		f.Init( c.fvf );
		EXPECT_EQ( f.fvf, c.fvf );
		EXPECT_EQ( f.stride, c.stride );
		ASSERT_EQ( f.elementCount, c.elementFVF.size() );
		for ( size_t e = 0; e < c.elementFVF.size(); e++ ) {
			EXPECT_EQ( f.elementFVF[e], c.elementFVF[e] ) << "element " << e;
		}
		// The mask picks out the position bits. 0x4042 leaves 0x4002, the one position kind here
		// that gets no element, so its diffuse colour becomes element 0.
		const bool hasPosition = ( c.fvf & 0x400E ) != 0x4002;
		EXPECT_EQ( f.element[F::ELEMENT_POSITION], hasPosition ? 0 : -1 );
		// Counts the element number expected next. For 658 there is no diffuse colour, so specular
		// moves up to 2 and the texture sets become 3 and 4.
		int next = hasPosition ? 1 : 0;
		const struct {
			int		 slot;
			int32_t	 offset;
			uint32_t got;
		} parts[] = { { F::ELEMENT_NORMAL, c.normal, f.normalOffset[0] },
					  { F::ELEMENT_DIFFUSE, c.diffuse, f.diffuseOffset },
					  { F::ELEMENT_SPECULAR, c.specular, f.specularOffset } };
		for ( const auto &p : parts ) {
			if ( p.offset < 0 ) {
				EXPECT_EQ( f.element[p.slot], -1 ) << "slot " << p.slot;
			} else {
				EXPECT_EQ( f.element[p.slot], next++ ) << "slot " << p.slot;
				EXPECT_EQ( p.got, (uint32_t)p.offset ) << "slot " << p.slot;
			}
		}
		if ( c.normal >= 0 ) {
			// The three components have their own offsets, 4 bytes apart.
			EXPECT_EQ( f.normalOffset[1], (uint32_t)c.normal + 4 );
			EXPECT_EQ( f.normalOffset[2], (uint32_t)c.normal + 8 );
		}
		// Checks all eight sets that a format code can describe, so the absent ones are shown to
		// be reset and not just left out.
		for ( uint32_t j = 0; j < 8; j++ ) {
			const bool present = j < c.sets.size();
			EXPECT_EQ( f.HasTexCoordSet( j ), present ) << "set " << j;
			EXPECT_EQ( f.HasTexCoords( j ), present ) << "set " << j;
			EXPECT_EQ( f.element[F::ELEMENT_TEXCOORD0 + j], present ? next++ : -1 ) << "set " << j;
			EXPECT_EQ( f.texCoordDimension[j], present ? c.dimensions[j] : 0u ) << "set " << j;
			EXPECT_EQ( f.texCoordOffset[j], present ? c.sets[j] : 0u ) << "set " << j;
			EXPECT_EQ( f.GetTexCoordSize( j ), present ? 4 * c.dimensions[j] : 0u ) << "set " << j;
			// Indexed by the number of floats. Each code describes a vertex holding that single
			// set, so its size bits are those of set 0 wherever the set stood before: the second
			// set of the four-float and one-float case yields 0x30100.
			static const uint32_t SET_CODES[5] = { 0, 0x30100, 0x100, 0x10100, 0x20100 };
			EXPECT_EQ( f.GetTexCoordFVF( j ), present ? SET_CODES[c.dimensions[j]] : 0u ) << "set " << j;
		}
		for ( int w = 0; w < 5; w++ ) {
			EXPECT_EQ( f.element[F::ELEMENT_WEIGHT1 + w], -1 );
		}
		EXPECT_EQ( f.element[F::ELEMENT_INDICES], -1 );
	}
}

// Weights and indices share element 0 with the position. For 0x100E with a normal, four weights
// start at 12, the indices are at 28, the normal follows at 32, and the stride is 44.
TEST( VertexFormatTest, BlendWeightsAndIndicesBelongToTheFirstElement ) {
	const struct {
		uint32_t fvf;
		uint32_t stride;
		int		 weights; // plain weights
		int32_t	 indices; // offset, -1 when absent
		// Bit 0x1000 survives in the element's code only where indices exist; with a single blend
		// value it is dropped, so 0x1006 becomes 0x006.
		uint32_t element0;
	} cases[] = {
		{ 0x006, 16, 1, -1, 0x006 },
		{ 0x006 | 0x1000, 16, 1, -1, 0x006 }, // one value: a weight, never indices
		{ 0x008 | 0x1000, 20, 1, 16, 0x1008 },
		{ 0x00A, 24, 3, -1, 0x00A },
		{ 0x00A | 0x1000, 24, 2, 20, 0x100A },
		{ 0x00E | 0x1000 | 0x010, 44, 4, 28, 0x100E },
	};
	for ( const auto &c : cases ) {
		SCOPED_TRACE( c.fvf );
		F f;
		f.Init( c.fvf );
		EXPECT_EQ( f.stride, c.stride );
		for ( int w = 0; w < 5; w++ ) {
			EXPECT_EQ( f.element[F::ELEMENT_WEIGHT1 + w], w < c.weights ? 0 : -1 ) << w;
			EXPECT_EQ( f.weightOffset[w], w < c.weights ? 12u + 4u * w : 0u ) << w;
		}
		EXPECT_EQ( f.element[F::ELEMENT_INDICES], c.indices < 0 ? -1 : 0 );
		EXPECT_EQ( f.indicesOffset, c.indices < 0 ? 0u : (uint32_t)c.indices );
		EXPECT_EQ( f.elementFVF[0], c.element0 );
	}
	// Clear and a new Init forget everything of the last code
	F f;
	f.Init( 0x2D2 );
	f.Clear();
	EXPECT_EQ( f.stride, 0u );
	EXPECT_EQ( f.elementCount, 0u );
	EXPECT_EQ( f.element[F::ELEMENT_NORMAL], -1 );
	EXPECT_EQ( f.specularOffset, 0u );
	// Init runs twice without Clear in between. The first code fills six elements and the second
	// only one, so anything left in element 5 or texture set 1 would be stale.
	f.Init( 0x2D2 );
	f.Init( 0x002 );
	EXPECT_EQ( f.element[F::ELEMENT_TEXCOORD0 + 1], -1 );
	EXPECT_EQ( f.elementFVF[5], 0u );
}

// The size code for one float is 3, which contains the bits for three floats (1) and for four
// floats (2). That is why the one-float set also answers true to both of those queries, while its
// dimension and byte size are exact.
TEST( VertexFormatTest, SizeQueriesOfAOneFloatSetOverlap ) {
	F f;
	f.Init( 0x30000 | 0x10000 << 2 | 0x20000 << 4 | 0x402 ); // sets of 1, 3, 4 and 2 floats
	const struct {
		bool size1, size2, size3, size4;
	} expected[] = { { true, false, true, true },
					 { false, false, true, false },
					 { false, false, false, true },
					 { false, true, false, false },
					 { false, false, false, false } }; // set 4 does not exist
	// The two-float size has code 0, which a missing set has as well. Set 4 must still answer
	// false, so the query has to look at the set count too.
	for ( uint32_t j = 0; j < 5; j++ ) {
		EXPECT_EQ( f.IsTexCoordSize1( j ), expected[j].size1 ) << j;
		EXPECT_EQ( f.IsTexCoordSize2( j ), expected[j].size2 ) << j;
		EXPECT_EQ( f.IsTexCoordSize3( j ), expected[j].size3 ) << j;
		EXPECT_EQ( f.IsTexCoordSize4( j ), expected[j].size4 ) << j;
	}
	EXPECT_EQ( f.texCoordDimension[0], 1u );
	EXPECT_EQ( f.GetTexCoordSize( 0 ), 4u );
	EXPECT_EQ( f.GetTexCoordSize( 3 ), 8u );
	EXPECT_EQ( f.GetTexCoordFVF( 2 ), 0x20100u );
	EXPECT_EQ( f.stride, 12u + 4u + 12u + 16u + 8u );
	// An index far past the eight sets gives 0 or false.
	EXPECT_EQ( f.GetTexCoordSize( 99 ), 0u );
	EXPECT_FALSE( f.HasTexCoords( 99 ) );
}

// Declarations are created through the rasterizer, so it has to be started before the test body.
class VertexFormatDeclarationTest : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		ASSERT_TRUE( Start() );
	}
};

// A vertex split into one stream per element: one element per stream, texture set j at usage index j.
TEST_F( VertexFormatDeclarationTest, PerElementCodesGiveOneElementPerStream ) {
	// The second code has three sets, of three, three and two floats, and the third code has a
	// single one-float set, so the three codes together cover sets of one, two and three floats.
	for ( uint32_t fvf : { 0x2D2u, 0x10102u | 0x200u | 0x40000u, 0x30102u } ) {
		SCOPED_TRACE( fvf );
		F f;
		f.Init( fvf );
		// No count is passed to Create, so the unused entries have to be 0. The size check below
		// confirms that they add no elements.
		uint32_t codes[17] = {};
		for ( uint32_t e = 0; e < f.elementCount; e++ ) {
			codes[e] = f.elementFVF[e];
		}
		Q_VertexDeclaration decl;
		ASSERT_TRUE( decl.Create( codes ) );
		const std::vector<D3DVERTEXELEMENT9> &elements = decl.GetDeclaration()->GetElements();
		ASSERT_EQ( elements.size(), f.elementCount );
		uint32_t set = 0;
		for ( uint32_t e = 0; e < f.elementCount; e++ ) {
			EXPECT_EQ( elements[e].Stream, e );
			EXPECT_EQ( elements[e].Offset, 0u );
			if ( elements[e].Usage == D3DDECLUSAGE_TEXCOORD ) {
				// Each code describes its set as if it were the only one, so the usage index has
				// to come from counting the sets over the streams.
				EXPECT_EQ( elements[e].UsageIndex, set );
				const uint8_t types[5] = { 0, D3DDECLTYPE_FLOAT1, D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3,
										   D3DDECLTYPE_FLOAT4 };
				EXPECT_EQ( elements[e].Type, types[f.texCoordDimension[set]] );
				set++;
			}
		}
		// Bits 8 to 11 of the code hold the number of sets, for example 2 in 0x2D2. This catches a
		// set that was declared with another usage and skipped above.
		EXPECT_EQ( set, ( fvf >> 8 ) & 0xF );
		decl.Kill();
	}
}

} // namespace
