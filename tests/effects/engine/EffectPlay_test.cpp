/*
 * Plays small effects through the fixture and checks what is alive, emitting or queued after
 * chosen updates. Nearly all tests start at time 1000 with an emission interval of 100, and the
 * expected counts follow from those two numbers. Time passes only through the calls to
 * group.Update, so the gap between two updates is part of each case: long gaps test the catch-up.
 * Many tests end by looking at the free counts of the pools, where a leaked element or emitter
 * would show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/Q_Random.h"
#include "tests/effects/engine/EffectPlayFixture.h"

namespace {

constexpr float PI = 3.1415927f;

// An effect's emitter count and the live particles of all its emitters.
uint32_t LiveParticles( Q_Effect *e ) {
	uint32_t n = 0;
	for ( Q_List<Q_Emitter>::Node *node = e->GetEmitters().GetHeadNode(); node != nullptr; node = node->next ) {
		n += node->data->GetElementCount();
	}
	return n;
}

} // namespace

/*
===============================================================================

	Effects and groups

===============================================================================
*/

TEST_F( EffectPlayTest, StartWhilePlayingKeepsTheRunAndARestartDropsTheOldElements ) {
	Q_Effect *e = Play( ParticleForm1( 0, 50, 10000, 5000 ) );
	group.Update( 1500 );
	EXPECT_EQ( LiveParticles( e ), 5u ); // 1000 .. 1400
	// A start during play is ignored, which the unchanged start time of 1000 proves.
	e->Start( 2000 );
	EXPECT_EQ( e->GetStartTime(), 1000u );
	e->Stop( 1600 );
	// The stop at 1600 lies between two updates. The emission due at 1500 still happens, the one
	// at 1600 does not, so five become six. The effect is not finished, as its particles live for
	// 5000.
	group.Update( 1700 );
	EXPECT_EQ( LiveParticles( e ), 6u ); // the emission at 1500 was due before the stop
	EXPECT_FALSE( e->IsFinished() );
	e->Start( 1800 );
	EXPECT_TRUE( e->IsPlaying() );
	EXPECT_EQ( e->GetStartTime(), 1800u );
	EXPECT_EQ( e->GetEmitterCount(), 1u );
	EXPECT_EQ( LiveParticles( e ), 0u );
	// The full pool shows that the six old particles were given back by the restart and not just
	// unlinked from the effect.
	EXPECT_EQ( Q_ElementPools::GetFreeCount( Q_EffectElement::TYPE_PARTICLE ), 4096u );
	EXPECT_EQ( group.GetRunningCount(), 1u );
}

TEST_F( EffectPlayTest, DurationZeroExpiresAtTheFirstUpdateWithItsEmittersStoppedAtTheStart ) {
	EffectForm form = ParticleForm1( 0, 50, 10000, 5000 );
	form.duration = 0;
	Q_Effect *e = Play( form );
	group.Update( 1300 );
	EXPECT_TRUE( e->IsFinished() );
	EXPECT_FALSE( e->IsPlaying() );
	EXPECT_EQ( group.GetRunningCount(), 0u );
	EXPECT_EQ( Q_ElementPools::GetFreeCount( Q_EffectElement::TYPE_PARTICLE ), 4096u );
	// Finishing also returns the emitter itself, not just the particles.
	EXPECT_EQ( Q_EmitterPools::GetFreePathCount(), 4096u );
}

TEST_F( EffectPlayTest, ALoopingEffectAfterALongPauseAddsTheCycleEmittersOnce ) {
	EffectForm form = ParticleForm1( 2, 3, 500, 100000 );
	form.looping = 1;
	Q_Effect *e = Play( form );
	group.Update( 1001 );
	EXPECT_EQ( LiveParticles( e ), 3u );
	// From 1000 to 10500 nine whole durations of 1000 have passed, so the cycle start moves to
	// 10000. The emitters are added once and not nine times: two emitters with three particles
	// each. The long particle life keeps the first three in the count.
	group.Update( 10500 );
	EXPECT_EQ( e->GetStartTime(), 10000u ); // whole durations, never past now
	EXPECT_EQ( e->GetEmitterCount(), 2u );
	EXPECT_EQ( LiveParticles( e ), 6u );
}

