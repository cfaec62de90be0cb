/*
 * Sends and receives packets from a pool over one Windows datagram socket, either polled (IPX and
 * UDP) or overlapped (UDP). In polled mode a call is tried at once and, if it would block, waits
 * in a pending list that Poll serves; in overlapped mode the request lives in a list node until
 * its completion routine runs. SendTo and ReceiveFrom share one contract: true means the callback
 * has already run or is left for later, false means it will not run. Create must succeed first,
 * and Close fails whatever still waits in the pending lists.
 */
#include "net/Q_DataGramSocket.h"

#include <cstring>

#include "platform/win/Thread.h"

using namespace winsock;

// A host header that defined these names as macros would give the calls below the wrong values.
static_assert( SOL_SOCKET == 0xFFFF && SO_BROADCAST == 0x0020 && SO_SNDBUF == 0x1001 && AF_IPX == 6 );

/*
================
Q_DataGramSocket::Q_DataGramSocket
================
*/
Q_DataGramSocket::Q_DataGramSocket() : kind( 0 ), requiredSize( 0 ), ownerThread( 0 ), socket( INVALID_SOCKET ), pool( nullptr ), pollTimeout() {
	// Kind 0 together with INVALID_SOCKET is the closed state, to which Close also returns.
	winsock::FdZero( &readSet );
	winsock::FdZero( &writeSet );
	winsock::FdZero( &errorSet );
}

/*
================
Q_DataGramSocket::~Q_DataGramSocket
================
*/
Q_DataGramSocket::~Q_DataGramSocket() {
	// Callbacks of waiting sends and receives run in here with success false, so their contexts
	// must still be alive when the socket is destroyed.
	Close();
	overlappedRequests.Clear();
	pendingSends.Clear();
	pendingReceives.Clear();
}

/*
================
Q_DataGramSocket::FormatDiagnostic

Formats a diagnostic with the error's name; the text goes nowhere else.
================
*/
void Q_DataGramSocket::FormatDiagnostic( const char16_t *format, int error ) {
	// The error name fills the format's one %s, so each format passed in needs exactly one string
	// placeholder.
	diagnostic.FormatWide( format, WinsockErrorName( error ) );
}

/*
================
Q_DataGramSocket::Create
================
*/
bool Q_DataGramSocket::Create( const Q_DataGramSocketSettings &settings ) {
	// These checks come before anything is touched, so refused settings leave the object as it
	// was.
	if ( settings.requiredSize == 0 || settings.pool == nullptr ) {
		return false;
	}
	if ( settings.kind == NA_UDP_OVERLAPPED && settings.overlappedBlockSize == 0 ) {
		return false;
	}
	if ( ( settings.kind == NA_IPX || settings.kind == NA_UDP ) &&
		 ( settings.pendingSendBlockSize == 0 || settings.pendingReceiveBlockSize == 0 ) ) {
		return false;
	}
	// An open socket must be closed before Create is called again. This return has to stay ahead
	// of the failure path below, which calls Close and would take the working socket down.
	if ( !WinsockStartup() || socket != INVALID_SOCKET ) {
		return false;
	}
	bool opened = false;
	if ( settings.kind == NA_IPX || settings.kind == NA_UDP ) {
		opened = OpenCommon( settings.kind, settings.port, settings.requiredSize );
	} else if ( settings.kind == NA_UDP_OVERLAPPED ) {
		opened = OpenOverlapped( settings.port, settings.requiredSize );
	} else if ( settings.kind == 4 ) {
		// The handle is taken as it is: no bind, no options and no size test. Close shuts and
		// closes it like any other, so ownership passes to this object.
		socket = settings.socket;
		opened = true;
	}
	// OpenCommon and OpenOverlapped return false without closing what they opened, for example
	// when bind fails on a port in use, so this Close is what releases the handle.
	if ( !opened ) {
		Close();
		diagnostic.AssignNarrow( "Q_DataGramSocket::Create() - Failed to create socket." );
		return false;
	}
	// Recorded only after success; a failed Create leaves kind at 0.
	kind = settings.kind;
	requiredSize = settings.requiredSize;
	pool = settings.pool;
	if ( kind == NA_UDP_OVERLAPPED ) {
		overlappedRequests.Init( settings.overlappedBlockSize, settings.overlappedBlockSize );
	} else if ( kind == NA_IPX || kind == NA_UDP ) {
		pendingSends.Init( settings.pendingSendBlockSize, settings.pendingSendBlockSize );
		pendingReceives.Init( settings.pendingReceiveBlockSize, settings.pendingReceiveBlockSize );
	}
	ownerThread = win::GetCurrentThreadId();
	pollTimeout.tv_sec = 0;
	// Upper limit of the wait in select, so a Poll on an idle socket cannot hold the thread for
	// longer.
	pollTimeout.tv_usec = POLL_MICROSECONDS;
	winsock::FdZero( &readSet );
	winsock::FdZero( &writeSet );
	winsock::FdZero( &errorSet );
	return true;
}

