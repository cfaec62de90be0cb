// War parties on the sample level: membership and the leader, pruning, the wounded, deletion, assembly and
// launch, the order queue and its orders and tasks over the game's units, the manager's walk and kind choice, and
// a computer player that gathers its soldiers and sends them out.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "ai/ComputerOpponentManager.h"
#include "ai/AIProductionPlanner.h"
#include "ai/ComputerPlayer.h"
#include "ai/warparty/WarPartyManager.h"
#include "app/GameClock.h"
#include "app/GameSetup.h"
#include "base/Q_Engine.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/ProductionQueue.h"
#include "orders/OrderTypes.h"
#include "orders/UnitOrder.h"
#include "orders/UnitState.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t HUMAN = 0;
constexpr int32_t COMPUTER = 1;
// side 2 (the computer's): a soldier of rank 2, another of rank 2, the hero (rank 5)
constexpr int32_t SOLDIER = 5;
constexpr int32_t ARCHER = 6;
constexpr int32_t HERO = 7;
constexpr int32_t WARPOST_UNIT = 50;

class WarPartyGameTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;

	static void SetUpTestSuite() {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary();
		}
		BuildSampleDataSet( data, "qz_warparty_data_" );
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

	HeadlessGame game;

	void Start( uint32_t units, uint32_t buildings = 0 ) {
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
	static ComputerPlayer  &Computer() { return *g_ComputerOpponentManager.FindAIPlayer( COMPUTER ); }
	static WarPartyManager &Manager() { return Computer().GetWarParties(); }
	static Q_Vector			StartOf( int32_t player ) { return g_PlayerManager.GetPlayer( player )->startPosition; }
	// A unit of the type for the player, offset from its start.
	static Unit			   *Make( int32_t type, int32_t player, float dx, float dy ) {
				   const Q_Vector at = StartOf( player );
				   Q_Matrix		  m;
				   m.SetTranslationXYZ( at.x + dx, at.y + dy, at.z );
				   Unit *u = g_UnitManager.CreateUnit( type, player, m, 1.0f, -1, true );
				   EXPECT_NE( u, nullptr );
				   return u;
	}
	// Every unit of the player taken out of play (kept in no party and not free).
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
	static WarParty &NewParty( int32_t kind ) {
		WarParty *p = Manager().CreateWarParty();
		EXPECT_NE( p, nullptr );
		WarPartyMission m;
		m.kind = kind;
		p->SetMission( m );
		return *p;
	}
	static std::vector<uint32_t> Members( const WarParty &p ) {
		std::vector<uint32_t> out;
		for ( const WarPartyUnitRequest &r : p.GetRequests() ) {
			out.push_back( r.unit );
		}
		return out;
	}
	static bool HasUnitOrder( Unit *u, int32_t type ) { return GetUnitState( u )->HasOrderOfType( type ); }
};

TEST_F( WarPartyGameTest, MembershipMovesBetweenPartiesAndTheLeaderIsTheHighestRank ) {
	Start( 0 );
	WarParty &a = NewParty( 0 );
	WarParty &b = NewParty( 3 ); // kind type 10
	Unit	 *s1 = Make( SOLDIER, COMPUTER, 0, 10 ), *s2 = Make( ARCHER, COMPUTER, 3, 10 ), *hero = Make( HERO, COMPUTER, 6, 10 );
	a.AddUnit( *s1 );
	a.AddUnit( *s2 );
	a.ChooseLeader();
	EXPECT_EQ( a.GetLeader(), s1 ) << "equal ranks: the first request";
	b.AddUnit( *s1 );
	EXPECT_EQ( Members( a ), std::vector<uint32_t>{ s2->GetHandleWord() } );
	EXPECT_EQ( a.GetLeader(), nullptr ) << "the leader left A; it is chosen again at the next think";
	a.ChooseLeader();
	EXPECT_EQ( a.GetLeader(), s2 );
	ASSERT_EQ( b.GetRequests().size(), 1u );
	EXPECT_EQ( b.GetRequests()[0].role, 10 );
	EXPECT_EQ( s1->GetWarPartyId(), static_cast<int32_t>( b.GetId() ) );
	a.AddUnit( *hero );
	a.AddUnit( *s2 );
	EXPECT_EQ( Members( a ), ( std::vector<uint32_t>{ hero->GetHandleWord(), s2->GetHandleWord() } ) ) << "re-added: once, at the end";
	a.ChooseLeader();
	EXPECT_EQ( a.GetLeader(), hero ) << "rank 5 over rank 2 (re-adding the leader took it out)";
	a.RemoveUnit( *hero );
	EXPECT_EQ( a.GetLeader(), nullptr );
	EXPECT_EQ( hero->GetWarPartyId(), -1 );
	a.ChooseLeader();
	EXPECT_EQ( a.GetLeader(), s2 );
	a.AddUnit( *hero );
	a.ChooseLeader();
	EXPECT_EQ( a.GetLeader(), s2 ) << "a living leader stays, whatever the ranks";

	// a flank member carries its parent's id: moving it or losing it finds it in the flank party
	WarParty &flank = NewParty( 8 );
	a.AttachSubParty( flank );
	Unit *f1 = Make( SOLDIER, COMPUTER, 0, 14 ), *f2 = Make( SOLDIER, COMPUTER, 3, 14 );
	flank.AddUnit( *f1 );
	flank.AddUnit( *f2 );
	f1->SetWarPartyId( static_cast<int32_t>( a.GetId() ) );
	f2->SetWarPartyId( static_cast<int32_t>( a.GetId() ) );
	b.AddUnit( *f1 );
	EXPECT_EQ( Members( flank ), std::vector<uint32_t>{ f2->GetHandleWord() } ) << "the flank let the unit go";
	EXPECT_EQ( b.GetRequests().back().unit, f1->GetHandleWord() );
	Manager().OnUnitLost( f2 );
	EXPECT_TRUE( flank.GetRequests().empty() );
	EXPECT_EQ( f2->GetWarPartyId(), -1 );
}

