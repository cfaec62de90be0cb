// The internet screens over the in-memory lobby and the virtual network: the login's status codes and its
// nickname retry, the bar's conversations (eleven at most, exact names, the own nickname never one), the
// lobby's game list in report order with a stranger's keys read as numbers, the join after a failure, the host
// dialog's map for n or more players, and the chat room's host and joiner roads.
#include "MenuFixture.h"

#include <cfenv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "app/ApplicationObject.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "base/Q_PathString.h"
#include "menus/ChatRoomScreen.h"
#include "menus/InternetLobby.h"
#include "menus/MapCatalogue.h"
#include "menus/MenuHelpers.h"
#include "menus/MultiplayerBar.h"
#include "TextFixtures.h"
#include "ui/Q_InterfaceResources.h"
#include "menus/MultiplayerMenu.h"
#include "menus/StagingRoom.h"
#include "persist/PlayerProfile.h"
#include "persist/ProfileManager.h"
#include "platform/matchmaking/MemoryLobby.h"
#include "platform/net/VirtualNetwork.h"
#include "net/Q_NetAddress.h"
#include "net/SessionServices.h"
#include "platform/win/Clock.h"
#include "qz/SourceDir.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_TextTable.h"
#include "tools/ArchiveWriter.h"
#include "tools/LevelWriter.h"
#include "tools/SampleData.h"
#include "tools/ScreenTemplateSource.h"
#include "ui/Q_CheckBoxControl.h"
#include "ui/Q_ComboControl.h"
#include "ui/Q_EditControl.h"
#include "ui/Q_ListControl.h"

namespace {

Q_String Text( const char *text ) {
	Q_String s;
	s.AssignNarrow( text );
	return s;
}

std::string Narrow( const Q_String &s ) { return s.GetNarrow(); }

uint32_t Ip( uint8_t a, uint8_t b, uint8_t c, uint8_t d ) {
	return static_cast<uint32_t>( a ) | static_cast<uint32_t>( b ) << 8 | static_cast<uint32_t>( c ) << 16 | static_cast<uint32_t>( d ) << 24;
}

// A kit factory receives the callbacks and nothing else, so the lobby and the two addresses reach
// MakeKit through these file-level variables. The fixture owns the lobby; this is a borrowed
// pointer, set before the factory is registered and cleared once the adapters are gone.
mm::MemoryLobby *s_Lobby = nullptr;
// The addresses the next kit is created with. Whoever is about to create an adapter sets them
// first: Other does so for another player, OpenLogin for the local one. A value left from an
// earlier player would give two players the same address.
uint32_t		 s_NextPublic = 0;
uint32_t		 s_NextPrivate = 0;

std::unique_ptr<mm::Kit> MakeKit( const mm::callbacks_t &callbacks ) {
	return s_Lobby->CreateKit( callbacks, s_NextPublic, s_NextPrivate );
}

// Reads a list control's rows in order as plain strings, so that a test can compare the whole
// content at once. A null list gives no rows, which lets the result of List be passed straight in.
std::vector<std::string> Lines( const Q_ListControl *list ) {
	std::vector<std::string> out;
	for ( int32_t i = 0; list != nullptr && i < static_cast<int32_t>( list->GetItemCount() ); i++ ) {
		Q_String t;
		list->GetItemText( i, t );
		out.push_back( t.GetNarrow() );
	}
	return out;
}

// The local machine's screens built from the game's own templates on the window stack, its session on
// 10.0.0.1 of the virtual network and its adapter on an in-memory lobby; other players are adapters of their own
// on the same lobby.
class InternetTest : public MenuTest {
protected:
	// Declared before the other players' adapters, so it is destroyed after them: their kits were
	// made by this lobby.
	std::unique_ptr<mm::MemoryLobby>				 lobby;
	// Held by pointer so that the reference Other returns stays valid when the vector grows with a
	// further player.
	std::vector<std::unique_ptr<MatchmakingAdapter>> others;
	int												 hosts[3] = {};
	// Taken before the base fixture starts and restored as the last step of TearDown, so that a
	// floating-point mode changed in between does not carry over into the next test of the
	// process.
	std::fenv_t										 keptFloatingPoint;
	std::string										 dir;
	char											 previous[4096] = {};

