#ifndef APP_TURNSERVICES_H
#define APP_TURNSERVICES_H

#include <cstdint>

#include "base/Q_Matrix.h"
#include "base/Q_String.h"
#include "base/Q_Vector.h"

/*
===============================================================================

	Turn services

	What the turn controller needs of subsystems that are built on top of the
	application shell. Each is a small interface owned here and implemented
	there: the network session (net), the players, units and buildings that
	decide eliminations and the end of the game, and the front end (the menus
	and the game interface). Each
	implementation registers itself with g_TurnController at start-up; a
	service that is not registered behaves as described at its setter.

===============================================================================
*/

// The game's network session as the turn controller drives it.
class TurnSession {
public:
	virtual ~TurnSession() = default;

	// The session runs (single-player games run a one-player session).
	virtual bool	 IsRunning() = 0;
	// Runs the session's transport and timers once.
	virtual void	 Pump() = 0;
	// Builds and sends the local player's next turn message; true when it was sent.
	virtual bool	 SendTurn() = 0;
	// Decodes every player's message of the current turn; false when one is still missing.
	virtual bool	 ProcessTurn() = 0;
	// Decodes one recorded turn of the replay being played back.
	virtual bool	 ReplayTurn() = 0;
	// Turns the local sender is ahead of the slowest other player; 1 without players.
	virtual int32_t	 GetTurnLag() = 0;
	// The turn to collect next.
	virtual uint32_t GetCurrentTurn() = 0;
	// The last turn sent.
	virtual uint32_t GetTurnCounter() = 0;
	// The per-turn lobby step outside a game (greeting of joined players).
	virtual void	 SendGreetingStep() = 0;
	// Switches synchronisation checking off for the rest of the game.
	virtual void	 StopSyncChecking() = 0;
	// Synchronisation checking is on.
	virtual bool	 IsSyncChecking() = 0;
	// The turn messages a loaded game had in flight when it was saved, which its start sends again (0: none
	// were carried, the start sends the turns in flight).
	virtual uint32_t GetTurnsToResume() { return 0; }
};

// The players, units and buildings, as the end-of-game rules see them. Slots 0..9.
class TurnPlayers {
public:
	virtual ~TurnPlayers() = default;

	virtual bool	 HasPlayer( int32_t slot ) = 0;
	virtual bool	 IsDefeated( int32_t slot ) = 0;
	// The player takes part in the match.
	virtual bool	 IsActive( int32_t slot ) = 0;
	// Destroys what is left of a defeated player's buildings and kills its units able to act.
	virtual void	 DestroyRemnants( int32_t slot ) = 0;
	// A unit able to fight, or a building producing or offering a unit.
	virtual bool	 SurvivesStandardRule( int32_t slot ) = 0;
	// A live building of a type other than 1.
	virtual bool	 SurvivesBuildingsRule( int32_t slot ) = 0;
	// Destroys the player's buildings and units and moves its slot to the observer team.
	virtual void	 DefeatPlayer( int32_t slot ) = 0;
	virtual bool	 AreAllies( int32_t a, int32_t b ) = 0;
	virtual uint32_t GetScore( int32_t slot ) = 0;
	// The most score a player can still gain in the given seconds.
	virtual uint32_t GetScoreMargin( uint32_t seconds ) = 0;
	// Recomputes the score limit from the game setup.
	virtual void	 ComputeScoreLimit() = 0;
	virtual int32_t	 GetLocalPlayerSlot() = 0;
	// Every unit of the player able to act and in the plain order state (0) plays its victory animation once.
	virtual void	 PlayVictoryAnimations( int32_t slot ) = 0;
};

// The menus and the game interface (the application state is g_ApplicationObject's).
class TurnFrontEnd {
public:
	virtual ~TurnFrontEnd() = default;

	// A menu screen of either menu class is showing.
	virtual bool IsMenuScreenShowing() = 0;
	virtual bool IsInGameMenuOpen() = 0;
	// Shows the victory (true) or defeat screen.
	virtual void ShowEndScreen( bool victory ) = 0;
	// Shows a text of the game interface's text table as a console message.
	virtual void ShowConsoleText( int32_t textId ) = 0;
	virtual void RefreshMinimap() = 0;
	// The game interface's per-frame update.
	virtual void UpdateInterface( uint32_t now ) = 0;

	// The entries below are optional: a front end that leaves one out has no game interface, no camera and no
	// sound listener.

	// The game interface is up (the message window can be shown).
	virtual bool IsGameInterfaceUp() { return false; }
	// Stops keyboard scrolling, shows the text in the game interface's message window and
	// holds input context 26 until the window is closed.
	virtual void ShowMessageReport( const Q_String & /*text*/ ) {}
	// The game camera is the active camera (else the script camera is).
	virtual bool IsGameCameraActive() { return false; }
	// A camera's eye, target and orientation; false when there is no such camera.
	virtual bool GetGameCameraView( Q_Vector & /*eye*/, Q_Vector & /*target*/, Q_Matrix & /*orientation*/ ) {
		return false;
	}
	virtual bool GetScriptCameraView( Q_Vector & /*eye*/, Q_Vector & /*target*/, Q_Matrix & /*orientation*/ ) {
		return false;
	}
	// Places the 3D sound listener.
	virtual void SetSoundListener( const Q_Vector & /*eye*/, const Q_Vector & /*target*/,
								   const Q_Matrix & /*orientation*/ ) {}
};

#endif
