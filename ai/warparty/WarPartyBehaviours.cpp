/*
 * Runs a launched party's state machine. RunBehaviour picks a Run method by kind type, and that
 * method reads mission.state, acts and stores the next state. Most paths share one course:
 * converge on the leader, offer gear, plan a route, march it in batches, then attack or occupy.
 * PlanRoute and PlanFlankRoute fill the shared route, SendMarchBatch drains it into the order
 * queue, and an empty route with an idle queue means arrival, so planning must succeed before a
 * march state is entered. Assaults may split off flank parties, and parent and flanks then read
 * each other's states to time their attacks.
 */
#include "ai/warparty/WarParty.h"

#include <algorithm>

#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerPlayer.h"
#include "ai/RegionMap.h"
#include "ai/warparty/WarPartyManager.h"
#include "app/AppStartup.h"
#include "app/GameClock.h"
#include "app/GameSetup.h"
#include "base/Q_Random.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "database/RulesRecords.h"
#include "orders/OrderPool.h"
#include "orders/UnitState.h"
#include "orders/UnitSuborder.h"
#include "pathing/GroupMove.h"
#include "pathing/Path.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/PathRequest.h"
#include "pathing/PlacementQueries.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

/*
===============================================================================

	War-party behaviours

	One step per think of the behaviour of a launched party's kind type:
	the assaults (0 staged assault, 10 staged raid, 1 direct assault), the
	flanks (8 flank march, 7 flank strike), and holding a site (13),
	scouting (11), capturing places (16) and guarding one (17). The steps
	give war-party orders into the party's queue and move on when it has
	run down to its Idle order or the members are ready. The state is the
	mission's state word; -1, or a state outside the kind type's range,
	starts the behaviour at its first state.

===============================================================================
*/

namespace {

constexpr int32_t  KIND_TYPE_ASSAULT = 0;
constexpr int32_t  KIND_TYPE_DIRECT = 1;
constexpr int32_t  KIND_TYPE_FLANK_STRIKE = 7;
constexpr int32_t  KIND_TYPE_FLANK_MARCH = 8;
constexpr int32_t  KIND_TYPE_RAID = 10;
constexpr int32_t  KIND_TYPE_SCOUT = 11;
constexpr int32_t  KIND_TYPE_HOLD = 13;
constexpr int32_t  KIND_TYPE_CAPTURE = 16;
constexpr int32_t  KIND_TYPE_GUARD = 17;
constexpr int32_t  KIND_HOLD = 13;
constexpr int32_t  CATAPULT_GAME_TYPE = 4;
constexpr int32_t  CAPTURE_GAME_TYPE = 3;
// Waypoints handed to the order queue per step; a route of 12 goes out as 5, 5 and 2, each batch
// after the queue has run down.
constexpr uint32_t MARCH_BATCH = 5;

Q_Vector PositionOf( const BaseObject &o ) {
	Q_Vector at;
	o.GetPosition( at );
	return at;
}

float Distance2DSquared( const Q_Vector &a, const Q_Vector &b ) {
	const float dx = a.x - b.x;
	const float dy = a.y - b.y;
	return dx * dx + dy * dy;
}

// The first and last state of a kind type; false for a kind type without a behaviour.
bool StateRange( int32_t type, int32_t &first, int32_t &last ) {
	// The ranges must not overlap. RunBehaviour tells a state left over from another kind type by
	// its being out of range, so a shared number would resume the wrong behaviour midway instead
	// of starting it afresh.
	switch ( type ) {
		case KIND_TYPE_ASSAULT: first = 0, last = 5; return true;
		case KIND_TYPE_RAID: first = 6, last = 11; return true;
		case KIND_TYPE_HOLD: first = 12, last = 17; return true;
		case KIND_TYPE_FLANK_MARCH: first = 18, last = 21; return true;
		case KIND_TYPE_FLANK_STRIKE: first = 22, last = 24; return true;
		case KIND_TYPE_DIRECT: first = 25, last = 28; return true;
		case KIND_TYPE_SCOUT: first = 29, last = 32; return true;
		case KIND_TYPE_CAPTURE: first = 33, last = 37; return true;
		case KIND_TYPE_GUARD: first = 38, last = 42; return true;
		default: return false;
	}
}

// A place's point: its map object's position, else its building's; false when neither resolves.
bool PlacePoint( const ComputerPlace &place, Q_Vector &out ) {
	// The object comes first, and a handle that no longer resolves falls through to the building
	// instead of failing at once.
	if ( place.object != ComputerPlace::NO_HANDLE ) {
		const Object *o = g_ObjectManager.Resolve( ObjectHandle( place.object ) );
		if ( o != nullptr ) {
			o->GetPosition( out );
			return true;
		}
	}
	if ( place.building != ComputerPlace::NO_HANDLE && g_BuildingManager.IsInitialised() ) {
		const Building *b = g_BuildingManager.Resolve( ObjectHandle( place.building ) );
		if ( b != nullptr ) {
			b->GetPosition( out );
			return true;
		}
	}
	return false;
}

// The radius of the place's first place-of-power record; 0 when it carries none.
float PlaceRadius( const ComputerPlace &place ) {
	if ( place.object != ComputerPlace::NO_HANDLE ) {
		const Object *o = g_ObjectManager.Resolve( ObjectHandle( place.object ) );
		if ( o != nullptr ) {
			// A resolved object settles the answer even when it has no place of power: the result
			// is then 0 and the building is not asked.
			return o->GetPlaceOfPowerCount() > 0 && g_ObjectServices.getPlaceOfPowerRadius != nullptr ? g_ObjectServices.getPlaceOfPowerRadius( o->GetPlaceOfPower( 0 ) ) : 0.0f;
		}
	}
	if ( place.building != ComputerPlace::NO_HANDLE && g_BuildingManager.IsInitialised() ) {
		const Building *b = g_BuildingManager.Resolve( ObjectHandle( place.building ) );
		if ( b != nullptr ) {
			return b->GetPlaceOfPowerRadius();
		}
	}
	return 0.0f;
}

void IssueUnitMove( Unit &u, const Q_Vector &to, int32_t mode ) {
	g_OrderPool.IssueMove( &u, to, false, true, mode, false );
}

} // namespace

