// The tutorials' script libraries (built four times, once under each tutorial's name): the tutorial level's units
// stand where they are placed; the script does nothing.
#include "base/Q_File.h"
#include "script/BattleScriptInterface.h"

extern "C" void Setup( BattleScriptInterface * ) {}

extern "C" void Event( BattleScriptInterface *, BSEvent, unsigned int, unsigned int ) {}

extern "C" bool Save( const BattleScriptInterface *, Q_File & ) {
	return true;
}

extern "C" bool Load( BattleScriptInterface *, Q_File & ) {
	return true;
}
