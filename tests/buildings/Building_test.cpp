#include <cfloat>
#include <cmath>

#include "app/StateHash.h"
#include "buildings/BuildingOrderAdapter.h"
#include "orders/OrderBuildingInterface.h"
#include "orders/SupportServices.h"
#include "tests/buildings/BuildingFixture.h"
#include "units/Unit.h"
#include "app/ObjectHandlePools.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/SpatialIndexes.h"

namespace {

using Lifecycle = BuildingFixture;
using Damage = BuildingFixture;
using Garrison = BuildingFixture;
using WorkSlots = BuildingFixture;
using Techniques = BuildingFixture;
using Model = BuildingFixture;

uint64_t HashOf( const Building &b ) {
	StateHash h;
	b.AddStateToHash( h );
	return h.Get();
}

} // namespace

// The manager refuses bad types and owners before any slot is touched.
TEST_F( Lifecycle, ManagerRefusesBadTypeRowAndOwner ) {
	struct Case {
		int32_t type;
		int32_t owner;
	} cases[] = { { -1, 0 }, { 42, 0 }, { 1, 0 }, { HALL, -1 }, { HALL, 10 } };
	for ( const Case &c : cases ) {
		EXPECT_EQ( Create( c.type, c.owner, 1 ), nullptr ) << c.type << " " << c.owner;
	}
	EXPECT_EQ( g_BuildingManager.CountLive(), 0u );
	Building *b = Create( HALL, 9, 1 );
	ASSERT_NE( b, nullptr );
	EXPECT_EQ( g_OrderBuildings->Resolve( b->GetHandleWord() ), b );
	const uint32_t old = b->GetHandleWord();
	b->Remove();
	EXPECT_EQ( g_OrderBuildings->Resolve( old ), nullptr );
}

// Start states: a complete building starts at full health, damage state 3; -1 is dead although live.
TEST_F( Lifecycle, StartStates ) {
	g_BuildingRules.constructionStartFraction = 0.25f;
	Building *complete = Create( HALL, 0, 1 );
	Building *site = Create( HALL, 0, 0 );
	Building *unplaced = Create( HALL, 0, -1 );
	ASSERT_TRUE( complete && site && unplaced );
	EXPECT_FLOAT_EQ( complete->GetHitPoints(), 1000.0f );
	EXPECT_EQ( complete->GetDamageState(), 3 );
	EXPECT_TRUE( g_Log.effects.empty() && g_Log.sounds.empty() );
	EXPECT_FLOAT_EQ( site->GetHitPoints(), 250.0f );
	EXPECT_FLOAT_EQ( site->GetStartHitPoints(), 250.0f );

	EXPECT_FALSE( unplaced->IsReleased() );
	EXPECT_TRUE( unplaced->IsDead() );
	const float before = unplaced->GetHitPoints();
	unplaced->ApplyDamage( nullptr, 500.0f, 1000, unplaced->position, Q_Vector(), -1 );
	EXPECT_FLOAT_EQ( unplaced->GetHitPoints(), before );
	g_BuildingRules.constructionStartFraction = 0.1f;
}

// Positions outside the map are clamped to its border.
TEST_F( Lifecycle, PositionClampedToMap ) {
	Building *b = Create( HALL, 0, 1, -5.0f, 130.0f );
	ASSERT_NE( b, nullptr );
	EXPECT_EQ( b->position.x, 0.0f );
	EXPECT_EQ( b->position.y, 100.0f );
}

// Destroyed buildings are gone strictly after 4000 ms and fade out over the last 2000.
TEST_F( Lifecycle, GoneAndFade ) {
	Building *b = Create( HALL, 0, 1 );
	ASSERT_NE( b, nullptr );
	b->Kill();
	ASSERT_TRUE( b->IsDestroyed() );
	const uint32_t t = b->GetStateTime();
	EXPECT_FALSE( b->IsGone( t + 4000 ) );
	EXPECT_TRUE( b->IsGone( t + 4001 ) );
	EXPECT_FLOAT_EQ( b->GetFadeAlpha( t + 2000 ), 1.0f );
	EXPECT_FLOAT_EQ( b->GetFadeAlpha( t + 3000 ), 0.5f );
	EXPECT_FLOAT_EQ( b->GetFadeAlpha( t + 4000 ), 0.0f );
}

// Morph keeps the health fraction of the new type's plain hit points; the keep flag keeps the points.
TEST_F( Lifecycle, MorphKeepsFraction ) {
	Building *b = Create( HALL, 0, 1 );
	ASSERT_NE( b, nullptr );
	b->MultiplyHealthFactor( 1.5f ); // not applied to the new type's product
	b->SetHitPoints( 750.0f );		 // half of 1500
	const uint32_t handle = b->GetHandleWord();
	b->ChangeTypeAndPlayer( BIG, 1, false );
	EXPECT_FLOAT_EQ( b->GetHitPoints(), 1000.0f );
	EXPECT_EQ( b->GetHandleWord(), handle );
	EXPECT_EQ( b->GetOwner(), 1 );
	EXPECT_EQ( b->GetType(), BIG );
	b->ChangeTypeAndPlayer( HALL, 1, true );
	EXPECT_FLOAT_EQ( b->GetHitPoints(), 1000.0f );
}

