/*
 * Loads one model and one skeleton from generated demo archives and checks the decoded values,
 * then feeds both readers shortened data and rebuilds the archives under a set floating-point
 * mode. The data set is built once per suite into a temporary folder, and each test opens the two
 * archives anew and closes them afterwards. The expected numbers belong to the sample content, so
 * a change to that content has to be matched here.
 */
#include <gtest/gtest.h>

#include "tests/tools/EnginePath.h"
#include "ModelFixture.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_PathString.h"
#include "qz/SourceDir.h"
#include "tools/SampleData.h"
#include "tests/tools/SampleDataSet.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;


// The sample data set built once into a temporary folder, with the model archives open.
class SampleModelTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		// The random suffix keeps test runs going on at the same time out of each other's folder.
		dir = fs::temp_directory_path() / ( "qz_models_" + std::to_string( std::random_device{}() ) );
		std::string error;
		ASSERT_TRUE( CopySampleData( dir.string(), error ) ) << error;
	}
	static void TearDownTestSuite() {
		// The error_code overload does not throw, so a folder that cannot be removed does not fail
		// the run.
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}
	// A fatal failure here makes gtest skip the test body, so the tests can use both handles
	// without checking them again.
	void SetUp() override {
		SetFloatingPointMode();
		models = OpenArchive( EnginePathOf( dir / "Archives/Models_Demo.ZAR" ), false );
		skeletons = OpenArchive( EnginePathOf( dir / "Archives/Skeletons_Demo.ZAR" ), false );
		ASSERT_NE( models, nullptr );
		ASSERT_NE( skeletons, nullptr );
	}
	void TearDown() override { CloseAllArchives(); }

	// Failure to open, to get the size or to read all ends in an empty vector. Callers must check
	// for that, because a loop over the lengths of an empty entry would run zero times and pass.
	static std::vector<uint8_t> EntryBytes( Q_ArchiveHandle archive, uint32_t entry ) {
		Q_File				 file;
		uint32_t			 size = 0;
		std::vector<uint8_t> bytes;
		if ( file.OpenArchiveEntry( entry, archive ) && file.GetSize( &size ) ) {
			bytes.resize( size );
			if ( !file.Read( bytes.data(), 1, size ) ) {
				bytes.clear();
			}
		}
		return bytes;
	}

	static fs::path dir;
	Q_ArchiveHandle models = nullptr;
	Q_ArchiveHandle skeletons = nullptr;
};
fs::path SampleModelTest::dir;

