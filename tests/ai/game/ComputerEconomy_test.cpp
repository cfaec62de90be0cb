// The computer player's economy on the sample level: training, the worker jobs, harvesting, construction, the
// worker split, the sites and the war-party composition over the game's units and buildings.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "ai/ComputerOpponentManager.h"
#include "ai/warparty/WarPartyComposition.h"
#include "app/GameSetup.h"
#include "app/TurnController.h"
#include "base/Q_Engine.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/ProductionQueue.h"
#include "orders/OrderBuildingInterface.h"
#include "powers/PlaceOfPowerManager.h"
#include "database/DatabaseRecord.h"
#include "database/MapTypeRecords.h"
#include "database/UnitTypeRecord.h"
#include "orders/OrderPool.h"
#include "orders/OrderTypes.h"
#include "orders/UnitOrder.h"
#include "orders/UnitState.h"
#include "orders/UnitSuborder.h"
#include "orders/WalkSupport.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "terrain/Q_Terrain.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t HUMAN = 0;
constexpr int32_t COMPUTER = 1;
constexpr int32_t WORKER = 0;

class EconomyGameTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;

	static void SetUpTestSuite() {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary();
		}
		BuildSampleDataSet( data, "qz_economy_data_" );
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
		o.stateHashing = false; // nothing here reads the state hash: not computed after every step
		std::string error;
		ASSERT_TRUE( game.Start( o, error ) ) << error;
		ASSERT_NE( g_ComputerOpponentManager.FindAIPlayer( COMPUTER ), nullptr );
	}
	void Steps( uint32_t n ) {
		for ( uint32_t i = 0; i < n; i++ ) {
			ASSERT_TRUE( game.Step() );
		}
	}
	static ComputerPlayer			   &Computer() { return *g_ComputerOpponentManager.FindAIPlayer( COMPUTER ); }
	static AIBaseManager			   &Base() { return Computer().GetBaseManager(); }
	static uint32_t						Job( int32_t job ) { return g_UnitManager.GetWorkerCountInTask( COMPUTER, job ); }
	// The type of the unit's first queued order and, for a construct order, its building word; type -1 without one.
	static std::pair<int32_t, uint32_t> FirstOrder( Unit *u ) {
		UnitState				*state = GetUnitState( u );
		Q_List<UnitOrder>::Node *it = nullptr;
		UnitOrder				*o = state != nullptr ? state->GetFirstQueuedOrder( &it ) : nullptr;
		if ( o == nullptr ) {
			return std::make_pair( -1, 0u );
		}
		return std::make_pair( o->type, o->type == UNITORDER_CONSTRUCT_BUILDING ? o->GetDataBuildingID() : 0u );
	}
	// A unit of the player beside its start.
	static Unit *Make( int32_t type, int32_t player, float dx, float dy ) {
		const Q_Vector at = g_PlayerManager.GetPlayer( player )->startPosition;
		Q_Matrix	   m;
		m.SetTranslationXYZ( at.x + dx, at.y + dy, at.z );
		return g_UnitManager.CreateUnit( type, player, m, 1.0f, -1, true );
	}
};

// The runner's game with no orders for the human: within five game minutes the computer, at its own base, meets its
// worker targets, mines and harvests (its gathered totals rise), never trains past its population room, and fills
// its planned kind-0 parties' requests, chosen from the role tables, by training.
TEST_F( EconomyGameTest, TheComputerMeetsItsTargetsGathersKeepsRoomAndFillsItsParties ) {
	Start( 3, 0 );
	const Player		 *p = g_PlayerManager.GetPlayer( COMPUTER );
	bool				  targetsMet = false, roomKept = true, fromTables = false, byTraining = false;
	uint32_t			  oreAt[2] = {}, foodAt[2] = {};
	std::vector<uint64_t> training;
	for ( int i = 0; i < 300; i++ ) {
		Steps( 10 );
		const uint32_t ore = Base().GetOreTarget(), food = Base().GetFoodTarget();
		targetsMet = targetsMet || ( ore + food > 0 && Job( 2 ) >= ore && Job( 3 ) >= food );
		roomKept = roomKept && p->populationUsed <= p->populationCapacity;
		for ( const WarParty *w : Computer().GetWarParties().GetActiveList() ) {
			for ( size_t k = 0; k < w->GetRequests().size(); k++ ) {
				const WarPartyUnitRequest &r = w->GetRequests()[k];
				if ( w->GetKind() != 0 || r.role == -1 || GetRoleSuitability( r.unitType, r.role ) <= 0.0f ) {
					continue;
				}
				fromTables = true;
				const uint64_t key = ( static_cast<uint64_t>( w->GetCreationTime() ) << 16 ) | ( w->GetId() << 8 ) | k;
				if ( r.trainingBuilding != WAR_PARTY_NO_HANDLE ) {
					training.push_back( key );
				} else if ( r.unit != WAR_PARTY_NO_HANDLE && std::find( training.begin(), training.end(), key ) != training.end() ) {
					byTraining = true;
				}
			}
		}
		if ( i == 99 ) {
			oreAt[0] = p->statistics.oreGathered;
			foodAt[0] = p->statistics.foodGathered;
		}
	}
	oreAt[1] = p->statistics.oreGathered;
	foodAt[1] = p->statistics.foodGathered;
	EXPECT_TRUE( targetsMet ) << "ore " << Job( 2 ) << " of " << Base().GetOreTarget() << ", food " << Job( 3 ) << " of " << Base().GetFoodTarget();
	EXPECT_GT( oreAt[0], 0u );
	EXPECT_GT( foodAt[0], 0u );
	EXPECT_GT( oreAt[1], oreAt[0] ) << "mining stopped";
	EXPECT_GT( foodAt[1], foodAt[0] ) << "harvesting stopped";
	EXPECT_TRUE( roomKept );
	EXPECT_TRUE( fromTables ) << "no request of a planned party came from a role table";
	EXPECT_TRUE( byTraining ) << "no kind-0 request was filled by training";
}

// The sample level places a base beside each start: each player starts at its own base, the nearest hall its own
// (the seed's shuffle would swap the two starts).
TEST_F( EconomyGameTest, EachPlayerStartsAtItsOwnBase ) {
	Start( 3, 0 );
	for ( int32_t slot : { HUMAN, COMPUTER } ) {
		const Q_Vector			at = g_PlayerManager.GetPlayer( slot )->startPosition;
		const Building		   *nearest = nullptr;
		float					best = 0.0f;
		Q_List<Building>::Node *it = nullptr;
		for ( Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
			const float dx = b->position.x - at.x, dy = b->position.y - at.y;
			if ( b->GetType() == 0 && ( nearest == nullptr || dx * dx + dy * dy < best ) ) {
				nearest = b;
				best = dx * dx + dy * dy;
			}
		}
		ASSERT_NE( nearest, nullptr );
		EXPECT_EQ( nearest->GetOwner(), slot ) << "slot " << slot << " starts at another player's hall";
		EXPECT_LT( best, 100.0f ) << slot;
	}
}