// The type chain links in order and unlinks first, middle and last; strangers are refused.
TEST_F( Lifecycle, TypeChain ) {
	Building	 *a = Create( HALL, 0, 1 );
	Building	 *b = Create( HALL, 0, 1 );
	Building	 *c = Create( HALL, 0, 1 );
	BuildingChain chain;
	for ( Building *x : { a, b, c } ) {
		ASSERT_TRUE( x->LinkIntoTypeList( &chain ) );
	}
	BuildingChain other;
	EXPECT_FALSE( a->UnlinkFromTypeList( &other ) );
	EXPECT_FALSE( a->UnlinkFromTypeList( nullptr ) );
	EXPECT_TRUE( b->UnlinkFromTypeList( &chain ) );
	EXPECT_EQ( chain.first, a );
	EXPECT_EQ( a->GetNextOfType(), c );
	EXPECT_TRUE( c->UnlinkFromTypeList( &chain ) );
	EXPECT_EQ( chain.last, a );
	EXPECT_TRUE( a->UnlinkFromTypeList( &chain ) );
	EXPECT_EQ( chain.count, 0u );
	EXPECT_EQ( chain.first, nullptr );
	EXPECT_EQ( chain.last, nullptr );
}

// The image may be none (a full pool): every step that touches it still runs, and the
// simulation state never depends on it nor on selection, hover or highlight.
TEST_F( Lifecycle, NoImageAndPresentationStayOutOfTheState ) {
	Building *a = Create( HALL, 0, 1 );
	ASSERT_NE( a, nullptr );
	EXPECT_EQ( a->visualBuilding, nullptr );
	const uint64_t before = HashOf( *a );
	a->SetSelected();
	a->SetHovered();
	a->highlight = 0.7f;
	a->nightAttachmentsOn = !a->nightAttachmentsOn;
	a->attachedSoundId = 5;
	EXPECT_EQ( HashOf( *a ), before );
	a->ChangeTypeAndPlayer( BIG, 1, false );
	a->Kill();
	a->Remove();
	EXPECT_TRUE( a->IsReleased() );
	a->Remove(); // released: nothing
}

// One damage table: armour floor, multipliers of live unit attackers only, whole steps.
TEST_F( Damage, AmountTable ) {
	Unit *attacker = CreateUnit( SOLDIER, 1 );
	ASSERT_NE( attacker, nullptr );
	struct Case {
		const char *name;
		float		damage;
		uint32_t	ms;
		bool		unit;
		bool		releasedUnit;
		float		factor;
		float		removed;
	} cases[] = {
		{ "armour floor 1 per second", 5.0f, 100, false, false, 1.0f, 0.1f },
		{ "above armour", 30.0f, 1000, false, false, 1.0f, 20.0f },
		{ "live unit multiplier", 10.0f, 500, true, false, 2.0f, 5.0f },
		{ "stale unit: no multiplier", 10.0f, 500, true, true, 2.0f, 0.5f },
		{ "no time", 50.0f, 0, false, false, 1.0f, 0.0f },
	};
	for ( const Case &c : cases ) {
		Building *b = Create( HALL, 0, 1 );
		ASSERT_NE( b, nullptr );
		attacker->buildingDamageFactor = c.factor;
		Unit stale;
		stale.InitHandle( 7, OBJECT_KIND_UNIT );
		BaseObject *who = c.unit ? ( c.releasedUnit ? static_cast<BaseObject *>( &stale ) : attacker ) : nullptr;
		b->ApplyDamage( who, c.damage, c.ms, b->position, Q_Vector(), -1 );
		EXPECT_NEAR( 1000.0f - b->GetHitPoints(), c.removed, 1e-3f ) << c.name;
		b->Remove();
	}
}

// A building at 0 hit points takes nothing, yet alerts its owner and plays the impact.
TEST_F( Damage, HitAtZeroAlertsAndPlaysImpact ) {
	g_BuildingRules.constructionStartFraction = 0.0f;
	Building *b = Create( HALL, 0, 0 );
	ASSERT_NE( b, nullptr );
	ASSERT_EQ( b->GetHitPoints(), 0.0f );
	b->ApplyDamage( nullptr, 50.0f, 100, b->position, Q_Vector(), 1 );
	EXPECT_EQ( b->GetHitPoints(), 0.0f );
	EXPECT_EQ( b->GetState(), Building::STATE_UNDER_CONSTRUCTION );
	EXPECT_EQ( g_Log.alerts, std::vector<int32_t>{ 1 } );
	EXPECT_EQ( g_Log.sounds, std::vector<int32_t>{ 300 } );
	EXPECT_EQ( g_Log.effects, std::vector<int32_t>{ 301 } );

	// An ally's building raises kind 4; an enemy's none.
	g_PlayerManager.GetPlayer( 0 )->SetAllianceOn( 1 );
	g_PlayerManager.GetPlayer( 1 )->SetAllianceOn( 0 );
	Building *ally = Create( HALL, 1, 1 );
	g_Log.alerts.clear();
	ally->ApplyDamage( nullptr, 50.0f, 100, ally->position, Q_Vector(), -1 );
	EXPECT_EQ( g_Log.alerts, std::vector<int32_t>{ 4 } );
}

