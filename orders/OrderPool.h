#ifndef ORDERS_ORDERPOOL_H
#define ORDERS_ORDERPOOL_H

#include <cstdint>

#include "base/Q_List.h"
#include "base/Q_Matrix.h"
#include "base/Q_Vector.h"
#include "orders/UnitOrder.h"
#include "orders/UnitSuborder.h"

class Unit;
class Building;
class Object;
class Q_ByteReader;
class Q_ByteWriter;
class StateHash;

/*
===============================================================================

	OrderPool

	A fixed pool of 10000 records, unit orders in g_OrderPools[0] and
	suborders in g_OrderPools[1] (g_SuborderPool). Allocation takes the head
	of the free list and freeing appends to its tail, so every machine hands
	out the same records in the same order. The issuers fill a record and
	hand it to its unit's queue by issue mode; a record that no queue takes
	goes back to the free list. An empty free list issues nothing.

===============================================================================
*/

class OrderPool {
public:
	enum Kind {
		ORDERS = 0,
		SUBORDERS = 1
	};

	explicit OrderPool( Kind kind );
	~OrderPool();
	OrderPool( const OrderPool & ) = delete;
	OrderPool &operator=( const OrderPool & ) = delete;

	// Creates the records of this pool's kind; true when they exist.
	bool Init();
	// Frees the records; safe when not set up.
	void Kill();
	bool IsInitialised() const { return orders != nullptr || suborders != nullptr; }
	Kind GetKind() const { return kind; }

	// Orders.
	bool	   Create();
	void	   Destroy();
	// The head of the free list, reset; null when every record is in use.
	UnitOrder *AllocOrder();
	void	   FreeOrder( UnitOrder *record );
	// The free record with that pool index, unlinked; null when it is not free.
	UnitOrder *TakeOrderByIndex( int32_t poolIndex );
	UnitOrder *GetOrder( int32_t poolIndex ) const;

	// Suborders.
	bool		  CreateSuborders();
	void		  DestroySuborders();
	UnitSuborder *AllocSuborder();
	void		  FreeOrder( UnitSuborder *record );
	UnitSuborder *TakeSuborderByIndex( int32_t poolIndex );
	UnitSuborder *GetSuborder( int32_t poolIndex ) const;

	uint32_t GetFreeCount() const;
	// The free records relinked in index order, as a fresh pool hands them out.
	void	 RelinkFreeList();
	// Adds the free list as a sequence of pool indexes.
	void	 AddToStateHash( StateHash &hash ) const;
	// The free list's order for a saved game (orders/OrderPoolSave.cpp): the count, then the pool indices. Reading
	// needs exactly the records free now, each once; false leaves the list as it is.
	void	 WriteFreeList( Q_ByteWriter &out ) const;
	bool	 ReadFreeList( Q_ByteReader &in );

