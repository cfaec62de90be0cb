#ifndef ORDERS_UNITSTATE_H
#define ORDERS_UNITSTATE_H

#include <cstdint>
#include <vector>

#include "base/Q_List.h"
#include "base/Q_Vector.h"
#include "orders/OrderUnitInterface.h"
#include "orders/UnitOrder.h"
#include "orders/UnitSuborder.h"

class Unit;
class Q_ByteReader;
class Q_ByteWriter;
class StateHash;

/*
===============================================================================

	UnitState

	A unit's behaviour state machine and the owner of its order queue and
	suborder queue. From Init to Reset the order queue holds at least one
	order and its last one is the resting order (type 0, or 30 for spawned
	creatures). States 0, 1 and 7 run the queues each step; the special
	states run the handlers registered for them and leave the queues waiting.

===============================================================================
*/

typedef void ( *UnitStateHandler )( UnitState &state );

class UnitState {
public:
	static constexpr int32_t NUM_STATES = 17;

	UnitState();
	~UnitState();
	UnitState( const UnitState & ) = delete;
	UnitState &operator=( const UnitState & ) = delete;

	// Binds the unit and issues its resting order; false (state reset) when no order record is free.
	bool Init( Unit *owner );
	// Returns every record to its pool without abort or finish; state -1.
	void Reset();
	void Release() { Reset(); }
	void ResetStateTime();

	// Once per simulation step.
	void ProcessState();
	void RunOrders();

	// Order queue by issue mode; false when the queue refuses the order.
	bool		   QueueOrder( UnitOrder *order );
	bool		   ReplaceOrders( UnitOrder *order );
	bool		   PushOrderFront( UnitOrder *order );
	void		   AbortCurrentOrder( int32_t flag );
	void		   FinishCurrentOrder( bool noFollowUp );
	void		   FollowUpAfterOrder();
	// Worker activity of an order type.
	static int32_t GetActivityForOrder( int32_t type );

	UnitOrder *GetCurrentOrder() { return Q_List<UnitOrder>::GetNodeData( orders.GetHeadNode() ); }
	UnitOrder *GetTailOrder();
	int32_t	   GetCurrentOrderType() { return GetCurrentOrder()->type; }
	UnitOrder *GetLastOrder( Q_List<UnitOrder>::Node **iterator );
	UnitOrder *GetFirstQueuedOrder( Q_List<UnitOrder>::Node **iterator );
	UnitOrder *GetNextQueuedOrder( Q_List<UnitOrder>::Node **iterator );
	UnitOrder *GetPreviousQueuedOrder( Q_List<UnitOrder>::Node **iterator );
	bool	   HasOrderOfType( int32_t type );
	int32_t	   CountOrdersOfType( int32_t type );
	UnitOrder *FindFirstOrderOfType( int32_t type, Q_List<UnitOrder>::Node **iterator );
	UnitOrder *FindNextOrderOfType( int32_t type, Q_List<UnitOrder>::Node **iterator );
	// The run flag of the order after the current one.
	bool	   IsNextOrderRunning() { return orders.GetHeadNode() != nullptr && orders.GetHeadNode()->next != nullptr && orders.GetHeadNode()->next->data->run; }
	uint32_t   GetOrderCount() const { return orders.GetCount(); }

	// Unit queries.
	bool IsDead() const;
	bool IsIncapacitated() const;
	bool IsRunning();
	bool HasRunFlag();
	bool IsScripted();

	// State entries.
	void		SetNormal();
	void		StunByHit( int32_t durationMs );
	void		Stun( int32_t durationMs );
	void		SetPassive();
	// Puts the unit into a special state (the special-state entries use it).
	void		EnterState( int32_t newState, int32_t newSubstate );
	// Registers the handler of a special state (2 to 6, 10 to 16); null removes it.
	static void SetStateHandler( int32_t state, UnitStateHandler handler );
	static void ClearStateHandlers();
	// Registers the handlers of the summoning, dying, stun, knock-back and creature states.
	static void RegisterSpecialStateHandlers();

	// Summoning and dying.
	void SetSummoning();
	void Die();
	void DieWithEffect();
	void StrikeCorpse();
	void SetRemoving();

	// Knock-back and fall. KnockBack refuses (false, nothing changed) a non-finite source, strength or
	// angle; false too when the unit's state lets nothing throw it.
	bool KnockBack( const Q_Vector &source, float strength, float angleDeg );
	void Fall();

	// Creature and scripted-animation states. The animation entries refuse an id outside 0 to 99.
	void SetSpiderInTree( bool waiting );
	void SetSpiderDescending();
	void SetInEggSac();
	void SetGestating();
	void SetCaughtInWeb();
	bool PlayAnimationOnce( int32_t animation, int32_t variant );
	bool PlayAnimationLooped( int32_t animation, int32_t variant );

