// The shadow manager on the recording device: edge lists, volumes, the light's invalidation, the batches of the
// two stencil passes and the states they set and give back.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "../RasterizerFixture.h"
#include "ShadowFixture.h"
#include "platform/gfx/D3DTypes.h"
#include "render/device/Q_LightManager.h"
#include "render/device/Q_RasterizerState.h"

namespace {

using namespace gfx;

class ShadowManagerTest : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		ASSERT_TRUE( Start() );
		ASSERT_TRUE( Q_ShadowManager::Init() );
	}
	void TearDown() override {
		Q_ShadowManager::Kill();
		RecordingRasterizerTest::TearDown();
	}

	// An active engine light of the type and a shadow light on it.
	Q_ShadowLight *MakeLight( uint32_t type, const Q_Vector &v, uint32_t maxCasters = 16 ) {
		handle = Q_LightManager::CreateLight( type );
		Q_Light *l = Q_LightManager::GetLight( handle );
		if ( l == nullptr ) {
			return nullptr;
		}
		if ( type == Q_Light::DIRECTIONAL ) {
			l->SetDirection( v );
		} else {
			l->SetPosition( v );
		}
		Q_LightManager::ActivateLight( handle );
		return Q_ShadowManager::CreateShadowLight( handle, maxCasters );
	}

	// A caster of the mesh without a model: its positions are written here.
	static Q_ShadowCaster *AddMesh( Q_ShadowLight *light, const ShadowMesh &mesh ) {
		Q_ShadowEdgeList *edges = Q_ShadowManager::AcquireEdgeList();
		if ( edges == nullptr || !mesh.Build( edges ) ) {
			Q_ShadowManager::ReleaseEdgeList( edges );
			return nullptr;
		}
		Q_ShadowCaster *c = Q_ShadowManager::AddCaster( light, edges, nullptr, nullptr );
		if ( c != nullptr ) {
			std::copy( mesh.positions.begin(), mesh.positions.end(), c->positions.begin() );
		}
		return c;
	}

	std::vector<Call> Draws() { return Calls().Filter( OP_DRAWINDEXEDPRIMITIVE ); }
	size_t			  VertexLocks() {
				   size_t n = 0;
				   for ( const Call &c : Calls().Filter( OP_LOCK ) ) {
					   n += c.args[3] == 0 ? 1 : 0;
		   }
				   return n;
	}

	HQLIGHT handle = nullptr;
};

// A closed cube under a light pointing straight down: the top and the sides are lit (a side's dot product is 0),
// the bottom is not; its four edges are the silhouette, each reversed from the lit side's winding; the volume has
// 2 x 8 vertices and 6 x 4 + 3 x 12 indices with the bottom cap extruded 30 along the light.
TEST_F( ShadowManagerTest, ACubeUnderALightStraightDownCastsFromItsBottomEdges ) {
	Q_ShadowLight *light = MakeLight( Q_Light::DIRECTIONAL, Q_Vector( 0.0f, 0.0f, -1.0f, 0.0f ) );
	ASSERT_NE( light, nullptr );
	Q_ShadowCaster *c = AddMesh( light, Cube() );
	ASSERT_NE( c, nullptr );
	Q_ShadowManager::UpdateVolumes( light );

	ASSERT_EQ( c->volumeValid, 1 );
	for ( uint32_t t = 0; t < 12; t++ ) {
		EXPECT_EQ( c->planes[t].lit, t < 2 ? 0 : 1 ) << "triangle " << t;
	}
	ASSERT_EQ( c->silhouetteEdgeCount, 4u );
	std::set<std::pair<int, int>> edges;
	for ( uint32_t e = 0; e < 4; e++ ) {
		edges.insert( { c->silhouetteEdges[e * 2], c->silhouetteEdges[e * 2 + 1] } );
	}
	const std::set<std::pair<int, int>> expected = { { 1, 0 }, { 3, 1 }, { 2, 3 }, { 0, 2 } };
	EXPECT_EQ( edges, expected );
	EXPECT_EQ( c->volumeVertexCount, 16u );
	ASSERT_EQ( c->volumeIndexCount, 60u );
	for ( uint32_t i = 0; i < 8; i++ ) {
		EXPECT_NEAR( c->volumeVertices[( 8 + i ) * 3 + 2], c->positions[i].z - 30.0f, 1e-3f ); // the light's direction is normalised
		EXPECT_FLOAT_EQ( c->volumeVertices[( 8 + i ) * 3], c->positions[i].x );
	}
	// the caps after the 24 side indices: the bottom's two triangles extruded, the rest in place
	for ( uint32_t t = 0; t < 12; t++ ) {
		for ( uint32_t k = 0; k < 3; k++ ) {
			const uint16_t index = c->volumeIndices[24 + t * 3 + k];
			EXPECT_EQ( index >= 8, t < 2 ) << "cap of triangle " << t;
		}
	}
	// each side quad joins an edge to its extrusion
	for ( uint32_t e = 0; e < 4; e++ ) {
		const uint16_t *q = &c->volumeIndices[e * 6];
		EXPECT_EQ( q[2], q[0] + 8 );
		EXPECT_EQ( q[4], q[1] + 8 );
		EXPECT_EQ( q[5], q[0] + 8 );
	}
}

