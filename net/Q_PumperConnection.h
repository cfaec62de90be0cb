#ifndef NET_Q_PUMPERCONNECTION_H
#define NET_Q_PUMPERCONNECTION_H

#include <cstdint>

#include "net/Q_BufferChain.h"
#include "net/Q_DataGramSocket.h"
#include "net/Q_NetAddress.h"
#include "net/Q_PacketPool.h"

/*
===============================================================================

	Pumper connection

	One end of a connection of the reliable transport over datagrams: the
	handshake, the close and abort packets, time-outs, and the data path
	(queued records, sequence windows, acknowledgements, round-trip
	estimation, retransmission, ordered reception and reassembly). Every
	entry point runs under the connection manager's lock. Queue records
	come from a fixed array and live in six intrusive lists, so the data
	path never allocates.

===============================================================================
*/

class Q_ConnectionManager;

enum {
	PC_FREE = 0,
	PC_LOOPBACK = 1,
	PC_CONNECTING = 2,
	PC_ACCEPTING = 3,
	PC_CONFIRMING = 4,
	PC_CONNECTED = 5,
	PC_CLOSING = 6,
};

enum {
	PT_CONNECTIONLESS = 0,
	PT_REFUSAL = 1,
	PT_REQUEST = 2,
	PT_REPLY = 4,
	PT_CONFIRM = 5,
	PT_CONFIRM_REPLY = 6,
	PT_DISCONNECT = 7,
	PT_DISCONNECT_ACK = 8,
	PT_ABORT = 9,
	PT_UNRELIABLE = 10,
	PT_RELIABLE = 11,
	PT_FIRST_FRAGMENT = 12,
	PT_MIDDLE_FRAGMENT = 13,
	PT_LAST_FRAGMENT = 14,
	PT_ACKNOWLEDGEMENT = 15,
};

enum {
	DR_NO_SLOT = 0,
	DR_NOT_ACCEPTING = 1,
	DR_ADDRESS_IN_USE = 2,
	DR_WRONG_VERSION = 3,
	DR_WRONG_PORT = 4,
	DR_ABORTED_HERE = 5,
	DR_ABORTED_THERE = 6,
	DR_CLOSED_HERE = 7,
	DR_CLOSED_THERE = 8,
	DR_TIMED_OUT = 9,
};

static constexpr uint32_t PUMPER_PROTOCOL_VERSION = 2;
static constexpr uint32_t PUMPER_RELIABLE_HEADER = 9;
static constexpr uint32_t PUMPER_UNRELIABLE_HEADER = 7;
static constexpr uint32_t PUMPER_CLOSE_LIMIT_MS = 60000;

struct Q_ConnectionIdentity {
	uint32_t handle = 0;
	uint32_t id = 0;
	uint32_t nonce = 0;
	uint32_t initialSequence = 0;
	uint32_t maxMessage = 0;
};

struct Q_PumperSettings {
	Q_DataGramSocket	*socket = nullptr;
	Q_ConnectionManager *manager = nullptr;
	Q_PacketPool		*pool = nullptr;
	uint32_t			 maxMessage = 256;
	uint32_t			 connectTimeout = 10000;
	uint32_t			 resendInterval = 2000;
	uint32_t			 initialRoundTrip = 250;
	uint32_t			 divisor = 8;
	uint32_t			 maxRetransmit = 700;
	uint32_t			 minAckDelay = 0;
	uint32_t			 recordCount = 192;
	uint32_t			 sendWindowSize = 144;
	uint32_t			 receiveWindowSize = 144;
};

class Q_PumperConnection {
public:
	static constexpr uint32_t MAX_PENDING_ACKS = 1024;
	// Records data may not take: one for the packet the receive window waits for, one for an acknowledgement.
	static constexpr uint32_t RECORD_RESERVE = 2;
	// Acknowledgements of later sequences after which an unacknowledged packet is taken as lost and sent again.
	static constexpr uint32_t LATER_ACKS_FOR_RESEND = 3;

	Q_PumperConnection();
	~Q_PumperConnection();
	Q_PumperConnection( const Q_PumperConnection & ) = delete;
	Q_PumperConnection &operator=( const Q_PumperConnection & ) = delete;

