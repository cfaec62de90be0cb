#ifndef MAIN_CONSOLEBINDINGS_H
#define MAIN_CONSOLEBINDINGS_H

// The game console's services, its factory in the game interface and the targeting entries of its card.
void BindGameConsole();

#include <cstddef>

class Q_Vector;

// The local player's next idle worker or burning building, cycling: it alone is selected and its position given;
// false for none.
bool SelectNextIdleWorker( Q_Vector &position );
bool SelectNextBurningBuilding( Q_Vector &position );

// The console's fields of the play trace.
void ConsoleTraceFields( char *out, size_t size );

#endif
