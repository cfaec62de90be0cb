#include "net/Q_ConnectionManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/net/VirtualNetwork.h"
#include "platform/win/Clock.h"
#include "platform/win/Thread.h"
#include "tools/TransportPackets.h"

using transport::Bytes;

namespace {

uint32_t Get16( const Bytes &b, size_t at ) {
	return static_cast<uint32_t>( b[at] ) | ( static_cast<uint32_t>( b[at + 1] ) << 8 );
}

uint32_t Get32( const Bytes &b, size_t at ) {
	return Get16( b, at ) | ( Get16( b, at + 2 ) << 16 );
}

winsock::sockaddr_in Address( const char *host, uint32_t port ) {
	winsock::sockaddr_in a{};
	a.sin_family = winsock::AF_INET;
	a.sin_port = winsock::htons( static_cast<winsock::u_short>( port ) );
	a.sin_addr.s_addr = winsock::inet_addr( host );
	return a;
}

Q_NetAddress NetAddress( const char16_t *host, uint32_t port ) {
	Q_NetAddress a;
	a.SetFromString( host, NA_UDP, port );
	return a;
}

std::string Text( Q_PacketPool &pool, Q_PacketHandle packet ) {
	std::string out( packet->data->length, '\0' );
	pool.CopyOut( packet, out.data(), static_cast<uint32_t>( out.size() ) );
	return out;
}

// One manager with its pool, recording its events and the messages it received.
struct Endpoint {
	Q_PacketPool								   pool;
	Q_ConnectionManager							   manager;
	std::vector<Q_TransportEvent>				   events;
	std::map<uint32_t, std::vector<Bytes>>		   received;
	std::vector<Bytes>							   connectionless;
	std::function<void( uint32_t, const Bytes & )> onMessage;

	static void OnEvent( const Q_TransportEvent &e, void *context ) {
		Endpoint *const self = static_cast<Endpoint *>( context );
		self->events.push_back( e );
		if ( e.type == TE_RECEIVED ) {
			const Q_PacketHandle p = self->manager.Receive( e.handle, e.data );
			ASSERT_NE( p, nullptr );
			const std::string t = Text( self->pool, p );
			self->pool.Free( p );
			const Bytes b( t.begin(), t.end() );
			if ( self->onMessage ) {
				self->onMessage( e.handle, b );
			} else {
				self->received[e.handle].push_back( b );
			}
		} else if ( e.type == TE_CONNECTIONLESS_RECEIVED ) {
			const Q_PacketHandle p = self->manager.ReceiveConnectionless( e.data );
			ASSERT_NE( p, nullptr );
			const std::string t = Text( self->pool, p );
			self->pool.Free( p );
			self->connectionless.push_back( Bytes( t.begin(), t.end() ) );
		}
	}

	bool Open( int host, uint32_t port, Q_TransportSettings s, uint32_t packets = 1024, uint32_t capacity = 512,
			   Q_WorkerThread *worker = nullptr ) {
		pool.Init( capacity, packets, 0 );
		winsock::SetCurrentVirtualHost( host );
		s.socketKind = NA_UDP;
		s.port = port;
		if ( !manager.Init( s, &pool, worker ) ) {
			return false;
		}
		for ( uint32_t t = 0; t < TE_COUNT; t++ ) {
			manager.SetEventCallback( t, &OnEvent, this );
		}
		return true;
	}

	std::vector<Q_TransportEvent> Of( uint32_t type ) const {
		std::vector<Q_TransportEvent> out;
		for ( const Q_TransportEvent &e : events ) {
			if ( e.type == type ) {
				out.push_back( e );
			}
		}
		return out;
	}

	uint32_t State( uint32_t handle ) {
		Q_PumperConnection *const c = manager.GetConnection( handle );
		return c != nullptr ? c->GetState() : 0;
	}
};

// A bare socket that speaks the wire format by hand.
struct RawPeer {
	winsock::SOCKET socket = winsock::INVALID_SOCKET;
	uint32_t		port = 0;

	void Open( int host, uint32_t p ) {
		winsock::SetCurrentVirtualHost( host );
		port = p;
		socket = winsock::socket( winsock::AF_INET, winsock::SOCK_DGRAM, winsock::IPPROTO_UDP );
		const winsock::sockaddr_in any = Address( "0.0.0.0", p );
		ASSERT_EQ( winsock::bind( socket, reinterpret_cast<const winsock::sockaddr *>( &any ), sizeof( any ) ), 0 );
		winsock::u_long on = 1;
		winsock::ioctlsocket( socket, winsock::FIONBIO, &on );
	}
	~RawPeer() {
		if ( socket != winsock::INVALID_SOCKET ) {
			winsock::closesocket( socket );
		}
	}
	void Send( const Bytes &b, const char *host, uint32_t to ) {
		const winsock::sockaddr_in a = Address( host, to );
		winsock::sendto( socket, reinterpret_cast<const char *>( b.data() ), static_cast<int>( b.size() ), 0,
						 reinterpret_cast<const winsock::sockaddr *>( &a ), sizeof( a ) );
	}
	std::vector<Bytes> Drain() {
		std::vector<Bytes> out;
		char			   buffer[2048];
		for ( ;; ) {
			winsock::sockaddr from{};
			int				  length = sizeof( from );
			const int		  n = winsock::recvfrom( socket, buffer, sizeof( buffer ), 0, &from, &length );
			if ( n < 0 ) {
				return out;
			}
			out.push_back( Bytes( buffer, buffer + n ) );
		}
	}
};

std::vector<Bytes> OfType( const std::vector<Bytes> &all, uint8_t type ) {
	std::vector<Bytes> out;
	for ( const Bytes &b : all ) {
		if ( !b.empty() && b[0] == type ) {
			out.push_back( b );
		}
	}
	return out;
}

// Hosts alpha 10.0.0.1 and beta 10.0.0.2 on the virtual network and clock.
class TransportTest : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE( WinsockStartup() );
		win::UseVirtualClock( 1000000000ll );
		winsock::UseVirtualNetwork( 11 );
		alpha = winsock::AddVirtualHost( "alpha", winsock::inet_addr( "10.0.0.1" ) );
		beta = winsock::AddVirtualHost( "beta", winsock::inet_addr( "10.0.0.2" ) );
	}
	void TearDown() override {
		winsock::UseRealNetwork();
		win::UseRealClock();
	}

	// Advances the clock in steps, ticking every endpoint after each.
	void Run( std::vector<Endpoint *> endpoints, uint32_t ms, uint32_t step = 5 ) {
		for ( uint32_t t = 0; t < ms; t += step ) {
			win::AdvanceVirtualClock( static_cast<int64_t>( step ) * 1000000 );
			for ( Endpoint *e : endpoints ) {
				e->manager.Tick( true );
			}
		}
	}

	// A raw peer on beta:5000 connects to the endpoint on alpha:4000 by hand.
	struct Link {
		uint32_t handle = 0;   // the endpoint's handle of the connection
		uint32_t id = 0;	   // the endpoint's connection id
		uint32_t nonce = 0;	   // the endpoint's nonce
		uint32_t sequence = 0; // the sequence the endpoint expects first from the peer
		uint32_t peerSequence = 0;
		uint32_t window = 0; // the receive window the endpoint announced
	};
	Link Handshake( Endpoint &e, RawPeer &raw, uint32_t peerHandle, uint32_t peerId, uint32_t peerMax = 256,
					uint32_t window = 144, uint32_t peerSequence = 100 ) {
		Link l;
		// The request goes twice, so the endpoint's reply does too: its handshake gives it no round-trip sample and
		// it keeps the initial estimate the settings give.
		raw.Send( transport::Request( 2, peerHandle, peerId ), "10.0.0.1", 4000 );
		raw.Send( transport::Request( 2, peerHandle, peerId ), "10.0.0.1", 4000 );
		Run( { &e }, 20 );
		const std::vector<Bytes> replies = OfType( raw.Drain(), PT_REPLY );
		EXPECT_EQ( replies.size(), 2u );
		if ( replies.empty() ) {
			return l;
		}
		l.handle = Get32( replies[0], 9 );
		l.id = Get32( replies[0], 13 );
		l.peerSequence = peerSequence;
		raw.Send( transport::Confirm( PT_CONFIRM, l.handle, l.id, l.peerSequence, 777, peerMax, window ), "10.0.0.1", 4000 );
		Run( { &e }, 20 );
		const std::vector<Bytes> confirms = OfType( raw.Drain(), PT_CONFIRM_REPLY );
		EXPECT_EQ( confirms.size(), 1u );
		if ( confirms.empty() ) {
			return l;
		}
		l.sequence = Get16( confirms[0], 9 );
		l.nonce = Get32( confirms[0], 11 );
		l.window = Get32( confirms[0], 19 );
		return l;
	}

	int alpha = -1;
	int beta = -1;
};

Q_TransportSettings Defaults() {
	Q_TransportSettings s;
	s.connectTimeout = 10000;
	s.resendInterval = 2000;
	return s;
}

Bytes Message( uint32_t k, uint32_t salt, uint32_t limit ) {
	const uint32_t length = 1 + ( k * 7919u + salt * 131u ) % limit;
	Bytes		   b( length );
	for ( uint32_t i = 0; i < length; i++ ) {
		b[i] = static_cast<uint8_t>( k * 31u + salt * 7u + i + ( k >> 8 ) );
	}
	return b;
}

// ---------------------------------------------------------------------------------------------------------------
// Handshake and close

TEST_F( TransportTest, TwoManagersConnectExchangeAndCloseGracefully ) {
	Endpoint			a, b;
	Q_TransportSettings sa = Defaults(), sb = Defaults();
	sa.maxMessage = 300; // the smaller maximum wins on both ends
	ASSERT_TRUE( a.Open( alpha, 4000, sa ) );
	ASSERT_TRUE( b.Open( beta, 4000, sb ) );
	uint32_t handle = 0;
	ASSERT_TRUE( b.manager.Connect( &handle, NetAddress( u"10.0.0.1", 4000 ) ) );
	Run( { &a, &b }, 100 );
	ASSERT_EQ( b.Of( TE_CONNECTED ).size(), 1u );
	ASSERT_EQ( a.Of( TE_CONNECTED ).size(), 1u );
	EXPECT_EQ( b.Of( TE_CONNECTED )[0].data, 256u );
	EXPECT_EQ( a.Of( TE_CONNECTED )[0].data, 256u );
	const uint32_t ah = a.Of( TE_CONNECTED )[0].handle;
	EXPECT_TRUE( b.manager.IsConnected( handle ) );
	EXPECT_FALSE( b.manager.SendBytes( handle, std::string( 257, 'x' ).data(), 257, true ) );

	for ( uint32_t k = 0; k < 50; k++ ) {
		const Bytes m = Message( k, 1, 256 );
		ASSERT_TRUE( b.manager.SendBytes( handle, m.data(), static_cast<uint32_t>( m.size() ), k % 5 != 0 ) );
		const Bytes r = Message( k, 2, 256 );
		ASSERT_TRUE( a.manager.SendBytes( ah, r.data(), static_cast<uint32_t>( r.size() ), true ) );
	}
	Run( { &a, &b }, 200 );
	ASSERT_EQ( a.received[ah].size(), 50u );
	ASSERT_EQ( b.received[handle].size(), 50u );
	for ( uint32_t k = 0; k < 50; k++ ) {
		EXPECT_EQ( a.received[ah][k], Message( k, 1, 256 ) ) << k;
		EXPECT_EQ( b.received[handle][k], Message( k, 2, 256 ) ) << k;
	}
	EXPECT_EQ( b.manager.GetUnackedCount( handle ), 0u );
	EXPECT_LT( b.manager.GetLatency( handle ), 200u );

	b.manager.Disconnect( 42, handle, true );
	Run( { &a, &b }, 100 );
	ASSERT_EQ( b.Of( TE_DISCONNECTED ).size(), 1u );
	EXPECT_EQ( b.Of( TE_DISCONNECTED )[0].data, uint32_t( DR_CLOSED_HERE ) );
	EXPECT_EQ( b.Of( TE_DISCONNECTED )[0].extra, 42u );
	ASSERT_EQ( a.Of( TE_DISCONNECTED ).size(), 1u );
	EXPECT_EQ( a.Of( TE_DISCONNECTED )[0].data, uint32_t( DR_CLOSED_THERE ) );
	EXPECT_EQ( a.Of( TE_DISCONNECTED )[0].extra, 42u );
	EXPECT_EQ( a.manager.GetActiveCount(), 0u );
	EXPECT_EQ( b.manager.GetActiveCount(), 0u );
	// Only the posted receives still hold packets.
	EXPECT_EQ( a.pool.GetUsedCount(), a.manager.GetPostedCount() );
	EXPECT_EQ( b.pool.GetUsedCount(), b.manager.GetPostedCount() );
}

