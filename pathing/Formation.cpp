/*
 * Moves groups of units as formations: each Formation keeps unit handles only and looks the units
 * up again through g_GroupMoveServices whenever it needs their state. The centroid is computed
 * first, because extents, group offset, member offsets and strays are all measured from it.
 * AssignSlots turns the stored offsets into destinations around a target and leaves the result in
 * file-level scratch lists that AcceptedSlot reads. FormationPool owns the formations and names
 * them by handles made of a generation and an id, so a handle from an earlier use no longer
 * resolves.
 */
#include "pathing/Formation.h"

#include "app/StateHash.h"
#include "base/Q_Math.h"
#include "pathing/GroupMove.h"
#include "pathing/ObstacleArea.h"
#include "pathing/ObstacleAreaManager.h"
#include "pathing/ObstacleSearcher.h"
#include "pathing/PathManager.h"
#include "pathing/PlacementQueries.h"
#include "pathing/StaticObstacleManager.h"

// Starts with null function pointers. Until getUnit is filled, GetGroupUnit fails for every
// handle, and formations treat their members as gone.
GroupMoveServices g_GroupMoveServices = {};

// Update drops members whose step speed is below this.
static constexpr float	  MIN_STEP_SPEED = 0.8f;
// Squared distances, compared without a square root: a stray is more than 8 units from the
// centroid, and a group offset longer than 16 units is discarded.
static constexpr float	  STRAY_DISTANCE_SQUARED = 64.0f;
static constexpr float	  GROUP_OFFSET_LIMIT_SQUARED = 256.0f;
static constexpr float	  SLOT_SEARCH_RADIUS = 35.0f;
static constexpr uint32_t SLOT_QUERY_FLAGS = 47;
// Exclusive limit: PointsConnect accepts 0 to 7 hops.
static constexpr int32_t  MAX_TOP_HOPS = 8;
static constexpr int32_t  ORDER_FORMATION_MOVE = 29;
static constexpr int32_t  SUBORDER_PATH_MOVE = 24;

// Slot assignment scratch: shared, so assignment is not re-entrant.
static SlotList			s_Candidates;
// Keeps its contents after AssignSlots returns, since AcceptedSlot looks results up here; the next
// AssignSlots, of whichever formation, clears it.
static SlotList			s_Accepted;
static SlotList			s_Rejected;
static Q_Vector			s_SlotTarget;
static const Formation *s_SlotFormation = nullptr;
static GroupUnit		s_SlotUnit;

/*
================
GetGroupUnit
================
*/
bool GetGroupUnit( uint32_t handle, GroupUnit &out ) {
	// Starting from defaults keeps fields of a previously looked-up unit from showing through. The
	// pointer fields may be null and lead to the unit's own state, so callers test each one before
	// reading or writing through it.
	out = GroupUnit();
	return g_GroupMoveServices.getUnit != nullptr && g_GroupMoveServices.getUnit( handle, out );
}

// A unit without a path request counts as unable to reach anything, so AssignSlots never gives it
// a slot.
static bool Reachable( const GroupUnit &u, const Q_Vector &goal ) {
	return g_PathManager != nullptr && u.request != nullptr && g_PathManager->IsReachable( u.position, goal, *u.request );
}

// The fallback mask lets surface height and obstacle queries run for a unit without a request,
// even though Reachable turns that unit down.
static uint32_t PassMask( const GroupUnit &u ) {
	return u.request != nullptr ? u.request->passMask : 9u;
}

/*
===============================================================================

	SlotList

===============================================================================
*/

bool SlotList::PopFront( SlotEntry &out ) {
	// An empty list leaves out untouched. Otherwise the remaining entries shift down one place,
	// which keeps their sorted order.
	if ( count == 0 ) {
		return false;
	}
	out = entries[0];
	for ( uint32_t i = 1; i < count; i++ ) {
		entries[i - 1] = entries[i];
	}
	count--;
	return true;
}

bool SlotList::FindByHandle( uint32_t h, SlotEntry &out ) const {
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( entries[i].handle == h ) {
			out = entries[i];
			return true;
		}
	}
	return false;
}

