#include "script/ScriptExportSupport.h"

#include "app/GameClock.h"

/*
================
ScriptTimerEnd

A value outside the 32-bit range converts as the processor's conversion
does: to the integer indefinite.
================
*/
uint32_t ScriptTimerEnd( float seconds ) {
	const float ms = seconds * 1000.0f;
	int32_t		whole = INT32_MIN;
	if ( ms > -2147483648.0f && ms < 2147483648.0f ) {
		whole = static_cast<int32_t>( ms );
	}
	return g_GameClock.GetGameTime() + static_cast<uint32_t>( whole );
}