// With ore target 5 the sixth ore gatherer in list order becomes available; the first five never are. The lists
// keep handles: a unit deleted after the collection is skipped, never returned.
TEST_F( EconomyGameTest, GatherersPastTheirTargetBecomeAvailableAndGoneUnitsAreSkipped ) {
	Start( 3, 0 );
	Steps( 10 );
	// six more workers beside the hall, sent to mine by the base manager; a step files them as ore gatherers
	for ( int i = 0; i < 6; i++ ) {
		Unit *w = Make( WORKER, COMPUTER, 4.0f + 2.0f * static_cast<float>( i ), -8.0f );
		ASSERT_NE( w, nullptr );
		ASSERT_TRUE( Base().AssignOreGatherer( w ) ) << i;
	}
	Steps( 1 );
	const uint32_t miners = Job( 2 );
	ASSERT_GE( miners, 6u );
	Base().SetTargets( 5, 20, 2 );
	Base().CollectAvailableWorkers();
	std::vector<Unit *> order;
	for ( Unit *u = g_UnitManager.GetFirstWorkerInTask( COMPUTER, 2 ); u != nullptr; u = u->GetNextOfType() ) {
		order.push_back( u );
	}
	uint32_t			  idle = Job( 0 );
	std::vector<uint32_t> expected;
	for ( size_t i = 5; i < order.size(); i++ ) {
		if ( Base().IsWorkerAvailable( order[i] ) ) {
			expected.push_back( order[i]->GetHandleWord() );
		}
	}
	const std::vector<uint32_t> &available = Base().GetAvailableWorkers();
	ASSERT_EQ( available.size(), idle + expected.size() );
	EXPECT_TRUE( std::equal( expected.begin(), expected.end(), available.end() - static_cast<std::ptrdiff_t>( expected.size() ) ) );
	for ( size_t i = 0; i < 5; i++ ) {
		EXPECT_EQ( std::find( available.begin(), available.end(), order[i]->GetHandleWord() ), available.end() ) << "miner " << i;
	}
	Unit *gone = g_UnitManager.GetUnitByHandleWord( available.back() );
	ASSERT_NE( gone, nullptr );
	Q_Vector at;
	gone->GetPosition( at );
	const int32_t site = gone->GetAITaskId();
	g_UnitManager.DeleteUnit( gone );
	Unit *found = Base().FindNearestAvailableWorker( site, at, false );
	EXPECT_TRUE( found == nullptr || found->GetHandleWord() != available.back() );
	Base().RebalanceWorkers();
	EXPECT_TRUE( Base().GetAvailableWorkers().empty() );
}

// The worker split on the sample base: the present workers are all planned for, and batches of new ones are taken
// only while the planned workforce stays below 16, however long the span.
TEST_F( EconomyGameTest, TheSplitPlansThePresentWorkersAndBatchesBelowSixteen ) {
	Start( 3, 0 );
	Steps( 10 );
	const uint32_t present = Base().CountWorkers();
	ASSERT_GT( present, 0u );
	ASSERT_LT( present, 16u );
	for ( int32_t span : { 60, 600, 6000, 600000 } ) {
		float ore = -1.0f, food = -1.0f;
		Base().PlanWorkerSplit( span, 0.5f, 0.5f, &ore, &food );
		const uint32_t planned = Base().GetOreTarget() + Base().GetFoodTarget();
		EXPECT_GT( ore + food, 0.0f ) << span;
		EXPECT_GE( planned, present ) << span;
		EXPECT_LT( planned, 16u ) << span;
	}
}

// The income estimate counts what a trip brings: a worker in a mine or a farm comes out with its capacity (10) after
// the load's time (15 at 1.5 a second), one at an ore vein digs the load (10 at 1.0) times its multiplier (1). So no
// worker earns more than one a second on the sample, walking aside; the load times the capacity made it 10 to 15.
TEST_F( EconomyGameTest, TheIncomeEstimateCountsWhatATripBrings ) {
	Start( 3, 0 );
	Steps( 10 );
	Unit *W = Base().GetFirstWorker();
	ASSERT_NE( W, nullptr );
	for ( int32_t span : { 60000, 180000 } ) {
		const float ceiling = static_cast<float>( span ) * 0.001f;
		const float ore = Base().EstimateOreIncome( *W, span );
		const float food = Base().EstimateFoodIncome( *W, span );
		EXPECT_GT( ore, 0.25f * ceiling ) << span;
		EXPECT_LE( ore, ceiling ) << span;
		EXPECT_LE( food, ceiling ) << span;
	}
}

// A unit whose training building the player has only in an upgraded form (the tower as the spire) still trains. The
// sample's one upgrade chain is the tower's; the fixture lets the tower train a soldier for the test.
TEST_F( EconomyGameTest, AUnitTrainsInALaterTypeOfItsBuildingsChain ) {
	Start( 3, 0 );
	Steps( 10 );
	constexpr int32_t	 TOWER = 3, SPIRE = 10;
	AIProductionPlanner &planner = Computer().GetUnitPlanner();
	int32_t				 unit = -1;
	for ( int32_t u : { 1, 2, 5, 6 } ) {
		unit = unit == -1 && planner.CanTrainUnit( u, -1, false ) ? u : unit;
	}
	ASSERT_NE( unit, -1 ) << "the computer trains none of the soldiers";
	auto	   *tower = const_cast<BuildingTypeRecord *>( DbRowChecked<BuildingTypeRecord>( 25, TOWER ) );
	const auto *spire = DbRowChecked<BuildingTypeRecord>( 25, SPIRE );
	ASSERT_NE( tower, nullptr );
	ASSERT_NE( spire, nullptr );
	ASSERT_EQ( BuildingTypeValue::UpgradeTarget( *tower ), SPIRE );
	const int32_t trained = tower->field56;
	tower->field56 = unit;
	std::vector<Building *> towers;
	Q_List<Building>::Node *it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( COMPUTER, &it ); b != nullptr; b = g_BuildingManager.GetNextBuildingOfPlayer( COMPUTER, &it ) ) {
		if ( b->GetType() == TOWER || b->GetType() == SPIRE ) {
			towers.push_back( b );
		}
	}
	for ( Building *b : towers ) {
		g_BuildingManager.DeleteBuilding( b );
	}
	const bool		without = planner.CanTrainUnit( unit, -1, false );
	const Building *hall = g_BuildingManager.GetFirstBuildingOfType( COMPUTER, 0 );
	ASSERT_NE( hall, nullptr );
	Q_Vector where = hall->position + Q_Vector( 2.0f, 30.0f, 0.0f, 0.0f );
	where.z = g_LevelTerrain->GetHeightAt( where.x, where.y );
	Building  *built = g_BuildingManager.CreateBuilding( SPIRE, COMPUTER, where, Q_Quaternion(), Building::STATE_COMPLETE );
	const bool with = built != nullptr && planner.CanTrainUnit( unit, -1, false );
	const bool elsewhere = built != nullptr && planner.CanTrainUnit( unit, 7, false );
	tower->field56 = trained;
	EXPECT_FALSE( without ) << "neither tower nor spire";
	EXPECT_TRUE( with ) << "the spire trains what the tower trains";
	EXPECT_FALSE( elsewhere ) << "not at another site";
}