// ---- shared tests ----

bool WarParty::IsBusy() const {
	// Sees queued war-party orders but not moves issued straight to a unit. Behaviours that move
	// members one by one, such as RunScout, have to wait on AreAllIdle instead.
	return orderQueue.GetHeadOrderKind() != WPO_IDLE;
}

// One fighting member is enough. GetLivingUnit also counts released members, unlike the
// GetLiveUnit used where gear or moves are handed out.
bool WarParty::IsEngaged() const {
	for ( const WarPartyUnitRequest &r : requests ) {
		const Unit *u = GetLivingUnit( r );
		if ( u != nullptr && IsUnitFighting( u ) ) {
			return true;
		}
	}
	return false;
}

// Members that are dead or do not resolve are passed over, so a party with no living unit counts
// as idle, and CanAllMove is true for it as well.
bool WarParty::AreAllIdle() const {
	for ( const WarPartyUnitRequest &r : requests ) {
		const Unit *u = GetLivingUnit( r );
		if ( u != nullptr && !u->IsIdle() ) {
			return false;
		}
	}
	return true;
}

bool WarParty::CanAllMove() const {
	for ( const WarPartyUnitRequest &r : requests ) {
		Unit *u = GetLivingUnit( r );
		if ( u == nullptr ) {
			continue;
		}
		// A unit without a state object is treated as state 0. Besides being able to move, a
		// member must be in state 0 or 7; one member in another state holds back the whole party.
		const UnitState *state = GetUnitState( u );
		const int32_t	 s = state != nullptr ? state->state : 0;
		if ( !u->CanMove() || ( s != 0 && s != 7 ) ) {
			return false;
		}
	}
	return true;
}

// Asks direct sub-parties only, unlike AreSubPartiesInPosition, which goes down through their own
// sub-parties too.
bool WarParty::AnySubPartyBusy() const {
	for ( const WarParty *sub : subParties ) {
		if ( sub->IsBusy() ) {
			return true;
		}
	}
	return false;
}

// A region without a position counts as no target, and out is then left unchanged.
bool WarParty::GetTargetPoint( Q_Vector &out ) const {
	if ( mission.targetRegion == nullptr || !mission.targetRegion->hasPosition ) {
		return false;
	}
	out = mission.targetRegion->position;
	return true;
}

// ---- routes ----

namespace {

// The path's nodes appended as waypoints, then the 1% pulls of the top kinds; the path goes back to the pool.
void TakeRoute( Path *path, const Q_Vector &from, std::vector<WarPartyWaypoint> &route ) {
	// Nodes are copied by value before FreePath, as the path must not be read once it is back in
	// the pool. They are appended, so the caller has to clear the route first.
	for ( Waypoint *w = path->GetFirstWaypoint(); w != nullptr; w = w->next ) {
		WarPartyWaypoint wp;
		wp.position = w->position;
		wp.kind = w->kind;
		wp.word = w->obstacleId;
		route.push_back( wp );
	}
	g_PathPool.FreePath( path );
	WarParty::PullTopWaypoints( route, from );
}

} // namespace

void WarParty::PullTopWaypoints( std::vector<WarPartyWaypoint> &route, const Q_Vector &from ) {
	const auto pulled = []( int32_t kind ) { return kind == 8 || kind == 9 || kind == 10; };
	// Going forwards, each point is pulled towards a successor that has not been moved yet. With
	// p.x 100 and next.x 200 the result is 200 + (100 - 200) * 0.99 = 101. Running the loop
	// backwards would use shifted successors.
	for ( size_t i = 0; i + 1 < route.size(); i++ ) {
		if ( pulled( route[i].kind ) ) {
			const Q_Vector &next = route[i + 1].position;
			Q_Vector	   &p = route[i].position;
			p = Q_Vector( next.x + ( p.x - next.x ) * 0.99f, next.y + ( p.y - next.y ) * 0.99f, next.z + ( p.z - next.z ) * 0.99f, 1.0f );
		}
	}
	// The last point has no successor and is drawn back towards the start: from.x 0 and p.x 100
	// give 99. A route of one point is handled here alone.
	if ( !route.empty() && pulled( route.back().kind ) ) {
		Q_Vector &p = route.back().position;
		p = Q_Vector( from.x + ( p.x - from.x ) * 0.99f, from.y + ( p.y - from.y ) * 0.99f, from.z + ( p.z - from.z ) * 0.99f, 1.0f );
	}
}

// The old route is dropped before anything can fail, so false leaves it empty. The march states
// read an empty route as arrival, which is why callers advance their state only on true.
bool WarParty::PlanRoute( const Q_Vector &from, const Q_Vector &to, const PathRequest &request ) {
	route.clear();
	if ( owner == nullptr ) {
		return false;
	}
	Path *path = owner->GetRoutePlanner().PlanRoute( from, to, request );
	if ( path == nullptr ) {
		return false;
	}
	TakeRoute( path, from, route );
	return true;
}

bool WarParty::PlanFlankRoute( const Q_Vector &from, const Q_Vector &via, const Q_Vector &to, const PathRequest &request ) {
	route.clear();
	if ( owner == nullptr ) {
		return false;
	}
	Path *path = owner->GetRoutePlanner().PlanFlankRoute( from, via, to, request );
	if ( path == nullptr ) {
		return false;
	}
	TakeRoute( path, from, route );
	return true;
}

// Up to five waypoints off the head of the route, the first replacing, then a regroup when asked.
void WarParty::SendMarchBatch( bool regroup ) {
	// The first move replaces what the queue holds and the others line up behind it. Callers test
	// for an empty route first; with none left, only the regroup could be issued.
	const size_t n = std::min<size_t>( MARCH_BATCH, route.size() );
	for ( size_t i = 0; i < n; i++ ) {
		IssueWarPartyMove( *this, route[i].position, true, true, i == 0 ? WP_MODE_REPLACE : WP_MODE_QUEUE, false );
	}
	// Sent points leave the route at once, so what remains is what has still to be ordered, not
	// what has still to be walked. Arrival therefore needs both an empty route and IsBusy() false.
	route.erase( route.begin(), route.begin() + static_cast<std::ptrdiff_t>( n ) );
	if ( regroup ) {
		IssueWarPartyRegroup( *this, true, true, WP_MODE_QUEUE, false );
	}
}

