#ifndef PLATFORM_NET_VIRTUALNETWORK_H
#define PLATFORM_NET_VIRTUALNETWORK_H

#include "platform/net/Winsock.h"

/*
===============================================================================

	In-memory datagram network

	After UseVirtualNetwork, sockets open on a network of hosts that lives
	in this process. Each host has an IPv4 address and a name; a socket
	belongs to the host that was current when it was opened, so many peers
	share one process. gethostname and gethostbyname answer for the current
	host.

	A datagram arrives after the base delay, timed by the virtual clock of
	platform/win (win::UseVirtualClock). Faults are drawn from the network's
	own generator, seeded by UseVirtualNetwork: loss, duplication and
	reordering (a random extra delay). Links can be partitioned for a time
	window; a full receive queue drops what arrives. 127.0.0.1 reaches the
	sending host, 255.255.255.255 every socket bound to the port (with
	SO_BROADCAST set). The same seed and the same calls at the same virtual
	times give the same deliveries.

	The virtual network never blocks: a receive with nothing queued, or a
	send from a host whose sends are held, fails with WSAEWOULDBLOCK.
	Overlapped requests complete when the posting thread begins an
	alertable wait.

===============================================================================
*/

namespace winsock {

struct VirtualFaults {
	float	 lossRate = 0.0f;		  // share of datagrams dropped
	float	 duplicateRate = 0.0f;	  // share of datagrams delivered twice
	float	 reorderRate = 0.0f;	  // share of datagrams given an extra delay
	uint32_t baseDelayUs = 0;		  // delay of every datagram
	uint32_t reorderDelayUs = 0;	  // largest extra delay of a reordered datagram
	uint32_t receiveQueueLimit = 256; // datagrams a socket holds before it drops arrivals
	uint32_t reorderMinDelayUs = 0;	  // smallest extra delay of a reordered datagram
};

struct VirtualCounters {
	uint64_t sent;		  // datagrams put on the network, one per receiving socket
	uint64_t delivered;	  // datagrams placed in a receive queue
	uint64_t lost;		  // dropped by the loss rate
	uint64_t duplicated;  // extra copies made
	uint64_t reordered;	  // given an extra delay
	uint64_t partitioned; // dropped by a partition
	uint64_t overflowed;  // dropped by a full receive queue
	uint64_t unreachable; // no socket bound at the destination
	uint64_t injected;	  // datagrams from InjectVirtualDatagram
};

// One datagram placed in a receive queue: the log a test compares between runs.
struct VirtualDelivery {
	int64_t		timeNs; // virtual clock at arrival
	sockaddr_in from;
	sockaddr_in to; // the receiving socket's host address and port
	uint32_t	length;
	uint32_t	checksum; // a hash of the bytes
};

typedef void ( *VirtualDeliveryObserver )( const VirtualDelivery &delivery, void *user );

// Switches socket creation to a new, empty virtual network with the given seed (replacing an old one).
void UseVirtualNetwork( uint32_t seed );
// Drops the virtual network and its sockets; socket creation goes back to the real backend.
void UseRealNetwork();
bool IsVirtualNetwork();

// Adds a host (address in network byte order) and returns its index; -1 when the address or name is taken.
int	 AddVirtualHost( const char *name, u_long address );
// Makes a host current for the sockets opened next and for the host name calls.
bool SetCurrentVirtualHost( int host );
// The largest datagram a host sends (SO_MAX_MSG_SIZE); 65507 at first.
bool SetVirtualMaxDatagram( int host, uint32_t bytes );
// Holds or releases a host's sends: held sends fail with WSAEWOULDBLOCK and select finds no socket writable.
bool SetVirtualSendsHeld( int host, bool held );

void			SetVirtualFaults( const VirtualFaults &faults );
// Drops every datagram between the two addresses, both ways, sent in [startNs, endNs) of the virtual clock.
void			AddVirtualPartition( u_long a, u_long b, int64_t startNs, int64_t endNs );
// Sends a raw datagram from any source address to the given destination, under the same faults.
bool			InjectVirtualDatagram( const sockaddr_in &from, const sockaddr_in &to, const void *bytes,
									   uint32_t length );
VirtualCounters GetVirtualCounters();
// Called for every datagram placed in a receive queue; null stops it.
void			SetVirtualDeliveryObserver( VirtualDeliveryObserver observer, void *user );

} // namespace winsock

#endif
