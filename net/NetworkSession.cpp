#include "net/NetworkSession.h"

#include "app/GameInitialize.h"
#include "app/GameSetup.h"
#include "app/ReplayFile.h"
#include "app/TurnController.h"
#include "net/CommandBytes.h"
#include "net/GameCommandDecoder.h"
#include "net/GameCommandQueue.h"
#include "net/Q_SyncRecord.h"

NetworkSession g_NetworkSession;

static constexpr int32_t  NUM_TURN_SLOTS = NetworkSession::MAX_PLAYERS;
static constexpr int32_t  NUM_REPLAY_SLOTS = 8;
static constexpr uint32_t MAX_OUTGOING_BYTES = NetworkSession::TURN_HEADER_BYTES + GameCommandQueue::CAPACITY + 4u;

/*
================
NetworkSession::NetworkSession
================
*/
NetworkSession::NetworkSession()
	: players( nullptr ), executor( nullptr ), mode( 0 ), socketKind( 0 ), port( 0 ), lastDropSlot( -1 ),
	  lastDropReason( 0 ), outOfStep( false ), outOfStepCount( 0 ), outOfStepSlot( -1 ), turnBuffer() {
}

void NetworkSession::SetSocket( uint32_t kind, uint32_t p ) {
	socketKind = kind;
	port = p;
}

/*
================
NetworkSession::Start
================
*/
bool NetworkSession::Start() {
	peer.Close();
	pool.Init( 1024, 512, 0 );
	Q_NetPeerSettings settings;
	settings.pool = &pool;
	settings.maxPlayers = static_cast<uint32_t>( MAX_PLAYERS );
	settings.maxUserMessage = settings.maxTurnMessage = MAX_PEER_MESSAGE;
	settings.maxSessionName = settings.maxSessionData = settings.maxPlayerData = MAX_PEER_MESSAGE;
	settings.transport.maxMessage = MAX_TRANSPORT_MESSAGE;
	settings.transport.socketKind = socketKind;
	settings.transport.port = port;
	lastDropSlot = -1;
	lastDropReason = 0;
	peer.SetTurnsActive( true );
	if ( !peer.Open( settings ) || !peer.Host( Q_NetHostParams() ) ) {
		peer.Close();
		return false;
	}
	g_GameCommandQueue.Reset();
	g_GameCommandQueue.SetSenderSlot( -1 );
	outOfStep = false;
	outOfStepCount = 0;
	outOfStepSlot = -1;
	outOfStepReport.Clear();
	return true;
}

/*
================
NetworkSession::StartSecond
================
*/
bool NetworkSession::StartSecond() {
	return IsStarted();
}

/*
================
NetworkSession::Shutdown
================
*/
void NetworkSession::Shutdown() {
	mode = 0;
	peer.Close();
	g_GameCommandQueue.Reset();
	g_GameCommandQueue.SetSenderSlot( -1 );
}

/*
================
NetworkSession::SetMode

Host and client sessions need the transport, which is not built yet; every mode runs the one-player session.
================
*/
void NetworkSession::SetMode( int32_t newMode, bool ) {
	mode = newMode;
}

void NetworkSession::SetPlayers( SessionPlayers *p ) { players = p; }
void NetworkSession::SetExecutor( GameCommandExecutor *e ) { executor = e; }

/*
================
NetworkSession::SetSyncChecks
================
*/
void NetworkSession::SetSyncChecks( bool on ) {
	if ( on ) {
		ResetSyncRecords();
	} else {
		::StopSyncChecking();
	}
}

/*
================
NetworkSession::IsNetworked
================
*/
bool NetworkSession::IsNetworked() const {
	return g_GameSetup.sessionMode != 0;
}

bool NetworkSession::IsRunning() { return IsStarted(); }

/*
================
NetworkSession::Pump

Runs the peer's transport, which delivers the messages sent since (the loopback connection's too).
================
*/
void NetworkSession::Pump() {
	peer.Pump( true );
}

