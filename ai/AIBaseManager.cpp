/*
 * Runs the economy of one computer player: it lists the workers and warpost units free for new
 * tasks, sends workers to ore, food, construction or repair, asks the planners for missing
 * buildings and units, and decides when and where to expand. Update files the requests first and
 * then rebuilds the two handle lists, which RebalanceWorkers uses up and the nearest-unit searches
 * read. The ore and food targets tie the parts together: ResetTargets or PlanWorkerSplit sets
 * them, and collecting, rebalancing and worker requests measure against them. Units are stored as
 * handle words and resolved at each use, because a unit may be gone by then.
 */
#include "ai/AIBaseManager.h"

#include <algorithm>
#include <cmath>

#include "ai/ComputerPlayer.h"
#include "ai/ComputerWorld.h"
#include "app/GameSetup.h"
#include "app/StateHash.h"
#include "app/TurnController.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/ProductionQueue.h"
#include "orders/OrderPool.h"
#include "orders/OrderTypes.h"
#include "orders/UnitOrder.h"
#include "orders/UnitState.h"
#include "orders/UnitSuborder.h"
#include "orders/WorkerValues.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

namespace {

// The largest finite float stands for "no route" and "never finished". Callers compare with it by
// equality, so a function that returns it must pass it on unchanged, without scaling it or taking
// its root.
constexpr float	  LARGEST = 3.4028235e38f;
// The numbers select a worker chain of the unit manager and must match its filing. Jobs 4 and 5
// also occur below, as plain numbers.
constexpr int32_t JOB_IDLE = 0;
constexpr int32_t JOB_BUILDER = 1;
constexpr int32_t JOB_ORE = 2;
constexpr int32_t JOB_FOOD = 3;

// Height is left out. The square is enough to compare distances or to test against a squared
// radius; callers that need a real length take the root themselves.
float DistanceSquared2D( const Q_Vector &a, const Q_Vector &b ) {
	const float dx = a.x - b.x;
	const float dy = a.y - b.y;
	return dx * dx + dy * dy;
}

Q_Vector PositionOf( const Unit &u ) {
	Q_Vector p;
	u.GetPosition( p );
	return p;
}

// Gives null for the empty handle and before the unit manager is initialised, so callers need one
// null test for all these cases.
Unit *Resolve( uint32_t handle ) {
	return handle != AIBaseManager::NO_HANDLE && g_UnitManager.IsInitialised() ? g_UnitManager.GetUnitByHandleWord( handle ) : nullptr;
}

Building *ResolveBuilding( uint32_t handle ) {
	return handle != ObjectHandle::NONE && g_BuildingManager.IsInitialised() ? g_BuildingManager.Resolve( ObjectHandle( handle ) ) : nullptr;
}

// Null means either that nothing stands on the object or that the building's handle no longer
// resolves. Code that must tell the two apart also asks HasHostBuilding.
Building *HostOf( const Object *o ) {
	return o != nullptr && o->HasHostBuilding() ? ResolveBuilding( o->GetHostBuilding().word ) : nullptr;
}

// Accepts null, so the result of Resolve can be passed in directly; the later tests on a unit rely
// on this one coming first.
bool IsLive( const Unit *u ) {
	return u != nullptr && !u->IsReleased() && !u->IsDeadOrIncapacitated();
}

bool IsLiveBuilding( const Building &b ) {
	return !b.IsReleased() && !b.IsDestroyed();
}

// The units of one job list in order.
template <typename Visit>
void ForEachInJob( int32_t player, int32_t job, Visit visit ) {
	const Unit::Chain *c = g_UnitManager.IsInitialised() ? g_UnitManager.GetWorkerChain( player, job ) : nullptr;
	for ( Unit *u = c != nullptr ? c->first : nullptr; u != nullptr; ) {
		// The successor is read before the visit, so the walk goes on correctly even if the
		// visitor gives an order that files the unit under another job.
		Unit *next = u->GetNextOfType();
		visit( u );
		u = next;
	}
}

// Visits the queued orders of a unit in order. A unit without a state gets no visit, so the
// searches and counts built on this come out as not found or 0.
template <typename Visit>
void ForEachOrder( Unit *u, Visit visit ) {
	UnitState *state = GetUnitState( u );
	if ( state == nullptr ) {
		return;
	}
	Q_List<UnitOrder>::Node *it = nullptr;
	for ( UnitOrder *o = state->GetFirstQueuedOrder( &it ); o != nullptr; o = state->GetNextQueuedOrder( &it ) ) {
		visit( *o );
	}
}

bool HasOrderOfType( Unit *u, int32_t type ) {
	bool found = false;
	ForEachOrder( u, [&]( UnitOrder &o ) { found = found || o.type == type; } );
	return found;
}

// Skips released and destroyed buildings, but buildings in construction or upgrade do get through.
// Visitors that need a working building must test for that themselves.
template <typename Visit>
void ForEachPlayerBuilding( int32_t player, Visit visit ) {
	if ( !g_BuildingManager.IsInitialised() ) {
		return;
	}
	Q_List<Building>::Node *it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( player, &it ); b != nullptr;
		  b = g_BuildingManager.GetNextBuildingOfPlayer( player, &it ) ) {
		if ( IsLiveBuilding( *b ) ) {
			visit( *b );
		}
	}
}

// Filters by type only. Dead or released units are not sorted out here, which is why the visitors
// call IsLive.
template <typename Visit>
void ForEachPlayerUnitOfType( int32_t player, int32_t type, Visit visit ) {
	if ( !g_UnitManager.IsInitialised() ) {
		return;
	}
	Unit *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( player, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( player, &it ) ) {
		if ( u->GetUnitType() == type ) {
			visit( u );
		}
	}
}

// Looks at the current order and the current suborder only; a scripted order further back in the
// queue does not count. Either flag alone is enough to keep the planner away from the unit.
bool IsScriptOrdered( Unit *u ) {
	UnitState	 *state = GetUnitState( u );
	UnitOrder	 *order = state != nullptr ? state->GetCurrentOrder() : nullptr;
	UnitSuborder *suborder = state != nullptr ? state->GetCurrentSuborder() : nullptr;
	return ( order != nullptr && order->scripted ) || ( suborder != nullptr && suborder->scripted );
}

// Searches the whole list of suborders, unlike IsScriptOrdered, which looks at the current one
// alone.
bool HasPendingSuborder( Unit *u, int32_t type ) {
	UnitState *state = GetUnitState( u );
	if ( state == nullptr ) {
		return false;
	}
	Q_List<UnitSuborder>::Node *it = nullptr;
	for ( UnitSuborder *s = state->GetFirstSuborder( &it ); s != nullptr; s = state->GetNextSuborder( it, &it ) ) {
		if ( s->type == type ) {
			return true;
		}
	}
	return false;
}

// The object a mine order works (its building is the one standing on it) and the building a harvest order works.
uint32_t MinedObject( const UnitOrder &o ) {
	// Orders of another type yield the empty handle, so their data is not taken for an object
	// handle.
	return o.type == UNITORDER_MINE_SUPPLIES ? o.GetDataObjectID1() : ObjectHandle::NONE;
}

uint32_t HarvestedBuilding( const UnitOrder &o ) {
	return o.type == UNITORDER_HARVEST ? o.GetDataBuildingID1() : ObjectHandle::NONE;
}

// The job list a worker is filed under.
int32_t JobOf( const Unit &u ) {
	// Membership is asked of each chain in turn, and the first match wins. A worker in no chain
	// gives -1, which RebalanceWorkers treats like an idle one: it is in no count and may get a
	// job.
	for ( int32_t job = 0; job < AIBaseManager::NUM_JOBS; job++ ) {
		if ( g_UnitManager.IsInWorkerChain( u.GetPlayer(), job, &u ) ) {
			return job;
		}
	}
	return -1;
}

float Clamp01( float v ) {
	return std::min( std::max( v, 0.0f ), 1.0f );
}

} // namespace

// ResetTargets reads the owner, so it has to follow the base class's own initialisation.
bool AIBaseManager::InitForPlayer( ComputerPlayer *player ) {
	ComputerSubPlanner::InitForPlayer( player );
	availableWorkers.clear();
	warpostUnits.clear();
	ResetTargets();
	return true;
}

// Leaves the targets at 0 and not at the defaults of 5, 2 and 2; InitForPlayer and PlanWorkerSplit
// bring those back through ResetTargets.
void AIBaseManager::Clear() {
	ComputerSubPlanner::Clear();
	availableWorkers.clear();
	warpostUnits.clear();
	oreTarget = foodTarget = reserve = 0;
}

void AIBaseManager::ResetTargets() {
	// These defaults add up to the 9 workers PlanBaseNeeds asks for. With the ore exhausted the
	// sum falls to 0 + 2 + 2 = 4.
	oreTarget = 5;
	foodTarget = 2;
	reserve = 2;
	if ( owner == nullptr ) {
		return;
	}
	if ( owner->IsOreExhausted() ) {
		oreTarget = 0;
	}
	if ( owner->IsFoodExhausted() ) {
		foodTarget = 0;
	}
	// Match type 2 sets both gathering targets to 0 whatever the resources hold. The reserve stays
	// at 2.
	if ( ( owner->IsOreExhausted() && owner->IsFoodExhausted() ) || g_GameSetup.matchType == 2 ) {
		oreTarget = foodTarget = 0;
	}
}

void AIBaseManager::Update( uint32_t ) {
	// PlanBaseNeeds counts through the managers and not through the two lists, so it can run
	// before them. The lists are rebuilt afterwards for the calls that follow.
	PlanBaseNeeds();
	CollectAvailableWorkers();
	CollectWarpostUnits();
}

// ---- workers and harvesting ----

bool AIBaseManager::IsWorkerAvailable( Unit *u ) const {
	// IsLive must stay first, as it is also the null test for the rest. A worker in a war party,
	// under a script, hidden, or with a construction order queued is spoken for; taking it would
	// break off that task.
	return IsLive( u ) && !u->IsHidden() && u->GetWarPartyId() == -1 && !IsScriptOrdered( u ) &&
		   !HasOrderOfType( u, UNITORDER_CONSTRUCT_BUILDING ) && !HasPendingSuborder( u, 15 );
}

/*
================
AIBaseManager::CollectAvailableWorkers

The available idle workers, then the available ore gatherers past the ore target and food gatherers past the
food target (the index runs over every gatherer of the list).
================
*/
void AIBaseManager::CollectAvailableWorkers() {
	availableWorkers.clear();
	if ( owner == nullptr ) {
		return;
	}
	ForEachInJob( Slot(), JOB_IDLE, [&]( Unit *u ) {
		if ( IsWorkerAvailable( u ) ) {
			availableWorkers.push_back( u->GetHandleWord() );
		}
	} );
	// Idle workers were listed first, then come surplus ore gatherers, then surplus food
	// gatherers. RebalanceWorkers goes through the list in this order, so idle hands get the open
	// jobs before a gatherer is moved.
	const struct {
		int32_t	 job;
		uint32_t target;
	} gatherers[] = { { JOB_ORE, oreTarget }, { JOB_FOOD, foodTarget } };
	for ( const auto &g : gatherers ) {
		uint32_t i = 0;
		ForEachInJob( Slot(), g.job, [&]( Unit *u ) {
			// The index has to advance before the availability test, so that a busy gatherer still
			// fills one of the target's places. With a target of 5 and 7 gatherers, the sixth and
			// seventh may be listed; if the sixth is not available, only the seventh is, and no
			// earlier one replaces it.
			if ( i++ >= g.target && IsWorkerAvailable( u ) ) {
				availableWorkers.push_back( u->GetHandleWord() );
			}
		} );
	}
}

