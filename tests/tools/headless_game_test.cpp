// Games started one after another in one process through the headless harness: each prints the hash lines a
// fresh process prints for it, whatever game ran before; timing a game's steps leaves its lines as they are.

#include <algorithm>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "base/Q_Engine.h"
#include "base/Q_Matrix.h"
#include "orders/OrderPool.h"
#include "orders/OrderTypes.h"
#include "orders/UnitState.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/RunnerCommands.h"
#include "tools/SampleLevel.h"
#include "tools/SkirmishLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "app/StateHash.h"
#include "buildings/BuildingManager.h"
#include "tools/DuelLevel.h"
#include "tests/tools/StateHashParts.h"
#include "terrain/Q_Terrain.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

namespace {

class HeadlessGameTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;

	static void SetUpTestSuite() {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary(); // as the runner's static starter does
		}
		BuildSampleDataSet( data, "qz_headless_data_" );
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

	// The runner's loop in this process: "step hash" per step, the generated commands after each step.
	// With times given, the step is timed and each step's shares are kept there.
	// localSlot >= 0: the local player is that slot from the first step on (what it sees is presentation alone).
	static std::string Play( uint32_t players, uint32_t units, uint32_t buildings, uint32_t seed, uint32_t steps,
							 std::vector<HeadlessStepTimes> *times = nullptr, int32_t localSlot = -1, const char *level = SAMPLE_LEVEL_NAME,
							 std::vector<std::string> *parts = nullptr ) {
		HeadlessGameOptions o;
		o.dataDir = data.string();
		o.level = level;
		o.players = players;
		o.unitsPerPlayer = units;
		o.buildingsPerPlayer = buildings;
		o.seed = seed;
		o.onFatal = []( const std::string &message ) { std::fprintf( stderr, "the game ended: %s\n", message.c_str() ); };
		HeadlessGame game;
		std::string	 error;
		if ( !game.Start( o, error ) ) {
			ADD_FAILURE() << error;
			return std::string();
		}
		game.SetTiming( times != nullptr );
		if ( localSlot >= 0 ) {
			g_PlayerManager.SetLocalPlayerSlot( localSlot );
		}
		const std::vector<RunnerCommand> commands = GenerateRunnerCommands( seed, units, steps );
		std::string						 lines;
		size_t							 next = 0;
		for ( uint32_t done = 0; done < steps && game.Step(); done++ ) {
			char line[64];
			std::snprintf( line, sizeof( line ), "%u %016llx\n", game.GetStepNumber(), static_cast<unsigned long long>( game.GetStateHash() ) );
			lines += line;
			if ( parts != nullptr ) {
				parts->push_back( game.DescribeStateHash() );
			}
			if ( times != nullptr ) {
				times->push_back( game.GetLastStepTimes() );
			}
			for ( ; next < commands.size() && commands[next].step <= game.GetStepNumber(); next++ ) {
				game.WriteCommand( commands[next] );
			}
		}
		game.Stop();
		return lines;
	}

	static std::string RunnerLines( const std::string &arguments ) {
		const std::string command = std::string( QZ_SKIRMISH_RUNNER ) + " --data " + data.string() + " " + arguments + " 2>/dev/null";
		std::string		  out;
		FILE			 *pipe = popen( command.c_str(), "r" );
		if ( pipe == nullptr ) {
			return out;
		}
		char buffer[4096];
		for ( size_t n; ( n = fread( buffer, 1, sizeof( buffer ), pipe ) ) > 0; ) {
			out.append( buffer, n );
		}
		const int status = pclose( pipe );
		EXPECT_TRUE( WIFEXITED( status ) && WEXITSTATUS( status ) == 0 ) << command;
		return out;
	}
};

TEST_F( HeadlessGameTest, AGameAfterOthersInOneProcessPrintsItsOwnLines ) {
	const std::string fresh = RunnerLines( "--players 2 --units 3 --steps 30 --seed 7" );
	ASSERT_FALSE( fresh.empty() );
	const std::string first = Play( 2, 3, 0, 7, 30 );
	EXPECT_EQ( first, fresh ) << "the harness in this process plays the runner's game";
	// a busier game between, then the first game again
	const std::string other = Play( 2, 2, 0, 8, 20 );
	EXPECT_FALSE( other.empty() );
	const std::string again = Play( 2, 3, 0, 7, 30 );
	EXPECT_EQ( again, first ) << "state of the earlier games reached the later one";
}

