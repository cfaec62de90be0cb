#ifndef NET_MATCHMAKINGADAPTER_H
#define NET_MATCHMAKINGADAPTER_H

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Q_String.h"
#include "net/Q_NetAddress.h"
#include "platform/matchmaking/Matchmaking.h"

/*
===============================================================================

	MatchmakingAdapter

	Wraps one matchmaking kit (platform/matchmaking) for the multiplayer
	screens and the engine peer: the kit's callbacks become calls of the
	listeners registered here (status codes, chat records, server records,
	group rooms, room events), the nickname is kept, a listed game's address
	is resolved and the kit's negotiation datagrams are taken out of the
	game's UDP stream. The engine peer owns it (Q_NetPeer::CreateMatchmakingAdapter)
	and runs the kit's processing as the last step of its pump while the kit
	is connected: every listener runs there. NAT negotiation is not
	available.

	The kit comes from the factory set with SetKitFactory (main/ binds the
	lobby server's client; tests an in-memory lobby); without one no adapter
	is created.

===============================================================================
*/

// A chat line: kind 0 public room message, 1 private message, 2 system line.
struct MatchmakingChat {
	Q_String sender; // empty for a system line
	Q_String text;
	int32_t	 roomType = 0; // 0 for private messages
	int32_t	 kind = 0;
};

// One listed game.
struct MatchmakingServer {
	Q_String								   name;
	uint8_t									   changed = 0; // the kit's update kind was 1
	mm::server_t							   entry;
	int32_t									   update = 0;
	// {key, value}: every key of the entry when the update is 0 or 1, and "ping"; emptied after the listeners ran
	std::vector<std::pair<Q_String, Q_String>> keys;
};

struct MatchmakingGroupRoom {
	int32_t	 groupId = 0; // 0 ends the list
	Q_String name;
	int32_t	 counts[4] = {};
};

// Kinds: 0 ping, 1 nickname (text the new one), 2 value A, 3 value B, 4 flags, 5 one enumerated player, 6 entered,
// 7 left, 8 the list emptied, 9 end of an enumeration.
struct MatchmakingRoomEvent {
	int32_t	 kind = 0;
	Q_String text;
	int32_t	 ping = 0;
	int32_t	 reserved = 0;
	int32_t	 valueA = 0;
	int32_t	 valueB = 0;
	int32_t	 flags = 0;
	int32_t	 roomType = 0;
};

class MatchmakingAdapter {
public:
	typedef void ( *StatusFunc )( int32_t code, int32_t data, void *user );
	typedef void ( *ChatFunc )( const MatchmakingChat &chat, void *user );
	typedef void ( *ServerFunc )( MatchmakingServer &server, void *user );
	typedef void ( *GroupRoomFunc )( const MatchmakingGroupRoom &room, void *user );
	typedef void ( *RoomEventFunc )( const MatchmakingRoomEvent &event, const Q_String &name, void *user );
	typedef std::unique_ptr<mm::Kit> ( *KitFactory )( const mm::callbacks_t &callbacks );

	static void SetKitFactory( KitFactory factory );
	static bool CanCreate();

	MatchmakingAdapter();
	~MatchmakingAdapter();
	MatchmakingAdapter( const MatchmakingAdapter & ) = delete;
	MatchmakingAdapter &operator=( const MatchmakingAdapter & ) = delete;

	// Builds the kit; false without a factory.
	bool Create();
	void Destroy();
	// Flags: reserved, show room chat, reserved, show private chat, group joined (PrepareMatchmakingAdapter's 0 1 1 1 0).
	void SetFlags( uint8_t reserved1, uint8_t showRoomChat, uint8_t reserved2, uint8_t showPrivateChat, uint8_t groupJoined );

	bool Connect( const Q_String &nickname );
	void CheckLogin( const Q_String &nickname, const Q_String &password );
	void SetNickname( const Q_String &name );
	void JoinTitleRoom();
	void JoinStagingRoom( uint32_t serverId, const Q_String &password );
	// Hosts the staging room with the listing text and the game's port.
	void CreateStagingRoom( const Q_String &gameName, int32_t maxPlayers, const Q_String &password, const Q_String &listing,
							uint16_t gamePort );
	void LeaveRoom( int32_t roomType, const Q_String &reason );
	void LeaveStagingRoom();
	void Disconnect();
	void SendRoomMessage( int32_t roomType, const Q_String &text );
	void SendPrivateMessage( const Q_String &text, const Q_String &nickname );
	void UpdateListing( const Q_String &listing );
	void AddStatusListener( StatusFunc function, void *user );
	void AddChatListener( ChatFunc function, void *user );
	void AddRoomEventListener( RoomEventFunc function, void *user );
	void ClearListeners();
	void ListServers( ServerFunc function, void *user );
	void ListGroupRooms( GroupRoomFunc function, void *user );
	void EnumeratePlayers( int32_t roomType );
	void LaunchGame();

	const Q_String &GetNickname() const { return nickname; }
	uint32_t		GetPublicAddress() const;
	int32_t			GetRoomType() const { return roomType; }
	// Room 1 was entered since the adapter was made (never cleared).
	bool			HasJoinedGroupRoom() const { return groupJoined != 0; }
	bool			IsCreated() const { return kit != nullptr; }
	bool			IsConnected() const { return kit != nullptr && kit->IsConnected(); }
	// The kit's processing: the only place listeners run.
	void			Think();

	static void SetServerKey( MatchmakingServer &server, const Q_String &key, const Q_String &value );
	static bool GetServerKey( const MatchmakingServer &server, const Q_String &key, Q_String &value );

	// -1 while one runs, else 0: negotiation is not available.
	int32_t StartNatNegotiation( int32_t cookie );
	void	SetRemoteAddress( uint16_t port, int32_t cookie, uint32_t address );
	// A datagram of 6 or more bytes starting FD FC 1E 66 6A B2 is the kit's (true); anything else false.
	bool	FilterDatagram( const uint8_t *datagram, uint32_t length, uint32_t fromAddress, uint16_t fromPort );

	// The UDP address to join a listed game at (the game's port): its public address, or its private one when it
	// is behind this machine's own public address.
	static bool ResolveHostAddress( const mm::server_t &entry, uint16_t port, uint32_t localPublicAddress, Q_NetAddress &out );

private:
	static void OnKit( const mm::event_t &event, void *user );
	void		Status( int32_t code, int32_t data );
	void		Chat( const Q_String &sender, const Q_String &text, int32_t room, int32_t kind );
	void		RoomEvent( int32_t kind, const mm::event_t &event );

	template <typename F>
	struct listener_t {
		F	  function;
		void *user;
	};

	std::unique_ptr<mm::Kit>			   kit;
	std::vector<listener_t<StatusFunc>>	   statusListeners;
	std::vector<listener_t<ChatFunc>>	   chatListeners;
	std::vector<listener_t<ServerFunc>>	   serverListeners;
	std::vector<listener_t<GroupRoomFunc>> groupRoomListeners;
	std::vector<listener_t<RoomEventFunc>> roomEventListeners;
	Q_String							   nickname;
	uint8_t								   reservedFlag1 = 0;
	uint8_t								   showRoomChat = 1;
	uint8_t								   reservedFlag2 = 1;
	uint8_t								   showPrivateChat = 1;
	uint8_t								   groupJoined = 0;
	uint8_t								   publicAddressKnown = 0;
	uint8_t								   negotiating = 0;
	int32_t								   roomType = 0;
	int32_t								   joiningRoom = 0;
};

#endif
