/*
 * Exercises the animation clock of model instances against small model files written to a
 * temporary folder once per suite. Event handlers append to one global call list, tagged with the
 * path that is running: the step through Animate or the frame through SetTransform. Tests
 * therefore have to set the phase before calling either, and clear the list before counting. The
 * recurring rule is that step results (time, variant, root motion, gameplay events) must not
 * depend on whether frames are drawn, while presentation events and mesh keys may follow the
 * frames.
 */
#include <gtest/gtest.h>

#include "base/Q_CpuInfo.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "render/animation/Q_ToolScriptExecutor.h"
#include "render/modeldata/Q_Model.h"
#include "render/models/Q_ModelInstance.h"
#include "render/models/Q_ModelManager.h"
#include "tests/tools/EnginePath.h"
#include "tools/ByteSink.h"
#include "tools/ModelWriters.h"
#include "tools/SampleMeshes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Opcodes of the fixture's events.
enum : int32_t {
	OP_FOOTSTEP = 9,  // presentation
	OP_HIT = 4,		  // gameplay, step only
	OP_TAIL = 6,	  // gameplay, variant 0 at 0.97
	OP_HEAD = 7,	  // gameplay, variant 1 at 0.03
	OP_MARK = 28,	  // gameplay, frame-flagged
	OP_FLOURISH = 26, // presentation (the pole)
};

// Animation ids, not entry positions: the walker's id map sends 3 to its second entry and leaves 1
// and 2 without one.
enum : int32_t {
	WALK = 0,
	ATTACK = 3
};

// Which path is calling: set by the tests around Animate and SetTransform.
enum phase_t {
	PHASE_STEP,
	PHASE_FRAME
};

// Equality includes the owner and the phase, so comparing two call lists checks order, path and
// owner together.
struct Call {
	int32_t opcode;
	phase_t phase;
	void   *owner;
	bool	operator==( const Call &o ) const { return opcode == o.opcode && phase == o.phase && owner == o.owner; }
};

// Globals, because a handler gets only its command bytes, a number and the owner, and so has no
// way to reach the test object.
std::vector<Call> s_Calls;
phase_t			  s_Phase = PHASE_STEP;

// A handler is not told its opcode, so there is one instantiation per opcode and the template
// argument supplies it.
template <int32_t OP>
int32_t Record( const uint8_t *, uint32_t, void *owner ) {
	s_Calls.push_back( { OP, s_Phase, owner } );
	return 0;
}

int CountOf( int32_t opcode, phase_t phase ) {
	int n = 0;
	for ( const Call &c : s_Calls ) {
		n += c.opcode == opcode && c.phase == phase ? 1 : 0;
	}
	return n;
}

// A turn about z as a quaternion, with half the angle: 90 degrees gives w and z of about 0.7071.
// Only w and z are written, so x and y stay as the default constructor leaves them.
Q_Quaternion TurnZ( float degrees ) {
	Q_Quaternion q;
	const float	 half = degrees * 0.5f * 3.14159265f / 180.0f;
	q.w = std::cos( half );
	q.z = std::sin( half );
	return q;
}

// Flag 8 asks for a blend of the whole colour, flag 9 for a blend of the alpha alone. Colour 4 is
// the one that arrives in the mesh's tintModulation, which the key track tests read back.
Q_MeshKey ColorKey( const Q_Color &tint, bool lerp, bool alphaOnly ) {
	Q_MeshKey key;
	ResetMeshKey( key );
	key.colorsPresent = 1;
	key.colors.flags[8] = lerp ? 1 : 0;
	key.colors.flags[9] = alphaOnly ? 1 : 0;
	key.colors.colors[4] = tint;
	return key;
}

// switchPresent is set for a shown key as well, so a track can state "visible" explicitly instead
// of leaving the switch out.
Q_MeshKey VisibilityKey( bool shown ) {
	Q_MeshKey key;
	ResetMeshKey( key );
	key.switchPresent = 1;
	key.shown = shown ? 1 : 0;
	return key;
}

