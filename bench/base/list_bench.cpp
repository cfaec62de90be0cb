/*
 * Times node churn, two ways of sorting, and filling and draining on lists of 2500 elements. Each
 * Q_List benchmark makes its units from its own fixed seed, so every run works on the same keys.
 * The lists are given pointers into the units vector, which must therefore neither be resized nor
 * die before the list.
 */
#include "base/Q_List.h"
#include "base/Q_ValueList.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

struct Unit {
	uint32_t key;
	uint32_t id;
};

const int kNodes = 2500;

std::vector<Unit> MakeUnits( uint32_t seed ) {
	std::mt19937	  random( seed );
	std::vector<Unit> units( kNodes );
	for ( int i = 0; i < kNodes; i++ ) {
		// Keys fall in 0 to 9999, so among 2500 units some duplicates are to be expected.
		units[i] = Unit{ static_cast<uint32_t>( random() % 10000 ), static_cast<uint32_t>( i ) };
	}
	return units;
}

} // namespace

// An explicit specialization has to be declared before the first use that would instantiate it, so
// it stands ahead of the benchmarks.
template <>
struct Q_SortKey<Unit> {
	static constexpr bool HasKey = true;
	static uint32_t		  Get( const Unit &u ) { return u.key; }
};

// Removing and re-adding every other node of a full list: nodes only move to and from the free chain.
static void BM_ListChurn( benchmark::State &state ) {
	std::vector<Unit>				  units = MakeUnits( 1 );
	Q_List<Unit>					  list( kNodes, 128 );
	std::vector<Q_List<Unit>::Node *> nodes( kNodes );
	for ( int i = 0; i < kNodes; i++ ) {
		nodes[i] = list.Append( &units[i] );
	}
	for ( auto _ : state ) {
		for ( int i = 0; i < kNodes; i += 2 ) {
			list.Remove( nodes[i] );
		}
		for ( int i = 0; i < kNodes; i += 2 ) {
			// The new node replaces the removed one in the array; otherwise the next iteration
			// would remove a stale node.
			nodes[i] = list.Append( &units[i] );
		}
		benchmark::DoNotOptimize( list.GetCount() );
	}
	// An iteration makes 1250 removals and 1250 appends, which together give kNodes operations.
	state.SetItemsProcessed( state.iterations() * kNodes );
}
BENCHMARK( BM_ListChurn );

static void BM_ListSortByKey( benchmark::State &state ) {
	std::vector<Unit> units = MakeUnits( 2 );
	for ( auto _ : state ) {
		state.PauseTiming();
		// The list is rebuilt for each iteration, outside the timing, because sorting leaves it
		// ordered and a second sort would get sorted input.
		Q_List<Unit> list( kNodes, 0 );
		for ( Unit &u : units ) {
			list.Append( &u );
		}
		state.ResumeTiming();
		list.Sort( 1 );
		benchmark::DoNotOptimize( list.GetHeadNode() );
	}
	state.SetItemsProcessed( state.iterations() * kNodes );
}
BENCHMARK( BM_ListSortByKey );

static void BM_ListSortByComparator( benchmark::State &state ) {
	std::vector<Unit> units = MakeUnits( 3 );
	for ( auto _ : state ) {
		state.PauseTiming();
		Q_List<Unit> list( kNodes, 0 );
		for ( Unit &u : units ) {
			list.Append( &u );
		}
		list.SetCompareFunction( []( const Unit *a, const Unit *b ) {
			// Comparing instead of subtracting matters with unsigned keys: 3 against 7 gives -1
			// here, while 3 - 7 would wrap to 4294967292.
			return a->key < b->key ? -1 : ( a->key > b->key ? 1 : 0 );
		} );
		state.ResumeTiming();
		list.Sort( 0 );
		benchmark::DoNotOptimize( list.GetHeadNode() );
	}
	state.SetItemsProcessed( state.iterations() * kNodes );
}
BENCHMARK( BM_ListSortByComparator );

static void BM_ValueListAppendClear( benchmark::State &state ) {
	Q_ValueList<uint32_t> list;
	list.Reinitialize( kNodes, 0 );
	for ( auto _ : state ) {
		for ( uint32_t i = 0; i < static_cast<uint32_t>( kNodes ); i++ ) {
			list.Append( i );
		}
		// Draining until RemoveFirst reports failure leaves the list empty, so the next iteration
		// does not add to the old elements. One item in the count is thus an append plus a
		// removal.
		while ( list.RemoveFirst() ) {
		}
	}
	state.SetItemsProcessed( state.iterations() * kNodes );
}
BENCHMARK( BM_ValueListAppendClear );
