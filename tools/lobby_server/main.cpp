// The lobby server: the matchmaking kit's lobby over TCP (docs/matchmaking.md).
//
//   lobby_server [--address a.b.c.d] [--port N] [--seconds N]
//
// Listens on 127.0.0.1:28900 unless told otherwise; --seconds ends it after that long (0, the default: never).
// Prints "listening <address>:<port>" on standard output once it accepts connections.

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/matchmaking/LobbyLines.h"
#include "platform/matchmaking/MemoryLobby.h"

namespace {

struct Connection {
	int						 fd = -1;
	uint32_t				 publicAddress = 0;
	std::string				 input;
	std::string				 output;
	std::unique_ptr<mm::Kit> kit;
	bool					 closing = false;
};

void OnEvent( const mm::event_t &event, void *user ) {
	static_cast<Connection *>( user )->output += mm::WriteEvent( event );
}

void TakeLine( mm::MemoryLobby &lobby, Connection &c, const std::string &line ) {
	mm::command_t command;
	if ( !mm::ReadCommand( line, command ) ) {
		return;
	}
	if ( command.verb == "hello" ) {
		int64_t privateAddress = 0;
		if ( c.kit == nullptr && mm::ReadNumber( command.args[2], 0, UINT32_MAX, privateAddress ) ) {
			mm::callbacks_t callbacks;
			for ( mm::callback_t &slot : callbacks.slots ) {
				slot = OnEvent;
			}
			callbacks.user = &c;
			c.kit = lobby.CreateKit( callbacks, c.publicAddress, static_cast<uint32_t>( privateAddress ) );
			c.output += mm::JoinLine( { "W", std::to_string( c.publicAddress ) } );
		}
		return;
	}
	if ( c.kit == nullptr ) {
		return;
	}
	mm::ApplyCommand( *c.kit, command );
	if ( command.verb == "bye" ) {
		c.closing = true;
	}
}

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
	setsockopt( listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof( yes ) );
	if ( listener < 0 || bind( listener, reinterpret_cast<const sockaddr *>( &at ), sizeof( at ) ) != 0 || listen( listener, 16 ) != 0 ) {
		std::fprintf( stderr, "lobby_server: cannot listen on %s:%u: %s\n", address.c_str(), port, std::strerror( errno ) );
		return 1;
	}
	std::printf( "listening %s:%u\n", address.c_str(), port );
	std::fflush( stdout );

	mm::MemoryLobby							 lobby;
	std::vector<std::unique_ptr<Connection>> connections;
	const auto								 end = std::chrono::steady_clock::now() + std::chrono::seconds( seconds );
	while ( seconds == 0 || std::chrono::steady_clock::now() < end ) {
		std::vector<pollfd> polled = { { listener, POLLIN, 0 } };
		for ( const auto &c : connections ) {
			polled.push_back( { c->fd, static_cast<short>( POLLIN | ( c->output.empty() ? 0 : POLLOUT ) ), 0 } );
		}
		poll( polled.data(), polled.size(), 50 );
		if ( polled[0].revents & POLLIN ) {
			sockaddr_in from = {};
			socklen_t	length = sizeof( from );
			const int	fd = accept( listener, reinterpret_cast<sockaddr *>( &from ), &length );
			if ( fd >= 0 ) {
				fcntl( fd, F_SETFL, fcntl( fd, F_GETFL ) | O_NONBLOCK );
				auto c = std::make_unique<Connection>();
				c->fd = fd;
				c->publicAddress = from.sin_addr.s_addr;
				connections.push_back( std::move( c ) );
			}
		}
		for ( auto &c : connections ) {
			char buffer[4096];
			for ( ;; ) {
				const ssize_t n = recv( c->fd, buffer, sizeof( buffer ), 0 );
				if ( n > 0 ) {
					c->input.append( buffer, static_cast<size_t>( n ) );
					continue;
				}
				if ( n == 0 || ( errno != EAGAIN && errno != EWOULDBLOCK ) ) {
					c->closing = true;
				}
				break;
			}
			for ( size_t at; ( at = c->input.find( '\n' ) ) != std::string::npos; ) {
				const std::string line = c->input.substr( 0, at );
				c->input.erase( 0, at + 1 );
				TakeLine( lobby, *c, line );
			}
			if ( c->input.size() > mm::MAX_LINE ) {
				c->closing = true; // a line without end
			}
		}
		// every kit's answers, then what they caused for the others
		for ( int round = 0; round < 2; round++ ) {
			for ( auto &c : connections ) {
				if ( c->kit != nullptr ) {
					c->kit->Think();
				}
			}
		}
		for ( auto &c : connections ) {
			while ( !c->output.empty() ) {
				const ssize_t n = send( c->fd, c->output.data(), c->output.size(), MSG_NOSIGNAL );
				if ( n <= 0 ) {
					if ( n < 0 && errno != EAGAIN && errno != EWOULDBLOCK ) {
						c->closing = true;
					}
					break;
				}
				c->output.erase( 0, static_cast<size_t>( n ) );
			}
		}
		for ( size_t i = 0; i < connections.size(); ) {
			if ( connections[i]->closing && ( connections[i]->output.empty() || connections[i]->kit == nullptr ) ) {
				connections[i]->kit.reset();
				close( connections[i]->fd );
				connections.erase( connections.begin() + static_cast<std::ptrdiff_t>( i ) );
				continue;
			}
			i++;
		}
	}
	connections.clear();
	close( listener );
	return 0;
}
