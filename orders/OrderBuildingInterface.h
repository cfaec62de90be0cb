#ifndef ORDERS_ORDERBUILDINGINTERFACE_H
#define ORDERS_ORDERBUILDINGINTERFACE_H

#include <cstdint>

#include "base/Q_Vector.h"

class Building;
class Unit;

/*
===============================================================================

	OrderBuildingInterface

	What the orders ask of buildings, which sit above them: the building
	records fill it (g_OrderBuildings), tests with a fake. While none is
	installed no handle resolves.

===============================================================================
*/

class OrderBuildingInterface {
public:
	virtual ~OrderBuildingInterface() = default;

	// The building of a handle, null when the handle does not resolve.
	virtual Building *Resolve( uint32_t handle ) = 0;
	virtual uint32_t  GetHandle( const Building *building ) = 0;
	// Released, destroyed or not yet placed.
	virtual bool	  IsDead( const Building *building ) = 0;
	virtual bool	  IsAttackable( const Building *building ) = 0;
	virtual int32_t	  GetOwner( const Building *building ) = 0;
	virtual void	  GetPosition( const Building *building, Q_Vector &out ) = 0;
	virtual void	  AddMeleeAttacker( Building *, uint32_t ) {}
	virtual void	  AddRangedAttacker( Building *, uint32_t ) {}
	virtual void	  RemoveMeleeAttacker( Building *building, uint32_t attacker ) = 0;
	virtual void	  RemoveRangedAttacker( Building *building, uint32_t attacker ) = 0;
	virtual bool	  HasBuilder( const Building *building, const Unit *unit ) = 0;
	virtual void	  RemoveBuilder( Building *building, Unit *unit ) = 0;
	// Leaves the building's work slots (a builder that stops working).
	virtual void	  ReleaseWorkSlots( Building *building, Unit *unit ) = 0;
	// Handle of the map object the building stands on, -1 when none.
	virtual uint32_t  GetObjectUnder( const Building *building ) = 0;
	// The building covering a point, null when none.
	virtual Building *GetBuildingAt( float x, float y ) = 0;

	// Garrison and work slots of the walking suborders; without an answer a building takes no one.
	virtual bool CanGarrison( const Building *, const Unit * ) { return false; }
	// The building takes the unit into its garrison; false when it refuses.
	virtual bool GarrisonUnit( Building *, Unit * ) { return false; }
	// Where a unit of the radius enters and leaves the building; the building's position without one.
	virtual void GetExitPosition( const Building *building, float, Q_Vector &out ) { GetPosition( building, out ); }
	virtual bool IsWorkSlotOccupied( const Building *, int32_t ) { return false; }
	// The unit takes work slot n of the building (the building records it there).
	virtual void AttachToWorkSlot( Building *, int32_t, Unit * ) {}
};

extern OrderBuildingInterface *g_OrderBuildings;

#endif
