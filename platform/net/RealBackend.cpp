// The host's headers come first: several of their macros share names with the layer's constants, so
// the values needed here are taken under other names before HostMacros.h removes the macros.
#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace os {
// The trailing underscore keeps each name apart from its macro, which would otherwise be expanded
// inside the declaration.
inline constexpr int	  SOL_SOCKET_ = SOL_SOCKET;
inline constexpr int	  SO_BROADCAST_ = SO_BROADCAST;
inline constexpr int	  SO_SNDBUF_ = SO_SNDBUF;
inline constexpr int	  SO_RCVBUF_ = SO_RCVBUF;
inline constexpr int	  AF_INET_ = AF_INET;
inline constexpr uint32_t LOOPBACK_ = INADDR_LOOPBACK;
} // namespace os

#include "platform/net/HostMacros.h"

#include "platform/net/Backend.h"

namespace winsock::detail {

/*
===============================================================================

	The host's sockets

	Handles are numbers of this layer, never descriptors, and are not
	reused, so a request of a closed socket can never meet a new one that
	got the same descriptor. Overlapped sockets keep their posted requests
	in order; one thread of the layer polls them, performs each when its
	socket is ready and queues the completion to the posting thread.

===============================================================================
*/

// The largest UDP payload over IPv4.
static constexpr int MAX_UDP_DATAGRAM = 65507;

// Turns errno into the negated Winsock code that every Backend call returns. Codes without a case
// become WSASYSCALLFAILURE. Callers pass errno straight after the failed call, before another call
// can change it.
static int ErrorFromErrno( int e ) {
	switch ( e ) {
		case EAGAIN: return -WSAEWOULDBLOCK;
		case EINTR: return -WSAEINTR;
		case EBADF: return -WSAENOTSOCK;
		case EACCES: return -WSAEACCES;
		case EPERM: return -WSAEACCES;
		case EFAULT: return -WSAEFAULT;
		case EINVAL: return -WSAEINVAL;
		case EMFILE: return -WSAEMFILE;
		case ENFILE: return -WSAEMFILE;
		case EINPROGRESS: return -WSAEINPROGRESS;
		case EALREADY: return -WSAEALREADY;
		case ENOTSOCK: return -WSAENOTSOCK;
		case EDESTADDRREQ: return -WSAEDESTADDRREQ;
		case EMSGSIZE: return -WSAEMSGSIZE;
		case EPROTOTYPE: return -WSAEPROTOTYPE;
		case ENOPROTOOPT: return -WSAENOPROTOOPT;
		case EPROTONOSUPPORT: return -WSAEPROTONOSUPPORT;
		case ESOCKTNOSUPPORT: return -WSAESOCKTNOSUPPORT;
		case EOPNOTSUPP: return -WSAEOPNOTSUPP;
		case EPFNOSUPPORT: return -WSAEPFNOSUPPORT;
		case EAFNOSUPPORT: return -WSAEAFNOSUPPORT;
		case EADDRINUSE: return -WSAEADDRINUSE;
		case EADDRNOTAVAIL: return -WSAEADDRNOTAVAIL;
		case ENETDOWN: return -WSAENETDOWN;
		case ENETUNREACH: return -WSAENETUNREACH;
		case ENETRESET: return -WSAENETRESET;
		case ECONNABORTED: return -WSAECONNABORTED;
		case ECONNRESET: return -WSAECONNRESET;
		// Linux uses ECONNREFUSED for a datagram that met a closed port; Winsock reports that as
		// WSAECONNRESET.
		case ECONNREFUSED: return -WSAECONNRESET;
		case ENOBUFS: return -WSAENOBUFS;
		case ENOMEM: return -WSAENOBUFS;
		case EISCONN: return -WSAEISCONN;
		case ENOTCONN: return -WSAENOTCONN;
		case ESHUTDOWN: return -WSAESHUTDOWN;
		case ETIMEDOUT: return -WSAETIMEDOUT;
		case ENAMETOOLONG: return -WSAENAMETOOLONG;
		case EHOSTDOWN: return -WSAEHOSTDOWN;
		case EHOSTUNREACH: return -WSAEHOSTUNREACH;
		default: return -WSASYSCALLFAILURE;
	}
}

// Address and port are in network byte order on both sides, so neither this nor ToOs swaps bytes.
static sockaddr_in FromOs( const ::sockaddr_in &os ) {
	return MakeAddress( os.sin_addr.s_addr, os.sin_port );
}

static ::sockaddr_in ToOs( const sockaddr_in &a ) {
	::sockaddr_in os{};
	os.sin_family = os::AF_INET_;
	os.sin_port = a.sin_port;
	os.sin_addr.s_addr = a.sin_addr.s_addr;
	return os;
}

// One posted send or receive. The buffer, from, fromLength and overlapped pointers belong to the
// poster and must stay valid until the completion, as the worker writes through them later. Sends
// use the address in to; receives use from and fromLength.
struct RealRequest {
	bool							   send;
	WSABUF							   buffer;
	sockaddr_in						   to;
	sockaddr						  *from;
	int								  *fromLength;
	WSAOVERLAPPED					  *overlapped;
	LPWSAOVERLAPPED_COMPLETION_ROUTINE routine;
	// Set by Post and given away to QueueCompletion, which closes it.
	win::HANDLE						   thread; // the posting thread
};

// Requests sit in posting order and are served from the front, receives and sends independently of
// each other. The overlapped flag is set once by Open and decides whether Post accepts the socket.
struct RealSocket {
	int						fd = -1;
	bool					overlapped = false;
	std::deque<RealRequest> receives;
	std::deque<RealRequest> sends;
};

// Plain calls look up the descriptor and run on the caller's thread; posted requests go through
// the worker. Where both locks are needed, workerLock is taken first and lock second. Taking
// workerLock while holding lock could deadlock, since StopWorker waits for a thread that itself
// needs lock.
class RealSockets final : public Backend {
public:
	~RealSockets() override;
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

private:
	// The descriptor of an open handle, or -1.
	int	 Descriptor( SOCKET s );
	int	 Post( SOCKET s, RealRequest &&request );
	void StartWorker();
	void StopWorker();
	void WakeWorker();
	void WorkerLoop();
	// Performs the requests at the front of the socket's lists while they go through; lock held.
	void Service( RealSocket &socket, bool readable, bool writable );

