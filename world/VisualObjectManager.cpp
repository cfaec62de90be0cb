/*
 * Keeps a fixed pool of drawable companions, hands them out to map objects and sends the visible
 * ones through the draw passes. Between calls a slot sits either in the free list or in the used
 * list: creating or claiming moves it one way, releasing moves it back. Per frame, BeginFrame
 * shifts the drawn bits, the culler hook sets new ones, UpdateVisible advances the companions in
 * view and FileForDrawing sorts them into lists by pass. The draw methods then consume and empty
 * those lists, so each filing needs its passes run before the next one. The lists hold plain
 * pointers into the pool array, which stays in place from Init to Kill.
 */
#include "world/VisualObjectManager.h"

#include "app/ObjectHandlePools.h"
#include "base/Q_Ray.h"
#include "world/Object.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/VisualObject.h"

VisualObjectManager g_VisualObjectManager;

namespace {

// The eye of the sort in progress; set just before a list is sorted.
Q_Vector s_SortEye;

// Farther companions first: -1 when b is nearer than a.
int CompareDistance( const VisualObject *a, const VisualObject *b ) {
	// Height is left out, and squared distances suffice because only their order matters. With the
	// eye at (0, 0), a at (3, 4) gives 25 and b at (6, 8) gives 100, so the result is 1 and b goes
	// ahead of a.
	const float ax = a->position.x - s_SortEye.x, ay = a->position.y - s_SortEye.y;
	const float bx = b->position.x - s_SortEye.x, by = b->position.y - s_SortEye.y;
	const float da = ax * ax + ay * ay;
	const float db = bx * bx + by * by;
	if ( db < da ) {
		return -1;
	}
	return db > da ? 1 : 0;
}

VisualObject *FromListed( void *listed ) {
	// VisualObject has two bases, so the void pointer must first become the BaseObject pointer it
	// was stored as; the second cast then applies whatever adjustment the class layout needs.
	return static_cast<VisualObject *>( static_cast<BaseObject *>( listed ) );
}

void *MarkVisible( BaseObject *object ) {
	// The returned pointer is the BaseObject one, the form FromListed expects when it casts a
	// listed entry back.
	g_VisualObjectManager.MarkDrawn( static_cast<VisualObject *>( object ) );
	return object;
}

ObjectCompanion *CreateCompanion( Object *object ) {
	return g_VisualObjectManager.CreateForObject( object );
}

} // namespace

/*
================
SetUpVisualObjectHooks
================
*/
void SetUpVisualObjectHooks() {
	// From here on, map objects get their companions from the pool, and the culler reports visible
	// entries of this kind to MarkDrawn.
	g_ObjectServices.createCompanion = CreateCompanion;
	g_CullerVisibleHooks[OBJECT_KIND_VISUAL_OBJECT] = MarkVisible;
}

/*
================
SetDownVisualObjectHooks
================
*/
void SetDownVisualObjectHooks() {
	// A hook is cleared only while it still holds this file's function, so a replacement installed
	// by other code survives.
	if ( g_ObjectServices.createCompanion == CreateCompanion ) {
		g_ObjectServices.createCompanion = nullptr;
	}
	if ( g_CullerVisibleHooks[OBJECT_KIND_VISUAL_OBJECT] == MarkVisible ) {
		g_CullerVisibleHooks[OBJECT_KIND_VISUAL_OBJECT] = nullptr;
	}
}

/*
================
VisualObjectManager::VisualObjectManager
================
*/
VisualObjectManager::VisualObjectManager()
	: initialised( false ), pool( nullptr ), handlePool( nullptr ), decalMaterial( nullptr ), flashMaterial( nullptr ),
	  sideDecalSwitch( 0 ), sideDecalExcludedType( -1 ) {}

// The images are not torn down at exit: their decals and models go back to pools that may be gone by then;
// shutdown's Kill releases them while those pools live.
VisualObjectManager::~VisualObjectManager() = default;

