/*
 * Builds a complete pathing world under the unit fixture, so a test can place soldiers, give them
 * paths and move time on by hand. SetUp starts the clock and the pathing parts, builds the terrain
 * and its indexes, and sets up the units last; TearDown removes the units first. Buildings are
 * plain boxes in one MovementBuildings object, which the footprint callback finds through a static
 * pointer.
 */
#ifndef TESTS_UNITS_MOVEMENTFIXTURE_H
#define TESTS_UNITS_MOVEMENTFIXTURE_H

// Units on a pathing world built from a height grid: the path manager, the spatial indexes, the placement
// queries and the game clock at 100 ms steps, with a building footprint service of plain boxes.

#include <vector>

#include "UnitTestFixture.h"
#include "app/GameClock.h"
#include "base/Q_SinTable.h"
#include "pathing/Path.h"
#include "pathing/PlacementQueries.h"
#include "pathing/StaticObstacleManager.h"
#include "tests/pathing/PathingFixture.h"
#include "units/Unit.h"
#include "world/BaseObject.h"
#include "world/SpatialIndexes.h"

// A building's id is its index in both boxes and entries. The proximity index is given the address
// of an entry, so entries is a fixed array that never moves; it holds at most eight buildings.
struct MovementBuildings {
	std::vector<Q_OrientedBox> boxes;
	PositionProxy			   entries[8];

	static MovementBuildings *&Current() {
		static MovementBuildings *current = nullptr;
		return current;
	}
	// Answers false when no fixture is active or the id is unknown. The handle is 0x100 plus the
	// id, so building 2 gets 0x102.
	static bool Footprint( uint32_t id, Q_OrientedBox &box, float &z, uint32_t &handle ) {
		MovementBuildings *b = Current();
		if ( b == nullptr || id >= b->boxes.size() ) {
			return false;
		}
		box = b->boxes[id];
		z = box.center.z;
		handle = 0x100u + id;
		return true;
	}
};

class MovementFixture : public UnitFixture {
protected:
	static constexpr float WALK = 2.0f;

	PathingWorld	  world;
	MovementBuildings buildings;
	uint32_t		  realTime = 0;

	// A derived fixture overrides this for other terrain; SetUp calls it once, before the world is
	// built.
	virtual HeightGridForm Grid() { return PathingWorld::Flat( 64, 64, 1.0f ); }

	void SetUp() override {
		BuildSinCosTables();
		g_GameClock.Start( 0, 100, false );
		g_PathPool.Init();
		g_TileGridSet.Init();
		g_DynamicNeighborManager.Init();
		g_RoadblockManager.Init( 0 );
		g_MetaRegionLinks.Init();
		CreatePathManagerAndGraphs();
		g_StaticObstacleManager.Init();
		const HeightGridForm grid = Grid();
		ASSERT_TRUE( world.Build( grid, PathingSettings() ) );
		GameInit_Pathing();
		// Needs the built terrain, whose width and height size the indexes.
		ASSERT_TRUE( SetUpSpatialIndexes( world.terrain.worldWidth, world.terrain.worldHeight ) );
		InitPlacementQueries();
		MovementBuildings::Current() = &buildings;
		UnitFixture::SetUp();
		g_PlacementServices.getBuildingFootprint = MovementBuildings::Footprint;
		types[SOLDIER].field93 = WALK;
		types[SOLDIER].field111 = 30.0f;
		// Runs after the soldier's speed is set, so that the statistics take it in.
		g_UnitManager.ComputeMoveSpeedStatistics();
	}

	void TearDown() override {
		UnitFixture::TearDown();
		g_PlacementServices = {};
		MovementBuildings::Current() = nullptr;
		ShutdownPlacementQueries();
		ReleaseSpatialIndexes();
		GameReset_Pathing();
		DeletePathManagerAndGraphs();
		g_StaticObstacleManager.Kill();
		g_MetaRegionLinks.Free();
		g_RoadblockManager.Free();
		g_DynamicNeighborManager.Free();
		g_TileGridSet.Kill();
		g_PathPool.Release();
		ClearPathingLevel();
		g_PathingTerrain = nullptr;
		g_GameClock.Clear();
	}

	Unit *Soldier( float x, float y, float radius = 0.5f ) {
		Unit *u = Create( SOLDIER, 0, x, y );
		if ( u != nullptr ) {
			u->collisionRadius = radius;
		}
		return u;
	}

	void Step() {
		// Moves on by the same 100 ms that SetUp gave the clock as its step length.
		realTime += 100;
		g_GameClock.Step( realTime );
	}

	void AddBuilding( const Q_Vector &centre, float halfX, float halfY ) {
		// Read before the push, so the first building gets id 0.
		const uint32_t id = static_cast<uint32_t>( buildings.boxes.size() );
		buildings.boxes.push_back( Q_OrientedBox( centre, Q_Vector( halfX, halfY, 1.0f ) ) );
		buildings.entries[id].position = centre;
		buildings.entries[id].extents.Set( halfX, halfY, 1.0f );
		ASSERT_TRUE( g_BuildingProximityIndex.Insert( &buildings.entries[id], id ) );
	}

	// A path of ground waypoints from the unit's position, owned by the unit.
	Path *GivePath( Unit *u, std::initializer_list<Q_Vector> points, int32_t lastKind = WAYPOINT_GROUND ) {
		Path *p = g_PathPool.AllocatePath();
		if ( p == nullptr ) {
			return nullptr;
		}
		for ( const Q_Vector &q : points ) {
			p->AppendWaypoint( q );
		}
		// Comes after all points are appended, so every leg has its end. The list must hold at
		// least one point, as the last waypoint is used next.
		p->UpdateLegDirections( u->position );
		p->GetLastWaypoint()->SetKind( lastKind );
		u->SetPath( p );
		return p;
	}
};

#endif