TEST_F( TransportTest, ReplierAnswersARepeatedConfirmOnlyWithAnotherConfirmReply ) {
	Endpoint a;
	ASSERT_TRUE( a.Open( alpha, 4000, Defaults() ) );
	RawPeer raw;
	raw.Open( beta, 5000 );
	const Link l = Handshake( a, raw, 0x10001, 55 );
	ASSERT_EQ( a.Of( TE_CONNECTED ).size(), 1u );
	EXPECT_EQ( a.Of( TE_CONNECTED )[0].handle, l.handle );
	// The type-6 answer was lost: the requester confirms again.
	raw.Send( transport::Confirm( PT_CONFIRM, l.handle, l.id, 100, 777, 256, 144 ), "10.0.0.1", 4000 );
	Run( { &a }, 20 );
	EXPECT_EQ( OfType( raw.Drain(), PT_CONFIRM_REPLY ).size(), 1u );
	EXPECT_EQ( a.Of( TE_CONNECTED ).size(), 1u );
	// A repeated request of the same requester is ignored once connected.
	raw.Send( transport::Request( 2, 0x10001, 55 ), "10.0.0.1", 4000 );
	Run( { &a }, 20 );
	EXPECT_TRUE( raw.Drain().empty() );
	EXPECT_EQ( a.manager.GetActiveCount(), 1u );
}

TEST_F( TransportTest, RequesterHandshakeTable ) {
	// The endpoint on beta connects to raw peers on alpha.
	struct Case {
		const char *what;
		bool		replyFromOtherPort;
		bool		answerConfirm;
	};
	const Case cases[] = {
		{ "reply from another port is dropped, then the time-out sends three aborts", true, false },
		{ "confirm unanswered: resent on the time-out, then answered once", false, true },
	};
	for ( const Case &c : cases ) {
		Endpoint b;
		ASSERT_TRUE( b.Open( beta, 4000, Defaults() ) ) << c.what;
		RawPeer raw, other;
		raw.Open( alpha, 5000 );
		other.Open( alpha, 5001 );
		uint32_t handle = 0;
		ASSERT_TRUE( b.manager.Connect( &handle, NetAddress( u"10.0.0.1", 5000 ) ) );
		Run( { &b }, 20 );
		const std::vector<Bytes> requests = OfType( raw.Drain(), PT_REQUEST );
		ASSERT_EQ( requests.size(), 1u ) << c.what;
		const uint32_t bh = Get32( requests[0], 5 ), bid = Get32( requests[0], 9 );
		EXPECT_EQ( bh, handle );
		RawPeer &replier = c.replyFromOtherPort ? other : raw;
		replier.Send( transport::Reply( bh, bid, 0x20002, 99 ), "10.0.0.2", 4000 );
		Run( { &b }, 20 );
		if ( c.replyFromOtherPort ) {
			EXPECT_EQ( b.State( handle ), uint32_t( PC_CONNECTING ) ) << c.what;
			Run( { &b }, 10500 );
			const std::vector<Bytes> all = raw.Drain();
			// resent after 250, 500, 1000 and then every 2000 ms (the first at 0 was drained above)
			EXPECT_EQ( OfType( all, PT_REQUEST ).size(), 7u ) << c.what;
			EXPECT_EQ( OfType( all, PT_ABORT ).size(), 3u ) << c.what;
			ASSERT_EQ( b.Of( TE_DISCONNECTED ).size(), 1u );
			EXPECT_EQ( b.Of( TE_DISCONNECTED )[0].data, uint32_t( DR_TIMED_OUT ) );
			EXPECT_TRUE( b.Of( TE_CONNECTED ).empty() );
			continue;
		}
		EXPECT_EQ( b.State( handle ), uint32_t( PC_CONFIRMING ) ) << c.what;
		EXPECT_EQ( OfType( raw.Drain(), PT_CONFIRM ).size(), 1u );
		Run( { &b }, 100 );
		const std::vector<Bytes> again = OfType( raw.Drain(), PT_CONFIRM );
		ASSERT_EQ( again.size(), 1u ) << c.what << ": resent on the time-out of the handshake's round trip (25 ms)";
		EXPECT_EQ( Get32( again[0], 1 ), 0x20002u );
		EXPECT_EQ( Get32( again[0], 5 ), 99u );
		const Bytes six = transport::Confirm( PT_CONFIRM_REPLY, bh, bid, 300, 888, 200, 144 );
		raw.Send( six, "10.0.0.2", 4000 );
		raw.Send( six, "10.0.0.2", 4000 );
		Run( { &b }, 20 );
		ASSERT_EQ( b.Of( TE_CONNECTED ).size(), 1u ) << c.what;
		EXPECT_EQ( b.Of( TE_CONNECTED )[0].data, 200u );
		// The first reliable message carries the replier's announced sequence.
		ASSERT_TRUE( b.manager.SendBytes( handle, "hi", 2, true ) );
		Run( { &b }, 10 );
		const std::vector<Bytes> data = OfType( raw.Drain(), PT_RELIABLE );
		ASSERT_EQ( data.size(), 1u );
		EXPECT_EQ( Get16( data[0], 5 ), 300u );
		EXPECT_EQ( data[0], transport::Sequenced( PT_RELIABLE, 0x20002, 300, Bytes{ 'h', 'i' } ) );
	}
}

// The times at which the raw peer receives packets of one type, ticking in 5 ms steps for the given time.
std::vector<uint32_t> ArrivalTimes( RawPeer &raw, uint8_t type, uint32_t ms, const std::function<void( uint32_t )> &run ) {
	std::vector<uint32_t> times;
	for ( uint32_t t = 0; t < ms; t += 5 ) {
		run( 5 );
		if ( !OfType( raw.Drain(), type ).empty() ) {
			times.push_back( t + 5 );
		}
	}
	return times;
}

TEST_F( TransportTest, HandshakeAndClosePacketsGoAgainOnTheRoundTripTimeOutDoublingToTheResendInterval ) {
	// A request nobody answers, a confirm nobody answers (the game's settings: 400 ms first estimate, 12 s
	// interval, 60 s connect time-out) and a close nobody answers: each waits the time-out, then twice that, up to
	// the interval. They used to wait the whole interval before each resend (12 s per lost handshake datagram in
	// the game) and to repeat the close at every tick (tens of thousands in 12 s).
	// A confirm whose request was answered at once waits the time-out of that round trip (10 ms: 10 + 4 x 6).
	struct Case {
		const char			 *what;
		uint8_t				  type;
		uint32_t			  roundTrip, interval, watch;
		std::vector<uint32_t> gaps;		// between the sends, the first at the start
		uint32_t			  requests; // a confirm: the requests sent before the raw peer replies
	};
	const Case cases[] = {
		{ "request, defaults", PT_REQUEST, 250, 2000, 8000, { 250, 500, 1000, 2000, 2000, 2000 }, 1 },
		{ "request, the game's", PT_REQUEST, 400, 12000, 30000, { 400, 800, 1600, 3200, 6400, 12000 }, 1 },
		{ "confirm, the game's, the request went twice", PT_CONFIRM, 400, 12000, 30000, { 400, 800, 1600, 3200, 6400, 12000 }, 2 },
		{ "confirm, the game's, the request answered at once", PT_CONFIRM, 400, 12000, 30000, { 34, 68, 136, 272, 544, 1088, 2176, 4352, 8704, 12000 }, 1 },
		{ "close, the game's", PT_DISCONNECT, 400, 12000, 13000, { 400, 800, 1600, 3200 }, 1 },
	};
	for ( const Case &c : cases ) {
		Endpoint			b;
		Q_TransportSettings s = Defaults();
		s.initialRoundTrip = c.roundTrip;
		s.resendInterval = c.interval;
		s.connectTimeout = 60000;
		const bool close = c.type == PT_DISCONNECT; // the raw peer connects to the endpoint, which closes
		ASSERT_TRUE( b.Open( close ? alpha : beta, 4000, s ) ) << c.what;
		RawPeer raw;
		raw.Open( close ? beta : alpha, 5000 );
		uint32_t			  handle = 0;
		std::vector<uint32_t> times;
		const auto			  run = [this, &b]( uint32_t ms ) { Run( { &b }, ms ); };
		if ( close ) {
			const Link l = Handshake( b, raw, 0x10001, 55 );
			ASSERT_EQ( b.Of( TE_CONNECTED ).size(), 1u ) << c.what;
			handle = l.handle;
			b.manager.Disconnect( 3, handle, true );
			times = ArrivalTimes( raw, c.type, c.watch, run );
			ASSERT_EQ( b.Of( TE_DISCONNECTED ).size(), 1u ) << c.what << ": ends after the interval";
		} else {
			ASSERT_TRUE( b.manager.Connect( &handle, NetAddress( u"10.0.0.1", 5000 ) ) );
			if ( c.type == PT_CONFIRM ) {
				Run( { &b }, 5 + ( c.requests - 1 ) * c.roundTrip );
				const std::vector<Bytes> requests = OfType( raw.Drain(), PT_REQUEST );
				ASSERT_EQ( requests.size(), c.requests ) << c.what;
				raw.Send( transport::Reply( Get32( requests[0], 5 ), Get32( requests[0], 9 ), 0x20002, 99 ), "10.0.0.2", 4000 );
			}
			times = ArrivalTimes( raw, c.type, c.watch, run );
		}
		ASSERT_EQ( times.size(), c.gaps.size() + 1 ) << c.what;
		for ( size_t i = 0; i < c.gaps.size(); i++ ) {
			const uint32_t gap = times[i + 1] - times[i];
			// a tick of 5 ms either way: the first request goes out before the first tick
			EXPECT_GE( gap + 5, c.gaps[i] ) << c.what << " " << i;
			EXPECT_LE( gap, c.gaps[i] + 10 ) << c.what << " " << i;
		}
	}
}

TEST_F( TransportTest, CloseTable ) {
	// Stale close packets are dropped; an unanswered close gives up, with or without data queued.
	for ( const bool withData : { false, true } ) {
		Endpoint			a;
		Q_TransportSettings s = Defaults();
		s.slotCount = 1;
		ASSERT_TRUE( a.Open( alpha, 4000, s ) );
		RawPeer raw;
		raw.Open( beta, 5000 );
		const Link first = Handshake( a, raw, 1, 1 );
		raw.Send( transport::Close( PT_ABORT, first.handle, first.nonce, 5, 3 ), "10.0.0.1", 4000 );
		Run( { &a }, 20 );
		ASSERT_EQ( a.Of( TE_DISCONNECTED ).size(), 1u );
		EXPECT_EQ( a.Of( TE_DISCONNECTED )[0].data, uint32_t( DR_ABORTED_THERE ) );
		EXPECT_EQ( a.Of( TE_DISCONNECTED )[0].extra, 3u );
		const Link second = Handshake( a, raw, 2, 2 );
		ASSERT_NE( second.handle, first.handle );
		EXPECT_EQ( second.handle & 0xFFFF, first.handle & 0xFFFF );
		// The old connection's nonce, and the old handle, are both ignored.
		raw.Send( transport::Close( PT_DISCONNECT, second.handle, first.nonce == second.nonce ? first.nonce + 1 : first.nonce, 7, 0 ),
				  "10.0.0.1", 4000 );
		raw.Send( transport::Close( PT_DISCONNECT, first.handle, second.nonce, 7, 0 ), "10.0.0.1", 4000 );
		Run( { &a }, 20 );
		EXPECT_TRUE( a.manager.IsConnected( second.handle ) );
		EXPECT_FALSE( a.manager.IsConnected( first.handle ) );
		// A stale handle acts on nothing.
		EXPECT_FALSE( a.manager.SendBytes( first.handle, "x", 1, true ) );
		EXPECT_EQ( a.manager.Receive( first.handle, 0 ), nullptr );
		EXPECT_EQ( a.manager.GetLatency( first.handle ), 0xFFFFFFFFu );
		EXPECT_EQ( a.manager.GetUnackedCount( first.handle ), 0xFFFFFFFFu );
		raw.Drain();

		if ( withData ) {
			ASSERT_TRUE( a.manager.SendBytes( second.handle, "queued", 6, true ) );
		}
		a.manager.Disconnect( 9, second.handle, true );
		// With data queued the limit is 60 s; with everything acknowledged, type 7 is repeated for the resend
		// interval only, since the other end answers once and a lost type 8 is never sent again.
		const uint32_t limit = withData ? 60000u : s.resendInterval;
		Run( { &a }, limit - 1000, 50 );
		EXPECT_EQ( a.Of( TE_DISCONNECTED ).size(), 1u ) << withData;
		const std::vector<Bytes> all = raw.Drain();
		EXPECT_EQ( OfType( all, PT_DISCONNECT ).empty(), withData );
		if ( !withData ) {
			// in the first second: at the close and after 250 and 500 ms, paced on the time-out, not one at every tick
			EXPECT_EQ( OfType( all, PT_DISCONNECT ).size(), 3u );
		}
		Run( { &a }, 1200, 50 );
		ASSERT_EQ( a.Of( TE_DISCONNECTED ).size(), 2u ) << withData;
		EXPECT_EQ( a.Of( TE_DISCONNECTED )[1].data, uint32_t( DR_CLOSED_HERE ) );
		EXPECT_EQ( a.Of( TE_DISCONNECTED )[1].extra, 9u );
		EXPECT_EQ( a.manager.GetActiveCount(), 0u );
		EXPECT_EQ( a.pool.GetUsedCount(), a.manager.GetPostedCount() );
	}
}

