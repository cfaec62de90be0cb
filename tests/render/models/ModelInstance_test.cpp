/*
 * Runs model instances and their manager on the sample archives without a device and checks their
 * state through getters, counters and recorded calls. Each test gets a manager with four archives
 * and three distinct generators; instances are locals of the test body, so they are destroyed
 * before TearDown kills the manager their cache entries belong to. Effects, shadows and tool
 * scripts are answered by fakes that log what is asked, and the global shadow and script services
 * are put back after use. Times are milliseconds, given to Animate for simulation steps and to
 * SetTransform for shown frames.
 */
#include <gtest/gtest.h>

#include "../RasterizerFixture.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "qz/SourceDir.h"
#include "render/animation/Q_ToolScriptExecutor.h"
#include "render/modeldata/Q_Model.h"
#include "render/models/Q_ModelInstance.h"
#include "render/models/Q_ModelManager.h"
#include "tests/tools/EnginePath.h"
#include "tools/ByteSink.h"
#include "tools/ModelWriters.h"
#include "tools/SampleData.h"
#include "tests/tools/SampleDataSet.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int32_t SWORDSMAN = 1;

// A fake effect system: effects finish when told; released handles are recorded.
struct FakeEffect : Q_ModelEffect {
	bool finished = false;
	bool IsFinished() const override { return finished; }
};

// Handles are numbers in disguise: handle value n stands for effects[n - 1], which makes 1 to 4
// the valid handles. Releases are kept in order, while a release of everything is just counted.
struct FakeEffectSystem : Q_EffectSystem {
	std::vector<FakeEffect>		  effects = std::vector<FakeEffect>( 4 );
	std::vector<Q_EffectHandle *> released;
	int							  releaseAll = 0;
	Q_ModelEffect				 *GetEffect( Q_EffectHandle *h ) override { return &effects[reinterpret_cast<uintptr_t>( h ) - 1]; }
	void						  ReleaseEffect( Q_EffectHandle *h ) override { released.push_back( h ); }
	void						  ReleaseAllEffects() override { releaseAll++; }
};

// Adds one so that index 0 does not become the null handle; FakeEffectSystem::GetEffect takes it
// off again.
Q_EffectHandle *Handle( uintptr_t i ) {
	return reinterpret_cast<Q_EffectHandle *>( i + 1 );
}

// A fake shadow manager counting what instances ask of it.
struct ShadowLog {
	int added = 0;
	int removed = 0;
	int scaled = 0;
	int edgesFreed = 0;
};
// At namespace scope because the service lambdas capture nothing and can reach no local of a test.
ShadowLog		  s_Shadow;
Q_ShadowEdgeList *s_Edges = reinterpret_cast<Q_ShadowEdgeList *>( 0x10 );
Q_ShadowCaster	 *s_Caster = reinterpret_cast<Q_ShadowCaster *>( 0x20 );

// Clears the counters and replaces the global services, so call it before setting the light whose
// casters are to be logged. The fixture's TearDown puts a default table back.
void InstallFakeShadows() {
	s_Shadow = ShadowLog();
	g_ShadowServices.buildEdgeList = []( const Q_Mesh & ) { return s_Edges; };
	g_ShadowServices.freeEdgeList = []( Q_ShadowEdgeList * ) { s_Shadow.edgesFreed++; };
	g_ShadowServices.addCaster = []( Q_ShadowLight *, Q_ShadowEdgeList *, Q_ModelInstance *, Q_MeshInstance * ) {
		s_Shadow.added++;
		return s_Caster;
	};
	g_ShadowServices.removeCaster = []( Q_ShadowLight *, Q_ShadowCaster * ) { s_Shadow.removed++; };
	g_ShadowServices.setCasterScale = []( Q_ShadowCaster *, const Q_Vector & ) { s_Shadow.scaled++; };
}

// The sample archives of the swordsman (headless: no rasterizer, so no buffers, materials or textures).
class ModelInstanceTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		dir = fs::temp_directory_path() / ( "qz_model_instance_" + std::to_string( std::random_device{}() ) );
		std::string error;
		ASSERT_TRUE( CopySampleData( dir.string(), error ) ) << error;
	}
	static void TearDownTestSuite() {
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}
	void SetUp() override {
		SetFloatingPointMode();
		BuildSinCosTables();
		const char *kinds[] = { "Models", "Skeletons", "Meshes", "Weights" };
		for ( uint32_t i = 0; i < 4; i++ ) {
			archives[i] = OpenArchive( EnginePathOf( dir / ( std::string( "Archives/" ) + kinds[i] + "_Demo.ZAR" ) ), false );
			ASSERT_NE( archives[i], nullptr ) << kinds[i];
		}
		// Three different generators, so that a test can tell by address which one an instance was
		// given.
		ASSERT_TRUE( manager.Init( archives, { 530, 6100, 1 }, &random, &second, &visual, false ) );
	}
	void TearDown() override {
		manager.Kill();
		CloseAllArchives();
		// The services are global, so fakes left installed would answer for the next test.
		g_ShadowServices = Q_ShadowServices();
	}
	// A model file of the given form, loaded by file name.
	Q_PathString SaveModel( const ModelForm &form, const char *name ) {
		// Writes into the suite's shared directory, so each call needs a file name of its own. A
		// failed save is reported with EXPECT, because ASSERT cannot be used in a function that
		// returns a value.
		ByteSink sink;
		WriteModel( sink, form );
		EXPECT_TRUE( sink.Save( ( dir / name ).string() ) );
		return EnginePathOf( dir / name );
	}

	static fs::path dir;
	Q_ArchiveHandle archives[NUM_MODEL_ARCHIVES] = {};
	// Declared before the manager, which keeps pointers to them, so they are destroyed after it.
	Q_Random		random, second, visual;
	Q_ModelManager	manager;
};

fs::path ModelInstanceTest::dir;

