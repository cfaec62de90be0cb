// Unit voice responses, the level's ambient sources and the audio section of a saved game.

#include <cstring>

#include "AudioGameFixture.h"
#include "app/GameRandom.h"

namespace {

class UnitResponsesTest : public AudioGameFixture {};

// Compares the raw bytes of both generators, so one extra draw is enough to make them differ.
bool SameState( const Q_Random &a, const Q_Random &b ) {
	return std::memcmp( &a, &b, sizeof( Q_Random ) ) == 0;
}

} // namespace

TEST_F( UnitResponsesTest, VariantsStopAtTheFirstEmptyPairAndWeighCumulatively ) {
	// The arguments are row, event, speech set, low volume, high volume, chance, and then pairs of
	// file and weight. The -1 ends the list, so the pair of file 20 behind it is not used.
	SetResponse( 0, 4, 0, 1.0f, 1.0f, 1.0f, { { 12, 3 }, { 15, 1 }, { -1, 5 }, { 20, 4 } } );
	SetResponse( 1, 1, 0, 1.0f, 1.0f, 1.0f, { { 1, 2 }, { 2, 0 }, { 3, 4 } } ); // weight 0 ends it too
	responses[2].present = 0;
	ASSERT_TRUE( InitAudio() );
	const UnitResponse &a = g_AudioManager.GetUnitResponse( 0 );
	EXPECT_EQ( a.variantCount, 2u );
	EXPECT_EQ( a.files[0], 12 );
	// Weights are stored as running shares of their sum: 3 of 4 gives 0.75, and the last variant
	// reaches 1.
	EXPECT_FLOAT_EQ( a.weights[0], 0.75f );
	EXPECT_EQ( a.files[1], 15 );
	EXPECT_FLOAT_EQ( a.weights[1], 1.0f );
	EXPECT_EQ( g_AudioManager.GetUnitResponse( 1 ).variantCount, 1u );
	const UnitResponse &absent = g_AudioManager.GetUnitResponse( 2 );
	EXPECT_EQ( absent.variantCount, 0u );
	EXPECT_EQ( absent.speechSet, 0 );
	// With no variants and a chance of 0, an absent row has nothing to play.
	EXPECT_FLOAT_EQ( absent.chance, 0.0f );
	EXPECT_EQ( g_AudioManager.GetSpeechSet( 0 ).slot, 0 );
	EXPECT_EQ( g_AudioManager.GetSpeechSet( 0 ).priority, 60 );
	EXPECT_EQ( g_AudioManager.GetSpeechSet( 5 ).slot, 0 ); // absent row
}

TEST_F( UnitResponsesTest, ChanceAndSpeechSetBounds ) {
	SetResponse( 0, 4, 1, 1.0f, 1.0f, 1.0f, { { 1, 1 } } );
	SetResponse( 1, 5, 1, 1.0f, 1.0f, 0.0f, { { 1, 1 } } );
	ASSERT_TRUE( InitAudio() );
	int always = 0, never = 0;
	for ( int i = 0; i < 20; i++ ) {
		// Set 1 has no slot, so a response still talking could not block the next one and only the
		// chance decides.
		const uint32_t a = g_AudioManager.PlayUnitResponse( 1, 4 );
		const uint32_t b = g_AudioManager.PlayUnitResponse( 1, 5 );
		always += a != 0 ? 1 : 0;
		never += b != 0 ? 1 : 0;
		// Each round starts with nothing playing, so twenty rounds cannot run out of voices.
		g_AudioManager.StopAllSounds( 0.0f );
		Frame( 40 );
	}
	EXPECT_EQ( always, 20 );
	EXPECT_EQ( never, 0 );
	struct Case {
		int32_t set;
		int32_t event;
	};
	// Set 1 has rows for events 4 and 5 only, so event 9 leaves nothing to choose from.
	for ( const Case &c : { Case{ -1, 4 }, Case{ 20, 4 }, Case{ 1, 9 } } ) {
		SCOPED_TRACE( c.set );
		EXPECT_EQ( g_AudioManager.PlayUnitResponse( c.set, c.event ), 0u );
		EXPECT_EQ( g_AudioManager.PlayUnitResponse3D( c.set, c.event, Q_Vector( 0.0f, 0.0f, 0.0f ) ), 0u );
	}
}

