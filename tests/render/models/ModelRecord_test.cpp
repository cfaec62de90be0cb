#include <gtest/gtest.h>

#include "base/Q_CpuInfo.h"
#include "base/Q_File.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "render/models/Q_ModelInstance.h"
#include "render/models/Q_ModelManager.h"
#include "tests/render/models/AttachmentFixture.h"
#include "tests/tools/EnginePath.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace attach;

// Reads a little-endian word at any offset, with no range check. Each byte is widened to unsigned
// before the shift, since a byte of 0x80 or more shifted by 24 would overflow a signed int. Bytes
// C8 00 00 00 give 200.
uint32_t U32At( const std::vector<uint8_t> &b, size_t at ) {
	return static_cast<uint32_t>( b[at] ) | static_cast<uint32_t>( b[at + 1] ) << 8 | static_cast<uint32_t>( b[at + 2] ) << 16 |
		   static_cast<uint32_t>( b[at + 3] ) << 24;
}

// The record's floats sit at odd offsets such as 31 and 73, so the bits are assembled first and
// then copied instead of read through a float pointer.
float FloatAt( const std::vector<uint8_t> &b, size_t at ) {
	const uint32_t bits = U32At( b, at );
	float		   f;
	std::memcpy( &f, &bits, 4 );
	return f;
}

// Counterpart of U32At: overwrites four existing bytes, lowest first, and never grows the vector.
// 0xFFFFFFF0 becomes F0 FF FF FF.
void PutU32( std::vector<uint8_t> &b, size_t at, uint32_t v ) {
	for ( int i = 0; i < 4; i++ ) {
		b[at + i] = static_cast<uint8_t>( v >> ( 8 * i ) );
	}
}

class ModelRecordTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		// The random suffix keeps test processes running at the same time out of each other's
		// folder.
		dir = fs::temp_directory_path() / ( "qz_model_record_" + std::to_string( std::random_device{}() ) );
		fs::create_directories( dir );
		WriteFiles( dir.string() );
	}
	static void TearDownTestSuite() {
		// With an error code passed in, a failed removal doesn't throw and so doesn't disturb the
		// test results.
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}
	void SetUp() override {
		SetFloatingPointMode();
		BuildSinCosTables();
		InstallModelHooks();
		FakeCloths::Install();
		// Fixed seeds make each test start from the same random sequences; the manager is given
		// the addresses of these members.
		random.Seed( 7 );
		second.Seed( 8 );
		visual.Seed( 9 );
		ASSERT_TRUE( manager.Init( nullptr, { 530, 6100, 1 }, &random, &second, &visual, false ) );
	}
	void TearDown() override {
		// The instances are locals of the test bodies, so they are already destroyed when the
		// manager is killed here.
		manager.Kill();
		FakeCloths::Remove();
		RemoveModelHooks();
	}
	void InitModel( Q_ModelInstance &instance, const char *name ) {
		Q_String path;
		path.AssignNarrow( EnginePath( dir.string(), name ).c_str() );
		ASSERT_TRUE( instance.InitFromFile( path, &manager, 0, nullptr ) );
	}
	// Returns a value, so it has to use EXPECT: a failing ASSERT needs a void function. The file
	// is named after the running test, and a second save in that test uses the same name; earlier
	// results stay valid because the bytes are returned as a copy.
	std::vector<uint8_t> Saved( const Q_ModelInstance &instance ) {
		const fs::path host = dir / ( std::string( testing::UnitTest::GetInstance()->current_test_info()->name() ) + ".rec" );
		Q_File		   file;
		EXPECT_TRUE( file.OpenWrite( EnginePathOf( host ) ) );
		EXPECT_TRUE( instance.Save( file ) );
		// Closed before the stream below reads it, so that buffered bytes have reached the file.
		EXPECT_TRUE( file.Close() );
		std::ifstream in( host, std::ios::binary );
		return std::vector<uint8_t>( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
	}
	static bool Load( Q_ModelInstance &instance, const std::vector<uint8_t> &bytes ) {
		Q_File file;
		if ( !file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) ) {
			// If an empty record can't be opened as memory, Load gets the unopened file, so the
			// refusal still comes from the instance.
			return bytes.empty() ? instance.Load( file ) : false;
		}
		const bool read = instance.Load( file );
		file.Close();
		return read;
	}
	// The holder walked through a few steps and frames: animate time 200, update time 250.
	void Played( Q_ModelInstance &holder, float animationSpeed = 1.0f ) {
		// Steps and frames alternate (100, 150, 200, 250), leaving the last frame 50 ms after the
		// last step. At speed 1 the two steps bring the animation time to 0.2 s.
		InitModel( holder, "holder.qmd" );
		holder.SetAnimation( SWING, 0, 0, false, 0, false, false );
		holder.SetAnimationSpeed( animationSpeed, false );
		holder.Animate( 100, false, false, -1 );
		holder.SetTransform( 150, Q_Matrix() );
		holder.Animate( 200, false, false, -1 );
		holder.SetTransform( 250, Q_Matrix() );
	}

	static fs::path dir;
	Q_Random		random, second, visual;
	Q_ModelManager	manager;
};

