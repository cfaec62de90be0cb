#ifndef UNITS_PROJECTILEMANAGER_H
#define UNITS_PROJECTILEMANAGER_H

#include <cstdint>

#include "base/Q_Vector.h"
#include "units/ProjectileEngine.h"

class BaseObject;
class Q_File;
class StateHash;

/*
===============================================================================

	ProjectileManager

	Every shot of the game is a slot of this pool: it ties one engine
	projectile (ProjectileEngine) to what the engine knows nothing about,
	the weapon, player, owner and damage. The behaviours (ProjectileBehaviors.h)
	find what the engine projectile hits and deal the damage through the slot.

	1000 slots with fixed indices, kept on a used list (launch order) and a
	free list. A finished slot goes to the head of the free list, so the
	slot freed last is reused first; RemoveProjectile and Reset put slots at
	the tail, and Reset sorts the free list by index. Chain jumps wait in a
	fixed pool of pending shots until the end of the step.

	A launch answers the slot, or null when nothing was fired (no engine, a
	definition the engine cannot load, a full engine pool or a full slot
	pool); callers treat null as no shot. Simulation state: the used slots in
	list order, the free-list order, the pending shots and the engine's
	simulation records (AddToStateHash).

===============================================================================
*/

struct Projectile {
	int32_t	 engine = NO_ENGINE_PROJECTILE;
	uint32_t index = 0;
	int32_t	 weapon = -1;
	int32_t	 player = -1;
	uint32_t owner = 0xFFFFFFFFu;
	uint16_t ownerKind = 0;
	float	 damage = 0.0f;
	uint32_t elapsed = 0;
	uint8_t	 finished = 0;
	uint32_t ignoredObject = 0xFFFFFFFFu;

	// list links (slot indices, -1 none) and the list the slot is on
	int32_t previous = -1;
	int32_t next = -1;
	uint8_t used = 0;

	// Game fields back to their reset values; the index and the links are kept.
	void Reset();
};

struct PendingChainShot {
	int32_t				 weapon = -1;
	uint32_t			 target = 0xFFFFFFFFu;
	Q_Vector			 start;
	int32_t				 player = -1;
	uint32_t			 owner = 0xFFFFFFFFu;
	float				 damage = 0.0f;
	uint32_t			 elapsed = 0;
	uint32_t			 chainCount = 0;
	uint32_t			 previousTarget = 0xFFFFFFFFu;
	ProjectileHandleList furtherTargets;
	uint8_t				 alternative = 0;
};

// Filled only while LaunchProjectileAtTarget runs.
struct ProjectileLaunchContext {
	BaseObject *target = nullptr;
	int32_t		weapon = -1;
	float		minimumRange = 0.0f;
	float		maximumRange = 0.0f;
};

class ProjectileManager {
public:
	static constexpr uint32_t NUM_SLOTS = 1000;

	ProjectileManager();
	~ProjectileManager();
	ProjectileManager( const ProjectileManager & ) = delete;
	ProjectileManager &operator=( const ProjectileManager & ) = delete;

	// Sets the engine up, registers the behaviours and builds the pool; true when it is set up.
	bool Init();
	// Shuts the engine down and frees the pool; safe when not set up.
	void Kill();
	bool IsInitialised() const { return slots != nullptr; }
	// The start of a game: every projectile ends, the free list back in index order, no pending shots.
	void Reset();

	// One simulation step: the engine moves its projectiles, finished slots are freed, chain jumps launch.
	void Update( uint32_t time );
	// Each drawn frame: presentation only.
	void Interpolate( uint32_t renderTime );
	void Render();

	// owner may be null (scripts, burning objects): owner -1, kind 0.
	Projectile *LaunchProjectile( int32_t weapon, const Q_Vector &target, const Q_Vector &start, int32_t player, BaseObject *owner,
								  float damage, uint32_t elapsed, bool alternative );
	// Aims at the object (GetAimPoint); the behaviours record its handle and lead a moving unit.
	Projectile *LaunchProjectileAtTarget( int32_t weapon, BaseObject *target, const Q_Vector &start, int32_t player, BaseObject *owner,
										  float damage, uint32_t elapsed, bool alternative );
	// Ends the projectile and puts its slot at the tail of the free list; nothing for a free slot.
	void		RemoveProjectile( Projectile *slot );
	// The slot when it is used, else null.
	Projectile *FindUsedNode( Projectile *slot ) const;
	// The used slot with that index; null for -1 or when it is not used.
	Projectile *FindSlotByIndex( int32_t index ) const;
	Projectile *FindUsedNodeByIndex( int32_t index ) const { return FindSlotByIndex( index ); }
	// Takes the free slot with that index onto the tail of the used list; null for -1 or when it is not free.
	Projectile *ClaimSlotForLoad( int32_t index );

	// Where a shot from a point at the object aims.
	static void GetAimPoint( const BaseObject &target, const Q_Vector &from, Q_Vector &out );

	// Launches and frees every pending chain shot, oldest first.
	void			  LaunchPendingChains();
	// A pending shot from the pool (appended to the pending list); null when the pool is empty.
	PendingChainShot *AddPendingChainShot();

	// Lists in order, for the hash, the tests and the saved game.
	Projectile *GetFirstUsed() const { return Head( usedHead ); }
	Projectile *GetFirstFree() const { return Head( freeHead ); }
	Projectile *GetNext( const Projectile *slot ) const { return Head( slot->next ); }
	Projectile *GetSlot( uint32_t index ) const { return slots != nullptr && index < NUM_SLOTS ? &slots[index] : nullptr; }
	uint32_t	GetUsedCount() const { return usedCount; }
	uint32_t	GetPendingCount() const { return pendingCount; }

	// The slot being launched, read by the behaviour that links the engine projectile to it.
	Projectile					  *GetCurrentSlot() const { return currentSlot; }
	const ProjectileLaunchContext &GetLaunchContext() const { return launchContext; }

	void AddToStateHash( StateHash &hash ) const;

	// The section: the engine's block, then the record (the projectile manager entry's version). Load
	// starts from a reset pool; a slot id outside the pool or not free fails, and leaves the pool reset.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	// The free list's order and the slots' ignored objects, for the continuation block.
	bool SaveContinuation( Q_File &file ) const;
	bool LoadContinuation( Q_File &file );

private:
	bool		LoadRecord( Q_File &file );
	Projectile *Head( int32_t index ) const { return index >= 0 ? &slots[index] : nullptr; }
	void		Unlink( Projectile *slot );
	void		AppendUsed( Projectile *slot );
	void		AppendFree( Projectile *slot );
	void		PushFreeFront( Projectile *slot );
	void		ClearPending();
	void		ClearLaunchContext();

	Projectile			   *slots;
	Projectile			   *currentSlot;
	int32_t					usedHead;
	int32_t					usedTail;
	uint32_t				usedCount;
	int32_t					freeHead;
	int32_t					freeTail;
	ProjectileLaunchContext launchContext;

	// pending chain shots: a fixed pool, the pending ones in a ring in launch order
	PendingChainShot *pending;
	uint32_t		  pendingFirst;
	uint32_t		  pendingCount;
	bool			  stepRegistered;
};

extern ProjectileManager g_ProjectileManager;

#endif
