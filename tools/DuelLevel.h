#pragma once

#include <cstdint>
#include <string>
#include <vector>

/*
===============================================================================

    The duel level "Duel.stv": the sample level's terrain, water, objects
    and records for two players with a quick end. Player 0 has four
    swordsmen, player 1 a single worker within their sight and no
    building; no creatures and no spawners. Its header offers game types
    0 to 2, so the skirmish set-up lists it from Levels\MultiPlayer.

===============================================================================
*/

const char *const DUEL_LEVEL_NAME = "Duel.stv";
const char *const DUEL_LEVEL_TITLE = "Duel";
const int32_t	  DUEL_SWORDSMAN_TYPE = 1;
const int32_t	  DUEL_SWORDSMEN = 4;
const int32_t	  DUEL_WORKER_TYPE = 4;
// Where the swordsmen stand (the first of a 2 x 2 block, 2 apart) and the worker.
const float		  DUEL_SWORDSMEN_X = 44.0f;
const float		  DUEL_SWORDSMEN_Y = 52.0f;
const float		  DUEL_WORKER_X = 50.0f;
const float		  DUEL_WORKER_Y = 55.0f;

// The file's bytes; false with a message when a source is bad.
bool BuildDuelLevelBytes( const std::string &contentFolder, std::vector<uint8_t> &bytes, std::string &error );