/*
================
VisualObjectManager::Init
================
*/
bool VisualObjectManager::Init() {
	// Kill first makes a repeated Init start from nothing instead of leaking the earlier pool and
	// leaving its handle pool registered.
	Kill();
	pool = new VisualObject[POOL_SIZE];
	handlePool = new ObjectHandlePoolOf<VisualObject>( pool, POOL_SIZE );
	used.Init( POOL_SIZE, POOL_SIZE );
	freeList.Init( POOL_SIZE, POOL_SIZE );
	transparent.Init( POOL_SIZE, POOL_SIZE );
	opaqueSeparate.Init( POOL_SIZE, POOL_SIZE );
	transparentSeparate.Init( POOL_SIZE, POOL_SIZE );
	opaqueFog.Init( POOL_SIZE, POOL_SIZE );
	transparentFog.Init( POOL_SIZE, POOL_SIZE );
	flash.Init( 64, 64 );
	unculled.Init( 64, 64 );
	for ( uint32_t i = 0; i < POOL_SIZE; i++ ) {
		// A slot's handle carries its own array index, which is how ClaimByHandle, MarkDrawn and
		// WasDrawn get from a handle to the slot or its bit. Appending in index order makes slot 0
		// the first one handed out.
		pool[i].InitHandle( i, OBJECT_KIND_VISUAL_OBJECT );
		freeList.Append( &pool[i] );
	}
	drawnNow.Create( POOL_SIZE );
	drawnBefore.Create( POOL_SIZE );
	g_ObjectHandlePools.UnregisterPool( OBJECT_KIND_VISUAL_OBJECT );
	g_ObjectHandlePools.RegisterPool( OBJECT_KIND_VISUAL_OBJECT, handlePool );
	sideDecalSwitch = 0;
	sideDecalExcludedType = -1;
	initialised = true;
	return true;
}

/*
================
VisualObjectManager::Kill
================
*/
void VisualObjectManager::Kill() {
	if ( pool != nullptr ) {
		// Companions are reset while the pool array and the registered handle pool still exist;
		// unregistering and deleting come only after the used list has run empty.
		while ( VisualObject *v = used.PopFront() ) {
			v->Reset();
		}
		g_ObjectHandlePools.UnregisterPool( OBJECT_KIND_VISUAL_OBJECT );
	}
	DestroyMaterials();
	delete[] pool;
	delete handlePool;
	pool = nullptr;
	handlePool = nullptr;
	Q_List<VisualObject> *lists[] = { &used, &freeList, &flash, &transparent, &opaqueSeparate,
									  &transparentSeparate, &unculled, &opaqueFog, &transparentFog };
	// The lists hold pointers into the array just deleted, so every one of them is emptied, the
	// per-pass lists included.
	for ( Q_List<VisualObject> *l : lists ) {
		l->ClearNodes();
	}
	drawnNow.Free();
	drawnBefore.Free();
	sideDecalSwitch = 0;
	sideDecalExcludedType = -1;
	initialised = false;
}

/*
================
VisualObjectManager::Reset
================
*/
void VisualObjectManager::Reset() {
	if ( pool == nullptr ) {
		return;
	}
	// Release takes the companion off the used list, so the head changes each time and the loop
	// ends once the list is empty.
	while ( VisualObject *v = used.GetFirst() ) {
		Release( v );
	}
	// Releases append slots in the order they happen, for instance 5 before 2. Rebuilding the free
	// list restores index order, so creation after a reset starts again at slot 0.
	freeList.RemoveAll();
	for ( uint32_t i = 0; i < POOL_SIZE; i++ ) {
		pool[i].InitHandle( i, OBJECT_KIND_VISUAL_OBJECT );
		freeList.Append( &pool[i] );
	}
	drawnNow.ClearAll();
	drawnBefore.ClearAll();
	flash.RemoveAll();
	transparent.RemoveAll();
	opaqueSeparate.RemoveAll();
	transparentSeparate.RemoveAll();
	opaqueFog.RemoveAll();
	transparentFog.RemoveAll();
	unculled.RemoveAll();
	sideDecalSwitch = 0;
	sideDecalExcludedType = -1;
	// The materials do not outlive a reset; until CreateFlashMaterial runs again, DrawOpaque
	// passes a null material for flashing companions.
	DestroyMaterials();
}

