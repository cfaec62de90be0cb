#include "net/NetworkSession.h"

#include "app/StateHash.h"

#include <cstring>

#include "app/AppServices.h"
#include "app/ApplicationObject.h"
#include "app/GameClock.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/RealTimeSource.h"
#include "app/ReplayFile.h"
#include "app/TurnController.h"
#include "base/Q_File.h"
#include "base/Q_Timing.h"
#include "net/CommandBytes.h"
#include "net/GameCommandDecoder.h"
#include "net/GameCommandQueue.h"
#include "net/Q_SyncRecord.h"
#include "net/SessionServices.h"
#include "platform/crypto/Hmac.h"
#include "platform/win/Clock.h"
#include "platform/win/Thread.h"

NetworkSession	g_NetworkSession;
SessionServices g_SessionServices;
int32_t			g_NetworkMode = 0;

static constexpr int32_t  NUM_TURN_SLOTS = NetworkSession::MAX_PLAYERS;
static constexpr int32_t  NUM_REPLAY_SLOTS = 8;
static constexpr uint32_t MAX_OUTGOING_BYTES = NetworkSession::TURN_HEADER_BYTES + GameCommandQueue::CAPACITY + 4u;
static_assert( MAX_OUTGOING_BYTES == NetworkSession::MAX_TURN_MESSAGE );
static constexpr uint32_t SESSION_PLAYERS = 8;
static constexpr int32_t  GAME_KIND_LOCAL = 2;
static constexpr int32_t  GAME_KIND_LAN = 3;
static constexpr int32_t  GAME_KIND_INTERNET_LOBBY = 4;
static constexpr int32_t  GAME_KIND_INTERNET = 5;
// The wait for a join to complete, once the host admitted the joiner: longer than the peer's own join time-out,
// which ends a join that cannot complete (and leaves the session), so that the session never gives up on a join
// its peer may still complete.
static constexpr uint32_t JOIN_ADMITTED_MS = 65000;
static_assert( JOIN_ADMITTED_MS > Q_NetPeer::JOIN_TIMEOUT );
static constexpr uint32_t STALL_THRESHOLD = 5000;
static constexpr char16_t LISTING_SEPARATOR = 30;
static constexpr uint32_t LISTING_FIELDS = 16;
static constexpr uint32_t LOCAL_INFO_BYTES = 512;
static constexpr uint32_t JOIN_INFO_BYTES = 256;
// The peer events the session handles; the others are registered to be swallowed.
static constexpr uint32_t SESSION_EVENTS[] = { 1, 2, 3, 4, 9, 14, 15, 16, 17, 19, 20, 21, 22, 25, 26, 27, 28, 29 };

static constexpr uint32_t FROZEN_CLOCK_ROUNDS = 200;

static bool s_ProtocolLogsDeleted = false;

static void FormatPlayerText( uint32_t id, const Q_String &name, Q_String &out );

namespace {

uint32_t GameTimer() {
	return g_GameTimer.GetMilliseconds();
}

bool ValidSlot( int32_t id ) {
	return id >= 0 && id < GameSetup::NUM_SLOTS;
}

void OnSessionEvent( const Q_NetEvent &event, void *user ) {
	static_cast<NetworkSession *>( user )->OnEvent( event );
}

void IgnorePing( const Q_NetAddress *, float, void * ) {
}

void OnLeft( void *user ) {
	*static_cast<bool *>( user ) = false;
}

void RemoveProtocolLog( const Q_String &path, void *, bool isDirectory ) {
	if ( !isDirectory ) {
		RemoveFile( path );
	}
}

// The console line of a game text naming a player.
void ConsoleText( uint32_t id, const Q_String &name ) {
	if ( g_SessionServices.addConsoleLine == nullptr ) {
		return;
	}
	Q_String line;
	FormatPlayerText( id, name, line );
	if ( !line.IsEmpty() ) {
		g_SessionServices.addConsoleLine( line );
	}
}

// A decimal field of a listing: digits only (empty is 0), within [low, high].
bool ReadListingNumber( const Q_String &field, int32_t low, int32_t high, int32_t &out ) {
	const uint32_t n = field.GetLength();
	if ( n > 9 ) {
		return false;
	}
	int32_t value = 0;
	for ( uint32_t i = 0; i < n; i++ ) {
		const char16_t c = field[i];
		if ( c < u'0' || c > u'9' ) {
			return false;
		}
		value = value * 10 + ( c - u'0' );
	}
	if ( value < low || value > high ) {
		return false;
	}
	out = value;
	return true;
}

// A listing text field: the separator byte cannot stand inside it.
void AppendListingText( Q_String &out, const Q_String &text ) {
	Q_String	   copy = text;
	const Q_String separator( LISTING_SEPARATOR ), blank( u' ' );
	copy.Replace( separator, blank, true );
	out.Append( copy );
	out.Append( separator );
}

void AppendListingNumber( Q_String &out, int32_t value ) {
	out.Append( Q_String( value ) );
	out.Append( Q_String( LISTING_SEPARATOR ) );
}

} // namespace

/*
================
NetworkSession::NetworkSession
================
*/
NetworkSession::NetworkSession()
	: players( nullptr ), executor( nullptr ), socketKind( 0 ), socketPort( 0 ), playerCount( 0 ), networked( false ),
	  started( false ), shutdownPending( false ), shutDown( false ), lanQueryStarted( false ), joinCounter( -1 ),
	  lagging( false ), stallStart( 0 ), port( DEFAULT_PORT ), joinDeadline( 0 ), joinLastTime( 0 ), joining( 0 ), joinActive( false ), joinState( 0 ),
	  lastShownSeconds( 0 ), joined( 0 ), joinAdmitted( false ), deferredSwitch( false ), deferredValue( false ), chatCallback( nullptr ),
	  chatUser( nullptr ), statusCallback( nullptr ), statusUser( nullptr ), greetingStep( 10 ), lastDropSlot( -1 ),
	  lastDropReason( 0 ), outOfStep( false ), outOfStepCount( 0 ), outOfStepTotal( 0 ), outOfStepSlot( -1 ), turnBuffer() {
	peer.SetTurnsActive( true );
}

NetworkSession::~NetworkSession() {
	peer.Close();
}

void NetworkSession::SetSocket( uint32_t kind, uint32_t p ) {
	socketKind = kind;
	socketPort = p;
}

/*
================
NetworkSession::ResetCounters
================
*/
void NetworkSession::ResetCounters() {
	joinDeadline = 0;
	joinLastTime = 0;
	joining = 0;
	joinActive = false;
	joinState = 0;
	shutdownPending = false;
	shutDown = false;
	playerCount = 0;
	lagging = false;
	stallStart = 0;
	joinCounter = -1;
	joined = 0;
	joinAdmitted = false;
	ClearCallbacks();
	g_GameSetup.startTurnCount = 0;
	lastDropSlot = -1;
	lastDropReason = 0;
	outOfStep = false;
	outOfStepCount = 0;
	outOfStepTotal = 0;
	outOfStepSlot = -1;
	outOfStepReport.Clear();
	reportPending = false;
}

