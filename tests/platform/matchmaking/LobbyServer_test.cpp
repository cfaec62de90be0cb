// The lobby server (tools/lobby_server) as a process on 127.0.0.1, driven by raw clients speaking its lines: one
// that floods does not hold up the others or swell the server, one that resets or never reads is removed with what
// it held, a host that joins another game ends its own, a nickname cannot be taken over by a rename. Then the
// game's lobby client against a server of the test's own that floods it. Every loop is bounded in count and time.
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/matchmaking/LobbyLines.h"
#include "platform/matchmaking/TcpLobbyClient.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t MsSince( Clock::time_point start ) {
	return std::chrono::duration_cast<std::chrono::milliseconds>( Clock::now() - start ).count();
}

// A port on 127.0.0.1 that was free a moment ago.
uint16_t FreePort() {
	const int	fd = socket( AF_INET, SOCK_STREAM, 0 );
	sockaddr_in at = {};
	at.sin_family = AF_INET;
	at.sin_addr.s_addr = htonl( INADDR_LOOPBACK );
	bind( fd, reinterpret_cast<sockaddr *>( &at ), sizeof( at ) );
	socklen_t length = sizeof( at );
	getsockname( fd, reinterpret_cast<sockaddr *>( &at ), &length );
	close( fd );
	return ntohs( at.sin_port );
}

// A field of /proc/<pid>/status in kB ("VmHWM", "VmRSS").
int64_t StatusKb( pid_t pid, const std::string &field ) {
	std::ifstream in( "/proc/" + std::to_string( pid ) + "/status" );
	for ( std::string line; std::getline( in, line ); ) {
		if ( line.rfind( field + ":", 0 ) == 0 ) {
			return std::atoll( line.c_str() + field.size() + 1 );
		}
	}
	return -1;
}

