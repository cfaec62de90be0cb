#ifndef TESTS_APP_TURNCONTROLLERTESTSUPPORT_H
#define TESTS_APP_TURNCONTROLLERTESTSUPPORT_H

// Fakes of the services around the turn controller: real time, the session, the players and the front end.

#include <cstdint>
#include <vector>

#include "app/ApplicationObject.h"
#include "app/GameClock.h"
#include "app/RealTimeSource.h"
#include "app/ReplayProfileList.h"
#include "app/TurnServices.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"

// A replay's profile list with no profiles: a version word, a flag word and a count of 0.
class NoReplayProfiles : public ReplayProfileList {
public:
	bool WriteWithVersion( Q_File &file ) const override {
		Q_ByteWriter out( file );
		out.WriteS32( 1 );
		out.WriteU32( 1 );
		out.WriteU32( 0 );
		return out.Flush();
	}
	bool ReadWithVersion( Q_File &file ) override {
		Q_ByteReader in( file );
		int32_t		 version = 0;
		uint32_t	 word = 0, count = 0;
		in.ReadS32( version );
		in.ReadU32( word );
		in.ReadU32( count );
		// The version and flag words are read to move past them and are not checked. A count other
		// than 0 is refused because no code here could read the profiles that would follow.
		return in.IsOk() && count == 0;
	}
};

class FakeRealTime : public RealTimeSource {
public:
	uint32_t now = 1;
	// Reading the time does not advance it, so repeated reads within one frame agree.
	uint32_t GetMilliseconds() override { return now; }
	void	 Restart() override { now = 0; }
};

// A session whose own messages arrive at once, as through the loopback connection.
class FakeTurnSession : public TurnSession {
public:
	bool	 running = true;
	bool	 messagesMissing = false;
	int32_t	 lag = 0;
	// All bits set means that no turn has been sent yet; the first SendTurn turns it into turn 0.
	uint32_t sendTurn = 0xFFFFFFFFu;
	uint32_t currentTurn = 0;
	int32_t	 sends = 0;
	int32_t	 processed = 0;
	int32_t	 replayed = 0;
	bool	 syncChecking = true;

	bool IsRunning() override { return running; }
	void Pump() override {}
	bool SendTurn() override {
		sendTurn = sendTurn == 0xFFFFFFFFu ? 0 : sendTurn + 1;
		sends++;
		return true;
	}
	bool ProcessTurn() override {
		// A turn can be processed once it has been sent. After one send sendTurn is 0, so turn 0
		// passes and currentTurn becomes 1; the next call fails until a second send raises
		// sendTurn to 1. A refusal leaves the counters as they were, so the same turn can be tried
		// again.
		if ( messagesMissing || sendTurn == 0xFFFFFFFFu || currentTurn > sendTurn ) {
			return false;
		}
		currentTurn++;
		processed++;
		return true;
	}
	bool ReplayTurn() override {
		replayed++;
		return true;
	}
	int32_t	 GetTurnLag() override { return lag; }
	uint32_t GetCurrentTurn() override { return currentTurn; }
	uint32_t GetTurnCounter() override { return sendTurn; }
	void	 SendGreetingStep() override {}
	void	 StopSyncChecking() override { syncChecking = false; }
	bool	 IsSyncChecking() override { return syncChecking; }
};

class FakeFrontEnd : public TurnFrontEnd {
public:
	bool				 menuShowing = false;
	bool				 inGameMenuOpen = false;
	std::vector<bool>	 endScreens;
	std::vector<int32_t> consoleTexts;

	bool IsMenuScreenShowing() override { return menuShowing; }
	bool IsInGameMenuOpen() override { return inGameMenuOpen; }
	void ShowEndScreen( bool victory ) override { endScreens.push_back( victory ); }
	void ShowConsoleText( int32_t textId ) override { consoleTexts.push_back( textId ); }
	void RefreshMinimap() override {}
	void UpdateInterface( uint32_t ) override {}
};

// Players of slots 0..8 with a flag for "survives" and a team each.
class FakeTurnPlayers : public TurnPlayers {
public:
	bool				 present[10] = {};
	bool				 active[10] = {};
	bool				 defeated[10] = {};
	// Both the standard and the buildings rule answer from this flag, so a test need not care
	// which of them the game setup selects.
	bool				 survives[10] = {};
	// The teams all differ, so no two slots are allies unless a test changes an entry.
	int32_t				 team[10] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
	uint32_t			 score[10] = {};
	uint32_t			 scoreMargin = 0;
	int32_t				 localSlot = 0;
	std::vector<int32_t> victoryAnimations;

	bool	 HasPlayer( int32_t s ) override { return present[s]; }
	bool	 IsDefeated( int32_t s ) override { return defeated[s]; }
	bool	 IsActive( int32_t s ) override { return active[s]; }
	void	 DestroyRemnants( int32_t ) override {}
	bool	 SurvivesStandardRule( int32_t s ) override { return survives[s]; }
	bool	 SurvivesBuildingsRule( int32_t s ) override { return survives[s]; }
	void	 DefeatPlayer( int32_t s ) override { defeated[s] = true; }
	bool	 AreAllies( int32_t a, int32_t b ) override { return team[a] == team[b]; }
	uint32_t GetScore( int32_t s ) override { return score[s]; }
	uint32_t GetScoreMargin( uint32_t ) override { return scoreMargin; }
	void	 ComputeScoreLimit() override {}
	int32_t	 GetLocalPlayerSlot() override { return localSlot; }
	void	 PlayVictoryAnimations( int32_t s ) override { victoryAnimations.push_back( s ); }

	void AddPlayer( int32_t s, bool survive ) {
		// The defeated flag is not reset here; reusing a slot after a defeat takes a fresh
		// FakeTurnPlayers.
		present[s] = active[s] = true;
		survives[s] = survive;
	}
};

#endif
