#ifndef POWERS_GAMEPLAYEFFECTMANAGER_H
#define POWERS_GAMEPLAYEFFECTMANAGER_H

#include <cstdint>
#include <cstdio>

#include "app/SimulationStep.h"
#include "app/StateHash.h"
#include "powers/GameplayEffect.h"

class Q_File;

/*
===============================================================================

	GameplayEffectManager

	The fixed pool of 500 gameplay effects: slot i keeps pool index i for its
	life. Each slot is in the active list (the live effects in creation
	order) or the free list. Update runs once per step at the effects' slot
	of the simulation step; the broadcasts relay game events to every live
	effect in list order.

	Walks (Update, broadcasts, the owner releases) visit each live effect
	once even while effects release themselves or others: a walk whose
	current effect is released goes on after the nearest live effect it
	already visited. Effects created during a walk join the tail and are
	visited by it. Broadcasts nested deeper than eight (a chain whose damage
	reports another attack, and so on) are skipped.

	While set up the manager joins the state hash under STATE_HASH_POWERS:
	the active list, the free-list order and every live effect's simulated
	fields.

===============================================================================
*/

/*
================
EffectArmourBonus

The armour bonus that effects (opcodes 27 and 28) add to each unit, kept per unit slot with the unit's
handle: a slot taken by another unit reads 0. The units read it through their services.
================
*/
class EffectArmourBonus {
public:
	static constexpr uint32_t SLOTS = 1000;

	float Get( const Unit *unit ) const;
	void  Add( const Unit *unit, float amount );
	void  Forget( const Unit *unit );
	void  Clear();
	void  AddToStateHash( StateHash &hash ) const;
	// The used slots (slot, handle, bonus), for the powers continuation entry.
	bool  SaveState( Q_File &file ) const;
	bool  LoadState( Q_File &file );

private:
	uint32_t handles[SLOTS] = {};
	float	 bonus[SLOTS] = {};
};

extern EffectArmourBonus g_EffectArmourBonus;

class GameplayEffectManager : public StateHashContributor, public SimulationStepClient {
public:
	static constexpr uint32_t POOL_SIZE = 500;
	static constexpr int32_t  MAX_BROADCAST_DEPTH = 8;
	static constexpr int32_t  MAX_WALKS = 24;

	GameplayEffectManager() = default;
	~GameplayEffectManager() override;
	GameplayEffectManager( const GameplayEffectManager & ) = delete;
	GameplayEffectManager &operator=( const GameplayEffectManager & ) = delete;

	bool Init();
	void Free();
	void Kill() { Free(); }
	bool IsInitialised() const { return initialised; }

	// Registers Update at its step slot and the state hash; Unregister undoes both.
	void Register();
	void Unregister();

	GameplayEffect *CreateEffect( int32_t type );
	void			ReleaseEffect( GameplayEffect *effect );
	void			ReleaseAll();
	void			Update( uint32_t now );
	GameplayEffect *GetEffect( uint32_t index ) const;
	GameplayEffect *TakeFreeEffect( uint32_t index );
	uint32_t		CountEffects( int32_t type, int32_t owningPlayer ) const;
	void			ReleaseOldestEffect( int32_t type, int32_t owningPlayer );

	uint32_t		GetActiveCount() const { return activeCount; }
	GameplayEffect *GetFirstActive() const { return activeHead >= 0 ? &pool[activeHead] : nullptr; }
	GameplayEffect *GetNextActive( const GameplayEffect *e ) const {
		return e != nullptr && e->listNext >= 0 ? &pool[e->listNext] : nullptr;
	}
	GameplayEffect *GetFirstFree() const { return freeHead >= 0 ? &pool[freeHead] : nullptr; }

