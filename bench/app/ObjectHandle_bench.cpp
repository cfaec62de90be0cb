/*
 * Times the resolving of object handles to pointers, once through the unit lookup and once through
 * the general one. A fixture builds 1000 units and 4096 handles beforehand and registers the pool
 * globally for its lifetime, so the loops do little more than index and look up.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "app/ObjectHandlePools.h"

class BaseObject {
public:
	ObjectHandle GetHandle() const { return handle; }
	ObjectHandle handle;
};
class Unit : public BaseObject {};

namespace {

// A full unit pool with every slot live; handles are resolved in a scattered order,
// a quarter of them stale, as the simulation's many call sites would.
struct UnitPoolFixture {
	std::vector<Unit>		  units;
	ObjectHandlePoolOf<Unit>  view;
	std::vector<ObjectHandle> handles;

	// The view points into the units' storage, so units must be declared before it and never
	// resized.
	UnitPoolFixture() : units( 1000 ), view( units.data(), 1000 ) {
		for ( uint32_t i = 0; i < 1000; i++ ) {
			units[i].handle = ObjectHandle::Make( i, OBJECT_KIND_UNIT ).NextGeneration();
		}
		uint32_t x = 12345;
		for ( int i = 0; i < 4096; i++ ) {
			// The fixed seed gives the same order in every run. Every fourth handle is moved one
			// generation past its slot's, which makes 1024 of the 4096 stale.
			x = x * 1664525u + 1013904223u;
			ObjectHandle h = units[( x >> 8 ) % 1000].handle;
			handles.push_back( ( i % 4 == 0 ) ? h.NextGeneration() : h );
		}
		g_ObjectHandlePools.Init();
		g_ObjectHandlePools.RegisterPool( OBJECT_KIND_UNIT, &view );
	}
	~UnitPoolFixture() { g_ObjectHandlePools.Kill(); }
};

void BM_GetUnitByHandle( benchmark::State &state ) {
	UnitPoolFixture fixture;
	size_t			i = 0;
	for ( auto _ : state ) {
		benchmark::DoNotOptimize( GetUnitByHandle( fixture.handles[i] ) );
		// The mask wraps the index only because 4096 is a power of two; it must change with the
		// number of handles.
		i = ( i + 1 ) & 4095;
	}
	state.SetItemsProcessed( state.iterations() );
}
BENCHMARK( BM_GetUnitByHandle );

void BM_GetBaseObjectByHandle( benchmark::State &state ) {
	UnitPoolFixture fixture;
	size_t			i = 0;
	for ( auto _ : state ) {
		benchmark::DoNotOptimize( GetBaseObjectByHandle( fixture.handles[i] ) );
		i = ( i + 1 ) & 4095;
	}
	state.SetItemsProcessed( state.iterations() );
}
BENCHMARK( BM_GetBaseObjectByHandle );

} // namespace