// A unit whose training building exists only at another site is not trainable at this one; it asks for the
// building at the site with priority + 1 and reason 5.
TEST_F( EconomyGameTest, TrainingBuildingsAreLookedForAtTheSite ) {
	Start( 3, 0 );
	Steps( 10 );
	AIProductionPlanner &planner = Computer().GetUnitPlanner();
	EXPECT_TRUE( planner.CanTrainUnit( 0, -1, false ) ) << "the hall of the main base trains the worker";
	EXPECT_FALSE( planner.CanTrainUnit( 0, 7, false ) ) << "no hall at site 7";
	EXPECT_FALSE( planner.CanTrainUnit( -1, -1, false ) );
	EXPECT_TRUE( planner.CanTrainUnit( 50, -1, false ) ) << "the second side's keep trains the herald";
	Computer().ClearRequests();
	planner.RequestUnit( 5, 7, Q_Vector(), 40.0f, 0, -1, -1 );
	bool asked = false;
	for ( const ProductionRequest &r : Computer().GetRequests() ) {
		asked = asked || ( r.kind == ProductionRequest::KIND_BUILDING && r.priority == 41.0f && r.reason >= 5 );
	}
	EXPECT_TRUE( asked ) << "the brute's war pit (or what it needs) is asked for at priority + 1";
	Building *hall = planner.FindTrainingBuilding( 0, -1, Computer().GetStartPosition() );
	ASSERT_NE( hall, nullptr );
	EXPECT_EQ( hall->GetType(), 0 );
	Player *p = g_PlayerManager.GetPlayer( COMPUTER );
	p->populationCapacity = p->populationUsed + 5;
	const uint32_t food = p->food;
	Computer().UpdateBudget();
	ASSERT_TRUE( planner.CanTrainUnit( 0, -1, true ) );
	ASSERT_TRUE( planner.TrainUnit( 0, -1, Computer().GetStartPosition() ) );
	EXPECT_EQ( hall->GetQueueLength(), 1u );
	EXPECT_EQ( p->food, food - 50u ) << "the hall charged the worker";
	EXPECT_EQ( planner.FindTrainingBuilding( 0, -1, Computer().GetStartPosition() ), nullptr ) << "a producing hall is not idle";
}

// Role counts: the first party's factor is clamped up to 0.1; five units over two halves give six picks; bad roles
// give nothing; a plan without a usable training entry plans no unit.
TEST_F( EconomyGameTest, TheCompositionCountsPicksAndRefusesBadRoles ) {
	Start( 3, 0 );
	Steps( 10 );
	WarPartyManager &manager = Computer().GetWarParties();
	ASSERT_EQ( manager.GetLaunchedCount(), 0u );
	EXPECT_EQ( manager.ChooseRoleCount( 0, 100000, 100000 ), 8u ) << "8 + a draw below 0.1 x 6";
	for ( int32_t role : { -1, 14, 15, 18, 99 } ) {
		EXPECT_EQ( manager.ChooseRoleCount( role, 1000, 1000 ), 0u ) << role;
		std::vector<UnitCandidateSet> sets;
		manager.BuildRoleCandidates( role, 2, sets );
		for ( const UnitCandidateSet &set : sets ) {
			EXPECT_TRUE( set.list.empty() ) << role;
		}
	}
	std::vector<UnitCandidate> list;
	manager.ScoreUnitTypes( 0, 2, 40, list );
	EXPECT_TRUE( list.empty() ) << "a criteria row outside the table";
	manager.ScoreUnitTypes( 0, 2, 0, list );
	ASSERT_FALSE( list.empty() );
	for ( const UnitCandidate &c : list ) {
		EXPECT_GT( c.weight, 0.0f );
		EXPECT_LE( c.weight, 1.0f );
	}
	Player *p = g_PlayerManager.GetPlayer( COMPUTER );
	p->populationCapacity = p->populationUsed + 50;
	WarParty *party = manager.CreateWarParty();
	ASSERT_NE( party, nullptr );
	WarPartyMission m;
	m.kind = 0;
	party->SetMission( m );
	int32_t food = 0, ore = 0;
	manager.AddRoleUnits( *party, 0, 5, 100000, 100000, 600000, food, ore );
	EXPECT_EQ( party->GetRequests().size(), 6u ) << "5 x 0.5 + 0.5 gives 3, twice";
	EXPECT_GT( food + ore, 0 );
	for ( const WarPartyUnitRequest &r : party->GetRequests() ) {
		EXPECT_GT( GetRoleSuitability( r.unitType, 0 ), 0.0f );
	}
	manager.ReleaseWarParty( *party );
	BuildSchedule plan;
	Computer().GetBuildPlanner().ScheduleExistingBuildings( plan );
	for ( ScheduleEntry &e : plan ) {
		e.available = false;
	}
	EXPECT_FALSE( Computer().GetUnitPlanner().PlanUnit( 0, plan ) ) << "no usable entry of the hall";
}

