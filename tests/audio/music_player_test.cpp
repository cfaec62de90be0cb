/*
 * Drives the music player against an archive of tones and silence, stepping time with Frame() and
 * reading back voices, themes and variants. SetUp builds the archive and the theme table and
 * starts the player, so a test begins by filling the playlist. Ends of tracks, delayed variant
 * switches and fades take effect as frames run, so checks are placed just short of or just past
 * the moment in question. The last test replaces the frame with a service pass on a second thread,
 * to show how the music lock holds back the report of a track's end.
 */
#include "EngineFixture.h"

#include <algorithm>
#include <thread>

#include "base/Q_CriticalSection.h"

namespace {

constexpr uint32_t THEMES = 10;
constexpr uint32_t VARIANTS = 3;

// Theme 0: 90 s in variant 1, 120 s in variant 2 (entries 0 and 1). Themes 1..9: entry 1 + theme, variant 1
// only, 0.3 s long; theme 3's file has a rate no voice plays.
class MusicPlayerTest : public EngineFixture {
protected:
	void SetUp() override {
		EngineFixture::SetUp();
		std::vector<std::vector<uint8_t>> files = { Silence( 90.0 ), Silence( 120.0 ) };
		for ( uint32_t t = 1; t < THEMES; t++ ) {
			files.push_back( t == 3 ? MonoTone( 0.3, 22050 ) : MonoTone( 0.3 ) );
		}
		archive = BuildArchive( "music", files );
		ASSERT_NE( archive, nullptr );
		// An entry left at -1 means the theme has no file for that variant, which here covers the
		// whole of variant 0.
		std::fill( std::begin( table ), std::end( table ), -1 );
		table[0 * VARIANTS + 1] = 0;
		table[0 * VARIANTS + 2] = 1;
		for ( uint32_t t = 1; t < THEMES; t++ ) {
			// A row is a theme and a column a variant: theme 4 in variant 1 is table[4 * 3 + 1] =
			// table[13], which gets archive entry 5.
			table[t * VARIANTS + 1] = (int32_t)( 1 + t );
		}
		ASSERT_TRUE( Q_MusicPlayer::Init( VARIANTS, THEMES, table, archive ) );
		// No theme has a file for variant 0, so the tests need variant 1 chosen before a Start.
		Q_MusicPlayer::SetVariant( 1, 0.0f );
	}
	// The themes of the tracks started over the frames, in order.
	static std::vector<int32_t> PlayedThemes( int frames ) {
		std::vector<int32_t> themes;
		// The track already playing on entry is not counted, since a start shows as a change from
		// this voice.
		uint32_t			 voice = Q_MusicPlayer::GetCurrentVoice();
		for ( int i = 0; i < frames; i++ ) {
			Frame( 40 );
			const uint32_t now = Q_MusicPlayer::GetCurrentVoice();
			// Voice 0 is a gap between tracks; it is stored below, so the next nonzero voice
			// counts as a start. A 40 ms frame is far shorter than a 0.3 s track, so two starts do
			// not fall between two looks.
			if ( now != 0 && now != voice ) {
				themes.push_back( Q_MusicPlayer::GetCurrentTheme() );
			}
			voice = now;
		}
		return themes;
	}
	static void Playlist( std::initializer_list<int32_t> themes ) {
		Q_MusicPlayer::ClearPlaylist();
		for ( int32_t t : themes ) {
			EXPECT_TRUE( Q_MusicPlayer::AddToPlaylist( t ) );
		}
	}
	Q_ArchiveHandle archive = nullptr;
	int32_t			table[THEMES * VARIANTS];
};

TEST_F( MusicPlayerTest, PlaylistWrapsInOrder ) {
	Playlist( { 4, 9, 2 } );
	EXPECT_FALSE( Q_MusicPlayer::AddToPlaylist( 9 ) ); // already listed
	// Themes run from 0 to 9, so 10 and -1 lie just outside the range.
	EXPECT_FALSE( Q_MusicPlayer::AddToPlaylist( 10 ) );
	EXPECT_FALSE( Q_MusicPlayer::AddToPlaylist( -1 ) );
	EXPECT_EQ( Q_MusicPlayer::GetPlaylistCount(), 3u );
	Q_MusicPlayer::Start( 0.8f, 0.0f );
	ASSERT_TRUE( Q_MusicPlayer::IsPlaying() );
	EXPECT_EQ( Q_MusicPlayer::GetCurrentTheme(), 4 );
	EXPECT_FLOAT_EQ( VoiceOf( Q_MusicPlayer::GetCurrentVoice() )->volume, 0.8f );
	EXPECT_EQ( VoiceOf( Q_MusicPlayer::GetCurrentVoice() )->priority, 100 );
	// 60 frames of 40 ms are 2.4 s, room for five more tracks of 0.3 s. Theme 4 is missing at the
	// front because Start began it.
	const std::vector<int32_t> played = PlayedThemes( 60 );
	ASSERT_GE( played.size(), 5u );
	EXPECT_EQ( std::vector<int32_t>( played.begin(), played.begin() + 5 ), ( std::vector<int32_t>{ 9, 2, 4, 9, 2 } ) );
}

TEST_F( MusicPlayerTest, ShufflePlaysEveryThemeOncePerRound ) {
	Playlist( { 1, 2, 4, 5, 6 } );
	Q_MusicPlayer::SetShuffle( true );
	std::vector<int32_t> order;
	// Read before Start, because the order is expected to change in later rounds.
	for ( uint32_t i = 0; i < 5; i++ ) {
		order.push_back( Q_MusicPlayer::GetPlaylistEntry( i ) );
	}
	Q_MusicPlayer::Start( 1.0f, 0.0f );
	std::vector<int32_t>	   played = { Q_MusicPlayer::GetCurrentTheme() };
	// 200 frames are 8 s, or about 26 tracks of 0.3 s, which covers the four rounds of five
	// checked below.
	const std::vector<int32_t> rest = PlayedThemes( 200 );
	played.insert( played.end(), rest.begin(), rest.end() );
	ASSERT_GE( played.size(), 20u );
	EXPECT_EQ( std::vector<int32_t>( played.begin(), played.begin() + 5 ), order );
	std::vector<std::vector<int32_t>> rounds;
	for ( size_t r = 0; r < 4; r++ ) {
		std::vector<int32_t> round( played.begin() + r * 5, played.begin() + r * 5 + 5 );
		// Stored before the sort, since the comparison after the loop needs the played order.
		rounds.push_back( round );
		std::sort( round.begin(), round.end() );
		EXPECT_EQ( round, ( std::vector<int32_t>{ 1, 2, 4, 5, 6 } ) ) << "round " << r;
	}
	// A new shuffle may happen to repeat the old order, so one differing pair of neighbouring
	// rounds is enough.
	EXPECT_TRUE( rounds[0] != rounds[1] || rounds[1] != rounds[2] || rounds[2] != rounds[3] );
}

TEST_F( MusicPlayerTest, PendingVariantCancelledByGoingBack ) {
	Playlist( { 0 } );
	Q_MusicPlayer::Start( 1.0f, 0.0f );
	const uint32_t voice = Q_MusicPlayer::GetCurrentVoice();
	ASSERT_NE( voice, 0u );
	EXPECT_TRUE( Q_MusicPlayer::SetVariant( 2, 10.0f ) );
	EXPECT_EQ( Q_MusicPlayer::GetPendingVariant(), 2 );
	Frame( 5000 );
	Q_MusicPlayer::SetVariant( 1, 10.0f );
	EXPECT_EQ( Q_MusicPlayer::GetPendingVariant(), -1 );
	// 5 s + 6 s passes the 10 s of the cancelled switch. The next 5 s reach 16 s, past the 15 s at
	// which a delay begun by the second call would end.
	Frame( 6000 );
	Frame( 5000 );
	EXPECT_EQ( Q_MusicPlayer::GetCurrentVoice(), voice );
	EXPECT_EQ( Q_MusicPlayer::GetIncomingVoice(), 0u );
	EXPECT_EQ( Q_MusicPlayer::GetCurrentVariant(), 1 );
	EXPECT_FALSE( Q_MusicPlayer::SetVariant( 3, 0.0f ) );
	EXPECT_FALSE( Q_MusicPlayer::SetVariant( -1, 0.0f ) );
}

TEST_F( MusicPlayerTest, VariantSwitchCrossfadesAtTheSameFraction ) {
	Playlist( { 0 } );
	Q_MusicPlayer::Start( 1.0f, 0.0f );
	const uint32_t old = Q_MusicPlayer::GetCurrentVoice();
	for ( int i = 0; i < 35; i++ ) {
		Frame( 1000 );
	}
	// Asked for at 35 s with a delay of 10 s, the switch is due at 45 s, half of the 90 s track;
	// the same half of the 120 s track is 60 s.
	Q_MusicPlayer::SetVariant( 2, 10.0f );
	for ( int i = 0; i < 10; i++ ) {
		Frame( 1000 );
	}
	EXPECT_EQ( Q_MusicPlayer::GetIncomingVoice(), 0u );
	const float t = Q_Sound::GetStreamTime( old );
	Frame( 20 ); // past the delay: the switch
	const uint32_t incoming = Q_MusicPlayer::GetIncomingVoice();
	ASSERT_NE( incoming, 0u );
	EXPECT_NEAR( t, 45.0f, 0.1f );
	EXPECT_NEAR( Q_Sound::GetStreamTime( incoming ), t * 120.0f / 90.0f, 0.1f );
	EXPECT_NEAR( Q_Sound::GetStreamLength( incoming ), 120.0f, 0.01f );
	EXPECT_EQ( VoiceOf( old )->fadeType, Q_StreamingVoice::FADE_OUT_STOP );
	EXPECT_FLOAT_EQ( VoiceOf( old )->fadeDuration, 2.0f );
	EXPECT_EQ( VoiceOf( incoming )->fadeType, Q_StreamingVoice::FADE_IN_START );
	EXPECT_FLOAT_EQ( VoiceOf( incoming )->fadeDuration, 2.0f );
	// 2.1 s outlast the 2 s crossfade: the old voice stops and the incoming one takes its place as
	// the current voice.
	Frame( 2100 );
	EXPECT_FALSE( Q_Sound::IsStreamActive( old ) );
	EXPECT_EQ( Q_MusicPlayer::GetCurrentVoice(), incoming );
	EXPECT_EQ( Q_MusicPlayer::GetIncomingVoice(), 0u );
	EXPECT_EQ( Q_MusicPlayer::GetCurrentVariant(), 2 );
	EXPECT_TRUE( Q_MusicPlayer::IsPlaying() );
}

TEST_F( MusicPlayerTest, VariantWhileStoppedAppliesToTheNextStart ) {
	Playlist( { 0 } );
	EXPECT_TRUE( Q_MusicPlayer::SetVariant( 2, 10.0f ) );
	// With no track to fade from, the variant is taken at once and the 10 s delay does not apply.
	EXPECT_EQ( Q_MusicPlayer::GetPendingVariant(), -1 );
	Q_MusicPlayer::Start( 1.0f, 0.0f );
	EXPECT_EQ( Q_MusicPlayer::GetCurrentVariant(), 2 );
	EXPECT_NEAR( Q_Sound::GetStreamLength( Q_MusicPlayer::GetCurrentVoice() ), 120.0f, 0.01f );
}

TEST_F( MusicPlayerTest, StopThenStartFollowsOnceTheFadeEnds ) {
	Playlist( { 1, 2 } );
	Q_MusicPlayer::Start( 1.0f, 0.0f );
	const uint32_t first = Q_MusicPlayer::GetCurrentVoice();
	ASSERT_NE( first, 0u );
	EXPECT_TRUE( Q_MusicPlayer::Stop( 0.25f ) );
	EXPECT_FALSE( Q_MusicPlayer::Pause( 0.0f ) ); // stopped: nothing to pause
	// The first track is still fading, so this start is held back together with its volume and
	// fade-in.
	Q_MusicPlayer::Start( 0.8f, 1.0f );
	// 200 ms lie inside the 0.25 s fade; the 100 ms after them pass its end.
	Frame( 200 );
	EXPECT_EQ( Q_MusicPlayer::GetCurrentVoice(), first );
	Frame( 100 ); // the fade has ended: the next track starts in this frame's update
	const uint32_t next = Q_MusicPlayer::GetCurrentVoice();
	ASSERT_NE( next, 0u );
	EXPECT_NE( next, first );
	EXPECT_EQ( Q_MusicPlayer::GetCurrentTheme(), 2 );
	EXPECT_EQ( VoiceOf( next )->fadeType, Q_StreamingVoice::FADE_IN_START );
	EXPECT_FLOAT_EQ( VoiceOf( next )->fadeTo, 0.8f );
	// A stop without a fade ends at once.
	EXPECT_TRUE( Q_MusicPlayer::Stop( 0.0f ) );
	EXPECT_FALSE( Q_MusicPlayer::IsPlaying() );
	EXPECT_FALSE( Q_MusicPlayer::Stop( 0.0f ) );
}

// A track whose voice cannot start counts as ended: the player goes on with the next entry.
TEST_F( MusicPlayerTest, UnplayableTrackMovesOn ) {
	Playlist( { 3, 4 } );
	Q_MusicPlayer::Start( 1.0f, 0.0f );
	// Start itself does not move on to the next entry; that happens in the next frame.
	EXPECT_FALSE( Q_MusicPlayer::IsPlaying() );
	EXPECT_EQ( Q_MusicPlayer::GetCurrentVoice(), 0u );
	Frame( 20 );
	EXPECT_TRUE( Q_MusicPlayer::IsPlaying() );
	EXPECT_EQ( Q_MusicPlayer::GetCurrentTheme(), 4 );
	// A theme without the current variant is skipped as well.
	Playlist( { 5 } );
	Q_MusicPlayer::SetVariant( 2, 0.0f );
	// Theme 4 comes from the old playlist, and 400 ms outlast its 0.3 s. Theme 5 then finds
	// table[5 * 3 + 2] = table[17] at -1.
	Frame( 400 );
	Frame( 20 );
	EXPECT_FALSE( Q_MusicPlayer::IsPlaying() );
}

TEST_F( MusicPlayerTest, MutedMusicStaysSilentThroughPauseAndResume ) {
	Playlist( { 0 } );
	Q_MusicPlayer::Start( 0.9f, 0.0f );
	const uint32_t voice = Q_MusicPlayer::GetCurrentVoice();
	Q_MusicPlayer::Mute( true, 0.0f );
	EXPECT_FLOAT_EQ( VoiceOf( voice )->volume, 0.0f );
	// The system volume is remembered while muted but not applied to the voice; it shows after the
	// unmute as 0.9 * 0.5 = 0.45.
	Q_MusicPlayer::SetSystemVolume( 0.5f, 0.0f );
	EXPECT_FLOAT_EQ( VoiceOf( voice )->volume, 0.0f );
	EXPECT_TRUE( Q_MusicPlayer::Pause( 0.5f ) );
	// 800 ms run past the 0.5 s fade, and each frame is checked because a fade could raise the
	// volume partway.
	for ( int i = 0; i < 8; i++ ) {
		Frame( 100 );
		EXPECT_FLOAT_EQ( VoiceOf( voice )->volume, 0.0f );
	}
	EXPECT_TRUE( Q_MusicPlayer::Resume( 0.5f ) );
	for ( int i = 0; i < 8; i++ ) {
		Frame( 100 );
		EXPECT_FLOAT_EQ( VoiceOf( voice )->volume, 0.0f );
	}
	Q_MusicPlayer::Mute( false, 0.0f );
	EXPECT_FLOAT_EQ( Q_MusicPlayer::GetSystemVolume(), 0.5f );
	EXPECT_FLOAT_EQ( VoiceOf( voice )->volume, 0.45f );
}

// The timer's thread ends a track while the main thread holds the music lock and calls the streams.
TEST_F( MusicPlayerTest, TrackEndOnAnotherThreadWaitsForTheMusicLock ) {
	Playlist( { 0 } );
	Q_MusicPlayer::Start( 1.0f, 0.0f );
	const uint32_t voice = Q_MusicPlayer::GetCurrentVoice();
	EXPECT_TRUE( Q_MusicPlayer::Stop( 0.2f ) );
	// The clock passes the 0.2 s fade without a frame, so the end of the track is left for the
	// other thread to find.
	win::AdvanceVirtualClock( 300000000ll );
	// Entered before the thread starts; otherwise the end could be reported before the checks
	// below.
	Q_MusicPlayer::GetLock().Enter();
	std::thread timer( [] { Q_Sound::ServiceStreams(); } );
	// The service pass leaves the streams lock before it reports the end, so these calls get through.
	for ( int i = 0; i < 200 && Q_Sound::IsStreamActive( voice ); i++ ) {
		std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
	}
	EXPECT_FALSE( Q_Sound::IsStreamActive( voice ) );
	EXPECT_EQ( Q_MusicPlayer::GetCurrentVoice(), voice ); // the report waits for the lock
	// Left before the join, since the timer thread is waiting for this lock and could not finish.
	Q_MusicPlayer::GetLock().Leave();
	timer.join();
	EXPECT_EQ( Q_MusicPlayer::GetCurrentVoice(), 0u );
	EXPECT_FALSE( Q_MusicPlayer::Stop( 0.0f ) );
}

} // namespace