// The neighbour across an edge is the first other triangle in index order that has it, in either direction.
TEST_F( ShadowManagerTest, EdgeNeighboursAreTheFirstOtherTriangleWithTheEdge ) {
	ShadowMesh m;
	m.corners = { 0, 1, 2, 0, 2, 1, 0, 1, 3, 0, 3, 1 }; // two pillows on one edge
	m.uniqueCount = 4;
	Q_ShadowEdgeList *edges = Q_ShadowManager::AcquireEdgeList();
	ASSERT_NE( edges, nullptr );
	ASSERT_TRUE( m.Build( edges ) );
	EXPECT_EQ( edges->triangles[0].neighbours[0], 1 );
	EXPECT_EQ( edges->triangles[1].neighbours[2], 0 ) << "edge 1-0 of triangle 1";
	EXPECT_EQ( edges->triangles[2].neighbours[0], 0 );
	EXPECT_EQ( edges->triangles[3].neighbours[2], 0 );
	EXPECT_EQ( edges->triangles[2].neighbours[1], 3 );
	Q_ShadowManager::ReleaseEdgeList( edges );
	EXPECT_EQ( Q_ShadowManager::GetFreeEdgeListCount(), Q_ShadowManager::MAX_EDGE_LISTS );
}

// Bad mesh data fails the edge list (the mesh casts nothing) and refused casters take nothing from the pools.
TEST_F( ShadowManagerTest, BadMeshesAndFullLightsGetNoCaster ) {
	struct Case {
		const char *name;
		int			dropTriangle; // -1: none
		uint32_t	vertexCount;  // of the vertex map
		int32_t		mapValue;	  // written to vertex 7 of the map
	};
	const Case cases[] = {
		{ "one open edge", 11, 8, 7 },
		{ "a corner outside the vertex map", -1, 7, 7 },
		{ "a unique index at the unique count", -1, 8, 8 },
		{ "a negative unique index", -1, 8, -1 },
	};
	for ( const Case &k : cases ) {
		SCOPED_TRACE( k.name );
		ShadowMesh m = Cube();
		if ( k.dropTriangle >= 0 ) {
			m.corners.resize( static_cast<size_t>( k.dropTriangle ) * 3 );
		}
		std::vector<int32_t> map = m.Map();
		map[7] = k.mapValue;
		Q_ShadowEdgeList *edges = Q_ShadowManager::AcquireEdgeList();
		ASSERT_NE( edges, nullptr );
		EXPECT_FALSE( Q_ShadowManager::BuildEdgeList( m.corners.data(), m.TriangleCount(), map.data(), k.vertexCount, 8, edges ) );
		EXPECT_EQ( edges->triangleCount, 0u );
		Q_ShadowManager::ReleaseEdgeList( edges );
	}

	Q_ShadowLight *light = MakeLight( Q_Light::DIRECTIONAL, Q_Vector( 0.0f, 0.0f, -1.0f, 0.0f ), 2 );
	ASSERT_NE( light, nullptr );
	EXPECT_EQ( Q_ShadowManager::AddCaster( light, nullptr, nullptr, nullptr ), nullptr ) << "no edge list";
	ShadowMesh big = Cube();
	big.uniqueCount = Q_ShadowManager::MAX_UNIQUE_POSITIONS + 1;
	EXPECT_EQ( AddMesh( light, big ), nullptr ) << "2n does not fit the vertex buffer";
	big.uniqueCount = Q_ShadowManager::MAX_UNIQUE_POSITIONS;
	EXPECT_NE( AddMesh( light, big ), nullptr ) << "2n fills the vertex buffer";
	EXPECT_NE( AddMesh( light, Cube() ), nullptr );
	EXPECT_EQ( AddMesh( light, Cube() ), nullptr ) << "the light holds its maximum";
	EXPECT_EQ( Q_ShadowManager::GetFreeCasterCount(), Q_ShadowManager::MAX_CASTERS - 2 );
	EXPECT_EQ( Q_ShadowManager::CreateShadowLight( handle, 0 ), nullptr );
	Q_ShadowManager::DestroyShadowLight( light );
	EXPECT_EQ( Q_ShadowManager::GetFreeCasterCount(), Q_ShadowManager::MAX_CASTERS );
	EXPECT_EQ( Q_ShadowManager::GetFreeLightCount(), Q_ShadowManager::MAX_LIGHTS );
}

