#include "net/Q_PumperConnection.h"

#include <cstring>

#include "base/Q_Fatal.h"
#include "base/Q_Timing.h"
#include "net/Q_ConnectionManager.h"

static constexpr const char16_t *PUMPER_FILE = u"Q_Pumper_Connection";

static inline void Put16( uint8_t *p, uint32_t v ) {
	p[0] = static_cast<uint8_t>( v );
	p[1] = static_cast<uint8_t>( v >> 8 );
}

static inline void Put32( uint8_t *p, uint32_t v ) {
	Put16( p, v );
	Put16( p + 2, v >> 16 );
}

static inline uint32_t Get16( const uint8_t *p ) {
	return static_cast<uint32_t>( p[0] ) | ( static_cast<uint32_t>( p[1] ) << 8 );
}

static inline uint32_t Get32( const uint8_t *p ) {
	return Get16( p ) | ( Get16( p + 2 ) << 16 );
}

static inline bool IsSequenced( uint32_t type ) {
	return type >= PT_RELIABLE && type <= PT_LAST_FRAGMENT;
}

/*
================
Q_PumperConnection::Q_PumperConnection
================
*/
Q_PumperConnection::Q_PumperConnection()
	: state( PC_FREE ), stateTime( 0 ), messageLimit( 0 ), reassemblyHead( -1 ), socket( nullptr ), manager( nullptr ),
	  pool( nullptr ), lastHandshakeSend( 0 ), controlWait( 0 ), handshakeSentAt( 0 ), handshakeSends( 0 ), answerUnheard( false ), closeReason( 0 ), closeDetail( 0 ), closeQuiet( false ), closeQuietSince( 0 ), divisor( 1 ), smoothed( 0 ),
	  deviation( 0 ), retransmitTimeout( 0 ), ackDelay( 0 ), sampledSinceAcks( false ), timed( false ), resendCount( 0 ), lastBackoff( 0 ), sendWindowSize( 0 ), nextSendSequence( 0 ),
	  receiveNext( 0 ), receiveWindowSize( 0 ), idleTimes{ 0, 0 }, pendingAcks( nullptr ), pendingAckCount( 0 ),
	  samples( nullptr ), sampleCount( 0 ), sampleCapacity( 0 ), records( nullptr ), recordCount( 0 ) {
	for ( list_t &l : lists ) {
		l = list_t{ -1, -1, 0 };
	}
}

/*
================
Q_PumperConnection::~Q_PumperConnection
================
*/
Q_PumperConnection::~Q_PumperConnection() {
	if ( records != nullptr ) {
		Abort( DR_ABORTED_HERE, 0 );
		Reset();
	}
	delete[] records;
	delete[] pendingAcks;
	delete[] samples;
}

/*
================
Q_PumperConnection::Init

Stores the shared objects and settings and builds the record lists.
================
*/
bool Q_PumperConnection::Init( const Q_PumperSettings &s ) {
	if ( records != nullptr || s.pool == nullptr || s.recordCount == 0 || s.sendWindowSize == 0 ||
		 s.receiveWindowSize == 0 ) {
		return false;
	}
	settings = s;
	socket = s.socket;
	manager = s.manager;
	pool = s.pool;
	recordCount = s.recordCount;
	records = new record_t[recordCount];
	pendingAcks = new pendingAck_t[MAX_PENDING_ACKS];
	sampleCapacity = s.sendWindowSize < 65536u ? s.sendWindowSize : 65536u;
	samples = new sample_t[sampleCapacity];
	for ( uint32_t i = 0; i < recordCount; i++ ) {
		records[i] = record_t{};
		records[i].list = L_NONE;
	}
	RebuildLists();
	Reset();
	return true;
}

/*
================
Q_PumperConnection::Link
================
*/
void Q_PumperConnection::Link( uint32_t list, int32_t index ) {
	record_t &r = records[index];
	list_t	 &l = lists[list];
	r.list = static_cast<uint8_t>( list );
	r.next = -1;
	r.prev = l.tail;
	if ( l.tail >= 0 ) {
		records[l.tail].next = index;
	} else {
		l.head = index;
	}
	l.tail = index;
	l.count++;
}

/*
================
Q_PumperConnection::Unlink
================
*/
void Q_PumperConnection::Unlink( int32_t index ) {
	record_t &r = records[index];
	if ( r.list == L_NONE ) {
		return;
	}
	list_t &l = lists[r.list];
	if ( r.prev >= 0 ) {
		records[r.prev].next = r.next;
	} else {
		l.head = r.next;
	}
	if ( r.next >= 0 ) {
		records[r.next].prev = r.prev;
	} else {
		l.tail = r.prev;
	}
	l.count--;
	r.list = L_NONE;
	r.prev = r.next = -1;
}

/*
================
Q_PumperConnection::TakeFree
================
*/
int32_t Q_PumperConnection::TakeFree() {
	const int32_t index = lists[L_FREE].head;
	if ( index < 0 ) {
		return -1;
	}
	Unlink( index );
	record_t &r = records[index];
	r.packet = nullptr;
	r.inFlight = r.ackedInFlight = r.orphan = false;
	r.appendedAcks = 0;
	r.laterAcks = 0;
	r.earlyResent = false;
	r.lastSend = 0;
	r.type = 0;
	r.sequence = 0;
	return index;
}

/*
================
Q_PumperConnection::ReleaseRecord

Takes the record off its list and back to the free list, freeing its packet when asked.
================
*/
void Q_PumperConnection::ReleaseRecord( int32_t index, bool freePacket ) {
	record_t &r = records[index];
	Unlink( index );
	if ( freePacket && r.packet != nullptr ) {
		pool->Free( r.packet );
	}
	r.packet = nullptr;
	r.inFlight = r.ackedInFlight = r.orphan = false;
	Link( L_FREE, index );
}

/*
================
Q_PumperConnection::RebuildLists

Returns every record not held by the socket to the free list, with its packet back to the pool.
================
*/
void Q_PumperConnection::RebuildLists() {
	for ( uint32_t i = 0; i < recordCount; i++ ) {
		record_t &r = records[i];
		if ( r.list == L_FREE || r.orphan ) {
			continue;
		}
		Unlink( static_cast<int32_t>( i ) );
		if ( r.inFlight ) {
			r.orphan = true; // its completion frees the packet and the record
			continue;
		}
		if ( r.packet != nullptr ) {
			pool->Free( r.packet );
			r.packet = nullptr;
		}
		Link( L_FREE, static_cast<int32_t>( i ) );
	}
}