/*
================
Q_DataGramSocket::OpenCommon

A non-blocking datagram socket bound to the port on any address, broadcasts allowed, 64 KB buffers,
able to carry the required size.
================
*/
bool Q_DataGramSocket::OpenCommon( uint32_t socketKind, uint32_t port, uint32_t required ) {
	const bool ipx = socketKind == NA_IPX;
	socket = winsock::socket( ipx ? AF_IPX : AF_INET, SOCK_DGRAM, ipx ? NSPROTO_IPX : IPPROTO_UDP );
	if ( socket == INVALID_SOCKET ) {
		return false;
	}
	sockaddr name{};
	if ( ipx ) {
		sockaddr_ipx ipxName{};
		ipxName.sa_family = AF_IPX;
		ipxName.sa_socket = winsock::htons( static_cast<u_short>( port ) );
		// sockaddr_ipx is 14 bytes and sockaddr 16, so the copy uses the smaller size and the last
		// two bytes keep their zeros.
		std::memcpy( &name, &ipxName, sizeof( ipxName ) );
	} else {
		sockaddr_in inName{};
		inName.sin_family = AF_INET;
		// The cast keeps 16 bits, so the usable range is 0 to 65535, with 0 leaving the choice to
		// the system. htons puts the port in network byte order.
		inName.sin_port = winsock::htons( static_cast<u_short>( port ) );
		inName.sin_addr.s_addr = INADDR_ANY;
		std::memcpy( &name, &inName, sizeof( name ) );
	}
	if ( winsock::bind( socket, &name, sizeof( name ) ) != 0 ) {
		return false;
	}
	// Polled mode rests on this: a blocking socket would hold the thread in sendto or recvfrom
	// instead of reporting WSAEWOULDBLOCK, the result that moves a request to a pending list and
	// ends the loop in OnSocketRead.
	u_long nonBlocking = 1;
	u_long returned = 0;
	if ( winsock::WSAIoctl( socket, static_cast<u_long>( FIONBIO ), &nonBlocking, sizeof( nonBlocking ), nullptr, 0, &returned,
							nullptr, nullptr ) != 0 ) {
		return false;
	}
	const int on = 1;
	const int bufferBytes = SOCKET_BUFFER_BYTES;
	// Without SO_BROADCAST, Winsock rejects a send to a broadcast address.
	if ( winsock::setsockopt( socket, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char *>( &on ), sizeof( on ) ) != 0 ||
		 winsock::setsockopt( socket, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char *>( &bufferBytes ),
							  sizeof( bufferBytes ) ) != 0 ||
		 winsock::setsockopt( socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char *>( &bufferBytes ),
							  sizeof( bufferBytes ) ) != 0 ) {
		return false;
	}
	// IPX is measured against a constant; for UDP the provider is asked.
	uint32_t largest = IPX_MAX_DATAGRAM;
	if ( !ipx ) {
		int maxSize = 0;
		int length = sizeof( maxSize );
		if ( winsock::getsockopt( socket, SOL_SOCKET, SO_MAX_MSG_SIZE, reinterpret_cast<char *>( &maxSize ), &length ) != 0 ) {
			return false;
		}
		// A negative answer becomes 0 before the comparison. Cast directly, -1 would turn into
		// 4294967295 and satisfy any required size.
		largest = maxSize < 0 ? 0 : static_cast<uint32_t>( maxSize );
	}
	return largest >= required;
}