fs::path ModelRecordTest::dir;

TEST_F( ModelRecordTest, AVersionTwoRecordLaysItsFieldsOutInTableOrder ) {
	Q_ModelInstance holder;
	Played( holder );
	// Passing true hides the child: child 0 stays visible and child 1 doesn't, which gives the
	// mask value 1 checked below.
	holder.SetChildModelVisible( true, 1, false, false );
	holder.SetScale( Q_Vector( 2.0f, 3.0f, 4.0f ), false );
	Q_Matrix world( Q_Vector( 5.0f, 6.0f, 7.0f ) );
	// The time is still 250, so the new position doesn't alter the update time expected at offset
	// 19.
	holder.SetTransform( 250, world );
	const std::vector<uint8_t> b = Saved( holder );
	ASSERT_EQ( b.size(), 121u );
	EXPECT_EQ( U32At( b, 0 ), 2u );
	const uint8_t flags[7] = { 0, 1, 0, 1, 1, 1, 0 };
	EXPECT_EQ( std::memcmp( &b[4], flags, 7 ), 0 );
	EXPECT_EQ( U32At( b, 15 ), 200u ); // animate time
	EXPECT_EQ( U32At( b, 19 ), 250u ); // update time
	EXPECT_EQ( U32At( b, 23 ), static_cast<uint32_t>( SWING ) );
	EXPECT_EQ( U32At( b, 27 ), 0u );
	EXPECT_FLOAT_EQ( FloatAt( b, 31 ), 1.0f );
	EXPECT_NEAR( FloatAt( b, 35 ), 0.2f, 1e-6f );
	EXPECT_EQ( b[39], 1 );
	EXPECT_EQ( b[40], 0 );
	// masks: children (one set of two), the effect (set), no cloth
	EXPECT_EQ( U32At( b, 41 ), 1u );
	EXPECT_EQ( U32At( b, 45 ), 2u );
	// Just the two low bits belong to children; the rest of the word is unspecified.
	EXPECT_EQ( U32At( b, 49 ) & 3u, 1u );
	EXPECT_EQ( U32At( b, 53 ), 1u );
	EXPECT_EQ( U32At( b, 57 ), 1u );
	EXPECT_EQ( U32At( b, 65 ), 0u );
	EXPECT_EQ( U32At( b, 69 ), 0u );
	// The translation starts at 73 + 4 * 4 = 89 and the scale at 73 + 4 * 8 = 105. Twelve floats
	// from 73 end at 121, the size checked above.
	const float tail[12] = { 1.0f, 0.0f, 0.0f, 0.0f, 5.0f, 6.0f, 7.0f, 1.0f, 2.0f, 3.0f, 4.0f, 1.0f };
	for ( uint32_t i = 0; i < 12; i++ ) {
		EXPECT_NEAR( FloatAt( b, 73 + 4 * i ), tail[i], 1e-4f ) << "float " << i << " after the masks";
	}
}

