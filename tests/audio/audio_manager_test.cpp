// The audio manager: its start-up, the NoSound guard, notices, positional sound, registry settings and the
// sound definitions it hands the cues.

#include <cmath>
#include <limits>

#include "AudioGameFixture.h"

namespace {

class AudioManagerTest : public AudioGameFixture {};

// A positional instance in a given state, its source at p (or along the points).
Q_SoundInstance Positional( const Q_Vector &p, float minimum, float maximum, int32_t state = Q_SoundInstance::STATE_PLAYING ) {
	// The instance is built by hand and never enters the pool, so the callback can be tested
	// without a running engine. The base volume of 0.8 tells an unchanged volume apart from a full
	// one, and the zeroed point count makes the position the source.
	Q_SoundInstance inst = {};
	inst.state = state;
	inst.params.position = p;
	inst.params.baseVolume = 0.8f;
	inst.params.minDistance = minimum;
	inst.params.maxDistance = maximum;
	return inst;
}

} // namespace

// With enabled off, Init still succeeds and starts the device and the streams. The play calls must
// then return 0, the value for nothing played, although valid sounds and archives are at hand.
TEST_F( AudioManagerTest, NoSoundStartsTheEngineAndEveryCallPlaysNothing ) {
	g_AudioManager.enabled = false;
	ASSERT_TRUE( InitAudio() );
	EXPECT_TRUE( g_AudioManager.IsInitialised() );
	EXPECT_TRUE( Q_Sound::IsInitialised() );
	EXPECT_TRUE( Q_Sound::AreStreamsRunning() );
	const Q_Vector here( 0.0f, 0.0f, 0.0f );
	const uint32_t results[] = {
		g_AudioManager.PlaySound( 0, -1.0f, 0.0f ),
		g_AudioManager.PlaySound3D( 0, here, 0.0f, -1.0f, 20.0f, 40.0f ),
		g_AudioManager.PlaySoundAlong( 0, 1, &here, 0.0f, -1.0f, 20.0f, 40.0f ),
		g_AudioManager.PlayEffectFile( 0, 10, false, 1.0f, 0.0f, 0.0f ),
		g_AudioManager.PlaySpeech( 1, 10, false, 1.0f, 0.0f, 0.0f ),
		g_AudioManager.PlaySpeech3D( 1, 10, false, 1.0f, here, 20.0f, 40.0f, 0.0f ),
		g_AudioManager.PlayUnitResponse( 0, 4 ),
		g_AudioManager.PlayStreamFromArchive( 0, g_ResourceArchives[ARCHIVE_DIALOGUE], 100, false, 1.0f, nullptr, 0 ),
	};
	for ( uint32_t r : results ) {
		EXPECT_EQ( r, 0u );
	}
	// Notices and music return no handle, so their silence is checked through the manager's state
	// and the number of busy voices.
	g_AudioManager.PlayNotice( 0, true );
	g_AudioManager.StartMusic( 1.0f, 0.0f );
	EXPECT_EQ( g_AudioManager.GetCurrentNotice(), 0u );
	EXPECT_FALSE( g_AudioManager.IsMusicPlaying() );
	EXPECT_EQ( ActiveVoices(), 0u );
	// the length of a file still answers: it needs only the set-up
	EXPECT_NEAR( g_AudioManager.GetArchiveSoundLength( 0, g_ResourceArchives[ARCHIVE_DIALOGUE] ), 2.3456f, 1e-4f );
}

