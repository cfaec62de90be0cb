/*
 * Groups resource objects into clusters, keeps the list of places of power, and answers nearest,
 * count and sum queries on both. Clusters and places are built once from seeds or from the place
 * services, then refreshed in place: UpdateResourceClusters rereads the contents of cluster
 * members, and UpdatePlaceOwners rereads owners and drops dead entries. Queries read these stored
 * values, so they are as fresh as the last refresh, except the three resource sums, which walk the
 * object manager. Handles are resolved again at each use, so no object pointer is kept between
 * calls.
 */
#include "ai/ComputerPlaces.h"
#include "ai/ComputerPlayer.h"
#include "ai/RegionMap.h"

#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "pathing/PathManager.h"
#include "pathing/PlacementQueries.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

// Table of callbacks through which places are read; the code here tests a callback for null before
// calling it, and a null one means no places or no records.
ComputerPlaceServices g_ComputerPlaceServices;

namespace {

// Squared and horizontal: height is ignored, and results must be compared with squared radii such
// as RESOURCE_RADIUS2.
float Distance2( const Q_Vector &a, const Q_Vector &b ) {
	const float dx = a.x - b.x, dy = a.y - b.y;
	return dx * dx + dy * dy;
}

// Null for NO_HANDLE, before the object manager is initialised, and for an object already
// released, so callers need one test only.
Object *ResolveObject( uint32_t handle ) {
	if ( handle == ComputerPlace::NO_HANDLE || !g_ObjectManager.IsInitialised() ) {
		return nullptr;
	}
	Object *o = g_ObjectManager.Resolve( ObjectHandle( handle ) );
	return o != nullptr && !o->IsReleased() ? o : nullptr;
}

Building *ResolveBuilding( uint32_t handle ) {
	if ( handle == ComputerPlace::NO_HANDLE ) {
		return nullptr;
	}
	Building *b = g_BuildingManager.Resolve( ObjectHandle( handle ) );
	return b != nullptr && !b->IsReleased() ? b : nullptr;
}

// The owner of the first place record attached to the handle; -1 none.
int32_t FirstRecordOwner( uint32_t handle ) {
	ComputerPlaceRecord r;
	if ( g_ComputerPlaceServices.getRecord == nullptr || !g_ComputerPlaceServices.getRecord( handle, 0, r ) ) {
		return -1;
	}
	return r.owner;
}

// Raises the member counts but leaves the centre alone; a caller that averages must read the
// counts first.
void AddMember( ResourceCluster &c, const ResourceSeed &s ) {
	if ( s.food ) {
		c.foodCount++;
		c.foodTotal += s.startAmount;
		c.foodObjects.push_back( s.handle );
	} else {
		c.oreCount++;
		c.oreTotal += s.startAmount;
		c.oreObjects.push_back( s.handle );
	}
}

} // namespace

