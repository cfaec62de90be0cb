// A host and three clients, each a process of its own with the game's one session, over UDP on
// 127.0.0.1 (ports of their own): the clients join by address, or one of them finds the game listed at the lobby
// server (tools/lobby_server, the in-memory lobby over TCP), everybody is greeted, the ready check passes and every
// machine starts with the same start turn, seed and set-up checksum, also when every process loses a tenth of the
// datagrams it sends.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "net/GameCommandQueue.h"
#include "net/MatchmakingAdapter.h"
#include "net/NetworkSession.h"
#include "platform/matchmaking/TcpLobbyClient.h"
#include "platform/net/Winsock.h"
#include "platform/win/Clock.h"
#include "platform/win/Thread.h"
#include "tests/app/GamePortsLock.h"

namespace {

struct Outcome {
	int32_t	 startTurn = 0;
	uint32_t seed = 0;
	uint32_t checksum = 0;
	int32_t	 localId = -1;
};

void PrepareSetup() {
	g_GameSetup.Reset();
	for ( GameSetupSlot &slot : g_GameSetup.slots ) {
		slot.occupied = 0;
	}
	g_GameSetup.playerCount = 0;
	g_GameOptions.gameType = 3;
}

// Pumps the session until the game starts or the time is up; true when it started. As in the staging room, a client
// declares itself ready once it holds the host's settings and its own slot (again whenever its slot shows it not
// ready), and the host starts the ready check once every player is in and ready.
bool PumpUntilStarted( uint32_t ms, bool host, int32_t players ) {
	bool		   checked = false;
	const uint32_t begin = win::GetTickCount();
	uint32_t	   readySent = begin - 1000;
	while ( win::GetTickCount() - begin < ms ) {
		g_NetworkSession.Pump();
		g_NetworkSession.SendGreetingStep();
		if ( g_GameSetup.startTurnCount != 0 ) {
			return true;
		}
		const int32_t local = g_NetworkSession.GetLocalPeerId();
		if ( !host && g_NetworkSession.GetJoinState() == 4 && g_GameSetup.playerCount != 0 && local >= 0 &&
			 local < GameSetup::NUM_PLAYER_SLOTS && g_GameSetup.slots[local].takingPart && !g_GameSetup.slots[local].ready &&
			 win::GetTickCount() - readySent >= 1000 ) {
			g_GameCommandQueue.SendReady( static_cast<uint16_t>( local ), true );
			readySent = win::GetTickCount();
		}
		if ( host && !checked && static_cast<int32_t>( g_NetworkSession.GetPeer().GetPlayerCount() ) == players &&
			 g_NetworkSession.CountPlayers() == players && g_NetworkSession.IsGreetingDone() && g_NetworkSession.AllReady() ) {
			g_GameCommandQueue.SendReadyCheck( 1 );
			checked = true;
		}
		win::Sleep( 1 );
	}
	return false;
}

// Ports of their own, away from the game's, so that other programs on the machine do not meet these.
constexpr uint32_t HOST_PORT = 27175;
constexpr uint32_t LOSSY_HOST_PORT = 27185;
constexpr uint32_t LOBBY_HOST_PORT = 27195;
constexpr uint16_t LOBBY_PORT = 27199;

// The wait for the start. A lost handshake datagram costs the 12 s resend, and the host admits one joiner at a time,
// each of which then connects to everyone already in: at one datagram in ten the last join took up to 100 s.
constexpr uint32_t START_MS = 180000;

// The lobby server's port on 127.0.0.1; 0: no lobby.
uint16_t s_LobbyPort = 0;

std::unique_ptr<mm::Kit> ConnectLobby( const mm::callbacks_t &callbacks ) {
	return mm::ConnectTcpLobby( "127.0.0.1", s_LobbyPort, callbacks, 0x0100007Fu );
}

struct LobbySearch {
	MatchmakingAdapter adapter;
	bool			   inRoom = false;
	bool			   failed = false;
	bool			   found = false;
	Q_NetAddress	   host;
};

// The first listed game with an open slot, at the address its entry resolves to.
void OnListed( MatchmakingServer &server, void *user ) {
	LobbySearch *search = static_cast<LobbySearch *>( user );
	Q_String	 listing;
	GameInfo	 info;
	if ( search->found || !MatchmakingAdapter::GetServerKey( server, Q_String( u"listing" ), listing ) ||
		 !NetworkSession::ParseGameInfo( listing, info ) || info.players >= info.playersPlusOpen ) {
		return;
	}
	search->found = MatchmakingAdapter::ResolveHostAddress( server.entry, server.entry.publicPort,
															search->adapter.GetPublicAddress(), search->host );
}

// Finds the host's game at the lobby within the time; the address it is joined at.
bool FindListedGame( uint32_t ms, Q_NetAddress &host ) {
	MatchmakingAdapter::SetKitFactory( ConnectLobby );
	LobbySearch search;
	if ( !search.adapter.Create() ) {
		return false;
	}
	search.adapter.AddStatusListener(
		[]( int32_t code, int32_t, void *user ) {
			LobbySearch *s = static_cast<LobbySearch *>( user );
			if ( code == 2 ) {
				s->adapter.JoinTitleRoom();
			} else if ( code == 3 ) {
				s->inRoom = true;
			} else if ( code <= 0 ) {
				s->failed = true;
			}
		},
		&search );
	search.adapter.Connect( Q_String( u"Finder" ) );
	const uint32_t begin = win::GetTickCount();
	uint32_t	   listed = begin - 1000;
	while ( !search.found && !search.failed && win::GetTickCount() - begin < ms ) {
		if ( search.inRoom && win::GetTickCount() - listed >= 200 ) {
			search.adapter.ListServers( OnListed, &search );
			listed = win::GetTickCount();
		}
		search.adapter.Think();
		win::Sleep( 5 );
	}
	search.adapter.Disconnect();
	host = search.host;
	return search.found;
}

// The hosting session's matchmaking adapter lists the game at the lobby once it is connected; its answers arrive
// inside the session's pump.
bool ListHostedGame( uint32_t port ) {
	// a game is listed once the host's own slot is in it
	for ( const uint32_t begin = win::GetTickCount(); g_NetworkSession.CountPlayers() == 0 && win::GetTickCount() - begin < 5000; ) {
		g_NetworkSession.Pump();
		win::Sleep( 1 );
	}
	MatchmakingAdapter::SetKitFactory( ConnectLobby );
	if ( !g_NetworkSession.PrepareMatchmakingAdapter() ) {
		return false;
	}
	static uint32_t s_Port = 0;
	s_Port = port;
	MatchmakingAdapter *adapter = g_NetworkSession.GetMatchmakingAdapter();
	adapter->AddStatusListener(
		[]( int32_t code, int32_t, void * ) {
			Q_String listing;
			if ( code == 2 && g_NetworkSession.BuildGameInfo( listing ) ) {
				g_NetworkSession.GetMatchmakingAdapter()->CreateStagingRoom( g_GameSetup.sessionName, g_GameSetup.playerCount,
																			 Q_String(), listing, static_cast<uint16_t>( s_Port ) );
			}
		},
		nullptr );
	return adapter->Connect( Q_String( u"Lister" ) );
}

// One client: joins 127.0.0.1 at the host's port (or where the lobby lists the host's game), waits for the start
// and reports; it loses the share of the datagrams it sends.
[[noreturn]] void RunClient( int out, uint32_t hostPort, uint32_t port, uint32_t lossPercent, bool throughLobby ) {
	winsock::SetHostSendLoss( lossPercent, port );
	// the host takes its port first
	win::Sleep( 500 );
	PrepareSetup();
	Q_NetAddress address;
	address.SetFromString( u"127.0.0.1", NA_UDP, hostPort );
	if ( throughLobby && ( !FindListedGame( 60000, address ) || address.GetPort() != hostPort ) ) {
		Outcome none;
		_exit( write( out, &none, sizeof( none ) ) == static_cast<ssize_t>( sizeof( none ) ) ? 2 : 1 );
	}
	g_NetworkSession.SetSocket( NA_UDP, port );
	std::memcpy( g_GameSetup.networkAddress, &address, sizeof( address ) );
	Outcome outcome;
	if ( WinsockStartup() && g_NetworkSession.SetMode( 2, true ) && g_NetworkSession.Connect() && PumpUntilStarted( START_MS, false, 4 ) ) {
		outcome.startTurn = g_GameSetup.startTurnCount;
		outcome.seed = g_GameSetup.randomSeed;
		outcome.checksum = GameCommandQueue::ComputeSetupChecksum();
		outcome.localId = g_NetworkSession.GetLocalPeerId();
		// stay until the host has heard everybody's start
		const uint32_t begin = win::GetTickCount();
		while ( win::GetTickCount() - begin < 1500 ) {
			g_NetworkSession.Pump();
			win::Sleep( 1 );
		}
	}
	const bool written = write( out, &outcome, sizeof( outcome ) ) == static_cast<ssize_t>( sizeof( outcome ) );
	_exit( written ? 0 : 1 );
}

// A host and three clients, each losing the share of the datagrams it sends, reach one start. With a lobby port the
// host lists its game at a lobby server started there and the last client finds it through the lobby.
void StartFour( uint32_t hostPort, uint32_t lossPercent, uint16_t lobbyPort = 0 ) {
	// the same test of another build tree on the machine waits instead of meeting this one's processes (the three
	// tests have ports of their own and still run side by side)
	const GamePortsLock ports( "/tmp/qz_session_processes_" + std::to_string( hostPort ) + ".lock" );
	ASSERT_TRUE( WinsockStartup() );
	s_LobbyPort = lobbyPort;
	pid_t server = -1;
	if ( lobbyPort != 0 ) {
		int serverOut[2];
		ASSERT_EQ( pipe( serverOut ), 0 );
		server = fork();
		ASSERT_GE( server, 0 );
		if ( server == 0 ) {
			close( serverOut[0] );
			dup2( serverOut[1], STDOUT_FILENO );
			close( serverOut[1] );
			const std::string portText = std::to_string( lobbyPort );
			execl( QZ_LOBBY_SERVER, QZ_LOBBY_SERVER, "--port", portText.c_str(), "--seconds", "300", static_cast<char *>( nullptr ) );
			_exit( 127 );
		}
		close( serverOut[1] );
		// its first line tells it accepts connections
		std::string line;
		for ( char c = 0; line.find( '\n' ) == std::string::npos && read( serverOut[0], &c, 1 ) == 1; ) {
			line += c;
		}
		close( serverOut[0] );
		if ( line.rfind( "listening", 0 ) != 0 ) {
			kill( server, SIGTERM );
			waitpid( server, nullptr, 0 );
			FAIL() << "the lobby server did not start: " << line;
		}
	}
	PrepareSetup();
	g_GameSetup.levelName.AssignWide( u"Sample.stv" );
	g_GameSetup.sessionName.AssignWide( u"Four of us" );
	// the clients are forked before the host opens its socket, which they must not share
	int	  pipes[3][2];
	pid_t children[3];
	for ( int i = 0; i < 3; i++ ) {
		ASSERT_EQ( pipe( pipes[i] ), 0 );
		children[i] = fork();
		ASSERT_GE( children[i], 0 );
		if ( children[i] == 0 ) {
			close( pipes[i][0] );
			RunClient( pipes[i][1], hostPort, hostPort + 1 + static_cast<uint32_t>( i ), lossPercent, lobbyPort != 0 && i == 2 );
		}
		close( pipes[i][1] );
	}
	winsock::SetHostSendLoss( lossPercent, hostPort );
	g_NetworkSession.SetSocket( NA_UDP, hostPort );
	ASSERT_TRUE( g_NetworkSession.SetMode( 1, true ) ) << "the host needs its port on 127.0.0.1";
	if ( lobbyPort != 0 ) {
		ASSERT_TRUE( ListHostedGame( hostPort ) ) << "the lobby server takes the host";
	}
	const bool started = PumpUntilStarted( START_MS, true, 4 );
	Outcome	   host;
	host.startTurn = g_GameSetup.startTurnCount;
	host.seed = g_GameSetup.randomSeed;
	host.checksum = GameCommandQueue::ComputeSetupChecksum();
	// The host goes on pumping until every client has reported, as the running game would: a start message lost on
	// its way to a client is sent again only by a host that still pumps.
	Outcome clients[3];
	bool	reported[3] = {};
	for ( const uint32_t begin = win::GetTickCount(); win::GetTickCount() - begin < START_MS + 30000; ) {
		pollfd waiting[3];
		for ( int i = 0; i < 3; i++ ) {
			waiting[i] = { reported[i] ? -1 : pipes[i][0], POLLIN, 0 };
		}
		if ( poll( waiting, 3, 0 ) > 0 ) {
			for ( int i = 0; i < 3; i++ ) {
				if ( !reported[i] && waiting[i].revents != 0 ) {
					EXPECT_EQ( read( pipes[i][0], &clients[i], sizeof( clients[i] ) ), static_cast<ssize_t>( sizeof( clients[i] ) ) );
					reported[i] = true;
				}
			}
		}
		if ( reported[0] && reported[1] && reported[2] ) {
			break;
		}
		g_NetworkSession.Pump();
		win::Sleep( 1 );
	}
	std::vector<int32_t> ids;
	for ( int i = 0; i < 3; i++ ) {
		const Outcome &client = clients[i];
		EXPECT_TRUE( reported[i] ) << "client " << i << " reported";
		close( pipes[i][0] );
		int status = 0;
		waitpid( children[i], &status, 0 );
		EXPECT_TRUE( WIFEXITED( status ) && WEXITSTATUS( status ) == 0 ) << "client " << i << " exit " << WEXITSTATUS( status );
		EXPECT_NE( client.startTurn, 0 ) << "client " << i << " started";
		EXPECT_EQ( client.startTurn, host.startTurn );
		EXPECT_EQ( client.seed, host.seed );
		EXPECT_EQ( client.checksum, host.checksum );
		ids.push_back( client.localId );
	}
	EXPECT_TRUE( started );
	std::sort( ids.begin(), ids.end() );
	EXPECT_EQ( ids, ( std::vector<int32_t>{ 1, 2, 3 } ) );
	if ( server > 0 ) {
		kill( server, SIGTERM );
		waitpid( server, nullptr, 0 );
	}
	g_NetworkSession.SetSocket( 0, 0 );
	g_NetworkSession.SetMode( 0, true );
	g_NetworkSession.Close();
	MatchmakingAdapter::SetKitFactory( nullptr );
	g_GameSetup.Reset();
	g_GameSetup.playerCount = 0;
	winsock::SetHostSendLoss( 0, 0 );
}

TEST( SessionProcesses, HostAndThreeClientsStartTheSameGame ) {
	StartFour( HOST_PORT, 0 );
}

// A lost handshake datagram costs a joiner the 12 s resend, so joins here take up to about 40 s. A joiner that heard
// its own slot record before the host's slot count once lost its slot's kind and took itself out everywhere.
TEST( SessionProcesses, HostAndThreeClientsStartTheSameGameLosingOneDatagramInTen ) {
	StartFour( LOSSY_HOST_PORT, 10 );
}

// The lobby's client joins with the others. The host admits one joiner at a time, and a joiner queued behind one
// whose handshakes were lost once ran out of its minute before it could reach the others; one admitted late once
// ran out of the session's wait while its peer still connected to the others.
TEST( SessionProcesses, AClientFindsTheGameThroughTheLobbyLosingOneDatagramInTen ) {
	StartFour( LOBBY_HOST_PORT, 10, LOBBY_PORT );
}

} // namespace
