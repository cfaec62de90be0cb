/*
 * Steps units through their life-cycle states (summoning, dying, stuns, creature states, scripted
 * animations) and checks state, substate and animation after the steps. A test makes a unit,
 * enters a state, then calls StepAt with rising game times; Finish marks the running animation as
 * over, which the state notices on its next step. Effects and finished animations leave the states
 * through callbacks in g_StateServices. SetUp points two of those at recorders that append to
 * file-level vectors, and clears the vectors for each test.
 */
#include "StatesFixture.h"

namespace {

std::vector<std::pair<int32_t, Q_Vector>> g_Effects;
std::vector<int32_t>					  g_Finished;
// What ProbeObject reports. SetUp does not reset this pair, so a test that installs the probe sets
// both values first.
float									  g_ProbeHeight = 0.0f;
Q_Vector								  g_ProbeUp( 0.0f, 0.0f, 1.0f );

void RecordEffect( int32_t effect, const Q_Vector &p ) {
	g_Effects.emplace_back( effect, p );
}

void RecordFinished( int32_t animation ) {
	g_Finished.push_back( animation );
}

// Reports a hit at any position. To say that no object lies under a unit, a test sets the service
// to null instead.
bool ProbeObject( float, float, float &height, Q_Vector &up ) {
	height = g_ProbeHeight;
	up = g_ProbeUp;
	return true;
}

class LifeStatesTest : public StatesTest {
protected:
	void SetUp() override {
		// The base set-up goes first, so the two recorders assigned below are what the test runs
		// with.
		StatesTest::SetUp();
		g_Effects.clear();
		g_Finished.clear();
		g_StateServices.playEffectAt = RecordEffect;
		g_StateServices.notifyAnimationFinished = RecordFinished;
	}
};

} // namespace

TEST_F( LifeStatesTest, SummoningEndsWhenAnimation90IsOverOrNeverPlays ) {
	Unit *unit = Make( 0 );
	SetTime( 200 );
	State( unit )->SetSummoning();
	EXPECT_EQ( State( unit )->state, 2 );
	EXPECT_EQ( B( unit ).summonTime, 200u );
	EXPECT_EQ( F( unit )->animation, 90 );
	StepAt( unit, 300 );
	EXPECT_EQ( State( unit )->state, 2 ) << "still summoning while 90 plays";
	// Finishing alone changes nothing; the step at 400 sees the finished animation and returns the
	// unit to state 0.
	Finish( unit );
	StepAt( unit, 400 );
	EXPECT_EQ( State( unit )->state, 0 );

	Unit *other = Make( 1 );
	B( other ).unplayable[90] = true;
	State( other )->SetSummoning();
	StepAt( other, 500 );
	EXPECT_EQ( State( other )->state, 0 ) << "a unit without animation 90 ends its summoning at once";
}

/*
	Die at 0 with a corpse time of 30 s: the death animation starts and finishes at 100, so the corpse
	lies from 100 to just past 30100, is removed over just past 1500 ms and deleted at 31800.
*/
TEST_F( LifeStatesTest, DyingTimelineFromDeathAnimationToDeletion ) {
	Unit *unit = Make( 0 );
	State( unit )->Die();
	EXPECT_EQ( State( unit )->state, 3 );
	EXPECT_EQ( State( unit )->substate, 2 );
	EXPECT_TRUE( State( unit )->IsIncapacitated() );
	EXPECT_FALSE( State( unit )->IsDead() );
	EXPECT_EQ( B( unit ).kills, 1 );
	EXPECT_EQ( B( unit ).deaths, 1 );
	// In the fake core one counter serves the attack, building and destination marks, so 3 is what
	// one release of each adds up to.
	EXPECT_EQ( F( unit )->markReleases, 3 );
	StepAt( unit, 0 );
	EXPECT_EQ( F( unit )->animation, 26 );
	EXPECT_EQ( State( unit )->substate, 2 );
	Finish( unit );

	struct Row {
		uint32_t time;
		int32_t	 substate;
		bool	 deleted;
	};
	// Both limits are strict. At 30100 the corpse has lain exactly 30000 ms and stays in substate
	// 3; 30200 is the first step past it. Removal then counts from 30200, so 31700 is exactly 1500
	// ms and still substate 5, and 31800 deletes the unit.
	const Row rows[] = {
		{ 100, 3, false },
		{ 15000, 3, false },
		{ 30100, 3, false },
		{ 30200, 5, false },
		{ 31700, 5, false },
		{ 31800, -1, true },
	};
	for ( const Row &r : rows ) {
		StepAt( unit, r.time );
		EXPECT_EQ( B( unit ).deleted, r.deleted ) << r.time;
		// Deletion releases the state, so the last row checks the flag alone and its -1 is not
		// compared with anything.
		if ( !r.deleted ) {
			EXPECT_EQ( State( unit )->state, 3 ) << r.time;
			EXPECT_EQ( State( unit )->substate, r.substate ) << r.time;
			EXPECT_TRUE( State( unit )->IsDead() ) << r.time;
		}
	}
	EXPECT_EQ( B( unit ).removalTime, 30200u );
	EXPECT_EQ( State( unit )->unit, nullptr ) << "deleting the unit releases its state";
	EXPECT_EQ( states.sightDirty, std::vector<int32_t>{ 0 } );
}

