/*
 * Checks the clock that drives animation playback: how elapsed milliseconds move its position,
 * when it loops or stops, and which two keys a position falls between. Tests set a clock up
 * through Init and its public fields, move it with Advance, PeekPosition or SetPosition, and read
 * the fields back. Position is a fraction of the duration, from 0 to 1, while Advance takes an
 * absolute time in milliseconds and works from the difference to lastTime.
 */
#include <gtest/gtest.h>

#include "base/Q_CpuInfo.h"
#include "render/animation/Q_AnimationClock.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

// A clock started at `start` ms: playing, not paused, speed 1 unless given.
Q_AnimationClock Started( float duration, float position, bool looping, uint32_t start = 0, float speed = 1.0f ) {
	// Init resets the other fields but leaves speed alone, so they are set after it; set earlier,
	// they would be lost.
	Q_AnimationClock clock;
	clock.speed = speed;
	clock.Init( 0, duration, nullptr );
	clock.position = position;
	clock.playing = 1;
	clock.looping = looping ? 1 : 0;
	clock.lastTime = start;
	return clock;
}

class AnimationClockTest : public testing::Test {
protected:
	// Some tests compare floats exactly, so each one begins in the engine's floating-point mode.
	void SetUp() override { SetFloatingPointMode(); }
};

struct AdvanceCase {
	const char *name;
	float		duration;
	float		speed;
	float		start;
	bool		looping;
	bool		stopAt;
	float		stopPosition;
	uint32_t	advanceMs;
	float		position; // expected
	bool		playing;
	int32_t		passes;
	bool		passedEnd;
};

TEST_F( AnimationClockTest, AdvanceTable ) {
	// A step adds ms / 1000 * speed / duration. Looping from 0.9 by 0.3 gives 1.2, which leaves
	// 0.2 and one pass; 1750 ms on a 0.5 s clip gives 3.5, so 0.5 and three passes. Without
	// looping, 1.25 is cut to 1 and the clock stops, but landing exactly on 1 leaves it playing.
	const AdvanceCase cases[] = {
		{ "runs off the end and stops", 2.0f, 1.0f, 0.0f, false, false, 0.0f, 2500, 1.0f, false, 0, false },
		{ "loops forward over the end", 1.0f, 1.0f, 0.9f, true, false, 0.0f, 300, 0.2f, true, 1, true },
		{ "loops backward over the start", 1.0f, -1.0f, 0.1f, true, false, 0.0f, 300, 0.8f, true, 1, true },
		{ "runs backward off the start", 1.0f, -1.0f, 0.1f, false, false, 0.0f, 300, 0.0f, false, 0, false },
		{ "stops at the stop position", 1.0f, 1.0f, 0.4f, false, true, 0.5f, 200, 0.5f, false, 0, false },
		{ "stops backward at the stop position", 1.0f, -1.0f, 0.6f, false, true, 0.5f, 200, 0.5f, false, 0, false },
		{ "loops several passes", 0.5f, 1.0f, 0.0f, true, false, 0.0f, 1750, 0.5f, true, 3, true },
		{ "lands exactly on the end", 1.0f, 1.0f, 0.5f, false, false, 0.0f, 500, 1.0f, true, 0, false },
		{ "half speed", 1.0f, 0.5f, 0.0f, false, false, 0.0f, 500, 0.25f, true, 0, false },
	};
	for ( const AdvanceCase &c : cases ) {
		SCOPED_TRACE( c.name );
		Q_AnimationClock clock = Started( c.duration, c.start, c.looping, 1000, c.speed );
		clock.stopAt = c.stopAt ? 1 : 0;
		clock.stopPosition = c.stopPosition;
		clock.Advance( 1000 + c.advanceMs, true );
		EXPECT_NEAR( clock.position, c.position, 1e-5f );
		EXPECT_EQ( clock.playing != 0, c.playing );
		EXPECT_EQ( clock.passCount, c.passes );
		EXPECT_EQ( clock.passedEnd != 0, c.passedEnd );
		// The new time is stored even when the clock stopped partway through the step.
		EXPECT_EQ( clock.lastTime, 1000 + c.advanceMs );
		EXPECT_GE( clock.position, 0.0f );
		EXPECT_LE( clock.position, 1.0f );
	}
}