// Issues nothing when the target region is null or has no position.
void WarParty::AttackTarget( float radius, bool flag1, int32_t mode ) {
	Q_Vector target;
	if ( GetTargetPoint( target ) ) {
		IssueWarPartyAttackWithFocus( *this, target, radius, flag1, true, mode, false );
	}
}

// ---- flanks and readiness ----

void WarParty::DetachFlankParties( int32_t role ) {
	Unit *lead = GetLeader();
	if ( owner == nullptr || lead == nullptr || mission.targetRegion == nullptr || ( role != 7 && role != 8 ) ) {
		return;
	}
	const WarPartyKindRecord kind = GetWarPartyKindRecord( mission.kind );
	// The kind row names up to two flank roles, so n is 0, 1 or 2 for the role asked. Callers can
	// ask for both roles in turn, and a role the row lacks does nothing.
	const int32_t			 n = ( kind.firstFlank == role ? 1 : 0 ) + ( kind.secondFlank == role ? 1 : 0 );
	if ( n == 0 ) {
		return;
	}
	RegionMap  &map = owner->GetRegionMap();
	// Role 7 flanks keep the target region itself as staging. For role 8 both entries are replaced
	// below by the regions of the flank points, which later become the via point of RunFlankMarch.
	// A failed search returns before a party has been created.
	RegionNode *staging[2] = { mission.targetRegion, mission.targetRegion };
	if ( role == 8 ) {
		Q_Vector target;
		if ( !GetTargetPoint( target ) ) {
			return;
		}
		const Q_Vector from = PositionOf( *lead );
		Q_Vector	   f1, f2;
		if ( n == 1 ) {
			if ( !owner->GetRoutePlanner().FindFlankPoint( lead->pathRequest, from, target, f1 ) ) {
				return;
			}
		} else if ( !owner->GetRoutePlanner().FindFlankPoints( lead->pathRequest, from, target, f1, f2 ) ) {
			return;
		}
		staging[0] = map.GetNodeAtPosition( f1 );
		staging[1] = n == 2 ? map.GetNodeAtPosition( f2 ) : nullptr;
	}
	uint32_t count = 0;
	for ( const WarPartyUnitRequest &r : requests ) {
		count += r.role == role ? 1u : 0u;
	}
	// With two flanks the first takes half, rounded down but at least one, and the second takes
	// the rest: 5 requests split into 2 and 3, a single one into 1 and 0.
	const uint32_t half = std::max<uint32_t>( count / 2, 1u );
	for ( int32_t f = 0; f < n; f++ ) {
		WarParty *flank = owner->GetWarParties().CreateWarParty();
		if ( flank == nullptr ) {
			return;
		}
		// The flank inherits the plan, and state -1 makes its first RunBehaviour step begin at the
		// first state of its own kind type.
		flank->SetPlan( plan );
		WarPartyMission m;
		m.purpose = plan[0];
		m.kind = role == 8 ? 7 : 8;
		m.state = -1;
		m.targetRegion = mission.targetRegion;
		m.stagingRegion = staging[f];
		flank->SetMission( m );
		uint32_t moved = 0;
		for ( size_t i = 0; i < requests.size(); ) {
			// With one flank all requests of the role go. With two, the limit of half binds only
			// the first pass, so no request of the role is left behind once both are made.
			const bool take = requests[i].role == role && ( n == 1 || f == 1 || moved < half );
			if ( !take ) {
				i++;
				continue;
			}
			flank->GetRequests().push_back( requests[i] );
			// Erasing moves the next request into slot i, so i must not advance here or that
			// request would be skipped.
			requests.erase( requests.begin() + static_cast<std::ptrdiff_t>( i ) );
			moved++;
		}
		AttachSubParty( *flank );
	}
}

// Tests the kind, not the kind type. States 20 and 21 are a flank march waiting at the end of its
// route or attacking; state 24 is a flank strike with a member seen in one of the suborders
// RunFlankStrike looks for.
bool WarParty::IsInPosition() const {
	if ( mission.kind == 7 ) {
		return mission.state == 20 || mission.state == 21;
	}
	if ( mission.kind == 8 ) {
		return mission.state == 24;
	}
	return false;
}

// True for a party without sub-parties, so an assault that detached none does not wait. The check
// is recursive, as a flank may have flanks of its own.
bool WarParty::AreSubPartiesInPosition() const {
	for ( const WarParty *sub : subParties ) {
		if ( !sub->IsInPosition() || !sub->AreSubPartiesInPosition() ) {
			return false;
		}
	}
	return true;
}

// Flank marches in state 20 poll this on their parent. The parent needs them in position and they
// need the parent in its waiting state; since state 20 already counts as in position, neither side
// blocks the other. The attacking state counts as well, so a flank whose think comes after the
// parent's attack still goes.
bool WarParty::IsReadyToStrike() const {
	switch ( mission.kind ) {
		case 0:
		case 1:
		case 5: return ( mission.state == 4 || mission.state == 5 ) && AreSubPartiesInPosition();
		case 3:
		case 4:
		case 9:
		case 10: return ( mission.state == 10 || mission.state == 11 ) && AreSubPartiesInPosition();
		case 2:
		case 11:
		case 12:
		case 13: return true;
		default: return false;
	}
}

void WarParty::OfferGearOnDeparture() {
	if ( owner == nullptr ) {
		return;
	}
	for ( const WarPartyUnitRequest &r : requests ) {
		Unit *u = GetLiveUnit( r );
		if ( u != nullptr ) {
			owner->GetBattleGearPlanner().OfferOnDeparture( *u );
		}
	}
}

void WarParty::OfferGearOnAttack() {
	if ( owner == nullptr ) {
		return;
	}
	for ( const WarPartyUnitRequest &r : requests ) {
		Unit *u = GetLiveUnit( r );
		if ( u != nullptr ) {
			owner->GetBattleGearPlanner().OfferOnAttack( *u );
		}
	}
}

