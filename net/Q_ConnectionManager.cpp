/*
 * Runs a fixed table of connections and a fixed table of connectionless requests over one datagram
 * socket, with both tables threaded by index into lists that record what each entry is doing. Init
 * builds everything, Tick moves the data, and Shutdown takes it all down again. A received
 * datagram goes from its completion callback through HandleDatagram to a connection, to the
 * received list, to the request rules or to the filter. Results come back as queued events, which
 * reach their callbacks when Tick is called with drain set. One lock guards the shared state, and
 * the state number decides which calls are accepted.
 */
#include "net/Q_ConnectionManager.h"

#include <cstring>

#include "base/Q_Timing.h"
#include "platform/win/Clock.h"
#include "platform/win/Thread.h"

// Writes the low byte first whatever the host order: 0x01020304 goes out as 04 03 02 01. Get32 is
// its inverse, so the two must change together.
static inline void Put32( uint8_t *p, uint32_t v ) {
	p[0] = static_cast<uint8_t>( v );
	p[1] = static_cast<uint8_t>( v >> 8 );
	p[2] = static_cast<uint8_t>( v >> 16 );
	p[3] = static_cast<uint8_t>( v >> 24 );
}

// The bytes are widened to unsigned before shifting; a top byte of 0x80 or more would otherwise be
// shifted into the sign bit of an int.
static inline uint32_t Get32( const uint8_t *p ) {
	return static_cast<uint32_t>( p[0] ) | ( static_cast<uint32_t>( p[1] ) << 8 ) |
		   ( static_cast<uint32_t>( p[2] ) << 16 ) | ( static_cast<uint32_t>( p[3] ) << 24 );
}

// Holds the manager's lock for one scope.
class managerLock_t {
public:
	// The lock must be re-entrant for its owner: Init and Tick call Shutdown while holding it, and
	// event callbacks run under it too. The destructor releases one level, so early returns need
	// no Leave of their own.
	explicit managerLock_t( Q_ConnectionManager &m ) : manager( m ) { manager.Enter(); }
	~managerLock_t() { manager.Leave(); }

private:
	Q_ConnectionManager &manager;
};

/*
================
Q_TransportSettings::IsValid
================
*/
bool Q_TransportSettings::IsValid() const {
	// A slot index has to fit the low 16 bits of a handle, hence the limit on slotCount. Posted
	// receives must stay below the request count so that a request is left over for sending: 8
	// receives need at least 9 requests.
	return maxMessage >= 1 && maxMessage <= 65526 && slotCount >= 1 && slotCount <= 65535 && receivesPosted >= 1 &&
		   receivesPosted < requestCount && connectTimeout != 0 && resendInterval != 0 && reserved != 0 &&
		   queueRecords != 0 && sendWindowSize != 0 && receiveWindowSize != 0 && socketKind < 5;
}

/*
================
Q_ConnectionManager::Q_ConnectionManager
================
*/
Q_ConnectionManager::Q_ConnectionManager()
	: state( 0 ), shuttingDown( false ), socket( nullptr ), pool( nullptr ), callbacks{}, filter( nullptr ),
	  filterContext( nullptr ), worker( nullptr ), job( nullptr ), socketCreated( false ), closeCallback( nullptr ),
	  closeContext( nullptr ), accepting( false ), severalPerAddress( false ), requiredPort( 0 ), idCounter( 0 ),
	  slotCount( 0 ), slots( nullptr ), requestCount( 0 ), requests( nullptr ), poolReserve( 0 ),
	  handledThisTick( 0 ), posting( false ), idleTimes{ 0, 0 } {
	lock.Init();
	events.Init( 64, 64 );
	for ( list_t &l : slotLists ) {
		// Index 0 is a real item, so -1 stands for no item at both ends of an empty list.
		l = list_t{ -1, -1, 0 };
	}
	for ( list_t &l : requestLists ) {
		l = list_t{ -1, -1, 0 };
	}
}

/*
================
Q_ConnectionManager::~Q_ConnectionManager
================
*/
Q_ConnectionManager::~Q_ConnectionManager() {
	// Shutdown takes the lock, so the lock can be deleted only after it has returned.
	Shutdown();
	events.Clear();
	lock.Delete();
}

/*
================
Q_ConnectionManager::Move

Moves an item of a slot or request array from its list to the end of another.
================
*/
template <typename T>
void Q_ConnectionManager::Move( T *items, list_t *lists, int32_t index, uint32_t to ) {
	// List 0xFF marks an item that is on no list yet, so the unlinking is skipped for it. Moving 5
	// out of 3, 5, 7 joins 3 and 7 directly and lowers that count from 3 to 2; then 5 is appended
	// to its new list. Since next is rewritten here, a loop whose body may move an item must read
	// next beforehand.
	T &item = items[index];
	if ( item.list != 0xFF ) {
		list_t &from = lists[item.list];
		if ( item.prev >= 0 ) {
			items[item.prev].next = item.next;
		} else {
			from.head = item.next;
		}
		if ( item.next >= 0 ) {
			items[item.next].prev = item.prev;
		} else {
			from.tail = item.prev;
		}
		from.count--;
	}
	// The tail is read after the unlinking, so moving an item to the list it is already on
	// correctly puts it last.
	list_t &l = lists[to];
	item.list = static_cast<uint8_t>( to );
	item.next = -1;
	item.prev = l.tail;
	if ( l.tail >= 0 ) {
		items[l.tail].next = index;
	} else {
		l.head = index;
	}
	l.tail = index;
	l.count++;
}

/*
================
Q_ConnectionManager::CreateSocketJob
================
*/
void Q_ConnectionManager::CreateSocketJob( uintptr_t manager, uintptr_t settings ) {
	// Runs on the worker or directly on the caller of Init. A job returns nothing, so the outcome
	// is left in socketCreated for Init to read.
	Q_ConnectionManager *const		 self = reinterpret_cast<Q_ConnectionManager *>( manager );
	const Q_TransportSettings *const s = reinterpret_cast<const Q_TransportSettings *>( settings );
	Q_DataGramSocketSettings		 d;
	d.kind = s->socketKind;
	d.port = s->port;
	d.requiredSize = s->maxMessage + PUMPER_RELIABLE_HEADER > 23 ? s->maxMessage + PUMPER_RELIABLE_HEADER : 23;
	d.overlappedBlockSize = s->overlappedBlock;
	d.pendingSendBlockSize = s->pendingSendBlock;
	d.pendingReceiveBlockSize = s->pendingReceiveBlock;
	d.pool = self->pool;
	d.socket = s->takeOverSocket;
	self->socketCreated = self->socket->Create( d );
}

