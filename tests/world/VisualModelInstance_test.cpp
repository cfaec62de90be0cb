#include <gtest/gtest.h>

#include "render/animation/Q_ToolScriptExecutor.h"

#include "base/Q_ArchiveList.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "qz/SourceDir.h"
#include "tests/tools/EnginePath.h"
#include "tools/SampleData.h"
#include "world/VisualModelInstance.h"
#include "tests/tools/SampleDataSet.h"

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Companions' models through the visual hook over the sample swordsman (headless): a plain manager
// without vertex colours and a fog manager with diffuse and specular.
class VisualModelInstanceTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		dir = fs::temp_directory_path() / ( "qz_visual_model_" + std::to_string( std::random_device{}() ) );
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
		const char	   *kinds[] = { "Models", "Skeletons", "Meshes", "Weights" };
		Q_ArchiveHandle archives[NUM_MODEL_ARCHIVES] = {};
		for ( uint32_t i = 0; i < 4; i++ ) {
			archives[i] = OpenArchive( EnginePathOf( dir / ( std::string( "Archives/" ) + kinds[i] + "_Demo.ZAR" ) ), false );
			ASSERT_NE( archives[i], nullptr ) << kinds[i];
		}
		ASSERT_TRUE( plain.Init( archives, { 0x212, 6100, 1 }, &random, &random, &random, false ) );
		ASSERT_TRUE( fogged.Init( archives, { 0x2D2, 6100, 1 }, &random, &random, &random, false ) );
		BindVisualModels( &plain, &fogged );
		g_VisualModelWorld = {};
	}
	void TearDown() override {
		g_VisualModelWorld = {};
		UnbindVisualModels();
		fogged.Kill();
		plain.Kill();
		CloseAllArchives();
	}

	// The swordsman at (100, 200, 0), scaled by s.
	std::unique_ptr<VisualModelInstance> Make( bool perVertexFog, float s = 1.0f ) {
		VisualModel *m = g_VisualModelServices.createModel( 1, 0, perVertexFog );
		EXPECT_NE( m, nullptr );
		std::unique_ptr<VisualModelInstance> model( static_cast<VisualModelInstance *>( m ) );
		if ( model ) {
			model->SetScale( Q_Vector( s, s, s ) );
			model->PlayAnimation( 3, 0, true );
			model->Animate( 0 );
			model->SetTransform( 0, Q_Matrix( Q_Vector( 100.0f, 200.0f, 0.0f ), Q_Quaternion() ) );
		}
		return model;
	}

	static uint32_t VertexCount( Q_ModelInstance &instance ) {
		uint32_t n = 0;
		for ( uint32_t i = 0; i < instance.GetMeshCount(); i++ ) {
			if ( instance.GetMesh( static_cast<int32_t>( i ) ) != nullptr && instance.IsMeshVisible( static_cast<int32_t>( i ) ) ) {
				n += static_cast<uint32_t>( instance.GetMesh( static_cast<int32_t>( i ) )->GetMesh()->GetVertexCount() );
			}
		}
		for ( uint32_t c = 0; c < instance.GetChildCount(); c++ ) {
			n += instance.IsChildVisible( c ) ? VertexCount( *instance.GetChild( c ) ) : 0u;
		}
		return n;
	}

	static fs::path dir;
	Q_Random		random;
	Q_ModelManager	plain, fogged;
};

fs::path VisualModelInstanceTest::dir;

// Numbers the vertices it is handed and records where they stand.
class CountingVisitor : public VisualModelVertexVisitor {
public:
	std::vector<Q_Vector> seen;
	void				  Visit( const Q_Vector *world, uint32_t count, uint32_t *colorsOut ) override {
		 for ( uint32_t i = 0; i < count; i++ ) {
							 colorsOut[i] = 0x00FFFFFFu | ( static_cast<uint32_t>( seen.size() % 251 ) << 24 );
							 seen.push_back( world[i] );
		 }
	}
};

