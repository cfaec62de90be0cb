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

// The cells a decal covers: a square grown at its high side, clipped to the terrain (10 x 10 cells of 1), and
// the strip's vertex count with its doubled joins.
TEST( DecalGrid, CoveredCellsAndStripLength ) {
	struct Case {
		const char *name;
		Q_Vector	position;
		float		width, length, rotation;
		int32_t		startX, startY, countX, countY;
		uint32_t	vertices;
	};
	const Case cases[] = {
		{ "one cell", Q_Vector( 0.5f, 0.5f, 0.0f ), 1.0f, 1.0f, 0.0f, 0, 0, 1, 1, 4 },
		{ "two by one grows square", Q_Vector( 5.0f, 5.0f, 0.0f ), 2.0f, 1.0f, 0.0f, 4, 4, 2, 2, 14 },
		{ "a full turn counts as none", Q_Vector( 5.0f, 5.0f, 0.0f ), 2.0f, 2.0f, 6.2831855f, 4, 4, 2, 2, 14 },
		{ "turned: the square around every turn", Q_Vector( 5.0f, 5.0f, 0.0f ), 2.0f, 2.0f, 0.5f, 3, 3, 4, 4, 46 },
		{ "cut at the high edge: 3 columns, 2 rows", Q_Vector( 5.5f, 9.0f, 0.0f ), 3.0f, 2.0f, 0.0f, 4, 8, 3, 2, 22 },
		{ "cut at the low edge", Q_Vector( 0.0f, 5.0f, 0.0f ), 2.0f, 2.0f, 0.0f, 0, 4, 1, 2, 6 },
		{ "off the terrain", Q_Vector( -10.0f, 5.0f, 0.0f ), 2.0f, 2.0f, 0.0f, 0, 4, 0, 2, 0 },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		DecalGrid g;
		ASSERT_TRUE( BuildDecalGrid( c.position, c.width, c.length, c.rotation, 1.0f, 10, 10, g ) );
		EXPECT_EQ( g.startX, c.startX );
		EXPECT_EQ( g.startY, c.startY );
		EXPECT_EQ( g.countX, c.countX );
		EXPECT_EQ( g.countY, c.countY );
		EXPECT_EQ( g.GetVertexCount(), c.vertices );
	}
	DecalGrid g;
	EXPECT_FALSE( BuildDecalGrid( Q_Vector( 5.0f, 5.0f, 0.0f ), 0.0f, 2.0f, 0.0f, 1.0f, 10, 10, g ) ) << "no size, no grid";
}

// A decal's opacity and size over its life: delay, fade-in, hold, fade-out; the pool frees it once faded out.
TEST_F( DecalPoolTest, TheLifeOfADecal ) {
	const uint32_t handle = pool.CreateDecal( 1000, 0 );
	Q_Decal		  *d = pool.GetDecal( handle );
	ASSERT_NE( d, nullptr );
	d->SetAlpha( 0.8f, 0.0f );
	d->SetFadeInDelay( 100 );
	d->SetFadeInTime( 200 );
	d->SetLifetime( 1000 );
	d->SetFadeOutTime( 400 );
	d->SetStartSizeX( 1.0f );
	d->SetEndSizeX( 3.0f );
	d->SetScaleDelay( 0 );
	d->SetScaleTime( 1000 );
	struct Case {
		uint32_t now;
		float	 alpha, sizeX;
	};
	const Case cases[] = {
		{ 900, 0.0f, 1.0f },  // a frame behind the creation counts as the creation
		{ 1050, 0.0f, 1.1f }, // before the fade-in
		{ 1200, 0.4f, 1.4f }, // halfway in
		{ 1500, 0.8f, 2.0f }, // held
		{ 2000, 0.8f, 3.0f }, // the fade-out starts
		{ 2200, 0.4f, 3.0f }, // halfway out
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.now );
		pool.Update( c.now );
		ASSERT_EQ( pool.GetDecal( handle ), d );
		EXPECT_NEAR( d->GetCurrentAlpha(), c.alpha, 1e-5f );
		EXPECT_NEAR( d->GetCurrentSizeX(), c.sizeX, 1e-5f );
	}
	pool.Update( 2400 );
	EXPECT_EQ( pool.GetDecal( handle ), nullptr ) << "faded out and freed";

	const uint32_t forever = pool.CreateDecal( 0, 0 );
	pool.Update( 0xF0000000u );
	EXPECT_NE( pool.GetDecal( forever ), nullptr ) << "a lifetime of -1 never ends";
}