/*
================
Q_ConnectionManager::CloseSocketJob
================
*/
void Q_ConnectionManager::CloseSocketJob( uintptr_t manager, uintptr_t ) {
	Q_ConnectionManager *const self = reinterpret_cast<Q_ConnectionManager *>( manager );
	self->socket->Close();
}

/*
================
Q_ConnectionManager::TickJob
================
*/
void Q_ConnectionManager::TickJob( uintptr_t manager, uintptr_t ) {
	// Passes false so that the worker never delivers events; they wait for a thread that calls
	// Tick with drain set.
	reinterpret_cast<Q_ConnectionManager *>( manager )->Tick( false );
}

/*
================
Q_ConnectionManager::Init
================
*/
bool Q_ConnectionManager::Init( const Q_TransportSettings &s, Q_PacketPool *packetPool, Q_WorkerThread *workerThread ) {
	managerLock_t guard( *this );
	// A running or closing manager refuses a second Init and keeps its present setup.
	if ( state != 0 ) {
		return false;
	}
	// The pool's packets must hold a full message plus the reliable header, because sends and
	// receives allocate that size whatever the real length is.
	if ( !s.IsValid() || packetPool == nullptr || packetPool->GetCapacity() < s.maxMessage + PUMPER_RELIABLE_HEADER ) {
		Shutdown();
		return false;
	}
	// Kept as a member because later calls read the limits from it, and because the socket job is
	// given a pointer to this copy.
	settings = s;
	random.Seed( win::GetTickCount() );
	pool = packetPool;
	worker = workerThread;
	if ( worker != nullptr ) {
		worker->Hold();
		job = worker->AddJob( &TickJob, reinterpret_cast<uintptr_t>( this ), 0 );
	}
	if ( s.socketKind != 0 ) {
		socket = new Q_DataGramSocket;
		socketCreated = false;
		// The socket is created on the worker when one is running. The worker itself calls the
		// function directly, since it cannot wait for a job that it would have to run. The result
		// is read right afterwards, so Call must not return before the job has finished.
		if ( worker != nullptr && worker->IsRunning() && !worker->IsWorkerThread() ) {
			worker->Call( &CreateSocketJob, reinterpret_cast<uintptr_t>( this ), reinterpret_cast<uintptr_t>( &settings ) );
		} else {
			CreateSocketJob( reinterpret_cast<uintptr_t>( this ), reinterpret_cast<uintptr_t>( &settings ) );
		}
		if ( !socketCreated ) {
			Shutdown();
			return false;
		}
	}
	requestCount = s.requestCount;
	requests = new request_t[requestCount];
	for ( uint32_t i = 0; i < requestCount; i++ ) {
		// List 0xFF makes the first Move a plain append, which leaves the free list in index
		// order: 0, 1, 2 and so on.
		requests[i] = request_t{ 0, 0, nullptr, -1, -1, 0xFF };
		Move( requests, requestLists, static_cast<int32_t>( i ), R_FREE );
	}
	slotCount = s.slotCount;
	slots = new slot_t[slotCount];
	Q_PumperSettings ps;
	ps.socket = socket;
	ps.manager = this;
	ps.pool = pool;
	ps.maxMessage = s.maxMessage;
	ps.connectTimeout = s.connectTimeout;
	ps.resendInterval = s.resendInterval;
	ps.initialRoundTrip = s.initialRoundTrip;
	ps.divisor = s.roundTripDivisor;
	ps.maxRetransmit = s.maxRetransmit;
	ps.minAckDelay = s.minAckDelay;
	ps.recordCount = s.queueRecords;
	ps.sendWindowSize = s.sendWindowSize;
	ps.receiveWindowSize = s.receiveWindowSize;
	for ( uint32_t i = 0; i < slotCount; i++ ) {
		// The generation starts at a random value, which makes it less likely that a handle kept
		// from an earlier run matches a new connection in the same slot.
		slots[i] = slot_t{ i, random.GetInt( 32767 ), new Q_PumperConnection, -1, -1, 0xFF };
		slots[i].connection->Init( ps );
		Move( slots, slotLists, static_cast<int32_t>( i ), S_FREE );
	}
	idCounter = random.GetInt( 32767 );
	poolReserve = s.receivesPosted + slotCount;
	// State 0 is idle, 1 runs over a socket, 2 has no socket and can open only loopback
	// connections, and 3 is closing after CloseAll.
	state = socket != nullptr ? 1 : 2;
	accepting = s.acceptConnections;
	severalPerAddress = s.severalPerAddress;
	requiredPort = s.requiredPort;
	if ( worker != nullptr ) {
		worker->Release();
	}
	return true;
}

