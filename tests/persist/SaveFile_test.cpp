// The saved-game file: its sections and markers, the refusals of OpenSavedGame and the safe save.

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "app/ApplicationObject.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/ProgramVersion.h"
#include "app/TurnController.h"
#include "persist/SaveContinuation.h"
#include "persist/SaveFile.h"
#include "persist/SaveSections.h"
#include "tests/app/AppTestFiles.h"
#include "tests/persist/SaveFixture.h"

namespace {

// The sections in this range get fake data in the tests. The ones before it (class table, array
// counts and settings) are written and read by the program's own code.
constexpr int32_t FIRST_FAKE = SECTION_GAME_TIME;
constexpr int32_t LAST_FAKE = SECTION_CONSOLE;

int32_t				 s_ExtraByteSection = 0; // this section's writer adds one byte
int32_t				 s_FailingSection = 0;	 // this section's writer fails after its data
// Indexed directly by section number, hence the one extra element. The start offsets are noted
// during a save and tell the test where each marker must be.
uint64_t			 s_SectionStart[LAST_FAKE + 1];
std::vector<int32_t> s_ReadOrder;

// Gives each section its own value, for example 0xA4 for section 4, so data taken from another
// section's place is noticed.
uint8_t FakeByte( int32_t n ) {
	return static_cast<uint8_t>( 0xA0 + n );
}

// Section n's data: n bytes of one value.
template <int32_t N>
bool FakeWrite( Q_File &file ) {
	file.Tell( &s_SectionStart[N] );
	std::vector<uint8_t> bytes( N + ( s_ExtraByteSection == N ? 1 : 0 ), FakeByte( N ) );
	if ( !file.Write( bytes.data(), 1, static_cast<unsigned int>( bytes.size() ), false ) ) {
		return false;
	}
	// The failure is reported after the data has gone out, so the save has to deal with a file
	// that is already partly written.
	return s_FailingSection != N;
}

// Takes exactly N bytes, so a byte added by the writer stays unread and the marker is then looked
// for one byte too early. The section is noted before the read, so the order also includes a
// section whose read fails.
template <int32_t N>
bool FakeRead( Q_File &file ) {
	s_ReadOrder.push_back( N );
	std::vector<uint8_t> bytes( N );
	if ( !file.Read( bytes.data(), 1, N ) ) {
		return false;
	}
	for ( uint8_t b : bytes ) {
		if ( b != FakeByte( N ) ) {
			return false;
		}
	}
	return true;
}

// The fakes are templates and need their number at compile time. The sequence counts from 0, and
// adding FIRST_FAKE turns it into section numbers.
template <int32_t... N>
void InstallFakes( std::integer_sequence<int32_t, N...> ) {
	( SetSaveSection( N + FIRST_FAKE, FakeWrite<N + FIRST_FAKE>, FakeRead<N + FIRST_FAKE> ), ... );
}

// Copies the bytes because the offset need not be aligned for a 64-bit load. The caller must make
// sure that eight bytes are there.
uint64_t U64At( const std::vector<uint8_t> &bytes, uint64_t offset ) {
	uint64_t value = 0;
	std::memcpy( &value, bytes.data() + offset, 8 );
	return value;
}

int32_t S32At( const std::vector<uint8_t> &bytes, uint64_t offset ) {
	int32_t value = 0;
	std::memcpy( &value, bytes.data() + offset, 4 );
	return value;
}

} // namespace

// The save code works on globals, so the fixture puts them into a known state around every test.
// Some tests also call SetUp inside a loop to start a case afresh, which is why it begins by
// dropping whatever the previous case left open.
class SaveFileTest : public ::testing::Test {
protected:
	AppTestFolder folder;

	void SetUp() override {
		Forget();
		g_GameSetup.Reset();
		g_GameSetup.levelName.AssignNarrow( "Levels\\Before.lvl" );
		g_GameOptions.gameType = 1;
		g_SaveFormatVersion = SAVE_FORMAT_VERSION;
		g_SavedArrayCounts = SavedArrayCounts();
		g_ApplicationObject.SetState( APP_STATE_LOCAL_GAME );
		g_TurnController.keepClock = false;
		s_ExtraByteSection = 0;
		s_FailingSection = 0;
		s_ReadOrder.clear();
	}
	void TearDown() override {
		Forget();
		g_GameSetup.Reset();
	}
	// Can be called repeatedly and in the middle of a load: the table pointer is cleared after the
	// delete, so a second call deletes null, which does nothing.
	static void Forget() {
		g_SaveFile.Close();
		delete g_SavedClassVersions;
		g_SavedClassVersions = nullptr;
		g_LoadingSavedGame = 0;
		ClearSaveSections();
		ClearContinuationEntries();
	}

