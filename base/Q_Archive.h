#pragma once
// Q_Archive: a read-only resource archive ("QZAR").
//
// File layout (little-endian): the chunk header "TSMR"/"QZAR" (version not checked); a preamble of any
// bytes ending with the first 0x1A; six u32 header words (word 0 must be 6, word 1 is the entry count);
// the table of 40-byte entries; the directory-name and file-name tables, each a packed block
// (Q_ArchiveBlock.h) holding a Q_StringTable; an index list (u32 count, u32 values) kept without
// meaning; then the entries' data at the offsets the entries give.
//
// Entries are found by number, by path (directory and file name, both looked up case-insensitively
// in their tables) or, in a flat archive, by file name alone. A stored entry is read in place from the
// archive file; a compressed one (a block) is unpacked whole into memory when opened. An override
// directory of loose files can be set: a loose file found there is used instead of the entry. Every
// open entry is a record in the archive's open-entry list until it is closed; closing the archive
// closes them all. Archives are used by one thread at a time.

#include "base/Q_ArchiveBlock.h"
#include "base/Q_File.h"
#include "base/Q_PathString.h"
#include "base/Q_StringTable.h"
#include "base/Q_ValueList.h"

#include <cstdint>

class Q_ByteReader;

// One entry of the entry table (40 bytes on disk).
struct Q_ArchiveEntry {
	uint32_t compressed;	 // 0 stored, else a block
	int32_t	 directoryIndex; // into the directory table; −1 = at the root
	int32_t	 fileNameIndex;	 // into the file-name table; −1 = none
	uint32_t unused0;
	uint32_t size;		 // unpacked size
	uint32_t storedSize; // packed byte count (the size itself for a stored entry)
	uint64_t offset;	 // of the data from the start of the archive file
	uint64_t unused1;
};

constexpr uint32_t Q_ARCHIVE_ENTRY_SIZE = 40;
constexpr uint32_t Q_ARCHIVE_HEADER_WORDS = 6;

// An entry opened and not yet closed; what a Q_File of the archive-entry kind keeps.
struct Q_ArchiveOpenEntry {
	enum Kind : uint32_t {
		LOOSE_FILE = 0, // a file of the override directory
		CHAINED = 1,	// an entry of a chained archive (never made: nothing sets one)
		STORED = 2,		// a stored entry read in place
		UNPACKED = 3	// an unpacked copy in memory
	};
	uint32_t kind;
	Q_File	*file;		  // LOOSE_FILE: owned
	uint32_t entryNumber; // STORED
	uint8_t *block;		  // UNPACKED: owned
	uint32_t blockSize;	  // UNPACKED
	uint32_t position;	  // STORED, UNPACKED: read position
};

class Q_Archive {
public:
	Q_Archive();
	~Q_Archive();
	Q_Archive( const Q_Archive & ) = delete;
	Q_Archive &operator=( const Q_Archive & ) = delete;

	// Opens and checks the archive; false, with everything released, on any failure.
	bool Open( const Q_String &path, bool flat );
	// Closes every open entry, frees the tables and closes the file.
	void Close();
	bool IsOpen() const { return header != nullptr; }
	// The archive's absolute path; false when not open.
	bool GetPath( Q_PathString &out ) const;
	bool IsFlat() const { return flat; }
	// Override directory := empty; false when the path is no directory, else it is set (absolute).
	bool SetOverrideDirectory( const Q_String &directory );

