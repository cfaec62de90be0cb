// The network session on the virtual network: modes and ports, hosting and joining, the greeting, the
// password, lost links, the ready check, chat routing and the match listing.
#include "net/Chat.h"
#include "tests/net/SessionFixture.h"

#include "app/RealTimeSource.h"
#include "base/Q_Timer.h"

namespace {

using staging::Bytes;

std::vector<uint8_t> Proof( const char16_t *password, int32_t sessionId ) {
	std::vector<uint8_t> out( 32 );
	NetworkSession::MakePasswordProof( Q_String( password ), sessionId, out.data() );
	return out;
}

TEST_F( SessionTest, SetModeRestartsOnlyWhenAskedOrChanged ) {
	HostGame();
	RemoteEnd &client = JoinRemote( 1 );
	ASSERT_EQ( g_NetworkSession.GetPeer().GetPlayerCount(), 2u );
	EXPECT_TRUE( g_NetworkSession.SetMode( 1, false ) );
	Run( 100 );
	EXPECT_EQ( g_NetworkSession.GetPeer().GetPlayerCount(), 2u ) << "the same mode without force keeps the session";
	EXPECT_TRUE( g_NetworkSession.SetMode( 1, true ) );
	Run( 100 );
	EXPECT_EQ( g_NetworkSession.GetPeer().GetPlayerCount(), 1u ) << "a forced restart hosts afresh";
	EXPECT_EQ( g_NetworkMode, 1 );
	(void)client;
}

TEST_F( SessionTest, PortZeroTakesTheFirstFreeGamePort ) {
	EXPECT_FALSE( g_NetworkSession.SetPort( 7178 ) );
	EXPECT_TRUE( g_NetworkSession.SetPort( 7176 ) );
	EXPECT_EQ( g_NetworkSession.GetPort(), 7176 );
	g_NetworkSession.SetPort( NetworkSession::DEFAULT_PORT );
	// another program holds 7174 on this machine: a client (Start with port 0) takes 7175
	RemoteEnd &squatter = AddRemote( 0, 7174 );
	winsock::SetCurrentVirtualHost( hosts[0] );
	ASSERT_TRUE( g_NetworkSession.SetMode( 2, true ) );
	RemoteEnd probe;
	EXPECT_FALSE( probe.Open( hosts[0], 7175 ) ) << "7175 went to the session";
	EXPECT_TRUE( probe.Open( hosts[0], 7176 ) );
	probe.peer.Close();
	g_NetworkSession.Close();
	AddRemote( 0, 7175 );
	AddRemote( 0, 7176 );
	AddRemote( 0, 7177 );
	winsock::SetCurrentVirtualHost( hosts[0] );
	EXPECT_FALSE( g_NetworkSession.SetMode( 2, true ) ) << "all four game ports are taken";
	EXPECT_EQ( g_NetworkMode, 2 ) << "the mode stays stored";
	EXPECT_FALSE( g_NetworkSession.IsOpen() );
	(void)squatter;
}

// The host greets a joiner: full settings and the game name first, then the slots, then the greeting
// and the joiner's slot kind.
TEST_F( SessionTest, HostGreetsAJoinerInOrder ) {
	g_GameSetup.sessionName.AssignWide( u"Evening game" );
	g_GameSetup.levelName.AssignWide( u"Sample.stv" );
	HostGame();
	RemoteEnd				   &client = JoinRemote( 1 );
	const std::vector<uint16_t> types = client.Types();
	ASSERT_GE( types.size(), 5u );
	EXPECT_EQ( types[0], 40 );
	EXPECT_EQ( types[1], 20 );
	std::vector<uint16_t> rest( types.begin() + 2, types.end() );
	const auto			  greeting = std::find( rest.begin(), rest.end(), 9 );
	ASSERT_NE( greeting, rest.end() );
	EXPECT_NE( std::find( rest.begin(), greeting, 37 ), greeting ) << "the host's slot record comes before the greeting";
	ASSERT_NE( greeting + 1, rest.end() );
	EXPECT_EQ( *( greeting + 1 ), 17 );
	const Bytes *kind = client.Last( 17 );
	ASSERT_NE( kind, nullptr );
	EXPECT_EQ( GetLE16( kind->data() + 2 ), client.peer.GetLocalPlayer() );
	EXPECT_EQ( GetLE16( kind->data() + 4 ), 3 );
	const Bytes *settings = client.Last( 40 );
	ASSERT_EQ( settings->size(), 108u );
	EXPECT_EQ( GetLE16( settings->data() + 28 ), u'S' );
	EXPECT_TRUE( g_GameSetup.slots[client.peer.GetLocalPlayer()].occupied ) << "marked pending until its record comes";
	EXPECT_TRUE( g_NetworkSession.IsGreetingDone() );
}

// A second joiner admitted while the first one's greeting is under way gets the whole greeting too: once only the
// first got the settings and the slot records, and the second never learnt the slot count, so it never got ready.
TEST_F( SessionTest, AJoinerAdmittedDuringAnotherOnesGreetingIsGreetedInFull ) {
	g_GameSetup.levelName.AssignWide( u"Sample.stv" );
	HostGame();
	const int32_t id = g_NetworkSession.GetPeer().GetSessionId();

	// the session and the remotes pumped without the host's greeting steps, until the host holds the players
	const auto admit = [&]( RemoteEnd &r, uint32_t players ) {
		ASSERT_TRUE( r.Join( id ) );
		for ( int i = 0, more = 50; i < 2000 && more > 0; i++ ) {
			more -= g_NetworkSession.GetPeer().GetPlayerCount() < players ? 0 : 1;
			win::AdvanceVirtualClock( 1000000 );
			winsock::SetCurrentVirtualHost( hosts[0] );
			g_NetworkSession.Pump();
			PumpRemotes();
		}
		ASSERT_EQ( g_NetworkSession.GetPeer().GetPlayerCount(), players );
	};
	RemoteEnd &first = AddRemote( 1 );
	admit( first, 2 );
	for ( int i = 0; i < 4; i++ ) {
		g_NetworkSession.SendGreetingStep();
	}
	ASSERT_FALSE( g_NetworkSession.IsGreetingDone() );
	RemoteEnd &second = AddRemote( 2 );
	admit( second, 3 );
	Run( 1000 );
	for ( RemoteEnd *r : { &first, &second } ) {
		SCOPED_TRACE( r == &first ? "first" : "second" );
		ASSERT_EQ( r->peer.GetState(), NPS_IN_SESSION );
		const Bytes *settings = r->Last( 40 );
		ASSERT_NE( settings, nullptr ) << "the full settings";
		EXPECT_EQ( GetLE16( settings->data() + 10 ), g_GameSetup.playerCount ) << "with the slot count";
		const Bytes *hostRecord = nullptr;
		for ( const Bytes &m : r->messages ) {
			if ( GetLE16( m.data() ) == 37 && GetLE16( m.data() + 2 ) == 0 ) {
				hostRecord = &m;
			}
		}
		EXPECT_NE( hostRecord, nullptr ) << "the host's slot record";
		const Bytes *greeting = r->Last( 9 );
		ASSERT_NE( greeting, nullptr );
		EXPECT_EQ( GetLE16( greeting->data() + 2 ), r->peer.GetLocalPlayer() );
	}
	EXPECT_TRUE( g_NetworkSession.IsGreetingDone() );
}

TEST_F( SessionTest, PasswordIsProvedNotSent ) {
	struct Case {
		const char			*name;
		std::vector<uint8_t> request;
		bool				 admitted;
	};
	g_GameSetup.sessionPassword.AssignWide( u"secret" );
	g_GameSetup.passwordSet = 1;
	HostGame();
	const int32_t id = g_NetworkSession.GetPeer().GetSessionId();
	const Case	  cases[] = {
		   { "the password's proof", Proof( u"secret", id ), true },
		   { "another password's proof", Proof( u"Secret", id ), false },
		   { "a proof for another session", Proof( u"secret", id + 1 ), false },
		   { "the password in the clear", std::vector<uint8_t>( { 's', 'e', 'c', 'r', 'e', 't' } ), false },
		   { "no request data", {}, false },
	};
	int host = 1;
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		RemoteEnd &r = AddRemote( host++ );
		ASSERT_TRUE( r.Join( id, c.request ) );
		Run( 1000 );
		EXPECT_EQ( r.peer.GetState() == NPS_IN_SESSION, c.admitted );
		if ( !c.admitted ) {
			bool refused = false;
			for ( const Q_NetEvent &e : r.events ) {
				refused = refused || ( e.type == 2 && e.c == 8 );
			}
			EXPECT_TRUE( refused ) << "refused with reason 8";
		}
		if ( host == 5 ) {
			break;
		}
	}
}

