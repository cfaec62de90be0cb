#ifndef NET_Q_LOCALTURNPEER_H
#define NET_Q_LOCALTURNPEER_H

#include <cstdint>

#include "net/NetTurns.h"

/*
===============================================================================

	Q_LocalTurnPeer

	The engine peer: the players of a session and the exchange of their turn
	messages. It keeps the send turn (the last turn sent) and the current
	turn (the next turn to collect); the turn after t is t + 1, except that
	after 0xFFFFFFFE comes 0 (0xFFFFFFFF stands for none).

	So far the peer serves the single-player session: its one player is the
	local machine, and a message sent to all players reaches the local player
	through the loopback connection, without a socket. Each player keeps the
	messages of the turns not yet collected in a fixed inbox; a message longer
	than a turn buffer is kept as its length only, so the receiver refuses it.

===============================================================================
*/


struct Q_TurnMessageView {
	const uint8_t *bytes; // null when the message was too long to keep
	uint32_t	   length;
};

class Q_LocalTurnPeer {
public:
	static constexpr int32_t  MAX_PLAYERS = 10;
	static constexpr int32_t  INBOX_TURNS = 8;
	static constexpr uint32_t TURN_BUFFER_BYTES = 1024;

	Q_LocalTurnPeer();

	// Starts a one-player session with the local player as player id localId.
	bool StartLocal( int32_t localId );
	// Ends the session; every player leaves and the turn counters become none.
	void Stop();
	bool IsStarted() const { return started; }

	int32_t	 GetLocalPlayer() const { return started ? localPlayer : -1; }
	int32_t	 CountPlayers() const;
	bool	 IsPlayerInTurn( int32_t id ) const;
	uint32_t GetTurn() const { return currentTurn; }
	uint32_t GetSendTurn() const { return sendTurn; }
	// The last turn received from player id, none when nothing came.
	uint32_t GetLastTurnFrom( int32_t id ) const;

	// Sends the message of the next send turn to every player and advances the send turn.
	bool	SendToAll( const uint8_t *bytes, uint32_t length );
	// When every player in the current turn has its message, hands them out by player id
	// (valid until the next collect) and advances the current turn.
	bool	CollectTurn( int32_t maxPlayers, Q_TurnMessageView *messages );
	// Player id joins the running session and takes part from the current turn on.
	bool	AddPlayer( int32_t id );
	// Player id's message of a turn has arrived (the transport's delivery); false when the
	// player is not in the session or its inbox is full.
	bool	ReceiveTurn( int32_t id, uint32_t turn, const uint8_t *bytes, uint32_t length );
	// Takes player id out of the session; reason and flag are kept for the session's report.
	void	DropPlayer( int32_t id, int32_t reason, int32_t flag );
	int32_t GetLastDropReason() const { return lastDropReason; }

private:
	struct InboxEntry {
		uint32_t turn; // NET_TURN_NONE when free
		uint32_t length;
		uint8_t	 bytes[TURN_BUFFER_BYTES];
	};
	struct Player {
		bool	   inSession;
		bool	   inTurn;
		uint32_t   lastTurnFrom;
		InboxEntry inbox[INBOX_TURNS];
	};

	bool Deliver( Player &player, uint32_t turn, const uint8_t *bytes, uint32_t length );
	void ClearPlayer( Player &player );

	bool	   started;
	int32_t	   localPlayer;
	uint32_t   sendTurn;
	uint32_t   currentTurn;
	int32_t	   lastDropReason;
	Player	   players[MAX_PLAYERS];
	InboxEntry collected[MAX_PLAYERS];
};

#endif
