// The computer opponent in headless games on the sample level: the weights and the tally from the sample rows,
// the census step, the notices, a threat near the computer's start, and the spatial queries over the world's
// indexes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerPlaces.h"
#include "ai/SpatialQueries.h"
#include "app/GameClock.h"
#include "app/StateHash.h"
#include "base/Q_Engine.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "powers/BattleGearManager.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/SampleLevel.h"
#include "tools/SkirmishLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t  HUMAN = 0;
constexpr int32_t  COMPUTER = 1;
constexpr uint32_t RAID_DELAY = 100;  // steps the computer's hero stands before the idle player's units set out for it
constexpr float	   RAID_REACH = 8.0f; // how near the first of them comes before they attack it (in their sight)

class ComputerGameTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;

	static void SetUpTestSuite() {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary();
		}
		BuildSampleDataSet( data, "qz_ai_game_data_" );
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

	HeadlessGame game;

	void Start( uint32_t units, uint32_t buildings ) {
		HeadlessGameOptions o;
		o.dataDir = data.string();
		o.level = SAMPLE_LEVEL_NAME;
		o.players = 2;
		o.unitsPerPlayer = units;
		o.buildingsPerPlayer = buildings;
		o.seed = 11;
		// the runs are compared every 100 steps, hashed here: the harness's hash after every step would cost more
		// than the game
		o.stateHashing = false;
		std::string error;
		ASSERT_TRUE( game.Start( o, error ) ) << error;
	}
	void Steps( uint32_t n ) {
		for ( uint32_t i = 0; i < n; i++ ) {
			ASSERT_TRUE( game.Step() );
		}
	}
	static std::vector<Unit *> UnitsOf( int32_t player ) {
		std::vector<Unit *> out;
		Unit			   *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( player, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( player, &it ) ) {
			if ( !u->IsDeadOrIncapacitated() ) {
				out.push_back( u );
			}
		}
		return out;
	}
	static void Put( Unit *u, float x, float y ) {
		u->position.Set( x, y, u->position.z );
		u->UpdateProximityEntry();
	}
	static ComputerPlayer &Computer() { return *g_ComputerOpponentManager.FindAIPlayer( COMPUTER ); }
};

TEST_F( ComputerGameTest, TheWeightsComeFromTheSampleRowsAndATowerTalliesItsValues ) {
	Start( 3, 2 );
	ASSERT_NE( g_ComputerOpponentManager.FindAIPlayer( COMPUTER ), nullptr ) << "the game made no computer player";
	EXPECT_EQ( g_ComputerOpponentManager.FindAIPlayer( HUMAN ), nullptr );
	EXPECT_EQ( Computer().GetProfileIndex(), 1 ) << "the harness gives its first computer slot the first sample profile";
	ASSERT_NE( Computer().GetProfile(), nullptr );
	EXPECT_STREQ( Computer().GetProfile()->name.GetNarrow(), "Bold" );
	const ComputerTallyWeights &w = g_ComputerOpponentManager.GetWeights();
	EXPECT_FLOAT_EQ( w.buildingAttack, 1.0f / 40.0f ) << "the spire's attack value is the largest";
	EXPECT_FLOAT_EQ( w.buildingDefence, 1.0f / 50.0f );
	EXPECT_FLOAT_EQ( w.buildingHealth, 1.0f / 2200.0f );
	EXPECT_GT( w.unitDamage, 0.0f );
	EXPECT_GT( w.unitHealth, 0.0f );
	EXPECT_GT( w.unitArmour, 0.0f );
	const Building		   *tower = nullptr;
	Q_List<Building>::Node *it = nullptr;
	for ( const Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
		tower = b->GetType() == 3 ? b : tower;
	}
	ASSERT_NE( tower, nullptr ) << "the first player has no tower";
	float attack = 0.0f, defence = 0.0f;
	ASSERT_TRUE( g_ComputerOpponentManager.ComputeBuildingStrength( tower, attack, defence ) );
	EXPECT_FLOAT_EQ( attack, 20.0f / 40.0f * 5.0f );
	EXPECT_FLOAT_EQ( defence, 30.0f / 50.0f * 0.8f + tower->GetHitPoints() / 2200.0f * 0.2f );
	// no unit outscores the strongest weapon (a hero's levels may lift its health past the types' largest)
	for ( int32_t player : { HUMAN, COMPUTER } ) {
		for ( const Unit *u : UnitsOf( player ) ) {
			ASSERT_TRUE( g_ComputerOpponentManager.ComputeUnitStrength( u, attack, defence ) );
			EXPECT_GT( attack, 0.0f );
			EXPECT_LE( attack, 5.0f + 1e-4f );
			EXPECT_GT( defence, 0.0f );
		}
	}
}

