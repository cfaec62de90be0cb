#ifndef NET_Q_BUFFERCHAIN_H
#define NET_Q_BUFFERCHAIN_H

#include <cstdint>

/*
===============================================================================

	Buffer chain

	A message handed down the transport as borrowed pieces. Each layer
	pushes its header as a new piece and pops it again once the bytes are
	copied; the newest piece lies in front when the chain is copied out.

===============================================================================
*/

class Q_BufferChain {
public:
	static constexpr uint32_t MAX_PIECES = 8;

	struct piece_t {
		const uint8_t *bytes;
		uint32_t	   length;
	};

	// Adds a piece in front of the others; false when the chain is full.
	bool PushPiece( const void *bytes, uint32_t length ) {
		if ( count >= MAX_PIECES ) {
			return false;
		}
		pieces[count].bytes = static_cast<const uint8_t *>( bytes );
		pieces[count].length = length;
		count++;
		total += length;
		return true;
	}

	// Takes the front piece off again.
	void PopPiece() {
		if ( count > 0 ) {
			count--;
			total -= pieces[count].length;
		}
	}

	// Copies the pieces front first into out, which holds at least GetLength() bytes.
	void CopyTo( uint8_t *out ) const {
		for ( uint32_t i = count; i-- > 0; ) {
			for ( uint32_t b = 0; b < pieces[i].length; b++ ) {
				*out++ = pieces[i].bytes[b];
			}
		}
	}

	uint32_t GetLength() const { return total; }
	uint32_t GetPieceCount() const { return count; }

private:
	piece_t	 pieces[MAX_PIECES] = {};
	uint32_t count = 0;
	uint32_t total = 0;
};

#endif