// ---- the step ----

/*
================
WarParty::RunBehaviour
================
*/
void WarParty::RunBehaviour( uint32_t ) {
	if ( !launched || disbanded || owner == nullptr ) {
		return;
	}
	// Scripted work at the head of the queue suspends the behaviour without touching
	// mission.state, so it resumes where it stood.
	const WarPartyOrder *head = orderQueue.GetHeadOrder();
	const WarPartyTask	*task = orderQueue.GetHeadTask();
	if ( ( head != nullptr && head->scripted ) || ( task != nullptr && task->scripted ) ) {
		return;
	}
	const int32_t type = GetKindType();
	int32_t		  first = 0, last = 0;
	if ( !StateRange( type, first, last ) ) {
		return;
	}
	// A mission in state 3 whose kind type is now 10 (range 6 to 11) restarts at 6.
	if ( mission.state < first || mission.state > last ) {
		mission.state = first;
	}
	switch ( type ) {
		case KIND_TYPE_ASSAULT:
		case KIND_TYPE_RAID:
		case KIND_TYPE_DIRECT: RunAssault( type ); break;
		case KIND_TYPE_FLANK_MARCH: RunFlankMarch(); break;
		case KIND_TYPE_FLANK_STRIKE: RunFlankStrike(); break;
		case KIND_TYPE_HOLD: RunHoldSite(); break;
		case KIND_TYPE_SCOUT: RunScout(); break;
		case KIND_TYPE_CAPTURE: RunCapturePlaces(); break;
		case KIND_TYPE_GUARD: RunGuardPlace(); break;
		default: break;
	}
}

// Called ahead of the state switch, so the state set here is the one handled in the same step. The
// final attacking states are left alone; otherwise each think during a fight would replace the
// running attack with a new one.
void WarParty::ApplyEngagement( int32_t type ) {
	if ( !IsEngaged() ) {
		return;
	}
	const int32_t s = mission.state;
	switch ( type ) {
		case KIND_TYPE_ASSAULT:
			// Before the march a fight sends the party back to choosing a target, where
			// IsReadyToMoveOn holds it until members are idle again. From the march on it attacks
			// at once, which passes over the flank detachment and the gear offer of states 3 and
			// 4.
			if ( s <= 2 ) {
				mission.state = 0;
			} else if ( s <= 4 ) {
				AttackTarget( plan[0] == 9 ? 20.0f : 40.0f, false, WP_MODE_REPLACE );
				mission.state = 5;
			}
			break;
		case KIND_TYPE_RAID:
			if ( s <= 8 ) {
				mission.state = 6;
			} else if ( s <= 10 ) {
				AttackTarget( 40.0f, false, WP_MODE_REPLACE );
				mission.state = 11;
			}
			break;
		case KIND_TYPE_DIRECT:
			// No early attack here: a fight before state 28 returns to 25, and state 28 already
			// has its attack queued.
			if ( s <= 27 ) {
				mission.state = 25;
			}
			break;
		case KIND_TYPE_FLANK_MARCH:
			if ( s != 21 ) {
				AttackTarget( 40.0f, false, WP_MODE_REPLACE );
				mission.state = 21;
			}
			break;
		case KIND_TYPE_FLANK_STRIKE:
			if ( s == 22 ) {
				AttackTarget( 40.0f, false, WP_MODE_REPLACE );
				mission.state = 23;
			}
			break;
		default: break;
	}
}

/*
================
WarParty::ChooseTargetAndConverge

With the purpose-9 place choice (staged assault), the target region is the chosen place's node at every step;
without a target region the attack focus list finds one from the leader. Converges once ready to move on.
================
*/
bool WarParty::ChooseTargetAndConverge( bool placeChoice ) {
	RegionMap &map = owner->GetRegionMap();
	if ( placeChoice && plan[0] == 9 ) {
		ComputerPlace *place = owner->GetWarParties().ChooseTargetSite( false, nullptr );
		Q_Vector	   at;
		// No chosen place, or one without a point, clears the target region and so falls through
		// to the attack focus search below.
		mission.targetRegion = place != nullptr && PlacePoint( *place, at ) ? map.GetNodeAtPosition( at ) : nullptr;
	}
	Unit *lead = GetLeader();
	if ( mission.targetRegion == nullptr ) {
		if ( lead == nullptr ) {
			return false;
		}
		// The search runs only while no target region is set. A region found here is kept even if
		// the party is not yet ready to converge, so later thinks skip the search.
		BaseObject *target = FindNearestAttackFocusTarget( GetPlayerSlot(), PositionOf( *lead ), attackFocus, lead );
		if ( target == nullptr ) {
			return false;
		}
		RegionNode *node = nullptr;
		if ( target->IsUnit() ) {
			node = map.GetUnitNode( static_cast<Unit *>( target ) );
		} else if ( target->IsBuilding() ) {
			node = map.GetBuildingNode( static_cast<Building *>( target ) );
		} else {
			node = map.GetNodeAtPosition( PositionOf( *target ) );
		}
		if ( node == nullptr ) {
			return false;
		}
		mission.targetRegion = node;
	}
	// False covers both no target and not ready; the caller stays in its state and asks again at
	// the next think.
	if ( lead == nullptr || !IsReadyToMoveOn() ) {
		return false;
	}
	IssueWarPartyConverge( *this, PositionOf( *lead ), true, true, WP_MODE_REPLACE, false );
	return true;
}

