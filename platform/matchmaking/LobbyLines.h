#ifndef PLATFORM_MATCHMAKING_LOBBYLINES_H
#define PLATFORM_MATCHMAKING_LOBBYLINES_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/matchmaking/Matchmaking.h"

/*
===============================================================================

	Lobby lines

	The lobby server's protocol (docs/matchmaking.md): text lines of at most
	MAX_LINE bytes ending in "\n", fields separated by tabs. A client sends
	commands ("C", verb, arguments), the server answers with events ("E",
	then the fields of an event_t). Readers check every field: a line too
	long, with a control character, a missing field or a number out of range
	is refused whole.

===============================================================================
*/

namespace mm {

constexpr uint32_t MAX_LINE = 2048;
constexpr uint32_t MAX_SERVER_KEYS = 8;

struct command_t {
	std::string				 verb;
	std::vector<std::string> args;
};

// Fields of one line (without its "\n"); false for a line that is too long or holds a control character but tab.
bool		SplitLine( const std::string &line, std::vector<std::string> &fields );
// The fields cleaned (CleanText), tab-separated, with the "\n".
std::string JoinLine( const std::vector<std::string> &fields );
// A decimal number within [low, high]; false otherwise (empty, signs but a leading '-', other characters).
bool		ReadNumber( const std::string &text, int64_t low, int64_t high, int64_t &out );

std::string WriteEvent( const event_t &event );
bool		ReadEvent( const std::string &line, event_t &out );
std::string WriteCommand( const command_t &command );
// A command whose verb is known and whose argument count fits it.
bool		ReadCommand( const std::string &line, command_t &out );
// The server's side of a command: the matching call of the connection's kit in the server's lobby. "hello" and
// "bye" are the connection's own; false for arguments out of range.
bool		ApplyCommand( Kit &kit, const command_t &command );

// A stream's bytes cut into lines in linear time. A line that grows past MAX_LINE without its end is dropped with
// everything up to its end, so its tail is never read as a line of its own.
class LineReader {
public:
	void   Append( const char *bytes, size_t size );
	// The next whole line without its "\n"; false when none has arrived.
	bool   Next( std::string &line );
	// Bytes taken but not yet handed out as lines.
	size_t Unread() const { return data.size() - at; }
	// A line went past MAX_LINE (the server closes such a connection).
	bool   Overlong() const { return overlong; }

private:
	std::string data;
	size_t		at = 0;			  // start of the first line not handed out
	size_t		scanned = 0;	  // bytes after at already searched for a line end
	bool		skipping = false; // inside an overlong line: dropped up to its end
	bool		overlong = false;
};

} // namespace mm

#endif
