#include "base/Q_WorkerThread.h"
#include "platform/win/Event.h"
#include "platform/win/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

struct JobLog {
	JobLog() : reached( win::CreateEvent( nullptr, 1, 0, nullptr ) ) {}
	~JobLog() { win::CloseHandle( reached ); }

	win::HANDLE					reached; // set when runs reaches target
	int							target = 2;
	Q_WorkerThread			   *worker = nullptr;
	std::vector<int>			order; // written only on the worker thread
	std::atomic<int>			runs{ 0 };
	std::atomic<uint32_t>		threadId{ 0 };
	Q_WorkerThread::jobHandle_t self = nullptr;
	Q_WorkerThread::jobHandle_t added = nullptr;
	int							callResult = 0;
};

void CountJob( uintptr_t log, uintptr_t ) {
	JobLog *l = reinterpret_cast<JobLog *>( log );
	l->threadId = win::GetCurrentThreadId();
	if ( ++l->runs == l->target ) {
		win::SetEvent( l->reached );
	}
}

void OrderJob( uintptr_t log, uintptr_t tag ) {
	JobLog *l = reinterpret_cast<JobLog *>( log );
	l->order.push_back( static_cast<int>( tag ) );
	if ( tag == 3 && ++l->runs == l->target ) {
		win::SetEvent( l->reached );
	}
}

// Removes itself in its first run.
void RemoveSelfJob( uintptr_t log, uintptr_t tag ) {
	JobLog *l = reinterpret_cast<JobLog *>( log );
	l->order.push_back( static_cast<int>( tag ) );
	l->worker->RemoveJob( l->self );
}

void Square( uintptr_t in, uintptr_t out ) {
	*reinterpret_cast<int *>( out ) = static_cast<int>( in * in );
}

// A job that makes a synchronous call on its own worker: the call runs directly.
void CallingJob( uintptr_t log, uintptr_t ) {
	JobLog *l = reinterpret_cast<JobLog *>( log );
	if ( l->callResult == 0 ) {
		l->worker->Call( Square, 7, reinterpret_cast<uintptr_t>( &l->callResult ) );
	}
}

void RecordIsWorker( uintptr_t worker, uintptr_t out ) {
	*reinterpret_cast<bool *>( out ) = reinterpret_cast<Q_WorkerThread *>( worker )->IsWorkerThread();
}

void Nothing( uintptr_t, uintptr_t ) {}

// Returns once any pass under way has ended: calls run only between passes.
void FinishPass( Q_WorkerThread &worker ) {
	ASSERT_TRUE( worker.Call( Nothing, 0, 0 ) );
}

// Gives a worker that should run nothing time in which it could.
void Idle() {
	win::Sleep( 20 );
}

} // namespace

TEST( WorkerThread, StartsOnceRunsJobsEveryPassAndStopsEmpty ) {
	Q_WorkerThread worker;
	JobLog		   log;
	worker.AddJob( CountJob, reinterpret_cast<uintptr_t>( &log ), 0 ); // before Start
	EXPECT_FALSE( worker.IsWorkerThread() );
	ASSERT_TRUE( worker.Start( false, 0 ) );
	EXPECT_FALSE( worker.Start( false, 0 ) );
	EXPECT_TRUE( worker.IsRunning() );
	bool onWorker = false;
	ASSERT_TRUE( worker.Call( RecordIsWorker, reinterpret_cast<uintptr_t>( &worker ), reinterpret_cast<uintptr_t>( &onWorker ) ) );
	EXPECT_TRUE( onWorker );
	EXPECT_FALSE( worker.IsWorkerThread() );
	win::WaitForSingleObject( log.reached, win::INFINITE ); // not removed after running: it runs again
	EXPECT_NE( log.threadId.load(), win::GetCurrentThreadId() );

	worker.Stop();
	EXPECT_FALSE( worker.IsRunning() );
	EXPECT_EQ( worker.GetJobCount(), 0u );
	EXPECT_FALSE( worker.Call( Nothing, 0, 0 ) );

	// Started again, it has no jobs until they are added again.
	const int before = log.runs.load();
	ASSERT_TRUE( worker.Start( false, 0 ) );
	Idle();
	EXPECT_EQ( log.runs.load(), before );
	worker.Stop();

	Q_WorkerThread never;
	never.Stop();
	EXPECT_FALSE( never.IsRunning() );
}

