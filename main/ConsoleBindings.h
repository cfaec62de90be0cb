#ifndef MAIN_CONSOLEBINDINGS_H
#define MAIN_CONSOLEBINDINGS_H

// The game console's services, its factory in the game interface and the targeting entries of its card.
void BindGameConsole();

#include <cstddef>

// The console's fields of the play trace.
void ConsoleTraceFields( char *out, size_t size );

#endif