TEST_F( ModelInstanceTest, ManagerInitNeedsEveryGeneratorAndASecondInitStartsOver ) {
	Q_ModelInstance instance;
	ASSERT_TRUE( instance.Init( SWORDSMAN, &manager, 0, nullptr, nullptr ) );
	instance.Release();
	// Release leaves the entries in the caches, which is what makes the emptying by the second
	// Init visible. The third mesh is the sword's.
	EXPECT_EQ( manager.GetModelCache().GetCache().GetCount(), 2u ); // the swordsman and his sword
	EXPECT_EQ( manager.GetMeshCache().GetCache().GetCount(), 3u );

	ASSERT_TRUE( manager.Init( archives, { 658, 5100, 1 }, &random, &second, &visual, false ) );
	EXPECT_EQ( manager.GetModelCache().GetCache().GetCount(), 0u );
	EXPECT_EQ( manager.GetMeshCache().GetCache().GetCount(), 0u );
	EXPECT_EQ( manager.GetMeshCache().GetFormat().fvf, 658u );
	EXPECT_EQ( manager.GetMeshCache().GetWork().vertexCount, 5100u );

	Q_Random *const generators[][3] = { { nullptr, &second, &visual }, { &random, nullptr, &visual }, { &random, &second, nullptr } };
	for ( auto &g : generators ) {
		// A failed Init does not keep the previous setup: the manager ends without generator and
		// archives, although it was working before.
		EXPECT_FALSE( manager.Init( archives, { 530, 6100, 1 }, g[0], g[1], g[2], false ) );
		EXPECT_EQ( manager.GetRandom(), nullptr );
		EXPECT_EQ( manager.GetModelsArchive(), nullptr );
	}
}

TEST_F( ModelInstanceTest, ResetEmptiesTheCachesButKeepsTheMeshLayout ) {
	FakeEffectSystem system;
	manager.SetEffectSystem( &system );
	// An unfinished effect on the list, to show that Reset drops it without waiting.
	manager.AddFinishingEffect( Handle( 0 ) );
	Q_ModelInstance instance;
	ASSERT_TRUE( instance.Init( SWORDSMAN, &manager, 0, nullptr, nullptr ) );
	instance.Release();
	manager.Reset();
	EXPECT_EQ( manager.GetModelCache().GetCache().GetCount(), 0u );
	EXPECT_EQ( manager.GetMeshCache().GetCache().GetCount(), 0u );
	EXPECT_EQ( manager.GetFinishingCount(), 0u );
	EXPECT_EQ( system.releaseAll, 1 );
	EXPECT_EQ( manager.GetMeshCache().GetFormat().fvf, 530u );
	EXPECT_EQ( manager.GetSkeletonCache().GetWorkCount(), Q_SkeletonCache::WORK_COUNT );
	ASSERT_TRUE( instance.Init( SWORDSMAN, &manager, 0, nullptr, nullptr ) );
	EXPECT_NE( instance.GetMesh( 0 ), nullptr );
}

TEST_F( ModelInstanceTest, FinishingEffectsAreReleasedOnlyOnceFinished ) {
	EXPECT_EQ( manager.GetEffect( Handle( 0 ) ), nullptr );
	manager.AddFinishingEffect( Handle( 0 ) );
	manager.ReleaseFinishedEffects();
	EXPECT_EQ( manager.GetFinishingCount(), 0u ); // no effect system: emptied

	FakeEffectSystem system;
	manager.SetEffectSystem( &system );
	manager.AddFinishingEffect( Handle( 0 ) );
	manager.AddFinishingEffect( Handle( 1 ) );
	// The later entry finishes first, so the list has to lose its second element and keep the
	// first.
	system.effects[1].finished = true;
	manager.ReleaseFinishedEffects();
	ASSERT_EQ( system.released.size(), 1u );
	EXPECT_EQ( system.released[0], Handle( 1 ) );
	EXPECT_EQ( manager.GetFinishingCount(), 1u );
	system.effects[0].finished = true;
	manager.ReleaseFinishedEffects();
	ASSERT_EQ( system.released.size(), 2u );
	EXPECT_EQ( system.released[1], Handle( 0 ) );
	EXPECT_EQ( manager.GetFinishingCount(), 0u );
	// The manager has to answer null itself; the fake would turn it into an index out of range.
	EXPECT_EQ( manager.GetEffect( nullptr ), nullptr );
}

TEST_F( ModelInstanceTest, TheSwordsmanInitialisesWithSkeletonMeshesAndWeights ) {
	Q_ModelInstance instance;
	ASSERT_TRUE( instance.Init( SWORDSMAN, &manager, 0, nullptr, nullptr ) );
	EXPECT_TRUE( instance.IsInitialized() );
	EXPECT_EQ( instance.GetInitError(), Q_ModelInstance::INIT_ERROR_NONE );
	EXPECT_TRUE( instance.HasSkeleton() );
	EXPECT_EQ( instance.GetBoneCount(), 7u );
	EXPECT_FLOAT_EQ( instance.GetSkeleton()->GetBlendTime(), 0.3f );
	EXPECT_EQ( instance.GetMeshCount(), 2u );
	EXPECT_NE( instance.GetMesh( 0 ), nullptr );
	EXPECT_NE( instance.GetMesh( 1 ), nullptr );
	EXPECT_TRUE( instance.IsMeshVisible( 0 ) );
	EXPECT_EQ( instance.FindBoneByFlags( 2 ), 3 ); // the head
	EXPECT_EQ( instance.GetBoneFlags( 4 ), 4u );

	// option 0: no meshes at all, whatever the detail level (option 2: nor the sword, whose meshes need one)
	const uint8_t	noMeshes[4] = { 1, 0, 1, 0 };
	Q_ModelInstance bare;
	// Detail level -1 makes Init fail for this model when the options are null, as
	// InitFailuresLeaveTheResetStateAndTheirCode checks; with the meshes switched off it succeeds
	// and the skeleton is still there.
	ASSERT_TRUE( bare.Init( SWORDSMAN, &manager, -1, nullptr, noMeshes ) );
	EXPECT_EQ( bare.GetMeshCount(), 0u );
	EXPECT_EQ( bare.GetBoneCount(), 7u );
}

