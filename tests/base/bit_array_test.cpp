/*
 * Exercises Q_BitArray: how many 32-bit words a size takes, how the set count follows single and
 * bulk changes, and how Create, Resize, Assign and CopyBitsFrom treat bits already there. The
 * count has to match the bits within the size, even where spare bits of the last word are set. The
 * last two tests store an array as a word count, a size in bits and the words, then read it back
 * from memory or from a file.
 */
#include "base/Q_BitArray.h"
#include "base/Q_File.h"

#include "file_test_util.h"

#include <gtest/gtest.h>

#include <cstring>

TEST( BitArray, WordCountsAndSetCount ) {
	Q_BitArray bits;
	bits.Create( 33 );
	EXPECT_EQ( bits.GetWordCount(), 2u );
	bits.Create( 32 );
	EXPECT_EQ( bits.GetWordCount(), 1u );
	bits.Create( 0 );
	EXPECT_EQ( bits.GetWordCount(), 0u );
	EXPECT_EQ( bits.GetWords(), nullptr );

	bits.Create( 40 );
	bits.SetBit( 3, true );
	// Setting a set bit again must not count twice: the total below is 2 (bits 3 and 39), not 3.
	bits.SetBit( 3, true );
	bits.SetBit( 39, true );
	EXPECT_EQ( bits.GetSetCount(), 2u );
	bits.ClearBit( 4 );
	EXPECT_EQ( bits.GetSetCount(), 2u );
	bits.ClearBit( 3 );
	EXPECT_EQ( bits.GetSetCount(), 1u );
	EXPECT_TRUE( bits.GetBit( 39 ) );
	EXPECT_FALSE( bits.GetBit( 3 ) );
	bits.SetAll();
	EXPECT_EQ( bits.GetSetCount(), 40u );
	EXPECT_EQ( bits.GetWords()[1], 0xFFFFFFFFu ); // unused bits too
	bits.ClearAll();
	EXPECT_EQ( bits.GetSetCount(), 0u );
	EXPECT_EQ( bits.GetWords()[1], 0u );
}

// Create on an array with bits set starts over: no bit set and a set count of 0, whatever the new size.
TEST( BitArray, CreateOverSetBitsStartsWithNoneSet ) {
	// 64 and 40 bits need the same two words as before, 100 bits need four, so both an unchanged
	// and a larger word count are covered.
	for ( uint32_t size : { 64u, 40u, 100u } ) {
		Q_BitArray bits;
		bits.Create( 64 );
		bits.SetAll();
		bits.SetBit( 5, true );
		ASSERT_EQ( bits.GetSetCount(), 64u );
		bits.Create( size );
		EXPECT_EQ( bits.GetSetCount(), 0u ) << size;
		bits.SetBit( size - 1, true );
		EXPECT_EQ( bits.GetSetCount(), 1u ) << size;
		bits.ClearBit( size - 1 );
		bits.ClearBit( 0 );
		EXPECT_EQ( bits.GetSetCount(), 0u ) << "clearing clear bits keeps the count at 0";
	}
}

TEST( BitArray, ResizeFillsNewBitsAndRecountsWhenShrinking ) {
	Q_BitArray bits;
	bits.Create( 10 );
	bits.SetAll();
	Q_BitArray grown( bits );
	// SetAll also set the spare bits 10 to 31 of the only word, so growing with false has to clear
	// bits 10 to 19, not just raise the size.
	grown.Resize( 20, false );
	EXPECT_EQ( grown.GetSetCount(), 10u );
	for ( uint32_t i = 10; i < 20; i++ ) EXPECT_FALSE( grown.GetBit( i ) );
	Q_BitArray filled( bits );
	filled.Resize( 20, true );
	EXPECT_EQ( filled.GetSetCount(), 20u );

	Q_BitArray shrink;
	shrink.Create( 64 );
	shrink.SetAll();
	shrink.Resize( 16, false );
	EXPECT_EQ( shrink.GetSize(), 16u );
	EXPECT_EQ( shrink.GetSetCount(), 16u ); // the dropped bits no longer count
	for ( uint32_t i = 0; i < 16; i++ ) EXPECT_TRUE( shrink.GetBit( i ) );
	shrink.Resize( 40, true );
	EXPECT_EQ( shrink.GetSetCount(), 40u );
}