// A light's change clears every caster's volume and planes: a point or spot light moved by any amount, a
// directional light turned; the same position again, a directional light moved, or another type change nothing.
TEST_F( ShadowManagerTest, MovingTheLightInvalidatesEveryVolumeOfIt ) {
	struct Case {
		const char *name;
		uint32_t	type;
		Q_Vector	start;
		bool		move; // position (true) or direction
		Q_Vector	next;
		bool		invalidates;
	};
	const float	   tiny = 1.0000001f;
	const Q_Vector at( 3.0f, 4.0f, 10.0f );
	const Case	   cases[] = {
			{ "point light, same position", Q_Light::POINT, at, true, at, false },
			{ "point light, the last bit of x", Q_Light::POINT, at, true, Q_Vector( 3.0f * tiny, 4.0f, 10.0f ), true },
			{ "point light, far", Q_Light::POINT, at, true, Q_Vector( 3.0f, 4.0f, 20.0f ), true },
			{ "spot light, moved", Q_Light::SPOT, at, true, Q_Vector( 3.0f, 5.0f, 10.0f ), true },
			{ "directional light, turned", Q_Light::DIRECTIONAL, Q_Vector( 0.0f, 0.0f, -1.0f, 0.0f ), false,
			  Q_Vector( 0.0f, 0.1f, -1.0f, 0.0f ), true },
			{ "directional light, same direction", Q_Light::DIRECTIONAL, Q_Vector( 0.0f, 0.0f, -1.0f, 0.0f ), false,
			  Q_Vector( 0.0f, 0.0f, -1.0f, 0.0f ), false },
	};
	for ( const Case &k : cases ) {
		SCOPED_TRACE( k.name );
		Q_ShadowLight *light = MakeLight( k.type, k.start );
		ASSERT_NE( light, nullptr );
		Q_ShadowCaster *a = AddMesh( light, Cube() );
		Q_ShadowCaster *b = AddMesh( light, Cube( 0.5f, Q_Vector( 5.0f, 0.0f, 0.0f ) ) );
		ASSERT_NE( b, nullptr );
		b->enabled = 0;
		Q_ShadowManager::UpdateVolumes( light );
		EXPECT_EQ( a->volumeValid, 1 );
		b->volumeValid = b->planesValid = 1;
		Q_Light *l = Q_LightManager::GetLight( handle );
		if ( k.move ) {
			l->SetPosition( k.next );
		} else {
			l->SetDirection( k.next );
		}
		Q_ShadowManager::CheckLightChange( light );
		for ( const Q_ShadowCaster *c : { a, b } ) {
			EXPECT_EQ( c->volumeValid, k.invalidates ? 0 : 1 );
			EXPECT_EQ( c->planesValid, k.invalidates ? 0 : 1 );
		}
		Q_ShadowManager::DestroyShadowLight( light );
		Q_LightManager::DestroyLight( handle );
	}

	// a directional light moved, or a light of no shadow type, keeps the volumes
	Q_ShadowLight  *light = MakeLight( Q_Light::DIRECTIONAL, Q_Vector( 0.0f, 0.0f, -1.0f, 0.0f ) );
	Q_ShadowCaster *c = AddMesh( light, Cube() );
	Q_ShadowManager::UpdateVolumes( light );
	Q_Light *l = Q_LightManager::GetLight( handle );
	l->position = Q_Vector( 1.0f, 2.0f, 3.0f );
	Q_ShadowManager::CheckLightChange( light );
	EXPECT_EQ( c->volumeValid, 1 );
	l->type = 4;
	l->direction = Q_Vector( 1.0f, 0.0f, 0.0f, 0.0f );
	Q_ShadowManager::CheckLightChange( light );
	EXPECT_EQ( c->volumeValid, 1 );
}