// Buildings are rated in every step's pass, but only the census step's pass counts them: each once.
TEST_F( ComputerGameTest, BuildingsAreTalliedOnceInTheCensusStepOnly ) {
	Start( 3, 2 );
	uint32_t standing = 0;
	Steps( 25 );
	RegionMap			   &map = Computer().GetRegionMap();
	Q_List<Building>::Node *it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
		standing += !b->IsDestroyed() && map.GetBuildingNode( b ) != nullptr ? 1u : 0u;
	}
	ASSERT_GT( standing, 0u );
	auto counted = [&] {
		int32_t n = 0;
		for ( uint32_t i = 0; i < map.GetRegionCount(); i++ ) {
			n += map.GetRegion( i )->enemy.buildings + map.GetRegion( i )->friendly.buildings;
		}
		return static_cast<uint32_t>( n );
	};
	EXPECT_EQ( counted(), standing );
	// a step that is no census adds nothing, whoever calls
	while ( g_ComputerOpponentManager.IsCensusStep() ) {
		Steps( 1 );
	}
	it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
		g_ComputerOpponentManager.TallyBuilding( b );
	}
	EXPECT_EQ( counted(), standing );
	EXPECT_GT( map.GetRegionCount(), 0u ) << "the sample level carries walker regions";
}

TEST_F( ComputerGameTest, OnlyTheComputersOwnUnitsAndBuildingsBringItNotices ) {
	Start( 3, 2 );
	Steps( 2 );
	std::vector<Unit *> human = UnitsOf( HUMAN ), computer = UnitsOf( COMPUTER );
	ASSERT_FALSE( human.empty() );
	ASSERT_FALSE( computer.empty() );
	const uint32_t before = Computer().GetRecord().attackNotices;
	g_ComputerOpponentManager.NotifyAttacked( human[0], computer[0] );
	Object *object = g_ObjectManager.GetFirst();
	if ( object != nullptr ) {
		g_ComputerOpponentManager.NotifyAttacked( object, computer[0] );
	}
	g_ComputerOpponentManager.NotifyAttacked( nullptr, computer[0] );
	EXPECT_EQ( Computer().GetRecord().attackNotices, before );
	g_ComputerOpponentManager.NotifyAttacked( computer[0], human[0] );
	EXPECT_EQ( Computer().GetRecord().attackNotices, before + 1 );
	const uint32_t orders = Computer().GetRecord().orderNotices;
	g_ComputerOpponentManager.NotifyAttackOrdered( human[0], computer[0]->GetHandleWord() );
	g_ComputerOpponentManager.NotifyAttackOrdered( computer[0], human[0]->GetHandleWord() );
	EXPECT_EQ( Computer().GetRecord().orderNotices, orders + 1 );
}

TEST_F( ComputerGameTest, AnEnemySquadAtTheComputersStartIsAThreatItHearsOf ) {
	Start( 6, 0 );
	const Player *computer = g_PlayerManager.GetPlayer( COMPUTER );
	ASSERT_TRUE( computer != nullptr && computer->hasStartPosition );
	const Q_Vector		at = computer->startPosition;
	std::vector<Unit *> squad = UnitsOf( HUMAN );
	ASSERT_GE( squad.size(), 4u );
	for ( size_t i = 0; i < squad.size(); i++ ) {
		Put( squad[i], at.x + 2.0f * static_cast<float>( i % 3 ), at.y + 2.0f * static_cast<float>( i / 3 ) );
	}
	for ( Unit *u : UnitsOf( COMPUTER ) ) {
		Put( u, at.x + 60.0f, at.y + 60.0f ); // out of the way: no friends to cancel the threat
	}
	RegionMap &map = Computer().GetRegionMap();
	ASSERT_GT( map.GetBucketCount(), 0u );
	// a census (at most a second) and then a full pass of the buckets, a think per 400 ms
	Steps( 12 + 4 * map.GetBucketCount() + 4 );
	ASSERT_FALSE( map.GetThreatClusters().empty() ) << "no threat cluster formed";
	const RegionNode *front = map.GetThreatClusters().front().nodes.front();
	EXPECT_GT( front->threat, RegionMap::THREAT_FLOOR );
	EXPECT_GE( Computer().GetRecord().newThreats, 1u );
	ASSERT_NE( Computer().GetCurrentThreatNode(), nullptr );
	EXPECT_LT( Computer().GetCurrentThreatNode()->position.Distance2D( at ), 40.0f );
}

