/*
 * Checks the lock, the atomic operations and the clock in ways that do not depend on thread
 * timing. Four threads share one struct on the test's stack and raise two counters, one under the
 * lock and one atomically, so a lost update shows as a total below 80000. The clock test replaces
 * real time with a value it moves by hand and switches back before it ends.
 */
#include "platform/win/Clock.h"
#include "platform/win/CriticalSection.h"
#include "platform/win/Interlocked.h"
#include "platform/win/Thread.h"

#include <gtest/gtest.h>

using namespace win;

namespace {

struct Shared {
	CRITICAL_SECTION cs;
	// An ordinary int: its total is right only if the lock keeps the other threads out.
	int				 plain = 0;
	volatile LONG	 counter = 0;
};

unsigned Hammer( void *p ) {
	Shared *s = static_cast<Shared *>( p );
	for ( int i = 0; i < 20000; i++ ) {
		EnterCriticalSection( &s->cs );
		EnterCriticalSection( &s->cs ); // the owner enters again
		s->plain++;
		// Each enter needs its own leave; the lock is free for other threads after the second one.
		LeaveCriticalSection( &s->cs );
		LeaveCriticalSection( &s->cs );
		InterlockedIncrement( &s->counter );
	}
	return 0;
}

} // namespace

TEST( WinCriticalSection, RecursiveAndExclusiveAcrossThreads ) {
	Shared s;
	InitializeCriticalSection( &s.cs );
	HANDLE threads[4];
	for ( HANDLE &t : threads ) {
		t = BeginThreadEx( nullptr, 0, Hammer, &s, 0, nullptr );
		ASSERT_NE( t, nullptr );
	}
	for ( HANDLE t : threads ) {
		// The threads work on s in this stack frame, so they must have ended before it is read or
		// destroyed.
		WaitForSingleObject( t, INFINITE );
		CloseHandle( t );
	}
	EXPECT_EQ( s.plain, 80000 );
	EXPECT_EQ( s.counter, 80000 );

	EXPECT_TRUE( TryEnterCriticalSection( &s.cs ) );
	LeaveCriticalSection( &s.cs );
	DeleteCriticalSection( &s.cs );
	InitializeCriticalSection( &s.cs ); // may be initialised again
	DeleteCriticalSection( &s.cs );
}

TEST( WinInterlocked, ResultsAreTheNewOrPreviousValueAsNamed ) {
	volatile LONG v = 5;
	EXPECT_EQ( InterlockedIncrement( &v ), 6 );
	EXPECT_EQ( InterlockedDecrement( &v ), 5 );
	EXPECT_EQ( InterlockedExchange( &v, 9 ), 5 );
	EXPECT_EQ( InterlockedExchangeAdd( &v, 3 ), 9 );
	EXPECT_EQ( v, 12 );
	// The new value comes before the comparand: this stores 1 only if v is 7.
	EXPECT_EQ( InterlockedCompareExchange( &v, 1, 7 ), 12 ); // no match: unchanged
	EXPECT_EQ( v, 12 );
	EXPECT_EQ( InterlockedCompareExchange( &v, 1, 12 ), 12 );
	EXPECT_EQ( v, 1 );
}

TEST( WinClock, VirtualClockDrivesCounterAndWrappingTickCount ) {
	int64_t frequency = 0;
	ASSERT_TRUE( QueryPerformanceFrequency( &frequency ) );
	EXPECT_EQ( frequency, 1000000000 );

	// Just below 2^32 milliseconds: the tick count wraps to small values.
	const int64_t nearWrap = ( int64_t( 0xFFFFFFFF ) - 5 ) * 1000000;
	// In milliseconds this is 4294967290, six short of the wrap at 4294967296. Ten more give
	// 4294967300, of which 32 bits keep 4.
	UseVirtualClock( nearWrap );
	int64_t count = 0;
	ASSERT_TRUE( QueryPerformanceCounter( &count ) );
	EXPECT_EQ( count, nearWrap );
	EXPECT_EQ( GetTickCount(), 0xFFFFFFFAu );
	AdvanceVirtualClock( 10 * 1000000 );
	EXPECT_EQ( GetTickCount(), 4u );
	EXPECT_EQ( timeGetTime(), 4u );
	UseRealClock();

	int64_t a = 0, b = 0;
	QueryPerformanceCounter( &a );
	QueryPerformanceCounter( &b );
	EXPECT_GE( b, a );
}
