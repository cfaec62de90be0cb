// The room the command line asks for, on the virtual network: the host starts once its slots are full and every
// machine gets the same start turn and seed; a room it cannot run fails with its status text instead of waiting.
#include "tests/net/SessionFixture.h"

#include <algorithm>

#include "net/CommandLineRoom.h"

namespace {

class CommandLineRoomTest : public SessionTest {
protected:
	void TearDown() override {
		g_CommandLineRoom.Reset();
		SessionTest::TearDown();
	}
	// Steps the room (which pumps the session) and the remotes.
	void RunRoom( uint32_t ms ) {
		for ( uint32_t t = 0; t < ms; t += 5 ) {
			win::AdvanceVirtualClock( 5000000 );
			winsock::SetCurrentVirtualHost( hosts[0] );
			g_CommandLineRoom.Step();
			PumpRemotes();
		}
	}
};

TEST_F( CommandLineRoomTest, TheHostStartsOnceEverySlotHoldsAGreetedPlayer ) {
	g_GameSetup.sessionName = Q_String( u"Room" );
	g_GameSetup.levelName = Q_String( u"Sample.stv" );
	g_GameSetup.playerCount = 2;
	ASSERT_TRUE( g_CommandLineRoom.Begin() );
	EXPECT_TRUE( g_CommandLineRoom.IsHost() );
	RunRoom( 100 );
	EXPECT_EQ( g_CommandLineRoom.GetState(), ROOM_WAITING ) << "alone in a room of two: no start";
	EXPECT_EQ( g_GameSetup.startTurnCount, 0 );

	RemoteEnd &other = AddRemote( 1 );
	ASSERT_TRUE( other.Join( g_NetworkSession.GetPeer().GetSessionId() ) );
	RunRoom( 800 );
	// the host checks the room once the other machine's slot record came, not before: until then its own set-up
	// (and the checksum it sends) leaves that slot out
	EXPECT_EQ( other.Last( 38 ), nullptr ) << "a check before the player's slot record";
	staging::SlotRecord record;
	record.slot = static_cast<uint16_t>( other.peer.GetLocalPlayer() );
	record.name = u"Other";
	ASSERT_TRUE( other.Send( staging::Slot( record ) ) );
	RunRoom( 200 );
	const staging::Bytes *check = other.Last( 38 );
	ASSERT_NE( check, nullptr ) << "the host checked the full room";
	ASSERT_TRUE( other.Send( staging::ReadyCheck( 1, record.slot, 0 ), 0 ) );
	RunRoom( 300 );
	EXPECT_EQ( g_CommandLineRoom.GetState(), ROOM_STARTED );
	EXPECT_NE( g_GameSetup.startTurnCount, 0 );
	const staging::Bytes *start = other.Last( 8 );
	ASSERT_NE( start, nullptr ) << "the start reached the other machine";
	EXPECT_EQ( static_cast<int32_t>( GetLE32( start->data() + 2 ) ), g_GameSetup.startTurnCount );
	EXPECT_EQ( GetLE32( start->data() + 10 ), g_GameSetup.randomSeed );
	// right before the start, the host's record of every playing slot: a machine whose copy of another player's
	// own record is still on its way starts from the host's set-up all the same
	const std::vector<uint16_t> types = other.Types();
	const auto					at = std::find( types.rbegin(), types.rend(), uint16_t( 8 ) );
	ASSERT_GE( std::distance( at, types.rend() ), 3 );
	const size_t		  last = static_cast<size_t>( std::distance( at, types.rend() ) ) - 1;
	const staging::Bytes &before = other.messages[last - 1], &first = other.messages[last - 2];
	EXPECT_EQ( GetLE16( first.data() ), 37 );
	EXPECT_EQ( GetLE16( first.data() + 2 ), 0 ) << "the host's own slot";
	EXPECT_EQ( GetLE16( before.data() ), 37 );
	EXPECT_EQ( GetLE16( before.data() + 2 ), record.slot ) << "the other player's slot, as the host holds it";
}

TEST_F( CommandLineRoomTest, ARoomItCannotRunFailsWithItsText ) {
	struct Case {
		const char *what;
		const char *room;
		const char *level;
		int32_t		players;
		bool		address;
		bool		begun;
		uint32_t	text;
	};
	const Case cases[] = {
		{ "nothing asked for", "", "", 0, false, false, 0 },
		{ "a room without a level", "Room", "", 2, false, false, NetworkSession::TEXT_NO_SETTINGS },
		{ "a level with a path", "Room", "..\\Sample.stv", 2, false, false, NetworkSession::TEXT_NO_SETTINGS },
		{ "a room of one", "Room", "Sample.stv", 1, false, false, NetworkSession::TEXT_NO_SETTINGS },
		{ "a join with no game there", "", "", 0, true, true, NetworkSession::TEXT_NO_GAME },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.what );
		g_GameSetup.Reset();
		std::memset( g_GameSetup.networkAddress, 0, sizeof( g_GameSetup.networkAddress ) ); // Reset keeps it
		g_GameSetup.sessionName.AssignNarrow( c.room );
		g_GameSetup.levelName.AssignNarrow( c.level );
		g_GameSetup.playerCount = c.players;
		if ( c.address ) {
			Q_NetAddress address;
			address.SetFromString( u"10.0.0.2", NA_UDP, NetworkSession::DEFAULT_PORT );
			std::memcpy( g_GameSetup.networkAddress, &address, sizeof( address ) );
		}
		EXPECT_EQ( g_CommandLineRoom.Begin(), c.begun );
		// a command-line join searches for 120 s before it gives up
		RunRoom( c.begun ? 125000 : 10 );
		EXPECT_EQ( g_CommandLineRoom.GetState(), ROOM_FAILED );
		EXPECT_EQ( g_CommandLineRoom.GetFailureText(), c.text );
		g_CommandLineRoom.Reset();
	}
}

} // namespace
