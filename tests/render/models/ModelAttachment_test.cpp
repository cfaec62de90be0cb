/*
 * Runs model instances built from small files in a temporary folder and checks how their children,
 * effects and cloths behave as animations and transforms change. A typical test loads an instance,
 * picks an animation with SetAnimation, then moves time on with SetTransform, because most
 * attachment work happens in that frame call and not in the setters. Results are read back from
 * the children's world matrices and from the fake effect system and fake cloths, which record what
 * they were asked to do. The model files are written once and shared by the tests, while the
 * manager, generators and hooks are set up afresh for each one.
 */
#include <gtest/gtest.h>

#include "base/Q_CpuInfo.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "render/modeldata/Q_Model.h"
#include "render/models/Q_ModelInstance.h"
#include "render/models/Q_ModelManager.h"
#include "tests/render/models/AttachmentFixture.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace attach;

Q_Matrix At( float x, float y, float z ) {
	return Q_Matrix( Q_Vector( x, y, z ) );
}

Q_Vector TranslationOf( const Q_Matrix &m ) {
	Q_Vector v;
	m.GetTranslation( v );
	return v;
}

// Copies the vector first so that an expression with a call in it is evaluated once, and checks x,
// y and z separately with an absolute tolerance of 1e-4. The do/while wrapper makes the macro one
// statement, so it can stand in an unbraced if.
#define EXPECT_VECTOR_NEAR( v, X, Y, Z )   \
	do {                                   \
		const Q_Vector v_ = ( v );         \
		EXPECT_NEAR( v_.x, ( X ), 1e-4f ); \
		EXPECT_NEAR( v_.y, ( Y ), 1e-4f ); \
		EXPECT_NEAR( v_.z, ( Z ), 1e-4f ); \
	} while ( 0 )

class ModelAttachmentTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		// The random suffix keeps two runs on the same machine from writing into each other's
		// folder.
		dir = fs::temp_directory_path() / ( "qz_model_attachment_" + std::to_string( std::random_device{}() ) );
		fs::create_directories( dir );
		WriteFiles( dir.string() );
	}
	static void TearDownTestSuite() {
		// The error_code overload reports a failed removal without throwing, so leftovers on disk
		// do not fail the suite.
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}
	// Runs before each test. The hooks and fake cloths are in place before the manager starts and
	// before a model is loaded, since loading already makes cloths and looks up effect
	// definitions.
	void SetUp() override {
		SetFloatingPointMode();
		BuildSinCosTables();
		InstallModelHooks();
		FakeCloths::Install();
		// Fixed seeds make the drawn numbers repeat from run to run, and three different seeds
		// keep the generators' sequences apart.
		random.Seed( 7 );
		second.Seed( 8 );
		visual.Seed( 9 );
		// The manager gets no archives here; the tests load their models by path through
		// InitModel.
		ASSERT_TRUE( manager.Init( nullptr, { 530, 6100, 1 }, &random, &second, &visual, false ) );
		manager.SetEffectSystem( &effects );
	}
	// Instances local to a test body are already destroyed when this runs, so the manager outlives
	// them. It is killed while the hooks are still installed.
	void TearDown() override {
		manager.Kill();
		FakeCloths::Remove();
		RemoveModelHooks();
	}
	// Returns the load result instead of asserting, because some tests expect it to fail. The
	// options are four bytes, or null for none: the tests set byte 2 to leave out the children and
	// byte 3 to leave out cloths and colliders.
	bool InitModel( Q_ModelInstance &instance, const char *name, const uint8_t *options = nullptr ) {
		Q_String path;
		path.AssignNarrow( EnginePath( dir.string(), name ).c_str() );
		return instance.InitFromFile( path, &manager, 0, options );
	}
	// The holder playing an animation from time 0, first frame at time 0.
	void Start( Q_ModelInstance &holder, int32_t animation, const Q_Matrix &world = Q_Matrix() ) {
		// ASSERT_TRUE returns from the function it stands in without a value, which is why this
		// helper is void.
		ASSERT_TRUE( InitModel( holder, "holder.qmd" ) );
		holder.SetAnimation( animation, 0, 0, false, 0, false, false );
		// This frame places the children and makes the enabled effects, so a test can read both
		// straight after Start.
		holder.SetTransform( 0, world );
	}
	Q_Vector ChildAt( const Q_ModelInstance &holder, uint32_t child ) {
		return TranslationOf( holder.GetChild( child )->GetWorldMatrix() );
	}

	// Static, so the files are shared by the whole suite: a test that changes one has to put it
	// back.
	static fs::path	 dir;
	Q_Random		 random, second, visual;
	Q_ModelManager	 manager;
	FakeEffectSystem effects;
};

fs::path ModelAttachmentTest::dir;

