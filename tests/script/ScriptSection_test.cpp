/*
 * Saves the scripts' section to a file, reads the bytes back, edits them and loads them into a
 * reset game, to pin down the layout and how damage is refused. Loading restores state into a
 * script that is already loaded, so LoadSection resets the manager and scheduler, loads the
 * library without Setup and only then reads the section. Markers hold their own byte position, so
 * an edit that shifts them must stamp them again. The input latches travel in a separate
 * continuation entry with its own checks.
 */
#include "tests/script/ScriptRuntimeFixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <iterator>

#include "app/SavedClassVersions.h"
#include "app/StateHash.h"
#include "base/Q_File.h"
#include "script/ScriptEvent.h"

namespace {

using Bytes = std::vector<uint8_t>;

class ScriptSectionTest : public ScriptRuntimeTest {
protected:
	void SetUp() override {
		ScriptRuntimeTest::SetUp();
		// The process id keeps test programs running side by side from sharing a file. The path is
		// relative, so the file lands in the folder the base SetUp changed to.
		std::snprintf( path, sizeof( path ), "script_section_%d.bin", static_cast<int>( getpid() ) );
	}
	void TearDown() override {
		// Removed before the base TearDown, which changes the directory the relative path depends
		// on.
		std::remove( path );
		ScriptRuntimeTest::TearDown();
	}

	Bytes SaveSection() {
		Q_File file;
		EXPECT_TRUE( file.OpenWrite( Name( path ) ) );
		EXPECT_TRUE( g_ScriptManager.Save( file ) );
		// Closed before the read below, so that everything written has reached the file.
		EXPECT_TRUE( file.Close() );
		std::ifstream in( path, std::ios::binary );
		return Bytes( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
	}

	// Loads the bytes into a fresh game with the library loaded again without Setup.
	bool LoadSection( const Bytes &bytes, uint32_t version ) {
		// Clears both the manager and the scheduler, so that anything a test finds afterwards came
		// from the bytes and not from the earlier game.
		g_ScriptManager.Reset();
		g_ScriptThreadScheduler.ResetForNewGame();
		if ( Load( "TestWait", false ) == nullptr ) {
			return false;
		}
		Q_File file;
		if ( !file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) ) {
			return false;
		}
		return g_ScriptManager.Load( file, version );
	}

	static void PutU32( Bytes &b, size_t at, uint32_t v ) {
		for ( int i = 0; i < 4; i++ ) {
			// Least significant byte first, whatever the host: 0x10002 is stored as 02 00 01 00.
			b[at + i] = static_cast<uint8_t>( v >> ( 8 * i ) );
		}
	}

	// A marker holds its own position: one moved by an edit is written again.
	static void Restamp( Bytes &b, size_t at ) {
		PutU32( b, at, static_cast<uint32_t>( at ) );
		PutU32( b, at + 4, 0 );
	}

