#ifndef NET_Q_NETADDRESS_H
#define NET_Q_NETADDRESS_H

#include <cstdint>

#include "platform/net/Winsock.h"

class Q_String;

/*
===============================================================================

	Network addresses

	One end point of the datagram transport: a kind (0 none, 1 IPX, 2 UDP,
	3 UDP of the overlapped socket) and the 16-byte socket address of that
	family exactly as the socket calls take it. Copied by value; nothing
	here locks. Text forms leave the port out; the wire form is 13 bytes
	for IPX and 7 for UDP.

===============================================================================
*/

enum netAddressKind_t : uint32_t {
	NA_NONE = 0,
	NA_IPX = 1,
	NA_UDP = 2,
	NA_UDP_OVERLAPPED = 3
};

class Q_NetAddress {
public:
	static constexpr uint32_t IPX_WIRE_BYTES = 13;
	static constexpr uint32_t UDP_WIRE_BYTES = 7;

	Q_NetAddress();

	// The socket number (IPX) or port (UDP) in host byte order; 0 for other kinds.
	uint32_t GetPort() const;
	// The text form; false (string cleared) for kind 0 or an unknown kind.
	bool	 ToString( Q_String &out ) const;
	// Zeroes the record, then parses. A UDP text that is not an address fails but keeps the
	// all-ones address with kind and port (what "255.255.255.255" gives: the broadcast address).
	bool	 SetFromString( const char16_t *text, uint32_t kind, uint32_t port );
	// The four bytes of an address in network order, lowest first, as dotted text.
	bool	 SetFromIPv4( uint32_t kind, uint32_t address, uint32_t port );
	// Copies a socket address of kind 1 to 3; other kinds leave the record zero (false).
	bool	 SetFromSockAddr( const winsock::sockaddr &address, uint32_t kind );
	// Copies the 16 bytes out; false for kind 0.
	bool	 ToSockAddr( winsock::sockaddr &out ) const;
	// UDP: family, port and address; IPX: socket and node number (not the network number).
	bool	 Equals( const Q_NetAddress &other ) const;
	// The wire form; false for a null or short buffer or kind 0.
	bool	 Write( uint8_t *buffer, uint32_t length ) const;
	// Zeroes the record and reads the wire form; false for a short form or a first byte other than 1-3.
	bool	 Read( uint32_t length, const uint8_t *buffer );

	uint32_t				 GetKind() const { return kind; }
	const winsock::sockaddr &GetSockAddr() const { return address; }

private:
	uint32_t		  kind;
	winsock::sockaddr address;
};

static_assert( sizeof( Q_NetAddress ) == 20 );

// The local host's own address of the kind as text; index picks one of the host's addresses.
bool			GetLocalAddressString( uint32_t kind, Q_String &out, uint32_t index );
// Starts the socket layer at version 2.2 once per process; later calls return true at once.
bool			WinsockStartup();
// The name of a socket error code for diagnostic texts.
const char16_t *WinsockErrorName( int error );

#endif
