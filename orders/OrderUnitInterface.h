#ifndef ORDERS_ORDERUNITINTERFACE_H
#define ORDERS_ORDERUNITINTERFACE_H

#include <cstdint>

#include "base/Q_ValueList.h"
#include "base/Q_Vector.h"

class Unit;
class Object;

/*
===============================================================================

	OrderUnitInterface

	What the orders ask of units and their world: the unit core fills it
	(g_OrderUnits) with an implementation over its own records, and tests
	with a fake. Every call names the unit it concerns; nothing here reads
	the local player, render time or local fog. Units are opaque to the
	orders: they are only passed back through this interface.

===============================================================================
*/

class OrderUnitInterface {
public:
	virtual ~OrderUnitInterface() = default;

	// Identity.
	virtual uint32_t GetHandle( const Unit *unit ) = 0;
	// The unit's pool slot, 0 to MAX_ORDER_UNITS - 1.
	virtual int32_t	 GetSlot( const Unit *unit ) = 0;
	// The live unit of a handle, null when the handle does not resolve.
	virtual Unit	*GetUnitByHandle( uint32_t handle ) = 0;
	virtual int32_t	 GetPlayer( const Unit *unit ) = 0;
	virtual void	 GetPosition( const Unit *unit, Q_Vector &out ) = 0;

	// Type.
	virtual bool IsWorkerType( const Unit *unit ) = 0;
	// The unit's type names a level-spawner kind.
	virtual bool HasSpawnerKind( const Unit *unit ) = 0;
	virtual bool CanHeal( const Unit *unit ) = 0;

	// Time gates: the unit's check slot (0 to 4) and the unit manager's step counter.
	virtual int32_t GetCheckSlot( const Unit *unit ) = 0;
	virtual int32_t GetStepCounter() = 0;

	// Animation.
	virtual int32_t GetCurrentAnimation( const Unit *unit ) = 0;
	// The order-reset flag of an animation's record.
	virtual bool	AnimationResetsOrder( int32_t animation ) = 0;
	virtual void	PlayAnimation( Unit *unit, int32_t animation, int32_t variant, bool raw ) = 0;
	virtual bool	IsAnimationFinished( const Unit *unit ) = 0;
	virtual bool	IsAnimationLoopFinished( const Unit *unit ) = 0;
	virtual float	GetAnimationSpeed( const Unit *unit ) = 0;

	// Movement.
	virtual void  SetMoving( Unit *unit, bool moving ) = 0;
	virtual bool  HasPath( const Unit *unit ) = 0;
	// Stores and returns the current path's remaining length from the unit's position.
	virtual float ComputeRemainingPathLength( Unit *unit ) = 0;
	// Length of a path from the unit's position to goal for its path category, 0 when none.
	virtual float GetPathLengthTo( Unit *unit, const Q_Vector &goal ) = 0;
	virtual void  ClearPath( Unit *unit ) = 0;
	virtual bool  IsInMoveGroup( const Unit *unit ) = 0;
	virtual void  LeaveMoveGroup( Unit *unit ) = 0;
	virtual void  SetSightStationary( Unit *unit, bool stationary ) = 0;
	virtual float GetGroundHeight( float x, float y ) = 0;
	// The ground runs from 0 to width along x and from 0 to height along y; false when no level is loaded.
	virtual bool  GetGroundSize( float &width, float &height ) = 0;

	// Position marks.
	virtual void ReleaseAttackSpotMark( Unit *unit ) = 0;
	virtual void ReleaseBuildingSpotMark( Unit *unit ) = 0;
	virtual void ReleaseDestinationMark( Unit *unit ) = 0;

	// Links and attacker lists.
	virtual void DetachFromBuilding( Unit *unit ) = 0;
	virtual void DetachFromObject( Unit *unit ) = 0;
	virtual void RemoveMeleeAttacker( Unit *target, uint32_t attacker ) = 0;
	virtual void RemoveRangedAttacker( Unit *target, uint32_t attacker ) = 0;
	virtual void ClearForcedRanged( Unit *unit ) = 0;

	// Load.
	virtual float GetCarriedFood( const Unit *unit ) = 0;
	virtual float GetCarriedOre( const Unit *unit ) = 0;
	virtual void  DropCarriedLoad( Unit *unit ) = 0;

	// Worker activity lists.
	virtual void RemoveFromTypeList( Unit *unit ) = 0;
	virtual void AddToTypeList( Unit *unit ) = 0;
	virtual void SetActivity( Unit *unit, int32_t activity ) = 0;

	// Target choice.
	virtual bool  FindNearestThreat( Unit *unit, uint32_t &handle, const Q_Vector &position, float radius ) = 0;
	virtual bool  ChooseTarget( Unit *unit, uint32_t &handle, bool &isBuilding ) = 0;
	virtual bool  ChooseTargetNearPosition( Unit *unit, uint32_t &handle, bool &isBuilding, const Q_Vector &position, float radius ) = 0;
	virtual bool  ChooseTargetNearGuarded( Unit *unit, uint32_t &handle, bool &isBuilding, const Q_Vector &position, float radius ) = 0;
	virtual bool  ChooseStandGroundTarget( Unit *unit, uint32_t &handle, int32_t &kind ) = 0;
	virtual bool  ChooseHealTarget( Unit *unit, uint32_t &handle ) = 0;
	virtual bool  FindAttackPosition( Unit *unit, Unit *target, Q_Vector &spot ) = 0;
	virtual bool  FindAttackPositionNear( Unit *unit, Unit *target, Q_Vector &spot, const Q_Vector &centre, float radius ) = 0;
	virtual void  CallForHelp( Unit *unit, uint32_t target, int32_t depth ) = 0;
	// The rules' guard radius.
	virtual float GetGuardRadius() = 0;

	// Visibility and sides.
	virtual bool IsHidden( const Unit *unit ) = 0;
	virtual bool IsDetectedByPlayer( const Unit *unit, int32_t player ) = 0;
	virtual bool AreEnemies( int32_t a, int32_t b ) = 0;
	// Calls back every unit whose indexed bounds overlap rect (left, top, right, bottom), in a fixed order.
	virtual void ForEachUnitInRect( const float rect[4], void ( *callback )( Unit *unit, void *user ), void *user ) = 0;
	// Chain values of a weapon type: hops after the first target, reach from the first target, hop radius.
	virtual bool GetWeaponChain( int32_t weapon, int32_t &count, float &reach, float &hopRadius ) = 0;

	// Map objects: the handle of one, and whether a handle names one that is not missing, destroyed or released.
	virtual uint32_t GetObjectHandle( const Object *object ) = 0;
	virtual bool	 IsObjectAlive( uint32_t handle ) = 0;

	// The unit's patrol route and its cursor node.
	virtual Q_ValueList<Q_Vector> *GetPatrolRoute( Unit *unit ) = 0;
	virtual void				   SetPatrolCursor( Unit *unit, Q_ValueList<Q_Vector>::Node *node ) = 0;
};

// The installed implementation; null until the unit core installs one.
extern OrderUnitInterface *g_OrderUnits;

#endif
