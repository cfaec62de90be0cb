/*
 * Hands out gameplay effects from a fixed pool and passes simulation steps and game events on to
 * the live ones. A slot moves between two index-linked lists: creation takes the head of the free
 * list and appends to the active list, release sends it back to the free tail. Steps and events go
 * through Walk, whose cursors ReleaseEffect repairs, so a visited effect may release itself or
 * others. Init has to run before effects can be created; Register separately ties the manager to
 * the simulation step and the state hash.
 */
#include "powers/GameplayEffectManager.h"
#include "powers/PoolLinks.h"

#include <new>

#include "base/Q_Fatal.h"
#include "buildings/Building.h"
#include "units/Unit.h"
#include "world/Object.h"
#include "world/ObjectManager.h"

GameplayEffectManager g_GameplayEffectManager;
EffectArmourBonus	  g_EffectArmourBonus;

/*
================
EffectArmourBonus
================
*/
float EffectArmourBonus::Get( const Unit *unit ) const {
	// The stored value is the handle word plus one, so a zeroed entry means an unused slot, even
	// for a unit whose handle word is 0. If the slot holds 71 and a unit with word 90 now sits
	// there, 91 differs from 71 and the old bonus is not read.
	if ( unit == nullptr || unit->GetSlot() >= SLOTS || handles[unit->GetSlot()] != unit->GetHandleWord() + 1u ) {
		return 0.0f;
	}
	return bonus[unit->GetSlot()];
}

void EffectArmourBonus::Add( const Unit *unit, float amount ) {
	if ( unit == nullptr || unit->GetSlot() >= SLOTS ) {
		return;
	}
	const uint32_t s = unit->GetSlot();
	// The first bonus for this unit, or for a new unit in a reused slot, starts again from 0.
	// Later amounts add up, so 2 followed by 3 reads 5.
	if ( handles[s] != unit->GetHandleWord() + 1u ) {
		handles[s] = unit->GetHandleWord() + 1u;
		bonus[s] = 0.0f;
	}
	bonus[s] += amount;
}

void EffectArmourBonus::Forget( const Unit *unit ) {
	if ( unit != nullptr && unit->GetSlot() < SLOTS ) {
		handles[unit->GetSlot()] = 0;
		bonus[unit->GetSlot()] = 0.0f;
	}
}

void EffectArmourBonus::Clear() {
	for ( uint32_t i = 0; i < SLOTS; i++ ) {
		handles[i] = 0;
		bonus[i] = 0.0f;
	}
}

void EffectArmourBonus::AddToStateHash( StateHash &hash ) const {
	for ( uint32_t i = 0; i < SLOTS; i++ ) {
		// Unused slots are left out, so the slot index has to be hashed too: equal bonuses in
		// different slots must not look the same.
		if ( handles[i] != 0 ) {
			hash.AddU32( i );
			hash.AddU32( handles[i] );
			hash.AddFloat( bonus[i] );
		}
	}
}

GameplayEffectManager::~GameplayEffectManager() {
	Free();
}

/*
================
GameplayEffectManager::Init

Every slot constructed once, with its pool index, and appended to the free list in index order.
================
*/
bool GameplayEffectManager::Init() {
	// Lets Init be repeated without leaking the earlier pool.
	Free();
	pool = new ( std::nothrow ) GameplayEffect[POOL_SIZE];
	if ( pool == nullptr ) {
		FatalAssert( u"Out of memory.", u"operator new[]", u"GameplayEffectManager", __LINE__ );
		return false;
	}
	for ( uint32_t i = 0; i < POOL_SIZE; i++ ) {
		// Must be set before LinkTail, which links the record under this index.
		pool[i].poolIndex = i;
		LinkTail( pool[i], freeHead, freeTail );
	}
	initialised = true;
	return true;
}

void GameplayEffectManager::Free() {
	// Not to be called from inside a walk, since Walk indexes the pool again after the visit
	// returns. Deleting a null pool does nothing, which lets Init call this before a pool exists.
	delete[] pool;
	pool = nullptr;
	activeHead = activeTail = freeHead = freeTail = -1;
	activeCount = 0;
	walkDepth = 0;
	broadcastDepth = 0;
	initialised = false;
}

void GameplayEffectManager::Register() {
	if ( registered ) {
		return;
	}
	g_SimulationStep.Register( SIM_GAMEPLAY_EFFECTS, this );
	g_StateHashRegistry.Add( STATE_HASH_POWERS, this );
	registered = true;
}