// Equal keys go behind those already present, so ties keep insertion order: adding 4 to keys 1, 4,
// 4, 9 in ascending order puts it at index 3. A full list drops the new entry, even one that would
// sort first.
void SlotList::InsertSorted( const SlotEntry &entry, bool ascending ) {
	if ( count >= CAPACITY ) {
		return;
	}
	uint32_t at = 0;
	while ( at < count && !( ascending ? entries[at].key > entry.key : entries[at].key < entry.key ) ) {
		at++;
	}
	for ( uint32_t i = count; i > at; i-- ) {
		entries[i] = entries[i - 1];
	}
	entries[at] = entry;
	count++;
}

void SlotList::Append( const SlotEntry &entry ) {
	if ( count < CAPACITY ) {
		entries[count++] = entry;
	}
}

/*
===============================================================================

	Formation

===============================================================================
*/

Formation::Formation()
	: id( 0 ), handle( 0 ), group( nullptr ), speed( 0.0f ), width( 0.0f ), depth( 0.0f ), inUse( false ),
	  moveFlags{ false, false, false }, poolPrev( nullptr ), poolNext( nullptr ), memberCount( 0 ) {}

// Closes the gap and keeps member order. i must be below memberCount: the count is unsigned and
// would wrap if decremented from zero.
void Formation::RemoveAt( uint32_t i ) {
	for ( uint32_t k = i + 1; k < memberCount; k++ ) {
		members[k - 1] = members[k];
	}
	memberCount--;
}

// Searches this formation's list only; the unit's own formation link is not consulted.
bool Formation::HasMember( uint32_t h ) const {
	for ( uint32_t i = 0; i < memberCount; i++ ) {
		if ( members[i] == h ) {
			return true;
		}
	}
	return false;
}

/*
================
Formation::Create
================
*/
void Formation::Create( const uint32_t *handles, uint32_t count, MoveGroup *newGroup ) {
	// The formation needs its pool handle before this runs, because AddMember copies it into the
	// units. Only the first handle passed is marked leader. As AddMember inserts at the head,
	// handles A, B, C end up stored as C, B, A.
	for ( uint32_t i = 0; i < count; i++ ) {
		GroupUnit u;
		if ( !GetGroupUnit( handles[i], u ) ) {
			continue;
		}
		if ( u.leader != nullptr ) {
			*u.leader = i == 0 ? 1 : 0;
		}
		AddMember( handles[i] );
	}
	// The centroid must come first: the group offset, the extents and the member offsets are all
	// differences from it.
	UpdateCentroid();
	UpdateGroupOffset( newGroup );
	UpdateExtents();
	UpdateSpeed();
	StoreMemberOffsets();
	memberHeading.SetIdentity();
}

/*
================
Formation::AddMember

At the head of the members; the unit's formation handle is this one's.
================
*/
void Formation::AddMember( uint32_t h ) {
	// When the formation is full the unit is not listed and its formation link stays as it was.
	// Handles already listed are not filtered out here; HasMember answers that question.
	if ( memberCount >= MAX_MEMBERS ) {
		return;
	}
	for ( uint32_t i = memberCount; i > 0; i-- ) {
		members[i] = members[i - 1];
	}
	members[0] = h;
	memberCount++;
	GroupUnit u;
	if ( GetGroupUnit( h, u ) && u.formationHandle != nullptr ) {
		*u.formationHandle = handle;
	}
}

/*
================
Formation::RemoveMember
================
*/
void Formation::RemoveMember( uint32_t h ) {
	for ( uint32_t i = 0; i < memberCount; i++ ) {
		if ( members[i] == h ) {
			RemoveAt( i );
			break;
		}
	}
	// The offset is cleared with the link, so a unit that has left carries no place from this
	// formation.
	GroupUnit u;
	if ( GetGroupUnit( h, u ) ) {
		if ( u.formationHandle != nullptr ) {
			*u.formationHandle = 0;
		}
		if ( u.formationOffset != nullptr ) {
			u.formationOffset->Set( 0.0f, 0.0f, 0.0f );
		}
	}
}

/*
================
Formation::SetHandle
================
*/
void Formation::SetHandle( uint32_t newHandle ) {
	// The listed units hold a copy of the handle, and Update drops members whose copy differs, so
	// both sides have to change together.
	handle = newHandle;
	for ( uint32_t i = 0; i < memberCount; i++ ) {
		GroupUnit u;
		if ( GetGroupUnit( members[i], u ) && u.formationHandle != nullptr ) {
			*u.formationHandle = handle;
		}
	}
}