void AIBaseManager::CollectWarpostUnits() {
	warpostUnits.clear();
	if ( owner == nullptr ) {
		return;
	}
	ForEachPlayerUnitOfType( Slot(), WARPOST_UNIT_TYPE, [&]( Unit *u ) {
		// A unit that already has an order to place a warpost is left out, so that it is not
		// handed out for a second one.
		if ( IsLive( u ) && u->GetWarPartyId() == -1 && !IsScriptOrdered( u ) && !HasOrderOfType( u, UNITORDER_PLACE_WARPOST ) ) {
			warpostUnits.push_back( u->GetHandleWord() );
		}
	} );
}

namespace {

// The entry whose handle names the unit; the unit itself is not read (it may be gone).
void RemoveHandle( std::vector<uint32_t> &list, const Unit *u ) {
	// Without this test a null unit would equal the first entry whose handle no longer resolves,
	// and that entry would be erased.
	if ( u == nullptr ) {
		return;
	}
	// The entry is found by resolving each stored handle and comparing addresses. Handles that no
	// longer resolve stay in the list; its readers pass over them through IsLive.
	for ( auto it = list.begin(); it != list.end(); ++it ) {
		if ( Resolve( *it ) == u ) {
			list.erase( it );
			return;
		}
	}
}

} // namespace

// Takes the unit out of both lists. The match goes through the handles, so they must still resolve
// to the unit when this is called.
void AIBaseManager::ForgetUnit( Unit *unit ) {
	RemoveHandle( availableWorkers, unit );
	RemoveHandle( warpostUnits, unit );
}

// Called once a worker has a task, so that a later search of the list does not hand it out twice.
// A worker that is not listed leaves the list unchanged.
void AIBaseManager::TakeWorker( Unit *unit ) {
	RemoveHandle( availableWorkers, unit );
}

void AIBaseManager::TakeWarpostUnit( Unit *unit ) {
	RemoveHandle( warpostUnits, unit );
}

/*
================
AIBaseManager::RebalanceWorkers

Each available worker in list order: builders kept, gatherers over their target freed, then the shorter job
(as a fraction of its target), the other short job, construction, repair, ore, food. A worker counted in its
own job keeps its order.
================
*/
void AIBaseManager::RebalanceWorkers() {
	if ( owner == nullptr ) {
		return;
	}
	// The counts are read once and then carried along by hand, so that each choice takes into
	// account the workers already moved in this pass.
	uint32_t   ore = g_UnitManager.IsInitialised() ? g_UnitManager.GetWorkerCountInTask( Slot(), JOB_ORE ) : 0u;
	uint32_t   food = g_UnitManager.IsInitialised() ? g_UnitManager.GetWorkerCountInTask( Slot(), JOB_FOOD ) : 0u;
	// The loop runs over a copy, so it stays valid even if giving out an order changes
	// availableWorkers.
	const auto list = availableWorkers;
	// assigning workers creates and removes no object and changes no object's kind
	rebalancing = true;
	for ( uint32_t handle : list ) {
		Unit *W = Resolve( handle );
		if ( !IsLive( W ) ) {
			continue;
		}
		const int32_t job = JobOf( *W );
		// Builders and workers of job 4 keep what they are doing, and neither kind enters the ore
		// or food count.
		if ( job == JOB_BUILDER || job == 4 ) {
			continue;
		}
		if ( job == JOB_ORE ) {
			if ( !( ore > oreTarget ) ) {
				continue;
			}
			// A surplus worker leaves the count before a job is sought for it. With 7 on ore and a
			// target of 5 the count drops to 6. If construction takes the worker it stays 6; if
			// nothing else does, toOre adds it back to 7 without giving a new order.
			ore--;
		} else if ( job == JOB_FOOD ) {
			if ( !( food > foodTarget ) ) {
				continue;
			}
			food--;
		}
		auto toOre = [&] {
			if ( job == JOB_ORE || AssignOreGatherer( W ) ) {
				ore++;
				return true;
			}
			return false;
		};
		auto toFood = [&] {
			if ( job == JOB_FOOD || AssignFoodGatherer( W ) ) {
				food++;
				return true;
			}
			return false;
		};
		if ( ore < oreTarget ) {
			// The job filled to the smaller share of its target goes first. With ore at 3 of 5
			// (0.6) and food at 1 of 2 (0.5) the worker goes to food; with ore at 2 of 5 (0.4) it
			// goes to ore, as it does on a tie. The ore target cannot be 0 here because ore is
			// below it, and a food target of 0 counts as filled.
			const float oreShare = static_cast<float>( ore ) / static_cast<float>( oreTarget );
			const float foodShare = foodTarget != 0 ? static_cast<float>( food ) / static_cast<float>( foodTarget ) : 1.0f;
			if ( food < foodTarget && oreShare > foodShare && toFood() ) {
				continue;
			}
			if ( toOre() ) {
				continue;
			}
		}
		// Reached when ore is at its target or when no ore could be assigned, so a failed attempt
		// at one resource still leaves the other open.
		if ( food < foodTarget && toFood() ) {
			continue;
		}
		// Construction and repair get a worker only after both gathering jobs are filled or have
		// turned it down.
		if ( AssignBuilder( W ) || AssignRepairer( W ) ) {
			continue;
		}
		// With nothing else to do the worker gathers beyond the target. If this fails too it keeps
		// whatever state it had.
		if ( toOre() || toFood() ) {
			continue;
		}
	}
	// The cached sources are plain object pointers and hold for this pass alone, so they are
	// dropped here together with their flag. The worker list is used up and stays empty until the
	// next collection.
	rebalancing = rebalanceSourcesReady = false;
	rebalanceSources[0].clear();
	rebalanceSources[1].clear();
	availableWorkers.clear();
}

/*
================
AIBaseManager::AssignHarvester

The candidate objects round the site's finished drop-offs (within the larger of 50 and 1.5 times the distance to
the nearest cluster) and the cluster's own; scored by the building on them, what they hold, the distance to a
drop-off and to the worker and the crowd; the best reachable one.
================
*/
bool AIBaseManager::AssignHarvester( Unit *W, bool ore ) {
	if ( owner == nullptr || !IsLive( W ) || !owner->GetSwitch( SWITCH_HARVESTING ) ) {
		return false;
	}
	// The worker's AI task id serves as its site: -1 is the main base, other values are cluster
	// ids. Drop-offs carry the same number in plannerTag, so a worker is given only work near its
	// own site's drop-offs.
	const int32_t site = W->GetAITaskId();
	if ( !HasDropOffAtSite( site, true ) || !g_ObjectManager.IsInitialised() ) {
		return false;
	}
	// During a rebalancing the object manager is walked once, at the first request, and the
	// sources are kept by kind: index 1 for ore, 0 for food. Outside a rebalancing each call walks
	// the objects afresh.
	if ( rebalancing && !rebalanceSourcesReady ) {
		for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
			if ( o->IsFoodSource() || o->IsOreSource() ) {
				rebalanceSources[o->IsOreSource() ? 1 : 0].push_back( o );
			}
		}
		rebalanceSourcesReady = true;
	}
	std::vector<Building *> dropOffs;
	ForEachPlayerBuilding( Slot(), [&]( Building &b ) {
		if ( b.plannerTag == site && InClass( BaseClass::DROP_OFF, b.GetType() ) ) {
			dropOffs.push_back( &b );
		}
	} );
	std::vector<Object *> candidates;
	auto				  listed = [&]( Object *o ) { return std::find( candidates.begin(), candidates.end(), o ) != candidates.end(); };
	for ( Building *D : dropOffs ) {
		// An unfinished drop-off brings in no candidates, yet it stays in the list and counts when
		// the nearest drop-off of an object is measured for the score.
		if ( D->IsUnderConstruction() ) {
			continue;
		}
		ResourceCluster *K = owner->GetRegionMap().FindNearestResourceCluster( D->position );
		if ( K == nullptr ) {
			return false;
		}
		// A cluster centre 40 away gives a radius of 60; one 20 away would give 30 and is raised
		// to 50. The squared distances below are therefore compared with the squared radius.
		const float radius = std::max( 50.0f, 1.5f * std::sqrt( DistanceSquared2D( K->centre, D->position ) ) );
		auto		consider = [&]( Object *o ) {
			   if ( o->IsReleased() || o->IsDead() || ( ore ? !o->IsOreSource() : !o->IsFoodSource() ) ||
					DistanceSquared2D( o->position, D->position ) > radius * radius || listed( o ) ) {
				   return;
			   }
			   const Building *host = HostOf( o );
			   // An object is open when nothing stands on it or when the building on it is the
			   // player's own. If it has a host that cannot be resolved, it is refused here.
			   if ( !o->HasHostBuilding() || ( host != nullptr && host->GetOwner() == Slot() ) ) {
				   candidates.push_back( o );
			   }
		};
		if ( rebalanceSourcesReady ) {
			for ( Object *o : rebalanceSources[ore ? 1 : 0] ) {
				consider( o );
			}
		} else {
			for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
				consider( o );
			}
		}
		// The cluster's own objects join whatever their distance from the drop-off. The listed
		// test keeps out those the radius search has already found.
		for ( uint32_t handle : ore ? K->oreObjects : K->foodObjects ) {
			Object *o = g_ObjectManager.Resolve( ObjectHandle( handle ) );
			if ( o == nullptr || o->IsDead() || listed( o ) ) {
				continue;
			}
			const Building *host = HostOf( o );
			if ( host == nullptr || host->GetOwner() == Slot() ) {
				candidates.push_back( o );
			}
		}
	}
	// Food can be gathered only through a building, so bare food objects go, while bare ore may
	// stay. For both kinds a building on the object must be finished and the player's own before a
	// worker is sent there.
	candidates.erase( std::remove_if( candidates.begin(), candidates.end(),
									  [&]( Object *o ) {
										  const Building *host = HostOf( o );
										  if ( !ore && host == nullptr ) {
											  return true;
										  }
										  return host != nullptr && ( host->IsUnderConstruction() || host->GetOwner() != Slot() );
									  } ),
					  candidates.end() );
	struct Scored {
		Object *object;
		float	score;
	};
	std::vector<Scored> scored;
	const Q_Vector		at = PositionOf( *W );
	for ( Object *o : candidates ) {
		if ( !WarPartyUnitPathExists( *W, o->position ) ) {
			continue;
		}
		float nearest = LARGEST;
		// All drop-offs of the site are compared, not just the one whose surroundings brought in
		// the object.
		for ( Building *D : dropOffs ) {
			nearest = std::min( nearest, DistanceSquared2D( D->position, o->position ) );
		}
		const uint32_t crowd = ore ? CountOreGatherersAt( o ) : CountFoodGatherersAt( o );
		const float	   score = HarvestScore( ore, HostOf( o ) != nullptr, o->GetContainedResource(), std::sqrt( nearest ), crowd,
											 std::sqrt( DistanceSquared2D( o->position, at ) ) );
		// Inserting before the first lower score keeps the list sorted from best to worst and
		// leaves equal scores in the order they were found, so the front is the earliest of the
		// best.
		auto		   pos = std::find_if( scored.begin(), scored.end(), [&]( const Scored &s ) { return s.score < score; } );
		scored.insert( pos, Scored{ o, score } );
	}
	if ( scored.empty() ) {
		return false;
	}
	Object	 *best = scored.front().object;
	Building *host = HostOf( best );
	if ( ore ) {
		// Ore under a building is worked through an order on the building, bare ore through an
		// order on the object itself. CountOreGatherersAt has to recognise both.
		if ( host != nullptr ) {
			g_OrderPool.IssueMineSuppliesAtBuilding( W, host, true, true, 1, false );
		} else {
			g_OrderPool.IssueMineSupplies( W, best, true, true, 1, false );
		}
	} else {
		if ( host == nullptr ) {
			return false;
		}
		g_OrderPool.IssueHarvestBuilding( W, host, true, true, 1, false );
	}
	return true;
}