/*
================
Q_DataGramSocket::OpenOverlapped

An overlapped UDP socket bound to the port, broadcasts allowed, no stack buffering.
================
*/
bool Q_DataGramSocket::OpenOverlapped( uint32_t port, uint32_t required ) {
	// Completion routines work only on a socket created with the overlapped attribute.
	socket = winsock::WSASocket( AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_OVERLAPPED );
	if ( socket == INVALID_SOCKET ) {
		return false;
	}
	sockaddr_in inName{};
	inName.sin_family = AF_INET;
	inName.sin_port = winsock::htons( static_cast<u_short>( port ) );
	inName.sin_addr.s_addr = INADDR_ANY;
	sockaddr name;
	std::memcpy( &name, &inName, sizeof( name ) );
	if ( winsock::bind( socket, &name, sizeof( name ) ) != 0 ) {
		return false;
	}
	u_long nonBlocking = 1;
	if ( winsock::ioctlsocket( socket, FIONBIO, &nonBlocking ) != 0 ) {
		return false;
	}
	const char on = 1;
	// With a send buffer of zero the stack works straight from the packet's memory, so the packet
	// must stay untouched until its completion. With a receive buffer of zero, a datagram that
	// arrives while no receive is posted may be dropped, so callers need to keep receives posted.
	const int  none = 0;
	if ( winsock::setsockopt( socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof( on ) ) != 0 ||
		 winsock::setsockopt( socket, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char *>( &none ), sizeof( none ) ) != 0 ||
		 winsock::setsockopt( socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char *>( &none ), sizeof( none ) ) != 0 ) {
		return false;
	}
	int maxSize = 0;
	int length = sizeof( maxSize );
	if ( winsock::getsockopt( socket, SOL_SOCKET, SO_MAX_MSG_SIZE, reinterpret_cast<char *>( &maxSize ), &length ) != 0 ) {
		return false;
	}
	// The sign is tested first so that a negative size cannot pass as a huge unsigned one.
	return maxSize >= 0 && static_cast<uint32_t>( maxSize ) >= required;
}

/*
================
Q_DataGramSocket::Close
================
*/
void Q_DataGramSocket::Close() {
	pending_t					  entry;
	Q_ValueList<pending_t> *const lists[2] = { &pendingSends, &pendingReceives };
	// Sends are failed before receives. Each entry is copied and unlinked before its callback
	// runs, and the head is read afresh every round, so a callback may change the list.
	for ( Q_ValueList<pending_t> *list : lists ) {
		while ( list->GetHeadNode() != nullptr ) {
			entry = list->GetHeadNode()->data;
			list->RemoveNode( list->GetHeadNode() );
			entry.callback.function( false, entry.packet, entry.callback.context, entry.callback.data );
		}
	}
	if ( socket != INVALID_SOCKET ) {
		winsock::shutdown( socket, SD_BOTH );
		// Closing cancels outstanding overlapped requests. Their routines still reach the pool and
		// overlappedRequests through the request, so neither may be torn down before the wait
		// below.
		winsock::closesocket( socket );
		// Completions of overlapped requests still queued for this thread run now and report failure.
		win::SleepEx( 0, 1 );
	}
	// From here on the object can go through Create again, and a second Close finds empty pending
	// lists and no socket.
	kind = 0;
	requiredSize = 0;
	ownerThread = 0;
	socket = INVALID_SOCKET;
	// A request still outstanding has its OVERLAPPED inside a list node that the system may yet
	// write to, so the storage is released only when no node is left.
	if ( overlappedRequests.IsEmpty() ) {
		overlappedRequests.Clear();
	}
	pendingSends.Clear();
	pendingReceives.Clear();
}

/*
================
Q_DataGramSocket::TakeRequest
================
*/
Q_DataGramSocket::request_t *Q_DataGramSocket::TakeRequest( Q_PacketHandle packet, const Q_DataGramCallback &callback ) {
	// The request is built inside the list node because the system holds the address of its
	// OVERLAPPED until completion; it must not move or be freed before then.
	Q_ListNode<request_t> *const node = overlappedRequests.Append( request_t{} );
	request_t *const			 r = &node->data;
	r->owner = this;
	// Lets a completion routine unlink its own request without a search.
	r->node = node;
	r->packet = packet;
	r->addressLength = sizeof( sockaddr );
	// Winsock ignores hEvent when a completion routine is given, which leaves the field free to
	// lead the routine back to its request.
	r->overlapped.hEvent = r;
	r->callback = callback;
	return r;
}

