#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/GameInitialize.h"
#include "app/GameSetup.h"
#include "app/StateHash.h"
#include "app/TurnController.h"
#include "app/TurnServices.h"
#include "base/Q_TextTable.h"
#include "net/CommandBytes.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "net/Q_SyncRecord.h"
#include "platform/net/VirtualNetwork.h"
#include "platform/win/Clock.h"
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

// A remote machine: its own pool and peer on its own virtual host.
struct RemotePeer {
	Q_PacketPool pool;
	Q_NetPeer	 peer;
	int			 host = -1;
};

// A networked session hosted by the session on 10.0.0.1 of the virtual network, joined by the players 1..3 from
// their own machines, with the game's text table loaded from the sample data's sources.
class OutOfStepTest : public ArchiveFixture {
protected:
	ReportFrontEnd	frontEnd;
	EveryoneActive	players;
	Q_ArchiveHandle archive = nullptr;
	int				sessionHost = -1;
	RemotePeer		remotes[4];

	static void AcceptEveryone( const Q_NetEvent &e, void * ) { g_NetworkSession.GetPeer().AcceptJoin( e.a ); }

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

		ASSERT_TRUE( WinsockStartup() );
		win::UseVirtualClock( 1000000000ll );
		winsock::UseVirtualNetwork( 3 );
		sessionHost = winsock::AddVirtualHost( "session", winsock::inet_addr( "10.0.0.1" ) );
		winsock::SetCurrentVirtualHost( sessionHost );
		g_NetworkSession.SetSocket( NA_UDP, 4000 );
		ASSERT_TRUE( g_NetworkSession.SetMode( 1, true ) );
		g_NetworkSession.SetTurnsActive( true );
		g_NetworkSession.GetPeer().RegisterEventHandler( 16, &AcceptEveryone, nullptr );
		g_NetworkSession.SetPlayers( &players );
		for ( int32_t id = 1; id <= 3; id++ ) {
			RemotePeer		 &r = remotes[id];
			const std::string address = "10.0.0." + std::to_string( id + 1 );
			r.host = winsock::AddVirtualHost( address.c_str(), winsock::inet_addr( address.c_str() ) );
			winsock::SetCurrentVirtualHost( r.host );
			r.pool.Init( 1024, 512, 0 );
			Q_NetPeerSettings settings;
			settings.pool = &r.pool;
			settings.applicationId = 2;
			settings.version = NetworkSession::VERSION;
			settings.maxPlayers = 8;
			settings.maxUserMessage = settings.maxTurnMessage = NetworkSession::MAX_PEER_MESSAGE;
			settings.maxSessionName = settings.maxSessionData = settings.maxPlayerData = NetworkSession::MAX_PEER_MESSAGE;
			settings.transport.maxMessage = NetworkSession::MAX_TRANSPORT_MESSAGE;
			settings.transport.socketKind = NA_UDP;
			settings.transport.port = 4000;
			ASSERT_TRUE( r.peer.Open( settings ) );
			Q_NetJoinParams join;
			join.host.SetFromString( u"10.0.0.1", NA_UDP, 4000 );
			join.sessionId = static_cast<uint32_t>( g_NetworkSession.GetPeer().GetSessionId() );
			ASSERT_TRUE( r.peer.Join( join ) );
			for ( int guard = 0; guard < 400 && r.peer.GetState() != NPS_IN_SESSION; guard++ ) {
				PumpAll();
			}
			ASSERT_EQ( r.peer.GetState(), NPS_IN_SESSION );
			ASSERT_EQ( r.peer.GetLocalPlayer(), id );
		}
		for ( int i = 0; i < 40; i++ ) {
			PumpAll();
		}
		g_TurnController.SetFrontEnd( &frontEnd );
		g_FirstStepPending = 0;
	}
	void TearDown() override {
		g_TurnController.SetFrontEnd( nullptr );
		g_NetworkSession.SetPlayers( nullptr );
		g_NetworkSession.Shutdown();
		g_NetworkSession.SetSocket( 0, 0 );
		g_NetworkSession.SetMode( 0, true );
		for ( RemotePeer &r : remotes ) {
			r.peer.Close();
		}
		winsock::UseRealNetwork();
		win::UseRealClock();
		ResetSyncRecords();
		g_GameSetup.Reset();
		ReleaseGameText();
		ShutdownTextTables();
		InitTextTablePool();
		ArchiveFixture::TearDown();
	}

	// Five virtual milliseconds, then every machine's peer runs once.
	void PumpAll() {
		win::AdvanceVirtualClock( 5000000 );
		winsock::SetCurrentVirtualHost( sessionHost );
		g_NetworkSession.Pump();
		for ( RemotePeer &r : remotes ) {
			if ( r.host >= 0 ) {
				winsock::SetCurrentVirtualHost( r.host );
				r.peer.Pump( true );
			}
		}
		winsock::SetCurrentVirtualHost( sessionHost );
	}
	// Player id's machine sends its empty turn message of a turn carrying a CRC.
	// A message naming another turn than the one it travels as stands for a stream numbered apart.
	void Receive( int32_t id, uint32_t turn, uint32_t crc, uint32_t named = NET_TURN_NONE ) {
		Q_NetPeer &peer = remotes[id].peer;
		ASSERT_EQ( NextNetTurn( peer.GetSendTurn() ), turn ) << "player " << id;
		uint8_t m[20] = {};
		PutLE32( m, 99 );
		PutLE32( m + 8, named != NET_TURN_NONE ? named : turn );
		PutLE32( m + 12, static_cast<uint32_t>( id ) );
		PutLE32( m + 16, crc );
		Q_BufferChain chain;
		chain.PushPiece( m, sizeof( m ) );
		winsock::SetCurrentVirtualHost( remotes[id].host );
		ASSERT_TRUE( peer.SendToAll( chain ) );
		winsock::SetCurrentVirtualHost( sessionHost );
	}
	// Runs the machines until the session holds every message of its current turn.
	void Deliver() {
		Q_NetPeer &peer = g_NetworkSession.GetPeer();
		for ( int guard = 0; guard < 2000 && !peer.IsTurnComplete( peer.GetTurn() ); guard++ ) {
			PumpAll();
		}
		ASSERT_TRUE( peer.IsTurnComplete( peer.GetTurn() ) ) << "turn " << peer.GetTurn();
	}
	bool Process() {
		Deliver();
		return g_NetworkSession.ProcessTurn();
	}
	static bool InTurn( int32_t id ) { return g_NetworkSession.GetPeer().IsPlayerInCurrentTurn( id, true ); }
	// Sends the local messages of turns 0..count-1.
	static void SendLocalTurns( uint32_t count ) {
		for ( uint32_t t = 0; t < count; t++ ) {
			ASSERT_TRUE( g_NetworkSession.SendTurn() );
		}
	}
	// What an honest machine sends with turn t: the CRC of its sealed record of t - 5, as this machine has it.
	static uint32_t Honest( uint32_t t ) { return GetSealedSyncCrc( static_cast<int32_t>( t ) - SYNC_RECORD_LAG ); }
	// One turn: the local message, each remote still in play sends crcOf( id, turn ), then the turn is processed.
	template <class F>
	bool PlayTurn( uint32_t turn, F crcOf ) {
		SendLocalTurns( 1 );
		for ( int32_t id = 1; id <= 3; id++ ) {
			if ( InTurn( id ) ) {
				Receive( id, turn, crcOf( id, turn ) );
			}
		}
		return Process();
	}
	void PlayHonestTurns( uint32_t from, uint32_t to ) {
		for ( uint32_t t = from; t < to; t++ ) {
			ASSERT_TRUE( PlayTurn( t, []( int32_t, uint32_t turn ) { return Honest( turn ); } ) );
		}
	}
};

