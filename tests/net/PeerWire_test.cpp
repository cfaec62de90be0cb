/*
 * Scripts the far side of a Q_NetPeer message by message, so a test decides what arrives and in
 * which order. BareEnd works with whole session messages over a connection manager, while
 * RawSocket sends single datagrams for cases below that layer. Each test alternates sending with
 * Tick or Run, which advance the virtual clock and pump the peers; only Tick also drives the ends
 * listed in `bare`, so an end must be listed there before the first wait. The current virtual host
 * is shared state, selected anew before work is done for another end.
 */
#include "net/Q_NetPeer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/VirtualNetwork.h"
#include "platform/win/Clock.h"
#include "tests/net/PeerFixture.h"
#include "tools/SessionMessages.h"
#include "tools/TransportPackets.h"

// A peer against ends driven by hand: a bare connection manager speaking session messages, or a socket speaking
// the transport's datagrams.
namespace {

using session::Bytes;

Bytes Text( const std::string &s ) {
	return Bytes( s.begin(), s.end() );
}

// Reads a little-endian word: bytes 78 56 34 12 give 0x12345678. There is no bounds check, so at +
// 3 must lie inside b. Each byte is widened before its shift, because b[at + 3] << 24 on a
// promoted int could reach the sign bit.
uint32_t Get32( const Bytes &b, size_t at ) {
	return static_cast<uint32_t>( b[at] ) | ( static_cast<uint32_t>( b[at + 1] ) << 8 ) |
		   ( static_cast<uint32_t>( b[at + 2] ) << 16 ) | ( static_cast<uint32_t>( b[at + 3] ) << 24 );
}

// A connection manager with no peer above it: it keeps the messages it received, in order.
struct BareEnd {
	// Declared before the manager, which gets its address in Init, so it is destroyed after the
	// manager.
	Q_PacketPool		pool;
	Q_ConnectionManager manager;
	int					host = -1;
	// The latest connection reported by TE_CONNECTED. A later one overwrites it, and a disconnect
	// does not reset it.
	uint32_t			connection = Q_ConnectionManager::INVALID_HANDLE;
	std::vector<Bytes>	received;

	// Static so that it can serve as a plain callback; the context is the BareEnd that Open
	// registered.
	static void OnEvent( const Q_TransportEvent &e, void *context ) {
		BareEnd *const self = static_cast<BareEnd *>( context );
		if ( e.type == TE_CONNECTED ) {
			self->connection = e.handle;
		} else if ( e.type == TE_RECEIVED ) {
			// The bytes are copied out and the packet is freed at once, so the log holds no pool
			// packets however long it grows.
			const Q_PacketHandle p = self->manager.Receive( e.handle, e.data );
			ASSERT_NE( p, nullptr );
			Bytes b( p->data->length );
			self->pool.CopyOut( p, b.data(), static_cast<uint32_t>( b.size() ) );
			self->pool.Free( p );
			self->received.push_back( b );
		}
	}
	bool Open( int virtualHost, uint32_t port ) {
		host = virtualHost;
		pool.Init( 1024, 512, 0 );
		// Selected before Init, so that the manager's socket belongs to this host.
		winsock::SetCurrentVirtualHost( virtualHost );
		Q_TransportSettings s;
		s.maxMessage = 512;
		s.socketKind = NA_UDP;
		s.port = port;
		if ( !manager.Init( s, &pool, nullptr ) ) {
			return false;
		}
		// One handler takes every event type and ignores those it has no branch for. The manager
		// keeps `this` as context, so the object must stay at its address from here on.
		for ( uint32_t t = 0; t < TE_COUNT; t++ ) {
			manager.SetEventCallback( t, &OnEvent, this );
		}
		return true;
	}
	// Goes to the latest connection, so the peer must have connected first; the tests Tick before
	// they call it.
	bool Send( const Bytes &b ) { return manager.SendBytes( connection, b.data(), static_cast<uint32_t>( b.size() ), true ); }
	// The type is a message's first byte. The search covers everything received since
	// construction, so it cannot tell a new message from an old one.
	bool Got( uint8_t type ) const {
		for ( const Bytes &b : received ) {
			if ( !b.empty() && b[0] == type ) {
				return true;
			}
		}
		return false;
	}
};

// A bare datagram socket.
struct RawSocket {
	winsock::SOCKET socket = winsock::INVALID_SOCKET;

