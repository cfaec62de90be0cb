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
	void	  AttachToWorkSlot( Building *building, int32_t slot, Unit *unit ) override;
};

extern BuildingOrderAdapter g_BuildingOrderAdapter;

#endif
