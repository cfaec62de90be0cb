#ifndef TESTS_TOOLS_SAMPLEDATASET_H
#define TESTS_TOOLS_SAMPLEDATASET_H

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "qz/SourceDir.h"
#include "qz/TestSampleData.h"
#include "tools/SampleData.h"

// The sample data set of content/ into the folder, as BuildSampleData writes it: a copy of the set the build wrote
// once for every test (a test process would spend seconds building its own), or built here where there is none.
inline bool CopySampleData( const std::string &outFolder, std::string &error ) {
	namespace fs = std::filesystem;
	std::error_code ec;
	const fs::path	from( QZ_TEST_SAMPLE_DATA );
	if ( !fs::exists( from / "Database" / "Korvo.tzp", ec ) ) {
		return BuildSampleData( ( fs::path( QZ_SOURCE_DIR ) / "content" ).string(), outFolder, error );
	}
	fs::create_directories( outFolder, ec );
	if ( !ec ) {
		fs::copy( from, outFolder, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec );
	}
	if ( ec ) {
		error = "cannot copy the sample data set into " + outFolder + ": " + ec.message();
		return false;
	}
	return true;
}

// The sample data set into a fresh temporary folder named from the prefix, once per suite.
inline void BuildSampleDataSet( std::filesystem::path &dir, const char *prefix ) {
	dir = std::filesystem::temp_directory_path() / ( prefix + std::to_string( std::random_device{}() ) );
	std::string error;
	ASSERT_TRUE( CopySampleData( dir.string(), error ) ) << error;
}

inline void RemoveSampleDataSet( const std::filesystem::path &dir ) {
	std::error_code ignored;
	std::filesystem::remove_all( dir, ignored );
}

#endif