TEST_F( WarPartyGameTest, HealthCountsWoundedHeroesPruningAndDeletion ) {
	Start( 0 );
	ClearUnitsOf( COMPUTER );
	WarParty &p = NewParty( 0 );
	Unit	 *full = Make( SOLDIER, COMPUTER, 0, 10 ), *half = Make( SOLDIER, COMPUTER, 3, 10 ), *dead = Make( SOLDIER, COMPUTER, 6, 10 );
	for ( Unit *u : { full, half, dead } ) {
		p.AddUnit( *u );
	}
	half->SetHealth( half->GetMaxHealth() * 0.5f );
	dead->SetHealth( 0.0f );
	float average = -1.0f;
	p.GetAverageHealth( 3, average );
	EXPECT_FLOAT_EQ( average, 0.5f );
	uint32_t count = 0;
	p.GetNumUnits( count );
	p.GetNumUnits( count );
	EXPECT_EQ( count, 4u ) << "two live members, counted twice";
	full->SetHealth( 0.0f );
	half->SetHealth( 0.0f );
	average = -1.0f;
	p.GetAverageHealth( 3, average );
	EXPECT_EQ( average, -1.0f ) << "no health: left alone";

	// heroes at 25 % go home out of the party, at 26 % they stay; others stay at any health
	WarParty &q = NewParty( 0 );
	Unit	 *h25 = Make( HERO, COMPUTER, 0, 20 ), *h26 = Make( HERO, COMPUTER, 4, 20 ), *weak = Make( SOLDIER, COMPUTER, 8, 20 );
	for ( Unit *u : { h25, h26, weak } ) {
		q.AddUnit( *u );
	}
	h25->SetHealth( h25->GetMaxHealth() * 0.25f );
	h26->SetHealth( h26->GetMaxHealth() * 0.26f );
	weak->SetHealth( 1.0f );
	q.SendWoundedHome();
	EXPECT_EQ( Members( q ), ( std::vector<uint32_t>{ h26->GetHandleWord(), weak->GetHandleWord() } ) );
	EXPECT_EQ( h25->GetWarPartyId(), -1 );
	ASSERT_TRUE( HasUnitOrder( h25, UNITORDER_MOVE ) );
	UnitOrder *home = GetUnitState( h25 )->GetCurrentOrder();
	EXPECT_TRUE( home->scripted && home->ignoreEnemies && home->run );

	// pruning: a launched party whose members are gone disbands, unless a sub-party lives on
	q.Launch( true );
	WarParty &sub = NewParty( 8 );
	q.AttachSubParty( sub );
	h26->SetHealth( 0.0f );
	weak->SetHealth( 0.0f );
	q.PruneMembers();
	EXPECT_FALSE( q.IsDisbanded() ) << "an unlaunched sub-party keeps it";
	sub.Launch( true );
	q.PruneMembers();
	EXPECT_TRUE( sub.IsDisbanded() );
	EXPECT_TRUE( q.IsDisbanded() );

	// deletion: the members go, the live ones give their population back; the flank's members stay
	WarParty &r = NewParty( 0 );
	WarParty &rflank = NewParty( 8 );
	r.AttachSubParty( rflank );
	Unit *m1 = Make( SOLDIER, COMPUTER, 0, 30 ), *m2 = Make( SOLDIER, COMPUTER, 4, 30 ), *kept = Make( SOLDIER, COMPUTER, 8, 30 );
	r.AddUnit( *m1 );
	r.AddUnit( *m2 );
	rflank.AddUnit( *kept );
	m2->SetHealth( 0.0f );
	const uint32_t used = g_PlayerManager.GetPlayer( COMPUTER )->populationUsed;
	const uint32_t m1Handle = m1->GetHandleWord(), m2Handle = m2->GetHandleWord();
	r.DeleteWarParty();
	EXPECT_TRUE( r.IsDisbanded() );
	EXPECT_EQ( g_UnitManager.GetUnitByHandleWord( m1Handle ), nullptr );
	EXPECT_EQ( g_UnitManager.GetUnitByHandleWord( m2Handle ), nullptr );
	EXPECT_EQ( g_PlayerManager.GetPlayer( COMPUTER )->populationUsed, used - 2 ) << "the live soldier's share only";
	EXPECT_FALSE( kept->IsReleased() );
	EXPECT_EQ( rflank.GetRequests().size(), 1u );
}

