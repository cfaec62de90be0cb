// The rules database: one table file (or the main file) from the input, the rest of the sample
// database valid, then the start-up lists built from what loaded.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/DatLoader.h"
#include "database/StartupLists.h"
#include "fuzz/FuzzSupport.h"
#include "qz/SourceDir.h"
#include "tools/DbWriter.h"

namespace {

struct SampleDatabase {
	std::string						  folder;
	std::string						  mainPath;
	std::vector<std::vector<uint8_t>> original; // per table file, then the main file

	SampleDatabase() : folder( FuzzHostPath( "Database" ) ), mainPath( folder + "/Korvo.tzp" ) {
		std::string error;
		if ( !DbWriteDatabase( std::string( QZ_SOURCE_DIR ) + "/content/database", mainPath, error ) ) {
			std::fprintf( stderr, "fuzz: cannot write the sample database: %s\n", error.c_str() );
			std::abort();
		}
		for ( int t = 0; t <= DB_NUM_TABLES; t++ ) {
			original.push_back( FuzzReadFile( PathOf( t ) ) );
		}
	}
	// Table t's file; t == DB_NUM_TABLES is the main file.
	std::string PathOf( int t ) const {
		return t < DB_NUM_TABLES ? folder + "/" + DbGetTableName( t ) + ".tzr" : mainPath;
	}
};

SampleDatabase *s_Sample = nullptr;

} // namespace

// Writes the sample database once, before the first input.
extern "C" int LLVMFuzzerInitialize( int *, char *** ) {
	s_Sample = new SampleDatabase;
	return 0;
}

// The first byte picks the file (modulo 148, 147 being the main file); the rest replaces it.
extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	SampleDatabase *sample = s_Sample;
	if ( size < 1 ) {
		return 0;
	}
	const int		  t = data[0] % ( DB_NUM_TABLES + 1 );
	const std::string path = sample->PathOf( t );
	if ( !FuzzWriteFile( path, data + 1, size - 1 ) ) {
		return 0;
	}
	if ( DatLoader::Load( FuzzEnginePath( sample->mainPath ) ) ) {
		BuildStartupLists();
	}
	ResetStartupLists();
	DatLoader::Unload();
	const std::vector<uint8_t> &kept = sample->original[t];
	FuzzWriteFile( path, kept.data(), kept.size() );
	return 0;
}
