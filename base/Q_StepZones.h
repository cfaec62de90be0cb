#ifndef BASE_Q_STEPZONES_H
#define BASE_Q_STEPZONES_H

#include <cstdint>

/*
===============================================================================

	Step zones

	Work of the simulation step that a profiling harness times apart from the
	step client running it: a path search made by a unit's orders counts as a
	path search, not as orders or units. Without hooks a zone costs one test
	of a null pointer; the game's hooks count only while it logs frame times.
	The hooks in force when a zone opens are the ones told when it closes.

===============================================================================
*/

enum Q_StepZone : uint8_t {
	STEP_ZONE_PATHING,			  // path, reachability and clear-position searches
	STEP_ZONE_ORDERS,			  // a unit's orders and suborders, less the searches they make
	STEP_ZONE_COMPUTER_OPPONENTS, // the computer opponent's strength tally and notices
	STEP_ZONE_COMPUTER_THINK,	  // one computer player's think, counted with the computer opponents
};

struct Q_StepZoneHooks {
	void ( *enter )( Q_StepZone zone );
	void ( *leave )( Q_StepZone zone );
};

extern const Q_StepZoneHooks *g_StepZoneHooks; // null unless a harness times the step

class Q_ScopedStepZone {
public:
	explicit Q_ScopedStepZone( Q_StepZone z ) : hooks( g_StepZoneHooks ), zone( z ) {
		if ( hooks != nullptr ) {
			hooks->enter( zone );
		}
	}
	~Q_ScopedStepZone() {
		if ( hooks != nullptr ) {
			hooks->leave( zone );
		}
	}
	Q_ScopedStepZone( const Q_ScopedStepZone & ) = delete;
	Q_ScopedStepZone &operator=( const Q_ScopedStepZone & ) = delete;

private:
	const Q_StepZoneHooks *hooks;
	Q_StepZone			   zone;
};

#endif
