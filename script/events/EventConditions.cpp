#include "script/ScriptEvent.h"

/*
================
GetScriptEventCondition
================
*/
ScriptEventCondition GetScriptEventCondition( uint32_t kind ) {
	if ( ScriptEventCondition c = GetUnitEventCondition( kind ) ) {
		return c;
	}
	return GetTimerEventCondition( kind );
}