// Over the budgets: a pick's cost only weighs it down while the map can still be gathered from; in game type 2 (no
// gathering) a type that costs more than what is left is never picked, so an empty budget picks nothing.
TEST_F( EconomyGameTest, GameType2PicksOnlyWhatTheBudgetsPay ) {
	Start( 3, 0 );
	Steps( 10 );
	WarPartyManager &manager = Computer().GetWarParties();
	Player			*p = g_PlayerManager.GetPlayer( COMPUTER );
	p->populationCapacity = p->populationUsed + 50;
	const int32_t matchType = g_GameSetup.matchType;
	struct Case {
		int32_t matchType;
		int32_t budget;
		bool	picks;
	};
	const Case cases[] = { { 0, 0, true }, { 2, 0, false }, { 2, 100000, true } };
	for ( const Case &c : cases ) {
		g_GameSetup.matchType = c.matchType;
		WarParty *party = manager.CreateWarParty();
		ASSERT_NE( party, nullptr );
		WarPartyMission m;
		m.kind = 0;
		party->SetMission( m );
		int32_t food = 0, ore = 0;
		manager.AddRoleUnits( *party, 0, 5, c.budget, c.budget, 600000, food, ore );
		EXPECT_EQ( party->GetRequests().size(), c.picks ? 6u : 0u ) << "game type " << c.matchType << ", budget " << c.budget;
		if ( c.matchType == 2 ) {
			EXPECT_LE( food, c.budget );
			EXPECT_LE( ore, c.budget );
		}
		manager.ReleaseWarParty( *party );
	}
	g_GameSetup.matchType = matchType;
}

// The metrics over the sample types: without techniques metrics 5 and 6 are false (no sample type sets the flag of
// metric 5); a place of power that raises all damage scales its owner's damage metric, and no other player's.
TEST_F( EconomyGameTest, MetricsFollowThePlayersPlacesOfPowerAndNoTechnique ) {
	Start( 3, 0 );
	Steps( 10 );
	std::vector<int32_t> armed;
	for ( int32_t t = 0; t < 80; t++ ) {
		if ( DbRowChecked<UnitTypeRecord>( 24, t ) == nullptr ) {
			continue;
		}
		EXPECT_EQ( GetUnitMetricValue( t, COMPUTER, 5 ), 0.0f ) << t;
		EXPECT_EQ( GetUnitMetricValue( t, COMPUTER, 6 ), 0.0f ) << t;
		if ( GetUnitMetricValue( t, COMPUTER, 0 ) > 0.0f ) {
			armed.push_back( t );
		}
	}
	ASSERT_FALSE( armed.empty() );
	std::vector<float> before, human;
	for ( int32_t t : armed ) {
		before.push_back( GetUnitMetricValue( t, COMPUTER, 0 ) );
		human.push_back( GetUnitMetricValue( t, HUMAN, 0 ) );
	}
	Building *hall = g_BuildingManager.GetFirstBuildingOfType( COMPUTER, 0 );
	ASSERT_NE( hall, nullptr );
	constexpr int32_t VALOUR = 0; // all damage x 1.2 for its owner's units
	PlaceOfPower	 *place = g_PlaceOfPowerManager.CreateAtBuilding( VALOUR, hall->GetHandleWord() );
	ASSERT_NE( place, nullptr );
	ASSERT_EQ( place->bonusKind, POP_BONUS_DAMAGE );
	place->SetOwner( COMPUTER );
	for ( size_t i = 0; i < armed.size(); i++ ) {
		EXPECT_FLOAT_EQ( GetUnitMetricValue( armed[i], COMPUTER, 0 ), before[i] * place->multiplier ) << armed[i];
		EXPECT_FLOAT_EQ( GetUnitMetricValue( armed[i], HUMAN, 0 ), human[i] ) << armed[i];
	}
	g_PlaceOfPowerManager.Release( place );
}

// Research waits for the third launch (game type 2: from the start) and for an empty technique queue.
TEST_F( EconomyGameTest, ResearchWaitsForTheThirdLaunchAndAnEmptyQueue ) {
	Start( 3, 0 );
	Steps( 10 );
	AIProductionPlanner &research = Computer().GetTechniquePlanner();
	WarPartyManager		&parties = Computer().GetWarParties();
	ASSERT_EQ( parties.GetLaunchedCount(), 0u );
	const int32_t matchType = g_GameSetup.matchType;
	g_GameSetup.matchType = 2;
	EXPECT_TRUE( research.IsResearchAllowed() ) << "game type 2 researches from the start";
	g_GameSetup.matchType = 1;
	EXPECT_FALSE( research.IsResearchAllowed() );
	for ( uint32_t launch = 1; launch <= 3; launch++ ) {
		parties.OnPartyLaunched();
		EXPECT_EQ( research.IsResearchAllowed(), launch == 3 ) << launch << " launches";
	}
	Q_List<Building>::Node *it = nullptr;
	Building			   *b = g_BuildingManager.GetFirstBuildingOfPlayer( COMPUTER, &it );
	ASSERT_NE( b, nullptr );
	ASSERT_TRUE( b->Enqueue( ProductionQueue::KIND_TECHNIQUE, 0, 0, 0, 0 ) );
	EXPECT_FALSE( research.IsResearchAllowed() ) << "a technique in a queue";
	g_GameSetup.matchType = 2;
	EXPECT_FALSE( research.IsResearchAllowed() ) << "a technique in a queue, game type 2";
	g_GameSetup.matchType = matchType;
}

// The second side's war pit asked for at its start, beside the hall on ground some 5 high: the construct order
// refuses the start itself (tested on the ground, its box meets the hall's); the site search, which tested the
// start at the marker's height 0 and so gave it every think, now gives a spot the order accepts.
TEST_F( EconomyGameTest, TheSiteSearchGivesOnlyWhatTheConstructOrderAccepts ) {
	Start( 3, 0 );
	Steps( 10 );
	constexpr int32_t WAR_PIT = 5;
	ASSERT_NE( g_OrderBuildings, nullptr );
	Q_Vector half;
	ASSERT_TRUE( g_OrderBuildings->GetTypeFootprint( WAR_PIT, half ) );
	const float s = std::max( half.x, half.y ) + 0.5f;
	const auto	onGround = []( Q_Vector p ) {
		 p.z = g_LevelTerrain->GetHeightAt( p.x, p.y );
		 return p;
	};
	const Q_Vector start = Computer().GetStartPosition();
	ASSERT_GT( onGround( start ).z, 1.0f ) << "the fixture wants a start above height 0";
	EXPECT_FALSE( g_OrderBuildings->CheckPlacement( COMPUTER, WAR_PIT, onGround( start ), 0.0f, s, s ) ) << "the start beside the hall";
	AIBuildPlanner	&planner = Computer().GetBuildPlanner();
	PlacementRequest request;
	float			 h = 0.0f;
	ASSERT_TRUE( planner.MakeSiteRequest( WAR_PIT, start, request, h ) );
	GetComputerWorld().BeginThink();
	Q_Vector at;
	float	 rotation = 0.0f;
	ASSERT_TRUE( planner.FindSite( WAR_PIT, -1, request, AIBuildPlanner::MAIN_RADIUS_SQUARED, h, at, rotation ) );
	EXPECT_GT( ( at.x - start.x ) * ( at.x - start.x ) + ( at.y - start.y ) * ( at.y - start.y ), 1.0f ) << "not the start";
	EXPECT_TRUE( g_OrderBuildings->CheckPlacement( COMPUTER, WAR_PIT, onGround( at ), rotation, s, s ) );
}