/*
================
Formation::LoadState
================
*/
void Formation::LoadState( const Formation &saved, const uint32_t *handles, uint32_t count ) {
	// Takes over the movement state and the member list, but not id, handle, group or the in-use
	// flag, which stay those of this formation. The units' own links are not written here;
	// SetHandle writes them for every listed member. Handles beyond MAX_MEMBERS are cut off.
	centroid = saved.centroid;
	groupOffset = saved.groupOffset;
	planStart = saved.planStart;
	heading = saved.heading;
	planHeading = saved.planHeading;
	memberHeading = saved.memberHeading;
	speed = saved.speed;
	width = saved.width;
	depth = saved.depth;
	memberCount = count < MAX_MEMBERS ? count : MAX_MEMBERS;
	for ( uint32_t i = 0; i < memberCount; i++ ) {
		members[i] = handles[i];
	}
}

/*
================
Formation::Release
================
*/
void Formation::Release() {
	// The links are cleared while the member list still exists, since the list is the only way to
	// find the units. The handle and the in-use flag stay, so the formation remains allocated
	// until the pool frees it; headings and planStart are reset by FormationPool::Use.
	for ( uint32_t i = 0; i < memberCount; i++ ) {
		GroupUnit u;
		if ( GetGroupUnit( members[i], u ) && u.formationHandle != nullptr ) {
			*u.formationHandle = 0;
		}
	}
	speed = width = depth = 0.0f;
	centroid.Set( 0.0f, 0.0f, 0.0f );
	groupOffset.Set( 0.0f, 0.0f, 0.0f );
	memberCount = 0;
	group = nullptr;
}

/*
================
Formation::UpdateCentroid
================
*/
void Formation::UpdateCentroid() {
	// Averages only members that resolve: units at (0, 0) and (4, 2) plus one that is gone give
	// (2, 1). With none left the centroid is the origin, which avoids dividing by zero.
	Q_Vector sum( 0.0f, 0.0f, 0.0f );
	uint32_t n = 0;
	for ( uint32_t i = 0; i < memberCount; i++ ) {
		GroupUnit u;
		if ( GetGroupUnit( members[i], u ) ) {
			sum += u.position;
			n++;
		}
	}
	if ( n == 0 ) {
		centroid.Set( 0.0f, 0.0f, 0.0f );
		return;
	}
	const float inv = 1.0f / static_cast<float>( n );
	centroid.Set( sum.x * inv, sum.y * inv, sum.z * inv );
}

/*
================
Formation::UpdateExtents
================
*/
void Formation::UpdateExtents() {
	// The bounds start just around the centroid, so width and depth are at least 0.02 even for a
	// single unit. Members at x offsets -3, 1 and 2 give a width of 5. The centroid must be up to
	// date.
	float minX = -0.01f;
	float maxX = 0.01f;
	float minY = -0.01f;
	float maxY = 0.01f;
	for ( uint32_t i = 0; i < memberCount; i++ ) {
		GroupUnit u;
		if ( !GetGroupUnit( members[i], u ) ) {
			continue;
		}
		const float dx = u.position.x - centroid.x;
		const float dy = u.position.y - centroid.y;
		minX = dx < minX ? dx : minX;
		maxX = dx > maxX ? dx : maxX;
		minY = dy < minY ? dy : minY;
		maxY = dy > maxY ? dy : maxY;
	}
	width = maxX - minX;
	depth = maxY - minY;
}

/*
================
Formation::UpdateGroupOffset
================
*/
void Formation::UpdateGroupOffset( MoveGroup *newGroup ) {
	group = newGroup;
	// Without a group the offset is measured from the origin.
	const Q_Vector centre = newGroup != nullptr ? newGroup->centre : Q_Vector( 0.0f, 0.0f, 0.0f );
	groupOffset = Q_Vector( centroid.x - centre.x, centroid.y - centre.y, 0.0f, 1.0f );
	// A formation too far from the group's centre aims at the target itself instead of keeping its
	// distance: an offset of (10, 10) has squared length 200 and is kept, (12, 12) has 288 and
	// becomes zero.
	if ( groupOffset.LengthSquared() > GROUP_OFFSET_LIMIT_SQUARED ) {
		groupOffset.Set( 0.0f, 0.0f, 0.0f );
	}
}