TEST_F( UnitResponsesTest, ASlotKeepsItsSetFromTalkingOverItself ) {
	SetResponse( 0, 4, 0, 1.0f, 1.0f, 1.0f, { { 1, 1 } } ); // set 0: slot 0
	SetResponse( 1, 4, 1, 1.0f, 1.0f, 1.0f, { { 1, 1 } } ); // set 1: no slot
	SetResponse( 2, 4, 2, 1.0f, 1.0f, 1.0f, { { 1, 1 } } ); // set 2: slot 40, which is none
	ASSERT_TRUE( InitAudio() );
	const uint32_t first = g_AudioManager.PlayUnitResponse( 0, 4 );
	ASSERT_NE( first, 0u );
	EXPECT_EQ( g_AudioManager.GetResponseSlot( 0 ), first );
	Frame( 250 );
	EXPECT_EQ( g_AudioManager.PlayUnitResponse( 0, 4 ), 0u ); // still talking
	// Another 400 ms, 650 in all. The response is still talking at 250 ms and must have ended by
	// now, which frees the slot for the next request.
	for ( int i = 0; i < 10; i++ ) {
		Frame( 40 );
	}
	ASSERT_FALSE( g_AudioManager.IsInstanceActive( first ) );
	EXPECT_NE( g_AudioManager.PlayUnitResponse( 0, 4 ), 0u );
	// A set without a usable slot has nothing that remembers its last response, so two may sound
	// at once.
	for ( int32_t set : { 1, 2 } ) {
		SCOPED_TRACE( set );
		EXPECT_NE( g_AudioManager.PlayUnitResponse( set, 4 ), 0u );
		EXPECT_NE( g_AudioManager.PlayUnitResponse( set, 4 ), 0u );
	}

	// speech off: nothing plays, yet an ended slot is cleared
	g_AudioManager.StopAllSounds( 0.0f );
	Frame( 40 );
	g_AudioManager.SetSpeechEnabled( false );
	EXPECT_EQ( g_AudioManager.PlayUnitResponse( 0, 4 ), 0u );
	EXPECT_EQ( g_AudioManager.GetResponseSlot( 0 ), 0u );
}

TEST_F( UnitResponsesTest, SwappedVolumesAreReorderedAndDrawnBetween ) {
	// The low volume is given as 0.9 and the high one as 0.6; loading swaps them, so a draw falls
	// between 0.6 and 0.9.
	SetResponse( 0, 4, 1, 0.9f, 0.6f, 1.0f, { { 1, 1 } } );
	ASSERT_TRUE( InitAudio() );
	for ( int i = 0; i < 10; i++ ) {
		const uint32_t played = g_AudioManager.PlayUnitResponse( 1, 4 );
		ASSERT_NE( played, 0u );
		// The drawn volume becomes the base volume of the instance.
		const float v = Q_SoundInstancePool::Find( played )->params.baseVolume;
		EXPECT_GE( v, 0.6f );
		EXPECT_LE( v, 0.9f );
		g_AudioManager.StopAllSounds( 0.0f );
		Frame( 40 );
	}
	EXPECT_FLOAT_EQ( g_AudioManager.GetUnitResponse( 0 ).volumeLow, 0.6f );
	EXPECT_FLOAT_EQ( g_AudioManager.GetUnitResponse( 0 ).volumeHigh, 0.9f );
}

