/*
 * Answers the computer opponent's questions about what stands near a point, mostly by running
 * callbacks over the two proximity indexes with a query struct on the stack passed through as the
 * void pointer. Counts and lists build a Search, query the enclosing square and let the visitor
 * cut it down to side, circle and optional cone. Nearest-enemy calls probe a rectangle first and
 * start the outward walk only when something in it is accepted. Focus searches try the entries of
 * a list in order, each with a FocusQuery that keeps the closest candidate. An index that is not
 * set up yields zero, an empty list or null.
 */
#include "ai/SpatialQueries.h"

#include <cfloat>
#include <cmath>

#include "ai/RegionMap.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingTypeFields.h"
#include "pathing/PathManager.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "units/UnitTypeFields.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"

namespace {

constexpr int32_t CATAPULT_BUILDING_TYPE = 41;
// 180 divided by pi, so that an acos result can be compared with cone angles given in degrees.
constexpr float	  DEGREES_PER_RADIAN = 57.29578f;

// Leaves out z and the square root, so it must be compared with a squared radius: from (0,0) to
// (3,4) it gives 25, which just meets a radius of 5.
float Distance2( const Q_Vector &a, const Q_Vector &b ) {
	const float dx = a.x - b.x, dy = a.y - b.y;
	return dx * dx + dy * dy;
}

// Tests null first, so the result of UnitOf can be passed in unchecked.
bool IsLiveUnit( const Unit *u ) {
	return u != nullptr && !u->IsReleased() && !u->IsDeadOrIncapacitated();
}

// Reads the unit without a null test, so IsLiveUnit must have passed first, as the order of the
// conditions in VisitUnit and UnitQualifies ensures.
bool IsStowed( const Unit *u ) {
	return u->GetLimboMode() != 0;
}

bool IsLiveBuilding( const Building *b ) {
	return b != nullptr && !b->IsReleased() && !b->IsDestroyed();
}

// Detection is asked only for a unit that is hidden while hiding counts; in the other cases the
// unit is seen at once.
bool SeenDespiteHiding( const Unit *u, int32_t player, bool respectHidden ) {
	return !respectHidden || !u->IsHidden() || u->IsDetectedByPlayer( player );
}

// An id at or above NUM_UNITS, or a manager not yet set up, gives null, which the callbacks treat
// as a refusal.
Unit *UnitOf( uint32_t id ) {
	return id < UnitManagerClass::NUM_UNITS && g_UnitManager.IsInitialised() ? g_UnitManager.GetUnit( id ) : nullptr;
}

Building *BuildingOf( uint32_t id ) {
	return g_BuildingManager.GetBuilding( id );
}

// A search round a point: the square, then the circle.
struct Search {
	int32_t					 player;
	Q_Vector				 centre;
	float					 radius2;
	bool					 respectHidden;
	bool					 enemies; // else allies
	// Grows with each accepted object whether or not a list is attached.
	uint32_t				 count = 0;
	// Null when only the count is wanted; otherwise the caller's own vector, which the visitor
	// appends to and does not empty.
	std::vector<Unit *>		*units = nullptr;
	std::vector<Building *> *buildings = nullptr;
	// the cone
	bool					 cone = false;
	Q_Vector				 direction;
	// Degrees to either side of the direction, half of the full cone angle.
	float					 halfAngle = 0.0f;
};

bool Sides( const Search &s, int32_t owner ) {
	return s.enemies ? g_PlayerManager.AreEnemies( s.player, owner ) : g_PlayerManager.AreAllies( s.player, owner );
}

// Compares the angle between the cone's direction and the line from the centre to the point. A
// point exactly on the centre has no direction and counts as inside; a zero cone direction refuses
// every other point.
bool InCone( const Search &s, const Q_Vector &at ) {
	float		vx = at.x - s.centre.x, vy = at.y - s.centre.y;
	const float vl = std::sqrt( vx * vx + vy * vy );
	float		dx = s.direction.x, dy = s.direction.y;
	const float dl = std::sqrt( dx * dx + dy * dy );
	if ( vl == 0.0f || dl == 0.0f ) {
		return vl == 0.0f;
	}
	vx /= vl, vy /= vl, dx /= dl, dy /= dl;
	float dot = vx * dx + vy * dy;
	// Rounding can push the dot product of two unit vectors slightly past 1. There acos would
	// return NaN, the comparison below would be false, and the unit would count whatever the cone.
	dot = dot > 1.0f ? 1.0f : ( dot < -1.0f ? -1.0f : dot );
	// The edge itself is inside. With direction (1,0) and a half angle of 45, an offset of (0,5)
	// has a dot of 0, so 90 degrees, and is refused.
	return !( s.halfAngle < std::acos( dot ) * DEGREES_PER_RADIAN );
}

// The null and live tests stand first because the later conditions read the unit. The square root
// and acos of the cone test come last, for units that passed everything else.
bool VisitUnit( uint32_t id, void *data ) {
	Search &s = *static_cast<Search *>( data );
	Unit   *u = UnitOf( id );
	if ( !IsLiveUnit( u ) || IsStowed( u ) || !Sides( s, u->GetPlayer() ) || !SeenDespiteHiding( u, s.player, s.respectHidden ) ||
		 Distance2( u->position, s.centre ) > s.radius2 || ( s.cone && !InCone( s, u->position ) ) ) {
		// True tells the index to go on, so a refused unit does not end the search.
		return true;
	}
	s.count++;
	if ( s.units != nullptr ) {
		s.units->push_back( u );
	}
	return true;
}

// Applies neither the hidden test nor the cone, so respectHidden and cone in the Search have no
// effect on buildings.
bool VisitBuilding( uint32_t id, void *data ) {
	Search	 &s = *static_cast<Search *>( data );
	Building *b = BuildingOf( id );
	if ( !IsLiveBuilding( b ) || !Sides( s, b->GetOwner() ) || Distance2( b->position, s.centre ) > s.radius2 ) {
		return true;
	}
	s.count++;
	if ( s.buildings != nullptr ) {
		s.buildings->push_back( b );
	}
	return true;
}

// Leaves the cone off and both list pointers null; callers that want either set them on the
// returned Search before running it.
Search MakeSearch( int32_t player, const Q_Vector &position, float radius, bool respectHidden, bool enemies ) {
	Search s;
	s.player = player;
	s.centre = position;
	s.radius2 = radius * radius;
	s.respectHidden = respectHidden;
	s.enemies = enemies;
	return s;
}

// Takes the plain radius beside the Search, which keeps only its square. If the index is not set
// up, count stays 0 and the list stays as it was.
void RunUnits( Search &s, float radius ) {
	if ( !g_UnitProximityIndex.IsInitialised() ) {
		return;
	}
	// Lower corner, then upper corner: centre (10,20) with radius 5 gives 5, 15, 15, 25. A unit at
	// (14,24) is inside that square, but its squared distance of 32 is above 25, so VisitUnit
	// refuses it.
	const float rect[4] = { s.centre.x - radius, s.centre.y - radius, s.centre.x + radius, s.centre.y + radius };
	g_UnitProximityIndex.QueryRect( VisitUnit, &s, rect, false );
}

void RunBuildings( Search &s, float radius ) {
	if ( !g_BuildingProximityIndex.IsInitialised() ) {
		return;
	}
	const float rect[4] = { s.centre.x - radius, s.centre.y - radius, s.centre.x + radius, s.centre.y + radius };
	g_BuildingProximityIndex.QueryRect( VisitBuilding, &s, rect, false );
}

// ---- attack focus ----

enum FocusIndexes {
	FOCUS_NONE = 0,
	FOCUS_UNITS = 1,
	FOCUS_BUILDINGS = 2,
	// The two bits together, so SearchFocus can test for units and for buildings separately.
	FOCUS_BOTH = 3
};

// Types 14 to 27 repeat kinds 0 to 13 for one named player, so the remainder picks the kind: 16 %
// 14 is 2, buildings only. The type must not be negative, which SearchFocus checks beforehand.
int32_t FocusIndexesOf( int32_t type ) {
	switch ( type % 14 ) {
		case 0: return FOCUS_BOTH;
		case 2:
		case 10:
		case 11:
		case 13: return FOCUS_BUILDINGS;
		default: return FOCUS_UNITS;
	}
}

struct FocusQuery {
	// Points at the caller's entry, so a FocusQuery must not outlive the call that made it.
	const AttackFocus *focus;
	// When null, neither the attack test nor the path test is applied.
	Unit			  *reference;
	int32_t			   player;
	Q_Vector		   centre;
	float			   radius2; // 0: no radius
	float			   best = FLT_MAX;
	BaseObject		  *result = nullptr;
};

// The path starts at the reference unit, not at the search centre. With a reference unit but no
// path manager nothing is reachable; without a reference unit everything is.
bool Reachable( const FocusQuery &q, const Q_Vector &to ) {
	return q.reference == nullptr || ( g_PathManager != nullptr && g_PathManager->CanFindPath( q.reference->position, to, q.reference->pathRequest ) );
}

// Checks everything about a unit but distance and path, which Offer and AcceptUnit add. An enemy
// is required even when the entry names a player, so an entry naming an ally matches nothing.
bool UnitQualifies( const FocusQuery &q, Unit *u ) {
	const int32_t type = q.focus->type;
	if ( !IsLiveUnit( u ) || IsStowed( u ) || !g_PlayerManager.AreEnemies( q.player, u->GetPlayer() ) ) {
		return false;
	}
	if ( type >= 14 && u->GetPlayer() != q.focus->player ) {
		return false;
	}
	const int32_t state = u->GetBehaviourState();
	// Hiding is respected here whatever the caller asks, so even kind 5, which looks for hidden
	// units, finds just those the searching player detects.
	if ( state == 6 || state == 10 || !SeenDespiteHiding( u, q.player, true ) ) {
		return false;
	}
	const UnitTypeRecord *row = u->GetTypeRecord();
	bool				  ok = false;
	switch ( type % 14 ) {
		case 0:
		case 1: ok = true; break;
		case 3: ok = u->IsWorkerType(); break;
		case 4: ok = u->CanHeal(); break;
		case 5: ok = u->IsHidden(); break;
		case 6: ok = u->CanDetectHidden(); break;
		case 7: ok = u->usingMelee != 0; break;
		case 8: ok = u->usingMelee == 0; break;
		case 9: ok = row != nullptr && UnitTypeValue::IsHero( *row ); break;
		case 12: ok = u->GetUnitType() == q.focus->unitType; break;
		// The building kinds 2, 10, 11 and 13 end here; FocusIndexesOf keeps them away from the
		// unit index anyway.
		default: ok = false; break;
	}
	if ( !ok || ( q.reference != nullptr && !q.reference->CanAttackUnit( *u ) ) ) {
		return false;
	}
	return true;
}

// Mirrors UnitQualifies but has no attack test against the reference unit: for a building the
// reference unit matters only through Reachable.
bool BuildingQualifies( const FocusQuery &q, Building *b ) {
	const int32_t type = q.focus->type;
	if ( !IsLiveBuilding( b ) || b->IsInvulnerable() || !g_PlayerManager.AreEnemies( q.player, b->GetOwner() ) ) {
		return false;
	}
	if ( type >= 14 && b->GetOwner() != q.focus->player ) {
		return false;
	}
	switch ( type % 14 ) {
		case 0:
		case 2: return true;
		case 10: return CanAimBuildingType( b->GetType() );
		case 11: return TrainsNonWorkerTypes( b->GetType() );
		case 13: return b->GetType() == q.focus->buildingType;
		default: return false;
	}
}

// Keeps the candidate if it is in range, strictly closer than the best so far and reachable. The
// path search comes last so that it runs only for a candidate that would win: with a best of 25,
// one at 25 is dropped unsearched and one at 16 is tried. On a tie the earlier offer stays, and
// SearchFocus offers units before buildings.
void Offer( FocusQuery &q, BaseObject *candidate, const Q_Vector &at ) {
	const float d = Distance2( at, q.centre );
	if ( ( q.radius2 > 0.0f && d > q.radius2 ) || !( d < q.best ) || !Reachable( q, at ) ) {
		return;
	}
	q.best = d;
	q.result = candidate;
}

// Goes on after a match, because Offer has to see every candidate in the rectangle to settle on
// the closest.
bool FocusUnit( uint32_t id, void *data ) {
	FocusQuery &q = *static_cast<FocusQuery *>( data );
	Unit	   *u = UnitOf( id );
	if ( UnitQualifies( q, u ) ) {
		Offer( q, u, u->position );
	}
	return true;
}

bool FocusBuilding( uint32_t id, void *data ) {
	FocusQuery &q = *static_cast<FocusQuery *>( data );
	Building   *b = BuildingOf( id );
	if ( BuildingQualifies( q, b ) ) {
		Offer( q, b, b->position );
	}
	return true;
}

// The nearest form: the index's nearest accepted candidate, then the better of units and buildings.
bool AcceptUnit( uint32_t id, void *data ) {
	FocusQuery &q = *static_cast<FocusQuery *>( data );
	Unit	   *u = UnitOf( id );
	// The path test belongs in the acceptance here. If it were left to Offer, the index could
	// return an unreachable nearest unit, Offer would drop it, and a reachable one farther out
	// would be missed.
	return UnitQualifies( q, u ) && Reachable( q, u->position );
}

bool AcceptBuilding( uint32_t id, void *data ) {
	FocusQuery &q = *static_cast<FocusQuery *>( data );
	Building   *b = BuildingOf( id );
	return BuildingQualifies( q, b ) && Reachable( q, b->position );
}

// Handles one focus entry. The nearest form ignores the radius and asks each index for its closest
// accepted object; the radius form visits everything in the square. Both end in Offer, which
// compares units and buildings through the shared best distance.
BaseObject *SearchFocus( int32_t player, const Q_Vector &centre, float radius, const AttackFocus &entry, Unit *reference, bool nearest ) {
	if ( entry.type < 0 || entry.type >= NUM_ATTACK_FOCUS_TYPES ) {
		return nullptr;
	}
	FocusQuery q;
	q.focus = &entry;
	q.reference = reference;
	q.player = player;
	q.centre = centre;
	// Zero switches off the range test in Offer, so the nearest form has no limit.
	q.radius2 = nearest ? 0.0f : radius * radius;
	const int32_t indexes = FocusIndexesOf( entry.type );
	const float	  rect[4] = { centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius };
	if ( ( indexes & FOCUS_UNITS ) != 0 && g_UnitProximityIndex.IsInitialised() ) {
		if ( nearest ) {
			const uint32_t id = g_UnitProximityIndex.FindNearest( AcceptUnit, &q, centre.x, centre.y );
			if ( Unit *u = id != ProximityIndex::NONE ? UnitOf( id ) : nullptr ) {
				// Offered rather than returned, since a building found below may be closer.
				Offer( q, u, u->position );
			}
		} else {
			g_UnitProximityIndex.QueryRect( FocusUnit, &q, rect, false );
		}
	}
	if ( ( indexes & FOCUS_BUILDINGS ) != 0 && g_BuildingProximityIndex.IsInitialised() ) {
		if ( nearest ) {
			const uint32_t id = g_BuildingProximityIndex.FindNearest( AcceptBuilding, &q, centre.x, centre.y );
			if ( Building *b = id != ProximityIndex::NONE ? BuildingOf( id ) : nullptr ) {
				Offer( q, b, b->position );
			}
		} else {
			g_BuildingProximityIndex.QueryRect( FocusBuilding, &q, rect, false );
		}
	}
	return q.result;
}

struct NearestQuery {
	int32_t	 player;
	Q_Vector centre;
	float	 radius2;
	bool	 respectHidden;
};

// Has no stowed test, unlike VisitUnit, so FindNearestEnemyUnit can return a unit that
// CountEnemyUnitsInRadius leaves out for the same circle.
bool AcceptEnemyUnit( uint32_t id, void *data ) {
	const NearestQuery &q = *static_cast<const NearestQuery *>( data );
	const Unit		   *u = UnitOf( id );
	// the distance first: the nearest search offers every unit on its way out, most of them far off
	return u != nullptr && Distance2( u->position, q.centre ) <= q.radius2 && IsLiveUnit( u ) &&
		   g_PlayerManager.AreEnemies( q.player, u->GetPlayer() ) && SeenDespiteHiding( u, q.player, q.respectHidden );
}

bool AcceptEnemyBuilding( uint32_t id, void *data ) {
	const NearestQuery &q = *static_cast<const NearestQuery *>( data );
	const Building	   *b = BuildingOf( id );
	return b != nullptr && Distance2( b->position, q.centre ) <= q.radius2 && IsLiveBuilding( b ) &&
		   g_PlayerManager.AreEnemies( q.player, b->GetOwner() );
}

// Whether a rectangle query round the centre meets an object the test accepts. A nearest search within the radius
// records only accepted objects whose filed ends lie within the radius on both axes, all of them inside this
// rectangle (a unit wider than the circle's square, more than the quantising): without one it finds nothing, and
// the rectangle's few cells cost far less than its walks out along both axes past every object refused.
struct AcceptProbe {
	ProximityCallback accept;
	NearestQuery	 *query;
	bool			  found;
};

// Returns false on the first accepted object to end the query, since one is enough to justify the
// nearest search.
bool ProbeAccepted( uint32_t id, void *data ) {
	AcceptProbe &p = *static_cast<AcceptProbe *>( data );
	p.found = p.accept( id, p.query );
	return !p.found;
}

// Must be given the same accept test and query as the FindNearest call that follows, or its answer
// says nothing about that search.
bool AnyAcceptedNear( ProximityIndex &index, ProximityCallback accept, NearestQuery &q, float radius ) {
	AcceptProbe p{ accept, &q, false };
	const float r = radius + 1.0f;
	const float rect[4] = { q.centre.x - r, q.centre.y - r, q.centre.x + r, q.centre.y + r };
	index.QueryRect( ProbeAccepted, &p, rect, true );
	return p.found;
}

} // namespace

