#ifndef BUILDINGS_BUILDINGMANAGER_H
#define BUILDINGS_BUILDINGMANAGER_H

#include <cstdint>

#include "app/ObjectHandle.h"
#include "app/StateHash.h"

class Building;
class Q_Quaternion;
class Q_Vector;

/*
===============================================================================

	BuildingManager

	The pool of 500 buildings. Init builds the pool (every slot a released
	building with its handle), installs the buildings' side of the orders
	(g_OrderBuildings) and joins the state hash under STATE_HASH_BUILDINGS;
	Kill undoes all of it. CreateBuilding refuses a type outside 0..41, an
	absent type row and an owner outside 0..9 before a slot is touched.

	The rest of the manager (update, chains, selection) comes with its own
	issue; until then the building damage switch is g_BuildingRules'.

===============================================================================
*/

class BuildingManager : public StateHashContributor {
public:
	static constexpr uint32_t POOL_SIZE = 500;

	BuildingManager() : pool( nullptr ), initialised( false ) {}
	// The pool is not torn down at exit: Kill does that while the other managers still live.
	~BuildingManager() override = default;

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

	// A live building in the first free slot; null for a refused type or owner, or a full pool.
	Building *CreateBuilding( int32_t type, int32_t owner, const Q_Vector &where, const Q_Quaternion &rotation, int32_t startState );
	// Removes a live building; its slot is free again.
	void	  DeleteBuilding( Building *building );
	// The slot's building (live or not); null outside the pool or before Init.
	Building *GetBuilding( uint32_t slot ) const;
	// The live building of a handle; null when it does not resolve.
	Building *Resolve( ObjectHandle handle ) const;
	uint32_t  CountLive() const;

	// Every slot's building state in slot order.
	void AddToStateHash( StateHash &hash ) const override;

private:
	Building *pool;
	bool	  initialised;
};

extern BuildingManager g_BuildingManager;

#endif
