// The host's road in the running program: the host dialog opens a LAN game on the profile's last map, the
// staging room shows the host's own row, the start waits for a second player, a computer on an empty row is
// ready at once, and Start runs the networked game with the menus gone.
#include "MenuDriver.h"
#include "app/ApplicationObject.h"
#include "app/GameSetup.h"
#include "hud/GameInterface.h"
#include "hud/ScreenFader.h"
#include "menus/HostGameDialog.h"
#include "menus/LanGameBrowser.h"
#include "menus/MapCatalogue.h"
#include "menus/StagingRoom.h"
#include "net/NetworkSession.h"
#include "persist/PlayerProfile.h"
#include "persist/ProfileManager.h"
#include "ui/Q_ListControl.h"

namespace {

constexpr uint8_t KEY_ESCAPE = 1;

class LanHostTest : public MenuDriverTest {
protected:
	GamePortsLock lock;

	void Settle() {
		RunUntil( [] { return !g_ScreenFader.IsActive() && !g_MenuManager.HasPendingActions(); }, 400 );
	}
};

TEST_F( LanHostTest, AHostWithAComputerStartsTheNetworkedGame ) {
	ASSERT_NO_FATAL_FAILURE( Start( {}, true ) );
	ASSERT_TRUE( RunUntilMenuState( 0, 10 ) );
	Key( KEY_ESCAPE );
	ASSERT_TRUE( RunUntilMenuState( 56, 20000 ) );
	RunUntil( [] { return false; }, 50 );
	ASSERT_TRUE( ClickControl( MenuManager::TITLE_CONTROL ) );
	ASSERT_TRUE( RunUntil( [] { return g_MenuManager.GetState() == MenuManager::STATE_MAIN_MENU; }, 200000, 1 ) );
	Settle();

	// the eight-player map, which leaves rows open beside the host's (the catalogue's first is the two-player duel)
	Q_String highlands;
	MapCatalogue::TitleOfFile( Q_String( "Highlands.stv" ), highlands );
	ASSERT_FALSE( highlands.IsEmpty() );
	ProfileManager::GetCurrentProfile().options.multiplayerMap = highlands;
	// the multiplayer menu's LAN entry (the browser's own LAN search is left out: it broadcasts)
	LanGameBrowser::EnterLanPlay();
	g_GameSetup.ResetSlots(); // as the browser's screen does on entry: no slot of an earlier game is left
	g_MenuManager.EnterState( 32 );
	Settle();
	ASSERT_EQ( WindowManager::GetTopWindow(), &g_HostGameDialog );
	ASSERT_GT( MapCatalogue::GetCount(), 0u );
	{
		const Q_ListControl *list = dynamic_cast<Q_ListControl *>( g_HostGameDialog.FindControl( HostGameDialog::MAP_LIST ) );
		ASSERT_NE( list, nullptr );
		ASSERT_GE( list->GetSelection(), 0 ) << list->GetItemCount() << " maps listed, none selected; map "
											 << g_GameSetup.levelName.GetNarrow() << " type " << g_GameSetup.matchType;
	}
	ASSERT_TRUE( ClickControl( HostGameDialog::HOST ) );
	ASSERT_EQ( g_NetworkSession.GetMode(), 1 ) << "Host was pressed";
	ASSERT_TRUE( RunUntilMenuState( 36, 2000 ) ) << "state " << g_MenuManager.GetState();
	Settle();
	ASSERT_EQ( WindowManager::GetTopWindow(), &g_StagingRoom );
	EXPECT_EQ( g_NetworkSession.GetMode(), 1 );
	EXPECT_FALSE( g_GameSetup.levelName.IsEmpty() );
	StagingRows &rows = g_StagingRoom.GetRows();
	ASSERT_TRUE( RunUntil( [&rows] { return rows.HasOwnRecord(); }, 2000 ) );
	EXPECT_TRUE( rows.IsHost() );
	RunUntil( [] { return false; }, 20 );
	EXPECT_FALSE( g_StagingRoom.IsStartEnabled() ) << "alone: no start";

	// a computer on the first empty row: its messages come back through the session to every machine
	int32_t empty = -1;
	for ( int32_t i = 1; i < rows.GetVisibleRows() && empty < 0; i++ ) {
		empty = rows.GetRowState( i ) == StagingRows::ROW_OPEN ? i : -1;
	}
	ASSERT_GT( empty, 0 ) << "map " << g_GameSetup.levelName.GetNarrow() << ", " << rows.GetVisibleRows() << " rows";
	rows.OnSlotTypeChosen( empty, StagingRows::ITEM_COMPUTER, StagingRows::ITEM_OPEN );
	ASSERT_TRUE( RunUntil( [] { return g_StagingRoom.IsStartEnabled(); }, 2000 ) ) << "a computer counts and is ready";
	ASSERT_TRUE( ClickControl( StagingRoom::START ) );
	ASSERT_TRUE( RunUntil( [] { return g_ApplicationObject.GetState() == APP_STATE_LOCAL_GAME && g_GameInterface.hudActive != 0; },
						   200000, 1 ) )
		<< "app " << g_ApplicationObject.GetState();
	EXPECT_FALSE( g_MenuManager.IsSceneMenuState() || g_MenuManager.IsPlainMenuState() );
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_StagingRoom ) );
	EXPECT_NE( g_GameSetup.startTurnCount, 0 );
	OnClose();
}

} // namespace
