#include "app/TurnController.h"

#include <cmath>

#include "app/ApplicationObject.h"
#include "app/DisplaySettings.h"
#include "app/GameClock.h"
#include "app/GameEventQueue.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/Q_Input.h"
#include "app/ReplayFile.h"
#include "app/SavedClassVersions.h"
#include "app/SimulationStep.h"
#include "app/TurnServices.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "base/Q_Timer.h"
#include "platform/win/Clock.h"

TurnController g_TurnController;

static constexpr int32_t STEP_LENGTH_TABLE[TurnController::NUM_SPEEDS] = {
	40, 49, 59, 71, 85, 100, 117, 135, 155, 177, 200
};
static constexpr uint32_t MAX_CARRIED_LATENESS = 100;
static constexpr uint32_t RENDER_LEAD = 16;
static constexpr float	  MIN_PACE_RATIO = -0.49f;
static constexpr float	  MAX_PACE_RATIO = 2.99f;
static constexpr int32_t  MAX_LATENESS = 199;
static constexpr uint32_t TIME_LEFT_NONE = 0xFFFFFFFFu;
static constexpr int32_t  MATCH_TYPE_STANDARD = 0;
static constexpr int32_t  MATCH_TYPE_BUILDINGS = 1;
static constexpr int32_t  MATCH_TYPE_SCORE = 3;
static constexpr int32_t  MATCH_TYPE_LAST_STANDARD = 4;
static constexpr int32_t  GAME_TYPE_PLAYBACK = 2;
static constexpr int32_t  TEXT_PLAYER_ELIMINATED = 17;
static constexpr int32_t  NUM_PLAYING_SLOTS = 9; // slots 0..8; slot 9 is the world

static int32_t ClampSpeed( int32_t speed ) {
	return speed < 0 ? 0 : ( speed > TurnController::MAX_SPEED ? TurnController::MAX_SPEED : speed );
}

static bool IsSteppingState( int32_t state ) {
	return state == APP_STATE_LOCAL_GAME || state == APP_STATE_NETWORK_GAME || state == APP_STATE_GAME_OVER;
}

/*
================
TurnController::TurnController
================
*/
TurnController::TurnController() : timeScale( 1.0f ), localResult( 0 ), endChecksEnabled( true ), gameOver( false ), keepClock( false ), resumeLoaded( false ),
								   session( nullptr ), players( nullptr ), frontEnd( nullptr ),
								   stepLengths(), stepsPerTurn(), currentSpeed( 0 ), requestedSpeed( 0 ), correction( 0.0f ),
								   paceMultiplier( 0.0f ), stepNumber( 0 ), lastStep( 0 ), stepCredit( 0.0f ), stepsRefused( 0 ),
								   previousStepGameTime( 0 ), stepGameTime( 0 ), endStep( 0 ), timeLimitOn( false ), timeLeft( TIME_LEFT_NONE ),
								   executedTurn( 0 ), nextTurnBase( 0 ), turnsInFlight( 3 ), turnsInFlightSet( 3 ), lastRender( 0 ),
								   previousStepWasDue( false ), stalled( false ), lastLag( 0 ), lagRepeats( 0 ), stateHashing( false ),
								   lastStateHash( 0 ) {
	SetSpeedTable();
	Reset();
}

/*
================
TurnController::~TurnController
================
*/
TurnController::~TurnController() {
	Reset();
	g_StateHashRegistry.RemoveContributor( this );
}

void TurnController::SetSession( TurnSession *s ) { session = s; }
void TurnController::SetPlayers( TurnPlayers *p ) { players = p; }
void TurnController::SetFrontEnd( TurnFrontEnd *f ) { frontEnd = f; }

/*
================
TurnController::Reset
================
*/
void TurnController::Reset() {
	correction = 0.0f;
	timeScale = 1.0f;
	stepNumber = 0;
	lastStep = 0;
	stepCredit = 0.0f;
	stepsRefused = 0;
	previousStepGameTime = 0;
	stepGameTime = 0;
	endStep = 0;
	timeLimitOn = false;
	timeLeft = TIME_LEFT_NONE;
	executedTurn = 0;
	nextTurnBase = 0;
	turnsInFlight = 3;
	turnsInFlightSet = 3;
	lastRender = 0;
	previousStepWasDue = false;
	stalled = false;
	worldHeld = false;
	heldFromStep = 0;
	lastLag = 0;
	lagRepeats = 0;
	gameOver = false;
	lastStateHash = 0;
}

