#ifndef NET_Q_DATAGRAMSOCKET_H
#define NET_Q_DATAGRAMSOCKET_H

#include <cstdint>

#include "base/Q_String.h"
#include "base/Q_ValueList.h"
#include "net/Q_PacketPool.h"
#include "platform/net/Winsock.h"

/*
===============================================================================

	Datagram socket

	The transport's one socket, of kind 1 (IPX), 2 (UDP, non-blocking,
	polled with select), 3 (UDP with overlapped requests) or 4 (a socket
	handle taken over, on which every request fails). SendTo sends a
	packet's bytes to the packet's address, ReceiveFrom receives one
	datagram into a packet. Either returns false when the request could
	not be started (the caller keeps the packet), or true, and then the
	completion callback runs exactly once with the packet: at once, at a
	later Poll (kinds 1 and 2) or in an alertable wait of the posting thread
	(kind 3). Close fails every request still open. The socket takes no
	lock; diagnostics are formatted and kept only as the last one.

===============================================================================
*/

// A completion: function( success, packet, context, data ).
struct Q_DataGramCallback {
	void ( *function )( bool success, Q_PacketHandle packet, void *context, void *data );
	void *context;
	void *data;
};

struct Q_DataGramSocketSettings {
	uint32_t		kind = 0;
	uint32_t		port = 0;					 // host byte order
	uint32_t		requiredSize = 0;			 // the largest datagram the socket must carry
	uint32_t		overlappedBlockSize = 0;	 // kind 3
	uint32_t		pendingSendBlockSize = 0;	 // kinds 1 and 2
	uint32_t		pendingReceiveBlockSize = 0; // kinds 1 and 2
	Q_PacketPool   *pool = nullptr;
	winsock::SOCKET socket = winsock::INVALID_SOCKET; // kind 4
};

class Q_DataGramSocket {
public:
	static constexpr uint32_t IPX_MAX_DATAGRAM = 1024;
	static constexpr uint32_t SOCKET_BUFFER_BYTES = 65536;
	static constexpr int32_t  POLL_MICROSECONDS = 100;

	Q_DataGramSocket();
	~Q_DataGramSocket();
	Q_DataGramSocket( const Q_DataGramSocket & ) = delete;
	Q_DataGramSocket &operator=( const Q_DataGramSocket & ) = delete;

	// Opens the socket the settings describe; false (nothing kept) when it cannot.
	bool	 Create( const Q_DataGramSocketSettings &settings );
	// Fails every open request, closes the socket and resets the record.
	void	 Close();
	bool	 SendTo( Q_PacketHandle packet, const Q_DataGramCallback &callback );
	bool	 ReceiveFrom( Q_PacketHandle packet, const Q_DataGramCallback &callback );
	// Kinds 1 and 2: waits at most 100 microseconds and serves the pending requests.
	void	 Poll();
	// The bound port (IPX: socket number); 0 when closed or on failure.
	uint32_t GetPort();
	// The local host's address of this socket's kind with the bound port.
	bool	 GetLocalAddress( Q_NetAddress *out, uint32_t index );

	uint32_t		GetKind() const { return kind; }
	winsock::SOCKET GetSocket() const { return socket; }
	uint32_t		GetPendingSendCount() const { return pendingSends.GetCount(); }
	uint32_t		GetPendingReceiveCount() const { return pendingReceives.GetCount(); }
	uint32_t		GetOverlappedCount() const { return overlappedRequests.GetCount(); }
	// The last diagnostic text formatted (never shown or logged).
	const Q_String &GetLastDiagnostic() const { return diagnostic; }

private:
	struct pending_t {
		Q_PacketHandle	   packet;
		Q_DataGramCallback callback;
	};

	struct request_t {
		Q_DataGramSocket	  *owner;
		Q_ListNode<request_t> *node;
		Q_PacketHandle		   packet;
		int					   addressLength;
		winsock::sockaddr	   address;
		winsock::WSAOVERLAPPED overlapped; // hEvent points back at this record
		Q_DataGramCallback	   callback;
	};

	bool		OpenCommon( uint32_t socketKind, uint32_t port, uint32_t required );
	bool		OpenOverlapped( uint32_t port, uint32_t required );
	void		OnSocketRead();
	void		OnSocketWrite();
	request_t  *TakeRequest( Q_PacketHandle packet, const Q_DataGramCallback &callback );
	void		FormatDiagnostic( const char16_t *format, int error );
	static void receiveCallback( uint32_t error, uint32_t bytes, winsock::WSAOVERLAPPED *overlapped,
								 uint32_t flags );
	static void SendCallback( uint32_t error, uint32_t bytes, winsock::WSAOVERLAPPED *overlapped,
							  uint32_t flags );

	uint32_t			   kind;
	uint32_t			   requiredSize;
	uint32_t			   ownerThread;
	winsock::SOCKET		   socket;
	Q_PacketPool		  *pool;
	Q_ValueList<request_t> overlappedRequests;
	Q_ValueList<pending_t> pendingSends;
	Q_ValueList<pending_t> pendingReceives;
	winsock::timeval	   pollTimeout;
	winsock::fd_set		   readSet;
	winsock::fd_set		   writeSet;
	winsock::fd_set		   errorSet;
	Q_String			   diagnostic;
};

#endif