	bool Init( const Q_PumperSettings &settings );
	void OpenLoopback( uint32_t now, const Q_ConnectionIdentity &identity );
	// heard: {smoothed, time-out} of the slowest link this end has timed, or zeros; a shorter first guess than
	// the initial estimate.
	void Connect( uint32_t now, const Q_ConnectionIdentity &identity, const Q_NetAddress &address,
				  uint32_t heardRoundTrip = 0, uint32_t heardTimeout = 0 );
	void Accept( uint32_t now, const Q_ConnectionIdentity &identity, const Q_NetAddress &address, uint32_t remoteHandle,
				 uint32_t remoteId );
	void ResendReply( uint32_t now );
	void Close( uint32_t detail, uint32_t reason, uint32_t now );
	void Abort( uint32_t reason, uint32_t detail );
	void HandleRefusal( uint32_t requesterId, uint32_t reason, const Q_NetAddress &source );
	void DispatchPacket( uint32_t now, Q_PacketHandle packet, uint32_t type, uint32_t handle );
	void Update( uint32_t now );
	void Reset();
	// Ends the connection without any event or packet (a request the layer above never heard of).
	void Drop();

	bool		   Send( const Q_BufferChain &message, bool reliable, uint32_t now );
	bool		   SendReliable( const Q_BufferChain &message, uint32_t now );
	bool		   SendUnreliable( const Q_BufferChain &message, uint32_t now );
	Q_PacketHandle Receive( uint32_t node );
	// True when a message of this length could be queued now.
	bool		   CanSend( uint32_t length, bool reliable ) const;

	uint32_t					GetState() const { return state; }
	uint32_t					GetHandle() const { return local.handle; }
	uint32_t					GetMessageLimit() const { return messageLimit; }
	const Q_ConnectionIdentity &GetLocalIdentity() const { return local; }
	const Q_ConnectionIdentity &GetRemoteIdentity() const { return remote; }
	const Q_NetAddress		   &GetRemoteAddress() const { return remoteAddress; }
	uint32_t					GetSmoothedRoundTrip() const { return smoothed; }
	uint32_t					GetRetransmitTimeout() const { return retransmitTimeout; }
	uint32_t					GetAckDelay() const { return ackDelay; }
	// A round trip of this link was measured (the handshake's or a packet's), not only guessed.
	bool						HasTimedTheLink() const { return timed; }
	// Reliable packets sent again since the connection opened.
	uint32_t					GetResendCount() const { return resendCount; }
	uint32_t					GetUnackedCount() const;
	uint32_t					GetPendingAckCount() const { return pendingAckCount; }
	uint32_t					GetSendWindowSize() const { return sendWindowSize; }
	uint32_t					GetFreeRecordCount() const { return lists[L_FREE].count; }
	uint32_t					GetReceiveNext() const { return receiveNext; }
	uint32_t					GetOldestUnacked() const { return SendWindowStart(); }
	void						SetIdleTimes( uint32_t a, uint32_t b ) { idleTimes[0] = a, idleTimes[1] = b; }

private:
	enum {
		L_FREE,
		L_HELD,
		L_READY,
		L_SENT,
		L_OUT_OF_ORDER,
		L_RECEIVED,
		L_NONE,
		LIST_COUNT = L_NONE
	};

	struct record_t {
		uint32_t	   kind;
		uint32_t	   time;
		Q_PacketHandle packet;
		int32_t		   prev;
		int32_t		   next;
		uint8_t		   list;
		bool		   inFlight;
		bool		   ackedInFlight;
		bool		   orphan; // in the socket when the connection was reset
		uint32_t	   lastSend;
		uint32_t	   appendedAcks;
		uint8_t		   laterAcks;	// packets of later sequences acknowledged while this one was not
		bool		   earlyResent; // sent again for those, before its time-out
		uint8_t		   type;
		uint16_t	   sequence;
	};

	struct list_t {
		int32_t	 head;
		int32_t	 tail;
		uint32_t count;
	};

	struct pendingAck_t {
		uint32_t time;
		uint16_t sequence;
	};

	struct sample_t {
		uint32_t time;
		uint16_t sequence;
	};

