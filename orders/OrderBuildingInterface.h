#ifndef ORDERS_ORDERBUILDINGINTERFACE_H
#define ORDERS_ORDERBUILDINGINTERFACE_H

#include <cstdint>

#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"

class Building;
class Object;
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

	// Worker support; without an answer a building is a finished type that takes no workers.
	virtual int32_t	  GetType( const Building	*) { return -1; }
	virtual bool	  IsComplete( const Building	  *) { return false; }
	virtual bool	  IsUnderConstruction( const Building	   *) { return false; }
	// Hit points over the maximum.
	virtual float	  GetHealthFraction( const Building		*) { return 1.0f; }
	virtual float	  GetMaxHealth( const Building	   *) { return 0.0f; }
	virtual void	  AddHitPoints( Building *, float ) {}
	virtual float	  GetFireValue( const Building	   *) { return 0.0f; }
	// Adds a fire rate per second over elapsed ms without the building's resistance (negative fights it).
	virtual void	  AddFireValue( Building *, float, uint32_t ) {}
	virtual void	  AddBuilder( Building *, Unit		*) {}
	// The work slot nearest point (free ones only when asked) and its world position; false when none.
	virtual bool	  FindNearestWorkSlot( const Building *, const Q_Vector &, bool, int32_t &, Q_Vector	  &) { return false; }
	virtual bool	  AreAllWorkSlotsOccupied( const Building	   *) { return false; }
	virtual int32_t	  FindWorkSlotOfUnit( const Building *, const Unit	 *) { return -1; }
	virtual uint32_t  GetWorkerInsideCount( const Building	*) { return 0; }
	virtual void	  TakeWorkerInside( Building *, Unit	  *) {}
	// A point beside the building from which the unit works at it, with its perimeter index; false when none.
	virtual bool	  FindPerimeterPoint( Building *, Unit *, int32_t &, Q_Vector &, int32_t ) { return false; }
	// Links the unit to the building at a work slot (-1: without one), dropping an earlier link.
	virtual void	  AttachUnit( Building *, Unit *, int32_t ) {}
	// The placement footprint of a type: half extents of its model's footprint box, scaled; false without one.
	virtual bool	  GetTypeFootprint( int32_t, Q_Vector	   &) { return false; }
	// The placement test for player of a type at position and angle with the square footprint of half side s.
	virtual bool	  CheckPlacement( int32_t, int32_t, const Q_Vector &, float, float, float ) { return false; }
	// A new building under construction; null when the pool or the type refuses it.
	virtual Building *CreateBuilding( int32_t, int32_t, const Q_Vector &, const Q_Quaternion &, int32_t ) { return nullptr; }
	// The player's placement previews of the type at position fade out.
	virtual void	  BeginFadeAt( int32_t, int32_t, const Q_Vector		 &) {}
	// The building's rectangle in the unit index (left, top, right, bottom); false without one.
	virtual bool	  GetProximityRect( const Building *, float[4] ) { return false; }
	// The building standing on a map object (a mine on its deposit); null when none.
	virtual Building *GetBuildingOn( const Object * ) { return nullptr; }
	// Moves the owner's gather points out of a new building's footprint.
	virtual void	  MoveGatherPointsOutOfFootprint( Building		*) {}
};

extern OrderBuildingInterface *g_OrderBuildings;

#endif
