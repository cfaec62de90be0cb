/*
 * Benchmarks the two spatial structures of the world: the proximity index (re-filing moved units,
 * rectangle queries, nearest searches) and the visibility culler. Scatter builds the same random
 * field of objects for a given count in every case, so the timings can be compared. The objects
 * are filed before the timed loop starts, and the loop then drives the index or culler directly.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "base/Q_Frustum.h"
#include "world/BaseObject.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/ProximityIndex.h"

namespace {

// The smallest concrete footprint object. The two update hooks are empty because the benchmarks
// insert, move and re-file objects themselves; a hook that did so too would add work to the
// measurement.
class BenchObject : public FootprintObject {
public:
	void SetScale( const Q_Vector &v ) override { StoreScale( v ); }
	void SetScaleModifier( const Q_Vector &v ) override { StoreScaleModifier( v ); }
	void UpdateCullingCell() override {}
	void UpdateProximityEntry() override {}
};

constexpr float MAP_SIZE = 256.0f;

// count objects of half size 0.5 to 2 spread over the map, from a fixed seed.
std::vector<BenchObject> Scatter( uint32_t count, ObjectKind kind ) {
	std::mt19937						  random( 12345 );
	std::uniform_real_distribution<float> where( 0.0f, MAP_SIZE );
	std::uniform_real_distribution<float> size( 0.5f, 2.0f );
	std::vector<BenchObject>			  objects( count );
	for ( uint32_t i = 0; i < count; i++ ) {
		// The handle takes the object's place in the vector as its index, the same number the
		// callers pass to Insert as the slot.
		objects[i].InitHandle( i, kind );
		objects[i].ActivateHandle();
		objects[i].position.Set( where( random ), where( random ), 0.0f );
		const float s = size( random );
		objects[i].extents.Set( s, s, 1.0f );
		objects[i].cullingExtents.Set( s, s, 1.0f );
	}
	return objects;
}

// Query callback: data points to the caller's running total, and returning true lets the query go
// on to the next object.
bool Count( uint32_t, void *data ) {
	( *static_cast<uint32_t *>( data ) )++;
	return true;
}

// One pass: each of 1000 units moves by less than one marker spacing (5 units) and is re-filed. A unit
// goes back and forth along its own direction, so the units stay spread over the map.
void BM_ProximityUpdateThousandUnits( benchmark::State &state ) {
	ProximityIndex index;
	index.Init( MAP_SIZE, MAP_SIZE, 5.0f, 1000, 1000 );
	std::vector<BenchObject> units = Scatter( 1000, OBJECT_KIND_UNIT );
	for ( uint32_t i = 0; i < units.size(); i++ ) {
		index.Insert( &units[i], i );
	}
	std::mt19937						  random( 7 );
	std::uniform_real_distribution<float> step( -2.0f, 2.0f );
	// Two values per unit, x at 2 * i and y at 2 * i + 1. With each at most 2 in size, a move is
	// at most about 2.83 long.
	std::vector<float>					  moves( 2 * 1000 );
	for ( float &m : moves ) {
		m = step( random );
	}
	float sign = 1.0f;
	for ( auto _ : state ) {
		for ( uint32_t i = 0; i < units.size(); i++ ) {
			Q_Vector &p = units[i].position;
			p.x += sign * moves[2 * i];
			p.y += sign * moves[2 * i + 1];
			index.Update( &units[i] );
		}
		// Every second pass undoes the one before: a unit at x = 100 with a move of 1.5 goes to
		// 101.5, then back to 100.
		sign = -sign;
	}
	state.SetItemsProcessed( state.iterations() * 1000 );
}
BENCHMARK( BM_ProximityUpdateThousandUnits )->Unit( benchmark::kMicrosecond );

// Keeps the index and its objects together for the query cases. The member initialiser fills
// objects before the constructor body runs, so the body can insert them; building all this stays
// outside the timed loops.
struct MapObjectsIndex {
	ProximityIndex			 index;
	std::vector<BenchObject> objects = Scatter( 2500, OBJECT_KIND_MAP_OBJECT );
	MapObjectsIndex() {
		index.Init( MAP_SIZE, MAP_SIZE, 5.0f, 2500, 2500 );
		for ( uint32_t i = 0; i < objects.size(); i++ ) {
			index.Insert( &objects[i], i );
		}
	}
};

// A 20 x 20 rectangle among 2500 objects, moved over the map each call.
void BM_ProximityQueryRect( benchmark::State &state ) {
	MapObjectsIndex map;
	uint32_t		found = 0;
	uint32_t		i = 0;
	for ( auto _ : state ) {
		// 236 is the map size less the rectangle's side, so the far edge stays on the map. For i =
		// 7 this gives x = 23 and y = 135, a rectangle up to 43, 155.
		const float x = static_cast<float>( ( i * 37 ) % 236 );
		const float y = static_cast<float>( ( i * 53 ) % 236 );
		i++;
		const float r[4] = { x, y, x + 20.0f, y + 20.0f };
		map.index.QueryRect( Count, &found, r, false );
	}
	benchmark::DoNotOptimize( found );
	// kAvgIterations divides the total by the iteration count, so the counter shows objects found
	// per query.
	state.counters["found"] = benchmark::Counter( static_cast<double>( found ), benchmark::Counter::kAvgIterations );
}
BENCHMARK( BM_ProximityQueryRect )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

// The nearest of 2500 objects to points over the map, no filter, no radius.
void BM_ProximityFindNearest( benchmark::State &state ) {
	MapObjectsIndex map;
	uint32_t		i = 0;
	uint32_t		sum = 0;
	for ( auto _ : state ) {
		const float x = static_cast<float>( ( i * 37 ) % 256 );
		const float y = static_cast<float>( ( i * 53 ) % 256 );
		i++;
		// Adding up the results gives each search a use, so it can't be dropped as dead code; only
		// the sum's existence matters, and unsigned wrap-around does no harm.
		sum += map.index.FindNearest( nullptr, nullptr, x, y );
	}
	benchmark::DoNotOptimize( sum );
}
BENCHMARK( BM_ProximityFindNearest )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

// 2500 objects on a 256 x 256 level, the view the left half of it.
void BM_CullerBuildVisibleSet( benchmark::State &state ) {
	ObjectVisibilityCuller culler;
	culler.Init( MAP_SIZE, MAP_SIZE, 5 );
	std::vector<BenchObject> objects = Scatter( 2500, OBJECT_KIND_MAP_OBJECT );
	for ( BenchObject &o : objects ) {
		culler.AddObject( &o );
	}
	culler.UpdateBounds();
	Q_Frustum	view;
	const float n[6][3] = { { -1, 0, 0 }, { 1, 0, 0 }, { 0, 0, -1 }, { 0, 0, 1 }, { 0, 1, 0 }, { 0, -1, 0 } };
	// A point is inside where normal dot point plus distance is not above 0 for all six planes.
	// That leaves x from -1 to 128, y from -1 to 257 and z within 1000 either way: x = 100 gives
	// 100 - 128 = -28 and is inside.
	const float d[6] = { -1.0f, -128.0f, -1000.0f, -1000.0f, -257.0f, -1.0f };
	for ( int i = 0; i < 6; i++ ) {
		view.planes[i].normal.Set( n[i][0], n[i][1], n[i][2] );
		view.planes[i].distance = d[i];
	}
	g_ViewFrustum = &view;
	for ( auto _ : state ) {
		culler.UpdateBounds();
		culler.BuildVisibleSet();
	}
	state.counters["visible"] = static_cast<double>( culler.GetVisibleList( 2 ).GetCount() );
	// The global points at the local view, so it must be cleared before the function returns.
	g_ViewFrustum = nullptr;
}
BENCHMARK( BM_CullerBuildVisibleSet )->Unit( benchmark::kMicrosecond );

} // namespace
