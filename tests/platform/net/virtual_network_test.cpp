/*
 * Exercises the simulated network through ordinary Winsock calls: addressing, error codes, faults,
 * partitions and overlapped completion. The fixture supplies two hosts and a virtual clock, and a
 * socket belongs to the host that was current when it was created, so a test picks the host before
 * opening one. Delayed datagrams become readable only as the test moves the clock, so nothing
 * waits in real time. Network, clock and current host are set through free functions, so each test
 * starts them anew and hands back the real ones.
 */
#include "platform/net/VirtualNetwork.h"
#include "platform/net/Winsock.h"
#include "platform/win/Clock.h"
#include "platform/win/Thread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace winsock;

namespace {
// The host's headers that the test framework includes name some of these types too.
using winsock::fd_set;
using winsock::hostent;
using winsock::in_addr;
using winsock::sockaddr;
using winsock::sockaddr_in;
using winsock::timeval;
using winsock::u_long;
using winsock::u_short;
} // namespace

namespace {

// The virtual clock counts nanoseconds while the fault delays are in microseconds, so a
// baseDelayUs of 5000 is reached after 5 * MS.
constexpr int64_t MS = 1000000;

sockaddr_in Address( const char *text, u_short port ) {
	sockaddr_in a{};
	a.sin_family = AF_INET;
	a.sin_port = htons( port );
	a.sin_addr.s_addr = inet_addr( text );
	return a;
}

const sockaddr *AsSockAddr( const sockaddr_in &a ) {
	return reinterpret_cast<const sockaddr *>( &a );
}

// Two hosts, alpha (10.0.0.1) and beta (10.0.0.2), on a network with seed 7 and a clock at 0.
class VirtualNetworkTest : public ::testing::Test {
protected:
	// Startup comes first because socket calls fail until it has succeeded. A failed ASSERT here
	// makes gtest skip the test body but still run TearDown.
	void SetUp() override {
		WSADATA data;
		ASSERT_EQ( WSAStartup( 0x0202, &data ), 0 );
		win::UseVirtualClock( 0 );
		UseVirtualNetwork( 7 );
		alpha = AddVirtualHost( "alpha", inet_addr( "10.0.0.1" ) );
		beta = AddVirtualHost( "beta", inet_addr( "10.0.0.2" ) );
		ASSERT_GE( alpha, 0 );
		ASSERT_GE( beta, 0 );
	}
	// Leaving the virtual network or clock in place would carry over to whichever test runs next
	// in the process. WSACleanup pairs with the one WSAStartup in SetUp.
	void TearDown() override {
		UseRealNetwork();
		win::UseRealClock();
		WSACleanup();
	}

	// A socket of the host bound to the port, SO_BROADCAST on.
	SOCKET Open( int host, u_short port, bool overlapped = false ) {
		// The host stays current after Open returns, so a later raw socket call lands on the host
		// opened last unless the test switches again.
		SetCurrentVirtualHost( host );
		const SOCKET	  s = WSASocket( AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, overlapped ? WSA_FLAG_OVERLAPPED : 0 );
		// The wildcard address suits whichever host is current; a specific one is accepted only on
		// the host that owns it.
		const sockaddr_in any = Address( "0.0.0.0", port );
		EXPECT_EQ( bind( s, AsSockAddr( any ), sizeof( any ) ), 0 );
		const int on = 1;
		setsockopt( s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char *>( &on ), sizeof( on ) );
		return s;
	}

	// The result is passed on unchecked, since several tests expect the send to be refused and
	// then read the error code themselves.
	int Send( SOCKET s, const char *to, u_short port, const std::string &text ) {
		const sockaddr_in a = Address( to, port );
		return sendto( s, text.data(), static_cast<int>( text.size() ), 0, AsSockAddr( a ), sizeof( a ) );
	}

	// The next datagram's text, or "" with the error kept in lastError.
	std::string Receive( SOCKET s, sockaddr_in *from = nullptr ) {
		char		buffer[2048];
		sockaddr_in source{};
		int			length = sizeof( source );
		const int	n = recvfrom( s, buffer, sizeof( buffer ), 0, reinterpret_cast<sockaddr *>( &source ), &length );
		// An empty datagram also yields "", with n at 0, so the text alone does not tell it from a
		// failure. lastError changes only on this path and keeps its old value after a success.
		if ( n == SOCKET_ERROR ) {
			lastError = WSAGetLastError();
			return "";
		}
		if ( from != nullptr ) {
			*from = source;
		}
		return std::string( buffer, static_cast<size_t>( n ) );
	}

