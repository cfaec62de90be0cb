#ifndef PLATFORM_MATCHMAKING_LOBBYSERVER_H
#define PLATFORM_MATCHMAKING_LOBBYSERVER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/matchmaking/LobbyLines.h"
#include "platform/matchmaking/MemoryLobby.h"

/*
===============================================================================

	LobbyServer

	The lobby server's connections without their sockets (tools/lobby_server
	moves the bytes): each connection's lines become calls of its kit in
	one MemoryLobby, the kits' answers become its output. No connection can
	hold the others up or make the server hold much for it: a round takes
	at most LINES_PER_ROUND lines of each, a connection holds at most
	MAX_UNREAD bytes it sent, and one whose output stays over MAX_OUTPUT
	for OUTPUT_GRACE_MS, or goes over MAX_HELD_OUTPUT, is dropped.

===============================================================================
*/

namespace mm {

class LobbyServer {
public:
	static constexpr size_t	 LINES_PER_ROUND = 64;
	static constexpr size_t	 MAX_UNREAD = 4 * MAX_LINE;
	static constexpr size_t	 MAX_OUTPUT = 128 * 1024;
	static constexpr size_t	 MAX_HELD_OUTPUT = 512 * 1024;
	static constexpr int64_t OUTPUT_GRACE_MS = 5000;
	// a closing connection's time to take its last output
	static constexpr int64_t CLOSE_GRACE_MS = 2000;

	struct Connection {
		uint32_t			 publicAddress = 0;
		LineReader			 input;
		std::string			 output; // output[sent..] waits to be sent
		size_t				 sent = 0;
		std::unique_ptr<Kit> kit;			  // from its hello on
		bool				 ended = false;	  // its stream ended: closing once its lines are taken
		bool				 closing = false; // said bye: closed once its output is sent
		bool				 dropped = false; // closed at once: lost, or over a limit
		bool				 backlog = false; // had more lines than a round takes
		int64_t				 closingSince = 0;
		int64_t				 overSince = -1; // when its output went over MAX_OUTPUT
	};

	LobbyServer() = default;
	LobbyServer( const LobbyServer & ) = delete;
	LobbyServer &operator=( const LobbyServer & ) = delete;

	Connection &Open( uint32_t publicAddress );
	// How many bytes may be read from the connection now: 0 while it holds MAX_UNREAD, and once it is closing.
	size_t		Room( const Connection &c ) const;
	// Bytes it sent; taken as lines from the next Think on.
	void		Receive( Connection &c, const char *bytes, size_t size );
	// Its stream ended: the lines it sent are still taken and what waits for it is still sent.
	void		Ended( Connection &c );
	// Reset or failed: closed without sending more.
	void		Lost( Connection &c );
	// One round: lines taken, every kit's answers and what they caused for the others, the limits.
	void		Think( int64_t nowMs );
	// True while some connection may have lines waiting for a round: the next one should not wait for sockets.
	bool		HasLines() const;

	const char *Pending( const Connection &c ) const { return c.output.data() + c.sent; }
	size_t		PendingSize( const Connection &c ) const { return c.output.size() - c.sent; }
	void		Sent( Connection &c, size_t size );
	// True when its socket is to be closed now (then Remove).
	bool		Finished( const Connection &c, int64_t nowMs ) const;
	void		Remove( Connection &c );

	const std::vector<std::unique_ptr<Connection>> &Connections() const { return connections; }
	const MemoryLobby							   &Lobby() const { return lobby; }

private:
	static void OnEvent( const event_t &event, void *user );
	void		TakeLine( Connection &c, const std::string &line, int64_t nowMs );
	void		Close( Connection &c, int64_t nowMs );

	MemoryLobby								 lobby;
	std::vector<std::unique_ptr<Connection>> connections;
};

} // namespace mm

#endif
