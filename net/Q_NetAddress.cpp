#include "net/Q_NetAddress.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "base/Q_CpuInfo.h"
#include "base/Q_String.h"

using namespace winsock;

static constexpr uint16_t IPX_FAMILY = AF_IPX;
static constexpr uint16_t UDP_FAMILY = AF_INET;
static constexpr int	  IPX_NETWORK_BYTES = 4;
static constexpr int	  IPX_NODE_BYTES = 6;
static constexpr int	  HOST_NAME_BYTES = 255;

/*
================
Q_NetAddress::Q_NetAddress
================
*/
Q_NetAddress::Q_NetAddress() : kind( NA_NONE ), address() {
}

/*
================
Q_NetAddress::GetPort
================
*/
uint32_t Q_NetAddress::GetPort() const {
	if ( kind == NA_IPX ) {
		return winsock::ntohs( reinterpret_cast<const sockaddr_ipx &>( address ).sa_socket );
	}
	if ( kind == NA_UDP || kind == NA_UDP_OVERLAPPED ) {
		return winsock::ntohs( reinterpret_cast<const sockaddr_in &>( address ).sin_port );
	}
	return 0;
}

/*
================
FormatIpx

The IPX text form: network number, a comma, node number; two lower-case hex digits a byte.
================
*/
static void FormatIpx( const uint8_t *network, const uint8_t *node, Q_String &out ) {
	char text[40];
	std::snprintf( text, sizeof( text ), "%.2hx-%.2hx-%.2hx-%.2hx,%.2hx-%.2hx-%.2hx-%.2hx-%.2hx-%.2hx",
				   static_cast<unsigned short>( network[0] ), static_cast<unsigned short>( network[1] ),
				   static_cast<unsigned short>( network[2] ), static_cast<unsigned short>( network[3] ),
				   static_cast<unsigned short>( node[0] ), static_cast<unsigned short>( node[1] ),
				   static_cast<unsigned short>( node[2] ), static_cast<unsigned short>( node[3] ),
				   static_cast<unsigned short>( node[4] ), static_cast<unsigned short>( node[5] ) );
	out.AssignNarrow( text );
}

/*
================
Q_NetAddress::ToString
================
*/
bool Q_NetAddress::ToString( Q_String &out ) const {
	if ( kind == NA_IPX ) {
		const sockaddr_ipx &ipx = reinterpret_cast<const sockaddr_ipx &>( address );
		FormatIpx( reinterpret_cast<const uint8_t *>( ipx.sa_netnum ), reinterpret_cast<const uint8_t *>( ipx.sa_nodenum ),
				   out );
		return true;
	}
	if ( kind == NA_UDP || kind == NA_UDP_OVERLAPPED ) {
		out.AssignNarrow( winsock::inet_ntoa( reinterpret_cast<const sockaddr_in &>( address ).sin_addr ) );
		return true;
	}
	out.Clear();
	return false;
}

/*
================
HexDigit

A digit of either case as its value; -1 for any other character.
================
*/
static int HexDigit( char16_t c ) {
	if ( c >= u'A' && c <= u'Z' ) {
		c = static_cast<char16_t>( c - u'A' + u'a' );
	}
	if ( c >= u'0' && c <= u'9' ) {
		return c - u'0';
	}
	if ( c >= u'a' && c <= u'f' ) {
		return c - u'a' + 10;
	}
	return -1;
}

/*
================
ReadHexBytes

Reads count two-digit bytes from text[pos], skipping the one character after each pair; every pair
and every skip stays inside the text, so a short text fails instead of reading past its end.
================
*/
static bool ReadHexBytes( const char16_t *text, size_t length, size_t pos, int count, uint8_t *out ) {
	for ( int i = 0; i < count; i++ ) {
		if ( pos + 2 > length ) {
			return false;
		}
		const int high = HexDigit( text[pos] );
		const int low = HexDigit( text[pos + 1] );
		if ( high < 0 || low < 0 ) {
			return false;
		}
		out[i] = static_cast<uint8_t>( high * 16 + low );
		pos += 2;
		if ( pos < length ) {
			pos++;
		}
	}
	return true;
}