TEST_F( OutOfStepTest, ASenderWhoseRecordDiffersIsDroppedAndReportedByName ) {
	PlayHonestTurns( 0, 6 );
	EXPECT_EQ( g_NetworkSession.GetOutOfStepCount(), 0 );
	EXPECT_TRUE( frontEnd.reports.empty() );

	// the record of a turn begins with its number and the state hash
	const Q_SyncRecord *record = FindSyncRecord( 5 );
	ASSERT_NE( record, nullptr );
	ASSERT_GE( record->GetSize(), 12u );
	EXPECT_EQ( GetLE32( record->GetData() ), 5u );
	const uint64_t hash = g_StateHashRegistry.Compute();
	EXPECT_EQ( GetLE32( record->GetData() + 4 ), static_cast<uint32_t>( hash ) );
	EXPECT_EQ( GetLE32( record->GetData() + 8 ), static_cast<uint32_t>( hash >> 32 ) );
	EXPECT_EQ( FindSyncRecord( 0 ), nullptr ) << "turn 5 compared and released the record of turn 0";

	const uint32_t good = Honest( 6 );
	ASSERT_NE( good, 0u );
	ASSERT_TRUE( PlayTurn( 6, [good]( int32_t id, uint32_t ) { return id == 1 ? ~good : good; } ) );
	EXPECT_EQ( g_NetworkSession.GetOutOfStepCount(), 1 );
	EXPECT_EQ( g_NetworkSession.GetOutOfStepSlot(), 1 );
	EXPECT_EQ( g_NetworkSession.GetLastDropReason(), NetworkSession::DROP_OUT_OF_STEP );
	EXPECT_FALSE( InTurn( 1 ) );
	EXPECT_TRUE( InTurn( 2 ) );
	ASSERT_EQ( frontEnd.reports.size(), 1u ) << "one report per turn";
	EXPECT_EQ( frontEnd.reports[0], u"Alice is out of step with this game and was dropped." );
	EXPECT_EQ( FindSyncRecord( 1 ), nullptr ) << "the compared record is released";

	// the turn's count starts afresh with the next turn, the session's total keeps the report
	PlayHonestTurns( 7, 9 );
	EXPECT_EQ( g_NetworkSession.GetOutOfStepCount(), 0 );
	EXPECT_EQ( g_NetworkSession.GetOutOfStepTotal(), 1 );
}

