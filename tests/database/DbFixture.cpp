/*
 * Builds a throwaway database on disk for the loader tests. Encode turns CSV tables into byte
 * buffers, and Write stores those buffers in the fixture's own temporary folder. Tests that need
 * damaged data patch or erase buffers between the two calls, so Build, which runs both at once,
 * suits intact data.
 */
#include "tests/database/DbFixture.h"

#include "qz/SourceDir.h"

#include <atomic>
#include <random>

#include <gtest/gtest.h>

static std::atomic<int> s_fixtureNumber{ 0 };

DbFixture::DbFixture() {
	// unique across the test processes that ctest runs side by side
	std::random_device random;
	folder = std::filesystem::temp_directory_path() /
			 ( "qz_db_" + std::to_string( random() ) + "_" + std::to_string( random() ) + "_" + std::to_string( s_fixtureNumber++ ) );
	std::filesystem::remove_all( folder );
	std::filesystem::create_directories( folder );
}

DbFixture::~DbFixture() {
	// The loaded tables are globals, so they are released here to keep one test's rows from
	// reaching the next.
	DatLoader::Unload();
	std::error_code ec;
	// With ec passed, a failed removal is not thrown out of the destructor.
	std::filesystem::remove_all( folder, ec );
}

void DbFixture::Encode( const std::map<int, DbCsvTable> &sources ) {
	std::vector<std::string> names;
	for ( int t = 0; t < DB_NUM_TABLES; t++ ) {
		names.push_back( DbGetTableName( t ) );
		DbCsvTable empty;
		empty.header = { "id", "present" };
		auto		it = sources.find( t );
		std::string error;
		ASSERT_TRUE( DbEncodeTable( t, it != sources.end() ? it->second : empty, DB_WRITER_TABLE_VERSION, tableBytes[t], error ) ) << error;
	}
	DbEncodeMainFile( names, DB_WRITER_MAIN_VERSION, mainBytes );
}

void DbFixture::Write() {
	ASSERT_TRUE( DbWriteBytes( MainPath(), mainBytes ) );
	for ( auto &[table, bytes] : tableBytes ) {
		ASSERT_TRUE( DbWriteBytes( TablePath( table ), bytes ) );
	}
}

void DbFixture::Build( const std::map<int, DbCsvTable> &sources ) {
	Encode( sources );
	Write();
}

void DbTestPutU32( std::vector<uint8_t> &bytes, size_t offset, uint32_t value ) {
	ASSERT_LE( offset + 4, bytes.size() );
	for ( int i = 0; i < 4; i++ ) {
		// Lowest byte first: 0x7FFFFFF0 is stored as F0 FF FF 7F.
		bytes[offset + i] = (uint8_t)( value >> ( 8 * i ) );
	}
}

std::string DbSampleFolder() {
	return ( std::filesystem::path( QZ_SOURCE_DIR ) / "content" / "database" ).string();
}

DbCsvTable DbTestCsv( const std::string &text ) {
	DbCsvTable	table;
	std::string error;
	EXPECT_TRUE( DbParseCsv( text, table, error ) ) << error;
	return table;
}

std::string DbTestText( const Q_String &text ) {
	return DbUtf16ToUtf8( text.GetBuffer(), text.GetLength() );
}
