/*
 * Exercises events, threads and calls queued to threads by the results of waits. A zero timeout
 * asks for a state without blocking; an infinite one is used where the signal or call is already
 * there or bound to come. Queued calls receive just an integer, so they find their log or worker
 * through file-level pointers, which a test sets before it queues calls that will run. Worker
 * threads get a struct on the test's stack, so the test waits for the thread's end before leaving.
 */
#include "platform/win/Event.h"
#include "platform/win/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace win;

namespace {

struct ApcLog {
	std::vector<int> order;
};

ApcLog *g_log = nullptr;

void RecordApc( ULONG_PTR value ) {
	g_log->order.push_back( static_cast<int>( value ) );
}

// Logs its value and, for values below 3, queues RecordApc on its own thread with ten added, so 1
// leads to 11 and 2 to 12.
void RequeueApc( ULONG_PTR value ) {
	g_log->order.push_back( static_cast<int>( value ) );
	if ( value < 3 ) {
		HANDLE self = DuplicateCurrentThreadHandle();
		QueueUserAPC( RecordApc, self, value + 10 );
		// The handle can go at once: the queued call belongs to the thread and still runs.
		CloseHandle( self );
	}
}

} // namespace

TEST( WinEvent, AutoResetReleasesOneWaitManualResetStaysSignalled ) {
	// The second argument selects manual reset and the third the initial state, so one event
	// starts unsignalled and the other signalled.
	HANDLE autoEvent = CreateEvent( nullptr, 0, 0, nullptr );
	HANDLE manualEvent = CreateEvent( nullptr, 1, 1, nullptr );
	ASSERT_NE( autoEvent, nullptr );
	ASSERT_NE( manualEvent, nullptr );

	EXPECT_EQ( WaitForSingleObject( autoEvent, 0 ), WAIT_TIMEOUT );
	EXPECT_EQ( WaitForSingleObject( autoEvent, 5 ), WAIT_TIMEOUT );
	EXPECT_TRUE( SetEvent( autoEvent ) );
	// This wait consumes the signal, so the next one times out.
	EXPECT_EQ( WaitForSingleObject( autoEvent, 0 ), WAIT_OBJECT_0 );
	EXPECT_EQ( WaitForSingleObject( autoEvent, 0 ), WAIT_TIMEOUT );

	EXPECT_EQ( WaitForSingleObject( manualEvent, 0 ), WAIT_OBJECT_0 );
	// Returns at once, because the wait above did not reset the event.
	EXPECT_EQ( WaitForSingleObject( manualEvent, INFINITE ), WAIT_OBJECT_0 );
	EXPECT_TRUE( ResetEvent( manualEvent ) );
	EXPECT_EQ( WaitForSingleObject( manualEvent, 0 ), WAIT_TIMEOUT );

	EXPECT_TRUE( CloseHandle( autoEvent ) );
	EXPECT_TRUE( CloseHandle( manualEvent ) );
}

TEST( WinEvent, BadHandlesFail ) {
	EXPECT_EQ( CreateEvent( nullptr, 0, 0, "named" ), nullptr );
	EXPECT_FALSE( SetEvent( nullptr ) );
	EXPECT_EQ( WaitForSingleObject( nullptr, 0 ), WAIT_FAILED );
	HandleObject other; // a handle of another kind
	// The handle points to a real object, so the failure has to come from a check of its kind, not
	// from a null test.
	EXPECT_FALSE( SetEvent( &other ) );
	EXPECT_EQ( WaitForSingleObject( &other, 0 ), WAIT_FAILED );
}

namespace {

struct ThreadArgs {
	HANDLE			   go;
	HANDLE			   done;
	std::atomic<DWORD> seenId{ 0 };
};

// Records its identifier, then blocks until the test sets go. This gives the test a period in
// which the thread is certain to be still running.
unsigned WaitThenSignal( void *p ) {
	ThreadArgs *args = static_cast<ThreadArgs *>( p );
	args->seenId = GetCurrentThreadId();
	WaitForSingleObject( args->go, INFINITE );
	SetEvent( args->done );
	return 42;
}

} // namespace

TEST( WinThread, RunsWithItsIdentifierAndSignalsItsHandleAtTheEnd ) {
	ThreadArgs args;
	args.go = CreateEvent( nullptr, 0, 0, nullptr );
	args.done = CreateEvent( nullptr, 0, 0, nullptr );
	unsigned id = 0;
	HANDLE	 thread = BeginThreadEx( nullptr, 0, WaitThenSignal, &args, 0, &id );
	ASSERT_NE( thread, nullptr );
	EXPECT_NE( id, 0u );
	EXPECT_NE( id, GetCurrentThreadId() );

	DWORD code = 0;
	// The thread cannot get past go yet, so its exit code is STILL_ACTIVE and a zero wait on its
	// handle times out.
	EXPECT_TRUE( GetExitCodeThread( thread, &code ) );
	EXPECT_EQ( code, STILL_ACTIVE );
	EXPECT_EQ( WaitForSingleObject( thread, 0 ), WAIT_TIMEOUT );

	SetEvent( args.go );
	EXPECT_EQ( WaitForSingleObject( args.done, INFINITE ), WAIT_OBJECT_0 );
	// done is set before the thread function returns, so the exit code is final only after this
	// second wait.
	EXPECT_EQ( WaitForSingleObject( thread, INFINITE ), WAIT_OBJECT_0 );
	EXPECT_EQ( args.seenId.load(), id );
	EXPECT_TRUE( GetExitCodeThread( thread, &code ) );
	EXPECT_EQ( code, 42u );
	// An ended thread takes no more calls.
	EXPECT_EQ( QueueUserAPC( RecordApc, thread, 1 ), 0u );

	CloseHandle( thread );
	CloseHandle( args.go );
	CloseHandle( args.done );
}