// 0.70 to 0.20 in one hit plays only the heavy-damage look; repairs play none.
TEST_F( Damage, OneHitTwoStatesPlaysHeavyOnly ) {
	Building *b = Create( HALL, 0, 1 );
	ASSERT_NE( b, nullptr );
	b->SetHitPoints( 700.0f );
	b->RefreshDamageState( true );
	ASSERT_EQ( b->GetDamageState(), 3 );
	g_Log.sounds.clear();
	g_Log.effects.clear();
	b->AddHitPoints( -500.0f, false );
	EXPECT_EQ( b->GetDamageState(), 1 );
	EXPECT_EQ( g_Log.sounds, std::vector<int32_t>{ 121 } );
	EXPECT_EQ( g_Log.effects, std::vector<int32_t>{ 120 } );
	g_Log.sounds.clear();
	b->AddHitPoints( 300.0f, false );
	EXPECT_EQ( b->GetDamageState(), 2 );
	EXPECT_TRUE( g_Log.sounds.empty() );
}

// Invulnerable and switched-off buildings ignore damage; the maximum rounds halves up.
TEST_F( Damage, RefusalsAndMaximum ) {
	Building *b = Create( HALL, 0, 1 );
	b->SetInvulnerable( true );
	b->AddHitPoints( -100.0f, false );
	EXPECT_FLOAT_EQ( b->GetHitPoints(), 1000.0f );
	b->SetInvulnerable( false );
	g_BuildingRules.buildingDamageEnabled = false;
	b->AddHitPoints( -100.0f, false );
	EXPECT_FLOAT_EQ( b->GetHitPoints(), 1000.0f );
	g_BuildingRules.buildingDamageEnabled = true;
	Building *small = Create( 9, 0, 1 );
	small->MultiplyHealthFactor( 1.5f ); // 4.5 + 0.5 -> 5
	EXPECT_FLOAT_EQ( small->GetMaxHealth(), 5.0f );
	small->MultiplyHealthFactor( 0.9f ); // 4.05 + 0.5 -> 4
	EXPECT_FLOAT_EQ( small->GetMaxHealth(), 4.0f );
}

// Destruction: capacity removed only for a complete building, every queue item refunded,
// the garrison released to the exit, and the lost building counted.
TEST_F( Damage, DestructionConsequences ) {
	Player	 *p = g_PlayerManager.GetPlayer( 0 );
	Building *tower = Create( TOWER, 0, 1 );
	Building *site = Create( TOWER, 0, 0 );
	ASSERT_TRUE( tower && site );
	p->SetPopulationCapacity( 50 );
	Unit *u = CreateUnit( SOLDIER, 0 );
	ASSERT_TRUE( tower->GarrisonUnit( u ) );
	g_Log.queueLength = 3;

	tower->ApplyDamage( nullptr, 1000000.0f, 1000, tower->position, Q_Vector(), -1 );
	EXPECT_TRUE( tower->IsDestroyed() );
	EXPECT_EQ( p->populationCapacity, 40u );
	EXPECT_EQ( g_Log.refunds, ( std::vector<uint32_t>{ 0, 1, 2 } ) );
	EXPECT_EQ( g_Log.queueClears, 1 );
	EXPECT_EQ( tower->GetGarrisonCount(), 0u );
	ASSERT_EQ( g_Log.exitMoves.size(), 1u );
	EXPECT_EQ( g_Log.exitMoves[0], u );
	EXPECT_EQ( p->statistics.buildingsLost, 1u );

	site->Kill();
	EXPECT_TRUE( site->IsDestroyed() );
	EXPECT_EQ( p->populationCapacity, 40u );
	EXPECT_EQ( p->statistics.buildingsLost, 1u ); // Kill counts nothing itself
}

// Fire destroys: the owner counts a lost building even when nobody fed the fire.
TEST_F( Damage, FireStatistics ) {
	Player	 *p0 = g_PlayerManager.GetPlayer( 0 );
	Player	 *p1 = g_PlayerManager.GetPlayer( 1 );
	Building *a = Create( HALL, 0, 1 );
	a->AddHitPoints( -5000.0f, true );
	EXPECT_EQ( p0->statistics.buildingsLost, 1u );
	EXPECT_EQ( p1->statistics.buildingsDestroyed, 0u );
	Building *b = Create( HALL, 0, 1 );
	b->SetFireValue( 10.0f, 1 );
	b->AddHitPoints( -5000.0f, true );
	EXPECT_EQ( p0->statistics.buildingsLost, 2u );
	EXPECT_EQ( p0->statistics.GetBuildingsLostTo( 1 ), 1u );
	EXPECT_EQ( p1->statistics.buildingsDestroyed, 1u );
}

// SetHealthPercent clamps; at 0 it destroys with the consequences (capacity, refunds, garrison),
// without statistics.
TEST_F( Damage, HealthPercent ) {
	struct Case {
		float percent;
		float hitPoints;
	} cases[] = { { 100.0f, 1000.0f }, { 150.0f, 1000.0f }, { 50.0f, 500.0f }, { 33.3f, 333.0f } };
	for ( const Case &c : cases ) {
		Building *b = Create( HALL, 0, 1 );
		b->SetHealthPercent( c.percent );
		EXPECT_NEAR( b->GetHitPoints(), c.hitPoints, 1e-2f ) << c.percent;
		b->Remove();
	}
	Player *p = g_PlayerManager.GetPlayer( 0 );
	p->SetPopulationCapacity( 50 );
	for ( float zero : { 0.0f, -5.0f } ) {
		Building *tower = Create( TOWER, 0, 1 );
		Unit	 *u = CreateUnit( SOLDIER, 0 );
		ASSERT_TRUE( tower->GarrisonUnit( u ) );
		g_Log.queueLength = 2;
		g_Log.refunds.clear();
		const uint32_t capacity = p->populationCapacity;
		tower->SetHealthPercent( zero );
		EXPECT_TRUE( tower->IsDestroyed() );
		EXPECT_EQ( p->populationCapacity, capacity - 10u );
		EXPECT_EQ( g_Log.refunds, ( std::vector<uint32_t>{ 0, 1 } ) );
		EXPECT_EQ( tower->GetGarrisonCount(), 0u );
		EXPECT_EQ( p->statistics.buildingsLost, 0u );
		// A second refresh of a destroyed building runs nothing again.
		tower->SetHealthPercent( 0.0f );
		EXPECT_EQ( p->populationCapacity, capacity - 10u );
	}
}

