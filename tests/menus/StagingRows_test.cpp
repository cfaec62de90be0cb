// The staging room's rows over the set-up record: who may edit a row, the messages a choice sends (in their
// order, and only for the sender's own slot on a client), rows that follow the player count (teams that no longer
// fit are cleared by the host alone), leaving when the host or the local player goes, and the start rule.
#include "tests/net/SessionFixture.h"

#include <cfenv>
#include <string>
#include <vector>

#include "menus/StagingRoom.h"
#include "menus/StagingRows.h"

namespace {

// Runs StagingRows against the global g_GameSetup and compares both the row fields and the
// messages that come out. The sender turns each setting message into a line of text, so one vector
// shows content and order together. A test fills slots with Human, calls Enter for one machine's
// view, then changes the record or a row and calls Sync, SendRowChanges or another entry point.
// The last suite uses no rows: it asks CanStart about a hosted session.
class RecordingSender : public StagingSender {
public:
	std::vector<std::string> sent;
	// The answer FindFreeSlot gives; it stays -1 until a test that adds a computer sets it.
	int32_t					 freeSlot = -1;

	void	Ready( int32_t r, int32_t s ) override { Log( "ready", r, s ); }
	void	Handicap( int32_t h, int32_t s ) override { Log( "handicap", h, s ); }
	void	Side( int32_t v, int32_t s ) override { Log( "side", v, s ); }
	void	Team( int32_t t, int32_t s ) override { Log( "team", t, s ); }
	void	Colour( int32_t c, int32_t s ) override { Log( "colour", c, s ); }
	void	SlotType( int32_t s, int32_t t ) override { Log( "slot type", s, t ); }
	void	AddComputer( int32_t s, const Q_String &name ) override { sent.push_back( "computer " + std::to_string( s ) + " " + name.GetNarrow() ); }
	void	PlayerFlag( int32_t s ) override { sent.push_back( "flag " + std::to_string( s ) ); }
	int32_t FindFreeSlot() override { return freeSlot; }

private:
	// Numbers are kept in the order of the call, which differs between messages: "side 2 1" is
	// value 2 for slot 1, but "slot type 1 2" is slot 1 with type 2.
	void Log( const char *what, int32_t a, int32_t b ) {
		sent.push_back( std::string( what ) + " " + std::to_string( a ) + " " + std::to_string( b ) );
	}
};

class StagingRowsTest : public ::testing::Test {
protected:
	void SetUp() override {
		g_GameSetup.Reset();
		// After this loop only the slots a test fills through Human count as occupied.
		for ( GameSetupSlot &s : g_GameSetup.slots ) {
			s.occupied = 0;
		}
		g_GameSetup.playerCount = 4;
	}
	void TearDown() override {
		g_GameSetup.Reset();
		g_GameSetup.playerCount = 0;
	}
	// The colour equals the slot number, so no two players share one. Both occupied and takingPart
	// are set; a test that removes a player clears both again.
	static void Human( int32_t slot, const char *name, int32_t team = 0, bool ready = false ) {
		GameSetupSlot &s = g_GameSetup.slots[slot];
		s.occupied = 1;
		s.takingPart = 1;
		s.playerType = GameSetup::PLAYER_TYPE_HUMAN;
		s.playerName = Q_String( name );
		s.team = team;
		s.side = 1;
		s.colour = slot;
		s.ready = ready ? 1 : 0;
	}
	// The rows of the machine whose player holds the slot, synchronised once.
	void Enter( int32_t local, bool host ) {
		rows.Enter( local, host );
		// Sync returns true when the room has to be left, so the host and the local player must be
		// in the record before Enter.
		EXPECT_FALSE( rows.Sync() );
	}
	// Rows and slots are numbered differently: the local player is in row 0, so on a client in
	// slot 1 the host's slot 0 is found further down. Returns -1 when no row shows the slot, which
	// callers must check before indexing.
	int32_t RowOf( int32_t slot ) const {
		for ( int32_t i = 0; i < StagingRows::ROWS; i++ ) {
			if ( rows.Row( i ).hasRecord && rows.Row( i ).record.slot == slot ) {
				return i;
			}
		}
		return -1;
	}

