#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LevelForm;
struct TerrainForm;

/*
===============================================================================

    The sample level "Sample.stv" (version 124) from content/levels/Sample:
    the sample terrain with the lake as water body 1, two start markers,
    three player records, ten units for each player and three creatures, the script waypoints "RouteA" and "RouteB" on the
    lake's banks, "Pass" north of it and the mission's "BaseGate" and "WaveSpawn", map objects around each start, a bridge across
    the lake, both pathing categories with the lake cells blocked and their
    regions, the time of day, one light,
    the grass settings, one decal and the default camera boundary.

===============================================================================
*/

const char *const SAMPLE_LEVEL_NAME = "Sample.stv";
// The menus' live scene: the sample level with its units of both sides.
const char *const MENU_SCENE_LEVEL_NAME = "MenuScene.stv";
// The tutorials' level: the sample level under the name the tutorial screen starts.
const char *const TUTORIAL_LEVEL_NAME = "LS00_Tutorial.stv";

// The bridge (map object type 6) across the lake's widest row, whose water cells run from x 54 to 108 at y 184:
// its 68-long deck reaches from the west bank at x 47 to the east bank at x 115, flat at height 4.
const int32_t SAMPLE_BRIDGE_TYPE = 6;
const float	  SAMPLE_BRIDGE_X = 81.0f;
const float	  SAMPLE_BRIDGE_Y = 184.0f;
const float	  SAMPLE_BRIDGE_Z = 4.0f;

// The wooden gate (map object type 8, destroyable) that the second player's battering ram (unit type 11) can
// batter down, north of the second start.
const int32_t SAMPLE_GATE_TYPE = 8;

// South-west of the first start: a standing stone (map object type 9) whose exclusion radius of 6 keeps
// buildings away.
const int32_t SAMPLE_STANDING_STONE_TYPE = 9;

// Beside the first start: a shrine of player 0 (map object type 10) whose gameplay effect heals and blesses
// the player's units around it and strikes enemies near it every five seconds.
const int32_t SAMPLE_SHRINE_TYPE = 10;
// The flag pole (map object type 11, model row 34) and where it stands beside a start.
const int32_t SAMPLE_FLAG_POLE_TYPE = 11;
const float	  SAMPLE_FLAG_POLE_DX = 5.0f;
const float	  SAMPLE_FLAG_POLE_DY = -5.0f;
const float	  SAMPLE_SHRINE_DX = -4.0f;
const float	  SAMPLE_SHRINE_DY = -8.0f;

// The sample mission's script waypoints "BaseGate" (before the first player's base) and "WaveSpawn" (open
// ground about 50 toward the second start); the first player's hall is named "HALL_1".
const float SAMPLE_BASE_GATE_X = 64.0f;
const float SAMPLE_BASE_GATE_Y = 66.0f;
const float SAMPLE_WAVE_SPAWN_X = 100.0f;
const float SAMPLE_WAVE_SPAWN_Y = 100.0f;

// The file's bytes; false with a message when a source is bad.
bool				  BuildSampleLevel( const std::string &contentFolder, std::vector<uint8_t> &bytes, std::string &error );
// The same level as a form, for the levels made from it.
bool				  BuildSampleLevelForm( const std::string &contentFolder, LevelForm &f, std::string &error );
// The sample terrain's height under a point (bilinear in its cell).
float				  SampleGroundHeight( const TerrainForm &terrain, float x, float y );
// The sample levels' day: dawn 0.25, dusk 0.75, start 0.4, ambient (1, 1, 0.835) x 0.3, sun keys at 0, 0.5, 0.75.
void				  SetSampleTimeOfDay( LevelForm &f );
// The camera's coarse heights: every second vertex of a square terrain of `vertices` a side, as float bits.
std::vector<uint32_t> SampleCameraGrid( const TerrainForm &terrain, uint32_t vertices );
