/*
 * Steps small cloths through time and checks the numbers that come out: step lengths and clocks,
 * clamped forces, springs, self-collision, pins and contact with a capsule. The tests build a form
 * in memory, load it, then run either one stage directly on the particles or the whole of
 * Simulate. The cloth switch, the wind and the rigid body manager are global state, so the fixture
 * sets them up before each test.
 */
#include "tests/render/cloth/ClothFixture.h"

#include <cmath>

#include "render/cloth/Q_ClothManager.h"
#include "render/cloth/Q_RigidBody.h"
#include "render/models/Q_ClothServices.h"

namespace {

class ClothSimulationTest : public ClothFileTest {
protected:
	void SetUp() override {
		ClothFileTest::SetUp();
		g_ClothEnabled = true;
		g_ClothWind = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
		Q_RigidBodyManager::Init();
	}
	void TearDown() override {
		Q_RigidBodyManager::Kill();
		ClothFileTest::TearDown();
	}
	// A flat 3 x 3 cloth in the x-y plane, its normals up, without forces of its own.
	ClothForm Flat() {
		ClothForm form = MakeBannerCloth( 3, 3, 1.0f, false );
		for ( size_t i = 0; i < form.nodes.size(); i++ ) {
			// Row by row with three nodes to a row: node 5 lands at (2, 1, 0) and node 4 is the
			// middle of the cloth.
			form.nodes[i].position = Q_Vector( static_cast<float>( i % 3 ), static_cast<float>( i / 3 ), 0.0f, 1.0f );
			form.nodes[i].normal = Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f );
		}
		return form;
	}
};

TEST_F( ClothSimulationTest, StepLengths ) {
	struct Case {
		bool	 substeps;
		uint16_t longest;
		uint32_t elapsed;
		uint32_t step;
	};
	// With substeps the time is cut into the fewest steps no longer than the longest, rounded up
	// to whole milliseconds: 250 / 100 needs 3 steps, and 250 / 3 rounds up to 84.
	const Case cases[] = {
		{ true, 100, 250, 84 },	  // three steps: 84, 84, 82
		{ true, 100, 50, 50 },	  // one step
		{ false, 100, 250, 250 }, // one step of the whole time
		{ true, 100, 2500, 100 }, // the catch-up: 25 steps
		{ true, 0, 250, 84 },	  // a longest step of 0 is the default 100
		{ true, 7, 1, 1 },
	};
	for ( const Case &c : cases ) {
		ClothForm form = Flat();
		form.longestStep = c.longest;
		ASSERT_TRUE( Load( form ) );
		EXPECT_EQ( cloth.StepLength( c.substeps, c.elapsed ), c.step ) << c.elapsed << " in steps of " << c.longest;
		const uint32_t before = cloth.clock;
		cloth.Simulate( c.substeps, c.elapsed );
		// Three steps of 84 would make 252, so the last one has to be cut to what is left or the
		// clock would run ahead.
		EXPECT_EQ( cloth.clock - before, c.elapsed ) << "the steps add up to the elapsed time";
	}
}

TEST_F( ClothSimulationTest, ForcesAreClampedToTenTimesTheStep ) {
	ASSERT_TRUE( Load( Flat() ) );
	struct Case {
		uint32_t step;
		float	 force;
		float	 kept;
		bool	 clamped;
	};
	// The limit is 10 times the step in seconds: 100 ms allows 1.0 and 250 ms allows 2.5, while
	// -0.5 lies within it and stays as it is.
	for ( const Case &c : { Case{ 100, 5.0f, 1.0f, true }, Case{ 250, 5.0f, 2.5f, true }, Case{ 100, -0.5f, -0.5f, false } } ) {
		for ( Q_ClothParticle &p : cloth.particles ) {
			p.force.Set( c.force, 0.0f, 0.0f );
			p.velocity.Set( 0.0f, 0.0f, 0.0f );
		}
		const Q_Vector start = cloth.particles[0].position;
		EXPECT_EQ( cloth.Integrate( c.step, 1.0f ), !c.clamped );
		EXPECT_FLOAT_EQ( cloth.particles[0].force.x, c.kept );
		const float dt = static_cast<float>( c.step ) * 0.001f;
		// For 100 ms and a kept force of 1 this gives 0.1 / 1.01, about 0.099. The position then
		// moves by this new velocity, not by the old one, which was zero.
		const float v = dt * c.kept / ( 1.0f + dt * dt );
		EXPECT_FLOAT_EQ( cloth.particles[0].velocity.x, v );
		EXPECT_FLOAT_EQ( cloth.particles[0].position.x, start.x + dt * v );
	}
	// a whole Simulate counts each clamped step
	for ( Q_ClothNode &n : cloth.nodes ) {
		n.simulated = 1;
	}
	// Strong enough to pass the limit in each of the steps 84, 84 and 82, so the returned count is
	// 3.
	cloth.settings.gravity[2] = -500.0f;
	EXPECT_EQ( cloth.Simulate( true, 250 ), 3 );
}