/*
================
WarParty::RunAssault

Kind types 0 (states 0 to 5), 10 (6 to 11) and 1 (25 to 28).
================
*/
void WarParty::RunAssault( int32_t type ) {
	ApplyEngagement( type );
	if ( type == KIND_TYPE_DIRECT ) {
		switch ( mission.state ) {
			case 25:
				if ( ChooseTargetAndConverge( false ) ) {
					mission.state = 26;
				}
				return;
			case 26:
				if ( !IsBusy() ) {
					OfferGearOnDeparture();
					mission.state = 27;
				}
				return;
			case 27: {
				Q_Vector target;
				// The direct assault plans no route of its own: one move to the target point
				// replaces the queue and the attack waits behind it.
				if ( AreAllIdle() && CanAllMove() && GetTargetPoint( target ) ) {
					IssueWarPartyMove( *this, target, false, true, WP_MODE_REPLACE, false );
					IssueWarPartyAttackWithFocus( *this, target, 40.0f, false, true, WP_MODE_QUEUE, false );
					mission.state = 28;
				}
				return;
			}
			default:
				if ( !IsBusy() && !AnySubPartyBusy() ) {
					AbsorbSubParties();
					// Clearing the target makes state 25 search again; otherwise the party would
					// converge and march on the same region for ever.
					mission.targetRegion = nullptr;
					mission.state = 25;
				}
				return;
		}
	}
	// The raid repeats the staged assault six states higher, so state 9 of a raid is handled as
	// step 3. A step added to one needs room in both ranges.
	const int32_t base = type == KIND_TYPE_ASSAULT ? 0 : 6;
	switch ( mission.state - base ) {
		case 0:
			if ( ChooseTargetAndConverge( type == KIND_TYPE_ASSAULT ) ) {
				mission.state = base + 1;
			}
			return;
		case 1:
			if ( !IsBusy() ) {
				OfferGearOnDeparture();
				mission.state = base + 2;
			}
			return;
		case 2: {
			Unit	*lead = GetLeader();
			Q_Vector target;
			if ( lead == nullptr || !AreAllIdle() || !CanAllMove() || !GetTargetPoint( target ) ) {
				return;
			}
			const Q_Vector from = PositionOf( *lead );
			Q_Vector	   approach = target;
			// Without an approach point the party marches to the target itself, so the staging
			// region is then the target's own node.
			if ( !owner->GetRoutePlanner().FindApproachPoint( lead->pathRequest, from, target, approach ) ) {
				approach = target;
			}
			mission.stagingRegion = owner->GetRegionMap().GetNodeAtPosition( approach );
			// Unreachable now does not end the mission; the state stays and the test is repeated
			// with fresh positions at each think.
			if ( g_PathManager == nullptr || !g_PathManager->CanFindPath( from, approach, lead->pathRequest ) ) {
				return;
			}
			ClearRoute();
			if ( PlanRoute( from, approach, lead->pathRequest ) ) {
				mission.state = base + 3;
			}
			return;
		}
		case 3:
			if ( IsBusy() ) {
				return;
			}
			// Flanks must be split off before the waiting state. With no sub-parties
			// AreSubPartiesInPosition is true, so the main body would attack without them.
			if ( route.empty() ) {
				DetachFlankParties( 8 );
				DetachFlankParties( 7 );
				mission.state = base + 4;
			} else {
				SendMarchBatch( true );
			}
			return;
		case 4:
			// Three gates: the march orders are done, the flanks are in position, and a parent, if
			// there is one, is ready to strike too.
			if ( !IsBusy() && AreSubPartiesInPosition() && ( parent == nullptr || parent->IsReadyToStrike() ) ) {
				OfferGearOnAttack();
				AttackTarget( type == KIND_TYPE_ASSAULT && plan[0] == 9 ? 20.0f : 40.0f, false, WP_MODE_REPLACE );
				mission.state = base + 5;
			}
			return;
		default: {
			if ( IsBusy() || AnySubPartyBusy() ) {
				return;
			}
			// Survivors of the flanks are taken back only after their queues have run down too,
			// and before the roles are rewritten below.
			AbsorbSubParties();
			if ( type == KIND_TYPE_ASSAULT && g_GameSetup.matchType == CATAPULT_GAME_TYPE ) {
				Unit		   *lead = GetLeader();
				ComputerPlace  *place = lead != nullptr ? FindNearestCatapultPlace( owner->GetRegionMap(), PositionOf( *lead ) ) : nullptr;
				const Building *b = place != nullptr && g_BuildingManager.IsInitialised() ? g_BuildingManager.Resolve( ObjectHandle( place->building ) ) : nullptr;
				// The null test on the target matters: a building without a node would otherwise
				// match a missing target region.
				if ( b != nullptr && owner->GetRegionMap().GetBuildingNode( b ) == mission.targetRegion && mission.targetRegion != nullptr ) {
					mission.stagingRegion = mission.targetRegion;
					mission.purpose = 10;
					// The party becomes a holding party in place, with each request's role set to
					// match. State -1 starts the new behaviour at its first state. The target
					// region is kept, and since RunHoldSite sets one only when it is null, its
					// attack is still aimed here.
					mission.kind = KIND_HOLD;
					mission.state = -1;
					const int32_t role = GetWarPartyKindRecord( KIND_HOLD ).kindType;
					for ( WarPartyUnitRequest &r : requests ) {
						r.role = role;
					}
					return;
				}
			}
			mission.targetRegion = nullptr;
			mission.state = base;
			return;
		}
	}
}

/*
================
WarParty::RunFlankMarch

Kind type 8 (states 18 to 21). A flank party without a staging region routes straight to the target point.
================
*/
void WarParty::RunFlankMarch() {
	ApplyEngagement( KIND_TYPE_FLANK_MARCH );
	switch ( mission.state ) {
		case 18: {
			Unit	*lead = GetLeader();
			Q_Vector target;
			if ( lead == nullptr || !GetTargetPoint( target ) ) {
				return;
			}
			ClearRoute();
			const Q_Vector from = PositionOf( *lead );
			// A positioned staging region serves as the via point that leads the route round to
			// the target.
			const bool	   planned = mission.stagingRegion != nullptr && mission.stagingRegion->hasPosition ? PlanFlankRoute( from, mission.stagingRegion->position, target, lead->pathRequest ) : PlanRoute( from, target, lead->pathRequest );
			if ( planned ) {
				mission.state = 19;
			}
			return;
		}
		case 19:
			if ( IsBusy() ) {
				return;
			}
			if ( route.empty() ) {
				DetachFlankParties( 8 );
				DetachFlankParties( 7 );
				mission.state = 20;
			} else {
				SendMarchBatch( true );
			}
			return;
		case 20:
			// A party without a parent has nobody to wait for and attacks on reaching this state.
			if ( parent != nullptr && !parent->IsReadyToStrike() ) {
				return;
			}
			OfferGearOnAttack();
			AttackTarget( 40.0f, false, WP_MODE_REPLACE );
			mission.state = 21;
			return;
		default:
			// Only a parentless party disbands itself. A flank stays as it is until its parent,
			// seeing it no longer busy, calls AbsorbSubParties.
			if ( !IsBusy() && !AnySubPartyBusy() && parent == nullptr ) {
				Disband();
			}
			return;
	}
}

