/*
 * Checks how a selected group cheers: who takes part, which delays are drawn from random stream 9,
 * and which animations, voices and sounds follow. Free functions stand in for the selection, sound
 * and voice services; they read and write the namespace-level vectors, which the fixture clears
 * before each test. A test selects units, copies stream 9, runs the cheer and replays the expected
 * draws on the copy. Delayed effects are read from the game event queue, immediate ones from the
 * recorded calls.
 */
#include "app/GameRandom.h"
#include "orders/GroupCheer.h"
#include "StatesFixture.h"

namespace {

std::vector<Unit *>						 g_Selection;
std::vector<std::pair<int32_t, float>>	 g_Sounds;
std::vector<std::pair<int32_t, int32_t>> g_Responses;
std::vector<std::pair<uint32_t, float>>	 g_VoiceVolumes;

Unit *FirstSelected( int32_t ) {
	return g_Selection.empty() ? nullptr : g_Selection.front();
}

// Gives nullptr for the last unit and for one that is not selected. A unit may be in the selection
// only once: with a, b, a the search stops at the first a, and a walk would go round forever.
Unit *SelectedAfter( int32_t, Unit *unit ) {
	for ( size_t i = 0; i + 1 < g_Selection.size(); i++ ) {
		if ( g_Selection[i] == unit ) {
			return g_Selection[i + 1];
		}
	}
	return nullptr;
}

void PlaySound( int32_t sound, float volume ) {
	g_Sounds.emplace_back( sound, volume );
}

// Recorded before the return, so the first voice is 901 and no two responses of a test share a
// number.
uint32_t PlayResponse( int32_t response, int32_t type ) {
	g_Responses.emplace_back( response, type );
	return 900u + static_cast<uint32_t>( g_Responses.size() );
}

void SetVoiceVolume( uint32_t voice, float volume ) {
	g_VoiceVolumes.emplace_back( voice, volume );
}

class GroupCheerTest : public StatesTest {
protected:
	// The base set-up runs first, so nothing it sets can replace the services and rules written
	// here.
	void SetUp() override {
		StatesTest::SetUp();
		g_Selection.clear();
		g_Sounds.clear();
		g_Responses.clear();
		g_VoiceVolumes.clear();
		g_StateServices.getFirstSelectedUnit = FirstSelected;
		g_StateServices.getSelectedUnitAfter = SelectedAfter;
		g_StateServices.playSound = PlaySound;
		g_StateServices.playUnitResponse = PlayResponse;
		g_StateServices.setVoiceVolume = SetVoiceVolume;
		CheerRules &r = states.cheer;
		r.minimumGroupSize = 3;
		r.groupRadius = 5.0f;
		r.maximumCheerCount = 4;
		r.voiceVolumeFloor = 0.2f;
		r.soundVolumeFloor = 0.5f;
		r.bigGroupThreshold = 4;
		r.groupSizeThresholds[0] = 2;
		r.groupSizeThresholds[1] = 4;
		r.groupSizeThresholds[2] = 6;
		states.side.delayBase = 100;
		states.side.delaySpread = 50;
		states.side.sound = 300;
		g_GameRandomStreams[9].Seed( 4321 );
		SetTime( 1000 );
	}
	// A selected unit of type at x on the line y = 50.
	Unit *Select( int32_t slot, int32_t type, float x, int32_t player = 0 ) {
		Unit *unit = Make( slot, player, Q_Vector( x, 50.0f, 0.0f ) );
		B( unit ).type = type;
		g_Selection.push_back( unit );
		return unit;
	}
	// The events are the queue's own, not copies, in the order the queue hands them out.
	static std::vector<const GameEvent *> Pending() {
		std::vector<const GameEvent *> events;
		for ( const GameEvent *e = g_GameEventQueue.GetFirstPending(); e != nullptr; e = g_GameEventQueue.GetNextPending( e ) ) {
			events.push_back( e );
		}
		return events;
	}
};

} // namespace