/*
	The fixture: a three-bone walker (root, pelvis, head) with a banner mesh, and a pole of the banner alone
	without skeleton. Walk (id 0) loops 1.0 s, the root travels 2.0 along y per pass; it draws variant 0
	(weight 1) or 1 (weight 3, the head bobs over the same root track). Attack (id 3) plays once in 0.8 s.
*/
class ModelAnimationTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		// The random suffix keeps test processes running at the same time out of each other's
		// folder. dir has to be set before WriteFixture, since both the saving and the names
		// stored in the models are built from it.
		dir = fs::temp_directory_path() / ( "qz_model_animation_" + std::to_string( std::random_device{}() ) );
		fs::create_directories( dir );
		WriteFixture();
	}
	static void TearDownTestSuite() {
		std::error_code ignored;
		// The error_code overload reports a failed removal instead of throwing, so a leftover file
		// cannot fail the suite.
		fs::remove_all( dir, ignored );
	}
	void SetUp() override {
		SetFloatingPointMode();
		BuildSinCosTables();
		// Three different seeds keep the streams distinguishable: a variant drawn from the wrong
		// generator would also show up as an unexpected position in that generator's sequence.
		random.Seed( 7 );
		second.Seed( 8 );
		visual.Seed( 9 );
		ASSERT_TRUE( manager.Init( nullptr, { 530, 6100, 1 }, &random, &second, &visual, false ) );
		ASSERT_TRUE( g_ToolScriptExecutor.Init( 44 ) );
		// Only these two opcodes are registered as presentation. The others use the default
		// registration, and the tests expect them from the step alone, even where the event itself
		// carries the frame flag.
		g_ToolScriptExecutor.RegisterHandler( Record<OP_FOOTSTEP>, OP_FOOTSTEP, TOOLSCRIPT_PRESENTATION );
		g_ToolScriptExecutor.RegisterHandler( Record<OP_FLOURISH>, OP_FLOURISH, TOOLSCRIPT_PRESENTATION );
		g_ToolScriptExecutor.RegisterHandler( Record<OP_HIT>, OP_HIT );
		g_ToolScriptExecutor.RegisterHandler( Record<OP_TAIL>, OP_TAIL );
		g_ToolScriptExecutor.RegisterHandler( Record<OP_HEAD>, OP_HEAD );
		g_ToolScriptExecutor.RegisterHandler( Record<OP_MARK>, OP_MARK );
		s_Calls.clear();
		s_Phase = PHASE_STEP;
	}
	void TearDown() override {
		// Instances are locals of the test bodies, so they are already destroyed when the executor
		// and the manager are shut down here.
		g_ToolScriptExecutor.Kill();
		manager.Kill();
	}

	// Names stored inside the model files use backslashes, so the host path is converted before it
	// is written into a form.
	static std::string Engine( const char *name ) {
		std::string text = ( dir / name ).string();
		std::replace( text.begin(), text.end(), '/', '\\' );
		return text;
	}
	// A failed ASSERT_TRUE returns from this function only; WriteFixture carries on with the next
	// file.
	static void Save( const ByteSink &sink, const char *name ) { ASSERT_TRUE( sink.Save( ( dir / name ).string() ) ); }

	static void WriteFixture() {
		SkeletonForm skeleton;
		// Positions are relative to the parent bone: the head at 0.8 over a pelvis at 0.9 stands
		// at 1.7 in model space. The mesh builder needs model space, hence the conversion with the
		// parents -1, 0, 1 further down.
		skeleton.bindPositions = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 0.9f ), Q_Vector( 0.0f, 0.0f, 0.8f ) };
		skeleton.bindRotations.assign( 3, Q_Quaternion() );
		skeleton.referencePositions = skeleton.bindPositions;
		skeleton.bones = { { "root", 0, -1, { 0, 0 } }, { "pelvis", 1, 0, { 0, 0 } }, { "head", 2, 1, { 0, 0 } } };
		// Both walk variants get this same root track, so the distance covered does not depend on
		// which variant is drawn. The state hash test relies on that when it expects 20 units
		// after ten passes.
		auto walkRoot = []() {
			BoneTrackForm t;
			t.times = { 0.0f, 0.5f, 1.0f };
			t.positions = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 1.0f, 0.0f ), Q_Vector( 0.0f, 2.0f, 0.0f ) };
			t.rotations.assign( 3, Q_Quaternion() );
			return t;
		};
		SkeletalAnimationForm walk;
		walk.name = "walk";
		walk.tracks = { walkRoot() };
		SkeletalAnimationForm bob = walk;
		bob.name = "walk_bob";
		BoneTrackForm head;
		head.times = { 0.0f, 0.5f, 1.0f };
		head.positions = { Q_Vector( 0.0f, 0.0f, 0.8f ), Q_Vector( 0.0f, 0.0f, 0.9f ), Q_Vector( 0.0f, 0.0f, 0.8f ) };
		head.rotations.assign( 3, Q_Quaternion() );
		// Tracks are matched to bones by position. The empty one holds the pelvis's place so that
		// the bobbing lands on bone 2; the pelvis itself stays at its reference height of 0.9.
		bob.tracks = { walkRoot(), BoneTrackForm(), head };
		SkeletalAnimationForm attack;
		attack.name = "attack";
		// Key and event times are fractions of the duration, not seconds. With 0.8 s, the hit at
		// 0.5 falls 400 ms after the start.
		attack.duration = 0.8f;
		BoneTrackForm turn;
		turn.times = { 0.0f, 1.0f };
		turn.positions = { Q_Vector( 0.0f, 0.0f, 0.8f ), Q_Vector( 0.0f, 0.0f, 0.8f ) };
		turn.rotations = { Q_Quaternion(), TurnZ( 90.0f ) };
		attack.tracks = { BoneTrackForm(), BoneTrackForm(), turn };
		skeleton.animations = { walk, bob, attack };
		ByteSink skeletonBytes;
		WriteSkeleton( skeletonBytes, skeleton );
		Save( skeletonBytes, "walker.qsk" );

		std::vector<uint8_t> mesh, weights;
		BuildSampleBanner( SampleModelSpacePositions( skeleton.bindPositions, { -1, 0, 1 } ), mesh, weights );
		ByteSink meshBytes, weightBytes;
		meshBytes.bytes = mesh;
		weightBytes.bytes = weights;
		Save( meshBytes, "banner.qms" );
		Save( weightBytes, "banner.qwt" );

		MeshSlotForm slot;
		slot.set.byIndex = 0;
		// Indexed by level: levels 0 and 1 share the one mesh and level 2 has none, which lets
		// tests run an instance without its mesh from the same file.
		slot.set.levelMap = { 0, 0, -1 };
		slot.set.names = { Engine( "banner.qms" ) };
		slot.weightNames = { Engine( "banner.qwt" ) };

		ModelForm walker;
		walker.skeletonByIndex = 0;
		walker.skeletonNames = { Engine( "walker.qsk" ) };
		walker.meshSlots = { slot };
		walker.meshStartFlags = { 1 };
		AnimationForm walkEntry;
		walkEntry.identifier = WALK;
		walkEntry.flags = Q_ModelAnimation::FLAG_LOOPS | Q_ModelAnimation::FLAG_RANDOM_VARIANT;
		// Has to equal the sum of the variant weights, 1 + 3. Draws of 0 and 1 then pick variant
		// 0, draws of 2 and 3 variant 1.
		walkEntry.totalWeight = 4;
		VariantForm v0;
		v0.weight = 1;
		v0.skeletalAnimation = 0;
		v0.meshTracks = { 0 };
		// The last argument is the frame flag. The mark carries it although its opcode is a
		// gameplay one, which is the combination that must still fire from the step only. The
		// footstep and the mark sit at the same times in both variants, so their counts per loop
		// hold whatever is drawn.
		v0.events = { AddEventCommand( walker, OP_FOOTSTEP, CommandBytes(), 0.5f, 0, 1 ),
					  AddEventCommand( walker, OP_MARK, CommandBytes(), 0.25f, 0, 1 ),
					  AddEventCommand( walker, OP_TAIL, CommandBytes(), 0.97f, 0, 0 ) };
		// White to red over the first half of the pass, blending the whole colour. At 0.25 the
		// tint is halfway, with green near 128, and after the last key at 0.5 it stays red.
		KeyListForm<Q_MeshKey> tint;
		tint.times = { 0.0f, 0.5f };
		tint.keys = { ColorKey( Q_Color( 0xFFFFFFFFu ), true, false ), ColorKey( Q_Color( 1.0f, 0.0f, 0.0f, 1.0f ), true, false ) };
		v0.meshKeys = { tint };
		VariantForm v1;
		v1.weight = 3;
		v1.skeletalAnimation = 1;
		v1.meshTracks = { 0 };
		v1.events = { AddEventCommand( walker, OP_FOOTSTEP, CommandBytes(), 0.5f, 0, 1 ),
					  AddEventCommand( walker, OP_MARK, CommandBytes(), 0.25f, 0, 1 ),
					  AddEventCommand( walker, OP_HEAD, CommandBytes(), 0.03f, 0, 0 ) };
		// The keys differ in hue as well as alpha, but only the alpha may be blended. Any red or
		// green in the result means the hue has leaked through.
		KeyListForm<Q_MeshKey> fade;
		fade.times = { 0.0f, 1.0f };
		fade.keys = { ColorKey( Q_Color( 1.0f, 0.0f, 0.0f, 0.0f ), false, true ), ColorKey( Q_Color( 0.0f, 1.0f, 0.0f, 1.0f ), false, true ) };
		v1.meshKeys = { fade };
		walkEntry.variants = { v0, v1 };
		AnimationForm attackEntry;
		attackEntry.identifier = ATTACK;
		attackEntry.totalWeight = 1;
		VariantForm a0;
		a0.skeletalAnimation = 2;
		a0.meshTracks = { 0 };
		a0.events = { AddEventCommand( walker, OP_HIT, CommandBytes().U32( 2 ), 0.5f, 1, 0 ) };
		KeyListForm<Q_MeshKey> hide;
		hide.times = { 0.0f, 0.5f };
		hide.keys = { VisibilityKey( true ), VisibilityKey( false ) };
		a0.meshKeys = { hide };
		attackEntry.variants = { a0 };
		walker.animations = { walkEntry, attackEntry };
		// The index is the animation id and the value the entry. An id can be unknown in two ways,
		// by a -1 here (1 and 2) or by lying outside the map (7).
		walker.idMap = { 0, -1, -1, 1 };
		ByteSink walkerBytes;
		WriteModel( walkerBytes, walker );
		Save( walkerBytes, "walker.qmd" );

		ModelForm pole;
		pole.meshSlots = { slot };
		// Only level 0 has the mesh, unlike the walker, whose level 1 has it too.
		pole.meshSlots[0].set.levelMap = { 0, -1, -1 };
		pole.meshStartFlags = { 1 };
		AnimationForm poleEntry;
		poleEntry.identifier = 0;
		poleEntry.flags = Q_ModelAnimation::FLAG_LOOPS;
		poleEntry.totalWeight = 1;
		VariantForm p0;
		p0.meshTracks = { 0 };
		p0.events = { AddEventCommand( pole, OP_FLOURISH, CommandBytes(), 0.25f, 0, 1 ), AddEventCommand( pole, OP_MARK, CommandBytes(), 0.5f, 0, 1 ) };
		poleEntry.variants = { p0 };
		pole.animations = { poleEntry };
		pole.idMap = { 0 };
		ByteSink poleBytes;
		WriteModel( poleBytes, pole );
		Save( poleBytes, "pole.qmd" );
	}

	bool InitWalker( Q_ModelInstance &instance, int32_t level = 0, const uint8_t *options = nullptr ) {
		return instance.InitFromFile( EnginePathOf( dir / "walker.qmd" ), &manager, level, options );
	}
	bool InitPole( Q_ModelInstance &instance, int32_t level, const uint8_t *options ) {
		return instance.InitFromFile( EnginePathOf( dir / "pole.qmd" ), &manager, level, options );
	}
	// A step and, before it, frames at `fps` from the previous step's time (none at 0 fps).
	static void Run( Q_ModelInstance &instance, uint32_t from, uint32_t to, uint32_t stepMs, uint32_t fps, bool draw, bool rootOnly ) {
		// Kept across the steps, so frames hold their own spacing instead of restarting at every
		// step: at 60 fps they fall on 0, 16, ... 96 and then 112.
		uint32_t frameTime = from;
		for ( uint32_t t = from + stepMs; t <= to; t += stepMs ) {
			if ( draw && fps > 0 ) {
				s_Phase = PHASE_FRAME;
				// Frames strictly before t run first, so a frame never shares the time of the step
				// that follows it. The interval is in whole milliseconds (60 fps gives 16, 144
				// gives 6), so fps must not exceed 1000 or the loop would not advance.
				for ( ; frameTime < t; frameTime += 1000u / fps ) {
					instance.SetTransform( frameTime, Q_Matrix() );
				}
			}
			// Set again for every step, since the frames above leave the other phase behind.
			s_Phase = PHASE_STEP;
			instance.Animate( t, rootOnly, false, -1 );
		}
	}

	static fs::path dir;
	Q_Random		random, second, visual;
	Q_ModelManager	manager;
};

