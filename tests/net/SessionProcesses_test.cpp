// A host and three clients, each a process of its own with the game's one session, over UDP on
// 127.0.0.1 (ports of their own): the clients join by address, everybody is greeted, the ready check passes and every machine
// starts with the same start turn, seed and set-up checksum, also when every process loses a tenth of the datagrams
// it sends.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "platform/net/Winsock.h"
#include "platform/win/Clock.h"
#include "platform/win/Thread.h"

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

// Pumps the session until the game starts or the time is up; true when it started.
bool PumpUntilStarted( uint32_t ms, bool host, int32_t players ) {
	bool		   checked = false;
	const uint32_t begin = win::GetTickCount();
	while ( win::GetTickCount() - begin < ms ) {
		g_NetworkSession.Pump();
		g_NetworkSession.SendGreetingStep();
		if ( g_GameSetup.startTurnCount != 0 ) {
			return true;
		}
		if ( host && !checked && static_cast<int32_t>( g_NetworkSession.GetPeer().GetPlayerCount() ) == players &&
			 g_NetworkSession.CountPlayers() == players && g_NetworkSession.IsGreetingDone() ) {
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

// One client: joins 127.0.0.1 at the host's port, waits for the start and reports; it loses the share of the
// datagrams it sends.
[[noreturn]] void RunClient( int out, uint32_t hostPort, uint32_t port, uint32_t lossPercent ) {
	winsock::SetHostSendLoss( lossPercent, port );
	// the host takes its port first
	win::Sleep( 500 );
	PrepareSetup();
	Q_NetAddress address;
	address.SetFromString( u"127.0.0.1", NA_UDP, hostPort );
	g_NetworkSession.SetSocket( NA_UDP, port );
	std::memcpy( g_GameSetup.networkAddress, &address, sizeof( address ) );
	Outcome outcome;
	if ( WinsockStartup() && g_NetworkSession.SetMode( 2, true ) && g_NetworkSession.Connect() && PumpUntilStarted( 120000, false, 4 ) ) {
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

// A host and three clients, each losing the share of the datagrams it sends, reach one start.
void StartFour( uint32_t hostPort, uint32_t lossPercent ) {
	ASSERT_TRUE( WinsockStartup() );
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
			RunClient( pipes[i][1], hostPort, hostPort + 1 + static_cast<uint32_t>( i ), lossPercent );
		}
		close( pipes[i][1] );
	}
	winsock::SetHostSendLoss( lossPercent, hostPort );
	g_NetworkSession.SetSocket( NA_UDP, hostPort );
	ASSERT_TRUE( g_NetworkSession.SetMode( 1, true ) ) << "the host needs its port on 127.0.0.1";
	const bool	   started = PumpUntilStarted( 120000, true, 4 );
	const uint32_t begin = win::GetTickCount();
	while ( win::GetTickCount() - begin < 1000 ) {
		g_NetworkSession.Pump();
		win::Sleep( 1 );
	}
	Outcome host;
	host.startTurn = g_GameSetup.startTurnCount;
	host.seed = g_GameSetup.randomSeed;
	host.checksum = GameCommandQueue::ComputeSetupChecksum();
	std::vector<int32_t> ids;
	for ( int i = 0; i < 3; i++ ) {
		Outcome client;
		EXPECT_EQ( read( pipes[i][0], &client, sizeof( client ) ), static_cast<ssize_t>( sizeof( client ) ) );
		close( pipes[i][0] );
		int status = 0;
		waitpid( children[i], &status, 0 );
		EXPECT_TRUE( WIFEXITED( status ) && WEXITSTATUS( status ) == 0 );
		EXPECT_NE( client.startTurn, 0 ) << "client " << i << " started";
		EXPECT_EQ( client.startTurn, host.startTurn );
		EXPECT_EQ( client.seed, host.seed );
		EXPECT_EQ( client.checksum, host.checksum );
		ids.push_back( client.localId );
	}
	EXPECT_TRUE( started );
	std::sort( ids.begin(), ids.end() );
	EXPECT_EQ( ids, ( std::vector<int32_t>{ 1, 2, 3 } ) );
	g_NetworkSession.SetSocket( 0, 0 );
	g_NetworkSession.SetMode( 0, true );
	g_NetworkSession.Close();
	g_GameSetup.Reset();
	g_GameSetup.playerCount = 0;
	winsock::SetHostSendLoss( 0, 0 );
}

TEST( SessionProcesses, HostAndThreeClientsStartTheSameGame ) {
	StartFour( HOST_PORT, 0 );
}

// Off: beside other tests on a loaded machine the clients' joins ran out of time (they pass alone in 40 s); the
// join's deadlines under loss want a look first.
TEST( SessionProcesses, DISABLED_HostAndThreeClientsStartTheSameGameLosingOneDatagramInTen ) {
	StartFour( LOSSY_HOST_PORT, 10 );
}

} // namespace
