/*
 * Turns 32-bit object handles into pointers through a table of registered pools, one entry per
 * kind. A lookup checks the handle's kind and slot bound, then asks the pool. The Resolve path
 * also compares the handle with the slot's own word and so refuses stale handles, while the Slot
 * path skips that comparison. The free functions at the end wrap both paths for the global table,
 * so a pool has to be registered before handles of its kind give anything but null.
 */
#include "app/ObjectHandlePools.h"

ObjectHandlePools g_ObjectHandlePools;

// Slot bounds of the resolvable kinds; decals and lights resolve through their own pools.
static constexpr uint32_t kPoolSizes[ObjectHandlePools::NUM_KINDS] = {
	1000, // units
	500,  // buildings
	2500, // map objects
	1000, // effect instances
	500,  // visual buildings
	2500, // visual objects
	0,	  // decals
	500,  // placement previews
	0	  // lights
};

/*
================
ObjectHandlePools::GetPoolSize
================
*/
uint32_t ObjectHandlePools::GetPoolSize( uint32_t kind ) {
	// A handle's kind field can hold up to 127, so the bound keeps the read inside the table. Size
	// 0 means that no slot of the kind resolves here.
	return kind < NUM_KINDS ? kPoolSizes[kind] : 0;
}

/*
================
ObjectHandlePools::Init
================
*/
void ObjectHandlePools::Init() {
	for ( ObjectHandlePool *&pool : pools ) {
		pool = nullptr;
	}
}

/*
================
ObjectHandlePools::Kill
================
*/
void ObjectHandlePools::Kill() {
	// Only the pointers are dropped; the pools themselves are not deleted. Lookups give null until
	// pools are registered again.
	Init();
}

/*
================
ObjectHandlePools::RegisterPool
================
*/
bool ObjectHandlePools::RegisterPool( ObjectKind kind, ObjectHandlePool *pool ) {
	const uint32_t size = GetPoolSize( kind );
	// FindPool checks slots against the fixed size, not the pool's own count, so a smaller pool
	// would be indexed past its end. A larger one is accepted, but its extra slots stay
	// unreachable: with 1200 unit slots, slot 1000 still gives null. Size 0 also rejects kinds
	// outside the table before the write below.
	if ( size == 0 || pool == nullptr || pool->GetSlotCount() < size ) {
		return false;
	}
	// A second registration of the same kind replaces the first.
	pools[kind] = pool;
	return true;
}

/*
================
ObjectHandlePools::UnregisterPool
================
*/
void ObjectHandlePools::UnregisterPool( ObjectKind kind ) {
	if ( static_cast<uint32_t>( kind ) < NUM_KINDS ) {
		pools[kind] = nullptr;
	}
}

/*
================
ObjectHandlePools::FindPool

The pool whose slot the handle names, or null for -1, another kind or a slot out of bounds.
================
*/
const ObjectHandlePool *ObjectHandlePools::FindPool( ObjectKind kind, ObjectHandle handle ) const {
	if ( handle.IsNone() || handle.GetKind() != static_cast<uint32_t>( kind ) ) {
		return nullptr;
	}
	if ( handle.GetSlot() >= GetPoolSize( kind ) ) {
		return nullptr;
	}
	// Still null when no pool is registered for the kind, so callers test the result.
	return pools[kind];
}

/*
================
ObjectHandlePools::GetSlotObject
================
*/
void *ObjectHandlePools::GetSlotObject( ObjectKind kind, ObjectHandle handle ) const {
	const ObjectHandlePool *pool = FindPool( kind, handle );
	// Neither generation nor released bit is checked, so an old handle gives whatever object the
	// slot holds now.
	return pool != nullptr ? pool->GetSlotObject( handle.GetSlot() ) : nullptr;
}

/*
================
ObjectHandlePools::ResolveObject
================
*/
void *ObjectHandlePools::ResolveObject( ObjectKind kind, ObjectHandle handle ) const {
	const ObjectHandlePool *pool = FindPool( kind, handle );
	if ( pool == nullptr ) {
		return nullptr;
	}
	const ObjectHandle own = pool->GetSlotHandle( handle.GetSlot() );
	// The whole word is compared, generation included: building slot 3 at generation 2 is
	// 0x00220003, and after the next activation 0x00230003, so the old handle fails. The released
	// test is needed as well, because a handle copied from a released slot (0x00320003) equals the
	// slot's word.
	if ( own.IsReleased() || own != handle ) {
		return nullptr;
	}
	return pool->GetSlotObject( handle.GetSlot() );
}

/*
================
ObjectHandlePools::GetSlotBaseObject
================
*/
BaseObject *ObjectHandlePools::GetSlotBaseObject( ObjectHandle handle ) const {
	if ( handle.IsNone() ) {
		return nullptr;
	}
	const uint32_t kind = handle.GetKind();
	// The kind comes from the handle itself here, so it is limited to the kinds up to placement
	// previews, without decals, before the cast to ObjectKind.
	if ( kind > OBJECT_KIND_GHOST_BUILDING || kind == OBJECT_KIND_DECAL ) {
		return nullptr;
	}
	const ObjectHandlePool *pool = FindPool( static_cast<ObjectKind>( kind ), handle );
	return pool != nullptr ? pool->GetSlotBaseObject( handle.GetSlot() ) : nullptr;
}

