/*
 * Lends out model instances from one fixed array and tracks which are in use. SetUp stores the
 * archive and readies the manager that Acquire loads with, while Init fills the free list, so both
 * come before the first Acquire. An instance then moves between the free and used lists, and its
 * slot in the node table records which side it is on.
 */
#include "effects/engine/Q_EffectModelPool.h"

#include "base/Q_List.h"
#include "render/models/Q_ModelInstance.h"
#include "render/models/Q_WorldModelManagers.h"

namespace {

struct ModelPool {
	Q_ModelInstance				   instances[Q_EffectModelPool::INSTANCES];
	// Non-null exactly while the instance of that slot is lent out; the stored node lets Release
	// unlink it without searching the used list.
	Q_List<Q_ModelInstance>::Node *usedNodes[Q_EffectModelPool::INSTANCES] = {};
	Q_List<Q_ModelInstance>		   used;
	Q_List<Q_ModelInstance>		   freeList;
	Q_ArchiveHandle				   archive = nullptr;

	// The slot of an instance of the array, or -1.
	int32_t SlotOf( const Q_ModelInstance *instance ) const {
		if ( instance < &instances[0] || instance >= &instances[Q_EffectModelPool::INSTANCES] ) {
			return -1;
		}
		return static_cast<int32_t>( instance - &instances[0] );
	}
};

// Built on first use and never destroyed, so that a definition cleared during exit finds it whole.
ModelPool &Pool() {
	static ModelPool *pool = new ModelPool();
	return *pool;
}

} // namespace

/*
================
Q_EffectModelPool::SetUp
================
*/
bool Q_EffectModelPool::SetUp( const Q_ArchiveHandle archives[NUM_MODEL_ARCHIVES], const Q_ModelManagerSettings *sizes,
							   bool noBatchArrays ) {
	if ( archives == nullptr || sizes == nullptr ) {
		return false;
	}
	// Stored before the manager is set up, so it stays set even when that fails.
	Pool().archive = archives[MODEL_ARCHIVE_MODELS];
	return g_ModelManagerEffects.Init( archives, *sizes, &g_EffectModelRandom, &g_EffectModelRandom, &g_EffectModelRandom,
									   noBatchArrays );
}

/*
================
Q_EffectModelPool::Init
================
*/
void Q_EffectModelPool::Init() {
	Kill();
	ModelPool &pool = Pool();
	pool.used.Init( INSTANCES, 0 );
	pool.freeList.Init( INSTANCES, 0 );
	for ( uint32_t i = 0; i < INSTANCES; i++ ) {
		pool.freeList.Append( &pool.instances[i] );
	}
}

/*
================
Q_EffectModelPool::Kill
================
*/
void Q_EffectModelPool::Kill() {
	ModelPool &pool = Pool();
	for ( uint32_t i = 0; i < INSTANCES; i++ ) {
		// Skips instances that are not lent out. Clearing the node is what makes a late Release of
		// this instance a no-op.
		if ( pool.usedNodes[i] != nullptr ) {
			pool.instances[i].Release();
			pool.usedNodes[i] = nullptr;
		}
	}
	pool.used.RemoveAll();
	// With the free list empty, Acquire returns null until Init runs again.
	pool.freeList.RemoveAll();
}

/*
================
Q_EffectModelPool::Acquire
================
*/
Q_ModelInstance *Q_EffectModelPool::Acquire( int32_t modelIndex ) {
	ModelPool		&pool = Pool();
	Q_ModelInstance *instance = pool.freeList.PopFront();
	if ( instance == nullptr ) {
		return nullptr;
	}
	if ( !instance->Init( modelIndex, &g_ModelManagerEffects, 0, pool.archive, nullptr ) ) {
		// Undoes whatever the failed load left behind. The slot's node is still null here, so the
		// instance never counts as used.
		instance->Release();
		pool.freeList.Prepend( instance );
		return nullptr;
	}
	pool.usedNodes[pool.SlotOf( instance )] = pool.used.Append( instance );
	return instance;
}

/*
================
Q_EffectModelPool::Release
================
*/
void Q_EffectModelPool::Release( Q_ModelInstance *instance ) {
	ModelPool	 &pool = Pool();
	const int32_t slot = pool.SlotOf( instance );
	// The slot test must come first, as -1 would index outside the table. A null node catches a
	// second Release.
	if ( slot < 0 || pool.usedNodes[slot] == nullptr ) {
		return;
	}
	instance->Release();
	pool.used.Remove( pool.usedNodes[slot] );
	pool.usedNodes[slot] = nullptr;
	pool.freeList.Append( instance );
}

uint32_t Q_EffectModelPool::GetFreeCount() {
	return Pool().freeList.GetCount();
}

uint32_t Q_EffectModelPool::GetUsedCount() {
	return Pool().used.GetCount();
}
