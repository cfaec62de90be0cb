/*
 * Finds where a unit can stand to attack a unit, building or map object or to heal a patient, and
 * tests whether a shot can pass between two points. An attack search derives a distance band from
 * the chosen weapon, keeps the current spot when it serves, and otherwise gives RunAttempts a
 * table of searches to try in order. For buildings and map objects this is repeated over their
 * perimeter points. Ranged searches can add a filter that tests the line of fire from a candidate;
 * it reads its unit and target from static variables, which must be set before the search.
 */
#include <cmath>

#include "base/Q_OrientedBox.h"
#include "base/Q_Ray.h"
#include "pathing/PathManager.h"
#include "pathing/PlacementQueries.h"
#include "pathing/data/PathingTerrain.h"
#include "terrain/Q_Terrain.h"
#include "units/Unit.h"
#include "units/UnitCombatInternal.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/SpatialIndexes.h"

static constexpr uint32_t FLAGS_ALL = 63;
static constexpr uint32_t FLAGS_HEAL = 39;
// Sizes the point array on the stack of the building walk. Both walks ignore perimeter points past
// the sixteenth.
static constexpr uint32_t MAX_PERIMETER_POINTS = 16;

// ---- buildings through the unit services ----

bool GetCombatBuilding( uint32_t slot, UnitBuildingView &out ) {
	// Reset first, so a missing service leaves a default view and not the caller's old values.
	out = UnitBuildingView();
	return g_UnitServices.getBuilding != nullptr && g_UnitServices.getBuilding( slot, out );
}

bool ResolveCombatBuilding( uint32_t handle, UnitBuildingView &out ) {
	if ( handle == Unit::NO_HANDLE || g_UnitServices.getBuildingSlot == nullptr ) {
		return false;
	}
	const int32_t slot = g_UnitServices.getBuildingSlot( handle );
	// The handle in the view is compared with the one asked for, so a slot that now holds another
	// building does not pass. The view may have been filled even when the answer is false.
	return slot >= 0 && GetCombatBuilding( static_cast<uint32_t>( slot ), out ) && out.handle == handle;
}

static bool GetBuildingBox( uint32_t slot, uint32_t index, Q_OrientedBox &out ) {
	return g_UnitServices.getCollisionBox != nullptr && g_UnitServices.getCollisionBox( slot, index, out );
}

// No service means no boxes, so the building then neither blocks a shot nor covers a point.
static uint32_t GetBuildingBoxCount( uint32_t slot ) {
	return g_UnitServices.getCollisionBoxCount != nullptr ? g_UnitServices.getCollisionBoxCount( slot ) : 0u;
}

// Without a path manager nothing is reachable: the perimeter walks can then accept the unit's
// current spot but no searched one.
static bool IsReachableFrom( const Unit &unit, const Q_Vector &goal ) {
	return g_PathManager != nullptr && g_PathManager->IsReachable( unit.position, goal, unit.pathRequest );
}

static int32_t OwnSlot( const Unit &unit ) {
	return static_cast<int32_t>( unit.GetSlot() & 0xFFFFu );
}

// ---- line of fire ----

struct LineOfFireQuery {
	Q_Vector start;
	Q_Vector end;
	uint8_t	 blocked;
	// The building being shot at, whose own boxes would otherwise stop the shot; NO_HANDLE when
	// the target is not a building.
	uint32_t ignoredBuilding;
};

// A map object that stops shots: live, of a blocking type and not felled.
static bool IsShotBlocker( const Object *o ) {
	if ( o == nullptr || o->IsDestroyed() || o->IsReleased() || o->IsFalling() ) {
		return false;
	}
	const ObjectTypeValues *type = o->GetTypeValues();
	return type != nullptr && type->blocksShots;
}

