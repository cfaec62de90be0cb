#pragma once
// Q_ByteWriter: writes little-endian fields to a Q_File.
//
// Writes are buffered and go to the file on Flush and on destruction. Failure is sticky: after the
// first failed write nothing more is written, and IsOk (or the result of Flush) reports it. The
// caller then closes the file, which for a file from Q_File::OpenWrite keeps the old file.

#include <cstdint>

class Q_File;
class Q_String;

class Q_ByteWriter {
public:
	explicit Q_ByteWriter( Q_File &file );
	~Q_ByteWriter();
	Q_ByteWriter( const Q_ByteWriter & ) = delete;
	Q_ByteWriter &operator=( const Q_ByteWriter & ) = delete;

	bool WriteU8( uint8_t value );
	bool WriteU16( uint16_t value );
	bool WriteU32( uint32_t value );
	bool WriteU64( uint64_t value );
	bool WriteS8( int8_t value ) { return WriteU8( static_cast<uint8_t>( value ) ); }
	bool WriteS16( int16_t value ) { return WriteU16( static_cast<uint16_t>( value ) ); }
	bool WriteS32( int32_t value ) { return WriteU32( static_cast<uint32_t>( value ) ); }
	bool WriteS64( int64_t value ) { return WriteU64( static_cast<uint64_t>( value ) ); }
	bool WriteFloat( float value );
	bool WriteDouble( double value );
	bool WriteBool( bool value ) { return WriteU8( value ? 1 : 0 ); }
	bool WriteBytes( const void *data, uint32_t count );
	bool WriteU16Array( const uint16_t *values, uint32_t count );
	bool WriteU32Array( const uint32_t *values, uint32_t count );
	bool WriteFloatArray( const float *values, uint32_t count );
	// A string in its file form (encoding 0, UTF-16).
	bool WriteString( const Q_String &text );
	// Writes the buffered bytes to the file; false when any write so far failed.
	bool Flush();

	bool	 IsOk() const { return ok; }
	// Bytes handed to the writer so far.
	uint64_t GetWritten() const { return written; }

private:
	Q_File	*file;
	uint8_t	 buffer[4096];
	uint32_t bufferFill;
	uint64_t written;
	bool	 ok;
};
