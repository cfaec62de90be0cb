/*
 * Keeps a flag that Init sets and Kill clears; Init has no failing path.
 */
#include "terrain/Q_WaterManager.h"

Q_WaterManager g_WaterManager;

/*
================
Q_WaterManager::Init
================
*/
bool Q_WaterManager::Init() {
	initialised = true;
	return true;
}

/*
================
Q_WaterManager::Kill
================
*/
void Q_WaterManager::Kill() {
	initialised = false;
}
