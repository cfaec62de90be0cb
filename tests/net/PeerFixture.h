#ifndef TESTS_NET_PEERFIXTURE_H
#define TESTS_NET_PEERFIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/Q_NetPeer.h"
#include "platform/net/VirtualNetwork.h"
#include "platform/win/Clock.h"

// Peers of one process on the virtual network and clock, with their logs of events and collected turns.
namespace {

// The game's sizes: every message the peer accepts fits the transport's 512 bytes.
Q_NetPeerSettings GameSettings() {
	Q_NetPeerSettings s;
	s.applicationId = 2;
	s.version = 9001;
	s.maxPlayers = 8;
	s.maxUserMessage = s.maxTurnMessage = 400;
	s.maxSessionName = s.maxSessionData = s.maxPlayerData = 400;
	s.transport.maxMessage = 512;
	s.transport.socketKind = NA_UDP;
	s.transport.port = 4000;
	return s;
}

// One peer with its pool and the log of everything it saw.
struct PeerEnd {
	Q_PacketPool			pool;
	Q_NetPeer				peer;
	std::vector<Q_NetEvent> events;
	std::string				password = "";
	bool					autoAccept = true;
	int						host = -1;

	static void OnEvent( const Q_NetEvent &e, void *user ) {
		PeerEnd *const self = static_cast<PeerEnd *>( user );
		self->events.push_back( e );
		if ( e.type == 16 && self->autoAccept ) {
			uint32_t			 length = 0;
			const uint8_t *const request = self->peer.GetJoinRequest( e.a, &length );
			if ( std::string( reinterpret_cast<const char *>( request ), length ) == self->password ) {
				self->peer.AcceptJoin( e.a );
			} else {
				self->peer.RefuseJoin( e.a );
			}
		}
	}

