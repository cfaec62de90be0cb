// The matchmaking adapter over the in-memory lobby: the connect sequence's status codes, rooms, chat, the listing
// of a hosted game (and of games hosted after the listing), the launch, the negotiation filter and the address a
// listed game is joined at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/MatchmakingAdapter.h"
#include "net/NetworkSession.h"
#include "platform/matchmaking/MemoryLobby.h"

namespace {

// Collects what the listeners below report, in order of arrival. status and statusData grow
// together, as do events and eventNames, so one index reads both halves of a report. Listeners
// hold the address of a Seen, so assigning Seen() to it empties the record while they keep writing
// to the same object.
struct Seen {
	std::vector<int32_t>			  status;
	std::vector<int32_t>			  statusData;
	std::vector<MatchmakingChat>	  chat;
	std::vector<MatchmakingServer>	  servers;
	std::vector<MatchmakingRoomEvent> events;
	std::vector<std::string>		  eventNames;
};

// The user pointer is the Seen given at registration, so one set of free functions serves several
// adapters in a test without mixing their records.
void OnStatus( int32_t code, int32_t data, void *user ) {
	static_cast<Seen *>( user )->status.push_back( code );
	static_cast<Seen *>( user )->statusData.push_back( data );
}
void OnChat( const MatchmakingChat &chat, void *user ) { static_cast<Seen *>( user )->chat.push_back( chat ); }
void OnServer( MatchmakingServer &server, void *user ) { static_cast<Seen *>( user )->servers.push_back( server ); }
void OnRoomEvent( const MatchmakingRoomEvent &event, const Q_String &name, void *user ) {
	static_cast<Seen *>( user )->events.push_back( event );
	static_cast<Seen *>( user )->eventNames.push_back( name.GetNarrow() );
}

Q_String Text( const char *text ) {
	Q_String s;
	s.AssignNarrow( text );
	return s;
}

// Packs the first octet into the lowest byte: Ip( 1, 2, 3, 4 ) is 0x04030201. Each octet is
// widened before its shift, because a uint8_t would be promoted to signed int and 192 << 24 does
// not fit in one.
uint32_t Ip( uint8_t a, uint8_t b, uint8_t c, uint8_t d ) {
	return static_cast<uint32_t>( a ) | static_cast<uint32_t>( b ) << 8 | static_cast<uint32_t>( c ) << 16 | static_cast<uint32_t>( d ) << 24;
}

// The kit factory is a plain function that receives only the callbacks, so the lobby and the next
// player's two addresses reach it through these variables.
mm::MemoryLobby *s_Lobby = nullptr;
uint32_t		 s_NextPublic = 0;
uint32_t		 s_NextPrivate = 0;

// Reads the variables at the moment of the call, so s_Lobby must point to a live lobby and the
// addresses must already be those of the player being made.
std::unique_ptr<mm::Kit> MakeKit( const mm::callbacks_t &callbacks ) {
	return s_Lobby->CreateKit( callbacks, s_NextPublic, s_NextPrivate );
}

// gtest builds a new fixture for each test, so each starts with a lobby of its own. Adapters
// declared in a test body are destroyed before TearDown runs and before the lobby goes.
class MatchmakingTest : public ::testing::Test {
protected:
	mm::MemoryLobby lobby;