bool AIBaseManager::AssignOreGatherer( Unit *worker ) {
	return AssignHarvester( worker, true );
}

bool AIBaseManager::AssignFoodGatherer( Unit *worker ) {
	return AssignHarvester( worker, false );
}

namespace {

// The candidates farthest first; the first whose time left exceeds the walk gets the worker.
template <typename Keep, typename Limit>
bool AssignToBuilding( Unit *W, int32_t player, Keep keep, Limit limit ) {
	if ( !IsLive( W ) ) {
		return false;
	}
	struct Candidate {
		Building *building;
		float	  distance;
	};
	std::vector<Candidate> list;
	const Q_Vector		   at = PositionOf( *W );
	ForEachPlayerBuilding( player, [&]( Building &b ) {
		// The building must belong to the worker's own site, pass the caller's test and be
		// reachable on foot.
		if ( b.plannerTag != W->GetAITaskId() || !keep( b ) || !WarPartyUnitPathExists( *W, b.position ) ) {
			return;
		}
		const float d = DistanceSquared2D( b.position, at );
		auto		pos = std::find_if( list.begin(), list.end(), [&]( const Candidate &c ) { return c.distance < d; } );
		list.insert( pos, Candidate{ &b, d } );
	} );
	// The speed the worker runs at: a type without a run animation (the sample worker) runs at its walk speed.
	const float speed = W->GetRunSpeed();
	for ( const Candidate &c : list ) {
		// The worker is sent only if it arrives before the work is over. A distance of 30 at speed
		// 3 takes 10: a building with 12 left is taken, one with 8 left is passed over. A building
		// nobody works on has LARGEST left and takes a worker that can move; at speed 0 the walk
		// is LARGEST too, and no building qualifies.
		const float travel = speed > 0.0f ? std::sqrt( c.distance ) / speed : LARGEST;
		if ( travel < limit( *c.building ) ) {
			// The construction order serves repairs as well. Whether the worker counts as builder
			// or repairer depends on the state of the building alone.
			g_OrderPool.IssueConstructBuilding( W, c.building, true, true, 1, false );
			return true;
		}
	}
	return false;
}

} // namespace

bool AIBaseManager::AssignBuilder( Unit *worker ) {
	return owner != nullptr && AssignToBuilding(
								   worker, Slot(), []( const Building &b ) { return b.IsUnderConstruction(); },
								   [&]( const Building &b ) { return EstimateConstructionTimeLeft( b ); } );
}

bool AIBaseManager::AssignRepairer( Unit *worker ) {
	return owner != nullptr && AssignToBuilding(
								   worker, Slot(),
								   []( const Building &b ) {
									   // Repair starts below 70 percent: 650 of 1000 hit points
									   // qualify, 750 do not. The test for a maximum above 0 must
									   // come before the division.
									   return b.IsComplete() && b.GetMaxHealth() > 0.0f && b.GetHitPoints() / b.GetMaxHealth() < 0.7f;
								   },
								   [&]( const Building &b ) { return EstimateRepairTimeLeft( b ); } );
}

uint32_t AIBaseManager::CountOreGatherersAt( const Object *object ) const {
	if ( object == nullptr || owner == nullptr ) {
		return 0;
	}
	const Building *host = HostOf( object );
	uint32_t		n = 0;
	ForEachInJob( Slot(), JOB_ORE, [&]( Unit *u ) {
		if ( u->IsDeadOrIncapacitated() ) {
			return;
		}
		bool counts = false;
		ForEachOrder( u, [&]( UnitOrder &o ) {
			const uint32_t mined = MinedObject( o );
			const Object  *on = mined != ObjectHandle::NONE ? g_ObjectManager.Resolve( ObjectHandle( mined ) ) : nullptr;
			// A gatherer also counts when its order names another object under the same building,
			// since they share that mine. Being a flag, the result counts a worker once even if
			// several of its orders match.
			counts = counts || ( o.type == UNITORDER_MINE_SUPPLIES &&
								 ( mined == object->GetHandleWord() || ( host != nullptr && on != nullptr && HostOf( on ) == host ) ) );
		} );
		n += counts ? 1u : 0u;
	} );
	return n;
}

uint32_t AIBaseManager::CountFoodGatherersAt( const Object *object ) const {
	// A harvest order names the building and not the object, so a food object with no building on
	// it has no gatherers.
	const Building *host = HostOf( object );
	if ( host == nullptr || owner == nullptr ) {
		return 0;
	}
	uint32_t n = 0;
	ForEachInJob( Slot(), JOB_FOOD, [&]( Unit *u ) {
		bool counts = false;
		ForEachOrder( u, [&]( UnitOrder &o ) { counts = counts || HarvestedBuilding( o ) == host->GetHandleWord(); } );
		n += !u->IsDeadOrIncapacitated() && counts ? 1u : 0u;
	} );
	return n;
}

namespace {

// Counts workers of the builder job whose orders name this building, each at most once. The same
// order type covers building and repairing, so CountBuildersOf and CountRepairersOf test the state
// of the building and then share this count.
uint32_t CountConstructorsOf( int32_t player, const Building *b ) {
	uint32_t n = 0;
	ForEachInJob( player, JOB_BUILDER, [&]( Unit *u ) {
		bool counts = false;
		ForEachOrder( u, [&]( UnitOrder &o ) { counts = counts || ( o.type == UNITORDER_CONSTRUCT_BUILDING && o.GetDataBuildingID() == b->GetHandleWord() ); } );
		n += !u->IsDeadOrIncapacitated() && counts ? 1u : 0u;
	} );
	return n;
}

} // namespace

uint32_t AIBaseManager::CountBuildersOf( const Building *b ) const {
	return b != nullptr && owner != nullptr && b->IsUnderConstruction() ? CountConstructorsOf( Slot(), b ) : 0u;
}

uint32_t AIBaseManager::CountRepairersOf( const Building *b ) const {
	return b != nullptr && owner != nullptr && !b->IsUnderConstruction() ? CountConstructorsOf( Slot(), b ) : 0u;
}

/*
================
AIBaseManager::EstimateConstructionTimeLeft

The type's time shortened for each extra builder, scaled by the hit points still to come over those a new
building has to gain; no builder: never; nothing to gain: 0.
================
*/
float AIBaseManager::EstimateConstructionTimeLeft( const Building &b ) const {
	const uint32_t n = CountBuildersOf( &b );
	// LARGEST makes a site without builders open to a moving worker in AssignToBuilding, however
	// far away it is.
	if ( n == 0 ) {
		return LARGEST;
	}
	const ComputerBuildingType *row = GetComputerWorld().GetBuildingType( b.GetType() );
	float						T = row != nullptr ? static_cast<float>( row->buildTime ) : 0.0f;
	if ( n > 1 ) {
		// Each builder after the first takes off the same share of the full time. With a build
		// time of 60, a speed-up of 0.1 and 3 builders this gives 60 - 60 * 2 * 0.1 = 48. With
		// 1000 maximum hit points, a start fraction of 0.1 and 550 reached, the result is 48 * 450
		// / 900 = 24.
		T = T - T * static_cast<float>( n - 1 ) * g_BuildingRules.builderSpeedUp;
	}
	const float max = b.GetMaxHealth();
	const float span = max - max * g_BuildingRules.constructionStartFraction;
	// A building that starts with its full hit points, or has a maximum of 0, would otherwise
	// divide by zero below.
	if ( span == 0.0f ) {
		return 0.0f;
	}
	return T * ( max - b.GetHitPoints() ) / span;
}

float AIBaseManager::EstimateRepairTimeLeft( const Building &b ) const {
	if ( CountRepairersOf( &b ) == 0 ) {
		return LARGEST;
	}
	float sum = 0.0f;
	ForEachInJob( Slot(), JOB_BUILDER, [&]( Unit *u ) {
		bool counts = false;
		ForEachOrder( u, [&]( UnitOrder &o ) { counts = counts || ( o.type == UNITORDER_CONSTRUCT_BUILDING && o.GetDataBuildingID() == b.GetHandleWord() ); } );
		const UnitTypeRecord *row = u->GetTypeRecord();
		// The rates of all workers on the repair add up, without the builder speed-up rule used
		// for construction. Two workers with a rate of 5000 give 5 + 5 = 10, so 300 missing hit
		// points take 30. A sum of 0 means the repair does not end.
		if ( counts && !u->IsDeadOrIncapacitated() && row != nullptr ) {
			sum += UnitTypeValue::BuildRate( *row ) * 0.001f;
		}
	} );
	return sum > 0.0f ? ( b.GetMaxHealth() - b.GetHitPoints() ) / sum : LARGEST;
}

// ---- counts and searches ----

uint32_t AIBaseManager::CountWorkers() const {
	if ( owner == nullptr ) {
		return 0;
	}
	if ( !g_UnitManager.IsInitialised() ) {
		// The floor at 0 comes before the cast, so a negative answer cannot turn into a huge
		// unsigned count.
		return static_cast<uint32_t>( std::max( 0, GetComputerWorld().CountWorkers( Slot() ) ) );
	}
	uint32_t n = 0;
	for ( int32_t job : { 0, 5, 1, 3, 4, 2 } ) {
		n += g_UnitManager.GetWorkerCountInTask( Slot(), job );
	}
	return n;
}

int32_t AIBaseManager::CountWorkersOfSite( int32_t site ) const {
	int32_t n = 0;
	for ( int32_t job = 0; job < NUM_JOBS && owner != nullptr; job++ ) {
		ForEachInJob( Slot(), job, [&]( Unit *u ) { n += u->GetAITaskId() == site ? 1 : 0; } );
	}
	return n;
}

