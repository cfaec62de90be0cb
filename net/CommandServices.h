#ifndef NET_COMMANDSERVICES_H
#define NET_COMMANDSERVICES_H

#include <cstdint>

/*
===============================================================================

	CommandServices

	What the command writers and the executors in net/ need of the layers
	above: the profile's modifier options, the key-binding table's one-shot
	modifiers, the mission script's input hook, and the synchronised
	selection of each player slot (hud/SelectionManager). The shell's
	bindings fill it. A null entry does nothing; a query answers as noted.

	Objects are named by their 32-bit handle words; the selection holds
	handles, never pointers, so a unit gone by the time a turn runs is
	simply not resolved.

===============================================================================
*/

struct CommandServices {
	// Options A and B of the current player profile; null: both true.
	void ( *getModifierOptions )( bool &optionA, bool &optionB );
	// Reads and clears the key-binding table's two one-shot modifiers; null: neither is set.
	void ( *takeOneShotModifiers )( bool &first, bool &second );

	// The mission script wants input of this kind; null: no kind.
	bool ( *wantsScriptInput )( uint8_t kind );
	// Runs one script input of a sender; false refuses the command as malformed (an unknown kind, a sender
	// that may not give it); null: consumed, nothing happens.
	bool ( *runScriptInput )( int32_t sender, uint8_t kind, int32_t value, float x, float y, float z );

	// Synchronised selection of a slot (0-9), by handle word. Add, set: a handle that does not resolve to a live
	// object of the kind changes nothing. Add appends unless present or full (100); false when nothing was added.
	bool ( *addPlayerUnit )( int32_t slot, uint32_t unit );
	void ( *removePlayerUnit )( int32_t slot, uint32_t unit );
	void ( *clearPlayerUnits )( int32_t slot );
	// null: 0.
	uint32_t ( *getPlayerUnitCount )( int32_t slot );
	// The index-th unit handle of the slot's selection in list order; null or out of range: 0xFFFFFFFF.
	uint32_t ( *getPlayerUnit )( int32_t slot, uint32_t index );
	// False when the building does not resolve.
	bool ( *setPlayerBuilding )( int32_t slot, uint32_t building );
	void ( *clearPlayerBuilding )( int32_t slot );
	// null or none: 0xFFFFFFFF.
	uint32_t ( *getPlayerBuilding )( int32_t slot );
	bool ( *setPlayerObject )( int32_t slot, uint32_t object );
	void ( *clearPlayerObject )( int32_t slot );
	uint32_t ( *getPlayerObject )( int32_t slot );

	// Control groups of a slot: the units of the slot's selection or its selected building get the group.
	void ( *assignControlGroup )( int32_t slot, int32_t group );
	void ( *addToControlGroup )( int32_t slot, int32_t group );
	void ( *selectControlGroup )( int32_t slot, int32_t group );

	// Building selected through the command stream: shows its rally points when it is the local player's.
	void ( *showRallyPoints )( uint32_t building );
	// The units of a slot's list recorded under a snapshot key whose bit is set, neither dead nor incapacitated,
	// in list order; returns how many handles were written (at most capacity); null or no list: 0.
	uint32_t ( *collectSnapshotUnits )( int32_t slot, int32_t key, uint32_t bitCount, const uint8_t *words, uint32_t *out,
										uint32_t capacity );

	// Presentation of the player commands on this machine; null shows nothing.
	// A team alert of kind 1-5 from an ally (the sender's side's sound and the line with its name).
	void ( *showTeamAlert )( int32_t sender, int32_t kind );
	// A minimap signal of the first (0) or second (1) kind from an ally, not sent on.
	void ( *showMinimapSignal )( int32_t kind, float x, float y );
	// The pause dialog with its resume button and the streams' fade (paused), or the top window closed and the
	// streams resumed.
	void ( *showPauseDialog )( bool paused );
};

extern CommandServices g_CommandServices;

#endif