TEST( WorkerThread, PausedRunsNoJobsButServesCalls ) {
	Q_WorkerThread worker;
	JobLog		   log;
	ASSERT_TRUE( worker.Start( true, 0 ) );
	worker.AddJob( CountJob, reinterpret_cast<uintptr_t>( &log ), 0 );
	int result = 0;
	ASSERT_TRUE( worker.Call( Square, 12, reinterpret_cast<uintptr_t>( &result ) ) );
	EXPECT_EQ( result, 144 ); // the call's result is there when Call returns
	Idle();
	EXPECT_EQ( log.runs.load(), 0 );

	worker.Resume();
	win::WaitForSingleObject( log.reached, win::INFINITE );
	worker.Pause();
	FinishPass( worker ); // a pass already under way may finish
	const int paused = log.runs.load();
	Idle();
	EXPECT_EQ( log.runs.load(), paused );
	worker.Stop();
}

// Holds its own worker from inside a pass: the hold must not wait for the pass it is in.
void HoldingJob( uintptr_t log, uintptr_t ) {
	JobLog *l = reinterpret_cast<JobLog *>( log );
	l->worker->Hold();
	if ( ++l->runs == l->target ) {
		win::SetEvent( l->reached );
	}
}

TEST( WorkerThread, HoldSkipsJobsApartFromPauseAndReleaseEndsIt ) {
	Q_WorkerThread worker;
	JobLog		   log;
	log.target = 1;
	ASSERT_TRUE( worker.Start( false, 0 ) );
	worker.AddJob( CountJob, reinterpret_cast<uintptr_t>( &log ), 0 );
	win::WaitForSingleObject( log.reached, win::INFINITE );
	worker.Hold(); // returns after the pass under way: no job runs from here on
	const int held = log.runs.load();
	int		  result = 0;
	ASSERT_TRUE( worker.Call( Square, 5, reinterpret_cast<uintptr_t>( &result ) ) ); // calls are still served
	EXPECT_EQ( result, 25 );
	Idle();
	EXPECT_EQ( log.runs.load(), held );

	worker.Pause();
	worker.Release(); // a release does not end a pause
	Idle();
	EXPECT_EQ( log.runs.load(), held );
	worker.Hold();
	worker.Resume(); // nor a resume a hold
	Idle();
	EXPECT_EQ( log.runs.load(), held );

	win::ResetEvent( log.reached );
	log.target = held + 2;
	worker.Release();
	win::WaitForSingleObject( log.reached, win::INFINITE );
	worker.Stop();

	JobLog self;
	self.worker = &worker;
	self.target = 1;
	ASSERT_TRUE( worker.Start( false, 0 ) );
	worker.AddJob( HoldingJob, reinterpret_cast<uintptr_t>( &self ), 0 );
	win::WaitForSingleObject( self.reached, win::INFINITE );
	FinishPass( worker );
	Idle();
	EXPECT_EQ( self.runs.load(), 1 ); // held from the worker thread itself
	worker.Stop();
}

TEST( WorkerThread, JobsRemovingThemselvesAndCallingTheirWorker ) {
	Q_WorkerThread worker;
	JobLog		   log;
	log.worker = &worker;
	const uintptr_t l = reinterpret_cast<uintptr_t>( &log );
	worker.AddJob( OrderJob, l, 1 );
	log.self = worker.AddJob( RemoveSelfJob, l, 2 );
	worker.AddJob( OrderJob, l, 3 );
	worker.AddJob( CallingJob, l, 0 );
	ASSERT_TRUE( worker.Start( true, 0 ) );
	worker.Resume();
	win::WaitForSingleObject( log.reached, win::INFINITE ); // job 3 ran in two passes
	worker.Pause();
	FinishPass( worker );
	EXPECT_EQ( log.callResult, 49 ); // no deadlock: the call ran directly

	ASSERT_GE( log.order.size(), 5u );
	// First pass 1, 2, 3; the job after the removed one still ran; later passes 1, 3.
	EXPECT_EQ( ( std::vector<int>( log.order.begin(), log.order.begin() + 5 ) ), ( std::vector<int>{ 1, 2, 3, 1, 3 } ) );
	for ( size_t i = 3; i < log.order.size(); i++ ) {
		EXPECT_NE( log.order[i], 2 );
	}
	EXPECT_EQ( worker.GetJobCount(), 3u );
	worker.Stop();
}

