#include "tools/CrossingLevel.h"

#include <algorithm>

#include "tools/LevelWriter.h"
#include "tools/SampleLevel.h"

/*
============
BuildCrossingLevelBytes

The sample level as it stands, less every unit of player 1: the mission's raiders are the computer player's only
soldiers. Its bases, player records and named places stay, so the script finds "HALL_1" and "WaveSpawn".
============
*/
bool BuildCrossingLevelBytes( const std::string &contentFolder, std::vector<uint8_t> &bytes, std::string &error ) {
	LevelForm f;
	if ( !BuildSampleLevelForm( contentFolder, f, error ) ) {
		return false;
	}
	f.name = CROSSING_LEVEL_TITLE;
	f.description = "Raiders hold the open ground between the two bases.";
	f.placed.erase( std::remove_if( f.placed.begin(), f.placed.end(), []( const LevelPlacedForm &p ) { return p.kind == 0 && p.player == 1; } ),
					f.placed.end() );
	bytes = LevelBytes( f );
	return true;
}
