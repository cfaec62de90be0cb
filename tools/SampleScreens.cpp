/*
 * Turns a folder of text layouts into screen template bytes, numbered layouts first and then the
 * cards. Sources lists the files, BuildOne parses and serialises one, and BuildSampleScreens
 * derives its number and name from the file name. The first fault ends the run, leaving the
 * screens already appended in the lists.
 */
#include "tools/SampleScreens.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/ScreenTemplateSource.h"
#include "tools/ScreenTemplateWriter.h"

namespace {

bool BuildOne( const std::filesystem::path &source, SampleScreen &out, std::string &error ) {
	std::ifstream in( source );
	if ( !in ) {
		error = "cannot read " + source.string();
		return false;
	}
	std::stringstream text;
	text << in.rdbuf();
	Q_ScreenTemplate t;
	if ( !ParseScreenSource( text.str(), t, error ) ) {
		error = source.filename().string() + ": " + error;
		return false;
	}
	out.bytes = ScreenTemplateBytes( SAMPLE_SCREEN_VERSION, t );
	return true;
}

std::vector<std::filesystem::path> Sources( const std::filesystem::path &folder ) {
	std::vector<std::filesystem::path> out;
	std::error_code					   ec;
	if ( !std::filesystem::is_directory( folder, ec ) ) {
		return out;
	}
	for ( const auto &e : std::filesystem::directory_iterator( folder, ec ) ) {
		if ( e.is_regular_file() && e.path().extension() == ".txt" ) {
			out.push_back( e.path() );
		}
	}
	// Directory order is unspecified, so sorting keeps the output repeatable. Paths compare as
	// text: "10_A.txt" comes before "2_B.txt".
	std::sort( out.begin(), out.end() );
	return out;
}

} // namespace

bool BuildSampleScreens( const std::string &folder, std::vector<SampleScreen> &entries, std::vector<SampleScreen> &cards,
						 std::string &error ) {
	for ( const std::filesystem::path &p : Sources( folder ) ) {
		const std::string stem = p.stem().string();
		const size_t	  cut = stem.find( '_' );
		// An empty prefix needs its own test, since all_of accepts an empty range and stoi would
		// then throw.
		if ( cut == 0 || cut == std::string::npos ||
			 !std::all_of( stem.begin(), stem.begin() + static_cast<long>( cut ), []( char c ) { return std::isdigit( static_cast<unsigned char>( c ) ); } ) ) {
			continue; // not a numbered layout
		}
		SampleScreen s;
		// "03_Main_Menu" gives entry 3 and the name "Main_Menu", as only the first underscore
		// splits.
		s.entry = std::stoi( stem.substr( 0, cut ) );
		s.name = stem.substr( cut + 1 );
		if ( !BuildOne( p, s, error ) ) {
			return false;
		}
		entries.push_back( s );
	}
	for ( const std::filesystem::path &p : Sources( std::filesystem::path( folder ) / "cards" ) ) {
		SampleScreen s;
		s.name = p.stem().string();
		if ( !BuildOne( p, s, error ) ) {
			return false;
		}
		cards.push_back( s );
	}
	return true;
}
