/*
 * Works in two stages joined by the owner's request list: RequestBuilding resolves a wished type
 * through its missing links and hands requests to the ComputerPlayer, and ExecuteBuildRequest
 * turns one request into a queued upgrade or a construction order. Both stages rely on
 * CanBuildNow, which reads the player's budget and the world. ExecuteBuildRequest clears the
 * obstacles member before its site search and reads it afterwards to choose a helper building, so
 * those steps must keep their order. InitForPlayer has to come first, as without an owner requests
 * are dropped and CanBuildNow answers false.
 */
#include "ai/AIBuildPlanner.h"

#include <algorithm>
#include <cmath>

#include "ai/ComputerPlayer.h"
#include "app/StateHash.h"

namespace {

const ComputerBuildingType *TypeRow( int32_t type ) {
	return type >= 0 ? GetComputerWorld().GetBuildingType( type ) : nullptr;
}

bool OnPath( const std::vector<int32_t> &path, int32_t type ) {
	return std::find( path.begin(), path.end(), type ) != path.end();
}

// The links a walk follows from a type: the three prerequisites, then upgrades-from when it differs from them.
int32_t Link( const ComputerBuildingType &row, int32_t i ) {
	// Leaving out a repeated predecessor keeps CostWalk from adding it twice: with prerequisites
	// 4, -1, -1 and upgradesFrom 4, index 0 gives 4 and index 3 gives -1.
	if ( i < 3 ) {
		return row.prerequisites[i];
	}
	const int32_t from = row.upgradesFrom;
	return from != row.prerequisites[0] && from != row.prerequisites[1] && from != row.prerequisites[2] ? from : -1;
}

// A negative cost in a type row counts as nothing, so a pending order cannot raise the budget it
// is deducted from.
int32_t Positive( int32_t v ) {
	return v > 0 ? v : 0;
}

} // namespace

void AIBuildPlanner::Clear() {
	owner = nullptr;
	obstacles = ComputerObstacles();
	obstacles.corruptionPosition = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
	obstacles.buildAreaPosition = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
}

bool AIBuildPlanner::InitForPlayer( ComputerPlayer *player ) {
	Clear();
	owner = player;
	return true;
}

int32_t AIBuildPlanner::Slot() const {
	return owner != nullptr ? owner->GetPlayerId() : -1;
}

// Dereferences owner, so callers test it for null first. With ignore set the answer is false
// whatever the state of the player.
bool AIBuildPlanner::ArmageddonWithoutWorkers( bool ignore ) const {
	return !ignore && owner->IsArmageddonActive() && owner->GetBaseManager().CountWorkers() == 0;
}

/*
================
AIBuildPlanner::RequestBuilding

The type when it can be built now (food and ore aside), else its missing prerequisites and predecessor.
================
*/
void AIBuildPlanner::RequestBuilding( int32_t type, int32_t site, const Q_Vector &position, float priority, int32_t reason,
									  int32_t extra1, int32_t extra2 ) {
	std::vector<int32_t> walked;
	RequestBuildingWalk( type, site, position, priority, reason, extra1, extra2, walked );
}

void AIBuildPlanner::RequestBuildingWalk( int32_t type, int32_t site, const Q_Vector &position, float priority, int32_t reason,
										  int32_t extra1, int32_t extra2, std::vector<int32_t> &walked ) {
	// The walked list is shared by the whole wish and not popped on return, unlike the path in
	// CostWalk. If A needs B and C and both need D, D is visited once and so requested at most
	// once. The limit therefore counts all types visited, not the depth.
	if ( owner == nullptr || type < 0 || OnPath( walked, type ) || static_cast<int32_t>( walked.size() ) >= ComputerWorld::WALK_LIMIT ) {
		return;
	}
	walked.push_back( type );
	const ComputerWorld &world = GetComputerWorld();
	const int32_t		 slot = Slot();
	// An owned type, or one a builder is already assigned to, ends this branch of the walk, so
	// repeating the wish adds no second request for it.
	if ( !owner->GetSwitch( SWITCH_BUILDING ) || world.CountBuildingsIncludingUpgrades( slot, type ) > 0 ||
		 owner->GetBaseManager().CountBuildersForType( type ) > 0 || ArmageddonWithoutWorkers( false ) ) {
		return;
	}
	// With food and ore left out, a request is filed before the player can pay for it;
	// PassesBuildChecks tests both again at execution.
	if ( CanBuildNow( type, site, false ) ) {
		owner->AddBuildingRequest( type, priority, site, position, reason, extra1, extra2 );
		return;
	}
	const ComputerBuildingType *row = TypeRow( type );
	if ( row == nullptr ) {
		return;
	}
	// Prerequisites may stand anywhere, so they are wished for at the base with site -1, while the
	// predecessor below must be at the requested site because the upgrade happens there. If the
	// links are all present and only power, tech level or the type limit is lacking, nothing is
	// requested.
	for ( int32_t p : row->prerequisites ) {
		if ( p != -1 && !world.PlayerHasBuildingOfType( slot, p ) ) {
			RequestBuildingWalk( p, -1, owner->GetBasePosition(), priority, 6, -1, 0, walked );
		}
	}
	if ( row->upgradesFrom != -1 && !world.HasBuildingOfTypeAtSite( slot, row->upgradesFrom, site ) ) {
		RequestBuildingWalk( row->upgradesFrom, site, position, priority, 6, -1, 0, walked );
	}
}

