// The profile record: defaults, the file form against the writer's bytes, what reading refuses, the repairs
// of Validate and the gamma ramp.

#include <cstring>

#include "ProfileFixture.h"
#include "base/Q_File.h"
#include "persist/PlayerProfile.h"
#include "tools/ProfileWriter.h"

namespace {

// Opens the bytes as an in-memory file and lets the profile read it. False means that either the
// open or the read was refused, so a test that expects false accepts both.
bool ReadBytes( PlayerProfile &profile, const std::vector<uint8_t> &bytes ) {
	Q_File file;
	if ( !file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) ) {
		return false;
	}
	return profile.Read( file );
}

class ProfileFileTest : public ProfileFolderTest {
protected:
	// Saves the profile through the engine's file class and fetches the bytes back with a standard
	// stream. The file must be closed before the stream opens it, or buffered bytes could be
	// absent. Every call reuses the same file name, but the bytes are returned by value, so two
	// results can be compared.
	std::vector<uint8_t> Written( const PlayerProfile &profile ) {
		Q_PathString path;
		GetBaseDirectory( path );
		path.AppendWide( u"\\written.svk" );
		Q_File file;
		EXPECT_TRUE( file.OpenWrite( path ) );
		EXPECT_TRUE( profile.Write( file ) );
		EXPECT_TRUE( file.Close() );
		std::ifstream in( dir + "/written.svk", std::ios::binary );
		return std::vector<uint8_t>( std::istreambuf_iterator<char>( in ), {} );
	}
	// These values have to agree with a default ProfileFileContents, because the tests compare the
	// two byte for byte. A changed default on one side needs the same change on the other.
	static PlayerProfile Defaults() {
		PlayerProfile p;
		p.SetDefaults();
		p.number = 1;
		p.names.name.AssignWide( u"Player" );
		p.names.displayName.AssignWide( u"Player" );
		return p;
	}
};

TEST_F( ProfileFileTest, TheDefaultProfileIsWrittenFieldByFieldAsTheFormatLaysItOut ) {
	const PlayerProfile p = Defaults();
	EXPECT_EQ( Written( p ), WriteProfileFile( ProfileFileContents() ) );

	PlayerProfile withRecords = Defaults();
	withRecords.unitTypeRecords = { { 1, 2, 3, 4, 5, 6, 7, 8 }, { 9, 0, 0, 0, 0, 0, 0, 0 }, { -1, -2, -3, -4, -5, -6, -7, -8 } };
	ProfileFileContents contents;
	contents.unitTypeRecords = { { 1, 2, 3, 4, 5, 6, 7, 8 }, { 9, 0, 0, 0, 0, 0, 0, 0 }, { -1, -2, -3, -4, -5, -6, -7, -8 } };
	const std::vector<uint8_t> bytes = Written( withRecords );
	EXPECT_EQ( bytes, WriteProfileFile( contents ) );
	// The record count is in the file even when it is zero, so the growth is the records alone: 3
	// * 36 = 108 bytes.
	EXPECT_EQ( bytes.size(), Written( p ).size() + 3 * 36 );
}

