#ifndef MAIN_SESSIONBINDINGS_H
#define MAIN_SESSIONBINDINGS_H

#include <cstdint>

// The network session's entries in the shell's service tables and the session's own services.
void	BindNetworkSession();
void	UnbindNetworkSession();
// The command line's room run without the menus (the headless runner binds it as the room step; the program's
// menus take the room over instead).
int32_t RunCommandLineRoom();

#endif