bool AIBuildPlanner::CanBuildNow( int32_t type, int32_t site, bool checkFoodAndOre ) const {
	const ComputerBuildingType *row = TypeRow( type );
	if ( row == nullptr || owner == nullptr ) {
		return false;
	}
	const ComputerBudget &budget = owner->GetBudget();
	// The comparison uses the budget, which may already be reduced by pending orders, where
	// CanAffordBuilding uses the raw stock.
	if ( checkFoodAndOre && ( budget.food < row->food || budget.ore < row->ore ) ) {
		return false;
	}
	const ComputerWorld &world = GetComputerWorld();
	const int32_t		 slot = Slot();
	// Power is tested even when checkFoodAndOre is false, so a wish that lacks power does not
	// become a request.
	if ( budget.powerLevels < row->power || !world.IsBelowTypeLimit( slot, type ) || world.GetTechLevel( slot ) < row->techLevel ) {
		return false;
	}
	for ( int32_t p : row->prerequisites ) {
		if ( p != -1 && !world.PlayerHasBuildingOfType( slot, p ) ) {
			return false;
		}
	}
	return row->upgradesFrom == -1 || world.HasBuildingOfTypeAtSite( slot, row->upgradesFrom, site );
}

/*
================
AIBuildPlanner::GetBuildCost

The type's costs and those of its missing prerequisites and predecessor, their times summed. A cycle among the
links or a walk past the limit answers false.
================
*/
bool AIBuildPlanner::GetBuildCost( int32_t type, BuildCost &out, bool ignoreArmageddon ) const {
	std::vector<int32_t> path;
	out = BuildCost();
	return CostWalk( type, out, ignoreArmageddon, path );
}

// Fills out with the summed costs when it answers true; after a false answer out may hold part of
// a sum and must not be used. A type already owned costs nothing, and its own links are not
// followed.
bool AIBuildPlanner::CostWalk( int32_t type, BuildCost &out, bool ignoreArmageddon, std::vector<int32_t> &path ) const {
	out = BuildCost();
	if ( type < 0 || owner == nullptr ) {
		return false;
	}
	const ComputerWorld &world = GetComputerWorld();
	const int32_t		 slot = Slot();
	if ( world.HasBuildingOfType( slot, type ) ) {
		return true;
	}
	const ComputerBuildingType *row = TypeRow( type );
	if ( row == nullptr || !row->aiBuildable || ArmageddonWithoutWorkers( ignoreArmageddon ) ||
		 world.GetTechLevel( slot ) < row->techLevel || !world.IsBelowTypeLimit( slot, type ) ) {
		return false;
	}
	// The path holds the current branch alone, since each type is popped on the way back. Meeting
	// a type again here therefore means a cycle, while a type reached through two separate
	// branches is no cycle and is added for each.
	if ( OnPath( path, type ) || static_cast<int32_t>( path.size() ) >= ComputerWorld::WALK_LIMIT ) {
		return false;
	}
	out.food = row->food;
	out.ore = row->ore;
	out.power = row->power;
	// Population changes sign: a row with population 10 contributes -10, so the sum counts what
	// the buildings take away as negative.
	out.population = -row->population;
	out.seconds = static_cast<float>( row->buildTime ) * 0.001f;
	path.push_back( type );
	for ( int32_t i = 0; i < 4; i++ ) {
		const int32_t link = Link( *row, i );
		if ( link == -1 ) {
			continue;
		}
		BuildCost sub;
		if ( !CostWalk( link, sub, ignoreArmageddon, path ) ) {
			path.pop_back();
			return false;
		}
		out.food += sub.food;
		out.ore += sub.ore;
		out.power += sub.power;
		out.population += sub.population;
		out.seconds += sub.seconds;
	}
	path.pop_back();
	return true;
}

