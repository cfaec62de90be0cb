/*
 * Keeps one list of clients and one of hosted rooms, which the kits read and change directly. A
 * call that produces a result pushes an event onto the inbox of the clients concerned, and a
 * client's own Think later hands its inbox to the callbacks. Membership is stored in the client,
 * as two flags and the id of a staging room, so the people in a room are found by scanning the
 * clients. Leave is where membership ends and where a hosted game is taken off the list. A kit
 * must be destroyed before its lobby, because its destructor calls back into the lobby;
 * LobbyServer gets this order by declaring its lobby before its connections.
 */
#include "platform/matchmaking/MemoryLobby.h"

#include <algorithm>

namespace mm {

/*
================
CleanText
================
*/
std::string CleanText( const std::string &text, uint32_t capacity ) {
	// Dropped bytes don't count towards the capacity: with capacity 3, "a", a tab and "bcd" give
	// "abc", since the tab is skipped and the loop stops when it reaches "d".
	std::string out;
	for ( const char c : text ) {
		if ( out.size() >= capacity ) {
			break;
		}
		// Where char is signed, bytes from 0x80 up would be negative and fail the test against
		// 0x20; the cast lets them pass.
		const unsigned char u = static_cast<unsigned char>( c );
		// byte 30 separates the fields of a match listing
		if ( ( u >= 0x20 && u != 0x7F ) || u == 30 ) {
			out += c;
		}
	}
	return out;
}

// The lobby's record of one kit, made in CreateKit and deleted in Remove when that kit is
// destroyed. Disconnecting keeps it, so the same kit can connect again.
struct MemoryLobby::Client {
	class MemoryKit		*kit = nullptr;
	std::string			 nickname;
	bool				 connected = false;
	bool				 inTitle = false;
	bool				 inGroup = false;
	bool				 listsServers = false; // asked for the hosted games: hears of later changes
	uint32_t			 staging = 0;		   // the server id of the staging room, 0 none
	uint32_t			 publicAddress = 0;
	uint32_t			 privateAddress = 0;
	// Events in order of delivery, kept until the kit's next Think takes them all at once.
	std::vector<event_t> inbox;
	callbacks_t			 callbacks;
};

// A hosted game, living from CreateStagingRoom until its host leaves. The server part is copied
// into events for other clients, so the password is held outside it and the listing tells just
// whether there is one.
struct MemoryLobby::Room {
	server_t	server;
	std::string password;
	int32_t		maxPlayers = 0;
	Client	   *host = nullptr;
};

// Holds no state of its own beyond the lobby and its client record; what it knows about rooms and
// connection is read from that record, which Leave may change on behalf of another kit.
class MemoryKit : public Kit {
public:
	MemoryKit( MemoryLobby &lobby, MemoryLobby::Client *client ) : lobby( lobby ), client( client ) {}
	~MemoryKit() override { lobby.Remove( client ); }

	bool	 SetUpTitle( const std::string &game, const std::string &version ) override { return !game.empty() && !version.empty(); }
	void	 Connect( const std::string &nickname ) override;
	void	 Disconnect() override;
	bool	 IsConnected() const override { return client->connected; }
	void	 ChangeNickname( const std::string &nickname ) override;
	void	 JoinTitleRoom() override;
	void	 CreateStagingRoom( const std::string &name, int32_t maxPlayers, const std::string &password, const std::string &listing,
								uint16_t gamePort ) override;
	void	 JoinStagingRoom( uint32_t serverId, const std::string &password ) override;
	void	 LeaveRoom( int32_t room, const std::string &reason ) override;
	bool	 IsInRoom( int32_t room ) const override;
	void	 SendRoomMessage( int32_t room, const std::string &text ) override;
	void	 SendPrivateMessage( const std::string &nickname, const std::string &text ) override;
	void	 ListServers() override;
	void	 ListGroupRooms() override;
	void	 EnumeratePlayers( int32_t room ) override;
	void	 Launch() override;
	void	 UpdateListing( const std::string &listing ) override;
	uint32_t GetPublicAddress() const override { return client->publicAddress; }
	void	 Think() override;

private:
	// Queues an answer for this kit's own client, so even an immediate refusal reaches the game
	// through Think and not from inside the call.
	void Answer( int32_t slot, int32_t room, int32_t value ) {
		event_t e;
		e.slot = slot;
		e.room = room;
		e.value = value;
		lobby.Deliver( client, e );
	}

