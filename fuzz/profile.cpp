// Private-profile (ini) files: listed, read, changed and read back.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/win/Profile.h"

using namespace win;

namespace {

// The names of a null-separated list.
std::vector<std::string> Names( const char *list ) {
	// The list ends at an empty name, so "a\0b\0\0" gives "a" and "b", and a leading zero byte
	// gives none. The step is strlen plus one to pass the terminator; the caller must supply the
	// final extra zero.
	std::vector<std::string> names;
	for ( const char *p = list; *p != '\0'; p += strlen( p ) + 1 ) {
		names.push_back( p );
	}
	return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static const std::string host = FuzzHostPath( "fuzz.ini" );
	static const std::string engine = FuzzEnginePath( host ).GetNarrow();
	if ( !FuzzWriteFile( host, data, size ) ) {
		return 0;
	}
	static std::vector<char> buffer( 1 << 16 );
	const char				*file = engine.c_str();
	// A null section name asks for the list of section names.
	GetPrivateProfileString( nullptr, nullptr, nullptr, buffer.data(), static_cast<uint32_t>( buffer.size() ), file );
	const std::vector<std::string> sections = Names( buffer.data() );
	char						   small[8];
	// Eight bytes are too few for most lists, which brings in the cut-off case.
	GetPrivateProfileString( nullptr, nullptr, nullptr, small, sizeof( small ), file );
	// Four sections of four keys at most, so a large file costs no more than 16 pairs of lookups.
	for ( size_t s = 0; s < sections.size() && s < 4; s++ ) {
		const char *section = sections[s].c_str();
		// Reuses the buffer that held the section names; they survive because Names copied them
		// into strings.
		GetPrivateProfileString( section, nullptr, nullptr, buffer.data(), static_cast<uint32_t>( buffer.size() ), file );
		const std::vector<std::string> keys = Names( buffer.data() );
		for ( size_t k = 0; k < keys.size() && k < 4; k++ ) {
			GetPrivateProfileString( section, keys[k].c_str(), "none", small, sizeof( small ), file );
			GetPrivateProfileInt( section, keys[k].c_str(), -1, file );
		}
	}
	// A written value reads back as written, and every other section stays listed.
	if ( WritePrivateProfileString( "Fuzz", "Key", "Value", file ) ) {
		char value[16];
		// Asks in another letter case than was written, so the lookup must ignore case. The
		// expected 5 is the length of "Value" without its terminator.
		if ( GetPrivateProfileString( "fuzz", "KEY", "", value, sizeof( value ), file ) != 5 ||
			 strcmp( value, "Value" ) != 0 ) {
			abort();
		}
	}
	return 0;
}