	// The order matters. The lobby must exist before its factory is registered, the working
	// directory must change before the base directory is read again, and the text tables are
	// loaded before the screens are built from their templates.
	void SetUp() override {
		std::fegetenv( &keptFloatingPoint );
		MenuTest::SetUp();
		ASSERT_TRUE( WinsockStartup() );
		// Time starts at a fixed value instead of the machine's clock, so a run does not depend on
		// how long it takes.
		win::UseVirtualClock( 1000000000ll );
		winsock::UseVirtualNetwork( 12 );
		for ( int i = 0; i < 3; i++ ) {
			const std::string a = "10.0.0." + std::to_string( i + 1 );
			hosts[i] = winsock::AddVirtualHost( ( "m" + std::to_string( i ) ).c_str(), winsock::inet_addr( a.c_str() ) );
		}
		winsock::SetCurrentVirtualHost( hosts[0] );
		lobby = std::make_unique<mm::MemoryLobby>();
		s_Lobby = lobby.get();
		MatchmakingAdapter::SetKitFactory( MakeKit );
		// The setup, the application state and the services are globals shared by the tests of the
		// process, so each test begins by putting them back to a known state.
		g_GameSetup.Reset();
		g_ApplicationObject.SetState( APP_STATE_LOCAL_GAME );
		g_IsInternetGame = false;
		g_SessionServices = SessionServices();
		// After the reset these two entries are connected to the internet service, which is how
		// the session side can ask whether matchmaking runs and can leave it.
		g_SessionServices.isMatchmakingActive = InternetService::IsMatchmakingActive;
		g_SessionServices.leaveMatchmaking = InternetService::LeaveMatchmaking;
		// a base directory of its own: the profiles and the maps a test places
		ASSERT_NE( getcwd( previous, sizeof( previous ) ), nullptr );
		// mkdtemp writes the generated name over the six X characters, so this has to be a
		// writable array and not a pointer to a literal.
		char pattern[] = "/tmp/internet_XXXXXX";
		ASSERT_NE( mkdtemp( pattern ), nullptr );
		dir = pattern;
		ASSERT_EQ( chdir( dir.c_str() ), 0 );
		// Has to follow the chdir. TearDown makes the same pair of calls when it goes back to the
		// previous directory.
		RefreshBaseDirectory();
		MapCatalogue::Clear();
		ProfileManager::Clear();
		// the game's text tables from their sources: the screens' texts by id
		std::vector<std::vector<uint8_t>> tables;
		std::string						  error;
		ASSERT_TRUE( BuildSampleTextTables( QZ_SOURCE_DIR "/content/text", tables, error ) ) << error;
		ArchiveWriter writer;
		// Entries are named by their index, Table00.tbl, Table01.tbl and so on, and the same count
		// is handed to InitTextTables below.
		for ( uint32_t n = 0; n < tables.size(); n++ ) {
			char name[24];
			snprintf( name, sizeof( name ), "Table%02u.tbl", n );
			writer.AddEntry( name, tables[n].data(), tables[n].size() );
		}
		ASSERT_TRUE( writer.Write( dir + "/Text.ZAR" ) );
		Q_String	archivePath;
		std::string enginePath = dir + "/Text.ZAR";
		// The writer takes the path with forward slashes, the engine's OpenArchive gets it with
		// backslashes: "/tmp/x/Text.ZAR" is passed on as "\tmp\x\Text.ZAR".
		for ( char &c : enginePath ) {
			c = c == '/' ? '\\' : c;
		}
		archivePath.AssignNarrow( enginePath.c_str() );
		Q_ArchiveHandle archive = OpenArchive( archivePath, true );
		ASSERT_NE( archive, nullptr );
		InitTextTablePool();
		InitTextTables( static_cast<uint32_t>( tables.size() ), archive );

		// The number is the state the screen is registered under, and the one the tests compare
		// with GetState: 29 is the entry screen, 30 the bar, 34 the prompt and 38 the chat room.
		Build( g_MultiplayerMenu, 29, "34_MultiplayerMenu.txt" );
		Build( g_ChatInputDialog, 28, "38_ChatInput.txt" );
		Build( g_MultiplayerBar, 30, "39_MultiplayerBar.txt" );
		Build( g_HostInternetGameDialog, 33, "72_HostInternetGame.txt" );
		Build( g_MultiplayerPrompt, 34, "32_MultiplayerPrompt.txt" );
		Build( g_InternetLobby, 37, "37_InternetLobby.txt" );
		Build( g_ChatRoomScreen, 38, "35_ChatRoom.txt" );
		// These states get their screens from the base fixture instead of a template built here.
		// The tests below move to 31, the LAN browser, and to 36, the staging room.
		for ( int32_t state : { 5, 22, 31, 36, 41, 42 } ) {
			Screen( state );
		}
	}
	// Undoes SetUp while the things still in use exist: windows leave the stack before their
	// screens unload, the adapters go while the lobby is alive, and the archives are closed before
	// their directory is deleted.
	void TearDown() override {
		WindowManager::RemoveAllWindows();
		// The screens are globals that outlive the test. One that a test left hidden or disabled
		// is shown and enabled again before the unload, so that the next test finds it in the
		// normal state.
		for ( UiWindow *w : std::initializer_list<UiWindow *>{ &g_MultiplayerMenu, &g_ChatInputDialog, &g_MultiplayerBar,
															   &g_HostInternetGameDialog, &g_MultiplayerPrompt, &g_InternetLobby,
															   &g_ChatRoomScreen } ) {
			w->Show();
			w->Enable();
			w->Unload();
			w->CreateFromTemplate( nullptr );
		}
		ShutdownTextTables();
		// The local adapter belongs to the session, not to the fixture's vector, so it is
		// destroyed separately. A test that did not create one leaves a null pointer here.
		if ( MatchmakingAdapter *a = g_NetworkSession.GetMatchmakingAdapter() ) {
			a->Destroy();
		}
		others.clear();
		MatchmakingAdapter::SetKitFactory( nullptr );
		s_Lobby = nullptr;
		g_ChatMemberList.Clear();
		g_MultiplayerBar.internetMode = false;
		g_IsInternetGame = false;
		g_SessionServices = SessionServices();
		g_MenuManager.ClearActions();
		MenuTest::TearDown();
		CloseAllArchives();
		winsock::UseRealNetwork();
		win::UseRealClock();
		MapCatalogue::Clear();
		ProfileManager::Clear();
		// The process has to leave the temporary directory before it is removed. If the return
		// fails, the assertion ends TearDown here and the directory stays.
		ASSERT_EQ( chdir( previous ), 0 );
		RefreshBaseDirectory();
		std::filesystem::remove_all( dir );
		std::fesetenv( &keptFloatingPoint );
	}

	// Parses a screen's text source, creates the screen from it and registers it under its state.
	// The screen gets a copy of the template because the parsed one is a local that ends with this
	// function. An assertion that fails here leaves Build alone and SetUp runs on, but googletest
	// then skips the test body.
	template <class T>
	void Build( T &screen, int32_t state, const char *file ) {
		std::ifstream	  in( std::string( QZ_SOURCE_DIR "/content/screens/" ) + file );
		const std::string source( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
		Q_ScreenTemplate  t;
		std::string		  error;
		ASSERT_TRUE( ParseScreenSource( source, t, error ) ) << file << ": " << error;
		ASSERT_TRUE( screen.CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) ) ) << file;
		g_MenuManager.RegisterScreen( state, &screen );
	}

	// Writes a small level into the test's own Levels/MultiPlayer directory, in binary so that its
	// bytes stay as built. The player count is what the host dialog later matches its choice
	// against. SetUp has cleared the catalogue, so maps placed before a test first asks for it are
	// found.
	void PlaceMap( const std::string &file, const char *title, int32_t players ) {
		LevelForm form;
		form.name = title;
		form.maxPlayers = players;
		form.modeBits = 0xF;
		std::filesystem::create_directories( dir + "/Levels/MultiPlayer" );
		const std::vector<uint8_t> bytes = LevelBytes( form );
		std::ofstream			   out( dir + "/Levels/MultiPlayer/" + file, std::ios::binary );
		out.write( reinterpret_cast<const char *>( bytes.data() ), std::streamsize( bytes.size() ) );
	}

	// The fades end and the actions they wait for run.
	void Settle() {
		// An action may queue another one or start a fade that holds the next, so a single pass is
		// not enough. A fixed number of rounds also ends when something keeps queueing.
		for ( int i = 0; i < 8; i++ ) {
			g_ScreenFader.Reset();
			g_MenuManager.RunActions( 1 );
			g_MenuManager.RunActions( 2 );
		}
	}
	// Every adapter's answers are delivered.
	void Think() {
		// Delivering one answer may lead to a new request or to a message for another player,
		// hence several rounds. The local adapter is looked up again each time because a delivered
		// answer can change what the session holds.
		for ( int i = 0; i < 3; i++ ) {
			if ( MatchmakingAdapter *a = g_NetworkSession.GetMatchmakingAdapter() ) {
				a->Think();
			}
			for ( auto &o : others ) {
				o->Think();
			}
		}
	}
	// Brings another player into the lobby's common room. The answer to the connect is delivered
	// before the room is requested, and the room's answer before the function returns. Call order
	// shows in the member lists: a player created before LogIn stands ahead of the local one.
	MatchmakingAdapter &Other( const char *nick, uint32_t publicAddress ) {
		s_NextPublic = publicAddress;
		s_NextPrivate = publicAddress;
		others.push_back( std::make_unique<MatchmakingAdapter>() );
		MatchmakingAdapter &a = *others.back();
		EXPECT_TRUE( a.Create() );
		EXPECT_TRUE( a.Connect( Text( nick ) ) );
		a.Think();
		a.JoinTitleRoom();
		a.Think();
		return a;
	}
	// Hands the notification straight to the screen, as if the control had sent it. The helper
	// does not look at whether the control is hidden or disabled; tests check that separately.
	void Command( UiWindow &screen, int32_t id, int32_t code = NOTIFY_BUTTON_CLICKED ) {
		Q_Control *c = screen.FindControl( id );
		ASSERT_NE( c, nullptr ) << id;
		screen.OnCommand( code, c, 0 );
	}
	void Type( UiWindow &screen, int32_t id, const char *text ) {
		Q_EditControl *field = dynamic_cast<Q_EditControl *>( screen.FindControl( id ) );
		ASSERT_NE( field, nullptr ) << id;
		field->SetText( Text( text ) );
	}
	// Gives null when the control is missing or is not a list.
	Q_ListControl *List( UiWindow &screen, int32_t id ) { return dynamic_cast<Q_ListControl *>( screen.FindControl( id ) ); }

