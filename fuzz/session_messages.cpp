// The game's session messages through the receive loop, the session as host or as client (bit 0 of the first
// byte) and a bare peer as the other machine; the rest is records {u8 sender choice, u8 length, bytes}: the
// bare peer sends the bytes as a message (even choice), or they reach the handler from sender choice / 2 % 10.
// The set-up must stay within its ranges whatever arrives.

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/ApplicationObject.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "platform/net/VirtualNetwork.h"
#include "platform/win/Clock.h"
#include "tools/StagingMessages.h"

namespace {

// The settings only point to the packet pool, so the pool has to outlive the peer opened with
// them. Both machines can use the session's default port because each has its own virtual address.
Q_NetPeerSettings Settings( Q_PacketPool &pool ) {
	Q_NetPeerSettings s;
	s.pool = &pool;
	s.applicationId = 2;
	s.version = 9001;
	s.maxUserMessage = s.maxTurnMessage = s.maxSessionName = s.maxSessionData = s.maxPlayerData = 400;
	s.transport.maxMessage = 512;
	s.transport.socketKind = NA_UDP;
	s.transport.port = NetworkSession::DEFAULT_PORT;
	return s;
}

// Each step moves the clock on by 5 ms and pumps both machines once, so 300 steps make 1.5 virtual
// seconds. The current virtual host is switched before each pump so that the socket calls count as
// that machine's.
void Run( Q_NetPeer &other, int ha, int hb, int steps ) {
	for ( int i = 0; i < steps; i++ ) {
		win::AdvanceVirtualClock( 5000000 );
		winsock::SetCurrentVirtualHost( ha );
		g_NetworkSession.Pump();
		g_NetworkSession.SendGreetingStep();
		winsock::SetCurrentVirtualHost( hb );
		other.Pump( true );
	}
	// Callers go on as the session's machine, which the direct handler calls in the record loop
	// rely on.
	winsock::SetCurrentVirtualHost( ha );
}

void Accept( const Q_NetEvent &e, void *peer ) {
	if ( e.type == 16 ) {
		static_cast<Q_NetPeer *>( peer )->AcceptJoin( e.a );
	}
	if ( e.type == 9 ) {
		Q_NetPeer *p = static_cast<Q_NetPeer *>( peer );
		int32_t	   sender = -1;
		while ( Q_PacketHandle h = p->ReceiveMessage( &sender ) ) {
			(void)h;
		}
	}
}

// Looks at the global set-up alone, so it can follow any record, whichever way that arrived. Team
// 0 and colour -1 pass; team 11 or side 0 aborts, which the fuzzer reports as a crash.
void CheckRanges() {
	for ( const GameSetupSlot &s : g_GameSetup.slots ) {
		if ( s.team < 0 || s.team > 10 || s.colour < -1 || s.colour > 9 || s.playerType < 0 || s.playerType > 3 ||
			 s.side < 1 || s.side > 2 || s.handicap < 0 || s.handicap > 4 ) {
			std::abort();
		}
	}
	if ( g_GameSetup.playerCount > 8 || g_GameSetup.startingResources < 0 || g_GameSetup.startingResources > 2 ||
		 g_GameSetup.powerRate < 0 || g_GameSetup.powerRate > 2 || !( g_GameSetup.levelName.IsEmpty() || IsBareLevelName( g_GameSetup.levelName ) ) ) {
		std::abort();
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	if ( size < 1 ) {
		return 0;
	}
	WinsockStartup();
	win::UseVirtualClock( 1000000000ll );
	winsock::UseVirtualNetwork( 1 );
	const int ha = winsock::AddVirtualHost( "alpha", winsock::inet_addr( "10.0.0.1" ) );
	const int hb = winsock::AddVirtualHost( "beta", winsock::inet_addr( "10.0.0.2" ) );
	// These globals outlive one input, so each run puts them back to a fixed start; otherwise a
	// finding could depend on the inputs before it.
	g_GameSetup.Reset();
	g_GameSetup.playerCount = 0;
	g_GameSetup.levelName.AssignWide( u"Sample.stv" );
	g_GameOptions.gameType = 3;
	g_ApplicationObject.SetState( 0 );
	const bool asClient = ( data[0] & 1 ) != 0;
	{
		// The pool is declared before the peer and so destroyed after it. The block ends both
		// while the virtual network is still in use.
		Q_PacketPool pool;
		pool.Init( 1024, 512, 0 );
		Q_NetPeer other;
		winsock::SetCurrentVirtualHost( hb );
		if ( !other.Open( Settings( pool ) ) ) {
			std::abort();
		}
		for ( uint32_t t = 0; t < Q_NetPeer::EVENT_TYPES; t++ ) {
			other.RegisterEventHandler( t, &Accept, &other );
		}
		winsock::SetCurrentVirtualHost( ha );
		if ( asClient ) {
			const std::u16string listing = staging::Listing( staging::SampleListingFields() );
			const std::string	 narrow( listing.begin(), listing.end() );
			Q_NetHostParams		 params;
			params.sessionName = reinterpret_cast<const uint8_t *>( narrow.c_str() );
			// The count includes the terminating zero.
			params.sessionNameLength = static_cast<uint32_t>( narrow.size() + 1 );
			winsock::SetCurrentVirtualHost( hb );
			other.Host( params );
			other.SetListed( true );
			other.SetAcceptingPlayers( true );
			Q_NetAddress address;
			address.SetFromString( u"10.0.0.2", NA_UDP, NetworkSession::DEFAULT_PORT );
			std::memcpy( g_GameSetup.networkAddress, &address, sizeof( address ) );
			winsock::SetCurrentVirtualHost( ha );
			g_NetworkSession.SetMode( 2, true );
			g_NetworkSession.Connect();
		} else {
			g_NetworkSession.SetMode( 1, true );
			Q_NetJoinParams j;
			j.host.SetFromString( u"10.0.0.1", NA_UDP, NetworkSession::DEFAULT_PORT );
			// The id is read from the session's own peer, so the session has to be hosting before
			// the join is prepared.
			j.sessionId = static_cast<uint32_t>( g_NetworkSession.GetPeer().GetSessionId() );
			winsock::SetCurrentVirtualHost( hb );
			other.Join( j );
		}
		Run( other, ha, hb, 300 );
		size_t at = 1;
		while ( at + 2 <= size ) {
			const uint8_t choice = data[at];
			size_t		  length = data[at + 1];
			at += 2;
			// A length byte of 200 with 10 bytes left gives a record of 10, so no read passes the
			// input's end.
			length = length < size - at ? length : size - at;
			if ( ( choice & 1 ) == 0 ) {
				winsock::SetCurrentVirtualHost( hb );
				other.SendBufferTo( data + at, static_cast<uint32_t>( length ), 0, 0 );
				Run( other, ha, hb, 4 );
			} else {
				// Choice 7 gives sender 3 and choice 21 gives sender 0. No network steps follow,
				// so the ranges are checked straight after the handler.
				g_GameCommandQueue.HandleSessionMessage( ( choice >> 1 ) % 10, data + at, static_cast<uint32_t>( length ) );
			}
			at += length;
			CheckRanges();
		}
		Run( other, ha, hb, 20 );
		CheckRanges();
		g_NetworkSession.SetMode( 0, true );
		g_NetworkSession.Close();
		other.Close();
	}
	winsock::UseRealNetwork();
	win::UseRealClock();
	return 0;
}
