/*
 * Carries out script commands that concern the whole screen or every unit. Fades and messages are
 * checked or converted and handed to hooks of g_ScriptServices, and do nothing when the hook is
 * null. Unit commands walk the active list of g_UnitManager, and the remaining working exports
 * pass straight to a global object. The exports at the end accept their arguments and do nothing.
 */
#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "base/Q_Color.h"
#include "base/Q_String.h"
#include "orders/OrderPool.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptExportSupport.h"
#include "script/ScriptServices.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"

/*
===============================================================================

	Screen, message and all-unit exports, and the exports without effect

	The fade and the messages are presentation; the silhouette switch and
	what is done to every unit are simulation.

===============================================================================
*/

void BattleScriptInterface::FadeScreen( float r, float g, float b, float a, float seconds ) {
	// One NaN or infinite argument cancels the whole fade.
	if ( !ScriptFinite( r, g ) || !ScriptFinite( b, a ) || !ScriptFinite( seconds ) || g_ScriptServices.fadeScreen == nullptr ) {
		return;
	}
	const float	   ms = seconds * 1000.0f;
	// Converting a float outside the range of uint32_t is undefined in C++, so both ends are cut
	// off first. 4294967040 is the largest float below 2 to the power 32 and equals 0xFFFFFF00. So
	// 2.5 seconds give 2500, while 0.0005 seconds or a negative time give 0.
	const uint32_t duration = ms >= 1.0f ? ( ms < 4294967040.0f ? static_cast<uint32_t>( ms ) : 0xFFFFFF00u ) : 0u;
	g_ScriptServices.fadeScreen( r, g, b, a, duration );
}

void BattleScriptInterface::FadeScreen( const Q_Color &colour, float seconds ) {
	FadeScreen( colour.GetRedFloat(), colour.GetGreenFloat(), colour.GetBlueFloat(), colour.GetAlpha(), seconds );
}

void BattleScriptInterface::TextMessage( const Q_String &text ) {
	// Messages without a colour are shown in opaque red.
	TextMessage( text, Q_Color( 1.0f, 0.0f, 0.0f, 1.0f ) );
}

void BattleScriptInterface::TextMessage( const Q_String &text, const Q_Color &colour ) {
	if ( g_ScriptServices.textMessage != nullptr ) {
		g_ScriptServices.textMessage( text, colour.value );
	}
}

void BattleScriptInterface::EnableSilhouettes() {
	g_UnitManager.SetSilhouettesEnabled( true );
}

void BattleScriptInterface::DisableSilhouettes() {
	g_UnitManager.SetSilhouettesEnabled( false );
}

void BattleScriptInterface::RestoreModelLOD() {
	g_GameOptions.RestoreModelDetail();
}

void BattleScriptInterface::DeleteAllUnits() {
	// The walk starts again from the head each time, because a deleted unit cannot be asked for
	// its successor. It ends only because DeleteUnit takes the unit off the active list.
	for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = g_UnitManager.GetFirstActiveUnit() ) {
		// Population has to be returned while the unit still exists, and only for one that can
		// act.
		if ( ScriptCanAct( u ) ) {
			u->ReturnPopulation();
		}
		g_UnitManager.DeleteUnit( u );
	}
}

void BattleScriptInterface::DisengageAllUnits() {
	g_UnitManager.DisengageAllUnits();
}

void BattleScriptInterface::ClearAllUnitOrders() {
	// The successor is read after the order is issued, so issuing an idle order must leave the
	// unit in the list.
	for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
		if ( ScriptCanAct( u ) ) {
			g_OrderPool.IssueIdle( u );
		}
	}
}

unsigned int BattleScriptInterface::GetGameTime() {
	return g_GameClock.GetGameTime();
}

void BattleScriptInterface::EnableSaveLoad( bool, bool ) {}

void BattleScriptInterface::EnableDemolish( bool ) {}

void BattleScriptInterface::EnableMiniMapInput( bool ) {}

void BattleScriptInterface::SetTreeFade( bool ) {}

void BattleScriptInterface::SetGoal( unsigned int ) {}

void BattleScriptInterface::ClearGoal() {}

void BattleScriptInterface::SetMaxUnits( unsigned int, unsigned int ) {}

void BattleScriptInterface::TutorialHighlightControl( unsigned int, bool ) {}

void BattleScriptInterface::ShowTutorialCompleteMenu() {}

void BattleScriptInterface::MoviePlayMovie( unsigned int ) {}

void BattleScriptInterface::IncreaseModelLOD() {}

void BattleScriptInterface::SoundPlaySpeechFX() {}
