#include "net/Q_NetPeer.h"

#include "net/MatchmakingAdapter.h"

#include <cstdio>
#include <cstring>

#include "base/Q_File.h"
#include "base/Q_Random.h"
#include "platform/win/Clock.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/WinFiles.h"

namespace {

// Bytes of a relayed turn's header (type, player index, turn), the largest header in front of a turn message.
constexpr uint32_t RELAY_HEADER = 9;
// Bytes of an enumeration reply's header in front of the session name.
constexpr uint32_t ENUM_REPLY_HEADER = 21;
// Bytes of a join description without its request data.
constexpr uint32_t JOIN_DESCRIPTION_BYTES = 37;

uint32_t Get32( const uint8_t *p ) {
	return static_cast<uint32_t>( p[0] ) | ( static_cast<uint32_t>( p[1] ) << 8 ) |
		   ( static_cast<uint32_t>( p[2] ) << 16 ) | ( static_cast<uint32_t>( p[3] ) << 24 );
}

void Put32( uint8_t *p, uint32_t v ) {
	p[0] = static_cast<uint8_t>( v );
	p[1] = static_cast<uint8_t>( v >> 8 );
	p[2] = static_cast<uint8_t>( v >> 16 );
	p[3] = static_cast<uint8_t>( v >> 24 );
}

// The wire length of an address block for the local socket kind.
uint32_t AddressBlockBytes( uint32_t kind ) {
	if ( kind == NA_UDP || kind == NA_UDP_OVERLAPPED ) {
		return Q_NetAddress::UDP_WIRE_BYTES;
	}
	return kind == NA_IPX ? Q_NetAddress::IPX_WIRE_BYTES : 0u;
}

// The IPv4 address (network order) of a UDP address, 0 for other kinds.
uint32_t IPv4Of( const Q_NetAddress &a ) {
	if ( a.GetKind() != NA_UDP && a.GetKind() != NA_UDP_OVERLAPPED ) {
		return 0;
	}
	winsock::sockaddr_in in{};
	std::memcpy( &in, &a.GetSockAddr(), sizeof( in ) );
	return in.sin_addr.s_addr;
}

// Holds the peer's lock for one scope.
class peerLock_t {
public:
	explicit peerLock_t( Q_NetPeer &p ) : peer( p ) { peer.Enter(); }
	~peerLock_t() { peer.Leave(); }

private:
	Q_NetPeer &peer;
};

} // namespace

/*
================
Q_NetPeerSettings::IsValid

A message the peer accepts must also fit the transport: a relayed turn, a user
message, a player identity and an enumeration reply carry the largest headers.
================
*/
bool Q_NetPeerSettings::IsValid() const {
	const uint32_t larger = maxUserMessage > maxTurnMessage ? maxUserMessage : maxTurnMessage;
	if ( pool == nullptr || maxPlayers == 0 || maxPlayers > Q_NetPeer::MAX_PLAYERS || maxUserMessage == 0 ||
		 maxTurnMessage == 0 || turnWindow == 0 ) {
		return false;
	}
	if ( larger < maxSessionName || larger < maxSessionData || larger < maxPlayerData ) {
		return false;
	}
	const uint64_t t = transport.maxMessage;
	return t >= uint64_t( larger ) + RELAY_HEADER && t >= uint64_t( maxPlayerData ) + 9u &&
		   t >= uint64_t( maxSessionName ) + ENUM_REPLY_HEADER && t >= uint64_t( maxSessionData ) + 1u;
}

/*
================
Q_NetPeer::Q_NetPeer
================
*/
Q_NetPeer::Q_NetPeer()
	: state( NPS_CLOSED ), listed( false ), turnsActive( true ), turn( NET_TURN_NONE ), lastTurnTime( 0 ),
	  sendTurn( NET_TURN_NONE ), maxPayload( 0 ), pool( nullptr ), transport( nullptr ), leaveCallback( nullptr ),
	  leaveUser( nullptr ), transportDown( false ), handlers{}, handlerUsers{}, applicationId( 0 ), version( 0 ),
	  maxPlayers( 0 ), maxUserMessage( 0 ), maxTurnMessage( 0 ), maxSessionName( 0 ), maxSessionData( 0 ),
	  maxPlayerData( 0 ), turnWindow( 0 ), socketKind( 0 ), isHost( false ), localIndex( -1 ), hostIndex( -1 ),
	  freeCount( 0 ), disabledCount( 0 ), sessionCount( 0 ), lastReceiveTime{}, machineId( -1 ), sessionId( -1 ),
	  sessionsHosted( 0 ), hostConnection( NO_CONNECTION ), joinStart( 0 ), pendingBits( 0 ), joinPlayerData{},
	  sessionData{}, sessionName{}, unidentified{}, unidentifiedCount( 0 ), enumerating( false ), enumInterval( 0 ),
	  enumLastRequest( 0 ), listedSessions{}, listedCount( 0 ), replyWindowStart( 0 ), repliesInWindow( 0 ),
	  stallThreshold( 0 ), probeCounter( 0 ), pingCallback( nullptr ), pingUser( nullptr ), aliveTime{},
	  lastProbeRound( 0 ), stalled( false ), lastTurnMessage( 0 ), lastTurnReceived{}, relayBuffer( nullptr ),
	  transferCounter( 0 ), chunkBuffer( nullptr ), chunkBufferSize( 0 ) {
	for ( player_t &p : players ) {
		p.state = -1;
		p.data = block_t{};
		p.request = block_t{};
		p.connection = NO_CONNECTION;
	}
	lock.Init();
	immediate.Init( 32, 32 );
	turnBound.Init( 32, 32 );
	userMessages.Init( 32, 32 );
	probeSamples.Init( 32, 32 );
	offers.Init( 5, 5 );
	sending.Init( 5, 5 );
	receiving.Init( 5, 5 );
}

Q_NetPeer::~Q_NetPeer() {
	Close();
	delete matchmaking;
	lock.Delete();
}

/*
================
Q_NetPeer::CreateMatchmakingAdapter
================
*/
bool Q_NetPeer::CreateMatchmakingAdapter() {
	if ( matchmaking == nullptr ) {
		if ( !MatchmakingAdapter::CanCreate() ) {
			return false;
		}
		matchmaking = new MatchmakingAdapter;
	}
	if ( !matchmaking->IsCreated() && !matchmaking->Create() ) {
		return false;
	}
	if ( transport != nullptr ) {
		transport->SetDatagramFilter( &OnForeignDatagram, this );
	}
	return true;
}

void Q_NetPeer::OnForeignDatagram( const uint8_t *bytes, uint32_t length, const winsock::sockaddr &from, void *context ) {
	Q_NetPeer *self = static_cast<Q_NetPeer *>( context );
	if ( self->matchmaking == nullptr ) {
		return;
	}
	Q_NetAddress source;
	source.SetFromSockAddr( from, NA_UDP );
	const winsock::sockaddr &a = source.GetSockAddr();
	uint32_t				 address = 0;
	std::memcpy( &address, a.sa_data + 2, sizeof( address ) );
	self->matchmaking->FilterDatagram( bytes, length, address, static_cast<uint16_t>( source.GetPort() ) );
}

/*
================
Q_NetPeer::Open
================
*/
bool Q_NetPeer::Open( const Q_NetPeerSettings &s ) {
	peerLock_t guard( *this );
	if ( state != NPS_CLOSED || !s.IsValid() ) {
		return false;
	}
	Q_Random random;
	random.Seed( win::GetTickCount() );
	machineId = static_cast<int32_t>( random.GetInt( 0x7FFFFFFF ) );

	const uint32_t		larger = s.maxUserMessage > s.maxTurnMessage ? s.maxUserMessage : s.maxTurnMessage;
	Q_TransportSettings ts = s.transport;
	ts.slotCount = s.maxPlayers;
	transport = new Q_ConnectionManager;
	if ( !transport->Init( ts, s.pool, nullptr ) ) {
		delete transport;
		transport = nullptr;
		Close();
		return false;
	}
	for ( uint32_t t = 0; t < TE_COUNT; t++ ) {
		transport->SetEventCallback( t, &OnTransportEvent, this );
	}
	if ( matchmaking != nullptr ) {
		transport->SetDatagramFilter( &OnForeignDatagram, this );
	}
	state = NPS_OPEN;
	maxPayload = larger - 21u;
	immediate.Clear();
	turnBound.Clear();
	for ( uint32_t t = 0; t < EVENT_TYPES; t++ ) {
		handlers[t] = nullptr;
		handlerUsers[t] = nullptr;
	}
	pool = s.pool;
	applicationId = s.applicationId;
	version = s.version;
	maxPlayers = s.maxPlayers;
	maxUserMessage = larger;
	maxTurnMessage = larger;
	maxSessionName = s.maxSessionName;
	maxSessionData = s.maxSessionData;
	maxPlayerData = s.maxPlayerData;
	turnWindow = s.turnWindow;
	socketKind = ts.socketKind;
	freeCount = 0;
	for ( uint32_t i = 0; i < maxPlayers; i++ ) {
		player_t &p = players[i];
		p.index = static_cast<int32_t>( i );
		p.data = block_t{ maxPlayerData, 0, new uint8_t[maxPlayerData + 1u] };
		p.request = block_t{ maxSessionData, 0, new uint8_t[maxSessionData + 1u] };
		p.turns.Init( 8, 8 );
		p.hasRequest = false;
		p.joinStage = JOIN_NONE;
		p.connection = NO_CONNECTION;
		SetState( p, NPL_FREE );
		std::memset( p.acks, 0, sizeof( p.acks ) );
		p.receiveTurn = p.joinTurn = p.leaveTurn = NET_TURN_NONE;
		p.direct = p.inSession = p.receivesTurns = false;
		p.address = 0;
		p.machineId = -1;
		p.flagged = 0;
		p.latenessCount = 0;
		p.reportInterval = REPORT_INTERVAL;
		p.lastReportReceived = p.lastReportSent = 0;
		p.late = p.suspect = false;
		p.reportTurn = 0;
		for ( uint32_t k = 0; k < MAX_PLAYERS; k++ ) {
			p.reportedTurns[k] = NET_TURN_NONE;
		}
		lastTurnReceived[i] = NET_TURN_NONE;
		freeSlots[freeCount++] = p.index;
	}
	relayBuffer = new uint8_t[maxTurnMessage + RELAY_HEADER];
	stalled = false;
	transferCounter = 0;
	joinPlayerData = block_t{ maxPlayerData, 0, new uint8_t[maxPlayerData + 1u] };
	sessionData = block_t{ maxSessionData, 0, new uint8_t[maxSessionData + 1u] };
	sessionName = block_t{ maxSessionName, 0, new uint8_t[maxSessionName + 1u] };
	for ( listed_t &l : listedSessions ) {
		l.name = block_t{ maxSessionName, 0, new uint8_t[maxSessionName + 1u] };
	}
	return true;
}

/*
================
Q_NetPeer::Host
================
*/
bool Q_NetPeer::Host( const Q_NetHostParams &h ) {
	peerLock_t guard( *this );
	if ( state != NPS_OPEN || h.sessionNameLength > maxSessionName || h.sessionDataLength > maxSessionData ||
		 h.playerDataLength > maxPlayerData || ( h.sessionNameLength != 0 && h.sessionName == nullptr ) ||
		 ( h.sessionDataLength != 0 && h.sessionData == nullptr ) ||
		 ( h.playerDataLength != 0 && h.playerData == nullptr ) ) {
		return false;
	}
	if ( !AddLocalPlayer( 0, h.playerData, h.playerDataLength ) ) {
		return false;
	}
	player_t &p = players[0];
	p.joinTurn = 0;
	MakeActive( p, 0 );
	state = NPS_IN_SESSION;
	turn = 0;
	lastTurnTime = win::GetTickCount();
	sessionId = sessionsHosted++;
	sendTurn = NET_TURN_NONE;
	isHost = true;
	localIndex = hostIndex = 0;
	hostConnection = NO_CONNECTION;
	joinStart = 0;
	joinPlayerData.length = 0;
	StoreBlock( sessionData, h.sessionData, h.sessionDataLength );
	StoreBlock( sessionName, h.sessionName, h.sessionNameLength );
	PostEvent( 0, 0 );
	PostEvent( 6, -1 );
	PostEvent( 7, -1 );
	PostEvent( 3, 0 );
	PostEvent( 26, 0 );
	PostEvent( 8, 0 );
	PostEvent( 5, 0 );
	PostEvent( 28, 0 );
	return true;
}

/*
================
Q_NetPeer::Join
================
*/
bool Q_NetPeer::Join( const Q_NetJoinParams &j ) {
	peerLock_t guard( *this );
	if ( state != NPS_OPEN || j.sessionId == NET_TURN_NONE || j.playerDataLength > maxPlayerData ||
		 ( j.playerDataLength != 0 && j.playerData == nullptr ) || j.requestDataLength > maxSessionData ||
		 ( j.requestDataLength != 0 && j.requestData == nullptr ) ) {
		return false;
	}
	StoreBlock( joinPlayerData, j.playerData, j.playerDataLength );
	StoreBlock( sessionData, j.requestData, j.requestDataLength );
	sessionId = static_cast<int32_t>( j.sessionId );
	uint32_t handle = NO_CONNECTION;
	if ( !transport->Connect( &handle, j.host ) ) {
		hostConnection = NO_CONNECTION;
		sessionId = -1;
		return false;
	}
	hostConnection = handle;
	state = NPS_JOINING;
	isHost = false;
	localIndex = hostIndex = -1;
	joinStart = win::GetTickCount();
	PostEvent( 25, 0, 5 );
	return true;
}

/*
================
Q_NetPeer::Leave
================
*/
void Q_NetPeer::Leave( Q_NetLeaveFunc callback, void *user ) {
	peerLock_t guard( *this );
	if ( state != NPS_JOINING && state != NPS_IN_SESSION ) {
		if ( callback != nullptr ) {
			callback( user );
		}
		return;
	}
	const uint32_t now = win::GetTickCount();
	uint8_t		   leaving[5] = { NM_LEAVING };
	Put32( leaving + 1, sendTurn );
	for ( uint32_t i = 0; i < sessionCount; i++ ) {
		player_t &p = players[session[i]];
		if ( p.state == NPL_GONE ) {
			continue;
		}
		MakeGone( p, now );
		PostEvent( 4, p.index );
		PostEvent( 27, p.index );
		if ( p.index != localIndex && p.connection != NO_CONNECTION ) {
			Send( p.connection, leaving, sizeof( leaving ), nullptr, 0 );
		}
	}
	leaveCallback = callback;
	leaveUser = user;
	state = NPS_LEAVING;
	transport->CloseAll( &OnTransportClosed, NDR_LEAVING, this );
}

void Q_NetPeer::OnTransportClosed( void *user ) {
	static_cast<Q_NetPeer *>( user )->transportDown = true;
}

