/*
 * Covers the allocators' out-of-memory path and FatalAssert, which runs the exit callbacks, shows
 * the message and ends the process with code 1. Fatal errors are raised inside EXPECT_EXIT, in a
 * child process whose exit code and error output are compared. The callbacks sit in a table of 64
 * slots that works only between InitFatalPath and ShutdownFatalPath.
 */
#include "base/Q_Fatal.h"
#include "base/Q_Memory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

// Let the heap answer null for impossible requests so the allocators' own fatal path is what runs.
extern "C" const char *__asan_default_options() {
	// Only AddressSanitizer calls this hook; without the option it would stop the program itself
	// at the huge requests below.
	return "allocator_may_return_null=1";
}

using testing::HasSubstr;
using testing::Not;

namespace {

// Volatile hides the value from the compiler, which could otherwise judge the impossible size
// while building.
volatile size_t g_HugeSize = SIZE_MAX / 4;

void PrintFirst( void * ) { fputs( "callback first\n", stderr ); }
void PrintSecond( void * ) { fputs( "callback second\n", stderr ); }
// Raises a second fatal error from inside the callbacks of the first.
void RaiseInner( void * ) {
	fputs( "inner raised\n", stderr );
	FatalAssert( u"inner failure", u"RaiseInner", u"fatal_test.cpp", __LINE__ );
}

} // namespace

TEST( Memory, NewOfZeroBytesGivesDistinctBlocks ) {
	void *a = operator new( 0 );
	void *b = operator new( 0 );
	ASSERT_NE( a, nullptr );
	ASSERT_NE( b, nullptr );
	EXPECT_NE( a, b );
	operator delete( a );
	operator delete( b );
}

TEST( Memory, AlignedNewHonoursTheAlignment ) {
	for ( size_t alignment : { 16u, 64u, 4096u } ) {
		void *block = aligned_new( 24, alignment );
		EXPECT_EQ( reinterpret_cast<uintptr_t>( block ) % alignment, 0u );
		aligned_delete( block );
	}
}

TEST( MemoryDeathTest, RefusedAllocationsAreFatal ) {
	// Printing the pointer uses the result, so the allocation cannot be optimised away.
	EXPECT_EXIT( { void* p = operator new(g_HugeSize); fprintf(stderr, "%p", p); }, testing::ExitedWithCode( 1 ),
				 "Tesmar Fatal: Out of memory\\.\n" );
	EXPECT_EXIT( { void* p = operator new[](g_HugeSize); fprintf(stderr, "%p", p); }, testing::ExitedWithCode( 1 ),
				 "Tesmar Fatal: Out of memory\\.\n" );
	EXPECT_EXIT( { void* p = aligned_new(g_HugeSize, 64); fprintf(stderr, "%p", p); }, testing::ExitedWithCode( 1 ),
				 "Tesmar Fatal: Out of memory\\.\n" );
}

TEST( FatalDeathTest, ShowsTheMessageAndExitsWithCodeOne ) {
	EXPECT_EXIT( FatalAssert( u"Bad thing.", u"Function", u"file.cpp", 10 ), testing::ExitedWithCode( 1 ),
				 "Tesmar Fatal: Bad thing\\.\n" );
}

namespace {

// A fatal error on another thread while the main thread draws: the message, then exit code 1, and nothing
// torn down under the main thread (its exit handlers are the process's teardown of what it draws with).
std::atomic<bool> g_TornDown{ false };

// Exit handlers running on the loader's behalf would set the flag and then sleep 200 ms, giving
// the loop time to notice and abort. The abort changes both the output and the exit status, so the
// test fails in that case.
[[noreturn]] void DrawUntilTheEnd() {
	std::atexit( [] {
		g_TornDown = true;
		std::this_thread::sleep_for( std::chrono::milliseconds( 200 ) );
	} );
	std::thread loader( [] { FatalAssert( u"BAD LEVEL!", u"GameInitialize", u"GameInit", 1 ); } );
	loader.detach();
	// Only the end of the process leaves this loop; the main thread never returns to run its own
	// exit.
	for ( ;; ) {
		if ( g_TornDown ) {
			fputs( "drawn after the teardown\n", stderr );
			std::abort();
		}
		std::this_thread::yield();
	}
}

} // namespace

