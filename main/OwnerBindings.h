#ifndef MAIN_OWNERBINDINGS_H
#define MAIN_OWNERBINDINGS_H

// The service entries that the buildings, the fire of map objects, the workers, the ghosts, the projectiles, the
// level and the display settings ask of subsystems below or beside them: time of day, weather, terrain, units and
// their orders, land corruption, pathing, the projectile manager, the fog of war and the rasterizer; and the
// players, units and buildings that the turn controller's end-of-game rules read.
void BindOwnerServices();
void UnbindOwnerServices();

#endif