/*
================
Q_NetAddress::SetFromString
================
*/
bool Q_NetAddress::SetFromString( const char16_t *text, uint32_t newKind, uint32_t port ) {
	*this = Q_NetAddress();
	if ( text == nullptr ) {
		return false;
	}
	size_t length = 0;
	while ( text[length] != 0 ) {
		length++;
	}
	if ( newKind == NA_IPX ) {
		sockaddr_ipx ipx{};
		ipx.sa_family = IPX_FAMILY;
		ipx.sa_socket = winsock::htons( static_cast<u_short>( port ) );
		size_t comma = 0;
		while ( comma < length && text[comma] != u',' ) {
			comma++;
		}
		if ( comma == length ) {
			return false;
		}
		if ( !ReadHexBytes( text, length, 0, IPX_NETWORK_BYTES, reinterpret_cast<uint8_t *>( ipx.sa_netnum ) ) ||
			 !ReadHexBytes( text, length, comma + 1, IPX_NODE_BYTES, reinterpret_cast<uint8_t *>( ipx.sa_nodenum ) ) ) {
			return false;
		}
		std::memcpy( &address, &ipx, sizeof( ipx ) );
		kind = NA_IPX;
		return true;
	}
	if ( newKind == NA_UDP || newKind == NA_UDP_OVERLAPPED ) {
		Q_String wide;
		wide.AssignWide( text );
		sockaddr_in in{};
		in.sin_family = UDP_FAMILY;
		in.sin_addr.s_addr = winsock::inet_addr( wide.GetNarrow() );
		in.sin_port = winsock::htons( static_cast<u_short>( port ) );
		std::memcpy( &address, &in, sizeof( in ) );
		kind = newKind;
		return in.sin_addr.s_addr != INADDR_NONE;
	}
	return false;
}

/*
================
Q_NetAddress::SetFromIPv4
================
*/
bool Q_NetAddress::SetFromIPv4( uint32_t newKind, uint32_t ipv4, uint32_t port ) {
	uint8_t b[4];
	std::memcpy( b, &ipv4, sizeof( b ) );
	Q_String text;
	text.Format( "%d.%d.%d.%d", b[0], b[1], b[2], b[3] );
	return SetFromString( text.GetBuffer(), newKind, port );
}

/*
================
Q_NetAddress::SetFromSockAddr
================
*/
bool Q_NetAddress::SetFromSockAddr( const sockaddr &from, uint32_t newKind ) {
	*this = Q_NetAddress();
	if ( newKind < NA_IPX || newKind > NA_UDP_OVERLAPPED ) {
		return false;
	}
	address = from;
	kind = newKind;
	return true;
}

/*
================
Q_NetAddress::ToSockAddr
================
*/
bool Q_NetAddress::ToSockAddr( sockaddr &out ) const {
	if ( kind == NA_NONE ) {
		return false;
	}
	out = address;
	return true;
}

/*
================
Q_NetAddress::Equals
================
*/
bool Q_NetAddress::Equals( const Q_NetAddress &other ) const {
	if ( kind != other.kind ) {
		return false;
	}
	if ( kind == NA_UDP || kind == NA_UDP_OVERLAPPED ) {
		return std::memcmp( &address, &other.address, 8 ) == 0;
	}
	if ( kind == NA_IPX ) {
		const sockaddr_ipx &a = reinterpret_cast<const sockaddr_ipx &>( address );
		const sockaddr_ipx &b = reinterpret_cast<const sockaddr_ipx &>( other.address );
		return a.sa_socket == b.sa_socket && std::memcmp( a.sa_nodenum, b.sa_nodenum, IPX_NODE_BYTES ) == 0;
	}
	return false;
}

/*
================
Q_NetAddress::Write
================
*/
bool Q_NetAddress::Write( uint8_t *buffer, uint32_t length ) const {
	if ( buffer == nullptr ) {
		return false;
	}
	if ( kind == NA_IPX ) {
		if ( length < IPX_WIRE_BYTES ) {
			return false;
		}
		const sockaddr_ipx &ipx = reinterpret_cast<const sockaddr_ipx &>( address );
		buffer[0] = NA_IPX;
		std::memcpy( buffer + 1, ipx.sa_netnum, IPX_NETWORK_BYTES );
		std::memcpy( buffer + 5, ipx.sa_nodenum, IPX_NODE_BYTES );
		std::memcpy( buffer + 11, &ipx.sa_socket, 2 );
		return true;
	}
	if ( kind == NA_UDP || kind == NA_UDP_OVERLAPPED ) {
		if ( length < UDP_WIRE_BYTES ) {
			return false;
		}
		const sockaddr_in &in = reinterpret_cast<const sockaddr_in &>( address );
		buffer[0] = static_cast<uint8_t>( kind );
		std::memcpy( buffer + 1, &in.sin_addr.s_addr, 4 );
		std::memcpy( buffer + 5, &in.sin_port, 2 );
		return true;
	}
	return false;
}