TEST_F( SessionTest, LostLinkFreesAHumanSlotAndKeepsAComputer ) {
	HostGame();
	RemoteEnd		   &client = JoinRemote( 1 );
	const int32_t		id = client.peer.GetLocalPlayer();
	staging::SlotRecord record;
	record.slot = static_cast<uint16_t>( id );
	record.name = u"Guest";
	ASSERT_TRUE( client.Send( staging::Slot( record ) ) );
	Run( 200 );
	ASSERT_EQ( g_GameSetup.slots[id].playerType, GameSetup::PLAYER_TYPE_HUMAN );
	ASSERT_TRUE( g_GameSetup.slots[id].takingPart );
	g_GameSetup.slots[6].takingPart = 1;
	g_GameSetup.slots[6].playerType = GameSetup::PLAYER_TYPE_COMPUTER;
	const uint32_t counted = g_NetworkSession.GetCountedPlayers();
	client.peer.Close();
	Run( 70000, 20 );
	EXPECT_EQ( g_GameSetup.slots[id].playerType, 0 );
	EXPECT_FALSE( g_GameSetup.slots[id].takingPart );
	EXPECT_FALSE( g_GameSetup.slots[id].occupied );
	EXPECT_EQ( g_NetworkSession.GetCountedPlayers(), counted - 1 );
	g_NetworkSession.DropPlayer( 6, 2 );
	EXPECT_EQ( g_GameSetup.slots[6].playerType, GameSetup::PLAYER_TYPE_COMPUTER ) << "a computer slot keeps its kind";
}

