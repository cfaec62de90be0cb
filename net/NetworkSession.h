#ifndef NET_NETWORKSESSION_H
#define NET_NETWORKSESSION_H

#include <cstdint>
#include <string>
#include <vector>

#include "app/TurnServices.h"
#include "base/Q_FixedString.h"
#include "base/Q_PathString.h"
#include "base/Q_String.h"
#include "net/GameCommandQueue.h"
#include "net/MatchmakingAdapter.h"
#include "net/Q_NetPeer.h"
#include "net/Q_PacketPool.h"

class GameCommandExecutor;

/*
===============================================================================

	NetworkSession

	The game's network session. Its mode is 0 when no network game runs
	(a local game or the menus), 1 for the host and 2 for a client.

	The turn controller drives it: the local player's turn messages go out
	through the engine peer, every player's message of a turn is collected,
	recorded into the replay being written and decoded in player-slot order;
	during playback the recorded messages are decoded instead.

	A player whose turn message carries a synchronisation CRC other than the
	local record's for that turn is out of step: it is dropped, and the turn
	reports it (by name, or as several players) in the game interface's
	message window through the turn controller's front end. Until the game
	interface is up and the first step has run, the report waits; the turn
	itself runs.

	A turn message is { i32 99, i32 game turn number, i32 turn T, i32 sender
	peer id, the commands, u32 CRC of the sender's sealed synchronisation
	record of turn T - 5 (0 unless networked or while it is not sealed) }.

	SetMode restarts the peer for a mode: a local game plays in a one-player
	session over the loopback connection; a host opens UDP on its port and
	lists the match; a client opens the first free game port and Connect
	joins the address of the game set-up, step by step on the game timer,
	each failure reported through the status callback. Player slot i is peer
	index i. The staging room's messages keep every machine's set-up equal
	(net/SessionMessages.cpp, docs/network-session.md); the host's ready
	check starts the game with one start turn and seed.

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
	// The slot has a player record.
	virtual bool	HasPlayer( int32_t slot ) { return IsPlayerActive( slot ); }
	virtual bool	IsDefeated( int32_t ) { return false; }
	virtual bool	AreAllies( int32_t a, int32_t b ) { return a == b; }
	// Clears the record's connected flag; true when it was set.
	virtual bool	TakeConnected( int32_t slot ) { return IsPlayerActive( slot ); }
};

// One game found on the network, from its match-listing text.
struct GameInfo {
	uint32_t	  lan = 0;
	Q_String	  version;
	Q_ShortString gameName;
	Q_PathString  levelFile;
	int32_t		  gameMode = 0;
	int16_t		  resourceRate = 0;
	int16_t		  randomStarts = 0;
	int16_t		  handicapsEnabled = 0;
	int16_t		  settingFlag = 0;
	int16_t		  startingResources = 0;
	int32_t		  timeLimit = 0; // minutes, 65535 none
	int32_t		  gameSpeed = 0;
	int32_t		  passwordRequired = 0;
	int32_t		  players = 0;
	int32_t		  playersPlusOpen = 0;
	int32_t		  reserved = 0;
	Q_NetAddress  host;
	int32_t		  sessionId = 0;
};

// Who may send a staging-room message: the host, or a client about its own slot.
enum sessionSender_t {
	SESSION_FROM_ANYONE,
	SESSION_FROM_HOST,
	SESSION_FROM_SLOT_OWNER
};

// A level name a peer may name: a bare file name (".stv", or ".qv1" when it holds ".qv1") that needs no
// file-name cleaning; the file is looked for in the folder "Levels".
bool IsBareLevelName( const Q_String &name );

// The game's multiplayer mode: 0 none (single player, replay), 1 host, 2 client; SetMode is its one writer.
extern int32_t g_NetworkMode;

class NetworkSession : public TurnSession {
public:
	static constexpr int32_t  TURN_MESSAGE_TYPE = 99;
	static constexpr uint32_t TURN_HEADER_BYTES = 16;
	static constexpr uint32_t TURN_BUFFER_BYTES = 1024;
	static constexpr int32_t  DROP_BAD_STREAM = 1;
	static constexpr int32_t  DROP_OUT_OF_STEP = 2;
	static constexpr uint32_t TEXT_OUT_OF_STEP = 29; // game text: "%s" the player's name
	static constexpr uint32_t TEXT_SEVERAL_OUT_OF_STEP = 30;
	static constexpr uint32_t TEXT_PLAYER_LEFT = 23;
	static constexpr uint32_t TEXT_STALL_BEGAN = 27;
	static constexpr uint32_t TEXT_STALL_ENDED = 28;
	static constexpr int32_t  MAX_PLAYERS = 10;
	// The peer's message maxima and the transport's: a full turn message plus the largest header fits.
	static constexpr uint32_t MAX_PEER_MESSAGE = 400;
	static constexpr uint32_t MAX_TRANSPORT_MESSAGE = 512;
	static constexpr uint32_t EARLY_SEND_TURNS = 8;
	static constexpr uint32_t MAX_TURN_MESSAGE = TURN_HEADER_BYTES + 256u + 4u;
	static constexpr uint16_t FIRST_PORT = 7174;
	static constexpr uint16_t LAST_PORT = 7177;
	static constexpr uint16_t DEFAULT_PORT = 7175;
	static constexpr size_t	  START_LOG_LINES = 48;
	static constexpr int32_t  VERSION = 9001;
	static constexpr uint16_t TO_ALL = 0xFFFF;
	// Status callback kinds and texts (interface text table).
	static constexpr int32_t  STATUS_JOINED = 0;
	static constexpr int32_t  STATUS_FAILED = 1;
	static constexpr int32_t  STATUS_PROGRESS = 2;
	static constexpr uint32_t TEXT_SESSION_LOST = 4511; // + the reason code
	static constexpr uint32_t TEXT_NO_GAME = 4541;
	static constexpr uint32_t TEXT_NO_ADDRESS = 4542;
	static constexpr uint32_t TEXT_JOIN_REFUSED = 4543;
	static constexpr uint32_t TEXT_NOT_ADMITTED = 4544;
	static constexpr uint32_t TEXT_NO_SETTINGS = 4545;
	static constexpr uint32_t TEXT_GAME_FULL = 4548;
	static constexpr uint32_t TEXT_JOIN_PROGRESS = 4560; // + the progress code
	static constexpr uint32_t TEXT_IN_SESSION = 4570;

	typedef void ( *ChatCallback )( const Q_String &text, const Q_String &sender, int32_t zero, void *user );
	typedef void ( *StatusCallback )( int32_t kind, uint32_t textId, void *user );

	NetworkSession();
	~NetworkSession();

	// Opens the peer (no session yet) on the port: 0 tries 7174 to 7177; true when it opened.
	bool				 Start( uint16_t startPort );
	// A session to play in: for mode 0, opens and hosts the one-player session; otherwise Start( 0 ).
	bool				 Start();
	// Overrides the socket kind and port that Start opens (kind 0, the default, follows the mode).
	void				 SetSocket( uint32_t kind, uint32_t port );
	// The second start step: Connect.
	bool				 StartSecond();
	void				 Close();
	// Leaves the session (waiting up to 10 s for the peer), stall handling off.
	void				 Shutdown();
	void				 Release();
	// Changes the mode and restarts the peer; false when Start failed (the mode stays stored).
	bool				 SetMode( int32_t newMode, bool force );
	int32_t				 GetMode() const { return g_NetworkMode; }
	bool				 IsStarted() const { return peer.GetState() == NPS_IN_SESSION; }
	bool				 IsOpen() const { return started; }
	// Mode 1 hosts, mode 2 starts joining, mode 0 hosts the one-player session unlisted.
	bool				 Connect();
	bool				 Host();
	// Registers the player manager's and the command executors' services; null unregisters.
	void				 SetPlayers( SessionPlayers *players );
	void				 SetExecutor( GameCommandExecutor *executor );
	GameCommandExecutor *GetExecutor() const { return executor; }
	// Turn sending on or off; deferred applies it at the next Pump.
	void				 SetTurnsActive( bool on, bool deferred = false );
	bool				 AreTurnsActive() const { return peer.AreTurnsActive(); }
	// Synchronisation checking on or off (off stays off until the records are reset).
	void				 SetSyncChecks( bool on );
	// The game setup's session mode is host or client.
	bool				 IsNetworked() const;

	// An early turn message (a full command buffer) may leave now: a pending unsent message is sent first,
	// and the sender stays within EARLY_SEND_TURNS past its target.
	bool CanSendEarly();
	bool HasPendingTurn() const { return pendingTurnBytes != 0; }

	// For a saved game: the commands of the local turn messages sent and not yet executed, oldest first.
	void CollectTurnsInFlight( std::vector<std::vector<uint8_t>> &out ) const;
	// A loaded game's: the next turn messages sent carry these commands, oldest first, before any newly given;
	// once they are out, the queue's saved unsent commands go before those given since. Each at most 256 bytes.
	void ResumeTurnsInFlight( const std::vector<std::vector<uint8_t>> &turns, const std::vector<uint8_t> &queued );
	bool IsResumingTurns() const { return resuming; }

	// TurnSession
	bool	 IsRunning() override;
	void	 Pump() override;
	bool	 SendTurn() override;
	bool	 ProcessTurn() override;
	bool	 ReplayTurn() override;
	int32_t	 GetTurnLag() override;
	uint32_t GetCurrentTurn() override;
	uint32_t GetTurnCounter() override;
	void	 StopSyncChecking() override;
	bool	 IsSyncChecking() override;
	uint32_t GetTurnsToResume() override { return resuming ? static_cast<uint32_t>( resumeTurns.size() ) : 0u; }

	// Joining and the games found.
	void							BrowseLan( Q_ListedSessionFunc callback, void *user );
	static void						AddFoundGame( const Q_ListedSession &listed, void *session );
	bool							ApplyFoundGame( const GameInfo &info );
	const std::vector<GameInfo>	   &GetFoundGames() const { return foundGames; }
	int32_t							GetJoinState() const { return joinState; }
	bool							IsJoining() const { return joinActive; }
	bool							IsJoined() const { return joined != 0; }
	int32_t							GetLastShownSeconds() const { return lastShownSeconds; }
	// What the session's start did, one line an event or join step (ms since Connect), for a start that failed.
	const std::vector<std::string> &GetStartLog() const { return startLog; }

	// Players and slots.
	int32_t				GetLocalPeerId() const { return peer.GetLocalPlayer(); }
	bool				IsPlayerConnected( int32_t id );
	// Sends a staging-room message to one player id or to all (0xFFFF).
	bool				Send( const void *message, uint32_t length, uint16_t id );
	void				AdvertiseGame();
	void				SetSessionName( const Q_String &text );
	// The match-listing text; false when no slot holds a player or every slot that is not closed holds one.
	bool				BuildGameInfo( Q_String &out ) const;
	// Reads a match-listing text; false (nothing to list) on a missing separator or a field out of range.
	static bool			ParseGameInfo( const Q_String &text, GameInfo &out );
	void				SetMaxPlayers( int32_t count, bool force );
	// Takes a player out with a reason (1 bad command stream, 2 out of step or gone).
	void				DropPlayer( int32_t id, int32_t reason );
	void				OnPlayerLeft( int32_t id );
	void				DisableSlot( int32_t id ) { peer.DisableSlot( id ); }
	void				EnableSlot( int32_t id ) { peer.EnableSlot( id ); }
	int32_t				AssignColour( int32_t requested, int32_t slot ) const;
	int32_t				AssignTeam( int32_t slot, int32_t requested ) const;
	void				SetSlotColour( int32_t colour, int32_t slot );
	void				SetSlotTeam( int32_t team, int32_t slot );
	int32_t				FindFreeSlot( bool closedToo ) const;
	int32_t				CountPlayers() const;
	int32_t				CountUsableSlots() const;
	int32_t				CountOpenSlots() const;
	bool				AllReady();
	bool				SetPort( uint16_t port );
	uint16_t			GetPort() const { return port; }
	void				SetListening( bool on );
	void				CloseToNewPlayers();
	void				RequestPause( int32_t slot, bool pause );
	// Level file := name; reads the level's player count and sends the slot count when it differs.
	void				SetLevel( const Q_String &name, int32_t unused, int32_t transfer );
	void				GreetPlayer( int32_t id );
	// One step of greeting the players the host admitted (the network game state, every frame).
	void				SendGreetingStep() override;
	bool				IsGreetingDone() const { return greetingStep >= 10 && greetingList.empty(); }
	// The host's check of a join request's password.
	void				OnJoinRequest( int32_t id );
	// The peer's matchmaking adapter (null until prepared); Prepare creates it with its flags 0 1 1 1 0.
	MatchmakingAdapter *GetMatchmakingAdapter() const { return peer.GetMatchmakingAdapter(); }
	bool				PrepareMatchmakingAdapter();
	// The address to join a listed game at: see MatchmakingAdapter::ResolveHostAddress.
	bool				ResolveHostAddress( const mm::server_t &entry, uint16_t gamePort, Q_NetAddress &out ) const;
	// The password proof a joiner sends: HMAC-SHA-256 of the password keyed to the listed session id.
	static void			MakePasswordProof( const Q_String &password, int32_t sessionId, uint8_t out[32] );

	void SetChatCallback( ChatCallback function, void *user );
	void SetStatusCallback( StatusCallback function, void *user );
	void ClearCallbacks();
	void CallChat( const Q_String &text, const Q_String &sender );
	void CallStatus( int32_t kind, uint32_t textId );

	// The out-of-step report of the turn path.
	int32_t			GetLastDropSlot() const { return lastDropSlot; }
	int32_t			GetLastDropReason() const { return lastDropReason; }
	void			SetOutOfStep() { outOfStep = true; }
	bool			IsOutOfStep() const { return outOfStep; }
	// The senders found out of step in the last turn processed.
	int32_t			GetOutOfStepCount() const { return outOfStepCount; }
	// Every sender found out of step since the session started.
	int32_t			GetOutOfStepTotal() const { return outOfStepTotal; }
	int32_t			GetOutOfStepSlot() const { return outOfStepSlot; }
	const Q_String &GetOutOfStepReport() const { return outOfStepReport; }

	Q_NetPeer	   &GetPeer() { return peer; }
	Q_PacketPool   &GetPool() { return pool; }
	SessionPlayers *GetPlayers() const { return players; }
	// The player count the session has counted (admitted less left).
	uint32_t		GetCountedPlayers() const { return playerCount; }

	// Event handlers (the peer calls them inside Pump).
	void OnEvent( const Q_NetEvent &event );

private:
	bool	SendPendingTurn();
	void	UpdateJoin();
	// Whole seconds to the join deadline, truncated toward 0 (negative once it passed), across the timer's wrap.
	int32_t JoinSecondsLeft( uint32_t now ) const;
	void	FailJoin( uint32_t textId );
	void	StallWatch();
	void	OnFileOffered( int32_t transfer );
	bool	InGame() const;
	void	BuildLocalPlayerInfo( uint8_t *out, uint32_t capacity, uint32_t &length ) const;
	void	ResetCounters();

	Q_PacketPool			  pool;
	Q_NetPeer				  peer;
	SessionPlayers			 *players;
	GameCommandExecutor		 *executor;
	uint32_t				  socketKind;
	uint32_t				  socketPort;
	uint32_t				  playerCount;
	std::vector<GameInfo>	  foundGames;
	bool					  networked;
	bool					  started;
	bool					  shutdownPending;
	bool					  shutDown;
	bool					  lanQueryStarted;
	int32_t					  joinCounter;
	Q_String				  advertised;
	Q_PathString			  expectedDownload;
	bool					  lagging;
	uint32_t				  stallStart;
	uint16_t				  port;
	uint32_t				  joinDeadline; // on the game timer, which wraps: compared through JoinSecondsLeft
	uint32_t				  joinLastTime; // the game timer at the join's last update: a restart of the timer is seen
	uint8_t					  joining;
	bool					  joinActive; // UpdateJoin runs: from Connect up to state 4 or 5
	int32_t					  joinState;
	int32_t					  lastShownSeconds;
	uint8_t					  joined;
	bool					  joinAdmitted; // the host admitted this joiner (state 2)
	std::vector<std::string>  startLog;
	uint32_t				  startLogBegin = 0;
	void					  LogStart( const std::string &line );
	bool					  deferredSwitch;
	bool					  deferredValue;
	ChatCallback			  chatCallback;
	void					 *chatUser;
	StatusCallback			  statusCallback;
	void					 *statusUser;
	std::vector<uint16_t>	  greetingList;
	int32_t					  greetingStep;
	int32_t					  lastDropSlot;
	int32_t					  lastDropReason;
	bool					  outOfStep;
	int32_t					  outOfStepCount;
	int32_t					  outOfStepTotal;
	int32_t					  outOfStepSlot;
	Q_String				  outOfStepReport;
	bool					  reportPending = false; // an out-of-step report waits for the game interface
	uint8_t					  turnBuffer[TURN_BUFFER_BYTES];
	uint32_t				  heldRecordLength = 0;			 // playback: the next turn's first record waits in turnBuffer
	std::vector<int32_t>	  heldLeavers;					 // playback: left after this turn's records, before the next's
	bool					  replayEnded = false;			 // playback met the end marker or a record naming no player
	uint32_t				  replayPlayback = 0;			 // the replay file's playback these two belong to
	uint8_t					  pendingTurn[MAX_TURN_MESSAGE]; // the built turn message until the peer took it
	uint32_t				  pendingTurnBytes = 0;
	// the commands of the last turn messages built (a ring), for a save between turns
	static constexpr uint32_t KEPT_TURNS = 16;
	struct KeptTurn {
		uint32_t turn = 0;
		uint32_t length = 0;
		uint8_t	 commands[GameCommandQueue::CAPACITY] = {};
	};
	KeptTurn						  keptTurns[KEPT_TURNS];
	uint32_t						  keptNext = 0;
	uint32_t						  keptCount = 0;
	bool							  resuming = false;
	std::vector<std::vector<uint8_t>> resumeTurns;
	std::vector<uint8_t>			  resumeQueued;
	void							  KeepTurn( uint32_t turn, const uint8_t *commands, uint32_t length );
	void							  EndResume();
};

extern NetworkSession g_NetworkSession;

// Registers the session with the turn controller and game initialisation (start-up); Unregister undoes it.
void RegisterNetworkSessionServices();
void UnregisterNetworkSessionServices();

#endif
