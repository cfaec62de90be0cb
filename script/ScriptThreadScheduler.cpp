/*
 * Runs script calls on threads of their own, so that a script can block in the middle of a call
 * and carry on in a later step. The driving thread takes a pooled Worker, queues CallApc to its
 * thread and waits on the shared event. The script thread signals that event when the call returns
 * or parks, and the Worker's running flag tells which. A parked call keeps its stack and its wait
 * record until Step finds the wait met or EndWorker unwinds it. Until Init has succeeded, Step and
 * the Run functions start nothing.
 */
#include "script/ScriptThreadScheduler.h"

#include <algorithm>

#include "app/StateHash.h"
#include "app/TurnController.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_CpuInfo.h"
#include "platform/win/Event.h"
#include "platform/win/Thread.h"
#include "platform/win/WinTypes.h"
#include "script/ScriptEvent.h"
#include "script/ScriptManager.h"

ScriptThreadScheduler g_ScriptThreadScheduler;

// One pooled thread with the state of its current call. The fields need no lock because each side
// touches them only while the other waits. sharedEvent is the scheduler's own handle, copied here,
// so EndWorker leaves it open.
struct ScriptThreadScheduler::Worker {
	win::HANDLE			   sharedEvent = nullptr;
	win::HANDLE			   ownEvent = nullptr;
	win::HANDLE			   thread = nullptr;
	unsigned			   threadId = 0;
	// Set by StartWorker and cleared by CallApc when the entry returns; still true after a
	// hand-back, it means the call has parked.
	bool				   running = false;
	bool				   eventCall = false;
	bool				   mayPark = true;
	// Set once by EndWorker and never cleared: the thread leaves its loop at the next test.
	bool				   ending = false;
	BattleScriptInterface *iface = nullptr;
	// Owned while the call is parked; Step deletes it before the resume, EndWorker when the call
	// is ended.
	ScriptEvent			  *condition = nullptr;
};

namespace {

typedef ScriptThreadScheduler::Worker Worker;

// Thrown on a parked call's thread when its call is ended: unwinds the script's frames to the call
// routine, which lets the thread end.
struct ScriptThreadEnd {};

enum callForm_t {
	CALL_PLAIN,
	CALL_EVENT,
	CALL_SAVE,
	CALL_LOAD
};

// Lives on the driving thread's stack for one hand-over; the script side reads it only before its entry
// runs, and writes the result of a file call, which cannot park.
struct ScriptCall {
	Worker							*worker = nullptr;
	callForm_t						 form = CALL_PLAIN;
	BattleScriptInterface::SetupFunc plain = nullptr;
	BattleScriptInterface::EventFunc event = nullptr;
	BattleScriptInterface::SaveFunc	 save = nullptr;
	BattleScriptInterface::LoadFunc	 load = nullptr;
	BattleScriptInterface			*iface = nullptr;
	uint32_t						 kind = 0;
	uint32_t						 a = 0;
	uint32_t						 b = 0;
	Q_File							*file = nullptr;
	// Stays false when the entry throws, so a save or load cut short by an exception counts as
	// failed.
	bool							 result = false;
};

/*
================
CallApc

Runs on the script thread during its alertable sleep. A call ended while
parked returns here without handing back: the driving thread waits for
the thread itself.
================
*/
void CallApc( win::ULONG_PTR data ) {
	ScriptCall *call = reinterpret_cast<ScriptCall *>( data );
	// Copied out first: once a plain or event call has parked, Hand returns and the ScriptCall on
	// the driving thread's stack is gone, so nothing after such an entry may read call.
	Worker	   *worker = call->worker;
	try {
		switch ( call->form ) {
			case CALL_PLAIN:
				call->plain( call->iface );
				break;
			case CALL_EVENT:
				call->event( call->iface, static_cast<BSEvent>( call->kind ), call->a, call->b );
				break;
			case CALL_SAVE:
				call->result = call->save( call->iface, *call->file );
				break;
			case CALL_LOAD:
				call->result = call->load( call->iface, *call->file );
				break;
		}
	} catch ( const ScriptThreadEnd & ) {
		return;
	} catch ( ... ) {
		// a script's own exception ends its call as a return would
		if ( worker->ending ) {
			return;
		}
	}
	// These writes come before the shared event is set, since the driving thread reads running as
	// soon as it wakes.
	worker->running = false;
	worker->iface = nullptr;
	// A call that was resumed leaves this manual-reset event set; without the reset the thread's
	// loop would not block before its next call.
	win::ResetEvent( worker->ownEvent );
	SetFloatingPointMode();
	win::SetEvent( worker->sharedEvent );
}

/*
================
ScriptWorkerMain

The lockstep floating-point mode holds from the thread's first call on.
================
*/
unsigned ScriptWorkerMain( void *arg ) {
	Worker *worker = static_cast<Worker *>( arg );
	SetFloatingPointMode();
	for ( ;; ) {
		// This wait is not alertable, so a queued call stays pending here and runs in the SleepEx
		// below.
		win::WaitForSingleObject( worker->ownEvent, win::INFINITE );
		if ( worker->ending ) {
			return 0;
		}
		win::ResetEvent( worker->ownEvent );
		win::SleepEx( 0, 1 );
		// Tested again because the sleep may have lasted for a whole call that parked and was then
		// ended.
		if ( worker->ending ) {
			return 0;
		}
	}
}

} // namespace

