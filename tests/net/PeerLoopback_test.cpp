#include "net/Q_NetPeer.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t TURNS = 200;

// The text player `index` sends for turn `t`: its length varies with the turn.
std::string TurnText( uint32_t t, int32_t index ) {
	return "turn " + std::to_string( t ) + " from " + std::to_string( index ) +
		   std::string( t % 250, static_cast<char>( 'a' + ( t + index ) % 26 ) );
}

// One peer on 127.0.0.1 that plays TURNS turns with one other player and logs what it collects.
struct LoopbackPeer {
	Q_PacketPool pool;
	Q_NetPeer	 peer;
	std::string	 log;
	uint32_t	 collected = 0;
	bool		 bad = false;

	static void OnEvent( const Q_NetEvent &e, void *user ) {
		LoopbackPeer *const self = static_cast<LoopbackPeer *>( user );
		if ( e.type == 16 ) {
			self->peer.AcceptJoin( e.a );
		}
	}

	bool Open() {
		pool.Init( 1024, 512, 0 );
		Q_NetPeerSettings s;
		s.pool = &pool;
		s.applicationId = 2;
		s.version = 9001;
		s.maxPlayers = 8;
		s.maxUserMessage = s.maxTurnMessage = 400;
		s.maxSessionName = s.maxSessionData = s.maxPlayerData = 400;
		s.transport.maxMessage = 512;
		s.transport.socketKind = NA_UDP;
		s.transport.port = 0;
		if ( !peer.Open( s ) ) {
			return false;
		}
		for ( uint32_t t = 0; t < Q_NetPeer::EVENT_TYPES; t++ ) {
			peer.RegisterEventHandler( t, &OnEvent, this );
		}
		return true;
	}

	// This peer is in the session and knows both players (a joiner is activated by its first turn).
	bool BothKnown() const {
		return peer.GetState() == NPS_IN_SESSION && peer.GetPlayerState( 0 ) >= NPL_CONNECTING &&
			   peer.GetPlayerState( 1 ) >= NPL_CONNECTING;
	}

	// Sends this peer's turn when it is due and collects the current turn when it is complete.
	void Step() {
		if ( NextNetTurn( peer.GetSendTurn() ) == peer.GetTurn() ) {
			const std::string m = TurnText( peer.GetTurn(), peer.GetLocalPlayer() );
			Q_BufferChain	  chain;
			chain.PushPiece( m.data(), static_cast<uint32_t>( m.size() ) );
			peer.SendToAll( chain );
		}
		Q_PacketHandle packets[Q_NetPeer::MAX_PLAYERS];
		const uint32_t t = peer.GetTurn();
		if ( !peer.CollectTurn( Q_NetPeer::MAX_PLAYERS, packets ) ) {
			return;
		}
		log += std::to_string( t ) + ":";
		for ( uint32_t i = 0; i < Q_NetPeer::MAX_PLAYERS; i++ ) {
			if ( packets[i] == nullptr ) {
				bad |= i < 2;
				continue;
			}
			bad |= i >= 2;
			char		   buffer[512];
			const uint32_t n = pool.CopyOut( packets[i], buffer, sizeof( buffer ) );
			bad |= std::string( buffer, n ) != TurnText( t, static_cast<int32_t>( i ) );
			log += std::to_string( i ) + "/" + std::to_string( n ) + ";";
		}
		log += "\n";
		collected++;
	}

	// Plays the turns, leaves and waits for the close; true when all of it happened within the limit.
	bool Play() {
		const auto start = std::chrono::steady_clock::now();
		bool	   leaving = false;
		bool	   started = false;
		while ( std::chrono::steady_clock::now() - start < std::chrono::seconds( 60 ) ) {
			peer.Pump( true );
			started |= BothKnown();
			if ( started && !leaving && collected < TURNS ) {
				Step();
			}
			if ( !leaving && collected == TURNS ) {
				peer.Leave( nullptr, nullptr );
				leaving = true;
			}
			if ( leaving && peer.GetState() == NPS_CLOSED ) {
				return !bad && pool.GetUsedCount() == 0;
			}
			usleep( 200 );
		}
		fprintf( stderr, "player %d: state %d, %u turns collected, turn %u, send turn %u, players %d %d\n",
				 peer.GetLocalPlayer(), peer.GetState(), collected, peer.GetTurn(), peer.GetSendTurn(),
				 peer.GetPlayerState( 0 ), peer.GetPlayerState( 1 ) );
		return false;
	}
};

// A host and a joiner in two processes on 127.0.0.1 play 200 turns: every turn each collects holds both
// players' messages intact, both collect the same turns, and both leave with their pools whole.
TEST( PeerLoopback, TwoProcessesPlayTwoHundredTurns ) {
	ASSERT_TRUE( WinsockStartup() );
	LoopbackPeer host;
	ASSERT_TRUE( host.Open() );
	Q_NetHostParams h;
	ASSERT_TRUE( host.peer.Host( h ) );
	const uint32_t port = host.peer.GetTransport()->GetSocket()->GetPort();
	ASSERT_NE( port, 0u );
	int pipeEnds[2];
	ASSERT_EQ( pipe( pipeEnds ), 0 );
	const pid_t child = fork();
	ASSERT_GE( child, 0 );
	if ( child == 0 ) {
		close( pipeEnds[0] );
		LoopbackPeer joiner;
		if ( !joiner.Open() ) {
			_exit( 2 );
		}
		Q_NetJoinParams j;
		j.host.SetFromString( u"127.0.0.1", NA_UDP, port );
		j.sessionId = 0;
		if ( !joiner.peer.Join( j ) ) {
			_exit( 3 );
		}
		const bool	  ok = joiner.Play();
		// The log is far below the pipe's buffer: the write does not wait for the reader.
		const ssize_t written = write( pipeEnds[1], joiner.log.data(), joiner.log.size() );
		close( pipeEnds[1] );
		_exit( ok && written == static_cast<ssize_t>( joiner.log.size() ) ? 0 : 1 );
	}
	close( pipeEnds[1] );
	const bool ok = host.Play();
	int		   status = -1;
	ASSERT_EQ( waitpid( child, &status, 0 ), child );
	std::string joinerLog;
	char		buffer[4096];
	for ( ssize_t n; ( n = read( pipeEnds[0], buffer, sizeof( buffer ) ) ) > 0; ) {
		joinerLog.append( buffer, static_cast<size_t>( n ) );
	}
	close( pipeEnds[0] );
	EXPECT_TRUE( ok );
	EXPECT_EQ( host.collected, TURNS );
	EXPECT_TRUE( WIFEXITED( status ) );
	EXPECT_EQ( WEXITSTATUS( status ), 0 );
	EXPECT_EQ( joinerLog, host.log );
}

} // namespace