static bool LineOfFireBuildingCallback( uint32_t id, void *data ) {
	LineOfFireQuery *q = static_cast<LineOfFireQuery *>( data );
	UnitBuildingView b;
	// The dead flag is not consulted: a building blocks shots until it is destroyed.
	if ( !GetCombatBuilding( id, b ) || b.destroyed || b.handle == q->ignoredBuilding ) {
		return true;
	}
	const uint32_t n = GetBuildingBoxCount( id );
	for ( uint32_t i = 0; i < n; i++ ) {
		Q_OrientedBox box;
		if ( GetBuildingBox( id, i, box ) && box.TestSegment( q->start, q->end, false ) ) {
			q->blocked = 1;
			// False ends the query, as one blocker settles the answer.
			return false;
		}
	}
	return true;
}

static bool LineOfFireObjectCallback( uint32_t id, void *data ) {
	LineOfFireQuery *q = static_cast<LineOfFireQuery *>( data );
	const Object	*o = g_ObjectManager.GetObjectAt( id );
	if ( !IsShotBlocker( o ) ) {
		return true;
	}
	const uint32_t n = o->GetHitBoxCount();
	for ( uint32_t i = 0; i < n; i++ ) {
		Q_OrientedBox box;
		if ( o->GetAttachmentBox( 4, i, box ) && box.TestSegment( q->start, q->end, false ) ) {
			q->blocked = 1;
			return false;
		}
	}
	return true;
}

// The level terrain's segment test; on the pathing terrain alone, heights sampled every half cell.
static bool DoesSegmentMeetTerrain( const Q_Vector &start, const Q_Vector &end ) {
	// When the level terrain exists its answer is final, and the sampling below is not reached.
	if ( g_LevelTerrain != nullptr ) {
		Q_Vector hit;
		return g_LevelTerrain->IntersectSegment( Q_LineSegment( start, end ), hit, nullptr );
	}
	const PathingTerrain *terrain = g_PathingTerrain;
	// A cell size that is not above 0 would make the step useless as a divisor. With no terrain at
	// all, nothing blocks.
	if ( terrain == nullptr || !( terrain->cellSize > 0.0f ) ) {
		return false;
	}
	const float dx = end.x - start.x;
	const float dy = end.y - start.y;
	const float length = sqrtf( dx * dx + dy * dy );
	const float step = terrain->cellSize * 0.5f;
	// The added 1 keeps n above 0, so t is defined even for a vertical segment of length 0. With
	// cells of 2 and a length of 7 the step is 1 and n is 8: nine samples, 0.875 apart.
	int32_t		n = static_cast<int32_t>( length / step ) + 1;
	// Beyond this cap the samples lie further apart than half a cell.
	n = n > 4096 ? 4096 : n;
	for ( int32_t i = 0; i <= n; i++ ) {
		const float t = static_cast<float>( i ) / static_cast<float>( n );
		const float x = start.x + dx * t;
		const float y = start.y + dy * t;
		// Samples off the map are skipped and so count as clear.
		if ( x < 0.0f || y < 0.0f || x >= terrain->worldWidth || y >= terrain->worldHeight ) {
			continue;
		}
		// Compares the ground with the height of the line at the same t; ground that just touches
		// the line does not block.
		if ( terrain->GetHeightAt( x, y ) > start.z + ( end.z - start.z ) * t ) {
			return true;
		}
	}
	return false;
}

/*
================
IsLineOfFireClear

Terrain first, then the buildings, then the three map-object indexes; the first blocker ends the test.
================
*/
bool IsLineOfFireClear( const Q_Vector &start, const Q_Vector &end, uint32_t ignoredBuilding ) {
	// 1
	if ( DoesSegmentMeetTerrain( start, end ) ) {
		return false;
	}
	// 2
	LineOfFireQuery q = { start, end, 0, ignoredBuilding };
	// Sorted into minimum and maximum corners, since the segment may run either way: from (8, 2)
	// to (3, 5) the rectangle is 3, 2, 8, 5.
	const float		rect[4] = { start.x < end.x ? start.x : end.x, start.y < end.y ? start.y : end.y,
							start.x < end.x ? end.x : start.x, start.y < end.y ? end.y : start.y };
	if ( g_BuildingProximityIndex.IsInitialised() ) {
		g_BuildingProximityIndex.QueryRect( LineOfFireBuildingCallback, &q, rect, true );
	}
	// 3
	for ( int32_t i = 0; i < NUM_OBJECT_PROXIMITY_CATEGORIES && q.blocked == 0; i++ ) {
		if ( g_ObjectProximityIndexes[i].IsInitialised() ) {
			g_ObjectProximityIndexes[i].QueryRect( LineOfFireObjectCallback, &q, rect, true );
		}
	}
	return q.blocked == 0;
}