	// The multiplayer menu's login panel with a nickname, a password and the no-password box.
	void OpenLogin( const char *nick, const char *password, bool noPassword ) {
		s_NextPublic = s_NextPrivate = Ip( 10, 0, 0, 1 );
		g_MenuManager.EnterState( 29 );
		Settle();
		Command( g_MultiplayerMenu, MultiplayerMenu::INTERNET );
		// Mode 2 is the login panel. Mode 1 is the nickname entry of the LAN road and mode 0 the
		// plain menu, as the tests below show.
		ASSERT_EQ( g_MultiplayerMenu.GetMode(), 2 );
		Type( g_MultiplayerMenu, MultiplayerMenu::NICKNAME, nick );
		Type( g_MultiplayerMenu, MultiplayerMenu::PASSWORD, password );
		auto *box = dynamic_cast<Q_CheckBoxControl *>( g_MultiplayerMenu.FindControl( MultiplayerMenu::NO_PASSWORD ) );
		ASSERT_NE( box, nullptr );
		// The check mark and its notification are two steps here and together stand for one click:
		// the mark is what Connect finds, the notification is what the menu reacts to.
		box->SetChecked( noPassword );
		Command( g_MultiplayerMenu, MultiplayerMenu::NO_PASSWORD, noPassword ? NOTIFY_CHECK_BOX_CHECKED : NOTIFY_CHECK_BOX_UNCHECKED );
	}
	// Logged in as the nickname: the lobby interface up (bar, lobby, chat input).
	void LogIn( const char *nick ) {
		// An assertion that fails inside a helper returns from that helper and no further. This
		// wrapper makes the caller stop as well, instead of going on with a half-opened panel.
		ASSERT_NO_FATAL_FAILURE( OpenLogin( nick, "", true ) );
		// Connect merely starts the login. Think delivers the answer, which sets the internet flag
		// and queues the change of state, and Settle then carries that change out.
		g_MultiplayerMenu.Connect();
		Think();
		ASSERT_TRUE( g_IsInternetGame ) << "status " << g_MultiplayerMenu.GetStatusId();
		Settle();
		ASSERT_EQ( g_MenuManager.GetState(), 30 ) << "the change of state leaves the bar current";
		ASSERT_TRUE( WindowManager::IsWindowOpen( &g_InternetLobby ) );
		ASSERT_TRUE( WindowManager::IsWindowOpen( &g_ChatInputDialog ) );
		// Delivers what the lobby asked for when it opened, so that a test starts with the members
		// and games already listed.
		Think();
	}
	// Connect is disabled while a login runs and comes back with its result, so this tells the
	// tests whether an attempt is still open.
	bool ConnectEnabled() const {
		const Q_Control *c = g_MultiplayerMenu.FindControl( MultiplayerMenu::CONNECT );
		return c != nullptr && !c->IsDisabled();
	}
};

// ---- the entry screen ----

TEST_F( InternetTest, TheLanRoadAsksTheDefaultProfileForANicknameAndReturnAcceptsIt ) {
	g_MenuManager.EnterState( 29 );
	Settle();
	Command( g_MultiplayerMenu, MultiplayerMenu::LAN );
	ASSERT_EQ( g_MultiplayerMenu.GetMode(), 1 ) << "the default profile without a nickname";
	g_MultiplayerMenu.OnReturnKey( 0 );
	EXPECT_EQ( g_MultiplayerMenu.GetMode(), 1 ) << "an empty nickname does nothing";
	Type( g_MultiplayerMenu, MultiplayerMenu::NICKNAME, "Kestrel" );
	g_MultiplayerMenu.OnReturnKey( 0 );
	// The entry is stored as the profile's display name; the name that identifies the profile is
	// another field.
	EXPECT_EQ( Narrow( ProfileManager::GetCurrentProfile().names.displayName ), "Kestrel" );
	// The session's mode is 2 on the joining side, here and in the chat room's tests. A host has
	// 1, and leaving multiplayer sets it to 0.
	EXPECT_EQ( g_NetworkSession.GetMode(), 2 );
	EXPECT_EQ( g_ApplicationObject.GetState(), APP_STATE_NETWORK_GAME );
	Settle();
	EXPECT_EQ( g_MenuManager.GetState(), 31 );
}

TEST_F( InternetTest, AnotherProfileGoesStraightToTheLanBrowser ) {
	PlayerProfile *p = ProfileManager::CreateProfile();
	ASSERT_NE( p, nullptr );
	// The name has to be assigned before the profile can be selected by it. The display name stays
	// empty, so the test covers a profile that has no nickname either.
	p->names.name.Assign( Text( "Wren" ) );
	ProfileManager::SetCurrentProfile( Text( "Wren" ) );
	ASSERT_EQ( Narrow( ProfileManager::GetCurrentProfile().names.name ), "Wren" );
	g_MenuManager.EnterState( 29 );
	Settle();
	Command( g_MultiplayerMenu, MultiplayerMenu::LAN );
	EXPECT_EQ( g_MultiplayerMenu.GetMode(), 0 ) << "no nickname entry, also without a nickname";
	Settle();
	EXPECT_EQ( g_MenuManager.GetState(), 31 );
}

TEST_F( InternetTest, TheLoginChecksItsFieldsAndTheBoxSendsAnEmptyPassword ) {
	// With the box checked no password is needed, which leaves the empty nickname as the one thing
	// to complain about. The next step turns this round: a nickname, but neither a password nor
	// the check mark.
	ASSERT_NO_FATAL_FAILURE( OpenLogin( "", "", true ) );
	g_MultiplayerMenu.Connect();
	EXPECT_EQ( g_MultiplayerMenu.GetStatusId(), MultiplayerMenu::TEXT_NO_NICKNAME );
	Type( g_MultiplayerMenu, MultiplayerMenu::NICKNAME, "Ann" );
	Command( g_MultiplayerMenu, MultiplayerMenu::NO_PASSWORD, NOTIFY_CHECK_BOX_UNCHECKED );
	dynamic_cast<Q_CheckBoxControl *>( g_MultiplayerMenu.FindControl( MultiplayerMenu::NO_PASSWORD ) )->SetChecked( false );
	g_MultiplayerMenu.Connect();
	EXPECT_EQ( g_MultiplayerMenu.GetStatusId(), MultiplayerMenu::TEXT_NO_PASSWORD );
	// A field that fails its check starts no login, so Connect stays available.
	EXPECT_TRUE( ConnectEnabled() );

	// a typed password with the box checked: the field is disabled and the login goes without one (event 6, no
	// account refusal)
	Type( g_MultiplayerMenu, MultiplayerMenu::PASSWORD, "secret" );
	dynamic_cast<Q_CheckBoxControl *>( g_MultiplayerMenu.FindControl( MultiplayerMenu::NO_PASSWORD ) )->SetChecked( true );
	Command( g_MultiplayerMenu, MultiplayerMenu::NO_PASSWORD, NOTIFY_CHECK_BOX_CHECKED );
	g_MultiplayerMenu.Connect();
	EXPECT_FALSE( ConnectEnabled() ) << "a login runs";
	EXPECT_EQ( g_MultiplayerMenu.GetStatusId(), MultiplayerMenu::TEXT_CONNECTING );
	Think();
	EXPECT_TRUE( g_IsInternetGame );
	Settle();
	EXPECT_EQ( g_MenuManager.GetState(), 30 );
	EXPECT_TRUE( g_MultiplayerBar.internetMode );
}