// Per-vertex colours: every drawn vertex in world space once, its colour in the diffuse slot; a manager
// without vertex colours takes none and stays safe.
TEST_F( VisualModelInstanceTest, PerVertexColoursReachEveryVertexInWorldSpace ) {
	auto model = Make( true );
	ASSERT_TRUE( model );
	Q_ModelInstance &instance = model->GetInstance();
	CountingVisitor	 visitor;
	model->ForEachVertex( visitor );
	ASSERT_GT( visitor.seen.size(), 0u );
	EXPECT_EQ( visitor.seen.size(), VertexCount( instance ) );
	for ( const Q_Vector &p : visitor.seen ) {
		EXPECT_NEAR( p.x, 100.0f, 2.0f );
		EXPECT_NEAR( p.y, 200.0f, 2.0f );
	}
	uint32_t k = 0;
	for ( uint32_t i = 0; i < instance.GetMeshCount(); i++ ) {
		Q_MeshInstance *mesh = instance.GetMesh( static_cast<int32_t>( i ) );
		if ( mesh == nullptr || !instance.IsMeshVisible( static_cast<int32_t>( i ) ) ) {
			continue;
		}
		const Q_Color *d = mesh->GetDiffuseOverrideValues();
		ASSERT_NE( d, nullptr );
		for ( int32_t v = 0; v < mesh->GetMesh()->GetVertexCount(); v++, k++ ) {
			ASSERT_EQ( d[v].GetAlphaByte(), k % 251 ) << "mesh " << i << " vertex " << v;
		}
	}

	auto bare = Make( false );
	ASSERT_TRUE( bare );
	CountingVisitor none;
	bare->ForEachVertex( none );
	EXPECT_TRUE( none.seen.empty() );
}

// Terrain texture coordinates: each vertex takes the terrain's coordinates at its own world position.
TEST_F( VisualModelInstanceTest, TerrainTexCoordsFollowTheWorldPosition ) {
	auto model = Make( false, 2.0f );
	ASSERT_TRUE( model );
	g_VisualModelWorld.getTerrainTexCoord = []( const Q_Vector &p, float &u, float &v ) {
		u = p.x;
		v = p.z;
		return true;
	};
	model->ApplyTerrainTexCoords();
	Q_ModelInstance &instance = model->GetInstance();
	float			 top = 0.0f;
	for ( uint32_t i = 0; i < instance.GetMeshCount(); i++ ) {
		Q_MeshInstance *mesh = instance.GetMesh( static_cast<int32_t>( i ) );
		if ( mesh == nullptr || !instance.IsMeshVisible( static_cast<int32_t>( i ) ) ) {
			continue;
		}
		const uint32_t set = mesh->GetMesh()->GetTextureSetCount() > 1 ? 1u : 0u;
		const float	  *uv = mesh->GetTexCoordOverrideValues( set );
		ASSERT_NE( uv, nullptr );
		for ( int32_t v = 0; v < mesh->GetMesh()->GetVertexCount(); v++ ) {
			EXPECT_NEAR( uv[v * 2], 100.0f, 2.0f );
			top = uv[v * 2 + 1] > top ? uv[v * 2 + 1] : top;
		}
	}
	EXPECT_GT( top, 2.5f ); // a figure taller than 1.25 units stands twice as tall at scale 2
}

// Returns dz for bones carrying the flag, 0 for the rest.
class RaiseFlagged : public VisualModelBoneVisitor {
public:
	uint32_t flag;
	float	 dz;
	int32_t	 visits = 0;
	RaiseFlagged( uint32_t f, float d ) : flag( f ), dz( d ) {}
	float Visit( uint32_t flags, const Q_Vector & ) override {
		visits++;
		return ( flags & flag ) != 0 ? dz : 0.0f;
	}
};

// Snapped bones: a flagged bone rises by the world offset (at scale 2, half in model space) at once and in
// every later frame, its descendants with it; unfreezing drops the offsets.
TEST_F( VisualModelInstanceTest, SnappedBonesKeepTheirOffsetUntilUnfrozen ) {
	auto model = Make( false, 2.0f );
	auto twin = Make( false, 2.0f );
	ASSERT_TRUE( model && twin );
	Q_ModelInstance &instance = model->GetInstance();
	const uint32_t	 bones = instance.GetBoneCount();
	ASSERT_EQ( bones, 7u );
	auto rise = [&]( uint32_t b ) {
		Q_Vector a, c;
		instance.GetBonePosition( a, static_cast<int32_t>( b ), false, Q_ModelInstance::POSE_DRAWN );
		twin->GetInstance().GetBonePosition( c, static_cast<int32_t>( b ), false, Q_ModelInstance::POSE_DRAWN );
		return a.z - c.z;
	};
	auto frame = [&]( uint32_t t ) {
		for ( VisualModelInstance *m : { model.get(), twin.get() } ) {
			m->SetTransform( t, Q_Matrix( Q_Vector( 100.0f, 200.0f, 0.0f ), Q_Quaternion() ) );
			m->Animate( t );
		}
	};
	std::vector<bool> below( bones, false ); // bone 3 and its descendants
	for ( uint32_t b = 3; b < bones; b++ ) {
		const int32_t parent = instance.GetSkeleton()->GetSkeleton()->GetBone( b )->parent;
		below[b] = b == 3 || ( parent >= 3 && below[parent] );
	}

	RaiseFlagged raise( 2u, 0.5f ); // bone 3 carries flag 2
	model->ForEachBone( raise );
	EXPECT_EQ( raise.visits, 7 );
	EXPECT_NEAR( model->GetSnapOffset( 3 ).z, 0.25f, 1e-4f );
	model->FreezeMeshes( true );
	EXPECT_TRUE( model->AreMeshesFrozen() );
	for ( uint32_t t : { 0u, 200u, 400u } ) {
		if ( t != 0 ) {
			frame( t );
		}
		for ( uint32_t b = 0; b < bones; b++ ) {
			EXPECT_NEAR( rise( b ), below[b] ? 0.25f : 0.0f, 1e-4f ) << "bone " << b << " at " << t;
		}
	}

	model->FreezeMeshes( false );
	EXPECT_FALSE( model->AreMeshesFrozen() );
	frame( 600 );
	EXPECT_NEAR( rise( 3 ), 0.0f, 1e-4f );

	RaiseFlagged nothing( 0x8000u, 1.0f );
	model->ForEachBone( nothing );
	EXPECT_FLOAT_EQ( model->GetSnapOffset( 3 ).z, 0.0f );
}

