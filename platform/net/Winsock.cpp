/*
 * Implements the socket calls as a checking layer in front of a Backend object. A socket call
 * tests the start-up count, picks a backend (by a bit in the handle, or the current one when there
 * is no handle yet), checks its arguments and forwards them. Backends report failure as a negated
 * error code, which becomes SOCKET_ERROR, INVALID_SOCKET or null plus the thread's last error.
 * Overlapped requests end in QueueCompletion, which hands the caller's routine to a thread as a
 * user APC. The start-up count is shared by all threads; the last error, host entry and address
 * text are per thread.
 */
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/net/HostMacros.h"

#include "platform/net/Backend.h"
#include "platform/net/VirtualNetwork.h"

namespace winsock {

using detail::Backend;

static std::atomic<int> s_startups{ 0 };
// Success leaves the old value in place, so it means something only right after a failed call.
// WSAStartup returns its error code and does not store it here.
static thread_local int t_lastError = 0;

namespace detail {

// Both arguments must already be in network byte order, since they are stored unswapped.
sockaddr_in MakeAddress( u_long address, u_short port ) {
	sockaddr_in a{};
	a.sin_family = AF_INET;
	a.sin_port = port;
	a.sin_addr.s_addr = address;
	return a;
}

// An APC carries a single integer, so the routine's arguments travel in this heap record. The
// queued APC owns it.
struct Completion {
	LPWSAOVERLAPPED_COMPLETION_ROUTINE routine;
	uint32_t						   error;
	uint32_t						   bytes;
	WSAOVERLAPPED					  *overlapped;
};

static void RunCompletion( win::ULONG_PTR data ) {
	Completion *const c = reinterpret_cast<Completion *>( data );
	// The record is copied and freed before the call, so nothing is left to release whatever the
	// routine does, including posting the next request.
	const Completion  copy = *c;
	delete c;
	copy.routine( copy.error, copy.bytes, copy.overlapped, 0 );
}

// Takes over the thread handle and closes it on every path, so the caller must pass one it can
// give up.
void QueueCompletion( win::HANDLE thread, LPWSAOVERLAPPED_COMPLETION_ROUTINE routine, uint32_t error, uint32_t bytes,
					  WSAOVERLAPPED *overlapped ) {
	// The results go in before the APC is queued, because the routine may run, and its owner reuse
	// the record, as soon as it is.
	overlapped->Internal = error;
	overlapped->InternalHigh = bytes;
	if ( routine != nullptr ) {
		Completion *const c = new Completion{ routine, error, bytes, overlapped };
		// Zero means nothing was queued; RunCompletion will not see the record, so it is freed
		// here.
		if ( win::QueueUserAPC( RunCompletion, thread, reinterpret_cast<win::ULONG_PTR>( c ) ) == 0 ) {
			delete c;
		}
	}
	win::CloseHandle( thread );
}

} // namespace detail

/*
========================
Result

Turns a backend result into the call's result, setting the last error on failure.
========================
*/
static int Result( int r ) {
	// For example, -10035 stores 10035 and returns SOCKET_ERROR, while 0 or a byte count passes
	// through unchanged.
	if ( r < 0 ) {
		t_lastError = -r;
		return SOCKET_ERROR;
	}
	return r;
}

// Takes a positive code, unlike Result.
static int Fail( int error ) {
	t_lastError = error;
	return SOCKET_ERROR;
}

// The backend of an open handle; null (and WSANOTINITIALISED or WSAENOTSOCK set) when there is none.
static Backend *BackendOf( SOCKET s ) {
	if ( s_startups.load() == 0 ) {
		t_lastError = WSANOTINITIALISED;
		return nullptr;
	}
	// INVALID_SOCKET has every bit set and would pass for a virtual handle below, so it has to be
	// caught first.
	if ( s == INVALID_SOCKET ) {
		t_lastError = WSAENOTSOCK;
		return nullptr;
	}
	if ( ( s & detail::VIRTUAL_HANDLE_BIT ) != 0 ) {
		Backend *const v = detail::VirtualBackend();
		// A virtual handle can outlast its network. It then counts as no socket and must not fall
		// through to the real backend.
		if ( v == nullptr ) {
			t_lastError = WSAENOTSOCK;
		}
		return v;
	}
	return &detail::RealBackend();
}

// For calls without a handle. The answer can change between calls, so anything done to an open
// socket goes through BackendOf instead.
static Backend *CurrentBackend() {
	Backend *const v = detail::VirtualBackend();
	return v != nullptr ? v : &detail::RealBackend();
}

static bool ReadAddress( const sockaddr *name, int length, sockaddr_in *out ) {
	if ( name == nullptr || length < static_cast<int>( sizeof( sockaddr_in ) ) ) {
		return false;
	}
	// Copying avoids any demand on the alignment of the caller's buffer. Bytes beyond the first 16
	// are ignored.
	std::memcpy( out, name, sizeof( sockaddr_in ) );
	return true;
}

int WSAStartup( uint16_t versionRequested, WSADATA *data ) {
	if ( data == nullptr ) {
		return WSAEFAULT;
	}
	// The major version is the low byte: 0x0202 gives 2 and passes, 0x0101 gives 1 and is refused.
	const int major = versionRequested & 0xFF;
	if ( major < 2 ) {
		return WSAVERNOTSUPPORTED;
	}
	std::memset( data, 0, sizeof( *data ) );
	data->wVersion = 0x0202;
	data->wHighVersion = 0x0202;
	std::snprintf( data->szDescription, sizeof( data->szDescription ), "datagram sockets 2.2" );
	std::snprintf( data->szSystemStatus, sizeof( data->szSystemStatus ), "Running" );
	data->iMaxUdpDg = 0xFFFF;
	// Counted last, so a refused start-up needs no matching WSACleanup.
	s_startups.fetch_add( 1 );
	return 0;
}

int WSACleanup() {
	int n = s_startups.load();
	// A plain decrement could take the count below zero when threads race. With a count of 1 and
	// two callers, one swaps 1 for 0; the other's failed exchange reloads n as 0 and it reports
	// WSANOTINITIALISED.
	while ( n > 0 && !s_startups.compare_exchange_weak( n, n - 1 ) ) {
	}
	if ( n <= 0 ) {
		return Fail( WSANOTINITIALISED );
	}
	return 0;
}

int WSAGetLastError() {
	return t_lastError;
}

void WSASetLastError( int error ) {
	t_lastError = error;
}

SOCKET socket( int af, int type, int protocol ) {
	// No flags are passed, so the backend is told that the socket is not for overlapped use.
	return WSASocket( af, type, protocol, nullptr, 0, 0 );
}

SOCKET WSASocket( int af, int type, int protocol, void *, uint32_t, uint32_t flags ) {
	if ( s_startups.load() == 0 ) {
		t_lastError = WSANOTINITIALISED;
		return INVALID_SOCKET;
	}
	SOCKET	  s = INVALID_SOCKET;
	const int r = CurrentBackend()->Open( af, type, protocol, ( flags & WSA_FLAG_OVERLAPPED ) != 0, &s );
	if ( r < 0 ) {
		t_lastError = -r;
		return INVALID_SOCKET;
	}
	return s;
}

int bind( SOCKET s, const sockaddr *name, int nameLength ) {
	// The handle is checked before the arguments, here and in the calls below, so a bad handle
	// wins over a bad pointer.
	Backend *const b = BackendOf( s );
	if ( b == nullptr ) {
		return SOCKET_ERROR;
	}
	sockaddr_in a;
	if ( !ReadAddress( name, nameLength, &a ) ) {
		return Fail( WSAEFAULT );
	}
	return Result( b->Bind( s, a ) );
}

int ioctlsocket( SOCKET s, long command, u_long *argument ) {
	Backend *const b = BackendOf( s );
	if ( b == nullptr ) {
		return SOCKET_ERROR;
	}
	if ( command != FIONBIO ) {
		return Fail( WSAEINVAL );
	}
	if ( argument == nullptr ) {
		return Fail( WSAEFAULT );
	}
	return Result( b->SetNonBlocking( s, *argument != 0 ) );
}

int WSAIoctl( SOCKET s, u_long command, void *in, u_long inLength, void *, u_long, u_long *bytesReturned,
			  WSAOVERLAPPED *, LPWSAOVERLAPPED_COMPLETION_ROUTINE ) {
	// FIONBIO is a long, whose width depends on the platform; the cast brings it to the same 32
	// bits as the command.
	if ( command != static_cast<u_long>( FIONBIO ) ) {
		// BackendOf is called just for its check, so that a start-up or handle error still takes
		// precedence over the argument error.
		return BackendOf( s ) == nullptr ? SOCKET_ERROR : Fail( WSAEINVAL );
	}
	if ( in == nullptr || inLength < sizeof( u_long ) ) {
		return BackendOf( s ) == nullptr ? SOCKET_ERROR : Fail( WSAEFAULT );
	}
	u_long value;
	std::memcpy( &value, in, sizeof( value ) );
	const int r = ioctlsocket( s, FIONBIO, &value );
	if ( r == 0 && bytesReturned != nullptr ) {
		*bytesReturned = 0;
	}
	return r;
}

int setsockopt( SOCKET s, int level, int name, const char *value, int length ) {
	Backend *const b = BackendOf( s );
	if ( b == nullptr ) {
		return SOCKET_ERROR;
	}
	if ( value == nullptr || length < 1 ) {
		return Fail( WSAEFAULT );
	}
	if ( level != SOL_SOCKET || ( name != SO_BROADCAST && name != SO_SNDBUF && name != SO_RCVBUF ) ) {
		return Fail( WSAENOPROTOOPT );
	}
	int v = 0;
	// A full int is taken whenever there is room for one. Shorter values pass only for
	// SO_BROADCAST, where the first byte counts: 0xFF becomes 255, not -1.
	if ( length >= static_cast<int>( sizeof( int ) ) ) {
		std::memcpy( &v, value, sizeof( int ) );
	} else if ( name == SO_BROADCAST ) {
		v = static_cast<unsigned char>( value[0] );
	} else {
		return Fail( WSAEFAULT );
	}
	return Result( b->SetOption( s, name, v ) );
}

int getsockopt( SOCKET s, int level, int name, char *value, int *length ) {
	Backend *const b = BackendOf( s );
	if ( b == nullptr ) {
		return SOCKET_ERROR;
	}
	if ( value == nullptr || length == nullptr || *length < static_cast<int>( sizeof( int ) ) ) {
		return Fail( WSAEFAULT );
	}
	// The option name is not checked here; the backend decides which ones it knows.
	if ( level != SOL_SOCKET ) {
		return Fail( WSAENOPROTOOPT );
	}
	int		  v = 0;
	const int r = b->GetOption( s, name, &v );
	if ( r < 0 ) {
		return Result( r );
	}
	std::memcpy( value, &v, sizeof( int ) );
	*length = sizeof( int );
	return 0;
}

int sendto( SOCKET s, const char *buffer, int length, int, const sockaddr *to, int toLength ) {
	Backend *const b = BackendOf( s );
	if ( b == nullptr ) {
		return SOCKET_ERROR;
	}
	sockaddr_in a;
	// A null buffer is accepted with length 0, which allows an empty datagram.
	if ( ( buffer == nullptr && length != 0 ) || length < 0 || !ReadAddress( to, toLength, &a ) ) {
		return Fail( WSAEFAULT );
	}
	return Result( b->SendTo( s, buffer, length, a ) );
}

int recvfrom( SOCKET s, char *buffer, int length, int, sockaddr *from, int *fromLength ) {
	Backend *const b = BackendOf( s );
	if ( b == nullptr ) {
		return SOCKET_ERROR;
	}
	if ( buffer == nullptr || length < 0 ||
		 ( from != nullptr && ( fromLength == nullptr || *fromLength < static_cast<int>( sizeof( sockaddr_in ) ) ) ) ) {
		return Fail( WSAEFAULT );
	}
	sockaddr_in a{};
	const int	r = b->RecvFrom( s, buffer, length, &a );
	// Zero is a success too, an empty datagram, and its sender is reported. On failure the
	// caller's address stays untouched.
	if ( r >= 0 && from != nullptr ) {
		std::memcpy( from, &a, sizeof( a ) );
		*fromLength = sizeof( a );
	}
	return Result( r );
}

int select( int, fd_set *read, fd_set *write, fd_set *except, const timeval *timeout ) {
	if ( s_startups.load() == 0 ) {
		return Fail( WSANOTINITIALISED );
	}
	// All handles of one call belong to one backend: the first one found names it.
	Backend *b = nullptr;
	for ( fd_set *set : { read, write, except } ) {
		// The count is checked before the backend gets the sets, so it can index fd_array up to
		// fd_count.
		if ( set != nullptr && set->fd_count > FD_SETSIZE ) {
			return Fail( WSAEINVAL );
		}
		if ( b == nullptr && set != nullptr && set->fd_count > 0 ) {
			b = BackendOf( set->fd_array[0] );
			if ( b == nullptr ) {
				return SOCKET_ERROR;
			}
		}
	}
	// With no handle in any set there is no backend to ask, so select cannot serve as a plain
	// sleep.
	if ( b == nullptr ) {
		return Fail( WSAEINVAL );
	}
	return Result( b->Select( read, write, except, timeout ) );
}

int WSASendTo( SOCKET s, WSABUF *buffers, u_long count, u_long *bytesSent, u_long, const sockaddr *to,
			   int toLength, WSAOVERLAPPED *overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE routine ) {
	Backend *const b = BackendOf( s );
	if ( b == nullptr ) {
		return SOCKET_ERROR;
	}
	sockaddr_in a;
	if ( buffers == nullptr || overlapped == nullptr || !ReadAddress( to, toLength, &a ) ) {
		return Fail( WSAEFAULT );
	}
	if ( count != 1 ) {
		return Fail( WSAEINVAL );
	}
	// The real count arrives later, through the routine and InternalHigh.
	if ( bytesSent != nullptr ) {
		*bytesSent = 0;
	}
	return Result( b->PostSend( s, buffers[0], a, overlapped, routine ) );
}

int WSARecvFrom( SOCKET s, WSABUF *buffers, u_long count, u_long *bytesReceived, u_long *, sockaddr *from,
				 int *fromLength, WSAOVERLAPPED *overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE routine ) {
	Backend *const b = BackendOf( s );
	if ( b == nullptr ) {
		return SOCKET_ERROR;
	}
	if ( buffers == nullptr || overlapped == nullptr ||
		 ( from != nullptr && ( fromLength == nullptr || *fromLength < static_cast<int>( sizeof( sockaddr_in ) ) ) ) ) {
		return Fail( WSAEFAULT );
	}
	if ( count != 1 ) {
		return Fail( WSAEINVAL );
	}
	if ( bytesReceived != nullptr ) {
		*bytesReceived = 0;
	}
	// Unlike recvfrom, this passes the caller's address pointers on, because the sender may be
	// unknown until a datagram arrives.
	return Result( b->PostReceive( s, buffers[0], from, fromLength, overlapped, routine ) );
}

int getsockname( SOCKET s, sockaddr *name, int *nameLength ) {
	Backend *const b = BackendOf( s );
	if ( b == nullptr ) {
		return SOCKET_ERROR;
	}
	if ( name == nullptr || nameLength == nullptr || *nameLength < static_cast<int>( sizeof( sockaddr_in ) ) ) {
		return Fail( WSAEFAULT );
	}
	sockaddr_in a{};
	const int	r = b->GetName( s, &a );
	if ( r >= 0 ) {
		std::memcpy( name, &a, sizeof( a ) );
		*nameLength = sizeof( a );
	}
	return Result( r );
}

int gethostname( char *name, int length ) {
	if ( s_startups.load() == 0 ) {
		return Fail( WSANOTINITIALISED );
	}
	if ( name == nullptr || length <= 0 ) {
		return Fail( WSAEFAULT );
	}
	std::string host;
	const int	r = CurrentBackend()->HostName( &host );
	if ( r < 0 ) {
		return Result( r );
	}
	// The terminator must fit as well: a 9-character name needs a length of 10. A name that does
	// not fit is refused, not cut.
	if ( host.size() + 1 > static_cast<size_t>( length ) ) {
		return Fail( WSAEFAULT );
	}
	std::memcpy( name, host.c_str(), host.size() + 1 );
	return 0;
}

// The storage of one thread's last gethostbyname result.
struct HostStorage {
	std::string			name;
	std::vector<u_long> addresses;
	std::vector<char *> list;
	char			   *aliases[1] = { nullptr };
	// Points into name, aliases and list, and list points into addresses, so a change to any of
	// them means rebuilding the pointers.
	hostent				entry{};
};

hostent *gethostbyname( const char *name ) {
	if ( s_startups.load() == 0 ) {
		t_lastError = WSANOTINITIALISED;
		return nullptr;
	}
	if ( name == nullptr ) {
		t_lastError = WSAEFAULT;
		return nullptr;
	}
	static thread_local HostStorage t_host;
	// The lookup fills locals first, so a failure keeps the thread's previous result, and name may
	// itself point into that result.
	std::string						canonical;
	std::vector<u_long>				addresses;
	const int						r = CurrentBackend()->HostAddresses( name, &canonical, &addresses );
	if ( r < 0 ) {
		t_lastError = -r;
		return nullptr;
	}
	if ( addresses.empty() ) {
		t_lastError = WSANO_DATA;
		return nullptr;
	}
	t_host.name = canonical;
	t_host.addresses = addresses;
	t_host.list.clear();
	// Element addresses are taken only once the vector has its final contents, since assigning to
	// it may move them. For the same reason list.data() is read after the last push_back.
	for ( u_long &a : t_host.addresses ) {
		t_host.list.push_back( reinterpret_cast<char *>( &a ) );
	}
	t_host.list.push_back( nullptr );
	t_host.entry.h_name = t_host.name.data();
	t_host.entry.h_aliases = t_host.aliases;
	t_host.entry.h_addrtype = AF_INET;
	t_host.entry.h_length = 4;
	t_host.entry.h_addr_list = t_host.list.data();
	return &t_host.entry;
}

/*
========================
ParseNumber

One part of an address text: decimal, octal after a leading 0, hexadecimal after 0x.
========================
*/
static bool ParseNumber( const char *&p, uint64_t *out ) {
	// On success p is left at the first character that is not part of the number, for the caller
	// to judge.
	uint64_t value = 0;
	int		 base = 10;
	if ( p[0] == '0' && ( p[1] == 'x' || p[1] == 'X' ) ) {
		base = 16;
		p += 2;
	} else if ( p[0] == '0' ) {
		// The 0 is not skipped but read as a digit, so a plain "0" yields 0.
		base = 8;
	}
	const char *const first = p;
	for ( ;; p++ ) {
		int		   digit;
		const char c = *p;
		if ( c >= '0' && c <= '9' ) {
			digit = c - '0';
		} else if ( base == 16 && c >= 'a' && c <= 'f' ) {
			digit = c - 'a' + 10;
		} else if ( base == 16 && c >= 'A' && c <= 'F' ) {
			digit = c - 'A' + 10;
		} else {
			break;
		}
		// Rejects 8 and 9 in octal, as in "08".
		if ( digit >= base ) {
			return false;
		}
		value = value * static_cast<uint64_t>( base ) + static_cast<uint64_t>( digit );
		// Checking after each digit keeps value within 32 bits, so the next multiplication cannot
		// overflow 64.
		if ( value > 0xFFFFFFFFu ) {
			return false;
		}
	}
	// No digits at all, as in "" or "0x".
	if ( p == first && base != 8 ) {
		return false;
	}
	*out = value;
	return true;
}

u_long inet_addr( const char *text ) {
	if ( text == nullptr ) {
		return INADDR_NONE;
	}
	// a.b.c.d, a.b.c (c 16 bits), a.b (b 24 bits) or a (32 bits).
	uint64_t	parts[4];
	int			count = 0;
	const char *p = text;
	for ( ;; ) {
		// The count is tested first, so a fifth part fails before it could be written past the
		// array.
		if ( count == 4 || !ParseNumber( p, &parts[count] ) ) {
			return INADDR_NONE;
		}
		count++;
		if ( *p != '.' ) {
			break;
		}
		p++;
	}
	// A space also ends the address; text after it is ignored.
	if ( *p != '\0' && *p != ' ' ) {
		return INADDR_NONE;
	}
	// The leading parts fill bytes from the top and the last part fills the rest. "10.1.515" gives
	// 0x0A000000, then 0x00010000, then 515 = 0x0203, together 0x0A010203 or 10.1.2.3.
	uint64_t value = 0;
	for ( int i = 0; i < count - 1; i++ ) {
		if ( parts[i] > 0xFF ) {
			return INADDR_NONE;
		}
		value |= parts[i] << ( 24 - 8 * i );
	}
	const uint64_t last = parts[count - 1];
	// The limit shrinks by 8 bits for each leading part: 0xFFFFFFFF for one part, 0xFFFF for
	// three, 0xFF for four.
	if ( last > ( 0xFFFFFFFFull >> ( 8 * ( count - 1 ) ) ) ) {
		return INADDR_NONE;
	}
	value |= last;
	return htonl( static_cast<u_long>( value ) );
}

char *inet_ntoa( in_addr address ) {
	static thread_local char   t_text[16];
	// Reading the bytes in memory order prints a network-order address correctly on either kind of
	// host.
	const unsigned char *const b = reinterpret_cast<const unsigned char *>( &address.s_addr );
	std::snprintf( t_text, sizeof( t_text ), "%u.%u.%u.%u", b[0], b[1], b[2], b[3] );
	return t_text;
}

u_short htons( u_short value ) {
	if constexpr ( std::endian::native == std::endian::little ) {
		return static_cast<u_short>( ( value >> 8 ) | ( value << 8 ) );
	}
	return value;
}

u_short ntohs( u_short value ) {
	return htons( value );
}

u_long htonl( u_long value ) {
	if constexpr ( std::endian::native == std::endian::little ) {
		// 0x11223344 becomes 0x11 | 0x2200 | 0x330000 | 0x44000000 = 0x44332211. Swapping twice
		// restores the value, which is why ntohl can simply call this.
		return ( value >> 24 ) | ( ( value >> 8 ) & 0xFF00u ) | ( ( value << 8 ) & 0xFF0000u ) | ( value << 24 );
	}
	return value;
}

u_long ntohl( u_long value ) {
	return htonl( value );
}

int shutdown( SOCKET s, int how ) {
	Backend *const b = BackendOf( s );
	if ( b == nullptr ) {
		return SOCKET_ERROR;
	}
	if ( how < SD_RECEIVE || how > SD_BOTH ) {
		return Fail( WSAEINVAL );
	}
	return Result( b->Shutdown( s, how ) );
}

int closesocket( SOCKET s ) {
	Backend *const b = BackendOf( s );
	if ( b == nullptr ) {
		return SOCKET_ERROR;
	}
	// Sockets have to be closed before the last WSACleanup, which closes none itself; after it
	// BackendOf refuses the handle.
	return Result( b->Close( s ) );
}

long UuidCreate( UUID *uuid ) {
	if ( uuid == nullptr ) {
		return 1;
	}
	uint8_t bytes[16];
	// The standard generator is only the fallback, giving one byte per draw.
	if ( !detail::RandomBytes( bytes, sizeof( bytes ) ) ) {
		std::random_device device;
		for ( uint8_t &b : bytes ) {
			b = static_cast<uint8_t>( device() );
		}
	}
	std::memcpy( &uuid->Data1, bytes, 4 );
	std::memcpy( &uuid->Data2, bytes + 4, 2 );
	std::memcpy( &uuid->Data3, bytes + 6, 2 );
	std::memcpy( uuid->Data4, bytes + 8, 8 );
	uuid->Data3 = static_cast<uint16_t>( ( uuid->Data3 & 0x0FFF ) | 0x4000 ); // version 4: random
	// Sets the top two bits to 10, the variant of standard UUIDs: 0xFF becomes 0xBF.
	uuid->Data4[0] = static_cast<uint8_t>( ( uuid->Data4[0] & 0x3F ) | 0x80 );
	return 0;
}

void FdZero( fd_set *set ) {
	// Old handles stay in the array but are out of reach behind the count.
	set->fd_count = 0;
}

void FdAdd( SOCKET s, fd_set *set ) {
	// A full set drops the handle silently; FdIsSet tells afterwards whether it went in.
	if ( FdIsSet( s, set ) || set->fd_count >= FD_SETSIZE ) {
		return;
	}
	set->fd_array[set->fd_count++] = s;
}

bool FdIsSet( SOCKET s, const fd_set *set ) {
	// The second bound keeps the scan inside the array even if fd_count is too large.
	for ( u_long i = 0; i < set->fd_count && i < FD_SETSIZE; i++ ) {
		if ( set->fd_array[i] == s ) {
			return true;
		}
	}
	return false;
}

} // namespace winsock
