#ifndef APP_SIMULATIONSTEP_H
#define APP_SIMULATIONSTEP_H

#include <cstdint>

/*
===============================================================================

	Simulation step

	The fixed order in which one simulation step updates the game's managers.
	The order is part of the lockstep contract: every machine and every replay
	updates the same managers in the same order under the same conditions.

	The managers belong to subsystems built on top of this one, so each joins
	the step by registering a SimulationStepClient at its slot; the step calls
	the registered clients in slot order. Time of day always runs; the
	weather, proximity and unit updates stop in the game-over state; the rest
	also stop while a menu screen of either menu class is showing. The unit
	manager's synchronisation pass runs only in a networked game with
	synchronisation checking on, on step numbers that are 0 or 10 modulo 40.
	The timed game-event queue is run by the step itself, after every other
	manager but the units' bookkeeping for the next step.

===============================================================================
*/

enum SimulationStepSlot : int32_t {
	SIM_TIME_OF_DAY = 0,
	// unless game over
	SIM_WEATHER,
	SIM_UNIT_PROXIMITY,
	SIM_UNITS,
	// unless game over or a menu screen is showing
	SIM_FOG_OF_WAR, // called with the number of players whose sight is recomputed (2)
	SIM_GAMEPLAY_EFFECTS,
	SIM_GROUP_MOVEMENT,
	SIM_BUILDINGS,
	SIM_BONE_CONTROLLERS,
	SIM_PLACEMENT_PREVIEWS,
	SIM_MAP_OBJECTS,
	SIM_PROJECTILES,
	SIM_SCRIPTS,
	SIM_LAND_CORRUPTION,
	SIM_CATAPULTS,
	SIM_PLACES_OF_POWER,
	SIM_GROWING_MAGIC_RADIUS,
	SIM_COMPUTER_OPPONENTS,
	SIM_SELECTION,
	SIM_UNIT_GENERATORS,
	SIM_LEVEL_SPAWNERS,
	SIM_GLOBAL_SPELLS,
	SIM_UNIT_SYNC_PASS, // called with the step number
	SIM_PLAYERS,
	SIM_TIMED_EVENTS,	 // g_GameEventQueue; not registrable
	SIM_UNIT_BEGIN_STEP, // called with the turn number + 1
	SIM_NUM_SLOTS
};

class SimulationStepClient {
public:
	virtual ~SimulationStepClient() = default;
	// One step of this manager; t is the step's game time, value what the slot passes
	// (the step number for the sync pass, the turn number + 1 for the units' bookkeeping,
	// the players per step for the fog of war, else t).
	virtual void StepUpdate( uint32_t t, uint32_t value ) = 0;
};

// Conditions of one step.
struct SimulationStepContext {
	uint32_t gameTime;	  // t, after the clock advanced
	uint32_t stepNumber;  // after the increment
	bool	 gameOver;	  // application state 14
	bool	 menuShowing; // a menu screen of either class holds a local game (never a networked one)
	bool	 syncPass;	  // networked with synchronisation checking on
};

class SimulationStep {
public:
	static constexpr uint32_t FOG_PLAYERS_PER_STEP = 2; // players' sight recomputed per step, round robin

	SimulationStep();

	// Registers client at slot; false for the timed-event slot, a bad slot, or a taken slot.
	bool				  Register( SimulationStepSlot slot, SimulationStepClient *client );
	// Removes whatever client is registered at slot.
	void				  Unregister( SimulationStepSlot slot );
	// Forgets every client.
	void				  Clear();
	// The client registered at slot, null for none or a bad slot.
	SimulationStepClient *GetClient( SimulationStepSlot slot ) const;

	// Runs the manager updates of one step in the fixed order.
	void Run( const SimulationStepContext &context );

private:
	void Call( SimulationStepSlot slot, uint32_t t, uint32_t value );

	SimulationStepClient *clients[SIM_NUM_SLOTS];
};

extern SimulationStep g_SimulationStep;

#endif