TEST_F( LifeStatesTest, UnplayableDeathAnimationRedoesTheDeathWorkEachStep ) {
	Unit *unit = Make( 0 );
	B( unit ).unplayable[26] = true;
	State( unit )->Die();
	// Substate 2 waits for animation 26 to start, and each failed try repeats the work: one kill
	// from Die plus one at 100, 200 and 300 makes 4.
	for ( uint32_t t = 100; t <= 300; t += 100 ) {
		StepAt( unit, t );
	}
	EXPECT_EQ( State( unit )->substate, 2 );
	EXPECT_EQ( B( unit ).kills, 4 ) << "Die, then once per step";
	EXPECT_EQ( B( unit ).combatClears, 3 );
}

TEST_F( LifeStatesTest, DeathWithEffectAndStruckCorpseEndAsCorpses ) {
	Unit *unit = Make( 0 );
	SetTime( 1000 );
	State( unit )->DieWithEffect();
	EXPECT_EQ( State( unit )->substate, 1 );
	ASSERT_EQ( g_Effects.size(), 1u );
	EXPECT_EQ( g_Effects[0].first, 7 ) << "the type's death effect";
	StepAt( unit, 1100 );
	EXPECT_EQ( F( unit )->animation, 27 );
	Finish( unit );
	StepAt( unit, 1200 );
	EXPECT_EQ( State( unit )->substate, 3 );

	State( unit )->StrikeCorpse();
	EXPECT_EQ( State( unit )->substate, 4 );
	StepAt( unit, 1300 );
	EXPECT_EQ( F( unit )->animation, 28 );
	Finish( unit );
	StepAt( unit, 1400 );
	EXPECT_EQ( State( unit )->substate, 3 );
	// Coming back to substate 3 stamps a new start time, so a struck corpse begins its lying time
	// again at 1400.
	EXPECT_EQ( State( unit )->stateStartTime, 1400u );

	State( unit )->SetRemoving();
	EXPECT_EQ( State( unit )->substate, 5 );
	// No step has run since 1400, so removal is stamped with the current game time at the call
	// itself.
	EXPECT_EQ( B( unit ).removalTime, 1400u );
}

TEST_F( LifeStatesTest, WoundedUnitDiesAfterFiveSeconds ) {
	Unit *unit = Make( 0 );
	State( unit )->EnterState( 3, 0 );
	// Exactly 5000 ms is not enough; the step at 5100 is the first one past the limit and moves
	// the unit on to substate 2.
	StepAt( unit, 5000 );
	EXPECT_EQ( State( unit )->substate, 0 );
	EXPECT_EQ( F( unit )->animation, 25 );
	StepAt( unit, 5100 );
	EXPECT_EQ( State( unit )->substate, 2 );
}

TEST_F( LifeStatesTest, DieOnAGestatingEggSacOnlyMovesItToItsDyingSubstate ) {
	Unit *unit = Make( 0 );
	State( unit )->SetGestating();
	SetTime( 700 );
	State( unit )->Die();
	EXPECT_EQ( State( unit )->state, 12 );
	EXPECT_EQ( State( unit )->substate, 3 );
	EXPECT_EQ( State( unit )->stateStartTime, 0u ) << "the state time is kept";
	// The kill is counted by the next step, together with animation 93, and not by Die itself.
	EXPECT_EQ( B( unit ).kills, 0 );
	StepAt( unit, 800 );
	EXPECT_EQ( State( unit )->substate, 4 );
	EXPECT_EQ( F( unit )->animation, 93 );
	EXPECT_EQ( B( unit ).kills, 1 );
	Finish( unit );
	StepAt( unit, 900 );
	// After 93 the sac joins the common death path as a lying corpse, state 3 substate 3.
	EXPECT_EQ( State( unit )->state, 3 );
	EXPECT_EQ( State( unit )->substate, 3 );
}

