#include "platform/net/VirtualNetwork.h"
#include "platform/net/Winsock.h"
#include "platform/win/Clock.h"
#include "platform/win/Thread.h"

#include <gtest/gtest.h>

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

class WinsockTest : public ::testing::Test {
protected:
	void SetUp() override {
		WSADATA data;
		ASSERT_EQ( WSAStartup( 0x0202, &data ), 0 );
		// The low byte is the major version and the high byte the minor one, so 0x0202 is 2.2.
		EXPECT_EQ( data.wVersion, 0x0202 );
	}
	// Startups are counted, so each needs its cleanup; one left over would make WinsockStartupTest
	// find the library already started.
	void TearDown() override { WSACleanup(); }
};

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

TEST_F( WinsockTest, AddressTextAndByteOrder ) {
	struct Case {
		const char *text;
		u_long		hostOrder;
	};
	const Case cases[] = {
		{ "127.0.0.1", 0x7F000001u },
		{ "10.1.2.3", 0x0A010203u },
		{ "0x7f.1", 0x7F000001u },
		{ "10.258", 0x0A000102u },
		{ "017.0.0.1", 0x0F000001u },
		{ "255.255.255.255", INADDR_NONE },
		{ "", INADDR_NONE },
		{ "1.2.3.4.5", INADDR_NONE },
		{ "256.1.1.1", INADDR_NONE },
		{ "1.2.x.4", INADDR_NONE },
		{ "09.1.1.1", INADDR_NONE },
		{ "1..2", INADDR_NONE },
	};
	for ( const Case &c : cases ) {
		// INADDR_NONE is all ones and reads the same in either byte order, so the error rows need
		// no special case.
		EXPECT_EQ( ntohl( inet_addr( c.text ) ), c.hostOrder ) << c.text;
	}
	EXPECT_EQ( inet_addr( nullptr ), INADDR_NONE );
	in_addr a;
	a.s_addr = inet_addr( "192.168.20.7" );
	EXPECT_STREQ( inet_ntoa( a ), "192.168.20.7" );
	// The swapped value holds only on a little-endian machine, which this check takes for granted.
	EXPECT_EQ( htons( 0x1234 ), 0x3412 );
	EXPECT_EQ( ntohl( htonl( 0x01020304u ) ), 0x01020304u );
	const uint8_t *bytes = reinterpret_cast<const uint8_t *>( &a.s_addr );
	EXPECT_EQ( bytes[0], 192 );
}

TEST_F( WinsockTest, SetHoldsAtMostSixtyFourDistinctHandles ) {
	fd_set set;
	FdZero( &set );
	// Each handle is added twice. If duplicates took a slot, the 64 places would be full after
	// handle 32 and the check for handle 64 would fail. Handles 65 to 70 are dropped without an
	// error.
	for ( SOCKET s = 1; s <= 70; s++ ) {
		FdAdd( s, &set );
		FdAdd( s, &set );
	}
	EXPECT_EQ( set.fd_count, 64u );
	EXPECT_TRUE( FdIsSet( 64, &set ) );
	EXPECT_FALSE( FdIsSet( 65, &set ) );
}

// Plain TEST and not the fixture, whose SetUp would already have started the library.
TEST( WinsockStartupTest, CallsFailUntilStartedAndAfterTheLastCleanup ) {
	EXPECT_EQ( socket( AF_INET, SOCK_DGRAM, IPPROTO_UDP ), INVALID_SOCKET );
	EXPECT_EQ( WSAGetLastError(), WSANOTINITIALISED );
	WSADATA data;
	// A refused startup does not count: the two that succeed below are matched by exactly two
	// cleanups, and the third cleanup fails.
	EXPECT_EQ( WSAStartup( 0x0101, &data ), WSAVERNOTSUPPORTED );
	ASSERT_EQ( WSAStartup( 0x0202, &data ), 0 );
	ASSERT_EQ( WSAStartup( 0x0202, &data ), 0 );
	EXPECT_EQ( WSACleanup(), 0 );
	// One of the two startups is still open, so sockets must keep working after the first cleanup.
	const SOCKET s = socket( AF_INET, SOCK_DGRAM, IPPROTO_UDP );
	EXPECT_NE( s, INVALID_SOCKET );
	EXPECT_EQ( closesocket( s ), 0 );
	EXPECT_EQ( WSACleanup(), 0 );
	EXPECT_EQ( WSACleanup(), SOCKET_ERROR );
	EXPECT_EQ( WSAGetLastError(), WSANOTINITIALISED );
}

