#include "buildings/BuildingGameSteps.h"

#include "app/GameSetup.h"
#include "app/SimulationStep.h"
#include "buildings/BuildingManager.h"

namespace {

class BuildingsStep : public SimulationStepClient {
public:
	void StepUpdate( uint32_t t, uint32_t stepNumber ) override {
		g_BuildingManager.Update( t );
		g_BuildingManager.AppendSyncData( stepNumber, true, g_GameSetup.sessionMode );
	}
};

BuildingsStep s_BuildingsStep;

} // namespace

bool RegisterBuildingSteps() {
	g_SimulationStep.Unregister( SIM_BUILDINGS );
	return g_SimulationStep.Register( SIM_BUILDINGS, &s_BuildingsStep );
}

void UnregisterBuildingSteps() {
	g_SimulationStep.Unregister( SIM_BUILDINGS );
}
