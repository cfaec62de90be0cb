/*
 * Declares the object through which orders reach buildings without touching the pool themselves.
 * It adds no fields to its base, so what it answers comes from the arguments, the building passed
 * in and the global managers. Pointers go in and out as plain Building pointers, and handle words
 * are the form to exchange through Resolve and GetHandle. Methods that return bool and fill
 * references should have their outputs read only after true.
 */
#ifndef BUILDINGS_BUILDINGORDERADAPTER_H
#define BUILDINGS_BUILDINGORDERADAPTER_H

#include "orders/OrderBuildingInterface.h"

/*
===============================================================================

	BuildingOrderAdapter

	The buildings' answers to the orders (OrderBuildingInterface) over the
	building pool of g_BuildingManager; the manager installs it as
	g_OrderBuildings while it is set up.

===============================================================================
*/

class BuildingOrderAdapter : public OrderBuildingInterface {
public:
	Building *Resolve( uint32_t handle ) override;
	uint32_t  GetHandle( const Building *building ) override;
	bool	  IsDead( const Building *building ) override;
	bool	  IsAttackable( const Building *building ) override;
	int32_t	  GetOwner( const Building *building ) override;
	void	  GetPosition( const Building *building, Q_Vector &out ) override;
	void	  AddMeleeAttacker( Building *building, uint32_t attacker ) override;
	void	  AddRangedAttacker( Building *building, uint32_t attacker ) override;
	void	  RemoveMeleeAttacker( Building *building, uint32_t attacker ) override;
	void	  RemoveRangedAttacker( Building *building, uint32_t attacker ) override;
	bool	  HasBuilder( const Building *building, const Unit *unit ) override;
	void	  RemoveBuilder( Building *building, Unit *unit ) override;
	void	  ReleaseWorkSlots( Building *building, Unit *unit ) override;
	uint32_t  GetObjectUnder( const Building *building ) override;
	Building *GetBuildingAt( float x, float y ) override;
	bool	  CanGarrison( const Building *building, const Unit *unit ) override;
	bool	  GarrisonUnit( Building *building, Unit *unit ) override;
	void	  GetExitPosition( const Building *building, float radius, Q_Vector &out ) override;
	bool	  IsWorkSlotOccupied( const Building *building, int32_t slot ) override;
	/* Records the unit in the slot of the building; AttachUnit is the call that sets the link held
	   by the unit. */
	void	  AttachToWorkSlot( Building *building, int32_t slot, Unit *unit ) override;

	int32_t	  GetType( const Building *building ) override;
	bool	  IsComplete( const Building *building ) override;
	bool	  IsUnderConstruction( const Building *building ) override;
	float	  GetHealthFraction( const Building *building ) override;
	float	  GetMaxHealth( const Building *building ) override;
	void	  AddHitPoints( Building *building, float amount ) override;
	float	  GetFireValue( const Building *building ) override;
	void	  AddFireValue( Building *building, float rate, uint32_t elapsedMs ) override;
	void	  AddBuilder( Building *building, Unit *unit ) override;
	/* With freeOnly set, the search is limited to slots nobody occupies. */
	bool	  FindNearestWorkSlot( const Building *building, const Q_Vector &point, bool freeOnly, int32_t &index, Q_Vector &position ) override;
	bool	  AreAllWorkSlotsOccupied( const Building *building ) override;
	int32_t	  FindWorkSlotOfUnit( const Building *building, const Unit *unit ) override;
	uint32_t  GetWorkerInsideCount( const Building *building ) override;
	void	  TakeWorkerInside( Building *building, Unit *unit ) override;
	/* The flags are signed here and are cast to unsigned for the search, so -1 turns into all bits
	   set. A dead building gives false. */
	bool	  FindPerimeterPoint( Building *building, Unit *unit, int32_t &index, Q_Vector &point, int32_t flags ) override;
	void	  AttachUnit( Building *building, Unit *unit, int32_t slot ) override;
	bool	  GetTypeFootprint( int32_t type, Q_Vector &halfExtents ) override;
	/* Takes half sizes, not full ones, and answers false for a type without a row. */
	bool	  CheckPlacement( int32_t player, int32_t type, const Q_Vector &position, float angle, float halfSide, float halfHeight ) override;
	Building *CreateBuilding( int32_t type, int32_t owner, const Q_Vector &position, const Q_Quaternion &rotation, int32_t baseTag ) override;
	void	  BeginFadeAt( int32_t type, int32_t owner, const Q_Vector &position ) override;
	/* The array must have room for four floats; it is left untouched when the result is false. */
	bool	  GetProximityRect( const Building *building, float rect[4] ) override;
	Building *GetBuildingOn( const Object *object ) override;
	/* Goes through the gather points of the owner's other buildings; those of the building passed
	   in are not moved. */
	void	  MoveGatherPointsOutOfFootprint( Building *building ) override;
};

/* The single shared instance, defined in the matching source file. */
extern BuildingOrderAdapter g_BuildingOrderAdapter;

#endif
