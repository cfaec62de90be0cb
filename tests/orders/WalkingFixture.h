#ifndef TESTS_ORDERS_WALKINGFIXTURE_H
#define TESTS_ORDERS_WALKINGFIXTURE_H

// Real units with the orders behind them on a flat 64 x 64 map with one walled obstacle (a block of
// unwalkable cells at x 30..33, y 16..47) and one building (a 6 x 6 footprint centred at 50, 50). Units walk
// 2 a second; the rules' guard radius is 8; soldiers carry a sword reaching 0 to 1 (a reach band of [1, 2]
// between two soldiers of radius 0.5). Weapon 1 of the table is a bow reaching 0 to 8, carried by whoever is
// given it. Players 0 and 1 are enemies, 0 and 2 allies.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "database/RulesRecords.h"
#include "orders/OrderBuildingInterface.h"
#include "orders/OrderPool.h"
#include "orders/UnitOrderAdapter.h"
#include "orders/UnitState.h"
#include "orders/WalkSupport.h"
#include "tests/units/MovementFixture.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"

class WalkingFixture : public MovementFixture {
protected:
	static constexpr float	 GUARD_RADIUS = 8.0f;
	static constexpr int32_t ENEMY = 1;

	static constexpr int32_t BOW = 1;

	GameConstantsRecord rules{};
	WeaponTypeRecord	weaponTable[2]{};
	WeaponTypeRecord   &sword = weaponTable[0];
	WeaponTypeRecord   &bow = weaponTable[BOW];
	DatabaseRecord	   *savedRules = nullptr;
	uint32_t			savedRulesLength = 0;
	DatabaseRecord	   *savedWeapons = nullptr;
	uint32_t			savedWeaponsLength = 0;

	HeightGridForm Grid() override {
		HeightGridForm grid = PathingWorld::Flat( 64, 64, 1.0f );
		for ( uint32_t y = 16; y < 48; y++ ) {
			for ( uint32_t x = 30; x < 34; x++ ) {
				PathingWorld::Block( grid, x, y );
			}
		}
		return grid;
	}

	void SetUp() override {
		ASSERT_NO_FATAL_FAILURE( MovementFixture::SetUp() );
		for ( UnitTypeRecord &t : types ) {
			t.field44 = -1; // no fixture: every type may be targeted
		}
		types[SOLDIER].field50 = 0;
		sword.present = 1;
		sword.field20 = 0.0f;
		sword.field21 = 1.0f;
		bow = sword;
		bow.field21 = 8.0f;
		savedWeapons = g_DatabaseTables[29];
		savedWeaponsLength = g_DatabaseTableLengths[29];
		g_DatabaseTables[29] = weaponTable;
		g_DatabaseTableLengths[29] = 2;
		rules.present = 1;
		rules.field23 = GUARD_RADIUS;
		savedRules = g_DatabaseTables[31];
		savedRulesLength = g_DatabaseTableLengths[31];
		g_DatabaseTables[31] = &rules;
		g_DatabaseTableLengths[31] = 1;
		ASSERT_TRUE( g_OrderPool.Create() );
		ASSERT_TRUE( g_SuborderPool.CreateSuborders() );
		ResetUnitOrderHandlers();
		ResetUnitSuborderHandlers();
		InstallUnitOrderAdapter();
		AddBuilding( Q_Vector( 50.0f, 50.0f, 0.0f ), 3.0f, 3.0f );
		g_GameOptions.gameType = 3;
		for ( int32_t s : { 0, 1, 2 } ) {
			g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_HUMAN;
			g_GameSetup.slots[s].takingPart = 1;
			g_GameSetup.slots[s].team = s;
		}
		g_PlayerManager.Kill();
		ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
		for ( int32_t a : { 0, 1, 2 } ) {
			for ( int32_t b : { 0, 1, 2 } ) {
				g_PlayerManager.GetPlayer( a )->SetNeutralOff( b );
			}
		}
		if ( g_PlayerManager.GetListedCount() == 0 ) {
			for ( int32_t a : { 0, 1, 2 } ) {
				g_PlayerManager.AddToPlayerList( a );
			}
		}
		g_PlayerManager.GetPlayer( 0 )->SetAllianceOn( 2 );
		g_PlayerManager.GetPlayer( 2 )->SetAllianceOn( 0 );
		ASSERT_TRUE( g_PlayerManager.AreEnemies( 0, 1 ) );
	}

	void TearDown() override {
		MovementFixture::TearDown();
		EXPECT_EQ( g_OrderPool.GetFreeCount(), static_cast<uint32_t>( ORDER_POOL_SIZE ) );
		EXPECT_EQ( g_SuborderPool.GetFreeCount(), static_cast<uint32_t>( ORDER_POOL_SIZE ) );
		UninstallUnitOrderAdapter();
		ResetAllUnitStates();
		ResetUnitOrderHandlers();
		ResetUnitSuborderHandlers();
		g_OrderPool.Destroy();
		g_SuborderPool.DestroySuborders();
		g_DatabaseTables[31] = savedRules;
		g_DatabaseTableLengths[31] = savedRulesLength;
		g_DatabaseTables[29] = savedWeapons;
		g_DatabaseTableLengths[29] = savedWeaponsLength;
		g_OrderBuildings = nullptr;
		g_PlayerManager.Kill();
		g_GameSetup.ResetSlots();
		g_GameOptions.gameType = 0;
	}

	// A soldier of player (radius 0.5) standing at x, y.
	Unit *At( float x, float y, int32_t player = 0 ) {
		Unit *u = Create( SOLDIER, player, x, y );
		if ( u != nullptr ) {
			u->collisionRadius = 0.5f;
		}
		return u;
	}

	// One simulation step of every unit.
	void Run( int32_t steps = 1 ) {
		for ( int32_t i = 0; i < steps; i++ ) {
			Step();
			g_UnitManager.UpdateUnits( g_GameClock.GetGameTime() );
		}
	}

	// Steps until done holds (true) or the limit passes (false).
	bool RunUntil( const std::function<bool()> &done, int32_t limit ) {
		for ( int32_t i = 0; i < limit; i++ ) {
			if ( done() ) {
				return true;
			}
			Run();
		}
		return done();
	}

	static UnitState		   *State( const Unit *u ) { return GetUnitState( u ); }
	static int32_t				OrderType( const Unit *u ) { return State( u )->GetCurrentOrderType(); }
	static int32_t				SuborderType( const Unit *u ) { return State( u )->GetCurrentSuborderType(); }
	static uint32_t				Handle( const Unit *u ) { return u->GetObjectHandle().word; }
	static std::vector<int32_t> Orders( const Unit *u ) {
		std::vector<int32_t> types;
		for ( auto *n = State( u )->orders.GetHeadNode(); n != nullptr; n = n->next ) {
			types.push_back( n->data->type );
		}
		return types;
	}
	static std::vector<int32_t> Suborders( const Unit *u ) {
		std::vector<int32_t> types;
		for ( auto *n = State( u )->suborders.GetHeadNode(); n != nullptr; n = n->next ) {
			types.push_back( n->data->type );
		}
		return types;
	}
};

#endif
