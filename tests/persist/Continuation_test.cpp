// The continuation block after section 24 and the generators it carries.

#include <gtest/gtest.h>

#include <cstring>

#include "app/GameInitialize.h"
#include "app/GameRandom.h"
#include "app/GameSetup.h"
#include "base/Q_ByteReader.h"
#include "persist/SaveContinuation.h"
#include "persist/SaveFile.h"
#include "persist/SaveSections.h"
#include "tests/app/AppTestFiles.h"
#include "tests/persist/SaveFixture.h"

namespace {

// Takes the tagged block behind the last save section through real saves and loads, using a test
// entry whose reader keeps the payload it was given. A file comes from WriteWithBlock or from
// SaveGameToFile; it is opened, its sections are loaded in order, and FinishSavedGameLoad then
// reads the block. The save file, the class versions and the registered entries are global, so the
// fixture clears them before and after each test.
constexpr uint32_t TAG_KNOWN = 10;
// Lower than the known tag although it is registered second in the order test, which tells sorting
// by tag from order of registration.
constexpr uint32_t TAG_UNKNOWN = 5;

std::vector<uint8_t> s_Payload; // what the known entry's reader was given
// Number of payload bytes ReadKnown leaves unread, to provoke the check that an entry was consumed
// whole.
int32_t				 s_LeaveBytes = 0;

bool WriteKnown( Q_File &file ) {
	const uint8_t bytes[6] = { 1, 0, 0, 0, 0xAB, 0xCD };
	return file.Write( bytes, 1, 6, false );
}

bool ReadKnown( Q_File &payload ) {
	uint32_t size = 0;
	payload.GetSize( &size );
	// The payload must be at least s_LeaveBytes long, or the unsigned subtraction would wrap to a
	// huge size.
	s_Payload.assign( size - s_LeaveBytes, 0 );
	return payload.Read( s_Payload.data(), 1, static_cast<unsigned int>( s_Payload.size() ) );
}

// Draws of every saved generator, count each.
std::vector<uint32_t> DrawAll( int32_t count ) {
	std::vector<uint32_t> draws;
	auto				  draw = [&]( Q_Random &r ) {
		 for ( int32_t i = 0; i < count; i++ ) {
			 draws.push_back( r.Next() );
		 }
	};
	// The generators are drawn in a fixed order, so two results can be compared element by
	// element.
	for ( Q_Random &stream : g_GameRandomStreams ) {
		draw( stream );
	}
	draw( g_ObjectRandom );
	draw( g_TeamRandom );
	draw( g_ModelRandom );
	draw( g_ModelSecondRandom );
	return draws;
}

} // namespace

class ContinuationTest : public ::testing::Test {
protected:
	AppTestFolder folder;

	void SetUp() override {
		Forget();
		g_GameSetup.Reset();
		s_Payload.clear();
		s_LeaveBytes = 0;
	}
	void		TearDown() override { Forget(); }
	// Safe to repeat: deleting a null pointer does nothing, and the pointer is cleared right after
	// the delete.
	static void Forget() {
		g_SaveFile.Close();
		delete g_SavedClassVersions;
		g_SavedClassVersions = nullptr;
		g_LoadingSavedGame = 0;
		ClearSaveSections();
		ClearContinuationEntries();
	}

	// A file with empty sections and the block the caller writes.
	Q_PathString WriteWithBlock( void ( *block )( SaveFileWriter & ) ) {
		SaveFileWriter file;
		WriteOpeningSections( file, SaveFileShape() );
		WriteEmptySections( file, 5 );
		block( file );
		folder.WriteBytes( "block.sav", file.sink.bytes );
		return folder.EnginePath( "block.sav" );
	}

	// A failed ASSERT here returns from this helper only; the calling test goes on.
	static void LoadAll( const Q_String &path ) {
		ASSERT_TRUE( OpenSavedGame( path ) );
		for ( int32_t s = 0; s < NUM_SAVE_SECTIONS; s++ ) {
			ASSERT_TRUE( LoadSavedGameSection( s ) );
		}
		FinishSavedGameLoad();
	}
};

