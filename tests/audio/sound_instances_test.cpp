/*
 * Runs the sound instance pool on an archive of four built waves, with a positional callback whose
 * answer the tests set in g_heard. A test starts sounds through the fixture's Start, moves time on
 * with Frame, and then reads the instance behind a handle, its voice and the locks on the file
 * cache. SetUp puts g_heard back to its defaults before the pool is initialised, so no test
 * inherits the answer of the one before.
 */
#include "EngineFixture.h"

#include <cmath>

namespace {

// The positional callback's answer, set by the tests.
struct Heard {
	bool  audible = true;
	float volume = -1.0f; // below 0: the base volume passed in
	float pan = 0.0f;
	float fade = 0.0f;
	int	  calls = 0;
};
Heard g_heard;

void Position( Q_SoundInstance *, const Q_Vector &, const Q_Vector &, const Q_Vector &, float &volume, float &pan,
			   float &fade ) {
	g_heard.calls++;
	// Inaudible wins over a set volume. The default of -1 leaves the volume as it came in, so a
	// base of 0.8 stays 0.8.
	volume = !g_heard.audible ? 0.0f : ( g_heard.volume >= 0.0f ? g_heard.volume : volume );
	pan = g_heard.pan;
	fade = g_heard.fade;
}

// The values are positions in the list of waves that SetUp gives to BuildArchive, so the two must
// change together.
enum : uint32_t {
	FILE_ONE_SECOND = 0,
	FILE_HALF_SECOND = 1,
	FILE_LOW_RATE = 2, // no voice takes 22.05 kHz
	FILE_NO_DATA = 3,
};

class SoundInstancesTest : public EngineFixture {
protected:
	void SetUp() override {
		EngineFixture::SetUp();
		g_heard = Heard();
		archive = BuildArchive( "fx", { MonoTone( 1.0 ), MonoTone( 0.5 ), MonoTone( 0.5, 22050 ),
										BuildPcm16Wave( {}, 1, 44100 ) } );
		ASSERT_NE( archive, nullptr );
		// 388 is the size of the definition table: ids 0 to 387 can carry a limit, and
		// BadInputIsRefusedOrClamped uses 388 as the first id outside.
		ASSERT_TRUE( Q_SoundInstancePool::Init( 64, 388, 4194304, Position ) );
	}
	// The defaults give a sound without a definition that does not ask the callback. Volume and
	// base volume start equal, so the expected voice volume is simply base times the effects
	// volume.
	uint32_t Start( uint32_t file, bool loop, uint32_t limit = 0xffffffffu, int32_t definition = -1,
					bool positional = false, float base = 1.0f ) {
		Q_SoundParams p = Request( 10, loop );
		p.volume = base;
		p.baseVolume = base;
		return Q_SoundInstancePool::Start( file, archive, p, limit, definition, 0.0f, positional );
	}
	static Q_SoundInstance *Of( uint32_t handle ) { return Q_SoundInstancePool::Find( handle ); }
	// A handle that finds no instance reads as STATE_FREE, so a refused start can be compared like
	// any other state.
	static int32_t			StateOf( uint32_t handle ) {
				 const Q_SoundInstance *inst = Of( handle );
				 return inst != nullptr ? inst->state : Q_SoundInstance::STATE_FREE;
	}
	Q_ArchiveHandle archive = nullptr;
};

// With limit 0 the first sound still plays and the second is over the limit; with limit 1 the
// second plays too. A one-shot over the limit is refused, while a loop is kept waiting for its
// turn.
TEST_F( SoundInstancesTest, DefinitionLimitRefusesOrQueues ) {
	struct Case {
		uint32_t limit;
		bool	 loop;
		uint32_t gapMs; // between the two starts
		bool	 started;
		int32_t	 state;
	};
	// At 200 ms only the limit decides. The rows with limit 1 and a gap of 0 or 50 ms are within
	// the limit, so there only the closeness of the starts decides.
	const Case cases[] = {
		{ 0, false, 200, false, Q_SoundInstance::STATE_FREE },
		{ 0, true, 200, true, Q_SoundInstance::STATE_WAITING },
		{ 1, false, 200, true, Q_SoundInstance::STATE_PLAYING },
		{ 1, false, 0, false, Q_SoundInstance::STATE_FREE }, // same frame: elapsed 0 against 0
		{ 1, true, 0, true, Q_SoundInstance::STATE_WAITING },
		{ 1, false, 50, false, Q_SoundInstance::STATE_FREE }, // within 0.1 s
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( testing::Message() << "limit " << c.limit << " loop " << c.loop << " gap " << c.gapMs );
		const uint32_t first = Start( FILE_ONE_SECOND, c.loop, c.limit, 7 );
		ASSERT_NE( first, 0u );
		EXPECT_EQ( Q_SoundInstancePool::GetPlayingCount( 7 ), 1u );
		// Without a Frame call both starts fall into the same frame.
		if ( c.gapMs > 0 ) {
			Frame( c.gapMs );
		}
		const uint32_t second = Start( FILE_ONE_SECOND, c.loop, c.limit, 7 );
		EXPECT_EQ( second != 0, c.started );
		EXPECT_EQ( StateOf( second ), c.state );
		if ( c.state == Q_SoundInstance::STATE_WAITING ) {
			// The waiting loop takes a voice once the first has gone.
			Q_SoundInstancePool::Stop( first, 0.0f );
			// Two frames are allowed for the hand-over; which of them gives the voice is left
			// open.
			Frame( 20 );
			Frame( 20 );
			EXPECT_EQ( StateOf( second ), Q_SoundInstance::STATE_PLAYING );
			EXPECT_NE( Q_SoundInstancePool::GetVoice( second ), 0u );
		}
		Q_SoundInstancePool::StopAll( 0.0f );
		Frame( 20 );
		EXPECT_FALSE( Q_SoundInstancePool::AnyActive() );
		EXPECT_EQ( Q_SoundInstancePool::GetPlayingCount( 7 ), 0u );
		// The next case uses definition 7 again, so its first start must lie outside the 0.1 s
		// window of this case's last one.
		Frame( 200 );
	}
}

TEST_F( SoundInstancesTest, PositionalLoopGoesVirtualAndRestartsInPlace ) {
	g_heard.fade = 0.75f;
	const uint32_t h = Start( FILE_ONE_SECOND, true, 0xffffffffu, 3, true );
	ASSERT_NE( h, 0u );
	ASSERT_EQ( StateOf( h ), Q_SoundInstance::STATE_PLAYING );
	for ( int i = 0; i < 6; i++ ) {
		Frame( 50 );
	}
	g_heard.audible = false;
	Frame( 50 );
	ASSERT_EQ( StateOf( h ), Q_SoundInstance::STATE_FADING_TO_VIRTUAL );
	// The callback answers in seconds and the instance keeps milliseconds: 0.75 becomes 750.
	EXPECT_EQ( Of( h )->virtualFadeTime, 750u );
	const uint32_t voice = Of( h )->voice;
	EXPECT_TRUE( Q_Sound::IsStreamActive( voice ) );
	for ( int i = 0; i < 14; i++ ) {
		Frame( 50 ); // 700 ms of the fade
	}
	EXPECT_TRUE( Q_Sound::IsStreamActive( voice ) );
	Frame( 100 ); // past 750 ms: stopped; the end makes it virtual next frame
	Frame( 20 );
	ASSERT_EQ( StateOf( h ), Q_SoundInstance::STATE_VIRTUAL );
	EXPECT_EQ( Of( h )->voice, 0u );
	EXPECT_EQ( ActiveVoices(), 0u );
	// A virtual instance no longer counts against its definition.
	EXPECT_EQ( Q_SoundInstancePool::GetPlayingCount( 3 ), 0u );
	// Twenty frames of 50 ms equal the file's full second, so the clock must pass the end wherever
	// it stood.
	for ( int i = 0; i < 20; i++ ) {
		Frame( 50 ); // time runs on and wraps
	}
	const float elapsed = Of( h )->elapsed;
	EXPECT_GE( elapsed, 0.0f );
	EXPECT_LT( elapsed, 1.0f );
	g_heard.audible = true;
	Frame( 20 );
	ASSERT_EQ( StateOf( h ), Q_SoundInstance::STATE_PLAYING );
	const uint32_t again = Of( h )->voice;
	ASSERT_NE( again, 0u );
	// The new voice starts where the clock stands after the 20 ms frame. The fmod covers an
	// elapsed time close to the end: 0.99 + 0.02 gives 0.01.
	EXPECT_NEAR( Q_Sound::GetStreamTime( again ), std::fmod( elapsed + 0.02f, 1.0f ), 0.03f );
}

TEST_F( SoundInstancesTest, InaudibleOneShotNeverTakesAVoiceAndEndsAfterItsLength ) {
	g_heard.audible = false;
	const uint32_t h = Start( FILE_HALF_SECOND, false, 0xffffffffu, -1, true );
	ASSERT_NE( h, 0u );
	EXPECT_EQ( StateOf( h ), Q_SoundInstance::STATE_VIRTUAL );
	EXPECT_FLOAT_EQ( Of( h )->length, 0.5f );
	// Nine frames stop at 450 ms, short of the half second; the 100 ms frame after the loop passes
	// it.
	for ( int i = 0; i < 9; i++ ) {
		Frame( 50 );
		EXPECT_EQ( ActiveVoices(), 0u );
	}
	EXPECT_TRUE( Q_SoundInstancePool::IsActive( h ) );
	Frame( 100 );
	EXPECT_FALSE( Q_SoundInstancePool::IsActive( h ) );
	EXPECT_EQ( g_FileCache.CountLocks(), 0u );
}

TEST_F( SoundInstancesTest, MutedEffectsStaySilentThroughVolumeChangesAndPauses ) {
	const uint32_t a = Start( FILE_ONE_SECOND, true, 0xffffffffu, -1, false, 0.8f );
	ASSERT_NE( a, 0u );
	Q_SoundInstancePool::MuteEffects( true, 0.0f );
	EXPECT_FLOAT_EQ( VoiceOf( Of( a )->voice )->volume, 0.0f );
	Q_SoundInstancePool::SetEffectsVolume( 0.5f, 0.0f );
	// While muted the getter reports 0, yet the 0.5 just set is kept and comes back with the
	// unmute below.
	EXPECT_FLOAT_EQ( Q_SoundInstancePool::GetEffectsVolume(), 0.0f );
	const uint32_t b = Start( FILE_HALF_SECOND, true, 0xffffffffu, -1, false, 0.6f );
	ASSERT_NE( b, 0u );
	Q_SoundInstancePool::PauseAll( 0.5f );
	// 800 ms outlast the 0.5 s fade. Each frame is checked, since a fade towards an unmuted volume
	// could be heard only on the way.
	for ( int i = 0; i < 8; i++ ) {
		Frame( 100 );
		EXPECT_FLOAT_EQ( VoiceOf( Of( a )->voice )->volume, 0.0f );
		EXPECT_FLOAT_EQ( VoiceOf( Of( b )->voice )->volume, 0.0f );
	}
	EXPECT_TRUE( Q_Sound::IsStreamPaused( Of( a )->voice ) );
	Q_SoundInstancePool::ResumeAll( 0.5f );
	for ( int i = 0; i < 8; i++ ) {
		Frame( 100 );
		EXPECT_FLOAT_EQ( VoiceOf( Of( a )->voice )->volume, 0.0f );
		EXPECT_FLOAT_EQ( VoiceOf( Of( b )->voice )->volume, 0.0f );
	}
	EXPECT_FALSE( Q_Sound::IsStreamPaused( Of( a )->voice ) );
	Q_SoundInstancePool::MuteEffects( false, 0.0f );
	EXPECT_FLOAT_EQ( Q_SoundInstancePool::GetEffectsVolume(), 0.5f );
	// Base times effects volume: 0.8 * 0.5 = 0.4, and 0.6 * 0.5 = 0.3 for the loop started while
	// muted.
	EXPECT_FLOAT_EQ( VoiceOf( Of( a )->voice )->volume, 0.4f );
	EXPECT_FLOAT_EQ( VoiceOf( Of( b )->voice )->volume, 0.3f );
}

// A looping sound without a voice keeps time: its length must be known, else the wrap never ends.
TEST_F( SoundInstancesTest, VoicelessLoopsMeasureTheirLength ) {
	struct Case {
		uint32_t file;
		bool	 started;
		float	 length;
	};
	const Case cases[] = {
		{ FILE_LOW_RATE, true, 0.5f }, // refused voice: waits with the measured length
		{ FILE_NO_DATA, false, 0.0f }, // length 0: nothing remains
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.file );
		const uint32_t h = Start( c.file, true );
		EXPECT_EQ( h != 0, c.started );
		if ( c.started ) {
			EXPECT_EQ( StateOf( h ), Q_SoundInstance::STATE_WAITING );
			EXPECT_FLOAT_EQ( Of( h )->length, c.length );
			Frame( 1300 );
			// 1.3 s over a length of 0.5 s wraps twice and leaves 0.3.
			EXPECT_NEAR( Of( h )->elapsed, 0.3f, 0.001f );
			Q_SoundInstancePool::Stop( h, 0.0f );
		}
		// No frame runs after the Stop, so a waiting instance must be freed at once.
		EXPECT_FALSE( Q_SoundInstancePool::AnyActive() );
		EXPECT_EQ( g_FileCache.CountLocks(), 0u );
	}
}

