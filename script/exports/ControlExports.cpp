#include "base/Q_String.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptEvent.h"
#include "script/ScriptExportSupport.h"
#include "script/ScriptManager.h"
#include "script/ScriptThreadScheduler.h"

/*
================
BattleScriptInterface::WaitGameTime

Parks the calling script code until the game time reaches now + seconds;
returns at once inside an abort, save or load call.
================
*/
void BattleScriptInterface::WaitGameTime( float seconds ) {
	ScriptEvent *e = new ScriptEvent;
	g_ScriptEventParams.ResetWrite();
	g_ScriptEventParams.PutWord( 0 );
	g_ScriptEventParams.PutWord( ScriptTimerEnd( seconds ) );
	e->SetParams( BSE_COUNTDOWN_GAME_TIMER );
	g_ScriptThreadScheduler.Park( e );
}

/*
================
BattleScriptInterface::LoadScript

The switch happens after the step's script update.
================
*/
void BattleScriptInterface::LoadScript( const Q_String &name ) {
	g_ScriptThreadScheduler.RequestScriptLoad( 1, name );
}

/*
================
BattleScriptInterface::SetScriptStatus

Ignored while the player skips.
================
*/
void BattleScriptInterface::SetScriptStatus( int status ) {
	if ( g_ScriptManager.IsSkipping() && g_ScriptManager.IsUserSkip() ) {
		return;
	}
	scriptStatus = status;
}

int BattleScriptInterface::GetScriptStatus() const {
	return scriptStatus;
}

void BattleScriptInterface::PauseAllEvents() {
	eventsPaused = 1;
}

void BattleScriptInterface::UnpauseAllEvents() {
	eventsPaused = 0;
}