// A job that stops its own worker (a fatal error's exit on the loader thread runs the worker's destructor) does
// not wait for itself; the thread ends after the pass and a Stop from outside then finds it ended.
TEST( WorkerThread, StopFromItsOwnJobReturns ) {
	struct Self {
		Q_WorkerThread	  worker;
		std::atomic<bool> returned{ false };
		win::HANDLE		  done = win::CreateEvent( nullptr, 1, 0, nullptr );
	} self;
	self.worker.AddJob(
		[]( uintptr_t a, uintptr_t ) {
			Self *s = reinterpret_cast<Self *>( a );
			s->worker.Stop();
			s->returned = true;
			win::SetEvent( s->done );
		},
		reinterpret_cast<uintptr_t>( &self ), 0 );
	ASSERT_TRUE( self.worker.Start( false, 0 ) );
	ASSERT_EQ( win::WaitForSingleObject( self.done, 10000 ), win::WAIT_OBJECT_0 ) << "the job's Stop returned";
	EXPECT_TRUE( self.returned );
	self.worker.Stop();
	EXPECT_FALSE( self.worker.IsRunning() );
	win::CloseHandle( self.done );
}

TEST( WorkerThread, StopEndsALongIdleWaitAndCallRejectsBadRequests ) {
	Q_WorkerThread worker;
	EXPECT_FALSE( worker.Call( Nothing, 0, 0 ) );	   // no thread
	ASSERT_TRUE( worker.Start( false, 3600 * 1000 ) ); // an hour between passes
	EXPECT_FALSE( worker.Call( nullptr, 0, 0 ) );
	EXPECT_EQ( worker.AddJob( nullptr, 0, 0 ), nullptr );
	worker.Stop(); // returns at once: the empty call ends the wait
	EXPECT_FALSE( worker.IsRunning() );
}

namespace {

struct Caller {
	Q_WorkerThread *worker = nullptr;
	int				total = 0;
};

std::atomic<int>  s_inside{ 0 };
std::atomic<bool> s_overlapped{ false };

void AddOne( uintptr_t caller, uintptr_t ) {
	if ( s_inside.fetch_add( 1 ) != 0 ) {
		s_overlapped = true;
	}
	reinterpret_cast<Caller *>( caller )->total++;
	s_inside.fetch_sub( 1 );
}

unsigned CallRepeatedly( void *p ) {
	Caller *c = static_cast<Caller *>( p );
	for ( int i = 0; i < 200; i++ ) {
		c->worker->Call( AddOne, reinterpret_cast<uintptr_t>( c ), 0 );
	}
	return 0;
}

} // namespace

TEST( WorkerThread, ManyCallersAreServedOneAtATime ) {
	Q_WorkerThread worker;
	ASSERT_TRUE( worker.Start( false, 5 ) );
	Caller		callers[4];
	win::HANDLE threads[4];
	for ( int i = 0; i < 4; i++ ) {
		callers[i].worker = &worker;
		threads[i] = win::BeginThreadEx( nullptr, 0, CallRepeatedly, &callers[i], 0, nullptr );
		ASSERT_NE( threads[i], nullptr );
	}
	for ( win::HANDLE t : threads ) {
		win::WaitForSingleObject( t, win::INFINITE );
		win::CloseHandle( t );
	}
	for ( const Caller &c : callers ) {
		EXPECT_EQ( c.total, 200 );
	}
	EXPECT_FALSE( s_overlapped.load() );
	worker.Stop();
}
