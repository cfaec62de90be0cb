#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "net/NetTurns.h"
#include "net/Q_ConnectionManager.h"
#include "net/Q_NetPeer.h"
#include "platform/net/VirtualNetwork.h"
#include "platform/win/Clock.h"

// Throughput of the transport and of a lockstep session on the in-memory network under seeded faults, timed by
// the virtual clock (1 ms per round, every end ticked each round). The counters are virtual seconds and rates,
// not the wall time of the run.

namespace {

struct Impairment {
	const char *name;
	float		loss;
	float		duplicate;
	float		reorder;
	bool		partition; // both ways, 5 s, starting 1 s into the run
};

// Held back: 10 to 200 ms on top of a 1 ms link.
const Impairment IMPAIRMENTS[] = {
	{ "clean", 0.0f, 0.0f, 0.0f, false },
	{ "loss 10%", 0.1f, 0.0f, 0.0f, false },
	{ "reorder 10%", 0.0f, 0.0f, 0.1f, false },
	{ "loss, duplication, reorder", 0.1f, 0.05f, 0.1f, false },
	{ "all and a 5 s partition", 0.1f, 0.05f, 0.1f, true },
};

void UseImpairment( const Impairment &m ) {
	winsock::VirtualFaults f;
	f.lossRate = m.loss;
	f.duplicateRate = m.duplicate;
	f.reorderRate = m.reorder;
	f.baseDelayUs = 1000;
	f.reorderMinDelayUs = 10000;
	f.reorderDelayUs = 200000;
	f.receiveQueueLimit = 4096;
	winsock::SetVirtualFaults( f );
}

void Partition( const std::vector<std::string> &a, const std::vector<std::string> &b ) {
	const int64_t now = static_cast<int64_t>( win::GetTickCount() ) * 1000000ll;
	for ( const std::string &x : a ) {
		for ( const std::string &y : b ) {
			winsock::AddVirtualPartition( winsock::inet_addr( x.c_str() ), winsock::inet_addr( y.c_str() ),
										  now + 1000000000ll, now + 6000000000ll );
		}
	}
}

std::string HostAddress( uint32_t i ) {
	return "10.0.0." + std::to_string( i + 1 );
}

struct StreamEnd {
	Q_PacketPool		pool;
	Q_ConnectionManager manager;
	uint32_t			handle = Q_ConnectionManager::INVALID_HANDLE;
	uint32_t			received = 0;