// Garrison rules in order: dead, type flag, forced entry, capacity, owner, unit type.
TEST_F( Garrison, Rules ) {
	Building *tower = Create( TOWER, 0, 1 );
	Building *hall = Create( HALL, 0, 1 );
	Building *zero = Create( NONE_SLOTS, 0, 1 );
	Building *unplaced = Create( TOWER, 0, -1 );
	Unit	 *units[6];
	for ( Unit *&u : units ) {
		u = CreateUnit( SOLDIER, 0 );
		ASSERT_NE( u, nullptr );
	}
	Unit *enemy = CreateUnit( SOLDIER, 1 );
	EXPECT_FALSE( hall->CanGarrison( units[0] ) );
	EXPECT_FALSE( zero->CanGarrison( units[0] ) );
	EXPECT_FALSE( unplaced->CanGarrison( units[0] ) );
	EXPECT_FALSE( tower->CanGarrison( enemy ) );
	g_Log.unitTypeGarrisons = false;
	EXPECT_FALSE( tower->CanGarrison( units[0] ) );
	g_Log.unitTypeGarrisons = true;
	for ( int32_t i = 0; i < 5; i++ ) {
		EXPECT_TRUE( tower->GarrisonUnit( units[i] ) ) << i;
		EXPECT_EQ( g_Log.limboMode[units[i]], Building::LIMBO_GARRISON );
	}
	EXPECT_FALSE( tower->GarrisonUnit( units[5] ) );
	// Forced entry passes capacity and owner.
	g_Log.forced.push_back( enemy );
	EXPECT_TRUE( tower->GarrisonUnit( enemy ) );
	EXPECT_EQ( tower->GetGarrisonCount(), 6u );
	EXPECT_EQ( tower->GetGarrisonIndex( enemy ), 5 );
	EXPECT_EQ( tower->GetGarrisonedUnit( 6 ), nullptr );

	// Release to the exit: the door's ray meets the footprint's edge (radius 0).
	tower->ReleaseUnit( units[2] );
	ASSERT_EQ( g_Log.exitPoints.size(), 1u );
	EXPECT_NEAR( g_Log.exitPoints[0].x, 50.0f, 1e-4f );
	EXPECT_NEAR( g_Log.exitPoints[0].y, 47.0f, 1e-4f );
	EXPECT_EQ( g_Log.limboMode[units[2]], 0 );
	tower->ReleaseGarrisonedUnit( 40 ); // past the end: nothing
	EXPECT_EQ( tower->GetGarrisonCount(), 5u );
	tower->Remove();
	EXPECT_EQ( g_Log.exitPoints.size(), 6u );
}

// Exit positions: out by r x 1.2 and kept 0.01 inside the map.
TEST_F( Garrison, ExitPosition ) {
	Building *b = Create( HALL, 0, 1 );
	Q_Vector  out;
	b->GetExitPosition( out, 2.0f );
	EXPECT_NEAR( out.x, 50.0f, 1e-4f );
	EXPECT_NEAR( out.y, 50.0f - 3.0f - 2.4f, 1e-4f );
	Building *edge = Create( HALL, 0, 1, 50.0f, 1.0f );
	edge->GetExitPosition( out, 2.0f );
	EXPECT_FLOAT_EQ( out.y, 0.01f );
	Q_Vector door;
	edge->GetDoorPosition( door );
	EXPECT_NEAR( door.y, 0.0f, 1e-5f );
}

// A worker with load 10 at rate 3 works 3 whole seconds and leaves at the first step after.
TEST_F( Garrison, WorkersLeaveAfterWholeSeconds ) {
	Building *mine = Create( MINE, 0, 1 );
	Object	  object;
	mine->linkedObject = &object;
	object.SetContainedResource( 100.0f );
	Unit *u = CreateUnit( WORKER, 0 );
	g_Log.orderType[u] = 14;
	g_Log.harvestLoad = 10.0f;
	g_Log.harvestRate = 3.0f;
	mine->TakeWorkerInside( u );
	EXPECT_EQ( g_Log.limboMode[u], Building::LIMBO_WORKING );
	const uint32_t t0 = g_Log.limboTime[u];
	mine->UpdateWorkersInside( t0 + 3000 );
	EXPECT_TRUE( mine->IsWorkerInside( u ) );
	mine->UpdateWorkersInside( t0 + 3001 );
	EXPECT_FALSE( mine->IsWorkerInside( u ) );
	EXPECT_FLOAT_EQ( u->carriedOre, 12.0f );
	EXPECT_FLOAT_EQ( object.GetContainedResource(), 88.0f );

	// A worker whose order changed leaves at once without a load.
	Unit *idle = CreateUnit( WORKER, 0 );
	mine->TakeWorkerInside( idle );
	mine->UpdateWorkersInside( t0 + 1 );
	EXPECT_FALSE( mine->IsWorkerInside( idle ) );
	EXPECT_FLOAT_EQ( idle->carriedOre, 0.0f );
	mine->linkedObject = nullptr;
}