TEST_F( ModelAttachmentTest, InitMakesPresentationChildrenEffectSlotsAndMasks ) {
	Q_ModelInstance holder;
	ASSERT_TRUE( InitModel( holder, "holder.qmd" ) );
	ASSERT_EQ( holder.GetChildCount(), 2u );
	EXPECT_EQ( holder.GetEffectCount(), 1u );
	EXPECT_EQ( holder.GetClothCount(), 0u );
	for ( uint32_t c = 0; c < 2; c++ ) {
		EXPECT_TRUE( holder.GetChild( c )->IsPresentation() );
		EXPECT_EQ( holder.GetChild( c )->GetAnimation(), 0 ); // the entry's default animation
		EXPECT_FALSE( holder.IsChildVisible( c ) );			  // animation bits wait for an animation
		EXPECT_TRUE( holder.IsChildFollowing( c ) );
	}
	EXPECT_EQ( holder.GetEffectHandle( 0 ), nullptr ); // made at the first enabled frame
	holder.SetAnimation( SWING, 0, 0, false, 0, false, false );
	EXPECT_TRUE( holder.IsChildVisible( 0 ) );
	EXPECT_TRUE( holder.IsEffectAttachmentEnabled( 0 ) );

	const uint8_t	noChildren[4] = { 0, 0, 1, 0 };
	Q_ModelInstance bare;
	// Leaving out the children keeps the holder's own effect slot, so the two kinds of attachment
	// are switched separately.
	ASSERT_TRUE( InitModel( bare, "holder.qmd", noChildren ) );
	EXPECT_EQ( bare.GetChildCount(), 0u );
	EXPECT_EQ( bare.GetEffectCount(), 1u );
}

// A missing child model fails the whole load, and the failed instance keeps nothing: no children
// and no effect slots.
TEST_F( ModelAttachmentTest, AChildThatCannotBeMadeFailsInitWithThree ) {
	fs::path moved = dir / "blade.moved";
	fs::rename( dir / "blade.qmd", moved );
	Q_ModelInstance holder;
	// EXPECT and not ASSERT: the test has to go on to the rename below even when this check fails,
	// or the later tests would find no blade.qmd.
	EXPECT_FALSE( InitModel( holder, "holder.qmd" ) );
	fs::rename( moved, dir / "blade.qmd" );
	EXPECT_EQ( holder.GetInitError(), Q_ModelInstance::INIT_ERROR_CHILD );
	EXPECT_FALSE( holder.IsInitialized() );
	EXPECT_EQ( holder.GetChildCount(), 0u );
	EXPECT_EQ( holder.GetEffectCount(), 0u );
}

// The setters' first argument picks the mask, true for script and false for animation. An
// attachment shows while both masks allow it, so clearing either one hides it.
TEST_F( ModelAttachmentTest, VisibilitySettersPickTheirMaskAndRecurse ) {
	struct Case {
		const char *what;
		void ( *apply )( Q_ModelInstance & );
		bool child0, child1, effect;
	};
	// For the children, the flag pair (2, 1) matches child 1, (1, 1) matches neither and (0, 0)
	// matches both. The effect setter likewise takes (0, 0) as a match for its slot, while (8, 0)
	// matches nothing and changes nothing.
	const Case cases[] = {
		{ "script hide child 1", []( Q_ModelInstance &m ) { m.SetChildModelVisible( true, 1, false, false ); }, true, false, true },
		{ "animation hide child 0", []( Q_ModelInstance &m ) { m.SetChildModelVisible( false, 0, false, false ); }, false, true, true },
		{ "index out of range", []( Q_ModelInstance &m ) {
			 // The holder has children 0 and 1, effect 0 and no cloth, so these five indices lie
			 // just outside their lists and must change nothing.
			 m.SetChildModelVisible( true, 2, false, true );
			 m.SetChildModelVisible( true, -1, false, true );
			 m.SetEffectAttachmentEnabled( true, 1, false );
			 m.SetEffectAttachmentEnabled( true, -1, false );
			 m.SetClothAttachmentEnabled( true, 0, false );
		 },
		  true, true, true },
		{ "flags A 2 B 1 hide child 1", []( Q_ModelInstance &m ) { m.SetChildModelsVisibleByFlags( true, 2, 1, false, false ); }, true, false, true },
		{ "flags A 1 B 1 match none", []( Q_ModelInstance &m ) { m.SetChildModelsVisibleByFlags( true, 1, 1, false, false ); }, true, true, true },
		{ "flags 0 0 hide all", []( Q_ModelInstance &m ) { m.SetChildModelsVisibleByFlags( false, 0, 0, false, false ); }, false, false, true },
		{ "effect off by script", []( Q_ModelInstance &m ) { m.SetEffectAttachmentEnabled( true, 0, false ); }, true, true, false },
		{ "all effects off by animation", []( Q_ModelInstance &m ) { m.EnableAllEffectAttachments( false, false ); }, true, true, false },
		{ "effects by flags 0 0", []( Q_ModelInstance &m ) { m.EnableEffectAttachments( true, 0, 0, false ); }, true, true, false },
		{ "effects by flags that match none", []( Q_ModelInstance &m ) { m.EnableEffectAttachments( true, 8, 0, false ); }, true, true, true },
		{ "script hide then show", []( Q_ModelInstance &m ) {
			 m.SetChildModelVisible( true, 0, false, false );
			 m.SetChildModelVisible( true, 0, true, false );
		 },
		  true, true, true },
	};
	for ( const Case &c : cases ) {
		// A fresh holder for each case, so that masks cleared by one case cannot carry over into
		// the next.
		Q_ModelInstance holder;
		Start( holder, SWING );
		c.apply( holder );
		EXPECT_EQ( holder.IsChildVisible( 0 ), c.child0 ) << c.what;
		EXPECT_EQ( holder.IsChildVisible( 1 ), c.child1 ) << c.what;
		EXPECT_EQ( holder.IsEffectAttachmentEnabled( 0 ), c.effect ) << c.what;
	}

	// recursion reaches the children's own effect attachments
	Q_ModelInstance holder;
	Start( holder, SWING );
	EXPECT_TRUE( holder.GetChild( 0 )->IsEffectAttachmentEnabled( 0 ) );
	// This call has no recursion argument and reaches the children anyway; EnableEffectAttachments
	// below recurses because its last argument is true. The check before it shows that the child's
	// effect was on to begin with.
	holder.EnableAllEffectAttachments( true, false );
	EXPECT_FALSE( holder.GetChild( 0 )->IsEffectAttachmentEnabled( 0 ) );
	holder.EnableEffectAttachments( true, 0, 0, true );
	EXPECT_TRUE( holder.GetChild( 1 )->IsEffectAttachmentEnabled( 0 ) );
}

