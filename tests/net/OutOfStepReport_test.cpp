#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/GameInitialize.h"
#include "app/GameSetup.h"
#include "app/TurnController.h"
#include "app/TurnServices.h"
#include "base/Q_TextTable.h"
#include "net/CommandBytes.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "net/Q_SyncRecord.h"
#include "tests/base/archive_fixture.h"
#include "tools/SampleData.h"
#include "qz/SourceDir.h"

namespace {

// A front end whose game interface can be up or down and that keeps every report it is asked to show.
class ReportFrontEnd : public TurnFrontEnd {
public:
	bool						interfaceUp = true;
	std::vector<std::u16string> reports;

	bool IsMenuScreenShowing() override { return false; }
	bool IsInGameMenuOpen() override { return false; }
	void ShowEndScreen( bool ) override {}
	void ShowConsoleText( int32_t ) override {}
	void RefreshMinimap() override {}
	void UpdateInterface( uint32_t ) override {}
	bool IsGameInterfaceUp() override { return interfaceUp; }
	void ShowMessageReport( const Q_String &text ) override { reports.emplace_back( text.GetBuffer() ); }
};

class EveryoneActive : public SessionPlayers {
public:
	bool	IsPlayerActive( int32_t ) override { return true; }
	bool	IsComputerPlayer( int32_t ) override { return false; }
	void	RemovePlayer( int32_t ) override {}
	int32_t GetLocalPlayerSlot() override { return 0; }
};

// A networked session of the local player 0 and remote players 1..3, with the game's text table loaded from the
// sample data's sources.
class OutOfStepTest : public ArchiveFixture {
protected:
	ReportFrontEnd	frontEnd;
	EveryoneActive	players;
	Q_ArchiveHandle archive = nullptr;

	void SetUp() override {
		ArchiveFixture::SetUp();
		std::vector<std::vector<uint8_t>> tables;
		std::string						  error;
		ASSERT_TRUE( BuildSampleTextTables( QZ_SOURCE_DIR "/content/text", tables, error ) ) << error;
		ArchiveWriter writer;
		for ( uint32_t n = 0; n < tables.size(); n++ ) {
			char name[24];
			snprintf( name, sizeof( name ), "Table%02u.tbl", n );
			writer.AddEntry( name, tables[n].data(), tables[n].size() );
		}
		archive = OpenArchive( Write( writer, "Text_Demo.ZAR" ), true );
		ASSERT_NE( archive, nullptr );
		InitTextTablePool();
		InitTextTables( static_cast<uint32_t>( tables.size() ), archive );
		ASSERT_TRUE( AcquireGameText() );

		g_GameSetup.Reset();
		g_GameSetup.sessionMode = 1;
		g_GameSetup.slots[1].playerName = Q_String( "Alice" );
		g_GameSetup.slots[2].playerName = Q_String( "Bram" );
		g_GameSetup.slots[3].playerName = Q_String( "Cora" );
		ResetSyncRecords();
		ASSERT_TRUE( g_NetworkSession.Start() );
		g_NetworkSession.SetPlayers( &players );
		for ( int32_t id = 1; id <= 3; id++ ) {
			ASSERT_TRUE( g_NetworkSession.GetPeer().AddPlayer( id ) );
		}
		g_TurnController.SetFrontEnd( &frontEnd );
		g_FirstStepPending = 0;
	}
	void TearDown() override {
		g_TurnController.SetFrontEnd( nullptr );
		g_NetworkSession.SetPlayers( nullptr );
		g_NetworkSession.Shutdown();
		ResetSyncRecords();
		g_GameSetup.Reset();
		ReleaseGameText();
		ShutdownTextTables();
		InitTextTablePool();
		ArchiveFixture::TearDown();
	}