/*
================
Q_NetPeer::Close
================
*/
void Q_NetPeer::Close() {
	peerLock_t guard( *this );
	if ( state == NPS_CLOSED && transport == nullptr ) {
		return;
	}
	for ( uint32_t i = 0; i < sessionCount; i++ ) {
		player_t &p = players[session[i]];
		if ( p.state >= NPL_CONNECTING && p.state <= NPL_LEAVING ) {
			PostEvent( 4, p.index );
			PostEvent( 27, p.index );
			if ( transport != nullptr && p.connection != NO_CONNECTION ) {
				transport->Disconnect( NDR_LEAVING, p.connection, false );
			}
		}
	}
	if ( state != NPS_CLOSED ) {
		PostEvent( 13, -1 );
	}
	for ( uint32_t i = 0; i < maxPlayers; i++ ) {
		FreeTurns( players[i] );
	}
	for ( userMessage_t *u = userMessages.GetFirst(); u != nullptr; u = userMessages.GetNext() ) {
		pool->Free( u->packet );
	}
	userMessages.Clear();
	if ( transport != nullptr ) {
		transport->Shutdown();
		delete transport;
		transport = nullptr;
	}
	for ( uint32_t i = 0; i < MAX_PLAYERS; i++ ) {
		player_t &p = players[i];
		delete[] p.data.bytes;
		delete[] p.request.bytes;
		p.data = block_t{};
		p.request = block_t{};
		p.turns.Clear();
		p.state = -1;
		p.connection = NO_CONNECTION;
		p.hasRequest = false;
		p.joinStage = JOIN_NONE;
	}
	delete[] joinPlayerData.bytes;
	delete[] sessionData.bytes;
	delete[] sessionName.bytes;
	joinPlayerData = sessionData = sessionName = block_t{};
	for ( listed_t &l : listedSessions ) {
		delete[] l.name.bytes;
		l.name = block_t{};
	}
	probeSamples.Clear();
	FreeTransfers();
	delete[] relayBuffer;
	relayBuffer = nullptr;
	delete[] chunkBuffer;
	chunkBuffer = nullptr;
	chunkBufferSize = 0;
	ResetFields();
}

void Q_NetPeer::ResetFields() {
	state = NPS_CLOSED;
	listed = false;
	turn = sendTurn = NET_TURN_NONE;
	localIndex = hostIndex = -1;
	sessionId = -1;
	hostConnection = NO_CONNECTION;
	isHost = false;
	freeCount = disabledCount = sessionCount = unidentifiedCount = 0;
	heldIntroductionCount = 0;
	pendingBits = 0;
	leaveCallback = nullptr;
	leaveUser = nullptr;
	transportDown = false;
	pool = nullptr;
	applicationId = version = 0;
	maxPlayers = maxUserMessage = maxTurnMessage = maxSessionName = maxSessionData = maxPlayerData = turnWindow = 0;
	maxPayload = 0;
	socketKind = 0;
	enumerating = false;
	enumInterval = enumLastRequest = 0;
	enumTarget = Q_NetAddress();
	listedCount = 0;
	replyWindowStart = repliesInWindow = 0;
	probeCounter = lastProbeRound = 0;
	stalled = false;
	transferCounter = 0;
}

/*
================
Q_NetPeer::Pump

The transport's tick runs the four handlers; a leave finishes here once the
transport is down.
================
*/
void Q_NetPeer::Pump( bool deliver ) {
	Enter();
	if ( state == NPS_CLOSED ) {
		Leave();
		return;
	}
	transport->Tick( true );
	if ( transportDown && state == NPS_LEAVING ) {
		const Q_NetLeaveFunc callback = leaveCallback;
		void *const			 user = leaveUser;
		Close();
		if ( callback != nullptr ) {
			callback( user );
		}
	}
	if ( state == NPS_CLOSED ) {
		DeliverQueue( immediate );
		if ( !turnsActive ) {
			DeliverQueue( turnBound );
		}
		Leave();
		return;
	}
	const uint32_t now = win::GetTickCount();
	if ( state == NPS_JOINING && now - joinStart > JOIN_TIMEOUT ) {
		FailJoin( 0, 0 );
	}
	if ( state == NPS_IN_SESSION && !IsHost() ) {
		for ( uint32_t i = 0; i < unidentifiedCount; ) {
			const unidentified_t u = unidentified[i];
			player_t *const		 p = FindPlayerByConnection( u.connection );
			if ( now - ( u.time == NET_TURN_NONE ? 0u : u.time ) > UNIDENTIFIED_TIMEOUT && p != nullptr ) {
				ForgetUnidentified( u.connection );
				DropPlayer( p->index, NDR_UNIDENTIFIED, true );
				continue;
			}
			i++;
		}
	}
	AdmitQueued();
	EnumerationStep( now );
	ProbeStep( now );
	FileSendStep( now );
	StallStep( now );
	Leave();
	if ( matchmaking != nullptr && matchmaking->IsConnected() ) {
		matchmaking->Think();
	}
	if ( deliver ) {
		DeliverEvents();
	}
}

void Q_NetPeer::RegisterEventHandler( uint32_t type, Q_NetEventFunc handler, void *user ) {
	peerLock_t guard( *this );
	if ( type < EVENT_TYPES ) {
		handlers[type] = handler;
		handlerUsers[type] = handler != nullptr ? user : nullptr;
	}
}

void Q_NetPeer::PostEvent( uint32_t type, int32_t a, int32_t b, int32_t c ) {
	( type < 25 ? immediate : turnBound ).Append( Q_NetEvent{ type, a, b, c } );
}

void Q_NetPeer::DeliverQueue( Q_ValueList<Q_NetEvent> &queue ) {
	while ( !queue.IsEmpty() ) {
		const Q_NetEvent e = *queue.GetFirst();
		queue.RemoveFirst();
		if ( e.type < EVENT_TYPES && handlers[e.type] != nullptr ) {
			handlers[e.type]( e, handlerUsers[e.type] );
		}
	}
}

void Q_NetPeer::DeliverEvents() {
	peerLock_t guard( *this );
	DeliverQueue( immediate );
	if ( !turnsActive ) {
		DeliverQueue( turnBound );
	}
}

bool Q_NetPeer::StoreBlock( block_t &block, const uint8_t *bytes, uint32_t length ) {
	if ( length > block.capacity || block.bytes == nullptr ) {
		return false;
	}
	if ( length != 0 ) {
		std::memcpy( block.bytes, bytes, length );
	}
	block.length = length;
	return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Queries

int32_t Q_NetPeer::GetPlayerState( int32_t index ) const {
	return index >= 0 && static_cast<uint32_t>( index ) < maxPlayers ? players[index].state : -1;
}

uint32_t Q_NetPeer::GetJoinTurn( int32_t index ) const {
	return index >= 0 && static_cast<uint32_t>( index ) < maxPlayers ? players[index].joinTurn : NET_TURN_NONE;
}

bool Q_NetPeer::TakesPart( const player_t &p, uint32_t t ) const {
	switch ( p.state ) {
		case NPL_ACTIVE:
			return true;
		case NPL_LEAVING:
			return ( p.joinTurn == NET_TURN_NONE || static_cast<int32_t>( t - p.joinTurn ) > 0 ) && t != p.leaveTurn;
		case NPL_STARTING:
			return t == p.joinTurn;
		default:
			return false;
	}
}

bool Q_NetPeer::IsPlayerInTurn( int32_t index, bool flag, uint32_t t ) {
	peerLock_t			  guard( *this );
	const player_t *const p = state == NPS_IN_SESSION ? Record( index ) : nullptr;
	if ( p == nullptr ) {
		return false;
	}
	if ( !flag ) {
		return p->state == NPL_ACTIVE;
	}
	return TakesPart( *p, t ) || ( !turnsActive && p->state == NPL_CONNECTING );
}

uint32_t Q_NetPeer::GetLastTurnFrom( int32_t index ) {
	peerLock_t		guard( *this );
	player_t *const p = state == NPS_IN_SESSION ? Record( index ) : nullptr;
	if ( p == nullptr || !TakesPart( *p, turn ) || p->turns.IsEmpty() ) {
		return NET_TURN_NONE;
	}
	return p->turns.GetTailNode()->data.turn;
}

int32_t Q_NetPeer::GetPlayerLatency( int32_t index ) {
	peerLock_t		guard( *this );
	player_t *const p = state == NPS_IN_SESSION ? Record( index ) : nullptr;
	if ( p == nullptr || ( p->state != NPL_ACTIVE && p->state != NPL_CONNECTING ) ) {
		return -1;
	}
	return static_cast<int32_t>( transport->GetLatency( p->connection ) / 2u );
}

const uint8_t *Q_NetPeer::GetPlayerData( int32_t index, uint32_t *length ) const {
	if ( index < 0 || static_cast<uint32_t>( index ) >= maxPlayers ) {
		*length = 0;
		return nullptr;
	}
	*length = players[index].data.length;
	return players[index].data.bytes;
}

const uint8_t *Q_NetPeer::GetSessionName( uint32_t *length ) const {
	*length = sessionName.length;
	return sessionName.bytes;
}

const uint8_t *Q_NetPeer::GetSessionData( uint32_t *length ) const {
	*length = sessionData.length;
	return sessionData.bytes;
}

// ---------------------------------------------------------------------------------------------------------------
// Session contents

bool Q_NetPeer::SetListed( bool on ) {
	peerLock_t guard( *this );
	if ( !IsHost() ) {
		return false;
	}
	listed = on;
	return true;
}

bool Q_NetPeer::SetAcceptingPlayers( bool on ) {
	peerLock_t guard( *this );
	if ( !IsHost() ) {
		return false;
	}
	transport->SetAccepting( on );
	if ( !on ) {
		for ( uint32_t i = 0; i < sessionCount; ) {
			const int32_t index = session[i];
			if ( players[index].state == NPL_PENDING ) {
				DropPlayer( index, NDR_SLOT_CLOSED, true );
				if ( i < sessionCount && session[i] != index ) {
					continue;
				}
			}
			i++;
		}
	}
	return true;
}

bool Q_NetPeer::SetSessionName( const uint8_t *bytes, uint32_t length ) {
	peerLock_t guard( *this );
	if ( !IsHost() || length > maxSessionName || ( length != 0 && bytes == nullptr ) ) {
		return false;
	}
	StoreBlock( sessionName, bytes, length );
	const uint8_t type = NM_SESSION_NAME;
	SendToOthers( &type, 1, sessionName.bytes, sessionName.length );
	PostEvent( 6, -1 );
	return true;
}

bool Q_NetPeer::SetLocalPlayerData( const uint8_t *bytes, uint32_t length ) {
	peerLock_t		guard( *this );
	player_t *const p = state == NPS_IN_SESSION ? Record( localIndex ) : nullptr;
	if ( p == nullptr || length > maxPlayerData || ( length != 0 && bytes == nullptr ) ) {
		return false;
	}
	StoreBlock( p->data, bytes, length );
	for ( uint32_t i = 0; i < sessionCount; i++ ) {
		const player_t &o = players[session[i]];
		if ( o.index != localIndex && o.connection != NO_CONNECTION ) {
			SendIdentity( o.connection, NM_PLAYER_IDENTITY );
		}
	}
	PostEvent( 8, localIndex );
	return true;
}

void Q_NetPeer::SetOpenSlots( uint32_t n ) {
	peerLock_t guard( *this );
	for ( uint32_t i = 0; i < maxPlayers; i++ ) {
		if ( i < n ) {
			EnableSlot( static_cast<int32_t>( i ) );
		} else {
			DisableSlot( static_cast<int32_t>( i ) );
		}
	}
}

void Q_NetPeer::DisableSlot( int32_t index ) {
	peerLock_t guard( *this );
	if ( state == NPS_CLOSED || Record( index ) == nullptr ) {
		return;
	}
	if ( !InList( freeSlots, freeCount, index ) && InList( session, sessionCount, index ) ) {
		DropPlayer( index, NDR_SLOT_CLOSED, true );
	}
	if ( InList( freeSlots, freeCount, index ) && transport->ReserveSlot( Q_ConnectionManager::INVALID_HANDLE ) ) {
		TakeFromList( freeSlots, freeCount, index );
		disabledSlots[disabledCount++] = index;
	}
}

void Q_NetPeer::EnableSlot( int32_t index ) {
	peerLock_t guard( *this );
	if ( state == NPS_CLOSED || !InList( disabledSlots, disabledCount, index ) || !transport->UnreserveSlot() ) {
		return;
	}
	InsertOrdered( freeSlots, freeCount, index );
	SetAcceptingPlayers( true );
	TakeFromList( disabledSlots, disabledCount, index );
}

bool Q_NetPeer::IsSlotDisabled( int32_t index ) const {
	return InList( disabledSlots, disabledCount, index );
}

void Q_NetPeer::DropUnfinishedPlayers() {
	peerLock_t guard( *this );
	for ( uint32_t i = 0; i < maxPlayers; i++ ) {
		const player_t &p = players[i];
		if ( p.direct && InList( session, sessionCount, p.index ) && p.state >= NPL_PENDING && p.state <= NPL_STARTING &&
			 p.index != localIndex ) {
			DropPlayer( p.index, NDR_NO_RECORD, false );
		}
	}
}

/*
================
Q_NetPeer::DropPlayer
================
*/
void Q_NetPeer::DropPlayer( int32_t index, uint32_t reason, bool notify ) {
	peerLock_t		guard( *this );
	player_t *const p = state == NPS_IN_SESSION ? Record( index ) : nullptr;
	if ( p == nullptr || !InList( session, sessionCount, index ) || index == localIndex ) {
		return;
	}
	if ( p->state == NPL_GONE ) {
		if ( transport->IsConnected( p->connection ) ) {
			return;
		}
		if ( turnsActive && p->leaveTurn != NET_TURN_NONE && !IsNetTurnAfter( turn, p->leaveTurn ) ) {
			return;
		}
		transport->Disconnect( reason, p->connection, false );
		ReleasePlayer( index );
		PostEvent( 4, index );
		PostEvent( 27, index );
		return;
	}
	transport->Disconnect( reason, p->connection, notify );
	if ( !turnsActive ) {
		RemovePlayerNow( index );
		return;
	}
	MakeGone( *p, win::GetTickCount() );
	ReleasePlayer( index );
	PostEvent( 4, index );
	PostEvent( 27, index );
}

void Q_NetPeer::RemovePlayerNow( int32_t index ) {
	player_t *const p = Record( index );
	if ( p == nullptr || !InList( session, sessionCount, index ) ) {
		return;
	}
	const int32_t host = hostIndex;
	MakeGone( *p, win::GetTickCount() );
	ReleasePlayer( index );
	PostEvent( 4, index );
	PostEvent( 27, index );
	if ( hostIndex != host ) {
		PostEvent( 28, hostIndex );
	}
}

/*
================
Q_NetPeer::ReleasePlayer

Frees the record's queued turns too, so a departed player pins no packet.
================
*/
void Q_NetPeer::ReleasePlayer( int32_t index ) {
	player_t *const p = Record( index );
	if ( p == nullptr || state != NPS_IN_SESSION || index == localIndex || p->state != NPL_GONE ) {
		return;
	}
	SetState( *p, NPL_FREE );
	ForgetUnidentified( p->connection );
	p->connection = NO_CONNECTION;
	p->receiveTurn = p->joinTurn = p->leaveTurn = NET_TURN_NONE;
	p->direct = p->inSession = p->receivesTurns = false;
	std::memset( p->acks, 0, sizeof( p->acks ) );
	p->data.length = 0;
	p->hasRequest = false;
	p->joinStage = JOIN_NONE;
	p->confirmOwed = false;
	FreeTurns( *p );
	TakeFromList( session, sessionCount, index );
	if ( !InList( disabledSlots, disabledCount, index ) ) {
		InsertOrdered( freeSlots, freeCount, index );
	}
	SetAcceptingPlayers( true );
	if ( index == hostIndex ) {
		const int32_t lowest = LowestInSession();
		hostIndex = lowest >= 0 ? lowest : static_cast<int32_t>( maxPlayers );
		PostEvent( 5, hostIndex );
	}
}

void Q_NetPeer::MakeGone( player_t &p, uint32_t now ) {
	p.state = NPL_GONE;
	p.stateTime = now;
	p.inSession = p.receivesTurns = false;
	p.joinTurn = p.leaveTurn = NET_TURN_NONE;
	std::memset( p.acks, 0, sizeof( p.acks ) );
}

void Q_NetPeer::SetState( player_t &p, int32_t newState ) {
	p.state = newState;
	p.stateTime = win::GetTickCount();
}

void Q_NetPeer::FreeTurns( player_t &p ) {
	for ( Q_ValueList<turnEntry_t>::Node *n = p.turns.GetHeadNode(); n != nullptr; n = n->next ) {
		pool->Free( n->data.packet );
	}
	p.turns.Clear();
}

int32_t Q_NetPeer::LowestInSession() const {
	int32_t lowest = -1;
	for ( uint32_t i = 0; i < sessionCount; i++ ) {
		if ( lowest < 0 || session[i] < lowest ) {
			lowest = session[i];
		}
	}
	return lowest;
}

bool Q_NetPeer::InList( const int32_t *list, uint32_t count, int32_t index ) const {
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( list[i] == index ) {
			return true;
		}
	}
	return false;
}

