#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "app/AppServices.h"
#include "app/PoolLimits.h"
#include "app/ResourceArchives.h"
#include "base/Q_PathString.h"
#include "effects/EffectInstanceManager.h"
#include "effects/ProjectileEngineAdapter.h"
#include "effects/engine/Q_EffectDefinition.h"
#include "effects/engine/Q_EffectModelPool.h"
#include "effects/engine/Q_EffectRenderQueue.h"
#include "main/AppBindings.h"
#include "qz/SourceDir.h"
#include "render/modeldata/Q_Model.h"
#include "render/models/Q_ModelInstance.h"
#include "render/models/Q_ModelManager.h"
#include "tests/render/RasterizerFixture.h"
#include "tests/tools/EnginePath.h"
#include "tools/EffectWriter.h"
#include "tools/ModelWriters.h"
#include "tools/SampleData.h"
#include "tools/SampleEffects.h"
#include "tests/tools/SampleDataSet.h"

// The game's own start-up entries over the sample data: the archive set-up binds the definition cache, the
// model managers' set-up installs the model hooks and the effects' model manager, the effect-instance
// manager loads every sample definition; the swordsman's head effect (by index 0) resolves to the cached
// definition 0 and gives its reference back with the model.
class EffectWiring : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		ASSERT_TRUE( Start() );
		dir = std::filesystem::temp_directory_path() / ( "qz_effects_" + std::to_string( std::random_device{}() ) );
		std::string error;
		ASSERT_TRUE( CopySampleData( dir.string(), error ) ) << error;
		previous.AssignCurrentDirectory( false );
		ASSERT_TRUE( SetWorkingDirectory( EnginePathOf( dir ) ) );
		RefreshBaseDirectory();
		BindAppServices();
	}
	void TearDown() override {
		UnbindAppServices();
		SetWorkingDirectory( previous );
		RefreshBaseDirectory();
		RecordingRasterizerTest::TearDown();
		std::error_code ec;
		std::filesystem::remove_all( dir, ec );
	}

	std::filesystem::path dir;
	Q_PathString		  previous;
};

