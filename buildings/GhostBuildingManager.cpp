/*
 * Keeps a fixed pool of ghost buildings, moving slots between a free list and a used list, and
 * feeds the visible ones to two draw passes. Update, driven by the simulation step, releases the
 * ghosts that have expired. BuildDrawLists copies the culler's visible ghosts into the draw and
 * flash lists and has to run before DrawGhosts and DrawFlashOverlay, which empty them. Picking
 * walks the culler's list directly, while the hint and fade calls search the used list by
 * position. Init ties the pool to the handle pools, a culler hook and the simulation step, and
 * Kill undoes those ties.
 */
#include "buildings/GhostBuildingManager.h"

#include <initializer_list>

#include "app/GameClock.h"
#include "app/ObjectHandlePools.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Ray.h"
#include "base/Q_Vector.h"
#include "buildings/GhostBuilding.h"
#include "buildings/VisualBuilding.h"
#include "world/Object.h"
#include "app/SimulationStep.h"
#include "world/ObjectVisibilityCuller.h"

GhostBuildingManager   g_GhostBuildingManager;
GhostBuildingResources g_GhostBuildingResources;

namespace {

constexpr float kSamePlace = 1e-8f;

// The camera point of the sort in progress.
Q_Vector s_Eye;

// The list stores void pointers taken as BaseObject, so the cast goes through that type first; a
// direct cast to GhostBuilding would skip any base pointer adjustment.
GhostBuilding *FromListed( void *listed ) {
	return static_cast<GhostBuilding *>( static_cast<BaseObject *>( listed ) );
}

// Culler hook for the ghost handle kind. Init files it under that kind alone, which is what makes
// the downcast valid.
void *MarkVisible( BaseObject *object ) {
	g_GhostBuildingManager.MarkInView( static_cast<GhostBuilding *>( object ) );
	return object;
}

// -1, 0 or 1 as a is nearer the camera point than b, as near or farther (horizontal distance).
int CompareCameraDistance( const GhostBuilding *a, const GhostBuilding *b ) {
	// Squared distances order the same way as real ones and need no square root; height is
	// ignored. With the eye at the origin, a at (3, 4) gives 25 and b at (6, 0) gives 36, so the
	// result is -1.
	const float ax = a->position.x - s_Eye.x, ay = a->position.y - s_Eye.y;
	const float bx = b->position.x - s_Eye.x, by = b->position.y - s_Eye.y;
	const float da = ax * ax + ay * ay, db = bx * bx + by * by;
	return da < db ? -1 : ( da > db ? 1 : 0 );
}

// Reads s_Eye through the compare function, so the camera point must be set before the call. The
// function is installed for this one sort and cleared afterwards.
void SortNearestFirst( Q_List<GhostBuilding> &list ) {
	list.SetCompareFunction( CompareCameraDistance );
	list.Sort( 1 );
	list.ClearCompareFunction();
}

// The ghosts' slot of the simulation step: lifetimes at the step's game time.
class GhostsStep : public SimulationStepClient {
public:
	void StepUpdate( uint32_t t, uint32_t ) override { g_GhostBuildingManager.Update( t ); }
};

GhostsStep s_GhostsStep;

// Visits the culler's visible ghosts until visit returns true. Released slots are passed over, so
// visit sees only ghosts in use.
template <typename Visit>
void ForEachInView( Visit visit ) {
	Q_List<void> &list = g_ObjectVisibilityCuller.GetVisibleList( GhostBuildingManager::CULLER_SLOT );
	for ( Q_List<void>::Node *n = list.GetHeadNode(); n != nullptr; n = n->next ) {
		GhostBuilding *g = FromListed( n->data );
		if ( !g->IsReleased() && visit( g ) ) {
			return;
		}
	}
}

} // namespace

/*
================
GhostBuildingManager::GhostBuildingManager
================
*/
GhostBuildingManager::GhostBuildingManager() : initialised( false ), ghosts( nullptr ), handlePool( nullptr ), flashMaterial( nullptr ) {}

GhostBuildingManager::~GhostBuildingManager() {
	Kill();
}