fs::path ModelAnimationTest::dir;

TEST( ModelEventWindow, BranchesOfTheWindow ) {
	struct Case {
		// The event, the clock now and the clock before, as fractions of the pass. A c behind p in
		// the playing direction counts as a wrap only if wrap is set; without it, as in { 0.95,
		// 0.05, 0.9, true, false }, nothing is in the window. Where the clock has not wrapped, the
		// flag makes no difference.
		float e, c, p;
		bool  forward, wrap, in;
	};
	const Case cases[] = {
		// forward, not wrapped: both ends inclusive
		{ 0.2f, 0.3f, 0.2f, true, true, true },
		{ 0.3f, 0.3f, 0.2f, true, true, true },
		{ 0.1f, 0.3f, 0.2f, true, true, false },
		{ 0.4f, 0.3f, 0.2f, true, false, false },
		// forward, wrapped: the tail past p and the head up to c; p itself fired before
		{ 0.95f, 0.05f, 0.9f, true, true, true },
		{ 0.02f, 0.05f, 0.9f, true, true, true },
		{ 0.9f, 0.05f, 0.9f, true, true, false },
		{ 0.5f, 0.05f, 0.9f, true, true, false },
		{ 0.95f, 0.05f, 0.9f, true, false, false },
		// backward, not wrapped
		{ 0.25f, 0.2f, 0.3f, false, true, true },
		{ 0.2f, 0.2f, 0.3f, false, false, true },
		{ 0.35f, 0.2f, 0.3f, false, true, false },
		// backward, wrapped
		{ 0.05f, 0.9f, 0.1f, false, true, true },
		{ 0.95f, 0.9f, 0.1f, false, true, true },
		{ 0.1f, 0.9f, 0.1f, false, true, false },
		{ 0.5f, 0.9f, 0.1f, false, true, false },
		{ 0.05f, 0.9f, 0.1f, false, false, false },
	};
	for ( const Case &k : cases ) {
		EXPECT_EQ( Q_ModelInstance::IsInWindow( k.e, k.c, k.p, k.forward, k.wrap ), k.in )
			<< "e " << k.e << " c " << k.c << " p " << k.p << " forward " << k.forward << " wrap " << k.wrap;
	}
}