// A message that names another turn than the one this machine takes it for (its sender's stream and this machine's
// count of it disagree) would run its commands at another step than on the sender's machine: the sender is out of
// step and dropped.
TEST_F( OutOfStepTest, ASenderWhoseMessageNamesAnotherTurnIsDroppedAndReported ) {
	PlayHonestTurns( 0, 6 );
	SendLocalTurns( 1 );
	Receive( 1, 6, Honest( 6 ) );
	Receive( 2, 6, Honest( 6 ), 7 );
	Receive( 3, 6, Honest( 6 ) );
	ASSERT_TRUE( Process() );
	EXPECT_EQ( g_NetworkSession.GetOutOfStepCount(), 1 );
	EXPECT_EQ( g_NetworkSession.GetOutOfStepSlot(), 2 );
	EXPECT_FALSE( InTurn( 2 ) );
	EXPECT_TRUE( InTurn( 1 ) );
	ASSERT_EQ( frontEnd.reports.size(), 1u );
}

TEST_F( OutOfStepTest, SeveralSendersOutOfStepInOneTurnGetTheSharedText ) {
	PlayHonestTurns( 0, 6 );
	const uint32_t good = Honest( 6 );
	ASSERT_TRUE( PlayTurn( 6, [good]( int32_t id, uint32_t ) { return id == 2 ? good : good + static_cast<uint32_t>( id ); } ) );
	EXPECT_EQ( g_NetworkSession.GetOutOfStepCount(), 2 );
	EXPECT_EQ( g_NetworkSession.GetOutOfStepSlot(), 3 );
	ASSERT_EQ( frontEnd.reports.size(), 1u );
	EXPECT_EQ( frontEnd.reports[0], u"Several players are out of step with this game and were dropped." );
}

TEST_F( OutOfStepTest, AReportWaitsForTheGameInterfaceAndTheTurnStillRuns ) {
	PlayHonestTurns( 0, 6 );
	frontEnd.interfaceUp = false;
	const uint32_t good = Honest( 6 );
	EXPECT_TRUE( PlayTurn( 6, [good]( int32_t id, uint32_t ) { return id == 1 ? ~good : good; } ) ) << "the turn counts";
	EXPECT_TRUE( frontEnd.reports.empty() );
	EXPECT_FALSE( InTurn( 1 ) ) << "the player is dropped all the same";
	g_FirstStepPending = 1;
	frontEnd.interfaceUp = true;
	PlayHonestTurns( 7, 8 );
	EXPECT_TRUE( frontEnd.reports.empty() ) << "the first step has not run";
	g_FirstStepPending = 0;
	PlayHonestTurns( 8, 9 );
	ASSERT_EQ( frontEnd.reports.size(), 1u ) << "shown once it can be";
	EXPECT_EQ( frontEnd.reports[0], u"Alice is out of step with this game and was dropped." );
	PlayHonestTurns( 9, 10 );
	EXPECT_EQ( frontEnd.reports.size(), 1u );
}

TEST_F( OutOfStepTest, AMachineNudgedInATurnIsReportedWithinSevenTurns ) {
	// Bram's machine drifts in turn 9: its records from turn 9 on differ; the others stay in step.
	constexpr uint32_t NUDGE = 9;
	uint32_t		   reportedAt = 0;
	for ( uint32_t t = 0; t < 40 && reportedAt == 0; t++ ) {
		ASSERT_TRUE( PlayTurn( t, []( int32_t id, uint32_t turn ) {
			const uint32_t crc = Honest( turn );
			return id == 2 && crc != 0 && turn >= NUDGE + SYNC_RECORD_LAG ? crc ^ 0x40u : crc;
		} ) );
		if ( g_NetworkSession.GetOutOfStepCount() != 0 ) {
			reportedAt = t;
			EXPECT_EQ( g_NetworkSession.GetOutOfStepSlot(), 2 );
		}
	}
	ASSERT_NE( reportedAt, 0u );
	EXPECT_LE( reportedAt, NUDGE + 7 );
	EXPECT_FALSE( InTurn( 2 ) );

	// unnudged, nobody is reported over many turns
	for ( uint32_t t = reportedAt + 1; t < reportedAt + 120; t++ ) {
		ASSERT_TRUE( PlayTurn( t, []( int32_t, uint32_t turn ) { return Honest( turn ); } ) );
		ASSERT_EQ( g_NetworkSession.GetOutOfStepCount(), 0 ) << "turn " << t;
	}
	EXPECT_TRUE( InTurn( 1 ) );
	EXPECT_TRUE( InTurn( 3 ) );
}

TEST_F( OutOfStepTest, ALocalGameComparesNothing ) {
	g_GameSetup.sessionMode = 0;
	SendLocalTurns( 2 );
	for ( uint32_t turn = 0; turn < 2; turn++ ) {
		for ( int32_t id = 1; id <= 3; id++ ) {
			Receive( id, turn, 0x0BADu );
		}
		ASSERT_TRUE( Process() );
	}
	EXPECT_EQ( g_NetworkSession.GetOutOfStepCount(), 0 );
	EXPECT_TRUE( frontEnd.reports.empty() );
}

} // namespace