/*
================
WarParty::RunFlankStrike

Kind type 7 (states 22 to 24).
================
*/
void WarParty::RunFlankStrike() {
	ApplyEngagement( KIND_TYPE_FLANK_STRIKE );
	switch ( mission.state ) {
		case 22:
			// No march and no wait: the strike orders its attack in its first state, after
			// splitting off any flanks of its own.
			DetachFlankParties( 8 );
			DetachFlankParties( 7 );
			OfferGearOnAttack();
			AttackTarget( 40.0f, false, WP_MODE_REPLACE );
			mission.state = 23;
			return;
		case 23:
			if ( IsBusy() ) {
				// One living member whose current suborder type is 10 to 13 moves the party to
				// state 24, which IsInPosition reports to a waiting parent. The suborder is
				// checked for null before its type is read.
				for ( const WarPartyUnitRequest &r : requests ) {
					Unit	  *u = GetLivingUnit( r );
					UnitState *state = u != nullptr ? GetUnitState( u ) : nullptr;
					if ( state != nullptr && state->GetCurrentSuborder() != nullptr ) {
						const int32_t t = state->GetCurrentSuborderType();
						if ( t >= 10 && t <= 13 ) {
							mission.state = 24;
							return;
						}
					}
				}
				return;
			}
			if ( !AnySubPartyBusy() && parent == nullptr ) {
				Disband();
			}
			return;
		default:
			if ( !IsBusy() && !AnySubPartyBusy() && parent == nullptr ) {
				Disband();
			}
			return;
	}
}

/*
================
WarParty::RunHoldSite

Kind type 13 (states 12 to 17): to the site of plan word 4 (-1: the main base), clear it and hand the members
over. A site that no longer resolves disbands the party.
================
*/
void WarParty::RunHoldSite() {
	Unit *lead = GetLeader();
	switch ( mission.state ) {
		case 12:
			if ( !IsBusy() && lead != nullptr ) {
				IssueWarPartyConverge( *this, PositionOf( *lead ), true, true, WP_MODE_REPLACE, false );
				mission.state = 13;
			}
			return;
		case 13:
			if ( !IsBusy() ) {
				OfferGearOnDeparture();
				mission.state = 14;
			}
			return;
		case 14: {
			if ( lead == nullptr || !AreAllIdle() || !CanAllMove() ) {
				return;
			}
			Q_Vector site = owner->GetBasePosition();
			// Plan word 4 is a resource cluster id; -1 keeps the base position set above.
			if ( plan[4] != -1 ) {
				const ResourceCluster *cluster = owner->GetRegionMap().FindResourceClusterById( plan[4] );
				if ( cluster == nullptr ) {
					Disband();
					return;
				}
				site = cluster->centre;
			}
			const Q_Vector from = PositionOf( *lead );
			if ( g_PathManager == nullptr || !g_PathManager->CanFindPath( from, site, lead->pathRequest ) ) {
				return;
			}
			ClearRoute();
			if ( PlanRoute( from, site, lead->pathRequest ) ) {
				// A target region that is already set stays, so the march goes to the site while
				// the attack in state 15 uses the earlier region.
				if ( mission.targetRegion == nullptr ) {
					mission.targetRegion = owner->GetRegionMap().GetNodeAtPosition( site );
				}
				mission.state = 15;
			}
			return;
		}
		case 15:
			if ( IsBusy() ) {
				return;
			}
			if ( !route.empty() ) {
				SendMarchBatch( false );
				return;
			}
			// Reached once the last batch has been walked. Unlike the assaults, this march has no
			// regroup between batches.
			OfferGearOnAttack();
			AttackTarget( 30.0f, false, WP_MODE_REPLACE );
			mission.state = 16;
			return;
		case 16:
			if ( !IsBusy() ) {
				mission.state = 17;
			}
			return;
		default: {
			// Registers the cluster as an expansion site unless it is one already, so a second
			// party sent to the same site adds no duplicate.
			if ( plan[4] != -1 && owner->FindExpansionSite( plan[4] ) == nullptr ) {
				const ResourceCluster *cluster = owner->GetRegionMap().FindResourceClusterById( plan[4] );
				if ( cluster != nullptr ) {
					ExpansionSite e;
					e.position = cluster->centre;
					e.clusterId = cluster->id;
					e.region = cluster->node;
					owner->AddExpansionSite( e );
				}
			}
			// Live members get the plan's site id as their AI task, or -1 for the main base. This
			// has to come before Disband, while the request list can still be relied on to name
			// them.
			for ( const WarPartyUnitRequest &r : requests ) {
				Unit *u = GetLiveUnit( r );
				if ( u != nullptr ) {
					u->SetAITaskId( plan[4] );
				}
			}
			Disband();
			return;
		}
	}
}

// ---- scouting ----

void WarParty::CollectScoutPoints( std::vector<WarPartyScoutPoint> &list ) const {
	list.clear();
	if ( owner == nullptr ) {
		return;
	}
	RegionMap &map = owner->GetRegionMap();
	for ( const ResourceCluster &c : map.GetResourceClusters() ) {
		// Leaves out the cluster at the base and those already held as expansion sites, matched by
		// cluster id or by region node, as there is nothing to scout there.
		if ( ( c.node != nullptr && c.node == owner->GetBaseRegionRecord() ) || owner->FindExpansionSite( c.id ) != nullptr ||
			 ( c.node != nullptr && owner->IsExpansionSite( c.node ) ) ) {
			continue;
		}
		WarPartyScoutPoint p;
		p.position = c.centre;
		list.push_back( p );
	}
	std::vector<uint32_t> buildings, objects;
	for ( const ComputerPlace &place : map.GetPlaces() ) {
		// Places can share a building or an object. Each handle is accepted once, or the same spot
		// would take several shares of the scouts. A place with both handles is told apart by its
		// building.
		if ( place.building != ComputerPlace::NO_HANDLE ) {
			if ( std::find( buildings.begin(), buildings.end(), place.building ) != buildings.end() ) {
				continue;
			}
			buildings.push_back( place.building );
		} else if ( place.object != ComputerPlace::NO_HANDLE ) {
			if ( std::find( objects.begin(), objects.end(), place.object ) != objects.end() ) {
				continue;
			}
			objects.push_back( place.object );
		}
		WarPartyScoutPoint p;
		p.position = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
		PlacePoint( place, p.position );
		list.push_back( p );
	}
}