// The power test is made with and without the budget: a budget one power level short refuses a type that is
// trainable otherwise, whether the food, ore and population are checked or not.
TEST_F( EconomyGameTest, PowerAboveTheBudgetRefusesTrainingWithAndWithoutTheBudgetCheck ) {
	Start( 3, 0 );
	Steps( 10 );
	AIProductionPlanner &planner = Computer().GetUnitPlanner();
	Player				*p = g_PlayerManager.GetPlayer( COMPUTER );
	p->populationCapacity = p->populationUsed + 20;
	Computer().UpdateBudget();
	ComputerBudget &budget = Computer().GetBudget();
	budget.food = budget.ore = 100000;
	for ( int32_t type : { 0, 50 } ) {
		const UnitTypeRecord *row = DbRowChecked<UnitTypeRecord>( 24, type );
		ASSERT_NE( row, nullptr ) << type;
		const int32_t power = ProducedUnitValue::PowerCost( *row );
		const struct {
			int32_t powerLevels;
			bool	checkBudget, trainable;
		} cases[] = {
			{ power, false, true }, { power, true, true }, { power - 1, false, false }, { power - 1, true, false }
		};
		for ( const auto &c : cases ) {
			budget.powerLevels = c.powerLevels;
			EXPECT_EQ( planner.CanTrainUnit( type, -1, c.checkBudget ), c.trainable )
				<< "type " << type << ", power " << c.powerLevels << " for a cost of " << power << ", budget checked " << c.checkBudget;
		}
	}
}

// The budget's food and ore are each checked: a unit whose ore cost is one above the budget is refused while food
// is plentiful, and the reverse; both at their cost it is trainable.
TEST_F( EconomyGameTest, AUnitAboveEitherResourceOfTheBudgetIsRefused ) {
	Start( 3, 0 );
	Steps( 10 );
	AIProductionPlanner &planner = Computer().GetUnitPlanner();
	Player				*p = g_PlayerManager.GetPlayer( COMPUTER );
	p->populationCapacity = p->populationUsed + 20;
	Computer().UpdateBudget();
	ComputerBudget &budget = Computer().GetBudget();
	budget.powerLevels = 1000;
	uint32_t oreShort = 0, foodShort = 0;
	for ( int32_t type = 0; type < 80; type++ ) {
		const UnitTypeRecord *row = DbRowChecked<UnitTypeRecord>( 24, type );
		if ( row == nullptr || !planner.CanTrainUnit( type, -1, false ) ) {
			continue;
		}
		const int32_t food = ProducedUnitValue::FoodCost( *row ), ore = ProducedUnitValue::OreCost( *row );
		budget.food = food;
		budget.ore = ore;
		EXPECT_TRUE( planner.CanTrainUnit( type, -1, true ) ) << "type " << type << " at its cost";
		if ( ore > 0 ) {
			budget.food = 100000;
			budget.ore = ore - 1;
			EXPECT_FALSE( planner.CanTrainUnit( type, -1, true ) ) << "type " << type << ": ore " << ore - 1 << " of " << ore;
			oreShort++;
		}
		if ( food > 0 ) {
			budget.food = food - 1;
			budget.ore = 100000;
			EXPECT_FALSE( planner.CanTrainUnit( type, -1, true ) ) << "type " << type << ": food " << food - 1 << " of " << food;
			foodShort++;
		}
	}
	EXPECT_GT( oreShort, 0u );
	EXPECT_GT( foodShort, 0u );
}

// An expansion's buildings: ore or food counts only above 200 there (200 exactly is not enough); the producer and
// the drop-off (priority 60, at the site) come with either.
TEST_F( EconomyGameTest, AnExpansionsBuildingsNeedMoreThan200OfAResource ) {
	Start( 3, 0 );
	Steps( 10 );
	RegionMap			  &map = Computer().GetRegionMap();
	const ResourceCluster *main = map.FindNearestResourceCluster( Computer().GetBasePosition() );
	ResourceCluster		  *K = nullptr;
	for ( ResourceCluster &c : map.GetResourceClusters() ) {
		K = K == nullptr && &c != main ? &c : K;
	}
	ASSERT_NE( K, nullptr ) << "the sample level has a cluster besides the main one";
	ExpansionSite site;
	site.clusterId = K->id;
	site.position = K->centre;
	Computer().AddExpansionSite( site );
	const struct {
		float ore, food;
	} cases[] = { { 200.0f, 0.0f }, { 201.0f, 0.0f }, { 0.0f, 200.0f }, { 0.0f, 201.0f }, { 200.0f, 200.0f }, { 5000.0f, 5000.0f } };
	for ( const auto &c : cases ) {
		K->oreRemaining = c.ore;
		K->foodRemaining = c.food;
		Computer().ClearRequests();
		Base().PlanSiteNeeds( *Computer().FindExpansionSite( K->id ) );
		bool base = false;
		for ( const ProductionRequest &r : Computer().GetRequests() ) {
			base = base || ( r.kind == ProductionRequest::KIND_BUILDING && r.site == K->id && r.priority == 60.0f );
		}
		EXPECT_EQ( base, c.ore > 200.0f || c.food > 200.0f ) << "ore " << c.ore << ", food " << c.food;
	}
}

// With the main cluster running short the player would expand, but never while a running time limit has less than
// ten minutes left (9 minutes among them); without a time limit the time left is not looked at.
TEST_F( EconomyGameTest, NoExpansionInTheLastTenMinutesOfATimeLimit ) {
	Start( 3, 0 );
	Steps( 10 );
	ResourceCluster *main = Computer().GetRegionMap().FindNearestResourceCluster( Computer().GetBasePosition() );
	ASSERT_NE( main, nullptr );
	main->oreRemaining = 100.0f;
	Computer().SetSwitch( SWITCH_EXPANSION, true );
	ASSERT_FALSE( g_TurnController.IsTimeLimitOn() );
	EXPECT_TRUE( Base().ShouldExpand() ) << "no time limit, time left " << g_TurnController.GetTimeLeft();
	const struct {
		uint32_t left;
		bool	 expands;
	} cases[] = { { 9u * 60000u, false }, { 0u, false }, { 599999u, false }, { 600000u, true }, { 3600000u, true } };
	for ( const auto &c : cases ) {
		g_TurnController.SetTimeLeft( c.left );
		EXPECT_EQ( Base().ShouldExpand(), c.expands ) << c.left << " ms left";
	}
}

