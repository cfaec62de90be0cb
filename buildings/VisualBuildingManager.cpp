/*
 * Keeps a fixed pool of building images and draws those in view. An image moves between the free
 * and used lists: CreateForBuilding or ClaimSlot takes it out of the free list, and Release puts
 * it back at the end. The culler's hook sets a bit per image in view, while Update, picking and
 * drawing walk the culler's own visible list. DrawOpaque sorts that list into the opaque array and
 * the flash and translucent lists, so it has to run before DrawFlashing and DrawTranslucent, which
 * empty those lists as they draw. Materials, models and drawing calls are reached through function
 * pointers that are tested for null before use.
 */
#include "buildings/VisualBuildingManager.h"

#include <cmath>

#include "app/ObjectHandlePools.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Ray.h"
#include "base/Q_Vector.h"
#include "buildings/Building.h"
#include "buildings/BuildingServices.h"
#include "buildings/VisualBuilding.h"
#include "world/VisualModel.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"

VisualBuildingManager	g_VisualBuildingManager;
// A global without an initialiser starts zeroed, so each entry is null until a drawing layer fills
// it; this is why the calls below test the entry first.
VisualBuildingResources g_VisualBuildingResources;

namespace {

// The stored pointer is taken as a BaseObject before the downcast, which lets the compiler apply
// any offset between the two types; a direct cast from void to VisualBuilding would skip that.
VisualBuilding *FromListed( void *listed ) {
	return static_cast<VisualBuilding *>( static_cast<BaseObject *>( listed ) );
}

// Installed by Init as the culler's visible hook for this object kind. It must hand the object
// back as its return value, besides setting the image's in-view bit.
void *MarkVisible( BaseObject *object ) {
	g_VisualBuildingManager.MarkInView( static_cast<VisualBuilding *>( object ) );
	return object;
}

// Shared walk of the culler's visible list for updating, drawing and picking. The visitor cannot
// end the walk early; one that wants a single result has to ignore the later images itself.
template <typename Visit>
void ForEachInView( Visit visit ) {
	Q_List<void> &list = g_ObjectVisibilityCuller.GetVisibleList( VisualBuildingManager::CULLER_SLOT );
	for ( Q_List<void>::Node *n = list.GetHeadNode(); n != nullptr; ) {
		VisualBuilding *v = FromListed( n->data );
		// The next node is read before the visit, so a visitor may remove the current node without
		// breaking the walk.
		n = n->next;
		// An image can be released while the culler's list still names it, so released ones are
		// passed over.
		if ( !v->IsReleased() ) {
			visit( v );
		}
	}
}

// Takes the pointer by reference and leaves it null, so destroying twice does nothing the second
// time.
void DestroyMaterial( Q_Material *&m ) {
	if ( m != nullptr && g_VisualBuildingResources.destroyMaterial != nullptr ) {
		g_VisualBuildingResources.destroyMaterial( m );
	}
	m = nullptr;
}

void ReleaseModels() {
	if ( g_VisualBuildingResources.releaseModels != nullptr ) {
		g_VisualBuildingResources.releaseModels();
	}
}

} // namespace

/*
================
VisualBuildingManager::VisualBuildingManager
================
*/
VisualBuildingManager::VisualBuildingManager()
	: decalMaterial( nullptr ), buildRadiusMaterial( nullptr ), flashMaterial( nullptr ), pool( nullptr ),
	  handlePool( nullptr ), opaqueDraw{}, opaqueKeys{}, opaqueCount( 0 ), showBuildRadius( false ), frameTime( 0 ) {}

// The images are not torn down at exit: their decals, models and materials go back to managers that may be gone
// by then; shutdown's Kill releases them while those live.
VisualBuildingManager::~VisualBuildingManager() = default;

