#ifndef TESTS_PERSIST_RECORDFILES_H
#define TESTS_PERSIST_RECORDFILES_H

// Saved records through real files: a record written by its SaveState, bytes opened for its LoadState, and a
// class-version table with chosen entries, for the section tests.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "app/SavedClassVersions.h"
#include "base/Q_File.h"
#include "tests/app/AppTestFiles.h"
#include "tests/persist/SaveFixture.h"

// The program's table with some entries changed.
inline std::unique_ptr<SavedClassVersions> TableWith( std::initializer_list<std::pair<SavedClassEntry, int32_t>> changes ) {
	std::vector<std::vector<int32_t>> groups = ProgramClassGroups( 11 );
	for ( const auto &change : changes ) {
		groups[change.first.group - 1][change.first.entry - 1] = change.second;
	}
	SaveFileWriter writer;
	writer.ClassTable( 11, groups );
	auto   table = std::make_unique<SavedClassVersions>();
	Q_File file;
	EXPECT_TRUE( file.OpenMemory( writer.sink.bytes.data(), static_cast<unsigned int>( writer.sink.bytes.size() ), false ) );
	EXPECT_TRUE( table->Read( file ) );
	return table;
}

class RecordFiles {
public:
	AppTestFolder folder;

	// What the writer puts in a file; empty when it fails.
	std::vector<uint8_t> Save( const std::function<bool( Q_File & )> &write ) {
		Q_File file;
		EXPECT_TRUE( file.OpenWrite( folder.EnginePath( "record.bin" ) ) );
		const bool written = write( file );
		EXPECT_TRUE( file.Close() );
		return written ? folder.ReadBytes( "record.bin" ) : std::vector<uint8_t>();
	}

	// The reader's result over the bytes; `consumed` (when given) gets the bytes it read.
	bool Load( const std::vector<uint8_t> &bytes, const std::function<bool( Q_File & )> &read, uint64_t *consumed = nullptr ) {
		folder.WriteBytes( "load.bin", bytes );
		Q_File file;
		EXPECT_TRUE( file.OpenRead( folder.EnginePath( "load.bin" ) ) );
		const bool result = read( file );
		if ( consumed != nullptr ) {
			file.Tell( consumed );
		}
		file.Close();
		return result;
	}
};

#endif
