// Lobby server lines: each line of the input (split at "\n") is read as an event, as a client would, and as a
// command that the server applies to one of two kits in an in-memory lobby (the line's first byte picks which).
// An event read back from its own writing is the same; the lobby's answers are delivered each line.

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/matchmaking/LobbyLines.h"
#include "platform/matchmaking/MemoryLobby.h"

namespace {

void Ignore( const mm::event_t &, void * ) {}

bool SameEvent( const mm::event_t &a, const mm::event_t &b ) {
	return a.slot == b.slot && a.room == b.room && a.value == b.value && a.value2 == b.value2 && a.name == b.name &&
		   a.text == b.text && a.server.id == b.server.id && a.server.name == b.server.name &&
		   a.server.publicAddress == b.server.publicAddress && a.server.publicPort == b.server.publicPort &&
		   a.server.privateAddress == b.server.privateAddress && a.server.flags == b.server.flags &&
		   a.server.ping == b.server.ping && a.server.keys == b.server.keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	const std::string input( reinterpret_cast<const char *>( data ), size );
	mm::MemoryLobby	  lobby;
	mm::callbacks_t	  callbacks;
	for ( mm::callback_t &slot : callbacks.slots ) {
		slot = Ignore;
	}
	std::unique_ptr<mm::Kit> kits[2] = { lobby.CreateKit( callbacks, 0x0100007Fu, 0x0200000Au ),
										 lobby.CreateKit( callbacks, 0x0100007Fu, 0x0300000Au ) };
	size_t					 at = 0;
	while ( at <= input.size() ) {
		size_t end = input.find( '\n', at );
		end = end == std::string::npos ? input.size() : end;
		const std::string line = input.substr( at, end - at );
		at = end + 1;

		mm::event_t event;
		if ( mm::ReadEvent( line, event ) ) {
			mm::event_t again;
			if ( !mm::ReadEvent( mm::WriteEvent( event ).substr( 0, mm::WriteEvent( event ).size() - 1 ), again ) ||
				 !SameEvent( event, again ) ) {
				std::abort();
			}
		}
		mm::command_t command;
		if ( mm::ReadCommand( line, command ) ) {
			mm::ApplyCommand( *kits[line.empty() ? 0 : static_cast<unsigned char>( line[0] ) % 2], command );
		}
		kits[0]->Think();
		kits[1]->Think();
	}
	return 0;
}