TEST_F( HeadlessGameTest, ASkirmishOfFourBeforeTheSampleGameLeavesItsLinesAsTheyAre ) {
	std::vector<std::string> freshParts;
	const std::string		 fresh = Play( 2, 3, 0, 7, 30, nullptr, -1, SAMPLE_LEVEL_NAME, &freshParts );
	ASSERT_FALSE( fresh.empty() );
	EXPECT_FALSE( Play( 4, 4, 0, 9, 20, nullptr, -1, SKIRMISH_LEVEL_NAME ).empty() );
	std::vector<std::string> laterParts;
	EXPECT_EQ( Play( 2, 3, 0, 7, 30, nullptr, -1, SAMPLE_LEVEL_NAME, &laterParts ), fresh );
	for ( size_t i = 0; i < freshParts.size() && i < laterParts.size(); i++ ) {
		if ( freshParts[i] != laterParts[i] ) {
			ADD_FAILURE() << "step " << i + 1 << ":\n"
						  << freshParts[i] << "\n"
						  << laterParts[i];
			break;
		}
	}
}

TEST_F( HeadlessGameTest, TimedStepsKeepTheirLinesAndTheSharesDoNotOverlap ) {
	const std::string			   untimed = Play( 2, 3, 0, 7, 60 );
	std::vector<HeadlessStepTimes> times;
	EXPECT_EQ( Play( 2, 3, 0, 7, 60, &times ), untimed ) << "timing the step changed the game";
	ASSERT_EQ( times.size(), 60u );
	HeadlessStepTimes sum;
	for ( const HeadlessStepTimes &t : times ) {
		// each stretch of the step is charged to one share: a search inside the orders is taken out of them
		const double shares = t.pathing + t.units + t.orders + t.buildings + t.fogOfWar + t.objects + t.projectiles + t.other;
		EXPECT_LE( shares, t.total + 1.0 );
		// a think's own time is in the computer opponents' share, and its whole time holds its searches and orders
		double thinks = 0.0;
		for ( uint32_t i = 0; i < t.thinkCount; i++ ) {
			EXPECT_LE( t.thinks[i], t.thinksWhole[i] + 1.0 );
			thinks += t.thinks[i];
		}
		EXPECT_LE( thinks, t.computerOpponents + 1.0 );
		sum.thinkCount += t.thinkCount;
		sum.pathing += t.pathing;
		sum.orders += t.orders;
		sum.units += t.units;
	}
	EXPECT_GT( sum.pathing, 0.0 ) << "the units' searches are charged to pathing";
	EXPECT_GT( sum.orders, 0.0 );
	EXPECT_GT( sum.units, 0.0 );
	EXPECT_GT( sum.thinkCount, 0u ) << "the computer player's thinks are timed";
}

} // namespace

// The local player's view (its fog, its sight of buildings and points, the fog level of shots) is presentation: the
// state stays that of the game seen from slot 0, but for the synchronised selections (WithoutSelectionPart). The
// stream's power commands take part: their unit sets are slot 0's synchronised selection whatever the local slot.
TEST_F( HeadlessGameTest, TheLinesDoNotChangeWithTheLocalPlayer ) {
	std::vector<std::string> firstParts, secondParts;
	ASSERT_FALSE( Play( 2, 3, 0, 7, 200, nullptr, -1, SAMPLE_LEVEL_NAME, &firstParts ).empty() );
	ASSERT_FALSE( Play( 2, 3, 0, 7, 200, nullptr, 1, SAMPLE_LEVEL_NAME, &secondParts ).empty() );
	ASSERT_EQ( firstParts.size(), secondParts.size() );
	for ( size_t i = 0; i < firstParts.size(); i++ ) {
		const std::string first = WithoutSelectionPart( firstParts[i] ), second = WithoutSelectionPart( secondParts[i] );
		ASSERT_NE( first, firstParts[i] ) << "the selection key is in the parts";
		if ( first != second ) {
			ADD_FAILURE() << "step " << i + 1 << ":\n"
						  << first << "\n"
						  << second;
			break;
		}
	}
}