// Takes: a remainder below 1.0 empties the object; depleted wins over running low.
TEST_F( Garrison, TakesAndNotices ) {
	struct Case {
		float	contained;
		int32_t order;
		float	carried;
		float	left;
		int32_t notices; // -1 none, 1 depleted, 0 running low
	} cases[] = {
		{ 12.5f, 14, 12.0f, 0.0f, 1 },
		{ 112.0f, 13, 12.0f, 100.0f, 0 },
		{ 500.0f, 13, 12.0f, 488.0f, -1 },
		{ 0.0f, 14, 0.0f, 0.0f, -1 },
	};
	Building *mine = Create( MINE, 0, 1 );
	Object	  object;
	mine->linkedObject = &object;
	g_Log.harvestLoad = 1.0f;
	g_Log.harvestRate = 1.0f;
	for ( const Case &c : cases ) {
		object.SetContainedResource( c.contained );
		Unit *u = CreateUnit( WORKER, 0 );
		g_Log.orderType[u] = c.order;
		g_Log.notices.clear();
		mine->TakeWorkerInside( u );
		mine->UpdateWorkersInside( g_Log.limboTime[u] + 1001 );
		EXPECT_FALSE( mine->IsWorkerInside( u ) );
		EXPECT_FLOAT_EQ( c.order == 14 ? u->carriedOre : u->carriedFood, c.carried ) << c.contained;
		EXPECT_FLOAT_EQ( object.GetContainedResource(), c.left ) << c.contained;
		if ( c.notices == -1 ) {
			EXPECT_TRUE( g_Log.notices.empty() ) << c.contained;
		} else {
			ASSERT_EQ( g_Log.notices.size(), 1u ) << c.contained;
			EXPECT_EQ( g_Log.notices[0], c.notices == 1 ) << c.contained;
		}
	}
	mine->linkedObject = nullptr;
}

// A rate of 0 or less lets the worker leave at the next step; a huge quotient stays clamped.
TEST_F( Garrison, WorkTimeConversionIsClamped ) {
	struct Case {
		float	 load;
		float	 rate;
		uint32_t after;
		bool	 stays;
	} cases[] = {
		{ 10.0f, 0.0f, 1, false },
		{ 10.0f, -2.0f, 1, false },
		{ 1e30f, 1e-30f, 3000000000u, true },
		{ NAN, 1.0f, 1, false },
	};
	Building *mine = Create( MINE, 0, 1 );
	Object	  object;
	object.SetContainedResource( 1000.0f );
	mine->linkedObject = &object;
	for ( const Case &c : cases ) {
		g_Log.harvestLoad = c.load;
		g_Log.harvestRate = c.rate;
		Unit *u = CreateUnit( WORKER, 0 );
		g_Log.orderType[u] = 13;
		mine->TakeWorkerInside( u );
		mine->UpdateWorkersInside( g_Log.limboTime[u] + c.after );
		EXPECT_EQ( mine->IsWorkerInside( u ), c.stays ) << c.load << " / " << c.rate;
		mine->ReleaseWorkerInside( u );
	}
	mine->linkedObject = nullptr;
}

// Attackers: once each, never 0; pruning keeps only units attacking this building.
TEST_F( Garrison, Attackers ) {
	Building *b = Create( HALL, 0, 1 );
	Unit	 *a = CreateUnit( SOLDIER, 1 );
	Unit	 *c = CreateUnit( SOLDIER, 1 );
	b->AddMeleeAttacker( a->GetHandleWord() );
	b->AddMeleeAttacker( a->GetHandleWord() );
	b->AddMeleeAttacker( 0 );
	b->AddRangedAttacker( c->GetHandleWord() );
	b->AddRangedAttacker( 0x00ABCDEFu ); // resolves to no unit
	EXPECT_EQ( b->GetMeleeAttackerCount(), 1u );
	EXPECT_EQ( b->GetFirstMeleeAttacker(), static_cast<int32_t>( a->GetHandleWord() ) );
	EXPECT_EQ( b->GetNextMeleeAttacker(), -1 );
	g_Log.attacking[a] = b->GetHandleWord();
	g_Log.attacking[c] = 12345u; // another building
	b->PruneAttackers();
	EXPECT_EQ( b->GetMeleeAttackerCount(), 1u );
	EXPECT_EQ( b->GetRangedAttackerCount(), 0u );
	g_OrderBuildings->RemoveMeleeAttacker( b, a->GetHandleWord() );
	EXPECT_EQ( b->GetMeleeAttackerCount(), 0u );
}

// A garrisoned unit outside limbo 1 is a broken invariant.
TEST_F( Garrison, UnknownLimboUnitIsFatal ) {
	Building *tower = Create( TOWER, 0, 1 );
	Unit	 *u = CreateUnit( SOLDIER, 0 );
	ASSERT_TRUE( tower->GarrisonUnit( u ) );
	tower->UpdateGarrisonedUnitsVisual( 0 );
	g_Log.limboMode[u] = 2;
	EXPECT_EXIT( tower->UpdateGarrisonedUnitsVisual( 0 ), ::testing::ExitedWithCode( 1 ), "UNKNOWN LIMBO UNIT IN BUILDING!" );
	g_Log.limboMode[u] = 1;
}