	// Suborder queue by issue mode.
	void		  QueueSuborder( UnitSuborder *suborder );
	void		  ReplaceSuborders( UnitSuborder *suborder );
	void		  PushSuborderFront( UnitSuborder *suborder );
	void		  AbortCurrentSuborder( int32_t flag );
	void		  AbortAllSuborders( int32_t flag );
	void		  FreeAllSuborders();
	void		  FinishSuborder( UnitSuborder *suborder );
	UnitSuborder *GetCurrentSuborder() { return Q_List<UnitSuborder>::GetNodeData( suborders.GetHeadNode() ); }
	int32_t		  GetCurrentSuborderType();
	bool		  HasSuborderOfType( int32_t type );
	UnitSuborder *GetFirstSuborder( Q_List<UnitSuborder>::Node **iterator );
	UnitSuborder *GetNextSuborder( Q_List<UnitSuborder>::Node *node, Q_List<UnitSuborder>::Node **iterator );
	UnitSuborder *GetSuborderAfter( const UnitSuborder *suborder );
	uint32_t	  GetSuborderCount() const { return suborders.GetCount(); }

	// Animation lock.
	void SetAnimationLock( bool locked, int32_t suborderIndex );
	bool IsAnimationLockHeld( int32_t suborderIndex );
	void RequestAnimation( int32_t animation, bool raw );

	// Chain targets.
	void	 SetChainOrigin( const Q_Vector &position );
	void	 ClearChain();
	void	 AddChainTarget( Unit *target );
	Unit	*GetFirstChainTarget( Q_List<Unit>::Node **iterator );
	Unit	*GetNextChainTarget( Q_List<Unit>::Node **iterator );
	void	 BuildChain( Unit *firstTarget, int32_t weaponType );
	Unit	*FindNextChainTarget( Unit *from, int32_t weaponType, const Q_Vector &start );
	uint32_t GetChainCount() const { return chainTargets.GetCount(); }

	// The forced attack an effect gives: a unit, building or map object (its handle, with the weapon) or a
	// position. Setting either clears the other; Clear drops both.
	void SetForcedAttackTarget( uint32_t targetHandle, int32_t weaponType );
	void SetForcedAttackPosition( const Q_Vector &position );
	void ClearForcedAttackTarget();
	bool HasForcedAttack() const { return forcedTarget != 0xFFFFFFFFu || forcedAtPosition; }

	// The save record.
	bool Write( Q_ByteWriter &writer ) const;
	// The same record appended to out.
	bool WriteToBytes( std::vector<uint8_t> &out ) const;
	// Reads a record written by Write into this reset state for owner; false, linking nothing, on bad input.
	bool Read( Q_ByteReader &reader, Unit *owner );
	void AddToStateHash( StateHash &hash ) const;

	Unit				*unit;
	uint32_t			 stateStartTime;
	uint32_t			 lastCheckTime;
	int32_t				 state;
	int32_t				 substate;
	Q_List<UnitOrder>	 orders;
	Q_List<UnitSuborder> suborders;
	Q_Vector			 throwVector;
	int32_t				 spare;
	uint32_t			 lastHealTime;
	int32_t				 state16Duration;
	int32_t				 state5Duration;
	bool				 chainActive;
	Q_Vector			 chainPosition;
	Q_List<Unit>		 chainTargets;
	int32_t				 animationId;
	int32_t				 animationParam;
	bool				 animationLocked;
	int32_t				 lockSuborderIndex;
	uint32_t			 forcedTarget = 0xFFFFFFFFu;
	int32_t				 forcedWeapon = -1;
	bool				 forcedAtPosition = false;
	Q_Vector			 forcedPosition;

	// The unit's animation has finished, completed a loop pass or stands at speed 0.
	bool IsAnimationOver();
};

/*
===============================================================================

	Unit states of the unit slots

	One UnitState per unit slot; the unit core reaches them through its
	services, the orders through GetUnitState.

===============================================================================
*/

extern UnitState g_UnitStates[MAX_ORDER_UNITS];

// After every saved-game section was read: each loaded state's chain targets rebuilt from their saved
// handles in saved order, so a unit of a later slot is kept and a handle that names no live unit is dropped.
void ResolveLoadedChainTargets();

// The state of a slot; null for a slot out of range.
inline UnitState *GetUnitStateOfSlot( int32_t slot ) {
	return slot >= 0 && slot < MAX_ORDER_UNITS ? &g_UnitStates[slot] : nullptr;
}
// The state of a unit's slot; null for null or a slot out of range.
inline UnitState *GetUnitState( const Unit *unit ) {
	if ( unit == nullptr || g_OrderUnits == nullptr ) {
		return nullptr;
	}
	return GetUnitStateOfSlot( g_OrderUnits->GetSlot( unit ) );
}
// Resets every slot's state.
void ResetAllUnitStates();
// A new level's orders: every slot's state and patrol route cleared, the pools' free lists in index order, so the
// level starts the same whatever ran before it.
void ResetOrdersForLevel();
// Registers and unregisters the orders with the state hash under STATE_HASH_ORDERS.
bool RegisterOrdersStateHash();
void UnregisterOrdersStateHash();

#endif
