// A lossy UDP relay between processes on 127.0.0.1, for the network tests.
//
//   udp_relay --count N --runner-port P --relay-port Q [--seed S] [--loss PCT] [--duplicate PCT] [--hold PCT]
//             [--hold-ms MIN MAX] [--seconds N]
//
// Process i listens on 127.0.0.1:P+i and is reached at the relay's 127.0.0.1:Q+i. A datagram that relay port i
// gets from process j goes on to process i from relay port j, so every process sees every other one at its relay
// port and answers through the relay. Each datagram is lost, sent twice or held back (MIN to MAX ms, default 10
// to 200) by a generator of --seed; a held one may overtake or be overtaken. Datagrams from elsewhere are
// dropped. Prints "relaying" on standard output once every port is bound, and its counts on standard error when it
// ends (after --seconds, or on SIGTERM or SIGINT).

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <queue>
#include <random>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t g_Stop = 0;

void OnSignal( int ) {
	g_Stop = 1;
}

struct Held {
	Clock::time_point	 due;
	uint64_t			 order;
	size_t				 from, to;
	std::vector<uint8_t> bytes;
	bool				 operator>( const Held &other ) const { return due != other.due ? due > other.due : order > other.order; }
};

struct Options {
	uint32_t count = 0, runnerPort = 0, relayPort = 0, seed = 1;
	uint32_t loss = 0, duplicate = 0, hold = 0, holdMin = 10, holdMax = 200, seconds = 0;
};

bool ReadNumber( const char *text, uint32_t limit, uint32_t &out ) {
	char *end = nullptr;
	errno = 0;
	const unsigned long v = std::strtoul( text, &end, 10 );
	if ( errno != 0 || end == text || *end != 0 || text[0] == '-' || v > limit ) {
		return false;
	}
	out = static_cast<uint32_t>( v );
	return true;
}

int Usage( const char *why ) {
	std::fprintf( stderr, "udp_relay: %s\nusage: udp_relay --count N --runner-port P --relay-port Q [--seed S] [--loss PCT] "
						  "[--duplicate PCT] [--hold PCT] [--hold-ms MIN MAX] [--seconds N]\n",
				  why );
	return 2;
}

sockaddr_in Loopback( uint32_t port ) {
	sockaddr_in a{};
	a.sin_family = AF_INET;
	a.sin_port = htons( static_cast<uint16_t>( port ) );
	a.sin_addr.s_addr = htonl( INADDR_LOOPBACK );
	return a;
}

} // namespace

