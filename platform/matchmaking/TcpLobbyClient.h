#ifndef PLATFORM_MATCHMAKING_TCPLOBBYCLIENT_H
#define PLATFORM_MATCHMAKING_TCPLOBBYCLIENT_H

#include <cstddef>
#include <memory>
#include <string>

#include "platform/matchmaking/Matchmaking.h"

namespace mm {

// The most a kit reads from the server in one Think: a server that floods costs a frame a bounded time, the rest
// waits in the socket.
constexpr size_t LOBBY_RECEIVE_BUDGET = 65536;

// A kit talking to the lobby server (tools/lobby_server) over TCP; null when the server cannot be reached. The
// private address (network order) is what players behind the same public address join at.
std::unique_ptr<Kit> ConnectTcpLobby( const std::string &address, uint16_t port, const callbacks_t &callbacks,
									  uint32_t privateAddress );

// The same kit over a connected stream socket, which it owns from then on (closed when the welcome does not come).
std::unique_ptr<Kit> OpenLobbyKit( int socket, const callbacks_t &callbacks, uint32_t privateAddress );

// "a.b.c.d:port" (port 1 to 65535); false otherwise.
bool ParseLobbyAddress( const std::string &text, std::string &address, uint16_t &port );

} // namespace mm

#endif