// Mirroring: animation and progress taken, a pause mirrored and undone.
TEST_F( VisualModelInstanceTest, AnimationMirrorsTheObject ) {
	auto model = Make( false );
	ASSERT_TRUE( model );
	Q_ModelInstance &instance = model->GetInstance();
	model->SyncAnimation( 3, 0, 100, 0.5f, false );
	EXPECT_EQ( instance.GetAnimation(), 3 );
	EXPECT_NEAR( instance.GetAnimationTime(), 0.5f, 1e-5f );
	EXPECT_FALSE( instance.IsAnimationPaused() );
	model->SyncAnimation( 3, 0, 200, 0.75f, true );
	EXPECT_TRUE( instance.IsAnimationPaused() );
	EXPECT_NEAR( instance.GetAnimationTime(), 0.75f, 1e-5f );
	model->SyncAnimation( 3, 0, 300, 0.75f, false );
	EXPECT_FALSE( instance.IsAnimationPaused() );
	EXPECT_NEAR( instance.GetAnimationTime(), 0.75f, 1e-5f );
	model->SyncAnimation( -1, 0, 300, 0.0f, false ); // no animation: nothing changes
	EXPECT_EQ( instance.GetAnimation(), 3 );
}

// Fog brightness darkens the colours and keeps the alpha; shadows cast from the sun's light when there is one.
TEST_F( VisualModelInstanceTest, FogBrightnessAndShadowLight ) {
	auto model = Make( false );
	ASSERT_TRUE( model );
	Q_ModelInstance &instance = model->GetInstance();
	model->SetDiffuseColor( Q_Color( 1.0f, 1.0f, 1.0f, 0.5f ) );
	model->SetFogBrightness( 0.5f );
	const Q_MeshColors *c = instance.GetMeshColors( 0 );
	ASSERT_NE( c, nullptr );
	EXPECT_NEAR( c->diffuse.r, 0.5f, 0.01f );
	EXPECT_NEAR( c->diffuse.a, 0.5f, 0.01f );
	model->SetFogBrightness( 1.0f );
	EXPECT_NEAR( c->diffuse.r, 1.0f, 0.01f );

	model->SetCastsShadow( true );
	EXPECT_TRUE( model->CastsShadow() );
	EXPECT_EQ( instance.GetShadowLight(), nullptr );
	static int light;
	g_VisualModelWorld.getSunShadowLight = [] { return reinterpret_cast<Q_ShadowLight *>( &light ); };
	model->SetCastsShadow( true );
	EXPECT_EQ( instance.GetShadowLight(), reinterpret_cast<Q_ShadowLight *>( &light ) );
	model->SetCastsShadow( false );
	EXPECT_FALSE( model->CastsShadow() );
	EXPECT_EQ( instance.GetShadowLight(), nullptr );
}

int s_VisualGameplayCalls = 0;

// A visual object's model animates by frame and by sight: the attack's hit (a gameplay command) never runs
// from it.
TEST_F( VisualModelInstanceTest, EventsNeverRunGameplayCommands ) {
	g_ToolScriptExecutor.Init( 44 );
	g_ToolScriptExecutor.RegisterHandler(
		[]( const uint8_t *, uint32_t, void * ) -> int32_t {
			s_VisualGameplayCalls++;
			return 0;
		},
		4, TOOLSCRIPT_GAMEPLAY );
	s_VisualGameplayCalls = 0;
	auto model = Make( false );
	ASSERT_TRUE( model );
	EXPECT_TRUE( model->GetInstance().IsPresentation() );
	model->Animate( 300 );
	model->Animate( 600 );
	EXPECT_EQ( s_VisualGameplayCalls, 0 );
	g_ToolScriptExecutor.Kill();
}

} // namespace
