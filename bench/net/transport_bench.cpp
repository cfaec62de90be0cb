/*
 * Measures reliable messaging between two connection managers, first over real loopback sockets
 * and then over a simulated lossy network with a simulated clock. Each end is a BenchEnd whose
 * event callback records the connection handle and counts received packets; the benchmarks wait by
 * watching those two fields. Everything advances through Tick, so a loop that waits for one end
 * has to tick both. The real-socket runs measure time, while the simulated run reports a datagram
 * count.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "net/Q_ConnectionManager.h"
#include "platform/net/VirtualNetwork.h"
#include "platform/win/Clock.h"

namespace {

// The pool is declared before the manager that is given its address, so the manager is destroyed
// first, while the pool still exists. Open also registers this object's address as callback
// context, so an opened end must stay where it is in memory.
struct BenchEnd {
	Q_PacketPool		pool;
	Q_ConnectionManager manager;
	uint32_t			handle = Q_ConnectionManager::INVALID_HANDLE;
	uint64_t			received = 0;

	static void OnEvent( const Q_TransportEvent &e, void *context ) {
		BenchEnd *const self = static_cast<BenchEnd *>( context );
		if ( e.type == TE_CONNECTED ) {
			self->handle = e.handle;
		} else if ( e.type == TE_RECEIVED ) {
			// Receive hands over a packet that goes back to this end's pool here; without the
			// Free, a long run would use the pool up.
			const Q_PacketHandle p = self->manager.Receive( e.handle, e.data );
			if ( p != nullptr ) {
				self->pool.Free( p );
				self->received++;
			}
		}
	}
	bool Open() {
		pool.Init( 512, 1024, 0 );
		Q_TransportSettings s;
		s.socketKind = NA_UDP;
		if ( !manager.Init( s, &pool, nullptr ) ) {
			return false;
		}
		// One callback serves all event types; OnEvent ignores those other than connected and
		// received.
		for ( uint32_t t = 0; t < TE_COUNT; t++ ) {
			manager.SetEventCallback( t, &OnEvent, this );
		}
		return true;
	}
};

// Two managers on 127.0.0.1, connected; false when the handshake fails.
bool ConnectPair( BenchEnd &a, BenchEnd &b ) {
	if ( !WinsockStartup() || !a.Open() || !b.Open() ) {
		return false;
	}
	Q_NetAddress to;
	// The settings name no port for the listening end, so the port is read from its socket, which
	// exists only after Open.
	to.SetFromString( u"127.0.0.1", NA_UDP, a.manager.GetSocket()->GetPort() );
	uint32_t h = 0;
	if ( !b.manager.Connect( &h, to ) ) {
		return false;
	}
	const uint32_t start = win::GetTickCount();
	// Each end learns of the connection from its own event, so both handles are awaited. The
	// unsigned subtraction keeps the 5000 ms limit right even when the tick count wraps.
	while ( ( a.handle == Q_ConnectionManager::INVALID_HANDLE || b.handle == Q_ConnectionManager::INVALID_HANDLE ) &&
			win::GetTickCount() - start < 5000 ) {
		a.manager.Tick( true );
		b.manager.Tick( true );
	}
	return a.handle != Q_ConnectionManager::INVALID_HANDLE && b.handle != Q_ConnectionManager::INVALID_HANDLE;
}

// Reliable messages one way on loopback UDP, default windows; items per second is messages per second.
void BM_TransportReliableOneWay( benchmark::State &state ) {
	BenchEnd a, b;
	if ( !ConnectPair( a, b ) ) {
		state.SkipWithError( "no connection" );
		return;
	}
	std::vector<uint8_t> message( static_cast<size_t>( state.range( 0 ) ), 7 );
	uint64_t			 sent = 0;
	for ( auto _ : state ) {
		// Fills the sender until a message is refused; only accepted ones are counted, which lets
		// the drain loop below compare received with sent.
		while ( b.manager.SendBytes( b.handle, message.data(), static_cast<uint32_t>( message.size() ), true ) ) {
			sent++;
		}
		b.manager.Tick( true );
		a.manager.Tick( true );
	}
	while ( a.received < sent ) {
		b.manager.Tick( true );
		a.manager.Tick( true );
	}
	state.SetItemsProcessed( static_cast<int64_t>( a.received ) );
}
BENCHMARK( BM_TransportReliableOneWay )->Arg( 64 )->Arg( 256 )->UseRealTime();

// Round trip of a 64-byte reliable message, both ends ticking.
void BM_TransportRoundTrip64( benchmark::State &state ) {
	BenchEnd a, b;
	if ( !ConnectPair( a, b ) ) {
		state.SkipWithError( "no connection" );
		return;
	}
	uint8_t message[64] = {};
	for ( auto _ : state ) {
		// Counts are taken before sending, so the waits below end on the arrival of this round's
		// message and not on an earlier one.
		const uint64_t atA = a.received, atB = b.received;
		b.manager.SendBytes( b.handle, message, sizeof( message ), true );
		while ( a.received == atA ) {
			b.manager.Tick( true );
			a.manager.Tick( true );
		}
		a.manager.SendBytes( a.handle, message, sizeof( message ), true );
		while ( b.received == atB ) {
			a.manager.Tick( true );
			b.manager.Tick( true );
		}
	}
}
BENCHMARK( BM_TransportRoundTrip64 )->Repetitions( 5 )->UseRealTime();

// Datagrams per delivered message on the virtual network at the given loss in percent (counter "datagrams_per_message").
void BM_TransportVirtualLoss( benchmark::State &state ) {
	WinsockStartup();
	for ( auto _ : state ) {
		win::UseVirtualClock( 1000000000ll );
		winsock::UseVirtualNetwork( 7 );
		const int			   ha = winsock::AddVirtualHost( "a", winsock::inet_addr( "10.0.0.1" ) );
		const int			   hb = winsock::AddVirtualHost( "b", winsock::inet_addr( "10.0.0.2" ) );
		winsock::VirtualFaults f;
		f.lossRate = static_cast<float>( state.range( 0 ) ) / 100.0f;
		f.baseDelayUs = 20000;
		f.receiveQueueLimit = 4096;
		winsock::SetVirtualFaults( f );
		{
			// This scope ends before the real network and clock come back, so both managers are
			// destroyed while the virtual ones they were opened on are still in use.
			BenchEnd a, b;
			a.pool.Init( 512, 1024, 0 );
			b.pool.Init( 512, 1024, 0 );
			Q_TransportSettings s;
			s.socketKind = NA_UDP;
			s.port = 4000;
			// The current host is switched before each Init so that each manager opens on its own
			// host; that is why both can use the same port.
			winsock::SetCurrentVirtualHost( ha );
			a.manager.Init( s, &a.pool, nullptr );
			winsock::SetCurrentVirtualHost( hb );
			b.manager.Init( s, &b.pool, nullptr );
			for ( uint32_t t = 0; t < TE_COUNT; t++ ) {
				a.manager.SetEventCallback( t, &BenchEnd::OnEvent, &a );
				b.manager.SetEventCallback( t, &BenchEnd::OnEvent, &b );
			}
			Q_NetAddress to;
			to.SetFromString( u"10.0.0.1", NA_UDP, 4000 );
			uint32_t h = 0;
			b.manager.Connect( &h, to );
			for ( int i = 0; i < 4000 && a.handle == Q_ConnectionManager::INVALID_HANDLE; i++ ) {
				win::AdvanceVirtualClock( 5000000 );
				a.manager.Tick( true );
				b.manager.Tick( true );
			}
			// Taken after the connection loop, which leaves the datagrams of the handshake out of
			// the result.
			const winsock::VirtualCounters before = winsock::GetVirtualCounters();
			uint8_t						   message[64] = {};
			uint32_t					   sent = 0;
			// The pass limit ends the run even if messages stop arriving. A refused send is tried
			// again on the next pass, after the clock has moved and both ends have ticked.
			for ( int i = 0; i < 40000 && a.received < 5000; i++ ) {
				while ( sent < 5000 && b.manager.SendBytes( h, message, sizeof( message ), true ) ) {
					sent++;
				}
				win::AdvanceVirtualClock( 5000000 );
				a.manager.Tick( true );
				b.manager.Tick( true );
			}
			const winsock::VirtualCounters after = winsock::GetVirtualCounters();
			// For example, 6000 datagrams for 5000 messages give 1.2; with nothing received the
			// divisor is 1.
			state.counters["datagrams_per_message"] =
				static_cast<double>( after.sent - before.sent ) / static_cast<double>( a.received ? a.received : 1 );
		}
		winsock::UseRealNetwork();
		win::UseRealClock();
	}
}
BENCHMARK( BM_TransportVirtualLoss )->Arg( 0 )->Arg( 10 )->Iterations( 1 );

} // namespace