// The machines of a game may differ in sound: one plays, one runs "NoSound", one's set is still talking.
// Responses asked for in simulation steps draw from the sound generator, so the game's generators stay
// together.
TEST_F( UnitResponsesTest, ResponsesNeverTouchTheSimulationGenerators ) {
	// Two variants, a volume range and a chance of one half each call for a random choice, so a
	// draw from the wrong generator would show.
	SetResponse( 0, 4, 0, 0.5f, 1.0f, 0.5f, { { 1, 1 }, { 2, 1 } } );
	ReseedGameRandom( 11 );
	Q_Random before[NUM_GAME_RANDOM_STREAMS];
	// Taken once before both passes: with sound and without it, the generators must still match
	// this same copy.
	std::memcpy( (void *)before, (const void *)g_GameRandomStreams, sizeof( before ) );
	for ( bool sound : { true, false } ) {
		SCOPED_TRACE( sound );
		g_AudioManager.enabled = sound;
		ASSERT_TRUE( InitAudio() );
		for ( int i = 0; i < 30; i++ ) {
			// Requests come every 40 ms while set 0 may still be talking in its slot, so refused
			// requests are covered as well as played ones.
			g_AudioManager.PlayUnitResponse( 0, 4 );
			g_AudioManager.PlayUnitResponse3D( 0, 4, Q_Vector( 5.0f, 5.0f, 0.0f ) );
			Frame( 40 );
		}
		for ( uint32_t s = 0; s < NUM_GAME_RANDOM_STREAMS; s++ ) {
			EXPECT_TRUE( SameState( before[s], g_GameRandomStreams[s] ) ) << "stream " << s;
		}
		// The next pass needs a fresh InitAudio, which reads the changed enabled flag.
		g_AudioManager.Shutdown();
	}
}

// ---------------------------------------------------------------- ambient sources

namespace {

class AmbienceTest : public AudioGameFixture {
protected:
	// A river of three points (day 2, night 1), a forest edge of two (day and night 2).
	void SetUpSources() {
		// A record starts with the key, the number of points, the day sound and the night sound;
		// its last value is the height added to each of its points.
		const AmbientSourceRecord records[2] = { { 7, 3, 2, 1, -1.0f, 20.0f, 40.0f, 1.5f }, { 9, 2, 2, 2, 0.5f, 10.0f, 30.0f, 3.0f } };
		const Q_Vector			  points[5] = { Q_Vector( 0.0f, 0.0f, 1.0f ), Q_Vector( 10.0f, 0.0f, 2.0f ), Q_Vector( 20.0f, 0.0f, 3.0f ),
												Q_Vector( 50.0f, 50.0f, 4.0f ), Q_Vector( 60.0f, 50.0f, 5.0f ) };
		// Both sources draw on one array in record order: the river takes points 0 to 2 and the
		// forest edge points 3 and 4.
		g_AudioManager.SetUpAmbientSources( records, 2, points, 5 );
	}
	// The reference points into the manager's own list, so it must be fetched again after
	// ClearLevelAudio or a new set-up.
	static AmbientSource &Source( size_t i ) { return g_AudioManager.GetAmbientSources()[i]; }
};

} // namespace

TEST_F( AmbienceTest, SourcesTakeTheirOwnPointsRaisedByTheirOwnHeight ) {
	ASSERT_TRUE( InitAudio() );
	SetUpSources();
	ASSERT_EQ( g_AudioManager.GetAmbientSources().size(), 2u );
	// Point heights plus the source's own: 1 + 1.5 = 2.5 for the river and 4 + 3 = 7 for the
	// forest. The final 0 only pads the row, as the forest has two points.
	const float z[2][3] = { { 2.5f, 3.5f, 4.5f }, { 7.0f, 8.0f, 0.0f } };
	for ( size_t s = 0; s < 2; s++ ) {
		const AmbientSource &a = Source( s );
		ASSERT_EQ( a.points.size(), s == 0 ? 3u : 2u );
		for ( size_t i = 0; i < a.points.size(); i++ ) {
			EXPECT_FLOAT_EQ( a.points[i].z, z[s][i] );
		}
		EXPECT_EQ( a.cue, 0u ); // the time of day starts them
	}
	EXPECT_FLOAT_EQ( Source( 1 ).points[0].x, 50.0f );
	// points that run past the array end the list
	const AmbientSourceRecord tooMany = { 1, 9, 2, 2, -1.0f, 1.0f, 2.0f, 0.0f };
	const Q_Vector			  one( 0.0f, 0.0f, 0.0f );
	// The two sources from above are removed first; otherwise the list could not come out empty.
	g_AudioManager.ClearLevelAudio();
	g_AudioManager.SetUpAmbientSources( &tooMany, 1, &one, 1 );
	EXPECT_TRUE( g_AudioManager.GetAmbientSources().empty() );
}

