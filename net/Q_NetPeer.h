#ifndef NET_Q_NETPEER_H
#define NET_Q_NETPEER_H

#include <cstdint>

#include "base/Q_CriticalSection.h"
#include "base/Q_ValueList.h"
#include "net/NetTurns.h"
#include "net/Q_ConnectionManager.h"

/*
===============================================================================

	Q_NetPeer

	The engine peer: the players of one session in a full mesh (a connection
	to every other player and a loopback connection to itself), the session
	messages on those connections, admission of joiners and the lockstep turn
	exchange. Player index i always lives in record i. Everything the game
	learns it learns through events: types below 25 are delivered by Pump,
	types 25 and above (turn-bound) only at the end of CollectTurn while
	turns are active, so that every machine sees them at the same turn.

	Every received turn message is numbered with its sender's receive turn
	(the connection keeps order) and kept in that player's turn queue as the
	received packet itself; CollectTurn hands out the packets of a complete
	turn and keeps the last turn-window turns.

	In state Open the peer finds sessions by enumeration (broadcast or to one
	address) and lists the hosts that answered; a listed host answers them.
	While a session runs without turns, the peers probe each other every two
	seconds.

	When the session stalls (no turn message for the stall threshold, or in
	the lobby a silent player), the peers exchange connectivity reports once
	a second: which players each considers gone and the newest turn it holds
	of each player. A player flagged by every player that still reports
	becomes suspect: its turn queue is frozen, the turns some machines lack
	are relayed to them, and once every report names the same newest turn of
	it, it leaves at the turn after that one on every machine.

	A file can be offered to one player, who accepts or declines it; an
	accepted file streams in chunks sized to how busy the connection is.

===============================================================================
*/

struct Q_NetPeerSettings {
	Q_PacketPool	   *pool = nullptr;
	int32_t				applicationId = 0;
	int32_t				version = 0;
	uint32_t			maxPlayers = 8;
	uint32_t			maxUserMessage = 256;
	uint32_t			maxTurnMessage = 256;
	uint32_t			maxSessionName = 256;
	uint32_t			maxSessionData = 256;
	uint32_t			maxPlayerData = 256;
	uint32_t			turnWindow = 4;
	Q_TransportSettings transport;

	// The record's own rules, plus room in the transport's messages for every message the peer accepts.
	bool IsValid() const;
};

struct Q_NetHostParams {
	const uint8_t *sessionName = nullptr;
	uint32_t	   sessionNameLength = 0;
	const uint8_t *sessionData = nullptr;
	uint32_t	   sessionDataLength = 0;
	const uint8_t *playerData = nullptr;
	uint32_t	   playerDataLength = 0;
};

struct Q_NetJoinParams {
	Q_NetAddress   host;
	uint32_t	   sessionId = NET_TURN_NONE;
	const uint8_t *playerData = nullptr;
	uint32_t	   playerDataLength = 0;
	const uint8_t *requestData = nullptr;
	uint32_t	   requestDataLength = 0;
};

struct Q_NetEvent {
	uint32_t type;
	int32_t	 a;
	int32_t	 b;
	int32_t	 c;
};

typedef void ( *Q_NetEventFunc )( const Q_NetEvent &event, void *user );
typedef void ( *Q_NetLeaveFunc )( void *user );
// A probe's answer: the remote address, the round trip in milliseconds.
typedef void ( *Q_NetPingFunc )( const Q_NetAddress *address, float roundTrip, void *user );
// A listed session: the address its reply came from, its id, name and the host's own IPv4 address.
struct Q_ListedSession {
	Q_NetAddress   source;
	int32_t		   sessionId;
	const uint8_t *name;
	uint32_t	   nameLength;
	uint32_t	   hostAddress;
};
typedef void ( *Q_ListedSessionFunc )( const Q_ListedSession &session, void *context );

class Q_File;
class MatchmakingAdapter;

// One file transfer; the sender's path is the file's, the receiver's first the offered name, then the target.
struct Q_FileTransfer {
	char	 path[261];
	Q_File	*file;
	int32_t	 id;
	int32_t	 playerIndex;
	uint32_t connection;
	uint64_t size;
	uint64_t done;
	float	 progress;
	uint32_t chunk;
	uint32_t previousChunk;
	uint32_t minChunk;
	uint32_t maxChunk;
	uint32_t growth;
	uint32_t nextSendTime;
	uint32_t chunksSent;
	int32_t	 tag;
	int32_t	 direction; // 0 offered by this peer, 1 accepted for receiving, 2 offered to this peer
};
typedef void ( *Q_FileTransferFunc )( const Q_FileTransfer &transfer, void *context );