	std::mutex									  lock;		  // the sockets and their requests
	std::mutex									  workerLock; // starting and stopping the thread
	std::map<SOCKET, std::unique_ptr<RealSocket>> sockets;
	// Counting up from 0x100 keeps these handles below bit 30, the mark of virtual ones, for about
	// a billion opens.
	SOCKET										  nextHandle = 0x100;
	// Open overlapped sockets; the worker runs while this is above 0.
	int											  overlappedCount = 0; // under workerLock
	std::thread									  worker;
	// An eventfd that interrupts the worker's poll; -1 while there is no worker. Guarded by lock,
	// as is stopping.
	int											  wakeFd = -1;
	bool										  stopping = false;
};

// A thread is left only if overlapped sockets were still open. It has to be joined here, because
// destroying a joinable std::thread ends the program.
RealSockets::~RealSockets() {
	if ( worker.joinable() ) {
		StopWorker();
	}
}

bool RandomBytes( void *out, size_t length ) {
	uint8_t *const bytes = static_cast<uint8_t *>( out );
	size_t		   got = 0;
	while ( got < length ) {
		// The kernel may hand out fewer bytes than asked for, so the loop carries on from where it
		// stopped. After a failure the buffer may be partly filled.
		const ssize_t n = ::getrandom( bytes + got, length - got, 0 );
		if ( n <= 0 ) {
			return false;
		}
		got += static_cast<size_t>( n );
	}
	return true;
}

Backend &RealBackend() {
	// Built on the first call, which C++ guarantees to happen once even when several threads
	// arrive together.
	static RealSockets s_real;
	return s_real;
}

// The lock is released on return, so a caller that then blocks in a receive does not hold up other
// sockets or the worker.
int RealSockets::Descriptor( SOCKET s ) {
	std::lock_guard<std::mutex> guard( lock );
	const auto					it = sockets.find( s );
	return it != sockets.end() ? it->second->fd : -1;
}

int RealSockets::Open( int af, int type, int protocol, bool overlapped, SOCKET *out ) {
	if ( af == AF_IPX ) {
		return -WSAEAFNOSUPPORT;
	}
	if ( af != AF_INET ) {
		return -WSAEAFNOSUPPORT;
	}
	if ( type != SOCK_DGRAM ) {
		return -WSAESOCKTNOSUPPORT;
	}
	if ( protocol != 0 && protocol != IPPROTO_UDP ) {
		return -WSAEPROTONOSUPPORT;
	}
	// An overlapped socket is non-blocking from birth, since one blocked call would stall the
	// worker for all the others. A plain one blocks until SetNonBlocking says otherwise.
	const int fd = ::socket( PF_INET, ::SOCK_DGRAM | SOCK_CLOEXEC | ( overlapped ? SOCK_NONBLOCK : 0 ), ::IPPROTO_UDP );
	if ( fd < 0 ) {
		return ErrorFromErrno( errno );
	}
	std::unique_ptr<RealSocket> socket = std::make_unique<RealSocket>();
	socket->fd = fd;
	socket->overlapped = overlapped;
	{
		std::lock_guard<std::mutex> guard( lock );
		*out = nextHandle++;
		sockets.emplace( *out, std::move( socket ) );
	}
	// Done after lock is released, because StartWorker takes it again and the mutex is not
	// recursive. The first overlapped socket, taking the count from 0 to 1, starts the thread.
	if ( overlapped ) {
		std::lock_guard<std::mutex> guard( workerLock );
		if ( overlappedCount++ == 0 ) {
			StartWorker();
		}
	}
	return 0;
}

int RealSockets::Bind( SOCKET s, const sockaddr_in &name ) {
	const int fd = Descriptor( s );
	if ( fd < 0 ) {
		return -WSAENOTSOCK;
	}
	if ( name.sin_family != AF_INET ) {
		return -WSAEAFNOSUPPORT;
	}
	const ::sockaddr_in os = ToOs( name );
	if ( ::bind( fd, reinterpret_cast<const ::sockaddr *>( &os ), sizeof( os ) ) != 0 ) {
		return ErrorFromErrno( errno );
	}
	return 0;
}

int RealSockets::SetNonBlocking( SOCKET s, bool on ) {
	std::lock_guard<std::mutex> guard( lock );
	const auto					it = sockets.find( s );
	if ( it == sockets.end() ) {
		return -WSAENOTSOCK;
	}
	if ( it->second->overlapped ) {
		return 0; // the layer's thread needs the descriptor non-blocking either way
	}
	const int fd = it->second->fd;
	// The current flags are read first so that only O_NONBLOCK changes.
	const int flags = ::fcntl( fd, F_GETFL, 0 );
	if ( flags < 0 || ::fcntl( fd, F_SETFL, on ? ( flags | O_NONBLOCK ) : ( flags & ~O_NONBLOCK ) ) != 0 ) {
		return ErrorFromErrno( errno );
	}
	return 0;
}

int RealSockets::SetOption( SOCKET s, int name, int value ) {
	const int fd = Descriptor( s );
	if ( fd < 0 ) {
		return -WSAENOTSOCK;
	}
	int osName;
	switch ( name ) {
		case SO_BROADCAST:
			osName = os::SO_BROADCAST_;
			// Any nonzero value counts as on and is passed to the host as 1.
			value = value != 0;
			break;
		case SO_SNDBUF: osName = os::SO_SNDBUF_; break;
		case SO_RCVBUF: osName = os::SO_RCVBUF_; break;
		default: return -WSAENOPROTOOPT;
	}
	if ( value < 0 ) {
		return -WSAEINVAL;
	}
	if ( ::setsockopt( fd, os::SOL_SOCKET_, osName, &value, sizeof( value ) ) != 0 ) {
		return ErrorFromErrno( errno );
	}
	return 0;
}

int RealSockets::GetOption( SOCKET s, int name, int *value ) {
	const int fd = Descriptor( s );
	if ( fd < 0 ) {
		return -WSAENOTSOCK;
	}
	int osName;
	switch ( name ) {
		// Answered without asking the host: 65535 bytes of an IPv4 packet less 20 for its header
		// and 8 for the UDP header.
		case SO_MAX_MSG_SIZE: *value = MAX_UDP_DATAGRAM; return 0;
		case SO_BROADCAST: osName = os::SO_BROADCAST_; break;
		case SO_SNDBUF: osName = os::SO_SNDBUF_; break;
		case SO_RCVBUF: osName = os::SO_RCVBUF_; break;
		default: return -WSAENOPROTOOPT;
	}
	socklen_t length = sizeof( *value );
	// Linux doubles a buffer size when it is set and reports the doubled value, so a size read
	// back need not match the one given to SetOption.
	if ( ::getsockopt( fd, os::SOL_SOCKET_, osName, value, &length ) != 0 ) {
		return ErrorFromErrno( errno );
	}
	return 0;
}

namespace {

// The send-loss switch: a share in percent and its generator (one sequence for every socket and thread).
std::mutex s_LossLock;
// Zero turns the loss off. SetHostSendLoss writes this and the state together under s_LossLock.
uint32_t   s_LossPercent = 0;
uint64_t   s_LossState = 0;

// True when this datagram is to be dropped as lost.
bool TakeLoss() {
	std::lock_guard<std::mutex> hold( s_LossLock );
	// Leaves before the state moves, so datagrams sent while the switch is off use up no numbers.
	if ( s_LossPercent == 0 ) {
		return false;
	}
	// splitmix64
	uint64_t z = ( s_LossState += 0x9E3779B97F4A7C15ull );
	z = ( z ^ ( z >> 30 ) ) * 0xBF58476D1CE4E5B9ull;
	z = ( z ^ ( z >> 27 ) ) * 0x94D049BB133111EBull;
	z ^= z >> 31;
	// The remainder lies between 0 and 99: a share of 25 drops on 0 to 24, and 100 drops every
	// datagram.
	return z % 100u < s_LossPercent;
}

} // namespace

// Shared by SendTo and the worker. Family and size are checked before the loss draw, so a bad
// request fails the same way whatever the share is, and takes no number from the sequence.
static int SendOne( int fd, const char *buffer, int length, const sockaddr_in &to, int flags ) {
	if ( to.sin_family != AF_INET ) {
		return -WSAEAFNOSUPPORT;
	}
	if ( length > MAX_UDP_DATAGRAM ) {
		return -WSAEMSGSIZE;
	}
	if ( TakeLoss() ) {
		return length; // gone on the way, as a lossy network loses it
	}
	const ::sockaddr_in os = ToOs( to );
	const ssize_t		n = ::sendto( fd, buffer, static_cast<size_t>( length ), flags | MSG_NOSIGNAL,
									  reinterpret_cast<const ::sockaddr *>( &os ), sizeof( os ) );
	return n < 0 ? ErrorFromErrno( errno ) : static_cast<int>( n );
}

// One datagram; MSG_TRUNC reports its whole size, so one larger than the buffer is refused, never cut.
static int ReceiveOne( int fd, char *buffer, int length, sockaddr_in *from, int flags, int *whole ) {
	::sockaddr_in os{};
	socklen_t	  osLength = sizeof( os );
	const ssize_t n = ::recvfrom( fd, buffer, static_cast<size_t>( length ), flags | MSG_TRUNC,
								  reinterpret_cast<::sockaddr *>( &os ), &osLength );
	// On this path neither the sender nor the whole size has been written.
	if ( n < 0 ) {
		return ErrorFromErrno( errno );
	}
	*from = FromOs( os );
	if ( whole != nullptr ) {
		*whole = static_cast<int>( n );
	}
	// A 100-byte datagram read into 64 bytes gives n = 100: the first 64 are in the buffer, the
	// rest is gone, and the datagram has left the queue. The sender and the whole size are already
	// filled in, which Service relies on.
	if ( n > length ) {
		return -WSAEMSGSIZE;
	}
	return static_cast<int>( n );
}

int RealSockets::SendTo( SOCKET s, const char *buffer, int length, const sockaddr_in &to ) {
	const int fd = Descriptor( s );
	if ( fd < 0 ) {
		return -WSAENOTSOCK;
	}
	// No flags: whether this waits depends on the descriptor's own mode. RecvFrom does the same.
	return SendOne( fd, buffer, length, to, 0 );
}

int RealSockets::RecvFrom( SOCKET s, char *buffer, int length, sockaddr_in *from ) {
	const int fd = Descriptor( s );
	if ( fd < 0 ) {
		return -WSAENOTSOCK;
	}
	return ReceiveOne( fd, buffer, length, from, 0, nullptr );
}

/*
========================
RealSockets::Select

Polls the descriptors of the three sets (no descriptor bit masks, so any descriptor number works) and
keeps in each set the handles that are ready.
========================
*/
int RealSockets::Select( fd_set *read, fd_set *write, fd_set *except, const timeval *timeout ) {
	// Runs in step with fds, so that a poll result can be traced back to its handle and its set.
	struct Entry {
		SOCKET handle;
		int	   set;
	};
	fd_set *const		   sets[3] = { read, write, except };
	static constexpr short EVENTS[3] = { POLLIN, POLLOUT, POLLPRI };
	pollfd				   fds[3 * FD_SETSIZE];
	Entry				   entries[3 * FD_SETSIZE];
	nfds_t				   count = 0;
	for ( int k = 0; k < 3; k++ ) {
		if ( sets[k] == nullptr ) {
			continue;
		}
		// A handle in two sets gets two entries and can count twice in the result, as in Winsock's
		// own select.
		for ( u_long i = 0; i < sets[k]->fd_count; i++ ) {
			const int fd = Descriptor( sets[k]->fd_array[i] );
			// Returns before any set has been changed.
			if ( fd < 0 ) {
				return -WSAENOTSOCK;
			}
			fds[count] = pollfd{ fd, EVENTS[k], 0 };
			entries[count] = Entry{ sets[k]->fd_array[i], k };
			count++;
		}
	}
	timespec  wait{};
	timespec *waitPointer = nullptr;
	if ( timeout != nullptr ) {
		if ( timeout->tv_sec < 0 || timeout->tv_usec < 0 ) {
			return -WSAEINVAL;
		}
		// Microseconds may exceed a second: 1 s and 2500000 us become 3 s and 500000000 ns.
		wait.tv_sec = timeout->tv_sec + timeout->tv_usec / 1000000;
		wait.tv_nsec = static_cast<long>( timeout->tv_usec % 1000000 ) * 1000;
		waitPointer = &wait;
	}
	// A null wait blocks until something is ready, while a zero one only looks.
	const int r = ::ppoll( fds, count, waitPointer, nullptr );
	if ( r < 0 ) {
		return ErrorFromErrno( errno );
	}
	// The sets are both input and output. They are emptied only now, when entries holds copies of
	// the handles and the wait has succeeded.
	for ( int k = 0; k < 3; k++ ) {
		if ( sets[k] != nullptr ) {
			sets[k]->fd_count = 0;
		}
	}
	int ready = 0;
	for ( nfds_t i = 0; i < count; i++ ) {
		const short got = fds[i].revents;
		const int	k = entries[i].set;
		// An error condition makes a socket readable and writable, as a later call reports the error.
		const bool	hit = k == 2 ? ( got & POLLPRI ) != 0 : ( got & ( EVENTS[k] | POLLERR | POLLHUP ) ) != 0;
		if ( hit ) {
			sets[k]->fd_array[sets[k]->fd_count++] = entries[i].handle;
			ready++;
		}
	}
	return ready;
}

// Queues a request for the worker. Success is reported as -WSA_IO_PENDING, never 0, even if the
// worker finishes the request before this returns.
int RealSockets::Post( SOCKET s, RealRequest &&request ) {
	{
		std::lock_guard<std::mutex> guard( lock );
		const auto					it = sockets.find( s );
		if ( it == sockets.end() ) {
			return -WSAENOTSOCK;
		}
		if ( !it->second->overlapped ) {
			return -WSAEINVAL;
		}
		// Taken here because only the posting thread can name itself, and its completion has to
		// run there. It comes after the checks, so a refused request leaves no handle to close.
		request.thread = win::DuplicateCurrentThreadHandle();
		( request.send ? it->second->sends : it->second->receives ).push_back( request );
	}
	// The worker may be asleep on a list without this request. WakeWorker takes lock, so the block
	// above has to end first.
	WakeWorker();
	return -WSA_IO_PENDING;
}

int RealSockets::PostSend( SOCKET s, const WSABUF &buffer, const sockaddr_in &to, WSAOVERLAPPED *overlapped,
						   LPWSAOVERLAPPED_COMPLETION_ROUTINE routine ) {
	// The values follow the field order of RealRequest; the last null is the thread, which Post
	// fills in.
	return Post( s, RealRequest{ true, buffer, to, nullptr, nullptr, overlapped, routine, nullptr } );
}

int RealSockets::PostReceive( SOCKET s, const WSABUF &buffer, sockaddr *from, int *fromLength,
							  WSAOVERLAPPED *overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE routine ) {
	return Post( s, RealRequest{ false, buffer, sockaddr_in{}, from, fromLength, overlapped, routine, nullptr } );
}

void RealSockets::Service( RealSocket &socket, bool readable, bool writable ) {
	while ( readable && !socket.receives.empty() ) {
		RealRequest &r = socket.receives.front();
		sockaddr_in	 from{};
		int			 whole = 0;
		const int	 n = ReceiveOne( socket.fd, r.buffer.buf, static_cast<int>( r.buffer.len ), &from, MSG_DONTWAIT,
									 &whole );
		// Nothing to read yet: the request stays at the front for the next poll.
		if ( n == -WSAEWOULDBLOCK ) {
			break;
		}
		uint32_t error = 0;
		uint32_t bytes = static_cast<uint32_t>( n );
		// An oversized datagram completes with WSAEMSGSIZE and its whole size as the byte count;
		// other errors report 0 bytes.
		if ( n < 0 ) {
			error = static_cast<uint32_t>( -n );
			bytes = n == -WSAEMSGSIZE ? static_cast<uint32_t>( whole ) : 0;
		}
		// The sender is known for an oversized datagram as well. Whoever passes from must also
		// pass fromLength, as it is written without a check.
		if ( ( n >= 0 || n == -WSAEMSGSIZE ) && r.from != nullptr ) {
			std::memcpy( r.from, &from, sizeof( from ) );
			*r.fromLength = sizeof( from );
		}
		QueueCompletion( r.thread, r.routine, error, bytes, r.overlapped );
		// Popped last, since r refers to the element inside the queue.
		socket.receives.pop_front();
	}
	// A send that fails outright completes with its error, and the loop goes on to the next; only
	// a full send buffer stops it.
	while ( writable && !socket.sends.empty() ) {
		RealRequest &r = socket.sends.front();
		const int	 n = SendOne( socket.fd, r.buffer.buf, static_cast<int>( r.buffer.len ), r.to, MSG_DONTWAIT );
		if ( n == -WSAEWOULDBLOCK ) {
			break;
		}
		QueueCompletion( r.thread, r.routine, n < 0 ? static_cast<uint32_t>( -n ) : 0,
						 n < 0 ? 0 : static_cast<uint32_t>( n ), r.overlapped );
		socket.sends.pop_front();
	}
}

// Called under workerLock. Holding lock until the thread object is stored makes the new thread
// wait at its first step, so it finds everything here already set.
void RealSockets::StartWorker() {
	std::lock_guard<std::mutex> guard( lock );
	// Non-blocking, so the worker's drain loop ends when the counter is empty instead of hanging.
	wakeFd = ::eventfd( 0, EFD_NONBLOCK | EFD_CLOEXEC );
	stopping = false;
	worker = std::thread( [this] { WorkerLoop(); } );
}

// Called under workerLock, except by the destructor. The flag is set before the wake, so the woken
// worker is sure to see it.
void RealSockets::StopWorker() {
	{
		std::lock_guard<std::mutex> guard( lock );
		stopping = true;
	}
	WakeWorker();
	// Lock must be free here: the worker takes it to read the flag, and could not end otherwise.
	worker.join();
	// Closing under lock keeps WakeWorker from writing to a descriptor that is already closed.
	std::lock_guard<std::mutex> guard( lock );
	::close( wakeFd );
	wakeFd = -1;
}

// The eventfd keeps a count, so a wake that comes just before the worker enters poll is not lost.
// Must be called without lock held.
void RealSockets::WakeWorker() {
	const uint64_t				one = 1;
	std::lock_guard<std::mutex> guard( lock );
	if ( wakeFd >= 0 ) {
		// The result can be ignored: the write would block only with the counter at its limit, and
		// then the worker is due to wake anyway.
		[[maybe_unused]] const ssize_t n = ::write( wakeFd, &one, sizeof( one ) );
	}
}

// Each round takes a fresh snapshot of the sockets with requests, polls it without the lock, then
// serves what is ready under the lock.
void RealSockets::WorkerLoop() {
	std::vector<pollfd> fds;
	std::vector<SOCKET> handles;
	for ( ;; ) {
		fds.clear();
		handles.clear();
		{
			std::lock_guard<std::mutex> guard( lock );
			if ( stopping ) {
				return;
			}
			fds.push_back( pollfd{ wakeFd, POLLIN, 0 } );
			// A placeholder for the wake descriptor, so that fds[i] and handles[i] belong together
			// from index 1 on.
			handles.push_back( INVALID_SOCKET );
			for ( const auto &[handle, socket] : sockets ) {
				if ( !socket->overlapped || ( socket->receives.empty() && socket->sends.empty() ) ) {
					continue;
				}
				// Only what is wanted is asked for. An idle socket is nearly always writable, so
				// polling it for POLLOUT without a send would keep the loop spinning.
				const short events = static_cast<short>( ( socket->receives.empty() ? 0 : POLLIN ) |
														 ( socket->sends.empty() ? 0 : POLLOUT ) );
				fds.push_back( pollfd{ socket->fd, events, 0 } );
				handles.push_back( handle );
			}
		}
		// Waits without lock so that other threads can post and close meanwhile. An interrupted
		// poll starts a new round.
		if ( ::poll( fds.data(), fds.size(), -1 ) < 0 ) {
			continue;
		}
		uint64_t drained;
		while ( ::read( fds[0].fd, &drained, sizeof( drained ) ) > 0 ) {
		}
		// Held through the whole pass, so Close cannot abort a request that is being served.
		std::lock_guard<std::mutex> guard( lock );
		for ( size_t i = 1; i < fds.size(); i++ ) {
			// Looked up again by handle, as the socket may have been destroyed during the poll.
			const auto it = sockets.find( handles[i] );
			if ( it == sockets.end() || fds[i].revents == 0 ) {
				continue; // closed meanwhile: its requests were completed by Close
			}
			// An error wakes both directions, so that the next system call picks it up and
			// completes a request with it.
			const bool failed = ( fds[i].revents & ( POLLERR | POLLHUP ) ) != 0;
			Service( *it->second, failed || ( fds[i].revents & POLLIN ) != 0,
					 failed || ( fds[i].revents & POLLOUT ) != 0 );
		}
	}
}

int RealSockets::GetName( SOCKET s, sockaddr_in *name ) {
	const int fd = Descriptor( s );
	if ( fd < 0 ) {
		return -WSAENOTSOCK;
	}
	::sockaddr_in os{};
	socklen_t	  length = sizeof( os );
	if ( ::getsockname( fd, reinterpret_cast<::sockaddr *>( &os ), &length ) != 0 ) {
		return ErrorFromErrno( errno );
	}
	*name = FromOs( os );
	return 0;
}

int RealSockets::HostName( std::string *name ) {
	char buffer[256];
	if ( ::gethostname( buffer, sizeof( buffer ) ) != 0 ) {
		return ErrorFromErrno( errno );
	}
	// A name cut to fit may arrive without its terminator.
	buffer[sizeof( buffer ) - 1] = '\0';
	*name = buffer;
	return 0;
}

/*
========================
RealSockets::HostAddresses

For the own host name, the interfaces' IPv4 addresses that are not loopback come first (the resolver
often names only a loopback address for it), loopback only when there is no other. Other names go to
the resolver.
========================
*/
int RealSockets::HostAddresses( const char *name, std::string *canonical, std::vector<u_long> *addresses ) {
	std::string own;
	// The comparison is exact, including case. The list should come in empty, because the loopback
	// fallback below depends on that.
	if ( HostName( &own ) == 0 && own == name ) {
		*canonical = own;
		ifaddrs *list = nullptr;
		if ( ::getifaddrs( &list ) == 0 ) {
			for ( const ifaddrs *i = list; i != nullptr; i = i->ifa_next ) {
				if ( i->ifa_addr == nullptr || i->ifa_addr->sa_family != os::AF_INET_ || ( i->ifa_flags & IFF_UP ) == 0 ||
					 ( i->ifa_flags & IFF_LOOPBACK ) != 0 ) {
					continue;
				}
				const u_long a = reinterpret_cast<const ::sockaddr_in *>( i->ifa_addr )->sin_addr.s_addr;
				if ( ( ntohl( a ) >> 24 ) != 127 ) {
					addresses->push_back( a );
				}
			}
			::freeifaddrs( list );
		}
		if ( addresses->empty() ) {
			// The host's constant is in host byte order, while the list holds network order.
			addresses->push_back( htonl( os::LOOPBACK_ ) );
		}
		return 0;
	}
	addrinfo hints{};
	hints.ai_family = os::AF_INET_;
	// Naming one socket type keeps the resolver from listing each address once per type.
	hints.ai_socktype = ::SOCK_DGRAM;
	hints.ai_flags = AI_CANONNAME;
	addrinfo *result = nullptr;
	const int r = ::getaddrinfo( name, nullptr, &hints, &result );
	if ( r != 0 ) {
		// A temporary resolver failure gets a code of its own; any other counts as host not found.
		return r == EAI_AGAIN ? -11002 : -WSAHOST_NOT_FOUND;
	}
	*canonical = result->ai_canonname != nullptr ? result->ai_canonname : name;
	for ( const addrinfo *i = result; i != nullptr; i = i->ai_next ) {
		const u_long a = reinterpret_cast<const ::sockaddr_in *>( i->ai_addr )->sin_addr.s_addr;
		bool		 seen = false;
		// Repeats are skipped, and the resolver's order is kept.
		for ( const u_long b : *addresses ) {
			seen = seen || b == a;
		}
		if ( !seen ) {
			addresses->push_back( a );
		}
	}
	::freeaddrinfo( result );
	return 0;
}

int RealSockets::Shutdown( SOCKET s, int how ) {
	const int fd = Descriptor( s );
	if ( fd < 0 ) {
		return -WSAENOTSOCK;
	}
	// Any value other than SD_RECEIVE and SD_SEND shuts down both directions.
	const int osHow = how == SD_RECEIVE ? SHUT_RD : how == SD_SEND ? SHUT_WR :
																	 SHUT_RDWR;
	// A datagram socket is never connected: the shutdown itself has nothing to end.
	if ( ::shutdown( fd, osHow ) != 0 && errno != ENOTCONN ) {
		return ErrorFromErrno( errno );
	}
	return 0;
}

// Takes the socket out of the map, aborts its requests, closes the descriptor and, with the last
// overlapped socket, stops the worker.
int RealSockets::Close( SOCKET s ) {
	std::unique_ptr<RealSocket> socket;
	{
		std::lock_guard<std::mutex> guard( lock );
		const auto					it = sockets.find( s );
		if ( it == sockets.end() ) {
			return -WSAENOTSOCK;
		}
		// Once out of the map, the socket cannot be found by the worker or by new calls, but it
		// lives on here until the end of the function.
		socket = std::move( it->second );
		sockets.erase( it );
		for ( std::deque<RealRequest> *list : { &socket->receives, &socket->sends } ) {
			for ( RealRequest &r : *list ) {
				// Requests still waiting complete with zero bytes, receives before sends, so each
				// posted request gets one completion even when its socket goes away.
				QueueCompletion( r.thread, r.routine, WSA_OPERATION_ABORTED, 0, r.overlapped );
			}
			list->clear();
		}
	}
	::close( socket->fd );
	// Lock is released by now, as stopping the worker means waiting for a thread that needs it.
	if ( socket->overlapped ) {
		std::lock_guard<std::mutex> guard( workerLock );
		if ( --overlappedCount == 0 ) {
			StopWorker();
		}
	}
	return 0;
}

} // namespace winsock::detail

namespace winsock {

// Shares above 100 count as 100. Each call restarts the sequence, so the same seed and the same
// order of sends lose the same datagrams.
void SetHostSendLoss( uint32_t percent, uint32_t seed ) {
	std::lock_guard<std::mutex> hold( detail::s_LossLock );
	detail::s_LossPercent = percent > 100u ? 100u : percent;
	detail::s_LossState = seed;
}

} // namespace winsock
