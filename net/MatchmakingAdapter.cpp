/*
 * Passes the game's calls to a matchmaking kit, converting wide strings to narrow ones, and turns
 * the kit's events back into listener calls. Outgoing methods test for a kit first and mostly do
 * nothing without one. Kit events enter through OnKit, which recovers the adapter from the user
 * pointer, updates the nickname, room type and negotiation state, and then calls the listeners.
 * Create has to come before listener registration, because both it and Destroy empty the listener
 * lists.
 */
#include "net/MatchmakingAdapter.h"

#include <cstring>

namespace {

// Shared by all adapters; replacing it affects only later Create calls, not a kit already built.
MatchmakingAdapter::KitFactory s_KitFactory = nullptr;

constexpr uint8_t  NEGOTIATION_MAGIC[6] = { 0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2 };
// Also the highest room number OnKit accepts in a join result.
constexpr int32_t  STAGING_ROOM = 2;
constexpr uint32_t PORT_BYTES = 2;

std::string Narrow( const Q_String &text ) { return text.GetNarrow(); }

// No length is passed on, so text after an embedded zero byte is lost.
Q_String Wide( const std::string &text ) {
	Q_String out;
	out.AssignNarrow( text.c_str() );
	return out;
}

} // namespace

void MatchmakingAdapter::SetKitFactory( KitFactory factory ) { s_KitFactory = factory; }
bool MatchmakingAdapter::CanCreate() { return s_KitFactory != nullptr; }

MatchmakingAdapter::MatchmakingAdapter() {}

MatchmakingAdapter::~MatchmakingAdapter() { Destroy(); }

/*
================
MatchmakingAdapter::Create
================
*/
bool MatchmakingAdapter::Create() {
	// Runs before the factory test, so a failed Create also leaves no old kit or listeners behind.
	Destroy();
	if ( s_KitFactory == nullptr ) {
		return false;
	}
	mm::callbacks_t callbacks;
	// Every slot gets the same function; OnKit tells the events apart by e.slot.
	for ( mm::callback_t &slot : callbacks.slots ) {
		slot = OnKit;
	}
	// The kit keeps a raw pointer to this adapter, which therefore has to stay at its address as
	// long as the kit lives.
	callbacks.user = this;
	kit = s_KitFactory( callbacks );
	publicAddressKnown = 0;
	negotiating = 0;
	nickname.Clear();
	ClearListeners();
	return kit != nullptr;
}

void MatchmakingAdapter::Destroy() {
	// The chat flags and groupJoined are left alone here and carry over to the next Create unless
	// SetFlags changes them.
	kit.reset();
	ClearListeners();
	nickname.Clear();
	roomType = 0;
}

void MatchmakingAdapter::SetFlags( uint8_t reserved1, uint8_t room, uint8_t reserved2, uint8_t privateChat, uint8_t group ) {
	reservedFlag1 = reserved1;
	showRoomChat = room;
	reservedFlag2 = reserved2;
	showPrivateChat = privateChat;
	// Overwrites what earlier joins recorded, and so changes which room type LeaveRoom falls back
	// to.
	groupJoined = group;
}

/*
================
MatchmakingAdapter::Connect
================
*/
bool MatchmakingAdapter::Connect( const Q_String &name ) {
	if ( kit == nullptr || !kit->SetUpTitle( "stvl", "9001" ) ) {
		return false;
	}
	// A name kept from SetNickname wins over the argument: after SetNickname( "A" ), Connect( "B"
	// ) connects as "A".
	if ( nickname.IsEmpty() ) {
		nickname = name;
	}
	kit->Connect( Narrow( nickname ) );
	// Means only that the request was handed over; the outcome arrives later as status 2 or -7.
	return true;
}

void MatchmakingAdapter::CheckLogin( const Q_String &name, const Q_String &password ) {
	// Answered without the kit, inside this call: an empty name gives 0, a name without a password
	// 6, and both present -6.
	Status( name.IsEmpty() ? 0 : password.IsEmpty() ? 6 :
													  -6,
			0 );
}