	Q_PathString Path( const char *name = "game.sav" ) const { return folder.EnginePath( name ); }

	// Opens the file and loads every section as the game initialisation does.
	bool LoadAll( const Q_String &path ) {
		// A failure returns with the file still open and the load under way; the next Forget
		// cleans that up.
		if ( !OpenSavedGame( path ) ) {
			return false;
		}
		for ( int32_t s = 0; s < NUM_SAVE_SECTIONS; s++ ) {
			if ( !LoadSavedGameSection( s ) ) {
				return false;
			}
		}
		FinishSavedGameLoad();
		return true;
	}
};

TEST_F( SaveFileTest, EveryMarkerHoldsItsOwnOffsetAndTheGameLoadsBack ) {
	InstallFakes( std::make_integer_sequence<int32_t, LAST_FAKE - FIRST_FAKE + 1>() );
	ASSERT_TRUE( SaveGameToFile( Path(), g_ProgramVersion ) );
	EXPECT_EQ( g_SavedClassVersions, nullptr );
	const std::vector<uint8_t> bytes = folder.ReadBytes( "game.sav" );

	// header, format version 5, section 1 of 660 bytes with a marker after each group
	ASSERT_GT( bytes.size(), 700u );
	EXPECT_EQ( std::memcmp( bytes.data(), "TSMRSTVL", 8 ), 0 );
	uint32_t versionBits = 0;
	std::memcpy( &versionBits, bytes.data() + 8, 4 );
	// The program version is a float; comparing its bits checks the exact stored pattern and
	// avoids rounding.
	EXPECT_EQ( versionBits, 0x3DB85404u );
	EXPECT_EQ( S32At( bytes, 12 ), 5 );
	EXPECT_EQ( S32At( bytes, 16 ), 11 );
	// The table version stands at 16, so the first group's entries start at 20. Each group is
	// followed by an eight-byte marker whose value is its own offset, so a reader that took too
	// much or too little finds a number that doesn't match its position.
	uint64_t at = 20;
	for ( int32_t g = 1; g <= SavedClassVersions::NUM_GROUPS; g++ ) {
		at += 4 * SavedClassVersions::GetGroupSize( g );
		EXPECT_EQ( U64At( bytes, at ), at ) << "group " << g;
		at += 8;
	}
	// The section begins at 16 with the table version, so its size includes that word and the
	// group markers.
	EXPECT_EQ( at - 16, static_cast<uint64_t>( SavedClassVersions::SECTION_BYTES ) );
	EXPECT_EQ( SavedClassVersions::SECTION_BYTES, 660 );
	const int32_t counts[6] = { 10, 80, 64, 3, 9, 20 };
	for ( int32_t i = 0; i < 6; i++ ) {
		EXPECT_EQ( S32At( bytes, at + 4 * i ), counts[i] );
	}
	// section 3 ends with the game type and its marker right before section 4
	EXPECT_EQ( S32At( bytes, s_SectionStart[FIRST_FAKE] - 12 ), 1 );
	EXPECT_EQ( U64At( bytes, s_SectionStart[FIRST_FAKE] - 8 ), s_SectionStart[FIRST_FAKE] - 8 );
	for ( int32_t n = FIRST_FAKE; n <= LAST_FAKE; n++ ) {
		// Section n holds n bytes of fake data, so its marker follows at start + n.
		const uint64_t marker = s_SectionStart[n] + n;
		EXPECT_EQ( U64At( bytes, marker ), marker ) << "section " << n;
	}
	// the block: version 1, no entries, its marker last
	const uint64_t block = s_SectionStart[LAST_FAKE] + LAST_FAKE + 8;
	EXPECT_EQ( S32At( bytes, block ), 1 );
	EXPECT_EQ( S32At( bytes, block + 4 ), 0 );
	EXPECT_EQ( U64At( bytes, bytes.size() - 8 ), bytes.size() - 8 );

	// Values in memory are changed first, so the checks after the open prove that they come from
	// the file.
	g_GameSetup.levelName.AssignNarrow( "Levels\\Other.lvl" );
	g_GameOptions.gameType = 4;
	ASSERT_TRUE( OpenSavedGame( Path() ) );
	EXPECT_EQ( g_ApplicationObject.GetState(), APP_STATE_RESTART );
	EXPECT_EQ( g_LoadingSavedGame, 1 );
	EXPECT_EQ( g_GameOptions.gameType, 1 );
	EXPECT_STREQ( g_GameSetup.levelName.GetNarrow(), "Levels\\Before.lvl" );
	ASSERT_NE( g_SavedClassVersions, nullptr );
	// The class versions stay available while sections load, because readers ask for them;
	// FinishSavedGameLoad then frees the table.
	EXPECT_EQ( GetSavedClassVersion( SAVED_UNIT ), 14 );
	for ( int32_t s = 0; s < NUM_SAVE_SECTIONS; s++ ) {
		EXPECT_TRUE( LoadSavedGameSection( s ) ) << "section " << s;
	}
	FinishSavedGameLoad();
	EXPECT_EQ( g_LoadingSavedGame, 0 );
	EXPECT_EQ( g_SavedClassVersions, nullptr );
	EXPECT_FALSE( g_SaveFile.IsOpen() );
	EXPECT_TRUE( g_TurnController.keepClock );
	std::vector<int32_t> order;
	for ( int32_t n = FIRST_FAKE; n <= LAST_FAKE; n++ ) {
		order.push_back( n );
	}
	// The sections must be read in file order, since each reader starts where the previous one
	// stopped.
	EXPECT_EQ( s_ReadOrder, order );
}