// A swordsman ordered onto an enemy near it swings again and again, and the swings' hits land: the order's
// return to the stand waits for each swing to end.
TEST_F( HeadlessGameTest, AMeleeAttackersSwingsLandTheirHits ) {
	HeadlessGameOptions o;
	o.dataDir = data.string();
	o.level = SAMPLE_LEVEL_NAME;
	o.players = 2;
	o.unitsPerPlayer = 2; // a worker and a swordsman, a drudge and a brute
	o.unitsForward = 0.5f;
	o.aiOff = true; // the computer's drudge stays where it stands instead of going to gather
	o.onFatal = []( const std::string &message ) { std::fprintf( stderr, "the game ended: %s\n", message.c_str() ); };
	HeadlessGame game;
	std::string	 error;
	ASSERT_TRUE( game.Start( o, error ) ) << error;
	Unit	   *swordsman = g_UnitManager.GetFirstUnitOfType( 0, 1 );
	const Unit *enemy = g_UnitManager.GetFirstUnitOfType( 1, 4 );
	ASSERT_NE( swordsman, nullptr );
	ASSERT_NE( enemy, nullptr );
	// the two stand in the open halfway between the starts, out of reach of the bases' towers
	const Q_Vector &a = g_PlayerManager.GetPlayer( 0 )->startPosition, &b = g_PlayerManager.GetPlayer( 1 )->startPosition;
	const float		x = ( a.x + b.x ) * 0.5f, y = ( a.y + b.y ) * 0.5f;
	Unit		   *brute = g_UnitManager.GetUnitByHandleWord( static_cast<uint32_t>( enemy->GetHandle() ) );
	ASSERT_NE( brute, nullptr );
	brute->position.Set( x, y, g_LevelTerrain->GetHeightAt( x, y ) );
	brute->UpdateProximityEntry();
	swordsman->position.Set( x + 2.0f, y, g_LevelTerrain->GetHeightAt( x + 2.0f, y ) );
	swordsman->UpdateProximityEntry();
	const uint32_t enemyHandle = static_cast<uint32_t>( enemy->GetHandle() );
	const float	   full = enemy->GetHealth();
	g_OrderPool.IssueAttackUnit( swordsman, enemyHandle, false, false, ISSUE_REPLACE, false );
	float	 last = full;
	uint32_t blows = 0;
	for ( uint32_t step = 0; step < 300 && blows < 2 && game.Step(); step++ ) {
		const Unit *target = g_UnitManager.GetUnitByHandleWord( enemyHandle );
		if ( target == nullptr || target->GetHealth() <= 0.0f ) {
			blows++;
			break;
		}
		if ( target->GetHealth() < last ) {
			blows++;
			last = target->GetHealth();
		}
	}
	game.Stop();
	EXPECT_GE( blows, 2u ) << "health " << last << " of " << full;
}

// A move order six away, the unit alone under orders: the swordsman walks toward the spot as the worker does. The
// swordsman's model once had no walk the game plays (96), so it had no speed and stood where it was.
TEST_F( HeadlessGameTest, ASwordsmanWalksToAMoveOrderAsAWorkerDoes ) {
	for ( int32_t type : { 0, 1 } ) { // worker, swordsman
		SCOPED_TRACE( "type " + std::to_string( type ) );
		HeadlessGameOptions o;
		o.dataDir = data.string();
		o.level = SAMPLE_LEVEL_NAME;
		o.players = 2;
		o.unitsPerPlayer = 2; // a worker and a swordsman each, around the start
		o.aiOff = true;
		o.onFatal = []( const std::string &message ) { std::fprintf( stderr, "the game ended: %s\n", message.c_str() ); };
		HeadlessGame game;
		std::string	 error;
		ASSERT_TRUE( game.Start( o, error ) ) << error;
		const Player *owner = g_PlayerManager.GetPlayer( 0 );
		ASSERT_NE( owner, nullptr );
		Unit *unit = nullptr;
		Unit *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( 0, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( 0, &it ) ) {
			if ( u->GetUnitType() == type && u->GetLimboMode() == 0 &&
				 ( unit == nullptr || u->position.Distance2D( owner->startPosition ) < unit->position.Distance2D( owner->startPosition ) ) ) {
				unit = u;
			}
		}
		ASSERT_NE( unit, nullptr );
		EXPECT_GT( unit->GetWalkSpeed(), 0.0f );
		const Q_Vector start = unit->position;
		const Q_Vector goal( start.x + 6.0f, start.y, start.z );
		g_OrderPool.IssueMove( unit, goal, false, false, ISSUE_REPLACE, false );
		// the closest it came: once there it may leave again after an enemy it sees
		float nearest = unit->position.Distance2D( goal );
		for ( uint32_t step = 0; step < 200 && game.Step(); step++ ) {
			nearest = std::min( nearest, unit->position.Distance2D( goal ) );
		}
		EXPECT_NE( GetUnitState( unit )->GetCurrentOrderType(), static_cast<int32_t>( UNITORDER_MOVE ) ) << "the move order still runs";
		EXPECT_GT( unit->position.Distance2D( start ), 2.0f );
		EXPECT_LT( nearest, 6.0f - 1.0f ) << "from (" << start.x << ", " << start.y << ") to (" << unit->position.x << ", " << unit->position.y << ")";
		game.Stop();
	}
}

