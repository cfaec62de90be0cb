/*
 * Runs whole sessions of peers inside one process, over a virtual network and a virtual clock, and
 * checks that they all see the same players and the same turns. A typical test opens peers on
 * separate virtual hosts, lets one host and the others join, advances time with Run and plays
 * turns with PlayTurns. The results are read from the events each PeerEnd recorded and from logs,
 * which holds one line of text per collected turn and peer; equal logs mean that the peers stayed
 * in step. Socket calls act for the current virtual host, so tests that call a peer directly often
 * select its host first. The first tests need no session and check buffer chains, turn arithmetic,
 * settings and message sizes.
 */
#include "net/Q_NetPeer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/net/VirtualNetwork.h"
#include "platform/win/Clock.h"
#include "tests/net/PeerFixture.h"
#include "tools/SessionMessages.h"

namespace {

// Returns the n bytes unchanged as a string, not as hex digits. The length is passed on, so zero
// bytes do not end the string early.
std::string Hex( const uint8_t *b, uint32_t n ) {
	return std::string( reinterpret_cast<const char *>( b ), n );
}

// ---------------------------------------------------------------------------------------------------------------
// Chains, settings, layouts

TEST( BufferChain, PushedHeaderGoesFirstAndPopRestoresTheChain ) {
	const uint8_t body[] = { 1, 2, 3 };
	const uint8_t header = 24;
	Q_BufferChain chain;
	ASSERT_TRUE( chain.PushPiece( body, sizeof( body ) ) );
	ASSERT_TRUE( chain.PushPiece( &header, 1 ) );
	EXPECT_EQ( chain.GetLength(), 4u );
	uint8_t out[4] = {};
	chain.CopyTo( out );
	EXPECT_EQ( std::vector<uint8_t>( out, out + 4 ), ( std::vector<uint8_t>{ 24, 1, 2, 3 } ) );
	// Takes away the piece pushed last, which is the one at the front. The body behind it is
	// untouched and can be sent again with another header.
	chain.PopPiece();
	EXPECT_EQ( chain.GetLength(), 3u );
	EXPECT_EQ( chain.GetPieceCount(), 1u );
	uint8_t again[3] = {};
	chain.CopyTo( again );
	EXPECT_EQ( std::vector<uint8_t>( again, again + 3 ), ( std::vector<uint8_t>{ 1, 2, 3 } ) );
}

TEST( NetTurns, DistanceCountsTheStepsToTheNewerTurnAcrossTheWrap ) {
	// From every start near the wrap, k steps of NextNetTurn are a distance of k and come after the start.
	for ( uint32_t g = 0xFFFFFFF8u; g != 2u; g = NextNetTurn( g ) ) {
		// f walks ahead of g one step at a time, so k is the expected distance by construction and
		// needs no formula of its own in the test.
		uint32_t f = g;
		for ( uint32_t k = 0; k < 8; k++, f = NextNetTurn( f ) ) {
			EXPECT_EQ( NetTurnDistance( g, f ), k ) << std::hex << g << " -> " << f;
			EXPECT_EQ( IsNetTurnAfter( f, g ), k != 0 ) << std::hex << g << " -> " << f;
		}
	}
	// The value 0xFFFFFFFF is skipped when turns wrap: from 0xFFFFFFFD the steps are 0xFFFFFFFE,
	// 0, 1, which makes 3. The circle therefore has 0xFFFFFFFF turns, and a turn counts as after
	// another when it is less than half the circle ahead. The last row, 0x7FFFFFFF steps ahead, is
	// the largest such distance.
	const struct {
		uint32_t g, f, distance;
		bool	 after;
	} cases[] = {
		{ 0xFFFFFFFEu, 0u, 1u, true },
		{ 0xFFFFFFFDu, 1u, 3u, true },
		{ 0u, 0xFFFFFFFEu, 0xFFFFFFFEu, false }, // the turn before 0 is the farthest one ahead
		{ 1u, 0u, 0xFFFFFFFEu, false },
		{ 0x7FFFFFFFu, 0xFFFFFFFEu, 0x7FFFFFFFu, true },
	};
	for ( const auto &c : cases ) {
		EXPECT_EQ( NetTurnDistance( c.g, c.f ), c.distance ) << std::hex << c.g << " -> " << c.f;
		EXPECT_EQ( IsNetTurnAfter( c.f, c.g ), c.after ) << std::hex << c.g << " -> " << c.f;
	}
}

TEST( NetPeerSettings, EveryAcceptedMessageMustFitTheTransport ) {
	Q_PacketPool pool;
	// Each row changes a fresh copy of the game's settings. The limits meet at 409 bytes: an
	// enumeration reply has 21 bytes before its name, so a name of 388 fills 409 exactly and one
	// of 389 would need 410. A relayed turn also fits in 409 but not in 408.
	struct Case {
		const char *name;
		void ( *change )( Q_NetPeerSettings & );
		bool valid;
	} cases[] = {
		{ "game", []( Q_NetPeerSettings & ) {}, true },
		{ "maxima made equal to the larger", []( Q_NetPeerSettings &s ) { s.maxUserMessage = 100; }, true },
		{ "no pool", []( Q_NetPeerSettings &s ) { s.pool = nullptr; }, false },
		{ "no players", []( Q_NetPeerSettings &s ) { s.maxPlayers = 0; }, false },
		{ "more players than the arrays", []( Q_NetPeerSettings &s ) { s.maxPlayers = 11; }, false },
		{ "no turn window", []( Q_NetPeerSettings &s ) { s.turnWindow = 0; }, false },
		{ "block above the maxima", []( Q_NetPeerSettings &s ) { s.maxPlayerData = 401; }, false },
		{ "relayed turn does not fit", []( Q_NetPeerSettings &s ) { s.transport.maxMessage = 408; }, false },
		{ "relayed turn just fits", []( Q_NetPeerSettings &s ) { s.transport.maxMessage = 409; s.maxSessionName = 388; },
		  true },
		{ "enumeration reply does not fit",
		  []( Q_NetPeerSettings &s ) { s.transport.maxMessage = 409; s.maxSessionName = 389; }, false },
		{ "the old defaults (256 everywhere)",
		  []( Q_NetPeerSettings &s ) {
			  s = Q_NetPeerSettings();
			  // Replacing the whole structure also drops the pool set before the change. A value
			  // that is merely not null keeps the row from failing for a missing pool; there is no
			  // pool at that address, so IsValid must not look into it.
			  s.pool = reinterpret_cast<Q_PacketPool *>( 1 );
		  },
		  false },
	};
	for ( const Case &c : cases ) {
		Q_NetPeerSettings s = GameSettings();
		// Must come before the change, or the row without a pool would get one back.
		s.pool = &pool;
		c.change( s );
		EXPECT_EQ( s.IsValid(), c.valid ) << c.name;
	}
}

TEST( SessionMessages, LayoutsOfTheBuilders ) {
	EXPECT_EQ( session::JoinDescription( {}, {} ).size(), 37u );
	EXPECT_EQ( session::PlayerList( {} ).size(), 5u );
	EXPECT_EQ( session::PlayerList( { { 1, {}, 0, 0 } } ).size(), 15u ); // no address block for other kinds
	// A player without an address adds 10 bytes to the 5 of an empty list, and the address adds
	// its own 7, so 5 + 10 + 7 = 22.
	EXPECT_EQ( session::PlayerList( { { 1, session::Bytes( 7 ), 0, 0 } } ).size(), 22u );
	EXPECT_EQ( session::ConnectivityReport( 0, 8, { 0 }, std::vector<uint32_t>( 8 ) ).size(), 45u );
	EXPECT_EQ( session::Welcome( 0 ).size(), 17u );
	EXPECT_EQ( session::EnumerationRequest( 2, 9001 ).size(), 10u );
	// These 21 bytes plus the name are what the settings test above measures against the
	// transport's limit.
	EXPECT_EQ( session::EnumerationReply( 2, 9001, 0, 0, {} ).size(), 21u );
}

// ---------------------------------------------------------------------------------------------------------------
// Lifecycle, events and user messages

TEST_F( NetPeerTest, HandlersBeforeOpenAreLostAndHostPostsItsEventsInOrder ) {
	PeerEnd &h = Add();
	int		 early = 0;
	// Registered while the peer is still closed. Open starts with no handlers, so the counter must
	// stay at 0 although events are posted later.
	h.peer.RegisterEventHandler(
		0, []( const Q_NetEvent &, void *u ) { ++*static_cast<int *>( u ); }, &early );
	ASSERT_TRUE( h.Open( hosts[0] ) );
	// One byte over the limit of 400. The refusal leaves the peer in the open state, which the
	// successful Host call right after it depends on.
	EXPECT_FALSE( h.peer.Host( Q_NetHostParams{ nullptr, 401 } ) ) << "name longer than its block";
	ASSERT_TRUE( h.Host() );
	EXPECT_FALSE( h.Host() ) << "only from Open";
	Run( 10 );
	EXPECT_EQ( early, 0 );
	// Sequence keeps only the listed types, in the order they arrived. Types 26 and 28 are in the
	// list but not in the result, because they are held back until a turn is collected.
	EXPECT_EQ( h.Sequence( { 0, 3, 5, 6, 7, 8, 26, 28 } ), ( std::vector<uint32_t>{ 0, 6, 7, 3, 8, 5 } ) )
		<< "turn-bound events wait for a collected turn";
	EXPECT_TRUE( h.peer.IsHost() );
	EXPECT_EQ( h.peer.GetPlayerCount(), 1u );
	EXPECT_EQ( h.peer.GetSendTurn(), NET_TURN_NONE );
	PlayTurns( 1 );
	EXPECT_EQ( h.Sequence( { 26, 28, 29 } ), ( std::vector<uint32_t>{ 26, 28, 29 } ) );
	ASSERT_EQ( logs[&h].size(), 1u );
	// A log line is the turn number, a colon, and for each player taking part its index in
	// brackets followed by its message.
	EXPECT_EQ( logs[&h][0], "0:[0]turn 0 from 0 salt 0" ) << "the host's first turn is 0";

	h.peer.Close();
	EXPECT_EQ( h.peer.GetState(), NPS_CLOSED );
	// Close has to give back every packet the peer still held, or the pool would shrink with each
	// session. The same object can then be opened and can host again.
	EXPECT_EQ( h.pool.GetUsedCount(), 0u );
	ASSERT_TRUE( h.Open( hosts[0] ) );
	ASSERT_TRUE( h.Host() );
}

TEST_F( NetPeerTest, SendToKindsAndRefusals ) {
	Session( 1 );
	PeerEnd		 &h = *ends[0];
	PeerEnd		 &j = *ends[1];
	const uint8_t m[] = { 'h', 'i' };
	// Of the sends in this test two are accepted. This one reaches both players and the one of
	// kind 7 reaches player 1, so the host later finds one message and the joiner two.
	EXPECT_TRUE( h.peer.SendBufferTo( m, 2, 0, 0 ) ); // all, the local player included
	EXPECT_FALSE( h.peer.SendBufferTo( m, 2, 3, 5 ) ) << "not admitted";
	EXPECT_FALSE( h.peer.SendBufferTo( m, 2, 3, 12 ) ) << "index out of range";
	EXPECT_FALSE( h.peer.SendBufferTo( m, 2, 8, 0 ) ) << "no kind 8";
	const std::string big( 401, 'x' );
	EXPECT_FALSE( h.peer.SendBufferTo( big.data(), 401, 0, 0 ) ) << "over the user maximum: refused whole";
	EXPECT_TRUE( h.peer.SendBufferTo( m, 2, 7, 1 ) ); // unreliable to player 1
	Run( 100 );
	int32_t		   sender = -1;
	Q_PacketHandle p = h.peer.ReceiveMessage( &sender );
	ASSERT_NE( p, nullptr );
	EXPECT_EQ( sender, 0 );
	// The caller owns a packet returned by ReceiveMessage and has to free it in the pool of the
	// same peer.
	h.pool.Free( p );
	// The queue is empty after one message, so none of the refused sends left a message behind for
	// the local player.
	EXPECT_EQ( h.peer.ReceiveMessage( &sender ), nullptr );
	for ( int k = 0; k < 2; k++ ) {
		p = j.peer.ReceiveMessage( &sender );
		ASSERT_NE( p, nullptr );
		char b[8];
		// CopyOut returns the number of bytes it copied, here 2, so the unused rest of b is not
		// compared.
		EXPECT_EQ( Hex( reinterpret_cast<uint8_t *>( b ), j.pool.CopyOut( p, b, 8 ) ), "hi" );
		EXPECT_EQ( sender, 0 );
		j.pool.Free( p );
	}
	EXPECT_EQ( j.Of( 9 ).size(), 2u );
}

// ---------------------------------------------------------------------------------------------------------------
// Joining

TEST_F( NetPeerTest, JoinersTakeTheLowestFreeIndexAndAreActivatedAtTheirJoinTurn ) {
	Session( 2 );
	PeerEnd &h = *ends[0];
	EXPECT_EQ( ends[1]->peer.GetLocalPlayer(), 1 );
	EXPECT_EQ( ends[2]->peer.GetLocalPlayer(), 2 );
	EXPECT_EQ( ends[1]->peer.GetHostPlayer(), 0 );
	for ( auto &e : ends ) {
		EXPECT_EQ( e->peer.GetPlayerCount(), 3u );
		// A joiner gets one event of type 1 for its own join; the host, which never joined, gets
		// none.
		EXPECT_EQ( e->Of( 1 ).size(), e.get() == &h ? 0u : 1u );
	}
	// Before any turn was sent: the second joiner's turn is the first one.
	EXPECT_EQ( ends[2]->peer.GetTurn(), 0u );
	PlayTurns( 3 );
	EXPECT_EQ( logs[ends[0].get()], logs[ends[1].get()] );
	EXPECT_EQ( logs[ends[0].get()], logs[ends[2].get()] );

	// Player 1 leaves; the next joiner gets index 1 again, at a turn after everyone's sent turns.
	ends[1]->peer.Leave( nullptr, nullptr );
	// Plays past the turn at which player 1 goes. Until that turn has been collected its index is
	// still taken, and the next joiner could not get it.
	PlayTurns( 2 );
	Run( 500 );
	EXPECT_EQ( ends[1]->peer.GetState(), NPS_CLOSED ) << "its graceful closes finished and its transport is down";
	EXPECT_EQ( h.peer.GetPlayerCount(), 2u );
	PeerEnd &k = Add();
	ASSERT_TRUE( k.Open( hosts[3] ) );
	ASSERT_TRUE( k.Join( "10.0.0.1" ) );
	Run( 300 );
	ASSERT_EQ( k.peer.GetState(), NPS_IN_SESSION );
	EXPECT_EQ( k.peer.GetLocalPlayer(), 1 );
	// Read before another turn is played, so this is the first turn the new player takes part in.
	// It lies just after the last turn sent, because a turn already sent was sent without it and
	// could never be completed with it.
	const uint32_t j = k.peer.GetTurn();
	EXPECT_EQ( j, NextNetTurn( h.peer.GetSendTurn() ) ) << "the largest of the sent turns";
	EXPECT_EQ( h.peer.GetJoinTurn( 1 ), j );
	EXPECT_EQ( ends[2]->peer.GetJoinTurn( 1 ), j );
	PlayTurns( 3, 1 );
	const std::vector<std::string> &late = logs[&k];
	ASSERT_EQ( late.size(), 3u );
	// The text before the colon is the turn number, so the late joiner's log begins at its join
	// turn and not at 0.
	EXPECT_EQ( late[0].substr( 0, late[0].find( ':' ) ), std::to_string( j ) );
	EXPECT_NE( late[0].find( "[1]turn " + std::to_string( j ) + " from 1" ), std::string::npos )
		<< "its own first message is numbered j";
	const std::vector<std::string> &hostLog = logs[&h];
	// The host has collected turns since the start of the session, so only its last three lines
	// can match the joiner's whole log.
	EXPECT_EQ( std::vector<std::string>( hostLog.end() - 3, hostLog.end() ), late );
}

// Two joiners the host hears from in the same moment: the second is admitted only after the first is in, so every
// peer ends with every other in its session and the turns agree.
TEST_F( NetPeerTest, JoinersArrivingTogetherAllKnowEachOther ) {
	Session( 1 );
	PeerEnd &a = Add();
	PeerEnd &b = Add();
	ASSERT_TRUE( a.Open( hosts[2] ) );
	ASSERT_TRUE( b.Open( hosts[3] ) );
	ASSERT_TRUE( a.Join( "10.0.0.1" ) );
	ASSERT_TRUE( b.Join( "10.0.0.1" ) );
	Run( 1000 );
	for ( auto &e : ends ) {
		ASSERT_EQ( e->peer.GetState(), NPS_IN_SESSION );
		EXPECT_EQ( e->peer.GetPlayerCount(), 4u ) << "peer " << e->peer.GetLocalPlayer();
		// Index by index, because a count of 4 alone would not show which player is missing. A
		// player may still be connecting or not yet active, since no turn has been collected that
		// would start it.
		for ( int32_t k = 0; k < 4; k++ ) {
			const int32_t s = e->peer.GetPlayerState( k );
			EXPECT_TRUE( s >= NPL_CONNECTING && s <= NPL_ACTIVE )
				<< "peer " << e->peer.GetLocalPlayer() << " sees player " << k << " in state " << s;
		}
	}
	PlayTurns( 4 );
	for ( size_t k = 1; k < ends.size(); k++ ) {
		const std::vector<std::string> &h = logs[ends[0].get()], &o = logs[ends[k].get()];
		ASSERT_GE( h.size(), 4u );
		ASSERT_GE( o.size(), 4u );
		EXPECT_EQ( std::vector<std::string>( h.end() - 4, h.end() ), std::vector<std::string>( o.end() - 4, o.end() ) )
			<< "peer " << k;
	}
}

// The host admits one joiner at a time, so a joiner may wait long behind another before its admission: its time-out
// counts from the admission. One admitted just before its first minute is over still joins (it must still connect
// to the player already there, which takes longer than the few milliseconds left); one never admitted leaves after
// the minute.
TEST_F( NetPeerTest, AJoinersTimeOutCountsFromItsAdmission ) {
	Session( 1 );
	PeerEnd &host = *ends[0];
	// The host now only reports join requests, and the test decides when one of them is admitted.
	host.autoAccept = false;
	// Session has already caused a join request of its own. Its events are counted here and cut
	// off below, so that requests holds just the two new ones.
	const size_t earlier = host.Of( 16 ).size();
	PeerEnd		&a = Add();
	PeerEnd		&b = Add();
	ASSERT_TRUE( a.Open( hosts[2] ) );
	ASSERT_TRUE( b.Open( hosts[3] ) );
	winsock::SetCurrentVirtualHost( a.host );
	ASSERT_TRUE( a.Join( "10.0.0.1" ) );
	winsock::SetCurrentVirtualHost( b.host );
	ASSERT_TRUE( b.Join( "10.0.0.1" ) );
	// Stops 10 ms before an unadmitted joiner would give up, so both must still be joining.
	Run( Q_NetPeer::JOIN_TIMEOUT - 10 );
	std::vector<Q_NetEvent> requests = host.Of( 16 );
	requests.erase( requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>( earlier ) );
	ASSERT_EQ( requests.size(), 2u );
	ASSERT_EQ( a.peer.GetState(), NPS_JOINING );
	ASSERT_EQ( b.peer.GetState(), NPS_JOINING );
	winsock::SetCurrentVirtualHost( host.host );
	// Either joiner may have been heard first, so the test admits the first request and works out
	// afterwards whether it was a or b. The following 3000 ms run well past the end of the first
	// time-out, which the other joiner does not survive.
	host.peer.AcceptJoin( requests[0].a );
	Run( 3000 );
	const bool	   aJoined = a.peer.GetState() == NPS_IN_SESSION;
	const PeerEnd &joined = aJoined ? a : b, &left = aJoined ? b : a;
	EXPECT_EQ( joined.peer.GetState(), NPS_IN_SESSION ) << "the admitted joiner";
	EXPECT_EQ( joined.peer.GetLocalPlayer(), requests[0].a );
	EXPECT_TRUE( joined.Of( 2 ).empty() ) << "no failed join";
	EXPECT_EQ( joined.peer.GetPlayerCount(), 3u );
	EXPECT_NE( left.peer.GetState(), NPS_JOINING );
	EXPECT_NE( left.peer.GetState(), NPS_IN_SESSION );
	EXPECT_EQ( left.Of( 2 ).size(), 1u ) << "the joiner never admitted";
}

TEST_F( NetPeerTest, JoinDescriptionMismatchesAndRefusalsCarryTheirReason ) {
	PeerEnd &h = Add();
	ASSERT_TRUE( h.Open( hosts[0] ) );
	ASSERT_TRUE( h.Host() );
	// The first three rows send the right password, so their refusal can come only from the
	// setting they change. The last row changes nothing and fails on its password alone.
	h.password = "secret";
	struct Case {
		const char *name;
		void ( *change )( Q_NetPeerSettings & );
		const char *request;
		int32_t		reason;
	} cases[] = {
		{ "version", []( Q_NetPeerSettings &s ) { s.version = 9002; }, "secret", NDR_VERSION },
		{ "maximum players", []( Q_NetPeerSettings &s ) { s.maxPlayers = 4; }, "secret", NDR_SETTINGS },
		{ "application", []( Q_NetPeerSettings &s ) { s.applicationId = 3; }, "secret", NDR_SETTINGS },
		{ "wrong password", []( Q_NetPeerSettings & ) {}, "guess", NDR_REFUSED },
	};
	int i = 1;
	for ( const Case &c : cases ) {
		PeerEnd			 &j = Add();
		Q_NetPeerSettings s = GameSettings();
		c.change( s );
		// Each case uses its own virtual host, because the joiner of the case before is still in
		// ends.
		ASSERT_TRUE( j.Open( hosts[i++], s ) );
		ASSERT_TRUE( j.Join( "10.0.0.1", c.request ) );
		Run( 300 );
		ASSERT_EQ( j.Of( 2 ).size(), 1u ) << c.name;
		EXPECT_EQ( j.Of( 2 )[0].a, -1 );
		EXPECT_EQ( j.Of( 2 )[0].c, c.reason ) << c.name;
		// The reason arrives first and the transport closes gracefully after it, so the closed
		// state needs some more time.
		Run( 300 );
		EXPECT_EQ( j.peer.GetState(), NPS_CLOSED ) << c.name;
		EXPECT_EQ( h.peer.GetPlayerCount(), 1u ) << c.name;
	}
	// Type 3 reports an admission. The single one is the host's own, from before the cases ran.
	EXPECT_TRUE( h.Of( 3 ).size() == 1u ) << "nobody but the host was admitted";
}

TEST_F( NetPeerTest, AJoinerTheHostTurnsAwayLearnsTheReasonCode ) {
	PeerEnd &h = Add();
	ASSERT_TRUE( h.Open( hosts[0] ) );
	ASSERT_TRUE( h.Host() );
	// Without this the host would admit the joiner at once, and there would be no pending request
	// to act on.
	h.autoAccept = false;
	struct Case {
		const char *name;
		void ( *change )( Q_NetPeerSettings & );
		// Run on the host once the joiner's request is pending, then undone; null when it never gets that far.
		void ( *act )( Q_NetPeer &, int32_t );
		void ( *undo )( Q_NetPeer &, int32_t );
		uint32_t reason;
	} cases[] = {
		{ "its slot is disabled while it is pending", []( Q_NetPeerSettings & ) {},
		  []( Q_NetPeer &p, int32_t i ) { p.DisableSlot( i ); }, []( Q_NetPeer &p, int32_t i ) { p.EnableSlot( i ); },
		  NDR_SLOT_CLOSED },
		{ "the host stops accepting while it is pending", []( Q_NetPeerSettings & ) {},
		  []( Q_NetPeer &p, int32_t ) { p.SetAcceptingPlayers( false ); },
		  []( Q_NetPeer &p, int32_t ) { p.SetAcceptingPlayers( true ); }, NDR_SLOT_CLOSED },
		{ "its connection carries less than a user message",
		  []( Q_NetPeerSettings &s ) {
			  // All maxima go down together with the transport's limit so that the settings stay
			  // valid: an enumeration reply needs at most 21 + 256 = 277 of the 300 bytes. The
			  // host's user messages may have 400 bytes, more than this connection can carry.
			  s.maxUserMessage = s.maxTurnMessage = s.maxSessionName = s.maxSessionData = s.maxPlayerData = 256;
			  s.transport.maxMessage = 300;
		  },
		  nullptr, nullptr, NDR_MESSAGE_LIMIT },
	};
	int at = 1;
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		PeerEnd			 &j = Add();
		Q_NetPeerSettings s = GameSettings();
		c.change( s );
		ASSERT_TRUE( j.Open( hosts[at++], s ) );
		// The host is shared by all cases, so older requests have to go before the single new one
		// can be counted.
		h.events.clear();
		ASSERT_TRUE( j.Join( "10.0.0.1" ) );
		Run( 300 );
		int32_t index = -1;
		if ( c.act != nullptr ) {
			ASSERT_EQ( h.Of( 16 ).size(), 1u );
			index = h.Of( 16 )[0].a;
			EXPECT_EQ( h.peer.GetPlayerState( index ), NPL_PENDING );
			c.act( h.peer, index );
			Run( 300 );
		}
		ASSERT_EQ( j.Of( 2 ).size(), 1u );
		EXPECT_EQ( j.Of( 2 )[0].c, static_cast<int32_t>( c.reason ) );
		Run( 300 );
		EXPECT_EQ( j.peer.GetState(), NPS_CLOSED );
		EXPECT_EQ( h.peer.GetPlayerCount(), 1u );
		if ( c.undo != nullptr ) {
			// Opens the slot or the session again; otherwise the next case would be turned away
			// for this one's reason.
			c.undo( h.peer, index );
		}
	}
}

