#include <filesystem>

#include <gtest/gtest.h>

#include "tests/database/DbFixture.h"

namespace {

Q_String Engine( const std::string &path ) {
	Q_String	   text;
	std::u16string wide;
	DbUtf8ToUtf16( path, wide );
	text.AssignWide( wide.c_str() );
	return text;
}

bool LoadFixture( const DbFixture &db ) {
	return DatLoader::Load( Engine( db.MainPath() ) );
}

// Unit types whose ids run backwards, with an absent row between present ones.
std::map<int, DbCsvTable> SmallSources() {
	return {
		{ 2, DbTestCsv( "id,present,string1,value3\n0,1,first,1.5\n1,1,second,2.5\n" ) },
		{ 24, DbTestCsv( "id,present,field4,field8\n"
						 "50,1,Zero,1\n49,0\n48,1,Two,2\n47,1,Three,2\n46,1,Four,1\n45,1,Five,1\n" ) },
	};
}

} // namespace

// Rows are reached by index, whatever their ids; an absent row keeps its id and flag.
TEST( DatLoader, AccessorsReturnRowsByIndex ) {
	DbFixture db;
	db.Build( SmallSources() );
	ASSERT_TRUE( LoadFixture( db ) );
	EXPECT_TRUE( g_DatabaseLoaded );
	EXPECT_EQ( 6u, g_DatabaseRowCounts[24] );
	EXPECT_EQ( g_DatabaseTables[24], static_cast<const DatabaseRecord *>( DatLoader::GetUnitType( 0 ) ) );
	EXPECT_EQ( 50u, DatLoader::GetUnitType( 0 )->id );
	EXPECT_EQ( "Zero", DbTestText( DatLoader::GetUnitType( 0 )->field4 ) );
	EXPECT_EQ( 49u, DatLoader::GetUnitType( 1 )->id );
	EXPECT_FALSE( DatLoader::GetUnitType( 1 )->IsPresent() );
	// the row after an absent one starts right after its 5 bytes
	EXPECT_EQ( 48u, DatLoader::GetUnitType( 2 )->id );
	EXPECT_EQ( "Two", DbTestText( DatLoader::GetUnitType( 2 )->field4 ) );
	EXPECT_EQ( 45u, DatLoader::GetUnitType( 5 )->id );
	EXPECT_EQ( "Five", DbTestText( DatLoader::GetUnitType( 5 )->field4 ) );
	EXPECT_EQ( 1, DatLoader::GetUnitType( 5 )->field8 );
	EXPECT_FLOAT_EQ( 2.5f, DatLoader::GetModelRecord( 1 )->value3 );
}

// Short tables are kept as long as their callers walk, filled with absent rows.
TEST( DatLoader, ShortTablesAreFilledWithAbsentRows ) {
	DbFixture db;
	db.Build( SmallSources() );
	ASSERT_TRUE( LoadFixture( db ) );
	EXPECT_EQ( 80u, g_DatabaseTableLengths[24] );
	EXPECT_FALSE( DatLoader::GetUnitType( 6 )->IsPresent() );
	EXPECT_FALSE( DatLoader::GetUnitType( 79 )->IsPresent() );
	EXPECT_EQ( 0, DatLoader::GetUnitType( 79 )->field8 );
	// tables with no rows in the file
	EXPECT_EQ( 0u, g_DatabaseRowCounts[33] );
	EXPECT_EQ( 562u, g_DatabaseTableLengths[33] );
	EXPECT_FALSE( DatLoader::GetObjectType( 561 )->IsPresent() );
	EXPECT_EQ( 1u, g_DatabaseTableLengths[31] );
	EXPECT_FALSE( DatLoader::GetGameConstants( 0 )->IsPresent() );
	EXPECT_EQ( 3u, g_DatabaseTableLengths[19] );
	// a table that nothing reads keeps no array
	EXPECT_EQ( nullptr, g_DatabaseTables[0] );
	// a table with more rows than the walk keeps them all
	EXPECT_EQ( 2u, g_DatabaseTableLengths[2] );
}

