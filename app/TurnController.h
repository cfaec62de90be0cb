#ifndef APP_TURNCONTROLLER_H
#define APP_TURNCONTROLLER_H

#include <cstdint>

#include "app/StateHash.h"

class Q_File;
class TurnSession;
class TurnPlayers;
class TurnFrontEnd;

/*
===============================================================================

	TurnController

	The heart of the lockstep. From real time it decides when the next command
	turn is taken and when the next simulation step runs. Each turn collects
	every player's turn message from the network session (or the replay
	during playback), has them executed, keeps the local player's messages
	sent ahead (one turn in flight in a local game, three in a networked one)
	and corrects its pace from how far the local machine runs ahead of its
	slowest peer. A turn pays for 200 ms of steps (the step credit); a step
	runs when its real interval has passed and credit is left, so steps stop
	while the slowest peer's messages are missing.

	The frame dispatcher drives it once per game frame: Update, then IsStepDue
	and Step, else ShouldRender; Interpolate advances the render time. Each
	step runs the managers in the fixed order of SimulationStep and, when
	state hashing is on, ends with the state hash of the step.

	It also counts the time limit and decides when the game is over and who
	won, through the players service. Without a session no turn is taken;
	without a players service no eliminations or end of game are evaluated;
	without a front end no menu is showing. The application state is
	g_ApplicationObject's.

===============================================================================
*/

class TurnController : public StateHashContributor {
public:
	static constexpr int32_t  NUM_SPEEDS = 11;
	static constexpr int32_t  MAX_SPEED = 10;
	static constexpr int32_t  TURN_INTERVAL = 200;	   // real ms a turn pays for
	static constexpr int32_t  START_STEP_LENGTH = 100; // game ms per step at the start of every game
	static constexpr uint32_t END_SCREEN_DELAY = 50;   // steps from the end of the game to its end screen
	static constexpr uint32_t SEND_RETRY_MS = 10000;
	static constexpr int32_t  NUM_RESULT_SLOTS = 10;
	static constexpr int32_t  RESULT_ELIMINATED = 2;   // the local result of a local player defeated before the end
	static constexpr uint32_t FRAME_STATS_WINDOW = 10; // samples of the frame-statistics averages in a game

	TurnController();
	~TurnController() override;

	// Registers the services; null unregisters.
	void		  SetSession( TurnSession *session );
	void		  SetPlayers( TurnPlayers *players );
	void		  SetFrontEnd( TurnFrontEnd *frontEnd );
	TurnSession	 *GetSession() const { return session; }
	TurnFrontEnd *GetFrontEnd() const { return frontEnd; }
	TurnPlayers	 *GetPlayers() const { return players; }

	// Every field but the pace multiplier, end checks, keep clock and local result to its start value.
	void Reset();
	// Section 22 of a saved game (app/TurnController.cpp maps its fields). A loaded controller is resumed by the
	// next StartGame: the loaded fields stay, the real times are taken afresh and the per-run state is cleared.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	// A loaded state no start resumes (the game's end: an abandoned load, or the restart before a load).
	void ForgetLoaded();
	// Fills the step-length and steps-per-turn tables; the argument has no effect.
	void SetSpeedTable( int32_t unused = 0 );
	// Begins a game from g_GameSetup: speeds, time limit, turns in flight, first turns sent, clock started.
	void StartGame();

	// Takes a turn when one is due; true when a turn was taken.
	bool Update( uint32_t now );
	// A simulation step may run now.
	bool IsStepDue( uint32_t now );
	// Runs one simulation step; true.
	bool Step( uint32_t now );
	// This frame should be drawn (asked when no step is due).
	bool ShouldRender( uint32_t now );
	// Advances the render time and runs the interface's frame update; true.
	bool Interpolate( uint32_t now );
	// Places the sound listener at the active camera (the game camera, else the script camera).
	void UpdateListener();

	void	 RequestSpeed( int32_t speed );
	void	 SetSpeed( int32_t speed );
	int32_t	 GetSpeed() const { return currentSpeed; }
	int32_t	 GetRequestedSpeed() const { return requestedSpeed; }
	// Steps since the game started.
	uint32_t GetTurnNumber() const { return stepNumber; }
	// Sets the countdown and turns the time limit on.
	void	 SetTimeLeft( uint32_t ms );
	// The time limit off; the time left is kept.
	void	 StopTimeLimit() { timeLimitOn = false; }
	uint32_t GetTimeLeft() const { return timeLeft; }
	bool	 IsTimeLimitOn() const { return timeLimitOn; }

