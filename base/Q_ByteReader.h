#pragma once
// Q_ByteReader: reads little-endian fields from a Q_File or a block of memory.
//
// Every read checks its size against the bytes that remain, and ReadCount checks a count of elements
// before the caller allocates for them, so bad input ends in a false result, never in a huge
// allocation or a read beyond the data. Failure is sticky: after the first failed read every further
// read fails, so a reader may check IsOk once at the end. Reads through a file are buffered; the file's
// position is set back to the first unread byte by Release and by the destructor.

#include <cstdint>

class Q_File;
class Q_String;

class Q_ByteReader {
public:
	explicit Q_ByteReader( Q_File &file );
	Q_ByteReader( const void *block, uint32_t size );
	~Q_ByteReader();
	Q_ByteReader( const Q_ByteReader & ) = delete;
	Q_ByteReader &operator=( const Q_ByteReader & ) = delete;

	bool ReadU8( uint8_t &out );
	bool ReadU16( uint16_t &out );
	bool ReadU32( uint32_t &out );
	bool ReadU64( uint64_t &out );
	bool ReadS8( int8_t &out );
	bool ReadS16( int16_t &out );
	bool ReadS32( int32_t &out );
	bool ReadS64( int64_t &out );
	bool ReadFloat( float &out );
	bool ReadDouble( double &out );
	// One byte; any value other than 0 is true.
	bool ReadBool( bool &out );
	bool ReadBytes( void *out, uint32_t count );
	bool ReadU16Array( uint16_t *out, uint32_t count );
	bool ReadU32Array( uint32_t *out, uint32_t count );
	bool ReadFloatArray( float *out, uint32_t count );
	// A string in its file form (Q_String.h); false when it does not fit the string.
	bool ReadString( Q_String &out );
	// A u32 count of elements of `elementSize` bytes each; false when they cannot all remain.
	bool ReadCount( uint32_t &count, uint32_t elementSize );
	// A u32 count that must not exceed `maximum`, and whose elements must fit the remaining bytes.
	bool ReadCountMax( uint32_t &count, uint32_t maximum, uint32_t elementSize );
	bool Skip( uint64_t count );

	// Whether `bytes` more bytes remain (and no read has failed).
	bool	 CanRead( uint64_t bytes ) const { return ok && bytes <= remaining; }
	uint64_t GetRemaining() const { return remaining; }
	bool	 IsOk() const { return ok; }
	// Marks the data as bad: every further read fails.
	void	 Fail() { ok = false; }
	// Sets the file's position to the first unread byte and stops reading from it.
	void	 Release();

private:
	bool Take( void *out, uint32_t count );
	bool Fill();

	Q_File		  *file;
	const uint8_t *block;
	uint64_t	   remaining; // bytes not yet taken by the caller
	uint8_t		   buffer[1024];
	uint32_t	   bufferFill;
	uint32_t	   bufferPos;
	bool		   ok;
};
