#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "base/Q_Frustum.h"
#include "base/Q_Matrix.h"
#include "render/device/Q_RasterizerState.h"
#include "terrain/Q_Terrain.h"
#include "tests/persist/RecordFiles.h"
#include "tests/terrain/TerrainFixture.h"
#include "world/BaseObject.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/PlayerManager.h"
#include "world/SightOffsetTable.h"
#include "WorldTestObjects.h"

namespace {

float Distance( const SightOffsetEntry &e ) {
	return std::sqrt( e.dx * e.dx + e.dy * e.dy );
}

int32_t Cell( int32_t row, int32_t column ) {
	return SightOffsetTable::WindowIndex( row, column );
}

// A view straight down at ( x, y ) from the height, half as wide as the half extent at the near distance 1.
const Q_Frustum &LookDown( float x, float y, float height, float half ) {
	static Q_Frustum frustum;
	const Q_Vector	 eye( x, y, height );
	Q_Matrix		 view;
	Q_Rasterizer::BuildLookAtMatrix( view, eye, Q_Vector( x, y, 0.0f ), Q_Vector( 0.0f, 1.0f, 0.0f ) );
	frustum.BuildForView( view, eye, 1.0f, 10000.0f, half, half );
	return frustum;
}

} // namespace

// Nearest first: four axis cells, four diagonals, bands ending where the distance passes each whole cell.
TEST( SightOffsetTable, OrderBandsAndNeighbours ) {
	Q_Terrain terrain;
	ASSERT_TRUE( terrain.SetGrid( 1.0f, 128.0f, 128.0f ) );
	SightOffsetTable table;
	table.Build( &terrain, 129, 129 );
	ASSERT_TRUE( table.IsBuilt() );
	const SightOffsetEntry *e = table.GetEntries();
	for ( int32_t i = 0; i < 4; i++ ) {
		EXPECT_EQ( Distance( e[i] ), 1.0f ) << i;
	}
	for ( int32_t i = 4; i < 8; i++ ) {
		EXPECT_NEAR( Distance( e[i] ), std::sqrt( 2.0f ), 1e-6f ) << i;
	}
	EXPECT_EQ( table.GetBandEnd( 1 ), 4 ) << "band end [0] is the fifth entry";
	EXPECT_EQ( table.GetBandEnd( 30 ), 2820 );
	for ( int32_t b = 1; b <= 30; b++ ) {
		const int32_t end = table.GetBandEnd( b );
		EXPECT_LE( Distance( e[end - 1] ), static_cast<float>( b ) );
		EXPECT_GT( Distance( e[end] ), static_cast<float>( b ) );
	}
	struct {
		int32_t row, column, aRow, aColumn, bRow, bColumn;
	} cases[] = { { 3, 1, 2, 0, 2, 1 }, { 1, 3, 0, 2, 1, 2 }, { 2, -2, 1, -1, 1, -1 }, { 0, -5, 0, -4, 0, -4 } };
	for ( const auto &c : cases ) {
		int32_t a, b;
		SightOffsetTable::ComputeInnerNeighbours( c.row, c.column, a, b );
		EXPECT_EQ( a, Cell( c.aRow, c.aColumn ) ) << c.row << "," << c.column;
		EXPECT_EQ( b, Cell( c.bRow, c.bColumn ) ) << c.row << "," << c.column;
	}
	EXPECT_EQ( table.GetGridOffset( Cell( 1, 0 ) ), 129 );
	EXPECT_EQ( table.GetGridOffset( Cell( 0, -1 ) ), -1 );
	EXPECT_EQ( table.GetWorkingValues()[SightOffsetTable::kCentre], -3.4028235e38f );
	table.Free();
	EXPECT_FALSE( table.IsBuilt() );
}

namespace {

// Units and buildings of a test game, by slot.
class TestSources : public FogSightSource {
public:
	TestObject units[10][8];
	int32_t	   unitCount[10] = {};
	TestObject buildings[10][4];
	int32_t	   buildingCount[10] = {};
	bool	   selected[10] = {};