TEST( WinApc, RunsOnlyInAlertableWaitsInOrder ) {
	ApcLog log;
	g_log = &log;
	HANDLE self = DuplicateCurrentThreadHandle();
	// Signalled from the start and manual reset, so it satisfies several waits without being set
	// again.
	HANDLE event = CreateEvent( nullptr, 1, 1, nullptr );

	ASSERT_EQ( QueueUserAPC( RecordApc, self, 1 ), 1u );
	ASSERT_EQ( QueueUserAPC( RecordApc, self, 2 ), 1u );
	ASSERT_EQ( QueueUserAPC( RecordApc, self, 3 ), 1u );

	// Waits that are not alertable leave the calls queued.
	Sleep( 0 );
	Sleep( 2 );
	EXPECT_EQ( SleepEx( 1, 0 ), 0u );
	EXPECT_EQ( WaitForSingleObject( event, 0 ), WAIT_OBJECT_0 );
	EXPECT_EQ( WaitForSingleObjectEx( event, 0, 0 ), WAIT_OBJECT_0 );
	EXPECT_TRUE( log.order.empty() );

	// An alertable wait runs all of them, in order, and reports it.
	EXPECT_EQ( SleepEx( INFINITE, 1 ), WAIT_IO_COMPLETION );
	EXPECT_EQ( log.order, ( std::vector<int>{ 1, 2, 3 } ) );

	// Nothing queued: the alertable wait times out or sees the object.
	EXPECT_EQ( SleepEx( 0, 1 ), 0u );
	EXPECT_EQ( WaitForSingleObjectEx( event, 0, 1 ), WAIT_OBJECT_0 );

	// A signalled object satisfies the wait before queued calls run.
	log.order.clear();
	QueueUserAPC( RecordApc, self, 4 );
	EXPECT_EQ( WaitForSingleObjectEx( event, INFINITE, 1 ), WAIT_OBJECT_0 );
	EXPECT_TRUE( log.order.empty() );
	// The call outlived the wait that passed it over, and a sleep of zero is enough to run it.
	EXPECT_EQ( SleepEx( 0, 1 ), WAIT_IO_COMPLETION );
	EXPECT_EQ( log.order, ( std::vector<int>{ 4 } ) );

	// Calls queued by a call run in the same wait, after those already queued.
	log.order.clear();
	QueueUserAPC( RequeueApc, self, 1 );
	QueueUserAPC( RequeueApc, self, 2 );
	// With the event unsignalled, queued calls are all that can end the infinite wait below.
	ResetEvent( event );
	EXPECT_EQ( WaitForSingleObjectEx( event, INFINITE, 1 ), WAIT_IO_COMPLETION );
	// The queue starts as 1, 2. Running 1 appends 11 and running 2 appends 12, and the wait
	// returns once these have run too.
	EXPECT_EQ( log.order, ( std::vector<int>{ 1, 2, 11, 12 } ) );

	CloseHandle( event );
	CloseHandle( self );
	g_log = nullptr;
}

namespace {

struct AlertableWorker {
	HANDLE			  ready;
	HANDLE			  stop;
	std::atomic<int>  ran{ 0 };
	std::atomic<int>  wakes{ 0 };
	std::atomic<bool> quit{ false };
};

AlertableWorker *g_worker = nullptr;

void CountApc( ULONG_PTR ) {
	g_worker->ran++;
}

void QuitApc( ULONG_PTR ) {
	g_worker->quit = true;
}

unsigned AlertableLoop( void *p ) {
	AlertableWorker *w = static_cast<AlertableWorker *>( p );
	// Tells the test that the thread is running before any call is queued to it.
	SetEvent( w->ready );
	while ( !w->quit ) {
		// Without a timeout, a queued call is what ends this sleep. One return can cover several
		// calls, so wakes is counted apart from ran.
		if ( SleepEx( INFINITE, 1 ) == WAIT_IO_COMPLETION ) {
			w->wakes++;
		}
	}
	return 0;
}

} // namespace

TEST( WinApc, CallsFromAnotherThreadEndAnInfiniteAlertableSleep ) {
	AlertableWorker w;
	g_worker = &w;
	w.ready = CreateEvent( nullptr, 0, 0, nullptr );
	HANDLE thread = BeginThreadEx( nullptr, 0, AlertableLoop, &w, 0, nullptr );
	ASSERT_NE( thread, nullptr );
	WaitForSingleObject( w.ready, INFINITE );
	for ( int i = 0; i < 100; i++ ) {
		ASSERT_EQ( QueueUserAPC( CountApc, thread, 0 ), 1u );
	}
	// Queued last: calls run in order, so all 100 counts are done when quit becomes true.
	QueueUserAPC( QuitApc, thread, 0 );
	EXPECT_EQ( WaitForSingleObject( thread, INFINITE ), WAIT_OBJECT_0 );
	EXPECT_EQ( w.ran.load(), 100 );
	// How many calls one wake-up runs depends on timing, so just the lower bound is certain.
	EXPECT_GE( w.wakes.load(), 1 );
	CloseHandle( thread );
	CloseHandle( w.ready );
	g_worker = nullptr;
}