// A worker helps build the farthest unfinished building of its site first; one that its builders finish before the
// worker could arrive is passed over for the next. The sample worker has no run animation: it runs at its walk speed.
TEST_F( EconomyGameTest, AHelperGoesToTheFarthestBuildingItCanReachInTime ) {
	Start( 3, 0 );
	Steps( 10 );
	constexpr int32_t HOUSE = 14;
	const Building	 *hall = g_BuildingManager.GetFirstBuildingOfType( COMPUTER, 0 );
	ASSERT_NE( hall, nullptr );
	auto place = [&]( float dy ) {
		Q_Vector where = hall->position + Q_Vector( 2.0f, dy, 0.0f, 0.0f );
		where.z = g_LevelTerrain->GetHeightAt( where.x, where.y );
		return g_BuildingManager.CreateBuilding( HOUSE, COMPUTER, where, Q_Quaternion(), Building::STATE_UNDER_CONSTRUCTION );
	};
	Building *nearer = place( 24.0f ), *farther = place( 44.0f );
	ASSERT_NE( nearer, nullptr );
	ASSERT_NE( farther, nullptr );
	Unit *first = Make( WORKER, COMPUTER, 0.0f, 12.0f ), *second = Make( WORKER, COMPUTER, 2.0f, 12.0f );
	ASSERT_NE( first, nullptr );
	ASSERT_NE( second, nullptr );
	ASSERT_GT( first->GetRunSpeed(), 0.0f );
	ASSERT_TRUE( Base().AssignBuilder( first ) ) << "no builder yet: every candidate takes forever";
	EXPECT_EQ( FirstOrder( first ), std::make_pair( int32_t( UNITORDER_CONSTRUCT_BUILDING ), farther->GetHandleWord() ) );
	Steps( 1 );
	ASSERT_EQ( Base().CountBuildersOf( farther ), 1u );
	// its one builder finishes the farther house at once: the next helper goes to the nearer one
	farther->SetHitPoints( farther->GetMaxHealth() );
	ASSERT_EQ( Base().EstimateConstructionTimeLeft( *farther ), 0.0f );
	ASSERT_TRUE( Base().AssignBuilder( second ) );
	EXPECT_EQ( FirstOrder( second ), std::make_pair( int32_t( UNITORDER_CONSTRUCT_BUILDING ), nearer->GetHandleWord() ) );
}

// An idle worker goes to the job that is the shorter share of its target (ore on a tie); a gatherer inside its
// target keeps its work.
TEST_F( EconomyGameTest, AnIdleWorkerTakesTheRelativelyShorterJob ) {
	Start( 3, 0 );
	Steps( 10 );
	const uint32_t ore = Job( 2 ), food = Job( 3 );
	ASSERT_GT( ore, 0u );
	struct Case {
		uint32_t oreTarget, foodTarget;
		int32_t	 order;
	};
	const Case cases[] = {
		{ ore + 1, food + 10, UNITORDER_HARVEST },		 // ore nearly met, food far short
		{ ore + 10, food + 1, UNITORDER_MINE_SUPPLIES }, // food nearly met
		{ ore + 1, food, UNITORDER_MINE_SUPPLIES },		 // food met
		{ ore, food + 1, UNITORDER_HARVEST },			 // ore met
	};
	for ( const Case &c : cases ) {
		Unit *w = Make( WORKER, COMPUTER, 0.0f, 12.0f );
		ASSERT_NE( w, nullptr );
		Base().SetTargets( c.oreTarget, c.foodTarget, 2 );
		Base().CollectAvailableWorkers();
		// the new worker alone is left to place
		const std::vector<uint32_t> listed = Base().GetAvailableWorkers();
		ASSERT_NE( std::find( listed.begin(), listed.end(), w->GetHandleWord() ), listed.end() ) << c.oreTarget << "/" << c.foodTarget;
		for ( uint32_t h : listed ) {
			if ( h != w->GetHandleWord() ) {
				Base().TakeWorker( g_UnitManager.GetUnitByHandleWord( h ) );
			}
		}
		ASSERT_EQ( Job( 2 ), ore );
		ASSERT_EQ( Job( 3 ), food );
		Base().RebalanceWorkers();
		EXPECT_EQ( FirstOrder( w ).first, c.order ) << "targets " << c.oreTarget << " ore, " << c.foodTarget << " food";
		g_UnitManager.DeleteUnit( w );
	}
}

// The sample house has neither work slots nor a door, whose exit position is the map origin: a worker is sent to
// the house's own edge on its side, and builds it there.
TEST_F( EconomyGameTest, AHouseWithoutWorkSlotsOrDoorIsBuiltFromItsEdge ) {
	Start( 3, 0 );
	Steps( 10 );
	constexpr int32_t HOUSE = 14;
	const Building	 *hall = g_BuildingManager.GetFirstBuildingOfType( HUMAN, 0 );
	ASSERT_NE( hall, nullptr );
	// where the site search puts the first side's house in the all-computers game
	Q_Vector where = hall->position + Q_Vector( 2.0f, -24.0f, 0.0f, 0.0f );
	where.z = g_LevelTerrain->GetHeightAt( where.x, where.y );
	Building *house = g_BuildingManager.CreateBuilding( HOUSE, HUMAN, where, Q_Quaternion(), Building::STATE_UNDER_CONSTRUCTION );
	ASSERT_NE( house, nullptr );
	ASSERT_EQ( house->GetWorkSlotCount(), 0 );
	ASSERT_EQ( house->GetDoorBone(), -1 );
	Unit *worker = g_UnitManager.GetFirstWorkerInTask( HUMAN, 0 );
	ASSERT_NE( worker, nullptr );
	Q_Vector half;
	ASSERT_TRUE( g_OrderBuildings->GetTypeFootprint( HOUSE, half ) );
	int32_t	 index = 7;
	Q_Vector point;
	ASSERT_TRUE( g_OrderBuildings->FindPerimeterPoint( house, worker, index, point, -1 ) );
	EXPECT_EQ( index, -1 );
	const float dx = point.x - house->position.x, dy = point.y - house->position.y;
	const float d = std::sqrt( dx * dx + dy * dy );
	EXPECT_GE( d, std::min( half.x, half.y ) ) << "outside the footprint";
	EXPECT_LE( d, std::sqrt( half.x * half.x + half.y * half.y ) + 2.0f * worker->GetRadius() ) << "beside it";
	EXPECT_GT( dx * ( worker->position.x - house->position.x ) + dy * ( worker->position.y - house->position.y ), 0.0f ) << "on the worker's side";
	const float started = house->GetHitPoints();
	g_OrderPool.IssueConstructBuilding( worker, house, true, true, 1, false );
	for ( int i = 0; i < 100 && house->IsUnderConstruction(); i++ ) {
		Steps( 10 );
	}
	EXPECT_TRUE( house->IsComplete() ) << "hit points " << house->GetHitPoints() << " from " << started;
}

