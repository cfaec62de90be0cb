#ifndef BASE_Q_WORKERTHREAD_H
#define BASE_Q_WORKERTHREAD_H

#include "base/Q_ValueList.h"
#include "platform/win/CriticalSection.h"
#include "platform/win/Handle.h"

#include <atomic>
#include <cstdint>

/*
===============================================================================

	Worker thread

	One Q_WorkerThread owns one thread that runs its list of jobs over and
	over, one pass after another, with an alertable wait of the idle time
	between passes. Jobs stay in the list and run once in every pass until
	removed; a pass holds the worker's critical section throughout, so adding
	or removing jobs from another thread waits for the pass to end, and a job
	may add or remove jobs (itself included) on the worker thread. While
	paused or held, passes run no jobs. Pause belongs to the worker's owner;
	Hold belongs to a job's owner that must keep its job from running while
	it works under its own lock (it may still Call the worker meanwhile).

	Call runs one procedure on the worker thread while the caller waits: it
	is delivered as an asynchronous procedure call and runs during the
	worker's alertable wait, never during a pass, paused or not.

	Procedure arguments are pointer-sized, so a job can carry an object.

===============================================================================
*/

typedef void ( *Q_WorkerProc )( uintptr_t a, uintptr_t b );

struct Q_WorkerJob {
	Q_WorkerProc proc;
	uintptr_t	 a;
	uintptr_t	 b;
};

class Q_WorkerThread {
public:
	typedef Q_ValueList<Q_WorkerJob>::Node *jobHandle_t;

	Q_WorkerThread();
	~Q_WorkerThread();

	// Creates the thread and returns once it runs; false when one exists or creation fails (the jobs are then dropped).
	bool Start( bool startPaused, uint32_t idleWaitMilliseconds );
	// Ends the thread after its current pass or call, waits for it and drops every job; nothing without a thread.
	void Stop();

	// Appends a job at the end of the list and returns its handle; null for a null procedure.
	jobHandle_t AddJob( Q_WorkerProc proc, uintptr_t a, uintptr_t b );
	// Unlinks the job from the list.
	void		RemoveJob( jobHandle_t job );
	// Makes the following passes run no jobs.
	void		Pause();
	// Lets the following passes run the jobs again.
	void		Resume();
	// Makes the following passes skip their jobs and returns once a pass under way has ended (at once on the worker thread).
	void		Hold();
	// Ends a hold: the following passes run the jobs again unless paused.
	void		Release();

	// Returns true when called on the worker thread.
	bool IsWorkerThread() const;
	// Runs proc( a, b ) on the worker thread and returns once it has finished;
	// false without a thread, without a procedure, or when the call cannot be queued.
	bool Call( Q_WorkerProc proc, uintptr_t a, uintptr_t b );

	// Returns true while a thread runs.
	bool		 IsRunning() const { return thread != nullptr; }
	// Returns the number of jobs in the list.
	unsigned int GetJobCount();

private:
	static constexpr unsigned int JOB_BLOCK_SIZE = 4;

	std::atomic<uint32_t>	 threadId;
	win::HANDLE				 thread;
	win::HANDLE				 startedEvent;
	win::HANDLE				 stoppedEvent;
	win::CRITICAL_SECTION	 section;
	std::atomic<bool>		 paused;
	std::atomic<bool>		 held;
	std::atomic<bool>		 stopRequested;
	uint32_t				 idleWait;
	Q_ValueList<Q_WorkerJob> jobs;

	void			Reset();
	void			RunPass();
	static unsigned ThreadMain( void *worker );
	static void		CallApc( uintptr_t record );
	static void		WakeApc( uintptr_t unused );
};

#endif