TEST_F( ComputerGameTest, RadiusConeHiddenAndStowedUnitsInTheQueries ) {
	Start( 6, 2 );
	Steps( 1 );
	std::vector<Unit *> enemies = UnitsOf( HUMAN );
	ASSERT_GE( enemies.size(), 6u );
	// an empty stretch well away from both starts
	const Player  *computer = g_PlayerManager.GetPlayer( COMPUTER );
	const Q_Vector o( computer->startPosition.x + 40.0f, computer->startPosition.y - 40.0f, 0.0f );
	for ( Unit *u : enemies ) {
		Put( u, o.x + 200.0f, o.y + 200.0f );
	}
	Put( enemies[0], o.x + 10.0f, o.y );	   // on the circle
	Put( enemies[1], o.x, o.y + 10.01f );	   // just out
	Put( enemies[2], o.x + 9.0f, o.y + 9.0f ); // in the square, out of the circle
	Put( enemies[3], o.x - 3.0f, o.y );		   // a hidden one
	Put( enemies[4], o.x, o.y - 2.0f );		   // a garrisoned one
	enemies[3]->visible = 0;
	const int32_t stowed = enemies[4]->storedMode;
	enemies[4]->storedMode = 1;
	EXPECT_EQ( CountEnemyUnitsInRadius( COMPUTER, o, 10.0f, false ), 2u );
	EXPECT_EQ( CountEnemyUnitsInRadius( COMPUTER, o, 10.0f, true ), enemies[3]->IsDetectedByPlayer( COMPUTER ) ? 2u : 1u );
	EXPECT_EQ( CountAlliedUnitsInRadius( HUMAN, o, 10.0f ), 2u ) << "allies include the player itself";
	EXPECT_EQ( CountEnemyUnitsInRadius( HUMAN, o, 10.0f, false ), 0u );
	std::vector<Unit *> found;
	CollectEnemyUnitsInRadius( COMPUTER, o, 10.0f, found, false );
	EXPECT_EQ( found.size(), 2u );
	EXPECT_EQ( FindNearestEnemyUnit( COMPUTER, o, 5.0f, false ), enemies[4] ) << "the nearest search sees stowed units";
	enemies[3]->visible = 1;
	enemies[4]->storedMode = stowed;
	// the cone: 90 degrees counts a unit 45 degrees off the direction, not one 46 degrees off
	const float r = 8.0f;
	for ( Unit *u : enemies ) {
		Put( u, o.x + 200.0f, o.y + 200.0f );
	}
	auto at = [&]( Unit *u, float degrees ) {
		const float a = degrees / 57.29578f;
		Put( u, o.x + r * std::cos( a ), o.y + r * std::sin( a ) );
	};
	at( enemies[0], 44.9f );
	at( enemies[1], 46.0f );
	at( enemies[2], -44.9f );
	EXPECT_EQ( CountEnemyUnitsInCone( COMPUTER, o, Q_Vector( 1.0f, 0.0f, 0.0f ), 10.0f, 90.0f, false ), 2u );
	EXPECT_EQ( CountEnemyUnitsInCone( COMPUTER, o, Q_Vector( 1.0f, 0.0f, 0.0f ), 10.0f, 94.0f, false ), 3u );
}

