#include "base/Q_String.h"
#include "orders/OrderPool.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptExportSupport.h"
#include "script/ScriptManager.h"
#include "script/ScriptServices.h"
#include "units/Unit.h"

/*
===============================================================================

	Cut-scene, screen-text and dialogue exports

	CinematicBegin and CinematicEnd switch the whole game into and out of a
	cut-scene and wait through WaitGameTime, which a skip ends at once. The
	overlays, the fades and the dialogue system are presentation; a line's
	length comes from its data and is the same with the sound on or off, so a
	script waiting for it resumes at the same step everywhere.

===============================================================================
*/

namespace {

constexpr uint32_t DIALOGUE_ACTOR_COUNT = 38;

void Overlay( int32_t overlay, int32_t op, const Q_String *text = nullptr, uint32_t a = 0, uint32_t b = 0, const float *rgba = nullptr ) {
	if ( g_ScriptServices.textOverlay != nullptr ) {
		g_ScriptServices.textOverlay( overlay, op, text, a, b, rgba );
	}
}

void OverlayColor( int32_t overlay, float r, float g, float b, float a ) {
	if ( !ScriptFinite( r, g ) || !ScriptFinite( b, a ) ) {
		return;
	}
	const float rgba[4] = { r, g, b, a };
	Overlay( overlay, SCRIPT_OVERLAY_COLOR, nullptr, 0, 0, rgba );
}

void Dialogue( int32_t op, uint32_t actor = 0 ) {
	if ( g_ScriptServices.dialogue != nullptr ) {
		g_ScriptServices.dialogue( op, actor );
	}
}

} // namespace

/*
================
BattleScriptInterface::CinematicBegin

To black, then the cut-scene set-up behind it, then back to clear: 4.5 s of game time without a skip.
================
*/
void BattleScriptInterface::CinematicBegin() {
	EnableSaveLoad( false, true );
	FadeScreen( 0.0f, 0.0f, 0.0f, 1.0f, 2.0f );
	HideCursor();
	WaitGameTime( 2.5f );
	FadeGameConsoleOut();
	MakeEveryoneNeutral();
	CameraEnable();
	CameraEnterCinematicMode( 0.0f, false );
	DisableUserControl();
	DisableFogOfWar( true );
	EnableDemolish( false );
	DisableSilhouettes();
	DialogueEnableSpeech();
	DialogueEnableSubtitles();
	FadeScreen( 0.0f, 0.0f, 0.0f, 0.0f, 2.0f );
	WaitGameTime( 2.0f );
}

void BattleScriptInterface::CinematicEnd() {
	EnableSaveLoad( true, true );
	FadeScreen( 0.0f, 0.0f, 0.0f, 0.0f, 1.0f );
	ShowCursor();
	WaitGameTime( 2.5f );
	FadeGameConsoleIn();
	RestoreAlliances();
	CameraDisable();
	CameraRestore( 0.0f );
	EnableUserControl();
	EnableFogOfWar();
	EnableDemolish( true );
	EnableSilhouettes();
	DialogueUnloadAllActors();
}

void BattleScriptInterface::CinematicTextClear() {
	Overlay( SCRIPT_OVERLAY_TEXT, SCRIPT_OVERLAY_CLEAR );
}

// The cinematic text also joins the mission log's dialogue; a title does not.
void BattleScriptInterface::CinematicTextAddLine( const Q_String &text, unsigned int ms ) {
	Overlay( SCRIPT_OVERLAY_TEXT, SCRIPT_OVERLAY_ADD_LINE, &text, ms );
	AddDialogueText( text );
}

void BattleScriptInterface::CinematicTextSetAutoClear( bool on ) {
	Overlay( SCRIPT_OVERLAY_TEXT, SCRIPT_OVERLAY_AUTO_CLEAR, nullptr, on ? 1u : 0u );
}

void BattleScriptInterface::CinematicTextSetColor( float r, float g, float b, float a ) {
	OverlayColor( SCRIPT_OVERLAY_TEXT, r, g, b, a );
}