/*
================
Q_ConnectionManager::Shutdown

Aborts every connection (their aborts go out), closes the socket and frees everything.
The worker is held before the lock is taken, and the lock is left while the worker
closes the socket: a tick job or a completion waiting for the lock would otherwise
keep the worker from serving the close.
================
*/
void Q_ConnectionManager::Shutdown() {
	// Teardown tests each pointer before using it, so calling this with nothing built merely
	// resets the fields. Hold and Release go through this local, which keeps them on the same
	// worker.
	Q_WorkerThread *const held = worker;
	if ( held != nullptr ) {
		held->Hold();
	}
	managerLock_t guard( *this );
	if ( slots != nullptr ) {
		// Walks the array rather than the active list, because an abort may move its slot to
		// another list through ReleaseConnection.
		for ( uint32_t i = 0; i < slotCount; i++ ) {
			slots[i].connection->Abort( DR_ABORTED_HERE, 0 );
		}
	}
	// The last connectionless messages have to leave now, while the socket still exists.
	if ( requests != nullptr && socket != nullptr ) {
		PumpConnectionless();
		socket->Poll();
	}
	// Must be set before the close: receives that complete during it then just free their packets
	// and are not dispatched to connections about to be deleted.
	shuttingDown = true;
	// The socket goes before the slots and requests, since its callbacks hold pointers into the
	// request array and work on its lists.
	if ( socket != nullptr ) {
		if ( worker != nullptr && worker->IsRunning() && !worker->IsWorkerThread() ) {
			// The close completes the socket's requests on the worker, and their callbacks take the lock.
			Leave();
			worker->Call( &CloseSocketJob, reinterpret_cast<uintptr_t>( this ), 0 );
			Enter();
		} else {
			socket->Close();
		}
		delete socket;
		socket = nullptr;
	}
	if ( slots != nullptr ) {
		for ( uint32_t i = 0; i < slotCount; i++ ) {
			delete slots[i].connection;
		}
		delete[] slots;
		slots = nullptr;
	}
	slotCount = 0;
	for ( list_t &l : slotLists ) {
		l = list_t{ -1, -1, 0 };
	}
	if ( requests != nullptr ) {
		// Packets still found here belong to requests that never finished, such as received
		// messages nobody fetched. They go back to the pool before the array that refers to them
		// is deleted.
		for ( uint32_t i = 0; i < requestCount; i++ ) {
			if ( requests[i].packet != nullptr ) {
				pool->Free( requests[i].packet );
			}
		}
		delete[] requests;
		requests = nullptr;
	}
	requestCount = 0;
	for ( list_t &l : requestLists ) {
		l = list_t{ -1, -1, 0 };
	}
	if ( worker != nullptr && job != nullptr ) {
		worker->RemoveJob( job );
	}
	if ( held != nullptr ) {
		held->Release();
	}
	worker = nullptr;
	job = nullptr;
	// Events not yet delivered are dropped, because the handles and request numbers they carry no
	// longer lead anywhere.
	events.Clear();
	state = 0;
	shuttingDown = false;
	pool = nullptr;
	closeCallback = nullptr;
	closeContext = nullptr;
	accepting = severalPerAddress = false;
	requiredPort = 0;
	poolReserve = 0;
}

/*
================
Q_ConnectionManager::CloseAll
================
*/
void Q_ConnectionManager::CloseAll( Q_TransportCloseFunc callback, uint32_t detail, void *context ) {
	// Starts an orderly close and returns at once; a later Tick finds the active list empty, shuts
	// down and calls back. With nothing running, the callback is made immediately. In both cases
	// it runs after this code has left the lock.
	Enter();
	if ( state == 0 ) {
		Leave();
		if ( callback != nullptr ) {
			callback( context );
		}
		return;
	}
	// Calling again while already closing replaces the callback and context but does not close the
	// connections a second time.
	closeCallback = callback;
	closeContext = context;
	if ( state != 3 ) {
		state = 3;
		const uint32_t now = win::GetTickCount();
		int32_t		   next = -1;
		for ( int32_t i = slotLists[S_ACTIVE].head; i >= 0; i = next ) {
			// Read before Close, which may release the slot and so relink it into the free list.
			next = slots[i].next;
			slots[i].connection->Close( detail, DR_CLOSED_HERE, now );
		}
	}
	Leave();
}

/*
================
Q_ConnectionManager::Tick

Drains events when asked, sends and receives, ticks every connection, then lets completions run.
================
*/
void Q_ConnectionManager::Tick( bool drain ) {
	// Events are drained before the worker test below, so an application thread still gets its
	// callbacks when the worker does the network work.
	if ( drain ) {
		Enter();
		DrainEvents();
		Leave();
	}
	Enter();
	// With a running worker, the rest of the tick belongs to the worker thread alone; other
	// callers stop here.
	if ( ( worker != nullptr && worker->IsRunning() && !worker->IsWorkerThread() ) || state == 0 ) {
		Leave();
		return;
	}
	const uint32_t now = win::GetTickCount();
	if ( state == 3 && slotLists[S_ACTIVE].count == 0 ) {
		// Copied first because Shutdown clears both members. The callback is made after Leave, so
		// it does not run under the lock taken here.
		Q_TransportCloseFunc callback = closeCallback;
		void *const			 context = closeContext;
		Shutdown();
		Leave();
		if ( callback != nullptr ) {
			callback( context );
		}
		return;
	}
	handledThisTick = 0;
	// Messages queued since the last tick go out first. Receives are then posted for Poll to
	// complete, and posted again afterwards to replace the ones it used up.
	PumpConnectionless();
	PostReceives( now );
	if ( socket != nullptr ) {
		socket->Poll();
		PostReceives( now );
	}
	// The receives stamped connections with their own, later reading of the clock; an earlier time
	// here would look like a wrapped clock and time out a handshake that just arrived.
	const uint32_t updateTime = win::GetTickCount();
	int32_t		   next = -1;
	for ( int32_t i = slotLists[S_ACTIVE].head; i >= 0; i = next ) {
		// An update may end the connection and move its slot, so the next index is saved first.
		next = slots[i].next;
		slots[i].connection->Update( updateTime );
	}
	// Sends out what the receives and updates queued, such as refusals, in this tick rather than
	// the next.
	PumpConnectionless();
	Leave();
	// A zero-length alertable sleep lets completion routines queued to this thread run. It comes
	// after Leave, so they do not run inside the lock taken above.
	win::SleepEx( 0, 1 );
}

/*
================
Q_ConnectionManager::SetEventCallback
================
*/
void Q_ConnectionManager::SetEventCallback( uint32_t type, Q_TransportEventFunc function, void *context ) {
	// Neither Init nor Shutdown touches the callback table or the filter, so both can be set
	// before Init and stay in place across a restart.
	managerLock_t guard( *this );
	if ( type < TE_COUNT ) {
		callbacks[type] = callback_t{ function, context };
	}
}

/*
================
Q_ConnectionManager::SetDatagramFilter
================
*/
void Q_ConnectionManager::SetDatagramFilter( Q_DatagramFilterFunc function, void *context ) {
	managerLock_t guard( *this );
	filter = function;
	filterContext = context;
}

