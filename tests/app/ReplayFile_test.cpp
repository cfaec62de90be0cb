/*
 * Checks the recording and playback of replays by writing real files into a test folder and
 * reading them back. A recording goes through StartRecording, WriteRecord, SetLocalPlayerSlot and
 * Finish; playback goes through OpenForPlayback, ReadRecord and Finish. The tests rely on this
 * file layout: 28 header bytes, the game setup, the profile list, then records of a 4-byte length
 * word plus payload, closed by a 12-byte end marker. Setup and options pass through the globals
 * g_GameSetup and g_GameOptions, so the fixture resets them around each test. Several tests patch
 * or cut a good file at offsets counted back from its end.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/ReplayFile.h"
#include "app/ReplayProfileList.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "tests/app/AppTestFiles.h"

namespace {

// A profile list in the stored shape: version 1, the list's first word, a count, then
// per profile its version word and eleven floats.
class FakeProfiles : public ReplayProfileList {
public:
	uint32_t						   firstWord = 1;
	std::vector<std::array<float, 11>> profiles;

	bool WriteWithVersion( Q_File &file ) const override {
		Q_ByteWriter out( file );
		out.WriteS32( 1 );
		out.WriteU32( firstWord );
		out.WriteU32( static_cast<uint32_t>( profiles.size() ) );
		for ( const auto &p : profiles ) {
			out.WriteS32( 1 );
			out.WriteFloatArray( p.data(), 11 );
		}
		return out.Flush();
	}
	// Reads into locals and takes them over only once the whole list has been read, so a list cut
	// short leaves firstWord and profiles as they were.
	bool ReadWithVersion( Q_File &file ) override {
		Q_ByteReader in( file );
		int32_t		 version = 0;
		uint32_t	 word = 0;
		uint32_t	 count = 0;
		in.ReadS32( version );
		in.ReadU32( word );
		// 48 is the stored size of one profile: a 4-byte version word and 11 floats of 4 bytes.
		in.ReadCountMax( count, 64, 48 );
		// After a failed read the count means nothing, so nothing is allocated and the loop is
		// skipped.
		std::vector<std::array<float, 11>> read( in.IsOk() ? count : 0 );
		for ( auto &p : read ) {
			in.ReadS32( version );
			in.ReadFloatArray( p.data(), 11 );
		}
		if ( !in.IsOk() ) {
			return false;
		}
		firstWord = word;
		profiles = read;
		return true;
	}
};

// Builds a turn record of 12 + 4 * payloadWords bytes. The payload words depend on the turn, so
// mixed-up records show in a comparison: turn 2 with 250 words carries 2000 to 2249 in 1012 bytes.
std::vector<uint8_t> TurnMessage( uint32_t turn, uint32_t slot, uint32_t payloadWords ) {
	std::vector<uint8_t> bytes;
	AppendU32( bytes, 99 );
	AppendU32( bytes, turn );
	AppendU32( bytes, slot );
	for ( uint32_t i = 0; i < payloadWords; i++ ) {
		AppendU32( bytes, turn * 1000 + i );
	}
	return bytes;
}

// Gives each test a setup and a two-entry profile list with recognisable values, which the tests
// look for again after playback.
class ReplayFileTest : public ::testing::Test {
protected:
	AppTestFolder folder;
	FakeProfiles  profiles;
	// Declared after profiles, so it is destroyed before the list it was given.
	ReplayFile	  replay;
	const char	 *name = "Replays\\Replay_Tester.svy";
	const char	 *hostName = "Replays/Replay_Tester.svy";

	void SetUp() override {
		g_GameOptions.gameType = 0;
		g_GameSetup.Reset();
		g_GameSetup.levelName.AssignNarrow( "Levels\\Ford.lvl" );
		g_GameSetup.randomSeed = 777;
		g_GameSetup.gameSpeed = 6;
		// Set so that a test can see StartRecording clear it.
		g_GameSetup.recordReplay = 1;
		g_GameSetup.slots[0].takingPart = 1;
		g_GameSetup.slots[0].playerName.AssignNarrow( "Ayla" );
		g_GameSetup.slots[0].playerType = GameSetup::PLAYER_TYPE_HUMAN;
		g_GameSetup.slots[1].takingPart = 1;
		g_GameSetup.slots[1].playerType = GameSetup::PLAYER_TYPE_COMPUTER;
		g_GameSetup.slots[1].computerProfile = 1;
		profiles.firstWord = 1;
		profiles.profiles = { { 50, 50, 50, 50, 30, 50, 50, 50, 50, 50, 50 }, { 90, 10, 20, 30, 45, 50, 60, 70, 80, 0, 100 } };
		replay.SetProfileList( &profiles );
	}
	void TearDown() override {
		// The result is ignored on purpose: Finish returns false when the test has left nothing
		// open.
		replay.Finish();
		g_GameSetup.Reset();
		g_GameOptions.gameType = 0;
	}

	// Records the given records and finishes with local slot 2.
	void Record( const std::vector<std::vector<uint8_t>> &records ) {
		ASSERT_TRUE( replay.StartRecording( folder.EnginePath( hostName ) ) );
		for ( const auto &r : records ) {
			ASSERT_TRUE( replay.WriteRecord( 0, r.data(), static_cast<uint32_t>( r.size() ) ) );
		}
		replay.SetLocalPlayerSlot( 2 );
		ASSERT_TRUE( replay.Finish() );
	}
};

TEST_F( ReplayFileTest, RecordsAndPlaysBackTheSameStream ) {
	// Records of 24, 12 and 1012 bytes: an ordinary one, one without payload and one just under
	// the 1024-byte limit.
	const std::vector<std::vector<uint8_t>> turns = { TurnMessage( 1, 0, 3 ), TurnMessage( 1, 1, 0 ), TurnMessage( 2, 0, 250 ) };
	ASSERT_TRUE( replay.StartRecording( folder.EnginePath( hostName ) ) );
	EXPECT_TRUE( replay.IsRecording() );
	EXPECT_EQ( g_GameSetup.recordReplay, 0 ) << "the writer clears the record flag";
	for ( const auto &t : turns ) {
		ASSERT_TRUE( replay.WriteRecord( 0, t.data(), static_cast<uint32_t>( t.size() ) ) );
	}
	ASSERT_TRUE( replay.WritePlayerLeftMarker( 1 ) );
	replay.SetLocalPlayerSlot( 2 );
	ASSERT_TRUE( replay.Finish() );
	EXPECT_FALSE( replay.IsRecording() );

	const std::vector<uint8_t> file = folder.ReadBytes( hostName );
	// 40 bytes are the 28 of the header and the 12 of the end marker; the offsets below need at
	// least these.
	ASSERT_GE( file.size(), 40u );
	const uint32_t header[7] = { 0x0BADF00Du, 0, 2, 0xFFFFFFFFu, 0, 0, 0 };
	for ( int i = 0; i < 7; i++ ) {
		EXPECT_EQ( LoadU32( file, i * 4 ), header[i] ) << "header word " << i;
	}
	EXPECT_EQ( LoadU32( file, 28 ), 4u ) << "setup version";
	// The end marker is stored like any other record: length 8, then the words 100 and 3.
	EXPECT_EQ( LoadU32( file, file.size() - 12 ), 8u );
	EXPECT_EQ( LoadU32( file, file.size() - 8 ), 100u );
	EXPECT_EQ( LoadU32( file, file.size() - 4 ), 3u );
	EXPECT_EQ( folder.ListAll().size(), 2u ) << "only the folder and the replay: nothing left aside";

	// Everything playback has to restore is wiped or set to a contrary value first, so the checks
	// below can pass only with what the file supplies.
	g_GameSetup.Reset();
	g_GameSetup.sessionMode = 1;
	g_GameSetup.recordReplay = 1;
	profiles.profiles.clear();
	ASSERT_TRUE( replay.OpenForPlayback( folder.EnginePath( hostName ) ) );
	EXPECT_TRUE( replay.IsPlaying() );
	EXPECT_STREQ( g_GameSetup.levelName.GetNarrow(), "Levels\\Ford.lvl" );
	EXPECT_EQ( g_GameSetup.randomSeed, 777u );
	EXPECT_EQ( g_GameSetup.gameSpeed, 6 );
	EXPECT_EQ( g_GameSetup.slots[1].computerProfile, 1 );
	EXPECT_EQ( g_GameSetup.sessionMode, 0 ) << "a replay plays as a local game";
	EXPECT_EQ( g_GameSetup.recordReplay, 0 );
	EXPECT_EQ( g_GameOptions.gameType, 2 ) << "the options know a replay plays";
	ASSERT_EQ( profiles.profiles.size(), 2u );
	EXPECT_EQ( profiles.profiles[1][10], 100.0f );

	uint8_t	 buffer[ReplayFile::MAX_RECORD_BYTES];
	uint32_t length = 0;
	for ( const auto &t : turns ) {
		ASSERT_TRUE( replay.ReadRecord( buffer, sizeof( buffer ), length ) );
		ASSERT_EQ( std::vector<uint8_t>( buffer, buffer + length ), t );
		EXPECT_EQ( ReplayFile::RecordKind( buffer, length ), ReplayFile::RECORD_TURN );
	}
	ASSERT_TRUE( replay.ReadRecord( buffer, sizeof( buffer ), length ) );
	EXPECT_EQ( ReplayFile::RecordKind( buffer, length ), ReplayFile::MARKER_PLAYER_LEFT );
	EXPECT_EQ( ReplayFile::MarkerSlot( buffer, length ), 1 );
	// The end marker is handed to the caller as a record of its own; only the read after it
	// returns false.
	ASSERT_TRUE( replay.ReadRecord( buffer, sizeof( buffer ), length ) );
	EXPECT_EQ( ReplayFile::RecordKind( buffer, length ), ReplayFile::MARKER_END );
	EXPECT_FALSE( replay.ReadRecord( buffer, sizeof( buffer ), length ) ) << "end of file";
	EXPECT_FALSE( replay.ReadRecord( buffer, sizeof( buffer ), length ) );
	EXPECT_TRUE( replay.IsPlaying() ) << "the game runs on without commands";

	EXPECT_TRUE( replay.Finish() );
	EXPECT_FALSE( replay.IsPlaying() );
	EXPECT_EQ( folder.ReadBytes( hostName ), file ) << "playback never writes";
}

// A length word beyond the 1024-byte turn buffer (or beyond the caller's buffer) is
// refused, and playback treats it as the end of the file.
TEST_F( ReplayFileTest, OversizedRecordIsRefusedAndEndsPlayback ) {
	Record( { TurnMessage( 1, 0, 1 ), TurnMessage( 2, 0, 1 ) } );
	std::vector<uint8_t> file = folder.ReadBytes( hostName );
	// Counts back over the 12-byte end marker and two records of 4 + 16 bytes, so the first length
	// word lies 52 bytes before the end, whatever the setup and profiles take up.
	const size_t		 firstRecord = file.size() - 12 - 2 * ( 4 + 16 );
	ASSERT_EQ( LoadU32( file, firstRecord ), 16u );

	struct Case {
		const char *what;
		uint32_t	length;
		uint32_t	bufferSize;
	};
	const Case cases[] = {
		{ "one byte beyond the turn buffer", ReplayFile::MAX_RECORD_BYTES + 1, 4096 },
		{ "huge length", 0xFFFFFFF0u, 4096 },
		{ "longer than the caller's buffer", 16, 12 },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.what );
		std::vector<uint8_t> crafted = file;
		for ( int i = 0; i < 4; i++ ) {
			// The length word is stored low byte first: 1025 (0x401) becomes 01 04 00 00.
			crafted[firstRecord + i] = static_cast<uint8_t>( c.length >> ( 8 * i ) );
		}
		folder.WriteBytes( "crafted.svy", crafted );
		ASSERT_TRUE( replay.OpenForPlayback( folder.EnginePath( "crafted.svy" ) ) );
		// One byte more than the largest bufferSize, so buffer[c.bufferSize] is a guard byte in
		// each case: index 4096 or 12.
		std::vector<uint8_t> buffer( 4097, 0xAB );
		// Starts at a value other than 0 to show that the refused read itself clears it.
		uint32_t			 length = 99;
		EXPECT_FALSE( replay.ReadRecord( buffer.data(), c.bufferSize, length ) );
		EXPECT_EQ( length, 0u );
		EXPECT_EQ( buffer[c.bufferSize], 0xAB ) << "nothing written beyond the buffer";
		// The second record is intact and would fit in 4096 bytes, so a false here shows that the
		// refusal ended the stream.
		EXPECT_FALSE( replay.ReadRecord( buffer.data(), 4096, length ) ) << "later records are not reached";
		replay.Finish();
	}

	// A recording cut off inside a record (no end marker) plays up to the last whole record.
	folder.WriteBytes( "cut.svy", std::vector<uint8_t>( file.begin(), file.begin() + static_cast<long>( firstRecord ) + 4 + 16 + 9 ) );
	// The cut keeps the first record's 20 bytes and 9 of the second's: its length word and 5 of
	// its 16 payload bytes.
	ASSERT_TRUE( replay.OpenForPlayback( folder.EnginePath( "cut.svy" ) ) );
	uint8_t	 buffer[ReplayFile::MAX_RECORD_BYTES];
	uint32_t length = 0;
	EXPECT_TRUE( replay.ReadRecord( buffer, sizeof( buffer ), length ) );
	EXPECT_FALSE( replay.ReadRecord( buffer, sizeof( buffer ), length ) );
	EXPECT_FALSE( replay.ReadRecord( buffer, sizeof( buffer ), length ) );
}

// A false from ReadRecord need not mean the end of the file: an empty record gives it too, and the
// next read goes on with the following record.
TEST_F( ReplayFileTest, ZeroLengthRecordEndsOnlyTheTurn ) {
	const std::vector<uint8_t> last = TurnMessage( 5, 0, 2 );
	ASSERT_TRUE( replay.StartRecording( folder.EnginePath( hostName ) ) );
	ASSERT_TRUE( replay.WriteRecord( 0, nullptr, 0 ) );
	ASSERT_TRUE( replay.WriteRecord( 0, last.data(), static_cast<uint32_t>( last.size() ) ) );
	// Length words count and the header, setup and profiles do not: 4 for the empty record, then 4
	// + 20 for the second, 28 in all.
	EXPECT_EQ( replay.GetRecordedBytes(), 4u + 4u + static_cast<uint32_t>( last.size() ) );
	ASSERT_TRUE( replay.Finish() );

	ASSERT_TRUE( replay.OpenForPlayback( folder.EnginePath( hostName ) ) );
	uint8_t	 buffer[ReplayFile::MAX_RECORD_BYTES];
	uint32_t length = 0;
	EXPECT_FALSE( replay.ReadRecord( buffer, sizeof( buffer ), length ) );
	ASSERT_TRUE( replay.ReadRecord( buffer, sizeof( buffer ), length ) );
	EXPECT_EQ( std::vector<uint8_t>( buffer, buffer + length ), last );
}

TEST_F( ReplayFileTest, PlaybackRefusesBadFilesAndKeepsTheSetup ) {
	Record( { TurnMessage( 1, 0, 1 ) } );
	const std::vector<uint8_t> good = folder.ReadBytes( hostName );

	std::vector<uint8_t> badMagic = good;
	badMagic[0] ^= 1;
	folder.WriteBytes( "magic.svy", badMagic );
	// 20 bytes end inside the 28-byte header.
	folder.WriteBytes( "header.svy", std::vector<uint8_t>( good.begin(), good.begin() + 20 ) );
	folder.WriteBytes( "setup.svy", std::vector<uint8_t>( good.begin(), good.begin() + 200 ) );
	// The profile list ends where the single 20-byte record begins. Cutting 5 bytes more removes
	// the last float and one byte of the float before it, so the failure comes at the very end of
	// the list.
	const size_t profilesEnd = good.size() - 12 - ( 4 + 16 );
	folder.WriteBytes( "profiles.svy", std::vector<uint8_t>( good.begin(), good.begin() + static_cast<long>( profilesEnd ) - 5 ) );

	for ( const char *file : { "magic.svy", "header.svy", "setup.svy", "profiles.svy", "missing.svy" } ) {
		SCOPED_TRACE( file );
		// Set anew for each file with values a successful open would replace: playback sets
		// sessionMode to 0 and takes the level name from the replay.
		g_GameSetup.Reset();
		g_GameSetup.levelName.AssignNarrow( "Levels\\Menu.lvl" );
		g_GameSetup.sessionMode = 1;
		EXPECT_FALSE( replay.OpenForPlayback( folder.EnginePath( file ) ) );
		EXPECT_FALSE( replay.IsPlaying() );
		EXPECT_STREQ( g_GameSetup.levelName.GetNarrow(), "Levels\\Menu.lvl" );
		EXPECT_EQ( g_GameSetup.sessionMode, 1 );
		EXPECT_EQ( g_GameOptions.gameType, 0 );
	}

	// The file is the good one, so only the absent list can cause the refusal.
	replay.SetProfileList( nullptr );
	EXPECT_FALSE( replay.OpenForPlayback( folder.EnginePath( hostName ) ) ) << "no profile list to read into";
	EXPECT_FALSE( replay.StartRecording( folder.EnginePath( "other.svy" ) ) );
}

TEST_F( ReplayFileTest, RecordsOnlyWhileRecordingAndReadsOnlyWhilePlaying ) {
	const std::vector<uint8_t> turn = TurnMessage( 1, 0, 1 );
	uint8_t					   buffer[ReplayFile::MAX_RECORD_BYTES];
	uint32_t				   length = 0;
	EXPECT_FALSE( replay.WriteRecord( 0, turn.data(), static_cast<uint32_t>( turn.size() ) ) );
	EXPECT_FALSE( replay.ReadRecord( buffer, sizeof( buffer ), length ) );
	EXPECT_FALSE( replay.Finish() ) << "nothing open";

	ASSERT_TRUE( replay.StartRecording( folder.EnginePath( hostName ) ) );
	EXPECT_FALSE( replay.ReadRecord( buffer, sizeof( buffer ), length ) );
	// One byte over the limit is refused and exactly 1024 is taken. The refused record leaves no
	// trace: the first record read back below is the 1024-byte one.
	std::vector<uint8_t> tooLong( ReplayFile::MAX_RECORD_BYTES + 1, 1 );
	EXPECT_FALSE( replay.WriteRecord( 0, tooLong.data(), static_cast<uint32_t>( tooLong.size() ) ) );
	std::vector<uint8_t> longest( ReplayFile::MAX_RECORD_BYTES, 1 );
	EXPECT_TRUE( replay.WriteRecord( 0, longest.data(), static_cast<uint32_t>( longest.size() ) ) );
	ASSERT_TRUE( replay.Finish() );

	ASSERT_TRUE( replay.OpenForPlayback( folder.EnginePath( hostName ) ) );
	EXPECT_FALSE( replay.IsRecording() );
	EXPECT_FALSE( replay.WriteRecord( 0, turn.data(), static_cast<uint32_t>( turn.size() ) ) );
	ASSERT_TRUE( replay.ReadRecord( buffer, sizeof( buffer ), length ) );
	EXPECT_EQ( length, ReplayFile::MAX_RECORD_BYTES );
}

// A recording that never finishes (the process ends mid-game) leaves the previous
// replay of that path as it was.
TEST_F( ReplayFileTest, InterruptedRecordingKeepsThePreviousReplay ) {
	Record( { TurnMessage( 1, 0, 1 ) } );
	const std::vector<uint8_t> previous = folder.ReadBytes( hostName );
	const Q_PathString		   path = folder.EnginePath( hostName );

	// The block runs in a child process. _Exit skips destructors, so neither Finish nor the
	// destructor of cut runs there, as when the game is killed.
	EXPECT_EXIT(
		{
			ReplayFile cut;
			cut.SetProfileList( &profiles );
			if ( !cut.StartRecording( path ) ) {
				// A code other than 7, so a recording that could not start is not mistaken for an
				// interrupted one.
				std::_Exit( 2 );
			}
			const std::vector<uint8_t> turn = TurnMessage( 9, 0, 100 );
			cut.WriteRecord( 0, turn.data(), static_cast<uint32_t>( turn.size() ) );
			std::_Exit( 7 );
		},
		::testing::ExitedWithCode( 7 ), "" );
	EXPECT_EQ( folder.ReadBytes( hostName ), previous );
	ASSERT_TRUE( replay.OpenForPlayback( path ) );

	// Closes the playback before the same path is recorded again.
	replay.Finish();
	Record( { TurnMessage( 1, 0, 1 ), TurnMessage( 2, 0, 1 ) } );
	// One more turn adds 20 bytes: its length word and 16 bytes of payload.
	EXPECT_EQ( folder.ReadBytes( hostName ).size(), previous.size() + 20 ) << "a finished recording replaces it";
}

// A record whose first word is 100 is a marker and its second word is the kind, passed on even
// when unknown (7) and 0 when absent. Records starting with 99, and empty ones, count as turns.
// Only a player-left marker that has its third word yields a slot; the rest give -1.
TEST( ReplayFileRecords, KindAndMarkerSlot ) {
	struct Case {
		std::vector<uint32_t> words;
		int32_t				  kind;
		int32_t				  slot;
	};
	const Case cases[] = {
		{ { 99, 1, 2 }, ReplayFile::RECORD_TURN, -1 },
		{ { 100, 3 }, ReplayFile::MARKER_END, -1 },
		{ { 100, 2, 5 }, ReplayFile::MARKER_PLAYER_LEFT, 5 },
		{ { 100, 2 }, ReplayFile::MARKER_PLAYER_LEFT, -1 },
		{ { 100, 7, 1 }, 7, -1 },
		{ { 100 }, 0, -1 },
		{ {}, ReplayFile::RECORD_TURN, -1 },
	};
	for ( const Case &c : cases ) {
		std::vector<uint8_t> bytes;
		for ( uint32_t w : c.words ) {
			AppendU32( bytes, w );
		}
		// For the empty case n is 0 and data() may be null, so both functions have to look at the
		// length first.
		const uint32_t n = static_cast<uint32_t>( bytes.size() );
		EXPECT_EQ( ReplayFile::RecordKind( bytes.data(), n ), c.kind ) << n << " bytes";
		EXPECT_EQ( ReplayFile::MarkerSlot( bytes.data(), n ), c.slot ) << n << " bytes";
	}
}

} // namespace