// One byte more than its reader takes makes that section's marker check fail.
TEST_F( SaveFileTest, ASectionLongerThanItsReaderFailsItsMarker ) {
	// Takes the first, a middle and the last fake section, so the check is seen to work at both
	// ends of the range.
	for ( int32_t section : { SECTION_GAME_TIME, SECTION_UNITS, SECTION_CONSOLE } ) {
		SetUp();
		InstallFakes( std::make_integer_sequence<int32_t, LAST_FAKE - FIRST_FAKE + 1>() );
		s_ExtraByteSection = section;
		ASSERT_TRUE( SaveGameToFile( Path(), 1.0f ) );
		// The open succeeds because the section readers haven't run yet; the mismatch appears when
		// the section itself is loaded.
		ASSERT_TRUE( OpenSavedGame( Path() ) );
		int32_t failed = 0;
		for ( int32_t s = 0; s < NUM_SAVE_SECTIONS && failed == 0; s++ ) {
			if ( !LoadSavedGameSection( s ) ) {
				// The load counts its steps from 0, so the step is translated to the section
				// number used in the file before the comparison.
				failed = GetFileSectionOf( s );
			}
		}
		EXPECT_EQ( failed, section );
	}
}

TEST_F( SaveFileTest, AFailedSaveLeavesThePreviousFileAsItWas ) {
	InstallFakes( std::make_integer_sequence<int32_t, LAST_FAKE - FIRST_FAKE + 1>() );
	ASSERT_TRUE( SaveGameToFile( Path(), 1.0f ) );
	const std::vector<uint8_t> before = folder.ReadBytes( "game.sav" );
	// The level name is changed so that a new file put in place of the old one would have
	// different bytes.
	g_GameSetup.levelName.AssignNarrow( "Levels\\Changed.lvl" );
	s_FailingSection = SECTION_AI;
	EXPECT_FALSE( SaveGameToFile( Path(), 1.0f ) );
	EXPECT_EQ( folder.ReadBytes( "game.sav" ), before );
	// The listing also proves that the failed save left no partial or temporary file in the
	// folder.
	EXPECT_EQ( folder.ListAll(), std::vector<std::string>{ "game.sav" } );
	EXPECT_EQ( g_SavedClassVersions, nullptr );
	// a failed first save leaves nothing behind
	EXPECT_FALSE( SaveGameToFile( Path( "new.sav" ), 1.0f ) );
	EXPECT_EQ( folder.ListAll(), std::vector<std::string>{ "game.sav" } );
}

TEST_F( SaveFileTest, SavingAndLoadingAreRefusedInNetworkGamesAndDuringALoad ) {
	ASSERT_TRUE( SaveGameToFile( Path(), 1.0f ) );
	g_GameSetup.sessionMode = 1;
	EXPECT_FALSE( SaveGameToFile( Path( "other.sav" ), 1.0f ) );
	EXPECT_FALSE( OpenSavedGame( Path() ) );
	g_GameSetup.sessionMode = 0;
	// This open succeeds and is left unfinished on purpose: while the load is under way, both a
	// save and a second open must be refused.
	ASSERT_TRUE( OpenSavedGame( Path() ) );
	EXPECT_FALSE( SaveGameToFile( Path( "other.sav" ), 1.0f ) );
	EXPECT_FALSE( OpenSavedGame( Path() ) );
	EXPECT_EQ( folder.ListAll(), std::vector<std::string>{ "game.sav" } );
}

