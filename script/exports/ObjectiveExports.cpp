/*
 * Turns script calls about objectives, hints, minimap markers and the mission log into requests on
 * the hooks of g_ScriptServices. Objective, hint and marker calls share one hook that takes an
 * operation, an id, a value and an optional position, so most methods only decide which argument
 * travels in which place. Log calls append a text to one of several lists. A request whose hook is
 * null is dropped without a sign to the script. Waypoint variants resolve the waypoint first and
 * then take the same path as the position variants.
 */
#include "base/Q_String.h"
#include "base/Q_Vector.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptExportSupport.h"
#include "script/ScriptServices.h"

/*
===============================================================================

	Objective, hint, minimap-marker and mission-log exports

	The console's tree, hints and markers are presentation, reached through
	g_ScriptServices; a script must not branch on them. Ids are interface
	text ids; -1 is no text.

===============================================================================
*/

namespace {

// Requests without an id of their own pass -1. The position points at three floats in the caller's
// stack frame, so it is valid only until the hook returns.
void Objective( int32_t op, int32_t id, int32_t value = 0, const float *position = nullptr ) {
	if ( g_ScriptServices.objective != nullptr ) {
		g_ScriptServices.objective( op, id, value, position );
	}
}

// Only x, y and z are tested; the fourth component is never sent on.
bool FinitePosition( const Q_Vector &p ) {
	return ScriptFinite( p.x, p.y ) && ScriptFinite( p.z );
}

void Log( int32_t list, const Q_String &text ) {
	if ( g_ScriptServices.appendMissionLog != nullptr ) {
		g_ScriptServices.appendMissionLog( list, text );
	}
}

// The interface text of an id; empty for -1 or an id without a text.
Q_String InterfaceText( int id ) {
	Q_String text;
	// The sign test must come before the cast, which would turn -1 into 4294967295. A failed
	// lookup clears the text, so nothing it may have written reaches the log.
	if ( id >= 0 && g_ScriptServices.getText != nullptr && !g_ScriptServices.getText( static_cast<uint32_t>( id ), text ) ) {
		text.Clear();
	}
	return text;
}

// The item type travels as the id and the kind as the value. A negative type shows no hint.
void NewItemHint( int32_t kind, int type ) {
	if ( type >= 0 ) {
		Objective( SCRIPT_OBJECTIVE_NEW_ITEM_HINT, type, kind );
	}
}

// A marker has no id: the type goes in the value, and the position tells markers of one type
// apart.
void Marker( int32_t op, const Q_Vector &p, int type ) {
	if ( type < 0 || !FinitePosition( p ) ) {
		return;
	}
	const float position[3] = { p.x, p.y, p.z };
	Objective( op, -1, type, position );
}

} // namespace

void BattleScriptInterface::AddNewMainObjective( int objective ) {
	Objective( SCRIPT_OBJECTIVE_ADD_MAIN, objective );
}

// The child is the id and the parent the value, the reverse of this method's parameter order.
void BattleScriptInterface::AddNewChildObjective( int parent, int objective ) {
	Objective( SCRIPT_OBJECTIVE_ADD_CHILD, objective, parent );
}

void BattleScriptInterface::MarkObjectiveAsComplete( int objective ) {
	Objective( SCRIPT_OBJECTIVE_COMPLETE, objective );
}

void BattleScriptInterface::MarkObjectiveAsPersistantUntilComplete( int objective, bool on ) {
	Objective( SCRIPT_OBJECTIVE_PERSISTENT, objective, on ? 1 : 0 );
}

void BattleScriptInterface::SetObjectiveDescriptionID( int objective, int description ) {
	Objective( SCRIPT_OBJECTIVE_DESCRIPTION, objective, description );
}

void BattleScriptInterface::SetObjectiveType( int objective, int type ) {
	Objective( SCRIPT_OBJECTIVE_TYPE, objective, type );
}

void BattleScriptInterface::SetObjectiveLocation( int objective, const Q_Vector &location ) {
	// A location with a NaN or infinite coordinate sends no request.
	if ( FinitePosition( location ) ) {
		const float position[3] = { location.x, location.y, location.z };
		Objective( SCRIPT_OBJECTIVE_LOCATION, objective, 0, position );
	}
}