TEST_F( WinsockTest, IpxAndOtherFamiliesAreRefused ) {
	EXPECT_EQ( socket( AF_IPX, SOCK_DGRAM, NSPROTO_IPX ), INVALID_SOCKET );
	EXPECT_EQ( WSAGetLastError(), WSAEAFNOSUPPORT );
	// The family is accepted but the type is not, hence a different code from the IPX case.
	EXPECT_EQ( socket( AF_INET, SOCK_STREAM, 0 ), INVALID_SOCKET );
	EXPECT_EQ( WSAGetLastError(), WSAESOCKTNOSUPPORT );
	EXPECT_EQ( closesocket( 12345 ), SOCKET_ERROR );
	EXPECT_EQ( WSAGetLastError(), WSAENOTSOCK );
}

TEST_F( WinsockTest, UuidsAreRandomVersionFour ) {
	UUID a;
	UUID b;
	ASSERT_EQ( UuidCreate( &a ), 0 );
	ASSERT_EQ( UuidCreate( &b ), 0 );
	EXPECT_NE( std::memcmp( &a, &b, sizeof( a ) ), 0 );
	// The top four bits of Data3 hold the version, and the top two bits of Data4[0] are binary 10
	// for the standard variant.
	EXPECT_EQ( a.Data3 >> 12, 4 );
	EXPECT_EQ( a.Data4[0] & 0xC0, 0x80 );
}

// ---------------------------------------------------------------------------------------------------
// The host's sockets on 127.0.0.1

struct RealPair {
	SOCKET		a;
	SOCKET		b;
	sockaddr_in addressA;
	sockaddr_in addressB;
};

// *bound is filled in only on success, so callers check the handle before they use the address.
SOCKET OpenLoopback( bool overlapped, sockaddr_in *bound ) {
	const SOCKET s = WSASocket( AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, overlapped ? WSA_FLAG_OVERLAPPED : 0 );
	if ( s == INVALID_SOCKET ) {
		return s;
	}
	// Port 0 lets the system choose a free port; getsockname below reads back which one it was.
	const sockaddr_in any = Address( "127.0.0.1", 0 );
	if ( bind( s, AsSockAddr( any ), sizeof( any ) ) != 0 ) {
		return INVALID_SOCKET;
	}
	// Non-blocking, so that a receive with nothing queued returns WSAEWOULDBLOCK instead of
	// hanging the test.
	u_long on = 1;
	ioctlsocket( s, FIONBIO, &on );
	int length = sizeof( *bound );
	getsockname( s, reinterpret_cast<sockaddr *>( bound ), &length );
	return s;
}

// Receives one datagram, polling with select for up to a second of real time.
int ReceiveWithin( SOCKET s, char *buffer, int length, sockaddr_in *from ) {
	for ( int i = 0; i < 1000; i++ ) {
		// The set is rebuilt each round because select removes handles that are not ready.
		fd_set read;
		FdZero( &read );
		FdAdd( s, &read );
		timeval wait{ 0, 1000 };
		if ( select( 0, &read, nullptr, nullptr, &wait ) == 1 ) {
			int fromLength = sizeof( *from );
			return recvfrom( s, buffer, length, 0, reinterpret_cast<sockaddr *>( from ), &fromLength );
		}
	}
	// A timeout and a failed receive both return SOCKET_ERROR, so a test that expects a failure
	// also checks the error code.
	return SOCKET_ERROR;
}