/*
================
VisualObjectManager::CreateForObject
================
*/
VisualObject *VisualObjectManager::CreateForObject( Object *object ) {
	if ( pool == nullptr || object == nullptr ) {
		return nullptr;
	}
	// An empty free list means all POOL_SIZE slots are taken; the caller gets null and the map
	// object goes without a companion.
	VisualObject *v = freeList.RemoveHead();
	if ( v == nullptr ) {
		return nullptr;
	}
	v->Init( object );
	used.Append( v );
	// Asked only after Init, which sets the companion up from its object. Unculled companions need
	// this extra list because ForEachVisible does not get them from a culler.
	if ( v->IsUnculled() ) {
		unculled.Append( v );
	}
	return v;
}

/*
================
VisualObjectManager::Release
================
*/
void VisualObjectManager::Release( VisualObject *companion ) {
	if ( companion == nullptr ) {
		return;
	}
	// Membership in the used list is the test for a live companion, so releasing one twice does
	// nothing the second time and cannot put its slot into the free list twice.
	Q_List<VisualObject>::Node *node = used.FindNode( companion );
	if ( node == nullptr ) {
		return;
	}
	// This must be asked before Reset, while the companion still has the setup that decided
	// whether it joined the unculled list.
	if ( companion->IsUnculled() ) {
		unculled.RemoveValue( companion );
	}
	used.Remove( node );
	companion->Reset();
	freeList.Append( companion );
}

/*
================
VisualObjectManager::ClaimByHandle
================
*/
VisualObject *VisualObjectManager::ClaimByHandle( ObjectHandle handle ) {
	if ( pool == nullptr || handle.IsNone() || handle.GetKind() != OBJECT_KIND_VISUAL_OBJECT ||
		 handle.GetSlot() >= POOL_SIZE ) {
		return nullptr;
	}
	// Takes exactly the slot the handle names instead of the head of the free list, so a loaded
	// companion regains its saved place. Null means the slot is already in use. The companion is
	// not initialised here; LoadState fills it in.
	VisualObject			   *v = &pool[handle.GetSlot()];
	Q_List<VisualObject>::Node *node = freeList.FindNode( v );
	if ( node == nullptr ) {
		return nullptr;
	}
	freeList.Remove( node );
	used.Append( v );
	return v;
}

/*
================
VisualObjectManager::GetSlot
================
*/
VisualObject *VisualObjectManager::GetSlot( uint32_t slot ) const {
	// Returns the slot whether it is in use or free, so the caller has to check that itself.
	return slot < POOL_SIZE && pool != nullptr ? &pool[slot] : nullptr;
}

/*
================
VisualObjectManager::ShowAll
================
*/
void VisualObjectManager::ShowAll() {
	for ( Q_List<VisualObject>::Node *n = used.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->SetShown( true );
	}
}

/*
================
VisualObjectManager::BeginFrame
================
*/
void VisualObjectManager::BeginFrame() {
	if ( pool == nullptr ) {
		return;
	}
	// The copy must precede the clear. A companion marked in one frame thus answers WasDrawn
	// during the next, while IsDrawnNow follows the marks of the current frame.
	drawnBefore.CopyBitsFrom( drawnNow );
	drawnNow.ClearAll();
}

/*
================
VisualObjectManager::MarkDrawn
================
*/
void VisualObjectManager::MarkDrawn( const VisualObject *companion ) {
	// The culler hook calls this when it finds a companion visible, so the bit records being in
	// view and not a completed Draw.
	const uint32_t slot = companion->GetHandle().GetSlot();
	if ( pool != nullptr && slot < POOL_SIZE ) {
		drawnNow.SetBit( slot, true );
	}
}