/*
================
NetworkSession::Start

Opens the peer; no session is hosted or joined yet. The transport's messages carry the largest turn
message with the peer's largest header, so a full command buffer always travels.
================
*/
bool NetworkSession::Start( uint16_t startPort ) {
	if ( !s_ProtocolLogsDeleted ) {
		s_ProtocolLogsDeleted = true;
		Q_String pattern;
		GetBaseDirectory( pattern );
		pattern.EnsureTrailingBackslash();
		pattern.AppendWide( u"protlog*.txt" );
		ScanDirectory( pattern, RemoveProtocolLog, nullptr, SCAN_FILES );
	}
	peer.Close();
	started = false;
	ResetCounters();
	pool.Init( 1024, 512, 0 );

	Q_NetPeerSettings settings;
	settings.pool = &pool;
	settings.applicationId = 2;
	settings.version = VERSION;
	settings.maxPlayers = SESSION_PLAYERS;
	settings.maxUserMessage = settings.maxTurnMessage = MAX_PEER_MESSAGE;
	settings.maxSessionName = settings.maxSessionData = settings.maxPlayerData = MAX_PEER_MESSAGE;
	settings.transport.maxMessage = MAX_TRANSPORT_MESSAGE;
	settings.transport.socketKind = socketKind != 0 ? socketKind : ( networked ? NA_UDP : 0u );
	settings.transport.connectTimeout = 60000;
	settings.transport.resendInterval = 12000;
	settings.transport.initialRoundTrip = 400;
	if ( settings.maxTurnMessage < MAX_OUTGOING_BYTES || !settings.IsValid() ) {
		return false;
	}
	const uint32_t chosen = socketPort != 0 ? socketPort : ( g_NetworkMode == 2 ? startPort : port );
	bool		   opened = false;
	if ( chosen == 0 ) {
		for ( uint32_t p = FIRST_PORT; p <= LAST_PORT && !opened; p++ ) {
			settings.transport.port = p;
			opened = peer.Open( settings );
		}
	} else {
		settings.transport.port = chosen;
		opened = peer.Open( settings );
	}
	if ( !opened ) {
		return false;
	}
	for ( const uint32_t type : SESSION_EVENTS ) {
		peer.RegisterEventHandler( type, OnSessionEvent, this );
	}
	peer.SetPingCallback( IgnorePing, nullptr );
	if ( peer.GetTransport() != nullptr ) {
		peer.GetTransport()->SetIdleTimes( 0, 0 );
	}
	// The staging room runs without turns, so the peer delivers players leaving at once; game
	// initialisation switches them on.
	peer.SetTurnsActive( !networked );
	started = true;
	g_GameCommandQueue.Reset();
	g_GameCommandQueue.SetSenderSlot( -1 );
	pendingTurnBytes = 0;
	keptCount = 0; // a new session numbers its turns afresh
	greetingList.clear();
	greetingStep = 10;
	return true;
}

/*
================
NetworkSession::Start

The start-up's session: a local game plays in a one-player session of its own.
================
*/
bool NetworkSession::Start() {
	networked = g_NetworkMode != 0;
	if ( !Start( 0 ) ) {
		return false;
	}
	return g_NetworkMode != 0 || Connect();
}

/*
================
NetworkSession::StartSecond
================
*/
bool NetworkSession::StartSecond() {
	if ( g_NetworkMode == 0 ) {
		return IsStarted() || Connect();
	}
	return Connect();
}

/*
================
NetworkSession::Close
================
*/
void NetworkSession::Close() {
	peer.Close();
	pool.FreeAll();
	started = false;
	lanQueryStarted = false;
}

/*
================
NetworkSession::Shutdown
================
*/
void NetworkSession::Shutdown() {
	if ( shutDown ) {
		return;
	}
	shutdownPending = true;
	lanQueryStarted = false;
	joined = 0;
	if ( peer.GetState() == NPS_IN_SESSION || peer.GetState() == NPS_JOINING ) {
		peer.Leave( OnLeft, &shutdownPending );
		// a clock that stands still (the tests' virtual one) ends the wait after a bounded number of pumps
		const uint32_t begin = win::GetTickCount();
		for ( uint32_t round = 0; shutdownPending && TickDifference( begin, win::GetTickCount() ) <= 10000; round++ ) {
			if ( round >= FROZEN_CLOCK_ROUNDS && win::GetTickCount() == begin ) {
				break;
			}
			peer.Pump( true );
			win::Sleep( 0 );
		}
	}
	shutdownPending = false;
	peer.SetStallThreshold( 0 );
	shutDown = true;
	g_GameCommandQueue.Reset();
	g_GameCommandQueue.SetSenderSlot( -1 );
	pendingTurnBytes = 0;
}

void NetworkSession::Release() {
	Close();
	Shutdown();
}

/*
================
NetworkSession::SetMode
================
*/
bool NetworkSession::SetMode( int32_t newMode, bool force ) {
	if ( newMode == g_NetworkMode && !force ) {
		return true;
	}
	g_NetworkMode = newMode;
	g_GameSetup.sessionMode = newMode;
	Shutdown();
	Close();
	networked = newMode != 0;
	if ( !Start( 0 ) ) {
		return false;
	}
	if ( newMode == 2 ) {
		return true;
	}
	return Connect();
}

/*
================
NetworkSession::Connect
================
*/
bool NetworkSession::Connect() {
	if ( !started ) {
		return false;
	}
	peer.SetOpenSlots( SESSION_PLAYERS );
	startLog.clear();
	startLogBegin = win::GetTickCount();
	LogStart( g_NetworkMode == 2 ? "connect as joiner" : "connect as host" );
	if ( g_NetworkMode != 2 && !IsStarted() && !Host() ) {
		return false;
	}
	if ( g_NetworkMode == 0 ) {
		peer.SetListed( false );
		peer.SetAcceptingPlayers( false );
		return true;
	}
	peer.SetAcceptingPlayers( true );
	if ( g_NetworkMode == 2 && !joining ) {
		peer.SetListed( false );
		peer.SetStallThreshold( 0 );
		Q_NetAddress address;
		std::memcpy( &address, g_GameSetup.networkAddress, sizeof( address ) );
		peer.StartDirectEnumeration( address );
		foundGames.clear();
		const int32_t wait = g_GameOptions.gameType == GAME_KIND_LAN ? 7000 : g_GameOptions.gameType == GAME_KIND_INTERNET ? 120000 :
																															 10000;
		joinDeadline = GameTimer() + static_cast<uint32_t>( wait );
		joinLastTime = joinDeadline - static_cast<uint32_t>( wait );
		joining = 1;
		joinActive = true;
		joinState = 0;
		return true;
	}
	peer.SetListed( true );
	joinCounter = 0;
	const uint32_t begin = GameTimer();
	for ( uint32_t round = 0; joinCounter == 0 && GameTimer() - begin <= 60000; round++ ) {
		if ( round >= FROZEN_CLOCK_ROUNDS && GameTimer() == begin ) {
			break;
		}
		Pump();
		win::Sleep( 0 );
	}
	return joinCounter != 0;
}

/*
================
NetworkSession::BuildLocalPlayerInfo

i32 occupied, i32 colour, i16 team, i16 side, i16 handicap, then the name in its buffer form.
================
*/
void NetworkSession::BuildLocalPlayerInfo( uint8_t *out, uint32_t capacity, uint32_t &length ) const {
	const int32_t local = peer.GetLocalPlayer();
	int32_t		  occupied = 0, colour = -1, team = 0, side = 1, handicap = 0;
	Q_String	  name;
	if ( ValidSlot( local ) ) {
		const GameSetupSlot &slot = g_GameSetup.slots[local];
		occupied = slot.takingPart;
		colour = slot.colour;
		team = slot.team;
		side = slot.side;
		handicap = slot.handicap;
		name = slot.playerName;
	} else {
		SessionProfileSlot profile;
		if ( g_SessionServices.getProfileSlot != nullptr ) {
			g_SessionServices.getProfileSlot( profile );
		}
		colour = profile.colour;
		side = profile.side;
		handicap = profile.handicap;
		name.AssignWide( profile.name );
	}
	length = 0;
	if ( capacity < 14 ) {
		return;
	}
	PutLE32( out, static_cast<uint32_t>( occupied ) );
	PutLE32( out + 4, static_cast<uint32_t>( colour ) );
	PutLE16( out + 8, static_cast<uint16_t>( team ) );
	PutLE16( out + 10, static_cast<uint16_t>( side ) );
	PutLE16( out + 12, static_cast<uint16_t>( handicap ) );
	unsigned int written = 0;
	if ( !name.WriteToBuffer( out + 14, capacity - 14, &written ) ) {
		Q_String empty;
		empty.WriteToBuffer( out + 14, capacity - 14, &written );
	}
	length = 14 + written;
}

/*
================
NetworkSession::Host
================
*/
bool NetworkSession::Host() {
	Q_String name = g_GameSetup.sessionName;
	if ( name.IsEmpty() ) {
		name.AssignWide( u"NewGame" );
	}
	const char		 *narrow = name.GetNarrow();
	static const char data[] = "SESSION DATA";
	static const char host[] = "Host Player";
	Q_NetHostParams	  params;
	params.sessionName = reinterpret_cast<const uint8_t *>( narrow );
	params.sessionNameLength = static_cast<uint32_t>( std::strlen( narrow ) + 1 );
	params.sessionData = reinterpret_cast<const uint8_t *>( data );
	params.sessionDataLength = sizeof( data );
	params.playerData = reinterpret_cast<const uint8_t *>( host );
	params.playerDataLength = sizeof( host );
	advertised.Clear();
	if ( !peer.Host( params ) ) {
		return false;
	}
	// A local game keeps the slots its set-up gave it.
	if ( g_NetworkMode != 0 && g_GameSetup.playerCount == 0 ) {
		SetMaxPlayers( static_cast<int32_t>( peer.GetMaxPlayers() ), false );
	}
	uint8_t	 info[LOCAL_INFO_BYTES];
	uint32_t length = 0;
	BuildLocalPlayerInfo( info, sizeof( info ), length );
	peer.SetLocalPlayerData( info, length );
	peer.SetListed( g_NetworkMode == 1 );
	peer.SetAcceptingPlayers( g_NetworkMode != 0 );
	if ( g_NetworkMode == 1 ) {
		peer.SetStallThreshold( STALL_THRESHOLD );
		const bool internet = g_SessionServices.isMatchmakingActive != nullptr && g_SessionServices.isMatchmakingActive();
		g_GameOptions.gameType = internet ? GAME_KIND_INTERNET : GAME_KIND_LAN;
	} else {
		peer.SetStallThreshold( 0 );
	}
	return true;
}

