#include "net/Q_LocalTurnPeer.h"

#include <cstring>

/*
================
Q_LocalTurnPeer::Q_LocalTurnPeer
================
*/
Q_LocalTurnPeer::Q_LocalTurnPeer() : started( false ), localPlayer( -1 ), sendTurn( NET_TURN_NONE ), currentTurn( NET_TURN_NONE ),
									 lastDropReason( 0 ) {
	Stop();
}

/*
================
Q_LocalTurnPeer::ClearPlayer
================
*/
void Q_LocalTurnPeer::ClearPlayer( Player &player ) {
	player.inSession = false;
	player.inTurn = false;
	player.lastTurnFrom = NET_TURN_NONE;
	for ( InboxEntry &entry : player.inbox ) {
		entry.turn = NET_TURN_NONE;
		entry.length = 0;
	}
}

/*
================
Q_LocalTurnPeer::StartLocal
================
*/
bool Q_LocalTurnPeer::StartLocal( int32_t localId ) {
	if ( localId < 0 || localId >= MAX_PLAYERS ) {
		return false;
	}
	Stop();
	started = true;
	localPlayer = localId;
	sendTurn = NET_TURN_NONE;
	currentTurn = 0;
	players[localId].inSession = true;
	players[localId].inTurn = true;
	return true;
}

/*
================
Q_LocalTurnPeer::Stop
================
*/
void Q_LocalTurnPeer::Stop() {
	started = false;
	localPlayer = -1;
	sendTurn = NET_TURN_NONE;
	currentTurn = NET_TURN_NONE;
	lastDropReason = 0;
	for ( Player &player : players ) {
		ClearPlayer( player );
	}
	for ( InboxEntry &entry : collected ) {
		entry.turn = NET_TURN_NONE;
		entry.length = 0;
	}
}

/*
================
Q_LocalTurnPeer::CountPlayers
================
*/
int32_t Q_LocalTurnPeer::CountPlayers() const {
	int32_t n = 0;
	for ( const Player &player : players ) {
		n += player.inSession ? 1 : 0;
	}
	return n;
}

/*
================
Q_LocalTurnPeer::IsPlayerInTurn
================
*/
bool Q_LocalTurnPeer::IsPlayerInTurn( int32_t id ) const {
	return started && id >= 0 && id < MAX_PLAYERS && players[id].inSession && players[id].inTurn;
}

/*
================
Q_LocalTurnPeer::GetLastTurnFrom
================
*/
uint32_t Q_LocalTurnPeer::GetLastTurnFrom( int32_t id ) const {
	return ( id >= 0 && id < MAX_PLAYERS ) ? players[id].lastTurnFrom : NET_TURN_NONE;
}

/*
================
Q_LocalTurnPeer::Deliver

A full inbox refuses the message: the sender's turns run too far ahead of collection.
================
*/
bool Q_LocalTurnPeer::Deliver( Player &player, uint32_t turn, const uint8_t *bytes, uint32_t length ) {
	for ( InboxEntry &entry : player.inbox ) {
		if ( entry.turn == NET_TURN_NONE ) {
			entry.turn = turn;
			entry.length = length;
			if ( length <= TURN_BUFFER_BYTES && length != 0 ) {
				std::memcpy( entry.bytes, bytes, length );
			}
			player.lastTurnFrom = turn;
			return true;
		}
	}
	return false;
}

/*
================
Q_LocalTurnPeer::SendToAll

Every player of this session is the local one, reached through the loopback connection.
================
*/
bool Q_LocalTurnPeer::SendToAll( const uint8_t *bytes, uint32_t length ) {
	if ( !started || ( length != 0 && bytes == nullptr ) ) {
		return false;
	}
	const uint32_t turn = NextNetTurn( sendTurn );
	Player		  &self = players[localPlayer];
	if ( !Deliver( self, turn, bytes, length ) ) {
		return false;
	}
	sendTurn = turn;
	return true;
}

/*
================
Q_LocalTurnPeer::AddPlayer
================
*/
bool Q_LocalTurnPeer::AddPlayer( int32_t id ) {
	if ( !started || id < 0 || id >= MAX_PLAYERS || players[id].inSession ) {
		return false;
	}
	players[id].inSession = true;
	players[id].inTurn = true;
	return true;
}

/*
================
Q_LocalTurnPeer::ReceiveTurn
================
*/
bool Q_LocalTurnPeer::ReceiveTurn( int32_t id, uint32_t turn, const uint8_t *bytes, uint32_t length ) {
	if ( !started || id < 0 || id >= MAX_PLAYERS || !players[id].inSession || ( length != 0 && bytes == nullptr ) ) {
		return false;
	}
	return Deliver( players[id], turn, bytes, length );
}

/*
================
Q_LocalTurnPeer::CollectTurn
================
*/
bool Q_LocalTurnPeer::CollectTurn( int32_t maxPlayers, Q_TurnMessageView *messages ) {
	if ( !started || messages == nullptr ) {
		return false;
	}
	const int32_t n = maxPlayers < MAX_PLAYERS ? maxPlayers : MAX_PLAYERS;
	InboxEntry	 *found[MAX_PLAYERS] = {};
	for ( int32_t id = 0; id < n; id++ ) {
		if ( !IsPlayerInTurn( id ) ) {
			continue;
		}
		for ( InboxEntry &entry : players[id].inbox ) {
			if ( entry.turn == currentTurn ) {
				found[id] = &entry;
			}
		}
		if ( found[id] == nullptr ) {
			return false;
		}
	}
	for ( int32_t id = 0; id < n; id++ ) {
		messages[id] = { nullptr, 0 };
		if ( found[id] == nullptr ) {
			continue;
		}
		collected[id].turn = found[id]->turn;
		collected[id].length = found[id]->length;
		if ( found[id]->length <= TURN_BUFFER_BYTES ) {
			std::memcpy( collected[id].bytes, found[id]->bytes, found[id]->length );
			messages[id] = { collected[id].bytes, collected[id].length };
		} else {
			messages[id] = { nullptr, found[id]->length };
		}
		found[id]->turn = NET_TURN_NONE;
		found[id]->length = 0;
	}
	currentTurn = NextNetTurn( currentTurn );
	return true;
}

/*
================
Q_LocalTurnPeer::DropPlayer
================
*/
void Q_LocalTurnPeer::DropPlayer( int32_t id, int32_t reason, int32_t ) {
	if ( id < 0 || id >= MAX_PLAYERS ) {
		return;
	}
	lastDropReason = reason;
	ClearPlayer( players[id] );
}
