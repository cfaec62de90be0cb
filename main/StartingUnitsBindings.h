#ifndef MAIN_STARTINGUNITSBINDINGS_H
#define MAIN_STARTINGUNITSBINDINGS_H

// The skirmish start (start buildings at the resource sites, food and ore, starting units) over the running game.
void BindStartingUnits();
void UnbindStartingUnits();

#endif
