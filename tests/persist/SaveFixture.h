#ifndef TESTS_PERSIST_SAVEFIXTURE_H
#define TESTS_PERSIST_SAVEFIXTURE_H

// Saved-game files built with tools/SaveFileWriter in the program's own layout, for tests and fuzz seeds.

#include <cstdint>
#include <vector>

#include "app/SavedClassVersions.h"
#include "tools/SaveFileWriter.h"

// The values of every entry that a table of this version holds, group by group.
inline std::vector<std::vector<int32_t>> ProgramClassGroups( int32_t tableVersion ) {
	std::vector<std::vector<int32_t>> groups;
	for ( int32_t g = 1; g <= SavedClassVersions::NUM_GROUPS; g++ ) {
		std::vector<int32_t> values;
		for ( int32_t e = 1; e <= SavedClassVersions::GetGroupSize( g ); e++ ) {
			const SavedClassEntry entry{ static_cast<int16_t>( g ), static_cast<int16_t>( e ) };
			if ( SavedClassVersions::GetFirstTableVersion( entry ) <= tableVersion ) {
				values.push_back( SavedClassVersions::GetCurrent( entry ) );
			}
		}
		groups.push_back( values );
	}
	return groups;
}

// What a fixture file holds.
struct SaveFileShape {
	int32_t			   formatVersion = 5;
	int32_t			   tableVersion = 11;
	int32_t			   settingsVersion = 3; // the table's game settings entry
	int32_t			   slotCount = 10;
	int32_t			   gameType = 0;
	SaveSettingsFields settings;
	bool			   block = true; // format 5: the continuation block (empty unless entries are given)
};

// Header, format version and sections 1 to 3.
inline void WriteOpeningSections( SaveFileWriter &file, const SaveFileShape &shape ) {
	file.Header();
	file.FormatVersion( shape.formatVersion );
	// a table version outside 1 to 11 gets the whole table after it
	const bool						  known = shape.tableVersion >= 1 && shape.tableVersion <= 11;
	std::vector<std::vector<int32_t>> groups = ProgramClassGroups( known ? shape.tableVersion : 11 );
	groups[1][0] = shape.settingsVersion;
	file.ClassTable( shape.tableVersion, groups );
	file.ArrayCounts( shape.slotCount );
	file.GameSettings( shape.settings, shape.settingsVersion, shape.slotCount );
	file.S32( shape.gameType );
	file.Marker();
}

// Sections 4 to 24 empty, as the format version lays them out (the mission-flag block for 2 to 4).
inline void WriteEmptySections( SaveFileWriter &file, int32_t formatVersion ) {
	for ( int32_t n = 4; n <= 23; n++ ) {
		file.Marker();
	}
	if ( formatVersion >= 2 && formatVersion <= 4 ) {
		file.MissionFlags();
	}
	file.Marker();
}

// A whole file with empty sections and, for format 5, an empty block.
inline std::vector<uint8_t> BuildEmptySave( const SaveFileShape &shape ) {
	SaveFileWriter file;
	WriteOpeningSections( file, shape );
	WriteEmptySections( file, shape.formatVersion );
	if ( shape.formatVersion == 5 && shape.block ) {
		file.BlockHead( 1, 0 );
		file.Marker();
	}
	return file.sink.bytes;
}

#endif
