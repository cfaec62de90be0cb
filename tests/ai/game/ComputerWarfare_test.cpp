// The computer player's war parties in the field and its defence on the sample level: route pulls, marching
// batches, flank splits, the scout's shares, bad states, the hold party's hand-over and the first assault.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "ai/AIDefence.h"
#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerPlayer.h"
#include "ai/ComputerWorld.h"
#include "ai/RegionMap.h"
#include "ai/SpatialQueries.h"
#include "ai/warparty/WarPartyManager.h"
#include "orders/OrderPool.h"
#include "orders/OrderTypes.h"
#include "orders/UnitOrder.h"
#include "orders/UnitState.h"
#include "base/Q_Engine.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/CatapultManager.h"
#include "terrain/Q_Terrain.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t HUMAN = 0;
constexpr int32_t COMPUTER = 1;
constexpr int32_t SOLDIER = 5; // side 2, rank 2

TEST( WarPartyRules, TopWaypointsArePulledOnePercent ) {
	std::vector<WarPartyWaypoint> route( 3 );
	route[0].position = Q_Vector( 10.0f, 0.0f, 0.0f, 1.0f );
	route[0].kind = 9;
	route[1].position = Q_Vector( 110.0f, 0.0f, 0.0f, 1.0f );
	route[1].kind = 1;
	route[2].position = Q_Vector( 100.0f, 0.0f, 0.0f, 1.0f );
	route[2].kind = 8;
	WarParty::PullTopWaypoints( route, Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ) );
	EXPECT_NEAR( route[0].position.x, 11.0f, 1e-3f );
	EXPECT_FLOAT_EQ( route[1].position.x, 110.0f ) << "a ground waypoint stays";
	EXPECT_NEAR( route[2].position.x, 99.0f, 1e-3f );
}

TEST( WarPartyRules, ScoutSharesGiveTheRemainderToTheLast ) {
	struct Case {
		uint32_t			  points, members;
		std::vector<uint32_t> shares;
	};
	const Case cases[] = {
		{ 7, 3, { 2, 2, 3 } }, // points per member
		{ 3, 7, { 2, 2, 3 } }, // members per point
		{ 4, 4, { 1, 1, 1, 1 } },
		{ 1, 5, { 5 } },
		{ 0, 3, {} },
	};
	for ( const Case &c : cases ) {
		std::vector<uint32_t> shares;
		WarParty::SplitScoutShares( c.points, c.members, shares );
		EXPECT_EQ( shares, c.shares ) << c.points << " points, " << c.members << " members";
	}
}

class WarfareGameTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;

	static void SetUpTestSuite() {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary();
		}
		BuildSampleDataSet( data, "qz_warfare_data_" );
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

	HeadlessGame game;

	void Start( uint32_t units, uint32_t seed = 11 ) {
		HeadlessGameOptions o;
		o.dataDir = data.string();
		o.level = SAMPLE_LEVEL_NAME;
		o.players = 2;
		o.unitsPerPlayer = units;
		o.seed = seed;
		o.stateHashing = false; // nothing here reads the state hash: not computed after every step
		std::string error;
		ASSERT_TRUE( game.Start( o, error ) ) << error;
		ASSERT_NE( g_ComputerOpponentManager.FindAIPlayer( COMPUTER ), nullptr );
	}
	static ComputerPlayer  &Computer() { return *g_ComputerOpponentManager.FindAIPlayer( COMPUTER ); }
	static WarPartyManager &Manager() { return Computer().GetWarParties(); }
	static Q_Vector			StartOf( int32_t player ) { return g_PlayerManager.GetPlayer( player )->startPosition; }
	static Unit			   *Make( int32_t type, int32_t player, float dx, float dy ) {
				   const Q_Vector at = StartOf( player );
				   Q_Matrix		  m;
				   m.SetTranslationXYZ( at.x + dx, at.y + dy, at.z );
				   Unit *u = g_UnitManager.CreateUnit( type, player, m, 1.0f, -1, true );
				   EXPECT_NE( u, nullptr );
				   return u;
	}
	// A launched party of the kind with n soldiers east of the computer's start, aimed at the human's start.
	static WarParty &Launched( int32_t kind, int n ) {
		WarParty *p = Manager().CreateWarParty();
		EXPECT_NE( p, nullptr );
		WarPartyMission m;
		m.kind = kind;
		m.targetRegion = Computer().GetRegionMap().GetNodeAtPosition( StartOf( HUMAN ) );
		p->SetMission( m );
		for ( int i = 0; i < n; i++ ) {
			p->AddUnit( *Make( SOLDIER, COMPUTER, 3.0f * static_cast<float>( i ), 25.0f ) );
		}
		p->Launch( true );
		p->ChooseLeader();
		return *p;
	}
	static void ClearUnitsOf( int32_t player ) {
		std::vector<Unit *> all;
		Unit			   *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( player, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( player, &it ) ) {
			all.push_back( u );
		}
		for ( Unit *u : all ) {
			g_UnitManager.DeleteUnit( u );
		}
	}
	static uint32_t CountOrders( WarParty &p, int32_t kind ) {
		uint32_t n = 0;
		for ( uint32_t i = 0; i < p.GetOrderQueue().GetOrderCount(); i++ ) {
			n += p.GetOrderQueue().GetOrder( i )->kind == kind ? 1u : 0u;
		}
		return n;
	}
	static uint32_t CountBuildings( int32_t player ) {
		uint32_t				n = 0;
		Q_List<Building>::Node *it = nullptr;
		for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( player, &it ); b != nullptr;
			  b = g_BuildingManager.GetNextBuildingOfPlayer( player, &it ) ) {
			n += b->IsDestroyed() ? 0u : 1u;
		}
		return n;
	}
};