TEST( DatLoader, MainFileVersions ) {
	const struct {
		uint32_t version;
		bool	 loads;
	} cases[] = { { 99, false }, { 100, true }, { 101, true }, { 102, true }, { 103, false }, { 0xFFFFFFFF, false } };
	for ( const auto &c : cases ) {
		DbFixture db;
		db.Encode( SmallSources() );
		DbTestPutU32( db.mainBytes, 0, c.version );
		db.Write();
		EXPECT_EQ( c.loads, LoadFixture( db ) ) << c.version;
		EXPECT_EQ( c.loads, g_DatabaseLoaded );
		if ( !c.loads ) {
			EXPECT_EQ( nullptr, g_DatabaseTables[24] );
		}
	}
}

// A bad table version ends the load at that table; what was read stays until the unload.
TEST( DatLoader, TableVersions ) {
	const struct {
		uint32_t version;
		bool	 loads;
	} cases[] = { { 99, false }, { 100, true }, { 103, true }, { 106, true }, { 107, false } };
	for ( const auto &c : cases ) {
		DbFixture db;
		db.Encode( SmallSources() );
		DbTestPutU32( db.tableBytes[24], 0, c.version );
		db.Write();
		EXPECT_EQ( c.loads, LoadFixture( db ) ) << c.version;
		EXPECT_EQ( c.loads, g_DatabaseLoaded );
		EXPECT_NE( nullptr, g_DatabaseTables[2] ); // table 2 was read before 24
		EXPECT_EQ( 2u, g_DatabaseRowCounts[2] );
		EXPECT_EQ( c.loads, g_DatabaseTables[25] != nullptr );
		DatLoader::Unload();
		EXPECT_EQ( nullptr, g_DatabaseTables[2] );
		EXPECT_EQ( 0u, g_DatabaseRowCounts[2] );
		EXPECT_EQ( nullptr, g_DatabaseTableNames );
		EXPECT_EQ( 0u, g_DatabasePath.GetLength() );
	}
}

// The first u32 at the rows position is replaced by the count after it.
TEST( DatLoader, SecondValueAtRowsPositionIsTheCount ) {
	DbFixture db;
	db.Encode( { { 31, DbTestCsv( "id,present,field8\n0,1,11\n1,1,22\n2,1,33\n" ) } } );
	DbTestPutU32( db.tableBytes[31], 48, 7 );
	db.Write();
	ASSERT_TRUE( LoadFixture( db ) );
	EXPECT_EQ( 3u, g_DatabaseRowCounts[31] );
	EXPECT_EQ( 11, DatLoader::GetGameConstants( 0 )->field8 );
	EXPECT_EQ( 33, DatLoader::GetGameConstants( 2 )->field8 );
}

// Damaged files are refused without reading past their end or allocating from their counts.
TEST( DatLoader, DamagedFilesAreRefused ) {
	enum Where {
		MAIN,
		TABLE
	};
	const struct Case {
		const char *name;
		Where		where;
		size_t		offset; // SIZE_MAX: truncate instead, to `value` bytes
		uint32_t	value;
	} cases[] = {
		{ "list position beyond the end", MAIN, 4, 0x7FFFFFF0 },
		{ "list position high word", MAIN, 8, 1 },
		{ "name count beyond the bytes", MAIN, 12, 0xFFFFFFFF },
		{ "fewer than 147 names", MAIN, 12, 146 },
		{ "main file cut in the names", MAIN, SIZE_MAX, 700 },
		{ "main file cut in the version", MAIN, SIZE_MAX, 3 },
		{ "rows position beyond the end", TABLE, 40, 0x7FFFFFF0 },
		{ "row count beyond the bytes", TABLE, 52, 100000 },
		{ "row count past the row limit", TABLE, 52, 0xFFFFFFFF },
		{ "table cut in the header", TABLE, SIZE_MAX, 30 },
		{ "table cut before the count", TABLE, SIZE_MAX, 50 },
		{ "table cut in a row", TABLE, SIZE_MAX, 70 },
		{ "string length past the end", TABLE, 62, 100 },
		{ "string length far past the end", TABLE, 62, 0x7FFFFFFF },
		{ "string longer than a string holds", TABLE, 62, 5000 },
	};
	for ( const Case &c : cases ) {
		DbFixture db;
		db.Encode( { { 24, DbTestCsv( "id,present,field4\n0,1,Name\n" ) } } );
		std::vector<uint8_t> &bytes = ( c.where == MAIN ) ? db.mainBytes : db.tableBytes[24];
		if ( c.offset == SIZE_MAX ) {
			bytes.resize( c.value );
		} else if ( c.offset == 62 ) {
			// row 0: id 56..59, flag 60, field3 61..64, then field4: encoding 65, count 66..69
			DbTestPutU32( bytes, 66, c.value );
			if ( c.value == 5000 ) {
				bytes.resize( bytes.size() + 2 * 5000, 'a' );
			}
		} else {
			DbTestPutU32( bytes, c.offset, c.value );
		}
		db.Write();
		EXPECT_FALSE( LoadFixture( db ) ) << c.name;
		EXPECT_FALSE( g_DatabaseLoaded ) << c.name;
	}
}

