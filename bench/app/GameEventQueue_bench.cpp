#include <benchmark/benchmark.h>

#include "app/GameEventQueue.h"

namespace {

// Both pools kept full: each round runs the due tenth of the 200 pending events and
// queues as many again, so Update always walks a full list.
void BM_EventQueueFullPoolUpdate( benchmark::State &state ) {
	GameEventQueue queue;
	queue.Init();
	uint32_t t = 0;
	auto	 fill = [&]() {
		int32_t i = 0;
		while ( queue.AddImpactBlast( t + 10 + static_cast<uint32_t>( i % 10 ) * 10, Q_Vector(), i ) ) {
			i++;
		}
		i = 0;
		while ( queue.AddSound( t + 10 + static_cast<uint32_t>( i % 10 ) * 10, i, 1.0f ) ) {
			i++;
		}
	};
	fill();
	for ( auto _ : state ) {
		t += 10;
		queue.Update( t );
		fill();
	}
	state.SetItemsProcessed( state.iterations() * 20 );
	queue.Kill();
}
BENCHMARK( BM_EventQueueFullPoolUpdate );

// A request to a full pool: the refusal path the simulation hits when every slot is taken.
void BM_EventQueueFullPoolRefusal( benchmark::State &state ) {
	GameEventQueue queue;
	queue.Init();
	while ( queue.AddImpactBlast( 1000, Q_Vector(), 0 ) ) {
	}
	for ( auto _ : state ) {
		benchmark::DoNotOptimize( queue.AddImpactBlast( 1000, Q_Vector(), 1 ) );
	}
	queue.Kill();
}
BENCHMARK( BM_EventQueueFullPoolRefusal );

// The draw pass over a full list in which only sounds qualify.
void BM_EventQueueDrawPassFullPool( benchmark::State &state ) {
	GameEventQueue queue;
	queue.Init();
	while ( queue.AddImpactBlast( 5, Q_Vector(), 0 ) ) {
	}
	while ( queue.AddSound( 1000000, 0, 1.0f ) ) {
	}
	for ( auto _ : state ) {
		queue.RunDrawTimeEvents( 100 );
	}
	queue.Kill();
}
BENCHMARK( BM_EventQueueDrawPassFullPool );

} // namespace