/*
================
Q_PumperConnection::Reset
================
*/
void Q_PumperConnection::Reset() {
	state = PC_FREE;
	stateTime = 0;
	reassemblyHead = -1;
	local = Q_ConnectionIdentity();
	remote = Q_ConnectionIdentity();
	remoteAddress = Q_NetAddress();
	messageLimit = 0;
	lastHandshakeSend = 0;
	controlWait = 0;
	handshakeSentAt = handshakeSends = 0;
	answerUnheard = false;
	timed = false;
	closeReason = closeDetail = 0;
	closeQuiet = false;
	closeQuietSince = 0;
	divisor = 1;
	smoothed = deviation = retransmitTimeout = ackDelay = 0;
	sampledSinceAcks = false;
	resendCount = 0;
	lastBackoff = 0;
	sendWindowSize = 0;
	nextSendSequence = 0;
	receiveNext = 0;
	receiveWindowSize = 0;
	pendingAckCount = 0;
	sampleCount = 0;
	if ( records != nullptr ) {
		RebuildLists();
	}
}

/*
================
Q_PumperConnection::Drop
================
*/
void Q_PumperConnection::Drop() {
	if ( state != PC_FREE ) {
		manager->ReleaseConnection( local.handle, 0, 0, false );
		Reset();
	}
}

/*
================
Q_PumperConnection::Release

Raises the Disconnected event, gives the slot back and resets.
================
*/
void Q_PumperConnection::Release( uint32_t reason, uint32_t detail ) {
	manager->ReleaseConnection( local.handle, reason, detail, true );
	Reset();
}

/*
================
Q_PumperConnection::ResetEstimator
================
*/
void Q_PumperConnection::ResetEstimator() {
	divisor = settings.divisor != 0 ? settings.divisor : 1;
	smoothed = settings.initialRoundTrip;
	retransmitTimeout = settings.initialRoundTrip;
	deviation = 0;
	ackDelay = settings.minAckDelay;
	sampledSinceAcks = false;
	timed = false;
}

/*
================
Q_PumperConnection::UpdateEstimator

Unsigned smoothing of the round trip and its deviation.
================
*/
void Q_PumperConnection::UpdateEstimator( uint32_t r ) {
	smoothed = ( r + smoothed * ( divisor - 1 ) ) / divisor;
	const uint32_t difference = smoothed > r ? smoothed - r : r - smoothed;
	deviation = ( difference + deviation * ( divisor - 1 ) ) / divisor;
	const uint32_t rto = smoothed + 4 * deviation;
	retransmitTimeout = rto < settings.maxRetransmit ? rto : settings.maxRetransmit;
	// Resent packets give no samples, so acknowledgements held long enough to bring resends cannot raise the
	// deviation that holds them.
	const uint32_t delay = 2 * deviation;
	ackDelay = delay > settings.minAckDelay ? delay : settings.minAckDelay;
	sampledSinceAcks = true;
	timed = true;
}

/*
================
Q_PumperConnection::SeedEstimator

The handshake's round trip (a type 2 or 4 sent once and its answer) replaces the initial estimate: smoothed = r,
deviation = r / 2 + 1. The initial estimate is a guess for a link not yet heard; smoothed from it, the first
packets of a new connection waited hundreds of milliseconds for every loss on a link of one.
================
*/
void Q_PumperConnection::SeedEstimator( uint32_t r ) {
	smoothed = r == 0 ? 1 : r;
	deviation = smoothed / 2 + 1;
	const uint32_t rto = smoothed + 4 * deviation;
	retransmitTimeout = rto < settings.maxRetransmit ? rto : settings.maxRetransmit;
	timed = true;
}

/*
================
Q_PumperConnection::KeptReceiveWindow

The receive window announced to the other end: no wider than the records left to what arrives once sending has
taken its share, so that every packet inside it finds a record. A wider window lets the other end send packets
that can only be dropped unacknowledged and sent again after a time-out.
================
*/
uint32_t Q_PumperConnection::KeptReceiveWindow() const {
	uint32_t window = settings.receiveWindowSize;
	if ( recordCount >= 8 ) {
		const uint32_t share = recordCount - recordCount / 2 - RECORD_RESERVE;
		window = window < share ? window : share;
	}
	return window;
}

/*
================
Q_PumperConnection::OpenLoopback
================
*/
void Q_PumperConnection::OpenLoopback( uint32_t now, const Q_ConnectionIdentity &identity ) {
	Reset();
	state = PC_LOOPBACK;
	stateTime = now;
	local = identity;
	remote = identity;
	messageLimit = identity.maxMessage;
	if ( socket != nullptr ) {
		socket->GetLocalAddress( &remoteAddress, 0 );
	}
	sendWindowSize = settings.receiveWindowSize;
	nextSendSequence = static_cast<uint16_t>( identity.initialSequence );
	receiveWindowSize = settings.receiveWindowSize;
	receiveNext = nextSendSequence;
	manager->RaiseConnected( local.handle, messageLimit );
}

/*
================
Q_PumperConnection::Connect
================
*/
void Q_PumperConnection::Connect( uint32_t now, const Q_ConnectionIdentity &identity, const Q_NetAddress &address,
								  uint32_t heardRoundTrip, uint32_t heardTimeout ) {
	Reset();
	state = PC_CONNECTING;
	stateTime = now;
	local = identity;
	remoteAddress = address;
	messageLimit = identity.maxMessage;
	ResetEstimator();
	// A link this end has timed is a better guess than the initial estimate, when shorter: the request then waits
	// that link's time-out before it goes again, not the estimate doubled at each loss.
	if ( heardTimeout != 0 && heardTimeout < retransmitTimeout ) {
		retransmitTimeout = heardTimeout;
		smoothed = heardRoundTrip != 0 && heardRoundTrip < smoothed ? heardRoundTrip : smoothed;
	}
	receiveWindowSize = KeptReceiveWindow();
	receiveNext = static_cast<uint16_t>( identity.initialSequence );
	controlWait = FirstControlWait();
	SendRequest( now );
}

/*
================
Q_PumperConnection::Accept
================
*/
void Q_PumperConnection::Accept( uint32_t now, const Q_ConnectionIdentity &identity, const Q_NetAddress &address,
								 uint32_t remoteHandle, uint32_t remoteId ) {
	Reset();
	state = PC_ACCEPTING;
	stateTime = now;
	local = identity;
	remoteAddress = address;
	remote.handle = remoteHandle;
	remote.id = remoteId;
	messageLimit = identity.maxMessage;
	ResetEstimator();
	receiveWindowSize = KeptReceiveWindow();
	receiveNext = static_cast<uint16_t>( identity.initialSequence );
	controlWait = FirstControlWait();
	SendReply( now );
}

/*
================
Q_PumperConnection::ResendReply

A repeated request for a connection still accepting is answered with the reply again.
================
*/
void Q_PumperConnection::ResendReply( uint32_t now ) {
	if ( state == PC_ACCEPTING ) {
		SendReply( now );
	}
}

/*
================
Q_PumperConnection::SendControl

Queues a handshake or close packet; without a record or packet it is simply not sent.
================
*/
void Q_PumperConnection::SendControl( const uint8_t *bytes, uint32_t length, uint32_t now ) {
	Q_BufferChain chain;
	chain.PushPiece( bytes, length );
	QueueSend( chain, now, false, false );
}