TEST_F( ContinuationTest, EntriesOfUnknownTagsAreSkippedAndKnownOnesGetExactlyTheirPayload ) {
	RegisterContinuationEntry( TAG_KNOWN, WriteKnown, ReadKnown );
	const Q_PathString path = WriteWithBlock( []( SaveFileWriter &f ) {
		f.BlockHead( 1, 2 );
		// The unknown entry comes first with 7 bytes, so the known one is found only if exactly
		// its stored length is skipped.
		f.Entry( TAG_UNKNOWN, { 1, 0, 0, 0, 9, 9, 9 } );
		f.Entry( TAG_KNOWN, { 1, 0, 0, 0, 7 } );
		f.Marker();
	} );
	LoadAll( path );
	EXPECT_EQ( s_Payload, ( std::vector<uint8_t>{ 1, 0, 0, 0, 7 } ) );
	EXPECT_EQ( g_LoadingSavedGame, 0 );
}

TEST_F( ContinuationTest, AFileEndingAfterSection24LoadsWithoutTheBlock ) {
	RegisterContinuationEntry( TAG_KNOWN, WriteKnown, ReadKnown );
	LoadAll( WriteWithBlock( []( SaveFileWriter & ) {} ) );
	// The reader is never called, so the payload from SetUp stays empty.
	EXPECT_TRUE( s_Payload.empty() );
	EXPECT_EQ( g_SavedClassVersions, nullptr );
}

TEST_F( ContinuationTest, WrittenEntriesComeInAscendingTagOrderWithTheirLengths ) {
	RegisterContinuationEntry( TAG_KNOWN, WriteKnown, ReadKnown );
	RegisterContinuationEntry( TAG_UNKNOWN, WriteKnown, ReadKnown );
	const Q_PathString path = folder.EnginePath( "order.sav" );
	ASSERT_TRUE( SaveGameToFile( path, 1.0f ) );
	const std::vector<uint8_t> bytes = folder.ReadBytes( "order.sav" );
	// block: version, count, then two entries of 8 + 6 bytes, then the marker
	const size_t			   block = bytes.size() - 8 - 2 * 14 - 8;
	// Block version, entry count, then the first entry's tag and its length of 6, the bytes
	// WriteKnown writes.
	const uint32_t			   expected[] = { 1, 2, TAG_UNKNOWN, 6 };
	for ( size_t i = 0; i < 4; i++ ) {
		uint32_t word = 0;
		std::memcpy( &word, bytes.data() + block + 4 * i, 4 );
		EXPECT_EQ( word, expected[i] ) << i;
	}
	uint32_t secondTag = 0;
	// The second tag follows the 8-byte block head and one entry of 8 + 6 bytes, at offset 22.
	// That is no multiple of 4, hence the byte copy.
	std::memcpy( &secondTag, bytes.data() + block + 8 + 14, 4 );
	EXPECT_EQ( secondTag, TAG_KNOWN );
	LoadAll( path );
	EXPECT_EQ( s_Payload.size(), 6u );
}

using ContinuationDeathTest = ContinuationTest;

TEST_F( ContinuationDeathTest, AMalformedBlockIsFatal ) {
	struct Case {
		const char *what;
		void ( *block )( SaveFileWriter & );
		int32_t leave;
	};
	// Two rows contradict their own numbers: one entry claims 100 bytes but stores 4, and a count
	// of 2 is followed by one entry, so the marker stands where the second should begin.
	const Case cases[] = {
		{ "a reader one byte short", []( SaveFileWriter &f ) {
			 f.BlockHead( 1, 1 );
			 f.Entry( TAG_KNOWN, { 1, 0, 0, 0, 7 } );
			 f.Marker();
		 },
		  1 },
		{ "block version 2", []( SaveFileWriter &f ) {
			 f.BlockHead( 2, 0 );
			 f.Marker();
		 },
		  0 },
		{ "257 entries", []( SaveFileWriter &f ) {
			 f.BlockHead( 1, 257 );
			 f.Marker();
		 },
		  0 },
		{ "a length beyond the file", []( SaveFileWriter &f ) {
			 f.BlockHead( 1, 1 );
			 f.Entry( TAG_UNKNOWN, { 1, 0, 0, 0 }, 100 );
			 f.Marker();
		 },
		  0 },
		{ "fewer entries than counted", []( SaveFileWriter &f ) {
			 f.BlockHead( 1, 2 );
			 f.Entry( TAG_UNKNOWN, { 1, 0, 0, 0 } );
			 f.Marker();
		 },
		  0 },
	};
	for ( const Case &c : cases ) {
		// Called again for each case, because the entries, the open file and s_LeaveBytes would
		// carry over from the one before.
		SetUp();
		RegisterContinuationEntry( TAG_KNOWN, WriteKnown, ReadKnown );
		s_LeaveBytes = c.leave;
		const Q_PathString path = WriteWithBlock( c.block );
		ASSERT_TRUE( OpenSavedGame( path ) ) << c.what;
		// The sections load outside the death check, so an exit inside it can only come from
		// finishing the load.
		for ( int32_t s = 0; s < NUM_SAVE_SECTIONS; s++ ) {
			ASSERT_TRUE( LoadSavedGameSection( s ) ) << c.what;
		}
		EXPECT_EXIT( FinishSavedGameLoad(), ::testing::ExitedWithCode( 1 ), "Could not load continuation data" )
			<< c.what;
		// The fatal exit happened in a child process; here the save file is still open and must be
		// closed before the next case.
		Forget();
	}
}