TEST_F( NetPeerTest, DisablingAPlayingSlotDropsItsPlayerAndKeepsTheSlotClosed ) {
	Session( 2 );
	PeerEnd &h = *ends[0];
	h.peer.DisableSlot( 1 );
	EXPECT_TRUE( h.peer.IsSlotDisabled( 1 ) );
	// The slot is free at once, without waiting for a turn. No turn has been sent yet in this
	// session.
	EXPECT_EQ( h.peer.GetPlayerState( 1 ), NPL_FREE );
	Run( 300 );
	// Type 2 reports a failed join, and this player had already joined, so being dropped must not
	// look like one to it.
	EXPECT_EQ( ends[1]->Of( 2 ).size(), 0u );
	EXPECT_EQ( h.peer.GetPlayerCount(), 2u );
	// A new joiner skips the disabled slot.
	PeerEnd &k = Add();
	ASSERT_TRUE( k.Open( hosts[3] ) );
	ASSERT_TRUE( k.Join( "10.0.0.1" ) );
	Run( 300 );
	// Index 0 is the host, 1 is disabled and 2 is taken, which leaves 3 as the lowest one open.
	EXPECT_EQ( k.peer.GetLocalPlayer(), 3 );
	h.peer.EnableSlot( 1 );
	EXPECT_FALSE( h.peer.IsSlotDisabled( 1 ) );
}