TEST_F( SampleModelTest, SwordsmanModelLoadsFromItsEntry ) {
	Q_Model model;
	ASSERT_TRUE( model.LoadFromArchive( 1, models ) );
	EXPECT_EQ( model.GetVersion(), 1.7f );
	EXPECT_EQ( model.GetSkeletonIndex(), 0 );
	EXPECT_EQ( model.GetMeshSlotCount(), 2u );
	// The lookup takes two steps: the level picks an entry of the slot, and the entry gives the
	// index. Level 2 of slot 1 must end at index 1.
	EXPECT_EQ( model.GetMeshSlot( 1 )->GetIndex( model.GetMeshSlot( 1 )->GetEntryForLevel( 2 ) ), 1 );
	EXPECT_EQ( model.GetMeshStartFlag( 1 ), 1 );

	// Ids 0 walk, 3 attack; 1 and 2 none.
	ASSERT_TRUE( model.HasAnimation( 0 ) );
	ASSERT_TRUE( model.HasAnimation( 3 ) );
	EXPECT_FALSE( model.HasAnimation( 1 ) );
	EXPECT_FALSE( model.HasAnimation( 2 ) );
	EXPECT_TRUE( model.GetAnimation( 0 )->Loops() );
	EXPECT_FALSE( model.GetAnimation( 3 )->Loops() );
	const Q_AnimationVariant *walk = model.GetAnimationVariant( 0, 0 );
	// Animation ids and skeletal animation indices are separate numbers: id 3 plays skeletal
	// animation 1, which the skeleton test reads as the attack.
	const Q_AnimationVariant *attack = model.GetAnimationVariant( 3, 0 );
	EXPECT_EQ( walk->skeletalAnimation, 0 );
	EXPECT_EQ( attack->skeletalAnimation, 1 );
	EXPECT_TRUE( walk->HasMeshTrack( 1 ) );

	// Walk's event: a 3D sound that may run from a frame; attack's: a hit that runs only in steps.
	const Q_ModelEvent *step = model.GetVariantEvent( *walk, 0 );
	ASSERT_NE( step, nullptr );
	EXPECT_EQ( step->opcode, 9 );
	EXPECT_EQ( step->time, 0.5f );
	EXPECT_EQ( step->flagB, 1 );
	const Q_ModelEvent *hit = model.GetVariantEvent( *attack, 0 );
	ASSERT_NE( hit, nullptr );
	EXPECT_EQ( hit->opcode, 4 );
	EXPECT_EQ( hit->flagB, 0 );
	const uint8_t *command = nullptr;
	uint32_t	   bytes = 0;
	ASSERT_TRUE( model.GetEventCommand( *hit, command, bytes ) );
	EXPECT_EQ( bytes, 12u );
	EXPECT_EQ( command[8], 4 ); // the right hand's bone index

	const Q_AttachmentPointTable &points = model.GetAttachmentPoints();
	ASSERT_EQ( points.GetKindCount(), 3u );
	for ( uint32_t kind : { 0u, 1u } ) { // the bounds box (the collision radius) and the hit box
		const Q_ModelAttachmentPoint *box = points.GetPoint( kind, 0 );
		ASSERT_NE( box, nullptr );
		EXPECT_EQ( box->bone, -1 );
		EXPECT_EQ( box->box.extents.x, 0.4f );
		EXPECT_EQ( box->box.extents.y, 0.3f );
		EXPECT_EQ( box->box.extents.z, 0.9f );
		EXPECT_EQ( box->box.center.z, 0.9f );
	}
	ASSERT_NE( points.GetPoint( 0, 1 ), nullptr );
	EXPECT_EQ( points.GetPoint( 0, 1 )->bone, 4 ); // the right hand
	EXPECT_EQ( points.GetPoint( 0, 1 )->turnWithBone, 1 );
	EXPECT_EQ( points.GetPoint( 2, 0 )->bone, 3 );

	Q_Model missing;
	EXPECT_FALSE( missing.LoadFromArchive( 40, models ) ); // rows past the model table are not present
	EXPECT_FALSE( missing.LoadFromArchive( 60, models ) );
}

TEST_F( SampleModelTest, SwordsmanSkeletonLoadsAndMoves ) {
	Q_Skeleton skeleton;
	ASSERT_TRUE( skeleton.LoadFromArchive( 0, skeletons ) );
	EXPECT_EQ( skeleton.GetBoneCount(), 7u );
	EXPECT_EQ( skeleton.GetParentlessCount(), 1u );
	EXPECT_EQ( skeleton.GetBone( 4 )->name, Q_String( "right_hand" ) );
	// Depth counts from 0 at the root, so 3 means a longest chain of four bones.
	EXPECT_EQ( skeleton.GetMaximumDepth(), 3u );
	ASSERT_EQ( skeleton.GetAnimationCount(), 4u );

	const Q_SkeletalAnimation *walk = skeleton.GetAnimation( 0 );
	EXPECT_EQ( walk->duration, 1.0f );
	EXPECT_EQ( walk->tracks[0].keyCount, 5u );
	// Entry 0 of the pass arrays belongs to the one root bone: a pass of the walk carries it 2.0
	// along y without turning it.
	EXPECT_EQ( walk->travels[0], 1 );
	EXPECT_EQ( walk->turns[0], 0 );
	EXPECT_EQ( walk->passDisplacement[0].x, 0.0f );
	EXPECT_EQ( walk->passDisplacement[0].y, 2.0f );

	const Q_SkeletalAnimation *attack = skeleton.GetAnimation( 1 );
	EXPECT_NEAR( attack->duration, 0.8f, 1e-7f );
	EXPECT_NEAR( attack->passDisplacement[0].y, 0.3f, 1e-6f );
	EXPECT_EQ( attack->turns[0], 1 );
	Q_Vector axis;
	float	 angle = 0.0f;
	attack->passRotation[0].GetAxisAngle( axis, angle );
	// The factor turns radians into degrees. The sign is dropped because a turn of -15 degrees
	// about the opposite axis is the same rotation.
	EXPECT_NEAR( std::fabs( angle ) * 57.29578f, 15.0f, 0.05f );

	Q_Skeleton none;
	EXPECT_FALSE( none.LoadFromArchive( 1, skeletons ) );
}