struct PointInBoxQuery {
	Q_Vector point;
	bool	 inside;
};

static bool PointInBuildingBoxCallback( uint32_t id, void *data ) {
	PointInBoxQuery *q = static_cast<PointInBoxQuery *>( data );
	const uint32_t	 n = GetBuildingBoxCount( id );
	for ( uint32_t i = 0; i < n; i++ ) {
		Q_OrientedBox box;
		if ( GetBuildingBox( id, i, box ) && box.TestPoint( q->point, false ) ) {
			q->inside = true;
			return false;
		}
	}
	return true;
}

static bool PointInObjectBoxCallback( uint32_t id, void *data ) {
	PointInBoxQuery *q = static_cast<PointInBoxQuery *>( data );
	const Object	*o = g_ObjectManager.GetObjectAt( id );
	if ( !IsShotBlocker( o ) ) {
		return true;
	}
	const uint32_t n = o->GetHitBoxCount();
	for ( uint32_t i = 0; i < n; i++ ) {
		Q_OrientedBox box;
		if ( o->GetAttachmentBox( 4, i, box ) && box.TestPoint( q->point, false ) ) {
			q->inside = true;
			return false;
		}
	}
	return true;
}

// While the engagement marker has a proximity entry, its position replaces the unit's own for
// aiming, for firing and for the distance in the attack search.
void Unit::GetAimPoint( Q_Vector &out ) const {
	out = engagementMarker.HasProximityEntry() ? engagementMarker.position : position;
}

// The start of a shot. Its end is raised by the target's aim height instead, so the two ends of a
// line use different heights.
void Unit::GetFirePoint( Q_Vector &out ) const {
	GetAimPoint( out );
	out.z += GetFireHeight();
}

/*
================
Unit::IsInTheOpen

False when the aim point lies inside a building's box or a shot-blocking object's box.
================
*/
bool Unit::IsInTheOpen() const {
	PointInBoxQuery q;
	GetAimPoint( q.point );
	// Tested at aim height, the same point that HasLineOfFireTo shoots at.
	q.point.z += GetAimHeight();
	q.inside = false;
	if ( g_BuildingProximityIndex.IsInitialised() ) {
		g_BuildingProximityIndex.QueryPoint( PointInBuildingBoxCallback, &q, q.point.x, q.point.y, true );
	}
	for ( int32_t i = 0; i < NUM_OBJECT_PROXIMITY_CATEGORIES && !q.inside; i++ ) {
		if ( g_ObjectProximityIndexes[i].IsInitialised() ) {
			g_ObjectProximityIndexes[i].QueryPoint( PointInObjectBoxCallback, &q, q.point.x, q.point.y, true );
		}
	}
	return !q.inside;
}

bool Unit::HasLineOfFireToPoint( const Q_Vector &point, uint32_t ignoredBuilding ) const {
	Q_Vector start;
	GetFirePoint( start );
	return IsLineOfFireClear( start, point, ignoredBuilding );
}

bool Unit::HasLineOfFireTo( const Unit &target ) const {
	// A target inside a box is refused before the costlier segment test.
	if ( !target.IsInTheOpen() ) {
		return false;
	}
	Q_Vector aim;
	target.GetAimPoint( aim );
	aim.z += target.GetAimHeight();
	return HasLineOfFireToPoint( aim, NO_HANDLE );
}