/*
================
Q_DataGramSocket::SendTo
================
*/
bool Q_DataGramSocket::SendTo( Q_PacketHandle packet, const Q_DataGramCallback &callback ) {
	if ( kind == NA_IPX || kind == NA_UDP ) {
		uint32_t			 length = 0;
		const uint8_t *const data = pool->GetData( packet, &length );
		Q_NetAddress		 to;
		pool->GetAddress( packet, &to );
		sockaddr address{};
		to.ToSockAddr( address );
		// The send is tried without a look at pendingSends, so a new packet can go out ahead of
		// older ones that wait there.
		if ( winsock::sendto( socket, reinterpret_cast<const char *>( data ), static_cast<int>( length ), 0, &address,
							  sizeof( address ) ) != SOCKET_ERROR ) {
			// Runs before SendTo returns, so the caller must be ready for its callback inside the
			// call.
			callback.function( true, packet, callback.context, callback.data );
			return true;
		}
		const int error = WSAGetLastError();
		if ( error == WSAEWOULDBLOCK ) {
			// Just the handle is stored. OnSocketWrite reads data and address from the pool again,
			// so the packet must stay unchanged until its callback.
			pendingSends.Append( pending_t{ packet, callback } );
			return true;
		}
		FormatDiagnostic( u"error in Q_DataGramSocket::SendTo() - %s.", error );
		return false;
	}
	if ( kind == NA_UDP_OVERLAPPED ) {
		request_t *const r = TakeRequest( packet, callback );
		Q_NetAddress	 to;
		pool->GetAddress( packet, &to );
		to.ToSockAddr( r->address );
		uint32_t length = 0;
		// The WSABUF may live on the stack, since Winsock copies the descriptor before returning;
		// the bytes it points to must last until completion.
		WSABUF	 buffer;
		buffer.buf = reinterpret_cast<char *>( pool->GetData( packet, &length ) );
		buffer.len = length;
		u_long sent = 0;
		// A return of 0 and WSA_IO_PENDING are handled alike, because the completion routine is
		// queued even when the send finishes at once. Calling the callback here as well would
		// report the packet twice.
		if ( winsock::WSASendTo( socket, &buffer, 1, &sent, 0, &r->address, r->addressLength, &r->overlapped, SendCallback ) == 0 ||
			 WSAGetLastError() == WSA_IO_PENDING ) {
			return true;
		}
		FormatDiagnostic( u"error in Q_DataGramSocket::SendTo() - %s.", WSAGetLastError() );
		overlappedRequests.RemoveNode( r->node ); // never posted: no routine will return it
		return false;
	}
	return false;
}

/*
================
Q_DataGramSocket::ReceiveFrom
================
*/
bool Q_DataGramSocket::ReceiveFrom( Q_PacketHandle packet, const Q_DataGramCallback &callback ) {
	if ( kind == NA_IPX || kind == NA_UDP ) {
		uint8_t *const buffer = pool->ResetForReceive( packet );
		sockaddr	   from{};
		int			   fromLength = sizeof( from );
		const int	   n = winsock::recvfrom( socket, reinterpret_cast<char *>( buffer ), static_cast<int>( pool->GetCapacity() ), 0,
											  &from, &fromLength );
		// Zero is a success too: an empty datagram gives a packet of length 0.
		if ( n != SOCKET_ERROR ) {
			pool->SetLength( static_cast<uint32_t>( n ), packet );
			pool->SetAddressFromSockAddr( packet, kind, from );
			// A callback that posts the next receive from here nests one call deeper for each
			// datagram already waiting.
			callback.function( true, packet, callback.context, callback.data );
			return true;
		}
		const int error = WSAGetLastError();
		if ( error == WSAEWOULDBLOCK ) {
			// Nothing has arrived yet; OnSocketRead completes the entry in a later Poll.
			pendingReceives.Append( pending_t{ packet, callback } );
			return true;
		}
		FormatDiagnostic( u"error in Q_DataGramSocket::ReceiveFrom() - %s.", error );
		return false;
	}
	if ( kind == NA_UDP_OVERLAPPED ) {
		request_t *const r = TakeRequest( packet, callback );
		WSABUF			 buffer;
		buffer.buf = reinterpret_cast<char *>( pool->ResetForReceive( packet ) );
		buffer.len = pool->GetCapacity();
		u_long received = 0;
		u_long flags = 0;
		// The sender's address and its length are written at completion, long after this call may
		// have returned, so they point into the request and not at locals.
		if ( winsock::WSARecvFrom( socket, &buffer, 1, &received, &flags, &r->address, &r->addressLength, &r->overlapped,
								   receiveCallback ) == 0 ||
			 WSAGetLastError() == WSA_IO_PENDING ) {
			return true;
		}
		FormatDiagnostic( u"error in Q_DataGramSocket::ReceiveFrom() - %s.", WSAGetLastError() );
		// The receive was refused, so no routine will run to remove the node.
		overlappedRequests.RemoveNode( r->node );
		return false;
	}
	return false;
}