TEST_F( ModelAttachmentTest, AChildFollowsTheHandBoneScaledWithItsParent ) {
	Q_ModelInstance holder;
	ASSERT_TRUE( InitModel( holder, "holder.qmd" ) );
	holder.SetScale( Q_Vector( 2.0f, 2.0f, 2.0f ), false );
	holder.SetAnimation( SWING, 0, 0, false, 0, false, false );
	holder.SetTransform( 0, At( 10.0f, 0.0f, 0.0f ) );
	EXPECT_VECTOR_NEAR( ChildAt( holder, 0 ), 12.0f, 0.0f, 0.0f ); // hand (1, 0, 0) times 2, then the world
	EXPECT_VECTOR_NEAR( ChildAt( holder, 1 ), 10.0f, 0.0f, 0.0f ); // the origin point
	EXPECT_FLOAT_EQ( holder.GetChild( 0 )->GetScale().x, 2.0f );
	holder.SetTransform( 250, At( 10.0f, 0.0f, 0.0f ) );
	EXPECT_VECTOR_NEAR( ChildAt( holder, 0 ), 12.0f, 1.0f, 0.0f ); // hand at y 0.5, times 2
}

// Draw keeps the scaled world matrix between frames: a new transform or scale reaches the next frame's items.
TEST_F( ModelAttachmentTest, DrawnItemsFollowEveryNewTransformAndScale ) {
	Q_ModelInstance holder; // the flag: one mesh of its own
	ASSERT_TRUE( InitModel( holder, "flag.qmd" ) );
	Q_RenderBatch &batch = manager.GetRenderBatch();
	struct Frame {
		float x;
		float scale;
	};
	// The list covers the first frame, an unchanged frame, a new position alone, a new scale
	// alone, another unchanged frame and both changed at once. One holder runs through them all,
	// so a matrix kept too long would show up as the previous frame's numbers.
	const Frame frames[] = { { 10.0f, 1.0f }, { 10.0f, 1.0f }, { 20.0f, 1.0f }, { 20.0f, 2.0f }, { 20.0f, 2.0f }, { 5.0f, 0.5f } };
	for ( const Frame &f : frames ) {
		holder.SetScale( Q_Vector( f.scale, f.scale, f.scale ), false );
		holder.SetTransform( 0, At( f.x, 0.0f, 0.0f ) );
		holder.Draw( nullptr );
		// the manager's batch holds one item: the frame's item is the last one queued
		ASSERT_GT( batch.GetItemCount(), 0u );
		const Q_Matrix &m = batch.GetItem( batch.GetItemCount() - 1 ).matrix;
		// The scale must not touch the translation: at x 20 and scale 2 the item stays at 20. With
		// no rotation, elements 0 and 10 of the matrix are the plain x and z scale.
		EXPECT_FLOAT_EQ( TranslationOf( m ).x, f.x );
		EXPECT_FLOAT_EQ( m.m[0], f.scale );
		EXPECT_FLOAT_EQ( m.m[10], f.scale );
	}
}

// SWING releases the hand's child at its 0.6 s key. From then on the child keeps its world
// position until a new animation makes it follow again.
TEST_F( ModelAttachmentTest, AReleasedChildStaysInTheWorldThenBlendsBackOverTheCrossFade ) {
	Q_ModelInstance holder;
	Start( holder, SWING );
	holder.SetCrossFade( 1 );
	// A frame before the key, so that the next one crosses it.
	holder.SetTransform( 500, Q_Matrix() );
	EXPECT_TRUE( holder.IsChildFollowing( 0 ) );
	holder.SetTransform( 610, Q_Matrix() ); // past the release key at 0.6
	EXPECT_FALSE( holder.IsChildFollowing( 0 ) );
	// The position is the one at the key, not at the frame: y is 2 * 0.6 = 1.2, where the hand at
	// 610 ms would already be at 1.22.
	EXPECT_VECTOR_NEAR( ChildAt( holder, 0 ), 1.0f, 1.2f, 0.0f );
	holder.SetTransform( 700, At( 5.0f, 0.0f, 0.0f ) ); // the parent moves; the released child does not
	EXPECT_VECTOR_NEAR( ChildAt( holder, 0 ), 1.0f, 1.2f, 0.0f );
	EXPECT_VECTOR_NEAR( ChildAt( holder, 1 ), 5.0f, 0.0f, 0.0f );

	// Brings the animation clock to 700 before the change, which starts REST at that same time.
	holder.Animate( 700, false, false, -1 );
	holder.SetAnimation( REST, 0, 700, false, 0, false, false ); // the hand rests at (1, 0, 0)
	EXPECT_TRUE( holder.IsChildFollowing( 0 ) );
	// 150 ms of the 300 ms have passed. The child goes from (1, 1.2, 0) towards 5 + 1 = 6 on x and
	// 0 on y; the wide bounds below ask for a point in between without fixing the shape of the
	// blend.
	holder.SetTransform( 850, At( 5.0f, 0.0f, 0.0f ) ); // half the 0.3 s fade
	const Q_Vector half = ChildAt( holder, 0 );
	EXPECT_GT( half.x, 1.5f );
	EXPECT_LT( half.x, 5.5f );
	EXPECT_GT( half.y, 0.1f );
	// 400 ms after the change the fade is over, and the child sits exactly on the resting hand.
	holder.SetTransform( 1100, At( 5.0f, 0.0f, 0.0f ) );
	EXPECT_VECTOR_NEAR( ChildAt( holder, 0 ), 6.0f, 0.0f, 0.0f );
}

