/*
 * Gives events and threads one shared wait routine. A handle resolves to a DispatchObject, whose
 * signalled flag and reference count are guarded by DispatcherLock(). DispatcherWait sleeps on the
 * calling thread's own condition variable until a setter such as SetEvent marks the object and
 * wakes its waiters. Functions ending in Locked need that lock already held, while DispatcherWait
 * and the calls built on it take it themselves.
 */
#include "platform/win/Event.h"
#include "platform/win/Thread.h"
#include "platform/win/KernelObject.h"

#include <chrono>
#include <thread>

namespace win {

void ReleaseLocked( DispatchObject *object ) {
	if ( --object->references == 0 ) {
		delete object;
	}
}

bool KernelObject::Close() {
	std::lock_guard<std::mutex> lock( DispatcherLock() );
	ReleaseLocked( object );
	object = nullptr;
	return true;
}

DispatchObject *ResolveHandle( HANDLE h ) {
	if ( h == nullptr || h == INVALID_HANDLE_VALUE ) {
		return nullptr;
	}
	KernelObject *const k = dynamic_cast<KernelObject *>( h );
	return k != nullptr ? k->object : nullptr;
}

static DispatchObject *ResolveEvent( HANDLE h ) {
	DispatchObject *const object = ResolveHandle( h );
	return ( object != nullptr && object->kind == kernelKind_t::EVENT ) ? object : nullptr;
}

/*
========================
DispatcherWait

A signalled object satisfies the wait first; otherwise an alertable wait with
calls pending runs them all, including any they queue in turn, and returns
WAIT_IO_COMPLETION.
========================
*/
DWORD DispatcherWait( DispatchObject *object, DWORD milliseconds, bool alertable ) {
	ThreadObject *const self = CurrentThreadObject();
	if ( alertable ) {
		RunAlertableWaitHook();
	}
	const auto					 deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds( milliseconds );
	std::unique_lock<std::mutex> lock( DispatcherLock() );
	for ( ;; ) {
		if ( object != nullptr && object->signalled ) {
			// Clearing the signal under the lock lets one waiter through per signal of an
			// auto-reset object. Manual-reset objects, threads among them, stay signalled for the
			// next waiter too.
			if ( !object->manualReset ) {
				object->signalled = false;
			}
			return WAIT_OBJECT_0;
		}
		if ( alertable && !self->apcs.empty() ) {
			while ( !self->apcs.empty() ) {
				const ApcEntry apc = self->apcs.front();
				self->apcs.pop_front();
				// The entry is copied and popped before the lock is dropped, so the call may
				// itself wait or set events, which take the same lock.
				lock.unlock();
				apc.fn( apc.data );
				lock.lock();
			}
			return WAIT_IO_COMPLETION;
		}
		if ( milliseconds == 0 ) {
			if ( object == nullptr ) {
				lock.unlock();
				std::this_thread::yield();
			}
			return WAIT_TIMEOUT;
		}
		// Registered under the lock SetEvent also takes, so a signal cannot slip in between the
		// check above and the sleep. The deadline is absolute, so a wake that satisfies nothing
		// loops without lengthening the wait.
		AddWaiterLocked( self, object );
		std::cv_status status = std::cv_status::no_timeout;
		if ( milliseconds == INFINITE ) {
			self->wake.wait( lock );
		} else {
			status = self->wake.wait_until( lock, deadline );
		}
		RemoveWaiterLocked( self );
		if ( status == std::cv_status::timeout ) {
			// Look once more: a signal may have come with the time-out.
			if ( alertable && !self->apcs.empty() ) {
				continue;
			}
			if ( object != nullptr && object->signalled ) {
				continue;
			}
			return WAIT_TIMEOUT;
		}
	}
}

DWORD WaitForSingleObject( HANDLE h, DWORD milliseconds ) {
	return WaitForSingleObjectEx( h, milliseconds, 0 );
}

DWORD WaitForSingleObjectEx( HANDLE h, DWORD milliseconds, BOOL alertable ) {
	DispatchObject *const object = ResolveHandle( h );
	if ( object == nullptr ) {
		return WAIT_FAILED;
	}
	return DispatcherWait( object, milliseconds, alertable != 0 );
}

HANDLE CreateEvent( void *, BOOL manualReset, BOOL initialState, const char *name ) {
	// Named events are refused, not created as unnamed ones.
	if ( name != nullptr ) {
		return nullptr;
	}
	DispatchObject *const event = new DispatchObject( kernelKind_t::EVENT );
	event->manualReset = manualReset != 0;
	event->signalled = initialState != 0;
	return new KernelObject( event );
}

BOOL SetEvent( HANDLE h ) {
	DispatchObject *const event = ResolveEvent( h );
	if ( event == nullptr ) {
		return 0;
	}
	std::lock_guard<std::mutex> lock( DispatcherLock() );
	event->signalled = true;
	WakeWaitersLocked( event );
	return 1;
}

BOOL ResetEvent( HANDLE h ) {
	DispatchObject *const event = ResolveEvent( h );
	if ( event == nullptr ) {
		return 0;
	}
	std::lock_guard<std::mutex> lock( DispatcherLock() );
	event->signalled = false;
	return 1;
}

} // namespace win
