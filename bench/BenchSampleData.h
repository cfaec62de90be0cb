#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "qz/SourceDir.h"
#include "tools/SampleData.h"

// The sample data set of a benchmark program, built once per run of the program into a folder of its own under
// the temporary folder; empty when the build fails.
inline const std::filesystem::path &BenchSampleFolder() {
	static const std::filesystem::path folder = [] {
		const std::filesystem::path out =
			std::filesystem::temp_directory_path() / ( "qz_bench_data_" + std::to_string( std::random_device{}() ) );
		std::string error;
		if ( !BuildSampleData( ( std::filesystem::path( QZ_SOURCE_DIR ) / "content" ).string(), out.string(), error ) ) {
			return std::filesystem::path();
		}
		return out;
	}();
	return folder;
}
