#include <vector>

#include <gtest/gtest.h>

#include "database/StartupLists.h"
#include "database/StatsScreenAwards.h"
#include "tests/database/DbFixture.h"

namespace {

std::vector<int32_t> Items( StartupList &list ) {
	std::vector<int32_t> items;
	for ( int32_t *item = list.GetFirst(); item != nullptr; item = list.GetNext() ) {
		items.push_back( *item );
	}
	return items;
}

typedef std::vector<int32_t> Rows;

bool LoadSources( DbFixture &db, const std::map<int, DbCsvTable> &sources ) {
	db.Build( sources );
	Q_String	   path;
	std::u16string wide;
	DbUtf8ToUtf16( db.MainPath(), wide );
	path.AssignWide( wide.c_str() );
	return DatLoader::Load( path );
}

} // namespace

TEST( StartupLists, NeedTheDatabase ) {
	DatLoader::Unload();
	EXPECT_FALSE( BuildStartupLists() );
	EXPECT_TRUE( g_ExperiencedUnitTypes.IsEmpty() );
}

// Sides other than 1 and 2, absent rows, producers that do not produce, techniques
// of side-0 buildings and indexes that name no row.
TEST( StartupLists, EdgeRows ) {
	DbFixture db;
	ASSERT_TRUE( LoadSources( db, {
									  { 24, DbTestCsv( "id,present,field8,field15,field70\n"
													   "0,1,3,1,1\n"	  // side 3, experienced: only the side-less list
													   "1,1,0,0,1\n"	  // side 0: nowhere
													   "2,0\n"			  // absent
													   "3,1,2,0,1\n" ) }, // side 2, grouped
									  { 25, DbTestCsv( "id,present,field5,field37,field40,field56,field57,field58,field59,field60,field61\n"
													   "0,1,2,0,0,3,-1,-1,-1,-1,-1\n"  // trains a grouped type but does not produce
													   "1,1,2,1,1,-1,500,-1,-1,-1,3\n" // produces; 500 names no row, 3 is grouped
													   "2,1,0,1,1,3,-1,-1,-1,-1,-1\n"  // side 0
													   "3,0\n" ) },
									  { 28, DbTestCsv( "id,present,field8\n"
													   "0,1,2\n"   // building of side 0: side-2 list
													   "1,1,-1\n"  // no building
													   "2,1,1\n"   // building of side 2
													   "3,1,900\n" // names no row: side-2 list
													   "4,0\n" ) },
								  } ) );
	ASSERT_TRUE( BuildStartupLists() );
	EXPECT_EQ( ( Rows{ 0 } ), Items( g_ExperiencedUnitTypes ) );
	EXPECT_EQ( ( Rows{} ), Items( g_SideUnitTypes[1] ) );
	EXPECT_EQ( ( Rows{ 3 } ), Items( g_SideUnitTypes[2] ) );
	EXPECT_EQ( ( Rows{ 3 } ), Items( g_SideGroupedUnitTypes[2] ) );
	EXPECT_EQ( ( Rows{} ), Items( g_SideExperiencedUnitTypes[2] ) );
	EXPECT_EQ( ( Rows{ 0, 1 } ), Items( g_SideBuildingTypes[2] ) );
	EXPECT_EQ( ( Rows{ 1 } ), Items( g_SideFoodDropOffTypes[2] ) );
	EXPECT_EQ( ( Rows{ 1 } ), Items( g_SideGroupedProducers[2] ) );
	EXPECT_EQ( ( Rows{} ), Items( g_SideBuildingTypes[1] ) );
	EXPECT_EQ( ( Rows{} ), Items( g_SideTechniqueTypes[1] ) );
	EXPECT_EQ( ( Rows{ 0, 2, 3 } ), Items( g_SideTechniqueTypes[2] ) );
	EXPECT_EQ( ( Rows{} ), Items( g_FoodSourceTypes ) );
	ResetStartupLists();
}

// A building that trains several grouped unit types is one producer: it is listed once.
TEST( StartupLists, AProducerOfTwoGroupedTypesIsListedOnce ) {
	DbFixture db;
	ASSERT_TRUE( LoadSources( db, {
									  { 24, DbTestCsv( "id,present,field8,field70\n"
													   "0,1,1,1\n"
													   "1,1,1,1\n"
													   "2,1,1,0\n" ) },
									  { 25, DbTestCsv( "id,present,field5,field37,field40,field56,field57,field58,field59,field60,field61\n"
													   "0,1,1,0,1,0,1,-1,-1,-1,-1\n"	   // trains grouped types 0 and 1
													   "1,1,1,0,1,2,-1,1,-1,0,-1\n"		   // an ungrouped type first, then 1 and 0
													   "2,1,1,0,1,2,-1,-1,-1,-1,-1\n" ) }, // only the ungrouped type
								  } ) );
	ASSERT_TRUE( BuildStartupLists() );
	EXPECT_EQ( ( Rows{ 0, 1 } ), Items( g_SideGroupedProducers[1] ) );
	ResetStartupLists();
}

// The statistics screen's checks of the award priorities.
TEST( StatsScreenAwardsDeathTest, BadPrioritiesAreFatal ) {
	// forked children share the parent's fixture folder, which the parent removes
	GTEST_FLAG_SET( death_test_style, "fast" );
	const struct {
		const char *csv;
		const char *message;
	} cases[] = {
		{ "id,present,value1\n0,1,1\n1,1,0\n", "you can't have a StatsScreenAwards entry with a priority less than 1" },
		{ "id,present,value1\n0,1,-4\n", "you can't have a StatsScreenAwards entry with a priority less than 1" },
		{ "id,present,value1\n0,1,2\n1,0\n2,1,3\n3,1,2\n", "two entries in StatsScreenAwards table have same priority!" },
	};
	for ( const auto &c : cases ) {
		DbFixture db;
		ASSERT_TRUE( LoadSources( db, { { 137, DbTestCsv( c.csv ) } } ) );
		EXPECT_EXIT( CheckStatsScreenAwards(), ::testing::ExitedWithCode( 1 ), std::string( "DATABASE error: " ) + c.message ) << c.csv;
	}
	// absent rows and rows past the table are not checked
	DbFixture db;
	ASSERT_TRUE( LoadSources( db, { { 137, DbTestCsv( "id,present,value1\n0,0\n1,1,1\n2,0\n3,1,2\n" ) } } ) );
	EXPECT_TRUE( CheckStatsScreenAwards() );
}