TEST( BitArray, AssignReusesStorageAndCopyBitsKeepsSize ) {
	Q_BitArray big, small;
	big.Create( 100 );
	small.Create( 10 );
	small.SetBit( 2, true );
	// 100 bits take four words and 10 bits need one, so Assign has room to keep the block and the
	// pointer must not change.
	const uint32_t *storage = big.GetWords();
	big.Assign( small );
	EXPECT_EQ( big.GetWords(), storage );
	EXPECT_EQ( big.GetSize(), 10u );
	EXPECT_EQ( big.GetSetCount(), 1u );
	EXPECT_TRUE( big.GetBit( 2 ) );

	Q_BitArray target;
	target.Create( 5 );
	Q_BitArray source;
	source.Create( 8 );
	source.SetAll();
	// The target keeps its size and takes only the first 5 of the 8 source bits.
	target.CopyBitsFrom( source );
	EXPECT_EQ( target.GetSize(), 5u );
	EXPECT_EQ( target.GetSetCount(), 5u );
}

TEST( BitArray, MemoryFormChecksSizes ) {
	Q_BitArray bits;
	bits.Create( 40 );
	bits.SetBit( 0, true );
	bits.SetBit( 33, true );
	uint8_t	 out[32];
	uint32_t written = 7;
	// The form needs 4 + 4 + 2 x 4 = 16 bytes. One byte less fails, and the preset 7 shows that
	// failure sets the written size to 0.
	EXPECT_FALSE( bits.WriteToMemory( out, 15, &written ) );
	EXPECT_EQ( written, 0u );
	ASSERT_TRUE( bits.WriteToMemory( out, sizeof( out ), &written ) );
	// Little-endian: 2 words, 40 bits, then the words themselves. Bit 33 is bit 1 of the second
	// word, hence its value 2.
	const uint8_t expected[16] = { 2, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0 };
	ASSERT_EQ( written, 16u );
	EXPECT_EQ( 0, memcmp( out, expected, 16 ) );

	Q_BitArray back;
	uint32_t   used = 0;
	ASSERT_TRUE( back.ReadFromMemory( out, written, &used ) );
	EXPECT_EQ( used, 16u );
	EXPECT_TRUE( back.GetBit( 33 ) );
	EXPECT_EQ( back.GetSetCount(), 2u );
	EXPECT_FALSE( back.ReadFromMemory( out, 15, &used ) );
	// A failed read leaves the array empty, although it held 40 bits just before.
	EXPECT_EQ( back.GetSize(), 0u );

	Q_BitArray empty;
	ASSERT_TRUE( empty.WriteToMemory( out, sizeof( out ), &written ) );
	EXPECT_EQ( written, 8u );
	EXPECT_FALSE( back.ReadFromMemory( out, 8, &used ) ); // the minimum is 12 bytes
	EXPECT_FALSE( back.ReadFromMemory( nullptr, 8, &used ) );

	// Zero words but 0xFFFFFFFF bits: the two counts contradict each other, so the read must
	// refuse them.
	const uint8_t lying[12] = { 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 };
	EXPECT_FALSE( back.ReadFromMemory( lying, sizeof( lying ), &used ) );
	EXPECT_EQ( back.GetWords(), nullptr );
}

class BitArrayFileTest : public TempDirTest {};

TEST_F( BitArrayFileTest, FileFormRoundTripsAndRejectsBadSizes ) {
	Q_BitArray bits;
	bits.Create( 40 );
	bits.SetBit( 5, true );
	Q_File file;
	ASSERT_TRUE( file.OpenWrite( Engine( "bits" ) ) );
	ASSERT_TRUE( bits.WriteToFile( file ) );
	ASSERT_TRUE( file.Close() );
	EXPECT_EQ( ReadHost( "bits" ).size(), 16u );

	Q_BitArray back;
	ASSERT_TRUE( file.OpenRead( Engine( "bits" ) ) );
	ASSERT_TRUE( back.ReadFromFile( file ) );
	EXPECT_EQ( back.GetSize(), 40u );
	EXPECT_TRUE( back.GetBit( 5 ) );
	file.Close();

	// A size of four billion bits in a 12-byte file is refused before anything is allocated.
	WriteHost( "huge", std::string( "\0\0\0\0\xFF\xFF\xFF\xFF\0\0\0\0", 12 ) );
	ASSERT_TRUE( file.OpenRead( Engine( "huge" ) ) );
	EXPECT_FALSE( back.ReadFromFile( file ) );
	EXPECT_EQ( back.GetWords(), nullptr );
}
