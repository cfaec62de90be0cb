#ifndef MAIN_DECALBINDINGS_H
#define MAIN_DECALBINDINGS_H

#include <cstdint>

class Decal;

// The decal services of the world, the level, the units and the powers, the pools' set-up, frame passes
// and the cloud-shadow look.
void   BindDecals();
void   UnbindDecals();
// The world pool's set-up at application start and its end.
void   InitDecalPools();
void   KillDecalPools();
// Every pool emptied: a new game starts without the old one's decals.
void   ReleaseAllDecalPools();
// The world pool's live decal of a handle; null for none.
Decal *WorldDecal( uint32_t handle );

#endif