TEST_F( AmbienceTest, MapSoundsOffLeavesTheLevelSilent ) {
	ASSERT_TRUE( InitAudio() );
	SetUpSources();
	g_GameOptions.mapSounds = false;
	// Runs with the sources of SetUpSources still in place, so with the option off it has to
	// remove them too.
	g_AudioManager.SetUpLevelAudio();
	EXPECT_TRUE( g_AudioManager.GetAmbientSources().empty() );
	// and a saved game's entries find nothing to change
	std::vector<uint8_t> section = { 1, 0, 0, 0, 7, 0, 0, 0, 1, 1 };
	// One entry, key 7 disabled, then the speech byte. The section is well formed, so reading
	// succeeds although no source has that key.
	EXPECT_TRUE( g_AudioManager.ReadSaveSection( section.data(), (uint32_t)section.size(), 2 ) );
	EXPECT_TRUE( g_AudioManager.GetAmbientSources().empty() );
}

TEST_F( AmbienceTest, TheDayNightSwitchChangesOnlySourcesWhoseSoundsDiffer ) {
	ASSERT_TRUE( InitAudio() );
	SetUpSources();
	g_AudioManager.SwitchAmbientSounds( true, 2.0f );
	const uint32_t river = Source( 0 ).cue, forest = Source( 1 ).cue;
	ASSERT_NE( river, 0u );
	ASSERT_NE( forest, 0u );
	EXPECT_TRUE( Source( 0 ).dayPlaying && !Source( 0 ).nightPlaying );
	// The river has sound 2 by day and 1 by night, so the definition of its cue tells which one is
	// running.
	EXPECT_EQ( Q_SoundCuePool::Find( river )->definitionId, 2 );

	g_AudioManager.SwitchAmbientSounds( true, 2.0f ); // again: nothing
	EXPECT_EQ( Source( 0 ).cue, river );
	EXPECT_EQ( Source( 1 ).cue, forest );

	g_AudioManager.SwitchAmbientSounds( false, 30.0f );
	EXPECT_NE( Source( 0 ).cue, river ); // switched to its night sound
	EXPECT_EQ( Q_SoundCuePool::Find( Source( 0 ).cue )->definitionId, 1 );
	EXPECT_TRUE( Source( 0 ).nightPlaying && !Source( 0 ).dayPlaying );
	// Restarting a sound that is the same for day and night would only be heard as a break, so the
	// cue must stay the same.
	EXPECT_EQ( Source( 1 ).cue, forest ); // one sound for both: skipped
	const uint32_t night = Source( 0 ).cue;
	g_AudioManager.SwitchAmbientSounds( false, 30.0f );
	EXPECT_EQ( Source( 0 ).cue, night );
	g_AudioManager.SwitchAmbientSounds( true, 2.0f );
	EXPECT_EQ( Q_SoundCuePool::Find( Source( 0 ).cue )->definitionId, 2 );
}

TEST_F( AmbienceTest, DisabledSourcesStaySilentAndComeBackWithTheirSound ) {
	ASSERT_TRUE( InitAudio() );
	SetUpSources();
	g_AudioManager.SwitchAmbientSounds( false, 0.0f );
	const uint32_t night = Source( 0 ).cue;
	g_AudioManager.SetAmbientSourceEnabled( 7, false, 0.0f );
	EXPECT_TRUE( Source( 0 ).disabled );
	// The stop takes effect by the next frame, even with a fade of 0.
	Frame( 40 );
	EXPECT_FALSE( g_AudioManager.IsSoundPlaying( night ) );
	g_AudioManager.SwitchAmbientSounds( true, 0.0f ); // flags follow while disabled, no sound starts
	EXPECT_TRUE( Source( 0 ).dayPlaying );
	EXPECT_FALSE( g_AudioManager.IsSoundPlaying( Source( 0 ).cue ) );
	// The source was disabled at night and the switch to day came meanwhile, so it must return
	// with the day sound, definition 2, and not the one it was stopped with.
	g_AudioManager.SetAmbientSourceEnabled( 7, true, 0.0f );
	EXPECT_FALSE( Source( 0 ).disabled );
	EXPECT_TRUE( g_AudioManager.IsSoundPlaying( Source( 0 ).cue ) );
	EXPECT_EQ( Q_SoundCuePool::Find( Source( 0 ).cue )->definitionId, 2 );
	// An unknown key is ignored.
	g_AudioManager.SetAmbientSourceEnabled( 99, false, 0.0f ); // no such key
	g_AudioManager.ClearLevelAudio();
	EXPECT_TRUE( g_AudioManager.GetAmbientSources().empty() );
}