TEST_F( EffectWiring, SampleDefinitionsLoadAndModelsResolveThem ) {
	SetPoolLimits();
	ASSERT_TRUE( OpenResourceArchives() );
	g_AppServices.setUpModelManagers();
	ASSERT_TRUE( g_AppServices.initEffectInstances() );

	for ( uint32_t i = 0; i < EffectInstanceManager::DEFINITIONS; i++ ) {
		const bool sample = i < static_cast<uint32_t>( SAMPLE_NUM_EFFECTS );
		EXPECT_EQ( g_EffectInstanceManager.GetDefinition( i ) != nullptr, sample ) << "entry " << i;
		EXPECT_EQ( Q_EffectDefinition::GetReferenceCount( i ), sample ? 1u : 0u ) << "entry " << i;
	}
	const Q_EffectDefinition *dust = Q_EffectDefinition::Get( g_EffectInstanceManager.GetDefinition( 0 ) );
	ASSERT_NE( dust, nullptr );
	ASSERT_EQ( dust->GetParticleCount(), 1u );
	EXPECT_EQ( dust->GetPathEmitter( 0 )->count, 12u );
	EXPECT_NE( dust->GetParticle( 0 )->keys.keys[0].animation.texture, nullptr );
	const Q_EffectDefinition *torch = Q_EffectDefinition::Get( g_EffectInstanceManager.GetDefinition( 1 ) );
	ASSERT_NE( torch, nullptr );
	EXPECT_TRUE( torch->looping );
	EXPECT_EQ( torch->GetParticle( 0 )->keys.keys[0].animation.frameCount, 3u );

	Q_Model *swordsman = g_ModelManagerWorld.GetModelCache().GetModel( 1, g_ResourceArchives[ARCHIVE_MODELS] );
	ASSERT_NE( swordsman, nullptr );
	EXPECT_EQ( swordsman->GetEffectDefinition( 0 ), dust );
	EXPECT_EQ( Q_EffectDefinition::GetReferenceCount( 0 ), 2u );

	// by name: a blank definition filled from the bare name's file in the effects archive's folder; a
	// name without a file leaves the blank empty
	ModelForm named;
	for ( const char *path : { "Anywhere\\..\\TorchFire.eft", "Effects\\Missing.eft" } ) {
		EffectAttachmentForm attachment;
		attachment.base.byIndex = 0;
		attachment.base.path = path;
		named.effectAttachments.push_back( attachment );
	}
	ByteSink bytes;
	WriteModel( bytes, named );
	const uint32_t free = Q_EffectDefinition::GetFreeCount();
	{
		Q_Model model;
		Q_File	file;
		ASSERT_TRUE( file.OpenMemory( bytes.bytes.data(), static_cast<unsigned int>( bytes.bytes.size() ), false ) );
		ASSERT_TRUE( model.ReadChunk( file ) );
		const Q_EffectDefinition *byName = model.GetEffectDefinition( 0 );
		ASSERT_NE( byName, nullptr );
		EXPECT_NE( byName, torch );
		EXPECT_EQ( byName->index, -1 );
		EXPECT_TRUE( byName->looping );
		EXPECT_EQ( byName->GetParticle( 0 )->keys.keys[0].animation.frameCount, 3u );
		ASSERT_NE( model.GetEffectDefinition( 1 ), nullptr );
		EXPECT_EQ( model.GetEffectDefinition( 1 )->GetParticleCount(), 0u );
		EXPECT_EQ( Q_EffectDefinition::GetFreeCount(), free - 2 );
		EXPECT_EQ( Q_EffectDefinition::GetReferenceCount( 1 ), 1u );
	}
	EXPECT_EQ( Q_EffectDefinition::GetFreeCount(), free );

	// a model key takes an instance of the effects' model manager, given back with the definition; the
	// model pool's Kill at the model managers' shutdown gives back one still held
	EffectForm	 modelled;
	ParticleForm particle;
	particle.keys.resize( 1 );
	particle.keys[0].source = 1;
	particle.keys[0].model = 25; // the sword
	modelled.particles.push_back( particle );
	const std::vector<uint8_t> effect = EffectDefinitionBytes( modelled );
	const uint32_t			   sampleModels = Q_EffectModelPool::GetUsedCount(); // the sword shards' key
	EXPECT_EQ( sampleModels, 1u );
	for ( int pass = 0; pass < 2; pass++ ) {
		Q_EffectDefinition *held = Q_EffectDefinition::Get( Q_EffectDefinition::AcquireBlank() );
		ASSERT_NE( held, nullptr );
		Q_File file;
		ASSERT_TRUE( file.OpenMemory( effect.data(), static_cast<unsigned int>( effect.size() ), false ) );
		ASSERT_TRUE( Q_EffectDefinition::Read( *held, file ) );
		ASSERT_NE( held->GetParticle( 0 )->keys.keys[0].model, nullptr );
		EXPECT_EQ( Q_EffectModelPool::GetUsedCount(), sampleModels + 1 );
		if ( pass == 0 ) {
			Q_EffectDefinition::Release( held->GetHandle() );
			EXPECT_EQ( Q_EffectModelPool::GetUsedCount(), sampleModels );
			EXPECT_EQ( Q_EffectModelPool::GetFreeCount(), Q_EffectModelPool::INSTANCES - sampleModels );
		}
	}

	g_AppServices.killModelManagers();
	EXPECT_EQ( Q_EffectModelPool::GetUsedCount(), 0u );
	EXPECT_EQ( Q_EffectDefinition::GetReferenceCount( 0 ), 1u );
	g_AppServices.killEffectInstances();
	EXPECT_EQ( Q_EffectDefinition::GetUsedCount(), 0u );
	CloseResourceArchives();
}

