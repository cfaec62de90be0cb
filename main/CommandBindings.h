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

// The building, power and player handlers; main/PowerCommandExecutors.cpp. They also bind the building service's
// instant production and construction switches, both off.
void InstallPowerCommandHandlers();
// Command 67's switches: instant production, instant construction and the player manager's costs each flip.
void ApplySwitchCommand();
bool IsInstantProductionOn();
bool IsInstantConstructionOn();

#endif