void Q_PumperConnection::SendRequest( uint32_t now ) {
	if ( handshakeSends++ == 0 ) {
		handshakeSentAt = now;
	}
	uint8_t p[13];
	p[0] = PT_REQUEST;
	Put32( p + 1, PUMPER_PROTOCOL_VERSION );
	Put32( p + 5, local.handle );
	Put32( p + 9, local.id );
	SendControl( p, sizeof( p ), now );
	lastHandshakeSend = now;
}

void Q_PumperConnection::SendReply( uint32_t now ) {
	if ( handshakeSends++ == 0 ) {
		handshakeSentAt = now;
	}
	lastHandshakeSend = now;
	uint8_t p[17];
	p[0] = PT_REPLY;
	Put32( p + 1, remote.handle );
	Put32( p + 5, remote.id );
	Put32( p + 9, local.handle );
	Put32( p + 13, local.id );
	SendControl( p, sizeof( p ), now );
}

void Q_PumperConnection::SendConfirm( uint8_t type, uint32_t now ) {
	uint8_t p[23];
	p[0] = type;
	Put32( p + 1, remote.handle );
	Put32( p + 5, remote.id );
	Put16( p + 9, local.initialSequence );
	Put32( p + 11, local.nonce );
	Put32( p + 15, local.maxMessage );
	Put32( p + 19, receiveWindowSize );
	SendControl( p, sizeof( p ), now );
	if ( type == PT_CONFIRM ) {
		lastHandshakeSend = now;
	}
}

/*
================
Q_PumperConnection::StoreConfirm

Takes the other end's sequence start, nonce, maximum and window from a type 5 or 6.
================
*/
void Q_PumperConnection::StoreConfirm( const uint8_t *p ) {
	remote.initialSequence = Get16( p + 9 );
	remote.nonce = Get32( p + 11 );
	remote.maxMessage = Get32( p + 15 );
	nextSendSequence = static_cast<uint16_t>( remote.initialSequence );
	uint32_t window = Get16( p + 19 );
	// A window of 0 could never send; one beyond our queue could never fill.
	if ( window == 0 ) {
		window = 1;
	}
	sendWindowSize = window < settings.sendWindowSize ? window : settings.sendWindowSize;
	messageLimit = local.maxMessage < remote.maxMessage ? local.maxMessage : remote.maxMessage;
}

/*
================
Q_PumperConnection::SendClosePacket

Sends a type 7, 8 or 9 as a connectionless packet through the manager.
================
*/
void Q_PumperConnection::SendClosePacket( uint8_t type, uint32_t reason, uint32_t detail, const Q_NetAddress &to ) {
	uint8_t p[11];
	p[0] = type;
	Put32( p + 1, remote.handle );
	Put32( p + 5, remote.nonce );
	p[9] = static_cast<uint8_t>( reason );
	p[10] = static_cast<uint8_t>( detail );
	manager->QueueConnectionless( to, p, type == PT_DISCONNECT_ACK ? 9u : 11u );
}

/*
================
Q_PumperConnection::Close
================
*/
void Q_PumperConnection::Close( uint32_t detail, uint32_t reason, uint32_t now ) {
	if ( state == PC_LOOPBACK ) {
		Release( reason, detail );
	} else if ( state == PC_CONNECTED ) {
		state = PC_CLOSING;
		stateTime = now;
		closeReason = reason;
		closeDetail = detail;
	} else if ( state != PC_FREE && state != PC_CLOSING ) {
		Abort( DR_ABORTED_HERE, detail );
	}
}

/*
================
Q_PumperConnection::Abort
================
*/
void Q_PumperConnection::Abort( uint32_t reason, uint32_t detail ) {
	if ( state == PC_FREE ) {
		return;
	}
	if ( state != PC_LOOPBACK ) {
		for ( int i = 0; i < 3; i++ ) {
			SendClosePacket( PT_ABORT, reason, detail, remoteAddress );
		}
	}
	Release( reason, detail );
}

/*
================
Q_PumperConnection::HandleRefusal

Only a refusal from the address this end is connecting to, naming its own id, counts.
================
*/
void Q_PumperConnection::HandleRefusal( uint32_t requesterId, uint32_t reason, const Q_NetAddress &source ) {
	if ( ( state == PC_CONNECTING || state == PC_CONFIRMING ) && requesterId == local.id &&
		 source.Equals( remoteAddress ) ) {
		Release( reason, 0 );
	}
}

/*
================
Q_PumperConnection::DispatchPacket
================
*/
void Q_PumperConnection::DispatchPacket( uint32_t now, Q_PacketHandle packet, uint32_t type, uint32_t handle ) {
	Q_NetAddress source;
	pool->GetAddress( packet, &source );
	uint32_t	   length = 0;
	const uint8_t *data = pool->GetData( packet, &length );
	if ( state == PC_FREE || handle != local.handle || !source.Equals( remoteAddress ) || length < 5 ) {
		pool->Free( packet );
		return;
	}
	if ( type >= PT_UNRELIABLE && type <= PT_ACKNOWLEDGEMENT && state == PC_CONNECTED ) {
		answerUnheard = false; // the other end sends these only once connected
	}
	switch ( type ) {
		case PT_REPLY:
			if ( length == 17 && state == PC_CONNECTING && Get32( data + 5 ) == local.id ) {
				remote.handle = Get32( data + 9 );
				remote.id = Get32( data + 13 );
				if ( handshakeSends == 1 ) {
					SeedEstimator( TickDifference( handshakeSentAt, now ) );
				}
				state = PC_CONFIRMING;
				stateTime = now;
				controlWait = FirstControlWait();
				SendConfirm( PT_CONFIRM, now );
			}
			break;
		case PT_CONFIRM:
			if ( length == 23 && Get32( data + 5 ) == local.id ) {
				if ( state == PC_ACCEPTING ) {
					if ( handshakeSends == 1 ) {
						SeedEstimator( TickDifference( handshakeSentAt, now ) );
					}
					StoreConfirm( data );
					state = PC_CONNECTED;
					stateTime = now;
					SendConfirm( PT_CONFIRM_REPLY, now );
					answerUnheard = true;
					controlWait = FirstControlWait();
					lastHandshakeSend = now;
					manager->RaiseConnected( local.handle, messageLimit );
				} else if ( state == PC_CONNECTED ) {
					SendConfirm( PT_CONFIRM_REPLY, now );
				}
			}
			break;
		case PT_CONFIRM_REPLY:
			if ( length == 23 && state == PC_CONFIRMING && Get32( data + 5 ) == local.id ) {
				StoreConfirm( data );
				state = PC_CONNECTED;
				stateTime = now;
				manager->RaiseConnected( local.handle, messageLimit );
			}
			break;
		case PT_DISCONNECT:
			if ( length == 11 && Get32( data + 5 ) == local.nonce ) {
				const uint32_t detail = data[10];
				pool->Free( packet );
				SendClosePacket( PT_DISCONNECT_ACK, 0, 0, source );
				Release( DR_CLOSED_THERE, detail );
				return;
			}
			break;
		case PT_DISCONNECT_ACK:
			if ( length == 9 && Get32( data + 5 ) == local.nonce ) {
				pool->Free( packet );
				Release( closeReason, closeDetail );
				return;
			}
			break;
		case PT_ABORT:
			if ( length == 11 && Get32( data + 5 ) == local.nonce ) {
				const uint32_t detail = data[10];
				pool->Free( packet );
				Release( DR_ABORTED_THERE, detail );
				return;
			}
			break;
		case PT_UNRELIABLE:
			OnUnreliable( now, packet, data, length );
			return;
		case PT_RELIABLE:
		case PT_FIRST_FRAGMENT:
		case PT_MIDDLE_FRAGMENT:
		case PT_LAST_FRAGMENT:
			OnSequenced( now, packet, type, data, length );
			return;
		case PT_ACKNOWLEDGEMENT:
			OnAcks( now, packet, data, length );
			return;
		default:
			break;
	}
	pool->Free( packet );
}