bool Q_NetPeer::TakeFromList( int32_t *list, uint32_t &count, int32_t index ) {
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( list[i] == index ) {
			for ( uint32_t j = i + 1; j < count; j++ ) {
				list[j - 1] = list[j];
			}
			count--;
			return true;
		}
	}
	return false;
}

void Q_NetPeer::InsertOrdered( int32_t *list, uint32_t &count, int32_t index ) {
	if ( InList( list, count, index ) ) {
		return;
	}
	uint32_t at = 0;
	while ( at < count && list[at] < index ) {
		at++;
	}
	for ( uint32_t j = count; j > at; j-- ) {
		list[j] = list[j - 1];
	}
	list[at] = index;
	count++;
}

// ---------------------------------------------------------------------------------------------------------------
// Membership

Q_NetPeer::player_t *Q_NetPeer::FindPlayerByConnection( uint32_t connection ) {
	if ( connection == NO_CONNECTION ) {
		return nullptr;
	}
	for ( uint32_t i = 0; i < sessionCount; i++ ) {
		player_t &p = players[session[i]];
		if ( p.connection == connection ) {
			return &p;
		}
	}
	return nullptr;
}

bool Q_NetPeer::BindPlayer( int32_t index, uint32_t connection, bool direct ) {
	player_t *const p = Record( index );
	if ( p == nullptr || !TakeFromList( freeSlots, freeCount, index ) ) {
		return false;
	}
	SetState( *p, NPL_PENDING );
	p->direct = direct;
	p->connection = connection;
	p->receiveTurn = p->joinTurn = p->leaveTurn = NET_TURN_NONE;
	p->inSession = p->receivesTurns = false;
	std::memset( p->acks, 0, sizeof( p->acks ) );
	p->hasRequest = false;
	p->joinStage = JOIN_NONE;
	session[sessionCount++] = index;
	return true;
}

bool Q_NetPeer::AddLocalPlayer( int32_t index, const uint8_t *data, uint32_t length ) {
	player_t *const p = Record( index );
	if ( p == nullptr || !InList( freeSlots, freeCount, index ) || !StoreBlock( p->data, data, length ) ) {
		return false;
	}
	uint32_t loopback = NO_CONNECTION;
	if ( !transport->OpenLoopback( &loopback ) ) {
		p->data.length = 0;
		return false;
	}
	BindPlayer( index, loopback, true );
	Q_NetAddress self;
	p->address = 0;
	if ( transport->GetSocket() != nullptr ) {
		Q_String text;
		if ( GetLocalAddressString( socketKind, text, 0 ) && self.SetFromString( text.GetBuffer(), socketKind, 0 ) ) {
			p->address = IPv4Of( self );
		}
	}
	p->machineId = machineId;
	return true;
}

// Connecting, Starting and Active in one step, with both flags.
void Q_NetPeer::MakeActive( player_t &p, uint32_t receiveTurn ) {
	SetState( p, NPL_ACTIVE );
	aliveTime[p.index] = p.stateTime;
	p.receiveTurn = receiveTurn;
	p.inSession = p.receivesTurns = true;
}

/*
================
Q_NetPeer::ActivatePlayer

The host fixes the joiner's first turn after its own send turn and after every
turn a confirming player has sent.
================
*/
void Q_NetPeer::ActivatePlayer( player_t &p ) {
	const uint32_t next = NextNetTurn( sendTurn );
	if ( p.joinTurn == NET_TURN_NONE || IsNetTurnAfter( next, p.joinTurn ) ) {
		p.joinTurn = next;
	}
	SetState( p, NPL_CONNECTING );
	p.joinStage = JOIN_NONE;
	p.receiveTurn = p.joinTurn;
	p.inSession = p.receivesTurns = true;
	for ( uint32_t i = 0; i < sessionCount; i++ ) {
		player_t &o = players[session[i]];
		if ( o.state == NPL_PENDING ) {
			o.acks[p.index] = 0;
		}
	}
	uint8_t admitted[9] = { NM_PLAYER_ADMITTED };
	Put32( admitted + 1, static_cast<uint32_t>( p.index ) );
	Put32( admitted + 5, p.joinTurn );
	SendToOthers( admitted, sizeof( admitted ), nullptr, 0 );
	PostEvent( 3, p.index );
	PostEvent( 26, p.index );
	PostEvent( 8, p.index );
}

void Q_NetPeer::CheckJoinComplete() {
	if ( state != NPS_JOINING || pendingBits != 0 ) {
		return;
	}
	state = NPS_IN_SESSION;
	PostEvent( 1, localIndex );
	PostEvent( 6, -1 );
	PostEvent( 7, -1 );
	PostEvent( 5, hostIndex );
	for ( uint32_t i = 0; i < sessionCount; i++ ) {
		player_t &p = players[session[i]];
		if ( p.confirmOwed ) {
			p.confirmOwed = false;
			if ( p.state == NPL_PENDING ) {
				SendConfirmation( p );
			}
		}
	}
}

/*
================
Q_NetPeer::SendConfirmation

Type 17 to the host: the joiner introduced itself here, and this peer's next send turn.
================
*/
void Q_NetPeer::SendConfirmation( const player_t &joiner ) {
	const player_t *const host = Record( hostIndex );
	if ( host != nullptr && host->connection != NO_CONNECTION ) {
		uint8_t confirm[9] = { NM_CONFIRMATION };
		Put32( confirm + 1, static_cast<uint32_t>( joiner.index ) );
		Put32( confirm + 5, NextNetTurn( sendTurn ) );
		Send( host->connection, confirm, sizeof( confirm ), nullptr, 0 );
	}
}

void Q_NetPeer::FailJoin( int32_t reason, int32_t detail ) {
	PostEvent( 2, -1, reason, detail );
	Leave( nullptr, nullptr );
}

void Q_NetPeer::ForgetUnidentified( uint32_t connection ) {
	for ( uint32_t i = 0; i < unidentifiedCount; i++ ) {
		if ( unidentified[i].connection == connection ) {
			unidentified[i] = unidentified[--unidentifiedCount];
			return;
		}
	}
}

/*
================
Q_NetPeer::AcceptJoin
================
*/
bool Q_NetPeer::AcceptJoin( int32_t index ) {
	player_t *const p = IsHost() ? Record( index ) : nullptr;
	if ( p == nullptr || p->state != NPL_PENDING || !InList( session, sessionCount, index ) ||
		 p->joinStage != JOIN_NONE ) {
		return false;
	}
	p->hasRequest = false;
	// One joiner at a time: a joiner admitted while another still waits for confirmations would get a player list
	// without it, and the other would never hear of this one.
	if ( IsAdmissionOpen() ) {
		Admit( *p );
	} else {
		p->joinStage = JOIN_QUEUED;
	}
	return true;
}

bool Q_NetPeer::IsAdmissionOpen() const {
	for ( uint32_t i = 0; i < sessionCount; i++ ) {
		const player_t &o = players[session[i]];
		if ( o.state == NPL_PENDING && o.joinStage == JOIN_ADMITTED ) {
			return false;
		}
	}
	return true;
}

void Q_NetPeer::AdmitQueued() {
	if ( !IsHost() || state != NPS_IN_SESSION ) {
		return;
	}
	for ( uint32_t i = 0; i < sessionCount && IsAdmissionOpen(); i++ ) {
		player_t &o = players[session[i]];
		if ( o.state == NPL_PENDING && o.joinStage == JOIN_QUEUED ) {
			Admit( o );
		}
	}
}

void Q_NetPeer::Admit( player_t &joiner ) {
	player_t *const p = &joiner;
	const int32_t	index = p->index;
	p->joinStage = JOIN_ADMITTED;
	uint8_t admission[9] = { NM_ADMISSION };
	Put32( admission + 1, static_cast<uint32_t>( index ) );
	Put32( admission + 5, static_cast<uint32_t>( localIndex ) );
	Send( p->connection, admission, sizeof( admission ), nullptr, 0 );
	const player_t &self = players[localIndex];
	uint8_t			type = NM_HOST_PLAYER_DATA;
	Send( p->connection, &type, 1, self.data.bytes, self.data.length );
	type = NM_SESSION_DATA;
	Send( p->connection, &type, 1, sessionData.bytes, sessionData.length );
	type = NM_SESSION_NAME;
	Send( p->connection, &type, 1, sessionName.bytes, sessionName.length );
	SendPlayerList( p->connection, index );
	bool waiting = false;
	for ( uint32_t i = 0; i < sessionCount; i++ ) {
		const player_t &o = players[session[i]];
		if ( o.index != localIndex && o.index != index && o.state >= NPL_CONNECTING && o.state <= NPL_ACTIVE ) {
			p->acks[o.index] = 1;
			waiting = true;
		}
	}
	if ( !waiting ) {
		p->joinTurn = NextNetTurn( sendTurn );
		ActivatePlayer( *p );
	}
}

void Q_NetPeer::RefuseJoin( int32_t index ) {
	player_t *const p = IsHost() ? Record( index ) : nullptr;
	if ( p == nullptr || p->state != NPL_PENDING ) {
		return;
	}
	p->hasRequest = false;
	DropPlayer( index, NDR_REFUSED, false );
}