TEST( FatalDeathTest, AnotherThreadsFatalErrorEndsTheProcessWithoutTearingDownUnderTheMainThread ) {
	EXPECT_EXIT( DrawUntilTheEnd(), testing::ExitedWithCode( 1 ),
				 testing::AllOf( HasSubstr( "Tesmar Fatal: BAD LEVEL!\n" ), Not( HasSubstr( "drawn after" ) ) ) );
}

// On the main thread the exit handlers run.
TEST( FatalDeathTest, TheMainThreadsFatalErrorRunsTheExitHandlers ) {
	// The order of the text matters: the message appears before the exit handlers run.
	EXPECT_EXIT(
		{
			std::atexit( [] { fputs( "exit handler ran\n", stderr ); } );
			FatalAssert( u"Main.", u"F", u"f.cpp", 1 );
		},
		testing::ExitedWithCode( 1 ), "Tesmar Fatal: Main\\.\nexit handler ran\n" );
}

TEST( FatalDeathTest, WorksBeforeInitialisation ) {
	EXPECT_EXIT(
		{
			ShutdownFatalPath();
			FatalAssert( u"Early.", u"F", u"f.cpp", 1 );
		},
		testing::ExitedWithCode( 1 ), "Tesmar Fatal: Early\\." );
}

TEST( FatalDeathTest, RunsCallbacksMostRecentFirst ) {
	// The callbacks print before the message, the last one added first.
	EXPECT_EXIT(
		{
			InitFatalPath();
			AddExitCallback( PrintFirst, nullptr );
			AddExitCallback( PrintSecond, nullptr );
			FatalAssert( u"Done.", u"F", u"f.cpp", 1 );
		},
		testing::ExitedWithCode( 1 ), "callback second\ncallback first\nTesmar Fatal: Done\\." );
}

TEST( FatalDeathTest, NestedFatalErrorShowsNoSecondBox ) {
	// The inner error ends the process from inside the outer error's callbacks: no box at all.
	EXPECT_EXIT(
		{
			InitFatalPath();
			AddExitCallback( RaiseInner, nullptr );
			FatalAssert( u"outer failure", u"F", u"f.cpp", 1 );
		},
		testing::ExitedWithCode( 1 ), testing::AllOf( HasSubstr( "inner raised" ), Not( HasSubstr( "Tesmar Fatal" ) ) ) );
}

// Of 2000 characters 1023 are shown, which with the terminator makes 1024.
TEST( FatalDeathTest, LongMessagesAreCutToTheBuffer ) {
	EXPECT_EXIT(
		{
			InitFatalPath();
			std::u16string text( 2000, u'x' );
			FatalAssert( text.c_str(), u"F", u"f.cpp", 1 );
		},
		testing::ExitedWithCode( 1 ),
		testing::AllOf( HasSubstr( "Tesmar Fatal: " + std::string( 1023, 'x' ) ), Not( HasSubstr( std::string( 1024, 'x' ) ) ) ) );
}

TEST( Fatal, SlotsAreBoundedAndReleasedOnShutdown ) {
	ShutdownFatalPath();
	EXPECT_FALSE( AddExitCallback( PrintFirst, nullptr ) );
	InitFatalPath();
	for ( int i = 0; i < 64; i++ ) {
		// Each slot gets its own argument, so the removal below can pick out one of 64 entries
		// with the same function.
		ASSERT_TRUE( AddExitCallback( PrintFirst, reinterpret_cast<void *>( static_cast<uintptr_t>( i ) ) ) );
	}
	EXPECT_FALSE( AddExitCallback( PrintFirst, nullptr ) );
	// Removal matches function and argument together and frees one slot, so the next add succeeds
	// in a table that was full.
	EXPECT_TRUE( RemoveExitCallback( PrintFirst, reinterpret_cast<void *>( static_cast<uintptr_t>( 5 ) ) ) );
	EXPECT_TRUE( AddExitCallback( PrintSecond, nullptr ) );
	ShutdownFatalPath();
	InitFatalPath();
	// Nothing survives the shutdown: all 64 slots are free again and nothing runs.
	RunExitCallbacks();
	// -1 means that no fatal error is in progress.
	EXPECT_EQ( GetFatalNesting(), -1 );
	for ( int i = 0; i < 64; i++ ) {
		ASSERT_TRUE( AddExitCallback( PrintFirst, nullptr ) );
	}
	// Leaves the path initialised with an empty table for whatever test runs next.
	ShutdownFatalPath();
	InitFatalPath();
}