	FootprintObject &AddUnit( int32_t slot, float x, float y, float radius ) {
		FootprintObject &o = units[slot][unitCount[slot]++];
		Place( o, x, y, radius );
		return o;
	}
	FootprintObject &AddBuilding( int32_t slot, float x, float y, float radius ) {
		FootprintObject &o = buildings[slot][buildingCount[slot]++];
		Place( o, x, y, radius );
		return o;
	}
	void ForEachUnit( int32_t slot, FogSightVisitor &v ) override {
		for ( int32_t i = 0; i < unitCount[slot]; i++ ) {
			v.Visit( units[slot][i] );
		}
	}
	void ForEachBuilding( int32_t slot, FogSightVisitor &v ) override {
		for ( int32_t i = 0; i < buildingCount[slot]; i++ ) {
			v.Visit( buildings[slot][i] );
		}
	}
	bool HasSelectedOwners( int32_t slot ) override { return selected[slot]; }

private:
	static void Place( FootprintObject &o, float x, float y, float radius ) {
		o.position.Set( x, y, 0.0f );
		o.RememberPosition();
		o.SetRadius( radius );
		o.sightResting = false;
	}
};

// A 64 x 64-cell terrain of cell 2, one-cell patches all in view, with players 0, 1 and 2 (enemies) and nature.
class Fog : public ::testing::Test {
protected:
	void SetUp() override {
		ResetPlayerConstants();
		g_PlayerServices = {};
		g_GameOptions.gameType = 3;
		g_GameSetup.ResetSlots();
		for ( int32_t s : { 0, 1, 2 } ) {
			g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_HUMAN;
			g_GameSetup.slots[s].team = s;
		}
		ASSERT_TRUE( LoadTerrainBytes( terrain, TerrainBytes( PatchedTerrainForm( 64, 64, {} ) ) ) );
		terrain.UpdateVisibility( LookDown( 64.0f, 64.0f, 1000.0f, 1.0f ) );
		ASSERT_EQ( terrain.GetVisiblePatches().GetCount(), 64u * 64u );
		g_LevelTerrain = &terrain;
		g_PlayerManager.Kill();
		ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
		g_PlayerManager.SetLocalPlayerSlot( 0 );
		g_SightOffsetTable.Free();
		g_FogOfWar.SetSightSource( &sources );
		g_FogOfWar.SetLevelFog( Q_Color(), 0.3f ); // the defaults, whatever level an earlier test set up
		ASSERT_TRUE( g_FogOfWar.Init( g_SightOffsetTable ) );
	}
	void TearDown() override {
		g_FogOfWar.Free();
		g_FogOfWar.SetSightSource( nullptr );
		g_SightOffsetTable.Free();
		g_PlayerManager.Kill();
		g_LevelTerrain = nullptr;
		g_GameSetup.ResetSlots();
		g_GameOptions.gameType = 0;
	}
	void FullUpdate() {
		g_FogOfWar.MarkAllBuildingSightDirty();
		g_FogOfWar.MarkAllUnitSightDirty();
		g_FogOfWar.UpdateSight( 10 );
	}
	uint32_t Vertex( uint32_t i, uint32_t j ) const { return i + j * terrain.GetVerticesAcross(); }

	Q_Terrain	terrain;
	TestSources sources;
};

} // namespace

// A radius of 10 on cells of 2 reaches 5 bands: every vertex within 10 units, none beyond.
TEST_F( Fog, StampedDiscAndPointTest ) {
	FootprintObject &u = sources.AddUnit( 0, 41.0f, 40.0f, 10.0f );
	EXPECT_EQ( u.cellExtent, 5 );
	FullUpdate();
	for ( uint32_t j = 0; j < 65; j++ ) {
		for ( uint32_t i = 0; i < 65; i++ ) {
			const float	  dx = static_cast<float>( i ) * 2.0f - 41.0f;
			const float	  dy = static_cast<float>( j ) * 2.0f - 40.0f;
			const int32_t ci = static_cast<int32_t>( i ) - 21;
			const int32_t cj = static_cast<int32_t>( j ) - 20;
			const bool	  inside = dx * dx + dy * dy <= 100.0f && ci * ci + cj * cj <= 25;
			ASSERT_EQ( g_FogOfWar.IsVertexSet( 0, Vertex( i, j ) ), inside ) << i << "," << j;
		}
	}
	EXPECT_FALSE( g_FogOfWar.IsVertexSet( 1, Vertex( 21, 20 ) ) ) << "enemies do not share";
	EXPECT_TRUE( g_FogOfWar.IsExplored( Vertex( 21, 20 ) ) );
	EXPECT_TRUE( g_FogOfWar.IsPointVisible( 0, 41.5f, 40.5f ) );
	EXPECT_FALSE( g_FogOfWar.IsPointVisible( 0, 100.0f, 100.0f ) );
	// Any corner of a cell: vertex (25, 20) is the last set one along row 20.
	EXPECT_TRUE( g_FogOfWar.IsCellVisible( 0, 25, 20 ) );
	EXPECT_TRUE( g_FogOfWar.IsCellVisible( 0, 25, 19 ) );
	EXPECT_FALSE( g_FogOfWar.IsCellVisible( 0, 26, 20 ) );
}