uint32_t AIBaseManager::CountWorkersInProduction() const {
	uint32_t n = 0;
	if ( owner == nullptr ) {
		return 0;
	}
	const ComputerWorld &world = GetComputerWorld();
	ForEachPlayerBuilding( Slot(), [&]( Building &b ) {
		for ( uint32_t i = 0; i < b.GetQueueLength(); i++ ) {
			// A queue may hold items of other kinds, and their type number is not a unit type, so
			// the kind has to be tested first.
			n += b.GetQueueItemKind( i ) == ProductionQueue::KIND_UNIT && world.IsWorkerUnitType( b.GetQueueItemType( i ) ) ? 1u : 0u;
		}
	} );
	return n;
}

Unit *AIBaseManager::GetFirstWorker() const {
	// Returns the first worker of the lowest job that has one. PlanWorkerSplit takes it as the
	// sample whose speeds, capacities and costs stand for the whole workforce.
	for ( int32_t job = 0; job <= 5 && owner != nullptr && g_UnitManager.IsInitialised(); job++ ) {
		Unit *u = g_UnitManager.GetFirstWorkerInTask( Slot(), job );
		if ( u != nullptr ) {
			return u;
		}
	}
	return nullptr;
}

int32_t AIBaseManager::CountWarpostUnitsOfSite( int32_t site ) const {
	int32_t n = 0;
	ForEachPlayerUnitOfType( Slot(), WARPOST_UNIT_TYPE, [&]( Unit *u ) { n += IsLive( u ) && u->GetAITaskId() == site ? 1 : 0; } );
	return n;
}

namespace {

// Builders (job 1) with a construction order for the type whose building is unplaced or in construction.
int32_t CountBuilders( int32_t player, int32_t type, bool atSite, int32_t site ) {
	int32_t n = 0;
	ForEachInJob( player, JOB_BUILDER, [&]( Unit *u ) {
		if ( u->IsDeadOrIncapacitated() || ( atSite && ( u->IsReleased() || u->GetAITaskId() != site ) ) ) {
			return;
		}
		bool counts = false;
		ForEachOrder( u, [&]( UnitOrder &o ) {
			if ( o.type != UNITORDER_CONSTRUCT_BUILDING || o.GetDataBuildingType() != type ) {
				return;
			}
			const Building *b = ResolveBuilding( o.GetDataBuildingID() );
			// An order without a building handle is one whose building is not placed yet, and it
			// counts. An order on a finished building is a repair and does not.
			counts = counts || o.GetDataBuildingID() == ObjectHandle::NONE || ( b != nullptr && b->IsUnderConstruction() );
		} );
		n += counts ? 1 : 0;
	} );
	return n;
}

} // namespace

int32_t AIBaseManager::CountBuildersForType( int32_t type ) const {
	if ( owner == nullptr ) {
		return 0;
	}
	return g_UnitManager.IsInitialised() ? CountBuilders( Slot(), type, false, -1 ) : GetComputerWorld().CountBuildersForType( Slot(), type );
}

int32_t AIBaseManager::CountBuildersForTypeAtSite( int32_t type, int32_t site ) const {
	return owner != nullptr ? CountBuilders( Slot(), type, true, site ) : 0;
}

// Adds the builders of the types in the upgrade chain, so a worker on its way to build a later
// stage also answers the question whether the earlier one is provided for.
int32_t AIBaseManager::CountBuildersForTypeChain( int32_t type ) const {
	std::vector<int32_t> chain;
	GetComputerWorld().GetUpgradeChain( type, chain );
	int32_t n = 0;
	for ( int32_t t : chain ) {
		n += CountBuildersForType( t );
	}
	return n;
}

int32_t AIBaseManager::CountBuildersForTypeChainAtSite( int32_t type, int32_t site ) const {
	std::vector<int32_t> chain;
	GetComputerWorld().GetUpgradeChain( type, chain );
	int32_t n = 0;
	for ( int32_t t : chain ) {
		n += CountBuildersForTypeAtSite( t, site );
	}
	return n;
}

int32_t AIBaseManager::CountBuildersPlacing() const {
	return owner != nullptr ? GetComputerWorld().CountBuildersPlacing( Slot() ) : 0;
}

int32_t AIBaseManager::CountWarpostPlacers() const {
	return owner != nullptr ? GetComputerWorld().CountWarpostPlacers( Slot() ) : 0;
}

// The nearest living unit the caller's test accepts. The first match is taken whatever
// bestDistance holds, and the strict comparison keeps the earlier entry on a tie. Handles that no
// longer resolve are skipped.
template <typename Pick>
Unit *AIBaseManager::FindNearestInList( const std::vector<uint32_t> &list, const Q_Vector &position, Pick pick ) const {
	Unit *best = nullptr;
	float bestDistance = 0.0f;
	for ( uint32_t handle : list ) {
		Unit *u = Resolve( handle );
		if ( !IsLive( u ) || !pick( u ) ) {
			continue;
		}
		const float d = DistanceSquared2D( PositionOf( *u ), position );
		if ( best == nullptr || d < bestDistance ) {
			best = u;
			bestDistance = d;
		}
	}
	return best;
}

/*
================
AIBaseManager::FindNearestAvailableWorkerExcept

The nearest available worker of the site; none and searching gatherers: the available ore gatherers of the
site, then its food gatherers, the same minimum going on. Without a unit manager (a test world) the world
answers.
================
*/
Unit *AIBaseManager::FindNearestAvailableWorkerExcept( int32_t site, const Q_Vector &position, const std::vector<Unit *> &except,
													   bool searchGatherers ) const {
	if ( owner == nullptr ) {
		return nullptr;
	}
	if ( !g_UnitManager.IsInitialised() ) {
		return GetComputerWorld().FindFreeBuilder( Slot(), site, position, searchGatherers );
	}
	auto  allowed = [&]( Unit *u ) { return u->GetAITaskId() == site && std::find( except.begin(), except.end(), u ) == except.end(); };
	Unit *best = FindNearestInList( availableWorkers, position, allowed );
	if ( best != nullptr || !searchGatherers ) {
		return best;
	}
	float bestDistance = 0.0f;
	// The list holds only gatherers beyond the targets; this second search goes through the chains
	// themselves and may take one from within its target. It runs only if the list had nobody for
	// the site, so best is still null and the first match sets the distance.
	for ( int32_t job : { JOB_ORE, JOB_FOOD } ) {
		ForEachInJob( Slot(), job, [&]( Unit *u ) {
			if ( !allowed( u ) || !IsWorkerAvailable( u ) ) {
				return;
			}
			const float d = DistanceSquared2D( PositionOf( *u ), position );
			if ( best == nullptr || d < bestDistance ) {
				best = u;
				bestDistance = d;
			}
		} );
	}
	return best;
}

Unit *AIBaseManager::FindNearestAvailableWorker( int32_t site, const Q_Vector &position, bool searchGatherers ) const {
	return FindNearestAvailableWorkerExcept( site, position, {}, searchGatherers );
}

namespace {

// Searches the job chains and not the collected list, so the answer follows the present state of
// the workers and not the last collection. The minimum runs on across the jobs; with builders
// false the builder chain is left out.
Unit *NearestOfSite( int32_t player, int32_t site, const Q_Vector &position, bool builders, const AIBaseManager &base ) {
	Unit *best = nullptr;
	float bestDistance = 0.0f;
	for ( int32_t job = 0; job < AIBaseManager::NUM_JOBS; job++ ) {
		if ( job == JOB_BUILDER && !builders ) {
			continue;
		}
		ForEachInJob( player, job, [&]( Unit *u ) {
			if ( u->GetAITaskId() != site || !base.IsWorkerAvailable( u ) ) {
				return;
			}
			const float d = DistanceSquared2D( PositionOf( *u ), position );
			if ( best == nullptr || d < bestDistance ) {
				best = u;
				bestDistance = d;
			}
		} );
	}
	return best;
}

} // namespace

Unit *AIBaseManager::FindNearestWorkerOfSite( int32_t site, const Q_Vector &position ) const {
	return owner != nullptr ? NearestOfSite( Slot(), site, position, true, *this ) : nullptr;
}

Unit *AIBaseManager::FindNearestNonBuilderOfSite( int32_t site, const Q_Vector &position ) const {
	return owner != nullptr ? NearestOfSite( Slot(), site, position, false, *this ) : nullptr;
}

Unit *AIBaseManager::FindNearestWarpostUnitExcept( int32_t site, const Q_Vector &position, const std::vector<Unit *> &except ) const {
	if ( owner == nullptr ) {
		return nullptr;
	}
	if ( !g_UnitManager.IsInitialised() ) {
		return GetComputerWorld().FindWarpostUnit( Slot(), site, position );
	}
	return FindNearestInList( warpostUnits, position, [&]( Unit *u ) {
		return u->GetAITaskId() == site && std::find( except.begin(), except.end(), u ) == except.end();
	} );
}

Unit *AIBaseManager::FindNearestWarpostUnit( int32_t site, const Q_Vector &position ) const {
	return FindNearestWarpostUnitExcept( site, position, {} );
}

// ---- sites and expansion ----

// Types of any side: a player may own and use another side's buildings (the sample gives slot 1, of side 2, a
// Sunfolk base); only the choice of a type to build keeps to the player's side.
bool AIBaseManager::InClass( BaseClass c, int32_t type ) const {
	const ComputerBuildingType *row = GetComputerWorld().GetBuildingType( type );
	if ( row == nullptr || owner == nullptr ) {
		return false;
	}
	switch ( c ) {
		case BaseClass::WORKER_PRODUCER: return row->trainsWorkers;
		case BaseClass::DROP_OFF: return row->dropOff;
		case BaseClass::FOOD_SITE: return row->foodSite;
		case BaseClass::ORE_SITE: return row->oreSite;
	}
	return false;
}

/*
================
AIBaseManager::HasAt

For each listed type: a complete building of it or of a later type of its chain (at the site when asked); when
not working only also one in construction or upgrade, or a builder on its way.
================
*/
bool AIBaseManager::HasAt( BaseClass c, bool atSite, int32_t site, bool workingOnly ) const {
	if ( owner == nullptr ) {
		return false;
	}
	const ComputerWorld &world = GetComputerWorld();
	std::vector<int32_t> chain;
	for ( int32_t T = 0; T < ComputerWorld::NUM_BUILDING_TYPES; T++ ) {
		if ( !InClass( c, T ) ) {
			continue;
		}
		world.GetUpgradeChain( T, chain );
		bool found = false;
		ForEachPlayerBuilding( Slot(), [&]( Building &b ) {
			if ( found || std::find( chain.begin(), chain.end(), b.GetType() ) == chain.end() || ( atSite && b.plannerTag != site ) ) {
				return;
			}
			// With workingOnly false a building on the way counts, which keeps PlanBaseNeeds and
			// PlanSiteNeeds from asking for a second one. With it true only complete buildings not
			// being upgraded count, which is how ShouldExpand tells that a site really runs.
			found = ( b.IsComplete() && !b.IsUpgrading() ) || ( !workingOnly && ( b.IsUnderConstruction() || b.IsUpgrading() ) );
		} );
		if ( found ) {
			return true;
		}
		if ( !workingOnly && ( atSite ? CountBuildersForTypeChainAtSite( T, site ) : CountBuildersForTypeChain( T ) ) > 0 ) {
			return true;
		}
	}
	return false;
}