void BattleScriptInterface::SetObjectiveWaypoint( int objective, unsigned int waypoint ) {
	float x, y, z;
	GetWaypoint( waypoint, x, y, z );
	// Going through SetObjectiveLocation gives waypoint coordinates the same finite test as a
	// location from the script.
	SetObjectiveLocation( objective, Q_Vector( x, y, z, 1.0f ) );
}

void BattleScriptInterface::SetCurrentHighlightedObjective( int objective ) {
	Objective( SCRIPT_OBJECTIVE_HIGHLIGHT, objective );
}

void BattleScriptInterface::ClearEntireObjectiveList() {
	Objective( SCRIPT_OBJECTIVE_CLEAR, -1 );
}

void BattleScriptInterface::ShowGoals() {
	Objective( SCRIPT_OBJECTIVE_SHOW_GOALS, -1 );
}

void BattleScriptInterface::PopObjectivesScreen() {
	Objective( SCRIPT_OBJECTIVE_POP_SCREEN, -1 );
}

void BattleScriptInterface::AddObjectivesText( const Q_String &title, const Q_String &text ) {
	// Title and text go to separate lists. Both are appended even when empty, so each call adds to
	// both and a title can be matched to its text by position.
	Log( SCRIPT_LOG_OBJECTIVE_TITLES, title );
	Log( SCRIPT_LOG_OBJECTIVE_TEXTS, text );
}

void BattleScriptInterface::AddObjectivesText( int title, int text ) {
	AddObjectivesText( InterfaceText( title ), InterfaceText( text ) );
}

// -1 still shows an empty hint with its sound; the tree logs the hint.
void BattleScriptInterface::AddHintText( int text ) {
	Objective( SCRIPT_OBJECTIVE_HINT_TEXT, text < 0 ? -1 : text );
}

// The five hint methods send kind 0 for units, 1 for spell powers, 2 for battle gear, 3 for
// buildings and 4 for upgrades. The receiver sees only the number, so both sides must agree on it.
void BattleScriptInterface::AddNewUnitHint( int type ) {
	NewItemHint( 0, type );
}

void BattleScriptInterface::AddNewSpellPowerHint( int type ) {
	NewItemHint( 1, type );
}

void BattleScriptInterface::AddNewBattleGearHint( int type ) {
	NewItemHint( 2, type );
}

void BattleScriptInterface::AddNewBuildingHint( int type ) {
	NewItemHint( 3, type );
}

void BattleScriptInterface::AddNewUpgradeHint( int type ) {
	NewItemHint( 4, type );
}

void BattleScriptInterface::AddDialogueText( const Q_String &text ) {
	Log( SCRIPT_LOG_DIALOGUE, text );
}

void BattleScriptInterface::AddDialogueText( unsigned int line, unsigned int actor ) {
	Q_String text;
	// The hook takes the actor before the line, the reverse of this method. A line without text
	// adds no entry, unlike a missing objective text.
	if ( g_ScriptServices.getDialogueLineText != nullptr && g_ScriptServices.getDialogueLineText( actor, line, text ) ) {
		Log( SCRIPT_LOG_DIALOGUE, text );
	}
}

void BattleScriptInterface::AddMinimapMarker( const Q_Vector &position, int type ) {
	Marker( SCRIPT_OBJECTIVE_ADD_MARKER, position, type );
}

void BattleScriptInterface::AddMinimapMarker( unsigned int waypoint, int type ) {
	float x, y, z;
	GetWaypoint( waypoint, x, y, z );
	Marker( SCRIPT_OBJECTIVE_ADD_MARKER, Q_Vector( x, y, z, 1.0f ), type );
}

// No handle is returned when a marker is added, so removal has to name it by position and type.
void BattleScriptInterface::RemoveMinimapMarker( const Q_Vector &position, int type ) {
	Marker( SCRIPT_OBJECTIVE_REMOVE_MARKER, position, type );
}

void BattleScriptInterface::RemoveMinimapMarker( unsigned int waypoint, int type ) {
	float x, y, z;
	GetWaypoint( waypoint, x, y, z );
	Marker( SCRIPT_OBJECTIVE_REMOVE_MARKER, Q_Vector( x, y, z, 1.0f ), type );
}
