/*
 * Drives a GameEventQueue directly, with no running game, and checks which events it hands out,
 * when and in what order. The fixture connects the queue to a recording handler whose callbacks
 * turn each event into a short string, so a test queues events, runs a pass at a chosen time and
 * compares the strings. Other tests take and release events themselves to check the two pools, one
 * for simulation events and one for sounds and voices. A queue must be initialised before it
 * accepts anything, and the fixture kills it after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameEventQueue.h"

namespace {

// Records what ran, in order, as short strings.
class RecordingHandler : public GameEventHandler {
public:
	std::vector<std::string> ran;
	GameEventQueue			*queue = nullptr;
	bool					 chainBlast = false;

	// The volume is kept in whole tenths, the rest cut off: sound 5 at 0.5 gives "sound 5 5".
	void PlaySound( int32_t sound, float volume ) override {
		ran.push_back( "sound " + std::to_string( sound ) + " " + std::to_string( static_cast<int>( volume * 10.0f ) ) );
	}
	// The third argument is left out of the record, so no test here notices a change in it.
	void PlayUnitResponse( int32_t voiceSet, int32_t voiceEvent, float ) override {
		ran.push_back( "voice " + std::to_string( voiceSet ) + "/" + std::to_string( voiceEvent ) );
	}
	void PlayUnitAnimation( ObjectHandle unit, int32_t animation ) override {
		ran.push_back( "anim " + std::to_string( unit.word ) + " " + std::to_string( animation ) );
	}
	// Of the position only the whole part of x is recorded: a blast at (1, 2, 3) with parameter 7
	// gives "blast 1 7".
	void ImpactBlast( const Q_Vector &position, int32_t parameter ) override {
		ran.push_back( "blast " + std::to_string( static_cast<int>( position.x ) ) + " " + std::to_string( parameter ) );
		if ( chainBlast && queue != nullptr ) {
			// Cleared before the new blast is queued, because that blast comes back through this
			// method and would otherwise queue yet another.
			chainBlast = false;
			queue->AddImpactBlast( 0, Q_Vector( 9.0f, 0.0f, 0.0f ), 99 ); // due at once: the same pass reaches it
		}
	}
};

class GameEventQueueTest : public ::testing::Test {
protected:
	GameEventQueue	 queue;
	RecordingHandler handler;

	void SetUp() override {
		ASSERT_TRUE( queue.Init() );
		queue.SetHandler( &handler );
		// The handler needs the queue to add an event from inside a callback.
		handler.queue = &queue;
	}
	void TearDown() override { queue.Kill(); }
};

TEST_F( GameEventQueueTest, DueEventsRunInAllocationOrderAndOnlyOnce ) {
	ASSERT_TRUE( queue.AddImpactBlast( 100, Q_Vector( 1.0f, 2.0f, 3.0f ), 7 ) );
	ASSERT_TRUE( queue.AddSound( 100, 5, 0.5f ) );
	ASSERT_TRUE( queue.AddUnitAnimation( 101, ObjectHandle( 42 ), 99, 1 ) );
	// Allocated last but due earliest, so a queue sorted by time would run it first and fail the
	// comparison below.
	ASSERT_TRUE( queue.AddVoiceResponse( 50, 3, 1.0f, 4 ) );

	queue.Update( 100 );
	EXPECT_EQ( handler.ran, ( std::vector<std::string>{ "blast 1 7", "sound 5 5", "voice 3/4" } ) )
		<< "equal and earlier times run in allocation order; t + 1 waits";
	EXPECT_EQ( queue.CountPending(), 1 );

	handler.ran.clear();
	queue.Update( 100 );
	EXPECT_TRUE( handler.ran.empty() ) << "a run event is released";
	queue.Update( 101 );
	EXPECT_EQ( handler.ran, ( std::vector<std::string>{ "anim 42 99" } ) );
	EXPECT_EQ( queue.CountPending(), 0 );
}

TEST_F( GameEventQueueTest, DrawPassRunsOnlySoundsAndTheyDoNotRunAgain ) {
	queue.AddSound( 150, 1, 1.0f );
	queue.AddUnitAnimation( 120, ObjectHandle( 1 ), 2, 0 );
	queue.AddImpactBlast( 120, Q_Vector(), 3 );
	queue.AddVoiceResponse( 300, 8, 1.0f, 9 );

	// At 160 the animation and the blast of time 120 are overdue too, yet this pass must leave
	// them for Update.
	queue.RunDrawTimeEvents( 160 );
	EXPECT_EQ( handler.ran, ( std::vector<std::string>{ "sound 1 10" } ) );

	handler.ran.clear();
	queue.Update( 200 );
	EXPECT_EQ( handler.ran, ( std::vector<std::string>{ "anim 1 2", "blast 0 3" } ) );
	// The voice due at 300 is the one left.
	EXPECT_EQ( queue.CountPending(), 1 );
}

TEST_F( GameEventQueueTest, EventQueuedWhileRunningIsReachedBySamePass ) {
	handler.chainBlast = true;
	queue.AddImpactBlast( 10, Q_Vector( 1.0f, 0.0f, 0.0f ), 1 );
	queue.Update( 10 );
	EXPECT_EQ( handler.ran, ( std::vector<std::string>{ "blast 1 1", "blast 9 99" } ) );
	EXPECT_EQ( queue.CountPending(), 0 );
}

// A full pool refuses requests without touching anything, and sounds never take the
// slots of simulation events: however many sounds are pending on one machine, the
// simulation events are kept or refused as on every other machine.
TEST_F( GameEventQueueTest, FullPoolsRefuseAndSoundsNeverCrowdOutSimulationEvents ) {
	for ( int32_t i = 0; i < GameEventQueue::SOUND_EVENTS; i++ ) {
		ASSERT_TRUE( queue.AddSound( 1000, i, 1.0f ) );
	}
	EXPECT_FALSE( queue.AddSound( 1000, 500, 1.0f ) );
	// Voices draw on the same pool as sounds, so this is refused although every simulation slot is
	// free.
	EXPECT_FALSE( queue.AddVoiceResponse( 1000, 1, 1.0f, 1 ) );
	EXPECT_EQ( queue.CountFree( GAME_EVENT_POOL_SIMULATION ), GameEventQueue::SIMULATION_EVENTS );

	for ( int32_t i = 0; i < GameEventQueue::SIMULATION_EVENTS; i++ ) {
		ASSERT_TRUE( queue.AddImpactBlast( 10, Q_Vector(), i ) ) << i;
	}
	EXPECT_FALSE( queue.AddImpactBlast( 10, Q_Vector(), 1000 ) );
	EXPECT_FALSE( queue.AddUnitAnimation( 10, ObjectHandle( 1 ), 1, 0 ) );
	EXPECT_EQ( queue.CountPending(), GameEventQueue::MAX_EVENTS );

	queue.Update( 10 );
	ASSERT_EQ( handler.ran.size(), static_cast<size_t>( GameEventQueue::SIMULATION_EVENTS ) );
	// Parameters count up from 0, so a last value of 99 also fixes the simulation pool at 100
	// events.
	EXPECT_EQ( handler.ran.back(), "blast 0 99" ) << "the refused blast left no trace";
	EXPECT_TRUE( queue.AddImpactBlast( 20, Q_Vector(), 1 ) );
	// The sounds due at 1000 still hold their slots after the pass at 10; only simulation slots
	// were freed.
	EXPECT_FALSE( queue.AddSound( 20, 1, 1.0f ) );
}

TEST_F( GameEventQueueTest, EveryEventStaysInItsPool ) {
	for ( int32_t i = 0; i < GameEventQueue::MAX_EVENTS; i++ ) {
		const GameEventPool pool = i % 2 ? GAME_EVENT_POOL_SOUND : GAME_EVENT_POOL_SIMULATION;
		GameEvent		   *event = queue.Allocate( pool );
		// A request may fail here: the loop asks for half of MAX_EVENTS from each pool, whatever
		// the pool's size.
		if ( event != nullptr ) {
			EXPECT_EQ( GameEventQueue::PoolOfIndex( event->index ), pool );
		}
	}
	for ( const GameEvent *e = queue.GetFirstPending(); e != nullptr; e = queue.GetNextPending( e ) ) {
		// Indices below SIMULATION_EVENTS belong to the simulation pool, the others to the sound
		// pool.
		EXPECT_EQ( e->index < GameEventQueue::SIMULATION_EVENTS, GameEventQueue::PoolOfIndex( e->index ) == GAME_EVENT_POOL_SIMULATION );
	}
}

TEST_F( GameEventQueueTest, ResetFreesAllBehindTheAlreadyFreeOnes ) {
	GameEvent *a = queue.Allocate( GAME_EVENT_POOL_SIMULATION );
	GameEvent *b = queue.Allocate( GAME_EVENT_POOL_SIMULATION );
	ASSERT_TRUE( a != nullptr && b != nullptr );
	EXPECT_EQ( a->index, 0 );
	EXPECT_EQ( b->index, 1 );
	a->time = 5;
	a->type = GAME_EVENT_IMPACT_BLAST;

	queue.Reset();
	EXPECT_EQ( queue.CountPending(), 0 );
	EXPECT_EQ( queue.CountFree( GAME_EVENT_POOL_SIMULATION ) + queue.CountFree( GAME_EVENT_POOL_SOUND ), GameEventQueue::MAX_EVENTS );
	// Both fields were set by hand above, so this shows that Reset wipes a used event as well as
	// freeing it.
	EXPECT_EQ( a->time, 0xFFFFFFFFu );
	EXPECT_EQ( a->type, GAME_EVENT_NONE );

	std::vector<int32_t> order;
	while ( GameEvent *e = queue.Allocate( GAME_EVENT_POOL_SIMULATION ) ) {
		order.push_back( e->index );
	}
	ASSERT_EQ( order.size(), static_cast<size_t>( GameEventQueue::SIMULATION_EVENTS ) );
	// Events 0 and 1 were in use at the reset, so with 100 slots the order is 2 to 99, then 0,
	// then 1.
	EXPECT_EQ( order[0], 2 );
	EXPECT_EQ( order[GameEventQueue::SIMULATION_EVENTS - 2], 0 ) << "reset events go behind the free ones";
	EXPECT_EQ( order[GameEventQueue::SIMULATION_EVENTS - 1], 1 );
}

TEST_F( GameEventQueueTest, TakeByIndexAndReleaseRefuseWrongEvents ) {
	GameEvent *taken = queue.TakeByIndex( 150 );
	ASSERT_NE( taken, nullptr );
	EXPECT_EQ( taken->index, 150 );
	EXPECT_EQ( queue.TakeByIndex( 150 ), nullptr ) << "already in use";
	EXPECT_EQ( queue.TakeByIndex( -1 ), nullptr );
	EXPECT_EQ( queue.TakeByIndex( GameEventQueue::MAX_EVENTS ), nullptr );

	EXPECT_TRUE( queue.Release( taken ) );
	EXPECT_FALSE( queue.Release( taken ) ) << "double release";
	GameEvent outside{};
	EXPECT_FALSE( queue.Release( &outside ) );
	EXPECT_FALSE( queue.Release( nullptr ) );
	// A second release that got through could put the event on the free list twice and spoil this
	// count; it also shows that index 150 is a sound slot.
	EXPECT_EQ( queue.CountFree( GAME_EVENT_POOL_SOUND ), GameEventQueue::SOUND_EVENTS );
}

TEST( GameEventQueueLifecycle, InitKillRepeatsAndKilledQueueRefuses ) {
	GameEventQueue queue;
	for ( int round = 0; round < 3; round++ ) {
		ASSERT_TRUE( queue.Init() );
		EXPECT_TRUE( queue.AddSound( 1, 1, 1.0f ) );
		EXPECT_EQ( queue.CountPending(), 1 );
		queue.Update( 1 ); // no handler: runs without effect
		EXPECT_EQ( queue.CountPending(), 0 );
		queue.Kill();
		// Kill must leave the queue refusing requests, yet able to start again with Init in the
		// next round.
		EXPECT_FALSE( queue.AddSound( 1, 1, 1.0f ) );
		EXPECT_EQ( queue.TakeByIndex( 0 ), nullptr );
	}
}

} // namespace