/*
================
GhostBuildingManager::Init
================
*/
bool GhostBuildingManager::Init() {
	// Makes a repeated Init start from nothing; otherwise the earlier array and handle pool would
	// leak.
	Kill();
	ghosts = new GhostBuilding[POOL_SIZE];
	handlePool = new ObjectHandlePoolOf<GhostBuilding>( ghosts, POOL_SIZE );
	// Each list is sized for the whole pool, since every ghost can be in use, drawn and flashing
	// at once.
	used.Init( POOL_SIZE, POOL_SIZE );
	freeList.Init( POOL_SIZE, POOL_SIZE );
	drawList.Init( POOL_SIZE, POOL_SIZE );
	flashList.Init( POOL_SIZE, POOL_SIZE );
	// The handle's slot equals the array index, which GetGhostAt and the in-view bits rely on.
	// Appending in ascending order makes slot 0 the first one handed out.
	for ( uint32_t i = 0; i < POOL_SIZE; i++ ) {
		ghosts[i].InitHandle( i, OBJECT_KIND_GHOST_BUILDING );
		freeList.Append( &ghosts[i] );
	}
	inView.Create( POOL_SIZE );
	g_ObjectHandlePools.UnregisterPool( OBJECT_KIND_GHOST_BUILDING );
	g_ObjectHandlePools.RegisterPool( OBJECT_KIND_GHOST_BUILDING, handlePool );
	g_CullerVisibleHooks[OBJECT_KIND_GHOST_BUILDING] = MarkVisible;
	CreateFlashMaterial();
	g_SimulationStep.Unregister( SIM_PLACEMENT_PREVIEWS );
	g_SimulationStep.Register( SIM_PLACEMENT_PREVIEWS, &s_GhostsStep );
	initialised = true;
	return true;
}

/*
================
GhostBuildingManager::CreateFlashMaterial
================
*/
void GhostBuildingManager::CreateFlashMaterial() {
	// The method can run again after Init, so the previous clone is destroyed before a new one is
	// made. Without a create callback the material stays null, and the overlay pass hands that
	// null to Draw.
	if ( flashMaterial != nullptr && g_GhostBuildingResources.destroyMaterial != nullptr ) {
		g_GhostBuildingResources.destroyMaterial( flashMaterial );
	}
	flashMaterial = nullptr;
	if ( g_GhostBuildingResources.createFlashMaterial != nullptr ) {
		flashMaterial = g_GhostBuildingResources.createFlashMaterial( SHARED_FLASH_MATERIAL, FLASH_ALPHA_OPERATION, FLASH_ALPHA_ARGUMENT );
	}
}

/*
================
GhostBuildingManager::Kill
================
*/
void GhostBuildingManager::Kill() {
	// The registrations are undone only while a pool exists, so a second Kill does not touch them.
	if ( ghosts != nullptr ) {
		// Ghosts are released before their array is deleted, because the release takes them out of
		// the culler and frees their handle, model and decal.
		while ( GhostBuilding *g = used.PopFront() ) {
			g->Release();
		}
		g_ObjectHandlePools.UnregisterPool( OBJECT_KIND_GHOST_BUILDING );
		g_SimulationStep.Unregister( SIM_PLACEMENT_PREVIEWS );
		// The hook is cleared only if it is still this one, so a hook installed by someone else
		// survives.
		if ( g_CullerVisibleHooks[OBJECT_KIND_GHOST_BUILDING] == MarkVisible ) {
			g_CullerVisibleHooks[OBJECT_KIND_GHOST_BUILDING] = nullptr;
		}
	}
	delete[] ghosts;
	delete handlePool;
	ghosts = nullptr;
	handlePool = nullptr;
	used.ClearNodes();
	freeList.ClearNodes();
	drawList.ClearNodes();
	flashList.ClearNodes();
	inView.Free();
	if ( flashMaterial != nullptr && g_GhostBuildingResources.destroyMaterial != nullptr ) {
		g_GhostBuildingResources.destroyMaterial( flashMaterial );
	}
	flashMaterial = nullptr;
	initialised = false;
}

/*
================
GhostBuildingManager::Reset
================
*/
void GhostBuildingManager::Reset() {
	if ( ghosts == nullptr ) {
		return;
	}
	// Release unlinks the ghost from the used list, so asking for the first entry again moves the
	// loop forward and ends it.
	while ( GhostBuilding *g = used.GetFirst() ) {
		Release( g );
	}
	// Rebuilds the free list in slot order, so that later ghosts get slots 0, 1, 2 and so on
	// whatever order the earlier releases left behind.
	freeList.RemoveAll();
	for ( uint32_t i = 0; i < POOL_SIZE; i++ ) {
		ghosts[i].InitHandle( i, OBJECT_KIND_GHOST_BUILDING );
		ghosts[i].Reset();
		freeList.Append( &ghosts[i] );
	}
	drawList.RemoveAll();
	flashList.RemoveAll();
	inView.ClearAll();
}