/*
================
VisualBuildingManager::Init
================
*/
bool VisualBuildingManager::Init() {
	// Starting from Kill makes a repeated Init start over with an empty manager instead of leaking
	// the old pool. It also leaves flashMaterial null, and Init does not make that one:
	// CreateFlashMaterial has to be called separately.
	Kill();
	pool = new VisualBuilding[POOL_SIZE];
	handlePool = new ObjectHandlePoolOf<VisualBuilding>( pool, POOL_SIZE );
	used.Init( POOL_SIZE, POOL_SIZE );
	freeList.Init( POOL_SIZE, POOL_SIZE );
	translucentList.Init( POOL_SIZE, POOL_SIZE );
	flashList.Init( 64, 64 );
	for ( uint32_t i = 0; i < POOL_SIZE; i++ ) {
		// The handle's slot equals the array index. GetBySlot, the in-view bits and the proximity
		// index all rely on that match. Appending in index order makes the first images handed out
		// slots 0, 1, 2 and so on.
		pool[i].InitHandle( i, OBJECT_KIND_VISUAL_BUILDING );
		freeList.Append( &pool[i] );
	}
	inView.Create( POOL_SIZE );
	g_ObjectHandlePools.UnregisterPool( OBJECT_KIND_VISUAL_BUILDING );
	g_ObjectHandlePools.RegisterPool( OBJECT_KIND_VISUAL_BUILDING, handlePool );
	g_CullerVisibleHooks[OBJECT_KIND_VISUAL_BUILDING] = MarkVisible;
	CreateDecalMaterial();
	CreateBuildRadiusMaterial();
	return true;
}

/*
================
VisualBuildingManager::Kill
================
*/
void VisualBuildingManager::Kill() {
	// With no pool there are no images, registration or hook to undo, so only the plain clean-up
	// below runs; that part copes with null pointers and empty lists.
	if ( pool != nullptr ) {
		// Images are released while the pool still exists, and popping from the front lets the
		// loop end when the list is empty.
		while ( VisualBuilding *v = used.PopFront() ) {
			v->Release();
		}
		// The handle pool is unregistered before it is deleted, so the registry is not left with a
		// dangling pointer.
		g_ObjectHandlePools.UnregisterPool( OBJECT_KIND_VISUAL_BUILDING );
		// The hook is cleared only if it is still this manager's own, so a function installed by
		// someone else stays in place.
		if ( g_CullerVisibleHooks[OBJECT_KIND_VISUAL_BUILDING] == MarkVisible ) {
			g_CullerVisibleHooks[OBJECT_KIND_VISUAL_BUILDING] = nullptr;
		}
		ReleaseModels();
	}
	delete[] pool;
	delete handlePool;
	pool = nullptr;
	handlePool = nullptr;
	used.ClearNodes();
	freeList.ClearNodes();
	flashList.ClearNodes();
	translucentList.ClearNodes();
	inView.Free();
	opaqueCount = 0;
	DestroyMaterial( decalMaterial );
	DestroyMaterial( buildRadiusMaterial );
	DestroyMaterial( flashMaterial );
	showBuildRadius = false;
}

/*
================
VisualBuildingManager::Reset
================
*/
void VisualBuildingManager::Reset() {
	if ( pool == nullptr ) {
		return;
	}
	// The pool itself is kept. Of the materials only the decal one is destroyed here, so
	// GetDecalMaterial returns null until CreateDecalMaterial runs again.
	PrepareForLoad();
	DestroyMaterial( decalMaterial );
	ReleaseModels();
}

/*
================
VisualBuildingManager::CreateDecalMaterial
================
*/
void VisualBuildingManager::CreateDecalMaterial() {
	// The old material goes first, so the call can be repeated without a leak; without a create
	// service the member stays null.
	DestroyMaterial( decalMaterial );
	if ( g_VisualBuildingResources.createDecalMaterial != nullptr ) {
		decalMaterial = g_VisualBuildingResources.createDecalMaterial();
	}
}

void VisualBuildingManager::CreateBuildRadiusMaterial() {
	DestroyMaterial( buildRadiusMaterial );
	if ( g_VisualBuildingResources.copySharedMaterial != nullptr ) {
		// The manager holds its own copy, which is why DestroyMaterial may destroy it without
		// touching the shared material.
		buildRadiusMaterial = g_VisualBuildingResources.copySharedMaterial( SHARED_BUILD_RADIUS_MATERIAL );
	}
}

/*
================
VisualBuildingManager::CreateFlashMaterial
================
*/
void VisualBuildingManager::CreateFlashMaterial() {
	DestroyMaterial( flashMaterial );
	if ( g_VisualBuildingResources.copySharedMaterial != nullptr ) {
		flashMaterial = g_VisualBuildingResources.copySharedMaterial( SHARED_FLASH_MATERIAL );
	}
}