// Only enabled and active casters are rebuilt and drawn, and nothing is rebuilt for a light off the device.
TEST_F( ShadowManagerTest, InactiveCastersAreNeitherRebuiltNorDrawn ) {
	Q_ShadowLight *light = MakeLight( Q_Light::DIRECTIONAL, Q_Vector( 0.0f, 0.0f, -1.0f, 0.0f ) );
	ASSERT_NE( light, nullptr );
	Q_ShadowCaster *on = AddMesh( light, Cube() );
	Q_ShadowCaster *off = AddMesh( light, Cube() );
	ASSERT_NE( off, nullptr );
	EXPECT_EQ( off->active, 1 ) << "a new caster is enabled and active";
	off->active = 0;
	Q_LightManager::DeactivateLight( handle );
	Q_ShadowManager::UpdateVolumes( light );
	EXPECT_EQ( on->volumeValid, 0 ) << "the light is not on the device";
	Q_LightManager::ActivateLight( handle );
	Q_ShadowManager::UpdateVolumes( light );
	EXPECT_EQ( on->volumeValid, 1 );
	EXPECT_EQ( off->volumeValid, 0 );
	Calls().Clear();
	Q_ShadowManager::Render( light );
	const std::vector<Call> draws = Draws();
	ASSERT_EQ( draws.size(), 2u ) << "the active caster, once per pass";
	EXPECT_EQ( draws[0].args[2], 20u ) << "60 indices";

	light->clearActiveAfterRender = 1;
	Q_ShadowManager::Render( light );
	EXPECT_EQ( on->active, 0 ) << "the light asks for its casters to be deactivated after rendering";
	Calls().Clear();
	Q_ShadowManager::Render( light );
	EXPECT_TRUE( Draws().empty() );
}

// Casters that together pass the vertex buffer split into two batches and pass 2 refills from the first caster;
// casters that fit are filled once and drawn twice.
TEST_F( ShadowManagerTest, BatchesSplitWhenTheBufferIsFullAndPassTwoRefills ) {
	struct Case {
		const char *name;
		uint32_t	uniqueCount; // of each of two cubes
		size_t		vertexLocks;
		uint32_t	batches;
	};
	const Case cases[] = {
		{ "2 x 3000 vertices pass 5460", 1500, 4, 4 },
		{ "2 x 2000 vertices fit", 1000, 1, 2 },
	};
	for ( const Case &k : cases ) {
		SCOPED_TRACE( k.name );
		Q_ShadowLight *light = MakeLight( Q_Light::DIRECTIONAL, Q_Vector( 0.0f, 0.0f, -1.0f, 0.0f ) );
		ShadowMesh	   first = Cube();
		first.uniqueCount = k.uniqueCount;
		ShadowMesh second = Cube( 2.0f );
		second.uniqueCount = k.uniqueCount;
		Q_ShadowCaster *a = AddMesh( light, first );
		Q_ShadowCaster *b = AddMesh( light, second );
		ASSERT_NE( b, nullptr );
		a->position = Q_Vector( 10.0f, 0.0f, 0.0f );
		b->position = Q_Vector( 20.0f, 0.0f, 0.0f );
		Q_ShadowManager::UpdateVolumes( light );
		Calls().Clear();
		Q_ShadowManager::Render( light );
		EXPECT_EQ( VertexLocks(), k.vertexLocks );
		EXPECT_EQ( Q_ShadowManager::GetLastBatchCount(), k.batches );
		const std::vector<Call> draws = Draws();
		ASSERT_EQ( draws.size(), 4u );
		// both casters in list order in each pass; after a split each batch starts at index 0
		const uint32_t secondStart = k.batches == 4 ? 0u : 60u;
		const uint32_t starts[4] = { 0, secondStart, 0, secondStart };
		for ( uint32_t d = 0; d < 4; d++ ) {
			EXPECT_EQ( draws[d].args[1], starts[d] ) << "draw " << d;
			EXPECT_EQ( draws[d].args[2], 20u );
		}
		Q_ShadowManager::DestroyShadowLight( light );
		Q_LightManager::DestroyLight( handle );
	}
}