TEST_F( WarPartyGameTest, AssemblyPatienceFlanksTopUpsAndHeroes ) {
	Start( 0 );
	ClearUnitsOf( COMPUTER );
	const uint32_t deadline = g_GameClock.GetGameTime();
	// three requests, two filled: waits at patience 1.0 and 0.66 at exactly 60000 ms after the deadline
	for ( uint32_t late : { 60000u, 60001u } ) {
		WarParty &p = NewParty( 0 );
		p.AddUnit( *Make( SOLDIER, COMPUTER, 0, 10 ) );
		p.AddUnit( *Make( SOLDIER, COMPUTER, 3, 10 ) );
		p.AddUnitRequest( 11, 0 ); // a type nobody trains here
		p.SetLaunchDeadline( deadline );
		p.Update( deadline + late );
		EXPECT_FLOAT_EQ( p.GetFillRatio(), 2.0f / 3.0f );
		EXPECT_EQ( p.IsLaunched(), late == 60001u ) << late;
		EXPECT_FLOAT_EQ( p.GetPatience(), late == 60001u ? 0.66f : 1.0f );
		p.Disband();
		Manager().Update( g_GameClock.GetGameTime() );
	}
	ClearUnitsOf( COMPUTER );

	// equal flank kinds share the flank requests: 4 requests, 1 filled: 2/1 and 2/0, so it waits at any patience
	{
		WarParty &p = NewParty( 5 );
		p.AddUnit( *Make( SOLDIER, COMPUTER, 0, 10 ) );
		p.GetRequests().back().role = 8;
		for ( int i = 0; i < 3; i++ ) {
			p.AddUnitRequest( 11, 8 );
		}
		p.SetLaunchDeadline( deadline );
		p.UpdatePatience( deadline + 180001 );
		EXPECT_FLOAT_EQ( p.GetPatience(), 0.33f );
		p.CheckReadiness();
		EXPECT_FALSE( p.IsLaunched() );
		p.Disband();
		Manager().Update( g_GameClock.GetGameTime() );
	}
	ClearUnitsOf( COMPUTER );

	// two open requests: 4 free units join two and launch; 3 free units join none
	for ( int free : { 3, 4 } ) {
		WarParty &p = NewParty( 0 );
		p.AddUnitRequest( 11, 0 );
		p.AddUnitRequest( 11, 0 );
		std::vector<Unit *> made;
		for ( int i = 0; i < free; i++ ) {
			made.push_back( Make( SOLDIER, COMPUTER, 3.0f * static_cast<float>( i ), 10 ) );
		}
		Computer().CollectIdleUnits();
		ASSERT_EQ( Computer().GetIdleUnitCount(), static_cast<uint32_t>( free ) );
		p.UpdatePatience( deadline );
		p.CheckReadiness();
		EXPECT_EQ( p.IsLaunched(), free == 4 ) << free;
		uint32_t members = 0;
		for ( const WarPartyUnitRequest &r : p.GetRequests() ) {
			members += r.unit != WAR_PARTY_NO_HANDLE ? 1u : 0u;
		}
		EXPECT_EQ( members, free == 4 ? 2u : 0u ) << "two join as new requests (the open ones pruned at launch)";
		p.Disband();
		Manager().Update( g_GameClock.GetGameTime() );
		ClearUnitsOf( COMPUTER );
	}

	// at launch a free hero above half health joins; at exactly half it does not
	for ( float health : { 0.5f, 0.51f } ) {
		WarParty &p = NewParty( 0 );
		p.AddUnit( *Make( SOLDIER, COMPUTER, 0, 10 ) );
		Unit *hero = Make( HERO, COMPUTER, 4, 10 );
		hero->SetHealth( hero->GetMaxHealth() * health );
		p.Launch( true );
		EXPECT_EQ( p.FindUnitRequest( *hero ) != nullptr, health > 0.5f ) << health;
		p.Disband();
		Manager().Update( g_GameClock.GetGameTime() );
		ClearUnitsOf( COMPUTER );
	}
}