	void CheckPlayersEliminated();
	void CheckEndOfGame();
	bool IsGameOver();
	// Ten results, 0 won, 1 lost.
	void ComputeWinners( int32_t results[NUM_RESULT_SLOTS] );
	void PlayVictoryAnimations( const int32_t results[NUM_RESULT_SLOTS] );

	// The nominal step length, in milliseconds and in seconds.
	static int32_t GetNominalStepMilliseconds() { return START_STEP_LENGTH; }
	static float   GetNominalStepSeconds() { return static_cast<float>( START_STEP_LENGTH ) * 0.001f; }

	int32_t	 GetStepLength( int32_t speed ) const { return stepLengths[speed]; }
	float	 GetStepsPerTurn( int32_t speed ) const { return stepsPerTurn[speed]; }
	float	 GetStepCredit() const { return stepCredit; }
	float	 GetPaceMultiplier() const { return paceMultiplier; }
	float	 GetCorrection() const { return correction; }
	uint32_t GetNextTurnBase() const { return nextTurnBase; }
	int32_t	 GetTurnsInFlight() const { return turnsInFlight; }
	uint32_t GetEndStep() const { return endStep; }
	// The first step of the game-over state's held world (its recording ended before it); 0 while the world moves.
	uint32_t GetHeldFromStep() const { return heldFromStep; }
	bool	 IsStalled() const { return stalled; }
	// Real time the current step is reckoned from.
	uint32_t GetLastStepTime() const { return lastStep; }
	// Real milliseconds a step takes now: the speed's length x pace multiplier x time scale.
	int32_t	 GetPlannedStepLength() const;
	// Real time of the last drawn frame, recorded by the draw paths.
	void	 SetLastRenderTime( uint32_t now ) { lastRender = now; }
	uint32_t GetLastRenderTime() const { return lastRender; }

	// Computes the state hash after every step (off by default); GetLastStateHash reads it.
	void	 SetStateHashing( bool on ) { stateHashing = on; }
	uint64_t GetLastStateHash() const { return lastStateHash; }
	void	 AddToStateHash( StateHash &hash ) const override;

	// Called after every step with its number and state hash (hashing on); it only observes.
	using StepObserver = void ( * )( uint32_t step, uint64_t hash );
	void SetStepObserver( StepObserver observer ) { stepObserver = observer; }

	// Fields read or written from outside, as the design has them.
	float	timeScale;	 // 1, 2/3 or 1/2 during replay playback
	int32_t localResult; // 0 the local player won, 1 lost, 2 eliminated while the game goes on
	bool	endChecksEnabled;
	bool	gameOver;
	bool	keepClock;	  // the next StartGame keeps the clock's game time
	bool	resumeLoaded; // the next StartGame continues the state a saved game loaded

private:
	void	 ResumeLoaded();
	bool	 IsInGameState() const;
	bool	 EndChecksApply() const;
	bool	 LocalMenuPausesTheWorld() const;
	uint32_t PlannedStepMilliseconds() const;
	void	 CorrectPace( uint32_t now, uint32_t elapsed, bool inGame );
	void	 HoldTheWorldAtTheEnd();
	bool	 SendTurnsInFlight();

	TurnSession	 *session;
	TurnPlayers	 *players;
	TurnFrontEnd *frontEnd;

	int32_t	 stepLengths[NUM_SPEEDS];
	float	 stepsPerTurn[NUM_SPEEDS];
	int32_t	 currentSpeed;
	int32_t	 requestedSpeed;
	float	 correction;
	float	 paceMultiplier; // 0 at program start, kept from game to game
	uint32_t stepNumber;
	uint32_t lastStep; // real time, 0 = none yet
	float	 stepCredit;
	int32_t	 stepsRefused;
	uint32_t previousStepGameTime;
	uint32_t stepGameTime;
	uint32_t endStep;
	bool	 timeLimitOn;
	uint32_t timeLeft;
	uint32_t executedTurn;
	uint32_t nextTurnBase; // real time, 0 = no turn taken yet
	int32_t	 turnsInFlight;
	int32_t	 turnsInFlightSet;
	uint32_t lastRender;
	bool	 previousStepWasDue;
	bool	 stalled;
	bool	 worldHeld;	   // the world stands still from this turn on (game over)
	uint32_t heldFromStep; // the first step it stood still in, 0 while it moves
	int32_t	 lastLag;
	int32_t	 lagRepeats;
	bool	 stateHashing;
	uint64_t lastStateHash;

	StepObserver stepObserver = nullptr;
};

extern TurnController g_TurnController;

#endif