// 12 waypoints go out as 5 + 5 + 2 moves, each batch with a regroup once the queue has run down; the empty route
// moves the march on.
TEST_F( WarfareGameTest, TheRouteIsMarchedInBatchesOfFiveWithRegroups ) {
	Start( 0 );
	WarParty &p = Launched( 0, 2 );
	p.GetMission().state = 3;
	Q_Vector at;
	p.GetLeader()->GetPosition( at );
	for ( int i = 0; i < 12; i++ ) {
		WarPartyWaypoint w;
		w.position = Q_Vector( at.x + static_cast<float>( i ), at.y, at.z, 1.0f );
		p.GetRoute().push_back( w );
	}
	const uint32_t batches[] = { 5, 5, 2 };
	for ( uint32_t moves : batches ) {
		p.RunBehaviour( 0 );
		EXPECT_EQ( CountOrders( p, WPO_MOVE ), moves );
		EXPECT_EQ( CountOrders( p, WPO_REGROUP ), 1u );
		EXPECT_EQ( p.GetMission().state, 3 );
		p.RunBehaviour( 0 );
		EXPECT_EQ( CountOrders( p, WPO_MOVE ), moves ) << "nothing more while busy";
		IssueWarPartyClearOrders( p );
		ASSERT_FALSE( p.IsBusy() );
	}
	EXPECT_TRUE( p.GetRoute().empty() );
	p.RunBehaviour( 0 );
	EXPECT_EQ( p.GetMission().state, 4 ) << "the empty route ends the march";
}

// A state outside the kind type's range starts the behaviour over; a flank kind splits its role-8 requests
// half and rest (at least one in the first).
TEST_F( WarfareGameTest, BadStatesStartOverAndFlanksSplitTheirRole ) {
	Start( 0 );
	const int32_t bad[] = { 99, -7, 25 };
	for ( int32_t s : bad ) {
		WarParty &p = Launched( 0, 1 );
		p.GetMission().state = s;
		p.RunBehaviour( 0 );
		EXPECT_GE( p.GetMission().state, 0 ) << s;
		EXPECT_LE( p.GetMission().state, 1 ) << s;
		p.Disband();
		Manager().Update( 0 );
	}
	struct Case {
		int		 requests;
		uint32_t first, second;
	};
	for ( const Case c : { Case{ 5, 2, 3 }, Case{ 1, 1, 0 } } ) {
		WarParty &p = Launched( 5, 1 ); // kind 5: both flanks of role 8
		for ( int i = 0; i < c.requests; i++ ) {
			p.AddUnitRequest( SOLDIER, 8 );
		}
		p.DetachFlankParties( 8 );
		ASSERT_EQ( p.GetSubParties().size(), 2u ) << c.requests;
		EXPECT_EQ( p.GetSubParties()[0]->GetRequests().size(), c.first );
		EXPECT_EQ( p.GetSubParties()[1]->GetRequests().size(), c.second );
		EXPECT_EQ( p.GetSubParties()[0]->GetKind(), 7 );
		for ( const WarPartyUnitRequest &r : p.GetRequests() ) {
			EXPECT_NE( r.role, 8 ) << "every request of the role moves";
		}
		EXPECT_FALSE( p.AreSubPartiesInPosition() );
		EXPECT_FALSE( p.IsReadyToStrike() );
		p.GetSubParties()[0]->GetMission().state = 20;
		p.GetSubParties()[1]->GetMission().state = 21;
		p.GetMission().state = 4;
		EXPECT_TRUE( p.IsReadyToStrike() ) << "flanks in position and the parent waiting";
		p.DeleteWarParty();
		Manager().Update( 0 );
	}
}

