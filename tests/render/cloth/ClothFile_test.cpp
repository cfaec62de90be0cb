/*
 * Checks that cloth files of versions 100, 101 and 102 load into one row-major node grid, and that
 * damaged files are refused. Each test builds a form in memory, alters it where needed, and has
 * the fixture turn it into bytes and read it back into a single cloth. The fixture clears that
 * cloth before every read, so pointers taken from it must not be used after the next one.
 */
#include "tests/render/cloth/ClothFixture.h"

#include <functional>
#include <string>

namespace {

// The form is built first and its version replaced afterwards, so the three versions start from
// the same grid with a spacing of 0.5.
ClothForm Grid( int32_t version, uint16_t columns, uint16_t rows ) {
	ClothForm form = MakeBannerCloth( columns, rows, 0.5f, true );
	form.version = version;
	return form;
}

TEST_F( ClothFileTest, TheThreeVersionsGiveTheSameRowMajorCloth ) {
	for ( int32_t version : { 100, 101, 102 } ) {
		SCOPED_TRACE( version );
		ClothForm form = Grid( version, 4, 3 );
		form.uvAnimations[0] = 7;
		ASSERT_TRUE( Read( form ) );
		ASSERT_EQ( cloth.particleCount, 12u );
		// For 4 columns and 3 rows this is 2 * (24 + 3 + 4 - 6) = 50 strip indices, front and back
		// together.
		EXPECT_EQ( cloth.indexCount, 2u * ( 2u * 12u + 3u + 4u - 6u ) );
		for ( uint32_t i = 0; i < 12; i++ ) {
			// Nodes run along the rows: node 5 is row 1, column 1.
			const uint32_t row = i / 4, column = i % 4;
			// Vertices run down the columns instead, so node 5 has vertex 1 * 3 + 1 = 4. Mixing up
			// the two orders still gives numbers in range, which is why every node is checked.
			EXPECT_EQ( cloth.nodes[i].vertexIndex, column * 3 + row ) << "node " << i;
			EXPECT_FLOAT_EQ( cloth.particles[i].position.x, 0.5f * static_cast<float>( column ) );
			// Links at the grid's border are null and do not wrap to the next row: node 3 has no
			// right neighbour although node 4 exists.
			EXPECT_EQ( cloth.nodes[i].right, column < 3 ? &cloth.nodes[i + 1] : nullptr );
			EXPECT_EQ( cloth.nodes[i].down, row < 2 ? &cloth.nodes[i + 4] : nullptr );
			EXPECT_EQ( cloth.nodes[i].up, row > 0 ? &cloth.nodes[i - 4] : nullptr );
			EXPECT_EQ( cloth.nodes[i].left, column > 0 ? &cloth.nodes[i - 1] : nullptr );
		}
		ASSERT_EQ( cloth.springs.size(), form.springs.size() );
		for ( size_t s = 0; s < form.springs.size(); s++ ) {
			// The form names spring ends by row-major node for all three versions, so the same
			// number must lead to the same node whatever order the file stores.
			EXPECT_EQ( cloth.springs[s].a, &cloth.nodes[form.springs[s].a] );
			EXPECT_EQ( cloth.springs[s].b, &cloth.nodes[form.springs[s].b] );
			EXPECT_EQ( cloth.springs[s].enabled, 1 );
		}
		ASSERT_EQ( cloth.pins.size(), 3u );
		// Node 8 is row 2, column 0 in a grid of 4 columns.
		EXPECT_EQ( cloth.pins[2].node, 8u );
		EXPECT_EQ( cloth.uvIndex[0], 7 );
		EXPECT_EQ( cloth.uvIndex[1], version == 100 ? -1 : -1 );
		EXPECT_EQ( cloth.settings.rows, 3 );
		EXPECT_EQ( cloth.settings.columns, 4 );
	}
}

TEST_F( ClothFileTest, IndexConversionsOfTheWorkedExamples ) {
	// version 102, 3 columns and 2 rows: column-major index 4 (column 2, row 0) is node 2
	ClothForm small = Grid( 102, 3, 2 );
	// Column-major 4 comes from column 2 * 2 rows + row 0; row-major, the same place is 0 * 3 + 2
	// = 2.
	small.springs = { { 0, 0, 2, 1.0f, 1.0f, 0.0f } };
	ASSERT_TRUE( Read( small ) );
	EXPECT_EQ( cloth.springs[0].b, &cloth.nodes[2] );

	// version 100, 9 x 9: 348 indices whatever the header says
	ClothForm big = Grid( 100, 9, 9 );
	// A wrong count on purpose: the reader must work out 2 * (162 + 9 + 9 - 6) = 348 from the
	// grid.
	big.indexCount = 12;
	ASSERT_TRUE( Read( big ) );
	EXPECT_EQ( cloth.indexCount, 348u );

	// version 100, 4 columns and 3 rows: the stored vertex index 10 (row 2, column 2) becomes 8
	ASSERT_TRUE( Read( Grid( 100, 4, 3 ) ) );
	EXPECT_EQ( cloth.nodes[10].vertexIndex, 8u );

	// version 102 with a header count that is not the grid's: the grid's count
	ClothForm odd = Grid( 102, 3, 3 );
	odd.indexCount = 40000;
	ASSERT_TRUE( Read( odd ) );
	EXPECT_EQ( cloth.indexCount, 36u );
}

TEST_F( ClothFileTest, RefusedFilesLeaveNothingAfterTheClear ) {
	struct Case {
		const char						  *name;
		// Damages a good 4 by 3 form just before it is written. Such a grid has nodes 0 to 11, so
		// 12 is the first index out of range.
		std::function<void( ClothForm & )> spoil;
		// The version the form starts with. It decides which index order the reader has to check,
		// hence the paired row-major and column-major cases.
		int32_t							   version;
	};
	const Case cases[] = {
		{ "version 103", []( ClothForm &f ) { f.version = 103; }, 102 },
		{ "version 99", []( ClothForm &f ) { f.version = 99; }, 102 },
		{ "one row", []( ClothForm &f ) { f.rows = 1; }, 102 },
		{ "one column", []( ClothForm &f ) { f.columns = 1; }, 100 },
		{ "no rows at all", []( ClothForm &f ) { f.rows = 0; }, 101 },
		{ "fewer nodes than the grid", []( ClothForm &f ) { f.nodes.pop_back(); }, 102 },
		{ "more nodes than the grid", []( ClothForm &f ) { f.nodes.push_back( f.nodes[0] ); }, 100 },
		{ "a vertex index twice", []( ClothForm &f ) { f.rawVertexIndexes = { 1, 1 }; }, 102 },
		{ "a vertex index past N", []( ClothForm &f ) { f.rawVertexIndexes = { 12 }; }, 102 },
		{ "a row-major vertex index past N", []( ClothForm &f ) { f.rawVertexIndexes = { 40 }; }, 100 },
		{ "a link past N", []( ClothForm &f ) { f.rawLinks = { 0xFFFF, 12 }; }, 101 },
		{ "a spring end past N", []( ClothForm &f ) { f.springs[0].b = 12; }, 100 },
		{ "a column-major spring end past N", []( ClothForm &f ) { f.springs[0].b = 12; }, 102 },
		{ "a pin past N", []( ClothForm &f ) { f.pins[0] = 12; }, 101 },
		{ "a column-major pin past N", []( ClothForm &f ) { f.pins[0] = 12; }, 102 },
		{ "a node count the bytes cannot hold", []( ClothForm &f ) { f.rawNodeCount = 1000; }, 102 },
		{ "a node count above 32768", []( ClothForm &f ) { f.rawNodeCount = 40000; }, 100 },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		ClothForm form = Grid( c.version, 4, 3 );
		c.spoil( form );
		EXPECT_FALSE( Read( form ) );
		// A refused read may stop partway, so the state is checked after Clear and not straight
		// after the failure.
		cloth.Clear();
		// A cleared count is NONE, not 0.
		EXPECT_EQ( cloth.particleCount, Q_Cloth::NONE );
		EXPECT_EQ( cloth.springCount, Q_Cloth::NONE );
		EXPECT_TRUE( cloth.pins.empty() );
		EXPECT_TRUE( cloth.nodes.empty() );
		EXPECT_EQ( cloth.GetMaterial(), nullptr );
	}
	// every cut of a good file is refused
	const std::vector<uint8_t> whole = ClothBytes( Grid( 102, 3, 2 ) );
	// Cuts fall at 0, 7, 14 and so on, below the full size, so the first one is an empty file.
	for ( size_t cut = 0; cut < whole.size(); cut += 7 ) {
		EXPECT_FALSE( Read( std::vector<uint8_t>( whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>( cut ) ) ) ) << cut;
	}
}

TEST_F( ClothFileTest, MaterialsOfTheVersions ) {
	// 100: a default material whose stage 0 modulates the texture by the diffuse colour
	ASSERT_TRUE( Read( Grid( 100, 3, 3 ) ) );
	const Q_Material *m = cloth.GetMaterial();
	ASSERT_NE( m, nullptr );
	EXPECT_EQ( m->stages[0].colorOp, gfx::D3DTOP_MODULATE );
	EXPECT_EQ( m->stages[0].colorArg1, gfx::D3DTA_TEXTURE );
	EXPECT_EQ( m->stages[0].colorArg2, gfx::D3DTA_DIFFUSE );
	EXPECT_EQ( m->diffuseSource, gfx::D3DMCS_MATERIAL );
	// 101 and 102 with entry 0: none until the finish applies the default one
	for ( int32_t version : { 101, 102 } ) {
		// Load also runs FinishLoad, which supplies the default material and sets loaded.
		ASSERT_TRUE( Load( Grid( version, 3, 3 ) ) );
		EXPECT_NE( cloth.GetMaterial(), nullptr );
		EXPECT_EQ( cloth.loaded, 1 );
	}
	// 102 naming an entry that cannot be loaded (no materials archive) is refused
	ClothForm named = Grid( 102, 3, 3 );
	named.materialEntry = 3;
	EXPECT_FALSE( Read( named ) );
}

} // namespace
