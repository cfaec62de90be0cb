/*
 * Builds a complete audio set-up for one test in a temporary directory, with generated tones in
 * archives, table rows held in the fixture and a private registry file. SetUp prepares all of this
 * but doesn't start the manager, so a test can still change rows, settings or flags before it
 * calls InitAudio. After that, Frame drives time: it moves the virtual clock, services the streams
 * and updates the manager once. Visibility and subtitles pass through static members, because the
 * hooks that use them are lambdas without captures. TearDown puts the globals back in an order
 * that stops the sound before its data goes.
 */
#pragma once
// The game's audio manager on the null backend and the virtual clock: its archives built from generated
// sounds, its tables as rows in memory, its registry in a store file of the test's own.

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "SoundFixture.h"
#include "app/ApplicationObject.h"
#include "app/GameOptions.h"
#include "app/ResourceArchives.h"
#include "audio/AudioManager.h"
#include "audio/DialogueSystem.h"
#include "audio/SubtitleSink.h"
#include "audio/engine/Q_MusicPlayer.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_PathString.h"
#include "base/Q_Registry.h"
#include "base/Q_String.h"
#include "base/Q_TextTable.h"
#include "database/DatLoader.h"
#include "platform/win/Registry.h"
#include "tools/ArchiveWriter.h"
#include "tools/TextTableWriter.h"

// Registry values and table columns hold floats as the bits of an int32_t, not as converted
// numbers: 1.0f becomes 0x3F800000, not 1. The memcpy copies those bits without breaking the
// aliasing rules.
inline int32_t BitsOf( float f ) {
	int32_t i;
	std::memcpy( &i, &f, sizeof( i ) );
	return i;
}

// One text as it reached the subtitle sink. Cinematic and game texts land in the same list, so an
// entry doesn't tell which of the two hooks was called.
struct Subtitle {
	std::string text;
	uint32_t	ms;
	uint32_t	colour;
};

class AudioGameFixture : public testing::Test {
protected:
	static constexpr uint32_t DIALOGUE_SAMPLES = 103441; // 2.3456 s at 44.1 kHz
	static constexpr uint32_t TEXT_TABLE = 40;

	void SetUp() override {
		ds::NullReset();
		ds::SetDefaultBackend( ds::BACKEND_NULL );
		win::UseVirtualClock( 5000000000ll );
		Q_Sound::SetManualService( true );
		// The random suffix keeps test processes that run at the same time out of each other's
		// directories.
		dir = std::filesystem::temp_directory_path() / ( "qz_audio_" + std::to_string( std::random_device{}() ) );
		std::filesystem::create_directories( dir );
		// The store file has to be chosen before the registry is opened, so that the settings are
		// read from and written to the test's own file.
		win::SetRegistryStoreFile( ( dir / "registry.dat" ).string().c_str() );
		Q_Registry::Open( Q_String( "Stormvale" ), 1.0f );
		// A made-up non-null handle with no window behind it; the manager's Init fails when the
		// window is null.
		g_ApplicationObject.window = reinterpret_cast<win::HWND>( 0x1000 );
		g_AudioManager.enabled = true;
		g_AudioManager.SetSpeechEnabled( true );
		g_AudioManager.SetAutoMusicVariant( false );
		g_GameOptions.mapSounds = true;
		s_visible = true;
		// Tests put a sound into the fog of war by setting s_visible to false; the coordinates are
		// ignored.
		AudioManager::pointVisible = []( float, float ) { return s_visible; };
		s_subtitles.clear();
		g_SubtitleSink.addCinematicText = []( const Q_String &t, uint32_t ms, uint32_t c ) {
			s_subtitles.push_back( { t.GetNarrow(), ms, c } );
		};
		g_SubtitleSink.addGameText = []( const Q_String &t, uint32_t ms, uint32_t c ) {
			s_subtitles.push_back( { t.GetNarrow(), ms, c } );
		};

		// effects 0..2; speech: 0 a notice of 1 s, 1 and 2 voices of half a second; music; dialogue lines
		g_ResourceArchives[ARCHIVE_SOUND_EFFECTS] =
			BuildArchive( "effects", { Tone( 1.0 ), Tone( 0.2 ), Tone( 1.0 ) } );
		g_ResourceArchives[ARCHIVE_SPEECH_FX] = BuildArchive( "speech", { Tone( 1.0 ), Tone( 0.5 ), Tone( 0.5 ) } );
		g_ResourceArchives[ARCHIVE_MUSIC] = BuildArchive( "music", { Tone( 3.0 ), Tone( 3.0 ) } );
		g_ResourceArchives[ARCHIVE_DIALOGUE] = BuildArchive(
			"dialogue", { BuildPcm16Wave( GenerateTone( 300.0, (double)DIALOGUE_SAMPLES / 44100.0, 44100, 1, 0.3 ), 1, 44100 ),
						  Tone( 1.0 ), Tone( 1.0 ) } );
		TextTableWriter text;
		text.AddEntry( 100, u"The ford is ours." );
		text.AddEntry( 101, u"Movement on the ridge." );
		text.AddEntry( 102, u"Hold." );
		// Tables 0 to 39 are empty and exist so that the filled one gets index 40, the number the
		// dialogue actor's row refers to.
		std::vector<std::vector<uint8_t>> tables( TEXT_TABLE + 1, TextTableWriter().Build() );
		tables[TEXT_TABLE] = text.Build();
		g_ResourceArchives[ARCHIVE_TEXT] = BuildArchive( "text", tables );
		InitTextTablePool();
		InitTextTables( TEXT_TABLE + 1, g_ResourceArchives[ARCHIVE_TEXT] );

		FillTables();
	}