// A kick takes a player out of the staging room at once; in a game every machine must drop it at the same
// turn, so the host only flags it there.
TEST_F( SessionTest, KickDropsInTheStagingRoomAndFlagsInAGame ) {
	HostGame();
	RemoteEnd	 &client = JoinRemote( 1 );
	const int32_t id = client.peer.GetLocalPlayer();
	const Bytes	  kick = staging::Words( 10, { static_cast<uint16_t>( id ) } );
	g_ApplicationObject.SetState( 2 );
	ASSERT_TRUE( g_GameCommandQueue.HandleSessionMessage( 0, kick.data(), static_cast<uint32_t>( kick.size() ) ) );
	Run( 100 );
	EXPECT_TRUE( g_NetworkSession.GetPeer().DoesPlayerFlag( 0, id ) );
	EXPECT_TRUE( g_NetworkSession.IsPlayerConnected( id ) ) << "still in until the peers agree";
	g_ApplicationObject.SetState( 0 );
	ASSERT_TRUE( g_GameCommandQueue.HandleSessionMessage( 0, kick.data(), static_cast<uint32_t>( kick.size() ) ) );
	Run( 500 );
	EXPECT_FALSE( g_NetworkSession.IsPlayerConnected( id ) );
	EXPECT_EQ( g_NetworkSession.GetPeer().GetPlayerCount(), 1u );
}

TEST_F( SessionTest, FewerSlotsCloseThoseAboveAndMoreOpenThemAgain ) {
	HostGame();
	ASSERT_EQ( g_GameSetup.playerCount, 8 );
	g_NetworkSession.SetMaxPlayers( 4, false );
	EXPECT_EQ( g_GameSetup.playerCount, 4 );
	for ( int32_t s = 4; s < 8; s++ ) {
		EXPECT_EQ( g_GameSetup.slots[s].playerType, 0 ) << s;
		EXPECT_TRUE( g_NetworkSession.GetPeer().IsSlotDisabled( s ) ) << s;
	}
	EXPECT_EQ( g_NetworkSession.CountUsableSlots(), 4 );
	EXPECT_EQ( g_NetworkSession.CountOpenSlots(), 3 );
	EXPECT_EQ( g_NetworkSession.FindFreeSlot( false ), 3 );
	g_NetworkSession.SetMaxPlayers( 6, false );
	EXPECT_FALSE( g_NetworkSession.GetPeer().IsSlotDisabled( 4 ) );
	EXPECT_FALSE( g_NetworkSession.GetPeer().IsSlotDisabled( 5 ) );
	EXPECT_TRUE( g_NetworkSession.GetPeer().IsSlotDisabled( 6 ) );
	EXPECT_EQ( g_NetworkSession.FindFreeSlot( false ), 5 );
}

