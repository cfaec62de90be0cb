// A mission for the network tests: it counts next-key presses in its status and, from its timer at 5 s, waits
// 1000 s unless a player skips; each happening is told on the error stream with the game time it came at.
#include <cstdio>

#include "base/Q_File.h"
#include "script/BattleScriptInterface.h"

namespace {

constexpr unsigned int WAIT_TIMER = 1;
constexpr float		   WAIT_TIMER_SECONDS = 5.0f;
constexpr float		   LONG_WAIT_SECONDS = 1000.0f;

void Tell( BattleScriptInterface *s, const char *what ) {
	std::fprintf( stderr, "TestNetInput: %s at %u ms, status %d\n", what, s->GetGameTime(), s->GetScriptStatus() );
}

} // namespace

extern "C" void Setup( BattleScriptInterface *s ) {
	s->SetScriptStatus( 0 );
	s->EnableUserSkip();
	s->RegisterNextKeyEvent();
	s->RegisterCountdownGameTimer( WAIT_TIMER, WAIT_TIMER_SECONDS );
	Tell( s, "setup" );
}

extern "C" void Event( BattleScriptInterface *s, BSEvent kind, unsigned int, unsigned int ) {
	if ( kind == BSE_NEXT_KEY ) {
		s->SetScriptStatus( s->GetScriptStatus() + 1 );
		Tell( s, "next key" );
		s->RegisterNextKeyEvent();
	} else if ( kind == BSE_COUNTDOWN_GAME_TIMER ) {
		Tell( s, "waiting" );
		s->WaitGameTime( LONG_WAIT_SECONDS );
		Tell( s, "wait over" );
	}
}

extern "C" bool Save( const BattleScriptInterface *, Q_File & ) {
	return true;
}

extern "C" bool Load( BattleScriptInterface *, Q_File & ) {
	return true;
}