// The map's far edge is outside; the last cell is limited so its corners stay on the grid.
TEST_F( Fog, EdgesAndMissingPlanes ) {
	sources.AddUnit( 0, 127.0f, 127.0f, 6.0f );
	FullUpdate();
	EXPECT_FALSE( g_FogOfWar.IsPointVisible( 0, 128.0f, 127.0f ) );
	EXPECT_TRUE( g_FogOfWar.IsPointVisible( 0, 127.99f, 127.99f ) );
	EXPECT_TRUE( g_FogOfWar.IsCellVisible( 0, 64, 64 ) ) << "limited to the last cell";
	EXPECT_FALSE( g_FogOfWar.IsPointVisible( 0, -0.5f, 3.0f ) );
	EXPECT_FALSE( g_FogOfWar.IsPointVisible( 7, 127.0f, 127.0f ) ) << "a slot without planes sees nothing";
	EXPECT_FALSE( g_FogOfWar.IsCellVisible( 8, 3, 3 ) );
}

// Fog on, keep line of sight, and both off; intensities are 1 with sight off.
TEST_F( Fog, Modes ) {
	FullUpdate();
	EXPECT_FALSE( g_FogOfWar.IsPointVisible( 0, 60.0f, 60.0f ) );
	g_FogOfWar.EnableFog( false );
	g_FogOfWar.SetKeepLineOfSight( true );
	EXPECT_FALSE( g_FogOfWar.IsPointVisible( 0, 60.0f, 60.0f ) );
	EXPECT_EQ( g_FogOfWar.GetDisplayBrightness( Vertex( 30, 30 ) ), 1.0f ) << "the terrain stays lit";
	g_FogOfWar.SetKeepLineOfSight( false );
	EXPECT_TRUE( g_FogOfWar.IsPointVisible( 0, 60.0f, 60.0f ) );
	EXPECT_TRUE( g_FogOfWar.IsPointVisible( 0, -50.0f, 500.0f ) );
	EXPECT_EQ( g_FogOfWar.GetTerrainFogIntensity( 60.0f, 60.0f ), 1.0f );
	EXPECT_EQ( g_FogOfWar.GetObjectFogIntensity( 60.0f, 60.0f ), 1.0f );
}

// A spectator with nothing selected sees everything; with a selection only what is shared with it.
TEST_F( Fog, SpectatorAndExposedPlayers ) {
	g_GameSetup.slots[2].team = FogOfWar::SPECTATOR_TEAM;
	sources.AddUnit( 0, 20.0f, 20.0f, 6.0f );
	FullUpdate();
	EXPECT_TRUE( g_FogOfWar.IsPointVisible( 2, 100.0f, 100.0f ) );
	sources.selected[2] = true;
	FullUpdate();
	EXPECT_FALSE( g_FogOfWar.IsPointVisible( 2, 100.0f, 100.0f ) );

	// Player 1 exposed: every other player gets a radius-3 disc around its units and buildings.
	sources.AddUnit( 1, 100.0f, 100.0f, 12.0f );
	sources.AddBuilding( 1, 60.0f, 100.0f, 12.0f );
	g_PlayerManager.GetPlayer( 1 )->defeatState = 2;
	FullUpdate();
	EXPECT_TRUE( g_FogOfWar.IsVertexSet( 0, Vertex( 50, 50 ) ) );
	EXPECT_TRUE( g_FogOfWar.IsVertexSet( 0, Vertex( 30, 51 ) ) );
	EXPECT_FALSE( g_FogOfWar.IsVertexSet( 0, Vertex( 52, 50 ) ) ) << "4 units away: beyond the small disc";
}

