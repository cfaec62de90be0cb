#ifndef POWERS_GAMEPLAYEFFECT_H
#define POWERS_GAMEPLAYEFFECT_H

#include <cstdint>

#include "app/ObjectHandle.h"
#include "base/Q_ValueList.h"
#include "base/Q_Vector.h"
#include "powers/EffectTriggerTables.h"

class BaseObject;
class Building;
class Object;
class StateHash;
class Unit;

/*
===============================================================================

	GameplayEffect

	The running instance of one effect type: its owner (a unit, building,
	map object or fixed position), its target, an enable bit per trigger id,
	three timers, three kept visual effects and model attachments, a
	recharge, a parent and children, and the units its range triggers track.
	Every effect lives in the pool of GameplayEffectManager; other code keeps
	its pool index, and handles of owners and targets are resolved at every
	use, so an object that left the pool is simply skipped.

	The objects an effect is attached to are the live effects whose owner
	names them, in the manager's list order; buildings also keep the pool
	indices in their own list, which they release when destroyed.

	Once an effect is released (type id -1) every trigger loop and chain that
	was running on it stops.

===============================================================================
*/

typedef void ( *EffectRechargeCallback )( uint32_t durationMs, void *user );

struct EffectTimer {
	uint32_t start = 0;
	uint32_t interval = 0;
	uint8_t	 running = 0;
};

class GameplayEffect {
public:
	static constexpr uint32_t NO_HANDLE = 0xFFFFFFFFu;
	static constexpr uint32_t ENABLE_WORDS = ( EFFECT_TRIGGER_BITS + 31 ) / 32;
	static constexpr int32_t  NUM_TIMERS = 3;
	static constexpr int32_t  NUM_KEPT = 3;

	GameplayEffect();
	GameplayEffect( const GameplayEffect & ) = delete;
	GameplayEffect &operator=( const GameplayEffect & ) = delete;

	// ---- lifecycle ----
	bool Setup( int32_t type );
	void Reset();
	void Clear();

	// ---- attaching ----
	void AttachToUnit( Unit *unit );
	void AttachToBuilding( Building *building );
	void AttachToObject( Object *object );
	void AttachToPosition( const Q_Vector &position, int32_t playerSlot );
	void Detach();

	// ---- targeting ----
	bool SetTargetUnit( Unit *unit );
	bool SetTargetBuilding( Building *building );
	bool SetTargetObject( Object *object );
	bool SetTargetPosition( const Q_Vector &position );
	void ClearTarget();
	bool CanTargetUnit( const Unit *unit, bool checkRange ) const;
	bool CanTargetBuilding( const Building *building, bool checkRange ) const;
	bool CanTargetObject( const Object *object, bool checkRange ) const;
	bool CanTargetPosition( const Q_Vector &position, bool checkRange ) const;

	// The tests of a rules row, from this effect's owner and owner player.
	bool  IsValidUnitTarget( const Unit *unit, const EffectAreaRecord *rules, bool checkRange ) const;
	bool  IsValidBuildingTarget( const Building *building, const EffectAreaRecord *rules, bool checkRange ) const;
	bool  IsValidObjectTarget( const Object *object, const EffectAreaRecord *rules, bool checkRange ) const;
	bool  IsValidPositionTarget( const Q_Vector &position, const EffectAreaRecord *rules, bool checkRange ) const;
	bool  IsInRange( const Q_Vector &position, const EffectAreaRecord *rules ) const;
	float GetRange() const;

	// ---- activation ----
	bool Activate();
	bool ActivateOnUnit( Unit *unit );
	bool ActivateOnBuilding( Building *building );
	bool ActivateOnObject( Object *object );
	bool ActivateOnPosition( const Q_Vector &position );
	bool Deactivate();
	void EndActivation( bool startRecharge );
	void MarkActive() { active = 1; }

	// ---- recharge ----
	bool  IsBlocked() const { return recharging != 0; }
	void  StartRecharge();
	float GetRechargeProgress() const { return rechargeProgress; }
	void  SetRechargeRate( float rate ) { rechargeRate = rate; }
	void  SetRechargeCallback( EffectRechargeCallback function, void *user );

	// ---- timers ----
	void StartTimer( int32_t index, uint32_t intervalMs );
	void RestartTimer( int32_t index );
	void StopTimer( int32_t index );

	// ---- queries ----
	uint32_t			  GetOwnerHandle() const;
	Q_Vector			  GetOwnerPosition() const;
	Q_Vector			  GetOwnerFacing() const;
	int32_t				  GetOwnerPlayer() const;
	bool				  GetTargetPosition( Q_Vector &out ) const;
	Unit				 *GetOwnerUnit() const;
	Building			 *GetOwnerBuilding() const;
	Object				 *GetOwnerObject() const;
	Unit				 *GetTargetUnit() const;
	Building			 *GetTargetBuilding() const;
	Object				 *GetTargetObject() const;
	const GameplayEffect *GetRoot() const;
	bool				  IsReleasedEffect() const { return typeId == -1; }
	bool				  IsActive() const { return active != 0; }
	bool				  IsEnabled( uint32_t id ) const { return id < EFFECT_TRIGGER_BITS && ( ( enabled[id >> 5] >> ( id & 31 ) ) & 1u ) != 0; }
	void				  SetEnabled( uint32_t id, bool on );

	// ---- tracked units ----
	void ForgetTrackedUnit( Unit *unit );
	bool IsTracking( uint32_t handle ) const { return trackedUnits.Find( handle ) != nullptr; }