TEST_F( NetPeerTest, WhenTheHostLeavesTheLowestIndexHostsEverywhereAtTheSameTurn ) {
	Session( 2 );
	PlayTurns( 2 );
	ends[0]->peer.Leave( nullptr, nullptr );
	Run( 200 );
	for ( size_t k = 1; k < 3; k++ ) {
		// Drops what came in before the leave turn, so that the single events counted below belong
		// to the change of host itself.
		ends[k]->events.clear();
	}
	PlayTurns( 2, 7 ); // the leave turn comes and goes
	for ( size_t k = 1; k < 3; k++ ) {
		PeerEnd &e = *ends[k];
		EXPECT_EQ( e.peer.GetHostPlayer(), 1 ) << k;
		ASSERT_EQ( e.Of( 5 ).size(), 1u ) << k;
		ASSERT_EQ( e.Of( 28 ).size(), 1u ) << k; // delivered with the collected leave turn
		EXPECT_EQ( e.Of( 5 )[0].a, 1 );
		EXPECT_EQ( e.Of( 28 )[0].a, 1 );
		EXPECT_EQ( e.peer.GetPlayerCount(), 2u );
	}
	EXPECT_EQ( logs[ends[1].get()], logs[ends[2].get()] );
	EXPECT_TRUE( ends[1]->peer.IsHost() );
}