bool Unit::HasLineOfFireToBuilding( uint32_t buildingSlot ) const {
	UnitBuildingView b;
	if ( !GetCombatBuilding( buildingSlot, b ) ) {
		return false;
	}
	Q_Vector aim( b.position );
	aim.z += b.aimHeight;
	// Passes the building's own handle as the one to ignore, or its boxes could stop the shot
	// aimed at it.
	return HasLineOfFireToPoint( aim, b.handle );
}

// ---- the filter: its three values are set just before each search that installs it ----

static const Unit *s_FilterUnit = nullptr;
static uint32_t	   s_FilterIgnoredBuilding = Unit::NO_HANDLE;
static Q_Vector	   s_FilterTarget;

// Tests a candidate as if the unit already stood there, firing from its fire height. The target
// must come with its aim height already added.
static bool LineOfFireFilter( const Q_Vector &candidate ) {
	Q_Vector start( candidate );
	start.z += s_FilterUnit != nullptr ? s_FilterUnit->GetFireHeight() : 0.0f;
	return IsLineOfFireClear( start, s_FilterTarget, s_FilterIgnoredBuilding );
}

// Sets the three values together and returns the filter that reads them. A later call replaces
// them, so the filter answers for the latest target.
static placementFilter_t InstallFilter( const Unit *unit, uint32_t ignoredBuilding, const Q_Vector &target ) {
	s_FilterUnit = unit;
	s_FilterIgnoredBuilding = ignoredBuilding;
	s_FilterTarget = target;
	return LineOfFireFilter;
}

// ---- the attempt tables ----

struct SearchAttempt {
	// Worked out when the table is built; RunAttempts skips the row when it is false.
	bool  when;
	float inner;
	float outer;
	bool  inward;
	bool  bandCheck;
};

// What the rows of one table share. With a null filter the three filter values are not used; the
// perimeter walks change the centre from point to point and keep the rest.
struct AttemptSearch {
	const Unit		 *unit;
	Q_Vector		  centre;
	uint32_t		  flags;
	placementFilter_t filter;
	const Unit		 *filterUnit; // the filter's values, set again before each search
	uint32_t		  filterIgnored;
	Q_Vector		  filterTarget;
	const Q_Vector	 *leashCentre; // null: no leash
	float			  leash;
};

// Tells from distances alone whether a whole ring lies outside the leash, so that RunAttempts can
// skip a search bound to fail. It leans towards false: a wrong true would lose a position, a wrong
// false just costs a search.
bool IsRingBeyondLeash( const Q_Vector &centre, float inner, float outer, const Q_Vector &leashCentre, float leash ) {
	// The margins cover the rounding of the candidates' coordinates and of the searches' squared distances.
	const float reach = std::fabs( inner ) > std::fabs( outer ) ? std::fabs( inner ) : std::fabs( outer );
	// 1.4143 is a little above the square root of 2 and so covers the corners of a square round
	// the ring. With the leash centre 30 away and an outer radius of 10 the gap is about 15.85: a
	// leash of 15 skips the ring, a leash of 16 has it searched.
	const float gap = centre.Distance2D( leashCentre ) - reach * 1.4143f - 0.01f;
	// The searches compare squared distances: a negative leash acts as its size.
	return gap > std::fabs( leash ) * 1.0001f;
}

// Tries the rows in table order and stops at the first position found, so the order of the rows is
// the order of preference.
static bool RunAttempts( const AttemptSearch &s, const SearchAttempt *attempts, int32_t count, Q_Vector &out ) {
	const Unit &u = *s.unit;
	for ( int32_t i = 0; i < count; i++ ) {
		const SearchAttempt &a = attempts[i];
		if ( !a.when ) {
			continue;
		}
		// Every candidate of such a search fails the leash: it would answer false.
		if ( s.leashCentre != nullptr && IsRingBeyondLeash( s.centre, a.inner, a.outer, *s.leashCentre, s.leash ) ) {
			continue;
		}
		placementFilter_t filter = nullptr;
		if ( s.filter != nullptr ) {
			filter = InstallFilter( s.filterUnit, s.filterIgnored, s.filterTarget );
		}
		bool found;
		if ( s.leashCentre != nullptr ) {
			// The leash goes into the search itself, so candidates too far from its centre are
			// passed over and not found and then refused.
			found = FindClearPositionNear( s.centre, *s.leashCentre, s.leash, u.GetRadius(), out, a.inner, a.outer, a.inward,
										   u.pathRequest.passMask, OwnSlot( u ), -1, s.flags, a.bandCheck, true, filter, true );
		} else {
			found = FindClearPosition( s.centre, u.GetRadius(), out, a.inner, a.outer, a.inward, u.pathRequest.passMask,
									   OwnSlot( u ), -1, s.flags, a.bandCheck, true, filter, true );
		}
		if ( found ) {
			return true;
		}
	}
	return false;
}

