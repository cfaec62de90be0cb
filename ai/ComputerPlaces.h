#ifndef AI_COMPUTERPLACES_H
#define AI_COMPUTERPLACES_H

#include <cstdint>

/*
===============================================================================

	ComputerPlaceServices

	What the region map reads of the places of power: the places in the
	manager's order (each on a map object or a building, by handle word),
	and per object or building its attached place records in order (each
	with its owner and the kind word of its bonus row, -1 when it has no
	bonus row). The places-of-power subsystem binds the entries; with none
	bound the map has no places.

===============================================================================
*/

struct ComputerPlaceRecord {
	int32_t owner = -1; // player slot, -1 none
	int32_t kind = -1;	// kind word of the bonus row; -1: the record has no bonus row
};

struct ComputerPlaceServices {
	// The number of places of power, and place i: true with the handle word of the map object or building it
	// sits on (exactly one of the two set, the other 0xFFFFFFFF).
	uint32_t ( *countPlaces )();
	bool ( *getPlace )( uint32_t index, uint32_t &object, uint32_t &building );
	// The records attached to an object or building (by handle word), in order; false past the last one.
	bool ( *getRecord )( uint32_t handle, uint32_t index, ComputerPlaceRecord &out );
};

extern ComputerPlaceServices g_ComputerPlaceServices;

#endif