// The process's user and system time in clock ticks.
int64_t CpuTicks( pid_t pid ) {
	std::ifstream in( "/proc/" + std::to_string( pid ) + "/stat" );
	std::string	  text( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
	const size_t  paren = text.rfind( ')' );
	if ( paren == std::string::npos ) {
		return -1;
	}
	std::istringstream fields( text.substr( paren + 2 ) );
	std::string		   f;
	int64_t			   utime = 0, stime = 0;
	for ( int i = 3; i <= 15 && fields >> f; i++ ) {
		utime = i == 14 ? std::atoll( f.c_str() ) : utime;
		stime = i == 15 ? std::atoll( f.c_str() ) : stime;
	}
	return utime + stime;
}

// The server process on a free port, ended with the fixture.
class LobbyServerTest : public ::testing::Test {
protected:
	void SetUp() override {
		port = FreePort();
		int out[2];
		ASSERT_EQ( pipe( out ), 0 );
		pid = fork();
		ASSERT_GE( pid, 0 );
		if ( pid == 0 ) {
			dup2( out[1], 1 );
			close( out[0] );
			// freed blocks held back by the sanitizer would hide what the server itself keeps
			setenv( "ASAN_OPTIONS", "quarantine_size_mb=4:detect_leaks=0", 1 );
			const std::string portText = std::to_string( port );
			execl( QZ_LOBBY_SERVER, QZ_LOBBY_SERVER, "--port", portText.c_str(), "--seconds", "300", static_cast<char *>( nullptr ) );
			_exit( 127 );
		}
		close( out[1] );
		char  line[128] = {};
		FILE *text = fdopen( out[0], "r" );
		ASSERT_NE( std::fgets( line, sizeof( line ), text ), nullptr ) << "the server did not start";
		std::fclose( text );
		ASSERT_EQ( std::string( line ).rfind( "listening", 0 ), 0u ) << line;
		baseKb = StatusKb( pid, "VmRSS" );
	}
	void TearDown() override {
		if ( pid > 0 ) {
			kill( pid, SIGTERM );
			waitpid( pid, nullptr, 0 );
		}
	}

	uint16_t port = 0;
	pid_t	 pid = -1;
	int64_t	 baseKb = 0;
};

// A client of raw lines; reads only when told to.
class Client {
public:
	// receiveBuffer: a small receive buffer, so that the server soon holds what the client does not read.
	explicit Client( uint16_t port, int receiveBuffer = 0 ) {
		fd = socket( AF_INET, SOCK_STREAM, 0 );
		if ( receiveBuffer > 0 ) {
			setsockopt( fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof( receiveBuffer ) );
		}
		sockaddr_in to = {};
		to.sin_family = AF_INET;
		to.sin_port = htons( port );
		to.sin_addr.s_addr = htonl( INADDR_LOOPBACK );
		connected = connect( fd, reinterpret_cast<sockaddr *>( &to ), sizeof( to ) ) == 0;
		fcntl( fd, F_SETFL, fcntl( fd, F_GETFL ) | O_NONBLOCK );
	}
	~Client() {
		if ( fd >= 0 ) {
			close( fd );
		}
	}
	Client( const Client & ) = delete;
	Client &operator=( const Client & ) = delete;

	// Sends everything within five seconds.
	bool Send( const std::string &bytes ) {
		const Clock::time_point start = Clock::now();
		for ( size_t at = 0; at < bytes.size(); ) {
			const ssize_t n = send( fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL );
			if ( n > 0 ) {
				at += static_cast<size_t>( n );
				continue;
			}
			if ( ( n < 0 && errno != EAGAIN && errno != EWOULDBLOCK ) || MsSince( start ) > 5000 ) {
				return false;
			}
			pollfd p = { fd, POLLOUT, 0 };
			poll( &p, 1, 50 );
		}
		return true;
	}
	bool Command( const std::string &verb, const std::vector<std::string> &args = {} ) {
		return Send( mm::WriteCommand( { verb, args } ) );
	}
	// The welcome and a nickname taken.
	bool Login( const std::string &nickname ) {
		return Command( "hello", { "stvl", "9001", "167772161" } ) && Command( "nick", { nickname } ) &&
			   WaitEvent( [&]( const mm::event_t &e ) { return e.slot == mm::SLOT_CONNECT_RESULT; }, 5000 ).value == 1;
	}
	// Reads events until one matches or the time passes (then an event with slot -1); what came before is kept in seen.
	mm::event_t WaitEvent( const std::function<bool( const mm::event_t & )> &match, int64_t ms ) {
		const Clock::time_point start = Clock::now();
		while ( MsSince( start ) <= ms ) {
			for ( std::string line; input.Next( line ); ) {
				mm::event_t e;
				if ( mm::ReadEvent( line, e ) ) {
					seen.push_back( e );
					if ( match( e ) ) {
						return e;
					}
				}
			}
			if ( !Read( 50 ) && closed ) {
				break;
			}
		}
		mm::event_t none;
		none.slot = -1;
		return none;
	}
	// True when the server ended the connection within the time (all it sent before is read and dropped).
	bool WaitClosed( int64_t ms ) {
		const Clock::time_point start = Clock::now();
		while ( !closed && MsSince( start ) <= ms ) {
			Read( 50 );
			std::string line;
			while ( input.Next( line ) ) {
			}
		}
		return closed;
	}
	// Resets the connection: no goodbye, the server's socket fails.
	void Reset() {
		const linger hard = { 1, 0 };
		setsockopt( fd, SOL_SOCKET, SO_LINGER, &hard, sizeof( hard ) );
		close( fd );
		fd = -1;
	}

	int						 fd = -1;
	bool					 connected = false;
	bool					 closed = false;
	std::vector<mm::event_t> seen;

private:
	// What arrives within the wait; false when nothing did.
	bool Read( int waitMs ) {
		pollfd p = { fd, POLLIN, 0 };
		if ( poll( &p, 1, waitMs ) <= 0 ) {
			return false;
		}
		char buffer[65536];
		bool any = false;
		for ( int i = 0; i < 64; i++ ) {
			const ssize_t n = recv( fd, buffer, sizeof( buffer ), 0 );
			if ( n > 0 ) {
				input.Append( buffer, static_cast<size_t>( n ) );
				any = true;
				continue;
			}
			closed = closed || n == 0 || ( errno != EAGAIN && errno != EWOULDBLOCK );
			break;
		}
		return any;
	}

	mm::LineReader input;
};

bool IsSlot( const mm::event_t &e, int32_t slot ) { return e.slot == slot; }

// The games a fresh listing shows, by name.
std::vector<std::string> ListedGames( uint16_t port ) {
	static int listers = 0;
	Client	   lister( port );
	if ( !lister.Login( "Lister" + std::to_string( ++listers ) ) || !lister.Command( "list" ) || !lister.Command( "groups" ) ) {
		return { "no answer" };
	}
	// the group list comes after the games
	lister.WaitEvent( []( const mm::event_t &e ) { return e.slot == mm::SLOT_GROUP_ROOM && e.value == 0; }, 5000 );
	std::vector<std::string> names;
	for ( const mm::event_t &e : lister.seen ) {
		if ( e.slot == mm::SLOT_SERVER_UPDATE ) {
			names.push_back( e.server.name );
		}
	}
	return names;
}

TEST_F( LobbyServerTest, AFloodingClientHoldsUpNobodyAndTheServerStaysSmall ) {
	Client flooder( port );
	ASSERT_TRUE( flooder.Login( "Flood" ) );
	Client other( port );
	ASSERT_TRUE( other.Login( "Other" ) );
	// short lines without a command, the costliest for a reader that cuts each from the front of the whole buffer; at
	// most 6 s or 400 MB
	std::atomic<bool>	 stop( false );
	std::atomic<int64_t> flooded( 0 );
	std::thread			 flood( [&] {
		 std::string burst;
		 for ( int i = 0; i < 32768; i++ ) {
			 burst += "x\n";
		 }
		 const Clock::time_point start = Clock::now();
		 while ( !stop && MsSince( start ) < 6000 && flooded < 400 * 1000 * 1000 ) {
			 const ssize_t n = send( flooder.fd, burst.data(), burst.size(), MSG_NOSIGNAL );
			 if ( n > 0 ) {
				 flooded += n;
			 } else if ( n < 0 && errno != EAGAIN && errno != EWOULDBLOCK ) {
				 break;
			 } else {
				 pollfd p = { flooder.fd, POLLOUT, 0 };
				 poll( &p, 1, 10 );
			 }
		 }
	 } );
	// while it floods, the other client's requests are answered, each well within a second
	int64_t				 slowest = 0;
	bool				 answered = true;
	for ( int i = 0; i < 8 && answered; i++ ) {
		std::this_thread::sleep_for( std::chrono::milliseconds( 300 ) );
		const Clock::time_point asked = Clock::now();
		answered = other.Command( "players", { "0" } ) && other.Command( "groups" ) &&
				   other.WaitEvent( []( const mm::event_t &e ) { return e.slot == mm::SLOT_GROUP_ROOM && e.value == 0; }, 20000 ).slot >= 0;
		slowest = std::max( slowest, MsSince( asked ) );
	}
	const int64_t peakKb = StatusKb( pid, "VmHWM" );
	stop = true;
	flood.join();
	std::printf( "flood: %lld MB sent, the slowest answer to another client %lld ms, the server grew by %lld kB\n",
				 static_cast<long long>( flooded / 1000000 ), static_cast<long long>( slowest ), static_cast<long long>( peakKb - baseKb ) );
	EXPECT_TRUE( answered ) << "no answer within 20 s while another client floods";
	EXPECT_LT( slowest, 1000 ) << "ms for an answer while another client floods";
	EXPECT_GT( flooded.load(), 4 * 1000 * 1000 ) << "the flood was sent";
	// what one client may make the server hold is bounded; the flood's own answers are read by nobody
	EXPECT_LT( peakKb - baseKb, 48 * 1024 ) << "kB the server grew by while flooded (" << flooded.load() / 1000000 << " MB sent)";
	// the flooder is still served once the server has read through what it sent
	ASSERT_TRUE( flooder.Command( "groups" ) );
	EXPECT_GE( flooder.WaitEvent( []( const mm::event_t &e ) { return e.slot == mm::SLOT_GROUP_ROOM && e.value == 0; }, 30000 ).slot, 0 );
}

TEST_F( LobbyServerTest, AClientThatResetsIsRemovedWithItsNicknameAndItsGame ) {
	// two hosts that stop reading, then reset: the server holds some output for the first (less than a client may
	// stay over) and far more than the sockets take for the second
	const struct {
		const char *nickname;
		int			lines;
	} gone[] = { { "Cat", 1200 }, { "Dog", 24000 } };
	std::vector<std::unique_ptr<Client>> hosts;
	for ( const auto &g : gone ) {
		hosts.push_back( std::make_unique<Client>( port, 4096 ) );
		ASSERT_TRUE( hosts.back()->Login( g.nickname ) && hosts.back()->Command( "title" ) );
		ASSERT_TRUE( hosts.back()->Command( "host", { std::string( g.nickname ) + "'s game", "4", "", "listing", "7175" } ) );
	}
	Client talker( port );
	ASSERT_TRUE( talker.Login( "Bea" ) && talker.Command( "title" ) );
	const std::string text( 240, 'a' );
	for ( const auto &g : gone ) {
		for ( int sent = 0; sent < g.lines; sent += 1000 ) {
			std::string lines;
			for ( int i = 0; i < 1000; i++ ) {
				lines += mm::WriteCommand( { "tell", { g.nickname, text } } );
			}
			// the server answers in order: once this is answered it has taken every line before
			ASSERT_TRUE( talker.Send( lines ) && talker.Command( "groups" ) );
			ASSERT_GE( talker.WaitEvent( []( const mm::event_t &e ) { return e.slot == mm::SLOT_GROUP_ROOM && e.value == 0; }, 20000 ).slot, 0 );
		}
	}
	for ( const auto &h : hosts ) {
		h->Reset();
	}

	// their nicknames are free again, their games no longer listed, the room hears they left
	for ( const auto &g : gone ) {
		bool free = false;
		for ( int attempt = 0; attempt < 20 && !free; attempt++ ) {
			Client again( port );
			free = again.Login( g.nickname );
			if ( !free ) {
				std::this_thread::sleep_for( std::chrono::milliseconds( 250 ) );
			}
		}
		EXPECT_TRUE( free ) << "the nickname of a client that reset stays taken: " << g.nickname;
	}
	EXPECT_EQ( ListedGames( port ), std::vector<std::string>() );
	for ( const auto &g : gone ) {
		const std::string name = g.nickname;
		const bool		  left = std::any_of( talker.seen.begin(), talker.seen.end(), [&]( const mm::event_t &e ) { return e.slot == mm::SLOT_PLAYER_LEFT && e.name == name; } ) ||
						  talker.WaitEvent( [&]( const mm::event_t &e ) { return e.slot == mm::SLOT_PLAYER_LEFT && e.name == name; }, 2000 ).slot >= 0;
		EXPECT_TRUE( left ) << "the title room hears " << name << " left";
	}
	// and the server idles: it does not spin on a dead socket
	const int64_t before = CpuTicks( pid );
	std::this_thread::sleep_for( std::chrono::milliseconds( 1000 ) );
	EXPECT_LT( CpuTicks( pid ) - before, sysconf( _SC_CLK_TCK ) / 4 ) << "clock ticks of an idle second";
}

TEST_F( LobbyServerTest, ClientsThatNeverReadAreDroppedAndTheServerStaysSmall ) {
	Client speaker( port );
	ASSERT_TRUE( speaker.Login( "Speaker" ) && speaker.Command( "title" ) );
	Client reader( port );
	ASSERT_TRUE( reader.Login( "Reader" ) && reader.Command( "title" ) );
	std::vector<std::unique_ptr<Client>> sleepers;
	for ( int i = 0; i < 30; i++ ) {
		sleepers.push_back( std::make_unique<Client>( port, 4096 ) );
		ASSERT_TRUE( sleepers.back()->Login( "Sleeper" + std::to_string( i ) ) && sleepers.back()->Command( "title" ) );
	}
	// 6 MB of chat (3 MB of it more than the sockets take for each), read by the speaker and the reader as it comes
	const std::string text( 250, 'z' );
	int				  heard = 0;
	for ( int block = 0; block < 48; block++ ) {
		std::string lines;
		for ( int i = 0; i < 500; i++ ) {
			lines += mm::WriteCommand( { "say", { "0", text } } );
		}
		ASSERT_TRUE( speaker.Send( lines ) );
		for ( Client *c : { &speaker, &reader } ) {
			for ( int i = 0; i < 500; i++ ) {
				ASSERT_GE( c->WaitEvent( []( const mm::event_t &e ) { return e.slot == mm::SLOT_ROOM_MESSAGE && e.name == "Speaker"; }, 20000 ).slot, 0 )
					<< "a reader lost a line after " << heard;
				heard += c == &reader ? 1 : 0;
			}
			c->seen.clear();
		}
	}
	EXPECT_EQ( heard, 24000 );
	const int64_t grewKb = StatusKb( pid, "VmHWM" ) - baseKb;
	std::printf( "30 clients that never read, 6 MB of chat: the server grew by %lld kB\n", static_cast<long long>( grewKb ) );
	EXPECT_LT( grewKb, 48 * 1024 ) << "kB the server grew by";
	// the sleepers were dropped; the reader and the speaker stay
	int						dropped = 0;
	const Clock::time_point start = Clock::now();
	for ( const auto &s : sleepers ) {
		dropped += s->WaitClosed( std::max<int64_t>( 0, 15000 - MsSince( start ) ) ) ? 1 : 0;
	}
	EXPECT_EQ( dropped, 30 );
	ASSERT_TRUE( reader.Command( "players", { "0" } ) );
	std::vector<std::string> members;
	reader.WaitEvent(
		[&]( const mm::event_t &e ) {
			if ( e.slot == mm::SLOT_PLAYER_LISTED && !e.name.empty() ) {
				members.push_back( e.name );
			}
			return e.slot == mm::SLOT_PLAYER_LISTED && e.name.empty();
		},
		5000 );
	EXPECT_EQ( members, ( std::vector<std::string>{ "Speaker", "Reader" } ) );
}

TEST_F( LobbyServerTest, AHostThatJoinsAnotherGameEndsItsOwn ) {
	Client watcher( port );
	ASSERT_TRUE( watcher.Login( "Watcher" ) && watcher.Command( "list" ) );
	Client first( port ), second( port ), guest( port );
	ASSERT_TRUE( first.Login( "First" ) && second.Login( "Second" ) && guest.Login( "Guest" ) );
	for ( Client *host : { &first, &second } ) {
		ASSERT_TRUE( host->Command( "host", { host == &first ? "First game" : "Second game", "4", "", "", "7175" } ) );
		ASSERT_EQ( host->WaitEvent( []( const mm::event_t &e ) { return IsSlot( e, mm::SLOT_JOIN_RESULT ); }, 5000 ).value, 0 );
	}
	uint32_t firstId = 0, secondId = 0;
	for ( int i = 0; i < 2; i++ ) {
		const mm::event_t e = watcher.WaitEvent( []( const mm::event_t &e ) { return IsSlot( e, mm::SLOT_SERVER_UPDATE ); }, 5000 );
		( e.server.name == "First game" ? firstId : secondId ) = e.server.id;
	}
	ASSERT_TRUE( firstId != 0 && secondId != 0 );
	ASSERT_TRUE( guest.Command( "join", { std::to_string( firstId ), "" } ) );
	ASSERT_EQ( guest.WaitEvent( []( const mm::event_t &e ) { return IsSlot( e, mm::SLOT_JOIN_RESULT ); }, 5000 ).value, 0 );

	ASSERT_TRUE( first.Command( "join", { std::to_string( secondId ), "" } ) );
	EXPECT_EQ( first.WaitEvent( []( const mm::event_t &e ) { return IsSlot( e, mm::SLOT_JOIN_RESULT ) && e.room == 2; }, 5000 ).value, 0 );
	const mm::event_t ended = watcher.WaitEvent( []( const mm::event_t &e ) { return IsSlot( e, mm::SLOT_SERVER_UPDATE ); }, 5000 );
	EXPECT_EQ( ended.value, 2 ) << "the first game's listing ends";
	EXPECT_EQ( ended.server.id, firstId );
	EXPECT_GE( guest.WaitEvent( []( const mm::event_t &e ) { return IsSlot( e, mm::SLOT_KICKED ); }, 5000 ).slot, 0 ) << "its guest is sent out";
	EXPECT_EQ( ListedGames( port ), std::vector<std::string>{ "Second game" } );
	// the first host, now gone, leaves nothing behind
	ASSERT_TRUE( first.Command( "bye" ) );
	EXPECT_TRUE( first.WaitClosed( 5000 ) );
	EXPECT_EQ( ListedGames( port ), std::vector<std::string>{ "Second game" } );
	// a failed join keeps the room one is in
	ASSERT_TRUE( second.Command( "join", { "999", "" } ) );
	EXPECT_EQ( second.WaitEvent( []( const mm::event_t &e ) { return IsSlot( e, mm::SLOT_JOIN_RESULT ) && e.room == 2; }, 5000 ).value, 1 );
	EXPECT_EQ( ListedGames( port ), std::vector<std::string>{ "Second game" } );
}

TEST_F( LobbyServerTest, RenamingOntoAConnectedPlayersNicknameIsRefused ) {
	Client ann( port ), bea( port );
	ASSERT_TRUE( ann.Login( "Ann" ) && ann.Command( "title" ) );
	ASSERT_TRUE( bea.Login( "Bea" ) && bea.Command( "title" ) );
	ASSERT_TRUE( bea.Command( "rename", { "Ann" } ) );
	EXPECT_EQ( bea.WaitEvent( []( const mm::event_t &e ) { return IsSlot( e, mm::SLOT_NICK_RESULT ); }, 5000 ).value, 1 ) << "the rename is refused";
	ASSERT_TRUE( bea.Command( "say", { "0", "it is me" } ) );
	const mm::event_t said = ann.WaitEvent( []( const mm::event_t &e ) { return IsSlot( e, mm::SLOT_ROOM_MESSAGE ); }, 5000 );
	EXPECT_EQ( said.name, "Bea" ) << "the line is Bea's";
	for ( const mm::event_t &e : ann.seen ) {
		EXPECT_NE( e.slot, mm::SLOT_NICK_CHANGED ) << e.name << " -> " << e.text;
	}
	// a free name is taken, and the old one is free again
	ASSERT_TRUE( bea.Command( "rename", { "Cid" } ) );
	const mm::event_t renamed = ann.WaitEvent( []( const mm::event_t &e ) { return IsSlot( e, mm::SLOT_NICK_CHANGED ); }, 5000 );
	EXPECT_EQ( renamed.name + ">" + renamed.text, "Bea>Cid" );
	Client late( port );
	EXPECT_TRUE( late.Login( "Bea" ) );
}

// A lobby server of the test's own: accepts one client, welcomes it, then sends what it is given.
class HostileServer {
public:
	HostileServer() {
		listener = socket( AF_INET, SOCK_STREAM, 0 );
		sockaddr_in at = {};
		at.sin_family = AF_INET;
		at.sin_addr.s_addr = htonl( INADDR_LOOPBACK );
		bind( listener, reinterpret_cast<sockaddr *>( &at ), sizeof( at ) );
		listen( listener, 1 );
		socklen_t length = sizeof( at );
		getsockname( listener, reinterpret_cast<sockaddr *>( &at ), &length );
		port = ntohs( at.sin_port );
	}
	~HostileServer() {
		if ( thread.joinable() ) {
			thread.join();
		}
		close( listener );
	}
	// Sends the welcome, then the bytes (blocking, at most 20 s), then keeps the connection until stop.
	void Run( std::string bytes ) {
		thread = std::thread( [this, bytes] {
			pollfd p = { listener, POLLIN, 0 };
			if ( poll( &p, 1, 5000 ) <= 0 ) {
				return;
			}
			const int				fd = accept( listener, nullptr, nullptr );
			const std::string		welcome = mm::JoinLine( { "W", "16777343" } ) + bytes;
			const Clock::time_point start = Clock::now();
			for ( size_t at = 0; at < welcome.size() && MsSince( start ) < 20000; ) {
				pollfd out = { fd, POLLOUT, 0 };
				poll( &out, 1, 50 );
				const ssize_t n = send( fd, welcome.data() + at, welcome.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT );
				at += n > 0 ? static_cast<size_t>( n ) : 0;
			}
			sent = true;
			while ( !stop && MsSince( start ) < 30000 ) {
				std::this_thread::sleep_for( std::chrono::milliseconds( 10 ) );
			}
			close( fd );
		} );
	}

	int				  listener = -1;
	uint16_t		  port = 0;
	std::atomic<bool> sent{ false }, stop{ false };
	std::thread		  thread;
};

struct Heard {
	std::vector<std::string> texts;
};

void OnChat( const mm::event_t &e, void *user ) { static_cast<Heard *>( user )->texts.push_back( e.text ); }

TEST( LobbyClientTest, AFloodingServerCostsTheClientAFewLinesAFrame ) {
	// 1.6 MB of short chat lines, a line too long sent in pieces whose tail looks like a line, and a last line
	mm::event_t chat;
	chat.slot = mm::SLOT_ROOM_MESSAGE;
	chat.name = "S";
	chat.text = "x";
	const std::string line = mm::WriteEvent( chat );
	std::string		  flood;
	while ( flood.size() < 1600 * 1000 ) {
		flood += line;
	}
	const size_t lines = flood.size() / line.size();
	chat.text = "tail";
	flood += std::string( 3 * mm::MAX_LINE, 'y' ) + mm::WriteEvent( chat );
	chat.text = "last";
	flood += mm::WriteEvent( chat );

	HostileServer server;
	server.Run( flood );
	Heard			heard;
	mm::callbacks_t callbacks;
	callbacks.slots[mm::SLOT_ROOM_MESSAGE] = OnChat;
	callbacks.user = &heard;
	std::unique_ptr<mm::Kit> kit = mm::ConnectTcpLobby( "127.0.0.1", server.port, callbacks, 0 );
	ASSERT_NE( kit, nullptr );
	// the welcome came in one frame, with what followed it in the socket
	size_t most = heard.texts.size();
	for ( int i = 0; i < 100 && !server.sent; i++ ) {
		std::this_thread::sleep_for( std::chrono::milliseconds( 10 ) );
	}
	for ( int frame = 0; frame < 20000 && ( heard.texts.empty() || heard.texts.back() != "last" ); frame++ ) {
		const size_t before = heard.texts.size();
		kit->Think();
		most = std::max( most, heard.texts.size() - before );
		if ( heard.texts.size() == before ) {
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
	}
	server.stop = true;
	ASSERT_FALSE( heard.texts.empty() );
	EXPECT_EQ( heard.texts.back(), "last" );
	EXPECT_EQ( heard.texts.size(), lines + 1 ) << "every short line and the last; the long line's tail is no line";
	EXPECT_LE( most, mm::LOBBY_RECEIVE_BUDGET / line.size() + 1 ) << "lines taken in one frame";
}

} // namespace