/*
================
Q_PumperConnection::Update
================
*/
void Q_PumperConnection::Update( uint32_t now ) {
	if ( state == PC_FREE || state == PC_LOOPBACK ) {
		return;
	}
	const uint32_t inState = TickDifference( stateTime, now );
	if ( state == PC_CLOSING ) {
		// The limit holds whether or not data is still queued: an unanswered close must end.
		if ( inState > PUMPER_CLOSE_LIMIT_MS ) {
			Release( closeReason, closeDetail );
			return;
		}
		if ( lists[L_HELD].count == 0 && lists[L_READY].count == 0 && lists[L_SENT].count == 0 ) {
			// Everything was acknowledged. The other end answers a type 7 once and forgets the connection, so a
			// lost type 8 would leave this end waiting for nothing: after the resend interval it ends here. The
			// type 7 goes again on the round-trip time-out, doubled at each resend, not at every tick.
			bool send = false;
			if ( !closeQuiet ) {
				closeQuiet = true;
				closeQuietSince = now;
				controlWait = FirstControlWait();
				send = true;
			} else if ( TickDifference( closeQuietSince, now ) > settings.resendInterval ) {
				Release( closeReason, closeDetail );
				return;
			} else {
				send = ControlDue( now );
			}
			if ( send ) {
				uint8_t p[11];
				p[0] = PT_DISCONNECT;
				Put32( p + 1, remote.handle );
				Put32( p + 5, remote.nonce );
				p[9] = static_cast<uint8_t>( closeReason );
				p[10] = static_cast<uint8_t>( closeDetail );
				SendControl( p, sizeof( p ), now );
				lastHandshakeSend = now;
			}
		} else if ( QueuesData() ) {
			closeQuiet = false;
		}
	} else if ( state == PC_CONNECTED && answerUnheard ) {
		// Connected on the other end's confirm, and nothing came from it since: while data waits unacknowledged the
		// type 6 may be lost, and the other end drops data until a type 6 comes. It goes again a time-out after the
		// data went, doubling; an end already connected ignores it.
		if ( lists[L_SENT].count == 0 ) {
			lastHandshakeSend = now;
		} else if ( ControlDue( now ) ) {
			SendConfirm( PT_CONFIRM_REPLY, now );
			lastHandshakeSend = now;
		}
	}
	if ( state >= PC_CONNECTING && state <= PC_CONFIRMING ) {
		if ( inState > settings.connectTimeout ) {
			Abort( DR_TIMED_OUT, 0 );
			return;
		}
		if ( ControlDue( now ) ) {
			if ( state == PC_CONNECTING ) {
				SendRequest( now );
			} else if ( state == PC_ACCEPTING ) {
				// The reply goes again on its own time-out too, not only when a repeated request comes: both ends
				// retrying, a lost reply costs the sooner of the two waits.
				SendReply( now );
			} else {
				SendConfirm( PT_CONFIRM, now );
			}
		}
	}
	Retransmit( now );
	Flush( now );
	SendAcks( now );
}

/*
================
Q_PumperConnection::FirstControlWait

The first wait for an answer to a handshake or close packet: the round-trip time-out, at most the resend interval.
================
*/
uint32_t Q_PumperConnection::FirstControlWait() const {
	const uint32_t wait = retransmitTimeout != 0 ? retransmitTimeout : settings.initialRoundTrip;
	const uint32_t limit = settings.resendInterval != 0 ? settings.resendInterval : 1;
	return wait == 0 ? 1 : ( wait < limit ? wait : limit );
}

/*
================
Q_PumperConnection::ControlDue

True when the handshake or close packet last sent has waited its time: the wait doubles for the next one, up to
the resend interval.
================
*/
bool Q_PumperConnection::ControlDue( uint32_t now ) {
	if ( TickDifference( lastHandshakeSend, now ) < controlWait ) {
		return false;
	}
	const uint32_t limit = settings.resendInterval != 0 ? settings.resendInterval : 1;
	controlWait = controlWait >= limit / 2 ? limit : controlWait * 2;
	return true;
}

/*
================
Q_PumperConnection::QueuesData

True while a data packet (types 10 to 14) is held, ready or sent.
================
*/
bool Q_PumperConnection::QueuesData() const {
	for ( uint32_t list = L_HELD; list <= L_SENT; list++ ) {
		for ( int32_t i = lists[list].head; i >= 0; i = records[i].next ) {
			if ( records[i].type >= PT_UNRELIABLE && records[i].type <= PT_LAST_FRAGMENT ) {
				return true;
			}
		}
	}
	return false;
}

/*
================
Q_PumperConnection::SendCapacity
================
*/
uint32_t Q_PumperConnection::SendCapacity() const {
	// Data queued to send may take half the records; the other half stays for what is received.
	uint32_t window = sendWindowSize != 0 ? sendWindowSize : settings.sendWindowSize;
	if ( window > recordCount / 2 && recordCount >= 8 ) {
		window = recordCount / 2;
	}
	const uint32_t inFlight = lists[L_HELD].count + lists[L_READY].count + lists[L_SENT].count;
	const uint32_t free = lists[L_FREE].count;
	if ( inFlight >= window || free <= RECORD_RESERVE ) {
		return 0;
	}
	const uint32_t room = window - inFlight;
	return room < free - RECORD_RESERVE ? room : free - RECORD_RESERVE;
}

/*
================
Q_PumperConnection::ReceiveCapacity
================
*/
uint32_t Q_PumperConnection::ReceiveCapacity() const {
	const uint32_t queued = lists[L_OUT_OF_ORDER].count + lists[L_RECEIVED].count;
	if ( queued >= receiveWindowSize ) {
		return 0;
	}
	const uint32_t room = receiveWindowSize - queued;
	return room < lists[L_FREE].count ? room : lists[L_FREE].count;
}

