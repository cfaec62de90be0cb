// The LAN game list and the join dialogs on the virtual network: announcements from strangers are read
// carefully (skipped when they do not parse, have no LAN flag or no capacity; at most 64 hosts), the
// selection follows the host's address across the per-frame rebuild, and the connecting dialog hands on an
// accepted join only after its wait, never once cancelled.
#include "tests/net/SessionFixture.h"

#include <cfenv>
#include <cstring>

#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/MainFrame.h"
#include "app/TurnController.h"
#include "hud/ScreenFader.h"
#include "menus/LanDialogs.h"
#include "menus/LanGameBrowser.h"
#include "menus/MapCatalogue.h"
#include "menus/MenuManager.h"
#include "menus/MultiplayerText.h"

namespace {

// Tests the LAN list, the browser and the connecting dialog through the program's own global
// objects, with the network and the dialog's clock under the tests' control. Announcement builds a
// listing from the sample fields; the list tests feed it in directly through Text, while Announce
// gives it to a virtual peer as its session name for Browse to find. The fixtures share globals
// with other suites, so SetUp and TearDown both reset them. Run lets network traffic pass but
// leaves s_Now alone, so a test that needs the dialog's wait to pass adds to s_Now itself.
std::u16string Announcement( const std::u16string &name, const std::u16string &lan, const std::u16string &players,
							 const std::u16string &capacity ) {
	std::vector<std::u16string> f = staging::SampleListingFields();
	f[0] = lan;
	f[1] = name;
	f[12] = players;
	f[13] = capacity;
	return staging::Listing( f );
}

Q_String Text( const std::u16string &s ) {
	Q_String out;
	out.AssignWide( s.c_str() );
	return out;
}

// Each table is probed at valid indices and just past its end, where 0 means no text. The player
// count table gives 9 the same id as 1, so its last valid index is 9 and 10 is the first to give
// 0.
TEST( MultiplayerTextTest, EveryIndexOutsideItsTableGivesNoText ) {
	struct Case {
		uint32_t ( *table )( int32_t );
		int32_t	 index;
		uint32_t id;
	};
	const Case cases[] = {
		{ MultiplayerText::PlayerCountTextId, 0, 9189 },
		{ MultiplayerText::PlayerCountTextId, 1, 9180 },
		{ MultiplayerText::PlayerCountTextId, 8, 9187 },
		{ MultiplayerText::PlayerCountTextId, 9, 9180 },
		{ MultiplayerText::PlayerCountTextId, 10, 0 },
		{ MultiplayerText::PlayerCountTextId, -1, 0 },
		{ MultiplayerText::ThreeWayTextId, 0, 9115 },
		{ MultiplayerText::ThreeWayTextId, 1, 9112 },
		{ MultiplayerText::ThreeWayTextId, 2, 9116 },
		{ MultiplayerText::ThreeWayTextId, 3, 0 },
		{ MultiplayerText::OnOffTextId, 0, 9020 },
		{ MultiplayerText::OnOffTextId, 1, 9019 },
		{ MultiplayerText::OnOffTextId, 2, 0 },
		{ MultiplayerText::GameTypeTextId, 4, 4404 },
		{ MultiplayerText::GameTypeTextId, 5, 0 },
		{ MultiplayerText::GameTypeTextId, -32768, 0 },
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( c.table( c.index ), c.id ) << "index " << c.index;
	}
}

TEST( LanGameListTest, AnnouncementsAreSkippedListedOrUpdatedByAddress ) {
	LanGameList list;
	struct Case {
		const char	  *what;
		std::u16string text;
		const char	  *address;
		bool		   listed;
	};
	const Case cases[] = {
		{ "not a listing", u"garbage", "10.0.0.2", false },
		{ "LAN flag 0", Announcement( u"Duel", u"0", u"1", u"2" ), "10.0.0.2", false },
		{ "capacity 0", Announcement( u"Duel", u"1", u"0", u"0" ), "10.0.0.2", false },
		{ "a game", Announcement( u"Duel", u"1", u"1", u"2" ), "10.0.0.2", true },
		{ "a full game", Announcement( u"Full", u"1", u"2", u"2" ), "10.0.0.3", true },
		{ "the same name elsewhere", Announcement( u"Duel", u"1", u"1", u"4" ), "10.0.0.4", true },
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( list.AddAnnouncement( Text( c.text ), Q_String( c.address ) ), c.listed ) << c.what;
	}
	ASSERT_EQ( list.GetCount(), 3u );
	// Rows are in name order, not order of arrival: "Full" came second, yet it stands after the
	// "Duel" that came third. A row number is therefore no lasting handle on a host; FindAddress
	// is.
	EXPECT_TRUE( list.At( 0 ).name.Equals( Q_String( "Duel" ) ) );
	EXPECT_TRUE( list.At( 1 ).name.Equals( Q_String( "Duel" ) ) ) << "both hosts of one name are listed";
	EXPECT_TRUE( list.At( 2 ).name.Equals( Q_String( "Full" ) ) );
	const int32_t full = list.FindAddress( Q_String( "10.0.0.3" ) );
	// FindAddress gives a negative value for an unknown address, so the test has to stop here
	// before At is called with it.
	ASSERT_GE( full, 0 );
	// Two players of two: a full game stays in the list, and only a capacity of 0 keeps one out.
	EXPECT_EQ( list.At( full ).players, list.At( full ).capacity );

	// An address already listed is overwritten in place: a new name and count keep one entry.
	EXPECT_TRUE( list.AddAnnouncement( Text( Announcement( u"Renamed", u"1", u"2", u"4" ) ), Q_String( "10.0.0.4" ) ) );
	EXPECT_EQ( list.GetCount(), 3u );
	// The row is looked up again by address because the list is ordered by name and this host's
	// name has just changed.
	const int32_t renamed = list.FindAddress( Q_String( "10.0.0.4" ) );
	ASSERT_GE( renamed, 0 );
	EXPECT_TRUE( list.At( renamed ).name.Equals( Q_String( "Renamed" ) ) );
	EXPECT_EQ( list.At( renamed ).players, 2 );
}

TEST( LanGameListTest, TheSixtyFifthAnnouncerIsIgnored ) {
	LanGameList list;
	for ( int i = 0; i < 64; i++ ) {
		ASSERT_TRUE( list.AddAnnouncement( Text( Announcement( u"Game", u"1", u"1", u"2" ) ), Q_String( "10.1.0.%d", i ) ) );
	}
	EXPECT_FALSE( list.AddAnnouncement( Text( Announcement( u"Late", u"1", u"1", u"2" ) ), Q_String( "10.2.0.1" ) ) );
	EXPECT_EQ( list.GetCount(), LanGameList::MAX_GAMES );
	EXPECT_LT( list.FindAddress( Q_String( "10.2.0.1" ) ), 0 );
	EXPECT_TRUE( list.AddAnnouncement( Text( Announcement( u"Still", u"1", u"2", u"2" ) ), Q_String( "10.1.0.7" ) ) )
		<< "a listed host still updates";
}

// The session as a client on 10.0.0.1; bare hosts on the other addresses announce games.
class LanBrowserTest : public SessionTest {
protected:
	void SetUp() override {
		// the session's address resolution sets the program's floating-point mode; later suites expect theirs
		std::fegetenv( &keptFloatingPoint );
		// The base set-up runs after the floating-point mode has been kept and before the
		// browser's globals are cleared, so that each test starts with no games, no selection and
		// neither joining flag set.
		SessionTest::SetUp();
		g_MenuManager.Reset();
		g_LanGameBrowser.GetGames().Clear();
		g_LanGameBrowser.SetSelectedAddress( Q_String() );
		g_LanGameBrowser.SetConnecting( false );
		g_LanGameBrowser.SetJoined( false );
		keptClock = ConnectingDialog::now;
		// The dialog reads its time through a plain function pointer. A lambda converts to one
		// only if it captures nothing, which is why s_Now is static.
		ConnectingDialog::now = [] { return s_Now; };
		s_Now = 5000;
	}
	void TearDown() override {
		ConnectingDialog::now = keptClock;
		MapCatalogue::Clear();
		g_MenuManager.ClearActions();
		g_MenuManager.Reset();
		// an accepted join's fade to the room is left running at a clock no later program reaches (a program started
		// next would wait behind it on its title), and the browser left connecting and joined
		g_ScreenFader.Reset();
		g_LanGameBrowser.SetConnecting( false );
		g_LanGameBrowser.SetJoined( false );
		g_LanGameBrowser.SetSelectedAddress( Q_String() );
		SessionTest::TearDown();
		// Restored last, after the session's own tear-down, so that nothing run there can leave
		// another mode behind.
		std::fesetenv( &keptFloatingPoint );
	}
	RemoteEnd &Announce( int i, const std::u16string &listing ) {
		RemoteEnd	   &h = AddRemote( i, 7175 );
		// Narrows one character at a time, which keeps the text intact only while the listing is
		// plain ASCII.
		std::string		narrow( listing.begin(), listing.end() );
		Q_NetHostParams params;
		params.sessionName = reinterpret_cast<const uint8_t *>( narrow.c_str() );
		// The length counts the terminating zero.
		params.sessionNameLength = static_cast<uint32_t>( narrow.size() + 1 );
		// Network calls act for the current virtual host, so the peer's host is made current while
		// it opens its session, and the client's is put back before returning.
		winsock::SetCurrentVirtualHost( h.host );
		EXPECT_TRUE( h.peer.Host( params ) );
		h.peer.SetListed( true );
		h.peer.SetAcceptingPlayers( true );
		winsock::SetCurrentVirtualHost( hosts[0] );
		return h;
	}
	// Starts the session as a client and collects what the peers announce. A failed ASSERT leaves
	// only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
	void Browse() {
		winsock::SetCurrentVirtualHost( hosts[0] );
		ASSERT_TRUE( g_NetworkSession.SetMode( 2, true ) );
		g_LanGameBrowser.Rebuild();
		Run( 1000 );
		// The announcements arrive during the run, so it is this second rebuild that gives the
		// list the tests read.
		g_LanGameBrowser.Rebuild();
	}