bool VisualObjectManager::IsDrawnNow( const VisualObject *companion ) const {
	const uint32_t slot = companion->GetHandle().GetSlot();
	return pool != nullptr && slot < POOL_SIZE && drawnNow.GetBit( slot );
}

bool VisualObjectManager::WasDrawn( const VisualObject *companion ) const {
	const uint32_t slot = companion->GetHandle().GetSlot();
	return pool != nullptr && slot < POOL_SIZE && drawnBefore.GetBit( slot );
}

/*
================
VisualObjectManager::ForEachVisible

The main culler's companions, the second culler's, then the unculled ones whose box is in view.
================
*/
template <typename Visit>
void VisualObjectManager::ForEachVisible( Visit visit ) {
	ObjectVisibilityCuller *cullers[2] = { &g_ObjectVisibilityCuller, &g_SecondaryObjectCuller };
	for ( ObjectVisibilityCuller *c : cullers ) {
		Q_List<void> &list = c->GetVisibleList( CULLER_SLOT );
		for ( Q_List<void>::Node *n = list.GetHeadNode(); n != nullptr; n = n->next ) {
			visit( FromListed( n->data ) );
		}
	}
	for ( Q_List<VisualObject>::Node *n = unculled.GetHeadNode(); n != nullptr; ) {
		VisualObject *v = n->data;
		n = n->next; // an update may release v
		// No culler has tested these companions, so their view check happens here.
		if ( v->IsInView() ) {
			visit( v );
		}
	}
}

/*
================
VisualObjectManager::UpdateVisible
================
*/
void VisualObjectManager::UpdateVisible( uint32_t gameTime ) {
	if ( pool == nullptr ) {
		return;
	}
	ForEachVisible( [gameTime]( VisualObject *v ) {
		// A listed companion may have been released after its list was built, so released ones are
		// skipped.
		if ( !v->IsReleased() ) {
			v->Update( gameTime );
		}
	} );
}

/*
================
VisualObjectManager::File

A running flash: the flash list and the transparent list. Otherwise the transparent or opaque list of
the type's separate or per-vertex fog flag; a plain opaque companion is drawn at once.
================
*/
void VisualObjectManager::File( VisualObject *v ) {
	// The separate flag wins when a type has both flags set. Without type values both count as
	// false, which leads to the plain lists.
	const ObjectTypeValues *t = v->GetTypeValues();
	const bool				separate = t != nullptr && t->separateList;
	const bool				fog = t != nullptr && t->perVertexFog;
	// A flashing companion is drawn twice, by DrawOpaque with the flash material and again in the
	// sorted transparent pass. Its separate and fog flags are ignored while the flash runs.
	if ( v->IsFlashing() ) {
		flash.Append( v );
		transparent.Append( v );
	} else if ( v->NeedsTransparentPass() ) {
		( separate ? transparentSeparate : fog ? transparentFog :
												 transparent )
			.Append( v );
	} else if ( separate ) {
		opaqueSeparate.Append( v );
	} else if ( fog ) {
		opaqueFog.Append( v );
	} else {
		// This draw happens during filing itself, in visiting order, and so comes ahead of all the
		// listed passes that follow.
		v->Draw( false, nullptr );
	}
}

/*
================
VisualObjectManager::FileForDrawing
================
*/
void VisualObjectManager::FileForDrawing() {
	if ( pool == nullptr ) {
		return;
	}
	// Release does not take a companion off the per-pass lists, so updates that may release
	// companions belong before filing, not between filing and drawing.
	ForEachVisible( [this]( VisualObject *v ) {
		if ( !v->IsReleased() ) {
			File( v );
		}
	} );
}

/*
================
VisualObjectManager::DrawOpaqueFog
================
*/
void VisualObjectManager::DrawOpaqueFog() {
	for ( Q_List<VisualObject>::Node *n = opaqueFog.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->Draw( false, nullptr );
	}
	// Emptying the list after drawing keeps this frame's entries from being drawn again after the
	// next filing.
	opaqueFog.RemoveAll();
}