TEST_F( InternetTest, ATakenNicknameIsRetriedAloneOnTheNextConnect ) {
	// Ann has to be in the lobby before the local player asks for the name; otherwise the first
	// login would succeed.
	Other( "Ann", Ip( 10, 0, 0, 2 ) );
	ASSERT_NO_FATAL_FAILURE( OpenLogin( "Ann", "", true ) );
	g_MultiplayerMenu.Connect();
	Think();
	EXPECT_TRUE( g_MultiplayerMenu.IsRetrying() );
	EXPECT_FALSE( g_IsInternetGame );
	EXPECT_TRUE( ConnectEnabled() );
	// with a password and the box clear a new login would be refused (-6); the retry only tries the nickname
	Type( g_MultiplayerMenu, MultiplayerMenu::NICKNAME, "Bea" );
	Type( g_MultiplayerMenu, MultiplayerMenu::PASSWORD, "pw" );
	dynamic_cast<Q_CheckBoxControl *>( g_MultiplayerMenu.FindControl( MultiplayerMenu::NO_PASSWORD ) )->SetChecked( false );
	Command( g_MultiplayerMenu, MultiplayerMenu::NO_PASSWORD, NOTIFY_CHECK_BOX_UNCHECKED );
	g_MultiplayerMenu.Connect();
	Think();
	ASSERT_TRUE( g_IsInternetGame ) << "status " << g_MultiplayerMenu.GetStatusId();
	EXPECT_EQ( Narrow( InternetService::GetAdapter()->GetNickname() ), "Bea" );
	Settle();
	EXPECT_EQ( g_MenuManager.GetState(), 30 );
}

TEST_F( InternetTest, EveryLoginFailureShowsItsTextAndBringsConnectBack ) {
	ASSERT_NO_FATAL_FAILURE( OpenLogin( "Ann", "", true ) );
	const struct {
		int32_t event, detail, text;
		bool	retry;
	} cases[] = {
		{ -7, 0, MultiplayerMenu::TEXT_CONNECT_FAILED, false },
		{ -6, 0, MultiplayerMenu::TEXT_NO_ACCOUNTS, false },
		{ -5, 3, 5433, false },
		{ -2, 0, MultiplayerMenu::TEXT_LOST, false },
		{ 0, 0, MultiplayerMenu::TEXT_NICK_INVALID, true },
		{ 1, 0, MultiplayerMenu::TEXT_NICK_TAKEN, true },
	};
	for ( const auto &c : cases ) {
		// Each round starts a login first, so that the button is really disabled and its return
		// can be credited to the event. The event is passed in by hand, and the lobby's own answer
		// does not interfere because Think is not called here.
		g_MultiplayerMenu.Connect();
		ASSERT_FALSE( ConnectEnabled() );
		MultiplayerMenu::OnLoginEvent( c.event, c.detail, &g_MultiplayerMenu );
		EXPECT_EQ( g_MultiplayerMenu.GetStatusId(), c.text ) << c.event;
		EXPECT_TRUE( ConnectEnabled() ) << c.event;
		EXPECT_EQ( g_MultiplayerMenu.IsRetrying(), c.retry ) << c.event;
	}
	// For event -5 the detail chooses the text: 3 gives 5433 above. Values below and above the
	// known reasons have to be caught before they become an id, and the largest integer would
	// overflow if a base were added to it first.
	for ( int32_t reason : { 100, -1, 2147483647 } ) {
		MultiplayerMenu::OnLoginEvent( -5, reason, &g_MultiplayerMenu );
		EXPECT_EQ( g_MultiplayerMenu.GetStatusId(), -1 ) << "a reason outside the texts shows an empty line: " << reason;
	}
}

TEST_F( InternetTest, AfterAGroupRoomTheLoginLeadsToThePrompt ) {
	ASSERT_NO_FATAL_FAILURE( OpenLogin( "Ann", "", true ) );
	g_MultiplayerMenu.Connect();
	// Set between Connect and Think: the adapter exists by now, but the answer that chooses the
	// next screen has not been delivered. With these flags the login ends in state 34 instead of
	// 30.
	InternetService::GetAdapter()->SetFlags( 0, 1, 1, 1, 1 );
	Think();
	ASSERT_TRUE( g_IsInternetGame );
	Settle();
	EXPECT_EQ( g_MenuManager.GetState(), 34 );
}

// ---- the bar ----

TEST_F( InternetTest, ConversationsOpenSwitchAndStopAtEleven ) {
	ASSERT_NO_FATAL_FAILURE( LogIn( "Me" ) );
	MultiplayerBar &bar = g_MultiplayerBar;
	// No conversation is open yet, so the message both opens one and puts it on display: the lobby
	// is hidden and the chat input takes its place.
	bar.ReceivePrivateMessage( Text( "Zed" ), Text( "hello" ) );
	ASSERT_EQ( bar.GetConversationCount(), 1u ) << "a new partner opens a conversation";
	EXPECT_EQ( bar.GetSelectedConversation(), 0 );
	EXPECT_TRUE( g_InternetLobby.IsHidden() );
	EXPECT_FALSE( g_ChatInputDialog.IsHidden() );
	EXPECT_EQ( Lines( g_ChatInputDialog.GetLines() ), std::vector<std::string>{ "<Zed> hello" } );

	bar.OpenConversation( Text( "zed" ) );
	EXPECT_EQ( bar.GetConversationCount(), 2u ) << "names differing in case are two partners";
	// Adds nine to the two already open, which makes eleven. "Zed" has index 0 and "zed" index 1,
	// so P2 to P10 sit at the index in their name, and P4 is expected at 4 below.
	for ( int i = 2; i < 11; i++ ) {
		bar.OpenConversation( Q_String( "P%d", i ) );
	}
	ASSERT_EQ( bar.GetConversationCount(), 11u );
	bar.OpenConversation( Q_String( "P4" ) );
	EXPECT_EQ( bar.GetSelectedConversation(), 4 ) << "an existing partner, also with eleven open";
	// A refused partner must leave the selection alone as well as the count, so P4 stays on
	// display.
	bar.OpenConversation( Text( "Twelfth" ) );
	EXPECT_EQ( bar.GetConversationCount(), 11u );
	EXPECT_EQ( bar.GetSelectedConversation(), 4 );
	bar.ReceivePrivateMessage( Text( "Late" ), Text( "dropped" ) );
	EXPECT_EQ( bar.GetConversationCount(), 11u );
	// The count alone would not show a message filed under the wrong partner, so the eleven
	// histories are searched for it.
	for ( int32_t i = 0; i < 11; i++ ) {
		for ( const std::string &line : Lines( bar.GetHistory( i ) ) ) {
			EXPECT_EQ( line.find( "dropped" ), std::string::npos ) << i;
		}
	}
	EXPECT_FALSE( bar.FindControl( MultiplayerBar::TABS[10] )->IsHidden() );
	EXPECT_TRUE( bar.FindControl( MultiplayerBar::TABS[11] )->IsHidden() ) << "the twelfth tab stays hidden";
}