// On open ground, far from buildings and other units, a move order ends at its goal in about the walk's time,
// whatever the unit's size: the arrival test needs a body radius, not a point's.
TEST_F( HeadlessGameTest, AUnitOnOpenGroundEndsItsMoveAtTheGoal ) {
	for ( int32_t type : { 0, 1 } ) { // worker, swordsman
		for ( float distance : { 6.5f, 20.0f } ) {
			SCOPED_TRACE( "type " + std::to_string( type ) + ", " + std::to_string( distance ) + " away" );
			HeadlessGameOptions o;
			o.dataDir = data.string();
			o.level = SAMPLE_LEVEL_NAME;
			o.players = 2;
			o.unitsPerPlayer = 2;
			o.aiOff = true;
			o.onFatal = []( const std::string &message ) { std::fprintf( stderr, "the game ended: %s\n", message.c_str() ); };
			HeadlessGame game;
			std::string	 error;
			ASSERT_TRUE( game.Start( o, error ) ) << error;
			Unit *unit = nullptr;
			Unit *it = nullptr;
			for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( 0, &it ); u != nullptr && unit == nullptr; u = g_UnitManager.GetNextPlayerUnit( 0, &it ) ) {
				if ( u->GetUnitType() == type && u->GetLimboMode() == 0 ) {
					unit = u;
				}
			}
			ASSERT_NE( unit, nullptr );
			unit->SetPositionOnGround( Q_Vector( 100.0f, 100.0f, 0.0f ) ); // open ground, over 60 from anything
			ASSERT_TRUE( game.Step() );
			const Q_Vector start = unit->position;
			const Q_Vector goal( start.x + distance, start.y, g_LevelTerrain->GetHeightAt( start.x + distance, start.y ) );
			g_OrderPool.IssueMove( unit, goal, false, false, ISSUE_REPLACE, false );
			// walk speed 2.0 at 10 steps a second, and a second to spare
			const uint32_t steps = static_cast<uint32_t>( distance / ( unit->GetWalkSpeed() * 0.1f ) ) + 10;
			for ( uint32_t step = 0; step < steps && game.Step(); step++ ) {
			}
			EXPECT_NE( GetUnitState( unit )->GetCurrentOrderType(), static_cast<int32_t>( UNITORDER_MOVE ) ) << "the move order still runs";
			EXPECT_LT( unit->position.Distance2D( goal ), 1.0f ) << "at (" << unit->position.x << ", " << unit->position.y << ")";
			const Q_Vector arrived = unit->position;
			for ( uint32_t step = 0; step < 20 && game.Step(); step++ ) {
			}
			EXPECT_LT( unit->position.Distance2D( arrived ), 0.01f ) << "the unit stands after it arrived";
			game.Stop();
		}
	}
}

