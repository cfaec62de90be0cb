/*
 * Checks how a network address is parsed, printed, compared, written to bytes and read back, and
 * how the Winsock start-up and the local address lookup behave. The address tests fill a
 * Q_NetAddress by one route and look at it by another, for example text in and raw socket fields
 * or wire bytes out. NA_NONE is the state they expect after an unknown kind or a failed IPX parse.
 * The last two tests touch state shared by the whole process, the Winsock layer and the choice of
 * virtual or real network, and put it back before they end.
 */
#include "net/Q_NetAddress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/Q_String.h"
#include "platform/net/VirtualNetwork.h"
#include "platform/win/Clock.h"

namespace {

// Takes the length from the string instead of searching for a terminator, so a comparison covers
// the whole content.
std::u16string Text( const Q_String &s ) {
	return std::u16string( s.GetBuffer(), s.GetLength() );
}

// Views the stored generic address as an IPv4 one, which has a meaning only while the address
// holds one of the two UDP kinds.
const winsock::sockaddr_in &AsIn( const Q_NetAddress &a ) {
	return reinterpret_cast<const winsock::sockaddr_in &>( a.GetSockAddr() );
}

const winsock::sockaddr_ipx &AsIpx( const Q_NetAddress &a ) {
	return reinterpret_cast<const winsock::sockaddr_ipx &>( a.GetSockAddr() );
}

TEST( NetAddressTest, ParsesTextOfEachKind ) {
	struct Case {
		const char16_t *text;
		uint32_t		kind;
		bool			result;
		uint32_t		kindAfter;
		const char16_t *textAfter; // ToString afterwards, null when it fails
	};
	// inet_addr returns 0xFFFFFFFF both for the broadcast text and for text it cannot parse, and
	// the two failing NA_UDP rows match that: same address, port kept. A failed IPX parse or an
	// unknown kind leaves nothing behind: NA_NONE, port 0 and no text. Hex digits may be in either
	// case on input and are printed in lower case.
	const Case cases[] = {
		{ u"192.168.1.20", NA_UDP, true, NA_UDP, u"192.168.1.20" },
		{ u"10.0.0.1", NA_UDP_OVERLAPPED, true, NA_UDP_OVERLAPPED, u"10.0.0.1" },
		// Fails, yet leaves the complete broadcast address.
		{ u"255.255.255.255", NA_UDP, false, NA_UDP, u"255.255.255.255" },
		{ u"not an address", NA_UDP, false, NA_UDP, u"255.255.255.255" },
		{ u"0a-0b-0c-0d,01-02-03-04-05-06", NA_IPX, true, NA_IPX, u"0a-0b-0c-0d,01-02-03-04-05-06" },
		{ u"0A-0B-0C-0D,A1-B2-C3-D4-E5-F6", NA_IPX, true, NA_IPX, u"0a-0b-0c-0d,a1-b2-c3-d4-e5-f6" },
		{ u"0a0b0c0d,010203040506", NA_IPX, false, NA_NONE, nullptr },		   // the skipped separators eat digits
		{ u"0a-0b-0c-0d 01-02-03-04-05-06", NA_IPX, false, NA_NONE, nullptr }, // no comma
		{ u"0a-0b-0c-0d,01-02-03-04-05", NA_IPX, false, NA_NONE, nullptr },	   // short: stops at the end
		{ u"0a-0b-0c-0d,01-02-03-04-05-6", NA_IPX, false, NA_NONE, nullptr },
		{ u"0a-0b-0c-0d,01-02-03-04-05-0g", NA_IPX, false, NA_NONE, nullptr },
		{ u"0a-0b,", NA_IPX, false, NA_NONE, nullptr },
		{ u"10.0.0.1", 0, false, NA_NONE, nullptr },
		{ u"10.0.0.1", 7, false, NA_NONE, nullptr },
	};
	for ( const Case &c : cases ) {
		Q_NetAddress a;
		a.SetFromIPv4( NA_UDP, 0x04030201u, 9 ); // earlier contents never survive
		EXPECT_EQ( a.SetFromString( c.text, c.kind, 2300 ), c.result ) << "case " << ( &c - cases );
		EXPECT_EQ( a.GetKind(), c.kindAfter );
		Q_String text;
		EXPECT_EQ( a.ToString( text ), c.textAfter != nullptr );
		if ( c.textAfter != nullptr ) {
			EXPECT_EQ( Text( text ), std::u16string( c.textAfter ) );
			EXPECT_EQ( a.GetPort(), 2300u );
		} else {
			EXPECT_TRUE( text.IsEmpty() );
			EXPECT_EQ( a.GetPort(), 0u );
		}
	}
	Q_NetAddress a;
	EXPECT_FALSE( a.SetFromString( nullptr, NA_UDP, 1 ) );
}

TEST( NetAddressTest, BroadcastTextKeepsFamilyAddressAndPort ) {
	Q_NetAddress a;
	EXPECT_FALSE( a.SetFromString( u"255.255.255.255", NA_UDP, 6112 ) );
	EXPECT_EQ( AsIn( a ).sin_family, winsock::AF_INET );
	EXPECT_EQ( AsIn( a ).sin_addr.s_addr, 0xFFFFFFFFu );
	// The structure keeps the port in network byte order, so it has to be converted before it can
	// be compared with 6112.
	EXPECT_EQ( winsock::ntohs( AsIn( a ).sin_port ), 6112 );
	EXPECT_EQ( a.GetKind(), NA_UDP );
}

TEST( NetAddressTest, FromIPv4FormatsTheBytesLowestFirst ) {
	Q_NetAddress a;
	// inet_addr gives network order, so on a little-endian machine this value is 0x090510AC: 172
	// (0xAC) is the lowest byte and must be printed first.
	ASSERT_TRUE( a.SetFromIPv4( NA_UDP, winsock::inet_addr( "172.16.5.9" ), 80 ) );
	Q_String text;
	a.ToString( text );
	EXPECT_EQ( Text( text ), u"172.16.5.9" );
	EXPECT_EQ( a.GetPort(), 80u );
}

TEST( NetAddressTest, EqualityByKind ) {
	Q_NetAddress a;
	Q_NetAddress b;
	EXPECT_FALSE( a.Equals( b ) ) << "kind 0 is never equal";
	a.SetFromString( u"01-02-03-04,0a-0b-0c-0d-0e-0f", NA_IPX, 5 );
	// Only the network part differs from a. The next two calls change the port and then the last
	// node byte, and either change alone makes the addresses unequal.
	b.SetFromString( u"ff-ff-ff-ff,0a-0b-0c-0d-0e-0f", NA_IPX, 5 );
	EXPECT_TRUE( a.Equals( b ) ) << "the network number is not compared";
	b.SetFromString( u"01-02-03-04,0a-0b-0c-0d-0e-0f", NA_IPX, 6 );
	EXPECT_FALSE( a.Equals( b ) );
	b.SetFromString( u"01-02-03-04,0a-0b-0c-0d-0e-00", NA_IPX, 5 );
	EXPECT_FALSE( a.Equals( b ) );
	a.SetFromString( u"10.0.0.1", NA_UDP, 5 );
	b.SetFromString( u"10.0.0.1", NA_UDP, 5 );
	EXPECT_TRUE( a.Equals( b ) );
	b.SetFromString( u"10.0.0.1", NA_UDP_OVERLAPPED, 5 );
	EXPECT_FALSE( a.Equals( b ) );
	b.SetFromString( u"10.0.0.1", NA_UDP, 6 );
	EXPECT_FALSE( a.Equals( b ) );
}

TEST( NetAddressTest, WireFormRoundTripsAndChecksLengths ) {
	Q_NetAddress udp;
	udp.SetFromString( u"10.1.2.3", NA_UDP, 0x1234 );
	uint8_t buffer[16] = {};
	EXPECT_FALSE( udp.Write( buffer, 6 ) );
	EXPECT_FALSE( udp.Write( nullptr, 16 ) );
	// The form is one kind byte, four address bytes and the port with its high byte first, so
	// seven bytes are the least that fit.
	ASSERT_TRUE( udp.Write( buffer, 7 ) );
	const uint8_t expected[7] = { 2, 10, 1, 2, 3, 0x12, 0x34 };
	EXPECT_EQ( std::memcmp( buffer, expected, 7 ), 0 );
	Q_NetAddress back;
	ASSERT_TRUE( back.Read( 7, buffer ) );
	EXPECT_TRUE( back.Equals( udp ) );
	EXPECT_FALSE( back.Read( 6, buffer ) );
	// A failed read also wipes the address that the successful read before it had stored.
	EXPECT_EQ( back.GetKind(), NA_NONE );

	Q_NetAddress ipx;
	ipx.SetFromString( u"01-02-03-04,0a-0b-0c-0d-0e-0f", NA_IPX, 0x4567 );
	// IPX needs 1 kind byte, 4 network bytes, 6 node bytes and 2 port bytes, 13 in all, so 12 is
	// one short.
	EXPECT_FALSE( ipx.Write( buffer, 12 ) );
	ASSERT_TRUE( ipx.Write( buffer, 13 ) );
	const uint8_t expectedIpx[13] = { 1, 1, 2, 3, 4, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x45, 0x67 };
	EXPECT_EQ( std::memcmp( buffer, expectedIpx, 13 ), 0 );
	ASSERT_TRUE( back.Read( 13, buffer ) );
	EXPECT_EQ( std::memcmp( AsIpx( back ).sa_netnum, "\x01\x02\x03\x04", 4 ), 0 );
	EXPECT_EQ( back.GetPort(), 0x4567u );
	EXPECT_FALSE( back.Read( 12, buffer ) );

	// Thirteen bytes are enough for the longest form, so what makes these reads fail is the first
	// byte, which is no known kind.
	const uint8_t bad[][13] = { { 0 }, { 4 }, { 0xFF } };
	for ( const auto &b : bad ) {
		EXPECT_FALSE( back.Read( 13, b ) );
	}
	EXPECT_FALSE( back.Read( 0, buffer ) );
	EXPECT_FALSE( back.Read( 13, nullptr ) );
	Q_NetAddress none;
	EXPECT_FALSE( none.Write( buffer, 16 ) );
}

TEST( NetAddressTest, SockAddrCopiesOnlyKnownKinds ) {
	winsock::sockaddr_in in{};
	in.sin_family = winsock::AF_INET;
	in.sin_port = winsock::htons( 99 );
	winsock::sockaddr raw;
	std::memcpy( &raw, &in, sizeof( raw ) );
	Q_NetAddress a;
	EXPECT_FALSE( a.SetFromSockAddr( raw, 4 ) );
	EXPECT_EQ( a.GetKind(), NA_NONE );
	winsock::sockaddr out{};
	EXPECT_FALSE( a.ToSockAddr( out ) );
	EXPECT_EQ( a.GetPort(), 0u );
	ASSERT_TRUE( a.SetFromSockAddr( raw, NA_UDP_OVERLAPPED ) );
	ASSERT_TRUE( a.ToSockAddr( out ) );
	EXPECT_EQ( std::memcmp( &out, &raw, sizeof( raw ) ), 0 );
	EXPECT_EQ( a.GetPort(), 99u );
}

TEST( NetAddressTest, ErrorNames ) {
	struct Case {
		int				code;
		const char16_t *name;
	};
	// The unknown rows sit right at the edges of the named codes as well as far from them: 10072
	// follows the named 10071, and 11016 follows the named 11015.
	const Case cases[] = {
		{ 10035, u"WSAEWOULDBLOCK" },
		{ 10045, u"WSAEOPNOTSUPP" },
		{ 11005, u"WSA_QOS_RECEIVERS" },
		{ 10004, u"WSAEINTR" },
		{ 10071, u"WSAEREMOTE" },
		{ 10093, u"WSANOTINITIALISED" },
		{ 10112, u"WSAEREFUSED" },
		{ 11015, u"WSA_QOS_GENERIC_ERROR" },
		{ 10072, u"Unknown Winsock Error." },
		{ 10090, u"Unknown Winsock Error." },
		{ 0, u"Unknown Winsock Error." },
		{ 11016, u"Unknown Winsock Error." },
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( std::u16string( WinsockErrorName( c.code ) ), std::u16string( c.name ) ) << c.code;
	}
}

TEST( NetAddressTest, StartupRunsOnceAndNeverCleansUp ) {
	ASSERT_TRUE( WinsockStartup() );
	ASSERT_TRUE( WinsockStartup() );
	// One start-up of the layer was made: one cleanup ends it, and the flag keeps later calls from
	// starting it again.
	EXPECT_EQ( winsock::WSACleanup(), 0 );
	EXPECT_TRUE( WinsockStartup() );
	// The flag still says started while the layer is down, so WinsockStartup reports success and
	// yet no socket can be opened.
	EXPECT_EQ( winsock::socket( winsock::AF_INET, winsock::SOCK_DGRAM, winsock::IPPROTO_UDP ), winsock::INVALID_SOCKET );
	EXPECT_EQ( winsock::WSAGetLastError(), winsock::WSANOTINITIALISED );
	winsock::WSADATA data;
	// WinsockStartup will not start the layer again in this process, so the test does it directly
	// for the tests that run later.
	winsock::WSAStartup( 0x0202, &data );
}

TEST( NetAddressTest, LocalAddressOfEachKind ) {
	Q_String text;
	ASSERT_TRUE( GetLocalAddressString( NA_IPX, text, 0 ) );
	Q_NetAddress ipx;
	EXPECT_TRUE( ipx.SetFromString( text.GetBuffer(), NA_IPX, 1 ) );
	// Four byte pairs, three hyphens and the comma make 12 characters, so this covers the whole
	// network part.
	EXPECT_EQ( Text( text ).substr( 0, 12 ), u"00-00-00-00," );
	EXPECT_FALSE( GetLocalAddressString( NA_IPX, text, 1 ) );
	EXPECT_FALSE( GetLocalAddressString( 0, text, 0 ) );
	EXPECT_TRUE( text.IsEmpty() );

	// On the virtual network the host has exactly one address.
	winsock::UseVirtualNetwork( 1 );
	const int host = winsock::AddVirtualHost( "peer", winsock::inet_addr( "10.9.8.7" ) );
	winsock::SetCurrentVirtualHost( host );
	ASSERT_TRUE( GetLocalAddressString( NA_UDP, text, 0 ) );
	EXPECT_EQ( Text( text ), u"10.9.8.7" );
	EXPECT_FALSE( GetLocalAddressString( NA_UDP_OVERLAPPED, text, 1 ) );
	winsock::UseRealNetwork();
	// The address of the real machine depends on where the test runs, so only success can be
	// checked here.
	EXPECT_TRUE( GetLocalAddressString( NA_UDP, text, 0 ) );
}

} // namespace