	// AddVirtualHost returns -1 when it refuses a host, so an index that was not assigned reads as
	// a refusal.
	int alpha = -1;
	int beta = -1;
	int lastError = 0;
};

TEST_F( VirtualNetworkTest, DatagramsArriveAfterTheBaseDelayFromTheSendersAddress ) {
	VirtualFaults faults;
	faults.baseDelayUs = 5000;
	SetVirtualFaults( faults );
	const SOCKET a = Open( alpha, 4000 );
	const SOCKET b = Open( beta, 5000 );
	ASSERT_EQ( Send( a, "10.0.0.2", 5000, "hello" ), 5 );
	EXPECT_EQ( Receive( b ), "" );
	EXPECT_EQ( lastError, WSAEWOULDBLOCK );
	// The 5 ms delay is approached in two steps: nothing at 0 or 4 ms, then delivery at exactly 5
	// ms. A datagram is due once the clock equals its arrival time, not one tick later.
	win::AdvanceVirtualClock( 4 * MS );
	EXPECT_EQ( Receive( b ), "" );
	win::AdvanceVirtualClock( 1 * MS );
	sockaddr_in from{};
	EXPECT_EQ( Receive( b, &from ), "hello" );
	EXPECT_EQ( from.sin_addr.s_addr, inet_addr( "10.0.0.1" ) );
	EXPECT_EQ( ntohs( from.sin_port ), 4000 );

	// 127.0.0.1 reaches only the sending host.
	const SOCKET a2 = Open( alpha, 5000 );
	// Port 5000 is now bound on both hosts, so only the loopback address decides that a2 gets the
	// datagram and b does not.
	ASSERT_EQ( Send( a, "127.0.0.1", 5000, "self" ), 4 );
	win::AdvanceVirtualClock( 5 * MS );
	EXPECT_EQ( Receive( a2, &from ), "self" );
	EXPECT_EQ( Receive( b ), "" );
	EXPECT_EQ( from.sin_addr.s_addr, inet_addr( "127.0.0.1" ) );
}

TEST_F( VirtualNetworkTest, BindSendAndReceiveErrors ) {
	const SOCKET a = Open( alpha, 4000 );
	SetCurrentVirtualHost( beta );
	const SOCKET	  b = socket( AF_INET, SOCK_DGRAM, IPPROTO_UDP );
	const sockaddr_in other = Address( "10.0.0.1", 4000 );
	EXPECT_EQ( bind( b, AsSockAddr( other ), sizeof( other ) ), SOCKET_ERROR );
	EXPECT_EQ( WSAGetLastError(), WSAEADDRNOTAVAIL );
	const sockaddr_in taken = Address( "0.0.0.0", 4000 );
	SetCurrentVirtualHost( alpha );
	const SOCKET a2 = socket( AF_INET, SOCK_DGRAM, IPPROTO_UDP );
	// Socket a already holds port 4000 on alpha. Ports are counted per host: other tests bind 4000
	// on both hosts at once.
	EXPECT_EQ( bind( a2, AsSockAddr( taken ), sizeof( taken ) ), SOCKET_ERROR );
	EXPECT_EQ( WSAGetLastError(), WSAEADDRINUSE );
	EXPECT_EQ( socket( AF_IPX, SOCK_DGRAM, NSPROTO_IPX ), INVALID_SOCKET );
	EXPECT_EQ( WSAGetLastError(), WSAEAFNOSUPPORT );

	// An unbound socket gets an ephemeral port when it first sends.
	EXPECT_EQ( Send( b, "10.0.0.1", 4000, "x" ), 1 );
	sockaddr_in name{};
	int			length = sizeof( name );
	ASSERT_EQ( getsockname( b, reinterpret_cast<sockaddr *>( &name ), &length ), 0 );
	// 49152 is the start of the dynamic port range, and the port must be swapped to host order
	// before the comparison.
	EXPECT_GE( ntohs( name.sin_port ), 49152 );

	// Broadcast needs SO_BROADCAST; a datagram past the host's maximum is refused.
	const int off = 0;
	// Open turned the option on, so it has to be switched off to see the refusal.
	setsockopt( a, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char *>( &off ), sizeof( off ) );
	EXPECT_EQ( Send( a, "255.255.255.255", 4000, "all" ), SOCKET_ERROR );
	EXPECT_EQ( WSAGetLastError(), WSAEACCES );
	SetVirtualMaxDatagram( alpha, 8 );
	int maxSize = 0;
	// The length is both input and output; it still holds the size of the socket address and must
	// be reset to that of the int.
	length = sizeof( maxSize );
	ASSERT_EQ( getsockopt( a, SOL_SOCKET, SO_MAX_MSG_SIZE, reinterpret_cast<char *>( &maxSize ), &length ), 0 );
	EXPECT_EQ( maxSize, 8 );
	// Nine bytes against a limit of 8, the smallest size that is refused.
	EXPECT_EQ( Send( a, "10.0.0.2", 5000, "123456789" ), SOCKET_ERROR );
	EXPECT_EQ( WSAGetLastError(), WSAEMSGSIZE );

	// Held sends would block and the socket is not writable until released.
	SetVirtualSendsHeld( alpha, true );
	// Four bytes fit the limit of 8, so the refusal comes from the hold and not from the size.
	EXPECT_EQ( Send( a, "10.0.0.2", 5000, "held" ), SOCKET_ERROR );
	EXPECT_EQ( WSAGetLastError(), WSAEWOULDBLOCK );
	fd_set write;
	FdZero( &write );
	FdAdd( a, &write );
	timeval none{ 0, 0 };
	EXPECT_EQ( select( 0, nullptr, &write, nullptr, &none ), 0 );
	SetVirtualSendsHeld( alpha, false );
	// The select that returned 0 also took the socket out of the set, so it has to be added again
	// before the next call.
	FdAdd( a, &write );
	EXPECT_EQ( select( 0, nullptr, &write, nullptr, &none ), 1 );

	EXPECT_EQ( shutdown( a, SD_SEND ), 0 );
	EXPECT_EQ( Send( a, "10.0.0.2", 5000, "late" ), SOCKET_ERROR );
	EXPECT_EQ( WSAGetLastError(), WSAESHUTDOWN );
	EXPECT_EQ( closesocket( a ), 0 );
	EXPECT_EQ( closesocket( a ), SOCKET_ERROR );
	EXPECT_EQ( WSAGetLastError(), WSAENOTSOCK );
}

TEST_F( VirtualNetworkTest, OversizedDatagramIsDroppedWithMsgSizeAndTheNextArrivesWhole ) {
	const SOCKET a = Open( alpha, 4000 );
	const SOCKET b = Open( beta, 5000 );
	// No delay is configured in this test, so both datagrams can be read without moving the clock.
	Send( a, "10.0.0.2", 5000, std::string( 64, 'x' ) );
	Send( a, "10.0.0.2", 5000, "small" );
	char buffer[16];
	// The failed read still consumes the 64-byte datagram. If it stayed queued, the next call
	// would fail the same way and "small" would never be reached.
	EXPECT_EQ( recvfrom( b, buffer, sizeof( buffer ), 0, nullptr, nullptr ), SOCKET_ERROR );
	EXPECT_EQ( WSAGetLastError(), WSAEMSGSIZE );
	ASSERT_EQ( recvfrom( b, buffer, sizeof( buffer ), 0, nullptr, nullptr ), 5 );
	EXPECT_EQ( std::string( buffer, 5 ), "small" );
}

TEST_F( VirtualNetworkTest, BroadcastReachesEverySocketBoundToThePort ) {
	const int	 gamma = AddVirtualHost( "gamma", inet_addr( "10.0.0.3" ) );
	const SOCKET a = Open( alpha, 6000 );
	const SOCKET b = Open( beta, 6000 );
	const SOCKET c = Open( gamma, 6000 );
	const SOCKET other = Open( gamma, 6001 );
	// The sender sits on beta, whose own socket on port 6000 must get the broadcast too.
	const SOCKET sender = Open( beta, 7000 );
	ASSERT_EQ( Send( sender, "255.255.255.255", 6000, "all" ), 3 );
	EXPECT_EQ( Receive( a ), "all" );
	EXPECT_EQ( Receive( b ), "all" );
	EXPECT_EQ( Receive( c ), "all" );
	EXPECT_EQ( Receive( other ), "" );
	// One send counts as three deliveries, one per receiving socket; the socket on port 6001 adds
	// none.
	EXPECT_EQ( GetVirtualCounters().delivered, 3u );
}

TEST_F( VirtualNetworkTest, PartitionsDropBothDirectionsOnlyInsideTheirWindow ) {
	const int	 gamma = AddVirtualHost( "gamma", inet_addr( "10.0.0.3" ) );
	const SOCKET a = Open( alpha, 4000 );
	const SOCKET b = Open( beta, 4000 );
	const SOCKET c = Open( gamma, 4000 );
	// The window includes its start and excludes its end: traffic is dropped at 10, 15 and 19 ms
	// and passes at 9 and 20.
	AddVirtualPartition( inet_addr( "10.0.0.1" ), inet_addr( "10.0.0.2" ), 10 * MS, 20 * MS );
	struct Step {
		int64_t at;
		bool	through;
	};
	const Step steps[] = { { 9, true }, { 10, false }, { 15, false }, { 19, false }, { 20, true } };
	for ( const Step &s : steps ) {
		// Sets the clock to an absolute time instead of advancing it, so the steps must stay in
		// rising order to keep time moving forward.
		win::UseVirtualClock( s.at * MS );
		Send( a, "10.0.0.2", 4000, "ab" );
		Send( b, "10.0.0.1", 4000, "ba" );
		Send( a, "10.0.0.3", 4000, "ac" );
		EXPECT_EQ( Receive( b ), s.through ? "ab" : "" ) << s.at;
		EXPECT_EQ( Receive( a ), s.through ? "ba" : "" ) << s.at;
		EXPECT_EQ( Receive( c ), "ac" ) << "other links stay up at " << s.at;
	}
	// Three steps inside the window times two directions make 6; the traffic to gamma is not
	// counted.
	EXPECT_EQ( GetVirtualCounters().partitioned, 6u );
}

TEST_F( VirtualNetworkTest, ReceiveQueueLimitDropsArrivals ) {
	VirtualFaults faults;
	faults.receiveQueueLimit = 3;
	SetVirtualFaults( faults );
	const SOCKET a = Open( alpha, 4000 );
	const SOCKET b = Open( beta, 4000 );
	// With room for 3, datagrams 0, 1 and 2 are kept and 3 and 4 are dropped: a full queue refuses
	// the newcomer and does not push out the oldest.
	for ( int i = 0; i < 5; i++ ) {
		Send( a, "10.0.0.2", 4000, std::to_string( i ) );
	}
	EXPECT_EQ( Receive( b ), "0" );
	EXPECT_EQ( Receive( b ), "1" );
	EXPECT_EQ( Receive( b ), "2" );
	EXPECT_EQ( Receive( b ), "" );
	EXPECT_EQ( GetVirtualCounters().overflowed, 2u );
}

TEST_F( VirtualNetworkTest, InjectedDatagramsCarryAnySourceAddress ) {
	const SOCKET	  b = Open( beta, 4000 );
	// This address belongs to no host on the network, so the datagram could not have come from a
	// socket here.
	const sockaddr_in from = Address( "203.0.113.9", 999 );
	const sockaddr_in to = Address( "10.0.0.2", 4000 );
	ASSERT_TRUE( InjectVirtualDatagram( from, to, "\xFD\xFC", 2 ) );
	sockaddr_in source{};
	EXPECT_EQ( Receive( b, &source ), "\xFD\xFC" );
	EXPECT_EQ( source.sin_addr.s_addr, from.sin_addr.s_addr );
	EXPECT_EQ( ntohs( source.sin_port ), 999 );
	EXPECT_EQ( GetVirtualCounters().injected, 1u );
}

TEST_F( VirtualNetworkTest, HostNameCallsAnswerForTheCurrentHost ) {
	SetCurrentVirtualHost( beta );
	char name[64];
	ASSERT_EQ( winsock::gethostname( name, sizeof( name ) ), 0 );
	EXPECT_STREQ( name, "beta" );
	const hostent *const host = winsock::gethostbyname( name );
	ASSERT_NE( host, nullptr );
	u_long address;
	// The list entries are char pointers to four raw bytes in network order, so they are copied
	// out and compared with inet_addr without a swap.
	std::memcpy( &address, host->h_addr_list[0], 4 );
	EXPECT_EQ( address, inet_addr( "10.0.0.2" ) );
	EXPECT_EQ( host->h_addr_list[1], nullptr );
	// As in Winsock, a further lookup may reuse the storage behind host, so everything needed from
	// it has been read by now.
	EXPECT_EQ( winsock::gethostbyname( "nowhere" ), nullptr );
	EXPECT_EQ( WSAGetLastError(), WSAHOST_NOT_FOUND );
	// Names and addresses must both be unique: the first call repeats a name with a new address,
	// the second an address with a new name.
	EXPECT_EQ( AddVirtualHost( "beta", inet_addr( "10.0.0.9" ) ), -1 );
	EXPECT_EQ( AddVirtualHost( "delta", inet_addr( "10.0.0.2" ) ), -1 );
}

// Sends 2,000 datagrams each way under every fault at once and returns the delivery log.
std::vector<VirtualDelivery> RunFaultyExchange( uint32_t seed ) {
	// The fixture or an earlier run has already added alpha and beta, and duplicates are refused,
	// so the network is started afresh before the hosts are added. Network and clock both restart
	// so that two runs with one seed begin alike.
	UseVirtualNetwork( seed );
	win::UseVirtualClock( 0 );
	const int	  a = AddVirtualHost( "alpha", inet_addr( "10.0.0.1" ) );
	const int	  b = AddVirtualHost( "beta", inet_addr( "10.0.0.2" ) );
	VirtualFaults faults;
	faults.lossRate = 0.1f;
	faults.duplicateRate = 0.05f;
	faults.reorderRate = 0.2f;
	faults.baseDelayUs = 1000;
	faults.reorderDelayUs = 30000;
	// Far above the 4,000 datagrams sent, so a full queue drops nothing and losses come from
	// lossRate alone.
	faults.receiveQueueLimit = 100000;
	SetVirtualFaults( faults );
	std::vector<VirtualDelivery> log;
	// The lambda captures nothing so that it can be passed as a plain function; the log reaches it
	// through the user pointer.
	SetVirtualDeliveryObserver( []( const VirtualDelivery &d, void *user ) {
		static_cast<std::vector<VirtualDelivery> *>( user )->push_back( d );
	},
								&log );
	SOCKET s[2];
	for ( int i = 0; i < 2; i++ ) {
		SetCurrentVirtualHost( i == 0 ? a : b );
		s[i] = socket( AF_INET, SOCK_DGRAM, IPPROTO_UDP );
		const sockaddr_in any = Address( "0.0.0.0", 4000 );
		bind( s[i], AsSockAddr( any ), sizeof( any ) );
	}
	const sockaddr_in to[2] = { Address( "10.0.0.2", 4000 ), Address( "10.0.0.1", 4000 ) };
	char			  buffer[16];
	for ( int i = 0; i < 2000; i++ ) {
		const std::string text = std::to_string( i );
		for ( int k = 0; k < 2; k++ ) {
			sendto( s[k], text.data(), static_cast<int>( text.size() ), 0, AsSockAddr( to[k] ), sizeof( to[k] ) );
			// Empties the queue each turn and discards the text, since the observer records the
			// deliveries.
			while ( recvfrom( s[k], buffer, sizeof( buffer ), 0, nullptr, nullptr ) != SOCKET_ERROR ) {
			}
		}
		// A quarter of a millisecond per round: the 1 ms base delay spans four rounds and a 30 ms
		// reorder delay 120, so late datagrams mix with many newer ones.
		win::AdvanceVirtualClock( 250000 );
	}
	// Well past the 1 ms base plus 30 ms reorder delay, so the last stragglers come due before the
	// log is returned.
	win::AdvanceVirtualClock( 100 * MS );
	recvfrom( s[0], buffer, sizeof( buffer ), 0, nullptr, nullptr );
	return log;
}

// Entries are compared by position, so the same deliveries in another order count as a difference.
// Payloads are judged by checksum and length.
bool SameLog( const std::vector<VirtualDelivery> &x, const std::vector<VirtualDelivery> &y ) {
	if ( x.size() != y.size() ) {
		return false;
	}
	for ( size_t i = 0; i < x.size(); i++ ) {
		// memcmp covers the whole sockaddr_in, its unused bytes included, so equal ports and
		// addresses alone are not enough for a match.
		if ( x[i].timeNs != y[i].timeNs || x[i].checksum != y[i].checksum || x[i].length != y[i].length ||
			 std::memcmp( &x[i].from, &y[i].from, sizeof( sockaddr_in ) ) != 0 ||
			 std::memcmp( &x[i].to, &y[i].to, sizeof( sockaddr_in ) ) != 0 ) {
			return false;
		}
	}
	return true;
}

TEST_F( VirtualNetworkTest, OneSeedGivesTheSameDeliveryLogTwice ) {
	const std::vector<VirtualDelivery> first = RunFaultyExchange( 99 );
	const std::vector<VirtualDelivery> second = RunFaultyExchange( 99 );
	const std::vector<VirtualDelivery> other = RunFaultyExchange( 100 );
	// Two empty logs would also be equal, so this guards the comparison. Of 4,000 sends about
	// 3,600 survive the loss, and duplicates bring that to about 3,780.
	ASSERT_GT( first.size(), 3000u );
	EXPECT_TRUE( SameLog( first, second ) );
	EXPECT_FALSE( SameLog( first, other ) );
}

TEST_F( VirtualNetworkTest, CountersMatchTheFaultRatesOverManyDatagrams ) {
	VirtualFaults faults;
	faults.lossRate = 0.1f;
	faults.duplicateRate = 0.05f;
	faults.reorderRate = 0.2f;
	faults.reorderDelayUs = 1000;
	// Nothing is read until all 100,000 are sent, so the queue must hold them together with their
	// duplicates.
	faults.receiveQueueLimit = 1000000;
	SetVirtualFaults( faults );
	const SOCKET	  a = Open( alpha, 4000 );
	const SOCKET	  b = Open( beta, 4000 );
	const int		  count = 100000;
	const sockaddr_in to = Address( "10.0.0.2", 4000 );
	for ( int i = 0; i < count; i++ ) {
		ASSERT_EQ( sendto( a, "d", 1, 0, AsSockAddr( to ), sizeof( to ) ), 1 );
	}
	win::AdvanceVirtualClock( 10 * MS );
	char	 buffer[4];
	uint64_t received = 0;
	while ( recvfrom( b, buffer, sizeof( buffer ), 0, nullptr, nullptr ) == 1 ) {
		received++;
	}
	const VirtualCounters c = GetVirtualCounters();
	EXPECT_EQ( c.sent, static_cast<uint64_t>( count ) );
	EXPECT_EQ( c.delivered, received );
	// Exact rather than approximate, since no partition or full queue takes datagrams out here.
	EXPECT_EQ( c.delivered, c.sent - c.lost + c.duplicated );
	// Within five standard deviations of each rate.
	auto near = []( uint64_t got, double n, double p ) {
		// For losses, n * p is 10,000 and the deviation is about 95, so a count within about 474
		// of 10,000 passes.
		return std::fabs( static_cast<double>( got ) - n * p ) < 5.0 * std::sqrt( n * p * ( 1.0 - p ) );
	};
	EXPECT_TRUE( near( c.lost, count, 0.1 ) ) << c.lost;
	// Duplication applies only to datagrams that survived the loss: about 90,000 * 0.05 = 4,500.
	EXPECT_TRUE( near( c.duplicated, static_cast<double>( count - c.lost ), 0.05 ) ) << c.duplicated;
	// Reordering is decided per copy, so the base includes the duplicates: about 94,500 * 0.2 =
	// 18,900.
	EXPECT_TRUE( near( c.reordered, static_cast<double>( count - c.lost + c.duplicated ), 0.2 ) ) << c.reordered;
}

// The two vectors run in parallel: entry i of each belongs to the i-th completion, in the order
// the routines ran.
struct Completed {
	std::vector<uint32_t> errors;
	std::vector<uint32_t> bytes;
};

// The completion routine has no parameter for the log, so it finds it here. It must point at a
// live Completed whenever a completion can run.
Completed *g_done = nullptr;

void OnComplete( uint32_t error, uint32_t bytes, WSAOVERLAPPED *, uint32_t ) {
	g_done->errors.push_back( error );
	g_done->bytes.push_back( bytes );
}

TEST_F( VirtualNetworkTest, OverlappedRequestsCompleteInTheAlertableWait ) {
	Completed done;
	g_done = &done;
	const SOCKET  a = Open( alpha, 4000, true );
	const SOCKET  b = Open( beta, 4000 );
	char		  buffer[8];
	WSABUF		  in{ sizeof( buffer ), buffer };
	// Each request in flight needs its own structure, which must outlive the request. Entry 0 is
	// used again below only after its first request has completed.
	WSAOVERLAPPED overlapped[3]{};
	sockaddr_in	  from{};
	int			  fromLength = sizeof( from );
	u_long		  flags = 0;
	// SOCKET_ERROR with WSA_IO_PENDING means that the request was queued, not that it failed.
	ASSERT_EQ( WSARecvFrom( a, &in, 1, nullptr, &flags, reinterpret_cast<sockaddr *>( &from ), &fromLength,
							&overlapped[0], OnComplete ),
			   SOCKET_ERROR );
	EXPECT_EQ( WSAGetLastError(), WSA_IO_PENDING );
	Send( b, "10.0.0.1", 4000, "abc" );
	// The datagram is already there, but a plain Sleep is not alertable, so the routine stays
	// queued until SleepEx is called with 1.
	win::Sleep( 0 );
	EXPECT_TRUE( done.errors.empty() );
	EXPECT_EQ( win::SleepEx( 0, 1 ), win::WAIT_IO_COMPLETION );
	ASSERT_EQ( done.errors.size(), 1u );
	EXPECT_EQ( done.bytes[0], 3u );
	EXPECT_EQ( from.sin_addr.s_addr, inet_addr( "10.0.0.2" ) );

	// Too large for the buffer: WSAEMSGSIZE with the datagram's whole size.
	WSARecvFrom( a, &in, 1, nullptr, &flags, reinterpret_cast<sockaddr *>( &from ), &fromLength, &overlapped[1],
				 OnComplete );
	Send( b, "10.0.0.1", 4000, std::string( 20, 'z' ) );
	win::SleepEx( 0, 1 );
	ASSERT_EQ( done.errors.size(), 2u );
	EXPECT_EQ( done.errors[1], static_cast<uint32_t>( WSAEMSGSIZE ) );
	EXPECT_EQ( done.bytes[1], 20u );

	char			  text[] = "out";
	WSABUF			  out{ 3, text };
	const sockaddr_in to = Address( "10.0.0.2", 4000 );
	WSASendTo( a, &out, 1, nullptr, 0, AsSockAddr( to ), sizeof( to ), &overlapped[2], OnComplete );
	WSARecvFrom( a, &in, 1, nullptr, &flags, reinterpret_cast<sockaddr *>( &from ), &fromLength, &overlapped[0],
				 OnComplete );
	// The send has been posted but its routine has not run, though the next line shows that its
	// data is already with the receiver.
	EXPECT_EQ( done.errors.size(), 2u );
	EXPECT_EQ( Receive( b ), "out" );
	// Closing aborts the receive that is still open. The wait then runs both routines in posting
	// order: the send with 3 bytes, then the receive with the abort code.
	closesocket( a );
	win::SleepEx( 0, 1 );
	ASSERT_EQ( done.errors.size(), 4u );
	EXPECT_EQ( done.errors[2], 0u );
	EXPECT_EQ( done.bytes[2], 3u );
	EXPECT_EQ( done.errors[3], static_cast<uint32_t>( WSA_OPERATION_ABORTED ) );
	// The log is a local of this test, so the pointer must not outlive it.
	g_done = nullptr;
}

} // namespace