// Sharing is directional: never overrides an alliance, always gives sight without one.
TEST_F( Fog, DirectionalSharing ) {
	sources.AddUnit( 0, 20.0f, 20.0f, 6.0f );
	sources.AddUnit( 1, 100.0f, 100.0f, 6.0f );
	Player *p0 = g_PlayerManager.GetPlayer( 0 );
	Player *p1 = g_PlayerManager.GetPlayer( 1 );
	p0->SetAllianceOn( 1 );
	p1->SetAllianceOn( 0 );
	FullUpdate();
	EXPECT_TRUE( g_FogOfWar.IsPointVisible( 1, 20.0f, 20.0f ) );
	g_FogOfWar.ShareLOS( 0, 1, false );
	FullUpdate();
	EXPECT_FALSE( g_FogOfWar.IsPointVisible( 1, 20.0f, 20.0f ) );
	EXPECT_TRUE( g_FogOfWar.IsPointVisible( 0, 100.0f, 100.0f ) ) << "the other direction still shares";
	EXPECT_FALSE( g_FogOfWar.IsPointVisible( 2, 20.0f, 20.0f ) );
	g_FogOfWar.ShareLOS( 0, 2, true );
	FullUpdate();
	EXPECT_TRUE( g_FogOfWar.IsPointVisible( 2, 20.0f, 20.0f ) );
}

// Ten player updates over three active players; the cursor stops after the tenth.
TEST_F( Fog, RoundRobinAndCircles ) {
	const uint32_t before = g_FogOfWar.GetPlayerUpdates();
	g_FogOfWar.UpdateSight( 10 );
	EXPECT_EQ( g_FogOfWar.GetPlayerUpdates() - before, 10u );
	// Active 0, 1, 2, 9; Init left the cursor at 2: 2 9 0 1 2 9 0 1 2 9, then 0 1.
	EXPECT_EQ( g_FogOfWar.GetNextPlayer(), 10u );
	g_FogOfWar.UpdateSight( 2 );
	EXPECT_EQ( g_FogOfWar.GetNextPlayer(), 2u );

	ASSERT_TRUE( g_FogOfWar.AddRevealCircle( 1, 40.0f, 40.0f, 0 ) );
	ASSERT_TRUE( g_FogOfWar.AddRevealCircle( 1, 80.0f, 80.0f, 4 ) );
	FullUpdate();
	EXPECT_TRUE( g_FogOfWar.IsVertexSet( 1, Vertex( 20, 20 ) ) );
	EXPECT_FALSE( g_FogOfWar.IsVertexSet( 1, Vertex( 21, 20 ) ) ) << "radius 0 marks the centre only";
	EXPECT_TRUE( g_FogOfWar.IsVertexSet( 1, Vertex( 42, 40 ) ) );
	g_FogOfWar.RemoveRevealCircle( 1, 80.0f, 80.0f, 4 );
	g_FogOfWar.RemoveRevealCircle( 1, 80.0f, 80.0f, 4 );
	FullUpdate();
	EXPECT_FALSE( g_FogOfWar.IsVertexSet( 1, Vertex( 42, 40 ) ) );
	EXPECT_TRUE( g_FogOfWar.IsVertexSet( 1, Vertex( 20, 20 ) ) );
}

