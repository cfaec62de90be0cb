/*
 * Builds repeatable scripts of lobby traffic and turns them into text. One builder returns the
 * events a player receives, the other the commands a player sends, and two writers join the lines
 * that mm::WriteEvent and mm::WriteCommand make, in vector order. No state is kept between calls,
 * so the same arguments give the same script. The order of the pushes is the order of the visit,
 * so a new step belongs where it would happen.
 */
#include "tools/LobbyEvents.h"

#include "platform/matchmaking/LobbyLines.h"

namespace {

// Sets the fields the samples share; callers fill value2 and the server record afterwards where an
// event needs them.
mm::event_t Event( int32_t slot, int32_t room, int32_t value, const std::string &name, const std::string &text = "" ) {
	mm::event_t e;
	e.slot = slot;
	e.room = room;
	e.value = value;
	e.name = name;
	e.text = text;
	return e;
}

} // namespace

std::vector<mm::event_t> SampleLobbyEvents( uint32_t games, uint32_t members ) {
	std::vector<mm::event_t> out;
	out.push_back( Event( mm::SLOT_NICK_RESULT, 0, 0, "" ) );
	out.push_back( Event( mm::SLOT_CONNECT_RESULT, 0, 1, "" ) );
	out.push_back( Event( mm::SLOT_JOIN_RESULT, 0, 0, "" ) );
	// The value wraps at 300 and value2 cycles through 0 to 3, so Member301 gets value 1 and
	// value2 1.
	for ( uint32_t i = 0; i < members; i++ ) {
		mm::event_t e = Event( mm::SLOT_PLAYER_LISTED, 0, static_cast<int32_t>( i % 300 ), "Member" + std::to_string( i ) );
		e.value2 = static_cast<int32_t>( i & 3 );
		out.push_back( e );
	}
	// Sent even when members is 0, so a script has at least this one listing event, with an empty
	// name.
	out.push_back( Event( mm::SLOT_PLAYER_LISTED, 0, 0, "" ) );
	out.push_back( Event( mm::SLOT_PLAYER_ENTERED, 0, 0, "Late" ) );
	out.push_back( Event( mm::SLOT_ROOM_MESSAGE, 0, 0, "Late", "%s%s%n hello" ) );
	out.push_back( Event( mm::SLOT_PRIVATE_MESSAGE, 0, 0, "Late", "a word alone" ) );
	out.push_back( Event( mm::SLOT_NICK_CHANGED, 0, 0, "Late", "Later" ) );
	for ( uint32_t i = 0; i < games; i++ ) {
		mm::event_t e = Event( mm::SLOT_SERVER_UPDATE, 0, 0, "" );
		e.server.id = i + 1;
		e.server.name = "Game " + std::to_string( i );
		e.server.publicAddress = 0x0A000000u + i;
		e.server.privateAddress = 0xC0A80000u + i;
		e.server.publicPort = 7175;
		e.server.ping = static_cast<int32_t>( i % 200 );
		e.server.keys = { { "numplayers", std::to_string( i % 8 ) }, { "maxplayers", "8" } };
		// The text ping goes into the keys alone; server.ping keeps its number. Game 17 meets both
		// this test and the next and so carries both extra keys.
		if ( i % 4 == 1 ) {
			e.server.keys.push_back( { "ping", "fast" } );
		}
		if ( i % 5 == 2 ) {
			e.server.keys.push_back( { "password", "1" } );
		}
		out.push_back( e );
	}
	// Repeats the last game with value 1 and its keys cut down to numplayers. Without the guard,
	// out.back() would be the nickname change when no games are listed.
	if ( games > 0 ) {
		mm::event_t update = out.back();
		update.value = 1;
		update.server.keys = { { "numplayers", "3" } };
		out.push_back( update );
	}
	out.push_back( Event( mm::SLOT_JOIN_RESULT, 2, 3, "" ) );
	out.push_back( Event( mm::SLOT_JOIN_RESULT, 2, 0, "" ) );
	out.push_back( Event( mm::SLOT_PLAYER_LEFT, 2, 0, "Later" ) );
	out.push_back( Event( mm::SLOT_GAME_LAUNCHED, 2, 0, "" ) );
	out.push_back( Event( mm::SLOT_DISCONNECTED, 0, 0, "" ) );
	return out;
}

std::string WriteLobbyEvents( const std::vector<mm::event_t> &events ) {
	std::string out;
	for ( const mm::event_t &e : events ) {
		out += mm::WriteEvent( e );
	}
	return out;
}

std::vector<mm::command_t> SampleLobbyCommands( const std::string &nickname, bool host ) {
	// The separator is a string of its own because a hex escape takes in the hex digits after it:
	// "\x1e0" would not be the separator and a 0.
	const std::string		   rs = "\x1e"; // the match listing's separator
	// Five fields, each closed by the separator, so the later listing command can append "2" as a
	// sixth. A nickname that held the separator would shift the fields after it.
	const std::string		   listing = "1" + rs + nickname + rs + "Highlands.stv" + rs + "0" + rs + "1" + rs;
	std::vector<mm::command_t> out = {
		{ "hello", { "stvl", "9001", "167772161" } },
		{ "nick", { nickname } },
		{ "title", {} },
		{ "say", { "0", "hello from " + nickname } },
		{ "list", {} },
		{ "groups", {} },
	};
	if ( host ) {
		out.push_back( { "host", { nickname + "'s game", "4", "", listing, "7175" } } );
		out.push_back( { "listing", { listing + "2" } } );
		out.push_back( { "say", { "2", "waiting" } } );
		out.push_back( { "launch", {} } );
	} else {
		out.push_back( { "join", { "1", "" } } );
		out.push_back( { "say", { "2", "ready" } } );
	}
	out.push_back( { "tell", { "Ann", "a word alone" } } );
	out.push_back( { "rename", { nickname + "2" } } );
	out.push_back( { "players", { "2" } } );
	out.push_back( { "leave", { "2" } } );
	out.push_back( { "bye", {} } );
	return out;
}

std::string WriteLobbyCommands( const std::vector<mm::command_t> &commands ) {
	std::string out;
	for ( const mm::command_t &c : commands ) {
		out += mm::WriteCommand( c );
	}
	return out;
}