	static void OnEvent( const Q_TransportEvent &e, void *context ) {
		StreamEnd *const self = static_cast<StreamEnd *>( context );
		if ( e.type == TE_CONNECTED ) {
			self->handle = e.handle;
		} else if ( e.type == TE_RECEIVED ) {
			const Q_PacketHandle p = self->manager.Receive( e.handle, e.data );
			if ( p != nullptr ) {
				self->pool.Free( p );
				self->received++;
			}
		}
	}
	bool Open( int host ) {
		pool.Init( 1024, 512, 0 ); // the game's pool
		winsock::SetCurrentVirtualHost( host );
		Q_TransportSettings s;
		s.socketKind = NA_UDP;
		s.port = 4000;
		if ( !manager.Init( s, &pool, nullptr ) ) {
			return false;
		}
		for ( uint32_t t = 0; t < TE_COUNT; t++ ) {
			manager.SetEventCallback( t, &OnEvent, this );
		}
		return true;
	}
};

// 2,000 reliable messages of 1 to 256 bytes each way on one connection, unpaced: each round every end queues
// as many as its connection takes. "seconds": virtual time until both directions are complete (60 when they
// are not); "delivered": messages delivered of the 4,000 within 60 s; "longest_stall": the longest time either
// direction went without a delivery before it was complete. The second argument is the network's seed (29 for
// the table of impairments).
void BM_TransportStreamUnderFaults( benchmark::State &state ) {
	const Impairment &m = IMPAIRMENTS[state.range( 0 )];
	state.SetLabel( m.name );
	const uint32_t total = 2000;
	const uint32_t seed = static_cast<uint32_t>( state.range( 1 ) );
	WinsockStartup();
	for ( auto _ : state ) {
		win::UseVirtualClock( 1000000000ll );
		winsock::UseVirtualNetwork( seed );
		const int ha = winsock::AddVirtualHost( "a", winsock::inet_addr( "10.0.0.1" ) );
		const int hb = winsock::AddVirtualHost( "b", winsock::inet_addr( "10.0.0.2" ) );
		double	  seconds = 60.0;
		uint32_t  delivered = 0, stall = 0;
		uint64_t  datagrams = 0;
		{
			StreamEnd  a, b;
			const auto tick = [&] {
				win::AdvanceVirtualClock( 1000000 );
				winsock::SetCurrentVirtualHost( ha );
				a.manager.Tick( true );
				winsock::SetCurrentVirtualHost( hb );
				b.manager.Tick( true );
			};
			if ( !a.Open( ha ) || !b.Open( hb ) ) {
				state.SkipWithError( "no transport" );
				break;
			}
			Q_NetAddress to;
			to.SetFromString( u"10.0.0.1", NA_UDP, 4000 );
			uint32_t h = 0;
			winsock::SetCurrentVirtualHost( hb );
			b.manager.Connect( &h, to );
			for ( int i = 0; i < 2000 && ( a.handle == Q_ConnectionManager::INVALID_HANDLE || b.handle == Q_ConnectionManager::INVALID_HANDLE ); i++ ) {
				tick();
			}
			UseImpairment( m );
			if ( m.partition ) {
				Partition( { "10.0.0.1" }, { "10.0.0.2" } );
				Partition( { "10.0.0.2" }, { "10.0.0.1" } );
			}
			const winsock::VirtualCounters before = winsock::GetVirtualCounters();
			uint8_t						   message[256];
			uint32_t					   sentA = 0, sentB = 0;
			uint32_t					   lastA = 0, lastB = 0, seenA = 0, seenB = 0;
			for ( uint32_t ms = 1; ms <= 60000; ms++ ) {
				for ( StreamEnd *e : { &a, &b } ) {
					uint32_t &sent = e == &a ? sentA : sentB;
					while ( sent < total ) {
						const uint32_t length = 1 + ( sent * 7919u ) % 256u;
						if ( !e->manager.SendBytes( e->handle, message, length, true ) ) {
							break;
						}
						sent++;
					}
				}
				tick();
				for ( StreamEnd *e : { &a, &b } ) {
					uint32_t &last = e == &a ? lastA : lastB, &seen = e == &a ? seenA : seenB;
					if ( e->received != seen || e->received == total ) {
						seen = e->received;
						last = ms;
					} else if ( ms - last > stall ) {
						stall = ms - last;
					}
				}
				if ( a.received == total && b.received == total ) {
					seconds = ms / 1000.0;
					break;
				}
			}
			delivered = a.received + b.received;
			datagrams = winsock::GetVirtualCounters().sent - before.sent;
		}
		winsock::UseRealNetwork();
		win::UseRealClock();
		state.counters["seconds"] = seconds;
		state.counters["delivered"] = delivered;
		state.counters["datagrams_per_message"] = static_cast<double>( datagrams ) / ( delivered ? delivered : 1 );
		state.counters["longest_stall"] = stall / 1000.0;
	}
}
BENCHMARK( BM_TransportStreamUnderFaults )
	->ArgsProduct( { benchmark::CreateDenseRange( 0, 4, 1 ), { 29 } } )
	->Iterations( 1 )
	->Unit( benchmark::kMillisecond );
// 10 % loss on ten seeds of the network.
BENCHMARK( BM_TransportStreamUnderFaults )
	->ArgsProduct( { { 1 }, benchmark::CreateDenseRange( 1, 10, 1 ) } )
	->Iterations( 1 )
	->Unit( benchmark::kMillisecond );

struct LockstepPeer {
	Q_PacketPool pool;
	Q_NetPeer	 peer;
	int			 host = -1;
	uint32_t	 nextTurnAt = 0; // virtual ms before which the next turn is not taken
	uint32_t	 collected = 0;

	static void OnEvent( const Q_NetEvent &e, void *user ) {
		if ( e.type == 16 ) {
			static_cast<LockstepPeer *>( user )->peer.AcceptJoin( e.a );
		}
	}
	uint32_t lastTurnAt = 0;
	uint32_t longestGap = 0; // between two collected turns
	uint32_t longestGapAt = 0;