TEST_F( ProfileFileTest, WhatIsWrittenReadsBackTheSame ) {
	PlayerProfile p = Defaults();
	p.names.multiplayerName1.AssignWide( u"Nick" );
	p.options.difficulty = 2;
	// 0.25 is exact in binary floating point, so the value read back can be compared with plain
	// equality.
	p.options.scrollSpeed = 0.25f;
	p.music.lengths[0] = 32;
	p.display.brightness = 77;
	p.sound.musicVolume = 12;
	// 241 is the last index of the key table and 20 the last mission, so a loop that stops one
	// short shows up here.
	p.keyBindings[241] = { 57, 3, 1 };
	p.SetMissionCompleted( 20, true );
	p.battleGear.Create( 60 );
	// Clearing has to come before SetBit, or it would wipe bit 59. A size of 60 is no multiple of
	// eight, so the size check also catches a size rounded up to whole bytes.
	p.battleGear.ClearAll();
	p.battleGear.SetBit( 59, true );
	p.unitTypeRecords = { { 4, 1, 1, 1, 1, 1, 1, 1 } };

	PlayerProfile back;
	ASSERT_TRUE( ReadBytes( back, Written( p ) ) );
	EXPECT_TRUE( back.names.multiplayerName1 == p.names.multiplayerName1 );
	EXPECT_EQ( back.options.difficulty, 2 );
	EXPECT_EQ( back.options.scrollSpeed, 0.25f );
	EXPECT_EQ( back.music.lengths[0], 32 );
	EXPECT_EQ( back.display.brightness, 77 );
	EXPECT_EQ( back.sound.musicVolume, 12 );
	EXPECT_EQ( back.keyBindings[241].key, 57 );
	EXPECT_TRUE( back.IsMissionCompleted( 20 ) );
	EXPECT_FALSE( back.IsMissionCompleted( 19 ) );
	EXPECT_EQ( back.battleGear.GetSize(), 60u );
	EXPECT_TRUE( back.battleGear.GetBit( 59 ) );
	EXPECT_EQ( back.unitTypeRecords, p.unitTypeRecords );
	// Writing the copy again compares the stored fields that the checks above don't name.
	EXPECT_EQ( Written( back ), Written( p ) );
}

// The second multiplayer name holds the internet password: it stays in memory but is never written.
TEST_F( ProfileFileTest, TheSavedPasswordIsNeverWritten ) {
	ProfileFileContents contents;
	contents.multiplayerName2 = u"hunter2";
	PlayerProfile p;
	ASSERT_TRUE( ReadBytes( p, WriteProfileFile( contents ) ) );
	EXPECT_TRUE( p.names.multiplayerName2 == Q_String( u"hunter2" ) );
	EXPECT_EQ( Written( p ), WriteProfileFile( ProfileFileContents() ) );
}

TEST( PlayerProfileRead, RefusesBadHeadersRecordsAndEveryShortFile ) {
	struct Case {
		const char		   *what;
		ProfileFileContents contents;
	};
	std::vector<Case> cases( 3 );
	cases[0].what = "a version only nearly 1.0";
	// This literal is the next float above 1.0, so the read must compare the version exactly,
	// without a tolerance.
	cases[0].contents.chunkVersion = 1.0000001f;
	cases[1].what = "a unit-type record of version 2";
	// The record version is stored with a record, so at least one record is needed for the wrong
	// version to reach the file.
	cases[1].contents.unitTypeRecords = { { 1, 0, 0, 0, 0, 0, 0, 0 } };
	cases[1].contents.recordVersion = 2;
	cases[2].what = "a record count the bytes cannot hold";
	for ( const Case &c : cases ) {
		std::vector<uint8_t> bytes = WriteProfileFile( c.contents );
		// This compares pointers, not text. It works because c refers to an element of cases, so
		// the third case holds the very same pointer.
		if ( c.what == cases[2].what ) {
			// the last four bytes are the record count
			bytes[bytes.size() - 4] = 0xFF;
			// The count was zero, so its bytes become FF 00 00 7F, which is 0x7F0000FF or
			// 2130706687 in little-endian order. It is positive as a signed number too, so a check
			// for negative counts would not be enough to refuse it.
			bytes[bytes.size() - 1] = 0x7F;
		}
		PlayerProfile p;
		EXPECT_FALSE( ReadBytes( p, bytes ) ) << c.what;
	}

	std::vector<uint8_t> tagged = WriteProfileFile( ProfileFileContents() );
	tagged[4] = 'X';
	PlayerProfile wrongTag;
	EXPECT_FALSE( ReadBytes( wrongTag, tagged ) );

	const std::vector<uint8_t> whole = WriteProfileFile( ProfileFileContents() );
	// Tries each length from 0 to 200, then goes on in steps of 97 (297, 394 and so on) to keep
	// the test short. As 97 is one more than a multiple of four, the later cuts fall at changing
	// positions within four-byte fields. The full length is excluded, since that file is valid.
	for ( size_t cut = 0; cut < whole.size(); cut += ( cut < 200 ? 1 : 97 ) ) {
		PlayerProfile p;
		EXPECT_FALSE( ReadBytes( p, std::vector<uint8_t>( whole.begin(), whole.begin() + long( cut ) ) ) ) << cut;
	}
}

