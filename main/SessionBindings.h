#ifndef MAIN_SESSIONBINDINGS_H
#define MAIN_SESSIONBINDINGS_H

// The network session's entries in the shell's service tables and the session's own services.
void BindNetworkSession();
void UnbindNetworkSession();

#endif