TEST_F( WinsockTest, RealSocketsExchangeDatagramsAndRefuseOversizedOnes ) {
	RealPair p;
	p.a = OpenLoopback( false, &p.addressA );
	p.b = OpenLoopback( false, &p.addressB );
	ASSERT_NE( p.a, INVALID_SOCKET );
	ASSERT_NE( p.b, INVALID_SOCKET );
	ASSERT_NE( p.addressA.sin_port, 0 );
	int maxSize = 0;
	int length = sizeof( maxSize );
	ASSERT_EQ( getsockopt( p.a, SOL_SOCKET, SO_MAX_MSG_SIZE, reinterpret_cast<char *>( &maxSize ), &length ), 0 );
	// The largest UDP payload over IPv4: 65535 minus 20 bytes of IP header and 8 of UDP header.
	EXPECT_EQ( maxSize, 65507 );

	char		buffer[64];
	sockaddr_in from{};
	EXPECT_EQ( recvfrom( p.b, buffer, sizeof( buffer ), 0, nullptr, nullptr ), SOCKET_ERROR );
	EXPECT_EQ( WSAGetLastError(), WSAEWOULDBLOCK );

	ASSERT_EQ( sendto( p.a, "ping", 4, 0, AsSockAddr( p.addressB ), sizeof( sockaddr_in ) ), 4 );
	ASSERT_EQ( ReceiveWithin( p.b, buffer, sizeof( buffer ), &from ), 4 );
	EXPECT_EQ( std::string( buffer, 4 ), "ping" );
	EXPECT_EQ( from.sin_port, p.addressA.sin_port );
	// Replies to the address the receive reported, so this also shows that from was filled in
	// completely.
	ASSERT_EQ( sendto( p.b, "pong!", 5, 0, AsSockAddr( from ), sizeof( from ) ), 5 );
	ASSERT_EQ( ReceiveWithin( p.a, buffer, sizeof( buffer ), &from ), 5 );

	// A datagram larger than the buffer is dropped with WSAEMSGSIZE; the next arrives whole.
	const std::vector<char> big( 100, 'x' );
	ASSERT_EQ( sendto( p.a, big.data(), 100, 0, AsSockAddr( p.addressB ), sizeof( sockaddr_in ) ), 100 );
	ASSERT_EQ( sendto( p.a, "next", 4, 0, AsSockAddr( p.addressB ), sizeof( sockaddr_in ) ), 4 );
	EXPECT_EQ( ReceiveWithin( p.b, buffer, sizeof( buffer ), &from ), SOCKET_ERROR );
	EXPECT_EQ( WSAGetLastError(), WSAEMSGSIZE );
	ASSERT_EQ( ReceiveWithin( p.b, buffer, sizeof( buffer ), &from ), 4 );
	EXPECT_EQ( std::string( buffer, 4 ), "next" );

	EXPECT_EQ( shutdown( p.a, SD_BOTH ), 0 );
	EXPECT_EQ( closesocket( p.a ), 0 );
	EXPECT_EQ( closesocket( p.b ), 0 );
	EXPECT_EQ( closesocket( p.a ), SOCKET_ERROR );
}

TEST_F( WinsockTest, HostAddressListNamesAnInterfaceOrLoopback ) {
	char name[256];
	ASSERT_EQ( winsock::gethostname( name, sizeof( name ) ), 0 );
	const hostent *const host = winsock::gethostbyname( name );
	ASSERT_NE( host, nullptr );
	ASSERT_NE( host->h_addr_list[0], nullptr );
	u_long first;
	std::memcpy( &first, host->h_addr_list[0], 4 );
	// In host order the top byte is the first number of the address, so this matches all of
	// 127.x.x.x. Which branch applies depends on the machine's interfaces, and both are accepted.
	const bool loopback = ( ntohl( first ) >> 24 ) == 127;
	if ( loopback ) {
		EXPECT_EQ( host->h_addr_list[1], nullptr ) << "loopback only when there is no other address";
		EXPECT_EQ( ntohl( first ), 0x7F000001u );
	}
	// One byte has room only for the terminator, so the call must fail rather than cut the name
	// short.
	EXPECT_EQ( winsock::gethostname( name, 1 ), SOCKET_ERROR );
}

struct CompletionLog {
	std::vector<uint32_t> errors;
	std::vector<uint32_t> bytes;
};

// Stands in for the user argument that completion routines lack.
CompletionLog *g_completions = nullptr;

void RecordCompletion( uint32_t error, uint32_t bytes, WSAOVERLAPPED *, uint32_t ) {
	g_completions->errors.push_back( error );
	g_completions->bytes.push_back( bytes );
}

// Alertable waits until n completions have run, for up to a second of real time.
void WaitForCompletions( size_t n ) {
	// Running out of rounds is not reported, so callers assert the log's size afterwards.
	for ( int i = 0; i < 1000 && g_completions->errors.size() < n; i++ ) {
		win::SleepEx( 1, 1 );
	}
}