TEST_F( EffectPlayTest, ALoopingEffectOfDurationZeroTakesNowAsItsCycleStart ) {
	EffectForm form = ParticleForm1( 2, 1, 500, 100000 );
	form.looping = 1;
	form.duration = 0;
	Q_Effect *e = Play( form );
	// No number of zero-length cycles would ever reach the current time, so the start is expected
	// to jump straight to the update's time.
	group.Update( 1200 );
	EXPECT_EQ( e->GetStartTime(), 1200u );
}

TEST_F( EffectPlayTest, AStopWhileInvisibleFinishesAtOnceAVisibleOnePlaysOut ) {
	for ( bool shown : { false, true } ) {
		SCOPED_TRACE( shown );
		Q_Effect *e = Play( ParticleForm1( 0, 50, 10000, 5000 ) );
		group.Update( 1500 );
		ASSERT_GT( LiveParticles( e ), 0u );
		// Visibility is changed before the stop, with particles alive in both rounds, so it is the
		// sole difference between finishing at once and playing out.
		e->SetShown( shown );
		e->Stop( 1500 );
		group.Update( 1600 );
		EXPECT_EQ( e->IsFinished(), !shown );
		EXPECT_EQ( e->IsVisibleThisFrame(), shown );
		// Each round starts its own effect in the shared group, so the old one has to go before
		// the next begins.
		group.ReleaseAll();
	}
	EXPECT_EQ( Q_ElementPools::GetFreeCount( Q_EffectElement::TYPE_PARTICLE ), 4096u );
}

TEST_F( EffectPlayTest, AlphaZeroMovesTheElementsButQueuesNone ) {
	for ( float alpha : { 0.0f, 1.0f } ) {
		SCOPED_TRACE( alpha );
		EffectForm form = ParticleForm1( 0, 50, 10000, 5000 );
		form.pathEmitters[0].emitter.keys[0].speed = 2.0f;
		Q_Effect *e = Play( form );
		e->SetAlpha( alpha );
		group.Update( 1500 );
		group.Update( 1600 );
		const std::vector<Q_ParticleElement *> live = Particles( FirstEmitter( e ) );
		ASSERT_FALSE( live.empty() );
		// The first particle was spawned at 1000 and by 1600 has flown 2 x 0.6 = 1.2 along y. This
		// must hold for alpha 0 too, since movement goes on while nothing is drawn.
		EXPECT_GT( live[0]->GetMotion().worldPosition.y, 0.5f );
		EXPECT_EQ( group.GetRenderCount(), alpha > 0.0f ? 5u : 0u ); // the five alive before the last update
		group.Render( 1600 );
		group.ReleaseAll();
	}
}

TEST_F( EffectPlayTest, ReleasingARunningEffectTakesItOffTheRunningList ) {
	HQEFFECT  h = group.CreateEffect( Load( ParticleForm1( 0, 50, 10000, 5000 ) ), false );
	Q_Effect *e = Q_EffectGroup::Get( h );
	e->Start( 1000 );
	group.Update( 1500 );
	ASSERT_EQ( group.GetRunningCount(), 1u );
	group.ReleaseEffect( h );
	EXPECT_EQ( group.GetRunningCount(), 0u );
	EXPECT_EQ( group.GetEffectCount(), 0u );
	// An update after the release would still reach the effect if it had stayed on the running
	// list.
	group.Update( 1600 );
	EXPECT_EQ( Q_Effect::GetFreeCount(), 2048u );
	EXPECT_EQ( Q_ElementPools::GetFreeCount( Q_EffectElement::TYPE_PARTICLE ), 4096u );
}