/*
================
ScriptThreadScheduler::Init
================
*/
bool ScriptThreadScheduler::Init() {
	// A second Init therefore ends the threads and drops the queue of the first.
	Clear();
	sharedEvent = win::CreateEvent( nullptr, 1, 0, nullptr );
	initialised = sharedEvent != nullptr;
	return initialised;
}

void ScriptThreadScheduler::Kill() {
	Clear();
}

/*
================
ScriptThreadScheduler::Clear
================
*/
void ScriptThreadScheduler::Clear() {
	for ( Worker *w : parked ) {
		EndWorker( w );
	}
	parked.clear();
	for ( Worker *w : idle ) {
		EndWorker( w );
	}
	idle.clear();
	// Closed only after every thread has been joined, as each Worker holds a copy of this handle.
	if ( sharedEvent != nullptr ) {
		win::CloseHandle( sharedEvent );
		sharedEvent = nullptr;
	}
	current = nullptr;
	deferred.clear();
	pendingKind = 0;
	pendingName.Clear();
	halted = false;
	initialised = false;
}

// Worker threads, parked calls and the halted flag are left as they are.
void ScriptThreadScheduler::ResetForNewGame() {
	current = nullptr;
	deferred.clear();
	pendingKind = 0;
	pendingName.Clear();
}

/*
================
ScriptThreadScheduler::TakeWorker

The first idle worker, or a new thread when none is idle.
================
*/
Worker *ScriptThreadScheduler::TakeWorker() {
	if ( !idle.empty() ) {
		// The worker stays in the idle list while its call runs; only FinishHand moves it, and
		// only if the call parked.
		Worker *w = idle.front();
		w->eventCall = false;
		return w;
	}
	Worker *w = new Worker;
	w->sharedEvent = sharedEvent;
	w->ownEvent = win::CreateEvent( nullptr, 1, 0, nullptr );
	w->thread = win::BeginThreadEx( nullptr, 0, ScriptWorkerMain, w, 0, &w->threadId );
	idle.push_back( w );
	return w;
}

/*
================
ScriptThreadScheduler::Hand

The shared event is reset before the call is queued: a thread still in its
sleep may run the call at once.
================
*/
void ScriptThreadScheduler::Hand( Worker *worker, void *call ) {
	// The event is manual-reset, so it is still set from the last hand-back and the wait below
	// would otherwise return at once.
	win::ResetEvent( sharedEvent );
	win::QueueUserAPC( CallApc, worker->thread, reinterpret_cast<win::ULONG_PTR>( call ) );
	SetFloatingPointMode();
	win::SetEvent( worker->ownEvent );
	win::WaitForSingleObject( sharedEvent, win::INFINITE );
}

// A call that handed back while still running has parked.
void ScriptThreadScheduler::FinishHand( Worker *worker ) {
	if ( worker->running && worker->mayPark ) {
		auto it = std::find( idle.begin(), idle.end(), worker );
		if ( it != idle.end() ) {
			idle.erase( it );
		}
		// Appended once, at the first park. A call that parks again after a resume keeps its
		// place, which keeps the order of Step's walk.
		parked.push_back( worker );
	}
	current = nullptr;
}

// The same exchange as Hand but with nothing queued: the thread is blocked inside Park and goes on
// from there. It returns when the call ends or parks again.
void ScriptThreadScheduler::Resume( Worker *worker ) {
	win::ResetEvent( sharedEvent );
	SetFloatingPointMode();
	current = worker;
	win::SetEvent( worker->ownEvent );
	win::WaitForSingleObject( sharedEvent, win::INFINITE );
	current = nullptr;
}