// The bar's conversation histories copy the chat input's lines with their font; they let it go when the bar
// unloads, so that none outlives the font cache.
TEST_F( InternetTest, TheBarsHistoriesLetGoOfTheirFontWhenItUnloads ) {
	ArchiveWriter			   fonts;
	const std::vector<uint8_t> font = TestFontFile();
	fonts.AddEntry( "Font0.fnt", font.data(), font.size() );
	ASSERT_TRUE( fonts.Write( dir + "/Fonts.ZAR" ) );
	std::string engine = dir + "/Fonts.ZAR";
	for ( char &c : engine ) {
		c = c == '/' ? '\\' : c;
	}
	Q_String path;
	path.AssignNarrow( engine.c_str() );
	// The font has to be available before the login, because the references counted below are
	// taken while the lobby interface opens.
	Q_FontManager::SetArchive( 1, OpenArchive( path, true ) );
	ASSERT_NO_FATAL_FAILURE( LogIn( "Me" ) );
	// Other controls may hold the font too, so the first check is a lower bound. The unload is
	// then checked exactly: it must give back one reference for each of the bar's TAB_COUNT
	// histories.
	const uint32_t held = Q_FontManager::GetReferenceCount( 0 );
	EXPECT_GE( held, static_cast<uint32_t>( MultiplayerBar::TAB_COUNT ) ) << "the histories hold font 0";
	g_MultiplayerBar.Unload();
	EXPECT_EQ( Q_FontManager::GetReferenceCount( 0 ), held - MultiplayerBar::TAB_COUNT );
	EXPECT_EQ( g_MultiplayerBar.GetConversationCount(), 0u );
	// The remaining screens that show text are taken off the stack and unloaded, which must bring
	// the count down to zero before the font table is freed.
	WindowManager::RemoveAllWindows();
	for ( UiWindow *w : std::initializer_list<UiWindow *>{ &g_MultiplayerMenu, &g_ChatInputDialog, &g_InternetLobby, &g_ChatRoomScreen } ) {
		w->Unload();
	}
	EXPECT_EQ( Q_FontManager::GetReferenceCount( 0 ), 0u );
	Q_FontManager::FreeTable();
}

TEST_F( InternetTest, ClosingTheConversationOnDisplayMovesOnOrBackToThePublicChat ) {
	ASSERT_NO_FATAL_FAILURE( LogIn( "Me" ) );
	MultiplayerBar &bar = g_MultiplayerBar;
	// Opens A, B and C at the indexes 0, 1 and 2. B is then put on display and closed, so C moves
	// from 2 to 1 and the selection can keep its number while its partner changes.
	for ( const char *name : { "A", "B", "C" } ) {
		bar.OpenConversation( Text( name ) );
	}
	bar.ReceivePrivateMessage( Text( "C" ), Text( "from C" ) );
	bar.SwitchToConversation( 1 );
	Command( g_ChatInputDialog, ChatInputDialog::CLOSE );
	ASSERT_EQ( bar.GetConversationCount(), 2u );
	EXPECT_EQ( bar.GetSelectedConversation(), 1 ) << "the one moving into its index";
	Q_String name;
	bar.GetConversationName( 1, name );
	EXPECT_EQ( Narrow( name ), "C" );
	EXPECT_EQ( Lines( g_ChatInputDialog.GetLines() ), std::vector<std::string>{ "<C> from C" } ) << "its history shown";
	// C now has the highest index, so nothing moves into its place. The display goes back to the
	// public chat, not to A, although A's conversation is still open.
	Command( g_ChatInputDialog, ChatInputDialog::CLOSE );
	EXPECT_EQ( bar.GetSelectedConversation(), -1 ) << "the last one: the public chat";
	EXPECT_FALSE( bar.IsInConversation() );
	EXPECT_FALSE( g_InternetLobby.IsHidden() );
	EXPECT_TRUE( g_ChatInputDialog.IsHidden() );
	// The string still holds "C" from above, so this also shows that an index without a
	// conversation clears the caller's string.
	bar.GetConversationName( 5, name );
	EXPECT_TRUE( name.IsEmpty() );
}

// The mended fault: a message the open refuses (the own nickname, an empty sender) was filed under a partner
// that does not exist; it is dropped.
TEST_F( InternetTest, AMessageFromTheOwnNicknameOrNoOneIsDropped ) {
	ASSERT_NO_FATAL_FAILURE( LogIn( "Me" ) );
	MultiplayerBar &bar = g_MultiplayerBar;
	ASSERT_EQ( Narrow( bar.GetOwnNickname() ), "Me" );
	// An open conversation gives a stray line somewhere to end up, so its history and the lines on
	// display are both checked to be empty.
	bar.OpenConversation( Text( "A" ) );
	for ( const char *sender : { "Me", "" } ) {
		bar.ReceivePrivateMessage( Text( sender ), Text( "stray" ) );
		EXPECT_EQ( bar.GetConversationCount(), 1u ) << sender;
	}
	EXPECT_TRUE( Lines( bar.GetHistory( 0 ) ).empty() );
	EXPECT_TRUE( Lines( g_ChatInputDialog.GetLines() ).empty() );
}

TEST_F( InternetTest, APrivateLineReachesThePartnerAndBothHistories ) {
	// Zed is a real second player in the lobby and records what arrives there as "sender:text".
	// The listener is a lambda without captures, so the list it fills is passed as its user
	// pointer.
	MatchmakingAdapter		&zed = Other( "Zed", Ip( 10, 0, 0, 2 ) );
	std::vector<std::string> heard;
	zed.AddChatListener(
		[]( const MatchmakingChat &chat, void *user ) {
			static_cast<std::vector<std::string> *>( user )->push_back( std::string( chat.sender.GetNarrow() ) + ":" + chat.text.GetNarrow() );
		},
		&heard );
	ASSERT_NO_FATAL_FAILURE( LogIn( "Me" ) );
	g_MultiplayerBar.OpenConversation( Text( "Zed" ) );
	// Return on the empty field must send nothing: the lists below hold the one typed line and no
	// blank one.
	g_ChatInputDialog.OnReturnKey( 0 );
	Type( g_ChatInputDialog, ChatInputDialog::FIELD, "psst" );
	Command( g_ChatInputDialog, ChatInputDialog::SEND );
	Think();
	EXPECT_EQ( heard, std::vector<std::string>{ "Me:psst" } );
	// The own line stands once in the display and once in the history, also after Think has
	// delivered the answers.
	EXPECT_EQ( Lines( g_ChatInputDialog.GetLines() ), std::vector<std::string>{ "<Me> psst" } );
	EXPECT_EQ( Lines( g_MultiplayerBar.GetHistory( 0 ) ), std::vector<std::string>{ "<Me> psst" } );
	Q_String typed;
	g_ChatInputDialog.GetTyped( typed );
	EXPECT_TRUE( typed.IsEmpty() );

	// back to the entry screen: the lobby interface and the service go
	Command( g_ChatInputDialog, ChatInputDialog::BACK );
	Settle();
	EXPECT_EQ( g_MenuManager.GetState(), 29 );
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_MultiplayerBar ) );
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_InternetLobby ) );
	EXPECT_FALSE( InternetService::GetAdapter()->IsConnected() );
}

// ---- the lobby ----