	// Members are built in order of declaration and rows takes the sender, so the sender has to
	// come first.
	RecordingSender sender;
	StagingRows		rows{ sender };
};

TEST_F( StagingRowsTest, AReadyClientCannotChangeItsRowAndHandicapsFollowTheSwitch ) {
	Human( 0, "Host", 0, true );
	Human( 1, "Guest" );
	g_GameSetup.optionByte4 = 1;
	Enter( 1, false );
	const StagingRow &own = rows.Row( 0 );
	EXPECT_TRUE( own.sideEnabled && own.colourEnabled && own.teamEnabled && own.handicapEnabled );
	EXPECT_FALSE( own.selectorEnabled );
	g_GameSetup.slots[1].ready = 1;
	EXPECT_FALSE( rows.Sync() );
	EXPECT_FALSE( own.sideEnabled || own.colourEnabled || own.teamEnabled || own.handicapEnabled );
	const int32_t hostRow = RowOf( 0 );
	ASSERT_GT( hostRow, 0 );
	EXPECT_FALSE( rows.Row( hostRow ).selectorEnabled || rows.Row( hostRow ).sideEnabled ) << "a client edits no other row";

	// the host's own handicap with handicaps not allowed
	g_GameSetup.optionByte4 = 0;
	Enter( 0, true );
	// The host is ready here and can still edit its row, unlike the ready client above.
	EXPECT_TRUE( rows.Row( 0 ).sideEnabled );
	EXPECT_FALSE( rows.Row( 0 ).handicapEnabled );
}

TEST_F( StagingRowsTest, AClientSendsOnlyForItsOwnRowAndNoTeamInGameTypeThree ) {
	Human( 0, "Host", 0, true );
	Human( 1, "Guest" );
	Enter( 1, false );
	StagingRow &own = rows.Row( 0 );
	// Side and team count from 0 in a row and from 1 in a message, so side 1 goes out as 2 and
	// team 2 as 3; colour and handicap go unchanged. The order of sending does not follow these
	// assignments.
	own.side = 1;
	own.team = 2;
	own.colour = 5;
	own.handicap = 3;
	const int32_t hostRow = RowOf( 0 );
	ASSERT_GT( hostRow, 0 );
	rows.Row( hostRow ).side = 1; // a row a client may not edit
	rows.SendRowChanges();
	EXPECT_EQ( sender.sent, ( std::vector<std::string>{ "handicap 3 1", "side 2 1", "colour 5 1", "team 3 1" } ) );

	sender.sent.clear();
	g_GameSetup.matchType = 3;
	// The team differs from the one just sent, so only the match type can hold it back. The empty
	// list also shows that handicap, side and colour are not sent a second time.
	own.team = 0;
	rows.SendRowChanges();
	EXPECT_TRUE( sender.sent.empty() ) << "every player has a team of its own";
}

TEST_F( StagingRowsTest, TheHostsSlotChoices ) {
	Human( 0, "Host", 0, true );
	Human( 1, "Guest" );
	Enter( 0, true );
	const int32_t guestRow = RowOf( 1 );
	ASSERT_GT( guestRow, 0 );

	rows.OnSlotTypeChosen( guestRow, StagingRows::ITEM_COMPUTER, StagingRows::ITEM_OPEN );
	EXPECT_TRUE( sender.sent.empty() ) << "no computer on a player's row";
	EXPECT_EQ( rows.Row( guestRow ).selector, StagingRows::ITEM_OPEN );

	rows.OnSlotTypeChosen( guestRow, StagingRows::ITEM_CLOSED, StagingRows::ITEM_OPEN );
	EXPECT_EQ( sender.sent, ( std::vector<std::string>{ "slot type 1 2" } ) ) << "closing a player's slot drops the player";

	sender.sent.clear();
	int32_t empty = -1;
	for ( int32_t i = 1; i < 4 && empty < 0; i++ ) {
		empty = rows.Row( i ).hasRecord ? -1 : i;
	}
	ASSERT_GT( empty, 0 );
	// The name is stored under slot 3, the same slot the sender offers as free. The messages must
	// carry that slot and not the number of the row where the choice was made.
	rows.SetComputerName( 3, Q_String( "Computer 4" ) );
	sender.freeSlot = 3;
	rows.OnSlotTypeChosen( empty, StagingRows::ITEM_COMPUTER, StagingRows::ITEM_OPEN );
	EXPECT_EQ( sender.sent, ( std::vector<std::string>{ "slot type 3 2", "computer 3 Computer 4", "handicap 0 3", "side 1 3",
														"colour -1 3", "team 0 3", "ready 1 3", "flag 3" } ) );
	EXPECT_EQ( rows.Row( empty ).remembered, StagingRows::ITEM_COMPUTER );
}

TEST_F( StagingRowsTest, FromSixToFourPlayersOnlyTheHostClearsTheTeamsThatNoLongerFit ) {
	for ( const bool host : { true, false } ) {
		SCOPED_TRACE( host ? "host" : "client" );
		// The test framework calls SetUp once per test, so the second pass has to reset the record
		// itself.
		SetUp();
		sender.sent.clear();
		g_GameSetup.playerCount = 6;
		// Of the teams 1, 6, 2 and 3 only the guest's 6 is above the new count of 4, so the host
		// owes exactly one message, "team 0 1".
		Human( 0, "Host", 1, true );
		Human( 1, "Guest", 6 );
		Human( 2, "Third", 2 );
		Human( 5, "Sixth", 3 );
		Enter( host ? 0 : 2, host );
		const int32_t guestRow = RowOf( 1 );
		ASSERT_GE( guestRow, 0 );

		g_GameSetup.playerCount = 4;
		rows.SetRowCount( 4 );
		EXPECT_EQ( rows.GetVisibleRows(), 4 );
		for ( int32_t i = 4; i < StagingRows::ROWS; i++ ) {
			EXPECT_FALSE( rows.Row( i ).hasRecord ) << "row " << i;
		}
		if ( host ) {
			EXPECT_EQ( g_GameSetup.slots[1].team, 0 );
			EXPECT_EQ( sender.sent, ( std::vector<std::string>{ "team 0 1" } ) );
		} else {
			EXPECT_EQ( g_GameSetup.slots[1].team, 6 ) << "a client's record keeps the host's settings";
			EXPECT_TRUE( sender.sent.empty() ) << "a client speaks for nobody else";
		}
	}
}

TEST_F( StagingRowsTest, TheRoomIsLeftWhenTheHostOrTheLocalPlayerGoes ) {
	Human( 0, "Host", 0, true );
	Human( 1, "One" );
	Human( 2, "Two" );
	Enter( 1, false );
	ASSERT_GE( RowOf( 2 ), 0 );
	g_GameSetup.slots[2].takingPart = 0;
	g_GameSetup.slots[2].occupied = 0;
	EXPECT_FALSE( rows.Sync() ) << "another client's going only empties its row";
	EXPECT_LT( RowOf( 2 ), 0 );
	g_GameSetup.slots[0].takingPart = 0;
	g_GameSetup.slots[0].occupied = 0;
	EXPECT_TRUE( rows.Sync() ) << "the host went";

	// The host has to be back before Enter, whose own Sync would otherwise report leaving.
	Human( 0, "Host", 0, true );
	Enter( 1, false );
	g_GameSetup.slots[1].takingPart = 0;
	g_GameSetup.slots[1].occupied = 0;
	EXPECT_TRUE( rows.Sync() ) << "the local player was removed";
}

TEST_F( StagingRowsTest, OutOfRangeRecordValuesSelectNothing ) {
	Human( 0, "Host", 0, true );
	Human( 1, "Odd", 40 );
	g_GameSetup.slots[1].colour = 99;
	g_GameSetup.slots[1].handicap = -7;
	// No further Sync follows, so the odd values must already be in the record here.
	Enter( 0, true );
	const int32_t row = RowOf( 1 );
	ASSERT_GT( row, 0 );
	EXPECT_EQ( rows.Row( row ).colour, -1 );
	EXPECT_EQ( rows.Row( row ).team, -1 );
	EXPECT_EQ( rows.Row( row ).handicap, -1 );
}

// The host's start rule on the game's session: alone no start; a computer counts and is ready; an unready
// human holds the start.
class StagingStartTest : public SessionTest {
protected:
	// the session's address resolution sets the program's floating-point mode; later suites expect theirs
	void SetUp() override {
		// Saved before the base set-up and restored after the base tear-down, so changes made by
		// either are undone.
		std::fegetenv( &kept );
		SessionTest::SetUp();
	}
	void TearDown() override {
		SessionTest::TearDown();
		std::fesetenv( &kept );
	}
	std::fenv_t kept;
};

TEST_F( StagingStartTest, TheHostStartsWithTwoPlayersAllReady ) {
	g_GameSetup.playerCount = 4;
	ASSERT_NO_FATAL_FAILURE( HostGame() );
	// With the host ready, only the number of players can refuse the start.
	g_GameSetup.slots[0].ready = 1;
	EXPECT_FALSE( StagingRoom::CanStart() ) << "alone";
	GameSetupSlot &computer = g_GameSetup.slots[3];
	computer.takingPart = 1;
	computer.playerType = GameSetup::PLAYER_TYPE_COMPUTER;
	computer.ready = 1;
	EXPECT_TRUE( StagingRoom::CanStart() ) << "a computer counts and is ready";
	RemoteEnd		   &guest = JoinRemote( 1 );
	staging::SlotRecord record;
	record.slot = static_cast<uint16_t>( guest.peer.GetLocalPlayer() );
	record.name = u"Guest";
	ASSERT_TRUE( guest.Send( staging::Slot( record ) ) );
	// Gives the guest's record time to arrive; the assertion after it makes sure the refusal is
	// not judged before the guest takes part.
	Run( 300 );
	ASSERT_TRUE( g_GameSetup.slots[record.slot].takingPart );
	EXPECT_FALSE( StagingRoom::CanStart() ) << "an unready human";
}

} // namespace