// Slots lie where rays at equal steps from -y meet the footprint box; counts capped at 16.
TEST_F( WorkSlots, LayoutAndCounts ) {
	Building *mine = Create( MINE, 0, 1 );
	ASSERT_EQ( mine->GetWorkSlotCount(), 4 );
	const float expected[4][2] = { { 0.0f, -3.0f }, { 2.0f, 0.0f }, { 0.0f, 3.0f }, { -2.0f, 0.0f } };
	for ( int32_t i = 0; i < 4; i++ ) {
		const Q_Vector p = mine->GetWorkSlotRelativePosition( i );
		EXPECT_NEAR( p.x, expected[i][0], 1e-4f ) << i;
		EXPECT_NEAR( p.y, expected[i][1], 1e-4f ) << i;
	}
	EXPECT_EQ( Create( MANY, 0, 1 )->GetWorkSlotCount(), 16 );
	Building *none = Create( NONE_SLOTS, 0, 1 );
	EXPECT_EQ( none->GetWorkSlotCount(), 0 );
	EXPECT_TRUE( none->AreAllWorkSlotsOccupied() );

	// A quarter turn moves the slots with the building.
	Q_Quaternion q;
	q.SetAxisAngle( 0.0f, 0.0f, 1.0f, 1.5707964f );
	mine->SetOrientation( q );
	const Q_Vector world = mine->GetWorkSlotPosition( 0 );
	EXPECT_NEAR( world.x, 53.0f, 1e-3f );
	EXPECT_NEAR( world.y, 50.0f, 1e-3f );
}

// Nearest slot: the first wins ties, occupied ones are skipped when asked, none gives 16.
TEST_F( WorkSlots, NearestAndOccupants ) {
	Building *mine = Create( MINE, 0, 1 );
	Unit	 *u = CreateUnit( WORKER, 0 );
	int32_t	  index = -1;
	float	  d = 0.0f;
	// The centre is as far from slots 1 and 3 (x) as their box edge allows; 0 and 2 are further.
	ASSERT_TRUE( mine->FindNearestWorkSlot( Q_Vector( 50.0f, 50.0f, 0.0f ), index, d, false ) );
	EXPECT_EQ( index, 1 );
	EXPECT_FLOAT_EQ( d, 4.0f );
	mine->SetWorkSlotOccupant( 1, u );
	ASSERT_TRUE( mine->FindNearestWorkSlot( Q_Vector( 50.0f, 50.0f, 0.0f ), index, d, true ) );
	EXPECT_EQ( index, 3 );
	for ( int32_t i = 0; i < 4; i++ ) {
		mine->SetWorkSlotOccupant( i, u );
	}
	EXPECT_TRUE( mine->AreAllWorkSlotsOccupied() );
	EXPECT_FALSE( mine->FindNearestWorkSlot( Q_Vector(), index, d, true ) );
	EXPECT_EQ( index, 16 );
	EXPECT_EQ( d, FLT_MAX );
	EXPECT_EQ( mine->FindWorkSlotOfUnit( u ), 0 );
	EXPECT_EQ( mine->FindWorkSlotOfUnit( nullptr ), -1 );
	// Refreshing keeps occupants; morph clears them.
	mine->RefreshWorkSlots();
	EXPECT_EQ( mine->GetWorkSlotOccupant( 2 ), u );
	g_OrderBuildings->ReleaseWorkSlots( mine, u );
	EXPECT_EQ( mine->FindWorkSlotOfUnit( u ), -1 );
}

// Health factor 1.5: 400/400 -> 600/600 -> 400/400, and 200/400 -> 400/600 -> 266.67/400.
TEST_F( Techniques, HealthNumbers ) {
	struct Case {
		float start;
		float applied;
		float removed;
	} cases[] = { { 400.0f, 600.0f, 400.0f }, { 200.0f, 400.0f, 266.6667f } };
	for ( const Case &c : cases ) {
		Building *b = Create( TOWER, 0, 1 );
		b->SetHitPoints( c.start );
		ASSERT_TRUE( b->ApplyTechnique( 1 ) );
		EXPECT_FLOAT_EQ( b->GetMaxHealth(), 600.0f );
		EXPECT_NEAR( b->GetHitPoints(), c.applied, 1e-3f );
		EXPECT_FALSE( b->ApplyTechnique( 1 ) );
		ASSERT_TRUE( b->RemoveTechnique( 1 ) );
		EXPECT_FALSE( b->RemoveTechnique( 1 ) );
		EXPECT_FLOAT_EQ( b->GetMaxHealth(), 400.0f );
		EXPECT_NEAR( b->GetHitPoints(), c.removed, 1e-3f );
		b->Remove();
	}
}

// A replacing technique removes the older one's factors first; chains decide superseding.
TEST_F( Techniques, ReplacementAndSuperseding ) {
	Building *b = Create( TOWER, 0, 1 );
	EXPECT_FALSE( b->ApplyTechnique( -1 ) );
	ASSERT_TRUE( b->ApplyTechnique( 1 ) );
	ASSERT_TRUE( b->ApplyTechnique( 2 ) );
	EXPECT_FALSE( b->HasTechnique( 1 ) );
	EXPECT_FLOAT_EQ( b->GetHealthFactor(), 2.0f );
	EXPECT_FLOAT_EQ( b->GetMaxHealth(), 800.0f );
	EXPECT_TRUE( b->HasSupersedingTechnique( 1 ) );
	EXPECT_FALSE( b->HasSupersedingTechnique( 3 ) );
	Building *c = Create( TOWER, 0, 1 );
	c->ApplyTechnique( 1 );
	EXPECT_FALSE( c->HasSupersedingTechnique( 3 ) ); // 3 follows 1
	EXPECT_EQ( c->GetFirstTechnique(), 1 );
	EXPECT_EQ( c->GetNextTechnique(), -1 );
}

