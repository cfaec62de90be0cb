/*
 * Checks what a decoded turn message does to the game through the command dispatch, by watching
 * the calls that reach the service hooks. A test writes commands into the global queue,
 * DecodeQueue wraps those bytes as a turn message of a chosen sender, and the decoder hands the
 * commands to the dispatch, which calls the hooks. The hooks do no game work: they append lines to
 * one shared list, so a test compares both the calls and their order. Queue, session, set-up and
 * hooks are globals, so the fixture prepares them before a test and clears them after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "base/Q_BitArray.h"
#include "net/CommandBytes.h"
#include "net/CommandServices.h"
#include "net/GameCommandDecoder.h"
#include "net/GameCommandDispatch.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"

namespace {

// What the dispatch asked of the selection, one line per call.
std::vector<std::string> s_Calls;

void Log( const std::string &line ) {
	s_Calls.push_back( line );
}

class CommandDispatchTest : public ::testing::Test {
protected:
	void SetUp() override {
		s_Calls.clear();
		g_GameSetup.Reset();
		ASSERT_TRUE( g_NetworkSession.Start() );
		g_GameCommandDispatch.Reset();
		g_NetworkSession.SetExecutor( &g_GameCommandDispatch );
		CommandServices &c = g_CommandServices;
		c = CommandServices{};
		c.addPlayerUnit = []( int32_t slot, uint32_t u ) {
			Log( "add " + std::to_string( slot ) + " " + std::to_string( u ) );
			return true;
		};
		c.removePlayerUnit = []( int32_t slot, uint32_t u ) { Log( "remove " + std::to_string( slot ) + " " + std::to_string( u ) ); };
		c.clearPlayerUnits = []( int32_t slot ) { Log( "clear " + std::to_string( slot ) ); };
		// Building 99 plays a handle that does not resolve: the call is still logged, but the
		// false result keeps the dispatch from going on to the rally points.
		c.setPlayerBuilding = []( int32_t slot, uint32_t b ) {
			Log( "building " + std::to_string( slot ) + " " + std::to_string( b ) );
			return b != 99;
		};
		c.showRallyPoints = []( uint32_t b ) { Log( "rally " + std::to_string( b ) ); };
		c.clearPlayerObject = []( int32_t slot ) { Log( "no object " + std::to_string( slot ) ); };
		c.assignControlGroup = []( int32_t slot, int32_t g ) { Log( "assign " + std::to_string( slot ) + " " + std::to_string( g ) ); };
		c.selectControlGroup = []( int32_t slot, int32_t g ) { Log( "recall " + std::to_string( slot ) + " " + std::to_string( g ) ); };
		// Key 7 is the one list this hook knows, and it yields units 100, 101 and 102. The bit
		// data is ignored, so a freshly created set is enough to see units selected.
		c.collectSnapshotUnits = []( int32_t slot, int32_t key, uint32_t bits, const uint8_t *, uint32_t *out, uint32_t capacity ) {
			Log( "snapshot " + std::to_string( slot ) + " " + std::to_string( key ) + " " + std::to_string( bits ) );
			if ( key != 7 ) {
				return 0u; // no list under the key
			}
			for ( uint32_t i = 0; i < 3 && i < capacity; i++ ) {
				out[i] = 100 + i;
			}
			return 3u;
		};
		// Of the three floats only x is logged, cut to an int, so 12.0 reads as 12. Kind 9 returns
		// false, which must fail the whole decode.
		c.runScriptInput = []( int32_t sender, uint8_t kind, int32_t value, float x, float, float ) {
			Log( "script " + std::to_string( sender ) + " " + std::to_string( kind ) + " " + std::to_string( value ) + " " +
				 std::to_string( static_cast<int>( x ) ) );
			return kind != 9;
		};
	}
	void TearDown() override {
		g_CommandServices = CommandServices{};
		g_GameCommandDispatch.Reset();
		g_NetworkSession.SetExecutor( nullptr );
		g_NetworkSession.Shutdown();
		g_GameSetup.Reset();
		g_GameCommandQueue.Reset();
	}
	// Decodes what the queue holds as a turn message of the sender (type 99 unless told).
	bool DecodeQueue( int32_t sender, int32_t type = 99 ) {
		// A 16-byte header, the commands and 4 bytes of CRC: one 6-byte command makes 26 bytes.
		// Only the type is filled in; turn and CRC stay zero.
		std::vector<uint8_t> m( 16 + g_GameCommandQueue.GetUsed() + 4 );
		PutLE32( m.data(), static_cast<uint32_t>( type ) );
		std::copy( g_GameCommandQueue.GetBuffer(), g_GameCommandQueue.GetBuffer() + g_GameCommandQueue.GetUsed(), m.begin() + 16 );
		// The reset must follow the copy, since it empties the buffer the bytes come from. It also
		// leaves the queue ready for the next stream when this one is rejected.
		g_GameCommandQueue.Reset();
		g_GameCommandQueue.SetSenderSlot( sender );
		uint32_t   crc = 0;
		const bool ok = DecodeTurnMessage( m.data(), static_cast<uint32_t>( m.size() ), crc );
		g_GameCommandQueue.SetSenderSlot( -1 );
		return ok;
	}
};

TEST_F( CommandDispatchTest, SelectionCommandsChangeTheSendersSelection ) {
	GameCommandQueue &q = g_GameCommandQueue;
	q.WriteSelectUnit( 5 );
	q.WriteDeselectUnit( 6 );
	q.WriteSelectBuilding( 8 );
	q.WriteSelectBuilding( 99 ); // does not resolve: no rally points
	q.WriteClearObjectSelection();
	q.WriteAssignControlGroup( 3 );
	q.WriteSelectControlGroup( 10 ); // no such group: consumed
	q.WriteClearUnitSelection();
	ASSERT_TRUE( DecodeQueue( 2 ) );
	// Group 10 leaves no line here, and the clear after it shows that the decoder stepped over
	// that command by its right length.
	EXPECT_EQ( s_Calls, ( std::vector<std::string>{ "add 2 5", "remove 2 6", "building 2 8", "rally 8", "building 2 99",
													"no object 2", "assign 2 3", "clear 2" } ) );
}

TEST_F( CommandDispatchTest, AUnitSetChangesOnlyTheSendersOwnSelection ) {
	Q_BitArray set;
	set.Create( 40 );
	g_GameCommandQueue.WriteSelectUnitSet( 4, 7, set ); // another slot than the sender
	g_GameCommandQueue.WriteSelectUnitSet( 2, 8, set ); // no list under key 8
	g_GameCommandQueue.WriteSelectUnitSet( 2, 7, set );
	g_GameCommandQueue.WriteClearUnitSelection();
	ASSERT_TRUE( DecodeQueue( 2 ) ) << "every set is consumed, also when it selects nothing";
	// The set for slot 4 never reaches the snapshot hook, because the slot in the command is
	// compared with the sender first. Key 8 gets as far as the hook and selects nothing. The 40 is
	// the set's bit count.
	EXPECT_EQ( s_Calls, ( std::vector<std::string>{ "snapshot 2 8 40", "snapshot 2 7 40", "add 2 100", "add 2 101", "add 2 102",
													"clear 2" } ) );
}

TEST_F( CommandDispatchTest, StreamsTheDecoderRejectsOrConsumes ) {
	// a message type other than 99
	g_GameCommandQueue.WriteSelectUnit( 5 );
	EXPECT_FALSE( DecodeQueue( 1, 98 ) );
	EXPECT_TRUE( s_Calls.empty() );
	EXPECT_EQ( g_NetworkSession.GetLastDropSlot(), 1 );

	// 39 has no writer and does nothing; 0x8009 is command 9; both are consumed
	uint8_t inert[12] = {};
	// The payload excludes the 2-byte word: 12 bytes make the 14 of command 39, and 28 below make
	// the 30 of command 9.
	ASSERT_TRUE( g_GameCommandQueue.WriteCommand( 39, inert, sizeof( inert ) ) );
	uint8_t place[28] = {};
	ASSERT_TRUE( g_GameCommandQueue.WriteCommand( 0x8009, place, sizeof( place ) ) );
	g_GameCommandQueue.WriteSelectUnit( 5 );
	EXPECT_TRUE( DecodeQueue( 1 ) );
	EXPECT_EQ( s_Calls, std::vector<std::string>{ "add 1 5" } );

	// id 27 names no command: the commands before it ran
	s_Calls.clear();
	g_GameCommandQueue.WriteSelectUnit( 6 );
	ASSERT_TRUE( g_GameCommandQueue.WriteCommand( 27, nullptr, 0 ) );
	EXPECT_FALSE( DecodeQueue( 1 ) );
	EXPECT_EQ( s_Calls, std::vector<std::string>{ "add 1 6" } );
}

TEST_F( CommandDispatchTest, ScriptInputReachesItsHookWhenFinite ) {
	// Without this hook the writer refuses script input, and nothing would reach the decoder.
	g_CommandServices.wantsScriptInput = []( uint8_t ) { return true; };
	g_GameCommandQueue.WriteScriptInput( 3, -4, 12.0f, 1.0f, 1.0f );
	// The writer accepts the NaN and the infinity. They are stopped on the receiving side, where
	// the command is consumed without a hook call and the decode still succeeds.
	g_GameCommandQueue.WriteScriptInput( 3, 1, std::nanf( "" ), 1.0f, 1.0f );
	g_GameCommandQueue.WriteScriptInput( 3, 1, 1.0f, INFINITY, 1.0f );
	ASSERT_TRUE( DecodeQueue( 6 ) );
	EXPECT_EQ( s_Calls, std::vector<std::string>{ "script 6 3 -4 12" } );

	s_Calls.clear();
	g_GameCommandQueue.WriteScriptInput( 9, 0, 1.0f, 1.0f, 1.0f );
	EXPECT_FALSE( DecodeQueue( 6 ) ) << "an input its hook refuses rejects the stream";

	s_Calls.clear();
	g_CommandServices.runScriptInput = nullptr;
	g_GameCommandQueue.WriteScriptInput( 3, -4, 12.0f, 1.0f, 1.0f );
	g_GameCommandQueue.WriteSelectUnit( 1 );
	EXPECT_TRUE( DecodeQueue( 6 ) ) << "without a hook the input is consumed";
	EXPECT_EQ( s_Calls, std::vector<std::string>{ "add 6 1" } );
}

TEST_F( CommandDispatchTest, ModifierWordsAndTheSenderHelper ) {
	const CommandOrderFlags plain = DecodeModifierWord( 0x30 );
	EXPECT_FALSE( plain.first );
	EXPECT_TRUE( plain.second );
	EXPECT_EQ( plain.mode, 1 );
	const CommandOrderFlags queued = DecodeModifierWord( 0x04 | 0x01 );
	EXPECT_TRUE( queued.first );
	EXPECT_FALSE( queued.second );
	EXPECT_EQ( queued.mode, 0 );
	EXPECT_TRUE( ActsForSender( 3, 3 ) );
	EXPECT_FALSE( ActsForSender( 3, 4 ) );
	// Equal slots are not enough: -1 and 10 lie outside the accepted range, so both pairs are
	// refused although they match.
	EXPECT_FALSE( ActsForSender( -1, -1 ) );
	EXPECT_FALSE( ActsForSender( 10, 10 ) );
}

} // namespace