/*
================
Q_ConnectionManager::DrainEvents

Delivers the queued events oldest first; the caller holds the lock.
================
*/
void Q_ConnectionManager::DrainEvents() {
	// Callbacks run under the lock: they may call back into the manager on this thread, while
	// other threads wait.
	Q_TransportEvent event;
	while ( events.GetFirstNode( &event ) != nullptr ) {
		// The event has been copied and is removed before its callback runs, so the callback may
		// queue more events or clear the queue. Events it adds are delivered by this same loop.
		events.RemoveFirst();
		// Entry 0 only gives the reference something valid to bind to; the test below keeps an
		// event of an unknown type from being delivered there.
		const callback_t &c = callbacks[event.type < TE_COUNT ? event.type : 0];
		if ( event.type < TE_COUNT && c.function != nullptr ) {
			c.function( event, c.context );
		}
	}
}

void Q_ConnectionManager::QueueEvent( uint32_t type, uint32_t handle, uint32_t data, uint32_t extra ) {
	// Takes no lock of its own and calls nobody back; callers hold the lock and the event waits
	// for DrainEvents.
	events.Append( Q_TransportEvent{ type, handle, data, extra } );
}

void Q_ConnectionManager::RaiseConnected( uint32_t handle, uint32_t limit ) {
	QueueEvent( TE_CONNECTED, handle, limit, 0 );
}

void Q_ConnectionManager::RaiseReceived( uint32_t handle, uint32_t node ) {
	QueueEvent( TE_RECEIVED, handle, node, 0 );
}

/*
================
Q_ConnectionManager::ReleaseConnection
================
*/
void Q_ConnectionManager::ReleaseConnection( uint32_t handle, uint32_t reason, uint32_t detail, bool raise ) {
	// The slot is found from the low 16 bits alone, so callers must pass the handle of the
	// connection now in it.
	if ( raise ) {
		QueueEvent( TE_DISCONNECTED, handle, reason, detail );
	}
	const uint32_t index = handle & 0xFFFFu;
	// Only an active slot is moved, so releasing twice does no harm and a reserved slot stays
	// reserved. The freed slot joins the end of the list while new connections take from the head,
	// which puts off its reuse as long as possible.
	if ( slots != nullptr && index < slotCount && slots[index].list == S_ACTIVE ) {
		Move( slots, slotLists, static_cast<int32_t>( index ), S_FREE );
	}
}

/*
================
Q_ConnectionManager::GetConnection

The connection whose handle equals all 32 bits of the argument, or none.
================
*/
Q_PumperConnection *Q_ConnectionManager::GetConnection( uint32_t handle ) {
	// The low 16 bits are the slot and the high 16 its generation: 0x00050003 is slot 3,
	// generation 5. Once that slot is reused its handle is 0x00060003, and the old one finds
	// nothing.
	const uint32_t index = handle & 0xFFFFu;
	if ( slots == nullptr || index >= slotCount || slots[index].list != S_ACTIVE ) {
		return nullptr;
	}
	Q_PumperConnection *const c = slots[index].connection;
	return c->GetState() != PC_FREE && c->GetHandle() == handle ? c : nullptr;
}

/*
================
Q_ConnectionManager::TakeFreeSlot

Makes a free slot active with a new generation and builds the identity of its connection.
================
*/
int32_t Q_ConnectionManager::TakeFreeSlot( uint32_t, Q_ConnectionIdentity *identity ) {
	// Nothing changes when no slot is free. On success the slot is active before its connection
	// has been opened, so the caller must open it under the same lock.
	const int32_t index = slotLists[S_FREE].head;
	if ( index < 0 ) {
		return -1;
	}
	slot_t &slot = slots[index];
	// Counting up changes the handle at each use of the slot. The mask wraps 0xFFFF to 0, so an
	// old handle could match again only after 65536 uses.
	slot.generation = ( slot.generation + 1 ) & 0xFFFFu;
	uint32_t handle = slot.index | ( slot.generation << 16 );
	// The one combination equal to INVALID_HANDLE is skipped by stepping the generation again,
	// since that value means no connection elsewhere.
	if ( handle == INVALID_HANDLE ) {
		slot.generation = ( slot.generation + 1 ) & 0xFFFFu;
		handle = slot.index | ( slot.generation << 16 );
	}
	Move( slots, slotLists, index, S_ACTIVE );
	identity->handle = handle;
	identity->id = idCounter++;
	// Zero is never handed out as an id, even when the counter wraps; the nonce below is kept from
	// zero as well.
	if ( identity->id == 0 ) {
		identity->id = idCounter++;
	}
	identity->nonce = random.GetInt( 32767 );
	if ( identity->nonce == 0 ) {
		identity->nonce = 1;
	}
	identity->initialSequence = random.GetInt( 32767 );
	identity->maxMessage = settings.maxMessage;
	return index;
}

/*
================
Q_ConnectionManager::OpenLoopback
================
*/
bool Q_ConnectionManager::OpenLoopback( uint32_t *handle ) {
	managerLock_t guard( *this );
	// A loopback connection needs no socket, so state 2 is enough here, whereas Connect insists on
	// state 1.
	if ( state != 1 && state != 2 ) {
		return false;
	}
	Q_ConnectionIdentity identity;
	const int32_t		 index = TakeFreeSlot( 0, &identity );
	if ( index < 0 ) {
		return false;
	}
	slots[index].connection->SetIdleTimes( idleTimes[0], idleTimes[1] );
	slots[index].connection->OpenLoopback( win::GetTickCount(), identity );
	*handle = identity.handle;
	return true;
}