// A client whose checksum differs gets the settings, the computer players and the slot records again, then a
// new check; equal answers from everyone start the game.
TEST_F( SessionTest, ReadyCheckResendsToAMismatchAndStartsWhenAllAgree ) {
	g_GameSetup.levelName.AssignWide( u"Sample.stv" );
	HostGame();
	RemoteEnd		   &client = JoinRemote( 1 );
	const int32_t		id = client.peer.GetLocalPlayer();
	staging::SlotRecord record;
	record.slot = static_cast<uint16_t>( id );
	ASSERT_TRUE( client.Send( staging::Slot( record ) ) );
	ASSERT_TRUE( client.Send( staging::ComputerPlayer( 5, { 4, 4, 4 }, 1, u"Cpu" ), 0 ) );
	Run( 200 );
	ASSERT_EQ( g_GameSetup.slots[5].playerType, 0 ) << "a client cannot add a computer player";
	g_GameCommandQueue.HandleSessionMessage( 0, staging::ComputerPlayer( 5, { 4, 4, 4 }, 1, u"Cpu" ).data(), 70 );
	ASSERT_EQ( g_GameSetup.slots[5].playerType, GameSetup::PLAYER_TYPE_COMPUTER );

	g_GameCommandQueue.SendReadyCheck( 1 );
	Run( 200 );
	ASSERT_NE( client.Last( 38 ), nullptr );
	client.messages.clear();
	ASSERT_TRUE( client.Send( staging::ReadyCheck( 0, static_cast<uint16_t>( id ), 0 ), 0 ) );
	Run( 300 );
	const std::vector<uint16_t> types = client.Types();
	ASSERT_FALSE( types.empty() );
	EXPECT_EQ( types.front(), 40 );
	EXPECT_NE( std::find( types.begin(), types.end(), 33 ), types.end() );
	EXPECT_NE( std::find( types.begin(), types.end(), 37 ), types.end() );
	EXPECT_EQ( types.back(), 38 );
	EXPECT_EQ( g_GameSetup.startTurnCount, 0 );

	client.messages.clear();
	ASSERT_TRUE( client.Send( staging::ReadyCheck( 1, static_cast<uint16_t>( id ), 0 ), 0 ) );
	Run( 300 );
	const Bytes *start = client.Last( 8 );
	ASSERT_NE( start, nullptr );
	EXPECT_EQ( GetLE32( start->data() + 2 ), g_NetworkSession.GetTurnCounter() + 10u );
	EXPECT_EQ( static_cast<uint32_t>( g_GameSetup.startTurnCount ), GetLE32( start->data() + 2 ) );
	EXPECT_EQ( g_GameSetup.randomSeed, GetLE32( start->data() + 10 ) );
}

// The session as a client: a bare host stands in for the hosting machine, listing the given text.
class JoiningTest : public SessionTest {
protected:
	RemoteEnd &HostRemote( const std::u16string &listing ) {
		RemoteEnd	   &h = AddRemote( 1, 7175 );
		std::string		narrow( listing.begin(), listing.end() );
		Q_NetHostParams params;
		params.sessionName = reinterpret_cast<const uint8_t *>( narrow.c_str() );
		params.sessionNameLength = static_cast<uint32_t>( narrow.size() + 1 );
		winsock::SetCurrentVirtualHost( h.host );
		EXPECT_TRUE( h.peer.Host( params ) );
		h.peer.SetListed( true );
		h.peer.SetAcceptingPlayers( true );
		return h;
	}
	void Join() {
		Q_NetAddress address;
		address.SetFromString( u"10.0.0.2", NA_UDP, NetworkSession::DEFAULT_PORT );
		std::memcpy( g_GameSetup.networkAddress, &address, sizeof( address ) );
		winsock::SetCurrentVirtualHost( hosts[0] );
		ASSERT_TRUE( g_NetworkSession.SetMode( 2, true ) );
		g_NetworkSession.SetStatusCallback( StatusLog::Record, &log );
		ASSERT_TRUE( g_NetworkSession.Connect() );
	}
	StatusLog log;
};

TEST_F( JoiningTest, JoinsAndTakesTheListedSettings ) {
	std::vector<std::u16string> fields = staging::SampleListingFields();
	fields[1] = u"Their game";
	fields[10] = u"6";
	RemoteEnd &host = HostRemote( staging::Listing( fields ) );
	Join();
	Run( 3000 );
	EXPECT_TRUE( log.Has( NetworkSession::STATUS_JOINED, NetworkSession::TEXT_IN_SESSION ) );
	EXPECT_EQ( g_NetworkSession.GetJoinState(), 4 );
	EXPECT_EQ( g_GameSetup.sessionName, Q_String( u"Their game" ) );
	EXPECT_EQ( g_GameSetup.gameSpeed, 6 );
	EXPECT_NE( host.Last( 37 ), nullptr ) << "the joiner introduced its slot";
	// the joiner answers a ready check from the host alone
	const Bytes *record = host.Last( 37 );
	EXPECT_EQ( GetLE16( record->data() + 2 ), g_NetworkSession.GetLocalPeerId() );
}

