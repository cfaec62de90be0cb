// The saved clusters and group moves of the pathing section: the clusters part, then the group-moves part.
// What reads writes back, and what it writes reads again to the same bytes.

#include <cstdlib>
#include <vector>

#include "base/Q_ByteReader.h"
#include "pathing/DynamicObstacleManager.h"
#include "pathing/GroupMove.h"
#include "pathing/PathingSaveData.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	Q_ByteReader reader( data, static_cast<uint32_t>( size ) );
	if ( ReadObstacleClusters( reader ) && ReadGroupMoves( reader ) ) {
		std::vector<uint8_t> first;
		WriteObstacleClusters( first );
		WriteGroupMoves( first );
		Q_ByteReader again( first.data(), static_cast<uint32_t>( first.size() ) );
		if ( !ReadObstacleClusters( again ) || !ReadGroupMoves( again ) ) {
			abort(); // a written section always reads
		}
		std::vector<uint8_t> second;
		WriteObstacleClusters( second );
		WriteGroupMoves( second );
		if ( second != first ) {
			abort();
		}
	}
	g_DynamicObstacleManager.Reset();
	g_GroupMove.Reset();
	if ( g_DynamicObstacleManager.GetUsedMemberCount() != 0 || g_GroupMove.GetFormationPool().GetUsedCount() != 0 ) {
		abort(); // every record taken went back
	}
	return 0;
}
