#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "base/Q_Frustum.h"
#include "base/Q_Matrix.h"
#include "render/device/Q_RasterizerState.h"
#include "terrain/Q_TerrainList.h"
#include "tests/terrain/TerrainFixture.h"

namespace {

// A flat W x H-cell terrain with one plain channel of the granularity (patch size) and square
// sub-quadtrees of the tile size; the channel's texels name the given textures in turn.
TerrainForm TreeForm( uint32_t across, uint32_t down, uint32_t tile, uint32_t granularity,
					  const std::vector<int32_t> &names = { -1 } ) {
	TerrainForm				  form = SmallTerrainForm( across, down, {} );
	TerrainTextureChannelForm channel;
	channel.across = channel.down = granularity;
	const uint32_t texels = TerrainCountUp( across, granularity ) * TerrainCountUp( down, granularity );
	for ( uint32_t i = 0; i < texels; i++ ) {
		channel.indices.push_back( names[i % names.size()] );
	}
	form.channels.push_back( channel );
	form.tileWidth = form.tileHeight = tile;
	return form;
}

// The form with one material whose single stage draws channel 0 through coordinate set 0.
TerrainForm WithMaterial( TerrainForm form ) {
	TerrainCoordinateSetForm set;
	set.coordinates.assign( 25 * 2, 0.0f );
	form.sets.push_back( set );
	TerrainMaterialSlotForm slot;
	slot.stageChannels = { 0 };
	slot.stageSets = { 0 };
	slot.material = TerrainMaterialHeader( 2.0f );
	form.materials.push_back( slot );
	return form;
}

// Textures are ( archive index + 1 ); no references are counted here.
Q_TerrainTexture Name( int32_t index, void * ) {
	return reinterpret_cast<Q_TerrainTexture>( static_cast<intptr_t>( index + 1 ) );
}
void Drop( Q_TerrainTexture, void * ) {}

bool Load( Q_Terrain &terrain, const TerrainForm &form ) {
	terrain.SetTextureSource( { &Name, &Drop, nullptr } );
	return LoadTerrainBytes( terrain, TerrainBytes( form ) );
}

// A frustum looking straight down at ( x, y ) from the height, half as wide as the half extent
// at the near distance 1.
const Q_Frustum &LookDown( float x, float y, float height, float half ) {
	static Q_Frustum frustum;
	const Q_Vector	 eye( x, y, height );
	const Q_Vector	 target( x, y, 0.0f );
	Q_Matrix		 view;
	Q_Rasterizer::BuildLookAtMatrix( view, eye, target, Q_Vector( 0.0f, 1.0f, 0.0f ) );
	frustum.BuildForView( view, eye, 1.0f, 10000.0f, half, half );
	return frustum;
}

uint32_t EmptyLeaves( const Q_TerrainQuadTree &tree ) {
	uint32_t n = 0;
	for ( uint32_t i = tree.GetNodeCount() - tree.GetLeafCount(); i < tree.GetNodeCount(); i++ ) {
		n += ( tree.GetNode( i ).flags & Q_TerrainTreeNode::FLAG_EMPTY ) ? 1u : 0u;
	}
	return n;
}

TEST( TerrainQuadTree, SubQuadTreeGridAndTreeCounts ) {
	struct Case {
		uint32_t across, down, tile, patch;
		uint32_t subAcross, subDown, leaves, nodes, lastWidth, emptyLeaves;
	};
	const Case cases[] = {
		{ 256, 256, 64, 16, 4, 4, 16, 20, 64, 0 },
		{ 96, 96, 64, 16, 2, 2, 4, 4, 32, 0 },
		{ 80, 48, 16, 8, 5, 3, 64, 84, 16, 64 - 15 },
	};
	for ( const Case &c : cases ) {
		Q_Terrain terrain;
		ASSERT_TRUE( Load( terrain, TreeForm( c.across, c.down, c.tile, c.patch ) ) ) << c.across;
		const Q_TerrainQuadTree &tree = terrain.GetQuadTree();
		EXPECT_EQ( tree.GetSubQuadTreesAcross(), c.subAcross ) << c.across;
		EXPECT_EQ( tree.GetSubQuadTreesDown(), c.subDown ) << c.across;
		EXPECT_EQ( tree.GetLeafCount(), c.leaves ) << c.across;
		EXPECT_EQ( tree.GetNodeCount(), c.nodes ) << c.across;
		EXPECT_EQ( tree.GetSubQuadTree( c.subAcross - 1 ).GetWidth(), c.lastWidth ) << c.across;
		EXPECT_EQ( EmptyLeaves( tree ), c.emptyLeaves ) << c.across;
		EXPECT_GT( tree.GetRootRadius(), 0.0f );
	}
}

TEST( TerrainQuadTree, LongNarrowTerrainIsRefusedBeforeItsSquareTreeIsMade ) {
	Q_Terrain terrain;
	// 1 x 2048 sub-quadtrees would need a tree of 4^11 leaves.
	EXPECT_FALSE( Load( terrain, TreeForm( 2, 4096, 2, 1 ) ) );
	EXPECT_EQ( terrain.GetQuadTree().GetNodeCount(), 0u );
	ASSERT_TRUE( Load( terrain, TreeForm( 2, 64, 2, 1 ) ) );
	EXPECT_EQ( terrain.GetQuadTree().GetLeafCount(), 1024u );
}

TEST( TerrainQuadTree, PatchesAreNumberedDepthFirst ) {
	Q_Terrain terrain;
	ASSERT_TRUE( Load( terrain, TreeForm( 32, 32, 32, 8 ) ) );
	const Q_TerrainSubQuadTree &sub = terrain.GetQuadTree().GetSubQuadTree( 0 );
	EXPECT_EQ( sub.GetPatchCount(), 16u );
	EXPECT_EQ( sub.GetNodeCount(), 20u );
	const uint32_t expected[5][2] = { { 0, 0 }, { 8, 0 }, { 0, 8 }, { 8, 8 }, { 16, 0 } };
	for ( uint32_t p = 0; p < 5; p++ ) {
		EXPECT_EQ( sub.GetPatch( p ).GetLocalX(), expected[p][0] ) << p;
		EXPECT_EQ( sub.GetPatch( p ).GetLocalY(), expected[p][1] ) << p;
		EXPECT_EQ( sub.FindPatch( expected[p][0] + 7, expected[p][1] + 7 ), static_cast<int32_t>( p ) ) << p;
	}
	EXPECT_EQ( sub.FindPatch( 32, 0 ), -1 );
	// The merged sphere holds the sub-quadtree's corners (cells of 2).
	for ( float x : { 0.0f, 64.0f } ) {
		for ( float y : { 0.0f, 64.0f } ) {
			EXPECT_LE( sub.GetCenter().Distance( Q_Vector( x, y, 0.0f ) ), sub.GetRadius() + 1.0e-3f );
		}
	}
}

TEST( TerrainQuadTree, TextureChangeInTheNarrowLastColumnRefreshesItsPatch ) {
	Q_Terrain terrain;
	ASSERT_TRUE( Load( terrain, WithMaterial( TreeForm( 96, 96, 64, 16, { 5 } ) ) ) );
	Q_TerrainSubQuadTree &last = terrain.GetQuadTree().GetSubQuadTree( 1 );
	ASSERT_EQ( last.GetWidth(), 32u );
	const int32_t p = last.FindPatch( 16, 0 );
	ASSERT_GE( p, 0 );
	EXPECT_EQ( last.GetPatch( p ).GetTexture( 0, 0 ), Name( 5, nullptr ) );
	EXPECT_TRUE( last.GetPatch( p ).IsMaterialComplete( 0 ) );
	terrain.SetChannelTexture( 0, 80, 3, 9 );
	EXPECT_EQ( last.GetPatch( p ).GetTexture( 0, 0 ), Name( 9, nullptr ) );
	// The terrain's last vertex column lies outside every patch: nothing to refresh.
	terrain.RefreshPatchAtVertex( 96, 0 );
	EXPECT_EQ( last.FindPatch( 32, 0 ), -1 );
}

TEST( TerrainQuadTree, WholeTerrainInViewTestsOnlyTheRoots ) {
	Q_Terrain terrain;
	ASSERT_TRUE( Load( terrain, TreeForm( 256, 256, 64, 16 ) ) );
	terrain.UpdateVisibility( LookDown( 128.0f, 128.0f, 1000.0f, 1.0f ) );
	EXPECT_EQ( terrain.GetQuadTree().GetSphereTestCount(), 4u );
	EXPECT_EQ( terrain.GetVisiblePatches().GetCount(), 256u );
	EXPECT_EQ( terrain.GetDrawNodes().GetCount(), 16u );
	uint32_t rect[4];
	terrain.GetVisibleCellRect( rect );
	EXPECT_EQ( rect[0], 0u );
	EXPECT_EQ( rect[1], 0u );
	EXPECT_EQ( rect[2], 256u );
	EXPECT_EQ( rect[3], 256u );
}

TEST( TerrainQuadTree, SubQuadTreesThatLeftTheViewDrawNothing ) {
	Q_Terrain terrain;
	ASSERT_TRUE( Load( terrain, TreeForm( 256, 256, 64, 16 ) ) );
	Q_TerrainQuadTree &tree = terrain.GetQuadTree();
	terrain.UpdateVisibility( LookDown( 128.0f, 128.0f, 1000.0f, 1.0f ) );
	// Now only a corner of the first sub-quadtree is in view.
	terrain.UpdateVisibility( LookDown( 8.0f, 8.0f, 100.0f, 0.02f ) );
	ASSERT_GT( terrain.GetVisiblePatches().GetCount(), 0u );
	ASSERT_LT( terrain.GetVisiblePatches().GetCount(), 256u );
	std::set<const Q_TerrainSubQuadTree *> drawn;
	for ( auto *n = terrain.GetDrawNodes().GetHeadNode(); n != nullptr; n = n->next ) {
		drawn.insert( n->data );
	}
	EXPECT_EQ( drawn.size(), 1u );
	uint32_t listed = 0;
	for ( uint32_t i = 0; i < tree.GetSubQuadTreeCount(); i++ ) {
		Q_TerrainSubQuadTree &sub = tree.GetSubQuadTree( i );
		listed += sub.GetVisiblePatches().GetCount();
		if ( drawn.count( &sub ) == 0 ) {
			EXPECT_TRUE( sub.GetVisiblePatches().IsEmpty() ) << i; // no patches left over from the last frame
		}
	}
	EXPECT_EQ( listed, terrain.GetVisiblePatches().GetCount() );
	uint32_t rect[4];
	terrain.GetVisibleCellRect( rect );
	EXPECT_EQ( rect[0], 0u );
	EXPECT_LE( rect[2], 64u );
	// Looking away from the terrain empties everything.
	terrain.UpdateVisibility( LookDown( -5000.0f, -5000.0f, 10.0f, 0.01f ) );
	EXPECT_TRUE( terrain.GetVisiblePatches().IsEmpty() );
	EXPECT_TRUE( terrain.GetDrawNodes().IsEmpty() );
	for ( uint32_t i = 0; i < tree.GetSubQuadTreeCount(); i++ ) {
		EXPECT_TRUE( tree.GetSubQuadTree( i ).GetVisiblePatches().IsEmpty() ) << i;
	}
}

TEST( TerrainQuadTree, VisibleListsComeSortedByTexture ) {
	Q_Terrain terrain;
	ASSERT_TRUE( Load( terrain, WithMaterial( TreeForm( 64, 64, 32, 4, { 7, 2, 9, 2, 4, 7, 1 } ) ) ) );
	terrain.UpdateVisibility( LookDown( 32.0f, 32.0f, 1000.0f, 1.0f ) );
	ASSERT_EQ( terrain.GetDrawNodes().GetCount(), 4u );
	for ( auto *n = terrain.GetDrawNodes().GetHeadNode(); n != nullptr; n = n->next ) {
		Q_List<Q_TerrainPatch> &list = n->data->GetVisiblePatches();
		EXPECT_EQ( list.GetCount(), 64u );
		uintptr_t previous = 0;
		for ( auto *p = list.GetHeadNode(); p != nullptr; p = p->next ) {
			const uintptr_t t = reinterpret_cast<uintptr_t>( p->data->GetTexture( 0, 0 ) );
			EXPECT_GE( t, previous );
			previous = t;
		}
	}
}

// Patch lists sort by the patches' texture comparisons, relinking nodes: a run of 9 by insertion alone
// (equal textures keep their order, a list in order is left as it is), a run of 10 partitioned once
// around the median of its first, second and last patch and finished by insertion.
TEST( TerrainQuadTree, PatchListsGroupEqualTexturesByInsertionOrOnePartition ) {
	Q_Terrain terrain;
	// 16 patches of 4 cells naming textures 1, 2 and 3 in turn.
	ASSERT_TRUE( Load( terrain, WithMaterial( TreeForm( 16, 16, 16, 4, { 0, 1, 2 } ) ) ) );
	Q_TerrainSubQuadTree &sub = terrain.GetQuadTree().GetSubQuadTree( 0 );
	ASSERT_EQ( sub.GetPatchCount(), 16u );
	std::vector<Q_TerrainPatch *> byTexture[4];
	for ( uint32_t p = 0; p < sub.GetPatchCount(); p++ ) {
		const uintptr_t t = reinterpret_cast<uintptr_t>( sub.GetPatch( p ).GetTexture( 0, 0 ) );
		ASSERT_TRUE( t >= 1 && t <= 3 );
		byTexture[t].push_back( &sub.GetPatch( p ) );
	}
	struct Case {
		const char			 *name;
		std::vector<uint32_t> textures;
		int					  ascending;
		std::vector<int>	  order; // input positions in sorted order
	};
	const Case cases[] = {
		{ "nine interleaved", { 3, 1, 3, 1, 3, 1, 3, 1, 3 }, 1, { 1, 3, 5, 7, 0, 2, 4, 6, 8 } },
		{ "nine in order", { 1, 1, 2, 2, 2, 3, 3, 3, 3 }, 1, { 0, 1, 2, 3, 4, 5, 6, 7, 8 } },
		{ "nine descending", { 1, 2, 3, 1, 2, 3, 1, 2, 3 }, 0, { 2, 5, 8, 1, 4, 7, 0, 3, 6 } },
		{ "ten interleaved", { 3, 1, 3, 1, 3, 1, 3, 1, 3, 1 }, 1, { 1, 7, 5, 3, 9, 2, 6, 8, 4, 0 } },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		Q_List<Q_TerrainPatch>						list;
		std::vector<Q_TerrainPatch *>				input;
		std::vector<Q_List<Q_TerrainPatch>::Node *> nodes;
		size_t										taken[4] = {};
		for ( uint32_t t : c.textures ) {
			ASSERT_LT( taken[t], byTexture[t].size() );
			input.push_back( byTexture[t][taken[t]++] );
			nodes.push_back( list.Append( input.back() ) );
		}
		list.Sort( c.ascending );
		std::vector<int> order;
		for ( auto *n = list.GetHeadNode(); n != nullptr; n = n->next ) {
			const auto at = std::find( input.begin(), input.end(), n->data );
			ASSERT_NE( at, input.end() );
			order.push_back( static_cast<int>( at - input.begin() ) );
			// Nodes are relinked, never refilled.
			EXPECT_EQ( n, nodes[order.back()] );
		}
		EXPECT_EQ( order, c.order );
		EXPECT_EQ( list.GetTailNode(), nodes[c.order.back()] );
	}
}

TEST( TerrainQuadTree, FreeDropsTheTreeAndTheLists ) {
	Q_Terrain terrain;
	ASSERT_TRUE( Load( terrain, TreeForm( 64, 64, 32, 8 ) ) );
	terrain.UpdateVisibility( LookDown( 32.0f, 32.0f, 1000.0f, 1.0f ) );
	ASSERT_FALSE( terrain.GetVisiblePatches().IsEmpty() );
	terrain.Free();
	EXPECT_EQ( terrain.GetQuadTree().GetSubQuadTreeCount(), 0u );
	EXPECT_TRUE( terrain.GetVisiblePatches().IsEmpty() );
	EXPECT_TRUE( terrain.GetDrawNodes().IsEmpty() );
	terrain.UpdateVisibility( LookDown( 32.0f, 32.0f, 1000.0f, 1.0f ) ); // nothing to cull
	EXPECT_TRUE( terrain.GetVisiblePatches().IsEmpty() );
}

} // namespace