TEST_F( WinsockTest, RealOverlappedCompletionsRunOnlyInThePostingThreadsAlertableWait ) {
	CompletionLog log;
	g_completions = &log;
	sockaddr_in	 addressA;
	sockaddr_in	 addressB;
	const SOCKET a = OpenLoopback( true, &addressA );
	const SOCKET b = OpenLoopback( false, &addressB );
	ASSERT_NE( a, INVALID_SOCKET );

	char		  receiveBuffer[32];
	WSABUF		  buffer{ sizeof( receiveBuffer ), receiveBuffer };
	WSAOVERLAPPED overlapped{};
	sockaddr_in	  from{};
	int			  fromLength = sizeof( from );
	u_long		  flags = 0;
	ASSERT_EQ( WSARecvFrom( a, &buffer, 1, nullptr, &flags, reinterpret_cast<sockaddr *>( &from ), &fromLength,
							&overlapped, RecordCompletion ),
			   SOCKET_ERROR );
	ASSERT_EQ( WSAGetLastError(), WSA_IO_PENDING );
	ASSERT_EQ( sendto( b, "hello", 5, 0, AsSockAddr( addressA ), sizeof( addressA ) ), 5 );
	// InternalHigh starts at 0 and takes the byte count once the data is in, so this waits up to
	// about 100 ms for the receive to finish without letting its routine run.
	for ( int i = 0; i < 50 && overlapped.InternalHigh == 0; i++ ) {
		win::Sleep( 2 ); // not alertable: the routine must wait
	}
	EXPECT_TRUE( log.errors.empty() );
	WaitForCompletions( 1 );
	ASSERT_EQ( log.errors.size(), 1u );
	EXPECT_EQ( log.errors[0], 0u );
	EXPECT_EQ( log.bytes[0], 5u );
	EXPECT_EQ( std::string( receiveBuffer, 5 ), "hello" );
	// Both ports are in network order, so they compare without a swap.
	EXPECT_EQ( from.sin_port, addressB.sin_port );

	// A send completes with its byte count; a receive still open at close completes with 995.
	char		  text[] = "reply";
	WSABUF		  out{ 5, text };
	WSAOVERLAPPED sendOverlapped{};
	EXPECT_EQ( WSASendTo( a, &out, 1, nullptr, 0, AsSockAddr( addressB ), sizeof( addressB ), &sendOverlapped,
						  RecordCompletion ),
			   SOCKET_ERROR );
	WaitForCompletions( 2 );
	ASSERT_EQ( log.errors.size(), 2u );
	EXPECT_EQ( log.bytes[1], 5u );
	// The structure and buffer can be used again because the first receive has completed and its
	// routine has run.
	ASSERT_EQ( WSARecvFrom( a, &buffer, 1, nullptr, &flags, reinterpret_cast<sockaddr *>( &from ), &fromLength,
							&overlapped, RecordCompletion ),
			   SOCKET_ERROR );
	EXPECT_EQ( closesocket( a ), 0 );
	// closesocket must not call the routine itself; the abort waits for the alertable SleepEx that
	// follows.
	EXPECT_EQ( log.errors.size(), 2u );
	win::SleepEx( 0, 1 );
	ASSERT_EQ( log.errors.size(), 3u );
	EXPECT_EQ( log.errors[2], static_cast<uint32_t>( WSA_OPERATION_ABORTED ) );
	closesocket( b );
	// The log is about to go out of scope, so the pointer is cleared.
	g_completions = nullptr;
}

} // namespace

namespace {

TEST_F( WinsockTest, SelectWorksPastDescriptorOneThousandTwentyThree ) {
	std::vector<SOCKET> filler;
	// Holding 1,030 sockets open pushes the descriptors behind the next ones past 1023, the
	// highest that a 1024-bit host fd_set can represent. The process must be allowed that many
	// open descriptors, or the assertion in the loop ends the test.
	for ( int i = 0; i < 1030; i++ ) {
		const SOCKET s = socket( AF_INET, SOCK_DGRAM, IPPROTO_UDP );
		ASSERT_NE( s, INVALID_SOCKET );
		filler.push_back( s );
	}
	sockaddr_in	 addressA;
	sockaddr_in	 addressB;
	const SOCKET a = OpenLoopback( false, &addressA );
	const SOCKET b = OpenLoopback( false, &addressB );
	ASSERT_EQ( sendto( a, "far", 3, 0, AsSockAddr( addressB ), sizeof( addressB ) ), 3 );
	char		buffer[8];
	sockaddr_in from;
	EXPECT_EQ( ReceiveWithin( b, buffer, sizeof( buffer ), &from ), 3 );
	fd_set write;
	FdZero( &write );
	FdAdd( a, &write );
	timeval none{ 0, 0 };
	// The receive above covered the read set; this covers the write set for the same high range,
	// with a zero timeout so that it only polls.
	EXPECT_EQ( select( 0, nullptr, &write, nullptr, &none ), 1 );
	closesocket( a );
	closesocket( b );
	// Gives the descriptors back so that later tests in the process can still open sockets.
	for ( const SOCKET s : filler ) {
		closesocket( s );
	}
}

} // namespace
