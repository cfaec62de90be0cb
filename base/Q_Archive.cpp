#include "base/Q_Archive.h"

#include "base/Q_ByteReader.h"
#include "base/Q_ChunkHeader.h"

#include <cstring>

Q_PathString g_ArchiveOverridePath;

namespace {

constexpr uint64_t FOUR_GB = 0x100000000ull;

// ScanDirectory callback: keeps the first path reported.
void KeepFirstFoundPath( const Q_String &path, void *user, bool isDirectory ) {
	(void)isDirectory;
	Q_String *found = static_cast<Q_String *>( user );
	if ( found->IsEmpty() ) {
		found->Assign( path );
	}
}

} // namespace

/*
Closed, empty tables and paths, not flat.
*/
Q_Archive::Q_Archive()
	: header( nullptr ), entries( nullptr ), indexCount( 0 ), indexList( nullptr ), flat( false ), openEntries( nullptr ),
	  fileSize( 0 ), firstByName( nullptr ), nextByName( nullptr ) {}

/*
Closes the archive.
*/
Q_Archive::~Q_Archive() {
	Close();
}

/*
Closes every open entry, frees header, entries, index list, lookup index and the open-entry list,
closes the file and clears path, tables, override directory and flat flag.
*/
void Q_Archive::Close() {
	if ( openEntries != nullptr ) {
		while ( !openEntries->IsEmpty() ) {
			CloseEntry( &openEntries->GetHeadNode()->data );
		}
		delete openEntries;
		openEntries = nullptr;
	}
	delete[] header;
	delete[] entries;
	delete[] indexList;
	delete[] firstByName;
	delete[] nextByName;
	header = nullptr;
	entries = nullptr;
	indexList = nullptr;
	firstByName = nullptr;
	nextByName = nullptr;
	indexCount = 0;
	fileSize = 0;
	if ( file.IsOpen() ) {
		file.Close();
	}
	path.Clear();
	directories.Clear();
	fileNames.Clear();
	overrideDirectory.Clear();
	flat = false;
}

/*
Opens the file, checks chunk header, preamble and header, reads the entry table, both string tables and
the index list; any failure closes everything again.
*/
bool Q_Archive::Open( const Q_String &archivePath, bool isFlat ) {
	Close();
	if ( !file.OpenRead( archivePath ) ) {
		return false;
	}
	path.Assign( archivePath );
	path.MakeAbsolutePath();
	bool ok = file.GetSize64( &fileSize ) && ReadSignature();
	if ( ok ) {
		Q_ByteReader reader( file );
		ok = ReadTables( reader );
	}
	if ( !ok ) {
		Close();
		return false;
	}
	openEntries = new Q_ValueList<Q_ArchiveOpenEntry>;
	openEntries->Init( 128, 128 );
	flat = isFlat;
	BuildNameIndex();
	return true;
}

/*
The chunk header with the tag "QZAR", then bytes up to and including the first 0x1A.
*/
bool Q_Archive::ReadSignature() {
	Q_ChunkHeader chunk;
	if ( !chunk.Read( file ) || !chunk.IsValid( Q_TAG_ARCHIVE ) ) {
		return false;
	}
	Q_ByteReader reader( file );
	uint8_t		 byte = 0;
	while ( reader.ReadU8( byte ) ) {
		if ( byte == 0x1A ) {
			return true; // the reader's release leaves the file just behind it
		}
	}
	return false;
}

