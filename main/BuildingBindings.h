#ifndef MAIN_BUILDINGBINDINGS_H
#define MAIN_BUILDINGBINDINGS_H

// The placement searches over the game (one per player slot, made with the players and freed with the game) and
// the building images' and ghosts' drawing over the material manager, the decal pool and the model layer.
void BindBuildingGame();
void UnbindBuildingGame();

#endif
