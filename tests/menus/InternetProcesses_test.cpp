// Two running programs, each a process of its own with its own folder, on the real clock, meet at tools/lobby_server on
// 127.0.0.1: both log in from state 29 by clicks, one hosts a game from the lobby, the other finds it in the lobby's
// list and joins it with a double click, they chat in the game's room, the host's Start takes both to the staging
// room and its start into the networked game, where both have the same set-up checksum and run 200 steps, each
// reporting its step hashes. Every wait is on a condition, with a generous bound: a loaded machine only makes it slower.
#include "ProgramPair.h"

#include <random>

#include "menus/ChatRoomScreen.h"
#include "menus/InternetLobby.h"
#include "menus/MultiplayerMenu.h"
#include "persist/PlayerProfile.h"
#include "persist/ProfileManager.h"
#include "ui/Q_ListControl.h"

namespace {

constexpr uint8_t KEY_ESCAPE = 1;

class InternetProcessesTest : public ProgramPairTest {
protected:
	std::string lobby; // the lobby server's address

	static bool ListHas( UiWindow &window, int32_t id, const std::string &text ) {
		const Q_ListControl *list = dynamic_cast<Q_ListControl *>( window.FindControl( id ) );
		for ( uint32_t i = 0; list != nullptr && i < list->GetItemCount(); i++ ) {
			Q_String line;
			if ( list->GetItemText( static_cast<int32_t>( i ), line ) && std::string( line.GetNarrow() ).find( text ) != std::string::npos ) {
				return true;
			}
		}
		return false;
	}
	// A line typed into a window's field by clicks and characters, sent with its button.
	bool Say( UiWindow &window, int32_t field, int32_t send, const std::string &text ) {
		if ( !ClickIn( window, field, 0.5f, 0.5f, false ) ) {
			return false;
		}
		Type( text );
		return ClickIn( window, send, 0.5f, 0.5f, false );
	}

