#ifndef PLATFORM_NET_WINSOCK_H
#define PLATFORM_NET_WINSOCK_H

#include <cstdint>

// Host macros under the names below would break the declarations that follow.
#include "platform/net/HostMacros.h"

/*
===============================================================================

	Datagram sockets

	A small socket layer in the shape the transport expects: handles,
	16-byte socket addresses, count-plus-handles sets for select, a
	per-thread last error with the codes below, and overlapped sends and
	receives whose completion routines run only in the posting thread's
	alertable waits (SleepEx with alertable set).

	Two backends serve these calls. The real one uses the host's datagram
	sockets; the virtual one (VirtualNetwork.h) is an in-memory network
	for tests. socket and WSASocket open on the backend selected at the
	time; every later call goes to the backend of its handle.

	IPX is not available: a socket of that family fails with
	WSAEAFNOSUPPORT. Its address layout is kept as plain data.

===============================================================================
*/

namespace winsock {

typedef uintptr_t SOCKET;
typedef uint16_t  u_short;
typedef uint32_t  u_long;

inline constexpr SOCKET INVALID_SOCKET = ~static_cast<SOCKET>( 0 );
inline constexpr int	SOCKET_ERROR = -1;

inline constexpr int AF_UNSPEC = 0;
inline constexpr int AF_INET = 2;
inline constexpr int AF_IPX = 6;
inline constexpr int SOCK_STREAM = 1;
inline constexpr int SOCK_DGRAM = 2;
inline constexpr int IPPROTO_UDP = 17;
inline constexpr int NSPROTO_IPX = 1000;

inline constexpr u_long INADDR_ANY = 0x00000000u;
inline constexpr u_long INADDR_NONE = 0xFFFFFFFFu;
inline constexpr u_long INADDR_BROADCAST = 0xFFFFFFFFu;

inline constexpr int SOL_SOCKET = 0xFFFF;
inline constexpr int SO_BROADCAST = 0x0020;
inline constexpr int SO_SNDBUF = 0x1001;
inline constexpr int SO_RCVBUF = 0x1002;
inline constexpr int SO_MAX_MSG_SIZE = 0x2003;

inline constexpr long	  FIONBIO = static_cast<long>( 0x8004667Eu );
inline constexpr int	  SD_RECEIVE = 0;
inline constexpr int	  SD_SEND = 1;
inline constexpr int	  SD_BOTH = 2;
inline constexpr uint32_t WSA_FLAG_OVERLAPPED = 0x01;
inline constexpr int	  FD_SETSIZE = 64;

// Error codes of WSAGetLastError and of the completion routines.
inline constexpr int WSA_OPERATION_ABORTED = 995;
inline constexpr int WSA_IO_PENDING = 997;
inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEBADF = 10009;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAEALREADY = 10037;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEDESTADDRREQ = 10039;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEPROTOTYPE = 10041;
inline constexpr int WSAENOPROTOOPT = 10042;
inline constexpr int WSAEPROTONOSUPPORT = 10043;
inline constexpr int WSAESOCKTNOSUPPORT = 10044;
inline constexpr int WSAEOPNOTSUPP = 10045;
inline constexpr int WSAEPFNOSUPPORT = 10046;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAENETRESET = 10052;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAENAMETOOLONG = 10063;
inline constexpr int WSAEHOSTDOWN = 10064;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSAVERNOTSUPPORTED = 10092;
inline constexpr int WSANOTINITIALISED = 10093;
inline constexpr int WSASYSCALLFAILURE = 10107;
inline constexpr int WSAHOST_NOT_FOUND = 11001;
inline constexpr int WSANO_DATA = 11004;

// The generic socket address: 16 bytes, family first.
struct sockaddr {
	u_short sa_family;
	char	sa_data[14];
};

struct in_addr {
	u_long s_addr; // network byte order
};

// IPv4 socket address: family 2, port and address in network byte order, 8 zero bytes.
struct sockaddr_in {
	int16_t sin_family;
	u_short sin_port;
	in_addr sin_addr;
	char	sin_zero[8];
};

// IPX socket address (14 bytes inside the 16): family 6, network and node numbers, socket number in network byte order.
struct sockaddr_ipx {
	int16_t sa_family;
	char	sa_netnum[4];
	char	sa_nodenum[6];
	u_short sa_socket;
};

static_assert( sizeof( sockaddr ) == 16 && sizeof( sockaddr_in ) == 16 && sizeof( sockaddr_ipx ) <= sizeof( sockaddr ) );

// A set of up to FD_SETSIZE handles for select.
struct fd_set {
	u_long fd_count;
	SOCKET fd_array[FD_SETSIZE];
};

struct timeval {
	int32_t tv_sec;
	int32_t tv_usec;
};

struct WSADATA {
	uint16_t wVersion;
	uint16_t wHighVersion;
	char	 szDescription[257];
	char	 szSystemStatus[129];
	uint16_t iMaxSockets;
	uint16_t iMaxUdpDg;
	char	*lpVendorInfo;
};

struct WSABUF {
	u_long len;
	char  *buf;
};

// The overlapped record of one request; the layer leaves hEvent alone, so callers keep a pointer there.
struct WSAOVERLAPPED {
	uintptr_t Internal;		// the request's error code once completed
	uintptr_t InternalHigh; // the bytes transferred once completed
	uint32_t  Offset;
	uint32_t  OffsetHigh;
	void	 *hEvent;
};

// Runs in the posting thread's alertable wait: (error, bytes transferred, the request, flags).
typedef void ( *LPWSAOVERLAPPED_COMPLETION_ROUTINE )( uint32_t error, uint32_t bytes, WSAOVERLAPPED *overlapped,
													  uint32_t flags );

struct hostent {
	char   *h_name;
	char  **h_aliases;
	int16_t h_addrtype;
	int16_t h_length;
	char  **h_addr_list; // null-terminated list of 4-byte addresses in network byte order
};

struct UUID {
	uint32_t Data1;
	uint16_t Data2;
	uint16_t Data3;
	uint8_t	 Data4[8];
};

// Starts the layer; version 2.0 to 2.2 is granted as 2.2. 0 or an error code.
int	 WSAStartup( uint16_t versionRequested, WSADATA *data );
// Undoes one start-up; socket calls fail with WSANOTINITIALISED once none is left.
int	 WSACleanup();
// The calling thread's last error.
int	 WSAGetLastError();
void WSASetLastError( int error );

SOCKET	 socket( int af, int type, int protocol );
// Opens a socket; with WSA_FLAG_OVERLAPPED it takes WSASendTo and WSARecvFrom with completion routines.
SOCKET	 WSASocket( int af, int type, int protocol, void *protocolInfo, uint32_t group, uint32_t flags );
int		 bind( SOCKET s, const sockaddr *name, int nameLength );
int		 ioctlsocket( SOCKET s, long command, u_long *argument );
int		 WSAIoctl( SOCKET s, u_long command, void *in, u_long inLength, void *out, u_long outLength,
				   u_long *bytesReturned, WSAOVERLAPPED *overlapped,
				   LPWSAOVERLAPPED_COMPLETION_ROUTINE routine );
// SO_BROADCAST, SO_SNDBUF and SO_RCVBUF; the value is an int or, for SO_BROADCAST, one byte.
int		 setsockopt( SOCKET s, int level, int name, const char *value, int length );
// SO_MAX_MSG_SIZE and the three options above.
int		 getsockopt( SOCKET s, int level, int name, char *value, int *length );
int		 sendto( SOCKET s, const char *buffer, int length, int flags, const sockaddr *to, int toLength );
// Receives one datagram; one larger than the buffer is dropped with WSAEMSGSIZE.
int		 recvfrom( SOCKET s, char *buffer, int length, int flags, sockaddr *from, int *fromLength );
// Leaves in each set only its ready handles; returns how many there are, 0 on time-out.
int		 select( int ignored, fd_set *read, fd_set *write, fd_set *except, const timeval *timeout );
// Posts a send; the routine runs in an alertable wait of this thread. 0, or SOCKET_ERROR with WSA_IO_PENDING.
int		 WSASendTo( SOCKET s, WSABUF *buffers, u_long count, u_long *bytesSent, u_long flags,
					const sockaddr *to, int toLength, WSAOVERLAPPED *overlapped,
					LPWSAOVERLAPPED_COMPLETION_ROUTINE routine );
// Posts a receive; from and fromLength must stay valid until the routine runs.
int		 WSARecvFrom( SOCKET s, WSABUF *buffers, u_long count, u_long *bytesReceived, u_long *flags,
					  sockaddr *from, int *fromLength, WSAOVERLAPPED *overlapped,
					  LPWSAOVERLAPPED_COMPLETION_ROUTINE routine );
int		 getsockname( SOCKET s, sockaddr *name, int *nameLength );
int		 gethostname( char *name, int length );
// The host's addresses; the result lives in storage of the calling thread until its next call.
hostent *gethostbyname( const char *name );
// Dotted text to an address in network byte order; INADDR_NONE for bad text (and "255.255.255.255").
u_long	 inet_addr( const char *text );
// The dotted text of an address, in storage of the calling thread until its next call.
char	*inet_ntoa( in_addr address );
u_short	 htons( u_short value );
u_short	 ntohs( u_short value );
u_long	 htonl( u_long value );
u_long	 ntohl( u_long value );
int		 shutdown( SOCKET s, int how );
// Closes the handle; outstanding overlapped requests complete with WSA_OPERATION_ABORTED.
int		 closesocket( SOCKET s );
// Fills a random identifier; 0 on success.
long	 UuidCreate( UUID *uuid );

// Set helpers (the set is a count and an array, never a bit mask).
void FdZero( fd_set *set );
// Adds the handle when absent and the set has room.
void FdAdd( SOCKET s, fd_set *set );
bool FdIsSet( SOCKET s, const fd_set *set );

// Drops this share (0 to 100, more counts as 100) of the datagrams the host's sockets send, each send deciding by a
// generator seeded here; 0 sends every one. Tools and tests use it to play over a lossy network; the game never
// sets it.
void SetHostSendLoss( uint32_t percent, uint32_t seed );

} // namespace winsock

#endif