TEST_F( AmbienceTest, TheSavedSectionRoundTripsAtBothVersions ) {
	ASSERT_TRUE( InitAudio() );
	SetUpSources();
	g_AudioManager.SetAmbientSourceEnabled( 9, false, 0.0f );
	g_AudioManager.SetSpeechEnabled( false );
	std::vector<uint8_t> bytes;
	g_AudioManager.WriteSaveSection( bytes );
	// A count of 4 bytes, low byte first, then 5 bytes for each source, its key and a disabled
	// byte, and one speech byte at the end: 4 + 2 * 5 + 1 = 15.
	const std::vector<uint8_t> expected = { 2, 0, 0, 0, 7, 0, 0, 0, 0, 9, 0, 0, 0, 1, 0 };
	EXPECT_EQ( bytes, expected );

	struct Case {
		uint32_t version;
		bool	 speechAfter; // speech was switched on before the load
	};
	for ( const Case &c : { Case{ 1, true }, Case{ 2, false } } ) {
		SCOPED_TRACE( c.version );
		// Both settings are put to the opposite of what was saved, so a load that did nothing
		// would fail the checks.
		g_AudioManager.SetAmbientSourceEnabled( 9, true, 0.0f );
		g_AudioManager.SetSpeechEnabled( true );
		// Version 1 has no speech byte, so its section is 14 bytes long and the load leaves speech
		// as it was.
		const uint32_t size = c.version == 1 ? (uint32_t)bytes.size() - 1 : (uint32_t)bytes.size();
		ASSERT_TRUE( g_AudioManager.ReadSaveSection( bytes.data(), size, c.version ) );
		EXPECT_FALSE( Source( 0 ).disabled );
		EXPECT_TRUE( Source( 1 ).disabled );
		EXPECT_EQ( g_AudioManager.IsSpeechEnabled(), c.speechAfter );
	}
}

TEST_F( AmbienceTest, AShortOrOverCountedSectionFailsAndChangesNothing ) {
	ASSERT_TRUE( InitAudio() );
	SetUpSources();
	// Every entry says disabled and the speech byte says off, so each value applied before a
	// failure would show in the checks.
	std::vector<uint8_t> bytes = { 2, 0, 0, 0, 7, 0, 0, 0, 1, 9, 0, 0, 0, 1, 0 };
	// Two entries end at byte 14: 12 bytes cut the second one, and 14 leave no room for the speech
	// byte that version 2 needs. A count of 200 would take 4 + 200 * 5 = 1004 bytes, and 3 bytes
	// cannot hold the count itself.
	const struct {
		const char *name;
		uint32_t	size;
		uint32_t	version;
		uint8_t		count;
	} cases[] = {
		{ "cut inside an entry", 12, 2, 2 },
		{ "no speech byte at version 2", 14, 2, 2 },
		{ "a count past the bytes", 15, 1, 200 },
		{ "not even a count", 3, 1, 2 },
	};
	for ( const auto &c : cases ) {
		SCOPED_TRACE( c.name );
		bytes[0] = c.count;
		// In the first case the entry of source 7 is complete and only the second is cut, so the
		// whole section has to be checked before any entry is applied.
		EXPECT_FALSE( g_AudioManager.ReadSaveSection( bytes.data(), c.size, c.version ) );
		EXPECT_FALSE( Source( 0 ).disabled );
		EXPECT_FALSE( Source( 1 ).disabled );
		EXPECT_TRUE( g_AudioManager.IsSpeechEnabled() );
	}
	// With no bytes at all there is no count to read, so this fails and does not pass as an empty
	// list.
	EXPECT_FALSE( g_AudioManager.ReadSaveSection( nullptr, 0, 2 ) );
}