// A member's share of the common speed: the run speed when ordered to run; a walk speed only while none counted.
static void AddSpeed( const GroupUnit &u, float &speed ) {
	const bool	run = u.runOrdered;
	const float s = run ? u.runSpeed : u.walkSpeed;
	if ( !run && speed != Q_FLOAT_MAX ) {
		return;
	}
	if ( s < speed ) {
		speed = s;
	}
}

/*
================
Formation::UpdateSpeed
================
*/
void Formation::UpdateSpeed() {
	// Q_FLOAT_MAX means that no speed has been counted yet; AddSpeed tests for exactly this value,
	// and it remains when no member resolves.
	speed = Q_FLOAT_MAX;
	for ( uint32_t i = 0; i < memberCount; i++ ) {
		GroupUnit u;
		if ( GetGroupUnit( members[i], u ) ) {
			AddSpeed( u, speed );
		}
	}
}

/*
================
Formation::StoreMemberOffsets
================
*/
void Formation::StoreMemberOffsets() {
	// Offsets are taken along the world axes as the units stand now, without any rotation.
	// GetSlotPosition turns them by heading later, so heading is a turn relative to this
	// arrangement.
	for ( uint32_t i = 0; i < memberCount; i++ ) {
		GroupUnit u;
		if ( GetGroupUnit( members[i], u ) && u.formationOffset != nullptr ) {
			*u.formationOffset = Q_Vector( u.position.x - centroid.x, u.position.y - centroid.y, 0.0f );
		}
	}
}

/*
================
Formation::Update
================
*/
void Formation::Update() {
	// Drops members that no longer take part, then recomputes speed and centroid from the rest.
	// Extents, group offset and member offsets are not refreshed here.
	speed = Q_FLOAT_MAX;
	// the kept members are the ones the centroid counts: their positions are summed in the same pass, in
	// member order, as UpdateCentroid sums them
	Q_Vector sum( 0.0f, 0.0f, 0.0f );
	uint32_t kept = 0;
	for ( uint32_t i = 0; i < memberCount; ) {
		GroupUnit  u;
		const bool resolved = GetGroupUnit( members[i], u );
		// A member stays only if it resolves, is fit, still links to this formation, is fast
		// enough, has a formation order or the path-move suborder, and is moving or has the
		// formation-move order. Failing one of these is enough to be dropped.
		if ( resolved && !u.deadOrIncapacitated && u.formationHandle != nullptr && *u.formationHandle == handle &&
			 u.stepSpeed >= MIN_STEP_SPEED && ( u.hasFormationOrder || u.suborderType == SUBORDER_PATH_MOVE ) &&
			 ( u.moving || u.orderType == ORDER_FORMATION_MOVE ) ) {
			AddSpeed( u, speed );
			sum += u.position;
			kept++;
			i++;
			continue;
		}
		// The link is cleared only if it still names this formation; a unit that has since joined
		// another one must keep its new link.
		if ( resolved && u.formationHandle != nullptr && *u.formationHandle == handle ) {
			*u.formationHandle = 0;
		}
		// i is not advanced, because the next member has just moved into this position.
		RemoveAt( i );
	}
	// The member list is already empty here. Release resets the remaining values, but returning
	// the formation to the pool is left to the caller.
	if ( kept == 0 ) {
		centroid.Set( 0.0f, 0.0f, 0.0f );
		Release();
		return;
	}
	const float inv = 1.0f / static_cast<float>( kept );
	centroid.Set( sum.x * inv, sum.y * inv, sum.z * inv );
}

