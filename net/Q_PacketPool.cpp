#include "net/Q_PacketPool.h"

#include <cstring>

#include "base/Q_Fatal.h"

static constexpr const char16_t *PACKET_POOL_FILE = u"net/Q_PacketPool.cpp";

// Holds the pool's lock for one scope.
class packetPoolLock_t {
public:
	explicit packetPoolLock_t( Q_PacketPool &p ) : pool( p ) { pool.Enter(); }
	~packetPoolLock_t() { pool.Leave(); }

private:
	Q_PacketPool &pool;
};

/*
================
Q_PacketPool::Q_PacketPool
================
*/
Q_PacketPool::Q_PacketPool() : capacity( 0 ), growStep( 0 ), blocks( nullptr ) {
	lock.Init();
}

/*
================
Q_PacketPool::~Q_PacketPool
================
*/
Q_PacketPool::~Q_PacketPool() {
	FreeAll();
	lock.Delete();
}

/*
================
Q_PacketPool::Init
================
*/
void Q_PacketPool::Init( uint32_t newCapacity, uint32_t count, uint32_t newGrowStep ) {
	packetPoolLock_t guard( *this );
	FreeAll();
	capacity = newCapacity;
	growStep = newGrowStep;
	freeList.Init( count, newGrowStep );
	usedList.Init( count, newGrowStep );
	Grow( count );
}

/*
================
Q_PacketPool::FreeAll
================
*/
void Q_PacketPool::FreeAll() {
	packetPoolLock_t guard( *this );
	while ( blocks != nullptr ) {
		block_t *const next = blocks->next;
		delete[] blocks->packets;
		delete[] blocks->buffers;
		delete blocks;
		blocks = next;
	}
	freeList.RemoveAll();
	usedList.RemoveAll();
}

/*
================
Q_PacketPool::Grow
================
*/
void Q_PacketPool::Grow( uint32_t count ) {
	if ( count == 0 ) {
		return;
	}
	block_t *const block = new block_t;
	block->count = count;
	block->packets = new Q_Packet[count]();
	block->buffers = new uint8_t[static_cast<size_t>( count ) * capacity];
	block->next = nullptr;
	for ( uint32_t i = 0; i < count; i++ ) {
		block->packets[i].buffer = block->buffers + static_cast<size_t>( i ) * capacity;
		block->packets[i].owner = this;
		freeList.Append( &block->packets[i] );
	}
	block_t **tail = &blocks;
	while ( *tail != nullptr ) {
		tail = &( *tail )->next;
	}
	*tail = block;
}

/*
================
Q_PacketPool::InUse
================
*/
Q_Packet *Q_PacketPool::InUse( Q_PacketHandle handle, const char16_t *function ) {
	Q_Packet *const packet = Q_List<Q_Packet>::GetNodeData( handle );
	if ( packet == nullptr || packet->owner != this || packet->usedNode != handle ) {
		FatalAssert( u"Packet handle is not in use.", function, PACKET_POOL_FILE, __LINE__ );
		return nullptr;
	}
	return packet;
}

/*
================
Q_PacketPool::Alloc
================
*/
Q_PacketHandle Q_PacketPool::Alloc( uint32_t size ) {
	if ( size > capacity ) {
		return nullptr;
	}
	packetPoolLock_t guard( *this );
	if ( freeList.IsEmpty() ) {
		if ( growStep == 0 ) {
			return nullptr;
		}
		Grow( growStep );
	}
	Q_Packet *const packet = freeList.PopFront();
	packet->start = 0;
	packet->end = 0;
	packet->length = 0;
	packet->next = nullptr;
	packet->address = Q_NetAddress();
	packet->usedNode = usedList.Append( packet );
	return packet->usedNode;
}

/*
================
Q_PacketPool::Free
================
*/
void Q_PacketPool::Free( Q_PacketHandle handle ) {
	packetPoolLock_t guard( *this );
	Q_Packet		*packet = InUse( handle, u"Q_PacketPool::Free" );
	while ( packet != nullptr ) {
		const Q_PacketHandle next = packet->next;
		usedList.RemoveNode( packet->usedNode );
		packet->start = 0;
		packet->end = 0;
		packet->length = 0;
		packet->next = nullptr;
		packet->address = Q_NetAddress();
		packet->usedNode = nullptr;
		freeList.Append( packet );
		packet = next != nullptr ? InUse( next, u"Q_PacketPool::Free" ) : nullptr;
	}
}