void BattleScriptInterface::CinematicTextSetFade( unsigned int fadeInMs, unsigned int fadeOutMs ) {
	Overlay( SCRIPT_OVERLAY_TEXT, SCRIPT_OVERLAY_FADE, nullptr, fadeInMs, fadeOutMs );
}

void BattleScriptInterface::CinematicTitleClear() {
	Overlay( SCRIPT_OVERLAY_TITLE, SCRIPT_OVERLAY_CLEAR );
}

void BattleScriptInterface::CinematicTitleAddLine( const Q_String &text, unsigned int ms ) {
	Overlay( SCRIPT_OVERLAY_TITLE, SCRIPT_OVERLAY_ADD_LINE, &text, ms );
}

void BattleScriptInterface::CinematicTitleSetAutoClear( bool on ) {
	Overlay( SCRIPT_OVERLAY_TITLE, SCRIPT_OVERLAY_AUTO_CLEAR, nullptr, on ? 1u : 0u );
}

void BattleScriptInterface::CinematicTitleSetColor( float r, float g, float b, float a ) {
	OverlayColor( SCRIPT_OVERLAY_TITLE, r, g, b, a );
}

void BattleScriptInterface::CinematicTitleSetFade( unsigned int fadeInMs, unsigned int fadeOutMs ) {
	Overlay( SCRIPT_OVERLAY_TITLE, SCRIPT_OVERLAY_FADE, nullptr, fadeInMs, fadeOutMs );
}

void BattleScriptInterface::DialogueEnableSpeech() {
	Dialogue( SCRIPT_DIALOGUE_SPEECH_ON );
}

void BattleScriptInterface::DialogueDisableSpeech() {
	Dialogue( SCRIPT_DIALOGUE_SPEECH_OFF );
}

void BattleScriptInterface::DialogueEnableSubtitles() {
	Dialogue( SCRIPT_DIALOGUE_SUBTITLES_ON );
}

void BattleScriptInterface::DialogueDisableSubtitles() {
	Dialogue( SCRIPT_DIALOGUE_SUBTITLES_OFF );
}

void BattleScriptInterface::DialogueLoadActor( unsigned int actor ) {
	if ( actor < DIALOGUE_ACTOR_COUNT ) {
		Dialogue( SCRIPT_DIALOGUE_LOAD_ACTOR, actor );
	}
}

// Drops the reference and returns: the actor is released once its last line has ended, while the game runs on.
void BattleScriptInterface::DialogueUnloadActor( unsigned int actor ) {
	if ( actor < DIALOGUE_ACTOR_COUNT ) {
		Dialogue( SCRIPT_DIALOGUE_UNLOAD_ACTOR, actor );
	}
}

void BattleScriptInterface::DialogueUnloadAllActors() {
	Dialogue( SCRIPT_DIALOGUE_UNLOAD_ALL );
}

/*
================
BattleScriptInterface::DialoguePlayLine

The line is logged first; during a skip nothing else happens and the length is 0. The subtitle carries the
speaker's name outside cinematic mode.
================
*/
unsigned int BattleScriptInterface::DialoguePlayLine( unsigned int actor, unsigned int line, bool wait, unsigned int extraMs, unsigned int unitId,
													  int animation, int animationArg ) {
	AddDialogueText( line, actor );
	if ( g_ScriptManager.IsSkipping() || actor >= DIALOGUE_ACTOR_COUNT ) {
		return 0;
	}
	if ( unitId != SCRIPT_NO_UNIT && animation >= 0 ) {
		if ( Unit *u = ScriptActingUnit( unitId ) ) {
			g_OrderPool.IssueScriptedHold( u );
			u->PlayAnimation( animation, animationArg, 0 );
			RegisterAnimationComplete( unitId, 0xFFFFFFFFu );
		}
	}
	uint32_t ms = 0;
	if ( g_ScriptServices.playDialogueLine != nullptr ) {
		g_ScriptServices.playDialogueLine( actor, line, extraMs, cinematicMode == 0, ms );
	}
	if ( wait && ms != 0 ) {
		WaitGameTime( static_cast<float>( ms ) * 0.001f );
	}
	return ms;
}
