/*
 * Gives each participating player a start by turning the level's resource objects into sites,
 * picking a site for the first building and then placing units around the start position.
 * GameInit_StartingUnits is the full sequence and calls GameInit_StartBuildings first, which
 * builds a temporary site list and searches it by distance. Who takes part and on which side comes
 * from g_GameSetup, while every query and every change to the level goes through
 * StartingUnitsWorld. A search that finds no place leaves that building or unit out, and the
 * set-up carries on.
 */
#include "app/StartingUnits.h"

#include "app/GameSetup.h"

static constexpr int32_t SIDE_ONE = 1;
static constexpr int32_t SIDE_TWO = 2;
static constexpr int32_t START_BUILDING_SIDE_ONE = 13;
static constexpr int32_t START_BUILDING_OTHER = 12;
static constexpr int32_t UNIT_SIDE_ONE = 39;
static constexpr int32_t UNIT_SIDE_TWO = 40;
static constexpr int32_t UNIT_SIDE_TWO_EXTRA = 50;
static constexpr int32_t STARTING_UNIT_COUNT = 4;
static constexpr int32_t MATCH_TYPE_SECOND_SET = 2;

/*
================
DistanceSquaredXY
================
*/
static float DistanceSquaredXY( const Q_Vector &a, const Q_Vector &b ) {
	// Height is ignored, and the result stays squared, so it must be compared with squared limits
	// such as 625 for 25 units.
	const float dx = a.x - b.x;
	const float dy = a.y - b.y;
	return dx * dx + dy * dy;
}

/*
================
AddMember
================
*/
static void AddMember( ResourceSite &site, const ResourceObjectInfo &object ) {
	// The amount and the member list of a kind grow together here, so each total stays the sum of
	// its members.
	if ( object.kind == 0 ) {
		site.firstMembers.push_back( { object.handle, object.amount } );
		site.firstAmount += object.amount;
	} else {
		site.secondMembers.push_back( { object.handle, object.amount } );
		site.secondAmount += object.amount;
	}
}

/*
================
GameInit_BuildResourceSites
================
*/
void GameInit_BuildResourceSites( StartingUnitsWorld &world, std::vector<ResourceSite> &sites ) {
	sites.clear();
	std::vector<ResourceObjectInfo> work;
	world.GetResourceObjects( work );
	std::vector<Q_Vector> firstPositions;
	// Each round takes the front object as the seed of a new site and removes it from work, so the
	// loop ends even when nothing else joins.
	while ( !work.empty() ) {
		ResourceSite site;
		site.centre = Q_Vector( work.front().position.x, work.front().position.y, work.front().position.z, 1.0f );
		AddMember( site, work.front() );
		// Both fallback positions start at the seed. The seed has already filled one member list,
		// so only the position of the other kind can still be replaced below.
		Q_Vector firstOfFirstKind = work.front().position;
		Q_Vector firstOfSecondKind = work.front().position;
		work.erase( work.begin() );
		// The centre moves as objects join, so the list is scanned again until a pass adds
		// nothing. With objects at x = 0, 30 and 20, the first pass rejects 30 (900 is not below
		// 625) and takes 20, moving the centre to 10; the second pass then takes 30 at a squared
		// distance of 400.
		for ( bool added = true; added; ) {
			added = false;
			for ( size_t i = 0; i < work.size(); ) {
				if ( DistanceSquaredXY( work[i].position, site.centre ) < RESOURCE_SITE_RADIUS_SQUARED ) {
					// The member count before this object joins weights the old centre, giving a
					// running mean: centre 10 with two members and a new x of 30 becomes 50 / 3,
					// about 16.7. It must be read before AddMember.
					const float c = static_cast<float>( site.firstMembers.size() + site.secondMembers.size() );
					site.centre.x = ( site.centre.x * c + work[i].position.x ) / ( c + 1.0f );
					site.centre.y = ( site.centre.y * c + work[i].position.y ) / ( c + 1.0f );
					site.centre.z = ( site.centre.z * c + work[i].position.z ) / ( c + 1.0f );
					// The empty tests detect the first member of a kind, so they too have to run
					// before AddMember.
					if ( work[i].kind == 0 && site.firstMembers.empty() ) {
						firstOfFirstKind = work[i].position;
					} else if ( work[i].kind != 0 && site.secondMembers.empty() ) {
						firstOfSecondKind = work[i].position;
					}
					AddMember( site, work[i] );
					// The next object slides into index i, so i is not advanced after an erase.
					work.erase( work.begin() + static_cast<std::ptrdiff_t>( i ) );
					added = true;
				} else {
					i++;
				}
			}
		}
		// A mean of positions can fall on ground that cannot be walked. The centre then moves to a
		// clear position nearby or, failing that, onto a member object, with the second kind
		// preferred.
		if ( !world.IsWalkable( site.centre ) ) {
			Q_Vector clear;
			if ( world.FindClearPosition( site.centre, 0.01f, 25.0f, clear ) ) {
				site.centre = clear;
			} else {
				site.centre = site.secondMembers.empty() ? firstOfFirstKind : firstOfSecondKind;
			}
			site.centre.w = 1.0f;
		}
		sites.push_back( std::move( site ) );
	}
}

/*
================
NearestOf
================
*/
static const ResourceSite *NearestOf( const Q_Vector &position, const std::vector<ResourceSite> &sites, bool firstKind ) {
	const ResourceSite *best = nullptr;
	float				bestDistance = 0.0f;
	for ( const ResourceSite &site : sites ) {
		if ( ( firstKind ? site.firstMembers : site.secondMembers ).empty() ) {
			continue;
		}
		const float d = DistanceSquaredXY( position, site.centre );
		// The strict comparison keeps the earlier site on a tie. The result points into the
		// caller's vector and is valid only while that vector is unchanged.
		if ( best == nullptr || d < bestDistance ) {
			best = &site;
			bestDistance = d;
		}
	}
	return best;
}