/*
Header words, entries, directory and file-name tables, index list; each count checked against the
bytes that remain before anything is allocated for it.
*/
bool Q_Archive::ReadTables( Q_ByteReader &reader ) {
	uint32_t words[Q_ARCHIVE_HEADER_WORDS];
	if ( !reader.ReadU32Array( words, Q_ARCHIVE_HEADER_WORDS ) || words[0] != 6 ) {
		return false;
	}
	const uint32_t count = words[1];
	if ( !reader.CanRead( static_cast<uint64_t>( count ) * Q_ARCHIVE_ENTRY_SIZE ) ) {
		return false;
	}
	entries = new Q_ArchiveEntry[count > 0 ? count : 1];
	for ( uint32_t i = 0; i < count; i++ ) {
		Q_ArchiveEntry &e = entries[i];
		reader.ReadU32( e.compressed );
		reader.ReadS32( e.directoryIndex );
		reader.ReadS32( e.fileNameIndex );
		reader.ReadU32( e.unused0 );
		reader.ReadU32( e.size );
		reader.ReadU32( e.storedSize );
		reader.ReadU64( e.offset );
		reader.ReadU64( e.unused1 );
	}
	// Each table string names the directory or file of at least one entry, so neither table holds more
	// strings than there are entries.
	if ( !reader.IsOk() || !ReadStringTable( reader, directories, count ) ||
		 !ReadStringTable( reader, fileNames, count ) ) {
		return false;
	}
	uint32_t n = 0;
	if ( !reader.ReadCount( n, 4 ) ) {
		return false;
	}
	indexList = new uint32_t[n > 0 ? n : 1];
	if ( !reader.ReadU32Array( indexList, n ) ) {
		return false;
	}
	indexCount = n;
	header = new uint32_t[Q_ARCHIVE_HEADER_WORDS];
	memcpy( header, words, sizeof( words ) );
	return true;
}

/*
A packed block: header, packed bytes, unpacked to exactly the unpacked size, then Q_StringTable::Load
with at most maxStrings strings.
*/
bool Q_Archive::ReadStringTable( Q_ByteReader &reader, Q_StringTable &table, uint32_t maxStrings ) {
	Q_ArchiveBlockHeader block;
	reader.ReadU32( block.packedSize );
	reader.ReadU32( block.unpackedSize );
	reader.ReadU32( block.crc );
	if ( !reader.CanRead( block.packedSize ) || block.packedSize == 0 ||
		 !IsPlausibleBlockSize( block.packedSize, block.unpackedSize ) ) {
		return false;
	}
	uint8_t *packed = new uint8_t[block.packedSize];
	uint8_t *unpacked = new uint8_t[block.unpackedSize > 0 ? block.unpackedSize : 1];
	bool	 ok = reader.ReadBytes( packed, block.packedSize ) &&
			  DecompressArchiveBlock( packed, block.packedSize, unpacked, block.unpackedSize, block ) ==
				  block.unpackedSize &&
			  table.Load( unpacked, block.unpackedSize, maxStrings );
	delete[] packed;
	delete[] unpacked;
	return ok;
}

/*
Per file-name index the first entry that has it, and per entry the next one with the same index, so
that lookups find what a scan of the table in order finds.
*/
void Q_Archive::BuildNameIndex() {
	const uint32_t names = fileNames.GetCount();
	const uint32_t count = GetNumEntries();
	firstByName = new int32_t[names > 0 ? names : 1];
	nextByName = new int32_t[count > 0 ? count : 1];
	int32_t *lastByName = new int32_t[names > 0 ? names : 1];
	for ( uint32_t i = 0; i < names; i++ ) {
		firstByName[i] = -1;
		lastByName[i] = -1;
	}
	for ( uint32_t e = 0; e < count; e++ ) {
		nextByName[e] = -1;
		const int32_t name = entries[e].fileNameIndex;
		if ( name < 0 || static_cast<uint32_t>( name ) >= names ) {
			continue; // no lookup can match it
		}
		if ( lastByName[name] < 0 ) {
			firstByName[name] = static_cast<int32_t>( e );
		} else {
			nextByName[lastByName[name]] = static_cast<int32_t>( e );
		}
		lastByName[name] = static_cast<int32_t>( e );
	}
	delete[] lastByName;
}

/*
The archive's path; false when not open.
*/
bool Q_Archive::GetPath( Q_PathString &out ) const {
	if ( !IsOpen() ) {
		return false;
	}
	out.Assign( path );
	return true;
}

/*
Override directory := empty; false when the path is not an existing directory; otherwise the path,
made absolute.
*/
bool Q_Archive::SetOverrideDirectory( const Q_String &directory ) {
	overrideDirectory.Clear();
	if ( !IsDirectory( directory ) ) {
		return false;
	}
	overrideDirectory.Assign( directory );
	overrideDirectory.MakeAbsolutePath();
	return true;
}