// The free-unit list holds the soldiers of the main base only: a warpost unit (type 50, no combatant) and a unit
// that guards a site it was handed stay out, so no top-up takes them; no assault role picks the warpost type.
TEST_F( WarPartyGameTest, FreeUnitsLeaveOutWarpostUnitsAndSiteGuardsAndNoAssaultRolePicksAWarpostUnit ) {
	Start( 0 );
	ClearUnitsOf( COMPUTER );
	Unit *soldier = Make( SOLDIER, COMPUTER, 0, 10 );
	Unit *herald = Make( WARPOST_UNIT, COMPUTER, 3, 10 );
	Unit *guard = Make( SOLDIER, COMPUTER, 6, 10 );
	guard->SetAITaskId( 4 );
	Computer().CollectIdleUnits();
	ASSERT_EQ( Computer().GetIdleUnitCount(), 1u );
	EXPECT_EQ( Computer().GetIdleUnit( 0 ), soldier );

	WarParty &p = NewParty( 0 );
	for ( int i = 0; i < 3; i++ ) {
		p.AddUnitRequest( 11, 0 );
	}
	p.SetLaunchDeadline( g_GameClock.GetGameTime() );
	p.UpdatePatience( g_GameClock.GetGameTime() + 180001 );
	p.CheckReadiness();
	EXPECT_EQ( p.FindUnitRequest( *herald ), nullptr );
	EXPECT_EQ( p.FindUnitRequest( *guard ), nullptr );
	p.Disband();
	Manager().Update( g_GameClock.GetGameTime() );

	for ( int32_t role : { 0, 7, 8, 10 } ) {
		std::vector<UnitCandidateSet> sets;
		Manager().BuildRoleCandidates( role, 2, sets );
		for ( const UnitCandidateSet &set : sets ) {
			for ( const UnitCandidate &c : set.list ) {
				EXPECT_NE( c.unitType, WARPOST_UNIT ) << "role " << role;
			}
		}
	}
}

// Recruiting a settler party's worker: it takes the main base's worker that is at work (the idle list is empty),
// and a request whose training building no longer has the type queued stops waiting on it.
TEST_F( WarPartyGameTest, RecruitTakesAWorkerAtWorkAndLeavesABuildingThatNoLongerTrainsTheType ) {
	// the level's hall trains the first side's worker; the computer's own worker is of the second side
	constexpr int32_t WORKER = 0;
	constexpr int32_t OWN_WORKER = 4;
	Start( 0 );
	ClearUnitsOf( COMPUTER );
	Building *hall = g_BuildingManager.GetFirstBuildingOfType( COMPUTER, GetTrainingBuildingType( WORKER ) );
	ASSERT_NE( hall, nullptr );
	{
		WarParty &p = NewParty( 6 );
		p.AddUnitRequest( WORKER, 13 );
		ASSERT_TRUE( hall->Enqueue( ProductionQueue::KIND_UNIT, WORKER, 0, 0, 0 ) );
		p.Recruit();
		EXPECT_EQ( p.GetRequests()[0].trainingBuilding, hall->GetHandleWord() ) << "waits on the hall that trains a worker";
		p.Recruit();
		EXPECT_EQ( p.GetRequests()[0].trainingBuilding, hall->GetHandleWord() ) << "keeps waiting while the type is queued";
		hall->GetQueue().RemoveItem( 0, COMPUTER, false );
		p.Recruit();
		EXPECT_EQ( p.GetRequests()[0].trainingBuilding, WAR_PARTY_NO_HANDLE ) << "the queue no longer holds a worker";
		p.Disband();
		Manager().Update( g_GameClock.GetGameTime() );
	}
	// a worker that the base manager set to work
	Unit *worker = Make( OWN_WORKER, COMPUTER, 4.0f, 8.0f );
	for ( int i = 0; i < 400 && Computer().GetBaseManager().FindNearestAvailableWorker( -1, StartOf( COMPUTER ), false ) != nullptr; i++ ) {
		Steps( 1 );
	}
	ASSERT_EQ( Computer().GetBaseManager().FindNearestAvailableWorker( -1, StartOf( COMPUTER ), false ), nullptr ) << "the worker never went to work";
	WarParty &p = NewParty( 6 );
	p.AddUnitRequest( WORKER, 13 );
	p.Recruit();
	EXPECT_EQ( p.GetRequests()[0].unit, worker->GetHandleWord() );
	EXPECT_EQ( worker->GetWarPartyId(), static_cast<int32_t>( p.GetId() ) );
	p.Disband();
}