TEST_F( TransportTest, CloseFromTheOtherEndIsAcknowledged ) {
	Endpoint a;
	ASSERT_TRUE( a.Open( alpha, 4000, Defaults() ) );
	RawPeer raw;
	raw.Open( beta, 5000 );
	const Link l = Handshake( a, raw, 7, 7 );
	raw.Send( transport::Close( PT_DISCONNECT, l.handle, l.nonce, 7, 12 ), "10.0.0.1", 4000 );
	Run( { &a }, 20 );
	const std::vector<Bytes> acks = OfType( raw.Drain(), PT_DISCONNECT_ACK );
	ASSERT_EQ( acks.size(), 1u );
	EXPECT_EQ( acks[0], transport::CloseAck( 7, 777 ) );
	ASSERT_EQ( a.Of( TE_DISCONNECTED ).size(), 1u );
	EXPECT_EQ( a.Of( TE_DISCONNECTED )[0].data, uint32_t( DR_CLOSED_THERE ) );
	EXPECT_EQ( a.Of( TE_DISCONNECTED )[0].extra, 12u );
}

// The game's times (400 ms first estimate, 12 s interval). A request nobody answers goes again after the first
// estimate, or, when this end has timed another link, after that link's shorter time-out (the handshake's 15 ms
// with 5 ms ticks: 15 + 4 x 8), doubling from there.
TEST_F( TransportTest, ARequestWaitsTheTimeOutOfALinkAlreadyTimed ) {
	for ( const bool heard : { false, true } ) {
		winsock::UseVirtualNetwork( 11 );
		alpha = winsock::AddVirtualHost( "alpha", winsock::inet_addr( "10.0.0.1" ) );
		beta = winsock::AddVirtualHost( "beta", winsock::inet_addr( "10.0.0.2" ) );
		const int			   gamma = winsock::AddVirtualHost( "gamma", winsock::inet_addr( "10.0.0.3" ) );
		winsock::VirtualFaults f;
		f.baseDelayUs = 1000;
		winsock::SetVirtualFaults( f );
		Endpoint			a, b;
		Q_TransportSettings s = Defaults();
		s.initialRoundTrip = 400;
		s.resendInterval = 12000;
		ASSERT_TRUE( a.Open( alpha, 4000, s ) );
		ASSERT_TRUE( b.Open( beta, 4000, s ) );
		RawPeer silent;
		silent.Open( gamma, 5000 );
		uint32_t ha = 0, hc = 0;
		if ( heard ) {
			ASSERT_TRUE( b.manager.Connect( &ha, NetAddress( u"10.0.0.1", 4000 ) ) );
			Run( { &a, &b }, 100 );
			ASSERT_TRUE( b.manager.IsConnected( ha ) );
			ASSERT_EQ( b.manager.GetConnection( ha )->GetRetransmitTimeout(), 47u );
		}
		ASSERT_TRUE( b.manager.Connect( &hc, NetAddress( u"10.0.0.3", 5000 ) ) );
		const std::vector<uint32_t> times =
			ArrivalTimes( silent, PT_REQUEST, 1300, [&]( uint32_t ms ) { Run( { &a, &b }, ms ); } );
		ASSERT_GE( times.size(), 3u ) << heard;
		const uint32_t wait = heard ? 47 : 400;
		EXPECT_GE( times[1] - times[0] + 5, wait ) << heard;
		EXPECT_LE( times[1] - times[0], wait + 10 ) << heard;
		EXPECT_GE( times[2] - times[1] + 5, 2 * wait ) << heard << ": doubled";
		EXPECT_LE( times[2] - times[1], 2 * wait + 10 ) << heard << ": doubled";
	}
}

// The raw peer connects to the endpoint (400 ms first estimate) and then stays silent. The endpoint's reply goes
// again on its own time-out, doubling, without a repeated request. Once connected on the raw peer's confirm, its
// type 6 goes again on the time-out while its data waits unacknowledged and nothing came from the raw peer (an end
// whose type 6 was lost drops data until one comes); not while nothing is unacknowledged, nor once the raw peer
// was heard.
TEST_F( TransportTest, AnAccepterRepeatsItsAnswersUntilTheRequesterIsHeard ) {
	Endpoint			a;
	Q_TransportSettings s = Defaults();
	s.initialRoundTrip = 400;
	s.resendInterval = 12000;
	s.connectTimeout = 60000;
	ASSERT_TRUE( a.Open( alpha, 4000, s ) );
	RawPeer raw;
	raw.Open( beta, 5000 );
	const auto run = [&]( uint32_t ms ) { Run( { &a }, ms ); };
	raw.Send( transport::Request( 2, 0x10001, 55 ), "10.0.0.1", 4000 );
	Run( { &a }, 5 );
	const std::vector<Bytes> first = OfType( raw.Drain(), PT_REPLY );
	ASSERT_EQ( first.size(), 1u );
	const std::vector<uint32_t> replies = ArrivalTimes( raw, PT_REPLY, 1300, run );
	ASSERT_EQ( replies.size(), 2u ) << "after 400 and 800 more";
	EXPECT_NEAR( replies[0], 400.0, 10.0 );
	EXPECT_NEAR( replies[1] - replies[0], 800.0, 10.0 );

	const uint32_t handle = Get32( first[0], 9 ), id = Get32( first[0], 13 );
	raw.Send( transport::Confirm( PT_CONFIRM, handle, id, 100, 777, 256, 144 ), "10.0.0.1", 4000 );
	Run( { &a }, 5 );
	ASSERT_EQ( OfType( raw.Drain(), PT_CONFIRM_REPLY ).size(), 1u );
	ASSERT_TRUE( a.manager.IsConnected( handle ) );
	EXPECT_TRUE( ArrivalTimes( raw, PT_CONFIRM_REPLY, 1000, run ).empty() ) << "nothing unacknowledged";

	ASSERT_TRUE( a.manager.SendBytes( handle, "x", 1, true ) );
	std::vector<Bytes>	  data;
	std::vector<uint32_t> sixes;
	for ( uint32_t t = 5; t <= 1300; t += 5 ) {
		Run( { &a }, 5 );
		const std::vector<Bytes> all = raw.Drain();
		for ( const Bytes &b : OfType( all, PT_RELIABLE ) ) {
			data.push_back( b );
		}
		if ( !OfType( all, PT_CONFIRM_REPLY ).empty() ) {
			sixes.push_back( t );
		}
	}
	ASSERT_FALSE( data.empty() );
	ASSERT_EQ( sixes.size(), 2u ) << "the data's time-out, then twice it";
	EXPECT_NEAR( sixes[0], 400.0, 10.0 );
	EXPECT_NEAR( sixes[1] - sixes[0], 800.0, 10.0 );
	// Heard: the acknowledgement ends the repeats.
	raw.Send( transport::Acks( handle, { static_cast<uint16_t>( Get16( data[0], 5 ) ) } ), "10.0.0.1", 4000 );
	Run( { &a }, 5 );
	ASSERT_TRUE( a.manager.SendBytes( handle, "y", 1, true ) );
	EXPECT_TRUE( ArrivalTimes( raw, PT_CONFIRM_REPLY, 3000, run ).empty() );
}

// Two managers with the game's 400 ms first estimate on a 1 ms link. A handshake packet sent once and answered
// is the connection's first round trip: it replaces the first estimate at that end (with 5 ms ticks 15 ms at the
// requester, time-out 15 + 4 x 8, and 10 ms at the accepter, 10 + 4 x 6), so a lost first message goes again after
// tens of milliseconds, not after the estimate. An end whose handshake packet went twice cannot tell which copy was
// answered and keeps the estimate.
TEST_F( TransportTest, ANewConnectionTimesItsResendsFromItsHandshake ) {
	struct Case {
		const char *what;
		uint32_t	partitionMs; // both ways from the connect
		uint32_t	requesterTimeout, accepterTimeout;
	};
	const Case cases[] = {
		{ "handshake answered at once", 0, 47, 34 },
		{ "the first request lost", 50, 400, 34 },
	};
	for ( const Case &c : cases ) {
		winsock::UseVirtualNetwork( 11 );
		alpha = winsock::AddVirtualHost( "alpha", winsock::inet_addr( "10.0.0.1" ) );
		beta = winsock::AddVirtualHost( "beta", winsock::inet_addr( "10.0.0.2" ) );
		winsock::VirtualFaults f;
		f.baseDelayUs = 1000;
		winsock::SetVirtualFaults( f );
		const auto cut = [&]( uint32_t ms ) {
			const int64_t now = static_cast<int64_t>( win::GetTickCount() ) * 1000000ll;
			winsock::AddVirtualPartition( winsock::inet_addr( "10.0.0.1" ), winsock::inet_addr( "10.0.0.2" ), now,
										  now + static_cast<int64_t>( ms ) * 1000000ll );
		};
		Endpoint			a, b;
		Q_TransportSettings s = Defaults();
		s.initialRoundTrip = 400;
		s.resendInterval = 12000;
		ASSERT_TRUE( a.Open( alpha, 4000, s ) );
		ASSERT_TRUE( b.Open( beta, 4000, s ) );
		if ( c.partitionMs != 0 ) {
			cut( c.partitionMs );
		}
		uint32_t hb = 0;
		ASSERT_TRUE( b.manager.Connect( &hb, NetAddress( u"10.0.0.1", 4000 ) ) );
		Run( { &a, &b }, 500 );
		ASSERT_EQ( a.Of( TE_CONNECTED ).size(), 1u ) << c.what;
		ASSERT_EQ( b.Of( TE_CONNECTED ).size(), 1u ) << c.what;
		const uint32_t ha = a.Of( TE_CONNECTED )[0].handle;
		for ( const bool requester : { true, false } ) {
			Endpoint	  &from = requester ? b : a;
			Endpoint	  &to = requester ? a : b;
			const uint32_t handle = requester ? hb : ha, there = requester ? ha : hb;
			const uint32_t expected = requester ? c.requesterTimeout : c.accepterTimeout;
			const char	  *end = requester ? ", requester" : ", accepter";
			EXPECT_EQ( from.manager.GetConnection( handle )->GetRetransmitTimeout(), expected ) << c.what << end;
			// The message's first copy (sent at the next tick) is lost; the time until it arrives all the same.
			cut( 8 );
			ASSERT_TRUE( from.manager.SendBytes( handle, "first", 5, true ) );
			uint32_t arrived = 0;
			for ( uint32_t t = 5; t <= 1000 && arrived == 0; t += 5 ) {
				Run( { &a, &b }, 5 );
				arrived = to.received[there].empty() ? 0 : t;
			}
			EXPECT_GE( arrived, expected ) << c.what << end;
			EXPECT_LE( arrived, expected + 20 ) << c.what << end; // the send, the resend and the receive wait a tick
		}
	}
}

// ---------------------------------------------------------------------------------------------------------------
// Connection manager

TEST_F( TransportTest, InitChecksSettingsAndPool ) {
	struct Case {
		const char *what;
		void ( *change )( Q_TransportSettings &s );
	};
	const Case cases[] = {
		{ "message 0", []( Q_TransportSettings &s ) { s.maxMessage = 0; } },
		{ "message 65527", []( Q_TransportSettings &s ) { s.maxMessage = 65527; } },
		{ "no slots", []( Q_TransportSettings &s ) { s.slotCount = 0; } },
		{ "receives not below requests", []( Q_TransportSettings &s ) { s.receivesPosted = s.requestCount; } },
		{ "no receives", []( Q_TransportSettings &s ) { s.receivesPosted = 0; } },
		{ "connect time-out 0", []( Q_TransportSettings &s ) { s.connectTimeout = 0; } },
		{ "window 0", []( Q_TransportSettings &s ) { s.sendWindowSize = 0; } },
		{ "socket kind 5", []( Q_TransportSettings &s ) { s.socketKind = 5; } },
	};
	Q_PacketPool pool;
	pool.Init( 265, 64, 0 );
	for ( const Case &c : cases ) {
		Q_TransportSettings s;
		c.change( s );
		Q_ConnectionManager m;
		EXPECT_FALSE( m.Init( s, &pool, nullptr ) ) << c.what;
		EXPECT_EQ( m.GetState(), 0u );
	}
	Q_PacketPool small;
	small.Init( 256, 64, 0 );
	Q_ConnectionManager m;
	EXPECT_FALSE( m.Init( Q_TransportSettings(), &small, nullptr ) ) << "265 bytes are needed";
	EXPECT_FALSE( m.Init( Q_TransportSettings(), nullptr, nullptr ) );
	// Socket kind 0: loopback only.
	ASSERT_TRUE( m.Init( Q_TransportSettings(), &pool, nullptr ) );
	EXPECT_EQ( m.GetState(), 2u );
	EXPECT_FALSE( m.Init( Q_TransportSettings(), &pool, nullptr ) ) << "already open";
	uint32_t h = 0;
	EXPECT_TRUE( m.OpenLoopback( &h ) );
	EXPECT_FALSE( m.Connect( &h, NetAddress( u"10.0.0.1", 4000 ) ) );
	EXPECT_FALSE( m.SendConnectionlessBytes( 1, NetAddress( u"10.0.0.1", 4000 ), "x" ) );
	m.Shutdown();
	EXPECT_EQ( m.GetState(), 0u );
	EXPECT_EQ( pool.GetUsedCount(), 0u );
}