/*
================
NetworkSession::SendTurn
================
*/
bool NetworkSession::SendTurn() {
	const uint32_t turn = NextNetTurn( peer.GetSendTurn() );
	uint32_t	   crc = 0;
	if ( IsNetworked() ) {
		crc = GetSyncCrc( static_cast<int32_t>( turn ) );
		BeginSyncTurn( static_cast<int32_t>( NextNetTurn( turn ) ) );
		uint8_t number[4];
		PutLE32( number, turn );
		AppendSyncData( number, sizeof( number ) );
	}
	uint8_t		   message[MAX_OUTGOING_BYTES];
	const uint32_t commands = g_GameCommandQueue.GetUsed();
	PutLE32( message, static_cast<uint32_t>( TURN_MESSAGE_TYPE ) );
	PutLE32( message + 4, g_TurnController.GetTurnNumber() );
	PutLE32( message + 8, turn );
	PutLE32( message + 12, static_cast<uint32_t>( peer.GetLocalPlayer() ) );
	for ( uint32_t i = 0; i < commands; i++ ) {
		message[TURN_HEADER_BYTES + i] = g_GameCommandQueue.GetBuffer()[i];
	}
	PutLE32( message + TURN_HEADER_BYTES + commands, crc );
	Q_BufferChain chain;
	chain.PushPiece( message, TURN_HEADER_BYTES + commands + 4u );
	const bool sent = peer.SendToAll( chain );
	g_GameCommandQueue.Reset();
	return sent;
}

/*
================
FormatPlayerText

A game text with the player's name in place of its first "%s" ("%%" is a percent sign). Any other
placeholder stays as written: the text comes from a data file and never reads arguments it was not given.
================
*/
static void FormatPlayerText( uint32_t id, const Q_String &name, Q_String &out ) {
	out.Clear();
	Q_String format;
	if ( !GetGameText( id, format ) ) {
		return;
	}
	const char16_t *units = format.GetBuffer();
	const uint32_t	length = format.GetLength();
	bool			named = false;
	for ( uint32_t i = 0; i < length; i++ ) {
		const char16_t piece[2] = { units[i], 0 };
		if ( units[i] == u'%' && i + 1 < length ) {
			if ( units[i + 1] == u'%' ) {
				out.AppendWide( u"%" );
				i++;
				continue;
			}
			if ( units[i + 1] == u's' && !named ) {
				out.Append( name );
				named = true;
				i++;
				continue;
			}
		}
		out.AppendWide( piece );
	}
}

/*
================
NetworkSession::ProcessTurn
================
*/
bool NetworkSession::ProcessTurn() {
	const uint32_t turn = peer.GetTurn();
	Q_PacketHandle messages[NUM_TURN_SLOTS];
	if ( !peer.CollectTurn( NUM_TURN_SLOTS, messages ) ) {
		return false;
	}
	outOfStep = false;
	outOfStepCount = 0;
	outOfStepSlot = -1;
	for ( int32_t slot = 0; slot < NUM_TURN_SLOTS; slot++ ) {
		// Only the players taking part in the turn have a message; a drop below may free the dropped player's.
		if ( messages[slot] == nullptr ) {
			continue;
		}
		g_GameCommandQueue.SetSenderSlot( slot );
		const uint32_t length = pool.CopyOut( messages[slot], turnBuffer, TURN_BUFFER_BYTES );
		outOfStep = false;
		const bool active = players != nullptr && players->IsPlayerActive( slot );
		if ( g_TurnController.GetTurnNumber() == 0 || active ) {
			if ( g_ReplayFile.IsRecording() ) {
				g_ReplayFile.WriteRecord( slot, turnBuffer, length );
			}
			GameCommandDecoder( turnBuffer, length );
		}
		if ( outOfStep ) {
			FormatPlayerText( TEXT_OUT_OF_STEP, g_GameSetup.slots[slot].playerName, outOfStepReport );
			DropPlayer( slot, DROP_OUT_OF_STEP );
			outOfStepCount++;
			outOfStepSlot = slot;
		}
		if ( !IsStarted() ) {
			g_GameCommandQueue.SetSenderSlot( -1 );
			return false;
		}
	}
	g_GameCommandQueue.SetSenderSlot( -1 );
	if ( IsNetworked() ) {
		ReleaseSyncTurn( static_cast<int32_t>( turn ) );
	}
	if ( outOfStepCount > 0 ) {
		if ( outOfStepCount > 1 ) {
			outOfStepReport.Clear();
			GetGameText( TEXT_SEVERAL_OUT_OF_STEP, outOfStepReport );
		}
		TurnFrontEnd *frontEnd = g_TurnController.GetFrontEnd();
		if ( frontEnd == nullptr || !frontEnd->IsGameInterfaceUp() || g_FirstStepPending != 0 ) {
			return false;
		}
		frontEnd->ShowMessageReport( outOfStepReport );
	}
	return true;
}

