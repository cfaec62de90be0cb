#ifndef APP_OBJECTHANDLEPOOLS_H
#define APP_OBJECTHANDLEPOOLS_H

#include "app/ObjectHandle.h"

class BaseObject;
class Unit;
class Building;
class Object;
class EffectInstance;
class VisualBuilding;
class VisualObject;
class GhostBuilding;

/*
===============================================================================

	Handle resolution

	The pools of game objects belong to managers of later subsystems; each
	registers its pool here under its kind so that a handle can be turned back
	into its object from anywhere. Kinds 0-5 and 7 resolve; decals (6) and
	lights (8) are resolved only through their own pools.

	The slot lookup answers the pool object at the handle's slot with no
	liveness test: null only for the handle -1, another kind, or a slot not
	below the kind's pool size. The checked resolver answers null as well when
	the object is released or its own handle word differs from the given one
	(the slot was reused, or the given handle carried the released bit).

===============================================================================
*/

// A registered pool: its owner answers the object at a slot and the slot's handle word.
class ObjectHandlePool {
public:
	virtual ~ObjectHandlePool() = default;

	// Number of slots held; at least the kind's pool size.
	virtual uint32_t	 GetSlotCount() const = 0;
	// The object's own handle word at slot (slot < GetSlotCount()).
	virtual ObjectHandle GetSlotHandle( uint32_t slot ) const = 0;
	// The object at slot, as a pointer to the pool's own class.
	virtual void		*GetSlotObject( uint32_t slot ) const = 0;
	// The object at slot, as its object root.
	virtual BaseObject	*GetSlotBaseObject( uint32_t slot ) const = 0;
};

// A pool over an array of objects of class T, each derived from BaseObject with GetHandle().
template <class T>
class ObjectHandlePoolOf : public ObjectHandlePool {
public:
	ObjectHandlePoolOf( T *objects, uint32_t count ) : objects( objects ), count( count ) {}

	uint32_t	 GetSlotCount() const override { return count; }
	ObjectHandle GetSlotHandle( uint32_t slot ) const override { return objects[slot].GetHandle(); }
	void		*GetSlotObject( uint32_t slot ) const override { return &objects[slot]; }
	BaseObject	*GetSlotBaseObject( uint32_t slot ) const override { return &objects[slot]; }

private:
	T		*objects;
	uint32_t count;
};

class ObjectHandlePools {
public:
	static constexpr uint32_t NUM_KINDS = 9;

	// Slot bound of kind's pool; 0 for kinds that do not resolve here.
	static uint32_t GetPoolSize( uint32_t kind );

	// Forgets every registered pool.
	void Init();
	// Forgets every registered pool.
	void Kill();

	// Registers pool for kind; false for a kind that does not resolve or a pool smaller than its size.
	bool RegisterPool( ObjectKind kind, ObjectHandlePool *pool );
	// Removes kind's pool; its handles resolve to null afterwards.
	void UnregisterPool( ObjectKind kind );

	// Object at the handle's slot without liveness test, as the pool's own class; null as described above.
	void	   *GetSlotObject( ObjectKind kind, ObjectHandle handle ) const;
	// Live object the handle names, as the pool's own class; null when stale, released or not of kind.
	void	   *ResolveObject( ObjectKind kind, ObjectHandle handle ) const;
	// Live object the handle names, as its object root; null for -1, kinds 6 and above 7, or stale.
	BaseObject *ResolveBaseObject( ObjectHandle handle ) const;
	// Object at the handle's slot without liveness test, as its object root; null for -1, kinds 6 and
	// above 7, or a slot out of bounds.
	BaseObject *GetSlotBaseObject( ObjectHandle handle ) const;

private:
	const ObjectHandlePool *FindPool( ObjectKind kind, ObjectHandle handle ) const;

	ObjectHandlePool *pools[NUM_KINDS] = {};
};

extern ObjectHandlePools g_ObjectHandlePools;

// Checked resolvers: the live object or null.
Unit		   *GetUnitByHandle( ObjectHandle handle );
Building	   *GetBuildingByHandle( ObjectHandle handle );
Object		   *GetObjectByHandle( ObjectHandle handle );
EffectInstance *GetEffectInstanceByHandle( ObjectHandle handle );
VisualBuilding *GetVisualBuildingByHandle( ObjectHandle handle );
VisualObject   *GetVisualObjectByHandle( ObjectHandle handle );
GhostBuilding  *GetGhostBuildingByHandle( ObjectHandle handle );
BaseObject	   *GetBaseObjectByHandle( ObjectHandle handle );

// Slot lookups: the slot's object whatever its state, or null.
Unit		   *GetUnitSlotByHandle( ObjectHandle handle );
Building	   *GetBuildingSlotByHandle( ObjectHandle handle );
Object		   *GetObjectSlotByHandle( ObjectHandle handle );
EffectInstance *GetEffectInstanceSlotByHandle( ObjectHandle handle );
VisualBuilding *GetVisualBuildingSlotByHandle( ObjectHandle handle );
VisualObject   *GetVisualObjectSlotByHandle( ObjectHandle handle );
GhostBuilding  *GetGhostBuildingSlotByHandle( ObjectHandle handle );
// The slot lookup of the handle's own kind, as the object root.
BaseObject	   *GetGameObjectSlotByHandle( ObjectHandle handle );

#endif