void MatchmakingAdapter::SetNickname( const Q_String &name ) {
	// Kept even while offline, so that the next Connect uses it; an empty name clears the kept one
	// but is not sent.
	nickname = name;
	if ( IsConnected() && !name.IsEmpty() ) {
		kit->ChangeNickname( mm::CleanText( Narrow( name ), mm::MAX_NICKNAME ) );
	}
}

void MatchmakingAdapter::JoinTitleRoom() {
	if ( kit != nullptr ) {
		kit->JoinTitleRoom();
	}
}

void MatchmakingAdapter::JoinStagingRoom( uint32_t serverId, const Q_String &password ) {
	if ( kit != nullptr ) {
		kit->JoinStagingRoom( serverId, Narrow( password ) );
	}
}

void MatchmakingAdapter::CreateStagingRoom( const Q_String &gameName, int32_t maxPlayers, const Q_String &password,
											const Q_String &listing, uint16_t gamePort ) {
	if ( kit != nullptr ) {
		kit->CreateStagingRoom( Narrow( gameName ), maxPlayers, Narrow( password ), Narrow( listing ), gamePort );
	}
}

/*
================
MatchmakingAdapter::LeaveRoom

Leaving the staging room goes back to the group room when one was joined, else to the title room; any other room
steps the room type down by one.
================
*/
void MatchmakingAdapter::LeaveRoom( int32_t type, const Q_String &reason ) {
	// The room type changes before the kit is asked, so a listener called during the kit's
	// LeaveRoom already sees the new value.
	if ( type == STAGING_ROOM ) {
		roomType = groupJoined ? 1 : 0;
	} else if ( roomType > 0 ) {
		roomType--;
	}
	if ( kit != nullptr ) {
		kit->LeaveRoom( type, Narrow( reason ) );
	}
}

void MatchmakingAdapter::LeaveStagingRoom() { LeaveRoom( STAGING_ROOM, Q_String() ); }

void MatchmakingAdapter::Disconnect() {
	if ( kit != nullptr ) {
		kit->Disconnect();
	}
	// Lets the next Connect take its own argument again; the kit and the listeners stay.
	nickname.Clear();
}

void MatchmakingAdapter::SendRoomMessage( int32_t type, const Q_String &text ) {
	if ( kit != nullptr && !text.IsEmpty() && kit->IsInRoom( type ) ) {
		kit->SendRoomMessage( type, Narrow( text ) );
	}
}

void MatchmakingAdapter::SendPrivateMessage( const Q_String &text, const Q_String &name ) {
	if ( IsConnected() && !text.IsEmpty() ) {
		kit->SendPrivateMessage( Narrow( name ), Narrow( text ) );
	}
}

void MatchmakingAdapter::UpdateListing( const Q_String &listing ) {
	if ( kit != nullptr ) {
		kit->UpdateListing( Narrow( listing ) );
	}
}

// Nothing filters duplicates: a pair added twice is called twice. The user pointer must stay valid
// until the lists are cleared.
void MatchmakingAdapter::AddStatusListener( StatusFunc f, void *user ) { statusListeners.push_back( { f, user } ); }
void MatchmakingAdapter::AddChatListener( ChatFunc f, void *user ) { chatListeners.push_back( { f, user } ); }
void MatchmakingAdapter::AddRoomEventListener( RoomEventFunc f, void *user ) { roomEventListeners.push_back( { f, user } ); }

void MatchmakingAdapter::ClearListeners() {
	statusListeners.clear();
	chatListeners.clear();
	serverListeners.clear();
	groupRoomListeners.clear();
	roomEventListeners.clear();
}

void MatchmakingAdapter::ListServers( ServerFunc f, void *user ) {
	// Added before the request, so records delivered during the call reach it. Repeated calls
	// accumulate listeners until ClearListeners.
	serverListeners.push_back( { f, user } );
	if ( kit != nullptr ) {
		kit->ListServers();
	}
}