	// One program's road, from start-up to its game room (empty when it got there, else the failure), then the chat
	// up to the host's Start.
	std::string Road( bool host ) override {
		std::string said = Play( host );
		if ( said.empty() ) {
			if ( host ) {
				ProgramPairTest::Say( "hosting\n" );
			}
			said = Chat( host );
		}
		return said;
	}
	std::string Play( bool host );
	std::string Chat( bool host );
	void		RunWithLobby( std::string &hostReport, std::string &joinerReport );
};

#define EXPECT_ROAD( condition, what ) \
	do {                               \
		if ( !( condition ) ) {        \
			return Failure( what );    \
		}                              \
	} while ( false )

std::string InternetProcessesTest::Play( bool host ) {
	const std::vector<const char *> args = { "-lobby", lobby.c_str() };
	// the lobby server is the command line's: the bindings read it
	SetArguments( args );
	BindAppServices();
	realClock = true;
	Start( args, true );
	EXPECT_ROAD( !::testing::Test::HasFailure(), "start-up" );
	g_TurnController.SetStateHashing( true );
	EXPECT_ROAD( Await( [] { return g_MenuManager.GetState() == 0; } ), "the intro" );
	Key( KEY_ESCAPE );
	EXPECT_ROAD( Await( [] { return g_MenuManager.GetState() == 56; } ), "the title" );
	EXPECT_ROAD( Await( [] { return WindowManager::GetTopWindow() != nullptr && TopControl( MenuManager::TITLE_CONTROL ) != nullptr; } ),
				 "the title's control" );
	EXPECT_ROAD( Settle() && ClickControl( MenuManager::TITLE_CONTROL ), "the title click" );
	EXPECT_ROAD( Await( [] { return g_MenuManager.GetState() == MenuManager::STATE_MAIN_MENU; } ), "the main menu" );
	EXPECT_ROAD( Settle(), "the main menu's fade" );

	// the multiplayer button is disabled in this build: the entry screen by state
	ProfileManager::GetCurrentProfile().names.multiplayerName1.Assign( Q_String( host ? u"Hana" : u"Ivo" ) );
	ProfileManager::GetCurrentProfile().names.multiplayerName2.Assign( Q_String() );
	g_MenuManager.FadeToState( 29 );
	EXPECT_ROAD( Settle() && g_MenuManager.GetState() == 29, "the entry screen" );
	EXPECT_ROAD( ClickControl( MultiplayerMenu::INTERNET ) && Settle() && g_MultiplayerMenu.GetMode() == 2, "the internet tab" );
	// the lobby lists the games once, on entry: the joiner logs in once the host's game is listed
	if ( !host ) {
		EXPECT_ROAD( AwaitGo(), "the host's game" );
	}
	EXPECT_ROAD( ClickControl( MultiplayerMenu::CONNECT ), "the connect button" );
	EXPECT_ROAD( Await( [] { return g_IsInternetGame; } ), "the login, status " + std::to_string( g_MultiplayerMenu.GetStatusId() ) );
	EXPECT_ROAD( Settle() && g_MenuManager.GetState() == 30 && WindowManager::IsWindowOpen( &g_InternetLobby ), "the lobby" );

	if ( host ) {
		EXPECT_ROAD( ClickIn( g_InternetLobby, InternetLobby::HOST, 0.5f, 0.5f, false ), "the host button" );
		EXPECT_ROAD( Await( [] { return WindowManager::IsWindowOpen( &g_HostInternetGameDialog ); } ) && Settle(), "the host dialog" );
		EXPECT_ROAD( ClickIn( g_HostInternetGameDialog, HostInternetGameDialog::OK, 0.5f, 0.5f, false ), "the dialog's OK" );
		EXPECT_ROAD( Await( [] { return g_MenuManager.GetState() == 38; } ) && Settle() && InternetService::IsRoomHost(), "the host's room" );
	} else {
		EXPECT_ROAD( Await( [] { return g_InternetLobby.GetGames().GetCount() == 1; } ), "the listed game" );
		const Q_ListControl *table = dynamic_cast<Q_ListControl *>( g_InternetLobby.FindControl( InternetLobby::TABLE ) );
		EXPECT_ROAD( table != nullptr, "the game table" );
		const float row = table->GetLineHeight() * 0.5f / table->GetHeight();
		EXPECT_ROAD( ClickIn( g_InternetLobby, InternetLobby::TABLE, 0.3f, row > 0.0f ? row : 0.05f, true ), "the row" );
		EXPECT_ROAD( Await( [] { return g_MenuManager.GetState() == 38; } ) && Settle(), "the joiner's room" );
		EXPECT_ROAD( !InternetService::IsRoomHost(), "a joiner" );
	}
	return std::string();
}

std::string InternetProcessesTest::Chat( bool host ) {
	if ( host ) {
		EXPECT_ROAD( Await( [] { return ListHas( g_ChatRoomScreen, ChatRoomScreen::MEMBERS, "Ivo" ); } ), "the joiner in the room" );
		EXPECT_ROAD( Await( [] { return ListHas( g_ChatRoomScreen, ChatRoomScreen::CHAT, "Good evening" ); } ), "the joiner's line" );
		EXPECT_ROAD( Say( g_ChatRoomScreen, ChatRoomScreen::FIELD, ChatRoomScreen::SEND, "Ready when you are" ), "the host's line" );
		EXPECT_ROAD( Await( [] { return ListHas( g_ChatRoomScreen, ChatRoomScreen::CHAT, "Ready when you are" ); } ),
					 "the host's own line shown" );
		EXPECT_ROAD( Await( [] { return ListHas( g_ChatRoomScreen, ChatRoomScreen::CHAT, "Go" ); } ), "the joiner's go" );
		EXPECT_ROAD( ClickIn( g_ChatRoomScreen, ChatRoomScreen::START, 0.5f, 0.5f, false ), "the room's Start" );
	} else {
		EXPECT_ROAD( Await( [] { return ListHas( g_ChatRoomScreen, ChatRoomScreen::MEMBERS, "Hana" ); } ), "the host in the room" );
		EXPECT_ROAD( Say( g_ChatRoomScreen, ChatRoomScreen::FIELD, ChatRoomScreen::SEND, "Good evening" ), "the joiner's line" );
		EXPECT_ROAD( Await( [] { return ListHas( g_ChatRoomScreen, ChatRoomScreen::CHAT, "Ready when you are" ); } ), "the host's line" );
		EXPECT_ROAD( Say( g_ChatRoomScreen, ChatRoomScreen::FIELD, ChatRoomScreen::SEND, "Go" ), "the joiner's go" );
	}
	return std::string();
}

// Runs the lobby server and both programs to their reports: the host's and the joiner's, from the set-up checksum on.
void InternetProcessesTest::RunWithLobby( std::string &hostReport, std::string &joinerReport ) {
	// the lobby server on a port of its own
	std::random_device device;
	const std::string  lobbyPort = std::to_string( 20000 + device() % 20000 );
	lobby = "127.0.0.1:" + lobbyPort;
	int serverOut[2];
	ASSERT_EQ( pipe( serverOut ), 0 );
	const pid_t server = fork();
	ASSERT_GE( server, 0 );
	if ( server == 0 ) {
		close( serverOut[0] );
		dup2( serverOut[1], STDOUT_FILENO );
		close( serverOut[1] );
		execl( QZ_LOBBY_SERVER, QZ_LOBBY_SERVER, "--port", lobbyPort.c_str(), "--seconds", "600", static_cast<char *>( nullptr ) );
		_exit( 127 );
	}
	close( serverOut[1] );
	std::string serverLine;
	for ( char c = 0; serverLine.find( '\n' ) == std::string::npos && read( serverOut[0], &c, 1 ) == 1; ) {
		serverLine += c;
	}
	if ( serverLine.rfind( "listening", 0 ) != 0 ) {
		kill( server, SIGTERM );
		waitpid( server, nullptr, 0 );
		close( serverOut[0] );
		FAIL() << "the lobby server did not start: " << serverLine;
	}
	RunBoth( hostReport, joinerReport, serverOut[0] );
	kill( server, SIGTERM );
	waitpid( server, nullptr, 0 );
	close( serverOut[0] );
}

// The programs come from menus' scenes of different lengths: nothing of the scene may reach the game's steps. One
// run of the whole road (a minute of real time) serves both the meeting and the comparison of the steps.
TEST_F( InternetProcessesTest, TwoProgramsMeetAtTheLobbyChatAndStartTheSameGameAndPlayTheSameSteps ) {
	std::string host, joiner;
	ASSERT_NO_FATAL_FAILURE( RunWithLobby( host, joiner ) );
	EXPECT_EQ( host.substr( 0, host.find( '\n' ) ), joiner.substr( 0, joiner.find( '\n' ) ) ) << "the set-up checksums";
	EXPECT_NE( host.find( "step 200 " ), std::string::npos );
	EXPECT_NE( joiner.find( "step 200 " ), std::string::npos );
	EXPECT_EQ( Steps( host ), Steps( joiner ) ) << "the step hashes; first differing contributors:\n"
												<< FirstDifference( host, joiner );
}

} // namespace