int main( int argc, char **argv ) {
	Options o;
	for ( int i = 1; i < argc; i++ ) {
		const std::string arg = argv[i];
		const bool		  more = i + 1 < argc;
		uint32_t		 *field = nullptr;
		uint32_t		  limit = 100;
		if ( arg == "--count" ) {
			field = &o.count, limit = 64;
		} else if ( arg == "--runner-port" ) {
			field = &o.runnerPort, limit = 65535;
		} else if ( arg == "--relay-port" ) {
			field = &o.relayPort, limit = 65535;
		} else if ( arg == "--seed" ) {
			field = &o.seed, limit = 0xFFFFFFFFu;
		} else if ( arg == "--loss" ) {
			field = &o.loss;
		} else if ( arg == "--duplicate" ) {
			field = &o.duplicate;
		} else if ( arg == "--hold" ) {
			field = &o.hold;
		} else if ( arg == "--seconds" ) {
			field = &o.seconds, limit = 86400;
		} else if ( arg == "--hold-ms" ) {
			if ( i + 2 >= argc || !ReadNumber( argv[i + 1], 60000, o.holdMin ) || !ReadNumber( argv[i + 2], 60000, o.holdMax ) ||
				 o.holdMin > o.holdMax ) {
				return Usage( "--hold-ms takes MIN MAX, MIN at most MAX, at most 60000" );
			}
			i += 2;
			continue;
		} else {
			return Usage( ( "unknown option " + arg ).c_str() );
		}
		if ( !more || !ReadNumber( argv[i + 1], limit, *field ) ) {
			return Usage( ( arg + " takes a number up to " + std::to_string( limit ) ).c_str() );
		}
		i++;
	}
	if ( o.count < 2 || o.runnerPort == 0 || o.relayPort == 0 || o.runnerPort + o.count > 65536 || o.relayPort + o.count > 65536 ||
		 ( o.runnerPort < o.relayPort + o.count && o.relayPort < o.runnerPort + o.count ) ) {
		return Usage( "--count of 2 or more and two port ranges that do not overlap are needed" );
	}

	std::vector<int> sockets( o.count, -1 );
	for ( uint32_t i = 0; i < o.count; i++ ) {
		sockets[i] = socket( AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0 );
		const sockaddr_in a = Loopback( o.relayPort + i );
		if ( sockets[i] < 0 || bind( sockets[i], reinterpret_cast<const sockaddr *>( &a ), sizeof( a ) ) != 0 ) {
			std::fprintf( stderr, "udp_relay: cannot bind 127.0.0.1:%u: %s\n", o.relayPort + i, std::strerror( errno ) );
			return 1;
		}
	}
	std::signal( SIGTERM, OnSignal );
	std::signal( SIGINT, OnSignal );
	std::printf( "relaying\n" );
	std::fflush( stdout );

	std::mt19937													 random( o.seed );
	std::uniform_int_distribution<uint32_t>							 percent( 0, 99 );
	std::uniform_int_distribution<uint32_t>							 holdMs( o.holdMin, o.holdMax );
	std::priority_queue<Held, std::vector<Held>, std::greater<Held>> held;
	uint64_t														 order = 0;
	uint64_t														 received = 0, lost = 0, doubled = 0, heldBack = 0, foreign = 0;
	const Clock::time_point											 end = Clock::now() + std::chrono::seconds( o.seconds );
	std::vector<pollfd>												 fds( o.count );
	for ( uint32_t i = 0; i < o.count; i++ ) {
		fds[i] = pollfd{ sockets[i], POLLIN, 0 };
	}
	const auto forward = [&]( size_t from, size_t to, const uint8_t *bytes, size_t length ) {
		const sockaddr_in a = Loopback( o.runnerPort + static_cast<uint32_t>( to ) );
		// a process not up yet (or gone) just loses it
		sendto( sockets[from], bytes, length, 0, reinterpret_cast<const sockaddr *>( &a ), sizeof( a ) );
	};
	std::vector<uint8_t> buffer( 65536 );
	while ( g_Stop == 0 && ( o.seconds == 0 || Clock::now() < end ) ) {
		int wait = 100;
		if ( !held.empty() ) {
			const auto left = std::chrono::duration_cast<std::chrono::milliseconds>( held.top().due - Clock::now() ).count();
			wait = left < 0 ? 0 : ( left < wait ? static_cast<int>( left ) + 1 : wait );
		}
		if ( poll( fds.data(), fds.size(), wait ) < 0 && errno != EINTR ) {
			std::fprintf( stderr, "udp_relay: poll: %s\n", std::strerror( errno ) );
			return 1;
		}
		for ( uint32_t to = 0; to < o.count; to++ ) {
			if ( ( fds[to].revents & POLLIN ) == 0 ) {
				continue;
			}
			for ( ;; ) {
				sockaddr_in	  source{};
				socklen_t	  sourceLength = sizeof( source );
				const ssize_t n = recvfrom( sockets[to], buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr *>( &source ), &sourceLength );
				if ( n < 0 ) {
					break; // drained (or an error a datagram to a closed port left behind)
				}
				const uint32_t port = ntohs( source.sin_port );
				if ( source.sin_addr.s_addr != htonl( INADDR_LOOPBACK ) || port < o.runnerPort || port >= o.runnerPort + o.count ) {
					foreign++;
					continue;
				}
				received++;
				const size_t from = port - o.runnerPort;
				if ( percent( random ) < o.loss ) {
					lost++;
					continue;
				}
				const uint32_t copies = percent( random ) < o.duplicate ? 2u : 1u;
				doubled += copies - 1;
				for ( uint32_t c = 0; c < copies; c++ ) {
					if ( percent( random ) < o.hold ) {
						heldBack++;
						held.push( Held{ Clock::now() + std::chrono::milliseconds( holdMs( random ) ), order++, from, to,
										 std::vector<uint8_t>( buffer.begin(), buffer.begin() + n ) } );
					} else {
						forward( from, to, buffer.data(), static_cast<size_t>( n ) );
					}
				}
			}
		}
		while ( !held.empty() && held.top().due <= Clock::now() ) {
			const Held &h = held.top();
			forward( h.from, h.to, h.bytes.data(), h.bytes.size() );
			held.pop();
		}
	}
	std::fprintf( stderr, "udp_relay: %llu received, %llu lost, %llu duplicated, %llu held back, %llu from elsewhere\n",
				  static_cast<unsigned long long>( received ), static_cast<unsigned long long>( lost ),
				  static_cast<unsigned long long>( doubled ), static_cast<unsigned long long>( heldBack ),
				  static_cast<unsigned long long>( foreign ) );
	for ( const int s : sockets ) {
		close( s );
	}
	return 0;
}