// A house set against the barracks on the side its builder comes from, as the all-computers game placed the first
// side's: the edge point on that side is taken by the barracks, and the walk there gave up at every step (the house
// stood at its starting health for good). The worker goes round to a side where it can stand.
TEST_F( EconomyGameTest, AHouseSetAgainstAnotherBuildingIsBuiltFromASideThatIsClear ) {
	Start( 3, 0 );
	Steps( 10 );
	constexpr int32_t HOUSE = 14, BARRACKS = 6;
	const Building	 *hall = g_BuildingManager.GetFirstBuildingOfType( HUMAN, 0 );
	ASSERT_NE( hall, nullptr );
	const auto at = [&]( float dx, float dy ) {
		Q_Vector p = hall->position + Q_Vector( dx, dy, 0.0f, 0.0f );
		p.z = g_LevelTerrain->GetHeightAt( p.x, p.y );
		return p;
	};
	const Building *barracks = g_BuildingManager.GetFirstBuildingOfType( HUMAN, BARRACKS );
	ASSERT_NE( barracks, nullptr );
	ASSERT_LT( std::hypot( barracks->position.x - hall->position.x, barracks->position.y + 16.0f - hall->position.y ), 0.1f ) << "the sample's barracks";
	// its north edge 0.6 short of the barracks' south edge, where no worker can stand
	Building *house = g_BuildingManager.CreateBuilding( HOUSE, HUMAN, at( 0.0f, -22.6f ), Q_Quaternion(), Building::STATE_UNDER_CONSTRUCTION );
	ASSERT_NE( house, nullptr );
	Q_Matrix	   m;
	const Q_Vector from = at( 0.0f, -3.5f );
	m.SetTranslationXYZ( from.x, from.y, from.z );
	Unit *worker = g_UnitManager.CreateUnit( WORKER, HUMAN, m, 1.0f, -1, true );
	ASSERT_NE( worker, nullptr );
	int32_t	 index = 7;
	Q_Vector point;
	ASSERT_TRUE( g_OrderBuildings->FindPerimeterPoint( house, worker, index, point, -1 ) );
	EXPECT_TRUE( WalkSupport::IsClear( worker, point, ~0u ) ) << "at " << point.x << " " << point.y << " radius " << worker->GetRadius();
	const float started = house->GetHitPoints();
	g_OrderPool.IssueConstructBuilding( worker, house, true, true, 1, false );
	for ( int i = 0; i < 100 && house->IsUnderConstruction(); i++ ) {
		Steps( 10 );
	}
	EXPECT_TRUE( house->IsComplete() ) << "hit points " << house->GetHitPoints() << " from " << started;
}

} // namespace