/*
================
GameInit_NearestSite
================
*/
const ResourceSite *GameInit_NearestSite( const Q_Vector &position, const std::vector<ResourceSite> &sites ) {
	return NearestOf( position, sites, false );
}

/*
================
GameInit_NearestFirstKindCentre
================
*/
bool GameInit_NearestFirstKindCentre( const Q_Vector &position, const std::vector<ResourceSite> &sites, Q_Vector &centre ) {
	const ResourceSite *site = NearestOf( position, sites, true );
	if ( site == nullptr ) {
		return false;
	}
	// centre is written only on success; GameInit_StartBuildings relies on this to keep its
	// earlier target when no site qualifies.
	centre = site->centre;
	return true;
}

/*
================
GameInit_PlaceStartBuilding

The close search first; its fallback spot; then the wide search and the fallback it recorded.
================
*/
static void GameInit_PlaceStartBuilding( StartingUnitsWorld &world, int32_t slot, int32_t type, const Q_Vector &target ) {
	Q_Vector spot;
	Q_Vector fallback;
	bool	 hasFallback = false;
	// The height of a found spot is replaced by the terrain height, while a fallback spot is used
	// as the search returned it.
	if ( world.FindPlacement( slot, type, target, 2.0f, 0.4f, 0.05f, spot, hasFallback, fallback ) ) {
		spot.z = world.GetTerrainHeight( spot.x, spot.y );
		world.CreateStartBuilding( slot, type, spot );
		return;
	}
	if ( hasFallback ) {
		world.CreateStartBuilding( slot, type, fallback );
		return;
	}
	if ( world.FindPlacement( slot, type, target, 50.0f, 0.5f, 0.05f, spot, hasFallback, fallback ) ) {
		spot.z = world.GetTerrainHeight( spot.x, spot.y );
		world.CreateStartBuilding( slot, type, spot );
	} else if ( hasFallback ) {
		world.CreateStartBuilding( slot, type, fallback );
	}
}

/*
================
GameInit_StartBuildings
================
*/
void GameInit_StartBuildings( StartingUnitsWorld &world ) {
	std::vector<ResourceSite> sites;
	GameInit_BuildResourceSites( world, sites );
	for ( int32_t slot = 0; slot < GameSetup::NUM_SLOTS; slot++ ) {
		if ( !g_GameSetup.slots[slot].takingPart || g_GameSetup.IsObserver( slot ) ) {
			continue;
		}
		const Q_Vector		start = world.GetStartPosition( slot );
		const ResourceSite *site = GameInit_NearestSite( start, sites );
		if ( site == nullptr ) {
			continue;
		}
		const int32_t type = g_GameSetup.slots[slot].side == SIDE_ONE ? START_BUILDING_SIDE_ONE : START_BUILDING_OTHER;
		Q_Vector	  target = site->centre;
		// The chosen site has second-kind members for certain but may lack the first kind. The
		// target then becomes the nearest centre that has some, measured from the start position
		// and not from the chosen site.
		if ( site->firstMembers.empty() ) {
			GameInit_NearestFirstKindCentre( start, sites, target );
		}
		GameInit_PlaceStartBuilding( world, slot, type, target );
	}
}

/*
================
PlaceStartingUnit
================
*/
static void PlaceStartingUnit( StartingUnitsWorld &world, int32_t slot, int32_t unitType, const Q_Vector &start ) {
	Q_Vector position;
	if ( world.FindClearPosition( start, 2.0f, 35.0f, position ) ) {
		position.z = world.GetTerrainHeight( position.x, position.y );
		world.CreateUnit( slot, unitType, position );
	}
}

/*
================
GameInit_StartingUnits
================
*/
void GameInit_StartingUnits( StartingUnitsWorld &world ) {
	// Buildings are created before any unit, so the searches for unit positions run afterwards.
	GameInit_StartBuildings( world );
	int32_t food = 0;
	int32_t ore = 0;
	// The amounts are looked up once and are the same for every player; match type 2 reads set 1,
	// any other type set 0.
	world.GetStartingResources( g_GameSetup.matchType == MATCH_TYPE_SECOND_SET ? 1 : 0, g_GameSetup.startingResources,
								food, ore );
	for ( int32_t slot = 0; slot < GameSetup::NUM_SLOTS; slot++ ) {
		if ( !g_GameSetup.slots[slot].takingPart ) {
			continue;
		}
		if ( g_GameSetup.IsObserver( slot ) ) {
			world.DefeatPlayer( slot );
			continue;
		}
		world.SetFoodAndOre( slot, food, ore );
		const int32_t  side = g_GameSetup.slots[slot].side;
		// A side other than 1 or 2 gets -1, which stops the unit loop before its first round; that
		// player still receives food and ore.
		const int32_t  unitType = side == SIDE_ONE ? UNIT_SIDE_ONE : ( side == SIDE_TWO ? UNIT_SIDE_TWO : -1 );
		const Q_Vector start = world.GetStartPosition( slot );
		for ( int32_t i = 0; i < STARTING_UNIT_COUNT && unitType >= 0; i++ ) {
			PlaceStartingUnit( world, slot, unitType, start );
		}
		if ( side == SIDE_TWO ) {
			PlaceStartingUnit( world, slot, UNIT_SIDE_TWO_EXTRA, start );
		}
	}
}