/*
================
Q_PumperConnection::PoolAllows

Data may take packets only while the manager's receive and control reserve stays free.
================
*/
bool Q_PumperConnection::PoolAllows( uint32_t packets ) const {
	const uint32_t reserve = manager != nullptr ? manager->GetPoolReserve() : 0;
	return pool->GetFreeCount() >= reserve + packets;
}

/*
================
Q_PumperConnection::SendWindowStart

The oldest reliable sequence not yet acknowledged, or the next one to send.
================
*/
uint16_t Q_PumperConnection::SendWindowStart() const {
	uint16_t start = nextSendSequence;
	uint16_t farthest = 0;
	for ( uint32_t list = L_HELD; list <= L_SENT; list++ ) {
		for ( int32_t i = lists[list].head; i >= 0; i = records[i].next ) {
			if ( IsSequenced( records[i].type ) ) {
				const uint16_t behind = static_cast<uint16_t>( nextSendSequence - records[i].sequence );
				if ( behind > farthest ) {
					farthest = behind;
					start = records[i].sequence;
				}
			}
		}
	}
	return start;
}

/*
================
Q_PumperConnection::InSendWindow
================
*/
bool Q_PumperConnection::InSendWindow( uint16_t sequence, uint16_t start ) const {
	return static_cast<uint16_t>( sequence - start ) < sendWindowSize;
}

/*
================
Q_PumperConnection::CanSend
================
*/
bool Q_PumperConnection::CanSend( uint32_t length, bool reliable ) const {
	if ( ( state != PC_CONNECTED && state != PC_LOOPBACK ) || length > messageLimit ) {
		return false;
	}
	const uint32_t need = reliable ? length / ( messageLimit != 0 ? messageLimit : 1 ) + 1 : 1;
	return SendCapacity() >= need && PoolAllows( need );
}

/*
================
Q_PumperConnection::Send
================
*/
bool Q_PumperConnection::Send( const Q_BufferChain &message, bool reliable, uint32_t now ) {
	if ( state != PC_CONNECTED && state != PC_LOOPBACK ) {
		return false;
	}
	return reliable ? SendReliable( message, now ) : SendUnreliable( message, now );
}

/*
================
Q_PumperConnection::SendUnreliable
================
*/
bool Q_PumperConnection::SendUnreliable( const Q_BufferChain &message, uint32_t now ) {
	if ( message.GetLength() > messageLimit ) {
		return false;
	}
	uint8_t header[PUMPER_UNRELIABLE_HEADER];
	header[0] = PT_UNRELIABLE;
	Put32( header + 1, remote.handle );
	Put16( header + 5, message.GetLength() );
	Q_BufferChain &chain = const_cast<Q_BufferChain &>( message );
	if ( !chain.PushPiece( header, sizeof( header ) ) ) {
		return false;
	}
	const bool queued = QueueSend( chain, now, false, true );
	chain.PopPiece();
	return queued;
}

/*
================
Q_PumperConnection::SendReliable

Sends one type 11; the sequence is spent only when the packet was queued.
================
*/
bool Q_PumperConnection::SendReliable( const Q_BufferChain &message, uint32_t now ) {
	const uint32_t length = message.GetLength();
	if ( length > messageLimit || messageLimit == 0 ) {
		return false;
	}
	const uint32_t need = length / messageLimit + 1;
	if ( SendCapacity() < need || !PoolAllows( need ) ) {
		return false;
	}
	const uint16_t sequence = nextSendSequence;
	bool		   sampled = false;
	if ( state != PC_LOOPBACK && sampleCount < sampleCapacity ) {
		bool exists = false;
		for ( uint32_t i = 0; i < sampleCount; i++ ) {
			exists |= samples[i].sequence == sequence;
		}
		if ( !exists ) {
			samples[sampleCount++] = sample_t{ now, sequence };
			sampled = true;
		}
	}
	uint8_t header[PUMPER_RELIABLE_HEADER];
	header[0] = PT_RELIABLE;
	Put32( header + 1, remote.handle );
	Put16( header + 5, sequence );
	Put16( header + 7, length );
	Q_BufferChain &chain = const_cast<Q_BufferChain &>( message );
	bool		   queued = false;
	if ( chain.PushPiece( header, sizeof( header ) ) ) {
		const bool hold = state != PC_LOOPBACK && !InSendWindow( sequence, SendWindowStart() );
		queued = QueueSend( chain, now, hold, true );
		chain.PopPiece();
	}
	if ( queued ) {
		nextSendSequence++;
	} else if ( sampled ) {
		sampleCount--;
	}
	return queued;
}

/*
================
Q_PumperConnection::QueueSend

Copies the message into a pooled packet and queues it held or ready; loopback delivers at once.
================
*/
bool Q_PumperConnection::QueueSend( const Q_BufferChain &message, uint32_t now, bool hold, bool data ) {
	const uint32_t length = message.GetLength();
	if ( length == 0 || ( data ? SendCapacity() == 0 || !PoolAllows( 1 ) : lists[L_FREE].count < 2 ) ) {
		return false;
	}
	const int32_t index = TakeFree();
	if ( index < 0 ) {
		return false;
	}
	const Q_PacketHandle packet = pool->Alloc( length );
	if ( packet == nullptr ) {
		Link( L_FREE, index );
		return false;
	}
	pool->Enter();
	message.CopyTo( pool->ResetForReceive( packet ) );
	pool->SetLength( length, packet );
	pool->Leave();
	pool->SetAddress( packet, remoteAddress );
	record_t &r = records[index];
	r.packet = packet;
	r.time = now;
	uint32_t	   n = 0;
	const uint8_t *bytes = pool->GetData( packet, &n );
	r.type = bytes[0];
	r.sequence = IsSequenced( r.type ) && n >= 7 ? static_cast<uint16_t>( Get16( bytes + 5 ) ) : 0;
	if ( state == PC_LOOPBACK ) {
		if ( r.type == PT_UNRELIABLE ) {
			pool->ConsumeHeader( PUMPER_UNRELIABLE_HEADER, packet );
		} else if ( IsSequenced( r.type ) ) {
			pool->ConsumeHeader( PUMPER_RELIABLE_HEADER, packet );
		} else {
			FatalAssert( u"Illegal loopback packet type in Q_PumperConnection::QueueSend().", u"Q_PumperConnection::QueueSend",
						 PUMPER_FILE, 948 );
		}
		r.kind = 5;
		Link( L_RECEIVED, index );
		RaiseReceived( index );
		return true;
	}
	r.kind = hold ? 1 : 2;
	Link( hold ? L_HELD : L_READY, index );
	return true;
}

/*
================
Q_PumperConnection::RaiseReceived
================
*/
void Q_PumperConnection::RaiseReceived( int32_t index ) {
	manager->RaiseReceived( local.handle, static_cast<uint32_t>( index ) + 1 );
}

