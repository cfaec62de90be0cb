/*
 * Runs the real game session against scripted remote peers in one process, with time moving only
 * when a test asks for it. SetUp puts the globals into a known state on the virtual clock and
 * network, and TearDown closes the session and switches back. Run is the heartbeat: each step
 * advances the clock, pumps the session, then the remotes, whose events and messages land in logs
 * that the tests search. The current virtual host is shared by all of them; Run leaves the
 * session's host selected.
 */
#ifndef TESTS_NET_SESSIONFIXTURE_H
#define TESTS_NET_SESSIONFIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/ApplicationObject.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "net/CommandBytes.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "net/SessionServices.h"
#include "platform/net/VirtualNetwork.h"
#include "platform/win/Clock.h"
#include "tools/StagingMessages.h"

// The game's session (the process's one) on virtual host 10.0.0.1, and bare engine peers on the other
// hosts standing in for the other machines, all on the virtual network and clock.
namespace {

// A bare peer that logs the session messages it receives.
struct RemoteEnd {
	Q_PacketPool				pool;
	Q_NetPeer					peer;
	int							host = -1;
	std::vector<Q_NetEvent>		events;
	std::vector<staging::Bytes> messages;
	bool						accept = true;

	static void OnEvent( const Q_NetEvent &e, void *user ) {
		RemoteEnd *self = static_cast<RemoteEnd *>( user );
		self->events.push_back( e );
		if ( e.type == 9 ) {
			// Reads until nothing is left, so several messages waiting behind one event are all
			// logged.
			for ( ;; ) {
				int32_t				 sender = -1;
				const Q_PacketHandle p = self->peer.ReceiveMessage( &sender );
				if ( p == nullptr ) {
					break;
				}
				uint8_t		   buffer[1024];
				const uint32_t n = self->pool.CopyOut( p, buffer, sizeof( buffer ) );
				self->pool.Free( p );
				self->messages.emplace_back( buffer, buffer + n );
			}
		}
		if ( e.type == 16 ) {
			// Answered inside the event, so a test must clear `accept` before the request arrives.
			if ( self->accept ) {
				self->peer.AcceptJoin( e.a );
			} else {
				self->peer.RefuseJoin( e.a );
			}
		}
	}
	bool Open( int virtualHost, uint32_t port ) {
		host = virtualHost;
		pool.Init( 1024, 512, 0 );
		Q_NetPeerSettings s;
		s.pool = &pool;
		s.applicationId = 2;
		s.version = 9001;
		s.maxPlayers = 8;
		// These limits stay below the transport's 512, which leaves room for what the layers add
		// to a message.
		s.maxUserMessage = s.maxTurnMessage = s.maxSessionName = s.maxSessionData = s.maxPlayerData = 400;
		s.transport.maxMessage = 512;
		s.transport.socketKind = NA_UDP;
		s.transport.port = port;
		winsock::SetCurrentVirtualHost( virtualHost );
		if ( !peer.Open( s ) ) {
			return false;
		}
		// The peer keeps `this` for its callbacks, so a RemoteEnd must not move after Open.
		for ( uint32_t t = 0; t < Q_NetPeer::EVENT_TYPES; t++ ) {
			peer.RegisterEventHandler( t, &OnEvent, this );
		}
		return true;
	}
	// Joins the session at 10.0.0.1:7175 with the given request data.
	bool Join( int32_t sessionId, const std::vector<uint8_t> &request = {} ) {
		Q_NetJoinParams j;
		j.host.SetFromString( u"10.0.0.1", NA_UDP, NetworkSession::DEFAULT_PORT );
		j.sessionId = static_cast<uint32_t>( sessionId );
		j.requestData = request.empty() ? nullptr : request.data();
		j.requestDataLength = static_cast<uint32_t>( request.size() );
		// Stays selected after the call, as it does after Send and Open, until a Run or the test
		// selects another host.
		winsock::SetCurrentVirtualHost( host );
		return peer.Join( j );
	}
	// A negative `to` names no single player: Send( m ) passes 0 and 0, while Send( m, 2 ) passes
	// 3 and 2.
	bool Send( const staging::Bytes &m, int32_t to = -1 ) {
		winsock::SetCurrentVirtualHost( host );
		return peer.SendBufferTo( m.data(), static_cast<uint32_t>( m.size() ), to < 0 ? 0 : 3, to < 0 ? 0 : to );
	}
	std::vector<uint16_t> Types() const {
		std::vector<uint16_t> out;
		for ( const staging::Bytes &m : messages ) {
			// A message too short for a type is listed as 0xFFFF, so the positions still match
			// those in `messages`.
			out.push_back( m.size() >= 2 ? GetLE16( m.data() ) : 0xFFFF );
		}
		return out;
	}
	// Searches from the newest back and returns null when there is none. The pointer leads into
	// `messages`, so a message arriving in a later Run can invalidate it.
	const staging::Bytes *Last( uint16_t type ) const {
		for ( auto it = messages.rbegin(); it != messages.rend(); ++it ) {
			if ( it->size() >= 2 && GetLE16( it->data() ) == type ) {
				return &*it;
			}
		}
		return nullptr;
	}
	bool Saw( uint32_t type ) const {
		for ( const Q_NetEvent &e : events ) {
			if ( e.type == type ) {
				return true;
			}
		}
		return false;
	}
};

struct StatusLog {
	std::vector<std::pair<int32_t, uint32_t>> entries;
	// Static, to serve as a callback; `user` must be the StatusLog itself.
	static void								  Record( int32_t kind, uint32_t text, void *user ) {
									  static_cast<StatusLog *>( user )->entries.emplace_back( kind, text );
	}
	bool Has( int32_t kind, uint32_t text ) const {
		for ( const auto &e : entries ) {
			if ( e.first == kind && e.second == text ) {
				return true;
			}
		}
		return false;
	}
};

class SessionTest : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE( WinsockStartup() );
		win::UseVirtualClock( 1000000000ll );
		winsock::UseVirtualNetwork( 11 );
		for ( int i = 0; i < 5; i++ ) {
			// Host i gets the address ending in i + 1, so hosts[4] is 10.0.0.5.
			const std::string a = "10.0.0." + std::to_string( i + 1 );
			hosts[i] = winsock::AddVirtualHost( ( "s" + std::to_string( i ) ).c_str(), winsock::inet_addr( a.c_str() ) );
		}
		g_GameSetup.Reset();
		std::memset( g_GameSetup.networkAddress, 0, sizeof( g_GameSetup.networkAddress ) ); // no join address left behind
		for ( GameSetupSlot &slot : g_GameSetup.slots ) {
			slot.occupied = 0;
		}
		g_GameSetup.playerCount = 0;
		g_GameOptions.gameType = 3;
		g_ApplicationObject.SetState( 0 );
		g_SessionServices = SessionServices();
		winsock::SetCurrentVirtualHost( hosts[0] );
	}
	void TearDown() override {
		winsock::SetCurrentVirtualHost( hosts[0] );
		// Callbacks and players go first, so that closing the session cannot reach test objects
		// that are already destroyed. The session and the remotes are closed while the virtual
		// network they were opened on is still in use.
		g_NetworkSession.ClearCallbacks();
		g_NetworkSession.SetPlayers( nullptr );
		g_NetworkSession.SetMode( 0, true );
		g_NetworkSession.Close();
		remotes.clear();
		g_SessionServices = SessionServices();
		g_GameSetup.Reset();
		// a join address of a test's browser or dialog sent a later program's command-line host to the LAN browser
		std::memset( g_GameSetup.networkAddress, 0, sizeof( g_GameSetup.networkAddress ) );
		g_GameSetup.playerCount = 0;
		g_ApplicationObject.SetState( 0 );
		winsock::UseRealNetwork();
		win::UseRealClock();
	}

	// The session hosts a LAN game on 10.0.0.1.
	void HostGame() {
		winsock::SetCurrentVirtualHost( hosts[0] );
		ASSERT_TRUE( g_NetworkSession.SetMode( 1, true ) );
		// The host's own slot record arrives only through pumping, so it cannot be checked right
		// after SetMode.
		Run( 50 );
		ASSERT_TRUE( g_GameSetup.slots[0].takingPart ) << "the host's own slot record arrived";
	}
	// Index 0 is the session's own host, so remotes use 1 to 4. The reference stays valid when
	// more remotes are added, because the vector holds pointers.
	RemoteEnd &AddRemote( int i, uint32_t port = 7175 ) {
		remotes.push_back( std::make_unique<RemoteEnd>() );
		EXPECT_TRUE( remotes.back()->Open( hosts[i], port ) );
		return *remotes.back();
	}
	// A remote on host i joined to the session and greeted.
	RemoteEnd &JoinRemote( int i ) {
		RemoteEnd &r = AddRemote( i );
		// The id is read from the running session, so HostGame must come first.
		EXPECT_TRUE( r.Join( g_NetworkSession.GetPeer().GetSessionId() ) );
		Run( 800 );
		EXPECT_EQ( r.peer.GetState(), NPS_IN_SESSION );
		return r;
	}
	// Advances the clock in steps, pumping the session (with its greeting step) and every remote.
	void Run( uint32_t ms, uint32_t step = 5 ) {
		for ( uint32_t t = 0; t < ms; t += step ) {
			// Widened before multiplying: a step of 5000 ms is 5000000000 ns, more than 32 bits
			// hold.
			win::AdvanceVirtualClock( static_cast<int64_t>( step ) * 1000000 );
			winsock::SetCurrentVirtualHost( hosts[0] );
			// The session may be closed while a test still needs the remotes to run.
			if ( g_NetworkSession.IsOpen() ) {
				g_NetworkSession.Pump();
				g_NetworkSession.SendGreetingStep();
			}
			PumpRemotes();
		}
	}
	// Pumps every remote on its own host, then makes the session's host current again.
	void PumpRemotes() {
		for ( auto &r : remotes ) {
			winsock::SetCurrentVirtualHost( r->host );
			r->peer.Pump( true );
		}
		winsock::SetCurrentVirtualHost( hosts[0] );
	}

	int										hosts[5] = {};
	std::vector<std::unique_ptr<RemoteEnd>> remotes;
};

} // namespace

#endif
