#pragma once
// Q_BitArray: a growable array of bits with a running count of the set bits.
//
// Bit i lives in word i / 32 at bit i mod 32. There are W(n) words for n bits: 0 for n = 0, else
// (n − 1) / 32 + 1. Bits of the last word beyond the size are unused (ClearAll sets them to 0, SetAll
// to 1). Bit indices are not checked: callers pass indices below the size.
//
// Stored form (files and game commands, little-endian): u32 set count, u32 size in bits, the W(size)
// words. The set count is stored, not recomputed when read.

#include <cstdint>

class Q_File;

class Q_BitArray {
public:
	Q_BitArray() : setCount( 0 ), size( 0 ), words( nullptr ) {}
	Q_BitArray( const Q_BitArray &other ) : setCount( 0 ), size( 0 ), words( nullptr ) { Assign( other ); }
	~Q_BitArray() { Free(); }
	Q_BitArray &operator=( const Q_BitArray &other ) {
		if ( this != &other ) Assign( other );
		return *this;
	}

	void Create( uint32_t bits );
	void Free();
	bool GetBit( uint32_t index ) const { return ( words[index >> 5] >> ( index & 31 ) ) & 1u; }
	void SetBit( uint32_t index, bool value );
	void ClearBit( uint32_t index ) { SetBit( index, false ); }
	void ClearAll();
	void SetAll();
	void Assign( const Q_BitArray &other );
	void CopyBitsFrom( const Q_BitArray &other );
	void Resize( uint32_t bits, bool fill );

	bool WriteToFile( Q_File &file ) const;
	bool ReadFromFile( Q_File &file );
	bool WriteToMemory( void *out, uint32_t capacity, uint32_t *written ) const;
	bool ReadFromMemory( const void *in, uint32_t available, uint32_t *used );

	uint32_t		GetSize() const { return size; }
	uint32_t		GetSetCount() const { return setCount; }
	uint32_t		GetWordCount() const { return WordCount( size ); }
	const uint32_t *GetWords() const { return words; }
	static uint32_t WordCount( uint32_t bits ) { return bits == 0 ? 0 : ( ( bits - 1 ) >> 5 ) + 1; }

private:
	uint32_t  setCount;
	uint32_t  size;
	uint32_t *words;
};