	void Open( int host, uint32_t port ) {
		winsock::SetCurrentVirtualHost( host );
		socket = winsock::socket( winsock::AF_INET, winsock::SOCK_DGRAM, winsock::IPPROTO_UDP );
		// The address stays zero, which binds the port on any address of the current host.
		winsock::sockaddr_in any{};
		any.sin_family = winsock::AF_INET;
		any.sin_port = winsock::htons( static_cast<winsock::u_short>( port ) );
		ASSERT_EQ( winsock::bind( socket, reinterpret_cast<const winsock::sockaddr *>( &any ), sizeof( any ) ), 0 );
		// Drain reads until recvfrom fails. On a blocking socket it would hang after the last
		// waiting datagram instead of returning.
		winsock::u_long on = 1;
		winsock::ioctlsocket( socket, winsock::FIONBIO, &on );
	}
	~RawSocket() {
		if ( socket != winsock::INVALID_SOCKET ) {
			winsock::closesocket( socket );
		}
	}
	void Send( const Bytes &b, const char *host, uint32_t port ) {
		winsock::sockaddr_in a{};
		a.sin_family = winsock::AF_INET;
		// The port needs htons, whereas inet_addr already returns the address in network byte
		// order.
		a.sin_port = winsock::htons( static_cast<winsock::u_short>( port ) );
		a.sin_addr.s_addr = winsock::inet_addr( host );
		winsock::sendto( socket, reinterpret_cast<const char *>( b.data() ), static_cast<int>( b.size() ), 0,
						 reinterpret_cast<const winsock::sockaddr *>( &a ), sizeof( a ) );
	}
	// The received datagrams of the given type.
	std::vector<Bytes> Drain( uint8_t type ) {
		// Empties the socket: datagrams of other types are read and discarded, so a later Drain
		// for one of those types will not find them.
		std::vector<Bytes> out;
		char			   buffer[2048];
		for ( ;; ) {
			winsock::sockaddr from{};
			int				  length = sizeof( from );
			const int		  n = winsock::recvfrom( socket, buffer, sizeof( buffer ), 0, &from, &length );
			// Any error ends the loop, normally the one that says nothing is waiting. An empty
			// datagram gives n == 0, which is skipped without ending it.
			if ( n < 0 ) {
				return out;
			}
			if ( n > 0 && static_cast<uint8_t>( buffer[0] ) == type ) {
				out.push_back( Bytes( buffer, buffer + n ) );
			}
		}
	}
};

class PeerWireTest : public NetPeerTest {
protected:
	// Advances the clock in 5 ms steps, pumping every peer and ticking every bare end after each.
	void Tick( uint32_t ms ) {
		// The time is rounded up to whole steps: Tick( 12 ) runs three of them and advances 15 ms.
		for ( uint32_t t = 0; t < ms; t += 5 ) {
			win::AdvanceVirtualClock( 5000000 );
			for ( auto &e : ends ) {
				winsock::SetCurrentVirtualHost( e->host );
				e->peer.Pump( true );
			}
			for ( BareEnd *b : bare ) {
				winsock::SetCurrentVirtualHost( b->host );
				b->manager.Tick( true );
			}
		}
	}

	// A bare end on h0 plays the host and admits a peer on h1 as player 1, its first turn `first`.
	void AdmitAt( BareEnd &f, PeerEnd &p, uint32_t first ) {
		ASSERT_TRUE( f.Open( hosts[0], 4000 ) );
		// Listed before the first Tick; otherwise the bare end would never be ticked and the join
		// would get no answer.
		bare.push_back( &f );
		ASSERT_TRUE( p.Open( hosts[1] ) );
		ASSERT_TRUE( p.Join( "10.0.0.1" ) );
		Tick( 100 );
		ASSERT_TRUE( f.Got( NM_JOIN_DESCRIPTION ) );
		// The player list is empty, so the joiner has nobody but the host to connect to, and the
		// closing NM_PLAYER_ADMITTED is enough to bring it into the session.
		const Bytes admission[] = { session::TwoWords( NM_ADMISSION, 1, 0 ),
									session::Block( NM_HOST_PLAYER_DATA, {} ),
									session::Block( NM_SESSION_DATA, {} ),
									session::Block( NM_SESSION_NAME, Text( "wrap" ) ),
									session::PlayerList( {} ),
									session::TwoWords( NM_PLAYER_ADMITTED, 1, first ) };
		for ( const Bytes &m : admission ) {
			ASSERT_TRUE( f.Send( m ) );
		}
		Tick( 100 );
		ASSERT_EQ( p.peer.GetState(), NPS_IN_SESSION );
		ASSERT_EQ( p.peer.GetTurn(), first );
	}