enum netPeerState_t : int32_t {
	NPS_CLOSED = 0,
	NPS_OPEN = 1,
	NPS_JOINING = 2,
	NPS_IN_SESSION = 3,
	NPS_LEAVING = 4
};

enum netPlayerState_t : int32_t {
	NPL_FREE = 0,
	NPL_PENDING = 1,
	NPL_CONNECTING = 2,
	NPL_STARTING = 3,
	NPL_ACTIVE = 4,
	NPL_LEAVING = 5,
	NPL_GONE = 6
};

// Where a pending joiner stands in its admission by the host.
enum netJoinStage_t : uint8_t {
	JOIN_NONE = 0,
	JOIN_QUEUED = 1,
	JOIN_ADMITTED = 2
};

// Reason codes passed as the close's detail.
enum netDropReason_t : uint32_t {
	NDR_NOT_IN_SESSION = 0,
	NDR_LEAVING = 1,
	NDR_NO_SLOT = 2,
	NDR_MESSAGE_LIMIT = 3,
	NDR_SETTINGS = 4,
	NDR_VERSION = 5,
	NDR_NO_RECORD = 6,
	NDR_UNIDENTIFIED = 7,
	NDR_REFUSED = 8,
	NDR_SLOT_CLOSED = 10,
	NDR_STALLED = 11
};

// Session message types.
enum netMessage_t : uint8_t {
	NM_ENUM_REQUEST = 0,
	NM_ENUM_REPLY = 1,
	NM_JOIN_DESCRIPTION = 2,
	NM_JOINER_IDENTITY = 3,
	NM_INTRODUCTION = 4,
	NM_ADMISSION = 5,
	NM_HOST_PLAYER_DATA = 6,
	NM_SESSION_DATA = 7,
	NM_SESSION_NAME = 8,
	NM_PLAYER_LIST = 9,
	NM_PLAYER_ADMITTED = 10,
	NM_PLAYER_ANNOUNCEMENT = 12,
	NM_WELCOME = 15,
	NM_PLAYER_IDENTITY = 16,
	NM_CONFIRMATION = 17,
	NM_JOINER_WELCOME = 18,
	NM_LEAVING = 19,
	NM_CONNECTIVITY_REPORT = 20,
	NM_RELAYED_TURN = 21,
	NM_CONNECTIONLESS_USER = 22,
	NM_USER = 23,
	NM_TURN = 24,
	NM_FILE_OFFER = 25,
	NM_FILE_ACCEPT = 26,
	NM_FILE_DECLINE = 27,
	NM_FILE_CHUNK = 28,
	NM_FILE_CANCEL = 29,
	NM_DIRECT_PROBE = 30,
	NM_DIRECT_PROBE_ANSWER = 31,
	NM_PROBE = 32,
	NM_PROBE_ANSWER = 33
};

class Q_NetPeer {
public:
	static constexpr uint32_t MAX_PLAYERS = 10;
	static constexpr uint32_t EVENT_TYPES = 30;
	static constexpr uint32_t JOIN_TIMEOUT = 59999;
	static constexpr uint32_t UNIDENTIFIED_TIMEOUT = 59999;
	static constexpr uint32_t NO_CONNECTION = Q_ConnectionManager::INVALID_HANDLE;
	static constexpr uint32_t MAX_LISTED_SESSIONS = 64;
	static constexpr uint32_t MAX_REPLIES_PER_SECOND = 20;
	static constexpr uint32_t MAX_PROBE_SAMPLES = 100;
	static constexpr uint32_t PROBE_INTERVAL = 2000;
	static constexpr uint32_t MAX_LATENESS_SAMPLES = 100;
	static constexpr uint32_t REPORT_INTERVAL = 1000;
	static constexpr uint32_t LATE_ADMISSION = 59999;
	static constexpr uint32_t MAX_FILE_NAME = 259;
	static constexpr uint32_t MAX_CHUNK = 500000;

	Q_NetPeer();
	~Q_NetPeer();
	Q_NetPeer( const Q_NetPeer & ) = delete;
	Q_NetPeer &operator=( const Q_NetPeer & ) = delete;