TEST_F( SoundInstancesTest, BadInputIsRefusedOrClamped ) {
	// A file the archive lacks.
	EXPECT_EQ( Start( 99, false ), 0u );
	// A loop may wait when it gets no voice, but not for a file that does not exist.
	EXPECT_EQ( Start( 99, true ), 0u );
	EXPECT_FALSE( Q_SoundInstancePool::AnyActive() );
	EXPECT_EQ( Q_SoundInstancePool::Start( FILE_ONE_SECOND, nullptr, Request( 1 ), 0, -1, 0.0f, false ), 0u );
	// Definitions outside the table count as none: no limit applies.
	for ( int32_t definition : { 388, -5, 100000 } ) {
		// For definition 7 a second start at limit 0, or in the same frame, is refused. Here both
		// starts succeed, so neither rule is applied.
		EXPECT_NE( Start( FILE_ONE_SECOND, false, 0, definition ), 0u );
		EXPECT_NE( Start( FILE_ONE_SECOND, false, 0, definition ), 0u );
		Q_SoundInstancePool::StopAll( 0.0f );
		Frame( 20 );
	}
	// What the callback returns is clamped.
	g_heard.volume = 5.0f;
	g_heard.pan = -3.0f;
	g_heard.fade = -1.0f;
	const uint32_t h = Start( FILE_ONE_SECOND, false, 0xffffffffu, -1, true );
	ASSERT_NE( h, 0u );
	// The answers 5 and -3 are brought to the ends of their ranges, 1 and -1, before they reach
	// the voice.
	EXPECT_FLOAT_EQ( Of( h )->params.volume, 1.0f );
	EXPECT_FLOAT_EQ( Of( h )->params.pan, -1.0f );
	EXPECT_FLOAT_EQ( VoiceOf( Of( h )->voice )->pan, -1.0f );
	Q_SoundInstancePool::SetVolume( h, 2.0f, 0.0f, true );
	EXPECT_FLOAT_EQ( Of( h )->params.baseVolume, 1.0f );
}

