#ifndef PLATFORM_MATCHMAKING_MATCHMAKING_H
#define PLATFORM_MATCHMAKING_MATCHMAKING_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/*
===============================================================================

	Matchmaking kit

	The interface the game's matchmaking adapter calls: a chat server with
	rooms (0 the title room, 1 a group room, 2 a staging room), private
	messages, the list of hosted games, the players of a room and the launch
	of a staging room's game. Every answer comes back through the callback
	table given at creation, and only inside Think: no callback runs inside
	any other call.

	NAT negotiation is not available: StartNegotiation answers
	MM_NOT_AVAILABLE and negotiation datagrams are taken but do nothing.

	Backends: MemoryLobby (one lobby in the process, for tests) and
	TcpLobbyClient (a lobby server over TCP, tools/lobby_server;
	docs/matchmaking.md).

===============================================================================
*/

namespace mm {

constexpr int32_t  CALLBACK_SLOTS = 27;
constexpr int32_t  NOT_AVAILABLE = -1;
constexpr uint32_t MAX_NICKNAME = 63;
constexpr uint32_t MAX_TEXT = 255;

// The callback slots the kit fills; the others are never called.
enum slot_t {
	SLOT_DISCONNECTED = 0,
	SLOT_ROOM_MESSAGE = 1,	   // name, text, room
	SLOT_ROOM_CHANGED = 3,	   // text = the room's name, room
	SLOT_PRIVATE_MESSAGE = 5,  // name, text
	SLOT_PLAYER_FLAG = 7,	   // name, value
	SLOT_GAME_LAUNCHED = 8,	   // value
	SLOT_PLAYER_ENTERED = 9,   // name, room
	SLOT_PLAYER_LEFT = 10,	   // name, room
	SLOT_KICKED = 11,		   // name, room
	SLOT_ROOM_EMPTIED = 12,	   // room
	SLOT_NICK_CHANGED = 13,	   // name (old), text (new)
	SLOT_PLAYER_VALUES = 14,   // name, value, value2
	SLOT_PLAYER_FLAGS = 15,	   // name, value
	SLOT_PLAYER_PING = 16,	   // name, value
	SLOT_PLAYER_LISTED = 17,   // name, value (ping, -1 away), value2 (flags), room; text empty; a last call with no name ends the list
	SLOT_NICK_RESULT = 18,	   // value 0 taken, else refused
	SLOT_CONNECT_RESULT = 19,  // value 1 connected, 0 failed
	SLOT_JOIN_RESULT = 20,	   // room, value 0 joined, else the failure
	SLOT_SERVER_UPDATE = 21,   // server, value: 0 added, 1 changed, 2 removed
	SLOT_GROUP_ROOM = 22,	   // value group id (0 ends the list), text name, value2 players
	SLOT_NEGOTIATION_DONE = 23 // value the result
};

// One hosted game of the list.
struct server_t {
	uint32_t										 id = 0;
	std::string										 name;
	uint32_t										 publicAddress = 0; // network order
	uint16_t										 publicPort = 0;
	uint32_t										 privateAddress = 0; // network order
	uint8_t											 flags = 0;			 // bit 0 no NAT, bit 1 behind a NAT
	int32_t											 ping = 0;
	std::vector<std::pair<std::string, std::string>> keys;
};

struct event_t {
	int32_t		slot = 0;
	int32_t		room = 0;
	int32_t		value = 0;
	int32_t		value2 = 0;
	std::string name;
	std::string text;
	server_t	server;
};

typedef void ( *callback_t )( const event_t &event, void *user );

struct callbacks_t {
	callback_t slots[CALLBACK_SLOTS] = {};
	void	  *user = nullptr;
};

class Kit {
public:
	virtual ~Kit() = default;

	// The game's title and version; false when the kit refuses them.
	virtual bool	 SetUpTitle( const std::string &game, const std::string &version ) = 0;
	// Connects with a nickname (answer: SLOT_NICK_RESULT, then SLOT_CONNECT_RESULT).
	virtual void	 Connect( const std::string &nickname ) = 0;
	virtual void	 Disconnect() = 0;
	virtual bool	 IsConnected() const = 0;
	virtual void	 ChangeNickname( const std::string &nickname ) = 0;
	virtual void	 JoinTitleRoom() = 0;
	// Hosts a staging room and lists its game (listing text, game port); the answer is SLOT_JOIN_RESULT for room 2.
	virtual void	 CreateStagingRoom( const std::string &name, int32_t maxPlayers, const std::string &password,
										const std::string &listing, uint16_t gamePort ) = 0;
	virtual void	 JoinStagingRoom( uint32_t serverId, const std::string &password ) = 0;
	virtual void	 LeaveRoom( int32_t room, const std::string &reason ) = 0;
	virtual bool	 IsInRoom( int32_t room ) const = 0;
	virtual void	 SendRoomMessage( int32_t room, const std::string &text ) = 0;
	virtual void	 SendPrivateMessage( const std::string &nickname, const std::string &text ) = 0;
	virtual void	 ListServers() = 0;
	virtual void	 ListGroupRooms() = 0;
	virtual void	 EnumeratePlayers( int32_t room ) = 0;
	// Tells the players of the hosted staging room the game starts (SLOT_GAME_LAUNCHED).
	virtual void	 Launch() = 0;
	// The listing text of the hosted game changed.
	virtual void	 UpdateListing( const std::string &listing ) = 0;
	// This machine's address as the lobby sees it (network order).
	virtual uint32_t GetPublicAddress() const = 0;
	// Delivers what arrived: the only place callbacks run.
	virtual void	 Think() = 0;

	virtual int32_t StartNegotiation( int32_t /*cookie*/ ) { return NOT_AVAILABLE; }
	virtual void	ProcessNegotiation( const uint8_t	 */*bytes*/, uint32_t /*length*/, uint32_t /*fromAddress*/,
										uint16_t /*fromPort*/ ) {}
};

// A text within the lobby's limits: no line breaks or control characters (byte 30, the listing's separator, stays),
// cut to the capacity.
std::string CleanText( const std::string &text, uint32_t capacity );

} // namespace mm

#endif