TEST_F( ModelAnimationTest, VariantsAreDrawnFromTheInstancesGenerator ) {
	struct Case {
		bool presentation;
		bool secondRandom;
	};
	for ( const Case k : { Case{ false, false }, Case{ false, true }, Case{ true, false }, Case{ true, true } } ) {
		Q_ModelInstance instance;
		instance.SetPresentation( k.presentation );
		ASSERT_TRUE( InitWalker( instance ) );
		instance.SetUseSecondRandom( k.secondRandom );
		Q_Random *source = k.presentation ? &visual : ( k.secondRandom ? &second : &random );
		// A copy taken after Init predicts the draws without disturbing the real generator. The
		// presentation flag takes precedence over the second generator, as the case with both
		// flags shows.
		Q_Random  copy = *source;
		instance.PlayAnimation( WALK, 0, false, false, false );
		// weights 1 and 3: draws 0 and 1 give variant 0, 2 and 3 variant 1
		const int32_t first = copy.GetInt( 4 ) <= 1 ? 0 : 1;
		// PlayAnimation draws twice, first the variant to play and then the one after it, so the
		// order of these two lines matters.
		const int32_t next = copy.GetInt( 4 ) <= 1 ? 0 : 1;
		EXPECT_EQ( instance.GetVariant(), first );
		EXPECT_EQ( instance.GetNextVariant(), next );
		// Comparing one more number from both generators shows that they stand at the same
		// position, so exactly two draws were made.
		EXPECT_EQ( source->Next(), copy.Next() ) << "no other draw";
	}
}

TEST_F( ModelAnimationTest, BadAnimationOrVariantChangesNothing ) {
	Q_ModelInstance instance;
	ASSERT_TRUE( InitWalker( instance ) );
	instance.SetAnimation( WALK, 1, 0, false, 0, false, false );
	ASSERT_EQ( instance.GetVariant(), 1 );
	instance.Animate( 300, false, false, -1 );
	const float position = instance.GetAnimationTime();
	// In order: a variant past the end, a negative one, a variant the attack lacks, an id mapped
	// to -1, an id beyond the map and a negative id. The clock was moved to 300 ms beforehand so
	// that a reset to 0 would be noticed.
	const struct {
		int32_t animation, variant;
	} bad[] = { { WALK, 2 }, { WALK, -1 }, { ATTACK, 1 }, { 1, 0 }, { 7, 0 }, { -1, 0 } };
	for ( const auto &b : bad ) {
		instance.SetAnimation( b.animation, b.variant, 400, false, 1, false, true );
		EXPECT_EQ( instance.GetAnimation(), WALK );
		EXPECT_EQ( instance.GetVariant(), 1 );
		EXPECT_EQ( instance.GetAnimationTime(), position );
	}
	// the current animation without force only unlocks the variant
	instance.PlayAnimation( WALK, 500, false, false, false );
	EXPECT_EQ( instance.GetVariant(), 1 );
	EXPECT_EQ( instance.GetAnimationTime(), position );
}