/*
================
Unit::FindAttackPositionWithLeash

The band of the weapon chosen against the target, the current spot when it serves, else the attempts.
================
*/
bool Unit::FindAttackPositionWithLeash( const Unit &target, Q_Vector &out, const Q_Vector *centre, float leash ) {
	// 1
	if ( target.IsDeadOrIncapacitated() || !HasFreeMeleeSlotOn( target ) ) {
		// Tested before a weapon is chosen, so a target without a free melee slot is refused to
		// ranged units as well.
		return false;
	}
	// 2
	const int32_t weapon = SelectWeaponAgainst( target );
	const bool	  melee = weapon == GetMeleeWeapon();
	float		  minimum, maximum;
	GetWeaponRanges( weapon, minimum, maximum );
	// Weapon ranges count from edge to edge, while the searches measure between centres. With
	// radii 1 and 2 and a range of 0 to 10, the band runs from 3 to 13.
	const float rAll = GetRadius() + target.GetRadius();
	const float rMin = rAll + minimum;
	const float rMax = rAll + maximum;
	Q_Vector	targetPoint;
	target.GetAimPoint( targetPoint );
	const float	  d = position.Distance( targetPoint );
	// 3
	AttemptSearch s = { this, targetPoint, FLAGS_ALL, nullptr, this, NO_HANDLE, targetPoint, centre, leash };
	// A target that is not in the open gets no filter, so a ranged unit can still be sent towards
	// it without a clear line.
	if ( usingRanged != 0 && target.IsInTheOpen() ) {
		s.filter = LineOfFireFilter;
		// Raised as in HasLineOfFireTo, so the filter and the test of the current spot aim at the
		// same point.
		s.filterTarget.z += target.GetAimHeight();
	}
	// 4
	const bool inBand = centre != nullptr ? ( rMin < d && d < rMax ) : ( rMin <= d && d <= rMax );
	const bool leashed = centre == nullptr || position.Distance( *centre ) <= leash;
	// Stays put when the spot is in the band, within the leash, clear and, for a ranged unit, has
	// a line of fire. With a leash the ends of the band are excluded: at d equal to rMax the unit
	// goes on to the attempts, while without one it may stay.
	if ( inBand && leashed && IsPositionClear( position, GetRadius(), pathRequest.passMask, FLAGS_ALL, OwnSlot( *this ), -1, true ) &&
		 ( usingRanged == 0 || HasLineOfFireTo( target ) ) ) {
		out = position;
		return true;
	}
	// 5
	if ( centre == nullptr ) {
		// With a ranged weapon, a band of 3 to 13 and d = 8, the first two rows are off; the third
		// searches 3 to 8 inward and the fourth 8 to 13 outward, both starting at the unit's own
		// distance. In melee the first two rows run at any distance and the last two never do.
		const SearchAttempt attempts[4] = {
			{ d > rMax || melee, rMin, rMax, true, true },
			{ d < rMin || melee, rMin, rMax, false, true },
			{ !melee && d >= rMin, rMin, d, true, false },
			{ !melee && d <= rMax, d, rMax, false, false },
		};
		return RunAttempts( s, attempts, 4, out );
	}
	// The same rings, but three rows also need a leash long enough for their outer radius. With a
	// band of 3 to 13, d = 8 and a leash of 10, the third row runs (10 >= 8) and the fourth is off
	// (10 < 13).
	const SearchAttempt attempts[4] = {
		{ leash >= rMax && ( d > rMax || melee ), rMin, rMax, true, true },
		{ d < rMin || melee, rMin, rMax, false, false },
		{ leash >= d && !melee && d >= rMin, rMin, d, true, false },
		{ leash >= rMax && !melee && rMax >= d, d, rMax, false, false },
	};
	return RunAttempts( s, attempts, 4, out );
}

