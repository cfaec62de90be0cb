// The determinism suite's real game: four players sent against each other under fog on the skirmish level (the
// runner's commands and the game's computer players; each pair's units start between the pair's starts, so that
// the armies meet at once), land corruption at the local player's start, forced lightning and presentation
// frames between the steps. The same game is recorded twice, viewed from two players
// with frames at two paces, and played back from its replay (viewed from the observer slot at a third pace): the
// state hash after every step must agree in all three. A simulation that reads what the local player sees, or
// draws a simulation generator from a frame, shows here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/tools/StateHashParts.h"
#include "app/AppServices.h"
#include "app/GameClock.h"
#include "app/ReplayFile.h"
#include "app/TurnController.h"
#include "base/Q_Engine.h"
#include "net/CommandBytes.h"
#include "net/NetworkSession.h"
#include "terrain/CorruptionSystem.h"
#include "terrain/WeatherSystem.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/RunnerCommands.h"
#include "tools/SkirmishLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/FogOfWar.h"
#include "world/PlayerManager.h"

namespace {

uint32_t s_Flashes = 0;

constexpr uint32_t PLAYERS = 4;
constexpr uint32_t UNITS = 6;
constexpr uint32_t STEPS = 300;
constexpr uint32_t SEED = 21;
constexpr uint32_t CORRUPTION_STEP = 4;
constexpr float	   FORWARD = 0.45f; // the pairs' units start near the middle between their starts (neighbours in slot order)

// One run: the hash after each step, and what the game held along the way.
struct Played {
	// each contributor's hash after each step: two runs whose parts agree have the same state hash (the whole hash,
	// a second pass over the same state, is not computed)
	std::vector<std::string> parts;
	uint32_t				 flashesDrawn = 0; // lightning overlays the frames queued
	bool					 fog = false;
	bool					 weather = false;
	bool					 corruption = false; // the epicentre was added
	uint32_t				 firstFightStep = 0; // the first step after which a unit attacked an enemy unit
	uint32_t				 fightSteps = 0;	 // steps after which one did
	int32_t					 localSlot = -1;
};

class GameDeterminismTest : public ::testing::Test {
public:
	static inline std::filesystem::path data;
	std::filesystem::path				folder;

	static void SetUpTestSuite() {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary();
		}
		BuildSampleDataSet( data, "qz_determinism_data_" );
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

	void SetUp() override {
		ASSERT_FALSE( data.empty() );
		folder = std::filesystem::temp_directory_path() / ( "qz_determinism_" + std::to_string( std::random_device{}() ) );
		std::filesystem::create_directories( folder );
	}
	void TearDown() override {
		std::error_code ignored;
		std::filesystem::remove_all( folder, ignored );
	}