uint32_t AIBaseManager::CountOfClass( BaseClass c, bool workingOnly ) const {
	uint32_t			 n = 0;
	std::vector<int32_t> chain;
	for ( int32_t T = 0; T < ComputerWorld::NUM_BUILDING_TYPES && owner != nullptr; T++ ) {
		if ( !InClass( c, T ) ) {
			continue;
		}
		GetComputerWorld().GetUpgradeChain( T, chain );
		ForEachPlayerBuilding( Slot(), [&]( Building &b ) {
			if ( std::find( chain.begin(), chain.end(), b.GetType() ) == chain.end() ) {
				return;
			}
			// A building in upgrade does no work for its own type, but still counts as working for
			// an earlier type whose chain contains it. Without workingOnly, incomplete buildings
			// are added to this.
			const bool working = b.IsComplete() && ( !b.IsUpgrading() || b.GetType() != T );
			n += working || ( !workingOnly && !b.IsComplete() ) ? 1u : 0u;
		} );
	}
	return n;
}

int32_t AIBaseManager::CountWorkingFoodSiteBuildings( bool skipUnfinished ) const {
	int32_t				 n = 0;
	std::vector<int32_t> chain;
	for ( int32_t T = 0; T < ComputerWorld::NUM_BUILDING_TYPES && owner != nullptr; T++ ) {
		if ( !InClass( BaseClass::FOOD_SITE, T ) ) {
			continue;
		}
		GetComputerWorld().GetUpgradeChain( T, chain );
		ForEachPlayerBuilding( Slot(), [&]( Building &b ) {
			const Object *o = b.GetLinkedObject();
			// The linked object must still hold something, so a food building on an emptied object
			// drops out of the count though it still stands.
			n += std::find( chain.begin(), chain.end(), b.GetType() ) != chain.end() && !( skipUnfinished && b.IsUnderConstruction() ) &&
						 o != nullptr && o->GetContainedResource() > 0.0f ?
					 1 :
					 0;
		} );
	}
	return n;
}

/*
================
AIBaseManager::ChooseCheapestType

Food + ore + 5 population + 100 power + 5 seconds over the class's types built directly, the earlier type on a
tie; types that cannot be priced are left out.
================
*/
int32_t AIBaseManager::ChooseCheapestType( BaseClass c ) const {
	int32_t best = -1;
	float	bestValue = 0.0f;
	for ( int32_t t = 0; t < ComputerWorld::NUM_BUILDING_TYPES && owner != nullptr; t++ ) {
		const ComputerBuildingType *row = GetComputerWorld().GetBuildingType( t );
		BuildCost					cost;
		// InClass has to come first: it is false for a type without a row, so row is not read when
		// it is null. Types reached only by upgrading cannot be requested directly and are passed
		// over.
		if ( !InClass( c, t ) || row->side != GetComputerWorld().GetSide( Slot() ) || row->upgradesFrom != -1 ||
			 !owner->GetBuildPlanner().GetBuildCost( t, cost, true ) ) {
			continue;
		}
		// Example: 100 food, 150 ore, no population, 1 power and 30 seconds give 100 + 150 + 0 +
		// 100 + 150 = 500, so ten seconds weigh as much as 50 ore.
		const float value = static_cast<float>( cost.food ) + static_cast<float>( cost.ore ) + 5.0f * static_cast<float>( cost.population ) +
							100.0f * static_cast<float>( cost.power ) + 5.0f * cost.seconds;
		if ( best == -1 || value < bestValue ) {
			best = t;
			bestValue = value;
		}
	}
	return best;
}

/*
================
AIBaseManager::ChooseWorkerType

The cheapest worker type, by the same value, of the side's and of those the player's buildings train.
================
*/
int32_t AIBaseManager::ChooseWorkerType() const {
	int32_t best = -1;
	float	bestValue = 0.0f;
	if ( owner == nullptr ) {
		return -1;
	}
	const ComputerWorld &world = GetComputerWorld();
	for ( int32_t t = 0; t < ComputerPlayer::NUM_UNIT_TYPES; t++ ) {
		const UnitTypeRecord *row = DbRowChecked<UnitTypeRecord>( 24, t );
		BuildCost			  cost;
		// the side's worker types, and those the player's own buildings train (it may hold another side's base)
		if ( row == nullptr || !world.IsWorkerUnitType( t ) ||
			 ( row->field8 != world.GetSide( Slot() ) && !owner->GetUnitPlanner().CanTrainUnit( t, -1, false ) ) ||
			 !owner->GetUnitPlanner().GetUnitCost( t, cost, false ) ) {
			continue;
		}
		const float value = static_cast<float>( cost.food ) + static_cast<float>( cost.ore ) + 5.0f * static_cast<float>( cost.population ) +
							100.0f * static_cast<float>( cost.power ) + 5.0f * cost.seconds;
		if ( best == -1 || value < bestValue ) {
			best = t;
			bestValue = value;
		}
	}
	return best;
}

float AIBaseManager::WorkerRequestPriority( uint32_t have ) {
	// One worker gives 75, four give 60, and from six on the value stays at 50. With none at all
	// the request rises to 100, level with a missing producer or drop-off.
	return have == 0 ? 100.0f : std::min( std::max( 80.0f - 5.0f * static_cast<float>( have ), 50.0f ), 80.0f );
}

/*
================
AIBaseManager::PlanBaseNeeds

Producer and drop-off (100), workers up to the targets and reserve (80 − 5 a worker, 50 to 80, 100 with none),
food site (80) and ore site (60) at the main site; side 2's warpost units (100, then 60, up to 3, also in game
type 2); then the expansions.
================
*/
void AIBaseManager::PlanBaseNeeds() {
	if ( owner == nullptr ) {
		return;
	}
	const bool			   exhausted = owner->IsOreExhausted() && owner->IsFoodExhausted();
	// This may be null. Building requests are then dropped, as they need a centre to build around,
	// while worker requests fall back to the start position.
	const ResourceCluster *main = owner->GetRegionMap().FindNearestResourceCluster( owner->GetBasePosition() );
	AIBuildPlanner		  &planner = owner->GetBuildPlanner();
	auto				   request = [&]( int32_t type, float priority ) {
		  if ( type != -1 && main != nullptr ) {
			  planner.RequestBuilding( type, -1, main->centre, priority, 4, -1, 0 );
		  }
	};
	if ( g_GameSetup.matchType != 2 ) {
		const bool hasProducer = HasWorkerProducer( false );
		const bool hasDropOff = HasDropOff( false );
		if ( !exhausted ) {
			if ( !hasProducer ) {
				request( ChooseWorkerProducerType(), 100.0f );
			}
			if ( !hasDropOff ) {
				request( ChooseDropOffType(), 100.0f );
			}
		}
		// Workers are asked for only once a producer and a drop-off exist or are under way; before
		// that they could be neither trained nor put to use.
		if ( hasProducer && hasDropOff && !exhausted ) {
			const uint32_t have = CountWorkers() + CountWorkersInProduction();
			// With the default targets 2 + 5 + 2 = 9 are wanted. If 6 are present and 1 is in
			// production, 7 is below 9 and a single request goes out at priority 50. Counting the
			// queued ones keeps repeated passes from asking for too many.
			const uint32_t want = reserve + oreTarget + foodTarget;
			if ( have < want ) {
				owner->GetUnitPlanner().RequestUnit( ChooseWorkerType(), -1, main != nullptr ? main->centre : owner->GetStartPosition(),
													 WorkerRequestPriority( have ), 4, -1, -1 );
			}
		}
		if ( main != nullptr && !exhausted ) {
			if ( !HasFoodSiteBuilding( false ) ) {
				request( ChooseFoodSiteBuildingType(), 80.0f );
			}
			if ( !HasOreSiteBuilding( false ) ) {
				request( ChooseOreSiteBuildingType(), 60.0f );
			}
		}
	}
	if ( GetComputerWorld().GetSide( Slot() ) == 2 ) {
		uint32_t n = 0;
		ForEachPlayerUnitOfType( Slot(), WARPOST_UNIT_TYPE, [&]( Unit *u ) { n += IsLive( u ) ? 1u : 0u; } );
		// Units still in production count too, so the limit of three covers those on the way. At
		// most one request is filed in a pass.
		n += g_BuildingManager.IsInitialised() ? g_BuildingManager.CountUnitsInProduction( WARPOST_UNIT_TYPE, Slot() ) : 0u;
		if ( n < 3 ) {
			owner->GetUnitPlanner().RequestUnit( WARPOST_UNIT_TYPE, -1, owner->GetStartPosition(), n == 0 ? 100.0f : 60.0f, 4, -1, -1 );
		}
	}
	PlanAllExpansions();
}

void AIBaseManager::PlanAllExpansions() {
	for ( uint32_t i = 0; owner != nullptr && i < owner->GetExpansionSiteCount(); i++ ) {
		PlanSiteNeeds( *owner->GetExpansionSite( i ) );
	}
}

void AIBaseManager::PlanSiteNeeds( const ExpansionSite &expansion ) {
	const ResourceCluster *K = owner != nullptr ? owner->GetRegionMap().FindResourceClusterById( expansion.clusterId ) : nullptr;
	if ( K == nullptr || g_GameSetup.matchType == 2 || ( owner->IsOreExhausted() && owner->IsFoodExhausted() ) ) {
		return;
	}
	const int32_t S = K->id;
	// What is left must justify new buildings. A cluster with 150 ore and 900 food gets a
	// producer, a drop-off and a food building, but no ore building.
	const bool	  oreThere = K->oreRemaining > 200.0f;
	const bool	  foodThere = K->foodRemaining > 200.0f;
	auto		  request = [&]( int32_t type, float priority ) {
		 if ( type != -1 ) {
			 owner->GetBuildPlanner().RequestBuilding( type, S, K->centre, priority, 4, -1, 0 );
		 }
	};
	if ( oreThere || foodThere ) {
		// These priorities lie below the 100 of the main base's producer and drop-off, so a gap
		// there outranks one at an expansion. The site id goes along with the request, so that
		// HasAtSite can find the building under it later.
		if ( !HasAtSite( BaseClass::WORKER_PRODUCER, S, false ) ) {
			request( ChooseWorkerProducerType(), 60.0f );
		}
		if ( !HasAtSite( BaseClass::DROP_OFF, S, false ) ) {
			request( ChooseDropOffType(), 60.0f );
		}
	}
	if ( foodThere && !HasAtSite( BaseClass::FOOD_SITE, S, false ) ) {
		request( ChooseFoodSiteBuildingType(), 55.0f );
	}
	if ( oreThere && !HasAtSite( BaseClass::ORE_SITE, S, false ) ) {
		request( ChooseOreSiteBuildingType(), 55.0f );
	}
}