/*
================
Q_NetAddress::Read
================
*/
bool Q_NetAddress::Read( uint32_t length, const uint8_t *buffer ) {
	*this = Q_NetAddress();
	if ( buffer == nullptr || length == 0 ) {
		return false;
	}
	if ( buffer[0] == NA_IPX ) {
		if ( length < IPX_WIRE_BYTES ) {
			return false;
		}
		sockaddr_ipx ipx{};
		ipx.sa_family = IPX_FAMILY;
		std::memcpy( ipx.sa_netnum, buffer + 1, IPX_NETWORK_BYTES );
		std::memcpy( ipx.sa_nodenum, buffer + 5, IPX_NODE_BYTES );
		std::memcpy( &ipx.sa_socket, buffer + 11, 2 );
		std::memcpy( &address, &ipx, sizeof( ipx ) );
		kind = NA_IPX;
		return true;
	}
	if ( buffer[0] == NA_UDP || buffer[0] == NA_UDP_OVERLAPPED ) {
		if ( length < UDP_WIRE_BYTES ) {
			return false;
		}
		sockaddr_in in{};
		in.sin_family = UDP_FAMILY;
		std::memcpy( &in.sin_addr.s_addr, buffer + 1, 4 );
		std::memcpy( &in.sin_port, buffer + 5, 2 );
		std::memcpy( &address, &in, sizeof( in ) );
		kind = buffer[0];
		return true;
	}
	return false;
}

/*
================
GetLocalAddressString
================
*/
bool GetLocalAddressString( uint32_t kind, Q_String &out, uint32_t index ) {
	if ( !WinsockStartup() ) {
		return false;
	}
	if ( kind == NA_IPX ) {
		if ( index != 0 ) {
			return false;
		}
		UUID uuid;
		if ( winsock::UuidCreate( &uuid ) != 0 ) {
			return false;
		}
		const uint8_t network[IPX_NETWORK_BYTES] = { 0, 0, 0, 0 };
		FormatIpx( network, uuid.Data4 + 2, out );
		return true;
	}
	if ( kind == NA_UDP || kind == NA_UDP_OVERLAPPED ) {
		char name[HOST_NAME_BYTES];
		if ( winsock::gethostname( name, sizeof( name ) ) != 0 ) {
			return false;
		}
		// The host lookup may change the floating-point control word.
		SetFloatingPointMode();
		const hostent *const host = winsock::gethostbyname( name );
		if ( host == nullptr || host->h_addr_list == nullptr ) {
			return false;
		}
		uint32_t count = 0;
		while ( host->h_addr_list[count] != nullptr ) {
			count++;
		}
		if ( index >= count ) {
			return false;
		}
		in_addr a;
		std::memcpy( &a.s_addr, host->h_addr_list[index], 4 );
		out.AssignNarrow( winsock::inet_ntoa( a ) );
		return true;
	}
	out.Clear();
	return false;
}

static std::atomic<bool> s_WinsockStarted{ false };

/*
================
WinsockStartup
================
*/
bool WinsockStartup() {
	if ( s_WinsockStarted.load() ) {
		return true;
	}
	WSADATA	  data;
	const int result = winsock::WSAStartup( 0x0202, &data );
	if ( result != 0 ) {
		Q_String diagnostic( "WSAStartup = %d\n", result );
		diagnostic.Format( "WSAGetLastError = %d\n", WSAGetLastError() );
		return false;
	}
	if ( data.wVersion != 0x0202 ) {
		WSACleanup();
		return false;
	}
	s_WinsockStarted.store( true );
	return true;
}

struct winsockErrorName_t {
	int				code;
	const char16_t *name;
};