// Compares start positions, not where the players' units are now. Slots are tried in ascending
// order with a strict comparison, so the lower slot wins a tie.
int32_t FindNearestEnemyStart( int32_t player, const Q_Vector &position ) {
	int32_t best = -1;
	float	bestDistance = 0.0f;
	for ( int32_t slot = 0; slot < Player::NATURE_SLOT; slot++ ) {
		const Player *p = g_PlayerManager.GetPlayer( slot );
		if ( slot == player || p == nullptr || !p->hasStartPosition || !g_PlayerManager.IsPlayerActive( slot ) ||
			 !g_PlayerManager.AreEnemies( player, slot ) ) {
			continue;
		}
		const float d = Distance2( p->startPosition, position );
		// Testing best for -1 makes the first candidate win whatever bestDistance holds, so its
		// starting 0 is not taken for a real distance.
		if ( best == -1 || d < bestDistance ) {
			best = slot;
			bestDistance = d;
		}
	}
	return best;
}

uint32_t CountEnemyUnitsInRadius( int32_t player, const Q_Vector &position, float radius, bool respectHidden ) {
	Search s = MakeSearch( player, position, radius, respectHidden, true );
	RunUnits( s, radius );
	return s.count;
}

uint32_t CountEnemyBuildingsInRadius( int32_t player, const Q_Vector &position, float radius ) {
	Search s = MakeSearch( player, position, radius, false, true );
	RunBuildings( s, radius );
	return s.count;
}

