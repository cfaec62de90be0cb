// The dialogue system: line lengths, subtitles, voices, actor slots, volumes and the line lists' search.

#include <algorithm>
#include <chrono>
#include <limits>

#include "AudioGameFixture.h"

namespace {

class DialogueTest : public AudioGameFixture {
protected:
	// Loading the actor supplies the text table that PlayLine needs. Both switches are set after
	// InitAudio, so the tests do not depend on the stored settings.
	void StartDialogue() {
		ASSERT_TRUE( InitAudio() );
		ASSERT_TRUE( g_DialogueSystem.LoadActor( 0 ) );
		g_DialogueSystem.speechOn = true;
		g_DialogueSystem.subtitlesOn = true;
	}
	// Counts voices that are not idle and carry the dialogue priority. A line that is fading out
	// still counts.
	static uint32_t DialogueVoices() {
		uint32_t n = 0;
		for ( uint32_t i = 0; i < Q_Sound::GetVoiceCount(); i++ ) {
			const Q_StreamingVoice &v = Q_Sound::GetVoices()[i];
			n += v.state != Q_StreamingVoice::STATE_IDLE && v.priority == DIALOGUE_LINE_PRIORITY ? 1 : 0;
		}
		return n;
	}
};

} // namespace

TEST_F( DialogueTest, TheLineLengthComesFromItsFileAndTheExtraTimeOnlyLengthensTheSubtitle ) {
	StartDialogue();
	uint32_t ms = 0;
	// The file lasts 2.3456 s, reported as 2345 whole milliseconds, and the subtitle stays for
	// 2345 + 1000 = 3345. The true flag puts the speaker's name before the text.
	EXPECT_TRUE( g_DialogueSystem.PlayLine( 0, 100, 1000, true, ms ) );
	EXPECT_EQ( ms, 2345u );
	ASSERT_EQ( s_subtitles.size(), 2u ); // the cinematic overlay, then the game's
	for ( const Subtitle &s : s_subtitles ) {
		EXPECT_EQ( s.text, "Warden Hale: The ford is ours." );
		EXPECT_EQ( s.ms, 3345u );
		EXPECT_EQ( s.colour, 0xFFE6C85Au ); // 230, 200, 90
	}
	EXPECT_EQ( DialogueVoices(), 1u );
	EXPECT_EQ( g_DialogueSystem.GetLineCount( 0 ), 1 );

	s_subtitles.clear();
	EXPECT_TRUE( g_DialogueSystem.PlayLine( 0, 101, 0, false, ms ) );
	EXPECT_EQ( ms, 1000u );
	ASSERT_FALSE( s_subtitles.empty() );
	EXPECT_EQ( s_subtitles[0].text, "Movement on the ridge." );

	// an actor out of range shows nothing and has no length
	s_subtitles.clear();
	// Actor indices run from 0 to 37, so 38 is the first one out of range. The length must be
	// written as 0 and not keep the 1000 of the call before.
	EXPECT_FALSE( g_DialogueSystem.PlayLine( 38, 100, 1000, true, ms ) );
	EXPECT_EQ( ms, 0u );
	EXPECT_TRUE( s_subtitles.empty() );
}

// Scripts may wait on the returned length, so it has to be 2345 in every case, even where PlayLine
// returns false. The result tells only whether the parts that were switched on could start.
TEST_F( DialogueTest, ScriptsSeeTheSameLengthWhateverTheLocalSound ) {
	struct Case {
		const char *name;
		bool		soundEnabled; // "NoSound" clears it
		bool		speechOn;
		bool		subtitlesOn;
		bool		result;
		size_t		subtitles;
		uint32_t	voices;
	};
	const Case cases[] = {
		{ "sound, speech and subtitles", true, true, true, true, 2, 1 },
		{ "speech off: subtitle, no voice, still true", true, false, true, true, 2, 0 },
		{ "subtitles off: the voice alone decides", true, true, false, true, 0, 1 },
		{ "NoSound: the voice cannot start", false, true, true, false, 2, 0 },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		// Set before StartDialogue so that InitAudio already sees it. The speech and subtitle
		// switches come after, because StartDialogue turns both on.
		g_AudioManager.enabled = c.soundEnabled;
		StartDialogue();
		g_DialogueSystem.speechOn = c.speechOn;
		g_DialogueSystem.subtitlesOn = c.subtitlesOn;
		s_subtitles.clear();
		uint32_t ms = 0;
		EXPECT_EQ( g_DialogueSystem.PlayLine( 0, 100, 1000, true, ms ), c.result );
		EXPECT_EQ( ms, 2345u );
		EXPECT_EQ( s_subtitles.size(), c.subtitles );
		EXPECT_EQ( DialogueVoices(), c.voices );
		// The line count follows the voices, not the subtitles: a line shown only as text does not
		// occupy the actor.
		EXPECT_EQ( g_DialogueSystem.GetLineCount( 0 ), (int32_t)c.voices );
		g_AudioManager.Shutdown();
	}
	// the sound engine never started: the length still comes from the file
	g_DialogueSystem.Reset();
	// Reset leaves the actor unloaded, so the text table has to be loaded again before PlayLine.
	ASSERT_TRUE( g_DialogueSystem.LoadActor( 0 ) );
	uint32_t ms = 0;
	g_DialogueSystem.PlayLine( 0, 100, 0, false, ms );
	EXPECT_EQ( ms, 2345u );
	EXPECT_NEAR( g_DialogueSystem.GetLineDuration( 0, 100 ), 2.3456f, 1e-4f );
}