/*
================
VisualBuildingManager::InitGatherModels
================
*/
void VisualBuildingManager::InitGatherModels( uint32_t gameTime ) {
	if ( g_VisualBuildingResources.loadGatherFlags != nullptr ) {
		g_VisualBuildingResources.loadGatherFlags( gameTime );
	}
}

/*
================
VisualBuildingManager::InitSelectionMarkers
================
*/
void VisualBuildingManager::InitSelectionMarkers( uint32_t gameTime ) {
	if ( g_VisualBuildingResources.loadSelectionMarkers != nullptr ) {
		g_VisualBuildingResources.loadSelectionMarkers( gameTime );
	}
}

/*
================
VisualBuildingManager::CreateForBuilding
================
*/
VisualBuilding *VisualBuildingManager::CreateForBuilding( Building *building ) {
	if ( pool == nullptr ) {
		return nullptr;
	}
	// Images are taken from the head and returned to the tail, so the slot that has been free
	// longest is reused first. If slots 0 and 1 are taken and 0 is released, the next image is
	// slot 2, not 0.
	VisualBuilding *v = freeList.RemoveHead();
	if ( v == nullptr ) {
		return nullptr;
	}
	v->Init( building, frameTime );
	used.Append( v );
	return v;
}

/*
================
VisualBuildingManager::Release
================
*/
void VisualBuildingManager::Release( VisualBuilding *image ) {
	if ( image == nullptr || pool == nullptr ) {
		return;
	}
	// Membership of the used list is the test for a valid release. A second release of the same
	// image finds no node and returns, so an image cannot enter the free list twice and be given
	// to two buildings.
	Q_List<VisualBuilding>::Node *n = used.FindNode( image );
	if ( n == nullptr ) {
		return;
	}
	used.Remove( n );
	// The index entry is taken out while the image is still intact; otherwise the index would go
	// on finding a slot that may soon belong to another building.
	if ( image->HasProximityEntry() ) {
		g_VisualBuildingProximityIndex.Remove( image );
	}
	image->Release();
	freeList.Append( image );
}

/*
================
VisualBuildingManager::SetTransform
================
*/
void VisualBuildingManager::SetTransform( VisualBuilding *image, const Q_Vector &position, const Q_Quaternion &orientation ) {
	if ( image == nullptr ) {
		return;
	}
	image->SetOrientation( orientation );
	image->SetPosition( position );
}

/*
================
VisualBuildingManager::Morph
================
*/
void VisualBuildingManager::Morph( VisualBuilding *image, int32_t type, int32_t owner ) {
	if ( image != nullptr ) {
		image->Morph( type, owner, frameTime );
	}
}

/*
================
VisualBuildingManager::StaysRemembered

An image the local player sees goes at once; a hidden one stays, seen (remembered) or not (orphan).
================
*/
bool VisualBuildingManager::StaysRemembered( const VisualBuilding *image ) const {
	return image != nullptr && !image->IsVisibleToLocalPlayer();
}

/*
================
VisualBuildingManager::DetachBuilding
================
*/
void VisualBuildingManager::DetachBuilding( VisualBuilding *image ) {
	if ( image == nullptr ) {
		return;
	}
	image->DetachBuilding();
	// Only a seen image is filed, since an unseen one is nothing the player could remember. The
	// entry test prevents a second insertion when the call is repeated, and Release relies on the
	// same test to remove the entry.
	if ( image->IsSeen() && !image->HasProximityEntry() && g_VisualBuildingProximityIndex.IsInitialised() ) {
		g_VisualBuildingProximityIndex.Insert( image, image->GetHandle().GetSlot() );
	}
}

/*
================
VisualBuildingManager::GetBySlot
================
*/
VisualBuilding *VisualBuildingManager::GetBySlot( uint32_t slot ) const {
	// Free slots are returned as well, so a result that is not null does not mean the image is in
	// use.
	return pool != nullptr && slot < POOL_SIZE ? &pool[slot] : nullptr;
}

/*
================
VisualBuildingManager::ClaimSlot
================
*/
VisualBuilding *VisualBuildingManager::ClaimSlot( uint32_t slot ) {
	VisualBuilding *v = GetBySlot( slot );
	if ( v == nullptr ) {
		return nullptr;
	}
	// Being in the free list is what makes a slot claimable. Unlike CreateForBuilding, this does
	// not call Init on the image, so the caller has to fill in its state.
	Q_List<VisualBuilding>::Node *n = freeList.FindNode( v );
	if ( n == nullptr ) {
		return nullptr;
	}
	freeList.Remove( n );
	used.Append( v );
	return v;
}