// The state sequence: stencil on, compare always, depth-fail increment with clockwise culling for pass 1, then
// decrement with counter-clockwise culling; every state and the world transform are given back.
TEST_F( ShadowManagerTest, TheTwoPassesSetTheirStencilStatesAndRestoreThem ) {
	Q_ShadowLight  *light = MakeLight( Q_Light::DIRECTIONAL, Q_Vector( 0.0f, 0.0f, -1.0f, 0.0f ) );
	Q_ShadowCaster *c = AddMesh( light, Cube() );
	ASSERT_NE( c, nullptr );
	c->position = Q_Vector( 7.0f, 8.0f, 9.0f );
	c->scale = Q_Vector( 2.0f, 2.0f, 2.0f );
	Q_ShadowManager::UpdateVolumes( light );
	Q_Matrix world;
	world.SetTranslationXYZ( 1.0f, 2.0f, 3.0f );
	Q_Rasterizer::SetWorldMatrix( world );
	Q_Rasterizer::SetCullMode( D3DCULL_NONE );
	Q_Rasterizer::EnableStencilBuffer( false );
	Q_Rasterizer::SetStencilCompare( D3DCMP_EQUAL );
	Q_Rasterizer::SetOnStencilZFailMode( D3DSTENCILOP_KEEP );
	Q_Rasterizer::EnableLighting( true );
	Q_Rasterizer::EnableZWrites( true );
	Q_Rasterizer::EnableAlphaBlend( false );
	uint32_t s = 0, d = 0;
	Q_Rasterizer::SetBlendModes( D3DBLEND_SRCALPHA, s, D3DBLEND_INVSRCALPHA, d );
	Calls().Clear();
	Q_ShadowManager::Render( light );

	// the render states written around the two draws
	std::vector<std::pair<uint32_t, uint32_t>> before, between;
	int										   draws = 0;
	for ( const Call &k : Calls().GetCalls() ) {
		if ( k.op == OP_DRAWINDEXEDPRIMITIVE ) {
			draws++;
		} else if ( k.op == OP_SETRENDERSTATE && draws < 2 ) {
			( draws == 0 ? before : between ).push_back( { k.args[0], k.args[1] } );
		}
	}
	ASSERT_EQ( draws, 2 );
	auto has = []( const std::vector<std::pair<uint32_t, uint32_t>> &list, uint32_t state, uint32_t value ) {
		return std::find( list.begin(), list.end(), std::make_pair( state, value ) ) != list.end();
	};
	EXPECT_TRUE( has( before, D3DRS_STENCILENABLE, 1 ) );
	EXPECT_TRUE( has( before, D3DRS_STENCILFUNC, D3DCMP_ALWAYS ) );
	EXPECT_TRUE( has( before, D3DRS_STENCILZFAIL, D3DSTENCILOP_INCR ) );
	EXPECT_TRUE( has( before, D3DRS_CULLMODE, D3DCULL_CW ) );
	EXPECT_TRUE( has( before, D3DRS_ZWRITEENABLE, 0 ) );
	EXPECT_TRUE( has( before, D3DRS_LIGHTING, 0 ) );
	EXPECT_TRUE( has( before, D3DRS_SRCBLEND, D3DBLEND_ZERO ) );
	EXPECT_TRUE( has( before, D3DRS_DESTBLEND, D3DBLEND_ONE ) );
	EXPECT_TRUE( has( between, D3DRS_STENCILZFAIL, D3DSTENCILOP_DECR ) );
	EXPECT_TRUE( has( between, D3DRS_CULLMODE, D3DCULL_CCW ) );

	// every setter finds its value from before
	EXPECT_EQ( Q_Rasterizer::SetCullMode( D3DCULL_NONE ), static_cast<uint32_t>( D3DCULL_NONE ) );
	EXPECT_FALSE( Q_Rasterizer::EnableStencilBuffer( false ) );
	EXPECT_EQ( Q_Rasterizer::SetStencilCompare( D3DCMP_EQUAL ), static_cast<uint32_t>( D3DCMP_EQUAL ) );
	EXPECT_EQ( Q_Rasterizer::SetOnStencilZFailMode( D3DSTENCILOP_KEEP ), static_cast<uint32_t>( D3DSTENCILOP_KEEP ) );
	EXPECT_TRUE( Q_Rasterizer::EnableLighting( true ) );
	EXPECT_TRUE( Q_Rasterizer::EnableZWrites( true ) );
	EXPECT_FALSE( Q_Rasterizer::EnableAlphaBlend( false ) );
	Q_Rasterizer::SetBlendModes( D3DBLEND_SRCALPHA, s, D3DBLEND_INVSRCALPHA, d );
	EXPECT_EQ( s, static_cast<uint32_t>( D3DBLEND_SRCALPHA ) );
	EXPECT_EQ( d, static_cast<uint32_t>( D3DBLEND_INVSRCALPHA ) );
	for ( int e = 0; e < 16; e++ ) {
		EXPECT_EQ( Q_Rasterizer::GetWorldMatrix().m[e], world.m[e] );
	}
}