TEST_F( ModelAttachmentTest, AReleaseBetweenFramesUsesTheWorldAtTheKeysPosition ) {
	Q_ModelInstance holder;
	Start( holder, SWING );
	holder.SetTransform( 500, At( 0.0f, 0.0f, 0.0f ) );
	// (600 - 500) / (700 - 500) = 0.5 puts the world at x 5, and the hand's x of 1 makes 6. Using
	// this frame's own world and pose would give (11, 1.4, 0).
	holder.SetTransform( 700, At( 10.0f, 0.0f, 0.0f ) ); // the key at 0.6 lies half way
	// the hand at 0.6 is (1, 1.2, 0); the world half way from x 0 to 10
	EXPECT_VECTOR_NEAR( ChildAt( holder, 0 ), 6.0f, 1.2f, 0.0f );
	holder.SetTransform( 800, At( 20.0f, 0.0f, 0.0f ) );
	EXPECT_VECTOR_NEAR( ChildAt( holder, 0 ), 6.0f, 1.2f, 0.0f );
}

// A run of releasing keys that reaches the start releases at key 0's time, even when the first frame comes
// in later in the run.
TEST_F( ModelAttachmentTest, AReleaseRunFromKeyZeroReleasesAtKeyZerosTime ) {
	Q_ModelInstance holder;
	ASSERT_TRUE( InitModel( holder, "holder.qmd" ) );
	// Start is not used here because it runs a frame at time 0, and the first frame has to be the
	// one at 500.
	holder.SetAnimation( THROW, 0, 0, false, 0, false, false );
	holder.SetTransform( 500, Q_Matrix() ); // key 1 (0.3) is current; its run starts at key 0
	EXPECT_FALSE( holder.IsChildFollowing( 0 ) );
	EXPECT_VECTOR_NEAR( ChildAt( holder, 0 ), 1.0f, 0.0f, 0.0f ); // the hand at 0, not at 0.3 (y 0.6)
	holder.SetTransform( 900, At( 5.0f, 0.0f, 0.0f ) );			  // the following key at 0.8
	EXPECT_TRUE( holder.IsChildFollowing( 0 ) );
}

TEST_F( ModelAttachmentTest, EffectsStartAtTheirPointStopWhenDisabledAndRestartAfterFinishing ) {
	Q_ModelInstance holder;
	Start( holder, SWING, At( 0.0f, 0.0f, 3.0f ) );
	Q_EffectHandle *first = holder.GetEffectHandle( 0 );
	ASSERT_NE( first, nullptr );
	// The definition is an opaque pointer: the test compares its address and does not read through
	// it.
	EXPECT_EQ( effects.definitions[0], reinterpret_cast<void *>( 0x1000 ) );
	EXPECT_EQ( effects.Of( first ).starts, 1 );
	EXPECT_VECTOR_NEAR( effects.Of( first ).position, 1.0f, 0.0f, 3.5f ); // hand, 0.5 above, world
	holder.SetTransform( 500, At( 0.0f, 0.0f, 3.0f ) );
	EXPECT_VECTOR_NEAR( effects.Of( first ).position, 1.0f, 1.0f, 3.5f );

	// a finished one-shot is released at once and a new one starts at the next frame
	effects.Of( first ).finished = true;
	// The frame call notices the finished effect, and the slot stays empty until the following
	// frame. The handle goes straight to the released list, not to the manager's finishing list.
	holder.SetTransform( 520, Q_Matrix() );
	EXPECT_EQ( holder.GetEffectHandle( 0 ), nullptr );
	ASSERT_EQ( effects.released.size(), 1u );
	EXPECT_EQ( effects.released[0], first );
	holder.SetTransform( 540, Q_Matrix() );
	Q_EffectHandle *second = holder.GetEffectHandle( 0 );
	ASSERT_NE( second, nullptr );
	EXPECT_NE( second, first );

	// disabled: stopped at the frame's time and handed to the manager
	holder.SetEffectAttachmentEnabled( true, 0, false );
	// The setter only changes the mask; the stop comes with this frame, which is why the stop time
	// is 560.
	holder.SetTransform( 560, Q_Matrix() );
	EXPECT_EQ( holder.GetEffectHandle( 0 ), nullptr );
	EXPECT_EQ( effects.Of( second ).stops, 1 );
	EXPECT_EQ( effects.Of( second ).stopTime, 560u );
	EXPECT_EQ( manager.GetFinishingCount(), 1u );

	// a hidden child stops its own effects (they stop emitting and finish in the manager)
	Q_EffectHandle *blade = holder.GetChild( 1 )->GetEffectHandle( 0 );
	ASSERT_NE( blade, nullptr );
	holder.SetChildModelVisible( true, 1, false, false );
	holder.SetTransform( 580, Q_Matrix() );
	EXPECT_EQ( holder.GetChild( 1 )->GetEffectHandle( 0 ), nullptr );
	EXPECT_EQ( effects.Of( blade ).stopsEmitting, 1 );
	EXPECT_EQ( manager.GetFinishingCount(), 2u );

	// release hands the rest over too
	holder.Release();
	// The third is child 0's own effect: the holder's and child 1's were already handed over
	// above.
	EXPECT_EQ( manager.GetFinishingCount(), 3u );
}

