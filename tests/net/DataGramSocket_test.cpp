/*
 * Tests the datagram socket wrapper through its callbacks. Most cases run on a virtual network and
 * clock, so a poll or an alertable wait decides when a request completes; the last two use real
 * loopback sockets. A test fills a pool packet, passes its handle with a recorder's callback to a
 * send or receive, drives completion, then compares the recorded calls with the packet's bytes.
 * The pool is shared by both sockets of a test, and as a fixture member it outlives them. The
 * current virtual host is global state that must be set before a socket is created.
 */
#include "net/Q_DataGramSocket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/net/VirtualNetwork.h"
#include "platform/win/Clock.h"
#include "platform/win/Thread.h"

namespace {

struct Completion {
	bool		   success;
	Q_PacketHandle packet;
	bool		   socketOpen; // the socket handle was still open when the callback ran
};

// Stores one entry per callback run, in order, so tests can check how often, when and in what
// sequence requests finished. Only the handle is kept: the payload is read from the pool later,
// and reusing a packet for another receive replaces what an earlier entry refers to. A recorder
// must stay alive at the same address while a request holding its callback is pending.
struct Recorder {
	std::vector<Completion> calls;
	// Left invalid, getsockname fails and socketOpen is recorded as false, so that field means
	// something only in a test that sets this.
	winsock::SOCKET			watched = winsock::INVALID_SOCKET;

	Q_DataGramCallback Callback() { return Q_DataGramCallback{ &Recorder::Record, this, nullptr }; }

	// Has to be static to fit a plain function pointer, so the recorder travels through the
	// context argument that Callback() fills with this.
	static void Record( bool success, Q_PacketHandle packet, void *context, void * ) {
		Recorder *const	  self = static_cast<Recorder *>( context );
		winsock::sockaddr name{};
		int				  length = sizeof( name );
		// Asking for the bound name has no effect on the socket and succeeds only while the handle
		// is still open, which makes it a probe usable inside the callback.
		const bool		  open = winsock::getsockname( self->watched, &name, &length ) == 0;
		self->calls.push_back( Completion{ success, packet, open } );
	}
};

// Valid settings for the UDP kinds, which a test then spoils in one place if it wants a failure.
// The required size equals the 1024-byte packets of the fixtures' pools, and port 0 lets the
// system choose a port.
Q_DataGramSocketSettings Settings( uint32_t kind, uint32_t port, Q_PacketPool *pool ) {
	Q_DataGramSocketSettings s;
	s.kind = kind;
	s.port = port;
	s.requiredSize = 1024;
	s.overlappedBlockSize = 8;
	s.pendingSendBlockSize = 8;
	s.pendingReceiveBlockSize = 8;
	s.pool = pool;
	return s;
}

// Builds the string from the stored length, not up to a terminator, so zero bytes survive and a
// packet of length 0 gives "".
std::string Data( Q_PacketPool &pool, Q_PacketHandle h ) {
	uint32_t			 length = 0;
	const uint8_t *const data = pool.GetData( h, &length );
	return std::string( reinterpret_cast<const char *>( data ), length );
}

// A packet holding the text, addressed to the host and port.
Q_PacketHandle Packet( Q_PacketPool &pool, const std::string &text, const char16_t *host, uint32_t port ) {
	const Q_PacketHandle h = pool.Alloc( static_cast<uint32_t>( text.size() ) );
	std::memcpy( pool.ResetForReceive( h ), text.data(), text.size() );
	// The copy goes straight into the packet's buffer, so the length has to be stated separately;
	// without it the pool would not know that "hello" occupies 5 bytes.
	pool.SetLength( static_cast<uint32_t>( text.size() ), h );
	Q_NetAddress to;
	to.SetFromString( host, NA_UDP, port );
	pool.SetAddress( h, to );
	return h;
}

// Two hosts on the virtual network: alpha 10.0.0.1 and beta 10.0.0.2; a pool of 64 packets of 1024.
class DataGramSocketTest : public ::testing::Test {
protected:
	// The virtual network has to be chosen before the hosts are added to it. A fatal failure here
	// makes the framework skip the test body.
	void SetUp() override {
		ASSERT_TRUE( WinsockStartup() );
		win::UseVirtualClock( 0 );
		winsock::UseVirtualNetwork( 3 );
		alpha = winsock::AddVirtualHost( "alpha", winsock::inet_addr( "10.0.0.1" ) );
		beta = winsock::AddVirtualHost( "beta", winsock::inet_addr( "10.0.0.2" ) );
		pool.Init( 1024, 64, 0 );
	}
	// Both switches are process-wide, so they must be undone for later tests that use real sockets
	// and real sleeps. Sockets local to a test body are already destroyed when this runs.
	void TearDown() override {
		winsock::UseRealNetwork();
		win::UseRealClock();
	}