// The display: a vertex new to the display takes its value at once; then it fades by the rate's step.
TEST_F( Fog, DisplayFade ) {
	g_FogOfWar.SetAveraging( true, false );
	g_FogOfWar.SetFrameRate( 30.0f );
	g_FogOfWar.EnableFog( true ); // clears the last display values
	const uint32_t k = Vertex( 20, 20 );
	EXPECT_EQ( g_FogOfWar.GetLastDisplayValue( k ), 1 ) << "unseen: value 0 at once";
	sources.AddUnit( 0, 40.0f, 40.0f, 10.0f );
	FullUpdate();
	EXPECT_EQ( g_FogOfWar.AverageNeighbourhood( k, g_FogOfWar.GetSharedSightPlane( 0 ) ), 254 );
	EXPECT_EQ( g_FogOfWar.FadeDisplayValue( k, 0, 30 ), 32 ) << "d = 254 > rate: ( 254 / 30 ) x 4";
	g_FogOfWar.UpdateDisplay();
	EXPECT_EQ( g_FogOfWar.GetLastDisplayValue( k ), 33 );
	EXPECT_EQ( g_FogOfWar.FadeDisplayValue( k, 0, 254 ), 33 ) << "d = 222 below the rate: one step";
	EXPECT_EQ( g_FogOfWar.GetDisplayBrightness( Vertex( 0, 5 ) ), 1.0f ) << "border vertices are lit";
	EXPECT_NEAR( g_FogOfWar.GetDisplayBrightness( Vertex( 40, 40 ) ), 0.3f, 1e-6f );
	Q_Color shade;
	terrain.GetVertexSecondaryColor( 40, 40, shade );
	EXPECT_EQ( shade.value, Q_Color( 0.0f, 0.0f, 0.0f, 0.3f ).value ) << "the terrain draws the brightness as its secondary alpha";
	terrain.GetVertexSecondaryColor( 0, 5, shade );
	EXPECT_EQ( shade.GetAlphaByte(), 255u );
	g_FogOfWar.EnableFog( false );
	terrain.GetVertexSecondaryColor( 40, 40, shade );
	EXPECT_EQ( shade.value, Q_Color( 0.0f, 0.0f, 0.0f, 1.0f ).value ) << "fog off lights every vertex";
	g_FogOfWar.EnableFog( true );
	FullUpdate();
	g_FogOfWar.UpdateDisplay();
	g_FogOfWar.EnableShroud( true );
	g_FogOfWar.UpdateDisplay();
	EXPECT_NEAR( g_FogOfWar.GetDisplayBrightness( Vertex( 0, 5 ) ), 84.0f / 254.0f, 1e-6f ) << "shrouded border: the bare value, off-grid neighbours count as seen";
	terrain.GetVertexSecondaryColor( 0, 5, shade );
	EXPECT_EQ( shade.value, Q_Color( 0.0f, 0.0f, 0.0f, 84.0f / 254.0f ).value ) << "the shroud colour with the bare value";
	EXPECT_TRUE( g_FogOfWar.IsPointShrouded( 100.0f, 100.0f ) );
	EXPECT_FALSE( g_FogOfWar.IsPointShrouded( 40.0f, 40.0f ) );
}

// The display shades what is drawn: the vertices of the visible patches and those under the map objects in
// view of the second culler. The others keep their colour and come back with their value at once.
TEST_F( Fog, DisplayShadesOnlyTheDrawnPatchesAndObjectsInView ) {
	g_FogOfWar.SetAveraging( true, false );
	g_FogOfWar.SetFrameRate( 30.0f );
	g_FogOfWar.EnableFog( true );
	sources.AddUnit( 0, 20.0f, 20.0f, 10.0f );
	FullUpdate();
	terrain.UpdateVisibility( LookDown( 16.0f, 16.0f, 10.0f, 1.0f ) ); // about 10 cells around ( 8, 8 )
	const uint32_t inView = terrain.GetVisiblePatches().GetCount();
	ASSERT_GT( inView, 0u );
	ASSERT_LT( inView, 64u * 64u / 4u );
	Q_Color before;
	terrain.GetVertexSecondaryColor( 50, 50, before );
	g_FogOfWar.UpdateDisplay();
	EXPECT_EQ( g_FogOfWar.GetLastDisplayValue( Vertex( 10, 10 ) ), 33 ) << "seen, in view: the first fade step";
	EXPECT_NE( g_FogOfWar.GetLastDisplayValue( Vertex( 2, 2 ) ), 0 );
	EXPECT_EQ( g_FogOfWar.GetLastDisplayValue( Vertex( 50, 50 ) ), 0 ) << "out of view: not processed";
	Q_Color after;
	terrain.GetVertexSecondaryColor( 50, 50, after );
	EXPECT_EQ( after.value, before.value );

	TestObject tree;
	tree.Place( 1, OBJECT_KIND_MAP_OBJECT, 100.0f, 100.0f, 3.0f, 3.0f ); // cells 48..51
	Q_List<void> &objects = g_SecondaryObjectCuller.GetVisibleList( OBJECT_KIND_MAP_OBJECT );
	objects.Append( &tree );
	g_FogOfWar.UpdateDisplay();
	objects.RemoveAll();
	for ( uint32_t v : { 48u, 50u, 52u } ) {
		EXPECT_EQ( g_FogOfWar.GetLastDisplayValue( Vertex( v, v ) ), 1 ) << v << ": under the tree, unseen";
	}
	EXPECT_EQ( g_FogOfWar.GetLastDisplayValue( Vertex( 53, 53 ) ), 0 );
	EXPECT_EQ( g_FogOfWar.GetLastDisplayValue( Vertex( 47, 47 ) ), 0 );
	EXPECT_EQ( g_FogOfWar.GetLastDisplayValue( Vertex( 10, 10 ) ), 61 ) << "still in view: 32 + ( 222 / 30 ) x 4";
}