TEST_F( WarPartyGameTest, TheFocusListAfterLaunchFollowsTheKindType ) {
	Start( 0 );
	ClearUnitsOf( COMPUTER );
	struct Case {
		int32_t				 kind;
		int32_t				 planPlayer;
		std::vector<int32_t> types;
		int32_t				 focusPlayer;
	} cases[] = {
		{ 0, -1, { 0 }, -1 },			// assault
		{ 3, -1, { 2, 3, 0 }, -1 },		// kind type 10
		{ 3, 0, { 16, 17, 14, 0 }, 0 }, // kind type 10 against a player
		{ 12, -1, { 6, 4, 5, 0 }, -1 }, // kind type 16
		{ 2, -1, { 0 }, -1 },			// kind type 1
		{ -1, -1, { 9, 9 }, -1 },		// no kind: the script's list stays
	};
	for ( const Case &c : cases ) {
		WarParty	 &p = NewParty( c.kind );
		const int32_t plan[5] = { 2, c.planPlayer, -1, -1, -1 };
		p.SetPlan( plan );
		p.AddUnit( *Make( SOLDIER, COMPUTER, 0, 10 ) );
		p.ClearAttackFocusList();
		AttackFocus scripted;
		scripted.type = 9;
		p.AddAttackFocus( scripted );
		p.AddAttackFocus( scripted );
		p.Launch( true );
		ASSERT_EQ( p.GetAttackFocusList().size(), c.types.size() ) << c.kind;
		for ( size_t i = 0; i < c.types.size(); i++ ) {
			EXPECT_EQ( p.GetAttackFocusList()[i].type, c.types[i] ) << c.kind;
			EXPECT_EQ( p.GetAttackFocusList()[i].player, c.types[i] == 9 ? -1 : c.focusPlayer );
		}
		p.Disband();
		Manager().Update( g_GameClock.GetGameTime() );
	}
	EXPECT_EQ( GetWarPartyKindRecord( 14 ).kindType, -1 ) << "outside the table";
	EXPECT_EQ( GetWarPartyKindRecord( -1 ).firstFlank, -1 );
	EXPECT_EQ( GetWarPartyKindRecord( 0 ).firstFlank, 7 );
	EXPECT_EQ( GetWarPartyKindRecord( 5 ).secondFlank, 8 );
}

TEST_F( WarPartyGameTest, TheOrderQueueTable ) {
	Start( 0 );
	WarParty &p = NewParty( -1 );
	p.AddUnit( *Make( SOLDIER, COMPUTER, 0, 10 ) );
	const uint32_t orders = g_WarPartyOrderPool.GetFreeCount();
	// an unlaunched party refuses queued and replacing orders: nothing to insert before
	IssueWarPartyMove( p, StartOf( HUMAN ), false, false, WP_MODE_QUEUE, true );
	IssueWarPartyMove( p, StartOf( HUMAN ), false, false, WP_MODE_REPLACE, true );
	EXPECT_EQ( p.GetOrderQueue().GetOrderCount(), 0u );
	EXPECT_EQ( g_WarPartyOrderPool.GetFreeCount(), orders );
	IssueWarPartyMove( p, StartOf( HUMAN ), false, false, 3, true );
	EXPECT_EQ( g_WarPartyOrderPool.GetFreeCount(), orders ) << "a mode outside 0..2";

	WarPartyOrderQueue &q = p.GetOrderQueue();
	q.Launch( p );
	ASSERT_EQ( q.GetOrderCount(), 1u );
	EXPECT_EQ( q.GetHeadOrderKind(), WPO_IDLE );
	q.Update();
	ASSERT_EQ( q.GetTaskCount(), 1u );
	EXPECT_EQ( q.GetHeadTask()->kind, WPT_IDLE );
	Q_Vector here;
	p.ChooseLeader();
	ASSERT_NE( p.GetLeader(), nullptr );
	p.GetLeader()->GetPosition( here );
	for ( int i = 0; i < 7; i++ ) {
		IssueWarPartyWaitForOrders( p, WP_MODE_QUEUE, false );
	}
	EXPECT_EQ( q.GetOrderCount(), 8u );
	const uint32_t before = g_WarPartyOrderPool.GetFreeCount();
	IssueWarPartyConverge( p, here, false, false, WP_MODE_QUEUE, false );
	IssueWarPartyConverge( p, here, false, false, WP_MODE_FRONT, false );
	EXPECT_EQ( q.GetOrderCount(), 8u );
	EXPECT_EQ( g_WarPartyOrderPool.GetFreeCount(), before );
	EXPECT_EQ( q.GetOrder( 7 )->kind, WPO_IDLE );
	EXPECT_TRUE( q.HasOrderOfKind( WPO_WAIT_FOR_ORDERS ) );
	IssueWarPartyMove( p, here, false, false, WP_MODE_REPLACE, false );
	EXPECT_EQ( q.GetOrderCount(), 2u );
	EXPECT_EQ( q.GetTaskCount(), 0u );
	EXPECT_FALSE( q.HasOrderOfKind( WPO_WAIT_FOR_ORDERS ) );
	IssueWarPartyClearOrders( p );
	EXPECT_EQ( q.GetOrderCount(), 1u );
	EXPECT_EQ( q.GetHeadOrderKind(), WPO_IDLE );
	EXPECT_EQ( q.GetTaskCount(), 0u );

	// patrol points: a replace starts them at the leader, a second patrol adds a point and no order
	Q_Vector a = here, b = here;
	a.x += 6.0f;
	b.x -= 6.0f;
	IssueWarPartyPatrol( p, a, false, false, WP_MODE_REPLACE, false );
	ASSERT_EQ( q.GetOrderCount(), 2u );
	ASSERT_EQ( q.GetPatrolPoints().size(), 2u );
	EXPECT_EQ( q.GetCurrentPatrolPoint(), 1 );
	IssueWarPartyPatrol( p, b, false, false, WP_MODE_QUEUE, false );
	EXPECT_EQ( q.GetOrderCount(), 2u );
	EXPECT_EQ( q.GetPatrolPoints().size(), 3u );
	IssueWarPartyClearOrders( p );
	EXPECT_TRUE( q.GetPatrolPoints().empty() ) << "the patrol order's hook empties the points";
	EXPECT_FALSE( q.HasOrderOfKind( WPO_PATROL ) );
	p.Disband();
	Manager().Update( g_GameClock.GetGameTime() );
}