TEST( DatLoader, MissingTableFileFailsTheLoad ) {
	DbFixture db;
	db.Encode( SmallSources() );
	db.tableBytes.erase( 100 );
	db.Write();
	EXPECT_FALSE( LoadFixture( db ) );
	EXPECT_NE( nullptr, g_DatabaseTables[24] );
	EXPECT_FALSE( g_DatabaseLoaded );
}

// Names beyond the 147th get paths and are not loaded.
TEST( DatLoader, ExtraListEntriesAreNotLoaded ) {
	DbFixture db;
	db.Encode( SmallSources() );
	std::vector<std::string> names;
	for ( int t = 0; t < DB_NUM_TABLES; t++ ) {
		names.push_back( DbGetTableName( t ) );
	}
	names.push_back( "NoSuchTable" );
	DbEncodeMainFile( names, 100, db.mainBytes );
	db.Write();
	ASSERT_TRUE( LoadFixture( db ) );
	ASSERT_EQ( 148u, g_DatabaseNumTableFiles );
	EXPECT_EQ( "NoSuchTable", DbTestText( g_DatabaseTableNames[147] ) );
}

// Table paths: the main path's folder with its backslash, the name, ".tzr".
TEST( DatLoader, TablePathsFollowTheMainPath ) {
	DbFixture db;
	db.Build( SmallSources() );
	const std::filesystem::path saved = std::filesystem::current_path();
	const std::filesystem::path folder( db.Folder() );
	struct Case {
		std::filesystem::path workingDirectory;
		std::string			  mainPath;
		std::string			  table0Path;
	};
	const Case cases[] = {
		{ folder.parent_path(), folder.filename().string() + "\\Korvo.tzp", folder.filename().string() + "\\Table000.tzr" },
		{ folder, "Korvo.tzp", "Table000.tzr" },
		{ saved, db.MainPath(), db.Folder() + "\\Table000.tzr" },
	};
	for ( const Case &c : cases ) {
		std::filesystem::current_path( c.workingDirectory );
		EXPECT_TRUE( DatLoader::Load( Engine( c.mainPath ) ) ) << c.mainPath;
		std::filesystem::current_path( saved );
		ASSERT_NE( nullptr, g_DatabaseTablePaths );
		EXPECT_EQ( c.table0Path, DbTestText( g_DatabaseTablePaths[0] ) );
		EXPECT_EQ( std::string( DbGetTableName( 146 ) ), DbTestText( g_DatabaseTableNames[146] ) );
		EXPECT_EQ( c.mainPath, DbTestText( g_DatabasePath ) );
	}
}

// A second load frees the first and reads the same tables.
TEST( DatLoader, LoadingTwiceGivesTheSameTables ) {
	DbFixture db;
	db.Build( SmallSources() );
	ASSERT_TRUE( LoadFixture( db ) );
	const uint32_t count = g_DatabaseRowCounts[24];
	ASSERT_TRUE( LoadFixture( db ) );
	EXPECT_EQ( count, g_DatabaseRowCounts[24] );
	EXPECT_EQ( "Four", DbTestText( DatLoader::GetUnitType( 4 )->field4 ) );
	DatLoader::Unload();
	EXPECT_FALSE( g_DatabaseLoaded );
	for ( int t = 0; t < DB_NUM_TABLES; t++ ) {
		EXPECT_EQ( nullptr, g_DatabaseTables[t] );
	}
}
