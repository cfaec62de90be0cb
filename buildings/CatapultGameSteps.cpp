/*
 * Puts g_CatapultManager.Update into the simulation's SIM_CATAPULTS slot through one static
 * client; registering unregisters the slot first, so a repeated call replaces the earlier entry.
 */
#include "buildings/CatapultGameSteps.h"

#include "app/SimulationStep.h"
#include "buildings/CatapultManager.h"

namespace {

class CatapultsStep : public SimulationStepClient {
public:
	void StepUpdate( uint32_t t, uint32_t ) override { g_CatapultManager.Update( t ); }
};

CatapultsStep s_CatapultsStep;

} // namespace

bool RegisterCatapultSteps() {
	g_SimulationStep.Unregister( SIM_CATAPULTS );
	return g_SimulationStep.Register( SIM_CATAPULTS, &s_CatapultsStep );
}

void UnregisterCatapultSteps() {
	g_SimulationStep.Unregister( SIM_CATAPULTS );
}