/*
================
RegionMap::BuildResourceClusters

The first object left seeds a cluster; sweeps take every object within 40 units of the moving centre until one
takes none. A centre off walkable ground moves to a clear spot within 40 units, else to its first food (or ore)
member.
================
*/
void RegionMap::BuildResourceClusters( const std::vector<ResourceSeed> &seeds ) {
	resourceClusters.clear();
	std::vector<ResourceSeed> work = seeds;
	int32_t					  id = 0;
	while ( !work.empty() ) {
		ResourceCluster c;
		c.id = id++;
		// A copy, because the erase on the next line would invalidate a reference into work.
		const ResourceSeed first = work.front();
		work.erase( work.begin() );
		c.centre = first.position;
		AddMember( c, first );
		std::vector<Q_Vector> foodPositions, orePositions;
		( first.food ? foodPositions : orePositions ).push_back( first.position );
		bool added = true;
		// Each object taken shifts the centre, which can bring an object passed over earlier into
		// range. With objects at x = 0, 45 and 30, the first sweep skips 45 (2025 is not below
		// 1600) and takes 30, moving the centre to 15; the second takes 45 at distance 30, and the
		// centre becomes 25.
		while ( added ) {
			added = false;
			for ( size_t i = 0; i < work.size(); ) {
				const ResourceSeed &s = work[i];
				if ( Distance2( s.position, c.centre ) < RESOURCE_RADIUS2 ) {
					// The member count before this object joins, which weights the old centre in
					// the running mean.
					const float n = static_cast<float>( c.oreCount + c.foodCount );
					c.centre.x = ( c.centre.x * n + s.position.x ) / ( n + 1.0f );
					c.centre.y = ( c.centre.y * n + s.position.y ) / ( n + 1.0f );
					c.centre.z = ( c.centre.z * n + s.position.z ) / ( n + 1.0f );
					AddMember( c, s );
					( s.food ? foodPositions : orePositions ).push_back( s.position );
					// The reference s is dead after this erase, so its position is stored first.
					// The index stays put because the next object slides into this slot.
					work.erase( work.begin() + static_cast<std::ptrdiff_t>( i ) );
					added = true;
				} else {
					i++;
				}
			}
		}
		// Without a path manager the plain mean stays as the centre.
		if ( g_PathManager != nullptr && !g_PathManager->IsPositionWalkable( c.centre, GetDefaultPathRequest().passMask ) ) {
			Q_Vector clear;
			if ( FindClearPositionWithFilter( c.centre, 0.01f, clear, 40.0f, 0, -1, 0, false, false, nullptr ) ) {
				c.centre = clear;
			} else {
				// A cluster holds at least its seed, so when there is no food position there is an
				// ore position.
				c.centre = !foodPositions.empty() ? foodPositions.front() : orePositions.front();
			}
		}
		// Start amounts stand in for the remaining ones until UpdateResourceClusters first runs.
		c.oreRemaining = c.oreTotal;
		c.foodRemaining = c.foodTotal;
		c.node = nullptr;
		resourceClusters.push_back( c );
	}
}

// Objects that no longer resolve count nothing.
void RegionMap::UpdateResourceClusters() {
	// Membership and centre stay as built; a cluster with nothing left keeps its entry with zero
	// remaining, and its id stays valid.
	for ( ResourceCluster &c : resourceClusters ) {
		float food = 0.0f, ore = 0.0f;
		for ( uint32_t h : c.foodObjects ) {
			if ( const Object *o = ResolveObject( h ) ) {
				food += o->GetContainedResource();
			}
		}
		for ( uint32_t h : c.oreObjects ) {
			if ( const Object *o = ResolveObject( h ) ) {
				ore += o->GetContainedResource();
			}
		}
		c.foodRemaining = food;
		c.oreRemaining = ore;
	}
}

/*
================
RegionMap::BuildPlaces

One entry per map object or building that carries places of power, in the manager's order.
================
*/
void RegionMap::BuildPlaces() {
	places.clear();
	const ComputerPlaceServices &s = g_ComputerPlaceServices;
	const uint32_t				 count = s.countPlaces != nullptr && s.getPlace != nullptr ? s.countPlaces() : 0;
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t object = ComputerPlace::NO_HANDLE, building = ComputerPlace::NO_HANDLE;
		if ( !s.getPlace( i, object, building ) ) {
			continue;
		}
		ComputerPlace p;
		// When both handles are given the object wins, so an entry carries exactly one handle.
		if ( object != ComputerPlace::NO_HANDLE ) {
			if ( FindPlaceByObject( object ) != nullptr ) {
				continue;
			}
			p.object = object;
			// The kind is chosen once, with the owner's profile as it is now; UpdatePlaceOwners
			// refreshes the owner but not the kind.
			p.kind = GetPlacesKind( object );
		} else if ( building != ComputerPlace::NO_HANDLE ) {
			if ( FindPlaceByBuilding( building ) != nullptr ) {
				continue;
			}
			p.building = building;
			p.kind = GetPlacesKind( building );
		} else {
			continue;
		}
		// The owner is still -1 here, so the place counts as unowned until UpdatePlaceOwners runs.
		places.push_back( p );
	}
}

