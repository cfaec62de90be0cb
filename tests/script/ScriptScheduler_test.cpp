/*
 * Drives the script manager and the thread scheduler through whole game steps and compares what
 * the test libraries logged with the expected order of calls. A handler that waits parks its
 * thread and hands control back to the step; a later step resumes it once game time reaches its
 * deadline, and event calls that come up behind a blocked handler are deferred meanwhile. Library
 * paths, single event records and the comparison operators are checked directly, without stepping
 * the game.
 */
#include "tests/script/ScriptRuntimeFixture.h"

#include <cmath>
#include <vector>

#include "base/Q_File.h"
#include "script/ScriptEvent.h"
#include "script/ScriptServices.h"

std::vector<std::string> g_ScriptTestLog;

// C linkage keeps the symbol name plain, so a library can refer to it without C++ name mangling.
extern "C" void ScriptTestLog( const char *text ) {
	g_ScriptTestLog.push_back( text );
}

namespace {

using Log = std::vector<std::string>;

TEST( ScriptLibraryPath, NamesMapToTheirLibraryOrAreRefused ) {
	Q_String base;
	GetBaseDirectory( base );
	struct Case {
		const char *name;
		const char *tail; // null: refused
	};
	// A trailing .dll is dropped before _Demo is added, and .DLL is appended only when the rest
	// holds no dot: "a.b.dll" ends as "a.b_Demo", while "Mission-2" ends as "Mission-2_Demo.DLL".
	// Path separators, a drive colon, a leading dot, a space, an empty name and an overlong name
	// are refused, and the path then stays empty.
	const Case cases[] = {
		{ "Dark_Side_Tutorial.dll", "Scripts\\Dark_Side_Tutorial_Demo.DLL" },
		{ "Dark_Side_Tutorial", "Scripts\\Dark_Side_Tutorial_Demo.DLL" },
		{ "a.b.dll", "Scripts\\a.b_Demo" },
		{ "Mission-2", "Scripts\\Mission-2_Demo.DLL" },
		{ "..\\evil", nullptr },
		{ "../evil", nullptr },
		{ "\\abs\\lib", nullptr },
		{ "C:\\lib", nullptr },
		{ ".hidden", nullptr },
		{ "", nullptr },
		{ "name with space", nullptr },
		{ "a234567890123456789012345678901234567890123456789012345678901234x", nullptr },
	};
	for ( const Case &c : cases ) {
		Q_String name, path;
		name.AssignNarrow( c.name );
		const bool built = ScriptManager::BuildLibraryPath( name, path );
		if ( c.tail == nullptr ) {
			EXPECT_FALSE( built ) << c.name;
			EXPECT_TRUE( path.IsEmpty() ) << c.name;
			continue;
		}
		ASSERT_TRUE( built ) << c.name;
		Q_String expected( base );
		expected.EnsureTrailingBackslash();
		Q_String tail;
		tail.AssignNarrow( c.tail );
		expected.Append( tail );
		EXPECT_STREQ( path.GetNarrow(), expected.GetNarrow() ) << c.name;
	}
}

TEST_F( ScriptRuntimeTest, LibraryWithoutEntriesLoadsAndFailsItsSave ) {
	BattleScriptInterface *s = Load( "TestEmpty", true );
	ASSERT_NE( s, nullptr ) << "a library naming every export must bind";
	EXPECT_EQ( s->GetSetupFunc(), nullptr );
	EXPECT_EQ( s->GetEventFunc(), nullptr );
	// A timer of 0 seconds is already due at the next step, which is how these tests make an event
	// fire on demand.
	s->RegisterCountdownGameTimer( 1, 0.0f );
	StepGame();
	EXPECT_TRUE( s->GetEvents().empty() ) << "the timer finished without an Event entry to call";
	const char path[] = "script_save_empty.bin";
	Q_File	   file;
	ASSERT_TRUE( file.OpenWrite( Name( path ) ) );
	// With no Save entry to call, the whole save reports failure, not just an incomplete script.
	EXPECT_FALSE( g_ScriptManager.Save( file ) );
	file.Close();
	std::remove( path );
	EXPECT_EQ( Load( "NoSuchScript", true ), nullptr );
}

// The on-screen location records the frame asks the local view about: each id once, in record order, the centre
// on the ground; records of other kinds and non-finite ones are skipped.
TEST_F( ScriptRuntimeTest, LocationsInViewAreTheRegisteredOnesThatPassTheViewTest ) {
	BattleScriptInterface *s = Load( "TestEmpty", true );
	ASSERT_NE( s, nullptr );
	s->RegisterLocationOnScreen( 10.0f, 20.0f, 2.0f, 7 );
	s->RegisterCountdownGameTimer( 1, 50.0f );
	s->RegisterLocationOnScreen( 500.0f, 20.0f, 2.0f, 8 );
	s->RegisterLocationOnScreen( 12.0f, 20.0f, 1.0f, 7 );
	s->RegisterLocationOnScreen( std::nanf( "" ), 20.0f, 1.0f, 9 );
	// The stale 99 shows that the result list is cleared on each call, not appended to.
	std::vector<uint32_t> ids = { 99 };
	// Centre minus radius gives 8 and 11 for the two records of id 7, which pass but yield one
	// entry, and 498 for id 8, which fails. Id 9 stays out even under the next, always true test,
	// because its x is not a number.
	g_ScriptManager.CollectLocationsInView( []( const Q_Vector &c, float r ) { return c.x - r < 100.0f && c.z == 0.0f; }, ids );
	EXPECT_EQ( ids, ( std::vector<uint32_t>{ 7 } ) );
	g_ScriptManager.CollectLocationsInView( []( const Q_Vector &, float ) { return true; }, ids );
	EXPECT_EQ( ids, ( std::vector<uint32_t>{ 7, 8 } ) );
	g_ScriptManager.CollectLocationsInView( []( const Q_Vector &, float ) { return false; }, ids );
	EXPECT_TRUE( ids.empty() );
}

TEST_F( ScriptRuntimeTest, SetupWaitReturnsAtOnceAndEndsInItsStep ) {
	// Setup logs once and then waits, yet Load returns: the wait parks Setup's thread instead of
	// holding up the caller.
	ASSERT_NE( Load( "TestWait", true ), nullptr );
	EXPECT_EQ( g_ScriptTestLog, Log{ "setup" } );
	EXPECT_EQ( g_ScriptThreadScheduler.GetParkedCount(), 1u );
	// Setup began its wait at game time 0, so stopping at 1900 leaves exactly one step before the
	// deadline.
	while ( g_GameClock.GetGameTime() < 1900 ) {
		StepGame();
	}
	EXPECT_FALSE( Logged( "setup-end" ) );
	StepGame(); // game time 2000: the deadline reached
	EXPECT_TRUE( Logged( "setup-end" ) );
	EXPECT_EQ( g_ScriptThreadScheduler.GetParkedCount(), 0u );
}

TEST_F( ScriptRuntimeTest, EventsOfOneStepFireInRegistrationOrder ) {
	BattleScriptInterface *s = Load( "TestWait", false );
	ASSERT_NE( s, nullptr );
	s->RegisterCountdownGameTimer( 2, 0.0f );
	s->RegisterCountdownGameTimer( 3, 0.0f );
	StepGame();
	// The last number in a log line is the timer's id, so 2 before 3 shows the order of
	// registration.
	EXPECT_EQ( g_ScriptTestLog, ( Log{ "event 0 2", "event 0 3" } ) );
	EXPECT_TRUE( s->GetEvents().empty() );
}

TEST_F( ScriptRuntimeTest, BlockedHandlerDefersTheNextPastTheStepItEnds ) {
	BattleScriptInterface *s = Load( "TestWait", false );
	ASSERT_NE( s, nullptr );
	s->RegisterCountdownGameTimer( 1, 0.0f );
	s->RegisterCountdownGameTimer( 2, 0.0f );
	StepGame();
	// Handler 1 is blocked in its wait, so the call for timer 2 is queued with the scheduler
	// instead of running beside it.
	EXPECT_EQ( g_ScriptTestLog, Log{ "event 0 1" } );
	EXPECT_EQ( g_ScriptThreadScheduler.GetDeferredCount(), 1u );
	// The handler started at game time 100 and waits 1000 ms, so it ends in the step at 1100. The
	// queued call for timer 2 runs in the step at 1200.
	const uint32_t end = g_GameClock.GetGameTime() + 1000;
	while ( g_GameClock.GetGameTime() < end ) {
		StepGame();
	}
	EXPECT_EQ( g_ScriptTestLog, ( Log{ "event 0 1", "event1-end" } ) ) << "not in the step the first handler ended";
	StepGame();
	EXPECT_EQ( g_ScriptTestLog, ( Log{ "event 0 1", "event1-end", "event 0 2" } ) );
}

TEST_F( ScriptRuntimeTest, UserSkipRunsTheBlockedEventCallThroughInOneStep ) {
	BattleScriptInterface *s = Load( "TestWait", true );
	ASSERT_NE( s, nullptr );
	// A skip request needs a blocked event call to act on. With only Setup parked, the step
	// discards it, so it cannot linger and skip a later event.
	g_ScriptManager.RequestUserSkip();
	StepGame();
	EXPECT_FALSE( Logged( "setup-end" ) ) << "only Setup is parked: nothing to skip";
	EXPECT_FALSE( g_ScriptManager.IsSkipLatched() );
	s->RegisterCountdownGameTimer( 1, 0.0f );
	StepGame();
	ASSERT_TRUE( Logged( "event 0 1" ) );
	g_ScriptManager.RequestUserSkip();
	// The handler's wait has most of its 1000 ms left, but the skip lets it run to its end within
	// this single step, and the skip state is over again when the step returns.
	StepGame();
	EXPECT_TRUE( Logged( "event1-end" ) );
	EXPECT_TRUE( Logged( "skip" ) );
	EXPECT_FALSE( Logged( "setup-end" ) ) << "Setup's wait is no event call";
	EXPECT_FALSE( g_ScriptManager.IsSkipping() );
}

// The skip state drives the dialogue: a player's skip silences it, a script's skip stops the lines only, the end of a
// skip restores it; the player's skip through a blocked event call silences and restores in its step.
TEST_F( ScriptRuntimeTest, SkipStateDrivesTheDialogue ) {
	// Static, so that the lambdas below can reach it without a capture.
	static std::vector<std::string> calls;
	calls.clear();
	g_ScriptServices.silenceDialogue = [] { calls.push_back( "silence" ); };
	g_ScriptServices.stopDialogueLines = [] { calls.push_back( "stop lines" ); };
	g_ScriptServices.restoreDialogue = [] { calls.push_back( "restore" ); };
	const struct {
		bool		skipping, user;
		const char *call;
	} cases[] = { { true, true, "silence" }, { true, false, "stop lines" }, { false, true, "restore" }, { false, false, "restore" } };
	for ( const auto &c : cases ) {
		calls.clear();
		g_ScriptManager.SetSkipState( c.skipping, c.user );
		EXPECT_EQ( calls, Log{ c.call } ) << c.skipping << c.user;
	}
	BattleScriptInterface *s = Load( "TestWait", true );
	ASSERT_NE( s, nullptr );
	s->RegisterCountdownGameTimer( 1, 0.0f );
	StepGame();
	calls.clear();
	g_ScriptManager.RequestUserSkip();
	StepGame();
	ASSERT_TRUE( Logged( "event1-end" ) );
	ASSERT_FALSE( calls.empty() );
	EXPECT_EQ( calls.front(), "silence" );
	EXPECT_EQ( calls.back(), "restore" );
	// The services are global, so the recording callbacks are taken out again before another test
	// runs.
	g_ScriptServices = ScriptServices{};
}

TEST_F( ScriptRuntimeTest, WaitInAbortReturnsAtOnce ) {
	ASSERT_NE( Load( "TestWait", true ), nullptr );
	g_ScriptManager.UnloadAll();
	// The log has no "setup-end": unloading ends the parked Setup thread without running the rest
	// of Setup. Abort does reach its end, because a wait inside it returns at once instead of
	// parking.
	EXPECT_EQ( g_ScriptTestLog, ( Log{ "setup", "abort", "abort-end" } ) );
	EXPECT_EQ( g_ScriptThreadScheduler.GetParkedCount(), 0u );
	EXPECT_EQ( g_ScriptManager.GetScriptCount(), 0u );
}

TEST_F( ScriptRuntimeTest, LoadScriptFromAnEventUnloadsTheOldLibraryFirst ) {
	BattleScriptInterface *s = Load( "TestWait", true );
	ASSERT_NE( s, nullptr );
	s->RegisterCountdownGameTimer( 9, 0.0f );
	s->RegisterCountdownGameTimer( 4, 0.0f );
	StepGame();
	// The log fixes the order: both handlers of the step, then the old script's Abort, then the
	// new script's Setup. No switch happens while a handler of the old library still has its turn
	// in the step.
	EXPECT_EQ( g_ScriptTestLog, ( Log{ "setup", "event 0 9", "event 0 4", "abort", "abort-end", "switch-setup mode" } ) );
	EXPECT_EQ( g_ScriptManager.GetScriptCount(), 1u );
	EXPECT_EQ( g_ScriptThreadScheduler.GetParkedCount(), 0u ) << "the old Setup's thread was ended";
	EXPECT_FALSE( g_ScriptThreadScheduler.HasPendingLoad() );
}

TEST_F( ScriptRuntimeTest, ReRegisteredEventWaitsForTheNextPass ) {
	BattleScriptInterface *s = Load( "TestWait", false );
	ASSERT_NE( s, nullptr );
	// The handler for timer 5 registers the timer again. The new record is left for the next step,
	// so one call is logged and one record remains; visiting it in the same pass could keep the
	// pass from ending.
	s->RegisterCountdownGameTimer( 5, 0.0f );
	StepGame();
	EXPECT_EQ( g_ScriptTestLog, Log{ "event 0 5" } );
	EXPECT_EQ( s->GetEvents().size(), 1u );
	StepGame();
	EXPECT_EQ( g_ScriptTestLog.size(), 2u );
}

TEST_F( ScriptRuntimeTest, SwitchedOffKindsStayRegistered ) {
	BattleScriptInterface *s = Load( "TestWait", false );
	ASSERT_NE( s, nullptr );
	s->EnableScriptEventType( BSE_COUNTDOWN_GAME_TIMER, false );
	// A value far from the named kinds must leave the other switches as they are.
	s->EnableScriptEventType( static_cast<BSEvent>( 500 ), false );
	// The timer is due at once but its kind is off, so it is held, not lost, through two steps and
	// fires in the first step after the kind is switched on.
	s->RegisterCountdownGameTimer( 2, 0.0f );
	StepGame();
	StepGame();
	EXPECT_TRUE( g_ScriptTestLog.empty() );
	s->EnableScriptEventType( BSE_COUNTDOWN_GAME_TIMER, true );
	StepGame();
	EXPECT_EQ( g_ScriptTestLog, Log{ "event 0 2" } );
	g_ScriptManager.SetEventTypeEnabled( BSE_UNIT_KILLED, false );
	// Switches set on the manager do not outlive a reset; the kind is enabled again afterwards.
	g_ScriptManager.Reset();
	EXPECT_TRUE( g_ScriptManager.IsEventTypeEnabled( BSE_UNIT_KILLED ) );
}

TEST_F( ScriptRuntimeTest, CountdownEndsAfterItsEndNotAtIt ) {
	g_ScriptManager.StartCountdown( 1000, Name( "left" ) );
	while ( g_GameClock.GetGameTime() < 1000 ) {
		StepGame();
	}
	EXPECT_EQ( g_ScriptManager.GetCountdownState(), ScriptManager::COUNTDOWN_RUNNING );
	// At game time 1000 nothing remains, yet the countdown still runs; it is cleared only when the
	// clock has passed its end, at 1100.
	EXPECT_EQ( g_ScriptManager.GetCountdownRemaining(), 0u );
	StepGame();
	EXPECT_EQ( g_ScriptManager.GetCountdownState(), ScriptManager::COUNTDOWN_NONE );

	g_ScriptManager.StartCountdown( 500, Name( "paused" ) );
	g_ScriptManager.PauseCountdown();
	// Ten steps cover 1000 ms of a 500 ms countdown. The remaining time stops at 0 instead of
	// wrapping below it, and the paused state keeps the countdown from being cleared.
	for ( int i = 0; i < 10; i++ ) {
		StepGame();
	}
	EXPECT_EQ( g_ScriptManager.GetCountdownState(), ScriptManager::COUNTDOWN_PAUSED );
	EXPECT_EQ( g_ScriptManager.GetCountdownRemaining(), 0u );
	g_ScriptManager.SetCountdownRemaining( 300 );
	EXPECT_EQ( g_ScriptManager.GetCountdownRemaining(), 300u );
}

TEST_F( ScriptRuntimeTest, TimerWordsAndShortRecords ) {
	for ( int i = 0; i < 100; i++ ) {
		StepGame();
	}
	ASSERT_EQ( g_GameClock.GetGameTime(), 10000u );
	BattleScriptInterface *s = Load( "TestWait", false );
	ASSERT_NE( s, nullptr );
	s->RegisterCountdownGameTimer( 3, 2.5f );
	ASSERT_EQ( s->GetEvents().size(), 1u );
	const ScriptEvent *e = s->GetEvents()[0];
	ASSERT_EQ( e->GetSize(), 8u );
	uint32_t words[2];
	std::memcpy( words, e->GetBlock(), 8 );
	EXPECT_EQ( words[0], 3u );
	// The record stores an absolute end in milliseconds, not the duration: 10000 now plus 2.5
	// seconds gives 12500.
	EXPECT_EQ( words[1], 12500u );

	// a record shorter than its kind reads finishes without firing
	ScriptEvent shortRecord;
	// Parameters pass through a shared write buffer, so it is reset first and SetParams then takes
	// what was put there. One word makes 4 bytes where a timer reads 8.
	g_ScriptEventParams.ResetWrite();
	g_ScriptEventParams.PutWord( 3 );
	shortRecord.SetParams( BSE_COUNTDOWN_GAME_TIMER );
	EXPECT_TRUE( shortRecord.Check( s, false ) );
	EXPECT_TRUE( g_ScriptTestLog.empty() );
	// a record of kind 44 or of no kind is never finished
	ScriptEvent unused;
	unused.SetParams( BSE_UNUSED_44 );
	EXPECT_FALSE( unused.Check( s, true ) );
	ScriptEvent none;
	EXPECT_FALSE( none.Check( s, true ) );
}

TEST( ScriptEventCompare, Operators ) {
	EXPECT_TRUE( ScriptEvent::Compare( 5, 5, BSE_LESS_EQUAL ) );
	EXPECT_FALSE( ScriptEvent::Compare( 5, 5, BSE_LESS ) );
	// An operator value that is not known gives false, even for equal operands.
	EXPECT_FALSE( ScriptEvent::Compare( 5, 5, 7 ) );
	EXPECT_TRUE( ScriptEvent::Compare( 0xFFFFFFFFu, 1, BSE_GREATER ) ) << "compared unsigned";
	EXPECT_TRUE( ScriptEvent::CompareFloat( 0.5f, 0.5f, BSE_GREATER_EQUAL ) );
	// Not-a-number compares false, so such a value cannot satisfy a condition.
	EXPECT_FALSE( ScriptEvent::CompareFloat( __builtin_nanf( "" ), 0.5f, BSE_LESS ) );
}

} // namespace

#include <cfenv>

namespace {

TEST_F( ScriptRuntimeTest, NewThreadRunsItsFirstCallInTheLockstepMode ) {
	std::fesetround( FE_TONEAREST ); // the mode a thread made now would inherit
	// Shows that the mode is really lost on this thread, so "mode" in the log can only come from
	// the new thread setting it for itself before its first call.
	ASSERT_FALSE( IsFloatingPointModeSet() );
	ASSERT_NE( Load( "TestSwitch", true ), nullptr );
	EXPECT_EQ( g_ScriptTestLog, Log{ "switch-setup mode" } );
	EXPECT_TRUE( IsFloatingPointModeSet() ) << "the driving thread is set again after the load";
}

} // namespace
