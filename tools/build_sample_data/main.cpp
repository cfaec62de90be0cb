// build_sample_data <content folder> <output folder>
// Writes the sample data set (archives, rules database, Korvo.ini) into the output folder.

#include <cstdio>
#include <string>

#include "base/Q_Engine.h"
#include "tools/SampleData.h"

static Q_EngineLibraryStarter engineLibrary;

int main( int argc, char **argv ) {
	if ( argc != 3 ) {
		fprintf( stderr, "usage: build_sample_data <content folder> <output folder>\n" );
		return 2;
	}
	std::string error;
	if ( !BuildSampleData( argv[1], argv[2], error ) ) {
		fprintf( stderr, "build_sample_data: %s\n", error.c_str() );
		return 1;
	}
	return 0;
}