/*
================
TurnController::SetSpeedTable
================
*/
void TurnController::SetSpeedTable( int32_t ) {
	for ( int32_t i = 0; i < NUM_SPEEDS; i++ ) {
		stepLengths[i] = STEP_LENGTH_TABLE[i];
		stepsPerTurn[i] = static_cast<float>( TURN_INTERVAL ) / static_cast<float>( stepLengths[i] );
	}
}

/*
================
CentreCursor

The mouse reaches the game through the input module, so a mouse counts as present while input runs.
================
*/
static void CentreCursor() {
	if ( !Q_Input::IsInitialised() ) {
		return;
	}
	uint32_t width = 0;
	uint32_t height = 0;
	g_DisplaySettings.GetResolution( width, height );
	Q_Input::SetCursorPosition( static_cast<int32_t>( width / 2u ), static_cast<int32_t>( height / 2u ) );
}

/*
================
TurnController::StartGame

The setup's speed comes from outside (menus, network, replays) and is clamped to the table.
================
*/
void TurnController::StartGame() {
	// A loaded state is resumed by the start that follows its load (the load runs in the restart's loading
	// state, as a new game's does); a load that was abandoned ended the game, which forgot it.
	if ( resumeLoaded ) {
		ResumeLoaded();
		return;
	}
	Reset();
	currentSpeed = ClampSpeed( g_GameSetup.gameSpeed );
	requestedSpeed = currentSpeed;
	timeScale = 1.0f;
	lastStep = 0;

	if ( g_GameSetup.timeLimitOn ) {
		timeLeft = static_cast<uint32_t>( g_GameSetup.timeLimit ) * 60u * 1000u;
		timeLimitOn = true;
	} else {
		timeLeft = TIME_LEFT_NONE;
		timeLimitOn = false;
	}
	if ( players != nullptr ) {
		players->ComputeScoreLimit();
	}

	executedTurn = session != nullptr ? session->GetCurrentTurn() : 0;
	nextTurnBase = 0;
	turnsInFlight = g_GameSetup.sessionMode != 0 ? 3 : 1;
	turnsInFlightSet = turnsInFlight;
	if ( session != nullptr ) {
		for ( int32_t i = 0; i < turnsInFlight; i++ ) {
			session->SendTurn();
		}
	}

	g_GameClock.GetTimeSource().Restart();
	g_GameClock.Start( g_GameClock.GetRealTime(), START_STEP_LENGTH, keepClock );
	keepClock = false;

	g_TurnTimeAverage.SetWindow( FRAME_STATS_WINDOW );
	g_StepTimeAverage.SetWindow( FRAME_STATS_WINDOW );
	g_RenderTimeAverage.SetWindow( FRAME_STATS_WINDOW );
	CentreCursor();

	g_StateHashRegistry.Remove( STATE_HASH_SESSION );
	g_StateHashRegistry.Add( STATE_HASH_SESSION, this );
}

/*
===============================================================================

	Saved games: section 22

	The record's fields and the members they hold (version 2):
		 1 speed index			currentSpeed
		 2 requested speed		requestedSpeed
		 3 timing correction	correction
		 4 speed word			100, read past (the pace multiplier is the program's)
		 5 step-length factor	timeScale
		 6 short				0, read past
		 7 turn number			stepNumber
		 8 real time of a step	lastStep (restamped)
		 9 step allowance		stepCredit
		10 frames that waited	stepsRefused
		11 words 1 and 2		previousStepGameTime, stepGameTime
		12 session turn			executedTurn (the new session's turn on resuming)
		13 real time of a turn	nextTurnBase (restamped)
		14 turns in flight		turnsInFlight, turnsInFlightSet
		15 words 3 and 4		endStep, localResult
		16 byte					gameOver
		17 word 5				endChecksEnabled (version 2)
		18 time-limit flag		timeLimitOn (version 2)
		19 time limit			timeLeft, -1 none (version 2)
	The per-run state (render time, stall and lag counters, the last hash)
	is cleared on resuming.

===============================================================================
*/

