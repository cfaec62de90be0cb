// Units on the 256 x 256 sample map: the unit step of 1000 units each following its own path (no group
// moves), and the clear-position search beside a crowd of 100 standing units.

#include <benchmark/benchmark.h>

#include <vector>

#include "app/GameClock.h"
#include "app/GameRandom.h"
#include "base/Q_ByteReader.h"
#include "base/Q_SinTable.h"
#include "database/DatLoader.h"
#include "pathing/DynamicNeighborManager.h"
#include "pathing/MetaRegionLinks.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/PathingLevel.h"
#include "pathing/PathingSystem.h"
#include "pathing/PlacementQueries.h"
#include "pathing/RoadblockManager.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/TileGridSet.h"
#include "pathing/data/BitGrid.h"
#include "pathing/data/PathingTerrain.h"
#include "pathing/data/Regions.h"
#include "tools/PathingBuilder.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "world/SpatialIndexes.h"
#include "bench/units/MovementWorld.h"

namespace {

// Each unit walks between its home and its goal, asking for the next path when one ends.
Q_Vector s_Targets[UnitManagerClass::NUM_UNITS];
Q_Vector s_Homes[UnitManagerClass::NUM_UNITS];

// Runs as the unit step's processState hook. A unit without a path swaps its two ends and requests
// the way back, and it starts moving on a later call because this one returns. If the request
// leaves path null, the next call swaps again and tries the other end.
void ShuttleBetweenEnds( Unit *u, uint32_t ) {
	const uint32_t slot = u->GetSlot();
	if ( u->path == nullptr ) {
		const Q_Vector next = s_Homes[slot];
		s_Homes[slot] = s_Targets[slot];
		s_Targets[slot] = next;
		u->RequestPath( u->position, next );
		return;
	}
	u->MoveAlongPath( false, false, true );
}

void BM_UnitStepThousandFollowingPaths( benchmark::State &state ) {
	MovementWorld world;
	g_UnitServices.processState = ShuttleBetweenEnds;
	const float offsets[4][2] = { { 40.0f, 0.0f }, { -40.0f, 0.0f }, { 0.0f, 40.0f }, { 0.0f, -40.0f } };
	uint32_t	placed = 0;
	// The grid offers 63 x 63 points, 8 apart, so many can be skipped before the unit limit is out
	// of reach.
	for ( float y = 6.0f; y < 506.0f && placed < UnitManagerClass::NUM_UNITS; y += 8.0f ) {
		for ( float x = 6.0f; x < 506.0f && placed < UnitManagerClass::NUM_UNITS; x += 8.0f ) {
			if ( !MovementWorld::Walkable( x, y ) ) {
				continue;
			}
			Unit *u = world.Soldier( x, y );
			if ( u == nullptr ) {
				continue;
			}
			for ( const auto &o : offsets ) {
				const Q_Vector goal( x + o[0], y + o[1], 0.0f );
				// The bounds test comes first, so Walkable is asked only about goals inside the
				// map. A unit at x 6 rejects its second offset this way, since 6 - 40 is -34. The
				// first goal that yields a path ends the search.
				if ( goal.x > 1.0f && goal.x < 511.0f && goal.y > 1.0f && goal.y < 511.0f &&
					 MovementWorld::Walkable( goal.x, goal.y ) && u->RequestPath( u->position, goal ) != nullptr ) {
					s_Homes[u->GetSlot()] = u->position;
					s_Targets[u->GetSlot()] = goal;
					break;
				}
			}
			// A unit that found no path to any of the four goals is deleted and not counted, which
			// leaves room for one at a later grid point.
			if ( u->path == nullptr ) {
				g_UnitManager.DeleteUnit( u );
				continue;
			}
			placed++;
		}
	}
	// Thirty untimed steps put the units under way before the measurement starts.
	for ( int32_t i = 0; i < 30; i++ ) {
		world.Step();
	}
	for ( auto _ : state ) {
		world.Step();
	}
	state.counters["units"] = static_cast<double>( placed );
}
BENCHMARK( BM_UnitStepThousandFollowingPaths )->Unit( benchmark::kMillisecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

void BM_FindClearPositionBesideACrowd( benchmark::State &state ) {
	MovementWorld world;
	// An open spot of the sample map with 10 x 10 standing units one unit apart around it.
	Q_Vector	  centre;
	bool		  found = false;
	for ( float y = 20.0f; y < 490.0f && !found; y += 4.0f ) {
		for ( float x = 20.0f; x < 490.0f && !found; x += 4.0f ) {
			bool open = true;
			// The spot must be walkable at 25 x 25 points, up to 12 units either way. Starting at
			// 20 and stopping below 490 keeps the tested points between 8 and 500.
			for ( float dy = -12.0f; dy <= 12.0f && open; dy += 1.0f ) {
				for ( float dx = -12.0f; dx <= 12.0f && open; dx += 1.0f ) {
					open = MovementWorld::Walkable( x + dx, y + dy );
				}
			}
			if ( open ) {
				centre.Set( x, y, 0.0f );
				found = true;
			}
		}
	}
	// The crowd spans 4.5 units either way, so the centre falls between four units: number 44
	// stands at -0.5, -0.5 from it.
	for ( int32_t i = 0; i < 100; i++ ) {
		world.Soldier( centre.x - 4.5f + static_cast<float>( i % 10 ), centre.y - 4.5f + static_cast<float>( i / 10 ) );
	}
	Q_Vector out;
	bool	 ok = true;
	for ( auto _ : state ) {
		// The search stands left of the && so that it still runs after a failure, and one failure
		// keeps the found counter at 0.
		ok = FindClearPositionWithFilter( centre, 0.5f, out, 35.0f, 9, -1, 39, false, true, nullptr ) && ok;
		benchmark::DoNotOptimize( out );
	}
	state.counters["found"] = ok ? 1.0 : 0.0;
	state.counters["distance"] = static_cast<double>( out.Distance2D( centre ) );
}
BENCHMARK( BM_FindClearPositionBesideACrowd )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

} // namespace
