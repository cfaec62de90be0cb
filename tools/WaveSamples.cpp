/*
 * Turns the rows of a sound table into archive entries. AddSampleSounds parses the CSV, finds its
 * columns by header name, collects the rows of one archive kind sorted by entry number, then
 * generates, encodes and adds each sound in that order. Rows are checked as they are reached, so
 * entries before a failing row are already in the writer when false is returned. Errors found here
 * carry the path of the table.
 */
#include "tools/WaveSamples.h"

#include <fstream>
#include <map>
#include <sstream>

#include "platform/sound/Vorbis.h"
#include "tools/AdpcmEncoder.h"
#include "tools/ArchiveWriter.h"
#include "tools/DbCsv.h"
#include "tools/WaveGenerators.h"

namespace {

int Column( const DbCsvTable &table, const char *name ) {
	for ( size_t c = 0; c < table.header.size(); c++ ) {
		if ( table.header[c] == name ) {
			return (int)c;
		}
	}
	// -1 marks a missing column; the caller must reject it before using it as an index.
	return -1;
}

} // namespace

/*
============
AddSampleSounds
============
*/
bool AddSampleSounds( const std::string &archiveKind, const std::string &contentFolder, ArchiveWriter &writer,
					  std::string &error ) {
	const std::string path = contentFolder + "/sounds/sounds.csv";
	std::ifstream	  file( path, std::ios::binary );
	if ( !file ) {
		return true; // no sound table: no sounds
	}
	std::stringstream text;
	text << file.rdbuf();
	DbCsvTable table;
	if ( !DbParseCsv( text.str(), table, error ) ) {
		error = path + ": " + error;
		return false;
	}
	// The position in this list is the index into columns used below: columns[0] is the archive,
	// columns[7] the generator.
	const char *names[] = { "archive", "entry", "name", "encoding", "channels", "rate", "seconds", "generator" };
	int			columns[8];
	for ( int i = 0; i < 8; i++ ) {
		columns[i] = Column( table, names[i] );
		if ( columns[i] < 0 ) {
			error = path + ": no column \"" + names[i] + "\"";
			return false;
		}
	}
	// The map sorts by entry number, so the table may list rows in any order. It points into
	// table.rows, which must not change while the map is in use.
	std::map<int32_t, const std::vector<std::string> *> rows;
	for ( const std::vector<std::string> &row : table.rows ) {
		// The size test comes first because it makes every column index valid for the row. Shorter
		// rows, such as blank ones, are skipped without an error.
		if ( row.size() < table.header.size() || row[columns[0]] != archiveKind ) {
			continue;
		}
		int32_t entry = 0;
		// A repeated number is rejected here too, since the map could hold only one of the rows.
		if ( !DbParseIntCell( row[columns[1]], entry ) || entry < 0 || rows.count( entry ) != 0 ) {
			error = path + ": bad entry number \"" + row[columns[1]] + "\"";
			return false;
		}
		rows[entry] = &row;
	}
	// Numbering continues from what the writer already holds: with 3 entries in it, the first row
	// must be number 3. Both a gap and a number below that stop the run.
	int32_t expected = writer.NumEntries();
	for ( const auto &[entry, rowPointer] : rows ) {
		const std::vector<std::string> &row = *rowPointer;
		if ( entry != expected++ ) {
			error = path + ": the entries of " + archiveKind + " have a gap before " + std::to_string( entry );
			return false;
		}
		int32_t channels = 0, rate = 0;
		float	seconds = 0.0f;
		// Only mono or stereo and positive rates pass, which makes the unsigned casts below
		// lossless and the division by channels valid.
		if ( !DbParseIntCell( row[columns[4]], channels ) || ( channels != 1 && channels != 2 ) ||
			 !DbParseIntCell( row[columns[5]], rate ) || rate <= 0 || !DbParseFloatCell( row[columns[6]], seconds ) ||
			 seconds <= 0.0f ) {
			error = path + ": bad format of " + row[columns[2]];
			return false;
		}
		std::vector<int16_t> samples;
		if ( !GenerateNamed( row[columns[7]], seconds, (uint32_t)rate, (uint16_t)channels, samples ) ) {
			error = path + ": unknown generator \"" + row[columns[7]] + "\"";
			return false;
		}
		const std::string	&encoding = row[columns[3]];
		std::vector<uint8_t> bytes;
		if ( encoding == "pcm" ) {
			bytes = BuildPcm16Wave( samples, (uint16_t)channels, (uint32_t)rate );
		} else if ( encoding == "adpcm" ) {
			bytes = BuildAdpcmWave( samples, (uint16_t)channels, (uint32_t)rate );
		} else if ( encoding == "vorbis" ) {
			// The samples are interleaved, so their number is divided by the channels to get
			// frames: 88200 stereo samples are 44100 frames.
			if ( !ov::EncodeVorbis( samples.data(), (uint32_t)( samples.size() / channels ), channels, rate, 0.3f,
									0x51A70000u + (uint32_t)entry, bytes ) ) {
				error = path + ": cannot encode " + row[columns[2]];
				return false;
			}
		} else {
			error = path + ": unknown encoding \"" + encoding + "\"";
			return false;
		}
		writer.AddEntry( row[columns[2]], bytes.data(), bytes.size(), ARCHIVE_STORED );
	}
	return true;
}
