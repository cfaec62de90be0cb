#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/net/HostMacros.h"

#include "platform/net/Backend.h"
#include "platform/net/VirtualNetwork.h"
#include "platform/win/Clock.h"


namespace winsock {

namespace detail {

static constexpr uint32_t DEFAULT_MAX_DATAGRAM = 65507;
static constexpr uint16_t FIRST_EPHEMERAL_PORT = 49152;
static constexpr u_long	  LOOPBACK = 0x0100007Fu; // 127.0.0.1 in network byte order

struct VirtualHost {
	std::string name;
	u_long		address;
	uint32_t	maxDatagram = DEFAULT_MAX_DATAGRAM;
	bool		sendsHeld = false;
	uint16_t	nextPort = FIRST_EPHEMERAL_PORT;
};

struct VirtualDatagram {
	sockaddr_in		  from;
	std::vector<char> bytes;
};

struct VirtualRequest {
	WSABUF							   buffer;
	sockaddr_in						   to;
	sockaddr						  *from;
	int								  *fromLength;
	WSAOVERLAPPED					  *overlapped;
	LPWSAOVERLAPPED_COMPLETION_ROUTINE routine;
	win::DWORD						   threadId;
	win::HANDLE						   thread;
	uint32_t						   bytes; // sends: the bytes sent once done
};

struct VirtualSocket {
	int							host;
	bool						overlapped;
	bool						bound = false;
	u_long						boundAddress = 0;
	u_short						port = 0; // network byte order
	bool						broadcast = false;
	bool						receiveShut = false;
	bool						sendShut = false;
	int							sendBuffer = 65536;
	int							receiveBuffer = 65536;
	std::deque<VirtualDatagram> queue;
	std::deque<VirtualRequest>	receives;
	std::deque<VirtualRequest>	sends;	   // posted sends not yet accepted (held host)
	std::deque<VirtualRequest>	doneSends; // accepted sends whose completion is not yet queued
};

struct InFlight {
	SOCKET			target;
	VirtualDatagram datagram;
};

struct Partition {
	u_long	a;
	u_long	b;
	int64_t start;
	int64_t end;
};

static int64_t Now() {
	int64_t t = 0;
	win::QueryPerformanceCounter( &t );
	return t;
}

static uint32_t Hash( const std::vector<char> &bytes ) {
	uint32_t h = 2166136261u;
	for ( const char c : bytes ) {
		h = ( h ^ static_cast<uint8_t>( c ) ) * 16777619u;
	}
	return h;
}

static void AlertableWaitHook();

// Guards the network; recursive, as the calls of this file nest.
static std::recursive_mutex s_lock;

/*
===============================================================================

	The in-memory network

	One lock guards it all. Datagrams in flight wait in arrival order (time,
	then sending order) and enter their socket's queue when a call finds
	the virtual clock past their arrival.

===============================================================================
*/
class VirtualSockets final : public Backend {
public:
	explicit VirtualSockets( uint32_t seed ) : random( seed ) {}
	~VirtualSockets() override;

	int Open( int af, int type, int protocol, bool overlapped, SOCKET *out ) override;
	int Bind( SOCKET s, const sockaddr_in &name ) override;
	int SetNonBlocking( SOCKET s, bool on ) override;
	int SetOption( SOCKET s, int name, int value ) override;
	int GetOption( SOCKET s, int name, int *value ) override;
	int SendTo( SOCKET s, const char *buffer, int length, const sockaddr_in &to ) override;
	int RecvFrom( SOCKET s, char *buffer, int length, sockaddr_in *from ) override;
	int Select( fd_set *read, fd_set *write, fd_set *except, const timeval *timeout ) override;
	int PostSend( SOCKET s, const WSABUF &buffer, const sockaddr_in &to, WSAOVERLAPPED *overlapped,
				  LPWSAOVERLAPPED_COMPLETION_ROUTINE routine ) override;
	int PostReceive( SOCKET s, const WSABUF &buffer, sockaddr *from, int *fromLength,
					 WSAOVERLAPPED *overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE routine ) override;
	int GetName( SOCKET s, sockaddr_in *name ) override;
	int HostName( std::string *name ) override;
	int HostAddresses( const char *name, std::string *canonical, std::vector<u_long> *addresses ) override;
	int Shutdown( SOCKET s, int how ) override;
	int Close( SOCKET s ) override;