TEST_F( ModelAnimationTest, StepEventsFireOncePerLoopAndNotWhenDisabled ) {
	Q_ModelInstance instance;
	ASSERT_TRUE( InitWalker( instance ) );
	// Keeps variant 0 through all three passes; variant 1 has no tail event, so a switch would
	// change that count.
	instance.SetVariantSwitching( false );
	int owner = 0;
	instance.SetOwner( &owner );
	instance.SetAnimation( WALK, 0, 0, false, 0, false, false );
	Run( instance, 0, 3000, 125, 0, false, true ); // 0.125 steps land exactly on 0.25 and 0.5
	// An unwrapped window includes both its ends, so the mark at 0.25 lies in the window that ends
	// there and in the next one that begins there. Three calls in three passes show that it is
	// still fired only once.
	EXPECT_EQ( CountOf( OP_MARK, PHASE_STEP ), 3 );
	EXPECT_EQ( CountOf( OP_FOOTSTEP, PHASE_STEP ), 3 );
	EXPECT_EQ( CountOf( OP_TAIL, PHASE_STEP ), 3 );
	ASSERT_FALSE( s_Calls.empty() );
	// Events fire by time, not by their place in the list: the footstep is listed first but comes
	// later in the pass.
	EXPECT_EQ( s_Calls[0], ( Call{ OP_MARK, PHASE_STEP, &owner } ) );

	s_Calls.clear();
	instance.SetEventsEnabled( false );
	Run( instance, 3000, 5000, 125, 60, true, true );
	EXPECT_TRUE( s_Calls.empty() );
}

TEST_F( ModelAnimationTest, SwitchFiresTheOldTailAndTheNewHead ) {
	Q_ModelInstance instance;
	ASSERT_TRUE( InitWalker( instance ) );
	instance.SetAnimation( WALK, 0, 0, false, 0, false, false );
	// steps at 0.05, 0.15, ... 0.95, then 1.05: the wrap switches 0 -> 1 (the argument names the one after)
	instance.Animate( 50, true, false, 1 );
	// The 1 passed to Animate fixes the next variant, which the assert on GetNextVariant confirms,
	// so the outcome does not hang on a draw.
	for ( uint32_t t = 150; t <= 950; t += 100 ) {
		instance.Animate( t, true, false, 1 );
	}
	ASSERT_EQ( instance.GetVariant(), 0 );
	ASSERT_EQ( instance.GetNextVariant(), 1 );
	s_Calls.clear();
	instance.Animate( 1050, true, false, 1 );
	EXPECT_EQ( instance.GetVariant(), 1 );
	// The step runs from 0.95 over the end to 0.05. That takes in 0.97 of variant 0 and 0.03 of
	// variant 1 but neither the marks at 0.25 nor the footsteps at 0.5, hence exactly two calls.
	ASSERT_EQ( s_Calls.size(), 2u );
	EXPECT_EQ( s_Calls[0].opcode, OP_TAIL ) << "the old variant's tail first";
	EXPECT_EQ( s_Calls[1].opcode, OP_HEAD ) << "then the new variant's head";
	// the new variant's head counts as fired for its loop
	s_Calls.clear();
	instance.Animate( 1060, true, false, 1 );
	EXPECT_TRUE( s_Calls.empty() );
}

// The new variant's head runs up to the clock's time, that time included: a mark exactly there fires in the
// switching step, and only there.
TEST_F( ModelAnimationTest, TheNewHeadTakesAnEventExactlyAtTheClock ) {
	Q_ModelInstance instance;
	ASSERT_TRUE( InitWalker( instance ) );
	instance.SetAnimation( WALK, 0, 0, false, 0, false, false );
	for ( uint32_t t = 250; t <= 750; t += 250 ) {
		instance.Animate( t, true, false, 1 );
	}
	ASSERT_EQ( instance.GetVariant(), 0 );
	ASSERT_EQ( instance.GetNextVariant(), 1 );
	// Variant 0 has fired its own mark at 250 ms; without the clear it would be counted along with
	// variant 1's.
	s_Calls.clear();
	instance.Animate( 1250, true, false, 1 ); // wraps onto 0.25, where variant 1 has its mark
	ASSERT_EQ( instance.GetVariant(), 1 );
	EXPECT_EQ( CountOf( OP_TAIL, PHASE_STEP ), 1 );
	EXPECT_EQ( CountOf( OP_HEAD, PHASE_STEP ), 1 );
	EXPECT_EQ( CountOf( OP_MARK, PHASE_STEP ), 1 ) << "the mark at the clock's time belongs to the head";
	// The window from 0.25 to 0.30 includes its start, so the mark lies in it again and must be
	// held back.
	instance.Animate( 1300, true, false, 1 );
	EXPECT_EQ( CountOf( OP_MARK, PHASE_STEP ), 1 ) << "and fires once";
}