TEST_F( AudioManagerTest, StartsAndStopsTheWholeStack ) {
	ASSERT_TRUE( InitAudio() );
	EXPECT_TRUE( Q_SoundInstancePool::IsInitialised() && Q_SoundCuePool::IsInitialised() && Q_MusicPlayer::IsInitialised() );
	EXPECT_TRUE( g_DialogueSystem.IsInitialised() );
	// Automatic variants are off, so variant 1 is the one chosen. It may still be pending or
	// already be current, and both are accepted.
	EXPECT_EQ( Q_MusicPlayer::GetPendingVariant() == 1 || Q_MusicPlayer::GetCurrentVariant() == 1, true );
	EXPECT_TRUE( InitAudio() ); // a second Init changes nothing
	g_AudioManager.Shutdown();
	EXPECT_FALSE( g_AudioManager.IsInitialised() );
	EXPECT_FALSE( Q_Sound::IsInitialised() || Q_SoundInstancePool::IsInitialised() || Q_MusicPlayer::IsInitialised() );
	EXPECT_FALSE( g_DialogueSystem.IsInitialised() );
	// After Shutdown a play call must return 0 quietly, just as it does with sound disabled.
	EXPECT_EQ( g_AudioManager.PlaySound( 0, -1.0f, 0.0f ), 0u );

	// a device that cannot start fails the start-up
	g_ApplicationObject.window = nullptr;
	// Init needs a window for the device. When the device fails, the manager must report false and
	// stay uninitialised.
	EXPECT_FALSE( InitAudio() );
	EXPECT_FALSE( g_AudioManager.IsInitialised() );
}

// Only one notice plays at a time. A request made meanwhile is dropped unless it asks to be
// queued, and the queue holds four.
TEST_F( AudioManagerTest, QueuedNoticesPlayInTurnAndAFifthIsDropped ) {
	ASSERT_TRUE( InitAudio() );
	g_AudioManager.PlayNotice( 0, true ); // 1 s, plays at once
	const uint32_t first = g_AudioManager.GetCurrentNotice();
	ASSERT_NE( first, 0u );
	g_AudioManager.PlayNotice( 1, false ); // busy, not queued: nothing
	EXPECT_EQ( g_AudioManager.GetQueuedNoticeCount(), 0u );
	for ( int32_t file : { 1, 2, 1, 2, 1 } ) {
		g_AudioManager.PlayNotice( file, true );
	}
	EXPECT_EQ( g_AudioManager.GetQueuedNoticeCount(), 4u ); // the fifth was dropped
	EXPECT_EQ( g_AudioManager.GetCurrentNotice(), first );

	std::vector<uint32_t> started = { first };
	// The sounds last 1 s plus four times 0.5 s, 3 s in all or about 75 frames. The limit of 200
	// frames, 8 s, just keeps a stuck queue from looping forever.
	for ( int frame = 0; frame < 200 && started.size() < 5; frame++ ) {
		Frame( 40 );
		const uint32_t now = g_AudioManager.GetCurrentNotice();
		// A new handle marks the start of the next notice. It has to appear in the same frame in
		// which the old one ends: a gap would show as 0 here and fail the IsActive check.
		if ( now != started.back() ) {
			// the previous one has ended by the frame that starts the next
			EXPECT_FALSE( Q_SoundInstancePool::IsActive( started.back() ) );
			EXPECT_TRUE( Q_SoundInstancePool::IsActive( now ) );
			started.push_back( now );
		}
	}
	EXPECT_EQ( started.size(), 5u );
	EXPECT_EQ( g_AudioManager.GetQueuedNoticeCount(), 0u );
}