/*
================
Q_ConnectionManager::Connect
================
*/
bool Q_ConnectionManager::Connect( uint32_t *handle, const Q_NetAddress &address ) {
	// True means that a slot was taken and the handshake was handed to the connection, not that
	// the other end has answered.
	managerLock_t guard( *this );
	if ( state != 1 ) {
		return false;
	}
	Q_ConnectionIdentity identity;
	const int32_t		 index = TakeFreeSlot( 0, &identity );
	if ( index < 0 ) {
		return false;
	}
	// The slowest link this end has timed: a new link's first guess (a joiner reaching the other players).
	uint32_t heardRoundTrip = 0, heardTimeout = 0;
	// Round trip and timeout are maximised separately and may come from different links: 40 with
	// 200 and 90 with 150 give 90 and 200. Both stay 0 when no link has been timed. The new slot
	// is already on the active list and must be skipped.
	for ( int32_t i = slotLists[S_ACTIVE].head; i >= 0; i = slots[i].next ) {
		const Q_PumperConnection *const c = slots[i].connection;
		if ( i != index && c->GetState() == PC_CONNECTED && c->HasTimedTheLink() ) {
			heardRoundTrip = c->GetSmoothedRoundTrip() > heardRoundTrip ? c->GetSmoothedRoundTrip() : heardRoundTrip;
			heardTimeout = c->GetRetransmitTimeout() > heardTimeout ? c->GetRetransmitTimeout() : heardTimeout;
		}
	}
	slots[index].connection->SetIdleTimes( idleTimes[0], idleTimes[1] );
	slots[index].connection->Connect( win::GetTickCount(), identity, address, heardRoundTrip, heardTimeout );
	*handle = identity.handle;
	return true;
}

/*
================
Q_ConnectionManager::Disconnect
================
*/
void Q_ConnectionManager::Disconnect( uint32_t detail, uint32_t handle, bool graceful ) {
	managerLock_t			  guard( *this );
	// A stale handle gives no connection, and the call is then quietly ignored.
	Q_PumperConnection *const c = ( state == 1 || state == 2 ) ? GetConnection( handle ) : nullptr;
	if ( c == nullptr ) {
		return;
	}
	if ( graceful ) {
		// Close takes the detail before the reason, while Abort takes the reason first; swapping
		// them would still compile.
		c->Close( detail, DR_CLOSED_HERE, win::GetTickCount() );
	} else {
		c->Abort( DR_ABORTED_HERE, detail );
	}
}

/*
================
Q_ConnectionManager::Send
================
*/
bool Q_ConnectionManager::Send( bool reliable, uint32_t handle, const Q_BufferChain &message ) {
	managerLock_t guard( *this );
	// The length is checked against the message limit before the connection is looked up, so an
	// oversized message fails even for a valid handle.
	if ( ( state != 1 && state != 2 ) || message.GetLength() > settings.maxMessage ) {
		return false;
	}
	Q_PumperConnection *const c = GetConnection( handle );
	return c != nullptr && c->Send( message, reliable, win::GetTickCount() );
}

/*
================
Q_ConnectionManager::SendBytes
================
*/
bool Q_ConnectionManager::SendBytes( uint32_t handle, const void *bytes, uint32_t length, bool reliable ) {
	Q_BufferChain chain;
	chain.PushPiece( bytes, length );
	return Send( reliable, handle, chain );
}

/*
================
Q_ConnectionManager::CanSend
================
*/
bool Q_ConnectionManager::CanSend( uint32_t handle, uint32_t length, bool reliable ) {
	// The lock is left before the caller acts on the answer, so a following Send can still fail
	// and its result must be checked.
	managerLock_t guard( *this );
	if ( ( state != 1 && state != 2 ) || length > settings.maxMessage ) {
		return false;
	}
	Q_PumperConnection *const c = GetConnection( handle );
	return c != nullptr && c->CanSend( length, reliable );
}

/*
================
Q_ConnectionManager::Receive
================
*/
Q_PacketHandle Q_ConnectionManager::Receive( uint32_t handle, uint32_t node ) {
	managerLock_t			  guard( *this );
	Q_PumperConnection *const c = ( state == 1 || state == 2 ) ? GetConnection( handle ) : nullptr;
	return c != nullptr ? c->Receive( node ) : nullptr;
}

/*
================
Q_ConnectionManager::SendConnectionless
================
*/
bool Q_ConnectionManager::SendConnectionless( const Q_BufferChain &message, const Q_NetAddress &address ) {
	managerLock_t guard( *this );
	if ( state != 1 || message.GetLength() > settings.maxMessage ) {
		return false;
	}
	uint8_t header[3];
	// The header is the type byte and a 16-bit length, low byte first, that does not count the
	// header itself: 300 bytes are written as 2C 01.
	header[0] = PT_CONNECTIONLESS;
	header[1] = static_cast<uint8_t>( message.GetLength() );
	header[2] = static_cast<uint8_t>( message.GetLength() >> 8 );
	Q_BufferChain &chain = const_cast<Q_BufferChain &>( message );
	// The header goes in as one more piece, so a chain that already has all 8 pieces is refused.
	// The piece points at the local array and must be popped before returning, which also gives
	// the caller its chain back as it was.
	if ( !chain.PushPiece( header, 3 ) ) {
		return false;
	}
	uint8_t *const bytes = new uint8_t[chain.GetLength()];
	chain.CopyTo( bytes );
	// The bytes are copied into a packet here, so the caller may reuse its buffers as soon as this
	// returns.
	const bool queued = QueueConnectionless( address, bytes, chain.GetLength() );
	delete[] bytes;
	chain.PopPiece();
	return queued;
}

/*
================
Q_ConnectionManager::SendConnectionlessBytes
================
*/
bool Q_ConnectionManager::SendConnectionlessBytes( uint32_t length, const Q_NetAddress &address, const void *bytes ) {
	Q_BufferChain chain;
	chain.PushPiece( bytes, length );
	return SendConnectionless( chain, address );
}

/*
================
Q_ConnectionManager::ReceiveConnectionless
================
*/
Q_PacketHandle Q_ConnectionManager::ReceiveConnectionless( uint32_t node ) {
	managerLock_t guard( *this );
	if ( state != 1 ) {
		return nullptr;
	}
	// Node 0 takes the oldest message. Any other node is a request index plus one, as carried by
	// the event: request 4 is node 5. A node whose message has already been taken gives null,
	// because its request has left the received list.
	int32_t index = requestLists[R_RECEIVED].head;
	if ( node != 0 ) {
		index = node <= requestCount && requests[node - 1].list == R_RECEIVED ? static_cast<int32_t>( node - 1 ) : -1;
	}
	if ( index < 0 ) {
		return nullptr;
	}
	const Q_PacketHandle packet = requests[index].packet;
	// Clearing the pointer passes the packet to the caller, who must return it to the pool;
	// Shutdown would otherwise free it as well.
	requests[index].packet = nullptr;
	Move( requests, requestLists, index, R_FREE );
	return packet;
}

