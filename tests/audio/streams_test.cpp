/*
 * Checks the streaming voices on a null sound device whose clock the tests move by hand. Play
 * starts a wave and returns its handle or 0, Tick moves time on and serves the voices, and ended
 * collects the handles in the order in which their end notifications arrive. The expected numbers
 * follow from 44100 Hz 16-bit waves and ticks of mostly 40 ms. The tests on SoundDeviceFixture
 * call Init and then StartStreams themselves, and the last one lets the service timer run on the
 * real clock.
 */
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "SoundFixture.h"
#include "base/Q_List.h"

namespace {

using StreamsTest = StreamFixture;

TEST_F( StreamsTest, VoicesFollowTheGroupsAndRefuseOtherFormats ) {
	ASSERT_EQ( Q_Sound::GetVoiceCount(), 24u );
	for ( uint32_t i = 0; i < 24; i++ ) {
		const Q_StreamingVoice &v = Q_Sound::GetVoices()[i];
		// Voices 0 to 15 are the mono group and 16 to 23 the stereo group; StealByPriority counts
		// on this order.
		EXPECT_EQ( v.flags, i < 16 ? 0x241u : 0x242u );
		EXPECT_EQ( v.channel, &Q_Sound::GetChannels()[i] );
	}
	EXPECT_EQ( Q_Sound::GetFreeChannels().GetCount(), 0u );
	EXPECT_EQ( Play( MonoTone( 0.5, 22050 ), 100 ), 0u );
	EXPECT_EQ( Play( BuildPcm8Wave( std::vector<uint8_t>( 4410, 0x80 ), 1, 44100 ), 100 ), 0u );
	const std::vector<uint8_t> junk( 3000, 0x52 );
	EXPECT_EQ( Play( junk, 100 ), 0u );
	// The three refused plays above used up no handle number.
	EXPECT_EQ( Play( MonoTone( 0.5 ), 100 ), 1u ) << "the first handle is 1";
	EXPECT_EQ( Play( MonoTone( 0.5 ), 100 ), 2u );
	// A refused play sends no end notification, and the two accepted sounds have had no time to
	// end.
	EXPECT_TRUE( ended.empty() );
}

// The mix of a mono file at volume 1 and pan 0 is its samples on both sides.
TEST_F( StreamsTest, CapturedMixIsTheFileOnBothSides ) {
	// Noise does not repeat itself, so a block that is late, lost or played twice cannot match by
	// chance. The fixed seed keeps a failure repeatable.
	const std::vector<int16_t> samples = GenerateNoise( 0.5, 44100, 1, 0.7, 0.0, 4242 );
	const std::vector<uint8_t> file = BuildPcm16Wave( samples, 1, 44100 );
	ds::NullCapture( true );
	ASSERT_NE( Play( file, 50 ), 0u );
	// 20 ticks are 800 ms, enough for the half second; the loop leaves as soon as the end is
	// reported.
	for ( int i = 0; i < 20 && ended.empty(); i++ ) {
		Tick( 40 );
	}
	ASSERT_EQ( ended.size(), 1u );
	std::vector<int16_t> mix;
	ds::NullTakeCapture( mix );
	// The mix holds left and right values in turn, so 22050 mono samples need at least 44100
	// values.
	ASSERT_GE( mix.size(), samples.size() * 2 );
	for ( size_t i = 0; i < samples.size(); i++ ) {
		ASSERT_EQ( mix[2 * i], samples[i] ) << i;
		ASSERT_EQ( mix[2 * i + 1], samples[i] ) << i;
	}
	for ( size_t i = samples.size() * 2; i < mix.size(); i++ ) {
		ASSERT_EQ( mix[i], 0 ) << "silence follows the sound";
	}
}

// Sixteen busy mono voices: an equal priority is refused, a higher one takes the first of the lowest.
TEST_F( StreamsTest, StealByPriority ) {
	const std::vector<uint8_t> file = MonoTone( 1.0 );
	std::vector<uint32_t>	   handles;
	for ( int i = 0; i < 16; i++ ) {
		// The sounds loop, so no voice comes free by itself. Voice 7 alone has priority 40 and is
		// the one to be taken first.
		handles.push_back( Play( file, i == 7 ? 40 : 50, true ) );
		ASSERT_EQ( handles.back(), (uint32_t)i + 1 );
	}
	EXPECT_EQ( Play( file, 40 ), 0u );
	const uint32_t h = Play( file, 55 );
	ASSERT_NE( h, 0u );
	EXPECT_EQ( VoiceOf( h ), &Q_Sound::GetVoices()[7] ) << "the lowest priority goes first";
	EXPECT_EQ( ended, std::vector<uint32_t>{ 8 } );
	EXPECT_FALSE( Q_Sound::IsStreamActive( 8 ) );
	// With voice 7 now at 55, the lowest priority is 50, shared by the remaining fifteen; voice 0
	// is the first of them.
	const uint32_t h2 = Play( file, 60 );
	ASSERT_NE( h2, 0u );
	EXPECT_EQ( VoiceOf( h2 ), &Q_Sound::GetVoices()[0] ) << "ties go to the first in array order";
	EXPECT_EQ( ended, ( std::vector<uint32_t>{ 8, 1 } ) );
	// Priority 1 is enough because a stereo sound does not compete with the mono voices. Handles
	// 17 and 18 went to the two steals and the refused play took none, so this is 19.
	EXPECT_EQ( Play( BuildPcm16Wave( GenerateTone( 300, 0.3, 44100, 2, 0.3 ), 2, 44100 ), 1 ), 19u )
		<< "the stereo voices are apart";
}

TEST_F( StreamsTest, ShortSoundEndsAfterTheCursorPassesIt ) {
	const uint32_t h = Play( MonoTone( 0.1 ), 50 ); // 8820 bytes: the cursor passes them after 100 ms
	ASSERT_NE( h, 0u );
	Q_StreamingVoice *v = VoiceOf( h );
	EXPECT_EQ( v->written, 8820u );
	// The sound fills 0.1 * 44100 * 2 = 8820 bytes of the 32768 byte buffer, and the rest is
	// filled with silence in the same first pass.
	EXPECT_EQ( v->silence, 32768u - 8820u );
	EXPECT_TRUE( v->endOfData );
	EXPECT_FLOAT_EQ( Q_Sound::GetStreamLength( h ), 0.1f );
	// Two ticks reach 80 ms, inside the sound; the third reaches 120 ms and passes its end.
	Tick( 40 );
	Tick( 40 );
	EXPECT_TRUE( Q_Sound::IsStreamActive( h ) );
	EXPECT_NEAR( Q_Sound::GetStreamTime( h ), 0.08f, 0.001f );
	EXPECT_TRUE( ended.empty() );
	Tick( 40 );
	EXPECT_FALSE( Q_Sound::IsStreamActive( h ) );
	EXPECT_EQ( ended, std::vector<uint32_t>{ h } );
	EXPECT_EQ( v->state, Q_StreamingVoice::STATE_IDLE );
	// The channel of an idle voice stands at its start again, ready for the next sound.
	EXPECT_EQ( v->channel->GetWriteCursor(), 0u );
}

TEST_F( StreamsTest, LoopingSoundKeepsFillingWithoutSilence ) {
	// 0.05 s are 2205 samples or 4410 bytes, so a buffer of 32768 bytes holds the loop more than
	// seven times and one fill must wrap repeatedly.
	const std::vector<int16_t> samples = GenerateNoise( 0.05, 44100, 1, 0.5, 0.0, 17 );
	const std::vector<uint8_t> file = BuildPcm16Wave( samples, 1, 44100 );
	const uint32_t			   h = Play( file, 50, true );
	ASSERT_NE( h, 0u );
	// No time has passed since the play, so the capture still begins with the sound's first
	// sample.
	ds::NullCapture( true );
	for ( int i = 0; i < 30; i++ ) {
		Tick( 40 );
	}
	const Q_StreamingVoice *v = VoiceOf( h );
	ASSERT_NE( v, nullptr );
	EXPECT_EQ( v->silence, 0u );
	EXPECT_GE( v->written, v->played );
	// The stream time is the place within the sound, not the 1.2 s played in all.
	EXPECT_LT( Q_Sound::GetStreamTime( h ), 0.05f );
	std::vector<int16_t> mix;
	ds::NullTakeCapture( mix );
	ASSERT_GE( mix.size(), 2u * 44100u );
	// The captured frames repeat the sound without a gap.
	for ( size_t i = 0; i < 44100; i++ ) {
		ASSERT_EQ( mix[2 * i], samples[i % samples.size()] ) << i;
	}
}

TEST_F( StreamsTest, StopWithAFadeAndOnAPausedVoice ) {
	const std::vector<uint8_t> file = MonoTone( 1.0 );
	const uint32_t			   h = Play( file, 50, true );
	Q_Sound::StopStream( h, 1.0f );
	Q_StreamingVoice *v = VoiceOf( h );
	ASSERT_EQ( v->state, Q_StreamingVoice::STATE_STOPPING );
	Q_Sound::StopStream( h, 0.0f );
	EXPECT_EQ( v->state, Q_StreamingVoice::STATE_STOPPING ) << "a stop while stopping is ignored";
	for ( int i = 0; i < 13; i++ ) {
		Tick( 40 );
	}
	// 13 ticks are 520 ms of a one second fade from 1, which leaves 0.48.
	EXPECT_NEAR( v->volume, 0.48f, 0.001f );
	EXPECT_EQ( ChannelVolume( v ), Q_Sound::VolumeToDecibels( v->volume ) );
	// Twelve more ticks make exactly 1000 ms. The fade ends only once its length is exceeded, so
	// it takes one further tick.
	for ( int i = 13; i < 25; i++ ) {
		Tick( 40 );
	}
	EXPECT_EQ( v->state, Q_StreamingVoice::STATE_STOPPING ) << "at exactly the fade's length it still fades";
	EXPECT_TRUE( ended.empty() );
	Tick( 40 );
	EXPECT_EQ( v->state, Q_StreamingVoice::STATE_IDLE );
	EXPECT_EQ( ended, std::vector<uint32_t>{ h } );

	const uint32_t p = Play( file, 50, true );
	Q_Sound::PauseStream( p, 0.0f );
	EXPECT_TRUE( Q_Sound::IsStreamPaused( p ) );
	Q_Sound::StopStream( p, 1.0f );
	EXPECT_FALSE( Q_Sound::IsStreamActive( p ) ) << "a paused voice stops at once";
	EXPECT_EQ( ended, ( std::vector<uint32_t>{ h, p } ) );
}

TEST_F( StreamsTest, VolumeFadesFadeInAndMute ) {
	const std::vector<uint8_t> file = MonoTone( 1.0 );
	const uint32_t			   h = Play( file, 50, true, 0.4f );
	Q_StreamingVoice		  *v = VoiceOf( h );
	// The fade in starts from silence: a DirectSound volume is in hundredths of a decibel and
	// -10000 is its lowest value.
	EXPECT_EQ( ChannelVolume( v ), -10000 );
	// 200 of the 400 ms give half the volume; the next 240 ms pass the end of the fade.
	Tick( 200 );
	EXPECT_NEAR( v->volume, 0.5f, 0.001f );
	Tick( 240 );
	EXPECT_FLOAT_EQ( v->volume, 1.0f );
	EXPECT_EQ( v->fadeType, Q_StreamingVoice::FADE_NONE );

	Q_Sound::SetStreamVolume( h, 0.2f, 0.5f );
	Tick( 40 );
	// A volume set without a fade does not cut a running fade short. The fade keeps going and ends
	// at the new 0.8 instead of 0.2.
	Q_Sound::SetStreamVolume( h, 0.8f, 0.0f );
	EXPECT_EQ( v->fadeType, Q_StreamingVoice::FADE_VOLUME ) << "the fade goes on";
	Tick( 200 );
	Tick( 300 );
	EXPECT_FLOAT_EQ( v->volume, 0.8f );

	Q_Sound::MuteMaster( true );
	EXPECT_EQ( ChannelVolume( v ), -10000 );
	Q_Sound::SetMasterVolume( 0.5f, 0.0f );
	EXPECT_EQ( ChannelVolume( v ), -10000 ) << "muted: only the saved master changes";
	EXPECT_FLOAT_EQ( Q_Sound::GetMasterVolume(), 0.5f );
	const uint32_t later = Play( file, 50, true );
	EXPECT_EQ( ChannelVolume( VoiceOf( later ) ), -10000 ) << "a voice started while muted is silent";
	Q_Sound::MuteMaster( false );
	// The unmute applies the master saved meanwhile: 0.8 * 0.5 = 0.4. The voice started while
	// muted has volume 1 and so comes to 0.5.
	EXPECT_EQ( ChannelVolume( v ), Q_Sound::VolumeToDecibels( 0.4f ) );
	EXPECT_EQ( ChannelVolume( VoiceOf( later ) ), -1200 );
}

// A resume returns to the volume the voice had when its pause began, with or without a fade.
TEST_F( StreamsTest, ResumeReturnsToThePauseVolume ) {
	const std::vector<uint8_t> file = MonoTone( 1.0 );
	struct Case {
		float pauseFade;
		float setDuringPause; // < 0: none
		float resumeFade;
		float expected;
	};
	// The first three rows return to the 0.3 set before the pause; in the last two a volume set
	// during the pause takes its place.
	const Case cases[] = {
		{ 0.5f, -1.0f, 0.5f, 0.3f },
		{ 0.5f, -1.0f, 0.0f, 0.3f },
		{ 0.0f, -1.0f, 0.0f, 0.3f },
		{ 0.0f, 0.6f, 0.5f, 0.6f },
		{ 0.5f, 0.7f, 0.0f, 0.7f },
	};
	for ( const Case &c : cases ) {
		const uint32_t	  h = Play( file, 50, true );
		Q_StreamingVoice *v = VoiceOf( h );
		// Differs from the starting volume of 1, so a resume that simply went to full volume would
		// show.
		Q_Sound::SetStreamVolume( h, 0.3f, 0.0f );
		Q_Sound::PauseStream( h, c.pauseFade );
		// 15 ticks are 600 ms and outlast the longest fade of 0.5 s, here and after the resume.
		for ( int i = 0; i < 15; i++ ) {
			Tick( 40 );
		}
		ASSERT_TRUE( Q_Sound::IsStreamPaused( h ) );
		if ( c.setDuringPause >= 0.0f ) {
			Q_Sound::SetStreamVolume( h, c.setDuringPause, 0.0f );
		}
		Q_Sound::ResumeStream( h, c.resumeFade );
		EXPECT_FALSE( Q_Sound::IsStreamPaused( h ) );
		for ( int i = 0; i < 15; i++ ) {
			Tick( 40 );
		}
		EXPECT_FLOAT_EQ( v->volume, c.expected ) << c.pauseFade << " " << c.setDuringPause << " " << c.resumeFade;
		EXPECT_EQ( ChannelVolume( v ), Q_Sound::VolumeToDecibels( c.expected ) );
		Q_Sound::StopStream( h, 0.0f );
	}
}

// End notifications run on the stopping thread after the streams lock is released, in stop order,
// so a callback may take a lock whose holder calls into the streams, or play the next sound.
TEST_F( StreamsTest, EndNotificationsRunOutsideTheLock ) {
	// Static because the callbacks below capture nothing and can reach only names with static
	// storage.
	static std::mutex		 musicLock;
	static std::atomic<bool> inCallback;
	static std::thread::id	 callbackThread;
	inCallback = false;
	const std::vector<uint8_t> file = MonoTone( 0.05 );
	Q_SoundParams			   p = Request( 50 );
	auto					   takesMusicLock = []( uint32_t, uintptr_t ) {
		  callbackThread = std::this_thread::get_id();
		  // Must be set before the lock is taken: the test thread holds musicLock until it sees
		  // this flag, so the other order would leave both waiting for ever.
		  inCallback = true;
		  std::lock_guard<std::mutex> guard( musicLock );
	};
	const uint32_t h = Q_Sound::PlayStream( p, file.data(), (uint32_t)file.size(), takesMusicLock, 0, 0.0f, 0.0f );
	ASSERT_NE( h, 0u );
	// The clock passes the whole sound without a service pass, so the thread started below is the
	// one to find the end and deliver the notification.
	win::AdvanceVirtualClock( 200000000 );
	std::thread timer;
	{
		std::lock_guard<std::mutex> guard( musicLock );
		timer = std::thread( [] { Q_Sound::ServiceStreams(); } );
		while ( !inCallback ) {
			std::this_thread::yield();
		}
		// The service thread waits for the music lock: the streams must be free.
		EXPECT_FALSE( Q_Sound::IsStreamActive( h ) );
		EXPECT_EQ( Q_Sound::GetVoiceCount(), 24u );
	}
	// Must follow the block above, whose end releases musicLock; a join inside it would never
	// return.
	timer.join();
	EXPECT_NE( callbackThread, std::this_thread::get_id() ) << "delivered on the thread that stopped the voice";

	// A callback that plays the next sound from inside.
	static StreamFixture	   *self;
	static std::vector<uint8_t> next;
	static uint32_t				nextHandle;
	self = this;
	next = MonoTone( 0.2 );
	nextHandle = 0;
	auto playsNext = []( uint32_t, uintptr_t ) {
		nextHandle = self->Play( next, 50 );
	};
	Q_SoundParams  q = Request( 50 );
	const uint32_t first = Q_Sound::PlayStream( q, file.data(), (uint32_t)file.size(), playsNext, 0, 0.0f, 0.0f );
	// The notification is delivered before StopStream returns, so nextHandle can be read straight
	// after.
	Q_Sound::StopStream( first, 0.0f );
	EXPECT_NE( nextHandle, 0u );
	EXPECT_TRUE( Q_Sound::IsStreamActive( nextHandle ) );

	// Stopping everything notifies in voice order.
	ended.clear();
	const uint32_t a = Play( file, 50, true );
	const uint32_t b = Play( file, 50, true );
	Q_Sound::StopStreams();
	// No time has passed since the callback played its sound, so that sound is still active, and
	// its voice lies before those of a and b.
	EXPECT_EQ( ended, ( std::vector<uint32_t>{ nextHandle, a, b } ) );
}

TEST_F( StreamsTest, SeekStartAndLengths ) {
	const std::vector<uint8_t> file = MonoTone( 1.0 );
	const uint32_t			   h = Play( file, 50, false, 0.0f, 0.5f );
	Tick( 40 );
	// Started at 0.5 s into the file, plus one tick of 40 ms.
	EXPECT_NEAR( Q_Sound::GetStreamTime( h ), 0.54f, 0.001f );
	EXPECT_FLOAT_EQ( Q_Sound::GetSoundLength( file.data(), (uint32_t)file.size() ), 1.0f );
	const std::vector<uint8_t> junk( 100, 1 );
	EXPECT_EQ( Q_Sound::GetSoundLength( junk.data(), 100 ), 0.0f );
	EXPECT_EQ( Q_Sound::GetStreamLength( 999 ), 0.0f );
	EXPECT_FLOAT_EQ( Q_Sound::GetStreamBaseVolume( h ), 1.0f );
}

// A looping wave without data bytes is refused rather than looping on nothing.
TEST_F( StreamsTest, EmptyDataIsRefused ) {
	WaveDescription			   d;
	const std::vector<uint8_t> empty = BuildWave( d, {} );
	EXPECT_EQ( Play( empty, 50, true ), 0u );
	// The first wave has a data chunk of no bytes; this one has no data chunk, and is refused
	// without looping too.
	d.hasData = false;
	EXPECT_EQ( Play( BuildWave( d, {} ), 50, false ), 0u );
	EXPECT_TRUE( ended.empty() );
}

// A voice whose channel could not be created is never chosen.
TEST_F( SoundDeviceFixture, VoiceWithoutABufferIsNeverChosen ) {
	// Armed before Init and StartStreams so that the first channel fails, the one that voice 0
	// would own.
	ds::NullFailCall( ds::NULL_CALL_CREATE_BUFFER, ds::DSERR_OUTOFMEMORY, 1 );
	const Q_SoundInitParams params = GameInitParams();
	ASSERT_TRUE( Q_Sound::Init( params ) );
	ASSERT_TRUE( Q_Sound::StartStreams( params ) );
	const std::vector<uint8_t> file = BuildPcm16Wave( GenerateTone( 200, 1.0, 44100, 1, 0.3 ), 1, 44100 );
	uint32_t				   played = 0;
	for ( int i = 0; i < 16; i++ ) {
		Q_SoundParams p;
		p.priority = 50;
		p.volume = 1.0f;
		played += Q_Sound::PlayStream( p, file.data(), (uint32_t)file.size(), nullptr, 0, 0.0f, 0.0f ) != 0 ? 1 : 0;
	}
	// Sixteen plays of equal priority meet fifteen usable voices, so the last can neither find a
	// free voice nor steal one.
	EXPECT_EQ( played, 15u );
	EXPECT_EQ( Q_Sound::GetVoices()[0].state, Q_StreamingVoice::STATE_IDLE );
	EXPECT_EQ( Q_Sound::GetVoices()[1].handle, 1u );
	Q_SoundParams high;
	high.priority = 90;
	// Voice 0 is idle but has no channel, so the higher priority must take a voice that is
	// playing.
	EXPECT_NE( Q_Sound::PlayStream( high, file.data(), (uint32_t)file.size(), nullptr, 0, 0.0f, 0.0f ), 0u );
	EXPECT_EQ( Q_Sound::GetVoices()[0].state, Q_StreamingVoice::STATE_IDLE );
	Q_Sound::ServiceStreams();
	Q_Sound::SetMasterVolume( 0.5f, 0.0f );
	EXPECT_EQ( Boxes(), 1u ) << "only the failed creation";
}

TEST_F( SoundDeviceFixture, StreamsNeedTheDeviceAndDoNothingWhileStopped ) {
	const Q_SoundInitParams params = GameInitParams();
	EXPECT_FALSE( Q_Sound::StartStreams( params ) );
	ASSERT_TRUE( Q_Sound::Init( params ) );
	// A start refused for its timer period leaves the streams stopped, and the calls below rely on
	// that.
	Q_SoundInitParams zero = params;
	zero.timerPeriod = 0;
	EXPECT_FALSE( Q_Sound::StartStreams( zero ) );
	const std::vector<uint8_t> file = BuildPcm16Wave( GenerateTone( 200, 0.1, 44100, 1, 0.3 ), 1, 44100 );
	Q_SoundParams			   p;
	EXPECT_EQ( Q_Sound::PlayStream( p, file.data(), (uint32_t)file.size(), nullptr, 0, 0.0f, 0.0f ), 0u );
	EXPECT_EQ( Q_Sound::GetSoundLength( file.data(), (uint32_t)file.size() ), 0.0f );
	EXPECT_EQ( Q_Sound::GetMasterVolume(), 0.0f );
	ASSERT_TRUE( Q_Sound::StartStreams( params ) );
	// A second start while the streams run is refused; they have to be stopped first.
	EXPECT_FALSE( Q_Sound::StartStreams( params ) );
	Q_Sound::StopStreams();
	EXPECT_EQ( Q_Sound::GetFreeChannels().GetCount(), 24u ) << "the channels go back for the next start";
	ASSERT_TRUE( Q_Sound::StartStreams( params ) );
	// Channels come back in the same order, so voice i owns channel i after a restart as well.
	EXPECT_EQ( Q_Sound::GetVoices()[23].channel, &Q_Sound::GetChannels()[23] );
}

// The service timer runs the passes by itself when the tests do not.
TEST_F( SoundDeviceFixture, TimerServesTheVoices ) {
	win::UseRealClock();
	// Both switches are made before Init, so the service timer runs on real time from the start.
	Q_Sound::SetManualService( false );
	const Q_SoundInitParams params = GameInitParams();
	ASSERT_TRUE( Q_Sound::Init( params ) );
	ASSERT_TRUE( Q_Sound::StartStreams( params ) );
	// Atomic because the timer's thread counts while this one polls, and static because the
	// callback captures nothing.
	static std::atomic<int> ends;
	ends = 0;
	const std::vector<uint8_t> file = BuildPcm16Wave( GenerateTone( 200, 0.05, 44100, 1, 0.3 ), 1, 44100 );
	Q_SoundParams			   p;
	p.priority = 50;
	const uint32_t h =
		Q_Sound::PlayStream(
			p, file.data(), (uint32_t)file.size(), []( uint32_t, uintptr_t ) { ends++; }, 0, 0.0f, 0.0f );
	ASSERT_NE( h, 0u );
	// Waits up to 3 s for a sound of 0.05 s, to allow for a slow machine, and leaves at the first
	// end.
	for ( int i = 0; i < 300 && ends == 0; i++ ) {
		std::this_thread::sleep_for( std::chrono::milliseconds( 10 ) );
	}
	EXPECT_EQ( ends, 1 );
	Q_Sound::StopStreams();
}

} // namespace