int32_t RegionMap::GetPlacesKind( uint32_t handle ) const {
	if ( g_ComputerPlaceServices.getRecord == nullptr ) {
		return -1;
	}
	int32_t				best = -1;
	float				bestValue = 0.0f;
	ComputerPlaceRecord r;
	for ( uint32_t i = 0; g_ComputerPlaceServices.getRecord( handle, i, r ); i++ ) {
		// A record without a kind ends the search at once with 4, whatever the records before it
		// gave.
		if ( r.kind == -1 ) {
			return 4;
		}
		const float v = GetPlaceValue( r.kind );
		// The strict comparison keeps the first record on a tie. With aggressiveness and
		// exploration both at 60, kinds 2 then 0 score 1.5 and 5, giving 0; without a profile both
		// score 1 and the first, 2, stays.
		if ( best == -1 || v > bestValue ) {
			best = r.kind;
			bestValue = v;
		}
	}
	return best;
}

/*
================
RegionMap::UpdatePlaceOwners

The owner of each place's first record; a place whose building is destroyed or whose handle no longer
resolves is removed.
================
*/
void RegionMap::UpdatePlaceOwners() {
	for ( size_t i = 0; i < places.size(); ) {
		ComputerPlace &p = places[i];
		bool		   keep = true;
		if ( p.building != ComputerPlace::NO_HANDLE ) {
			const Building *b = ResolveBuilding( p.building );
			keep = b != nullptr && !b->IsDestroyed();
			if ( keep ) {
				p.owner = FirstRecordOwner( p.building );
			}
		} else {
			keep = ResolveObject( p.object ) != nullptr;
			if ( keep ) {
				p.owner = FirstRecordOwner( p.object );
			}
		}
		if ( keep ) {
			i++;
		} else {
			// Later entries move down, so i is not advanced, and pointers handed out earlier by
			// the place lookups may no longer fit.
			places.erase( places.begin() + static_cast<std::ptrdiff_t>( i ) );
		}
	}
}

// A kind is worth more than 1 only when its matching profile value is at least 50; kind 4, unknown
// kinds and an owner without a profile give 1.
float RegionMap::GetPlaceValue( int32_t kind ) const {
	const ComputerProfile *p = owner != nullptr ? owner->GetProfile() : nullptr;
	if ( p == nullptr ) {
		return 1.0f;
	}
	switch ( kind ) {
		case 0: return p->values[PROFILE_AGGRESSIVENESS] >= 50.0f ? 5.0f : 1.0f;
		case 1: return p->values[PROFILE_AGGRESSIVENESS] >= 50.0f ? 2.0f : 1.0f;
		case 2: return p->values[PROFILE_EXPLORATION] >= 50.0f ? 1.5f : 1.0f;
		case 3: return p->values[PROFILE_HARASSMENT] >= 50.0f ? 1.8f : 1.0f;
		case 5: return p->values[PROFILE_BATTLE_GEAR_USAGE] >= 50.0f ? 2.5f : 1.0f;
		default: return 1.0f;
	}
}

// There is no distance limit, and the earlier cluster wins a tie. The pointer refers into
// resourceClusters and dies when the list is rebuilt.
ResourceCluster *RegionMap::FindNearestResourceCluster( const Q_Vector &position ) {
	ResourceCluster *best = nullptr;
	float			 bestDistance = 0.0f;
	for ( ResourceCluster &c : resourceClusters ) {
		const float d = Distance2( c.centre, position );
		if ( best == nullptr || d < bestDistance ) {
			best = &c;
			bestDistance = d;
		}
	}
	return best;
}