/*
================
Q_DataGramSocket::receiveCallback

A finished overlapped receive. A byte count past the packet's capacity (a datagram that did not fit)
fails, and the packet is left empty rather than given a length it cannot hold.
================
*/
void Q_DataGramSocket::receiveCallback( uint32_t error, uint32_t bytes, WSAOVERLAPPED *overlapped, uint32_t ) {
	request_t *const		r = static_cast<request_t *>( overlapped->hEvent );
	Q_DataGramSocket *const self = r->owner;
	bool					success = error == 0;
	uint32_t				length = bytes;
	if ( bytes > self->pool->GetCapacity() ) {
		success = false;
		length = 0;
		self->diagnostic.AssignNarrow( "error in Q_DataGramSocket::receiveCallback() - Packet is too large." );
	} else if ( error != 0 ) {
		self->FormatDiagnostic( u"error in Q_DataGramSocket::receiveCallback() - %s", static_cast<int>( error ) );
	}
	// Packet and callback are copied out because RemoveNode below ends the request's life.
	const Q_PacketHandle	 packet = r->packet;
	const Q_DataGramCallback callback = r->callback;
	self->pool->SetLength( length, packet );
	self->pool->SetAddressFromSockAddr( packet, NA_UDP_OVERLAPPED, r->address );
	// Unlinked before the callback, which may post a new receive straight away.
	self->overlappedRequests.RemoveNode( r->node );
	callback.function( success, packet, callback.context, callback.data );
}

/*
================
Q_DataGramSocket::SendCallback
================
*/
void Q_DataGramSocket::SendCallback( uint32_t error, uint32_t bytes, WSAOVERLAPPED *overlapped, uint32_t ) {
	request_t *const		r = static_cast<request_t *>( overlapped->hEvent );
	Q_DataGramSocket *const self = r->owner;
	bool					success = error == 0;
	if ( error != 0 ) {
		self->FormatDiagnostic( u"error in Q_DataGramSocket::SendCallback() - %s", static_cast<int>( error ) );
	}
	// The pool still knows how long the packet is, and a datagram goes out whole, so any other
	// byte count is a failure.
	uint32_t length = 0;
	self->pool->GetData( r->packet, &length );
	if ( bytes != length ) {
		success = false;
		self->diagnostic.AssignNarrow( "error in Q_DataGramSocket::SendCallback() - Incorrect size transferred." );
	}
	// The request stays listed during its callback, the reverse of receiveCallback, so a Close
	// made from the callback sees a list that is not empty and leaves the storage alone.
	r->callback.function( success, r->packet, r->callback.context, r->callback.data );
	self->overlappedRequests.RemoveNode( r->node );
}

/*
================
Q_DataGramSocket::Poll
================
*/
void Q_DataGramSocket::Poll() {
	// Overlapped sockets need no polling; their results arrive through the completion routines
	// when the thread waits alertably.
	if ( kind != NA_IPX && kind != NA_UDP ) {
		return;
	}
	// select strips sockets that are not ready from the sets, so the socket has to be added again
	// on each Poll.
	winsock::FdAdd( socket, &readSet );
	winsock::FdAdd( socket, &writeSet );
	winsock::FdAdd( socket, &errorSet );
	// Winsock ignores the first argument. Since writability is asked for even with no send
	// waiting, a writable socket ends the wait at once.
	if ( winsock::select( 0, &readSet, &writeSet, &errorSet, &pollTimeout ) == SOCKET_ERROR ) {
		return;
	}
	if ( winsock::FdIsSet( socket, &readSet ) ) {
		OnSocketRead();
	}
	if ( winsock::FdIsSet( socket, &writeSet ) ) {
		OnSocketWrite();
	}
	winsock::FdZero( &errorSet );
}