TEST_F( TransportTest, LoopbackDeliversBeforeSendReturns ) {
	Q_PacketPool pool;
	pool.Init( 265, 64, 0 );
	Q_ConnectionManager m;
	ASSERT_TRUE( m.Init( Q_TransportSettings(), &pool, nullptr ) );
	std::vector<Q_TransportEvent> events;
	const auto					  record = []( const Q_TransportEvent &e, void *c ) { static_cast<std::vector<Q_TransportEvent> *>( c )->push_back( e ); };
	for ( uint32_t t = 0; t < TE_COUNT; t++ ) {
		m.SetEventCallback( t, record, &events );
	}
	uint32_t h = 0;
	ASSERT_TRUE( m.OpenLoopback( &h ) );
	EXPECT_TRUE( events.empty() ) << "events wait for DrainEvents";
	ASSERT_TRUE( m.SendBytes( h, "reliable", 8, true ) );
	ASSERT_TRUE( m.SendBytes( h, "loose", 5, false ) );
	m.Enter();
	m.DrainEvents();
	m.Leave();
	ASSERT_EQ( events.size(), 3u );
	EXPECT_EQ( events[0].type, uint32_t( TE_CONNECTED ) );
	EXPECT_EQ( events[0].data, 256u );
	EXPECT_EQ( events[1].type, uint32_t( TE_RECEIVED ) );
	const Q_PacketHandle p = m.Receive( h, events[1].data );
	ASSERT_NE( p, nullptr );
	EXPECT_EQ( Text( pool, p ), "reliable" );
	pool.Free( p );
	const Q_PacketHandle q = m.Receive( h, 0 );
	ASSERT_NE( q, nullptr );
	EXPECT_EQ( Text( pool, q ), "loose" );
	pool.Free( q );
	EXPECT_EQ( m.Receive( h, 0 ), nullptr );
	m.Disconnect( 4, h, true );
	m.Enter();
	m.DrainEvents();
	m.Leave();
	ASSERT_EQ( events.size(), 4u );
	EXPECT_EQ( events[3].type, uint32_t( TE_DISCONNECTED ) );
	EXPECT_EQ( events[3].data, uint32_t( DR_CLOSED_HERE ) );
	EXPECT_FALSE( m.IsConnected( h ) );
}

TEST_F( TransportTest, ConnectRequestRulesInOrder ) {
	struct Case {
		const char *what;
		void ( *change )( Q_TransportSettings &s );
		uint32_t version;
		uint32_t port;
		bool	 fill;	 // every slot taken first
		int		 reason; // -1: accepted
	};
	const Case cases[] = {
		{ "accepted", []( Q_TransportSettings & ) {}, 2, 5000, false, -1 },
		{ "version 1 even when full", []( Q_TransportSettings & ) {}, 1, 5000, true, DR_WRONG_VERSION },
		{ "not accepting", []( Q_TransportSettings &s ) { s.acceptConnections = false; }, 2, 5000, false, DR_NOT_ACCEPTING },
		{ "wrong port", []( Q_TransportSettings &s ) { s.requiredPort = 5001; }, 2, 5000, false, DR_WRONG_PORT },
		{ "one per address", []( Q_TransportSettings &s ) { s.severalPerAddress = false; }, 2, 5000, true, DR_ADDRESS_IN_USE },
		{ "full", []( Q_TransportSettings & ) {}, 2, 5000, true, DR_NO_SLOT },
	};
	for ( const Case &c : cases ) {
		Endpoint			a;
		Q_TransportSettings s = Defaults();
		s.slotCount = 1;
		c.change( s );
		ASSERT_TRUE( a.Open( alpha, 4000, s ) ) << c.what;
		RawPeer filler, raw;
		filler.Open( beta, 5002 );
		raw.Open( beta, c.port );
		if ( c.fill ) {
			filler.Send( transport::Request( 2, 9, 9 ), "10.0.0.1", 4000 );
			Run( { &a }, 20 );
			const std::vector<Bytes> r = OfType( filler.Drain(), PT_REPLY );
			ASSERT_EQ( r.size(), 1u );
			filler.Send( transport::Confirm( PT_CONFIRM, Get32( r[0], 9 ), Get32( r[0], 13 ), 1, 1, 256, 144 ), "10.0.0.1", 4000 );
			Run( { &a }, 20 );
			ASSERT_EQ( a.Of( TE_CONNECTED ).size(), 1u ) << c.what;
		}
		raw.Send( transport::Request( c.version, 0x30003, 77 ), "10.0.0.1", 4000 );
		Run( { &a }, 20 );
		const std::vector<Bytes> all = raw.Drain();
		if ( c.reason < 0 ) {
			ASSERT_EQ( OfType( all, PT_REPLY ).size(), 1u ) << c.what;
			EXPECT_EQ( Get32( OfType( all, PT_REPLY )[0], 1 ), 0x30003u );
			EXPECT_EQ( Get32( OfType( all, PT_REPLY )[0], 5 ), 77u );
			// A repeat of the same request is answered with the reply again, not a second connection.
			raw.Send( transport::Request( 2, 0x30003, 77 ), "10.0.0.1", 4000 );
			Run( { &a }, 20 );
			EXPECT_EQ( OfType( raw.Drain(), PT_REPLY ).size(), 1u );
			EXPECT_EQ( a.manager.GetActiveCount(), 1u );
			continue;
		}
		ASSERT_EQ( all.size(), 1u ) << c.what;
		EXPECT_EQ( all[0], transport::Refusal( static_cast<uint32_t>( c.reason ), 0x30003, 77 ) ) << c.what;
	}
}

TEST_F( TransportTest, AcceptingOffDropsHalfOpenConnectionsSilently ) {
	Endpoint a;
	ASSERT_TRUE( a.Open( alpha, 4000, Defaults() ) );
	RawPeer raw;
	raw.Open( beta, 5000 );
	raw.Send( transport::Request( 2, 1, 1 ), "10.0.0.1", 4000 );
	Run( { &a }, 20 );
	const std::vector<Bytes> r = OfType( raw.Drain(), PT_REPLY );
	ASSERT_EQ( r.size(), 1u );
	EXPECT_EQ( a.manager.GetActiveCount(), 1u );
	// A newer request from the same source replaces the unconfirmed one.
	raw.Send( transport::Request( 2, 2, 2 ), "10.0.0.1", 4000 );
	Run( { &a }, 20 );
	EXPECT_EQ( OfType( raw.Drain(), PT_REPLY ).size(), 1u );
	EXPECT_EQ( a.manager.GetActiveCount(), 1u );
	a.manager.SetAccepting( false );
	EXPECT_EQ( a.manager.GetActiveCount(), 0u );
	raw.Send( transport::Confirm( PT_CONFIRM, Get32( r[0], 9 ), Get32( r[0], 13 ), 1, 1, 256, 144 ), "10.0.0.1", 4000 );
	raw.Send( transport::Request( 2, 3, 3 ), "10.0.0.1", 4000 );
	Run( { &a }, 20 );
	EXPECT_EQ( raw.Drain(), std::vector<Bytes>{ transport::Refusal( DR_NOT_ACCEPTING, 3, 3 ) } );
	EXPECT_TRUE( a.events.empty() );
}

TEST_F( TransportTest, ReservedSlotsAreNotUsedForRequests ) {
	Endpoint			a;
	Q_TransportSettings s = Defaults();
	s.slotCount = 2;
	ASSERT_TRUE( a.Open( alpha, 4000, s ) );
	ASSERT_TRUE( a.manager.ReserveSlot( Q_ConnectionManager::INVALID_HANDLE ) );
	RawPeer raw[3];
	for ( uint32_t i = 0; i < 3; i++ ) {
		raw[i].Open( beta, 5000 + i );
	}
	for ( uint32_t i = 0; i < 2; i++ ) {
		raw[i].Send( transport::Request( 2, i, i ), "10.0.0.1", 4000 );
		Run( { &a }, 20 );
	}
	EXPECT_EQ( OfType( raw[0].Drain(), PT_REPLY ).size(), 1u );
	EXPECT_EQ( raw[1].Drain(), std::vector<Bytes>{ transport::Refusal( DR_NO_SLOT, 1, 1 ) } );
	ASSERT_TRUE( a.manager.UnreserveSlot() );
	EXPECT_FALSE( a.manager.UnreserveSlot() );
	raw[2].Send( transport::Request( 2, 3, 3 ), "10.0.0.1", 4000 );
	Run( { &a }, 20 );
	EXPECT_EQ( OfType( raw[2].Drain(), PT_REPLY ).size(), 1u );
	EXPECT_EQ( a.manager.GetActiveCount(), 2u );
	EXPECT_FALSE( a.manager.ReserveSlot( Q_ConnectionManager::INVALID_HANDLE ) );
}

TEST_F( TransportTest, MalformedAndForeignDatagramsAreFreed ) {
	Endpoint a;
	ASSERT_TRUE( a.Open( alpha, 4000, Defaults() ) );
	struct Seen {
		int	  calls = 0;
		Bytes last;
	} seen;
	a.manager.SetDatagramFilter(
		[]( const uint8_t *bytes, uint32_t length, const winsock::sockaddr &, void *c ) {
			Seen *const s = static_cast<Seen *>( c );
			s->calls++;
			s->last.assign( bytes, bytes + length );
		},
		&seen );
	RawPeer raw;
	raw.Open( beta, 5000 );
	Run( { &a }, 10 );
	const uint32_t used = a.pool.GetUsedCount();
	Bytes		   request = transport::Request( 2, 1, 1 );
	const Bytes	   twelve( request.begin(), request.end() - 1 );
	Bytes		   fourteen = request;
	fourteen.push_back( 0 );
	const Bytes cases[] = {
		twelve,
		fourteen,
		transport::Sequenced( PT_RELIABLE, 9, 0, Bytes{ 1 } ), // slot 9 of 8
		transport::Acks( 0xFFFF0003, { 1 } ),
		Bytes{ 7, 1, 0 },
		Bytes{ 0, 5, 0, 1 },
		transport::Refusal( 5, 0, 0 ),
		Bytes{ 0xFD, 1, 2, 3 },
	};
	for ( const Bytes &b : cases ) {
		raw.Send( b, "10.0.0.1", 4000 );
	}
	Run( { &a }, 20 );
	EXPECT_TRUE( raw.Drain().empty() );
	EXPECT_EQ( a.pool.GetUsedCount(), used );
	EXPECT_EQ( seen.calls, 1 );
	EXPECT_EQ( seen.last, ( Bytes{ 0xFD, 1, 2, 3 } ) );
	EXPECT_EQ( a.manager.GetActiveCount(), 0u );
	// Receiving goes on.
	raw.Send( transport::Connectionless( Bytes{ 'o', 'k' } ), "10.0.0.1", 4000 );
	Run( { &a }, 10 );
	EXPECT_EQ( a.connectionless, std::vector<Bytes>{ ( Bytes{ 'o', 'k' } ) } );
	ASSERT_TRUE( a.manager.SendConnectionlessBytes( 3, NetAddress( u"10.0.0.2", 5000 ), "abc" ) );
	Run( { &a }, 10 );
	EXPECT_EQ( raw.Drain(), std::vector<Bytes>{ transport::Connectionless( Bytes{ 'a', 'b', 'c' } ) } );
}

TEST_F( TransportTest, FloodIsReadAtMostTheRequestCountPerTick ) {
	Endpoint			a;
	Q_TransportSettings s = Defaults();
	s.requestCount = 16;
	winsock::VirtualFaults f;
	f.receiveQueueLimit = 1000;
	winsock::SetVirtualFaults( f );
	ASSERT_TRUE( a.Open( alpha, 4000, s ) );
	RawPeer raw;
	raw.Open( beta, 5000 );
	for ( int i = 0; i < 100; i++ ) {
		raw.Send( Bytes{ 0xFE }, "10.0.0.1", 4000 );
	}
	int calls = 0;
	a.manager.SetDatagramFilter( []( const uint8_t *, uint32_t, const winsock::sockaddr &, void *c ) { ++*static_cast<int *>( c ); }, &calls );
	win::AdvanceVirtualClock( 1000000 );
	a.manager.Tick( true );
	EXPECT_EQ( calls, 16 );
	Run( { &a }, 50 );
	EXPECT_EQ( calls, 100 );
}