const uint8_t *Q_NetPeer::GetJoinRequest( int32_t index, uint32_t *length ) const {
	const bool ok = index >= 0 && static_cast<uint32_t>( index ) < maxPlayers && players[index].hasRequest &&
					players[index].state == NPL_PENDING;
	*length = ok ? players[index].request.length : 0;
	return ok ? players[index].request.bytes : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Transport handlers

void Q_NetPeer::OnTransportEvent( const Q_TransportEvent &e, void *user ) {
	Q_NetPeer *const self = static_cast<Q_NetPeer *>( user );
	switch ( e.type ) {
		case TE_CONNECTED:
			self->OnConnectionEstablished( e.handle, e.data );
			break;
		case TE_DISCONNECTED:
			self->OnConnectionClosed( e.handle, e.data, e.extra );
			break;
		case TE_RECEIVED:
			self->OnMessage( e.handle, e.data );
			break;
		case TE_CONNECTIONLESS_RECEIVED:
			self->OnDatagram( e.data );
			break;
		default:
			break;
	}
}

void Q_NetPeer::OnConnectionEstablished( uint32_t connection, uint32_t limit ) {
	if ( state == NPS_CLOSED ) {
		return;
	}
	if ( limit < maxUserMessage ) {
		transport->Disconnect( NDR_MESSAGE_LIMIT, connection, true );
		return;
	}
	const player_t *const local = Record( localIndex );
	if ( local != nullptr && local->connection == connection ) {
		return;
	}
	if ( state == NPS_IN_SESSION && IsHost() ) {
		if ( freeCount == 0 ) {
			transport->Disconnect( NDR_NO_SLOT, connection, true );
			return;
		}
		BindPlayer( freeSlots[0], connection, false );
		return;
	}
	if ( state == NPS_JOINING && connection == hostConnection ) {
		transport->SetAccepting( true );
		SendIdentity( connection, NM_JOINER_IDENTITY );
		SendJoinDescription( connection );
		return;
	}
	if ( state == NPS_JOINING || state == NPS_IN_SESSION ) {
		player_t *const p = FindPlayerByConnection( connection );
		if ( p == nullptr ) {
			if ( unidentifiedCount < MAX_PLAYERS ) {
				const uint32_t now = win::GetTickCount();
				unidentified[unidentifiedCount++] = unidentified_t{ connection, now == 0 ? NET_TURN_NONE : now };
			} else {
				transport->Disconnect( NDR_NO_RECORD, connection, true );
			}
		} else if ( state == NPS_JOINING ) {
			uint8_t intro[9] = { NM_INTRODUCTION };
			Put32( intro + 1, static_cast<uint32_t>( localIndex ) );
			Put32( intro + 5, static_cast<uint32_t>( p->index ) );
			Send( connection, intro, sizeof( intro ), nullptr, 0 );
		} else {
			SendWelcome( connection );
			SendIdentity( connection, NM_PLAYER_IDENTITY );
		}
		return;
	}
	transport->Disconnect( NDR_NOT_IN_SESSION, connection, true );
}

/*
================
Q_NetPeer::OnConnectionClosed

An unidentified entry goes with its connection, so a later connection that
reuses the slot is never matched against it.
================
*/
void Q_NetPeer::OnConnectionClosed( uint32_t connection, uint32_t reason, uint32_t detail ) {
	ForgetUnidentified( connection );
	for ( uint32_t i = 0; i < heldIntroductionCount; ) {
		if ( heldIntroductions[i].connection == connection ) {
			heldIntroductions[i] = heldIntroductions[--heldIntroductionCount];
		} else {
			i++;
		}
	}
	if ( state == NPS_JOINING ) {
		if ( connection == hostConnection ) {
			FailJoin( static_cast<int32_t>( reason ), static_cast<int32_t>( detail ) );
		}
		return;
	}
	if ( state != NPS_IN_SESSION ) {
		return;
	}
	player_t *const p = FindPlayerByConnection( connection );
	if ( p == nullptr || p->index == localIndex ) {
		return;
	}
	if ( IsHost() ) {
		for ( uint32_t i = 0; i < sessionCount; i++ ) {
			player_t &o = players[session[i]];
			if ( o.state == NPL_PENDING && o.acks[p->index] != 0 ) {
				o.acks[p->index] = 0;
				if ( o.joinTurn == NET_TURN_NONE || IsNetTurnAfter( turn, o.joinTurn ) ) {
					o.joinTurn = turn;
				}
				bool waiting = false;
				for ( uint32_t k = 0; k < maxPlayers; k++ ) {
					waiting = waiting || o.acks[k] != 0;
				}
				if ( !waiting ) {
					ActivatePlayer( o );
				}
			}
		}
	}
	switch ( p->state ) {
		case NPL_LEAVING:
		case NPL_GONE:
			if ( !turnsActive ) {
				RemovePlayerNow( p->index );
			}
			break;
		case NPL_PENDING:
		case NPL_CONNECTING:
		case NPL_STARTING:
			MakeGone( *p, win::GetTickCount() );
			ReleasePlayer( p->index );
			PostEvent( 4, p->index );
			PostEvent( 27, p->index );
			break;
		case NPL_ACTIVE:
			RemovePlayerNow( p->index );
			break;
		default:
			break;
	}
}

/*
================
Q_NetPeer::OnMessage

A reassembled message arrives as a chain of packets: it is copied into one
packet first (or dropped when it cannot be), so every handler reads one buffer.
================
*/
void Q_NetPeer::OnMessage( uint32_t connection, uint32_t node ) {
	Q_PacketHandle packet = transport->Receive( connection, node );
	if ( packet == nullptr ) {
		return;
	}
	if ( state != NPS_JOINING && state != NPS_IN_SESSION ) {
		pool->Free( packet );
		return;
	}
	if ( packet->data->next != nullptr ) {
		const uint32_t		 total = packet->data->length;
		const Q_PacketHandle flat = total <= pool->GetCapacity() ? pool->Alloc( total ) : nullptr;
		if ( flat == nullptr ) {
			pool->Free( packet );
			return;
		}
		pool->Enter();
		pool->CopyOut( packet, pool->ResetForReceive( flat ), total );
		pool->SetLength( total, flat );
		pool->Leave();
		pool->Free( packet );
		packet = flat;
	}
	uint32_t			 length = 0;
	const uint8_t *const m = pool->GetData( packet, &length );
	if ( length == 0 ) {
		pool->Free( packet );
		return;
	}
	HandleMessage( FindPlayerByConnection( connection ), connection, packet, m, length );
}

/*
================
Q_NetPeer::OnDatagram

Connectionless user messages have no reader: the packet goes back at once and
only the event tells of it. Enumeration and direct probes are answered here.
================
*/
void Q_NetPeer::OnDatagram( uint32_t node ) {
	const Q_PacketHandle packet = transport->ReceiveConnectionless( node );
	if ( packet == nullptr ) {
		return;
	}
	uint32_t			 length = 0;
	const uint8_t *const m = pool->GetData( packet, &length );
	Q_NetAddress		 from;
	pool->GetAddress( packet, &from );
	if ( length >= 1 && state != NPS_CLOSED ) {
		switch ( m[0] ) {
			case NM_ENUM_REQUEST:
				OnEnumerationRequest( from, m, length );
				break;
			case NM_ENUM_REPLY:
				OnEnumerationReply( from, m, length );
				break;
			case NM_DIRECT_PROBE:
				if ( length == 5 ) {
					uint8_t answer[5] = { NM_DIRECT_PROBE_ANSWER };
					std::memcpy( answer + 1, m + 1, 4 );
					transport->SendConnectionlessBytes( sizeof( answer ), from, answer );
				}
				break;
			case NM_DIRECT_PROBE_ANSWER:
				if ( length == 5 ) {
					OnProbeAnswer( from, Get32( m + 1 ) );
				}
				break;
			case NM_CONNECTIONLESS_USER:
				if ( ( state == NPS_OPEN || state == NPS_IN_SESSION ) && length - 1u <= maxUserMessage ) {
					PostEvent( 12, -1 );
				}
				break;
			default:
				break;
		}
	}
	pool->Free( packet );
}

// ---------------------------------------------------------------------------------------------------------------
// Message handlers

void Q_NetPeer::HandleMessage( player_t *from, uint32_t connection, Q_PacketHandle packet, const uint8_t *m,
							   uint32_t length ) {
	switch ( m[0] ) {
		case NM_JOIN_DESCRIPTION:
			OnJoinDescription( from, m, length );
			break;
		case NM_JOINER_IDENTITY:
			OnIdentity( from, m, length, true );
			break;
		case NM_INTRODUCTION:
			if ( length == 9 ) {
				OnIntroduction( connection, m );
			}
			break;
		case NM_ADMISSION:
			if ( length == 9 ) {
				OnAdmission( connection, m );
			}
			break;
		case NM_HOST_PLAYER_DATA:
		case NM_SESSION_DATA:
		case NM_SESSION_NAME:
			OnBlock( from, m[0], m, length );
			break;
		case NM_PLAYER_LIST:
			OnPlayerList( from, m, length );
			break;
		case NM_PLAYER_ADMITTED:
			if ( length == 9 ) {
				OnPlayerAdmitted( from, m );
			}
			break;
		case NM_WELCOME:
			if ( length == 17 && from != nullptr && from->state == NPL_PENDING ) {
				SetState( *from, NPL_CONNECTING );
				from->joinTurn = NET_TURN_NONE;
			}
			break;
		case NM_PLAYER_IDENTITY:
			OnIdentity( from, m, length, false );
			break;
		case NM_CONFIRMATION:
			if ( length == 9 ) {
				OnConfirmation( from, m );
			}
			break;
		case NM_JOINER_WELCOME:
			if ( length == 5 ) {
				OnJoinerWelcome( from, m );
			}
			break;
		case NM_LEAVING:
			if ( length == 5 ) {
				OnLeaving( from, m );
			}
			break;
		case NM_USER:
			if ( OnUserMessage( from, packet, length ) ) {
				return;
			}
			break;
		case NM_TURN:
			if ( OnTurnMessage( from, packet, length ) ) {
				return;
			}
			break;
		case NM_CONNECTIVITY_REPORT:
			OnConnectivityReport( from, m, length );
			break;
		case NM_RELAYED_TURN:
			if ( OnRelayedTurn( from, packet, m, length ) ) {
				return;
			}
			break;
		case NM_FILE_OFFER:
		case NM_FILE_ACCEPT:
		case NM_FILE_DECLINE:
		case NM_FILE_CHUNK:
		case NM_FILE_CANCEL:
			OnFileMessage( from, connection, m, length );
			break;
		case NM_PROBE:
			if ( length == 5 ) {
				if ( from != nullptr ) {
					aliveTime[from->index] = win::GetTickCount();
				}
				uint8_t answer[5] = { NM_PROBE_ANSWER };
				std::memcpy( answer + 1, m + 1, 4 );
				Send( connection, answer, sizeof( answer ), nullptr, 0 );
			}
			break;
		case NM_PROBE_ANSWER:
			if ( length == 5 ) {
				Q_NetAddress remote;
				transport->GetRemoteAddress( connection, &remote );
				OnProbeAnswer( remote, Get32( m + 1 ) );
			}
			break;
		default:
			break;
	}
	pool->Free( packet );
}

void Q_NetPeer::OnJoinDescription( player_t *from, const uint8_t *m, uint32_t length ) {
	if ( !IsHost() || from == nullptr || from->state != NPL_PENDING || length < JOIN_DESCRIPTION_BYTES ||
		 length - JOIN_DESCRIPTION_BYTES > maxSessionData ) {
		return;
	}
	const uint32_t ours[9] = { static_cast<uint32_t>( applicationId ), static_cast<uint32_t>( version ), maxPlayers,
							   maxUserMessage, maxTurnMessage, maxSessionName, maxSessionData, maxPlayerData,
							   turnWindow };
	if ( Get32( m + 5 ) != ours[1] ) {
		DropPlayer( from->index, NDR_VERSION, false );
		return;
	}
	for ( uint32_t i = 0; i < 9; i++ ) {
		if ( Get32( m + 1 + 4 * i ) != ours[i] ) {
			DropPlayer( from->index, NDR_SETTINGS, false );
			return;
		}
	}
	StoreBlock( from->request, m + JOIN_DESCRIPTION_BYTES, length - JOIN_DESCRIPTION_BYTES );
	from->hasRequest = true;
	PostEvent( 16, from->index );
}

// Types 3 (joiner identity, at the host or an existing player) and 16 (player identity, at anyone).
void Q_NetPeer::OnIdentity( player_t *from, const uint8_t *m, uint32_t length, bool joiner ) {
	if ( from == nullptr || length < 9 || length - 9u > maxPlayerData ) {
		return;
	}
	if ( joiner && from->state != NPL_PENDING ) {
		return;
	}
	from->machineId = static_cast<int32_t>( Get32( m + 1 ) );
	from->address = Get32( m + 5 );
	StoreBlock( from->data, m + 9, length - 9u );
	if ( joiner ) {
		if ( !IsHost() && state == NPS_IN_SESSION ) {
			ForgetUnidentified( from->connection );
			SendConfirmation( *from );
		} else if ( !IsHost() && state == NPS_JOINING ) {
			// The host counts this peer in once it admitted it, and may admit the next joiner while this one still
			// waits for another player's welcome: the confirmation, dropped here, held that joiner until it timed
			// out. It goes once this peer's own join is complete and its turn known.
			ForgetUnidentified( from->connection );
			from->confirmOwed = true;
		}
		return;
	}
	if ( state == NPS_IN_SESSION ) {
		PostEvent( 8, from->index );
	} else if ( state == NPS_JOINING ) {
		SendIdentity( from->connection, NM_JOINER_IDENTITY );
	}
}

void Q_NetPeer::OnIntroduction( uint32_t connection, const uint8_t *m ) {
	if ( state == NPS_JOINING && localIndex < 0 ) {
		// The host counts a joiner in as soon as it admitted it, so the next joiner may introduce itself before
		// the admission (type 5) reached this one: dropped, that joiner waited for an answer until it timed out.
		if ( heldIntroductionCount < MAX_PLAYERS ) {
			heldIntroduction_t &h = heldIntroductions[heldIntroductionCount++];
			h.connection = connection;
			std::memcpy( h.message, m, sizeof( h.message ) );
		}
		return;
	}
	const uint32_t sender = Get32( m + 1 ), receiver = Get32( m + 5 );
	if ( sender >= maxPlayers || receiver >= maxPlayers || static_cast<int32_t>( receiver ) != localIndex ||
		 FindPlayerByConnection( connection ) != nullptr ) {
		return;
	}
	if ( InList( session, sessionCount, static_cast<int32_t>( sender ) ) ) {
		return;
	}
	if ( !BindPlayer( static_cast<int32_t>( sender ), connection, false ) ) {
		transport->Disconnect( NDR_NO_RECORD, connection, true );
		transport->SetAccepting( false );
		return;
	}
	SendWelcome( connection );
	SendIdentity( connection, NM_PLAYER_IDENTITY );
}

void Q_NetPeer::OnAdmission( uint32_t connection, const uint8_t *m ) {
	const uint32_t local = Get32( m + 1 ), host = Get32( m + 5 );
	if ( state != NPS_JOINING || connection != hostConnection || localIndex >= 0 ) {
		return;
	}
	if ( local >= maxPlayers || host >= maxPlayers || local == host ) {
		FailJoin( 0, 0 );
		return;
	}
	localIndex = static_cast<int32_t>( local );
	hostIndex = static_cast<int32_t>( host );
	if ( !AddLocalPlayer( localIndex, joinPlayerData.bytes, joinPlayerData.length ) ||
		 !BindPlayer( hostIndex, hostConnection, true ) ) {
		FailJoin( 0, 0 );
		return;
	}
	// The host admits one joiner at a time: the time-out counts from the admission, so a joiner queued behind
	// another keeps its whole time for its own connections.
	joinStart = win::GetTickCount();
	const uint32_t held = heldIntroductionCount;
	heldIntroductionCount = 0;
	for ( uint32_t i = 0; i < held && state == NPS_JOINING; i++ ) {
		OnIntroduction( heldIntroductions[i].connection, heldIntroductions[i].message );
	}
}

// Types 6, 7 and 8: the host's player data, the session data and the session name.
void Q_NetPeer::OnBlock( player_t *from, uint8_t type, const uint8_t *m, uint32_t length ) {
	if ( from == nullptr || from->index != hostIndex ) {
		return;
	}
	const uint32_t n = length - 1u;
	if ( type == NM_HOST_PLAYER_DATA ) {
		StoreBlock( from->data, m + 1, n );
	} else if ( type == NM_SESSION_DATA ) {
		if ( StoreBlock( sessionData, m + 1, n ) && state == NPS_IN_SESSION ) {
			PostEvent( 7, -1 );
		}
	} else if ( StoreBlock( sessionName, m + 1, n ) && state == NPS_IN_SESSION ) {
		PostEvent( 6, -1 );
	}
}

/*
================
Q_NetPeer::OnPlayerList

The count is checked against the maximum players and the exact length before
any entry is read; a bad list from the host ends the join.
================
*/
void Q_NetPeer::OnPlayerList( player_t *from, const uint8_t *m, uint32_t length ) {
	if ( state != NPS_JOINING || from == nullptr || from->index != hostIndex || length < 5 ) {
		return;
	}
	const uint32_t count = Get32( m + 1 );
	const uint32_t entry = AddressBlockBytes( socketKind ) + 10u;
	if ( count > maxPlayers || uint64_t( length ) != 5u + uint64_t( count ) * entry ) {
		FailJoin( 0, 0 );
		return;
	}
	pendingBits = 0;
	for ( uint32_t i = 0; i < count; i++ ) {
		const uint8_t *const e = m + 5 + i * entry;
		const uint32_t		 index = static_cast<uint32_t>( e[0] ) | ( static_cast<uint32_t>( e[1] ) << 8 );
		const uint32_t		 blockBytes = entry - 10u;
		Q_NetAddress		 address;
		uint32_t			 handle = NO_CONNECTION;
		if ( index >= maxPlayers || blockBytes == 0 || !address.Read( blockBytes, e + 2 ) ||
			 !transport->Connect( &handle, address ) ) {
			FailJoin( 0, 0 );
			return;
		}
		if ( !BindPlayer( static_cast<int32_t>( index ), handle, true ) ) {
			transport->Disconnect( NDR_LEAVING, handle, false );
			FailJoin( 0, 0 );
			return;
		}
		players[index].address = Get32( e + 2 + blockBytes );
		players[index].machineId = static_cast<int32_t>( Get32( e + 6 + blockBytes ) );
		pendingBits |= 1u << index;
	}
	pendingBits |= 1u << hostIndex;
}

void Q_NetPeer::OnPlayerAdmitted( player_t *from, const uint8_t *m ) {
	const uint32_t index = Get32( m + 1 ), joinTurn = Get32( m + 5 );
	if ( from == nullptr || from->index != hostIndex || index >= maxPlayers || joinTurn == NET_TURN_NONE ) {
		return;
	}
	player_t &p = players[index];
	if ( !InList( session, sessionCount, p.index ) || p.state != NPL_PENDING ) {
		return;
	}
	if ( p.index == localIndex ) {
		if ( state != NPS_JOINING ) {
			return;
		}
		turn = joinTurn;
		sendTurn = PrevNetTurn( joinTurn );
		p.joinTurn = joinTurn;
		MakeActive( p, joinTurn );
		PostEvent( 3, p.index );
		PostEvent( 26, p.index );
		if ( !userMessages.IsEmpty() ) {
			PostEvent( 9, p.index );
		}
		if ( from->state == NPL_LEAVING || from->state == NPL_GONE ) {
			return;
		}
		MakeActive( *from, joinTurn );
		PostEvent( 3, from->index );
		PostEvent( 26, from->index );
		PostEvent( 8, from->index );
		pendingBits &= ~( 1u << from->index );
		CheckJoinComplete();
		return;
	}
	if ( state != NPS_IN_SESSION ) {
		return;
	}
	SetState( p, NPL_CONNECTING );
	p.receiveTurn = p.joinTurn = joinTurn;
	p.inSession = p.receivesTurns = true;
	PostEvent( 3, p.index );
	PostEvent( 26, p.index );
	PostEvent( 8, p.index );
	uint8_t welcome[5] = { NM_JOINER_WELCOME };
	Put32( welcome + 1, joinTurn );
	Send( p.connection, welcome, sizeof( welcome ), nullptr, 0 );
}

void Q_NetPeer::OnConfirmation( player_t *from, const uint8_t *m ) {
	const uint32_t index = Get32( m + 1 ), next = Get32( m + 5 );
	if ( !IsHost() || from == nullptr || index >= maxPlayers ) {
		return;
	}
	player_t &j = players[index];
	if ( j.state != NPL_PENDING || !InList( session, sessionCount, j.index ) || j.acks[from->index] == 0 ) {
		return;
	}
	j.acks[from->index] = 0;
	if ( next != NET_TURN_NONE && ( j.joinTurn == NET_TURN_NONE || IsNetTurnAfter( next, j.joinTurn ) ) ) {
		j.joinTurn = next;
	}
	for ( uint32_t k = 0; k < maxPlayers; k++ ) {
		if ( j.acks[k] != 0 ) {
			return;
		}
	}
	ActivatePlayer( j );
}

void Q_NetPeer::OnJoinerWelcome( player_t *from, const uint8_t *m ) {
	const uint32_t joinTurn = Get32( m + 1 );
	if ( state != NPS_JOINING || from == nullptr || from->index == localIndex || joinTurn == NET_TURN_NONE ||
		 ( from->state != NPL_PENDING && from->state != NPL_CONNECTING ) ) {
		return;
	}
	if ( turn == NET_TURN_NONE ) {
		turn = joinTurn;
		sendTurn = PrevNetTurn( joinTurn );
	}
	MakeActive( *from, turn );
	PostEvent( 3, from->index );
	PostEvent( 26, from->index );
	PostEvent( 8, from->index );
	pendingBits &= ~( 1u << from->index );
	CheckJoinComplete();
}

void Q_NetPeer::OnLeaving( player_t *from, const uint8_t *m ) {
	const uint32_t given = Get32( m + 1 );
	if ( from == nullptr || from->index == localIndex || from->state == NPL_GONE || state != NPS_IN_SESSION ) {
		return;
	}
	SetState( *from, NPL_LEAVING );
	from->leaveTurn = NextNetTurn( given == NET_TURN_NONE ? turn : given );
	if ( given != NET_TURN_NONE && !turnsActive ) {
		RemovePlayerNow( from->index );
	}
}

/*
================
Q_NetPeer::OnUserMessage

Only admitted senders are heard: a Pending joiner has not been accepted yet.
================
*/
bool Q_NetPeer::OnUserMessage( player_t *from, Q_PacketHandle packet, uint32_t length ) {
	if ( from == nullptr || length - 1u > maxUserMessage || from->state < NPL_CONNECTING ||
		 from->state > NPL_LEAVING ) {
		return false;
	}
	pool->ConsumeHeader( 1, packet );
	userMessages.Append( userMessage_t{ from->index, packet } );
	lastReceiveTime[from->index] = win::GetTickCount();
	if ( from->state == NPL_ACTIVE || from->state == NPL_CONNECTING ) {
		PostEvent( 9, from->index );
	}
	return true;
}

/*
================
Q_NetPeer::OnTurnMessage

Numbered with the sender's receive turn; only records that receive turns are heard.
================
*/
bool Q_NetPeer::OnTurnMessage( player_t *from, Q_PacketHandle packet, uint32_t length ) {
	if ( from == nullptr || length - 1u > maxTurnMessage || !from->receivesTurns ||
		 from->receiveTurn == NET_TURN_NONE || ( state != NPS_IN_SESSION && state != NPS_JOINING ) ) {
		return false;
	}
	const uint32_t d = from->receiveTurn;
	from->receiveTurn = NextNetTurn( d );
	if ( from->suspect ) {
		return false;
	}
	if ( !AppendTurn( *from, d, d, packet ) ) {
		return false;
	}
	pool->ConsumeHeader( 1, packet );
	lastTurnMessage = win::GetTickCount();
	PostEvent( 10, from->index );
	if ( IsTurnComplete( d ) ) {
		PostEvent( 11, static_cast<int32_t>( d ) );
	}
	return true;
}

/*
================
Q_NetPeer::AppendTurn

A turn joins a queue only as the successor of its newest turn (`first` when
the queue is empty): a relayed copy and the direct message of one turn never
both enter, and nothing is ever numbered across a gap.
================
*/
bool Q_NetPeer::AppendTurn( player_t &p, uint32_t t, uint32_t first, Q_PacketHandle packet ) {
	const uint32_t newest = NewestTurn( p );
	if ( t != ( newest != NET_TURN_NONE ? NextNetTurn( newest ) : first ) ) {
		return false;
	}
	p.turns.Append( turnEntry_t{ t, p.index, packet } );
	lastTurnReceived[p.index] = t;
	lastReceiveTime[p.index] = win::GetTickCount();
	return true;
}

uint32_t Q_NetPeer::NewestTurn( const player_t &p ) const {
	return p.turns.IsEmpty() ? NET_TURN_NONE : p.turns.GetTailNode()->data.turn;
}

// ---------------------------------------------------------------------------------------------------------------
// Builders

bool Q_NetPeer::Send( uint32_t connection, const void *header, uint32_t headerLength, const void *body,
					  uint32_t bodyLength, bool reliable ) {
	Q_BufferChain chain;
	if ( bodyLength != 0 ) {
		chain.PushPiece( body, bodyLength );
	}
	chain.PushPiece( header, headerLength );
	return transport->Send( reliable, connection, chain );
}

void Q_NetPeer::SendToOthers( const void *header, uint32_t headerLength, const void *body, uint32_t bodyLength ) {
	for ( uint32_t i = 0; i < sessionCount; i++ ) {
		const player_t &o = players[session[i]];
		if ( o.index != localIndex && o.connection != NO_CONNECTION && o.state != NPL_GONE ) {
			Send( o.connection, header, headerLength, body, bodyLength );
		}
	}
}

bool Q_NetPeer::SendIdentity( uint32_t connection, uint8_t type ) {
	const player_t *const self = Record( localIndex );
	uint8_t				  header[9] = { type };
	Put32( header + 1, static_cast<uint32_t>( machineId ) );
	Put32( header + 5, self != nullptr ? self->address : 0u );
	const block_t &data = self != nullptr ? self->data : joinPlayerData;
	return Send( connection, header, sizeof( header ), data.bytes, data.length );
}

bool Q_NetPeer::SendWelcome( uint32_t connection ) {
	uint8_t welcome[17] = { NM_WELCOME };
	Put32( welcome + 5, NextNetTurn( sendTurn ) );
	return Send( connection, welcome, sizeof( welcome ), nullptr, 0 );
}

bool Q_NetPeer::SendJoinDescription( uint32_t connection ) {
	uint8_t		   header[JOIN_DESCRIPTION_BYTES] = { NM_JOIN_DESCRIPTION };
	const uint32_t values[9] = { static_cast<uint32_t>( applicationId ), static_cast<uint32_t>( version ), maxPlayers,
								 maxUserMessage, maxTurnMessage, maxSessionName, maxSessionData, maxPlayerData,
								 turnWindow };
	for ( uint32_t i = 0; i < 9; i++ ) {
		Put32( header + 1 + 4 * i, values[i] );
	}
	return Send( connection, header, sizeof( header ), sessionData.bytes, sessionData.length );
}

bool Q_NetPeer::SendPlayerList( uint32_t connection, int32_t joiner ) {
	const uint32_t blockBytes = AddressBlockBytes( socketKind );
	uint8_t		   list[5 + MAX_PLAYERS * ( Q_NetAddress::IPX_WIRE_BYTES + 10u )] = { NM_PLAYER_LIST };
	uint32_t	   count = 0, at = 5;
	for ( uint32_t i = 0; i < sessionCount; i++ ) {
		const player_t &o = players[session[i]];
		if ( o.index == localIndex || o.index == joiner || o.state < NPL_CONNECTING || o.state > NPL_ACTIVE ) {
			continue;
		}
		list[at] = static_cast<uint8_t>( o.index );
		list[at + 1] = static_cast<uint8_t>( o.index >> 8 );
		Q_NetAddress seen;
		transport->GetRemoteAddress( o.connection, &seen );
		if ( blockBytes != 0 ) {
			seen.Write( list + at + 2, blockBytes );
		}
		Put32( list + at + 2 + blockBytes, o.address );
		Put32( list + at + 6 + blockBytes, static_cast<uint32_t>( o.machineId ) );
		at += blockBytes + 10u;
		count++;
	}
	Put32( list + 1, count );
	return Send( connection, list, at, nullptr, 0 );
}

// ---------------------------------------------------------------------------------------------------------------
// Messages

bool Q_NetPeer::SendTo( Q_BufferChain &chain, uint32_t kind, int32_t index ) {
	peerLock_t guard( *this );
	if ( state != NPS_IN_SESSION || kind > 7 ) {
		return false;
	}
	if ( chain.GetLength() > maxUserMessage ) {
		char text[96];
		std::snprintf( text, sizeof( text ), "Q_NetPeer::SendTo: a user message of %u bytes is over the limit %u\n",
					   chain.GetLength(), maxUserMessage );
		win::OutputDebugStringA( text );
		return false;
	}
	const bool	   reliable = kind < 4;
	const uint32_t target = kind & 3u;
	if ( target == 3 ) {
		const player_t *const p = Record( index );
		if ( p == nullptr || !p->inSession ) {
			return false;
		}
	}
	const uint8_t type = NM_USER;
	if ( !chain.PushPiece( &type, 1 ) ) {
		return false;
	}
	bool result = false;
	for ( uint32_t i = 0; i < sessionCount; i++ ) {
		const player_t &p = players[session[i]];
		if ( !p.inSession ) {
			continue;
		}
		const bool wanted = target == 0 || ( target == 1 && p.index != localIndex ) ||
							( target == 2 && p.index == hostIndex ) || ( target == 3 && p.index == index );
		if ( wanted ) {
			result = transport->Send( reliable, p.connection, chain );
		}
	}
	chain.PopPiece();
	return result;
}

bool Q_NetPeer::SendBufferTo( const void *buffer, uint32_t length, uint32_t kind, int32_t index ) {
	Q_BufferChain chain;
	chain.PushPiece( buffer, length );
	return SendTo( chain, kind, index );
}

Q_PacketHandle Q_NetPeer::ReceiveMessage( int32_t *sender ) {
	peerLock_t guard( *this );
	*sender = -1;
	if ( state != NPS_IN_SESSION || userMessages.IsEmpty() ) {
		return nullptr;
	}
	const userMessage_t u = *userMessages.GetFirst();
	userMessages.RemoveFirst();
	*sender = u.index;
	return u.packet;
}

// ---------------------------------------------------------------------------------------------------------------
// Turn exchange

/*
================
Q_NetPeer::SendToAll

Every target is asked first whether it can take the message now; when one
cannot, nobody gets it, so every receiver keeps numbering this sender in step.
================
*/
bool Q_NetPeer::SendToAll( Q_BufferChain &chain ) {
	peerLock_t guard( *this );
	if ( state != NPS_IN_SESSION || !turnsActive ) {
		return false;
	}
	if ( chain.GetLength() > maxTurnMessage ) {
		char text[96];
		std::snprintf( text, sizeof( text ), "Q_NetPeer::SendToAll: a turn message of %u bytes is over the limit %u\n",
					   chain.GetLength(), maxTurnMessage );
		win::OutputDebugStringA( text );
		return false;
	}
	const uint32_t next = NextNetTurn( sendTurn );
	int32_t		   targets[MAX_PLAYERS];
	uint32_t	   targetCount = 0;
	for ( uint32_t i = 0; i < sessionCount; i++ ) {
		const player_t &p = players[session[i]];
		if ( !p.receivesTurns ) {
			continue;
		}
		const bool starting = p.state == NPL_STARTING || ( p.state == NPL_CONNECTING && p.joinTurn == next );
		if ( ( starting || p.state == NPL_ACTIVE ) && transport->IsConnected( p.connection ) ) {
			if ( !transport->CanSend( p.connection, chain.GetLength() + 1u, true ) ) {
				return false;
			}
			targets[targetCount++] = p.index;
		}
	}
	for ( uint32_t i = 0; i < sessionCount; i++ ) {
		player_t &p = players[session[i]];
		if ( p.receivesTurns && p.state == NPL_CONNECTING && p.joinTurn == next ) {
			SetState( p, NPL_STARTING );
		}
	}
	const uint8_t type = NM_TURN;
	if ( !chain.PushPiece( &type, 1 ) ) {
		return false;
	}
	bool sent = true;
	for ( uint32_t i = 0; i < targetCount && sent; i++ ) {
		sent = transport->Send( true, players[targets[i]].connection, chain );
	}
	chain.PopPiece();
	if ( !sent ) {
		return false;
	}
	sendTurn = next;
	return true;
}

bool Q_NetPeer::IsTurnComplete( uint32_t t ) {
	if ( state != NPS_IN_SESSION && state != NPS_JOINING ) {
		return false;
	}
	for ( uint32_t i = 0; i < sessionCount; i++ ) {
		const player_t &p = players[session[i]];
		if ( !TakesPart( p, t ) || ( p.state == NPL_LEAVING && p.leaveTurn == t ) ) {
			continue;
		}
		if ( p.turns.IsEmpty() ) {
			return false;
		}
		const uint32_t oldest = p.turns.GetHeadNode()->data.turn;
		const uint32_t newest = p.turns.GetTailNode()->data.turn;
		if ( NetTurnDistance( oldest, t ) > NetTurnDistance( oldest, newest ) ) {
			return false;
		}
	}
	return true;
}

/*
================
Q_NetPeer::CollectTurn

The joins, departures and host changes of a turn are posted in increasing
player index, which is the same on every machine (the session list's order is
not: each machine binds its records in its own order).
================
*/
bool Q_NetPeer::CollectTurn( uint32_t count, Q_PacketHandle *packets ) {
	if ( !turnsActive ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		packets[i] = nullptr;
	}
	peerLock_t guard( *this );
	if ( state != NPS_IN_SESSION ) {
		return false;
	}
	const uint32_t t = turn;
	if ( !IsTurnComplete( t ) ) {
		return false;
	}
	PostEvent( 29, static_cast<int32_t>( t ) );
	for ( uint32_t index = 0; index < maxPlayers; index++ ) {
		player_t &p = players[index];
		if ( !InList( session, sessionCount, p.index ) ) {
			continue;
		}
		if ( ( p.state == NPL_STARTING || p.state == NPL_LEAVING ) && p.joinTurn == t ) {
			PostEvent( 26, p.index );
			if ( p.state == NPL_STARTING ) {
				if ( !userMessages.IsEmpty() ) {
					PostEvent( 9, p.index );
				}
				SetState( p, NPL_ACTIVE );
			}
		}
		if ( p.state == NPL_LEAVING && p.leaveTurn == t ) {
			const int32_t host = hostIndex;
			MakeGone( p, win::GetTickCount() );
			PostEvent( 27, p.index );
			ReleasePlayer( p.index );
			if ( hostIndex != host ) {
				PostEvent( 28, hostIndex );
			}
			continue;
		}
		if ( !TakesPart( p, t ) ) {
			continue;
		}
		for ( Q_ValueList<turnEntry_t>::Node *n = p.turns.GetHeadNode(); n != nullptr; n = n->next ) {
			if ( n->data.turn == t ) {
				if ( p.index < static_cast<int32_t>( count ) ) {
					packets[p.index] = n->data.packet;
				}
				break;
			}
		}
		if ( NetTurnDistance( p.turns.GetHeadNode()->data.turn, t ) > turnWindow ) {
			pool->Free( p.turns.GetHeadNode()->data.packet );
			p.turns.RemoveFirst();
		}
	}
	turn = NextNetTurn( t );
	lastTurnTime = win::GetTickCount();
	DeliverQueue( turnBound );
	return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Discovery and probes

void Q_NetPeer::SetTurnsActive( bool on ) {
	peerLock_t guard( *this );
	turnsActive = on;
	if ( !on ) {
		const uint32_t now = win::GetTickCount();
		for ( uint32_t i = 0; i < sessionCount; i++ ) {
			aliveTime[session[i]] = now;
		}
	}
}

uint32_t Q_NetPeer::GetPlayerAliveTime( int32_t index ) const {
	return index >= 0 && static_cast<uint32_t>( index ) < maxPlayers ? aliveTime[index] : 0u;
}

/*
================
Q_NetPeer::StartBroadcastEnumeration

The broadcast record is taken as the parse fills it: the UDP broadcast text
reports a parse failure but leaves the all-ones address with kind and port.
================
*/
bool Q_NetPeer::StartBroadcastEnumeration( uint32_t port ) {
	peerLock_t guard( *this );
	if ( state != NPS_OPEN ) {
		return false;
	}
	StopEnumeration();
	Q_NetAddress target;
	if ( socketKind == NA_IPX ) {
		if ( !target.SetFromString( u"00-00-00-00,ff-ff-ff-ff-ff-ff", NA_IPX, port ) ) {
			return false;
		}
	} else if ( socketKind == NA_UDP || socketKind == NA_UDP_OVERLAPPED ) {
		target.SetFromString( u"255.255.255.255", socketKind, port );
		if ( target.GetKind() != socketKind || IPv4Of( target ) != 0xFFFFFFFFu ) {
			return false;
		}
	} else {
		return false;
	}
	enumTarget = target;
	enumerating = true;
	enumInterval = 750;
	enumLastRequest = win::GetTickCount() - 750u;
	return true;
}

bool Q_NetPeer::StartDirectEnumeration( const Q_NetAddress &address ) {
	peerLock_t guard( *this );
	if ( state != NPS_OPEN ) {
		return false;
	}
	StopEnumeration();
	enumTarget = address;
	enumerating = true;
	enumInterval = 2000;
	enumLastRequest = win::GetTickCount() - 2000u;
	return true;
}

void Q_NetPeer::StopEnumeration() {
	peerLock_t guard( *this );
	enumTarget = Q_NetAddress();
	enumerating = false;
	enumInterval = 0;
	FreeListedSessions();
}

void Q_NetPeer::FreeListedSessions() {
	for ( uint32_t i = 0; i < listedCount; i++ ) {
		listedSessions[i].name.length = 0;
	}
	listedCount = 0;
}

void Q_NetPeer::ForEachListedSession( Q_ListedSessionFunc function, void *context ) {
	peerLock_t guard( *this );
	if ( function == nullptr ) {
		return;
	}
	for ( uint32_t i = 0; i < listedCount; i++ ) {
		const listed_t &l = listedSessions[i];
		function( Q_ListedSession{ l.source, l.sessionId, l.name.bytes, l.name.length, l.hostAddress }, context );
	}
}

void Q_NetPeer::SetPingCallback( Q_NetPingFunc callback, void *user ) {
	peerLock_t guard( *this );
	pingCallback = callback;
	pingUser = user;
}

/*
================
Q_NetPeer::EnumerationStep

Sessions silent for the interval leave the list; once a host answered, requests slow down to one every 3000 ms.
================
*/
void Q_NetPeer::EnumerationStep( uint32_t now ) {
	if ( !enumerating ) {
		return;
	}
	for ( uint32_t i = 0; i < listedCount; ) {
		if ( now - listedSessions[i].heard >= enumInterval ) {
			const block_t name = listedSessions[i].name;
			listedSessions[i] = listedSessions[listedCount - 1];
			listedSessions[listedCount - 1].name = name;
			listedCount--;
			continue;
		}
		i++;
	}
	if ( listedCount != 0 ) {
		enumInterval = 3000;
	}
	if ( now - enumLastRequest >= enumInterval ) {
		uint8_t request[10] = { NM_ENUM_REQUEST, 0 };
		Put32( request + 2, static_cast<uint32_t>( applicationId ) );
		Put32( request + 6, static_cast<uint32_t>( version ) );
		transport->SendConnectionlessBytes( sizeof( request ), enumTarget, request );
		enumLastRequest = now;
	}
}

/*
================
Q_NetPeer::OnEnumerationRequest

A listed host answers at most twenty requests a second: the reply is larger
than the request, so spoofed requests must not make the host an amplifier.
================
*/
void Q_NetPeer::OnEnumerationRequest( const Q_NetAddress &from, const uint8_t *m, uint32_t length ) {
	if ( length != 10 || m[1] != 0 || Get32( m + 2 ) != static_cast<uint32_t>( applicationId ) || !IsHost() || !listed ) {
		return;
	}
	const uint32_t now = win::GetTickCount();
	if ( now - replyWindowStart >= 1000u ) {
		replyWindowStart = now;
		repliesInWindow = 0;
	}
	if ( repliesInWindow >= MAX_REPLIES_PER_SECOND ) {
		return;
	}
	repliesInWindow++;
	uint8_t header[ENUM_REPLY_HEADER] = { NM_ENUM_REPLY };
	Put32( header + 1, static_cast<uint32_t>( applicationId ) );
	Put32( header + 5, static_cast<uint32_t>( version ) );
	Put32( header + 9, static_cast<uint32_t>( sessionId ) );
	Put32( header + 13, players[localIndex].address );
	Q_BufferChain chain;
	if ( sessionName.length != 0 ) {
		chain.PushPiece( sessionName.bytes, sessionName.length );
	}
	chain.PushPiece( header, sizeof( header ) );
	transport->SendConnectionless( chain, from );
}

void Q_NetPeer::OnEnumerationReply( const Q_NetAddress &from, const uint8_t *m, uint32_t length ) {
	if ( length < ENUM_REPLY_HEADER || length - ENUM_REPLY_HEADER > maxSessionName || !enumerating ||
		 Get32( m + 1 ) != static_cast<uint32_t>( applicationId ) ) {
		return;
	}
	const int32_t  id = static_cast<int32_t>( Get32( m + 9 ) );
	const uint32_t now = win::GetTickCount();
	listed_t	  *entry = nullptr;
	for ( uint32_t i = 0; i < listedCount && entry == nullptr; i++ ) {
		if ( listedSessions[i].sessionId == id && listedSessions[i].source.Equals( from ) ) {
			entry = &listedSessions[i];
		}
	}
	if ( entry == nullptr ) {
		if ( listedCount >= MAX_LISTED_SESSIONS ) {
			return;
		}
		entry = &listedSessions[listedCount++];
		entry->source = from;
		entry->sessionId = id;
		entry->hostAddress = Get32( m + 13 );
	}
	entry->heard = now;
	StoreBlock( entry->name, m + ENUM_REPLY_HEADER, length - ENUM_REPLY_HEADER );
}

/*
================
Q_NetPeer::ProbeStep

While turns are inactive (the lobby) every other player is probed every two
seconds; the answers keep its alive time fresh and measure the round trip.
================
*/
void Q_NetPeer::ProbeStep( uint32_t now ) {
	if ( turnsActive || stalled || state != NPS_IN_SESSION || stallThreshold == 0 ||
		 now - lastProbeRound <= PROBE_INTERVAL ) {
		return;
	}
	for ( uint32_t i = 0; i < sessionCount; i++ ) {
		const player_t &p = players[session[i]];
		if ( p.index == localIndex || p.connection == NO_CONNECTION ) {
			continue;
		}
		probeSample_t sample{};
		transport->GetRemoteAddress( p.connection, &sample.address );
		win::QueryPerformanceCounter( &sample.sent );
		sample.id = probeCounter++;
		if ( probeSamples.GetCount() >= MAX_PROBE_SAMPLES ) {
			probeSamples.RemoveFirst();
		}
		probeSamples.Append( sample );
		uint8_t probe[5] = { NM_PROBE };
		Put32( probe + 1, sample.id );
		Send( p.connection, probe, sizeof( probe ), nullptr, 0 );
	}
	lastProbeRound = now;
}

void Q_NetPeer::OnProbeAnswer( const Q_NetAddress &from, uint32_t id ) {
	for ( Q_ValueList<probeSample_t>::Node *n = probeSamples.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data.id != id ) {
			continue;
		}
		int64_t now = 0, frequency = 1;
		win::QueryPerformanceCounter( &now );
		win::QueryPerformanceFrequency( &frequency );
		const float roundTrip = static_cast<float>( static_cast<double>( now - n->data.sent ) * 1000.0 /
													static_cast<double>( frequency > 0 ? frequency : 1 ) );
		probeSamples.RemoveNode( n );
		if ( pingCallback != nullptr ) {
			pingCallback( &from, roundTrip, pingUser );
		}
		return;
	}
}

// ---------------------------------------------------------------------------------------------------------------
// Stall resolution and turn relay

void Q_NetPeer::SetStallThreshold( uint32_t ms ) {
	peerLock_t guard( *this );
	stallThreshold = ms;
	lastTurnMessage = win::GetTickCount();
}

bool Q_NetPeer::Flags( const player_t &by, int32_t k ) const {
	return k < 0 || static_cast<uint32_t>( k ) >= maxPlayers || ( by.flagged >> k & 1u ) != 0;
}

bool Q_NetPeer::DoesPlayerFlag( int32_t by, int32_t k ) const {
	return by >= 0 && static_cast<uint32_t>( by ) < maxPlayers && Flags( players[by], k );
}

bool Q_NetPeer::IsPlayerSuspect( int32_t index ) const {
	return index >= 0 && static_cast<uint32_t>( index ) < maxPlayers && players[index].suspect;
}

void Q_NetPeer::FlagPlayer( int32_t index ) {
	if ( state == NPS_IN_SESSION && index != localIndex && Record( index ) != nullptr && Record( localIndex ) != nullptr ) {
		players[localIndex].flagged |= 1u << index;
	}
}

uint32_t Q_NetPeer::GetPlayerReportAge( int32_t index ) const {
	if ( index < 0 || static_cast<uint32_t>( index ) >= maxPlayers ) {
		return 0;
	}
	return win::GetTickCount() - players[index].lastReportReceived;
}

uint32_t Q_NetPeer::GetPlayerLateness( int32_t index, uint32_t k ) const {
	if ( index < 0 || static_cast<uint32_t>( index ) >= maxPlayers || k >= players[index].latenessCount ) {
		return NET_TURN_NONE;
	}
	return players[index].lateness[k];
}

/*
================
Q_NetPeer::ResetConnectivity

A fresh record flags exactly the player indices outside the session list
(and the suspects).
================
*/
void Q_NetPeer::ResetConnectivity( int32_t index ) {
	player_t *const p = Record( index );
	if ( p == nullptr ) {
		return;
	}
	const uint32_t now = win::GetTickCount();
	p->reportTurn = 0;
	p->reportInterval = REPORT_INTERVAL;
	p->lastReportReceived = now;
	p->lastReportSent = 0;
	p->late = p->suspect = false;
	p->latenessCount = 0;
	for ( uint32_t k = 0; k < MAX_PLAYERS; k++ ) {
		p->reportedTurns[k] = NET_TURN_NONE;
	}
	p->flagged = maxPlayers >= 32 ? 0xFFFFFFFFu : ( 1u << maxPlayers ) - 1u;
	for ( uint32_t i = 0; i < sessionCount; i++ ) {
		if ( !players[session[i]].suspect ) {
			p->flagged &= ~( 1u << session[i] );
		}
	}
}

/*
================
Q_NetPeer::SendReport

Type 20, unreliable: the predecessor of the current turn, the player count,
the local record's flags and the newest turn held of every player.
================
*/
bool Q_NetPeer::SendReport( const player_t &to ) {
	const uint32_t words = ( maxPlayers + 31u ) / 32u;
	uint8_t		   report[9 + 4 * ( MAX_PLAYERS + 1 )] = { NM_CONNECTIVITY_REPORT };
	Put32( report + 1, PrevNetTurn( turn ) );
	Put32( report + 5, maxPlayers );
	Put32( report + 9, players[localIndex].flagged );
	uint8_t *at = report + 9 + 4 * words;
	for ( uint32_t j = 0; j < maxPlayers; j++, at += 4 ) {
		uint32_t &stored = lastTurnReceived[j];
		if ( stored != NET_TURN_NONE && turn != NET_TURN_NONE && NetTurnDistance( stored, turn ) > turnWindow &&
			 IsNetTurnAfter( turn, stored ) ) {
			stored = NET_TURN_NONE;
		}
		uint32_t value = stored;
		if ( InSessionList( static_cast<int32_t>( j ) ) ) {
			const player_t &p = players[j];
			// A leaving player's queue still counts: every machine must agree on its newest turn.
			const bool		part = TakesPart( p, turn ) || ( !turnsActive && p.state == NPL_CONNECTING ) ||
							  p.state == NPL_LEAVING;
			value = part ? NewestTurn( p ) : NET_TURN_NONE;
		}
		Put32( at, value );
	}
	return Send( to.connection, report, static_cast<uint32_t>( at - report ), nullptr, 0, false );
}

/*
================
Q_NetPeer::OnConnectivityReport

The count must equal the local maximum players before any size is worked
out from it. A player the sender flags that is late here is followed.
================
*/
void Q_NetPeer::OnConnectivityReport( player_t *from, const uint8_t *m, uint32_t length ) {
	if ( state != NPS_IN_SESSION || from == nullptr || length < 9 || Get32( m + 5 ) != maxPlayers ||
		 length != 9u + 4u * ( maxPlayers + ( maxPlayers + 31u ) / 32u ) ) {
		return;
	}
	const uint32_t words = ( maxPlayers + 31u ) / 32u;
	const uint32_t mask = maxPlayers >= 32 ? 0xFFFFFFFFu : ( 1u << maxPlayers ) - 1u;
	const uint32_t flags = Get32( m + 9 ) & mask;
	player_t	  &self = players[localIndex];
	for ( uint32_t i = 0; i < maxPlayers; i++ ) {
		const int32_t index = static_cast<int32_t>( i );
		if ( ( flags >> i & 1u ) != 0 && InSessionList( index ) && players[i].late && !Flags( self, index ) &&
			 index != localIndex ) {
			self.flagged |= 1u << i;
		}
	}
	if ( from->index != localIndex ) {
		from->flagged = flags;
	}
	for ( uint32_t j = 0; j < maxPlayers; j++ ) {
		from->reportedTurns[j] = Get32( m + 9 + 4 * ( words + j ) );
	}
	from->reportTurn = Get32( m + 1 );
	const uint32_t now = win::GetTickCount();
	const uint32_t since = now - from->lastReportReceived;
	const uint32_t sample = since > from->reportInterval ? since - from->reportInterval : 0u;
	const uint32_t keep = from->latenessCount < MAX_LATENESS_SAMPLES ? from->latenessCount : MAX_LATENESS_SAMPLES - 1u;
	std::memmove( from->lateness + 1, from->lateness, keep * sizeof( uint32_t ) );
	from->lateness[0] = sample;
	from->latenessCount = keep + 1u;
	from->lastReportReceived = now;
	// A suspect's turns the sender still lacks go to it at once.
	for ( uint32_t i = 0; i < sessionCount; i++ ) {
		const player_t &s = players[session[i]];
		if ( s.suspect && s.state != NPL_GONE && from->index != localIndex ) {
			const uint32_t k = from->reportedTurns[s.index];
			if ( NewestTurn( s ) != NET_TURN_NONE && ( k == NET_TURN_NONE || IsNetTurnAfter( NewestTurn( s ), k ) ) ) {
				RelayTurns( s.index, from->index );
			}
		}
	}
}

/*
================
Q_NetPeer::RelayMissingTurns

One transport tick without delivery after each relayed turn sends it at once.
================
*/
void Q_NetPeer::RelayMissingTurns( int32_t index ) {
	RelayTurns( index, -1 );
}

void Q_NetPeer::RelayTurns( int32_t index, int32_t only ) {
	player_t *const d = state == NPS_IN_SESSION ? Record( index ) : nullptr;
	if ( d == nullptr || !InSessionList( index ) || d->turns.IsEmpty() ||
		 !( TakesPart( *d, turn ) || ( !turnsActive && d->state == NPL_CONNECTING ) ) ) {
		return;
	}
	const uint32_t newest = NewestTurn( *d );
	for ( uint32_t i = 0; i < sessionCount; i++ ) {
		const player_t &q = players[session[i]];
		if ( q.index == index || q.index == localIndex || q.late || q.suspect || !TakesPart( q, turn ) ||
			 ( only >= 0 && q.index != only ) ) {
			continue;
		}
		// A player that holds none of its turns is sent every turn kept here.
		const uint32_t k = q.reportedTurns[index];
		if ( k != NET_TURN_NONE && !IsNetTurnAfter( newest, k ) ) {
			continue;
		}
		for ( Q_ValueList<turnEntry_t>::Node *n = d->turns.GetHeadNode(); n != nullptr; n = n->next ) {
			if ( k != NET_TURN_NONE && !IsNetTurnAfter( n->data.turn, k ) ) {
				continue;
			}
			Put32( relayBuffer + 1, static_cast<uint32_t>( index ) );
			Put32( relayBuffer + 5, n->data.turn );
			relayBuffer[0] = NM_RELAYED_TURN;
			const uint32_t length = pool->CopyOut( n->data.packet, relayBuffer + RELAY_HEADER, maxTurnMessage );
			Send( q.connection, relayBuffer, RELAY_HEADER + length, nullptr, 0 );
			transport->Tick( false );
		}
	}
}

/*
================
Q_NetPeer::OnRelayedTurn

Heard only for a player this peer flags or suspects, and only as the
successor of its queue's newest turn.
================
*/
bool Q_NetPeer::OnRelayedTurn( player_t *from, Q_PacketHandle packet, const uint8_t *m, uint32_t length ) {
	if ( state != NPS_IN_SESSION || from == nullptr || length < RELAY_HEADER ||
		 length - RELAY_HEADER > maxTurnMessage ) {
		return false;
	}
	const uint32_t index = Get32( m + 1 ), t = Get32( m + 5 );
	if ( index >= maxPlayers || t == NET_TURN_NONE || static_cast<int32_t>( index ) == localIndex ||
		 !InSessionList( static_cast<int32_t>( index ) ) ) {
		return false;
	}
	player_t &p = players[index];
	if ( ( !p.suspect && !Flags( players[localIndex], p.index ) ) || !p.receivesTurns ||
		 !AppendTurn( p, t, p.receiveTurn, packet ) ) {
		return false;
	}
	pool->ConsumeHeader( RELAY_HEADER, packet );
	PostEvent( 10, p.index );
	if ( IsTurnComplete( turn ) ) {
		PostEvent( 11, static_cast<int32_t>( t ) );
	}
	return true;
}

/*
================
Q_NetPeer::ReadyToDrop

Every player that still reports must hold the same newest turn of the
suspect as this peer, so that every machine fixes the same leave turn.
================
*/
bool Q_NetPeer::ReadyToDrop( const player_t &s ) const {
	const uint32_t newest = NewestTurn( s );
	for ( uint32_t i = 0; i < sessionCount; i++ ) {
		const player_t &q = players[session[i]];
		if ( q.suspect ) {
			continue;
		}
		if ( !Flags( q, s.index ) ) {
			return false;
		}
		if ( q.index != localIndex && !q.late && q.reportedTurns[s.index] != newest ) {
			return false;
		}
	}
	return true;
}

/*
================
Q_NetPeer::DropSuspect

The leave turn is the successor of the newest turn of the suspect held here
(which every report names), never below the current turn. False when the
player already leaves at that turn.
================
*/
bool Q_NetPeer::DropSuspect( player_t &s ) {
	const uint32_t newest = NewestTurn( s );
	uint32_t	   leave = newest == NET_TURN_NONE ? turn : NextNetTurn( newest );
	if ( turn != NET_TURN_NONE && IsNetTurnAfter( turn, leave ) ) {
		leave = turn;
	}
	if ( s.state == NPL_LEAVING && s.leaveTurn == leave ) {
		return false;
	}
	SetState( s, NPL_LEAVING );
	s.leaveTurn = leave;
	RelayMissingTurns( s.index );
	transport->Disconnect( NDR_STALLED, s.connection, false );
	if ( !turnsActive || IsNetTurnAfter( turn, leave ) ) {
		RemovePlayerNow( s.index );
	}
	stalled = false;
	PostEvent( 15, 0 );
	return true;
}

/*
================
Q_NetPeer::StallStep

Reports go out once an interval while stalled; a player flagged by enough
players becomes suspect (its queue frozen, its missing turns relayed) and is
dropped once everyone agrees on its newest turn. One drop per step.
================
*/
void Q_NetPeer::StallStep( uint32_t now ) {
	if ( state != NPS_IN_SESSION || stallThreshold == 0 || Record( localIndex ) == nullptr ) {
		return;
	}
	const auto silent = [&] {
		for ( uint32_t i = 0; i < sessionCount; i++ ) {
			const player_t &p = players[session[i]];
			if ( p.index != localIndex && ( p.state == NPL_ACTIVE || p.state == NPL_LEAVING ) &&
				 now - aliveTime[p.index] > stallThreshold ) {
				return true;
			}
		}
		return false;
	};
	if ( !stalled ) {
		if ( sessionCount < 2 ) {
			return;
		}
		const bool begin = turnsActive ? now - lastTurnMessage >= stallThreshold : silent();
		if ( !begin ) {
			return;
		}
		stalled = true;
		PostEvent( 14, 0 );
		for ( uint32_t i = 0; i < sessionCount; i++ ) {
			ResetConnectivity( session[i] );
		}
	}
	bool anySuspect = false;
	for ( uint32_t i = 0; i < sessionCount; i++ ) {
		anySuspect = anySuspect || players[session[i]].suspect;
	}
	// While a suspect is being dropped, a turn its relayed messages complete does not end the stall.
	if ( sessionCount < 2 || ( !turnsActive && !silent() ) || ( turnsActive && !anySuspect && IsTurnComplete( turn ) ) ) {
		stalled = false;
		PostEvent( 15, 0 );
		return;
	}
	player_t &self = players[localIndex];
	if ( IsHost() ) {
		for ( uint32_t i = 0; i < sessionCount; i++ ) {
			const player_t &p = players[session[i]];
			if ( p.state >= NPL_PENDING && p.state <= NPL_STARTING && now - p.stateTime > LATE_ADMISSION ) {
				self.flagged |= 1u << p.index;
			}
		}
	}
	const uint32_t count = sessionCount;
	for ( uint32_t i = 0; i < count && i < sessionCount; i++ ) {
		player_t &s = players[session[i]];
		if ( !s.suspect ) {
			if ( now - s.lastReportSent > s.reportInterval ) {
				SendReport( s );
				s.lastReportSent = now;
			}
			s.late = now - s.lastReportReceived > stallThreshold;
			uint32_t flaggers = 0;
			for ( uint32_t k = 0; k < sessionCount; k++ ) {
				flaggers += Flags( players[session[k]], s.index ) ? 1u : 0u;
			}
			const bool enough = sessionCount > 2 ? flaggers >= 2 : flaggers >= 1;
			if ( enough && s.index != localIndex ) {
				self.flagged |= 1u << s.index;
				bool all = sessionCount >= 2;
				for ( uint32_t k = 0; k < sessionCount && all; k++ ) {
					const player_t &q = players[session[k]];
					all = q.late || Flags( q, s.index );
				}
				if ( all ) {
					s.suspect = true;
					RelayMissingTurns( s.index );
				}
			}
			continue;
		}
		if ( s.state != NPL_GONE && ReadyToDrop( s ) && DropSuspect( s ) ) {
			return;
		}
	}
}

// ---------------------------------------------------------------------------------------------------------------
// File transfer

namespace {

// A received file is written beside its target under this suffix and takes the target's place only when
// complete, so a cancel discards it and keeps any old file.
constexpr char PART_SUFFIX[] = ".part";

bool PartPath( const char *target, Q_PathString &out ) {
	const size_t length = std::strlen( target );
	if ( length == 0 || length + sizeof( PART_SUFFIX ) - 1 > 260 ) {
		return false;
	}
	char text[261];
	std::memcpy( text, target, length );
	std::memcpy( text + length, PART_SUFFIX, sizeof( PART_SUFFIX ) );
	out.AssignNarrow( text );
	return true;
}

bool ReceiverReachable( int32_t playerState ) {
	return playerState == NPL_PENDING || playerState == NPL_CONNECTING || playerState == NPL_STARTING ||
		   playerState == NPL_ACTIVE;
}

} // namespace

Q_FileTransfer *Q_NetPeer::FindTransfer( transferList_t &list, int32_t id, uint32_t connection ) {
	for ( transferList_t::Node *n = list.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data->id == id && ( connection == NO_CONNECTION || n->data->connection == connection ) ) {
			return n->data;
		}
	}
	return nullptr;
}

