// The shared menu helpers: player colours, the colour pulse, chat lines and members, addresses, and the game
// set-up a campaign mission writes.

#include "CatalogueFixture.h"
#include "app/ApplicationObject.h"
#include "app/GameOptions.h"
#include "app/MainFrame.h"
#include "app/GameSetup.h"
#include "menus/MenuGameSetup.h"
#include "menus/MenuHelpers.h"
#include "base/Q_SinTable.h"
#include "menus/MenuManager.h"
#include "persist/PlayerProfile.h"
#include "persist/ProfileManager.h"
#include "ui/Q_ListControl.h"

namespace {

std::string Text( const Q_String &s ) { return s.GetNarrow(); }

TEST_F( CatalogueTest, PlayerColoursComeFromTableTwentyAndOutsideTheTableAreZero ) {
	// Row 1 is marked not present and has no colour cells, so it must read as 0, not as opaque
	// black. In row 2 the values 0, 255, 51 become the bytes 00, FF, 33 under an alpha of FF.
	Database( { { 20, "id,present,value1,value2,value3\n0,1,255,0,0\n1,0\n2,1,0,255,51\n" } } );
	// The reset comes after the table is in place and before the first lookup. The one at the end
	// keeps this table's colours from reaching a later test.
	MenuHelpers::ResetPlayerColors();
	EXPECT_EQ( MenuHelpers::GetPlayerColor( 0 ).value, 0xFFFF0000u );
	EXPECT_EQ( MenuHelpers::GetPlayerColor( 1 ).value, 0u ) << "an absent row";
	EXPECT_EQ( MenuHelpers::GetPlayerColor( 2 ).value, 0xFF00FF33u );
	EXPECT_EQ( MenuHelpers::GetPlayerColor( 8 ).value, 0u );
	EXPECT_EQ( MenuHelpers::GetPlayerColor( -1 ).value, 0u );
	MenuHelpers::ResetPlayerColors();
}

TEST( MenuHelpersTest, ThePulseGoesFromRedToWhiteAndBackOncePerThirtyTwoCalls ) {
	// This test has no fixture, so it builds the sine tables itself before the first pulse.
	BuildSinCosTables();
	MenuHelpers::ResetColorPulse();
	Q_ListControl control;
	// One full period of 32 calls and the first call of the next, which must repeat entry 0.
	uint32_t	  greens[33];
	for ( uint32_t &g : greens ) {
		MenuHelpers::PulseControlColor( &control );
		Q_Color c;
		control.GetColor( c );
		EXPECT_EQ( c.value & 0xFFFF0000u, 0xFFFF0000u ) << "opaque, full red";
		// With red and alpha fixed at FF, the green byte alone places the colour between red (0)
		// and white (255).
		g = ( c.value >> 8 ) & 0xFF;
	}
	// Index 15 holds the colour after 16 calls, half of the period.
	EXPECT_GT( greens[15], 250u ) << "white at the middle";
	EXPECT_EQ( greens[31], 0u ) << "back to red after 32 calls";
	EXPECT_LT( greens[0], 30u );
	EXPECT_EQ( greens[32], greens[0] ) << "and again";
}

TEST( MenuHelpersTest, ChatListsKeepThirtyOneLinesAndMembersAreKeyedByName ) {
	Q_ListControl list;
	list.SetSize( 0.3f, 0.2f );
	list.SetLineHeight( 0.05f );
	for ( int i = 0; i < 32; i++ ) {
		MenuHelpers::AddChatLine( Q_String( u"Anna" ), Q_String( "line %d", i ), &list );
	}
	ASSERT_EQ( list.GetItemCount(), MenuHelpers::MAX_CHAT_LINES );
	Q_String first;
	list.GetItemText( 0, first );
	EXPECT_EQ( Text( first ), "<Anna> line 1" ) << "the 32nd line removed the first";
	// A notice goes in as it stands, without a name in angle brackets, and still lands in the last
	// row although the list is full.
	MenuHelpers::AddNoticeLine( Q_String( u"Ben left" ), &list );
	Q_String last;
	list.GetItemText( static_cast<int32_t>( list.GetItemCount() ) - 1, last );
	EXPECT_EQ( Text( last ), "Ben left" );

	ChatMemberList members;
	ChatMember	   a;
	a.name.AssignWide( u"Anna" );
	a.address.AssignWide( u"10.0.0.1" );
	a.attributes[0] = 3;
	members.Upsert( a );
	a.address.AssignWide( u"10.0.0.2" );
	// The name is already in the list, so the stored entry takes the new address and the count
	// stays at 1.
	ChatMember *stored = members.Upsert( a );
	EXPECT_EQ( members.GetCount(), 1u );
	EXPECT_EQ( Text( stored->address ), "10.0.0.2" );
	ChatMember b;
	b.name.AssignWide( u"anna" );
	EXPECT_FALSE( members.Contains( b ) ) << "names compare exactly";
	EXPECT_FALSE( members.Remove( b ) );
	EXPECT_EQ( members.GetCount(), 1u );
	b.name.AssignWide( u"Ben" );
	members.Upsert( b );
	// Filling replaces what the box showed: the chat lines are gone and two member rows remain.
	members.FillListBox( &list );
	ASSERT_EQ( list.GetItemCount(), 2u );
	list.GetItemText( 1, last );
	EXPECT_EQ( Text( last ), "Ben" ) << "joining order";
	EXPECT_TRUE( members.Remove( a ) );
	// The pointer from Upsert is read after its entry left the list, so Remove must not free the
	// entry at once.
	EXPECT_EQ( Text( stored->name ), "Anna" ) << "the removed entry stays readable";
	EXPECT_EQ( members.GetCount(), 1u );
	members.Clear();
	EXPECT_EQ( members.GetCount(), 0u );
}

TEST( MenuHelpersTest, AddressesAreWrittenFromTheHighestByteDown ) {
	Q_String text;
	// C0, A8, 00 and 01 are 192, 168, 0 and 1, with the top byte written first.
	MenuHelpers::FormatIPv4( text, 0xC0A80001u );
	EXPECT_EQ( Text( text ), "192.168.0.1" );
	MenuHelpers::FormatIPv4( text, 0xFFFFFFFFu );
	EXPECT_EQ( Text( text ), "255.255.255.255" );
}

// Profiles and the menu manager are globals, so they are cleared on both sides of a test. The game
// set-up is reset at the start of each case and once more at the end.
class CampaignSetupTest : public CatalogueTest {
protected:
	void SetUp() override {
		CatalogueTest::SetUp();
		ProfileManager::Clear();
		g_MenuManager.Reset();
	}
	void TearDown() override {
		ProfileManager::Clear();
		g_MenuManager.Reset();
		g_GameSetup.Reset();
		CatalogueTest::TearDown();
	}
};

TEST_F( CampaignSetupTest, TheCampaignStartFillsTwoSlotsAndTheKindByTheScript ) {
	PlayerProfile *p = ProfileManager::CreateProfile();
	// Forty characters, so that the copy into the player's slot has to cut it to 31.
	p->names.name.AssignNarrow( "A name of forty characters, longer still" );
	ProfileManager::SetCurrentProfile( p->names.name );
	struct Case {
		const char *script;
		int32_t		side, computerSide, kind;
	};
	// Sides 1 and 2 give the computer the other of the two; a side that is neither, here 7, gives
	// it side 2.
	const Case cases[] = { { "SampleMission", 1, 2, 0 }, { "", 2, 1, 2 }, { "", 7, 2, 2 } };
	for ( const Case &c : cases ) {
		// Without this reset the slots and flags of the case before could satisfy the checks of
		// this one.
		g_GameSetup.Reset();
		MenuGameSetup::StartCampaignGame( Q_String( u"Sample.stv" ), Q_String( c.script ), c.side );
		EXPECT_EQ( Text( g_GameSetup.levelName ), "Sample.stv" );
		EXPECT_EQ( g_GameOptions.gameType, c.kind ) << c.script;
		EXPECT_EQ( g_GameSetup.useLevelUnits, c.kind == 0 ? 1 : 0 ) << "the has-script flag";
		EXPECT_EQ( g_GameSetup.slots[0].side, c.side );
		EXPECT_EQ( g_GameSetup.slots[1].side, c.computerSide ) << c.side;
		EXPECT_EQ( g_GameSetup.slots[0].playerType, GameSetup::PLAYER_TYPE_HUMAN );
		EXPECT_EQ( g_GameSetup.slots[1].playerType, GameSetup::PLAYER_TYPE_COMPUTER );
		EXPECT_EQ( Text( g_GameSetup.slots[1].playerName ), "AI Player" );
		EXPECT_EQ( g_GameSetup.slots[0].playerName.GetLength(), 31u ) << "cut to 31";
		// Slots 0 and 1 hold the player and the computer; the rest must be closed and take no
		// part.
		for ( int32_t i = 2; i < GameSetup::NUM_SLOTS; i++ ) {
			EXPECT_EQ( g_GameSetup.slots[i].playerType, GameSetup::PLAYER_TYPE_CLOSED ) << i;
			EXPECT_EQ( g_GameSetup.slots[i].takingPart, 0 ) << i;
		}
		EXPECT_EQ( g_ApplicationObject.GetState(), APP_STATE_NEW_GAME );
	}
}

} // namespace