/*
================
Q_DataGramSocket::OnSocketRead

Serves the pending receives oldest first; a datagram too large for the packet is lost and the same
entry reads again.
================
*/
void Q_DataGramSocket::OnSocketRead() {
	while ( pendingReceives.GetHeadNode() != nullptr ) {
		Q_ListNode<pending_t> *const node = pendingReceives.GetHeadNode();
		// Copied because the node is gone by the time the callback runs.
		const pending_t				 entry = node->data;
		uint8_t *const				 buffer = pool->ResetForReceive( entry.packet );
		sockaddr					 from{};
		int							 fromLength = sizeof( from );
		const int					 n = winsock::recvfrom( socket, reinterpret_cast<char *>( buffer ), static_cast<int>( pool->GetCapacity() ), 0,
															&from, &fromLength );
		if ( n != SOCKET_ERROR ) {
			pool->SetLength( static_cast<uint32_t>( n ), entry.packet );
			pool->SetAddressFromSockAddr( entry.packet, kind, from );
			// Removed first, so a receive that the callback appends joins the same list and can be
			// served by this very loop.
			pendingReceives.RemoveNode( node );
			entry.callback.function( true, entry.packet, entry.callback.context, entry.callback.data );
			continue;
		}
		const int error = WSAGetLastError();
		// WSAEWOULDBLOCK is the normal end: the socket is drained and the entry keeps its place at
		// the head for the next Poll.
		if ( error != WSAEWOULDBLOCK ) {
			FormatDiagnostic( u"error in Q_DataGramSocket::OnSocketRead() - %s.", error );
		}
		// Winsock has already discarded the oversized datagram, so another round reads the one
		// after it and the loop still comes to an end.
		if ( error != WSAEMSGSIZE ) {
			return;
		}
	}
}

/*
================
Q_DataGramSocket::OnSocketWrite
================
*/
void Q_DataGramSocket::OnSocketWrite() {
	while ( pendingSends.GetHeadNode() != nullptr ) {
		Q_ListNode<pending_t> *const node = pendingSends.GetHeadNode();
		const pending_t				 entry = node->data;
		uint32_t					 length = 0;
		const uint8_t *const		 data = pool->GetData( entry.packet, &length );
		Q_NetAddress				 to;
		pool->GetAddress( entry.packet, &to );
		sockaddr address{};
		to.ToSockAddr( address );
		if ( winsock::sendto( socket, reinterpret_cast<const char *>( data ), static_cast<int>( length ), 0, &address,
							  sizeof( address ) ) == SOCKET_ERROR ) {
			const int error = WSAGetLastError();
			// A full send buffer is the usual way out. The entry stays at the head, so waiting
			// packets leave in the order they were queued.
			if ( error != WSAEWOULDBLOCK ) {
				FormatDiagnostic( u"error in Q_DataGramSocket::OnSocketWrite() - %s.", error );
			}
			return;
		}
		// Unlinked only after sendto accepted the packet, and before the callback, which may queue
		// further sends for this loop.
		pendingSends.RemoveNode( node );
		entry.callback.function( true, entry.packet, entry.callback.context, entry.callback.data );
	}
}

/*
================
Q_DataGramSocket::GetPort
================
*/
uint32_t Q_DataGramSocket::GetPort() {
	// 0 doubles as the failure value here and below, and GetLocalAddress relies on that.
	if ( socket == INVALID_SOCKET ) {
		return 0;
	}
	sockaddr name{};
	int		 length = sizeof( name );
	if ( winsock::getsockname( socket, &name, &length ) != 0 ) {
		FormatDiagnostic( u"error in Q_DataGramSocket::GetPort() - %s.", WSAGetLastError() );
		return 0;
	}
	Q_NetAddress address;
	address.SetFromSockAddr( name, kind );
	return address.GetPort();
}

/*
================
Q_DataGramSocket::GetLocalAddress
================
*/
bool Q_DataGramSocket::GetLocalAddress( Q_NetAddress *out, uint32_t index ) {
	const uint32_t port = GetPort();
	// A port of 0 also covers a failed getsockname, so no address is built without a real port.
	if ( socket == INVALID_SOCKET || port == 0 ) {
		return false;
	}
	Q_String text;
	if ( !GetLocalAddressString( kind, text, index ) ) {
		return false;
	}
	// The text supplies the host part and the bound port is added separately; the result of the
	// parse is the result of the call.
	return out->SetFromString( text.GetBuffer(), kind, port );
}