TEST_F( TransportTest, CloseAllEndsLoopbackAtOnceAndTheRestGracefully ) {
	Endpoint a, b;
	ASSERT_TRUE( a.Open( alpha, 4000, Defaults() ) );
	ASSERT_TRUE( b.Open( beta, 4000, Defaults() ) );
	uint32_t loop = 0, h = 0;
	ASSERT_TRUE( b.manager.OpenLoopback( &loop ) );
	ASSERT_TRUE( b.manager.Connect( &h, NetAddress( u"10.0.0.1", 4000 ) ) );
	Run( { &a, &b }, 100 );
	ASSERT_TRUE( b.manager.IsConnected( h ) );
	int closed = 0;
	b.manager.CloseAll( []( void *c ) { ++*static_cast<int *>( c ); }, 6, &closed );
	b.manager.Enter();
	b.manager.DrainEvents();
	b.manager.Leave();
	const std::vector<Q_TransportEvent> d = b.Of( TE_DISCONNECTED );
	ASSERT_EQ( d.size(), 1u );
	EXPECT_EQ( d[0].handle, loop );
	EXPECT_EQ( d[0].data, uint32_t( DR_CLOSED_HERE ) );
	EXPECT_EQ( b.manager.GetState(), 3u );
	Run( { &a, &b }, 100 );
	EXPECT_EQ( closed, 1 );
	EXPECT_EQ( b.manager.GetState(), 0u );
	EXPECT_EQ( b.pool.GetUsedCount(), 0u );
	ASSERT_EQ( a.Of( TE_DISCONNECTED ).size(), 1u );
	EXPECT_EQ( a.Of( TE_DISCONNECTED )[0].extra, 6u );
}

// ---------------------------------------------------------------------------------------------------------------
// Worker mode: the worker ticks the manager; the test thread only drains events and sends.

// Counts the worker's passes; added before the manager's tick job, so a count seen to grow means a tick ran since.
void CountPass( uintptr_t passes, uintptr_t ) {
	++*reinterpret_cast<std::atomic<uint32_t> *>( passes );
}

class WorkerModeTest : public TransportTest {
protected:
	void SetUp() override {
		TransportTest::SetUp();
		ASSERT_TRUE( worker.Start( false, 1 ) );
		worker.AddJob( &CountPass, reinterpret_cast<uintptr_t>( &passes ), 0 );
	}
	void TearDown() override {
		worker.Stop();
		TransportTest::TearDown();
	}

	// Advances the clock in steps; after each, the worker ticks a at least once and the test thread ticks b.
	void Step( Endpoint &a, Endpoint &b, uint32_t ms ) {
		for ( uint32_t t = 0; t < ms; t += 5 ) {
			win::AdvanceVirtualClock( 5000000 );
			const uint32_t seen = passes;
			for ( uint32_t spins = 0; passes == seen; spins++ ) {
				ASSERT_LT( spins, 100000u ) << "the worker stopped ticking";
				win::Sleep( 0 );
			}
			b.manager.Tick( true );
			a.manager.Tick( true ); // drains a's events here; the tick itself runs only on the worker
		}
	}

	Q_WorkerThread		  worker;
	std::atomic<uint32_t> passes{ 0 };
};

TEST_F( WorkerModeTest, WorkerTicksExchangesAndShutsDownFromTheCaller ) {
	Endpoint a, b;
	ASSERT_TRUE( a.Open( alpha, 4000, Defaults(), 1024, 512, &worker ) );
	EXPECT_EQ( worker.GetJobCount(), 2u );
	ASSERT_TRUE( b.Open( beta, 4000, Defaults() ) );
	uint32_t handle = 0;
	ASSERT_TRUE( b.manager.Connect( &handle, NetAddress( u"10.0.0.1", 4000 ) ) );
	Step( a, b, 100 );
	ASSERT_EQ( a.Of( TE_CONNECTED ).size(), 1u );
	ASSERT_TRUE( b.manager.IsConnected( handle ) );
	const uint32_t ah = a.Of( TE_CONNECTED )[0].handle;
	for ( uint32_t k = 0; k < 40; k++ ) {
		const Bytes m = Message( k, 3, 256 );
		ASSERT_TRUE( a.manager.SendBytes( ah, m.data(), static_cast<uint32_t>( m.size() ), true ) );
		ASSERT_TRUE( b.manager.SendBytes( handle, m.data(), static_cast<uint32_t>( m.size() ), true ) );
	}
	Step( a, b, 200 );
	ASSERT_EQ( a.received[ah].size(), 40u );
	ASSERT_EQ( b.received[handle].size(), 40u );
	for ( uint32_t k = 0; k < 40; k++ ) {
		EXPECT_EQ( a.received[ah][k], Message( k, 3, 256 ) );
		EXPECT_EQ( b.received[handle][k], Message( k, 3, 256 ) );
	}

	a.manager.Shutdown(); // closes the socket on the worker while its tick job may be waiting for the lock
	EXPECT_EQ( a.manager.GetState(), 0u );
	EXPECT_EQ( worker.GetJobCount(), 1u );
	EXPECT_EQ( a.pool.GetUsedCount(), 0u );
	const uint32_t seen = passes;
	while ( passes == seen ) {
		win::Sleep( 0 ); // the hold was released: the other jobs run again
	}
	Step( a, b, 50 );
	ASSERT_EQ( b.Of( TE_DISCONNECTED ).size(), 1u ); // the shutdown's aborts went out
}

TEST_F( WorkerModeTest, CloseAllFinishesOnTheWorkerAndInitCanRunAgain ) {
	Endpoint a, b;
	ASSERT_TRUE( a.Open( alpha, 4000, Defaults(), 1024, 512, &worker ) );
	ASSERT_TRUE( b.Open( beta, 4000, Defaults() ) );
	uint32_t handle = 0;
	ASSERT_TRUE( b.manager.Connect( &handle, NetAddress( u"10.0.0.1", 4000 ) ) );
	Step( a, b, 100 );
	ASSERT_TRUE( b.manager.IsConnected( handle ) );
	std::atomic<int> closed{ 0 };
	a.manager.CloseAll( []( void *c ) { ++*static_cast<std::atomic<int> *>( c ); }, 4, &closed );
	Step( a, b, 200 );
	EXPECT_EQ( closed.load(), 1 );
	EXPECT_EQ( a.manager.GetState(), 0u );
	EXPECT_EQ( worker.GetJobCount(), 1u );
	EXPECT_EQ( a.pool.GetUsedCount(), 0u );
	ASSERT_EQ( b.Of( TE_DISCONNECTED ).size(), 1u );
	EXPECT_EQ( b.Of( TE_DISCONNECTED )[0].extra, 4u );

	Q_TransportSettings again = Defaults();
	again.socketKind = NA_UDP;
	again.port = 4000;
	winsock::SetCurrentVirtualHost( alpha );
	ASSERT_TRUE( a.manager.Init( again, &a.pool, &worker ) );
	EXPECT_EQ( worker.GetJobCount(), 2u );
	a.manager.Shutdown();
	EXPECT_EQ( worker.GetJobCount(), 1u );
}

// ---------------------------------------------------------------------------------------------------------------
// Reliable delivery

class DeliveryTest : public TransportTest {
protected:
	// The raw peer announces `window` and has the endpoint's sequences start at `peerSequence`.
	void Connect( Q_TransportSettings s = Defaults(), uint32_t packets = 1024, uint32_t window = 144,
				  uint32_t peerSequence = 100 ) {
		ASSERT_TRUE( a.Open( alpha, 4000, s, packets ) );
		raw.Open( beta, 5000 );
		link = Handshake( a, raw, 0x50005, 5, 256, window, peerSequence );
		ASSERT_TRUE( a.manager.IsConnected( link.handle ) );
	}
	void  Send( const Bytes &b ) { raw.Send( b, "10.0.0.1", 4000 ); }
	Bytes Reliable( uint32_t offset, const Bytes &payload, uint8_t type = PT_RELIABLE ) {
		return transport::Sequenced( type, link.handle, ( link.sequence + offset ) & 0xFFFF, payload );
	}
	// Every sequence the endpoint acknowledged, in order, from type 15 and piggybacked acknowledgements.
	std::vector<uint32_t> Acked( const std::vector<Bytes> &all ) {
		std::vector<uint32_t> out;
		for ( const Bytes &b : all ) {
			size_t first = b.size();
			if ( b[0] == PT_ACKNOWLEDGEMENT ) {
				first = 7;
			} else if ( b[0] == PT_UNRELIABLE ) {
				first = 7 + Get16( b, 5 );
			} else if ( b[0] == PT_RELIABLE || b[0] == PT_LAST_FRAGMENT ) {
				first = 9 + Get16( b, 7 );
			}
			for ( size_t at = first; at + 1 < b.size(); at += 2 ) {
				out.push_back( ( Get16( b, at ) - link.sequence ) & 0xFFFF );
			}
		}
		return out;
	}
	std::vector<Bytes> &Got() { return a.received[link.handle]; }

	Endpoint a;
	RawPeer	 raw;
	Link	 link;
};

TEST_F( DeliveryTest, OrderingRepeatsAndTheWindowTable ) {
	Connect();
	// 192 records: sending may take half, two stay in reserve, so the window announced is 94 and not 144.
	ASSERT_EQ( link.window, 94u );
	const uint32_t w = link.window;
	struct Step {
		uint32_t			  offset;
		std::vector<uint32_t> acked; // offsets acknowledged after the step
		size_t				  delivered;
	};
	const Step steps[] = {
		{ 0, { 0 }, 1 },				 // n: handed up at once
		{ 2, { 2 }, 1 },				 // n+2: waits
		{ 1, { 1 }, 3 },				 // n+1: handed up, then n+2
		{ 1, { 1 }, 3 },				 // a repeat behind the window: acknowledged again, not handed up
		{ 3 + w, {}, 3 },				 // beyond the window's end: dropped unacknowledged
		{ 3 + w - 1, { 3 + w - 1 }, 3 }, // the window's last sequence waits
	};
	for ( const Step &s : steps ) {
		Send( Reliable( s.offset, Bytes{ static_cast<uint8_t>( s.offset ) } ) );
		Run( { &a }, 10 );
		EXPECT_EQ( Acked( raw.Drain() ), s.acked ) << s.offset;
		ASSERT_EQ( Got().size(), s.delivered ) << s.offset;
	}
	EXPECT_EQ( Got(), ( std::vector<Bytes>{ Bytes{ 0 }, Bytes{ 1 }, Bytes{ 2 } } ) );
	// Each message had its own event.
	EXPECT_EQ( a.Of( TE_RECEIVED ).size(), 3u );
}

// A window of four announced by the peer, ten messages queued as fast as the connection takes them, the peer
// acknowledging what it got after each tick: four go out, then four, then two, whether or not the sequences pass
// 65535 on the way.
class SendWindowTest : public DeliveryTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P( SendWindowTest, HoldsAndReleasesTheSameAcrossTheSequenceWrap ) {
	const uint32_t first = GetParam();
	Connect( Defaults(), 1024, 4, first );
	uint8_t							   queued = 0;
	std::vector<std::vector<uint32_t>> ticks; // offsets from the first sequence put on the wire in each tick
	for ( int t = 0; t < 6; t++ ) {
		while ( queued < 10 && a.manager.SendBytes( link.handle, &queued, 1, true ) ) {
			queued++;
		}
		Run( { &a }, 5 );
		std::vector<uint32_t> wire;
		std::vector<uint16_t> acks;
		for ( const Bytes &b : OfType( raw.Drain(), PT_RELIABLE ) ) {
			wire.push_back( ( Get16( b, 5 ) - first ) & 0xFFFF );
			acks.push_back( static_cast<uint16_t>( Get16( b, 5 ) ) );
		}
		ticks.push_back( wire );
		if ( !acks.empty() ) {
			Send( transport::Acks( link.handle, acks ) );
		}
	}
	// A tick takes the acknowledgements, the next sends what they made room for.
	const std::vector<std::vector<uint32_t>> expected = { { 0, 1, 2, 3 }, {}, { 4, 5, 6, 7 }, {}, { 8, 9 }, {} };
	EXPECT_EQ( ticks, expected );
	EXPECT_EQ( queued, 10u );
	EXPECT_EQ( a.manager.GetUnackedCount( link.handle ), 0u );
}

INSTANTIATE_TEST_SUITE_P( FirstSequences, SendWindowTest, ::testing::Values( 100u, 65533u, 65535u ) );

// Five packets out; the peer acknowledges the last three. The first two were passed three times: both go again at
// the next tick, long before the 250 ms time-out, and only once; after that they wait for the time-out.
TEST_F( DeliveryTest, APacketPassedByThreeLaterAcknowledgementsIsSentAgainAtOnce ) {
	Connect();
	for ( uint8_t k = 0; k < 5; k++ ) {
		ASSERT_TRUE( a.manager.SendBytes( link.handle, &k, 1, true ) );
	}
	Run( { &a }, 5 );
	ASSERT_EQ( OfType( raw.Drain(), PT_RELIABLE ).size(), 5u );
	const auto sequence = [this]( uint32_t offset ) { return static_cast<uint16_t>( link.peerSequence + offset ); };
	const auto resent = [this] {
		std::vector<uint32_t> out;
		for ( const Bytes &b : OfType( raw.Drain(), PT_RELIABLE ) ) {
			out.push_back( ( Get16( b, 5 ) - link.peerSequence ) & 0xFFFF );
		}
		return out;
	};
	Send( transport::Acks( link.handle, { sequence( 2 ), sequence( 3 ) } ) );
	Run( { &a }, 5 );
	EXPECT_EQ( resent(), std::vector<uint32_t>{} ) << "passed twice: perhaps only late";
	Send( transport::Acks( link.handle, { sequence( 4 ) } ) );
	Run( { &a }, 5 );
	EXPECT_EQ( resent(), ( std::vector<uint32_t>{ 0, 1 } ) );
	Send( transport::Acks( link.handle, { sequence( 4 ) } ) );
	Run( { &a }, 100 );
	EXPECT_EQ( resent(), std::vector<uint32_t>{} ) << "a repeated acknowledgement passes nothing again";
	Send( transport::Acks( link.handle, { sequence( 0 ), sequence( 1 ) } ) );
	Run( { &a }, 5 );
	EXPECT_EQ( a.manager.GetUnackedCount( link.handle ), 0u );
}

