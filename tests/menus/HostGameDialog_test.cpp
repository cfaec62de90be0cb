// The host dialog's map choices over a catalogue of its own: a stored map the game type does not offer gives one
// of its player count, the next larger or the largest; a random host without a map of its count gets the next
// larger, else the catalogue's first; an empty catalogue gives none.
#include "CatalogueFixture.h"

#include "menus/HostGameDialog.h"
#include "menus/MenuLists.h"
#include "ui/Q_ListControl.h"

namespace {

class HostMapTest : public CatalogueTest {
protected:
	static std::string Title( const MapEntry *e ) { return e != nullptr ? std::string( Q_String( e->title ).GetNarrow() ) : ""; }
	const MapEntry	  *Entry( const char *title ) { return MapCatalogue::EntryAt( MapCatalogue::IndexOfTitle( Q_String( title ) ) ); }
};

TEST_F( HostMapTest, AStoredMapOutsideTheGameTypeGivesOneOfItsCountOrLarger ) {
	PlaceMultiplayer( "Duel.stv", Map( "Duel", 2, 0x1 ) ); // game type 0 only
	PlaceMultiplayer( "Pair.stv", Map( "Pair", 2, 0x2 ) ); // game type 1
	PlaceMultiplayer( "Four.stv", Map( "Four", 4, 0x3 ) );
	PlaceMultiplayer( "Six.stv", Map( "Six", 6, 0x3 ) );
	ASSERT_EQ( MapCatalogue::GetCount(), 4u );
	Q_ListControl list;
	MenuLists::FillMultiplayerLevelList( &list, 1 );
	EXPECT_EQ( Title( HostGameDialog::ChooseMap( &list, Entry( "Pair" ) ) ), "Pair" ) << "listed: itself";
	EXPECT_EQ( Title( HostGameDialog::ChooseMap( &list, Entry( "Duel" ) ) ), "Pair" ) << "the same player count";

	PlaceMultiplayer( "Three.stv", Map( "Three", 3, 0x1 ) );
	PlaceMultiplayer( "Eight.stv", Map( "Eight", 8, 0x1 ) );
	MapCatalogue::Clear();
	MenuLists::FillMultiplayerLevelList( &list, 1 );
	EXPECT_EQ( Title( HostGameDialog::ChooseMap( &list, Entry( "Three" ) ) ), "Four" ) << "the next larger";
	EXPECT_EQ( Title( HostGameDialog::ChooseMap( &list, Entry( "Eight" ) ) ), "Six" ) << "else the largest";
	Q_ListControl empty;
	EXPECT_EQ( HostGameDialog::ChooseMap( &empty, Entry( "Eight" ) ), nullptr );
}

TEST_F( HostMapTest, ARandomHostTakesTheNextLargerCountElseTheFirstMap ) {
	EXPECT_EQ( HostGameDialog::ChooseRandomMap( 2 ), nullptr ) << "an empty catalogue hosts nothing";
	MapCatalogue::Clear();
	PlaceMultiplayer( "Four.stv", Map( "Four", 4 ) );
	PlaceMultiplayer( "Duel.stv", Map( "Duel", 2 ) );
	ASSERT_EQ( MapCatalogue::GetCount(), 2u );
	EXPECT_EQ( Title( HostGameDialog::ChooseRandomMap( 3 ) ), "Four" );
	EXPECT_EQ( Title( HostGameDialog::ChooseRandomMap( 8 ) ), Title( MapCatalogue::EntryAt( 0 ) ) )
		<< "no map of 8: the catalogue's first";
}

} // namespace