	MemoryLobby			&lobby;
	MemoryLobby::Client *client;
};

MemoryLobby::MemoryLobby() {}

MemoryLobby::~MemoryLobby() {
	for ( Client *c : clients ) {
		c->kit = nullptr;
	}
	for ( Room *r : rooms ) {
		delete r;
	}
}

// The new client is listed at once but not connected: until Connect succeeds it blocks no nickname
// and gets no broadcasts. Destroying the returned kit also removes the client.
std::unique_ptr<Kit> MemoryLobby::CreateKit( const callbacks_t &callbacks, uint32_t publicAddress, uint32_t privateAddress ) {
	Client *c = new Client;
	c->callbacks = callbacks;
	c->publicAddress = publicAddress;
	c->privateAddress = privateAddress;
	clients.push_back( c );
	std::unique_ptr<MemoryKit> kit( new MemoryKit( *this, c ) );
	c->kit = kit.get();
	return kit;
}

// Announces nothing: clients see the new flags when they list the games again or when that game's
// next change is announced.
void MemoryLobby::SetServerFlags( uint32_t serverId, uint8_t flags ) {
	for ( Room *r : rooms ) {
		if ( r->server.id == serverId ) {
			r->server.flags = flags;
		}
	}
}

size_t MemoryLobby::CountServers() const { return rooms.size(); }

bool MemoryLobby::CheckState() const {
	for ( const Room *r : rooms ) {
		// The search comes first so that a host pointer that is no longer in the list is never
		// dereferenced.
		if ( std::find( clients.begin(), clients.end(), r->host ) == clients.end() || !r->host->connected || r->host->staging != r->server.id ) {
			return false;
		}
	}
	for ( size_t i = 0; i < clients.size(); i++ ) {
		for ( size_t j = i + 1; j < clients.size(); j++ ) {
			if ( clients[i]->connected && clients[j]->connected && clients[i]->nickname == clients[j]->nickname ) {
				return false;
			}
		}
	}
	return true;
}

void MemoryLobby::Deliver( Client *to, const event_t &event ) { to->inbox.push_back( event ); }

// Everyone in the room (type 2: the staging room of that server), but the one excepted.
void MemoryLobby::Broadcast( int32_t room, uint32_t staging, const event_t &event, const Client *except ) {
	for ( Client *c : clients ) {
		// Clients outside any staging room hold id 0, so without the last test a broadcast for id
		// 0 would reach all of them. Rooms 0 and 1 ignore the staging argument.
		const bool inside = room == 0 ? c->inTitle : room == 1 ? c->inGroup :
																 c->staging == staging && staging != 0;
		if ( c != except && c->connected && inside ) {
			Deliver( c, event );
		}
	}
}

void MemoryLobby::AnnounceServer( const server_t &server, int32_t update, const Client *host ) {
	event_t e;
	e.slot = SLOT_SERVER_UPDATE;
	e.value = update;
	e.server = server;
	// A removal needs the id but not the listing's keys, so the copy goes out without them.
	if ( update == 2 ) {
		e.server.keys.clear();
	}
	for ( Client *c : clients ) {
		if ( c != host && c->connected && c->listsServers ) {
			Deliver( c, e );
		}
	}
}

// Does nothing when the client isn't in that room, so callers can leave all three rooms without
// checking first.
void MemoryLobby::Leave( Client *client, int32_t room, bool notify ) {
	event_t left;
	left.slot = SLOT_PLAYER_LEFT;
	left.room = room;
	left.name = client->nickname;
	if ( room == 0 && client->inTitle ) {
		client->inTitle = false;
	} else if ( room == 1 && client->inGroup ) {
		client->inGroup = false;
	} else if ( room == 2 && client->staging != 0 ) {
		const uint32_t id = client->staging;
		// Cleared before the loops below, so the host isn't among those kicked from its own room.
		// With notify set, a guest of a leaving host gets SLOT_PLAYER_LEFT first and then
		// SLOT_KICKED, which carries the host's name and not the guest's.
		client->staging = 0;
		if ( notify ) {
			Broadcast( 2, id, left, client );
		}
		// the host's leaving ends the room and its listing
		for ( size_t i = 0; i < rooms.size(); i++ ) {
			if ( rooms[i]->server.id == id && rooms[i]->host == client ) {
				for ( Client *c : clients ) {
					if ( c->staging == id ) {
						c->staging = 0;
						event_t kicked;
						kicked.slot = SLOT_KICKED;
						kicked.room = 2;
						kicked.name = client->nickname;
						Deliver( c, kicked );
					}
				}
				// Announced before the delete, since the event is copied from the room's server
				// data.
				AnnounceServer( rooms[i]->server, 2, client );
				delete rooms[i];
				rooms.erase( rooms.begin() + static_cast<std::ptrdiff_t>( i ) );
				break;
			}
		}
		return;
	} else {
		return;
	}
	if ( notify ) {
		Broadcast( room, 0, left, client );
	}
}

// The rooms are left while the client is still listed, which also ends a game it hosts; erasing it
// first would leave a room whose host pointer dangles after the delete.
void MemoryLobby::Remove( Client *client ) {
	Leave( client, 2, true );
	Leave( client, 1, true );
	Leave( client, 0, true );
	clients.erase( std::remove( clients.begin(), clients.end(), client ), clients.end() );
	delete client;
}

/*
================
MemoryKit
================
*/
void MemoryKit::Connect( const std::string &nickname ) {
	// Compared in its cleaned form, the form in which names are stored: "Bob" followed by a line
	// break collides with a connected "Bob". A name with nothing left after cleaning is refused
	// like a taken one.
	const std::string name = CleanText( nickname, MAX_NICKNAME );
	bool			  taken = name.empty();
	for ( const MemoryLobby::Client *c : lobby.clients ) {
		// The client itself is skipped, so it may connect again under the name it already has.
		taken = taken || ( c != client && c->connected && c->nickname == name );
	}
	Answer( SLOT_NICK_RESULT, 0, taken ? 1 : 0 );
	if ( taken ) {
		Answer( SLOT_CONNECT_RESULT, 0, 0 );
		return;
	}
	client->nickname = name;
	client->connected = true;
	Answer( SLOT_CONNECT_RESULT, 0, 1 );
}

void MemoryKit::Disconnect() {
	if ( !client->connected ) {
		return;
	}
	// Leaving comes before the connected flag is cleared, so a listed game never has an
	// unconnected host, as CheckState demands.
	lobby.Leave( client, 2, true );
	lobby.Leave( client, 1, true );
	lobby.Leave( client, 0, true );
	client->connected = false;
	Answer( SLOT_DISCONNECTED, 0, 0 );
}

void MemoryKit::ChangeNickname( const std::string &nickname ) {
	const std::string name = CleanText( nickname, MAX_NICKNAME );
	if ( !client->connected ) {
		return;
	}
	// another connected player's name is refused: nobody speaks as someone else
	bool taken = name.empty();
	for ( const MemoryLobby::Client *c : lobby.clients ) {
		taken = taken || ( c != client && c->connected && c->nickname == name );
	}
	if ( taken ) {
		Answer( SLOT_NICK_RESULT, 0, 1 );
		return;
	}
	// Success is told by this event alone, sent to every connected client including the renamed
	// one; SLOT_NICK_RESULT is used here just for a refusal. The old name must be copied before it
	// is overwritten.
	event_t e;
	e.slot = SLOT_NICK_CHANGED;
	e.name = client->nickname;
	e.text = name;
	client->nickname = name;
	for ( MemoryLobby::Client *c : lobby.clients ) {
		if ( c->connected ) {
			lobby.Deliver( c, e );
		}
	}
}

void MemoryKit::JoinTitleRoom() {
	if ( !client->connected ) {
		Answer( SLOT_JOIN_RESULT, 0, 1 );
		return;
	}
	client->inTitle = true;
	Answer( SLOT_JOIN_RESULT, 0, 0 );
	event_t entered;
	entered.slot = SLOT_PLAYER_ENTERED;
	entered.room = 0;
	entered.name = client->nickname;
	lobby.Broadcast( 0, 0, entered, client );
}

void MemoryKit::CreateStagingRoom( const std::string &name, int32_t maxPlayers, const std::string &password,
								   const std::string &listing, uint16_t gamePort ) {
	if ( !client->connected || client->staging != 0 || maxPlayers < 1 ) {
		Answer( SLOT_JOIN_RESULT, 2, 1 );
		return;
	}
	MemoryLobby::Room *room = new MemoryLobby::Room;
	// Ids start at 1, which leaves 0 free to mean "no staging room" in Client.
	room->server.id = lobby.nextServerId++;
	room->server.name = CleanText( name, MAX_TEXT );
	room->server.publicAddress = client->publicAddress;
	room->server.publicPort = gamePort;
	room->server.privateAddress = client->privateAddress;
	room->server.keys = { { "listing", listing }, { "maxplayers", std::to_string( maxPlayers ) }, { "password", password.empty() ? "0" : "1" } };
	room->password = password;
	room->maxPlayers = maxPlayers;
	room->host = client;
	lobby.rooms.push_back( room );
	// This makes the host a member like any other, so it counts towards maxPlayers.
	client->staging = room->server.id;
	Answer( SLOT_JOIN_RESULT, 2, 0 );
	lobby.AnnounceServer( room->server, 0, client );
}

void MemoryKit::JoinStagingRoom( uint32_t serverId, const std::string &password ) {
	MemoryLobby::Room *room = nullptr;
	for ( MemoryLobby::Room *r : lobby.rooms ) {
		room = r->server.id == serverId ? r : room;
	}
	// The host is counted too: with maxPlayers 2, the first guest finds 1 member and gets in, the
	// second finds 2 and is answered 2 for full, even if its password is also wrong.
	int32_t members = 0;
	for ( const MemoryLobby::Client *c : lobby.clients ) {
		members += room != nullptr && c->staging == serverId ? 1 : 0;
	}
	// 1 no such room, 2 full, 3 wrong password
	const int32_t failure = !client->connected || room == nullptr ? 1 : members >= room->maxPlayers ? 2 :
																	password != room->password		? 3 :
																									  0;
	// Tested before the failure is reported, because a member of a full room counts itself and
	// would otherwise be told the room is full.
	if ( client->connected && room != nullptr && client->staging == serverId ) {
		Answer( SLOT_JOIN_RESULT, 2, 0 ); // already inside
		return;
	}
	// A failed join returns before Leave, so the player keeps the staging room it is in.
	Answer( SLOT_JOIN_RESULT, 2, failure );
	if ( failure != 0 ) {
		return;
	}
	// one staging room at a time: the one left behind ends when this player hosts it
	lobby.Leave( client, 2, true );
	client->staging = serverId;
	event_t entered;
	entered.slot = SLOT_PLAYER_ENTERED;
	entered.room = 2;
	entered.name = client->nickname;
	lobby.Broadcast( 2, serverId, entered, client );
}

void MemoryKit::LeaveRoom( int32_t room, const std::string & ) { lobby.Leave( client, room, true ); }

bool MemoryKit::IsInRoom( int32_t room ) const {
	return room == 0 ? client->inTitle : room == 1 ? client->inGroup :
									 room == 2	   ? client->staging != 0 :
													 false;
}

void MemoryKit::SendRoomMessage( int32_t room, const std::string &text ) {
	const std::string line = CleanText( text, MAX_TEXT );
	if ( !IsInRoom( room ) || line.empty() ) {
		return;
	}
	event_t e;
	e.slot = SLOT_ROOM_MESSAGE;
	e.room = room;
	e.name = client->nickname;
	e.text = line;
	// the sender sees its own line too, as the chat server echoes it
	lobby.Broadcast( room, client->staging, e, nullptr );
}

// The name must match exactly, and an unknown one is dropped without an answer. Connected names
// are unique, so the first match is the only one.
void MemoryKit::SendPrivateMessage( const std::string &nickname, const std::string &text ) {
	const std::string line = CleanText( text, MAX_TEXT );
	if ( !client->connected || line.empty() ) {
		return;
	}
	for ( MemoryLobby::Client *c : lobby.clients ) {
		if ( c->connected && c->nickname == nickname ) {
			event_t e;
			e.slot = SLOT_PRIVATE_MESSAGE;
			e.name = client->nickname;
			e.text = line;
			lobby.Deliver( c, e );
			return;
		}
	}
}

void MemoryKit::ListServers() {
	// Stays set from here on, which is what makes AnnounceServer include this client. The listing
	// below also contains a game the client hosts itself, although later announcements skip the
	// host.
	client->listsServers = true;
	for ( const MemoryLobby::Room *r : lobby.rooms ) {
		event_t e;
		e.slot = SLOT_SERVER_UPDATE;
		e.value = 0;
		e.server = r->server;
		lobby.Deliver( client, e );
	}
}

void MemoryKit::ListGroupRooms() {
	event_t e;
	e.slot = SLOT_GROUP_ROOM;
	e.value = 1;
	e.text = "Open Play";
	for ( const MemoryLobby::Client *c : lobby.clients ) {
		e.value2 += c->inGroup ? 1 : 0;
	}
	lobby.Deliver( client, e );
	event_t end;
	end.slot = SLOT_GROUP_ROOM;
	lobby.Deliver( client, end );
}

// Outside the room there is no answer at all, not even the closing entry with no name.
void MemoryKit::EnumeratePlayers( int32_t room ) {
	if ( !IsInRoom( room ) ) {
		return;
	}
	for ( const MemoryLobby::Client *c : lobby.clients ) {
		// IsInRoom has already ensured that a staging id here isn't 0, so comparing ids is enough.
		const bool inside = room == 0 ? c->inTitle : room == 1 ? c->inGroup :
																 c->staging == client->staging;
		if ( c->connected && inside ) {
			event_t e;
			e.slot = SLOT_PLAYER_LISTED;
			e.room = room;
			e.name = c->nickname;
			lobby.Deliver( client, e );
		}
	}
	event_t end;
	end.slot = SLOT_PLAYER_LISTED;
	end.room = room;
	lobby.Deliver( client, end );
}

// For a client that hosts nothing no room matches and nothing is sent. The host itself gets no
// launch event.
void MemoryKit::Launch() {
	for ( const MemoryLobby::Room *r : lobby.rooms ) {
		if ( r->host == client ) {
			event_t e;
			e.slot = SLOT_GAME_LAUNCHED;
			e.room = 2;
			e.value = 1;
			lobby.Broadcast( 2, r->server.id, e, client );
		}
	}
}

void MemoryKit::UpdateListing( const std::string &listing ) {
	for ( MemoryLobby::Room *r : lobby.rooms ) {
		if ( r->host == client ) {
			for ( auto &key : r->server.keys ) {
				if ( key.first == "listing" ) {
					key.second = listing;
				}
			}
			lobby.AnnounceServer( r->server, 1, client );
		}
	}
}

void MemoryKit::Think() {
	// callbacks may call the kit again: what they cause waits for the next Think
	std::vector<event_t> due;
	// A callback that calls the kit can push into the inbox, and that could move the vector's
	// storage under a loop running over it; the swap gives the loop a list nobody else touches.
	due.swap( client->inbox );
	for ( const event_t &e : due ) {
		const callback_t f = e.slot >= 0 && e.slot < CALLBACK_SLOTS ? client->callbacks.slots[e.slot] : nullptr;
		if ( f != nullptr ) {
			f( e, client->callbacks.user );
		}
	}
}

} // namespace mm
