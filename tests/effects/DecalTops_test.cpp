// The decals' walkable tops in the game: the bindings hand the pool the triangles of the active walkable meshes
// (the map objects' collision meshes in the world) under a decal's rectangle.

#include <gtest/gtest.h>

#include "effects/DecalPool.h"
#include "main/DecalBindings.h"
#include "pathing/StaticObstacleManager.h"
#include "tools/RouteTableWriter.h"

namespace {

class DecalTops : public ::testing::Test {
protected:
	void SetUp() override {
		BindDecals();
		ASSERT_NE( g_DecalObjectSource.collect, nullptr );
		g_StaticObstacleManager.Init();
	}
	void TearDown() override {
		g_StaticObstacleManager.Kill();
		UnbindDecals();
	}
};

TEST_F( DecalTops, TheTrianglesOfTheActiveTopsUnderTheRectangleAreCollected ) {
	DecalObjectTriangle found[DecalObjectSource::MAX_TRIANGLES];
	EXPECT_EQ( g_DecalObjectSource.collect( 0.0f, 0.0f, 100.0f, 100.0f, found, DecalObjectSource::MAX_TRIANGLES ), 0u ) << "no tops yet";

	// a deck of four quads from (10, 10) to (18, 12) at height 5, moved 20 along y
	const int32_t	tag = 0;
	StaticObstacle *deck = g_StaticObstacleManager.AddObstacle( MakeDeckMesh( 10.0f, 10.0f, 18.0f, 12.0f, 5.0f, 4, 1u << 9, 0 ), &tag,
																Q_Vector( 0.0f, 20.0f, 0.0f, 1.0f ), Q_Quaternion() );
	ASSERT_NE( deck, nullptr );
	ASSERT_EQ( deck->triangleCount, 8u );
	const struct {
		const char *name;
		float		x0, y0, x1, y1;
		uint32_t	max;
		uint32_t	count;
	} cases[] = {
		{ "all of it", 0.0f, 0.0f, 100.0f, 100.0f, 256, 8 },
		{ "beside it, where the mesh was before it moved", 10.0f, 10.0f, 18.0f, 12.0f, 256, 0 },
		{ "the first quad", 10.5f, 30.5f, 11.5f, 31.5f, 256, 2 },
		{ "touching the last quad's end", 18.0f, 31.0f, 19.0f, 32.0f, 256, 2 },
		{ "no more than asked", 0.0f, 0.0f, 100.0f, 100.0f, 3, 3 },
	};
	for ( const auto &c : cases ) {
		SCOPED_TRACE( c.name );
		EXPECT_EQ( g_DecalObjectSource.collect( c.x0, c.y0, c.x1, c.y1, found, c.max ), c.count );
	}
	ASSERT_EQ( g_DecalObjectSource.collect( 10.5f, 30.5f, 11.5f, 31.5f, found, 256 ), 2u );
	for ( uint32_t i = 0; i < 2; i++ ) {
		EXPECT_EQ( found[i].flags & 1u, 1u ) << "an upward face is walkable";
		EXPECT_NEAR( found[i].normal.z, 1.0f, 1e-5f );
		for ( const Q_Vector &corner : found[i].corners ) {
			EXPECT_FLOAT_EQ( corner.z, 5.0f );
			EXPECT_GE( corner.y, 30.0f );
		}
	}

	// an inactive top lays nothing
	g_StaticObstacleManager.SetObstacleActive( deck->id, false );
	EXPECT_EQ( g_DecalObjectSource.collect( 0.0f, 0.0f, 100.0f, 100.0f, found, 256 ), 0u );
}

} // namespace
