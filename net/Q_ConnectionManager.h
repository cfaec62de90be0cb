/*
 * Carries many logical connections over one datagram socket and reports what happens on them as
 * plain event records. A caller hands Q_TransportSettings to Init and then works through 32-bit
 * handles; connections answer through the Raise functions and ReleaseConnection, which take the
 * same handles. Slots and requests sit in two arrays, and an item's state is the index-linked list
 * it is currently on. Socket completions enter through static functions that receive success,
 * packet, context and data. Enter and Leave expose the lock to code outside the class.
 */
#ifndef NET_Q_CONNECTIONMANAGER_H
#define NET_Q_CONNECTIONMANAGER_H

#include <cstdint>

#include "base/Q_CriticalSection.h"
#include "base/Q_Random.h"
#include "base/Q_ValueList.h"
#include "base/Q_WorkerThread.h"
#include "net/Q_BufferChain.h"
#include "net/Q_DataGramSocket.h"
#include "net/Q_PumperConnection.h"

/*
===============================================================================

	Connection manager

	Owns the transport: one datagram socket, a fixed array of connection
	slots, the receive and connectionless-send requests and the queue of
	events for the layer above. Tick sends, receives (at most the request
	count of datagrams per tick), ticks every connection and lets
	completion routines run. Handles are slot | generation << 16 and are
	compared in full. A reserve of packets (receives kept posted + one per
	slot) is left to receives and control packets, so sends can never
	starve the receiving side. Events are queued and only delivered by
	DrainEvents.

===============================================================================
*/

struct Q_TransportSettings {
	uint32_t		maxMessage = 256;
	uint32_t		slotCount = 8;
	// With the defaults the packet reserve comes to 4 posted receives + 8 slots = 12 packets.
	uint32_t		receivesPosted = 4;
	// Also the most datagrams one tick will take in, so 192 by default; raising it lengthens the
	// worst tick.
	uint32_t		requestCount = 192;
	bool			acceptConnections = true;
	bool			severalPerAddress = true;
	uint32_t		requiredPort = 0;
	uint32_t		connectTimeout = 10000;
	uint32_t		resendInterval = 2000;
	uint32_t		reserved = 2000;
	uint32_t		queueRecords = 192;
	uint32_t		sendWindowSize = 144;
	uint32_t		receiveWindowSize = 144;
	uint32_t		initialRoundTrip = 250;
	uint32_t		roundTripDivisor = 8;
	uint32_t		maxRetransmit = 700;
	uint32_t		minAckDelay = 0;
	winsock::SOCKET takeOverSocket = winsock::INVALID_SOCKET;
	uint32_t		socketKind = 0;
	// Binding to port 0 lets the system pick a free port, which Q_DataGramSocket::GetPort can read
	// back afterwards.
	uint32_t		port = 0;
	// Q_DataGramSocket::Create refuses a block size of zero for a list that its socket kind uses:
	// the overlapped one for overlapped UDP, the two pending ones for polled IPX and UDP.
	uint32_t		overlappedBlock = 192;
	uint32_t		pendingSendBlock = 48;
	uint32_t		pendingReceiveBlock = 144;

	bool IsValid() const;
};

// The values index callbacks, so they must run without gaps from 0 and TE_COUNT must stay last.
enum {
	TE_CONNECTED = 0,
	TE_DISCONNECTED = 1,
	TE_RECEIVED = 2,
	TE_CONNECTIONLESS_RECEIVED = 3,
	TE_COUNT = 4,
};

// Holds integers and no pointers, so it can wait in the queue after the connection it tells of is
// gone; the handle may be stale by the time a callback sees it.
struct Q_TransportEvent {
	uint32_t type;
	uint32_t handle;
	uint32_t data;
	uint32_t extra;
};