/*
	The corpse settles over T = D x f of the death animation (f = 0.5 without an event) onto the first
	ground that applies: a collision object met by the probe, else the terrain.
*/
TEST_F( LifeStatesTest, CorpseSettlesOntoTheGroundUnderIt ) {
	struct Row {
		bool	 probe;
		float	 probeHeight;
		Q_Vector up;
		bool	 hasSettle;
		float	 settle;
		float	 unitZ;
		uint32_t duration;
		float	 dz;
		bool	 blend;
	};
	// Duration is 1.2 s x 0.5 = 600 ms, or 1.2 s x 0.25 = 300 ms when the animation has a settle
	// event. dz is ground minus unit height: terrain 0 - 1 = -1, object 3 - 0 = 3, object 2 - 2 =
	// 0. The last row has no height to cover, but its tilted up vector starts the blend.
	const Row rows[] = {
		{ false, 0.0f, Q_Vector( 0.0f, 0.0f, 1.0f ), false, 0.0f, 1.0f, 600, -1.0f, false },
		{ false, 0.0f, Q_Vector( 0.0f, 0.0f, 1.0f ), true, 0.25f, 0.0f, 300, 0.0f, false },
		{ true, 3.0f, Q_Vector( 0.0f, 0.0f, 1.0f ), false, 0.0f, 0.0f, 600, 3.0f, false },
		{ true, 2.0f, Q_Vector( 0.0f, 0.6f, 0.8f ), false, 0.0f, 2.0f, 600, 0.0f, true },
	};
	int32_t slot = 0;
	for ( const Row &r : rows ) {
		g_StateServices.probeCollisionObjects = r.probe ? ProbeObject : nullptr;
		g_ProbeHeight = r.probeHeight;
		g_ProbeUp = r.up;
		// slot moves on here, so the failure messages below number the rows from 1.
		Unit *unit = Make( slot++, 0, Q_Vector( 40.0f, 40.0f, r.unitZ ) );
		B( unit ).animationLength = 1.2f;
		B( unit ).hasSettle = r.hasSettle;
		B( unit ).settle = r.settle;
		State( unit )->Die();
		StepAt( unit, 0 );
		EXPECT_EQ( B( unit ).settleDuration, r.duration ) << slot;
		EXPECT_FLOAT_EQ( B( unit ).settle3.remaining.z, r.dz ) << slot;
		EXPECT_EQ( B( unit ).blendStarted, r.blend ) << slot;
	}
}

TEST_F( LifeStatesTest, StunsHoldForTheirDurationOrUntilAnotherEntry ) {
	struct Row {
		bool	 byHit;
		int32_t	 duration;
		uint32_t lastStunnedStep;
	};
	// A stun still holds on the step that equals its duration: 2000 ends at the step at 2100, and
	// 0 still covers the step at 0 and ends at 100. A duration of -1 has no end, written here as
	// 0xFFFFFFFF.
	const Row rows[] = { { true, 2000, 2000 }, { false, 2000, 2000 }, { true, -1, 0xFFFFFFFFu }, { false, 0, 0 } };
	int32_t	  slot = 0;
	for ( const Row &r : rows ) {
		// lastStunnedStep is an absolute game time, so the clock must go back to 0 after the
		// previous row ran it forward.
		SetTime( 0 );
		Unit *unit = Make( slot++ );
		if ( r.byHit ) {
			State( unit )->StunByHit( r.duration );
		} else {
			State( unit )->Stun( r.duration );
		}
		const int32_t stunned = r.byHit ? 16 : 5;
		for ( uint32_t t = 0; t <= 100000; t += 100 ) {
			StepAt( unit, t );
			const bool expectStunned = r.lastStunnedStep == 0xFFFFFFFFu || t <= r.lastStunnedStep;
			if ( State( unit )->state != ( expectStunned ? stunned : 0 ) ) {
				ADD_FAILURE() << "row " << slot << " at " << t << " state " << State( unit )->state;
				// One failure per row is enough; without the break an endless stun could report up
				// to a thousand.
				break;
			}
			// The first step after the stun has been checked by now, so the row is done.
			if ( !expectStunned ) {
				break;
			}
		}
		EXPECT_EQ( F( unit )->played.front(), 25 );
	}
}