namespace {

// The runner's sample game with both players computers (--all-computers 1): within five game minutes the second
// side trains its herald and the first places and builds a house for population room, and both gather, keep room
// for what they train and fill planned kind-0 parties from the role tables (the first side by training).
TEST( EconomyAllComputers, BothComputersGatherKeepRoomAndFillTheirParties ) {
	if ( !IsEngineLibraryStarted() ) {
		StartEngineLibrary();
	}
	std::filesystem::path data;
	BuildSampleDataSet( data, "qz_economy_all_" );
	HeadlessGame		game;
	HeadlessGameOptions o;
	o.dataDir = data.string();
	o.level = SAMPLE_LEVEL_NAME;
	o.players = 2;
	o.unitsPerPlayer = 3;
	o.seed = 11;
	o.allComputers = true;
	o.stateHashing = false; // nothing here reads the state hash: not computed after every step
	std::string error;
	ASSERT_TRUE( game.Start( o, error ) ) << error;
	const uint32_t		  startCapacity = g_PlayerManager.GetPlayer( 1 )->populationCapacity;
	uint32_t			  mostCapacity = 0, mostHeralds = 0, mostHouses = 0, finishedHouses = 0;
	bool				  filledByTraining[2] = {}, filledFromTables[2] = {}, roomKept = true, roomLost = false;
	uint32_t			  lastCapacity = startCapacity, lastUsed = 0;
	std::vector<uint64_t> training[2];
	for ( int i = 0; i < 300; i++ ) {
		for ( int s = 0; s < 10; s++ ) {
			ASSERT_TRUE( game.Step() );
		}
		const Player *p = g_PlayerManager.GetPlayer( 1 );
		mostCapacity = std::max( mostCapacity, p->populationCapacity );
		mostHeralds = std::max( mostHeralds, g_UnitManager.CountUnitsOfType( 1, 50 ) );
		mostHouses = std::max( mostHouses, g_BuildingManager.CountBuildingsOfTypeOrLater( 0, 14 ) + g_BuildingManager.CountBuildingsInProgress( 0, 14 ) );
		finishedHouses = std::max( finishedHouses, g_BuildingManager.GetCompleteBuildingCount( 0, 14 ) );
		// a herald killed takes its room with it: the count may then stand above the room, but must not grow
		roomLost = p->populationUsed > p->populationCapacity && ( roomLost || p->populationCapacity < lastCapacity );
		roomKept = roomKept && ( p->populationUsed <= p->populationCapacity || ( roomLost && p->populationUsed <= lastUsed ) );
		lastCapacity = p->populationCapacity;
		lastUsed = p->populationUsed;
		for ( int32_t slot = 0; slot < 2; slot++ ) {
			ComputerPlayer *c = g_ComputerOpponentManager.FindAIPlayer( slot );
			ASSERT_NE( c, nullptr );
			for ( const WarParty *w : c->GetWarParties().GetActiveList() ) {
				for ( size_t k = 0; k < w->GetRequests().size(); k++ ) {
					const WarPartyUnitRequest &r = w->GetRequests()[k];
					if ( w->GetKind() != 0 || r.role == -1 || GetRoleSuitability( r.unitType, r.role ) <= 0.0f ) {
						continue;
					}
					// a request waiting on a training building, later holding a unit
					const uint64_t key = ( static_cast<uint64_t>( w->GetCreationTime() ) << 16 ) | ( w->GetId() << 8 ) | k;
					filledFromTables[slot] = filledFromTables[slot] || r.unit != WAR_PARTY_NO_HANDLE;
					if ( r.trainingBuilding != WAR_PARTY_NO_HANDLE ) {
						training[slot].push_back( key );
					} else if ( r.unit != WAR_PARTY_NO_HANDLE && std::find( training[slot].begin(), training[slot].end(), key ) != training[slot].end() ) {
						filledByTraining[slot] = true;
					}
				}
			}
		}
	}
	EXPECT_GT( mostHeralds, 0u ) << "side 2 trains no herald";
	EXPECT_GT( mostCapacity, startCapacity ) << "the heralds add no population room";
	EXPECT_TRUE( roomKept );
	EXPECT_GT( mostHouses, 0u ) << "side 1, at its own base, places a house for population room";
	EXPECT_GT( finishedHouses, 0u ) << "and builds it";
	for ( int32_t slot = 0; slot < 2; slot++ ) {
		const Player *p = g_PlayerManager.GetPlayer( slot );
		EXPECT_GT( p->statistics.oreGathered, 0u ) << slot;
		EXPECT_GT( p->statistics.foodGathered, 0u ) << slot;
		EXPECT_GE( g_ComputerOpponentManager.FindAIPlayer( slot )->GetWarParties().GetLaunchedCount(), 1u ) << slot;
		EXPECT_TRUE( filledFromTables[slot] ) << "no kind-0 request of slot " << slot << " was filled";
	}
	EXPECT_TRUE( filledByTraining[0] ) << "no kind-0 request of the first side was filled by training";
	game.Stop();
	RemoveSampleDataSet( data );
}

// The first side's population step asks for a house (type 14) while it has at most two of them, and for the manor
// (type 37) from the third; never while the room left exceeds the margin.
TEST( EconomyAllComputers, ThePopulationStepAsksForHousesThenTheManor ) {
	if ( !IsEngineLibraryStarted() ) {
		StartEngineLibrary();
	}
	std::filesystem::path data;
	BuildSampleDataSet( data, "qz_economy_rooms_" );
	HeadlessGame		game;
	HeadlessGameOptions o;
	o.dataDir = data.string();
	o.level = SAMPLE_LEVEL_NAME;
	o.players = 2;
	o.unitsPerPlayer = 3;
	o.seed = 11;
	o.allComputers = true;
	o.stateHashing = false; // nothing here reads the state hash: not computed after every step
	std::string error;
	ASSERT_TRUE( game.Start( o, error ) ) << error;
	for ( int i = 0; i < 10; i++ ) {
		ASSERT_TRUE( game.Step() );
	}
	ComputerPlayer *c = g_ComputerOpponentManager.FindAIPlayer( 0 );
	ASSERT_NE( c, nullptr );
	ASSERT_EQ( GetComputerWorld().GetSide( 0 ), 1 );
	Player		   *p = g_PlayerManager.GetPlayer( 0 );
	const Building *hall = g_BuildingManager.GetFirstBuildingOfType( 0, 0 );
	ASSERT_NE( hall, nullptr );
	ASSERT_GE( p->populationUsed, 10u ) << "the margin of 7 applies";
	const struct {
		uint32_t houses, room;
		int32_t	 asked; // -1 none
	} cases[] = { { 0, 8, -1 }, { 0, 7, 14 }, { 1, 7, 14 }, { 2, 0, 14 }, { 3, 7, 37 }, { 4, 3, 37 }, { 4, 8, -1 } };
	uint32_t placed = 0;
	for ( const auto &k : cases ) {
		for ( ; placed < k.houses; placed++ ) {
			const Q_Vector at = hall->position + Q_Vector( -30.0f + 12.0f * static_cast<float>( placed ), -40.0f, 0.0f, 0.0f );
			ASSERT_NE( g_BuildingManager.CreateBuilding( 14, 0, at, Q_Quaternion(), Building::STATE_COMPLETE ), nullptr );
		}
		p->populationCapacity = p->populationUsed + k.room;
		c->ClearRequests();
		c->GetUnitPlanner().UpdateTraining( 0 );
		int32_t asked = -1;
		for ( const ProductionRequest &r : c->GetRequests() ) {
			if ( r.kind == ProductionRequest::KIND_BUILDING && r.priority == 90.0f && r.reason == 2 ) {
				EXPECT_EQ( asked, -1 ) << "one request";
				asked = r.type;
			}
		}
		EXPECT_EQ( asked, k.asked ) << k.houses << " houses, room " << k.room;
	}
	game.Stop();
	RemoveSampleDataSet( data );
}

} // namespace

namespace {

// Queued research is paid from the stock when it is queued: the next think's budget is lower by what the stock paid,
// once (a subtraction of the queued techniques on top would take it twice).
TEST_F( EconomyGameTest, QueuedResearchLowersTheNextBudgetOnceByWhatTheStockPaid ) {
	Start( 3, 0 );
	Steps( 10 );
	ComputerPlayer		&computer = Computer();
	AIProductionPlanner &research = computer.GetTechniquePlanner();
	ComputerStock		 before;
	ASSERT_TRUE( GetComputerWorld().GetStock( COMPUTER, before ) );
	computer.UpdateBudget();
	const ComputerBudget budgetBefore = computer.GetBudget();
	int32_t				 queued = -1;
	for ( int32_t t = 0; t < NUM_BUILDING_TECHNIQUES && queued == -1; t++ ) {
		BuildCost cost;
		if ( TechniqueRow( t ) == nullptr || !research.GetTechniqueCost( t, cost, false ) || cost.food + cost.ore <= 0 ) {
			continue;
		}
		computer.GetBudget() = budgetBefore;
		if ( research.ResearchTechnique( t ) ) {
			queued = t;
		}
	}
	ASSERT_NE( queued, -1 ) << "no technique the computer can research at its start";
	ASSERT_EQ( research.CountQueuedResearch( queued ), 1u );
	ComputerStock after;
	ASSERT_TRUE( GetComputerWorld().GetStock( COMPUTER, after ) );
	ASSERT_GT( before.food + before.ore - after.food - after.ore, 0 ) << "the stock paid at queue time";
	computer.UpdateBudget();
	const ComputerBudget &budgetAfter = computer.GetBudget();
	EXPECT_EQ( budgetBefore.food - budgetAfter.food, before.food - after.food );
	EXPECT_EQ( budgetBefore.ore - budgetAfter.ore, before.ore - after.ore );
	EXPECT_EQ( budgetBefore.powerLevels - budgetAfter.powerLevels, before.powerLevels - after.powerLevels );
	EXPECT_EQ( budgetBefore.freePopulation, budgetAfter.freePopulation );
}

} // namespace
