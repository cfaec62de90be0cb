/*
 * Turns the rows of one CSV file into UV-animation records held in memory, then stores them in an
 * archive at the entry numbers the rows give. BuildSampleUVAnimations runs first and stops at the
 * first bad row, leaving the rows before it in the list. It doesn't compare index values between
 * rows; a repeated one shows up when AddSampleUVAnimationEntries hands the list to the writer.
 */
#include "tools/SampleUVAnimations.h"

#include <cstdlib>

#include "tools/ArchiveWriter.h"
#include "tools/DbCsv.h"
#include "tools/DbWriter.h"
#include "tools/UVAnimationWriter.h"

namespace {

constexpr uint32_t MAX_INDEX = 4095;

// Takes a cell only when strtof consumes it to its end: "0.5" passes, "0.5x" and "0.5 " don't. The
// output is untouched on failure.
bool ParseFloat( const std::string &cell, float &out ) {
	// strtof converts nothing from an empty cell and leaves end on the terminator, so without this
	// test the cell would pass as 0.
	if ( cell.empty() ) {
		return false;
	}
	char	   *end = nullptr;
	const float v = std::strtof( cell.c_str(), &end );
	if ( end == nullptr || *end != '\0' ) {
		return false;
	}
	out = v;
	return true;
}

} // namespace

/*
============
BuildSampleUVAnimations
============
*/
bool BuildSampleUVAnimations( const std::string &folder, std::vector<SampleUVAnimation> &entries, std::string &error ) {
	entries.clear();
	std::string text;
	DbCsvTable	table;
	if ( !DbReadText( folder + "/UvAnimations.csv", text ) ) {
		error = "cannot read " + folder + "/UvAnimations.csv";
		return false;
	}
	if ( !DbParseCsv( text, table, error ) ) {
		error = "UvAnimations.csv: " + error;
		return false;
	}
	const char *columns[] = { "index", "path", "texture", "originU", "originV", "cellWidth", "cellHeight" };
	// Keeps the loop below inside the header; columns after the seventh are accepted and ignored.
	if ( table.header.size() < 7 ) {
		error = "UvAnimations.csv: the header must name the columns index, path, texture, originU, originV, cellWidth, cellHeight";
		return false;
	}
	for ( int c = 0; c < 7; c++ ) {
		if ( table.header[c] != columns[c] ) {
			error = std::string( "UvAnimations.csv: column " ) + std::to_string( c + 1 ) + " must be " + columns[c];
			return false;
		}
	}
	for ( size_t r = 0; r < table.rows.size(); r++ ) {
		std::vector<std::string> cells = table.rows[r];
		// A short row gets empty cells, so the checks below refuse it instead of reading past its
		// end.
		cells.resize( 7 );
		const std::string where = "UvAnimations.csv: row " + std::to_string( r + 1 ) + ": ";
		int32_t			  index = 0, texture = 0;
		if ( !DbParseIntCell( cells[0], index ) || index < 0 || static_cast<uint32_t>( index ) > MAX_INDEX ) {
			error = where + "bad index";
			return false;
		}
		// Five characters means at least one before the extension, and the size test runs first so
		// the start passed to substr can't wrap below zero. The match is case-sensitive.
		if ( cells[1].size() < 5 || cells[1].substr( cells[1].size() - 4 ) != ".uva" ) {
			error = where + "the path must end in .uva";
			return false;
		}
		if ( !DbParseIntCell( cells[2], texture ) || texture < 0 ) {
			error = where + "bad texture";
			return false;
		}
		UVAnimationRecord record;
		record.texture = static_cast<uint32_t>( texture );
		if ( !ParseFloat( cells[3], record.originU ) || !ParseFloat( cells[4], record.originV ) ||
			 !ParseFloat( cells[5], record.cellWidth ) || !ParseFloat( cells[6], record.cellHeight ) ) {
			error = where + "the rectangle must be four numbers";
			return false;
		}
		SampleUVAnimation entry;
		entry.index = static_cast<uint32_t>( index );
		entry.path = cells[1];
		entry.bytes = UVAnimationBytes( 3.0f, record );
		entries.push_back( std::move( entry ) );
	}
	return true;
}

/*
============
AddSampleUVAnimationEntries
============
*/
bool AddSampleUVAnimationEntries( const std::vector<SampleUVAnimation> &entries, ArchiveWriter &writer, std::string &error ) {
	for ( const SampleUVAnimation &e : entries ) {
		// Entries stored before a refused one stay in the writer.
		if ( !writer.SetEntry( static_cast<int>( e.index ), e.path, e.bytes.data(), e.bytes.size() ) ) {
			error = "two UV animations of entry " + std::to_string( e.index );
			return false;
		}
	}
	return true;
}