TEST_F( WarPartyGameTest, OrdersAndTasksCompleteByTheirRules ) {
	Start( 0 );
	ClearUnitsOf( COMPUTER );
	const Q_Vector start = StartOf( COMPUTER );
	WarParty	  &p = NewParty( -1 );
	Unit		  *s1 = Make( SOLDIER, COMPUTER, 0, 10 ), *s2 = Make( SOLDIER, COMPUTER, 2, 10 );
	p.AddUnit( *s1 );
	p.AddUnit( *s2 );
	p.Launch( true );
	WarPartyOrderQueue &q = p.GetOrderQueue();

	// a Move no path reaches completes on the second update
	IssueWarPartyMove( p, Q_Vector( -100000.0f, -100000.0f, 0.0f, 1.0f ), false, false, WP_MODE_REPLACE, false );
	q.Update();
	EXPECT_EQ( q.GetHeadOrderKind(), WPO_MOVE );
	EXPECT_EQ( q.GetTaskCount(), 0u ) << "the group move task ended at once";
	q.Update();
	EXPECT_EQ( q.GetHeadOrderKind(), WPO_IDLE );

	// a Converge on members standing within 5.0 completes on its first run without a task
	Q_Vector near;
	s1->GetPosition( near );
	near.x += 1.0f;
	IssueWarPartyConverge( p, near, false, false, WP_MODE_REPLACE, false );
	q.Update();
	EXPECT_EQ( q.GetHeadOrderKind(), WPO_IDLE );

	// AttackWithFocus with radius 0 finds nothing and completes once nobody fights
	IssueWarPartyAttackWithFocus( p, StartOf( HUMAN ), 0.0f, false, false, WP_MODE_REPLACE, false );
	q.Update();
	q.Update();
	EXPECT_EQ( q.GetHeadOrderKind(), WPO_IDLE );

	// WaitForOrders holds everything behind it and removes the tasks
	IssueWarPartyWaitForOrders( p, WP_MODE_REPLACE, false );
	IssueWarPartyConverge( p, StartOf( HUMAN ), false, false, WP_MODE_QUEUE, false );
	for ( int i = 0; i < 3; i++ ) {
		q.Update();
		EXPECT_EQ( q.GetHeadOrderKind(), WPO_WAIT_FOR_ORDERS );
		EXPECT_EQ( q.GetTaskCount(), 0u );
	}

	// GuardTarget on a unit that dies: the members guard it, then the order completes and they keep their orders
	Unit *ward = Make( ARCHER, COMPUTER, -6, 10 );
	IssueWarPartyGuardTarget( p, *ward, false, false, WP_MODE_REPLACE, true );
	q.Update();
	EXPECT_TRUE( HasUnitOrder( s1, UNITORDER_GUARD_TARGET ) );
	EXPECT_TRUE( GetUnitState( s1 )->GetCurrentOrder()->scripted ) << "the scripted flag is the guard order's third flag";
	q.Update();
	EXPECT_EQ( q.GetHeadOrderKind(), WPO_GUARD_TARGET );
	ward->SetHealth( 0.0f );
	q.Update();
	EXPECT_EQ( q.GetHeadOrderKind(), WPO_IDLE );
	EXPECT_TRUE( HasUnitOrder( s1, UNITORDER_GUARD_TARGET ) );
	(void)start;
}