// The nearest search answers exactly at its radius, among the searcher's own units and at the map's corner.
TEST_F( ComputerGameTest, TheNearestEnemySearchMeetsItsCircleAmongOwnUnitsAndAtTheMapCorner ) {
	Start( 6, 4 );
	Steps( 1 );
	std::vector<Unit *> enemies = UnitsOf( HUMAN ), own = UnitsOf( COMPUTER );
	ASSERT_FALSE( enemies.empty() );
	ASSERT_GE( own.size(), 4u );
	const Player  *computer = g_PlayerManager.GetPlayer( COMPUTER );
	const Q_Vector open( computer->startPosition.x + 40.0f, computer->startPosition.y - 40.0f, 0.0f );
	const struct {
		const char *name;
		Q_Vector	centre;
		float		dx, dy, radius;
		bool		found;
	} cases[] = {
		{ "on the circle", open, 10.0f, 0.0f, 10.0f, true },
		{ "just out", open, 0.0f, -10.01f, 10.0f, false },
		{ "in the square, out of the circle", open, -7.2f, 7.2f, 10.0f, false },
		{ "far off", open, 60.0f, 0.0f, 10.0f, false },
		{ "at the corner, on the circle", Q_Vector( 5.5f, 0.5f, 0.0f ), -5.0f, 0.0f, 5.0f, true },
		{ "at the corner, just out", Q_Vector( 5.5f, 0.5f, 0.0f ), -5.01f, 0.0f, 5.0f, false },
	};
	for ( const auto &c : cases ) {
		for ( Unit *u : enemies ) {
			Put( u, open.x + 300.0f, open.y + 300.0f );
		}
		for ( size_t i = 0; i < own.size(); i++ ) { // the searcher's own units all round, nearer than the enemy
			Put( own[i], c.centre.x + ( i % 2 == 0 ? 1.0f : -1.0f ), c.centre.y + ( i % 4 < 2 ? 1.0f : -1.0f ) );
		}
		Put( enemies[0], c.centre.x + c.dx, c.centre.y + c.dy );
		EXPECT_EQ( FindNearestEnemyUnit( COMPUTER, c.centre, c.radius, false ), c.found ? enemies[0] : nullptr ) << c.name;
		EXPECT_EQ( FindNearestEnemyObject( COMPUTER, c.centre, c.radius, false ) == enemies[0], c.found ) << c.name;
	}
}

TEST_F( ComputerGameTest, TheFocusListTakesItsFirstEntryWithATargetAndBuildingsWinTies ) {
	Start( 6, 2 );
	Steps( 1 );
	const Building		   *first = nullptr;
	Q_List<Building>::Node *it = nullptr;
	for ( const Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
		first = first == nullptr && b->GetOwner() == HUMAN ? b : first;
	}
	ASSERT_NE( first, nullptr );
	const Q_Vector	o( first->position.x + 5.0f, first->position.y, 0.0f );
	const Building *humanBuilding = nullptr;
	it = nullptr;
	for ( const Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
		if ( b->GetOwner() == HUMAN && ( humanBuilding == nullptr || b->position.Distance2D( o ) < humanBuilding->position.Distance2D( o ) ) ) {
			humanBuilding = b;
		}
	}
	std::vector<Unit *> enemies = UnitsOf( HUMAN );
	ASSERT_GE( enemies.size(), 2u );
	for ( Unit *u : enemies ) {
		Put( u, o.x + 300.0f, o.y + 300.0f );
	}
	Put( enemies[0], humanBuilding->position.x, humanBuilding->position.y ); // as far from o as the building
	BaseObject *nearest = FindNearestEnemyObject( COMPUTER, o, 20.0f, false );
	EXPECT_EQ( nearest, humanBuilding ) << "on equal distance the building";
	std::vector<AttackFocus> focus( 2 );
	focus[0].type = 15; // units of player 2: nobody
	focus[0].player = 2;
	focus[1].type = 1; // any unit
	EXPECT_EQ( FindAttackFocusTargetInRadius( COMPUTER, o, 20.0f, focus, nullptr ), enemies[0] );
	focus[0].player = HUMAN;
	Put( enemies[1], o.x - 1.0f, o.y );
	EXPECT_EQ( FindAttackFocusTargetInRadius( COMPUTER, o, 20.0f, focus, nullptr ), enemies[1] );
	focus.assign( 1, AttackFocus() );
	focus[0].type = 16; // buildings of the focus player
	focus[0].player = HUMAN;
	EXPECT_EQ( FindAttackFocusTargetInRadius( COMPUTER, o, 20.0f, focus, nullptr ), humanBuilding );
	focus[0].type = 14;
	focus[0].player = COMPUTER; // its own units are no enemies
	EXPECT_EQ( FindAttackFocusTargetInRadius( COMPUTER, o, 20.0f, focus, nullptr ), nullptr );
	focus[0].type = 28;
	EXPECT_EQ( FindNearestAttackFocusTarget( COMPUTER, o, focus, nullptr ), nullptr );
	EXPECT_EQ( FindAttackFocusTargetInRadius( COMPUTER, o, 0.0f, focus, nullptr ), nullptr );
	EXPECT_EQ( FindNearestEnemyStart( COMPUTER, o ), HUMAN );
}

} // namespace