	bool Open( const Q_NetPeerSettings &settings );
	bool Host( const Q_NetHostParams &params );
	bool Join( const Q_NetJoinParams &params );
	void Leave( Q_NetLeaveFunc callback, void *user );
	void Close();
	void Pump( bool deliver );
	void RegisterEventHandler( uint32_t type, Q_NetEventFunc handler, void *user );
	// Switching off refreshes every record's alive time.
	void SetTurnsActive( bool on );
	bool AreTurnsActive() const { return turnsActive; }

	// Queries.
	uint32_t			 GetPlayerCount() const { return state == NPS_IN_SESSION ? sessionCount : 0; }
	uint32_t			 GetMaxPlayers() const { return state == NPS_IN_SESSION ? maxPlayers : 0; }
	int32_t				 GetLocalPlayer() const { return localIndex; }
	int32_t				 GetHostPlayer() const { return state == NPS_IN_SESSION ? hostIndex : -1; }
	uint32_t			 GetTurn() const { return turn; }
	uint32_t			 GetSendTurn() const { return state == NPS_IN_SESSION ? sendTurn : NET_TURN_NONE; }
	bool				 IsHost() const { return state == NPS_IN_SESSION && localIndex == hostIndex; }
	int32_t				 GetState() const { return state; }
	int32_t				 GetMachineId() const { return machineId; }
	int32_t				 GetSessionId() const { return sessionId; }
	int32_t				 GetPlayerState( int32_t index ) const;
	uint32_t			 GetJoinTurn( int32_t index ) const;
	bool				 IsPlayerInTurn( int32_t index, bool flag, uint32_t t );
	bool				 IsPlayerInCurrentTurn( int32_t index, bool flag ) { return IsPlayerInTurn( index, flag, turn ); }
	uint32_t			 GetLastTurnFrom( int32_t index );
	int32_t				 GetPlayerLatency( int32_t index );
	// A player's data block (null for an index out of range).
	const uint8_t		*GetPlayerData( int32_t index, uint32_t *length ) const;
	const uint8_t		*GetSessionName( uint32_t *length ) const;
	const uint8_t		*GetSessionData( uint32_t *length ) const;
	Q_ConnectionManager *GetTransport() const { return transport; }
	// The transport connection bound to a player's record, NO_CONNECTION when none.
	uint32_t			 GetPlayerConnection( int32_t index ) const {
					return index >= 0 && static_cast<uint32_t>( index ) < maxPlayers ? players[index].connection : NO_CONNECTION;
	}

	// Session contents.
	bool SetListed( bool on );
	bool SetAcceptingPlayers( bool on );
	bool SetSessionName( const uint8_t *bytes, uint32_t length );
	bool SetLocalPlayerData( const uint8_t *bytes, uint32_t length );
	void SetOpenSlots( uint32_t n );
	void EnableSlot( int32_t index );
	void DisableSlot( int32_t index );
	bool IsSlotDisabled( int32_t index ) const;
	void DropPlayer( int32_t index, uint32_t reason, bool notify );
	void DropUnfinishedPlayers();

	// Messages.
	bool		   SendTo( Q_BufferChain &chain, uint32_t kind, int32_t index );
	bool		   SendBufferTo( const void *buffer, uint32_t length, uint32_t kind, int32_t index );
	Q_PacketHandle ReceiveMessage( int32_t *sender );

	// Turn exchange.
	bool SendToAll( Q_BufferChain &chain );
	bool IsTurnComplete( uint32_t t );
	bool CollectTurn( uint32_t count, Q_PacketHandle *packets );

	// Discovery (state Open): requests go out from Pump; answers fill the listed sessions.
	bool				StartBroadcastEnumeration( uint32_t port );
	bool				StartDirectEnumeration( const Q_NetAddress &address );
	void				StopEnumeration();
	bool				IsEnumerating() const { return enumerating; }
	uint32_t			GetEnumerationInterval() const { return enumInterval; }
	void				ForEachListedSession( Q_ListedSessionFunc function, void *context );
	uint32_t			GetListedSessionCount() const { return listedCount; }
	void				SetPingCallback( Q_NetPingFunc callback, void *user );
	// Stall handling's threshold in ms; 0 switches it off, and with it the probes.
	void				SetStallThreshold( uint32_t ms );
	uint32_t			GetStallThreshold() const { return stallThreshold; }
	// Creates the matchmaking adapter once (false without a kit); its processing runs at the end of Pump while
	// connected, and it sees the transport's foreign datagrams.
	bool				CreateMatchmakingAdapter();
	MatchmakingAdapter *GetMatchmakingAdapter() const { return matchmaking; }
	// The last time a player's record heard from it (probes, activation, turns switched off).
	uint32_t			GetPlayerAliveTime( int32_t index ) const;