	void SetUp() override {
		s_Lobby = &lobby;
		MatchmakingAdapter::SetKitFactory( MakeKit );
	}
	// The factory is withdrawn along with the lobby pointer; left installed, MakeKit would
	// dereference a null s_Lobby in a later test.
	void TearDown() override {
		MatchmakingAdapter::SetKitFactory( nullptr );
		s_Lobby = nullptr;
	}
	// A connected adapter in the title room, listening into seen.
	void Online( MatchmakingAdapter &a, Seen &seen, const char *nick, uint32_t publicAddress, uint32_t privateAddress ) {
		// Set ahead of Create, so that the kit made for this adapter gets this player's addresses
		// and not those of the player before.
		s_NextPublic = publicAddress;
		s_NextPrivate = privateAddress;
		ASSERT_TRUE( a.Create() );
		a.AddStatusListener( OnStatus, &seen );
		a.AddChatListener( OnChat, &seen );
		a.AddRoomEventListener( OnRoomEvent, &seen );
		ASSERT_TRUE( a.Connect( Text( nick ) ) );
		a.Think();
		a.JoinTitleRoom();
		a.Think();
		ASSERT_EQ( seen.status, ( std::vector<int32_t>{ 1, 2, 3 } ) );
		// Drops the three codes of coming online, so a test's expectations list only what its own
		// calls cause.
		seen = Seen();
	}
};

TEST_F( MatchmakingTest, TheConnectSequenceAnswersOnlyInsideThink ) {
	Seen			   seen;
	MatchmakingAdapter a;
	ASSERT_TRUE( a.Create() );
	a.AddStatusListener( OnStatus, &seen );
	// These three calls leave their codes before any Think has run: the login check answers on the
	// spot, unlike Connect below.
	a.CheckLogin( Q_String(), Q_String() );
	a.CheckLogin( Text( "Ann" ), Q_String() );
	a.CheckLogin( Text( "Ann" ), Text( "secret" ) );
	EXPECT_EQ( seen.status, ( std::vector<int32_t>{ 0, 6, -6 } ) );
	seen = Seen();

	ASSERT_TRUE( a.Connect( Text( "Ann" ) ) );
	EXPECT_TRUE( seen.status.empty() ) << "no callback outside the kit's processing";
	a.Think();
	EXPECT_EQ( seen.status, ( std::vector<int32_t>{ 1, 2 } ) );
	EXPECT_EQ( std::string( a.GetNickname().GetNarrow() ), "Ann" );

	// a second player with the same nickname is refused and loses it
	Seen			   other;
	MatchmakingAdapter b;
	ASSERT_TRUE( b.Create() );
	b.AddStatusListener( OnStatus, &other );
	// The first adapter is still connected and holds "Ann" in the shared lobby, which is what
	// makes the name clash. The refusal is read from the listener's codes, so the return value is
	// not checked.
	b.Connect( Text( "Ann" ) );
	b.Think();
	EXPECT_EQ( other.status, ( std::vector<int32_t>{ 0, -7 } ) );
	EXPECT_TRUE( b.GetNickname().IsEmpty() );

	a.Disconnect();
	a.Think();
	EXPECT_EQ( seen.status.back(), -2 );
}

TEST_F( MatchmakingTest, AHostedGameIsListedJoinedWithItsPasswordAndLaunched ) {
	Seen			   hostSeen, joinSeen, lateSeen;
	MatchmakingAdapter host, joiner, late;
	Online( host, hostSeen, "Host", Ip( 1, 2, 3, 4 ), Ip( 192, 168, 0, 2 ) );
	Online( joiner, joinSeen, "Joiner", Ip( 5, 6, 7, 8 ), Ip( 10, 0, 0, 7 ) );
	Online( late, lateSeen, "Late", Ip( 9, 9, 9, 9 ), Ip( 10, 0, 0, 9 ) );

	// The limit of 2 counts the host: Host and Joiner fill the room, and Late is then one too
	// many.
	host.CreateStagingRoom( Text( "Friday" ), 2, Text( "pw" ), Text( "listing text" ), 7175 );
	host.Think();
	EXPECT_EQ( hostSeen.status, ( std::vector<int32_t>{ 5 } ) );
	EXPECT_EQ( host.GetRoomType(), 2 );

	joiner.ListServers( OnServer, &joinSeen );
	joiner.Think();
	ASSERT_EQ( joinSeen.servers.size(), 1u );
	const MatchmakingServer &listed = joinSeen.servers[0];
	EXPECT_EQ( std::string( listed.name.GetNarrow() ), "Friday" );
	// "listing" gives back the text passed to CreateStagingRoom, and "ping" is answered as a key
	// as well. Each successful lookup replaces the contents of value.
	Q_String value;
	ASSERT_TRUE( MatchmakingAdapter::GetServerKey( listed, Text( "listing" ), value ) );
	EXPECT_EQ( std::string( value.GetNarrow() ), "listing text" );
	EXPECT_TRUE( MatchmakingAdapter::GetServerKey( listed, Text( "ping" ), value ) );
	EXPECT_EQ( std::string( value.GetNarrow() ), "0" );

	// wrong password (3), then the right one; the room of two is then full (2)
	joiner.JoinStagingRoom( listed.entry.id, Text( "nope" ) );
	// Both attempts are made before a single Think, and their answers arrive in call order: -3
	// with data 3, then 5.
	joiner.JoinStagingRoom( listed.entry.id, Text( "pw" ) );
	joiner.Think();
	EXPECT_EQ( joinSeen.status, ( std::vector<int32_t>{ -3, 5 } ) );
	EXPECT_EQ( joinSeen.statusData[0], 3 );
	// Late uses the right password, so the refusal can only come from the room's size; data 2
	// instead of 3 confirms it.
	late.JoinStagingRoom( listed.entry.id, Text( "pw" ) );
	late.Think();
	ASSERT_EQ( lateSeen.status, ( std::vector<int32_t>{ -3 } ) );
	EXPECT_EQ( lateSeen.statusData[0], 2 );

	host.Think();
	ASSERT_FALSE( hostSeen.events.empty() );
	// The newest event is read, because Joiner and Late came online after the host and their
	// arrival may have left earlier events.
	EXPECT_EQ( hostSeen.events.back().kind, 6 );
	EXPECT_EQ( hostSeen.eventNames.back(), "Joiner" );

	host.LaunchGame();
	joiner.Think();
	EXPECT_EQ( joinSeen.status.back(), 8 );

	// the host leaving ends the room: the joiner is put out (-8, then a room event 7)
	host.LeaveStagingRoom();
	EXPECT_EQ( host.GetRoomType(), 0 );
	joiner.Think();
	EXPECT_EQ( joinSeen.status.back(), -8 );
	EXPECT_EQ( joinSeen.events.back().kind, 7 );
	EXPECT_EQ( lobby.CountServers(), 0u );
}

// A player who listed the games hears of a game hosted after it, of its listing's change and of its end; one who
// never listed them hears nothing, and the host is not told of its own game.
TEST_F( MatchmakingTest, GamesHostedAfterTheListingReachThoseWhoListed ) {
	Seen			   hostSeen, watchSeen, quietSeen;
	MatchmakingAdapter host, watcher, quiet;
	Online( host, hostSeen, "Host", Ip( 1, 2, 3, 4 ), Ip( 192, 168, 0, 2 ) );
	Online( watcher, watchSeen, "Watcher", Ip( 5, 6, 7, 8 ), Ip( 10, 0, 0, 7 ) );
	Online( quiet, quietSeen, "Quiet", Ip( 9, 9, 9, 9 ), Ip( 10, 0, 0, 9 ) );
	// The host lists the games too, so its empty record at the end shows that its own game is held
	// back from it, not merely that it never asked.
	host.ListServers( OnServer, &hostSeen );
	watcher.ListServers( OnServer, &watchSeen );
	watcher.Think();
	EXPECT_TRUE( watchSeen.servers.empty() ) << "no game yet";

	host.CreateStagingRoom( Text( "Later" ), 4, Q_String(), Text( "first" ), 7175 );
	host.UpdateListing( Text( "second" ) );
	host.LeaveStagingRoom();
	watcher.Think();
	// Hosting, relisting and leaving all happened between two Thinks of the watcher, yet they are
	// not merged: it gets three reports in order, with update 0 for the new game, 1 for the
	// changed listing and 2 for its end.
	ASSERT_EQ( watchSeen.servers.size(), 3u );
	EXPECT_EQ( watchSeen.servers[0].update, 0 );
	EXPECT_EQ( std::string( watchSeen.servers[0].name.GetNarrow() ), "Later" );
	Q_String value;
	ASSERT_TRUE( MatchmakingAdapter::GetServerKey( watchSeen.servers[1], Text( "listing" ), value ) );
	EXPECT_EQ( watchSeen.servers[1].update, 1 );
	EXPECT_EQ( std::string( value.GetNarrow() ), "second" );
	EXPECT_EQ( watchSeen.servers[2].update, 2 );
	// The closing report carries the id of the first one, which lets a receiver find the entry to
	// remove.
	EXPECT_EQ( watchSeen.servers[2].entry.id, watchSeen.servers[0].entry.id );
	// Both must run Think before the checks, since an empty record would otherwise prove only that
	// nothing had been processed yet.
	host.Think();
	quiet.Think();
	EXPECT_TRUE( hostSeen.servers.empty() );
	EXPECT_TRUE( quietSeen.servers.empty() );
}

TEST_F( MatchmakingTest, ChatReachesItsListenersByKind ) {
	Seen			   aSeen, bSeen;
	MatchmakingAdapter a, b;
	Online( a, aSeen, "Ann", Ip( 1, 1, 1, 1 ), Ip( 10, 0, 0, 1 ) );
	Online( b, bSeen, "Bob", Ip( 2, 2, 2, 2 ), Ip( 10, 0, 0, 2 ) );
	a.Think(); // Bob entering

	// One row per message: Ann sends it, Bob's record is examined. The lambdas capture nothing, so
	// they convert to plain function pointers.
	struct Case {
		const char *what;
		void ( *send )( MatchmakingAdapter &a );
		int32_t kind; // -1 nothing arrives
	};
	const Case cases[] = {
		{ "room message", []( MatchmakingAdapter &m ) { m.SendRoomMessage( 0, Text( "hello all" ) ); }, 0 },
		{ "private message", []( MatchmakingAdapter &m ) { m.SendPrivateMessage( Text( "hi Bob" ), Text( "Bob" ) ); }, 1 },
		{ "empty private message", []( MatchmakingAdapter &m ) { m.SendPrivateMessage( Q_String(), Text( "Bob" ) ); }, -1 },
		{ "to a room it is not in", []( MatchmakingAdapter &m ) { m.SendRoomMessage( 2, Text( "lost" ) ); }, -1 },
		{ "line breaks cut out", []( MatchmakingAdapter &m ) { m.SendRoomMessage( 0, Text( "a\nb" ) ); }, 0 },
	};
	for ( const Case &c : cases ) {
		// Emptied for each row, so the count of one below covers this row's message alone.
		bSeen = Seen();
		c.send( a );
		b.Think();
		if ( c.kind < 0 ) {
			EXPECT_TRUE( bSeen.chat.empty() ) << c.what;
			continue;
		}
		ASSERT_EQ( bSeen.chat.size(), 1u ) << c.what;
		EXPECT_EQ( bSeen.chat[0].kind, c.kind ) << c.what;
		EXPECT_EQ( std::string( bSeen.chat[0].sender.GetNarrow() ), "Ann" ) << c.what;
		// Checked on every delivered row, though only "a\nb" puts a line break in.
		EXPECT_EQ( std::string( bSeen.chat[0].text.GetNarrow() ).find( '\n' ), std::string::npos ) << c.what;
	}
	// room chat switched off: room lines stop, private ones still come
	b.SetFlags( 0, 0, 1, 1, 0 );
	bSeen = Seen();
	a.SendRoomMessage( 0, Text( "unseen" ) );
	a.SendPrivateMessage( Text( "seen" ), Text( "Bob" ) );
	b.Think();
	// Both lines were sent before this Think; the single one left has kind 1, the private message.
	ASSERT_EQ( bSeen.chat.size(), 1u );
	EXPECT_EQ( bSeen.chat[0].kind, 1 );
}

TEST_F( MatchmakingTest, OnlyTheKitsNegotiationDatagramsAreTaken ) {
	MatchmakingAdapter a;
	ASSERT_TRUE( a.Create() );
	const uint8_t magic[] = { 0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2, 0x01 };
	// Six bytes, the shortest length accepted above, and different from magic only in the last, so
	// the refusal comes from the content and not the length.
	const uint8_t other[] = { 0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB3 };
	EXPECT_FALSE( a.FilterDatagram( magic, 5, 0, 0 ) ) << "five bytes are not enough";
	EXPECT_TRUE( a.FilterDatagram( magic, 6, 0, 0 ) );
	EXPECT_TRUE( a.FilterDatagram( magic, sizeof( magic ), 0, 0 ) );
	EXPECT_FALSE( a.FilterDatagram( other, sizeof( other ), 0, 0 ) );
	EXPECT_FALSE( a.FilterDatagram( nullptr, 0, 0, 0 ) );
	EXPECT_EQ( a.StartNatNegotiation( 5 ), 0 ) << "negotiation is not available";
}

TEST_F( MatchmakingTest, AListedGameIsJoinedAtTheAddressItCanBeReachedAt ) {
	struct Case {
		const char *what;
		uint8_t		flags;
		uint32_t	publicAddress;
		const char *expected;
	};
	const uint32_t local = Ip( 1, 2, 3, 4 );
	// The game port 7175 and the entry's public port 24000 differ, so each expected string shows
	// which port was chosen as well as which address. With flags 2, a public address equal to our
	// own selects the private address and the game port; any other selects the public address and
	// port 24000.
	const Case	   cases[] = {
			{ "no NAT", 0, Ip( 5, 6, 7, 8 ), "5.6.7.8:7175" },
			{ "NAT but reachable", 3, Ip( 5, 6, 7, 8 ), "5.6.7.8:7175" },
			{ "behind our own public address", 2, local, "192.168.0.9:7175" },
			{ "behind another NAT", 2, Ip( 5, 6, 7, 8 ), "5.6.7.8:24000" },
	};
	for ( const Case &c : cases ) {
		mm::server_t entry;
		entry.flags = c.flags;
		entry.publicAddress = c.publicAddress;
		entry.publicPort = 24000;
		entry.privateAddress = Ip( 192, 168, 0, 9 );
		Q_NetAddress out;
		ASSERT_TRUE( MatchmakingAdapter::ResolveHostAddress( entry, 7175, local, out ) ) << c.what;
		Q_String text;
		ASSERT_TRUE( out.ToString( text ) );
		// ToString gives the address without its port, so the port is appended before comparing.
		EXPECT_EQ( std::string( text.GetNarrow() ) + ":" + std::to_string( out.GetPort() ), c.expected ) << c.what;
	}
}

TEST_F( MatchmakingTest, ThePeerCreatesTheAdapterOnlyWithAKitAndRunsItInItsPump ) {
	// the session's peer keeps its adapter from an earlier test: as a new program's, it has none to start with
	if ( MatchmakingAdapter *left = g_NetworkSession.GetMatchmakingAdapter() ) {
		left->Destroy();
	}
	// Without a factory there is nothing to build a kit from, and preparing the adapter must fail
	// instead of leaving a half-made one.
	MatchmakingAdapter::SetKitFactory( nullptr );
	EXPECT_FALSE( g_NetworkSession.PrepareMatchmakingAdapter() );
	MatchmakingAdapter::SetKitFactory( MakeKit );
	ASSERT_TRUE( g_NetworkSession.PrepareMatchmakingAdapter() );
	MatchmakingAdapter *adapter = g_NetworkSession.GetMatchmakingAdapter();
	ASSERT_NE( adapter, nullptr );
	Seen seen;
	adapter->AddStatusListener( OnStatus, &seen );
	adapter->Connect( Text( "Peer" ) );
	adapter->Think();
	ASSERT_EQ( seen.status, ( std::vector<int32_t>{ 1, 2 } ) );
	// No Think follows this call, so the code 3 expected below can only have been delivered by the
	// peer's Pump.
	adapter->JoinTitleRoom();
	ASSERT_TRUE( g_NetworkSession.Start( 0 ) );
	g_NetworkSession.GetPeer().Pump( true );
	EXPECT_EQ( seen.status.back(), 3 ) << "the peer's pump runs the kit while connected";
	// The session outlives this test, but the lobby behind the kit and the seen record do not, so
	// the adapter is destroyed while both still exist.
	adapter->Destroy();
	g_NetworkSession.Close();
}

} // namespace