// An effect made after SetScale starts at the current scale, and a later SetScale reaches a live
// effect at once, without a frame in between.
TEST_F( ModelAttachmentTest, AnEffectMadeAfterAScaleTakesItsSizeAndOneNotRunningIsReleasedWhenDisabled ) {
	Q_ModelInstance holder;
	ASSERT_TRUE( InitModel( holder, "holder.qmd" ) );
	holder.SetScale( Q_Vector( 3.0f, 3.0f, 3.0f ), false );
	holder.SetAnimation( SWING, 0, 0, false, 0, false, false );
	holder.SetTransform( 0, Q_Matrix() );
	Q_EffectHandle *handle = holder.GetEffectHandle( 0 );
	ASSERT_NE( handle, nullptr );
	EXPECT_FLOAT_EQ( effects.Of( handle ).size, 3.0f );
	holder.SetScale( Q_Vector( 2.0f, 2.0f, 2.0f ), false );
	EXPECT_FLOAT_EQ( effects.Of( handle ).size, 2.0f );

	effects.Of( handle ).running = false; // stopped by itself, its particles not yet gone
	const size_t released = effects.released.size();
	// An effect that is no longer running has nothing to stop, so disabling it releases the handle
	// directly at the next frame and its stop count stays 0.
	holder.SetEffectAttachmentEnabled( false, 0, false );
	holder.SetTransform( 100, Q_Matrix() );
	EXPECT_EQ( holder.GetEffectHandle( 0 ), nullptr );
	ASSERT_EQ( effects.released.size(), released + 1 );
	EXPECT_EQ( effects.released.back(), handle );
	EXPECT_EQ( effects.Of( handle ).stops, 0 );
}

TEST_F( ModelAttachmentTest, WithoutEffectSystemOrDefinitionEffectsStayInert ) {
	manager.SetEffectSystem( nullptr );
	Q_ModelInstance holder;
	Start( holder, SWING );
	holder.SetTransform( 100, Q_Matrix() );
	EXPECT_EQ( holder.GetEffectHandle( 0 ), nullptr );
	EXPECT_EQ( holder.GetEffect( 0 ), nullptr );
	// With no handles in the slots, both calls must simply pass through.
	holder.KillAllEffectAttachments( true );
	holder.StopEffectAttachments();
	// The second half turns the case round: the effect system is back but the definition hooks are
	// gone. The manager is reset before the next load, and the count of 0 at the end covers both
	// halves.
	Q_Model::SetEffectDefinitionHooks( nullptr );
	manager.SetEffectSystem( &effects );
	manager.Reset();
	Q_ModelInstance plain;
	Start( plain, SWING );
	EXPECT_EQ( plain.GetEffectHandle( 0 ), nullptr );
	EXPECT_EQ( effects.made, 0u );
}

TEST_F( ModelAttachmentTest, KillReleasesAtOnceAndRecurses ) {
	Q_ModelInstance holder;
	Start( holder, SWING );
	ASSERT_NE( holder.GetEffectHandle( 0 ), nullptr );
	ASSERT_NE( holder.GetChild( 0 )->GetEffectHandle( 0 ), nullptr );
	holder.KillAllEffectAttachments( true );
	EXPECT_EQ( holder.GetEffectHandle( 0 ), nullptr );
	EXPECT_EQ( holder.GetChild( 0 )->GetEffectHandle( 0 ), nullptr );
	// One from the holder and one from each of its two blades. Unlike disabling or Release,
	// killing leaves nothing to finish in the manager.
	EXPECT_EQ( effects.released.size(), 3u );
	EXPECT_EQ( manager.GetFinishingCount(), 0u );
}

TEST_F( ModelAttachmentTest, ChildrenDrawVariantsFromTheVisualGenerator ) {
	// the blades' animation draws among two variants; the holder's never draws
	Q_Random		before = random;
	Q_Random		beforeSecond = second;
	Q_Random		beforeVisual = visual;
	Q_ModelInstance holder;
	Start( holder, SWING );
	holder.SetAnimation( REST, 0, 0, false, 0, false, false );
	holder.SetAnimation( SWING, 0, 0, false, 0, false, true );
	// Steps and in-between frames up to 3 s give the children's animation time to pick variants.
	for ( uint32_t t = 100; t <= 3000; t += 100 ) {
		holder.Animate( t, false, false, -1 );
		holder.SetTransform( t + 50, Q_Matrix() );
	}
	// Each generator is compared with its copy from before the load: equal next values mean that
	// nothing was drawn from it, different ones that something was.
	EXPECT_EQ( random.Next(), before.Next() );
	EXPECT_EQ( second.Next(), beforeSecond.Next() );
	EXPECT_NE( visual.Next(), beforeVisual.Next() );
	EXPECT_EQ( holder.GetChild( 0 )->GetRandom(), &visual );
	EXPECT_EQ( holder.GetChild( 1 )->GetRandom(), &visual );
}

