/*
 * Runs the sound engine without a real device, clock or service timer, so that a test decides when
 * time passes and when streams are served. The device fixture selects the null backend and
 * restores the defaults afterwards; the stream fixture starts the engine and its streams on top.
 * Play passes the fixture itself as user data, and OnEnd uses it to record the handles of ended
 * streams in order.
 */
#pragma once
// The sound engine on the null backend and the virtual clock, served by the tests themselves.

#include <gtest/gtest.h>

#include <vector>

#include "audio/engine/Q_Sound.h"
#include "audio/engine/Q_SoundChannel.h"
#include "audio/engine/Q_StreamingVoice.h"
#include "platform/sound/DirectSound.h"
#include "platform/win/Clock.h"
#include "tools/AdpcmEncoder.h"
#include "tools/WaveGenerators.h"
#include "tools/WaveWriter.h"

// Entry i of both arrays describes group i, so the arrays and groupCount must change together.
// They are namespace constants because the parameters hold pointers to them.
inline const uint32_t GAME_GROUP_FLAGS[2] = { 0x241, 0x242 };
inline const uint32_t GAME_GROUP_SIZES[2] = { 16, 8 };

inline Q_SoundInitParams GameInitParams() {
	Q_SoundInitParams p = {};
	p.window = reinterpret_cast<win::HWND>( 0x1000 );
	p.timerPeriod = 40;
	p.timerResolution = 5;
	p.groupCount = 2;
	p.groupFlags = GAME_GROUP_FLAGS;
	p.groupSizes = GAME_GROUP_SIZES;
	p.globalFocus = 0;
	return p;
}

// The device alone (no streams); tests start what they need.
class SoundDeviceFixture : public testing::Test {
protected:
	void SetUp() override {
		ds::NullReset();
		ds::SetDefaultBackend( ds::BACKEND_NULL );
		// The clock counts nanoseconds and starts at 5 seconds.
		win::UseVirtualClock( 5000000000ll );
		Q_Sound::SetManualService( true );
		// The engine's report count runs on across tests, so Boxes subtracts the value found here.
		boxesBefore = Q_Sound::GetErrorReportCount();
	}
	void TearDown() override {
		Q_Sound::StopStreams();
		Q_Sound::Kill();
		Q_Sound::SetManualService( false );
		ds::SetDefaultBackend( ds::BACKEND_SDL );
		ds::NullReset();
		win::UseRealClock();
	}
	uint32_t Boxes() const { return Q_Sound::GetErrorReportCount() - boxesBefore; }
	uint32_t boxesBefore = 0;
};

// Device and streams with the game's groups.
class StreamFixture : public SoundDeviceFixture {
protected:
	void SetUp() override {
		SoundDeviceFixture::SetUp();
		const Q_SoundInitParams p = GameInitParams();
		ASSERT_TRUE( Q_Sound::Init( p ) );
		ASSERT_TRUE( Q_Sound::StartStreams( p ) );
		ended.clear();
	}
	// Moves the clock and runs one service pass.
	static void Tick( uint32_t milliseconds ) {
		// One pass runs however far the clock moves: Tick( 1000 ) is a single late service, not 25
		// passes of 40 ms.
		win::AdvanceVirtualClock( (int64_t)milliseconds * 1000000 );
		Q_Sound::ServiceStreams();
	}
	static Q_SoundParams Request( int32_t priority, bool loop = false ) {
		Q_SoundParams p;
		p.priority = priority;
		p.loop = loop ? 1 : 0;
		p.volume = 1.0f;
		p.baseVolume = 1.0f;
		return p;
	}

public:
	uint32_t Play( const std::vector<uint8_t> &file, int32_t priority, bool loop = false, float fadeIn = 0.0f,
				   float start = 0.0f ) {
		Q_SoundParams p = Request( priority, loop );
		return Q_Sound::PlayStream( p, file.data(), (uint32_t)file.size(), OnEnd, reinterpret_cast<uintptr_t>( this ),
									fadeIn, start );
	}

protected:
	static void OnEnd( uint32_t handle, uintptr_t user ) {
		reinterpret_cast<StreamFixture *>( user )->ended.push_back( handle );
	}
	// Gives null when no voice holds the handle, so callers check before they dereference.
	static Q_StreamingVoice *VoiceOf( uint32_t handle ) {
		for ( uint32_t i = 0; i < Q_Sound::GetVoiceCount(); i++ ) {
			if ( Q_Sound::GetVoices()[i].handle == handle ) {
				return &Q_Sound::GetVoices()[i];
			}
		}
		return nullptr;
	}
	// DirectSound volumes are hundredths of a decibel: 0 is full volume and quieter values are
	// negative.
	static int32_t ChannelVolume( const Q_StreamingVoice *v ) {
		ds::LONG volume = 0;
		v->channel->GetBuffer()->GetVolume( &volume );
		return volume;
	}
	static std::vector<uint8_t> MonoTone( double seconds, uint32_t rate = 44100 ) {
		return BuildPcm16Wave( GenerateTone( 440.0, seconds, rate, 1, 0.5 ), 1, rate );
	}
	std::vector<uint32_t> ended;
};
