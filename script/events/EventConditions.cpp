#include "script/ScriptEvent.h"

/*
================
GetScriptEventCondition
================
*/
ScriptEventCondition GetScriptEventCondition( uint32_t kind ) {
	switch ( kind ) {
		case BSE_COUNTDOWN_GAME_TIMER:
			return CheckCountdownGameTimer;
		default:
			return nullptr;
	}
}
