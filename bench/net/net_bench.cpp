/*
 * Times two pieces of the network layer apart from any session: a packet's trip out of its pool
 * and back, and a UDP datagram's trip between two loopback sockets, with all setup kept outside
 * the timed loops.
 */
#include <benchmark/benchmark.h>

#include <cstring>

#include "net/Q_NetAddress.h"
#include "net/Q_PacketPool.h"
#include "platform/net/Winsock.h"

namespace {

// One packet taken and given back, from the game's pool of 512 packets of 1024 bytes.
void BM_PacketPoolAllocFree( benchmark::State &state ) {
	Q_PacketPool pool;
	pool.Init( 1024, 512, 0 );
	for ( auto _ : state ) {
		const Q_PacketHandle h = pool.Alloc( 1024 );
		benchmark::DoNotOptimize( h );
		// Freeing within the iteration keeps at most one packet out, so the pool's size never
		// limits the run.
		pool.Free( h );
	}
}
BENCHMARK( BM_PacketPoolAllocFree );

// A 256-byte datagram from one socket to another on 127.0.0.1 and read back.
void BM_LoopbackSendReceive256( benchmark::State &state ) {
	if ( !WinsockStartup() ) {
		state.SkipWithError( "no socket layer" );
		return;
	}
	winsock::SOCKET		 s[2];
	winsock::sockaddr_in address[2];
	for ( int i = 0; i < 2; i++ ) {
		s[i] = winsock::socket( winsock::AF_INET, winsock::SOCK_DGRAM, winsock::IPPROTO_UDP );
		winsock::sockaddr_in any{};
		// The port stays zero from the initialiser, so bind picks a free one; getsockname then
		// reads it back for sendto to aim at.
		any.sin_family = winsock::AF_INET;
		any.sin_addr.s_addr = winsock::inet_addr( "127.0.0.1" );
		winsock::bind( s[i], reinterpret_cast<const winsock::sockaddr *>( &any ), sizeof( any ) );
		int length = sizeof( address[i] );
		winsock::getsockname( s[i], reinterpret_cast<winsock::sockaddr *>( &address[i] ), &length );
	}
	char out[256];
	std::memset( out, 'p', sizeof( out ) );
	char in[1024];
	for ( auto _ : state ) {
		winsock::sendto( s[0], out, sizeof( out ), 0, reinterpret_cast<const winsock::sockaddr *>( &address[1] ),
						 sizeof( address[1] ) );
		winsock::sockaddr_in from;
		// Set again on each pass because recvfrom takes the buffer's size here and overwrites it
		// with the address's length.
		int					 fromLength = sizeof( from );
		const int			 n = winsock::recvfrom( s[1], in, sizeof( in ), 0, reinterpret_cast<winsock::sockaddr *>( &from ),
													&fromLength );
		benchmark::DoNotOptimize( n );
	}
	winsock::closesocket( s[0] );
	winsock::closesocket( s[1] );
}
BENCHMARK( BM_LoopbackSendReceive256 )->Repetitions( 5 );

} // namespace