// coneAngle is the full opening: 90 accepts units up to 45 degrees to either side. With a zero
// direction, only units exactly at the position are counted.
uint32_t CountEnemyUnitsInCone( int32_t player, const Q_Vector &position, const Q_Vector &direction, float radius, float coneAngle,
								bool respectHidden ) {
	Search s = MakeSearch( player, position, radius, respectHidden, true );
	s.cone = true;
	s.direction = direction;
	s.halfAngle = coneAngle * 0.5f;
	RunUnits( s, radius );
	return s.count;
}

uint32_t CountAlliedUnitsInRadius( int32_t player, const Q_Vector &position, float radius ) {
	Search s = MakeSearch( player, position, radius, false, false );
	RunUnits( s, radius );
	return s.count;
}

// The list is emptied before the search, so it is empty, not stale, when the index is not set up.
// The pointers in it own nothing.
void CollectEnemyUnitsInRadius( int32_t player, const Q_Vector &position, float radius, std::vector<Unit *> &out, bool respectHidden ) {
	out.clear();
	Search s = MakeSearch( player, position, radius, respectHidden, true );
	s.units = &out;
	RunUnits( s, radius );
}

void CollectAlliedUnitsInRadius( int32_t player, const Q_Vector &position, float radius, std::vector<Unit *> &out ) {
	out.clear();
	Search s = MakeSearch( player, position, radius, false, false );
	s.units = &out;
	RunUnits( s, radius );
}