	static inline uint32_t s_Now = 0;
	std::fenv_t			   keptFloatingPoint;
	uint32_t ( *keptClock )() = nullptr;
};

TEST_F( LanBrowserTest, TheSelectionFollowsItsAddressAcrossTheRebuild ) {
	Announce( 1, Announcement( u"Zeta", u"1", u"1", u"2" ) );
	RemoteEnd &alpha = Announce( 2, Announcement( u"Alpha", u"1", u"1", u"4" ) );
	ASSERT_NO_FATAL_FAILURE( Browse() );
	// A reference to the browser's own list, so each later Rebuild shows through it.
	const LanGameList &games = g_LanGameBrowser.GetGames();
	ASSERT_EQ( games.GetCount(), 2u );
	EXPECT_TRUE( games.At( 0 ).name.Equals( Q_String( "Alpha" ) ) ) << "sorted by name";
	EXPECT_TRUE( games.At( 0 ).address.Equals( Q_String( "10.0.0.3" ) ) );

	// The selection is kept as an address, not a row, so it can outlive a rename and even the
	// entry itself.
	g_LanGameBrowser.SetSelectedAddress( Q_String( "10.0.0.3" ) );
	// Name and player count both change, from Alpha with 1 to Omega with 3, while the address
	// stays. That shows the entry was refreshed, not merely kept.
	const std::u16string renamed = Announcement( u"Omega", u"1", u"3", u"4" );
	std::string			 narrow( renamed.begin(), renamed.end() );
	winsock::SetCurrentVirtualHost( alpha.host );
	ASSERT_TRUE( alpha.peer.SetSessionName( reinterpret_cast<const uint8_t *>( narrow.c_str() ),
											static_cast<uint32_t>( narrow.size() + 1 ) ) );
	Run( 4000 );
	g_LanGameBrowser.Rebuild();
	const int32_t row = games.FindAddress( Q_String( "10.0.0.3" ) );
	ASSERT_GE( row, 0 );
	EXPECT_TRUE( games.At( row ).name.Equals( Q_String( "Omega" ) ) );
	EXPECT_EQ( games.At( row ).players, 3 );
	EXPECT_TRUE( g_LanGameBrowser.GetSelectedAddress().Equals( Q_String( "10.0.0.3" ) ) );

	// The selected host stops announcing: its address stays selected and Join does nothing.
	winsock::SetCurrentVirtualHost( alpha.host );
	alpha.peer.SetListed( false );
	Run( 4000 );
	g_LanGameBrowser.Rebuild();
	EXPECT_LT( games.FindAddress( Q_String( "10.0.0.3" ) ), 0 );
	EXPECT_TRUE( g_LanGameBrowser.GetSelectedAddress().Equals( Q_String( "10.0.0.3" ) ) );
	// Joining needs the selected address to be in the current list, so a selection whose entry has
	// gone starts nothing.
	g_LanGameBrowser.JoinSelectedGame();
	EXPECT_FALSE( g_LanGameBrowser.IsConnecting() );
}

TEST_F( LanBrowserTest, JoiningGoesToTheSelectedAddressOnTheGamePort ) {
	Announce( 1, Announcement( u"Duel", u"1", u"1", u"2" ) );
	ASSERT_NO_FATAL_FAILURE( Browse() );
	g_LanGameBrowser.SetSelectedAddress( Q_String( "10.0.0.2" ) );
	g_LanGameBrowser.JoinSelectedGame();
	EXPECT_TRUE( g_LanGameBrowser.IsConnecting() );
	Q_NetAddress address, expected;
	// The set-up holds the address as raw bytes, so it is copied into a Q_NetAddress before being
	// compared.
	std::memcpy( &address, g_GameSetup.networkAddress, sizeof( address ) );
	expected.SetFromString( u"10.0.0.2", NA_UDP, 7175 );
	EXPECT_TRUE( address.Equals( expected ) );
	g_LanGameBrowser.JoinSelectedGame();
	EXPECT_TRUE( g_LanGameBrowser.IsConnecting() ) << "a second Join while connecting changes nothing";
}

// Opens the connecting dialog's join against a host on 10.0.0.2.
class ConnectingTest : public LanBrowserTest {
protected:
	// Starts the join without the browser's Join: it fills in the address and sets the connecting
	// flag itself, then OnInit begins connecting.
	void Open() {
		Announce( 1, Announcement( u"Duel", u"1", u"1", u"2" ) );
		Q_NetAddress address;
		address.SetFromString( u"10.0.0.2", NA_UDP, 7175 );
		std::memcpy( g_GameSetup.networkAddress, &address, sizeof( address ) );
		winsock::SetCurrentVirtualHost( hosts[0] );
		ASSERT_TRUE( g_NetworkSession.SetMode( 2, true ) );
		g_LanGameBrowser.SetConnecting( true );
		g_ConnectingDialog.OnInit();
		// Allows up to 600 runs of 5, or 3000 in all, and stops at the acceptance. s_Now stays at
		// 5000 throughout, so the dialog's wait counts from 5000 however many runs it took.
		for ( int i = 0; i < 600 && !g_ConnectingDialog.IsAccepted(); i++ ) {
			Run( 5 );
		}
		ASSERT_TRUE( g_ConnectingDialog.IsAccepted() );
	}
};

TEST_F( ConnectingTest, AnAcceptedJoinCancelledWithinTheWaitReturnsToTheBrowser ) {
	ASSERT_NO_FATAL_FAILURE( Open() );
	EXPECT_EQ( g_GameOptions.gameType, ConnectingDialog::GAME_KIND_LAN );
	// The clock goes from 5000 to 6500, short of the 7000 at which the wait would end.
	s_Now += 1500;
	g_ConnectingDialog.Update( 0 );
	EXPECT_FALSE( g_ConnectingDialog.IsDone() ) << "2000 ms have not passed";
	g_ConnectingDialog.Cancel();
	EXPECT_TRUE( g_ConnectingDialog.IsCancelled() );
	EXPECT_FALSE( g_LanGameBrowser.IsConnecting() ) << "the browser lists again";
	// Now 11500, well past 7000, so only the cancellation can be holding the join back.
	s_Now += 5000;
	g_ConnectingDialog.Update( 0 );
	EXPECT_FALSE( g_ConnectingDialog.IsDone() ) << "a cancelled join is never handed on";
	EXPECT_FALSE( g_LanGameBrowser.IsJoined() );
	EXPECT_EQ( g_NetworkSession.GetMode(), 2 ) << "the session was restarted as a client";
	EXPECT_FALSE( g_NetworkSession.IsStarted() ) << "the half-open join was dropped";
}

TEST_F( ConnectingTest, OnceClosingTheJoinCannotBeCancelled ) {
	ASSERT_NO_FATAL_FAILURE( Open() );
	// 7001, just past the end of the wait. From the moment IsDone is true, Cancel changes nothing.
	s_Now += 2001;
	g_ConnectingDialog.Update( 0 );
	ASSERT_TRUE( g_ConnectingDialog.IsDone() );
	g_ConnectingDialog.Cancel();
	EXPECT_FALSE( g_ConnectingDialog.IsCancelled() );
	EXPECT_TRUE( g_LanGameBrowser.IsConnecting() );
	ConnectingDialog::OnJoinAccepted();
	EXPECT_TRUE( g_LanGameBrowser.IsJoined() ) << "the browser stops listing while the menus fade to the room";
	EXPECT_TRUE( g_NetworkSession.IsStarted() );
}

TEST_F( LanBrowserTest, ARefusalShowsItsTextAndNeverAccepts ) {
	Q_NetAddress address;
	address.SetFromString( u"10.0.0.2", NA_UDP, 7175 );
	std::memcpy( g_GameSetup.networkAddress, &address, sizeof( address ) );
	winsock::SetCurrentVirtualHost( hosts[0] );
	ASSERT_TRUE( g_NetworkSession.SetMode( 2, true ) );
	g_ConnectingDialog.OnInit();
	Run( 9000, 20 );
	EXPECT_FALSE( g_ConnectingDialog.IsAccepted() ) << "nobody at that address";
	// Far more than the 2000 ms wait, yet the dialog is not done: elapsed time counts for nothing
	// without an acceptance.
	s_Now += 10000;
	g_ConnectingDialog.Update( 0 );
	EXPECT_FALSE( g_ConnectingDialog.IsDone() );
}

// Back, once the fade has ended: local play again, with the menu scene's turns, its controller started afresh from
// the local mode (one turn in flight, no time limit the multiplayer screens set) and its units animating again.
TEST_F( LanBrowserTest, BackRunsTheMenuSceneAgainOnceTheFadeEnds ) {
	static uint32_t s_RestartedAt = 0;
	s_RestartedAt = 0;
	// Stores the time plus one so that 0 can only mean "not called"; a restart at game time 0 is
	// recorded as 1.
	g_MenuServices.restartSceneAnimations = []( uint32_t time ) { s_RestartedAt = time + 1; };
	winsock::SetCurrentVirtualHost( hosts[0] );
	ASSERT_TRUE( g_NetworkSession.SetMode( 2, true ) );
	// Turns, application state and time limit are first set to the opposite of what Back should
	// leave, so the checks below cannot pass on values that were there already.
	g_NetworkSession.SetTurnsActive( false );
	g_ApplicationObject.SetState( APP_STATE_NETWORK_GAME );
	g_GameSetup.timeLimitOn = 1;
	g_LanGameBrowser.Back();
	EXPECT_EQ( g_NetworkSession.GetMode(), 2 ) << "nothing changes before the fade ends";
	// Ends the fade by resetting the fader, then runs the queued actions. Repeating this lets
	// actions queued by earlier ones run too.
	for ( int i = 0; i < 8; i++ ) {
		g_ScreenFader.Reset();
		g_MenuManager.RunActions( 1 );
		g_MenuManager.RunActions( 2 );
	}
	EXPECT_EQ( g_MenuManager.GetState(), 29 );
	EXPECT_EQ( g_NetworkSession.GetMode(), 0 );
	EXPECT_TRUE( g_NetworkSession.AreTurnsActive() );
	EXPECT_EQ( g_ApplicationObject.GetState(), APP_STATE_LOCAL_GAME );
	EXPECT_EQ( g_TurnController.GetTurnsInFlight(), 1 );
	EXPECT_EQ( g_GameSetup.timeLimitOn, 0 );
	EXPECT_EQ( s_RestartedAt, g_GameClock.GetGameTime() + 1 ) << "the units' animations restarted at the game time";
	// The hook is global and would go on calling this test's lambda, so it is cleared before the
	// test ends.
	g_MenuServices.restartSceneAnimations = nullptr;
	g_TurnController.Reset();
}

} // namespace
