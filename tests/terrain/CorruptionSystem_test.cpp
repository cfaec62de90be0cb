/*
 * Drives the global corruption system over a small terrain with a simulated clock and checks what
 * it writes into vertex words, terrain alphas and epicentre records. The system reaches the
 * outside through g_CorruptionServices, which the fixture points at file-level fakes for the
 * source, for visibility and for the random generator. Update advances the epicentres: growth,
 * claiming, fading and release. UpdateFrame then moves the vertex alphas toward the resulting
 * strengths. Tests call the two together or apart to isolate one half, and change the fakes
 * between steps to stage a death or a hidden vertex.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "terrain/CorruptionSystem.h"
#include "terrain/Q_Terrain.h"

namespace {

// A source standing in for a building: alive while its handle matches, at a fixed place, owned by a player.
struct FakeSource {
	// The low part is the slot and the part above it the generation: 0x00210005 is slot 5 again,
	// one generation later.
	uint32_t handle = 0x00200005u;
	float	 x = 32.0f;
	float	 y = 32.0f;
	int32_t	 owner = 3;
	bool	 alive = true;
};
FakeSource s_Source;
// Stored inverted, so a cleared array means that the whole grid is seen.
bool	   s_Unseen[65 * 65];
int32_t	   s_EffectsMade;

bool GetSource( uint32_t handle, float &x, float &y, int32_t &owner ) {
	// The whole handle must match, so a reused slot fails just like a dead source, and the outputs
	// are then left untouched.
	if ( handle != s_Source.handle || !s_Source.alive ) {
		return false;
	}
	x = s_Source.x;
	y = s_Source.y;
	owner = s_Source.owner;
	return true;
}

bool IsSeen( uint32_t c, uint32_t r ) {
	return !s_Unseen[c + r * 65];
}

// A 64 x 64-cell terrain of cell 1 with vertex records (alpha 1 everywhere).
class Corruption : public ::testing::Test {
protected:
	Q_Terrain terrain;
	Q_Random  random;

	void SetUp() override {
		BuildSinCosTables();
		// 64 cells of size 1 need 65 vertices a side, which is where the 65 in the index
		// arithmetic of this file comes from.
		ASSERT_TRUE( terrain.CreateVertices( 1.0f, 64.0f, 64.0f ) );
		for ( uint32_t v = 0; v < 65 * 65; v++ ) {
			terrain.SetVertexAlpha( v, 1.0f );
			s_Unseen[v] = false;
		}
		s_Source = FakeSource();
		s_EffectsMade = 0;
		// FrontEffectDraws seeds its own generator with the same 5 and compares the two streams,
		// so both seeds must stay equal.
		random.Seed( 5 );
		g_CorruptionServices = {};
		g_CorruptionServices.getSource = GetSource;
		g_CorruptionServices.isVertexSeen = IsSeen;
		g_CorruptionServices.simulationRandom = &random;
		ASSERT_TRUE( g_CorruptionSystem.Init( &terrain ) );
	}
	void TearDown() override {
		// The system was given a pointer to the fixture's terrain, so it is cleared here, before
		// that member is destroyed.
		g_CorruptionSystem.Clear();
		g_CorruptionServices = {};
	}
	static uint32_t V( uint32_t c, uint32_t r ) { return c + r * 65; }
	// Steps of 100 ms from..to (inclusive) and a frame after each.
	static void		Run( uint32_t from, uint32_t to ) {
			// Both ends are included: Run( 0, 1000 ) makes 11 steps that span one second. A
			// following Run has to start 100 later, or the same time is stepped twice.
			for ( uint32_t t = from; t <= to; t += 100 ) {
				g_CorruptionSystem.Update( t );
				g_CorruptionSystem.UpdateFrame( t );
		}
	}
};

} // namespace

// Without a terrain nothing is set up; the pools hold 1000 and refuse the next; Clear leaves nothing.
TEST_F( Corruption, InitPoolsAndClear ) {
	CorruptionSystem other;
	EXPECT_FALSE( other.Init( nullptr ) );
	EXPECT_FALSE( other.IsInitialised() );
	EXPECT_EQ( other.AddEpicenter( 1.0f, 1.0f, true, 0 ), 0u ) << "not set up";

	EXPECT_EQ( g_CorruptionSystem.GetVertexCount(), 65u * 65u );
	for ( int32_t i = 0; i < CorruptionSystem::MAX_EPICENTERS; i++ ) {
		// Epicentre numbers start at 1, which leaves 0 free to mean none or refused.
		ASSERT_EQ( g_CorruptionSystem.AddEpicenter( 40.0f, 40.0f, true, 0 ), static_cast<uint32_t>( i + 1 ) );
	}
	EXPECT_EQ( g_CorruptionSystem.AddEpicenter( 40.0f, 40.0f, true, 0 ), 0u );
	g_CorruptionSystem.ResetForGame();
	EXPECT_EQ( g_CorruptionSystem.FirstActiveEpicenter(), 0u );
	EXPECT_EQ( g_CorruptionSystem.AddEpicenter( 40.0f, 40.0f, true, 0 ), 1u ) << "released ones come back in order";
	g_CorruptionSystem.Clear();
	EXPECT_FALSE( g_CorruptionSystem.IsInitialised() );
	EXPECT_EQ( g_CorruptionSystem.GetVertexCount(), 0u );
	EXPECT_FALSE( g_CorruptionSystem.IsInCorruptionAreaAt( 40, 40 ) );
}

// Each accessor clears its own bits only; indices past the grid are ignored.
TEST_F( Corruption, VertexWordFields ) {
	const uint32_t v = V( 3, 4 );
	g_CorruptionSystem.SetVertexOwner( v, 1000 );
	g_CorruptionSystem.SetVertexPatch( v, 999 );
	// Strength is kept in steps of 1/255: 0.8 x 255 = 204 exactly. The tolerance of 0.004 in the
	// later tests is just over one step (0.0039).
	g_CorruptionSystem.SetVertexStrength( v, 0.8f );
	g_CorruptionSystem.SetPainted( v, true );
	g_CorruptionSystem.SetInCorruptionArea( v, true );
	EXPECT_EQ( g_CorruptionSystem.GetVertexOwner( v ), 1000u );
	EXPECT_EQ( g_CorruptionSystem.GetVertexPatch( v ), 999u );
	EXPECT_FLOAT_EQ( g_CorruptionSystem.GetVertexStrength( v ), 204.0f / 255.0f );
	EXPECT_EQ( g_CorruptionSystem.GetVertexWord( v ) >> 30, 0u );
	// 1000 has its low three bits clear, so writing 7 without first clearing the field would read
	// back as 1007.
	g_CorruptionSystem.SetVertexOwner( v, 7 );
	g_CorruptionSystem.SetPainted( v, false );
	EXPECT_EQ( g_CorruptionSystem.GetVertexOwner( v ), 7u );
	EXPECT_EQ( g_CorruptionSystem.GetVertexPatch( v ), 999u );
	EXPECT_TRUE( g_CorruptionSystem.IsInCorruptionArea( v ) );
	// The area flag and a strength of 0.8 do not make the spot corrupted by themselves; no
	// epicentre was added in this test.
	EXPECT_FALSE( g_CorruptionSystem.IsCorruptedAt( 3.0f, 4.0f ) );
	// The last valid index is 65 x 65 - 1 = 4224, so this is the first one past the grid.
	g_CorruptionSystem.SetVertexOwner( 65 * 65, 1 );
	EXPECT_EQ( g_CorruptionSystem.GetVertexOwner( 65 * 65 ), 0u );
}

// Growing: after 5000 ms the radius is 12; vertices within 12 get 0.8, the rest of the disc of 16 gets 0.4.
TEST_F( Corruption, GrowingRadiusAndStrengths ) {
	const uint32_t n = g_CorruptionSystem.AddEpicenter( 32.0f, 32.0f, false, 1000 );
	ASSERT_EQ( n, 1u );
	g_CorruptionSystem.Update( 6000 );
	// A reference into the pool, not a copy: the checks after the second Update read the new state
	// through it.
	const CorruptionEpicenter &e = g_CorruptionSystem.GetEpicenter( n );
	EXPECT_EQ( e.state, CorruptionEpicenter::GROWING );
	EXPECT_FLOAT_EQ( e.radius, 12.0f );
	// Distances from ( 32, 32 ) sit on both sides of each limit: column 44 is 12 away and still
	// strong, 45 is 13 and weak, 48 is 16 and still claimed, 49 is 17 and free. On the diagonals,
	// ( 40, 40 ) is 11.3 away and inside 12, while ( 44, 44 ) is 17.0 away and just outside 16,
	// which a square test would wrongly include.
	const struct {
		uint32_t c, r;
		float	 strength;
		bool	 area;
	} cases[] = {
		{ 32, 32, 0.8f, true },
		{ 44, 32, 0.8f, true },
		{ 45, 32, 0.4f, true },
		{ 48, 32, 0.4f, true },
		{ 49, 32, 0.0f, false },
		{ 32, 16, 0.4f, true },
		{ 44, 44, 0.0f, false },
		{ 40, 40, 0.8f, true },
	};
	int32_t claimed = 0;
	for ( uint32_t r = 0; r < 65; r++ ) {
		for ( uint32_t c = 0; c < 65; c++ ) {
			claimed += g_CorruptionSystem.IsInCorruptionAreaAt( c, r ) ? 1 : 0;
		}
	}
	EXPECT_EQ( e.claimedCount, claimed );
	for ( const auto &c : cases ) {
		const uint32_t v = V( c.c, c.r );
		EXPECT_EQ( g_CorruptionSystem.IsInCorruptionArea( v ), c.area ) << c.c << "," << c.r;
		EXPECT_NEAR( g_CorruptionSystem.GetVertexStrength( v ), c.strength, 0.004f ) << c.c << "," << c.r;
		EXPECT_EQ( g_CorruptionSystem.GetVertexOwner( v ), c.area ? n : 0u );
	}
	EXPECT_TRUE( g_CorruptionSystem.IsCorruptedAt( 40.0f, 40.0f ) );
	// 10001 ms after the start at 1000. Column 45, weak at radius 12, now has the full strength.
	g_CorruptionSystem.Update( 11001 );
	EXPECT_EQ( e.state, CorruptionEpicenter::FULL ) << "after 10 s";
	EXPECT_EQ( e.radius, 16.0f );
	EXPECT_NEAR( g_CorruptionSystem.GetVertexStrength( V( 45, 32 ) ), 0.8f, 0.004f );
}

// Two epicentres 10 apart: the shared vertices stay with the one that claimed first.
TEST_F( Corruption, FirstClaimerKeepsSharedVertices ) {
	// Both are instant, so their discs of 16 overlap from the first Update. On row 32, a reaches
	// columns 11 to 43 and b 21 to 53; column 44 is therefore the first that a leaves to b.
	const uint32_t a = g_CorruptionSystem.AddEpicenter( 27.0f, 32.0f, true, 0 );
	const uint32_t b = g_CorruptionSystem.AddEpicenter( 37.0f, 32.0f, true, 0 );
	g_CorruptionSystem.Update( 100 );
	EXPECT_EQ( g_CorruptionSystem.GetVertexOwner( V( 32, 32 ) ), a );
	EXPECT_EQ( g_CorruptionSystem.GetVertexOwner( V( 42, 32 ) ), a ) << "15 from a, 5 from b";
	EXPECT_EQ( g_CorruptionSystem.GetVertexOwner( V( 44, 32 ) ), b );
	// A vertex counted by both epicentres would make this sum larger than the number of flagged
	// vertices.
	const int32_t both = g_CorruptionSystem.GetEpicenter( a ).claimedCount + g_CorruptionSystem.GetEpicenter( b ).claimedCount;
	int32_t		  area = 0;
	for ( uint32_t v = 0; v < 65 * 65; v++ ) {
		area += g_CorruptionSystem.IsInCorruptionArea( v ) ? 1 : 0;
	}
	EXPECT_EQ( both, area ) << "no vertex counted twice";
	g_CorruptionSystem.Update( 200 );
	EXPECT_EQ( g_CorruptionSystem.GetVertexOwner( V( 42, 32 ) ), a ) << "and keeps them";
}

// A source that dies: 2 s of the whole disc at 0.8, then released, and a cleanse patch brings every
// alpha back to 1 at 0.2 per second.
TEST_F( Corruption, DeathFadeReleaseAndCleanse ) {
	const uint32_t n = g_CorruptionSystem.AddBuildingCorruption( s_Source.handle, true, 0 );
	ASSERT_EQ( n, 1u );
	Run( 0, 1000 );
	EXPECT_NEAR( terrain.GetVertexAlpha( V( 32, 32 ) ), 0.2f, 0.004f ) << "painted toward 1 - 0.8 at 1 per second";
	EXPECT_NEAR( terrain.GetVertexAlpha( V( 46, 32 ) ), 0.2f, 0.004f ) << "instant: the whole disc";
	EXPECT_EQ( terrain.GetVertexAlpha( V( 49, 32 ) ), 1.0f ) << "outside the disc";
	EXPECT_EQ( g_CorruptionSystem.GetCorruptedVertexCount( 3 ), static_cast<uint32_t>( g_CorruptionSystem.GetEpicenter( n ).claimedCount ) );
	EXPECT_EQ( g_CorruptionSystem.GetCorruptedVertexCount( 2 ), 0u );

	s_Source.alive = false;
	// The step at 1100 is the first to find the source gone and starts the fade. At 3100 exactly
	// 2000 ms have passed and the epicentre is still fading; the step at 3200 releases it.
	Run( 1100, 3100 );
	const CorruptionEpicenter &e = g_CorruptionSystem.GetEpicenter( n );
	EXPECT_EQ( e.state, CorruptionEpicenter::FADING );
	EXPECT_EQ( e.sourceBuilding, CorruptionEpicenter::NO_SOURCE );
	EXPECT_NEAR( g_CorruptionSystem.GetVertexStrength( V( 46, 32 ) ), 0.8f, 0.004f ) << "the whole disc at 0.8";
	EXPECT_NEAR( terrain.GetVertexAlpha( V( 46, 32 ) ), 0.2f, 0.004f );
	// The area flag and the player's count drop as soon as the fade starts, while the owner number
	// stays until release.
	EXPECT_FALSE( g_CorruptionSystem.IsInCorruptionArea( V( 32, 32 ) ) );
	EXPECT_EQ( g_CorruptionSystem.GetVertexOwner( V( 32, 32 ) ), n ) << "still held while fading";
	EXPECT_EQ( g_CorruptionSystem.GetCorruptedVertexCount( 3 ), 0u );

	// Update without a frame: the release hands the disc to a patch, but no alpha has moved yet.
	g_CorruptionSystem.Update( 3200 );
	EXPECT_EQ( g_CorruptionSystem.FirstActiveEpicenter(), 0u ) << "faded and released";
	EXPECT_EQ( g_CorruptionSystem.GetVertexOwner( V( 32, 32 ) ), 0u );
	const uint32_t patch = g_CorruptionSystem.FirstActivePatch();
	ASSERT_NE( patch, 0u );
	// From 0.2 to 1 at 0.2 per second: about 4 s; not done at 3.5 s, done by 4.2 s.
	uint32_t t = 3200;
	// Frames alone are enough for cleansing. The last one here is at 6700: 3.5 s x 0.2 = 0.7
	// brings 0.2 up to about 0.9. The next loop goes on from the same t to 7400, where 4.2 s x 0.2
	// = 0.84 covers the missing 0.8.
	for ( ; t <= 3200 + 3500; t += 100 ) {
		g_CorruptionSystem.UpdateFrame( t );
	}
	EXPECT_EQ( g_CorruptionSystem.FirstActivePatch(), patch );
	EXPECT_LT( terrain.GetVertexAlpha( V( 32, 32 ) ), 1.0f );
	for ( ; t <= 3200 + 4200; t += 100 ) {
		g_CorruptionSystem.UpdateFrame( t );
	}
	EXPECT_EQ( g_CorruptionSystem.FirstActivePatch(), 0u );
	EXPECT_EQ( terrain.GetVertexAlpha( V( 32, 32 ) ), 1.0f );
	EXPECT_EQ( g_CorruptionSystem.GetVertexPatch( V( 32, 32 ) ), 0u );
	// A zero word shows that owner, patch, strength, painted bit and area flag have all been given
	// back.
	EXPECT_EQ( g_CorruptionSystem.GetVertexWord( V( 32, 32 ) ), 0u );
}

// The source is held by handle: a slot released and reused (another generation) no longer resolves,
// so the corruption fades, and a removal by handle fades only that source's epicentre.
TEST_F( Corruption, SourceHeldByHandle ) {
	const uint32_t n = g_CorruptionSystem.AddBuildingCorruption( s_Source.handle, false, 0 );
	const uint32_t waypoint = g_CorruptionSystem.AddEpicenter( 5.0f, 5.0f, false, 0 );
	ASSERT_NE( n, 0u );
	EXPECT_EQ( g_CorruptionSystem.AddObjectCorruption( 0x00400001u, true, 0 ), 0u ) << "an object that does not resolve";
	g_CorruptionSystem.Update( 100 );
	s_Source.handle = 0x00210005u; // the same slot, next generation
	g_CorruptionSystem.Update( 200 );
	EXPECT_EQ( g_CorruptionSystem.GetEpicenter( n ).state, CorruptionEpicenter::FADING );
	EXPECT_EQ( g_CorruptionSystem.GetEpicenter( waypoint ).state, CorruptionEpicenter::GROWING ) << "no source: stays";

	// The fake gets its first handle back, so a second epicentre can be tied to it.
	s_Source = FakeSource();
	const uint32_t m = g_CorruptionSystem.AddBuildingCorruption( s_Source.handle, true, 300 );
	// Slot 6 is not the source, so m stays full. No Update runs between these calls, which shows
	// that the removal itself starts the fade, at the time passed in.
	g_CorruptionSystem.RemoveBuildingCorruption( 0x00200006u, 400 );
	EXPECT_EQ( g_CorruptionSystem.GetEpicenter( m ).state, CorruptionEpicenter::FULL );
	g_CorruptionSystem.RemoveBuildingCorruption( s_Source.handle, 400 );
	EXPECT_EQ( g_CorruptionSystem.GetEpicenter( m ).state, CorruptionEpicenter::FADING );
	EXPECT_EQ( g_CorruptionSystem.GetEpicenter( m ).fadeStartTime, 400u );
}

// Vertices the local player does not see keep their strength and painted bit; the cleanse patch waits
// until they are seen and clean.
TEST_F( Corruption, UnseenVerticesKeepTheirLook ) {
	ASSERT_NE( g_CorruptionSystem.AddBuildingCorruption( s_Source.handle, true, 0 ), 0u );
	Run( 0, 1000 );
	for ( uint32_t c = 30; c <= 34; c++ ) {
		// Hidden only after a second of painting, so the look to be kept is alpha 0.2 and not the
		// untouched 1.
		s_Unseen[V( c, 32 )] = true;
	}
	s_Source.alive = false;
	Run( 1100, 3200 );
	EXPECT_EQ( g_CorruptionSystem.FirstActiveEpicenter(), 0u );
	// 5.7 s is more than the 4 s a seen vertex needs, so whatever is still dark at the end was
	// held back by visibility.
	Run( 3300, 9000 );
	const uint32_t hidden = V( 32, 32 );
	EXPECT_NEAR( g_CorruptionSystem.GetVertexStrength( hidden ), 0.8f, 0.004f ) << "unseen: the last seen look";
	EXPECT_TRUE( g_CorruptionSystem.GetVertexWord( hidden ) & CorruptionSystem::PAINTED_BIT );
	EXPECT_NEAR( terrain.GetVertexAlpha( hidden ), 0.2f, 0.004f );
	EXPECT_EQ( terrain.GetVertexAlpha( V( 32, 40 ) ), 1.0f ) << "seen vertices are clean";
	EXPECT_NE( g_CorruptionSystem.FirstActivePatch(), 0u ) << "not done while a vertex is unclean";
	for ( uint32_t c = 30; c <= 34; c++ ) {
		s_Unseen[V( c, 32 )] = false;
	}
	// Once the row is seen again, 4.9 s of frames are enough for the 4 s climb, and the patch can
	// finish.
	for ( uint32_t t = 9100; t <= 14000; t += 100 ) {
		g_CorruptionSystem.UpdateFrame( t );
	}
	EXPECT_EQ( g_CorruptionSystem.FirstActivePatch(), 0u );
	EXPECT_EQ( terrain.GetVertexAlpha( hidden ), 1.0f );
}

// Every activation of a growing epicentre draws the 64 front angles from the simulation generator,
// whether or not the effects can be made; an instant one draws none.
TEST_F( Corruption, FrontEffectDraws ) {
	Q_Random copy;
	copy.Seed( 5 );
	g_CorruptionSystem.AddEpicenter( 10.0f, 10.0f, true, 0 );
	// Each comparison takes one number from both generators, so they stay in step for the next
	// part.
	EXPECT_EQ( random.Next(), copy.Next() );
	g_CorruptionSystem.AddEpicenter( 10.0f, 10.0f, false, 0 );
	for ( int32_t i = 0; i < 64; i++ ) {
		// The range is a quarter of the slot spacing to either side: 2 pi / 64 = 0.09817477, and a
		// quarter of that is 0.02454369.
		copy.GetFloatInRange( -0.024543693f, 0.024543693f );
	}
	EXPECT_EQ( random.Next(), copy.Next() ) << "64 draws without effects";

	// Set only after the first growing epicentre, so that one has to draw its angles with no
	// effect service present.
	g_CorruptionServices.createEffect = []( int32_t type, float, float, float ) {
		EXPECT_EQ( type, 56 );
		return static_cast<uint32_t>( s_EffectsMade++ );
	};
	g_CorruptionServices.isEffectRunning = []( uint32_t ) { return true; };
	const uint32_t n = g_CorruptionSystem.AddEpicenter( 32.0f, 32.0f, false, 0 );
	EXPECT_EQ( s_EffectsMade, 64 );
	for ( int32_t i = 0; i < 64; i++ ) {
		copy.GetFloatInRange( -0.024543693f, 0.024543693f );
	}
	EXPECT_EQ( random.Next(), copy.Next() );
	const CorruptionEpicenter &e = g_CorruptionSystem.GetEpicenter( n );
	// Slot 32 of 64 lies half a turn round, at about pi; the tolerance of 0.025 just covers the
	// largest random offset.
	EXPECT_NEAR( e.slots[32].angle, 32.0f * 0.09817477f, 0.025f );
	Run( 0, 5000 );
	// The radius is read after the run, so the effect must have followed the growth and not stayed
	// where it was made.
	EXPECT_NEAR( e.slots[0].x, 32.0f + e.radius * std::cos( e.slots[0].angle ), 0.05f ) << "front effects ride the radius";
}