TEST_F( ModelInstanceTest, InitFailuresLeaveTheResetStateAndTheirCode ) {
	// Each slot is filled in the same plain way, so the number of slots is what Init refuses.
	ModelForm thirteen;
	thirteen.meshSlots.resize( 13 );
	for ( MeshSlotForm &slot : thirteen.meshSlots ) {
		slot.set.levelMap = { 0 };
		slot.set.indices = { 0 };
		slot.weightIndices = { -1 };
	}
	ModelForm badSkeleton;
	badSkeleton.skeletonIndices = { 40 };
	ModelForm weightless;
	weightless.meshSlots.resize( 1 );
	weightless.meshSlots[0].set.levelMap = { 0 };
	weightless.meshSlots[0].set.indices = { 0 };
	weightless.meshSlots[0].weightIndices = { 33 }; // no such weights entry

	struct Case {
		const char	*what;
		int32_t		 modelId; // -1: the file
		Q_PathString file;
		int32_t		 level;
		bool		 ok;
		// Expected GetInitError: -1 goes with a model that was not found, 0 with the skeleton, 1
		// with the meshes and 5 with the weights. The last is reported although Init succeeds, so
		// a code does not by itself mean failure.
		int32_t		 error;
	};
	const Case cases[] = {
		{ "unused entry", 40, {}, 0, false, -1 },
		{ "no such entry", 50, {}, 0, false, -1 },
		{ "negative id", -3, {}, 0, false, -1 },
		{ "no such file", -1, EnginePathOf( dir / "none.qmd" ), 0, false, -1 },
		{ "missing skeleton", -1, SaveModel( badSkeleton, "skeleton.qmd" ), 0, false, 0 },
		{ "no detail level", SWORDSMAN, {}, -1, false, 1 },
		{ "thirteen meshes", -1, SaveModel( thirteen, "thirteen.qmd" ), 0, false, 1 },
		{ "missing weights", -1, SaveModel( weightless, "weightless.qmd" ), 0, true, 5 },
	};
	for ( const Case &c : cases ) {
		Q_ModelInstance instance;
		// -1 selects the file, so the negative id under test is -3: it is below -1 and goes to
		// Init like the valid ids.
		const bool		ok = c.modelId >= 0 || c.modelId < -1 ? instance.Init( c.modelId, &manager, c.level, nullptr, nullptr ) : instance.InitFromFile( c.file, &manager, c.level, nullptr );
		EXPECT_EQ( ok, c.ok ) << c.what;
		EXPECT_EQ( instance.IsInitialized(), c.ok ) << c.what;
		EXPECT_EQ( instance.GetInitError(), c.error ) << c.what;
		if ( !c.ok ) {
			EXPECT_EQ( instance.GetModel(), nullptr ) << c.what;
			EXPECT_EQ( instance.GetMeshCount(), 0u ) << c.what;
			EXPECT_EQ( instance.GetSkeleton(), nullptr ) << c.what;
		}
	}
	// failures hand back what they took
	for ( unsigned int i = 0; i < manager.GetModelCache().GetCache().GetCount(); i++ ) {
		// The instances of the loop are gone by now, the successful one too, so a count above zero
		// means that a failed Init kept a reference.
		EXPECT_EQ( manager.GetModelCache().GetCache().GetEntry( i )->count, 0u ) << i;
	}
}

TEST_F( ModelInstanceTest, ASecondInitReleasesTheFirstModel ) {
	Q_ModelInstance instance;
	ASSERT_TRUE( instance.Init( SWORDSMAN, &manager, 0, nullptr, nullptr ) );
	const Q_ResourceCache<Q_Model> &models = manager.GetModelCache().GetCache();
	ASSERT_EQ( models.GetCount(), 2u ); // the swordsman, then his sword
	EXPECT_EQ( models.GetEntry( 0 )->count, 1u );
	// Init on a live instance; a count of 2 after it would mean the first reference was not given
	// back.
	ASSERT_TRUE( instance.Init( SWORDSMAN, &manager, 0, nullptr, nullptr ) );
	EXPECT_EQ( models.GetEntry( 0 )->count, 1u );
	const Q_ResourceCache<Q_Mesh> &meshes = manager.GetMeshCache().GetCache();
	for ( unsigned int i = 0; i < meshes.GetCount(); i++ ) {
		EXPECT_EQ( meshes.GetEntry( i )->count, 1u ) << i;
	}
	instance.Release();
	EXPECT_EQ( models.GetEntry( 0 )->count, 0u );
	EXPECT_FALSE( instance.IsInitialized() );
}

