// Network addresses. The first byte picks the form:
//   0  the wire form, received into a pool packet as a datagram is; what reads writes the same form,
//      reads back equal, and its header is consumed from the packet
//   1  IPX text, 2 UDP text (the rest as UTF-16 units); what parses prints text that parses equal

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Q_String.h"
#include "net/Q_NetAddress.h"
#include "net/Q_PacketPool.h"

namespace {

void WireForm( const uint8_t *data, uint32_t size ) {
	static Q_PacketPool pool;
	if ( pool.GetCapacity() == 0 ) {
		pool.Init( 512, 2, 0 );
	}
	const Q_PacketHandle packet = pool.Alloc( pool.GetCapacity() );
	if ( packet == nullptr ) {
		abort();
	}
	const uint32_t n = size < pool.GetCapacity() ? size : pool.GetCapacity();
	std::memcpy( pool.ResetForReceive( packet ), data, n );
	pool.SetLength( n, packet );
	uint32_t	   length = 0;
	const uint8_t *bytes = pool.GetData( packet, &length );
	Q_NetAddress   address;
	if ( address.Read( length, bytes ) ) {
		const uint32_t wire = address.GetKind() == NA_IPX ? Q_NetAddress::IPX_WIRE_BYTES : Q_NetAddress::UDP_WIRE_BYTES;
		if ( wire > length ) {
			abort(); // a form longer than the bytes it came from
		}
		uint8_t		 out[Q_NetAddress::IPX_WIRE_BYTES] = {};
		Q_NetAddress again;
		if ( !address.Write( out, wire ) || !again.Read( wire, out ) || !again.Equals( address ) ) {
			abort();
		}
		pool.ConsumeHeader( wire, packet );
		const uint32_t		 left = length - wire;
		std::vector<uint8_t> rest( left + 1 );
		if ( pool.CopyOut( packet, rest.data(), left ) != left || std::memcmp( rest.data(), data + wire, left ) != 0 ) {
			abort();
		}
	} else if ( address.GetKind() != NA_NONE ) {
		abort(); // a refused form leaves the record zero
	}
	pool.Free( packet );
}

void TextForm( uint32_t kind, const uint8_t *data, uint32_t size ) {
	std::vector<char16_t> text( size / 2 + 1, 0 );
	for ( uint32_t i = 0; i + 1 < size; i += 2 ) {
		text[i / 2] = static_cast<char16_t>( data[i] | ( data[i + 1] << 8 ) );
	}
	Q_NetAddress address;
	if ( !address.SetFromString( text.data(), kind, 6112 ) ) {
		return;
	}
	Q_String printed;
	if ( !address.ToString( printed ) ) {
		abort();
	}
	Q_NetAddress again;
	if ( !again.SetFromString( printed.GetBuffer(), kind, 6112 ) || !again.Equals( address ) || again.GetPort() != 6112 ) {
		abort();
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	if ( size < 1 || size > 4096 ) {
		return 0;
	}
	const uint32_t rest = static_cast<uint32_t>( size - 1 );
	switch ( data[0] % 3 ) {
		case 0:
			WireForm( data + 1, rest );
			break;
		case 1:
			TextForm( NA_IPX, data + 1, rest );
			break;
		default:
			TextForm( NA_UDP, data + 1, rest );
			break;
	}
	return 0;
}