/*
================
GhostBuildingManager::Create
================
*/
GhostBuilding *GhostBuildingManager::Create( int32_t type, int32_t owner, const Q_Vector &position, const Q_Quaternion &orientation,
											 uint32_t hint ) {
	if ( ghosts == nullptr ) {
		return nullptr;
	}
	// Slots leave at the head and come back at the tail, so a slot just released is reused only
	// after the other free ones.
	GhostBuilding *g = freeList.RemoveHead();
	if ( g == nullptr ) {
		return nullptr;
	}
	g->Init( type, owner, position, orientation, hint );
	used.Append( g );
	return g;
}

/*
================
GhostBuildingManager::Release
================
*/
void GhostBuildingManager::Release( GhostBuilding *ghost ) {
	if ( ghost == nullptr || ghosts == nullptr ) {
		return;
	}
	// Only a ghost on the used list is released. A second call for the same ghost finds no node
	// and returns, which keeps a slot from entering the free list twice.
	Q_List<GhostBuilding>::Node *n = used.FindNode( ghost );
	if ( n == nullptr ) {
		return;
	}
	used.Remove( n );
	// A ghost released between BuildDrawLists and the draw passes would otherwise still be drawn
	// from an emptied slot.
	for ( Q_List<GhostBuilding> *l : { &drawList, &flashList } ) {
		if ( Q_List<GhostBuilding>::Node *d = l->FindNode( ghost ) ) {
			l->Remove( d );
		}
	}
	ghost->Release();
	freeList.Append( ghost );
}

// Returns the slot whether it is free or in use; slot 499 is the last valid one, and 500 gives
// null.
GhostBuilding *GhostBuildingManager::GetGhostAt( uint32_t slot ) const {
	return ghosts != nullptr && slot < POOL_SIZE ? &ghosts[slot] : nullptr;
}

/*
================
GhostBuildingManager::TakeSlot
================
*/
GhostBuilding *GhostBuildingManager::TakeSlot( uint32_t slot ) {
	// Takes one particular slot instead of the head of the free list, so that a ghost can return
	// under a known handle. The result is null when the slot is out of range or already in use,
	// and the caller still has to fill the ghost in.
	GhostBuilding				*g = GetGhostAt( slot );
	Q_List<GhostBuilding>::Node *n = g != nullptr ? freeList.FindNode( g ) : nullptr;
	if ( n == nullptr ) {
		return nullptr;
	}
	freeList.Remove( n );
	used.Append( g );
	return g;
}

/*
================
GhostBuildingManager::Update
================
*/
void GhostBuildingManager::Update( uint32_t now ) {
	for ( Q_List<GhostBuilding>::Node *n = used.GetHeadNode(); n != nullptr; ) {
		GhostBuilding *g = n->data;
		n = n->next; // a release unlinks g
		// The ghost only moves to its expired state; the manager then releases it, since the slot
		// also has to change lists.
		g->UpdateState( now );
		if ( g->GetState() == GhostBuilding::STATE_EXPIRED ) {
			Release( g );
		}
	}
}

void GhostBuildingManager::ClearInViewMarks() {
	if ( ghosts != nullptr ) {
		inView.ClearAll();
	}
}

// The bit index is the slot from the ghost's handle; a slot outside the pool is ignored rather
// than written past the array.
void GhostBuildingManager::MarkInView( const GhostBuilding *ghost ) {
	const uint32_t slot = ghost->GetHandle().GetSlot();
	if ( ghosts != nullptr && slot < POOL_SIZE ) {
		inView.SetBit( slot, true );
	}
}

bool GhostBuildingManager::IsMarkedInView( const GhostBuilding *ghost ) const {
	const uint32_t slot = ghost->GetHandle().GetSlot();
	return ghosts != nullptr && slot < POOL_SIZE && inView.GetBit( slot );
}

/*
================
GhostBuildingManager::UpdateVisuals
================
*/
void GhostBuildingManager::UpdateVisuals( uint32_t frameTime ) {
	for ( Q_List<GhostBuilding>::Node *n = used.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->UpdateVisuals( frameTime );
	}
}