	bool Open( int virtualHost, bool gameTimes = false ) {
		host = virtualHost;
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
		s.transport.port = 4000;
		if ( gameTimes ) { // the game session's transport times
			s.transport.connectTimeout = 60000;
			s.transport.resendInterval = 12000;
			s.transport.initialRoundTrip = 400;
		}
		winsock::SetCurrentVirtualHost( virtualHost );
		if ( !peer.Open( s ) ) {
			return false;
		}
		for ( uint32_t t = 0; t < Q_NetPeer::EVENT_TYPES; t++ ) {
			peer.RegisterEventHandler( t, &OnEvent, this );
		}
		return true;
	}
	// The game's pacing: three turns in flight, a turn taken when complete and at most every 100 ms.
	void Play( uint32_t now ) {
		uint8_t		   command[64] = {};
		const uint32_t last = NextNetTurn( NextNetTurn( peer.GetTurn() ) );
		while ( peer.GetSendTurn() == NET_TURN_NONE ||
				( peer.GetSendTurn() != last && !IsNetTurnAfter( peer.GetSendTurn(), last ) ) ) {
			Q_BufferChain chain;
			chain.PushPiece( command, sizeof( command ) );
			if ( !peer.SendToAll( chain ) ) {
				break;
			}
		}
		if ( now < nextTurnAt ) {
			return;
		}
		Q_PacketHandle packets[Q_NetPeer::MAX_PLAYERS];
		if ( peer.CollectTurn( Q_NetPeer::MAX_PLAYERS, packets ) ) {
			if ( collected != 0 && now - lastTurnAt > longestGap ) {
				longestGap = now - lastTurnAt;
				longestGapAt = now;
			}
			lastTurnAt = now;
			collected++;
			nextTurnAt = ( nextTurnAt != 0 ? nextTurnAt : now ) + 100;
			if ( nextTurnAt < now ) {
				nextTurnAt = now; // a late turn does not buy a burst of quick ones
			}
		}
	}
};

// Eight peers in one session playing 10 turns a second for 60 s of virtual time under the faults.
// "turns_per_second": the slowest peer's collected turns over the 60 s; "longest_stall": the longest wait of any
// peer between two turns (100 ms is the pace). The second argument is the network's seed.
void BM_LockstepEightPeersUnderFaults( benchmark::State &state ) {
	const Impairment &m = IMPAIRMENTS[state.range( 0 )];
	state.SetLabel( m.name );
	const uint32_t n = 8;
	WinsockStartup();
	for ( auto _ : state ) {
		win::UseVirtualClock( 1000000000ll );
		winsock::UseVirtualNetwork( static_cast<uint32_t>( state.range( 1 ) ) );
		std::vector<std::unique_ptr<LockstepPeer>> peers;
		const auto								   round = [&]( uint32_t now, bool play ) {
			win::AdvanceVirtualClock( 1000000 );
			for ( auto &p : peers ) {
				winsock::SetCurrentVirtualHost( p->host );
				p->peer.Pump( true );
				if ( play ) {
					p->Play( now );
				}
			}
		};
		bool joined = true;
		for ( uint32_t i = 0; i < n && joined; i++ ) {
			const int host = winsock::AddVirtualHost( ( "p" + std::to_string( i ) ).c_str(),
													  winsock::inet_addr( HostAddress( i ).c_str() ) );
			peers.push_back( std::make_unique<LockstepPeer>() );
			LockstepPeer &p = *peers.back();
			joined = p.Open( host );
			if ( joined && i == 0 ) {
				joined = p.peer.Host( Q_NetHostParams() );
			} else if ( joined ) {
				Q_NetJoinParams params;
				params.host.SetFromString( u"10.0.0.1", NA_UDP, 4000 );
				params.sessionId = 0;
				joined = p.peer.Join( params );
			}
			for ( int r = 0; r < 300; r++ ) {
				round( 0, false );
			}
			joined = joined && p.peer.GetState() == NPS_IN_SESSION;
		}
		if ( !joined ) {
			state.SkipWithError( "join did not complete" );
		} else {
			UseImpairment( m );
			if ( m.partition ) {
				std::vector<std::string> low, high;
				for ( uint32_t i = 0; i < n; i++ ) {
					( i < n / 2 ? low : high ).push_back( HostAddress( i ) );
				}
				Partition( low, high );
				Partition( high, low );
			}
			for ( uint32_t ms = 1; ms <= 60000; ms++ ) {
				round( ms, true );
			}
			uint32_t slowest = peers[0]->collected, gap = 0, gapAt = 0;
			for ( auto &p : peers ) {
				slowest = p->collected < slowest ? p->collected : slowest;
				if ( p->longestGap > gap ) {
					gap = p->longestGap;
					gapAt = p->longestGapAt;
				}
			}
			state.counters["stall_at"] = gapAt / 1000.0;
			state.counters["turns_per_second"] = slowest / 60.0;
			state.counters["longest_stall"] = gap / 1000.0;
		}
		for ( auto &p : peers ) {
			p->peer.Close();
		}
		peers.clear();
		winsock::UseRealNetwork();
		win::UseRealClock();
	}
}
BENCHMARK( BM_LockstepEightPeersUnderFaults )
	->ArgsProduct( { benchmark::CreateDenseRange( 0, 4, 1 ), { 31 } } )
	->Iterations( 1 )
	->Unit( benchmark::kMillisecond );
// Loss, duplication and holding back together on ten seeds.
BENCHMARK( BM_LockstepEightPeersUnderFaults )
	->ArgsProduct( { { 3 }, benchmark::CreateDenseRange( 1, 10, 1 ) } )
	->Iterations( 1 )
	->Unit( benchmark::kMillisecond );

// Eight peers start one session under the faults from the first datagram, with the game session's transport
// times: the host opens it and the seven join at once. "start_seconds": virtual time until every peer is in the
// session (120 when they are not).
void BM_EightPeersStartUnderFaults( benchmark::State &state ) {
	const Impairment &m = IMPAIRMENTS[state.range( 0 )];
	state.SetLabel( m.name );
	const uint32_t n = 8;
	WinsockStartup();
	for ( auto _ : state ) {
		win::UseVirtualClock( 1000000000ll );
		winsock::UseVirtualNetwork( static_cast<uint32_t>( state.range( 1 ) ) );
		UseImpairment( m );
		std::vector<std::unique_ptr<LockstepPeer>> peers;
		bool									   opened = true;
		for ( uint32_t i = 0; i < n && opened; i++ ) {
			const int host = winsock::AddVirtualHost( ( "p" + std::to_string( i ) ).c_str(),
													  winsock::inet_addr( HostAddress( i ).c_str() ) );
			peers.push_back( std::make_unique<LockstepPeer>() );
			opened = peers.back()->Open( host, true );
		}
		if ( opened ) {
			winsock::SetCurrentVirtualHost( peers[0]->host );
			opened = peers[0]->peer.Host( Q_NetHostParams() );
		}
		for ( uint32_t i = 1; i < n && opened; i++ ) {
			Q_NetJoinParams params;
			params.host.SetFromString( u"10.0.0.1", NA_UDP, 4000 );
			params.sessionId = 0;
			winsock::SetCurrentVirtualHost( peers[i]->host );
			opened = peers[i]->peer.Join( params );
		}
		double	 seconds = 120.0;
		uint32_t in = 0;
		for ( uint32_t ms = 1; ms <= 120000 && opened; ms++ ) {
			win::AdvanceVirtualClock( 1000000 );
			in = 0;
			for ( auto &p : peers ) {
				winsock::SetCurrentVirtualHost( p->host );
				p->peer.Pump( true );
				in += p->peer.GetState() == NPS_IN_SESSION ? 1u : 0u;
			}
			if ( in == n ) {
				seconds = ms / 1000.0;
				break;
			}
		}
		if ( !opened ) {
			state.SkipWithError( "no session" );
		}
		state.counters["start_seconds"] = seconds;
		state.counters["in_session"] = in; // peers in the session at the end
		for ( auto &p : peers ) {
			p->peer.Close();
		}
		peers.clear();
		winsock::UseRealNetwork();
		win::UseRealClock();
	}
}
BENCHMARK( BM_EightPeersStartUnderFaults )
	->ArgsProduct( { { 0, 1, 3 }, benchmark::CreateDenseRange( 1, 10, 1 ) } )
	->Iterations( 1 )
	->Unit( benchmark::kMillisecond );

} // namespace