/*
================
NetworkSession::SetPlayers
================
*/
void NetworkSession::SetPlayers( SessionPlayers *p ) { players = p; }
void NetworkSession::SetExecutor( GameCommandExecutor *e ) { executor = e; }

/*
================
NetworkSession::SetTurnsActive
================
*/
void NetworkSession::SetTurnsActive( bool on, bool deferred ) {
	if ( deferred ) {
		deferredSwitch = true;
		deferredValue = on;
		return;
	}
	peer.SetTurnsActive( on );
}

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
================
*/
void NetworkSession::Pump() {
	if ( deferredSwitch ) {
		deferredSwitch = false;
		peer.SetTurnsActive( deferredValue );
	}
	peer.Pump( true );
	// the admission event ends "joining", but the sequence still waits for the listed settings
	if ( joinActive ) {
		UpdateJoin();
	}
	StallWatch();
}

/*
================
NetworkSession::InGame
================
*/
bool NetworkSession::InGame() const {
	const int32_t state = g_ApplicationObject.GetState();
	return state == APP_STATE_LOCAL_GAME || state == APP_STATE_NETWORK_GAME || state == APP_STATE_GAME_OVER;
}

/*
================
NetworkSession::StallWatch

In a game a silent player is only flagged: the peers agree on its last turn and every machine drops it at
the same turn. Only the host in the staging room with one other player drops it at once.
================
*/
void NetworkSession::StallWatch() {
	if ( !lagging || g_GameClock.IsPaused() || !IsStarted() ) {
		return;
	}
	const uint32_t elapsed = win::GetTickCount() - stallStart;
	const bool	   inGame = InGame();
	const bool	   early = inGame && g_TurnController.GetTurnNumber() < 15;
	const uint32_t limit = early ? 90000u : 15000u;
	const int32_t  local = peer.GetLocalPlayer();
	for ( int32_t id = 0; id < MAX_PLAYERS; id++ ) {
		if ( !IsPlayerConnected( id ) ) {
			continue;
		}
		uint32_t silence = 0;
		if ( id != local ) {
			const uint32_t late = peer.GetPlayerLateness( id, 0 );
			silence = late == NET_TURN_NONE ? 0u : late;
			const uint32_t age = peer.GetPlayerReportAge( id );
			silence = age > silence ? age : silence;
		}
		if ( silence > limit ) {
			if ( inGame || !peer.IsHost() || peer.GetPlayerCount() != 2 ) {
				peer.FlagPlayer( id );
			} else {
				DropPlayer( id, DROP_OUT_OF_STEP );
			}
		}
	}
	if ( elapsed > 2 * limit ) {
		for ( int32_t id = 0; id < MAX_PLAYERS; id++ ) {
			if ( id == local || !IsPlayerConnected( id ) || peer.GetLastTurnFrom( id ) >= peer.GetTurn() ) {
				continue;
			}
			if ( inGame ) {
				peer.FlagPlayer( id );
			} else {
				DropPlayer( id, DROP_OUT_OF_STEP );
			}
		}
	}
}

/*
================
NetworkSession::BrowseLan
================
*/
void NetworkSession::BrowseLan( Q_ListedSessionFunc callback, void *user ) {
	if ( !lanQueryStarted ) {
		lanQueryStarted = peer.StartBroadcastEnumeration( DEFAULT_PORT );
	}
	peer.ForEachListedSession( callback, user );
}

/*
================
NetworkSession::AddFoundGame

A listing kept once per address and session; only this version's games.
================
*/
void NetworkSession::AddFoundGame( const Q_ListedSession &listed, void *context ) {
	NetworkSession *self = static_cast<NetworkSession *>( context );
	if ( listed.name == nullptr || listed.nameLength == 0 ) {
		return;
	}
	uint32_t n = 0;
	while ( n < listed.nameLength && listed.name[n] != 0 ) {
		n++;
	}
	char narrow[Q_String::MAX_CAPACITY + 1];
	n = n < Q_String::MAX_CAPACITY ? n : Q_String::MAX_CAPACITY;
	std::memcpy( narrow, listed.name, n );
	narrow[n] = 0;
	Q_String text;
	text.AssignNarrow( narrow );
	GameInfo info;
	if ( !ParseGameInfo( text, info ) || !info.version.Equals( Q_String( u"9001" ) ) ) {
		return;
	}
	for ( const GameInfo &known : self->foundGames ) {
		if ( known.sessionId == listed.sessionId && known.host.Equals( listed.source ) ) {
			return;
		}
	}
	info.host = listed.source;
	info.sessionId = listed.sessionId;
	self->foundGames.push_back( info );
}

/*
================
NetworkSession::ApplyFoundGame
================
*/
bool NetworkSession::ApplyFoundGame( const GameInfo &info ) {
	g_GameSetup.sessionName = info.gameName;
	g_GameSetup.levelName = info.levelFile;
	g_GameSetup.SetGameSpeed( info.gameSpeed );
	g_GameSetup.matchType = info.gameMode;
	g_GameSetup.startingResources = info.startingResources;
	g_GameSetup.timeLimit = static_cast<uint16_t>( info.timeLimit );
	g_GameSetup.timeLimitOn = info.timeLimit != 0xFFFF ? 1 : 0;
	g_GameSetup.teamsStartTogether = static_cast<uint8_t>( info.randomStarts );
	g_GameSetup.optionByte4 = static_cast<uint8_t>( info.handicapsEnabled );
	g_GameSetup.powerRate = info.resourceRate;
	g_GameSetup.optionByte5 = static_cast<uint8_t>( info.settingFlag );
	return true;
}

/*
================
NetworkSession::JoinSecondsLeft
================
*/
int32_t NetworkSession::JoinSecondsLeft( uint32_t now ) const {
	return static_cast<int32_t>( joinDeadline - now ) / 1000;
}