// The swordsman's head effect plays through the effect-instance manager's model group: created and started at
// the model's point by its frame, updated with the main effects and drawn on the recording device.
TEST_F( EffectWiring, TheSwordsmansHeadEffectPlaysThroughTheModelGroup ) {
	SetPoolLimits();
	ASSERT_TRUE( OpenResourceArchives() );
	g_AppServices.setUpModelManagers();
	ASSERT_TRUE( g_AppServices.initEffectInstances() );
	ASSERT_EQ( g_ModelManagerWorld.GetEffectSystem(), &g_EffectInstanceManager.GetModelEffectSystem() );
	{
		Q_ModelInstance swordsman;
		ASSERT_TRUE( swordsman.Init( 1, &g_ModelManagerWorld, 0, g_ResourceArchives[ARCHIVE_MODELS], nullptr ) );
		swordsman.PlayAnimation( 0, 0, false, false, true );
		swordsman.EnableAllEffectAttachments( false, true );
		swordsman.EnableAllEffectAttachments( true, true );
		Q_Matrix world;
		world.SetTranslationXYZ( 4.0f, 5.0f, 0.0f );
		swordsman.SetTransform( 1000, world );
		Q_EffectGroup &group = g_EffectInstanceManager.GetModelGroup();
		ASSERT_EQ( group.GetRunningCount(), 1u );
		for ( uint32_t t = 1050; t <= 1150; t += 50 ) {
			swordsman.SetTransform( t, world );
			g_EffectInstanceManager.Update( t );
			if ( t < 1150 ) {
				g_EffectInstanceManager.RenderMain( t );
			}
		}
		ASSERT_GT( group.GetRenderCount(), 0u );
		Calls().Clear();
		g_EffectInstanceManager.RenderMain( 1150 );
		EXPECT_GT( Calls().Count( gfx::OP_DRAWINDEXEDPRIMITIVE ), 0u );
		EXPECT_EQ( group.GetRenderCount(), 0u );
		swordsman.Release();
	}
	// the sword shards draw their sword through the effects' model manager, one batch each
	Q_EffectGroup &main = g_EffectInstanceManager.GetMainGroup();
	HQEFFECT	   shards = main.CreateEffect( g_EffectInstanceManager.GetDefinition( 6 ), false );
	ASSERT_NE( shards, nullptr );
	Q_EffectGroup::Get( shards )->Start( 2000 );
	g_EffectInstanceManager.Update( 2050 );
	g_EffectInstanceManager.RenderMain( 2050 );
	g_EffectInstanceManager.Update( 2100 );
	ASSERT_EQ( main.GetRenderCount(), 4u );
	Q_EffectRenderQueue::Global().ClearDrawCount();
	Calls().Clear();
	g_EffectInstanceManager.RenderMain( 2100 );
	EXPECT_EQ( Q_EffectRenderQueue::Global().GetDrawCount(), 4u );
	EXPECT_GT( Calls().Count( gfx::OP_DRAWINDEXEDPRIMITIVE ), 0u );
	main.ReleaseEffect( shards );
	g_AppServices.killModelManagers();
	g_AppServices.killEffectInstances();
	EXPECT_EQ( g_ModelManagerWorld.GetEffectSystem(), nullptr );
	CloseResourceArchives();
}

// The projectiles' definition table is bound with the resource caches; the frame's projectile pass reaches the
// system's drawing, which places a projectile's effect in the main group, and the projectiles' end releases it.
TEST_F( EffectWiring, ProjectilesReadTheSampleArchiveAndTheFramesPassDrawsThem ) {
	SetPoolLimits();
	ASSERT_TRUE( OpenResourceArchives() );
	EXPECT_EQ( g_ProjectileSystem.GetDefinitionTableCount(), 35u );
	g_AppServices.setUpModelManagers();
	ASSERT_TRUE( g_AppServices.initEffectInstances() );
	ASSERT_TRUE( g_AppServices.initProjectiles() );
	ASSERT_NE( g_ProjectileEngine, nullptr );
	const int32_t id = g_ProjectileEngine->Create( 9, Q_Vector( 10.0f, 10.0f, 1.0f ), Q_Vector( 20.0f, 10.0f, 1.0f ), 0 );
	ASSERT_NE( id, NO_ENGINE_PROJECTILE );
	Q_Projectile *p = g_ProjectileSystem.FindProjectile( id );
	ASSERT_NE( p, nullptr );
	EXPECT_EQ( p->definition->visualKeys.size(), 2u );
	EXPECT_EQ( g_ProjectileSystem.GetDefinitionReferences( 9 ), 1u );
	Q_EffectGroup &main = g_EffectInstanceManager.GetMainGroup();
	HQEFFECT	   trail = main.CreateEffectByIndex( 0, false );
	ASSERT_NE( trail, nullptr );
	p->visual.kind = 1;
	p->visual.effect = trail;
	p->presentation->visual = p->visual;
	p->presentation->position.Set( 12.0f, 10.0f, 1.5f );
	g_AppServices.drawProjectiles( 2 );
	EXPECT_EQ( Q_EffectGroup::Get( trail )->GetPosition().x, 12.0f );
	g_AppServices.killProjectiles();
	EXPECT_EQ( g_ProjectileSystem.GetLiveCount(), 0u );
	EXPECT_EQ( main.GetEffectCount(), 0u );
	g_AppServices.killModelManagers();
	g_AppServices.killEffectInstances();
	CloseResourceArchives();
	EXPECT_EQ( g_ProjectileSystem.GetDefinitionTableCount(), 0u );
}
