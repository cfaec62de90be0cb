#pragma once
// Packed blocks of resource archives.
//
// A block is a 12-byte header (u32 packed size, u32 unpacked size, u32 CRC-32 of the unpacked bytes)
// followed by the packed bytes: stored as they are when both sizes are equal, else imploded. The
// unpacking uses one process-wide work area, so it runs on one thread at a time.

#include <cstdint>

struct Q_ArchiveBlockHeader {
	uint32_t packedSize;
	uint32_t unpackedSize;
	uint32_t crc;
};

// The on-disk size of a block header.
constexpr uint32_t Q_ARCHIVE_BLOCK_HEADER_SIZE = 12;

// Implode never expands more than this: a copy of 518 bytes takes at least 22 bits.
constexpr uint32_t Q_ARCHIVE_MAX_EXPANSION = 192;

// Unpacks a block into `output`; returns the unpacked byte count, or 0 on any failure (bad sizes,
// a corrupt stream, input left over or missing, output beyond the capacity, a CRC mismatch).
uint32_t DecompressArchiveBlock( const void *input, uint32_t inputLength, void *output, uint32_t capacity,
								 const Q_ArchiveBlockHeader &header );

// The standard CRC-32 of ZIP and PNG files.
uint32_t ComputeCrc32( const void *bytes, uint32_t length );

// Whether an unpacked size is possible for a packed size (equal sizes, or within the expansion bound);
// checked before allocating for the unpacked bytes.
bool IsPlausibleBlockSize( uint32_t packedSize, uint32_t unpackedSize );