// A hold party for plan word -1 goes to the main base, attacks there and, once the attack is over, disbands
// without an expansion; its members' site becomes -1.
TEST_F( WarfareGameTest, AHoldPartyForTheMainBaseHandsItsMembersOver ) {
	Start( 0 );
	ClearUnitsOf( HUMAN );				// the level's own stand at the computer's base
	WarParty	 &p = Launched( 6, 2 ); // kind 6: kind type 13
	const int32_t plan[5] = { 10, -1, -1, -1, -1 };
	p.SetPlan( plan );
	std::vector<Unit *> members;
	for ( const WarPartyUnitRequest &r : p.GetRequests() ) {
		members.push_back( WarParty::GetLiveUnit( r ) );
		members.back()->SetAITaskId( 7 );
	}
	const uint32_t expansions = Computer().GetExpansionSiteCount();
	const uint32_t id = p.GetId();
	bool		   attacked = false;
	for ( int i = 0; i < 3000 && Manager().FindWarParty( id ) == &p; i++ ) {
		ASSERT_TRUE( game.Step() );

		attacked = attacked || p.GetOrderQueue().HasOrderOfKind( WPO_ATTACK_WITH_FOCUS );
		if ( p.GetMission().state == 16 ) {
			IssueWarPartyClearOrders( p ); // the level's buildings there would keep the attack going
		}
	}
	EXPECT_EQ( Manager().FindWarParty( id ), nullptr ) << "the hold party did not finish";
	EXPECT_TRUE( attacked );
	EXPECT_EQ( Computer().GetExpansionSiteCount(), expansions );
	for ( Unit *u : members ) {
		EXPECT_EQ( u->GetAITaskId(), -1 );
	}
}

// A capture party with a staging region takes over every other launched capture party that has one when it
// starts a leg; one on its first leg (no staging region) neither merges nor is merged.
TEST_F( WarfareGameTest, CapturePartiesWithStagingRegionsMerge ) {
	Start( 0 );
	ClearUnitsOf( HUMAN );
	RegionNode *staging = Computer().GetRegionMap().GetNodeAtPosition( StartOf( COMPUTER ) );
	ASSERT_NE( staging, nullptr );
	WarParty &first = Launched( 12, 1 ); // kind 12: kind type 16
	WarParty &other = Launched( 12, 2 );
	WarParty &fresh = Launched( 12, 1 );
	first.GetMission().stagingRegion = staging;
	other.GetMission().stagingRegion = staging;
	for ( WarParty *p : { &first, &other, &fresh } ) {
		p->GetMission().state = 33;
		IssueWarPartyClearOrders( *p );
	}
	const size_t members = first.GetRequests().size() + other.GetRequests().size();
	for ( int i = 0; i < 600 && first.GetMission().state == 33; i++ ) {
		ASSERT_TRUE( game.Step() ); // the manager runs them in creation order once their members stand idle
	}
	EXPECT_EQ( first.GetMission().state, 34 );
	EXPECT_EQ( first.GetRequests().size(), members );
	EXPECT_TRUE( other.IsDisbanded() );
	EXPECT_FALSE( fresh.IsDisbanded() );
	EXPECT_EQ( fresh.GetRequests().size(), 1u );
}

