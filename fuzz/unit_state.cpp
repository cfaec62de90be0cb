// Unit-state save records: read into a state with both record pools ready and no units (chain targets
// resolve to none); a record that reads writes back, and what it writes reads again to the same bytes.

#include <cstdlib>
#include <vector>

#include "base/Q_ByteReader.h"
#include "orders/OrderPool.h"
#include "orders/UnitOrderAdapter.h"
#include "orders/UnitState.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static const bool ready = g_OrderPool.Create() && g_SuborderPool.CreateSuborders();
	if ( !ready ) {
		abort();
	}
	g_OrderUnits = &g_UnitOrderAdapter;
	UnitState &state = g_UnitStates[0];
	state.Reset();
	Q_ByteReader reader( data, static_cast<uint32_t>( size ) );
	if ( state.Read( reader, nullptr ) ) {
		std::vector<uint8_t> first;
		state.WriteToBytes( first );
		state.Reset();
		Q_ByteReader again( first.data(), static_cast<uint32_t>( first.size() ) );
		if ( !state.Read( again, nullptr ) ) {
			abort(); // a written record always reads
		}
		std::vector<uint8_t> second;
		state.WriteToBytes( second );
		if ( second != first ) {
			abort();
		}
	}
	state.Reset();
	if ( g_OrderPool.GetFreeCount() != ORDER_POOL_SIZE || g_SuborderPool.GetFreeCount() != ORDER_POOL_SIZE ) {
		abort(); // every record taken went back
	}
	return 0;
}
