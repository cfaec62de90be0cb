/*
 * Collects files in numbered slots and serialises them into one archive image. Build gathers the
 * distinct directory and file names, packs the entry data, then writes header, entry records, both
 * name tables, the index list and finally the data. Records refer to names by table index and to
 * data by offset, so table order must be settled before the records are written, and offsets are
 * patched in last. AppendArchiveBlock frames both compressed entries and name tables.
 */
#include "tools/ArchiveWriter.h"

#include <algorithm>

#include "platform/dcl/Crc32.h"
#include "tools/ByteSink.h"

namespace {

// Folds ASCII letters only; other characters compare by their code unit.
char16_t Fold( char16_t c ) {
	return ( c >= u'A' && c <= u'Z' ) ? static_cast<char16_t>( c + 32 ) : c;
}

// Sorted (or first-use ordered) distinct names, and each name's index.
struct NameTable {
	std::vector<std::u16string> names;

	void Add( const std::u16string &s ) {
		if ( s.empty() ) {
			return;
		}
		for ( const std::u16string &n : names ) {
			// Names differing only in case share one slot, and the first spelling is kept: after
			// "Maps", adding "maps" changes nothing.
			if ( ArchiveWriter::CompareNoCase( n, s ) == 0 ) {
				return;
			}
		}
		names.push_back( s );
	}
	int32_t IndexOf( const std::u16string &s ) const {
		// Empty names are not stored, so a file without a directory gets -1.
		if ( s.empty() ) {
			return -1;
		}
		for ( size_t i = 0; i < names.size(); i++ ) {
			if ( ArchiveWriter::CompareNoCase( names[i], s ) == 0 ) {
				return static_cast<int32_t>( i );
			}
		}
		return -1;
	}
	// The unpacked table: count, byte size, the terminated UTF-16 strings.
	std::vector<uint8_t> Serialize() const {
		ByteSink s;
		s.U32( static_cast<uint32_t>( names.size() ) );
		s.U32( 0 );
		for ( const std::u16string &n : names ) {
			for ( char16_t c : n ) {
				s.U8( c & 0xFF );
				s.U8( c >> 8 );
			}
			s.U8( 0 );
			s.U8( 0 );
		}
		// The size covers the whole table, including these eight leading bytes. A single name "ab"
		// gives 8 + 6 = 14.
		s.PatchU32( 4, static_cast<uint32_t>( s.Size() ) );
		return s.bytes;
	}
};

} // namespace

/*
============
ArchiveWriter::CompareNoCase
============
*/
int ArchiveWriter::CompareNoCase( const std::u16string &a, const std::u16string &b ) {
	const size_t n = std::min( a.size(), b.size() );
	for ( size_t i = 0; i < n; i++ ) {
		const char16_t x = Fold( a[i] ), y = Fold( b[i] );
		if ( x != y ) {
			return x < y ? -1 : 1;
		}
	}
	// With an equal common part the shorter name sorts first, so "map" precedes "maps".
	return a.size() == b.size() ? 0 : ( a.size() < b.size() ? -1 : 1 );
}

/*
============
AppendArchiveBlock
============
*/
bool AppendArchiveBlock( std::vector<uint8_t> &out, const uint8_t *data, size_t size, bool pack,
						 implodeMode_t mode, int dictBits ) {
	std::vector<uint8_t> packed;
	if ( pack && !Implode( data, size, mode, dictBits, packed ) ) {
		return false;
	}
	// Packing that saves nothing is dropped, also when the sizes tie, because equal sizes tell the
	// reader the block is raw. Ten bytes that pack to twelve are stored as 10, 10 and the original
	// bytes.
	if ( !pack || packed.size() >= size ) {
		packed.assign( data, data + size ); // equal sizes mark a raw block
	}
	ByteSink s;
	s.U32( static_cast<uint32_t>( packed.size() ) );
	s.U32( static_cast<uint32_t>( size ) );
	// The checksum is taken over the unpacked data, whichever form is stored.
	s.U32( dcl::crc32( data, static_cast<uint32_t>( size ), 0 ) );
	s.Bytes( packed.data(), packed.size() );
	out.insert( out.end(), s.bytes.begin(), s.bytes.end() );
	return true;
}

/*
============
ArchiveWriter::ArchiveWriter
============
*/
ArchiveWriter::ArchiveWriter() : preamble( "Tesmar Studios resource archive\r\n" ), packTables( true ), keepTableOrder( false ) {
}

/*
============
ArchiveWriter::AddEntry
============
*/
int ArchiveWriter::AddEntry( const std::string &path, const void *data, size_t size, archiveStorage_t storage,
							 implodeMode_t mode, int dictBits ) {
	entry_t e;
	e.used = true;
	// Only a backslash separates, and the last one splits: maps\north\a.dat becomes directory
	// maps\north and file a.dat.
	const size_t slash = path.rfind( '\\' );
	if ( slash == std::string::npos ) {
		e.fileName = ByteSink::Widen( path );
	} else {
		e.directory = ByteSink::Widen( path.substr( 0, slash ) );
		e.fileName = ByteSink::Widen( path.substr( slash + 1 ) );
	}
	const uint8_t *b = static_cast<const uint8_t *>( data );
	e.data.assign( b, b + size );
	// Empty data is stored raw, so it skips the packer and gets no block header.
	e.storage = ( size == 0 ) ? ARCHIVE_STORED : storage;
	e.mode = mode;
	e.dictBits = dictBits;
	entries.push_back( std::move( e ) );
	return static_cast<int>( entries.size() ) - 1;
}