TEST_F( ModelRecordTest, ARoundTripRestoresTheAnimationMasksTransformAndScale ) {
	Q_ModelInstance holder;
	Played( holder, 0.5f );
	holder.SetChildModelVisible( true, 0, false, false );
	// As with the children, true switches the effect off.
	holder.SetEffectAttachmentEnabled( true, 0, false );
	holder.PauseAnimation( false );
	Q_Matrix world;
	world.SetRotationAxisAngleDegrees( Q_Vector( 0.0f, 0.0f, 1.0f ), 30.0f );
	world.SetTranslation( Q_Vector( 3.0f, -4.0f, 1.5f ) );
	holder.SetTransform( 250, world );
	holder.SetScale( Q_Vector( 1.5f, 1.5f, 1.5f ), false );
	const std::vector<uint8_t> bytes = Saved( holder );

	Q_ModelInstance loaded;
	InitModel( loaded, "holder.qmd" );
	ASSERT_TRUE( Load( loaded, bytes ) );
	EXPECT_EQ( loaded.GetAnimation(), SWING );
	EXPECT_EQ( loaded.GetVariant(), 0 );
	EXPECT_FLOAT_EQ( loaded.GetSpeed(), 0.5f );
	EXPECT_NEAR( loaded.GetAnimationTime(), holder.GetAnimationTime(), 1e-6f );
	EXPECT_TRUE( loaded.IsAnimationPlaying() );
	EXPECT_TRUE( loaded.IsAnimationPaused() );
	EXPECT_FALSE( loaded.IsChildVisible( 0 ) );
	EXPECT_TRUE( loaded.IsChildVisible( 1 ) );
	EXPECT_FALSE( loaded.IsEffectAttachmentEnabled( 0 ) );
	for ( uint32_t e = 0; e < 16; e++ ) {
		// The record holds twelve floats after the masks, scale included, so the matrix is rebuilt
		// on loading and compared within a tolerance.
		EXPECT_NEAR( loaded.GetWorldMatrix().m[e], world.m[e], 1e-5f ) << e;
	}
	EXPECT_FLOAT_EQ( loaded.GetScale().y, 1.5f );
	EXPECT_FLOAT_EQ( loaded.GetChild( 1 )->GetScale().z, 1.5f ); // the replay scales the children
	// the same record again, but for the position before the last step, which the replay's step moves, and
	// the unused bits of the mask words
	std::vector<uint8_t> again = Saved( loaded );
	ASSERT_EQ( again.size(), bytes.size() );
	std::memcpy( &again[11], &bytes[11], 4 );
	std::vector<uint8_t> saved = bytes;
	for ( size_t word : { 49, 61 } ) {
		// The bit count stands just before each word: two children keep 3 as the mask, one effect
		// keeps 1.
		PutU32( saved, word, U32At( saved, word ) & ( ( 1u << U32At( saved, word - 4 ) ) - 1u ) );
	}
	// Everything before the transform must match byte for byte; the rebuilt floats from 73 on may
	// differ by rounding.
	for ( size_t at = 0; at < 73; at++ ) {
		EXPECT_EQ( again[at], saved[at] ) << at;
	}
	for ( size_t at = 73; at < bytes.size(); at += 4 ) {
		EXPECT_NEAR( FloatAt( again, at ), FloatAt( bytes, at ), 1e-5f ) << at;
	}
}

TEST_F( ModelRecordTest, AStepAfterLoadingAdvancesAsInTheSavedGame ) {
	for ( float speed : { 1.0f, 0.5f } ) {
		Q_ModelInstance holder;
		Played( holder, speed ); // saved between the step at 200 and the frame at 250
		const std::vector<uint8_t> bytes = Saved( holder );
		Q_ModelInstance			   loaded;
		InitModel( loaded, "holder.qmd" );
		ASSERT_TRUE( Load( loaded, bytes ) );
		// Both instances take the same steps. The first covers 200 to 300, across the frame at
		// 250, so a wrongly restored step or frame time would show as a different animation time.
		for ( uint32_t t = 300; t <= 500; t += 100 ) {
			holder.Animate( t, false, false, -1 );
			loaded.Animate( t, false, false, -1 );
			EXPECT_NEAR( loaded.GetAnimationTime(), holder.GetAnimationTime(), 1e-6f ) << "speed " << speed << " at " << t;
		}
	}
}

TEST_F( ModelRecordTest, VersionOneHasNoUpdateTimeAndKeepsTheInstances ) {
	Q_ModelInstance holder;
	Played( holder );
	std::vector<uint8_t> bytes = Saved( holder );
	PutU32( bytes, 0, 1 );
	// Drops the four bytes of the update time, which turns 121 bytes into 117.
	bytes.erase( bytes.begin() + 19, bytes.begin() + 23 );
	ASSERT_EQ( bytes.size(), 117u );
	Q_ModelInstance loaded;
	InitModel( loaded, "holder.qmd" );
	// Gives the instance an update time of its own, 180, which must survive the load because the
	// record brings none.
	loaded.SetTransform( 180, Q_Matrix() );
	ASSERT_TRUE( Load( loaded, bytes ) );
	EXPECT_EQ( loaded.GetAnimation(), SWING );
	EXPECT_NEAR( loaded.GetAnimationTime(), 0.2f, 1e-6f );
	const std::vector<uint8_t> again = Saved( loaded );
	EXPECT_EQ( U32At( again, 19 ), 180u );
}