// A window of eight: seven packets are acknowledged at once, the first is not, so seven more wait behind the window
// for 100 ms. Their round trips are timed from when they went out (a tick), not from when they were queued.
TEST_F( DeliveryTest, RoundTripsAreTimedFromTheFirstSend ) {
	Connect( Defaults(), 1024, 8 );
	const auto sequence = [this]( uint32_t offset ) { return static_cast<uint16_t>( link.peerSequence + offset ); };
	const auto send = [this]( uint8_t k ) { return a.manager.SendBytes( link.handle, &k, 1, true ); };
	for ( uint8_t k = 0; k < 8; k++ ) {
		ASSERT_TRUE( send( k ) );
	}
	Run( { &a }, 5 );
	raw.Drain();
	std::vector<uint16_t> acks;
	for ( uint32_t k = 1; k < 8; k++ ) {
		acks.push_back( sequence( k ) );
	}
	Send( transport::Acks( link.handle, acks ) );
	Run( { &a }, 5 );
	for ( uint8_t k = 8; k < 15; k++ ) {
		ASSERT_TRUE( send( k ) );
	}
	Run( { &a }, 100 );
	ASSERT_EQ( a.manager.GetUnackedCount( link.handle ), 1u ) << "the seven wait behind the first";
	raw.Drain();
	Send( transport::Acks( link.handle, { sequence( 0 ) } ) );
	Run( { &a }, 5 );
	ASSERT_EQ( OfType( raw.Drain(), PT_RELIABLE ).size(), 7u );
	const uint32_t before = a.manager.GetConnection( link.handle )->GetSmoothedRoundTrip();
	acks.clear();
	for ( uint32_t k = 8; k < 15; k++ ) {
		acks.push_back( sequence( k ) );
	}
	Send( transport::Acks( link.handle, acks ) );
	Run( { &a }, 5 );
	EXPECT_EQ( a.manager.GetUnackedCount( link.handle ), 0u );
	EXPECT_LT( a.manager.GetConnection( link.handle )->GetSmoothedRoundTrip(), before / 2 )
		<< "samples of 5 ms, not of more than 100";
}

TEST_F( DeliveryTest, UnreliableWithAppendedAcknowledgementsKeepsExactlyItsBytes ) {
	Connect();
	ASSERT_TRUE( a.manager.SendBytes( link.handle, "abc", 3, true ) );
	Run( { &a }, 10 );
	const std::vector<Bytes> sent = OfType( raw.Drain(), PT_RELIABLE );
	ASSERT_EQ( sent.size(), 1u );
	EXPECT_EQ( Get16( sent[0], 5 ), link.peerSequence );
	EXPECT_EQ( a.manager.GetUnackedCount( link.handle ), 1u );
	Send( transport::Unreliable( link.handle, Bytes{ 'x', 'y' }, { static_cast<uint16_t>( link.peerSequence ), 0x4444 } ) );
	Run( { &a }, 10 );
	EXPECT_EQ( Got(), std::vector<Bytes>{ ( Bytes{ 'x', 'y' } ) } );
	EXPECT_EQ( a.manager.GetUnackedCount( link.handle ), 0u );
	// Too short for its n, and a length below the header: dropped.
	Bytes shortOne = transport::Unreliable( link.handle, Bytes{ 1, 2, 3 } );
	shortOne.pop_back();
	Send( shortOne );
	Send( Bytes{ PT_UNRELIABLE, static_cast<uint8_t>( link.handle ), static_cast<uint8_t>( link.handle >> 8 ),
				 static_cast<uint8_t>( link.handle >> 16 ), static_cast<uint8_t>( link.handle >> 24 ), 0 } );
	Run( { &a }, 10 );
	EXPECT_EQ( Got().size(), 1u );
}

TEST_F( DeliveryTest, ThreeHundredPendingAcknowledgementsLeaveIn129PerPacket ) {
	winsock::VirtualFaults f;
	f.receiveQueueLimit = 1000;
	winsock::SetVirtualFaults( f );
	Q_TransportSettings s = Defaults();
	s.requestCount = 400;
	s.receivesPosted = 350;
	s.receiveWindowSize = 400;
	s.queueRecords = 700; // records enough that all 300 fit the window
	Connect( s, 2048 );
	for ( uint32_t i = 0; i < 300; i++ ) {
		Send( Reliable( i, Bytes{ 1 } ) );
	}
	Run( { &a }, 10 );
	const std::vector<Bytes> acks = OfType( raw.Drain(), PT_ACKNOWLEDGEMENT );
	ASSERT_EQ( acks.size(), 3u );
	EXPECT_EQ( Get16( acks[0], 5 ), 129u );
	EXPECT_EQ( acks[0].size(), 7u + 2 * 129 );
	EXPECT_EQ( Get16( acks[1], 5 ), 129u );
	EXPECT_EQ( Get16( acks[2], 5 ), 42u );
	EXPECT_EQ( Got().size(), 300u );
}

TEST_F( DeliveryTest, RetransmissionDoublesItsTimeOutUpToTheMaximum ) {
	Q_TransportSettings s = Defaults();
	s.initialRoundTrip = 400;
	Connect( s );
	ASSERT_TRUE( a.manager.SendBytes( link.handle, "1", 1, true ) );
	ASSERT_TRUE( a.manager.SendBytes( link.handle, "2", 1, true ) );
	Run( { &a }, 5 );
	EXPECT_EQ( OfType( raw.Drain(), PT_RELIABLE ).size(), 2u );
	Run( { &a }, 500 );
	const std::vector<Bytes> resent = OfType( raw.Drain(), PT_RELIABLE );
	ASSERT_EQ( resent.size(), 1u );
	EXPECT_EQ( Get16( resent[0], 5 ), link.peerSequence );
	EXPECT_EQ( a.manager.GetConnection( link.handle )->GetRetransmitTimeout(), 700u );
	Run( { &a }, 300 );
	const std::vector<Bytes> later = OfType( raw.Drain(), PT_RELIABLE );
	ASSERT_EQ( later.size(), 1u );
	EXPECT_EQ( Get16( later[0], 5 ), link.peerSequence + 1 );
	// The acknowledgements end the resends and feed the estimator.
	Send( transport::Acks( link.handle, { static_cast<uint16_t>( link.peerSequence ), static_cast<uint16_t>( link.peerSequence + 1 ) } ) );
	Run( { &a }, 2000 );
	EXPECT_TRUE( OfType( raw.Drain(), PT_RELIABLE ).empty() );
	EXPECT_EQ( a.manager.GetUnackedCount( link.handle ), 0u );
}

// The endpoint's acknowledgement delay is raised by two samples against the initial estimate; the peer then
// sends data the endpoint only acknowledges, so the endpoint gets no fresh samples.
TEST_F( DeliveryTest, AcknowledgementDelayWithoutFreshSamplesDiesAwayAndReturnsWithOne ) {
	Connect();
	uint32_t   sent = 0;
	// The endpoint sends a reliable message that the peer acknowledges after one tick: one sample.
	const auto sample = [&] {
		ASSERT_TRUE( a.manager.SendBytes( link.handle, "s", 1, true ) );
		Run( { &a }, 5 );
		ASSERT_EQ( OfType( raw.Drain(), PT_RELIABLE ).size(), 1u );
		Send( transport::Acks( link.handle, { static_cast<uint16_t>( link.peerSequence + sent++ ) } ) );
		Run( { &a }, 5 );
		ASSERT_EQ( a.manager.GetUnackedCount( link.handle ), 0u );
	};
	uint32_t   offset = 0;
	// The peer sends one reliable message; the time until its acknowledgement came back.
	const auto hold = [&] {
		Send( Reliable( offset++, Bytes{ 1 } ) );
		for ( uint32_t t = 5; t <= 400; t += 5 ) {
			Run( { &a }, 5 );
			if ( !OfType( raw.Drain(), PT_ACKNOWLEDGEMENT ).empty() ) {
				return t;
			}
		}
		return 0u;
	};
	sample();
	sample();
	std::vector<uint32_t> holds;
	for ( int i = 0; i < 10; i++ ) {
		holds.push_back( hold() );
	}
	Run( { &a }, 5 );
	ASSERT_EQ( Got().size(), 10u );
	EXPECT_GE( holds.front(), 50u ) << "held for twice the deviation the samples gave";
	for ( size_t i = 1; i < holds.size(); i++ ) {
		EXPECT_LE( holds[i], holds[i - 1] ) << i;
	}
	EXPECT_EQ( holds.back(), 5u ) << "acknowledged at the first tick once the delay died away";
	// A fresh sample gives the delay its estimate back.
	sample();
	EXPECT_GE( hold(), 50u );
}

// One sample of 985 ms against an initial estimate of 2000 ms: smoothed 1873, deviation 111. The endpoint then
// holds its acknowledgement of the peer's next packet for twice the deviation, 222 ms (its first tick at 225).
TEST_F( DeliveryTest, AcknowledgementDelayIsTwiceTheDeviation ) {
	Q_TransportSettings s = Defaults();
	s.initialRoundTrip = 2000;
	Connect( s );
	ASSERT_TRUE( a.manager.SendBytes( link.handle, "s", 1, true ) );
	Run( { &a }, 5 );
	ASSERT_EQ( OfType( raw.Drain(), PT_RELIABLE ).size(), 1u );
	Run( { &a }, 980 );
	Send( transport::Acks( link.handle, { static_cast<uint16_t>( link.peerSequence ) } ) );
	Run( { &a }, 5 );
	ASSERT_EQ( a.manager.GetUnackedCount( link.handle ), 0u );
	EXPECT_EQ( a.manager.GetConnection( link.handle )->GetSmoothedRoundTrip(), 1873u );
	Send( Reliable( 0, Bytes{ 1 } ) );
	uint32_t held = 0;
	for ( uint32_t t = 0; t <= 400 && held == 0; t += 5 ) {
		Run( { &a }, 5 );
		held = OfType( raw.Drain(), PT_ACKNOWLEDGEMENT ).empty() ? 0 : t;
	}
	EXPECT_EQ( held, 225u );
}

// A stream one way after the receiving end took a few samples of its own: the sender's round trip settles at
// the link's, not at the acknowledgement delay those first samples left on the receiver.
TEST_F( TransportTest, OneWayStreamSettlesAtTheLinkRoundTrip ) {
	Endpoint a, b;
	ASSERT_TRUE( a.Open( alpha, 4000, Defaults() ) );
	ASSERT_TRUE( b.Open( beta, 4000, Defaults() ) );
	uint32_t handle = 0;
	ASSERT_TRUE( b.manager.Connect( &handle, NetAddress( u"10.0.0.1", 4000 ) ) );
	Run( { &a, &b }, 100 );
	ASSERT_EQ( a.Of( TE_CONNECTED ).size(), 1u );
	const uint32_t ah = a.Of( TE_CONNECTED )[0].handle;
	for ( int i = 0; i < 3; i++ ) {
		ASSERT_TRUE( a.manager.SendBytes( ah, "accept", 6, true ) );
		Run( { &a, &b }, 20 );
	}
	ASSERT_EQ( a.manager.GetUnackedCount( ah ), 0u );
	for ( uint32_t k = 0; k < 400; k++ ) {
		const Bytes m = Message( k, 3, 256 );
		ASSERT_TRUE( b.manager.SendBytes( handle, m.data(), static_cast<uint32_t>( m.size() ), true ) );
		Run( { &a, &b }, 5 );
	}
	Run( { &a, &b }, 50 );
	ASSERT_EQ( a.received[ah].size(), 400u );
	EXPECT_EQ( b.manager.GetUnackedCount( handle ), 0u );
	EXPECT_LE( b.manager.GetLatency( handle ), 5u ) << "a tick each way";
}