	// Player id's empty turn message of a turn carrying a CRC.
	static void Receive( int32_t id, uint32_t turn, uint32_t crc ) {
		uint8_t m[20] = {};
		PutLE32( m, 99 );
		PutLE32( m + 8, turn );
		PutLE32( m + 12, static_cast<uint32_t>( id ) );
		PutLE32( m + 16, crc );
		ASSERT_TRUE( g_NetworkSession.GetPeer().ReceiveTurn( id, turn, m, sizeof( m ) ) );
	}
	// Sends the local messages of turns 0..count-1; the record of each turn t >= 1 holds the number t - 1.
	static void SendLocalTurns( uint32_t count ) {
		for ( uint32_t t = 0; t < count; t++ ) {
			ASSERT_TRUE( g_NetworkSession.SendTurn() );
		}
	}
};

TEST_F( OutOfStepTest, ASenderWhoseRecordDiffersIsDroppedAndReportedByName ) {
	SendLocalTurns( 2 );
	const uint32_t good = GetSyncCrc( 1 );
	ASSERT_EQ( good, 0x2144DF1Cu ) << "turn 1's record holds the number 0";
	for ( int32_t id = 1; id <= 3; id++ ) {
		Receive( id, 0, 0x0BADu ); // turn 0 has no record: nothing is compared
	}
	ASSERT_TRUE( g_NetworkSession.ProcessTurn() );
	EXPECT_EQ( g_NetworkSession.GetOutOfStepCount(), 0 );
	EXPECT_TRUE( frontEnd.reports.empty() );

	Receive( 1, 1, 0x0BADu );
	Receive( 2, 1, good );
	Receive( 3, 1, good );
	ASSERT_TRUE( g_NetworkSession.ProcessTurn() );
	EXPECT_EQ( g_NetworkSession.GetOutOfStepCount(), 1 );
	EXPECT_EQ( g_NetworkSession.GetOutOfStepSlot(), 1 );
	EXPECT_EQ( g_NetworkSession.GetPeer().GetLastDropReason(), NetworkSession::DROP_OUT_OF_STEP );
	EXPECT_FALSE( g_NetworkSession.GetPeer().IsPlayerInTurn( 1 ) );
	EXPECT_TRUE( g_NetworkSession.GetPeer().IsPlayerInTurn( 2 ) );
	ASSERT_EQ( frontEnd.reports.size(), 1u ) << "one report per turn";
	EXPECT_EQ( frontEnd.reports[0], u"Alice is out of step with this game and was dropped." );
	EXPECT_EQ( FindSyncRecord( 1 ), nullptr ) << "the processed turn's record is released";
}

TEST_F( OutOfStepTest, SeveralSendersOutOfStepInOneTurnGetTheSharedText ) {
	SendLocalTurns( 1 );
	const uint32_t good = GetSyncCrc( 0 );
	ASSERT_EQ( good, 0u );
	SendLocalTurns( 1 );
	for ( int32_t id = 1; id <= 3; id++ ) {
		Receive( id, 0, 0 );
	}
	ASSERT_TRUE( g_NetworkSession.ProcessTurn() );
	Receive( 1, 1, 1 );
	Receive( 2, 1, GetSyncCrc( 1 ) );
	Receive( 3, 1, 3 );
	ASSERT_TRUE( g_NetworkSession.ProcessTurn() );
	EXPECT_EQ( g_NetworkSession.GetOutOfStepCount(), 2 );
	EXPECT_EQ( g_NetworkSession.GetOutOfStepSlot(), 3 );
	ASSERT_EQ( frontEnd.reports.size(), 1u );
	EXPECT_EQ( frontEnd.reports[0], u"Several players are out of step with this game and were dropped." );
}

TEST_F( OutOfStepTest, NoReportBeforeTheGameInterfaceIsUpAndTheFirstStepHasRun ) {
	const struct {
		bool	interfaceUp;
		uint8_t firstStepPending;
	} cases[] = { { false, 0 }, { true, 1 } };
	SendLocalTurns( 3 );
	uint32_t turn = 0;
	for ( int32_t id = 1; id <= 3; id++ ) {
		Receive( id, turn, 0 );
	}
	ASSERT_TRUE( g_NetworkSession.ProcessTurn() );
	int32_t culprit = 1;
	for ( const auto &c : cases ) {
		SCOPED_TRACE( c.firstStepPending );
		turn++;
		frontEnd.interfaceUp = c.interfaceUp;
		g_FirstStepPending = c.firstStepPending;
		const uint32_t good = GetSyncCrc( turn );
		for ( int32_t id = culprit; id <= 3; id++ ) {
			Receive( id, turn, id == culprit ? ~good : good );
		}
		EXPECT_FALSE( g_NetworkSession.ProcessTurn() ) << "the turn is not counted";
		EXPECT_TRUE( frontEnd.reports.empty() );
		EXPECT_FALSE( g_NetworkSession.GetPeer().IsPlayerInTurn( culprit ) ) << "the player is dropped all the same";
		culprit++;
	}
	g_FirstStepPending = 0;
}

TEST_F( OutOfStepTest, ALocalGameComparesNothing ) {
	g_GameSetup.sessionMode = 0;
	SendLocalTurns( 2 );
	for ( uint32_t turn = 0; turn < 2; turn++ ) {
		for ( int32_t id = 1; id <= 3; id++ ) {
			Receive( id, turn, 0x0BADu );
		}
		ASSERT_TRUE( g_NetworkSession.ProcessTurn() );
	}
	EXPECT_EQ( g_NetworkSession.GetOutOfStepCount(), 0 );
	EXPECT_TRUE( frontEnd.reports.empty() );
}

} // namespace
