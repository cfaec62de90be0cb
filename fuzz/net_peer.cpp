// The peer's turn exchange: a stream of operations, each an opcode byte and its operands, as the
// transport would drive it with what peers send (player ids, turns and message bytes).
//   0 id: join    1 id turn length: a message from id    2: collect    3 length: send to all
//   4 id: drop    5 id: start a session with id as the local player

#include <cstdlib>
#include <cstring>

#include "net/Q_LocalTurnPeer.h"

namespace {

struct Input {
	const uint8_t *data;
	size_t		   size;
	size_t		   at = 0;

	uint32_t Byte() { return at < size ? data[at++] : 0; }
	// Up to n message bytes from the input; the count taken.
	uint32_t Take( uint32_t n, const uint8_t *&bytes ) {
		const uint32_t left = static_cast<uint32_t>( size - at );
		const uint32_t k = n < left ? n : left;
		bytes = data + at;
		at += k;
		return k;
	}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	Input			in{ data, size };
	Q_LocalTurnPeer peer;
	peer.StartLocal( 0 );
	for ( int ops = 0; in.at < in.size && ops < 2000; ops++ ) {
		const uint32_t op = in.Byte() % 6;
		if ( op == 0 ) {
			peer.AddPlayer( static_cast<int32_t>( in.Byte() ) - 2 );
		} else if ( op == 1 ) {
			const int32_t  id = static_cast<int32_t>( in.Byte() ) - 2;
			const uint32_t turn = in.Byte() == 0xFF ? NET_TURN_NONE : in.Byte();
			const uint32_t stated = in.Byte() * 16u + in.Byte();
			const uint8_t *bytes = nullptr;
			const uint32_t length = in.Take( stated, bytes );
			// A stated length above what follows stands for a message too long to keep.
			peer.ReceiveTurn( id, turn, bytes, stated > length && stated > Q_LocalTurnPeer::TURN_BUFFER_BYTES ? stated : length );
		} else if ( op == 2 ) {
			Q_TurnMessageView views[Q_LocalTurnPeer::MAX_PLAYERS];
			const uint32_t	  turn = peer.GetTurn();
			if ( peer.CollectTurn( Q_LocalTurnPeer::MAX_PLAYERS, views ) ) {
				for ( const Q_TurnMessageView &view : views ) {
					if ( view.bytes != nullptr && view.length > Q_LocalTurnPeer::TURN_BUFFER_BYTES ) {
						abort(); // a kept message fits its buffer
					}
					volatile uint8_t last = view.bytes != nullptr && view.length > 0 ? view.bytes[view.length - 1] : 0;
					(void)last;
				}
				if ( peer.GetTurn() != NextNetTurn( turn ) ) {
					abort();
				}
			}
		} else if ( op == 3 ) {
			const uint8_t *bytes = nullptr;
			const uint32_t length = in.Take( in.Byte() * 8u, bytes );
			peer.SendToAll( bytes, length );
		} else if ( op == 4 ) {
			peer.DropPlayer( static_cast<int32_t>( in.Byte() ) - 2, 1, 0 );
		} else {
			peer.StartLocal( static_cast<int32_t>( in.Byte() ) - 2 );
		}
	}
	peer.Stop();
	return 0;
}