namespace {

// Places of power on two of the first player's buildings and on a map object, told through the place services.
struct FakePlaces {
	static inline std::vector<uint32_t> buildings;
	static inline uint32_t				object = 0xFFFFFFFFu;

	static void Install() {
		g_ComputerPlaceServices.countPlaces = [] { return static_cast<uint32_t>( buildings.size() + 1 ); };
		g_ComputerPlaceServices.getPlace = []( uint32_t i, uint32_t &o, uint32_t &b ) {
			o = i == buildings.size() ? object : 0xFFFFFFFFu;
			b = i < buildings.size() ? buildings[i] : 0xFFFFFFFFu;
			return true;
		};
		g_ComputerPlaceServices.getRecord = []( uint32_t handle, uint32_t index, ComputerPlaceRecord &out ) {
			if ( index > 0 ) {
				return false;
			}
			out.owner = handle == object ? -1 : HUMAN;
			out.kind = handle == object ? 2 : 0;
			return true;
		};
	}
	static void Remove() {
		g_ComputerPlaceServices = ComputerPlaceServices();
		buildings.clear();
		object = 0xFFFFFFFFu;
	}
};

} // namespace

TEST_F( ComputerGameTest, APlaceWhoseBuildingIsDestroyedLeavesTheListAndObjectPlacesStay ) {
	Start( 3, 2 );
	Q_List<Building>::Node *it = nullptr;
	std::vector<Building *> own;
	for ( Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
		if ( b->GetOwner() == HUMAN ) {
			own.push_back( b );
		}
	}
	ASSERT_GE( own.size(), 2u );
	ASSERT_NE( g_ObjectManager.GetFirst(), nullptr );
	FakePlaces::buildings = { own[0]->GetHandleWord(), own[1]->GetHandleWord(), own[0]->GetHandleWord() };
	FakePlaces::object = g_ObjectManager.GetFirst()->GetHandleWord();
	FakePlaces::Install();
	RegionMap &map = Computer().GetRegionMap();
	map.BuildPlaces();
	map.UpdatePlaceOwners();
	ASSERT_EQ( map.GetPlaces().size(), 3u ) << "one entry per building or object";
	EXPECT_EQ( map.GetPlaces()[0].kind, 0 );
	EXPECT_EQ( map.GetPlaces()[2].kind, 2 );
	EXPECT_EQ( map.CountUnownedPlaces(), 1u );
	EXPECT_EQ( map.CountAlliedPlaces(), 0u ) << "the first player's places are the computer's enemy's";
	EXPECT_NE( map.FindPlaceByBuilding( own[1]->GetHandleWord() ), nullptr );
	own[1]->Kill();
	map.UpdatePlaceOwners();
	ASSERT_EQ( map.GetPlaces().size(), 2u );
	EXPECT_EQ( map.FindPlaceByBuilding( own[1]->GetHandleWord() ), nullptr );
	EXPECT_NE( map.FindPlaceByObject( FakePlaces::object ), nullptr );
	EXPECT_EQ( map.FindNearestPlace( own[0]->position ), map.FindPlaceByBuilding( own[0]->GetHandleWord() ) );
	FakePlaces::Remove();
}