namespace {

TEST( TerrainList, OneTerrainIsTakenReleasedAndFreed ) {
	Q_TerrainList list;
	EXPECT_EQ( list.Take(), nullptr ); // before Init the pool is empty
	ASSERT_TRUE( list.Init( nullptr ) );
	Q_TerrainList::Node *node = list.Take();
	ASSERT_NE( node, nullptr );
	EXPECT_EQ( list.Take(), nullptr ); // a second terrain
	Q_Terrain &terrain = *node->data;
	ASSERT_TRUE( Load( terrain, TreeForm( 64, 64, 32, 8 ) ) );
	list.Release( nullptr );
	list.Release( node );
	EXPECT_EQ( terrain.GetCellsAcross(), 0u ); // freed on release
	EXPECT_EQ( terrain.GetQuadTree().GetSubQuadTreeCount(), 0u );
	node = list.Take();
	ASSERT_NE( node, nullptr );
	EXPECT_EQ( node->data, &terrain );
	ASSERT_TRUE( Load( *node->data, TreeForm( 64, 64, 32, 8 ) ) );
	list.DrawAll(); // headless: nothing to draw, nothing fails
	list.Clear();
	EXPECT_EQ( terrain.GetCellsAcross(), 0u );
	EXPECT_EQ( list.Take(), nullptr );
	ASSERT_TRUE( list.Init( nullptr ) );
	EXPECT_NE( list.Take(), nullptr ); // Clear and Init give the one terrain back
}

} // namespace
