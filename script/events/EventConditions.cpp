/*
 * Finds the check for an event kind by asking the unit, building, player, area and timer tables in
 * turn; the first non-null answer wins.
 */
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
	if ( ScriptEventCondition c = GetBuildingEventCondition( kind ) ) {
		return c;
	}
	if ( ScriptEventCondition c = GetPlayerEventCondition( kind ) ) {
		return c;
	}
	if ( ScriptEventCondition c = GetAreaEventCondition( kind ) ) {
		return c;
	}
	return GetTimerEventCondition( kind );
}