// The sample's bridge is a walkable top: its cells are nodes after the regions, and a point on a cell's surface
// finds that cell rather than the region under it.
TEST_F( ComputerGameTest, TheBridgeTopsCellsAreNodesThatTheirSurfaceFinds ) {
	Start( 1, 0 );
	RegionMap &map = Computer().GetRegionMap();
	ASSERT_GT( map.GetCellCount(), 0u ) << "the sample level's bridge gave no cells";
	uint32_t found = 0;
	for ( uint32_t i = 0; i < map.GetCellCount(); i++ ) {
		RegionNode *cell = map.GetCell( i );
		EXPECT_EQ( cell->kind, RegionNode::KIND_CELL );
		EXPECT_EQ( cell->index, static_cast<int32_t>( map.GetRegionCount() + i ) );
		EXPECT_EQ( cell->neighbourColumns.size(), cell->neighbourRows.size() );
		EXPECT_GT( cell->area, 0.0f );
		if ( cell->hasPosition && map.GetNodeAtPosition( cell->position ) == cell ) {
			found++;
		}
	}
	EXPECT_GT( found, 0u ) << "no cell centre finds its own cell";
	map.GetCell( 0 )->enemy.units = 3;
	map.ClearTallies();
	EXPECT_EQ( map.GetCell( 0 )->enemy.units, 0 ) << "the tally clears the cells with the regions";
}

namespace {

struct HighlandsRun {
	std::vector<uint64_t> hashes;
	uint32_t			  buildingsAtStart = 0;
	uint32_t			  buildingsAtEnd = 0;
	uint32_t			  constructions = 0; // computer workers that got a construction order
	uint32_t			  launched = 0;		 // war parties the computer launched
	uint32_t			  unitsAtStart = 0;
	uint32_t			  unitsAtEnd = 0;
	uint32_t			  foodBeforeLast = 0; // food the computer had gathered 1000 steps before the end
	uint32_t			  foodAtEnd = 0;
	uint32_t			  warpostsAtStart = 0; // the computer's warposts (building type 1) at the start
	uint32_t			  mostPower = 0;	   // the computer's most whole power levels at a step's end
	uint32_t			  heroStep = 0;		   // the first step that ended with a hero of the computer's, 0 none
	uint32_t			  gearBought = 0;	   // gear types the computer bought that it did not start with
	uint32_t			  gearUses = 0;		   // times a hero's gear that is not passive came on
	uint32_t			  boughtGearOn = 0;	   // steps that ended with gear the computer bought on on its hero
	uint32_t			  raidStep = 0;		   // the step after which the idle player's units were sent at the hero, 0 none
};

// How near the player's nearest unit is to the unit.
float NearestUnit( int32_t player, const Unit *to ) {
	float nearest = 1.0e9f;
	Unit *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( player, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( player, &it ) ) {
		nearest = std::min( nearest, std::hypot( u->position.x - to->position.x, u->position.y - to->position.y ) );
	}
	return nearest;
}

// The hero's index among the local player's enemies in the active unit list (as the runner's attack command counts
// them).
uint32_t EnemyIndexOf( const Unit *hero ) {
	uint32_t n = 0;
	for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
		if ( u == hero ) {
			return n;
		}
		n += u->player != HUMAN && !g_PlayerManager.AreAllies( HUMAN, u->player ) ? 1u : 0u;
	}
	return 0;
}

uint32_t CountUnits( int32_t player ) {
	uint32_t n = 0;
	Unit	*it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( player, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( player, &it ) ) {
		n++;
	}
	return n;
}

uint32_t FoodGathered( int32_t player ) {
	const Player *p = g_PlayerManager.GetPlayer( player );
	return p != nullptr ? p->statistics.foodGathered : 0u;
}

// The player's first live hero (a unit type limited to one), null none.
Unit *FindHero( int32_t player ) {
	Unit *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( player, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( player, &it ) ) {
		if ( !u->IsDeadOrIncapacitated() && ( u->GetUnitType() == 3 || u->GetUnitType() == 7 ) ) {
			return u;
		}
	}
	return nullptr;
}

uint32_t CountBuildings( int32_t player ) {
	uint32_t				n = 0;
	Q_List<Building>::Node *it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( player, &it ); b != nullptr;
		  b = g_BuildingManager.GetNextBuildingOfPlayer( player, &it ) ) {
		n += b->IsDestroyed() ? 0u : 1u;
	}
	return n;
}

class HighlandsTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;

	static void SetUpTestSuite() {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary();
		}
		BuildSampleDataSet( data, "qz_ai_highlands_" );
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

	// raid: once the computer's hero has stood for RAID_DELAY steps, the idle player's units are sent to attack it
	static void Run( uint32_t steps, HighlandsRun &out, const std::string &record = "", const std::string &play = "", bool raid = false ) {
		HeadlessGame		game;
		HeadlessGameOptions o;
		o.recordReplay = record;
		o.playReplay = play;
		o.dataDir = data.string();
		o.level = SKIRMISH_LEVEL_NAME;
		o.players = 2;
		o.unitsPerPlayer = 3;
		o.seed = 11;
		// the runs are compared every 100 steps, hashed here: the harness's hash after every step would cost more
		// than the game
		o.stateHashing = false;
		std::string error;
		ASSERT_TRUE( game.Start( o, error ) ) << error;
		ASSERT_NE( g_ComputerOpponentManager.FindAIPlayer( COMPUTER ), nullptr );
		out.buildingsAtStart = CountBuildings( COMPUTER );
		Q_List<Building>::Node *node = nullptr;
		for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( COMPUTER, &node ); b != nullptr;
			  b = g_BuildingManager.GetNextBuildingOfPlayer( COMPUTER, &node ) ) {
			out.warpostsAtStart += b->GetType() == 1 ? 1u : 0u;
		}
		out.unitsAtStart = CountUnits( COMPUTER );
		uint32_t bought[2];
		InitPurchasedBattleGear( bought );
		std::vector<uint8_t> wasOn;
		bool				 attacked = false;
		for ( uint32_t i = 0; i < steps; i++ ) {
			if ( i + 1000 == steps ) {
				out.foodBeforeLast = FoodGathered( COMPUTER );
			}
			if ( !game.Step() ) {
				ASSERT_FALSE( play.empty() ) << "the game stopped at step " << i;
				break;
			}
			if ( i % 100 == 99 ) {
				out.hashes.push_back( g_StateHashRegistry.Compute() );
			}
			const Player *p = g_PlayerManager.GetPlayer( COMPUTER );
			out.mostPower = std::max( out.mostPower, p->powerLevels );
			if ( Unit *hero = FindHero( COMPUTER ) ) {
				out.heroStep = out.heroStep != 0 ? out.heroStep : i + 1;
				if ( raid && out.raidStep == 0 && i + 1 >= out.heroStep + RAID_DELAY ) {
					// a unit out of the idle player's sight cannot be attacked: its units walk to the hero first
					out.raidStep = i + 1;
					game.WriteCommand( RunnerCommand{ 0, RUNNER_BOX_SELECT, RUNNER_REPLACE, 0, CountUnits( HUMAN ), 0.0f, 0.0f } );
					game.WriteCommand( RunnerCommand{ 0, RUNNER_MOVE, RUNNER_REPLACE, 0, 0, hero->position.x, hero->position.y } );
				} else if ( raid && out.raidStep != 0 && !attacked && NearestUnit( HUMAN, hero ) < RAID_REACH ) {
					attacked = true;
					game.WriteCommand( RunnerCommand{ 0, RUNNER_ATTACK, RUNNER_REPLACE, 0, EnemyIndexOf( hero ), 0.0f, 0.0f } );
				}
				wasOn.resize( std::max<size_t>( wasOn.size(), g_BattleGearManager.CountUnitGear( hero ) ), 0 );
				for ( uint32_t k = 0; const BattleGear *g = g_BattleGearManager.GetUnitGear( hero, k ); k++ ) {
					const bool on = g->GetActivationKind() != 0 && g->IsActive();
					out.gearUses += on && wasOn[k] == 0 ? 1u : 0u;
					wasOn[k] = on ? 1 : 0;
					const bool startedWith = g->type >= 0 && ( bought[g->type / 32] & ( 1u << ( g->type % 32 ) ) ) != 0;
					out.boughtGearOn += !startedWith && g->IsActive() && p->HasPurchasedBattleGear( static_cast<uint32_t>( g->type ) ) ? 1u : 0u;
				}
			}
		}
		out.gearBought = 0;
		for ( uint32_t g = 0; g < NUM_BATTLE_GEAR_TYPES; g++ ) {
			out.gearBought += g_PlayerManager.GetPlayer( COMPUTER )->HasPurchasedBattleGear( g ) && ( bought[g / 32] & ( 1u << ( g % 32 ) ) ) == 0 ? 1u : 0u;
		}
		out.buildingsAtEnd = CountBuildings( COMPUTER );
		out.unitsAtEnd = CountUnits( COMPUTER );
		out.foodAtEnd = FoodGathered( COMPUTER );
		out.launched = g_ComputerOpponentManager.FindAIPlayer( COMPUTER )->GetWarParties().GetLaunchedCount();
		game.Stop();
	}
};