	bool Open( int virtualHost, Q_NetPeerSettings s = GameSettings() ) {
		host = virtualHost;
		pool.Init( 1024, 512, 0 );
		s.pool = &pool;
		winsock::SetCurrentVirtualHost( virtualHost );
		if ( !peer.Open( s ) ) {
			return false;
		}
		for ( uint32_t t = 0; t < Q_NetPeer::EVENT_TYPES; t++ ) {
			peer.RegisterEventHandler( t, &OnEvent, this );
		}
		return true;
	}
	bool Host() {
		Q_NetHostParams		 h;
		static const uint8_t name[] = "session";
		h.sessionName = name;
		h.sessionNameLength = 7;
		return peer.Host( h );
	}
	bool Join( const char *address, const std::string &request = "" ) {
		Q_NetJoinParams j;
		std::u16string	text( address, address + std::strlen( address ) );
		j.host.SetFromString( text.c_str(), NA_UDP, 4000 );
		j.sessionId = 0;
		j.requestData = reinterpret_cast<const uint8_t *>( request.data() );
		j.requestDataLength = static_cast<uint32_t>( request.size() );
		return peer.Join( j );
	}
	std::vector<Q_NetEvent> Of( uint32_t type ) const {
		std::vector<Q_NetEvent> out;
		for ( const Q_NetEvent &e : events ) {
			if ( e.type == type ) {
				out.push_back( e );
			}
		}
		return out;
	}
	// The event types in order, of the given types only.
	std::vector<uint32_t> Sequence( std::initializer_list<uint32_t> types ) const {
		std::vector<uint32_t> out;
		for ( const Q_NetEvent &e : events ) {
			for ( const uint32_t t : types ) {
				if ( e.type == t ) {
					out.push_back( e.type );
				}
			}
		}
		return out;
	}
};

// Hosts 10.0.0.1 to 10.0.0.9 on the virtual network and clock.
class NetPeerTest : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE( WinsockStartup() );
		win::UseVirtualClock( 1000000000ll );
		winsock::UseVirtualNetwork( 5 );
		for ( int i = 0; i < 9; i++ ) {
			const std::string a = "10.0.0." + std::to_string( i + 1 );
			hosts[i] = winsock::AddVirtualHost( ( "h" + std::to_string( i ) ).c_str(), winsock::inet_addr( a.c_str() ) );
		}
	}
	void TearDown() override {
		ends.clear();
		winsock::UseRealNetwork();
		win::UseRealClock();
	}

	PeerEnd &Add() {
		ends.push_back( std::make_unique<PeerEnd>() );
		return *ends.back();
	}
	static std::string AddressOf( int i ) { return "10.0.0." + std::to_string( i + 1 ); }

	// Advances the clock in steps (5 ms by default), pumping every open peer after each.
	void Run( uint32_t ms, uint32_t step = 5 ) {
		for ( uint32_t t = 0; t < ms; t += step ) {
			win::AdvanceVirtualClock( static_cast<int64_t>( step ) * 1000000 );
			for ( auto &e : ends ) {
				winsock::SetCurrentVirtualHost( e->host );
				e->peer.Pump( true );
			}
		}
	}

	// A host on h0 and n joiners on h1..hn, joined one after the other.
	void Session( uint32_t n ) {
		PeerEnd &h = Add();
		ASSERT_TRUE( h.Open( hosts[0] ) );
		ASSERT_TRUE( h.Host() );
		for ( uint32_t i = 1; i <= n; i++ ) {
			PeerEnd &j = Add();
			ASSERT_TRUE( j.Open( hosts[i] ) );
			ASSERT_TRUE( j.Join( "10.0.0.1" ) );
			Run( 300 );
			ASSERT_EQ( j.peer.GetState(), NPS_IN_SESSION ) << "joiner " << i;
		}
		Run( 100 );
	}

	// Every in-session peer sends its turn and collects until each has collected `turns` more turns.
	void PlayTurns( uint32_t turns, uint32_t salt = 0 ) {
		std::vector<uint32_t> target;
		for ( auto &e : ends ) {
			target.push_back( NextNetTurnAfter( e->peer.GetTurn(), turns ) );
		}
		for ( int guard = 0; guard < 20000; guard++ ) {
			bool done = true;
			for ( size_t k = 0; k < ends.size(); k++ ) {
				PeerEnd &e = *ends[k];
				if ( e.peer.GetState() != NPS_IN_SESSION ) {
					continue;
				}
				if ( e.peer.GetTurn() != target[k] ) {
					done = false;
				}
				Step( e, salt, target[k] );
			}
			if ( done ) {
				return;
			}
			Run( 5 );
		}
		FAIL() << "the turns did not complete";
	}
	static uint32_t NextNetTurnAfter( uint32_t t, uint32_t n ) {
		for ( uint32_t i = 0; i < n; i++ ) {
			t = NextNetTurn( t );
		}
		return t;
	}
	// Sends the peer's next turn when it is the turn it waits for, then collects what it can.
	void Step( PeerEnd &e, uint32_t salt, uint32_t stop ) {
		if ( e.peer.GetTurn() == stop ) {
			return;
		}
		if ( NextNetTurn( e.peer.GetSendTurn() ) == e.peer.GetTurn() ) {
			const std::string m = "turn " + std::to_string( e.peer.GetTurn() ) + " from " +
								  std::to_string( e.peer.GetLocalPlayer() ) + " salt " + std::to_string( salt );
			Q_BufferChain chain;
			chain.PushPiece( m.data(), static_cast<uint32_t>( m.size() ) );
			e.peer.SendToAll( chain );
		}
		Q_PacketHandle packets[Q_NetPeer::MAX_PLAYERS];
		const uint32_t t = e.peer.GetTurn();
		if ( e.peer.CollectTurn( Q_NetPeer::MAX_PLAYERS, packets ) ) {
			std::string line = std::to_string( t ) + ":";
			for ( uint32_t i = 0; i < Q_NetPeer::MAX_PLAYERS; i++ ) {
				if ( packets[i] != nullptr ) {
					char buffer[512];
					line += "[" + std::to_string( i ) + "]" +
							std::string( buffer, e.pool.CopyOut( packets[i], buffer, sizeof( buffer ) ) );
				}
			}
			logs[&e].push_back( line );
		}
	}

	int													hosts[9] = {};
	std::vector<std::unique_ptr<PeerEnd>>				ends;
	std::map<const PeerEnd *, std::vector<std::string>> logs;
};

} // namespace

#endif