bool Q_NetPeer::TakeTransfer( transferList_t &list, Q_FileTransfer *t ) {
	for ( transferList_t::Node *n = list.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data == t ) {
			list.RemoveNode( n );
			return true;
		}
	}
	return false;
}

// Closes the record's file (a partial received file is deleted when asked) and frees the record.
void Q_NetPeer::FreeTransfer( Q_FileTransfer *t, bool discard ) {
	if ( t->file != nullptr ) {
		t->file->Close();
		delete t->file;
		t->file = nullptr;
		Q_PathString part;
		if ( discard && t->direction == 1 && PartPath( t->path, part ) ) {
			RemoveFile( part );
		}
	}
	delete t;
}

void Q_NetPeer::FreeTransfers() {
	transferList_t *const lists[3] = { &offers, &sending, &receiving };
	for ( transferList_t *list : lists ) {
		for ( transferList_t::Node *n = list->GetHeadNode(); n != nullptr; n = n->next ) {
			FreeTransfer( n->data, true );
		}
		list->Clear();
	}
}

/*
================
Q_NetPeer::SendFile

Offers the file to one player: type 25 with its size, the tag and the name
after the last separator.
================
*/
bool Q_NetPeer::SendFile( int32_t index, const char *path, int32_t tag ) {
	peerLock_t		guard( *this );
	player_t *const p = state == NPS_IN_SESSION ? Record( index ) : nullptr;
	if ( p == nullptr || path == nullptr || index == localIndex || !InSessionList( index ) ||
		 ( p->state != NPL_ACTIVE && p->state != NPL_CONNECTING ) || std::strlen( path ) > 260 ) {
		return false;
	}
	Q_PathString file;
	file.AssignNarrow( path );
	if ( !FileExists( file ) ) {
		return false;
	}
	Q_FileTransfer *const t = new Q_FileTransfer{};
	std::memcpy( t->path, path, std::strlen( path ) + 1 );
	t->file = new Q_File;
	t->direction = 0;
	t->chunk = t->previousChunk = 100;
	t->minChunk = 10;
	t->maxChunk = maxPayload < MAX_CHUNK ? maxPayload : MAX_CHUNK;
	t->growth = 20;
	t->tag = tag;
	t->playerIndex = index;
	t->connection = p->connection;
	if ( !t->file->OpenRead( file ) || !t->file->GetSize64( &t->size ) ) {
		FreeTransfer( t, false );
		return false;
	}
	const uint32_t local = players[localIndex].connection;
	t->id = static_cast<int32_t>( transferCounter + 100000u * ( local % 1000u ) + 100u * ( p->connection % 1000u ) );
	transferCounter++;
	const char *name = path;
	for ( const char *c = path; *c != 0; c++ ) {
		if ( *c == '\\' || *c == '/' ) {
			name = c + 1;
		}
	}
	uint8_t header[21] = { NM_FILE_OFFER };
	Put32( header + 1, static_cast<uint32_t>( t->id ) );
	Put32( header + 5, static_cast<uint32_t>( t->size ) );
	Put32( header + 9, static_cast<uint32_t>( t->size >> 32 ) );
	Put32( header + 17, static_cast<uint32_t>( tag ) );
	if ( !Send( p->connection, header, sizeof( header ), name, static_cast<uint32_t>( std::strlen( name ) + 1 ) ) ) {
		FreeTransfer( t, false );
		return false;
	}
	offers.Append( t );
	return true;
}