bool TurnController::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteS32( currentSpeed );
	out.WriteS32( requestedSpeed );
	out.WriteFloat( correction );
	out.WriteS32( 100 );
	out.WriteFloat( timeScale );
	out.WriteU16( 0 );
	out.WriteU32( stepNumber );
	out.WriteU32( lastStep );
	out.WriteFloat( stepCredit );
	out.WriteS32( stepsRefused );
	out.WriteU32( previousStepGameTime );
	out.WriteU32( stepGameTime );
	out.WriteU32( executedTurn );
	out.WriteU32( nextTurnBase );
	out.WriteS32( turnsInFlight );
	out.WriteS32( turnsInFlightSet );
	out.WriteU32( endStep );
	out.WriteS32( localResult );
	out.WriteU8( gameOver ? 1 : 0 );
	out.WriteS32( endChecksEnabled ? 1 : 0 );
	out.WriteU8( timeLimitOn ? 1 : 0 );
	out.WriteU32( timeLeft );
	return out.Flush();
}

bool TurnController::LoadState( Q_File &file ) {
	Q_ByteReader in( file );
	int32_t		 speed = 0, requested = 0, refused = 0, inFlight = 0, inFlightSet = 0, result = 0, endChecks = 1;
	float		 corr = 0.0f, scale = 1.0f, credit = 0.0f;
	uint32_t	 step = 0, realStep = 0, previous = 0, current = 0, turn = 0, realTurn = 0, end = 0, left = TIME_LEFT_NONE;
	uint8_t		 over = 0, limit = 0;
	in.ReadS32( speed );
	in.ReadS32( requested );
	in.ReadFloat( corr );
	in.Skip( 4 );
	in.ReadFloat( scale );
	in.Skip( 2 );
	in.ReadU32( step );
	in.ReadU32( realStep );
	in.ReadFloat( credit );
	in.ReadS32( refused );
	in.ReadU32( previous );
	in.ReadU32( current );
	in.ReadU32( turn );
	in.ReadU32( realTurn );
	in.ReadS32( inFlight );
	in.ReadS32( inFlightSet );
	in.ReadU32( end );
	in.ReadS32( result );
	in.ReadU8( over );
	if ( GetSavedClassVersion( SAVED_TURN_CONTROLLER ) >= 2 ) {
		in.ReadS32( endChecks );
		in.ReadU8( limit );
		in.ReadU32( left );
	}
	if ( !in.IsOk() || speed < 0 || speed > MAX_SPEED || requested < 0 || requested > MAX_SPEED || inFlight < 0 || inFlight > 64 ||
		 inFlightSet < 0 || inFlightSet > 64 || !std::isfinite( corr ) || !std::isfinite( scale ) || !std::isfinite( credit ) ) {
		return false;
	}
	Reset();
	currentSpeed = speed;
	requestedSpeed = requested;
	correction = corr;
	timeScale = scale;
	stepNumber = step;
	stepCredit = credit;
	stepsRefused = refused;
	previousStepGameTime = previous;
	stepGameTime = current;
	executedTurn = turn;
	turnsInFlight = inFlight;
	turnsInFlightSet = inFlightSet;
	endStep = end;
	localResult = result;
	gameOver = over != 0;
	endChecksEnabled = endChecks != 0;
	timeLimitOn = limit != 0;
	timeLeft = timeLimitOn ? left : TIME_LEFT_NONE;
	// Real times of the run that saved mean nothing here; the resume takes them afresh.
	lastStep = 0;
	nextTurnBase = 0;
	(void)realStep;
	(void)realTurn;
	resumeLoaded = true;
	keepClock = true;
	return true;
}