void GameplayEffectManager::Unregister() {
	if ( !registered ) {
		return;
	}
	// The step slot may belong to another client by now, and that registration is left in place.
	if ( g_SimulationStep.GetClient( SIM_GAMEPLAY_EFFECTS ) == this ) {
		g_SimulationStep.Unregister( SIM_GAMEPLAY_EFFECTS );
	}
	g_StateHashRegistry.RemoveContributor( this );
	registered = false;
}

void GameplayEffectManager::Unlink( GameplayEffect &e, int32_t &head, int32_t &tail ) {
	UnlinkPoolRecord( pool, e, head, tail );
}

void GameplayEffectManager::LinkTail( GameplayEffect &e, int32_t &head, int32_t &tail ) {
	LinkPoolRecordAtTail( pool, e, static_cast<int32_t>( e.poolIndex ), head, tail );
}

/*
================
GameplayEffectManager::CreateEffect

The head of the free list, set up for the type; a failed set-up leaves it at the head.
================
*/
GameplayEffect *GameplayEffectManager::CreateEffect( int32_t type ) {
	// A full pool is an ordinary outcome, so callers have to test for null.
	if ( pool == nullptr || freeHead < 0 ) {
		return nullptr;
	}
	GameplayEffect &e = pool[freeHead];
	if ( !e.Setup( type ) ) {
		return nullptr;
	}
	Unlink( e, freeHead, freeTail );
	LinkTail( e, activeHead, activeTail );
	e.inActiveList = 1;
	activeCount++;
	return &e;
}

/*
================
GameplayEffectManager::ReleaseEffect

Walks that stand on the effect, or resume after it, step back to the live effect before it.
================
*/
void GameplayEffectManager::ReleaseEffect( GameplayEffect *effect ) {
	// A second release of the same effect stops here because inActiveList is already 0. That
	// matters when a chain has released the effect before its caller does.
	if ( effect == nullptr || pool == nullptr || effect < pool || effect >= pool + POOL_SIZE || effect->inActiveList == 0 ) {
		return;
	}
	const int32_t i = static_cast<int32_t>( effect->poolIndex );
	for ( int32_t d = 0; d < walkDepth; d++ ) {
		// Take the active list 4, 7, 9 with a walk on 7. Releasing 7 sets the resume point to 4,
		// and the walk goes on with 9. If 4 is released as well, the resume point becomes -1 and
		// the walk goes on at the new head, again 9. Outer walks are repaired in the same loop. It
		// runs before Unlink, while listPrevious still names the neighbour.
		if ( ( walkCurrent[d] == i && walkResume[d] == -2 ) || walkResume[d] == i ) {
			walkResume[d] = effect->listPrevious;
		}
	}
	Unlink( *effect, activeHead, activeTail );
	// Cleared before Reset, so a release of this effect from within Reset would return at the
	// guard.
	effect->inActiveList = 0;
	activeCount--;
	effect->Reset();
	LinkTail( *effect, freeHead, freeTail );
}

/*
================
GameplayEffectManager::ReleaseAll

Every live effect released, then the free list in pool-index order.
================
*/
void GameplayEffectManager::ReleaseAll() {
	if ( pool == nullptr ) {
		return;
	}
	while ( activeHead >= 0 ) {
		ReleaseEffect( &pool[activeHead] );
	}
	// Drops the order left by past releases, so the next effects take slots 0, 1, 2 and so on, as
	// after Init.
	freeHead = freeTail = -1;
	for ( uint32_t i = 0; i < POOL_SIZE; i++ ) {
		LinkTail( pool[i], freeHead, freeTail );
	}
	depthLogged = false;
}

void GameplayEffectManager::Update( uint32_t now ) {
	Walk( [now]( GameplayEffect &e ) { e.Update( now ); } );
}

GameplayEffect *GameplayEffectManager::GetEffect( uint32_t index ) const {
	return pool != nullptr && index < POOL_SIZE ? &pool[index] : nullptr;
}

GameplayEffect *GameplayEffectManager::TakeFreeEffect( uint32_t index ) {
	// Claims a chosen slot instead of the free head and does not call Setup, so filling in the
	// effect is up to the caller. The order of these calls becomes the order of the active list.
	GameplayEffect *e = GetEffect( index );
	if ( e == nullptr || e->inActiveList != 0 ) {
		return nullptr;
	}
	Unlink( *e, freeHead, freeTail );
	LinkTail( *e, activeHead, activeTail );
	e->inActiveList = 1;
	activeCount++;
	return e;
}

uint32_t GameplayEffectManager::CountEffects( int32_t type, int32_t owningPlayer ) const {
	uint32_t n = 0;
	// Here -1 stands for no type or no player, so such a query matches nothing instead of counting
	// unset effects.
	if ( type == -1 || owningPlayer == -1 ) {
		return 0;
	}
	for ( const GameplayEffect *e = GetFirstActive(); e != nullptr; e = GetNextActive( e ) ) {
		n += e->typeId == type && e->owningPlayer == owningPlayer ? 1u : 0u;
	}
	return n;
}