// A sight technique sets the footprint radius to the sight radius at once, in any state.
TEST_F( Techniques, SightAndWeapon ) {
	Building *site = Create( TOWER, 0, 0 );
	ASSERT_TRUE( site->ApplyTechnique( 4 ) );
	EXPECT_FLOAT_EQ( site->radius, 40.0f );
	EXPECT_EQ( site->GetWeaponOverride(), 3 );
	site->RemoveTechnique( 4 );
	EXPECT_FLOAT_EQ( site->radius, 20.0f );
	EXPECT_EQ( site->GetWeaponOverride(), -1 );
}

// Model: bounds, ground cube when missing, door bone, strict picking and the footprint proxy.
TEST_F( Model, BoundsGroundBoxAndPicking ) {
	Building *plain = Create( HALL, 0, 1 );
	EXPECT_FLOAT_EQ( plain->GetModelHalfHeight(), 2.0f );
	EXPECT_EQ( plain->GetDoorBone(), 1 );
	EXPECT_FLOAT_EQ( plain->extents.y, 3.0f );
	EXPECT_FLOAT_EQ( plain->cullingExtents.x, 2.5f );
	Q_OrientedBox g;
	ASSERT_EQ( plain->GetAttachmentPointCount( Building::POINT_GROUND ), 1u );
	ASSERT_TRUE( plain->GetAttachmentPointTransform( Building::POINT_GROUND, 0, g ) );
	EXPECT_FLOAT_EQ( g.extents.x, 1.0f ); // the model's own kept
	Building *noGround = Create( 8, 0, 1 );
	ASSERT_EQ( noGround->GetAttachmentPointCount( Building::POINT_GROUND ), 1u );
	ASSERT_TRUE( noGround->GetAttachmentPointTransform( Building::POINT_GROUND, 0, g ) );
	EXPECT_FLOAT_EQ( g.extents.x, 3.5f );
	EXPECT_FLOAT_EQ( g.extents.z, 3.5f );

	Q_Vector flagged;
	ASSERT_TRUE( plain->GetBonePositionByFlag( 0x40u, flagged ) );
	EXPECT_FLOAT_EQ( flagged.x, 51.0f );
	EXPECT_FALSE( plain->GetBonePositionByFlag( 0x8000u, flagged ) );

	const Q_Ray down( Q_Vector( 50.0f, 50.0f, 20.0f ), Q_Vector( 0.0f, 0.0f, -1.0f ) );
	const Q_Ray miss( Q_Vector( 80.0f, 50.0f, 20.0f ), Q_Vector( 0.0f, 0.0f, -1.0f ) );
	Building   *noCollision = Create( 7, 0, 1, 20.0f, 20.0f );
	const Q_Ray downThere( Q_Vector( 20.0f, 20.0f, 20.0f ), Q_Vector( 0.0f, 0.0f, -1.0f ) );
	EXPECT_TRUE( plain->HitTestRay( down, true ) );
	EXPECT_FALSE( plain->HitTestRay( miss, false ) );
	EXPECT_TRUE( noCollision->HitTestRay( downThere, false ) );
	EXPECT_FALSE( noCollision->HitTestRay( downThere, true ) );

	// The footprint rectangle is the box grown by 0.1 x sqrt 2.
	EXPECT_NEAR( plain->GetFootprintProxy().extents.x, 2.0f + 0.14142135f, 1e-4f );
	EXPECT_NEAR( plain->GetFootprintProxy().extents.y, 3.0f + 0.14142135f, 1e-4f );
	EXPECT_EQ( g_OrderBuildings->GetBuildingAt( 51.5f, 52.5f ), plain );
	EXPECT_EQ( g_OrderBuildings->GetBuildingAt( 53.0f, 50.0f ), nullptr );
}

// A model service that cannot load the model is fatal with the resource id.
TEST_F( Model, FailedModelIsFatal ) {
	g_Log.failModel = true;
	EXPECT_EXIT( Create( HALL, 0, 1 ), ::testing::ExitedWithCode( 1 ), "Model initialization failed, resource ID: 10" );
	g_Log.failModel = false;
}

// The same attached sound keeps playing; another replaces it.
TEST_F( Model, AttachedSound ) {
	Building   *b = Create( HALL, 0, 1 );
	static bool playing = true;
	g_BuildingServices.isSoundPlaying = []( uint32_t ) { return playing; };
	static std::vector<uint32_t> stopped;
	stopped.clear();
	g_BuildingServices.stopSound = []( uint32_t s, float ) { stopped.push_back( s ); };
	b->PlayAttachedSound( 7, 0.5f );
	const uint32_t first = b->GetAttachedSound();
	b->PlayAttachedSound( 7, 0.5f );
	EXPECT_EQ( b->GetAttachedSound(), first );
	b->PlayAttachedSound( 8, 0.5f );
	EXPECT_EQ( stopped, std::vector<uint32_t>{ first } );
	EXPECT_EQ( b->GetAttachedSoundId(), 8 );
	playing = false;
	b->ForgetFinishedSound();
	EXPECT_EQ( b->GetAttachedSoundId(), -1 );
	playing = true;
}

