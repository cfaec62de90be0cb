/*
 * Checks how peers notice that a player has gone silent, tell each other about it and drop that
 * player at the same turn. Play() lets each peer in the session send and collect turns, while
 * CutOff() breaks a player's links and Votes() does the game's part by flagging it once the peer
 * is stalled. The collected turns end up in logs, and ExpectSameLogs() compares them between the
 * peers that remain. Some tests also use SendRaw() to feed in reports and relayed turns built by
 * hand. SetThreshold() reaches only peers that already exist, so it follows Session().
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/Q_NetPeer.h"
#include "platform/net/VirtualNetwork.h"
#include "platform/win/Clock.h"
#include "tests/net/PeerFixture.h"
#include "tools/SessionMessages.h"

namespace {

constexpr int64_t FOREVER = 0x7FFFFFFFFFFFFFFFll;

class PeerStallTest : public NetPeerTest {
protected:
	// Every in-session peer keeps sending and collecting its turns for `ms` of virtual time; `each` runs after
	// every 5 ms step.
	void Play( uint32_t ms, const std::function<void()> &each = {} ) {
		for ( uint32_t t = 0; t < ms; t += 5 ) {
			for ( auto &e : ends ) {
				if ( e->peer.GetState() == NPS_IN_SESSION ) {
					// NET_TURN_NONE as the stop turn means that Step() has no turn to halt at.
					Step( *e, 0, NET_TURN_NONE );
				}
			}
			// Turns are sent first, then time moves and the peers are pumped, so each sees the
			// state after the step.
			Run( 5 );
			if ( each ) {
				each();
			}
		}
	}
	void SetThreshold( uint32_t ms ) {
		for ( auto &e : ends ) {
			e->peer.SetStallThreshold( ms );
		}
	}
	// Cuts the player on host `h` off from every other host, for good.
	void CutOff( int h ) {
		// Peer k sits on host k because Session() opens them in that order, so one index serves
		// for both.
		for ( int k = 0; k < static_cast<int>( ends.size() ); k++ ) {
			if ( k != h ) {
				winsock::AddVirtualPartition( winsock::inet_addr( AddressOf( h ).c_str() ),
											  winsock::inet_addr( AddressOf( k ).c_str() ), 0, FOREVER );
			}
		}
	}
	// The game's vote: while stalled, the peer flags the silent player.
	std::function<void()> Votes( PeerEnd &e, int32_t silent ) {
		// The last condition keeps the peer from flagging the same player twice. The peer is
		// captured by reference and must outlive the returned function.
		return [&e, silent] {
			if ( e.peer.IsStalled() && e.peer.GetPlayerState( silent ) == NPL_ACTIVE &&
				 !e.peer.DoesPlayerFlag( e.peer.GetLocalPlayer(), silent ) ) {
				e.peer.FlagPlayer( silent );
			}
		};
	}
	// The logs of the given peers agree over their common length, which must reach `past` turns beyond the last
	// turn that held a message of the dropped player.
	void ExpectSameLogs( const std::vector<size_t> &which, int32_t dropped, long past = 10 ) {
		// One line is logged per turn, starting at turn 0, so size and turn number compare
		// directly: a last message in turn 150 asks for at least 160 lines from every peer.
		const size_t atLeast = static_cast<size_t>( LastTurnWith( logs[ends[which[0]].get()], dropped ) + past );
		size_t		 n = logs[ends[which[0]].get()].size();
		// The peers may stop a few turns apart, so only the length of the shortest log is
		// compared.
		for ( const size_t k : which ) {
			n = std::min( n, logs[ends[k].get()].size() );
		}
		ASSERT_GE( n, atLeast );
		const std::vector<std::string> &first = logs[ends[which[0]].get()];
		for ( const size_t k : which ) {
			const std::vector<std::string> &log = logs[ends[k].get()];
			EXPECT_EQ( std::vector<std::string>( log.begin(), log.begin() + static_cast<long>( n ) ),
					   std::vector<std::string>( first.begin(), first.begin() + static_cast<long>( n ) ) )
				<< "peer " << k;
		}
	}
	// The turn of the last collected line holding a message of the player (-1 when none).
	static long LastTurnWith( const std::vector<std::string> &log, int32_t player ) {
		// Step() writes lines such as "57:[0]turn 57 from 0 salt 0"; the message text holds no
		// brackets, so the tag matches only the player index.
		const std::string tag = "[" + std::to_string( player ) + "]";
		for ( auto it = log.rbegin(); it != log.rend(); ++it ) {
			if ( it->find( tag ) != std::string::npos ) {
				// The text before the first colon is the turn, 57 in such a line.
				return std::stol( it->substr( 0, it->find( ':' ) ) );
			}
		}
		return -1;
	}
	// Sends raw bytes on the joiner's connection to the host, past the peer's builders.
	void SendRaw( PeerEnd &from, int32_t to, const session::Bytes &b, bool reliable = true ) {
		winsock::SetCurrentVirtualHost( from.host );
		ASSERT_TRUE( from.peer.GetTransport()->SendBytes( from.peer.GetPlayerConnection( to ), b.data(),
														  static_cast<uint32_t>( b.size() ), reliable ) );
	}
};

// ---------------------------------------------------------------------------------------------------------------
// Reports

TEST_F( PeerStallTest, ReportsOfTheExactSizeAreStoredWithTheirLateness ) {
	Session( 1 );
	PeerEnd		  &h = *ends[0];
	PeerEnd		  &j = *ends[1];
	// Must equal maxPlayers in GameSettings(), since a report for another player count is refused.
	const uint32_t n = 8;
	const struct {
		const char	  *name;
		session::Bytes bytes;
		bool		   stored;
	} cases[] = {
		{ "n = 8, 45 bytes", session::ConnectivityReport( 0, n, { 0 }, std::vector<uint32_t>( n ) ), true },
		{ "one byte short", session::Bytes( 44, 20 ), false },
		{ "a word too many", session::ConnectivityReport( 0, n, { 0, 0 }, std::vector<uint32_t>( n ) ), false },
		{ "another player count", session::ConnectivityReport( 0, 9, { 0 }, std::vector<uint32_t>( 9 ) ), false },
		{ "a count whose words wrap", session::ConnectivityReport( 0, 0xFFFFFFF0u, {}, std::vector<uint32_t>( 8 ) ),
		  false },
		{ "the header alone", session::Bytes{ 20, 0, 0, 0, 0 }, false },
	};
	for ( const auto &c : cases ) {
		// Two silent seconds raise the age to at least 2000 ms, so an age below 100 ms after the
		// message can only mean that it was stored.
		Run( 2000 );
		ASSERT_GE( h.peer.GetPlayerReportAge( 1 ), 2000u ) << c.name;
		SendRaw( j, 0, c.bytes );
		Run( 20 );
		EXPECT_EQ( h.peer.GetPlayerReportAge( 1 ) < 100u, c.stored ) << c.name;
	}
	// Lateness: a report exactly one interval after the last adds 0, one 300 ms later adds 300, newest first.
	SendRaw( j, 0, cases[0].bytes );
	Run( 1000 );
	SendRaw( j, 0, cases[0].bytes );
	// The interval is 1000 ms: the report sent after 1000 ms is 0 late, the next after 1300 ms is
	// 300 late and pushes the 0 to index 1.
	Run( 1300 );
	EXPECT_EQ( h.peer.GetPlayerLateness( 1, 0 ), 0u );
	SendRaw( j, 0, cases[0].bytes );
	Run( 20 );
	EXPECT_EQ( h.peer.GetPlayerLateness( 1, 0 ), 300u );
	EXPECT_EQ( h.peer.GetPlayerLateness( 1, 1 ), 0u );
	EXPECT_NE( h.peer.GetPlayerLateness( 1, 2 ), NET_TURN_NONE ) << "the sample of the report before";
	// The report's flags and turns are the sender's view.
	std::vector<uint32_t> turns( n, NET_TURN_NONE );
	turns[0] = 7;
	// Bit k of the flag word stands for player k, so only player 5 is flagged, and only in player
	// 1's view.
	SendRaw( j, 0, session::ConnectivityReport( 3, n, { 1u << 5 }, turns ) );
	Run( 20 );
	EXPECT_TRUE( h.peer.DoesPlayerFlag( 1, 5 ) );
	EXPECT_FALSE( h.peer.DoesPlayerFlag( 1, 0 ) );
	EXPECT_FALSE( h.peer.DoesPlayerFlag( 0, 5 ) ) << "a report never changes the local view of a player not late here";
}

TEST_F( PeerStallTest, AFreshStallFlagsExactlyTheIndicesOutsideTheSession ) {
	Session( 2 );
	SetThreshold( 5000 );
	PeerEnd &h = *ends[0];
	CutOff( 2 );
	bool seen = false;
	Play( 6000, [&] {
		if ( h.peer.IsStalled() && !seen ) {
			seen = true;
			// Players 0 to 2 are in the session, so indices 3 to 7 of the 8 are expected to be
			// flagged, the silent player 2 not.
			for ( int32_t k = 0; k < 8; k++ ) {
				EXPECT_EQ( h.peer.DoesPlayerFlag( 0, k ), k > 2 ) << k;
			}
		}
	} );
	EXPECT_TRUE( seen );
	EXPECT_EQ( h.Of( 14 ).size(), 1u );
	EXPECT_FALSE( h.peer.IsPlayerSuspect( 2 ) ) << "nobody is flagged by the stall alone";
}

TEST_F( PeerStallTest, ThresholdZeroNeverStallsAndSendsNoReports ) {
	const struct {
		uint32_t threshold;
		bool	 stalls;
	} cases[] = { { 0, false }, { 5000, true } };
	for ( const auto &c : cases ) {
		SCOPED_TRACE( c.threshold );
		// Each case needs a fresh network and clock; the framework's own TearDown later cleans up
		// the last round.
		TearDown();
		SetUp();
		Session( 2 );
		SetThreshold( c.threshold );
		CutOff( 2 );
		Play( 8000 );
		for ( size_t k = 0; k < 2; k++ ) {
			PeerEnd &e = *ends[k];
			EXPECT_EQ( e.peer.IsStalled(), c.stalls ) << k;
			EXPECT_EQ( e.Of( 14 ).empty(), !c.stalls ) << k;
			const int32_t other = static_cast<int32_t>( 1 - k );
			// Players 0 and 1 can still reach each other, and reports come about once a second, so
			// 1500 ms tells flowing from absent.
			EXPECT_EQ( e.peer.GetPlayerReportAge( other ) < 1500u, c.stalls ) << "reports flow only while stalled";
		}
	}
}

TEST_F( PeerStallTest, RelayedTurnsEnterOnlyForAFlaggedPlayerAndOnlyAsTheQueuesSuccessor ) {
	Session( 2 );
	PeerEnd &h = *ends[0];
	PeerEnd &j = *ends[1];
	PeerEnd &k = *ends[2];
	PlayTurns( 1 );
	ASSERT_EQ( h.peer.GetLastTurnFrom( 2 ), 0u );
	const session::Bytes one{ 'r' };
	const struct {
		const char	  *name;
		bool		   flag;
		session::Bytes bytes;
		uint32_t	   newest;
	} cases[] = {
		{ "player not flagged", false, session::RelayedTurn( 2, 1, one ), 0 },
		{ "index out of range", true, session::RelayedTurn( 12, 1, one ), 0 },
		{ "the local player", true, session::RelayedTurn( 0, 1, one ), 0 },
		{ "over the turn maximum", true, session::RelayedTurn( 2, 1, session::Bytes( 401, 1 ) ), 0 },
		{ "header cut short", true, session::Bytes{ 21, 2, 0, 0, 0, 1 }, 0 },
		{ "a gap", true, session::RelayedTurn( 2, 2, one ), 0 },
		{ "a repeat", true, session::RelayedTurn( 2, 0, one ), 0 },
		{ "the successor", true, session::RelayedTurn( 2, 1, one ), 1 },
		{ "the next successor", true, session::RelayedTurn( 2, 2, one ), 2 },
	};
	for ( const auto &c : cases ) {
		// The flag stays set from here on, so the unflagged case has to come first in the table.
		if ( c.flag ) {
			h.peer.FlagPlayer( 2 );
		}
		SendRaw( j, 0, c.bytes );
		Run( 20 );
		// Player 1 relays turns of player 2: with turn 0 held, turn 2 is a gap and turn 0 a
		// repeat; turn 1 enters, and only then does turn 2.
		EXPECT_EQ( h.peer.GetLastTurnFrom( 2 ), c.newest ) << c.name;
	}
	EXPECT_TRUE( h.peer.DoesPlayerFlag( 0, 2 ) );
	// Player 2's own turns 1 and 2 are already held: only its turn 3 enters, numbered 3.
	for ( int t = 0; t < 3; t++ ) {
		const uint8_t m = static_cast<uint8_t>( 'a' + t );
		Q_BufferChain chain;
		chain.PushPiece( &m, 1 );
		ASSERT_TRUE( k.peer.SendToAll( chain ) );
	}
	Run( 100 );
	EXPECT_EQ( h.peer.GetLastTurnFrom( 2 ), 3u );
	EXPECT_EQ( h.pool.GetUsedCount() <= 16u, true ) << "the refused copies went back to the pool";
}

// ---------------------------------------------------------------------------------------------------------------
// Stall scenarios

TEST_F( PeerStallTest, TwoPlayersTheSilentOneIsSuspectThenDroppedAtTheNextStep ) {
	Session( 1 );
	SetThreshold( 5000 );
	PeerEnd &h = *ends[0];
	Play( 500 );
	CutOff( 1 );
	const auto vote = Votes( h, 1 );
	int		   suspectStep = -1, dropStep = -1, step = 0;
	uint32_t   flaggedAt = 0, suspectAt = 0;
	Play( 20000, [&] {
		step++;
		// Read before the vote so that the step in which the flag appears can be told apart.
		const bool flaggedBefore = h.peer.DoesPlayerFlag( 0, 1 ) && h.peer.IsStalled();
		vote();
		if ( !flaggedBefore && h.peer.DoesPlayerFlag( 0, 1 ) && flaggedAt == 0 ) {
			flaggedAt = win::GetTickCount();
		}
		if ( suspectStep < 0 && h.peer.IsPlayerSuspect( 1 ) ) {
			suspectStep = step;
			suspectAt = win::GetTickCount();
		}
		if ( dropStep < 0 && h.peer.GetPlayerState( 1 ) != NPL_ACTIVE ) {
			dropStep = step;
		}
	} );
	ASSERT_GT( suspectStep, 0 );
	EXPECT_EQ( dropStep, suspectStep + 1 ) << "dropped at the step after it became suspect";
	// 4990 leaves two steps of 5 ms for the moment of sampling.
	EXPECT_GE( suspectAt - flaggedAt, 4990u ) << "suspect once no report came for the threshold";
	EXPECT_EQ( h.peer.GetPlayerState( 1 ), NPL_FREE );
	EXPECT_EQ( h.peer.GetPlayerCount(), 1u );
	EXPECT_FALSE( h.peer.IsStalled() );
	const std::vector<std::string> &log = logs[&h];
	const long						last = LastTurnWith( log, 1 );
	ASSERT_GE( last, 0 );
	EXPECT_GT( std::stol( log.back().substr( 0, log.back().find( ':' ) ) ), last + 10 ) << "the host plays on alone";
}

TEST_F( PeerStallTest, ThreePlayersOneCutOffIsDroppedAtTheSameTurnOnBoth ) {
	Session( 2 );
	SetThreshold( 5000 );
	Play( 500 );
	CutOff( 2 );
	// Only the host votes; player 1 has to take the flag from the host's reports.
	Play( 25000, Votes( *ends[0], 2 ) );
	for ( size_t k = 0; k < 2; k++ ) {
		EXPECT_EQ( ends[k]->peer.GetPlayerState( 2 ), NPL_FREE ) << k;
		EXPECT_EQ( ends[k]->peer.GetPlayerCount(), 2u ) << k;
		EXPECT_EQ( ends[k]->Of( 27 ).size(), 1u ) << k;
	}
	EXPECT_FALSE( ends[1]->peer.DoesPlayerFlag( 1, 0 ) ) << "player 1 followed the report about player 2 only";
	ExpectSameLogs( { 0, 1 }, 2 );
	EXPECT_EQ( LastTurnWith( logs[ends[0].get()], 2 ), LastTurnWith( logs[ends[1].get()], 2 ) );
}

TEST_F( PeerStallTest, ACutOffPlayerThatReachedOneMachineOneTurnFurtherLeavesAfterThatTurnEverywhere ) {
	Session( 2 );
	SetThreshold( 5000 );
	Play( 500 );
	// Player 2 loses player 0 first: its next turn reaches player 1 only, which collects it and moves on.
	const int64_t now = static_cast<int64_t>( win::GetTickCount() ) * 1000000ll;
	winsock::AddVirtualPartition( winsock::inet_addr( "10.0.0.1" ), winsock::inet_addr( "10.0.0.3" ), now, FOREVER );
	Play( 1000 );
	// Now player 1 loses player 2 as well, but it already holds the extra turn, which the host can
	// get only from player 1.
	winsock::AddVirtualPartition( winsock::inet_addr( "10.0.0.2" ), winsock::inet_addr( "10.0.0.3" ), 0, FOREVER );
	Play( 100 );
	const uint32_t ahead = ends[1]->peer.GetLastTurnFrom( 2 );
	ASSERT_NE( ahead, NET_TURN_NONE );
	// These checks prove that the cut produced the uneven state; without it there would be no turn
	// to relay.
	ASSERT_EQ( ahead, NextNetTurn( ends[0]->peer.GetLastTurnFrom( 2 ) ) ) << "player 1 holds one more turn of player 2";
	ASSERT_EQ( LastTurnWith( logs[ends[1].get()], 2 ), static_cast<long>( ahead ) ) << "and already collected it";
	Play( 25000, Votes( *ends[0], 2 ) );
	for ( size_t k = 0; k < 2; k++ ) {
		EXPECT_EQ( ends[k]->peer.GetPlayerState( 2 ), NPL_FREE ) << k;
		EXPECT_EQ( LastTurnWith( logs[ends[k].get()], 2 ), static_cast<long>( ahead ) )
			<< k << ": the relayed turn was executed before the leave";
	}
	ExpectSameLogs( { 0, 1 }, 2 );
}

TEST_F( PeerStallTest, EightPlayersUnderLossDropTheOnePartitionedAwayForGood ) {
	Session( 7 );
	SetThreshold( 5000 );
	winsock::VirtualFaults f;
	f.lossRate = 0.1f;
	f.baseDelayUs = 10000;
	f.receiveQueueLimit = 4096;
	winsock::SetVirtualFaults( f );
	Play( 1000 );
	CutOff( 5 );
	Play( 30000, Votes( *ends[0], 5 ) );
	std::vector<size_t> remaining;
	for ( size_t k = 0; k < 8; k++ ) {
		if ( k != 5 ) {
			// Player 0 comes first in the list, so ExpectSameLogs() uses its log as the reference.
			remaining.push_back( k );
			EXPECT_EQ( ends[k]->peer.GetPlayerState( 5 ), NPL_FREE ) << k;
			EXPECT_EQ( ends[k]->peer.GetPlayerCount(), 7u ) << k;
		}
	}
	ExpectSameLogs( remaining, 5 );
}

TEST_F( PeerStallTest, OnlyOnePlayerIsDroppedPerStepWhenTwoAreSuspect ) {
	Session( 3 );
	SetThreshold( 5000 );
	Play( 500 );
	CutOff( 2 );
	CutOff( 3 );
	const auto votes2 = Votes( *ends[0], 2 ), votes3 = Votes( *ends[0], 3 );
	bool	   both = false, twoInOneStep = false;
	bool	   active[2][2] = { { true, true }, { true, true } };
	Play( 30000, [&] {
		for ( size_t k = 0; k < 2; k++ ) {
			const bool now2 = ends[k]->peer.GetPlayerState( 2 ) == NPL_ACTIVE;
			const bool now3 = ends[k]->peer.GetPlayerState( 3 ) == NPL_ACTIVE;
			twoInOneStep = twoInOneStep || ( active[k][0] && !now2 && active[k][1] && !now3 );
			active[k][0] = now2;
			active[k][1] = now3;
			// Sampled before the votes of this step; without this overlap the test would not have
			// met the case of two suspects.
			both = both || ( ends[k]->peer.IsPlayerSuspect( 2 ) && ends[k]->peer.IsPlayerSuspect( 3 ) );
		}
		votes2();
		votes3();
	} );
	EXPECT_TRUE( both ) << "both were suspect at once";
	for ( size_t k = 0; k < 2; k++ ) {
		EXPECT_EQ( ends[k]->peer.GetPlayerCount(), 2u ) << k;
	}
	ExpectSameLogs( { 0, 1 }, 2 );
	// Compared once for each dropped player, because the length asked for depends on that player's
	// last turn.
	ExpectSameLogs( { 0, 1 }, 3 );
}

} // namespace
