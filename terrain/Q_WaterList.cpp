/*
 * Hands out water surfaces from a fixed pool through a free and an active list, and runs culling,
 * animation, drawing and hit tests over the active ones. Init must run before Take, since the
 * constructor leaves the free list empty, and Clear empties it again. The pooled surfaces point at
 * the one settings member, so new callbacks need no loop to reach them.
 */
#include "terrain/Q_WaterList.h"

#include "base/Q_Frustum.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_TextureManager.h"

Q_WaterList g_WaterList;

/*
================
Q_WaterList::Q_WaterList
================
*/
Q_WaterList::Q_WaterList() {
	for ( Q_Water &w : pool ) {
		w.SetSettings( &settings );
	}
}

Q_WaterList::~Q_WaterList() {
	// Runs while the pool and the lists still exist, as members are destroyed after this body.
	Clear();
}

bool Q_WaterList::Init( Q_WaterDepthCallback depth, Q_WaterWindCallback wind ) {
	// Empties both lists first; without it a second Init would append the same surfaces to the
	// free list again.
	Clear();
	for ( Q_Water &w : pool ) {
		freeList.Append( &w );
	}
	settings.depth = depth;
	settings.wind = wind;
	return true;
}

/*
================
Q_WaterList::Clear

Active surfaces are reset; both lists give up their node blocks.
================
*/
void Q_WaterList::Clear() {
	while ( Q_Water *w = active.PopFront() ) {
		w->Reset();
	}
	settings.depth = nullptr;
	settings.wind = nullptr;
	active.RemoveAll();
	freeList.RemoveAll();
	settings.ripples = true;
}

// Takes from the front while Release appends at the back, so a surface just released is reused
// last.
Q_WaterList::Node *Q_WaterList::Take() {
	Q_Water *w = freeList.GetHead();
	if ( w == nullptr ) {
		return nullptr;
	}
	freeList.PopFront();
	return active.Append( w );
}

void Q_WaterList::Release( Node *node ) {
	// Read first, because the surface can no longer be reached through the node once Remove has
	// run.
	Q_Water *w = Q_List<Q_Water>::GetNodeData( node );
	if ( w == nullptr ) {
		return;
	}
	w->Reset();
	active.Remove( node );
	freeList.Append( w );
}

void Q_WaterList::UpdateVisibility() {
	// With nothing active the rasterizer is not asked for a frustum.
	if ( active.IsEmpty() ) {
		return;
	}
	Q_Frustum frustum;
	Q_Rasterizer::GetViewFrustum( frustum );
	UpdateVisibility( frustum );
}

void Q_WaterList::UpdateVisibility( const Q_Frustum &frustum ) {
	for ( Node *n = active.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->CullVisible( frustum );
	}
}

void Q_WaterList::UpdateAll( uint32_t now ) {
	for ( Node *n = active.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->Update( now );
	}
}

void Q_WaterList::DrawAll() {
	for ( Node *n = active.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->Draw();
	}
}

// Stops at the first surface that reports a hit, which need not be the one nearest to the origin.
bool Q_WaterList::IntersectRay( const Q_Vector &origin, const Q_Vector &direction, Q_Vector &hit, Q_Plane *plane ) const {
	for ( Node *n = active.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data->IntersectRay( origin, direction, hit, plane ) ) {
			return true;
		}
	}
	return false;
}

bool Q_WaterList::IntersectSegment( const Q_Vector &start, const Q_Vector &end, Q_Vector &hit, Q_Plane *plane ) const {
	for ( Node *n = active.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data->IntersectSegment( start, end, hit, plane ) ) {
			return true;
		}
	}
	return false;
}

bool Q_WaterList::IntersectSphere( const Q_Vector &center, float radius, Q_Vector &hit, Q_Plane *plane ) const {
	for ( Node *n = active.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data->IntersectSphere( center, radius, hit, plane ) ) {
			return true;
		}
	}
	return false;
}

/*
================
Q_WaterList::SetRipplesEnabled

Nothing for the current value; a change zeroes every active surface's ripple planes.
================
*/
void Q_WaterList::SetRipplesEnabled( bool on ) {
	if ( on == settings.ripples ) {
		return;
	}
	settings.ripples = on;
	for ( Node *n = active.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->GetRipples().ClearPlanes();
	}
}

// Covers the whole pool, free surfaces too, so one taken later already has its source.
void Q_WaterList::SetTextureSource( const Q_TerrainTextureSource &source ) {
	for ( Q_Water &w : pool ) {
		w.SetTextureSource( source );
	}
}

namespace {

Q_TerrainTexture AcquireWaterTexture( int32_t index, void * ) {
	// The cast would turn -1 into 4294967295, so negative indices end here as no texture.
	return index < 0 ? nullptr : Q_TextureManager::GetTexture( static_cast<uint32_t>( index ) );
}

void ReleaseWaterTexture( Q_TerrainTexture texture, void * ) {
	Q_TextureManager::ReleaseTexture( static_cast<HQTEXTURE>( texture ) );
}

} // namespace

void Q_WaterUseDeviceResources( Q_WaterList &list ) {
	list.SetTextureSource( { &AcquireWaterTexture, &ReleaseWaterTexture, nullptr } );
}
