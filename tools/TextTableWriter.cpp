/*
 * Collects entries and serialises them in the order they were added. Build changes nothing in the
 * object, so more entries can be added and Build called again.
 */
#include "tools/TextTableWriter.h"

#include "tools/ByteSink.h"

void TextTableWriter::AddEntry( uint32_t id, const std::u16string &text ) {
	entries.push_back( { id, false, text, {} } );
}

void TextTableWriter::AddAnsiEntry( uint32_t id, const std::string &text ) {
	entries.push_back( { id, true, {}, text } );
}

/*
============
TextTableWriter::Build
============
*/
std::vector<uint8_t> TextTableWriter::Build() const {
	ByteSink s;
	s.ChunkHeader( "TEXT", version );
	s.U32( static_cast<uint32_t>( entries.size() ) );
	for ( const entry_t &e : entries ) {
		s.U32( e.id );
		const size_t len = e.ansi ? e.narrow.size() : e.text.size();
		s.U8( e.ansi ? 1 : 0 );
		// The length counts characters with the terminator: "ab" stores 3. An empty text stores 0
		// and no terminator.
		s.U32( len == 0 ? 0 : static_cast<uint32_t>( len + 1 ) );
		if ( len == 0 ) {
			continue;
		}
		if ( e.ansi ) {
			s.Bytes( e.narrow.data(), len );
			s.U8( 0 );
		} else {
			for ( char16_t c : e.text ) {
				s.U8( c & 0xFF );
				s.U8( c >> 8 );
			}
			s.U8( 0 );
			s.U8( 0 );
		}
	}
	return s.bytes;
}