// Asks a model without a skeleton, and a seven-bone one at -1, 7 (one past the last index, 6) and
// 1000. The answers are zero vectors, no rotation and no flags.
TEST_F( ModelInstanceTest, BoneQueriesOutsideTheSkeletonGiveTheNeutralAnswers ) {
	ModelForm		plain;
	Q_ModelInstance without;
	ASSERT_TRUE( without.InitFromFile( SaveModel( plain, "plain.qmd" ), &manager, 0, nullptr ) );
	Q_ModelInstance with;
	ASSERT_TRUE( with.Init( SWORDSMAN, &manager, 0, nullptr, nullptr ) );
	struct Case {
		Q_ModelInstance *instance;
		int32_t			 bone;
	};
	const Case cases[] = { { &without, 0 }, { &with, -1 }, { &with, 7 }, { &with, 1000 } };
	for ( const Case &c : cases ) {
		// Starts from values that are not neutral, so a query that leaves its output untouched is
		// caught.
		Q_Vector	 v( 9.0f, 9.0f, 9.0f );
		Q_Quaternion q( 0.5f, 0.5f, 0.5f, 0.5f );
		Q_Matrix	 m;
		m.SetTranslationXYZ( 1.0f, 2.0f, 3.0f );
		EXPECT_EQ( c.instance->GetBoneFlags( c.bone ), 0u ) << c.bone;
		c.instance->GetBonePosition( v, c.bone, true );
		EXPECT_EQ( v.x, 0.0f );
		EXPECT_EQ( v.y, 0.0f );
		EXPECT_EQ( v.z, 0.0f );
		c.instance->GetBoneRotation( q, c.bone );
		EXPECT_EQ( q.w, 1.0f );
		c.instance->GetBoneTransform( c.bone, m, true );
		Q_Vector t;
		m.GetTranslation( t );
		EXPECT_EQ( t.x + t.y + t.z, 0.0f ) << c.bone;
		c.instance->GetBoneBasePosition( c.bone, v, false );
		EXPECT_EQ( v.z, 0.0f );
	}
	EXPECT_EQ( without.GetBoneCount(), 0u );
	EXPECT_EQ( without.FindBoneByFlags( 0 ), -1 );
	EXPECT_FALSE( without.HasSkeleton() );
}

TEST_F( ModelInstanceTest, AttachmentPointsFollowTheirBoneAndTheScale ) {
	Q_ModelInstance instance;
	ASSERT_TRUE( instance.Init( SWORDSMAN, &manager, 0, nullptr, nullptr ) );
	instance.SetScale( Q_Vector( 2.0f, 2.0f, 2.0f ), false );
	Q_OrientedBox box;
	instance.GetAttachmentPointTransform( 1, 0, box, true ); // the body box, on no bone
	// 0.9 in the model times the scale of 2; the last argument asks for the scaled box. At scale 3
	// below the same point gives 2.7.
	EXPECT_FLOAT_EQ( box.center.z, 1.8f );
	EXPECT_FLOAT_EQ( box.extents.x, 0.8f );
	instance.GetAttachmentPointTransform( 2, 0, box, false ); // on the head
	Q_Vector head;
	instance.GetBonePosition( head, 3, false );
	EXPECT_FLOAT_EQ( box.center.z, head.z );
	// Keeps the comparison above from passing with two zero answers.
	EXPECT_GT( head.z, 1.0f );

	// Pairs of point id and index: unknown ids first, then indexes outside the list of id 1.
	const int32_t unknown[][2] = { { 9, 0 }, { -1, 0 }, { 1, 5 }, { 1, -1 } };
	for ( const auto &u : unknown ) {
		box.SetCenterExtents( Q_Vector( 1.0f, 1.0f, 1.0f ), Q_Vector( 1.0f, 1.0f, 1.0f ) );
		instance.GetAttachmentPointTransform( u[0], u[1], box, true );
		EXPECT_EQ( box.center.x + box.center.y + box.center.z, 0.0f ) << u[0] << " " << u[1];
		EXPECT_EQ( box.extents.x + box.extents.y + box.extents.z, 0.0f ) << u[0] << " " << u[1];
	}

	// A point on no bone read again follows a new scale and an edit of the shared model's points, for every
	// instance of the model.
	Q_ModelInstance other;
	ASSERT_TRUE( other.Init( SWORDSMAN, &manager, 0, nullptr, nullptr ) );
	// Both instances have read the point before the model is edited, so a result that either one
	// stored would show up as stale below.
	other.GetAttachmentPointTransform( 1, 0, box, false );
	instance.SetScale( Q_Vector( 3.0f, 3.0f, 3.0f ), false );
	instance.GetAttachmentPointTransform( 1, 0, box, true );
	EXPECT_FLOAT_EQ( box.center.z, 2.7f );
	Q_ModelAttachmentPoint moved;
	moved.box.SetCenterExtents( Q_Vector( 0.5f, 0.0f, 2.0f ), Q_Vector( 1.0f, 1.0f, 1.0f ) );
	Q_Model *shared = instance.GetSharedModel();
	ASSERT_TRUE( shared->RemoveAttachmentPoint( 0, 1 ) );
	shared->AddAttachmentPoint( moved, 1 );
	for ( Q_ModelInstance *which : { &instance, &other } ) {
		which->GetAttachmentPointTransform( 1, 0, box, false );
		EXPECT_EQ( box.center.x, 0.5f );
		EXPECT_EQ( box.center.z, 2.0f );
		EXPECT_EQ( box.extents.y, 1.0f );
	}
}

TEST_F( ModelInstanceTest, BonesReadTheSimulationPoseWhateverTheDetailLevel ) {
	Q_ModelInstance instance;
	ASSERT_TRUE( instance.Init( SWORDSMAN, &manager, 0, nullptr, nullptr ) );
	instance.SetAnimation( 3, 0, 0, true, 0, false, true );
	ASSERT_EQ( instance.GetAnimation(), 3 );
	instance.Animate( 400, true, false, -1 );
	Q_Vector before;
	instance.GetBonePosition( before, 4, false );
	// a frame-clock evaluation moves only the drawn pose
	instance.GetSkeleton()->SetSecondaryAnimation( 3, 0, true, false );
	instance.GetSkeleton()->StartSecondary( false, 0 );
	instance.GetSkeleton()->UpdateSecondary( 50 );
	instance.SetDetailLevel( 2, 400, false, false );
	Q_Vector after, drawn;
	instance.GetBonePosition( after, 4, false );
	instance.GetBonePosition( drawn, 4, false, Q_ModelInstance::POSE_DRAWN );
	// Exact comparison: the simulation pose has to be untouched, not recomputed to nearly the same
	// values.
	EXPECT_EQ( before.x, after.x );
	EXPECT_EQ( before.y, after.y );
	EXPECT_EQ( before.z, after.z );
	// Shows that the frame clock did move something, without which the equalities prove nothing.
	EXPECT_NE( drawn.y, after.y );
	EXPECT_EQ( instance.GetDetailLevel(), 2 );
}