TEST_F( ModelAnimationTest, FrameFlaggedGameplayEventFiresOncePerLoopFromTheStepAtAnyFrameRate ) {
	for ( uint32_t fps : { 0u, 7u, 60u, 144u } ) {
		s_Calls.clear();
		Q_ModelInstance instance;
		ASSERT_TRUE( InitWalker( instance ) );
		// Variants may switch here, as no next variant is forced. The counts still hold because
		// both variants have the mark and the footstep at the same times.
		instance.SetAnimation( WALK, 0, 0, false, 0, false, false );
		Run( instance, 0, 4000, 100, fps, true, true );
		EXPECT_EQ( CountOf( OP_MARK, PHASE_STEP ), 4 ) << fps << " fps";
		EXPECT_EQ( CountOf( OP_MARK, PHASE_FRAME ), 0 ) << fps << " fps";
		// a presentation footstep plays once per loop from either path
		EXPECT_EQ( CountOf( OP_FOOTSTEP, PHASE_STEP ) + CountOf( OP_FOOTSTEP, PHASE_FRAME ), 4 ) << fps << " fps";
		// At 7 fps only the sum of the two paths is checked; from 60 fps on, the frames have to
		// supply every footstep.
		if ( fps >= 60 ) {
			EXPECT_EQ( CountOf( OP_FOOTSTEP, PHASE_FRAME ), 4 ) << "frames run ahead of the steps";
		}
	}
}

TEST_F( ModelAnimationTest, FramesNeverChangeTheStateHash ) {
	// Takes the values an instance hands over in AddToStateHash. The result depends on their order
	// as well as on the values.
	struct Hash {
		uint64_t value = 1469598103934665603ull;
		void	 Mix( uint64_t v ) { value = ( value ^ v ) * 1099511628211ull; }
		void	 AddU8( uint8_t v ) { Mix( v ); }
		void	 AddU32( uint32_t v ) { Mix( v ); }
		void	 AddI32( int32_t v ) { Mix( static_cast<uint32_t>( v ) ); }
		// Hashes the bit pattern, so even a difference in the last bit, or between 0 and -0,
		// changes the result.
		void	 AddFloat( float f ) {
				uint32_t bits;
				std::memcpy( &bits, &f, 4 );
				Mix( bits );
		}
	};
	auto run = [this]( uint32_t fps, int32_t level, bool rootOnly, std::vector<Call> &calls ) {
		s_Calls.clear();
		// Every run starts from the same seed and so draws the same variants; otherwise the hashes
		// could differ for a reason that has nothing to do with frames.
		random.Seed( 7 );
		Q_ModelInstance instance;
		EXPECT_TRUE( InitWalker( instance, level ) );
		instance.PlayAnimation( WALK, 0, rootOnly, false, false );
		Hash	 hash;
		Q_Vector travelled( 0.0f, 0.0f, 0.0f );
		for ( uint32_t step = 0; step < 100; step++ ) {
			Run( instance, step * 100, step * 100 + 100, 100, fps, fps > 0, rootOnly );
			Q_Vector	 motion;
			Q_Quaternion turn;
			instance.GetRootMotion( motion, turn, false );
			travelled = travelled + motion;
			Q_Vector head;
			// Reading the head after a root-only step asks for the full pose, so the hash also
			// compares poses computed on demand with those computed in the step.
			instance.GetBonePosition( head, 2, false );
			hash.AddFloat( head.z );
			instance.AddToStateHash( hash );
		}
		// 100 steps of 0.1 s are ten passes of 2.0 each. Motion lost or counted twice at a wrap
		// would show here.
		EXPECT_NEAR( travelled.y, 20.0f, 1e-3f ) << fps << " fps";
		calls.clear();
		for ( const Call &c : s_Calls ) {
			// Footsteps are left out because they are presentation and may come from either path.
			// Gameplay calls from a frame are filtered out too; the frame rate test checks for
			// those.
			if ( c.phase == PHASE_STEP && c.opcode != OP_FOOTSTEP ) {
				calls.push_back( c );
			}
		}
		return hash.value;
	};
	std::vector<Call> drawn, undrawn, other;
	// Frame rate, level and root-only stepping all differ between the runs, and none of them may
	// reach the state.
	const uint64_t	  a = run( 60, 0, false, drawn );
	const uint64_t	  b = run( 0, 2, true, undrawn );
	const uint64_t	  c = run( 144, 1, true, other );
	EXPECT_EQ( a, b );
	EXPECT_EQ( a, c );
	EXPECT_EQ( drawn, undrawn );
	EXPECT_EQ( drawn, other );
	// Guards against three empty lists comparing equal. Ten passes give a mark each, plus the tail
	// or head of the variant playing.
	EXPECT_GT( drawn.size(), 10u );
}

TEST_F( ModelAnimationTest, RootOnlyStepsGiveTheFullPoseAtTheFirstRead ) {
	Q_ModelInstance lazy, eager;
	ASSERT_TRUE( InitWalker( lazy ) );
	ASSERT_TRUE( InitWalker( eager ) );
	lazy.SetAnimation( WALK, 1, 0, true, 1, false, false );
	eager.SetAnimation( WALK, 1, 0, false, 1, false, false );
	for ( uint32_t t = 100; t <= 1700; t += 100 ) {
		lazy.Animate( t, true, false, -1 );
		eager.Animate( t, false, false, -1 );
		// At 300, 600 and so on the pose stays unread, so the next step arrives while the lazy
		// instance still has one outstanding.
		if ( t % 300 == 0 ) {
			continue; // some steps are never read
		}
		for ( int32_t bone = 0; bone < 3; bone++ ) {
			Q_Matrix l, e;
			lazy.GetBoneTransform( bone, l, false );
			eager.GetBoneTransform( bone, e, false );
			for ( int i = 0; i < 16; i++ ) {
				// Exact equality on purpose: a pose completed at the read must match one computed
				// in the step bit for bit.
				ASSERT_EQ( l.m[i], e.m[i] ) << "bone " << bone << " at " << t;
			}
		}
	}
	Q_Vector head;
	lazy.GetBonePosition( head, 2, false );
	// 1700 ms is 0.7 into the second pass. The head comes down from 0.9 at 0.5 to 0.8 at 1.0,
	// which gives 0.86, and the pelvis adds 0.9.
	EXPECT_NEAR( head.z, 0.9f + 0.86f, 1e-4f ) << "bob at 0.7 over the pelvis";
}

