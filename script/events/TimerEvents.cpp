#include "app/GameClock.h"
#include "script/ScriptEvent.h"

/*
================
CheckCountdownGameTimer

Words: id, end time. Fires (id, end time) once the game time reaches the end.
================
*/
bool CheckCountdownGameTimer( ScriptEvent &event ) {
	const uint32_t id = g_ScriptEventParams.GetWord();
	const uint32_t end = g_ScriptEventParams.GetWord();
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	if ( g_GameClock.GetGameTime() < end ) {
		return false;
	}
	event.Fire( BSE_COUNTDOWN_GAME_TIMER, id, end );
	return true;
}