// A joiner hears its own slot record before the host's settings bring the slot count up from 0: the count keeps the
// slots it already knows, so the record it answers the greeting with still names a human taking part (an open kind
// there took the player out of the game on every machine).
TEST_F( JoiningTest, TheHostsSlotCountKeepsTheSlotsAlreadyKnown ) {
	RemoteEnd &host = HostRemote( staging::Listing( staging::SampleListingFields() ) );
	Join();
	Run( 3000 );
	ASSERT_EQ( g_NetworkSession.GetJoinState(), 4 );
	const int32_t		 local = g_NetworkSession.GetLocalPeerId();
	const GameSetupSlot &own = g_GameSetup.slots[local];
	ASSERT_EQ( g_GameSetup.playerCount, 0 );
	ASSERT_TRUE( own.takingPart );
	ASSERT_EQ( own.playerType, GameSetup::PLAYER_TYPE_HUMAN );
	// a pending slot (a human the host has announced, no record yet) keeps its kind too
	g_GameSetup.slots[5].occupied = 1;
	g_GameSetup.slots[5].playerType = GameSetup::PLAYER_TYPE_HUMAN;

	host.messages.clear();
	ASSERT_TRUE( host.Send( staging::Settings( staging::FullSettings() ), local ) );
	Run( 300 );
	ASSERT_TRUE( host.Send( staging::Words( 9, { static_cast<uint16_t>( local ) } ), local ) );
	Run( 300 );
	EXPECT_EQ( g_GameSetup.playerCount, 8 );
	EXPECT_EQ( own.playerType, GameSetup::PLAYER_TYPE_HUMAN );
	EXPECT_TRUE( own.takingPart );
	EXPECT_EQ( g_GameSetup.slots[5].playerType, GameSetup::PLAYER_TYPE_HUMAN );
	for ( const int32_t open : { 2, 3, 7 } ) {
		EXPECT_EQ( g_GameSetup.slots[open].playerType, 0 ) << open;
	}
	const Bytes *record = host.Last( 37 );
	ASSERT_NE( record, nullptr ) << "the greeting is answered with the joiner's record";
	EXPECT_EQ( GetLE16( record->data() + 2 ), local );
	EXPECT_EQ( GetLE16( record->data() + 12 ), GameSetup::PLAYER_TYPE_HUMAN );
}

// Admitted by the host, a joiner still connects to every player in the game; one that does not answer keeps the
// join from completing. The session waits for it as long as its peer does, also when the admission came late: it
// once gave up 45 s after the admission, 15 s before the peer, whose join then could still complete behind the
// joiner's "failed".
TEST_F( JoiningTest, AnAdmittedJoinerWaitsForItsConnectionsAsLongAsItsPeer ) {
	RemoteEnd	   &host = HostRemote( staging::Listing( staging::SampleListingFields() ) );
	RemoteEnd	   &silent = AddRemote( 2 );
	Q_NetJoinParams params;
	params.host.SetFromString( u"10.0.0.2", NA_UDP, NetworkSession::DEFAULT_PORT );
	params.sessionId = static_cast<uint32_t>( host.peer.GetSessionId() );
	winsock::SetCurrentVirtualHost( silent.host );
	ASSERT_TRUE( silent.peer.Join( params ) );
	Run( 1000 );
	ASSERT_EQ( silent.peer.GetState(), NPS_IN_SESSION );
	// the machines taken out of the list are not pumped: the other player's answers nothing from now on, the
	// host's nothing for 30 s once the join request is on its way (busy with another joiner, say)
	const auto unpump = [&]( RemoteEnd &r ) {
		const auto				   at = std::find_if( remotes.begin(), remotes.end(), [&]( const auto &e ) { return e.get() == &r; } );
		std::unique_ptr<RemoteEnd> held = std::move( *at );
		remotes.erase( at );
		return held;
	};
	const std::unique_ptr<RemoteEnd> unpumped = unpump( silent );
	Join();
	for ( int i = 0; i < 500 && g_NetworkSession.GetJoinState() < 2; i++ ) {
		Run( 20, 20 );
	}
	ASSERT_EQ( g_NetworkSession.GetJoinState(), 2 );
	std::unique_ptr<RemoteEnd> busy = unpump( host );
	Run( 30000, 20 );
	remotes.push_back( std::move( busy ) );
	uint32_t waited = 0;
	for ( ; waited < 20000 && g_NetworkSession.GetPeer().GetLocalPlayer() < 0; waited += 20 ) {
		Run( 20, 20 );
	}
	ASSERT_GE( g_NetworkSession.GetPeer().GetLocalPlayer(), 0 ) << "the host admitted the joiner";
	Run( 55000, 20 );
	EXPECT_FALSE( log.Has( NetworkSession::STATUS_FAILED, NetworkSession::TEXT_NOT_ADMITTED ) ) << "55 s after admission";
	EXPECT_TRUE( g_NetworkSession.IsJoining() );
	Run( 10000, 20 );
	EXPECT_FALSE( g_NetworkSession.IsJoining() ) << "the peer's time-out ends the join";
	bool failed = false;
	for ( const auto &e : log.entries ) {
		failed = failed || e.first == NetworkSession::STATUS_FAILED;
	}
	EXPECT_TRUE( failed );
	EXPECT_NE( g_NetworkSession.GetPeer().GetState(), NPS_IN_SESSION ) << "the joiner is not left in the game";
}