TEST_F( LifeStatesTest, OneOffAnimationPlaysCheerWithEffectThenStands ) {
	Unit *unit = Make( 0 );
	State( unit )->EnterState( 6, 0 );
	StepAt( unit, 100 );
	EXPECT_EQ( F( unit )->animation, 99 );
	ASSERT_EQ( g_Effects.size(), 1u );
	EXPECT_EQ( g_Effects[0].first, 62 );
	StepAt( unit, 200 );
	EXPECT_EQ( State( unit )->state, 6 );
	EXPECT_EQ( g_Effects.size(), 1u ) << "the effect starts once";
	Finish( unit );
	StepAt( unit, 300 );
	EXPECT_EQ( State( unit )->state, 0 );
	EXPECT_EQ( F( unit )->animation, 35 );
}

// ---- creature states ----

TEST_F( LifeStatesTest, WaitingSpiderDropsOnTheFirstLivingEnemyOnly ) {
	Unit *spider = Make( 0, 0 );
	Make( 1, 0, Q_Vector( 51.0f, 50.0f, 0.0f ) );				   // ally
	Unit *dead = Make( 2, 1, Q_Vector( 50.0f, 51.0f, 0.0f ) );	   // dead enemy
	Unit *corner = Make( 3, 1, Q_Vector( 54.0f, 54.0f, 0.0f ) );   // in the square, outside the radius
	Unit *released = Make( 4, 1, Q_Vector( 49.0f, 50.0f, 0.0f ) ); // leaving the game
	State( dead )->EnterState( 3, 3 );
	B( released ).released = true;
	(void)corner;
	// None of the four units around the spider may wake it: an ally, a corpse, an enemy beyond the
	// radius and a released enemy.
	State( spider )->SetSpiderInTree( true );
	StepAt( spider, 100 );
	EXPECT_EQ( State( spider )->state, 10 );
	EXPECT_EQ( F( spider )->animation, 90 );
	// The waiting spider holds animation 90 paused at its start; the drop restarts that same
	// animation instead of choosing another.
	EXPECT_EQ( B( spider ).progress, 0.0f );
	EXPECT_TRUE( B( spider ).paused );

	Unit *enemy = Make( 5, 1, Q_Vector( 52.0f, 50.0f, 0.0f ) );
	State( enemy )->SetSpiderInTree( false ); // a resting spider of the enemy is alive and capable
	Unit *resting = Make( 6, 0, Q_Vector( 53.0f, 50.0f, 0.0f ) );
	State( resting )->SetSpiderInTree( false );
	StepAt( resting, 200 );
	// A spider set with false shares state 10 with the waiting one, yet stays there with an enemy
	// close by.
	EXPECT_EQ( State( resting )->state, 10 ) << "a resting spider reacts to nobody";

	StepAt( spider, 200 );
	EXPECT_EQ( State( spider )->state, 11 );
	EXPECT_EQ( B( spider ).restartedAt, 200u );
	StepAt( spider, 300 );
	EXPECT_EQ( State( spider )->state, 11 ) << "descending while 90 runs";
	Finish( spider );
	StepAt( spider, 400 );
	EXPECT_EQ( State( spider )->state, 0 );
	EXPECT_EQ( F( spider )->animation, 35 );
}

TEST_F( LifeStatesTest, EggSacGrowsThenFadesIn ) {
	Unit *sac = Make( 0 );
	State( sac )->SetInEggSac();
	StepAt( sac, 100 );
	EXPECT_EQ( B( sac ).scale, 0.4f );
	EXPECT_EQ( B( sac ).tint, 0.0f );
	EXPECT_EQ( F( sac )->animation, 91 );

	// Back to 0, so that the row times below equal the time since gestation began.
	SetTime( 0 );
	State( sac )->SetGestating();
	struct Row {
		uint32_t time;
		int32_t	 substate;
		float	 scale;
		float	 tint;
	};
	// Scale grows from 0.4 to 1 over 15000 ms: at 3000 it is 0.4 + 0.6 x 0.2 = 0.52. Substate 2
	// begins at 15100 and fades the tint in over 2000 ms from there, so 16100 gives 0.5 and 17100
	// gives 1.
	const Row rows[] = {
		{ 3000, 1, 0.52f, 0.0f },
		{ 15000, 1, 1.0f, 0.0f },
		{ 15100, 2, 1.0f, 0.0f },
		{ 16100, 2, 1.0f, 0.5f },
		{ 17100, 2, 1.0f, 1.0f },
	};
	for ( const Row &r : rows ) {
		StepAt( sac, r.time );
		EXPECT_EQ( State( sac )->substate, r.substate ) << r.time;
		EXPECT_FLOAT_EQ( B( sac ).scale, r.scale ) << r.time;
		// The tint is left unchecked on the step that enters substate 2.
		if ( r.substate == 2 && r.time > 15100 ) {
			EXPECT_FLOAT_EQ( B( sac ).tint, r.tint ) << r.time;
		}
	}
}