TEST_F( AnimationClockTest, AdvanceRecordsTimeWithoutMoving ) {
	// Not playing, paused, zero duration, same time: the time is recorded, nothing moves.
	Q_AnimationClock stopped = Started( 1.0f, 0.3f, false, 100 );
	stopped.playing = 0;
	Q_AnimationClock paused = Started( 1.0f, 0.3f, false, 100 );
	paused.paused = 1;
	Q_AnimationClock zero = Started( 0.0f, 0.3f, false, 100 );
	Q_AnimationClock same = Started( 1.0f, 0.3f, false, 100 );
	for ( Q_AnimationClock *clock : { &stopped, &paused, &zero } ) {
		clock->Advance( 600, true );
		EXPECT_FLOAT_EQ( clock->position, 0.3f );
		EXPECT_EQ( clock->lastTime, 600u );
	}
	EXPECT_TRUE( zero.IsFinished() );
	// Resuming after a pause does not jump by the paused time.
	paused.paused = 0;
	// The paused Advance moved lastTime on to 600, so this step is 100 ms: 0.3 + 0.1 = 0.4, not
	// 0.3 + 0.6.
	paused.Advance( 700, true );
	EXPECT_NEAR( paused.position, 0.4f, 1e-6f );

	same.Advance( 100, true );
	EXPECT_FLOAT_EQ( same.position, 0.3f );
	EXPECT_FLOAT_EQ( same.timeStep, 0.0f );
	EXPECT_EQ( same.playing, 1 );
}

TEST_F( AnimationClockTest, PassedEndLastsOneAdvance ) {
	// 0.9 + 0.3 crosses the end; the next 100 ms goes from 0.2 to 0.3 without crossing. passCount
	// is back to 0 then, so it counts the passes of the last Advance and is no running total.
	Q_AnimationClock clock = Started( 1.0f, 0.9f, true );
	clock.Advance( 300, false );
	EXPECT_EQ( clock.passedEnd, 1 );
	clock.Advance( 400, false );
	EXPECT_EQ( clock.passedEnd, 0 );
	EXPECT_EQ( clock.passCount, 0 );
	EXPECT_NEAR( clock.position, 0.3f, 1e-5f );
}

TEST_F( AnimationClockTest, CounterWrapCountsForward ) {
	Q_AnimationClock clock = Started( 10.0f, 0.0f, false, 0xFFFFFF00u );
	// The unsigned difference 0x100 - 0xFFFFFF00 wraps to 0x200; taken in 64 bits it would be
	// negative. timeStep is in seconds, and 0.512 s of 10 s is 0.0512.
	clock.Advance( 0x00000100u, false ); // 512 ms across the wrap
	EXPECT_NEAR( clock.timeStep, 0.512f, 1e-6f );
	EXPECT_NEAR( clock.position, 0.0512f, 1e-6f );
}

TEST_F( AnimationClockTest, PeekMatchesAdvanceAndChangesNothing ) {
	const float	   starts[] = { 0.0f, 0.45f, 0.95f };
	const uint32_t times[] = { 0, 100, 700, 2600 };
	for ( bool looping : { false, true } ) {
		for ( float speed : { 1.0f, -1.5f } ) {
			for ( float start : starts ) {
				for ( uint32_t t : times ) {
					Q_AnimationClock clock = Started( 1.0f, start, looping, 0, speed );
					clock.stopAt = 1;
					// The stop position sits just short of the end the clock runs towards. Running
					// backward from 0 starts already past it.
					clock.stopPosition = speed > 0.0f ? 0.97f : 0.02f;
					// -1 is no valid pass count, so the comparison below fails if PeekPosition
					// leaves it unwritten.
					int32_t		passes = -1;
					const float peeked = clock.PeekPosition( t, passes );
					EXPECT_EQ( clock.lastTime, 0u );
					EXPECT_EQ( clock.position, start );
					clock.Advance( t, false );
					EXPECT_EQ( peeked, clock.position ) << looping << " " << speed << " " << start << " " << t;
					EXPECT_EQ( passes, clock.passCount );
				}
			}
		}
	}
}