// Gives each point a random key and sorts by it, highest first; the stable sort keeps equal keys
// in list order. One number is drawn from g_AIRandom per point, so changing the list's length
// shifts what later users of that generator receive.
void WarParty::ShuffleScoutPoints( std::vector<WarPartyScoutPoint> &list ) {
	for ( WarPartyScoutPoint &p : list ) {
		p.key = g_AIRandom.GetFloatInRange( 0.0f, 1.0f );
	}
	std::stable_sort( list.begin(), list.end(), []( const WarPartyScoutPoint &a, const WarPartyScoutPoint &b ) { return a.key > b.key; } );
}

// Splits the larger count over the smaller, with the remainder on the last slot: 7 points and 3
// members give 2, 2, 3, and so do 3 points and 7 members. The shares add up to the larger count,
// which keeps the running indices in RunScout within bounds. Either count at zero gives an empty
// list.
void WarParty::SplitScoutShares( uint32_t points, uint32_t members, std::vector<uint32_t> &shares ) {
	shares.clear();
	if ( points == 0 || members == 0 ) {
		return;
	}
	const uint32_t slots = std::min( points, members );
	const uint32_t many = std::max( points, members );
	shares.assign( slots, many / slots );
	shares.back() += many % slots;
}

/*
================
WarParty::RunScout

Kind type 11 (states 29 to 32): the members spread over the sites and places of power, then the party disbands.
================
*/
void WarParty::RunScout() {
	Unit *lead = GetLeader();
	switch ( mission.state ) {
		case 29:
			if ( lead != nullptr && IsReadyToMoveOn() ) {
				IssueWarPartyConverge( *this, PositionOf( *lead ), true, true, WP_MODE_REPLACE, false );
				mission.state = 30;
			}
			return;
		case 30:
			if ( !IsBusy() ) {
				OfferGearOnDeparture();
				mission.state = 31;
			}
			return;
		case 31: {
			if ( !AreAllIdle() || !CanAllMove() ) {
				return;
			}
			std::vector<WarPartyScoutPoint> points;
			CollectScoutPoints( points );
			if ( points.empty() ) {
				Disband();
				return;
			}
			ShuffleScoutPoints( points );
			std::vector<Unit *> members;
			for ( const WarPartyUnitRequest &r : requests ) {
				Unit *u = GetLiveUnit( r );
				if ( u != nullptr ) {
					members.push_back( u );
				}
			}
			if ( members.empty() ) {
				return;
			}
			std::vector<uint32_t> shares;
			SplitScoutShares( static_cast<uint32_t>( points.size() ), static_cast<uint32_t>( members.size() ), shares );
			// More members than points: shares count members per point. With 2 points and 5
			// members the first two go to one point and the last three to the other.
			if ( points.size() < members.size() ) {
				size_t m = 0;
				for ( size_t p = 0; p < points.size(); p++ ) {
					if ( shares[p] == 1 ) {
						IssueUnitMove( *members[m++], points[p].position, 1 );
						continue;
					}
					// g_GroupMove is shared, so units left from an earlier group must be cleared
					// or they would be sent along.
					g_GroupMove.ClearUnits();
					for ( uint32_t k = 0; k < shares[p]; k++ ) {
						g_GroupMove.AddUnit( members[m++]->GetHandleWord() );
					}
					g_GroupMove.IssueMove( points[p].position, false, true, false, false );
				}
			} else {
				// At least as many points as members: shares count points per member. With 7
				// points and 3 members the last one visits three. Each member's first move passes
				// mode 1, the following ones mode 0.
				size_t p = 0;
				for ( size_t m = 0; m < members.size(); m++ ) {
					const uint32_t share = points.size() == members.size() ? 1u : shares[m];
					for ( uint32_t k = 0; k < share; k++ ) {
						IssueUnitMove( *members[m], points[p++].position, k == 0 ? 1 : 0 );
					}
				}
			}
			mission.state = 32;
			return;
		}
		default:
			// The moves went to the units and not into the party's queue, so idleness of the
			// members is what shows that the scouting is over.
			if ( AreAllIdle() ) {
				Disband();
			}
			return;
	}
}

// ---- places ----

bool WarParty::PlanRouteToPlace( const ComputerPlace &place ) {
	Unit	*lead = GetLeader();
	Q_Vector q;
	if ( lead == nullptr || !PlacePoint( place, q ) ) {
		return false;
	}
	// A place's point may lie where units cannot stand, for instance inside its building, so a
	// clear position near it takes its place. Finding none fails the plan.
	if ( g_PathManager == nullptr || !g_PathManager->IsPositionWalkable( q, GetDefaultPathRequest().passMask ) ) {
		Q_Vector clear;
		if ( !FindClearPositionWithFilter( q, 0.01f, clear, 35.0f, 0, -1, 0, false, false, nullptr ) ) {
			return false;
		}
		q = clear;
	}
	// Stored before the path test, so it changes even when this returns false. A capture party in
	// state 35 then passes the new region to its next ChooseTargetSite call.
	mission.stagingRegion = owner->GetRegionMap().GetNodeAtPosition( q );
	const Q_Vector from = PositionOf( *lead );
	if ( g_PathManager == nullptr || !g_PathManager->CanFindPath( from, q, lead->pathRequest ) ) {
		return false;
	}
	ClearRoute();
	return PlanRoute( from, q, lead->pathRequest );
}

