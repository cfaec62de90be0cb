// The computer profiles read from a folder of ini files: defaults, conversions, the name order, and the list's
// changes in place.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "ai/ComputerProfileList.h"

namespace {

class ProfileFolder : public ::testing::Test {
protected:
	std::filesystem::path host;
	ComputerProfileList	  list;

	void SetUp() override {
		host = std::filesystem::temp_directory_path() / ( "qz_ai_profiles_" + std::to_string( std::random_device{}() ) );
		std::filesystem::create_directories( host );
	}
	void TearDown() override {
		std::error_code ignored;
		std::filesystem::remove_all( host, ignored );
	}

	void Write( const std::string &name, const std::string &text ) const {
		std::ofstream out( host / name, std::ios::binary | std::ios::trunc );
		out << text;
	}
	std::string Engine( const std::filesystem::path &p ) const {
		std::string text = p.string();
		for ( char &c : text ) {
			c = c == '/' ? '\\' : c;
		}
		return text;
	}
	void Load() { ASSERT_TRUE( list.LoadFolder( Engine( host ).c_str() ) ); }
};

TEST_F( ProfileFolder, WithoutTheFolderOnlyTheDefaultStandsAndTheDifficultySetsItsIntelligence ) {
	ASSERT_TRUE( list.LoadFolder( Engine( host / "missing" ).c_str() ) );
	ASSERT_EQ( list.GetCount(), 1u );
	const ComputerProfile *p = list.GetProfile( 0 );
	ASSERT_NE( p, nullptr );
	EXPECT_STREQ( p->fileName.GetNarrow(), "No FileName" );
	EXPECT_TRUE( p->name.IsEmpty() );
	for ( float v : p->values ) {
		EXPECT_EQ( v, 50.0f );
	}
	EXPECT_EQ( list.GetProfile( 1 ), nullptr );
	const struct {
		int32_t difficulty;
		float	intelligence;
	} cases[] = { { 0, 15.0f }, { 2, 45.0f }, { 1, 30.0f }, { 3, 30.0f }, { -1, 30.0f } };
	for ( const auto &c : cases ) {
		list.ApplyDifficulty( c.difficulty );
		EXPECT_EQ( list.GetProfile( 0 )->values[PROFILE_INTELLIGENCE], c.intelligence ) << "difficulty " << c.difficulty;
	}
}

TEST_F( ProfileFolder, ValuesAreReadAsLeadingNumbersClampedAndMissingKeysAreFifty ) {
	Write( "one.ini", "[AIPlayerSettings]\nName=100% %s %n\nAggressiveness=150\nCleverness=-3\nExploration=abc\n"
					  "Harassment=\nIntelligence=12.5xyz\nAttention_Span=0x20\n[Other]\nMemory=7\n" );
	Load();
	ASSERT_EQ( list.GetCount(), 2u );
	const ComputerProfile &p = *list.GetProfile( 1 );
	EXPECT_STREQ( p.fileName.GetNarrow(), "one.ini" );
	EXPECT_STREQ( p.name.GetNarrow(), "100% %s %n" ) << "the name is taken literally";
	const float expected[NUM_PROFILE_VALUES] = { 100.0f, 0.0f, 0.0f, 0.0f, 12.5f, 0.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f };
	for ( int32_t i = 0; i < NUM_PROFILE_VALUES; i++ ) {
		EXPECT_EQ( p.values[i], expected[i] ) << ComputerProfileList::GetValueKey( i );
	}
}

TEST_F( ProfileFolder, AFileWithoutTheSectionIsABadFilenameOfFifties ) {
	Write( "empty.ini", "[Elsewhere]\nName=Nobody\n" );
	Load();
	ASSERT_EQ( list.GetCount(), 2u );
	EXPECT_STREQ( list.GetProfile( 1 )->name.GetNarrow(), "Bad Filename" );
	for ( float v : list.GetProfile( 1 )->values ) {
		EXPECT_EQ( v, 50.0f );
	}
}

// Every machine numbers the profiles alike: by name with the case folded, then exactly; other files are passed by.
TEST_F( ProfileFolder, FilesAreTakenInNameOrderWhateverTheDirectoryGives ) {
	for ( const char *name : { "b.ini", "a.ini", "C.ini", "A.ini", "notes.txt" } ) {
		Write( name, std::string( "[AIPlayerSettings]\nName=" ) + name + "\n" );
	}
	std::filesystem::create_directories( host / "folder.ini" );
	Load();
	ASSERT_EQ( list.GetCount(), 5u );
	const char *order[] = { "A.ini", "a.ini", "b.ini", "C.ini" };
	for ( uint32_t i = 0; i < 4; i++ ) {
		EXPECT_STREQ( list.GetProfile( static_cast<int32_t>( i + 1 ) )->fileName.GetNarrow(), order[i] );
	}
}

TEST_F( ProfileFolder, SetValueClampsAndIgnoresWhatIsNotThereWhileAddProfileKeepsItsValues ) {
	Load();
	list.SetValue( 0, 3, 250.0f );
	EXPECT_EQ( list.GetProfile( 0 )->values[3], 100.0f );
	list.SetValue( 0, 11, 7.0f );
	list.SetValue( 0, -1, 7.0f );
	list.SetValue( 1, 0, 7.0f );
	for ( int32_t i = 0; i < NUM_PROFILE_VALUES; i++ ) {
		EXPECT_EQ( list.GetProfile( 0 )->values[i], i == 3 ? 100.0f : 50.0f );
	}
	float values[NUM_PROFILE_VALUES];
	for ( int32_t i = 0; i < NUM_PROFILE_VALUES; i++ ) {
		values[i] = 120.0f;
	}
	EXPECT_EQ( list.AddProfile( "Remote", values ), 1 );
	EXPECT_EQ( list.GetProfile( 1 )->values[0], 120.0f ) << "a received profile is stored as it came";
	EXPECT_TRUE( list.GetProfile( 1 )->fileName.IsEmpty() );
	EXPECT_STREQ( list.GetProfile( 1 )->name.GetNarrow(), "Remote" );
}

} // namespace
