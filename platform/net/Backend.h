#ifndef PLATFORM_NET_BACKEND_H
#define PLATFORM_NET_BACKEND_H

// Private to platform/net: what each backend provides. Every call returns a
// result of 0 or more, or the negated Winsock error code.

#include <string>
#include <vector>

#include "platform/net/Winsock.h"
#include "platform/win/Thread.h"

#if defined( FD_SETSIZE ) || defined( SO_BROADCAST ) || defined( SOL_SOCKET ) || defined( AF_IPX ) || defined( FIONBIO )
#error "include platform/net/HostMacros.h after the host's headers"
#endif

namespace winsock::detail {

// Handles of the virtual backend have this bit set.
inline constexpr SOCKET VIRTUAL_HANDLE_BIT = static_cast<SOCKET>( 1 ) << 30;

class Backend {
public:
	virtual ~Backend() = default;
	virtual int Open( int af, int type, int protocol, bool overlapped, SOCKET *out ) = 0;
	virtual int Bind( SOCKET s, const sockaddr_in &name ) = 0;
	virtual int SetNonBlocking( SOCKET s, bool on ) = 0;
	virtual int SetOption( SOCKET s, int name, int value ) = 0;
	virtual int GetOption( SOCKET s, int name, int *value ) = 0;
	virtual int SendTo( SOCKET s, const char *buffer, int length, const sockaddr_in &to ) = 0;
	virtual int RecvFrom( SOCKET s, char *buffer, int length, sockaddr_in *from ) = 0;
	// Every handle of the three sets belongs to this backend; sets are rewritten to their ready handles.
	virtual int Select( fd_set *read, fd_set *write, fd_set *except, const timeval *timeout ) = 0;
	virtual int PostSend( SOCKET s, const WSABUF &buffer, const sockaddr_in &to, WSAOVERLAPPED *overlapped,
						  LPWSAOVERLAPPED_COMPLETION_ROUTINE routine ) = 0;
	virtual int PostReceive( SOCKET s, const WSABUF &buffer, sockaddr *from, int *fromLength,
							 WSAOVERLAPPED *overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE routine ) = 0;
	virtual int GetName( SOCKET s, sockaddr_in *name ) = 0;
	virtual int HostName( std::string *name ) = 0;
	// The host's IPv4 addresses in network byte order, in list order.
	virtual int HostAddresses( const char *name, std::string *canonical, std::vector<u_long> *addresses ) = 0;
	virtual int Shutdown( SOCKET s, int how ) = 0;
	virtual int Close( SOCKET s ) = 0;
};

// The backend of the host's sockets.
Backend &RealBackend();
// The virtual network's backend, or null when there is none.
Backend *VirtualBackend();

// One posted overlapped request's completion: queued to the posting thread, run in its alertable wait.
// Takes over the thread handle (closing it); drops the completion when the thread has ended.
void QueueCompletion( win::HANDLE thread, LPWSAOVERLAPPED_COMPLETION_ROUTINE routine, uint32_t error,
					  uint32_t bytes, WSAOVERLAPPED *overlapped );

// Fills the bytes from the host's random source; false when it fails.
bool RandomBytes( void *out, size_t length );

// The 16-byte Winsock form of an IPv4 address.
sockaddr_in MakeAddress( u_long address, u_short port );

} // namespace winsock::detail

#endif