// The hash follows the sight planes and the lists, not the local slot.
TEST_F( Fog, HashFollowsSimulationOnly ) {
	sources.AddUnit( 0, 20.0f, 20.0f, 6.0f );
	FullUpdate();
	StateHash a;
	g_FogOfWar.AddToStateHash( a );
	g_PlayerManager.SetLocalPlayerSlot( 1 );
	g_FogOfWar.UpdateDisplay();
	StateHash b;
	g_FogOfWar.AddToStateHash( b );
	EXPECT_EQ( a.Get(), b.Get() );
	g_FogOfWar.EnableUnitLOS( ObjectHandle::Make( 3, OBJECT_KIND_UNIT ) );
	g_FogOfWar.EnableUnitLOS( ObjectHandle::Make( 3, OBJECT_KIND_UNIT ) );
	EXPECT_EQ( g_FogOfWar.GetGlobalUnitCount(), 1u );
	StateHash c;
	g_FogOfWar.AddToStateHash( c );
	EXPECT_NE( a.Get(), c.Get() );
	FullUpdate();
	EXPECT_EQ( g_FogOfWar.GetGlobalUnitCount(), 0u ) << "a handle that resolves to nothing is dropped";
}

// The shade a model drawn at a point takes as its light factor: full where the local player sees, the level's
// fog density where it does not, and (with the shroud) the bare fog value where nothing was ever seen; full
// everywhere with the fog off. Only the local player's sight counts.
TEST_F( Fog, ShadeAtAPointFollowsTheLocalPlayersSight ) {
	g_FogOfWar.SetAveraging( true, false );
	g_FogOfWar.SetLevelFog( Q_Color( 0.0f, 0.0f, 0.0f ), 0.4f );
	g_FogOfWar.EnableFog( true );
	sources.AddUnit( 0, 40.0f, 40.0f, 10.0f );
	sources.AddUnit( 1, 100.0f, 100.0f, 10.0f );
	FullUpdate();
	g_FogOfWar.UpdateDisplay();
	struct Case {
		float x, y, shade;
	};
	const Case fogged[] = { { 40.0f, 40.0f, 1.0f }, { 41.0f, 39.0f, 1.0f }, { 100.0f, 100.0f, 0.4f }, { 10.0f, 110.0f, 0.4f } };
	for ( const Case &c : fogged ) {
		EXPECT_FLOAT_EQ( g_FogOfWar.GetShadeAt( c.x, c.y ), c.shade ) << c.x << "," << c.y;
	}
	g_FogOfWar.EnableShroud( true );
	EXPECT_FLOAT_EQ( g_FogOfWar.GetShadeAt( 100.0f, 100.0f ), 0.0f ) << "never seen by the local player: black";
	EXPECT_FLOAT_EQ( g_FogOfWar.GetShadeAt( 40.0f, 40.0f ), 1.0f );
	g_FogOfWar.EnableShroud( false );
	g_FogOfWar.EnableFog( false );
	EXPECT_FLOAT_EQ( g_FogOfWar.GetShadeAt( 100.0f, 100.0f ), 1.0f ) << "nothing darkens without the fog";
}

namespace {

uint64_t FogHash() {
	StateHash hash;
	g_FogOfWar.AddToStateHash( hash );
	return hash.Get();
}

// The tail of a version 3 record with no reveal circles: ten empty counts.
constexpr size_t EMPTY_CIRCLES_BYTES = 40;

} // namespace