TEST( PlayerProfileRead, KeyBindingsPastTheTableAreSkippedAndTheNextItemStillReads ) {
	ProfileFileContents contents;
	// The file holds one binding more than the table's 242. Entry 242 has no place in memory but
	// its bytes must still be consumed, otherwise the missions after it would be read from the
	// wrong offset.
	contents.keyCount = 243;
	contents.keys.assign( 243, { 5, 0, 1 } );
	contents.keys[242] = { 99, 9, 9 };
	contents.missions = ProfileBits::Make( 21, { 3 } );
	PlayerProfile p;
	ASSERT_TRUE( ReadBytes( p, WriteProfileFile( contents ) ) );
	EXPECT_EQ( p.keyBindings[241].key, 5 );
	EXPECT_TRUE( p.IsMissionCompleted( 3 ) );
	// Mission 4 must be clear: if the mission word were lost, the rule for a missing word would
	// mark every mission done and the check on mission 3 would still pass.
	EXPECT_FALSE( p.IsMissionCompleted( 4 ) );
}

// The completed missions always come back as 21 bits: stored as 21 they are unchanged, a longer array keeps its
// first 21, a shorter one keeps what its word held, and with no word stored every mission counts as done.
TEST( PlayerProfileRead, CompletedMissionsComeBackAsTwentyOneBits ) {
	struct Case {
		ProfileBits			  stored;
		std::vector<uint32_t> expectSet;
	};
	ProfileBits short5 = ProfileBits::Make( 5, { 1 } );
	short5.words[0] |= 1u << 10; // a bit past the stored size, in the stored word
	ProfileBits			  none = ProfileBits::Make( 0 );
	std::vector<uint32_t> all;
	for ( uint32_t i = 0; i < 21; i++ ) {
		all.push_back( i );
	}
	// In the 40-bit case bit 20 is the last one kept and bit 21 the first one dropped. In the
	// 5-bit case bit 10 survives although it lies past the stored size, because the stored word is
	// taken over unmasked.
	const Case cases[] = {
		{ ProfileBits::Make( 21, { 0, 7, 20 } ), { 0, 7, 20 } },
		{ ProfileBits::Make( 40, { 2, 20, 21, 39 } ), { 2, 20 } },
		{ short5, { 1, 10 } },
		{ none, all },
	};
	for ( const Case &c : cases ) {
		ProfileFileContents contents;
		contents.missions = c.stored;
		PlayerProfile p;
		ASSERT_TRUE( ReadBytes( p, WriteProfileFile( contents ) ) ) << c.stored.size;
		EXPECT_EQ( p.completedMissions.GetSize(), 21u );
		// The count can reveal a bit left set past the first 21, which the loop below doesn't look
		// at.
		EXPECT_EQ( p.completedMissions.GetSetCount(), uint32_t( c.expectSet.size() ) ) << c.stored.size;
		for ( uint32_t i = 0; i < 21; i++ ) {
			const bool expected = std::find( c.expectSet.begin(), c.expectSet.end(), i ) != c.expectSet.end();
			EXPECT_EQ( p.IsMissionCompleted( int( i ) ), expected ) << c.stored.size << " bit " << i;
		}
	}
	PlayerProfile p;
	EXPECT_FALSE( p.IsMissionCompleted( -1 ) );
	EXPECT_FALSE( p.IsMissionCompleted( 21 ) );
}

