#ifndef BUILDINGS_BONECONTROLLERPOOL_H
#define BUILDINGS_BONECONTROLLERPOOL_H

#include <cstdint>

#include "base/Q_List.h"
#include "buildings/BoneController.h"

class Q_ByteReader;
class Q_ByteWriter;
class Q_File;
class StateHash;

/*
===============================================================================

	BoneControllerPool

	The game-wide 1000 bone controllers with fixed indices, on a free and a
	used list. Allocation takes the free head and appends it to the used
	list; a released controller goes to the tail of the free list, so freed
	controllers are reused last. Reset frees every used controller and sorts
	the free list by index, so a new game allocates from index 0 again.

	Update runs every used controller's step in used-list order (the
	simulation step's bone-controller slot); UpdateFrame turns the displayed
	aims once per rendered frame. The used list, the free-list order and
	every used controller are simulation state (AddToStateHash, folded into
	the buildings' record).

===============================================================================
*/

class BoneControllerPool {
public:
	static constexpr uint32_t NUM_CONTROLLERS = 1000;

	BoneControllerPool();
	~BoneControllerPool();
	BoneControllerPool( const BoneControllerPool & ) = delete;
	BoneControllerPool &operator=( const BoneControllerPool & ) = delete;

	// Kills, then makes the 1000 controllers (index i for controller i) on the free list in index order.
	bool Init();
	// Releases every used controller, then sorts the free list by index.
	void Reset();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

	// The free head bound to the building for the type, moved to the used tail; null when none is free.
	BoneController *Allocate( int32_t controllerType, Building *building );
	// Back to the tail of the free list, reset; nothing for null or a controller not in use.
	void			Release( BoneController *controller );
	void			ReleaseController( BoneController *controller ) { Release( controller ); }
	// The used controller with that index, or null.
	BoneController *FindUsedByIndex( uint32_t index ) const;
	// For loading: the free controller of that index moved to the used tail; null when it is not free.
	BoneController *TakeByIndex( uint32_t index );
	// The controller of an index whether used or not; null out of range or before Init.
	BoneController *GetController( uint32_t index ) const;

	void Update( uint32_t now );
	void UpdateFrame( uint32_t now );

	uint32_t					  GetUsedCount() const { return used.GetCount(); }
	uint32_t					  GetFreeCount() const { return free.GetCount(); }
	const Q_List<BoneController> &GetUsedList() const { return used; }
	const Q_List<BoneController> &GetFreeList() const { return free; }

	// The weapons block; LoadState takes every saved id from the free list (the pool reset beforehand).
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	void WriteContinuation( Q_ByteWriter &out ) const;
	bool ReadContinuation( Q_ByteReader &in );

	// The free list as indices, then every used controller in list order.
	void AddToStateHash( StateHash &hash ) const;

private:
	bool				   initialised;
	BoneController		  *controllers;
	Q_List<BoneController> free;
	Q_List<BoneController> used;
};

extern BoneControllerPool g_BoneControllerPool;

#endif