ResourceCluster *RegionMap::FindNearestClusterWithOre( const Q_Vector &position ) {
	ResourceCluster *best = nullptr;
	float			 bestDistance = 0.0f;
	for ( ResourceCluster &c : resourceClusters ) {
		const float d = Distance2( c.centre, position );
		// Tests the stored amount, so a cluster emptied since the last UpdateResourceClusters can
		// still be returned.
		if ( c.oreRemaining > 0.0f && ( best == nullptr || d < bestDistance ) ) {
			best = &c;
			bestDistance = d;
		}
	}
	return best;
}

ResourceCluster *RegionMap::FindResourceClusterById( int32_t id ) {
	for ( ResourceCluster &c : resourceClusters ) {
		if ( c.id == id ) {
			return &c;
		}
	}
	return nullptr;
}

// Places whose object or building does not resolve are passed over.
ComputerPlace *RegionMap::FindNearestPlace( const Q_Vector &position ) {
	ComputerPlace *best = nullptr;
	float		   bestDistance = 0.0f;
	for ( ComputerPlace &p : places ) {
		Q_Vector at;
		// An entry's unused handle is NO_HANDLE and resolves to null, so trying both finds
		// whichever one it has.
		if ( const Building *b = ResolveBuilding( p.building ) ) {
			at = b->position;
		} else if ( const Object *o = ResolveObject( p.object ) ) {
			at = o->position;
		} else {
			continue;
		}
		const float d = Distance2( at, position );
		if ( best == nullptr || d < bestDistance ) {
			best = &p;
			bestDistance = d;
		}
	}
	return best;
}

ComputerPlace *RegionMap::FindPlaceByObject( uint32_t object ) {
	for ( ComputerPlace &p : places ) {
		// Places held by a building have NO_HANDLE as their object; without the second test a
		// search for NO_HANDLE would match them.
		if ( p.object == object && object != ComputerPlace::NO_HANDLE ) {
			return &p;
		}
	}
	return nullptr;
}

ComputerPlace *RegionMap::FindPlaceByBuilding( uint32_t building ) {
	for ( ComputerPlace &p : places ) {
		if ( p.building == building && building != ComputerPlace::NO_HANDLE ) {
			return &p;
		}
	}
	return nullptr;
}

uint32_t RegionMap::CountAlliedPlaces() const {
	uint32_t n = 0;
	for ( const ComputerPlace &p : places ) {
		// Unowned places are ruled out before the alliance query, so -1 is not passed as a player;
		// a map without an owner counts none.
		n += p.owner != -1 && owner != nullptr && g_PlayerManager.AreAllies( owner->GetPlayerId(), p.owner ) ? 1u : 0u;
	}
	return n;
}

uint32_t RegionMap::CountUnownedPlaces() const {
	uint32_t n = 0;
	for ( const ComputerPlace &p : places ) {
		n += p.owner == -1 ? 1u : 0u;
	}
	return n;
}

// Counts every ore source in the level, including objects that belong to no cluster.
float RegionMap::SumOreRemaining() const {
	float sum = 0.0f;
	if ( g_ObjectManager.IsInitialised() ) {
		for ( const Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
			sum += o->IsOreSource() ? o->GetContainedResource() : 0.0f;
		}
	}
	return sum;
}

float RegionMap::SumFoodRemaining() const {
	float sum = 0.0f;
	if ( g_ObjectManager.IsInitialised() ) {
		for ( const Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
			sum += o->IsFoodSource() ? o->GetContainedResource() : 0.0f;
		}
	}
	return sum;
}

void RegionMap::SumResourcesRemaining( float &ore, float &food ) const {
	// Cleared first, so both outputs are zero when the object manager is not initialised.
	ore = food = 0.0f;
	if ( g_ObjectManager.IsInitialised() ) {
		for ( const Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
			ore += o->IsOreSource() ? o->GetContainedResource() : 0.0f;
			food += o->IsFoodSource() ? o->GetContainedResource() : 0.0f;
		}
	}
}
