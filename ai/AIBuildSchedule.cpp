/*
 * Builds and queries a timetable that the caller owns; the planner itself is not changed.
 * ScheduleExistingBuildings starts the list from the world, ScheduleBuilding appends a planned
 * type with its missing links, and the query methods read completion and free times from the
 * result. EstimateBuild prices a type against such a list without adding to it. An entry with
 * available false still satisfies prerequisites but offers no queue and cannot be upgraded again.
 */
#include <algorithm>

#include "ai/AIBuildPlanner.h"
#include "ai/ComputerPlayer.h"

/*
===============================================================================

	The build schedule: when the player's buildings and the ones it would
	still build are complete and free. Times are ms from now; sums saturate
	below NO_TIME, which means none.

===============================================================================
*/

namespace {

// Adds in 64 bits so that the sum cannot wrap: 4294967000 + 1000 gives 4294967294, one below
// NO_TIME, and a very late time is not mistaken for none.
uint32_t AddTimes( uint32_t a, uint32_t b ) {
	const uint64_t sum = static_cast<uint64_t>( a ) + b;
	return sum >= AIBuildPlanner::NO_TIME ? AIBuildPlanner::NO_TIME - 1u : static_cast<uint32_t>( sum );
}

// A non-negative time scaled by a factor, toward zero, saturated below NO_TIME.
uint32_t ScaleTime( double time, double factor ) {
	const double r = time * factor;
	// Written as a negated test so that NaN also gives 0. The upper bound below is needed because
	// converting a double beyond the range of uint32_t is undefined.
	if ( !( r > 0.0 ) ) {
		return 0;
	}
	return r >= static_cast<double>( AIBuildPlanner::NO_TIME - 1u ) ? AIBuildPlanner::NO_TIME - 1u : static_cast<uint32_t>( r );
}

const ComputerBuildingType *TypeRow( int32_t type ) {
	return type >= 0 ? GetComputerWorld().GetBuildingType( type ) : nullptr;
}

bool OnPath( const std::vector<int32_t> &path, int32_t type ) {
	return std::find( path.begin(), path.end(), type ) != path.end();
}

// A link returned for index 3 is a predecessor that is not also a prerequisite; ScheduleWalk
// relies on that index to recognise an upgrade.
int32_t Link( const ComputerBuildingType &row, int32_t i ) {
	if ( i < 3 ) {
		return row.prerequisites[i];
	}
	const int32_t from = row.upgradesFrom;
	return from != row.prerequisites[0] && from != row.prerequisites[1] && from != row.prerequisites[2] ? from : -1;
}

} // namespace

/*
================
AIBuildPlanner::ScheduleExistingBuildings

Per building: what is left of its construction, then its queue (an upgrade ends the entry and starts one of the
type it becomes), then its predecessors as unavailable entries.
================
*/
void AIBuildPlanner::ScheduleExistingBuildings( BuildSchedule &schedule ) const {
	// Cleared before the owner test, so a planner without an owner yields an empty schedule and
	// not a stale one.
	schedule.clear();
	if ( owner == nullptr ) {
		return;
	}
	std::vector<ComputerBuildingView> buildings;
	GetComputerWorld().GetBuildings( owner->GetPlayerId(), buildings );
	for ( const ComputerBuildingView &b : buildings ) {
		if ( b.destroyed ) {
			continue;
		}
		// The default times of 0 mean complete and free now, which is right for a finished
		// building with an empty queue.
		ScheduleEntry entry;
		entry.type = b.type;
		const ComputerBuildingType *row = TypeRow( b.type );
		if ( b.underConstruction ) {
			const float left = b.hitPointsMax - b.hitPointsNow;
			const float span = b.hitPointsMax - b.hitPointsStart;
			if ( left > 0.0f ) {
				// placed at full hit points and damaged since: nothing left to build
				const uint32_t r =
					span > 0.0f && row != nullptr ? ScaleTime( static_cast<double>( row->buildTime ), static_cast<double>( left / span ) ) : 0u;
				entry.completionTime = r;
				entry.freeTime = AddTimes( entry.freeTime, r );
			}
		}
		for ( uint32_t i = 0; i < b.queueCount && i < 7; i++ ) {
			uint32_t t = b.queueTime[i];
			// Just the unfinished part of the entry in production counts: 20000 at progress 0.25
			// leaves 15000.
			if ( i == 0 && b.producing && b.progress > 0.0f ) {
				t = ScaleTime( static_cast<double>( t ), 1.0 - static_cast<double>( b.progress ) );
			}
			// A building of type 5 with a 10000 unit and then a 20000 upgrade to type 8 gives an
			// unavailable entry for 5, free at 10000, and an entry for 8, complete at 30000. Later
			// queue items add to the free time of the new entry. The old entry must be pushed
			// before it is overwritten.
			if ( b.queueKind[i] == 3 ) {
				entry.available = false;
				schedule.push_back( entry );
				ScheduleEntry next;
				next.type = b.queueId[i];
				next.freeTime = AddTimes( entry.freeTime, t );
				next.completionTime = next.freeTime;
				entry = next;
			} else {
				entry.freeTime = AddTimes( entry.freeTime, t );
			}
		}
		schedule.push_back( entry );
		// Predecessors are listed with completion time 0, so a prerequisite on the older type
		// still counts as met after the upgrade. Being unavailable, they are not picked for
		// production or for another upgrade.
		std::vector<int32_t> walked;
		walked.push_back( b.type );
		for ( int32_t from = row != nullptr ? row->upgradesFrom : -1;
			  from != -1 && !OnPath( walked, from ) && static_cast<int32_t>( walked.size() ) < ComputerWorld::WALK_LIMIT; ) {
			walked.push_back( from );
			ScheduleEntry predecessor;
			predecessor.type = from;
			predecessor.available = false;
			schedule.push_back( predecessor );
			const ComputerBuildingType *fromRow = TypeRow( from );
			from = fromRow != nullptr ? fromRow->upgradesFrom : -1;
		}
	}
}