/*
================
NetworkSession::UpdateJoin
================
*/
void NetworkSession::UpdateJoin() {
	const uint32_t now = GameTimer();
	// The game timer starts again from 0 when a game starts (the menu scene's, behind the connecting dialog): the
	// join keeps the time it had left instead of waiting for the new count to reach the old deadline.
	if ( static_cast<int32_t>( now - joinLastTime ) < 0 ) {
		joinDeadline += now - joinLastTime;
	}
	joinLastTime = now;
	switch ( joinState ) {
		case 0: {
			peer.ForEachListedSession( AddFoundGame, this );
			if ( foundGames.empty() ) {
				if ( JoinSecondsLeft( now ) < 0 ) {
					FailJoin( TEXT_NO_GAME );
				}
				return;
			}
			if ( foundGames[0].players >= foundGames[0].playersPlusOpen ) {
				FailJoin( TEXT_GAME_FULL );
				return;
			}
			joinState = 1;
			joinDeadline += 15000;
			LogStart( "game found" );
		}
			[[fallthrough]];
		case 1: {
			if ( foundGames.empty() || foundGames[0].host.GetKind() == 0 ) {
				FailJoin( TEXT_NO_ADDRESS );
				return;
			}
			const GameInfo &game = foundGames[0];
			uint8_t			info[JOIN_INFO_BYTES];
			uint32_t		infoLength = 0;
			BuildLocalPlayerInfo( info, sizeof( info ), infoLength );
			uint8_t			proof[crypto::HMAC_SHA256_BYTES];
			Q_NetJoinParams params;
			params.host = game.host;
			params.sessionId = static_cast<uint32_t>( game.sessionId );
			params.playerData = info;
			params.playerDataLength = infoLength;
			if ( !g_GameSetup.sessionPassword.IsEmpty() ) {
				MakePasswordProof( g_GameSetup.sessionPassword, game.sessionId, proof );
				params.requestData = proof;
				params.requestDataLength = sizeof( proof );
			}
			if ( !peer.Join( params ) ) {
				FailJoin( TEXT_JOIN_REFUSED );
				return;
			}
			joinState = 2;
			joinDeadline += 45000;
			LogStart( "joining" );
			joinCounter = 0;
			joined = 0;
			joinAdmitted = false;
		}
			[[fallthrough]];
		case 2:
			if ( !joined ) {
				// The host admits one joiner at a time: once it admitted this one, the wait starts again, so that
				// the time queued behind another joiner is not taken from this one's own connections.
				if ( !joinAdmitted && peer.GetLocalPlayer() >= 0 ) {
					joinAdmitted = true;
					LogStart( "admitted as player " + std::to_string( peer.GetLocalPlayer() ) );
					if ( static_cast<int32_t>( joinDeadline - ( now + JOIN_ADMITTED_MS ) ) < 0 ) {
						joinDeadline = now + JOIN_ADMITTED_MS;
					}
				}
				if ( JoinSecondsLeft( now ) < 0 ) {
					FailJoin( TEXT_NOT_ADMITTED );
				}
				return;
			}
			joinState = 3;
			joinDeadline += 30000;
			foundGames.clear();
			[[fallthrough]];
		case 3:
			peer.ForEachListedSession( AddFoundGame, this );
			if ( foundGames.empty() ) {
				if ( JoinSecondsLeft( now ) < 0 ) {
					FailJoin( TEXT_NO_SETTINGS );
				}
				return;
			}
			ApplyFoundGame( foundGames[0] );
			joining = 0;
			joinActive = false;
			joinState = 4;
			peer.SetStallThreshold( STALL_THRESHOLD );
			lastShownSeconds = JoinSecondsLeft( now );
			return;
		case 4:
			lastShownSeconds = JoinSecondsLeft( now );
			return;
		default:
			return;
	}
}

/*
================
NetworkSession::LogStart
================
*/
void NetworkSession::LogStart( const std::string &line ) {
	if ( startLog.size() < START_LOG_LINES + 8 ) {
		startLog.push_back( std::to_string( win::GetTickCount() - startLogBegin ) + " ms: " + line );
	}
}

/*
================
NetworkSession::FailJoin
================
*/
void NetworkSession::FailJoin( uint32_t textId ) {
	LogStart( "join failed in step " + std::to_string( joinState ) + ", text " + std::to_string( textId ) + ", " +
			  std::to_string( foundGames.size() ) + " games found, local player " + std::to_string( peer.GetLocalPlayer() ) );
	CallStatus( STATUS_FAILED, textId );
	joinState = 5;
	joining = 0;
	joinActive = false;
	joinDeadline = GameTimer();
}

/*
================
NetworkSession::MakePasswordProof
================
*/
void NetworkSession::MakePasswordProof( const Q_String &password, int32_t sessionId, uint8_t out[32] ) {
	// The key is the password's UTF-16 units, little-endian.
	uint8_t		   key[2 * 31];
	const uint32_t units = password.GetLength() < 31 ? password.GetLength() : 31u;
	for ( uint32_t i = 0; i < units; i++ ) {
		PutLE16( key + 2 * i, password[i] );
	}
	uint8_t id[4];
	PutLE32( id, static_cast<uint32_t>( sessionId ) );
	crypto::HmacSha256( key, 2 * units, id, sizeof( id ), out );
}

/*
================
NetworkSession::PrepareMatchmakingAdapter
================
*/
bool NetworkSession::PrepareMatchmakingAdapter() {
	if ( !peer.CreateMatchmakingAdapter() ) {
		return false;
	}
	peer.GetMatchmakingAdapter()->SetFlags( 0, 1, 1, 1, 0 );
	return true;
}

bool NetworkSession::ResolveHostAddress( const mm::server_t &entry, uint16_t gamePort, Q_NetAddress &out ) const {
	const MatchmakingAdapter *adapter = peer.GetMatchmakingAdapter();
	return MatchmakingAdapter::ResolveHostAddress( entry, gamePort, adapter != nullptr ? adapter->GetPublicAddress() : 0u, out );
}

/*
================
NetworkSession::OnJoinRequest

A protected game admits a joiner whose proof matches the password for this session; a request without a
proof is refused.
================
*/
void NetworkSession::OnJoinRequest( int32_t id ) {
	if ( g_GameSetup.passwordSet == 0 ) {
		peer.AcceptJoin( id );
		return;
	}
	uint32_t	   length = 0;
	const uint8_t *request = peer.GetJoinRequest( id, &length );
	uint8_t		   expected[crypto::HMAC_SHA256_BYTES];
	MakePasswordProof( g_GameSetup.sessionPassword, peer.GetSessionId(), expected );
	if ( request == nullptr || length != sizeof( expected ) || !crypto::EqualConstantTime( request, expected, sizeof( expected ) ) ) {
		peer.RefuseJoin( id );
		return;
	}
	peer.AcceptJoin( id );
}

/*
================
NetworkSession::OnFileOffered
================
*/
void NetworkSession::OnFileOffered( int32_t transfer ) {
	Q_FileTransfer record;
	if ( !peer.FindFile( transfer, &record ) ) {
		return;
	}
	record.path[sizeof( record.path ) - 1] = 0;
	Q_String name;
	name.AssignNarrow( record.path );
	const bool pathLike = std::strpbrk( record.path, "\\/:" ) != nullptr;
	if ( pathLike || record.nextSendTime != 0 || name.IsEmpty() || !name.Equals( g_GameSetup.levelName ) ||
		 !name.Equals( expectedDownload ) ) {
		peer.DeclineFile( transfer, 1 );
		return;
	}
	g_GameSetup.levelName.Clear();
	Q_String target;
	GetBaseDirectory( target );
	target.EnsureTrailingBackslash();
	target.AppendWide( u"Levels\\" );
	target.Append( name );
	peer.SetFileTarget( transfer, target.GetNarrow() );
	peer.AcceptFile( transfer );
}

/*
================
NetworkSession::OnEvent
================
*/
void NetworkSession::OnEvent( const Q_NetEvent &event ) {
	// events 9 (messages waiting) and 25 (progress) come too often to tell anything
	if ( event.type != 9 && event.type != 25 && ( startLog.size() < START_LOG_LINES || event.type == 2 ) ) {
		LogStart( "event " + std::to_string( event.type ) + " " + std::to_string( event.a ) + " " + std::to_string( event.b ) + " " +
				  std::to_string( event.c ) + ", peer state " + std::to_string( peer.GetState() ) + ", join step " +
				  std::to_string( joinState ) );
	}
	switch ( event.type ) {
		case 1: {
			const int32_t local = peer.GetLocalPlayer();
			if ( ValidSlot( local ) && !g_GameSetup.slots[local].takingPart ) {
				g_GameCommandQueue.SendSlotInfo( local, -1 );
			}
			CallStatus( STATUS_JOINED, TEXT_IN_SESSION );
			joined = 1;
			joining = 0;
			peer.SetStallThreshold( STALL_THRESHOLD );
			break;
		}
		case 2:
			joining = 0;
			joinActive = false;
			joinState = 5;
			CallStatus( STATUS_FAILED, TEXT_SESSION_LOST + static_cast<uint32_t>( event.c ) );
			break;
		case 3:
			if ( g_NetworkMode == 0 ) {
				break;
			}
			joinCounter++;
			if ( ValidSlot( event.a ) ) {
				GameSetupSlot &slot = g_GameSetup.slots[event.a];
				if ( !slot.takingPart ) {
					slot.occupied = 1;
					if ( event.a == 0 ) {
						slot.playerName.AssignWide( u"Host" );
					}
				}
				if ( peer.IsHost() ) {
					GreetPlayer( event.a );
				}
			}
			playerCount++;
			break;
		case 4:
			joinCounter--;
			break;
		case 9:
			g_GameCommandQueue.ReceiveSessionMessages( event.a );
			break;
		case 14:
			lagging = true;
			ConsoleText( TEXT_STALL_BEGAN, g_GameSetup.slots[0].playerName );
			stallStart = win::GetTickCount();
			break;
		case 15:
			lagging = false;
			ConsoleText( TEXT_STALL_ENDED, g_GameSetup.slots[0].playerName );
			break;
		case 16:
			OnJoinRequest( event.a );
			break;
		case 17:
			OnFileOffered( event.a );
			break;
		case 21:
			g_GameCommandQueue.SendLevel( g_GameSetup.levelName );
			break;
		case 25:
			CallStatus( STATUS_PROGRESS, TEXT_JOIN_PROGRESS + static_cast<uint32_t>( event.b ) );
			break;
		case 27:
			OnPlayerLeft( event.a );
			break;
		default:
			// 22: a cancelled transfer names a transfer, not a player; nobody leaves for it.
			break;
	}
}