TEST_F( ModelInstanceTest, PresentationInstancesDrawVariantsOnlyFromTheVisualGenerator ) {
	Q_ModelInstance sim, shown;
	// Set before Init so that the instance is a presentation one from its first choice of a
	// variant; what is merely shown then takes no numbers from the simulation's sequence.
	shown.SetPresentation( true );
	ASSERT_TRUE( sim.Init( SWORDSMAN, &manager, 0, nullptr, nullptr ) );
	ASSERT_TRUE( shown.Init( SWORDSMAN, &manager, 0, nullptr, nullptr ) );
	EXPECT_EQ( sim.GetRandom(), &random );
	EXPECT_EQ( shown.GetRandom(), &visual );
	sim.SetUseSecondRandom( true );
	EXPECT_EQ( sim.GetRandom(), &second );
	shown.SetUseSecondRandom( true );
	EXPECT_EQ( shown.GetRandom(), &visual );
	shown.Release();
	EXPECT_TRUE( shown.IsPresentation() ); // kept for the next Init
}

TEST_F( ModelInstanceTest, SetScaleWithAnEqualVectorChangesNothing ) {
	InstallFakeShadows();
	Q_ModelInstance instance;
	ASSERT_TRUE( instance.Init( SWORDSMAN, &manager, 0, nullptr, nullptr ) );
	instance.SetShadowLight( 0, reinterpret_cast<Q_ShadowLight *>( 0x30 ), false );
	// Setting the light may already pass a scale on, so later counts are taken relative to this
	// one.
	const int scaled = s_Shadow.scaled;
	instance.SetScale( Q_Vector( 1.0f, 1.0f, 1.0f ), false );
	EXPECT_EQ( s_Shadow.scaled, scaled );
	// The last argument forces the update through even when the vector is equal.
	instance.SetScale( Q_Vector( 1.0f, 1.0f, 1.0f ), true );
	EXPECT_EQ( s_Shadow.scaled, scaled + 1 );
	instance.SetScale( Q_Vector( 1.0f, 1.0f, 3.0f ), false );
	EXPECT_EQ( s_Shadow.scaled, scaled + 2 );
	EXPECT_EQ( instance.GetScale().z, 3.0f );
}

TEST_F( ModelInstanceTest, OnlyShadowFlaggedMeshesCastAndCastersGoWithTheInstance ) {
	Q_ModelInstance instance;
	ASSERT_TRUE( instance.Init( SWORDSMAN, &manager, 0, nullptr, nullptr ) );
	Q_ShadowLight *light = reinterpret_cast<Q_ShadowLight *>( 0x30 );
	instance.SetShadowLight( 0, light, false ); // no shadow manager: only stored
	EXPECT_EQ( instance.GetShadowLight(), light );
	EXPECT_EQ( instance.GetShadowCasterCount(), 0 );
	// Clears the stored light; setting the same one again below would count as no change and add
	// no caster.
	instance.SetShadowLight( 0, nullptr, false );

	InstallFakeShadows();
	instance.SetShadowLight( 0, light, false );
	EXPECT_EQ( instance.GetShadowCasterCount(), 1 ); // the body has bit 3, the banner not
	EXPECT_EQ( s_Shadow.added, 1 );
	instance.SetShadowLight( 0, light, false ); // the current light: nothing
	EXPECT_EQ( s_Shadow.added, 1 );
	instance.SetShadowLight( 5, nullptr, false ); // other light indexes are unused
	EXPECT_EQ( instance.GetShadowCasterCount(), 1 );
	// The new level replaces the caster: one is removed and another added, so the count stays 1
	// while added reaches 2.
	instance.SetDetailLevel( 1, 0, false, false );
	EXPECT_EQ( s_Shadow.removed, 1 );
	EXPECT_EQ( instance.GetShadowCasterCount(), 1 );
	instance.Release();
	EXPECT_EQ( s_Shadow.removed, 2 );
	EXPECT_EQ( s_Shadow.edgesFreed, 2 );
	EXPECT_EQ( s_Shadow.added, 2 );
}

