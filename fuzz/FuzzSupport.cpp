/*
 * Gives a fuzz process its own temporary folder, with helpers for paths, whole files and buffers.
 * The first call of FuzzFolder, direct or through FuzzHostPath, makes the folder and redirects the
 * environment, so it must come before code that reads HOME or XDG_CONFIG_HOME. The read and write
 * helpers take any host path and do not confine it to the folder.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

volatile uint8_t s_touched;

void RemoveFolder() {
	std::error_code ignored;
	// The error_code overload reports file errors instead of throwing, as an exception leaving an
	// exit handler would end in std::terminate.
	std::filesystem::remove_all( FuzzFolder(), ignored );
}

std::string MakeFolder() {
	const char		 *tmp = std::getenv( "TMPDIR" );
	std::string		  pattern = std::string( tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp" ) + "/qz_fuzz_XXXXXX";
	// mkdtemp overwrites the X characters in place, so it needs a writable, zero-terminated copy.
	std::vector<char> name( pattern.begin(), pattern.end() );
	name.push_back( '\0' );
	if ( mkdtemp( name.data() ) == nullptr ) {
		std::perror( "fuzz: cannot make a temporary folder" );
		std::abort();
	}
	const std::string folder( name.data() );
	setenv( "HOME", folder.c_str(), 1 );
	setenv( "XDG_CONFIG_HOME", ( folder + "/config" ).c_str(), 1 );
	return folder;
}

} // namespace

/*
The folder is made once per process; its removal is registered with it.
*/
const std::string &FuzzFolder() {
	static const std::string folder = MakeFolder();
	// Registered after folder is built, so at exit the handler runs before the string it reads is
	// destroyed.
	static const bool		 registered = ( std::atexit( RemoveFolder ) == 0 );
	(void)registered;
	return folder;
}

std::string FuzzHostPath( const std::string &name ) {
	return FuzzFolder() + "/" + name;
}

Q_PathString FuzzEnginePath( const std::string &hostPath ) {
	std::string engine = hostPath;
	for ( char &c : engine ) {
		if ( c == '/' ) {
			c = '\\';
		}
	}
	Q_PathString path;
	path.AssignNarrow( engine.c_str() );
	return path;
}

bool FuzzWriteFile( const std::string &hostPath, const uint8_t *data, size_t size ) {
	std::ofstream out( hostPath, std::ios::binary | std::ios::trunc );
	out.write( reinterpret_cast<const char *>( data ), static_cast<std::streamsize>( size ) );
	// Flushing before the test brings errors of buffered writes into the result.
	return static_cast<bool>( out.flush() );
}

std::vector<uint8_t> FuzzReadFile( const std::string &hostPath ) {
	std::ifstream in( hostPath, std::ios::binary | std::ios::ate );
	if ( !in ) {
		return {};
	}
	std::vector<uint8_t> bytes( static_cast<size_t>( in.tellg() ) );
	in.seekg( 0 );
	if ( !in.read( reinterpret_cast<char *>( bytes.data() ), static_cast<std::streamsize>( bytes.size() ) ) ) {
		return {};
	}
	return bytes;
}

void FuzzTouch( const void *data, size_t size ) {
	const uint8_t *p = static_cast<const uint8_t *>( data );
	uint8_t		   sum = 0;
	for ( size_t i = 0; i < size; i++ ) {
		sum = static_cast<uint8_t>( sum + p[i] );
	}
	s_touched = sum;
}
