#pragma once

// Units and buildings as the obstacle clusters see them: obstacle proxies filed in the two obstacle indexes by
// slot, owners, links and the dead flag, behind the dynamic obstacle services, over a pathing world.

#include <gtest/gtest.h>

#include "PathingFixture.h"
#include "app/ObjectHandle.h"
#include "base/Q_SinTable.h"
#include "pathing/DetourBuilder.h"
#include "pathing/DynamicObstacleManager.h"
#include "pathing/PlacementQueries.h"
#include "world/BaseObject.h"
#include "world/SpatialIndexes.h"

struct FakeObstacle {
	PositionProxy	 proxy;
	Q_OrientedBox	 footprint;
	ObstacleCluster *cluster = nullptr;
	int32_t			 player = 0;
	bool			 dead = false;
	bool			 live = false;
	uint32_t		 handle = 0;
};

inline FakeObstacle s_FakeUnits[64];
inline FakeObstacle s_FakeBuildings[16];
// players are enemies unless both are in the same half of 0-9
inline bool			FakeEnemies( int32_t a, int32_t b ) {
			return ( a < 5 ) != ( b < 5 );
}

inline FakeObstacle *FindFake( uint32_t handle ) {
	const ObjectHandle h( handle );
	const uint32_t	   slot = h.GetSlot();
	if ( h.GetKind() == OBJECT_KIND_UNIT && slot < 64 && s_FakeUnits[slot].live && s_FakeUnits[slot].handle == handle ) {
		return &s_FakeUnits[slot];
	}
	if ( h.GetKind() == OBJECT_KIND_BUILDING && slot < 16 && s_FakeBuildings[slot].live &&
		 s_FakeBuildings[slot].handle == handle ) {
		return &s_FakeBuildings[slot];
	}
	return nullptr;
}

class ClusterTest : public PathingTest {
protected:
	// 64 x 64 open cells of 1 with a wall at x = 40, y 0 to 40.
	virtual HeightGridForm Grid() {
		HeightGridForm grid = PathingWorld::Flat( 64, 64, 1.0f );
		for ( uint32_t y = 0; y < 40; y++ ) {
			PathingWorld::Block( grid, 40, y );
		}
		return grid;
	}
	virtual PathingSettings Settings() { return PathingSettings(); }

	void SetUp() override {
		PathingTest::SetUp();
		BuildSinCosTables();
		const HeightGridForm grid = Grid();
		ASSERT_TRUE( StartGame( grid, Settings() ) );
		const float size = static_cast<float>( grid.columns ) * grid.cellSize;
		ASSERT_TRUE( SetUpSpatialIndexes( size, size ) );
		InitPlacementQueries();
		for ( FakeObstacle &o : s_FakeUnits ) {
			o = FakeObstacle();
		}
		for ( FakeObstacle &o : s_FakeBuildings ) {
			o = FakeObstacle();
		}
		ASSERT_TRUE( g_DynamicObstacleManager.Init() );
		DynamicObstacleServices &s = g_DynamicObstacleServices;
		s.getUnitAt = []( uint32_t slot, uint32_t &h ) {
			if ( slot >= 64 || !s_FakeUnits[slot].live ) {
				return false;
			}
			h = s_FakeUnits[slot].handle;
			return true;
		};
		s.getBuildingAt = []( uint32_t slot, uint32_t &h ) {
			if ( slot >= 16 || !s_FakeBuildings[slot].live ) {
				return false;
			}
			h = s_FakeBuildings[slot].handle;
			return true;
		};
		s.getOwner = []( uint32_t h, ObstacleOwner &out ) {
			FakeObstacle *o = FindFake( h );
			if ( o == nullptr ) {
				return false;
			}
			out = ObstacleOwner();
			out.proxy = &o->proxy;
			out.position = o->proxy.position;
			out.footprint = o->footprint;
			out.cluster = o->cluster;
			out.player = o->player;
			out.deadOrIncapacitated = o->dead;
			return true;
		};
		s.setClusterLink = []( uint32_t h, ObstacleCluster *c ) {
			if ( FakeObstacle *o = FindFake( h ) ) {
				o->cluster = c;
			}
		};
		s.removeObstacleProxy = []( uint32_t h ) {
			if ( FakeObstacle *o = FindFake( h ) ) {
				g_UnitObstacleProximityIndex.Remove( &o->proxy );
			}
		};
		s.areEnemies = FakeEnemies;
	}
	void TearDown() override {
		g_DynamicObstacleManager.Kill();
		g_DynamicObstacleServices = DynamicObstacleServices();
		ShutdownPlacementQueries();
		ReleaseSpatialIndexes();
		PathingTest::TearDown();
	}

	// A unit's obstacle proxy at (x, y) with half extent e, filed; it has no cluster yet.
	uint32_t FileUnit( uint32_t slot, float x, float y, float e, int32_t player = 0, float ey = -1.0f ) {
		FakeObstacle &o = s_FakeUnits[slot];
		o.live = true;
		o.player = player;
		o.handle = ObjectHandle::Make( slot, OBJECT_KIND_UNIT ).word;
		o.proxy.position = Q_Vector( x, y, 0.0f );
		o.proxy.extents.Set( e, ey > 0.0f ? ey : e, e );
		EXPECT_TRUE( g_UnitObstacleProximityIndex.Insert( &o.proxy, slot ) );
		return o.handle;
	}
	// A unit that starts to fight there: filed and joined.
	uint32_t Join( uint32_t slot, float x, float y, float e = 1.0f, int32_t player = 0 ) {
		const uint32_t h = FileUnit( slot, x, y, e, player );
		EXPECT_NE( nullptr, g_DynamicObstacleManager.JoinUnit( h ) );
		return h;
	}
	// A placed building with a square footprint of half extent e.
	uint32_t Place( uint32_t slot, float x, float y, float e, int32_t player = 0 ) {
		FakeObstacle &o = s_FakeBuildings[slot];
		o.live = true;
		o.player = player;
		o.handle = ObjectHandle::Make( slot, OBJECT_KIND_BUILDING ).word;
		o.footprint = Q_OrientedBox( Q_Vector( x, y, 0.0f ), Q_Vector( e, e, 1.0f ) );
		o.proxy.position = Q_Vector( x, y, 0.0f );
		o.proxy.extents.Set( e, e, 1.0f );
		EXPECT_TRUE( g_BuildingObstacleProximityIndex.Insert( &o.proxy, slot ) );
		EXPECT_NE( nullptr, g_DynamicObstacleManager.JoinBuilding( o.handle ) );
		return o.handle;
	}
	static ObstacleCluster *ClusterOf( uint32_t h ) {
		FakeObstacle *o = FindFake( h );
		return o != nullptr ? o->cluster : nullptr;
	}
	static bool Filed( uint32_t h ) {
		FakeObstacle *o = FindFake( h );
		return o != nullptr && o->proxy.HasProximityEntry();
	}
};