/*
================
TurnController::ResumeLoaded

StartGame for a loaded game: the loaded fields stay, the session's first turns are sent again (as many as the
saved game had in flight, when the session carried them) and the clock starts from its loaded game time.
================
*/
void TurnController::ResumeLoaded() {
	resumeLoaded = false;
	lastRender = 0;
	previousStepWasDue = false;
	stalled = false;
	lastLag = 0;
	lagRepeats = 0;
	lastStateHash = 0;
	lastStep = 0;
	nextTurnBase = 0;
	if ( players != nullptr ) {
		players->ComputeScoreLimit();
	}
	executedTurn = session != nullptr ? session->GetCurrentTurn() : executedTurn;
	if ( session != nullptr ) {
		// the turns the saved game had sent leave again, all of them, so each runs at the turn it would have run at
		const uint32_t carried = session->GetTurnsToResume();
		const uint32_t sends = carried > static_cast<uint32_t>( turnsInFlight ) ? carried : static_cast<uint32_t>( turnsInFlight );
		for ( uint32_t i = 0; i < sends; i++ ) {
			session->SendTurn();
		}
	}
	g_GameClock.GetTimeSource().Restart();
	g_GameClock.Start( g_GameClock.GetRealTime(), START_STEP_LENGTH, true );
	keepClock = false;
	g_TurnTimeAverage.SetWindow( FRAME_STATS_WINDOW );
	g_StepTimeAverage.SetWindow( FRAME_STATS_WINDOW );
	g_RenderTimeAverage.SetWindow( FRAME_STATS_WINDOW );
	CentreCursor();
	g_StateHashRegistry.Remove( STATE_HASH_SESSION );
	g_StateHashRegistry.Add( STATE_HASH_SESSION, this );
}

void TurnController::ForgetLoaded() {
	resumeLoaded = false;
	keepClock = false;
}

/*
================
TurnController::IsInGameState
================
*/
bool TurnController::IsInGameState() const {
	const int32_t state = g_ApplicationObject.GetState();
	return IsSteppingState( state ) || state == APP_STATE_LEAVING_GAME;
}

/*
================
TurnController::EndChecksApply

The guard of the elimination and end-of-game rules.
================
*/
bool TurnController::EndChecksApply() const {
	if ( !endChecksEnabled || gameOver || players == nullptr ) {
		return false;
	}
	if ( !IsSteppingState( g_ApplicationObject.GetState() ) ) {
		return false;
	}
	return !LocalMenuPausesTheWorld();
}

/*
================
TurnController::LocalMenuPausesTheWorld

A menu screen on this machine holds the world only in a local game; a networked game and a replay played back
step alike whatever any machine shows, so that the local menu never changes the step.
================
*/
bool TurnController::LocalMenuPausesTheWorld() const {
	if ( g_GameSetup.sessionMode != 0 || g_ReplayFile.IsPlaying() || frontEnd == nullptr ) {
		return false;
	}
	return frontEnd->IsMenuScreenShowing();
}

/*
================
TurnController::PlannedStepMilliseconds
================
*/
uint32_t TurnController::PlannedStepMilliseconds() const {
	const float planned = static_cast<float>( stepLengths[currentSpeed] ) * paceMultiplier * timeScale;
	return planned > 0.0f ? static_cast<uint32_t>( static_cast<int32_t>( planned ) ) : 0u;
}

/*
================
TurnController::GetPlannedStepLength
================
*/
int32_t TurnController::GetPlannedStepLength() const {
	return static_cast<int32_t>( PlannedStepMilliseconds() );
}

/*
================
TurnController::Update

A turn is due 200 ms after the turn base; the first turn of a game (no base yet) is due at once, whatever the
time since the game timer's restart.
================
*/
bool TurnController::Update( uint32_t now ) {
	if ( session == nullptr || !session->IsRunning() ) {
		return false;
	}
	session->Pump();
	const bool inGame = IsInGameState();
	if ( stepCredit >= 1.0f && inGame ) {
		return false;
	}
	const uint32_t elapsed = nextTurnBase < now ? Q_Timer::DifferenceMilliseconds( nextTurnBase, now ) : 0u;
	if ( nextTurnBase != 0 && elapsed < static_cast<uint32_t>( TURN_INTERVAL ) ) {
		return false;
	}

	const bool playing = g_ReplayFile.IsPlaying();
	HoldTheWorldAtTheEnd();
	if ( playing ) {
		if ( !session->ReplayTurn() ) {
			return false;
		}
	} else if ( !session->ProcessTurn() ) {
		return false;
	}
	if ( !session->IsRunning() ) {
		return false;
	}

	if ( nextTurnBase == 0 ) {
		nextTurnBase = now != 0 ? now : 1u; // 0 stands for no turn yet
	} else {
		CorrectPace( now, elapsed, inGame );
	}
	stalled = nextTurnBase + static_cast<uint32_t>( TURN_INTERVAL ) < now;

	SendTurnsInFlight();

	// Every executed turn pays for the same steps, on every machine and in playback. Paying only when this
	// turn sent a message would let a command buffer flushed early (an extra message sent mid-turn) take a
	// turn's steps away on the machine that flushed, but not on its peers nor in the replay.
	if ( inGame ) {
		stepCredit += stepsPerTurn[currentSpeed];
		if ( frontEnd != nullptr ) {
			frontEnd->RefreshMinimap();
		}
	} else {
		session->SendGreetingStep();
	}
	CheckPlayersEliminated();
	CheckEndOfGame();
	return true;
}