bool Q_NetPeer::SetFileTarget( int32_t id, const char *path ) {
	peerLock_t			  guard( *this );
	Q_FileTransfer *const t = FindTransfer( offers, id, NO_CONNECTION );
	if ( t == nullptr || t->direction != 2 || path == nullptr || std::strlen( path ) > 260 ) {
		return false;
	}
	std::memcpy( t->path, path, std::strlen( path ) + 1 );
	return true;
}

/*
================
Q_NetPeer::AcceptFile

The file is written beside the target path (missing folders are created)
and replaces it when complete; a failed create keeps the offer.
================
*/
bool Q_NetPeer::AcceptFile( int32_t id ) {
	peerLock_t		guard( *this );
	Q_FileTransfer *t = nullptr;
	for ( transferList_t::Node *n = offers.GetHeadNode(); n != nullptr && t == nullptr; n = n->next ) {
		t = n->data->id == id && n->data->direction == 2 ? n->data : nullptr;
	}
	Q_PathString part;
	if ( t == nullptr || state != NPS_IN_SESSION || !PartPath( t->path, part ) ) {
		return false;
	}
	RemoveFile( part );
	t->file = new Q_File;
	if ( !t->file->OpenForUpdate( part ) ) {
		delete t->file;
		t->file = nullptr;
		return false;
	}
	t->direction = 1;
	uint8_t accept[5] = { NM_FILE_ACCEPT };
	Put32( accept + 1, static_cast<uint32_t>( id ) );
	if ( !Send( t->connection, accept, sizeof( accept ), nullptr, 0 ) ) {
		t->file->Close();
		delete t->file;
		t->file = nullptr;
		RemoveFile( part );
		t->direction = 2;
		return false;
	}
	TakeTransfer( offers, t );
	receiving.Append( t );
	return true;
}