// Files of every format version, laid out as that version has them.
TEST_F( SaveFileTest, EveryFormatVersionLoadsWithItsOwnLayout ) {
	struct Case {
		int32_t format;
		bool	missionFlags;
		bool	bareConsole;
	};
	// The mission flags exist in formats 2 to 4, and the console section has data from format 4
	// on. Before that it is nothing but its marker.
	const Case cases[] = { { 1, false, true }, { 2, true, true }, { 3, true, true }, { 4, true, false }, { 5, false, false } };
	for ( const Case &c : cases ) {
		SetUp();
		SetSaveSection( SECTION_CONSOLE, FakeWrite<SECTION_CONSOLE>, FakeRead<SECTION_CONSOLE> );
		// section 12 holds seven records of one byte in formats 1 and 2, eight from 3 on
		SetSaveSection(
			SECTION_MAGIC, []( Q_File & ) { return true; },
			[]( Q_File &file ) {
				uint8_t records[8];
				// Reading the wrong number of records would leave the position off by one byte,
				// and the marker check after the section would fail.
				return file.Read( records, 1, g_SaveFormatVersion >= 3 ? 8 : 7 );
			} );
		SaveFileWriter file;
		SaveFileShape  shape;
		shape.formatVersion = c.format;
		WriteOpeningSections( file, shape );
		// Apart from the magic section these have no data, so each is just a marker.
		for ( int32_t n = 4; n <= 23; n++ ) {
			if ( n == SECTION_MAGIC ) {
				file.Zeros( c.format >= 3 ? 8 : 7 );
			}
			file.Marker();
		}
		if ( c.missionFlags ) {
			file.MissionFlags();
		}
		if ( !c.bareConsole ) {
			file.Raw( std::vector<uint8_t>( SECTION_CONSOLE, FakeByte( SECTION_CONSOLE ) ) );
		}
		// Nothing is written after this marker, so the format 5 file must also load without the
		// closing block that SaveGameToFile adds.
		file.Marker();
		folder.WriteBytes( "old.sav", file.sink.bytes );
		EXPECT_TRUE( LoadAll( Path( "old.sav" ) ) ) << "format " << c.format;
		// For a bare console the reader must not be called at all, as it would take the marker for
		// data.
		EXPECT_EQ( s_ReadOrder.size(), c.bareConsole ? 0u : 1u ) << "format " << c.format;
	}
}