/*
================
TurnController::HoldTheWorldAtTheEnd

The world stands still from the first turn taken in the game-over state, whole turns before it stepping as
they were recorded: the recording ends there, so that its replay holds every step the world moved in (a replay
runs on past its end without commands).
================
*/
void TurnController::HoldTheWorldAtTheEnd() {
	if ( worldHeld || g_ApplicationObject.GetState() != APP_STATE_GAME_OVER ) {
		return;
	}
	worldHeld = true;
	heldFromStep = stepNumber + 1;
	if ( g_ReplayFile.IsRecording() ) {
		g_ReplayFile.Finish();
	}
}

/*
================
TurnController::CorrectPace
================
*/
void TurnController::CorrectPace( uint32_t now, uint32_t elapsed, bool inGame ) {
	int32_t lag = session->GetTurnLag();
	if ( lag < -turnsInFlight ) {
		lag = -turnsInFlight;
	} else if ( lag > turnsInFlight ) {
		lag = turnsInFlight;
	}
	if ( lag == lastLag ) {
		lagRepeats++;
	} else {
		lagRepeats = 0;
		lastLag = lag;
	}
	float ratio = static_cast<float>( lag ) / static_cast<float>( turnsInFlight );
	if ( lagRepeats != 0 && ( lag > 1 || lag < -1 ) ) {
		ratio = ratio * std::sqrt( static_cast<float>( lagRepeats ) );
	}
	if ( !( ratio >= MIN_PACE_RATIO ) ) {
		ratio = MIN_PACE_RATIO;
	} else if ( !( ratio <= MAX_PACE_RATIO ) ) {
		ratio = MAX_PACE_RATIO;
	}
	correction = ( correction * 3.0f + ratio ) / 4.0f;
	const int32_t m = static_cast<int32_t>( static_cast<float>( TURN_INTERVAL ) * correction );
	if ( inGame ) {
		nextTurnBase = now + static_cast<uint32_t>( m ) - static_cast<uint32_t>( TURN_INTERVAL - 1 );
	} else {
		int32_t late = static_cast<int32_t>( elapsed ) - TURN_INTERVAL;
		if ( late > MAX_LATENESS || elapsed > 0x7FFFFFFFu ) {
			late = MAX_LATENESS;
		} else if ( late < -MAX_LATENESS ) {
			late = -MAX_LATENESS;
		}
		nextTurnBase = now + static_cast<uint32_t>( m ) - static_cast<uint32_t>( late );
	}
	paceMultiplier = ratio + 1.0f;
}

/*
================
TurnController::SendTurnsInFlight

Sends until the session's last sent turn reaches the execution turn plus the turns in flight. A failed send is
retried, pumping the session, for up to ten seconds; after that, or when the session stops, the remaining sends
wait for the next turn (no step credit is paid for turns that were not sent), so the frame never hangs on a
session that cannot send. Returns false in that case.
================
*/
bool TurnController::SendTurnsInFlight() {
	turnsInFlight = turnsInFlightSet;
	executedTurn = session->GetCurrentTurn();
	const uint32_t target = executedTurn + static_cast<uint32_t>( turnsInFlight );
	while ( session->GetTurnCounter() < target ) {
		if ( session->SendTurn() ) {
			continue;
		}
		const uint32_t start = win::GetTickCount();
		bool		   sent = false;
		while ( !sent && session->IsRunning() && win::GetTickCount() - start < SEND_RETRY_MS ) {
			session->Pump();
			sent = session->SendTurn();
		}
		if ( !sent ) {
			return false;
		}
	}
	return true;
}

