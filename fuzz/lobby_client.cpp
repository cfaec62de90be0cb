// The game's lobby client's receive loop: the input is what a lobby server sends a kit (platform/matchmaking/
// TcpLobbyClient.h) after its welcome, written into a socket pair a piece at a time while the kit thinks; with the
// first byte odd the server's end closes after it. Every event delivered is within its ranges, a frame takes a
// bounded number of lines, and a closed server ends the kit's connection.

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/matchmaking/LobbyLines.h"
#include "platform/matchmaking/TcpLobbyClient.h"

namespace {

size_t s_Events = 0;

void OnEvent( const mm::event_t &e, void * ) {
	if ( e.slot < 0 || e.slot >= mm::CALLBACK_SLOTS || e.room < 0 || e.room > 2 || e.name.size() > mm::MAX_NICKNAME ||
		 e.text.size() > mm::MAX_TEXT || e.server.keys.size() > mm::MAX_SERVER_KEYS ) {
		std::abort();
	}
	s_Events++;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	if ( size == 0 ) {
		return 0;
	}
	int ends[2];
	if ( socketpair( AF_UNIX, SOCK_STREAM, 0, ends ) != 0 ) {
		return 0;
	}
	fcntl( ends[1], F_SETFL, fcntl( ends[1], F_GETFL ) | O_NONBLOCK );
	const std::string welcome = mm::JoinLine( { "W", "16777343" } );
	if ( write( ends[1], welcome.data(), welcome.size() ) != static_cast<ssize_t>( welcome.size() ) ) {
		std::abort();
	}
	mm::callbacks_t callbacks;
	for ( mm::callback_t &slot : callbacks.slots ) {
		slot = OnEvent;
	}
	std::unique_ptr<mm::Kit> kit = mm::OpenLobbyKit( ends[0], callbacks, 0x0100000Au );
	if ( kit == nullptr || kit->GetPublicAddress() != 0x0100007Fu ) {
		std::abort();
	}
	kit->Connect( "Fuzz" );
	// lines a frame: the budget's bytes and the part of a line left from the frame before, at two bytes a line
	const size_t most = ( mm::LOBBY_RECEIVE_BUDGET + mm::MAX_LINE ) / 2 + 1;
	char		 drain[4096];
	for ( size_t at = 1; at < size; ) {
		const ssize_t n = write( ends[1], data + at, std::min<size_t>( size - at, 1 + data[at] * 16u ) );
		at += n > 0 ? static_cast<size_t>( n ) : 0;
		s_Events = 0;
		kit->Think();
		if ( s_Events > most ) {
			std::abort();
		}
		while ( read( ends[1], drain, sizeof( drain ) ) > 0 ) {
		}
	}
	if ( data[0] & 1 ) {
		close( ends[1] );
		ends[1] = -1;
	}
	for ( int frame = 0; frame < 64; frame++ ) {
		kit->Think();
	}
	if ( ends[1] < 0 && kit->IsConnected() ) {
		std::abort(); // the server's end closed
	}
	kit.reset();
	if ( ends[1] >= 0 ) {
		close( ends[1] );
	}
	return 0;
}
