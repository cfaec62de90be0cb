/*
 * Keeps a thread object for every thread that asks for one and ends that object when its thread
 * exits. BeginThreadEx creates the object up front and the new thread adopts it, while any other
 * thread gets one on its first CurrentThreadObject call. One dispatcher lock guards the waiter
 * list, the call queues, the reference counts and the end state, and functions whose names end in
 * Locked expect the caller to hold it. Queueing a call or ending a thread changes that state under
 * the lock and then wakes the threads concerned.
 */
#include "platform/win/Thread.h"

#include <vector>
#include "platform/win/KernelObject.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace win {

namespace {

std::atomic<DWORD> s_nextThreadId{ 1 };

thread_local ThreadObject *t_self = nullptr;
// Stays readable after t_reaper is destroyed, so thread-exit code that runs later can tell that
// the reaper has gone.
thread_local bool		   t_reaperDone = false;

// Ends the calling thread's object when the thread exits: the handle becomes
// signalled, queued calls are dropped and the thread's own reference goes.
struct ThreadReaper {
	bool armed = false;
	~ThreadReaper() {
		t_reaperDone = true;
		ThreadObject *const self = t_self;
		if ( !armed || self == nullptr ) {
			return;
		}
		{
			std::lock_guard<std::mutex> lock( DispatcherLock() );
			self->ended = true;
			self->signalled = true;
			self->apcs.clear();
			t_self = nullptr;
			WakeWaitersLocked( self );
			// Comes last because it may give up the final reference, after which self must not be
			// touched.
			ReleaseLocked( self );
		}
	}
};

thread_local ThreadReaper t_reaper;

void AdoptThreadObject( ThreadObject *self ) {
	t_self = self;
	if ( !t_reaperDone ) {
		// Using t_reaper here also constructs it for this thread, which registers the destructor
		// that runs at thread exit.
		t_reaper.armed = true;
	}
}

} // namespace

std::mutex &DispatcherLock() {
	static std::mutex *const lock = new std::mutex; // never destroyed: exit-time waits still use it
	return *lock;
}

static std::vector<ThreadObject *> &Waiters() {
	static std::vector<ThreadObject *> *const waiters = new std::vector<ThreadObject *>; // guarded by the lock
	return *waiters;
}

void AddWaiterLocked( ThreadObject *self, const DispatchObject *object ) {
	self->waitingOn = object;
	Waiters().push_back( self );
}

void RemoveWaiterLocked( ThreadObject *self ) {
	std::vector<ThreadObject *> &w = Waiters();
	for ( size_t i = 0; i < w.size(); i++ ) {
		if ( w[i] == self ) {
			// The last entry fills the gap, so the order is not kept: removing A from A, B, C
			// leaves C, B.
			w[i] = w.back();
			w.pop_back();
			break;
		}
	}
	self->waitingOn = nullptr;
}

void WakeWaitersLocked( const DispatchObject *object ) {
	for ( ThreadObject *t : Waiters() ) {
		if ( t->waitingOn == object ) {
			t->wake.notify_one();
		}
	}
}

// Notifies the thread only if it is in the waiter list, whatever it waits on; otherwise this does
// nothing.
void WakeThreadLocked( ThreadObject *thread ) {
	for ( ThreadObject *t : Waiters() ) {
		if ( t == thread ) {
			t->wake.notify_one();
		}
	}
}

ThreadObject *CurrentThreadObject() {
	if ( t_self == nullptr ) {
		ThreadObject *const self = new ThreadObject;
		self->id = s_nextThreadId.fetch_add( 1 );
		AdoptThreadObject( self );
	}
	return t_self;
}

static ThreadObject *ResolveThread( HANDLE h ) {
	DispatchObject *const object = ResolveHandle( h );
	return ( object != nullptr && object->kind == kernelKind_t::THREAD ) ? static_cast<ThreadObject *>( object ) : nullptr;
}

HANDLE BeginThreadEx( void *, unsigned, THREAD_START start, void *arg, unsigned, unsigned *threadId ) {
	if ( start == nullptr ) {
		return nullptr;
	}
	ThreadObject *const thread = new ThreadObject;
	thread->id = s_nextThreadId.fetch_add( 1 );
	// Both are counted before the start, so a thread that finishes at once cannot free the object
	// before the handle is made.
	thread->references = 2; // the returned handle and the running thread
	if ( threadId != nullptr ) {
		*threadId = thread->id;
	}
	try {
		std::thread( [thread, start, arg]() {
			AdoptThreadObject( thread );
			const unsigned				code = start( arg );
			// The code is stored before the thread's exit destructors set ended, so a reader that
			// sees ended also sees the final code. The lock is released on return, before the
			// reaper takes it.
			std::lock_guard<std::mutex> lock( DispatcherLock() );
			thread->exitCode = code;
		} ).detach();
	} catch ( const std::system_error & ) {
		delete thread;
		if ( threadId != nullptr ) {
			*threadId = 0;
		}
		return nullptr;
	}
	return new KernelObject( thread );
}

DWORD GetCurrentThreadId() {
	return CurrentThreadObject()->id;
}

HANDLE DuplicateCurrentThreadHandle() {
	ThreadObject *const			self = CurrentThreadObject();
	std::lock_guard<std::mutex> lock( DispatcherLock() );
	self->references++;
	return new KernelObject( self );
}

BOOL GetExitCodeThread( HANDLE h, DWORD *exitCode ) {
	const ThreadObject *const thread = ResolveThread( h );
	if ( thread == nullptr || exitCode == nullptr ) {
		return 0;
	}
	std::lock_guard<std::mutex> lock( DispatcherLock() );
	*exitCode = thread->ended ? thread->exitCode : STILL_ACTIVE;
	return 1;
}

DWORD QueueUserAPC( PAPCFUNC fn, HANDLE h, ULONG_PTR data ) {
	ThreadObject *const thread = ResolveThread( h );
	if ( fn == nullptr || thread == nullptr ) {
		return 0;
	}
	{
		// Testing ended and queueing under one lock keeps a call from slipping in after the reaper
		// has cleared the queue.
		std::lock_guard<std::mutex> lock( DispatcherLock() );
		if ( thread->ended ) {
			return 0;
		}
		thread->apcs.push_back( ApcEntry{ fn, data } );
		WakeThreadLocked( thread );
	}
	return 1;
}

static thread_local ALERTABLE_WAIT_HOOK t_alertableWaitHook = nullptr;

ALERTABLE_WAIT_HOOK SetAlertableWaitHook( ALERTABLE_WAIT_HOOK hook ) {
	const ALERTABLE_WAIT_HOOK previous = t_alertableWaitHook;
	t_alertableWaitHook = hook;
	return previous;
}

void RunAlertableWaitHook() {
	if ( t_alertableWaitHook != nullptr ) {
		t_alertableWaitHook();
	}
}

DWORD SleepEx( DWORD milliseconds, BOOL alertable ) {
	const DWORD r = DispatcherWait( nullptr, milliseconds, alertable != 0 );
	return r == WAIT_IO_COMPLETION ? WAIT_IO_COMPLETION : 0;
}

void Sleep( DWORD milliseconds ) {
	DispatcherWait( nullptr, milliseconds, false );
}

} // namespace win