TEST_F( ModelInstanceTest, AppearanceSettersIgnoreIndexesOutOfRange ) {
	ModelForm form;
	// Two materials and two textures. Texture 0 allows slot 3, texture 1 allows slots 3 and 5, and
	// neither allows slot 4; the masks tell the two apart for the choice by flags.
	form.materialSets.resize( 2 );
	for ( ResourceSetForm &set : form.materialSets ) {
		set.levelMap = { -1 };
		set.indices = { 0 };
	}
	form.textureSets.resize( 2 );
	for ( TextureSetForm &set : form.textureSets ) {
		set.set.levelMap = { -1 };
		set.set.indices = { 0 };
		set.stageFlags.assign( 16, 0 );
	}
	form.textureSets[0].stageFlags[3] = 1;
	form.textureSets[0].set.maskA = 1;
	form.textureSets[1].stageFlags[3] = 1;
	form.textureSets[1].stageFlags[5] = 1;
	form.textureSets[1].set.maskA = 3;
	form.textureSets[1].set.maskB = 2;
	Q_ModelInstance instance;
	ASSERT_TRUE( instance.InitFromFile( SaveModel( form, "looks.qmd" ), &manager, 0, nullptr ) );

	instance.SetMaterial( 1, false, false );
	EXPECT_EQ( instance.GetMaterialIndex(), 1 );
	// 2 is one past the last index; -1 is left out because it is valid and clears the choice, as
	// checked after the loop.
	for ( int32_t bad : { 2, -2, 1000, INT32_MIN } ) {
		instance.SetMaterial( bad, true, false );
		EXPECT_EQ( instance.GetMaterialIndex(), 1 ) << bad;
	}
	instance.SetMaterial( -1, false, false );
	EXPECT_EQ( instance.GetMaterialIndex(), -1 );

	// An explicit slot does not consult the stage flags: slot 4 is allowed by neither texture and
	// still takes index 1.
	instance.SetTexture( 1, 4, false, false );
	EXPECT_EQ( instance.GetTextureIndex( 4 ), 1 );
	const int32_t badTextures[][2] = { { 2, 4 }, { -2, 4 }, { 0, 16 }, { 0, -1 } };
	for ( const auto &b : badTextures ) {
		instance.SetTexture( b[0], b[1], true, false );
		EXPECT_EQ( instance.GetTextureIndex( 4 ), 1 ) << b[0] << " " << b[1];
	}
	EXPECT_EQ( instance.GetTextureIndex( 16 ), -1 );

	instance.SetTextureVariant( 1, false, false ); // first allowed slot is 3
	EXPECT_EQ( instance.GetTextureIndex( 3 ), 1 );
	instance.SetTextureVariant( -1, true, false );
	instance.SetTextureVariant( 2, true, false );
	EXPECT_EQ( instance.GetTextureIndex( 3 ), 1 );

	instance.SetTextureVariantsByFlags( 0, 0, false, false ); // first entry allowing each slot
	// Slot 3 goes to texture 0, the first that allows it; slot 5 passes over texture 0 and gets
	// texture 1.
	EXPECT_EQ( instance.GetTextureIndex( 3 ), 0 );
	EXPECT_EQ( instance.GetTextureIndex( 5 ), 1 );
	EXPECT_EQ( instance.GetTextureIndex( 4 ), 1 ); // no entry allows it: kept
	// Texture 0 has maskA 1, which lacks bit 2; texture 1 has maskA 3 and maskB 2, so slot 3 moves
	// from 0 to 1.
	instance.SetTextureVariantsByFlags( 2, 2, false, false );
	EXPECT_EQ( instance.GetTextureIndex( 3 ), 1 );

	// a borrowed handle is the caller's: replacing it releases nothing (a fake handle would fault)
	HQTEXTURE borrowed = reinterpret_cast<HQTEXTURE>( 0x40 );
	instance.SetTextureHandle( borrowed, 6 );
	EXPECT_TRUE( instance.IsTextureBorrowed( 6 ) );
	EXPECT_EQ( instance.GetTexture( 6 ), borrowed );
	EXPECT_EQ( instance.GetTextureIndex( 6 ), -1 );
	instance.SetTexture( 0, 6, true, false );
	EXPECT_FALSE( instance.IsTextureBorrowed( 6 ) );
	// Left in place for Release, which must not free it either; slot 99 is out of range and
	// ignored.
	instance.SetTextureHandle( borrowed, 7 );
	instance.SetTextureHandle( borrowed, 99 );
	instance.Release();

	instance.SetStageValue( 16, 5 );
	instance.SetStageValue( -1, 5 );
	instance.SetUVOffset( 8, 1.0f, 1.0f );
	EXPECT_EQ( instance.GetStageValue( 15 ), 0 );
}

TEST_F( ModelInstanceTest, ColourSettersChangeTheMeshRecords ) {
	Q_ModelInstance instance;
	ASSERT_TRUE( instance.Init( SWORDSMAN, &manager, 0, nullptr, nullptr ) );
	const Q_MeshColors &body = *instance.GetMeshColors( 0 );
	EXPECT_EQ( body.tint.value, 0xFFFFFFFFu );
	// The first argument is kept as diffuseSource. With mode 0 the opacity touches just the alpha,
	// and red stays at 1.
	instance.SetOpacity( 0, 0.25f, false );
	EXPECT_EQ( body.diffuseSource, 0 );
	EXPECT_FLOAT_EQ( body.diffuse.a, 0.25f );
	EXPECT_FLOAT_EQ( body.diffuse.r, 1.0f );
	instance.SetDiffuseColor( 1, Q_Color( 0xFF102030u ), false );
	EXPECT_EQ( body.diffuseSource, 1 );
	EXPECT_EQ( body.diffuse.ToColor().value, 0xFF102030u );
	instance.SetTintColor( Q_Color( 0xFF808080u ), false );
	instance.SetTintAlpha( 0.0f, false );
	// The tint reaches the banner as well as the body, and a new alpha keeps the colour:
	// 0xFF808080 becomes 0x00808080.
	EXPECT_EQ( instance.GetMeshColors( 1 )->tint.value, 0x00808080u );
	instance.SetFade( 3.0f );
	// Clamped to 0..1: 3 gives 1 here, and -1 gives 0 below.
	EXPECT_EQ( instance.GetFade(), 1.0f );
	instance.SetFade( -1.0f );
	EXPECT_EQ( instance.GetFade(), 0.0f );
	EXPECT_EQ( instance.GetMeshColors( 12 ), nullptr );
	EXPECT_EQ( instance.GetMeshColors( -1 ), nullptr );
}

} // namespace

