/*
 * Times the frame update of the sound instance pool and the start of a cue. A stack object brings
 * up the null device with 64 mono voices and an archive holding one wave; each benchmark then
 * starts the pools it needs on top of it. The clock is virtual and service is manual, so time
 * passes only where the loops advance it. The stack's destructor takes the pools down along with
 * the device.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/engine/Q_Sound.h"
#include "audio/engine/Q_SoundCuePool.h"
#include "audio/engine/Q_SoundInstancePool.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_PathString.h"
#include "platform/sound/DirectSound.h"
#include "platform/win/Clock.h"
#include "tools/ArchiveWriter.h"
#include "tools/WaveGenerators.h"
#include "tools/WaveWriter.h"

namespace {

const uint32_t MONO_FLAGS[1] = { 0x241 };
const uint32_t MONO_SIZES[1] = { 64 };

// The device on the null backend with 64 mono voices, served by hand, and an archive of one loop.
class SoundStack {
public:
	SoundStack() {
		ds::SetDefaultBackend( ds::BACKEND_NULL );
		win::UseVirtualClock( 5000000000ll );
		Q_Sound::SetManualService( true );
		Q_SoundInitParams p = {};
		p.window = reinterpret_cast<win::HWND>( 0x1000 );
		p.timerPeriod = 40;
		p.timerResolution = 5;
		p.groupCount = 1;
		p.groupFlags = MONO_FLAGS;
		p.groupSizes = MONO_SIZES;
		Q_Sound::Init( p );
		Q_Sound::StartStreams( p );
		const std::vector<uint8_t> wave = BuildPcm16Wave( GenerateTone( 440.0, 1.0, 44100, 1, 0.5 ), 1, 44100 );
		ArchiveWriter			   writer;
		writer.AddEntry( "loop.wav", wave.data(), wave.size(), ARCHIVE_STORED );
		file = ( std::filesystem::temp_directory_path() / "qz_pools_bench.zar" ).string();
		writer.Write( file );
		Q_PathString path;
		path.AssignNarrow( file.c_str() );
		archive = OpenArchive( path, false );
	}
	// Teardown runs from the top layer down: cues, instances, streams, device, then the archive
	// they read from and its file. The cue pool's Kill is also called when only the instance pool
	// was started.
	~SoundStack() {
		Q_SoundCuePool::Kill();
		Q_SoundInstancePool::Kill();
		Q_Sound::StopStreams();
		Q_Sound::Kill();
		CloseAllArchives();
		std::filesystem::remove( file );
		win::UseRealClock();
	}
	Q_ArchiveHandle archive = nullptr;
	std::string		file;
};

void Attenuate( Q_SoundInstance *instance, const Q_Vector &listener, const Q_Vector &, const Q_Vector &, float &volume,
				float &pan, float &fade ) {
	const Q_Vector d = instance->params.position - listener;
	// This is the squared distance, which spares a square root. A source 32 units away gives 1024,
	// so its volume is multiplied by 1 / 2.024, about 0.49. Volume is scaled, while pan and fade
	// are overwritten.
	const float	   distance = d.x * d.x + d.y * d.y + d.z * d.z;
	volume *= 1.0f / ( 1.0f + distance * 0.001f );
	pan = d.x < 0.0f ? -0.5f : 0.5f;
	fade = 0.1f;
}

// One frame's update of 64 playing positional loops, each asking the callback.
void BM_UpdateOf64PositionalInstances( benchmark::State &state ) {
	SoundStack stack;
	Q_SoundInstancePool::Init( 64, 388, 4194304, Attenuate );
	for ( int i = 0; i < 64; i++ ) {
		Q_SoundParams p;
		// Looping keeps all 64 instances alive however many rounds the benchmark runs; the playing
		// counter lets a reader confirm it.
		p.loop = 1;
		p.volume = p.baseVolume = 1.0f;
		p.position = Q_Vector( (float)( i - 32 ), 0.0f, (float)i );
		Q_SoundInstancePool::Start( 0, stack.archive, p, 0xffffffffu, -1, 0.0f, true );
	}
	for ( auto _ : state ) {
		// 16 ms stands for one frame at about 60 per second.
		win::AdvanceVirtualClock( 16000000ll );
		Q_SoundInstancePool::Update();
	}
	state.counters["playing"] = (double)Q_SoundInstancePool::GetInstanceCount();
}
BENCHMARK( BM_UpdateOf64PositionalInstances )->Unit( benchmark::kMicrosecond );

// Gives every cue number the same definition, so the 500 played below needs no table. The reset
// comes first because only three fields are set here; file 0 is the archive's single entry.
bool Define( int32_t, Q_SoundDefinition &d ) {
	Q_SoundCuePool::ResetDefinition( d );
	d.files[0] = 0;
	d.volumeLow = 0.5f;
	d.volumeHigh = 0.9f;
	return true;
}

// A cue played with its instance start; the file stays in the cache.
void BM_CuePlayWithInstanceStart( benchmark::State &state ) {
	SoundStack stack;
	// With no position callback, the time is that of the start alone.
	Q_SoundInstancePool::Init( 64, 388, 4194304, nullptr );
	Q_SoundCuePool::Init( 64, stack.archive, Define );
	for ( auto _ : state ) {
		const uint32_t cue = Q_SoundCuePool::Play( 500, -1.0f, 0.0f );
		benchmark::DoNotOptimize( cue );
		state.PauseTiming();
		// Without this stop the 64 places would fill up after 64 rounds. The instances are updated
		// before the cues, so the cue pass sees their new state.
		Q_SoundCuePool::Stop( cue, 0.0f );
		win::AdvanceVirtualClock( 16000000ll );
		Q_SoundInstancePool::Update();
		Q_SoundCuePool::Update();
		state.ResumeTiming();
	}
}
BENCHMARK( BM_CuePlayWithInstanceStart )->Unit( benchmark::kMicrosecond );

} // namespace