// Which end counts depends on direction: 1 going forward, 0 going backward, and speed 0 is treated
// as forward. A looping clock at 1 is not finished, yet a zero duration finishes even a looping
// one.
TEST_F( AnimationClockTest, IsFinishedTable ) {
	struct Case {
		float duration;
		bool  looping;
		float speed;
		float position;
		bool  finished;
	} const cases[] = {
		{ 0.0f, true, 1.0f, 0.5f, true },
		{ 1.0f, true, 1.0f, 1.0f, false },
		{ 1.0f, false, 1.0f, 1.0f, true },
		{ 1.0f, false, 1.0f, 0.99f, false },
		{ 1.0f, false, 0.0f, 1.0f, true },
		{ 1.0f, false, -1.0f, 0.0f, true },
		{ 1.0f, false, -1.0f, 1.0f, false },
	};
	for ( const Case &c : cases ) {
		Q_AnimationClock clock = Started( c.duration, c.position, c.looping, 0, c.speed );
		clock.playing = 0;
		EXPECT_EQ( clock.IsFinished(), c.finished ) << c.duration << " " << c.looping << " " << c.speed << " " << c.position;
	}
}

TEST_F( AnimationClockTest, InitKeepsOnlyTheSpeed ) {
	Q_AnimationClock clock = Started( 1.0f, 0.7f, true, 55, 2.0f );
	clock.passCount = 4;
	clock.stopAt = 1;
	const float times[] = { 0.0f, 1.0f };
	clock.Init( 2, 4.0f, times );
	EXPECT_EQ( clock.speed, 2.0f );
	EXPECT_EQ( clock.inverseDuration, 0.25f );
	EXPECT_EQ( clock.position, 0.0f );
	EXPECT_EQ( clock.playing, 0 );
	EXPECT_EQ( clock.looping, 0 );
	EXPECT_EQ( clock.stopAt, 0 );
	EXPECT_EQ( clock.lastTime, 0u );
	EXPECT_EQ( clock.passCount, 0 );
	// A zero duration gives an inverse of 0 instead of a division by zero.
	clock.Init( 0, 0.0f, nullptr );
	EXPECT_EQ( clock.inverseDuration, 0.0f );
}

TEST_F( AnimationClockTest, CopyFromKeepsPassedEnd ) {
	Q_AnimationClock source = Started( 1.0f, 0.9f, true );
	source.Advance( 300, true );
	ASSERT_EQ( source.passedEnd, 1 );
	Q_AnimationClock copy;
	copy.CopyFrom( source );
	// The flag is not carried over: the source has 1 here, while position, pass count and time do
	// come across.
	EXPECT_EQ( copy.passedEnd, 0 );
	EXPECT_EQ( copy.position, source.position );
	EXPECT_EQ( copy.passCount, 1 );
	EXPECT_EQ( copy.lastTime, 300u );
}

struct KeyCase {
	std::vector<float> times;
	float			   position;
	uint32_t		   keyA;
	uint32_t		   keyB;
	float			   factor;
};

