#pragma once

#include <cstdint>
#include <string>
#include <vector>

/*
===============================================================================

    The campaign's second level "Crossing.stv": the sample level's terrain,
    water, objects, bases and script waypoints, with the computer player's
    units gone, for the mission whose script places raiders at "WaveSpawn".
    Shipped in the levels archive only, so that neither the skirmish set-up
    nor the multiplayer screens list it.

===============================================================================
*/

const char *const CROSSING_LEVEL_NAME = "Crossing.stv";
const char *const CROSSING_LEVEL_TITLE = "The Crossing";

// The file's bytes; false with a message when a source is bad.
bool BuildCrossingLevelBytes( const std::string &contentFolder, std::vector<uint8_t> &bytes, std::string &error );