/*
============
ArchiveWriter::AddUnusedEntry
============
*/
int ArchiveWriter::AddUnusedEntry() {
	// Holds a number without a file. Build writes -1 for both its names and a size of 0.
	entry_t e;
	e.used = false;
	e.storage = ARCHIVE_STORED;
	e.mode = IMPLODE_BINARY;
	e.dictBits = 6;
	entries.push_back( std::move( e ) );
	return static_cast<int>( entries.size() ) - 1;
}

/*
============
ArchiveWriter::SetEntry
============
*/
bool ArchiveWriter::SetEntry( int number, const std::string &path, const void *data, size_t size ) {
	if ( number < 0 ) {
		return false;
	}
	// Fills the gap so that the new entry can land on its number. On an empty writer, number 3
	// first creates unused entries 0 to 2.
	while ( NumEntries() < number ) {
		AddUnusedEntry();
	}
	if ( number < NumEntries() && entries[number].used ) {
		return false;
	}
	const int added = AddEntry( path, data, size );
	if ( added != number ) {
		// An unused slot inside the list is being filled: the entry was appended at the end, so it
		// moves into place and the spare tail goes. The other numbers stay put.
		entries[number] = std::move( entries[added] );
		entries.pop_back();
	}
	return true;
}

/*
============
ArchiveWriter::Build
============
*/
bool ArchiveWriter::Build( std::vector<uint8_t> &out, archiveLayout_t *layout ) const {
	NameTable dirs, names;
	for ( const entry_t &e : entries ) {
		if ( e.used ) {
			dirs.Add( e.directory );
			names.Add( e.fileName );
		}
	}
	// Must happen before any IndexOf call, since sorting changes the indices.
	if ( !keepTableOrder ) {
		auto less = []( const std::u16string &a, const std::u16string &b ) { return CompareNoCase( a, b ) < 0; };
		std::sort( dirs.names.begin(), dirs.names.end(), less );
		std::sort( names.names.begin(), names.names.end(), less );
	}

	// entry data first, to know the sizes
	std::vector<std::vector<uint8_t>> blobs;
	for ( const entry_t &e : entries ) {
		std::vector<uint8_t> blob;
		if ( e.storage == ARCHIVE_COMPRESSED ) {
			if ( !AppendArchiveBlock( blob, e.data.data(), e.data.size(), true, e.mode, e.dictBits ) ) {
				return false;
			}
		} else {
			blob = e.data;
		}
		blobs.push_back( std::move( blob ) );
	}

	archiveLayout_t where;
	ByteSink		s;
	s.ChunkHeader( "QZAR", 1.0f );
	s.Bytes( preamble.data(), preamble.size() );
	s.U8( 0x1A );

	where.header = s.Size();
	s.U32( 6 );
	s.U32( static_cast<uint32_t>( entries.size() ) );
	s.U32( static_cast<uint32_t>( dirs.names.size() ) );
	s.U32( static_cast<uint32_t>( names.names.size() ) );
	s.U32( 0 );
	s.U32( 0 );

	where.entryTable = s.Size();
	for ( size_t i = 0; i < entries.size(); i++ ) {
		const entry_t &e = entries[i];
		const bool	   packed = e.storage == ARCHIVE_COMPRESSED;
		s.U32( packed ? 1 : 0 );
		s.U32( static_cast<uint32_t>( e.used ? dirs.IndexOf( e.directory ) : -1 ) );
		s.U32( static_cast<uint32_t>( e.used ? names.IndexOf( e.fileName ) : -1 ) );
		s.U32( 0 );
		s.U32( static_cast<uint32_t>( e.data.size() ) );
		// The recorded size leaves out the 12-byte block header. 100 bytes packed to 60 make a
		// blob of 72 and a record of 60.
		s.U32( static_cast<uint32_t>( packed ? blobs[i].size() - 12 : blobs[i].size() ) );
		s.U64( 0 ); // offset, patched below
		s.U64( 0 );
	}

	const std::vector<uint8_t> dirBytes = dirs.Serialize();
	const std::vector<uint8_t> nameBytes = names.Serialize();
	where.directoryBlock = s.Size();
	if ( !AppendArchiveBlock( s.bytes, dirBytes.data(), dirBytes.size(), packTables ) ) {
		return false;
	}
	where.fileNameBlock = s.Size();
	if ( !AppendArchiveBlock( s.bytes, nameBytes.data(), nameBytes.size(), packTables ) ) {
		return false;
	}
	where.indexList = s.Size();
	s.U32( static_cast<uint32_t>( indexList.size() ) );
	for ( uint32_t v : indexList ) {
		s.U32( v );
	}

	// Data offsets depend on the packed sizes of the name tables, so they are known only now.
	for ( size_t i = 0; i < entries.size(); i++ ) {
		const uint64_t offset = s.Size();
		where.entryData.push_back( s.Size() );
		// A record is 40 bytes: six 32-bit fields, then two 64-bit ones, the first being the
		// offset at byte 24. For entry 2 that is 80 + 24 = 104 bytes into the table.
		const size_t field = where.entryTable + 40 * i + 24;
		s.PatchU32( field, static_cast<uint32_t>( offset ) );
		s.PatchU32( field + 4, static_cast<uint32_t>( offset >> 32 ) );
		s.Bytes( blobs[i].data(), blobs[i].size() );
	}
	// Results are handed over only here, so a failed pack leaves out and layout untouched.
	out = std::move( s.bytes );
	if ( layout != nullptr ) {
		*layout = where;
	}
	return true;
}

/*
============
ArchiveWriter::Write
============
*/
bool ArchiveWriter::Write( const std::string &hostPath, archiveLayout_t *layout ) const {
	ByteSink s;
	// Nothing is saved if building fails, but layout is already filled in when only the save
	// fails.
	return Build( s.bytes, layout ) && s.Save( hostPath );
}