/*
================
ScriptThreadScheduler::StartWorker

An idle worker (or a new one) made current for a call on the interface.
================
*/
Worker *ScriptThreadScheduler::StartWorker( BattleScriptInterface *iface ) {
	Worker *w = TakeWorker();
	current = w;
	w->running = true;
	w->iface = iface;
	return w;
}

/*
================
ScriptThreadScheduler::RunPlainCall

An abort call (mayPark false) must finish without parking.
================
*/
void ScriptThreadScheduler::RunPlainCall( CallFunc entry, BattleScriptInterface *iface, bool mayPark ) {
	if ( !initialised || entry == nullptr ) {
		return;
	}
	Worker *w = StartWorker( iface );
	w->mayPark = mayPark;
	ScriptCall call;
	call.worker = w;
	call.form = CALL_PLAIN;
	call.plain = entry;
	call.iface = iface;
	Hand( w, &call );
	// Restored because the worker goes back to the pool and RunEventCall relies on the flag being
	// true without setting it.
	w->mayPark = true;
	FinishHand( w );
}

void ScriptThreadScheduler::RunCall( CallFunc entry, BattleScriptInterface *iface ) {
	RunPlainCall( entry, iface, true );
}

/*
================
ScriptThreadScheduler::RunEventCall

Queued while a parked call is an event call.
================
*/
void ScriptThreadScheduler::RunEventCall( EventFunc entry, BattleScriptInterface *iface, uint32_t kind, uint32_t a, uint32_t b, bool eventCall ) {
	if ( !initialised || entry == nullptr ) {
		return;
	}
	// With eventCall false the entry runs at once, even beside a parked event call.
	if ( eventCall && HasParkedEventCall() ) {
		DeferredCall d;
		d.entry = entry;
		d.iface = iface;
		d.kind = kind;
		d.a = a;
		d.b = b;
		deferred.push_back( d );
		return;
	}
	Worker *w = StartWorker( iface );
	// Set after StartWorker, because TakeWorker clears the flag on a reused worker.
	w->eventCall = eventCall;
	ScriptCall call;
	call.worker = w;
	call.form = CALL_EVENT;
	call.event = entry;
	call.iface = iface;
	call.kind = kind;
	call.a = a;
	call.b = b;
	Hand( w, &call );
	FinishHand( w );
}

void ScriptThreadScheduler::RunAbortCall( CallFunc entry, BattleScriptInterface *iface ) {
	RunPlainCall( entry, iface, false );
}

/*
================
ScriptThreadScheduler::RunFileCall

A save or load entry cannot park, so its result is always there to read.
================
*/
bool ScriptThreadScheduler::RunFileCall( SaveFunc entry, const BattleScriptInterface *iface, Q_File &file ) {
	if ( !initialised || entry == nullptr ) {
		return false;
	}
	Worker *w = StartWorker( const_cast<BattleScriptInterface *>( iface ) );
	w->mayPark = false;
	ScriptCall call;
	call.worker = w;
	call.form = CALL_SAVE;
	call.save = entry;
	call.iface = const_cast<BattleScriptInterface *>( iface );
	call.file = &file;
	Hand( w, &call );
	w->mayPark = true;
	FinishHand( w );
	return call.result;
}

bool ScriptThreadScheduler::RunFileCall( LoadFunc entry, BattleScriptInterface *iface, Q_File &file ) {
	if ( !initialised || entry == nullptr ) {
		return false;
	}
	Worker *w = TakeWorker();
	current = w;
	w->running = true;
	w->iface = iface;
	w->mayPark = false;
	ScriptCall call;
	call.worker = w;
	call.form = CALL_LOAD;
	call.load = entry;
	call.iface = iface;
	call.file = &file;
	Hand( w, &call );
	w->mayPark = true;
	FinishHand( w );
	return call.result;
}

