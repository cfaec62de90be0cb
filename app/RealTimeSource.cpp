/*
 * Owns the global game timer and wraps it in a stateless source object, so code given a
 * RealTimeSource reads and resets that same timer.
 */
#include "app/RealTimeSource.h"

#include "base/Q_Timer.h"

Q_Timer g_GameTimer;

namespace {

class GameTimerSource : public RealTimeSource {
public:
	uint32_t GetMilliseconds() override { return g_GameTimer.GetMilliseconds(); }
	void	 Restart() override { g_GameTimer.Reset(); }
};

GameTimerSource s_GameTimerSource; // stateless: reads the global timer only

} // namespace

/*
================
GetGameTimerSource
================
*/
RealTimeSource &GetGameTimerSource() {
	return s_GameTimerSource;
}