/*
================
VisualObjectManager::DrawOpaque
================
*/
void VisualObjectManager::DrawOpaque() {
	// Without a flash material the flashing companions are still drawn, with null passed as for
	// ordinary ones.
	const Q_Material *material = flashMaterial != nullptr ? Q_MaterialManager::GetMaterial( flashMaterial ) : nullptr;
	for ( Q_List<VisualObject>::Node *n = flash.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->Draw( false, material );
	}
	flash.RemoveAll();
	for ( Q_List<VisualObject>::Node *n = opaqueSeparate.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->Draw( false, nullptr );
	}
	opaqueSeparate.RemoveAll();
}

/*
================
VisualObjectManager::DrawSorted

Far to near by horizontal distance from the camera's eye.
================
*/
void VisualObjectManager::DrawSorted( Q_List<VisualObject> &list ) {
	if ( list.IsEmpty() ) {
		return;
	}
	// The origin serves as the eye when no camera service is set.
	Q_Vector eye( 0.0f, 0.0f, 0.0f );
	if ( g_VisualObjectServices.getCameraEye != nullptr ) {
		g_VisualObjectServices.getCameraEye( eye );
	}
	// The compare function takes only the two companions, so the eye reaches it through this
	// file-level variable, which must be set before Sort. The function is installed just for this
	// sort and cleared afterwards.
	s_SortEye = eye;
	list.SetCompareFunction( CompareDistance );
	list.Sort( 1 );
	list.ClearCompareFunction();
	for ( Q_List<VisualObject>::Node *n = list.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->Draw( true, nullptr );
	}
	list.RemoveAll();
}

void VisualObjectManager::DrawTransparent() {
	DrawSorted( transparent );
}

void VisualObjectManager::DrawTransparentFog() {
	DrawSorted( transparentFog );
}

void VisualObjectManager::DrawTransparentSeparate() {
	DrawSorted( transparentSeparate );
}

/*
================
VisualObjectManager::DrawList
================
*/
void VisualObjectManager::DrawList( int32_t list ) {
	// Lists 1 and 2 are opaque and drawn in filing order; 3 to 5 are sorted by distance. Other
	// numbers are ignored.
	switch ( list ) {
		case 1: DrawOpaqueFog(); break;
		case 2: DrawOpaque(); break;
		case 3: DrawTransparent(); break;
		case 4: DrawTransparentFog(); break;
		case 5: DrawTransparentSeparate(); break;
		default: break;
	}
}

/*
================
VisualObjectManager::DrawHighlights
================
*/
void VisualObjectManager::DrawHighlights() {
	const VisualObjectServices &s = g_VisualObjectServices;
	if ( pool == nullptr || s.addHighlightOverlay == nullptr ) {
		return;
	}
	// Only the main culler's list is walked, so companions of the second culler and unculled ones
	// get no overlay.
	Q_List<void> &list = g_ObjectVisibilityCuller.GetVisibleList( CULLER_SLOT );
	for ( Q_List<void>::Node *n = list.GetHeadNode(); n != nullptr; n = n->next ) {
		VisualObject *v = FromListed( n->data );
		Object		 *o = v->GetObject();
		if ( o == nullptr || v->GetTypeValues() == nullptr || !v->GetTypeValues()->highlightEffect ) {
			continue;
		}
		if ( s.isVisibleToLocalPlayer != nullptr && !s.isVisibleToLocalPlayer( v ) ) {
			continue;
		}
		// A highlight of practically zero would add an overlay with nothing to show.
		if ( o->GetHighlight() < 1e-8f ) {
			continue;
		}
		// Box, size, health and strength all come from the map object, not from the companion's
		// drawn model. An object without type values gets size 0.
		Q_OrientedBox box;
		o->GetProximityBounds( box );
		s.addHighlightOverlay( box, o->GetTypeValues() != nullptr ? o->GetTypeValues()->radiusValue : 0.0f,
							   o->GetHealthFraction(), o->GetHighlight() );
	}
}

