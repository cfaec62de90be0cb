// The lobby server: the matchmaking kit's lobby over TCP (docs/matchmaking.md).
//
//   lobby_server [--address a.b.c.d] [--port N] [--seconds N]
//
// Listens on 127.0.0.1:28900 unless told otherwise; --seconds ends it after that long (0, the default: never).
// Prints "listening <address>:<port>" on standard output once it accepts connections.

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/matchmaking/LobbyLines.h"
#include "platform/matchmaking/LobbyServer.h"

namespace {

// Runs one thread that moves bytes between TCP sockets and the mm::LobbyServer object, which holds
// the input and output of each connection. A round polls, reads what the server has room for,
// accepts at most one client, lets Think work on the lines, sends what is pending and then closes
// finished connections. The vector of sockets pairs a descriptor with a pointer to the server's
// own connection, so the two are added and removed together.
int64_t NowMs() {
	return std::chrono::duration_cast<std::chrono::milliseconds>( std::chrono::steady_clock::now().time_since_epoch() ).count();
}

// The range check comes before the cast, so 65535 fits and 65536 is refused instead of wrapping to
// 0. A refused text leaves the port as it was.
bool ParsePort( const char *text, uint16_t &port ) {
	int64_t v = 0;
	if ( !mm::ReadNumber( text, 1, 65535, v ) ) {
		return false;
	}
	port = static_cast<uint16_t>( v );
	return true;
}

} // namespace

int main( int argc, char **argv ) {
	std::string address = "127.0.0.1";
	uint16_t	port = 28900;
	int64_t		seconds = 0;
	for ( int i = 1; i < argc; i++ ) {
		const std::string arg = argv[i];
		const char		 *value = i + 1 < argc ? argv[i + 1] : nullptr;
		// Options come in pairs, so a last option without a value fails here and prints the usage;
		// the extra i++ below steps over the value.
		bool			  good = value != nullptr;
		if ( good && arg == "--address" ) {
			address = value;
		} else if ( good && arg == "--port" ) {
			good = ParsePort( value, port );
		} else if ( good && arg == "--seconds" ) {
			good = mm::ReadNumber( value, 0, 86400, seconds );
		} else {
			good = false;
		}
		if ( !good ) {
			std::fprintf( stderr, "usage: lobby_server [--address a.b.c.d] [--port N] [--seconds N]\n" );
			return 1;
		}
		i++;
	}
	sockaddr_in at = {};
	at.sin_family = AF_INET;
	at.sin_port = htons( port );
	if ( inet_pton( AF_INET, address.c_str(), &at.sin_addr ) != 1 ) {
		std::fprintf( stderr, "lobby_server: not an address: %s\n", address.c_str() );
		return 1;
	}
	const int listener = socket( AF_INET, SOCK_STREAM, 0 );
	const int yes = 1;
	// Lets a restarted server bind the port while connections of the previous run still linger in
	// TIME_WAIT.
	setsockopt( listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof( yes ) );
	if ( listener < 0 || bind( listener, reinterpret_cast<const sockaddr *>( &at ), sizeof( at ) ) != 0 || listen( listener, 16 ) != 0 ) {
		std::fprintf( stderr, "lobby_server: cannot listen on %s:%u: %s\n", address.c_str(), port, std::strerror( errno ) );
		return 1;
	}
	std::printf( "listening %s:%u\n", address.c_str(), port );
	// Output to a pipe is buffered in full, so without the flush a program waiting for this line
	// would not see it.
	std::fflush( stdout );

	// the server's connections and their sockets; a round reads, answers and sends for each in turn
	mm::LobbyServer											   server;
	std::vector<std::pair<int, mm::LobbyServer::Connection *>> sockets;
	const auto												   end = std::chrono::steady_clock::now() + std::chrono::seconds( seconds );
	while ( seconds == 0 || std::chrono::steady_clock::now() < end ) {
		// Rebuilt each round: entry 0 is the listener and entry i + 1 belongs to sockets[i].
		std::vector<pollfd> polled = { { listener, POLLIN, 0 } };
		for ( const auto &[fd, c] : sockets ) {
			// A connection without room does not ask for POLLIN, or its unread bytes would wake
			// poll at once, round after round. Errors and hang-ups are reported even with no
			// events asked.
			const short events = static_cast<short>( ( server.Room( *c ) > 0 ? POLLIN : 0 ) | ( server.PendingSize( *c ) > 0 ? POLLOUT : 0 ) );
			polled.push_back( { fd, events, 0 } );
		}
		// Lines still waiting make the next round start at once; otherwise Think runs again after
		// 50 ms at the latest, which also bounds how late --seconds is noticed.
		poll( polled.data(), polled.size(), server.HasLines() ? 0 : 50 );
		const int64_t now = NowMs();
		for ( size_t i = 0; i < sockets.size(); i++ ) {
			auto &[fd, c] = sockets[i];
			if ( polled[i + 1].revents & ( POLLERR | POLLHUP | POLLNVAL ) ) {
				server.Lost( *c ); // reset: nothing more reaches it
				continue;
			}
			char buffer[4096];
			// Reads until the socket is empty or the server has no room; bytes left over stay in
			// the kernel.
			for ( size_t room; ( room = std::min( server.Room( *c ), sizeof( buffer ) ) ) > 0; ) {
				const ssize_t n = recv( fd, buffer, room, 0 );
				if ( n > 0 ) {
					server.Receive( *c, buffer, static_cast<size_t>( n ) );
					continue;
				}
				if ( n == 0 ) {
					server.Ended( *c );
				} else if ( errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR ) {
					server.Lost( *c );
				}
				break;
			}
		}
		if ( polled[0].revents & POLLIN ) {
			sockaddr_in from = {};
			socklen_t	length = sizeof( from );
			const int	fd = accept( listener, reinterpret_cast<sockaddr *>( &from ), &length );
			if ( fd >= 0 ) {
				// The read and send loops end on EAGAIN, so a blocking socket would stall all
				// clients here.
				fcntl( fd, F_SETFL, fcntl( fd, F_GETFL ) | O_NONBLOCK );
				// a fixed send buffer: what a client does not read is held, and capped, by the server
				const int sendBuffer = 65536;
				setsockopt( fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof( sendBuffer ) );
				// Appended after the read loop, because the new socket has no entry in this
				// round's polled list.
				sockets.emplace_back( fd, &server.Open( from.sin_addr.s_addr ) );
			}
		}
		server.Think( now );
		for ( auto &[fd, c] : sockets ) {
			while ( !c->dropped && server.PendingSize( *c ) > 0 ) {
				// MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that
				// would end the process. A partial send only advances the pending data.
				const ssize_t n = send( fd, server.Pending( *c ), server.PendingSize( *c ), MSG_NOSIGNAL );
				if ( n > 0 ) {
					server.Sent( *c, static_cast<size_t>( n ) );
					continue;
				}
				if ( n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR ) {
					server.Lost( *c );
				}
				break;
			}
		}
		for ( size_t i = 0; i < sockets.size(); ) {
			if ( server.Finished( *sockets[i].second, now ) ) {
				close( sockets[i].first );
				server.Remove( *sockets[i].second );
				// Erased last, since the pair holds the pointer Remove needs. The index stays, as
				// the next pair has moved into this place.
				sockets.erase( sockets.begin() + static_cast<std::ptrdiff_t>( i ) );
				continue;
			}
			i++;
		}
	}
	for ( const auto &[fd, c] : sockets ) {
		close( fd );
	}
	close( listener );
	return 0;
}
