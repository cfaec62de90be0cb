// The shared menu lists: saved-game records and their order, the profile list, the map rows and scrolling.

#include <chrono>
#include <vector>

#include "CatalogueFixture.h"
#include "menus/MenuLists.h"
#include "persist/PlayerProfile.h"
#include "persist/ProfileManager.h"
#include "ui/Q_ListControl.h"

namespace {

std::string Text( const Q_String &s ) { return s.GetNarrow(); }

// The record is allocated here and passes to the list it is appended to; FreeSavedGameRecords
// releases it. Its name comes from the path without folder and extension, so "dec2003" goes in as
// C:\Saves\dec2003.sav and reads back as "dec2003".
SavedGameRecord *Record( const char *name, const char *date, const char *time ) {
	SavedGameRecord *r = new SavedGameRecord;
	MakeSavedGameRecord( *r, Q_String( "C:\\Saves\\%s.sav", name ), Q_String( date ), Q_String( "x" ), Q_String( time ) );
	return r;
}

// The walk uses the list's own position through GetFirst and GetNext, so it must not run inside
// another walk over the same list.
std::vector<std::string> Names( Q_List<SavedGameRecord> &records ) {
	std::vector<std::string> out;
	for ( SavedGameRecord *r = records.GetFirst(); r != nullptr; r = records.GetNext() ) {
		out.push_back( Text( r->name ) );
	}
	return out;
}

TEST( SavedGameRecordTest, RecordsSortNewestFirstByYearBeforeMonthAndKeepEqualOnesInPlace ) {
	Q_List<SavedGameRecord> records;
	// A comparison that began with the month would put December 2003 ahead of January 2004. The
	// three June records differ by one second or not at all: "later" must come before the other
	// two, and those keep the order they were appended in.
	records.Append( Record( "dec2003", "12/31/2003", "23:59:59" ) );
	records.Append( Record( "jan2004", "01/01/2004", "00:00:00" ) );
	records.Append( Record( "same1", "06/15/2003", "10:20:30" ) );
	records.Append( Record( "same2", "06/15/2003", "10:20:30" ) );
	records.Append( Record( "later", "06/15/2003", "10:20:31" ) );
	MenuLists::SortSavedGameRecords( records );
	EXPECT_EQ( Names( records ), ( std::vector<std::string>{ "jan2004", "dec2003", "later", "same1", "same2" } ) );
	EXPECT_EQ( records.GetFirst()->year, 2004 );
	FreeSavedGameRecords( records );
	EXPECT_TRUE( records.IsEmpty() );

	// past nine records the quicksort takes over: still newest first
	for ( int i = 0; i < 20; i++ ) {
		char time[32];
		// The hour jumps by 7 and wraps at 24 (0:00, 7:01, 14:02, 21:03, 4:04), so the records go
		// in unsorted. No two of the 20 times are equal, so the order of ties plays no part here.
		snprintf( time, sizeof( time ), "%d:%02d:00", ( i * 7 ) % 24, i );
		records.Append( Record( "r", "03/03/2005", time ) );
	}
	MenuLists::SortSavedGameRecords( records );
	const SavedGameRecord *previous = nullptr;
	for ( SavedGameRecord *r = records.GetFirst(); r != nullptr; r = records.GetNext() ) {
		if ( previous != nullptr ) {
			// The comparison is positive when its first record is the newer one, so each
			// neighbouring pair in a newest-first list gives zero or more.
			EXPECT_GE( CompareSavedGameRecords( previous, r ), 0 );
		}
		previous = r;
	}
	FreeSavedGameRecords( records );
}

TEST( SavedGameRecordTest, UnparsableTextsGiveZeros ) {
	SavedGameRecord r;
	// Only the last extension is cut from the file name: "b.c.sav" keeps its inner dot and becomes
	// "b.c".
	MakeSavedGameRecord( r, Q_String( u"D:\\a\\b.c.sav" ), Q_String( u"soon" ), Q_String( u"" ), Q_String( u"late" ) );
	EXPECT_EQ( Text( r.name ), "b.c" );
	// Texts that cannot be read as a date or time must leave zeros in the record, not whatever the
	// memory held.
	EXPECT_EQ( r.year + r.month + r.day + r.hour + r.minute + r.second, 0 );
}

// The profiles live in a global manager, so they are cleared before and after each test; otherwise
// row numbers would depend on the tests run earlier.
class ProfileListTest : public CatalogueTest {
protected:
	void SetUp() override {
		CatalogueTest::SetUp();
		ProfileManager::Clear();
	}
	void TearDown() override {
		ProfileManager::Clear();
		CatalogueTest::TearDown();
	}
	// Both names get the same text, so a test can look a profile up and check its row with one
	// string. The manager keeps the profile, and TearDown clears it.
	static void Add( const char16_t *name ) {
		PlayerProfile *p = ProfileManager::CreateProfile();
		p->names.name.AssignWide( name );
		p->names.displayName.AssignWide( name );
		p->changed = true;
	}
	Q_ListControl list;
};

TEST_F( ProfileListTest, TheLastUsedProfileIsSelectedExactlyElseRowZero ) {
	// With no profiles there is no row to fall back on, so the selection is -1 and not 0.
	MenuLists::FillProfileList( &list );
	EXPECT_EQ( list.GetItemCount(), 0u );
	EXPECT_EQ( list.GetSelection(), -1 );

	Add( u"Anna" );
	Add( u"Ben" );
	Add( u"Cleo" );
	// Ben was added second, so his row is 1.
	ProfileManager::SetCurrentProfile( Q_String( u"Ben" ) );
	MenuLists::FillProfileList( &list );
	ASSERT_EQ( list.GetItemCount(), 3u );
	EXPECT_EQ( list.GetSelection(), 1 );
	Q_String text;
	list.GetItemText( 2, text );
	EXPECT_EQ( Text( text ), "Cleo" );

	// Once the current profile is deleted no row matches it, and the selection falls back to row
	// 0, Anna. The count of 2 also shows that a refill replaces the old rows.
	ProfileManager::DeleteProfile( Q_String( u"Ben" ) );
	MenuLists::FillProfileList( &list );
	EXPECT_EQ( list.GetItemCount(), 2u );
	EXPECT_EQ( list.GetSelection(), 0 );
}

TEST_F( ProfileListTest, TheSavedGameTableListsTheProfileFolderNewestFirst ) {
	Add( u"Anna" );
	// The table finds this folder from the "\Saves\" argument and the name of the profile at the
	// given row, so it must be called Anna like the profile.
	const std::string folder = dir + "/Saves/Anna";
	std::filesystem::create_directories( folder + "/Sub" );
	const auto	now = std::filesystem::file_time_type::clock::now();
	const char *names[] = { "old.sav", "new.sav", "Sub/mid.sav" };
	for ( int i = 0; i < 3; i++ ) {
		std::ofstream( folder + "/" + names[i] ) << "x";
	}
	// The times are set after the files are written, since writing sets them to the present. The
	// ages of 400 days, 40 days and one hour give an order that is neither that of creation nor
	// that of the names.
	std::filesystem::last_write_time( folder + "/old.sav", now - std::chrono::hours( 24 * 400 ) );
	std::filesystem::last_write_time( folder + "/Sub/mid.sav", now - std::chrono::hours( 24 * 40 ) );
	std::filesystem::last_write_time( folder + "/new.sav", now - std::chrono::hours( 1 ) );

	Q_List<SavedGameRecord> records;
	Q_ValueList<Q_String>	files;
	MenuLists::FillSavedGameTable( &list, Q_String( u"\\Saves\\" ), 0.2f, 0.1f, 0.1f, records, files, 0 );
	// The search goes into subfolders: Sub/mid.sav counts as the third file, and its record is
	// named "mid" without the folder.
	EXPECT_EQ( files.GetCount(), 3u );
	EXPECT_EQ( Names( records ), ( std::vector<std::string>{ "new", "mid", "old" } ) );
	EXPECT_EQ( list.GetItemCount(), 3u );
	EXPECT_TRUE( records.GetFirst()->fullPath.IsAbsolutePath() );

	// a profile past the list and a missing folder give an empty table and free the old records
	MenuLists::FillSavedGameTable( &list, Q_String( u"\\Saves\\" ), 0.2f, 0.1f, 0.1f, records, files, 1 );
	EXPECT_TRUE( records.IsEmpty() );
	EXPECT_EQ( list.GetItemCount(), 0u );
	// Row 0 is a valid profile again, but no Replays folder was created for it.
	MenuLists::FillSavedGameTable( &list, Q_String( u"\\Replays\\" ), 0.2f, 0.1f, 0.1f, records, files, 0 );
	EXPECT_TRUE( records.IsEmpty() );
}

TEST_F( CatalogueTest, MapRowsAreSortedByPlayersThenTextAndSearchedByCount ) {
	// A row's id is the bit of that mode in a map's mask: Conquest is bit 0, Assault bit 1, Coop
	// bit 4.
	Database( { { 129, "id,present,string1,value1\n0,1,Conquest,0\n1,1,Assault,0\n2,1,Hold,0\n3,1,Relic,0\n4,1,Coop,0\n" } } );
	// The maps are placed out of order so that the sort has work to do. Eight has only bit 1
	// (0x2), so it is missing from the list for mode 0, while Beta (0x3) belongs to both modes.
	PlaceMultiplayer( "Six.stv", Map( "Six", 6, 0x1 ) );
	PlaceMultiplayer( "FourB.stv", Map( "Beta", 4, 0x3 ) );
	PlaceMultiplayer( "FourA.stv", Map( "Alpha", 4, 0x1 ) );
	PlaceMultiplayer( "Two.stv", Map( "Two", 2, 0x11 ) );
	PlaceMultiplayer( "Eight.stv", Map( "Eight", 8, 0x2 ) );
	Q_ListControl list;
	MenuLists::FillMultiplayerLevelList( &list, 0 );
	std::vector<std::string> rows;
	for ( uint32_t i = 0; i < list.GetItemCount(); i++ ) {
		Q_String t;
		list.GetItemText( static_cast<int32_t>( i ), t );
		rows.push_back( Text( t ) );
	}
	EXPECT_EQ( rows, ( std::vector<std::string>{ "2 - Two", "4 - Alpha", "4 - Beta", "6 - Six" } ) );

	// No map has exactly 5 players, so the search goes up to the next larger one, Six. For 4 it
	// returns the first of the two matching rows, Alpha. For 7 nothing is left, because Eight is
	// not in this list.
	const MapEntry *six = MenuLists::FindLevelRowAtLeast( &list, 5 );
	ASSERT_NE( six, nullptr );
	EXPECT_EQ( Text( six->title ), "Six" );
	EXPECT_EQ( Text( MenuLists::FindLevelRowAtLeast( &list, 4 )->title ), "Alpha" );
	EXPECT_EQ( MenuLists::FindLevelRowAtLeast( &list, 7 ), nullptr );
	// This search wants the exact count, so 5 finds nothing where the one above found Six.
	EXPECT_EQ( MenuLists::FindLevelRowByPlayers( &list, 5 ), nullptr );
	EXPECT_EQ( MenuLists::FindLargestLevelRow( &list ), six );
	EXPECT_EQ( MenuLists::FindListItemByData( &list, six ), 3 );
	Q_ListControl empty;
	EXPECT_EQ( MenuLists::FindLargestLevelRow( &empty ), nullptr );
	// A negative row does not fail but gives the catalogue's first entry.
	EXPECT_EQ( MenuLists::GetMultiplayerLevel( -3 ), MapCatalogue::First() );

	Q_String		modes;
	const MapEntry *two = MenuLists::FindLevelRowByPlayers( &list, 2 );
	// The mask 0x11 has bits 0 and 4 set, which gives the first and the last name of the table.
	MenuLists::JoinGameModeNames( modes, two );
	EXPECT_EQ( Text( modes ), "Conquest, Coop" );
	// Mode 1 leaves the two maps with bit 1 in their mask, Beta (0x3) and Eight (0x2).
	MenuLists::FillMultiplayerLevelList( &list, 1 );
	EXPECT_EQ( list.GetItemCount(), 2u );
}

TEST( ScrollListTest, ThePositionIsZeroWhenTheRowsFitOrLinesHaveNoHeight ) {
	struct Case {
		float	 height, line;
		uint32_t rows;
		int32_t	 row;
		float	 expected;
	};
	// The position is row / (rows - visible), with visible = height / line. Row 7 of 8 with four
	// visible would be 7 / 4 = 1.75 and is held at 1. With four rows the divisor would be 0, so a
	// list that fits has to give 0 before any division, and so does a line height of zero.
	const Case cases[] = {
		{ 1.0f, 0.25f, 8, 2, 0.5f },  // four visible: 2 / (8 - 4)
		{ 1.0f, 0.25f, 8, 7, 1.0f },  // clamped
		{ 1.0f, 0.25f, 8, -1, 0.0f }, // clamped
		{ 1.0f, 0.25f, 4, 3, 0.0f },  // exactly as many rows as fit
		{ 1.0f, 0.25f, 2, 1, 0.0f },  // fewer rows
		{ 1.0f, 0.0f, 8, 3, 0.0f },	  // no line height
		{ 1.0f, -0.1f, 8, 3, 0.0f },  // a negative one
	};
	for ( const Case &c : cases ) {
		EXPECT_FLOAT_EQ( MenuLists::ScrollPositionFor( c.height, c.line, c.rows, c.row ), c.expected )
			<< c.rows << " rows, line " << c.line << ", row " << c.row;
	}
}

} // namespace