void MatchmakingAdapter::ListGroupRooms( GroupRoomFunc f, void *user ) {
	groupRoomListeners.push_back( { f, user } );
	if ( kit != nullptr ) {
		kit->ListGroupRooms();
	}
}

void MatchmakingAdapter::EnumeratePlayers( int32_t type ) {
	if ( kit != nullptr ) {
		kit->EnumeratePlayers( type );
	}
}

void MatchmakingAdapter::LaunchGame() {
	// A nonzero reservedFlag1 holds the launch back.
	if ( kit != nullptr && reservedFlag1 == 0 ) {
		kit->Launch();
	}
}

uint32_t MatchmakingAdapter::GetPublicAddress() const { return kit != nullptr ? kit->GetPublicAddress() : 0u; }

void MatchmakingAdapter::Think() {
	if ( kit != nullptr ) {
		kit->Think();
	}
}

/*
================
MatchmakingAdapter::SetServerKey / GetServerKey
================
*/
void MatchmakingAdapter::SetServerKey( MatchmakingServer &server, const Q_String &key, const Q_String &value ) {
	// Replacing the value in place keeps a key from appearing twice when it is set again.
	for ( auto &pair : server.keys ) {
		if ( pair.first.Equals( key ) ) {
			pair.second = value;
			return;
		}
	}
	server.keys.emplace_back( key, value );
}

bool MatchmakingAdapter::GetServerKey( const MatchmakingServer &server, const Q_String &key, Q_String &value ) {
	for ( const auto &pair : server.keys ) {
		if ( pair.first.Equals( key ) ) {
			value = pair.second;
			return true;
		}
	}
	// The output is untouched when the key is absent, so a caller can preset a default.
	return false;
}

/*
================
MatchmakingAdapter::StartNatNegotiation
================
*/
int32_t MatchmakingAdapter::StartNatNegotiation( int32_t cookie ) {
	if ( negotiating ) {
		return -1;
	}
	// A refusal leaves negotiating at 0, so a later attempt is not answered with -1.
	if ( kit == nullptr || kit->StartNegotiation( cookie ) == mm::NOT_AVAILABLE ) {
		return 0;
	}
	negotiating = 1;
	return 1;
}

void MatchmakingAdapter::SetRemoteAddress( uint16_t, int32_t, uint32_t ) {
	// no negotiation state: nothing to hand the address to
}

/*
================
MatchmakingAdapter::FilterDatagram
================
*/
bool MatchmakingAdapter::FilterDatagram( const uint8_t *datagram, uint32_t length, uint32_t fromAddress, uint16_t fromPort ) {
	// The length test comes first so that memcmp never reads past a short datagram.
	if ( datagram == nullptr || length < sizeof( NEGOTIATION_MAGIC ) ||
		 std::memcmp( datagram, NEGOTIATION_MAGIC, sizeof( NEGOTIATION_MAGIC ) ) != 0 ) {
		return false;
	}
	if ( kit != nullptr ) {
		kit->ProcessNegotiation( datagram, length, fromAddress, fromPort );
	}
	// Claimed even without a kit, so the game never parses a negotiation datagram as its own.
	return true;
}

/*
================
MatchmakingAdapter::ResolveHostAddress

Flag bit 1 clear (no NAT) or bit 0 set: the public address at the game's port. Behind this machine's own public
address: the private address at the game's port. Otherwise the public address at the entry's public port.
================
*/
bool MatchmakingAdapter::ResolveHostAddress( const mm::server_t &entry, uint16_t port, uint32_t localPublicAddress, Q_NetAddress &out ) {
	static_assert( PORT_BYTES == sizeof( uint16_t ) );
	// Of the two low bits, the values 0, 1 and 3 end here; only 2 goes on to the address
	// comparison.
	if ( ( entry.flags & 2 ) == 0 || ( entry.flags & 1 ) != 0 ) {
		return out.SetFromIPv4( NA_UDP, entry.publicAddress, port );
	}
	if ( entry.publicAddress == localPublicAddress ) {
		return out.SetFromIPv4( NA_UDP, entry.privateAddress, port );
	}
	return out.SetFromIPv4( NA_UDP, entry.publicAddress, entry.publicPort );
}

