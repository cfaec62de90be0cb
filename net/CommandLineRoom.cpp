#include "net/CommandLineRoom.h"

#include <cstring>

#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"

CommandLineRoom g_CommandLineRoom;

namespace {

constexpr int32_t GAME_KIND_LAN = 3;
constexpr int32_t GAME_KIND_COMMAND_LINE_JOIN = 5;
constexpr int32_t MIN_ROOM_PLAYERS = 2;

} // namespace

/*
================
CommandLineRoom::Reset
================
*/
void CommandLineRoom::Reset() {
	if ( state != ROOM_NONE ) {
		g_NetworkSession.SetStatusCallback( nullptr, nullptr );
	}
	state = ROOM_NONE;
	host = false;
	checkSent = false;
	players = 0;
	failureText = 0;
}

/*
================
CommandLineRoom::OnStatus
================
*/
void CommandLineRoom::OnStatus( int32_t kind, uint32_t textId, void *user ) {
	CommandLineRoom *room = static_cast<CommandLineRoom *>( user );
	if ( kind == NetworkSession::STATUS_FAILED && room->state == ROOM_WAITING ) {
		room->state = ROOM_FAILED;
		room->failureText = textId;
	}
}

/*
================
CommandLineRoom::Begin

The room name is the session name the command line gave; a join has the connect address instead.
================
*/
bool CommandLineRoom::Begin() {
	Reset();
	state = ROOM_FAILED;
	host = !g_GameSetup.sessionName.IsEmpty();
	Q_NetAddress address;
	std::memcpy( &address, g_GameSetup.networkAddress, sizeof( address ) );
	if ( !host && address.GetKind() == 0 ) {
		return false;
	}
	if ( host ) {
		players = g_GameSetup.playerCount;
		if ( g_GameSetup.levelName.IsEmpty() || !IsBareLevelName( g_GameSetup.levelName ) || players < MIN_ROOM_PLAYERS ||
			 players > GameSetup::NUM_PLAYER_SLOTS ) {
			failureText = NetworkSession::TEXT_NO_SETTINGS;
			return false;
		}
		for ( int32_t s = 0; s < GameSetup::NUM_SLOTS; s++ ) {
			g_GameSetup.ResetSlot( s );
			g_GameSetup.slots[s].occupied = 0;
		}
		g_GameOptions.gameType = GAME_KIND_LAN;
		if ( !g_NetworkSession.SetMode( 1, true ) ) {
			failureText = NetworkSession::TEXT_NO_GAME;
			return false;
		}
		g_NetworkSession.SetMaxPlayers( players, true );
		g_NetworkSession.SetStatusCallback( OnStatus, this );
		state = ROOM_WAITING;
		return true;
	}
	for ( int32_t s = 0; s < GameSetup::NUM_SLOTS; s++ ) {
		g_GameSetup.slots[s].occupied = 0;
	}
	g_GameSetup.playerCount = 0;
	g_GameOptions.gameType = GAME_KIND_COMMAND_LINE_JOIN;
	if ( !g_NetworkSession.SetMode( 2, true ) ) {
		failureText = NetworkSession::TEXT_NO_ADDRESS;
		return false;
	}
	g_NetworkSession.SetStatusCallback( OnStatus, this );
	state = ROOM_WAITING;
	if ( !g_NetworkSession.Connect() ) {
		state = ROOM_FAILED;
		failureText = NetworkSession::TEXT_NO_ADDRESS;
		return false;
	}
	return true;
}

/*
================
CommandLineRoom::Step

The host checks the room once: every slot of it holds a player the session counted and greeted, a peer in each
slot that is not a computer's. A client that differs gets the settings again from the host's answer to its reply.
================
*/
commandLineRoom_t CommandLineRoom::Step() {
	if ( state != ROOM_WAITING ) {
		return state;
	}
	g_NetworkSession.Pump();
	g_NetworkSession.SendGreetingStep();
	if ( state != ROOM_WAITING ) {
		return state;
	}
	if ( g_GameSetup.startTurnCount != 0 ) {
		state = ROOM_STARTED;
		g_NetworkSession.SetStatusCallback( nullptr, nullptr );
		return state;
	}
	// a computer slot the host filled holds no peer; a player's slot counts once its record came (until then the
	// host's set-up, and so its checksum, leaves the slot out)
	int32_t computers = 0;
	bool	recorded = true;
	for ( int32_t s = 0; s < players; s++ ) {
		const GameSetupSlot &slot = g_GameSetup.slots[s];
		computers += slot.takingPart != 0 && slot.playerType == GameSetup::PLAYER_TYPE_COMPUTER ? 1 : 0;
		recorded = recorded && slot.takingPart != 0;
	}
	if ( host && !checkSent && recorded && static_cast<int32_t>( g_NetworkSession.GetPeer().GetPlayerCount() ) == players - computers &&
		 g_NetworkSession.CountPlayers() == players && g_NetworkSession.IsGreetingDone() ) {
		g_GameCommandQueue.SendReadyCheck( 1 );
		checkSent = true;
	}
	return state;
}
