/*
 * Adds the instance pool, the cue pool and the music player to the running streams, without the
 * game's audio manager above them. A test builds archives from generated sounds, starts what it
 * needs and calls Frame, which first services the streams in small steps and then updates the
 * three parts once. TearDown kills these parts before the streams and device beneath them.
 */
#pragma once
// Streams on the null backend with archives of generated sounds, frames driven by the tests.

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "SoundFixture.h"
#include "audio/engine/Q_MusicPlayer.h"
#include "audio/engine/Q_SoundCuePool.h"
#include "audio/engine/Q_SoundInstancePool.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_PathString.h"
#include "tools/ArchiveWriter.h"

class EngineFixture : public StreamFixture {
protected:
	void SetUp() override {
		StreamFixture::SetUp();
		dir = std::filesystem::temp_directory_path() / ( "qz_engine_" + std::to_string( std::random_device{}() ) );
		std::filesystem::create_directories( dir );
		// A fixed seed makes the engine's random choices repeat from run to run.
		Q_Sound::GetRandom().Seed( 777 );
	}
	void TearDown() override {
		Q_SoundCuePool::Kill();
		Q_SoundInstancePool::Kill();
		Q_MusicPlayer::Kill();
		StreamFixture::TearDown();
		// Archives are closed after the streams have stopped, and the directory goes once its
		// files are closed.
		CloseAllArchives();
		std::filesystem::remove_all( dir );
	}
	// An archive of the files in entry order.
	Q_ArchiveHandle BuildArchive( const std::string &name, const std::vector<std::vector<uint8_t>> &files ) {
		ArchiveWriter writer;
		for ( size_t i = 0; i < files.size(); i++ ) {
			writer.AddEntry( "snd" + std::to_string( i ) + ".wav", files[i].data(), files[i].size(), ARCHIVE_STORED );
		}
		const std::string file = ( dir / ( name + ".zar" ) ).string();
		EXPECT_TRUE( writer.Write( file ) );
		Q_PathString path;
		path.AssignNarrow( file.c_str() );
		return OpenArchive( path, false );
	}
	static std::vector<uint8_t> Silence( double seconds ) {
		// Half a second gives 22050 zero samples; a fraction of a sample is cut off.
		return BuildPcm16Wave( std::vector<int16_t>( (size_t)( seconds * 44100.0 ), 0 ), 1, 44100 );
	}
	// Moves the clock in service steps of at most 40 ms, then runs the frame's updates.
	static void Frame( uint32_t milliseconds ) {
		while ( milliseconds > 0 ) {
			const uint32_t step = milliseconds < 40 ? milliseconds : 40;
			Tick( step );
			milliseconds -= step;
		}
		// The updates follow the service passes, so they see the stream states as they are at the
		// end of the frame's time.
		Q_SoundInstancePool::Update();
		Q_SoundCuePool::Update();
		Q_MusicPlayer::Update();
	}
	static uint32_t ActiveVoices() {
		uint32_t n = 0;
		for ( uint32_t i = 0; i < Q_Sound::GetVoiceCount(); i++ ) {
			n += Q_Sound::GetVoices()[i].state != Q_StreamingVoice::STATE_IDLE ? 1 : 0;
		}
		return n;
	}
	std::filesystem::path dir;
};
