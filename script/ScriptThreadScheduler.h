#ifndef SCRIPT_SCRIPTTHREADSCHEDULER_H
#define SCRIPT_SCRIPTTHREADSCHEDULER_H

#include <cstdint>
#include <deque>
#include <vector>

#include "base/Q_String.h"
#include "platform/win/Handle.h"
#include "script/BattleScriptInterface.h"

class Q_File;
class ScriptEvent;
class StateHash;

/*
===============================================================================

	ScriptThreadScheduler

	Every call into a script library runs on a pooled script thread while
	the driving thread waits: exactly one of the two runs at any moment, so
	nothing here needs a lock. A blocking export parks its thread on a wait
	record and hands control back; once per step Step tests the parked
	calls in the order they first parked and resumes each whose wait holds,
	in that step only. Event calls run one at a time: while one is parked a
	further event call is queued, and at most one queued call starts per
	step, in a step whose walk met no parked event call.

	Abort, Save and Load calls never park (their waits return at once). A
	parked call that is ended (its script unloaded, or shutdown) unwinds
	to its thread's routine; the thread is joined before anything it used
	is freed. A script's request for another library is carried out after
	the step's script update, never inside a call.

===============================================================================
*/

class ScriptThreadScheduler {
public:
	typedef BattleScriptInterface::SetupFunc CallFunc;
	typedef BattleScriptInterface::EventFunc EventFunc;
	typedef BattleScriptInterface::SaveFunc	 SaveFunc;
	typedef BattleScriptInterface::LoadFunc	 LoadFunc;

	struct Worker;
	struct DeferredCall {
		EventFunc			   entry = nullptr;
		BattleScriptInterface *iface = nullptr;
		uint32_t			   kind = 0xFFFFFFFFu;
		uint32_t			   a = 0;
		uint32_t			   b = 0;
	};

	ScriptThreadScheduler() = default;
	~ScriptThreadScheduler() { Clear(); }

	// Sets the scheduler up; true when it is set up.
	bool Init();
	// Ends every thread and frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }
	// Ends every thread, drops every queued call and the pending load.
	void Clear();
	// From the game reset, after the scripts were unloaded: the queued calls are dropped.
	void ResetForNewGame();

	void RunCall( CallFunc entry, BattleScriptInterface *iface );
	void RunEventCall( EventFunc entry, BattleScriptInterface *iface, uint32_t kind, uint32_t a, uint32_t b, bool eventCall );
	void RunAbortCall( CallFunc entry, BattleScriptInterface *iface );
	bool RunFileCall( SaveFunc entry, const BattleScriptInterface *iface, Q_File &file );
	bool RunFileCall( LoadFunc entry, BattleScriptInterface *iface, Q_File &file );

	// On a script thread: parks the running call until the wait holds (the record is taken over). Returns
	// at once, dropping the record, when the call may not park or no script call is running here.
	void Park( ScriptEvent *condition );
	// Once per step: resumes the parked calls whose waits hold, then starts at most one queued call.
	void Step();

	// Ends the interface's parked calls and drops its queued calls.
	void				KillParkedCalls( BattleScriptInterface *iface );
	bool				HasParkedEventCall() const;
	uint32_t			GetParkedCount() const { return static_cast<uint32_t>( parked.size() ); }
	uint32_t			GetDeferredCount() const { return static_cast<uint32_t>( deferred.size() ); }
	// The queued call at index in start order; null past the last.
	const DeferredCall *GetDeferredCall( uint32_t index ) const { return index < deferred.size() ? &deferred[index] : nullptr; }
	uint32_t			GetThreadCount() const { return static_cast<uint32_t>( idle.size() + parked.size() ); }

	// Kind 1 asks for the library `name` after the step's script update; another request replaces it.
	void RequestScriptLoad( uint32_t kind, const Q_String &name );
	bool HasPendingLoad() const { return pendingKind == 1; }
	// Unloads every script and loads the pending one with its Setup; nothing without a request.
	void ProcessPendingLoad();
	// Set by the game-over panel's quit choice: no step runs once the game has ended.
	void Halt() { halted = true; }

	bool SaveDeferredCalls( Q_File &file ) const;
	// A call whose script index names no loaded script is dropped.
	bool LoadDeferredCalls( Q_File &file );
	void AddToStateHash( StateHash &hash ) const;

private:
	Worker *TakeWorker();
	Worker *StartWorker( BattleScriptInterface *iface );
	void	RunPlainCall( CallFunc entry, BattleScriptInterface *iface, bool mayPark );
	void	Hand( Worker *worker, void *call );
	void	Resume( Worker *worker );
	void	EndWorker( Worker *worker );
	void	FinishHand( Worker *worker );

	bool					 initialised = false;
	win::HANDLE				 sharedEvent = nullptr;
	Worker					*current = nullptr;
	std::vector<Worker *>	 idle;
	std::vector<Worker *>	 parked;
	std::deque<DeferredCall> deferred;
	bool					 halted = false;
	uint32_t				 pendingKind = 0;
	Q_String				 pendingName;
};

extern ScriptThreadScheduler g_ScriptThreadScheduler;

#endif