/*
Entry `number` of the table, or null.
*/
const Q_ArchiveEntry *Q_Archive::GetEntry( uint32_t number ) const {
	return number < GetNumEntries() ? &entries[number] : nullptr;
}

/*
Within the table and not both indices −1.
*/
bool Q_Archive::IsUsedEntry( uint32_t number ) const {
	return number < GetNumEntries() &&
		   ( entries[number].directoryIndex != -1 || entries[number].fileNameIndex != -1 );
}

/*
Directory index (−1 for an empty directory part) and file-name index from the tables, then the first
entry in table order with both.
*/
bool Q_Archive::FindEntry( const Q_String &entryPath, uint32_t *number ) const {
	if ( GetNumEntries() == 0 ) {
		return false;
	}
	if ( flat ) {
		return FindEntryByName( entryPath, number );
	}
	Q_PathString directory, name;
	GetDirectoryFromPath( entryPath, directory, false );
	GetFileNameFromPath( entryPath, name, true );
	int32_t directoryIndex = -1;
	if ( !directory.IsEmpty() ) {
		uint32_t found;
		if ( !directories.Find( directory, &found ) ) {
			return false;
		}
		directoryIndex = static_cast<int32_t>( found );
	}
	uint32_t nameIndex;
	if ( !fileNames.Find( name, &nameIndex ) ) {
		return false;
	}
	for ( int32_t e = firstByName[nameIndex]; e >= 0; e = nextByName[e] ) {
		if ( entries[e].directoryIndex == directoryIndex ) {
			*number = static_cast<uint32_t>( e );
			return true;
		}
	}
	return false;
}

/*
The first entry in table order with the path's file name.
*/
bool Q_Archive::FindEntryByName( const Q_String &entryPath, uint32_t *number ) const {
	if ( GetNumEntries() == 0 ) {
		return false;
	}
	Q_PathString name;
	GetFileNameFromPath( entryPath, name, true );
	uint32_t nameIndex;
	if ( !fileNames.Find( name, &nameIndex ) || firstByName[nameIndex] < 0 ) {
		return false;
	}
	*number = static_cast<uint32_t>( firstByName[nameIndex] );
	return true;
}

/*
Directory, a backslash and the file name; the file name alone without a directory, the directory and a
backslash without a name.
*/
bool Q_Archive::GetEntryPath( uint32_t number, Q_PathString &out ) const {
	if ( !IsUsedEntry( number ) ) {
		return false;
	}
	const Q_ArchiveEntry &e = entries[number];
	const Q_String		 *directory = nullptr;
	const Q_String		 *name = nullptr;
	if ( e.directoryIndex != -1 && ( directory = directories.Get( static_cast<uint32_t>( e.directoryIndex ) ) ) == nullptr ) {
		return false;
	}
	if ( e.fileNameIndex != -1 && ( name = fileNames.Get( static_cast<uint32_t>( e.fileNameIndex ) ) ) == nullptr ) {
		return false;
	}
	out.Clear();
	if ( directory != nullptr ) {
		out.Assign( *directory );
		out.AppendWide( u"\\" );
	}
	if ( name != nullptr ) {
		out.Append( *name );
	}
	return true;
}

/*
Empty for an absolute name; else override directory, backslash, name; in a flat archive the first file
of that name found in the tree below that directory.
*/
bool Q_Archive::BuildOverridePath( const Q_String &name ) const {
	g_ArchiveOverridePath.Clear();
	if ( overrideDirectory.IsEmpty() || name.IsAbsolutePath() ) {
		return false;
	}
	g_ArchiveOverridePath.Format( "%s%c%s", overrideDirectory.GetNarrow(), '\\', name.GetNarrow() );
	if ( flat ) {
		Q_PathString found;
		Q_String	*user = &found; // the callback sees the Q_String part
		ScanDirectory( g_ArchiveOverridePath, KeepFirstFoundPath, user, SCAN_FILES | SCAN_ABSOLUTE | SCAN_RECURSE );
		if ( !found.IsEmpty() ) {
			g_ArchiveOverridePath.Assign( found );
		}
	}
	return true;
}