/*
================
Q_PumperConnection::AppendAcks

Appends as many pending acknowledgements as the packet can hold.
================
*/
uint32_t Q_PumperConnection::AppendAcks( int32_t index ) {
	record_t &r = records[index];
	r.appendedAcks = 0;
	if ( r.type != PT_UNRELIABLE && r.type != PT_RELIABLE && r.type != PT_LAST_FRAGMENT ) {
		return 0;
	}
	uint32_t	   length = 0;
	uint8_t *const data = pool->GetData( r.packet, &length );
	// The other end receives into packets of its maximum message + 9 bytes: a longer datagram would be lost.
	const uint32_t datagram = messageLimit + PUMPER_RELIABLE_HEADER;
	const uint32_t room = pool->GetCapacity() < datagram ? pool->GetCapacity() : datagram;
	uint32_t	   k = room > length ? ( room - length ) / 2 : 0;
	if ( k > pendingAckCount ) {
		k = pendingAckCount;
	}
	if ( k == 0 ) {
		return 0;
	}
	for ( uint32_t i = 0; i < k; i++ ) {
		Put16( data + length + 2 * i, pendingAcks[i].sequence );
	}
	std::memmove( pendingAcks, pendingAcks + k, ( pendingAckCount - k ) * sizeof( pendingAck_t ) );
	pendingAckCount -= k;
	pool->SetLength( length + 2 * k, r.packet );
	r.appendedAcks = k;
	return k;
}

/*
================
Q_PumperConnection::StripAcks
================
*/
void Q_PumperConnection::StripAcks( int32_t index ) {
	record_t &r = records[index];
	if ( r.appendedAcks != 0 && r.packet != nullptr ) {
		uint32_t length = 0;
		pool->GetData( r.packet, &length );
		pool->SetLength( length - 2 * r.appendedAcks, r.packet );
		r.appendedAcks = 0;
	}
}

/*
================
Q_PumperConnection::Retransmit

Resends every reliable packet that waited the time-out, doubling it (capped) for each one, and once at
once a packet that later ones passed.
================
*/
void Q_PumperConnection::Retransmit( uint32_t now ) {
	int32_t next = -1;
	for ( int32_t i = lists[L_SENT].head; i >= 0; i = next ) {
		next = records[i].next;
		record_t &r = records[i];
		if ( r.inFlight || !IsSequenced( r.type ) ) {
			continue;
		}
		// A packet passed by enough later ones is lost rather than late: sent again once at once, without waiting
		// for the time-out or doubling it.
		const bool passed = r.laterAcks >= LATER_ACKS_FOR_RESEND && !r.earlyResent;
		if ( passed ) {
			r.earlyResent = true;
		} else if ( TickDifference( r.lastSend, now ) < retransmitTimeout ) {
			continue;
		} else if ( TickDifference( lastBackoff, now ) >= retransmitTimeout ) {
			// Doubled at most once a time-out: several packets lost together are one sign of a round trip beyond
			// the estimate, not one each (each loss under steady loss used to wait at the cap).
			const uint32_t doubled = retransmitTimeout * 2;
			retransmitTimeout = doubled < settings.maxRetransmit ? doubled : settings.maxRetransmit;
			lastBackoff = now;
		}
		// An acknowledgement cannot tell which copy it answers: a packet sent twice gives no round-trip sample.
		DropSample( r.sequence );
		StripAcks( i );
		AppendAcks( i );
		r.inFlight = true;
		if ( socket != nullptr && socket->SendTo( r.packet, Q_DataGramCallback{ &OnSendComplete, this, &r } ) ) {
			r.lastSend = now;
			resendCount++;
		} else {
			r.inFlight = false;
			StripAcks( i );
		}
	}
}

/*
================
Q_PumperConnection::Flush

Sends the ready records while the sent list has room, then releases held ones inside the window.
================
*/
void Q_PumperConnection::Flush( uint32_t now ) {
	const uint16_t windowStart = SendWindowStart();
	int32_t		   i = lists[L_READY].head;
	while ( i >= 0 ) {
		const int32_t next = records[i].next;
		record_t	 &r = records[i];
		const bool	  isData = r.type >= PT_UNRELIABLE && r.type <= PT_LAST_FRAGMENT;
		if ( isData && lists[L_SENT].count >= sendWindowSize ) {
			i = next;
			continue;
		}
		AppendAcks( i );
		Unlink( i );
		r.kind = 3;
		r.time = now;
		Link( L_SENT, i );
		if ( IsSequenced( r.type ) ) {
			StartSample( r.sequence, now );
		}
		r.inFlight = true;
		r.lastSend = now;
		if ( socket != nullptr && socket->SendTo( r.packet, Q_DataGramCallback{ &OnSendComplete, this, &r } ) ) {
			i = lists[L_READY].head;
			continue;
		}
		r.inFlight = false;
		if ( IsSequenced( r.type ) ) {
			StripAcks( i ); // the retransmission sends it again
		} else {
			ReleaseRecord( i, true );
		}
		i = next;
	}
	while ( lists[L_HELD].head >= 0 && InSendWindow( records[lists[L_HELD].head].sequence, windowStart ) ) {
		const int32_t h = lists[L_HELD].head;
		Unlink( h );
		records[h].kind = 2;
		records[h].time = now;
		Link( L_READY, h );
	}
}

/*
================
Q_PumperConnection::OnSendComplete
================
*/
void Q_PumperConnection::OnSendComplete( bool, Q_PacketHandle packet, void *context, void *data ) {
	Q_PumperConnection *const self = static_cast<Q_PumperConnection *>( context );
	record_t *const			  r = static_cast<record_t *>( data );
	const int32_t			  index = static_cast<int32_t>( r - self->records );
	if ( r->orphan || self->state == PC_FREE || r->packet != packet ) {
		self->pool->Free( packet );
		if ( r->packet == packet ) {
			r->packet = nullptr;
			r->orphan = false;
			r->inFlight = false;
			self->Unlink( index );
			self->Link( L_FREE, index );
		}
		return;
	}
	if ( IsSequenced( r->type ) ) {
		r->inFlight = false;
		if ( r->ackedInFlight ) {
			self->ReleaseRecord( index, true );
		} else {
			// Kept in the sent list after a failure too, so the retransmission sends it again.
			self->StripAcks( index );
		}
		return;
	}
	self->ReleaseRecord( index, true );
}

/*
================
Q_PumperConnection::QueueAck
================
*/
void Q_PumperConnection::QueueAck( uint16_t sequence, uint32_t now ) {
	for ( uint32_t i = 0; i < pendingAckCount; i++ ) {
		if ( pendingAcks[i].sequence == sequence ) {
			return;
		}
	}
	if ( pendingAckCount < MAX_PENDING_ACKS ) {
		pendingAcks[pendingAckCount++] = pendingAck_t{ now, sequence };
	}
}