static const winsockErrorName_t s_WinsockErrorNames[] = {
	{ 10004, u"WSAEINTR" },
	{ 10009, u"WSAEBADF" },
	{ 10013, u"WSAEACCES" },
	{ 10014, u"WSAEFAULT" },
	{ 10022, u"WSAEINVAL" },
	{ 10024, u"WSAEMFILE" },
	{ 10035, u"WSAEWOULDBLOCK" },
	{ 10036, u"WSAEINPROGRESS" },
	{ 10037, u"WSAEALREADY" },
	{ 10038, u"WSAENOTSOCK" },
	{ 10039, u"WSAEDESTADDRREQ" },
	{ 10040, u"WSAEMSGSIZE" },
	{ 10041, u"WSAEPROTOTYPE" },
	{ 10042, u"WSAENOPROTOOPT" },
	{ 10043, u"WSAEPROTONOSUPPORT" },
	{ 10044, u"WSAESOCKTNOSUPPORT" },
	{ 10045, u"WSAEOPNOTSUPP" },
	{ 10046, u"WSAEPFNOSUPPORT" },
	{ 10047, u"WSAEAFNOSUPPORT" },
	{ 10048, u"WSAEADDRINUSE" },
	{ 10049, u"WSAEADDRNOTAVAIL" },
	{ 10050, u"WSAENETDOWN" },
	{ 10051, u"WSAENETUNREACH" },
	{ 10052, u"WSAENETRESET" },
	{ 10053, u"WSAECONNABORTED" },
	{ 10054, u"WSAECONNRESET" },
	{ 10055, u"WSAENOBUFS" },
	{ 10056, u"WSAEISCONN" },
	{ 10057, u"WSAENOTCONN" },
	{ 10058, u"WSAESHUTDOWN" },
	{ 10059, u"WSAETOOMANYREFS" },
	{ 10060, u"WSAETIMEDOUT" },
	{ 10061, u"WSAECONNREFUSED" },
	{ 10062, u"WSAELOOP" },
	{ 10063, u"WSAENAMETOOLONG" },
	{ 10064, u"WSAEHOSTDOWN" },
	{ 10065, u"WSAEHOSTUNREACH" },
	{ 10066, u"WSAENOTEMPTY" },
	{ 10067, u"WSAEPROCLIM" },
	{ 10068, u"WSAEUSERS" },
	{ 10069, u"WSAEDQUOT" },
	{ 10070, u"WSAESTALE" },
	{ 10071, u"WSAEREMOTE" },
	{ 10091, u"WSASYSNOTREADY" },
	{ 10092, u"WSAVERNOTSUPPORTED" },
	{ 10093, u"WSANOTINITIALISED" },
	{ 10101, u"WSAEDISCON" },
	{ 10102, u"WSAENOMORE" },
	{ 10103, u"WSAECANCELLED" },
	{ 10104, u"WSAEINVALIDPROCTABLE" },
	{ 10105, u"WSAEINVALIDPROVIDER" },
	{ 10106, u"WSAEPROVIDERFAILEDINIT" },
	{ 10107, u"WSASYSCALLFAILURE" },
	{ 10108, u"WSASERVICE_NOT_FOUND" },
	{ 10109, u"WSATYPE_NOT_FOUND" },
	{ 10110, u"WSA_E_NO_MORE" },
	{ 10111, u"WSA_E_CANCELLED" },
	{ 10112, u"WSAEREFUSED" },
	{ 11001, u"WSAHOST_NOT_FOUND" },
	{ 11002, u"WSATRY_AGAIN" },
	{ 11003, u"WSANO_RECOVERY" },
	{ 11004, u"WSANO_DATA" },
	{ 11005, u"WSA_QOS_RECEIVERS" },
	{ 11006, u"WSA_QOS_SENDERS" },
	{ 11007, u"WSA_QOS_NO_SENDERS" },
	{ 11008, u"WSA_QOS_NO_RECEIVERS" },
	{ 11009, u"WSA_QOS_REQUEST_CONFIRMED" },
	{ 11010, u"WSA_QOS_ADMISSION_FAILURE" },
	{ 11011, u"WSA_QOS_POLICY_FAILURE" },
	{ 11012, u"WSA_QOS_BAD_STYLE" },
	{ 11013, u"WSA_QOS_BAD_OBJECT" },
	{ 11014, u"WSA_QOS_TRAFFIC_CTRL_ERROR" },
	{ 11015, u"WSA_QOS_GENERIC_ERROR" },
};

static_assert( sizeof( s_WinsockErrorNames ) / sizeof( s_WinsockErrorNames[0] ) == 73 );

/*
================
WinsockErrorName
================
*/
const char16_t *WinsockErrorName( int error ) {
	for ( const winsockErrorName_t &e : s_WinsockErrorNames ) {
		if ( e.code == error ) {
			return e.name;
		}
	}
	return u"Unknown Winsock Error.";
}
