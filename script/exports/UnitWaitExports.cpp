/*
 * Each export packs one wait into a new ScriptEvent: the words go into the shared
 * g_ScriptEventParams, SetParams names the event kind, and the scheduler parks it. ResetWrite has
 * to come first because every wait reuses that one buffer.
 */
#include "script/BattleScriptInterface.h"
#include "script/ScriptEvent.h"
#include "script/ScriptThreadScheduler.h"

// Words: unit, x, y, the tolerance 0.5 (kept, not read).
void BattleScriptInterface::WaitForArrival( uint32_t unitId, float x, float y ) {
	ScriptEvent *e = new ScriptEvent;
	g_ScriptEventParams.ResetWrite();
	g_ScriptEventParams.PutWord( unitId );
	g_ScriptEventParams.PutFloat( x );
	g_ScriptEventParams.PutFloat( y );
	g_ScriptEventParams.PutFloat( 0.5f );
	e->SetParams( BSE_UNIT_ARRIVED );
	g_ScriptThreadScheduler.Park( e );
}

void BattleScriptInterface::WaitForFacing( uint32_t unitId, float x, float y ) {
	ScriptEvent *e = new ScriptEvent;
	g_ScriptEventParams.ResetWrite();
	g_ScriptEventParams.PutWord( unitId );
	g_ScriptEventParams.PutFloat( x );
	g_ScriptEventParams.PutFloat( y );
	e->SetParams( BSE_UNIT_FACING );
	g_ScriptThreadScheduler.Park( e );
}

// The unit id is the only word here, since idling has no point to compare with.
void BattleScriptInterface::WaitForIdle( uint32_t unitId ) {
	ScriptEvent *e = new ScriptEvent;
	g_ScriptEventParams.ResetWrite();
	g_ScriptEventParams.PutWord( unitId );
	e->SetParams( BSE_UNIT_IDLE );
	g_ScriptThreadScheduler.Park( e );
}