/*
================
Formation::CollectStrays
================
*/
bool Formation::CollectStrays( uint32_t *out, uint32_t &count ) const {
	// Strays are put in front of whatever out already holds, and count is both input and output.
	// The caller must initialise count and leave room for every member on top of it. The result is
	// true whenever the list is not empty, including entries from before the call.
	for ( uint32_t i = 0; i < memberCount; i++ ) {
		GroupUnit u;
		if ( !GetGroupUnit( members[i], u ) || u.deadOrIncapacitated || u.formationHandle == nullptr ||
			 *u.formationHandle != handle ) {
			continue;
		}
		if ( u.position.DistanceSquared2D( centroid ) > STRAY_DISTANCE_SQUARED ) {
			for ( uint32_t k = count; k > 0; k-- ) {
				out[k] = out[k - 1];
			}
			out[0] = members[i];
			count++;
		}
	}
	return count > 0;
}

/*
================
Formation::GetSlotPosition
================
*/
Q_Vector Formation::GetSlotPosition( const GroupUnit &unit, const Q_Vector &target ) const {
	// Both the member's offset and the formation's offset from the group centre turn with heading.
	// With an identity heading, target (100, 50), member offset (2, 0) and group offset (0, 3)
	// give the slot (102, 53).
	Q_Vector offset = unit.formationOffset != nullptr ? *unit.formationOffset : Q_Vector( 0.0f, 0.0f, 0.0f );
	Q_Vector shift = groupOffset;
	heading.RotateVector( offset );
	heading.RotateVector( shift );
	Q_Vector slot( target.x + offset.x + shift.x, target.y + offset.y + shift.y, target.z + offset.z + shift.z );
	// The summed height is only a starting value; the slot ends up on the surface that the unit's
	// mask selects there.
	slot.z = GetSurfaceHeight( slot, PassMask( unit ) );
	return slot;
}

// The obstacle under the top point and the inner point of its area's exit nearest to it; false when none.
static bool FindExitInnerPoint( const Q_Vector &top, uint32_t passMask, Q_Vector &inner, StaticObstacle *&obstacle ) {
	obstacle = g_StaticObstacleManager.FindObstacleAt( top, passMask );
	if ( obstacle == nullptr ) {
		return false;
	}
	// The first area in use that belongs to the obstacle decides the exit. An obstacle without an
	// area, or an area without a usable exit, makes the search fail.
	const ObstacleArea *area = nullptr;
	for ( const ObstacleArea *a : g_ObstacleAreaManager.GetUsed() ) {
		if ( a->obstacle == obstacle ) {
			area = a;
			break;
		}
	}
	const ObstacleExit *exit =
		area != nullptr ? area->GetExit( g_ObstacleAreaManager.FindNearestExit( *area, top, passMask ) ) : nullptr;
	if ( exit == nullptr ) {
		return false;
	}
	inner = exit->GetInnerPoint();
	return true;
}

// A straight walk joins the two points of these kinds (3 on a top, 4 on the ground).
static bool PointsConnect( const GroupUnit &unit, const Q_Vector &from, int32_t fromKind, const Q_Vector &slot, int32_t kind ) {
	if ( g_PathManager == nullptr ) {
		return false;
	}
	// Points of the same kind need only a direct path in that mode. For mixed kinds the walk is
	// split at the obstacle's exit: straight over the ground to the exit's inner point, then a
	// short hop count across the top.
	if ( kind == fromKind ) {
		return g_PathManager->HasDirectPath( from, slot, fromKind );
	}
	const Q_Vector &top = kind == 3 ? slot : from;
	const Q_Vector &ground = kind == 3 ? from : slot;
	Q_Vector		inner;
	StaticObstacle *obstacle = nullptr;
	if ( !FindExitInnerPoint( top, PassMask( unit ), inner, obstacle ) || !g_PathManager->HasDirectPath( ground, inner, 4 ) ) {
		return false;
	}
	ObstacleSearcher *searcher = g_PathManager->GetObstacleSearcher();
	if ( searcher == nullptr || unit.request == nullptr ) {
		return false;
	}
	// The count walks the top under the point; the searcher's own obstacle is put back afterwards.
	StaticObstacle *saved = searcher->GetObstacle();
	// The searcher is shared through the path manager, so its obstacle is swapped only around this
	// one count.
	searcher->SetObstacle( obstacle );
	const int32_t hops = searcher->CountHops( inner, top, *unit.request );
	searcher->SetObstacle( saved );
	return hops >= 0 && hops < MAX_TOP_HOPS;
}

