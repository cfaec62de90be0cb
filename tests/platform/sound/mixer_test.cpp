/*
 * Checks the software mixer of the null sound device sample by sample. A test fills buffers, turns
 * capture on, starts playback and moves the virtual clock; a later call on a buffer then produces
 * the mix up to that time, which is taken out as interleaved left and right 16-bit samples at
 * 44100 Hz. Since no real time passes, cursor positions and sample counts can be compared exactly.
 * The remaining tests cover locking, lost buffers, injected failures and the checks made when a
 * buffer is created.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "SoundTestSupport.h"

namespace {

using MixerTest = NullDeviceFixture;

// A mono buffer at full volume and centre pan is heard unchanged on both sides.
TEST_F( MixerTest, MonoAtFullVolumeIsItsSamplesOnBothSides ) {
	std::vector<int16_t> samples( 4410 );
	for ( size_t i = 0; i < samples.size(); i++ ) {
		// 7919 is odd, so the 4410 values are all different and a mix shifted by even one frame
		// fails. The first two are -32768 and -24849.
		samples[i] = (int16_t)( ( i * 7919 ) % 65536 - 32768 );
	}
	ds::IDirectSoundBuffer *b = MakeBuffer( 1, 44100, 16, (uint32_t)samples.size() * 2 );
	Fill( b, samples.data(), (uint32_t)samples.size() * 2 );
	// Capture has to be on before the clock moves, or the first frames would not be recorded.
	ds::NullCapture( true );
	ASSERT_EQ( b->Play( 0, 0, 0 ), ds::DS_OK );
	// The 100 extra frames carry the clock past the end of the buffer, so that both the stop and
	// the silence after it can be seen.
	AdvanceFrames( samples.size() + 100 );
	ds::DWORD status = 0;
	b->GetStatus( &status );
	EXPECT_EQ( status & ds::DSBSTATUS_PLAYING, 0u ) << "a buffer that does not loop stops at its end";
	std::vector<int16_t> mix;
	ds::NullTakeCapture( mix );
	ASSERT_GE( mix.size(), samples.size() * 2 );
	for ( size_t i = 0; i < samples.size(); i++ ) {
		ASSERT_EQ( mix[2 * i], samples[i] ) << i;
		ASSERT_EQ( mix[2 * i + 1], samples[i] ) << i;
	}
	// The first left sample after the end: the mix goes on, but with silence.
	EXPECT_EQ( mix[samples.size() * 2], 0 );
	b->Release();
}

// Formats: 8-bit centred on 0x80, stereo sides kept apart, lower rates held per output frame.
TEST_F( MixerTest, FormatsAndRatesAreSteppedTo44100 ) {
	struct Case {
		uint16_t channels;
		uint32_t rate;
		uint16_t bits;
		uint32_t hold; // output frames per source frame
	};
	const Case cases[] = { { 1, 11025, 16, 4 }, { 1, 22050, 8, 2 }, { 2, 44100, 16, 1 }, { 2, 22050, 8, 2 } };
	for ( const Case &c : cases ) {
		const uint32_t		 frames = 64;
		const uint32_t		 block = c.channels * c.bits / 8u;
		std::vector<uint8_t> bytes( frames * block );
		std::vector<int16_t> expectL( frames ), expectR( frames );
		for ( uint32_t i = 0; i < frames; i++ ) {
			for ( uint16_t ch = 0; ch < c.channels; ch++ ) {
				// Runs from -9000 to at most 14900, so both signs occur, nothing overflows, and
				// the second channel is always 5000 above the first.
				const int32_t v = ( (int32_t)i * 300 + ch * 5000 ) - 9000;
				if ( c.bits == 8 ) {
					// Eight bits keep only the high byte: -9000 becomes -36, stored as 92, and is
					// expected back as ( 92 - 128 ) * 256 = -9216.
					const uint8_t u = (uint8_t)( ( v >> 8 ) + 128 );
					bytes[i * block + ch] = u;
					( ch == 0 ? expectL : expectR )[i] = (int16_t)( ( u - 128 ) << 8 );
				} else {
					const int16_t s = (int16_t)v;
					memcpy( &bytes[i * block + ch * 2], &s, 2 );
					( ch == 0 ? expectL : expectR )[i] = s;
				}
			}
			if ( c.channels == 1 ) {
				expectR[i] = expectL[i];
			}
		}
		ds::IDirectSoundBuffer *b = MakeBuffer( c.channels, c.rate, c.bits, (uint32_t)bytes.size() );
		Fill( b, bytes.data(), (uint32_t)bytes.size() );
		ds::NullCapture( true );
		b->Play( 0, 0, 0 );
		AdvanceFrames( frames * c.hold );
		Settle( b );
		std::vector<int16_t> mix;
		ds::NullTakeCapture( mix );
		ASSERT_GE( mix.size(), frames * c.hold * 2 ) << c.rate;
		for ( uint32_t o = 0; o < frames * c.hold; o++ ) {
			// Dividing by the hold repeats source frames: at 11025 Hz output frames 0 to 3 all
			// carry source frame 0. Interpolation between frames would fail here.
			ASSERT_EQ( mix[2 * o], expectL[o / c.hold] ) << c.rate << " frame " << o;
			ASSERT_EQ( mix[2 * o + 1], expectR[o / c.hold] ) << c.rate << " frame " << o;
		}
		b->Release();
	}
}

// Gain is 10^(volume/2000); pan lowers one side; the sum of buffers is clipped.
TEST_F( MixerTest, VolumePanAndClipping ) {
	struct Case {
		ds::LONG volume;
		ds::LONG pan;
		int16_t	 sample;
		int		 copies;
		int		 left;
		int		 right;
	};
	// Volume and pan are in hundredths of a decibel: -2000 is a gain of 0.1, so 10000 becomes
	// 1000. A negative pan lowers the right side, a positive one the left. At 10000 the gain is
	// 0.00001 and the sample rounds to nothing. Two copies of 20000 add up to 40000 and stop at
	// 32767.
	const Case cases[] = {
		{ -2000, 0, 10000, 1, 1000, 1000 },
		{ 0, -2000, 10000, 1, 10000, 1000 },
		{ 0, 2000, 10000, 1, 1000, 10000 },
		{ 0, 10000, 10000, 1, 0, 10000 },
		{ -10000, 0, 30000, 1, 0, 0 },
		{ 0, 0, 20000, 2, 32767, 32767 },
		{ 0, 0, -20000, 2, -32768, -32768 },
	};
	for ( const Case &c : cases ) {
		std::vector<int16_t>				  samples( 256, c.sample );
		std::vector<ds::IDirectSoundBuffer *> buffers;
		for ( int i = 0; i < c.copies; i++ ) {
			ds::IDirectSoundBuffer *b = MakeBuffer( 1, 44100, 16, 512 );
			Fill( b, samples.data(), 512 );
			ASSERT_EQ( b->SetVolume( c.volume ), ds::DS_OK );
			ASSERT_EQ( b->SetPan( c.pan ), ds::DS_OK );
			buffers.push_back( b );
		}
		ds::NullCapture( true );
		// All copies start before the clock moves, so their samples fall on the same output frames
		// and really add up.
		for ( ds::IDirectSoundBuffer *b : buffers ) {
			b->Play( 0, 0, ds::DSBPLAY_LOOPING );
		}
		AdvanceFrames( 16 );
		Settle( buffers[0] );
		std::vector<int16_t> mix;
		ds::NullTakeCapture( mix );
		ASSERT_GE( mix.size(), 2u );
		// One unit of tolerance leaves room for rounding in the gain.
		EXPECT_NEAR( mix[0], c.left, 1 ) << c.volume << " " << c.pan;
		EXPECT_NEAR( mix[1], c.right, 1 ) << c.volume << " " << c.pan;
		for ( ds::IDirectSoundBuffer *b : buffers ) {
			b->Release();
		}
	}
}

// The play cursor moves with the clock, wraps when looping, and a two-part lock splits at the end.
TEST_F( MixerTest, CursorFollowsTheClockAndLocksWrap ) {
	ds::IDirectSoundBuffer *b = MakeBuffer( 2, 44100, 16, 32768 );
	// Starts at 1 so that the zero below must have been written by the call.
	ds::DWORD				play = 1;
	b->GetCurrentPosition( &play, nullptr );
	EXPECT_EQ( play, 0u );
	b->Play( 0, 0, ds::DSBPLAY_LOOPING );
	AdvanceFrames( 1764 );
	b->GetCurrentPosition( &play, nullptr );
	// A stereo 16-bit frame is 4 bytes, so 1764 frames put the cursor at byte 7056.
	EXPECT_EQ( play, 1764u * 4 );
	// 8192 frames are exactly one turn of the 32768-byte buffer, so the cursor comes back to 7056.
	AdvanceFrames( 8192 );
	b->GetCurrentPosition( &play, nullptr );
	EXPECT_EQ( play, ( 1764u + 8192u ) * 4 % 32768 );
	b->Stop();
	AdvanceFrames( 1000 );
	ds::DWORD stopped = 0;
	b->GetCurrentPosition( &stopped, nullptr );
	EXPECT_EQ( stopped, play );

	void	 *p1 = nullptr;
	void	 *p2 = nullptr;
	ds::DWORD s1 = 0, s2 = 0;
	// Byte 32000 is 768 short of the end; the other 232 bytes come from the start of the buffer
	// through the second pointer.
	ASSERT_EQ( b->Lock( 32768 - 768, 1000, &p1, &s1, &p2, &s2, 0 ), ds::DS_OK );
	EXPECT_EQ( s1, 768u );
	EXPECT_EQ( s2, 232u );
	EXPECT_NE( p2, nullptr );
	EXPECT_EQ( b->Unlock( p1, s1, p2, s2 ), ds::DS_OK );
	// An offset equal to the size is already outside, and a length may not exceed the buffer, here
	// by one frame.
	EXPECT_EQ( b->Lock( 32768, 4, &p1, &s1, &p2, &s2, 0 ), ds::DSERR_INVALIDPARAM );
	EXPECT_EQ( b->Lock( 0, 32772, &p1, &s1, &p2, &s2, 0 ), ds::DSERR_INVALIDPARAM );
	b->Release();
}

// Lost buffers refuse Play and Lock until restored; injected failures fail the chosen calls only.
TEST_F( MixerTest, LostBuffersAndInjectedFailures ) {
	ds::IDirectSoundBuffer *b = MakeBuffer( 1, 44100, 16, 1024 );
	ds::NullLoseBuffers();
	void	 *p1 = nullptr;
	ds::DWORD s1 = 0;
	EXPECT_EQ( b->Play( 0, 0, ds::DSBPLAY_LOOPING ), ds::DSERR_BUFFERLOST );
	EXPECT_EQ( b->Lock( 0, 4, &p1, &s1, nullptr, nullptr, 0 ), ds::DSERR_BUFFERLOST );
	ds::DWORD status = 0;
	b->GetStatus( &status );
	EXPECT_NE( status & ds::DSBSTATUS_BUFFERLOST, 0u );
	EXPECT_EQ( b->Restore(), ds::DS_OK );
	EXPECT_EQ( b->Play( 0, 0, ds::DSBPLAY_LOOPING ), ds::DS_OK );

	// The last two arguments let one call pass and then fail one, so only the second of the three
	// calls fails. The failed call is counted as well.
	ds::NullFailCall( ds::NULL_CALL_SET_VOLUME, ds::DSERR_GENERIC, 1, 1 );
	EXPECT_EQ( b->SetVolume( -100 ), ds::DS_OK );
	EXPECT_EQ( b->SetVolume( -100 ), ds::DSERR_GENERIC );
	EXPECT_EQ( b->SetVolume( -100 ), ds::DS_OK );
	EXPECT_EQ( ds::NullCallCount( ds::NULL_CALL_SET_VOLUME ), 3u );
	b->Release();
}

// Three refusals in turn: a 48000 Hz rate, a size of 1022 bytes that is no multiple of the 4-byte
// frame, and a structure size of 32. The buffer pointer stays null through all of them.
TEST_F( MixerTest, BufferCreationChecksTheDescription ) {
	ds::WAVEFORMATEX f = { ds::WAVE_FORMAT_PCM, 1, 48000, 96000, 2, 16, 0 };
	ds::DSBUFFERDESC desc = {};
	desc.dwSize = 36;
	desc.dwBufferBytes = 1024;
	desc.lpwfxFormat = &f;
	ds::IDirectSoundBuffer *b = nullptr;
	EXPECT_EQ( sound->CreateSoundBuffer( &desc, &b, nullptr ), ds::DSERR_BADFORMAT );
	f = { ds::WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0 };
	desc.dwBufferBytes = 1022;
	EXPECT_EQ( sound->CreateSoundBuffer( &desc, &b, nullptr ), ds::DSERR_INVALIDPARAM );
	desc.dwSize = 32;
	// Back to a valid length, so that only the structure size is wrong.
	desc.dwBufferBytes = 1024;
	EXPECT_EQ( sound->CreateSoundBuffer( &desc, &b, nullptr ), ds::DSERR_INVALIDPARAM );
	EXPECT_EQ( b, nullptr );
	EXPECT_STREQ( ds::GetResultName( ds::DSERR_BUFFERLOST ), "DSERR_BUFFERLOST" );
	EXPECT_STREQ( ds::GetResultName( 0x1234 ), "Unknown" );
}

} // namespace