void Q_NetPeer::DeclineFile( int32_t id, uint32_t reason ) {
	peerLock_t		guard( *this );
	Q_FileTransfer *t = nullptr;
	for ( transferList_t::Node *n = offers.GetHeadNode(); n != nullptr && t == nullptr; n = n->next ) {
		t = n->data->id == id && n->data->direction == 2 ? n->data : nullptr;
	}
	if ( t == nullptr ) {
		return;
	}
	TakeTransfer( offers, t );
	uint8_t decline[9] = { NM_FILE_DECLINE };
	Put32( decline + 1, static_cast<uint32_t>( id ) );
	Put32( decline + 5, reason );
	Send( t->connection, decline, sizeof( decline ), nullptr, 0 );
	FreeTransfer( t, false );
}

/*
================
Q_NetPeer::CancelFile

Any list; a partial received file is deleted. The other side is told (type
29) and both sides post event 22.
================
*/
void Q_NetPeer::CancelFile( int32_t id, uint32_t reason ) {
	peerLock_t			  guard( *this );
	transferList_t *const lists[3] = { &offers, &sending, &receiving };
	for ( transferList_t *list : lists ) {
		if ( Q_FileTransfer *const t = FindTransfer( *list, id, NO_CONNECTION ) ) {
			CancelTransfer( *list, t, reason );
			return;
		}
	}
}