// The sample level: the party walks a patrol A-B-A and then moves on player 0's base and attacks there.
TEST_F( WarPartyGameTest, AHandMadePartyPatrolsMovesAndAttacksOnTheSampleLevel ) {
	Start( 3 );
	ClearUnitsOf( COMPUTER );
	ClearUnitsOf( HUMAN );
	for ( int i = 0; i < 3; i++ ) {
		Make( 1, HUMAN, 3.0f * static_cast<float>( i ), 8 );
	}
	WarParty   &p = NewParty( -1 );
	// the party gathers on open ground halfway between the two bases
	const float halfX = ( StartOf( HUMAN ).x - StartOf( COMPUTER ).x ) * 0.5f, halfY = ( StartOf( HUMAN ).y - StartOf( COMPUTER ).y ) * 0.5f;
	for ( int i = 0; i < 3; i++ ) {
		p.AddUnit( *Make( SOLDIER, COMPUTER, halfX + 3.0f * static_cast<float>( i ), halfY ) );
	}
	p.Launch( true );
	p.ChooseLeader();
	Unit *leader = p.GetLeader();
	ASSERT_NE( leader, nullptr );
	Q_Vector a;
	leader->GetPosition( a );
	Q_Vector b = a;
	b.x += 25.0f;
	IssueWarPartyPatrol( p, b, false, false, WP_MODE_REPLACE, false );
	ASSERT_TRUE( p.GetOrderQueue().HasOrderOfKind( WPO_PATROL ) );
	auto nearTo = [&]( const Q_Vector &t, float d ) {
		Q_Vector at;
		if ( p.GetLeader() == nullptr ) {
			ADD_FAILURE() << "the party lost its leader; disbanded " << p.IsDisbanded() << " members " << p.GetRequests().size() << " at "
						  << g_GameClock.GetGameTime();
			return true;
		}
		p.GetLeader()->GetPosition( at );
		return at.Distance2D( t ) < d;
	};
	bool reachedB = false, backAtA = false;
	for ( int i = 0; i < 1500 && !backAtA; i++ ) {
		Steps( 1 );
		reachedB = reachedB || nearTo( b, 6.0f );
		backAtA = reachedB && nearTo( a, 6.0f );
	}
	EXPECT_TRUE( reachedB );
	EXPECT_TRUE( backAtA );
	EXPECT_TRUE( p.GetOrderQueue().HasOrderOfKind( WPO_PATROL ) ) << "a patrol with paths never completes";

	const Q_Vector base = StartOf( HUMAN );
	const float	   before = [&] {
		   Q_Vector at;
		   p.GetLeader()->GetPosition( at );
		   return at.Distance2D( base );
	}();
	IssueWarPartyMove( p, base, false, false, WP_MODE_REPLACE, false );
	auto distance = [&] {
		Q_Vector at;
		p.GetLeader()->GetPosition( at );
		return at.Distance2D( base );
	};
	for ( int i = 0; i < 3000 && p.GetLeader() != nullptr && distance() > 30.0f; i++ ) {
		Steps( 1 );
	}
	ASSERT_NE( p.GetLeader(), nullptr );
	EXPECT_LT( distance(), 30.0f ) << "the group move did not bring the party to player 0's base, from " << before;
	IssueWarPartyAttackWithFocus( p, base, 40.0f, false, false, WP_MODE_REPLACE, false );
	bool attacked = false;
	for ( int i = 0; i < 40 && !attacked; i++ ) {
		Steps( 1 );
		for ( const WarPartyUnitRequest &r : p.GetRequests() ) {
			Unit *u = WarParty::GetLiveUnit( r );
			attacked = attacked || ( u != nullptr && ( HasUnitOrder( u, UNITORDER_ATTACK_UNIT ) || HasUnitOrder( u, UNITORDER_ATTACK_BUILDING ) ) );
		}
	}
	EXPECT_TRUE( attacked ) << "no member attacked at player 0's base";
}

// A launch inside the walk runs the owner's whole think, which releases a dead party the walk would go to next.
TEST_F( WarPartyGameTest, TheWalkSurvivesAThinkThatReleasesTheNextParty ) {
	Start( 0 );
	ClearUnitsOf( COMPUTER );
	ASSERT_EQ( Computer().GetCurrentThreatNode(), nullptr ) << "the launch must run the whole think";
	WarParty &ready = NewParty( 0 );
	ready.AddUnitRequest( 11, 0 ); // waits through the launch below
	WarParty &gone = NewParty( 0 );
	Unit	 *doomed = Make( SOLDIER, COMPUTER, 4, 10 );
	gone.AddUnit( *doomed );
	gone.Launch( true );
	ASSERT_FALSE( ready.IsLaunched() );
	ready.GetRequests().clear();
	ready.AddUnit( *Make( SOLDIER, COMPUTER, 0, 10 ) );
	doomed->SetHealth( 0.0f );
	const uint32_t launched = Manager().GetLaunchedCount();
	Manager().Update( g_GameClock.GetGameTime() );
	EXPECT_TRUE( ready.IsLaunched() );
	EXPECT_EQ( Manager().GetLaunchedCount(), launched + 1 );
	EXPECT_EQ( Manager().FindWarParty( gone.GetId() ), nullptr ) << "released by the inner think";
	EXPECT_EQ( Manager().FindWarParty( ready.GetId() ), &ready );
	EXPECT_EQ( Manager().GetActiveList().size() + Manager().GetFreeList().size(), WarPartyManager::NUM_WAR_PARTIES );
}