namespace {

std::vector<int32_t> s_SampleCalls;

// The opcode is a template argument, so each registration has its own function and the handler's
// own arguments can be ignored.
template <int32_t OP>
int32_t RecordSample( const uint8_t *, uint32_t, void * ) {
	s_SampleCalls.push_back( OP );
	return 0;
}

int32_t CountSampleCalls( int32_t opcode ) {
	return static_cast<int32_t>( std::count( s_SampleCalls.begin(), s_SampleCalls.end(), opcode ) );
}

// Mode 1 gives the meshes that take own vertex colours (the banner) their own: a colour replaces every vertex
// colour, an opacity only the alphas, and the first opacity fill starts from white; other meshes keep theirs.
// The world managers' vertex format carries no colours: a manager whose format does (0x40) is needed.
TEST_F( ModelInstanceTest, ModeOneColoursFillTheOwnVertexColoursOfMeshesThatTakeThem ) {
	Q_ModelManager coloured;
	// 530 | 0x40 is 594: the fixture's format plus Direct3D's diffuse colour bit.
	ASSERT_TRUE( coloured.Init( archives, { 530 | 0x40, 6100, 1 }, &random, &second, &visual, false ) );
	Q_ModelInstance instance;
	ASSERT_TRUE( instance.Init( SWORDSMAN, &coloured, 0, nullptr, nullptr ) );
	Q_MeshInstance *body = instance.GetMesh( 0 );
	Q_MeshInstance *banner = instance.GetMesh( 1 );
	ASSERT_NE( body, nullptr );
	ASSERT_NE( banner, nullptr );
	ASSERT_NE( banner->GetMesh()->GetFlags() & MESH_FLAG_OWN_DIFFUSE, 0u );
	const int32_t vertices = banner->GetMesh()->GetVertexCount();
	ASSERT_GT( vertices, 0 );

	instance.SetDiffuseColor( 0, Q_Color( 0xFF102030u ), false );
	EXPECT_EQ( banner->GetDiffuseOverrideValues(), nullptr ) << "mode 0 keeps the material's colour";

	instance.SetOpacity( 1, 0.5f, false );
	// The pointer is read again after later setters, which relies on them refilling this array in
	// place.
	const Q_Color *own = banner->GetDiffuseOverrideValues();
	ASSERT_NE( own, nullptr );
	for ( int32_t v = 0; v < vertices; v++ ) {
		EXPECT_EQ( own[v].value & 0x00FFFFFFu, 0x00FFFFFFu ) << v;
		// 0.5 x 255 is 127.5, so either 127 or 128 passes.
		EXPECT_NEAR( static_cast<double>( own[v].value >> 24 ), 127.5, 1.0 ) << v;
	}
	instance.SetDiffuseColor( 1, Q_Color( 0xFF102030u ), false );
	for ( int32_t v = 0; v < vertices; v++ ) {
		EXPECT_EQ( own[v].value, 0xFF102030u ) << v;
	}
	instance.SetOpacity( 1, 0.0f, false );
	for ( int32_t v = 0; v < vertices; v++ ) {
		EXPECT_EQ( own[v].value, 0x00102030u ) << "the colour stays, the alpha goes: " << v;
	}
	EXPECT_EQ( body->GetDiffuseOverrideValues(), nullptr ) << "the body takes no own colours";
	// Released by hand because Kill follows in the same scope, before the instance's destructor
	// runs.
	instance.Release();
	coloured.Kill();
}

} // namespace

// Steps the simulation 100 times by 100 ms and adds up the root motion: 20 units over 100 steps is
// 0.2 a step on average. Frames are interleaved at different rates to show that SetTransform on
// the frame clock neither adds motion nor takes it away.
TEST_F( ModelInstanceTest, SampleWalkTravelsTwentyInTenSecondsOfSwitchingVariantsAtAnyFrameRate ) {
	for ( uint32_t fps : { 0u, 7u, 60u, 144u } ) {
		// The same seed for each rate, so that the variants are picked alike and just the frames
		// differ.
		random.Seed( 21 );
		Q_ModelInstance instance;
		ASSERT_TRUE( instance.Init( SWORDSMAN, &manager, 0, nullptr, nullptr ) );
		ASSERT_EQ( instance.GetVariantCount( 0 ), 2u );
		instance.PlayAnimation( 0, 0, true, false, false );
		Q_Vector travelled( 0.0f, 0.0f, 0.0f );
		uint32_t frame = 0;
		bool	 switched[2] = { false, false };
		for ( uint32_t t = 100; t <= 10000; t += 100 ) {
			// Shows the frames due before step t; frame is not reset, so it runs on through the
			// ten seconds. The interval is whole milliseconds, 1000 / 144 = 6. At 0 fps the loop
			// is not entered, which also keeps 1000 / fps from dividing by zero.
			for ( ; fps > 0 && frame < t; frame += 1000u / fps ) {
				instance.SetTransform( frame, Q_Matrix() );
			}
			instance.Animate( t, true, false, -1 );
			switched[instance.GetVariant()] = true;
			Q_Vector	 motion;
			Q_Quaternion turn;
			instance.GetRootMotion( motion, turn, false );
			travelled = travelled + motion;
		}
		EXPECT_NEAR( travelled.y, 20.0f, 1e-3f ) << fps << " fps";
		EXPECT_NEAR( travelled.x, 0.0f, 1e-5f ) << fps << " fps";
		EXPECT_TRUE( switched[0] && switched[1] ) << "both variants played";
	}
}

TEST_F( ModelInstanceTest, SampleBannerTurnsRedInWalkAndHidesInAttack ) {
	Q_ModelInstance instance;
	ASSERT_TRUE( instance.Init( SWORDSMAN, &manager, 0, nullptr, nullptr ) );
	instance.SetAnimation( 0, 0, 0, false, 0, false, false );
	instance.SetTransform( 510, Q_Matrix() );
	EXPECT_EQ( instance.GetMeshColors( 1 )->tintModulation.value, Q_Color( 1.0f, 0.0f, 0.0f, 1.0f ).value );
	EXPECT_EQ( instance.GetMeshColors( 0 )->tintModulation.value, 0xFFFFFFFFu ) << "the body has no key track";
	EXPECT_TRUE( instance.IsMeshVisible( 1 ) );
	// Started at 600, so the frame at 620 lies 20 ms into the attack, where the track hides the
	// banner and leaves the body.
	instance.SetAnimation( 3, 0, 600, false, 0, false, false );
	instance.SetTransform( 620, Q_Matrix() );
	EXPECT_FALSE( instance.IsMeshVisible( 1 ) );
	EXPECT_TRUE( instance.IsMeshVisible( 0 ) );
}

