/*
 * Runs the lobby's side of each client connection on plain buffers: the caller hands in bytes and
 * takes output away. Receive fills a connection's input, Think reads a limited number of lines,
 * applies them to the connection's kit and lets the kits answer through OnEvent into output; Sent
 * then trims what went out. Ending is staged: Close stops reading but lets output drain, dropped
 * gives up at once, and Finished tells when Remove is due.
 */
#include "platform/matchmaking/LobbyServer.h"

#include <algorithm>

namespace mm {

// Each Connection has its own allocation, so its address holds as the list grows; the kit's
// callbacks keep it as user.
LobbyServer::Connection &LobbyServer::Open( uint32_t publicAddress ) {
	connections.push_back( std::make_unique<Connection>() );
	connections.back()->publicAddress = publicAddress;
	return *connections.back();
}

size_t LobbyServer::Room( const Connection &c ) const {
	if ( c.ended || c.closing || c.dropped || c.input.Unread() >= MAX_UNREAD ) {
		return 0;
	}
	return MAX_UNREAD - c.input.Unread();
}

void LobbyServer::Receive( Connection &c, const char *bytes, size_t size ) {
	// The size isn't checked against Room; the caller has to read no more than Room gives.
	if ( !c.ended && !c.closing && !c.dropped ) {
		c.input.Append( bytes, size );
	}
}

void LobbyServer::Ended( Connection &c ) { c.ended = true; }

void LobbyServer::Lost( Connection &c ) { c.dropped = true; }

void LobbyServer::Close( Connection &c, int64_t nowMs ) {
	// Only the first call sets the time, so repeated calls can't extend the grace period.
	if ( !c.closing ) {
		c.closing = true;
		c.closingSince = nowMs;
	}
}

/*
================
LobbyServer::OnEvent

A connection over MAX_HELD_OUTPUT is dropped at the end of the round; nothing more is held for it.
================
*/
void LobbyServer::OnEvent( const event_t &event, void *user ) {
	Connection *c = static_cast<Connection *>( user );
	if ( c->dropped ) {
		return;
	}
	// Tested before appending, so the held output can pass the limit by one event.
	if ( c->output.size() - c->sent > MAX_HELD_OUTPUT ) {
		c->dropped = true;
		return;
	}
	c->output += WriteEvent( event );
}

void LobbyServer::TakeLine( Connection &c, const std::string &line, int64_t nowMs ) {
	command_t command;
	if ( !ReadCommand( line, command ) ) {
		return;
	}
	if ( command.verb == "hello" ) {
		int64_t privateAddress = 0;
		// A second hello is ignored, and until a valid one gives the connection its kit, other
		// commands are dropped.
		if ( c.kit == nullptr && ReadNumber( command.args[2], 0, UINT32_MAX, privateAddress ) ) {
			callbacks_t callbacks;
			for ( callback_t &slot : callbacks.slots ) {
				slot = OnEvent;
			}
			callbacks.user = &c;
			c.kit = lobby.CreateKit( callbacks, c.publicAddress, static_cast<uint32_t>( privateAddress ) );
			c.output += JoinLine( { "W", std::to_string( c.publicAddress ) } );
		}
		return;
	}
	if ( c.kit == nullptr ) {
		return;
	}
	ApplyCommand( *c.kit, command );
	if ( command.verb == "bye" ) {
		Close( c, nowMs );
	}
}

void LobbyServer::Think( int64_t nowMs ) {
	for ( const std::unique_ptr<Connection> &c : connections ) {
		if ( c->dropped || c->closing ) {
			continue;
		}
		size_t		taken = 0;
		bool		more = true;
		std::string line;
		// When the line limit ends the loop, more is still true from the last Next, so backlog
		// asks for another round even if no line is left.
		while ( taken < LINES_PER_ROUND && !c->closing && ( more = c->input.Next( line ) ) ) {
			TakeLine( *c, line, nowMs );
			taken++;
		}
		c->backlog = more && !c->closing;
		if ( c->input.Overlong() || ( c->ended && !more ) ) {
			Close( *c, nowMs ); // a line without end, or the stream's end reached
		}
	}
	// every kit's answers, then what they caused for the others
	for ( int round = 0; round < 2; round++ ) {
		for ( const std::unique_ptr<Connection> &c : connections ) {
			if ( c->kit != nullptr ) {
				c->kit->Think();
			}
		}
	}
	for ( const std::unique_ptr<Connection> &c : connections ) {
		if ( PendingSize( *c ) <= MAX_OUTPUT ) {
			// -1 means not over the limit; falling back to MAX_OUTPUT once restarts the grace
			// period.
			c->overSince = -1;
		} else if ( c->overSince < 0 ) {
			c->overSince = nowMs;
		} else if ( nowMs - c->overSince >= OUTPUT_GRACE_MS ) {
			c->dropped = true; // it does not read
		}
	}
}

bool LobbyServer::HasLines() const {
	for ( const std::unique_ptr<Connection> &c : connections ) {
		if ( c->backlog && !c->dropped && !c->closing ) {
			return true;
		}
	}
	return false;
}

void LobbyServer::Sent( Connection &c, size_t size ) {
	c.sent += std::min( size, PendingSize( c ) );
	// sent bytes go once they are most of the output: every byte is moved a bounded number of times
	if ( c.sent == c.output.size() ) {
		c.output.clear();
		c.sent = 0;
	} else if ( c.sent >= c.output.size() - c.sent ) {
		c.output.erase( 0, c.sent );
		c.sent = 0;
	}
}

bool LobbyServer::Finished( const Connection &c, int64_t nowMs ) const {
	return c.dropped || ( c.closing && ( PendingSize( c ) == 0 || nowMs - c.closingSince >= CLOSE_GRACE_MS ) );
}

void LobbyServer::Remove( Connection &c ) {
	const auto at = std::find_if( connections.begin(), connections.end(),
								  [&c]( const std::unique_ptr<Connection> &p ) { return p.get() == &c; } );
	// The kit has to go while its Connection still exists, since its callbacks point there.
	if ( at != connections.end() ) {
		( *at )->kit.reset(); // leaves the lobby: the others hear of it at the next round
		connections.erase( at );
	}
}

} // namespace mm