MatchmakingServer Game( const char *name, uint8_t host, int32_t update, std::vector<std::pair<const char *, const char *>> keys ) {
	MatchmakingServer s;
	s.name = Text( name );
	// The kind of report, as the list test uses it: 0 adds a game, 1 changes one, 2 removes one
	// and 3 empties the list.
	s.update = update;
	// The list recognises a game by its public address. That is why the tests give a host number
	// here, and why an update may carry a new name and still meet the same row.
	s.entry.publicAddress = Ip( 1, 2, 3, host );
	s.entry.privateAddress = Ip( 192, 168, 0, host );
	for ( const auto &k : keys ) {
		MatchmakingAdapter::SetServerKey( s, Text( k.first ), Text( k.second ) );
	}
	return s;
}

TEST( InternetGameListTest, GamesKeepTheirReportedOrderAndAStrangersKeysReadAsNumbers ) {
	InternetGameList list;
	list.Apply( Game( "Zulu", 1, 0, { { "numplayers", "1" }, { "maxplayers", "4" }, { "ping", "35" } } ) );
	list.Apply( Game( "Alpha", 2, 0, { { "ping", "abc" }, { "password", "1" } } ) );
	list.Apply( Game( "Mike", 3, 0, { { "ping", "-1" }, { "numplayers", "%s%n" } } ) );
	list.Apply( Game( "Zulu two", 1, 1, { { "numplayers", "2" }, { "maxplayers", "4" } } ) );
	// A change for an address that is not listed is ignored and adds no row.
	list.Apply( Game( "Ghost", 9, 1, {} ) );
	Q_ListControl table;
	list.Fill( &table );
	// An update replaces the keys as a whole: the first Zulu report had a ping of 35, the second
	// has none, so the row shows 0 and not the old value. "%s%n" as a player count reads as 0 and
	// is not taken as a format.
	EXPECT_EQ( Lines( &table ), ( std::vector<std::string>{ "Zulu two    2 / 4    0", "Alpha    0 / 0    0", "Mike    0 / 0    ???" } ) )
		<< "an update keeps the row; a missing ping or one that is no number is 0, ??? only for -1";
	EXPECT_TRUE( list.At( 1 ).hasPassword );
	EXPECT_FALSE( list.At( 0 ).hasPassword );

	// Host 2 is Alpha; the address is enough for the removal and the empty name does not matter.
	// The next report, of kind 3, drops the two remaining games whatever its address.
	list.Apply( Game( "", 2, 2, {} ) );
	EXPECT_EQ( list.GetCount(), 2u );
	list.Apply( Game( "", 0, 3, {} ) );
	EXPECT_EQ( list.GetCount(), 0u );
	for ( uint32_t i = 0; i < InternetGameList::MAX_GAMES + 5; i++ ) {
		MatchmakingServer s = Game( "Many", 0, 0, {} );
		// Without an address of its own every report would hit the same row. Counting from 1 gives
		// MAX_GAMES + 5 different games, five more than fit.
		s.entry.publicAddress = i + 1;
		list.Apply( s );
	}
	EXPECT_EQ( list.GetCount(), InternetGameList::MAX_GAMES ) << "the rest ignored";

	// Digits are read up to the first other character, so "4x" gives 4 and a lone "-" gives 0. A
	// number too large for 32 bits stops at 2147483647 instead of wrapping round.
	const std::pair<const char *, int32_t> numbers[] = { { "", 0 }, { "-", 0 }, { "12", 12 }, { "-7", -7 }, { "99999999999", 2147483647 }, { "4x", 4 } };
	for ( const auto &[text, value] : numbers ) {
		EXPECT_EQ( InternetGameList::ReadNumber( Text( text ) ), value ) << text;
	}
}

TEST_F( InternetTest, EventsOfAnotherRoomAreIgnoredAndReturnSendsOnlyFromTheChatField ) {
	MatchmakingAdapter &other = Other( "Olga", Ip( 10, 0, 0, 2 ) );
	ASSERT_NO_FATAL_FAILURE( LogIn( "Me" ) );
	Think();
	EXPECT_EQ( Lines( List( g_InternetLobby, InternetLobby::MEMBERS ) ), ( std::vector<std::string>{ "Olga", "Me" } ) );

	MatchmakingChat elsewhere;
	elsewhere.sender = Text( "X" );
	elsewhere.text = Text( "far" );
	// The lobby's own room is type 0 and a game's room is type 2, so a chat line or a member event
	// of type 1 belongs to neither the lobby's chat nor its member list.
	elsewhere.roomType = 1;
	InternetLobby::OnChat( elsewhere, &g_InternetLobby );
	MatchmakingRoomEvent joined;
	joined.kind = 6;
	joined.roomType = 1;
	InternetLobby::OnMember( joined, Text( "Stranger" ), &g_InternetLobby );
	EXPECT_TRUE( Lines( List( g_InternetLobby, InternetLobby::CHAT ) ).empty() );
	EXPECT_EQ( g_ChatMemberList.GetCount(), 2u );

	Type( g_InternetLobby, InternetLobby::CHAT_FIELD, "%s%s%n hi" );
	// With the focus on the button the typed text must stay unsent. Think still runs afterwards,
	// so that a line sent by mistake would have come back and shown up.
	g_InternetLobby.SetFocus( g_InternetLobby.FindControl( InternetLobby::SEND ) );
	g_InternetLobby.OnReturnKey( 0 );
	Think();
	EXPECT_TRUE( Lines( List( g_InternetLobby, InternetLobby::CHAT ) ).empty() ) << "Return elsewhere does nothing";
	g_InternetLobby.SetFocus( g_InternetLobby.FindControl( InternetLobby::CHAT_FIELD ) );
	g_InternetLobby.OnReturnKey( 0 );
	Think();
	other.SendRoomMessage( 0, Text( "hello" ) );
	Think();
	EXPECT_EQ( Lines( List( g_InternetLobby, InternetLobby::CHAT ) ), ( std::vector<std::string>{ "<Me> %s%s%n hi", "<Olga> hello" } ) )
		<< "the service's echo is the line; a stranger's text is shown as it stands";

	// The member list follows a player who drops out, not just one who leaves the room by request.
	other.Disconnect();
	Think();
	EXPECT_EQ( Lines( List( g_InternetLobby, InternetLobby::MEMBERS ) ), std::vector<std::string>{ "Me" } );
}

