#include "app/ApplicationObject.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/ResourceArchives.h"
#include "base/Q_File.h"
#include "base/Q_PathString.h"
#include "base/Q_String.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptEvent.h"
#include "script/ScriptExportSupport.h"
#include "script/ScriptManager.h"
#include "script/ScriptServices.h"
#include "script/ScriptThreadScheduler.h"
#include "world/FogOfWar.h"

/*
================
BattleScriptInterface::WaitGameTime

Parks the calling script code until the game time reaches now + seconds;
returns at once inside an abort, save or load call.
================
*/
void BattleScriptInterface::WaitGameTime( float seconds ) {
	ScriptEvent *e = new ScriptEvent;
	g_ScriptEventParams.ResetWrite();
	g_ScriptEventParams.PutWord( 0 );
	g_ScriptEventParams.PutWord( ScriptTimerEnd( seconds ) );
	e->SetParams( BSE_COUNTDOWN_GAME_TIMER );
	g_ScriptThreadScheduler.Park( e );
}

/*
================
BattleScriptInterface::LoadScript

The switch happens after the step's script update.
================
*/
void BattleScriptInterface::LoadScript( const Q_String &name ) {
	g_ScriptThreadScheduler.RequestScriptLoad( 1, name );
}

/*
================
BattleScriptInterface::SetScriptStatus

Ignored while the player skips.
================
*/
void BattleScriptInterface::SetScriptStatus( int status ) {
	if ( g_ScriptManager.IsSkipping() && g_ScriptManager.IsUserSkip() ) {
		return;
	}
	scriptStatus = status;
}

int BattleScriptInterface::GetScriptStatus() const {
	return scriptStatus;
}

void BattleScriptInterface::PauseAllEvents() {
	eventsPaused = 1;
}

void BattleScriptInterface::UnpauseAllEvents() {
	eventsPaused = 0;
}

/*
================
BattleScriptInterface::ClearAllEvents

Every event of another kind goes, the kind's own stay in order; removal keeps a running pass in place.
================
*/
void BattleScriptInterface::ClearAllEvents( BSEvent kind ) {
	for ( size_t i = 0; i < events.size(); ) {
		if ( events[i]->GetType() == static_cast<uint32_t>( kind ) ) {
			i++;
		} else {
			RemoveEventAt( i );
		}
	}
}

/*
================
BattleScriptInterface::LoadMap

The level is looked for in the base directory, then in its Levels folder, then in the levels archive (where
the level loader finds it by its name); when found the game restarts on it with the script named. A level
found nowhere changes nothing.
================
*/
void BattleScriptInterface::LoadMap( const Q_String &level, const Q_String &script ) {
	if ( level.IsEmpty() ) {
		return;
	}
	Q_String base;
	GetBaseDirectory( base );
	if ( base.IsEmpty() || base[base.GetLength() - 1] != u'\\' ) {
		base.AppendWide( u"\\" );
	}
	Q_String direct = base;
	direct.Append( level );
	Q_String inLevels = base;
	inLevels.AppendWide( u"Levels\\" );
	inLevels.Append( level );
	const Q_String *found = FileExists( direct ) ? &direct : ( FileExists( inLevels ) ? &inLevels : nullptr );
	if ( found == nullptr ) {
		Q_File file;
		if ( g_ResourceArchives[ARCHIVE_LEVELS] == nullptr || !file.OpenReadFrom( level, g_ResourceArchives[ARCHIVE_LEVELS] ) ) {
			return;
		}
		found = &level;
	}
	g_GameSetup.levelName = Q_PathString( *found );
	g_GameSetup.scriptName = Q_PathString( script );
	g_ApplicationObject.SetState( APP_STATE_RESTART );
}

void BattleScriptInterface::SetMissionType( int type ) {
	g_GameOptions.missionType = type;
}