TEST_F( AudioManagerTest, PositionalVolumeFollowsDistanceFogAndState ) {
	struct Case {
		const char *name;
		float		distance;
		bool		visible;
		int32_t		state;
		float		volume;
		float		fade;
	};
	const Case cases[] = {
		{ "inside the minimum: the base volume", 15.0f, true, Q_SoundInstance::STATE_PLAYING, 0.8f, 0.0f },
		{ "halfway between the distances: half", 30.0f, true, Q_SoundInstance::STATE_PLAYING, 0.4f, 0.0f },
		{ "past the maximum while playing: silent, fading out", 45.0f, true, Q_SoundInstance::STATE_PLAYING, 0.0f, 0.75f },
		{ "past the maximum while virtual: stays virtual", 45.0f, true, Q_SoundInstance::STATE_VIRTUAL, 0.0f, 0.0f },
		{ "audible again while virtual: fades in", 30.0f, true, Q_SoundInstance::STATE_VIRTUAL, 0.4f, 0.75f },
		{ "in the fog of war: silent at any distance", 5.0f, false, Q_SoundInstance::STATE_PLAYING, 0.0f, 0.75f },
	};
	// The listener stands away from the origin, so a callback that used the source's position
	// instead of its offset would fail.
	const Q_Vector listener( 100.0f, 100.0f, 0.0f );
	const Q_Vector front( 0.0f, 1.0f, 0.0f, 0.0f );
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		s_visible = c.visible;
		Q_SoundInstance inst = Positional( Q_Vector( 100.0f, 100.0f + c.distance, 0.0f ), 20.0f, 40.0f, c.state );
		// The callback changes these in place: volume goes in as the base volume and comes out
		// scaled.
		float			volume = inst.params.baseVolume, pan = 0.0f, fade = 0.0f;
		AudioManager::PositionCallback( &inst, listener, front, Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f ), volume, pan, fade );
		EXPECT_NEAR( volume, c.volume, 1e-5f );
		EXPECT_FLOAT_EQ( fade, c.fade );
	}
}

// Pan is the sideways offset divided by the minimum distance and limited to 1 either way: 10 / 20
// gives 0.5, and 25 / 20 = 1.25 becomes 1.
TEST_F( AudioManagerTest, PanAcrossTheFacingAndTheNearestPointOfASource ) {
	const Q_Vector listener( 0.0f, 0.0f, 0.0f );
	const Q_Vector front( 0.0f, 1.0f, 0.0f, 0.0f ); // facing +y: +x is to the right
	struct Case {
		const char *name;
		Q_Vector	at;
		float		pan;
	};
	const Case cases[] = {
		{ "ahead", Q_Vector( 0.0f, 15.0f, 0.0f ), 0.0f },
		{ "10 to the right, minimum 20", Q_Vector( 10.0f, 5.0f, 0.0f ), 0.5f },
		{ "10 to the left", Q_Vector( -10.0f, 5.0f, 0.0f ), -0.5f },
		{ "beyond the minimum aside: full", Q_Vector( 25.0f, 0.0f, 0.0f ), 1.0f },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		Q_SoundInstance inst = Positional( c.at, 20.0f, 40.0f );
		float			volume = 0.8f, pan = 0.0f, fade = 0.0f;
		AudioManager::PositionCallback( &inst, listener, front, Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f ), volume, pan, fade );
		EXPECT_NEAR( pan, c.pan, 1e-5f );
	}
	// Along three points the nearest point of the segments counts, not the request's position: the
	// listener at (10, 25) is 5 from (10, 30) on the second segment.
	const Q_Vector	points[3] = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 30.0f, 30.0f, 0.0f ), Q_Vector( 0.0f, 30.0f, 0.0f ) };
	// The request's own position is far past the maximum of 40, so using it in place of the points
	// would give silence.
	Q_SoundInstance inst = Positional( Q_Vector( 500.0f, 500.0f, 0.0f ), 20.0f, 40.0f );
	inst.params.sourcePointCount = 3;
	inst.params.sourcePoints = points;
	float volume = 0.8f, pan = 0.0f, fade = 0.0f;
	AudioManager::PositionCallback( &inst, Q_Vector( 10.0f, 25.0f, 0.0f ), front, Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f ), volume, pan, fade );
	EXPECT_FLOAT_EQ( volume, 0.8f ); // within the minimum of the nearest point
	EXPECT_FLOAT_EQ( fade, 0.0f );
	// Every segment counts, the first and the last alike: along (0, 0), (0, 10), (30, 10) a listener 25 from
	// its nearest segment hears 0.8 x ( 1 - 5 / 20 ) whichever segment that is.
	const Q_Vector bend[3] = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 10.0f, 0.0f ), Q_Vector( 30.0f, 10.0f, 0.0f ) };
	struct Along {
		const char *name;
		Q_Vector	listener;
	};
	// All three listeners are 25 from the path. The last shows that the segment counts and not
	// just its ends: the nearest end is about 29.2 away and would give about 0.43 instead of 0.6.
	const Along segments[] = {
		{ "the first segment nearest", Q_Vector( -25.0f, 0.0f, 0.0f ) },
		{ "the last segment nearest", Q_Vector( 30.0f, 35.0f, 0.0f ) },
		{ "beside the middle of the last segment", Q_Vector( 15.0f, 35.0f, 0.0f ) },
	};
	for ( const Along &c : segments ) {
		SCOPED_TRACE( c.name );
		Q_SoundInstance along = Positional( Q_Vector( 500.0f, 500.0f, 0.0f ), 20.0f, 40.0f );
		along.params.sourcePointCount = 3;
		along.params.sourcePoints = bend;
		// Volume is both input and output, so it is set again for each listener; otherwise the
		// second would start from the first one's 0.6.
		volume = 0.8f;
		AudioManager::PositionCallback( &along, c.listener, front, Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f ), volume, pan, fade );
		EXPECT_NEAR( volume, 0.6f, 1e-5f );
	}
}