// ---------------------------------------------------------------------------------------------------------------
// Turn exchange

TEST_F( NetPeerTest, AMissingMessageBlocksAndTurnBoundEventsWaitForTheCollect ) {
	Session( 1 );
	PeerEnd		 &h = *ends[0];
	PeerEnd		 &j = *ends[1];
	const uint8_t m[] = { 1 };
	Q_BufferChain chain;
	chain.PushPiece( m, 1 );
	h.events.clear();
	ASSERT_TRUE( h.peer.SendToAll( chain ) );
	Run( 100 );
	Q_PacketHandle packets[Q_NetPeer::MAX_PLAYERS];
	// Turn 0 needs the messages of both players and only the host's own is there. A refused
	// collect must hand out no packet, not even the one that has arrived.
	EXPECT_FALSE( h.peer.CollectTurn( Q_NetPeer::MAX_PLAYERS, packets ) ) << "player 1's turn 0 is missing";
	EXPECT_FALSE( h.peer.IsTurnComplete( 0 ) );
	for ( const Q_PacketHandle p : packets ) {
		EXPECT_EQ( p, nullptr );
	}
	ASSERT_TRUE( j.peer.SendToAll( chain ) );
	Run( 100 );
	EXPECT_TRUE( h.Sequence( { 26, 27, 28, 29 } ).empty() ) << "held until a collect";
	EXPECT_EQ( h.Of( 11 ).size(), 1u ) << "turn 0 became complete";
	ASSERT_TRUE( h.peer.CollectTurn( Q_NetPeer::MAX_PLAYERS, packets ) );
	// The array is indexed by player. A null entry in a collected turn means that the player does
	// not take part in it, not that its message is late.
	EXPECT_NE( packets[0], nullptr );
	EXPECT_NE( packets[1], nullptr );
	EXPECT_EQ( packets[2], nullptr ) << "not taking part";
	// The admissions of the session's start, then the collect and player 1 starting at turn 0.
	EXPECT_EQ( h.Sequence( { 26, 29 } ), ( std::vector<uint32_t>{ 26, 26, 29, 26 } ) );
	EXPECT_EQ( h.Of( 29 )[0].a, 0 );
	EXPECT_EQ( h.Of( 26 ).back().a, 1 );

	// While turns are inactive both halves of the exchange are refused, the collect and the send.
	h.peer.SetTurnsActive( false );
	EXPECT_FALSE( h.peer.CollectTurn( Q_NetPeer::MAX_PLAYERS, packets ) );
	EXPECT_FALSE( h.peer.SendToAll( chain ) );
	h.peer.SetTurnsActive( true );
}