bool Unit::FindAttackPosition( const Unit &target, Q_Vector &out ) {
	// The null centre means no leash; the 0 is then not read.
	return FindAttackPositionWithLeash( target, out, nullptr, 0.0f );
}

bool Unit::FindAttackPositionNear( const Unit &target, Q_Vector &out, const Q_Vector &centre, float leash ) {
	return FindAttackPositionWithLeash( target, out, &centre, leash );
}

// ---- perimeter walks ----

struct PerimeterPoint {
	Q_Vector position;
	// The handle word of the unit holding the point, NO_HANDLE when it is free.
	uint32_t occupant;
};

/*
================
Unit::FindBuildingPositionWalk

One walk round the building's perimeter points from the reserved (else nearest) point.
================
*/
bool Unit::FindBuildingPositionWalk( uint32_t buildingSlot, int32_t &index, Q_Vector &out, bool &melee, uint32_t flags,
									 const Q_Vector *centre, float leash ) {
	// 1
	UnitBuildingView b;
	if ( !GetCombatBuilding( buildingSlot, b ) || b.destroyed ) {
		return false;
	}
	// 2
	const float	  d = position.Distance( b.position );
	// Chosen once, by the distance to the building's position, and kept for the whole walk even
	// though the points lie at other distances.
	const int32_t weapon = SelectWeaponByDistance( d );
	const bool	  isMelee = weapon == GetMeleeWeapon();
	float		  minimum, maximum;
	GetWeaponRanges( weapon, minimum, maximum );
	// Measured from a perimeter point and not from the building's centre, so no target radius is
	// added.
	const float	   rMin = GetRadius() + minimum;
	const float	   rMax = GetRadius() + maximum;
	// 3
	PerimeterPoint points[MAX_PERIMETER_POINTS];
	uint32_t	   count = b.perimeterPointCount < MAX_PERIMETER_POINTS ? b.perimeterPointCount : MAX_PERIMETER_POINTS;
	int32_t		   reserved = -1;
	bool		   allTaken = true;
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( g_UnitServices.getPerimeterPoint == nullptr ||
			 !g_UnitServices.getPerimeterPoint( buildingSlot, i, points[i].position, points[i].occupant ) ) {
			// A point that cannot be read ends the list: those before it are still used. Without
			// the service the count becomes 0 and the walk fails.
			count = i;
			break;
		}
		if ( points[i].occupant == handle.word && reserved == -1 ) {
			reserved = static_cast<int32_t>( i );
		}
		if ( points[i].occupant == NO_HANDLE ) {
			allTaken = false;
		}
	}
	// Occupancy matters in melee alone: a melee unit needs a free point or the one it already
	// holds, a ranged unit may use a taken one.
	if ( count == 0 || ( isMelee && allTaken && reserved == -1 ) ) {
		return false;
	}
	// 4
	int32_t start = reserved;
	if ( start == -1 ) {
		float best = 3.4028235e38f;
		for ( uint32_t i = 0; i < count; i++ ) {
			if ( isMelee && points[i].occupant != NO_HANDLE ) {
				continue;
			}
			// Squared distances are enough to find the nearest point.
			const float d2 = position.DistanceSquared2D( points[i].position );
			if ( d2 < best ) {
				best = d2;
				start = static_cast<int32_t>( i );
			}
		}
	}
	if ( start == -1 ) {
		return false;
	}
	// 5
	Q_Vector aim( b.position );
	aim.z += b.aimHeight;
	// The centre is filled in for each point below. The building's handle is passed so that the
	// filter ignores its boxes.
	AttemptSearch s = { this, Q_Vector(), flags, nullptr, this, b.handle, aim, centre, leash };
	if ( usingRanged != 0 ) {
		s.filter = LineOfFireFilter;
	}
	for ( uint32_t step = 0; step < count; step++ ) {
		// Wraps round the perimeter: with 5 points and a start of 3 the order is 3, 4, 0, 1, 2.
		const uint32_t p = ( static_cast<uint32_t>( start ) + step ) % count;
		if ( isMelee && points[p].occupant != NO_HANDLE && static_cast<int32_t>( p ) != reserved ) {
			continue;
		}
		const float e = position.Distance( points[p].position );
		Q_Vector	found;
		// The current spot is judged anew against each point tried, as the distance e differs from
		// point to point.
		if ( rMin < e && e < rMax && IsPositionClear( position, GetRadius(), pathRequest.passMask, flags, OwnSlot( *this ), -1, true ) &&
			 ( usingRanged == 0 || HasLineOfFireToBuilding( buildingSlot ) ) ) {
			found = position;
		} else {
			s.centre = points[p].position;
			// The third row asks for the band check just when there is no leash.
			const bool			band = centre == nullptr;
			const SearchAttempt attempts[4] = {
				{ e > rMax || isMelee, rMin, rMax, true, false },
				{ e < rMin || isMelee, rMin, rMax, false, false },
				{ !isMelee && e >= rMin, rMin, e, true, band },
				{ !isMelee && e <= rMax, e, rMax, false, false },
			};
			// A searched spot must also be reachable by path, otherwise the walk goes on to the
			// next point. The current spot needs no such test.
			if ( !RunAttempts( s, attempts, 4, found ) || !IsReachableFrom( *this, found ) ) {
				continue;
			}
		}
		// Needed for the current spot, which did not pass through a leashed search.
		if ( centre != nullptr && found.Distance( *centre ) > leash ) {
			continue;
		}
		// 6
		index = static_cast<int32_t>( p );
		// The three results are written on success alone; after a false answer the caller's values
		// are unchanged.
		out = found;
		melee = isMelee;
		return true;
	}
	return false;
}