/*
================
VisualBuildingManager::ClearInView
================
*/
void VisualBuildingManager::ClearInView() {
	if ( pool != nullptr ) {
		inView.ClearAll();
	}
}

void VisualBuildingManager::MarkInView( const VisualBuilding *image ) {
	// The bit is indexed by handle slot, and the range test keeps a bad slot from writing outside
	// the POOL_SIZE bits.
	const uint32_t slot = image->GetHandle().GetSlot();
	if ( pool != nullptr && slot < POOL_SIZE ) {
		inView.SetBit( slot, true );
	}
}

bool VisualBuildingManager::IsInView( const VisualBuilding *image ) const {
	const uint32_t slot = image->GetHandle().GetSlot();
	return pool != nullptr && slot < POOL_SIZE && inView.GetBit( slot );
}

/*
================
VisualBuildingManager::Update
================
*/
void VisualBuildingManager::Update( uint32_t t ) {
	// Stored even without a pool, because later calls such as CreateForBuilding, Morph and
	// SetModelDetail use it as the current time. Images out of view get no Update from here.
	frameTime = t;
	if ( pool == nullptr ) {
		return;
	}
	ForEachInView( [t]( VisualBuilding *v ) { v->Update( t ); } );
}

/*
================
VisualBuildingManager::ShellSort

The walk down from i does not stop at the first pair in order.
================
*/
void VisualBuildingManager::ShellSort( VisualBuilding **items, float *keys, uint32_t n ) {
	// The gap halves down to 1 and then becomes 0, which ends the loop; with n of 0 or 1 it starts
	// at 0 and nothing is touched. For n = 5 the gaps are 2 and 1.
	for ( uint32_t g = n / 2; g >= 1; g /= 2 ) {
		for ( uint32_t i = g; i < n; i++ ) {
			// The index is signed because it steps below zero to end the walk; an unsigned one
			// would wrap round and read outside the arrays.
			for ( int32_t j = static_cast<int32_t>( i - g ); j >= 0; j -= static_cast<int32_t>( g ) ) {
				// Written as "not less", so equal keys swap as well and the sort is not stable:
				// three items A, B, C with the same key come out as C, B, A. Changing the test to
				// a plain "greater" would change the draw order of images at equal distance.
				if ( !( keys[j] < keys[j + g] ) ) {
					VisualBuilding *v = items[j];
					items[j] = items[j + g];
					items[j + g] = v;
					const float k = keys[j];
					keys[j] = keys[j + g];
					keys[j + g] = k;
				}
			}
		}
	}
}

/*
================
VisualBuildingManager::DrawOpaque
================
*/
void VisualBuildingManager::DrawOpaque() {
	opaqueCount = 0;
	if ( pool == nullptr ) {
		return;
	}
	ForEachInView( [this]( VisualBuilding *v ) {
		// A flashing image skips the opaque array and goes into two lists: DrawFlashing draws it
		// with the flash material, then DrawTranslucent draws it again in the translucent pass.
		if ( v->GetFlashCount() != 0 ) {
			flashList.Append( v );
			translucentList.Append( v );
		} else if ( v->NeedsTranslucentPass() ) {
			translucentList.Append( v );
		} else if ( opaqueCount < POOL_SIZE ) {
			opaqueDraw[opaqueCount++] = v;
		}
	} );
	// Without a camera service distances are measured from the world origin.
	Q_Vector eye( 0.0f, 0.0f, 0.0f );
	if ( g_BuildingDrawServices.getCameraEye != nullptr ) {
		g_BuildingDrawServices.getCameraEye( eye );
	}
	for ( uint32_t i = 0; i < opaqueCount; i++ ) {
		const Q_Vector &p = opaqueDraw[i]->position;
		const float		dx = p.x - eye.x, dy = p.y - eye.y, dz = p.z - eye.z;
		// The squared distance sorts the same as the true one and saves a square root: an offset
		// of (3, 4, 0) gives 25. The keys share their index with opaqueDraw, so ShellSort swaps
		// both arrays together.
		opaqueKeys[i] = dx * dx + dy * dy + dz * dz;
	}
	ShellSort( opaqueDraw, opaqueKeys, opaqueCount );
	for ( uint32_t i = 0; i < opaqueCount; i++ ) {
		opaqueDraw[i]->Draw( false, nullptr );
	}
}