TEST_F( NetPeerTest, ALeavingPlayerTakesPartUpToItsLastSentTurn ) {
	Session( 2 );
	PlayTurns( 2 );
	PeerEnd		 &l = *ends[2];
	// Player 2 sends turn 2 and leaves: it takes part in turn 2, not in turn 3.
	const uint8_t m[] = { 9 };
	Q_BufferChain chain;
	chain.PushPiece( m, 1 );
	ASSERT_TRUE( l.peer.SendToAll( chain ) );
	l.peer.Leave( nullptr, nullptr );
	Run( 300 );
	// The player has gone from the network, but its turn 2 has not been collected yet. It
	// therefore stays in the leaving state and keeps its slot until the peers get past that turn.
	EXPECT_EQ( ends[0]->peer.GetPlayerState( 2 ), NPL_LEAVING );
	EXPECT_EQ( ends[1]->peer.GetPlayerState( 2 ), NPL_LEAVING );
	// Keeps PlayTurns from playing for the player that left. l refers to the removed entry and
	// must not be used from here on.
	ends.pop_back();
	PlayTurns( 2, 3 );
	for ( size_t k = 0; k < 2; k++ ) {
		const std::vector<std::string> &log = logs[ends[k].get()];
		ASSERT_EQ( log.size(), 4u );
		EXPECT_NE( log[2].find( "[2]" ), std::string::npos ) << k;
		EXPECT_EQ( log[3].find( "[2]" ), std::string::npos ) << k;
		EXPECT_EQ( ends[k]->peer.GetPlayerState( 2 ), NPL_FREE );
		EXPECT_EQ( ends[k]->peer.GetPlayerCount(), 2u );
	}
	EXPECT_EQ( logs[ends[0].get()], logs[ends[1].get()] );
}

// The events 26 to 28 posted by the collect of turn t, as (type, player).
std::vector<std::pair<uint32_t, int32_t>> OfCollect( const PeerEnd &e, uint32_t t ) {
	std::vector<std::pair<uint32_t, int32_t>> out;
	bool									  in = false;
	for ( const Q_NetEvent &ev : e.events ) {
		// The event of type 29 comes before the ones its collect releases, so it switches the
		// copying on for turn t and off again at the next collect. In the order 26, 26, 29 (turn
		// 0), 26 only the last event belongs to turn 0.
		if ( ev.type == 29 ) {
			in = static_cast<uint32_t>( ev.a ) == t;
		} else if ( in && ev.type >= 26 && ev.type <= 28 ) {
			out.emplace_back( ev.type, ev.a );
		}
	}
	return out;
}

TEST_F( NetPeerTest, JoinsAndDeparturesOfATurnComeInPlayerIndexOrder ) {
	// Player 3 joins before player 2 (slot 2 is closed meanwhile): every machine binds 3 before 2.
	Session( 1 );
	PeerEnd &h = *ends[0];
	PeerEnd &p = *ends[1];
	// With slot 2 closed the first joiner gets 3, and once it is open again the second gets 2. The
	// order of arrival is then the reverse of the index order, which is what tells the two apart
	// below.
	h.peer.DisableSlot( 2 );
	PeerEnd &a = Add();
	ASSERT_TRUE( a.Open( hosts[2] ) );
	ASSERT_TRUE( a.Join( "10.0.0.1" ) );
	Run( 300 );
	ASSERT_EQ( a.peer.GetLocalPlayer(), 3 );
	h.peer.EnableSlot( 2 );
	PeerEnd &b = Add();
	ASSERT_TRUE( b.Open( hosts[3] ) );
	ASSERT_TRUE( b.Join( "10.0.0.1" ) );
	Run( 300 );
	ASSERT_EQ( b.peer.GetLocalPlayer(), 2 );
	Run( 100 );
	typedef std::vector<std::pair<uint32_t, int32_t>> events_t;
	PlayTurns( 3 ); // everyone starts at turn 0
	// A peer gets no event of type 26 for itself in its first turn, unlike the others, so the list
	// of player 1 is one entry shorter than the host's.
	EXPECT_EQ( OfCollect( h, 0 ), ( events_t{ { 26, 1 }, { 26, 2 }, { 26, 3 } } ) );
	EXPECT_EQ( OfCollect( p, 0 ), ( events_t{ { 26, 2 }, { 26, 3 } } ) );

	// Both send their last turn 2 and leave: both go at turn 3.
	a.peer.Leave( nullptr, nullptr );
	b.peer.Leave( nullptr, nullptr );
	Run( 300 );
	// Leaves only h and p for PlayTurns. a and b refer to removed entries from here on.
	ends.resize( 2 );
	h.events.clear();
	p.events.clear();
	PlayTurns( 2, 1 );
	for ( PeerEnd *e : { &h, &p } ) {
		EXPECT_EQ( OfCollect( *e, 3 ), ( events_t{ { 27, 2 }, { 27, 3 } } ) ) << e->peer.GetLocalPlayer();
		EXPECT_EQ( e->peer.GetPlayerCount(), 2u );
	}
	EXPECT_EQ( logs[&h], logs[&p] );
}

TEST_F( NetPeerTest, AFullTargetMakesSendToAllSendToNobody ) {
	Session( 2 );
	PeerEnd &h = *ends[0];
	// Cut player 2 off and fill its connection with reliable user messages.
	winsock::AddVirtualPartition( winsock::inet_addr( "10.0.0.1" ), winsock::inet_addr( "10.0.0.3" ), 0,
								  win::GetTickCount() * 1000000ll + 3000000000ll );
	const uint8_t m[300] = {};
	int			  sent = 0;
	// Sends until the connection refuses a message because nothing is acknowledged any more. The
	// count keeps the loop from running forever should it never refuse.
	while ( h.peer.SendBufferTo( m, sizeof( m ), 3, 2 ) && sent < 10000 ) {
		sent++;
	}
	ASSERT_LT( sent, 10000 );
	const uint8_t t[] = { 5 };
	Q_BufferChain chain;
	chain.PushPiece( t, 1 );
	// A turn goes to all or to none. Had player 1 received turn 0 and player 2 not, a second
	// attempt would send player 1 the same turn twice.
	EXPECT_FALSE( h.peer.SendToAll( chain ) );
	EXPECT_EQ( h.peer.GetSendTurn(), NET_TURN_NONE ) << "the send turn did not move";
	Run( 300 );
	EXPECT_EQ( ends[1]->peer.GetLastTurnFrom( 0 ), NET_TURN_NONE ) << "player 1 got nothing either";
	Run( 6000 ); // the partition heals and the window drains
	PlayTurns( 3 );
	EXPECT_EQ( logs[ends[0].get()], logs[ends[1].get()] );
	EXPECT_EQ( logs[ends[0].get()], logs[ends[2].get()] );
	// The refused send used up no turn number, so the first turn played after the partition is
	// still 0.
	EXPECT_EQ( logs[ends[0].get()][0].substr( 0, 2 ), "0:" );
}

// ---------------------------------------------------------------------------------------------------------------
// Bad input

