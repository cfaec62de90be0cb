/*
 * Tests sound cues: a cue is looked up by definition id, may be refused by chance, draws a file
 * and a volume, and plays through a sound instance until it ends or repeats. Definitions come from
 * the map below by way of the Define callback handed to the cue pool. Where a result is random, a
 * second generator with the same seed makes the same draws in the same order, so a change in the
 * number or order of the pool's draws breaks the prediction.
 */
#include "EngineFixture.h"

#include <map>

namespace {

// Global because Define is a plain function with no access to the fixture; SetUp clears it so that
// no test sees another's definitions.
std::map<int32_t, Q_SoundDefinition> g_definitions;

// Lookup callback of the cue pool. False for an unknown id makes Play return 0.
bool Define( int32_t id, Q_SoundDefinition &definition ) {
	auto it = g_definitions.find( id );
	if ( it == g_definitions.end() ) {
		return false;
	}
	definition = it->second;
	return true;
}

// Builds a definition on top of the reset values. The files fill the slots from the front, -1
// marks an unused slot, and the list must not be longer than the slot array.
Q_SoundDefinition Definition( std::initializer_list<int32_t> files, float chance = 1.0f, float low = 1.0f,
							  float high = 1.0f ) {
	Q_SoundDefinition d;
	Q_SoundCuePool::ResetDefinition( d );
	size_t i = 0;
	for ( int32_t f : files ) {
		d.files[i++] = f;
	}
	d.chance = chance;
	d.volumeLow = low;
	d.volumeHigh = high;
	return d;
}

class SoundCuesTest : public EngineFixture {
protected:
	void SetUp() override {
		EngineFixture::SetUp();
		std::vector<std::vector<uint8_t>> files;
		for ( int i = 0; i < 10; i++ ) {
			files.push_back( MonoTone( 0.1 + 0.05 * i ) ); // entry i lasts 0.1 + 0.05 i seconds
		}
		archive = BuildArchive( "cues", files );
		ASSERT_NE( archive, nullptr );
		g_definitions.clear();
		// A cue refers to its instance by handle, so the instance pool is set up first.
		ASSERT_TRUE( Q_SoundInstancePool::Init( 64, 388, 4194304, nullptr ) );
		ASSERT_TRUE( Q_SoundCuePool::Init( 64, archive, Define ) );
	}
	// Follows the handle from cue to instance. The result is null once the cue is freed, so tests
	// call this while the cue is held.
	static Q_SoundInstance *InstanceOf( uint32_t cue ) {
		const Q_SoundCue *c = Q_SoundCuePool::Find( cue );
		return c != nullptr ? Q_SoundInstancePool::Find( c->instance ) : nullptr;
	}
	Q_ArchiveHandle archive = nullptr;
};

TEST_F( SoundCuesTest, ResetCueHasTheDocumentedValues ) {
	Q_SoundDefinition d;
	Q_SoundCuePool::ResetDefinition( d );
	for ( int32_t f : d.files ) {
		EXPECT_EQ( f, -1 );
	}
	EXPECT_FLOAT_EQ( d.chance, 1.0f );
	EXPECT_EQ( d.limit, 0xffffffffu );
	EXPECT_EQ( d.repeat, 0u );
	// A refused definition id, a definition without files: nothing plays, no cue is held.
	g_definitions[1] = Definition( {} );
	// Id 0 is not in the map, while id 1 is found but has all its slots at -1.
	EXPECT_EQ( Q_SoundCuePool::Play( 0, -1.0f, 0.0f ), 0u );
	EXPECT_EQ( Q_SoundCuePool::Play( 1, -1.0f, 0.0f ), 0u );
	for ( uint32_t h = 1; h < 4; h++ ) {
		EXPECT_EQ( Q_SoundCuePool::Find( h ), nullptr );
	}
}

TEST_F( SoundCuesTest, ChancePlaysAsTheSeededGeneratorPredicts ) {
	g_definitions[500] = Definition( { 0 }, 0.25f ); // outside the definition table: no limit
	Q_Random expected;
	expected.Seed( 777 );
	int plays = 0;
	int predicted = 0;
	for ( int i = 0; i < 200; i++ ) {
		// A chance of 0.25 costs one draw. The file draw follows only if the chance passes, and is
		// made even when there is a single file to choose.
		if ( expected.GetFloatInRange( 0.0f, 1.0f ) <= 0.25f ) {
			predicted++;
			expected.GetInt( 1 );
		}
		const uint32_t cue = Q_SoundCuePool::Play( 500, -1.0f, 0.0f );
		if ( cue != 0 ) {
			plays++;
			// Stopped here and freed by the next frame, so the plays do not pile up in the pool of
			// 64 cues.
			Q_SoundCuePool::Stop( cue, 0.0f );
			Frame( 10 );
			EXPECT_EQ( Q_SoundCuePool::Find( cue ), nullptr );
		}
	}
	EXPECT_EQ( plays, predicted );
	// The expected number is 200 * 0.25 = 50, so the bounds leave 20 on either side.
	EXPECT_GT( plays, 30 );
	EXPECT_LT( plays, 70 );
	// Chance 0 never plays and draws nothing.
	g_definitions[501] = Definition( { 0 }, 0.0f );
	const uint32_t before = expected.Next();
	EXPECT_EQ( Q_SoundCuePool::Play( 501, -1.0f, 0.0f ), 0u );
	// Both generators must give the same next number, which would fail if the refused play had
	// drawn one.
	EXPECT_EQ( Q_Sound::GetRandom().Next(), before );
}

TEST_F( SoundCuesTest, FilesAreDrawnFromTheUsedSlots ) {
	const Q_SoundDefinition d = Definition( { -1, 7, -1, 9, -1, -1, -1, -1, -1, -1 } );
	Q_Random				expected;
	expected.Seed( 777 );
	int counts[10] = {};
	for ( int i = 0; i < 400; i++ ) {
		const int32_t file = Q_SoundCuePool::ChooseFile( d );
		ASSERT_TRUE( file == 7 || file == 9 ) << file;
		// One draw over the number of used slots, here two: 0 picks the first used slot and 1 the
		// second, wherever they lie in the array.
		EXPECT_EQ( file, expected.GetInt( 2 ) == 0 ? 7 : 9 );
		counts[file]++;
	}
	EXPECT_GT( counts[7], 150 );
	EXPECT_GT( counts[9], 150 );
	// The cue plays the drawn entry.
	g_definitions[2] = d;
	const bool	   seven = expected.GetInt( 2 ) == 0;
	const uint32_t cue = Q_SoundCuePool::Play( 2, -1.0f, 0.0f );
	ASSERT_NE( cue, 0u );
	// Entry 7 lasts 0.1 + 0.05 * 7 = 0.45 s and entry 9 lasts 0.55 s, so the length tells which
	// file plays.
	EXPECT_NEAR( InstanceOf( cue )->length, seven ? 0.45f : 0.55f, 0.001f );
}

TEST_F( SoundCuesTest, VolumeFixedByTheCallerOrDrawnInTheRange ) {
	g_definitions[3] = Definition( { 0 }, 1.0f, 0.2f, 0.9f );
	g_definitions[3].priority = 42;
	g_definitions[3].loop = 1;
	// A volume of 0.6 from the caller is used as it stands and costs no draw; the -1 further down
	// asks for one between volumeLow and volumeHigh.
	const uint32_t fixed = Q_SoundCuePool::Play( 3, 0.6f, 0.0f );
	ASSERT_NE( fixed, 0u );
	EXPECT_FLOAT_EQ( InstanceOf( fixed )->params.baseVolume, 0.6f );
	EXPECT_FLOAT_EQ( InstanceOf( fixed )->params.volume, 0.6f );
	EXPECT_EQ( InstanceOf( fixed )->params.priority, 42 );
	EXPECT_TRUE( Q_SoundCuePool::IsLooping( fixed ) );
	Frame( 200 );
	Q_Random expected;
	expected.Seed( 777 );
	expected.GetInt( 1 ); // the first cue's file
	expected.GetInt( 1 );
	// The volume is drawn after the file. A chance of 1 takes no draw, so this is the third draw
	// in all.
	const float	   drawn = expected.GetFloatInRange( 0.2f, 0.9f );
	const uint32_t ranged = Q_SoundCuePool::Play( 3, -1.0f, 0.0f );
	ASSERT_NE( ranged, 0u );
	EXPECT_FLOAT_EQ( InstanceOf( ranged )->params.baseVolume, drawn );
	EXPECT_GE( drawn, 0.2f );
	EXPECT_LE( drawn, 0.9f );
	// Out-of-range volumes from the caller are clamped.
	Frame( 200 );
	const uint32_t loud = Q_SoundCuePool::Play( 3, 4.0f, 0.0f );
	ASSERT_NE( loud, 0u );
	EXPECT_FLOAT_EQ( InstanceOf( loud )->params.baseVolume, 1.0f );
}

TEST_F( SoundCuesTest, RepeatsAfterTheirDelayWithAFreshFile ) {
	Q_SoundDefinition d = Definition( { 0, 1 } );
	d.repeat = 1;
	d.repeatDelayLow = 2.0f;
	d.repeatDelayHigh = 5.0f;
	g_definitions[4] = d;
	const uint32_t cue = Q_SoundCuePool::Play( 4, -1.0f, 0.0f );
	ASSERT_NE( cue, 0u );
	uint32_t instance = Q_SoundCuePool::Find( cue )->instance;
	uint32_t ended = 0;
	uint32_t now = 0;
	int		 repeats = 0;
	// 1000 frames of 20 ms are 20 s, more than three delays of at most 5 s plus the short sounds
	// between them.
	for ( int frame = 0; frame < 1000 && repeats < 3; frame++ ) {
		Frame( 20 );
		now += 20;
		const Q_SoundCue *c = Q_SoundCuePool::Find( cue );
		ASSERT_NE( c, nullptr );
		// The cue keeps its handle while it waits, and instance 0 marks the wait. The delay is
		// held in milliseconds, though the definition gives seconds.
		if ( c->instance == 0 && ended == 0 ) {
			ended = now;
			EXPECT_GE( c->repeatDelay, 2000u );
			EXPECT_LE( c->repeatDelay, 5000u );
		} else if ( c->instance != 0 && ended != 0 ) {
			EXPECT_NE( c->instance, instance );
			// Frames are 20 ms apart, which sets the tolerance: with a delay of 3000 the new
			// instance may show up after 3000, 3020 or 3040 ms.
			EXPECT_GT( now - ended, c->repeatDelay - 20 );
			EXPECT_LE( now - ended, c->repeatDelay + 40 );
			instance = c->instance;
			ended = 0;
			repeats++;
		}
	}
	EXPECT_EQ( repeats, 3 );
	EXPECT_TRUE( Q_SoundCuePool::IsPlaying( cue ) );
}

// A cue stopped while it waits between repeats is freed and never plays again.
TEST_F( SoundCuesTest, StopBetweenRepeatsReleasesTheCue ) {
	Q_SoundDefinition d = Definition( { 0 } );
	d.repeat = 1;
	d.repeatDelayLow = 2.0f;
	d.repeatDelayHigh = 5.0f;
	g_definitions[5] = d;
	const uint32_t cue = Q_SoundCuePool::Play( 5, -1.0f, 0.0f );
	ASSERT_NE( cue, 0u );
	// After 400 ms the 0.1 s sound has ended, but the shortest delay of 2 s has not.
	for ( int i = 0; i < 20; i++ ) {
		Frame( 20 );
	}
	ASSERT_NE( Q_SoundCuePool::Find( cue ), nullptr );
	ASSERT_EQ( Q_SoundCuePool::Find( cue )->instance, 0u );
	EXPECT_FALSE( Q_SoundCuePool::IsPlaying( cue ) );
	Q_SoundCuePool::Stop( cue, 0.0f );
	Frame( 20 );
	EXPECT_EQ( Q_SoundCuePool::Find( cue ), nullptr );
	// 6 s exceed the longest delay of 5 s, so a repeat that outlived the stop would have come due
	// by then.
	for ( int i = 0; i < 30; i++ ) {
		Frame( 200 );
		EXPECT_FALSE( Q_SoundInstancePool::AnyActive() );
	}
	// All 64 cues are free again.
	g_definitions[6] = Definition( { 0 } );
	uint32_t held = 0;
	for ( int i = 0; i < 64; i++ ) {
		held += Q_SoundCuePool::Play( 6, -1.0f, 0.0f ) != 0 ? 1 : 0;
		Frame( 150 );
	}
	EXPECT_EQ( held, 64u );
}

TEST_F( SoundCuesTest, PositionalCuesCarryTheirSource ) {
	g_definitions[7] = Definition( { 0 } );
	const Q_Vector points[3] = { Q_Vector( 0, 0, 0 ), Q_Vector( 10, 0, 0 ), Q_Vector( 10, 0, 10 ) };
	const uint32_t along = Q_SoundCuePool::PlayAlong( 7, -1.0f, 0.0f, 3, points, 5.0f, 50.0f );
	ASSERT_NE( along, 0u );
	const Q_SoundInstance *inst = InstanceOf( along );
	EXPECT_EQ( inst->positional, 1 );
	// The pointer is kept and the points are not copied, so the caller's array must outlive the
	// cue.
	EXPECT_EQ( inst->params.sourcePoints, points );
	EXPECT_EQ( inst->params.sourcePointCount, 3u );
	EXPECT_FLOAT_EQ( inst->params.maxDistance, 50.0f );
	Frame( 200 );
	const uint32_t at = Q_SoundCuePool::PlayAt( 7, -1.0f, 0.0f, Q_Vector( 1, 2, 3 ), 2.0f, 20.0f );
	ASSERT_NE( at, 0u );
	Q_SoundCuePool::SetPosition( at, Q_Vector( 4, 5, 6 ) );
	EXPECT_FLOAT_EQ( InstanceOf( at )->params.position.y, 5.0f );
	Q_SoundCuePool::Pause( at, 0.0f );
	EXPECT_TRUE( Q_Sound::IsStreamPaused( InstanceOf( at )->voice ) );
	Q_SoundCuePool::Resume( at, 0.0f );
	EXPECT_FALSE( Q_Sound::IsStreamPaused( InstanceOf( at )->voice ) );
}

} // namespace