TEST_F( InternetTest, AfterAFailedJoinTheRoomIsEnteredOnlyOnTheNextJoin ) {
	MatchmakingAdapter &host = Other( "Hana", Ip( 10, 0, 0, 2 ) );
	// The room exists before the local login, so it is among the games the lobby is told about on
	// opening.
	host.CreateStagingRoom( Text( "Friday" ), 4, Q_String(), Q_String(), 7175 );
	host.Think();
	ASSERT_NO_FATAL_FAILURE( LogIn( "Me" ) );
	const InternetService::InternetTrace trace = InternetService::GetInternetTrace();
	EXPECT_EQ( trace.room, 0 );
	// Hana counts as a member of the common room although she hosts a room of her own.
	EXPECT_EQ( trace.members, 2u );
	ASSERT_EQ( trace.games, 1u );
	Q_ListControl *table = List( g_InternetLobby, InternetLobby::TABLE );
	// The selection is set on the control and then announced by hand, since the lobby takes its
	// selected game from the notification.
	table->SetSelection( 0 );
	Command( g_InternetLobby, InternetLobby::TABLE, NOTIFY_LIST_SELECTION_CHANGED );
	ASSERT_NE( g_InternetLobby.GetSelectedGame(), nullptr );

	// a failure shows its message; a late "entered" of the failed attempt is ignored
	InternetLobby::OnStatus( -3, 2, &g_InternetLobby );
	EXPECT_EQ( g_MenuManager.GetMultiplayerMessageText(), 5432 );
	EXPECT_TRUE( g_InternetLobby.IsFailureShown() );
	g_MenuManager.LeaveState();
	InternetLobby::OnStatus( 5, 0, &g_InternetLobby );
	EXPECT_FALSE( g_ScreenFader.IsActive() ) << "no move to the room";

	// a double click on the row joins again and the room follows
	Command( g_InternetLobby, InternetLobby::TABLE, NOTIFY_LIST_ITEM_ACTIVATED );
	EXPECT_FALSE( g_InternetLobby.IsFailureShown() );
	EXPECT_TRUE( g_InternetLobby.FindControl( InternetLobby::JOIN )->IsDisabled() );
	Q_NetAddress address, expected;
	// The setup keeps the address as raw storage, so its bytes are copied into a typed address
	// before the comparison.
	std::memcpy( &address, g_GameSetup.networkAddress, sizeof( address ) );
	expected.SetFromIPv4( NA_UDP, Ip( 10, 0, 0, 2 ), 7175 );
	EXPECT_TRUE( address.Equals( expected ) ) << "the host's address on the game port";
	Think();
	Settle();
	EXPECT_EQ( g_MenuManager.GetState(), 38 );
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_InternetLobby ) );
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_MultiplayerBar ) );
	EXPECT_EQ( InternetService::GetCurrentRoom(), 2 );
}

TEST_F( InternetTest, LeavingTheLobbyWithoutAGroupRoomLeavesMultiplayer ) {
	ASSERT_NO_FATAL_FAILURE( LogIn( "Me" ) );
	// No group flags were set at the login, so there is no prompt to return to: this one command
	// closes the three lobby windows, ends the connection and resets the session.
	Command( g_InternetLobby, InternetLobby::LEAVE );
	Settle();
	EXPECT_EQ( g_MenuManager.GetState(), 29 );
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_InternetLobby ) );
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_ChatInputDialog ) );
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_MultiplayerBar ) );
	EXPECT_FALSE( g_IsInternetGame );
	EXPECT_FALSE( InternetService::GetAdapter()->IsConnected() );
	EXPECT_EQ( g_NetworkSession.GetMode(), 0 );
}

// ---- the host dialog ----

TEST_F( InternetTest, TheHostDialogOpensARoomForTheMapsCountWithItsPassword ) {
	PlaceMap( "Four.stv", "Four", 4 );
	PlaceMap( "Six.stv", "Six", 6 );
	// Asking for the count makes sure both levels were found before the dialog relies on them.
	ASSERT_EQ( MapCatalogue::GetCount(), 2u );
	// A third player looks at the room from outside, so the keys checked below are those the
	// service passes on and not the dialog's own values.
	MatchmakingAdapter			  &watcher = Other( "Walt", Ip( 10, 0, 0, 3 ) );
	std::vector<MatchmakingServer> seen;
	ASSERT_NO_FATAL_FAILURE( LogIn( "Me" ) );
	Command( g_InternetLobby, InternetLobby::HOST );
	ASSERT_TRUE( WindowManager::IsWindowOpen( &g_HostInternetGameDialog ) );
	auto *players = dynamic_cast<Q_ComboControl *>( g_HostInternetGameDialog.FindControl( HostInternetGameDialog::PLAYERS ) );
	ASSERT_NE( players, nullptr );
	Q_String shown;
	dynamic_cast<Q_EditControl *>( g_HostInternetGameDialog.FindControl( HostInternetGameDialog::NAME ) )->GetText( shown );
	EXPECT_EQ( Narrow( shown ), Narrow( ProfileManager::GetCurrentProfileName() ) + "'s game" ) << "text 5472 with the profile's name";
	// The first entry stands for 2 players, so index 3 is 2 + 3 = 5. With maps for 4 and 6 at
	// hand, no map fits exactly.
	players->SetSelection( 3 ); // 5 players
	Type( g_HostInternetGameDialog, HostInternetGameDialog::NAME, "A name longer than thirty-one characters" );
	Type( g_HostInternetGameDialog, HostInternetGameDialog::PASSWORD, "sesame" );
	Command( g_HostInternetGameDialog, HostInternetGameDialog::OK );
	EXPECT_EQ( Narrow( g_GameSetup.levelName ), "Six.stv" ) << "no map of 5: the next larger";
	EXPECT_EQ( g_GameSetup.passwordSet, 0 );
	// The typed name has 40 characters and is cut to 31.
	EXPECT_EQ( Narrow( g_GameSetup.sessionName ).size(), 31u );
	EXPECT_TRUE( g_HostInternetGameDialog.FindControl( HostInternetGameDialog::OK )->IsDisabled() );
	// The first Think completes the room's creation. The listing is a request of its own, so its
	// answer needs the second one.
	Think();
	watcher.ListServers( []( MatchmakingServer &s, void *user ) { static_cast<std::vector<MatchmakingServer> *>( user )->push_back( s ); },
						 &seen );
	Think();
	ASSERT_FALSE( seen.empty() );
	Q_String value;
	ASSERT_TRUE( MatchmakingAdapter::GetServerKey( seen.back(), Text( "maxplayers" ), value ) );
	EXPECT_EQ( Narrow( value ), "6" ) << "the map's count, not the choice";
	ASSERT_TRUE( MatchmakingAdapter::GetServerKey( seen.back(), Text( "password" ), value ) );
	EXPECT_EQ( Narrow( value ), "1" ) << "the password reached the service with its box clear";

	// entered: the three leaves take the dialog, the chat input and the lobby; the host's chat room
	Settle();
	ASSERT_EQ( g_MenuManager.GetState(), 38 );
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_HostInternetGameDialog ) );
	EXPECT_TRUE( InternetService::IsRoomHost() );
	EXPECT_EQ( g_NetworkSession.GetMode(), 1 );
	EXPECT_EQ( g_GameOptions.gameType, 5 );
	const Q_Control *start = g_ChatRoomScreen.FindControl( ChatRoomScreen::START );
	EXPECT_FALSE( start->IsHidden() );
}

TEST_F( InternetTest, TheHostDialogWithoutMapsAsksForNothingAndEscapeCancels ) {
	ASSERT_NO_FATAL_FAILURE( LogIn( "Me" ) );
	Command( g_InternetLobby, InternetLobby::HOST );
	// With no map to offer, the confirmation is refused and no room is requested; after Think the
	// player is still in the lobby's room, 0.
	EXPECT_FALSE( g_HostInternetGameDialog.Confirm() ) << "an empty catalogue";
	Think();
	EXPECT_EQ( InternetService::GetCurrentRoom(), 0 );
	g_HostInternetGameDialog.OnEscapeKey( 0 );
	Settle();
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_HostInternetGameDialog ) );
	EXPECT_TRUE( WindowManager::IsWindowOpen( &g_InternetLobby ) );
}

TEST( FillNameIntoFormatTest, TheNameTakesTheFirstPlaceholderAndIsNeverAFormat ) {
	const struct {
		// In the second case the name itself holds "%s%n" and is copied as it stands, and the
		// later "%s" of the format is left alone. A format without a placeholder comes out
		// unchanged and the name is dropped.
		const char *format, *name, *out;
	} cases[] = { { "%s's game", "Ann", "Ann's game" }, { "Game of %s and %s", "%s%n", "Game of %s%n and %s" }, { "Plain", "Ann", "Plain" } };
	for ( const auto &c : cases ) {
		Q_String out;
		FillNameIntoFormat( Text( c.format ), Text( c.name ), out );
		EXPECT_EQ( Narrow( out ), c.out ) << c.format;
	}
}