typedef void ( *Q_TransportEventFunc )( const Q_TransportEvent &event, void *context );
typedef void ( *Q_TransportCloseFunc )( void *context );
// Sees datagrams whose first byte is 3 or above 15; the packet is freed afterwards.
typedef void ( *Q_DatagramFilterFunc )( const uint8_t *bytes, uint32_t length, const winsock::sockaddr &from,
										void *context );

class Q_ConnectionManager {
public:
	// Equals slot 0xFFFF at generation 0xFFFF, so that pair cannot serve as a real handle.
	static constexpr uint32_t INVALID_HANDLE = 0xFFFFFFFFu;

	Q_ConnectionManager();
	~Q_ConnectionManager();
	// Copying is barred because the lock, the socket and the raw arrays belong to one object,
	// whose address is also what the jobs get as their manager argument.
	Q_ConnectionManager( const Q_ConnectionManager & ) = delete;
	Q_ConnectionManager &operator=( const Q_ConnectionManager & ) = delete;

	// pool and worker are kept as plain pointers, so both objects must stay alive for as long as
	// the manager uses them.
	bool		   Init( const Q_TransportSettings &settings, Q_PacketPool *pool, Q_WorkerThread *worker );
	void		   Shutdown();
	void		   CloseAll( Q_TransportCloseFunc callback, uint32_t detail, void *context );
	void		   Tick( bool drain );
	void		   SetEventCallback( uint32_t type, Q_TransportEventFunc function, void *context );
	void		   SetDatagramFilter( Q_DatagramFilterFunc function, void *context );
	void		   DrainEvents();
	bool		   OpenLoopback( uint32_t *handle );
	bool		   Connect( uint32_t *handle, const Q_NetAddress &address );
	void		   Disconnect( uint32_t detail, uint32_t handle, bool graceful );
	bool		   Send( bool reliable, uint32_t handle, const Q_BufferChain &message );
	bool		   SendBytes( uint32_t handle, const void *bytes, uint32_t length, bool reliable );
	// True when the connection could take a message of this length now.
	bool		   CanSend( uint32_t handle, uint32_t length, bool reliable );
	Q_PacketHandle Receive( uint32_t handle, uint32_t node );
	bool		   SendConnectionless( const Q_BufferChain &message, const Q_NetAddress &address );
	bool		   SendConnectionlessBytes( uint32_t length, const Q_NetAddress &address, const void *bytes );
	Q_PacketHandle ReceiveConnectionless( uint32_t node );
	bool		   GetRemoteAddress( uint32_t handle, Q_NetAddress *out );
	bool		   IsConnected( uint32_t handle );
	uint32_t	   GetLatency( uint32_t handle );
	uint32_t	   GetUnackedCount( uint32_t handle );
	void		   SetAccepting( bool accept );
	void		   SetIdleTimes( uint32_t a, uint32_t b );
	bool		   ReserveSlot( uint32_t handle );
	bool		   UnreserveSlot();

	// Called by connections under the lock.
	void	 RaiseConnected( uint32_t handle, uint32_t limit );
	void	 RaiseReceived( uint32_t handle, uint32_t node );
	void	 ReleaseConnection( uint32_t handle, uint32_t reason, uint32_t detail, bool raise );
	bool	 QueueConnectionless( const Q_NetAddress &address, const uint8_t *bytes, uint32_t length );
	uint32_t GetPoolReserve() const { return poolReserve; }

	void				Enter() { lock.Enter(); }
	void				Leave() { lock.Leave(); }
	// The inline getters take no lock themselves, so a value read outside Enter and Leave may be
	// out of date at once.
	uint32_t			GetState() const { return state; }
	Q_DataGramSocket   *GetSocket() const { return socket; }
	Q_PumperConnection *GetConnection( uint32_t handle );
	uint32_t			GetActiveCount() const { return slotLists[S_ACTIVE].count; }
	uint32_t			GetPostedCount() const { return requestLists[R_POSTED].count; }

private:
	enum {
		S_FREE,
		S_ACTIVE,
		S_RESERVED,
		SLOT_LIST_COUNT
	};
	enum {
		R_FREE,
		R_PENDING,
		R_SENDING,
		R_POSTED,
		R_RECEIVED,
		REQUEST_LIST_COUNT
	};