/*
================
Q_PacketPool::AppendToChain
================
*/
void Q_PacketPool::AppendToChain( Q_PacketHandle head, Q_PacketHandle handle ) {
	packetPoolLock_t guard( *this );
	Q_Packet *const	 first = InUse( head, u"Q_PacketPool::AppendToChain" );
	Q_Packet *const	 packet = InUse( handle, u"Q_PacketPool::AppendToChain" );
	Q_Packet		*last = first;
	while ( last->next != nullptr ) {
		last = InUse( last->next, u"Q_PacketPool::AppendToChain" );
	}
	last->next = handle;
	first->length += packet->length;
}

/*
================
Q_PacketPool::ConsumeHeader
================
*/
void Q_PacketPool::ConsumeHeader( uint32_t n, Q_PacketHandle handle ) {
	packetPoolLock_t guard( *this );
	Q_Packet *const	 packet = InUse( handle, u"Q_PacketPool::ConsumeHeader" );
	if ( n > packet->end - packet->start ) {
		FatalAssert( u"Packet header is longer than the packet.", u"Q_PacketPool::ConsumeHeader", PACKET_POOL_FILE,
					 __LINE__ );
		return;
	}
	packet->start += n;
	packet->length -= n;
}

/*
================
Q_PacketPool::ResetForReceive
================
*/
uint8_t *Q_PacketPool::ResetForReceive( Q_PacketHandle handle ) {
	packetPoolLock_t guard( *this );
	Q_Packet *const	 packet = InUse( handle, u"Q_PacketPool::ResetForReceive" );
	packet->start = 0;
	packet->end = 0;
	packet->length = 0;
	return packet->buffer;
}

/*
================
Q_PacketPool::SetLength
================
*/
void Q_PacketPool::SetLength( uint32_t n, Q_PacketHandle handle ) {
	packetPoolLock_t guard( *this );
	Q_Packet *const	 packet = InUse( handle, u"Q_PacketPool::SetLength" );
	if ( n > capacity ) {
		FatalAssert( u"Packet length is beyond the packet capacity.", u"Q_PacketPool::SetLength", PACKET_POOL_FILE,
					 __LINE__ );
		return;
	}
	packet->end = n;
	packet->length = n;
}

/*
================
Q_PacketPool::GetData
================
*/
uint8_t *Q_PacketPool::GetData( Q_PacketHandle handle, uint32_t *length ) {
	packetPoolLock_t guard( *this );
	Q_Packet *const	 packet = InUse( handle, u"Q_PacketPool::GetData" );
	*length = packet->end - packet->start;
	return packet->buffer + packet->start;
}

/*
================
Q_PacketPool::CopyOut
================
*/
uint32_t Q_PacketPool::CopyOut( Q_PacketHandle handle, void *destination, uint32_t size ) {
	packetPoolLock_t	  guard( *this );
	const Q_Packet *const head = InUse( handle, u"Q_PacketPool::CopyOut" );
	if ( size < head->length ) {
		return 0;
	}
	uint32_t total = 0;
	for ( const Q_Packet *p = head; p != nullptr; p = p->next != nullptr ? InUse( p->next, u"Q_PacketPool::CopyOut" ) : nullptr ) {
		total += p->end - p->start;
	}
	if ( total > size ) {
		return 0; // the head's length undercounts the chain: copy no part of it
	}
	uint8_t *const out = static_cast<uint8_t *>( destination );
	uint32_t	   copied = 0;
	for ( const Q_Packet *p = head; p != nullptr; p = p->next != nullptr ? InUse( p->next, u"Q_PacketPool::CopyOut" ) : nullptr ) {
		std::memcpy( out + copied, p->buffer + p->start, p->end - p->start );
		copied += p->end - p->start;
	}
	return total;
}

/*
================
Q_PacketPool::SetAddress
================
*/
void Q_PacketPool::SetAddress( Q_PacketHandle handle, const Q_NetAddress &address ) {
	packetPoolLock_t guard( *this );
	InUse( handle, u"Q_PacketPool::SetAddress" )->address = address;
}

/*
================
Q_PacketPool::SetAddressFromSockAddr
================
*/
void Q_PacketPool::SetAddressFromSockAddr( Q_PacketHandle handle, uint32_t kind, const winsock::sockaddr &address ) {
	packetPoolLock_t guard( *this );
	InUse( handle, u"Q_PacketPool::SetAddressFromSockAddr" )->address.SetFromSockAddr( address, kind );
}

/*
================
Q_PacketPool::GetAddress
================
*/
void Q_PacketPool::GetAddress( Q_PacketHandle handle, Q_NetAddress *out ) {
	packetPoolLock_t guard( *this );
	*out = InUse( handle, u"Q_PacketPool::GetAddress" )->address;
}