// Cancels this very record (ids alone may repeat).
void Q_NetPeer::CancelTransfer( transferList_t &list, Q_FileTransfer *t, uint32_t reason ) {
	const int32_t id = t->id;
	TakeTransfer( list, t );
	uint8_t cancel[9] = { NM_FILE_CANCEL };
	Put32( cancel + 1, static_cast<uint32_t>( id ) );
	Put32( cancel + 5, reason );
	if ( transport != nullptr ) {
		Send( t->connection, cancel, sizeof( cancel ), nullptr, 0 );
	}
	FreeTransfer( t, true );
	PostEvent( 22, id );
}

bool Q_NetPeer::FindFile( int32_t id, Q_FileTransfer *out ) {
	peerLock_t			  guard( *this );
	transferList_t *const lists[3] = { &receiving, &sending, &offers };
	for ( transferList_t *list : lists ) {
		if ( const Q_FileTransfer *const t = FindTransfer( *list, id, NO_CONNECTION ) ) {
			*out = *t;
			return true;
		}
	}
	return false;
}

void Q_NetPeer::GetFileCounts( uint32_t *offerCount, uint32_t *receivingCount, uint32_t *sendingCount ) const {
	*offerCount = offers.GetCount();
	*receivingCount = receiving.GetCount();
	*sendingCount = sending.GetCount();
}

void Q_NetPeer::ForEachOffer( Q_FileTransferFunc function, void *context ) {
	for ( transferList_t::Node *n = offers.GetHeadNode(); n != nullptr && function != nullptr; n = n->next ) {
		function( *n->data, context );
	}
}

void Q_NetPeer::ForEachSending( Q_FileTransferFunc function, void *context ) {
	for ( transferList_t::Node *n = sending.GetHeadNode(); n != nullptr && function != nullptr; n = n->next ) {
		function( *n->data, context );
	}
}

void Q_NetPeer::ForEachReceiving( Q_FileTransferFunc function, void *context ) {
	for ( transferList_t::Node *n = receiving.GetHeadNode(); n != nullptr && function != nullptr; n = n->next ) {
		function( *n->data, context );
	}
}

/*
================
Q_NetPeer::SendChunk

The chunk grows while the connection's queue holds no more than the two
chunks sent before and halves while six or more messages wait; one chunk
per transfer per latency. False when the
transfer ended here (completed or cancelled).
================
*/
bool Q_NetPeer::SendChunk( Q_FileTransfer &t, uint32_t now ) {
	const uint32_t latency = transport->GetLatency( t.connection );
	const uint32_t queued = transport->GetUnackedCount( t.connection );
	if ( latency == Q_ConnectionManager::INVALID_HANDLE || queued == Q_ConnectionManager::INVALID_HANDLE ) {
		CancelTransfer( sending, &t, 1 );
		return false;
	}
	uint32_t lag = now - t.nextSendTime;
	lag = lag < latency / 2u ? lag : latency / 2u;
	if ( queued >= 6 ) {
		if ( t.chunk >= t.previousChunk && t.chunk > t.minChunk ) {
			t.chunk = t.previousChunk / 2u > t.minChunk ? t.previousChunk / 2u : t.minChunk;
		}
		return true;
	}
	// A chunk goes out every half round trip, so the two sent last are still unacknowledged when the round-trip
	// estimate is right: those alone leave the connection idle.
	const bool idle = queued == 0 || ( queued <= 2 && t.chunksSent != 0 );
	if ( idle && t.chunk == t.previousChunk && t.chunk < t.maxChunk ) {
		t.chunk = t.previousChunk + t.growth < t.maxChunk ? t.previousChunk + t.growth : t.maxChunk;
	}
	const uint64_t left = t.size - t.done;
	const uint32_t n = left < t.chunk ? static_cast<uint32_t>( left ) : t.chunk;
	if ( n + 5u > chunkBufferSize ) {
		delete[] chunkBuffer;
		chunkBufferSize = n + 5u;
		chunkBuffer = new uint8_t[chunkBufferSize]();
	}
	chunkBuffer[0] = NM_FILE_CHUNK;
	Put32( chunkBuffer + 1, static_cast<uint32_t>( t.id ) );
	if ( !t.file->Read( chunkBuffer + 5, 1, n ) ) {
		CancelTransfer( sending, &t, 1 );
		return false;
	}
	t.done += n;
	t.previousChunk = t.chunk;
	t.chunksSent++;
	if ( !Send( t.connection, chunkBuffer, n + 5u, nullptr, 0 ) ) {
		CancelTransfer( sending, &t, 1 );
		return false;
	}
	t.progress = t.size != 0 ? static_cast<float>( static_cast<double>( t.done ) / static_cast<double>( t.size ) ) : 1.0f;
	if ( t.done == t.size ) {
		const int32_t id = t.id;
		TakeTransfer( sending, &t );
		FreeTransfer( &t, false );
		PostEvent( 21, id );
		return false;
	}
	t.nextSendTime = now + latency - lag;
	return true;
}

void Q_NetPeer::FileSendStep( uint32_t now ) {
	if ( state != NPS_IN_SESSION ) {
		return;
	}
	for ( transferList_t::Node *n = sending.GetHeadNode(); n != nullptr; ) {
		Q_FileTransfer &t = *n->data;
		n = n->next;
		if ( static_cast<int32_t>( now - t.nextSendTime ) < 0 ) {
			continue;
		}
		const player_t *const p = Record( t.playerIndex );
		if ( p == nullptr || !InSessionList( t.playerIndex ) || !ReceiverReachable( p->state ) ||
			 p->connection != t.connection ) {
			CancelTransfer( sending, &t, 1 );
			continue;
		}
		SendChunk( t, now );
	}
	for ( transferList_t::Node *n = receiving.GetHeadNode(); n != nullptr; ) {
		Q_FileTransfer &t = *n->data;
		n = n->next;
		const player_t *const p = Record( t.playerIndex );
		if ( p == nullptr || !InSessionList( t.playerIndex ) || !ReceiverReachable( p->state ) ||
			 p->connection != t.connection ) {
			CancelTransfer( receiving, &t, 1 );
			continue;
		}
		t.progress = t.size != 0 ? static_cast<float>( static_cast<double>( t.done ) / static_cast<double>( t.size ) ) : 0.0f;
	}
}

/*
================
Q_NetPeer::OnFileMessage

Types 25 to 29. A transfer is found by its id and the connection together
(ids repeat beyond a hundred transfers); a chunk past the announced size
cancels the transfer.
================
*/
void Q_NetPeer::OnFileMessage( player_t *from, uint32_t connection, const uint8_t *m, uint32_t length ) {
	if ( state != NPS_IN_SESSION || from == nullptr || from->index == localIndex ) {
		return;
	}
	const int32_t id = length >= 5 ? static_cast<int32_t>( Get32( m + 1 ) ) : 0;
	switch ( m[0] ) {
		case NM_FILE_OFFER: {
			if ( length < 21 ) {
				return;
			}
			const uint8_t *const name = m + 21;
			const uint32_t		 room = length - 21u;
			const void *const	 end = std::memchr( name, 0, room );
			if ( end == nullptr || static_cast<const uint8_t *>( end ) - name > static_cast<ptrdiff_t>( MAX_FILE_NAME ) ) {
				return;
			}
			Q_FileTransfer *const t = new Q_FileTransfer{};
			std::memcpy( t->path, name, static_cast<size_t>( static_cast<const uint8_t *>( end ) - name ) + 1 );
			t->id = id;
			t->size = static_cast<uint64_t>( Get32( m + 5 ) ) | ( static_cast<uint64_t>( Get32( m + 9 ) ) << 32 );
			t->tag = static_cast<int32_t>( Get32( m + 17 ) );
			t->playerIndex = from->index;
			t->connection = connection;
			t->direction = 2;
			offers.Append( t );
			PostEvent( 17, id );
			return;
		}
		case NM_FILE_ACCEPT: {
			Q_FileTransfer *t = nullptr;
			for ( transferList_t::Node *n = offers.GetHeadNode(); n != nullptr && t == nullptr && length == 5; n = n->next ) {
				t = n->data->id == id && n->data->connection == connection && n->data->direction == 0 ? n->data : nullptr;
			}
			if ( t != nullptr ) {
				TakeTransfer( offers, t );
				t->nextSendTime = win::GetTickCount();
				sending.Append( t );
				PostEvent( 18, id );
			}
			return;
		}
		case NM_FILE_DECLINE: {
			Q_FileTransfer *t = nullptr;
			for ( transferList_t::Node *n = offers.GetHeadNode(); n != nullptr && t == nullptr && length == 9; n = n->next ) {
				t = n->data->id == id && n->data->connection == connection && n->data->direction == 0 ? n->data : nullptr;
			}
			if ( t != nullptr ) {
				TakeTransfer( offers, t );
				FreeTransfer( t, false );
				PostEvent( 19, id );
			}
			return;
		}
		case NM_FILE_CHUNK: {
			Q_FileTransfer *const t = length >= 5 ? FindTransfer( receiving, id, connection ) : nullptr;
			if ( t == nullptr || t->playerIndex != from->index || t->file == nullptr ) {
				return;
			}
			const uint32_t n = length - 5u;
			if ( n > t->size - t->done ) {
				CancelTransfer( receiving, t, 1 );
				return;
			}
			if ( n != 0 && !t->file->Write( m + 5, 1, n, false ) ) {
				return;
			}
			t->done += n;
			if ( t->done == t->size ) {
				Q_PathString part, target;
				PartPath( t->path, part );
				target.AssignNarrow( t->path );
				const bool closed = t->file->Close();
				delete t->file;
				t->file = nullptr;
				TakeTransfer( receiving, t );
				if ( !closed || !win::MoveFileExA( part.GetNarrow(), target.GetNarrow(), win::MOVEFILE_REPLACE_EXISTING ) ) {
					// The file could not take its place: the transfer ends as cancelled here.
					RemoveFile( part );
					delete t;
					PostEvent( 22, id );
					return;
				}
				delete t;
				PostEvent( 20, id );
			}
			return;
		}
		case NM_FILE_CANCEL: {
			if ( length != 9 ) {
				return;
			}
			transferList_t *const lists[3] = { &offers, &sending, &receiving };
			for ( transferList_t *list : lists ) {
				Q_FileTransfer *const t = FindTransfer( *list, id, connection );
				if ( t != nullptr ) {
					TakeTransfer( *list, t );
					FreeTransfer( t, true );
					PostEvent( 22, id );
					return;
				}
			}
			return;
		}
		default:
			return;
	}
}
