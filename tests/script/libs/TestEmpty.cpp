// A library that exports none of the entries, and names every export of the interface so far: it loads only
// when the program exports them all.
#include "base/Q_String.h"
#include "script/BattleScriptInterface.h"

extern "C" void NotAnEntry( BattleScriptInterface *s, Q_File &file ) {
	Q_String name;
	float	 x, y, z;
	s->RegisterCountdownGameTimer( 1, 1.0f );
	s->EnableScriptEventType( BSE_UNIT_KILLED, true );
	s->WaitGameTime( 1.0f );
	s->LoadScript( name );
	s->SetScriptStatus( s->GetScriptStatus() );
	s->PauseAllEvents();
	s->UnpauseAllEvents();
	s->GetWaypoint( 0, x, y, z );
	s->GetVector( 0, x, y, z );
	s->CallSave( file );
	s->GetGameData();
	unsigned int limits = BattleScriptInterface::MAX_CINEMATIC_PLAYERS + BattleScriptInterface::BATTLESCRIPTINTERFACE_MAX_SCRIPTGLOBAL_COUNT;
	s->SetScriptStatus( static_cast<int>( limits ) );
}