// The duel from a start without a script: the start adds resources and start units, but the level leaves player 1
// no start building and no start unit, so its lone worker is all that keeps it in (the play test duel.steps fights
// it out).
TEST_F( HeadlessGameTest, TheDuelStartLeavesPlayerOneItsLoneWorker ) {
	HeadlessGameOptions o;
	o.dataDir = data.string();
	o.level = DUEL_LEVEL_NAME;
	o.players = 2;
	o.unitsPerPlayer = 0;
	o.onFatal = []( const std::string &message ) { std::fprintf( stderr, "the game ended: %s\n", message.c_str() ); };
	HeadlessGame game;
	std::string	 error;
	ASSERT_TRUE( game.Start( o, error ) ) << error;
	const auto units = []( int32_t slot, int32_t type ) {
		uint32_t n = 0;
		Unit	*it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( slot, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( slot, &it ) ) {
			n += !u->IsDeadOrIncapacitated() && ( type < 0 || u->GetUnitType() == type ) ? 1u : 0u;
		}
		return n;
	};
	EXPECT_EQ( units( 0, DUEL_SWORDSMAN_TYPE ), static_cast<uint32_t>( DUEL_SWORDSMEN ) );
	EXPECT_GT( units( 0, -1 ), units( 0, DUEL_SWORDSMAN_TYPE ) ) << "the start units of player 0";
	EXPECT_EQ( units( 1, -1 ), 1u );
	EXPECT_EQ( units( 1, DUEL_WORKER_TYPE ), 1u );
	for ( int32_t slot : { 0, 1 } ) {
		Q_List<Building>::Node *n = nullptr;
		EXPECT_EQ( g_BuildingManager.GetFirstBuildingOfPlayer( slot, &n ), nullptr ) << "no start building for " << slot;
	}
	game.Stop();
}

// The harness casts its sample spells for every player, the rock fall among them (64 solid rocks): they fall clear
// of every base, or the farm and hall they wall in keep the computer's workers waiting for the whole game.
TEST_F( HeadlessGameTest, TheHarnessSpellsFallClearOfTheBases ) {
	constexpr int32_t	ROCK = 2;
	HeadlessGameOptions o;
	o.dataDir = data.string();
	o.level = SKIRMISH_LEVEL_NAME;
	o.players = 2;
	o.unitsPerPlayer = 0;
	o.seed = 3;
	o.onFatal = []( const std::string &message ) { std::fprintf( stderr, "the game ended: %s\n", message.c_str() ); };
	HeadlessGame game;
	std::string	 error;
	ASSERT_TRUE( game.Start( o, error ) ) << error;
	// the bases as they start (the last spell raises a tower of the caster's own)
	std::vector<Q_Vector> bases[2];
	for ( int32_t slot : { 0, 1 } ) {
		Q_List<Building>::Node *it = nullptr;
		for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( slot, &it ); b != nullptr; b = g_BuildingManager.GetNextBuildingOfPlayer( slot, &it ) ) {
			bases[slot].emplace_back();
			b->GetPosition( bases[slot].back() );
		}
		ASSERT_FALSE( bases[slot].empty() );
	}
	// rocks within 10 of a building of the base (where they would cover its work points)
	const auto rocksAt = []( const std::vector<Q_Vector> &base ) {
		uint32_t n = 0;
		for ( const Object *r = g_ObjectManager.GetFirst(); r != nullptr; r = g_ObjectManager.GetNext( r ) ) {
			const bool near = r->GetType() == ROCK && std::any_of( base.begin(), base.end(), [&]( const Q_Vector &p ) {
								  return ( p.x - r->position.x ) * ( p.x - r->position.x ) + ( p.y - r->position.y ) * ( p.y - r->position.y ) < 100.0f;
							  } );
			n += near ? 1u : 0u;
		}
		return n;
	};
	const auto rocksInAll = [] {
		uint32_t n = 0;
		for ( const Object *r = g_ObjectManager.GetFirst(); r != nullptr; r = g_ObjectManager.GetNext( r ) ) {
			n += r->GetType() == ROCK ? 1u : 0u;
		}
		return n;
	};
	const uint32_t before[2] = { rocksAt( bases[0] ), rocksAt( bases[1] ) };
	const uint32_t rocks = rocksInAll();
	for ( uint32_t done = 0; done < 300 && game.Step(); done++ ) {
	}
	EXPECT_GE( rocksInAll(), rocks + 2u * 64u ) << "both players' rock falls landed";
	for ( int32_t slot : { 0, 1 } ) {
		EXPECT_EQ( rocksAt( bases[slot] ), before[slot] ) << "rocks fell on the base of player " << slot;
	}
	game.Stop();
}