bool Unit::FindBuildingAttackPosition( uint32_t buildingSlot, int32_t &index, Q_Vector &out, bool &melee, uint32_t flags ) {
	return FindBuildingPositionWalk( buildingSlot, index, out, melee, flags, nullptr, 0.0f );
}

bool Unit::FindBuildingAttackPositionNear( uint32_t buildingSlot, int32_t &index, Q_Vector &out, bool &melee,
										   const Q_Vector &centre, float leash ) {
	// Always searches with FLAGS_ALL, whereas the walk without a leash takes its flags from the
	// caller.
	return FindBuildingPositionWalk( buildingSlot, index, out, melee, FLAGS_ALL, &centre, leash );
}

/*
================
Unit::FindObjectAttackPosition

The building walk over the object's perimeter points: no line of fire, no filter, no band kept.
================
*/
bool Unit::FindObjectAttackPosition( const Object &object, int32_t &index, Q_Vector &out, bool &melee, uint32_t flags ) {
	if ( object.IsDestroyed() ) {
		return false;
	}
	const float	  d = position.Distance( object.position );
	const int32_t weapon = SelectWeaponByDistance( d );
	const bool	  isMelee = weapon == GetMeleeWeapon();
	float		  minimum, maximum;
	GetWeaponRanges( weapon, minimum, maximum );
	const float	   rMin = GetRadius() + minimum;
	const float	   rMax = GetRadius() + maximum;
	const uint32_t count = object.GetSlotCount() < MAX_PERIMETER_POINTS ? object.GetSlotCount() : MAX_PERIMETER_POINTS;
	// The slot this unit already holds, -1 without one. It is tried first and stays open to the
	// unit in melee though it counts as occupied.
	int32_t		   reserved = object.FindSlotOfUnit( handle );
	if ( count == 0 || ( isMelee && object.AreAllSlotsOccupied() && reserved == -1 ) ) {
		return false;
	}
	int32_t start = reserved;
	if ( start == -1 ) {
		// The largest float, so the first usable slot becomes the best so far.
		float best = 3.4028235e38f;
		for ( uint32_t i = 0; i < count; i++ ) {
			if ( isMelee && object.IsSlotOccupied( i ) ) {
				continue;
			}
			Q_Vector p;
			object.GetSlotPosition( i, p );
			const float d2 = position.DistanceSquared2D( p );
			if ( d2 < best ) {
				best = d2;
				start = static_cast<int32_t>( i );
			}
		}
	}
	if ( start == -1 ) {
		return false;
	}
	// The filter stays null, so RunAttempts installs none and the filter values here are not read.
	AttemptSearch s = { this, Q_Vector(), flags, nullptr, this, NO_HANDLE, Q_Vector(), nullptr, 0.0f };
	for ( uint32_t step = 0; step < count; step++ ) {
		const uint32_t p = ( static_cast<uint32_t>( start ) + step ) % count;
		if ( isMelee && object.IsSlotOccupied( p ) && static_cast<int32_t>( p ) != reserved ) {
			continue;
		}
		Q_Vector point;
		object.GetSlotPosition( p, point );
		const float e = position.Distance( point );
		Q_Vector	found;
		if ( rMin < e && e < rMax && IsPositionClear( position, GetRadius(), pathRequest.passMask, flags, OwnSlot( *this ), -1, true ) ) {
			found = position;
		} else {
			s.centre = point;
			const SearchAttempt attempts[4] = {
				{ e > rMax || isMelee, rMin, rMax, true, false },
				{ e < rMin || isMelee, rMin, rMax, false, false },
				{ !isMelee && e >= rMin, rMin, e, true, false },
				{ !isMelee && e <= rMax, e, rMax, false, false },
			};
			// The attempts alone do not settle it: an unreachable spot sends the walk on to the
			// next slot.
			if ( !RunAttempts( s, attempts, 4, found ) || !IsReachableFrom( *this, found ) ) {
				continue;
			}
		}
		index = static_cast<int32_t>( p );
		out = found;
		melee = isMelee;
		return true;
	}
	return false;
}