// An attacked worker gets help from every idle free soldier of its site that can reach the attacker; an attacked
// hero gets none, and with FreeUnitDefense off nobody answers.
TEST_F( WarfareGameTest, FreeSoldiersAnswerAnAttackOnAWorkerButNotOnAHero ) {
	Start( 0 );
	ClearUnitsOf( HUMAN );
	ClearUnitsOf( COMPUTER );
	Unit	  *worker = Make( 4, COMPUTER, 0.0f, 25.0f );
	Unit	  *hero = Make( 7, COMPUTER, 6.0f, 25.0f );
	Unit	  *soldiers[2] = { Make( SOLDIER, COMPUTER, 3.0f, 28.0f ), Make( SOLDIER, COMPUTER, 6.0f, 28.0f ) };
	Unit	  *attacker = Make( 1, HUMAN, 3.0f, 18.0f );
	const auto answered = [&]( Unit *u ) { return GetUnitState( u )->HasOrderOfType( UNITORDER_ATTACK_UNIT ); };
	struct Case {
		Unit	   *victim;
		bool		freeDefence;
		bool		help;
		const char *what;
	};
	const Case cases[] = {
		{ hero, true, false, "a hero" },
		{ worker, false, false, "FreeUnitDefense off" },
		{ worker, true, true, "a worker" },
	};
	for ( const Case &c : cases ) {
		Computer().SetSwitch( SWITCH_FREE_UNIT_DEFENSE, c.freeDefence );
		g_ComputerOpponentManager.NotifyAttacked( c.victim, attacker );
		for ( Unit *s : soldiers ) {
			EXPECT_EQ( answered( s ), c.help ) << c.what;
		}
	}
	EXPECT_TRUE( Computer().GetDefence().GetDefenders().empty() ) << "the list holds nothing between uses";
}

// Idle free soldiers take spots on the threat's side of their site's building; while any one of them fights nobody
// is moved.
TEST_F( WarfareGameTest, GuardSpotsFaceTheThreatAndWaitWhileOneFights ) {
	Start( 0 );
	ClearUnitsOf( HUMAN );
	ClearUnitsOf( COMPUTER );
	Computer().SetSwitch( SWITCH_FREE_UNIT_DEFENSE, true );
	Unit *soldiers[2] = { Make( SOLDIER, COMPUTER, -6.0f, -6.0f ), Make( SOLDIER, COMPUTER, -9.0f, -6.0f ) };
	Computer().OnNewThreat( Computer().GetRegionMap().GetNodeAtPosition( StartOf( HUMAN ) ) );
	ASSERT_NE( Computer().GetCurrentThreatNode(), nullptr );
	const auto moving = [&]( Unit *u ) { return GetUnitState( u )->HasOrderOfType( UNITORDER_MOVE ); };
	Unit	  *enemy = Make( 1, HUMAN, -6.0f, -14.0f );
	g_OrderPool.IssueAttackUnit( soldiers[0], enemy, false, true, 1, false );
	Computer().GetDefence().UpdateDefenders();
	EXPECT_FALSE( moving( soldiers[1] ) ) << "one fights: nobody takes a spot";
	g_UnitManager.DeleteUnit( enemy );
	for ( Unit *u : soldiers ) {
		g_OrderPool.IssueIdle( u );
	}
	Computer().GetDefence().UpdateDefenders();
	EXPECT_TRUE( moving( soldiers[0] ) && moving( soldiers[1] ) ) << "with nobody fighting both take spots";
}

