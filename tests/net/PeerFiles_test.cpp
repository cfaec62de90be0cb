/*
 * Sends files between peers on the virtual network and clock and checks what both ends report and
 * what lands on disk. Offer() has the host offer a file to player 1 and returns the id that the
 * later calls need; Accept() sets the target and then accepts, and RunUntilReceived() moves time
 * on until the receiver logs completion. Results are read from each peer's event log: 17 is an
 * offer at the receiver, 19 a refusal at the sender, 20 and 21 completion at the receiver and the
 * sender, 22 a cancellation. Time passes only inside Run().
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "net/Q_NetPeer.h"
#include "platform/net/VirtualNetwork.h"
#include "platform/win/Clock.h"
#include "tests/net/PeerFixture.h"
#include "tools/SessionMessages.h"

namespace {

// Adds a scratch folder on the real disk to the virtual peers. In the helpers ends[0] is the
// sender and ends[1] the receiver.
class PeerFilesTest : public NetPeerTest {
protected:
	std::filesystem::path folder;

	void SetUp() override {
		NetPeerTest::SetUp();
		std::random_device random;
		folder = std::filesystem::temp_directory_path() /
				 ( "qz_files_" + std::to_string( random() ) + "_" + std::to_string( random() ) );
		std::filesystem::create_directories( folder );
	}
	void TearDown() override {
		// The base destroys the peers first, so the folder is removed only when no peer is left to
		// use it.
		NetPeerTest::TearDown();
		// This overload of remove_all reports an error instead of throwing, so a file that cannot
		// be deleted does not fail the test.
		std::error_code ignored;
		std::filesystem::remove_all( folder, ignored );
	}
	// The engine path of a host path.
	static std::string Engine( const std::filesystem::path &p ) {
		std::string text = p.string();
		for ( char &c : text ) {
			c = c == '/' ? '\\' : c;
		}
		return text;
	}
	// The contents depend only on size and seed, so the same call writes the same bytes again;
	// size 0 gives an empty file.
	std::filesystem::path WriteFile( const std::string &name, size_t size, uint32_t seed = 1 ) {
		std::vector<char> bytes( size );
		std::mt19937	  random( seed );
		for ( char &b : bytes ) {
			b = static_cast<char>( random() );
		}
		const std::filesystem::path p = folder / name;
		std::ofstream( p, std::ios::binary ).write( bytes.data(), static_cast<std::streamsize>( size ) );
		return p;
	}
	static std::string Read( const std::filesystem::path &p ) {
		std::ifstream in( p, std::ios::binary );
		return std::string( std::istreambuf_iterator<char>( in ), {} );
	}
	// Offers a file from the host to player 1 and returns the receiver's id of it (-1 when no offer arrived).
	int32_t Offer( const std::filesystem::path &file, int32_t tag = 7 ) {
		PeerEnd		&r = *ends[1];
		// Offers logged earlier in the test are counted first, so that only a single new one
		// within 50 ms yields an id.
		const size_t before = r.Of( 17 ).size();
		if ( !ends[0]->peer.SendFile( 1, Engine( file ).c_str(), tag ) ) {
			return -1;
		}
		Run( 50 );
		return r.Of( 17 ).size() == before + 1 ? r.Of( 17 ).back().a : -1;
	}
	bool Accept( int32_t id, const std::filesystem::path &target ) {
		PeerEnd &r = *ends[1];
		// The target comes first; when it is refused, the offer is not accepted.
		return r.peer.SetFileTarget( id, Engine( target ).c_str() ) && r.peer.AcceptFile( id );
	}
	// The argument which picks 0 for offers still open, 1 for files being received and 2 for files
	// being sent.
	static uint32_t Count( Q_NetPeer &p, int which ) {
		uint32_t o = 0, r = 0, s = 0;
		p.GetFileCounts( &o, &r, &s );
		return which == 0 ? o : which == 1 ? r :
											 s;
	}
	// Runs until the receiver reports the file complete or the time is up.
	bool RunUntilReceived( int32_t id, uint32_t ms ) {
		// The whole log is searched after each step, so a completion logged before the call counts
		// too.
		for ( uint32_t t = 0; t < ms; t += 5 ) {
			Run( 5 );
			for ( const Q_NetEvent &e : ends[1]->Of( 20 ) ) {
				if ( e.a == id ) {
					return true;
				}
			}
		}
		return false;
	}
};

TEST_F( PeerFilesTest, AnEmptyFileCompletesOnBothSidesWithTheFirstSendStep ) {
	Session( 1 );
	PeerEnd		 &s = *ends[0];
	PeerEnd		 &r = *ends[1];
	const int32_t id = Offer( WriteFile( "empty.lvl", 0 ), 3 );
	ASSERT_GE( id, 0 );
	Q_FileTransfer t{};
	ASSERT_TRUE( r.peer.FindFile( id, &t ) );
	EXPECT_STREQ( t.path, "empty.lvl" ) << "the name after the last separator";
	EXPECT_EQ( t.tag, 3 );
	EXPECT_EQ( t.size, 0u );
	EXPECT_EQ( t.direction, 2 );
	EXPECT_EQ( Count( s.peer, 0 ), 1u );
	const std::filesystem::path target = folder / "in" / "deeper" / "empty.lvl";
	ASSERT_TRUE( Accept( id, target ) );
	EXPECT_EQ( Count( r.peer, 1 ), 1u );
	ASSERT_TRUE( RunUntilReceived( id, 500 ) );
	ASSERT_EQ( s.Of( 18 ).size(), 1u );
	ASSERT_EQ( s.Of( 21 ).size(), 1u );
	EXPECT_TRUE( std::filesystem::exists( target ) ) << "missing folders are created";
	EXPECT_EQ( std::filesystem::file_size( target ), 0u );
	for ( int w = 0; w < 3; w++ ) {
		EXPECT_EQ( Count( s.peer, w ), 0u );
		EXPECT_EQ( Count( r.peer, w ), 0u );
	}
}

TEST_F( PeerFilesTest, TheFirstChunkIsOneHundredBytesOrOneHundredTwentyWithAnEmptyQueue ) {
	Session( 1 );
	PeerEnd &s = *ends[0];
	PeerEnd &r = *ends[1];
	// Both rounds use one session and the same file bytes; only the queue at the first send step
	// differs.
	for ( const bool busy : { false, true } ) {
		SCOPED_TRACE( busy );
		const int32_t id = Offer( WriteFile( "level.lvl", 10000 ) );
		ASSERT_GE( id, 0 );
		ASSERT_TRUE( Accept( id, folder / ( busy ? "busy.lvl" : "idle.lvl" ) ) );
		Run( 5 ); // the acceptance leaves the receiver
		if ( busy ) {
			// Three reliable messages the receiver cannot acknowledge are queued at the first send step.
			const uint8_t m[8] = {};
			for ( int i = 0; i < 3; i++ ) {
				ASSERT_TRUE( s.peer.SendBufferTo( m, sizeof( m ), 3, 1 ) );
			}
			// Holding the receiver's sends keeps its acknowledgements back, so the three messages
			// stay queued at the sender.
			winsock::SetVirtualSendsHeld( r.host, true );
		}
		Q_FileTransfer t{};
		// Stops at the step that shows the first chunk, before a second can change done; 20 steps
		// of 5 ms are the limit.
		for ( int i = 0; i < 20 && ( !s.peer.FindFile( id, &t ) || t.chunksSent == 0 ); i++ ) {
			Run( 5 );
		}
		winsock::SetVirtualSendsHeld( r.host, false );
		EXPECT_EQ( t.chunksSent, 1u );
		EXPECT_EQ( t.done, busy ? 100u : 120u );
		ASSERT_TRUE( RunUntilReceived( id, 20000 ) );
		EXPECT_EQ( Read( folder / ( busy ? "busy.lvl" : "idle.lvl" ) ), Read( folder / "level.lvl" ) );
		int32_t sender = -1;
		// The packets belong to the caller once received, and the three messages of the busy round
		// are returned to the receiver's pool here.
		while ( const Q_PacketHandle p = r.peer.ReceiveMessage( &sender ) ) {
			r.pool.Free( p );
		}
	}
}

TEST_F( PeerFilesTest, ChunksNeverExceedTheMaximumPayload ) {
	Q_NetPeerSettings settings = GameSettings();
	settings.maxUserMessage = settings.maxTurnMessage = 256;
	settings.maxSessionName = settings.maxSessionData = settings.maxPlayerData = 200;
	// Session() opens its peers with the default sizes, so this test joins the two by hand.
	PeerEnd &s = Add();
	ASSERT_TRUE( s.Open( hosts[0], settings ) );
	ASSERT_TRUE( s.Host() );
	PeerEnd &r = Add();
	ASSERT_TRUE( r.Open( hosts[1], settings ) );
	ASSERT_TRUE( r.Join( "10.0.0.1" ) );
	Run( 300 );
	ASSERT_EQ( r.peer.GetState(), NPS_IN_SESSION );
	const int32_t id = Offer( WriteFile( "big.lvl", 40000 ) );
	ASSERT_GE( id, 0 );
	ASSERT_TRUE( Accept( id, folder / "big.in" ) );
	uint32_t largest = 0;
	for ( int i = 0; i < 20000 && s.Of( 21 ).empty(); i++ ) {
		Run( 5 );
		// The largest chunk is sampled after every step; the lambda captures nothing and gets its
		// result variable through context.
		s.peer.ForEachSending(
			[]( const Q_FileTransfer &t, void *context ) {
				uint32_t &l = *static_cast<uint32_t *>( context );
				l = t.previousChunk > l ? t.previousChunk : l;
			},
			&largest );
	}
	ASSERT_TRUE( RunUntilReceived( id, 1000 ) );
	// Equality shows that the chunk size does grow up to the limit, not only that it stays below.
	EXPECT_EQ( largest, 235u ) << "256 - 21";
	EXPECT_EQ( Read( folder / "big.in" ), Read( folder / "big.lvl" ) );
}

// The receiver sends no reliable data of its own during the transfer; its acknowledgements must not keep the
// delay its first samples gave, or the sender's latency, and with it the chunk rate, stays at that delay.
TEST_F( PeerFilesTest, OnAnIdleLinkTheSenderLatencyStaysAtTheLink ) {
	Session( 1 );
	PeerEnd		 &s = *ends[0];
	const int32_t id = Offer( WriteFile( "idle.lvl", 200000 ) );
	ASSERT_GE( id, 0 );
	ASSERT_TRUE( Accept( id, folder / "idle.in" ) );
	ASSERT_TRUE( RunUntilReceived( id, 100000 ) );
	EXPECT_EQ( Read( folder / "idle.in" ), Read( folder / "idle.lvl" ) );
	EXPECT_LE( s.peer.GetPlayerLatency( 1 ), 3 ) << "a tick each way";
}

TEST_F( PeerFilesTest, DecliningRemovesTheOfferOnBothSides ) {
	Session( 1 );
	PeerEnd		 &s = *ends[0];
	PeerEnd		 &r = *ends[1];
	const int32_t id = Offer( WriteFile( "x.lvl", 10 ) );
	ASSERT_GE( id, 0 );
	// A wrong id must fail without touching the real offer, which is declined next.
	EXPECT_FALSE( r.peer.AcceptFile( id + 1 ) ) << "no such offer";
	r.peer.DeclineFile( id, 1 );
	Run( 50 );
	ASSERT_EQ( s.Of( 19 ).size(), 1u );
	EXPECT_EQ( s.Of( 19 )[0].a, id );
	EXPECT_EQ( Count( s.peer, 0 ), 0u );
	EXPECT_EQ( Count( r.peer, 0 ), 0u );
	EXPECT_FALSE( s.peer.SendFile( 1, Engine( folder / "missing.lvl" ).c_str(), 0 ) ) << "no such file";
	// The file exists here, so the unknown player alone makes the call fail.
	EXPECT_FALSE( s.peer.SendFile( 5, Engine( folder / "x.lvl" ).c_str(), 0 ) ) << "no such player";
}

TEST_F( PeerFilesTest, CancellingDiscardsThePartialFileAndKeepsTheOldOne ) {
	Session( 1 );
	PeerEnd					   &s = *ends[0];
	PeerEnd					   &r = *ends[1];
	const std::filesystem::path target = folder / "kept.lvl";
	std::ofstream( target ) << "old";
	for ( const bool byReceiver : { true, false } ) {
		SCOPED_TRACE( byReceiver );
		// Cleared so that the counts of event 22 below belong to this round alone.
		s.events.clear();
		r.events.clear();
		const int32_t id = Offer( WriteFile( "long.lvl", 200000 ) );
		ASSERT_GE( id, 0 );
		ASSERT_TRUE( Accept( id, target ) );
		Run( 300 );
		Q_FileTransfer t{};
		ASSERT_TRUE( r.peer.FindFile( id, &t ) );
		// Some bytes but not all must have arrived, or the cancel would not hit a running
		// transfer.
		ASSERT_GT( t.done, 0u );
		ASSERT_LT( t.done, t.size );
		( byReceiver ? r : s ).peer.CancelFile( id, 3 );
		Run( 50 );
		ASSERT_EQ( s.Of( 22 ).size(), 1u );
		ASSERT_EQ( r.Of( 22 ).size(), 1u );
		EXPECT_EQ( Count( s.peer, 2 ), 0u );
		EXPECT_EQ( Count( r.peer, 1 ), 0u );
		EXPECT_EQ( Read( target ), "old" );
		EXPECT_FALSE( std::filesystem::exists( folder / "kept.lvl.part" ) );
	}
}

TEST_F( PeerFilesTest, AReceiverThatLeavesIsCancelledAtTheNextSendStep ) {
	Session( 1 );
	PeerEnd		 &s = *ends[0];
	PeerEnd		 &r = *ends[1];
	const int32_t id = Offer( WriteFile( "long.lvl", 200000 ) );
	ASSERT_GE( id, 0 );
	ASSERT_TRUE( Accept( id, folder / "gone.lvl" ) );
	Run( 200 );
	// The host must be sending when the receiver leaves, or there would be nothing to cancel.
	ASSERT_EQ( Count( s.peer, 2 ), 1u );
	r.peer.Leave( nullptr, nullptr );
	Run( 300 );
	ASSERT_EQ( s.Of( 22 ).size(), 1u );
	EXPECT_EQ( s.Of( 22 )[0].a, id );
	EXPECT_EQ( Count( s.peer, 2 ), 0u );
	EXPECT_FALSE( std::filesystem::exists( folder / "gone.lvl.part" ) ) << "the leaving receiver discarded its part";
}

TEST_F( PeerFilesTest, AMegabyteUnderLossArrivesByteIdentical ) {
	Session( 1 );
	winsock::VirtualFaults f;
	f.lossRate = 0.1f;
	f.baseDelayUs = 10000;
	f.receiveQueueLimit = 4096;
	// The faults start after the join: about one packet in ten is lost, and the base delay is
	// 10000 us, or 10 ms.
	winsock::SetVirtualFaults( f );
	const std::filesystem::path source = WriteFile( "mega.lvl", 1 << 20, 9 );
	const int32_t				id = Offer( source );
	ASSERT_GE( id, 0 );
	ASSERT_TRUE( Accept( id, folder / "mega.in" ) );
	ASSERT_TRUE( RunUntilReceived( id, 600000 ) );
	EXPECT_EQ( Read( folder / "mega.in" ), Read( source ) );
	EXPECT_EQ( ends[0]->Of( 21 ).size(), 1u );
}

TEST_F( PeerFilesTest, HostileFileMessagesAreDropped ) {
	Session( 2 );
	PeerEnd		 &s = *ends[0];
	PeerEnd		 &r = *ends[1];
	PeerEnd		 &x = *ends[2];
	const int32_t id = Offer( WriteFile( "small.lvl", 300 ) );
	ASSERT_GE( id, 0 );
	ASSERT_TRUE( Accept( id, folder / "small.in" ) );
	// Player 2 sends with the same id: matched on the connection too, so none of it touches the transfer.
	const auto raw = [&]( PeerEnd &from, int32_t to, const session::Bytes &b ) {
		// The transport sends from the current virtual host, so it has to be switched to the
		// sending peer first.
		winsock::SetCurrentVirtualHost( from.host );
		ASSERT_TRUE( from.peer.GetTransport()->SendBytes( from.peer.GetPlayerConnection( to ), b.data(),
														  static_cast<uint32_t>( b.size() ), true ) );
	};
	raw( x, 1, session::FileEnd( 29, static_cast<uint32_t>( id ), 1 ) );
	raw( x, 1, session::FileChunk( static_cast<uint32_t>( id ), session::Bytes( 50, 1 ) ) );
	std::string	   unterminated( 40, 'n' );
	session::Bytes noEnd = session::FileOffer( 9, 10, 0, unterminated.c_str() );
	// Dropping the last byte takes away the terminating zero of the name.
	noEnd.pop_back();
	raw( x, 1, noEnd );
	raw( x, 1, session::FileOffer( 10, 10, 0, std::string( 260, 'n' ).c_str() ) );
	raw( x, 1, session::Bytes{ 25, 1, 2 } );
	raw( x, 0, session::OneWord( 26, static_cast<uint32_t>( id ) ) );
	Run( 100 );
	EXPECT_EQ( r.Of( 22 ).size(), 0u );
	EXPECT_EQ( r.Of( 17 ).size(), 1u ) << "only the real offer";
	ASSERT_TRUE( RunUntilReceived( id, 5000 ) );
	EXPECT_EQ( Read( folder / "small.in" ), Read( folder / "small.lvl" ) );
	// The bad messages are dropped, but their sender stays in the session.
	EXPECT_EQ( r.peer.GetPlayerCount(), 3u );
	// A sender that goes past the announced size: the transfer is cancelled and its part discarded.
	raw( x, 1, session::FileOffer( 77, 10, 0, "over.lvl" ) );
	Run( 50 );
	ASSERT_EQ( r.Of( 17 ).back().a, 77 );
	ASSERT_TRUE( Accept( 77, folder / "over.in" ) );
	// 6 bytes fit the announced 10; the second 6 make 12 and end the transfer.
	raw( x, 1, session::FileChunk( 77, session::Bytes( 6, 1 ) ) );
	raw( x, 1, session::FileChunk( 77, session::Bytes( 6, 1 ) ) );
	Run( 50 );
	ASSERT_EQ( r.Of( 22 ).size(), 1u );
	EXPECT_EQ( r.Of( 22 )[0].a, 77 );
	EXPECT_FALSE( std::filesystem::exists( folder / "over.in" ) );
	EXPECT_FALSE( std::filesystem::exists( folder / "over.in.part" ) );
	(void)s;
}

} // namespace