// Sound 2 loops, so it can't end by itself during the test and distance is what silences it.
TEST_F( AudioManagerTest, AFarPositionalSoundTurnsVirtualAfterItsFade ) {
	ASSERT_TRUE( InitAudio() );
	g_AudioManager.SetListener( Q_Vector( 0.0f, -10.0f, 20.0f ), Q_Vector( 0.0f, 0.0f, 0.0f ) );
	const uint32_t cue = g_AudioManager.PlaySound3D( 2, Q_Vector( 30.0f, 0.0f, 0.0f ), 0.0f, -1.0f, 20.0f, 40.0f );
	ASSERT_NE( cue, 0u );
	// PlaySound3D returns a cue. The states belong to the instance behind it, and that same
	// instance is followed from playing to virtual.
	const uint32_t instance = Q_SoundCuePool::Find( cue )->instance;
	Frame( 40 );
	EXPECT_EQ( Q_SoundInstancePool::Find( instance )->state, Q_SoundInstance::STATE_PLAYING );
	g_AudioManager.SetListener( Q_Vector( -45.0f, -10.0f, 20.0f ), Q_Vector( -45.0f, 0.0f, 0.0f ) ); // 75 away
	Frame( 40 );
	EXPECT_EQ( Q_SoundInstancePool::Find( instance )->state, Q_SoundInstance::STATE_FADING_TO_VIRTUAL );
	// 25 frames of 40 ms make 1 s, enough to outlast the 0.75 s fade.
	for ( int i = 0; i < 25; i++ ) {
		Frame( 40 );
	}
	EXPECT_EQ( Q_SoundInstancePool::Find( instance )->state, Q_SoundInstance::STATE_VIRTUAL );
	// A virtual sound is silent but not over, so its cue still counts as playing and can fade in
	// again when the listener comes back.
	EXPECT_TRUE( g_AudioManager.IsSoundPlaying( cue ) );
}

