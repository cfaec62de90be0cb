/*
 * Gives a test a randomly numbered directory under the system's temporary path, made by the
 * constructor and deleted with its contents by the destructor. File names passed to the methods
 * are relative to that directory, and the binary streams keep bytes unchanged. The two free
 * functions handle 32-bit values low byte first, so a test can build a file image in memory, write
 * it out and later pick values from what it reads back.
 */
#ifndef TESTS_APP_APPTESTFILES_H
#define TESTS_APP_APPTESTFILES_H

// A scratch folder for one test, removed afterwards, and raw access to the files in it.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/Q_PathString.h"

class AppTestFolder {
public:
	std::filesystem::path host;

	AppTestFolder() {
		std::random_device random;
		host = std::filesystem::temp_directory_path() / ( "qz_app_test_" + std::to_string( random() ) );
		std::filesystem::create_directories( host );
	}
	~AppTestFolder() {
		// With an error_code remove_all reports a failure instead of throwing; an exception
		// leaving a destructor would end the program.
		std::error_code ignored;
		std::filesystem::remove_all( host, ignored );
	}

	// The engine path (backslashes) of a file in the folder.
	Q_PathString EnginePath( const std::string &name ) const {
		std::string text = ( host / name ).string();
		for ( char &c : text ) {
			if ( c == '/' ) {
				c = '\\';
			}
		}
		Q_PathString path;
		path.AssignNarrow( text.c_str() );
		return path;
	}

	// A file that cannot be opened gives an empty vector, the same result as an empty file.
	std::vector<uint8_t> ReadBytes( const std::string &name ) const {
		std::ifstream in( host / name, std::ios::binary );
		return std::vector<uint8_t>( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
	}

	void WriteBytes( const std::string &name, const std::vector<uint8_t> &bytes ) const {
		// An ofstream creates no directories, so a name such as "a/b.bin" needs its parent made
		// first.
		std::filesystem::create_directories( ( host / name ).parent_path() );
		std::ofstream out( host / name, std::ios::binary | std::ios::trunc );
		out.write( reinterpret_cast<const char *>( bytes.data() ), static_cast<std::streamsize>( bytes.size() ) );
	}

	// The names of every entry in the folder tree, hidden ones included.
	std::vector<std::string> ListAll() const {
		std::vector<std::string> names;
		for ( const auto &entry : std::filesystem::recursive_directory_iterator( host ) ) {
			names.push_back( std::filesystem::relative( entry.path(), host ).string() );
		}
		return names;
	}
};

// The caller must make sure that offset + 3 lies inside the vector, as operator[] checks nothing.
// The bytes 02 01 00 00 give 258.
inline uint32_t LoadU32( const std::vector<uint8_t> &bytes, size_t offset ) {
	return static_cast<uint32_t>( bytes[offset] ) | ( static_cast<uint32_t>( bytes[offset + 1] ) << 8 ) |
		   ( static_cast<uint32_t>( bytes[offset + 2] ) << 16 ) | ( static_cast<uint32_t>( bytes[offset + 3] ) << 24 );
}

inline void AppendU32( std::vector<uint8_t> &bytes, uint32_t v ) {
	for ( int i = 0; i < 4; i++ ) {
		bytes.push_back( static_cast<uint8_t>( v >> ( 8 * i ) ) );
	}
}

#endif