/*
================
Q_PumperConnection::StartSample

A packet's round trip starts when it first goes to the socket: time spent held behind the send window or
waiting in the ready list is not the link's.
================
*/
void Q_PumperConnection::StartSample( uint16_t sequence, uint32_t now ) {
	for ( uint32_t i = 0; i < sampleCount; i++ ) {
		if ( samples[i].sequence == sequence ) {
			samples[i].time = now;
			return;
		}
	}
}

/*
================
Q_PumperConnection::DropSample
================
*/
void Q_PumperConnection::DropSample( uint16_t sequence ) {
	for ( uint32_t i = 0; i < sampleCount; i++ ) {
		if ( samples[i].sequence == sequence ) {
			samples[i] = samples[--sampleCount];
			return;
		}
	}
}

/*
================
Q_PumperConnection::HandleAck
================
*/
void Q_PumperConnection::HandleAck( uint32_t now, uint16_t sequence ) {
	for ( uint32_t i = 0; i < sampleCount; i++ ) {
		if ( samples[i].sequence == sequence ) {
			const int32_t elapsed = static_cast<int32_t>( now - samples[i].time );
			if ( elapsed >= 0 ) {
				UpdateEstimator( elapsed == 0 ? 1u : static_cast<uint32_t>( elapsed ) );
			}
			samples[i] = samples[--sampleCount];
			break;
		}
	}
	for ( int32_t i = lists[L_SENT].head; i >= 0; i = records[i].next ) {
		record_t &r = records[i];
		if ( IsSequenced( r.type ) && r.sequence == sequence ) {
			const bool first = !r.ackedInFlight;
			if ( r.inFlight ) {
				r.ackedInFlight = true;
			} else {
				ReleaseRecord( i, true );
			}
			if ( first ) {
				CountLaterAck( sequence );
			}
			return;
		}
	}
}

/*
================
Q_PumperConnection::CountLaterAck

Every sequence is acknowledged on its own, so the acknowledgement of a packet tells of each earlier one still
unacknowledged that it was passed.
================
*/
void Q_PumperConnection::CountLaterAck( uint16_t sequence ) {
	for ( int32_t i = lists[L_SENT].head; i >= 0; i = records[i].next ) {
		record_t	  &r = records[i];
		const uint16_t ahead = static_cast<uint16_t>( sequence - r.sequence );
		if ( IsSequenced( r.type ) && !r.ackedInFlight && ahead != 0 && ahead < 32768 && r.laterAcks < 255 ) {
			r.laterAcks++;
		}
	}
}

/*
================
Q_PumperConnection::HandleAppendedAcks
================
*/
void Q_PumperConnection::HandleAppendedAcks( uint32_t now, const uint8_t *bytes, uint32_t count ) {
	for ( uint32_t i = 0; i < count; i++ ) {
		HandleAck( now, static_cast<uint16_t>( Get16( bytes + 2 * i ) ) );
	}
}

/*
================
Q_PumperConnection::SendAcks

Sends the pending acknowledgements that are due as type 15 packets. The
delay comes from this side's own samples; a side that sends no reliable data
gets none, so each time acknowledgements go alone without a fresh sample
since the last time, the delay halves towards the minimum. Otherwise a delay
raised once would hold every acknowledgement for good and the other side's
samples, and so its latency, would carry it.
================
*/
void Q_PumperConnection::SendAcks( uint32_t now ) {
	bool sent = false;
	while ( pendingAckCount > 0 ) {
		if ( TickDifference( pendingAcks[0].time, now ) < ackDelay || lists[L_FREE].count < 2 ) {
			return;
		}
		uint32_t k = ( messageLimit + 2 ) / 2;
		if ( k > pendingAckCount ) {
			k = pendingAckCount;
		}
		const int32_t index = TakeFree();
		if ( index < 0 ) {
			return;
		}
		const Q_PacketHandle packet = pool->Alloc( messageLimit + PUMPER_RELIABLE_HEADER );
		if ( packet == nullptr ) {
			Link( L_FREE, index );
			return;
		}
		uint8_t *const p = pool->ResetForReceive( packet );
		p[0] = PT_ACKNOWLEDGEMENT;
		Put32( p + 1, remote.handle );
		Put16( p + 5, k );
		for ( uint32_t i = 0; i < k; i++ ) {
			Put16( p + 7 + 2 * i, pendingAcks[i].sequence );
		}
		pool->SetLength( 7 + 2 * k, packet );
		pool->SetAddress( packet, remoteAddress );
		std::memmove( pendingAcks, pendingAcks + k, ( pendingAckCount - k ) * sizeof( pendingAck_t ) );
		pendingAckCount -= k;
		record_t &r = records[index];
		r.packet = packet;
		r.type = PT_ACKNOWLEDGEMENT;
		r.kind = 2;
		r.time = now;
		Link( L_READY, index );
		if ( !sent ) {
			sent = true;
			if ( !sampledSinceAcks ) {
				const uint32_t half = ackDelay / 2;
				ackDelay = half > settings.minAckDelay ? half : settings.minAckDelay;
			}
			sampledSinceAcks = false;
		}
	}
	Flush( now );
}

/*
================
Q_PumperConnection::OnAcks
================
*/
void Q_PumperConnection::OnAcks( uint32_t now, Q_PacketHandle packet, const uint8_t *data, uint32_t length ) {
	if ( ( state == PC_CONNECTED || state == PC_CLOSING ) && length >= 9 ) {
		const uint32_t k = Get16( data + 5 );
		if ( k >= 1 && length == 7 + 2 * k ) {
			HandleAppendedAcks( now, data + 7, k );
		}
	}
	pool->Free( packet );
}

/*
================
Q_PumperConnection::OnUnreliable
================
*/
void Q_PumperConnection::OnUnreliable( uint32_t now, Q_PacketHandle packet, const uint8_t *data, uint32_t length ) {
	if ( ( state != PC_CONNECTED && state != PC_CLOSING ) || length < PUMPER_UNRELIABLE_HEADER ) {
		pool->Free( packet );
		return;
	}
	const uint32_t n = Get16( data + 5 );
	if ( length < PUMPER_UNRELIABLE_HEADER + n ) {
		pool->Free( packet );
		return;
	}
	HandleAppendedAcks( now, data + PUMPER_UNRELIABLE_HEADER + n, ( length - PUMPER_UNRELIABLE_HEADER - n ) / 2 );
	if ( state != PC_CONNECTED || ReceiveCapacity() <= RECORD_RESERVE ) {
		pool->Free( packet );
		return;
	}
	const int32_t index = TakeFree();
	pool->SetLength( PUMPER_UNRELIABLE_HEADER + n, packet );
	pool->ConsumeHeader( PUMPER_UNRELIABLE_HEADER, packet );
	records[index].packet = packet;
	records[index].type = PT_UNRELIABLE;
	records[index].kind = 5;
	records[index].time = now;
	Link( L_RECEIVED, index );
	RaiseReceived( index );
}