// PlayLine checks the text before anything else, so a line without text fails with no length and
// no voice. A failure that comes only from the subtitle does not hold back the voice.
TEST_F( DialogueTest, MissingTextOrRecordFailsEvenWhenNothingWouldShow ) {
	StartDialogue();
	uint32_t ms = 0;
	// line 103 has no text and no line row; the text test comes first, even with subtitles off
	g_DialogueSystem.subtitlesOn = false;
	EXPECT_FALSE( g_DialogueSystem.PlayLine( 0, 103, 0, false, ms ) );
	EXPECT_EQ( ms, 0u );
	EXPECT_EQ( DialogueVoices(), 0u );
	// an actor without a text table
	EXPECT_FALSE( g_DialogueSystem.PlayLine( 1, 100, 0, false, ms ) );
	// a record that went absent while subtitles show: the voice still plays
	g_DialogueSystem.subtitlesOn = true;
	actors[0].present = 0;
	s_subtitles.clear();
	EXPECT_FALSE( g_DialogueSystem.PlayLine( 0, 100, 0, false, ms ) );
	EXPECT_TRUE( s_subtitles.empty() );
	EXPECT_EQ( DialogueVoices(), 1u );
}

TEST_F( DialogueTest, SubtitleColoursAreClampedToAByte ) {
	StartDialogue();
	struct Case {
		int32_t	 r, g, b;
		uint32_t colour;
	};
	for ( const Case &c : { Case{ 300, 0, 255, 0xFFFF00FFu }, Case{ -20, 128, 64, 0xFF008040u } } ) {
		// value2, value3 and value4 are red, green and blue. Each is clamped before packing: 300
		// becomes FF, -20 becomes 00, and 128 and 64 become 80 and 40. Without the clamp, 300
		// would spill into the neighbouring channel.
		actors[0].value2 = c.r;
		actors[0].value3 = c.g;
		actors[0].value4 = c.b;
		s_subtitles.clear();
		ASSERT_TRUE( g_DialogueSystem.ShowSubtitle( 0, 102, 500, false ) );
		ASSERT_FALSE( s_subtitles.empty() );
		EXPECT_EQ( s_subtitles[0].colour, c.colour ) << c.r;
	}
}