// A refused file changes nothing: not the setup, the game type, the counts, the format version, the
// table or the application state.
TEST_F( SaveFileTest, OpenSavedGameRefusesMalformedFilesAndChangesNothing ) {
	struct Case {
		const char			*what;
		std::vector<uint8_t> bytes;
	};
	std::vector<Case> cases;
	// Two ways to make a bad file: shaped changes one setting of an otherwise valid file, while
	// written builds the bytes by hand for faults that a shape can't express.
	auto			  shaped = [&]( const char *what, auto change ) {
		 SaveFileShape shape;
		 change( shape );
		 cases.push_back( { what, BuildEmptySave( shape ) } );
	};
	auto written = [&]( const char *what, auto write ) {
		SaveFileWriter file;
		write( file );
		cases.push_back( { what, file.sink.bytes } );
	};
	shaped( "format 0", []( SaveFileShape &s ) { s.formatVersion = 0; } );
	shaped( "format 6", []( SaveFileShape &s ) { s.formatVersion = 6; } );
	shaped( "table 0", []( SaveFileShape &s ) { s.tableVersion = 0; } );
	shaped( "table 12", []( SaveFileShape &s ) { s.tableVersion = 12; } );
	shaped( "game type 6", []( SaveFileShape &s ) { s.gameType = 6; } );
	written( "empty", []( SaveFileWriter & ) {} );
	written( "short header", []( SaveFileWriter &f ) { f.sink.Bytes( "TSMRST", 6 ); } );
	const struct {
		const char *what;
		const char *tag;
		const char *magic;
	} headers[] = { { "wrong tag", "STVX", "TSMR" }, { "wrong magic", "STVL", "RMST" } };
	for ( const auto &h : headers ) {
		SaveFileWriter file;
		file.Header( 1.0f, h.tag, h.magic );
		std::vector<uint8_t> rest = BuildEmptySave( SaveFileShape() );
		// Keeps a valid file from byte 12 on and replaces just the header, eight characters and
		// the four-byte version, so nothing else can cause the refusal.
		file.sink.Bytes( rest.data() + 12, rest.size() - 12 );
		cases.push_back( { h.what, file.sink.bytes } );
	}
	const struct {
		const char *what;
		int32_t		counts[6];
	} badCounts[] = {
		{ "no slots", { 0, 80, 64, 3, 9, 20 } },
		{ "33 slots", { 33, 80, 64, 3, 9, 20 } },
		{ "corruption 257", { 10, 80, 257, 3, 9, 20 } },
		{ "timers 17", { 10, 80, 64, 17, 9, 20 } },
		{ "script players 33", { 10, 80, 64, 3, 33, 20 } },
		{ "bone motions -1", { 10, 80, 64, 3, 9, -1 } },
	};
	for ( const auto &b : badCounts ) {
		SaveFileWriter file;
		file.Header();
		file.FormatVersion( 5 );
		file.ClassTable( 11, ProgramClassGroups( 11 ) );
		file.ArrayCounts( b.counts[0], b.counts[1], b.counts[2], b.counts[3], b.counts[4], b.counts[5] );
		file.GameSettings( SaveSettingsFields(), 4, 10 );
		file.S32( 0 );
		file.Marker();
		WriteEmptySections( file, 5 );
		cases.push_back( { b.what, file.sink.bytes } );
	}
	written( "wrong group marker", []( SaveFileWriter &f ) {
		f.Header();
		f.FormatVersion( 5 );
		f.ClassTable( 11, ProgramClassGroups( 11 ), 8 );
		f.ArrayCounts();
		WriteEmptySections( f, 5 );
	} );
	written( "wrong settings marker", []( SaveFileWriter &f ) {
		f.Header();
		f.FormatVersion( 5 );
		f.ClassTable( 11, ProgramClassGroups( 11 ) );
		f.ArrayCounts();
		f.GameSettings( SaveSettingsFields(), 4, 10 );
		f.S32( 0 );
		// Writes a marker that is off by one from its real offset.
		f.Marker( -1 );
		WriteEmptySections( f, 5 );
	} );
	written( "settings too short", []( SaveFileWriter &f ) {
		f.Header();
		f.FormatVersion( 5 );
		f.ClassTable( 11, ProgramClassGroups( 11 ) );
		f.ArrayCounts();
		f.GameSettings( SaveSettingsFields(), 2, 10 ); // table says 4: the marker is read from the wrong place
		f.S32( 0 );
		f.Marker();
		WriteEmptySections( f, 5 );
	} );
	{
		std::vector<uint8_t> trailing = BuildEmptySave( SaveFileShape() );
		// The file has to end exactly at its last marker, so a single extra byte is enough for a
		// refusal.
		trailing.push_back( 0 );
		cases.push_back( { "a byte after the last marker", trailing } );
		std::vector<uint8_t> cut = BuildEmptySave( SaveFileShape() );
		cut.erase( cut.end() - 20, cut.end() );
		cases.push_back( { "cut inside the block", cut } );
	}

	for ( const Case &c : cases ) {
		SetUp();
		folder.WriteBytes( "bad.sav", c.bytes );
		// 3 and 7 differ from what SetUp stores and from what these files carry, so a value
		// written before the refusal would be noticed.
		g_SaveFormatVersion = 3;
		g_SavedArrayCounts.playerSlots = 7;
		EXPECT_FALSE( OpenSavedGame( Path( "bad.sav" ) ) ) << c.what;
		EXPECT_STREQ( g_GameSetup.levelName.GetNarrow(), "Levels\\Before.lvl" ) << c.what;
		EXPECT_EQ( g_GameOptions.gameType, 1 ) << c.what;
		EXPECT_EQ( g_SaveFormatVersion, 3 ) << c.what;
		EXPECT_EQ( g_SavedArrayCounts.playerSlots, 7 ) << c.what;
		EXPECT_EQ( g_SavedClassVersions, nullptr ) << c.what;
		EXPECT_EQ( g_LoadingSavedGame, 0 ) << c.what;
		EXPECT_EQ( g_ApplicationObject.GetState(), APP_STATE_LOCAL_GAME ) << c.what;
	}
	EXPECT_FALSE( OpenSavedGame( Path( "missing.sav" ) ) );
}