TEST_F( ClothSimulationTest, SpringsAndSelfCollision ) {
	ClothForm form = Flat();
	form.springs = { { 0, 0, 1, 1.0f, 10.0f, 0.0f } };
	ASSERT_TRUE( Load( form ) );
	// coincident ends: the length is taken as 0.001 and the direction stays zero
	cloth.particles[1].position = cloth.particles[0].position;
	for ( Q_ClothParticle &p : cloth.particles ) {
		p.force.Set( 0.0f, 0.0f, 0.0f );
	}
	cloth.ApplySpringForces( 4 );
	EXPECT_FLOAT_EQ( cloth.particles[0].force.LengthSquared(), 0.0f );
	// a stretched spring pulls both ends together, clamped to 100
	cloth.particles[1].position.Set( 30.0f, 0.0f, 0.0f );
	cloth.ApplySpringForces( 4 );
	EXPECT_NEAR( cloth.particles[0].force.x, 100.0f, 0.01f );
	EXPECT_NEAR( cloth.particles[1].force.x, -100.0f, 0.01f );
	// levels: 1 needs level 3, 2 needs level 2, others than 0 to 3 never
	cloth.springs[0].level = 1;
	// The 100 left by the last call is cleared first, so that a zero afterwards shows that the
	// spring was skipped.
	cloth.particles[0].force.Set( 0.0f, 0.0f, 0.0f );
	cloth.ApplySpringForces( 2 );
	EXPECT_FLOAT_EQ( cloth.particles[0].force.x, 0.0f );
	cloth.springs[0].level = 5;
	cloth.ApplySpringForces( 4 );
	EXPECT_FLOAT_EQ( cloth.particles[0].force.x, 0.0f );

	// a flat cloth with its normals up never runs self-collision; one folded back on itself does
	cloth.settings.selfCollision = 1;
	EXPECT_FALSE( cloth.ApplySelfCollision() );
	// All nine nodes are stacked on one line: 0 to 4 at height 0 facing up, 5 to 8 at 0.1 facing
	// down and moving down, so the two layers meet face to face.
	for ( uint32_t i = 0; i < 9; i++ ) {
		cloth.nodes[i].normal.Set( 0.0f, 0.0f, i < 5 ? 1.0f : -1.0f );
		cloth.particles[i].position.Set( 0.0f, 0.0f, i < 5 ? 0.0f : 0.1f );
		cloth.particles[i].velocity.Set( 0.0f, 0.0f, i < 5 ? 0.0f : -1.0f );
		cloth.particles[i].force.Set( 0.0f, 0.0f, 0.0f );
	}
	EXPECT_TRUE( cloth.ApplySelfCollision() );
	// node 8 (coming down onto node 0, not its neighbour) is pushed up, node 0 down
	EXPECT_GT( cloth.particles[8].force.z, 0.0f );
	EXPECT_LT( cloth.particles[0].force.z, 0.0f );
}

TEST_F( ClothSimulationTest, PinsHoldAndEachClothKeepsItsOwnClock ) {
	ClothForm form = MakeBannerCloth( 3, 3, 1.0f, true );
	ASSERT_TRUE( Load( form ) );
	Q_Cloth					   other;
	const std::vector<uint8_t> bytes = ClothBytes( form );
	Q_ByteReader			   in( bytes.data(), static_cast<uint32_t>( bytes.size() ) );
	ASSERT_TRUE( other.Read( in ) );
	other.FinishLoad();

	const Q_Vector pinned = cloth.particles[3].position;
	const Q_Vector loose = cloth.particles[4].position;
	cloth.Simulate( true, 500 );
	EXPECT_FLOAT_EQ( cloth.particles[3].position.z, pinned.z );
	EXPECT_FLOAT_EQ( cloth.particles[3].position.x, pinned.x );
	EXPECT_LT( cloth.particles[4].position.z, loose.z ) << "an unpinned node falls";
	EXPECT_EQ( cloth.clock, 500u );
	EXPECT_EQ( other.clock, 0u ) << "stepping one cloth leaves the others' clocks";
	other.Clear();
}

TEST_F( ClothSimulationTest, ABannerDroppedOntoACapsuleStaysOutside ) {
	ClothForm form = Flat();
	for ( ClothNodeForm &n : form.nodes ) {
		n.position.z = 1.5f;
		n.position.x -= 1.0f;
		n.position.y -= 1.0f;
	}
	form.gravity = Q_Vector( 0.0f, 0.0f, -5.0f, 1.0f );
	ASSERT_TRUE( Load( form ) );
	Q_RigidBodyCapsule capsule;
	capsule.Reset();
	// The capsule's axis is z after Reset; a quarter turn about x lays it under the banner, whose
	// nodes now span -1 to 1 in x and y.
	capsule.orientation.SetAxisAngle( 1.0f, 0.0f, 0.0f, 1.5707964f ); // lying along y
	Q_RigidBodyShape *body = Q_RigidBodyManager::Create( capsule );
	ASSERT_NE( body, nullptr );
	cloth.AddCollider( body );
	cloth.Simulate( true, 3000 );
	for ( uint32_t i = 0; i < 9; i++ ) {
		const Q_Vector &p = cloth.particles[i].position;
		// distance from the capsule's axis (the y axis between -1 and 1)
		const float		y = p.y < -1.0f ? p.y + 1.0f : ( p.y > 1.0f ? p.y - 1.0f : 0.0f );
		const float		d = std::sqrt( p.x * p.x + y * y + p.z * p.z );
		EXPECT_GE( d, 0.99f ) << "node " << i;
	}
	// Node 4 starts straight above the axis, so it should settle near height 1; the two limits
	// rule out a cloth that never moved and one that fell through.
	EXPECT_LT( cloth.particles[4].position.z, 1.5f ) << "the cloth fell onto the capsule";
	EXPECT_GT( cloth.particles[4].position.z, 0.9f ) << "and rests on it";
	Q_RigidBodyManager::Destroy( body );
}

} // namespace
