#ifndef MAIN_COMMANDBINDINGS_H
#define MAIN_COMMANDBINDINGS_H

#include <cstdint>

// The game commands' services: the synchronised selection of hud/SelectionManager behind g_CommandServices and
// the selection entries of pathing, the unit states, the unit presentation and the unit links; the order
// executors in the decoder's dispatch table; game initialisation's enableGameCommands, which installs the
// dispatch, the session's view of the player manager and the selection's state hash.
void BindCommandGame();
void UnbindCommandGame();

// The unit order handlers (the decoder's dispatch table); main/CommandExecutors.cpp.
void	 InstallOrderCommandHandlers();
// Units the order commands handed an order since they were installed.
uint32_t CountCommandOrders();

#endif