	// Links are array indices, not pointers. A list of items 2 and 5 has head 2, tail 5 and count
	// 2, with next of item 2 set to 5 and prev of item 5 set to 2.
	struct list_t {
		int32_t	 head;
		int32_t	 tail;
		uint32_t count;
	};

	struct slot_t {
		uint32_t			index;
		// Forms the upper half of the handle, so a handle from an earlier use of the slot stops
		// matching: slot 3 gives 0x00020003 at generation 2 and 0x00030003 at generation 3.
		uint32_t			generation;
		Q_PumperConnection *connection;
		int32_t				prev;
		int32_t				next;
		// Move is told the target list alone, so the item itself has to record which list it is
		// leaving.
		uint8_t				list;
	};

	struct request_t {
		uint32_t	   kind;
		uint32_t	   time;
		Q_PacketHandle packet;
		int32_t		   prev;
		int32_t		   next;
		uint8_t		   list;
	};

	struct callback_t {
		Q_TransportEventFunc function;
		void				*context;
	};

	// One template serves slots and requests because both name their links prev, next and list;
	// renaming them in one struct breaks it.
	template <typename T>
	void		Move( T *items, list_t *lists, int32_t index, uint32_t to );
	int32_t		TakeFreeSlot( uint32_t now, Q_ConnectionIdentity *identity );
	void		QueueEvent( uint32_t type, uint32_t handle, uint32_t data, uint32_t extra );
	void		PumpConnectionless();
	void		PostReceives( uint32_t now );
	void		OnConnectRequest( uint32_t now, Q_PacketHandle packet, const uint8_t *data, uint32_t length );
	void		Refuse( const Q_NetAddress &to, uint32_t reason, uint32_t handle, uint32_t id );
	void		HandleDatagram( Q_PacketHandle packet, int32_t request );
	// On a polled socket these can run inside SendTo or ReceiveFrom, before that call returns, so
	// the request's list and the manager's state must be in order before the socket is called.
	static void OnReceiveComplete( bool success, Q_PacketHandle packet, void *context, void *data );
	static void OnConnectionlessSent( bool success, Q_PacketHandle packet, void *context, void *data );
	// Static so that they fit a plain function pointer; the manager's address travels as an
	// integer. Windows runs an overlapped completion on the thread that started the request, so
	// creating, ticking and closing the socket belong on one thread.
	static void TickJob( uintptr_t manager, uintptr_t unused );
	static void CreateSocketJob( uintptr_t manager, uintptr_t settings );
	static void CloseSocketJob( uintptr_t manager, uintptr_t unused );

	uint32_t					  state;
	bool						  shuttingDown;
	Q_DataGramSocket			 *socket;
	Q_PacketPool				 *pool;
	Q_Random					  random;
	Q_CriticalSection			  lock;
	Q_ValueList<Q_TransportEvent> events;
	callback_t					  callbacks[TE_COUNT];
	Q_DatagramFilterFunc		  filter;
	void						 *filterContext;
	Q_WorkerThread				 *worker;
	Q_WorkerThread::jobHandle_t	  job;
	bool						  socketCreated;
	Q_TransportCloseFunc		  closeCallback;
	void						 *closeContext;
	bool						  accepting;
	bool						  severalPerAddress;
	uint32_t					  requiredPort;
	uint32_t					  idCounter;
	Q_TransportSettings			  settings;
	uint32_t					  slotCount;
	slot_t						 *slots;
	list_t						  slotLists[SLOT_LIST_COUNT];
	uint32_t					  requestCount;
	request_t					 *requests;
	list_t						  requestLists[REQUEST_LIST_COUNT];
	uint32_t					  poolReserve;
	uint32_t					  handledThisTick;
	bool						  posting;
	uint32_t					  idleTimes[2];
};

#endif
