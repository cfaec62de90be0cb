// Transport datagrams against a live connection on the virtual network.

#include <cstdlib>
#include <cstring>

#include "net/Q_ConnectionManager.h"
#include "platform/net/VirtualNetwork.h"
#include "platform/win/Clock.h"

namespace {

// Connects two loopback-style peers to a manager by hand, feeds it the input, then aborts if the
// manager's own promises fail. Tick drives both the virtual clock and the manager, so every
// exchange is a Send, some Ticks, then a Receive. The handle taken from the handshake reply is
// shared by the later steps: it is patched into datagrams, and it names the connection that is
// checked at the end.
struct Peer {
	winsock::SOCKET socket = winsock::INVALID_SOCKET;

	void Open( uint32_t port ) {
		socket = winsock::socket( winsock::AF_INET, winsock::SOCK_DGRAM, winsock::IPPROTO_UDP );
		winsock::sockaddr_in any{};
		any.sin_family = winsock::AF_INET;
		any.sin_port = winsock::htons( static_cast<winsock::u_short>( port ) );
		winsock::bind( socket, reinterpret_cast<const winsock::sockaddr *>( &any ), sizeof( any ) );
		// Non-blocking, so that a Receive on an empty queue returns a negative value; the draining
		// loops below rely on it to end.
		winsock::u_long on = 1;
		winsock::ioctlsocket( socket, winsock::FIONBIO, &on );
	}
	void Send( const uint8_t *bytes, size_t length ) {
		winsock::sockaddr_in to{};
		to.sin_family = winsock::AF_INET;
		to.sin_port = winsock::htons( 4000 );
		to.sin_addr.s_addr = winsock::inet_addr( "10.0.0.1" );
		winsock::sendto( socket, reinterpret_cast<const char *>( bytes ), static_cast<int>( length ), 0,
						 reinterpret_cast<const winsock::sockaddr *>( &to ), sizeof( to ) );
	}
	int Receive( uint8_t *buffer, int size ) {
		winsock::sockaddr from{};
		int				  length = sizeof( from );
		return winsock::recvfrom( socket, reinterpret_cast<char *>( buffer ), size, 0, &from, &length );
	}
	void Close() { winsock::closesocket( socket ); }
};

void Tick( Q_ConnectionManager &m, int times ) {
	for ( int i = 0; i < times; i++ ) {
		win::AdvanceVirtualClock( 5000000 );
		m.Tick( true );
	}
}

// Little-endian whatever the host. The top byte is widened to unsigned first, since 0x80 shifted
// by 24 would not fit a signed int.
uint32_t Get32( const uint8_t *p ) {
	return static_cast<uint32_t>( p[0] ) | ( p[1] << 8 ) | ( p[2] << 16 ) | ( static_cast<uint32_t>( p[3] ) << 24 );
}

// Copies rather than stores through a cast pointer, because the fields start at odd offsets such
// as 1 and 5.
void Put32( uint8_t *p, uint32_t v ) {
	std::memcpy( p, &v, 4 );
}

} // namespace

// The input is a list of datagrams, each a byte of flags (bit 0: from a spoofed port; bit 1: the live
// handle written into bytes 1 to 4), a byte of length, then the bytes. The manager on 10.0.0.1:4000 has a
// connection from the peer on 10.0.0.2:5000, made by hand before the input is sent.
extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	WinsockStartup();
	win::UseVirtualClock( 1000000000ll );
	winsock::UseVirtualNetwork( 1 );
	const int alpha = winsock::AddVirtualHost( "alpha", winsock::inet_addr( "10.0.0.1" ) );
	const int beta = winsock::AddVirtualHost( "beta", winsock::inet_addr( "10.0.0.2" ) );
	{
		Q_PacketPool pool;
		pool.Init( 512, 256, 0 );
		// Declared after the pool, so it is destroyed before the packets it draws on.
		Q_ConnectionManager manager;
		Q_TransportSettings settings;
		settings.socketKind = NA_UDP;
		settings.port = 4000;
		winsock::SetCurrentVirtualHost( alpha );
		if ( !manager.Init( settings, &pool, nullptr ) ) {
			abort();
		}
		winsock::SetCurrentVirtualHost( beta );
		Peer peer, spoof;
		peer.Open( 5000 );
		spoof.Open( 5001 );
		uint8_t request[13] = { PT_REQUEST, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 };
		peer.Send( request, sizeof( request ) );
		Tick( manager, 2 );
		uint8_t buffer[2048];
		if ( peer.Receive( buffer, sizeof( buffer ) ) != 17 ) {
			abort();
		}
		const uint32_t handle = Get32( buffer + 9 );
		uint8_t		   confirm[23] = { PT_CONFIRM };
		Put32( confirm + 1, handle );
		// The reply's last word goes back beside the handle; with the 77, 256 and 144 the confirm
		// ends at 19 + 4 = 23 bytes.
		Put32( confirm + 5, Get32( buffer + 13 ) );
		confirm[9] = 100;
		Put32( confirm + 11, 77 );
		Put32( confirm + 15, 256 );
		Put32( confirm + 19, 144 );
		peer.Send( confirm, sizeof( confirm ) );
		Tick( manager, 2 );
		if ( !manager.IsConnected( handle ) ) {
			abort();
		}
		size_t at = 0;
		int	   count = 0;
		while ( at + 2 <= size && count < 256 ) {
			const uint8_t flags = data[at];
			size_t		  length = data[at + 1];
			at += 2;
			// A datagram cut short is sent with what is left: a length byte of 10 with 3 bytes
			// remaining sends 3. The length byte stops at 255, so the copy fits the buffer.
			if ( length > size - at ) {
				length = size - at;
			}
			uint8_t datagram[256];
			std::memcpy( datagram, data + at, length );
			at += length;
			if ( ( flags & 2 ) != 0 && length >= 5 ) {
				Put32( datagram + 1, handle );
			}
			( ( flags & 1 ) != 0 ? spoof : peer ).Send( datagram, length );
			if ( ++count % 8 == 0 ) {
				Tick( manager, 1 );
			}
		}
		Tick( manager, 4 );
		// Replies to the input are thrown away first, or an old reliable packet could pass for the
		// one carrying the ping.
		while ( peer.Receive( buffer, sizeof( buffer ) ) >= 0 ) {
		}
		// The input may have ended the connection, which is no failure.
		if ( manager.IsConnected( handle ) ) {
			// It still delivers.
			if ( !manager.SendBytes( handle, "ping", 4, true ) ) {
				abort();
			}
			Tick( manager, 2 );
			bool sent = false;
			// Other packets may arrive around the ping, so one match among all those queued is
			// enough.
			for ( int n = peer.Receive( buffer, sizeof( buffer ) ); n >= 0; n = peer.Receive( buffer, sizeof( buffer ) ) ) {
				sent |= n >= 13 && buffer[0] == PT_RELIABLE;
			}
			if ( !sent ) {
				abort();
			}
		}
		manager.Shutdown();
		if ( pool.GetUsedCount() != 0 ) {
			abort(); // a packet left pinned
		}
		peer.Close();
		spoof.Close();
	}
	winsock::UseRealNetwork();
	win::UseRealClock();
	return 0;
}
