// A test mission that only says it was set up, and checks the thread's floating-point mode first.
#include "base/Q_CpuInfo.h"
#include "script/BattleScriptInterface.h"
#include "tests/script/libs/ScriptTestLog.h"

extern "C" void Setup( BattleScriptInterface * ) {
	ScriptTestLog( IsFloatingPointModeSet() ? "switch-setup mode" : "switch-setup no-mode" );
}

extern "C" void Abort( BattleScriptInterface * ) {
	ScriptTestLog( "switch-abort" );
}
