#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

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
	// The game's sizes by default; `maxima` and `transportMessage` raise the message sizes.
	bool Open( uint32_t maxima = 400, uint32_t transportMessage = 512 ) {
		pool.Init( transportMessage + 512, 512, 0 );
		Q_NetPeerSettings s;
		s.pool = &pool;
		s.applicationId = 2;
		s.version = 9001;
		s.maxPlayers = 8;
		s.maxUserMessage = s.maxTurnMessage = maxima;
		s.maxSessionName = s.maxSessionData = s.maxPlayerData = 400;
		s.transport.maxMessage = transportMessage;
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

// Eight peers on the in-memory network and virtual clock, turns active and none sent, so after six seconds
// every peer is stalled (threshold 5000 ms) and exchanges reports. One iteration: the clock moves 5 ms, the
// other seven peers are pumped untimed, then the host's Pump is timed. Arg 1: stalled; arg 0: the same
// session with stall handling off. The difference is the stall step (reports amortised: one per player per
// second).
void BM_StallStepEightPlayers( benchmark::State &state ) {
	const bool stall = state.range( 0 ) != 0;
	if ( !WinsockStartup() ) {
		state.SkipWithError( "no socket layer" );
		return;
	}
	win::UseVirtualClock( 1000000000ll );
	winsock::UseVirtualNetwork( 1 );
	const uint32_t	 n = 8;
	std::vector<int> hosts;
	for ( uint32_t i = 0; i < n; i++ ) {
		const std::string a = "10.0.0." + std::to_string( i + 1 );
		hosts.push_back( winsock::AddVirtualHost( ( "s" + std::to_string( i ) ).c_str(), winsock::inet_addr( a.c_str() ) ) );
	}
	std::vector<std::unique_ptr<BenchPeer>> peers;
	const auto								pump = [&]( uint32_t from ) {
		 for ( uint32_t k = from; k < peers.size(); k++ ) {
			 winsock::SetCurrentVirtualHost( hosts[k] );
			 peers[k]->peer.Pump( true );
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
		bool	   started = p.Open();
		if ( started && i == 0 ) {
			started = p.peer.Host( Q_NetHostParams() );
		} else if ( started ) {
			Q_NetJoinParams params;
			params.host.SetFromString( u"10.0.0.1", NA_UDP, peers[0]->peer.GetTransport()->GetSocket()->GetPort() );
			params.sessionId = 0;
			started = p.peer.Join( params );
		}
		for ( int r = 0; r < 300; r++ ) {
			win::AdvanceVirtualClock( 1000000 );
			pump( 0 );
		}
		if ( !started || p.peer.GetState() != NPS_IN_SESSION ) {
			finish();
			state.SkipWithError( "join did not complete" );
			return;
		}
	}
	for ( auto &p : peers ) {
		p->peer.SetStallThreshold( stall ? 5000 : 0 );
	}
	for ( int r = 0; r < 1300; r++ ) {
		win::AdvanceVirtualClock( 5000000 );
		pump( 0 );
	}
	if ( peers[0]->peer.IsStalled() != stall ) {
		finish();
		state.SkipWithError( "the session did not reach the wanted state" );
		return;
	}
	for ( auto _ : state ) {
		state.PauseTiming();
		win::AdvanceVirtualClock( 5000000 );
		pump( 1 );
		winsock::SetCurrentVirtualHost( hosts[0] );
		state.ResumeTiming();
		peers[0]->peer.Pump( true );
	}
	if ( peers[0]->peer.IsStalled() != stall ) {
		state.SkipWithError( "the stall ended during the run" );
	}
	finish();
}
BENCHMARK( BM_StallStepEightPlayers )->Arg( 0 )->Arg( 1 )->Unit( benchmark::kMicrosecond )->Repetitions( 3 );

// A 4 MB file from one peer to another over 127.0.0.1 UDP, both pumped in one thread as fast as they go,
// from the acceptance to the receiver's completion event. "bytes_per_second" is the transfer rate. Arg: the
// peers' message maxima (400, the game's: 379-byte chunks; 8000: 7979-byte chunks on 8192-byte messages).
void BM_FileTransferOnLoopback( benchmark::State &state ) {
	const uint32_t maxima = static_cast<uint32_t>( state.range( 0 ) );
	const uint32_t transportMessage = maxima <= 400 ? 512 : maxima + 192;
	if ( !WinsockStartup() ) {
		state.SkipWithError( "no socket layer" );
		return;
	}
	const std::filesystem::path folder =
		std::filesystem::temp_directory_path() / ( "qz_bench_file_" + std::to_string( ::getpid() ) );
	std::filesystem::create_directories( folder );
	const uint32_t	  size = 4u << 20;
	std::vector<char> bytes( size );
	for ( uint32_t i = 0; i < size; i++ ) {
		bytes[i] = static_cast<char>( i * 2654435761u >> 24 );
	}
	std::ofstream( folder / "source.bin", std::ios::binary ).write( bytes.data(), size );
	const auto engine = []( const std::filesystem::path &p ) {
		std::string text = p.string();
		for ( char &c : text ) {
			c = c == '/' ? '\\' : c;
		}
		return text;
	};
	std::vector<std::unique_ptr<BenchPeer>> peers;
	peers.push_back( std::make_unique<BenchPeer>() );
	peers.push_back( std::make_unique<BenchPeer>() );
	Q_NetJoinParams params;
	if ( !peers[0]->Open( maxima, transportMessage ) || !peers[0]->peer.Host( Q_NetHostParams() ) ||
		 !peers[1]->Open( maxima, transportMessage ) ) {
		state.SkipWithError( "no peers" );
		return;
	}
	params.host.SetFromString( u"127.0.0.1", NA_UDP, peers[0]->peer.GetTransport()->GetSocket()->GetPort() );
	params.sessionId = 0;
	if ( !peers[1]->peer.Join( params ) ||
		 !PumpUntil( peers, [&] { return peers[1]->peer.GetState() == NPS_IN_SESSION; } ) ) {
		state.SkipWithError( "join did not complete" );
		return;
	}
	struct Watch {
		int32_t offered = -1;
		bool	received = false;
	} watch;
	peers[1]->peer.RegisterEventHandler(
		17, []( const Q_NetEvent &e, void *w ) { static_cast<Watch *>( w )->offered = e.a; }, &watch );
	peers[1]->peer.RegisterEventHandler(
		20, []( const Q_NetEvent &, void *w ) { static_cast<Watch *>( w )->received = true; }, &watch );
	for ( auto _ : state ) {
		state.PauseTiming();
		watch = Watch();
		if ( !peers[0]->peer.SendFile( 1, engine( folder / "source.bin" ).c_str(), 0 ) ||
			 !PumpUntil( peers, [&] { return watch.offered >= 0; } ) ||
			 !peers[1]->peer.SetFileTarget( watch.offered, engine( folder / "target.bin" ).c_str() ) ) {
			state.SkipWithError( "no offer" );
			break;
		}
		state.ResumeTiming();
		if ( !peers[1]->peer.AcceptFile( watch.offered ) ) {
			state.SkipWithError( "not accepted" );
			break;
		}
		const auto start = std::chrono::steady_clock::now();
		while ( !watch.received && std::chrono::steady_clock::now() - start < std::chrono::seconds( 600 ) ) {
			peers[0]->peer.Pump( true );
			peers[1]->peer.Pump( true );
		}
		if ( !watch.received ) {
			state.SkipWithError( "the file did not arrive" );
			break;
		}
	}
	state.SetBytesProcessed( static_cast<int64_t>( state.iterations() ) * size );
	for ( auto &p : peers ) {
		p->peer.Close();
	}
	std::error_code ignored;
	std::filesystem::remove_all( folder, ignored );
}
BENCHMARK( BM_FileTransferOnLoopback )->Arg( 400 )->Arg( 8000 )->Unit( benchmark::kMillisecond )->Iterations( 1 )->Repetitions( 2 );

} // namespace
