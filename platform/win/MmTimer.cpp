/*
 * Runs each multimedia timer on a thread of its own. timeSetEvent claims a free slot in a shared
 * table and starts RunTimer, which sleeps until the next due time or a stop request and calls the
 * callback. timeKillEvent empties the slot, raises the stop flag and waits for the thread to end.
 * The table lock guards the slots, while each timer's own lock guards its stop flag.
 */
#include "platform/win/MmTimer.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace win {

namespace {

constexpr UINT PERIOD_MIN = 1;
constexpr UINT PERIOD_MAX = 1000000;

struct TimerEvent {
	std::mutex				lock;
	std::condition_variable wake;
	bool					stop = false;
	std::thread				thread;
};

// Never destroyed, so that a timer still running at exit is not torn down under its thread.
struct TimerTable {
	std::mutex					lock;
	std::shared_ptr<TimerEvent> timers[MMTIMER_MAX_EVENTS];
	UINT						generation[MMTIMER_MAX_EVENTS] = {};
};

TimerTable &Table() {
	static TimerTable *const table = new TimerTable;
	return *table;
}

// Holds its own reference to the timer, which therefore outlives its removal from the table.
void RunTimer( std::shared_ptr<TimerEvent> timer, UINT id, UINT delay, bool periodic, LPTIMECALLBACK callback, DWORD_PTR user ) {
	using clock = std::chrono::steady_clock;
	const auto					 period = std::chrono::milliseconds( delay );
	auto						 next = clock::now() + period;
	std::unique_lock<std::mutex> lock( timer->lock );
	for ( ;; ) {
		if ( timer->wake.wait_until( lock, next, [&] { return timer->stop; } ) ) {
			return;
		}
		// Released so that the callback can kill its own timer, which takes this lock.
		lock.unlock();
		callback( id, 0, user, 0, 0 );
		lock.lock();
		if ( !periodic || timer->stop ) {
			return;
		}
		// Counted from the planned time, so callback time adds no drift. Overdue ticks collapse
		// into one: with a period of 10, planned at 10 and done at 35, next becomes 20, then 35.
		next += period;
		const auto now = clock::now();
		if ( next < now ) {
			next = now;
		}
	}
}

} // namespace

MMRESULT timeGetDevCaps( TIMECAPS *caps, UINT size ) {
	if ( caps == nullptr || size < sizeof( TIMECAPS ) ) {
		return TIMERR_NOCANDO;
	}
	caps->wPeriodMin = PERIOD_MIN;
	caps->wPeriodMax = PERIOD_MAX;
	return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod( UINT period ) {
	return ( period < PERIOD_MIN || period > PERIOD_MAX ) ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

MMRESULT timeEndPeriod( UINT period ) {
	return ( period < PERIOD_MIN || period > PERIOD_MAX ) ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

MMRESULT timeSetEvent( UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags ) {
	if ( callback == nullptr || delay < PERIOD_MIN || delay > PERIOD_MAX ) {
		return 0;
	}
	TimerTable				   &t = Table();
	std::lock_guard<std::mutex> table( t.lock );
	for ( UINT slot = 0; slot < MMTIMER_MAX_EVENTS; slot++ ) {
		if ( t.timers[slot] != nullptr ) {
			continue;
		}
		t.generation[slot] = ( t.generation[slot] + 1 ) & 0xFFFFFF;
		// The low byte is slot + 1, so no identifier is 0; the generation above it makes an old
		// identifier fail once the slot is reused. Slot 0 on first use gives 0x101.
		const UINT id = ( t.generation[slot] << 8 ) | ( slot + 1 );
		auto	   timer = std::make_shared<TimerEvent>();
		try {
			// The table lock is still held, so a callback that kills its timer at once waits until
			// the slot is filled.
			timer->thread = std::thread( RunTimer, timer, id, delay, ( flags & TIME_PERIODIC ) != 0, callback, user );
		} catch ( const std::system_error & ) {
			return 0;
		}
		t.timers[slot] = timer;
		return id;
	}
	return 0;
}

MMRESULT timeKillEvent( UINT timerId ) {
	const UINT					slot = ( timerId & 0xFF ) - 1;
	std::shared_ptr<TimerEvent> timer;
	{
		TimerTable				   &t = Table();
		std::lock_guard<std::mutex> table( t.lock );
		if ( timerId == 0 || slot >= MMTIMER_MAX_EVENTS || t.timers[slot] == nullptr || ( timerId >> 8 ) != t.generation[slot] ) {
			return TIMERR_NOCANDO;
		}
		// Taken out under the lock, so only one caller gets to join. The join comes after
		// unlocking, since the callback may need the table.
		timer.swap( t.timers[slot] );
	}
	{
		std::lock_guard<std::mutex> lock( timer->lock );
		timer->stop = true;
	}
	timer->wake.notify_all();
	if ( timer->thread.get_id() == std::this_thread::get_id() ) {
		timer->thread.detach(); // killed from its own procedure: the thread ends after it returns
	} else {
		timer->thread.join();
	}
	return TIMERR_NOERROR;
}

} // namespace win