	char path[64] = {};
};

TEST_F( ScriptSectionTest, RoundTripKeepsEventsNamesCountdownAndQueuedCalls ) {
	BattleScriptInterface *s = Load( "TestWait", false );
	ASSERT_NE( s, nullptr );
	s->RegisterCountdownGameTimer( 1, 0.0f );
	s->RegisterCountdownGameTimer( 7, 0.0f ); // deferred behind the blocked handler
	StepGame();
	ASSERT_EQ( g_ScriptThreadScheduler.GetDeferredCount(), 1u );
	// Copied by value, because the reset in LoadSection empties the queue this pointer leads into.
	const ScriptThreadScheduler::DeferredCall queued = *g_ScriptThreadScheduler.GetDeferredCall( 0 );
	s->RegisterCountdownGameTimer( 11, 30.0f );
	s->RegisterCountdownGameTimer( 12, 40.0f );
	s->SetScriptStatus( 42 );
	s->EnableScriptEventType( BSE_UNIT_KILLED, false );
	g_ScriptManager.RegisterScriptName( Name( "HALL_1" ), 0x10002 );
	g_ScriptManager.StartCountdown( 5000, Name( "Wave" ) );
	const Bytes v3 = SaveSection();
	ASSERT_TRUE( Logged( "save" ) );

	ASSERT_TRUE( LoadSection( v3, 3 ) );
	BattleScriptInterface *loaded = g_ScriptManager.GetScriptByIndex( 0 );
	ASSERT_NE( loaded, nullptr );
	EXPECT_EQ( loaded->GetScriptStatus(), 42 );
	// Only timers 11 and 12 are left: the records of 1 and 7 were used up when they came due, and
	// 7 lives on as the queued call.
	ASSERT_EQ( loaded->GetEvents().size(), 2u );
	EXPECT_EQ( loaded->GetEvents()[0]->GetType(), static_cast<uint32_t>( BSE_COUNTDOWN_GAME_TIMER ) );
	ASSERT_EQ( g_ScriptThreadScheduler.GetDeferredCount(), 1u );
	// the queued call comes back whole: its script, its kind and both argument words
	const ScriptThreadScheduler::DeferredCall *back = g_ScriptThreadScheduler.GetDeferredCall( 0 );
	EXPECT_EQ( back->iface, loaded );
	EXPECT_EQ( back->kind, queued.kind );
	EXPECT_EQ( back->a, queued.a );
	EXPECT_EQ( back->b, queued.b );
	// and the save holds them in order after the count and the script's index
	for ( const auto &[at, word] : { std::pair{ 8u, queued.kind }, std::pair{ 12u, queued.a }, std::pair{ 16u, queued.b } } ) {
		EXPECT_EQ( static_cast<uint32_t>( v3[at] | v3[at + 1] << 8 | v3[at + 2] << 16 | static_cast<uint32_t>( v3[at + 3] ) << 24 ), word ) << at;
	}
	EXPECT_FALSE( g_ScriptManager.IsEventTypeEnabled( BSE_UNIT_KILLED ) );
	uint32_t handle = 0;
	g_ScriptManager.GetScriptObjectID( Name( "HALL_1" ), handle );
	EXPECT_EQ( handle, 0x10002u );
	EXPECT_EQ( g_ScriptManager.GetCountdownState(), ScriptManager::COUNTDOWN_RUNNING );
	EXPECT_STREQ( g_ScriptManager.GetCountdownText().GetNarrow(), "Wave" );
	EXPECT_TRUE( Logged( "load" ) );

	// version 2: no boundary word; version 1: an old pair block after the queued calls
	Bytes v2( v3.begin(), v3.end() - 4 );
	EXPECT_TRUE( LoadSection( v2, 2 ) );
	// The queue takes 20 bytes here: a count of 4 and one call of 16. The old pair block goes
	// right after it, 12 bytes holding a count of 1 and two words.
	Bytes		  v1( v2.begin(), v2.begin() + 4 + 16 );
	const uint8_t pairs[12] = { 1, 0, 0, 0, 9, 9, 9, 9, 8, 8, 8, 8 };
	v1.insert( v1.end(), pairs, pairs + 12 );
	v1.insert( v1.end(), v2.begin() + 4 + 16, v2.end() );
	// The insert moves both markers up by 12, the first from 20 to 32 and the second, after the 8
	// byte marker and a 4 byte word, from 32 to 44.
	Restamp( v1, 4 + 16 + 12 );
	Restamp( v1, 4 + 16 + 12 + 8 + 4 );
	EXPECT_TRUE( LoadSection( v1, 1 ) );
	EXPECT_EQ( g_ScriptManager.GetScriptByIndex( 0 )->GetEvents().size(), 2u );
	// Version 3 expects a marker holding 20 at byte 20 but finds the pair count 1 there.
	EXPECT_FALSE( LoadSection( v1, 3 ) ) << "the pair block read as the interface's marker";
}

TEST_F( ScriptSectionTest, DamagedSectionsFail ) {
	BattleScriptInterface *s = Load( "TestWait", false );
	ASSERT_NE( s, nullptr );
	s->RegisterCountdownGameTimer( 11, 30.0f );
	const Bytes good = SaveSection();
	// The untouched bytes must load first, so that each failure below is due to its edit alone.
	ASSERT_TRUE( LoadSection( good, 3 ) );

	// layout: u32 queued 0, marker 8, the script's word 4, marker 8, paused 1, status 4, two counts 8,
	// event count 4, then the event record: version, kind, size
	const size_t record = 4 + 8 + 4 + 8 + 1 + 4 + 8 + 4;
	struct Case {
		const char *what;
		size_t		at;
		uint32_t	value;
	};
	// The two size cases isolate one rule each: 28 is a whole number of words but over the limit,
	// 6 is under the limit but no multiple of 4.
	const Case cases[] = {
		{ "a record of version 2", record, 2 },
		{ "a block above 24 bytes", record + 8, 28 },
		{ "a block not of whole words", record + 8, 6 },
		{ "a marker that does not match", 4 + 8 + 4, 1 },
		{ "a queued-call count beyond the data", 0, 1000000 },
		{ "a waypoint count beyond the data", 4 + 8 + 4 + 8 + 1 + 4, 0x10000000 },
	};
	for ( const Case &c : cases ) {
		Bytes bad = good;
		PutU32( bad, c.at, c.value );
		EXPECT_FALSE( LoadSection( bad, 3 ) ) << c.what;
	}
	// Each length from 0 up in steps of 7 is short of the full section, so no cut may pass as
	// complete.
	for ( size_t cut = 0; cut < good.size(); cut += 7 ) {
		EXPECT_FALSE( LoadSection( Bytes( good.begin(), good.begin() + static_cast<std::ptrdiff_t>( cut ) ), 3 ) ) << cut;
	}
}

// The skip flags, keys and input latches the section leaves out come back through their continuation entry, and
// with them the step hash; a damaged entry changes nothing.
TEST_F( ScriptSectionTest, TheInputLatchesContinueThroughTheirEntry ) {
	ASSERT_NE( Load( "TestWait", false ), nullptr );
	auto hash = [] {
		StateHash h;
		g_ScriptManager.AddToStateHash( h );
		return h.Get();
	};
	auto save = [&] {
		Q_File out;
		EXPECT_TRUE( out.OpenWrite( Name( path ) ) );
		EXPECT_TRUE( g_ScriptManager.SaveContinuation( out ) );
		EXPECT_TRUE( out.Close() );
		std::ifstream in( path, std::ios::binary );
		return Bytes( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
	};
	auto load = []( const Bytes &bytes ) {
		Q_File file;
		return file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) && g_ScriptManager.LoadContinuation( file );
	};
	const uint64_t clear = hash();
	// Taken before any latch is set, so that loading it later brings the manager back to the clear
	// state.
	const Bytes	   clearEntry = save();
	ASSERT_TRUE( g_ScriptManager.SetInputLatch( 3, BSE_NEXT_KEY, 0, 0.0f, 0.0f, 0.0f ) );
	ASSERT_TRUE( g_ScriptManager.SetInputLatch( 7, BSE_PLAYER_SCROLLED_MINIMAP_WAYPOINT, 0, 12.5f, 40.0f, 2.0f ) );
	g_ScriptManager.RequestUserSkip();
	const uint64_t latched = hash();
	ASSERT_NE( clear, latched );
	const Bytes entry = save();
	ASSERT_TRUE( load( clearEntry ) );
	EXPECT_EQ( hash(), clear );
	Bytes		nonFinite = entry;
	const float infinity = HUGE_VALF;
	// With 28 bytes a slot, slot 7 starts at 4 + 5 + 196 = 205 and its minimap x is at 209.
	std::memcpy( nonFinite.data() + 4 + 5 + 7 * ( 4 + 12 + 12 ) + 4, &infinity, 4 ); // slot 7's minimap x
	Bytes newer = entry;
	PutU32( newer, 0, 2 );
	// Each bad entry is loaded over the clear state, so an unchanged hash proves that nothing was
	// applied before the fault was found, even when only the last byte is missing.
	for ( const Bytes &bad : { nonFinite, newer, Bytes( entry.begin(), entry.end() - 1 ) } ) {
		EXPECT_FALSE( load( bad ) );
		EXPECT_EQ( hash(), clear );
	}
	ASSERT_TRUE( load( entry ) );
	EXPECT_EQ( hash(), latched );
	EXPECT_TRUE( g_ScriptManager.GetInputLatch( 3 ).nextKey );
	EXPECT_EQ( g_ScriptManager.GetInputLatch( 7 ).minimap[1], 40.0f );
	EXPECT_TRUE( g_ScriptManager.IsSkipLatched() );
}

TEST_F( ScriptSectionTest, QueuedCallNamingNoScriptIsDropped ) {
	ASSERT_NE( Load( "TestWait", false ), nullptr );
	const Bytes good = SaveSection();
	Bytes		withCall( good.begin(), good.begin() + 4 );
	PutU32( withCall, 0, 1 );
	// Four words: script index 5, kind 0 and the arguments 1 and 2. One script is loaded, so index
	// 5 names none; the call is dropped and the load still succeeds.
	const uint8_t call[16] = { 5, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0 };
	withCall.insert( withCall.end(), call, call + 16 );
	withCall.insert( withCall.end(), good.begin() + 4, good.end() );
	// The 16 inserted bytes move the markers from 4 to 20 and from 16 to 32; unstamped, they would
	// fail the load before the dropped call could be seen.
	Restamp( withCall, 4 + 16 );
	Restamp( withCall, 4 + 16 + 8 + 4 );
	ASSERT_TRUE( LoadSection( withCall, 3 ) );
	EXPECT_EQ( g_ScriptThreadScheduler.GetDeferredCount(), 0u );
}

} // namespace