// The light is taken into caster space by the inverse of the caster's rotation: a cube turned a quarter about x
// under a light straight down is lit on its +y side and casts from the edges of its -y face.
TEST_F( ShadowManagerTest, TheLightIsTurnedIntoCasterSpace ) {
	Q_ShadowLight  *light = MakeLight( Q_Light::DIRECTIONAL, Q_Vector( 0.0f, 0.0f, -1.0f, 0.0f ) );
	Q_ShadowCaster *c = AddMesh( light, Cube() );
	ASSERT_NE( c, nullptr );
	Q_Quaternion quarter;
	quarter.SetAxisAngle( 1.0f, 0.0f, 0.0f, 1.5707964f );
	Q_ShadowManager::SetCasterTransform( c, Q_Vector( 7.0f, 8.0f, 9.0f ), quarter );
	Q_ShadowManager::SetCasterScale( c, Q_Vector( 2.0f, 3.0f, 4.0f ) );
	EXPECT_EQ( c->volumeValid, 0 );
	Q_ShadowManager::UpdateVolumes( light );
	for ( uint32_t t = 0; t < 12; t++ ) {
		EXPECT_EQ( c->planes[t].lit, t == 4 || t == 5 ? 0 : 1 ) << "triangle " << t;
	}
	ASSERT_EQ( c->silhouetteEdgeCount, 4u );
	std::set<int> corners;
	for ( uint32_t e = 0; e < 8; e++ ) {
		corners.insert( c->silhouetteEdges[e] );
	}
	EXPECT_EQ( corners, ( std::set<int>{ 0, 1, 4, 5 } ) );
	// the extrusion follows the light in caster space, unscaled
	EXPECT_NEAR( c->volumeVertices[8 * 3 + 1], c->positions[0].y - 30.0f, 1e-3f );
}

// Mended: a volume needs up to 12 indices per triangle when lit and unlit faces alternate, and a caster whose
// volume alone passes the shared buffers is skipped while the others are drawn.
TEST_F( ShadowManagerTest, AlternatingFacesBuildTheirFullVolumeAndOversizedCastersAreSkipped ) {
	Q_ShadowLight  *light = MakeLight( Q_Light::DIRECTIONAL, Q_Vector( 0.0f, 0.0f, -1.0f, 0.0f ) );
	Q_ShadowCaster *pillow = AddMesh( light, Pillow() );
	ASSERT_NE( pillow, nullptr );
	ShadowMesh stack;
	for ( uint32_t i = 0; i < 5500; i++ ) {
		const ShadowMesh p = Pillow();
		stack.corners.insert( stack.corners.end(), p.corners.begin(), p.corners.end() );
	}
	stack.positions = Pillow().positions;
	stack.uniqueCount = 3;
	Q_ShadowCaster *oversized = AddMesh( light, stack );
	ASSERT_NE( oversized, nullptr );
	Q_ShadowCaster *cube = AddMesh( light, Cube() );
	Q_ShadowManager::UpdateVolumes( light );

	EXPECT_EQ( pillow->silhouetteEdgeCount, 3u ) << "the lit face's three edges all border the unlit one";
	EXPECT_EQ( pillow->volumeIndexCount, 24u ) << "12 per triangle";
	EXPECT_GT( oversized->volumeIndexCount, Q_ShadowManager::MAX_INDICES );

	const uint32_t skipped = Q_ShadowManager::GetSkippedCasterCount();
	Calls().Clear();
	Q_ShadowManager::Render( light );
	EXPECT_EQ( Q_ShadowManager::GetSkippedCasterCount(), skipped + 1 );
	const std::vector<Call> draws = Draws();
	ASSERT_EQ( draws.size(), 4u ) << "the pillow and the cube in both passes";
	EXPECT_EQ( draws[0].args[2], 8u );
	EXPECT_EQ( draws[1].args[1], 24u ) << "the cube follows the pillow";
	EXPECT_EQ( draws[1].args[2], 20u );
	(void)cube;
}

} // namespace