/*
================
Q_PumperConnection::OnSequenced

Types 11 to 14: acknowledgements, the receive window, ordering and reassembly.
================
*/
void Q_PumperConnection::OnSequenced( uint32_t now, Q_PacketHandle packet, uint32_t type, const uint8_t *data,
									  uint32_t length ) {
	if ( length < PUMPER_RELIABLE_HEADER ) {
		pool->Free( packet );
		return;
	}
	const uint16_t sequence = static_cast<uint16_t>( Get16( data + 5 ) );
	const uint32_t n = Get16( data + 7 );
	if ( length < PUMPER_RELIABLE_HEADER + n ) {
		pool->Free( packet );
		return;
	}
	const uint16_t ahead = static_cast<uint16_t>( sequence - receiveNext );
	const uint16_t behind = static_cast<uint16_t>( receiveNext - sequence );
	const bool	   inWindow = ahead < receiveWindowSize;
	const bool	   repeat = !inWindow && behind >= 1 && behind <= 32768;
	if ( state != PC_CONNECTED && state != PC_CLOSING ) {
		pool->Free( packet );
		return;
	}
	// A closing end still takes the acknowledgements its close waits for: the other end sends each only once.
	HandleAppendedAcks( now, data + PUMPER_RELIABLE_HEADER + n, ( length - PUMPER_RELIABLE_HEADER - n ) / 2 );
	if ( state == PC_CLOSING ) {
		// Nothing is delivered any more and the window stays where it stopped: every sequence is acknowledged.
		QueueAck( sequence, now );
		pool->Free( packet );
		return;
	}
	if ( state != PC_CONNECTED ) {
		pool->Free( packet );
		return;
	}
	pool->SetLength( PUMPER_RELIABLE_HEADER + n, packet );
	if ( !inWindow ) {
		// Behind the window: a repeat, acknowledged again. Beyond its end: dropped unacknowledged.
		if ( repeat ) {
			QueueAck( sequence, now );
		}
		pool->Free( packet );
		return;
	}
	const bool	   fragment = type == PT_MIDDLE_FRAGMENT || type == PT_LAST_FRAGMENT;
	// Packets ahead leave records free, so the one the window waits for can always be taken.
	const uint32_t queued = lists[L_OUT_OF_ORDER].count + lists[L_RECEIVED].count;
	const bool	   crowded = ahead != 0 && recordCount >= 8 && queued + RECORD_RESERVE >= recordCount - recordCount / 2;
	if ( crowded || ReceiveCapacity() <= ( ahead != 0 ? RECORD_RESERVE : 0u ) ||
		 ( ahead == 0 && fragment && reassemblyHead < 0 ) ) {
		pool->Free( packet );
		return;
	}
	if ( ahead != 0 ) {
		if ( !fragment ) {
			QueueAck( sequence, now );
		}
		for ( int32_t i = lists[L_OUT_OF_ORDER].head; i >= 0; i = records[i].next ) {
			if ( records[i].sequence == sequence ) {
				pool->Free( packet );
				return;
			}
		}
		const int32_t index = TakeFree();
		records[index].packet = packet;
		records[index].type = static_cast<uint8_t>( type );
		records[index].sequence = sequence;
		records[index].kind = 4;
		records[index].time = now;
		Link( L_OUT_OF_ORDER, index );
		return;
	}
	const int32_t index = TakeFree();
	records[index].packet = packet;
	records[index].type = static_cast<uint8_t>( type );
	records[index].sequence = sequence;
	records[index].time = now;
	QueueAck( sequence, now );
	AcceptInOrder( index );
	DrainOutOfOrder();
}

/*
================
Q_PumperConnection::AcceptInOrder

Hands up or chains the record carrying the window's next sequence; it is on no list.
================
*/
void Q_PumperConnection::AcceptInOrder( int32_t index ) {
	record_t	  &r = records[index];
	const uint32_t type = r.type;
	receiveNext++;
	pool->ConsumeHeader( PUMPER_RELIABLE_HEADER, r.packet );
	if ( type == PT_MIDDLE_FRAGMENT || type == PT_LAST_FRAGMENT ) {
		if ( reassemblyHead < 0 ) {
			ReleaseRecord( index, true );
			return;
		}
		pool->AppendToChain( records[reassemblyHead].packet, r.packet );
		r.packet = nullptr;
		ReleaseRecord( index, false );
		if ( type == PT_LAST_FRAGMENT ) {
			const int32_t head = reassemblyHead;
			reassemblyHead = -1;
			RaiseReceived( head );
		}
		return;
	}
	r.kind = 5;
	Link( L_RECEIVED, index );
	if ( type == PT_FIRST_FRAGMENT ) {
		if ( reassemblyHead >= 0 ) {
			ReleaseRecord( reassemblyHead, true ); // an open message is abandoned
		}
		reassemblyHead = index;
	} else {
		RaiseReceived( index );
	}
}

/*
================
Q_PumperConnection::DrainOutOfOrder
================
*/
void Q_PumperConnection::DrainOutOfOrder() {
	bool found = true;
	while ( found ) {
		found = false;
		for ( int32_t i = lists[L_OUT_OF_ORDER].head; i >= 0; i = records[i].next ) {
			if ( records[i].sequence != receiveNext ) {
				continue;
			}
			const uint32_t type = records[i].type;
			if ( ( type == PT_MIDDLE_FRAGMENT || type == PT_LAST_FRAGMENT ) && reassemblyHead < 0 ) {
				ReleaseRecord( i, true );
				return;
			}
			Unlink( i );
			AcceptInOrder( i );
			found = true;
			break;
		}
	}
}

/*
================
Q_PumperConnection::Receive

Hands over the packet of a finished received message; the caller frees it.
================
*/
Q_PacketHandle Q_PumperConnection::Receive( uint32_t node ) {
	if ( state == PC_FREE ) {
		return nullptr;
	}
	int32_t index = lists[L_RECEIVED].head;
	if ( node != 0 ) {
		index = node <= recordCount ? static_cast<int32_t>( node - 1 ) : -1;
		if ( index >= 0 && records[index].list != L_RECEIVED ) {
			index = -1;
		}
	}
	if ( index < 0 || index == reassemblyHead ) {
		return nullptr;
	}
	const Q_PacketHandle packet = records[index].packet;
	records[index].packet = nullptr;
	ReleaseRecord( index, false );
	return packet;
}

/*
================
Q_PumperConnection::GetUnackedCount
================
*/
uint32_t Q_PumperConnection::GetUnackedCount() const {
	uint32_t count = 0;
	for ( int32_t i = lists[L_SENT].head; i >= 0; i = records[i].next ) {
		count += IsSequenced( records[i].type ) ? 1u : 0u;
	}
	return count;
}
