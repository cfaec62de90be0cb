#ifndef NET_NETWORKSESSION_H
#define NET_NETWORKSESSION_H

#include <cstdint>

#include "app/TurnServices.h"
#include "base/Q_String.h"
#include "net/Q_NetPeer.h"
#include "net/Q_PacketPool.h"

class GameCommandExecutor;

/*
===============================================================================

	NetworkSession

	The game's network session. Its mode is 0 when no network game runs
	(a local game or the menus), 1 for the host and 2 for a client. Start-up
	starts it and shutdown switches it to mode 0 and shuts it down.

	The turn controller drives it: the local player's turn messages go out
	through the engine peer, every player's message of a turn is collected,
	recorded into the replay being written and decoded in player-slot order;
	during playback the recorded messages are decoded instead.

	A player whose turn message carries a synchronisation CRC other than the
	local record's for that turn is out of step: it is dropped, and the turn
	reports it (by name, or as several players) in the game interface's
	message window through the turn controller's front end. Until the game
	interface is up and the first step has run, such a turn is not counted.

	A turn message is { i32 99, i32 game turn number, i32 turn T, i32 sender
	peer id, the commands, u32 CRC of the sender's synchronisation record
	for T (0 unless networked) }.

	Start opens the engine peer on the session's socket (none for the game:
	its one-player session talks only over the loopback connection) and
	hosts a session of the local player at peer index 0; player slot i is
	peer index i.

===============================================================================
*/

// What the session needs of the player manager.
class SessionPlayers {
public:
	virtual ~SessionPlayers() = default;

	virtual bool	IsPlayerActive( int32_t slot ) = 0;
	virtual bool	IsComputerPlayer( int32_t slot ) = 0;
	// Marks the player inactive and takes it out of play.
	virtual void	RemovePlayer( int32_t slot ) = 0;
	virtual int32_t GetLocalPlayerSlot() = 0;
};

class NetworkSession : public TurnSession {
public:
	static constexpr int32_t  TURN_MESSAGE_TYPE = 99;
	static constexpr uint32_t TURN_HEADER_BYTES = 16;
	static constexpr uint32_t TURN_BUFFER_BYTES = 1024;
	static constexpr int32_t  DROP_BAD_STREAM = 1;
	static constexpr int32_t  DROP_OUT_OF_STEP = 2;
	static constexpr uint32_t TEXT_OUT_OF_STEP = 29; // game text: "%s" the player's name
	static constexpr uint32_t TEXT_SEVERAL_OUT_OF_STEP = 30;
	static constexpr int32_t  MAX_PLAYERS = 10;
	// The peer's message maxima and the transport's: a full turn message plus the largest header fits.
	static constexpr uint32_t MAX_PEER_MESSAGE = 400;
	static constexpr uint32_t MAX_TRANSPORT_MESSAGE = 512;

	NetworkSession();

	// Starts the session (a one-player session, the local player at peer index 0); true when it runs.
	// A running session is closed first.
	bool				 Start();
	// The socket kind and port the next Start opens (kind 0, the default, opens no socket).
	void				 SetSocket( uint32_t kind, uint32_t port );
	// The second start step (not run for a client); true when it succeeded.
	bool				 StartSecond();
	// Switches to mode 0 and stops the session.
	void				 Shutdown();
	// Sets the mode; force switches even while a game runs.
	void				 SetMode( int32_t newMode, bool force );
	int32_t				 GetMode() const { return mode; }
	bool				 IsStarted() const { return peer.GetState() == NPS_IN_SESSION; }
	// Registers the player manager's and the command executors' services; null unregisters.
	void				 SetPlayers( SessionPlayers *players );
	void				 SetExecutor( GameCommandExecutor *executor );
	GameCommandExecutor *GetExecutor() const { return executor; }
	// Turn sending on or off (game initialisation and the end of a game).
	void				 SetTurnsActive( bool on ) { peer.SetTurnsActive( on ); }
	bool				 AreTurnsActive() const { return peer.AreTurnsActive(); }
	// Synchronisation checking on or off (off stays off until the records are reset).
	void				 SetSyncChecks( bool on );
	// The game setup's session mode is host or client.
	bool				 IsNetworked() const;

	// TurnSession
	bool	 IsRunning() override;
	void	 Pump() override;
	bool	 SendTurn() override;
	bool	 ProcessTurn() override;
	bool	 ReplayTurn() override;
	int32_t	 GetTurnLag() override;
	uint32_t GetCurrentTurn() override;
	uint32_t GetTurnCounter() override;
	void	 LobbyStep() override;
	void	 StopSyncChecking() override;
	bool	 IsSyncChecking() override;

	// Takes a player out of the session with a reason (1 bad command stream, 2 out of step); the local
	// player stays in its own session, but the drop is reported all the same.
	void			DropPlayer( int32_t slot, int32_t reason );
	// The last drop asked for: its slot (-1 when none since Start) and reason.
	int32_t			GetLastDropSlot() const { return lastDropSlot; }
	int32_t			GetLastDropReason() const { return lastDropReason; }
	void			SetOutOfStep() { outOfStep = true; }
	bool			IsOutOfStep() const { return outOfStep; }
	// Players found out of step in the last processed turn, and the last of them.
	int32_t			GetOutOfStepCount() const { return outOfStepCount; }
	int32_t			GetOutOfStepSlot() const { return outOfStepSlot; }
	// The out-of-step report of the last processed turn that found a player out of step.
	const Q_String &GetOutOfStepReport() const { return outOfStepReport; }

	Q_NetPeer	   &GetPeer() { return peer; }
	SessionPlayers *GetPlayers() const { return players; }

private:
	Q_PacketPool		 pool;
	Q_NetPeer			 peer;
	SessionPlayers		*players;
	GameCommandExecutor *executor;
	int32_t				 mode;
	uint32_t			 socketKind;
	uint32_t			 port;
	int32_t				 lastDropSlot;
	int32_t				 lastDropReason;
	bool				 outOfStep;
	int32_t				 outOfStepCount;
	int32_t				 outOfStepSlot;
	Q_String			 outOfStepReport;
	uint8_t				 turnBuffer[TURN_BUFFER_BYTES];
};

extern NetworkSession g_NetworkSession;

// Registers the session with the turn controller and game initialisation (start-up); Unregister undoes it.
void RegisterNetworkSessionServices();
void UnregisterNetworkSessionServices();

#endif
