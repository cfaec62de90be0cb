// The lobby server's connection handling: four connections of one server (platform/matchmaking/LobbyServer.h) opened,
// fed, read from, ended, reset and timed by the input's records, as the server process moves their sockets' bytes.
// A record is a byte (bits 0-1 the connection, bits 2-4 the action) and the action's bytes:
//   0 open, 1 bytes (a length byte, then as many bytes; what the connection may not send now is left out),
//   2 a round after the time a byte gives in 50 ms steps, 3 all its output sent, 4 some of it (a byte: 64-byte steps),
//   5 its stream ended, 6 reset, 7 a line (a length byte, then the line's bytes, then its end).
// Finished connections are removed after each round. No connection holds more than its limits, and the lobby stays
// sound: every listed game's host is in its room, no two connected players share a nickname.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/matchmaking/LobbyServer.h"

namespace {

void Check( const mm::LobbyServer &server ) {
	for ( const auto &c : server.Connections() ) {
		if ( c->input.Unread() > mm::LobbyServer::MAX_UNREAD ||
			 server.PendingSize( *c ) > mm::LobbyServer::MAX_HELD_OUTPUT + 2 * mm::MAX_LINE ) {
			std::abort();
		}
	}
	if ( !server.Lobby().CheckState() ) {
		std::abort();
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	mm::LobbyServer				 server;
	mm::LobbyServer::Connection *slots[4] = {};
	int64_t						 now = 0;
	size_t						 at = 0;
	const auto					 next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
	while ( at < size ) {
		const uint8_t				 op = next();
		const int					 slot = op & 3;
		mm::LobbyServer::Connection *c = slots[slot];
		switch ( ( op >> 2 ) & 7 ) {
			case 0:
				if ( c == nullptr ) {
					slots[slot] = &server.Open( 0x0100007Fu + ( static_cast<uint32_t>( slot ) << 24 ) );
				}
				break;
			case 1:
			case 7: {
				const size_t length = std::min<size_t>( next(), size - at );
				std::string	 bytes( reinterpret_cast<const char *>( data ) + at, length );
				at += length;
				if ( ( ( op >> 2 ) & 7 ) == 7 ) {
					bytes += '\n';
				}
				if ( c != nullptr ) {
					server.Receive( *c, bytes.data(), std::min( bytes.size(), server.Room( *c ) ) );
				}
				break;
			}
			case 2:
				now += 50 * static_cast<int64_t>( next() );
				server.Think( now );
				Check( server );
				for ( mm::LobbyServer::Connection *&s : slots ) {
					if ( s != nullptr && server.Finished( *s, now ) ) {
						server.Remove( *s );
						s = nullptr;
					}
				}
				break;
			case 3:
				if ( c != nullptr ) {
					server.Sent( *c, server.PendingSize( *c ) );
				}
				break;
			case 4: {
				const size_t n = 64 * static_cast<size_t>( next() );
				if ( c != nullptr ) {
					if ( std::memchr( server.Pending( *c ), 0, std::min( n, server.PendingSize( *c ) ) ) != nullptr ) {
						std::abort(); // output is text lines
					}
					server.Sent( *c, n );
				}
				break;
			}
			case 5:
				if ( c != nullptr ) {
					server.Ended( *c );
				}
				break;
			case 6:
				if ( c != nullptr ) {
					server.Lost( *c );
				}
				break;
		}
	}
	server.Think( now );
	Check( server );
	return 0;
}
