#ifndef TESTS_TOOLS_SAMPLEDATASET_H
#define TESTS_TOOLS_SAMPLEDATASET_H

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "qz/SourceDir.h"
#include "tools/SampleData.h"

// The sample data set built from content/ into a fresh temporary folder named from the prefix, once per suite.
inline void BuildSampleDataSet( std::filesystem::path &dir, const char *prefix ) {
	dir = std::filesystem::temp_directory_path() / ( prefix + std::to_string( std::random_device{}() ) );
	std::string error;
	ASSERT_TRUE( BuildSampleData( ( std::filesystem::path( QZ_SOURCE_DIR ) / "content" ).string(), dir.string(), error ) ) << error;
}

inline void RemoveSampleDataSet( const std::filesystem::path &dir ) {
	std::error_code ignored;
	std::filesystem::remove_all( dir, ignored );
}

#endif