/*
================
NetworkSession::GreetPlayer
================
*/
void NetworkSession::GreetPlayer( int32_t id ) {
	if ( id == peer.GetLocalPlayer() ) {
		g_GameCommandQueue.SendSlotInfo( id, id );
		return;
	}
	greetingList.push_back( static_cast<uint16_t>( id ) );
	greetingStep = 0;
}

/*
================
NetworkSession::SendGreetingStep
================
*/
void NetworkSession::SendGreetingStep() {
	if ( greetingStep >= 10 || greetingList.empty() ) {
		if ( greetingStep < 10 ) {
			greetingStep = 10;
		}
		return;
	}
	// The sends meant for one player go to every player in the list: one admitted while another's greeting is under
	// way starts it again, and needs the settings and the slot records as much as the first.
	if ( greetingStep == 0 ) {
		for ( const uint16_t id : greetingList ) {
			g_GameCommandQueue.SendFullSettings( id );
		}
	} else if ( greetingStep == 1 ) {
		g_GameCommandQueue.SendGameName( g_GameSetup.sessionName );
	} else {
		const int32_t		 s = greetingStep - 2;
		const GameSetupSlot &slot = g_GameSetup.slots[s];
		if ( slot.takingPart ) {
			for ( const uint16_t id : greetingList ) {
				if ( slot.computerProfile != 0 ) {
					g_GameCommandQueue.SendComputerPlayer( static_cast<uint16_t>( s ), slot.playerName, slot.computerProfile,
														   slot.slotByte, id );
				}
			}
			g_GameCommandQueue.SendSide( static_cast<uint16_t>( s ), static_cast<uint16_t>( slot.side ), slot.slotFlag );
			for ( const uint16_t id : greetingList ) {
				g_GameCommandQueue.SendSlotInfo( s, id );
			}
		} else if ( slot.playerType == GameSetup::PLAYER_TYPE_CLOSED ) {
			g_GameCommandQueue.SendSlotKind( static_cast<uint16_t>( s ), GameSetup::PLAYER_TYPE_CLOSED );
		}
	}
	greetingStep++;
	if ( greetingStep == 10 ) {
		const std::vector<uint16_t> greeted = greetingList;
		greetingList.clear();
		for ( const uint16_t id : greeted ) {
			g_GameCommandQueue.SendGreeting( id );
			g_GameCommandQueue.SendSlotKind( id, GameSetup::PLAYER_TYPE_HUMAN );
		}
	}
}

/*
================
NetworkSession::IsPlayerConnected
================
*/
bool NetworkSession::IsPlayerConnected( int32_t id ) {
	return ValidSlot( id ) && peer.IsPlayerInCurrentTurn( id, true );
}

/*
================
NetworkSession::Send
================
*/
bool NetworkSession::Send( const void *message, uint32_t length, uint16_t id ) {
	if ( id == TO_ALL ) {
		return peer.SendBufferTo( message, length, 0, 0 );
	}
	return peer.SendBufferTo( message, length, 3, id );
}

/*
================
NetworkSession::AdvertiseGame
================
*/
void NetworkSession::AdvertiseGame() {
	if ( !peer.IsHost() || g_NetworkMode != 1 ) {
		return;
	}
	if ( g_GameOptions.gameType == GAME_KIND_LOCAL ) {
		peer.SetListed( false );
		peer.SetAcceptingPlayers( false );
		return;
	}
	Q_String text;
	if ( !BuildGameInfo( text ) ) {
		peer.SetListed( false );
		return;
	}
	peer.SetListed( true );
	if ( !text.Equals( advertised ) ) {
		SetSessionName( text );
		advertised = text;
	}
}

/*
================
NetworkSession::SetSessionName
================
*/
void NetworkSession::SetSessionName( const Q_String &text ) {
	const char *narrow = text.GetNarrow();
	peer.SetSessionName( reinterpret_cast<const uint8_t *>( narrow ), static_cast<uint32_t>( std::strlen( narrow ) + 1 ) );
}

/*
================
NetworkSession::BuildGameInfo
================
*/
bool NetworkSession::BuildGameInfo( Q_String &out ) const {
	const int32_t used = CountPlayers();
	const int32_t open = CountOpenSlots();
	out.Clear();
	if ( used == 0 || open == 0 ) {
		return false;
	}
	const GameSetup &g = g_GameSetup;
	const bool		 internet = g_GameOptions.gameType == GAME_KIND_INTERNET_LOBBY || g_GameOptions.gameType == GAME_KIND_INTERNET;
	AppendListingNumber( out, internet ? 0 : 1 );
	AppendListingText( out, g.sessionName );
	AppendListingText( out, g.levelName );
	AppendListingNumber( out, g.matchType );
	AppendListingNumber( out, g.startingResources );
	AppendListingNumber( out, g.powerRate );
	AppendListingNumber( out, g.teamsStartTogether );
	AppendListingNumber( out, g.optionByte4 );
	AppendListingNumber( out, g.optionByte5 );
	AppendListingNumber( out, g.timeLimit );
	AppendListingNumber( out, g.gameSpeed );
	AppendListingNumber( out, g.passwordSet ? 1 : 0 );
	AppendListingNumber( out, used );
	AppendListingNumber( out, used + open );
	AppendListingNumber( out, 0 );
	AppendListingText( out, Q_String( u"9001" ) );
	return true;
}

/*
================
NetworkSession::ParseGameInfo

Sixteen fields, each ended by byte 30. A game whose numbers are out of range, whose counts exceed ten or
whose level is not a bare name is not listed; texts are cut to their capacity.
================
*/
bool NetworkSession::ParseGameInfo( const Q_String &text, GameInfo &out ) {
	Q_String	   fields[LISTING_FIELDS];
	const uint32_t n = text.GetLength();
	uint32_t	   start = 0;
	for ( uint32_t f = 0; f < LISTING_FIELDS; f++ ) {
		uint32_t end = start;
		while ( end < n && text[end] != LISTING_SEPARATOR ) {
			end++;
		}
		if ( end >= n ) {
			return false;
		}
		fields[f] = text;
		if ( end == start ) {
			fields[f].Clear();
		} else {
			fields[f].Mid( start, end - start );
		}
		start = end + 1;
	}
	GameInfo info;
	int32_t	 v[LISTING_FIELDS] = {};
	struct range_t {
		uint32_t field;
		int32_t	 low, high;
	};
	static const range_t ranges[] = {
		{ 0, 0, 1 },
		{ 3, 0, 4 },
		{ 4, 0, 2 },
		{ 5, 0, 2 },
		{ 6, 0, 1 },
		{ 7, 0, 1 },
		{ 8, 0, 65535 },
		{ 9, 0, 65535 },
		{ 10, 0, static_cast<int32_t>( GameOptions::MAX_GAME_SPEED ) },
		{ 11, 0, 1 },
		{ 12, 0, 10 },
		{ 13, 0, 10 },
		{ 14, 0, 0 },
	};
	for ( const range_t &r : ranges ) {
		if ( !ReadListingNumber( fields[r.field], r.low, r.high, v[r.field] ) ) {
			return false;
		}
	}
	if ( v[12] > v[13] || ( !fields[2].IsEmpty() && !IsBareLevelName( fields[2] ) ) ) {
		return false;
	}
	info.lan = static_cast<uint32_t>( v[0] );
	info.gameName = fields[1];
	info.levelFile = fields[2];
	info.gameMode = v[3];
	info.startingResources = static_cast<int16_t>( v[4] );
	info.resourceRate = static_cast<int16_t>( v[5] );
	info.randomStarts = static_cast<int16_t>( v[6] );
	info.handicapsEnabled = static_cast<int16_t>( v[7] );
	info.settingFlag = static_cast<int16_t>( v[8] != 0 );
	info.timeLimit = v[9];
	info.gameSpeed = v[10];
	info.passwordRequired = v[11];
	info.players = v[12];
	info.playersPlusOpen = v[13];
	info.reserved = v[14];
	info.version = fields[15];
	out = info;
	return true;
}

