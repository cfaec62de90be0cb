#ifndef MAIN_LANDEDBINDINGS_H
#define MAIN_LANDEDBINDINGS_H

// Entries whose owners are in the tree: the deferred device restore, the level's frame and terrain mode, the
// session's turn switch and sync records, the accumulation switches, the side's resource notices, the catapult's
// screen tests, the projectiles' water splash and the object selection's clear.
void BindLandedOwners();
void UnbindLandedOwners();

// The fate (power) accumulation switch that the game start turns on.
void SetFateAccumulation( bool on );
bool IsFateAccumulationOn();

#endif
