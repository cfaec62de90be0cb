/*
 * Converts between lobby protocol lines and the command_t and event_t structures, and runs
 * commands on a Kit. Incoming bytes go through LineReader, whose lines ReadCommand or ReadEvent
 * split with SplitLine and check; outgoing lines are built as field lists and go through JoinLine.
 * Writers and readers share a fixed field order, so WriteEvent and ReadEvent have to change
 * together, as do VERBS and ApplyCommand. LineReader alone keeps state between calls.
 */
#include "platform/matchmaking/LobbyLines.h"

#include <cstring>

namespace mm {

namespace {

// Verbs and their argument counts.
struct verb_t {
	const char *name;
	size_t		args;
};
// ApplyCommand indexes args without checking their number, relying on ReadCommand having compared
// it with this table.
const verb_t VERBS[] = {
	{ "hello", 3 },	  // game, version, private address
	{ "nick", 1 },	  // connect with the nickname
	{ "rename", 1 },  // change the nickname
	{ "bye", 0 },	  // disconnect
	{ "title", 0 },	  // join the title room
	{ "host", 5 },	  // name, maximum players, password, listing, game port
	{ "join", 2 },	  // server id, password
	{ "leave", 1 },	  // room
	{ "say", 2 },	  // room, text
	{ "tell", 2 },	  // nickname, text
	{ "list", 0 },	  // the hosted games
	{ "groups", 0 },  // the group rooms
	{ "players", 1 }, // room
	{ "launch", 0 },  // the hosted game starts
	{ "listing", 1 }, // the hosted game's listing text
};

// slot room value value2 name text | server: id name public port private flags ping keyCount {key value}
constexpr size_t EVENT_FIELDS = 1 + 6 + 8;

} // namespace

// A line with n tabs gives n + 1 fields, so an empty line is one empty field. On false, fields may
// hold the part split so far.
bool SplitLine( const std::string &line, std::vector<std::string> &fields ) {
	fields.clear();
	if ( line.size() > MAX_LINE ) {
		return false;
	}
	std::string field;
	for ( const char c : line ) {
		// Byte 30 is the one control character besides tab that is let through; bytes from 0x80 up
		// pass too.
		const unsigned char u = static_cast<unsigned char>( c );
		if ( c == '\t' ) {
			fields.push_back( field );
			field.clear();
		} else if ( ( u < 0x20 && u != 30 ) || u == 0x7F ) {
			return false;
		} else {
			field += c;
		}
	}
	fields.push_back( field );
	return true;
}

std::string JoinLine( const std::vector<std::string> &fields ) {
	std::string line;
	for ( size_t i = 0; i < fields.size(); i++ ) {
		line += ( i != 0 ? "\t" : "" ) + CleanText( fields[i], MAX_TEXT );
	}
	// The limit leaves out the newline, matching SplitLine; a longer line loses its tail, and with
	// it perhaps whole fields.
	if ( line.size() > MAX_LINE ) {
		line.resize( MAX_LINE );
	}
	return line + "\n";
}

bool ReadNumber( const std::string &text, int64_t low, int64_t high, int64_t &out ) {
	// Eleven characters hold -2147483648 and 4294967295, the widest values read here, and 11
	// digits can't overflow int64_t. Leading zeros pass: 007 is 7. out is written only on success.
	if ( text.empty() || text.size() > 11 ) {
		return false;
	}
	size_t	i = text[0] == '-' ? 1u : 0u;
	int64_t v = 0;
	if ( i == text.size() ) {
		return false;
	}
	for ( ; i < text.size(); i++ ) {
		if ( text[i] < '0' || text[i] > '9' ) {
			return false;
		}
		v = v * 10 + ( text[i] - '0' );
	}
	v = text[0] == '-' ? -v : v;
	if ( v < low || v > high ) {
		return false;
	}
	out = v;
	return true;
}

std::string WriteEvent( const event_t &e ) {
	std::vector<std::string> f = { "E",
								   std::to_string( e.slot ),
								   std::to_string( e.room ),
								   std::to_string( e.value ),
								   std::to_string( e.value2 ),
								   e.name,
								   e.text,
								   std::to_string( e.server.id ),
								   e.server.name,
								   std::to_string( e.server.publicAddress ),
								   std::to_string( e.server.publicPort ),
								   std::to_string( e.server.privateAddress ),
								   std::to_string( e.server.flags ),
								   std::to_string( e.server.ping ) };
	// Keys past MAX_SERVER_KEYS are left off and the count written is the reduced one, since
	// ReadEvent refuses a line whose count and length disagree.
	const size_t			 keys = e.server.keys.size() < MAX_SERVER_KEYS ? e.server.keys.size() : MAX_SERVER_KEYS;
	f.push_back( std::to_string( keys ) );
	for ( size_t k = 0; k < keys; k++ ) {
		f.push_back( e.server.keys[k].first );
		f.push_back( e.server.keys[k].second );
	}
	return JoinLine( f );
}

bool ReadEvent( const std::string &line, event_t &out ) {
	std::vector<std::string> f;
	if ( !SplitLine( line, f ) || f.size() < EVENT_FIELDS || f[0] != "E" ) {
		return false;
	}
	int64_t slot, room, value, value2, id, pub, port, priv, flags, ping, keys;
	// The number of keys is bounded before it is used for the length: 2 keys need exactly 15 + 2 *
	// 2 = 19 fields, and 18 or 20 refuse the line.
	if ( !ReadNumber( f[1], 0, CALLBACK_SLOTS - 1, slot ) || !ReadNumber( f[2], 0, 2, room ) ||
		 !ReadNumber( f[3], INT32_MIN, INT32_MAX, value ) || !ReadNumber( f[4], INT32_MIN, INT32_MAX, value2 ) ||
		 !ReadNumber( f[7], 0, UINT32_MAX, id ) || !ReadNumber( f[9], 0, UINT32_MAX, pub ) || !ReadNumber( f[10], 0, 65535, port ) ||
		 !ReadNumber( f[11], 0, UINT32_MAX, priv ) || !ReadNumber( f[12], 0, 255, flags ) ||
		 !ReadNumber( f[13], -1, INT32_MAX, ping ) || !ReadNumber( f[14], 0, MAX_SERVER_KEYS, keys ) ||
		 f.size() != EVENT_FIELDS + 2 * static_cast<size_t>( keys ) ) {
		return false;
	}
	event_t e;
	e.slot = static_cast<int32_t>( slot );
	e.room = static_cast<int32_t>( room );
	e.value = static_cast<int32_t>( value );
	e.value2 = static_cast<int32_t>( value2 );
	e.name = CleanText( f[5], MAX_NICKNAME );
	e.text = CleanText( f[6], MAX_TEXT );
	e.server.id = static_cast<uint32_t>( id );
	e.server.name = CleanText( f[8], MAX_TEXT );
	e.server.publicAddress = static_cast<uint32_t>( pub );
	e.server.publicPort = static_cast<uint16_t>( port );
	e.server.privateAddress = static_cast<uint32_t>( priv );
	e.server.flags = static_cast<uint8_t>( flags );
	e.server.ping = static_cast<int32_t>( ping );
	for ( size_t k = 0; k < static_cast<size_t>( keys ); k++ ) {
		e.server.keys.emplace_back( CleanText( f[EVENT_FIELDS + 2 * k], MAX_TEXT ), CleanText( f[EVENT_FIELDS + 2 * k + 1], MAX_TEXT ) );
	}
	out = e;
	return true;
}

std::string WriteCommand( const command_t &c ) {
	std::vector<std::string> f = { "C", c.verb };
	f.insert( f.end(), c.args.begin(), c.args.end() );
	return JoinLine( f );
}

// Checks only the verb and its argument count: say needs 4 fields, the C, the verb and 2
// arguments. Argument values are left to ApplyCommand, and out is untouched on refusal.
bool ReadCommand( const std::string &line, command_t &out ) {
	std::vector<std::string> f;
	if ( !SplitLine( line, f ) || f.size() < 2 || f[0] != "C" ) {
		return false;
	}
	for ( const verb_t &v : VERBS ) {
		if ( f[1] == v.name ) {
			if ( f.size() != 2 + v.args ) {
				return false;
			}
			out.verb = f[1];
			out.args.assign( f.begin() + 2, f.end() );
			return true;
		}
	}
	return false;
}

// The command has to come from ReadCommand, or args may be too short. True means the call was
// made, not that the lobby granted it; numbers are checked before the kit is called. hello falls
// to the last branch and gives false, as LobbyServer handles it itself.
bool ApplyCommand( Kit &kit, const command_t &c ) {
	const std::vector<std::string> &a = c.args;
	int64_t							n = 0, m = 0;
	if ( c.verb == "nick" ) {
		kit.SetUpTitle( "stvl", "9001" );
		kit.Connect( a[0] );
	} else if ( c.verb == "rename" ) {
		kit.ChangeNickname( a[0] );
	} else if ( c.verb == "bye" ) {
		kit.Disconnect();
	} else if ( c.verb == "title" ) {
		kit.JoinTitleRoom();
	} else if ( c.verb == "host" ) {
		if ( !ReadNumber( a[1], 1, 8, n ) || !ReadNumber( a[4], 1, 65535, m ) ) {
			return false;
		}
		kit.CreateStagingRoom( a[0], static_cast<int32_t>( n ), a[2], a[3], static_cast<uint16_t>( m ) );
	} else if ( c.verb == "join" ) {
		if ( !ReadNumber( a[0], 0, UINT32_MAX, n ) ) {
			return false;
		}
		kit.JoinStagingRoom( static_cast<uint32_t>( n ), a[1] );
	} else if ( c.verb == "leave" || c.verb == "players" ) {
		if ( !ReadNumber( a[0], 0, 2, n ) ) {
			return false;
		}
		if ( c.verb == "leave" ) {
			kit.LeaveRoom( static_cast<int32_t>( n ), std::string() );
		} else {
			kit.EnumeratePlayers( static_cast<int32_t>( n ) );
		}
	} else if ( c.verb == "say" ) {
		if ( !ReadNumber( a[0], 0, 2, n ) ) {
			return false;
		}
		kit.SendRoomMessage( static_cast<int32_t>( n ), a[1] );
	} else if ( c.verb == "tell" ) {
		kit.SendPrivateMessage( a[0], a[1] );
	} else if ( c.verb == "list" ) {
		kit.ListServers();
	} else if ( c.verb == "groups" ) {
		kit.ListGroupRooms();
	} else if ( c.verb == "launch" ) {
		kit.Launch();
	} else if ( c.verb == "listing" ) {
		kit.UpdateListing( a[0] );
	} else {
		return false;
	}
	return true;
}

/*
================
LineReader
================
*/
void LineReader::Append( const char *bytes, size_t size ) {
	// what was handed out goes once it is most of the buffer: every byte is moved a bounded number of times
	if ( at > 0 && at >= data.size() - at ) {
		data.erase( 0, at );
		at = 0;
	}
	data.append( bytes, size );
}

// The search resumes after the bytes already scanned, so a line arriving in small pieces isn't
// searched from its start each time.
bool LineReader::Next( std::string &line ) {
	for ( ;; ) {
		const size_t end = data.find( '\n', at + scanned );
		if ( end == std::string::npos ) {
			scanned = data.size() - at;
			// An unfinished line over the limit is dropped at once to bound memory, and skipping
			// remembers that its rest is still to come. After 3000 bytes without an end, a
			// following "xyz", newline, "bye", newline loses xyz and yields bye.
			if ( scanned > MAX_LINE ) {
				overlong = true;
				skipping = true;
				at = data.size();
				scanned = 0;
			}
			return false;
		}
		const size_t start = at;
		at = end + 1;
		scanned = 0;
		// Also catches a long line that came whole; one of exactly MAX_LINE bytes passes.
		if ( skipping || end - start > MAX_LINE ) {
			overlong = true;
			skipping = false;
			continue;
		}
		line.assign( data, start, end - start );
		return true;
	}
}

} // namespace mm