TEST_F( NetPeerTest, HostileSessionMessagesAreFreedAndTurnsStillFlow ) {
	Session( 1 );
	PeerEnd					   &h = *ends[0];
	PeerEnd					   &j = *ends[1];
	// Taken before the bad messages are sent, as the mark that the pool is compared with at the
	// end.
	const uint32_t				used = h.pool.GetUsedCount();
	// The fixed seed gives the same messages in each run, so a failure can be repeated.
	std::mt19937				random( 3 );
	std::vector<session::Bytes> hostile = {
		session::PlayerList( {} ),
		session::Block( 9, { 0xFF, 0xFF, 0xFF, 0x7F } ), // a huge count
		session::TwoWords( 5, 1, 1 ),					 // admission with equal indices
		session::TwoWords( 10, 77, 0 ),
		session::TwoWords( 17, 0xFFFFFFFF, 3 ),
		session::TwoWords( 4, 3, 9 ),
		session::Block( 24, std::vector<uint8_t>( 401, 1 ) ),
		session::Block( 23, {} ),
		session::JoinDescription( {}, std::vector<uint8_t>( 401 ) ),
		session::Identity( 16, 1, 2, std::vector<uint8_t>( 401 ) ),
		session::OneWord( 19, 0 ),
		session::Block( 22, { 1, 2 } ),
		session::RelayedTurn( 1, 0, { 1 } ),
		session::ConnectivityReport( 0, 8, { 0 }, std::vector<uint32_t>( 8 ) ),
		{},
		{ 40 },
	};
	for ( int k = 0; k < 200; k++ ) {
		// Lengths run from 0 to 39 bytes. Empty messages and those starting with 19 are left out
		// here, and the send loop below skips them in the hand-written list as well.
		session::Bytes b( random() % 40 );
		for ( uint8_t &x : b ) {
			x = static_cast<uint8_t>( random() );
		}
		if ( !b.empty() && b[0] != 19 ) {
			hostile.push_back( b );
		}
	}
	// Straight onto the joiner's transport connection to the host, past the peer's builders.
	const uint32_t hostConnection = j.peer.GetPlayerConnection( 0 );
	ASSERT_NE( hostConnection, Q_ConnectionManager::INVALID_HANDLE );
	for ( const session::Bytes &b : hostile ) {
		if ( b.empty() || b[0] == 19 ) {
			continue;
		}
		// The transport must take every message, so what is tested is how the host's peer handles
		// it after delivery.
		ASSERT_TRUE( j.peer.GetTransport()->SendBytes( hostConnection, b.data(), static_cast<uint32_t>( b.size() ), true ) );
		Run( 5 );
	}
	Run( 300 );
	int32_t sender = -1;
	// Some random messages may pass as valid user messages and wait here. They are drained and
	// freed, so that the count at the end shows only packets held elsewhere.
	while ( const Q_PacketHandle p = h.peer.ReceiveMessage( &sender ) ) {
		h.pool.Free( p );
	}
	EXPECT_EQ( h.peer.GetPlayerCount(), 2u );
	PlayTurns( 3 );
	EXPECT_EQ( logs[&h], logs[&j] );
	EXPECT_LE( h.pool.GetUsedCount(), used + 8u ) << "no packet stays pinned";
}

// ---------------------------------------------------------------------------------------------------------------
// Lockstep under faults

struct LockstepCase {
	// The number of peers besides the host, so 7 means a session of eight.
	uint32_t joiners;
	uint32_t turns;
};

class LockstepTest : public NetPeerTest, public ::testing::WithParamInterface<LockstepCase> {};

TEST_P( LockstepTest, EveryPeerCollectsTheSameTurnsUnderFaults ) {
	const LockstepCase c = GetParam();
	// The session is set up before the faults are switched on, so they strike the turns and not
	// the joining.
	Session( c.joiners );
	winsock::VirtualFaults f;
	f.lossRate = 0.1f;
	f.duplicateRate = 0.1f;
	f.reorderRate = 0.2f;
	f.reorderDelayUs = 80000;
	f.baseDelayUs = 20000;
	f.receiveQueueLimit = 4096;
	winsock::SetVirtualFaults( f );
	const int64_t now = static_cast<int64_t>( win::GetTickCount() ) * 1000000ll;
	// Times are in nanoseconds. The host and player 1 are cut off from each other from 2 s to 7 s
	// after now, while their links to the other peers stay up.
	winsock::AddVirtualPartition( winsock::inet_addr( "10.0.0.1" ), winsock::inet_addr( "10.0.0.2" ),
								  now + 2000000000ll, now + 7000000000ll );
	std::mt19937		  random( 17 );
	std::vector<uint32_t> target;
	for ( auto &e : ends ) {
		// Each peer gets its own end turn, counted from where it stands now, so that each collects
		// exactly c.turns turns.
		target.push_back( NextNetTurnAfter( e->peer.GetTurn(), c.turns ) );
	}
	// The guard allows at most 200000 rounds of 5 ms, 1000 s of virtual time, so a session that is
	// stuck fails below instead of hanging.
	for ( int guard = 0; guard < 200000; guard++ ) {
		bool done = true;
		for ( size_t k = 0; k < ends.size(); k++ ) {
			PeerEnd &e = *ends[k];
			// A peer at its target has already sent its part of every turn that the others still
			// have to collect, so it can stop here.
			if ( e.peer.GetTurn() == target[k] ) {
				continue;
			}
			done = false;
			// True when the last turn sent is the one just before the turn to collect, so a peer
			// sends once per turn. If SendToAll refuses, the send turn does not move and the next
			// round tries again with new bytes.
			if ( NextNetTurn( e.peer.GetSendTurn() ) == e.peer.GetTurn() ) {
				// Random commands, full 256-byte command parts included.
				const uint32_t		 n = random() % 4 == 0 ? 256u : 1u + random() % 200u;
				std::vector<uint8_t> m( n );
				for ( uint8_t &x : m ) {
					x = static_cast<uint8_t>( random() );
				}
				Q_BufferChain chain;
				chain.PushPiece( m.data(), n );
				e.peer.SendToAll( chain );
			}
			Step( e, 0, target[k] );
		}
		if ( done ) {
			break;
		}
		Run( 5 );
	}
	for ( auto &e : ends ) {
		// The length is checked first: logs that stopped early at the same place would be equal
		// too.
		ASSERT_EQ( logs[e.get()].size(), c.turns );
		EXPECT_EQ( logs[e.get()], logs[ends[0].get()] );
	}
	for ( auto &e : ends ) {
		e->peer.Leave( nullptr, nullptr );
	}
	// Every graceful close finishes well inside the transport's 60 s limit for unanswered closes: acknowledged
	// data and a type 7 repeated for the resend interval at most, even when the answering type 8 is lost.
	Run( 5000 );
	for ( auto &e : ends ) {
		EXPECT_EQ( e->peer.GetState(), NPS_CLOSED );
		EXPECT_EQ( e->pool.GetUsedCount(), 0u ) << "the pool is whole after Leave";
	}
}

// Two peers and eight peers, 500 turns each.
INSTANTIATE_TEST_SUITE_P( Peers, LockstepTest, ::testing::Values( LockstepCase{ 1, 500 }, LockstepCase{ 7, 500 } ) );