/*
================
Formation::IsSlotConnected

The slot is reached by a straight walk from the target or from a slot accepted earlier.
================
*/
bool Formation::IsSlotConnected( const GroupUnit &unit, const Q_Vector &slot, int32_t kind ) const {
	// Relies on the target and the accepted list that AssignSlots sets up, so the answer has
	// meaning only during an assignment. Because accepted slots count as starting points, a far
	// slot can be linked through a chain of nearer ones.
	const int32_t c = GetDirectPathMode( s_SlotTarget, PassMask( unit ) );
	if ( PointsConnect( unit, s_SlotTarget, c, slot, kind ) ) {
		return true;
	}
	for ( uint32_t i = 0; i < s_Accepted.GetCount(); i++ ) {
		const Q_Vector &other = s_Accepted.Get( i ).slot;
		if ( PointsConnect( unit, other, GetDirectPathMode( other, PassMask( unit ) ), slot, kind ) ) {
			return true;
		}
	}
	return false;
}

// FindClearPosition is handed a bare function that receives only the point, so the formation and
// the unit come from the scratch variables. s_SlotUnit must hold the unit being placed before the
// search starts.
static bool ConnectedSlotFilter( const Q_Vector &p ) {
	return s_SlotFormation != nullptr &&
		   s_SlotFormation->IsSlotConnected( s_SlotUnit, p, GetDirectPathMode( p, PassMask( s_SlotUnit ) ) ) &&
		   Reachable( s_SlotUnit, p );
}

// Answers from the latest AssignSlots, whichever formation ran it. False means the unit got no
// slot.
bool Formation::AcceptedSlot( uint32_t h, SlotEntry &out ) {
	return s_Accepted.FindByHandle( h, out );
}

// The destination is reserved at once, before the next unit is examined, rather than after the
// whole assignment.
static void AcceptSlot( const SlotEntry &entry ) {
	s_Accepted.InsertSorted( entry, true );
	if ( g_GroupMoveServices.reserveDestination != nullptr ) {
		g_GroupMoveServices.reserveDestination( entry.handle, entry.slot );
	}
}

// The low 16 bits of the handle are the unit's slot number, passed to the position queries along
// with the unit's radius.
static int32_t SlotOf( const GroupUnit &u ) {
	return static_cast<int32_t>( u.handle & 0xFFFFu );
}

/*
================
Formation::AssignSlots
================
*/
void Formation::AssignSlots( const Q_Vector &target ) {
	// The filter and IsSlotConnected read these, so they are set before any slot is tested.
	s_SlotTarget = target;
	s_SlotFormation = this;
	s_Candidates.Clear();
	for ( uint32_t i = 0; i < memberCount; i++ ) {
		GroupUnit u;
		if ( !GetGroupUnit( members[i], u ) ) {
			continue;
		}
		SlotEntry e;
		e.slot = GetSlotPosition( u, target );
		e.handle = members[i];
		// Sorting by distance to the target handles the nearest slots first, so that outer slots
		// can connect through inner ones already accepted.
		e.key = target.DistanceSquared( e.slot );
		s_Candidates.InsertSorted( e, true );
	}
	s_Accepted.Clear();
	s_Rejected.Clear();
	SlotEntry e;
	while ( s_Candidates.PopFront( e ) ) {
		GroupUnit u;
		if ( !GetGroupUnit( e.handle, u ) ) {
			continue;
		}
		const uint32_t mask = PassMask( u );
		// First pass: a unit takes its exact formation slot when that is clear, reachable and
		// connected. The others wait until every exact slot has been decided, so a substitute
		// position is searched for only after those are reserved.
		if ( IsPositionClear( e.slot, u.radius, mask, SLOT_QUERY_FLAGS, SlotOf( u ), -1, true ) && Reachable( u, e.slot ) &&
			 IsSlotConnected( u, e.slot, GetDirectPathMode( e.slot, mask ) ) ) {
			AcceptSlot( e );
		} else {
			s_Rejected.Append( e );
		}
	}
	for ( uint32_t i = 0; i < s_Rejected.GetCount(); i++ ) {
		SlotEntry entry = s_Rejected.Get( i );
		if ( !GetGroupUnit( entry.handle, s_SlotUnit ) ) {
			continue;
		}
		const uint32_t mask = PassMask( s_SlotUnit );
		Q_Vector	   found;
		// First look for a clear position near the wanted slot that is also connected to the
		// target or to an accepted slot.
		bool		   ok = FindClearPosition( entry.slot, s_SlotUnit.radius, found, 0.0f, SLOT_SEARCH_RADIUS, false, mask,
											   SlotOf( s_SlotUnit ), -1, SLOT_QUERY_FLAGS, false, true, ConnectedSlotFilter, false );
		if ( !ok ) {
			// The second try gives up the connection but not reachability. That has to be tested
			// on the result, because the filter that tested it is no longer passed.
			ok = FindClearPosition( entry.slot, s_SlotUnit.radius, found, 0.0f, SLOT_SEARCH_RADIUS, false, mask,
									SlotOf( s_SlotUnit ), -1, SLOT_QUERY_FLAGS, false, true, nullptr, false ) &&
				 Reachable( s_SlotUnit, found );
		}
		if ( ok ) {
			// Only the position changes. The key still holds the original slot's distance, so the
			// accepted list stays ordered by the formation slots. A unit for which both searches
			// fail gets no entry.
			entry.slot = found;
			AcceptSlot( entry );
		}
	}
}