	// The new socket belongs to whichever host is current, hence the switch before Create. The
	// host stays current after the call.
	bool Open( Q_DataGramSocket &s, int host, uint32_t kind, uint32_t port ) {
		winsock::SetCurrentVirtualHost( host );
		return s.Create( Settings( kind, port, &pool ) );
	}

	Q_PacketPool pool;
	int			 alpha = -1;
	int			 beta = -1;
};

TEST_F( DataGramSocketTest, CreateChecksItsSettings ) {
	struct Case {
		const char *what;
		void ( *change )( Q_DataGramSocketSettings &s );
	};
	// Each entry starts from fresh settings for a UDP socket on port 4000 and changes only what
	// its label names. The lambdas capture nothing, which lets them convert to function pointers.
	const Case cases[] = {
		{ "no required size", []( Q_DataGramSocketSettings &s ) { s.requiredSize = 0; } },
		{ "no pool", []( Q_DataGramSocketSettings &s ) { s.pool = nullptr; } },
		{ "kind 3 without request blocks", []( Q_DataGramSocketSettings &s ) { s.kind = 3; s.overlappedBlockSize = 0; } },
		{ "kind 2 without send blocks", []( Q_DataGramSocketSettings &s ) { s.pendingSendBlockSize = 0; } },
		{ "kind 1 without receive blocks", []( Q_DataGramSocketSettings &s ) { s.kind = 1; s.pendingReceiveBlockSize = 0; } },
		{ "unknown kind", []( Q_DataGramSocketSettings &s ) { s.kind = 5; } },
		{ "IPX", []( Q_DataGramSocketSettings &s ) { s.kind = 1; } },
		{ "IPX above 1024", []( Q_DataGramSocketSettings &s ) { s.kind = 1; s.requiredSize = 1025; } },
	};
	winsock::SetCurrentVirtualHost( alpha );
	for ( const Case &c : cases ) {
		Q_DataGramSocketSettings s = Settings( NA_UDP, 4000, &pool );
		c.change( s );
		Q_DataGramSocket socket;
		EXPECT_FALSE( socket.Create( s ) ) << c.what;
		// Kind 0 with an invalid handle is the closed state: a refused Create must leave nothing
		// half open.
		EXPECT_EQ( socket.GetKind(), 0u ) << c.what;
		EXPECT_EQ( socket.GetSocket(), winsock::INVALID_SOCKET ) << c.what;
	}
	// These settings pass the checks, so the failure comes from creating the socket itself, as the
	// diagnostic text and the address family error show.
	Q_DataGramSocket ipx;
	EXPECT_FALSE( ipx.Create( Settings( NA_IPX, 4000, &pool ) ) );
	EXPECT_EQ( std::u16string( ipx.GetLastDiagnostic().GetBuffer() ), u"Q_DataGramSocket::Create() - Failed to create socket." );
	EXPECT_EQ( winsock::WSAGetLastError(), winsock::WSAEAFNOSUPPORT );

	// A maximum datagram below the required size fails for both UDP kinds; the port stays free.
	winsock::SetVirtualMaxDatagram( alpha, 1023 );
	for ( const uint32_t kind : { NA_UDP, NA_UDP_OVERLAPPED } ) {
		Q_DataGramSocket small;
		EXPECT_FALSE( Open( small, alpha, kind, 4000 ) ) << kind;
	}
	winsock::SetVirtualMaxDatagram( alpha, 1024 );
	Q_DataGramSocket socket;
	// Binding port 4000 again also proves that the failed attempts above released it.
	ASSERT_TRUE( Open( socket, alpha, NA_UDP, 4000 ) );
	// Create on an open socket is refused and leaves the existing binding alone, so the port
	// remains 4000 and does not become 4001.
	EXPECT_FALSE( socket.Create( Settings( NA_UDP, 4001, &pool ) ) ) << "already open";
	EXPECT_EQ( socket.GetPort(), 4000u );
	Q_NetAddress local;
	ASSERT_TRUE( socket.GetLocalAddress( &local, 0 ) );
	Q_String text;
	local.ToString( text );
	EXPECT_EQ( std::u16string( text.GetBuffer() ), u"10.0.0.1" );
	EXPECT_EQ( local.GetPort(), 4000u );
	// The second argument is an index into the host's addresses; alpha has one, so index 1 finds
	// nothing.
	EXPECT_FALSE( socket.GetLocalAddress( &local, 1 ) );
	socket.Close();
	EXPECT_EQ( socket.GetPort(), 0u );
	EXPECT_FALSE( socket.GetLocalAddress( &local, 0 ) );
}

TEST_F( DataGramSocketTest, ReceiveWithDataWaitingCompletesAtOnce ) {
	Q_DataGramSocket a;
	Q_DataGramSocket b;
	ASSERT_TRUE( Open( a, alpha, NA_UDP, 4000 ) );
	ASSERT_TRUE( Open( b, beta, NA_UDP, 5000 ) );
	Recorder			 sent;
	Recorder			 received;
	const Q_PacketHandle out = Packet( pool, "hello", u"10.0.0.2", 5000 );
	// With sends not held, the datagram leaves inside SendTo and the callback has already run when
	// it returns; no poll is needed.
	ASSERT_TRUE( a.SendTo( out, sent.Callback() ) );
	ASSERT_EQ( sent.calls.size(), 1u );
	EXPECT_TRUE( sent.calls[0].success );
	EXPECT_EQ( sent.calls[0].packet, out );

	const Q_PacketHandle in = pool.Alloc( 1024 );
	ASSERT_TRUE( b.ReceiveFrom( in, received.Callback() ) );
	ASSERT_EQ( received.calls.size(), 1u );
	EXPECT_TRUE( received.calls[0].success );
	EXPECT_EQ( Data( pool, in ), "hello" );
	Q_NetAddress from;
	// A receive also stores the sender's address in the packet, here alpha's address with the port
	// that a is bound to.
	pool.GetAddress( in, &from );
	Q_NetAddress expected;
	expected.SetFromString( u"10.0.0.1", NA_UDP, 4000 );
	EXPECT_TRUE( from.Equals( expected ) );

	// Nothing waiting: the receive stays pending until a poll finds data.
	ASSERT_TRUE( b.ReceiveFrom( in, received.Callback() ) );
	EXPECT_EQ( b.GetPendingReceiveCount(), 1u );
	b.Poll();
	EXPECT_EQ( received.calls.size(), 1u );
	// The packet can be sent again because its earlier send has completed and the test still holds
	// the handle.
	a.SendTo( out, sent.Callback() );
	b.Poll();
	EXPECT_EQ( received.calls.size(), 2u );
	EXPECT_EQ( b.GetPendingReceiveCount(), 0u );
}

TEST_F( DataGramSocketTest, WouldBlockSendLeavesAtTheNextWritablePoll ) {
	Recorder		 sent;
	Recorder		 received; // outlives the sockets: closing them fails the receive still pending
	Q_DataGramSocket a;
	Q_DataGramSocket b;
	ASSERT_TRUE( Open( a, alpha, NA_UDP, 4000 ) );
	ASSERT_TRUE( Open( b, beta, NA_UDP, 5000 ) );
	// This receive stays open throughout, so the test can tell that a poll finishing the send
	// completes that request and not the receive.
	const Q_PacketHandle waiting = pool.Alloc( 1024 );
	ASSERT_TRUE( a.ReceiveFrom( waiting, received.Callback() ) );

	winsock::SetVirtualSendsHeld( alpha, true );
	const Q_PacketHandle out = Packet( pool, "later", u"10.0.0.2", 5000 );
	// A send that would block is still accepted: true means the request was queued, not that the
	// datagram left.
	ASSERT_TRUE( a.SendTo( out, sent.Callback() ) );
	EXPECT_TRUE( sent.calls.empty() );
	EXPECT_EQ( a.GetPendingSendCount(), 1u );
	a.Poll();
	EXPECT_TRUE( sent.calls.empty() ) << "not writable yet";

	winsock::SetVirtualSendsHeld( alpha, false );
	a.Poll();
	ASSERT_EQ( sent.calls.size(), 1u );
	EXPECT_TRUE( sent.calls[0].success );
	EXPECT_EQ( sent.calls[0].packet, out );
	EXPECT_EQ( a.GetPendingSendCount(), 0u );
	EXPECT_EQ( a.GetPendingReceiveCount(), 1u ) << "the pending receive is not touched";
	EXPECT_TRUE( received.calls.empty() );
	a.Poll();
	EXPECT_EQ( sent.calls.size(), 1u ) << "the callback runs once";

	const Q_PacketHandle in = pool.Alloc( 1024 );
	// The datagram is already waiting at b, so the receive completes within the call and its
	// payload shows that the delayed send really went out.
	ASSERT_TRUE( b.ReceiveFrom( in, received.Callback() ) );
	EXPECT_EQ( Data( pool, in ), "later" );
}

TEST_F( DataGramSocketTest, OversizedDatagramIsDroppedAndTheNextReadIntoTheSamePacket ) {
	Q_DataGramSocket a;
	Q_DataGramSocket b;
	ASSERT_TRUE( Open( a, alpha, NA_UDP, 4000 ) );
	ASSERT_TRUE( Open( b, beta, NA_UDP, 5000 ) );
	Recorder			 received;
	const Q_PacketHandle in = pool.Alloc( 1024 );
	ASSERT_TRUE( b.ReceiveFrom( in, received.Callback() ) );

	// Sending through the raw handle avoids the pool, whose packets hold 1024 bytes and could not
	// carry a 1500-byte datagram.
	winsock::SOCKET		 raw = a.GetSocket();
	const std::string	 big( 1500, 'B' );
	winsock::sockaddr_in to{};
	to.sin_family = winsock::AF_INET;
	to.sin_port = winsock::htons( 5000 );
	to.sin_addr.s_addr = winsock::inet_addr( "10.0.0.2" );
	ASSERT_EQ( winsock::sendto( raw, big.data(), 1500, 0, reinterpret_cast<const winsock::sockaddr *>( &to ), 16 ), 1500 );
	ASSERT_EQ( winsock::sendto( raw, "fits", 4, 0, reinterpret_cast<const winsock::sockaddr *>( &to ), 16 ), 4 );
	// One poll covers both datagrams: the 1500-byte one does not fit and is discarded without a
	// callback, then "fits" completes the same request. The only trace of the loss is the
	// diagnostic, which the later success does not clear.
	b.Poll();
	ASSERT_EQ( received.calls.size(), 1u );
	EXPECT_TRUE( received.calls[0].success );
	EXPECT_EQ( received.calls[0].packet, in );
	EXPECT_EQ( Data( pool, in ), "fits" );
	EXPECT_EQ( std::u16string( b.GetLastDiagnostic().GetBuffer() ),
			   u"error in Q_DataGramSocket::OnSocketRead() - WSAEMSGSIZE." );
}

TEST_F( DataGramSocketTest, CloseFailsEveryPendingRequestBeforeTheSocketCloses ) {
	Q_DataGramSocket a;
	ASSERT_TRUE( Open( a, alpha, NA_UDP, 4000 ) );
	Recorder recorder;
	// Must be read before Close, since the callbacks need the old handle to test whether it was
	// still open.
	recorder.watched = a.GetSocket();
	const Q_PacketHandle first = pool.Alloc( 1 );
	const Q_PacketHandle second = pool.Alloc( 1 );
	ASSERT_TRUE( a.ReceiveFrom( first, recorder.Callback() ) );
	ASSERT_TRUE( a.ReceiveFrom( second, recorder.Callback() ) );
	// Holding sends keeps the request below pending, so Close meets both kinds of open request.
	winsock::SetVirtualSendsHeld( alpha, true );
	const Q_PacketHandle out = Packet( pool, "x", u"10.0.0.2", 1 );
	ASSERT_TRUE( a.SendTo( out, recorder.Callback() ) );
	a.Close();
	ASSERT_EQ( recorder.calls.size(), 3u );
	for ( const Completion &c : recorder.calls ) {
		EXPECT_FALSE( c.success );
		EXPECT_TRUE( c.socketOpen );
	}
	// Pending sends fail before pending receives, and receives fail in the order they were posted:
	// first, second, out goes in and out, first, second comes back.
	EXPECT_EQ( recorder.calls[0].packet, out );
	EXPECT_EQ( recorder.calls[1].packet, first );
	EXPECT_EQ( recorder.calls[2].packet, second );
	EXPECT_EQ( a.GetKind(), 0u );
	// A refused request returns false without running its callback, and a second Close finds
	// nothing to fail, so the count stays at 3.
	EXPECT_FALSE( a.ReceiveFrom( first, recorder.Callback() ) ) << "closed";
	a.Close();
	EXPECT_EQ( recorder.calls.size(), 3u );
}

TEST_F( DataGramSocketTest, OverlappedRequestsCompleteInTheAlertableWait ) {
	Q_DataGramSocket a;
	Q_DataGramSocket b;
	ASSERT_TRUE( Open( a, alpha, NA_UDP_OVERLAPPED, 4000 ) );
	ASSERT_TRUE( Open( b, beta, NA_UDP, 5000 ) );
	Recorder			 recorder;
	const Q_PacketHandle in = pool.Alloc( 1024 );
	ASSERT_TRUE( a.ReceiveFrom( in, recorder.Callback() ) );
	const Q_PacketHandle out = Packet( pool, "ahoy", u"10.0.0.1", 4000 );
	Recorder			 ignored;
	ASSERT_TRUE( b.SendTo( out, ignored.Callback() ) );
	// The datagram has been sent, but an overlapped completion runs only when the thread waits
	// alertably, so nothing is recorded yet.
	EXPECT_TRUE( recorder.calls.empty() );
	// A zero timeout with the alertable flag set runs the completions that are ready and returns
	// without waiting for more.
	win::SleepEx( 0, 1 );
	ASSERT_EQ( recorder.calls.size(), 1u );
	EXPECT_TRUE( recorder.calls[0].success );
	EXPECT_EQ( Data( pool, in ), "ahoy" );
	Q_NetAddress from;
	pool.GetAddress( in, &from );
	// The sender's address takes the kind of the receiving socket, so it is the overlapped kind
	// here although b is a plain UDP socket.
	EXPECT_EQ( from.GetKind(), NA_UDP_OVERLAPPED );
	EXPECT_EQ( from.GetPort(), 5000u );
	EXPECT_EQ( a.GetOverlappedCount(), 0u );

	const Q_PacketHandle reply = Packet( pool, "back", u"10.0.0.2", 5000 );
	ASSERT_TRUE( a.SendTo( reply, recorder.Callback() ) );
	win::SleepEx( 0, 1 );
	ASSERT_EQ( recorder.calls.size(), 2u );
	EXPECT_TRUE( recorder.calls[1].success );

	// Larger than the packet: the completion fails and the packet is left empty.
	ASSERT_TRUE( a.ReceiveFrom( in, recorder.Callback() ) );
	Packet( pool, "", u"10.0.0.1", 4000 );
	winsock::sockaddr_in to{};
	to.sin_family = winsock::AF_INET;
	to.sin_port = winsock::htons( 4000 );
	to.sin_addr.s_addr = winsock::inet_addr( "10.0.0.1" );
	const std::string big( 1500, 'B' );
	// Unlike the polled socket, which drops an oversized datagram and keeps its receive open, the
	// overlapped one uses up the request: the callback reports failure and a new receive must be
	// posted.
	winsock::sendto( b.GetSocket(), big.data(), 1500, 0, reinterpret_cast<const winsock::sockaddr *>( &to ), 16 );
	win::SleepEx( 0, 1 );
	ASSERT_EQ( recorder.calls.size(), 3u );
	EXPECT_FALSE( recorder.calls[2].success );
	EXPECT_EQ( Data( pool, in ), "" );
	EXPECT_EQ( std::u16string( a.GetLastDiagnostic().GetBuffer() ),
			   u"error in Q_DataGramSocket::receiveCallback() - Packet is too large." );

	// Close: the request still open completes with failure in Close's own alertable wait.
	ASSERT_TRUE( a.ReceiveFrom( in, recorder.Callback() ) );
	a.Close();
	// No wait stands between Close and this check, so the callback must have run before Close
	// returned.
	ASSERT_EQ( recorder.calls.size(), 4u );
	EXPECT_FALSE( recorder.calls[3].success );
}

TEST_F( DataGramSocketTest, TakenOverSocketRefusesEveryRequest ) {
	winsock::SetCurrentVirtualHost( alpha );
	Q_DataGramSocketSettings s = Settings( 4, 0, &pool );
	// Kind 4 wraps a socket the caller has already made, so this one is created directly, on the
	// host made current above.
	s.socket = winsock::socket( winsock::AF_INET, winsock::SOCK_DGRAM, winsock::IPPROTO_UDP );
	Q_DataGramSocket socket;
	ASSERT_TRUE( socket.Create( s ) );
	EXPECT_EQ( socket.GetKind(), 4u );
	Recorder			 recorder;
	const Q_PacketHandle h = Packet( pool, "x", u"10.0.0.2", 1 );
	// Refusal is reported by the return value alone; the recorder stays empty even after a poll.
	EXPECT_FALSE( socket.SendTo( h, recorder.Callback() ) );
	EXPECT_FALSE( socket.ReceiveFrom( h, recorder.Callback() ) );
	socket.Poll();
	EXPECT_TRUE( recorder.calls.empty() );
}

// ---------------------------------------------------------------------------------------------------
// The host's sockets on 127.0.0.1

class RealDataGramSocketTest : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE( WinsockStartup() );
		pool.Init( 1024, 16, 0 );
	}
	Q_PacketPool pool;
};

