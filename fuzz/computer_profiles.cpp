// A folder of computer-profile ini files read by the profile list: the input is split at 0x1E bytes into up to
// eight files, named so that the later ones sort first. Every file gives one entry, every value lies in 0..100,
// and the entries follow the names.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "ai/ComputerProfileList.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static const std::string host = FuzzHostPath( "AIProfiles" );
	static const std::string engine = FuzzEnginePath( host ).GetNarrow();
	std::error_code			 ignored;
	std::filesystem::remove_all( host, ignored );
	std::filesystem::create_directories( host, ignored );
	uint32_t files = 0;
	size_t	 start = 0;
	for ( size_t i = 0; i <= size && files < 8; i++ ) {
		if ( i == size || data[i] == 0x1E ) {
			const std::string name = host + "/p" + std::to_string( 7 - files ) + ".ini";
			if ( !FuzzWriteFile( name, data + start, i - start ) ) {
				return 0;
			}
			files++;
			start = i + 1;
		}
	}
	ComputerProfileList list;
	if ( !list.LoadFolder( engine.c_str() ) || list.GetCount() != files + 1 ) {
		abort();
	}
	for ( uint32_t i = 0; i < list.GetCount(); i++ ) {
		const ComputerProfile *p = list.GetProfile( static_cast<int32_t>( i ) );
		for ( float v : p->values ) {
			if ( !( v >= 0.0f && v <= 100.0f ) ) {
				abort();
			}
		}
		FuzzTouch( p->name.GetNarrow(), strlen( p->name.GetNarrow() ) );
		if ( i > 0 && strcmp( p->fileName.GetNarrow(), ( "p" + std::to_string( 8 - files + i - 1 ) + ".ini" ).c_str() ) != 0 ) {
			abort();
		}
	}
	return 0;
}