/*
================
TurnController::IsStepDue
================
*/
bool TurnController::IsStepDue( uint32_t now ) {
	if ( !IsSteppingState( g_ApplicationObject.GetState() ) ) {
		return false;
	}
	const uint32_t since = Q_Timer::DifferenceMilliseconds( lastStep, now );
	if ( since < PlannedStepMilliseconds() || stepCredit < 1.0f ) {
		previousStepWasDue = false;
		stepsRefused++;
		return false;
	}
	if ( g_GameClock.IsPaused() ) {
		previousStepWasDue = false;
		return false;
	}
	return true;
}

/*
================
TurnController::Step
================
*/
bool TurnController::Step( uint32_t now ) {
	g_FirstStepPending = 0;
	uint32_t over = Q_Timer::DifferenceMilliseconds( lastStep, now ) - PlannedStepMilliseconds();
	g_GameClock.Step( now );
	stepGameTime = g_GameClock.GetGameTime();
	previousStepWasDue = ( stepsRefused == 0 );
	stepNumber++;
	if ( over > MAX_CARRIED_LATENESS ) {
		over = MAX_CARRIED_LATENESS;
	}
	lastStep = lastStep == 0 ? now : now - over;
	stepCredit -= 1.0f;
	stepsRefused = 0;
	if ( requestedSpeed != currentSpeed ) {
		g_GameClock.SetStepLength( stepLengths[requestedSpeed] );
	}
	currentSpeed = requestedSpeed;

	SimulationStepContext context;
	context.gameTime = stepGameTime;
	context.stepNumber = stepNumber;
	context.gameOver = worldHeld;
	context.menuShowing = LocalMenuPausesTheWorld();
	context.syncPass = g_GameSetup.sessionMode != 0 && session != nullptr && session->IsSyncChecking();
	g_SimulationStep.Run( context );

	const bool menuHoldsTheEnd = g_GameSetup.sessionMode == 0 && !g_ReplayFile.IsPlaying() && frontEnd != nullptr &&
								 frontEnd->IsInGameMenuOpen();
	if ( endStep != 0 && endStep <= stepNumber && !menuHoldsTheEnd ) {
		stepCredit = 0.0f;
		if ( session != nullptr ) {
			session->StopSyncChecking();
		}
		if ( frontEnd != nullptr ) {
			frontEnd->ShowEndScreen( localResult == 0 );
		}
		endStep = 0;
	}
	if ( timeLimitOn ) {
		const uint32_t d = g_GameClock.GetTimeSince( previousStepGameTime );
		timeLeft = timeLeft > d ? timeLeft - d : 0u;
	}
	CheckEndOfGame();
	previousStepGameTime = stepGameTime;
	if ( stateHashing ) {
		lastStateHash = g_StateHashRegistry.Compute();
		if ( stepObserver != nullptr ) {
			stepObserver( stepNumber, lastStateHash );
		}
	}
	return true;
}

/*
================
TurnController::ShouldRender
================
*/
bool TurnController::ShouldRender( uint32_t now ) {
	if ( g_FirstStepPending != 0 ) {
		return false;
	}
	if ( stepCredit > 1.0f ) {
		return true;
	}
	const uint32_t since = Q_Timer::DifferenceMilliseconds( lastStep, now );
	const uint32_t planned = PlannedStepMilliseconds();
	if ( planned > since && planned - since < RENDER_LEAD ) {
		return false;
	}
	return !( previousStepWasDue || stalled );
}

/*
================
TurnController::Interpolate
================
*/
bool TurnController::Interpolate( uint32_t now ) {
	g_GameClock.GetInterpolatedTime( now );
	lastRender = now;
	if ( frontEnd != nullptr ) {
		frontEnd->UpdateInterface( now );
	}
	return true;
}