TEST_F( EffectPlayTest, The2049thCreationIsNullUntilOneIsReleased ) {
	HQEFFECTDEFINITION	  d = Load( ParticleForm1( 0, 50, 10000, 5000 ) );
	std::vector<HQEFFECT> handles;
	// Takes the whole effect pool of the fixture. One definition serves all the effects, so the
	// much smaller definition pool is not the limit here.
	for ( int i = 0; i < 2048; i++ ) {
		handles.push_back( group.CreateEffect( d, false ) );
		ASSERT_NE( handles.back(), nullptr );
	}
	EXPECT_EQ( group.CreateEffect( d, false ), nullptr );
	// The address is kept to show that the new effect reuses the very record that was released.
	Q_Effect *record = Q_EffectGroup::Get( handles[7] );
	group.ReleaseEffect( handles[7] );
	HQEFFECT again = group.CreateEffect( d, false );
	ASSERT_NE( again, nullptr );
	EXPECT_EQ( Q_EffectGroup::Get( again ), record );
	EXPECT_EQ( group.CreateEffect( nullptr, false ), nullptr );
	EXPECT_EQ( Q_Effect::GetFreeCount(), 0u );
}

TEST_F( EffectPlayTest, AFailedCreationByIndexGivesTheDefinitionReferenceBack ) {
	// no archive source: nothing taken, nothing made
	EXPECT_EQ( group.CreateEffectByIndex( 0, false ), nullptr );
	EXPECT_EQ( group.CreateEffectByIndex( 100000, false ), nullptr );
	// A failed creation must not keep a definition in use.
	EXPECT_EQ( Q_EffectDefinition::GetUsedCount(), 0u );
}

/*
===============================================================================

	Emitters

===============================================================================
*/

TEST_F( EffectPlayTest, ABurstOf20ComesOutInTheFirstUpdateTimedAtThePreviousOne ) {
	Q_Effect *e = Play( ParticleForm1( 2, 20, 1000, 5000 ) );
	group.Update( 1050 );
	Q_Emitter *emitter = FirstEmitter( e );
	ASSERT_NE( emitter, nullptr );
	const std::vector<Q_ParticleElement *> live = Particles( emitter );
	ASSERT_EQ( live.size(), 20u );
	for ( Q_ParticleElement *p : live ) {
		// The burst is stamped with the start at 1000 and not with the update at 1050, so its
		// particles are already 50 old when first seen.
		EXPECT_EQ( p->GetStartTime(), 1000u );
	}
	EXPECT_FALSE( emitter->IsEmitting() );
	// A second update must add nothing, because a burst emits once.
	group.Update( 1100 );
	EXPECT_EQ( LiveParticles( e ), 20u );
}

TEST_F( EffectPlayTest, EmissionBoundsOfTheModes ) {
	struct Case {
		const char *name;
		uint32_t	mode;
		uint32_t	emitterLifetime;
		uint32_t	stopAt; // 0: no stop
		uint32_t	first, second;
		uint32_t	expected;
		bool		emitting;
	};
	// With an interval of 100, the timed case emits at 1000, 1100, 1200, 1300 and 1400, which
	// makes 5. The stopped case has the one at 1000, then 1100 to 1300 before its stop at 1350,
	// which makes 4. The first case gets 1 early and then at most one lifetime of 500 caught up,
	// although 10000 went by.
	const Case cases[] = {
		{ "continuous catch-up is one duration at most", 0, 500, 0, 1001, 11000, 1 + 4, true },
		{ "timed stops at start + duration", 1, 500, 0, 2000, 3000, 5, false },
		{ "a stop between updates still emits what was due", 0, 10000, 1350, 1001, 1500, 4, false },
		{ "keep count tops up to the count", 3, 5000, 0, 1001, 1200, 7, true },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		// Particles live for 100000, so none dies within a case and the element count equals the
		// number emitted.
		EffectForm form = ParticleForm1( c.mode, 7, c.emitterLifetime, 100000 );
		form.duration = 100000; // the effect outlives the emitter
		Q_Effect *e = Play( form );
		group.Update( c.first );
		if ( c.stopAt != 0 ) {
			e->Stop( c.stopAt );
		}
		group.Update( c.second );
		Q_Emitter *emitter = FirstEmitter( e );
		ASSERT_NE( emitter, nullptr );
		EXPECT_EQ( emitter->GetElementCount(), c.expected );
		EXPECT_EQ( emitter->IsEmitting(), c.emitting );
		group.ReleaseAll();
	}
}