	// A raw socket on h5 opens a transport connection to the peer on h0 by hand; the sequence it sends first.
	uint32_t Handshake( RawSocket &raw, uint32_t *handle ) {
		raw.Send( transport::Request( 2, 0x50005, 5 ), "10.0.0.1", 4000 );
		Run( 20 );
		const std::vector<Bytes> replies = raw.Drain( PT_REPLY );
		// EXPECT rather than ASSERT, because ASSERT cannot return from a function that has a
		// value. With no reply the result is 0 and *handle is left untouched.
		EXPECT_EQ( replies.size(), 1u );
		if ( replies.empty() ) {
			return 0;
		}
		*handle = Get32( replies[0], 9 );
		// Completes the exchange by returning two words of the reply: the handle at offset 9 and
		// the word at offset 13.
		raw.Send( transport::Confirm( PT_CONFIRM, *handle, Get32( replies[0], 13 ), 100, 777, 512, 144 ), "10.0.0.1",
				  4000 );
		Run( 20 );
		const std::vector<Bytes> confirms = raw.Drain( PT_CONFIRM_REPLY );
		EXPECT_EQ( confirms.size(), 1u );
		// Only the low 16 bits of the word are the sequence: 0x00010064 would give 100.
		return confirms.empty() ? 0 : ( Get32( confirms[0], 9 ) & 0xFFFFu );
	}