bool AIBuildPlanner::CanAffordBuilding( int32_t type, bool *oreSufficient, bool *foodSufficient ) const {
	// No type at all counts as affordable. Here, and when GetBuildCost fails, the two flags are
	// left unwritten, so a caller that reads them must set them beforehand.
	if ( type == -1 ) {
		return true;
	}
	BuildCost cost;
	if ( !GetBuildCost( type, cost, false ) ) {
		return false;
	}
	ComputerStock stock;
	GetComputerWorld().GetStock( Slot(), stock );
	const bool food = stock.food >= cost.food;
	const bool ore = stock.ore >= cost.ore;
	if ( foodSufficient != nullptr ) {
		*foodSufficient = food;
	}
	if ( oreSufficient != nullptr ) {
		*oreSufficient = ore;
	}
	return food && ore;
}

/*
================
AIBuildPlanner::DeductPendingCosts

Unplaced constructions and warpost placements of the builders, then the queued upgrades not yet in production.
================
*/
void AIBuildPlanner::DeductPendingCosts( int32_t &food, int32_t &ore, int32_t &freePopulation, int32_t &powerLevels ) const {
	(void)freePopulation;
	// The amounts are reduced in place and may drop below zero when more is pending than the
	// player has; freePopulation is left as it was.
	if ( owner == nullptr ) {
		return;
	}
	const ComputerWorld &world = GetComputerWorld();
	std::vector<int32_t> pending;
	world.GetPendingConstructions( Slot(), pending );
	for ( int32_t t : pending ) {
		const ComputerBuildingType *row = TypeRow( t );
		if ( row != nullptr ) {
			food -= Positive( row->food );
			ore -= Positive( row->ore );
			powerLevels -= Positive( row->power );
		}
	}
	std::vector<ComputerBuildingView> buildings;
	world.GetBuildings( Slot(), buildings );
	for ( const ComputerBuildingView &b : buildings ) {
		for ( uint32_t i = 0; i < b.queueCount && i < 7; i++ ) {
			// Kind 3 is an upgrade, whose queueId is a building type. The first entry is skipped
			// once in production: with two upgrades queued and the first producing, just the
			// second is deducted.
			if ( b.queueKind[i] != 3 || ( i == 0 && b.producing ) ) {
				continue;
			}
			const ComputerBuildingType *row = TypeRow( b.queueId[i] );
			if ( row != nullptr ) {
				food -= Positive( row->food );
				ore -= Positive( row->ore );
				powerLevels -= Positive( row->power );
			}
		}
	}
}

// Steps 4 of the executor: affordable now, none owned or being built.
bool AIBuildPlanner::PassesBuildChecks( int32_t type, int32_t site ) const {
	// CanBuildNow must stay first, as it answers false for a null owner and so guards the
	// dereference in the last test.
	return CanBuildNow( type, site, true ) && GetComputerWorld().CountBuildingsIncludingUpgrades( Slot(), type ) == 0 &&
		   owner->GetBaseManager().CountBuildersForType( type ) == 0;
}

// The first idle predecessor of the site gets the upgrade into type; false when there is none.
bool AIBuildPlanner::TryUpgrade( int32_t type, int32_t site ) {
	// The row is used without a null test, which holds because both callers have passed
	// PassesBuildChecks for this type.
	const ComputerBuildingType		 *row = TypeRow( type );
	ComputerWorld					 &world = GetComputerWorld();
	std::vector<ComputerBuildingView> buildings;
	world.GetBuildings( Slot(), buildings );
	for ( const ComputerBuildingView &b : buildings ) {
		if ( b.type != row->upgradesFrom || b.destroyed || b.underConstruction || b.queueCount != 0 || b.producing || b.site != site ) {
			continue;
		}
		// The answer of the first match is final; when the world refuses the upgrade, no other
		// predecessor is tried.
		return world.QueueUpgrade( b.handle, type );
	}
	return false;
}