	void		Link( uint32_t list, int32_t index );
	void		Unlink( int32_t index );
	int32_t		TakeFree();
	void		ReleaseRecord( int32_t index, bool freePacket );
	void		RebuildLists();
	void		Release( uint32_t reason, uint32_t detail );
	void		SendControl( const uint8_t *bytes, uint32_t length, uint32_t now );
	void		SendConfirm( uint8_t type, uint32_t now );
	void		SendRequest( uint32_t now );
	void		SendReply( uint32_t now );
	void		StoreConfirm( const uint8_t *data );
	void		SendClosePacket( uint8_t type, uint32_t reason, uint32_t detail, const Q_NetAddress &to );
	bool		QueueSend( const Q_BufferChain &message, uint32_t now, bool hold, bool data );
	uint32_t	SendCapacity() const;
	uint32_t	ReceiveCapacity() const;
	bool		PoolAllows( uint32_t packets ) const;
	bool		QueuesData() const;
	uint16_t	SendWindowStart() const;
	// The send window begins at `start` (SendWindowStart) and wraps with the 16-bit sequence.
	bool		InSendWindow( uint16_t sequence, uint16_t start ) const;
	uint32_t	KeptReceiveWindow() const;
	void		ResetEstimator();
	void		UpdateEstimator( uint32_t sample );
	void		SeedEstimator( uint32_t sample );
	void		QueueAck( uint16_t sequence, uint32_t now );
	void		StartSample( uint16_t sequence, uint32_t now );
	void		DropSample( uint16_t sequence );
	void		HandleAck( uint32_t now, uint16_t sequence );
	void		CountLaterAck( uint16_t sequence );
	void		HandleAppendedAcks( uint32_t now, const uint8_t *bytes, uint32_t count );
	uint32_t	AppendAcks( int32_t index );
	void		StripAcks( int32_t index );
	uint32_t	FirstControlWait() const;
	bool		ControlDue( uint32_t now );
	void		Retransmit( uint32_t now );
	void		Flush( uint32_t now );
	void		SendAcks( uint32_t now );
	void		OnUnreliable( uint32_t now, Q_PacketHandle packet, const uint8_t *data, uint32_t length );
	void		OnSequenced( uint32_t now, Q_PacketHandle packet, uint32_t type, const uint8_t *data,
							 uint32_t length );
	void		AcceptInOrder( int32_t index );
	void		DrainOutOfOrder();
	void		OnAcks( uint32_t now, Q_PacketHandle packet, const uint8_t *data, uint32_t length );
	void		RaiseReceived( int32_t index );
	static void OnSendComplete( bool success, Q_PacketHandle packet, void *context, void *data );

	uint32_t			 state;
	uint32_t			 stateTime;
	uint32_t			 messageLimit;
	int32_t				 reassemblyHead;
	Q_DataGramSocket	*socket;
	Q_ConnectionManager *manager;
	Q_PacketPool		*pool;
	Q_ConnectionIdentity local;
	Q_ConnectionIdentity remote;
	Q_NetAddress		 remoteAddress;
	Q_PumperSettings	 settings;
	uint32_t			 lastHandshakeSend; // last type 2, 5 or (closing) 7
	uint32_t			 controlWait;		// wait before that packet goes again: doubles per resend
	uint32_t			 handshakeSentAt;	// first type 2 (connecting) or 4 (accepting)
	uint32_t			 handshakeSends;	// how often it went: the answer to one sent once is a sample
	bool				 answerUnheard;		// connected on a type 5 and nothing came since: the type 6 may be lost
	uint32_t			 closeReason;
	uint32_t			 closeDetail;
	bool				 closeQuiet; // state 6 with nothing queued since closeQuietSince
	uint32_t			 closeQuietSince;
	uint32_t			 divisor;
	uint32_t			 smoothed;
	uint32_t			 deviation;
	uint32_t			 retransmitTimeout;
	uint32_t			 ackDelay;
	bool				 sampledSinceAcks; // a round-trip sample came in since acknowledgements last went alone
	bool				 timed;			   // the estimator has had a sample
	uint32_t			 resendCount;
	uint32_t			 lastBackoff; // when a time-out last doubled the retransmission time-out
	uint32_t			 sendWindowSize;
	uint16_t			 nextSendSequence;
	uint16_t			 receiveNext;
	uint32_t			 receiveWindowSize;
	uint32_t			 idleTimes[2];
	pendingAck_t		*pendingAcks;
	uint32_t			 pendingAckCount;
	sample_t			*samples;
	uint32_t			 sampleCount;
	uint32_t			 sampleCapacity;
	record_t			*records;
	uint32_t			 recordCount;
	list_t				 lists[LIST_COUNT];
};

#endif
