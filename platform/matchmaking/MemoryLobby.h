#ifndef PLATFORM_MATCHMAKING_MEMORYLOBBY_H
#define PLATFORM_MATCHMAKING_MEMORYLOBBY_H

#include <memory>
#include <vector>

#include "platform/matchmaking/Matchmaking.h"

/*
===============================================================================

	MemoryLobby

	A lobby inside the process: every kit it makes talks to it directly and
	receives its answers at its next Think. One group room ("Open Play",
	id 1). A staging room's game is listed with the host's public and
	private address; a password, when set, must be given to join. A kit that
	has listed the games hears of every game hosted, changed or ended after.

===============================================================================
*/

namespace mm {

class MemoryLobby {
public:
	MemoryLobby();
	~MemoryLobby();
	MemoryLobby( const MemoryLobby & ) = delete;
	MemoryLobby &operator=( const MemoryLobby & ) = delete;

	// A kit of a machine with these addresses (network order); the lobby keeps it until it is destroyed.
	std::unique_ptr<Kit> CreateKit( const callbacks_t &callbacks, uint32_t publicAddress, uint32_t privateAddress );
	// Sets a listed game's flags (NAT bits) for tests.
	void				 SetServerFlags( uint32_t serverId, uint8_t flags );
	size_t				 CountServers() const;
	// Every listed game's host is a connected client inside its room, no two connected clients share a nickname.
	bool				 CheckState() const;

	struct Client;
	struct Room;

private:
	friend class MemoryKit;
	void Deliver( Client *to, const event_t &event );
	void Broadcast( int32_t room, uint32_t staging, const event_t &event, const Client *except );
	// A hosted game added (0), changed (1) or removed (2), to every client that has listed the games but its host.
	void AnnounceServer( const server_t &server, int32_t update, const Client *host );
	void Leave( Client *client, int32_t room, bool notify );
	void Remove( Client *client );

	std::vector<Client *> clients;
	std::vector<Room *>	  rooms;
	uint32_t			  nextServerId = 1;
};

} // namespace mm

#endif