// The record and the continuation entry bring the fog back to the hash it was saved with, and both go on
// alike; written again, the record has the same bytes.
TEST_F( Fog, SavedRecordContinuesTheGame ) {
	RecordFiles files;
	auto		table = TableWith( {} );
	g_SavedClassVersions = table.get();
	sources.AddUnit( 0, 20.0f, 20.0f, 6.0f );
	sources.AddBuilding( 1, 90.0f, 90.0f, 8.0f );
	sources.AddUnit( 2, 60.0f, 30.0f, 5.0f );
	g_FogOfWar.ShareLOS( 1, 0, true );
	g_FogOfWar.ShareLOS( 2, 0, false );
	g_FogOfWar.EnableBuildingLOS( ObjectHandle::Make( 4, OBJECT_KIND_BUILDING ) );
	g_FogOfWar.AddPlayerUnitLOS( 3, ObjectHandle::Make( 7, OBJECT_KIND_UNIT ) );
	ASSERT_TRUE( g_FogOfWar.AddRevealCircle( 2, 30.0f, 50.0f, 3 ) );
	g_FogOfWar.UpdateSight( 3 );
	const std::vector<uint8_t> record = files.Save( []( Q_File &f ) { return g_FogOfWar.SaveState( f ); } );
	const std::vector<uint8_t> planes = files.Save( []( Q_File &f ) { return g_FogOfWar.SaveContinuation( f ); } );
	const uint64_t			   saved = FogHash();
	EXPECT_EQ( LoadU32( record, 23 ), ( 65u * 65u + 31u ) / 32u ) << "one bit per vertex word count";
	g_FogOfWar.UpdateSight( 5 );
	const uint64_t later = FogHash();

	g_FogOfWar.ResetForLoad();
	g_FogOfWar.EnableFog( false );
	ASSERT_TRUE( files.Load( record, []( Q_File &f ) { return g_FogOfWar.LoadState( f ); } ) );
	EXPECT_EQ( g_FogOfWar.GetShare( 1, 0 ), FogOfWar::SHARE_ALWAYS );
	EXPECT_EQ( g_FogOfWar.GetShare( 2, 0 ), FogOfWar::SHARE_NEVER );
	EXPECT_EQ( files.Save( []( Q_File &f ) { return g_FogOfWar.SaveState( f ); } ), record );
	// the level's set-up after the sections: a full sight update, which the continuation undoes (cursor too)
	g_FogOfWar.MarkAllBuildingSightDirty();
	g_FogOfWar.MarkAllUnitSightDirty();
	g_FogOfWar.UpdateSight( 10 );
	ASSERT_TRUE( files.Load( planes, []( Q_File &f ) { return g_FogOfWar.LoadContinuation( f ); } ) );
	EXPECT_EQ( FogHash(), saved );
	g_FogOfWar.UpdateSight( 5 );
	EXPECT_EQ( FogHash(), later );
	// version 1 ends before the cursor: the planes alone
	std::vector<uint8_t> first( planes.begin(), planes.end() - 4 );
	first[0] = 1;
	EXPECT_TRUE( files.Load( first, []( Q_File &f ) { return g_FogOfWar.LoadContinuation( f ); } ) );
	std::vector<uint8_t> badCursor = planes;
	badCursor[badCursor.size() - 4] = 11;
	EXPECT_FALSE( files.Load( badCursor, []( Q_File &f ) { return g_FogOfWar.LoadContinuation( f ); } ) ) << "a cursor past the slots";
	g_SavedClassVersions = nullptr;
}