	// Lookup by directory and file name (by file name alone in a flat archive).
	bool				  FindEntry( const Q_String &path, uint32_t *number ) const;
	// The first entry with the path's file name, whatever its directory.
	bool				  FindEntryByName( const Q_String &path, uint32_t *number ) const;
	// Directory, backslash, file name; false for an unused entry or a number beyond the table.
	bool				  GetEntryPath( uint32_t number, Q_PathString &out ) const;
	// Whether the number can be opened (override file or used entry).
	bool				  HasEntry( uint32_t number ) const;
	// Whether an override file exists for the path or FindEntry finds it.
	bool				  HasFile( const Q_String &path ) const;
	// The entry's data offset; 0 and false for an override file, a number beyond the table or an unused entry.
	bool				  GetEntryOffset( uint32_t number, uint64_t *offset ) const;
	uint32_t			  GetNumEntries() const { return header != nullptr ? header[1] : 0; }
	// Entry `number` of the table, or null.
	const Q_ArchiveEntry *GetEntry( uint32_t number ) const;
	uint32_t			  GetIndexListCount() const { return indexCount; }
	const uint32_t		 *GetIndexList() const { return indexList; }

	// Opens by number: override file, else the table's entry; null when neither serves.
	Q_ArchiveOpenEntry *OpenEntry( uint32_t number );
	// Opens by path: override file (no fall-back when it exists but fails), else FindEntry.
	Q_ArchiveOpenEntry *OpenFile( const Q_String &path );
	// Opens an entry of the own table: compressed ones unpacked into memory, stored ones in place.
	Q_ArchiveOpenEntry *LoadEntry( uint32_t number );
	// Reads and unpacks an entry into a buffer of at least its size.
	bool				ReadEntryData( uint32_t number, void *buffer, uint32_t capacity );

	// Reads elementSize × count bytes; false, nothing read, when fewer remain.
	bool	 ReadOpenEntry( Q_ArchiveOpenEntry *record, void *buffer, uint32_t elementSize, uint32_t count );
	bool	 TellOpenEntry( const Q_ArchiveOpenEntry *record, uint32_t *position ) const;
	// Refused beyond the entry's size.
	bool	 SeekOpenEntry( Q_ArchiveOpenEntry *record, uint32_t position );
	bool	 GetOpenEntrySize( const Q_ArchiveOpenEntry *record, uint32_t *size ) const;
	// Frees what the record owns and removes it from the open-entry list; unknown records are ignored.
	void	 CloseEntry( Q_ArchiveOpenEntry *record );
	// Whether the record is in this archive's open-entry list (compares addresses only).
	bool	 IsOpenEntry( const Q_ArchiveOpenEntry *record ) const;
	uint32_t GetNumOpenEntries() const { return openEntries != nullptr ? openEntries->GetCount() : 0; }

private:
	bool				ReadSignature();
	bool				ReadTables( Q_ByteReader &reader );
	bool				ReadStringTable( Q_ByteReader &reader, Q_StringTable &table, uint32_t maxStrings );
	void				BuildNameIndex();
	bool				IsUsedEntry( uint32_t number ) const;
	bool				IsEntryInFile( const Q_ArchiveEntry &entry ) const;
	// Builds the override path for a name into g_ArchiveOverridePath; false when there is none.
	bool				BuildOverridePath( const Q_String &name ) const;
	// The override path for entry `number`'s file name, when the override applies to it.
	bool				BuildEntryOverridePath( uint32_t number ) const;
	// 1: an override file exists, 0: none, −1: one exists but is too large.
	int					OverrideFileState() const;
	Q_ArchiveOpenEntry *OpenOverrideFile();
	Q_ArchiveOpenEntry *AddOpenEntry( const Q_ArchiveOpenEntry &record );

	Q_File							 file;
	Q_PathString					 path;
	uint32_t						*header; // the six header words; null while not open
	Q_ArchiveEntry					*entries;
	Q_StringTable					 directories;
	Q_StringTable					 fileNames;
	uint32_t						 indexCount;
	uint32_t						*indexList;
	Q_PathString					 overrideDirectory;
	bool							 flat;
	Q_ValueList<Q_ArchiveOpenEntry> *openEntries;
	uint64_t						 fileSize;
	// Lookup index, same results as scanning the table: per file-name index its first entry, per entry
	// the next entry with the same file-name index (−1 ends).
	int32_t							*firstByName;
	int32_t							*nextByName;
};

// Receives every override path the lookups build (shared by all archives).
extern Q_PathString g_ArchiveOverridePath;