/*
================
VisualBuildingManager::DrawMarkerPair
================
*/
void VisualBuildingManager::DrawMarkerPair( Building *building, int32_t index ) {
	if ( g_BuildingDrawServices.drawMarker == nullptr ) {
		return;
	}
	const Player *p = g_PlayerManager.GetPlayer( building->GetOwner() );
	// A building whose owner has no player gets white markers.
	const Q_Color tint = p != nullptr ? p->color : Q_Color( 1.0f, 1.0f, 1.0f, 1.0f );
	Q_OrientedBox box;
	float		  f = 0.0f;
	if ( building->GetAttachmentPointTransform( Building::POINT_FOOTPRINT, 0, box ) ) {
		// The larger extent is used both ways, so the markers form a square: extents of 3 and 5
		// give f = 5 and corners from (-5, -5) to (5, 5). Without a footprint f stays 0 and all
		// four markers fall on the building's position.
		f = box.extents.x > box.extents.y ? box.extents.x : box.extents.y;
	}
	const float corners[4][2] = { { -f, -f }, { f, -f }, { f, f }, { -f, f } };
	for ( int32_t c = 0; c < 4; c++ ) {
		Q_Vector at( corners[c][0], corners[c][1], 0.0f );
		building->orientation.RotateVector( at );
		at.x += building->position.x;
		at.y += building->position.y;
		// The height comes from the terrain at each corner, not from the building, so markers on a
		// slope follow the ground.
		at.z = g_BuildingServices.getTerrainHeight != nullptr ? g_BuildingServices.getTerrainHeight( at.x, at.y ) : 0.0f;
		// The flag is false for the two corners at -f in local y and true for the two at +f.
		g_BuildingDrawServices.drawMarker( index, c >= 2, at, building->orientation, tint, frameTime );
	}
}

/*
================
VisualBuildingManager::DrawSelectionMarkers

The marker pair follows the side of the building's type, whoever owns it.
================
*/
void VisualBuildingManager::DrawSelectionMarkers() {
	auto sideBase = []( const Building *b ) {
		const int32_t side = b->GetSide();
		// Each side owns two consecutive marker indexes, the first for hovered and the second for
		// selected: side 1 uses 0 and 1, side 2 uses 2 and 3. Any other side gives -1 and draws no
		// markers.
		return side == 1 ? 0 : ( side == 2 ? 2 : -1 );
	};
	Building *selected = g_BuildingDrawServices.getSelectedBuilding != nullptr ? g_BuildingDrawServices.getSelectedBuilding() : nullptr;
	if ( selected != nullptr && sideBase( selected ) != -1 ) {
		DrawMarkerPair( selected, sideBase( selected ) + 1 );
	}
	Building *hovered = g_BuildingDrawServices.getHoveredBuilding != nullptr ? g_BuildingDrawServices.getHoveredBuilding() : nullptr;
	if ( hovered != nullptr && sideBase( hovered ) != -1 &&
		 ( g_BuildingDrawServices.isBuildingVisible == nullptr || g_BuildingDrawServices.isBuildingVisible( hovered ) ) ) {
		DrawMarkerPair( hovered, sideBase( hovered ) );
	}
}

/*
================
VisualBuildingManager::DrawGatherFlags
================
*/
void VisualBuildingManager::DrawGatherFlags( uint32_t t ) {
	Building *selected = g_BuildingDrawServices.getSelectedBuilding != nullptr ? g_BuildingDrawServices.getSelectedBuilding() : nullptr;
	if ( selected != nullptr && g_BuildingDrawServices.drawGatherFlags != nullptr ) {
		g_BuildingDrawServices.drawGatherFlags( selected, t );
	}
}

/*
================
VisualBuildingManager::DrawFlashing
================
*/
void VisualBuildingManager::DrawFlashing() {
	// Popping while drawing leaves the list empty for the next DrawOpaque, so an image is not
	// drawn again from an earlier frame.
	while ( VisualBuilding *v = flashList.PopFront() ) {
		v->Draw( false, flashMaterial );
	}
}

/*
================
VisualBuildingManager::DrawTranslucent
================
*/
void VisualBuildingManager::DrawTranslucent() {
	while ( VisualBuilding *v = translucentList.PopFront() ) {
		v->Draw( true, nullptr );
	}
}