// Older versions: 2 carries a skipped block after the share table, 1 also lacks the reveal circles; a share
// table of eight players keeps its 8 x 8 and leaves the rest cleared.
TEST_F( Fog, OlderRecordsAndPlayerCounts ) {
	RecordFiles files;
	g_FogOfWar.ShareLOS( 1, 0, true );
	g_FogOfWar.ShareLOS( 9, 1, false );
	auto current = TableWith( {} );
	g_SavedClassVersions = current.get();
	const std::vector<uint8_t> record = files.Save( []( Q_File &f ) { return g_FogOfWar.SaveState( f ); } );
	const size_t			   tableAt = 27 + 4 * ( ( 65u * 65u + 31u ) / 32u );
	const size_t			   listsAt = tableAt + 400;
	std::vector<uint8_t>	   two = record;
	const std::vector<uint8_t> skipped = { 2, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2 };
	two.insert( two.begin() + static_cast<std::ptrdiff_t>( listsAt ), skipped.begin(), skipped.end() );
	std::vector<uint8_t> one = two;
	one.resize( one.size() - EMPTY_CIRCLES_BYTES );
	struct Case {
		int32_t				  version;
		std::vector<uint8_t> *bytes;
	};
	for ( const Case &c : { Case{ 2, &two }, Case{ 1, &one }, Case{ 0, &one } } ) {
		auto table = TableWith( { { SAVED_FOG_OF_WAR, c.version } } );
		g_SavedClassVersions = table.get();
		uint64_t read = 0;
		ASSERT_TRUE( files.Load(
			*c.bytes, []( Q_File &f ) { return g_FogOfWar.LoadState( f ); }, &read ) )
			<< c.version;
		EXPECT_EQ( read, c.bytes->size() ) << c.version;
		EXPECT_EQ( g_FogOfWar.GetShare( 9, 1 ), FogOfWar::SHARE_NEVER ) << c.version;
	}

	g_SavedClassVersions = current.get();
	std::vector<uint8_t> eight( record.begin(), record.begin() + static_cast<std::ptrdiff_t>( tableAt ) );
	for ( int32_t a = 0; a < 8; a++ ) {
		for ( int32_t b = 0; b < 8; b++ ) {
			AppendU32( eight, LoadU32( record, tableAt + 4 * static_cast<size_t>( a * 10 + b ) ) );
		}
	}
	eight.insert( eight.end(), record.begin() + static_cast<std::ptrdiff_t>( listsAt ), record.end() );
	g_SavedArrayCounts.playerSlots = 8;
	ASSERT_TRUE( files.Load( eight, []( Q_File &f ) { return g_FogOfWar.LoadState( f ); } ) );
	g_SavedArrayCounts = SavedArrayCounts();
	EXPECT_EQ( g_FogOfWar.GetShare( 1, 0 ), FogOfWar::SHARE_ALWAYS );
	EXPECT_EQ( g_FogOfWar.GetShare( 9, 1 ), FogOfWar::SHARE_WHEN_ALLIED );
	g_SavedClassVersions = nullptr;
}

// A word count of another level, a share value outside 0 to 2, a list longer than the fog holds or than the
// bytes left, and a cut record fail, leaving the fog reset.
TEST_F( Fog, BadRecordsFail ) {
	RecordFiles files;
	auto		table = TableWith( {} );
	g_SavedClassVersions = table.get();
	g_FogOfWar.ShareLOS( 1, 0, true );
	const std::vector<uint8_t> good = files.Save( []( Q_File &f ) { return g_FogOfWar.SaveState( f ); } );
	const size_t			   tableAt = 27 + 4 * ( ( 65u * 65u + 31u ) / 32u );
	const size_t			   listsAt = tableAt + 400;
	struct Case {
		const char *what;
		size_t		at;
		uint32_t	value;
	};
	const Case cases[] = {
		{ "word count of a 64 x 64 plane", 23, 128 },
		{ "share value 3", tableAt + 4, 3 },
		{ "unit list of 257", listsAt, 257 },
		{ "building list beyond the bytes", listsAt + 4, 200 },
		{ "cursor past the slots", 3, 11 },
	};
	for ( const Case &c : cases ) {
		std::vector<uint8_t> bytes = good;
		std::memcpy( bytes.data() + c.at, &c.value, 4 );
		EXPECT_FALSE( files.Load( bytes, []( Q_File &f ) { return g_FogOfWar.LoadState( f ); } ) ) << c.what;
		EXPECT_EQ( g_FogOfWar.GetShare( 1, 0 ), FogOfWar::SHARE_WHEN_ALLIED ) << c.what;
	}
	std::vector<uint8_t> cut = good;
	cut.pop_back();
	EXPECT_FALSE( files.Load( cut, []( Q_File &f ) { return g_FogOfWar.LoadState( f ); } ) );
	EXPECT_TRUE( files.Load( good, []( Q_File &f ) { return g_FogOfWar.LoadState( f ); } ) );
	g_SavedClassVersions = nullptr;
}