// An idle defender guards the building of its site nearest the threat, on the threat's side: with a second building
// of the site set nearer the threat than the first, the defender (standing by the first) walks to the second.
TEST_F( WarfareGameTest, AnIdleDefenderGuardsTheThreatsSideOfItsSitesNearestBuilding ) {
	Start( 0 );
	ClearUnitsOf( HUMAN );
	ClearUnitsOf( COMPUTER );
	Computer().SetSwitch( SWITCH_FREE_UNIT_DEFENSE, true );
	Computer().OnNewThreat( Computer().GetRegionMap().GetNodeAtPosition( StartOf( HUMAN ) ) );
	ASSERT_NE( Computer().GetCurrentThreatNode(), nullptr );
	const Q_Vector					  threat = Computer().GetCurrentThreatNode()->position;
	Unit							 *soldier = Make( SOLDIER, COMPUTER, -6.0f, -6.0f );
	const int32_t					  site = soldier->GetAITaskId();
	std::vector<ComputerBuildingView> views;
	GetComputerWorld().GetBuildings( COMPUTER, views );
	const ComputerBuildingView *first = nullptr;
	for ( const ComputerBuildingView &v : views ) {
		first = first == nullptr && !v.destroyed && v.site == site ? &v : first;
	}
	ASSERT_NE( first, nullptr ) << "the site has a building";
	const Q_Vector firstAt = first->position;
	// the second building of the site, 40 from the first towards the threat
	Q_Vector	   toward = threat - firstAt;
	toward.z = 0.0f;
	const float length = std::sqrt( toward.x * toward.x + toward.y * toward.y );
	ASSERT_GT( length, 60.0f );
	Q_Vector where = firstAt + Q_Vector( toward.x / length * 40.0f, toward.y / length * 40.0f, 0.0f, 0.0f );
	where.z = g_LevelTerrain->GetHeightAt( where.x, where.y );
	Building *second = g_BuildingManager.CreateBuilding( 14, COMPUTER, where, Q_Quaternion(), Building::STATE_COMPLETE );
	ASSERT_NE( second, nullptr );
	second->plannerTag = site;
	views.clear();
	GetComputerWorld().GetBuildings( COMPUTER, views );
	float radius = -1.0f;
	for ( const ComputerBuildingView &v : views ) {
		radius = v.handle == second->GetHandleWord() ? v.anchorRadius + 5.0f : radius;
	}
	ASSERT_GT( radius, 0.0f ) << "the world lists the second building";
	const Q_Vector guard = second->position + Q_Vector( toward.x / length * radius, toward.y / length * radius, 0.0f, 0.0f );

	Computer().GetDefence().UpdateDefenders();
	UnitOrder *order = GetUnitState( soldier )->GetCurrentOrder();
	ASSERT_NE( order, nullptr );
	ASSERT_EQ( order->type, UNITORDER_MOVE );
	const Q_Vector to( order->GetDataX(), order->GetDataY(), 0.0f );
	EXPECT_LT( to.Distance2D( guard ), 6.0f ) << "the spot lies by the second building, on the threat's side";
	EXPECT_LT( to.Distance2D( threat ), second->position.Distance2D( threat ) );
}

// The computer's ready catapult fires at a spot it sees with more than two enemy units within 10 of it, or an enemy
// building there; two units are not enough.
TEST_F( WarfareGameTest, TheCatapultFiresAtThreeEnemyUnitsOrABuildingNotAtTwo ) {
	Start( 0 );
	ClearUnitsOf( HUMAN );
	ClearUnitsOf( COMPUTER );
	const Building *hall = g_BuildingManager.GetFirstBuildingOfType( COMPUTER, 0 );
	ASSERT_NE( hall, nullptr );
	const auto ground = []( Q_Vector p ) {
		p.z = g_LevelTerrain->GetHeightAt( p.x, p.y );
		return p;
	};
	// two catapults, each the first ready one in turn
	Building *catapults[2] = {};
	for ( int i = 0; i < 2; i++ ) {
		const Q_Vector at = ground( hall->position + Q_Vector( -20.0f, 12.0f * static_cast<float>( i ), 0.0f, 0.0f ) );
		catapults[i] = g_BuildingManager.CreateBuilding( AIDefence::CATAPULT_TYPE, COMPUTER, at, Q_Quaternion(), Building::STATE_COMPLETE );
		ASSERT_NE( catapults[i], nullptr );
		ASSERT_NE( catapults[i]->GetCatapultController(), nullptr );
		ComputerPlace place;
		place.building = catapults[i]->GetHandleWord();
		place.owner = COMPUTER;
		Computer().GetRegionMap().GetPlaces().push_back( place );
	}
	const auto ready = [&]( int i ) { return catapults[i]->GetCatapultController()->CanFire(); };
	for ( int i = 0; i < 200 && !( ready( 0 ) && ready( 1 ) ); i++ ) {
		ASSERT_TRUE( game.Step() );
	}
	ASSERT_TRUE( ready( 0 ) && ready( 1 ) );
	// a spot by the computer's hall, in its sight
	const Q_Vector spot = ground( hall->position + Q_Vector( 0.0f, 15.0f, 0.0f, 0.0f ) );
	ASSERT_TRUE( g_FogOfWar.IsPointVisible( COMPUTER, spot.x, spot.y ) );
	const Q_Vector		human = StartOf( HUMAN );
	const auto			enemyAt = [&]( float dx, float dy ) { return Make( 1, HUMAN, spot.x + dx - human.x, spot.y + dy - human.y ); };
	std::vector<Unit *> enemies = { enemyAt( 3.0f, 0.0f ), enemyAt( -3.0f, 0.0f ), enemyAt( 0.0f, 12.0f ) };
	Computer().GetDefence().ReactWithCatapult( spot );
	EXPECT_TRUE( ready( 0 ) && ready( 1 ) ) << "two within 10 (the third 12 away): no shot";
	enemies.push_back( enemyAt( 0.0f, -9.0f ) );
	Computer().GetDefence().ReactWithCatapult( spot );
	EXPECT_FALSE( ready( 0 ) ) << "three within 10: the first catapult fires";
	EXPECT_TRUE( ready( 1 ) );
	EXPECT_LT( catapults[0]->GetCatapultController()->target.Distance2D( spot ), 1e-3f );
	// no unit, one enemy building within 10
	for ( Unit *u : enemies ) {
		g_UnitManager.DeleteUnit( u );
	}
	Computer().GetDefence().ReactWithCatapult( spot );
	EXPECT_TRUE( ready( 1 ) ) << "nothing there";
	ASSERT_NE( g_BuildingManager.CreateBuilding( 14, HUMAN, ground( spot + Q_Vector( 6.0f, 0.0f, 0.0f, 0.0f ) ), Q_Quaternion(), Building::STATE_COMPLETE ), nullptr );
	Computer().GetDefence().ReactWithCatapult( spot );
	EXPECT_FALSE( ready( 1 ) ) << "an enemy building: the second catapult fires";
}

