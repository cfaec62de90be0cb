/*
 * Turns kit calls into command lines for a lobby server over a non-blocking TCP socket, and the
 * server's lines back into callbacks. Send appends to an output buffer and tries to flush it at
 * once; what the socket doesn't take waits for a later Send or Think. Think also receives, splits
 * the input into lines and passes them to Take, which updates the local state before calling the
 * game. A kit is handed out once the server's welcome has given it a public address.
 */
#include "platform/matchmaking/TcpLobbyClient.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/matchmaking/LobbyLines.h"

namespace mm {

namespace {

// Owns the socket, with fd at -1 once the connection is lost. The connected and rooms fields are a
// local copy of what the server reported, so queries need no round trip.
class TcpKit : public Kit {
public:
	TcpKit( int socket, const callbacks_t &callbacks ) : fd( socket ), callbacks( callbacks ) {}
	~TcpKit() override {
		if ( fd >= 0 ) {
			Send( { "bye", {} } );
			// Gives the goodbye up to 200 ms for each time the socket is full, then closes
			// whatever is left unsent.
			Flush( 200 );
			close( fd );
		}
	}

	bool SetUpTitle( const std::string &game, const std::string &version ) override { return !game.empty() && !version.empty(); }
	void Connect( const std::string &nickname ) override {
		// Assumed until SLOT_CONNECT_RESULT settles it, so a connection lost in between is still
		// reported as a disconnection.
		connected = fd >= 0;
		Send( { "nick", { nickname } } );
	}
	void Disconnect() override {
		Send( { "bye", {} } );
		connected = false;
		rooms[0] = rooms[1] = rooms[2] = false;
	}
	bool IsConnected() const override { return connected; }
	void ChangeNickname( const std::string &nickname ) override { Send( { "rename", { nickname } } ); }
	void JoinTitleRoom() override { Send( { "title", {} } ); }
	void CreateStagingRoom( const std::string &name, int32_t maxPlayers, const std::string &password, const std::string &listing,
							uint16_t gamePort ) override {
		Send( { "host", { name, std::to_string( maxPlayers ), password, listing, std::to_string( gamePort ) } } );
	}
	void JoinStagingRoom( uint32_t serverId, const std::string &password ) override {
		Send( { "join", { std::to_string( serverId ), password } } );
	}
	void LeaveRoom( int32_t room, const std::string & ) override {
		if ( room >= 0 && room <= 2 ) {
			// Cleared without waiting for the server, as Take clears a room just for SLOT_KICKED.
			rooms[room] = false;
		}
		Send( { "leave", { std::to_string( room ) } } );
	}
	bool	 IsInRoom( int32_t room ) const override { return room >= 0 && room <= 2 && rooms[room]; }
	void	 SendRoomMessage( int32_t room, const std::string &text ) override { Send( { "say", { std::to_string( room ), text } } ); }
	void	 SendPrivateMessage( const std::string &nickname, const std::string &text ) override { Send( { "tell", { nickname, text } } ); }
	void	 ListServers() override { Send( { "list", {} } ); }
	void	 ListGroupRooms() override { Send( { "groups", {} } ); }
	void	 EnumeratePlayers( int32_t room ) override { Send( { "players", { std::to_string( room ) } } ); }
	void	 Launch() override { Send( { "launch", {} } ); }
	void	 UpdateListing( const std::string &listing ) override { Send( { "listing", { listing } } ); }
	uint32_t GetPublicAddress() const override { return publicAddress; }

	void Think() override {
		Flush( 0 );
		Receive();
		for ( std::string line; input.Next( line ); ) {
			Take( line );
		}
	}

