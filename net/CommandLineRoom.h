#ifndef NET_COMMANDLINEROOM_H
#define NET_COMMANDLINEROOM_H

#include <cstdint>

/*
===============================================================================

	CommandLineRoom

	A multiplayer room asked for on the command line, run without the
	staging-room screen: "RoomName" hosts the level named by "map" for
	"MaxPlayers" players (2 to 8), "ConnectIP" with "ConnectPort" joins that
	address. The host starts the ready check once every slot of the room
	holds a greeted player; the session's own messages then start the game
	on every machine (message 8 leads to the new network game state).

	Step runs one frame of the room (the session's pump and the greeting);
	a join failure or a room without a level ends it as failed, with the
	status text of the failure.

===============================================================================
*/

enum commandLineRoom_t {
	ROOM_NONE,	  // no room was asked for, or it was never begun
	ROOM_WAITING, // hosting or joining, the game has not started
	ROOM_STARTED, // the start turn and seed arrived
	ROOM_FAILED
};

class CommandLineRoom {
public:
	// Opens the session as host or client from the command line's set-up; false (failed) when nothing was asked
	// for or the session could not open.
	bool			  Begin();
	// One frame; the room's state after it.
	commandLineRoom_t Step();
	commandLineRoom_t GetState() const { return state; }
	bool			  IsHost() const { return host; }
	// The interface text of the failure (0 none).
	uint32_t		  GetFailureText() const { return failureText; }
	void			  Reset();

private:
	static void OnStatus( int32_t kind, uint32_t textId, void *user );

	commandLineRoom_t state = ROOM_NONE;
	bool			  host = false;
	bool			  checkSent = false;
	int32_t			  players = 0;
	uint32_t		  failureText = 0;
};

extern CommandLineRoom g_CommandLineRoom;

#endif