	void TearDown() override {
		// The manager shuts down first, while the tables and archives that its sounds draw on are
		// still there.
		g_AudioManager.Shutdown();
		g_AudioManager.enabled = true;
		g_AudioManager.SetSpeechEnabled( true );
		g_AudioManager.SetAutoMusicVariant( true );
		g_DialogueSystem.StopAll();
		AudioManager::pointVisible = nullptr;
		g_SubtitleSink = {};
		// These are the tables FillTables installs, and the two lists must stay in step. The
		// globals point into this fixture object, which is destroyed after the test, so a
		// forgotten entry would leave a dangling pointer for the next one.
		for ( int t : { 8, 9, 22, 23, 30, 106 } ) {
			g_DatabaseTables[t] = nullptr;
			g_DatabaseTableLengths[t] = 0;
		}
		InitTextTables( 0, nullptr );
		for ( Q_ArchiveHandle &a : g_ResourceArchives ) {
			a = nullptr;
		}
		CloseAllArchives();
		Q_Registry::Close();
		win::SetRegistryStoreFile( nullptr );
		Q_Sound::SetManualService( false );
		ds::SetDefaultBackend( ds::BACKEND_SDL );
		ds::NullReset();
		win::UseRealClock();
		// Removing the directory comes last, once the archives and the registry file in it have
		// been let go; Windows refuses to delete a file that is still open.
		std::filesystem::remove_all( dir );
	}

	// Rows: two music variants of theme 0; dialogue actor 0 (table 40, colour 230, 200, 90) with lines 100
	// (row 0, 2.3456 s), 101 and 102; speech sets 0 (slot 0, priority 60), 1 (no slot) and 2 (slot 40);
	// responses as each test sets them.
	void FillTables() {
		for ( uint32_t i = 0; i < 2; i++ ) {
			music[i] = {};
			music[i].id = i;
			music[i].present = 1;
			music[i].value1 = 0;
			music[i].value2 = (int32_t)i + 1;
		}
		Install( 8, music, 2 );
		const int32_t lineIds[3] = { 100, 101, 102 };
		for ( uint32_t i = 0; i < 3; i++ ) {
			lines[i].id = i;
			lines[i].present = 1;
			lines[i].value1 = 0;
			lines[i].value2 = lineIds[i];
		}
		Install( 9, lines, 3 );
		actors[0].id = 0;
		actors[0].present = 1;
		actors[0].string1 = Q_String( "Warden Hale" );
		actors[0].value1 = (int32_t)TEXT_TABLE;
		actors[0].value2 = 230;
		actors[0].value3 = 200;
		actors[0].value4 = 90;
		Install( 23, actors, 1 );
		// Zeroed rows have present at 0, so a response doesn't exist until a test fills it with
		// SetResponse.
		std::memset( (void *)responses, 0, sizeof( responses ) );
		Install( 22, responses, 8 );
		const int32_t sets[3][2] = { { 0, 60 }, { -1, 50 }, { 40, 50 } };
		for ( uint32_t i = 0; i < 3; i++ ) {
			speechSets[i] = {};
			speechSets[i].id = i;
			speechSets[i].present = 1;
			speechSets[i].value1 = sets[i][0];
			speechSets[i].value2 = sets[i][1];
		}
		Install( 106, speechSets, 3 );
		for ( uint32_t i = 0; i < 3; i++ ) {
			definitions[i].id = i;
			definitions[i].present = 1;
			definitions[i].field4 = BitsOf( 1.0f );
			definitions[i].field6 = i == 2 ? 1 : 0; // 2 loops
			definitions[i].field7 = 10;
			definitions[i].field13 = BitsOf( 1.0f );
			// Ten file slots start at field14. Definition i plays effect file i from the first
			// slot, and -1 marks the other nine as empty.
			int32_t *files = &definitions[i].field14;
			for ( int k = 0; k < 10; k++ ) {
				files[k] = k == 0 ? (int32_t)i : -1;
			}
		}
		Install( 30, definitions, 3 );
	}
	template <class R>
	static void Install( int table, R *rows, uint32_t count ) {
		// The table keeps a pointer to the caller's rows, not a copy, so a test can edit a row
		// after SetUp and the change counts at once. The rows must outlive their use.
		g_DatabaseTables[table] = rows;
		g_DatabaseTableLengths[table] = count;
	}
	// Row i of the response table: event, speech set, volumes, chance and up to four (file, weight) pairs.
	void SetResponse( uint32_t i, int32_t event, int32_t set, float low, float high, float chance,
					  std::vector<std::pair<int32_t, int32_t>> pairs ) {
		UnitResponseRecord &r = responses[i];
		r.id = i;
		r.present = 1;
		r.value1 = event;
		r.value2 = set;
		r.value3 = BitsOf( low );
		r.value4 = BitsOf( high );
		r.value5 = BitsOf( chance );
		// File and weight alternate from value6 on: pair 1 goes to p[2] and p[3]. Slots without a
		// pair get file -1 and weight 0, which also clears what an earlier call left there.
		int32_t *p = &r.value6;
		for ( uint32_t k = 0; k < 10; k++ ) {
			p[k * 2] = k < pairs.size() ? pairs[k].first : -1;
			p[k * 2 + 1] = k < pairs.size() ? pairs[k].second : 0;
		}
	}