/*
================
ScriptThreadScheduler::Park
================
*/
void ScriptThreadScheduler::Park( ScriptEvent *condition ) {
	Worker *w = current;
	// Parking needs a current call, made on this very thread, that may park and is not being
	// ended. Otherwise the record, which Park owns, is deleted here.
	if ( w == nullptr || w->threadId != win::GetCurrentThreadId() || !w->mayPark || w->ending ) {
		delete condition;
		// A script that swallowed the first ScriptThreadEnd and blocks again gets another, so it
		// cannot go on waiting in a loop.
		if ( w != nullptr && w->ending && w->threadId == win::GetCurrentThreadId() ) {
			throw ScriptThreadEnd();
		}
		return;
	}
	w->condition = condition;
	// The last resume left this event set. It must be reset before the shared event is signalled,
	// or the driving thread's next wake could be wiped out.
	win::ResetEvent( w->ownEvent );
	SetFloatingPointMode();
	win::SetEvent( w->sharedEvent );
	win::WaitForSingleObject( w->ownEvent, win::INFINITE );
	if ( w->ending ) {
		throw ScriptThreadEnd();
	}
}

/*
================
ScriptThreadScheduler::Step
================
*/
void ScriptThreadScheduler::Step() {
	if ( !initialised || ( halted && g_TurnController.gameOver ) ) {
		return;
	}
	bool metEventCall = false;
	// The size is read anew each round, so a call that parks during the walk is appended and
	// tested in the same step.
	for ( size_t i = 0; i < parked.size(); ) {
		Worker	  *w = parked[i];
		const bool eventCall = w->eventCall;
		// Noted before the wait is tested, so an event call that ends in this step still holds the
		// queue back until the next one.
		metEventCall = metEventCall || eventCall;
		const bool skipping = eventCall && g_ScriptManager.IsSkipping();
		// A call parked without a record is never resumed; it stays until it is ended.
		if ( w->condition == nullptr || !w->condition->Check( nullptr, skipping ) ) {
			i++;
			continue;
		}
		// Freed before the resume, because the script may park again and store a new record in the
		// same field.
		delete w->condition;
		w->condition = nullptr;
		// Kept aside because CallApc clears the worker's interface when the call ends.
		BattleScriptInterface *iface = w->iface;
		Resume( w );
		if ( !w->running ) {
			if ( eventCall ) {
				// Read before the skip state is cleared on the next line, which would lose it.
				const bool userSkip = g_ScriptManager.IsUserSkip();
				g_ScriptManager.SetSkipState( false, false );
				if ( userSkip && iface != nullptr && iface->GetSkipFunc() != nullptr ) {
					// The ended worker is not yet idle, so the skip function runs on another one.
					// It is a plain call: it may park, but its waits are never tested as skipped.
					RunCall( iface->GetSkipFunc(), iface );
				}
			}
			// Searched for again, since calls made meanwhile may have changed the list. After the
			// erase i names the next call: with A, B, C parked and B ended at 1, C moves to 1 and
			// is tested next.
			auto it = std::find( parked.begin(), parked.end(), w );
			if ( it != parked.end() ) {
				i = static_cast<size_t>( it - parked.begin() );
				parked.erase( it );
			}
			idle.push_back( w );
		} else {
			// A skip the user did not ask for carries the call over one wait only; a user's skip
			// lasts until the call returns.
			if ( eventCall && skipping && !g_ScriptManager.IsUserSkip() ) {
				g_ScriptManager.SetSkipState( false, false );
			}
			i++;
		}
	}
	if ( metEventCall || deferred.empty() ) {
		return;
	}
	// Copied and removed before the call runs, as the script may queue further calls.
	const DeferredCall d = deferred.front();
	deferred.pop_front();
	RunEventCall( d.entry, d.iface, d.kind, d.a, d.b, true );
}

/*
================
ScriptThreadScheduler::EndWorker

Wakes the thread with its end asked for (a parked call unwinds to its
routine) and joins it before its records are freed.
================
*/
void ScriptThreadScheduler::EndWorker( Worker *worker ) {
	worker->ending = true;
	if ( worker->thread != nullptr ) {
		Worker *previous = current;
		// Park recognises a thread by current, so this lets it throw again if the unwinding script
		// tries to block.
		current = worker;
		win::SetEvent( worker->ownEvent );
		win::WaitForSingleObject( worker->thread, win::INFINITE );
		win::CloseHandle( worker->thread );
		current = previous;
	}
	if ( worker->ownEvent != nullptr ) {
		win::CloseHandle( worker->ownEvent );
	}
	delete worker->condition;
	delete worker;
}

