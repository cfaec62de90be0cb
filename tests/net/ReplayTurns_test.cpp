// Playback of recorded turns: each record runs for the sender its message names, a turn's records run while the
// sender ids rise, a player-left marker removes its player where it stands (mid-turn, or as the next turn begins),
// and bad records or markers neither shift the later turns nor pass as turns.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/ReplayFile.h"
#include "app/ReplayProfileList.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "net/CommandBytes.h"
#include "net/GameCommandDecoder.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "tests/app/AppTestFiles.h"
#include "tests/app/TurnControllerTestSupport.h"

namespace {

// Logs (sender, the tag in the command's modifier word) for every command it runs.
class LoggingExecutor : public GameCommandExecutor {
public:
	std::vector<std::pair<int32_t, uint32_t>> runs;
	bool									  Execute( int32_t sender, uint32_t, const uint8_t *command, uint32_t ) override {
		 runs.emplace_back( sender, GetLE16( command + 2 ) );
		 return true;
	}
	bool ExecuteUnitSet( int32_t, uint32_t, const uint8_t *, uint32_t, const GameCommandUnitSet & ) override { return true; }
};

class Players : public SessionPlayers {
public:
	bool				 active[10] = { true, true, true, false, false, false, false, false, false, false };
	bool				 computer[10] = {};
	std::vector<int32_t> removed;
	bool				 IsPlayerActive( int32_t slot ) override { return slot >= 0 && slot < 10 && active[slot]; }
	bool				 IsComputerPlayer( int32_t slot ) override { return slot >= 0 && slot < 10 && computer[slot]; }
	void				 RemovePlayer( int32_t slot ) override {
		removed.push_back( slot );
		active[slot] = false;
	}
	int32_t GetLocalPlayerSlot() override { return 0; }
};

// A turn message of a sender with one command 17 whose modifier word carries the tag.
std::vector<uint8_t> Turn( int32_t sender, uint16_t tag ) {
	std::vector<uint8_t> m( 16 + GetGameCommandSize( CMD_ISSUE_ORDER_TYPE_1 ) + 4 );
	PutLE32( m.data(), 99 );
	PutLE32( m.data() + 8, 3 );
	PutLE32( m.data() + 12, static_cast<uint32_t>( sender ) );
	PutLE16( m.data() + 16, CMD_ISSUE_ORDER_TYPE_1 );
	PutLE16( m.data() + 18, tag );
	return m;
}

std::vector<uint8_t> Marker( std::initializer_list<uint32_t> words ) {
	std::vector<uint8_t> m( words.size() * 4 );
	uint32_t			 at = 0;
	for ( const uint32_t w : words ) {
		PutLE32( m.data() + at, w );
		at += 4;
	}
	return m;
}

class ReplayTurnsTest : public ::testing::Test {
protected:
	AppTestFolder	 folder;
	NoReplayProfiles profiles;
	LoggingExecutor	 executor;
	Players			 players;

	void SetUp() override {
		g_GameOptions.gameType = 0;
		g_GameSetup.Reset();
		g_ReplayFile.SetProfileList( &profiles );
		ASSERT_TRUE( g_NetworkSession.Start() );
		g_NetworkSession.SetExecutor( &executor );
		g_NetworkSession.SetPlayers( &players );
	}
	void TearDown() override {
		g_NetworkSession.SetExecutor( nullptr );
		g_NetworkSession.SetPlayers( nullptr );
		g_NetworkSession.Shutdown();
		g_ReplayFile.Finish();
		g_ReplayFile.SetProfileList( nullptr );
		g_GameSetup.Reset();
		g_GameOptions.gameType = 0;
	}

