// The scripts' saved-game section: the first byte picks the reader (bit 2: one interface's block, read by an
// interface whose load entry takes one word; else the manager's section without scripts) and the section's
// version (bits 0 and 1, versions 0 to 3). What reads must write again. An interface's block ends with its unit
// group and the game-wide script groups.

#include <vector>

#include "base/Q_File.h"
#include "fuzz/FuzzSupport.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptGroupTable.h"
#include "script/ScriptManager.h"
#include "script/ScriptThreadScheduler.h"

namespace {

bool LoadWord( BattleScriptInterface *, Q_File &file ) {
	uint32_t word = 0;
	return file.Read( &word, 4, 1 );
}

bool SaveWord( const BattleScriptInterface *, Q_File &file ) {
	const uint32_t word = 7;
	return file.Write( &word, 4, 1, false );
}

void Started() {
	static bool started = [] {
		g_ScriptThreadScheduler.Init();
		return true;
	}();
	(void)started;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	if ( size == 0 || size > 0x100000u ) {
		return 0;
	}
	Started();
	Q_File file;
	if ( !file.OpenMemory( data + 1, static_cast<unsigned int>( size - 1 ), false ) ) {
		return 0;
	}
	if ( ( data[0] & 4u ) != 0 ) {
		BattleScriptInterface iface;
		iface.Init();
		iface.SetLoadFunction( LoadWord );
		iface.SetSaveFunction( SaveWord );
		if ( iface.Load( file ) ) {
			float x, y, z;
			iface.GetWaypoint( 3, x, y, z );
			iface.GetVector( 0, x, y, z );
			FuzzTouch( &x, sizeof( x ) );
			unsigned int group = 0, member = 0;
			uint32_t	 sum = iface.GetUnitGroupCount() + g_ScriptGroups.groupCount;
			if ( iface.ScriptGroupFindUnit( 0x10000, group, member ) ) {
				sum += iface.ScriptGroupGetTotalUnits( g_ScriptGroups.groups[group].id );
			}
			FuzzTouch( &sum, sizeof( sum ) );
		}
		file.Close();
		ResetScriptGroups();
		return 0;
	}
	g_ScriptManager.Init();
	if ( g_ScriptManager.Load( file, data[0] & 3u ) ) {
		uint32_t sum = g_ScriptManager.GetCountdownRemaining() + g_ScriptThreadScheduler.GetDeferredCount();
		FuzzTouch( &sum, sizeof( sum ) );
	}
	file.Close();
	g_ScriptManager.Kill();
	g_ScriptThreadScheduler.ResetForNewGame();
	return 0;
}
