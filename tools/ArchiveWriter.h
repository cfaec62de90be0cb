#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/Implode.h"

/*
===============================================================================

    ArchiveWriter: builds resource archives ("QZAR") for Q_Archive to read.

    Entries keep the order they were added in and are numbered from 0. A path
    is "dir\sub\name.ext" or a bare "name.ext" (no directory, index -1). The
    directory and file-name tables hold each distinct name once, sorted by the
    case-insensitive order of the reader; names that differ only in ASCII
    case share one table string. A compressed entry whose implode output would
    not be smaller is kept as raw bytes inside its block, and an empty entry
    is always stored (a block cannot be empty).

    The layout written: chunk header, preamble ending in 0x1A, six header
    words, the 40-byte entries, the directory block, the file-name block, the
    index list, then the entries' data.

===============================================================================
*/

enum archiveStorage_t {
	ARCHIVE_STORED,
	ARCHIVE_COMPRESSED
};

// Where the parts of a built archive lie, for tests that damage them.
struct archiveLayout_t {
	size_t				header;
	size_t				entryTable;
	size_t				directoryBlock;
	size_t				fileNameBlock;
	size_t				indexList;
	std::vector<size_t> entryData; // per entry: its data offset (compressed: the block header)
};

class ArchiveWriter {
public:
	ArchiveWriter();

	// Adds an entry and returns its number.
	int	 AddEntry( const std::string &path, const void *data, size_t size,
				   archiveStorage_t storage = ARCHIVE_COMPRESSED,
				   implodeMode_t mode = IMPLODE_BINARY, int dictBits = 6 );
	// Adds an entry with both name indices -1, which no lookup finds.
	int	 AddUnusedEntry();
	// Puts an entry at a number: unused entries pad up to it, or an unused entry there takes it; false when
	// an entry of that number is used already.
	bool SetEntry( int number, const std::string &path, const void *data, size_t size );
	// Text before the 0x1A byte that ends the preamble (it must not hold 0x1A).
	void SetPreamble( const std::string &text ) { preamble = text; }
	void SetIndexList( const std::vector<uint32_t> &values ) { indexList = values; }
	// Imploded (default) or raw string-table blocks.
	void SetPackTables( bool pack ) { packTables = pack; }
	// Tables in order of first use instead of sorted (to build a faulty archive).
	void SetKeepTableOrder( bool keep ) { keepTableOrder = keep; }

	// Builds the archive's bytes; false when an entry could not be packed.
	bool Build( std::vector<uint8_t> &out, archiveLayout_t *layout = nullptr ) const;
	// Builds and writes the archive to a host path.
	bool Write( const std::string &hostPath, archiveLayout_t *layout = nullptr ) const;

	int NumEntries() const { return static_cast<int>( entries.size() ); }

	// The reader's case-insensitive order: ASCII A-Z folded to a-z, then unit by unit.
	static int CompareNoCase( const std::u16string &a, const std::u16string &b );

private:
	struct entry_t {
		bool				 used;
		std::u16string		 directory; // empty: none
		std::u16string		 fileName;	// empty: none
		std::vector<uint8_t> data;
		archiveStorage_t	 storage;
		implodeMode_t		 mode;
		int					 dictBits;
	};

	std::vector<entry_t>  entries;
	std::string			  preamble;
	std::vector<uint32_t> indexList;
	bool				  packTables;
	bool				  keepTableOrder;
};

// Packs bytes into a block: header (packed size, unpacked size, CRC-32) and the packed
// bytes, imploded when that is smaller, else raw; appends to out.
bool AppendArchiveBlock( std::vector<uint8_t> &out, const uint8_t *data, size_t size, bool pack,
						 implodeMode_t mode = IMPLODE_BINARY, int dictBits = 6 );