/*
================
GhostBuildingManager::BuildDrawLists
================
*/
void GhostBuildingManager::BuildDrawLists() {
	if ( ghosts == nullptr ) {
		return;
	}
	drawList.RemoveAll();
	flashList.RemoveAll();
	// A flashing ghost goes on both lists, as it is drawn once normally and once with the overlay.
	// Returning false keeps the walk going to the end.
	ForEachInView( [this]( GhostBuilding *g ) {
		drawList.Append( g );
		if ( g->GetFlashCount() != 0 ) {
			flashList.Append( g );
		}
		return false;
	} );
	// Without a camera callback the lists are sorted by distance from the world origin.
	s_Eye.Set( 0.0f, 0.0f, 0.0f );
	if ( g_BuildingDrawServices.getCameraEye != nullptr ) {
		g_BuildingDrawServices.getCameraEye( s_Eye );
	}
	SortNearestFirst( drawList );
	SortNearestFirst( flashList );
}

/*
================
GhostBuildingManager::DrawGhosts
================
*/
void GhostBuildingManager::DrawGhosts( uint32_t frameTime ) {
	// Popping empties the list, so a second call draws nothing until BuildDrawLists has run again.
	while ( GhostBuilding *g = drawList.PopFront() ) {
		g->Draw( false, nullptr, frameTime );
	}
}

/*
================
GhostBuildingManager::DrawFlashOverlay
================
*/
void GhostBuildingManager::DrawFlashOverlay( uint32_t frameTime ) {
	// Works on its own list, so DrawGhosts emptying the draw list does not affect this pass.
	while ( GhostBuilding *g = flashList.PopFront() ) {
		g->Draw( true, flashMaterial, frameTime );
	}
}

/*
================
GhostBuildingManager::PickByRay
================
*/
GhostBuilding *GhostBuildingManager::PickByRay( const Q_Ray &ray ) const {
	GhostBuilding *hit = nullptr;
	if ( ghosts != nullptr ) {
		// The walk stops at the first hit in the culler's order; distances along the ray are not
		// compared.
		ForEachInView( [&]( GhostBuilding *g ) {
			if ( g->HitTest( ray ) ) {
				hit = g;
			}
			return hit != nullptr;
		} );
	}
	return hit;
}

/*
================
GhostBuildingManager::FindSiteHintAt
================
*/
GhostBuilding *GhostBuildingManager::FindSiteHintAt( const Object *object ) const {
	if ( object == nullptr ) {
		return nullptr;
	}
	for ( Q_List<GhostBuilding>::Node *n = used.GetHeadNode(); n != nullptr; n = n->next ) {
		// A hint value of 1 marks a site hint. The 2D test leaves height out, so a hint matches
		// the object even if the two differ in z.
		if ( n->data->GetHint() == 1 && n->data->position.IsNear2D( object->position, kSamePlace ) ) {
			return n->data;
		}
	}
	return nullptr;
}

/*
================
GhostBuildingManager::ReleaseSiteHints
================
*/
void GhostBuildingManager::ReleaseSiteHints() {
	for ( Q_List<GhostBuilding>::Node *n = used.GetHeadNode(); n != nullptr; ) {
		GhostBuilding *g = n->data;
		// The next node is read first because Release removes the current one from the list being
		// walked.
		n = n->next;
		if ( g->GetHint() == 1 ) {
			Release( g );
		}
	}
}

/*
================
GhostBuildingManager::ReleaseSiteHintsAt
================
*/
void GhostBuildingManager::ReleaseSiteHintsAt( const Object *object ) {
	if ( object == nullptr ) {
		return;
	}
	for ( Q_List<GhostBuilding>::Node *n = used.GetHeadNode(); n != nullptr; ) {
		GhostBuilding *g = n->data;
		n = n->next;
		// Unlike FindSiteHintAt, this goes on after a match, so several hints on one spot are all
		// released.
		if ( g->GetHint() == 1 && g->position.IsNear2D( object->position, kSamePlace ) ) {
			Release( g );
		}
	}
}

/*
================
GhostBuildingManager::BeginFadeAt
================
*/
void GhostBuildingManager::BeginFadeAt( int32_t type, int32_t owner, const Q_Vector &position ) {
	for ( Q_List<GhostBuilding>::Node *n = used.GetHeadNode(); n != nullptr; n = n->next ) {
		GhostBuilding *g = n->data;
		// Compares the full position, height included, unlike the hint searches. Every match
		// starts to fade, and none is released here, so the walk can step on normally.
		if ( g->GetType() == type && g->GetOwner() == owner && g->position.IsNear( position, kSamePlace ) ) {
			g->BeginFade( g_GameClock.GetGameTime() );
		}
	}
}