/*
================
Formation::AddToStateHash
================
*/
void Formation::AddToStateHash( StateHash &hash ) const {
	auto addVector = [&hash]( const Q_Vector &v ) {
		hash.AddFloat( v.x );
		hash.AddFloat( v.y );
		hash.AddFloat( v.z );
	};
	auto addQuaternion = [&hash]( const Q_Quaternion &q ) {
		hash.AddFloat( q.w );
		hash.AddFloat( q.x );
		hash.AddFloat( q.y );
		hash.AddFloat( q.z );
	};
	// The sequence of fields and the order of members both affect the hash, so reordering either
	// changes the result for the same formation. The group pointer and the move flags are not
	// included.
	hash.AddU32( id );
	hash.AddU32( handle );
	addVector( centroid );
	addVector( groupOffset );
	addVector( planStart );
	addQuaternion( heading );
	addQuaternion( planHeading );
	addQuaternion( memberHeading );
	hash.AddFloat( speed );
	hash.AddFloat( width );
	hash.AddFloat( depth );
	hash.AddU32( memberCount );
	for ( uint32_t i = 0; i < memberCount; i++ ) {
		hash.AddU32( members[i] );
	}
}

/*
===============================================================================

	FormationPool

===============================================================================
*/

static void UnlinkFormation( Formation *&head, Formation *f ) {
	// The head moves only when f is the first entry. The links are nulled at the end so that f can
	// be put on another list.
	if ( f->poolPrev != nullptr ) {
		f->poolPrev->poolNext = f->poolNext;
	} else if ( head == f ) {
		head = f->poolNext;
	}
	if ( f->poolNext != nullptr ) {
		f->poolNext->poolPrev = f->poolPrev;
	}
	f->poolPrev = f->poolNext = nullptr;
}

static void PrependFormation( Formation *&head, Formation *f ) {
	// Overwrites both links, so f must already be off its previous list, or that list would be
	// left broken.
	f->poolPrev = nullptr;
	f->poolNext = head;
	if ( head != nullptr ) {
		head->poolPrev = f;
	}
	head = f;
}

bool FormationPool::Init() {
	// Releases the pools of an earlier Init, so that calling it again does not leak them.
	Kill();
	formations = new Formation[COUNT];
	// Ids start at 1, which leaves 0 free to mean no formation. Prepending from the highest id
	// down makes the free list run 1, 2, 3 and so on.
	for ( uint32_t i = COUNT; i > 0; i-- ) {
		formations[i - 1].id = i;
		PrependFormation( freeHead, &formations[i - 1] );
	}
	usedCount = 0;
	generation = 0;
	return true;
}

// Deletes the formations without calling Release, so the units' formation links are not touched;
// Reset is the one that clears them.
void FormationPool::Kill() {
	delete[] formations;
	formations = nullptr;
	freeHead = usedHead = nullptr;
	usedCount = 0;
}

