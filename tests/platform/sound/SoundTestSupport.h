#pragma once
// Null devices on the virtual clock for the sound layer's tests.

#include <gtest/gtest.h>

#include "platform/sound/DirectSound.h"
#include "platform/win/Clock.h"

class NullDeviceFixture : public testing::Test {
protected:
	void SetUp() override {
		ds::NullReset();
		win::UseVirtualClock( 1000000000 );
		ASSERT_EQ( ds::CreateDevice( ds::BACKEND_NULL, &sound ), ds::DS_OK );
		ASSERT_EQ( sound->SetCooperativeLevel( reinterpret_cast<ds::HWND>( this ), ds::DSSCL_PRIORITY ), ds::DS_OK );
	}
	void TearDown() override {
		sound->Release();
		ds::NullReset();
		win::UseRealClock();
	}
	// A secondary buffer of the format with volume and pan control.
	ds::IDirectSoundBuffer *MakeBuffer( uint16_t channels, uint32_t rate, uint16_t bits, uint32_t bytes ) {
		ds::WAVEFORMATEX f = { ds::WAVE_FORMAT_PCM, channels, rate, 0, (uint16_t)( channels * bits / 8 ), bits, 0 };
		f.nAvgBytesPerSec = rate * f.nBlockAlign;
		ds::DSBUFFERDESC desc = {};
		desc.dwSize = 36;
		desc.dwFlags = ds::DSBCAPS_CTRLVOLUME | ds::DSBCAPS_CTRLPAN | ds::DSBCAPS_GETCURRENTPOSITION2;
		desc.dwBufferBytes = bytes;
		desc.lpwfxFormat = &f;
		ds::IDirectSoundBuffer *b = nullptr;
		EXPECT_EQ( sound->CreateSoundBuffer( &desc, &b, nullptr ), ds::DS_OK );
		return b;
	}
	static void Fill( ds::IDirectSoundBuffer *b, const void *bytes, uint32_t size ) {
		void	 *p1 = nullptr;
		void	 *p2 = nullptr;
		ds::DWORD s1 = 0, s2 = 0;
		ASSERT_EQ( b->Lock( 0, size, &p1, &s1, &p2, &s2, 0 ), ds::DS_OK );
		memcpy( p1, bytes, s1 );
		ASSERT_EQ( b->Unlock( p1, s1, p2, s2 ), ds::DS_OK );
	}
	// Advances the clock by whole output frames.
	static void AdvanceFrames( uint64_t frames ) {
		win::AdvanceVirtualClock( (int64_t)( frames * 1000000000ull / ds::OUTPUT_RATE ) + 1 );
	}
	// The null device mixes when a buffer is next called: any call brings the mix up to the clock.
	static void Settle( ds::IDirectSoundBuffer *b ) {
		ds::DWORD status = 0;
		b->GetStatus( &status );
	}
	ds::IDirectSound8 *sound = nullptr;
};