void BattleScriptInterface::EnableUserControl() {
	if ( g_ScriptServices.setUserControl != nullptr ) {
		g_ScriptServices.setUserControl( true );
	}
}

void BattleScriptInterface::DisableUserControl() {
	if ( g_ScriptServices.setUserControl != nullptr ) {
		g_ScriptServices.setUserControl( false );
	}
}

void BattleScriptInterface::EnableUserSkip() {
	g_ScriptManager.SetUserSkipEnabled( true );
}

void BattleScriptInterface::DisableUserSkip() {
	g_ScriptManager.SetUserSkipEnabled( false );
}

void BattleScriptInterface::EnableInterface() {
	if ( g_ScriptServices.setInterfaceInput != nullptr ) {
		g_ScriptServices.setInterfaceInput( true );
	}
}

void BattleScriptInterface::DisableInterface() {
	if ( g_ScriptServices.setInterfaceInput != nullptr ) {
		g_ScriptServices.setInterfaceInput( false );
	}
}

void BattleScriptInterface::FadeGameConsoleOut() {
	if ( g_ScriptServices.showGameConsole != nullptr ) {
		g_ScriptServices.showGameConsole( false );
	}
}

void BattleScriptInterface::FadeGameConsoleIn() {
	if ( g_ScriptServices.showGameConsole != nullptr ) {
		g_ScriptServices.showGameConsole( true );
	}
}

void BattleScriptInterface::SetGameConsoleGood() {
	if ( g_ScriptServices.setConsoleSide != nullptr ) {
		g_ScriptServices.setConsoleSide( 1 );
	}
}

void BattleScriptInterface::SetGameConsoleEvil() {
	if ( g_ScriptServices.setConsoleSide != nullptr ) {
		g_ScriptServices.setConsoleSide( 2 );
	}
}

void BattleScriptInterface::SetCampaignTypeGood() {
	if ( g_ScriptServices.setCampaignType != nullptr ) {
		g_ScriptServices.setCampaignType( 0, false );
	}
}

void BattleScriptInterface::SetCampaignTypeEvil() {
	if ( g_ScriptServices.setCampaignType != nullptr ) {
		g_ScriptServices.setCampaignType( 1, false );
	}
}

void BattleScriptInterface::SetCampaignTypeTutorial() {
	if ( g_ScriptServices.setCampaignType != nullptr ) {
		g_ScriptServices.setCampaignType( -1, true );
	}
}

void BattleScriptInterface::HideCursor() {
	if ( g_ScriptServices.showCursor != nullptr ) {
		g_ScriptServices.showCursor( false );
	}
}

void BattleScriptInterface::ShowCursor() {
	if ( g_ScriptServices.showCursor != nullptr ) {
		g_ScriptServices.showCursor( true );
	}
}

void BattleScriptInterface::EnableGameViewPort( bool on ) {
	if ( g_ScriptServices.enableGameViewport != nullptr ) {
		g_ScriptServices.enableGameViewport( on );
	}
}

void BattleScriptInterface::ShowCinematicBars() {
	if ( g_ScriptServices.showCinematicBars != nullptr ) {
		g_ScriptServices.showCinematicBars( true );
	}
}

void BattleScriptInterface::HideCinematicBars() {
	if ( g_ScriptServices.showCinematicBars != nullptr ) {
		g_ScriptServices.showCinematicBars( false );
	}
}

// The fog is simulation: every machine switches it in the same step.
void BattleScriptInterface::EnableFogOfWar() {
	g_FogOfWar.EnableFog( true );
	g_FogOfWar.SetKeepLineOfSight( false );
	g_FogOfWar.MarkAllUnitSightDirty();
}

void BattleScriptInterface::DisableFogOfWar( bool keepLineOfSight ) {
	if ( keepLineOfSight ) {
		g_FogOfWar.SetKeepLineOfSight( true );
	}
	g_FogOfWar.EnableFog( false );
	g_FogOfWar.MarkAllUnitSightDirty();
}
