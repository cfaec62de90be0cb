#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "net/Q_NetPeer.h"
#include "platform/net/VirtualNetwork.h"
#include "platform/win/Clock.h"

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

// The same session of N players on the in-memory network (no delay, no faults) and the virtual clock, each peer
// on its own virtual host. One iteration is one turn of the whole mesh: every peer's SendToAll, then pumps (the
// clock advanced 1 ms per round) until every peer has collected it. "machine_turn" is the time per machine per
// turn: the iteration's time divided by N.
void BM_PeerTurnOnVirtualNetwork( benchmark::State &state ) {
	const uint32_t n = static_cast<uint32_t>( state.range( 0 ) );
	if ( !WinsockStartup() ) {
		state.SkipWithError( "no socket layer" );
		return;
	}
	win::UseVirtualClock( 1000000000ll );
	winsock::UseVirtualNetwork( 1 );
	std::vector<int> hosts;
	for ( uint32_t i = 0; i < n; i++ ) {
		const std::string a = "10.0.0." + std::to_string( i + 1 );
		hosts.push_back( winsock::AddVirtualHost( ( "b" + std::to_string( i ) ).c_str(), winsock::inet_addr( a.c_str() ) ) );
	}
	std::vector<std::unique_ptr<BenchPeer>> peers;
	const auto								pumpAll = [&]( uint32_t rounds ) {
		 for ( uint32_t r = 0; r < rounds; r++ ) {
			 win::AdvanceVirtualClock( 1000000 );
			 for ( uint32_t k = 0; k < peers.size(); k++ ) {
				 winsock::SetCurrentVirtualHost( hosts[k] );
				 peers[k]->peer.Pump( true );
			 }
		 }
	};
	const auto finish = [&] {
		for ( auto &p : peers ) {
			p->peer.Close();
		}
		peers.clear();
		winsock::UseRealNetwork();
		win::UseRealClock();
	};
	for ( uint32_t i = 0; i < n; i++ ) {
		winsock::SetCurrentVirtualHost( hosts[i] );
		peers.push_back( std::make_unique<BenchPeer>() );
		BenchPeer &p = *peers.back();
		if ( !p.Open() ) {
			finish();
			state.SkipWithError( "no peer" );
			return;
		}
		bool started = false;
		if ( i == 0 ) {
			started = p.peer.Host( Q_NetHostParams() );
		} else {
			Q_NetJoinParams params;
			params.host.SetFromString( u"10.0.0.1", NA_UDP, peers[0]->peer.GetTransport()->GetSocket()->GetPort() );
			params.sessionId = 0;
			started = p.peer.Join( params );
		}
		pumpAll( 300 );
		if ( !started || p.peer.GetState() != NPS_IN_SESSION ) {
			finish();
			state.SkipWithError( "join did not complete" );
			return;
		}
	}
	uint8_t	 command[64] = {};
	uint64_t rounds = 0;
	for ( auto _ : state ) {
		for ( uint32_t k = 0; k < n; k++ ) {
			winsock::SetCurrentVirtualHost( hosts[k] );
			Q_BufferChain chain;
			chain.PushPiece( command, sizeof( command ) );
			if ( !peers[k]->peer.SendToAll( chain ) ) {
				state.SkipWithError( "SendToAll refused" );
				finish();
				return;
			}
		}
		std::vector<bool> collected( n, false );
		uint32_t		  left = n;
		for ( uint32_t round = 0; left != 0; round++ ) {
			if ( round > 5000 ) {
				state.SkipWithError( "turn did not complete" );
				finish();
				return;
			}
			pumpAll( 1 );
			rounds++;
			for ( uint32_t k = 0; k < n; k++ ) {
				Q_PacketHandle packets[Q_NetPeer::MAX_PLAYERS];
				if ( !collected[k] && peers[k]->peer.CollectTurn( Q_NetPeer::MAX_PLAYERS, packets ) ) {
					collected[k] = true;
					left--;
				}
			}
		}
	}
	state.counters["pump_rounds"] = benchmark::Counter( static_cast<double>( rounds ), benchmark::Counter::kAvgIterations );
	state.counters["machine_turn"] =
		benchmark::Counter( static_cast<double>( state.iterations() ) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert );
	finish();
}
BENCHMARK( BM_PeerTurnOnVirtualNetwork )->Arg( 8 )->Unit( benchmark::kMicrosecond )->Repetitions( 3 );

} // namespace