/*
	Five selected units of type 1 and one of type 2 stand together; a unit of type 1 stands apart, one of
	another player and a dead one stand inside the group. Stream 9 gives one delay per cheering unit in
	selection order, then d1 and d2 per unit type in the order of its first pending unit.
*/
TEST_F( GroupCheerTest, DrawsDelaysInSelectionOrderAndAnswersOncePerType ) {
	Unit *u0 = Select( 0, 1, 50.0f );
	Select( 1, 2, 51.0f );
	Select( 2, 1, 52.0f );
	Unit *far = Select( 3, 1, 80.0f );
	Select( 4, 1, 50.5f );
	Unit *foreign = Select( 5, 1, 51.5f, 1 );
	Unit *dead = Select( 6, 1, 52.5f );
	Select( 7, 1, 53.0f );
	Select( 8, 1, 49.0f );
	// Killed after being selected, so the body is still in the selection and the run itself has to
	// pass over it.
	State( dead )->EnterState( 3, 3 );
	B( u0 ).cheerCount = 3;

	// The copy must be taken before the run; it then yields the same numbers the run draws.
	Q_Random expected = g_GameRandomStreams[9];
	GroupCheer::Run( 0 );

	EXPECT_FALSE( B( far ).cheerPending );
	EXPECT_EQ( B( far ).cheerCount, 0u ) << "alone: fewer than three companions";
	EXPECT_EQ( B( foreign ).cheerCount, 0u );
	EXPECT_EQ( B( dead ).cheerCount, 0u );
	for ( int32_t slot : { 0, 1, 2, 4, 7, 8 } ) {
		EXPECT_FALSE( states.bodies[slot].cheerPending ) << slot;
	}

	const std::vector<const GameEvent *> events = Pending();
	// Six animations, then a voice and a group sound for each of the two types.
	ASSERT_EQ( events.size(), 10u );
	const int32_t cheering[] = { 0, 1, 2, 4, 7, 8 };
	for ( int32_t i = 0; i < 6; i++ ) {
		const uint32_t delay = 100u + static_cast<uint32_t>( expected.GetIntInRange( 0, 50 ) );
		EXPECT_EQ( events[i]->type, GAME_EVENT_UNIT_ANIMATION );
		EXPECT_EQ( events[i]->unit.word, 100u + static_cast<uint32_t>( cheering[i] ) );
		EXPECT_EQ( events[i]->animation, 99 );
		EXPECT_EQ( events[i]->time, 1000u + delay );
	}
	// c = 6 pending cheers with counts 4 + 5 x 1: f = 1.5 / 4.
	const float	   voice = 0.375f * ( 1.0f - 0.2f ) + 0.2f;
	// With f = 0.375 the voice volume is 0.5 and the sound volume 0.6875: each floor is raised by
	// f times the rest up to 1.
	const float	   sound = 0.375f * ( 1.0f - 0.5f ) + 0.5f;
	// Voices and group sounds are timed from the render time, the animations from the 1000 set in
	// SetUp.
	const uint32_t render = g_GameClock.GetRenderTime();
	struct Answer {
		int32_t type;
		int32_t response;
		int32_t groupSound;
	};
	// Five units pass the size thresholds 2 and 4 but not 6; a single unit passes none.
	const Answer answers[] = { { 1, 17, 203 }, { 2, 16, 201 } }; // k = 5 and k = 1
	for ( int32_t i = 0; i < 2; i++ ) {
		const GameEvent *v = events[6 + 2 * i];
		const GameEvent *g = events[7 + 2 * i];
		// Two separate statements keep the draws in order, the voice's delay before the sound's.
		const uint32_t	 d1 = 100u + static_cast<uint32_t>( expected.GetIntInRange( 0, 50 ) );
		const uint32_t	 d2 = 100u + static_cast<uint32_t>( expected.GetIntInRange( 0, 50 ) );
		EXPECT_EQ( v->type, GAME_EVENT_VOICE_RESPONSE );
		EXPECT_EQ( v->voiceSet, answers[i].type );
		EXPECT_EQ( v->voiceEvent, answers[i].response );
		EXPECT_FLOAT_EQ( v->volume, voice );
		EXPECT_EQ( v->time, render + d1 );
		EXPECT_EQ( g->type, GAME_EVENT_SOUND );
		EXPECT_EQ( g->sound, answers[i].groupSound );
		EXPECT_FLOAT_EQ( g->volume, sound );
		EXPECT_EQ( g->time, render + d2 );
	}
	EXPECT_EQ( g_GameRandomStreams[9].Next(), expected.Next() ) << "no further draws";
	ASSERT_EQ( g_Sounds.size(), 1u );
	EXPECT_EQ( g_Sounds[0].first, 300 ) << "the side's cheer sound";
	EXPECT_FLOAT_EQ( g_Sounds[0].second, sound );
}

TEST_F( GroupCheerTest, FiveUnitsWithoutDelayAreVoicedOnceAtOnce ) {
	states.side.delayBase = 0;
	states.side.delaySpread = 0;
	std::vector<Unit *> units;
	for ( int32_t i = 0; i < 5; i++ ) {
		units.push_back( Select( i, 3, 50.0f + static_cast<float>( i ) ) );
	}
	GroupCheer::Run( 0 );
	ASSERT_EQ( g_Responses.size(), 1u );
	EXPECT_EQ( g_Responses[0], ( std::pair<int32_t, int32_t>( 17, 3 ) ) );
	ASSERT_EQ( g_VoiceVolumes.size(), 1u );
	// Every unit has cheered once, so f = 1 / 4 and the volume is 0.4.
	EXPECT_FLOAT_EQ( g_VoiceVolumes[0].second, 0.25f * 0.8f + 0.2f );
	ASSERT_EQ( g_Sounds.size(), 2u ) << "the side sound and one group sound";
	EXPECT_EQ( g_Sounds[1].first, 203 );
	for ( Unit *u : units ) {
		EXPECT_FALSE( B( u ).cheerPending );
		EXPECT_EQ( B( u ).cheerCount, 1u );
	}
}