void GameplayEffectManager::ReleaseOldestEffect( int32_t type, int32_t owningPlayer ) {
	if ( type == -1 || owningPlayer == -1 ) {
		return;
	}
	GameplayEffect *oldest = nullptr;
	for ( GameplayEffect *e = GetFirstActive(); e != nullptr; e = GetNextActive( e ) ) {
		// The strict comparison gives ties to the effect earlier in the list: with times 500, 300,
		// 300 the second one goes.
		if ( e->typeId == type && e->owningPlayer == owningPlayer && ( oldest == nullptr || e->activationTime < oldest->activationTime ) ) {
			oldest = e;
		}
	}
	// Still null when nothing matched, which ReleaseEffect ignores.
	ReleaseEffect( oldest );
}

/*
================
Owner lists
================
*/
GameplayEffect *GameplayEffectManager::FindEffectOfUnit( const Unit *unit, int32_t type, bool activeOnly ) const {
	if ( unit == nullptr ) {
		return nullptr;
	}
	const uint32_t h = unit->GetHandleWord();
	for ( GameplayEffect *e = GetFirstActive(); e != nullptr; e = GetNextActive( e ) ) {
		if ( e->ownerUnit == h && e->typeId == type && ( !activeOnly || e->active != 0 ) ) {
			return e;
		}
	}
	return nullptr;
}

uint32_t GameplayEffectManager::CountEffectsOfUnit( const Unit *unit, int32_t type ) const {
	uint32_t n = 0;
	if ( unit == nullptr ) {
		return 0;
	}
	const uint32_t h = unit->GetHandleWord();
	for ( const GameplayEffect *e = GetFirstActive(); e != nullptr; e = GetNextActive( e ) ) {
		n += e->ownerUnit == h && e->typeId == type ? 1u : 0u;
	}
	return n;
}

/*
================
GameplayEffectManager::ReleaseEffectsOfUnit

Each effect attached to the unit: a child first makes its parent forget the unit, then it is released.
================
*/
void GameplayEffectManager::ReleaseEffectsOfUnit( Unit *unit ) {
	if ( unit == nullptr ) {
		return;
	}
	const uint32_t h = unit->GetHandleWord();
	Walk( [&]( GameplayEffect &e ) {
		if ( e.ownerUnit != h ) {
			return;
		}
		// Comes before the release, because ReleaseEffect resets the effect and the parent link
		// cannot be relied on afterwards.
		if ( e.parent != nullptr ) {
			e.parent->ForgetTrackedUnit( unit );
		}
		ReleaseEffect( &e );
	} );
}

void GameplayEffectManager::DeactivateEffectsOfUnit( Unit *unit ) {
	if ( unit == nullptr ) {
		return;
	}
	const uint32_t h = unit->GetHandleWord();
	Walk( [h]( GameplayEffect &e ) {
		if ( e.ownerUnit == h ) {
			e.Deactivate();
		}
	} );
}

void GameplayEffectManager::ReleaseEffectsOfObject( uint32_t objectHandle ) {
	if ( objectHandle == GameplayEffect::NO_HANDLE ) {
		return;
	}
	Walk( [&]( GameplayEffect &e ) {
		if ( e.ownerObject == objectHandle ) {
			ReleaseEffect( &e );
		}
	} );
}

void GameplayEffectManager::ReleaseBuildingEffect( uint32_t index ) {
	GameplayEffect *e = GetEffect( index );
	if ( e == nullptr || e->inActiveList == 0 ) {
		return;
	}
	// Has to be set before ReleaseEffect, so that the effect already knows to leave the building's
	// list alone while it is torn down.
	e->ownerListGone = 1;
	ReleaseEffect( e );
}

void GameplayEffectManager::ForgetUnit( Unit *unit ) {
	if ( unit == nullptr ) {
		return;
	}
	const uint32_t h = unit->GetHandleWord();
	Walk( [&]( GameplayEffect &e ) {
		if ( e.IsTracking( h ) ) {
			e.ForgetTrackedUnit( unit );
		}
	} );
}

void GameplayEffectManager::UnitRemoved( Unit *unit ) {
	if ( unit == nullptr ) {
		return;
	}
	// Health is tested besides the state, so a unit at 0 health counts as dead even if its state
	// does not say so yet. The death chains run before ForgetUnit and can still find the unit in
	// tracked lists.
	if ( unit->IsDeadOrIncapacitated() || unit->GetHealth() <= 0.0f ) {
		OnUnitDied( unit );
	}
	ForgetUnit( unit );
}