TEST_F( DialogueTest, UnloadReturnsAtOnceAndTheSlotFreesWhenTheLinesEnd ) {
	StartDialogue();
	ASSERT_TRUE( g_DialogueSystem.LoadActor( 0 ) ); // two references
	uint32_t ms = 0;
	ASSERT_TRUE( g_DialogueSystem.PlayLine( 0, 101, 0, false, ms ) ); // 1 s
	ASSERT_TRUE( g_DialogueSystem.PlayLine( 0, 102, 0, false, ms ) ); // 1 s
	EXPECT_EQ( g_DialogueSystem.GetLineCount( 0 ), 2 );
	// Takes the references from 2 to 1, so nothing is released yet.
	g_DialogueSystem.UnloadActor( 0 );
	EXPECT_EQ( g_DialogueSystem.GetReferenceCount( 0 ), 1 );
	EXPECT_TRUE( g_DialogueSystem.IsActorInUse( 0 ) );

	const auto start = std::chrono::steady_clock::now();
	// The last reference goes while two lines play. The release has to wait for them, but the call
	// must not: the limit of 200 ms is well below the 1 s a waiting call would take.
	g_DialogueSystem.UnloadActor( 0 );
	EXPECT_LT( std::chrono::steady_clock::now() - start, std::chrono::milliseconds( 200 ) ); // no wait
	EXPECT_TRUE( g_DialogueSystem.IsActorInUse( 0 ) );										 // its lines still play
	// At most 40 frames of 40 ms, 1600 ms in all, enough for lines of 1 s to end.
	for ( int i = 0; i < 40 && g_DialogueSystem.GetLineCount( 0 ) > 0; i++ ) {
		Frame( 40 );
	}
	EXPECT_EQ( g_DialogueSystem.GetLineCount( 0 ), 0 );
	EXPECT_EQ( g_DialogueSystem.GetPlayingLineCount(), 0u );
	EXPECT_FALSE( g_DialogueSystem.IsActorInUse( 0 ) );
	EXPECT_FALSE( g_DialogueSystem.PlayLine( 0, 101, 0, false, ms ) ); // no text table any more

	// a second load while a release waits keeps the slot
	ASSERT_TRUE( g_DialogueSystem.LoadActor( 0 ) );
	ASSERT_TRUE( g_DialogueSystem.PlayLine( 0, 101, 0, false, ms ) );
	g_DialogueSystem.UnloadActor( 0 );
	// Raises the count from 0 to 1 while the release is pending and so cancels it. The 1600 ms
	// that follow outlast the line, which is when a release still pending would free the slot.
	ASSERT_TRUE( g_DialogueSystem.LoadActor( 0 ) );
	for ( int i = 0; i < 40; i++ ) {
		Frame( 40 );
	}
	EXPECT_TRUE( g_DialogueSystem.IsActorInUse( 0 ) );
	EXPECT_EQ( g_DialogueSystem.GetReferenceCount( 0 ), 1 );
	// No line plays now, so the slot is freed within the call.
	g_DialogueSystem.UnloadActor( 0 );
	EXPECT_FALSE( g_DialogueSystem.IsActorInUse( 0 ) );
	g_DialogueSystem.UnloadActor( 0 ); // a free slot: nothing
	g_DialogueSystem.UnloadActor( 38 );
}

// The lines last 2345 and 1000 ms, both longer than the 640 ms run here, so it is the fade that
// ends them and not their own length.
TEST_F( DialogueTest, DisableSpeechFadesThePlayingLinesOut ) {
	StartDialogue();
	uint32_t ms = 0;
	ASSERT_TRUE( g_DialogueSystem.PlayLine( 0, 100, 0, false, ms ) );
	ASSERT_TRUE( g_DialogueSystem.PlayLine( 0, 101, 0, false, ms ) );
	g_DialogueSystem.DisableSpeech();
	EXPECT_FALSE( g_DialogueSystem.speechOn );
	Frame( 240 );
	EXPECT_EQ( g_DialogueSystem.GetLineCount( 0 ), 2 ); // still fading
	Frame( 400 );
	EXPECT_EQ( g_DialogueSystem.GetLineCount( 0 ), 0 );
	EXPECT_EQ( DialogueVoices(), 0u );
	// True because the subtitle still shows and speech that is switched off does not count as a
	// failure.
	EXPECT_TRUE( g_DialogueSystem.PlayLine( 0, 100, 0, false, ms ) ); // silent from now on
	EXPECT_EQ( DialogueVoices(), 0u );
}

// StopAll also drops the actors and clears both switches, so lines played afterwards need a new
// LoadActor. The second pass must find the same state and change nothing.
TEST_F( DialogueTest, StopAllEndsEverythingAndASecondCallFindsNothing ) {
	StartDialogue();
	uint32_t ms = 0;
	ASSERT_TRUE( g_DialogueSystem.PlayLine( 0, 100, 0, false, ms ) );
	ASSERT_TRUE( g_DialogueSystem.PlayLine( 0, 101, 0, false, ms ) );
	for ( int pass = 0; pass < 2; pass++ ) {
		SCOPED_TRACE( pass );
		g_DialogueSystem.StopAll();
		EXPECT_EQ( g_DialogueSystem.GetPlayingLineCount(), 0u );
		EXPECT_EQ( g_DialogueSystem.GetLineCount( 0 ), 0 );
		EXPECT_EQ( DialogueVoices(), 0u );
		EXPECT_FALSE( g_DialogueSystem.IsActorInUse( 0 ) );
		EXPECT_FALSE( g_DialogueSystem.speechOn || g_DialogueSystem.subtitlesOn );
	}
}

