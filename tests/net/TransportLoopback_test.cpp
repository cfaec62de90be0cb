/*
 * Runs the transport over real UDP between two processes on one machine. The parent opens its end
 * first and reads the port the system chose, then forks; the child opens its own end and connects
 * to that port. Both then loop in Exchange, where Tick drives the manager and OnEvent records the
 * handle, checks incoming messages and notes the close. The child alone starts the close, and its
 * exit code carries its result back to the parent.
 */
#include "net/Q_ConnectionManager.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// The text depends on both arguments, so the receiver can rebuild what it should get: k = 27 from
// side 1 gives "1:27" and 27 times 'b'. The longest, at k = 999, has 204 characters.
std::string MessageText( uint32_t k, uint32_t side ) {
	return std::to_string( side ) + ":" + std::to_string( k ) + std::string( k % 200, static_cast<char>( 'a' + k % 26 ) );
}

// One end on 127.0.0.1: sends 1,000 reliable messages, checks the 1,000 it receives, closes gracefully.
struct End {
	Q_PacketPool		pool;
	Q_ConnectionManager manager;
	uint32_t			handle = Q_ConnectionManager::INVALID_HANDLE;
	uint32_t			received = 0;
	uint32_t			side = 0;
	bool				bad = false;
	bool				disconnected = false;

	static void OnEvent( const Q_TransportEvent &e, void *context ) {
		End *const self = static_cast<End *>( context );
		if ( e.type == TE_CONNECTED ) {
			self->handle = e.handle;
		} else if ( e.type == TE_DISCONNECTED ) {
			self->disconnected = true;
		} else if ( e.type == TE_RECEIVED ) {
			const Q_PacketHandle p = self->manager.Receive( e.handle, e.data );
			if ( p == nullptr ) {
				self->bad = true;
				return;
			}
			std::string text( p->data->length, '\0' );
			self->pool.CopyOut( p, text.data(), static_cast<uint32_t>( text.size() ) );
			self->pool.Free( p );
			// The received count is the expected index, so a lost, repeated or reordered message
			// fails here too. Sides are 0 and 1, which makes 1 - side the sender.
			self->bad |= text != MessageText( self->received, 1 - self->side );
			self->received++;
		}
	}

	bool Open( uint32_t s ) {
		side = s;
		pool.Init( 512, 1024, 0 );
		Q_TransportSettings settings;
		settings.socketKind = NA_UDP;
		settings.port = 0;
		if ( !manager.Init( settings, &pool, nullptr ) ) {
			return false;
		}
		for ( uint32_t t = 0; t < TE_COUNT; t++ ) {
			manager.SetEventCallback( t, &OnEvent, this );
		}
		return true;
	}

	// True when everything was exchanged and the close completed within the time.
	bool Exchange( bool closeFirst ) {
		const auto start = std::chrono::steady_clock::now();
		uint32_t   sent = 0;
		bool	   closing = false;
		while ( std::chrono::steady_clock::now() - start < std::chrono::seconds( 30 ) ) {
			manager.Tick( true );
			if ( handle != Q_ConnectionManager::INVALID_HANDLE && !closing ) {
				while ( sent < 1000 ) {
					const std::string m = MessageText( sent, side );
					// A refused message is not counted, so the next pass builds and offers the
					// same one again.
					if ( !manager.SendBytes( handle, m.data(), static_cast<uint32_t>( m.size() ), true ) ) {
						break;
					}
					sent++;
				}
				// Closing waits until both directions are complete and nothing sent is still
				// unacknowledged.
				if ( closeFirst && sent == 1000 && received == 1000 && manager.GetUnackedCount( handle ) == 0 ) {
					manager.Disconnect( 0, handle, true );
					closing = true;
				}
			}
			if ( disconnected ) {
				return !bad && sent == 1000 && received == 1000;
			}
			usleep( 200 );
		}
		return false;
	}
};

TEST( TransportLoopback, TwoProcessesExchangeAThousandReliableMessagesEachWay ) {
	ASSERT_TRUE( WinsockStartup() );
	End server;
	ASSERT_TRUE( server.Open( 0 ) );
	const uint32_t port = server.manager.GetSocket()->GetPort();
	ASSERT_NE( port, 0u );
	const pid_t child = fork();
	ASSERT_GE( child, 0 );
	if ( child == 0 ) {
		End client;
		if ( !client.Open( 1 ) ) {
			_exit( 2 );
		}
		Q_NetAddress to;
		to.SetFromString( u"127.0.0.1", NA_UDP, port );
		uint32_t h = 0;
		if ( !client.manager.Connect( &h, to ) ) {
			_exit( 3 );
		}
		const bool ok = client.Exchange( true );
		// Let the close acknowledgement leave.
		client.manager.Tick( true );
		// _exit ends the child without running the test framework's exit handlers or the inherited
		// server's destructor.
		_exit( ok ? 0 : 1 );
	}
	const bool ok = server.Exchange( false );
	int		   status = -1;
	ASSERT_EQ( waitpid( child, &status, 0 ), child );
	EXPECT_TRUE( ok );
	EXPECT_TRUE( WIFEXITED( status ) );
	EXPECT_EQ( WEXITSTATUS( status ), 0 );
	EXPECT_EQ( server.received, 1000u );
}

} // namespace