/*
================
ScriptThreadScheduler::KillParkedCalls
================
*/
void ScriptThreadScheduler::KillParkedCalls( BattleScriptInterface *iface ) {
	// The script's library must still be loaded here, because unwinding a parked call runs the
	// script's own code.
	for ( size_t i = 0; i < parked.size(); ) {
		if ( parked[i]->iface == iface ) {
			Worker *w = parked[i];
			parked.erase( parked.begin() + static_cast<std::ptrdiff_t>( i ) );
			EndWorker( w );
		} else {
			i++;
		}
	}
	deferred.erase( std::remove_if( deferred.begin(), deferred.end(), [iface]( const DeferredCall &d ) { return d.iface == iface; } ),
					deferred.end() );
}

bool ScriptThreadScheduler::HasParkedEventCall() const {
	for ( const Worker *w : parked ) {
		if ( w->eventCall ) {
			return true;
		}
	}
	return false;
}

/*
================
ScriptThreadScheduler::RequestScriptLoad
================
*/
void ScriptThreadScheduler::RequestScriptLoad( uint32_t kind, const Q_String &name ) {
	if ( kind != 1 ) {
		return;
	}
	pendingKind = 1;
	pendingName = name;
}

/*
================
ScriptThreadScheduler::ProcessPendingLoad
================
*/
void ScriptThreadScheduler::ProcessPendingLoad() {
	if ( pendingKind != 1 ) {
		return;
	}
	Q_String name( pendingName );
	// The request is cleared before the load, so one made while the new script loads is kept for
	// the next pass.
	pendingKind = 0;
	pendingName.Clear();
	g_ScriptManager.UnloadAll();
	g_ScriptManager.LoadScript( name, true );
}

/*
================
ScriptThreadScheduler::SaveDeferredCalls
================
*/
bool ScriptThreadScheduler::SaveDeferredCalls( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteU32( static_cast<uint32_t>( deferred.size() ) );
	for ( const DeferredCall &d : deferred ) {
		// Pointers mean nothing in a file, so the script's index is written and the entry is
		// looked up again on load. Two queued calls take 4 + 2 * 16 = 36 bytes.
		out.WriteS32( g_ScriptManager.GetScriptIndex( d.iface ) );
		out.WriteU32( d.kind );
		out.WriteU32( d.a );
		out.WriteU32( d.b );
	}
	return out.Flush() && out.IsOk();
}

/*
================
ScriptThreadScheduler::LoadDeferredCalls
================
*/
bool ScriptThreadScheduler::LoadDeferredCalls( Q_File &file ) {
	Q_ByteReader in( file );
	uint32_t	 count = 0;
	// 16 is the size of one record, four fields of 4 bytes.
	if ( !in.ReadCount( count, 16 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		int32_t		 index = -1;
		DeferredCall d;
		if ( !in.ReadS32( index ) || !in.ReadU32( d.kind ) || !in.ReadU32( d.a ) || !in.ReadU32( d.b ) ) {
			return false;
		}
		d.iface = g_ScriptManager.GetScriptByIndex( index );
		if ( d.iface == nullptr || d.iface->GetEventFunc() == nullptr ) {
			// The record has been read in full by now, so the next one is still found in its
			// place.
			continue;
		}
		d.entry = d.iface->GetEventFunc();
		deferred.push_back( d );
	}
	return true;
}

/*
================
ScriptThreadScheduler::AddToStateHash
================
*/
void ScriptThreadScheduler::AddToStateHash( StateHash &hash ) const {
	// The counts go in ahead of the entries, and scripts enter by index because addresses differ
	// between machines. Idle threads are left out: their number is not game state.
	hash.AddU32( static_cast<uint32_t>( parked.size() ) );
	for ( const Worker *w : parked ) {
		hash.AddI32( g_ScriptManager.GetScriptIndex( w->iface ) );
		hash.AddBool( w->eventCall );
		if ( w->condition != nullptr ) {
			w->condition->AddToStateHash( hash );
		} else {
			// Fills the place of the wait record, so that a call without one still adds to the
			// hash.
			hash.AddU32( BSE_NUM_EVENT_TYPES );
		}
	}
	hash.AddU32( static_cast<uint32_t>( deferred.size() ) );
	for ( const DeferredCall &d : deferred ) {
		hash.AddI32( g_ScriptManager.GetScriptIndex( d.iface ) );
		hash.AddU32( d.kind );
		hash.AddU32( d.a );
		hash.AddU32( d.b );
	}
	hash.AddU32( pendingKind );
	hash.AddU32( pendingName.GetLength() );
	for ( unsigned int i = 0; i < pendingName.GetLength(); i++ ) {
		hash.AddU32( pendingName[i] );
	}
}