void CollectEnemyBuildingsInRadius( int32_t player, const Q_Vector &position, float radius, std::vector<Building *> &out ) {
	out.clear();
	Search s = MakeSearch( player, position, radius, false, true );
	s.buildings = &out;
	RunBuildings( s, radius );
}

void CollectAlliedBuildingsInRadius( int32_t player, const Q_Vector &position, float radius, std::vector<Building *> &out ) {
	out.clear();
	Search s = MakeSearch( player, position, radius, false, false );
	s.buildings = &out;
	RunBuildings( s, radius );
}

Unit *FindNearestEnemyUnit( int32_t player, const Q_Vector &position, float radius, bool respectHidden ) {
	// Written as a negated comparison so that a NaN radius is refused along with zero and negative
	// ones.
	if ( !g_UnitProximityIndex.IsInitialised() || !( radius > 0.0f ) ) {
		return nullptr;
	}
	NearestQuery q{ player, position, radius * radius, respectHidden };
	// The cheap probe runs first because a nearest search that finds nothing is the costly case.
	if ( !AnyAcceptedNear( g_UnitProximityIndex, AcceptEnemyUnit, q, radius ) ) {
		return nullptr;
	}
	const uint32_t id = g_UnitProximityIndex.FindNearest( AcceptEnemyUnit, &q, position.x, position.y, radius );
	return id != ProximityIndex::NONE ? UnitOf( id ) : nullptr;
}