// A stream both ways on a 1 ms link losing one datagram in ten. An acknowledgement of a resent packet may answer
// either copy, so it gives no sample: the estimate stays at the link's round trip instead of climbing with the
// time-outs.
TEST_F( TransportTest, RoundTripEstimateUnderLossStaysAtTheLinks ) {
	Endpoint a, b;
	ASSERT_TRUE( a.Open( alpha, 4000, Defaults() ) );
	ASSERT_TRUE( b.Open( beta, 4000, Defaults() ) );
	uint32_t hb = 0;
	ASSERT_TRUE( b.manager.Connect( &hb, NetAddress( u"10.0.0.1", 4000 ) ) );
	Run( { &a, &b }, 100 );
	ASSERT_EQ( a.Of( TE_CONNECTED ).size(), 1u );
	const uint32_t		   ha = a.Of( TE_CONNECTED )[0].handle;
	winsock::VirtualFaults f;
	f.lossRate = 0.1f;
	f.baseDelayUs = 1000;
	f.receiveQueueLimit = 4096;
	winsock::SetVirtualFaults( f );
	uint32_t worst = 0, sentA = 0, sentB = 0;
	for ( uint32_t k = 0; k < 1000; k++ ) {
		const Bytes m = Message( k, 1, 256 );
		sentB += b.manager.SendBytes( hb, m.data(), static_cast<uint32_t>( m.size() ), true ) ? 1 : 0;
		sentA += a.manager.SendBytes( ha, m.data(), static_cast<uint32_t>( m.size() ), true ) ? 1 : 0;
		Run( { &a, &b }, 5 );
		const uint32_t latency[] = { a.manager.GetLatency( ha ), b.manager.GetLatency( hb ) };
		for ( const uint32_t l : latency ) {
			worst = k >= 200 && l > worst ? l : worst; // from the initial estimate down to the link's first
		}
	}
	Run( { &a, &b }, 3000 );
	EXPECT_EQ( sentA + sentB, 2000u ) << "the time-outs keep the queues moving";
	EXPECT_EQ( a.received[ha].size(), sentB );
	EXPECT_EQ( b.received[hb].size(), sentA );
	EXPECT_LE( worst, 10u ) << "half the round trip: a 5 ms tick and the link each way";
}

// Both ends send a message every 20 ms while the link's round trip steps from 20 to 400 ms. An end holds its
// acknowledgements for twice its deviation, and the other end's samples carry that hold; held beyond the other
// end's time-out they would bring resends, and samples of resent packets would raise the deviation further.
// No resent packet gives a sample, so once the estimates follow the step no packet is sent twice.
TEST_F( TransportTest, AcknowledgementDelayAcrossALatencyStepBringsNoResends ) {
	winsock::VirtualFaults f;
	f.baseDelayUs = 10000;
	f.receiveQueueLimit = 4096;
	winsock::SetVirtualFaults( f );
	Endpoint a, b;
	ASSERT_TRUE( a.Open( alpha, 4000, Defaults() ) );
	ASSERT_TRUE( b.Open( beta, 4000, Defaults() ) );
	uint32_t hb = 0;
	ASSERT_TRUE( b.manager.Connect( &hb, NetAddress( u"10.0.0.1", 4000 ) ) );
	Run( { &a, &b }, 200 );
	ASSERT_EQ( a.Of( TE_CONNECTED ).size(), 1u );
	const uint32_t			  ha = a.Of( TE_CONNECTED )[0].handle;
	Q_PumperConnection *const ca = a.manager.GetConnection( ha );
	Q_PumperConnection *const cb = b.manager.GetConnection( hb );
	uint32_t				  sent = 0, largestDelay = 0;
	const auto				  stream = [&]( uint32_t ms ) {
		   for ( uint32_t t = 0; t < ms; t += 20 ) {
			   const Bytes m = Message( sent++, 2, 64 );
			   EXPECT_TRUE( a.manager.SendBytes( ha, m.data(), static_cast<uint32_t>( m.size() ), true ) );
			   EXPECT_TRUE( b.manager.SendBytes( hb, m.data(), static_cast<uint32_t>( m.size() ), true ) );
			   Run( { &a, &b }, 20 );
			   largestDelay = std::max( { largestDelay, ca->GetAckDelay(), cb->GetAckDelay() } );
		   }
	};
	stream( 5000 );
	f.baseDelayUs = 200000;
	winsock::SetVirtualFaults( f );
	stream( 10000 );
	const uint32_t resendsBefore = ca->GetResendCount() + cb->GetResendCount();
	largestDelay = 0;
	stream( 20000 );
	Run( { &a, &b }, 3000 );
	EXPECT_EQ( ca->GetResendCount() + cb->GetResendCount(), resendsBefore ) << "no packet sent twice";
	EXPECT_LT( largestDelay, 100u ) << "the hold settles with the deviation";
	EXPECT_GE( ca->GetSmoothedRoundTrip(), 400u );
	EXPECT_EQ( a.received[ha].size(), sent );
	EXPECT_EQ( b.received[hb].size(), sent );
}

TEST_F( DeliveryTest, MessageOfTheLimitNeedsTwoRecordsAndPackets ) {
	Connect( Defaults(), 64 );
	const uint32_t				reserve = a.manager.GetPoolReserve();
	std::vector<Q_PacketHandle> taken;
	while ( a.pool.GetFreeCount() > reserve + 1 ) {
		taken.push_back( a.pool.Alloc( 1 ) );
	}
	EXPECT_FALSE( a.manager.CanSend( link.handle, 256, true ) );
	EXPECT_TRUE( a.manager.CanSend( link.handle, 255, true ) );
	EXPECT_FALSE( a.manager.SendBytes( link.handle, std::string( 256, 'm' ).data(), 256, true ) );
	a.pool.Free( taken.back() );
	taken.pop_back();
	EXPECT_TRUE( a.manager.CanSend( link.handle, 256, true ) );
	ASSERT_TRUE( a.manager.SendBytes( link.handle, std::string( 256, 'm' ).data(), 256, true ) );
	Run( { &a }, 5 );
	EXPECT_EQ( OfType( raw.Drain(), PT_RELIABLE ).size(), 1u ) << "one packet on the wire";
	for ( const Q_PacketHandle p : taken ) {
		a.pool.Free( p );
	}
}

TEST_F( DeliveryTest, FragmentsAreReassembledInAndOutOfOrder ) {
	Connect();
	Bytes message( 600 );
	for ( size_t i = 0; i < message.size(); i++ ) {
		message[i] = static_cast<uint8_t>( i * 13 );
	}
	const uint32_t			 used = a.pool.GetUsedCount();
	const std::vector<Bytes> inOrder = transport::Fragments( link.handle, link.sequence, message, 250 );
	ASSERT_EQ( inOrder.size(), 3u );
	for ( const Bytes &b : inOrder ) {
		Send( b );
	}
	Run( { &a }, 10 );
	ASSERT_EQ( Got().size(), 1u );
	EXPECT_EQ( Got()[0], message );
	raw.Drain();
	// Reversed: the last two wait out of order; the middle ones are not acknowledged early.
	const std::vector<Bytes> reversed = transport::Fragments( link.handle, link.sequence + 3, message, 200 );
	for ( size_t i = reversed.size(); i-- > 0; ) {
		Send( reversed[i] );
		Run( { &a }, 10 );
	}
	ASSERT_EQ( Got().size(), 2u );
	EXPECT_EQ( Got()[1], message );
	// A first fragment while another message is open abandons the open one.
	Send( Reliable( 6, Bytes{ 1, 1 }, PT_FIRST_FRAGMENT ) );
	Send( Reliable( 7, Bytes{ 2, 2 }, PT_FIRST_FRAGMENT ) );
	Send( Reliable( 8, Bytes{ 3 }, PT_LAST_FRAGMENT ) );
	Run( { &a }, 10 );
	ASSERT_EQ( Got().size(), 3u );
	EXPECT_EQ( Got()[2], ( Bytes{ 2, 2, 3 } ) );
	// A middle fragment with no open message is dropped unacknowledged.
	raw.Drain();
	Send( Reliable( 9, Bytes{ 4 }, PT_MIDDLE_FRAGMENT ) );
	Run( { &a }, 10 );
	EXPECT_TRUE( Acked( raw.Drain() ).empty() );
	EXPECT_EQ( a.pool.GetUsedCount(), used );
}

TEST_F( DeliveryTest, AcknowledgementWhileInTheSocketFreesOnCompletion ) {
	Connect();
	const uint32_t used = a.pool.GetUsedCount();
	winsock::SetVirtualSendsHeld( alpha, true );
	ASSERT_TRUE( a.manager.SendBytes( link.handle, "held", 4, true ) );
	Run( { &a }, 5 );
	EXPECT_EQ( a.manager.GetUnackedCount( link.handle ), 1u );
	Send( transport::Acks( link.handle, { static_cast<uint16_t>( link.peerSequence ) } ) );
	Run( { &a }, 5 );
	EXPECT_EQ( a.manager.GetUnackedCount( link.handle ), 1u ) << "still in the socket";
	winsock::SetVirtualSendsHeld( alpha, false );
	Run( { &a }, 5 );
	EXPECT_EQ( a.manager.GetUnackedCount( link.handle ), 0u );
	EXPECT_EQ( a.pool.GetUsedCount(), used );
	EXPECT_EQ( OfType( raw.Drain(), PT_RELIABLE ).size(), 1u );
}

TEST_F( TransportTest, ClosingEndTakesAcknowledgementsAndAcknowledgesEverySequence ) {
	// A graceful close waits for its unacknowledged packet. The other end may acknowledge it only on its own data
	// (an acknowledgement leaves its pending list once appended), and that data may lie beyond the closing end's
	// window, which no longer moves: either way the close must finish with type 7 and type 8.
	struct Case {
		const char *name;
		uint8_t		type;	// carrier of the appended acknowledgement
		uint32_t	offset; // its sequence, from the one the endpoint expects
	};
	const Case cases[] = {
		{ "reliable", PT_RELIABLE, 0 },
		{ "reliable beyond the window", PT_RELIABLE, 144 + 5 },
		{ "last fragment beyond the window", PT_LAST_FRAGMENT, 144 + 5 },
		{ "unreliable", PT_UNRELIABLE, 0 },
	};
	for ( const Case &c : cases ) {
		Endpoint a;
		ASSERT_TRUE( a.Open( alpha, 4000, Defaults() ) );
		RawPeer raw;
		raw.Open( beta, 5000 );
		const Link l = Handshake( a, raw, 0x50005, 5 );
		ASSERT_TRUE( a.manager.IsConnected( l.handle ) ) << c.name;
		ASSERT_TRUE( a.manager.SendBytes( l.handle, "last", 4, true ) );
		Run( { &a }, 10 );
		ASSERT_EQ( OfType( raw.Drain(), PT_RELIABLE ).size(), 1u ) << c.name;
		a.manager.Disconnect( 4, l.handle, true );
		Run( { &a }, 10 );
		EXPECT_TRUE( OfType( raw.Drain(), PT_DISCONNECT ).empty() ) << c.name << ": data still queued";
		const std::vector<uint16_t> ack{ static_cast<uint16_t>( l.peerSequence ) };
		const uint32_t				sequence = ( l.sequence + c.offset ) & 0xFFFF;
		raw.Send( c.type == PT_UNRELIABLE ? transport::Unreliable( l.handle, Bytes{ 'u' }, ack ) : transport::Sequenced( c.type, l.handle, sequence, Bytes{ 'r' }, ack ),
				  "10.0.0.1", 4000 );
		Run( { &a }, 100 );
		const std::vector<Bytes> out = raw.Drain();
		EXPECT_EQ( a.manager.GetUnackedCount( l.handle ), 0u ) << c.name;
		EXPECT_FALSE( OfType( out, PT_DISCONNECT ).empty() ) << c.name;
		if ( c.type != PT_UNRELIABLE ) {
			const std::vector<Bytes> acks = OfType( out, PT_ACKNOWLEDGEMENT );
			ASSERT_EQ( acks.size(), 1u ) << c.name;
			EXPECT_EQ( acks[0], transport::Acks( 0x50005, { static_cast<uint16_t>( sequence ) } ) ) << c.name;
		}
		raw.Send( transport::CloseAck( l.handle, l.nonce ), "10.0.0.1", 4000 );
		Run( { &a }, 10 );
		EXPECT_TRUE( a.Of( TE_RECEIVED ).empty() ) << c.name << ": nothing is delivered while closing";
		ASSERT_EQ( a.Of( TE_DISCONNECTED ).size(), 1u ) << c.name;
		EXPECT_EQ( a.Of( TE_DISCONNECTED )[0].data, uint32_t( DR_CLOSED_HERE ) ) << c.name;
		EXPECT_EQ( a.Of( TE_DISCONNECTED )[0].extra, 4u ) << c.name;
		EXPECT_EQ( a.pool.GetUsedCount(), a.manager.GetPostedCount() ) << c.name;
	}
}

TEST_F( DeliveryTest, PoolDrainedBySendsStillReceives ) {
	Connect( Defaults(), 48 );
	int sent = 0;
	while ( a.manager.SendBytes( link.handle, "x", 1, true ) ) {
		sent++;
		ASSERT_LT( sent, 200 );
	}
	EXPECT_GT( sent, 10 );
	EXPECT_GE( a.pool.GetFreeCount(), a.manager.GetPoolReserve() );
	for ( int round = 0; round < 3; round++ ) {
		Send( Reliable( static_cast<uint32_t>( round ), Bytes{ static_cast<uint8_t>( round ) } ) );
		Run( { &a }, 10 );
	}
	EXPECT_EQ( Got().size(), 3u );
	EXPECT_EQ( Acked( raw.Drain() ).size() >= 3, true );
}