// A game saved and loaded in one process goes on drawing the numbers the uninterrupted game draws, even
// when the load itself re-seeds and draws.
TEST_F( ContinuationTest, ALoadedGameDrawsTheNumbersOfTheUninterruptedGame ) {
	RegisterRandomGeneratorsEntry();
	ReseedGameRandom( 4321 );
	int32_t n = 0;
	for ( Q_Random &stream : g_GameRandomStreams ) {
		// Each stream is advanced by a different amount, 100, 197, 294 and so on, so states
		// restored to the wrong stream would show.
		for ( int32_t i = 0; i < 100 + 97 * n; i++ ) {
			stream.Next();
		}
		n++;
	}
	for ( int32_t i = 0; i < 623; i++ ) {
		g_ObjectRandom.Next();
	}
	g_TeamRandom.Next();
	const Q_PathString path = folder.EnginePath( "random.sav" );
	ASSERT_TRUE( SaveGameToFile( path, 1.0f ) );
	// Drawn after saving, so these are the numbers that follow the saved state, and a save that
	// itself drew would not go unnoticed after the load.
	const std::vector<uint32_t> uninterrupted = DrawAll( 1000 );

	// Other seeds and extra draws disturb the generators, so equal numbers afterwards can only
	// come from the file.
	ReseedGameRandom( 99 );
	DrawAll( 17 );
	// This generator is not part of the saved set. The load must leave it alone, so its next
	// number is still the first one after seeding with 5.
	g_PresentationRandom.Seed( 5 );
	LoadAll( path );
	EXPECT_EQ( DrawAll( 1000 ), uninterrupted );
	Q_Random presentation;
	presentation.Seed( 5 );
	EXPECT_EQ( g_PresentationRandom.Next(), presentation.Next() );
}

TEST_F( ContinuationTest, AGeneratorStateThatNoDrawCanReachIsRefused ) {
	struct Case {
		int32_t next;
		int32_t left;
		bool	accepted;
	};
	// Accepted pairs either add up to 624, such as 600 and 24, or have nothing left with a
	// position from 0 to 624. The pair 0 and 624 has the right sum but is refused too.
	const Case cases[] = { { 1, 623, true }, { 624, 0, true }, { 0, 0, true }, { 600, 24, true }, { 0, 624, false }, { 1, 624, false }, { 5, 600, false }, { 625, 0, false }, { -1, 0, false }, { 10, -1, false } };
	for ( const Case &c : cases ) {
		SaveFileWriter state;
		for ( int32_t i = 0; i < Q_Random::STATE_WORDS; i++ ) {
			state.U32( static_cast<uint32_t>( i ) );
		}
		state.S32( c.next );
		state.S32( c.left );
		Q_Random	   generator;
		// Drawn from a copy, so the generator itself does not advance. After a refusal its next
		// number must equal this one, which shows that the state was not partly overwritten.
		const uint32_t before = Q_Random( generator ).Next();
		Q_ByteReader   in( state.sink.bytes.data(), static_cast<uint32_t>( state.sink.bytes.size() ) );
		EXPECT_EQ( generator.ReadState( in ), c.accepted ) << c.next << " " << c.left;
		if ( !c.accepted ) {
			EXPECT_EQ( generator.Next(), before );
		}
	}
}
