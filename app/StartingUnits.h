#ifndef APP_STARTINGUNITS_H
#define APP_STARTINGUNITS_H

#include <cstdint>
#include <vector>

#include "app/ObjectHandle.h"
#include "base/Q_Vector.h"

/*
===============================================================================

	Starting units and buildings

	A new game whose setup does not use the level's own units gives every
	player taking part a start: a first building at the nearest resource
	site, starting food and ore, and four starting units (one more for side
	2). Observers are defeated at once instead.

	Resource sites are clusters of the level's resource objects: an object
	joins a site when it lies closer than 25 units (in x and y) to the site's
	running centre; sites are computed only for this purpose.

	The level, pathing, units and buildings are reached through
	StartingUnitsWorld, which the world subsystems implement.

===============================================================================
*/

struct ResourceObjectInfo {
	ObjectHandle handle;
	Q_Vector	 position;
	int32_t		 kind;	 // 0 is the first kind; every other value the second
	float		 amount; // the amount of its object type
};

struct ResourceSiteMember {
	ObjectHandle handle;
	float		 amount;
};

struct ResourceSite {
	Q_Vector						centre;
	float							firstAmount = 0.0f;
	float							secondAmount = 0.0f;
	std::vector<ResourceSiteMember> firstMembers;
	std::vector<ResourceSiteMember> secondMembers;
};

class StartingUnitsWorld {
public:
	virtual ~StartingUnitsWorld() = default;

	// The object manager's resource objects, in its list order.
	virtual void	 GetResourceObjects( std::vector<ResourceObjectInfo> &objects ) = 0;
	// Path category 0 can walk there.
	virtual bool	 IsWalkable( const Q_Vector &position ) = 0;
	// A clear position between minRadius and maxRadius of around.
	virtual bool	 FindClearPosition( const Q_Vector &around, float minRadius, float maxRadius, Q_Vector &found ) = 0;
	virtual float	 GetTerrainHeight( float x, float y ) = 0;
	virtual Q_Vector GetStartPosition( int32_t slot ) = 0;
	virtual void	 DefeatPlayer( int32_t slot ) = 0;
	virtual void	 SetFoodAndOre( int32_t slot, int32_t food, int32_t ore ) = 0;
	// The rules' starting (food, ore) of set 0 or 1 for the setup's option 0, 1 or 2.
	virtual void	 GetStartingResources( int32_t set, int32_t option, int32_t &food, int32_t &ore ) = 0;
	virtual void	 CreateUnit( int32_t slot, int32_t unitType, const Q_Vector &position ) = 0;
	// The player's placement search near target; fallback receives a recorded fallback spot.
	virtual bool	 FindPlacement( int32_t slot, int32_t buildingType, const Q_Vector &target, float radius,
									float step, float minimum, Q_Vector &spot, bool &hasFallback,
									Q_Vector &fallback ) = 0;
	// Creates the start building (and its companion when its type asks for one).
	virtual void	 CreateStartBuilding( int32_t slot, int32_t buildingType, const Q_Vector &position ) = 0;
};

static constexpr float RESOURCE_SITE_RADIUS_SQUARED = 625.0f;

// Clusters the level's resource objects into sites.
void				GameInit_BuildResourceSites( StartingUnitsWorld &world, std::vector<ResourceSite> &sites );
// The site nearest to position (x and y; ties to the earlier) among those with members of the second kind, or null.
const ResourceSite *GameInit_NearestSite( const Q_Vector &position, const std::vector<ResourceSite> &sites );
// The same over sites with members of the first kind; false when there is none.
bool				GameInit_NearestFirstKindCentre( const Q_Vector &position, const std::vector<ResourceSite> &sites,
													 Q_Vector &centre );
// Places every player's start building.
void				GameInit_StartBuildings( StartingUnitsWorld &world );
// The whole starting set-up: buildings, food and ore, units.
void				GameInit_StartingUnits( StartingUnitsWorld &world );

#endif
