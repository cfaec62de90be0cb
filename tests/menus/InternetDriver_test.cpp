// The internet road in the running program over an in-memory lobby: from state 29 the player logs in by clicks,
// finds a game another player hosts in the lobby's list, joins it with a double click on its row and reaches the
// game's chat room as a joiner; the trace shows the room, the members and the game.
#include "MenuDriver.h"

#include <memory>

#include "hud/ScreenFader.h"
#include "menus/ChatRoomScreen.h"
#include "menus/InternetLobby.h"
#include "menus/MultiplayerMenu.h"
#include "net/NetworkSession.h"
#include "persist/PlayerProfile.h"
#include "persist/ProfileManager.h"
#include "platform/matchmaking/MemoryLobby.h"
#include "ui/Q_ListControl.h"

namespace {

constexpr uint8_t KEY_ESCAPE = 1;

mm::MemoryLobby *s_Lobby = nullptr;
uint32_t		 s_Address = 0;

std::unique_ptr<mm::Kit> MakeKit( const mm::callbacks_t &callbacks ) { return s_Lobby->CreateKit( callbacks, s_Address, s_Address ); }

class InternetDriverTest : public MenuDriverTest {
protected:
	GamePortsLock	lock;
	mm::MemoryLobby lobby;

	void TearDown() override {
		if ( MatchmakingAdapter *a = g_NetworkSession.GetMatchmakingAdapter() ) {
			a->Destroy();
		}
		MatchmakingAdapter::SetKitFactory( nullptr );
		s_Lobby = nullptr;
		MenuDriverTest::TearDown();
	}
	void Settle() {
		RunUntil( [] { return !g_ScreenFader.IsActive() && !g_MenuManager.HasPendingActions(); }, 400 );
	}
};

TEST_F( InternetDriverTest, ALoginByClicksReachesAGameRoomFromTheLobbysList ) {
	ASSERT_NO_FATAL_FAILURE( Start( {}, true ) );
	ASSERT_TRUE( RunUntilMenuState( 0, 10 ) );
	Key( KEY_ESCAPE );
	ASSERT_TRUE( RunUntilMenuState( 56, 20000 ) );
	RunUntil( [] { return false; }, 50 );
	ASSERT_TRUE( ClickControl( MenuManager::TITLE_CONTROL ) );
	ASSERT_TRUE( RunUntil( [] { return g_MenuManager.GetState() == MenuManager::STATE_MAIN_MENU; }, 200000, 1 ) );
	Settle();

	// another player hosts a game on the lobby before this one logs in
	s_Lobby = &lobby;
	MatchmakingAdapter::SetKitFactory( MakeKit );
	s_Address = 0x0200000Au;
	MatchmakingAdapter host;
	ASSERT_TRUE( host.Create() );
	ASSERT_TRUE( host.Connect( Q_String( u"Hana" ) ) );
	host.Think();
	host.JoinTitleRoom();
	host.Think();
	host.CreateStagingRoom( Q_String( u"Friday" ), 4, Q_String(), Q_String(), 7175 );
	host.Think();
	s_Address = 0x0100007Fu;

	// the multiplayer button is disabled in this build: the entry screen by state
	ProfileManager::GetCurrentProfile().names.multiplayerName1.Assign( Q_String( u"Driver" ) );
	ProfileManager::GetCurrentProfile().names.multiplayerName2.Assign( Q_String() );
	g_MenuManager.FadeToState( 29 );
	Settle();
	ASSERT_EQ( g_MenuManager.GetState(), 29 );
	ASSERT_TRUE( ClickControl( MultiplayerMenu::INTERNET ) );
	Settle();
	ASSERT_EQ( g_MultiplayerMenu.GetMode(), 2 );
	ASSERT_TRUE( ClickControl( MultiplayerMenu::CONNECT ) );
	ASSERT_TRUE( RunUntil( [] { return g_IsInternetGame; }, 200 ) ) << "status " << g_MultiplayerMenu.GetStatusId();
	Settle();
	ASSERT_EQ( g_MenuManager.GetState(), 30 );
	ASSERT_TRUE( WindowManager::IsWindowOpen( &g_InternetLobby ) );
	ASSERT_TRUE( RunUntil( [] { return g_InternetLobby.GetGames().GetCount() == 1; }, 200 ) );
	const InternetService::InternetTrace trace = InternetService::GetInternetTrace();
	EXPECT_EQ( trace.room, 0 );
	EXPECT_EQ( trace.games, 1u );
	EXPECT_GE( trace.members, 1u );

	// the row at the top of the table, clicked twice
	const Q_ListControl *table = dynamic_cast<Q_ListControl *>( g_InternetLobby.FindControl( InternetLobby::TABLE ) );
	ASSERT_NE( table, nullptr );
	const float row = table->GetLineHeight() * 0.5f / table->GetHeight();
	ASSERT_TRUE( ClickIn( g_InternetLobby, InternetLobby::TABLE, 0.3f, row > 0.0f ? row : 0.05f, true ) );
	ASSERT_TRUE( RunUntil( [] { return g_MenuManager.GetState() == 38; }, 400 ) ) << "state " << g_MenuManager.GetState();
	Settle();
	EXPECT_EQ( InternetService::GetCurrentRoom(), 2 );
	EXPECT_TRUE( g_ChatRoomScreen.FindControl( ChatRoomScreen::START )->IsHidden() ) << "a joiner";
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_InternetLobby ) );
	host.LeaveStagingRoom();
	host.Destroy();
	OnClose();
}

} // namespace