// Random datagrams of every first byte, length and handle, from real and spoofed sources, against a live
// connection: nothing is pinned and the connection still delivers.
TEST_F( DeliveryTest, HostileDatagramsLeaveTheConnectionWorking ) {
	Connect();
	RawPeer spoof;
	spoof.Open( beta, 5001 );
	std::mt19937	   random( 5 );
	const uint32_t	   used = a.pool.GetUsedCount();
	std::vector<Bytes> captures = { Reliable( 0, Bytes{ 1 } ), transport::Acks( link.handle, { 1, 2 } ),
									Reliable( 1, Bytes{ 9 }, PT_FIRST_FRAGMENT ),
									transport::Confirm( PT_CONFIRM, link.handle, link.id, 1, 1, 1, 0 ) };
	for ( int i = 0; i < 3000; i++ ) {
		Bytes		   b;
		const uint32_t kind = random() % 3;
		if ( kind == 0 ) {
			b.resize( random() % 1101 );
			for ( uint8_t &x : b ) {
				x = static_cast<uint8_t>( random() );
			}
		} else {
			b = captures[random() % captures.size()];
			for ( uint32_t m = random() % 4; m-- > 0 && !b.empty(); ) {
				b[random() % b.size()] = static_cast<uint8_t>( random() );
			}
		}
		if ( b.size() >= 5 && random() % 2 == 0 ) {
			b[0] = static_cast<uint8_t>( 4 + random() % 12 );
			const uint32_t h = random() % 2 ? link.handle : static_cast<uint32_t>( random() );
			std::memcpy( &b[1], &h, 4 );
		}
		if ( b.size() > 1 && b[0] == PT_ABORT ) {
			b[0] = PT_ACKNOWLEDGEMENT; // an abort with the right nonce would end the connection by design
		}
		if ( b.size() > 1 && b[0] == PT_DISCONNECT ) {
			b[0] = PT_UNRELIABLE;
		}
		( random() % 4 == 0 ? spoof : raw ).Send( b, "10.0.0.1", 4000 );
		if ( i % 50 == 0 ) {
			Run( { &a }, 5 );
			a.received.clear();
		}
	}
	Run( { &a }, 50 );
	raw.Drain();
	ASSERT_TRUE( a.manager.IsConnected( link.handle ) );
	// Still delivers from the live peer.
	a.received.clear();
	ASSERT_TRUE( a.manager.SendBytes( link.handle, "ping", 4, true ) );
	Run( { &a }, 20 );
	EXPECT_FALSE( OfType( raw.Drain(), PT_RELIABLE ).empty() );
	a.manager.Disconnect( 0, link.handle, false );
	Run( { &a }, 20 );
	EXPECT_EQ( a.pool.GetUsedCount(), a.manager.GetPostedCount() );
	(void)used;
}

// ---------------------------------------------------------------------------------------------------------------
// Reliability under loss, duplication, reordering, delay and a partition

struct MeshResult {
	bool	 allConnected;
	uint64_t datagrams;
	uint64_t delivered;
};

class TransportMeshTest : public TransportTest {
protected:
	void RunMesh( uint32_t hosts, uint32_t perDirection, bool partition ) {
		winsock::VirtualFaults f;
		f.lossRate = 0.1f;
		f.duplicateRate = 0.1f;
		f.reorderRate = 0.5f;
		f.reorderDelayUs = 80000;
		f.baseDelayUs = 20000;
		f.receiveQueueLimit = 4096;
		winsock::SetVirtualFaults( f );
		std::vector<std::unique_ptr<Endpoint>> e;
		std::vector<int>					   host( hosts );
		for ( uint32_t i = 0; i < hosts; i++ ) {
			const std::string name = "h" + std::to_string( i );
			host[i] = winsock::AddVirtualHost( name.c_str(), winsock::inet_addr( ( "10.1.0." + std::to_string( i + 1 ) ).c_str() ) );
			e.push_back( std::make_unique<Endpoint>() );
			Q_TransportSettings s = Defaults();
			s.slotCount = hosts;
			ASSERT_TRUE( e[i]->Open( host[i], 4000, s, 4096, 512 ) );
		}
		const uint32_t					   startFree = e[0]->pool.GetFreeCount() + e[0]->pool.GetUsedCount();
		// handle[i][j]: i's handle of its connection to j.
		std::vector<std::vector<uint32_t>> handle( hosts, std::vector<uint32_t>( hosts, 0 ) );
		for ( uint32_t i = 0; i < hosts; i++ ) {
			for ( uint32_t j = i + 1; j < hosts; j++ ) {
				const std::u16string to = u"10.1.0." + std::u16string( 1, char16_t( u'1' + j ) );
				ASSERT_TRUE( e[i]->manager.Connect( &handle[i][j], NetAddress( to.c_str(), 4000 ) ) );
			}
		}
		std::vector<Endpoint *> all;
		for ( auto &p : e ) {
			all.push_back( p.get() );
		}
		Run( all, 9000 );
		// The accepting side learns its handles from the Connected events and the remote address.
		for ( uint32_t j = 0; j < hosts; j++ ) {
			for ( const Q_TransportEvent &ev : e[j]->Of( TE_CONNECTED ) ) {
				Q_NetAddress remote;
				ASSERT_TRUE( e[j]->manager.GetRemoteAddress( ev.handle, &remote ) );
				const uint32_t i = ( static_cast<uint8_t>( remote.GetSockAddr().sa_data[5] ) ) - 1u;
				ASSERT_LT( i, hosts );
				handle[j][i] = ev.handle;
			}
		}
		for ( uint32_t i = 0; i < hosts; i++ ) {
			ASSERT_EQ( e[i]->Of( TE_CONNECTED ).size(), hosts - 1 ) << i;
		}
		// next[j][i]: the next message index j expects from i.
		std::vector<std::vector<uint32_t>> sent( hosts, std::vector<uint32_t>( hosts, 0 ) );
		std::vector<std::vector<uint32_t>> next( hosts, std::vector<uint32_t>( hosts, 0 ) );
		uint32_t						   errors = 0;
		for ( uint32_t j = 0; j < hosts; j++ ) {
			e[j]->onMessage = [&, j]( uint32_t h, const Bytes &m ) {
				uint32_t i = 0;
				while ( i < hosts && handle[j][i] != h ) {
					i++;
				}
				if ( i == hosts || m != Message( next[j][i], i * 16 + j, 256 ) ) {
					errors++;
				}
				next[j][i]++;
			};
		}
		if ( partition ) {
			const int64_t now = win::GetTickCount() * 1000000ll;
			for ( uint32_t i = 0; i < hosts / 2; i++ ) {
				for ( uint32_t j = hosts / 2; j < hosts; j++ ) {
					const winsock::u_long a = winsock::inet_addr( ( "10.1.0." + std::to_string( i + 1 ) ).c_str() );
					const winsock::u_long b = winsock::inet_addr( ( "10.1.0." + std::to_string( j + 1 ) ).c_str() );
					winsock::AddVirtualPartition( a, b, now + 1000000000ll, now + 6000000000ll );
					winsock::AddVirtualPartition( b, a, now + 1000000000ll, now + 6000000000ll );
				}
			}
		}
		const winsock::VirtualCounters before = winsock::GetVirtualCounters();
		bool						   done = false;
		for ( int step = 0; step < 40000 && !done; step++ ) {
			done = true;
			for ( uint32_t i = 0; i < hosts; i++ ) {
				for ( uint32_t j = 0; j < hosts; j++ ) {
					if ( i == j ) {
						continue;
					}
					while ( sent[i][j] < perDirection ) {
						const Bytes m = Message( sent[i][j], i * 16 + j, 256 );
						if ( !e[i]->manager.SendBytes( handle[i][j], m.data(), static_cast<uint32_t>( m.size() ), true ) ) {
							break;
						}
						sent[i][j]++;
					}
					done &= next[j][i] == perDirection;
				}
			}
			Run( all, 5 );
		}
		const winsock::VirtualCounters after = winsock::GetVirtualCounters();
		EXPECT_EQ( errors, 0u );
		bool connected = true;
		for ( uint32_t i = 0; i < hosts; i++ ) {
			for ( uint32_t j = 0; j < hosts; j++ ) {
				if ( i != j ) {
					EXPECT_EQ( next[j][i], perDirection ) << i << " to " << j;
					connected &= e[i]->manager.IsConnected( handle[i][j] );
				}
			}
		}
		EXPECT_TRUE( connected );
		result.datagrams = after.sent - before.sent;
		result.delivered = static_cast<uint64_t>( perDirection ) * hosts * ( hosts - 1 );
		std::vector<int> closed( hosts, 0 );
		for ( uint32_t i = 0; i < hosts; i++ ) {
			e[i]->manager.CloseAll( []( void *c ) { ++*static_cast<int *>( c ); }, 0, &closed[i] );
		}
		Run( all, 3000 );
		for ( uint32_t i = 0; i < hosts; i++ ) {
			EXPECT_EQ( closed[i], 1 ) << i;
			EXPECT_EQ( e[i]->manager.GetState(), 0u ) << i;
			EXPECT_EQ( e[i]->pool.GetFreeCount(), startFree ) << i;
		}
	}

	MeshResult result{};
};

// 2,000 messages each way, queued as fast as the connection takes them, on a 1 ms link with the game's pool. Every
// message arrives, in order, within 1.5 s of the clock under each impairment (datagrams held back 10 to 200 ms), and
// neither direction goes 800 ms without a delivery; without room in the receive window for what the other end may
// send, or with round trips timed from the queue, half of them had not arrived after 60 s; with the time-out
// doubled for every packet lost, each loss waited at the 700 ms cap and the streams took 2 to 3 s.
struct StreamCase {
	const char *name;
	float		loss, duplicate, reorder;
};

class StreamTest : public TransportTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P( StreamTest, TwoThousandEachWayWithinASecondAndAHalf ) {
	const StreamCase c = GetParam();
	Endpoint		 a, b;
	ASSERT_TRUE( a.Open( alpha, 4000, Defaults(), 512, 1024 ) );
	ASSERT_TRUE( b.Open( beta, 4000, Defaults(), 512, 1024 ) );
	uint32_t hb = 0;
	ASSERT_TRUE( b.manager.Connect( &hb, NetAddress( u"10.0.0.1", 4000 ) ) );
	Run( { &a, &b }, 100 );
	ASSERT_EQ( a.Of( TE_CONNECTED ).size(), 1u );
	const uint32_t		   ha = a.Of( TE_CONNECTED )[0].handle;
	winsock::VirtualFaults f;
	f.lossRate = c.loss;
	f.duplicateRate = c.duplicate;
	f.reorderRate = c.reorder;
	f.baseDelayUs = 1000;
	f.reorderMinDelayUs = 10000;
	f.reorderDelayUs = 200000;
	f.receiveQueueLimit = 4096;
	winsock::SetVirtualFaults( f );
	uint32_t sentA = 0, sentB = 0, ms = 0, stall = 0;
	size_t	 seen[2] = {}, lastAt[2] = {};
	for ( ; ms < 10000 && ( a.received[ha].size() < 2000 || b.received[hb].size() < 2000 ); ms++ ) {
		for ( auto [e, h, sent] : { std::make_tuple( &a, ha, &sentA ), std::make_tuple( &b, hb, &sentB ) } ) {
			while ( *sent < 2000 ) {
				const Bytes m = Message( *sent, e == &a ? 1 : 2, 256 );
				if ( !e->manager.SendBytes( h, m.data(), static_cast<uint32_t>( m.size() ), true ) ) {
					break;
				}
				++*sent;
			}
		}
		Run( { &a, &b }, 1, 1 );
		for ( size_t k = 0; k < 2; k++ ) {
			const size_t n = k == 0 ? a.received[ha].size() : b.received[hb].size();
			if ( n != seen[k] || n == 2000 ) {
				seen[k] = n;
				lastAt[k] = ms;
			}
			stall = std::max( stall, static_cast<uint32_t>( ms - lastAt[k] ) );
		}
	}
	EXPECT_LT( ms, 1500u ) << c.name;
	EXPECT_LT( stall, 800u ) << c.name;
	ASSERT_EQ( b.received[hb].size(), 2000u ) << c.name;
	ASSERT_EQ( a.received[ha].size(), 2000u ) << c.name;
	for ( uint32_t k = 0; k < 2000; k++ ) {
		ASSERT_EQ( a.received[ha][k], Message( k, 2, 256 ) ) << k;
		ASSERT_EQ( b.received[hb][k], Message( k, 1, 256 ) ) << k;
	}
}

INSTANTIATE_TEST_SUITE_P( Impairments, StreamTest,
						  ::testing::Values( StreamCase{ "loss", 0.1f, 0.0f, 0.0f }, StreamCase{ "reorder", 0.0f, 0.0f, 0.1f },
											 StreamCase{ "loss, duplication and reorder", 0.1f, 0.05f, 0.1f } ) );

TEST_F( TransportMeshTest, TwoManagersLoseNothingUnderFaults ) {
	RunMesh( 2, 3000, false );
}

TEST_F( TransportMeshTest, EightManagersInAFullMeshSurviveAPartition ) {
	RunMesh( 8, 2000, true );
}

} // namespace
