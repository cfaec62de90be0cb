#pragma once

#include <cstdint>
#include <string>
#include <vector>

/*
===============================================================================

    The skirmish level "Highlands.stv" (version 124) from the text
    description content/levels/Highlands/level.txt and its pathing.csv:
    256 x 256 cells of 2.0 for 2 to 8 players. Hills, a lake with its water
    surface (water body 1), cliff walls from the lake to the map's edge with
    one narrow pass each, forests, rocks, ore deposits, berry bushes and farm
    land; eight start markers START_1 .. START_8, each with a base (hall,
    farm, mine, barracks, tower and two workers) and one named waypoint per
    pass (PASS_1 .. PASS_8). Both pathing categories come from the heights,
    the water and the rocks, which block the cells they stand on.

    The stress variant (not shipped; benches and tests write it) is the same
    level filled up to the pool sizes of the game: map objects, units and
    buildings spread over the eight valleys.

===============================================================================
*/

const char *const SKIRMISH_LEVEL_NAME = "Highlands.stv";
const char *const STRESS_LEVEL_NAME = "HighlandsStress.stv";
// The open variant (shipped): the same valleys and resources with no base at any start, for the skirmish start to
// place each player's start building and units.
const char *const SKIRMISH_OPEN_LEVEL_NAME = "HighlandsOpen.stv";
const int32_t	  SKIRMISH_LEVEL_PLAYERS = 8;

// The counts the stress variant places in all (the level's own records included). The farms' food fields, which
// the game creates with the farms, count among the map objects.
struct StressLevelCounts {
	uint32_t mapObjects = 2500;
	uint32_t units = 1000;
	uint32_t buildings = 500;
};

// A point of the description: a start, a pass, a wall's end.
struct SkirmishPoint {
	std::string name;
	float		x = 0.0f, y = 0.0f;
};

// What the level's tests and benches need to know of the description.
struct SkirmishLayout {
	std::vector<SkirmishPoint> starts;
	std::vector<SkirmishPoint> passes;
	struct Cliff {
		float x1, y1, x2, y2;
	};
	std::vector<Cliff> cliffs;
	float			   lakeX = 0.0f, lakeY = 0.0f, lakeRadius = 0.0f, waterLevel = 0.0f;
};

// Reads the description's starts, passes, cliffs and lake; false with a message (and its line) when it is bad.
bool ReadSkirmishLayout( const std::string &contentFolder, SkirmishLayout &layout, std::string &error );

// The level file's bytes; false with a message when a source is bad.
bool BuildSkirmishLevelBytes( const std::string &contentFolder, std::vector<uint8_t> &bytes, std::string &error );
// The open variant's bytes.
bool BuildOpenSkirmishLevelBytes( const std::string &contentFolder, std::vector<uint8_t> &bytes, std::string &error );
// The stress variant's bytes; false when the counts are below the level's own records or find no room.
bool BuildStressLevelBytes( const std::string &contentFolder, const StressLevelCounts &counts, std::vector<uint8_t> &bytes,
							std::string &error );

// Write dir/Highlands.stv and dir/HighlandsStress.stv (a folder the game's "map" option reads by absolute path,
// or the base directory's Levels folder).
bool BuildSkirmishLevel( const std::string &dir, const std::string &contentFolder, std::string &error );
bool BuildStressLevel( const std::string &dir, const std::string &contentFolder, const StressLevelCounts &counts,
					   std::string &error );
