#ifndef MAIN_WORKERBINDINGS_H
#define MAIN_WORKERBINDINGS_H

// The worker and support orders' searches, cost rule and thresholds over the game's buildings, objects and units.
void BindWorkerGame();
void UnbindWorkerGame();

#endif