	// ---- per step ----
	void Update( uint32_t now );

	// ---- triggers ----
	void	 FireActivationTriggers();
	// After a saved game is read (kept visual effects are not saved): the kept visual effects that the enabled
	// activation chains start on the owner unit, started again in the slots that are empty. Presentation only:
	// no other action runs. Returns the number started.
	uint32_t RestartKeptVisuals();
	void	 FireDeactivationTriggers();
	void	 FireTimerTriggers( int32_t timer );
	void	 FireTrackedListEmptied();
	void	 PollTriggers();
	void	 OnAnimationEvent( Unit *unit, int32_t key );
	void	 OnProjectileHit( int32_t launcher, int32_t weaponType, bool endedWithoutTarget, BaseObject *hit, const Q_Vector *position );
	void	 OnUnitAttacks( Unit *attacker, Unit *victim );
	void	 OnUnitAttacked( Unit *attacker, Unit *victim );
	void	 OnUnitDied( Unit *unit );
	void	 OnUnitEntersBuilding( Unit *unit, Building *building );
	void	 OnOrderFinished( Unit *unit );
	void	 OnAttackHitBegins( Unit *unit );
	void	 OnAttackHitEnds( Unit *unit );
	void	 OnUnitEntersLimbo( Unit *unit );
	void	 OnShieldDepleted( Unit *unit );
	void	 OnAnimationFinished( int32_t animation );

	// ---- chains ----
	void RunEffectChain( const EffectTrigger *trigger );
	void ExecuteEffectRecord( const EffectActionRecord &action );
	void ApplyToArea( const EffectActionRecord &action );
	void ApplyToUnitInArea( Unit *unit, const EffectActionRecord &action );
	void ApplyToBuildingInArea( Building *building, const EffectActionRecord &action );

	// The simulated fields, in their order.
	void AddToStateHash( StateHash &hash ) const;

	// ==== fields (saved games reach them by pool index and handle) ====
	int32_t						 typeId;
	uint32_t					 poolIndex;
	uint8_t						 active;
	const EffectTriggerTable	*triggerTable;
	const NameTwentyValueRecord *typeRow;
	uint8_t						 held;
	uint32_t					 ownerUnit;
	uint32_t					 ownerBuilding;
	uint32_t					 ownerObject;
	uint8_t						 ownerIsPosition;
	Q_Vector					 ownerPosition;
	int32_t						 ownerPlayer;
	uint32_t					 targetUnit;
	uint32_t					 targetBuilding;
	uint32_t					 targetObject;
	uint8_t						 targetIsPosition;
	Q_Vector					 targetPosition;
	uint32_t					 enabled[ENABLE_WORDS];
	EffectTimer					 timers[NUM_TIMERS];
	uint32_t					 keptEffects[NUM_KEPT];		// presentation: visual effect handles
	void						*keptAttachments[NUM_KEPT]; // presentation: model attachments
	uint8_t						 recharging;
	uint32_t					 rechargeDuration;
	float						 rechargeProgress;
	float						 rechargeRate;
	EffectRechargeCallback		 rechargeCallback;
	void						*rechargeUser;
	uint32_t					 lastUpdateTime;
	GameplayEffect				*parent;
	Q_ValueList<uint32_t>		 children;	   // pool indices
	Q_ValueList<uint32_t>		 trackedUnits; // unit handle words
	uint32_t					 sourceUnit;
	uint32_t					 sourceBuilding;
	uint32_t					 sourceObject;
	int32_t						 owningPlayer;
	uint32_t					 activationTime;
	uint32_t					 releaseWhenDone;

	// The manager's list links (pool indices, -1 none) and which list holds the effect.
	int32_t	 listPrevious;
	int32_t	 listNext;
	uint8_t	 inActiveList;
	uint8_t	 deactivating;	 // the deactivation triggers run: a nested Deactivate is refused
	uint8_t	 ownerListGone;	 // the owning building empties its own list: Detach leaves it alone
	uint32_t poolGeneration; // advanced by every Clear: a chain stops once its effect was released or reused

private:
	void RunKind( int32_t	  kind, bool ( *condition )( const GameplayEffect &, const EffectTrigger &, const void	   *),
				  const void *context );
	void ScanRange( const EffectTrigger &trigger );
	bool PollTrackedUnits( const EffectTrigger &trigger, bool dropDead );
	void PollLeaving( const EffectTrigger &trigger );
	bool SidesAdmit( const Unit *unit, const EffectAreaRecord *rules ) const;
	void DropTracked( uint32_t handle );
	void ReleaseChildren();
	void KillKeptEffects();
	bool ApplyTargetTest( bool ok );

	// The per-object forms of an action.
	void ActOnUnit( Unit *unit, const EffectActionRecord &action, bool inArea );
	void ActOnBuilding( Building *building, const EffectActionRecord &action );
	void ActOnObject( Object *object, const EffectActionRecord &action );
	void ActOnPosition( const Q_Vector &position, const EffectActionRecord &action, bool ownerSide );
	void SpawnOnUnit( Unit *unit, const EffectActionRecord &action );
	void SpawnOnBuilding( Building *building, const EffectActionRecord &action );
	void SpawnAtPosition( const Q_Vector &position, const EffectActionRecord &action );
	void ChangeHealthOverTime( Unit *unit, float change, bool neverKill, bool applyToDead );
	void StartVisualOnUnit( Unit *unit, const EffectActionRecord &action );
	void DestroyOwner();
};

#endif
