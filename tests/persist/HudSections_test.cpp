// Sections 24, 21, 18 and 11: the objective tree, the game mouse, the selections and the cameras, written and
// read through files.

#include <gtest/gtest.h>

#include "base/Q_ByteVector.h"
#include "hud/GameMouse.h"
#include "hud/Objectives.h"
#include "tests/persist/RecordFiles.h"
#include "tools/ByteSink.h"

namespace {

// Runs the objective tree and the game mouse through save and load in memory. Each test changes a
// global singleton, turns it into bytes with files.Save, resets or alters the singleton, and reads
// bytes back with files.Load. Good records must save again to identical bytes; damaged ones must
// be refused with the live state untouched. Because the singletons and the version table pointer
// are shared between tests, SetUp installs the table before any test body runs and TearDown puts
// the globals back.
class HudSectionsTest : public ::testing::Test {
protected:
	RecordFiles							files;
	// Owns the table that g_SavedClassVersions points to, so it has to live as long as that
	// pointer is set.
	std::unique_ptr<SavedClassVersions> table = TableWith( {} );

	void SetUp() override { g_SavedClassVersions = table.get(); }
	void TearDown() override {
		g_Objectives.Reset();
		g_GameMouse.Reset();
		g_GameMousePlacementServices = GameMousePlacementServices();
		// Cleared here because the table dies with the fixture, right after TearDown; otherwise
		// the global would dangle into the next test.
		g_SavedClassVersions = nullptr;
	}
};

// ---- section 24 ----

// A chain of objectives `levels` deep below a root, each node with no description, type 2 and no place.
std::vector<uint8_t> ObjectiveChain( uint32_t levels, uint32_t children = 1 ) {
	// A node is a 12-byte head (id, description, child count), then its children, then a 22-byte
	// tail (type, four floats, two bytes). In a chain, all heads therefore come first and all
	// tails after them. The root has id -1 and the node at level n has id 100 + n, so the deepest
	// of 3 levels is 103.
	ByteSink out;
	for ( uint32_t level = 0; level <= levels; level++ ) {
		out.U32( static_cast<uint32_t>( level == 0 ? -1 : static_cast<int32_t>( 100 + level ) ) );
		out.U32( static_cast<uint32_t>( -1 ) );
		out.U32( level < levels ? children : 0 );
	}
	// These tails belong to the nodes from the deepest up to the root; they are identical, so the
	// order does not show in the bytes.
	for ( uint32_t level = 0; level <= levels; level++ ) {
		out.U32( static_cast<uint32_t>( 2 ) );
		for ( int32_t f = 0; f < 4; f++ ) {
			out.F32( 0.0f );
		}
		out.U8( 0 );
		out.U8( 0 );
	}
	return out.bytes;
}

TEST_F( HudSectionsTest, TheObjectiveTreeComesBackWithItsParents ) {
	g_Objectives.AddMainObjective( 10 );
	g_Objectives.AddMainObjective( 20 );
	g_Objectives.AddChildObjective( 10, 11 );
	g_Objectives.AddChildObjective( 11, 12 );
	g_Objectives.SetObjectiveDescription( 12, 1200 );
	g_Objectives.SetObjectiveType( 12, 3 );
	g_Objectives.MarkObjectivePersistent( 11, true );
	g_Objectives.MarkObjectiveComplete( 20 );
	const std::vector<uint8_t> bytes = files.Save( []( Q_File &f ) { return g_Objectives.SaveState( f ); } );
	// The root is saved too: 5 nodes of 12 + 22 bytes make 170.
	ASSERT_EQ( bytes.size(), 5u * 34u );

	g_Objectives.Reset();
	g_Objectives.AddMainObjective( 99 ); // what the game held before the load goes
	ASSERT_TRUE( files.Load( bytes, []( Q_File &f ) { return g_Objectives.LoadState( f ); } ) );
	EXPECT_EQ( g_Objectives.GetObjectiveCount(), 4u );
	EXPECT_EQ( g_Objectives.FindObjective( 99 ), nullptr );
	const Objective *root = g_Objectives.GetObjectiveRoot();
	ASSERT_EQ( root->childCount, 2u );
	EXPECT_EQ( root->parent, nullptr );
	const Objective *deepest = g_Objectives.FindObjective( 12 );
	ASSERT_NE( deepest, nullptr );
	EXPECT_EQ( deepest->descriptionId, 1200 );
	EXPECT_EQ( deepest->type, 3 );
	ASSERT_NE( deepest->parent, nullptr );
	EXPECT_EQ( deepest->parent->id, 11 );
	EXPECT_EQ( deepest->parent->persistent, 1 );
	EXPECT_EQ( deepest->parent->parent->id, 10 );
	EXPECT_EQ( deepest->parent->parent->parent, root );
	EXPECT_EQ( g_Objectives.FindObjective( 20 )->complete, 1 );
	EXPECT_EQ( files.Save( []( Q_File &f ) { return g_Objectives.SaveState( f ); } ), bytes );
}

TEST_F( HudSectionsTest, ADamagedObjectiveTreeIsRefusedAndTheTreeKept ) {
	struct Case {
		const char			*what;
		std::vector<uint8_t> bytes;
		bool				 loads;
	};
	std::vector<uint8_t> cut = ObjectiveChain( 3 );
	// The missing byte is the last of the root's own tail, so the reader has passed all the
	// children before it runs out.
	cut.pop_back();
	std::vector<uint8_t> wide = ObjectiveChain( 1 );
	// The count follows two 4-byte fields and is little-endian, so byte 8 is its low byte.
	wide[8] = Objective::MAX_CHILDREN + 1; // the root's child count
	std::vector<uint8_t> huge = ObjectiveChain( 1 );
	// Together with the next line this makes the count 0x7FFFFFFF, the largest positive 32-bit
	// value, in a file of 68 bytes.
	huge[8] = huge[9] = huge[10] = 0xFF;
	huge[11] = 0x7F;
	const Case cases[] = {
		{ "64 levels", ObjectiveChain( ObjectiveTree::MAX_LOAD_DEPTH ), true },
		{ "65 levels", ObjectiveChain( ObjectiveTree::MAX_LOAD_DEPTH + 1 ), false },
		{ "100000 levels", ObjectiveChain( 100000 ), false },
		{ "cut short", cut, false },
		{ "65 children", wide, false },
		{ "a count the bytes cannot hold", huge, false },
	};
	for ( const Case &c : cases ) {
		g_Objectives.Reset();
		// Objective 7 is the marker: a refused load must leave it as the sole objective, while an
		// accepted one replaces it.
		g_Objectives.AddMainObjective( 7 );
		EXPECT_EQ( files.Load( c.bytes, []( Q_File &f ) { return g_Objectives.LoadState( f ); } ), c.loads ) << c.what;
		if ( c.loads ) {
			EXPECT_NE( g_Objectives.FindObjective( 100 + ObjectiveTree::MAX_LOAD_DEPTH ), nullptr ) << c.what;
		} else {
			EXPECT_NE( g_Objectives.FindObjective( 7 ), nullptr ) << c.what;
			EXPECT_EQ( g_Objectives.GetObjectiveCount(), 1u ) << c.what;
		}
	}

	// more objectives than the tree holds: the root with 64 main objectives of 64 children each
	const std::vector<uint8_t> leaf = ObjectiveChain( 0 );
	// Skips the 12-byte head, leaving the tail that closes a parent after its children.
	const std::vector<uint8_t> tail( leaf.begin() + 12, leaf.end() );
	// Depth 2 and 64 children a node are both within the limits, so it is the total, 64 + 64 * 64
	// = 4160, that goes too far.
	ByteSink				   many;
	many.U32( static_cast<uint32_t>( -1 ) );
	many.U32( static_cast<uint32_t>( -1 ) );
	many.U32( 64 );
	for ( int32_t m = 0; m < 64; m++ ) {
		many.U32( static_cast<uint32_t>( m ) );
		many.U32( static_cast<uint32_t>( -1 ) );
		many.U32( 64 );
		for ( int32_t c = 0; c < 64; c++ ) {
			many.Bytes( leaf.data(), leaf.size() );
		}
		many.Bytes( tail.data(), tail.size() );
	}
	many.Bytes( tail.data(), tail.size() );
	EXPECT_FALSE( files.Load( many.bytes, []( Q_File &f ) { return g_Objectives.LoadState( f ); } ) ) << "4160 objectives";
	// The one objective is still number 7, left from the last refused case of the loop.
	EXPECT_EQ( g_Objectives.GetObjectiveCount(), 1u );
}

// ---- section 21 ----

int32_t g_Previews = 0;

bool FakePreview( int32_t, float &half ) {
	g_Previews++;
	half = 1.5f;
	return true;
}

// Stands in for the game's check of which gears it holds.
bool GearSeven( int32_t gear ) { return gear == 7; }

// A version 1 or 2 record with the old flags (flag f set when f >= 0) and the given gear.
std::vector<uint8_t> OldMouseRecord( int32_t version, int32_t flag, int32_t gear ) {
	ByteSink out;
	out.U8( 0 );
	out.U32( 40 );
	out.U32( 30 );
	out.U8( 1 );
	out.U8( 1 );
	if ( version == 1 ) {
		for ( int32_t f = 0; f < 4; f++ ) {
			// Nonzero on purpose: a reader that did not skip these 16 bytes would take the 0x10
			// and 0x41 of 9.0f for set flags.
			out.F32( 9.0f );
		}
	}
	uint8_t flags[12] = {};
	if ( flag >= 0 ) {
		flags[flag] = 1;
	}
	out.Bytes( flags, 4 );
	// This byte splits the flags: 0 to 3 lie before it, 4 to 10 after it, and 11 comes behind the
	// gear.
	out.U8( 0 );
	out.Bytes( flags + 4, 7 );
	out.U32( static_cast<uint32_t>( gear ) );
	out.Bytes( flags + 11, 1 );
	out.U32( static_cast<uint32_t>( -1 ) ); // spell
	out.U8( 0 );
	out.U32( static_cast<uint32_t>( -1 ) ); // building type
	out.F32( 0.0f );
	out.F32( 0.0f );
	out.U32( static_cast<uint32_t>( -1 ) ); // decal
	return out.bytes;
}

TEST_F( HudSectionsTest, ASaveDuringPlacementResumesItWithOnePreview ) {
	g_GameMousePlacementServices.beginPreview = FakePreview;
	g_Previews = 0;
	g_GameMouse.Reset();
	g_GameMouse.BeginPlacement( 4 );
	ASSERT_TRUE( g_GameMouse.IsPlacing() );
	const std::vector<uint8_t> bytes = files.Save( []( Q_File &f ) { return g_GameMouse.SaveState( f ); } );
	ASSERT_EQ( bytes.size(), 41u );

	g_GameMouse.Reset();
	g_GameMouse.BeginPlacement( 2 ); // the placement of the game before the load is left
	// Zeroed after the second BeginPlacement, so the count checked below covers the load alone.
	g_Previews = 0;
	ASSERT_TRUE( files.Load( bytes, []( Q_File &f ) { return g_GameMouse.LoadState( f, 3, GearSeven ); } ) );
	EXPECT_TRUE( g_GameMouse.IsPlacing() );
	EXPECT_EQ( g_GameMouse.GetPlacementType(), 4 );
	EXPECT_EQ( g_Previews, 1 );
	EXPECT_EQ( g_GameMouse.GetMode(), GameMouse::MODE_NONE );
	EXPECT_EQ( files.Save( []( Q_File &f ) { return g_GameMouse.SaveState( f ); } ), bytes );
}

TEST_F( HudSectionsTest, OldMouseRecordsTakeTheirModeFromTheFirstFlagSet ) {
	struct Case {
		int32_t version, flag, gear;
		int32_t mode; // -2: refused
	};
	const Case cases[] = {
		{ 2, -1, -1, GameMouse::MODE_NONE },
		{ 2, 0, -1, GameMouse::MODE_GARRISON },
		{ 2, 8, -1, GameMouse::MODE_GATHER },
		{ 2, 10, 7, GameMouse::MODE_BATTLE_GEAR }, // the eleventh flag
		{ 2, 10, 8, GameMouse::MODE_NONE },		   // a gear the game does not hold
		{ 2, 11, -1, GameMouse::MODE_GLOBAL_SPELL },
		{ 1, 3, -1, GameMouse::MODE_ATTACK_POINT }, // behind the spare vector
		{ 1, -1, -1, GameMouse::MODE_NONE },
	};
	for ( const Case &c : cases ) {
		g_GameMouse.Reset();
		const int32_t version = c.version;
		ASSERT_TRUE( files.Load( OldMouseRecord( c.version, c.flag, c.gear ),
								 [version]( Q_File &f ) { return g_GameMouse.LoadState( f, version, GearSeven ); } ) )
			<< c.version << " " << c.flag;
		EXPECT_EQ( g_GameMouse.GetMode(), c.mode ) << c.version << " " << c.flag;
		// The pointer position lies ahead of everything that differs between the versions, so it
		// must read the same in each case.
		EXPECT_EQ( g_GameMouse.GetPointerX(), 40 );
	}

	g_GameMouse.Reset();
	g_GameMouse.SetMode( GameMouse::MODE_REPAIR );
	std::vector<uint8_t> bytes = files.Save( []( Q_File &f ) { return g_GameMouse.SaveState( f ); } );
	// Byte 37 begins the mode, the last 4 bytes of the 41-byte record.
	bytes[37] = 13;
	EXPECT_FALSE( files.Load( bytes, []( Q_File &f ) { return g_GameMouse.LoadState( f, 3, GearSeven ); } ) ) << "mode 13";
	EXPECT_EQ( g_GameMouse.GetMode(), GameMouse::MODE_REPAIR ) << "a refused record changes nothing";
	bytes.pop_back();
	// Replaces the bad mode 13, so that the refusal now rests on the missing last byte.
	bytes[37] = 2;
	EXPECT_FALSE( files.Load( bytes, []( Q_File &f ) { return g_GameMouse.LoadState( f, 3, GearSeven ); } ) ) << "cut short";
}

} // namespace