/*
================
Q_ConnectionManager::QueueConnectionless

Copies the bytes into a packet queued to the address; the tick sends it once.
================
*/
bool Q_ConnectionManager::QueueConnectionless( const Q_NetAddress &address, const uint8_t *bytes, uint32_t length ) {
	// The free request is tested for before allocating, so a full table costs no packet. The lock
	// is held throughout, so the head is still free when it is taken below.
	if ( requests == nullptr || socket == nullptr || requestLists[R_FREE].head < 0 ) {
		return false;
	}
	const Q_PacketHandle packet = pool->Alloc( settings.maxMessage + PUMPER_RELIABLE_HEADER );
	if ( packet == nullptr ) {
		return false;
	}
	pool->Enter();
	std::memcpy( pool->ResetForReceive( packet ), bytes, length );
	pool->SetLength( length, packet );
	pool->Leave();
	pool->SetAddress( packet, address );
	const int32_t index = requestLists[R_FREE].head;
	// The kind follows the request's stage: 1 is queued, 2 being sent, 3 a posted receive and 4 a
	// received message.
	requests[index].kind = 1;
	requests[index].time = win::GetTickCount();
	requests[index].packet = packet;
	Move( requests, requestLists, index, R_PENDING );
	return true;
}

/*
================
Q_ConnectionManager::PumpConnectionless
================
*/
void Q_ConnectionManager::PumpConnectionless() {
	while ( socket != nullptr && requestLists[R_PENDING].head >= 0 ) {
		const int32_t index = requestLists[R_PENDING].head;
		request_t	 &r = requests[index];
		// The request is moved before SendTo because the completion may run inside that call, and
		// it expects to move the request back to the free list.
		r.kind = 2;
		Move( requests, requestLists, index, R_SENDING );
		// A refused send is dropped, not retried, and its packet is freed here, so SendTo must not
		// also call back when it returns false. The remaining messages stay pending, in order, for
		// the next pump.
		if ( !socket->SendTo( r.packet, Q_DataGramCallback{ &OnConnectionlessSent, this, &r } ) ) {
			pool->Free( r.packet );
			r.packet = nullptr;
			Move( requests, requestLists, index, R_FREE );
			return;
		}
	}
}

/*
================
Q_ConnectionManager::OnConnectionlessSent
================
*/
void Q_ConnectionManager::OnConnectionlessSent( bool, Q_PacketHandle packet, void *context, void *data ) {
	Q_ConnectionManager *const self = static_cast<Q_ConnectionManager *>( context );
	request_t *const		   r = static_cast<request_t *>( data );
	// The packet is freed whether or not the send succeeded; a lost connectionless message is not
	// sent again.
	self->pool->Free( packet );
	// The request is released only if it still refers to this packet. Its index comes from its
	// position within the array.
	if ( self->requests != nullptr && r->packet == packet ) {
		r->packet = nullptr;
		self->Move( self->requests, self->requestLists, static_cast<int32_t>( r - self->requests ), R_FREE );
	}
}

/*
================
Q_ConnectionManager::PostReceives

Keeps the receives posted; a socket that completes at once is read at most the request count per tick.
================
*/
void Q_ConnectionManager::PostReceives( uint32_t now ) {
	// Closing, state 3, still receives, since connections being closed may need the other end's
	// answers. The posting flag turns a nested call away, so one loop at a time does the posting.
	if ( ( state != 1 && state != 3 ) || socket == nullptr || posting ) {
		return;
	}
	posting = true;
	// A receive that completes inside ReceiveFrom frees its request again, so the posted count may
	// never reach its target. With 4 wanted and 16 requests, the second test ends the loop after
	// 16 handled datagrams, leaving time for the rest of the tick.
	while ( requestLists[R_POSTED].count < settings.receivesPosted && handledThisTick < requestCount ) {
		if ( requestLists[R_FREE].head < 0 ) {
			break;
		}
		const Q_PacketHandle packet = pool->Alloc( settings.maxMessage + PUMPER_RELIABLE_HEADER );
		if ( packet == nullptr ) {
			break;
		}
		const int32_t index = requestLists[R_FREE].head;
		request_t	 &r = requests[index];
		r.kind = 3;
		r.time = now;
		r.packet = packet;
		// Moved and filled in before the call, for the same reason as in PumpConnectionless: the
		// completion may already have run when ReceiveFrom returns.
		Move( requests, requestLists, index, R_POSTED );
		if ( !socket->ReceiveFrom( packet, Q_DataGramCallback{ &OnReceiveComplete, this, &r } ) ) {
			pool->Free( packet );
			r.packet = nullptr;
			Move( requests, requestLists, index, R_FREE );
			break;
		}
	}
	posting = false;
}

/*
================
Q_ConnectionManager::OnReceiveComplete
================
*/
void Q_ConnectionManager::OnReceiveComplete( bool success, Q_PacketHandle packet, void *context, void *data ) {
	Q_ConnectionManager *const self = static_cast<Q_ConnectionManager *>( context );
	// Taken here because a completion can arrive on a thread that does not hold the lock yet.
	managerLock_t			   guard( *self );
	request_t *const		   r = static_cast<request_t *>( data );
	if ( self->requests == nullptr ) {
		self->pool->Free( packet );
		return;
	}
	const int32_t index = static_cast<int32_t>( r - self->requests );
	// The request is released before the datagram is looked at, so answers such as a refusal can
	// use it. A connectionless message takes the same request back through the index, so nothing
	// may claim a free request on that path beforehand.
	r->packet = nullptr;
	self->Move( self->requests, self->requestLists, index, R_FREE );
	if ( self->state == 0 || self->shuttingDown || !success ) {
		self->pool->Free( packet );
		return;
	}
	self->handledThisTick++;
	self->HandleDatagram( packet, index );
}

