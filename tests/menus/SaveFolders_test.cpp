// The folder listings of the save and replay screens (rows that keep their own files) and the replay names.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "AppTestFiles.h"
#include "menus/ReplayScreens.h"
#include "menus/SaveFolderList.h"
#include "ui/Q_ListControl.h"

namespace {

void Touch( const std::filesystem::path &file, int secondsAgo ) {
	std::filesystem::create_directories( file.parent_path() );
	std::ofstream( file ) << file.filename().string();
	const auto now = std::filesystem::file_time_type::clock::now();
	std::filesystem::last_write_time( file, now - std::chrono::seconds( secondsAgo ) );
}

} // namespace

// Newest first: a save written at 10:00:00 lists before one of 9:05:07 the same day.
TEST( SaveFolders, NewestFirstWithFullPaths ) {
	AppTestFolder folder;
	Touch( folder.host / "Saves" / "A" / "morning", 3293 ); // 9:05:07 when now is 10:00:00
	Touch( folder.host / "Saves" / "A" / "late", 0 );
	Touch( folder.host / "Saves" / "A" / "sub" / "inner", 0 );
	SaveFolderList list;
	ASSERT_TRUE( list.List( folder.EnginePath( "Saves/A" ) ) );
	ASSERT_EQ( list.GetCount(), 2u ) << "files only";
	EXPECT_STREQ( list.Get( 0 )->name.GetNarrow(), "late" );
	EXPECT_STREQ( list.Get( 1 )->name.GetNarrow(), "morning" );
	EXPECT_STREQ( list.Get( 1 )->fullPath.GetNarrow(), folder.EnginePath( "Saves/A/morning" ).GetNarrow() );
	EXPECT_EQ( list.Get( 2 ), nullptr );
	EXPECT_EQ( list.Get( -1 ), nullptr );
	EXPECT_FALSE( list.List( folder.EnginePath( "Saves/None" ) ) );
	EXPECT_EQ( list.GetCount(), 0u );
}

// Deleting row 1 of 3 drops its entry with its row: row 1 then names the third file, and loading it takes that
// file, not the next older one. A row whose entry is gone deletes nothing.
TEST( SaveFolders, DeletingARowKeepsRowsAndFilesTogether ) {
	AppTestFolder folder;
	Touch( folder.host / "S" / "one", 30 );
	Touch( folder.host / "S" / "two", 20 );
	Touch( folder.host / "S" / "three", 10 );
	SaveFolderList	   list;
	const Q_PathString dir = folder.EnginePath( "S" );
	ASSERT_TRUE( list.List( dir ) );
	Q_ListControl box;
	list.Fill( &box );
	ASSERT_EQ( box.GetItemCount(), 3u );
	EXPECT_STREQ( list.Get( 1 )->name.GetNarrow(), "two" );
	ASSERT_TRUE( list.DeleteRow( 1 ) );
	EXPECT_FALSE( std::filesystem::exists( folder.host / "S" / "two" ) );
	EXPECT_TRUE( std::filesystem::exists( folder.host / "S" / "one" ) );
	ASSERT_EQ( list.GetCount(), 2u );
	EXPECT_STREQ( list.Get( 1 )->fullPath.GetNarrow(), folder.EnginePath( "S/one" ).GetNarrow() );
	EXPECT_FALSE( list.DeleteRow( 5 ) );
	EXPECT_EQ( list.GetCount(), 2u );
	// the last file takes its folder with it
	ASSERT_TRUE( list.DeleteRow( 0 ) );
	EXPECT_TRUE( std::filesystem::exists( folder.host / "S" ) );
	ASSERT_TRUE( list.DeleteRow( 0 ) );
	EXPECT_FALSE( std::filesystem::exists( folder.host / "S" ) );
}

// The replay listing drops the extension from the names and keeps it in the paths.
TEST( SaveFolders, ReplayListingsKeepTheirFilesPaths ) {
	AppTestFolder folder;
	Touch( folder.host / "R" / "final.svy", 5 );
	Touch( folder.host / "R" / "notes.txt", 1 );
	SaveFolderList list;
	ASSERT_TRUE( list.List( folder.EnginePath( "R" ), "svy" ) );
	ASSERT_EQ( list.GetCount(), 1u );
	EXPECT_STREQ( list.Get( 0 )->name.GetNarrow(), "final" );
	EXPECT_STREQ( list.Get( 0 )->fullPath.GetNarrow(), folder.EnginePath( "R/final.svy" ).GetNarrow() );
}

TEST( ReplayNames, TargetsAndRefusals ) {
	const Q_String folder( "C:\\Game\\Replays\\A\\" );
	struct Case {
		const char *name, *target;
	} targets[] = { { "final", "C:\\Game\\Replays\\A\\final.svy" },
					{ "final.svy", "C:\\Game\\Replays\\A\\final.svy" },
					{ "final.SVY", "C:\\Game\\Replays\\A\\final.SVY.svy" },
					{ "a b", "C:\\Game\\Replays\\A\\a b.svy" } };
	for ( const Case &c : targets ) {
		Q_String out;
		EXPECT_TRUE( IsSafeReplayName( Q_String( c.name ) ) ) << c.name;
		ReplayTargetPath( folder, Q_String( c.name ), out );
		EXPECT_STREQ( out.GetNarrow(), c.target );
	}
	for ( const char *bad : { "", "..\\..\\x", "../x", "C:x", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", ".hidden", "..", "a\tb" } ) {
		EXPECT_FALSE( IsSafeReplayName( Q_String( bad ) ) ) << bad;
	}
}
