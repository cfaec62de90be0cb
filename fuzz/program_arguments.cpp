// The program's arguments: the input split at zero bytes into up to 64 arguments. The check always comes to a
// verdict; a refusal says why.

#include <cstdlib>
#include <string>
#include <vector>

#include "app/ProgramArguments.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	std::vector<std::string> words( 1, "Stormvale" );
	std::string				 word;
	for ( size_t i = 0; i < size && words.size() < 64; i++ ) {
		if ( data[i] == 0 ) {
			words.push_back( word );
			word.clear();
		} else {
			word += static_cast<char>( data[i] );
		}
	}
	if ( !word.empty() && words.size() < 64 ) {
		words.push_back( word );
	}
	std::vector<const char *> argv;
	for ( const std::string &w : words ) {
		argv.push_back( w.c_str() );
	}
	std::string error;
	switch ( CheckProgramArguments( static_cast<int>( argv.size() ), argv.data(), error ) ) {
		case ProgramArgumentsVerdict::REFUSED:
			if ( error.empty() ) {
				abort(); // a refusal that names nothing
			}
			break;
		case ProgramArgumentsVerdict::HELP:
			if ( ProgramOptionsText( argv[0] ).empty() ) {
				abort();
			}
			break;
		default: break;
	}
	return 0;
}