Building *FindNearestEnemyBuilding( int32_t player, const Q_Vector &position, float radius ) {
	if ( !g_BuildingProximityIndex.IsInitialised() || !( radius > 0.0f ) ) {
		return nullptr;
	}
	NearestQuery q{ player, position, radius * radius, false };
	if ( !AnyAcceptedNear( g_BuildingProximityIndex, AcceptEnemyBuilding, q, radius ) ) {
		return nullptr;
	}
	const uint32_t id = g_BuildingProximityIndex.FindNearest( AcceptEnemyBuilding, &q, position.x, position.y, radius );
	return id != ProximityIndex::NONE ? BuildingOf( id ) : nullptr;
}

BaseObject *FindNearestEnemyObject( int32_t player, const Q_Vector &position, float radius, bool respectHidden ) {
	Unit	 *u = FindNearestEnemyUnit( player, position, radius, respectHidden );
	Building *b = FindNearestEnemyBuilding( player, position, radius );
	// With at most one found there is no distance to compare; when both are null, b is returned
	// and is null.
	if ( u == nullptr || b == nullptr ) {
		return u != nullptr ? static_cast<BaseObject *>( u ) : b;
	}
	return Distance2( u->position, position ) < Distance2( b->position, position ) ? static_cast<BaseObject *>( u ) : b;
}