/*
================
VisualObjectManager::PickVisible
================
*/
VisualObject *VisualObjectManager::PickVisible( const Q_Ray &ray ) const {
	if ( pool == nullptr ) {
		return nullptr;
	}
	// The first hit in list order is returned; hits are not compared by distance along the ray.
	// Companions with shown turned off cannot be picked, and the coarse test is used.
	Q_List<void> &list = g_ObjectVisibilityCuller.GetVisibleList( CULLER_SLOT );
	for ( Q_List<void>::Node *n = list.GetHeadNode(); n != nullptr; n = n->next ) {
		VisualObject *v = FromListed( n->data );
		if ( v->IsShown() && v->HitTest( ray, false ) ) {
			return v;
		}
	}
	return nullptr;
}

/*
================
VisualObjectManager::SetSideDecalSwitch
================
*/
void VisualObjectManager::SetSideDecalSwitch( bool on ) {
	// Switching off also forgets the excluded type, so a later switch on starts with -1, meaning
	// none; switching on leaves the type as it is.
	sideDecalSwitch = on ? 1u : 0u;
	if ( !on ) {
		sideDecalExcludedType = -1;
	}
}

/*
================
VisualObjectManager::ResetModelDetail
================
*/
void VisualObjectManager::ResetModelDetail( int32_t detail ) {
	// The time is read once so that all companions get the same value; without a time service it
	// is 0. The walk covers every used companion, in view or not.
	const uint32_t now = g_VisualObjectServices.getGameTime != nullptr ? g_VisualObjectServices.getGameTime() : 0u;
	for ( Q_List<VisualObject>::Node *n = used.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->ResetModelDetail( detail, now );
	}
}

/*
================
VisualObjectManager::CreateDecalMaterial
================
*/
void VisualObjectManager::CreateDecalMaterial() {
	// A second call replaces the material, so the old one is destroyed first and does not leak.
	if ( decalMaterial != nullptr ) {
		Q_MaterialManager::DestroyMaterial( decalMaterial );
	}
	decalMaterial = Q_MaterialManager::CreateMaterial();
}

/*
================
VisualObjectManager::CreateFlashMaterial

A copy of shared material 11; the shared reference is dropped again.
================
*/
void VisualObjectManager::CreateFlashMaterial() {
	if ( flashMaterial != nullptr ) {
		Q_MaterialManager::DestroyMaterial( flashMaterial );
		// Cleared at once because the early return below would otherwise leave a pointer to the
		// destroyed material for DrawOpaque to use.
		flashMaterial = nullptr;
	}
	HQSHAREDMATERIAL shared = Q_MaterialManager::GetSharedMaterial( 11 );
	if ( shared == nullptr ) {
		return;
	}
	flashMaterial = Q_MaterialManager::CloneSharedMaterial( shared );
	Q_MaterialManager::ReleaseSharedMaterial( shared );
}

/*
================
VisualObjectManager::DestroyMaterials
================
*/
void VisualObjectManager::DestroyMaterials() {
	if ( decalMaterial != nullptr ) {
		Q_MaterialManager::DestroyMaterial( decalMaterial );
	}
	if ( flashMaterial != nullptr ) {
		Q_MaterialManager::DestroyMaterial( flashMaterial );
	}
	// Nulling both pointers lets Kill and Reset each call this, in any order, without destroying a
	// material twice.
	decalMaterial = flashMaterial = nullptr;
}

/*
================
VisualObjectManager::OnDeviceReset
================
*/
void VisualObjectManager::OnDeviceReset() {
	// Walks the whole used list, since companions out of view can hold frozen meshes as well.
	for ( Q_List<VisualObject>::Node *n = used.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->ClearFrozenMeshes();
	}
}