/*
================
NetworkSession::SetMaxPlayers
================
*/
void NetworkSession::SetMaxPlayers( int32_t count, bool force ) {
	if ( count < 0 || count > static_cast<int32_t>( SESSION_PLAYERS ) ) {
		return;
	}
	if ( count == g_GameSetup.playerCount && !force ) {
		return;
	}
	// On a joiner a slot that already holds a player keeps its kind: it learns its own slot and others' before the
	// host's slot count reaches it, and an open kind would go out in its next slot record and free its slot
	// everywhere. The host sets every slot it opens: what its set-up holds there comes from an earlier game.
	const bool joiner = GetMode() == 2;
	for ( int32_t s = g_GameSetup.playerCount < 0 ? 0 : g_GameSetup.playerCount; s < count; s++ ) {
		EnableSlot( s );
		if ( !joiner || ( !g_GameSetup.slots[s].takingPart && !g_GameSetup.slots[s].occupied ) ) {
			g_GameSetup.slots[s].playerType = 0;
		}
	}
	const int32_t local = peer.GetLocalPlayer();
	for ( int32_t s = count; s < static_cast<int32_t>( peer.GetMaxPlayers() ) && s < GameSetup::NUM_SLOTS; s++ ) {
		if ( g_GameSetup.slots[s].playerType != GameSetup::PLAYER_TYPE_CLOSED ) {
			g_GameSetup.ResetSlot( s );
			g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_CLOSED;
			DropPlayer( s, DROP_OUT_OF_STEP );
		}
		if ( s != local ) {
			DisableSlot( s );
		}
		g_GameSetup.ResetSlot( s );
	}
	g_GameSetup.playerCount = count;
	AdvertiseGame();
}

/*
================
NetworkSession::DropPlayer
================
*/
void NetworkSession::DropPlayer( int32_t id, int32_t reason ) {
	lastDropSlot = id;
	lastDropReason = reason;
	if ( !ValidSlot( id ) ) {
		return;
	}
	if ( IsPlayerConnected( id ) && id != peer.GetLocalPlayer() ) {
		peer.DropPlayer( id, static_cast<uint32_t>( reason ), true );
	} else if ( g_GameSetup.slots[id].playerType != GameSetup::PLAYER_TYPE_COMPUTER ) {
		return;
	}
	OnPlayerLeft( id );
}

/*
================
NetworkSession::OnPlayerLeft
================
*/
void NetworkSession::OnPlayerLeft( int32_t id ) {
	if ( g_NetworkMode == 0 || !ValidSlot( id ) ) {
		return;
	}
	GameSetupSlot &slot = g_GameSetup.slots[id];
	const int32_t  kind = slot.playerType;
	if ( kind == 0 || kind == GameSetup::PLAYER_TYPE_CLOSED ) {
		return;
	}
	bool menus = !InGame();
	if ( g_AppServices.isSceneMenuState != nullptr || g_AppServices.isPlainMenuState != nullptr ) {
		menus = ( g_AppServices.isSceneMenuState != nullptr && g_AppServices.isSceneMenuState() ) ||
				( g_AppServices.isPlainMenuState != nullptr && g_AppServices.isPlainMenuState() );
	}
	if ( menus ) {
		g_GameSetup.ResetSlot( id );
		slot.playerType = kind;
		if ( kind == GameSetup::PLAYER_TYPE_HUMAN ) {
			slot.playerType = 0;
			slot.occupied = 0;
		}
		EnableSlot( id );
	} else if ( InGame() ) {
		if ( players == nullptr || !players->TakeConnected( id ) ) {
			return;
		}
		players->RemovePlayer( id );
		ConsoleText( TEXT_PLAYER_LEFT, slot.playerName );
	}
	if ( playerCount > 0 ) {
		playerCount--;
	}
	AdvertiseGame();
	if ( g_ReplayFile.IsRecording() ) {
		g_ReplayFile.WritePlayerLeftMarker( id );
	}
}

/*
================
NetworkSession::AssignColour
================
*/
int32_t NetworkSession::AssignColour( int32_t requested, int32_t slot ) const {
	if ( ValidSlot( slot ) && requested >= 0 && g_GameSetup.slots[slot].colour == requested ) {
		return requested;
	}
	uint32_t	  taken = 0;
	const int32_t count = g_GameSetup.playerCount < GameSetup::NUM_SLOTS ? g_GameSetup.playerCount : GameSetup::NUM_SLOTS;
	for ( int32_t s = 0; s < count; s++ ) {
		const GameSetupSlot &other = g_GameSetup.slots[s];
		if ( s != slot && other.takingPart && other.colour >= 0 && other.colour < 10 ) {
			taken |= 1u << other.colour;
		}
	}
	if ( requested >= 0 && requested < 10 && ( taken & ( 1u << requested ) ) == 0 ) {
		return requested;
	}
	for ( int32_t c = 0; c < 10; c++ ) {
		if ( ( taken & ( 1u << c ) ) == 0 ) {
			return c;
		}
	}
	return requested;
}

/*
================
NetworkSession::AssignTeam
================
*/
int32_t NetworkSession::AssignTeam( int32_t slot, int32_t requested ) const {
	if ( !ValidSlot( slot ) ) {
		return requested;
	}
	const GameSetupSlot &own = g_GameSetup.slots[slot];
	if ( g_GameSetup.playerCount == 0 || ( !own.occupied && !own.takingPart ) || requested > 8 ) {
		return requested;
	}
	if ( requested != 0 && ( static_cast<int32_t>( g_GameSetup.CountPlayers() ) < 2 || requested == own.team ) ) {
		return requested;
	}
	if ( own.team != 0 && requested == 0 ) {
		return own.team;
	}
	uint32_t	  bits = 0;
	const int32_t count = g_GameSetup.playerCount < GameSetup::NUM_SLOTS ? g_GameSetup.playerCount : GameSetup::NUM_SLOTS;
	for ( int32_t s = 0; s < count; s++ ) {
		const GameSetupSlot &other = g_GameSetup.slots[s];
		if ( !other.takingPart && s != slot ) {
			continue;
		}
		const int32_t team = s == slot ? requested : other.team;
		if ( s != slot && team == 0 ) {
			return requested;
		}
		if ( team >= 0 && team <= 10 ) {
			bits |= 1u << team;
		}
	}
	bits &= ~( ( 1u << 0 ) | ( 1u << 9 ) | ( 1u << 10 ) );
	int32_t set = 0;
	for ( int32_t t = 1; t <= 8; t++ ) {
		set += ( bits >> t ) & 1u;
	}
	if ( set < 2 ) {
		if ( own.team != 0 ) {
			return own.team;
		}
	} else if ( own.team != 0 ) {
		return requested;
	}
	for ( int32_t t = 1; t <= 8; t++ ) {
		if ( ( bits & ( 1u << t ) ) == 0 ) {
			return t;
		}
	}
	return requested;
}

/*
================
NetworkSession::SetSlotColour
================
*/
void NetworkSession::SetSlotColour( int32_t colour, int32_t slot ) {
	if ( !ValidSlot( slot ) ) {
		return;
	}
	if ( peer.IsHost() ) {
		const int32_t assigned = AssignColour( colour, slot );
		if ( assigned != colour ) {
			g_GameCommandQueue.SendColour( static_cast<uint16_t>( slot ), assigned );
		}
		colour = assigned;
	}
	g_GameSetup.slots[slot].colour = colour;
}

/*
================
NetworkSession::SetSlotTeam
================
*/
void NetworkSession::SetSlotTeam( int32_t team, int32_t slot ) {
	if ( !ValidSlot( slot ) ) {
		return;
	}
	if ( peer.IsHost() ) {
		const int32_t assigned = AssignTeam( slot, team );
		if ( assigned != team ) {
			g_GameCommandQueue.SendTeam( static_cast<uint16_t>( slot ), static_cast<uint16_t>( assigned ) );
		}
		g_GameSetup.slots[slot].team = assigned;
		AdvertiseGame();
		return;
	}
	g_GameSetup.slots[slot].team = team;
}

/*
================
NetworkSession::FindFreeSlot
================
*/
int32_t NetworkSession::FindFreeSlot( bool closedToo ) const {
	const int32_t count = g_GameSetup.playerCount < GameSetup::NUM_SLOTS ? g_GameSetup.playerCount : GameSetup::NUM_SLOTS;
	for ( int32_t s = count - 1; s >= 0; s-- ) {
		const int32_t kind = g_GameSetup.slots[s].playerType;
		if ( kind == 0 || ( closedToo && kind == GameSetup::PLAYER_TYPE_CLOSED ) ) {
			return s;
		}
	}
	return -1;
}

