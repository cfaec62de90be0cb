#ifndef MAIN_CONSOLEBINDINGS_H
#define MAIN_CONSOLEBINDINGS_H

// The game console's services, its factory in the game interface and the targeting entries of its card.
void BindGameConsole();

#endif
