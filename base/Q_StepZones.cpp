/*
 * Defines the shared hook pointer, null until something sets it.
 */
#include "base/Q_StepZones.h"

const Q_StepZoneHooks *g_StepZoneHooks = nullptr;