namespace {

template <typename Test>
int32_t CountSlots( Test test ) {
	const int32_t count = g_GameSetup.playerCount < GameSetup::NUM_SLOTS ? g_GameSetup.playerCount : GameSetup::NUM_SLOTS;
	int32_t		  n = 0;
	for ( int32_t s = 0; s < count; s++ ) {
		n += test( g_GameSetup.slots[s].playerType ) ? 1 : 0;
	}
	return n;
}

} // namespace

int32_t NetworkSession::CountPlayers() const {
	return CountSlots( []( int32_t k ) { return k == GameSetup::PLAYER_TYPE_COMPUTER || k == GameSetup::PLAYER_TYPE_HUMAN; } );
}
int32_t NetworkSession::CountUsableSlots() const {
	return CountSlots( []( int32_t k ) { return k != GameSetup::PLAYER_TYPE_CLOSED; } );
}
int32_t NetworkSession::CountOpenSlots() const {
	return CountSlots( []( int32_t k ) { return k == 0; } );
}

/*
================
NetworkSession::AllReady
================
*/
bool NetworkSession::AllReady() {
	if ( peer.GetPlayerCount() != playerCount || !greetingList.empty() ) {
		return false;
	}
	uint32_t ready = 1;
	for ( int32_t s = 1; s < GameSetup::NUM_SLOTS; s++ ) {
		const GameSetupSlot &slot = g_GameSetup.slots[s];
		if ( slot.playerType != GameSetup::PLAYER_TYPE_COMPUTER && slot.takingPart && slot.ready ) {
			ready++;
		}
	}
	return ready >= playerCount;
}

/*
================
NetworkSession::SetPort
================
*/
bool NetworkSession::SetPort( uint16_t p ) {
	if ( p < FIRST_PORT || p > LAST_PORT ) {
		return false;
	}
	port = p;
	return true;
}

void NetworkSession::SetListening( bool on ) {
	peer.DropUnfinishedPlayers();
	peer.SetAcceptingPlayers( on );
}

void NetworkSession::CloseToNewPlayers() {
	SetListening( false );
	if ( networked ) {
		peer.SetStallThreshold( STALL_THRESHOLD );
	}
}

/*
================
NetworkSession::RequestPause
================
*/
void NetworkSession::RequestPause( int32_t slot, bool pause ) {
	if ( pause ) {
		if ( g_GameCommandQueue.GetRemaining() < 5 ) {
			SendTurn();
		}
		g_GameCommandQueue.WritePauseRequest( static_cast<uint16_t>( slot ) );
		return;
	}
	uint8_t m[5];
	PutLE16( m, 6 );
	PutLE16( m + 2, static_cast<uint16_t>( slot ) );
	m[4] = 0;
	Send( m, sizeof( m ), TO_ALL );
}

/*
================
NetworkSession::SetLevel
================
*/
void NetworkSession::SetLevel( const Q_String &name, int32_t, int32_t transfer ) {
	g_GameSetup.levelName = name;
	if ( transfer != 0 ) {
		return;
	}
	// The host tells everyone the level's slot count; a client only follows it (its own count message would
	// be refused everywhere).
	int32_t count = 0;
	if ( g_SessionServices.readLevelPlayerCount != nullptr && g_SessionServices.readLevelPlayerCount( name, count ) &&
		 count != g_GameSetup.playerCount && count >= 0 && count <= static_cast<int32_t>( SESSION_PLAYERS ) ) {
		if ( peer.IsHost() ) {
			g_GameCommandQueue.SendSlotCount( static_cast<uint16_t>( count ) );
		} else {
			SetMaxPlayers( count, false );
		}
	}
	AdvertiseGame();
}

/*
================
Callbacks
================
*/
void NetworkSession::SetChatCallback( ChatCallback function, void *user ) {
	chatCallback = function;
	chatUser = user;
}

void NetworkSession::SetStatusCallback( StatusCallback function, void *user ) {
	statusCallback = function;
	statusUser = user;
}

void NetworkSession::ClearCallbacks() {
	chatCallback = nullptr;
	chatUser = nullptr;
	statusCallback = nullptr;
	statusUser = nullptr;
}

void NetworkSession::CallChat( const Q_String &text, const Q_String &sender ) {
	if ( chatCallback != nullptr ) {
		chatCallback( text, sender, 0, chatUser );
	}
}

void NetworkSession::CallStatus( int32_t kind, uint32_t textId ) {
	if ( statusCallback != nullptr ) {
		statusCallback( kind, textId, statusUser );
	}
}

/*
================
NetworkSession::SendTurn
================
*/
bool NetworkSession::SendTurn() {
	if ( pendingTurnBytes != 0 ) {
		return SendPendingTurn();
	}
	const uint32_t turn = NextNetTurn( peer.GetSendTurn() );
	// the sealed record SYNC_RECORD_LAG turns back; 0 while it is not sealed (an early message far ahead)
	const uint32_t crc = IsNetworked() ? GetSealedSyncCrc( static_cast<int32_t>( turn ) - SYNC_RECORD_LAG ) : 0u;
	uint8_t		  *message = pendingTurn;
	if ( resuming && resumeTurns.empty() ) {
		EndResume();
	}
	// a loaded game's turns in flight leave first, with the commands they held when it was saved
	const bool	   resumed = resuming;
	const uint8_t *source = resumed ? resumeTurns.front().data() : g_GameCommandQueue.GetBuffer();
	const uint32_t commands = resumed ? static_cast<uint32_t>( resumeTurns.front().size() ) : g_GameCommandQueue.GetUsed();
	PutLE32( message, static_cast<uint32_t>( TURN_MESSAGE_TYPE ) );
	PutLE32( message + 4, g_TurnController.GetTurnNumber() );
	PutLE32( message + 8, turn );
	PutLE32( message + 12, static_cast<uint32_t>( peer.GetLocalPlayer() ) );
	for ( uint32_t i = 0; i < commands; i++ ) {
		message[TURN_HEADER_BYTES + i] = source[i];
	}
	PutLE32( message + TURN_HEADER_BYTES + commands, crc );
	pendingTurnBytes = TURN_HEADER_BYTES + commands + 4u;
	KeepTurn( turn, message + TURN_HEADER_BYTES, commands );
	if ( resumed ) {
		resumeTurns.erase( resumeTurns.begin() );
		if ( resumeTurns.empty() ) {
			EndResume();
		}
	} else {
		// the message owns the commands now: the queue starts afresh whether or not it leaves at once
		g_GameCommandQueue.Reset();
	}
	return SendPendingTurn();
}

/*
================
NetworkSession::KeepTurn
================
*/
void NetworkSession::KeepTurn( uint32_t turn, const uint8_t *commands, uint32_t length ) {
	KeptTurn &k = keptTurns[keptNext];
	k.turn = turn;
	k.length = length < GameCommandQueue::CAPACITY ? length : GameCommandQueue::CAPACITY;
	std::memcpy( k.commands, commands, k.length );
	keptNext = ( keptNext + 1 ) % KEPT_TURNS;
	keptCount = keptCount < KEPT_TURNS ? keptCount + 1 : KEPT_TURNS;
}

/*
================
NetworkSession::CollectTurnsInFlight

The kept messages of the turn the peer collects next and after it; a save follows a step, never a turn half taken.
================
*/
void NetworkSession::CollectTurnsInFlight( std::vector<std::vector<uint8_t>> &out ) const {
	out.clear();
	if ( !IsStarted() ) {
		return;
	}
	const uint32_t current = peer.GetTurn();
	for ( uint32_t i = 0; i < keptCount; i++ ) {
		const KeptTurn &k = keptTurns[( keptNext + KEPT_TURNS - keptCount + i ) % KEPT_TURNS];
		if ( k.turn == current || IsNetTurnAfter( k.turn, current ) ) {
			out.emplace_back( k.commands, k.commands + k.length );
		}
	}
}

/*
================
NetworkSession::ResumeTurnsInFlight
================
*/
void NetworkSession::ResumeTurnsInFlight( const std::vector<std::vector<uint8_t>> &turns, const std::vector<uint8_t> &queued ) {
	resumeTurns = turns;
	resumeQueued = queued;
	resuming = true;
}