/*
================
AIBuildPlanner::ExecuteBuildRequest

One new building at a time: an upgrade of an idle predecessor, or a free worker's construction order at the site
the search finds. No site: a warpost or a build-area building beside the obstacle met, and false.
================
*/
bool AIBuildPlanner::ExecuteBuildRequest( int32_t type, int32_t site, const Q_Vector &position, int32_t reason, int32_t extra1,
										  int32_t extra2, bool urgent ) {
	(void)reason;
	(void)extra1;
	(void)extra2;
	// Reset on each call, so LackedBuilder speaks of the latest request and not of an earlier one.
	lackedBuilder = false;
	if ( owner == nullptr || !owner->GetSwitch( SWITCH_BUILDING ) ) {
		return false;
	}
	const ComputerBuildingType *row = TypeRow( type );
	AIBaseManager			   &base = owner->GetBaseManager();
	ComputerWorld			   &world = GetComputerWorld();
	const int32_t				slot = Slot();
	// The limits are squares: 40000 lets the main base search reach 200 from its centre, 2500 lets
	// a numbered site reach 50.
	const float					radiusSquared = site == -1 ? MAIN_RADIUS_SQUARED : SITE_RADIUS_SQUARED;
	// A builder that has not placed its building yet blocks every new request, upgrades included,
	// so two orders cannot compete for the same ground or budget.
	if ( row == nullptr || base.CountBuildersPlacing() > 0 || base.CountWarpostPlacers() > 0 || !PassesBuildChecks( type, site ) ) {
		return false;
	}
	if ( row->upgradesFrom != -1 ) {
		return TryUpgrade( type, site );
	}
	// The worker is only looked up here and stays free until TakeWorker, so the exits below have
	// nothing to release. The lookup comes before the threat test, so a missing worker is reported
	// even when enemies are near.
	Unit *worker = base.FindNearestAvailableWorker( site, position, urgent );
	if ( worker == nullptr ) {
		lackedBuilder = true;
		return false;
	}
	if ( world.IsEnemyNear( slot, position, THREAT_RADIUS ) ) {
		return false;
	}
	PlacementRequest request;
	float			 h = 0.0f;
	if ( !MakeSiteRequest( type, position, request, h ) ) {
		return false;
	}
	// Obstacles of an earlier search must go, or the fallback below could place a helper building
	// beside a spot this request never met.
	obstacles = ComputerObstacles();
	// May draw from g_AIRandom, so moving this call or adding exits before it changes the random
	// sequence that later decisions see.
	ApplyRotationOrFacing( type, request );
	Q_Vector found;
	float	 rotation = 0.0f;
	if ( FindSite( type, site, request, radiusSquared, h, found, rotation ) ) {
		found.z = world.GetTerrainHeight( found.x, found.y );
		// The found spot can lie far from the requested position, so the threat test is repeated
		// for it before the worker is sent.
		if ( world.IsEnemyNear( slot, found, THREAT_RADIUS ) || !world.IssueConstruction( worker, type, found, rotation ) ) {
			return false;
		}
		// The worker is taken only after the order was accepted; otherwise a refused order would
		// leave it reserved without work.
		base.TakeWorker( worker );
		return true;
	}
	// Corruption goes first, and the build area is considered when no corruption was noted or that
	// spot is threatened. A failed warpost attempt does not fall through to it. The result is
	// false even if a helper was ordered, because the requested type itself was not.
	if ( obstacles.corruption && !world.IsEnemyNear( slot, obstacles.corruptionPosition, THREAT_RADIUS ) ) {
		BuildWarpostNear( obstacles.corruptionPosition, h, site );
	} else if ( obstacles.buildArea && !world.IsEnemyNear( slot, obstacles.buildAreaPosition, THREAT_RADIUS ) ) {
		BuildAreaBuildingNear( obstacles.buildAreaPosition, h, site );
	}
	return false;
}

/*
================
AIBuildPlanner::BuildWarpostNear

A warpost on a circle from h + clearance out to 16 - clearance / 2 round the spot.
================
*/
bool AIBuildPlanner::BuildWarpostNear( const Q_Vector &position, float clearance, int32_t site ) {
	// Uses CanBuildNow and not PassesBuildChecks, so owning a warpost does not prevent another
	// one.
	if ( owner == nullptr || !owner->GetSwitch( SWITCH_BUILDING ) || !CanBuildNow( ComputerWorld::WARPOST_TYPE, site, true ) ||
		 owner->GetBaseManager().CountWarpostPlacers() > 0 ) {
		return false;
	}
	Unit *unit = owner->GetBaseManager().FindNearestWarpostUnit( site, position );
	if ( unit == nullptr ) {
		return false;
	}
	PlacementRequest request;
	float			 h = 0.0f;
	if ( !MakeSiteRequest( ComputerWorld::WARPOST_TYPE, position, request, h ) ) {
		return false;
	}
	// The placement demands of the type are cleared, because the warpost goes beside a spot that
	// lacked corrupted land and a demand for it could rule out the very places wanted. The
	// fallbacks are off so that the search keeps to the ring.
	request.angle = 0.0f;
	request.needsCorruptedLand = 0;
	request.needsOwnBuildingNearby = 0;
	request.siteObjectType = -1;
	request.facesPoint = 0;
	request.enableLandFallback = 0;
	request.enableProximityFallback = 0;
	ComputerWorld &world = GetComputerWorld();
	Q_Vector	   found;
	float		   rotation = 0.0f;
	// With h 3 and clearance 4 the ring runs from 7 to 14.
	if ( !world.FindPlacementAround( Slot(), request, h + clearance, 16.0f - clearance * 0.5f, 0.25f, found, rotation ) ) {
		return false;
	}
	found.z = world.GetTerrainHeight( found.x, found.y );
	if ( !world.IssueWarpost( unit, found, rotation ) ) {
		return false;
	}
	owner->GetBaseManager().TakeWarpostUnit( unit );
	return true;
}