/*
================
NetworkSession::ReplayTurn
================
*/
bool NetworkSession::ReplayTurn() {
	if ( players == nullptr ) {
		return true;
	}
	for ( int32_t slot = 0; slot < NUM_REPLAY_SLOTS; slot++ ) {
		if ( !players->IsPlayerActive( slot ) || players->IsComputerPlayer( slot ) ) {
			continue;
		}
		g_GameCommandQueue.SetSenderSlot( slot );
		uint32_t length = 0;
		for ( ;; ) {
			if ( !g_ReplayFile.ReadRecord( turnBuffer, TURN_BUFFER_BYTES, length ) || length <= 4 ) {
				g_GameCommandQueue.SetSenderSlot( -1 );
				return true;
			}
			const int32_t kind = ReplayFile::RecordKind( turnBuffer, length );
			if ( kind == ReplayFile::RECORD_TURN ) {
				break;
			}
			if ( kind == ReplayFile::MARKER_END ) {
				g_GameCommandQueue.SetSenderSlot( -1 );
				return true;
			}
			if ( kind == ReplayFile::MARKER_PLAYER_LEFT ) {
				const int32_t left = ReplayFile::MarkerSlot( turnBuffer, length );
				if ( left >= 0 && left < NUM_TURN_SLOTS ) {
					players->RemovePlayer( left );
				}
			}
		}
		GameCommandDecoder( turnBuffer, length );
	}
	g_GameCommandQueue.SetSenderSlot( -1 );
	return true;
}

/*
================
NetworkSession::GetTurnLag
================
*/
int32_t NetworkSession::GetTurnLag() {
	if ( !IsStarted() || peer.GetPlayerCount() == 0 ) {
		return 1;
	}
	const uint32_t sent = peer.GetSendTurn();
	uint32_t	   low = sent;
	for ( int32_t id = 0; id < MAX_PLAYERS; id++ ) {
		if ( id == peer.GetLocalPlayer() || !peer.IsPlayerInCurrentTurn( id, true ) ) {
			continue;
		}
		const uint32_t t = peer.GetLastTurnFrom( id );
		if ( t < low ) {
			low = t;
		}
	}
	return static_cast<int32_t>( sent - low );
}

uint32_t NetworkSession::GetCurrentTurn() { return peer.GetTurn(); }
uint32_t NetworkSession::GetTurnCounter() { return peer.GetSendTurn(); }

/*
================
NetworkSession::LobbyStep

The greeting of joined players belongs to networked sessions; a local session has nobody to greet.
================
*/
void NetworkSession::LobbyStep() {
}

void NetworkSession::StopSyncChecking() { ::StopSyncChecking(); }
bool NetworkSession::IsSyncChecking() { return ::IsSyncChecking(); }

/*
================
NetworkSession::DropPlayer
================
*/
void NetworkSession::DropPlayer( int32_t slot, int32_t reason ) {
	lastDropSlot = slot;
	lastDropReason = reason;
	peer.DropPlayer( slot, static_cast<uint32_t>( reason ), true );
}

/*
================
RegisterNetworkSessionServices
================
*/
void RegisterNetworkSessionServices() {
	g_TurnController.SetSession( &g_NetworkSession );
	g_GameInitServices.setTurnsActive = []( bool on ) { g_NetworkSession.SetTurnsActive( on ); };
	g_GameInitServices.resetSyncRecords = ResetSyncRecords;
}

/*
================
UnregisterNetworkSessionServices
================
*/
void UnregisterNetworkSessionServices() {
	g_TurnController.SetSession( nullptr );
	g_GameInitServices.setTurnsActive = nullptr;
	g_GameInitServices.resetSyncRecords = nullptr;
}
