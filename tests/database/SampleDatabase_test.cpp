/*
 * Builds a database from the folder of sample CSV files, loads it through the global loader and
 * checks what arrives. One test compares the loaded rows with the source cells, one checks chosen
 * rows and the links between tables, and one builds the startup lists of row indexes from the
 * loaded tables. The tables and the lists are globals, so the fixture loads before each test and
 * clears both afterwards.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "database/StartupLists.h"
#include "database/StatsScreenAwards.h"
#include "tests/database/DbFixture.h"

namespace {

// Turns a UTF-8 path into the engine's string by way of UTF-16, so characters outside ASCII
// survive.
Q_String Engine( const std::string &path ) {
	Q_String	   text;
	std::u16string wide;
	DbUtf8ToUtf16( path, wide );
	text.AssignWide( wide.c_str() );
	return text;
}

// Copies a list out by walking it to the null that ends it; an empty list gives an empty vector.
// GetNext takes no position, so the walk's place is kept in the list and two walks over one list
// must not be mixed.
std::vector<int32_t> Items( StartupList &list ) {
	std::vector<int32_t> items;
	for ( int32_t *item = list.GetFirst(); item != nullptr; item = list.GetNext() ) {
		items.push_back( *item );
	}
	return items;
}

// The expected lists below stand in parentheses because the preprocessor would otherwise split the
// macro argument at the commas inside the braces.
typedef std::vector<int32_t> Rows;

class SampleDatabase : public ::testing::Test {
protected:
	void SetUp() override {
		std::string error;
		// The file must be written before it can be loaded. A failed assertion here keeps the test
		// body from running, but TearDown still runs.
		ASSERT_TRUE( DbWriteDatabase( DbSampleFolder(), db.Folder() + "/Korvo.tzp", error ) ) << error;
		ASSERT_TRUE( DatLoader::Load( Engine( db.MainPath() ) ) );
	}
	void TearDown() override {
		ResetStartupLists();
		DatLoader::Unload();
	}
	DbFixture db;
};

} // namespace

// Every cell of every source file comes back from the loader as written.
TEST_F( SampleDatabase, RoundTripsFieldByField ) {
	int sourceTables = 0;
	for ( int t = 0; t < DB_NUM_TABLES; t++ ) {
		std::string text;
		// A table without a source file must come out of the loader with no rows.
		if ( !DbReadText( DbSampleFolder() + "/" + DbGetTableName( t ) + ".csv", text ) ) {
			EXPECT_EQ( 0u, g_DatabaseRowCounts[t] ) << t;
			continue;
		}
		sourceTables++;
		DbCsvTable	source;
		std::string error;
		ASSERT_TRUE( DbParseCsv( text, source, error ) ) << error;
		const DbRowSchema &schema = DbGetTableInfo( t ).Schema();
		// Fatal on purpose: the loop below indexes the loaded table by source row, so a smaller
		// table would be read past its end.
		ASSERT_EQ( source.rows.size(), g_DatabaseRowCounts[t] ) << DbGetTableName( t );
		for ( size_t r = 0; r < source.rows.size(); r++ ) {
			const std::vector<std::string> &cells = source.rows[r];
			DatabaseRecord				   *row = schema.RowAt( g_DatabaseTables[t], (uint32_t)r );
			int32_t							id = 0;
			ASSERT_TRUE( DbParseIntCell( cells[0], id ) );
			EXPECT_EQ( (uint32_t)id, row->id );
			EXPECT_EQ( cells[1] != "0", row->IsPresent() ) << DbGetTableName( t ) << " row " << r;
			// An absent row carries no values, so its id and present flag are the whole
			// comparison.
			if ( !row->IsPresent() ) {
				continue;
			}
			for ( int f = 0; f < schema.numFields; f++ ) {
				const DbField &field = schema.fields[f];
				std::string	   cell;
				// Finds the field's cell by column name, after id and present. If the column is
				// missing or the row is shorter than the header, the cell stays empty, which
				// stands for 0 or an empty string.
				for ( size_t c = 2; c < source.header.size() && c < cells.size(); c++ ) {
					if ( source.header[c] == field.name ) {
						cell = cells[c];
					}
				}
				const void		 *member = field.Address( row );
				const std::string where = std::string( DbGetTableName( t ) ) + " row " + std::to_string( r ) + " " + field.name;
				if ( field.kind == DbFieldKind::String ) {
					EXPECT_EQ( cell, DbTestText( *static_cast<const Q_String *>( member ) ) ) << where;
				} else if ( field.kind == DbFieldKind::Float ) {
					float expected;
					ASSERT_TRUE( DbParseFloatCell( cell, expected ) ) << where;
					// Compares the bits, as == would let -0.0 pass for 0.0.
					EXPECT_EQ( 0, std::memcmp( &expected, member, 4 ) ) << where;
				} else {
					int32_t expected;
					ASSERT_TRUE( DbParseIntCell( cell, expected ) ) << where;
					EXPECT_EQ( expected, *static_cast<const int32_t *>( member ) ) << where;
				}
			}
		}
	}
	// Without this floor the loop could skip table after table and pass without having compared a
	// cell.
	EXPECT_GE( sourceTables, 10 );
}

// What the sample gives the game: two sides, their types, weapons and the constants.
TEST_F( SampleDatabase, HoldsTheRowsTheGameWalks ) {
	EXPECT_FALSE( DatLoader::GetSideRecord( 0 )->IsPresent() );
	EXPECT_EQ( "Sunfolk", DbTestText( DatLoader::GetSideRecord( 1 )->field3 ) );
	EXPECT_EQ( "Nightkin", DbTestText( DatLoader::GetSideRecord( 2 )->field3 ) );
	const UnitTypeRecord *archer = DatLoader::GetUnitType( 2 );
	EXPECT_EQ( 1, archer->field8 );
	EXPECT_EQ( -1, archer->field50 );
	// The unit's field51 is an index into the weapon table, so this follows the link between the
	// two tables as well as the name.
	EXPECT_EQ( "Bow", DbTestText( DatLoader::GetWeaponType( archer->field51 )->field3 ) );
	EXPECT_FLOAT_EQ( 18.0f, DatLoader::GetWeaponType( archer->field51 )->field21 );
	const GameConstantsRecord *constants = DatLoader::GetGameConstants( 0 );
	ASSERT_TRUE( constants->IsPresent() );
	EXPECT_EQ( 800, constants->field15 );
	EXPECT_EQ( 200, constants->field34 );
	EXPECT_FLOAT_EQ( 1.25f, DbFloat( DatLoader::GetDifficultyLevel( 2 )->value1 ) );
	// the shared two-value class keeps 4-byte values; difficulty and handicap rows read them as float factors
	EXPECT_FLOAT_EQ( 0.75f, DbFloat( DatLoader::GetDifficultyLevel( 0 )->value2 ) );
	EXPECT_FLOAT_EQ( 0.9f, DbFloat( DatLoader::GetHandicap( 1 )->value1 ) );
	EXPECT_FLOAT_EQ( 0.8f, DbFloat( DatLoader::GetHandicap( 2 )->value2 ) );
	EXPECT_EQ( 1, DatLoader::GetPathCategory( 1 )->value3 );
	// A bad priority makes this check exit the process with code 1 instead of returning false, so
	// it would end the test program here.
	EXPECT_TRUE( CheckStatsScreenAwards() );
}

TEST_F( SampleDatabase, StartupLists ) {
	ASSERT_TRUE( BuildStartupLists() );
	// The numbers are row indexes of the unit type table, in ascending order.
	EXPECT_EQ( ( Rows{ 0, 1, 2, 3, 31, 39 } ), Items( g_SideUnitTypes[1] ) );	  // the summoned swordsman, then the settler
	EXPECT_EQ( ( Rows{ 4, 5, 6, 7, 11, 40, 50 } ), Items( g_SideUnitTypes[2] ) ); // the ram, the settler, then the herald last
	EXPECT_EQ( ( Rows{ 0, 39 } ), Items( g_SideGroupedUnitTypes[1] ) );
	EXPECT_EQ( ( Rows{ 4, 40 } ), Items( g_SideGroupedUnitTypes[2] ) );
	// This list has no side: it joins rows 3 and 7, which the two lists after it hold apart.
	EXPECT_EQ( ( Rows{ 3, 7 } ), Items( g_ExperiencedUnitTypes ) );
	EXPECT_EQ( ( Rows{ 3 } ), Items( g_SideExperiencedUnitTypes[1] ) );
	EXPECT_EQ( ( Rows{ 7 } ), Items( g_SideExperiencedUnitTypes[2] ) );
	EXPECT_EQ( ( Rows{ 0, 1, 2, 3, 6, 9, 10, 13, 14, 37, 39, 41 } ), Items( g_SideBuildingTypes[1] ) ); // the keep, the two houses, then the two catapults last
	EXPECT_EQ( ( Rows{ 4, 5, 7, 8, 12 } ), Items( g_SideBuildingTypes[2] ) );
	EXPECT_EQ( ( Rows{ 0, 2, 13 } ), Items( g_SideFoodDropOffTypes[1] ) );
	EXPECT_EQ( ( Rows{ 4, 8, 12 } ), Items( g_SideFoodDropOffTypes[2] ) );
	EXPECT_EQ( ( Rows{ 2 } ), Items( g_SideBuildingTypesB[1] ) );
	EXPECT_EQ( ( Rows{ 8 } ), Items( g_SideBuildingTypesB[2] ) );
	EXPECT_EQ( ( Rows{ 3, 10 } ), Items( g_SideBuildingTypesC[1] ) ); // the tower and its spire
	EXPECT_EQ( ( Rows{ 7 } ), Items( g_SideBuildingTypesC[2] ) );
	EXPECT_EQ( ( Rows{ 0, 13 } ), Items( g_SideGroupedProducers[1] ) );
	EXPECT_EQ( ( Rows{ 4, 12 } ), Items( g_SideGroupedProducers[2] ) );
	EXPECT_EQ( ( Rows{ 0, 5, 33, 34 } ), Items( g_FoodSourceTypes ) ); // the bush, the shoal and the food piles
	EXPECT_EQ( ( Rows{ 1, 286, 287 } ), Items( g_OreSourceTypes ) );   // the vein and the ore piles
	EXPECT_EQ( ( Rows{ 0, 1 } ), Items( g_SideTechniqueTypes[1] ) );
	EXPECT_EQ( ( Rows{ 2 } ), Items( g_SideTechniqueTypes[2] ) );
	// side 0 is never filled; every list is one fixed block
	EXPECT_TRUE( g_SideUnitTypes[0].IsEmpty() );
	EXPECT_EQ( 80u, g_SideUnitTypes[1].GetFirstBlockSize() );
	EXPECT_EQ( 0u, g_SideUnitTypes[1].GetLaterBlockSize() );
	EXPECT_EQ( 562u, g_FoodSourceTypes.GetFirstBlockSize() );
	EXPECT_EQ( 69u, g_SideTechniqueTypes[2].GetFirstBlockSize() );
	// building again gives the same lists
	ASSERT_TRUE( BuildStartupLists() );
	EXPECT_EQ( ( Rows{ 0, 1, 2, 3, 31, 39 } ), Items( g_SideUnitTypes[1] ) ); // the summoned swordsman, then the settler
	ResetStartupLists();
	EXPECT_TRUE( g_SideUnitTypes[1].IsEmpty() );
	// IsEmpty would also hold for a list that kept its memory; a block count of 0 shows that the
	// block is gone too.
	EXPECT_EQ( 0u, g_SideUnitTypes[1].GetBlockCount() );
}