/*
The override path for a used entry with a file name, when an override directory is set.
*/
bool Q_Archive::BuildEntryOverridePath( uint32_t number ) const {
	if ( overrideDirectory.IsEmpty() || !IsUsedEntry( number ) || entries[number].fileNameIndex == -1 ) {
		return false;
	}
	const Q_String *name = fileNames.Get( static_cast<uint32_t>( entries[number].fileNameIndex ) );
	return name != nullptr && BuildOverridePath( *name );
}

/*
Whether the file at g_ArchiveOverridePath exists (1), is missing (0) or is 4 GB or more (−1).
*/
int Q_Archive::OverrideFileState() const {
	uint64_t size = 0;
	if ( g_ArchiveOverridePath.IsEmpty() || !GetFileSizeFrom( g_ArchiveOverridePath, &size, nullptr ) ) {
		return 0;
	}
	return size >= FOUR_GB ? -1 : 1;
}

/*
The override file at g_ArchiveOverridePath as a LOOSE_FILE record; null when it cannot be opened.
*/
Q_ArchiveOpenEntry *Q_Archive::OpenOverrideFile() {
	Q_File *loose = new Q_File;
	if ( !loose->OpenReadFrom( g_ArchiveOverridePath, nullptr ) ) {
		delete loose;
		return nullptr;
	}
	Q_ArchiveOpenEntry record = {};
	record.kind = Q_ArchiveOpenEntry::LOOSE_FILE;
	record.file = loose;
	return AddOpenEntry( record );
}

/*
Appends a record to the open-entry list; the element inside the node is the record callers keep.
*/
Q_ArchiveOpenEntry *Q_Archive::AddOpenEntry( const Q_ArchiveOpenEntry &record ) {
	return &openEntries->Append( record )->data;
}

/*
Override file, else a used entry of the table.
*/
bool Q_Archive::HasEntry( uint32_t number ) const {
	if ( !IsOpen() ) {
		return false;
	}
	if ( BuildEntryOverridePath( number ) && OverrideFileState() != 0 ) {
		return true;
	}
	return IsUsedEntry( number );
}

/*
Override file for the path, else FindEntry.
*/
bool Q_Archive::HasFile( const Q_String &entryPath ) const {
	if ( !IsOpen() ) {
		return false;
	}
	if ( BuildOverridePath( entryPath ) && OverrideFileState() != 0 ) {
		return true;
	}
	uint32_t number;
	return FindEntry( entryPath, &number );
}

/*
The data offset of a used entry that no override file replaces.
*/
bool Q_Archive::GetEntryOffset( uint32_t number, uint64_t *offset ) const {
	*offset = 0;
	if ( !IsOpen() || ( BuildEntryOverridePath( number ) && OverrideFileState() != 0 ) || !IsUsedEntry( number ) ) {
		return false;
	}
	*offset = entries[number].offset;
	return true;
}

/*
Override file of the entry's file name (null when it is 4 GB or more or fails to open), else the
table's entry.
*/
Q_ArchiveOpenEntry *Q_Archive::OpenEntry( uint32_t number ) {
	if ( !IsOpen() ) {
		return nullptr;
	}
	if ( BuildEntryOverridePath( number ) ) {
		int state = OverrideFileState();
		if ( state < 0 ) {
			return nullptr;
		}
		if ( state > 0 ) {
			return OpenOverrideFile();
		}
	}
	return IsUsedEntry( number ) ? LoadEntry( number ) : nullptr;
}

/*
Override file of the whole path (no fall-back to the archive once it exists), else FindEntry.
*/
Q_ArchiveOpenEntry *Q_Archive::OpenFile( const Q_String &entryPath ) {
	if ( !IsOpen() ) {
		return nullptr;
	}
	if ( BuildOverridePath( entryPath ) ) {
		int state = OverrideFileState();
		if ( state < 0 ) {
			return nullptr;
		}
		if ( state > 0 ) {
			return OpenOverrideFile();
		}
	}
	uint32_t number;
	if ( !FindEntry( entryPath, &number ) ) {
		return nullptr;
	}
	return LoadEntry( number );
}

