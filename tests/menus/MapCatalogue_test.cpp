// The multiplayer map catalogue over level files of a temporary base directory and level table 17.

#include <cstring>
#include <vector>

#include "CatalogueFixture.h"
#include "app/GameRandom.h"

namespace {

std::string Text( const Q_String &s ) { return s.GetNarrow(); }

// An index outside the list leaves an empty string here, so the tests compare with "" instead of
// checking a return value.
std::string FileAt( int32_t i ) {
	Q_String out;
	MapCatalogue::FileAt( i, out );
	return Text( out );
}

std::string TitleAt( int32_t i ) {
	Q_String out;
	MapCatalogue::TitleAt( i, out );
	return Text( out );
}

// A row is listed only with value1 and value2 both nonzero: Off fails on the first and Single on
// the second, though both files are placed on disk. Row 1 repeats a file that the MultiPlayer
// folder already supplies.
const char *const LEVEL_TABLE = "id,present,string1,value1,value2,value3\n"
								"0,1,Levels\\Second.stv,1,1,0\n"
								"1,1,Levels\\MultiPlayer\\First.stv,1,1,0\n"
								"2,1,Levels\\Off.stv,0,1,0\n"
								"3,1,Levels\\Single.stv,1,0,0\n";

TEST_F( CatalogueTest, FilesComeFirstAndATableRowOfAListedFileAddsNothing ) {
	Database( { { 17, LEVEL_TABLE } } );
	PlaceMultiplayer( "First.stv", Map( "First map", 4, 0x7 ) );
	Place( "Levels", "Second.stv", Map( "Second map", 2 ) );
	Place( "Levels", "Off.stv", Map( "Off", 2 ) );
	Place( "Levels", "Single.stv", Map( "Single", 2 ) );

	// Nothing builds the catalogue explicitly. The first query does, so the table and the files
	// have to be in place before it.
	ASSERT_EQ( MapCatalogue::GetCount(), 2u );
	EXPECT_EQ( FileAt( 0 ), "First.stv" );
	EXPECT_EQ( FileAt( 1 ), "Second.stv" );
	EXPECT_EQ( TitleAt( 0 ), "First map" );
	EXPECT_EQ( FileAt( -1 ), "" );
	EXPECT_EQ( FileAt( 2 ), "" );
	EXPECT_EQ( TitleAt( 2 ), "" );
	const MapEntry *first = MapCatalogue::First();
	ASSERT_NE( first, nullptr );
	EXPECT_EQ( first->maxPlayers, 4 );
	// The mask 0x7 has bits 0, 1 and 2 set, which become game types 0 to 2; types 3 and 4 stay
	// off.
	EXPECT_TRUE( first->gameTypes[0] && first->gameTypes[1] && first->gameTypes[2] );
	EXPECT_FALSE( first->gameTypes[3] || first->gameTypes[4] );

	// two walks at once, and the catalogue's own cursor
	MapCatalogue::Iterator a, b;
	EXPECT_EQ( MapCatalogue::FirstWith( a ), first );
	EXPECT_EQ( MapCatalogue::FirstWith( b ), first );
	// Walk a runs to its end before b moves, and b still gets the second entry, so each iterator
	// keeps its own position.
	const MapEntry *second = MapCatalogue::NextWith( a );
	EXPECT_EQ( MapCatalogue::IndexOfEntry( second ), 1 );
	EXPECT_EQ( MapCatalogue::NextWith( a ), nullptr );
	EXPECT_EQ( MapCatalogue::NextWith( b ), second );
	// The catalogue's own cursor still stands where First() put it above; the walks with a and b
	// have not moved it.
	EXPECT_EQ( MapCatalogue::Next(), second );
	EXPECT_EQ( MapCatalogue::Next(), nullptr );
	MapEntry stranger;
	EXPECT_EQ( MapCatalogue::IndexOfEntry( &stranger ), -1 );
}

TEST_F( CatalogueTest, PlayerCountsOutsideTwoToEightAndNamelessOrUnreadableLevelsAreLeftOut ) {
	Database( {} );
	PlaceMultiplayer( "One.stv", Map( "One", 1 ) );
	PlaceMultiplayer( "Nine.stv", Map( "Nine", 9 ) );
	PlaceMultiplayer( "Eight.stv", Map( "Eight", 8 ) );
	// With an empty name and a text id of -1 the level has no source for a title, and its valid
	// count of 4 does not save it.
	LevelForm nameless = Map( "", 4 );
	nameless.nameTextId = -1;
	PlaceMultiplayer( "Nameless.stv", nameless );
	// An ofstream creates no directories, and without the folder the write would fail silently and
	// leave no broken file to skip. The temporary stream closes at the end of its statement, so
	// the two bytes are on disk before the scan.
	std::filesystem::create_directories( dir + "/Levels/MultiPlayer" );
	std::ofstream( dir + "/Levels/MultiPlayer/Broken.stv" ) << "xy";

	ASSERT_EQ( MapCatalogue::GetCount(), 1u );
	EXPECT_EQ( FileAt( 0 ), "Eight.stv" );
	EXPECT_EQ( MapCatalogue::IndexOfFile( Q_String( u"Nine.stv" ) ), -1 );
}

TEST_F( CatalogueTest, LookupsAreExactAndCaseSensitive ) {
	Database( {} );
	PlaceMultiplayer( "Ridge.stv", Map( "Ridge", 2 ) );
	EXPECT_EQ( MapCatalogue::IndexOfFile( Q_String( u"Ridge.stv" ) ), 0 );
	EXPECT_EQ( MapCatalogue::IndexOfFile( Q_String( u"ridge.stv" ) ), -1 );
	EXPECT_EQ( MapCatalogue::IndexOfTitle( Q_String( u"Ridge" ) ), 0 );
	EXPECT_EQ( MapCatalogue::IndexOfTitle( Q_String( u"RIDGE" ) ), -1 );
	EXPECT_EQ( MapCatalogue::IndexOfTitle( Q_String( u"Ridg" ) ), -1 );
	Q_String out;
	// An unknown file gives an empty title, unlike FileOfTitle below, which falls back to the
	// first file.
	MapCatalogue::TitleOfFile( Q_String( u"Other.stv" ), out );
	EXPECT_EQ( Text( out ), "" );
	MapCatalogue::FileOfTitle( Q_String( u"Ridge" ), out );
	EXPECT_EQ( Text( out ), "Ridge.stv" );
	// no match: the first file
	MapCatalogue::FileOfTitle( Q_String( u"ridge" ), out );
	EXPECT_EQ( Text( out ), "Ridge.stv" );
	Q_String base;
	GetBaseDirectory( base );
	// The appended text starts with its own backslash, so a trailing one is removed first to avoid
	// doubling it. The result loses both the base directory and the Levels folder.
	base.RemoveTrailingBackslash();
	base.AppendWide( u"\\Levels\\Sub\\A.stv" );
	MapCatalogue::RelativeLevelPath( base, out );
	EXPECT_EQ( Text( out ), "Sub\\A.stv" );
}

TEST_F( CatalogueTest, AnEmptyCatalogueAnswersEmpty ) {
	Database( {} );
	// The string starts non-empty so that the check proves the call overwrites it.
	Q_String out( u"x" );
	MapCatalogue::FileOfTitle( Q_String( u"Any" ), out );
	EXPECT_EQ( Text( out ), "" );
	EXPECT_EQ( MapCatalogue::PickRandom( -1 ), -1 );
	EXPECT_EQ( MapCatalogue::First(), nullptr );
	// An empty result still counts as built; the flag does not follow from the number of entries.
	EXPECT_TRUE( MapCatalogue::IsBuilt() );
}

TEST_F( CatalogueTest, PickRandomGoesUpToTheNextPlayerCountThatExists ) {
	Database( {} );
	PlaceMultiplayer( "Two.stv", Map( "Two", 2 ) );
	PlaceMultiplayer( "Four.stv", Map( "Four", 4 ) );
	const int32_t four = MapCatalogue::IndexOfFile( Q_String( u"Four.stv" ) );
	const int32_t two = MapCatalogue::IndexOfFile( Q_String( u"Two.stv" ) );
	// PickRandom also answers -1 when it finds nothing, so a failed lookup here could pass for a
	// match.
	ASSERT_GE( four, 0 );
	const Q_Random before = g_SharedRandom;
	for ( int i = 0; i < 10; i++ ) {
		// No map has 3 players, so the pick moves up to 4. A request for 8 finds nothing at or
		// above it and gives -1, while a request of -1 accepts every count.
		EXPECT_EQ( MapCatalogue::PickRandom( 3 ), four );
		EXPECT_EQ( MapCatalogue::PickRandom( 2 ), two );
	}
	EXPECT_EQ( MapCatalogue::PickRandom( 8 ), -1 );
	EXPECT_EQ( MapCatalogue::PickRandom( 9 ), -1 );
	bool seen[2] = {};
	for ( int i = 0; i < 64; i++ ) {
		const int32_t any = MapCatalogue::PickRandom( -1 );
		ASSERT_TRUE( any == 0 || any == 1 );
		seen[any] = true;
	}
	EXPECT_TRUE( seen[0] && seen[1] );
	EXPECT_NE( std::memcmp( &before, &g_SharedRandom, sizeof( Q_Random ) ), 0 ) << "draws come from the shared generator";
}

std::vector<uint32_t> s_Pixels;
int					  s_Created = 0;
int					  s_Released = 0;
// The number of successful creations after which the next one fails; -1 never matches, because
// s_Created counts up from 0.
int					  s_FailAt = -1;

// The returned handles are made-up numbers, non-null and distinct, so they must not reach real
// texture code. A failing call leaves s_Created unchanged, so later calls fail too.
HQTEXTURE FakePreview( const uint32_t *pixels, bool &failed ) {
	if ( s_Created == s_FailAt ) {
		failed = true;
		return nullptr;
	}
	s_Pixels.assign( pixels, pixels + 4 );
	s_Created++;
	return reinterpret_cast<HQTEXTURE>( static_cast<uintptr_t>( 0x1000 + s_Created ) );
}

TEST_F( CatalogueTest, PreviewsAreConvertedToOpaqueThirtyTwoBitPixels ) {
	Database( {} );
	LevelForm f = Map( "Colours", 2 );
	f.picture.assign( 128 * 128, 0 );
	f.picture[0] = 0xF800;
	f.picture[1] = 0x07E0;
	f.picture[2] = 0x001F;
	f.picture[3] = 0xFFFF;
	PlaceMultiplayer( "Colours.stv", f );
	s_Created = s_Released = 0;
	s_FailAt = -1;
	g_MapCatalogueServices.createPreview = FakePreview;
	g_MapCatalogueServices.releasePreview = []( HQTEXTURE ) { s_Released++; };
	ASSERT_EQ( MapCatalogue::GetCount(), 1u );
	// Each 5-6-5 channel is shifted up and its low bits stay zero: red 31 becomes 31 * 8 = 0xF8
	// and green 63 becomes 63 * 4 = 0xFC. White therefore ends as F8FCF8, not FFFFFF, with alpha
	// set to FF.
	EXPECT_EQ( s_Pixels, ( std::vector<uint32_t>{ 0xFFF80000u, 0xFF00FC00u, 0xFF0000F8u, 0xFFF8FCF8u } ) );
	EXPECT_NE( MapCatalogue::First()->preview, nullptr );

	// a display change rebuilds the previews; before any build Rebuild does nothing
	MapCatalogue::Rebuild();
	EXPECT_EQ( s_Released, 1 );
	EXPECT_EQ( s_Created, 2 );
	MapCatalogue::Clear();
	EXPECT_EQ( s_Released, 2 );
	// After Clear the catalogue counts as unbuilt, so this call creates no third preview.
	MapCatalogue::Rebuild();
	EXPECT_FALSE( MapCatalogue::IsBuilt() );
	EXPECT_EQ( s_Created, 2 );
}

TEST_F( CatalogueTest, APreviewThatCannotBeLockedStopsTheBuildWithBothListsInStep ) {
	Database( { { 17, "id,present,string1,value1,value2,value3\n0,1,A.stv,1,1,0\n1,1,B.stv,1,1,0\n2,1,C.stv,1,1,0\n" } } );
	Place( "Levels", "A.stv", Map( "A", 2 ) );
	Place( "Levels", "B.stv", Map( "B", 2 ) );
	Place( "Levels", "C.stv", Map( "C", 2 ) );
	s_Created = s_Released = 0;
	// A's preview raises s_Created to 1, so B's fails. The build stops there: A stays listed,
	// while B and C are in neither the file list nor the lookups.
	s_FailAt = 1;
	g_MapCatalogueServices.createPreview = FakePreview;
	ASSERT_EQ( MapCatalogue::GetCount(), 1u );
	EXPECT_EQ( FileAt( 0 ), "A.stv" );
	EXPECT_EQ( FileAt( 1 ), "" );
	EXPECT_EQ( MapCatalogue::IndexOfFile( Q_String( u"B.stv" ) ), -1 );
	EXPECT_TRUE( MapCatalogue::IsBuilt() );
}

} // namespace