// Eight peers paced as the game plays: three turns sent ahead, a turn taken when complete and at most every 100 ms.
// Losing, repeating and holding back datagrams (10 to 200 ms), the session still takes nearly every turn of 30 s;
// it took about a third of them while each resend's round trip fed the estimate.
// Eight peers start one session under 10 % loss from the first datagram, the seven joiners all at once, with the
// game session's transport times (a first round-trip estimate of 400 ms, a 12 s resend interval): every peer is in
// the session within 15 s on each seed. The host counts a joiner in once it admitted it and may admit the next while
// the first still waits for another player's welcome; that one dropped the next joiner's introduction, whose
// admission then waited for a confirmation that never came until it timed out, and the joiners queued behind it
// timed out too; so did a joiner that introduced itself to one whose own admission had not arrived yet (seed 3).
// Each lost handshake datagram also cost its connection the whole 12 s.
TEST_F( NetPeerTest, EightPeersJoiningTogetherUnderLossAllStart ) {
	for ( const uint32_t seed : { 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u } ) {
		// The peers of the seed before are removed while the network they ran on still exists; the
		// next line replaces it.
		ends.clear();
		winsock::UseVirtualNetwork( seed );
		for ( int i = 0; i < 8; i++ ) {
			hosts[i] = winsock::AddVirtualHost( ( "h" + std::to_string( i ) ).c_str(), winsock::inet_addr( AddressOf( i ).c_str() ) );
		}
		// Set before any peer opens, so the first handshake datagrams can be lost as well.
		winsock::VirtualFaults f;
		f.lossRate = 0.1f;
		f.baseDelayUs = 1000;
		f.receiveQueueLimit = 4096;
		winsock::SetVirtualFaults( f );
		Q_NetPeerSettings s = GameSettings();
		s.transport.connectTimeout = 60000;
		s.transport.resendInterval = 12000;
		s.transport.initialRoundTrip = 400;
		for ( int i = 0; i < 8; i++ ) {
			ASSERT_TRUE( Add().Open( hosts[i], s ) ) << seed;
		}
		winsock::SetCurrentVirtualHost( hosts[0] );
		ASSERT_TRUE( ends[0]->Host() );
		for ( int i = 1; i < 8; i++ ) {
			winsock::SetCurrentVirtualHost( hosts[i] );
			ASSERT_TRUE( ends[i]->Join( "10.0.0.1" ) ) << seed;
		}
		// The count is taken anew after each step, and ms is the virtual time passed when the loop
		// ends. The loop runs on to 60 s, beyond the 15 s demanded, so a slow start is reported
		// with its real time and can be told from one that never succeeds.
		uint32_t ms = 0, in = 0;
		for ( ; ms < 60000 && in < 8; ms += 5 ) {
			Run( 5 );
			in = 0;
			for ( auto &e : ends ) {
				in += e->peer.GetState() == NPS_IN_SESSION ? 1u : 0u;
			}
		}
		EXPECT_EQ( in, 8u ) << "seed " << seed;
		EXPECT_LT( ms, 15000u ) << "seed " << seed;
		for ( auto &e : ends ) {
			EXPECT_EQ( e->peer.GetPlayerCount(), 8u ) << "seed " << seed << ", peer " << e->peer.GetLocalPlayer();
		}
	}
}

