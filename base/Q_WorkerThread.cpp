#include "base/Q_WorkerThread.h"

#include "platform/win/Event.h"
#include "platform/win/Thread.h"

// The worker whose thread this is; a plain pointer, so that it still reads during the thread's exit.
static thread_local const Q_WorkerThread *t_RunningWorker = nullptr;

namespace {

// A synchronous call, on the caller's stack until its event is signalled.
struct workerCall_t {
	win::HANDLE	 done;
	Q_WorkerProc proc;
	uintptr_t	 a;
	uintptr_t	 b;
};

} // namespace

Q_WorkerThread::Q_WorkerThread()
	: threadId( 0 ), thread( nullptr ), startedEvent( nullptr ), stoppedEvent( nullptr ), paused( false ), held( false ),
	  stopRequested( false ), idleWait( 0 ) {
	win::InitializeCriticalSection( &section );
	jobs.Init( JOB_BLOCK_SIZE, JOB_BLOCK_SIZE );
}

Q_WorkerThread::~Q_WorkerThread() {
	Stop();
	win::EnterCriticalSection( &section );
	jobs.Clear();
	win::LeaveCriticalSection( &section );
	win::DeleteCriticalSection( &section );
}

/*
========================
Q_WorkerThread::Start
========================
*/
bool Q_WorkerThread::Start( bool startPaused, uint32_t idleWaitMilliseconds ) {
	if ( thread != nullptr ) {
		return false;
	}
	startedEvent = win::CreateEvent( nullptr, 0, 0, nullptr );
	stoppedEvent = win::CreateEvent( nullptr, 0, 0, nullptr );
	if ( startedEvent != nullptr && stoppedEvent != nullptr ) {
		paused = startPaused;
		stopRequested = false;
		idleWait = idleWaitMilliseconds;
		unsigned id = 0;
		thread = win::BeginThreadEx( nullptr, 0, ThreadMain, this, 0, &id );
		if ( thread != nullptr ) {
			win::WaitForSingleObject( startedEvent, win::INFINITE );
			return true;
		}
	}
	Reset();
	return false;
}

/*
========================
Q_WorkerThread::Stop

The empty procedure call ends the worker's alertable wait at once, however
long its idle time. Called on the worker thread itself it only asks the
thread to end after the running pass.
========================
*/
void Q_WorkerThread::Stop() {
	if ( thread == nullptr ) {
		return;
	}
	if ( t_RunningWorker == this ) {
		// A job (or an exit run from one) cannot wait for its own thread's end: the thread ends after this pass.
		stopRequested = true;
		return;
	}
	stopRequested = true;
	win::QueueUserAPC( WakeApc, thread, 0 );
	win::WaitForSingleObject( stoppedEvent, win::INFINITE );
	Reset();
}

void Q_WorkerThread::Reset() {
	win::CloseHandle( thread );
	win::CloseHandle( startedEvent );
	win::CloseHandle( stoppedEvent );
	thread = nullptr;
	startedEvent = nullptr;
	stoppedEvent = nullptr;
	threadId = 0;
	paused = false;
	held = false;
	stopRequested = false;
	idleWait = 0;
	win::EnterCriticalSection( &section );
	jobs.Reinitialize( JOB_BLOCK_SIZE, JOB_BLOCK_SIZE );
	win::LeaveCriticalSection( &section );
}

Q_WorkerThread::jobHandle_t Q_WorkerThread::AddJob( Q_WorkerProc proc, uintptr_t a, uintptr_t b ) {
	if ( proc == nullptr ) {
		return nullptr;
	}
	win::EnterCriticalSection( &section );
	jobHandle_t job = jobs.Append( Q_WorkerJob{ proc, a, b } );
	win::LeaveCriticalSection( &section );
	return job;
}

void Q_WorkerThread::RemoveJob( jobHandle_t job ) {
	if ( job == nullptr ) {
		return;
	}
	win::EnterCriticalSection( &section );
	jobs.RemoveNode( job );
	win::LeaveCriticalSection( &section );
}

void Q_WorkerThread::Pause() {
	paused = true;
}

void Q_WorkerThread::Resume() {
	paused = false;
}

/*
========================
Q_WorkerThread::Hold

Entering the critical section waits for a pass under way; the section is
recursive, so on the worker thread this returns at once.
========================
*/
void Q_WorkerThread::Hold() {
	held = true;
	win::EnterCriticalSection( &section );
	win::LeaveCriticalSection( &section );
}

void Q_WorkerThread::Release() {
	held = false;
}

unsigned int Q_WorkerThread::GetJobCount() {
	win::EnterCriticalSection( &section );
	const unsigned int count = jobs.GetCount();
	win::LeaveCriticalSection( &section );
	return count;
}

bool Q_WorkerThread::IsWorkerThread() const {
	const uint32_t id = threadId;
	return id != 0 && id == win::GetCurrentThreadId();
}

/*
========================
Q_WorkerThread::Call
========================
*/
bool Q_WorkerThread::Call( Q_WorkerProc proc, uintptr_t a, uintptr_t b ) {
	if ( thread == nullptr || proc == nullptr ) {
		return false;
	}
	if ( t_RunningWorker == this ) {
		proc( a, b );
		return true;
	}
	workerCall_t record{ win::CreateEvent( nullptr, 0, 0, nullptr ), proc, a, b };
	if ( record.done == nullptr ) {
		return false;
	}
	if ( win::QueueUserAPC( CallApc, thread, reinterpret_cast<uintptr_t>( &record ) ) == 0 ) {
		win::CloseHandle( record.done );
		return false;
	}
	win::WaitForSingleObject( record.done, win::INFINITE );
	win::CloseHandle( record.done );
	return true;
}

void Q_WorkerThread::CallApc( uintptr_t p ) {
	workerCall_t *const record = reinterpret_cast<workerCall_t *>( p );
	record->proc( record->a, record->b );
	win::SetEvent( record->done );
}

void Q_WorkerThread::WakeApc( uintptr_t ) {
}

/*
========================
Q_WorkerThread::RunPass

The list's cursor moves on before each job runs, so a job may remove itself
(or the next job: the removal moves the cursor on).
========================
*/
void Q_WorkerThread::RunPass() {
	win::EnterCriticalSection( &section );
	if ( !paused && !held && !stopRequested ) {
		const Q_WorkerJob *job = jobs.GetFirst();
		while ( job != nullptr ) {
			const Q_WorkerJob current = *job;
			jobs.GetNext();
			current.proc( current.a, current.b );
			const jobHandle_t next = jobs.GetCursor();
			job = next != nullptr ? &next->data : nullptr;
		}
	}
	win::LeaveCriticalSection( &section );
}

unsigned Q_WorkerThread::ThreadMain( void *p ) {
	Q_WorkerThread *const worker = static_cast<Q_WorkerThread *>( p );
	worker->threadId = win::GetCurrentThreadId();
	t_RunningWorker = worker;
	win::SetEvent( worker->startedEvent );
	while ( !worker->stopRequested ) {
		worker->RunPass();
		win::SleepEx( worker->idleWait, 1 );
	}
	win::SetEvent( worker->stoppedEvent );
	return 0;
}