/*
================
NetworkSession::EndResume

The queue's saved commands go before those given since the load (as many as fit: the queue held them all).
================
*/
void NetworkSession::EndResume() {
	resuming = false;
	const uint32_t		 given = g_GameCommandQueue.GetUsed();
	std::vector<uint8_t> since( g_GameCommandQueue.GetBuffer(), g_GameCommandQueue.GetBuffer() + given );
	g_GameCommandQueue.Reset();
	g_GameCommandQueue.Restore( resumeQueued.data(), static_cast<uint32_t>( resumeQueued.size() ) );
	g_GameCommandQueue.Restore( since.data(), static_cast<uint32_t>( since.size() ) );
	resumeQueued.clear();
}

/*
================
NetworkSession::SendPendingTurn

A message the peer refused stays pending, unchanged, and the next SendTurn sends it again before any other.
================
*/
bool NetworkSession::SendPendingTurn() {
	Q_BufferChain chain;
	chain.PushPiece( pendingTurn, pendingTurnBytes );
	if ( !peer.SendToAll( chain ) ) {
		return false;
	}
	pendingTurnBytes = 0;
	return true;
}

/*
================
NetworkSession::CanSendEarly

An early message may leave while no earlier one waits and the sender is less than 8 turns past its target
(the current turn plus the turns kept in flight).
================
*/
bool NetworkSession::CanSendEarly() {
	if ( pendingTurnBytes != 0 && !SendPendingTurn() ) {
		return false;
	}
	const uint32_t inFlight = IsNetworked() ? 3u : 1u;
	const uint32_t next = NextNetTurn( peer.GetSendTurn() );
	const uint32_t current = peer.GetTurn();
	return !IsNetTurnAfter( next, current ) || NetTurnDistance( current, next ) < inFlight + EARLY_SEND_TURNS;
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
	if ( IsNetworked() ) {
		// seals the record of the turn before and begins this turn's with its number and the state hash
		BeginSyncTurn( static_cast<int32_t>( turn ) );
		uint8_t head[12];
		PutLE32( head, turn );
		const uint64_t hash = g_StateHashRegistry.Compute();
		PutLE32( head + 4, static_cast<uint32_t>( hash ) );
		PutLE32( head + 8, static_cast<uint32_t>( hash >> 32 ) );
		AppendSyncData( head, sizeof( head ) );
	}
	for ( int32_t slot = 0; slot < NUM_TURN_SLOTS; slot++ ) {
		// Only the players taking part in the turn have a message; a drop below may free the dropped player's.
		if ( messages[slot] == nullptr ) {
			continue;
		}
		g_GameCommandQueue.SetSenderSlot( slot );
		const uint32_t length = pool.CopyOut( messages[slot], turnBuffer, TURN_BUFFER_BYTES );
		outOfStep = false;
		const bool active = players != nullptr && players->IsPlayerActive( slot );
		// A message names the turn its sender sent it for. Another turn means that the sender's stream and this
		// machine's count of it disagree: its commands would run at another step here than on the sender's machine,
		// so they do not run, and the sender is out of step.
		if ( IsNetworked() && length >= TURN_HEADER_BYTES && GetLE32( turnBuffer + 8 ) != turn ) {
			outOfStep = true;
		} else if ( g_TurnController.GetTurnNumber() == 0 || active ) {
			if ( g_ReplayFile.IsRecording() ) {
				g_ReplayFile.WriteRecord( slot, turnBuffer, length );
			}
			GameCommandDecoder( turnBuffer, length );
		}
		if ( outOfStep ) {
			FormatPlayerText( TEXT_OUT_OF_STEP, g_GameSetup.slots[slot].playerName, outOfStepReport );
			DropPlayer( slot, DROP_OUT_OF_STEP );
			outOfStepCount++;
			outOfStepTotal++;
			outOfStepSlot = slot;
		}
		if ( !IsStarted() ) {
			g_GameCommandQueue.SetSenderSlot( -1 );
			return false;
		}
	}
	g_GameCommandQueue.SetSenderSlot( -1 );
	if ( IsNetworked() ) {
		ReleaseSyncTurn( static_cast<int32_t>( turn ) - SYNC_RECORD_LAG );
	}
	if ( outOfStepCount > 0 ) {
		if ( outOfStepCount > 1 ) {
			outOfStepReport.Clear();
			GetGameText( TEXT_SEVERAL_OUT_OF_STEP, outOfStepReport );
		}
		reportPending = true;
	}
	// The turn ran on this machine as on every other; a report the interface cannot show yet waits for a later
	// turn instead of costing this machine the turn's steps.
	TurnFrontEnd *frontEnd = g_TurnController.GetFrontEnd();
	if ( reportPending && frontEnd != nullptr && frontEnd->IsGameInterfaceUp() && g_FirstStepPending == 0 ) {
		frontEnd->ShowMessageReport( outOfStepReport );
		reportPending = false;
	}
	return true;
}

/*
================
NetworkSession::ReplayTurn

A turn of the replay: its records in the order they were written, each decoded for the sender its message
names (offset 12), while the sender ids rise; a record whose id does not rise begins the next turn and waits for
it. A player-left marker ({100, 2, slot}, 12 bytes, slot 0-9) removes that player where it stands: between two
records of a turn (a drop while the turn ran); after the turn's last record, at the end of the turn when the
player's own record was still due in it (a drop of the turn's last sender), else before the next turn's first
record (a player leaving at the next turn, whose marker the live game wrote as that turn began, before its
records). The end marker ends the playback; other markers are skipped. A record naming no sender 0-9 ends the
playback with a message.
================
*/
bool NetworkSession::ReplayTurn() {
	if ( players == nullptr ) {
		return true;
	}
	if ( replayPlayback != g_ReplayFile.GetPlaybackCount() ) {
		replayPlayback = g_ReplayFile.GetPlaybackCount();
		heldRecordLength = 0;
		heldLeavers.clear();
		replayEnded = false;
	}
	const auto removeHeld = [this] {
		for ( const int32_t left : heldLeavers ) {
			players->RemovePlayer( left );
		}
		heldLeavers.clear();
	};
	removeHeld();
	int32_t last = -1;
	while ( !replayEnded ) {
		uint32_t length = 0;
		if ( heldRecordLength != 0 ) {
			length = heldRecordLength;
			heldRecordLength = 0;
		} else if ( !g_ReplayFile.ReadRecord( turnBuffer, TURN_BUFFER_BYTES, length ) ) {
			break;
		}
		if ( length >= 4 && static_cast<int32_t>( GetLE32( turnBuffer ) ) == ReplayFile::MARKER_WORD ) {
			const int32_t kind = length >= 8 ? static_cast<int32_t>( GetLE32( turnBuffer + 4 ) ) : 0;
			if ( kind == ReplayFile::MARKER_END ) {
				replayEnded = true;
			} else if ( kind == ReplayFile::MARKER_PLAYER_LEFT && length >= 12 ) {
				const uint32_t left = GetLE32( turnBuffer + 8 );
				if ( left < static_cast<uint32_t>( NUM_TURN_SLOTS ) ) {
					// where it stands shows with the record after it
					heldLeavers.push_back( static_cast<int32_t>( left ) );
					if ( last < 0 ) {
						removeHeld();
					}
				}
			}
			continue;
		}
		const int32_t id = length >= 16 ? static_cast<int32_t>( GetLE32( turnBuffer + 12 ) ) : -1;
		if ( id < 0 || id >= NUM_TURN_SLOTS ) {
			std::fprintf( stderr, "replay: a turn record names no player (sender %d, %u bytes); the playback ends\n", id, length );
			replayEnded = true;
			break;
		}
		if ( id <= last ) {
			heldRecordLength = length; // the next turn's first record, already in the buffer
			break;
		}
		removeHeld();
		last = id;
		g_GameCommandQueue.SetSenderSlot( id );
		GameCommandDecoder( turnBuffer, length );
	}
	g_GameCommandQueue.SetSenderSlot( -1 );
	// A leaver after the turn's last record whose own record was still due (an active player above the last
	// sender: every human player has one each turn) was dropped as its message was read, and leaves before this
	// turn's steps; the others left as the next turn began.
	for ( auto it = heldLeavers.begin(); it != heldLeavers.end(); ) {
		if ( *it > last && players->IsPlayerActive( *it ) && !players->IsComputerPlayer( *it ) ) {
			players->RemovePlayer( *it );
			it = heldLeavers.erase( it );
		} else {
			++it;
		}
	}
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

void NetworkSession::StopSyncChecking() { ::StopSyncChecking(); }
bool NetworkSession::IsSyncChecking() { return ::IsSyncChecking(); }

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