namespace {

struct SiteTotals {
	float ore = 0.0f, food = 0.0f;
};

// Adds up what is left at the main cluster and at the expansions whose cluster can still be found.
// ShouldExpand and ChooseExpansionSite both use it and so agree on what is short.
SiteTotals TotalRemaining( ComputerPlayer &owner ) {
	SiteTotals			   t;
	const ResourceCluster *main = owner.GetRegionMap().FindNearestResourceCluster( owner.GetBasePosition() );
	if ( main != nullptr ) {
		t.ore += main->oreRemaining;
		t.food += main->foodRemaining;
	}
	for ( uint32_t i = 0; i < owner.GetExpansionSiteCount(); i++ ) {
		const ResourceCluster *K = owner.GetRegionMap().FindResourceClusterById( owner.GetExpansionSite( i )->clusterId );
		if ( K != nullptr ) {
			t.ore += K->oreRemaining;
			t.food += K->foodRemaining;
		}
	}
	return t;
}

} // namespace

/*
================
AIBaseManager::ShouldExpand

Not when exhausted, in game type 2, switched off, under ten minutes of a running time limit, with a site party
out, or before every expansion is built up; then when the resources run short or the workers crowd the sites.
================
*/
bool AIBaseManager::ShouldExpand() const {
	if ( owner == nullptr || ( owner->IsOreExhausted() && owner->IsFoodExhausted() ) || g_GameSetup.matchType == 2 ||
		 !owner->GetSwitch( SWITCH_EXPANSION ) ) {
		return false;
	}
	if ( g_TurnController.IsTimeLimitOn() && g_TurnController.GetTimeLeft() < 600000u ) {
		return false;
	}
	if ( owner->GetWarParties().CountOfKindType( 13 ) > 0 ) {
		return false;
	}
	for ( uint32_t i = 0; i < owner->GetExpansionSiteCount(); i++ ) {
		const ExpansionSite	  *E = owner->GetExpansionSite( i );
		const ResourceCluster *K = owner->GetRegionMap().FindResourceClusterById( E->clusterId );
		const int32_t		   S = E->clusterId;
		// Each expansion needs a working drop-off and producer. Food and ore buildings are
		// required only where their cluster still holds some of that resource, so an emptied one
		// does not hold up the next expansion.
		if ( !HasAtSite( BaseClass::DROP_OFF, S, true ) || !HasAtSite( BaseClass::WORKER_PRODUCER, S, true ) ||
			 ( K != nullptr && K->foodRemaining > 0.0f && !HasAtSite( BaseClass::FOOD_SITE, S, true ) ) ||
			 ( K != nullptr && K->oreRemaining > 0.0f && !HasAtSite( BaseClass::ORE_SITE, S, true ) ) ) {
			return false;
		}
	}
	const SiteTotals total = TotalRemaining( *owner );
	if ( total.ore < 300.0f || total.food < 300.0f ) {
		return true;
	}
	// The main base counts as a site. With one expansion n is 2, and the workforce is crowded
	// above 32 workers, 16 ore gatherers or 8 food gatherers.
	const uint32_t n = owner->GetExpansionSiteCount() + 1;
	if ( CountWorkers() + CountWorkersInProduction() > 16 * n ) {
		return true;
	}
	return g_UnitManager.GetWorkerCountInTask( Slot(), JOB_ORE ) > 8 * n || g_UnitManager.GetWorkerCountInTask( Slot(), JOB_FOOD ) > 4 * n;
}

/*
================
AIBaseManager::ChooseExpansionSite

The map's clusters with enough of what is short, reachable from the start, neither an expansion nor the main
site, under threat 5; scored by ore, food, distance and threat; the highest (the earlier on a tie).
================
*/
const ResourceCluster *AIBaseManager::ChooseExpansionSite() const {
	if ( owner == nullptr ) {
		return nullptr;
	}
	RegionMap			  &map = owner->GetRegionMap();
	const ResourceCluster *main = map.FindNearestResourceCluster( owner->GetBasePosition() );
	const SiteTotals	   total = TotalRemaining( *owner );
	const uint32_t		   n = owner->GetExpansionSiteCount() + 1;
	// The limits are those of ShouldExpand and have to change together with them; otherwise an
	// expansion could be decided on without the resource that called for it being sought here.
	const bool			   oreShort = total.ore < 300.0f || g_UnitManager.GetWorkerCountInTask( Slot(), JOB_ORE ) > 8 * n;
	const bool			   foodShort = total.food < 300.0f || g_UnitManager.GetWorkerCountInTask( Slot(), JOB_FOOD ) > 4 * n;
	const ResourceCluster *best = nullptr;
	float				   bestScore = 0.0f;
	// The clusters are taken by reference because the address of K is compared with main and
	// handed back to the caller; with a copy both would go wrong.
	for ( const ResourceCluster &K : map.GetResourceClusters() ) {
		const float ore = K.oreRemaining, food = K.foodRemaining;
		const float threat = K.node != nullptr ? K.node->threat : 0.0f;
		// When ore is short only ore is tested, even if food is short as well. The sum is tested
		// in each case: with ore short, 250 ore and 40 food fail at 290, while 250 and 60 pass.
		if ( ( oreShort && ore < 200.0f ) || ( !oreShort && foodShort && food < 200.0f ) || ore + food < 300.0f ) {
			continue;
		}
		if ( !WarPartyPathExists( owner->GetStartPosition(), K.centre ) || owner->FindExpansionSite( K.id ) != nullptr || &K == main ||
			 threat >= 5.0f ) {
			continue;
		}
		const float score = ExpansionScore( ore, food, std::sqrt( DistanceSquared2D( owner->GetStartPosition(), K.centre ) ), threat );
		if ( best == nullptr || score > bestScore ) {
			best = &K;
			bestScore = score;
		}
	}
	return best;
}

int32_t AIBaseManager::GetSiteToSecure() const {
	if ( !ShouldExpand() ) {
		return -1;
	}
	const ResourceCluster *K = ChooseExpansionSite();
	return K != nullptr ? K->id : -1;
}

/*
================
AIBaseManager::RedistributeWorkersBetweenSites

The neediest site (at least 4 short, its resources lasting, not threatened, with a working drop-off and food
site) takes at least 4 movable units from the best donor; a kind-6 party launched with force walks them there.
Needs and surpluses are signed differences floored at 0.
================
*/
void AIBaseManager::RedistributeWorkersBetweenSites() {
	if ( owner == nullptr || owner->GetExpansionSiteCount() == 0 || owner->GetWarParties().CountLaunchedOfKindType( 13 ) > 0 ) {
		return;
	}
	RegionMap			  &map = owner->GetRegionMap();
	const ResourceCluster *main = map.FindNearestResourceCluster( owner->GetBasePosition() );
	if ( main == nullptr ) {
		return;
	}
	struct SiteNeed {
		int32_t				   site;
		const ResourceCluster *cluster;
		Q_Vector			   position;
		RegionNode			  *node;
		int32_t				   wantedWorkers, workers, wantedWarposts, warposts;
		float				   score;
	};
	std::vector<SiteNeed> needs;
	const int32_t		  side = GetComputerWorld().GetSide( Slot() );
	auto				  add = [&]( int32_t site, const ResourceCluster *K, const Q_Vector &position, RegionNode *node, bool isMain ) {
		 // A main site wants 14 workers and an expansion 13, less 4 without food and 8 without
		 // ore. A main site out of ore therefore wants 6.
		 int32_t wanted = isMain ? 14 : 13;
		 if ( K->foodRemaining == 0.0f ) {
			 wanted -= 4;
		 }
		 if ( K->oreRemaining == 0.0f ) {
			 wanted -= 8;
		 }
		 const int32_t warposts = side == 2 ? ( isMain ? 2 : 1 ) : 0;
		 needs.push_back( SiteNeed{ site, K, position, node, wanted, CountWorkersOfSite( site ), warposts, CountWarpostUnitsOfSite( site ), 0.0f } );
	};
	add( -1, main, owner->GetStartPosition(), owner->GetBaseRegionRecord(), true );
	for ( uint32_t i = 0; i < owner->GetExpansionSiteCount(); i++ ) {
		const ExpansionSite	  *E = owner->GetExpansionSite( i );
		const ResourceCluster *K = map.FindResourceClusterById( E->clusterId );
		if ( K != nullptr ) {
			add( E->clusterId, K, K->centre, K->node, false );
		}
	}
	// Serves in both directions: wanted against present gives the shortage, and with the arguments
	// swapped it gives the surplus.
	auto need = []( int32_t wanted, int32_t present ) { return SiteShortfall( wanted, present ); };
	for ( SiteNeed &s : needs ) {
		const int32_t n = need( s.wantedWorkers, s.workers ) + need( s.wantedWarposts, s.warposts );
		const float	  threat = s.node != nullptr ? s.node->threat : 0.0f;
		// Example: an expansion of side 2 with 8 of 13 workers and 0 of 1 warpost units lacks 5 +
		// 1 = 6. Fewer than 4 missing count as no need.
		s.score = n < 4 ? 0.0f : static_cast<float>( n );
		// The tests on the total let a site pass that never had the resource in question. One that
		// had it and is down to less than 200 would not repay the move.
		if ( ( s.cluster->oreRemaining < 200.0f && s.cluster->oreTotal > 0.0f ) ||
			 ( s.cluster->foodRemaining < 200.0f && s.cluster->foodTotal > 0.0f ) || threat > 5.0f || !HasAtSite( BaseClass::DROP_OFF, s.site, true ) ||
			 ( s.cluster->foodRemaining > 200.0f && !HasAtSite( BaseClass::FOOD_SITE, s.site, true ) ) ) {
			s.score = 0.0f;
		}
	}
	// D and R point into needs, which must not grow from here on. On equal scores the earlier
	// entry stays, and the main site is the first.
	const SiteNeed *D = nullptr;
	for ( const SiteNeed &s : needs ) {
		D = D == nullptr || s.score > D->score ? &s : D;
	}
	if ( D == nullptr || D->score == 0.0f ) {
		return;
	}
	const int32_t	workerNeed = need( D->wantedWorkers, D->workers );
	const int32_t	warpostNeed = need( D->wantedWarposts, D->warposts );
	const SiteNeed *R = nullptr;
	float			bestScore = 0.0f;
	for ( const SiteNeed &s : needs ) {
		if ( &s == D ) {
			continue;
		}
		const float score = DonorScore( need( s.workers, s.wantedWorkers ), need( s.warposts, s.wantedWarposts ), workerNeed, warpostNeed,
										DistanceSquared2D( D->position, s.position ) );
		if ( R == nullptr || score > bestScore ) {
			R = &s;
			bestScore = score;
		}
	}
	if ( R == nullptr || bestScore == 0.0f ) {
		return;
	}
	std::vector<Unit *> picked;
	// Moves no more than the donor can spare and the receiver lacks: a surplus of 6 and a need of
	// 5 make 5 workers.
	for ( int32_t i = std::min( need( R->workers, R->wantedWorkers ), workerNeed ); i > 0; i-- ) {
		Unit *u = FindNearestAvailableWorkerExcept( R->site, R->position, picked, true );
		if ( u == nullptr ) {
			break;
		}
		// Both steps are needed. TakeWorker clears the unit from the list, but the search may also
		// go through the gatherer chains, where only the picked list keeps it from being chosen
		// again.
		picked.push_back( u );
		TakeWorker( u );
	}
	for ( int32_t i = std::min( need( R->warposts, R->wantedWarposts ), warpostNeed ); i > 0; i-- ) {
		Unit *u = FindNearestWarpostUnitExcept( R->site, R->position, picked );
		if ( u == nullptr ) {
			break;
		}
		picked.push_back( u );
		TakeWarpostUnit( u );
	}
	WarParty *party = owner->GetWarParties().CreateWarParty();
	if ( party == nullptr ) {
		return;
	}
	// The receiving site's id goes into the last place of the plan, and its region into the
	// mission below.
	const int32_t plan[5] = { 3, -1, -1, -1, D->site };
	party->SetPlan( plan );
	WarPartyMission mission;
	mission.purpose = 3;
	mission.kind = 6;
	mission.state = -1;
	mission.targetRegion = D->node;
	party->SetMission( mission );
	for ( Unit *u : picked ) {
		party->AddUnit( *u );
	}
	party->Launch( true );
}

