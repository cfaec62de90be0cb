/*
 * Encodes fields as little-endian bytes and gathers them in a buffer that goes to the file when it
 * would overflow, on Flush and on destruction. The typed writers all end in WriteBytes, the one
 * place that fills the buffer and counts bytes. The file must outlive the writer.
 */
#include "base/Q_ByteWriter.h"

#include "base/Q_File.h"
#include "base/Q_String.h"

#include <cstring>

Q_ByteWriter::Q_ByteWriter( Q_File &target ) : file( &target ), bufferFill( 0 ), written( 0 ), ok( true ) {}

Q_ByteWriter::~Q_ByteWriter() {
	// A failure here cannot be reported, so a caller that needs the result calls Flush before the
	// writer goes away.
	Flush();
}

bool Q_ByteWriter::Flush() {
	if ( ok && bufferFill > 0 && !file->Write( buffer, 1, bufferFill, false ) ) {
		ok = false;
	}
	// The buffer is emptied even after a failure, so the lost bytes are not tried again.
	bufferFill = 0;
	return ok;
}

bool Q_ByteWriter::WriteBytes( const void *data, uint32_t count ) {
	if ( !ok ) {
		return false;
	}
	if ( count == 0 ) {
		return true;
	}
	if ( data == nullptr ) {
		ok = false;
		return false;
	}
	// Counted before any file access, so the total includes bytes still buffered and bytes whose
	// write then fails.
	written += count;
	// Buffered bytes go out first to keep the order. With 4000 buffered, 96 more just fit and
	// stay; 200 more cause a flush and are then buffered alone. A block of 4096 or more that does
	// not fit goes straight to the file.
	if ( bufferFill + count > sizeof( buffer ) ) {
		if ( !Flush() ) {
			return false;
		}
		if ( count >= sizeof( buffer ) ) {
			if ( !file->Write( data, 1, count, false ) ) {
				ok = false;
			}
			return ok;
		}
	}
	memcpy( buffer + bufferFill, data, count );
	bufferFill += count;
	return true;
}

bool Q_ByteWriter::WriteU8( uint8_t value ) {
	return WriteBytes( &value, 1 );
}

bool Q_ByteWriter::WriteU16( uint16_t value ) {
	uint8_t b[2] = { static_cast<uint8_t>( value ), static_cast<uint8_t>( value >> 8 ) };
	return WriteBytes( b, 2 );
}

bool Q_ByteWriter::WriteU32( uint32_t value ) {
	uint8_t b[4] = { static_cast<uint8_t>( value ), static_cast<uint8_t>( value >> 8 ), static_cast<uint8_t>( value >> 16 ),
					 static_cast<uint8_t>( value >> 24 ) };
	return WriteBytes( b, 4 );
}

bool Q_ByteWriter::WriteU64( uint64_t value ) {
	// Low half first, the order in which Q_ByteReader::ReadU64 takes them.
	return WriteU32( static_cast<uint32_t>( value ) ) && WriteU32( static_cast<uint32_t>( value >> 32 ) );
}

bool Q_ByteWriter::WriteFloat( float value ) {
	uint32_t bits;
	memcpy( &bits, &value, 4 );
	return WriteU32( bits );
}

bool Q_ByteWriter::WriteDouble( double value ) {
	uint64_t bits;
	memcpy( &bits, &value, 8 );
	return WriteU64( bits );
}

// Goes element by element so that each gets its fixed byte order; a count of 0 just returns the
// current state.
bool Q_ByteWriter::WriteU16Array( const uint16_t *values, uint32_t count ) {
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( !WriteU16( values[i] ) ) {
			return false;
		}
	}
	return ok;
}

bool Q_ByteWriter::WriteU32Array( const uint32_t *values, uint32_t count ) {
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( !WriteU32( values[i] ) ) {
			return false;
		}
	}
	return ok;
}

bool Q_ByteWriter::WriteFloatArray( const float *values, uint32_t count ) {
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( !WriteFloat( values[i] ) ) {
			return false;
		}
	}
	return ok;
}

/*
Writes the file form with encoding 0: u8 0, u32 length + 1 (0 for empty), the units and terminator.
*/
bool Q_ByteWriter::WriteString( const Q_String &text ) {
	unsigned int length = text.GetLength();
	// An empty string is 5 bytes in all, while one of 3 units takes 1 + 4 + 8 = 13 with its
	// terminator.
	if ( !WriteU8( 0 ) || !WriteU32( length == 0 ? 0 : length + 1 ) ) {
		return false;
	}
	if ( length == 0 ) {
		return true;
	}
	return WriteU16Array( reinterpret_cast<const uint16_t *>( text.GetBuffer() ), length + 1 );
}
