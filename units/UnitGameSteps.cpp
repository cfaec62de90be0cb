#include "units/UnitGameSteps.h"

#include "app/GameSetup.h"
#include "app/SimulationStep.h"
#include "units/UnitManagerClass.h"

namespace {

class UnitsStep : public SimulationStepClient {
public:
	void StepUpdate( uint32_t t, uint32_t ) override { g_UnitManager.UpdateUnits( t ); }
};

// The step only calls the pass in a networked game checking its sync, on step numbers 0 and 10 modulo 40.
class UnitSyncPass : public SimulationStepClient {
public:
	void StepUpdate( uint32_t, uint32_t stepNumber ) override {
		g_UnitManager.AppendSyncData( stepNumber, true, g_GameSetup.sessionMode );
	}
};

UnitsStep	 s_UnitsStep;
UnitSyncPass s_UnitSyncPass;

} // namespace

bool RegisterUnitSteps() {
	if ( !g_SimulationStep.Register( SIM_UNITS, &s_UnitsStep ) ) {
		return false;
	}
	if ( !g_SimulationStep.Register( SIM_UNIT_SYNC_PASS, &s_UnitSyncPass ) ) {
		g_SimulationStep.Unregister( SIM_UNITS );
		return false;
	}
	return true;
}

void UnregisterUnitSteps() {
	g_SimulationStep.Unregister( SIM_UNITS );
	g_SimulationStep.Unregister( SIM_UNIT_SYNC_PASS );
}

/*
================
UnitFogSightSource::ForEachUnit

The slot's list in creation order (stored units too), dead units left out.
================
*/
void UnitFogSightSource::ForEachUnit( int32_t slot, FogSightVisitor &visitor ) {
	if ( !g_UnitManager.IsInitialised() ) {
		return;
	}
	Unit *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( slot, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( slot, &it ) ) {
		if ( !u->IsDead() ) {
			visitor.Visit( *u );
		}
	}
}

const FootprintObject *UnitFogSightSource::ResolveUnit( ObjectHandle handle ) {
	if ( !g_UnitManager.IsInitialised() ) {
		return nullptr;
	}
	const Unit *u = g_UnitManager.GetUnitByHandle( handle );
	return u != nullptr && !u->IsDead() ? u : nullptr;
}
