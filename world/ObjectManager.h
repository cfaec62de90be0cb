#ifndef WORLD_OBJECTMANAGER_H
#define WORLD_OBJECTMANAGER_H

#include <cstdint>

#include "app/ObjectHandlePools.h"
#include "app/StateHash.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Ray.h"
#include "base/Q_Vector.h"
#include "world/Object.h"

/*
===============================================================================

	ObjectManager

	Owns the pool of 2500 map objects (registered with g_ObjectHandlePools
	for kind 2), the list of live objects in creation order, the free list,
	the per-player type limits, the random object types and the drawn sets.
	Update steps every live object once per simulation step at
	SIM_MAP_OBJECTS; an object deleted during the pass does not end it.

	Simulation state (STATE_HASH_OBJECTS): every live object in list order and
	the list orders themselves. The drawn sets are presentation.

===============================================================================
*/

// A placed object of the level (kind 2 records).
struct LevelObjectRecord {
	int32_t	 type;
	int32_t	 player;
	int32_t	 modelVariant;
	Q_Vector position;
	Q_Vector anglesDegrees; // about x, y, z
	Q_Vector scale;
	uint32_t resource;
};

class ObjectManager : public StateHashContributor {
public:
	static constexpr uint32_t POOL_SIZE = 2500;
	static constexpr int32_t  RANDOM_OBJECT_TYPE = 544;
	static constexpr int32_t  NATURE_SLOT = 9;
	static constexpr uint32_t NO_LIMIT = 0xFFFFFFFFu;

	ObjectManager();
	~ObjectManager() override;
	ObjectManager( const ObjectManager & ) = delete;
	ObjectManager &operator=( const ObjectManager & ) = delete;

	// Application start: the pool, every object free, the random types; true when set up.
	bool Init();
	void Kill();
	bool IsInitialised() const { return initialised; }
	// Game start: every live object deleted, every slot free again in order.
	void Reset();

	Object	*CreateObject( int32_t type, int32_t player, const Q_Vector &position, const Q_Quaternion &rotation );
	Object	*CreatePlacedObject( const LevelObjectRecord &record );
	// The level's kind-2 records, in order; returns the count created.
	uint32_t CreateLevelObjects( const LevelObjectRecord *records, uint32_t count );
	void	 DeleteObject( Object *o );

	void Update( uint32_t gameTime );

	// Live objects in creation order: first, then next (null at the end).
	Object	*GetFirst() const;
	Object	*GetNext( const Object *o ) const;
	// Every live object's model at a new detail level; presentation only.
	void	 SetModelDetail( uint32_t level, uint32_t time );
	uint32_t GetLiveCount() const { return liveCount; }
	// Changes whenever an object joins or leaves the live list (created, deleted, loaded).
	uint32_t GetListGeneration() const { return listGeneration; }
	Object	*GetObjectAt( uint32_t slot ) const { return slot < POOL_SIZE && pool != nullptr ? &pool[slot] : nullptr; }
	Object	*Resolve( ObjectHandle handle ) const;
	// A vertical probe upward through the live objects' collision meshes (each within 50 of its origin's height):
	// the lowest surface met (the earlier object on equal heights) and its object's up axis; false when none.
	bool	 ProbeCollisionObjects( float x, float y, float &height, Q_Vector &up ) const;
	bool	 WereResourcesChangedLastStep() const { return resourcesChangedLastStep; }
	float	 GetLargestRadius() const { return largestRadius; }

	// Type limits.
	uint32_t GetTypeLimit( int32_t player, int32_t type ) const;
	uint32_t CountOfType( int32_t player, int32_t type ) const;
	bool	 IsAtTypeLimit( int32_t player, int32_t type ) const;
	Object	*FindOldestOfType( int32_t player, int32_t type ) const;

	// Random object types: present types whose last named place-of-power type is random-eligible.
	void SetRandomObjectTypes( const int32_t *types, uint32_t count );

	// Drawn sets (presentation).
	void BeginDrawnFrame();
	void MarkDrawn( const Object *o );
	bool WasDrawn( const Object *o ) const;

	// One rendered frame at real time t: highlights and hidden fades of the main culler's visible objects.
	void  UpdateFrame( uint32_t t );
	float GetHighlightStep() const { return highlightStep; }

	// Interface queries over the main culler's visible objects, in its order.
	Object *PickObject( const Q_Ray &ray, bool precise, bool skipExcluded );
	// The first visible object the ray (a unit direction) hits whose position lies less than distance along it;
	// occludersOnly passes over types without the occluder flag. Null when none.
	Object *FindObjectHitByRay( const Q_Ray &ray, bool precise, bool skipExcluded, bool occludersOnly, float distance );
	void	UpdateHover( const Q_Ray &ray );
	void	ClickSelect( const Q_Ray &ray );
	void	RectSelect( const float rect[4] );
	void	RectHover( const float rect[4] );

	// The first object the category indexes, then the secondary one, report at the point that is not dead.
	Object *FindObjectAt( float x, float y ) const;
	// Sets the corrupted tint of the corruptible objects within radius of ( x, y ).
	void	TintObjects( float x, float y, float radius, bool on );

	void AddToStateHash( StateHash &hash ) const override;

	// The object block of the saved game: live objects by handle, the manager's fields, the per-player type
	// lists. LoadState empties the manager first; an object whose slot is not free fails it.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	// The free list in order (continuation); false for a list that is not the free slots.
	bool SaveFreeOrder( Q_File &file ) const;
	bool LoadFreeOrder( Q_File &file );

private:
	void		Link( uint32_t slot );
	void		Unlink( uint32_t slot );
	uint32_t	TakeFree();
	void		ReturnFree( uint32_t slot );
	void		AfterCreate( Object *o );
	void		ClearLimitCounts();
	bool		ClearForSelection();
	static bool IsFogVisible( const Object *o );

	bool						initialised;
	Object					   *pool;
	ObjectHandlePoolOf<Object> *handlePool;
	uint32_t					next[POOL_SIZE];
	uint32_t					prev[POOL_SIZE];
	uint32_t					head, tail, liveCount;
	uint32_t					listGeneration = 0;
	uint32_t					freeQueue[POOL_SIZE];
	uint32_t					freeHead, freeCount;
	int32_t						randomTypes[64];
	uint32_t					randomTypeCount;
	uint8_t						drawnNow[POOL_SIZE];
	uint8_t						drawnBefore[POOL_SIZE];
	bool						resourcesChanged, resourcesChangedLastStep;
	float						largestRadius;
	bool						registered;
	float						highlightStep;
	uint32_t					lastFrameTime;
	uint16_t					typeCounts[10][NUM_OBJECT_TYPES]; // live objects per player of limited types
	int16_t						limitPlayer[POOL_SIZE];			  // the count an object is in, -1: none
	int16_t						limitType[POOL_SIZE];
};

extern ObjectManager g_ObjectManager;

// Binds the manager into game start, the step, the frame and the corruption resolvers.
void BindWorldObjects();
void UnbindWorldObjects();

#endif