// ---- worker split ----

/*
================
AIBaseManager::RouteTo

Drop-offs (the side's types and their chains, any state) against the targets of a class standing on an object
that holds something; the pair nearest in x and y, the first on a tie.
================
*/
float AIBaseManager::RouteTo( BaseClass target, Building **dropOff, Building **site ) const {
	std::vector<Building *> drops, targets;
	std::vector<int32_t>	chain;
	for ( int32_t T = 0; T < ComputerWorld::NUM_BUILDING_TYPES && owner != nullptr; T++ ) {
		const bool isDrop = InClass( BaseClass::DROP_OFF, T );
		const bool isTarget = InClass( target, T );
		if ( !isDrop && !isTarget ) {
			continue;
		}
		GetComputerWorld().GetUpgradeChain( T, chain );
		ForEachPlayerBuilding( Slot(), [&]( Building &b ) {
			if ( std::find( chain.begin(), chain.end(), b.GetType() ) == chain.end() ) {
				return;
			}
			// A building can lie in the upgrade chains of several types, so each one is checked
			// against the list before it is added.
			if ( isDrop && std::find( drops.begin(), drops.end(), &b ) == drops.end() ) {
				drops.push_back( &b );
			}
			const Object *o = b.GetLinkedObject();
			// Targets need a linked object that still holds something; drop-offs are taken
			// whatever their state. A building that is both pairs with itself at distance 0.
			if ( isTarget && o != nullptr && o->GetContainedResource() > 0.0f && std::find( targets.begin(), targets.end(), &b ) == targets.end() ) {
				targets.push_back( &b );
			}
		} );
	}
	float best = LARGEST;
	for ( Building *d : drops ) {
		for ( Building *t : targets ) {
			const float v = DistanceSquared2D( d->position, t->position );
			if ( v < best ) {
				best = v;
				// The outputs are written only when a pair is found, so callers set their pointers
				// to null beforehand.
				if ( dropOff != nullptr ) {
					*dropOff = d;
				}
				if ( site != nullptr ) {
					*site = t;
				}
			}
		}
	}
	// LARGEST is passed on without the root, because callers recognise a missing route by
	// comparing with exactly this value.
	return best == LARGEST ? LARGEST : std::sqrt( best );
}

float AIBaseManager::FindNearestMineRoute( Building **dropOff, Building **mine ) const {
	return RouteTo( BaseClass::ORE_SITE, dropOff, mine );
}

float AIBaseManager::FindNearestFoodRoute( Building **dropOff, Building **foodSite ) const {
	return RouteTo( BaseClass::FOOD_SITE, dropOff, foodSite );
}

// Works like RouteTo, but the targets are living ore objects with no building on them that still
// hold something. The distance is a straight line in x and y, without a test whether a path
// exists.
float AIBaseManager::FindNearestFreeOreRoute( Building **dropOff, Object **ore ) const {
	std::vector<Building *> drops;
	std::vector<int32_t>	chain;
	for ( int32_t T = 0; T < ComputerWorld::NUM_BUILDING_TYPES && owner != nullptr; T++ ) {
		if ( !InClass( BaseClass::DROP_OFF, T ) ) {
			continue;
		}
		GetComputerWorld().GetUpgradeChain( T, chain );
		ForEachPlayerBuilding( Slot(), [&]( Building &b ) {
			if ( std::find( chain.begin(), chain.end(), b.GetType() ) != chain.end() && std::find( drops.begin(), drops.end(), &b ) == drops.end() ) {
				drops.push_back( &b );
			}
		} );
	}
	// the free ore objects in the object manager's order, walked once for every drop-off
	std::vector<Object *> free;
	if ( !drops.empty() && g_ObjectManager.IsInitialised() ) {
		for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
			if ( !o->IsReleased() && !o->IsDead() && o->IsOreSource() && !o->HasHostBuilding() && o->GetContainedResource() > 0.0f ) {
				free.push_back( o );
			}
		}
	}
	float best = LARGEST;
	for ( Building *d : drops ) {
		for ( Object *o : free ) {
			const float v = DistanceSquared2D( d->position, o->position );
			if ( v < best ) {
				best = v;
				if ( dropOff != nullptr ) {
					*dropOff = d;
				}
				if ( ore != nullptr ) {
					*ore = o;
				}
			}
		}
	}
	return best == LARGEST ? LARGEST : std::sqrt( best );
}

// One cycle is the walk out, the loading, the way back at carrying speed and the delivery. With d
// 30, walk 3, carry 2, load 20, rate 2 and no delivery time it takes 10 + 10 + 15 = 35; 70 seconds
// at 10 a trip then bring 70 / 35 * 10 = 20. Trips are not rounded to whole ones.
float AIBaseManager::RouteIncome( float seconds, float d, float walk, float carry, float delivery, float load, float rate, float trip ) {
	const float cycle = d / walk + load / rate + d / carry + delivery;
	// A speed or rate of 0 makes the cycle infinite or not a number; such a route brings 0 and
	// does not spoil the sums built on it.
	if ( !std::isfinite( cycle ) || !( cycle > 0.0f ) ) {
		return 0.0f;
	}
	const float income = seconds / cycle * trip;
	return std::isfinite( income ) ? income : 0.0f;
}

namespace {

// A worker in a mine or a farm works the load's time and comes out with its type's capacity; one at an ore object
// without a building digs the load times its load multiplier.
float IncomeAt( float seconds, float d, float walk, float carry, const Object *o, bool inBuilding, float capacity, float multiplier ) {
	if ( o == nullptr ) {
		return 0.0f;
	}
	const float load = o->GetHarvestLoad();
	return AIBaseManager::RouteIncome( seconds, d, walk, carry, 0.0f, load, o->GetHarvestRate(), inBuilding ? capacity : load * multiplier );
}

} // namespace

/*
================
AIBaseManager::FindIncomeRoutes

The speeds, carry counts and routes the estimates read: the mine and free ore routes when ore is asked for and
not exhausted, the food route when food is asked for, not exhausted and a food site works; both need a working
drop-off.
================
*/
AIBaseManager::IncomeRoutes AIBaseManager::FindIncomeRoutes( const Unit &W, bool ore, bool food ) const {
	// None of this depends on the time span, so PlanWorkerSplit finds the routes once and asks for
	// the incomes of many spans from them.
	IncomeRoutes		  r;
	const UnitTypeRecord *row = W.GetTypeRecord();
	if ( owner == nullptr || row == nullptr || !HasDropOff( true ) ) {
		return r;
	}
	r.ore = ore && !owner->IsOreExhausted();
	r.food = food && !owner->IsFoodExhausted() && HasFoodSiteBuilding( true );
	r.walk = g_UnitManager.GetAnimationSpeed( UnitManagerClass::SPEED_WALK, W.GetUnitType() );
	if ( r.ore ) {
		r.oreCarry = g_UnitManager.GetTypeOreCarrySpeed( &W );
		r.oreCount = UnitTypeValue::OreCapacity( *row );
		r.loadMultiplier = static_cast<float>( WorkerValues::LoadMultiplier( *row ) );
		Building *mine = nullptr;
		r.mine = FindNearestMineRoute( nullptr, &mine );
		r.hasMine = r.mine != LARGEST && mine != nullptr;
		r.mineObject = r.hasMine ? mine->GetLinkedObject() : nullptr;
		Object *free = nullptr;
		r.free = FindNearestFreeOreRoute( nullptr, &free );
		r.freeObject = free;
	}
	if ( r.food ) {
		r.foodCarry = g_UnitManager.GetTypeFoodCarrySpeed( &W );
		r.foodCount = UnitTypeValue::FoodCapacity( *row );
		Building *site = nullptr;
		r.farm = FindNearestFoodRoute( nullptr, &site );
		r.hasFarm = r.farm != LARGEST && site != nullptr;
		r.farmObject = r.hasFarm ? site->GetLinkedObject() : nullptr;
	}
	return r;
}

// The income of one worker over a span in milliseconds, from the better of the mine and the bare
// ore. The two are alternatives and are not added up.
float AIBaseManager::OreIncome( const IncomeRoutes &r, int32_t span ) {
	if ( !r.ore ) {
		return 0.0f;
	}
	const float seconds = static_cast<float>( span ) * 0.001f;
	float		best = 0.0f;
	if ( r.hasMine ) {
		best = std::max( best, IncomeAt( seconds, r.mine, r.walk, r.oreCarry, r.mineObject, true, r.oreCount, r.loadMultiplier ) );
	}
	if ( r.free != LARGEST ) {
		best = std::max( best, IncomeAt( seconds, r.free, r.walk, r.oreCarry, r.freeObject, false, r.oreCount, r.loadMultiplier ) );
	}
	return best;
}

float AIBaseManager::FoodIncome( const IncomeRoutes &r, int32_t span ) {
	if ( !r.food || !r.hasFarm ) {
		return 0.0f;
	}
	return IncomeAt( static_cast<float>( span ) * 0.001f, r.farm, r.walk, r.foodCarry, r.farmObject, true, r.foodCount, 1.0f );
}

float AIBaseManager::EstimateOreIncome( const Unit &W, int32_t span ) const {
	return OreIncome( FindIncomeRoutes( W, true, false ), span );
}

float AIBaseManager::EstimateFoodIncome( const Unit &W, int32_t span ) const {
	return FoodIncome( FindIncomeRoutes( W, false, true ), span );
}