TEST_F( ModelAttachmentTest, AChildSharesItsParentsSkeletonOnlyWhenItsEntrySaysSo ) {
	Q_ModelInstance bearer;
	ASSERT_TRUE( InitModel( bearer, "bearer.qmd" ) );
	ASSERT_EQ( bearer.GetChildCount(), 2u );
	const Q_ModelInstance *shared = bearer.GetChild( 0 );
	const Q_ModelInstance *own = bearer.GetChild( 1 );
	ASSERT_NE( shared->GetMesh( 0 ), nullptr );
	ASSERT_NE( own->GetMesh( 0 ), nullptr );
	// Without this check the comparison of own's mesh and skeleton in the loop could pass with
	// null on both sides.
	ASSERT_NE( own->GetSkeleton(), nullptr );
	// The meshes are fetched again after each level change, so the skeleton link is checked at
	// both levels and not just where it was first made.
	for ( int32_t level : { 0, 1 } ) {
		bearer.SetDetailLevel( level, 0, false, false );
		EXPECT_EQ( bearer.GetMesh( 0 )->GetSkeletonAnimator(), bearer.GetSkeleton() ) << level;
		EXPECT_EQ( shared->GetMesh( 0 )->GetSkeletonAnimator(), bearer.GetSkeleton() ) << level;
		EXPECT_EQ( own->GetMesh( 0 )->GetSkeletonAnimator(), own->GetSkeleton() ) << level;
	}
}

// Two holders take the same animation steps, but one also gets frames, draws and visibility
// changes. Their hashes must agree after each step, so nothing that happens for display alone may
// enter the state.
TEST_F( ModelAttachmentTest, AttachmentsNeverReachTheStateHash ) {
	// Collects the values that AddToStateHash passes in. Each is mixed by xor and then multiply,
	// so their order matters as well as their content.
	struct Hash {
		uint64_t value = 1469598103934665603ull;
		void	 Mix( uint64_t v ) { value = ( value ^ v ) * 1099511628211ull; }
		void	 AddU8( uint8_t v ) { Mix( v ); }
		void	 AddU32( uint32_t v ) { Mix( v ); }
		// Going through uint32_t stops a negative number from being sign-extended: -1 mixes in as
		// 0xFFFFFFFF.
		void	 AddI32( int32_t v ) { Mix( static_cast<uint32_t>( v ) ); }
		void	 AddFloat( float f ) {
				uint32_t bits;
				// The bit pattern is hashed and not the value, so the smallest difference counts,
				// and 0.0 and -0.0 differ.
				std::memcpy( &bits, &f, 4 );
				Mix( bits );
		}
	};
	auto hashOf = []( const Q_ModelInstance &m ) {
		Hash h;
		m.AddToStateHash( h );
		return h.value;
	};
	// the same steps; one holder is also drawn, its children hidden and shown, its effects killed
	Q_ModelInstance stepped, drawn;
	ASSERT_TRUE( InitModel( stepped, "holder.qmd" ) );
	ASSERT_TRUE( InitModel( drawn, "holder.qmd" ) );
	for ( Q_ModelInstance *m : { &stepped, &drawn } ) {
		m->SetAnimation( SWING, 0, 0, false, 0, false, false );
	}
	for ( uint32_t t = 100; t <= 2500; t += 100 ) {
		stepped.Animate( t, false, false, -1 );
		drawn.Animate( t, false, false, -1 );
		// Three frames between two steps, at t + 10, t + 43 and t + 76.
		for ( uint32_t f = t + 10; f < t + 100; f += 33 ) {
			drawn.SetTransform( f, At( static_cast<float>( f ) * 0.01f, 0.0f, 0.0f ) );
			drawn.Draw( nullptr );
		}
		// Hides child 0 at each third step (300, 600 and so on) and shows it again at the next.
		drawn.SetChildModelVisible( true, 0, ( t / 100 ) % 3 != 0, true );
		if ( t == 1200 ) {
			drawn.KillAllEffectAttachments( true );
		}
		// Checking inside the loop names the first step at which the two part.
		ASSERT_EQ( hashOf( drawn ), hashOf( stepped ) ) << t;
	}
}