	// The game recorded into `record`, or played back from `play`, viewed from `localSlot` (-1: the game's own
	// choice), with frames(step) presentation frames after each step; afterStep(step) runs after each step's commands.
	static Played Play( const std::string &record, const std::string &play, int32_t localSlot, const std::function<uint32_t( uint32_t )> &frames,
						const std::function<void( uint32_t )> &afterStep = {}, uint32_t steps = STEPS ) {
		HeadlessGameOptions o;
		o.dataDir = data.string();
		o.level = SKIRMISH_LEVEL_NAME;
		o.players = PLAYERS;
		o.unitsPerPlayer = UNITS;
		o.seed = SEED;
		o.unitsForward = FORWARD;
		o.recordReplay = record;
		o.playReplay = play;
		o.onFatal = []( const std::string &message ) { std::fprintf( stderr, "the game ended: %s\n", message.c_str() ); };
		o.stateHashing = false;
		Played		 out;
		HeadlessGame game;
		std::string	 error;
		if ( !game.Start( o, error ) ) {
			std::fprintf( stderr, "the game did not start: %s\n", error.c_str() );
			return out;
		}
		if ( localSlot >= 0 ) {
			g_PlayerManager.SetLocalPlayerSlot( localSlot );
		}
		out.localSlot = g_PlayerManager.GetLocalPlayerSlot();
		out.fog = g_FogOfWar.IsInitialised() && g_FogOfWar.IsFogEnabled();
		out.weather = g_WeatherSystem.IsActive();
		const std::vector<RunnerCommand> commands = play.empty() ? GenerateRunnerCommands( SEED, UNITS, steps ) : std::vector<RunnerCommand>();
		const AppShellServices			 bound = g_AppServices;
		const WeatherServices			 weather = g_WeatherServices;
		s_Flashes = 0;
		g_WeatherServices.queueOverlayQuad = []( float, float, float, float, uint32_t ) { s_Flashes++; };
		uint32_t renderTime = g_GameClock.GetRenderTime();
		size_t	 next = 0;
		for ( uint32_t done = 0; done < steps && game.Step(); done++ ) {
			const uint32_t step = game.GetStepNumber();
			out.parts.push_back( game.DescribeStateHash() );
			if ( AnyUnitUnderAttack() ) {
				out.fightSteps++;
				out.firstFightStep = out.firstFightStep == 0 ? step : out.firstFightStep;
			}
			for ( ; next < commands.size() && commands[next].step <= step; next++ ) {
				game.WriteCommand( commands[next] );
			}
			if ( afterStep ) {
				afterStep( step );
			}
			// what a level's script does at its times, on every machine and in playback alike
			if ( step == CORRUPTION_STEP ) {
				const Q_Vector &start = g_PlayerManager.GetPlayer( 0 )->startPosition;
				out.corruption = g_CorruptionSystem.AddEpicenter( start.x + 6.0f, start.y, false, g_GameClock.GetGameTime() ) != 0;
			}
			if ( step % 25 == 7 ) {
				g_WeatherSystem.FlashLightning( 1, nullptr );
			}
			for ( uint32_t f = frames( step ); f > 0; f-- ) {
				renderTime += 17;
				if ( bound.updateWeather != nullptr ) {
					bound.updateWeather( renderTime );
				}
				if ( bound.drawWeatherOverlay != nullptr ) {
					bound.drawWeatherOverlay();
				}
			}
		}
		out.flashesDrawn = s_Flashes;
		g_WeatherServices = weather;
		game.Stop();
		return out;
	}
	std::string Path( const char *name ) const { return ( folder / name ).string(); }

