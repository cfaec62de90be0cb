#include <gtest/gtest.h>

#include <vector>

#include "effects/DecalPool.h"

namespace {

class DecalPoolTest : public ::testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE( pool.Init() ); }
	void TearDown() override { pool.Kill(); }

	DecalPool pool;
};

// Nothing is made before Init, of a negative type or after Kill.
TEST( DecalPoolRefusals, NotSetUpOrNoType ) {
	DecalPool pool;
	EXPECT_EQ( pool.CreateDecal( 0, 1 ), 0u );
	ASSERT_TRUE( pool.Init() );
	EXPECT_EQ( pool.CreateDecal( 0, -1 ), 0u );
	const uint32_t made = pool.CreateDecal( 0, 0 );
	EXPECT_NE( made, 0u );
	pool.Kill();
	EXPECT_EQ( pool.GetDecal( made ), nullptr );
	EXPECT_EQ( pool.CreateDecal( 0, 1 ), 0u );
	EXPECT_EQ( pool.GetDecal( 0 ), nullptr );
}

// A released handle stops resolving, also after its slot is reused, and releasing it again frees nothing.
TEST_F( DecalPoolTest, ReleasedHandlesStopResolving ) {
	const uint32_t first = pool.CreateDecal( 10, 3 );
	ASSERT_NE( pool.GetDecal( first ), nullptr );
	pool.GetDecal( first )->SetRotation( 2.0f );
	pool.ReleaseDecal( first );
	EXPECT_EQ( pool.GetDecal( first ), nullptr );
	const uint32_t second = pool.CreateDecal( 20, 4 );
	ASSERT_NE( second, first );
	EXPECT_EQ( pool.GetDecal( first ), nullptr );
	pool.ReleaseDecal( first );
	Q_Decal *decal = pool.GetDecal( second );
	ASSERT_NE( decal, nullptr );
	EXPECT_EQ( decal->GetType(), 4 );
	EXPECT_EQ( decal->GetCreationTime(), 20u );
	EXPECT_EQ( decal->GetRotation(), 0.0f ); // nothing left of the released decal
	EXPECT_EQ( pool.GetCount(), 1u );
	EXPECT_EQ( pool.GetDecal( second ^ 1u ), nullptr );
}

// The pool is fixed: a full pool refuses, a release makes room, and Init again frees every decal.
TEST_F( DecalPoolTest, FullPoolRefusesUntilReleased ) {
	std::vector<uint32_t> made;
	for ( uint32_t i = 0; i < DecalPool::MAX_DECALS; i++ ) {
		made.push_back( pool.CreateDecal( 0, 1 ) );
		ASSERT_NE( made.back(), 0u );
	}
	EXPECT_EQ( pool.CreateDecal( 0, 1 ), 0u );
	pool.ReleaseDecal( made[7] );
	EXPECT_NE( pool.CreateDecal( 0, 1 ), 0u );
	ASSERT_TRUE( pool.Init() );
	EXPECT_EQ( pool.GetCount(), 0u );
	EXPECT_EQ( pool.GetDecal( made[0] ), nullptr );
}

} // namespace
