/*
 * Runs the commands that alter a model's look, or read its bones, on real model instances. Results
 * are read back from the instance itself, or from the fake game's log where the handler calls the
 * game. The suite shares one temporary directory, while the world, the fake game and the holder
 * instance are prepared afresh for each test. The owner refers to the holder by pointer only, so
 * the fixture has to keep that instance alive while commands run.
 */
#include <gtest/gtest.h>

#include "FakeToolScriptGame.h"
#include "render/modeldata/Q_Model.h"
#include "render/models/Q_ModelInstance.h"
#include "tests/render/models/AttachmentFixture.h"

#include <cmath>
#include <cfenv>
#include <filesystem>
#include <random>
#include <string>

using tsfake::Command;
using tsfake::Game;
using tsfake::Object;

namespace {

namespace fs = std::filesystem;

// The handlers that change model looks, and the map object's bone positions, on the attachment fixture's
// models (rig: hand at (1, 0, 0), head at (0, 0, 2); the holder has two children and one effect).
class ToolScriptModelsTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		// The random suffix keeps test processes that run at the same time out of each other's
		// directory.
		dir = fs::temp_directory_path() / ( "qz_toolscript_models_" + std::to_string( std::random_device{}() ) );
		fs::create_directories( dir );
	}
	static void TearDownTestSuite() {
		// The overload with an error code does not throw, so a file that cannot be deleted does
		// not fail the suite.
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}
	void SetUp() override {
		std::fegetenv( &savedFloat ); // the game's mode ends with the test
		ASSERT_TRUE( world.Open( dir.string() ) );
		ASSERT_TRUE( InitToolScriptHandlers() );
		SetToolScriptGame( &game );
		ASSERT_TRUE( world.InitModel( holder, "holder.qmd" ) );
		holder.SetAnimation( attach::REST, 0, 0, false, 0, false, false );
		holder.SetTransform( 0, Q_Matrix() );
		unit.name = "unit";
		unit.instance = &holder;
		game.Add( unit );
	}
	void TearDown() override {
		SetToolScriptGame( nullptr );
		KillToolScriptHandlers();
		// The holder was initialised through the world, so it is released before the world closes.
		// The floating-point state comes back last, after everything that may depend on the game's
		// mode.
		holder.Release();
		world.Close();
		std::fesetenv( &savedFloat );
	}
	std::fenv_t		savedFloat;
	static fs::path dir;
	attach::World	world;
	Game			game;
	Q_ModelInstance holder;
	Object			unit;
};

// The static member needs this definition outside the class; SetUpTestSuite fills it before the
// first test runs.
fs::path ToolScriptModelsTest::dir;

TEST_F( ToolScriptModelsTest, ChildModelsShowAndHideWithinTheirCount ) {
	ASSERT_EQ( holder.GetChildCount(), 2u );
	ASSERT_TRUE( holder.IsChildVisible( 1 ) );
	// Opcode 1 hides and opcode 0 shows. The check on child 0 makes sure that the operand selects
	// one child and does not affect the other.
	Command( 1 ).I( 1 ).Run( &unit );
	EXPECT_FALSE( holder.IsChildVisible( 1 ) );
	EXPECT_TRUE( holder.IsChildVisible( 0 ) );
	Command( 0 ).I( 1 ).Run( &unit, TOOLSCRIPT_FROM_FRAME );
	EXPECT_TRUE( holder.IsChildVisible( 1 ) );

	// Index at the count, negative, missing, a visual object's owner: nothing.
	Object visual;
	visual.kind = TSOWNER_VISUAL_OBJECT;
	visual.parent = &unit;
	// With two children the valid indices are 0 and 1, so 2 is the first one past the end. Both
	// children are visible at this point, and a wrongly accepted command would hide one.
	for ( const Command &c : { Command( 1 ).I( 2 ), Command( 1 ).I( -1 ), Command( 1 ) } ) {
		c.Run( &unit );
	}
	// Unlike the effect commands in the next test, this one does not reach the parent's instance.
	Command( 1 ).I( 0 ).Run( &visual );
	EXPECT_TRUE( holder.IsChildVisible( 0 ) );
	EXPECT_TRUE( holder.IsChildVisible( 1 ) );

	// The animation mask: the next animation change shows the child again.
	Command( 1 ).I( 0 ).Run( &unit );
	EXPECT_FALSE( holder.IsChildVisible( 0 ) );
	// The hidden state lasts only until the animation changes, so a script has to hide the child
	// again after each change.
	holder.SetAnimation( attach::SWING, 0, 0, false, 0, false, false );
	EXPECT_TRUE( holder.IsChildVisible( 0 ) );
}