	bool		InitAudio() { return g_AudioManager.Init(); }
	// Stores the float's bits as an integer, the form in which the manager accepts a volume; a
	// volume stored as a string counts as missing.
	static void WriteFloat( const char *name, float value ) { Q_Registry::WriteInt( Q_String( name ), BitsOf( value ) ); }
	static void WriteInt( const char *name, int32_t value ) { Q_Registry::WriteInt( Q_String( name ), value ); }

	// Moves the clock in service steps of at most 40 ms, then runs one frame of the audio manager.
	static void Frame( uint32_t milliseconds ) {
		// 100 ms run as steps of 40, 40 and 20, each with its own service pass, so the streams are
		// refilled along the way instead of once after a long jump. With 0 the loop is skipped and
		// just the manager's update runs.
		while ( milliseconds > 0 ) {
			const uint32_t step = milliseconds < 40 ? milliseconds : 40;
			win::AdvanceVirtualClock( (int64_t)step * 1000000 );
			Q_Sound::ServiceStreams();
			milliseconds -= step;
		}
		g_AudioManager.Update();
	}
	static uint32_t ActiveVoices() {
		uint32_t n = 0;
		for ( uint32_t i = 0; i < Q_Sound::GetVoiceCount(); i++ ) {
			n += Q_Sound::GetVoices()[i].state != Q_StreamingVoice::STATE_IDLE ? 1 : 0;
		}
		return n;
	}
	static std::vector<uint8_t> Tone( double seconds ) { return BuildPcm16Wave( GenerateTone( 440.0, seconds, 44100, 1, 0.3 ), 1, 44100 ); }

	Q_ArchiveHandle BuildArchive( const std::string &name, const std::vector<std::vector<uint8_t>> &files ) {
		ArchiveWriter writer;
		for ( size_t i = 0; i < files.size(); i++ ) {
			writer.AddEntry( name + std::to_string( i ), files[i].data(), files[i].size(), ARCHIVE_STORED );
		}
		const std::string file = ( dir / ( name + ".zar" ) ).string();
		// A function that returns a value can't use ASSERT_TRUE, so a failed write is reported
		// here and the function goes on to open the file.
		EXPECT_TRUE( writer.Write( file ) );
		Q_PathString path;
		path.AssignNarrow( file.c_str() );
		return OpenArchive( path, false );
	}

	std::filesystem::path		 dir;
	TwoValueNameThreeValueRecord music[2] = {};
	TwoValueNameThreeValueRecord lines[3] = {};
	DialogueActorRecord			 actors[1] = {};
	UnitResponseRecord			 responses[8] = {};
	TwoValueRecord				 speechSets[3] = {};
	NameTwentyValueRecord		 definitions[3] = {};

	// Static because the hooks have no object to reach them through. They outlive a test, so SetUp
	// resets both.
	static inline bool					s_visible = true;
	static inline std::vector<Subtitle> s_subtitles;
};
