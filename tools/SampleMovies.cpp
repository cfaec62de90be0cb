/*
 * Writes each sample movie to a scratch file, reads it back and adds its bytes to the archive in
 * table order, so a movie's place in SAMPLE_MOVIES decides its order there.
 */
#include "tools/SampleMovies.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/movie/Bink.h"
#include "tools/ArchiveWriter.h"

/*
================
AddSampleMovies
================
*/
bool AddSampleMovies( const std::string &kind, const std::string &scratchFolder, ArchiveWriter &writer, std::string &error ) {
	if ( kind != "Movies" ) {
		return true;
	}
	std::error_code failure;
	std::filesystem::create_directories( scratchFolder, failure );
	for ( const SampleMovie &m : SAMPLE_MOVIES ) {
		const std::string path = scratchFolder + "/" + m.name + ".tmp";
		const bool		  written = bink::WriteTestMovie( path.c_str(), m.width, m.height, m.rate, m.divisor, m.frames, m.toneHz );
		std::vector<char> bytes;
		if ( written ) {
			std::ifstream in( path, std::ios::binary );
			bytes.assign( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
		}
		// Removed after a failed write too, so no partial file stays behind; the stream above is
		// already closed, and a failed removal does not stop the build.
		std::error_code ignored;
		std::filesystem::remove( path, ignored );
		if ( !written || bytes.empty() ) {
			error = std::string( "cannot write the movie " ) + m.name;
			return false;
		}
		writer.AddEntry( m.name, bytes.data(), bytes.size(), ARCHIVE_STORED );
	}
	return true;
}