void GameplayEffectManager::UnitStored( Unit *unit ) {
	if ( unit == nullptr ) {
		return;
	}
	OnUnitEntersLimbo( unit );
	ForgetUnit( unit );
}

GameplayEffect *GameplayEffectManager::StartObjectEffect( int32_t type, uint32_t objectHandle, int32_t player ) {
	Object *object = g_ObjectManager.Resolve( ObjectHandle( objectHandle ) );
	if ( object == nullptr ) {
		return nullptr;
	}
	GameplayEffect *e = CreateEffect( type );
	if ( e == nullptr ) {
		return nullptr;
	}
	e->AttachToObject( object );
	e->owningPlayer = player;
	if ( !e->Activate() ) {
		ReleaseEffect( e );
		return nullptr;
	}
	// Activate may report success although a chain has released the effect meanwhile. Type -1
	// shows that, and the caller gets null instead of a pointer to a free slot.
	return e->typeId != -1 ? e : nullptr;
}

/*
================
Broadcasts
================
*/
void GameplayEffectManager::OnAnimationEvent( Unit *unit, int32_t key ) {
	// The broadcasts do not filter by unit; the effects' own handlers decide whether the event
	// concerns them.
	Broadcast( [&]( GameplayEffect &e ) { e.OnAnimationEvent( unit, key ); } );
}

void GameplayEffectManager::OnProjectileHit( int32_t launcher, int32_t weaponType, bool endedWithoutTarget, BaseObject *hit,
											 const Q_Vector *position ) {
	Broadcast( [&]( GameplayEffect &e ) { e.OnProjectileHit( launcher, weaponType, endedWithoutTarget, hit, position ); } );
}

void GameplayEffectManager::OnUnitAttacks( Unit *attacker, Unit *victim ) {
	Broadcast( [&]( GameplayEffect &e ) { e.OnUnitAttacks( attacker, victim ); } );
}

void GameplayEffectManager::OnUnitAttacked( Unit *attacker, Unit *victim ) {
	Broadcast( [&]( GameplayEffect &e ) { e.OnUnitAttacked( attacker, victim ); } );
}

void GameplayEffectManager::OnUnitDied( Unit *unit ) {
	Broadcast( [&]( GameplayEffect &e ) { e.OnUnitDied( unit ); } );
}

void GameplayEffectManager::OnUnitEntersBuilding( Unit *unit, Building *building ) {
	Broadcast( [&]( GameplayEffect &e ) { e.OnUnitEntersBuilding( unit, building ); } );
}

void GameplayEffectManager::OnOrderFinished( Unit *unit ) {
	Broadcast( [&]( GameplayEffect &e ) { e.OnOrderFinished( unit ); } );
}

void GameplayEffectManager::OnAttackHitBegins( Unit *unit ) {
	Broadcast( [&]( GameplayEffect &e ) { e.OnAttackHitBegins( unit ); } );
}

void GameplayEffectManager::OnAttackHitEnds( Unit *unit ) {
	Broadcast( [&]( GameplayEffect &e ) { e.OnAttackHitEnds( unit ); } );
}

void GameplayEffectManager::OnUnitEntersLimbo( Unit *unit ) {
	Broadcast( [&]( GameplayEffect &e ) { e.OnUnitEntersLimbo( unit ); } );
}

void GameplayEffectManager::OnShieldDepleted( Unit *unit ) {
	Broadcast( [&]( GameplayEffect &e ) { e.OnShieldDepleted( unit ); } );
}

void GameplayEffectManager::OnAnimationFinished( int32_t animation ) {
	Broadcast( [&]( GameplayEffect &e ) { e.OnAnimationFinished( animation ); } );
}

/*
================
GameplayEffectManager::AddToStateHash

The active list as pool indices, the free-list order, then each live effect.
================
*/
void GameplayEffectManager::AddToStateHash( StateHash &hash ) const {
	if ( pool == nullptr ) {
		return;
	}
	hash.AddU32( activeCount );
	for ( const GameplayEffect *e = GetFirstActive(); e != nullptr; e = GetNextActive( e ) ) {
		hash.AddU32( e->poolIndex );
	}
	// The free order is simulated state, since CreateEffect takes the head: two games with the
	// same live effects but different free orders would put the next effect in different slots.
	for ( int32_t i = freeHead; i >= 0; i = pool[i].listNext ) {
		hash.AddI32( i );
	}
	for ( const GameplayEffect *e = GetFirstActive(); e != nullptr; e = GetNextActive( e ) ) {
		e->AddToStateHash( hash );
	}
	g_EffectArmourBonus.AddToStateHash( hash );
}
