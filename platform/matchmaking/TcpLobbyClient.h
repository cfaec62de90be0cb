#ifndef PLATFORM_MATCHMAKING_TCPLOBBYCLIENT_H
#define PLATFORM_MATCHMAKING_TCPLOBBYCLIENT_H

#include <memory>
#include <string>

#include "platform/matchmaking/Matchmaking.h"

namespace mm {

// A kit talking to the lobby server (tools/lobby_server) over TCP; null when the server cannot be reached. The
// private address (network order) is what players behind the same public address join at.
std::unique_ptr<Kit> ConnectTcpLobby( const std::string &address, uint16_t port, const callbacks_t &callbacks,
									  uint32_t privateAddress );

// "a.b.c.d:port" (port 1 to 65535); false otherwise.
bool ParseLobbyAddress( const std::string &text, std::string &address, uint16_t &port );

} // namespace mm

#endif