/*
================
MatchmakingAdapter::OnKit
================
*/
void MatchmakingAdapter::Status( int32_t code, int32_t data ) {
	// Iterates over a copy, because a listener may add or clear listeners while it runs. One
	// removed during the loop is still called this time.
	const auto listeners = statusListeners;
	for ( const auto &l : listeners ) {
		l.function( code, data, l.user );
	}
}

void MatchmakingAdapter::Chat( const Q_String &sender, const Q_String &text, int32_t room, int32_t kind ) {
	MatchmakingChat chat;
	chat.sender = sender;
	chat.text = text;
	chat.roomType = room;
	chat.kind = kind;
	const auto listeners = chatListeners;
	for ( const auto &l : listeners ) {
		l.function( chat, l.user );
	}
}

void MatchmakingAdapter::RoomEvent( int32_t kind, const mm::event_t &e ) {
	MatchmakingRoomEvent event;
	event.kind = kind;
	event.roomType = e.room;
	// Each kind fills only its own fields and the rest keep their defaults; kinds 6 to 9 carry
	// just the room and the name.
	switch ( kind ) {
		case 0:
			event.ping = e.value;
			break;
		case 1:
			// The new nickname goes in the text, while the name argument below still carries the
			// old one.
			event.text = Wide( e.text );
			break;
		case 2:
			event.valueA = e.value;
			break;
		case 3:
			event.valueB = e.value2;
			break;
		case 4:
			event.flags = e.value;
			break;
		case 5:
			event.text = Wide( e.name );
			// A negative ping is reported as 0 here, whereas kind 0 passes the value through
			// unchanged.
			event.ping = e.value < 0 ? 0 : e.value;
			event.flags = e.value2;
			break;
		default:
			break;
	}
	const Q_String name = Wide( e.name );
	const auto	   listeners = roomEventListeners;
	for ( const auto &l : listeners ) {
		l.function( event, name, l.user );
	}
}