namespace {

// Map objects and the spatial indexes set up, for the linked object and the index filings.
class LinkedObjects : public BuildingFixture {
protected:
	static constexpr int32_t ORE = 22;

	void SetUp() override {
		BuildingFixture::SetUp();
		ASSERT_TRUE( SetUpSpatialIndexes( 100.0f, 100.0f ) );
		g_ObjectHandlePools.Init();
		ASSERT_TRUE( g_ObjectManager.Init() );
		ObjectTypeValues ore = MakeObjectTypeValues();
		ore.proximityCategory = 0;
		DefineObjectType( ORE, &ore );
		DefineObjectType( ORE + 1, &ore );
	}
	void TearDown() override {
		g_BuildingManager.Kill();
		g_ObjectManager.Kill();
		ReleaseSpatialIndexes();
		ClearObjectTypes();
		g_ObjectHandlePools.Kill();
		BuildingFixture::TearDown();
	}
};

} // namespace

// The mine links the object of its type standing exactly at its position, both ways until removal;
// one 0.5 off, or of another type, is not linked.
TEST_F( LinkedObjects, MineOverItsObject ) {
	static Building *link = nullptr;
	g_BuildingServices.setObjectBuilding = []( Object *, Building *b ) { link = b; };
	Object *exact = g_ObjectManager.CreateObject( ORE, 9, Q_Vector( 30.0f, 30.0f, 0.0f ), Q_Quaternion() );
	Object *off = g_ObjectManager.CreateObject( ORE, 9, Q_Vector( 60.5f, 60.0f, 0.0f ), Q_Quaternion() );
	Object *other = g_ObjectManager.CreateObject( ORE + 1, 9, Q_Vector( 80.0f, 80.0f, 0.0f ), Q_Quaternion() );
	ASSERT_TRUE( exact && off && other );
	ASSERT_EQ( g_ObjectProximityIndexes[0].GetUsedSlots(), 3u );
	for ( Object *o : { exact, off, other } ) { // a size, as a model would give
		o->extents = Q_Vector( 1.0f, 1.0f, 1.0f );
		g_ObjectProximityIndexes[0].Update( o );
	}
	Building *mine = Create( MINE, 0, 1, 30.0f, 30.0f );
	EXPECT_EQ( mine->GetLinkedObject(), exact );
	EXPECT_EQ( link, mine );
	EXPECT_EQ( g_OrderBuildings->GetObjectUnder( mine ), exact->GetHandleWord() );
	EXPECT_EQ( Create( MINE, 0, 1, 60.0f, 60.0f )->GetLinkedObject(), nullptr );
	EXPECT_EQ( Create( MINE, 0, 1, 80.0f, 80.0f )->GetLinkedObject(), nullptr );

	// The building is filed in the culler, the building index and, by its footprint, the footprint index.
	EXPECT_TRUE( mine->IsInCullingGrid() );
	EXPECT_TRUE( mine->HasProximityEntry() );
	EXPECT_TRUE( mine->GetFootprintProxy().HasProximityEntry() );
	EXPECT_EQ( g_BuildingProximityIndex.GetUsedSlots(), 3u );
	mine->Remove();
	EXPECT_EQ( link, nullptr );
	EXPECT_FALSE( mine->IsInCullingGrid() );
	EXPECT_EQ( g_BuildingProximityIndex.GetUsedSlots(), 2u );
	EXPECT_EQ( g_BuildingObstacleProximityIndex.GetUsedSlots(), 2u );
}

// The orders' building entries: a type's costs from its row, and a live building of a type standing at a
// site's x and y; a destroyed one no longer counts.
TEST_F( Lifecycle, SupportEntriesAnswerCostsAndALiveBuildingAtASite ) {
	buildingTypes[HALL].field20 = 60;
	buildingTypes[HALL].field21 = 40;
	buildingTypes[HALL].field22 = -1;
	const SupportOrderServices &s = g_SupportOrderServices;
	ASSERT_NE( s.getBuildingCosts, nullptr );
	uint32_t food = 0, ore = 0, power = 9;
	ASSERT_TRUE( s.getBuildingCosts( HALL, food, ore, power ) );
	EXPECT_EQ( 60u, food );
	EXPECT_EQ( 40u, ore );
	EXPECT_EQ( 0u, power ) << "a negative cost charges nothing";
	EXPECT_FALSE( s.getBuildingCosts( 42, food, ore, power ) );
	Building *b = Create( HALL, 0, 1, 30.0f, 40.0f );
	ASSERT_NE( b, nullptr );
	EXPECT_TRUE( s.isBuildingOfTypeAt( HALL, Q_Vector( 30.005f, 40.0f, 7.0f ) ) );
	EXPECT_FALSE( s.isBuildingOfTypeAt( HALL, Q_Vector( 30.02f, 40.0f, 0.0f ) ) );
	EXPECT_FALSE( s.isBuildingOfTypeAt( TOWER, Q_Vector( 30.0f, 40.0f, 0.0f ) ) );
	b->ApplyDamage( nullptr, 1000000.0f, 1000, b->position, Q_Vector(), -1 );
	ASSERT_TRUE( b->IsDestroyed() );
	EXPECT_FALSE( s.isBuildingOfTypeAt( HALL, Q_Vector( 30.0f, 40.0f, 0.0f ) ) );
}