TEST_F( ModelAnimationTest, PoleWithoutSkeletonKeepsItsClockAndEventsWithoutItsMesh ) {
	const uint8_t noMeshes[4] = { 1, 0, 0, 0 };
	struct Case {
		int32_t		   level;
		const uint8_t *options;
	};
	// With the mesh, at a level that has none, and with options that leave it out: the clock and
	// the events must be the same in all three.
	for ( const Case k : { Case{ 0, nullptr }, Case{ 2, nullptr }, Case{ 0, noMeshes } } ) {
		s_Calls.clear();
		Q_ModelInstance pole;
		ASSERT_TRUE( InitPole( pole, k.level, k.options ) );
		EXPECT_FALSE( pole.HasSkeleton() );
		pole.PlayAnimation( 0, 0, false, false, false );
		EXPECT_EQ( pole.GetAnimationDuration( 0, 0 ), 1.0f ) << "the banner's wave";
		// 2100 ms over a pass of 1.0 s is two full passes and 0.1 more, so the events at 0.25 and
		// 0.5 are passed twice. No frames run, so the presentation flourish has to come from the
		// step.
		Run( pole, 0, 2100, 100, 0, false, true );
		EXPECT_NEAR( pole.GetAnimationTime(), 0.1f, 1e-4f );
		EXPECT_TRUE( pole.HasAnimationWrapped() );
		EXPECT_FALSE( pole.IsAnimationFinished() );
		EXPECT_EQ( CountOf( OP_FLOURISH, PHASE_STEP ), 2 ) << k.level;
		EXPECT_EQ( CountOf( OP_MARK, PHASE_STEP ), 2 ) << k.level;
	}
}

TEST_F( ModelAnimationTest, QueriesOfTheClock ) {
	Q_ModelInstance instance;
	ASSERT_TRUE( InitWalker( instance ) );
	EXPECT_FALSE( instance.IsAnimationPlaying() );
	EXPECT_FALSE( instance.IsAnimationFinished() );
	EXPECT_EQ( instance.GetAnimationTime(), 0.0f );
	// without an animation and with switching on, a step only records its time
	instance.Animate( 100, true, false, -1 );
	EXPECT_EQ( instance.GetAnimation(), -1 );

	instance.SetAnimation( ATTACK, 0, 0, false, 0, false, false );
	EXPECT_EQ( instance.GetAnimationDuration( ATTACK, 0 ), 0.8f );
	// The attack has a single variant; asking for a missing one gives a duration of 0.
	EXPECT_EQ( instance.GetAnimationDuration( ATTACK, 1 ), 0.0f );
	EXPECT_TRUE( instance.IsAnimationPlaying() );
	EXPECT_FALSE( instance.WillReachEndAt( 700 ) );
	EXPECT_TRUE( instance.WillReachEndAt( 810 ) );
	EXPECT_FALSE( instance.WillWrapAt( 5000 ) ) << "a one-shot never wraps";
	// 420 of 800 ms is 0.525, just past the hit at 0.5.
	instance.Animate( 420, true, false, -1 );
	EXPECT_NEAR( instance.GetAnimationTime(), 0.525f, 1e-5f );
	EXPECT_EQ( CountOf( OP_HIT, PHASE_STEP ), 1 );
	instance.PauseAnimation( false );
	EXPECT_TRUE( instance.IsAnimationPaused() );
	instance.Animate( 600, true, false, -1 );
	EXPECT_NEAR( instance.GetAnimationTime(), 0.525f, 1e-5f );
	// Resumes rather than rewinds: 0.525 plus the 500 ms to the next step (0.625) runs past the
	// end, while a start from 0 would only reach 0.625 and not be finished.
	instance.RestartAnimation( 600, false );
	EXPECT_FALSE( instance.IsAnimationPaused() );
	instance.Animate( 1100, true, false, -1 );
	EXPECT_TRUE( instance.IsAnimationFinished() );
	EXPECT_FALSE( instance.IsAnimationPlaying() );
	instance.PlayAnimation( ATTACK, 1100, false, false, true );
	EXPECT_TRUE( instance.IsAnimationPlaying() ) << "a forced replay starts again";
	EXPECT_EQ( instance.GetAnimationTime(), 0.0f );

	// progress clamps and, asked to, runs the events passed at once
	s_Calls.clear();
	instance.SetAnimationProgress( -0.5f, false, true );
	EXPECT_EQ( instance.GetAnimationTime(), 0.0f );
	// Clamped to 1.0, so the jump from 0 passes the hit at 0.5 and fires it within this call.
	instance.SetAnimationProgress( 2.0f, false, true );
	EXPECT_EQ( instance.GetAnimationTime(), 1.0f );
	EXPECT_EQ( CountOf( OP_HIT, PHASE_STEP ), 1 );
	instance.StopAnimation( false );
	EXPECT_FALSE( instance.IsAnimationPlaying() );
	EXPECT_EQ( instance.GetAnimationTime(), 0.0f );

	Q_AnimationParameter value;
	// A failed lookup still writes the output, setting its key to -1.
	EXPECT_FALSE( instance.FindVariantValue( value, 3 ) );
	EXPECT_EQ( value.key, -1 );
}

