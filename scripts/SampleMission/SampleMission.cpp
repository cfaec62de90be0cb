// The sample data set's mission: a countdown of 10 s that starts again each time it ends; the script's status
// is the number of countdowns ended, kept in saved games.
#include "base/Q_File.h"
#include "script/BattleScriptInterface.h"

namespace {

constexpr unsigned int TIMER_ID = 1;
constexpr float		   TIMER_SECONDS = 10.0f;

} // namespace

extern "C" void Setup( BattleScriptInterface *script ) {
	script->SetScriptStatus( 0 );
	script->RegisterCountdownGameTimer( TIMER_ID, TIMER_SECONDS );
}

extern "C" void Event( BattleScriptInterface *script, BSEvent kind, unsigned int id, unsigned int ) {
	if ( kind != BSE_COUNTDOWN_GAME_TIMER || id != TIMER_ID ) {
		return;
	}
	script->SetScriptStatus( script->GetScriptStatus() + 1 );
	script->RegisterCountdownGameTimer( TIMER_ID, TIMER_SECONDS );
}

// The count is the interface's status, saved with it; the script keeps nothing of its own.
extern "C" bool Save( const BattleScriptInterface *, Q_File & ) {
	return true;
}

extern "C" bool Load( BattleScriptInterface *, Q_File & ) {
	return true;
}