// The computer player against an idle player: it places the buildings its base lacks, trains, its food keeps
// coming once the level's first harvest of its farm is spent (about step 1500), its power grows from the land its
// start warpost corrupts, and the game is the same game on a second run.
TEST_F( HighlandsTest, TheComputerBuildsTrainsKeepsGatheringFoodAndTwoRunsAgree ) {
	HighlandsRun first, second;
	Run( 3000, first, "", "", true );
	Run( 3000, second, "", "", true );
	EXPECT_GT( first.buildingsAtEnd, first.buildingsAtStart ) << "no planned building was placed";
	EXPECT_GT( first.unitsAtEnd, first.unitsAtStart ) << "the computer trained nothing";
	EXPECT_GE( first.foodAtEnd, first.foodBeforeLast + 100u ) << "the computer's food income stopped: " << first.foodBeforeLast << " gathered by step 2000, "
															  << first.foodAtEnd << " by step 3000";
	// the Night computer's start keep has its warpost, whose corrupted land is its power income
	EXPECT_EQ( first.warpostsAtStart, 1u );
	EXPECT_GE( first.mostPower, 3u ) << "the computer's power stayed at " << first.mostPower << " levels";
	// its hero costs 3 levels: chosen at the start, trained once the warpost's land has paid for it
	EXPECT_GT( first.heroStep, 0u ) << "the computer trained no hero";
	EXPECT_EQ( first.heroStep, second.heroStep );
	EXPECT_EQ( first.buildingsAtEnd, second.buildingsAtEnd );
	EXPECT_EQ( first.launched, second.launched );
	// once the hero is in training it gets the gear for sale (the Blessed Blade), which is on while it fights, and
	// its own gear comes on in its fights: the idle player's units attack the hero soon after it stands (the
	// computer's first assault gathers at least eight members and may set out only after these 3000 steps)
	EXPECT_EQ( first.gearBought, 1u ) << "the computer bought no gear for its hero";
	EXPECT_GT( first.boughtGearOn, 0u ) << "the bought gear never came on on the hero";
	ASSERT_GT( first.raidStep, 0u ) << "the hero stood too late for the raid";
	EXPECT_GT( first.gearUses, 0u ) << "the hero never used its gear";
	EXPECT_EQ( first.gearBought, second.gearBought );
	EXPECT_EQ( first.boughtGearOn, second.boughtGearOn );
	EXPECT_EQ( first.gearUses, second.gearUses );
	std::printf( "highlands: %u war parties launched; power %u, hero at step %u, raided at %u, %u gear bought (on for %u steps), %u gear uses\n",
				 first.launched, first.mostPower, first.heroStep, first.raidStep, first.gearBought, first.boughtGearOn, first.gearUses );
	ASSERT_EQ( first.hashes.size(), second.hashes.size() );
	for ( size_t i = 0; i < first.hashes.size(); i++ ) {
		ASSERT_EQ( first.hashes[i], second.hashes[i] ) << "the runs part at step " << ( i + 1 ) * 100;
	}
}

TEST_F( HighlandsTest, TheReplayPlaysTheComputersGameAgain ) {
	const std::string replay = ( std::filesystem::temp_directory_path() / ( "qz_ai_replay_" + std::to_string( ::getpid() ) ) ).string();
	HighlandsRun	  recorded, played;
	Run( 2000, recorded, replay );
	Run( 2000, played, "", replay );
	std::filesystem::remove( replay );
	EXPECT_GT( recorded.buildingsAtEnd, recorded.buildingsAtStart );
	// the hero's gear is bought in the computer's think, on playback too, and paid once
	EXPECT_EQ( recorded.gearBought, 1u );
	EXPECT_EQ( played.gearBought, recorded.gearBought );
	ASSERT_GE( played.hashes.size(), 19u );
	for ( size_t i = 0; i < played.hashes.size(); i++ ) {
		ASSERT_EQ( recorded.hashes[i], played.hashes[i] ) << "the replay parts at step " << ( i + 1 ) * 100;
	}
}

} // namespace
