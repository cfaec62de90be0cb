#ifndef ORDERS_UNITORDERADAPTER_H
#define ORDERS_UNITORDERADAPTER_H

#include <cstdint>

#include "orders/OrderUnitInterface.h"

class StateHash;

/*
===============================================================================

	UnitOrderAdapter

	The orders' view of units over the real unit records: the unit manager's
	pool and step group, the unit proximity index, the player manager, the
	level terrain, the map objects and the database rows. Questions whose
	subsystem is not built yet (target choice, attack positions, move
	groups, patrol routes, building and object links) answer none.

	Install puts it in g_OrderUnits, fills the orders' entries of
	g_UnitServices (the behaviour state of each unit slot, idle and move
	issuing) and installs the special states' adapter; Uninstall clears
	them again.

===============================================================================
*/

// Database values the orders read, in one place: the row and field of each.
namespace OrderRulesValues {
// The rules' guard radius (game constants, table 31 row 0, field 23); 0 without the row.
float GetGuardRadius();
// Chain values of a weapon type (table 29: count field 14, reach field 32, hop radius field 33, both float bits);
// false without the row.
bool  GetWeaponChain( int32_t weapon, int32_t &count, float &reach, float &hopRadius );
// The order-reset flag of a game animation's record (table 57, one row per animation id: value 9);
// false without the row.
bool  AnimationResetsOrder( int32_t animation );
} // namespace OrderRulesValues

class UnitOrderAdapter : public OrderUnitInterface {
public:
	uint32_t GetHandle( const Unit *unit ) override;
	int32_t	 GetSlot( const Unit *unit ) override;
	Unit	*GetUnitByHandle( uint32_t handle ) override;
	int32_t	 GetPlayer( const Unit *unit ) override;
	void	 GetPosition( const Unit *unit, Q_Vector &out ) override;

	bool IsWorkerType( const Unit *unit ) override;
	bool HasSpawnerKind( const Unit *unit ) override;
	bool CanHeal( const Unit *unit ) override;

	int32_t GetCheckSlot( const Unit *unit ) override;
	int32_t GetStepCounter() override;

	int32_t GetCurrentAnimation( const Unit *unit ) override;
	bool	AnimationResetsOrder( int32_t animation ) override;
	void	PlayAnimation( Unit *unit, int32_t animation, int32_t variant, bool raw ) override;
	bool	IsAnimationFinished( const Unit *unit ) override;
	bool	IsAnimationLoopFinished( const Unit *unit ) override;
	float	GetAnimationSpeed( const Unit *unit ) override;

	void  SetMoving( Unit *unit, bool moving ) override;
	bool  HasPath( const Unit *unit ) override;
	float ComputeRemainingPathLength( Unit *unit ) override;
	float GetPathLengthTo( Unit *unit, const Q_Vector &goal ) override;
	void  ClearPath( Unit *unit ) override;
	bool  IsInMoveGroup( const Unit *unit ) override;
	void  LeaveMoveGroup( Unit *unit ) override;
	void  SetSightStationary( Unit *unit, bool stationary ) override;
	float GetGroundHeight( float x, float y ) override;
	bool  GetGroundSize( float &width, float &height ) override;

	void ReleaseAttackSpotMark( Unit *unit ) override;
	void ReleaseBuildingSpotMark( Unit *unit ) override;
	void ReleaseDestinationMark( Unit *unit ) override;

	void DetachFromBuilding( Unit *unit ) override;
	void DetachFromObject( Unit *unit ) override;
	void RemoveMeleeAttacker( Unit *target, uint32_t attacker ) override;
	void RemoveRangedAttacker( Unit *target, uint32_t attacker ) override;
	void ClearForcedRanged( Unit *unit ) override;

	float GetCarriedFood( const Unit *unit ) override;
	float GetCarriedOre( const Unit *unit ) override;
	void  DropCarriedLoad( Unit *unit ) override;

	void RemoveFromTypeList( Unit *unit ) override;
	void AddToTypeList( Unit *unit ) override;
	void SetActivity( Unit *unit, int32_t activity ) override;

	bool  FindNearestThreat( Unit *unit, uint32_t &handle, const Q_Vector &position, float radius ) override;
	bool  ChooseTarget( Unit *unit, uint32_t &handle, bool &isBuilding ) override;
	bool  ChooseTargetNearPosition( Unit *unit, uint32_t &handle, bool &isBuilding, const Q_Vector &position, float radius ) override;
	bool  ChooseTargetNearGuarded( Unit *unit, uint32_t &handle, bool &isBuilding, const Q_Vector &position, float radius ) override;
	bool  ChooseStandGroundTarget( Unit *unit, uint32_t &handle, int32_t &kind ) override;
	bool  ChooseHealTarget( Unit *unit, uint32_t &handle ) override;
	bool  FindAttackPosition( Unit *unit, Unit *target, Q_Vector &spot ) override;
	bool  FindAttackPositionNear( Unit *unit, Unit *target, Q_Vector &spot, const Q_Vector &centre, float radius ) override;
	void  CallForHelp( Unit *unit, uint32_t target, int32_t depth ) override;
	float GetGuardRadius() override;

	bool IsHidden( const Unit *unit ) override;
	bool IsDetectedByPlayer( const Unit *unit, int32_t player ) override;
	bool AreEnemies( int32_t a, int32_t b ) override;
	void ForEachUnitInRect( const float rect[4], void ( *callback )( Unit *unit, void *user ), void *user ) override;
	bool GetWeaponChain( int32_t weapon, int32_t &count, float &reach, float &hopRadius ) override;

	uint32_t GetObjectHandle( const Object *object ) override;
	bool	 IsObjectAlive( uint32_t handle ) override;

	Q_ValueList<Q_Vector> *GetPatrolRoute( Unit *unit ) override;
	void				   SetPatrolCursor( Unit *unit, Q_ValueList<Q_Vector>::Node *node ) override;
};

extern UnitOrderAdapter g_UnitOrderAdapter;

// Puts g_UnitOrderAdapter in g_OrderUnits and fills the orders' entries of g_UnitServices.
void InstallUnitOrderAdapter();
// Clears those entries and g_OrderUnits when it is the adapter.
void UninstallUnitOrderAdapter();

#endif