/*
================
Q_ConnectionManager::HandleDatagram

Dispatches one received datagram on its first byte; every length is checked before a field is read.
================
*/
void Q_ConnectionManager::HandleDatagram( Q_PacketHandle packet, int32_t index ) {
	// Owns the packet from here on: each path either frees it or hands it to a connection, to a
	// request or to OnConnectRequest.
	const uint32_t now = win::GetTickCount();
	uint32_t	   length = 0;
	const uint8_t *data = pool->GetData( packet, &length );
	if ( length == 0 ) {
		pool->Free( packet );
		return;
	}
	const uint32_t type = data[0];
	// The range test depends on the packet types from PT_REPLY to PT_ACKNOWLEDGEMENT having
	// consecutive values.
	if ( type >= PT_REPLY && type <= PT_ACKNOWLEDGEMENT ) {
		// These packets start with the type byte and the 32-bit handle of the connection at this
		// end, 5 bytes in all.
		if ( length < 5 ) {
			pool->Free( packet );
			return;
		}
		const uint32_t handle = Get32( data + 1 );
		if ( ( handle & 0xFFFFu ) >= slotCount ) {
			pool->Free( packet );
			return;
		}
		// The low bits were checked against the table above. The whole handle is passed on,
		// because its generation has not been compared here.
		slots[handle & 0xFFFFu].connection->DispatchPacket( now, packet, type, handle );
		return;
	}
	if ( type == PT_CONNECTIONLESS ) {
		// The length bytes are read only if the header is complete. The datagram must then match
		// exactly: a stated 300 needs 303 bytes, and 302 or 304 are dropped.
		const uint32_t n = length >= 3 ? ( static_cast<uint32_t>( data[1] ) | ( static_cast<uint32_t>( data[2] ) << 8 ) ) : 0;
		if ( length < 3 || length != 3 + n || n > settings.maxMessage ) {
			pool->Free( packet );
			return;
		}
		// Takes back the request that the receive just released. The message occupies it until
		// ReceiveConnectionless fetches it or the manager shuts down.
		request_t &r = requests[index];
		r.kind = 4;
		r.time = now;
		r.packet = packet;
		Move( requests, requestLists, index, R_RECEIVED );
		pool->ConsumeHeader( 3, packet );
		// One is added because node 0 means the oldest message in ReceiveConnectionless.
		QueueEvent( TE_CONNECTIONLESS_RECEIVED, INVALID_HANDLE, static_cast<uint32_t>( index ) + 1, 0 );
		return;
	}
	if ( type == PT_REFUSAL ) {
		// Ten bytes are type, reason, handle and id, laid out as Refuse writes them. The slot
		// range is tested first, and then the full handle, so a refusal meant for an earlier user
		// of the slot is ignored.
		if ( length == 10 && data[1] <= DR_WRONG_PORT && ( Get32( data + 2 ) & 0xFFFFu ) < slotCount ) {
			Q_PumperConnection *const c = slots[Get32( data + 2 ) & 0xFFFFu].connection;
			Q_NetAddress			  source;
			pool->GetAddress( packet, &source );
			if ( c->GetState() != PC_FREE && c->GetHandle() == Get32( data + 2 ) ) {
				c->HandleRefusal( Get32( data + 6 ), data[1], source );
			}
		}
		pool->Free( packet );
		return;
	}
	if ( type == PT_REQUEST ) {
		OnConnectRequest( now, packet, data, length );
		return;
	}
	if ( filter != nullptr ) {
		Q_NetAddress source;
		pool->GetAddress( packet, &source );
		// The filter sees datagrams whose first byte matches no known type. It runs under the
		// lock, and the bytes are valid only during the call, as the packet is freed right after.
		filter( data, length, source.GetSockAddr(), filterContext );
	}
	pool->Free( packet );
}

/*
================
Q_ConnectionManager::Refuse
================
*/
void Q_ConnectionManager::Refuse( const Q_NetAddress &to, uint32_t reason, uint32_t handle, uint32_t id ) {
	uint8_t p[10];
	p[0] = PT_REFUSAL;
	p[1] = static_cast<uint8_t>( reason );
	// This is the requester's own handle, sent back so that it can find the slot that asked.
	Put32( p + 2, handle );
	Put32( p + 6, id );
	QueueConnectionless( to, p, sizeof( p ) );
}

static bool SameHost( const Q_NetAddress &a, const Q_NetAddress &b ) {
	// In an IPv4 socket address the first two bytes of sa_data are the port and the next four the
	// host, so two ports on one machine count as the same host.
	return a.GetKind() == b.GetKind() && std::memcmp( a.GetSockAddr().sa_data + 2, b.GetSockAddr().sa_data + 2, 4 ) == 0;
}

/*
================
Q_ConnectionManager::OnConnectRequest

Applies the request rules in order: version, a repeat, accepting, port, per address, a free slot.
================
*/
void Q_ConnectionManager::OnConnectRequest( uint32_t now, Q_PacketHandle packet, const uint8_t *data, uint32_t length ) {
	// A request is the type byte and three 32-bit fields, 1 + 3 * 4 = 13 bytes.
	if ( length != 13 ) {
		pool->Free( packet );
		return;
	}
	const uint32_t version = Get32( data + 1 );
	const uint32_t handle = Get32( data + 5 );
	const uint32_t id = Get32( data + 9 );
	Q_NetAddress   source;
	// The fields and the address are copied out before the packet is freed, since data points into
	// it.
	pool->GetAddress( packet, &source );
	pool->Free( packet );
	if ( version != PUMPER_PROTOCOL_VERSION ) {
		Refuse( source, DR_WRONG_VERSION, handle, id );
		return;
	}
	int32_t next = -1;
	for ( int32_t i = slotLists[S_ACTIVE].head; i >= 0; i = next ) {
		next = slots[i].next;
		Q_PumperConnection *const c = slots[i].connection;
		if ( !c->GetRemoteAddress().Equals( source ) ) {
			continue;
		}
		// The same handle and id mean that the other end is repeating its request, so the reply is
		// sent again and no second slot is used. This must come before the rules below: a
		// connected peer's repeat would otherwise be refused as an address in use.
		if ( c->GetRemoteIdentity().handle == handle && c->GetRemoteIdentity().id == id ) {
			c->ResendReply( now );
			return;
		}
		if ( c->GetState() == PC_ACCEPTING ) {
			c->Drop(); // a newer request from the same source replaces one never confirmed
		}
	}
	if ( !accepting ) {
		Refuse( source, DR_NOT_ACCEPTING, handle, id );
		return;
	}
	if ( requiredPort != 0 && source.GetPort() != requiredPort ) {
		Refuse( source, DR_WRONG_PORT, handle, id );
		return;
	}
	if ( !severalPerAddress ) {
		for ( int32_t i = slotLists[S_ACTIVE].head; i >= 0; i = slots[i].next ) {
			const Q_PumperConnection *const c = slots[i].connection;
			// Ports are ignored here, unlike in the search for repeats above. Connections still
			// accepting do not count, so they cannot block another request from their host.
			if ( ( c->GetState() == PC_CONNECTED || c->GetState() == PC_LOOPBACK ) && SameHost( c->GetRemoteAddress(), source ) ) {
				Refuse( source, DR_ADDRESS_IN_USE, handle, id );
				return;
			}
		}
	}
	Q_ConnectionIdentity identity;
	// The slot is taken last, so a request refused by an earlier rule uses up neither a slot nor
	// an id.
	const int32_t		 index = TakeFreeSlot( now, &identity );
	if ( index < 0 ) {
		Refuse( source, DR_NO_SLOT, handle, id );
		return;
	}
	slots[index].connection->SetIdleTimes( idleTimes[0], idleTimes[1] );
	slots[index].connection->Accept( now, identity, source, handle, id );
}