	// Order issuers (called on g_OrderPools[0]). Flags follow the target: ignoreEnemies, isRunning,
	// mode, isScripted.
	void IssueIdle( Unit *unit );
	void IssueSpawnedIdle( Unit *unit );
	void IssueGuardTarget( Unit *unit, int32_t kind, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueGuardTarget( Unit *unit, Unit *target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueGuardTarget( Unit *unit, Building *target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueGuardLocation( Unit *unit, float x, float y, float z, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueGuardLocation( Unit *unit, const Q_Vector &point, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueMove( Unit *unit, const Q_Vector &point, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueMoveTo( Unit *unit, float x, float y, float z, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueAttackBuilding( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueAttackBuilding( Unit *unit, Building *target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueAttackObject( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueAttackObject( Unit *unit, Object *target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueAttackUnit( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueAttackUnit( Unit *unit, Unit *target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueAttackGround( Unit *unit, const Q_Vector &point, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueGarrisonBuilding( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueGarrisonBuilding( Unit *unit, Building *target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueConstructBuilding( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueConstructBuilding( Unit *unit, Building *target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueConstructBuildingAt( Unit *unit, int32_t buildingType, const Q_Matrix &placement, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueHarvestBuilding( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueHarvestBuilding( Unit *unit, Building *target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueMineSupplies( Unit *unit, uint32_t source, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueMineSupplies( Unit *unit, Object *source, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueMineSuppliesAtBuilding( Unit *unit, uint32_t building, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueMineSuppliesAtBuilding( Unit *unit, Building *building, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueBombard( Unit *unit, float x, float y, float radius, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueBombard( Unit *unit, const Q_Vector &point, float radius, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueHatchEggSac( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueHatchEggSac( Unit *unit, Unit *target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueFreeFromWeb( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueFreeFromWeb( Unit *unit, Unit *target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssuePatrol( Unit *unit, float x, float y, float z, bool running, int32_t mode, bool isScripted );
	void IssuePatrol( Unit *unit, const Q_Vector &point, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueBattleGearActivate( Unit *unit, int32_t gear, int32_t mode, bool isScripted );
	void IssueBattleGearDeactivate( Unit *unit, int32_t gear, int32_t mode, bool isScripted );
	void IssueBattleGearTargetUnit( Unit *unit, uint32_t target, int32_t gear, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueBattleGearTargetUnit( Unit *unit, Unit *target, int32_t gear, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueBattleGearTargetBuilding( Unit *unit, uint32_t target, int32_t gear, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueBattleGearTargetBuilding( Unit *unit, Building *target, int32_t gear, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueBattleGearTargetObject( Unit *unit, uint32_t target, int32_t gear, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueBattleGearTargetObject( Unit *unit, Object *target, int32_t gear, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueBattleGearTargetLocation( Unit *unit, float x, float y, float z, int32_t gear, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueBattleGearTargetLocation( Unit *unit, const Q_Vector &point, int32_t gear, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueHealUnit( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueHealUnit( Unit *unit, Unit *target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueGroupMove( Unit *unit, uint32_t group, float x, float y, float z, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueGroupMove( Unit *unit, uint32_t group, const Q_Vector &point, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueRamAttack( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueRamAttack( Unit *unit, Object *target, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueExitBuilding( Unit *unit, float x, float y, float z, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueExitBuilding( Unit *unit, const Q_Vector &point, bool ignore, bool running, int32_t mode, bool isScripted );
	// Stand, face, warpost, load, hold and activate (SupportIssuers.cpp).
	void IssueStandGround( Unit *unit, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueFacePosition( Unit *unit, const Q_Vector &point, int32_t mode, bool isScripted );
	void IssueFacePositionTo( Unit *unit, float x, float y, int32_t mode, bool isScripted );
	// Only units of unit type 50 place warposts; a non-finite placement issues nothing.
	void IssuePlaceWarpost( Unit *unit, const Q_Matrix &placement, bool ignore, bool running, int32_t mode, bool isScripted );
	// A handle that no longer resolves issues nothing.
	void IssuePickUpLoad( Unit *unit, uint32_t load, bool ignore, bool running, int32_t mode, bool isScripted );
	void IssueScriptedHold( Unit *unit );
	void IssueActivateObject( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted );

	// Two warpost placements are one click: translations nearer than 0.01 on every axis.
	static bool IsSameWarpostSite( const Q_Matrix &a, const Q_Matrix &b );

	// Suborder issuers (called on g_SuborderPool); each returns the record when a queue took it.
	UnitSuborder *IssueSuborder( int32_t type, Unit *unit, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueIdleSuborder( Unit *unit, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueMoveSuborder( Unit *unit, const Q_Vector &point, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueGuardTargetSuborder( Unit *unit, int32_t kind, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueGuardLocationSuborder( Unit *unit, const Q_Vector &point, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssuePursueUnitSuborder( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssuePursueUnitSuborder( Unit *unit, Unit *target, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueApproachBuildingSuborder( Unit *unit, uint32_t building, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueApproachBuildingSuborder( Unit *unit, Building *building, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	// Releases the unit's attack-spot mark, then queues.
	UnitSuborder *IssueApproachObjectSuborder( Unit *unit, uint32_t object, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueAttackObjectSuborder( Unit *unit, uint32_t object, const Q_Vector &point, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueAttackObjectSuborder( Unit *unit, Object *object, const Q_Vector &point, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueRevealBuildingSiteSuborder( Unit *unit, int32_t buildingType, const Q_Matrix &placement, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	// Releases the unit's attack-spot mark, then queues a walk to the use point and the activation.
	UnitSuborder *IssueActivateObjectSuborder( Unit *unit, uint32_t object, const Q_Vector &point, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueAttackUnitSuborder( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueAttackGroundSuborder( Unit *unit, const Q_Vector &point, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueBombardSuborder( Unit *unit, float x, float y, float radius, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueAttackBuildingSuborder( Unit *unit, uint32_t building, const Q_Vector &point, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueConstructBuildingSuborder( Unit *unit, uint32_t building, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueWalkToBuildingPointSuborder( Unit *unit, uint32_t building, const Q_Vector &point, int32_t perimeterPoint, int32_t collisionFlags, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	// In front it first makes room: a current heal-unit suborder is aborted, a current move into heal range is
	// aborted with whatever becomes current after it; the spot marks are released.
	UnitSuborder *IssueHealUnitSuborder( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueHealUnitSuborder( Unit *unit, Unit *target, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	// Type 22: the spot x, y chosen for reaching target between the two radii.
	UnitSuborder *IssueMoveIntoHealRangeSuborder( Unit *unit, uint32_t target, float minRadius, float maxRadius, float x, float y, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueHealSuborder( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueWalkTowardUnitSuborder( Unit *unit, uint32_t target, const Q_Vector &point, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueMoveIntoRangeSuborder( Unit *unit, uint32_t target, float x, float y, float minRadius, float maxRadius, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	// Walking, following and pursuit (WalkIssuers.cpp).
	UnitSuborder *IssueStandGroundSuborder( Unit *unit, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	// Queues a walk to x, y, z, then clears the unit's path so that the next step plans a new one.
	UnitSuborder *IssueMoveSuborderTo( Unit *unit, float x, float y, float z, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	// Sets the unit's moving flag, then queues its share of a group path ending at x, y, z.
	UnitSuborder *IssueGroupMoveSuborder( Unit *unit, float x, float y, float z, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueWalkToObjectPointSuborder( Unit *unit, uint32_t object, const Q_Vector &point, int32_t perimeterPoint, int32_t collisionFlags, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueWalkToClearPointSuborder( Unit *unit, const Q_Vector &point, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueFollowUnitSuborder( Unit *unit, uint32_t target, float radius, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueEnterGarrisonSuborder( Unit *unit, uint32_t building, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	// Releases the unit's attack-spot mark and clears its path, then queues.
	UnitSuborder *IssueKeepInRangeSuborder( Unit *unit, uint32_t target, float minRadius, float maxRadius, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );
	UnitSuborder *IssueWalkToUnitPointSuborder( Unit *unit, uint32_t target, const Q_Vector &point, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order );

	// The run command: sets run on the current order (or the last when last is set) and on every
	// queued suborder issued for it.
	static void SetRun( Unit *unit, bool running, bool last );

private:
	UnitOrder	 *StartOrder( int32_t type );
	void		  SubmitOrder( UnitOrder *order, int32_t mode );
	bool		  IsRepeat( const UnitOrder *order, int32_t mode, int32_t test ) const;
	bool		  SubmitSuborder( UnitSuborder *suborder, int32_t mode );
	UnitSuborder *StartSuborder( int32_t type );

	Kind				 kind;
	UnitOrder			*orders;
	UnitSuborder		*suborders;
	Q_List<UnitOrder>	 freeOrders;
	Q_List<UnitSuborder> freeSuborders;
};

extern OrderPool  g_OrderPools[2];
extern OrderPool &g_OrderPool;
extern OrderPool &g_SuborderPool;

// Releases the unit's three position marks: attack spot, building spot, destination.
void ReleasePositionMarks( Unit *unit );

// A point an order is issued for (commands, scripts): false when a coordinate is not a finite number; else a point
// far off the ground is brought within one ground's size of it. Off the ground stays off (a move there ends at
// once), and nothing downstream meets a coordinate past the range of the grid's integer indexes.
bool TakeGroundPoint( float &x, float &y, float z );
// Whether a placement is finite and its position lies on the ground, edges included.
bool IsPlacementOnGround( const Q_Matrix &placement );

#endif
