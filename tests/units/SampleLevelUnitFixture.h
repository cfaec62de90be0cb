#ifndef TESTS_UNITS_SAMPLELEVELUNITFIXTURE_H
#define TESTS_UNITS_SAMPLELEVELUNITFIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/GameClock.h"
#include "pathing/PlacementQueries.h"
#include "tests/tools/SampleLevelWorld.h"
#include "tests/units/UnitTestFixture.h"
#include "tests/tools/SampleDataSet.h"
#include "units/Unit.h"

/*
===============================================================================

	SampleLevelUnitFixture: the built sample level set up as the game does it
	(SampleLevelWorld), the placement queries and the step clock over it, and
	the unit fixture's types walking on it. The data set is built once per
	suite; the level's named markers are kept before the level frees them.

===============================================================================
*/

class SampleLevelUnitFixture : public UnitFixture {
protected:
	// Level, clock, placement queries and units; the soldier walks `walk` units a second.
	void StartLevel( float walk ) {
		ASSERT_NO_FATAL_FAILURE( world.LoadLevel( dir ) );
		for ( const LevelMarker &m : g_Level.GetMarkers() ) {
			markers[g_Level.GetName( m.nameIndex ).GetNarrow()] = m;
		}
		ASSERT_NO_FATAL_FAILURE( world.Start() );
		g_GameClock.Start( 0, 100, false );
		InitPlacementQueries();
		// The sample rules (table 31) stay; the fixture's unit types take table 24.
		UnitFixture::SetUp();
		unitsStarted = true;
		types[SOLDIER].field93 = walk;
		types[SOLDIER].field111 = 30.0f;
		g_UnitManager.ComputeMoveSpeedStatistics();
	}
	void StopUnits() {
		if ( unitsStarted ) {
			UnitFixture::TearDown();
			unitsStarted = false;
		}
	}
	void StopLevel() {
		ShutdownPlacementQueries();
		g_GameClock.Clear();
		world.Stop();
	}

	// The named script waypoint of the level, on the ground.
	Q_Vector Marker( const char *wanted ) const {
		const auto found = markers.find( wanted );
		if ( found == markers.end() ) {
			ADD_FAILURE() << "no marker " << wanted;
			return Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
		}
		EXPECT_EQ( 4, found->second.kind ) << wanted;
		return OnGround( found->second.position.x, found->second.position.y );
	}

	static Q_Vector OnGround( float x, float y ) {
		const Q_Vector p( x, y, 0.0f, 1.0f );
		return Q_Vector( x, y, GetSurfaceHeight( p, 0 ), 1.0f );
	}

	Unit *Soldier( const Q_Vector &at ) {
		Unit *u = Create( SOLDIER, 0, at.x, at.y );
		if ( u != nullptr ) {
			u->collisionRadius = 0.5f;
			u->SetPositionOnGround( at );
		}
		return u;
	}

	void Step() {
		realTime += 100;
		g_GameClock.Step( realTime );
		g_UnitManager.UpdateUnits( g_GameClock.GetGameTime() );
	}

	static inline std::filesystem::path dir;
	SampleLevelWorld					world;
	std::map<std::string, LevelMarker>	markers;
	uint32_t							realTime = 0;
	bool								unitsStarted = false;
};

#endif
