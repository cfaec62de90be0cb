#pragma once

#include <cstdint>
#include <vector>

struct LevelForm;
struct TerrainForm;

/*
===============================================================================

    LevelPreview: the overview picture a level's header carries (128 x 128,
    R5G6B5, row after row), which the menus show as the map's preview. It is
    drawn from the level itself, north at the top as on the minimap: the
    ground in the colour of its texture, lit from the north-west so hills and
    cliffs stand out, water blue and darker where it is deep, trees dark
    green, rocks grey, berry bushes red and ore veins gold, and every start
    position a white disc ringed in black.

===============================================================================
*/

constexpr uint32_t LEVEL_PREVIEW_SIDE = 128;

// The picture of the terrain and the form's markers and map objects.
std::vector<uint16_t> LevelPreviewPicture( const TerrainForm &terrain, const LevelForm &level );
// The same as the level's picture, and as every camera boundary's that held the level's old picture.
void				  ApplyLevelPreview( LevelForm &level, const TerrainForm &terrain );