// Opcode 11 switches the effect off and opcode 3 switches it on. With a visual object as owner,
// both the lookup and the change happen on the parent's instance.
TEST_F( ToolScriptModelsTest, EffectAttachmentsReachAVisualObjectsParent ) {
	ASSERT_EQ( holder.GetModel()->GetEffectAttachmentCount(), 1u );
	Object visual;
	visual.kind = TSOWNER_VISUAL_OBJECT;
	visual.parent = &unit;
	Object orphan;
	orphan.kind = TSOWNER_VISUAL_OBJECT;
	ASSERT_TRUE( holder.IsEffectAttachmentEnabled( 0 ) );
	Command( 11 ).I( 0 ).Run( &visual );
	EXPECT_FALSE( holder.IsEffectAttachmentEnabled( 0 ) );
	// These three commands run while the effect is off, so one that wrongly got through would show
	// up as switched on. They cover an owner without a parent, an index equal to the count of 1,
	// and a negative index.
	Command( 3 ).I( 0 ).Run( &orphan );
	Command( 3 ).I( 1 ).Run( &unit );
	Command( 3 ).I( -1 ).Run( &unit );
	EXPECT_FALSE( holder.IsEffectAttachmentEnabled( 0 ) );
	Command( 3 ).I( 0 ).Run( &unit );
	EXPECT_TRUE( holder.IsEffectAttachmentEnabled( 0 ) );
}

TEST_F( ToolScriptModelsTest, ClothAttachmentsAndTextureVariants ) {
	Q_ModelInstance clothed;
	ASSERT_TRUE( world.InitModel( clothed, "clothed.qmd" ) );
	clothed.SetAnimation( attach::SWING, 0, 0, false, 0, false, false );
	Object building;
	building.kind = TSOWNER_BUILDING;
	building.instance = &clothed;
	ASSERT_EQ( clothed.GetModel()->GetClothAttachmentCount(), 2u );
	ASSERT_TRUE( clothed.IsClothAttachmentEnabled( 1 ) );
	Command( 18 ).I( 1 ).Run( &building );
	EXPECT_FALSE( clothed.IsClothAttachmentEnabled( 1 ) );
	EXPECT_TRUE( clothed.IsClothAttachmentEnabled( 0 ) );
	// Opcode 18 has just switched cloth 1 off. Index 2 equals the count and -3 is negative, so
	// neither may switch anything on; the valid index afterwards does.
	Command( 19 ).I( 2 ).Run( &building );
	Command( 19 ).I( -3 ).Run( &building );
	EXPECT_FALSE( clothed.IsClothAttachmentEnabled( 1 ) );
	Command( 19 ).I( 1 ).Run( &building );
	EXPECT_TRUE( clothed.IsClothAttachmentEnabled( 1 ) );
	// This instance is local to the test, so it is released here, before TearDown closes the
	// world.
	clothed.Release();

	// No texture variants, or an instance not initialised: nothing changes, nothing breaks.
	const int32_t before = holder.GetTextureIndex( 0 );
	Command( 2 ).B( 1 ).I( 0 ).Run( &unit );
	Command( 12 ).B( 1 ).I( 1 ).I( 2 ).Run( &unit );
	EXPECT_EQ( holder.GetTextureIndex( 0 ), before );
	// This instance is never given a model. The three commands below have no result to check; the
	// test passes if they return, including the one with its last operand missing.
	Q_ModelInstance bare;
	Object			empty;
	empty.instance = &bare;
	Command( 2 ).B( 0 ).I( 0 ).Run( &empty );
	Command( 12 ).B( 0 ).I( 1 ).I( 2 ).Run( &empty );
	Command( 12 ).B( 0 ).I( 1 ).Run( &empty );
}