/*
================
TurnController::UpdateListener
================
*/
void TurnController::UpdateListener() {
	if ( frontEnd == nullptr ) {
		return;
	}
	Q_Vector   eye;
	Q_Vector   target;
	Q_Matrix   orientation;
	const bool found = frontEnd->IsGameCameraActive() ? frontEnd->GetGameCameraView( eye, target, orientation ) : frontEnd->GetScriptCameraView( eye, target, orientation );
	if ( found ) {
		frontEnd->SetSoundListener( eye, target, orientation );
	}
}

/*
================
TurnController::RequestSpeed
================
*/
void TurnController::RequestSpeed( int32_t speed ) {
	requestedSpeed = ClampSpeed( speed );
}

/*
================
TurnController::SetSpeed
================
*/
void TurnController::SetSpeed( int32_t speed ) {
	currentSpeed = ClampSpeed( speed );
}

/*
================
TurnController::SetTimeLeft
================
*/
void TurnController::SetTimeLeft( uint32_t ms ) {
	timeLeft = ms;
	timeLimitOn = true;
}

/*
================
TurnController::CheckPlayersEliminated
================
*/
void TurnController::CheckPlayersEliminated() {
	if ( !EndChecksApply() ) {
		return;
	}
	const int32_t matchType = g_GameSetup.matchType;
	bool		  anyDefeated = false;
	for ( int32_t slot = 0; slot < NUM_PLAYING_SLOTS; slot++ ) {
		if ( !players->HasPlayer( slot ) ) {
			continue;
		}
		if ( players->IsDefeated( slot ) ) {
			players->DestroyRemnants( slot );
			continue;
		}
		if ( !players->IsActive( slot ) ) {
			continue;
		}
		bool survives;
		if ( matchType == MATCH_TYPE_BUILDINGS ) {
			survives = players->SurvivesBuildingsRule( slot );
		} else if ( matchType >= MATCH_TYPE_STANDARD && matchType <= MATCH_TYPE_LAST_STANDARD ) {
			survives = players->SurvivesStandardRule( slot );
		} else {
			survives = false;
		}
		if ( survives ) {
			continue;
		}
		players->DefeatPlayer( slot );
		anyDefeated = true;
		const bool networkedOrPlayback = g_GameSetup.sessionMode != 0 || g_GameOptions.gameType == GAME_TYPE_PLAYBACK;
		if ( matchType == MATCH_TYPE_BUILDINGS && networkedOrPlayback && slot == players->GetLocalPlayerSlot() && frontEnd != nullptr ) {
			frontEnd->ShowConsoleText( TEXT_PLAYER_ELIMINATED );
		}
	}
	if ( anyDefeated ) {
		CheckEndOfGame();
	}
}

/*
================
TurnController::CheckEndOfGame
================
*/
void TurnController::CheckEndOfGame() {
	if ( !EndChecksApply() ) {
		return;
	}
	gameOver = IsGameOver();
	if ( !gameOver ) {
		return;
	}
	timeLimitOn = false;
	int32_t results[NUM_RESULT_SLOTS];
	ComputeWinners( results );
	const int32_t local = players->GetLocalPlayerSlot();
	localResult = ( local >= 0 && local < NUM_RESULT_SLOTS ) ? results[local] : 1;
	endStep = stepNumber + END_SCREEN_DELAY;
	if ( session != nullptr ) {
		session->StopSyncChecking();
	}
	PlayVictoryAnimations( results );
}

/*
================
TurnController::IsGameOver
================
*/
bool TurnController::IsGameOver() {
	if ( !EndChecksApply() ) {
		return false;
	}
	if ( timeLimitOn && timeLeft == 0 ) {
		return true;
	}
	bool standing[NUM_PLAYING_SLOTS];
	for ( int32_t i = 0; i < NUM_PLAYING_SLOTS; i++ ) {
		standing[i] = players->HasPlayer( i ) && players->IsActive( i ) && !players->IsDefeated( i );
	}
	if ( g_GameSetup.matchType == MATCH_TYPE_SCORE ) {
		const uint32_t margin = players->GetScoreMargin( timeLeft / 1000u );
		for ( int32_t i = 0; i < NUM_PLAYING_SLOTS; i++ ) {
			if ( !standing[i] ) {
				continue;
			}
			const uint32_t score = players->GetScore( i );
			bool		   anyOther = false;
			bool		   allBehind = true;
			for ( int32_t j = 0; j < NUM_PLAYING_SLOTS; j++ ) {
				if ( j == i || !standing[j] ) {
					continue;
				}
				anyOther = true;
				if ( players->GetScore( j ) + margin > score ) {
					allBehind = false;
				}
			}
			if ( anyOther && allBehind ) {
				return true;
			}
		}
	}
	for ( int32_t i = 0; i < NUM_PLAYING_SLOTS; i++ ) {
		for ( int32_t j = i + 1; j < NUM_PLAYING_SLOTS; j++ ) {
			if ( standing[i] && standing[j] && !players->AreAllies( i, j ) ) {
				return false;
			}
		}
	}
	return true;
}