// Walks the manager's whole building list instead of an index, so there is no radius and the cost
// grows with the number of buildings.
Building *FindNearestEnemyAimingBuilding( int32_t player, const Q_Vector &position ) {
	Building			   *best = nullptr;
	float					bestDistance = 0.0f;
	Q_List<Building>::Node *it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
		const int32_t owner = b->GetOwner();
		if ( owner == Player::NATURE_SLOT || !IsLiveBuilding( b ) || !g_PlayerManager.IsPlayerActive( owner ) ||
			 !g_PlayerManager.AreEnemies( player, owner ) || !CanAimBuildingType( b->GetType() ) ) {
			continue;
		}
		const float d = Distance2( b->position, position );
		if ( best == nullptr || d < bestDistance ) {
			best = b;
			bestDistance = d;
		}
	}
	return best;
}

// The result points into the map's own list of places, so it must not be kept beyond the life of
// that entry.
ComputerPlace *FindNearestCatapultPlace( RegionMap &map, const Q_Vector &position ) {
	ComputerPlace *best = nullptr;
	float		   bestDistance = 0.0f;
	for ( ComputerPlace &p : map.GetPlaces() ) {
		// A place without a building, or one whose handle gives no building, is passed over.
		const Building *b = p.building != ComputerPlace::NO_HANDLE ? g_BuildingManager.Resolve( ObjectHandle( p.building ) ) : nullptr;
		if ( b == nullptr || b->GetType() != CATAPULT_BUILDING_TYPE ) {
			continue;
		}
		const float d = Distance2( b->position, position );
		if ( best == nullptr || d < bestDistance ) {
			best = &p;
			bestDistance = d;
		}
	}
	return best;
}

