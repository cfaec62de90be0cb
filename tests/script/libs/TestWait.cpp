// A test mission: waits in Setup, in one event handler and in Abort; another handler re-registers its
// timer, one asks for another library; its saved data is one word.
#include <cstdio>

#include "base/Q_File.h"
#include "base/Q_String.h"
#include "script/BattleScriptInterface.h"
#include "tests/script/libs/ScriptTestLog.h"

namespace {
// Internal linkage keeps this word out of reach of other files, so a test reads and sets it
// through the two exports at the end.
unsigned int s_Saved = 0;
}

extern "C" void Setup( BattleScriptInterface *s ) {
	ScriptTestLog( "setup" );
	// "setup" is logged before the wait and "setup-end" after it, so the log shows whether the
	// wait has returned.
	s->WaitGameTime( 2.0f );
	ScriptTestLog( "setup-end" );
}

extern "C" void Event( BattleScriptInterface *s, BSEvent kind, unsigned int a, unsigned int ) {
	char text[64];
	// Kind 3 with a = 5 logs "event 3 5". The branches below test a alone, whatever the kind.
	std::snprintf( text, sizeof( text ), "event %u %u", static_cast<unsigned>( kind ), a );
	ScriptTestLog( text );
	if ( a == 1 ) {
		s->WaitGameTime( 1.0f );
		ScriptTestLog( "event1-end" );
	} else if ( a == 5 ) {
		s->RegisterCountdownGameTimer( 5, 0.0f );
	} else if ( a == 9 ) {
		Q_String name;
		name.AssignNarrow( "TestSwitch" );
		s->LoadScript( name );
	} else if ( a == 7 ) {
		s_Saved = 77;
	}
}

extern "C" void Skip( BattleScriptInterface * ) {
	ScriptTestLog( "skip" );
}

extern "C" void Abort( BattleScriptInterface *s ) {
	ScriptTestLog( "abort" );
	s->WaitGameTime( 10.0f );
	ScriptTestLog( "abort-end" );
}

extern "C" bool Save( const BattleScriptInterface *, Q_File &file ) {
	ScriptTestLog( "save" );
	// Load reads back the same four bytes, so both sizes must change together with the type of
	// s_Saved.
	return file.Write( &s_Saved, 4, 1, false );
}

extern "C" bool Load( BattleScriptInterface *, Q_File &file ) {
	ScriptTestLog( "load" );
	return file.Read( &s_Saved, 4, 1 );
}

extern "C" unsigned int TestSavedWord() {
	return s_Saved;
}

extern "C" void TestSetSavedWord( unsigned int v ) {
	s_Saved = v;
}