TEST_F( ModelRecordTest, BadRecordsFail ) {
	Q_ModelInstance holder;
	Played( holder );
	const std::vector<uint8_t> good = Saved( holder );
	struct Case {
		const char *what;
		size_t		at;
		uint32_t	value;
		size_t		keep; // bytes kept (0: all)
		// Set where the load must fail before touching the instance; for the other cases the state
		// afterwards is not checked.
		bool		changesNothing;
	};
	// The cuts follow the layout: 9 is five flags in, 41 ends just before the masks, 50 is one
	// byte into the child word, 73 ends after the masks and 117 lacks the last float. Offset 45 is
	// the children's bit count and 53 the effect's set count, where 5 exceeds its single bit.
	const Case cases[] = {
		{ "version 0", 0, 0, 0, true },
		{ "version 3", 0, 3, 0, true },
		{ "no bytes", 0, 2, 0, true },
		{ "version only", 0, 2, 4, false },
		{ "cut in the flags", 0, 2, 9, false },
		{ "cut before the masks", 0, 2, 41, false },
		{ "cut in the child mask", 0, 2, 50, false },
		{ "cut before the transform", 0, 2, 73, false },
		{ "cut in the scale", 0, 2, 117, false },
		{ "a mask larger than the record", 45, 0xFFFFFFF0u, 0, false },
		{ "more set bits than bits", 53, 5, 0, false },
	};
	for ( const Case &c : cases ) {
		std::vector<uint8_t> bytes = good;
		// For the cut cases this rewrites the version 2 already there, so the shortened length is
		// their sole defect.
		PutU32( bytes, c.at, c.value );
		// A keep of 0 means the full length, so the empty record has to be picked out by its name.
		if ( std::string( c.what ) == "no bytes" ) {
			bytes.clear();
		} else if ( c.keep != 0 ) {
			bytes.resize( c.keep );
		}
		Q_ModelInstance loaded;
		InitModel( loaded, "holder.qmd" );
		// Puts the instance in a state unlike the record's, so that a partial load would show in
		// the comparison.
		loaded.SetAnimation( REST, 0, 40, false, 0, false, false );
		loaded.SetTransform( 60, Q_Matrix() );
		const std::vector<uint8_t> before = Saved( loaded );
		EXPECT_FALSE( Load( loaded, bytes ) ) << c.what;
		if ( c.changesNothing ) {
			EXPECT_EQ( Saved( loaded ), before ) << c.what;
		}
	}
}

TEST_F( ModelRecordTest, WithoutAnimationTheRecordSavesRestAndLoadsNone ) {
	Q_ModelInstance idle;
	InitModel( idle, "holder.qmd" );
	const std::vector<uint8_t> bytes = Saved( idle );
	EXPECT_EQ( static_cast<int32_t>( U32At( bytes, 23 ) ), -1 );
	EXPECT_EQ( FloatAt( bytes, 35 ), 0.0f );
	EXPECT_EQ( bytes[39], 0 );
	EXPECT_EQ( bytes[40], 0 );
	Q_ModelInstance loaded;
	InitModel( loaded, "holder.qmd" );
	ASSERT_TRUE( Load( loaded, bytes ) );
	EXPECT_EQ( loaded.GetAnimation(), -1 );
	EXPECT_FALSE( loaded.IsAnimationPlaying() );

	// a saved animation the model lacks starts none either
	std::vector<uint8_t> unknown = bytes;
	// The load still succeeds: an unknown animation number is not treated as a damaged record.
	PutU32( unknown, 23, 9 );
	PutU32( unknown, 27, 0 );
	Q_ModelInstance other;
	InitModel( other, "holder.qmd" );
	ASSERT_TRUE( Load( other, unknown ) );
	EXPECT_EQ( other.GetAnimation(), -1 );
}

TEST_F( ModelRecordTest, MasksAreCutToTheModelsCountsAndNewItemsLoadClear ) {
	// a holder's record (two children, one effect, no cloth) into the clothed model (two cloths)
	Q_ModelInstance holder;
	Played( holder );
	const std::vector<uint8_t> bytes = Saved( holder );
	Q_ModelInstance			   clothed;
	InitModel( clothed, "clothed.qmd" );
	clothed.SetAnimation( SWING, 0, 0, false, 0, false, false );
	EXPECT_TRUE( clothed.IsClothAttachmentEnabled( 1 ) );
	ASSERT_TRUE( Load( clothed, bytes ) );
	// The record's cloth mask has no bits, so both cloths end up disabled, even the one enabled
	// before the load.
	EXPECT_FALSE( clothed.IsClothAttachmentEnabled( 0 ) );
	EXPECT_FALSE( clothed.IsClothAttachmentEnabled( 1 ) );
	const std::vector<uint8_t> again = Saved( clothed );
	ASSERT_EQ( again.size(), 117u ); // no child or effect bits (8 bytes each), two cloth bits (12)
	EXPECT_EQ( U32At( again, 45 ), 0u );
	EXPECT_EQ( U32At( again, 53 ), 0u );
	EXPECT_EQ( U32At( again, 57 ), 0u );
	// With no child or effect words the cloth mask starts at 57: set count 0, bit count 2 at 61,
	// one word at 65. The floats then run from 69 to 117.
	EXPECT_EQ( U32At( again, 61 ), 2u );
}

} // namespace