/*
================
TurnController::ComputeWinners
================
*/
void TurnController::ComputeWinners( int32_t results[NUM_RESULT_SLOTS] ) {
	for ( int32_t i = 0; i < NUM_RESULT_SLOTS; i++ ) {
		results[i] = 1;
	}
	if ( players == nullptr ) {
		return;
	}
	auto standing = [this]( int32_t slot ) {
		return players->HasPlayer( slot ) && players->IsActive( slot ) && !players->IsDefeated( slot );
	};
	if ( g_GameSetup.matchType == MATCH_TYPE_SCORE ) {
		int32_t	 best = -1;
		uint32_t bestScore = 0;
		for ( int32_t i = 0; i < NUM_PLAYING_SLOTS; i++ ) {
			if ( standing( i ) && players->GetScore( i ) > bestScore ) {
				best = i;
				bestScore = players->GetScore( i );
			}
		}
		if ( best >= 0 ) {
			results[best] = 0;
		}
		return;
	}
	int32_t first = -1;
	for ( int32_t i = 0; i < NUM_PLAYING_SLOTS && first < 0; i++ ) {
		if ( standing( i ) ) {
			first = i;
		}
	}
	if ( first < 0 ) {
		return;
	}
	const int32_t team = g_GameSetup.slots[first].team;
	for ( int32_t i = 0; i < NUM_RESULT_SLOTS; i++ ) {
		if ( i == first || ( standing( i ) && g_GameSetup.slots[i].team == team ) ) {
			results[i] = 0;
		}
	}
}

/*
================
TurnController::PlayVictoryAnimations
================
*/
void TurnController::PlayVictoryAnimations( const int32_t results[NUM_RESULT_SLOTS] ) {
	if ( players == nullptr ) {
		return;
	}
	for ( int32_t i = 0; i < NUM_PLAYING_SLOTS; i++ ) {
		if ( results[i] == 0 ) {
			players->PlayVictoryAnimations( i );
		}
	}
}

/*
================
TurnController::AddToStateHash

The simulated part of the session: game time and step length, the step number and speeds, the countdown and the
end of the game, and the timed events that change the world. Step credit, pace and real times are not simulation
state: they differ between machines that compute the same game. Sounds are queued at render times and are left out.
================
*/
void TurnController::AddToStateHash( StateHash &hash ) const {
	hash.AddU32( g_GameClock.GetGameTime() );
	hash.AddI32( g_GameClock.GetStepLength() );
	hash.AddU32( stepNumber );
	hash.AddI32( currentSpeed );
	hash.AddI32( requestedSpeed );
	hash.AddBool( timeLimitOn );
	hash.AddU32( timeLeft );
	hash.AddU32( endStep );
	hash.AddBool( gameOver );
	hash.AddU32( previousStepGameTime );
	for ( const GameEvent *e = g_GameEventQueue.GetFirstPending(); e != nullptr; e = g_GameEventQueue.GetNextPending( e ) ) {
		if ( GameEventQueue::PoolOfIndex( e->index ) != GAME_EVENT_POOL_SIMULATION ) {
			continue;
		}
		hash.AddI32( e->index );
		hash.AddU32( e->time );
		hash.AddI32( e->type );
		hash.AddU32( e->unit.word );
		hash.AddI32( e->animation );
		hash.AddU8( e->animationFlag );
		hash.AddFloat( e->position.x );
		hash.AddFloat( e->position.y );
		hash.AddFloat( e->position.z );
		hash.AddFloat( e->position.w );
		hash.AddI32( e->blastParameter );
	}
}
