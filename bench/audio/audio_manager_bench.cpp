/*
 * Times three parts of the game's audio: the position callback, the start of a cached positional
 * response and the reset of the dialogue system. The last two run on a stack object that fills
 * process-wide state (registry file, speech archive, two database tables, clock and backend) and
 * then starts the audio manager; its destructor undoes this. Because that state is global, only
 * one such object may live at a time. The callback needs none of it and works on a bare sound
 * instance.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ApplicationObject.h"
#include "app/ResourceArchives.h"
#include "audio/AudioManager.h"
#include "audio/DialogueSystem.h"
#include "audio/engine/Q_Sound.h"
#include "audio/engine/Q_SoundInstancePool.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_PathString.h"
#include "base/Q_Registry.h"
#include "base/Q_String.h"
#include "database/DatLoader.h"
#include "platform/sound/DirectSound.h"
#include "platform/win/Clock.h"
#include "platform/win/Registry.h"
#include "tools/ArchiveWriter.h"
#include "tools/WaveGenerators.h"
#include "tools/WaveWriter.h"

namespace {

// The record's integer fields carry floats by their bits, so 1.0f is stored as 0x3F800000. Copying
// with memcpy avoids the undefined behaviour of reading a float through an integer pointer.
int32_t BitsOf( float f ) {
	int32_t i;
	std::memcpy( &i, &f, sizeof( i ) );
	return i;
}

// The game's audio manager on the null backend and the virtual clock, with one speech set (no slot) whose
// response to event 4 is one half-second file of the speech archive.
class AudioStack {
public:
	// The order matters: backend, clock and manual service come before any sound starts, and the
	// archive and tables are in place before the manager's Init.
	AudioStack() {
		ds::SetDefaultBackend( ds::BACKEND_NULL );
		win::UseVirtualClock( 5000000000ll );
		Q_Sound::SetManualService( true );
		dir = std::filesystem::temp_directory_path() / "qz_audio_manager_bench";
		std::filesystem::create_directories( dir );
		win::SetRegistryStoreFile( ( dir / "registry.dat" ).string().c_str() );
		Q_Registry::Open( Q_String( "Stormvale" ), 1.0f );
		g_ApplicationObject.window = reinterpret_cast<win::HWND>( 0x1000 );

		const std::vector<uint8_t> wave = BuildPcm16Wave( GenerateTone( 440.0, 0.5, 44100, 1, 0.3 ), 1, 44100 );
		ArchiveWriter			   writer;
		writer.AddEntry( "speech0", wave.data(), wave.size(), ARCHIVE_STORED );
		const std::string file = ( dir / "speech.zar" ).string();
		writer.Write( file );
		Q_PathString path;
		path.AssignNarrow( file.c_str() );
		g_ResourceArchives[ARCHIVE_SPEECH_FX] = OpenArchive( path, false );

		response = {};
		response.present = 1;
		response.value1 = 4;
		response.value2 = 0;
		response.value3 = BitsOf( 1.0f );
		response.value4 = BitsOf( 1.0f );
		response.value5 = BitsOf( 1.0f );
		// Walks 20 consecutive integers from value6 on as ten pairs, so these fields must lie
		// together in the record. The first pair holds 0 and 1, where 0 is the index of the
		// archive's only entry; the other nine hold -1 and 0.
		int32_t *pairs = &response.value6;
		for ( uint32_t k = 0; k < 10; k++ ) {
			pairs[k * 2] = k == 0 ? 0 : -1;
			pairs[k * 2 + 1] = k == 0 ? 1 : 0;
		}
		speechSet = {};
		speechSet.present = 1;
		speechSet.value1 = -1;
		speechSet.value2 = 50;
		// The global tables point at members of this object, so it must stay where it was built
		// until the destructor clears them.
		g_DatabaseTables[22] = &response;
		g_DatabaseTableLengths[22] = 1;
		g_DatabaseTables[106] = &speechSet;
		g_DatabaseTableLengths[106] = 1;
		g_AudioManager.enabled = true;
		g_AudioManager.SetSpeechEnabled( true );
		g_AudioManager.Init();
	}
	~AudioStack() {
		// The manager shuts down first, while its tables and archive still exist. The archive slot
		// is cleared before the archives close, and the folder goes only after the files in it
		// have been let go.
		g_AudioManager.Shutdown();
		g_DatabaseTables[22] = g_DatabaseTables[106] = nullptr;
		g_DatabaseTableLengths[22] = g_DatabaseTableLengths[106] = 0;
		g_ResourceArchives[ARCHIVE_SPEECH_FX] = nullptr;
		CloseAllArchives();
		Q_Registry::Close();
		win::SetRegistryStoreFile( nullptr );
		Q_Sound::SetManualService( false );
		std::filesystem::remove_all( dir );
		win::UseRealClock();
	}
	std::filesystem::path dir;
	UnitResponseRecord	  response;
	TwoValueRecord		  speechSet;
};

// The volume, pan and fade of a source along 16 points, the listener beside its middle.
void BM_PositionCallbackSixteenPoints( benchmark::State &state ) {
	Q_Vector points[16];
	for ( int i = 0; i < 16; i++ ) {
		// The points run from x = 0 to 150 with y at 0, 5 or 10. From the listener at (75, 30) the
		// nearest is (80, 10), about 20.6 away and just past the minimum distance of 20, while
		// both ends lie beyond the maximum of 40.
		points[i] = Q_Vector( 10.0f * (float)i, 5.0f * (float)( i % 3 ), 0.0f );
	}
	Q_SoundInstance inst = {};
	inst.state = Q_SoundInstance::STATE_PLAYING;
	inst.params.position = points[0];
	inst.params.baseVolume = 0.8f;
	inst.params.minDistance = 20.0f;
	inst.params.maxDistance = 40.0f;
	inst.params.sourcePointCount = 16;
	inst.params.sourcePoints = points;
	// Every point counts as visible, so no map is needed. The hook is static and must be cleared
	// afterwards, or later benchmarks would inherit it.
	AudioManager::pointVisible = []( float, float ) { return true; };
	const Q_Vector listener( 75.0f, 30.0f, 0.0f );
	const Q_Vector front( 0.0f, 1.0f, 0.0f, 0.0f );
	const Q_Vector up( 0.0f, 0.0f, 1.0f, 0.0f );
	for ( auto _ : state ) {
		// The callback changes these through references, so each round needs fresh values;
		// otherwise the volume would carry over from the round before.
		float volume = 0.8f, pan = 0.0f, fade = 0.0f;
		AudioManager::PositionCallback( &inst, listener, front, up, volume, pan, fade );
		benchmark::DoNotOptimize( volume );
		benchmark::DoNotOptimize( pan );
	}
	AudioManager::pointVisible = nullptr;
}
BENCHMARK( BM_PositionCallbackSixteenPoints )->Unit( benchmark::kNanosecond );

// A positional unit response whose file the instance pool has cached; each one is stopped after it starts
// so the voices never run out.
void BM_PlayUnitResponse3DCached( benchmark::State &state ) {
	AudioStack stack;
	AudioManager::pointVisible = []( float, float ) { return true; };
	const Q_Vector at( 5.0f, 5.0f, 0.0f );
	// Silences whatever is playing before the warm-up call, so that the first timed start finds
	// free voices.
	g_AudioManager.StopAllSounds( 0.0f );
	Q_Sound::ServiceStreams();
	g_AudioManager.PlayUnitResponse3D( 0, 4, at ); // loads the file into the cache
	for ( auto _ : state ) {
		const uint32_t played = g_AudioManager.PlayUnitResponse3D( 0, 4, at );
		state.PauseTiming();
		// A return of 0 means nothing started. SkipWithError does not leave the loop by itself,
		// hence the break.
		if ( played == 0 ) {
			state.SkipWithError( "the response did not play" );
			break;
		}
		// The stop is followed by 40 ms of virtual time, a service pass and an update, so the
		// voice is given back before the next start. All of it happens with the timer paused.
		g_AudioManager.StopAllSounds( 0.0f );
		win::AdvanceVirtualClock( 40000000 );
		Q_Sound::ServiceStreams();
		g_AudioManager.Update();
		state.ResumeTiming();
	}
	AudioManager::pointVisible = nullptr;
}
BENCHMARK( BM_PlayUnitResponse3DCached )->Unit( benchmark::kMicrosecond );

// The dialogue system's return to its starting state: every actor slot and line list cleared, the
// registry's volume read again.
void BM_DialogueSystemReset( benchmark::State &state ) {
	AudioStack stack;
	for ( auto _ : state ) {
		g_DialogueSystem.Reset();
		// Reset returns nothing, so this makes the compiler treat its writes to memory as needed.
		benchmark::ClobberMemory();
	}
}
BENCHMARK( BM_DialogueSystemReset )->Unit( benchmark::kMicrosecond );

} // namespace
