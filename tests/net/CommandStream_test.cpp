/*
 * Tests the path of a command from the queue through the network session to an executor, and the
 * sync records that show when two machines have drifted apart. Some tests build turn messages byte
 * by byte and hand them to the decoder, which must run good commands in order and drop the sender
 * at the first bad one. Others write through the queue until it flushes, or pump the loopback
 * connection and process the turns. Records, queue, session and set-up are shared globals, so the
 * state left by one test has to be reset before another relies on it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/GameSetup.h"
#include "app/TurnController.h"
#include "base/Q_BitArray.h"
#include "net/CommandBytes.h"
#include "net/GameCommandDecoder.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "net/Q_SyncRecord.h"

namespace {

TEST( SyncRecordTest, GrowthCrcAndSlotReuse ) {
	ResetSyncRecords();
	Q_SyncRecord  record;
	const uint8_t one = 7;
	record.Append( &one, 1 );
	// The first byte allocates 32, and the loop below fills them exactly. The 40-byte append then
	// needs 32 + 40 = 72, more than the doubled 64, and gets just that.
	EXPECT_EQ( record.GetCapacity(), 32u );
	const uint8_t more[40] = {};
	for ( int i = 0; i < 31; i++ ) {
		record.Append( &one, 1 );
	}
	record.Append( more, 40 );
	EXPECT_EQ( record.GetCapacity(), 72u ) << "the needed size beats twice the capacity";
	EXPECT_EQ( record.GetSize(), 72u );

	BeginSyncTurn( 5 );
	const uint8_t zeros[4] = {};
	AppendSyncData( zeros, 4 );
	// This is the standard CRC-32 of four zero bytes. The decoder tests below use it as the CRC
	// that a peer in step would send.
	EXPECT_EQ( GetSyncCrc( 5 ), 0x2144DF1Cu );
	Q_SyncRecord *current = g_CurrentSyncRecord;
	BeginSyncTurn( 5 );
	EXPECT_EQ( g_CurrentSyncRecord, current ) << "the record of the current turn is reused";
	EXPECT_EQ( current->GetSize(), 0u );
	ReleaseSyncTurn( 77 );
	EXPECT_EQ( FindSyncRecord( 5 ), current ) << "releasing a turn without a record changes nothing";
	ReleaseSyncTurn( 5 );
	EXPECT_EQ( FindSyncRecord( 5 ), nullptr );
}

TEST( SyncRecordTest, NoFreeSlotStopsCheckingForTheGame ) {
	ResetSyncRecords();
	// Takes every slot, one turn each. Turn 10 below has to be a new turn, so the test relies on
	// the table holding ten records at most.
	for ( int32_t turn = 0; turn < NUM_SYNC_RECORDS; turn++ ) {
		BeginSyncTurn( turn );
		ASSERT_NE( FindSyncRecord( turn ), nullptr );
	}
	BeginSyncTurn( 10 );
	// Running out of slots does not push out an old turn. Checking goes off and the kept records
	// go with it, so the turns read as no record and CRC 0.
	EXPECT_FALSE( IsSyncChecking() );
	for ( int32_t turn = 0; turn <= 10; turn++ ) {
		EXPECT_EQ( FindSyncRecord( turn ), nullptr );
		EXPECT_EQ( GetSyncCrc( turn ), 0u );
	}
	BeginSyncTurn( 11 );
	EXPECT_EQ( g_CurrentSyncRecord, nullptr ) << "checking stays off";
	ResetSyncRecords();
	EXPECT_TRUE( IsSyncChecking() );
}

// An executor that logs the ids it runs and can fail one of them.
class LoggingExecutor : public GameCommandExecutor {
public:
	std::vector<uint32_t> ids;
	// The default matches no command, as the decoder refuses ids above 70, so nothing fails until
	// a test sets an id here.
	uint32_t			  failing = 0xFFFFu;
	bool				  Execute( int32_t, uint32_t id, const uint8_t *, uint32_t ) override {
		 // The id is logged before the result is worked out, so a command that fails is in the
		 // list too.
		 ids.push_back( id );
		 return id != failing;
	}
	bool ExecuteUnitSet( int32_t, uint32_t id, const uint8_t *, uint32_t, const GameCommandUnitSet & ) override {
		ids.push_back( id );
		return id != failing;
	}
};

class DecoderTest : public ::testing::Test {
protected:
	LoggingExecutor executor;

	void SetUp() override {
		g_GameSetup.Reset();
		ASSERT_TRUE( g_NetworkSession.Start() );
		g_NetworkSession.SetExecutor( &executor );
		g_GameCommandQueue.SetSenderSlot( 0 );
	}
	void TearDown() override {
		g_NetworkSession.SetExecutor( nullptr );
		g_NetworkSession.Shutdown();
		g_GameSetup.Reset();
	}
	// A turn message of turn 3 from slot 0 around the command bytes.
	static std::vector<uint8_t> Message( const std::vector<uint8_t> &commands, uint32_t crc = 0 ) {
		// Type at offset 0, turn at 8, commands from 16, CRC in the last four bytes. Turn 3 has no
		// turn five back, so the CRC of such a message is not compared.
		std::vector<uint8_t> m( 16 + commands.size() + 4 );
		PutLE32( m.data(), 99 );
		PutLE32( m.data() + 8, 3 );
		std::copy( commands.begin(), commands.end(), m.begin() + 16 );
		PutLE32( m.data() + 16 + commands.size(), crc );
		return m;
	}
	// The size includes the 2-byte word and must be at least 2. It is not checked against the size
	// table, which lets a test build commands that are cut short.
	static std::vector<uint8_t> Command( uint16_t word, uint32_t size ) {
		std::vector<uint8_t> c( size );
		PutLE16( c.data(), word );
		return c;
	}
	static std::vector<uint8_t> Join( std::initializer_list<std::vector<uint8_t>> parts ) {
		std::vector<uint8_t> all;
		for ( const auto &p : parts ) {
			all.insert( all.end(), p.begin(), p.end() );
		}
		return all;
	}
	bool Decode( const std::vector<uint8_t> &message ) {
		uint32_t crc = 0;
		return DecodeTurnMessage( message.data(), static_cast<uint32_t>( message.size() ), crc );
	}
};

TEST_F( DecoderTest, MalformedStreamsAreRejectedAndTheSenderDropped ) {
	// 8 bytes of command header, then 8 of set header with the bit count in its second half, at
	// offset 12. None of the set's words follow.
	std::vector<uint8_t> unitSetTooLong = Command( CMD_SELECT_UNIT_SET, 8 + 8 );
	PutLE32( unitSetTooLong.data() + 12, 1000 ); // 1000 bits need 128 bytes of words
	std::vector<uint8_t> unitSetHuge = Command( CMD_SELECT_UNIT_SET, 8 + 8 );
	// Rounding this count up to words in 32 bits would wrap: 0xFFFFFFFF + 31 gives 30, so 0 words,
	// and the set would seem to fit.
	PutLE32( unitSetHuge.data() + 12, 0xFFFFFFFFu );
	const struct {
		const char			 *what;
		std::vector<uint8_t>  message;
		std::vector<uint32_t> ran;
	} cases[] = {
		{ "id 27 names no command", Message( Join( { Command( 3, 2 ), Command( 27, 4 ) } ) ), { 3 } },
		{ "id above 70", Message( Command( 71, 2 ) ), {} },
		{ "command 3 word with one byte left", Message( Join( { Command( 0, 6 ), { 3 } } ) ), { 0 } },
		{ "command longer than the rest", Message( Join( { Command( 3, 2 ), Command( 16, 10 ) } ) ), { 3 } },
		{ "unit set beyond the message", Message( unitSetTooLong ), {} },
		{ "unit set of 2^32 - 1 bits", Message( unitSetHuge ), {} },
		{ "unit-set header without the set", Message( Command( CMD_SELECT_UNIT_SET, 8 ) ), {} },
		{ "shorter than a message", std::vector<uint8_t>( 19, 0 ), {} },
	};
	for ( const auto &c : cases ) {
		SCOPED_TRACE( c.what );
		// The case before ended in a drop, so each case starts the session again and names its
		// sender anew.
		ASSERT_TRUE( g_NetworkSession.Start() );
		g_GameCommandQueue.SetSenderSlot( 0 );
		executor.ids.clear();
		EXPECT_FALSE( Decode( c.message ) );
		EXPECT_EQ( executor.ids, c.ran ) << "commands before the fault stay executed";
		EXPECT_EQ( g_NetworkSession.GetLastDropSlot(), 0 ) << "the sender is dropped";
		EXPECT_EQ( g_NetworkSession.GetLastDropReason(), NetworkSession::DROP_BAD_STREAM );
	}
}

TEST_F( DecoderTest, WellFormedStreamsRunInOrder ) {
	// 20 bits take one word, hence the last 4 bytes. The first value of the set header stays zero
	// and the stream still decodes, so the length is taken from the bit count.
	std::vector<uint8_t> unitSet = Command( CMD_SELECT_UNIT_SET, 8 + 8 + 4 );
	PutLE32( unitSet.data() + 12, 20 );
	EXPECT_TRUE( Decode( Message( Join( { Command( 0x8009, 30 ), Command( 39, 14 ), unitSet, Command( 70, 6 ) } ) ) ) );
	EXPECT_EQ( executor.ids, ( std::vector<uint32_t>{ 9, 39, 1, 70 } ) ) << "0x8009 is command 9";
	EXPECT_TRUE( Decode( Message( {}, 1234 ) ) ) << "an empty command part";
	EXPECT_EQ( GameCommandDecoder( Message( {}, 1234 ).data(), 20 ), 1234u );
	executor.failing = 22;
	EXPECT_FALSE( Decode( Message( Command( 22, 8 ) ) ) ) << "an executor's failure rejects the stream";
}

TEST_F( DecoderTest, OtherPlayersMessagesAreCheckedAgainstTheSealedRecordFiveTurnsBack ) {
	g_GameSetup.sessionMode = 1;
	ResetSyncRecords();
	BeginSyncTurn( 3 );
	const uint8_t zeros[4] = {};
	AppendSyncData( zeros, 4 );
	BeginSyncTurn( 8 ); // seals turn 3
	// A message of turn 8 carries the sender's CRC for turn 8 - 5 = 3.
	auto turn8 = []( uint32_t crc ) {
		std::vector<uint8_t> m = Message( {}, crc );
		PutLE32( m.data() + 8, 8 );
		return m;
	};
	g_GameCommandQueue.SetSenderSlot( 1 );
	// Raised before a matching CRC arrives, to show that a match does not lower it, while Start
	// does. Start has to leave the sync records alone, since the mismatch after it is found
	// against the same record of turn 3.
	g_NetworkSession.SetOutOfStep();
	EXPECT_TRUE( Decode( turn8( 0x2144DF1Cu ) ) );
	EXPECT_TRUE( g_NetworkSession.IsOutOfStep() ) << "the flag is the caller's to clear";
	ASSERT_TRUE( g_NetworkSession.Start() );
	EXPECT_FALSE( g_NetworkSession.IsOutOfStep() );
	EXPECT_TRUE( Decode( turn8( 0x12345678u ) ) );
	EXPECT_TRUE( g_NetworkSession.IsOutOfStep() );
	ASSERT_TRUE( g_NetworkSession.Start() );
	EXPECT_TRUE( Decode( turn8( 0 ) ) );
	EXPECT_FALSE( g_NetworkSession.IsOutOfStep() ) << "0: the sender had no sealed record to send";
	EXPECT_TRUE( Decode( Message( {}, 0x12345678u ) ) );
	EXPECT_FALSE( g_NetworkSession.IsOutOfStep() ) << "turn 3 has nothing five turns back";
	g_GameCommandQueue.SetSenderSlot( 0 );
	EXPECT_TRUE( Decode( turn8( 0x12345678u ) ) );
	EXPECT_FALSE( g_NetworkSession.IsOutOfStep() ) << "the local player's own message is never checked";
	// Turn 3 is begun again, but no later turn seals it. Its CRC can still change, so comparing
	// now could report a drift that is not there.
	ResetSyncRecords();
	BeginSyncTurn( 3 );
	AppendSyncData( zeros, 4 );
	g_GameCommandQueue.SetSenderSlot( 1 );
	EXPECT_TRUE( Decode( turn8( 0x12345678u ) ) );
	EXPECT_FALSE( g_NetworkSession.IsOutOfStep() ) << "a record still being written is not compared";
	ResetSyncRecords();
}

TEST_F( DecoderTest, ATurnBelowZeroNeverMatchesAFreeSyncSlot ) {
	g_GameSetup.sessionMode = 1;
	ResetSyncRecords();
	// One slot is taken and the others are free. A search by plain equality would find a free slot
	// for turn -1 and treat it as a record.
	BeginSyncTurn( 3 );
	g_GameCommandQueue.SetSenderSlot( 1 );
	// Turn -1 (the free-slot marker) with CRC 1, as a peer sent it.
	const std::vector<uint8_t> message = { 0x63, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff,
										   0, 0, 0, 0, 1, 0, 0, 0 };
	EXPECT_TRUE( Decode( message ) );
	EXPECT_FALSE( g_NetworkSession.IsOutOfStep() );
	EXPECT_EQ( FindSyncRecord( -1 ), nullptr );
	EXPECT_EQ( FindSyncRecord( INT32_MIN ), nullptr );
	EXPECT_EQ( GetSyncCrc( -1 ), 0u );
	ReleaseSyncTurn( -1 );
	EXPECT_NE( FindSyncRecord( 3 ), nullptr ) << "the kept record is untouched";
	ResetSyncRecords();
}

TEST_F( DecoderTest, UnitSetsAreRefusedBeyondTheLargestAQueueWrites ) {
	// 320 bits: 8 + 40 = 48 bytes, the largest set; 352 bits: 52 bytes, although the message holds them.
	std::vector<uint8_t> largest = Command( CMD_SELECT_UNIT_SET, 8 + MAX_UNIT_SET_BYTES );
	PutLE32( largest.data() + 12, 320 );
	// Here the set follows the battle gear header, so its bit count lies 4 bytes past that. The 11
	// words are present, and 44 + 8 = 52 bytes are refused for passing the limit of 48, not for
	// missing data.
	std::vector<uint8_t> oversized = Command( CMD_USE_BATTLE_GEAR, GetGameCommandSize( CMD_USE_BATTLE_GEAR ) + 52 );
	PutLE32( oversized.data() + GetGameCommandSize( CMD_USE_BATTLE_GEAR ) + 4, 352 );
	EXPECT_TRUE( Decode( Message( Join( { largest, Command( 3, 2 ) } ) ) ) );
	EXPECT_EQ( executor.ids, ( std::vector<uint32_t>{ 1, 3 } ) );
	executor.ids.clear();
	EXPECT_FALSE( Decode( Message( Join( { Command( 3, 2 ), oversized } ) ) ) );
	EXPECT_EQ( executor.ids, ( std::vector<uint32_t>{ 3 } ) );
	EXPECT_EQ( g_NetworkSession.GetLastDropSlot(), 0 ) << "the sender is dropped";
	EXPECT_EQ( g_NetworkSession.GetLastDropReason(), NetworkSession::DROP_BAD_STREAM );
}

class CommandQueueTest : public ::testing::Test {
protected:
	void SetUp() override {
		g_GameSetup.Reset();
		g_TurnController.Reset(); // game turn 0: every message that is in is decoded
		ASSERT_TRUE( g_NetworkSession.Start() );
	}
	void TearDown() override {
		g_NetworkSession.Shutdown();
	}
	// Number of the last turn sent: NET_TURN_NONE until one leaves, then 0. A flush made by a
	// writer counts as well, which is how the tests notice it.
	uint32_t Sent() { return g_NetworkSession.GetTurnCounter(); }
};

TEST_F( CommandQueueTest, ACommandThatFitsExactlyIsWrittenWithoutAFlush ) {
	for ( int32_t i = 0; i < 8; i++ ) {
		ASSERT_TRUE( g_GameCommandQueue.WriteMoveToLocation( 0, 1.0f, 2.0f, 3.0f, 1.0f ) ); // 32 bytes
	}
	EXPECT_EQ( g_GameCommandQueue.GetRemaining(), 0u );
	EXPECT_EQ( Sent(), NET_TURN_NONE ) << "256 bytes fit";
	ASSERT_TRUE( g_GameCommandQueue.WriteClearUnitSelection() );
	EXPECT_EQ( Sent(), 0u ) << "one more byte sends the buffer as an early turn message";
	EXPECT_EQ( g_GameCommandQueue.GetUsed(), 2u );
}

TEST_F( CommandQueueTest, UnitSetsFlushForTheirLargestSizeAndRefuseOversizedSets ) {
	for ( int32_t i = 0; i < 6; i++ ) {
		ASSERT_TRUE( g_GameCommandQueue.WriteMoveToLocation( 0, 0.0f, 0.0f, 0.0f, 1.0f ) );
	}
	ASSERT_EQ( g_GameCommandQueue.GetRemaining(), 64u );
	// Three units take 8 + 8 + 4 = 20 bytes, but the writer asks for room for the largest set, 8 +
	// 48 = 56. The first call finds 64 and leaves 44, so the second one flushes although its 20
	// bytes would fit.
	Q_BitArray small;
	small.Create( 3 );
	ASSERT_TRUE( g_GameCommandQueue.WriteSelectUnitSet( 0, 5, small ) );
	EXPECT_EQ( Sent(), NET_TURN_NONE ) << "8 + 48 fit in 64";
	ASSERT_TRUE( g_GameCommandQueue.WriteSelectUnitSet( 0, 5, small ) );
	EXPECT_EQ( Sent(), 0u ) << "48 remain, below 8 + 48, although this set needs 12";
	EXPECT_EQ( g_GameCommandQueue.GetUsed(), 6u + 12u + 2u - 2u + 2u );

	Q_BitArray large;
	large.Create( 321 );
	const uint32_t used = g_GameCommandQueue.GetUsed();
	EXPECT_FALSE( g_GameCommandQueue.WriteSelectUnitSet( 0, 5, large ) ) << "321 units need more than 48 bytes";
	EXPECT_EQ( g_GameCommandQueue.GetUsed(), used ) << "nothing is written";
	large.Create( 320 );
	EXPECT_TRUE( g_GameCommandQueue.WriteSelectUnitSet( 0, 5, large ) );
}

TEST_F( CommandQueueTest, LocalSessionDeliversEveryTurnThroughTheLoopback ) {
	LoggingExecutor executor;
	g_NetworkSession.SetExecutor( &executor );
	// Turn 0 goes out empty and turn 1 with one command, so the first processed turn runs nothing
	// and the second runs command 3.
	ASSERT_TRUE( g_NetworkSession.SendTurn() );
	g_GameCommandQueue.WriteClearUnitSelection();
	ASSERT_TRUE( g_NetworkSession.SendTurn() );
	EXPECT_EQ( g_NetworkSession.GetTurnLag(), 0 ) << "nobody else to wait for";
	EXPECT_FALSE( g_NetworkSession.ProcessTurn() ) << "the loopback connection delivers when pumped";
	g_NetworkSession.Pump();
	ASSERT_TRUE( g_NetworkSession.ProcessTurn() );
	EXPECT_TRUE( executor.ids.empty() ) << "an empty command part";
	ASSERT_TRUE( g_NetworkSession.ProcessTurn() );
	EXPECT_EQ( executor.ids, std::vector<uint32_t>{ 3 } );
	EXPECT_FALSE( g_NetworkSession.ProcessTurn() ) << "turn 2 was not sent";
	EXPECT_EQ( g_GameCommandQueue.GetSenderSlot(), -1 );
	// The executor is a local of this test, so the session has to let go of it before it is
	// destroyed.
	g_NetworkSession.SetExecutor( nullptr );
	g_NetworkSession.Shutdown();
	EXPECT_EQ( g_NetworkSession.GetTurnLag(), 1 ) << "no players";
}

} // namespace

namespace {

TEST( LoopbackTest, AMessageOverThePeersMaximumIsRefusedWholeAndTheTurnStays ) {
	g_GameSetup.Reset();
	g_TurnController.Reset();
	ASSERT_TRUE( g_NetworkSession.Start() );
	Q_NetPeer			&peer = g_NetworkSession.GetPeer();
	// One byte over the maximum. The refusal must come before a turn number is used up, or the
	// sequence would have a number without a message.
	std::vector<uint8_t> huge( NetworkSession::MAX_PEER_MESSAGE + 1, 0 );
	PutLE32( huge.data(), 99 );
	Q_BufferChain chain;
	chain.PushPiece( huge.data(), static_cast<uint32_t>( huge.size() ) );
	EXPECT_FALSE( peer.SendToAll( chain ) );
	EXPECT_EQ( peer.GetSendTurn(), NET_TURN_NONE ) << "nothing was numbered";
	for ( int32_t i = 0; i < 8; i++ ) {
		ASSERT_TRUE( g_GameCommandQueue.WriteMoveToLocation( 0, 1.0f, 2.0f, 3.0f, 1.0f ) ); // a full queue
	}
	// A full queue makes a message of 16 + 256 + 4 = 276 bytes.
	ASSERT_TRUE( g_NetworkSession.SendTurn() ) << "the largest turn message the queue writes fits";
	g_NetworkSession.Pump();
	EXPECT_TRUE( g_NetworkSession.ProcessTurn() );
	EXPECT_EQ( g_NetworkSession.GetLastDropSlot(), -1 );
	EXPECT_EQ( g_NetworkSession.GetCurrentTurn(), 1u );
	g_NetworkSession.Shutdown();
	EXPECT_FALSE( g_NetworkSession.IsRunning() );
	EXPECT_EQ( peer.GetState(), NPS_CLOSED );
}

TEST( LoopbackTest, TurnNumbersWrapPastNone ) {
	// The value between 0xFFFFFFFE and 0 is skipped, as it means that there is no turn. Stepping
	// on from NET_TURN_NONE gives 0 too, which makes 0 the first turn of a session.
	EXPECT_EQ( NextNetTurn( 0xFFFFFFFEu ), 0u );
	EXPECT_EQ( NextNetTurn( NET_TURN_NONE ), 0u );
	EXPECT_EQ( NextNetTurn( 41u ), 42u );
}

} // namespace
