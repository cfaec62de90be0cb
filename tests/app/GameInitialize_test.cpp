/*
 * Runs GameInitialize against small service callbacks, mostly on a real loader thread, and checks
 * its step order, progress, failure reports, replay handling and the choices it takes from the
 * shared set-up. The fixture installs ObserveStep, which records each reported step in the log
 * behind g_Log, while LoadOnLoaderThread queues the job and polls until g_LoadingFlag falls to 0.
 * Tests swap single entries of g_GameInitServices; the lambdas capture nothing, so what they read
 * or record lives in globals and function statics. The fixture resets only part of the global
 * state, so a test that changes other values puts them back itself.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/ApplicationObject.h"
#include "app/CommandLine.h"
#include "app/GameClock.h"
#include "app/GameEventQueue.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/ReplayFile.h"
#include "app/TurnController.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_WorkerThread.h"
#include "app/ReplayProfileList.h"
#include "base/Q_File.h"
#include "tests/app/AppTestFiles.h"
#include "tests/app/TurnControllerTestSupport.h"

namespace {

// What the loader did, as seen from its own thread.
struct LoaderLog {
	// Held by ObserveStep while it writes; the tests read the log without it, after
	// LoadOnLoaderThread has stopped the loader.
	std::mutex				 lock;
	std::vector<std::string> steps;
	std::vector<float>		 progress;
	// This and the next flag start true and are only ever lowered, so a single bad step is enough
	// to fail the check.
	bool					 allOnLoader = true;
	bool					 floatModeSet = true;
	// Set only while LoadOnLoaderThread runs. Null turns the thread check off, which lets a test
	// call GameInitialize directly on its own thread.
	Q_WorkerThread			*loader = nullptr;
};

LoaderLog *g_Log = nullptr;
bool	   g_Fail[4] = {}; // battle gear, icon sprites, computer opponents, adding a computer player

// Runs on the thread that executes GameInitialize. It appends to steps and progress together, so
// one index means the same step in both.
void ObserveStep( const char *step ) {
	std::lock_guard<std::mutex> guard( g_Log->lock );
	g_Log->steps.push_back( step );
	g_Log->progress.push_back( g_LoadProgress );
	if ( g_Log->loader != nullptr && !g_Log->loader->IsWorkerThread() ) {
		g_Log->allOnLoader = false;
	}
	if ( !IsFloatingPointModeSet() ) {
		g_Log->floatModeSet = false;
	}
}

class GameInitializeTest : public ::testing::Test {
protected:
	LoaderLog log;

	void SetUp() override {
		g_Log = &log;
		for ( bool &f : g_Fail ) {
			f = false;
		}
		// Drops callbacks left from earlier use, so a service is null unless it is set below or by
		// the test itself.
		g_GameInitServices = {};
		g_GameInitStepObserver = ObserveStep;
		// The four stubs look at g_Fail when they are called, so a test can choose the failing
		// service after SetUp has run.
		g_GameInitServices.initBattleGear = [] { return !g_Fail[0]; };
		g_GameInitServices.initIconSprites = [] { return !g_Fail[1]; };
		g_GameInitServices.initComputerOpponents = [] { return !g_Fail[2]; };
		g_GameInitServices.addComputerPlayer = []( int32_t ) { return !g_Fail[3]; };
		g_GameSetup.Reset();
		g_GameSetup.slots[0].takingPart = 1;
		g_GameSetup.slots[0].playerType = GameSetup::PLAYER_TYPE_HUMAN;
		// The computer player gives addComputerPlayer a slot to be called for; the failure case
		// with index 3 depends on that call.
		g_GameSetup.slots[1].takingPart = 1;
		g_GameSetup.slots[1].playerType = GameSetup::PLAYER_TYPE_COMPUTER;
		// With 0 the start includes GameInit_StartingUnits; a later test sets 1 and expects that
		// step to be gone.
		g_GameSetup.useLevelUnits = 0;
		g_GameOptions.gameType = 3;
		g_ApplicationObject.SetState( APP_STATE_LOADING_SAVED );
		g_LoadingSavedGame = 0;
		g_GameEventQueue.Init();
	}
	void TearDown() override {
		g_GameInitServices = {};
		// Removed before g_Log becomes null, because ObserveStep uses g_Log without checking it.
		g_GameInitStepObserver = nullptr;
		g_GameEventQueue.Kill();
		g_GameSetup.Reset();
		g_GameOptions.gameType = 0;
		g_ApplicationObject.SetState( APP_STATE_STARTUP );
		g_LoadingFlag = 0;
		g_LoadFailed = 0;
		g_FirstStepPending = 0;
		g_Log = nullptr;
	}

	// Runs GameInitialize on a loader thread while this thread polls the progress; returns what it saw.
	std::vector<float> LoadOnLoaderThread() {
		Q_WorkerThread loader;
		log.loader = &loader;
		// An earlier load leaves 1.0 here. Without the reset the first polled value could be 1.0
		// and the next one lower, breaking the check that progress only increases.
		g_LoadProgress = 0.0f;
		// Raised before the job is queued: GameInitialize does nothing while the flag is 0, and
		// the loop below would take 0 for a finished load.
		g_LoadingFlag = 1;
		EXPECT_TRUE( loader.Start( false, 0 ) );
		loader.AddJob( GameInitialize, 0, 0 );
		std::vector<float> polled;
		// A failed start must lower the flag as well as a successful one, or this loop would not
		// end.
		while ( g_LoadingFlag != 0 ) {
			polled.push_back( g_LoadProgress );
			std::this_thread::yield();
		}
		loader.Stop();
		// The loop can leave without having seen the last value, so one more sample is taken. It
		// also means the result is not empty, which polled.back() needs.
		polled.push_back( g_LoadProgress );
		// The worker is a local of this method, so the pointer must not outlive it.
		log.loader = nullptr;
		return polled;
	}
};

TEST_F( GameInitializeTest, NewGameRunsItsStepsInOrderOnTheLoaderThreadWhileTheMainThreadPolls ) {
	const std::vector<float>	   polled = LoadOnLoaderThread();
	const std::vector<std::string> expected = {
		"SetFloatingPointMode", "Replay", "GameInit_ReseedRandom", "InitToolScriptHandlers", "InitGameMouse",
		"GameInit_Level", "GameInit_LevelScriptData", "GameInit_Pathing", "GameInit_PlayerManager", "Cameras",
		"BattleGear", "GameInit_FogOfWar", "GameInit_LevelObjects", "ComputerOpponents", "GameInit_StartingUnits",
		"GameInit_Interface", "GameInit_Weather", "GameInit_TextPanes", "GameInit_Finish", "Done"
	};
	EXPECT_EQ( log.steps, expected );
	EXPECT_TRUE( log.allOnLoader );
	EXPECT_TRUE( log.floatModeSet ) << "the loader computes like the simulation";
	for ( size_t i = 1; i < log.progress.size(); i++ ) {
		EXPECT_GE( log.progress[i], log.progress[i - 1] ) << log.steps[i];
	}
	for ( size_t i = 1; i < polled.size(); i++ ) {
		ASSERT_GE( polled[i], polled[i - 1] ) << "progress only increases";
	}
	EXPECT_EQ( polled.back(), 1.0f );
	// Counted from 0, entry 14 of the expected list is GameInit_StartingUnits; a step added before
	// it shifts this index.
	EXPECT_EQ( log.progress[14], 0.62f ) << "starting units";
	EXPECT_EQ( g_LoadFailed, 0 );
	EXPECT_EQ( g_FirstStepPending, 1 );
	EXPECT_EQ( g_CommandHold, 0 );
	EXPECT_FALSE( g_GameClock.IsPaused() );
	EXPECT_STREQ( GetGameInitializeFailure(), "" );
}

TEST_F( GameInitializeTest, FailedNewGameSetUpIsReportedInsteadOfStartingAHalfBuiltGame ) {
	// failing is an index into g_Fail. Two services report under each step name, 0 and 1 under
	// BattleGear, 2 and 3 under ComputerOpponents, so the last step alone does not tell which one
	// failed.
	const struct {
		int			failing;
		const char *lastStep;
	} cases[] = {
		{ 0, "BattleGear" }, { 1, "BattleGear" }, { 2, "ComputerOpponents" }, { 3, "ComputerOpponents" }
	};
	for ( const auto &c : cases ) {
		SCOPED_TRACE( c.failing );
		for ( bool &f : g_Fail ) {
			f = false;
		}
		g_Fail[c.failing] = true;
		// The log lasts for the whole test; names kept from the previous case would satisfy the
		// non-empty check even if no step ran.
		log.steps.clear();
		log.progress.clear();
		LoadOnLoaderThread();
		ASSERT_FALSE( log.steps.empty() );
		EXPECT_EQ( log.steps.back(), c.lastStep ) << "nothing after the failed step runs";
		EXPECT_EQ( g_LoadFailed, 1 );
		EXPECT_STRNE( GetGameInitializeFailure(), "" );
		EXPECT_EQ( g_LoadingFlag, 0 );
		EXPECT_EQ( g_CommandHold, 0 ) << "commands are not held by a game that never came";
	}
}

TEST_F( GameInitializeTest, OptionalStepsAreSkippedAndNothingRunsWithoutTheLoadingFlag ) {
	// Relies on g_LoadingFlag being 0 here, which is how TearDown leaves it.
	GameInitialize( 0, 0 );
	EXPECT_TRUE( log.steps.empty() );

	g_GameSetup.useLevelUnits = 1;
	g_GameSetup.slots[1].playerType = GameSetup::PLAYER_TYPE_CLOSED;
	g_LoadingFlag = 1;
	GameInitialize( 0, 0 );
	// useLevelUnits of 1 drops the starting units, and with no script named LoadScript is not run;
	// progress must still reach 1.0.
	EXPECT_EQ( std::count( log.steps.begin(), log.steps.end(), "GameInit_StartingUnits" ), 0 );
	EXPECT_EQ( std::count( log.steps.begin(), log.steps.end(), "LoadScript" ), 0 );
	EXPECT_EQ( g_LoadProgress, 1.0f );
}

TEST_F( GameInitializeTest, GameEndTearsDownAndFreezesGameTime ) {
	static int torn = 0;
	torn = 0;
	g_GameInitServices.tearDownGame = [] { torn++; };
	g_GameClock.Start( 0, 100, false );
	g_GameClock.Step( 100 );
	// Gives GameEnd something to remove; with an empty queue the count of 0 below would prove
	// nothing.
	g_GameEventQueue.AddUnitAnimation( 900, ObjectHandle(), 1, 0 );
	GameEnd();
	EXPECT_EQ( torn, 1 );
	EXPECT_EQ( g_GameEventQueue.CountPending(), 0 );
	EXPECT_EQ( g_GameClock.GetGameTime(), 0u );
	g_GameClock.Step( 200 );
	EXPECT_EQ( g_GameClock.GetGameTime(), 0u ) << "step length 0 until the next game";
	g_GameClock.Clear();
}

// A minimal profile list: reading consumes the same four bytes that writing produces.
class EmptyProfiles : public ReplayProfileList {
public:
	bool WriteWithVersion( Q_File &file ) const override {
		const uint8_t zero[4] = {};
		return file.WriteNoFlush( zero, 1, 4 );
	}
	bool ReadWithVersion( Q_File &file ) override {
		uint8_t word[4];
		return file.Read( word, 1, 4 );
	}
};

// Global so that the getReplayFilePath lambda, which captures nothing, can reach it.
Q_PathString g_ReplayPath;
int32_t		 g_LocalSlot = -1;

TEST_F( GameInitializeTest, NewGamesRecordReplaysPlayBackAsObserverAndSavedGamesRecordNothing ) {
	AppTestFolder folder;
	EmptyProfiles profiles;
	g_ReplayFile.SetProfileList( &profiles );
	g_ReplayPath = folder.EnginePath( "game.svy" );
	g_GameInitServices.getReplayFilePath = []( Q_PathString &path ) { path = g_ReplayPath; return true; };
	g_GameInitServices.setLocalPlayerSlot = []( int32_t slot ) { g_LocalSlot = slot; };
	// Needed by the saved game at the end of this test; a section that reports false ends the
	// program, as the death test shows.
	g_GameInitServices.loadSection = []( GameSaveSection ) { return true; };

	g_ApplicationObject.SetState( APP_STATE_LOADING_NEW );
	g_LoadingFlag = 1;
	GameInitialize( 0, 0 );
	EXPECT_TRUE( g_ReplayFile.IsRecording() ) << "a new game in state 3 records";
	FakeTurnPlayers players;
	players.localSlot = 3;
	// GameEnd finishes the recording with the local slot, so the players must be in place before
	// it runs. They are a local object and are detached again right after.
	g_TurnController.SetPlayers( &players );
	GameEnd();
	g_TurnController.SetPlayers( nullptr );
	EXPECT_FALSE( g_ReplayFile.IsRecording() ) << "the end of the game finishes the recording";
	{
		Q_File header;
		ASSERT_TRUE( header.OpenRead( g_ReplayPath ) );
		uint8_t bytes[12] = {};
		ASSERT_TRUE( header.Read( bytes, 1, sizeof( bytes ) ) );
		// The slot is stored as four bytes at offset 8, lowest first: 03 00 00 00 gives 3.
		EXPECT_EQ( bytes[8] | ( bytes[9] << 8 ) | ( bytes[10] << 16 ) | ( bytes[11] << 24 ), 3 )
			<< "the finished header names the local player's slot";
		// Closed before the same path is opened again for playback.
		header.Close();
	}

	g_GameSetup.replayToPlay = g_ReplayPath;
	g_LoadingFlag = 1;
	GameInitialize( 0, 0 );
	EXPECT_TRUE( g_ReplayFile.IsPlaying() );
	EXPECT_FALSE( g_ReplayFile.IsRecording() ) << "a replay being played is not recorded";
	// The start uses the path up, so each playback has to set it anew.
	EXPECT_TRUE( g_GameSetup.replayToPlay.IsEmpty() );
	// The header names slot 3, but this recording is not of a mission, so it is watched from the
	// observer's slot 8.
	EXPECT_EQ( g_LocalSlot, 8 );
	EXPECT_EQ( g_GameSetup.slots[8].team, 10 ) << "the observer's team";
	g_ReplayFile.Finish();

	// A mission (the level's players, no observer's player among them) is watched from the recorded player's slot;
	// a header naming no player's slot leaves the observer's.
	for ( const int32_t recorded : { 3, 9 } ) {
		SCOPED_TRACE( recorded );
		g_GameSetup.scriptName.Assign( "SampleMission" );
		g_ApplicationObject.SetState( APP_STATE_LOADING_NEW );
		g_LoadingFlag = 1;
		GameInitialize( 0, 0 );
		ASSERT_TRUE( g_ReplayFile.IsRecording() );
		players.localSlot = recorded;
		g_TurnController.SetPlayers( &players );
		GameEnd();
		g_TurnController.SetPlayers( nullptr );
		// Cleared so that the playback cannot take the mission from a name left over in the
		// set-up.
		g_GameSetup.scriptName.Clear();
		g_GameSetup.replayToPlay = g_ReplayPath;
		g_LoadingFlag = 1;
		GameInitialize( 0, 0 );
		EXPECT_TRUE( g_ReplayFile.IsPlaying() );
		EXPECT_EQ( g_ReplayFile.GetRecordedLocalSlot(), recorded );
		// Slot 3 belongs to a player and is used; 9 does not, so the view stays at 8 although the
		// header still reads back as 9.
		EXPECT_EQ( g_LocalSlot, recorded == 3 ? 3 : 8 ) << "the slot the replay is watched from";
		g_ReplayFile.Finish();
	}
	g_GameSetup.scriptName.Clear();
	g_GameOptions.gameType = 0;

	g_LoadingSavedGame = 1;
	g_ApplicationObject.SetState( APP_STATE_LOADING_SAVED );
	g_LoadingFlag = 1;
	GameInitialize( 0, 0 );
	EXPECT_FALSE( g_ReplayFile.IsRecording() ) << "a saved game records nothing";
	g_LoadingSavedGame = 0;
	g_ReplayFile.Finish();
	// The replay file is global and profiles is a local, so the pointer is withdrawn before the
	// test returns.
	g_ReplayFile.SetProfileList( nullptr );
	g_GameOptions.gameType = 0;
}

using GameInitializeDeathTest = GameInitializeTest;

TEST_F( GameInitializeDeathTest, FatalFailuresEndTheProgramWithTheirMessage ) {
	// In this style each EXPECT_EXIT starts the test program again and runs this test up to its
	// statement, so the assignments between the checks take effect in the child too. The statement
	// itself runs only in the child.
	GTEST_FLAG_SET( death_test_style, "threadsafe" );
	g_GameInitServices.loadLevel = [] { return false; };
	EXPECT_EXIT( { g_LoadingFlag = 1; GameInitialize( 0, 0 ); }, ::testing::ExitedWithCode( 1 ), "BAD LEVEL!" );

	g_GameInitServices.loadLevel = nullptr;
	g_GameSetup.sessionMode = 1;
	// Two slots take part but only one start position is reported, which makes the player manager
	// fail in session mode 1.
	g_GameInitServices.countStartPositions = [] { return 1; };
	EXPECT_EXIT( { g_LoadingFlag = 1; GameInitialize( 0, 0 ); }, ::testing::ExitedWithCode( 1 ),
				 "PlayerManager: Could not initialize player manager" );

	g_GameSetup.sessionMode = 0;
	g_LoadingSavedGame = 1;
	// Every section but the fog of war loads, so the message must name that one.
	g_GameInitServices.loadSection = []( GameSaveSection section ) { return section != SAVE_FOG_OF_WAR; };
	EXPECT_EXIT( { g_LoadingFlag = 1; GameInitialize( 0, 0 ); }, ::testing::ExitedWithCode( 1 ),
				 "SAVE/LOAD: Could not load fog of war" );
	g_LoadingSavedGame = 0;
}


// The audio calls a game start makes, in order.
std::vector<std::string> g_AudioCalls;
// -2 means setUpMission was not called; -1 would be ambiguous, since missionType itself can hold
// it.
int32_t					 g_MissionSetUp = -2;

TEST_F( GameInitializeTest, MissionGamesTakeExperienceFromTheSetupAndMusicSettingsFromTheProfile ) {
	g_GameInitServices.stopMusic = []( float fade ) { g_AudioCalls.push_back( "stop " + std::to_string( fade ) ); };
	g_GameInitServices.clearMusicPlaylist = [] { g_AudioCalls.push_back( "clear" ); };
	g_GameInitServices.setMusicSystemVolume = []( float v ) { g_AudioCalls.push_back( "volume " + std::to_string( v ) ); };
	// 255 is full volume and must arrive as 1.0, which std::to_string writes as "1.000000".
	g_GameInitServices.getProfileMusicVolume = [] { return int32_t( 255 ); };
	// Sets the mission type during the load, so setUpMission receives 7 only if it is called after
	// the script.
	g_GameInitServices.loadScript = []( bool ) { g_GameOptions.missionType = 7; return true; };
	g_GameInitServices.setUpMission = []( int32_t type ) { g_MissionSetUp = type; };
	// The experience switch is the match's: every machine and the replay read it from the shared setup.
	const struct {
		bool					 script;
		uint8_t					 allowed;
		std::vector<std::string> audio;
	} cases[] = {
		{ true, 1, { "stop 1.500000", "stop 1.000000", "clear", "volume 1.000000" } },
		{ true, 0, { "stop 1.500000", "stop 1.000000", "clear", "volume 1.000000" } },
		{ false, 0, { "stop 1.500000" } },
		{ false, 1, { "stop 1.500000" } },
	};
	for ( const auto &c : cases ) {
		SCOPED_TRACE( std::to_string( c.script ) + " " + std::to_string( c.allowed ) );
		g_AudioCalls.clear();
		g_MissionSetUp = -2;
		g_GameSetup.scriptName.Clear();
		if ( c.script ) {
			g_GameSetup.scriptName.AssignNarrow( "Mission01.DLL" );
		}
		g_GameSetup.experienceAllowed = c.allowed;
		// Starts at the opposite of the expected result: allowed 1 begins with false and must end
		// true, so the start has to write the value itself.
		g_GameOptions.experienceAccumulation = c.allowed == 0;
		LoadOnLoaderThread();
		EXPECT_EQ( g_LoadFailed, 0 );
		EXPECT_EQ( g_AudioCalls, c.audio );
		EXPECT_EQ( g_GameOptions.experienceAccumulation, c.allowed != 0 );
		EXPECT_EQ( g_MissionSetUp, c.script ? 7 : -2 ) << "player 0 is set up for the script's mission type";
	}
	g_GameSetup.scriptName.Clear();
	g_GameSetup.experienceAllowed = 1;
	// The loadScript stub wrote 7 into the global options, and TearDown resets only gameType
	// there.
	g_GameOptions.missionType = -1;
}

TEST_F( GameInitializeTest, PlayerOrderCommandsAndPerPlayerValuesFollowTheGameKind ) {
	static std::vector<std::string> calls;
	g_GameInitServices.setSlotOrder = [] { calls.push_back( "slot order" ); };
	g_GameInitServices.initPlayers = [] { calls.push_back( "players" ); return true; };
	g_GameInitServices.enableGameCommands = [] { calls.push_back( "commands" ); };
	g_GameInitServices.clearPlayerValues = [] { calls.push_back( "clear values" ); };
	// Comparing whole lists checks order as well as presence: among these cases the slot order is
	// set only in session mode 1, before the players, and values are cleared only for game type 1,
	// after the commands.
	const struct {
		int32_t					 sessionMode;
		int32_t					 gameType;
		std::vector<std::string> calls;
	} cases[] = {
		{ 0, 3, { "players", "commands" } },
		{ 1, 3, { "slot order", "players", "commands" } },
		{ 2, 2, { "players", "commands" } },
		{ 0, 1, { "players", "commands", "clear values" } },
	};
	for ( const auto &c : cases ) {
		SCOPED_TRACE( std::to_string( c.sessionMode ) + " " + std::to_string( c.gameType ) );
		calls.clear();
		g_GameSetup.sessionMode = c.sessionMode;
		g_GameOptions.gameType = c.gameType;
		LoadOnLoaderThread();
		EXPECT_EQ( g_LoadFailed, 0 );
		EXPECT_EQ( calls, c.calls );
	}
	g_GameSetup.sessionMode = 0;
}

// "aioff" is the match's choice: the command line puts it into the set-up of a game without remote machines,
// and the start follows the set-up, so a network peer or a replay started without it plays the same game.
TEST_F( GameInitializeTest, ComputerOpponentsAreSwitchedOffByTheSetupNotByTheLocalCommandLine ) {
	static std::vector<std::string> calls;
	g_GameInitServices.startComputerPlayers = [] { calls.push_back( "start" ); };
	g_GameInitServices.disableComputerOpponents = [] { calls.push_back( "off" ); };
	// inSetup is the switch before the load and after is the switch once it is done. In session
	// mode 0 the two differ, for example 0 becoming 1 with aioff, so the start must have written
	// it; host and client keep 0 and start their computer players despite aioff.
	const struct {
		const char *name;
		int32_t		sessionMode;
		int32_t		gameType;
		uint8_t		aiEnabled;
		uint8_t		inSetup;
		const char *call;
		uint8_t		after;
	} cases[] = {
		{ "local game with aioff", 0, 3, 0, 0, "off", 1 },
		{ "local game without", 0, 3, 1, 1, "start", 0 },
		{ "host with aioff", 1, 3, 0, 0, "start", 0 },
		{ "client with aioff", 2, 3, 0, 0, "start", 0 },
		{ "skirmish from the command line with aioff", 0, 2, 0, 0, "off", 1 },
		{ "skirmish from the command line without", 0, 2, 1, 1, "start", 0 },
	};
	for ( const auto &c : cases ) {
		SCOPED_TRACE( c.name );
		calls.clear();
		g_GameSetup.sessionMode = c.sessionMode;
		g_GameOptions.gameType = c.gameType;
		g_AIEnabled = c.aiEnabled;
		g_GameSetup.computerOpponentsOff = c.inSetup;
		LoadOnLoaderThread();
		EXPECT_EQ( g_LoadFailed, 0 );
		// A list with one entry: exactly one of the two services may run, and only once.
		EXPECT_EQ( calls, std::vector<std::string>{ c.call } );
		EXPECT_EQ( g_GameSetup.computerOpponentsOff, c.after );
	}
	g_GameSetup.sessionMode = 0;
	g_GameSetup.computerOpponentsOff = 0;
	// The fixture does not touch g_AIEnabled; a 0 left here would switch computer opponents off in
	// later local games.
	g_AIEnabled = 1;
}

} // namespace