/*
Whether the entry's data (with its block header when compressed) lies inside the archive file.
*/
bool Q_Archive::IsEntryInFile( const Q_ArchiveEntry &e ) const {
	const uint64_t need = static_cast<uint64_t>( e.storedSize ) + ( e.compressed != 0 ? Q_ARCHIVE_BLOCK_HEADER_SIZE : 0 );
	return e.offset <= fileSize && need <= fileSize - e.offset;
}

/*
Compressed: unpacked whole into a new block (UNPACKED); stored: STORED at position 0. Null for an
entry whose data runs past the file or cannot be unpacked.
*/
Q_ArchiveOpenEntry *Q_Archive::LoadEntry( uint32_t number ) {
	if ( !IsOpen() || !IsUsedEntry( number ) || !IsEntryInFile( entries[number] ) ) {
		return nullptr;
	}
	const Q_ArchiveEntry &e = entries[number];
	Q_ArchiveOpenEntry	  record = {};
	if ( e.compressed == 0 ) {
		record.kind = Q_ArchiveOpenEntry::STORED;
		record.entryNumber = number;
		return AddOpenEntry( record );
	}
	if ( !IsPlausibleBlockSize( e.storedSize, e.size ) ) {
		return nullptr;
	}
	uint8_t *block = new uint8_t[e.size > 0 ? e.size : 1];
	if ( !ReadEntryData( number, block, e.size ) ) {
		delete[] block;
		return nullptr;
	}
	record.kind = Q_ArchiveOpenEntry::UNPACKED;
	record.block = block;
	record.blockSize = e.size;
	return AddOpenEntry( record );
}

/*
Stored: the size bytes at the offset; compressed: block header and packed bytes, unpacked to exactly
the entry's size.
*/
bool Q_Archive::ReadEntryData( uint32_t number, void *buffer, uint32_t capacity ) {
	if ( !IsOpen() || number >= GetNumEntries() || buffer == nullptr ) {
		return false;
	}
	const Q_ArchiveEntry &e = entries[number];
	if ( capacity < e.size || !IsEntryInFile( e ) || !file.Seek( e.offset ) ) {
		return false;
	}
	if ( e.compressed == 0 ) {
		return file.Read( buffer, 1, e.size );
	}
	if ( !IsPlausibleBlockSize( e.storedSize, e.size ) ) {
		return false;
	}
	Q_ArchiveBlockHeader block;
	uint8_t				*packed = nullptr;
	bool				 ok;
	{
		Q_ByteReader reader( file );
		reader.ReadU32( block.packedSize );
		reader.ReadU32( block.unpackedSize );
		reader.ReadU32( block.crc );
		ok = reader.IsOk() && e.storedSize > 0;
		if ( ok ) {
			packed = new uint8_t[e.storedSize];
			ok = reader.ReadBytes( packed, e.storedSize );
		}
	}
	ok = ok && DecompressArchiveBlock( packed, e.storedSize, buffer, capacity, block ) == e.size;
	delete[] packed;
	return ok;
}

/*
Whether the record is an element of the open-entry list.
*/
bool Q_Archive::IsOpenEntry( const Q_ArchiveOpenEntry *record ) const {
	if ( openEntries == nullptr || record == nullptr ) {
		return false;
	}
	for ( const Q_ValueList<Q_ArchiveOpenEntry>::Node *n = openEntries->GetHeadNode(); n != nullptr; n = n->next ) {
		if ( &n->data == record ) {
			return true;
		}
	}
	return false;
}