// The settings are read during Init, so they are written before it. A value that isn't a finite
// float stored as bits is treated as missing and leaves the volume at 1.0.
TEST_F( AudioManagerTest, RegistrySettingsApplyOnlyWhenWellFormed ) {
	WriteInt( "MusicMute", 1 );
	WriteFloat( "MusicVolume", 0.6f );
	WriteFloat( "MasterVolume", std::numeric_limits<float>::quiet_NaN() );
	Q_Registry::WriteString( Q_String( "SFXVolume" ), Q_String( "0.5" ) );
	ASSERT_TRUE( InitAudio() );
	EXPECT_FLOAT_EQ( g_AudioManager.GetMusicSystemVolume(), 0.0f ); // muted, 0.6 kept for later
	g_AudioManager.MuteMusic( false, 0.0f );
	EXPECT_FLOAT_EQ( g_AudioManager.GetMusicSystemVolume(), 0.6f );
	EXPECT_FLOAT_EQ( g_AudioManager.GetMasterVolume(), 1.0f );		 // NaN: missing
	EXPECT_FLOAT_EQ( g_AudioManager.GetSoundEffectsVolume(), 1.0f ); // a string: missing
	// Shut down before the next round, because Init on a running manager changes nothing and
	// wouldn't read the new values.
	g_AudioManager.Shutdown();

	WriteFloat( "MasterVolume", std::numeric_limits<float>::infinity() );
	// The name held a string before; now it holds float bits and must be accepted.
	WriteFloat( "SFXVolume", 0.25f );
	ASSERT_TRUE( InitAudio() );
	EXPECT_FLOAT_EQ( g_AudioManager.GetMasterVolume(), 1.0f );
	EXPECT_FLOAT_EQ( g_AudioManager.GetSoundEffectsVolume(), 0.25f );
}

TEST_F( AudioManagerTest, SoundDefinitionsComeFromTheirColumns ) {
	// This is the installed row itself, so the edits below are seen without installing the table
	// again. GetSoundDefinition needs the tables but not a started manager.
	NameTwentyValueRecord &r = definitions[1];
	r.field4 = BitsOf( 0.35f );
	r.field6 = 7;
	r.field7 = 42;
	r.field8 = 1;
	r.field9 = BitsOf( 1.5f );
	r.field10 = BitsOf( 4.0f );
	r.field11 = 3;
	r.field12 = BitsOf( 0.9f ); // not a column of the definition
	r.field13 = BitsOf( 1.7f );
	r.field15 = 5;
	Q_SoundDefinition d;
	ASSERT_TRUE( AudioManager::GetSoundDefinition( 1, d ) );
	EXPECT_EQ( d.files[0], 1 );
	EXPECT_EQ( d.files[1], 5 );
	EXPECT_EQ( d.files[2], -1 );
	EXPECT_FLOAT_EQ( d.volumeLow, 0.35f );
	// One column, field4, supplies both ends of the volume range, so the definition gives no
	// random spread.
	EXPECT_FLOAT_EQ( d.volumeHigh, 0.35f );
	// The row holds 7; a non-zero value is reduced to 1.
	EXPECT_EQ( d.loop, 1u );
	EXPECT_EQ( d.priority, 42 );
	EXPECT_EQ( d.repeat, 1u );
	EXPECT_FLOAT_EQ( d.repeatDelayLow, 1.5f );
	EXPECT_FLOAT_EQ( d.repeatDelayHigh, 4.0f );
	EXPECT_EQ( d.limit, 3u );
	// The row asks for 1.7, and the chance is limited to the range 0 to 1; below, -0.5 becomes 0.
	EXPECT_FLOAT_EQ( d.chance, 1.0f ); // clamped
	r.field13 = BitsOf( -0.5f );
	ASSERT_TRUE( AudioManager::GetSoundDefinition( 1, d ) );
	EXPECT_FLOAT_EQ( d.chance, 0.0f );

	// Clearing present is enough to make a row absent, even though its index is inside the table
	// and its other columns are still filled.
	definitions[2].present = 0;
	EXPECT_FALSE( AudioManager::GetSoundDefinition( 2, d ) ); // absent row
	EXPECT_FALSE( AudioManager::GetSoundDefinition( 3, d ) ); // past the table
	EXPECT_FALSE( AudioManager::GetSoundDefinition( 388, d ) );
	EXPECT_FALSE( AudioManager::GetSoundDefinition( -1, d ) );
	// The manager is started for this last check so that the 0 comes from the undefined sound and
	// not from a manager that isn't running.
	ASSERT_TRUE( InitAudio() );
	EXPECT_EQ( g_AudioManager.PlaySound( 388, -1.0f, 0.0f ), 0u );
}