void FormationPool::Reset() {
	while ( Formation *f = usedHead ) {
		f->Release();
		f->inUse = false;
		f->handle = 0;
		UnlinkFormation( usedHead, f );
		PrependFormation( freeHead, f );
		usedCount--;
	}
	// as Init left it: formation handles (generation and id) are hashed
	if ( formations != nullptr ) {
		// The used list is empty by now, so every formation belongs on the free list, and
		// prepending rewrites all its links. Relinking from scratch restores ascending ids,
		// whatever order the formations were freed in.
		freeHead = nullptr;
		for ( uint32_t i = COUNT; i > 0; i-- ) {
			PrependFormation( freeHead, &formations[i - 1] );
		}
	}
	generation = 0;
}

// f must be on the free list. Release runs before SetHandle so that no member is listed when the
// new handle is set.
void FormationPool::Use( Formation *f ) {
	UnlinkFormation( freeHead, f );
	PrependFormation( usedHead, f );
	usedCount++;
	// Runs from 1 to 0x7FFF and then starts at 1 again, so it is never 0 in a handle. The first
	// Alloc after Init gives generation 1 and id 1, which makes the handle 0x10001.
	generation = generation >= 0x7FFFu ? 1u : generation + 1u;
	f->inUse = true;
	f->Release();
	f->heading.SetIdentity();
	f->planHeading.SetIdentity();
	f->memberHeading.SetIdentity();
	f->planStart = Q_Vector();
	f->SetHandle( ( generation << 16 ) | f->id );
}

uint32_t FormationPool::Alloc() {
	Formation *f = freeHead;
	if ( f == nullptr ) {
		return 0;
	}
	Use( f );
	return f->handle;
}

void FormationPool::Free( uint32_t h ) {
	// A stale or already freed handle does not resolve and is ignored. The formation goes to the
	// front of the free list, so the next Alloc reuses it under a new generation: after freeing
	// 0x10001, the first handle ever given out, it returns 0x20001.
	Formation *f = GetByHandle( h );
	if ( f == nullptr ) {
		return;
	}
	f->Release();
	f->inUse = false;
	f->handle = 0;
	UnlinkFormation( usedHead, f );
	PrependFormation( freeHead, f );
	usedCount--;
}

Formation *FormationPool::GetByHandle( uint32_t h ) const {
	const uint32_t id = h & 0xFFFFu;
	if ( formations == nullptr || h == 0 || id < 1 || id > COUNT ) {
		return nullptr;
	}
	// The low half of the handle picks the entry, but the whole handle must match the stored one,
	// so an old generation of the same id yields null.
	Formation *f = &formations[id - 1];
	return f->inUse && f->handle == h ? f : nullptr;
}

uint32_t FormationPool::TakeById( uint32_t id ) {
	if ( formations == nullptr || id < 1 || id > COUNT || formations[id - 1].inUse ) {
		return 0;
	}
	// The handle returned carries the next generation, not one from a save.
	Use( &formations[id - 1] );
	return formations[id - 1].handle;
}

bool FormationPool::SetFreeOrder( const uint32_t *ids, uint32_t count ) {
	// With the count equal to the number of free formations and duplicates refused below, the ids
	// that pass are exactly the free ones.
	if ( formations == nullptr || count != COUNT - usedCount ) {
		return false;
	}
	bool seen[COUNT + 1] = {};
	for ( const Formation *f = freeHead; f != nullptr; f = f->poolNext ) {
		seen[f->id] = true;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( ids[i] < 1 || ids[i] > COUNT || !seen[ids[i]] ) {
			return false;
		}
		// Clearing the mark makes a repeated id fail: with 1, 2 and 3 free, the order 3, 3, 1
		// stops at the second 3. Nothing has been relinked yet, so the old order survives.
		seen[ids[i]] = false;
	}
	freeHead = nullptr;
	// Goes backwards because each formation is put in front, so the list ends up in the order of
	// ids.
	for ( uint32_t i = count; i-- > 0; ) {
		Formation *f = &formations[ids[i] - 1];
		f->poolPrev = f->poolNext = nullptr;
		PrependFormation( freeHead, f );
	}
	return true;
}

uint32_t FormationPool::FindHandleById( uint32_t id ) const {
	if ( formations == nullptr || id < 1 || id > COUNT || !formations[id - 1].inUse ) {
		return 0;
	}
	return formations[id - 1].handle;
}