// A slot owner's team and colour reach a client on another link than the host's answer and may come after it (on a
// loaded machine they did, and the client started with another set-up): a client stores the host's values only.
TEST_F( JoiningTest, AClientKeepsTheHostsTeamAndColourOverAnOwnersLateRequest ) {
	HostRemote( staging::Listing( staging::SampleListingFields() ) );
	Join();
	Run( 3000 );
	ASSERT_EQ( g_NetworkSession.GetJoinState(), 4 );
	const int32_t host = g_NetworkSession.GetPeer().GetHostPlayer();
	ASSERT_GE( host, 0 );
	const int32_t		owner = g_NetworkSession.GetLocalPeerId() == 3 ? 4 : 3;
	const uint16_t		slot = static_cast<uint16_t>( owner );
	staging::SlotRecord decided;
	decided.slot = slot;
	decided.team = 2;
	decided.colour = 5;
	decided.name = u"Owner";
	const auto handle = []( int32_t sender, const Bytes &m ) {
		return g_GameCommandQueue.HandleSessionMessage( sender, m.data(), static_cast<uint32_t>( m.size() ) );
	};
	ASSERT_TRUE( handle( host, staging::Slot( decided ) ) );
	staging::SlotRecord late = decided;
	late.team = 0;
	late.colour = 1;
	late.handicap = 2;
	struct Case {
		const char *name;
		int32_t		sender;
		Bytes		message;
		int32_t		team;
		int32_t		colour;
	};
	const Case cases[] = {
		{ "the owner's late record", owner, staging::Slot( late ), 2, 5 },
		{ "the owner's team", owner, staging::Words( 15, { slot, 4 } ), 2, 5 },
		{ "the owner's colour", owner, staging::Words( 16, { slot, 7 } ), 2, 5 },
		{ "the host's team", host, staging::Words( 15, { slot, 4 } ), 4, 5 },
		{ "the host's colour", host, staging::Words( 16, { slot, 7 } ), 4, 7 },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		EXPECT_TRUE( handle( c.sender, c.message ) );
		EXPECT_EQ( g_GameSetup.slots[owner].team, c.team );
		EXPECT_EQ( g_GameSetup.slots[owner].colour, c.colour );
	}
	// the rest of the owner's record is the owner's own
	EXPECT_EQ( g_GameSetup.slots[owner].handicap, 2 );
}

TEST_F( JoiningTest, JoinFailuresEachGiveTheirStatus ) {
	struct Case {
		const char *name;
		int			fullness; // 0 open, 1 full, 2 no host, 3 refused
		uint32_t	text;
		uint32_t	waitMs;
	};
	const Case cases[] = {
		{ "a full game", 1, NetworkSession::TEXT_GAME_FULL, 2000 },
		{ "no game at the address", 2, NetworkSession::TEXT_NO_GAME, 9000 },
		{ "a refused join", 3, NetworkSession::TEXT_SESSION_LOST + 8, 5000 },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		remotes.clear();
		log.entries.clear();
		std::vector<std::u16string> fields = staging::SampleListingFields();
		if ( c.fullness == 1 ) {
			fields[12] = u"8";
		}
		RemoteEnd *host = nullptr;
		if ( c.fullness != 2 ) {
			host = &HostRemote( staging::Listing( fields ) );
			host->accept = c.fullness != 3;
		}
		Join();
		Run( c.waitMs, 20 );
		EXPECT_TRUE( log.Has( NetworkSession::STATUS_FAILED, c.text ) );
		EXPECT_FALSE( g_NetworkSession.IsJoining() ) << "never a hang";
		if ( c.fullness == 1 ) {
			EXPECT_FALSE( host->Saw( 16 ) ) << "no join request reaches a full game";
		}
	}
}

// The join's deadline counts on the game timer, whose milliseconds wrap: a join begun 3 s before the count's sign
// changes, or before it wraps to 0, fails with no game found once its 7 s have passed, not before.
TEST_F( JoiningTest, TheJoinDeadlineHoldsWhereTheTimerWraps ) {
	for ( const uint32_t edge : { 0x80000000u, 0u } ) {
		SCOPED_TRACE( edge );
		g_GameTimer.Reset();
		win::AdvanceVirtualClock( static_cast<int64_t>( edge - 3000u ) * 1000000 );
		ASSERT_EQ( g_GameTimer.GetMilliseconds(), edge - 3000u );
		log.entries.clear();
		Join();
		Run( 6500, 20 );
		EXPECT_FALSE( log.Has( NetworkSession::STATUS_FAILED, NetworkSession::TEXT_NO_GAME ) ) << "before the deadline";
		EXPECT_TRUE( g_NetworkSession.IsJoining() );
		Run( 2500, 20 );
		EXPECT_TRUE( log.Has( NetworkSession::STATUS_FAILED, NetworkSession::TEXT_NO_GAME ) );
		EXPECT_FALSE( g_NetworkSession.IsJoining() );
	}
}

