#ifndef NET_SESSIONSERVICES_H
#define NET_SESSIONSERVICES_H

#include <cstdint>

class Q_String;

/*
===============================================================================

	SessionServices

	What the network session and its staging-room messages need of the
	subsystems above net/ (the console, the in-game interface, sound, the
	player and computer-opponent profiles); the shell's bindings fill it.
	A null entry does nothing (a query answers as noted).

===============================================================================
*/

// The local player's record as a fresh staging-room slot takes it from the current player profile.
struct SessionProfileSlot {
	const char16_t *name = u"Player";
	int32_t			handicap = 0;
	int32_t			side = 1;
	int32_t			colour = -1;
	uint8_t			movementPreference = 0;
};

static constexpr int32_t COMPUTER_PROFILE_VALUES = 11;

struct SessionServices {
	void ( *addConsoleLine )( const Q_String &text ); // the console's message list
	void ( *addChatLine )( const Q_String &text );	  // the console's chat list
	void ( *playChatSound )();						  // sound 283, 2D at the definition's volume
	void ( *popTopScreen )();
	// The current player profile's slot values; null keeps the defaults above.
	void ( *getProfileSlot )( SessionProfileSlot &out );
	// A computer profile's 11 values and name by index; false (nothing written) for an unknown index.
	bool ( *getComputerProfile )( int32_t index, int32_t values[COMPUTER_PROFILE_VALUES], Q_String &name );
	// Stores a received computer profile for a slot, replacing the slot's previous one (its index, 0 when
	// none); returns the new index, 0 when it could not be stored.
	int32_t ( *storeComputerProfile )( int32_t previous, const int32_t values[COMPUTER_PROFILE_VALUES],
									   const Q_String &name );
	// The player count of a level's header; false when the level cannot be read.
	bool ( *readLevelPlayerCount )( const Q_String &levelFile, int32_t &count );
	// Internet matchmaking is active (the staging room came from the lobby).
	bool ( *isMatchmakingActive )();
	// The game has started: the lobby room is left and matchmaking switched off.
	void ( *leaveMatchmaking )();
};

extern SessionServices g_SessionServices;

#endif