TEST_F( EffectPlayTest, ACatchUpElementWhoseLifeIsOverIsNeverShown ) {
	Q_Effect *e = Play( ParticleForm1( 0, 50, 10000, 50 ) );
	group.Update( 1300 ); // emissions at 1000, 1100, 1200, each dead by 1300
	// With a life of 50 even the last of them, from 1200, is over at 1250. None may reach the
	// render list for a single frame, and their records must be back in the pool.
	EXPECT_EQ( LiveParticles( e ), 0u );
	EXPECT_EQ( group.GetRenderCount(), 0u );
	EXPECT_EQ( Q_ElementPools::GetFreeCount( Q_EffectElement::TYPE_PARTICLE ), 4096u );
}

TEST_F( EffectPlayTest, EightEvenDiscPointsLieAt45DegreesAndRepeat ) {
	EffectForm		form = ParticleForm1( 2, 8, 1000, 5000 );
	EmitterKeyForm &key = form.pathEmitters[0].emitter.keys[0];
	key.spawnShape = 2;
	key.onEdge = 1;
	key.evenlySpaced = 1;
	key.radius = 2.0f;
	Q_Effect *e = Play( form );
	group.Update( 1050 );
	const std::vector<Q_ParticleElement *> live = Particles( FirstEmitter( e ) );
	ASSERT_EQ( live.size(), 8u );
	for ( uint32_t i = 0; i < 8; i++ ) {
		SCOPED_TRACE( i );
		const Q_Vector &p = live[i]->GetMotion().position;
		EXPECT_NEAR( p.GetLength(), 2.0f, 1e-4f );
		EXPECT_NEAR( p.y, 0.0f, 1e-5f );
		// Point i lies at i x 45 degrees on a circle of radius 2 in the xz plane: x is 0 for i =
		// 0, about 1.414 for i = 1 and 2 for i = 2.
		const float expected = 2.0f * std::sin( PI / 4.0f * static_cast<float>( i ) );
		EXPECT_NEAR( p.x, expected, 1e-4f );
		// The burst used up one full turn of eight points, so each further request yields the same
		// points again from the first. It has to be called exactly once per pass to stay in step
		// with i.
		const Q_Vector again = FirstEmitter( e )->GetSpawnOffset( 1000 );
		EXPECT_NEAR( again.x, p.x, 1e-5f );
		EXPECT_NEAR( again.z, p.z, 1e-5f );
	}
}

TEST_F( EffectPlayTest, PicksCycleInSequenceAndAnIndexPastTheRecordsIsNone ) {
	EffectForm form = ParticleForm1( 0, 50, 10000, 5000 );
	form.particles.push_back( form.particles[0] );
	form.particles.push_back( form.particles[0] );
	EmitterKeyForm &key = form.pathEmitters[0].emitter.keys[0];
	key.randomPick = 0;
	key.definitionCount = 4;
	key.definitions[0] = 2;
	key.definitions[1] = 0;
	key.definitions[2] = 1;
	key.definitions[3] = 7; // past the three particle records
	Q_Effect	 *e = Play( form );
	// No update is run before the picks, as an emission would advance the sequence and shift the
	// expected list.
	Q_Emitter	 *emitter = FirstEmitter( e );
	const int32_t expected[] = { 2, 0, 1, -1, 2, 0 };
	for ( uint32_t i = 0; i < 6; i++ ) {
		// Starts at a number that is no valid slot, so a pick that left it unwritten would fail.
		uint32_t slot = 99;
		EXPECT_EQ( emitter->PickDefinition( 1000, slot ), expected[i] );
		// The slot moves on even when the pick is -1: an index out of range uses up its turn and
		// is not skipped.
		EXPECT_EQ( slot, i % 4 );
	}
}