TEST_F( RealDataGramSocketTest, TwoLoopbackSocketsExchangeBothWays ) {
	Q_DataGramSocket a;
	Q_DataGramSocket b;
	// Port 0 avoids clashes with ports in use on the machine; GetPort then has to report the
	// number the system assigned, which the peer needs as its target.
	ASSERT_TRUE( a.Create( Settings( NA_UDP, 0, &pool ) ) );
	ASSERT_TRUE( b.Create( Settings( NA_UDP, 0, &pool ) ) );
	const uint32_t portA = a.GetPort();
	const uint32_t portB = b.GetPort();
	ASSERT_NE( portA, 0u );
	ASSERT_NE( portB, 0u );
	Recorder			 sent;
	Recorder			 received;
	const Q_PacketHandle inA = pool.Alloc( 1024 );
	const Q_PacketHandle inB = pool.Alloc( 1024 );
	a.ReceiveFrom( inA, received.Callback() );
	b.ReceiveFrom( inB, received.Callback() );
	ASSERT_TRUE( a.SendTo( Packet( pool, "to b", u"127.0.0.1", portB ), sent.Callback() ) );
	ASSERT_TRUE( b.SendTo( Packet( pool, "to a", u"127.0.0.1", portA ), sent.Callback() ) );
	// Real delivery takes an unknown time, so both sockets are polled until both receives finish.
	// The limit of 2000 rounds turns a lost datagram into a failed assertion, not a hang.
	for ( int i = 0; i < 2000 && received.calls.size() < 2; i++ ) {
		a.Poll();
		b.Poll();
	}
	ASSERT_EQ( received.calls.size(), 2u );
	// The two receives may finish in either order, so the payloads are checked by packet handle
	// and not by position in the recorder.
	EXPECT_EQ( Data( pool, inA ), "to a" );
	EXPECT_EQ( Data( pool, inB ), "to b" );
	Q_NetAddress from;
	pool.GetAddress( inB, &from );
	EXPECT_EQ( from.GetPort(), portA );
	EXPECT_EQ( sent.calls.size(), 2u );
}

