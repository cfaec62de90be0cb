#ifndef NET_Q_PACKETPOOL_H
#define NET_Q_PACKETPOOL_H

#include <cstdint>

#include "base/Q_CriticalSection.h"
#include "base/Q_List.h"
#include "net/Q_NetAddress.h"

/*
===============================================================================

	Packet pool

	Fixed-capacity datagram buffers for the whole network stack. Packets
	come from blocks of descriptors and buffers; a descriptor is either in
	the free list or in the used list, and its used-list node is the packet
	handle every layer passes around. Every operation takes the pool's
	recursive lock, as completions may run on another thread than the one
	that queued them. Misuse (a header past the data, a length past the
	capacity, freeing a packet not in use) is a programming error and ends
	the program.

===============================================================================
*/

class Q_PacketPool;
struct Q_Packet;

typedef Q_List<Q_Packet>::Node *Q_PacketHandle;

struct Q_Packet {
	uint32_t			start;	  // first data byte in the buffer
	uint32_t			end;	  // one past the last data byte
	uint32_t			length;	  // end - start; the chain's total on the head of a chain
	uint8_t			   *buffer;	  // the pool's capacity bytes of this packet
	Q_PacketHandle		next;	  // next packet of a chain, or null
	Q_NetAddress		address;  // where it came from or where it goes
	Q_PacketHandle		usedNode; // this packet's handle while in use, else null
	const Q_PacketPool *owner;
};

class Q_PacketPool {
public:
	Q_PacketPool();
	~Q_PacketPool();
	Q_PacketPool( const Q_PacketPool & ) = delete;
	Q_PacketPool &operator=( const Q_PacketPool & ) = delete;

	// Frees everything, then makes count packets of capacity bytes; growStep 0 never grows.
	void		   Init( uint32_t capacity, uint32_t count, uint32_t growStep );
	// Frees every block and empties both lists; outstanding handles become invalid.
	void		   FreeAll();
	// An empty packet of the pool's capacity; null when size exceeds it or the pool is dry.
	Q_PacketHandle Alloc( uint32_t size );
	// Returns the packet and every packet chained behind it.
	void		   Free( Q_PacketHandle handle );
	// Links packet behind the last packet of head's chain; head's length grows by packet's.
	void		   AppendToChain( Q_PacketHandle head, Q_PacketHandle packet );
	// Moves the start past a header of n bytes.
	void		   ConsumeHeader( uint32_t n, Q_PacketHandle handle );
	// Empties the packet for a receive and returns its buffer.
	uint8_t		  *ResetForReceive( Q_PacketHandle handle );
	// Sets end and length to n (start is 0).
	void		   SetLength( uint32_t n, Q_PacketHandle handle );
	// The data from start, with its length.
	uint8_t		  *GetData( Q_PacketHandle handle, uint32_t *length );
	// Copies the chain's bytes in order when they fit; the bytes copied, else 0.
	uint32_t	   CopyOut( Q_PacketHandle handle, void *destination, uint32_t size );
	void		   SetAddress( Q_PacketHandle handle, const Q_NetAddress &address );
	void		   SetAddressFromSockAddr( Q_PacketHandle handle, uint32_t kind, const winsock::sockaddr &address );
	void		   GetAddress( Q_PacketHandle handle, Q_NetAddress *out );

	// The pool's lock, for callers that write into a packet buffer directly.
	void Enter() { lock.Enter(); }
	void Leave() { lock.Leave(); }

	uint32_t GetCapacity() const { return capacity; }
	uint32_t GetFreeCount() const { return freeList.GetCount(); }
	uint32_t GetUsedCount() const { return usedList.GetCount(); }

private:
	struct block_t {
		uint32_t  count;
		Q_Packet *packets;
		uint8_t	 *buffers;
		block_t	 *next;
	};

	void	  Grow( uint32_t count );
	// The packet of a handle in use by this pool; the fatal path otherwise.
	Q_Packet *InUse( Q_PacketHandle handle, const char16_t *function );

	uint32_t		  capacity;
	uint32_t		  growStep;
	Q_CriticalSection lock;
	block_t			 *blocks;
	Q_List<Q_Packet>  freeList;
	Q_List<Q_Packet>  usedList;
};

#endif