/*
================
VisualBuildingManager::DrawStatusBars
================
*/
void VisualBuildingManager::DrawStatusBars() {
	if ( pool == nullptr || g_BuildingDrawServices.addStatusBar == nullptr ) {
		return;
	}
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	ForEachInView( [local]( VisualBuilding *v ) {
		Building *b = v->GetBuilding();
		// The highlight test is negated so that a NaN is rejected along with values below the
		// threshold. Remembered images have no building, hence no health to show, and drop out at
		// the first condition.
		if ( b == nullptr || !v->IsVisibleToLocalPlayer() || v->GetSeenState() == Building::STATE_DESTROYED ||
			 !( b->highlight >= 1e-8f ) ) {
			return;
		}
		Q_OrientedBox box;
		b->GetProximityBounds( box );
		const float health = b->GetHealthFraction();
		// Production progress is shown only on the local player's own buildings; others get the
		// health bar alone. The kind and progress describe the item at the front of the queue.
		if ( v->GetOwner() == local && b->GetQueue().GetCount() != 0 ) {
			const bool technique = b->GetQueue().GetItemKind( 0 ) == ProductionQueue::KIND_TECHNIQUE;
			g_BuildingDrawServices.addStatusBar( box, health, b->highlight, true, b->GetQueue().GetProgress(), technique );
		} else {
			g_BuildingDrawServices.addStatusBar( box, health, b->highlight, false, 0.0f, false );
		}
	} );
}

/*
================
VisualBuildingManager::DrawPass
================
*/
void VisualBuildingManager::DrawPass( int32_t pass ) {
	// Numbers outside 1 to 6 draw nothing. Pass 1 fills the lists that passes 4 and 5 empty, so it
	// has to come first in a frame.
	switch ( pass ) {
		case 1:
			DrawOpaque();
			break;
		case 2:
			DrawSelectionMarkers();
			break;
		case 3:
			DrawGatherFlags( frameTime );
			break;
		case 4:
			DrawFlashing();
			break;
		case 5:
			DrawTranslucent();
			break;
		case 6:
			DrawStatusBars();
			break;
		default:
			break;
	}
}

/*
================
VisualBuildingManager::PickByRay
================
*/
VisualBuilding *VisualBuildingManager::PickByRay( const Q_Ray &ray ) const {
	if ( pool == nullptr ) {
		return nullptr;
	}
	VisualBuilding *hit = nullptr;
	ForEachInView( [&]( VisualBuilding *v ) {
		// The test on hit keeps the first match and spares the remaining images the ray test.
		// First means first in the culler's list, which need not be the image nearest to the ray's
		// origin.
		if ( hit == nullptr && v->IsSeen() && v->HitTestRay( ray ) ) {
			hit = v;
		}
	} );
	return hit;
}

/*
================
VisualBuildingManager::HideFogBuildings
================
*/
void VisualBuildingManager::HideFogBuildings() {
	// Walks the used list, so images outside the view are hidden too. Those without a building
	// become unseen whatever their visibility; those with one are hidden, and lose their fog
	// decals, only if the local player cannot see them now.
	for ( Q_List<VisualBuilding>::Node *n = used.GetHeadNode(); n != nullptr; n = n->next ) {
		VisualBuilding *v = n->data;
		if ( v->GetBuilding() == nullptr ) {
			v->SetSeen( false );
		} else if ( !v->IsVisibleToLocalPlayer() ) {
			v->SetSeen( false );
			v->DropFogDecals();
		}
	}
}

void VisualBuildingManager::SetModelDetail( uint32_t level ) {
	// All used images are covered, not just those in view, so one that comes into view later
	// already has the new level.
	for ( Q_List<VisualBuilding>::Node *n = used.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( VisualModel *m = n->data->GetModel() ) {
			m->SetDetail( static_cast<int32_t>( level ), frameTime );
		}
	}
}

/*
================
VisualBuildingManager::SetBuildRadiusShown
================
*/
void VisualBuildingManager::SetBuildRadiusShown( bool on ) {
	// The switch is kept for IsBuildRadiusShown as well as passed to the images now in use.
	showBuildRadius = on;
	for ( Q_List<VisualBuilding>::Node *n = used.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->SetBuildRadiusDecalShown( on );
	}
}