TEST_F( SaveFileTest, TheSettingsOfASavedGameAreReadByTheTableVersionAndReplayNothing ) {
	struct Case {
		int32_t settingsVersion;
		uint8_t expectedTimeLimitOn;
	};
	// version 1 has no time-limit flag and keeps the running value (1 here); later versions read 0
	for ( const Case &c : { Case{ 1, 1 }, Case{ 2, 0 }, Case{ 3, 0 } } ) {
		SetUp();
		SaveFileShape shape;
		shape.settingsVersion = c.settingsVersion;
		shape.settings.levelName = "Levels\\Saved.lvl";
		// The file names a replay, but loading must leave replayToPlay empty, otherwise the saved
		// game would start by playing it.
		shape.settings.replayName = "Replays\\Some.rpl";
		shape.settings.randomSeed = 777;
		shape.settings.timeLimitOn = 0;
		shape.gameType = 3;
		folder.WriteBytes( "set.sav", BuildEmptySave( shape ) );
		g_GameSetup.timeLimitOn = 1;
		// A session left over from earlier play must be cleared, since a loaded game is a local
		// one.
		g_GameSetup.sessionName.AssignNarrow( "session" );
		ASSERT_TRUE( OpenSavedGame( Path( "set.sav" ) ) ) << c.settingsVersion;
		EXPECT_EQ( g_GameSetup.timeLimitOn, c.expectedTimeLimitOn ) << c.settingsVersion;
		EXPECT_STREQ( g_GameSetup.levelName.GetNarrow(), "Levels\\Saved.lvl" );
		EXPECT_TRUE( g_GameSetup.replayToPlay.IsEmpty() );
		EXPECT_EQ( g_GameSetup.randomSeed, 777u );
		EXPECT_EQ( g_GameSetup.sessionMode, 0 );
		EXPECT_TRUE( g_GameSetup.sessionName.IsEmpty() );
		EXPECT_EQ( g_GameOptions.gameType, 3 );
	}
}

TEST_F( SaveFileTest, MoreThanTenSlotsAreReadAndDropped ) {
	SaveFileShape shape;
	// The program has 10 slots. The other two in the file must still be consumed, or the settings
	// after them would be read from the wrong place.
	shape.slotCount = 12;
	shape.settings.slotName = "Name";
	folder.WriteBytes( "slots.sav", BuildEmptySave( shape ) );
	ASSERT_TRUE( LoadAll( Path( "slots.sav" ) ) );
	EXPECT_STREQ( g_GameSetup.slots[9].playerName.GetNarrow(), "Name" );
	// The counts describe the file that was loaded and stay that way after the load, until a save
	// sets them back to the program's own.
	EXPECT_EQ( g_SavedArrayCounts.playerSlots, 12 );
	// the next save writes the program's counts again
	ASSERT_TRUE( SaveGameToFile( Path(), 1.0f ) );
	EXPECT_EQ( g_SavedArrayCounts.playerSlots, 10 );
}

TEST_F( SaveFileTest, SavedGamePathsKeepBareNames ) {
	struct Case {
		const char *profile;
		const char *name;
		const char *tail; // empty: refused
	};
	// Everything up to the last backslash, slash or colon is dropped, from the profile as well as
	// the name, so "..\\..\\etc\\x.sav" becomes "x.sav" and the path stays under Saves. If what
	// remains is empty or "..", no path is built.
	const Case cases[] = {
		{ "Anna", "QuickSave.sav", "\\Saves\\Anna\\QuickSave.sav" },
		{ "Anna", "..\\..\\etc\\x.sav", "\\Saves\\Anna\\x.sav" },
		{ "..\\Bob", "a/b.sav", "\\Saves\\Bob\\b.sav" },
		{ "Anna", "C:x.sav", "\\Saves\\Anna\\x.sav" },
		{ "Anna", "..", "" },
		{ "", "x.sav", "" },
		{ "Anna", "dir\\", "" },
	};
	for ( const Case &c : cases ) {
		Q_PathString profile, name, out;
		profile.AssignNarrow( c.profile );
		name.AssignNarrow( c.name );
		const bool built = BuildSavedGamePath( profile, name, out );
		EXPECT_EQ( built, c.tail[0] != 0 ) << c.name;
		if ( built ) {
			const std::string path = out.GetNarrow();
			const std::string tail = c.tail;
			ASSERT_GE( path.size(), tail.size() );
			// Just the end is compared, because the part in front is the base directory and
			// depends on where the test runs.
			EXPECT_EQ( path.substr( path.size() - tail.size() ), tail ) << c.name;
		}
	}
}
