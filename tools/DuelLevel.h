#pragma once

#include <cstdint>
#include <string>
#include <vector>

/*
===============================================================================

    The duel level "Duel.stv": the sample level's terrain, water, objects
    and records for two players with a quick end. Player 0 has four
    swordsmen, player 1 a single worker within their sight and no
    building; no creatures, no spawners and no resource objects, and its
    second start lies off the map, so that a start without a script adds
    nothing to player 1. Its header offers game types
    0 to 2, so the skirmish set-up lists it from Levels\MultiPlayer.

===============================================================================
*/

const char *const DUEL_LEVEL_NAME = "Duel.stv";
const char *const DUEL_LEVEL_TITLE = "Duel";
const int32_t	  DUEL_SWORDSMAN_TYPE = 1;
const int32_t	  DUEL_SWORDSMEN = 4;
const int32_t	  DUEL_WORKER_TYPE = 4;
// Where the swordsmen stand (the first of a 2 x 2 block, 2 apart), in the first start's view, and the worker,
// out of their sight and of the start units'.
const float		  DUEL_SWORDSMEN_X = 28.0f;
const float		  DUEL_SWORDSMEN_Y = 45.0f;
const float		  DUEL_WORKER_X = 36.0f;
const float		  DUEL_WORKER_Y = 75.0f;
// The first start marker (the sample's), whose view the duel fills.
const float		  DUEL_FIRST_START_X = 40.0f;
// The second start marker, off the map: more than the start units' 35 from any ground.
const float		  DUEL_SECOND_START_X = -64.0f;
const float		  DUEL_SECOND_START_Y = -64.0f;
// The object types that hold a resource (ObjectTypes field120 0 or 1).
const int32_t	  DUEL_RESOURCE_OBJECT_TYPES[] = { 0, 1, 5, 33, 34, 286, 287 };

// The file's bytes; false with a message when a source is bad.
bool BuildDuelLevelBytes( const std::string &contentFolder, std::vector<uint8_t> &bytes, std::string &error );
