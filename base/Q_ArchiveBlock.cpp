#include "base/Q_ArchiveBlock.h"

#include "platform/dcl/Crc32.h"
#include "platform/dcl/Explode.h"

#include <cstring>

namespace {

// The compression library's work area, shared by every unpacking.
dcl::ExplodeWork g_ExplodeWork;

struct BlockStream {
	const uint8_t *input;
	uint32_t	   inputLength;
	uint32_t	   inputPos;
	bool		   askedPastEnd; // asked for more after the input was used up
	uint8_t		  *output;
	uint32_t	   capacity;
	uint32_t	   outputPos;
	bool		   overflow;
};

unsigned int ReadInput( char *buf, unsigned int *size, void *param ) {
	BlockStream &s = *static_cast<BlockStream *>( param );
	uint32_t	 left = s.inputLength - s.inputPos;
	if ( left == 0 ) {
		s.askedPastEnd = true;
		return 0;
	}
	uint32_t n = *size < left ? *size : left;
	memcpy( buf, s.input + s.inputPos, n );
	s.inputPos += n;
	return n;
}

void WriteOutput( char *buf, unsigned int *size, void *param ) {
	BlockStream &s = *static_cast<BlockStream *>( param );
	if ( *size > s.capacity - s.outputPos ) {
		s.overflow = true;
		return;
	}
	memcpy( s.output + s.outputPos, buf, *size );
	s.outputPos += *size;
}

} // namespace

/*
The block's unpacked size when every check passes, else 0.
*/
uint32_t DecompressArchiveBlock( const void *input, uint32_t inputLength, void *output, uint32_t capacity,
								 const Q_ArchiveBlockHeader &header ) {
	if ( input == nullptr || output == nullptr || inputLength == 0 || capacity == 0 || input == output ||
		 header.packedSize == 0 || header.unpackedSize == 0 || inputLength < header.packedSize ||
		 capacity < header.unpackedSize ) {
		return 0;
	}
	if ( header.packedSize == header.unpackedSize ) {
		memmove( output, input, header.unpackedSize );
		return ComputeCrc32( output, header.unpackedSize ) == header.crc ? header.unpackedSize : 0;
	}
	BlockStream	 s = { static_cast<const uint8_t *>( input ), inputLength, 0, false,
					   static_cast<uint8_t *>( output ), capacity, 0, false };
	unsigned int result = dcl::explode( ReadInput, WriteOutput, &g_ExplodeWork, &s );
	if ( result != dcl::CMP_NO_ERROR || s.inputPos != inputLength || s.overflow ||
		 s.outputPos != header.unpackedSize || ComputeCrc32( output, s.outputPos ) != header.crc ) {
		return 0;
	}
	return header.unpackedSize;
}

/*
Reflected CRC-32 with initial value all ones and the result complemented.
*/
uint32_t ComputeCrc32( const void *bytes, uint32_t length ) {
	return dcl::crc32( bytes, length, 0 );
}

/*
Equal sizes (a stored block) or an expansion implode can reach.
*/
bool IsPlausibleBlockSize( uint32_t packedSize, uint32_t unpackedSize ) {
	return packedSize == unpackedSize ||
		   static_cast<uint64_t>( unpackedSize ) <= static_cast<uint64_t>( packedSize ) * Q_ARCHIVE_MAX_EXPANSION;
}