/*
Loose file: its Read; stored: the request must fit before the stored size, then the archive file is
read at offset + position; unpacked: a copy from the block.
*/
bool Q_Archive::ReadOpenEntry( Q_ArchiveOpenEntry *record, void *buffer, uint32_t elementSize, uint32_t count ) {
	if ( !IsOpenEntry( record ) ) {
		return false;
	}
	const uint64_t bytes = static_cast<uint64_t>( elementSize ) * count;
	if ( bytes == 0 ) {
		return true;
	}
	if ( buffer == nullptr ) {
		return false;
	}
	switch ( record->kind ) {
		case Q_ArchiveOpenEntry::LOOSE_FILE:
			return bytes <= 0xFFFFFFFFu && record->file->Read( buffer, 1, static_cast<uint32_t>( bytes ) );
		case Q_ArchiveOpenEntry::STORED: {
			const Q_ArchiveEntry &e = entries[record->entryNumber];
			if ( bytes > e.storedSize - record->position || !file.Seek( e.offset + record->position ) ||
				 !file.Read( buffer, 1, static_cast<uint32_t>( bytes ) ) ) {
				return false;
			}
			record->position += static_cast<uint32_t>( bytes );
			return true;
		}
		case Q_ArchiveOpenEntry::UNPACKED:
			if ( bytes > record->blockSize - record->position ) {
				return false;
			}
			memcpy( buffer, record->block + record->position, static_cast<size_t>( bytes ) );
			record->position += static_cast<uint32_t>( bytes );
			return true;
		default:
			return false;
	}
}

/*
The read position (a loose file: the low 32 bits of its position).
*/
bool Q_Archive::TellOpenEntry( const Q_ArchiveOpenEntry *record, uint32_t *position ) const {
	if ( !IsOpenEntry( record ) ) {
		return false;
	}
	if ( record->kind == Q_ArchiveOpenEntry::LOOSE_FILE ) {
		uint64_t p = 0;
		if ( !record->file->Tell( &p ) ) {
			return false;
		}
		*position = static_cast<uint32_t>( p );
		return true;
	}
	*position = record->position;
	return true;
}

/*
Loose file: its Seek; stored and unpacked: refused beyond the entry's size.
*/
bool Q_Archive::SeekOpenEntry( Q_ArchiveOpenEntry *record, uint32_t position ) {
	if ( !IsOpenEntry( record ) ) {
		return false;
	}
	switch ( record->kind ) {
		case Q_ArchiveOpenEntry::LOOSE_FILE:
			return record->file->Seek( position );
		case Q_ArchiveOpenEntry::STORED:
			if ( position > entries[record->entryNumber].storedSize ) {
				return false;
			}
			record->position = position;
			return true;
		case Q_ArchiveOpenEntry::UNPACKED:
			if ( position > record->blockSize ) {
				return false;
			}
			record->position = position;
			return true;
		default:
			return false;
	}
}

/*
Loose file: its size; stored: the stored size; unpacked: the block size.
*/
bool Q_Archive::GetOpenEntrySize( const Q_ArchiveOpenEntry *record, uint32_t *size ) const {
	if ( !IsOpenEntry( record ) ) {
		return false;
	}
	switch ( record->kind ) {
		case Q_ArchiveOpenEntry::LOOSE_FILE:
			return record->file->GetSize( size );
		case Q_ArchiveOpenEntry::STORED:
			*size = entries[record->entryNumber].storedSize;
			return true;
		case Q_ArchiveOpenEntry::UNPACKED:
			*size = record->blockSize;
			return true;
		default:
			return false;
	}
}

/*
Closes and frees a loose file, frees an unpacked block, then drops the record from the list.
*/
void Q_Archive::CloseEntry( Q_ArchiveOpenEntry *record ) {
	if ( !IsOpenEntry( record ) ) {
		return;
	}
	if ( record->kind == Q_ArchiveOpenEntry::LOOSE_FILE && record->file != nullptr ) {
		record->file->Close();
		delete record->file;
	} else if ( record->kind == Q_ArchiveOpenEntry::UNPACKED ) {
		delete[] record->block;
	}
	*record = Q_ArchiveOpenEntry{};
	for ( Q_ValueList<Q_ArchiveOpenEntry>::Node *n = openEntries->GetHeadNode(); n != nullptr; n = n->next ) {
		if ( &n->data == record ) {
			openEntries->RemoveNode( n );
			return;
		}
	}
}
