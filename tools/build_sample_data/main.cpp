// build_sample_data <content folder> <output folder> [--stress]
// Writes the sample data set (archives, rules database, Korvo.ini) into the output folder; with --stress also the
// stress variant of the skirmish level (Levels/HighlandsStress.stv: eight players, 1000 units, 500 buildings,
// 2500 map objects), which the benchmarks and the runner's hash comparisons play.

#include <cstdio>
#include <string>

#include "base/Q_Engine.h"
#include "tools/SampleData.h"
#include "tools/SkirmishLevel.h"

static Q_EngineLibraryStarter engineLibrary;

int main( int argc, char **argv ) {
	const bool stress = argc == 4 && std::string( argv[3] ) == "--stress";
	if ( argc != 3 && !stress ) {
		fprintf( stderr, "usage: build_sample_data <content folder> <output folder> [--stress]\n" );
		return 2;
	}
	std::string error;
	if ( !BuildSampleData( argv[1], argv[2], error ) ||
		 ( stress && !BuildStressLevel( std::string( argv[2] ) + "/Levels", argv[1], StressLevelCounts(), error ) ) ) {
		fprintf( stderr, "build_sample_data: %s\n", error.c_str() );
		return 1;
	}
	return 0;
}
