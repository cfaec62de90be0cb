/*
 * Checks the multimedia timer calls with real timers, whose procedures report through a probe on
 * the test's stack. The procedure counts its calls and sets an event, and the test waits on that
 * event instead of sleeping. A periodic timer has to be killed before its probe goes out of scope.
 */
#include "platform/win/Event.h"
#include "platform/win/MmTimer.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace win;

namespace {

struct TimerProbe {
	std::atomic<int>  calls{ 0 };
	std::atomic<int>  inside{ 0 };
	std::atomic<bool> overlapped{ false };
	HANDLE			  reached;
	int				  target;
	UINT			  selfKillId = 0;
};

void CALLBACK_Count( UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR ) {
	TimerProbe *p = reinterpret_cast<TimerProbe *>( user );
	// The count was not zero, so another call was still running.
	if ( p->inside.fetch_add( 1 ) != 0 ) {
		p->overlapped = true;
	}
	// Equality, not "at least", so the event is set once however long the timer goes on.
	if ( ++p->calls == p->target ) {
		SetEvent( p->reached );
	}
	p->inside.fetch_sub( 1 );
}

void CALLBACK_KillSelf( UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR ) {
	TimerProbe *p = reinterpret_cast<TimerProbe *>( user );
	p->calls++;
	// Stored before the event is set, so the waiting test reads the finished value.
	p->selfKillId = id;
	timeKillEvent( id );
	SetEvent( p->reached );
}

} // namespace

TEST( WinMmTimer, PeriodicEventRepeatsWithoutOverlapUntilKilled ) {
	TIMECAPS caps{};
	ASSERT_EQ( timeGetDevCaps( &caps, sizeof( caps ) ), TIMERR_NOERROR );
	EXPECT_LE( caps.wPeriodMin, 40u );
	EXPECT_GE( caps.wPeriodMax, 40u );
	EXPECT_EQ( timeBeginPeriod( 1 ), TIMERR_NOERROR );

	TimerProbe p;
	p.reached = CreateEvent( nullptr, 0, 0, nullptr );
	p.target = 5;
	const MMRESULT id = timeSetEvent( 1, 1, CALLBACK_Count, reinterpret_cast<DWORD_PTR>( &p ), TIME_PERIODIC );
	ASSERT_NE( id, 0u );
	EXPECT_EQ( WaitForSingleObject( p.reached, INFINITE ), WAIT_OBJECT_0 );
	EXPECT_EQ( timeKillEvent( id ), TIMERR_NOERROR );
	// Taken after the kill has returned; a call arriving later would make the second reading
	// differ.
	const int after = p.calls.load();
	EXPECT_GE( after, 5 );
	EXPECT_FALSE( p.overlapped.load() );
	// Killed: no more calls, and the identifier is no longer valid.
	EXPECT_EQ( timeKillEvent( id ), TIMERR_NOCANDO );
	EXPECT_EQ( p.calls.load(), after );
	EXPECT_EQ( timeEndPeriod( 1 ), TIMERR_NOERROR );
	CloseHandle( p.reached );
}

TEST( WinMmTimer, KilledFromItsOwnProcedure ) {
	TimerProbe p;
	p.reached = CreateEvent( nullptr, 0, 0, nullptr );
	const MMRESULT id = timeSetEvent( 2, 1, CALLBACK_KillSelf, reinterpret_cast<DWORD_PTR>( &p ), TIME_PERIODIC );
	ASSERT_NE( id, 0u );
	EXPECT_EQ( WaitForSingleObject( p.reached, INFINITE ), WAIT_OBJECT_0 );
	EXPECT_EQ( p.selfKillId, id );
	// The procedure has already ended its own timer, so a second kill finds nothing.
	EXPECT_EQ( timeKillEvent( id ), TIMERR_NOCANDO );
	CloseHandle( p.reached );
}

TEST( WinMmTimer, BadRequestsFail ) {
	EXPECT_EQ( timeSetEvent( 10, 1, nullptr, 0, TIME_PERIODIC ), 0u );
	// A delay of 0 is refused, so the null user pointer never reaches the procedure.
	EXPECT_EQ( timeSetEvent( 0, 1, CALLBACK_Count, 0, TIME_PERIODIC ), 0u );
	EXPECT_EQ( timeKillEvent( 0 ), TIMERR_NOCANDO );
	EXPECT_EQ( timeKillEvent( 0x12345 ), TIMERR_NOCANDO );
	EXPECT_EQ( timeBeginPeriod( 0 ), TIMERR_NOCANDO );
	EXPECT_EQ( timeGetDevCaps( nullptr, sizeof( TIMECAPS ) ), TIMERR_NOCANDO );
}