	void Play( const std::vector<std::vector<uint8_t>> &records ) {
		ASSERT_TRUE( g_ReplayFile.StartRecording( folder.EnginePath( "turns.svy" ) ) );
		for ( const auto &r : records ) {
			ASSERT_TRUE( g_ReplayFile.WriteRecord( 0, r.data(), static_cast<uint32_t>( r.size() ) ) );
		}
		ASSERT_TRUE( g_ReplayFile.Finish() );
		ASSERT_TRUE( g_ReplayFile.OpenForPlayback( folder.EnginePath( "turns.svy" ) ) );
	}
	// The (sender, tag) pairs one replayed turn runs.
	std::vector<std::pair<int32_t, uint32_t>> Next() {
		executor.runs.clear();
		EXPECT_TRUE( g_NetworkSession.ReplayTurn() );
		return executor.runs;
	}
	using Runs = std::vector<std::pair<int32_t, uint32_t>>;
};

// Turn 0 holds a record of slot 2, which has no player later; slot 0 leaves in the middle of a turn's records.
TEST_F( ReplayTurnsTest, EachRecordRunsForItsOwnSenderAndAMarkerRemovesThePlayerWhereItStands ) {
	Play( { Turn( 0, 1 ), Turn( 1, 2 ), Turn( 2, 3 ),			  // turn 0: every slot's first message
			Turn( 0, 4 ), Turn( 1, 5 ),							  // turn 1
			Turn( 0, 6 ), Marker( { 100, 2, 0 } ), Turn( 1, 7 ),  // turn 2: slot 0 leaves after its record
			Turn( 1, 8 ), Marker( { 100, 3 } ), Turn( 1, 9 ) } ); // turn 3, then the end
	players.active[2] = false;
	EXPECT_EQ( Next(), ( Runs{ { 0, 1 }, { 1, 2 }, { 2, 3 } } ) );
	EXPECT_EQ( Next(), ( Runs{ { 0, 4 }, { 1, 5 } } ) );
	EXPECT_EQ( Next(), ( Runs{ { 0, 6 }, { 1, 7 } } ) );
	EXPECT_EQ( players.removed, std::vector<int32_t>{ 0 } );
	EXPECT_EQ( Next(), ( Runs{ { 1, 8 } } ) );
	EXPECT_EQ( Next(), Runs{} ) << "nothing after the end marker";
}

// A player leaving at a turn: the live game removed it and wrote the marker as that turn began, after the last
// turn's records; the playback removes it there too, after the last turn's steps, not before them.
TEST_F( ReplayTurnsTest, AMarkerAfterATurnsLastRecordRemovesThePlayerAsTheNextTurnBegins ) {
	Play( { Turn( 0, 1 ), Turn( 1, 2 ), Marker( { 100, 2, 1 } ), // turn 0, then slot 1 leaves at turn 1
			Turn( 0, 3 ), Turn( 0, 4 ) } );
	EXPECT_EQ( Next(), ( Runs{ { 0, 1 }, { 1, 2 } } ) );
	EXPECT_TRUE( players.removed.empty() ) << "turn 0's steps still see slot 1";
	EXPECT_EQ( Next(), ( Runs{ { 0, 3 } } ) );
	EXPECT_EQ( players.removed, std::vector<int32_t>{ 1 } );
	EXPECT_EQ( Next(), ( Runs{ { 0, 4 } } ) );
}

// A marker after a turn's last record, by the slot it names: an active human player above the last sender still
// owed its record in that turn, so the live game dropped it as that message was read (out of step), before the
// turn's steps; a slot that had its record, a computer player and an inactive slot leave as the next turn begins.
TEST_F( ReplayTurnsTest, AMarkerAfterATurnsLastRecordRemovesADroppedLastSenderWithThatTurn ) {
	struct Case {
		int32_t		slot;
		bool		active, computer;
		bool		withTheTurn;
		const char *what;
	};
	const Case cases[] = {
		{ 2, true, false, true, "the turn's last sender, dropped as its message was read" },
		{ 1, true, false, false, "a sender whose record the turn held" },
		{ 2, true, true, false, "a computer player (it sends no messages)" },
		{ 3, false, false, false, "an inactive slot" },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.what );
		g_ReplayFile.Finish();
		players = Players();
		players.active[c.slot] = c.active;
		players.computer[c.slot] = c.computer;
		Play( { Turn( 0, 1 ), Turn( 1, 2 ), Marker( { 100, 2, static_cast<uint32_t>( c.slot ) } ), // turn 0
				Turn( 0, 3 ), Turn( 1, 4 ), Turn( 0, 5 ) } );
		EXPECT_EQ( Next(), ( Runs{ { 0, 1 }, { 1, 2 } } ) );
		EXPECT_EQ( players.removed, c.withTheTurn ? std::vector<int32_t>{ c.slot } : std::vector<int32_t>{} );
		EXPECT_EQ( Next(), ( Runs{ { 0, 3 }, { 1, 4 } } ) );
		EXPECT_EQ( players.removed, std::vector<int32_t>{ c.slot } ) << "removed once, by the second turn";
		EXPECT_EQ( Next(), ( Runs{ { 0, 5 } } ) );
	}
}

// {100, 1} is a marker, not a turn; a short player-left marker or one naming slot 10 removes nobody; a record naming
// sender 10 ends the playback.
TEST_F( ReplayTurnsTest, BadMarkersAreSkippedAndASenderOutsideTheSlotsEndsThePlayback ) {
	Play( { Turn( 0, 1 ), Marker( { 100, 1 } ), Marker( { 100, 2 } ), Marker( { 100, 2, 10 } ), Marker( { 100, 7, 1 } ), Turn( 1, 2 ),
			Turn( 0, 3 ), Turn( 10, 4 ), Turn( 1, 5 ), Turn( 0, 6 ) } );
	EXPECT_EQ( Next(), ( Runs{ { 0, 1 }, { 1, 2 } } ) );
	EXPECT_TRUE( players.removed.empty() );
	EXPECT_EQ( Next(), ( Runs{ { 0, 3 } } ) );
	EXPECT_EQ( Next(), Runs{} );
}

} // namespace