	// Stall handling: the local record flags a player (the game's vote while stalled).
	void	 FlagPlayer( int32_t index );
	// Ms since that player's last connectivity report.
	uint32_t GetPlayerReportAge( int32_t index ) const;
	// The k-th newest lateness sample of that player, NET_TURN_NONE when it has k samples or fewer.
	uint32_t GetPlayerLateness( int32_t index, uint32_t k ) const;
	bool	 IsStalled() const { return stalled; }
	// True when the record `by` flags player k (its last report's view; the local record's own view).
	bool	 DoesPlayerFlag( int32_t by, int32_t k ) const;
	bool	 IsPlayerSuspect( int32_t index ) const;
	// Sends the turns of a player being dropped that other players' reports show they lack.
	void	 RelayMissingTurns( int32_t index );

	// File transfer.
	bool SendFile( int32_t index, const char *path, int32_t tag );
	// The offer's target path must be set first (SetFileTarget).
	bool AcceptFile( int32_t id );
	bool SetFileTarget( int32_t id, const char *path );
	void DeclineFile( int32_t id, uint32_t reason );
	void CancelFile( int32_t id, uint32_t reason );
	bool FindFile( int32_t id, Q_FileTransfer *out );
	void GetFileCounts( uint32_t *offers, uint32_t *receiving, uint32_t *sending ) const;
	void ForEachOffer( Q_FileTransferFunc function, void *context );
	void ForEachSending( Q_FileTransferFunc function, void *context );
	void ForEachReceiving( Q_FileTransferFunc function, void *context );

	// Join approval (host, from the handler of event 16).
	const uint8_t *GetJoinRequest( int32_t index, uint32_t *length ) const;
	bool		   AcceptJoin( int32_t index );
	void		   RefuseJoin( int32_t index );

	void Enter() { lock.Enter(); }
	void Leave() { lock.Leave(); }

private:
	static void OnForeignDatagram( const uint8_t *bytes, uint32_t length, const winsock::sockaddr &from, void *context );

	MatchmakingAdapter *matchmaking = nullptr;

	struct block_t {
		uint32_t capacity;
		uint32_t length;
		uint8_t *bytes;
	};
	struct turnEntry_t {
		uint32_t	   turn;
		int32_t		   index;
		Q_PacketHandle packet;
	};
	struct userMessage_t {
		int32_t		   index;
		Q_PacketHandle packet;
	};
	struct listed_t {
		uint32_t	 heard;
		Q_NetAddress source;
		int32_t		 sessionId;
		uint32_t	 hostAddress;
		block_t		 name;
	};
	struct probeSample_t {
		Q_NetAddress address;
		int64_t		 sent;
		uint32_t	 id;
	};
	struct unidentified_t {
		uint32_t connection;
		uint32_t time;
	};
	struct player_t {
		int32_t					 state;
		uint32_t				 stateTime;
		int32_t					 index;
		uint32_t				 connection;
		uint32_t				 receiveTurn;
		bool					 direct;
		bool					 inSession;
		bool					 receivesTurns;
		block_t					 data;
		uint32_t				 address;
		int32_t					 machineId;
		uint32_t				 joinTurn;
		uint8_t					 acks[MAX_PLAYERS];
		uint32_t				 leaveTurn;
		Q_ValueList<turnEntry_t> turns;
		bool					 hasRequest;
		block_t					 request;
		// Admission: queued behind another joiner, or admitted and waiting for the others' confirmations.
		uint8_t					 joinStage;
		// A joiner's identity came while this peer was still joining: its confirmation goes to the host once this
		// peer is in the session.
		bool					 confirmOwed = false;
		// Connectivity: the flagged set (bit k: player k gone), the last report's turns and its lateness samples.
		uint32_t				 flagged;
		uint32_t				 reportedTurns[MAX_PLAYERS];
		uint32_t				 reportTurn;
		uint32_t				 lateness[MAX_LATENESS_SAMPLES];
		uint32_t				 latenessCount;
		uint32_t				 reportInterval;
		uint32_t				 lastReportReceived;
		uint32_t				 lastReportSent;
		bool					 late;
		bool					 suspect;
	};
	typedef Q_ValueList<Q_FileTransfer *> transferList_t;