TEST_F( RealDataGramSocketTest, OverlappedCompletionRunsOnlyInsideThePostingThreadsAlertableWait ) {
	Q_DataGramSocket a;
	Q_DataGramSocket b;
	ASSERT_TRUE( a.Create( Settings( NA_UDP_OVERLAPPED, 0, &pool ) ) );
	ASSERT_TRUE( b.Create( Settings( NA_UDP, 0, &pool ) ) );
	Recorder			 recorder;
	const Q_PacketHandle in = pool.Alloc( 1024 );
	ASSERT_TRUE( a.ReceiveFrom( in, recorder.Callback() ) );
	Recorder ignored;
	ASSERT_TRUE( b.SendTo( Packet( pool, "overlapped", u"127.0.0.1", a.GetPort() ), ignored.Callback() ) );
	win::Sleep( 50 ); // time for the layer's thread to take the datagram; this wait is not alertable
	EXPECT_TRUE( recorder.calls.empty() );
	// The alertable wait runs a ready completion, and the plain sleep gives the layer's thread
	// time to produce one. The loop ends after 1000 rounds at the latest.
	for ( int i = 0; i < 1000 && recorder.calls.empty(); i++ ) {
		win::SleepEx( 0, 1 );
		win::Sleep( 1 );
	}
	ASSERT_EQ( recorder.calls.size(), 1u );
	EXPECT_TRUE( recorder.calls[0].success );
	EXPECT_EQ( Data( pool, in ), "overlapped" );

	// Nothing is sent for this receive, so only Close can finish it, and its failure must be
	// recorded before Close returns.
	ASSERT_TRUE( a.ReceiveFrom( in, recorder.Callback() ) );
	a.Close();
	ASSERT_EQ( recorder.calls.size(), 2u );
	EXPECT_FALSE( recorder.calls[1].success );
}

} // namespace