/*
================
AIBuildPlanner::ScheduleBuilding

Missing prerequisites first; ready when the last of them is. An upgrade takes its upgrade time and consumes the
predecessor complete soonest.
================
*/
bool AIBuildPlanner::ScheduleBuilding( int32_t type, BuildSchedule &schedule ) const {
	std::vector<int32_t> path;
	return ScheduleWalk( type, schedule, path );
}

// Looks at links and times alone, not at costs, tech level or type limits. On failure, entries
// already appended for earlier links stay in the schedule.
bool AIBuildPlanner::ScheduleWalk( int32_t type, BuildSchedule &schedule, std::vector<int32_t> &path ) const {
	const ComputerBuildingType *row = TypeRow( type );
	if ( row == nullptr || OnPath( path, type ) || static_cast<int32_t>( path.size() ) >= ComputerWorld::WALK_LIMIT ) {
		return false;
	}
	path.push_back( type );
	uint32_t build = row->buildTime;
	uint32_t ready = 0;
	for ( int32_t i = 0; i < 4; i++ ) {
		const int32_t link = Link( *row, i );
		if ( link == -1 ) {
			continue;
		}
		// Any entry of the linked type will do, even an unavailable one, so nothing is planned
		// twice for a link. After this test the completion time looked up below exists.
		if ( !IsScheduled( link, schedule ) && !ScheduleWalk( link, schedule, path ) ) {
			path.pop_back();
			return false;
		}
		ready = std::max( ready, GetScheduledCompletion( link, schedule ) );
		if ( i == 3 ) {
			build = row->upgradeTime;
			ScheduleEntry *soonest = nullptr;
			// Marking the predecessor as used stops a later plan from upgrading the same building.
			// The pointer into the vector stays valid because nothing is appended until the loop
			// over entries is done.
			for ( ScheduleEntry &e : schedule ) {
				if ( e.type == link && e.available && ( soonest == nullptr || e.completionTime < soonest->completionTime ) ) {
					soonest = &e;
				}
			}
			if ( soonest != nullptr ) {
				soonest->available = false;
			}
		}
	}
	path.pop_back();
	// An entry is added even if the type is scheduled already, so a second call plans a second
	// building. With links complete at 15000 and 40000 and a build time of 20000 it is ready at
	// 60000.
	ScheduleEntry entry;
	entry.type = type;
	entry.freeTime = AddTimes( build, ready );
	entry.completionTime = entry.freeTime;
	schedule.push_back( entry );
	return true;
}

/*
================
AIBuildPlanner::EstimateBuild

As GetBuildCost with the schedule for the owned test; the seconds are the type's own plus the longest of its
prerequisites'.
================
*/
bool AIBuildPlanner::EstimateBuild( int32_t type, const BuildSchedule &schedule, BuildCost &out, bool ignoreArmageddon ) const {
	std::vector<int32_t> path;
	return EstimateWalk( type, schedule, out, ignoreArmageddon, path );
}