void AIBaseManager::SplitWorkers( uint32_t c, float oreRate, float foodRate, float oreWeight, float foodWeight, uint32_t &m, uint32_t &o ) {
	m = 0;
	o = 0;
	// A food weight of 0 sends all workers to ore, even if the ore weight is 0 too, and so does a
	// food rate of 0 while ore is wanted. Once this test and the next are passed, both weights and
	// both rates are nonzero, so the ratio below can be formed.
	if ( foodWeight == 0.0f || ( oreWeight != 0.0f && foodRate == 0.0f ) ) {
		m = c;
		return;
	}
	if ( oreWeight == 0.0f || oreRate == 0.0f ) {
		o = c;
		return;
	}
	// The slower resource gets more workers. With 10 workers, an ore rate of 2, a food rate of 1
	// and equal weights the ratio is 0.5: m is 3.33 cut to 3 and o is 6.67 cut to 6. The one left
	// over goes to m, as 3 / 6 is not above 0.5, which makes 4 and 6.
	const float ratio = ( foodRate / foodWeight ) * ( oreWeight / oreRate );
	m = static_cast<uint32_t>( static_cast<float>( c ) * ratio / ( ratio + 1.0f ) );
	o = static_cast<uint32_t>( static_cast<float>( c ) / ( ratio + 1.0f ) );
	while ( m + o < c ) {
		// Workers lost by the rounding go first to a job that has none. This also keeps the
		// division by o below from meeting a 0.
		if ( m == 0 ) {
			m = 1;
		} else if ( o == 0 ) {
			o = 1;
		} else if ( ratio < static_cast<float>( m ) / static_cast<float>( o ) ) {
			o++;
		} else {
			m++;
		}
	}
}

/*
================
AIBaseManager::PlanWorkerSplit

The present workers split between ore and food in the weights' proportion of their rates, then batches of new
workers (one per producer) while the workforce stays under 16 and the income after their cost grows; the best
split becomes the targets.
================
*/
void AIBaseManager::PlanWorkerSplit( int32_t span, float oreWeight, float foodWeight, float *oreIncomeOut, float *foodIncomeOut ) {
	// The defaults are set before the tests, so each early return leaves usable targets and
	// incomes of 0.
	ResetTargets();
	if ( oreIncomeOut != nullptr ) {
		*oreIncomeOut = 0.0f;
	}
	if ( foodIncomeOut != nullptr ) {
		*foodIncomeOut = 0.0f;
	}
	Unit *W = GetFirstWorker();
	if ( owner == nullptr || W == nullptr || W->GetTypeRecord() == nullptr || !HasDropOff( true ) ) {
		return;
	}
	const uint32_t producers = CountWorkerProducers( false );
	const uint32_t c = CountWorkers();
	if ( producers == 0 || c == 0 ) {
		return;
	}
	const IncomeRoutes routes = FindIncomeRoutes( *W, true, true );
	const float		   oreRate = OreIncome( routes, span );
	const float		   foodRate = FoodIncome( routes, span );
	if ( oreRate == 0.0f && foodRate == 0.0f ) {
		return;
	}
	uint32_t m = 0, o = 0;
	SplitWorkers( c, oreRate, foodRate, oreWeight, foodWeight, m, o );
	const UnitTypeRecord &row = *W->GetTypeRecord();
	const float			  foodCost = static_cast<float>( ProducedUnitValue::FoodCost( row ) );
	const float			  oreCost = static_cast<float>( ProducedUnitValue::OreCost( row ) );
	// The 64-bit type keeps training time times batch from overflowing. A negative time is raised
	// to 0; the loop then still ends, because each batch adds at least one worker towards the
	// limit of 16.
	const int64_t		  trainTime = std::max( 0, ProducedUnitValue::TrainingTime( row ) );
	float				  foodIncome = foodRate * static_cast<float>( o );
	float				  oreIncome = oreRate * static_cast<float>( m );
	uint32_t			  bestM = m, bestO = o;
	float				  bestOre = oreIncome, bestFood = foodIncome, bestTotal = oreIncome + foodIncome;
	const float			  wanted = foodWeight != 0.0f ? oreWeight / foodWeight : LARGEST;
	// Dividing by 0 gives LARGEST and not infinity, so the difference from a wanted value of
	// LARGEST is 0 and not an undefined number.
	auto				  quotient = []( float a, float b ) { return b == 0.0f ? LARGEST : a / b; };
	for ( int64_t batch = 1; static_cast<int64_t>( span ) >= trainTime * batch; ) {
		// A batch can earn only in what its training leaves of the span. With a span of 300000 and
		// a training time of 40000 the second batch has 220000 left, and the seventh is the last
		// that fits.
		const int32_t left = static_cast<int32_t>( span - trainTime * batch );
		const float	  oreRate2 = OreIncome( routes, left );
		const float	  foodRate2 = FoodIncome( routes, left );
		uint32_t	  added = 0;
		for ( uint32_t i = 0; i < producers; i++ ) {
			bool toFood = false;
			if ( foodWeight != 0.0f && oreWeight == 0.0f ) {
				toFood = true;
			} else if ( foodWeight != 0.0f && oreWeight != 0.0f && foodRate != 0.0f ) {
				if ( oreRate == 0.0f ) {
					toFood = true;
				} else {
					// The new worker goes where the ratio of the incomes after cost comes closer
					// to the wanted one. With ore 100, food 80, 10 more from either, a cost of 50
					// food and a wanted ratio of 1, ore gives 110 / 30 = 3.67 and food 100 / 40 =
					// 2.5, so it goes to food. A tie goes to food too.
					const float asIfOre = quotient( oreIncome + oreRate2 - oreCost, foodIncome - foodCost );
					const float asIfFood = quotient( oreIncome - oreCost, foodIncome + foodRate2 - foodCost );
					toFood = !( std::fabs( asIfOre - wanted ) < std::fabs( asIfFood - wanted ) );
				}
			}
			if ( toFood ) {
				o++;
				foodIncome += foodRate2;
			} else {
				m++;
				oreIncome += oreRate2;
			}
			added++;
		}
		// The test comes before the best split is updated, so a batch that reaches 16 is dropped
		// whole. From 12 workers with two producers, 14 can be accepted, but the next batch
		// cannot.
		if ( m + o >= 16 ) {
			break;
		}
		// The cost stays deducted in the running incomes, so a later batch has to make up for all
		// those before it as well as its own.
		oreIncome -= oreCost * static_cast<float>( added );
		foodIncome -= foodCost * static_cast<float>( added );
		if ( !( oreIncome + foodIncome > bestTotal ) ) {
			break;
		}
		// Only a split that raised the total is kept; m and o may already be a batch ahead when
		// the loop ends.
		bestM = m;
		bestO = o;
		bestOre = oreIncome;
		bestFood = foodIncome;
		bestTotal = oreIncome + foodIncome;
		batch++;
	}
	oreTarget = bestM;
	foodTarget = bestO;
	if ( oreIncomeOut != nullptr ) {
		*oreIncomeOut = bestOre;
	}
	if ( foodIncomeOut != nullptr ) {
		*foodIncomeOut = bestFood;
	}
}

void AIBaseManager::AddToStateHash( StateHash &hash ) const {
	hash.AddU32( oreTarget );
	hash.AddU32( foodTarget );
	hash.AddU32( reserve );
	// Each length goes in before its handles, so moving an entry from the end of one list to the
	// start of the other changes the data hashed. The order of the entries counts too, as
	// RebalanceWorkers works in list order.
	hash.AddU32( static_cast<uint32_t>( availableWorkers.size() ) );
	for ( uint32_t h : availableWorkers ) {
		hash.AddU32( h );
	}
	hash.AddU32( static_cast<uint32_t>( warpostUnits.size() ) );
	for ( uint32_t h : warpostUnits ) {
		hash.AddU32( h );
	}
}

// The expansion choice's score of a cluster: its ore and food over 200, a tenth without one of them, 1.5 times at
// 30 or nearer down to 0.5 times at 200 or farther, and less under threat.
float AIBaseManager::ExpansionScore( float ore, float food, float distance, float threat ) {
	float score = 1.0f;
	// Each resource gives a factor from 0.75 at 200 or less to 1.25 at 10000 or more. With 5100
	// ore, 200 food, a distance of 115 and no threat the score is 1.0 * 0.75 * 1.0 * 1.25 =
	// 0.9375.
	score *= 0.75f + 0.5f * Clamp01( ( ore - 200.0f ) / 9800.0f );
	score *= 0.75f + 0.5f * Clamp01( ( food - 200.0f ) / 9800.0f );
	if ( ore == 0.0f || food == 0.0f ) {
		score *= 0.1f;
	}
	score *= 1.5f - Clamp01( ( distance - 30.0f ) / 170.0f );
	// The factor falls from 1.25 without threat to 0.75 at a threat of 5, where
	// ChooseExpansionSite refuses the cluster anyway.
	score *= 1.25f - 0.5f * Clamp01( threat / 5.0f );
	return score;
}

// A harvest candidate's score: 100 (an ore object without a building 50), 5 with less than 50 left; less a fifth of
// the distance to the nearest drop-off, 100 for more than 8 gatherers there (25 for 5 to 8) and a fifteenth of the
// worker's distance.
float AIBaseManager::HarvestScore( bool ore, bool hasBuilding, float remaining, float dropOffDistance, uint32_t gatherers, float workerDistance ) {
	// Example: a mine with 200 left, 25 from the drop-off, with 3 gatherers and the worker 30
	// away, scores 100 - 5 - 0 - 2 = 93; bare ore in the same place scores 43. A score may fall
	// below 0 and still win, since AssignHarvester sets no minimum.
	float score = ore && !hasBuilding ? 50.0f : 100.0f;
	if ( remaining < 50.0f ) {
		score = 5.0f;
	}
	score -= dropOffDistance / 5.0f;
	score -= gatherers > 8 ? 100.0f : ( gatherers > 4 ? 25.0f : 0.0f );
	return score - workerDistance / 15.0f;
}

// Wanted less present, signed, floored at 0: an overstaffed site needs nothing (never a wrapped surplus).
int32_t AIBaseManager::SiteShortfall( int32_t wanted, int32_t present ) {
	return std::max( 0, wanted - present );
}

// A donor site's score for the needing site: 0 unless at least 4 units can move, else 1 plus the shares of each
// need it covers plus up to 0.1 for nearness.
float AIBaseManager::DonorScore( int32_t surplusWorkers, int32_t surplusWarposts, int32_t workerNeed, int32_t warpostNeed, float distanceSquared ) {
	// Only what the donor has to spare and the receiver lacks can move. A surplus of 5 workers
	// against a need of 6, and 1 warpost unit against a need of 1, make 6 units; the shares give 1
	// + 0.83 + 1 = 2.83 before the nearness is added.
	const int32_t movableWorkers = std::min( surplusWorkers, workerNeed );
	const int32_t movableWarposts = std::min( surplusWarposts, warpostNeed );
	if ( movableWorkers + movableWarposts < 4 ) {
		return 0.0f;
	}
	float score = 1.0f;
	if ( workerNeed > 0 ) {
		score += movableWorkers >= workerNeed ? 1.0f : static_cast<float>( movableWorkers ) / static_cast<float>( workerNeed );
	}
	if ( warpostNeed > 0 ) {
		score += movableWarposts >= warpostNeed ? 1.0f : static_cast<float>( movableWarposts ) / static_cast<float>( warpostNeed );
	}
	// The distance comes in squared: 40000, which is 200 away, adds 0.06, and from 100000 on
	// nothing is added. At no more than 0.1, nearness mainly decides between donors that cover the
	// needs about equally well.
	return score + std::min( std::max( 0.1f - distanceSquared * 0.000001f, 0.0f ), 0.1f );
}
