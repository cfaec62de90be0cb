// The class-version table of section 1 and the array counts of section 2.

#include <gtest/gtest.h>

#include "app/SavedClassVersions.h"
#include "base/Q_File.h"
#include "tests/persist/SaveFixture.h"

namespace {

// A memory file of the writer's bytes.
bool ReadTable( const SaveFileWriter &writer, SavedClassVersions &table ) {
	Q_File file;
	return file.OpenMemory( writer.sink.bytes.data(), static_cast<unsigned int>( writer.sink.bytes.size() ), false ) &&
		   table.Read( file );
}

// Groups and entries are numbered from 1. An entry that the table did not hold reads 0, so the sum
// is the number of missing entries.
int32_t CountZeroEntries( const SavedClassVersions &table ) {
	int32_t zeros = 0;
	for ( int32_t g = 1; g <= SavedClassVersions::NUM_GROUPS; g++ ) {
		for ( int32_t e = 1; e <= SavedClassVersions::GetGroupSize( g ); e++ ) {
			zeros += table.Get( { static_cast<int16_t>( g ), static_cast<int16_t>( e ) } ) == 0 ? 1 : 0;
		}
	}
	return zeros;
}

} // namespace

TEST( SavedClassVersions, TablesOfEveryAcceptedVersionReadTheirEntries ) {
	struct Case {
		int32_t tableVersion;
		int32_t missing; // entries that read 0
	};
	for ( const Case &c : { Case{ 1, 15 }, Case{ 10, 1 }, Case{ 11, 0 } } ) {
		SaveFileWriter writer;
		writer.ClassTable( c.tableVersion, ProgramClassGroups( c.tableVersion ) );
		SavedClassVersions table;
		ASSERT_TRUE( ReadTable( writer, table ) ) << c.tableVersion;
		EXPECT_EQ( table.GetTableVersion(), c.tableVersion );
		EXPECT_EQ( CountZeroEntries( table ), c.missing ) << c.tableVersion;
		EXPECT_EQ( table.Get( SAVED_UNIT ), 14 );
		EXPECT_EQ( table.Get( SAVED_BASE_OBJECT ), 2 );
	}
	SaveFileWriter ten;
	ten.ClassTable( 10, ProgramClassGroups( 10 ) );
	SavedClassVersions table;
	ASSERT_TRUE( ReadTable( ten, table ) );
	// The one entry missing from version 10 is the thirtieth of group 8. Its neighbour still reads
	// 1, so the gap has not shifted the entries before it.
	EXPECT_EQ( table.Get( { 8, 30 } ), 0 );
	EXPECT_EQ( table.Get( { 8, 29 } ), 1 );
}

TEST( SavedClassVersions, BadTablesAreRefusedAndLeaveTheRecord ) {
	struct Case {
		const char *what;
		int32_t		tableVersion;
		int32_t		wrongMarkerGroup;
		size_t		cut; // bytes removed at the end
	};
	// Versions 0 and 12 lie one step outside 1 and 11, which the test above accepts. A marker
	// group of 0 spoils no marker.
	const Case cases[] = {
		{ "version 0", 0, 0, 0 },
		{ "version 12", 12, 0, 0 },
		{ "negative version", -1, 0, 0 },
		{ "wrong first marker", 11, 1, 0 },
		{ "wrong last marker", 11, 17, 0 },
		{ "short", 11, 0, 1 },
	};
	for ( const Case &c : cases ) {
		SaveFileWriter writer;
		// The groups are those of version 11 in every row, so the version rows differ from a good
		// table only in the number.
		writer.ClassTable( c.tableVersion, ProgramClassGroups( 11 ), c.wrongMarkerGroup );
		writer.sink.bytes.resize( writer.sink.bytes.size() - c.cut );
		SavedClassVersions table;
		EXPECT_FALSE( ReadTable( writer, table ) ) << c.what;
		// A wrong last marker or a missing last byte shows up after most entries were read, and
		// still none of them may remain.
		EXPECT_EQ( table.GetTableVersion(), 0 ) << c.what;
		EXPECT_EQ( table.Get( SAVED_UNIT ), 0 ) << c.what;
	}
}

TEST( SavedClassVersions, LookupsAnswerZeroWithoutATableAndForUnknownEntries ) {
	ASSERT_EQ( g_SavedClassVersions, nullptr );
	EXPECT_EQ( GetSavedClassVersion( SAVED_UNIT ), 0 );
	SavedClassVersions table;
	SaveFileWriter	   writer;
	writer.ClassTable( 11, ProgramClassGroups( 11 ) );
	ASSERT_TRUE( ReadTable( writer, table ) );
	// The global points at a local table here, so it must be cleared before the test returns.
	g_SavedClassVersions = &table;
	EXPECT_EQ( GetSavedClassVersion( SAVED_AI_PLAYER ), 8 );
	EXPECT_EQ( GetSavedClassVersion( 4, 4 ), 14 );
	// Group 0, an entry past the end of group 17 and a group past the last one must each answer 0
	// without reading outside the table.
	EXPECT_EQ( GetSavedClassVersion( 0, 1 ), 0 );
	EXPECT_EQ( GetSavedClassVersion( 17, 2 ), 0 );
	EXPECT_EQ( GetSavedClassVersion( 18, 1 ), 0 );
	g_SavedClassVersions = nullptr;
}
