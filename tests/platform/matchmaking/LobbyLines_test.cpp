// The lobby server's lines: events and commands round-trip, and a bad line is refused whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/matchmaking/LobbyLines.h"

namespace {

// Fills fields with distinct values, including a negative one, so that a swapped or lost field
// shows after a round trip.
mm::event_t Listed() {
	mm::event_t e;
	e.slot = mm::SLOT_SERVER_UPDATE;
	e.room = 2;
	e.value = 1;
	e.value2 = -3;
	e.name = "Ann";
	e.text = "text";
	e.server.id = 42;
	e.server.name = "Friday";
	e.server.publicAddress = 0x0100007Fu;
	e.server.publicPort = 7175;
	e.server.privateAddress = 0x0200000Au;
	e.server.flags = 2;
	e.server.ping = 17;
	// The literal is split because F is a hex digit: joined, \x1eF would be read as one escape.
	e.server.keys = { { "listing", "1\x1e"
								   "Friday\x1e" },
					  { "maxplayers", "4" } };
	return e;
}

// Drops the final line break, since the Read functions take a line without it.
std::string Body( const std::string &line ) { return line.substr( 0, line.size() - 1 ); }

TEST( LobbyLinesTest, EventsAndCommandsRoundTrip ) {
	const mm::event_t sent = Listed();
	mm::event_t		  got;
	ASSERT_TRUE( mm::ReadEvent( Body( mm::WriteEvent( sent ) ), got ) );
	EXPECT_EQ( got.slot, sent.slot );
	EXPECT_EQ( got.value2, -3 );
	EXPECT_EQ( got.name, "Ann" );
	EXPECT_EQ( got.server.publicPort, 7175 );
	EXPECT_EQ( got.server.keys, sent.server.keys ) << "the listing keeps its byte-30 separators";

	mm::command_t command;
	ASSERT_TRUE( mm::ReadCommand( Body( mm::WriteCommand( { "join", { "42", "pw" } } ) ), command ) );
	EXPECT_EQ( command.verb, "join" );
	EXPECT_EQ( command.args, ( std::vector<std::string>{ "42", "pw" } ) );
	// a tab or line break inside a text cannot split the line
	ASSERT_TRUE( mm::ReadCommand( Body( mm::WriteCommand( { "say", { "0", "a\tb\nc" } } ) ), command ) );
	// Tab and line break are removed, not escaped, so the text comes back shorter than it was
	// sent.
	EXPECT_EQ( command.args[1], "abc" );
}

TEST( LobbyLinesTest, BadLinesAreRefusedWhole ) {
	const std::string good = Body( mm::WriteEvent( Listed() ) );
	mm::event_t		  e;
	ASSERT_TRUE( mm::ReadEvent( good, e ) );
	struct Case {
		const char *what;
		std::string line;
	};
	// Cutting at the last tab removes the "4" and leaves the key maxplayers without a value.
	std::string noKeys = good.substr( 0, good.rfind( '\t' ) );
	std::string outOfRange = good;
	// Index 2 follows "E" and a tab. Replacing two characters relies on the sample's slot having
	// two digits; with one, the next tab would go too.
	outOfRange.replace( 2, 2, "27" ); // slot 27: there are 27 slots, 0 to 26
	// The handwritten lines each spoil one field of the valid line read after the loop. Their last
	// field is the key count, so a 1 with nothing behind it promises a key that never comes.
	const Case cases[] = {
		{ "empty", "" },
		{ "not an event", "X" + good.substr( 1 ) },
		{ "a key's value missing", noKeys },
		{ "a slot out of range", outOfRange },
		{ "a control character", good + "\x01" },
		{ "too long", good + std::string( mm::MAX_LINE, 'a' ) },
		{ "a number with a sign", "E\t+1\t0\t0\t0\t\t\t0\t\t0\t0\t0\t0\t0\t0" },
		{ "a room out of range", "E\t1\t3\t0\t0\t\t\t0\t\t0\t0\t0\t0\t0\t0" },
		{ "more keys than held", "E\t1\t0\t0\t0\t\t\t0\t\t0\t0\t0\t0\t0\t1" },
		{ "too many keys", "E\t1\t0\t0\t0\t\t\t0\t\t0\t0\t0\t0\t0\t9" },
		{ "a port out of range", "E\t1\t0\t0\t0\t\t\t0\t\t0\t65536\t0\t0\t0\t0" },
	};
	for ( const Case &c : cases ) {
		EXPECT_FALSE( mm::ReadEvent( c.line, e ) ) << c.what;
	}
	EXPECT_TRUE( mm::ReadEvent( "E\t1\t0\t0\t0\t\t\t0\t\t0\t0\t0\t0\t0\t0", e ) );

	mm::command_t command;
	// join needs exactly two arguments and list none; the tab after list already counts as an
	// empty argument.
	for ( const char *line : { "C\tjoin\t1", "C\tjoin\t1\t2\t3", "C\tunknown", "C", "E\tlist", "C\tlist\t" } ) {
		EXPECT_FALSE( mm::ReadCommand( line, command ) ) << line;
	}
	EXPECT_TRUE( mm::ReadCommand( "C\tlist", command ) );
}

TEST( LobbyLinesTest, TheLineReaderGivesTheSameLinesInAnyPiecesAndDropsALongLineToItsEnd ) {
	// A line of exactly MAX_LINE characters is still accepted.
	const std::string longest( mm::MAX_LINE, 'm' );
	// a line too long whose tail would read as a line of its own, then lines on either side of the limit
	const std::string stream = "C\tlist\n\nfirst\n" + std::string( mm::MAX_LINE + 5, 'y' ) + "C\tlist\n" + longest + "\n" +
							   std::string( 3 * mm::MAX_LINE, 'z' ) + "\nlast\nno end";
	const std::vector<std::string> expected = { "C\tlist", "", "first", longest, "last" };
	for ( size_t piece : { size_t( 1 ), size_t( 7 ), size_t( mm::MAX_LINE + 1 ), stream.size() } ) {
		mm::LineReader			 reader;
		std::vector<std::string> lines;
		std::string				 line;
		for ( size_t at = 0; at < stream.size(); at += piece ) {
			reader.Append( stream.data() + at, std::min( piece, stream.size() - at ) );
			// Draining after each piece is what keeps the unread bytes within the bound checked
			// below.
			while ( reader.Next( line ) ) {
				lines.push_back( line );
			}
			EXPECT_LE( reader.Unread(), mm::MAX_LINE + piece ) << "pieces of " << piece;
		}
		EXPECT_EQ( lines, expected ) << "pieces of " << piece;
		// The flag stays set although the good line "last" followed the dropped ones.
		EXPECT_TRUE( reader.Overlong() );
		EXPECT_EQ( reader.Unread(), 6u ) << "the unended line waits";
	}
	mm::LineReader fine;
	fine.Append( "a\nb", 3 );
	std::string line;
	EXPECT_TRUE( fine.Next( line ) && line == "a" );
	// The unended "b" is held back, and waiting for its line break does not count as overlong.
	EXPECT_FALSE( fine.Next( line ) || fine.Overlong() );
}

} // namespace