TEST_F( ModelInstanceTest, SampleBannerPoleKeepsItsClockAndEventsWithoutItsMesh ) {
	ASSERT_TRUE( g_ToolScriptExecutor.Init( 44 ) );
	g_ToolScriptExecutor.RegisterHandler( RecordSample<26>, 26, TOOLSCRIPT_PRESENTATION );
	g_ToolScriptExecutor.RegisterHandler( RecordSample<28>, 28 );
	const uint8_t noMeshes[4] = { 1, 0, 0, 0 };
	// Runs the pole with default options and with its meshes switched off, at levels 0 and 2. A
	// mesh exists in just one of the four runs, yet clock and events must match in all of them.
	for ( const uint8_t *options : { static_cast<const uint8_t *>( nullptr ), noMeshes } ) {
		for ( int32_t level : { 0, 2 } ) {
			s_SampleCalls.clear();
			Q_ModelInstance pole;
			ASSERT_TRUE( pole.Init( 23, &manager, level, nullptr, options ) );
			EXPECT_FALSE( pole.HasSkeleton() );
			EXPECT_EQ( pole.GetMesh( 0 ) != nullptr, options == nullptr && level == 0 );
			pole.PlayAnimation( 0, 0, true, false, false );
			EXPECT_EQ( pole.GetAnimationDuration( 0, 0 ), 2.0f );
			for ( uint32_t t = 100; t <= 4100; t += 100 ) {
				pole.Animate( t, true, false, -1 );
			}
			// 4.1 s on a 2 s loop is two full rounds and 0.1 s, and the time is a fraction of the
			// duration: 0.1 / 2 = 0.05. Each event passes once a round, hence two calls.
			EXPECT_NEAR( pole.GetAnimationTime(), 0.05f, 1e-4f ) << level;
			EXPECT_EQ( CountSampleCalls( 26 ), 2 ) << level;
			EXPECT_EQ( CountSampleCalls( 28 ), 2 ) << level;
		}
	}
	// The executor is global; its handlers would otherwise outlive this test.
	g_ToolScriptExecutor.Kill();
}

// Every clock of an instance and of its sword, after a speed was set: random speeds (repeats, +0 and -0
// among them) between detail-level changes, animation changes and a reload, each set checked against the
// speed given.
TEST_F( ModelInstanceTest, ARepeatedAnimationSpeedReachesEveryClockMadeSince ) {
	// Compares bits, since 0.0f == -0.0f is true and would hide a lost sign.
	auto same = []( float a, float b ) { return std::memcmp( &a, &b, sizeof( float ) ) == 0; };
	auto check = [&]( const Q_ModelInstance &instance, float speed, const char *what ) {
		EXPECT_TRUE( same( instance.GetSpeed(), speed ) ) << what;
		if ( const Q_SkeletonAnimator *s = instance.GetSkeleton() ) {
			EXPECT_TRUE( same( s->GetPrimary().clock.speed, speed ) ) << what;
			EXPECT_TRUE( same( s->GetSecondary().clock.speed, speed ) ) << what;
		}
		EXPECT_TRUE( same( instance.GetInstanceClock().speed, speed ) ) << what;
		EXPECT_TRUE( same( instance.GetMaterialTrack().speed, speed ) ) << what;
		EXPECT_TRUE( same( instance.GetTextureTrack().speed, speed ) ) << what;
		// There is a track for each mesh slot, but the mesh itself may be absent at the current
		// detail level, so its two clocks are checked only when it is there.
		for ( uint32_t i = 0; i < instance.GetMeshCount(); i++ ) {
			EXPECT_TRUE( same( instance.GetMeshTrack( static_cast<int32_t>( i ) )->speed, speed ) ) << what << " track " << i;
			if ( const Q_MeshInstance *mesh = instance.GetMesh( static_cast<int32_t>( i ) ) ) {
				EXPECT_TRUE( same( mesh->GetClockA().speed, speed ) ) << what << " mesh " << i;
				EXPECT_TRUE( same( mesh->GetClockB().speed, speed ) ) << what << " mesh " << i;
			}
		}
	};
	const float		speeds[] = { 1.0f, 0.5f, 0.0f, -0.0f, -1.25f };
	std::mt19937	draw( 7 );
	Q_ModelInstance instance;
	ASSERT_TRUE( instance.Init( SWORDSMAN, &manager, 0, nullptr, nullptr ) );
	ASSERT_GT( instance.GetChildCount(), 0u );
	uint32_t t = 0;
	float	 last = 1.0f;
	for ( int step = 0; step < 400; step++ ) {
		t += 100;
		switch ( draw() % 6 ) {
			case 0:
				instance.SetDetailLevel( static_cast<int32_t>( draw() % 3 ), t, false, false );
				break;
			case 1:
				instance.PlayAnimation( static_cast<int32_t>( draw() % 4 ), t, true, false, draw() % 2 == 0 );
				break;
			case 2:
				if ( draw() % 8 == 0 ) {
					instance.Release();
					ASSERT_TRUE( instance.Init( SWORDSMAN, &manager, 0, nullptr, nullptr ) );
					// A fresh instance runs at speed 1, so that is the value a repeat below has to
					// give again.
					last = 1.0f;
				}
				break;
			default:
				break;
		}
		// One step in three gives the last speed again. That is the case at stake: clocks made
		// since then by a level change or a reload still need it, though the value has not
		// changed.
		const float speed = draw() % 3 == 0 ? last : speeds[draw() % 5];
		instance.SetAnimationSpeed( speed, false );
		last = speed;
		check( instance, speed, "instance" );
		check( *instance.GetChild( 0 ), speed, "sword" );
		instance.Animate( t, true, false, -1 );
	}
}