// A game started behind the connecting dialog (the menu scene's) starts the game timer again from 0: a join begun
// a minute into the program still fails with no game found once its own 7 s have passed, not when the new count
// reaches the old deadline.
TEST_F( JoiningTest, TheJoinDeadlineHoldsWhenTheGameTimerStartsAgain ) {
	g_GameTimer.Reset();
	win::AdvanceVirtualClock( static_cast<int64_t>( 60000 ) * 1000000 );
	log.entries.clear();
	Join();
	Run( 2000, 20 );
	g_GameTimer.Reset();
	Run( 4000, 20 );
	EXPECT_FALSE( log.Has( NetworkSession::STATUS_FAILED, NetworkSession::TEXT_NO_GAME ) ) << "before the deadline";
	EXPECT_TRUE( g_NetworkSession.IsJoining() );
	Run( 2500, 20 );
	EXPECT_TRUE( log.Has( NetworkSession::STATUS_FAILED, NetworkSession::TEXT_NO_GAME ) );
	EXPECT_FALSE( g_NetworkSession.IsJoining() );
}

TEST_F( SessionTest, ListingTextRoundTripsAndBadListingsAreNotListed ) {
	HostGame();
	g_GameSetup.playerCount = 4;
	g_GameSetup.sessionName.AssignWide( u"Four" );
	g_GameSetup.levelName.AssignWide( u"Sample.stv" );
	const int32_t kinds[4] = { 3, 1, 0, 2 };
	for ( int32_t s = 0; s < 4; s++ ) {
		g_GameSetup.slots[s].playerType = kinds[s];
	}
	Q_String text;
	ASSERT_TRUE( g_NetworkSession.BuildGameInfo( text ) );
	const std::u16string tail = std::u16string( u"2\x1e"
												u"3\x1e"
												u"0\x1e"
												u"9001\x1e" );
	const std::u16string built( text.GetBuffer(), text.GetBuffer() + text.GetLength() );
	ASSERT_GE( built.size(), tail.size() );
	EXPECT_EQ( built.substr( built.size() - tail.size() ), tail );
	GameInfo info;
	ASSERT_TRUE( NetworkSession::ParseGameInfo( text, info ) );
	EXPECT_EQ( info.gameName, Q_String( u"Four" ) );
	EXPECT_EQ( info.levelFile, Q_String( u"Sample.stv" ) );
	EXPECT_EQ( info.players, 2 );
	EXPECT_EQ( info.playersPlusOpen, 3 );
	EXPECT_EQ( info.version, Q_String( u"9001" ) );

	g_GameSetup.slots[2].playerType = 3;
	EXPECT_FALSE( g_NetworkSession.BuildGameInfo( text ) ) << "no open slot left";

	struct Case {
		const char	   *name;
		size_t			field;
		const char16_t *value;
	};
	const Case bad[] = {
		{ "players above 10", 12, u"11" },
		{ "slots above 10", 13, u"11" },
		{ "speed 9", 10, u"9" },
		{ "resources 3", 4, u"3" },
		{ "a sign", 3, u"-1" },
		{ "not a number", 11, u"x" },
		{ "a level path", 2, u"..\\x.stv" },
		{ "a huge number", 9, u"99999999999" },
	};
	for ( const Case &c : bad ) {
		SCOPED_TRACE( c.name );
		std::vector<std::u16string> fields = staging::SampleListingFields();
		fields[c.field] = c.value;
		const std::u16string listing = staging::Listing( fields );
		EXPECT_FALSE( NetworkSession::ParseGameInfo( Q_String( listing.c_str() ), info ) );
	}
	std::u16string missing = staging::Listing( staging::SampleListingFields() );
	missing.pop_back();
	EXPECT_FALSE( NetworkSession::ParseGameInfo( Q_String( missing.c_str() ), info ) ) << "a missing last separator";

	std::vector<std::u16string> fields = staging::SampleListingFields();
	fields[1] = std::u16string( 80, u'n' );
	fields[15] = u"9000";
	const std::u16string other = staging::Listing( fields );
	ASSERT_TRUE( NetworkSession::ParseGameInfo( Q_String( other.c_str() ), info ) ) << "another version still parses";
	EXPECT_EQ( info.gameName.GetLength(), 31u );
	EXPECT_EQ( info.version, Q_String( u"9000" ) );
}