TEST_F( LifeStatesTest, WebbedUnitKeepsAnimation94 ) {
	Unit *unit = Make( 0 );
	State( unit )->SetCaughtInWeb();
	for ( uint32_t t = 100; t <= 500; t += 100 ) {
		StepAt( unit, t );
		// Writing the field directly bypasses PlayAnimation, so this 35 does not show in played,
		// and the next step has to put 94 back.
		F( unit )->animation = 35;
	}
	EXPECT_EQ( State( unit )->state, 13 );
	EXPECT_EQ( F( unit )->played, ( std::vector<int32_t>( 5, 94 ) ) );
}

TEST_F( LifeStatesTest, AnimationOnceReturnsToStateZeroOrHoldsThePose ) {
	struct Row {
		bool	holdPose;
		bool	passive;
		int32_t endState;
	};
	// Without a held pose the unit returns to state 0 and animation 35. With one it keeps
	// animation 40, in state 7 when passive and in state 14 otherwise.
	const Row rows[] = { { false, false, 0 }, { true, true, 7 }, { true, false, 14 } };
	int32_t	  slot = 0;
	for ( const Row &r : rows ) {
		g_Finished.clear();
		Unit *unit = Make( slot++ );
		B( unit ).holdPose = r.holdPose;
		B( unit ).passive = r.passive;
		ASSERT_TRUE( State( unit )->PlayAnimationOnce( 40, -1 ) );
		EXPECT_EQ( State( unit )->state, 14 );
		EXPECT_EQ( F( unit )->animation, 40 );
		StepAt( unit, 100 );
		EXPECT_EQ( State( unit )->state, 14 );
		EXPECT_TRUE( g_Finished.empty() );
		Finish( unit );
		StepAt( unit, 200 );
		EXPECT_EQ( State( unit )->state, r.endState ) << slot;
		EXPECT_EQ( g_Finished, std::vector<int32_t>{ 40 } );
		EXPECT_EQ( F( unit )->animation, r.holdPose ? 40 : 35 );
	}
	// Slot 2 is the unit of the last row, still in state 14 with its animation over. g_Finished
	// holds one 40 from that row, and this step adds the second.
	Unit *held = FakeUnits::AsUnit( &storage[2] );
	StepAt( held, 300 );
	EXPECT_EQ( g_Finished, ( std::vector<int32_t>{ 40, 40 } ) ) << "a held pose is reported each step";
}

TEST_F( LifeStatesTest, LoopedAnimationHoldsUntilAnotherEntry ) {
	Unit *unit = Make( 0 );
	ASSERT_TRUE( State( unit )->PlayAnimationLooped( 41, 2 ) );
	for ( uint32_t t = 100; t <= 1000; t += 100 ) {
		// The animation is marked as over before each step, yet the loop state does not end by
		// itself.
		Finish( unit );
		StepAt( unit, t );
		EXPECT_EQ( State( unit )->state, 15 );
	}
	F( unit )->animation = 35;
	StepAt( unit, 1100 );
	EXPECT_EQ( F( unit )->animation, 41 );
	State( unit )->SetCaughtInWeb();
	EXPECT_EQ( State( unit )->state, 13 );
}

TEST_F( LifeStatesTest, ScriptedAnimationsRefuseIdsOutsideTheGameRange ) {
	Unit *unit = Make( 0 );
	// 99 is accepted and 100 refused. A refused call leaves both the state and animationId as they
	// were.
	for ( int32_t id : { -1, 100, 1000 } ) {
		EXPECT_FALSE( State( unit )->PlayAnimationOnce( id, -1 ) ) << id;
		EXPECT_FALSE( State( unit )->PlayAnimationLooped( id, -1 ) ) << id;
		EXPECT_EQ( State( unit )->state, 0 );
		EXPECT_EQ( State( unit )->animationId, -1 );
	}
	EXPECT_TRUE( State( unit )->PlayAnimationOnce( 99, -1 ) );
}