TEST_F( NetPeerTest, EightPeersKeepTheTurnRateUnderFaults ) {
	Session( 7 );
	winsock::VirtualFaults f;
	f.lossRate = 0.1f;
	f.duplicateRate = 0.05f;
	f.reorderRate = 0.1f;
	f.baseDelayUs = 1000;
	f.reorderMinDelayUs = 10000;
	f.reorderDelayUs = 200000;
	f.receiveQueueLimit = 4096;
	winsock::SetVirtualFaults( f );
	// A zero in nextAt means that the peer has not collected a turn yet.
	std::vector<uint32_t> collected( ends.size(), 0 ), nextAt( ends.size(), 0 );
	uint8_t				  command[64] = {};
	for ( uint32_t ms = 1; ms <= 30000; ms++ ) {
		// One million nanoseconds, so the clock moves 1 ms per pass and stays in step with ms.
		win::AdvanceVirtualClock( 1000000 );
		for ( size_t k = 0; k < ends.size(); k++ ) {
			Q_NetPeer &p = ends[k]->peer;
			winsock::SetCurrentVirtualHost( ends[k]->host );
			p.Pump( true );
			// The third turn counted from the one to collect: with turn 5 to collect, turns 5, 6
			// and 7 may be on their way.
			const uint32_t last = NextNetTurn( NextNetTurn( p.GetTurn() ) );
			// Sends until last has been sent. IsNetTurnAfter is also false for equal turns, so the
			// test against last has to stand beside it or the loop would send one turn too many. A
			// send turn of NET_TURN_NONE means nothing was sent yet and is tested first, because
			// it is no turn that can be compared.
			while ( p.GetSendTurn() == NET_TURN_NONE || ( p.GetSendTurn() != last && !IsNetTurnAfter( p.GetSendTurn(), last ) ) ) {
				Q_BufferChain chain;
				chain.PushPiece( command, sizeof( command ) );
				if ( !p.SendToAll( chain ) ) {
					// A refused send leaves the send turn where it was, so trying again at once
					// would loop forever. The next millisecond tries again.
					break;
				}
			}
			Q_PacketHandle packets[Q_NetPeer::MAX_PLAYERS];
			// The time is tested first, because a successful collect moves the peer on to its next
			// turn and must not happen early.
			if ( ms >= nextAt[k] && p.CollectTurn( Q_NetPeer::MAX_PLAYERS, packets ) ) {
				collected[k]++;
				// Counts from the planned time and not from the actual one, so small delays do not
				// add up: planned at 300 and collected at 340, the next turn is due at 400.
				nextAt[k] = ( nextAt[k] != 0 ? nextAt[k] : ms ) + 100;
				// A peer more than 100 ms late gets no credit for the lost time: planned at 300
				// and collected at 450, the next is due at 450 and not at 400. At most one turn
				// can follow early.
				nextAt[k] = nextAt[k] < ms ? ms : nextAt[k];
			}
		}
	}
	for ( size_t k = 0; k < ends.size(); k++ ) {
		// One turn per 100 ms makes 300 in 30 s, so a tenth of them may be lost to delays.
		EXPECT_GE( collected[k], 270u ) << "peer " << k << " of 300 turns";
	}
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Discovery and probes

namespace {

// Arrival times (virtual ms) of the datagrams from one address to another.
struct DeliveryLog {
	uint32_t			 from = 0;
	uint32_t			 to = 0;
	std::vector<int64_t> times;

	// Static, so that it can serve as the network's observer; user carries the log to fill.
	static void Observe( const winsock::VirtualDelivery &d, void *user ) {
		DeliveryLog *const self = static_cast<DeliveryLog *>( user );
		if ( d.from.sin_addr.s_addr == self->from && d.to.sin_addr.s_addr == self->to ) {
			// Nanoseconds become milliseconds here, so the times can be compared directly with
			// GetTickCount.
			self->times.push_back( d.timeNs / 1000000 );
		}
	}
};

struct Listing {
	int32_t		sessionId;
	std::string name;
};

void CollectListing( const Q_ListedSession &s, void *context ) {
	// The name comes with a length, which is used here instead of looking for a terminator. The
	// string keeps its own copy of the bytes.
	static_cast<std::vector<Listing> *>( context )->push_back(
		Listing{ s.sessionId, std::string( reinterpret_cast<const char *>( s.name ), s.nameLength ) } );
}

std::vector<Listing> Listed( Q_NetPeer &peer ) {
	std::vector<Listing> out;
	peer.ForEachListedSession( &CollectListing, &out );
	return out;
}

} // namespace

TEST_F( NetPeerTest, EnumerationPacesItsRequestsAndListsTheHostsThatAnswer ) {
	PeerEnd &h = Add();
	ASSERT_TRUE( h.Open( hosts[0] ) );
	ASSERT_TRUE( h.Host() );
	PeerEnd &e = Add();
	ASSERT_TRUE( e.Open( hosts[1] ) );
	DeliveryLog	 logs[2] = { { winsock::inet_addr( "10.0.0.2" ), winsock::inet_addr( "10.0.0.1" ), {} },
							 { winsock::inet_addr( "10.0.0.1" ), winsock::inet_addr( "10.0.0.2" ), {} } };
	DeliveryLog &requests = logs[0], &replies = logs[1];
	// There is one observer with one user pointer, so the function offers each datagram to both
	// logs, and the addresses decide which of them records it.
	winsock::SetVirtualDeliveryObserver(
		[]( const winsock::VirtualDelivery &d, void *user ) {
			DeliveryLog::Observe( d, static_cast<DeliveryLog *>( user ) );
			DeliveryLog::Observe( d, static_cast<DeliveryLog *>( user ) + 1 );
		},
		logs );
	winsock::SetCurrentVirtualHost( e.host );
	ASSERT_TRUE( e.peer.StartBroadcastEnumeration( 4000 ) ) << "the broadcast record is used although its text fails to parse";
	EXPECT_FALSE( h.peer.StartBroadcastEnumeration( 4000 ) ) << "only an open peer enumerates";
	const int64_t start = win::GetTickCount();
	// With a request at about 0, 750 and 1500 ms, three fall into 2000 ms; the fourth would come
	// at 2250.
	Run( 2000 );
	ASSERT_EQ( requests.times.size(), 3u ) << "listed flag off: nobody answers, requests every 750 ms";
	EXPECT_LE( requests.times[0] - start, 10 ) << "the first request leaves at the first pump";
	for ( size_t i = 1; i < requests.times.size(); i++ ) {
		EXPECT_NEAR( static_cast<double>( requests.times[i] - requests.times[i - 1] ), 750.0, 10.0 );
	}
	EXPECT_TRUE( Listed( e.peer ).empty() );

	ASSERT_TRUE( h.peer.SetListed( true ) );
	// Longer than the 750 ms between requests, so at least one more request goes out and finds the
	// host listed.
	Run( 800 );
	std::vector<Listing> listed = Listed( e.peer );
	ASSERT_EQ( listed.size(), 1u );
	EXPECT_EQ( listed[0].sessionId, h.peer.GetSessionId() );
	EXPECT_EQ( listed[0].name, "session" );
	requests.times.clear();
	// At 3000 ms apart two requests fit into 6100 ms. At the old pace there would be about eight.
	Run( 6100 );
	EXPECT_EQ( requests.times.size(), 2u ) << "every 3000 ms once a host answered";
	EXPECT_EQ( Listed( e.peer ).size(), 1u ) << "a repeated reply refreshes the listing";

	// The host goes quiet: the listing expires 3000 ms after the last reply.
	ASSERT_TRUE( h.peer.SetListed( false ) );
	int64_t gone = -1;
	// Waits up to 10 s in steps of 5 ms, so the expiry is seen with that precision; gone stays at
	// -1 if the listing never goes.
	for ( int i = 0; i < 2000 && gone < 0; i++ ) {
		Run( 5 );
		if ( e.peer.GetListedSessionCount() == 0 ) {
			gone = win::GetTickCount();
		}
	}
	// The replies made by hand below are not recorded, and nothing points at the local logs any
	// more.
	winsock::SetVirtualDeliveryObserver( nullptr, nullptr );
	ASSERT_GE( gone, 0 );
	ASSERT_FALSE( replies.times.empty() );
	EXPECT_NEAR( static_cast<double>( gone - replies.times.back() ), 3000.0, 15.0 );

	// Two sessions answering from one address are listed apart; a repeat refreshes its own entry.
	PeerEnd &x = Add();
	ASSERT_TRUE( x.Open( hosts[2] ) );
	Q_NetAddress to;
	to.SetFromString( u"10.0.0.2", NA_UDP, 4000 );
	// The third answer repeats the id of the first with a new name. It has to replace that entry
	// in place, so two entries remain and 5 still comes first.
	const std::vector<std::pair<uint32_t, std::string>> answers = { { 5, "five" }, { 6, "six" }, { 5, "five again" } };
	for ( const auto &[id, name] : answers ) {
		const session::Bytes reply = session::EnumerationReply( 2, 9001, id, 0, session::Bytes( name.begin(), name.end() ) );
		winsock::SetCurrentVirtualHost( x.host );
		ASSERT_TRUE( x.peer.GetTransport()->SendConnectionlessBytes( static_cast<uint32_t>( reply.size() ), to, reply.data() ) );
		Run( 20 );
	}
	const session::Bytes foreign = session::EnumerationReply( 3, 9001, 7, 0, {} );
	winsock::SetCurrentVirtualHost( x.host );
	// Same version as before but another application id, 3 instead of 2.
	x.peer.GetTransport()->SendConnectionlessBytes( static_cast<uint32_t>( foreign.size() ), to, foreign.data() );
	Run( 20 );
	listed = Listed( e.peer );
	ASSERT_EQ( listed.size(), 2u ) << "another application's reply is dropped";
	EXPECT_EQ( listed[0].sessionId, 5 );
	EXPECT_EQ( listed[0].name, "five again" );
	EXPECT_EQ( listed[1].sessionId, 6 );
	e.peer.StopEnumeration();
	EXPECT_EQ( e.peer.GetListedSessionCount(), 0u );
}

TEST_F( NetPeerTest, AListedHostAnswersAtMostTwentyRequestsASecond ) {
	PeerEnd &h = Add();
	ASSERT_TRUE( h.Open( hosts[0] ) );
	ASSERT_TRUE( h.Host() );
	ASSERT_TRUE( h.peer.SetListed( true ) );
	PeerEnd &x = Add();
	ASSERT_TRUE( x.Open( hosts[1] ) );
	DeliveryLog replies{ winsock::inet_addr( "10.0.0.1" ), winsock::inet_addr( "10.0.0.2" ), {} };
	winsock::SetVirtualDeliveryObserver( &DeliveryLog::Observe, &replies );
	Q_NetAddress to;
	to.SetFromString( u"10.0.0.1", NA_UDP, 4000 );
	const session::Bytes request = session::EnumerationRequest( 2, 9001 );
	// Sixty requests 5 ms apart take 300 ms, so together with the wait after them they stay inside
	// one second and can use its allowance only once.
	for ( int i = 0; i < 60; i++ ) {
		winsock::SetCurrentVirtualHost( x.host );
		x.peer.GetTransport()->SendConnectionlessBytes( static_cast<uint32_t>( request.size() ), to, request.data() );
		Run( 5 );
	}
	Run( 100 );
	winsock::SetVirtualDeliveryObserver( nullptr, nullptr );
	EXPECT_EQ( replies.times.size(), Q_NetPeer::MAX_REPLIES_PER_SECOND ) << "60 requests within 400 ms";
}

TEST_F( NetPeerTest, ProbesRunOnlyInTheLobbyWithStallHandlingOnAndReportTheRoundTrip ) {
	Session( 1 );
	PeerEnd			  &h = *ends[0];
	PeerEnd			  &j = *ends[1];
	std::vector<float> trips;
	h.peer.SetPingCallback(
		[]( const Q_NetAddress *, float roundTrip, void *user ) {
			static_cast<std::vector<float> *>( user )->push_back( roundTrip );
		},
		&trips );
	// The rows switch on one condition at a time. Probes need a threshold other than 0 and
	// inactive turns together, which only the last row has.
	const struct {
		uint32_t threshold;
		bool	 turnsActive;
		bool	 probes;
	} cases[] = { { 0, false, false }, { 5000, true, false }, { 5000, false, true } };
	for ( const auto &c : cases ) {
		// The sums are 0, 5001 and 5000, so the trace tells the rows apart.
		SCOPED_TRACE( c.threshold + c.turnsActive );
		trips.clear();
		h.peer.SetStallThreshold( c.threshold );
		h.peer.SetTurnsActive( c.turnsActive );
		// Kept from before the wait, since the joiner's view of the host has to change while the
		// probes run.
		const uint32_t alive = j.peer.GetPlayerAliveTime( 0 );
		Run( 6100 );
		if ( c.probes ) {
			ASSERT_GE( trips.size(), 2u );
			for ( const float t : trips ) {
				EXPECT_GT( t, 0.0f );
				EXPECT_LT( t, 500.0f );
			}
			EXPECT_NE( j.peer.GetPlayerAliveTime( 0 ), alive ) << "a probe refreshes the sender's alive time";
		} else {
			EXPECT_TRUE( trips.empty() );
		}
	}
}
