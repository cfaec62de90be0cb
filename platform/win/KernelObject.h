#ifndef PLATFORM_WIN_KERNELOBJECT_H
#define PLATFORM_WIN_KERNELOBJECT_H

// Private to platform/win: the objects behind event and thread handles, and
// the dispatcher lock that guards every object's state and every queue of
// asynchronous procedure calls.

#include "platform/win/Handle.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace win {

enum class kernelKind_t {
	EVENT,
	THREAD
};

// Shared state of an event or a thread; counted, guarded by the dispatcher lock.
struct DispatchObject {
	kernelKind_t kind;
	int			 references = 1;
	bool		 signalled = false;
	bool		 manualReset = false;

	explicit DispatchObject( kernelKind_t k ) : kind( k ) {}
	virtual ~DispatchObject() = default;
};

struct ApcEntry {
	void ( *fn )( ULONG_PTR );
	ULONG_PTR data;
};

struct ThreadObject : DispatchObject {
	DWORD					id = 0;
	DWORD					exitCode = 0;
	bool					ended = false;
	std::deque<ApcEntry>	apcs;
	// While the thread waits: woken alone, by a signal of the object it waits on or a call queued to it.
	std::condition_variable wake;
	const DispatchObject   *waitingOn = nullptr;

	ThreadObject() : DispatchObject( kernelKind_t::THREAD ) { manualReset = true; }
};

// Guards all object state and the procedure-call queues.
std::mutex &DispatcherLock();
// With the dispatcher lock held: the calling thread's wait on the object (null: none) begins or ends.
void		AddWaiterLocked( ThreadObject *self, const DispatchObject *object );
void		RemoveWaiterLocked( ThreadObject *self );
// With the dispatcher lock held: wakes the threads waiting on a signalled object, or the thread a call was
// queued to. Only those threads wake, however many others wait.
void		WakeWaitersLocked( const DispatchObject *object );
void		WakeThreadLocked( ThreadObject *thread );
// Drops one reference with the dispatcher lock held; deletes the object at 0.
void		ReleaseLocked( DispatchObject *object );

// The handle: one reference of its object.
struct KernelObject : HandleObject {
	DispatchObject *object;

	explicit KernelObject( DispatchObject *o ) : object( o ) {}
	bool Close() override;
};

// The object behind a handle; null when the handle is not an event or thread handle.
DispatchObject *ResolveHandle( HANDLE h );
// The calling thread's object, created on first use for threads not started by BeginThreadEx.
ThreadObject   *CurrentThreadObject();
// Runs the calling thread's alertable-wait hook, if any. Called without the lock.
void			RunAlertableWaitHook();
// Runs a wait; object may be null (a sleep). Called without the lock.
DWORD			DispatcherWait( DispatchObject *object, DWORD milliseconds, bool alertable );

} // namespace win

#endif
