/*
 * Adds the time of day's state words to the state hash through one static contributor registered
 * under its own key.
 */
#include "world/TimeOfDayState.h"

#include "app/StateHash.h"
#include "terrain/TimeOfDay.h"

namespace {

class TimeOfDayState : public StateHashContributor {
public:
	void AddToStateHash( StateHash &hash ) const override {
		uint32_t	   words[64];
		const uint32_t count = g_TimeOfDay.GetStateWords( words, 64 );
		// The second test keeps the read inside words should the count exceed 64.
		for ( uint32_t i = 0; i < count && i < 64; i++ ) {
			hash.AddU32( words[i] );
		}
	}
};

TimeOfDayState s_TimeOfDayState;

} // namespace

bool RegisterTimeOfDayState() {
	g_StateHashRegistry.Remove( STATE_HASH_TIME_OF_DAY );
	return g_StateHashRegistry.Add( STATE_HASH_TIME_OF_DAY, &s_TimeOfDayState );
}

void UnregisterTimeOfDayState() {
	g_StateHashRegistry.RemoveContributor( &s_TimeOfDayState );
}
