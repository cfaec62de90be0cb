// The peer's turn exchange on the game's one-player session (no socket: the loopback connection only), driven by
// a stream of operations, each an opcode byte and its operands:
//   0: pump    1 n bytes: send n * 2 bytes to all    2: collect    3 id: drop    4 b: turns active when b is odd
//   5: host afresh    6: leave
// Every collected turn must hold exactly the message sent for it; nothing may stay pinned once the peer closes.

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "net/Q_NetPeer.h"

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

bool Start( Q_NetPeer &peer, Q_PacketPool &pool ) {
	Q_NetPeerSettings s;
	s.pool = &pool;
	s.maxUserMessage = s.maxTurnMessage = s.maxSessionName = s.maxSessionData = s.maxPlayerData = 400;
	s.transport.maxMessage = 512;
	return peer.Open( s ) && peer.Host( Q_NetHostParams() );
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	Input		 in{ data, size };
	Q_PacketPool pool;
	pool.Init( 1024, 512, 0 );
	{
		Q_NetPeer								 peer;
		std::map<uint32_t, std::vector<uint8_t>> sent;
		if ( !Start( peer, pool ) ) {
			abort();
		}
		for ( int ops = 0; in.at < in.size && ops < 2000; ops++ ) {
			const uint32_t op = in.Byte() % 7;
			if ( op == 0 ) {
				peer.Pump( true );
			} else if ( op == 1 ) {
				const uint8_t *bytes = nullptr;
				const uint32_t length = in.Take( in.Byte() * 2u, bytes );
				Q_BufferChain  chain;
				chain.PushPiece( bytes, length );
				const uint32_t next = NextNetTurn( peer.GetSendTurn() );
				if ( peer.SendToAll( chain ) ) {
					if ( length > 400 || peer.GetSendTurn() != next ) {
						abort(); // only messages that can travel are sent, each as the next turn
					}
					sent[next].assign( bytes, bytes + length );
				}
			} else if ( op == 2 ) {
				Q_PacketHandle packets[Q_NetPeer::MAX_PLAYERS];
				const uint32_t turn = peer.GetTurn();
				if ( peer.CollectTurn( Q_NetPeer::MAX_PLAYERS, packets ) ) {
					if ( peer.GetTurn() != NextNetTurn( turn ) || sent.count( turn ) == 0 || packets[0] == nullptr ) {
						abort();
					}
					uint8_t		   copy[1024];
					const uint32_t n = pool.CopyOut( packets[0], copy, sizeof( copy ) );
					if ( n != sent[turn].size() || ( n != 0 && std::memcmp( copy, sent[turn].data(), n ) != 0 ) ) {
						abort(); // the collected message is the one sent for the turn
					}
					for ( uint32_t i = 1; i < Q_NetPeer::MAX_PLAYERS; i++ ) {
						if ( packets[i] != nullptr ) {
							abort(); // nobody else takes part
						}
					}
					sent.erase( turn );
				}
			} else if ( op == 3 ) {
				peer.DropPlayer( static_cast<int32_t>( in.Byte() ) - 2, 1, true );
			} else if ( op == 4 ) {
				peer.SetTurnsActive( ( in.Byte() & 1 ) != 0 );
			} else if ( op == 5 ) {
				peer.Close();
				if ( pool.GetUsedCount() != 0 ) {
					abort(); // a pinned packet
				}
				sent.clear();
				peer.SetTurnsActive( true );
				if ( !Start( peer, pool ) ) {
					abort();
				}
			} else {
				peer.Leave( nullptr, nullptr );
			}
		}
		peer.Close();
	}
	if ( pool.GetUsedCount() != 0 ) {
		abort(); // a pinned packet
	}
	return 0;
}