void WarParty::PullStraysToPlace( const ComputerPlace &place ) {
	Q_Vector p;
	if ( !PlacePoint( place, p ) ) {
		return;
	}
	const float r = PlaceRadius( place );
	for ( const WarPartyUnitRequest &req : requests ) {
		Unit *u = GetLiveUnit( req );
		// Compares squares to avoid a root. At radius 0 each member not exactly on the point is
		// ordered back.
		if ( u != nullptr && Distance2DSquared( PositionOf( *u ), p ) > r * r ) {
			IssueUnitMove( *u, p, 1 );
		}
	}
}

/*
================
WarParty::RunCapturePlaces

Kind type 16 (states 33 to 37): from place to place, merging the other capture parties at each start. Without a
staging region at the place the party goes back to choosing.
================
*/
void WarParty::RunCapturePlaces() {
	Unit *lead = GetLeader();
	switch ( mission.state ) {
		case 33:
			if ( lead == nullptr || !IsReadyToMoveOn() ) {
				return;
			}
			// A party that has not yet headed for a place has no staging region and takes in
			// nobody on its first round; the other party must have one as well.
			if ( mission.stagingRegion != nullptr ) {
				// Loops over a copy, so the iteration stays valid should absorbing a party alter
				// the manager's active list.
				const std::vector<WarParty *> active = owner->GetWarParties().GetActiveList();
				for ( WarParty *other : active ) {
					if ( other != this && other->IsLaunched() && !other->IsDisbanded() && other->GetKindType() == KIND_TYPE_CAPTURE &&
						 other->GetMission().stagingRegion != nullptr ) {
						AbsorbWarParty( *other );
					}
				}
			}
			IssueWarPartyConverge( *this, PositionOf( *lead ), true, true, WP_MODE_REPLACE, false );
			mission.state = 34;
			return;
		case 34:
			if ( !IsBusy() ) {
				OfferGearOnDeparture();
				mission.state = 35;
			}
			return;
		case 35: {
			if ( !AreAllIdle() || !CanAllMove() ) {
				return;
			}
			WarPartyManager &manager = owner->GetWarParties();
			// Two passes: the second, with the flag set, is made only when the first finds no
			// place. If both fail, the party stays in this state and asks again.
			ComputerPlace	*place = manager.ChooseTargetSite( false, mission.stagingRegion );
			if ( place == nullptr ) {
				place = manager.ChooseTargetSite( true, mission.stagingRegion );
			}
			if ( place != nullptr && PlanRouteToPlace( *place ) ) {
				mission.state = 36;
			}
			return;
		}
		case 36:
			if ( IsBusy() ) {
				return;
			}
			if ( route.empty() ) {
				mission.state = 37;
			} else {
				SendMarchBatch( true );
			}
			return;
		default: {
			if ( mission.stagingRegion == nullptr || !mission.stagingRegion->hasPosition ) {
				mission.state = 35;
				return;
			}
			ComputerPlace *place = owner->GetRegionMap().FindNearestPlace( mission.stagingRegion->position );
			if ( place == nullptr ) {
				return;
			}
			const int32_t slot = GetPlayerSlot();
			// Owner -1 is ruled out first, so it never reaches AreAllies. A place held by the
			// player or an ally counts as taken.
			if ( place->owner != -1 && ( place->owner == slot || g_PlayerManager.AreAllies( place->owner, slot ) ) ) {
				uint32_t hold = 0;
				if ( g_GameSetup.matchType == CAPTURE_GAME_TYPE && g_GameConstants != nullptr && g_GameConstants->field77 > 0 ) {
					// Turns the value into the game clock's unit: 90 becomes 90000. It is compared
					// with the game time itself, not with the time since arrival, so it delays
					// early captures only; with hold at 0 the party moves on at once.
					hold = static_cast<uint32_t>( g_GameConstants->field77 ) * 1000u;
				}
				if ( g_GameClock.GetGameTime() >= hold ) {
					mission.state = 33;
				}
				return;
			}
			// While the place is not yet held, idle members outside its radius are sent back to
			// its point. Waiting for idleness avoids giving the move again at each think.
			if ( AreAllIdle() && CanAllMove() ) {
				PullStraysToPlace( *place );
			}
			return;
		}
	}
}

/*
================
WarParty::RunGuardPlace

Kind type 17 (states 38 to 42): to a place the player or an ally holds, and stay on it.
================
*/
void WarParty::RunGuardPlace() {
	Unit *lead = GetLeader();
	switch ( mission.state ) {
		case 38:
			if ( lead != nullptr && IsReadyToMoveOn() ) {
				IssueWarPartyConverge( *this, PositionOf( *lead ), true, true, WP_MODE_REPLACE, false );
				mission.state = 39;
			}
			return;
		case 39:
			if ( !IsBusy() ) {
				OfferGearOnDeparture();
				mission.state = 40;
			}
			return;
		case 40: {
			if ( !AreAllIdle() || !CanAllMove() ) {
				return;
			}
			// With no allied place to guard the party disbands, whereas a failed route keeps it
			// here to try again.
			ComputerPlace *place = owner->GetWarParties().ChooseAlliedSite();
			if ( place == nullptr ) {
				Disband();
				return;
			}
			if ( PlanRouteToPlace( *place ) ) {
				mission.state = 41;
			}
			return;
		}
		case 41:
			if ( IsBusy() ) {
				return;
			}
			if ( route.empty() ) {
				mission.state = 42;
			} else {
				SendMarchBatch( true );
			}
			return;
		default: {
			if ( mission.stagingRegion == nullptr || !mission.stagingRegion->hasPosition ) {
				mission.state = 40;
				return;
			}
			ComputerPlace *place = owner->GetRegionMap().FindNearestPlace( mission.stagingRegion->position );
			// Strays are left alone during a fight, since the pull would order fighting members
			// away. No step leaves this state while the staging region has a position, so guarding
			// goes on until the party is ended or given other work from outside.
			if ( place == nullptr || IsEngaged() ) {
				return;
			}
			PullStraysToPlace( *place );
			return;
		}
	}
}