TEST_F( ModelAnimationTest, KeyTracksDriveColoursAndVisibilityOnTheFrameClock ) {
	Q_ModelInstance instance;
	ASSERT_TRUE( InitWalker( instance ) );
	instance.SetVariantSwitching( false );
	instance.SetAnimation( WALK, 0, 0, false, 0, false, false );
	// No step has run: the frame moves its own clock to 0.25, halfway between the white key at 0
	// and the red one at 0.5.
	instance.SetTransform( 250, Q_Matrix() );
	const Q_Color half = instance.GetMeshColors( 0 )->tintModulation;
	EXPECT_EQ( half.GetRed(), 255u );
	EXPECT_NEAR( static_cast<int>( half.GetGreen() ), 128, 1 );
	// the same time again applies the same keys without change
	instance.SetTransform( 250, Q_Matrix() );
	EXPECT_EQ( instance.GetMeshColors( 0 )->tintModulation.value, half.value );
	instance.SetTransform( 600, Q_Matrix() );
	EXPECT_EQ( instance.GetMeshColors( 0 )->tintModulation.value, Q_Color( 1.0f, 0.0f, 0.0f, 1.0f ).value );
	// an animation change resets the modulations; the attack's key hides the banner from 0.5
	instance.SetAnimation( ATTACK, 0, 600, false, 0, false, false );
	EXPECT_EQ( instance.GetMeshColors( 0 )->tintModulation.value, 0xFFFFFFFFu );
	// The attack began at 600, so this is 200 of 800 ms, or 0.25, before the hiding key. 1010 is
	// 0.5125, just past it.
	instance.SetTransform( 800, Q_Matrix() );
	EXPECT_TRUE( instance.IsMeshVisible( 0 ) );
	instance.SetTransform( 1010, Q_Matrix() );
	EXPECT_FALSE( instance.IsMeshVisible( 0 ) );
	// nothing of it reaches the step
	EXPECT_EQ( instance.GetAnimationTime(), 0.0f );
}

TEST_F( ModelAnimationTest, AlphaLerpKeysOnMeshAndEffect ) {
	// variant 1's mesh track blends only the alpha: white apart from it
	Q_ModelInstance instance;
	ASSERT_TRUE( InitWalker( instance ) );
	instance.SetVariantSwitching( false );
	instance.SetAnimation( WALK, 1, 0, false, 0, false, false );
	instance.SetTransform( 500, Q_Matrix() );
	const Q_Color tint = instance.GetMeshColors( 0 )->tintModulation;
	// The low three bytes hold the colour and the top byte the alpha. The colour must stay white
	// although the keys are red and green; halfway between 0 and 1 the alpha is about 128.
	EXPECT_EQ( tint.value & 0x00FFFFFFu, 0x00FFFFFFu );
	EXPECT_NEAR( static_cast<int>( tint.GetAlphaByte() ), 128, 1 );

	// Starts out blue with a green second colour, so a channel overwritten by the white keys can
	// be told from one that was kept.
	struct Effect : Q_ModelEffect {
		Q_Color color = Q_Color( 0.0f, 0.0f, 1.0f, 1.0f );
		Q_Color second = Q_Color( 0.0f, 1.0f, 0.0f, 1.0f );
		float	alpha = 1.0f;
		bool	IsFinished() const override { return false; }
		Q_Color GetColor() const override { return color; }
		void	SetColor( const Q_Color &c ) override { color = c; }
		Q_Color GetSecondColor() const override { return second; }
		void	SetSecondColor( const Q_Color &c ) override { second = c; }
		void	SetAlpha( float a ) override { alpha = a; }
	};
	Q_EffectKey a, b;
	ResetEffectKey( a );
	ResetEffectKey( b );
	// Presence and flags are set on a alone; b, the key being blended towards, supplies only its
	// values.
	a.colorsPresent = 1;
	a.state.flags[1] = 1; // colour: alpha only
	a.state.flags[2] = 1; // second colour: full lerp
	a.state.flags[4] = 1; // alpha value
	a.state.colors[0] = Q_Color( 1.0f, 1.0f, 1.0f, 0.0f );
	b.state.colors[0] = Q_Color( 1.0f, 1.0f, 1.0f, 1.0f );
	a.state.colors[1] = Q_Color( 0.0f, 0.0f, 0.0f, 1.0f );
	b.state.colors[1] = Q_Color( 1.0f, 1.0f, 1.0f, 1.0f );
	a.state.value = 0.0f;
	b.state.value = 0.5f;
	Effect effect;
	// Halfway between the keys: alpha 0 to 1 gives 0.5, the second colour black to white gives
	// 128, and the value 0 to 0.5 gives 0.25.
	Q_ModelInstance::ApplyEffectKey( effect, a, b, 0.5f );
	EXPECT_EQ( effect.color.GetBlue(), 255u ) << "the effect keeps its hue";
	EXPECT_EQ( effect.color.GetRed(), 0u );
	EXPECT_NEAR( effect.color.GetAlpha(), 0.5f, 0.01f );
	EXPECT_NEAR( static_cast<int>( effect.second.GetRed() ), 128, 1 );
	EXPECT_FLOAT_EQ( effect.alpha, 0.25f );
}

} // namespace
