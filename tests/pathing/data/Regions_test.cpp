// Region sections and bit grids as the level file holds them: round trips, lookups and refused input.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/Q_ByteReader.h"
#include "pathing/data/BitGrid.h"
#include "pathing/data/PathingTerrain.h"
#include "pathing/data/Regions.h"
#include "tools/PathingWriter.h"

namespace {

// A 4 × 2 map of cell size 2: region 0 covers columns 0-1, region 1 column 2 of row 0, column 3 is no region;
// row 1 is region 1 throughout. Metaregion 0 holds both.
RegionsForm SmallForm( int32_t version ) {
	RegionsForm form;
	form.version = version;
	form.headerValue1 = 7;
	form.headerValue2 = 9;
	RegionForm a;
	a.id = 0;
	a.metaRegionId = 0;
	a.position[0] = 2.0f;
	a.colour = 0xff112233u;
	a.regionValue = 2;
	// Bounds are inclusive: columns 0 to 1.
	a.maxX = 1;
	a.roadblockId = 4;
	RegionNeighbourForm n;
	n.neighbourId = 1;
	n.neighbourValue = -3;
	n.extra = { 5, 6 };
	n.crossingValue = 11;
	n.x1 = 4.0f;
	n.y1 = 0.0f;
	n.x2 = 4.0f;
	n.y2 = 2.0f;
	a.neighbours.push_back( n );
	RegionForm b;
	b.id = 1;
	b.metaRegionId = 0;
	b.minX = 2;
	b.maxX = 3;
	b.maxY = 1;
	// The same record is reused for the way back. Its crossing runs along x = 4 from y = 0 to 2,
	// the line between columns 1 and 2. Clearing the extras gives one neighbour with two and one
	// with none.
	n.neighbourId = 0;
	n.extra.clear();
	b.neighbours.push_back( n );
	form.regions = { a, b };
	MetaRegionForm m;
	m.id = 0;
	m.value = 42;
	m.members = { 0, 1 };
	form.metaRegions = { m };
	form.cellMapHeader = 3;
	// Each run is a region id and a length, and the lengths of a row must add up to the 4 columns:
	// 2 + 1 + 1 in the first row, 4 in the second.
	form.rows = { { { 0, 2 }, { 1, 1 }, { 0xffff, 1 } }, { { 1, 4 } } };
	return form;
}

// The regions are given a pointer to the terrain beside them, so the terrain is declared first and
// outlives them.
struct Loaded {
	PathingTerrain terrain = PathingTerrain::Make( 4, 2, 2.0f );
	Regions		   regions;
	bool		   ok = false;
	uint64_t	   left = 0;
};

void Load( const ByteSink &sink, Loaded &out ) {
	Q_ByteReader reader( sink.bytes.data(), static_cast<uint32_t>( sink.bytes.size() ) );
	// Must be set before loading, since the rows are checked against the terrain's size.
	out.regions.SetTerrain( &out.terrain );
	out.ok = out.regions.Load( reader );
	out.left = reader.GetRemaining();
}

TEST( RegionsTest, BothVersionsReadEveryField ) {
	for ( int32_t version : { 100, 101 } ) {
		SCOPED_TRACE( version );
		RegionsForm form = SmallForm( version );
		form.matrices = true;
		// One metaregion makes each matrix 1 × 1, a single bit. The two differ so that swapping
		// them would be noticed.
		form.matrixA = { 1 };
		form.matrixB = { 0 };
		ByteSink sink;
		WriteRegions( sink, form );
		Loaded l;
		Load( sink, l );
		ASSERT_TRUE( l.ok );
		// No bytes may remain, which shows that the whole section was consumed in either version.
		EXPECT_EQ( 0u, l.left );
		EXPECT_EQ( 2u, l.regions.GetRegionCount() );
		EXPECT_EQ( 1u, l.regions.GetMetaRegionCount() );
		EXPECT_EQ( 7, l.regions.GetHeaderValue1() );
		const Region &a = *l.regions.GetRegion( 0 );
		EXPECT_EQ( 0xff112233u, a.colour );
		EXPECT_EQ( 4, a.roadblockId );
		EXPECT_EQ( 2.0f, a.position.x );
		ASSERT_EQ( 1u, a.neighbourCount );
		EXPECT_EQ( 1, a.neighbours[0].neighbourId );
		// A negative value checks that the field is read as signed.
		EXPECT_EQ( -3, a.neighbours[0].neighbourValue );
		ASSERT_EQ( 2u, a.neighbours[0].extraCount );
		EXPECT_EQ( 6, a.neighbours[0].extra[1] );
		EXPECT_EQ( 11, a.crossings[0].crossingValue );
		EXPECT_EQ( 2.0f, a.crossings[0].y2 );
		// the metaregion record stores its member count before its value
		const MetaRegion &m = *l.regions.GetMetaRegion( 0 );
		EXPECT_EQ( 42, m.value );
		ASSERT_EQ( 2u, m.memberCount );
		EXPECT_EQ( 1, m.members[1] );
		EXPECT_TRUE( l.regions.HasMatrices() );
		EXPECT_TRUE( l.regions.GetMatrixA().GetBit( 0 ) );
		EXPECT_FALSE( l.regions.GetMatrixB().GetBit( 0 ) );
		EXPECT_EQ( 3, l.regions.GetCellMap().GetHeaderValue() );
	}
}

TEST( RegionsTest, CellLookupAnswersNoRegionOffTheMap ) {
	ByteSink sink;
	WriteRegions( sink, SmallForm( 101 ) );
	Loaded l;
	Load( sink, l );
	ASSERT_TRUE( l.ok );
	const RegionCellMap &map = l.regions.GetCellMap();
	struct Case {
		float	 x, y;
		uint16_t id;
	};
	// A coordinate divided by the cell size 2 gives the cell: x = 3.9 is column 1 in region 0, x =
	// 4 is column 2 in region 1, and x = 6.5 is column 3 without a region. Negative values must
	// not be rounded into column or row 0.
	const Case cases[] = {
		{ 0.5f, 0.5f, 0 }, { 3.9f, 1.0f, 0 }, { 4.0f, 1.0f, 1 }, { 6.5f, 1.0f, 0xffff }, { 1.0f, 3.0f, 1 }, { 8.0f, 1.0f, 0xffff }, // x = map width: one column past the runs
		{ 1.0f, 4.0f, 0xffff },																										// y = map height: past the rows
		{ 100.0f, 100.0f, 0xffff },
		{ -5.0f, 1.0f, 0xffff },
		{ 1.0f, -5.0f, 0xffff }
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( c.id, map.Lookup( l.terrain, c.x, c.y ) ) << c.x << ", " << c.y;
	}
}

TEST( RegionsTest, GridLinesRetryHalfACellAway ) {
	// 4 × 4 cells of size 2; only cell (1, 1) is region 0, cell (3, 0) region 1.
	RegionsForm form = SmallForm( 100 );
	form.rows = { { { 0xffff, 3 }, { 1, 1 } }, { { 0xffff, 1 }, { 0, 1 }, { 0xffff, 2 } }, { { 0xffff, 4 } }, { { 0xffff, 4 } } };
	ByteSink sink;
	WriteRegions( sink, form );
	Loaded l;
	// The default terrain has 2 rows and would refuse these 4, so it is replaced before the load.
	l.terrain = PathingTerrain::Make( 4, 4, 2.0f );
	Load( sink, l );
	ASSERT_TRUE( l.ok );
	struct Case {
		float		x, y;
		uint16_t	id;
		const char *why;
	};
	// A retry moves by 1, half of the cell size 2. From the corner (4, 4) the lower-left try is
	// (3, 3) in cell (1, 1); from (2, 2) the upper-right try reaches the same point.
	const Case cases[] = {
		{ 4.0f, 4.0f, 0, "corner: lower-left try finds cell (1, 1)" },
		{ 2.0f, 2.0f, 0, "corner: upper-right try" },
		{ 4.0f, 3.0f, 0, "vertical line: left first" },
		{ 2.0f, 3.0f, 0, "vertical line: right" },
		{ 3.0f, 4.0f, 0, "horizontal line: below first" },
		{ 3.0f, 2.0f, 0, "horizontal line: below has none, above has region 0" },
		{ 5.5f, 5.5f, 0xffff, "off the lines in no region: no retries" },
		{ 8.0f, 1.0f, 1, "far edge x = map width: no right try, the left one finds region 1" },
		{ 9.0f, 1.0f, 0xffff, "past the map: no cell, the retries too lie outside" },
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( c.id, l.regions.GetRegionAt( c.x, c.y ) ) << c.why;
	}
	// (6, 2): the corner tries lower-left (5, 1) no region, upper-left (5, 3) none, lower-right (7, 1) region 1
	EXPECT_EQ( 1, l.regions.GetRegionAt( 6.0f, 2.0f ) );
}

// Each change spoils one thing in a form that otherwise loads, so a refusal can be traced to the
// rule named in its row.
TEST( RegionsTest, RefusedSectionsLeaveNothingLoaded ) {
	struct Case {
		const char							*name;
		std::function<void( RegionsForm & )> change;
	};
	// The values sit just past their limits: neighbour 2 of two regions, metaregion 1 of one, runs
	// of 3 and 5 for 4 columns, and 2 matrix bits where one metaregion needs 1.
	const Case cases[] = {
		{ "header value 0", []( RegionsForm &f ) { f.headerValue2 = 0; } },
		{ "id other than its index", []( RegionsForm &f ) { f.regions[1].id = 5; } },
		{ "neighbour out of range", []( RegionsForm &f ) { f.regions[0].neighbours[0].neighbourId = 2; } },
		{ "negative neighbour", []( RegionsForm &f ) { f.regions[0].neighbours[0].neighbourId = -1; } },
		{ "metaregion out of range", []( RegionsForm &f ) { f.regions[1].metaRegionId = 1; } },
		{ "row count other than the terrain's", []( RegionsForm &f ) { f.rows.pop_back(); } },
		{ "runs short of the columns", []( RegionsForm &f ) { f.rows[1][0].length = 3; } },
		{ "runs past the columns", []( RegionsForm &f ) { f.rows[1][0].length = 5; } },
		{ "matrix not M² bits", []( RegionsForm &f ) {
			 f.matrices = true;
			 f.matrixA = { 1, 0 };
			 f.matrixB = { 1, 0 };
		 } },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		RegionsForm form = SmallForm( 101 );
		c.change( form );
		ByteSink sink;
		WriteRegions( sink, form );
		Loaded l;
		Load( sink, l );
		EXPECT_FALSE( l.ok );
		// Regions are stored ahead of the rows, so a bad row is found after they were read; they
		// must be dropped again.
		EXPECT_EQ( 0u, l.regions.GetRegionCount() );
		EXPECT_EQ( 0u, l.regions.GetMetaRegionCount() );
		EXPECT_EQ( 0u, l.regions.GetCellMap().GetRowCount() );
	}
}

TEST( RegionsTest, CountsAndSizesAreCheckedAgainstTheBytes ) {
	ByteSink good;
	WriteRegions( good, SmallForm( 101 ) );
	// Every truncation fails cleanly.
	for ( size_t cut = 0; cut < good.bytes.size(); cut++ ) {
		ByteSink part;
		part.bytes.assign( good.bytes.begin(), good.bytes.begin() + static_cast<long>( cut ) );
		Loaded l;
		Load( part, l );
		EXPECT_FALSE( l.ok ) << cut;
	}
	struct Patch {
		const char *name;
		size_t		offset;
		uint32_t	value;
	};
	const size_t rowSizes = good.bytes.size() - 5 * 4 - 4 * 2; // the two row sizes before five runs
	// The region count is at offset 12, the metaregion count at 16, and the first region record
	// starts at 20 with its neighbour count 12 bytes in. The row size 0xfffffff0 is a multiple of
	// 4, so only the check against the remaining bytes can refuse it.
	const Patch	 patches[] = {
		 { "65535 regions", 12, 65535 },
		 { "region count past the bytes", 12, 1000 },
		 { "metaregion count past the bytes", 16, 0x10000000 },
		 { "neighbour count past the bytes", 20 + 12, 0x7fffffff },
		 { "row size not a multiple of 4", rowSizes, 10 },
		 { "row size past the bytes", rowSizes + 4, 0xfffffff0 },
	};
	for ( const Patch &p : patches ) {
		SCOPED_TRACE( p.name );
		// Each patch works on a fresh copy, so the damage does not add up.
		ByteSink bad = good;
		bad.PatchU32( p.offset, p.value );
		Loaded l;
		Load( bad, l );
		EXPECT_FALSE( l.ok );
		EXPECT_EQ( 0u, l.regions.GetRegionCount() );
	}
	// No terrain: the cell map cannot be checked, so the section is refused.
	Regions		 regions;
	Q_ByteReader reader( good.bytes.data(), static_cast<uint32_t>( good.bytes.size() ) );
	EXPECT_FALSE( regions.Load( reader ) );
}

// An unknown version ends the process with code 1, unlike other bad input, where Load returns
// false.
TEST( RegionsDeathTest, UnknownVersionsAreFatal ) {
	struct Case {
		const char							*message;
		std::function<void( RegionsForm & )> change;
	};
	// The messages are regular expressions, hence the escaped brackets. Records carry versions of
	// their own: 101 is accepted for the section but fatal for a single region.
	const Case cases[] = {
		{ "Invalid version in Regions::Load\\(\\)", []( RegionsForm &f ) { f.version = 102; } },
		{ "Invalid version in Region::Load\\(\\)", []( RegionsForm &f ) { f.regions[1].version = 101; } },
		{ "Invalid version in MetaRegion::Load\\(\\)", []( RegionsForm &f ) { f.metaRegions[0].version = 99; } },
	};
	for ( const Case &c : cases ) {
		RegionsForm form = SmallForm( 101 );
		c.change( form );
		ByteSink sink;
		WriteRegions( sink, form );
		// The statement runs in a child process, so the exit does not end the test run.
		EXPECT_EXIT( {
			Loaded l;
			Load( sink, l );
		},
					 ::testing::ExitedWithCode( 1 ), c.message );
	}
}

TEST( RegionsTest, CellMapCopyIsDeep ) {
	ByteSink sink;
	WriteRegions( sink, SmallForm( 101 ) );
	Loaded l;
	Load( sink, l );
	ASSERT_TRUE( l.ok );
	RegionCellMap copy;
	copy.CopyFrom( l.regions.GetCellMap() );
	// Emptying the source first would break a copy that still shared its runs.
	l.regions.Reset();
	// The point (4.5, 0.5) lies in column 2 of row 0, which is region 1.
	EXPECT_EQ( 1, copy.Lookup( l.terrain, 4.5f, 0.5f ) );
	EXPECT_EQ( 3, copy.GetHeaderValue() );
}

TEST( BitGridTest, ReadsRowMajorAndRefusesMismatches ) {
	std::vector<uint8_t> bits( 6 * 3, 0 );
	// Row-major index: column 4 of row 1 in a grid 6 wide is 4 + 6 = 10.
	bits[4 + 1 * 6] = 1;
	ByteSink sink;
	WriteBitGrid( sink, 6, 3, bits );
	{
		BitGrid		 grid;
		Q_ByteReader reader( sink.bytes.data(), static_cast<uint32_t>( sink.bytes.size() ) );
		ASSERT_TRUE( grid.Read( reader, 6, 3 ) );
		EXPECT_TRUE( grid.TestBit( 4, 1 ) );
		EXPECT_FALSE( grid.TestBit( 1, 4 ) );
		// Column 6 of row 1 would give index 12, which is column 0 of row 2, so the column needs
		// its own range check.
		EXPECT_FALSE( grid.TestBit( 6, 1 ) ); // outside
	}
	struct Case {
		const char *name;
		size_t		offset;
		uint32_t	value;
		uint32_t	width, height;
	};
	// The grid has 6 × 3 = 18 bits, so 17 is a wrong bit count and 19 too many set bits. The first
	// row patches in the width already there and asks for 5 instead; the last rewrites the correct
	// 18, leaving the removed byte as the only damage.
	const Case cases[] = {
		{ "sizes other than the terrain's", 0, 6, 5, 3 },
		{ "bit count other than width × height", 12, 17, 6, 3 },
		{ "set count above the bit count", 8, 19, 6, 3 },
		{ "words missing", 12, 6 * 3, 6, 3 }, // cut below
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		ByteSink bad = sink;
		bad.PatchU32( c.offset, c.value );
		if ( std::string( c.name ) == "words missing" ) {
			bad.bytes.resize( bad.bytes.size() - 1 );
		}
		BitGrid		 grid;
		Q_ByteReader reader( bad.bytes.data(), static_cast<uint32_t>( bad.bytes.size() ) );
		EXPECT_FALSE( grid.Read( reader, c.width, c.height ) );
		// A refused grid has no size, so later bit tests find nothing inside it.
		EXPECT_EQ( 0u, grid.GetWidth() );
	}
}

} // namespace