TEST_F( SampleModelTest, CutAtEveryByteFailsCleanly ) {
	const std::vector<uint8_t> model = EntryBytes( models, 1 );
	const std::vector<uint8_t> skeleton = EntryBytes( skeletons, 0 );
	ASSERT_FALSE( model.empty() );
	ASSERT_FALSE( skeleton.empty() );
	// The loop stops one byte short of the full size, since the full entry must load. A new object
	// for each length keeps one failed read from affecting the next.
	for ( size_t n = 0; n < model.size(); n++ ) {
		Q_Model		 cut;
		Q_ByteReader in( model.data(), static_cast<uint32_t>( n ) );
		ASSERT_FALSE( cut.ReadChunk( in ) ) << n;
		// A failed read must also leave nothing half-filled behind, so the counts have to be 0
		// whichever part the cut fell in.
		ASSERT_EQ( cut.GetEventCount(), 0u );
		ASSERT_EQ( cut.GetAnimationCount(), 0u );
	}
	for ( size_t n = 0; n < skeleton.size(); n++ ) {
		Q_Skeleton	 cut;
		Q_ByteReader in( skeleton.data(), static_cast<uint32_t>( n ) );
		ASSERT_FALSE( cut.ReadChunk( in ) ) << n;
		ASSERT_EQ( cut.GetBoneCount(), 0u );
	}
	// The uncut bytes must load, which shows that the failures above came from the missing bytes
	// and not from a bad entry.
	Q_Model whole;
	EXPECT_TRUE( ReadModel( model, whole ) );
}


// The builder's files do not depend on the caller's floating-point mode (text numbers parsed under
// rounding toward zero once came out one unit low).
TEST_F( SampleModelTest, BuildInTheSimulationModeGivesTheSameFiles ) {
	// The first copy was made in SetUpTestSuite, before this fixture's SetUp had set the mode;
	// this second build runs after it.
	const fs::path again = fs::temp_directory_path() / ( "qz_models_mode_" + std::to_string( std::random_device{}() ) );
	SetFloatingPointMode();
	std::string error;
	ASSERT_TRUE( BuildSampleData( ( fs::path( QZ_SOURCE_DIR ) / "content" ).string(), again.string(), error ) ) << error;
	for ( const char *archive : { "Archives/Models_Demo.ZAR", "Archives/Skeletons_Demo.ZAR" } ) {
		std::ifstream	  a( dir / archive, std::ios::binary );
		std::ifstream	  b( again / archive, std::ios::binary );
		const std::string bytesA( ( std::istreambuf_iterator<char>( a ) ), std::istreambuf_iterator<char>() );
		const std::string bytesB( ( std::istreambuf_iterator<char>( b ) ), std::istreambuf_iterator<char>() );
		// Two files that failed to open would both give empty strings and compare equal, so
		// emptiness is checked first.
		EXPECT_FALSE( bytesA.empty() );
		// Comparing inside EXPECT_TRUE keeps a mismatch from printing both binary files into the
		// log.
		EXPECT_TRUE( bytesA == bytesB ) << archive;
	}
	std::error_code ignored;
	fs::remove_all( again, ignored );
}

} // namespace
