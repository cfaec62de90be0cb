/*
 * Runs one simulation step from a table that holds one client pointer per slot. Register fills the
 * table, and Run goes through it in enum order, with each early return cutting off the remaining
 * slots. Call passes over an empty slot, so a step works with whichever clients are registered.
 */
#include "app/SimulationStep.h"

#include "app/GameEventQueue.h"

SimulationStep g_SimulationStep;

/*
================
SimulationStep::SimulationStep
================
*/
SimulationStep::SimulationStep() {
	Clear();
}

/*
================
SimulationStep::Register
================
*/
bool SimulationStep::Register( SimulationStepSlot slot, SimulationStepClient *client ) {
	// A taken slot is refused rather than overwritten, so replacing a client needs Unregister
	// first. The range tests come before clients[slot] is read.
	if ( slot < 0 || slot >= SIM_NUM_SLOTS || slot == SIM_TIMED_EVENTS || client == nullptr || clients[slot] != nullptr ) {
		return false;
	}
	clients[slot] = client;
	return true;
}

/*
================
SimulationStep::Unregister
================
*/
void SimulationStep::Unregister( SimulationStepSlot slot ) {
	if ( slot >= 0 && slot < SIM_NUM_SLOTS ) {
		clients[slot] = nullptr;
	}
}

/*
================
SimulationStep::GetClient
================
*/
SimulationStepClient *SimulationStep::GetClient( SimulationStepSlot slot ) const {
	return slot >= 0 && slot < SIM_NUM_SLOTS ? clients[slot] : nullptr;
}

/*
================
SimulationStep::Clear
================
*/
void SimulationStep::Clear() {
	for ( int32_t i = 0; i < SIM_NUM_SLOTS; i++ ) {
		clients[i] = nullptr;
	}
}

/*
================
SimulationStep::Call
================
*/
void SimulationStep::Call( SimulationStepSlot slot, uint32_t t, uint32_t value ) {
	if ( clients[slot] != nullptr ) {
		clients[slot]->StepUpdate( t, value );
	}
}

/*
================
SimulationStep::Run
================
*/
void SimulationStep::Run( const SimulationStepContext &context ) {
	const uint32_t t = context.gameTime;
	Call( SIM_TIME_OF_DAY, t, t );
	if ( context.gameOver ) {
		return;
	}
	Call( SIM_WEATHER, t, t );
	Call( SIM_UNIT_PROXIMITY, t, t );
	Call( SIM_UNITS, t, t );
	if ( context.menuShowing ) {
		return;
	}
	Call( SIM_FOG_OF_WAR, t, FOG_PLAYERS_PER_STEP );
	// The loop relies on these slots being contiguous in the enum; a slot inserted between the two
	// ends is called here without further change.
	for ( int32_t slot = SIM_GAMEPLAY_EFFECTS; slot <= SIM_GLOBAL_SPELLS; slot++ ) {
		Call( static_cast<SimulationStepSlot>( slot ), t, t );
	}
	// Step 80 gives phase 0 and step 90 gives phase 10, so both run the pass; step 85 does not.
	const uint32_t phase = context.stepNumber % 40;
	if ( context.syncPass && ( phase == 0 || phase == 10 ) ) {
		Call( SIM_UNIT_SYNC_PASS, t, context.stepNumber );
	}
	Call( SIM_PLAYERS, t, t );
	g_GameEventQueue.Update( t );
	Call( SIM_UNIT_BEGIN_STEP, t, context.stepNumber + 1 );
}
