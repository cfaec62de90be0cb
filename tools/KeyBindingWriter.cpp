/*
 * Writes key-binding records as a count followed by three words per entry.
 */
#include "tools/KeyBindingWriter.h"

#include "tools/ByteSink.h"

std::vector<uint8_t> WriteKeyBindingRecord( uint32_t count, const std::vector<KeyBindingEntry> &entries ) {
	ByteSink sink;
	sink.U32( count );
	for ( const KeyBindingEntry &e : entries ) {
		sink.U32( e.key );
		sink.U32( e.modifiers );
		sink.U32( e.onPress );
	}
	return sink.bytes;
}

std::vector<uint8_t> WriteKeyBindingTable( const std::vector<std::pair<uint32_t, KeyBindingEntry>> &bound ) {
	std::vector<KeyBindingEntry> entries( 242 );
	for ( const auto &b : bound ) {
		// Slots past the table are dropped, a slot listed twice keeps its last binding, and
		// unlisted slots keep the KeyBindingEntry defaults.
		if ( b.first < entries.size() ) {
			entries[b.first] = b.second;
		}
	}
	return WriteKeyBindingRecord( 242, entries );
}