/*
================
Q_ConnectionManager::GetRemoteAddress
================
*/
bool Q_ConnectionManager::GetRemoteAddress( uint32_t handle, Q_NetAddress *out ) {
	managerLock_t			  guard( *this );
	Q_PumperConnection *const c = GetConnection( handle );
	// On failure the output is left untouched.
	if ( c == nullptr || ( c->GetState() != PC_CONNECTED && c->GetState() != PC_LOOPBACK ) ) {
		return false;
	}
	*out = c->GetRemoteAddress();
	return true;
}

/*
================
Q_ConnectionManager::IsConnected
================
*/
bool Q_ConnectionManager::IsConnected( uint32_t handle ) {
	managerLock_t			  guard( *this );
	Q_PumperConnection *const c = GetConnection( handle );
	return c != nullptr && ( c->GetState() == PC_CONNECTED || c->GetState() == PC_LOOPBACK );
}

/*
================
Q_ConnectionManager::GetLatency
================
*/
uint32_t Q_ConnectionManager::GetLatency( uint32_t handle ) {
	managerLock_t			  guard( *this );
	Q_PumperConnection *const c = GetConnection( handle );
	// One way is taken as half the smoothed round trip, rounded down: 85 gives 42. INVALID_HANDLE
	// signals an unknown handle, because 0 can be a real result.
	return c != nullptr ? c->GetSmoothedRoundTrip() / 2 : INVALID_HANDLE;
}

/*
================
Q_ConnectionManager::GetUnackedCount
================
*/
uint32_t Q_ConnectionManager::GetUnackedCount( uint32_t handle ) {
	managerLock_t			  guard( *this );
	Q_PumperConnection *const c = GetConnection( handle );
	return c != nullptr ? c->GetUnackedCount() : INVALID_HANDLE;
}

/*
================
Q_ConnectionManager::SetAccepting

Switching it off drops, without an event, every connection still accepting.
================
*/
void Q_ConnectionManager::SetAccepting( bool accept ) {
	managerLock_t guard( *this );
	// Outside state 1 the call is ignored. A value set before Init would not last anyway, since
	// Init takes it from the settings.
	if ( state != 1 ) {
		return;
	}
	accepting = accept;
	if ( !accept ) {
		int32_t next = -1;
		for ( int32_t i = slotLists[S_ACTIVE].head; i >= 0; i = next ) {
			next = slots[i].next;
			if ( slots[i].connection->GetState() == PC_ACCEPTING ) {
				slots[i].connection->Drop();
			}
		}
	}
}

/*
================
Q_ConnectionManager::SetIdleTimes
================
*/
void Q_ConnectionManager::SetIdleTimes( uint32_t a, uint32_t b ) {
	managerLock_t guard( *this );
	// Stored as well as applied: before Init there are no slots to loop over, and the stored pair
	// is given to each connection when it is opened.
	idleTimes[0] = a;
	idleTimes[1] = b;
	for ( uint32_t i = 0; i < slotCount; i++ ) {
		slots[i].connection->SetIdleTimes( a, b );
	}
}

/*
================
Q_ConnectionManager::ReserveSlot
================
*/
bool Q_ConnectionManager::ReserveSlot( uint32_t handle ) {
	managerLock_t			  guard( *this );
	Q_PumperConnection *const c = GetConnection( handle );
	// A connected handle is ended first, with a disconnect event, so that a slot is free even in a
	// full table. Any other handle simply goes on to reserve a slot.
	if ( c != nullptr && ( c->GetState() == PC_CONNECTED || c->GetState() == PC_LOOPBACK ) ) {
		ReleaseConnection( handle, DR_NOT_ACCEPTING, 0, true );
		c->Reset();
	}
	if ( slots == nullptr || slotLists[S_FREE].head < 0 ) {
		return false;
	}
	// Takes the head of the free list, not necessarily the slot just released: with 2 and 7 free,
	// releasing 4 gives 2, 7, 4 and reserves 2. TakeFreeSlot looks only at the free list, so a
	// reserved slot is kept from new connections.
	Move( slots, slotLists, slotLists[S_FREE].head, S_RESERVED );
	return true;
}

/*
================
Q_ConnectionManager::UnreserveSlot
================
*/
bool Q_ConnectionManager::UnreserveSlot() {
	managerLock_t guard( *this );
	if ( slots == nullptr || slotLists[S_RESERVED].head < 0 ) {
		return false;
	}
	// Gives back the slot reserved longest ago. Callers hold no slot number, so reservations are
	// merely a count to them.
	Move( slots, slotLists, slotLists[S_RESERVED].head, S_FREE );
	return true;
}
