/*
 * Times the mixing of buffers, the servicing of playing voices and the decoding of ADPCM and Ogg
 * Vorbis, all from generated waves held in memory. The device work runs on the null backend. The
 * service benchmark also counts heap calls through wrapped allocation functions, which share one
 * counter for the whole program. It switches the process to a virtual clock and manual service
 * before the sound system starts, and puts both back after shutting it down.
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "audio/engine/Q_OggSource.h"
#include "audio/engine/Q_Sound.h"
#include "audio/engine/Q_WaveDecoder.h"
#include "platform/sound/DirectSound.h"
#include "platform/sound/Vorbis.h"
#include "platform/win/Clock.h"
#include "tools/AdpcmEncoder.h"
#include "tools/WaveGenerators.h"
#include "tools/WaveWriter.h"

namespace {
// Atomic because any thread may allocate; relaxed order is enough, as only the number matters and
// nothing is published through it.
std::atomic<uint64_t> s_allocations{ 0 };
}

extern "C" {
// These names follow the linker's --wrap option: a call to malloc lands in __wrap_malloc, and
// __real_malloc reaches the C library. The build must pass the option for all three functions, and
// extern "C" keeps the names as the linker expects them.
void *__real_malloc( size_t size );
void *__real_calloc( size_t count, size_t size );
void *__real_realloc( void *block, size_t size );
void *__wrap_malloc( size_t size ) {
	s_allocations.fetch_add( 1, std::memory_order_relaxed );
	return __real_malloc( size );
}
void *__wrap_calloc( size_t count, size_t size ) {
	s_allocations.fetch_add( 1, std::memory_order_relaxed );
	return __real_calloc( count, size );
}
void *__wrap_realloc( void *block, size_t size ) {
	s_allocations.fetch_add( 1, std::memory_order_relaxed );
	return __real_realloc( block, size );
}
}

namespace {

// One second of output mixed from 32 looping buffers with volume and pan set.
void BM_MixOneSecondOf32Buffers( benchmark::State &state ) {
	ds::IDirectSound8 *sound = nullptr;
	ds::CreateDevice( ds::BACKEND_NULL, &sound );
	// DirectSound wants the cooperative level set before buffers are created.
	sound->SetCooperativeLevel( reinterpret_cast<ds::HWND>( 1 ), ds::DSSCL_PRIORITY );
	std::vector<ds::IDirectSoundBuffer *> buffers;
	// 0.2 s of stereo is 17640 samples or 35280 bytes, enough for the 32768 bytes copied into each
	// buffer.
	const std::vector<int16_t>			  noise = GenerateNoise( 0.2, 44100, 2, 0.3, 0.0, 1 );
	for ( int i = 0; i < 32; i++ ) {
		const uint16_t	 channels = i % 2 == 0 ? 1 : 2;
		// The byte rate and block size follow the channels: 88200 and 2 for mono, 176400 and 4 for
		// stereo.
		ds::WAVEFORMATEX f = { 1, channels, 44100, 44100u * 2u * channels, (uint16_t)( 2 * channels ), 16, 0 };
		ds::DSBUFFERDESC desc = {};
		desc.dwSize = 36;
		desc.dwFlags = ds::DSBCAPS_CTRLVOLUME | ds::DSBCAPS_CTRLPAN;
		desc.dwBufferBytes = 32768;
		desc.lpwfxFormat = &f;
		ds::IDirectSoundBuffer *b = nullptr;
		sound->CreateSoundBuffer( &desc, &b, nullptr );
		void	 *p1 = nullptr;
		ds::DWORD s1 = 0;
		b->Lock( 0, 32768, &p1, &s1, nullptr, nullptr, 0 );
		memcpy( p1, noise.data(), 32768 );
		b->Unlock( p1, s1, nullptr, 0 );
		// Volumes run from -300 down to -1850 hundredths of a decibel. The pan starts at -10000
		// and ends at 9003, inside DirectSound's range of -10000 to 10000.
		b->SetVolume( -300 - 50 * i );
		b->SetPan( ( i * 613 ) % 20001 - 10000 );
		b->Play( 0, 0, ds::DSBPLAY_LOOPING );
		buffers.push_back( b );
	}
	std::vector<int16_t> out( 44100 * 2 );
	for ( auto _ : state ) {
		ds::MixDevice( sound, out.data(), 44100, true );
		benchmark::DoNotOptimize( out.data() );
	}
	for ( ds::IDirectSoundBuffer *b : buffers ) {
		b->Release();
	}
	sound->Release();
}
BENCHMARK( BM_MixOneSecondOf32Buffers )->Unit( benchmark::kMillisecond );

// One service pass over the game's 24 voices (16 mono, 8 stereo), 40 ms of virtual time each.
void BM_ServicePassOver24Voices( benchmark::State &state ) {
	ds::SetDefaultBackend( ds::BACKEND_NULL );
	win::UseVirtualClock( 1000000000 );
	Q_Sound::SetManualService( true );
	const uint32_t	  flags[2] = { 0x241, 0x242 };
	const uint32_t	  sizes[2] = { 16, 8 };
	Q_SoundInitParams params = { reinterpret_cast<win::HWND>( 1 ), 40, 5, 2, flags, sizes, 0 };
	Q_Sound::Init( params );
	Q_Sound::StartStreams( params );
	const std::vector<uint8_t> mono = BuildAdpcmWave( GenerateTone( 300, 3.0, 44100, 1, 0.4 ), 1, 44100 );
	const std::vector<uint8_t> stereo = BuildPcm16Wave( GenerateTone( 200, 3.0, 44100, 2, 0.4 ), 2, 44100 );
	for ( int i = 0; i < 24; i++ ) {
		Q_SoundParams p;
		p.priority = 50;
		p.loop = 1;
		p.volume = 0.8f;
		p.pan = 0.1f * ( i % 10 ) - 0.5f;
		// The split at 16 matches the group sizes above. The mono voices decode ADPCM and the
		// stereo ones read plain PCM, so one pass covers both. The two vectors outlive
		// StopStreams, which keeps the data pointers valid while voices play.
		const std::vector<uint8_t> &file = i < 16 ? mono : stereo;
		Q_Sound::PlayStream( p, file.data(), (uint32_t)file.size(), nullptr, 0, i % 3 == 0 ? 2.0f : 0.0f, 0.0f );
	}
	uint64_t allocations = 0;
	for ( auto _ : state ) {
		state.PauseTiming();
		// 40000000 ns is the 40 ms timer period given to Init.
		win::AdvanceVirtualClock( 40000000 );
		state.ResumeTiming();
		// Sampled right round the pass, so allocations made by the pausing of the timer stay out
		// of the sum. The counter reports the total of all iterations, not an average.
		const uint64_t before = s_allocations.load();
		Q_Sound::ServiceStreams();
		allocations += s_allocations.load() - before;
	}
	state.counters["allocations"] = (double)allocations;
	Q_Sound::StopStreams();
	Q_Sound::Kill();
	Q_Sound::SetManualService( false );
	win::UseRealClock();
}
BENCHMARK( BM_ServicePassOver24Voices )->Unit( benchmark::kMicrosecond );

// Ten seconds of mono 44.1 kHz ADPCM decoded to 16-bit PCM.
void BM_AdpcmDecodeTenSeconds( benchmark::State &state ) {
	const std::vector<uint8_t> file = BuildAdpcmWave( GenerateNoise( 10.0, 44100, 1, 0.4, 0.0, 9 ), 1, 44100 );
	const ds::WAVEFORMATEX	   target = { 1, 1, 44100, 88200, 2, 16, 0 };
	std::vector<uint8_t>	   out( 32768 );
	for ( auto _ : state ) {
		// A new decoder each round starts again from the head of the file.
		Q_WaveDecoder d;
		d.Open( file.data(), (uint32_t)file.size(), &target, false );
		uint64_t total = 0;
		for ( ;; ) {
			// The buffer's capacity goes in through n and the size read comes out. The last piece
			// can arrive together with the end flag, so n is added before the test.
			uint32_t   n = 32768;
			const bool end = d.Read( out.data(), n );
			total += n;
			if ( end ) {
				break;
			}
		}
		benchmark::DoNotOptimize( total );
	}
}
BENCHMARK( BM_AdpcmDecodeTenSeconds )->Unit( benchmark::kMillisecond );

// Ten seconds of stereo 44.1 kHz Ogg Vorbis decoded.
void BM_VorbisDecodeTenSeconds( benchmark::State &state ) {
	std::vector<int16_t> samples;
	GenerateNamed( "theme_a", 10.0, 44100, 2, samples );
	std::vector<uint8_t> file;
	// The encoder takes frames, not samples, hence the division by the two channels. Encoding
	// stays outside the timed loop.
	ov::EncodeVorbis( samples.data(), (uint32_t)( samples.size() / 2 ), 2, 44100, 0.3f, 1, file );
	std::vector<uint8_t> out( 32768 );
	for ( auto _ : state ) {
		Q_OggSource s;
		s.Open( file.data(), (uint32_t)file.size() );
		uint64_t total = 0;
		for ( ;; ) {
			uint32_t   n = 32768;
			const bool end = s.Read( out.data(), n );
			total += n;
			if ( end ) {
				break;
			}
		}
		benchmark::DoNotOptimize( total );
	}
}
BENCHMARK( BM_VorbisDecodeTenSeconds )->Unit( benchmark::kMillisecond );

} // namespace