	// Not owned: these point at locals of the test body, so no Tick may run once those are gone.
	std::vector<BareEnd *> bare;
};

// ---------------------------------------------------------------------------------------------------------------
// Turn numbers across the wrap

TEST_F( PeerWireTest, TurnsRunAcrossTheWrapAndTheKeptWindowStaysTheSame ) {
	BareEnd	 f;
	PeerEnd &p = Add();
	// The first turn is 2^32 - 10, so ten turns run before the number wraps to 0.
	AdmitAt( f, p, 0xFFFFFFF6u );
	// The turn's messages from the host (player 0) and the peer (player 1), then the peer's collect.
	auto send = [&]( bool host, bool peer ) {
		// The text carries the turn number in decimal, such as h4294967286, so a message delivered
		// in the wrong turn shows up in the collected line.
		const std::string t = std::to_string( p.peer.GetTurn() );
		if ( host ) {
			ASSERT_TRUE( f.Send( session::Block( NM_TURN, Text( "h" + t ) ) ) );
		}
		if ( peer ) {
			const std::string m = "p" + t;
			Q_BufferChain	  chain;
			chain.PushPiece( m.data(), static_cast<uint32_t>( m.size() ) );
			ASSERT_TRUE( p.peer.SendToAll( chain ) );
		}
		Tick( 50 );
	};
	auto collect = [&]() -> std::string {
		Q_PacketHandle packets[Q_NetPeer::MAX_PLAYERS];
		// Read before CollectTurn, which moves the peer on to the next turn when it succeeds.
		const uint32_t t = p.peer.GetTurn();
		if ( !p.peer.CollectTurn( Q_NetPeer::MAX_PLAYERS, packets ) ) {
			return "";
		}
		std::string line = std::to_string( t ) + ":";
		for ( uint32_t i = 0; i < Q_NetPeer::MAX_PLAYERS; i++ ) {
			if ( packets[i] != nullptr ) {
				char buffer[64];
				// CopyOut is an argument of the string's constructor, so the buffer is filled
				// before the string reads it. The packets are not freed here; the used counts
				// compared at the end cover what the peer keeps.
				line += "[" + std::to_string( i ) + "]" + std::string( buffer, p.pool.CopyOut( packets[i], buffer, 64 ) );
			}
		}
		return line;
	};
	// The line expected when both players' messages are there: turn 3 gives 3:[0]h3[1]p3.
	auto whole = []( uint32_t t ) {
		const std::string s = std::to_string( t );
		return s + ":[0]h" + s + "[1]p" + s;
	};
	// Ends when the number wraps. The ASSERT also stops the loop if a turn fails to complete,
	// since the turn would then stay where it is and the loop would not end.
	while ( p.peer.GetTurn() != 0 ) {
		const uint32_t t = p.peer.GetTurn();
		send( true, true );
		ASSERT_EQ( collect(), whole( t ) );
	}
	// The same wait comes before both counts, so that traffic still under way does not make them
	// differ.
	Tick( 300 );
	const uint32_t used = p.pool.GetUsedCount();

	// Turn 0 has the peer's own message only: 0xFFFFFFFE is the newest the host's queue holds.
	send( false, true );
	EXPECT_FALSE( p.peer.IsTurnComplete( 0 ) );
	// A failed collect must leave the turn at 0, so that the same turn can be collected once the
	// host's message arrives.
	EXPECT_EQ( collect(), "" );
	EXPECT_EQ( p.peer.GetTurn(), 0u );
	send( true, false );
	EXPECT_TRUE( p.peer.IsTurnComplete( 0 ) );
	EXPECT_EQ( collect(), whole( 0 ) ) << "the host's next message is numbered 0";
	while ( p.peer.GetTurn() != 10 ) {
		const uint32_t t = p.peer.GetTurn();
		send( true, true );
		ASSERT_EQ( collect(), whole( t ) );
	}
	Tick( 300 );
	EXPECT_EQ( p.pool.GetUsedCount(), used ) << "each queue keeps the same window of packets after the wrap";
}

// ---------------------------------------------------------------------------------------------------------------
// Unidentified connections

TEST_F( PeerWireTest, ConnectionsClosedBeforeTheyIdentifyLeaveNothingBehind ) {
	Session( 1 );
	PeerEnd &p = *ends[1];
	BareEnd	 x;
	ASSERT_TRUE( x.Open( hosts[5], 4000 ) );
	bare.push_back( &x );
	Q_NetAddress to;
	// The strangers call the second peer, an ordinary player, and not the session's host.
	to.SetFromString( u"10.0.0.2", NA_UDP, 4000 );
	// More strangers than the peer has entries for unidentified connections, one after the other.
	for ( uint32_t k = 0; k < 2 * Q_NetPeer::MAX_PLAYERS; k++ ) {
		uint32_t handle = Q_ConnectionManager::INVALID_HANDLE;
		winsock::SetCurrentVirtualHost( x.host );
		ASSERT_TRUE( x.manager.Connect( &handle, to ) );
		Tick( 100 );
		ASSERT_TRUE( x.manager.IsConnected( handle ) ) << "stranger " << k << " was turned away";
		x.manager.Disconnect( 0, handle, true );
		// Gives the peer time to see the close before the next stranger calls.
		Tick( 100 );
		ASSERT_FALSE( x.manager.IsConnected( handle ) );
	}
	EXPECT_EQ( p.peer.GetPlayerCount(), 2u );
	// A real joiner still connects to the peer and is identified.
	PeerEnd &j = Add();
	ASSERT_TRUE( j.Open( hosts[2] ) );
	ASSERT_TRUE( j.Join( "10.0.0.1" ) );
	Tick( 300 );
	ASSERT_EQ( j.peer.GetState(), NPS_IN_SESSION );
	for ( auto &e : ends ) {
		EXPECT_EQ( e->peer.GetPlayerCount(), 3u );
	}
}

// ---------------------------------------------------------------------------------------------------------------
// Admission comes from the host alone

// A joiner of a session whose list names player 2 connects to it; player 2, not the host, then claims the joiner
// was admitted at its own turn. Only the host's copy may set the joiner's first turn.
TEST_F( PeerWireTest, APlayerAdmittedFromAnyoneButTheHostIsRefused ) {
	BareEnd	 f, other;
	PeerEnd &p = Add();
	ASSERT_TRUE( f.Open( hosts[0], 4000 ) );
	ASSERT_TRUE( other.Open( hosts[2], 4000 ) );
	bare = { &f, &other };
	ASSERT_TRUE( p.Open( hosts[1] ) );
	ASSERT_TRUE( p.Join( "10.0.0.1" ) );
	Tick( 100 );
	ASSERT_TRUE( f.Got( NM_JOIN_DESCRIPTION ) );
	Q_NetAddress listed;
	listed.SetFromString( u"10.0.0.3", NA_UDP, 4000 );
	Bytes block( Q_NetAddress::UDP_WIRE_BYTES );
	ASSERT_TRUE( listed.Write( block.data(), static_cast<uint32_t>( block.size() ) ) );
	// The list names player 2 and NM_PLAYER_ADMITTED is held back, so the joiner is left waiting
	// with a connection to both ends.
	const Bytes admission[] = { session::TwoWords( NM_ADMISSION, 1, 0 ), session::Block( NM_HOST_PLAYER_DATA, {} ),
								session::Block( NM_SESSION_DATA, {} ), session::Block( NM_SESSION_NAME, Text( "s" ) ),
								session::PlayerList( { { 2, block, winsock::inet_addr( "10.0.0.3" ), 77 } } ) };
	for ( const Bytes &m : admission ) {
		ASSERT_TRUE( f.Send( m ) );
	}
	Tick( 100 );
	ASSERT_NE( other.connection, Q_ConnectionManager::INVALID_HANDLE ) << "the joiner connects to the listed player";

	// Turn 50 differs from the host's 20 below, so the final turn shows whose message was obeyed.
	ASSERT_TRUE( other.Send( session::TwoWords( NM_PLAYER_ADMITTED, 1, 50 ) ) );
	Tick( 100 );
	EXPECT_EQ( p.peer.GetPlayerState( 1 ), NPL_PENDING );
	EXPECT_EQ( p.peer.GetPlayerState( 2 ), NPL_PENDING );
	EXPECT_NE( p.peer.GetState(), NPS_IN_SESSION );

	ASSERT_TRUE( f.Send( session::TwoWords( NM_PLAYER_ADMITTED, 1, 20 ) ) );
	// Player 2 was still pending above, so its welcome is sent along with the host's admission.
	ASSERT_TRUE( other.Send( session::OneWord( NM_JOINER_WELCOME, 20 ) ) );
	Tick( 100 );
	EXPECT_EQ( p.peer.GetState(), NPS_IN_SESSION );
	EXPECT_EQ( p.peer.GetTurn(), 20u ) << "the host's turn, not the stranger's";
}

// ---------------------------------------------------------------------------------------------------------------
// Reassembled messages

TEST_F( PeerWireTest, AReassembledMessageReachesItsHandlerWholeOrNotAtAll ) {
	PeerEnd &h = Add();
	ASSERT_TRUE( h.Open( hosts[0] ) );
	ASSERT_TRUE( h.Host() );
	h.autoAccept = false;
	RawSocket raw;
	raw.Open( hosts[5], 5000 );
	uint32_t	   handle = 0;
	uint32_t	   sequence = Handshake( raw, &handle );
	// The baseline is taken after the handshake, so the connection's own packets are not mistaken
	// for a leak.
	const uint32_t used = h.pool.GetUsedCount();
	ASSERT_EQ( h.peer.GetPlayerState( 1 ), NPL_PENDING ) << "the connection is bound to a record";
	auto request = []( uint32_t n ) {
		Bytes b( n );
		for ( uint32_t i = 0; i < n; i++ ) {
			// The values run 1, 8, 15 and so on modulo 256 and repeat only after 256 bytes, so a
			// lost or swapped piece changes the comparison.
			b[i] = static_cast<uint8_t>( i * 7 + 1 );
		}
		return b;
	};
	// The dropped message comes first, so the two that follow also show that the connection still
	// works after a drop.
	const struct {
		const char *name;
		uint32_t	requestBytes;
		uint32_t	piece;
		bool		handled;
	} cases[] = {
		{ "longer than a pool packet: dropped", 1100, 400, false },
		{ "three pieces", 300, 120, true },
		{ "the header split across two pieces", 30, 20, true },
	};
	for ( const auto &c : cases ) {
		SCOPED_TRACE( c.name );
		// Cleared so that the count of events below belongs to this case alone.
		h.events.clear();
		const Bytes				 m = session::JoinDescription( {}, request( c.requestBytes ) );
		const std::vector<Bytes> pieces = transport::Fragments( handle, sequence, m, c.piece );
		ASSERT_GE( pieces.size(), 2u );
		// Each piece uses one sequence number, also when the message is dropped: three pieces
		// starting at 100 leave 103 for the next case.
		sequence += static_cast<uint32_t>( pieces.size() );
		for ( const Bytes &b : pieces ) {
			raw.Send( b, "10.0.0.1", 4000 );
		}
		Run( 100 );
		EXPECT_EQ( h.Of( 16 ).size(), c.handled ? 1u : 0u );
		if ( c.handled ) {
			uint32_t			 n = 0;
			const uint8_t *const bytes = h.peer.GetJoinRequest( 1, &n );
			ASSERT_NE( bytes, nullptr );
			EXPECT_EQ( Bytes( bytes, bytes + n ), request( c.requestBytes ) );
		}
		EXPECT_EQ( h.pool.GetUsedCount(), used ) << "the pool is whole";
	}
}

} // namespace