/*
================
ObjectHandlePools::ResolveBaseObject
================
*/
BaseObject *ObjectHandlePools::ResolveBaseObject( ObjectHandle handle ) const {
	if ( handle.IsNone() ) {
		return nullptr;
	}
	const uint32_t kind = handle.GetKind();
	if ( kind > OBJECT_KIND_GHOST_BUILDING || kind == OBJECT_KIND_DECAL ) {
		return nullptr;
	}
	const ObjectHandlePool *pool = FindPool( static_cast<ObjectKind>( kind ), handle );
	if ( pool == nullptr ) {
		return nullptr;
	}
	const ObjectHandle own = pool->GetSlotHandle( handle.GetSlot() );
	if ( own.IsReleased() || own != handle ) {
		return nullptr;
	}
	// The pool supplies the BaseObject pointer itself, since a cast from the void pointer of
	// GetSlotObject could not adjust for where the base lies in the object.
	return pool->GetSlotBaseObject( handle.GetSlot() );
}

/*
================
Typed resolvers
================
*/
Unit		   *GetUnitByHandle( ObjectHandle h ) { return static_cast<Unit *>( g_ObjectHandlePools.ResolveObject( OBJECT_KIND_UNIT, h ) ); }
// A cast from void does no conversion or check, so the pool registered for a kind must return
// pointers to exactly the type named here.
Building	   *GetBuildingByHandle( ObjectHandle h ) { return static_cast<Building *>( g_ObjectHandlePools.ResolveObject( OBJECT_KIND_BUILDING, h ) ); }
Object		   *GetObjectByHandle( ObjectHandle h ) { return static_cast<Object *>( g_ObjectHandlePools.ResolveObject( OBJECT_KIND_MAP_OBJECT, h ) ); }
EffectInstance *GetEffectInstanceByHandle( ObjectHandle h ) { return static_cast<EffectInstance *>( g_ObjectHandlePools.ResolveObject( OBJECT_KIND_EFFECT_INSTANCE, h ) ); }
VisualBuilding *GetVisualBuildingByHandle( ObjectHandle h ) { return static_cast<VisualBuilding *>( g_ObjectHandlePools.ResolveObject( OBJECT_KIND_VISUAL_BUILDING, h ) ); }
VisualObject   *GetVisualObjectByHandle( ObjectHandle h ) { return static_cast<VisualObject *>( g_ObjectHandlePools.ResolveObject( OBJECT_KIND_VISUAL_OBJECT, h ) ); }
GhostBuilding  *GetGhostBuildingByHandle( ObjectHandle h ) { return static_cast<GhostBuilding *>( g_ObjectHandlePools.ResolveObject( OBJECT_KIND_GHOST_BUILDING, h ) ); }
BaseObject	   *GetBaseObjectByHandle( ObjectHandle h ) { return g_ObjectHandlePools.ResolveBaseObject( h ); }

/*
================
Slot lookups
================
*/
Unit		   *GetUnitSlotByHandle( ObjectHandle h ) { return static_cast<Unit *>( g_ObjectHandlePools.GetSlotObject( OBJECT_KIND_UNIT, h ) ); }
// For callers that need the slot's object even while it is released; a non-null result does not
// show that the handle is current.
Building	   *GetBuildingSlotByHandle( ObjectHandle h ) { return static_cast<Building *>( g_ObjectHandlePools.GetSlotObject( OBJECT_KIND_BUILDING, h ) ); }
Object		   *GetObjectSlotByHandle( ObjectHandle h ) { return static_cast<Object *>( g_ObjectHandlePools.GetSlotObject( OBJECT_KIND_MAP_OBJECT, h ) ); }
EffectInstance *GetEffectInstanceSlotByHandle( ObjectHandle h ) { return static_cast<EffectInstance *>( g_ObjectHandlePools.GetSlotObject( OBJECT_KIND_EFFECT_INSTANCE, h ) ); }
VisualBuilding *GetVisualBuildingSlotByHandle( ObjectHandle h ) { return static_cast<VisualBuilding *>( g_ObjectHandlePools.GetSlotObject( OBJECT_KIND_VISUAL_BUILDING, h ) ); }
VisualObject   *GetVisualObjectSlotByHandle( ObjectHandle h ) { return static_cast<VisualObject *>( g_ObjectHandlePools.GetSlotObject( OBJECT_KIND_VISUAL_OBJECT, h ) ); }
BaseObject	   *GetGameObjectSlotByHandle( ObjectHandle h ) { return g_ObjectHandlePools.GetSlotBaseObject( h ); }
GhostBuilding  *GetGhostBuildingSlotByHandle( ObjectHandle h ) { return static_cast<GhostBuilding *>( g_ObjectHandlePools.GetSlotObject( OBJECT_KIND_GHOST_BUILDING, h ) ); }