	// A unit stands on an enemy's attacker lists: the attacker found it (under fog) and its attack runs.
	static bool AnyUnitUnderAttack() {
		for ( const Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
			if ( u->GetMeleeAttackerListCount() + u->GetRangedAttackerListCount() > 0 ) {
				return true;
			}
		}
		return false;
	}
};

// The first step whose hash differs, with each contributor's part there; empty when the runs agree. otherView:
// the runs have different local players, whose synchronised selections may part (WithoutSelectionPart).
std::string FirstDifference( const Played &a, const Played &b, bool otherView = false ) {
	const size_t n = std::min( a.parts.size(), b.parts.size() );
	for ( size_t i = 0; i < n; i++ ) {
		if ( otherView ? WithoutSelectionPart( a.parts[i] ) != WithoutSelectionPart( b.parts[i] ) : a.parts[i] != b.parts[i] ) {
			return "step " + std::to_string( i + 1 ) + ":\n" + a.parts[i] + "\n" + b.parts[i];
		}
	}
	return a.parts.size() == b.parts.size() ? std::string() : "the runs have different lengths";
}

// The three runs and their checks; what failed, or nothing.
std::string PlayAndCompare( const std::string &replay ) {
	std::string	 failed;
	const Played recorded = GameDeterminismTest::Play( replay, "", 0, []( uint32_t ) { return 1u; } );
	if ( recorded.parts.size() != STEPS || !recorded.fog || !recorded.weather || !recorded.corruption || recorded.flashesDrawn == 0 ||
		 recorded.firstFightStep == 0 || recorded.firstFightStep > STEPS / 2 || recorded.fightSteps < STEPS / 4 ) { // blows land: fights end in deaths
		return "not the game the suite means: " + std::to_string( recorded.parts.size() ) + " steps, fog " + std::to_string( recorded.fog ) +
			   ", weather " + std::to_string( recorded.weather ) + ", corruption " + std::to_string( recorded.corruption ) + ", " +
			   std::to_string( recorded.flashesDrawn ) + " flashes drawn, fighting from step " + std::to_string( recorded.firstFightStep ) +
			   " in " + std::to_string( recorded.fightSteps ) + " steps";
	}
	const Played	  other = GameDeterminismTest::Play( "", "", 2, []( uint32_t step ) { return step % 3 == 0 ? 2u : 0u; } );
	const std::string viewed = FirstDifference( recorded, other, true );
	if ( other.localSlot != 2 || !viewed.empty() ) {
		failed += "viewed from player 2 (local slot " + std::to_string( other.localSlot ) + ") with other frames, " + viewed + "\n";
	}
	const Played	  replayed = GameDeterminismTest::Play( "", replay, -1, []( uint32_t step ) { return step % 2 == 0 ? 3u : 0u; } );
	const std::string played = FirstDifference( recorded, replayed );
	if ( replayed.localSlot == 0 || !played.empty() ) {
		failed += "the replay (local slot " + std::to_string( replayed.localSlot ) + "), " + played + "\n";
	}
	return failed;
}

// The games run in a child process: a game of other players on another level leaves the process's globals
// otherwise than the next test's game expects (one game at a time, and the sample level's games after each other).
TEST_F( GameDeterminismTest, TwoViewsAtTwoFramePacesAndTheReplayGiveTheSameHashAtEveryStep ) {
	const std::string replay = Path( "game.svy" );
	EXPECT_EXIT(
		{
			const std::string failed = PlayAndCompare( replay );
			std::fprintf( stderr, "%s", failed.empty() ? "agreed\n" : failed.c_str() );
			std::fflush( stderr );
			std::_Exit( failed.empty() ? 0 : 1 );
		},
		::testing::ExitedWithCode( 0 ), "agreed" );
}

// What the session writes into a recording beside the turns: a turn-0 record of a slot that takes no part (every
// machine's first message is recorded, whatever its player), and the local player, slot 0, leaving mid-game (its
// marker written and the player removed as a turn begins, as the session does on a leave, and its later messages
// no longer recorded). The replay runs the real executors through both and gives the live hash at every step; the
// leave shows in the hash (the session's players join it), so a replay that missed or misplaced it parts there.
std::string PlayWithMarkersAndCompare( const std::string &replay ) {
	constexpr int32_t  IDLE_SLOT = PLAYERS + 1;
	constexpr uint32_t LEAVE_AFTER = 120;
	constexpr uint32_t MARKER_STEPS = 200;
	uint32_t		   leftAt = 0;
	const auto		   recordAside = [&leftAt]( uint32_t step ) {
		if ( step == 1 ) { // turn 0 ran; turn 1 is not taken yet
			uint8_t message[20] = {};
			PutLE32( message, 99 );
			PutLE32( message + 12, static_cast<uint32_t>( IDLE_SLOT ) );
			g_ReplayFile.WriteRecord( IDLE_SLOT, message, sizeof( message ) );
		}
		// the next frame takes a turn once the steps paid for have run
		if ( leftAt == 0 && step >= LEAVE_AFTER && g_TurnController.GetStepCredit() < 1.0f ) {
			g_NetworkSession.GetPlayers()->RemovePlayer( 0 );
			g_ReplayFile.WritePlayerLeftMarker( 0 );
			leftAt = step;
		}
	};
	const Played recorded = GameDeterminismTest::Play(
		replay, "", 0, []( uint32_t ) { return 0u; }, recordAside, MARKER_STEPS );
	if ( recorded.parts.size() != MARKER_STEPS || leftAt == 0 || recorded.firstFightStep == 0 ) {
		return "not the game the test means: " + std::to_string( recorded.parts.size() ) + " steps, slot 0 left after step " +
			   std::to_string( leftAt ) + ", fighting from step " + std::to_string( recorded.firstFightStep );
	}
	const Played replayed = GameDeterminismTest::Play(
		"", replay, -1, []( uint32_t ) { return 0u; }, {}, MARKER_STEPS );
	const std::string played = FirstDifference( recorded, replayed );
	return played.empty() ? std::string() : "the replay (slot 0 left after step " + std::to_string( leftAt ) + "), " + played + "\n";
}

TEST_F( GameDeterminismTest, AReplayWithAnIdleSlotsFirstRecordAndSlotZeroLeavingGivesTheLiveHashAtEveryStep ) {
	const std::string replay = Path( "markers.svy" );
	EXPECT_EXIT(
		{
			const std::string failed = PlayWithMarkersAndCompare( replay );
			std::fprintf( stderr, "%s", failed.empty() ? "agreed\n" : failed.c_str() );
			std::fflush( stderr );
			std::_Exit( failed.empty() ? 0 : 1 );
		},
		::testing::ExitedWithCode( 0 ), "agreed" );
}

} // namespace