// A map object's bone: the scaled simulation position, times the object's orientation and position.
TEST_F( ToolScriptModelsTest, DropUnitsFromTheMapObjectsBone ) {
	Object object;
	object.name = "bridge";
	object.kind = TSOWNER_MAP_OBJECT;
	object.instance = &holder;
	object.position = Q_Vector( 10.0f, 0.0f, 0.0f );
	const float half = 0.70710678f;
	object.orientation = Q_Quaternion( half, 0.0f, 0.0f, half ); // 90 degrees about z
	Q_Vector hand;
	// Checks the starting point first: the hand at (1, 0, 0) turned by 90 degrees about z is (0,
	// 1, 0) or (0, -1, 0), and adding the object's position gives x = 10 and y = 1 or -1.
	holder.GetBonePosition( hand, 1, true );
	ASSERT_NEAR( hand.x, 1.0f, 1e-4f );
	Command( 32 ).I( 1 ).F( 3.0f ).Run( &object );
	ASSERT_EQ( game.log.size(), 1u );
	float x = 0, y = 0, z = 0, r = 0;
	ASSERT_EQ( sscanf( game.log[0].c_str(), "DropUnitsFromObstacle bridge (%f %f %f) %f", &x, &y, &z, &r ), 4 );
	EXPECT_NEAR( x, 10.0f, 1e-4f );
	// The sign depends on the sense of the rotation, which this test leaves open.
	EXPECT_NEAR( std::fabs( y ), 1.0f, 1e-4f );
	EXPECT_NEAR( z, 0.0f, 1e-4f );
	// The radius is passed through without arithmetic, so it can be compared exactly.
	EXPECT_EQ( r, 3.0f );

	// A bone beyond the skeleton, a missing radius or a visual object's instance: nothing.
	game.log.clear();
	Object visual;
	visual.kind = TSOWNER_VISUAL_OBJECT;
	visual.parent = &object;
	// The visual object has an instance of its own with a valid bone 1, so only its kind can be
	// what stops the command.
	visual.instance = &holder;
	Command( 32 ).I( 99 ).F( 3.0f ).Run( &object );
	Command( 32 ).I( 1 ).Run( &object );
	Command( 32 ).I( 1 ).F( 3.0f ).Run( &visual );
	EXPECT_TRUE( game.log.empty() );
}

// The displayed position (5, 6, 0) plus the hand at (1, 0, 0) gives (6, 6, 0). The angle is drawn
// at random, so only its range of one full turn is checked.
TEST_F( ToolScriptModelsTest, DecalAtTheHandInTheDisplayedTransform ) {
	unit.displayedPosition = Q_Vector( 5.0f, 6.0f, 0.0f );
	Command( 15 ).I( 1 ).Run( &unit );
	ASSERT_EQ( game.log.size(), 2u );
	float x = 0, y = 0, z = 0, angle = 0;
	ASSERT_EQ( sscanf( game.log[1].c_str(), "MoveDecal 200 (%f %f %f) %f", &x, &y, &z, &angle ), 4 );
	EXPECT_NEAR( x, 6.0f, 1e-4f );
	EXPECT_NEAR( y, 6.0f, 1e-4f );
	EXPECT_GE( angle, 0.0f );
	EXPECT_LE( angle, 6.2831855f );
}

} // namespace