TEST_F( WarPartyGameTest, KindChoiceDrawsFifteenNumbersAndSiteChoice ) {
	Start( 0 );
	RegionMap &map = Computer().GetRegionMap();
	ASSERT_GT( map.GetRegionCount(), 0u );
	if ( Computer().GetFrontNode() == nullptr ) {
		Computer().OnNewThreat( map.GetRegion( 0 ) );
	}
	ASSERT_NE( Computer().GetFrontNode(), nullptr );
	const bool noPlaces = map.GetPlaces().empty();
	struct Case {
		int32_t purpose;
		int32_t kind;
		int		draws;
	} cases[] = { { 3, 6, 15 }, { 9, noPlaces ? 12 : -2, 15 }, { 10, 0, 15 }, { 4, -1, 0 }, { 2, 0, 15 } };
	for ( const Case &c : cases ) {
		Computer().GetAttackPlan().state = c.purpose;
		Q_Random expected = g_AIRandom;
		for ( int i = 0; i < c.draws; i++ ) {
			expected.Next();
		}
		const int32_t kind = Manager().ChooseWarPartyKind();
		if ( c.kind != -2 ) {
			EXPECT_EQ( kind, c.kind ) << c.purpose;
		}
		Q_Random copy = g_AIRandom;
		EXPECT_EQ( copy.Next(), expected.Next() ) << "purpose " << c.purpose;
	}

	// every place allied: no target site unless any owner will do
	std::vector<ComputerPlace> &places = map.GetPlaces();
	if ( places.empty() ) {
		places.push_back( ComputerPlace() );
	}
	for ( ComputerPlace &place : places ) {
		place.owner = COMPUTER;
	}
	EXPECT_EQ( Manager().ChooseTargetSite( false, nullptr ), nullptr );
	EXPECT_NE( Manager().ChooseTargetSite( true, nullptr ), nullptr );
	EXPECT_NE( Manager().ChooseAlliedSite(), nullptr );
}

// With every party in use nothing is planned and nothing drawn.
TEST_F( WarPartyGameTest, SixteenPartiesInUsePlanNothing ) {
	Start( 0 );
	while ( Manager().CreateWarParty() != nullptr ) {
	}
	EXPECT_EQ( Manager().GetActiveList().size(), 16u );
	EXPECT_EQ( Manager().CreateWarPartyAt( 3 ), nullptr );
	Q_Random before = g_AIRandom;
	Manager().PlanWarParty();
	Q_Random copy = g_AIRandom;
	EXPECT_EQ( copy.Next(), before.Next() );
	Manager().ReleaseAll();
	EXPECT_EQ( Manager().GetFreeList().size(), 16u );
	EXPECT_NE( Manager().CreateWarPartyAt( 3 ), nullptr );
}

// The running game: a threat at the computer's start gives it a front; it plans a party of its free soldiers,
// fills it and launches it.
TEST_F( WarPartyGameTest, TheComputerGathersItsSoldiersAndLaunches ) {
	Start( 6, 2 );
	const Q_Vector		at = StartOf( COMPUTER );
	std::vector<Unit *> squad;
	Unit			   *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( HUMAN, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( HUMAN, &it ) ) {
		squad.push_back( u );
	}
	for ( size_t i = 0; i < squad.size(); i++ ) {
		squad[i]->position.Set( at.x + 30.0f + 2.0f * static_cast<float>( i % 3 ), at.y + 2.0f * static_cast<float>( i / 3 ), squad[i]->position.z );
		squad[i]->UpdateProximityEntry();
	}
	bool launched = false;
	for ( int i = 0; i < 600 && !launched; i++ ) {
		Steps( 1 );
		launched = Manager().GetLaunchedCount() > 0;
	}
	ASSERT_TRUE( launched ) << "no party launched";
	const WarParty *party = nullptr;
	for ( const WarParty *p : Manager().GetActiveList() ) {
		party = p->IsLaunched() ? p : party;
	}
	ASSERT_NE( party, nullptr );
	EXPECT_EQ( party->GetKind(), 0 );
	EXPECT_FALSE( party->GetRequests().empty() );
	for ( const WarPartyUnitRequest &r : party->GetRequests() ) {
		Unit *u = WarParty::GetLivingUnit( r );
		if ( u != nullptr ) {
			EXPECT_EQ( u->GetWarPartyId(), static_cast<int32_t>( party->GetId() ) );
		}
	}
}

} // namespace