TEST_F( GroupCheerTest, RefusedCheersAndAFullSoundPoolStillDrawAlike ) {
	for ( int32_t i = 0; i < 4; i++ ) {
		Select( i, 1, 50.0f + static_cast<float>( i ) );
	}
	B( g_Selection[1] ).canCheer = false; // not idle: refused, not voiced
	// Adds sounds until the queue refuses one, so the group sound of the run finds no place.
	while ( g_GameEventQueue.AddSound( 5000, 1, 1.0f ) ) {
	}
	Q_Random expected = g_GameRandomStreams[9];
	GroupCheer::Run( 0 );
	// Three cheering units draw once each and their one type twice; the refused unit draws
	// nothing, while the full pool saves no draw.
	for ( int i = 0; i < 3 + 2; i++ ) {
		expected.GetIntInRange( 0, 50 );
	}
	EXPECT_EQ( g_GameRandomStreams[9].Next(), expected.Next() );
	EXPECT_EQ( B( g_Selection[1] ).cheerCount, 0u );
	// Only the three animations took places here; the sounds added above used none of this pool.
	EXPECT_EQ( g_GameEventQueue.CountFree( GAME_EVENT_POOL_SIMULATION ), GameEventQueue::SIMULATION_EVENTS - 3 );
}

TEST_F( GroupCheerTest, VolumesAreZeroWithoutPendingCheers ) {
	for ( int32_t i = 0; i < 3; i++ ) {
		Select( i, 1, 50.0f + static_cast<float>( i ) );
	}
	// Starting at -1 shows that the zeros are written by the call, and that the floors do not
	// apply without a pending cheer.
	float voice = -1.0f;
	float sound = -1.0f;
	GroupCheer::ComputeVolumes( voice, sound, 0 );
	EXPECT_EQ( voice, 0.0f );
	EXPECT_EQ( sound, 0.0f );
	// The unit between stays out of the average: ( 2 + 6 ) / 2 = 4. The count of 6 goes in
	// uncapped; capped to 4 it would give 3 / 4.
	B( g_Selection[0] ).cheerPending = true;
	B( g_Selection[0] ).cheerCount = 2;
	B( g_Selection[2] ).cheerPending = true;
	B( g_Selection[2] ).cheerCount = 6;
	GroupCheer::ComputeVolumes( voice, sound, 0 );
	EXPECT_FLOAT_EQ( voice, 1.0f * 0.8f + 0.2f ) << "average 4 of at most 4";
	EXPECT_FLOAT_EQ( sound, 1.0f );

	g_StateServices.getFirstSelectedUnit = nullptr;
	GroupCheer::Run( 0 );
	EXPECT_TRUE( g_Sounds.empty() ) << "no selection service: nobody cheers";
}

TEST_F( GroupCheerTest, CheerAnimationAtOnceOnlyOnAnIdleLivingUnit ) {
	Unit *idle = Make( 0 );
	ASSERT_NE( g_SuborderPool.IssueIdleSuborder( idle, false, false, ISSUE_REPLACE, false, 0 ), nullptr );
	Unit *busy = Make( 1 );
	Unit *dead = Make( 2 );
	// Made idle before it dies, so that only its death can be the reason for the refusal.
	ASSERT_NE( g_SuborderPool.IssueIdleSuborder( dead, false, false, ISSUE_REPLACE, false, 0 ), nullptr );
	State( dead )->EnterState( 3, 3 );
	GroupCheer::ScheduleCheerAnimation( 100, 0 );
	GroupCheer::ScheduleCheerAnimation( 101, 0 );
	GroupCheer::ScheduleCheerAnimation( 102, 0 );
	// A dead unit and an unknown handle are turned away even for a later time, so nothing is
	// queued.
	GroupCheer::ScheduleCheerAnimation( 102, 2000 );
	GroupCheer::ScheduleCheerAnimation( 555, 2000 );
	EXPECT_EQ( F( idle )->animation, 99 );
	EXPECT_NE( F( busy )->animation, 99 );
	EXPECT_NE( F( dead )->animation, 99 );
	EXPECT_EQ( g_GameEventQueue.CountPending(), 0 );
	// The busy unit, passed over at time 0, is accepted for a later time: being idle is not asked
	// for when queuing. The time is absolute, so the event keeps 2000.
	GroupCheer::ScheduleCheerAnimation( 101, 2000 );
	ASSERT_EQ( g_GameEventQueue.CountPending(), 1 );
	EXPECT_EQ( g_GameEventQueue.GetFirstPending()->time, 2000u );
}