// The running game with no orders for the human: the computer's first staged assault marches by its route to its
// target region and attacks there, its members fighting and wearing down a building of the enemy base, and within
// ten game minutes (6000 steps) the computer's assaults destroy one of the human's buildings.
TEST_F( WarfareGameTest, TheComputersFirstAssaultMarchesAttacksAndABuildingFalls ) {
	Start( 0, 1 );
	// the human's buildings and their hit points at the start, by handle
	std::vector<std::pair<uint32_t, float>> buildings;
	Q_List<Building>::Node				   *it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( HUMAN, &it ); b != nullptr; b = g_BuildingManager.GetNextBuildingOfPlayer( HUMAN, &it ) ) {
		buildings.emplace_back( b->GetHandleWord(), b->GetHitPoints() );
	}
	ASSERT_FALSE( buildings.empty() );
	const auto destroyed = [] {
		const Player *p = g_PlayerManager.GetPlayer( COMPUTER );
		return p != nullptr ? p->statistics.buildingsDestroyed : 0u;
	};
	bool	 marched = false, fought = false, damaged = false;
	uint32_t step = 0;
	for ( ; step < 6000 && destroyed() == 0; step++ ) {
		ASSERT_TRUE( game.Step() );
		for ( WarParty *w : Manager().GetActiveList() ) {
			if ( damaged || !w->IsLaunched() || w->GetKindType() != 0 ) {
				continue;
			}
			marched = marched || ( w->GetMission().state == 3 && w->GetOrderQueue().GetHeadOrderKind() == WPO_MOVE );
			if ( !marched || w->GetMission().state != 5 ) {
				continue;
			}
			for ( const WarPartyUnitRequest &r : w->GetRequests() ) {
				Unit *u = WarParty::GetLiveUnit( r );
				fought = fought || IsUnitFighting( u );
				UnitState		*state = u != nullptr ? GetUnitState( u ) : nullptr;
				const UnitOrder *o = state != nullptr ? state->GetCurrentOrder() : nullptr;
				if ( o == nullptr || o->type != UNITORDER_ATTACK_BUILDING ) {
					continue;
				}
				for ( const auto &[handle, hitPoints] : buildings ) {
					const Building *b = g_BuildingManager.Resolve( ObjectHandle( handle ) );
					damaged = damaged || ( handle == o->GetDataBuildingID() && b != nullptr && b->GetHitPoints() < hitPoints );
				}
			}
		}
	}
	EXPECT_TRUE( marched ) << "no staged assault marched";
	EXPECT_TRUE( fought ) << "no member fought in the attack";
	EXPECT_TRUE( damaged ) << "no member damaged the building it attacked in the enemy base";
	EXPECT_EQ( destroyed(), 1u ) << "no building of the human fell within " << step << " steps";
	const Player *human = g_PlayerManager.GetPlayer( HUMAN );
	ASSERT_NE( human, nullptr );
	EXPECT_EQ( human->statistics.buildingsLost, 1u );
}

} // namespace