TEST_F( AnimationClockTest, FindKeysTable ) {
	const std::vector<float> three = { 0.0f, 0.5f, 1.0f };
	const std::vector<float> uneven = { 0.0f, 0.1f, 0.2f, 0.9f, 1.0f };
	const std::vector<float> late = { 0.2f, 0.6f, 0.8f }; // neither from 0 nor to 1
	const std::vector<float> repeated = { 0.0f, 0.5f, 0.5f, 1.0f };
	// The search guesses position times the last key index, rounded down, then scans. On the
	// uneven keys 0.5 * 4 guesses 2, and 0.5 lies 0.3 into the 0.7 between 0.2 and 0.9. On { 0,
	// 0.8, 0.9, 1 } the guess 1 is one too high, and 0.5 / 0.8 = 0.625. Repeated times resolve to
	// the first of them, NaN to key 0.
	const KeyCase			 cases[] = {
				   { three, 0.75f, 1, 2, 0.5f },
				   { three, 0.5f, 1, 1, 0.0f },
				   { three, 0.0f, 0, 0, 0.0f },
				   { three, 1.0f, 2, 2, 0.0f },
				   { three, 0.25f, 0, 1, 0.5f },
				   { { 0.0f }, 0.6f, 0, 0, 0.0f },
				   { {}, 0.6f, 0, 0, 0.0f },
				   { uneven, 0.5f, 2, 3, 0.3f / 0.7f },				   // guess 2, scan up
				   { uneven, 0.15f, 1, 2, 0.5f },					   // guess 0, scan up
				   { uneven, 0.95f, 3, 4, 0.5f },					   // guess 3, scan up
				   { { 0.0f, 0.8f, 0.9f, 1.0f }, 0.5f, 0, 1, 0.625f }, // guess 1, scan down
				   { late, 0.1f, 0, 0, 0.0f },						   // before the first key
				   { late, 0.9f, 2, 2, 0.0f },						   // after the last key
				   { late, 0.7f, 1, 2, 0.5f },
				   { repeated, 0.5f, 1, 1, 0.0f },
				   { three, 1.5f, 2, 2, 0.0f }, // set beyond the range
				   { three, -0.5f, 0, 0, 0.0f },
				   { three, std::numeric_limits<float>::quiet_NaN(), 0, 0, 0.0f },
	};
	for ( const KeyCase &c : cases ) {
		Q_AnimationClock clock;
		clock.Init( static_cast<uint32_t>( c.times.size() ), 1.0f, c.times.data() );
		clock.SetPosition( c.position );
		EXPECT_EQ( clock.keyA, c.keyA ) << c.position;
		EXPECT_EQ( clock.keyB, c.keyB ) << c.position;
		EXPECT_NEAR( clock.keyFactor, c.factor, 1e-5f ) << c.position;
		EXPECT_TRUE( clock.keyA < c.times.size() || c.times.empty() );
	}
}

TEST_F( AnimationClockTest, FindKeysOnEvenKeysEverywhere ) {
	std::vector<float> times( 64 );
	for ( uint32_t i = 0; i < 64; i++ ) {
		times[i] = static_cast<float>( i ) / 63.0f;
	}
	times[63] = 1.0f;
	Q_AnimationClock clock;
	clock.Init( 64, 1.0f, times.data() );
	for ( int step = 0; step <= 1000; step++ ) {
		const float p = static_cast<float>( step ) / 1000.0f;
		clock.SetPosition( p );
		ASSERT_LE( times[clock.keyA], p );
		ASSERT_GE( times[clock.keyB], p );
		// The difference is unsigned, so a keyB below keyA wraps to a huge value and fails here
		// too.
		ASSERT_LE( clock.keyB - clock.keyA, 1u );
		ASSERT_GE( clock.keyFactor, 0.0f );
		ASSERT_LE( clock.keyFactor, 1.0f );
	}
}

// Takes the place of a hash in AddToStateHash. It keeps each value as a 32-bit word in the order
// given, so two states are compared word by word and a collision can't hide a difference.
struct RecordingHash {
	std::vector<uint32_t> words;
	void				  AddU8( uint8_t v ) { words.push_back( v ); }
	void				  AddU32( uint32_t v ) { words.push_back( v ); }
	void				  AddI32( int32_t v ) { words.push_back( static_cast<uint32_t>( v ) ); }
	void				  AddFloat( float v ) {
						 uint32_t bits;
						 memcpy( &bits, &v, 4 );
						 words.push_back( bits );
	}
};

TEST_F( AnimationClockTest, StateHashFollowsTheAdvance ) {
	Q_AnimationClock a = Started( 1.0f, 0.0f, true );
	Q_AnimationClock b = Started( 1.0f, 0.0f, true );
	RecordingHash	 ha;
	RecordingHash	 hb;
	a.AddToStateHash( ha );
	b.AddToStateHash( hb );
	EXPECT_EQ( ha.words, hb.words );
	b.Advance( 16, true );
	RecordingHash hc;
	b.AddToStateHash( hc );
	EXPECT_NE( ha.words, hc.words );
}

} // namespace