// An in-game chat line goes where its prefix or the chat default says.
TEST_F( SessionTest, ChatLinesReachTheirAddressees ) {
	struct Players : SessionPlayers {
		bool	IsPlayerActive( int32_t ) override { return true; }
		bool	IsComputerPlayer( int32_t ) override { return false; }
		void	RemovePlayer( int32_t ) override {}
		int32_t GetLocalPlayerSlot() override { return 0; }
		bool	HasPlayer( int32_t ) override { return true; }
		bool	AreAllies( int32_t a, int32_t b ) override { return a == b || b == ally; }
		int32_t ally = -1;
	} players;
	HostGame();
	RemoteEnd	 &friendEnd = JoinRemote( 1 );
	RemoteEnd	 &foeEnd = JoinRemote( 2 );
	const int32_t friendId = friendEnd.peer.GetLocalPlayer(), foeId = foeEnd.peer.GetLocalPlayer();
	players.ally = friendId;
	g_NetworkSession.SetPlayers( &players );
	g_GameSetup.slots[friendId].playerName.AssignWide( u"Bob" );
	g_GameSetup.slots[foeId].playerName.AssignWide( u"bob" );
	for ( const int32_t s : { 0, friendId, foeId } ) {
		g_GameSetup.slots[s].takingPart = 1;
		g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_HUMAN;
		g_GameOptions.sendChatTo[s] = true;
	}
	std::vector<Q_String>		  console;
	static std::vector<Q_String> *s_Console = nullptr;
	s_Console = &console;
	g_SessionServices.addConsoleLine = []( const Q_String &line ) { s_Console->push_back( line ); };

	struct Case {
		const char16_t *line;
		int32_t			chatDefault;
		int32_t			localTeam;
		const char16_t *text; // what arrives; null: nothing
		bool			atFriend, atFoe;
	};
	const Case cases[] = {
		{ u"/t hello", 1, 0, u"hello", true, false },
		{ u"/TEAM hello", 1, 0, u"hello", true, false },
		{ u"/TEAMS x", 1, 0, u"/TEAMS x", true, true },
		{ u"/say all", 0, 0, u"all", true, true },
		{ u"/SAY all", 0, 10, u"all", true, false },
		{ u"/MSG Bo hi", 1, 0, u"hi", true, false },
		{ u"/MSG bo hi", 1, 0, u"hi", false, true },
		{ u"plain", 1, 0, u"plain", true, true },
		{ u"plain", 0, 0, u"plain", true, false },
		{ u"plain", 1, 10, u"plain", true, false },
		{ u"plain", 2, 0, nullptr, false, false },
		{ u"/MSG Zed hi", 1, 0, nullptr, false, false },
		{ u"/MSGhi", 1, 0, u"/MSGhi", true, true },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( std::string( Q_String( c.line ).GetNarrow() ) );
		friendEnd.messages.clear();
		foeEnd.messages.clear();
		g_GameOptions.chatMode = c.chatDefault;
		g_GameSetup.slots[0].team = c.localTeam;
		ParseChatLine( Q_String( c.line ) );
		Run( 100 );
		for ( const auto &[end, expected] : { std::pair<RemoteEnd *, bool>{ &friendEnd, c.atFriend }, { &foeEnd, c.atFoe } } ) {
			const Bytes *m = end->Last( 2 );
			ASSERT_EQ( m != nullptr, expected );
			if ( m != nullptr ) {
				const std::u16string text( c.text );
				ASSERT_EQ( m->size(), 2 * text.size() + 6 );
				for ( size_t i = 0; i < text.size(); i++ ) {
					EXPECT_EQ( GetLE16( m->data() + 2 + 2 * i ), text[i] );
				}
			}
		}
	}
	g_GameSetup.slots[0].team = 0;
	g_GameOptions.chatMode = 1;
}

TEST_F( SessionTest, LobbyChatIsCutAndShownWithTheSendersName ) {
	HostGame();
	struct Seen {
		std::vector<std::pair<Q_String, Q_String>> lines;
		static void								   Add( const Q_String &text, const Q_String &sender, int32_t, void *user ) {
										   static_cast<Seen *>( user )->lines.emplace_back( text, sender );
		}
	} seen;
	g_NetworkSession.SetChatCallback( Seen::Add, &seen );
	g_GameSetup.slots[0].playerName.AssignWide( u"Hostess" );
	g_GameCommandQueue.SendLobbyChat( Q_String( std::u16string( 120, u'x' ).c_str() ) );
	g_GameCommandQueue.SendLobbyChat( Q_String() );
	Run( 50 );
	ASSERT_EQ( seen.lines.size(), 1u );
	EXPECT_EQ( seen.lines[0].first.GetLength(), 98u );
	EXPECT_EQ( seen.lines[0].second, Q_String( u"Hostess" ) );
}

} // namespace