bool AIBuildPlanner::EstimateWalk( int32_t type, const BuildSchedule &schedule, BuildCost &out, bool ignoreArmageddon,
								   std::vector<int32_t> &path ) const {
	out = BuildCost();
	if ( type < 0 || owner == nullptr ) {
		return false;
	}
	// Comes before the other tests, so a scheduled type succeeds even at its type limit. It costs
	// nothing more, but its remaining time counts: 12000 gives 12 seconds.
	const uint32_t done = GetScheduledCompletion( type, schedule );
	if ( done != NO_TIME ) {
		out.seconds = static_cast<float>( done ) * 0.001f;
		return true;
	}
	const ComputerWorld		   &world = GetComputerWorld();
	const int32_t				slot = Slot();
	const ComputerBuildingType *row = TypeRow( type );
	if ( row == nullptr || !row->aiBuildable || ArmageddonWithoutWorkers( ignoreArmageddon ) || world.GetTechLevel( slot ) < row->techLevel ||
		 !world.IsBelowTypeLimit( slot, type ) || OnPath( path, type ) || static_cast<int32_t>( path.size() ) >= ComputerWorld::WALK_LIMIT ) {
		return false;
	}
	out.food = row->food;
	out.ore = row->ore;
	out.power = row->power;
	out.population = -row->population;
	float longest = 0.0f;
	path.push_back( type );
	for ( int32_t i = 0; i < 4; i++ ) {
		const int32_t link = Link( *row, i );
		if ( link == -1 ) {
			continue;
		}
		BuildCost sub;
		if ( !EstimateWalk( link, schedule, sub, ignoreArmageddon, path ) ) {
			path.pop_back();
			return false;
		}
		out.food += sub.food;
		out.ore += sub.ore;
		out.power += sub.power;
		out.population += sub.population;
		// Costs add up, but links are taken to be built side by side, so the slowest one decides.
		// With links of 20 and 35 seconds and 30 for the type itself the result is 65, where
		// GetBuildCost would sum to 85.
		longest = std::max( longest, sub.seconds );
	}
	path.pop_back();
	out.seconds = static_cast<float>( row->buildTime ) * 0.001f + longest;
	return true;
}

bool AIBuildPlanner::IsScheduled( int32_t type, const BuildSchedule &schedule ) const {
	for ( const ScheduleEntry &e : schedule ) {
		if ( e.type == type ) {
			return true;
		}
	}
	return false;
}

bool AIBuildPlanner::IsScheduledWithUpgrades( int32_t type, const BuildSchedule &schedule ) const {
	std::vector<int32_t> chain;
	GetComputerWorld().GetUpgradeChain( type, chain );
	for ( int32_t t : chain ) {
		if ( IsScheduled( t, schedule ) ) {
			return true;
		}
	}
	return false;
}

// Counts unavailable entries too, since an upgraded or used building still meets a prerequisite;
// GetEarliestFreeTime leaves them out because they can take no work.
uint32_t AIBuildPlanner::GetScheduledCompletion( int32_t type, const BuildSchedule &schedule ) const {
	uint32_t best = NO_TIME;
	for ( const ScheduleEntry &e : schedule ) {
		if ( e.type == type && e.completionTime < best ) {
			best = e.completionTime;
		}
	}
	return best;
}

uint32_t AIBuildPlanner::GetEarliestFreeTime( int32_t type, const BuildSchedule &schedule ) const {
	uint32_t best = NO_TIME;
	for ( const ScheduleEntry &e : schedule ) {
		if ( e.type == type && e.available && e.freeTime < best ) {
			best = e.freeTime;
		}
	}
	return best;
}

uint32_t AIBuildPlanner::GetEarliestFreeTimeWithUpgrades( int32_t type, const BuildSchedule &schedule ) const {
	std::vector<int32_t> chain;
	GetComputerWorld().GetUpgradeChain( type, chain );
	uint32_t best = NO_TIME;
	for ( int32_t t : chain ) {
		// NO_TIME is the largest uint32_t, so a type without a free entry cannot win the minimum,
		// and an empty chain answers none.
		best = std::min( best, GetEarliestFreeTime( t, schedule ) );
	}
	return best;
}

uint32_t AIBuildPlanner::CountScheduledUnits( int32_t unitType, const BuildSchedule &schedule ) const {
	uint32_t n = 0;
	for ( const ScheduleEntry &e : schedule ) {
		// Repeated unit types in an entry count each time. The entries created here start with
		// empty unit lists, so the count reflects what callers have added.
		n += static_cast<uint32_t>( std::count( e.units.begin(), e.units.end(), unitType ) );
	}
	return n;
}
