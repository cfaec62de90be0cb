#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "net/Q_NetPeer.h"

namespace {

// One peer on 127.0.0.1 with the game's sizes; accepts every joiner.
struct BenchPeer {
	Q_PacketPool pool;
	Q_NetPeer	 peer;

	static void OnEvent( const Q_NetEvent &e, void *user ) {
		if ( e.type == 16 ) {
			static_cast<BenchPeer *>( user )->peer.AcceptJoin( e.a );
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
};

// Pumps every peer until `done` holds or five seconds of real time have passed.
template <typename Done>
bool PumpUntil( std::vector<std::unique_ptr<BenchPeer>> &peers, Done done ) {
	const auto start = std::chrono::steady_clock::now();
	while ( !done() ) {
		if ( std::chrono::steady_clock::now() - start > std::chrono::seconds( 5 ) ) {
			return false;
		}
		for ( auto &p : peers ) {
			p->peer.Pump( true );
		}
	}
	return true;
}

// A session of N players in one process, every peer on its own 127.0.0.1 socket. One iteration is one
// lockstep turn: every peer sends a 64-byte turn with SendToAll, then all are pumped until every peer has
// collected that turn, so the time per iteration is the loopback turn latency of the whole mesh.
void BM_PeerTurnOnLoopback( benchmark::State &state ) {
	const uint32_t n = static_cast<uint32_t>( state.range( 0 ) );
	if ( !WinsockStartup() ) {
		state.SkipWithError( "no socket layer" );
		return;
	}
	std::vector<std::unique_ptr<BenchPeer>> peers;
	peers.push_back( std::make_unique<BenchPeer>() );
	if ( !peers[0]->Open() || !peers[0]->peer.Host( Q_NetHostParams() ) ) {
		state.SkipWithError( "no host" );
		return;
	}
	const uint32_t port = peers[0]->peer.GetTransport()->GetSocket()->GetPort();
	for ( uint32_t i = 1; i < n; i++ ) {
		peers.push_back( std::make_unique<BenchPeer>() );
		BenchPeer	   &j = *peers.back();
		Q_NetJoinParams params;
		params.host.SetFromString( u"127.0.0.1", NA_UDP, port );
		params.sessionId = 0;
		if ( !j.Open() || !j.peer.Join( params ) ||
			 !PumpUntil( peers, [&] {
				 for ( auto &p : peers ) {
					 if ( p->peer.GetState() != NPS_IN_SESSION ||
						  p->peer.GetPlayerState( static_cast<int32_t>( i ) ) < NPL_CONNECTING ) {
						 return false;
					 }
				 }
				 return true;
			 } ) ) {
			state.SkipWithError( "join did not complete" );
			return;
		}
	}
	uint8_t command[64] = {};
	for ( auto _ : state ) {
		for ( auto &p : peers ) {
			Q_BufferChain chain;
			chain.PushPiece( command, sizeof( command ) );
			if ( !p->peer.SendToAll( chain ) ) {
				state.SkipWithError( "SendToAll refused" );
				return;
			}
		}
		std::vector<bool> collected( n, false );
		const bool		  ok = PumpUntil( peers, [&] {
			   bool all = true;
			   for ( uint32_t k = 0; k < n; k++ ) {
				   Q_PacketHandle packets[Q_NetPeer::MAX_PLAYERS];
				   if ( !collected[k] ) {
					   collected[k] = peers[k]->peer.CollectTurn( Q_NetPeer::MAX_PLAYERS, packets );
				   }
				   all &= collected[k];
			   }
			   return all;
		   } );
		if ( !ok ) {
			state.SkipWithError( "turn did not complete" );
			return;
		}
	}
	state.SetItemsProcessed( state.iterations() );
	for ( auto &p : peers ) {
		p->peer.Leave( nullptr, nullptr );
	}
	PumpUntil( peers, [&] {
		for ( auto &p : peers ) {
			if ( p->peer.GetState() != NPS_CLOSED ) {
				return false;
			}
		}
		return true;
	} );
}
BENCHMARK( BM_PeerTurnOnLoopback )->Arg( 2 )->Arg( 8 )->Unit( benchmark::kMicrosecond )->Repetitions( 3 );

} // namespace