bool AIBuildPlanner::BuildAreaBuildingNear( const Q_Vector &position, float clearance, int32_t site ) {
	if ( owner == nullptr || !owner->GetSwitch( SWITCH_BUILDING ) ) {
		return false;
	}
	const int32_t type = ChooseBuildAreaType( site );
	// ChooseBuildAreaType has tested the costs already; this adds that none is owned or being
	// built. If the chosen type fails, the next best is not tried.
	if ( type == -1 || !PassesBuildChecks( type, site ) ) {
		return false;
	}
	const ComputerBuildingType *row = TypeRow( type );
	if ( row->upgradesFrom != -1 ) {
		return TryUpgrade( type, site );
	}
	Unit *worker = owner->GetBaseManager().FindNearestAvailableWorker( site, position, false );
	if ( worker == nullptr ) {
		return false;
	}
	PlacementRequest request;
	float			 h = 0.0f;
	if ( !MakeSiteRequest( type, position, request, h ) ) {
		return false;
	}
	ApplyRotationOrFacing( type, request );
	request.enableLandFallback = 0;
	request.enableProximityFallback = 0;
	// The lower bound keeps the ring at least 1 wide. With h 3 and clearance 4 the inner radius is
	// 7: an area radius of 20 gives an outer radius of 18, while a radius of 6 would give 4 and is
	// raised to 8.
	const float	   outer = std::max( row->buildAreaRadius - clearance * 0.5f, h + clearance + 1.0f );
	ComputerWorld &world = GetComputerWorld();
	Q_Vector	   found;
	float		   rotation = 0.0f;
	if ( !world.FindPlacementAround( Slot(), request, h + clearance, outer, 0.25f, found, rotation ) ) {
		return false;
	}
	found.z = world.GetTerrainHeight( found.x, found.y );
	if ( !world.IssueConstruction( worker, type, found, rotation ) ) {
		return false;
	}
	owner->GetBaseManager().TakeWorker( worker );
	return true;
}

int32_t AIBuildPlanner::ChooseBuildAreaType( int32_t site ) const {
	if ( owner == nullptr ) {
		return -1;
	}
	const int32_t side = GetComputerWorld().GetSide( Slot() );
	if ( side != 1 && side != 2 ) {
		return -1;
	}
	int32_t best = -1;
	float	bestRadius = 0.0f;
	for ( int32_t t = 0; t < ComputerWorld::NUM_BUILDING_TYPES; t++ ) {
		const ComputerBuildingType *row = TypeRow( t );
		// A type that must itself stand in a build area cannot help where that area is missing, so
		// it is passed over.
		if ( row == nullptr || row->side != side || row->mustBeInBuildArea || !( row->buildAreaRadius > 0.0f ) ||
			 !CanBuildNow( t, site, true ) ) {
			continue;
		}
		// The strict comparison lets the lowest type number win a tie: radii 12, 20 and 20 for
		// types 3, 7 and 9 give type 7.
		if ( best == -1 || row->buildAreaRadius > bestRadius ) {
			best = t;
			bestRadius = row->buildAreaRadius;
		}
	}
	return best;
}

// The obstacle memory outlives the search that filled it, so it counts as state; the heights of
// the positions and lackedBuilder are left out.
void AIBuildPlanner::AddToStateHash( StateHash &hash ) const {
	hash.AddBool( obstacles.corruption );
	hash.AddFloat( obstacles.corruptionPosition.x );
	hash.AddFloat( obstacles.corruptionPosition.y );
	hash.AddFloat( obstacles.corruptionRotation );
	hash.AddBool( obstacles.buildArea );
	hash.AddFloat( obstacles.buildAreaPosition.x );
	hash.AddFloat( obstacles.buildAreaPosition.y );
	hash.AddFloat( obstacles.buildAreaRotation );
}
