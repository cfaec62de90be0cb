/*
 * Builds the bytes of a player profile and of the last-used-profile list, each in a local ByteSink
 * whose bytes are returned. The profile is one fixed sequence of fields in which only strings, bit
 * sets, key bindings and unit type records vary in length. Values are not validated, so the counts
 * in ProfileBits and keyCount can disagree with the data they describe.
 */
#include "tools/ProfileWriter.h"

namespace {

// The engine's string file form: u8 encoding 0 (UTF-16), u32 length + 1 (0 when empty), the units and a terminator.
void String( ByteSink &out, const std::u16string &text ) {
	out.U8( 0 );
	if ( text.empty() ) {
		// An empty text ends here without a terminator, while "Player" writes length 7 and then 14
		// bytes.
		out.U32( 0 );
		return;
	}
	out.U32( static_cast<uint32_t>( text.size() + 1 ) );
	for ( char16_t c : text ) {
		out.U8( c & 0xFF );
		out.U8( c >> 8 );
	}
	out.U8( 0 );
	out.U8( 0 );
}

void U16( ByteSink &out, uint16_t v ) {
	out.U8( v & 0xFF );
	out.U8( v >> 8 );
}

// The number of words is not written, so a reader has to derive it from size.
void Bits( ByteSink &out, const ProfileBits &bits ) {
	out.U32( bits.setCount );
	out.U32( bits.size );
	for ( uint32_t w : bits.words ) {
		out.U32( w );
	}
}

} // namespace

ProfileBits ProfileBits::Make( uint32_t bits, const std::vector<uint32_t> &set ) {
	ProfileBits out;
	out.size = bits;
	// Rounds up to whole words: 21 bits take one word, 33 take two.
	out.words.assign( ( bits + 31 ) / 32, 0 );
	for ( uint32_t b : set ) {
		// Out-of-range and repeated indices are skipped, which keeps setCount equal to the bits
		// really set. With 21 bits, the list 3, 3, 40 gives a count of 1.
		if ( b < bits && !( out.words[b / 32] & ( 1u << ( b % 32 ) ) ) ) {
			out.words[b / 32] |= 1u << ( b % 32 );
			out.setCount++;
		}
	}
	return out;
}

std::vector<uint8_t> WriteProfileFile( const ProfileFileContents &c ) {
	ByteSink out;
	out.ChunkHeader( "PTZP", c.chunkVersion );
	out.U32( static_cast<uint32_t>( c.number ) );
	String( out, c.name );
	String( out, c.displayName );
	String( out, c.multiplayerName1 );
	String( out, c.multiplayerName2 );
	for ( int32_t w : c.nameWords ) {
		out.U32( static_cast<uint32_t>( w ) );
	}
	out.Bytes( c.flags, sizeof( c.flags ) );
	for ( int32_t w : c.optionWords ) {
		out.U32( static_cast<uint32_t>( w ) );
	}
	out.F32( c.scrollSpeed );
	out.F32( c.sliderValue );
	out.Bytes( c.optionBytes, sizeof( c.optionBytes ) );
	String( out, c.multiplayerMap );
	out.Bytes( c.playlists, sizeof( c.playlists ) );
	out.U32( static_cast<uint32_t>( c.playlistLengths[0] ) );
	out.U32( static_cast<uint32_t>( c.playlistLengths[1] ) );
	out.U8( c.shuffle );
	// The cast keeps the bit pattern, so a width of -1 is written as 0xFFFF.
	U16( out, static_cast<uint16_t>( c.width ) );
	U16( out, static_cast<uint16_t>( c.height ) );
	out.U8( c.depth );
	out.U8( c.detailChoices[0] );
	out.U8( c.detailChoices[1] );
	out.U8( c.brightness );
	out.Bytes( c.switches, sizeof( c.switches ) );
	out.Bytes( c.sound, sizeof( c.sound ) );
	out.U32( c.keyCount );
	for ( uint32_t i = 0; i < c.keyCount; i++ ) {
		// keyCount drives the loop, not keys.size(): missing entries are padded as unbound and
		// surplus ones dropped, so the count always matches the entries that follow.
		const std::array<uint32_t, 3> entry = i < c.keys.size() ? c.keys[i] : std::array<uint32_t, 3>{ 0xFFFFFFFFu, 0, 0 };
		for ( uint32_t w : entry ) {
			out.U32( w );
		}
	}
	Bits( out, c.missions );
	Bits( out, c.battleGear );
	out.U32( static_cast<uint32_t>( c.unitTypeRecords.size() ) );
	for ( const std::array<int32_t, 8> &record : c.unitTypeRecords ) {
		// The version is repeated in front of every record, making each one nine words long.
		out.U32( c.recordVersion );
		for ( int32_t w : record ) {
			out.U32( static_cast<uint32_t>( w ) );
		}
	}
	return out.bytes;
}

std::vector<uint8_t> WriteLastProfileFile( const std::u16string &name ) {
	ByteSink out;
	String( out, name );
	return out.bytes;
}