TEST_F( SoundInstancesTest, KillReleasesEveryInstanceAndTheCache ) {
	Start( FILE_ONE_SECOND, false );
	Start( FILE_HALF_SECOND, true, 0xffffffffu, 2 );
	Start( FILE_HALF_SECOND, true, 0xffffffffu, 2 ); // waits (same frame)
	Start( FILE_LOW_RATE, true );					 // waits (no voice)
	g_heard.audible = false;
	Start( FILE_ONE_SECOND, true, 0xffffffffu, -1, true ); // virtual
	// Shows that locks are held now, so the count of 0 after Kill means something.
	EXPECT_GT( g_FileCache.CountLocks(), 0u );
	Q_SoundInstancePool::Kill();
	EXPECT_FALSE( Q_SoundInstancePool::IsInitialised() );
	EXPECT_FALSE( Q_SoundInstancePool::AnyActive() );
	EXPECT_EQ( ActiveVoices(), 0u );
	EXPECT_EQ( g_FileCache.CountLocks(), 0u );
	EXPECT_EQ( g_FileCache.GetNumEntries(), 0u );
	EXPECT_EQ( Start( FILE_ONE_SECOND, false ), 0u );
	// Nothing survives: a new pool starts from scratch.
	ASSERT_TRUE( Q_SoundInstancePool::Init( 64, 388, 4194304, Position ) );
	EXPECT_FLOAT_EQ( Q_SoundInstancePool::GetEffectsVolume(), 1.0f );
	// Handles count from 1 again, so one kept from before Kill may name a different sound.
	EXPECT_EQ( Start( FILE_ONE_SECOND, false ), 1u );
}

} // namespace