// ---- the chat room ----

class ChatRoomTest : public InternetTest {
protected:
	// Joined to a room that Hana hosts from 10.0.0.2; the chat room is up and the session connecting.
	MatchmakingAdapter *hana = nullptr;
	// Hana's room is created before the login, so it is the first row of the table and index 0
	// selects it. Think and Settle then carry the join through to the chat room, and the last
	// Think delivers what that room asked for, such as its members.
	void				Join() {
					   hana = &Other( "Hana", Ip( 10, 0, 0, 2 ) );
					   hana->CreateStagingRoom( Text( "Friday" ), 4, Q_String(), Q_String(), 7175 );
					   hana->Think();
					   ASSERT_NO_FATAL_FAILURE( LogIn( "Me" ) );
					   Q_ListControl *table = List( g_InternetLobby, InternetLobby::TABLE );
					   table->SetSelection( 0 );
					   Command( g_InternetLobby, InternetLobby::TABLE, NOTIFY_LIST_SELECTION_CHANGED );
					   Command( g_InternetLobby, InternetLobby::JOIN );
					   Think();
					   Settle();
					   ASSERT_EQ( g_MenuManager.GetState(), 38 );
					   Think();
	}
};

TEST_F( ChatRoomTest, AJoinerHasNoStartAndConnectsInTheBackground ) {
	ASSERT_NO_FATAL_FAILURE( Join() );
	const Q_Control *start = g_ChatRoomScreen.FindControl( ChatRoomScreen::START );
	const Q_Control *leave = g_ChatRoomScreen.FindControl( ChatRoomScreen::LEAVE );
	EXPECT_TRUE( start->IsHidden() );
	EXPECT_TRUE( start->IsDisabled() );
	EXPECT_FLOAT_EQ( leave->GetX(), start->GetX() ) << "Leave sits where Start would be";
	EXPECT_EQ( g_GameOptions.gameType, ChatRoomScreen::GAME_KIND_JOIN );
	EXPECT_EQ( g_NetworkSession.GetMode(), 2 );
	// Hana exists in the lobby but runs no game session on the virtual network, so the connection
	// stays open-ended. The tests that need it accepted report STATUS_JOINED themselves.
	EXPECT_TRUE( g_NetworkSession.IsJoining() );

	// the host's start while still connecting: the join again with the longer time-out
	hana->LaunchGame();
	Think();
	EXPECT_TRUE( g_ChatRoomScreen.IsStartReceived() );
	EXPECT_EQ( g_GameOptions.gameType, ChatRoomScreen::GAME_KIND_LONG_JOIN );
	EXPECT_FALSE( g_ScreenFader.IsActive() ) << "not connected yet";
	// accepted later: then the staging room
	ChatRoomScreen::OnSessionEvent( NetworkSession::STATUS_JOINED, 0, &g_ChatRoomScreen );
	Settle();
	EXPECT_EQ( g_MenuManager.GetState(), 36 );
}

TEST_F( ChatRoomTest, JoinsAndLeavesAreAnnouncedAndAPrivateLineIsShown ) {
	ASSERT_NO_FATAL_FAILURE( Join() );
	Q_ListControl  *chat = List( g_ChatRoomScreen, ChatRoomScreen::CHAT );
	MatchmakingChat whisper;
	whisper.sender = Text( "Hana" );
	whisper.text = Text( "psst" );
	// Kind 1 marks a private line. Its room type is left at the default, and the line is shown in
	// the room's chat all the same.
	whisper.kind = 1;
	ChatRoomScreen::OnChat( whisper, &g_ChatRoomScreen );
	EXPECT_EQ( Lines( chat ), std::vector<std::string>{ "<Hana> psst" } );
	EXPECT_EQ( Lines( List( g_ChatRoomScreen, ChatRoomScreen::MEMBERS ) ), ( std::vector<std::string>{ "Hana", "Me" } ) );
	MatchmakingRoomEvent left;
	// Kind 7 is a member leaving, where 6 in the lobby test is one joining. Room type 2 is the
	// game's room, so this event concerns the screen: the name goes from the list and a line
	// announces it.
	left.kind = 7;
	left.roomType = 2;
	ChatRoomScreen::OnMember( left, Text( "Hana" ), &g_ChatRoomScreen );
	EXPECT_EQ( Lines( List( g_ChatRoomScreen, ChatRoomScreen::MEMBERS ) ), std::vector<std::string>{ "Me" } );
	EXPECT_EQ( Lines( chat ), ( std::vector<std::string>{ "<Hana> psst", "Hana has left." } ) );

	// The first frame brings the counter to 1, and 299 more make 300, at which it starts again
	// from 0.
	g_ChatRoomScreen.Update( 0 );
	EXPECT_EQ( g_ChatRoomScreen.GetCounter(), 1 );
	for ( int i = 0; i < 299; i++ ) {
		g_ChatRoomScreen.Update( 0 );
	}
	EXPECT_EQ( g_ChatRoomScreen.GetCounter(), 0 ) << "once per 300 frames";

	// Leaving the chat room goes one step back, into the lobby's room 0, and not out of
	// multiplayer.
	Command( g_ChatRoomScreen, ChatRoomScreen::LEAVE );
	Settle();
	EXPECT_EQ( g_MenuManager.GetState(), 30 );
	EXPECT_TRUE( WindowManager::IsWindowOpen( &g_InternetLobby ) );
	EXPECT_EQ( InternetService::GetCurrentRoom(), 0 );
}

// The staging room of an internet game leads back into the lobby through the bar, with the game's room left.
TEST_F( ChatRoomTest, TheStagingRoomsLeaveReturnsToTheLobby ) {
	ASSERT_NO_FATAL_FAILURE( Join() );
	// The same two steps as in the joiner's test, the start and then the accepted session, bring
	// the staging room up.
	hana->LaunchGame();
	Think();
	ChatRoomScreen::OnSessionEvent( NetworkSession::STATUS_JOINED, 0, &g_ChatRoomScreen );
	Settle();
	ASSERT_EQ( g_MenuManager.GetState(), 36 );
	ASSERT_EQ( InternetService::GetCurrentRoom(), 2 );
	// A speed other than the usual one, so that the 4 expected at the end proves that leaving
	// resets the game's setup.
	g_GameSetup.SetGameSpeed( 7 );
	g_StagingRoom.Leave();
	// The answers are delivered before the queued screens run, so the lobby opens with the game's
	// room already left.
	Think();
	Settle();
	EXPECT_EQ( g_MenuManager.GetState(), 30 );
	EXPECT_TRUE( WindowManager::IsWindowOpen( &g_InternetLobby ) ) << "the bar leads into the lobby";
	EXPECT_TRUE( g_MultiplayerBar.internetMode );
	EXPECT_NE( InternetService::GetCurrentRoom(), 2 ) << "the game's room was left";
	EXPECT_TRUE( g_IsInternetGame ) << "still logged in";
	EXPECT_EQ( g_NetworkSession.GetMode(), 2 );
	EXPECT_EQ( g_GameSetup.gameSpeed, 4 );
}

} // namespace
