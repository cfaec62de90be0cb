/*
 * Takes the screen template, cursor and font caches through loading, sharing, refusal, exhaustion
 * and teardown. The screen tests write a real archive and a loose file to a temporary directory,
 * then watch the references per entry and the free count of a pool of 32 templates. The managers
 * keep static state, so the fixture sets the archive before Init and afterwards empties pool and
 * table for the next test. Card names and the cursor and font tables are checked without any
 * files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "base/Q_ArchiveList.h"
#include "tests/tools/EnginePath.h"
#include "tests/ui/ScreenFixtures.h"
#include "tools/ArchiveWriter.h"
#include "ui/Q_InterfaceResources.h"

namespace {

// A screens archive of 40 entries (entry 1 not a template) and one loose template file.
class ScreenCacheTest : public ::testing::Test {
protected:
	static constexpr uint32_t ENTRIES = 40;
	static constexpr uint32_t BROKEN = 1;

	void SetUp() override {
		// The random suffix keeps test processes running at the same time from overwriting each
		// other's archive.
		dir = std::filesystem::temp_directory_path() / ( "qz_screens_" + std::to_string( std::random_device{}() ) );
		std::filesystem::create_directories( dir );
		ArchiveWriter writer;
		for ( uint32_t i = 0; i < ENTRIES; i++ ) {
			Q_ScreenTemplate t;
			// Each entry carries its own index here and 100 plus the index as its image id, so a
			// test can tell what was really loaded: entry 2 must show image 102.
			t.TextTableId = static_cast<int32_t>( i );
			Q_ImageDefinition image;
			image.ImageId = static_cast<int32_t>( 100 + i );
			AppendScreenElement( t, image );
			std::vector<uint8_t> bytes = ScreenTemplateBytes( 1.09f, t );
			// Without its last three bytes the template ends too early, so this entry is listed in
			// the archive but cannot be read.
			if ( i == BROKEN ) {
				bytes.resize( bytes.size() - 3 );
			}
			writer.AddEntry( "Screen" + std::to_string( i ) + ".scn", bytes.data(), bytes.size() );
		}
		// A failed assertion in SetUp skips the test body, yet googletest still calls TearDown, so
		// the directory is removed in that case too.
		ASSERT_TRUE( writer.Write( ( dir / "Screens.ZAR" ).string() ) );
		archive = OpenArchive( EnginePathOf( dir / "Screens.ZAR" ), false );
		ASSERT_NE( archive, nullptr );
		Q_ScreenTemplate loose;
		loose.TextTableId = 77;
		ByteSink sink;
		WriteScreenTemplate( sink, 1.05f, loose );
		ASSERT_TRUE( sink.Save( ( dir / "Loose.scn" ).string() ) );
		Q_ScreenTemplateManager::SetArchive( ENTRIES, archive );
		Q_ScreenTemplateManager::Init();
	}
	void TearDown() override {
		Q_ScreenTemplateManager::Init(); // empties the pool
		Q_ScreenTemplateManager::Kill();
		Q_ScreenTemplateManager::FreeTable();
		// Archives are closed before their directory goes, because Windows refuses to delete a
		// file that is still open.
		CloseAllArchives();
		std::error_code ec;
		// The overload with an error code does not throw when a file cannot be removed, so
		// leftovers do not turn into a test failure.
		std::filesystem::remove_all( dir, ec );
	}

	Q_String LoosePath() const { return EnginePathOf( dir / "Loose.scn" ); }

	std::filesystem::path dir;
	Q_ArchiveHandle		  archive = nullptr;
};

} // namespace

TEST_F( ScreenCacheTest, EntriesAreSharedByReferenceCount ) {
	Q_ScreenTemplateHandle a = Q_ScreenTemplateManager::GetTemplate( 5 );
	ASSERT_NE( a, nullptr );
	EXPECT_EQ( Q_ScreenTemplateManager::Get( a )->TextTableId, 5 );
	// An entry loaded from the archive has its index as LayoutId; loads by name and copies have
	// -1.
	EXPECT_EQ( Q_ScreenTemplateManager::Get( a )->LayoutId, 5 );
	EXPECT_EQ( Q_ScreenTemplateManager::GetTemplate( 5 ), a );
	EXPECT_EQ( Q_ScreenTemplateManager::GetReferenceCount( 5 ), 2u );
	Q_ScreenTemplateManager::ReleaseTemplate( a );
	EXPECT_EQ( Q_ScreenTemplateManager::GetReferenceCount( 5 ), 1u );
	EXPECT_EQ( Q_ScreenTemplateManager::Get( a )->Images.Used.GetCount(), 1u );
	// One template is in use however many references it has, so the free count is 32 - 1 and
	// changes again only with the last release.
	EXPECT_EQ( Q_ScreenTemplateManager::GetFreeCount(), 31u );
	Q_ScreenTemplateManager::ReleaseTemplate( a );
	EXPECT_EQ( Q_ScreenTemplateManager::GetReferenceCount( 5 ), 0u );
	EXPECT_EQ( Q_ScreenTemplateManager::GetFreeCount(), 32u );
	Q_ScreenTemplateManager::ReleaseTemplate( nullptr );
	EXPECT_EQ( Q_ScreenTemplateManager::GetFreeCount(), 32u );
}

TEST_F( ScreenCacheTest, RefusedGetsLeaveNoTrace ) {
	// Indices run from 0 to 39, so ENTRIES itself is the first one out of range.
	EXPECT_EQ( Q_ScreenTemplateManager::GetTemplate( ENTRIES ), nullptr );
	EXPECT_EQ( Q_ScreenTemplateManager::GetTemplate( BROKEN ), nullptr );
	EXPECT_EQ( Q_ScreenTemplateManager::GetReferenceCount( BROKEN ), 0u );
	EXPECT_EQ( Q_ScreenTemplateManager::GetFreeCount(), 32u );
	Q_String missing;
	missing.AssignNarrow( "Screens\\NoSuchFile.scn" );
	EXPECT_EQ( Q_ScreenTemplateManager::GetTemplateByName( missing ), nullptr );
	EXPECT_EQ( Q_ScreenTemplateManager::GetFreeCount(), 32u );
	Q_ScreenTemplateHandle next = Q_ScreenTemplateManager::GetTemplate( 2 );
	ASSERT_NE( next, nullptr );
	// The failed loads gave their template back, and this load may get the same one. If anything
	// of entry 1 had stayed in it, the first image would not be 102.
	EXPECT_EQ( Q_ScreenTemplateManager::Get( next )->Images.Used.GetHeadNode()->data->ImageId, 102 );

	// TearDown calls FreeTable again after this, so a repeated call has to be accepted.
	Q_ScreenTemplateManager::FreeTable();
	EXPECT_EQ( Q_ScreenTemplateManager::GetTemplate( 2 ), nullptr ); // no archive
}

// Entries, loads by name and copies share the 32 templates; names and copies go with their first Release.
TEST_F( ScreenCacheTest, ThePoolHoldsThirtyTwo ) {
	// Places 0 to 19 hold entries 2 to 21, starting past the broken one. After them, loads by name
	// sit at even places and copies at odd ones, 20 to 31, which makes 20 + 6 * 2 = 32.
	std::vector<Q_ScreenTemplateHandle> held;
	for ( uint32_t i = 2; i < 22; i++ ) {
		held.push_back( Q_ScreenTemplateManager::GetTemplate( i ) );
	}
	for ( int i = 0; i < 6; i++ ) {
		held.push_back( Q_ScreenTemplateManager::GetTemplateByName( LoosePath() ) );
		held.push_back( Q_ScreenTemplateManager::GetTemplateCopy( *Q_ScreenTemplateManager::Get( held[0] ) ) );
	}
	for ( Q_ScreenTemplateHandle h : held ) {
		ASSERT_NE( h, nullptr );
	}
	EXPECT_EQ( Q_ScreenTemplateManager::Get( held[20] )->TextTableId, 77 );
	EXPECT_EQ( Q_ScreenTemplateManager::Get( held[20] )->LayoutId, -1 );
	EXPECT_EQ( Q_ScreenTemplateManager::Get( held[21] )->TextTableId, 2 );
	EXPECT_EQ( Q_ScreenTemplateManager::Get( held[21] )->LayoutId, -1 );
	EXPECT_EQ( Q_ScreenTemplateManager::GetFreeCount(), 0u );
	// Entry 30 has not been loaded yet, so it would need a free template, and none is left.
	EXPECT_EQ( Q_ScreenTemplateManager::GetTemplate( 30 ), nullptr );
	EXPECT_EQ( Q_ScreenTemplateManager::GetTemplateByName( LoosePath() ), nullptr );
	EXPECT_EQ( Q_ScreenTemplateManager::GetTemplateCopy( *Q_ScreenTemplateManager::Get( held[0] ) ), nullptr );
	EXPECT_EQ( Q_ScreenTemplateManager::GetTemplate( 2 ), held[0] ); // a loaded entry is still shared
	// Gives back the second reference just taken; otherwise the single release in the last loop
	// would leave entry 2 loaded and the final count at 31.
	Q_ScreenTemplateManager::ReleaseTemplate( held[0] );

	Q_ScreenTemplateManager::ReleaseTemplate( held[20] );
	Q_ScreenTemplateManager::ReleaseTemplate( held[21] );
	EXPECT_EQ( Q_ScreenTemplateManager::GetFreeCount(), 2u );
	for ( size_t i = 22; i < held.size(); i++ ) {
		Q_ScreenTemplateManager::ReleaseTemplate( held[i] );
	}
	for ( size_t i = 0; i < 20; i++ ) {
		Q_ScreenTemplateManager::ReleaseTemplate( held[i] );
	}
	EXPECT_EQ( Q_ScreenTemplateManager::GetFreeCount(), 32u );
}

// Kill forgets the handles of the entries it freed: after the next Init an entry loads afresh.
TEST_F( ScreenCacheTest, InitAfterKillStartsClean ) {
	// The reference is deliberately never released, so Kill has to free a template that is still
	// in use.
	ASSERT_NE( Q_ScreenTemplateManager::GetTemplate( 3 ), nullptr );
	Q_ScreenTemplateManager::Kill();
	EXPECT_EQ( Q_ScreenTemplateManager::GetReferenceCount( 3 ), 0u );
	// Kill empties the entries but keeps the table and its size, so Init alone is enough to load
	// again; only FreeTable drops the table.
	EXPECT_EQ( Q_ScreenTemplateManager::GetTableSize(), ENTRIES );
	Q_ScreenTemplateManager::Init();
	Q_ScreenTemplateHandle h = Q_ScreenTemplateManager::GetTemplate( 3 );
	ASSERT_NE( h, nullptr );
	// A count of 1 shows that the entry was loaded anew; with the old reference remembered it
	// would be 2.
	EXPECT_EQ( Q_ScreenTemplateManager::GetReferenceCount( 3 ), 1u );
	EXPECT_EQ( Q_ScreenTemplateManager::Get( h )->TextTableId, 3 );
}

TEST( InterfaceCaches, CardNamesAreReducedToBareNames ) {
	// Directories, a drive prefix and the extension are cut off before the card directory and
	// ".scn" are put around the rest: "C:Other.scn" shrinks to "Other". A name is refused when
	// nothing usable remains, as with "Cards\" or "..".
	struct Case {
		const char *name;
		const char *path; // null: refused
	} cases[] = { { "TestCard", "Screens\\Cards\\TestCard.scn" },
				  { "..\\..\\Saves\\TestCard", "Screens\\Cards\\TestCard.scn" },
				  { "/etc/passwd", "Screens\\Cards\\passwd.scn" },
				  { "C:Other.scn", "Screens\\Cards\\Other.scn" },
				  { "..", nullptr },
				  { "Cards\\", nullptr },
				  { "", nullptr } };
	for ( const Case &c : cases ) {
		Q_String name, path;
		name.AssignNarrow( c.name );
		EXPECT_EQ( Q_MakeCardTemplatePath( name, path ), c.path != nullptr ) << c.name;
		if ( c.path != nullptr ) {
			Q_String expected;
			expected.AssignNarrow( c.path );
			EXPECT_TRUE( path == expected ) << c.name;
		}
	}
}

// The cursor and font caches keep their tables; without their file readers no entry loads.
TEST( InterfaceCaches, CursorAndFontTables ) {
	Q_CursorManager::SetArchive( 85, nullptr );
	Q_FontManager::SetArchive( 4, nullptr );
	ASSERT_TRUE( Q_CursorManager::Init() );
	ASSERT_TRUE( Q_FontManager::Init() );
	EXPECT_EQ( Q_CursorManager::GetTableSize(), 85u );
	EXPECT_EQ( Q_FontManager::GetTableSize(), 4u );
	EXPECT_EQ( Q_CursorManager::GetCursor( 0 ), nullptr );
	// Index 4 is one past the end of the font table, whereas cursor 0 above is within its table
	// and fails for lack of an archive.
	EXPECT_EQ( Q_FontManager::GetFont( 4 ), nullptr );
	Q_FontManager::ReleaseFont( nullptr );
	Q_FontManager::Kill();
	Q_CursorManager::Kill();
	Q_CursorManager::FreeTable();
	Q_FontManager::FreeTable();
	EXPECT_EQ( Q_CursorManager::GetTableSize(), 0u );
}