TEST_F( EffectPlayTest, ADirectionPathOutsideThePathEmittersCountsAsNone ) {
	EffectForm		form = ParticleForm1( 2, 1, 1000, 5000 );
	EmitterKeyForm &key = form.pathEmitters[0].emitter.keys[0];
	key.directionMode = 4;
	// The form has one path emitter, index 0, so 5 names nothing.
	key.directionPath = 5;
	key.speed = 1.0f;
	Q_Effect *e = Play( form );
	e->SetPosition( Q_Vector( 3.0f, 4.0f, 0.0f ) );
	group.Update( 1050 );
	const std::vector<Q_ParticleElement *> live = Particles( FirstEmitter( e ) );
	ASSERT_EQ( live.size(), 1u );
	// towards the zero point from the spawn point (the effect's position)
	const Q_Vector &v = live[0]->GetMotion().velocity;
	// From (3, 4, 0) to the origin the distance is 5, so the direction is (-0.6, -0.8, 0), and
	// speed 1 leaves it at that length.
	EXPECT_NEAR( v.x, -0.6f, 1e-4f );
	EXPECT_NEAR( v.y, -0.8f, 1e-4f );
}

TEST_F( EffectPlayTest, ABurstsPositionsFollowFromACopyOfTheGenerator ) {
	EffectForm		form = ParticleForm1( 2, 12, 1000, 5000 );
	EmitterKeyForm &key = form.pathEmitters[0].emitter.keys[0];
	key.spawnShape = 4;
	key.radius = 0.3f;
	key.directionMode = 2;
	key.speed = 1.5f;
	key.speedVariance = 0.5f;
	Q_Effect	  *e = Play( form );
	// Copied after the start and before the update that emits the burst. Putting it back later
	// lets the test draw the same numbers again.
	const Q_Random copy = EffectSystem::GetRandom();
	group.Update( 1050 );
	const std::vector<Q_ParticleElement *> live = Particles( FirstEmitter( e ) );
	ASSERT_EQ( live.size(), 12u );
	EffectSystem::GetRandom() = copy;
	for ( uint32_t i = 0; i < 12; i++ ) {
		SCOPED_TRACE( i );
		// The draws have to follow the emission's own order: three for the direction, one for the
		// radius, one for the speed. A reordered or extra draw shifts the numbers of all particles
		// after it.
		const float		x = EffectSystem::Spread( 2.0f ), y = EffectSystem::Spread( 2.0f ), z = EffectSystem::Spread( 2.0f );
		const float		length = std::sqrt( x * x + y * y + z * z );
		const float		r = EffectSystem::Random( 0.3f );
		const float		speed = 1.5f + EffectSystem::Spread( 0.5f );
		// spawned at 1000, flown outward to 1050
		const float		distance = r + speed * 0.05f;
		const Q_Vector &p = live[i]->GetMotion().position;
		EXPECT_NEAR( p.x, x / length * distance, 1e-4f );
		EXPECT_NEAR( p.y, y / length * distance, 1e-4f );
		EXPECT_NEAR( p.z, z / length * distance, 1e-4f );
		// Direction and speed are checked apart: the position covers both together, the length of
		// the velocity the speed alone.
		EXPECT_NEAR( live[i]->GetMotion().velocity.GetLength(), speed, 1e-3f );
	}
}
