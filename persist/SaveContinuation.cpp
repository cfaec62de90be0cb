/*
 * Keeps a sorted table of tagged write and read callbacks and runs them to store extra state at
 * the end of a saved game. WriteContinuationBlock writes the entries in table order, and
 * ReadContinuationBlock hands each stored payload to the callback found by its tag. Both
 * directions share the one global table, so callbacks must be registered before a load as well as
 * before a save.
 */
#include "persist/SaveContinuation.h"

#include <vector>

#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "persist/SaveFile.h"

namespace {

struct ContinuationEntry {
	uint32_t		   tag;
	ContinuationWriter write;
	ContinuationReader read;
};

// Kept in ascending tag order.
std::vector<ContinuationEntry> s_Entries;

const ContinuationEntry *FindEntry( uint32_t tag ) {
	for ( const ContinuationEntry &entry : s_Entries ) {
		if ( entry.tag == tag ) {
			return &entry;
		}
	}
	return nullptr;
}

// Flush gives the result for both words and empties the writer before the caller uses Tell or Seek
// on the file.
bool WriteWords( Q_File &file, uint32_t a, uint32_t b ) {
	Q_ByteWriter out( file );
	out.WriteU32( a );
	out.WriteU32( b );
	return out.Flush();
}

/*
================
WriteEntry

The length goes in front of the payload once the payload is written.
================
*/
bool WriteEntry( Q_File &file, const ContinuationEntry &entry ) {
	uint64_t start = 0;
	uint64_t end = 0;
	if ( !file.Tell( &start ) || !WriteWords( file, entry.tag, 0 ) || !entry.write( file ) || !file.Tell( &end ) ) {
		return false;
	}
	// The 8 bytes are the tag and the length word, first written as 0 to hold its place. An entry
	// that starts at 100 with a 20-byte payload ends at 128, and 128 - 100 - 8 gives 20.
	const uint64_t length = end - start - 8;
	if ( end < start + 8 || length > 0xFFFFFFFFu ) {
		return false;
	}
	// Goes back to the end afterwards, or the next entry would overwrite this payload.
	return file.Seek( start ) && WriteWords( file, entry.tag, static_cast<uint32_t>( length ) ) && file.Seek( end );
}

} // namespace

bool RegisterContinuationEntry( uint32_t tag, ContinuationWriter write, ContinuationReader read ) {
	if ( write == nullptr || read == nullptr ) {
		return false;
	}
	auto at = s_Entries.begin();
	while ( at != s_Entries.end() && at->tag < tag ) {
		++at;
	}
	// A known tag is replaced in place, so registering it again works even with a full table.
	if ( at != s_Entries.end() && at->tag == tag ) {
		at->write = write;
		at->read = read;
		return true;
	}
	if ( s_Entries.size() >= SAVE_CONTINUATION_MAX_ENTRIES ) {
		return false;
	}
	// The position is that of the first higher tag, so inserting there keeps the order: 3 goes
	// between 1 and 7.
	s_Entries.insert( at, ContinuationEntry{ tag, write, read } );
	return true;
}

void UnregisterContinuationEntry( uint32_t tag ) {
	for ( auto at = s_Entries.begin(); at != s_Entries.end(); ++at ) {
		if ( at->tag == tag ) {
			s_Entries.erase( at );
			return;
		}
	}
}

void ClearContinuationEntries() {
	s_Entries.clear();
	s_Entries.shrink_to_fit();
}

/*
================
WriteContinuationBlock
================
*/
bool WriteContinuationBlock( Q_File &file ) {
	if ( !WriteWords( file, SAVE_CONTINUATION_VERSION, static_cast<uint32_t>( s_Entries.size() ) ) ) {
		return false;
	}
	for ( const ContinuationEntry &entry : s_Entries ) {
		if ( !WriteEntry( file, entry ) ) {
			return false;
		}
	}
	return WriteSectionMarker( file );
}

/*
================
ReadContinuationBlock

Each payload is read into memory first (its length checked against the
bytes left) so that its reader sees exactly its own bytes.
================
*/
bool ReadContinuationBlock( Q_File &file ) {
	uint64_t position = 0;
	uint64_t size = 0;
	if ( !file.Tell( &position ) || !file.GetSize64( &size ) || position > size ) {
		return false;
	}
	if ( position == size ) {
		return true;
	}
	int32_t	 version = 0;
	uint32_t count = 0;
	{
		Q_ByteReader in( file );
		if ( !in.ReadS32( version ) || version != SAVE_CONTINUATION_VERSION || !in.ReadU32( count ) ||
			 count > SAVE_CONTINUATION_MAX_ENTRIES ) {
			return false;
		}
	}
	// Each reader runs as soon as its payload is in memory, so a false result can come after
	// earlier entries have already taken effect.
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t tag = 0;
		uint32_t length = 0;
		if ( !file.Tell( &position ) ) {
			return false;
		}
		{
			Q_ByteReader in( file );
			if ( !in.ReadU32( tag ) || !in.ReadU32( length ) || !in.CanRead( length ) ) {
				return false;
			}
		}
		const ContinuationEntry *entry = FindEntry( tag );
		if ( entry == nullptr ) {
			if ( !file.Skip( length ) ) {
				return false;
			}
			continue;
		}
		std::vector<uint8_t> payload( length );
		if ( !file.Read( payload.data(), 1, length ) ) {
			return false;
		}
		Q_File	 memory;
		uint64_t consumed = 0;
		if ( !memory.OpenMemory( payload.data(), length, false ) || !entry->read( memory ) || !memory.Tell( &consumed ) ||
			 consumed != length ) {
			return false;
		}
	}
	if ( !CheckSectionMarker( file ) || !file.Tell( &position ) ) {
		return false;
	}
	return position == size;
}