void MatchmakingAdapter::OnKit( const mm::event_t &e, void *user ) {
	MatchmakingAdapter &self = *static_cast<MatchmakingAdapter *>( user );
	switch ( e.slot ) {
		case mm::SLOT_DISCONNECTED:
			self.Status( -2, 0 );
			break;
		case mm::SLOT_ROOM_MESSAGE:
			if ( self.showRoomChat ) {
				self.Chat( Wide( e.name ), Wide( e.text ), e.room, 0 );
			}
			break;
		case mm::SLOT_ROOM_CHANGED: {
			self.Status( 7, 0 );
			Q_String line;
			// System lines have an empty sender and are shown whatever showRoomChat says.
			line.AssignNarrow( ( "Room changed to " + mm::CleanText( e.text, mm::MAX_TEXT ) ).c_str() );
			self.Chat( Q_String(), line, e.room, 2 );
			break;
		}
		case mm::SLOT_PRIVATE_MESSAGE:
			if ( self.showPrivateChat ) {
				self.Chat( Wide( e.name ), Wide( e.text ), 0, 1 );
			}
			break;
		case mm::SLOT_PLAYER_FLAG:
			self.RoomEvent( 4, e );
			break;
		case mm::SLOT_GAME_LAUNCHED:
			self.Status( 8, e.value );
			break;
		case mm::SLOT_PLAYER_ENTERED:
			self.RoomEvent( 6, e );
			break;
		case mm::SLOT_PLAYER_LEFT:
			self.RoomEvent( 7, e );
			break;
		case mm::SLOT_KICKED:
			// A kick raises both a status and the ordinary "left" event, so a player list needs no
			// separate case for it.
			self.Status( -8, 0 );
			self.RoomEvent( 7, e );
			break;
		case mm::SLOT_ROOM_EMPTIED:
			self.RoomEvent( 8, e );
			break;
		case mm::SLOT_NICK_CHANGED:
			// The kept nickname follows this player's own rename before the listeners run, so
			// GetNickname already returns the new one to them.
			if ( Wide( e.name ).Equals( self.nickname ) ) {
				self.nickname = Wide( e.text );
			}
			self.RoomEvent( 1, e );
			break;
		case mm::SLOT_PLAYER_VALUES:
			self.RoomEvent( 2, e );
			self.RoomEvent( 3, e );
			break;
		case mm::SLOT_PLAYER_FLAGS:
			self.RoomEvent( 4, e );
			break;
		case mm::SLOT_PLAYER_PING:
			self.RoomEvent( 0, e );
			break;
		case mm::SLOT_PLAYER_LISTED:
			// An entry without a name marks the end of the enumeration.
			self.RoomEvent( e.name.empty() ? 9 : 5, e );
			break;
		case mm::SLOT_NICK_RESULT:
			if ( e.value != 0 ) {
				// Cleared before the status goes out, so a listener that calls Connect at once
				// with another name has that name used.
				self.nickname.Clear();
				self.Status( 0, 0 );
			} else {
				self.Status( 1, 0 );
			}
			break;
		case mm::SLOT_CONNECT_RESULT:
			self.Status( e.value != 0 ? 2 : -7, 0 );
			break;
		case mm::SLOT_JOIN_RESULT:
			// Keeps the computed codes below from colliding with others: room 3 would give 3 + 3 =
			// 6, which CheckLogin uses for an empty password.
			if ( e.room < 0 || e.room > STAGING_ROOM ) {
				break;
			}
			if ( e.value == 0 ) {
				self.roomType = e.room;
				// The || binds before the ?:, so the flag stays 1 once room 1 was entered.
				self.groupJoined = self.groupJoined || e.room == 1 ? 1 : 0;
				// Rooms 0, 1 and 2 give 3, 4 and 5 on success, and -5, -4 and -3 on failure with
				// the kit's value as data.
				self.Status( 3 + e.room, 0 );
			} else {
				self.Status( -5 + e.room, e.value );
			}
			break;
		case mm::SLOT_SERVER_UPDATE: {
			// Lives only for this event and is passed to each listener by mutable reference: a
			// later listener sees earlier changes, and whatever is to be kept must be copied.
			MatchmakingServer server;
			server.name = Wide( e.server.name );
			server.changed = e.value == 1 ? 1 : 0;
			server.entry = e.server;
			server.update = e.value;
			if ( e.value == 0 || e.value == 1 ) {
				for ( const auto &key : e.server.keys ) {
					server.keys.emplace_back( Wide( key.first ), Wide( key.second ) );
				}
			}
			// Set after the copied keys, so the measured ping replaces any "ping" key the entry
			// itself carried.
			SetServerKey( server, Q_String( u"ping" ), Wide( std::to_string( e.server.ping ) ) );
			const auto listeners = self.serverListeners;
			for ( const auto &l : listeners ) {
				l.function( server, l.user );
			}
			server.keys.clear();
			break;
		}
		case mm::SLOT_GROUP_ROOM: {
			MatchmakingGroupRoom room;
			room.groupId = e.value;
			room.name = Wide( e.text );
			// Only the first count is filled; the other three stay 0.
			room.counts[0] = e.value2;
			const auto listeners = self.groupRoomListeners;
			for ( const auto &l : listeners ) {
				l.function( room, l.user );
			}
			break;
		}
		case mm::SLOT_NEGOTIATION_DONE:
			// Cleared before the status, so a listener may start the next negotiation from its
			// callback without getting -1.
			self.negotiating = 0;
			self.publicAddressKnown = 0;
			// Results 0, 1 and 2 become 10, 13 and 11, and any other value 12; the raw result
			// travels along as data.
			self.Status( e.value == 0 ? 10 : e.value == 1 ? 13 :
										 e.value == 2	  ? 11 :
															12,
						 e.value );
			break;
		default:
			break;
	}
}