	// Transport handlers.
	static void OnTransportEvent( const Q_TransportEvent &event, void *user );
	static void OnTransportClosed( void *user );
	void		OnConnectionEstablished( uint32_t connection, uint32_t limit );
	void		OnConnectionClosed( uint32_t connection, uint32_t reason, uint32_t detail );
	void		OnMessage( uint32_t connection, uint32_t node );
	void		OnDatagram( uint32_t node );
	void		OnEnumerationRequest( const Q_NetAddress &from, const uint8_t *m, uint32_t length );
	void		OnEnumerationReply( const Q_NetAddress &from, const uint8_t *m, uint32_t length );
	void		OnProbeAnswer( const Q_NetAddress &from, uint32_t id );
	void		EnumerationStep( uint32_t now );
	void		ProbeStep( uint32_t now );
	void		FreeListedSessions();

	// Stall resolution.
	void	 StallStep( uint32_t now );
	void	 ResetConnectivity( int32_t index );
	bool	 Flags( const player_t &by, int32_t k ) const;
	bool	 SendReport( const player_t &to );
	void	 OnConnectivityReport( player_t *from, const uint8_t *m, uint32_t length );
	bool	 OnRelayedTurn( player_t *from, Q_PacketHandle packet, const uint8_t *m, uint32_t length );
	bool	 ReadyToDrop( const player_t &s ) const;
	void	 RelayTurns( int32_t index, int32_t only );
	bool	 DropSuspect( player_t &s );
	bool	 AppendTurn( player_t &p, uint32_t t, uint32_t first, Q_PacketHandle packet );
	uint32_t NewestTurn( const player_t &p ) const;
	bool	 InSessionList( int32_t index ) const { return InList( session, sessionCount, index ); }

	// File transfer.
	void			FileSendStep( uint32_t now );
	Q_FileTransfer *FindTransfer( transferList_t &list, int32_t id, uint32_t connection );
	bool			TakeTransfer( transferList_t &list, Q_FileTransfer *t );
	void			FreeTransfer( Q_FileTransfer *t, bool discard );
	void			FreeTransfers();
	void			CancelTransfer( transferList_t &list, Q_FileTransfer *t, uint32_t reason );
	void			OnFileMessage( player_t *from, uint32_t connection, const uint8_t *m, uint32_t length );
	bool			SendChunk( Q_FileTransfer &t, uint32_t now );

	// Message handlers; each returns the packet to the pool unless it keeps it.
	void HandleMessage( player_t *from, uint32_t connection, Q_PacketHandle packet, const uint8_t *m, uint32_t length );
	void OnJoinDescription( player_t *from, const uint8_t *m, uint32_t length );
	void OnIdentity( player_t *from, const uint8_t *m, uint32_t length, bool joiner );
	void OnIntroduction( uint32_t connection, const uint8_t *m );
	void OnAdmission( uint32_t connection, const uint8_t *m );
	void OnBlock( player_t *from, uint8_t type, const uint8_t *m, uint32_t length );
	void OnPlayerList( player_t *from, const uint8_t *m, uint32_t length );
	void OnPlayerAdmitted( player_t *from, const uint8_t *m );
	void OnConfirmation( player_t *from, const uint8_t *m );
	void OnJoinerWelcome( player_t *from, const uint8_t *m );
	void OnLeaving( player_t *from, const uint8_t *m );
	bool OnUserMessage( player_t *from, Q_PacketHandle packet, uint32_t length );
	bool OnTurnMessage( player_t *from, Q_PacketHandle packet, uint32_t length );

	// Builders.
	bool Send( uint32_t connection, const void *header, uint32_t headerLength, const void *body, uint32_t bodyLength,
			   bool reliable = true );
	bool SendIdentity( uint32_t connection, uint8_t type );
	bool SendWelcome( uint32_t connection );
	bool SendJoinDescription( uint32_t connection );
	bool SendPlayerList( uint32_t connection, int32_t joiner );
	void SendToOthers( const void *header, uint32_t headerLength, const void *body, uint32_t bodyLength );

