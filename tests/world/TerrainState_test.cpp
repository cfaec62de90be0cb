/*
 * Changes one vertex field at a time and compares state hashes to show which fields count.
 */
#include <gtest/gtest.h>

#include "app/StateHash.h"
#include "terrain/Q_Terrain.h"
#include "world/Level.h"
#include "world/TerrainState.h"

// The level terrain joins the hash through its heights and surface words; colours stay out.
TEST( TerrainState, HeightsAndSurfaceWordsJoinTheHashColoursDoNot ) {
	Q_Terrain terrain;
	ASSERT_TRUE( terrain.CreateVertices( 2.0f, 8.0f, 8.0f ) );
	g_StateHashRegistry.Clear();
	ASSERT_TRUE( RegisterTerrainState() );
	// Registration comes before the terrain is attached, so a different hash afterwards shows the
	// pointer is read at compute time.
	const uint64_t none = g_StateHashRegistry.Compute();
	g_LevelTerrain = &terrain;
	const uint64_t flat = g_StateHashRegistry.Compute();
	EXPECT_NE( flat, none );

	terrain.GetVertices()[3].primary = Q_Color( 0xff00ff00 );
	EXPECT_EQ( g_StateHashRegistry.Compute(), flat ) << "colours are presentation";
	terrain.GetVertices()[3].height = 1.5f;
	const uint64_t raised = g_StateHashRegistry.Compute();
	EXPECT_NE( raised, flat );
	terrain.GetVertices()[5].wordB = 1u << 16;
	// Compared with raised, not flat, because the height change is still in place.
	EXPECT_NE( g_StateHashRegistry.Compute(), raised );

	// The terrain is a local, so the global must not outlive it.
	g_LevelTerrain = nullptr;
	UnregisterTerrainState();
	EXPECT_EQ( g_StateHashRegistry.Count(), 0 );
}
