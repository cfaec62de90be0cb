/*
 * Checks a pool of fixed-capacity packets from the caller's side: its counts and growth, chains,
 * consumed headers, addresses and the misuse that ends the process. Every test builds its own pool
 * with Init( capacity, count, grow step ), so none depends on another. Packets are filled through
 * Fill(), and the tests read them back with GetData or CopyOut.
 */
#include "net/Q_PacketPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Fills a packet with length bytes counting up from first.
void Fill( Q_PacketPool &pool, Q_PacketHandle h, uint32_t length, uint8_t first ) {
	// The bytes are written before SetLength can check the length, so callers must keep length
	// within the capacity given to Init.
	uint8_t *const buffer = pool.ResetForReceive( h );
	for ( uint32_t i = 0; i < length; i++ ) {
		buffer[i] = static_cast<uint8_t>( first + i );
	}
	pool.SetLength( length, h );
}

TEST( PacketPoolTest, AllocRespectsCapacityAndCount ) {
	Q_PacketPool pool;
	pool.Init( 1024, 512, 0 );
	EXPECT_EQ( pool.Alloc( 1025 ), nullptr );
	EXPECT_EQ( pool.GetFreeCount(), 512u );
	EXPECT_EQ( pool.GetUsedCount(), 0u );
	std::vector<Q_PacketHandle> held;
	for ( int i = 0; i < 512; i++ ) {
		const Q_PacketHandle h = pool.Alloc( i == 0 ? 1024 : 1 );
		ASSERT_NE( h, nullptr ) << i;
		held.push_back( h );
	}
	EXPECT_EQ( pool.Alloc( 1 ), nullptr ) << "the 513th allocation with grow step 0";
	// With grow step 0 the packet just freed is the only one the next Alloc can return.
	pool.Free( held[100] );
	const Q_PacketHandle again = pool.Alloc( 1 );
	ASSERT_NE( again, nullptr );
	uint32_t length = 99;
	pool.GetData( again, &length );
	EXPECT_EQ( length, 0u );
	Q_NetAddress address;
	pool.GetAddress( again, &address );
	EXPECT_EQ( address.GetKind(), NA_NONE );
	EXPECT_EQ( pool.GetUsedCount(), 512u );
}

TEST( PacketPoolTest, GrowsByItsStepWhenDry ) {
	Q_PacketPool pool;
	pool.Init( 64, 2, 3 );
	for ( int i = 0; i < 5; i++ ) {
		ASSERT_NE( pool.Alloc( 64 ), nullptr );
	}
	EXPECT_EQ( pool.GetFreeCount(), 0u );
	// The first 5 were 2 + 3; the sixth makes the pool grow by 3 again and takes one, which leaves
	// 2.
	ASSERT_NE( pool.Alloc( 64 ), nullptr );
	EXPECT_EQ( pool.GetFreeCount(), 2u );
	// Init again starts from nothing.
	pool.Init( 32, 4, 0 );
	EXPECT_EQ( pool.GetFreeCount(), 4u );
	EXPECT_EQ( pool.GetUsedCount(), 0u );
	// After FreeAll no packet is left, and grow step 0 forbids new ones, so even 1 byte is
	// refused.
	pool.FreeAll();
	EXPECT_EQ( pool.Alloc( 1 ), nullptr );
}

TEST( PacketPoolTest, ChainsCopyOutInOrderAndFreeWhole ) {
	Q_PacketPool pool;
	pool.Init( 300, 8, 0 );
	const Q_PacketHandle head = pool.Alloc( 300 );
	const Q_PacketHandle second = pool.Alloc( 300 );
	const Q_PacketHandle third = pool.Alloc( 300 );
	// The start values continue the count modulo 256: 300 - 256 = 44 and 600 - 512 = 88, so byte i
	// of the chain is i modulo 256.
	Fill( pool, head, 300, 0 );
	Fill( pool, second, 300, 44 );
	Fill( pool, third, 100, 88 );
	pool.AppendToChain( head, second );
	pool.AppendToChain( head, third );

	std::vector<uint8_t> out( 700, 0xEE );
	EXPECT_EQ( pool.CopyOut( head, out.data(), 699 ), 0u );
	EXPECT_EQ( out[0], 0xEE ) << "nothing copied into a short buffer";
	ASSERT_EQ( pool.CopyOut( head, out.data(), 700 ), 700u );
	EXPECT_EQ( out[0], 0 );
	EXPECT_EQ( out[299], static_cast<uint8_t>( 299 ) );
	EXPECT_EQ( out[300], 44 );
	EXPECT_EQ( out[600], 88 );
	EXPECT_EQ( out[699], static_cast<uint8_t>( 187 ) );

	EXPECT_EQ( pool.GetUsedCount(), 3u );
	// Freeing the head returns the packets behind it too; second and third must not be freed
	// again.
	pool.Free( head );
	EXPECT_EQ( pool.GetUsedCount(), 0u );
	EXPECT_EQ( pool.GetFreeCount(), 8u );
}

TEST( PacketPoolTest, ConsumeHeaderMovesTheStart ) {
	Q_PacketPool pool;
	pool.Init( 64, 1, 0 );
	const Q_PacketHandle h = pool.Alloc( 20 );
	Fill( pool, h, 20, 0 );
	uint32_t	   length = 0;
	uint8_t *const start = pool.GetData( h, &length );
	pool.ConsumeHeader( 9, h );
	EXPECT_EQ( pool.GetData( h, &length ), start + 9 );
	EXPECT_EQ( length, 11u );
	uint8_t out[11];
	EXPECT_EQ( pool.CopyOut( h, out, sizeof( out ) ), 11u );
	EXPECT_EQ( out[0], 9 );
	pool.ConsumeHeader( 11, h );
	pool.GetData( h, &length );
	EXPECT_EQ( length, 0u );

	Q_NetAddress address;
	address.SetFromString( u"10.0.0.5", NA_UDP, 77 );
	pool.SetAddress( h, address );
	Q_NetAddress back;
	pool.GetAddress( h, &back );
	EXPECT_TRUE( back.Equals( address ) );
}

using PacketPoolDeathTest = ::testing::Test;

TEST_F( PacketPoolDeathTest, MisuseTakesTheFatalPath ) {
	::testing::FLAGS_gtest_death_test_style = "threadsafe";
	Q_PacketPool pool;
	pool.Init( 64, 4, 0 );
	const Q_PacketHandle h = pool.Alloc( 20 );
	Fill( pool, h, 20, 0 );
	// EXPECT_DEATH runs its statement in a child process, so the pool here stays as it was for the
	// next check.
	EXPECT_DEATH( pool.ConsumeHeader( 21, h ), "header is longer than the packet" );
	// The limit is the capacity 64, not the 20 bytes asked for.
	EXPECT_DEATH( pool.SetLength( 65, h ), "beyond the packet capacity" );
	const Q_PacketHandle other = pool.Alloc( 1 );
	pool.Free( other );
	EXPECT_DEATH( pool.Free( other ), "not in use" );
	Q_PacketPool second;
	second.Init( 64, 1, 0 );
	EXPECT_DEATH( second.Free( h ), "not in use" );
}

} // namespace
