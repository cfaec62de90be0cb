#include "app/GameClock.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptEvent.h"
#include "script/ScriptExportSupport.h"
#include "script/ScriptManager.h"

/*
================
BattleScriptInterface::RegisterCountdownGameTimer

Words: id, the game time at which it ends.
================
*/
void BattleScriptInterface::RegisterCountdownGameTimer( unsigned int id, float seconds ) {
	ScriptEvent *e = new ScriptEvent;
	g_ScriptEventParams.ResetWrite();
	g_ScriptEventParams.PutWord( id );
	g_ScriptEventParams.PutWord( ScriptTimerEnd( seconds ) );
	e->SetParams( BSE_COUNTDOWN_GAME_TIMER );
	AppendEvent( e );
}

/*
================
BattleScriptInterface::EnableScriptEventType

A kind outside the set is ignored.
================
*/
void BattleScriptInterface::EnableScriptEventType( BSEvent type, bool enable ) {
	g_ScriptManager.SetEventTypeEnabled( static_cast<uint32_t>( type ), enable );
}