	// Membership.
	player_t *FindPlayerByConnection( uint32_t connection );
	player_t *Record( int32_t index ) { return index >= 0 && static_cast<uint32_t>( index ) < maxPlayers ? &players[index] : nullptr; }
	bool	  BindPlayer( int32_t index, uint32_t connection, bool direct );
	bool	  AddLocalPlayer( int32_t index, const uint8_t *data, uint32_t length );
	void	  ActivatePlayer( player_t &p );
	void	  Admit( player_t &p );
	void	  AdmitQueued();
	bool	  IsAdmissionOpen() const;
	void	  MakeActive( player_t &p, uint32_t receiveTurn );
	void	  CheckJoinComplete();
	void	  SendConfirmation( const player_t &joiner );
	void	  RemovePlayerNow( int32_t index );
	void	  ReleasePlayer( int32_t index );
	void	  MakeGone( player_t &p, uint32_t now );
	void	  SetState( player_t &p, int32_t newState );
	void	  FreeTurns( player_t &p );
	void	  FailJoin( int32_t reason, int32_t detail );
	void	  ForgetUnidentified( uint32_t connection );
	bool	  TakesPart( const player_t &p, uint32_t t ) const;
	bool	  TakeFromList( int32_t *list, uint32_t &count, int32_t index );
	void	  InsertOrdered( int32_t *list, uint32_t &count, int32_t index );
	bool	  InList( const int32_t *list, uint32_t count, int32_t index ) const;
	int32_t	  LowestInSession() const;

	void PostEvent( uint32_t type, int32_t a, int32_t b = 0, int32_t c = 0 );
	void DeliverQueue( Q_ValueList<Q_NetEvent> &queue );
	void DeliverEvents();
	bool StoreBlock( block_t &block, const uint8_t *bytes, uint32_t length );
	void ResetFields();

	int32_t					state;
	bool					listed;
	bool					turnsActive;
	uint32_t				turn;
	uint32_t				lastTurnTime;
	uint32_t				sendTurn;
	uint32_t				maxPayload;
	Q_PacketPool		   *pool;
	Q_ConnectionManager	   *transport;
	Q_NetLeaveFunc			leaveCallback;
	void				   *leaveUser;
	bool					transportDown;
	Q_ValueList<Q_NetEvent> immediate;
	Q_ValueList<Q_NetEvent> turnBound;
	Q_NetEventFunc			handlers[EVENT_TYPES];
	void				   *handlerUsers[EVENT_TYPES];
	Q_CriticalSection		lock;
	int32_t					applicationId;
	int32_t					version;
	uint32_t				maxPlayers;
	uint32_t				maxUserMessage;
	uint32_t				maxTurnMessage;
	uint32_t				maxSessionName;
	uint32_t				maxSessionData;
	uint32_t				maxPlayerData;
	uint32_t				turnWindow;
	uint32_t				socketKind;
	bool					isHost;
	int32_t					localIndex;
	int32_t					hostIndex;
	player_t				players[MAX_PLAYERS];
	int32_t					freeSlots[MAX_PLAYERS];
	uint32_t				freeCount;
	int32_t					disabledSlots[MAX_PLAYERS];
	uint32_t				disabledCount;
	int32_t					session[MAX_PLAYERS];
	uint32_t				sessionCount;
	uint32_t				lastReceiveTime[MAX_PLAYERS];
	int32_t					machineId;
	int32_t					sessionId;
	int32_t					sessionsHosted;
	uint32_t				hostConnection;
	uint32_t				joinStart;
	uint32_t				pendingBits;
	block_t					joinPlayerData;
	block_t					sessionData;
	block_t					sessionName;
	unidentified_t			unidentified[MAX_PLAYERS];
	uint32_t				unidentifiedCount;
	// Introductions (type 4) that came before this joiner's own admission, taken once it knows its index.
	struct heldIntroduction_t {
		uint32_t connection;
		uint8_t	 message[9];
	};
	heldIntroduction_t		   heldIntroductions[MAX_PLAYERS] = {};
	uint32_t				   heldIntroductionCount = 0;
	Q_ValueList<userMessage_t> userMessages;
	bool					   enumerating;
	uint32_t				   enumInterval;
	uint32_t				   enumLastRequest;
	Q_NetAddress			   enumTarget;
	listed_t				   listedSessions[MAX_LISTED_SESSIONS];
	uint32_t				   listedCount;
	uint32_t				   replyWindowStart;
	uint32_t				   repliesInWindow;
	uint32_t				   stallThreshold;
	uint32_t				   probeCounter;
	Q_ValueList<probeSample_t> probeSamples;
	Q_NetPingFunc			   pingCallback;
	void					  *pingUser;
	uint32_t				   aliveTime[MAX_PLAYERS];
	uint32_t				   lastProbeRound;
	bool					   stalled;
	uint32_t				   lastTurnMessage;
	uint32_t				   lastTurnReceived[MAX_PLAYERS];
	uint8_t					  *relayBuffer;
	transferList_t			   offers;
	transferList_t			   sending;
	transferList_t			   receiving;
	uint32_t				   transferCounter;
	uint8_t					  *chunkBuffer;
	uint32_t				   chunkBufferSize;
};

#endif
