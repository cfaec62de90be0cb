// sound_check [content folder]
// Plays the sample sounds through cues, a positional loop passing the listener and the music theme
// switching to variant 2 after 5 seconds; on the real device, else silently on the null backend.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "audio/engine/Q_MusicPlayer.h"
#include "audio/engine/Q_Sound.h"
#include "audio/engine/Q_SoundCuePool.h"
#include "audio/engine/Q_SoundInstancePool.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_Engine.h"
#include "base/Q_PathString.h"
#include "platform/sound/DirectSound.h"
#include "tools/ArchiveWriter.h"
#include "tools/WaveSamples.h"

// Packs the sample sounds into two archives in a temporary folder, starts the sound engine on them
// and runs a fixed script of 750 frames. The instance pool gets Attenuate as its callback and the
// cue pool gets Define, so main itself only starts cues, moves the listener and calls the three
// updates once per frame. Shutdown goes from the music and the pools down to the device, then to
// the archives and their folder.
static Q_EngineLibraryStarter engineLibrary;

namespace {

// Parallel arrays, one entry per sound group; groupCount in main must match their length.
const uint32_t GROUP_FLAGS[2] = { 0x241, 0x242 };
const uint32_t GROUP_SIZES[2] = { 16, 8 };
const int32_t  THEME_TABLE[3] = { -1, 0, 1 }; // one theme: variants 1 and 2

// Definition i plays sound-effects entry i once; definition 100 is the looping ambience.
bool Define( int32_t id, Q_SoundDefinition &d ) {
	// Resetting first gives defined values to the fields not set here. An unknown id returns
	// false.
	Q_SoundCuePool::ResetDefinition( d );
	d.volumeLow = 0.8f;
	d.volumeHigh = 1.0f;
	if ( id == 100 ) {
		d.files[0] = 2;
		d.loop = 1;
		return true;
	}
	if ( id < 0 || id > 3 ) {
		return false;
	}
	d.files[0] = id;
	return true;
}

// Louder near the listener, panned by the side it is on, silent beyond 40 units.
void Attenuate( Q_SoundInstance *instance, const Q_Vector &listener, const Q_Vector &, const Q_Vector &, float &volume,
				float &pan, float &fade ) {
	// volume comes in as the sound's own level and is scaled in place: at distance 10 it keeps
	// three quarters. An offset of 20 units along x gives a pan of 0.5.
	const Q_Vector d = instance->params.position - listener;
	const float	   distance = std::sqrt( d.x * d.x + d.y * d.y + d.z * d.z );
	volume = distance >= 40.0f ? 0.0f : volume * ( 1.0f - distance / 40.0f );
	pan = d.x / 40.0f;
	fade = 0.75f;
}

// Returns null if collecting or writing the sounds fails; main then gives up before touching the
// device.
Q_ArchiveHandle BuildArchive( const std::string &kind, const std::string &content, const std::filesystem::path &dir ) {
	ArchiveWriter writer;
	std::string	  error;
	if ( !AddSampleSounds( kind, content, writer, error ) ) {
		fprintf( stderr, "sound_check: %s\n", error.c_str() );
		return nullptr;
	}
	const std::string file = ( dir / ( kind + ".zar" ) ).string();
	if ( !writer.Write( file ) ) {
		return nullptr;
	}
	Q_PathString path;
	path.AssignNarrow( file.c_str() );
	return OpenArchive( path, false );
}

} // namespace

int main( int argc, char **argv ) {
	const std::string			content = argc > 1 ? argv[1] : std::string( "content" );
	const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qz_sound_check";
	std::filesystem::create_directories( dir );
	const Q_ArchiveHandle effects = BuildArchive( "SoundEffects", content, dir );
	const Q_ArchiveHandle music = BuildArchive( "Music", content, dir );
	if ( effects == nullptr || music == nullptr ) {
		return 1;
	}
	Q_SoundInitParams p = {};
	p.window = reinterpret_cast<win::HWND>( 0x1000 );
	p.timerPeriod = 40;
	p.timerResolution = 5;
	p.groupCount = 2;
	p.groupFlags = GROUP_FLAGS;
	p.groupSizes = GROUP_SIZES;
	p.globalFocus = 1;
	if ( !Q_Sound::Init( p ) || !Q_Sound::StartStreams( p ) ) {
		fprintf( stderr, "sound_check: the sound device did not start\n" );
		return 1;
	}
	Q_SoundInstancePool::Init( 64, 388, 4194304, Attenuate );
	Q_SoundCuePool::Init( 64, effects, Define );
	Q_MusicPlayer::Init( 3, 1, THEME_TABLE, music );
	Q_MusicPlayer::AddToPlaylist( 0 );
	Q_MusicPlayer::SetVariant( 1, 0.0f );
	Q_MusicPlayer::Start( 0.6f, 1.0f );

	const Q_Vector source( 0.0f, 0.0f, 10.0f );
	Q_SoundCuePool::PlayAt( 100, -1.0f, 0.5f, source, 1.0f, 40.0f );
	Q_SoundInstancePool::SetListenerOrientation( Q_Vector( 0.0f, 1.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ) );
	const int frames = 12000 / 16;
	for ( int frame = 0; frame < frames; frame++ ) {
		// At 10 units per second the listener goes from x -60 to almost 60. The source lies 10
		// units off its path, so the loop is audible only while x is within about 38.7 of 0.
		const float seconds = (float)frame * 0.016f;
		// The listener walks from far left past the loop to far right.
		Q_SoundInstancePool::SetListenerPosition( Q_Vector( -60.0f + seconds * 10.0f, 0.0f, 0.0f ) );
		// Every 60 frames, nominally 0.96 seconds, the next of cues 0, 1 and 2 starts: frame 0
		// plays 0, frame 60 plays 1, frame 180 plays 0 again.
		if ( frame % 60 == 0 ) {
			const int32_t sound = ( frame / 60 ) % 3;
			printf( "cue %d\n", sound );
			Q_SoundCuePool::Play( sound, -1.0f, 0.0f );
		}
		// Integer division gives frame 312, so the equality is met exactly once.
		if ( frame == 5000 / 16 ) {
			printf( "music: variant 2\n" );
			Q_MusicPlayer::SetVariant( 2, 0.0f );
		}
		Q_SoundInstancePool::Update();
		Q_SoundCuePool::Update();
		Q_MusicPlayer::Update();
		std::this_thread::sleep_for( std::chrono::milliseconds( 16 ) );
	}
	Q_MusicPlayer::Stop( 0.0f );
	Q_MusicPlayer::Kill();
	Q_SoundCuePool::Kill();
	Q_SoundInstancePool::Kill();
	Q_Sound::StopStreams();
	Q_Sound::Kill();
	// The archives are closed before their folder is deleted, and only after the players that read
	// from them have been shut down.
	CloseAllArchives();
	std::filesystem::remove_all( dir );
	return 0;
}