	// The welcome with the public address, read before the kit is handed out.
	bool Welcome( uint32_t privateAddress ) {
		Send( { "hello", { "stvl", "9001", std::to_string( privateAddress ) } } );
		// At most 50 waits of 100 ms, about 5 seconds; it ends early when the address arrives or
		// the socket is lost.
		for ( int i = 0; i < 50 && publicAddress == 0 && fd >= 0; i++ ) {
			pollfd p = { fd, POLLIN, 0 };
			poll( &p, 1, 100 );
			Think();
		}
		return publicAddress != 0;
	}

private:
	void Send( const command_t &command ) {
		if ( fd >= 0 ) {
			output += WriteCommand( command );
			Flush( 0 );
		}
	}
	void Flush( int waitMs ) {
		while ( fd >= 0 && !output.empty() ) {
			// The socket may take part of the buffer: if 4 of 10 bytes go out, the other 6 stay
			// for the next pass. MSG_NOSIGNAL turns a write to a closed peer into an error instead
			// of a SIGPIPE, which by default ends the process.
			const ssize_t n = send( fd, output.data(), output.size(), MSG_NOSIGNAL );
			if ( n > 0 ) {
				output.erase( 0, static_cast<size_t>( n ) );
				continue;
			}
			if ( n < 0 && ( errno == EAGAIN || errno == EWOULDBLOCK ) && waitMs > 0 ) {
				pollfd p = { fd, POLLOUT, 0 };
				if ( poll( &p, 1, waitMs ) > 0 ) {
					continue;
				}
			}
			if ( n < 0 && errno != EAGAIN && errno != EWOULDBLOCK ) {
				Lost();
			}
			return;
		}
	}
	// At most LOBBY_RECEIVE_BUDGET bytes a call.
	void Receive() {
		char buffer[4096];
		// The budget keeps a fast sender from holding Think in this loop; the rest stays in the
		// socket until the next call.
		for ( size_t taken = 0; fd >= 0 && taken < LOBBY_RECEIVE_BUDGET; ) {
			const ssize_t n = recv( fd, buffer, std::min( sizeof( buffer ), LOBBY_RECEIVE_BUDGET - taken ), 0 );
			if ( n > 0 ) {
				input.Append( buffer, static_cast<size_t>( n ) );
				taken += static_cast<size_t>( n );
				continue;
			}
			// A result of 0 means the peer closed its side and doesn't set errno, so it has to be
			// tested first.
			if ( n == 0 || ( errno != EAGAIN && errno != EWOULDBLOCK ) ) {
				Lost();
			}
			return;
		}
	}
	void Lost() {
		close( fd );
		// Both fd and connected are reset before the callback, so calls the game makes from it
		// send nothing and the loss is reported once.
		fd = -1;
		if ( connected ) {
			connected = false;
			event_t e;
			e.slot = SLOT_DISCONNECTED;
			Call( e );
		}
	}
	void Take( const std::string &line ) {
		std::vector<std::string> f;
		int64_t					 address = 0;
		// The welcome isn't an event, so it is picked out first. Its range starts at 1 because
		// publicAddress 0 means no welcome yet.
		if ( SplitLine( line, f ) && f.size() == 2 && f[0] == "W" && ReadNumber( f[1], 1, UINT32_MAX, address ) ) {
			publicAddress = static_cast<uint32_t>( address );
			return;
		}
		event_t e;
		if ( !ReadEvent( line, e ) ) {
			return;
		}
		// The local state changes before Call, so a callback asking IsInRoom or IsConnected gets
		// the new answer.
		if ( e.slot == SLOT_JOIN_RESULT && e.value == 0 ) {
			rooms[e.room] = true;
		} else if ( e.slot == SLOT_KICKED ) {
			rooms[e.room] = false;
		} else if ( e.slot == SLOT_CONNECT_RESULT ) {
			connected = e.value != 0;
		}
		Call( e );
	}
	void Call( const event_t &e ) {
		const callback_t f = callbacks.slots[e.slot];
		if ( f != nullptr ) {
			f( e, callbacks.user );
		}
	}

	int			fd;
	callbacks_t callbacks;
	LineReader	input;
	std::string output;
	bool		connected = false;
	bool		rooms[3] = {};
	uint32_t	publicAddress = 0;
};

} // namespace

// Takes a numeric IPv4 address and a port from 1 to 65535; host names are refused. The outputs are
// written only on success.
bool ParseLobbyAddress( const std::string &text, std::string &address, uint16_t &port ) {
	const size_t colon = text.rfind( ':' );
	int64_t		 p = 0;
	in_addr		 parsed;
	if ( colon == std::string::npos || !ReadNumber( text.substr( colon + 1 ), 1, 65535, p ) ||
		 inet_pton( AF_INET, text.substr( 0, colon ).c_str(), &parsed ) != 1 ) {
		return false;
	}
	address = text.substr( 0, colon );
	port = static_cast<uint16_t>( p );
	return true;
}

std::unique_ptr<Kit> ConnectTcpLobby( const std::string &address, uint16_t port, const callbacks_t &callbacks,
									  uint32_t privateAddress ) {
	sockaddr_in to = {};
	to.sin_family = AF_INET;
	to.sin_port = htons( port );
	if ( inet_pton( AF_INET, address.c_str(), &to.sin_addr ) != 1 ) {
		return nullptr;
	}
	const int fd = socket( AF_INET, SOCK_STREAM, 0 );
	if ( fd < 0 ) {
		return nullptr;
	}
	// The socket is still blocking here, so this call waits for the connection or its failure;
	// OpenLobbyKit makes it non-blocking afterwards.
	if ( connect( fd, reinterpret_cast<const sockaddr *>( &to ), sizeof( to ) ) != 0 ) {
		close( fd );
		return nullptr;
	}
	return OpenLobbyKit( fd, callbacks, privateAddress );
}

std::unique_ptr<Kit> OpenLobbyKit( int socket, const callbacks_t &callbacks, uint32_t privateAddress ) {
	fcntl( socket, F_SETFL, fcntl( socket, F_GETFL ) | O_NONBLOCK );
	// The kit owns the socket from here: if the welcome fails, destroying the kit closes it, so
	// the caller must not close it again.
	std::unique_ptr<TcpKit> kit( new TcpKit( socket, callbacks ) );
	if ( !kit->Welcome( privateAddress ) ) {
		return nullptr;
	}
	return kit;
}

} // namespace mm
