// The computer profiles read from a folder of ini files: defaults, conversions, the name order, and the list's
// changes in place.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ai/ComputerProfileList.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "tests/tools/EnginePath.h"

namespace {

// Checks how a profile list is filled from ini files, changed in memory and carried through its
// binary record. Each test gets a new empty folder and its own list; it writes the ini files it
// needs before loading, since the list sees only what is in the folder at that moment. Index 0 is
// the default profile after a load, so profiles from files or added later start at 1. The record
// tests write the list to a file in the same folder and read the raw bytes back, to check the
// layout or to feed a second list.
class ProfileFolder : public ::testing::Test {
protected:
	std::filesystem::path host;
	ComputerProfileList	  list;

	void SetUp() override {
		// The random suffix keeps runs at the same time, or one that left its folder behind, from
		// sharing files.
		host = std::filesystem::temp_directory_path() / ( "qz_ai_profiles_" + std::to_string( std::random_device{}() ) );
		std::filesystem::create_directories( host );
	}
	void TearDown() override {
		// With an error code, remove_all reports a failed removal there instead of throwing out of
		// the teardown.
		std::error_code ignored;
		std::filesystem::remove_all( host, ignored );
	}

	void Write( const std::string &name, const std::string &text ) const {
		// Binary mode keeps each \n a single byte on every platform.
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
	// A failed ASSERT here returns from this helper only, not from the test that called it, so
	// tests go on to assert the count before they use a profile.
	void				 Load() { ASSERT_TRUE( list.LoadFolder( Engine( host ).c_str() ) ); }
	// The list's record as its writer puts it in a file.
	std::vector<uint8_t> Record( bool withVersion ) const {
		const std::filesystem::path path = host / "record.bin";
		{
			// The inner scope ends the writer and the file before the stream below opens the same
			// path.
			Q_File file;
			EXPECT_TRUE( file.OpenWrite( EnginePathOf( path ) ) );
			if ( withVersion ) {
				EXPECT_TRUE( list.WriteWithVersion( file ) );
			} else {
				Q_ByteWriter out( file );
				// Flush runs only if SaveState succeeded, and must come before Close so that
				// buffered bytes reach the file.
				EXPECT_TRUE( list.SaveState( out, false ) && out.Flush() );
			}
			EXPECT_TRUE( file.Close() );
		}
		std::ifstream in( path, std::ios::binary );
		return std::vector<uint8_t>( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
	}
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
	// The cases run on one list, each over the value the last one left: 2 gives 45, then 1 brings
	// it down to 30. Values outside 0 to 2 also end at 30.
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
	// A key that is present but has no leading number gives 0, not the 50 of a missing key: "abc"
	// and the empty value read as 0, and 0x20 stops at the x. 150 and -3 are clamped to 100 and 0.
	// Memory stands under another section, so it counts as missing.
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
	// A.ini and a.ini tie once case is folded, and the exact comparison then puts A (65) before a
	// (97). Plain byte order would wrongly put C.ini ahead of a.ini. The two names are separate
	// files only where the file system tells case apart.
	for ( const char *name : { "b.ini", "a.ini", "C.ini", "A.ini", "notes.txt" } ) {
		Write( name, std::string( "[AIPlayerSettings]\nName=" ) + name + "\n" );
	}
	// A directory with a matching name must not become a profile: the count of 5 is the default
	// and four files.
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
	// Value 11 is one past the last, -1 is below the first, and profile 1 does not exist yet; the
	// loop below shows that none of these calls changed the default.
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

// The list's record: a replay's starts with the version word 1 and has one before each profile, a saved
// game's has none; both read back to the same list, file names and strings included.
TEST_F( ProfileFolder, TheRecordCarriesVersionWordsOnlyForReplaysAndReadsBackWhole ) {
	Write( "a.ini", "[AIPlayerSettings]\nName=Tanner\nCleverness=75\n" );
	Load();
	// The last value lies above 100 on purpose, to show that neither adding nor reading back
	// clamps it.
	const float values[NUM_PROFILE_VALUES] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 120 };
	list.AddProfile( "Remote", values );
	for ( const bool withVersion : { true, false } ) {
		const std::vector<uint8_t> bytes = Record( withVersion );
		// version word, first word 1, count 3, then the first profile's version word (or its file name's flag)
		const std::vector<uint8_t> head = withVersion ? std::vector<uint8_t>{ 1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0 } : std::vector<uint8_t>{ 1, 0, 0, 0, 3, 0, 0, 0, 0 };
		// The head's range is taken from the front of bytes, so the record must be at least that
		// long.
		ASSERT_GE( bytes.size(), head.size() );
		EXPECT_EQ( std::vector<uint8_t>( bytes.begin(), bytes.begin() + static_cast<long>( head.size() ) ), head ) << withVersion;
		// strings: a flag, the length with its end, two bytes a character (an empty one 5 bytes) = 94; 3 x 44 floats
		EXPECT_EQ( bytes.size(), withVersion ? 12u + 12u + 94u + 132u : 8u + 94u + 132u );

		ComputerProfileList back;
		Q_ByteReader		reader( bytes.data(), static_cast<uint32_t>( bytes.size() ) );
		ASSERT_TRUE( back.LoadState( reader, withVersion ) );
		EXPECT_EQ( reader.GetRemaining(), 0u );
		ASSERT_EQ( back.GetCount(), 3u );
		EXPECT_STREQ( back.GetProfile( 0 )->fileName.GetNarrow(), "No FileName" );
		EXPECT_STREQ( back.GetProfile( 1 )->fileName.GetNarrow(), "a.ini" );
		EXPECT_STREQ( back.GetProfile( 1 )->name.GetNarrow(), "Tanner" );
		EXPECT_EQ( back.GetProfile( 1 )->values[PROFILE_CLEVERNESS], 75.0f );
		EXPECT_STREQ( back.GetProfile( 2 )->name.GetNarrow(), "Remote" );
		EXPECT_EQ( back.GetProfile( 2 )->values[10], 120.0f ) << "values are read as written";
		EXPECT_EQ( back.GetProfile( 3 ), nullptr );
	}
}

// A cut record or a count the bytes cannot hold is refused before the list changes.
TEST_F( ProfileFolder, ARecordThatCannotBeReadWholeLeavesTheListAsItWas ) {
	Load();
	list.AddProfile( "Kept", list.GetProfile( 0 )->values );
	const std::vector<uint8_t> bytes = Record( true );
	std::vector<uint8_t>	   huge = bytes;
	// Bytes 8 to 11 hold the count, low byte first, after the two leading words; this turns 2 into
	// 65535.
	huge[8] = 0xFF;
	huge[9] = 0xFF;
	// Three bytes off the end leave one byte of the last float, so the failure comes only after
	// the first profile could be read whole.
	const struct {
		const char			*name;
		std::vector<uint8_t> data;
	} cases[] = {
		{ "empty", {} },
		{ "cut in the last profile", std::vector<uint8_t>( bytes.begin(), bytes.end() - 3 ) },
		{ "a count beyond the bytes", huge },
	};
	for ( const auto &c : cases ) {
		// The target starts with one profile and the record holds two, so the count shows whether
		// a refused load changed the list.
		ComputerProfileList target;
		target.LoadFolder( "" );
		Q_ByteReader in( c.data.data(), static_cast<uint32_t>( c.data.size() ) );
		EXPECT_FALSE( target.LoadState( in, true ) ) << c.name;
		ASSERT_EQ( target.GetCount(), 1u ) << c.name;
		EXPECT_STREQ( target.GetProfile( 0 )->fileName.GetNarrow(), "No FileName" ) << c.name;
	}
}

} // namespace