	// The live effects attached to an object, in list order.
	GameplayEffect *FindEffectOfUnit( const Unit *unit, int32_t type, bool activeOnly ) const;
	uint32_t		CountEffectsOfUnit( const Unit *unit, int32_t type ) const;
	void			ReleaseEffectsOfUnit( Unit *unit );
	void			DeactivateEffectsOfUnit( Unit *unit );
	void			ReleaseEffectsOfObject( uint32_t objectHandle );
	// A building releases an effect of its own list while it walks that list: the effect leaves it alone.
	void			ReleaseBuildingEffect( uint32_t index );
	// Drops the unit from every effect's tracked list (kind 17 where a list empties).
	void			ForgetUnit( Unit *unit );
	// The unit leaves the world for good: the death triggers first when it died, then every effect forgets it;
	// its own effects are released later (ReleaseEffectsOfUnit).
	void			UnitRemoved( Unit *unit );
	// The unit went into limbo: the kind-24 triggers, then every effect forgets it.
	void			UnitStored( Unit *unit );
	// A map object starts an effect of its type: attached to it, sourced from its creator, owned by player.
	GameplayEffect *StartObjectEffect( int32_t type, uint32_t objectHandle, int32_t player );

	// ---- broadcasts ----
	void OnAnimationEvent( Unit *unit, int32_t key );
	void OnProjectileHit( int32_t launcher, int32_t weaponType, bool endedWithoutTarget, BaseObject *hit, const Q_Vector *position );
	void OnUnitAttacks( Unit *attacker, Unit *victim );
	void OnUnitAttacked( Unit *attacker, Unit *victim );
	void OnUnitDied( Unit *unit );
	void OnUnitEntersBuilding( Unit *unit, Building *building );
	void OnOrderFinished( Unit *unit );
	void OnAttackHitBegins( Unit *unit );
	void OnAttackHitEnds( Unit *unit );
	void OnUnitEntersLimbo( Unit *unit );
	void OnShieldDepleted( Unit *unit );
	void OnAnimationFinished( int32_t animation );

	// Visits every live effect once (see above); false when the walk was refused (too deep).
	template <class F>
	bool Walk( F &&visit );

	void AddToStateHash( StateHash &hash ) const override;

	// Section 12's block (powers/PowersSave.cpp); the continuation holds the free-list order and what the block leaves out.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	bool SaveContinuation( Q_File &file ) const;
	bool LoadContinuation( Q_File &file );
	void StepUpdate( uint32_t t, uint32_t ) override { Update( t ); }

private:
	template <class F>
	void Broadcast( F &&visit );
	void Unlink( GameplayEffect &e, int32_t &head, int32_t &tail );
	void LinkTail( GameplayEffect &e, int32_t &head, int32_t &tail );

	GameplayEffect *pool = nullptr;
	bool			initialised = false;
	bool			registered = false;
	int32_t			activeHead = -1;
	int32_t			activeTail = -1;
	int32_t			freeHead = -1;
	int32_t			freeTail = -1;
	uint32_t		activeCount = 0;
	int32_t			walkDepth = 0;
	int32_t			walkCurrent[MAX_WALKS] = {};
	int32_t			walkResume[MAX_WALKS] = {}; // -2: the current effect is still live
	int32_t			broadcastDepth = 0;
	bool			depthLogged = false;
};

extern GameplayEffectManager g_GameplayEffectManager;

template <class F>
bool GameplayEffectManager::Walk( F &&visit ) {
	if ( pool == nullptr || walkDepth >= MAX_WALKS ) {
		return false;
	}
	const int32_t d = walkDepth++;
	int32_t		  current = activeHead;
	while ( current >= 0 ) {
		walkCurrent[d] = current;
		walkResume[d] = -2;
		visit( pool[current] );
		if ( walkResume[d] == -2 ) {
			current = pool[current].listNext;
		} else {
			current = walkResume[d] == -1 ? activeHead : pool[walkResume[d]].listNext;
		}
	}
	walkDepth--;
	return true;
}

template <class F>
void GameplayEffectManager::Broadcast( F &&visit ) {
	if ( broadcastDepth >= MAX_BROADCAST_DEPTH ) {
		if ( !depthLogged ) {
			fprintf( stderr, "Effects: game events nested deeper than %d; the deeper ones are skipped\n", MAX_BROADCAST_DEPTH );
			depthLogged = true;
		}
		return;
	}
	broadcastDepth++;
	Walk( [&]( GameplayEffect &e ) {
		if ( e.typeId != -1 ) {
			visit( e );
		}
	} );
	broadcastDepth--;
}

#endif