// The order of the list outranks distance: a match for the first entry 50 away is taken before a
// match for the second entry 5 away.
BaseObject *FindAttackFocusTargetInRadius( int32_t player, const Q_Vector &centre, float radius, const std::vector<AttackFocus> &focus,
										   Unit *reference ) {
	if ( !( radius > 0.0f ) ) {
		return nullptr;
	}
	for ( const AttackFocus &entry : focus ) {
		if ( BaseObject *target = SearchFocus( player, centre, radius, entry, reference, false ) ) {
			return target;
		}
	}
	return nullptr;
}

// The 0 passed as radius is not used as a limit in this form. With a reference unit, each
// qualifying candidate the index offers costs a path search.
BaseObject *FindNearestAttackFocusTarget( int32_t player, const Q_Vector &position, const std::vector<AttackFocus> &focus, Unit *reference ) {
	for ( const AttackFocus &entry : focus ) {
		if ( BaseObject *target = SearchFocus( player, position, 0.0f, entry, reference, true ) ) {
			return target;
		}
	}
	return nullptr;
}

bool IsDropOffBuildingType( int32_t buildingType ) {
	const BuildingTypeRecord *row = BuildingTypeRow( buildingType );
	return row != nullptr && WorkerValues::IsDropOff( *row );
}

// Looks through the six trained-unit slots, where -1 marks an empty one, and stops at the first
// unit of the wanted kind. A building that trains both kinds satisfies both public predicates.
static bool TrainsKind( int32_t buildingType, bool workers ) {
	const BuildingTypeRecord *row = BuildingTypeRow( buildingType );
	if ( row == nullptr ) {
		return false;
	}
	for ( int32_t i = 0; i < 6; i++ ) {
		const int32_t		  t = BuildingTypeValue::TrainedUnit( *row, i );
		const UnitTypeRecord *unit = t != -1 ? ProducedUnitRow( t ) : nullptr;
		if ( unit != nullptr && UnitTypeValue::IsWorker( *unit ) == workers ) {
			return true;
		}
	}
	return false;
}

bool TrainsWorkerTypes( int32_t buildingType ) {
	return TrainsKind( buildingType, true );
}

bool TrainsNonWorkerTypes( int32_t buildingType ) {
	return TrainsKind( buildingType, false );
}

// One of the three bone controller values being other than -1 is enough.
bool CanAimBuildingType( int32_t buildingType ) {
	const BuildingTypeRecord *row = BuildingTypeRow( buildingType );
	if ( row == nullptr ) {
		return false;
	}
	for ( int32_t i = 0; i < 3; i++ ) {
		if ( BuildingTypeValue::BoneController( *row, i ) != -1 ) {
			return true;
		}
	}
	return false;
}

// A service pointer that is not set leaves its code at -1, which matches no case. The suborder is
// consulted when the order is not in the list, so order 11 with suborder 6 counts as fighting, and
// IsUnitWorking is true for it as well.
bool IsUnitFighting( const Unit *unit ) {
	if ( !IsLiveUnit( unit ) ) {
		return false;
	}
	const int32_t order = g_UnitServices.getOrderType != nullptr ? g_UnitServices.getOrderType( unit ) : -1;
	const int32_t suborder = g_UnitServices.getSuborderType != nullptr ? g_UnitServices.getSuborderType( unit ) : -1;
	switch ( order ) {
		case 5:
		case 7:
		case 8:
		case 9:
		case 10:
		case 17:
		case 32: return true;
		default: break;
	}
	return ( suborder >= 5 && suborder <= 13 ) || suborder == 17 || suborder == 18 || suborder == 23 || suborder == 27;
}

bool IsUnitWorking( const Unit *unit ) {
	if ( !IsLiveUnit( unit ) ) {
		return false;
	}
	const int32_t order = g_UnitServices.getOrderType != nullptr ? g_UnitServices.getOrderType( unit ) : -1;
	const int32_t suborder = g_UnitServices.getSuborderType != nullptr ? g_UnitServices.getSuborderType( unit ) : -1;
	return order == 11 || ( order >= 22 && order <= 27 ) || suborder == 19;
}