/*
	Cloth and colliders through the fake services.
*/
TEST_F( ModelAttachmentTest, ClothsAreMadeWithColliderGroupsAndFreedAtRelease ) {
	Q_ModelInstance clothed;
	ASSERT_TRUE( InitModel( clothed, "clothed.qmd" ) );
	ASSERT_EQ( clothed.GetClothCount(), 2u );
	ASSERT_EQ( clothed.GetColliderCount(), 2u );
	ASSERT_EQ( FakeCloths::made.size(), 2u );
	// group [0, 1, 0, 7]: 7 lies outside the collider list
	const std::vector<void *> group = { clothed.GetCollider( 0 ), clothed.GetCollider( 1 ), clothed.GetCollider( 0 ) };
	// The group keeps the file's order and its repeated collider, and drops the index outside the
	// list.
	EXPECT_EQ( FakeCloths::Of( clothed.GetCloth( 0 ) ).colliders, group );
	clothed.Release();
	EXPECT_EQ( FakeCloths::destroyed, 2 );
	// Two, although the group names collider 0 twice: a body is destroyed once, however often it
	// is listed.
	EXPECT_EQ( FakeCloths::bodiesDestroyed, 2 );

	// a cloth that cannot be made leaves its slot empty; no cloth code at all, the same
	FakeCloths::refuse = true;
	// The load still succeeds when a cloth is refused, so code that uses GetCloth has to expect
	// null.
	ASSERT_TRUE( InitModel( clothed, "clothed.qmd" ) );
	EXPECT_EQ( clothed.GetCloth( 0 ), nullptr );
	clothed.Release();
	// TearDown calls Remove again, so it has to bear a second call. The animation, frame and draw
	// below then run over empty cloth and collider slots.
	FakeCloths::Remove();
	ASSERT_TRUE( InitModel( clothed, "clothed.qmd" ) );
	clothed.SetAnimation( SWING, 0, 0, false, 0, false, false );
	clothed.SetTransform( 100, Q_Matrix() );
	clothed.Draw( nullptr );
	EXPECT_EQ( clothed.GetCollider( 0 ), nullptr );
}

// 100 ms gives 1000, 250 ms just reaches 2500, and 251 ms would give 2510 and is cut. Time that
// runs back by 99 ms also gives the cap, as a wrapped unsigned difference would.
TEST_F( ModelAttachmentTest, TheClothStepIsTenTimesTheFrameCappedAt2500 ) {
	struct Case {
		uint32_t from, to, step;
	};
	const Case cases[] = { { 1000, 1100, 1000 }, { 1000, 1250, 2500 }, { 1000, 1251, 2500 }, { 1000, 901, 2500 }, { 1000, 1000, 0 } };
	for ( const Case &c : cases ) {
		Q_ModelInstance clothed;
		ASSERT_TRUE( InitModel( clothed, "clothed.qmd" ) );
		clothed.SetAnimation( SWING, 0, c.from, false, 0, false, false );
		clothed.SetTransform( c.from, Q_Matrix() );
		FakeCloth &cloth = FakeCloths::Of( clothed.GetCloth( 0 ) );
		// The frame at c.from makes a step of its own, which must not be counted.
		cloth.steps.clear();
		clothed.SetTransform( c.to, Q_Matrix() );
		// A frame of zero length still steps the cloth once, with a step of 0.
		ASSERT_EQ( cloth.steps.size(), 1u ) << c.to;
		EXPECT_EQ( cloth.steps[0], c.step ) << c.from << " to " << c.to;
	}
}

TEST_F( ModelAttachmentTest, PinsTakeTheirBonesWorldPositionsAndCollidersMoveOncePerFrame ) {
	Q_ModelInstance clothed;
	ASSERT_TRUE( InitModel( clothed, "clothed.qmd" ) );
	clothed.SetScale( Q_Vector( 2.0f, 2.0f, 2.0f ), false );
	clothed.SetAnimation( SWING, 0, 0, false, 0, false, false );
	FakeCloth &cloth = FakeCloths::Of( clothed.GetCloth( 0 ) );
	// Pin i drives the particle named by entry i: pin 0 moves particle 0, pin 1 particle 3 and pin
	// 2 particle 2.
	cloth.pinNodes = { 0, 3, 2 };
	clothed.SetTransform( 500, At( 0.0f, 0.0f, 10.0f ) );
	// pin 0 on the hand (1, 1, 0) times 2, pin 1 on the head (0, 0, 2) times 2; pin 2 has bone 9: absent
	EXPECT_VECTOR_NEAR( cloth.particles[0], 2.0f, 2.0f, 10.0f );
	EXPECT_VECTOR_NEAR( cloth.particles[3], 0.0f, 0.0f, 14.0f );
	// A pin without its bone falls back to the instance's origin in the world.
	EXPECT_VECTOR_NEAR( cloth.particles[2], 0.0f, 0.0f, 10.0f );
	// both cloths share collider 0 (twice in the group): placed once this frame
	const FakeBody &onHand = FakeCloths::Of( clothed.GetCollider( 0 ) );
	const FakeBody &atRoot = FakeCloths::Of( clothed.GetCollider( 1 ) );
	EXPECT_EQ( onHand.placed, 1 );
	EXPECT_EQ( atRoot.placed, 1 );
	EXPECT_VECTOR_NEAR( onHand.position, 2.0f, 2.0f, 12.0f ); // 1 above the hand, scaled, world
	// The offset (0, 3, 0) from the root is doubled by the scale and then moved up by the world's
	// 10.
	EXPECT_VECTOR_NEAR( atRoot.position, 0.0f, 6.0f, 10.0f );
	EXPECT_FLOAT_EQ( onHand.scale, 2.0f );
	clothed.SetTransform( 600, At( 0.0f, 0.0f, 10.0f ) );
	EXPECT_EQ( onHand.placed, 2 );

	// a hidden cloth is neither stepped nor drawn
	clothed.SetClothAttachmentEnabled( true, 0, false );
	const size_t steps = cloth.steps.size();
	clothed.SetTransform( 700, Q_Matrix() );
	clothed.Draw( nullptr );
	EXPECT_EQ( cloth.steps.size(), steps );
	EXPECT_EQ( cloth.queued, 0 );
	// The second cloth was queued, which shows that Draw did run and left out just the hidden one.
	EXPECT_EQ( FakeCloths::Of( clothed.GetCloth( 1 ) ).queued, 1 );
}