	// Queues the calling thread's finished overlapped requests to it.
	void CompleteForCurrentThread();

	std::vector<VirtualHost> hosts;
	int						 currentHost = -1;
	VirtualFaults			 faults;
	std::vector<Partition>	 partitions;
	VirtualCounters			 counters{};
	VirtualDeliveryObserver	 observer = nullptr;
	void					*observerUser = nullptr;

	// Sends one datagram from a source address under the faults; the sending host (or -1) is for loopback.
	void Transmit( int fromHost, const sockaddr_in &from, const sockaddr_in &to, const char *bytes,
				   uint32_t length );

private:
	VirtualSocket *Find( SOCKET s );
	// Binds to a free ephemeral port of the socket's host; false when none is left.
	bool		   BindAny( VirtualSocket &socket );
	bool		   PortTaken( int host, u_short port ) const;
	// Moves every datagram whose arrival time has come into its socket's queue.
	void		   Advance();
	double		   Draw() { return static_cast<double>( random() ) / 4294967296.0; }
	int			   SendFrom( VirtualSocket &socket, const char *buffer, int length, const sockaddr_in &to );
	void		   AbortAll( VirtualSocket &socket );

	std::mt19937									 random;
	std::map<SOCKET, std::unique_ptr<VirtualSocket>> sockets;
	std::multimap<int64_t, InFlight>				 inFlight; // equal times keep their sending order
	SOCKET											 nextHandle = VIRTUAL_HANDLE_BIT | 0x100;
};

static std::unique_ptr<VirtualSockets> s_network;

Backend *VirtualBackend() {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	return s_network.get();
}

VirtualSockets::~VirtualSockets() {
	for ( auto &[handle, socket] : sockets ) {
		AbortAll( *socket );
	}
}

VirtualSocket *VirtualSockets::Find( SOCKET s ) {
	const auto it = sockets.find( s );
	return it != sockets.end() ? it->second.get() : nullptr;
}

bool VirtualSockets::PortTaken( int host, u_short port ) const {
	for ( const auto &[handle, socket] : sockets ) {
		if ( socket->host == host && socket->bound && socket->port == port ) {
			return true;
		}
	}
	return false;
}

bool VirtualSockets::BindAny( VirtualSocket &socket ) {
	VirtualHost &host = hosts[static_cast<size_t>( socket.host )];
	for ( int tries = 0; tries < 65536 - FIRST_EPHEMERAL_PORT; tries++ ) {
		const uint16_t port = host.nextPort;
		host.nextPort = host.nextPort == 65535 ? FIRST_EPHEMERAL_PORT : static_cast<uint16_t>( host.nextPort + 1 );
		if ( !PortTaken( socket.host, winsock::htons( port ) ) ) {
			socket.port = winsock::htons( port );
			socket.bound = true;
			return true;
		}
	}
	return false;
}

void VirtualSockets::Advance() {
	const int64_t now = Now();
	while ( !inFlight.empty() && inFlight.begin()->first <= now ) {
		const auto	  first = inFlight.begin();
		const int64_t arrival = first->first;
		InFlight	  item = std::move( first->second );
		inFlight.erase( first );
		VirtualSocket *const socket = Find( item.target );
		if ( socket == nullptr || socket->receiveShut ) {
			counters.unreachable++;
			continue;
		}
		if ( socket->queue.size() >= faults.receiveQueueLimit ) {
			counters.overflowed++;
			continue;
		}
		counters.delivered++;
		if ( observer != nullptr ) {
			VirtualDelivery d;
			d.timeNs = arrival;
			d.from = item.datagram.from;
			d.to = MakeAddress( hosts[static_cast<size_t>( socket->host )].address, socket->port );
			d.length = static_cast<uint32_t>( item.datagram.bytes.size() );
			d.checksum = Hash( item.datagram.bytes );
			observer( d, observerUser );
		}
		socket->queue.push_back( std::move( item.datagram ) );
	}
}

void VirtualSockets::Transmit( int fromHost, const sockaddr_in &from, const sockaddr_in &to, const char *bytes,
							   uint32_t length ) {
	const int64_t now = Now();
	const u_long  toAddress = to.sin_addr.s_addr;
	const bool	  broadcast = toAddress == INADDR_BROADCAST;
	const bool	  loopback = ( winsock::ntohl( toAddress ) >> 24 ) == 127;
	const u_long  fromAddress = fromHost >= 0 ? hosts[static_cast<size_t>( fromHost )].address : from.sin_addr.s_addr;
	for ( const auto &[handle, socket] : sockets ) {
		if ( !socket->bound || socket->port != to.sin_port ) {
			continue;
		}
		const VirtualHost &host = hosts[static_cast<size_t>( socket->host )];
		bool			   reached;
		if ( broadcast ) {
			reached = true;
		} else if ( loopback ) {
			reached = socket->host == fromHost;
		} else {
			reached = host.address == toAddress;
		}
		if ( !reached || ( socket->boundAddress != INADDR_ANY && !broadcast && socket->boundAddress != toAddress &&
						   !( loopback && socket->boundAddress == LOOPBACK ) ) ) {
			continue;
		}
		counters.sent++;
		bool cut = false;
		for ( const Partition &p : partitions ) {
			const bool link = ( p.a == fromAddress && p.b == host.address ) || ( p.b == fromAddress && p.a == host.address );
			cut = cut || ( link && now >= p.start && now < p.end );
		}
		if ( cut ) {
			counters.partitioned++;
			continue;
		}
		if ( Draw() < faults.lossRate ) {
			counters.lost++;
			continue;
		}
		int copies = 1;
		if ( Draw() < faults.duplicateRate ) {
			copies = 2;
			counters.duplicated++;
		}
		for ( int c = 0; c < copies; c++ ) {
			int64_t delay = static_cast<int64_t>( faults.baseDelayUs ) * 1000;
			if ( Draw() < faults.reorderRate ) {
				counters.reordered++;
				const uint32_t least = faults.reorderMinDelayUs < faults.reorderDelayUs ? faults.reorderMinDelayUs : faults.reorderDelayUs;
				delay += static_cast<int64_t>( least ) * 1000 +
						 static_cast<int64_t>( Draw() * static_cast<double>( faults.reorderDelayUs - least ) * 1000.0 );
			}
			InFlight item{ handle, VirtualDatagram{ from, std::vector<char>( bytes, bytes + length ) } };
			inFlight.emplace( now + delay, std::move( item ) );
		}
	}
	if ( !broadcast && !loopback ) {
		bool any = false;
		for ( const auto &[handle, socket] : sockets ) {
			any = any || ( socket->bound && socket->port == to.sin_port &&
						   hosts[static_cast<size_t>( socket->host )].address == toAddress );
		}
		if ( !any ) {
			counters.unreachable++;
		}
	}
}

int VirtualSockets::Open( int af, int type, int protocol, bool overlapped, SOCKET *out ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	if ( af != AF_INET ) {
		return -WSAEAFNOSUPPORT;
	}
	if ( type != SOCK_DGRAM ) {
		return -WSAESOCKTNOSUPPORT;
	}
	if ( protocol != 0 && protocol != IPPROTO_UDP ) {
		return -WSAEPROTONOSUPPORT;
	}
	if ( currentHost < 0 ) {
		return -WSAENETDOWN;
	}
	std::unique_ptr<VirtualSocket> socket = std::make_unique<VirtualSocket>();
	socket->host = currentHost;
	socket->overlapped = overlapped;
	*out = nextHandle++;
	sockets.emplace( *out, std::move( socket ) );
	return 0;
}

int VirtualSockets::Bind( SOCKET s, const sockaddr_in &name ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	VirtualSocket *const				  socket = Find( s );
	if ( socket == nullptr ) {
		return -WSAENOTSOCK;
	}
	if ( name.sin_family != AF_INET ) {
		return -WSAEAFNOSUPPORT;
	}
	if ( socket->bound ) {
		return -WSAEINVAL;
	}
	const u_long address = name.sin_addr.s_addr;
	if ( address != INADDR_ANY && address != LOOPBACK && address != hosts[static_cast<size_t>( socket->host )].address ) {
		return -WSAEADDRNOTAVAIL;
	}
	if ( name.sin_port == 0 ) {
		if ( !BindAny( *socket ) ) {
			return -WSAEADDRINUSE;
		}
	} else {
		if ( PortTaken( socket->host, name.sin_port ) ) {
			return -WSAEADDRINUSE;
		}
		socket->port = name.sin_port;
		socket->bound = true;
	}
	socket->boundAddress = address;
	return 0;
}

int VirtualSockets::SetNonBlocking( SOCKET s, bool ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	return Find( s ) != nullptr ? 0 : -WSAENOTSOCK;
}

int VirtualSockets::SetOption( SOCKET s, int name, int value ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	VirtualSocket *const				  socket = Find( s );
	if ( socket == nullptr ) {
		return -WSAENOTSOCK;
	}
	switch ( name ) {
		case SO_BROADCAST: socket->broadcast = value != 0; return 0;
		case SO_SNDBUF: socket->sendBuffer = value; return 0;
		case SO_RCVBUF: socket->receiveBuffer = value; return 0;
		default: return -WSAENOPROTOOPT;
	}
}

int VirtualSockets::GetOption( SOCKET s, int name, int *value ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	VirtualSocket *const				  socket = Find( s );
	if ( socket == nullptr ) {
		return -WSAENOTSOCK;
	}
	switch ( name ) {
		case SO_MAX_MSG_SIZE: *value = static_cast<int>( hosts[static_cast<size_t>( socket->host )].maxDatagram ); return 0;
		case SO_BROADCAST: *value = socket->broadcast ? 1 : 0; return 0;
		case SO_SNDBUF: *value = socket->sendBuffer; return 0;
		case SO_RCVBUF: *value = socket->receiveBuffer; return 0;
		default: return -WSAENOPROTOOPT;
	}
}

int VirtualSockets::SendFrom( VirtualSocket &socket, const char *buffer, int length, const sockaddr_in &to ) {
	const VirtualHost &host = hosts[static_cast<size_t>( socket.host )];
	if ( to.sin_family != AF_INET ) {
		return -WSAEAFNOSUPPORT;
	}
	if ( socket.sendShut ) {
		return -WSAESHUTDOWN;
	}
	if ( to.sin_port == 0 || to.sin_addr.s_addr == INADDR_ANY ) {
		return -WSAEADDRNOTAVAIL;
	}
	if ( static_cast<uint32_t>( length ) > host.maxDatagram ) {
		return -WSAEMSGSIZE;
	}
	if ( to.sin_addr.s_addr == INADDR_BROADCAST && !socket.broadcast ) {
		return -WSAEACCES;
	}
	if ( host.sendsHeld ) {
		return -WSAEWOULDBLOCK;
	}
	if ( !socket.bound && !BindAny( socket ) ) {
		return -WSAENOBUFS;
	}
	const bool		  loopback = ( winsock::ntohl( to.sin_addr.s_addr ) >> 24 ) == 127;
	const sockaddr_in from = MakeAddress( loopback ? LOOPBACK : host.address, socket.port );
	Transmit( socket.host, from, to, buffer, static_cast<uint32_t>( length ) );
	return length;
}

int VirtualSockets::SendTo( SOCKET s, const char *buffer, int length, const sockaddr_in &to ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	VirtualSocket *const				  socket = Find( s );
	if ( socket == nullptr ) {
		return -WSAENOTSOCK;
	}
	return SendFrom( *socket, buffer, length, to );
}

int VirtualSockets::RecvFrom( SOCKET s, char *buffer, int length, sockaddr_in *from ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	VirtualSocket *const				  socket = Find( s );
	if ( socket == nullptr ) {
		return -WSAENOTSOCK;
	}
	if ( !socket->bound ) {
		return -WSAEINVAL;
	}
	if ( socket->receiveShut ) {
		return -WSAESHUTDOWN;
	}
	Advance();
	if ( socket->queue.empty() ) {
		return -WSAEWOULDBLOCK;
	}
	VirtualDatagram d = std::move( socket->queue.front() );
	socket->queue.pop_front();
	*from = d.from;
	if ( d.bytes.size() > static_cast<size_t>( length ) ) {
		return -WSAEMSGSIZE;
	}
	if ( !d.bytes.empty() ) {
		std::memcpy( buffer, d.bytes.data(), d.bytes.size() );
	}
	return static_cast<int>( d.bytes.size() );
}

int VirtualSockets::Select( fd_set *read, fd_set *write, fd_set *except, const timeval * ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	Advance();
	int ready = 0;
	for ( int k = 0; k < 3; k++ ) {
		fd_set *const set = k == 0 ? read : k == 1 ? write :
													 except;
		if ( set == nullptr ) {
			continue;
		}
		u_long kept = 0;
		for ( u_long i = 0; i < set->fd_count; i++ ) {
			const VirtualSocket *const socket = Find( set->fd_array[i] );
			if ( socket == nullptr ) {
				return -WSAENOTSOCK;
			}
			const bool hit = k == 0 ? ( !socket->queue.empty() || socket->receiveShut ) : k == 1 ? !hosts[static_cast<size_t>( socket->host )].sendsHeld :
																								   false;
			if ( hit ) {
				set->fd_array[kept++] = set->fd_array[i];
			}
		}
		set->fd_count = kept;
		ready += static_cast<int>( kept );
	}
	return ready;
}

int VirtualSockets::PostSend( SOCKET s, const WSABUF &buffer, const sockaddr_in &to, WSAOVERLAPPED *overlapped,
							  LPWSAOVERLAPPED_COMPLETION_ROUTINE routine ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	VirtualSocket *const				  socket = Find( s );
	if ( socket == nullptr ) {
		return -WSAENOTSOCK;
	}
	if ( !socket->overlapped ) {
		return -WSAEINVAL;
	}
	VirtualRequest r{ buffer, to, nullptr, nullptr, overlapped, routine, win::GetCurrentThreadId(), nullptr, 0 };
	if ( socket->sends.empty() ) {
		const int n = SendFrom( *socket, buffer.buf, static_cast<int>( buffer.len ), to );
		if ( n < 0 && n != -WSAEWOULDBLOCK ) {
			return n;
		}
		r.thread = win::DuplicateCurrentThreadHandle();
		if ( n >= 0 ) {
			r.bytes = static_cast<uint32_t>( n );
			socket->doneSends.push_back( r );
		} else {
			socket->sends.push_back( r );
		}
	} else {
		r.thread = win::DuplicateCurrentThreadHandle();
		socket->sends.push_back( r );
	}
	win::SetAlertableWaitHook( AlertableWaitHook );
	return -WSA_IO_PENDING;
}

int VirtualSockets::PostReceive( SOCKET s, const WSABUF &buffer, sockaddr *from, int *fromLength,
								 WSAOVERLAPPED *overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE routine ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	VirtualSocket *const				  socket = Find( s );
	if ( socket == nullptr ) {
		return -WSAENOTSOCK;
	}
	if ( !socket->overlapped || !socket->bound ) {
		return -WSAEINVAL;
	}
	socket->receives.push_back( VirtualRequest{ buffer, sockaddr_in{}, from, fromLength, overlapped, routine,
												win::GetCurrentThreadId(), win::DuplicateCurrentThreadHandle(), 0 } );
	win::SetAlertableWaitHook( AlertableWaitHook );
	return -WSA_IO_PENDING;
}

void VirtualSockets::CompleteForCurrentThread() {
	Advance();
	const win::DWORD self = win::GetCurrentThreadId();
	for ( auto &[handle, socket] : sockets ) {
		// Held sends go out in order once the host may send again.
		while ( !socket->sends.empty() ) {
			VirtualRequest &r = socket->sends.front();
			const int		n = SendFrom( *socket, r.buffer.buf, static_cast<int>( r.buffer.len ), r.to );
			if ( n == -WSAEWOULDBLOCK ) {
				break;
			}
			if ( n < 0 ) {
				QueueCompletion( r.thread, r.routine, static_cast<uint32_t>( -n ), 0, r.overlapped );
			} else {
				r.bytes = static_cast<uint32_t>( n );
				socket->doneSends.push_back( r );
			}
			socket->sends.pop_front();
		}
		for ( auto it = socket->doneSends.begin(); it != socket->doneSends.end(); ) {
			if ( it->threadId == self ) {
				QueueCompletion( it->thread, it->routine, 0, it->bytes, it->overlapped );
				it = socket->doneSends.erase( it );
			} else {
				++it;
			}
		}
		for ( auto it = socket->receives.begin(); it != socket->receives.end() && !socket->queue.empty(); ) {
			if ( it->threadId != self ) {
				++it;
				continue;
			}
			VirtualDatagram d = std::move( socket->queue.front() );
			socket->queue.pop_front();
			if ( it->from != nullptr ) {
				std::memcpy( it->from, &d.from, sizeof( d.from ) );
				*it->fromLength = sizeof( d.from );
			}
			const uint32_t size = static_cast<uint32_t>( d.bytes.size() );
			if ( size > it->buffer.len ) {
				QueueCompletion( it->thread, it->routine, WSAEMSGSIZE, size, it->overlapped );
			} else {
				std::memcpy( it->buffer.buf, d.bytes.data(), size );
				QueueCompletion( it->thread, it->routine, 0, size, it->overlapped );
			}
			it = socket->receives.erase( it );
		}
	}
}

static void AlertableWaitHook() {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	if ( s_network != nullptr ) {
		s_network->CompleteForCurrentThread();
	}
}

int VirtualSockets::GetName( SOCKET s, sockaddr_in *name ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	VirtualSocket *const				  socket = Find( s );
	if ( socket == nullptr ) {
		return -WSAENOTSOCK;
	}
	if ( !socket->bound ) {
		return -WSAEINVAL;
	}
	*name = MakeAddress( socket->boundAddress, socket->port );
	return 0;
}

int VirtualSockets::HostName( std::string *name ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	if ( currentHost < 0 ) {
		return -WSAENETDOWN;
	}
	*name = hosts[static_cast<size_t>( currentHost )].name;
	return 0;
}

int VirtualSockets::HostAddresses( const char *name, std::string *canonical, std::vector<u_long> *addresses ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	for ( const VirtualHost &host : hosts ) {
		if ( host.name == name ) {
			*canonical = host.name;
			addresses->push_back( host.address );
			return 0;
		}
	}
	if ( std::strcmp( name, "localhost" ) == 0 ) {
		*canonical = name;
		addresses->push_back( LOOPBACK );
		return 0;
	}
	in_addr a{};
	a.s_addr = winsock::inet_addr( name );
	if ( a.s_addr != INADDR_NONE ) {
		*canonical = name;
		addresses->push_back( a.s_addr );
		return 0;
	}
	return -WSAHOST_NOT_FOUND;
}

int VirtualSockets::Shutdown( SOCKET s, int how ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	VirtualSocket *const				  socket = Find( s );
	if ( socket == nullptr ) {
		return -WSAENOTSOCK;
	}
	if ( how != SD_SEND ) {
		socket->receiveShut = true;
		socket->queue.clear();
	}
	if ( how != SD_RECEIVE ) {
		socket->sendShut = true;
	}
	return 0;
}

void VirtualSockets::AbortAll( VirtualSocket &socket ) {
	for ( VirtualRequest &r : socket.doneSends ) {
		QueueCompletion( r.thread, r.routine, 0, r.bytes, r.overlapped );
	}
	for ( std::deque<VirtualRequest> *list : { &socket.receives, &socket.sends } ) {
		for ( VirtualRequest &r : *list ) {
			QueueCompletion( r.thread, r.routine, WSA_OPERATION_ABORTED, 0, r.overlapped );
		}
	}
	socket.doneSends.clear();
	socket.receives.clear();
	socket.sends.clear();
}

int VirtualSockets::Close( SOCKET s ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	const auto							  it = sockets.find( s );
	if ( it == sockets.end() ) {
		return -WSAENOTSOCK;
	}
	AbortAll( *it->second );
	sockets.erase( it );
	return 0;
}

} // namespace detail

using detail::s_lock;
using detail::s_network;

void UseVirtualNetwork( uint32_t seed ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	s_network = std::make_unique<detail::VirtualSockets>( seed );
}

void UseRealNetwork() {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	s_network.reset();
}

bool IsVirtualNetwork() {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	return s_network != nullptr;
}

int AddVirtualHost( const char *name, u_long address ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	if ( s_network == nullptr || name == nullptr || address == INADDR_ANY || address == INADDR_BROADCAST ||
		 ( winsock::ntohl( address ) >> 24 ) == 127 ) {
		return -1;
	}
	for ( const detail::VirtualHost &h : s_network->hosts ) {
		if ( h.address == address || h.name == name ) {
			return -1;
		}
	}
	detail::VirtualHost host;
	host.name = name;
	host.address = address;
	s_network->hosts.push_back( host );
	return static_cast<int>( s_network->hosts.size() ) - 1;
}

static detail::VirtualHost *FindHost( int host ) {
	if ( s_network == nullptr || host < 0 || static_cast<size_t>( host ) >= s_network->hosts.size() ) {
		return nullptr;
	}
	return &s_network->hosts[static_cast<size_t>( host )];
}

bool SetCurrentVirtualHost( int host ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	if ( FindHost( host ) == nullptr ) {
		return false;
	}
	s_network->currentHost = host;
	return true;
}

bool SetVirtualMaxDatagram( int host, uint32_t bytes ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	detail::VirtualHost *const			  h = FindHost( host );
	if ( h == nullptr ) {
		return false;
	}
	h->maxDatagram = bytes;
	return true;
}

bool SetVirtualSendsHeld( int host, bool held ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	detail::VirtualHost *const			  h = FindHost( host );
	if ( h == nullptr ) {
		return false;
	}
	h->sendsHeld = held;
	return true;
}

void SetVirtualFaults( const VirtualFaults &faults ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	if ( s_network != nullptr ) {
		s_network->faults = faults;
	}
}

void AddVirtualPartition( u_long a, u_long b, int64_t startNs, int64_t endNs ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	if ( s_network != nullptr ) {
		s_network->partitions.push_back( detail::Partition{ a, b, startNs, endNs } );
	}
}

bool InjectVirtualDatagram( const sockaddr_in &from, const sockaddr_in &to, const void *bytes, uint32_t length ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	if ( s_network == nullptr || ( bytes == nullptr && length != 0 ) || to.sin_family != AF_INET ) {
		return false;
	}
	s_network->counters.injected++;
	sockaddr_in source = from;
	source.sin_family = AF_INET;
	s_network->Transmit( -1, source, to, static_cast<const char *>( bytes ), length );
	return true;
}

VirtualCounters GetVirtualCounters() {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	return s_network != nullptr ? s_network->counters : VirtualCounters{};
}

void SetVirtualDeliveryObserver( VirtualDeliveryObserver observer, void *user ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	if ( s_network != nullptr ) {
		s_network->observer = observer;
		s_network->observerUser = user;
	}
}

} // namespace winsock