TEST_F( DialogueTest, VolumeClampsMutesAndComesFromTheRegistry ) {
	// Written before InitAudio because the volume is read from the registry at start. 2.0 is
	// clamped to 1.0.
	WriteFloat( "DialogVolume", 2.0f );
	ASSERT_TRUE( InitAudio() );
	EXPECT_FLOAT_EQ( g_DialogueSystem.GetVolume(), 1.0f );
	g_DialogueSystem.SetMuted( true );
	// A volume set while muted is kept: GetVolume gives 0 until the mute ends, then 0.5.
	g_DialogueSystem.SetVolume( 0.5f );
	EXPECT_FLOAT_EQ( g_DialogueSystem.GetVolume(), 0.0f );
	g_DialogueSystem.SetMuted( false );
	EXPECT_FLOAT_EQ( g_DialogueSystem.GetVolume(), 0.5f );
	struct Case {
		float in, out;
	};
	// NaN compares false with every number, so an ordinary pair of range tests would let it
	// through. It has to come out as 0.
	for ( const Case &c : { Case{ -0.2f, 0.0f }, Case{ 1.7f, 1.0f }, Case{ std::numeric_limits<float>::quiet_NaN(), 0.0f } } ) {
		g_DialogueSystem.SetVolume( c.in );
		EXPECT_FLOAT_EQ( g_DialogueSystem.GetVolume(), c.out ) << c.in;
	}
	WriteFloat( "DialogVolume", -3.0f );
	WriteInt( "DialogMute", 1 );
	// Reset reads the registry again, which brings in both values written above.
	g_DialogueSystem.Reset();
	EXPECT_TRUE( g_DialogueSystem.IsMuted() );
	EXPECT_FLOAT_EQ( g_DialogueSystem.GetVolume(), 0.0f );
	g_DialogueSystem.SetMuted( false );
	EXPECT_FLOAT_EQ( g_DialogueSystem.GetVolume(), 0.0f ); // the clamped -3.0
}

TEST_F( DialogueTest, TheSortedLineListsFindEveryLine ) {
	// 40 lines of actor 0 in a scrambled order, one id twice, a row of nobody's and one of a bad actor
	static TwoValueNameThreeValueRecord many[44];
	std::vector<uint32_t>				ids;
	for ( uint32_t i = 0; i < 40; i++ ) {
		// 17 and 40 share no factor, so i * 17 % 40 takes each value from 0 to 39 once. The ids
		// are 5, 8, 11 up to 122 in mixed order; row 1 gives 17 * 3 + 5 = 56.
		ids.push_back( ( i * 17u ) % 40u * 3u + 5u );
	}
	ids.push_back( 56 ); // a second line 56
	for ( uint32_t i = 0; i < 44; i++ ) {
		many[i] = {};
		many[i].id = i;
		many[i].present = 1;
		// Rows 0 to 40 belong to actor 0, row 41 to actor -1, and rows 42 and 43 to actor 38. The
		// last three must be left out of every list.
		many[i].value1 = i < 41 ? 0 : ( i == 41 ? -1 : 38 );
		many[i].value2 = i < 41 ? (int32_t)ids[i] : 7;
	}
	Install( 9, many, 44 );
	// Builds the sorted lists from the table just installed, so it must follow Install.
	g_DialogueSystem.Reset();
	for ( uint32_t i = 0; i < 41; i++ ) {
		const DialogueLineEntry *e = g_DialogueSystem.FindLine( 0, ids[i] );
		ASSERT_NE( e, nullptr ) << ids[i];
		EXPECT_EQ( e->lineId, ids[i] );
		EXPECT_EQ( ids[e->lineRow], ids[i] );
	}
	// 0 and 4 lie below the smallest id, 6 and 7 between 5 and 8, and 200 above the largest. 7 is
	// also the id in the rows without a valid actor.
	for ( uint32_t missing : { 0u, 4u, 6u, 200u, 7u } ) {
		EXPECT_EQ( g_DialogueSystem.FindLine( 0, missing ), nullptr ) << missing;
	}
	EXPECT_EQ( g_DialogueSystem.FindLine( 1, 5 ), nullptr );
	EXPECT_EQ( g_DialogueSystem.FindLine( 38, 7 ), nullptr );
}