/*
================
Unit::FindHealPosition
================
*/
bool Unit::FindHealPosition( const Unit &patient, Q_Vector &out ) {
	// 1
	if ( patient.IsDeadOrIncapacitated() ) {
		return false;
	}
	// 2
	const float lower = GetRadius() + patient.GetRadius();
	// With radii of 1 and 1 and a heal range of 4 the band runs from 2 to 6 between the centres.
	const float upper = lower + GetHealRange();
	const float d = position.Distance( patient.position );
	// 3
	if ( lower < d && d < upper ) {
		// The current spot is tested with half the radius but a new one is searched with the
		// whole, so a healer may stay in a tighter place than it would be sent to.
		if ( IsPositionClear( position, GetRadius() * 0.5f, pathRequest.passMask, FLAGS_HEAL, OwnSlot( *this ), -1, true ) ) {
			out = position;
			return true;
		}
		// Reached when the distance is right but the spot is not clear: the new spot is sought in
		// the same band.
		return FindClearPositionInBand( patient.position, GetRadius(), out, lower, upper, pathRequest.passMask, OwnSlot( *this ),
										FLAGS_HEAL, true, true );
	}
	// 4
	const bool inward = d >= upper && GetRadius() < upper - lower;
	// Inward when the healer stands at or beyond the band and the band is wider than its radius:
	// in the band 2 to 6 with radius 1, a distance of 9 searches inward, a distance of 1.5 does
	// not.
	return FindClearPosition( patient.position, GetRadius(), out, lower, upper, inward, pathRequest.passMask, OwnSlot( *this ), -1,
							  FLAGS_HEAL, true, true, nullptr, false );
}
