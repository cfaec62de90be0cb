// The profile list: loading the folder, the current and default profile, names, saving and setting aside.

#include "ProfileFixture.h"

#include <cstdint>

#include "base/Q_File.h"
#include "persist/PlayerProfile.h"
#include "tools/ProfileWriter.h"

namespace {

// Uses one text for both names; a test that needs them to differ changes displayName afterwards.
ProfileFileContents Named( const std::u16string &name, int32_t number ) {
	ProfileFileContents c;
	c.name = name;
	c.displayName = name;
	c.number = number;
	return c;
}

// Returns a std::string so that comparisons go by content; two character pointers would be
// compared by address.
std::string Narrow( const Q_String &text ) {
	return text.GetNarrow();
}

using ProfileManagerTest = ProfileFolderTest;

TEST_F( ProfileManagerTest, WithoutFilesTheListIsEmptyAndDefaultIsCurrent ) {
	EXPECT_TRUE( ProfileManager::LoadAllProfiles() );
	EXPECT_EQ( ProfileManager::GetProfileCount(), 0u );
	EXPECT_EQ( Narrow( ProfileManager::GetCurrentProfileName() ), "Default" );
	// Loading must not create the folder as a side effect.
	EXPECT_FALSE( std::filesystem::exists( dir + "/PlayerProfiles" ) );
}

TEST_F( ProfileManagerTest, ProfilesAreListedByNumberAndTheNextGetsTheHighestPlusOne ) {
	// The files are placed with 7 before 3, so the order found below has to come from the stored
	// numbers.
	Place( "profileSeven.svk", WriteProfileFile( Named( u"Seven", 7 ) ) );
	Place( "profileThree.svk", WriteProfileFile( Named( u"Three", 3 ) ) );
	// The extension is matched with its case, so this file is ignored. Its number 9 therefore
	// doesn't count, and the next new profile gets 8, not 10.
	Place( "profileCaps.SVK", WriteProfileFile( Named( u"Caps", 9 ) ) );
	Place( "notes.txt", { 1, 2, 3 } );
	char before[4096];
	ASSERT_NE( getcwd( before, sizeof( before ) ), nullptr );
	ASSERT_TRUE( ProfileManager::LoadAllProfiles() );
	char after[4096];
	ASSERT_NE( getcwd( after, sizeof( after ) ), nullptr );
	// Loading must leave the process in the working directory it started from.
	EXPECT_STREQ( before, after );

	ASSERT_EQ( ProfileManager::GetProfileCount(), 2u );
	EXPECT_EQ( ProfileManager::GetFirstProfile()->number, 3 );
	// GetNextProfile continues from where GetFirstProfile or the previous call stopped and returns
	// null past the last profile.
	EXPECT_EQ( ProfileManager::GetNextProfile()->number, 7 );
	EXPECT_EQ( ProfileManager::GetNextProfile(), nullptr );
	EXPECT_EQ( ProfileManager::CreateProfile()->number, 8 );
	EXPECT_EQ( ProfileManager::FindProfile( Q_String( u"Caps" ) ), nullptr );
	// Names are compared without regard to case but in full length, so a leading part such as
	// "Seve" finds nothing.
	ASSERT_NE( ProfileManager::FindProfile( Q_String( u"sEVEN" ) ), nullptr );
	EXPECT_EQ( ProfileManager::FindProfile( Q_String( u"Seve" ) ), nullptr );
	EXPECT_TRUE( ProfileManager::DeleteProfile( Q_String( u"three" ) ) );
	EXPECT_FALSE( ProfileManager::DeleteProfile( Q_String( u"three" ) ) );
}

TEST_F( ProfileManagerTest, TheLastUsedProfileIsCurrentWhileItExists ) {
	Place( "profileAnna.svk", WriteProfileFile( Named( u"Anna", 1 ) ) );
	Place( "profileBen.svk", WriteProfileFile( Named( u"Ben", 2 ) ) );
	// The stored name is spelled differently from the profile's. The match ignores case, and the
	// current name is then reported in the profile's own spelling.
	Place( "profiles.dat", WriteLastProfileFile( u"ben" ) );
	ProfileManager::LoadAllProfiles();
	EXPECT_EQ( Narrow( ProfileManager::GetCurrentProfileName() ), "Ben" );

	ProfileManager::SetCurrentProfile( Q_String( u"Anna" ) );
	// Selecting a profile marks it as changed and writes profiles.dat at once, without a separate
	// save. An unknown name leaves that file as it was.
	EXPECT_TRUE( ProfileManager::FindProfile( Q_String( u"Anna" ) )->changed );
	EXPECT_EQ( Contents( "profiles.dat" ), WriteLastProfileFile( u"Anna" ) );
	ProfileManager::SetCurrentProfile( Q_String( u"Nobody" ) );
	EXPECT_EQ( Contents( "profiles.dat" ), WriteLastProfileFile( u"Anna" ) );

	// the named profile was deleted outside the game
	std::filesystem::remove( ProfilePath( "profileAnna.svk" ) );
	ProfileManager::LoadAllProfiles();
	EXPECT_EQ( Narrow( ProfileManager::GetCurrentProfileName() ), "Default" );

	// These bytes name no listed profile. Ben is still in the folder, but the result must be
	// Default and not simply the first profile found.
	Place( "profiles.dat", { 0, 0xFF, 0xFF } );
	ProfileManager::LoadAllProfiles();
	EXPECT_EQ( Narrow( ProfileManager::GetCurrentProfileName() ), "Default" );
}

TEST_F( ProfileManagerTest, ADamagedOrUnsafeProfileIsSetAsideNotDeletedAndReportedOnce ) {
	std::vector<uint8_t> damaged = WriteProfileFile( Named( u"Broken", 1 ) );
	damaged.resize( damaged.size() / 2 );
	Place( "profileBroken.svk", damaged );
	Place( "profileUp.svk", WriteProfileFile( Named( u"..\\x", 2 ) ) );
	Place( "profileSlash.svk", WriteProfileFile( Named( u"a/b", 3 ) ) );
	Place( "profileEmpty.svk", WriteProfileFile( Named( u"", 4 ) ) );
	// This name has 32 characters, one more than a profile name may have.
	Place( "profileLong.svk", WriteProfileFile( Named( u"ThirtyTwoCharactersLongNameHere!", 7 ) ) );
	Place( "profileGood.svk", WriteProfileFile( Named( u"Good", 5 ) ) );
	// Without case this is the same name as "Good". Just one of the two can be listed, and the
	// checks below expect it to be the one numbered 5.
	Place( "profileGood2.svk", WriteProfileFile( Named( u"GOOD", 6 ) ) );

	testing::internal::CaptureStderr();
	ProfileManager::LoadAllProfiles();
	const std::string told = testing::internal::GetCapturedStderr();

	ASSERT_EQ( ProfileManager::GetProfileCount(), 1u );
	EXPECT_EQ( ProfileManager::GetFirstProfile()->number, 5 );
	for ( const char *file : { "profileBroken.svk", "profileUp.svk", "profileSlash.svk", "profileEmpty.svk", "profileLong.svk", "profileGood2.svk" } ) {
		EXPECT_FALSE( std::filesystem::exists( ProfilePath( file ) ) ) << file;
		EXPECT_TRUE( std::filesystem::exists( ProfilePath( std::string( file ) + ".bad" ) ) ) << file;
	}
	// Setting aside renames the file and keeps its bytes, so the player's data can still be
	// examined or recovered.
	EXPECT_EQ( Contents( "profileBroken.svk.bad" ), damaged );
	size_t shown = 0;
	// Counts the message by searching again from one past the last hit. Six files are set aside in
	// this load, yet the player is told once.
	for ( size_t at = told.find( "Player Profile Error" ); at != std::string::npos; at = told.find( "Player Profile Error", at + 1 ) ) {
		shown++;
	}
	EXPECT_EQ( shown, 1u );

	// the set-aside files are not loaded again
	testing::internal::CaptureStderr();
	// The names now end in ".bad", so the second load passes over them and has nothing to report.
	ProfileManager::LoadAllProfiles();
	EXPECT_EQ( testing::internal::GetCapturedStderr().find( "Player Profile Error" ), std::string::npos );
	EXPECT_EQ( ProfileManager::GetProfileCount(), 1u );
}

// Numbers run from 1: after a profile numbered with the highest int the next new one takes the lowest number no
// profile has (no overflow), and a file numbered 0 (the default profile's) or below is set aside as damaged.
TEST_F( ProfileManagerTest, TheNextNumberPastTheHighestIntIsTheLowestFreeOne ) {
	Place( "profileTop.svk", WriteProfileFile( Named( u"Top", INT32_MAX ) ) );
	Place( "profileOne.svk", WriteProfileFile( Named( u"One", 1 ) ) );
	Place( "profileThree.svk", WriteProfileFile( Named( u"Three", 3 ) ) );
	Place( "profileZero.svk", WriteProfileFile( Named( u"Zero", 0 ) ) );
	Place( "profileBelow.svk", WriteProfileFile( Named( u"Below", INT32_MIN ) ) );
	testing::internal::CaptureStderr();
	ProfileManager::LoadAllProfiles();
	EXPECT_NE( testing::internal::GetCapturedStderr().find( "Player Profile Error" ), std::string::npos );
	ASSERT_EQ( ProfileManager::GetProfileCount(), 3u );
	for ( const char *file : { "profileZero.svk", "profileBelow.svk" } ) {
		EXPECT_TRUE( std::filesystem::exists( ProfilePath( std::string( file ) + ".bad" ) ) ) << file;
	}
	// Numbers 1, 3 and the highest int are taken, so the free ones are handed out from below: 2,
	// then 4, then 5. Deleting One frees its number, and 1 is the next given.
	EXPECT_EQ( ProfileManager::CreateProfile()->number, 2 );
	EXPECT_EQ( ProfileManager::CreateProfile()->number, 4 );
	EXPECT_EQ( ProfileManager::CreateProfile()->number, 5 );
	EXPECT_TRUE( ProfileManager::DeleteProfile( Q_String( u"One" ) ) );
	EXPECT_EQ( ProfileManager::CreateProfile()->number, 1 );

	// below the highest int the next is still the highest plus one
	ProfileManager::Clear();
	// Clear forgets the profiles created above, which were never saved. The reload is expected to
	// find 1 and 3 taken again, so once the highest int is given out the lowest free number is 2.
	std::filesystem::remove( ProfilePath( "profileTop.svk" ) );
	Place( "profileNearTop.svk", WriteProfileFile( Named( u"NearTop", INT32_MAX - 1 ) ) );
	ProfileManager::LoadAllProfiles();
	EXPECT_EQ( ProfileManager::CreateProfile()->number, INT32_MAX );
	EXPECT_EQ( ProfileManager::CreateProfile()->number, 2 );
}

// A file cut anywhere (inside its fixed fields above all) is refused and set aside, never listed with the missing
// fields zero.
TEST_F( ProfileManagerTest, AProfileCutInsideItsFixedFieldsIsSetAside ) {
	const std::vector<uint8_t> whole = WriteProfileFile( Named( u"Cut", 1 ) );
	for ( size_t cut = 0; cut < whole.size(); cut += cut < 300 ? 1 : 97 ) {
		ProfileManager::Clear();
		// The folder is emptied in each round, since a ".bad" file from the previous cut would
		// satisfy the last check by itself.
		std::filesystem::remove_all( dir + "/PlayerProfiles" );
		Place( "profileCut.svk", std::vector<uint8_t>( whole.begin(), whole.begin() + static_cast<long>( cut ) ) );
		testing::internal::CaptureStderr();
		ProfileManager::LoadAllProfiles();
		// The error text is expected for every cut and is captured just to keep it out of the test
		// output.
		testing::internal::GetCapturedStderr();
		EXPECT_EQ( ProfileManager::GetProfileCount(), 0u ) << cut;
		EXPECT_TRUE( std::filesystem::exists( ProfilePath( "profileCut.svk.bad" ) ) ) << cut;
	}
}

TEST_F( ProfileManagerTest, NamesThatCannotFormAFileNameAreRefused ) {
	struct Case {
		const char16_t *name;
		bool			valid;
	};
	// The last two names have 31 and 32 characters, the longest allowed and the first refused. A
	// single dot is enough for a refusal, not just a leading "..".
	const Case cases[] = { { u"Player", true }, { u"", false }, { u"a.b", false }, { u"..\\x", false }, { u"a/b", false }, { u"tab\tname", false }, { u"what?", false }, { u"1234567890123456789012345678901", true }, { u"12345678901234567890123456789012", false } };
	for ( const Case &c : cases ) {
		EXPECT_EQ( ProfileManager::IsValidProfileName( Q_String( c.name ) ), c.valid ) << Q_String( c.name ).GetNarrow();
	}
	// Checking a name must not touch the disk.
	EXPECT_TRUE( std::filesystem::is_empty( dir ) );
}

TEST_F( ProfileManagerTest, SavingWritesChangedProfilesAndKeepsTheMarkOnAFailure ) {
	ProfileManager::LoadAllProfiles();
	// Both pointers are used after further calls, so the manager has to keep a profile at the same
	// address while others are created and saved.
	PlayerProfile *a = ProfileManager::CreateProfile();
	a->names.name.AssignWide( u"Alpha" );
	a->changed = true;
	PlayerProfile *b = ProfileManager::CreateProfile();
	b->names.name.AssignWide( u"Beta" );
	b->changed = true;
	// a folder where Beta's file belongs makes its write fail
	std::filesystem::create_directories( ProfilePath( "profileBeta.svk" ) );

	// One failed profile makes the result false but doesn't stop the rest: Alpha is written and
	// loses its mark, while Beta keeps its mark so that the next save tries it again.
	EXPECT_FALSE( ProfileManager::SaveChangedProfiles() );
	EXPECT_FALSE( a->changed );
	EXPECT_TRUE( b->changed );
	PlayerProfile back;
	Q_File		  file;
	Q_PathString  path;
	ProfileManager::GetProfileFilePath( Q_String( u"Alpha" ), path );
	ASSERT_TRUE( file.OpenRead( path ) );
	ASSERT_TRUE( back.Read( file ) );
	EXPECT_TRUE( back.names.name == Q_String( u"Alpha" ) );

	// The directory has to go first, because it occupies the name the file needs.
	std::filesystem::remove( ProfilePath( "profileBeta.svk" ) );
	EXPECT_TRUE( ProfileManager::SaveChangedProfiles() );
	EXPECT_FALSE( b->changed );
	EXPECT_TRUE( std::filesystem::is_regular_file( ProfilePath( "profileBeta.svk" ) ) );

	// a profile left unchanged is not written again
	const auto written = std::filesystem::last_write_time( ProfilePath( "profileAlpha.svk" ) );
	EXPECT_TRUE( ProfileManager::SaveChangedProfiles() );
	EXPECT_EQ( std::filesystem::last_write_time( ProfilePath( "profileAlpha.svk" ) ), written );
}

TEST_F( ProfileManagerTest, ReplayAndSavePathsFollowTheCurrentProfile ) {
	ProfileFileContents c = Named( u"Player", 1 );
	// The two names differ on purpose. The replay path uses the display name with the slash
	// dropped ("MeYou"), while the save folder uses the profile name.
	c.displayName = u"Me/You";
	Place( "profilePlayer.svk", WriteProfileFile( c ) );
	Place( "profiles.dat", WriteLastProfileFile( u"Player" ) );
	ProfileManager::LoadAllProfiles();
	Q_PathString base, replay, saves;
	GetBaseDirectory( base );
	ProfileManager::GetReplayFilePath( replay );
	ProfileManager::GetSavedGameFolder( saves );
	EXPECT_EQ( Narrow( replay ), Narrow( base ) + "\\Replays\\Replay_MeYou.svy" );
	EXPECT_EQ( Narrow( saves ), Narrow( base ) + "\\Saves\\Player\\" );
}

} // namespace