// A z scale of 0 is ignored by the cloth, which keeps the last nonzero one: after 2 then 0 the
// factor stays 2, and after 0.5 then 0 it stays 0.5. Were the zero stored, a later ratio to it
// would not be finite.
TEST_F( ModelAttachmentTest, AScaleOfZeroLeavesClothRestLengthsAlone ) {
	Q_ModelInstance clothed;
	ASSERT_TRUE( InitModel( clothed, "clothed.qmd" ) );
	FakeCloth  &cloth = FakeCloths::Of( clothed.GetCloth( 0 ) );
	const float zs[] = { 2.0f, 0.0f, 0.5f, 0.0f, 1.0f };
	const float factors[] = { 2.0f, 2.0f, 0.5f, 0.5f, 1.0f };
	for ( uint32_t i = 0; i < 5; i++ ) {
		// x and y stay at 1, so the expected factors come from z alone.
		clothed.SetScale( Q_Vector( 1.0f, 1.0f, zs[i] ), false );
		EXPECT_TRUE( std::isfinite( cloth.restFactor ) ) << zs[i];
		EXPECT_FLOAT_EQ( cloth.restFactor, factors[i] ) << "after z " << zs[i];
		EXPECT_FLOAT_EQ( cloth.z, i == 1 ? 2.0f : ( i == 3 ? 0.5f : zs[i] ) );
	}
}

TEST_F( ModelAttachmentTest, ClothsTakeTheFadeUnclampedAndWhiteColoursAtAnAnimationChange ) {
	Q_ModelInstance clothed;
	ASSERT_TRUE( InitModel( clothed, "clothed.qmd" ) );
	FakeCloth &cloth = FakeCloths::Of( clothed.GetCloth( 0 ) );
	clothed.SetFade( 1.5f );
	// The instance clamps its own fade to 1 but passes the raw 1.5 on to the cloth.
	EXPECT_FLOAT_EQ( clothed.GetFade(), 1.0f );
	EXPECT_FLOAT_EQ( cloth.fade, 1.5f );
	// Colours and factor are first set to values the change must overwrite, so finding white and 1
	// afterwards proves that it wrote them.
	for ( Q_Color &c : cloth.keyColors ) {
		c = Q_Color( 0.0f, 0.0f, 0.0f, 0.0f );
	}
	cloth.keyFactor = 4.0f;
	const int changed = cloth.changed;
	clothed.SetAnimation( SWING, 0, 0, false, 0, false, false );
	for ( const Q_Color &c : cloth.keyColors ) {
		EXPECT_EQ( c.value, 0xFFFFFFFFu );
	}
	EXPECT_FLOAT_EQ( cloth.keyFactor, 1.0f );
	// Compared with the count from before, so the test asks for at least one change and leaves the
	// number open.
	EXPECT_GT( cloth.changed, changed );

	// option 3: no colliders and no cloth
	const uint8_t	noCloth[4] = { 0, 0, 0, 1 };
	Q_ModelInstance bare;
	ASSERT_TRUE( InitModel( bare, "clothed.qmd", noCloth ) );
	EXPECT_EQ( bare.GetClothCount(), 0u );
	EXPECT_EQ( bare.GetColliderCount(), 0u );
}

// The cloth is shifted as a whole by the gap between the average of the pins' bones and the
// average of the pinned particles. Here that is (0.5, 10, 1) - (1, 0, 0) = (-0.5, 10, 1).
TEST_F( ModelAttachmentTest, BuildingClothsMovesThePinnedParticlesOntoTheBonesAndSteps ) {
	Q_ModelInstance clothed;
	ASSERT_TRUE( InitModel( clothed, "clothed.qmd" ) );
	FakeCloth &cloth = FakeCloths::Of( clothed.GetCloth( 0 ) );
	cloth.particles = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 5.0f, 5.0f, 5.0f ), Q_Vector( 0.0f, 0.0f, 0.0f ),
						Q_Vector( 2.0f, 0.0f, 0.0f ) };
	clothed.BuildClothAttachments( At( 0.0f, 10.0f, 0.0f ), 5000 );
	// bones' base positions (1, 0, 0) and (0, 0, 2) in the world average (0.5, 10, 1); the pins (1, 0, 0)
	EXPECT_VECTOR_NEAR( cloth.particles[0], -0.5f, 10.0f, 1.0f );
	EXPECT_VECTOR_NEAR( cloth.particles[3], 1.5f, 10.0f, 1.0f );
	// Particle 1 has no pin and moves by the same offset, from (5, 5, 5), so the cloth keeps its
	// shape.
	EXPECT_VECTOR_NEAR( cloth.particles[1], 4.5f, 15.0f, 6.0f );
	ASSERT_EQ( cloth.steps.size(), 1u );
	// The step is passed on as given, without the cap of 2500 that a frame's step has.
	EXPECT_EQ( cloth.steps[0], 5000u );

	cloth.pinNodes.clear(); // no pin paired: neither moved nor stepped
	clothed.BuildClothAttachments( At( 0.0f, 10.0f, 0.0f ), 5000 );
	EXPECT_EQ( cloth.steps.size(), 1u );
}

} // namespace