// Validate repairs in different ways. Scroll speed and slider are clamped to 0..1, difficulty 3
// and colour 10 fall back to 0, and nonzero flag words such as 7 and -1 become 1. A playlist
// length of 511 is cut to 32 and -4 is raised to 0, but 512 makes the whole profile refused.
TEST( PlayerProfileValidate, BringsRangedFieldsBackAndRefusesHugePlaylists ) {
	PlayerProfile p;
	p.SetDefaults();
	p.display.detailChoice2 = 0;
	p.options.difficulty = 3;
	p.names.playerColour = 10;
	p.options.scrollSpeed = -0.5f;
	p.options.sliderValue = 2.0f;
	p.names.optionWord1 = 7;
	p.options.optionWord4 = -1;
	p.display.detailChoice1 = 3;
	p.music.lengths[0] = 511;
	p.music.lengths[1] = -4;
	ASSERT_TRUE( p.Validate() );
	EXPECT_EQ( p.display.detailChoice2, 8 );
	EXPECT_EQ( p.options.difficulty, 0 );
	EXPECT_EQ( p.names.playerColour, 0 );
	EXPECT_EQ( p.options.scrollSpeed, 0.0f );
	EXPECT_EQ( p.options.sliderValue, 1.0f );
	EXPECT_EQ( p.names.optionWord1, 1 );
	EXPECT_EQ( p.options.optionWord4, 1 );
	EXPECT_EQ( p.display.detailChoice1, 1 );
	EXPECT_EQ( p.music.lengths[0], 32 );
	EXPECT_EQ( p.music.lengths[1], 0 );

	// The second round starts from repaired values and goes out of range on the other side: detail
	// choice 0 and 9 both end at 8.
	p.display.detailChoice2 = 9;
	p.options.scrollSpeed = 2.0f;
	ASSERT_TRUE( p.Validate() );
	EXPECT_EQ( p.display.detailChoice2, 8 );
	EXPECT_EQ( p.options.scrollSpeed, 1.0f );

	// The other fields were just repaired, so this length alone causes the refusal.
	p.music.lengths[1] = 512;
	EXPECT_FALSE( p.Validate() );
}

TEST( PlayerProfileGamma, TheRampFollowsTheBrightnessCurveTruncated ) {
	struct Case {
		int		 brightness;
		int		 entry;
		uint16_t value;
	};
	// The values fit 65535 * (entry / 255) ^ (1 / (0.2 + 0.018 * brightness)). At brightness 100
	// that is a square root: entry 64 gives about 32831.7, stored as 32831 because the fraction is
	// cut off. Entries 0 and 255 map to 0 and 65535 whatever the exponent.
	const Case cases[] = { { 50, 128, 35023 }, { 100, 64, 32831 }, { 0, 200, 19450 }, { 50, 0, 0 }, { 50, 255, 65535 } };
	for ( const Case &c : cases ) {
		uint16_t ramp[3][256];
		ComputeGammaRamp( c.brightness, ramp );
		EXPECT_EQ( ramp[0][c.entry], c.value ) << c.brightness << " " << c.entry;
		EXPECT_EQ( ramp[2][c.entry], c.value );
	}
}

TEST( PlayerProfileKeys, DefaultsComeFromTheHookElseEveryKeyIsUnbound ) {
	PlayerProfile plain;
	EXPECT_EQ( plain.keyBindings[0].key, -1 );
	EXPECT_EQ( plain.keyBindings[241].enabled, 0u );
	g_ProfileKeyDefaults = []( ProfileKeyBinding( &table )[PROFILE_KEY_BINDING_COUNT] ) { table[3] = { 30, 1, 1 }; };
	PlayerProfile hooked;
	// The hook is a global that the constructor consults, so it is cleared right after use to keep
	// it from later profiles. Entry 4, which the hook left alone, must still be unbound.
	g_ProfileKeyDefaults = nullptr;
	EXPECT_EQ( hooked.keyBindings[3].key, 30 );
	EXPECT_EQ( hooked.keyBindings[4].key, -1 );
}

} // namespace
