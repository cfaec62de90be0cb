/*
 * Picks what a unit should attack, heal or go to. A search first looks at the units already
 * fighting the searcher, then fills a TargetSearchRecord and has a spatial index call a collector
 * with the ids in a square around a centre. The collector filters them and inserts the survivors,
 * sorted by a distance key, into one of two file-wide lists, which the search then walks with
 * finer tests for a standing place, a path or the weapon's reach. Those lists are shared by all
 * searches, so a query must clear its list first and its result must be used before the next
 * query. The out parameters are written just before a search returns true.
 */
#include "pathing/PathManager.h"
#include "units/Unit.h"
#include "units/UnitCombatInternal.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "units/UnitTypeFields.h"
#include "world/FogOfWar.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"

// Starting value for the minimum searches below; their strict comparison lets any smaller distance
// replace it.
static constexpr float	  MAX_FLOAT = 3.4028235e38f;
// Added to the search radius in step 6 of FindTargetWithLeash, so a chased unit is kept a little
// beyond the range at which a new one would be found. With a radius of 12 it is let go beyond 14.
static constexpr float	  CHASE_MARGIN = 2.0f;
// Taken off a squared distance, so its weight shrinks with range. A current target at distance 3
// has key 9 - 4 = 5, and a rival must be nearer than about 2.24 to win; at distance 10 the key is
// 96 and a rival at 9.7 already wins.
static constexpr float	  CURRENT_TARGET_BONUS = 4.0f;
// Also in squared units. CollectEnemyBuildings can subtract it twice, once for the order and once
// for the suborder.
static constexpr float	  ORDERED_BUILDING_BONUS = 25.0f;
// Compared with a strict less-than, so a unit at exactly three quarters of its health does not
// count as hurt.
static constexpr float	  HURT_FRACTION = 0.75f;
static constexpr float	  STANDING_TOLERANCE = 1e-8f;
static constexpr uint32_t FLAGS_ALL = 63;
// FindTargetForGuard sizes its buffer at twice this, 128 handles, which melee and ranged attackers
// share.
static constexpr uint32_t MAX_BUILDING_ATTACKERS = 64;

// Used for enemies, hurt allies and units near a point alike. The entries are slots, not handles,
// so they are meant for use straight after the query.
TargetCandidateList g_UnitCandidates( 24 );
TargetCandidateList g_BuildingCandidates( 8 );

/*
================
TargetCandidateList::InsertSorted
================
*/
bool TargetCandidateList::InsertSorted( float key, uint32_t slot ) {
	// A full list refuses the newcomer whatever its key; entries already held are not pushed out.
	if ( IsFull() ) {
		return false;
	}
	// With no larger key found the entry goes to the end. The strict test places equal keys behind
	// the ones already there, so ties keep their order of arrival: inserting 4 into 1, 4, 9 puts
	// it at index 2.
	uint32_t at = count;
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( entries[i].key > key ) {
			at = i;
			break;
		}
	}
	// Moves from the back so that an entry is copied on before it is overwritten. This needs one
	// free place behind the last entry, which the IsFull test has ensured.
	for ( uint32_t i = count; i > at; i-- ) {
		entries[i] = entries[i - 1];
	}
	entries[at].key = key;
	entries[at].slot = slot;
	count++;
	return true;
}

// A player outside 0 to NUM_PLAYERS - 1, or fog that is not initialised, makes the point count as
// visible, so the searches then run without a fog filter.
bool IsPointVisibleTo( int32_t player, float x, float y ) {
	if ( player < 0 || player >= Unit::NUM_PLAYERS || !g_FogOfWar.IsInitialised() ) {
		return true;
	}
	return g_FogOfWar.IsPointVisible( player, x, y );
}

// ---- what the searches read of the orders ----

static int32_t OrderTypeOf( const Unit *u ) {
	// Without the service the answer is -1, which equals none of the order types compared below,
	// so the steps tied to an order are skipped.
	return g_UnitServices.getOrderType != nullptr ? g_UnitServices.getOrderType( u ) : -1;
}

static int32_t SuborderTypeOf( const Unit *u ) {
	return g_UnitServices.getSuborderType != nullptr ? g_UnitServices.getSuborderType( u ) : -1;
}

// Both handles are defined on return. They are set to NO_HANDLE again when the service reports
// failure, so that nothing it may have written before failing is used.
static void SuborderTargetsOf( const Unit *u, uint32_t &unitHandle, uint32_t &buildingHandle ) {
	unitHandle = Unit::NO_HANDLE;
	buildingHandle = Unit::NO_HANDLE;
	if ( g_UnitServices.getSuborderTargets != nullptr && !g_UnitServices.getSuborderTargets( u, unitHandle, buildingHandle ) ) {
		unitHandle = Unit::NO_HANDLE;
		buildingHandle = Unit::NO_HANDLE;
	}
}

// Without a path manager nothing is reachable, so the steps that ask this find no target. Steps 1
// and 6 of FindTargetWithLeash do not ask.
static bool IsReachableFrom( const Unit &unit, const Q_Vector &goal ) {
	return g_PathManager != nullptr && g_PathManager->IsReachable( unit.position, goal, unit.pathRequest );
}

// The test avoids a division by zero. A maximum of 0 gives the fraction 0, which is below
// HURT_FRACTION and so counts as hurt.
static float HealthFraction( const Unit &u ) {
	const float maximum = u.GetMaxHealth();
	return maximum > 0.0f ? u.health / maximum : 0.0f;
}

// ---- the search record and the four collectors ----

struct TargetSearchRecord {
	const Unit *searcher;
	// Kept squared so that the collectors can compare without taking a root for each candidate.
	float		radiusSquared;
	uint32_t	currentTarget; // the unit the searcher attacks now
	int32_t		orderType;
	uint32_t	orderBuilding;	  // the building of an attack-building order
	uint32_t	suborderBuilding; // the building of a building suborder 9, 10 or 18
};

// Reads the orders once, before the query, so the collectors need no service call per candidate
// for them. Handles that do not apply become NO_HANDLE.
static void FillRecord( TargetSearchRecord &r, const Unit &searcher, float radius ) {
	r.searcher = &searcher;
	r.radiusSquared = radius * radius;
	uint32_t unitHandle, buildingHandle;
	SuborderTargetsOf( &searcher, unitHandle, buildingHandle );
	r.currentTarget = unitHandle;
	const int32_t suborder = SuborderTypeOf( &searcher );
	r.suborderBuilding = ( suborder == 9 || suborder == 10 || suborder == 18 ) ? buildingHandle : Unit::NO_HANDLE;
	r.orderType = OrderTypeOf( &searcher );
	r.orderBuilding = Unit::NO_HANDLE;
	int32_t	 kind;
	uint32_t target;
	// The target is asked for with order type 7 alone. The returned kind is not looked at: the
	// order type already tells that target is a building handle.
	if ( r.orderType == 7 && g_UnitServices.getOrderTarget != nullptr && g_UnitServices.getOrderTarget( &searcher, kind, target ) ) {
		r.orderBuilding = target;
	}
}

// Writes minimum x, minimum y, maximum x, maximum y: centre (10, 20) with half 5 gives 5, 15, 15,
// 25. The corners lie about 1.41 times half away, which is why the collectors test the distance
// again.
static void SearchRect( const Q_Vector &centre, float half, float rect[4] ) {
	rect[0] = centre.x - half;
	rect[1] = centre.y - half;
	rect[2] = centre.x + half;
	rect[3] = centre.y + half;
}

// Turns an id from the index into a unit, or null when it is out of range, released or without a
// handle. The range test has to come before GetUnit.
static const Unit *LiveUnitAt( uint32_t slot ) {
	if ( slot >= UnitManagerClass::NUM_UNITS ) {
		return nullptr;
	}
	const Unit *u = g_UnitManager.GetUnit( slot );
	return u->IsReleased() || u->GetObjectHandle().IsNone() ? nullptr : u;
}

// Query callback for attackable enemies. It returns true on every path, so its result does not
// tell whether the unit was taken.
static bool CollectEnemyUnits( uint32_t id, void *data ) {
	const TargetSearchRecord *r = static_cast<const TargetSearchRecord *>( data );
	const Unit				 *s = r->searcher;
	const Unit				 *u = LiveUnitAt( id );
	// 1
	if ( u == nullptr || u->GetFixtureId() != -1 || !g_PlayerManager.AreEnemies( s->GetPlayer(), u->GetPlayer() ) ||
		 u->IsDeadOrIncapacitated() || ( u->IsHidden() && !u->IsDetectedByPlayer( s->GetPlayer() ) ) ||
		 u->GetBehaviourState() == 10 || !s->CanAttackUnit( *u ) || !s->HasFreeMeleeSlotOn( *u ) ||
		 !IsUnitVisibleTo( s->GetPlayer(), *u ) ) {
		return true;
	}
	// 2
	float key = s->GetRangedWeapon() == -1 ? s->position.DistanceSquared( u->position ) : s->position.DistanceSquared2D( u->position );
	// A searcher without a ranged weapon is measured in three dimensions, so height counts against
	// a melee unit; with one, the distance is taken on the ground plane. The same value serves as
	// range test and sort key.
	if ( key > r->radiusSquared ) {
		return true;
	}
	// 3
	if ( u->GetObjectHandle().word == r->currentTarget ) {
		// Applied after the radius test, so the bonus changes the order of candidates but cannot
		// bring in one that is out of range. The key is held at 0 or above.
		key = key - CURRENT_TARGET_BONUS;
		key = key < 0.0f ? 0.0f : key;
	}
	// 4
	g_UnitCandidates.InsertSorted( key, id );
	return true;
}

// Query callback for enemy buildings. It does not ask whether the building is attackable; the
// searches test that when they walk the list.
static bool CollectEnemyBuildings( uint32_t id, void *data ) {
	const TargetSearchRecord *r = static_cast<const TargetSearchRecord *>( data );
	const Unit				 *s = r->searcher;
	UnitBuildingView		  b;
	// 1
	if ( !GetCombatBuilding( id, b ) || !g_PlayerManager.AreEnemies( s->GetPlayer(), b.owner ) || b.destroyed ||
		 !IsPointVisibleTo( s->GetPlayer(), b.position.x, b.position.y ) ) {
		return true;
	}
	// 2
	float key = s->GetRangedWeapon() == -1 ? s->position.DistanceSquared( b.position ) : s->position.DistanceSquared2D( b.position );
	// This first key serves the range test alone and depends on the weapon. The sort key is
	// computed afresh below, on the ground plane for every searcher.
	if ( key > r->radiusSquared ) {
		return true;
	}
	// 3
	key = s->position.DistanceSquared2D( b.position );
	// A building with a fire value sorts as if farther away: at distance 6 its key is 72 instead
	// of 36, so one without fire value at distance 8, key 64, comes first.
	if ( b.fireValue > 0.0f ) {
		key = key * 2.0f;
	}
	// 4
	if ( r->orderType == 7 && r->orderBuilding == b.handle ) {
		// Subtracted after the doubling, so the bonus counts in full. A building with fire value
		// at squared distance 40 goes 80, then 55 when it is the ordered one.
		key = key - ORDERED_BUILDING_BONUS;
		key = key < 0.0f ? 0.0f : key;
	}
	// Tested separately from the order, so the two bonuses add up: the 55 above becomes 30 when
	// the suborder names the same building.
	if ( r->suborderBuilding == b.handle ) {
		key = key - ORDERED_BUILDING_BONUS;
		key = key < 0.0f ? 0.0f : key;
	}
	// 5
	g_BuildingCandidates.InsertSorted( key, id );
	return true;
}

// Query callback for healers. The searcher needs no test of its own: FindHealTarget has already
// returned it when hurt, and when it is not, the health test here drops it.
static bool CollectHurtAllies( uint32_t id, void *data ) {
	const TargetSearchRecord *r = static_cast<const TargetSearchRecord *>( data );
	const Unit				 *s = r->searcher;
	const Unit				 *u = LiveUnitAt( id );
	if ( u == nullptr || u->GetFixtureId() != -1 || !g_PlayerManager.AreAllies( s->GetPlayer(), u->GetPlayer() ) ||
		 u->IsDeadOrIncapacitated() || !( HealthFraction( *u ) < HURT_FRACTION ) || !IsUnitVisibleTo( s->GetPlayer(), *u ) ) {
		return true;
	}
	const float key = s->position.DistanceSquared2D( u->position );
	if ( key > r->radiusSquared ) {
		return true;
	}
	g_UnitCandidates.InsertSorted( key, id );
	return true;
}

// Query callback that takes units of any player, friend or foe, and leaves out hidden units that
// the searcher's player has not detected.
static bool CollectUnitsNearPoint( uint32_t id, void *data ) {
	const TargetSearchRecord *r = static_cast<const TargetSearchRecord *>( data );
	const Unit				 *s = r->searcher;
	const Unit				 *u = LiveUnitAt( id );
	// The searcher never answers itself.
	if ( u == nullptr || u == s || u->GetFixtureId() != -1 || u->IsDeadOrIncapacitated() ||
		 ( u->IsHidden() && !u->IsDetectedByPlayer( s->GetPlayer() ) ) || u->GetBehaviourState() == 10 ||
		 !s->HasFreeMeleeSlotOn( *u ) || !IsUnitVisibleTo( s->GetPlayer(), *u ) ) {
		return true;
	}
	const float key = s->position.DistanceSquared2D( u->position );
	if ( key > r->radiusSquared ) {
		return true;
	}
	g_UnitCandidates.InsertSorted( key, id );
	return true;
}

// ---- shared pieces of the searches ----

// An attacker from a list: live, attackable, with a free melee slot and visible to the searcher's player.
static const Unit *PassAttackerTest( const Unit &searcher, uint32_t attacker ) {
	// The lists hold handles, so an attacker that no longer resolves comes back null and is
	// skipped.
	const Unit *u = g_UnitManager.GetUnitByHandleWord( attacker );
	if ( u == nullptr || u->IsDeadOrIncapacitated() || !searcher.CanAttackUnit( *u ) || !searcher.HasFreeMeleeSlotOn( *u ) ||
		 !IsUnitVisibleTo( searcher.GetPlayer(), *u ) ) {
		return nullptr;
	}
	return u;
}

// A searcher for which this holds does not pick targets by itself in FindTargetWithLeash: steps 3
// and 8 are left out, while attackers, the chased unit and buildings shooting at it are still
// answered.
static bool IsAutoTargetExcluded( const Unit &u ) {
	const UnitTypeRecord *t = u.GetTypeRecord();
	return ( t != nullptr && UnitTypeValue::HasNoAutoTarget( *t ) ) || u.IsPassive() || u.GetBehaviourState() == 10;
}

// The list is cleared before the index is tested, so a missing index yields an empty list rather
// than the entries of an earlier search.
static void QueryEnemyUnits( TargetSearchRecord &r, float radius ) {
	g_UnitCandidates.Clear();
	if ( !g_UnitProximityIndex.IsInitialised() ) {
		return;
	}
	float rect[4];
	SearchRect( r.searcher->position, radius, rect );
	g_UnitProximityIndex.QueryRect( CollectEnemyUnits, &r, rect, false );
}

static void QueryEnemyBuildings( TargetSearchRecord &r, float radius ) {
	g_BuildingCandidates.Clear();
	if ( !g_BuildingProximityIndex.IsInitialised() ) {
		return;
	}
	float rect[4];
	SearchRect( r.searcher->position, radius, rect );
	g_BuildingProximityIndex.QueryRect( CollectEnemyBuildings, &r, rect, false );
}

// The next live building slot that shoots at the unit and its player sees; -1 at the end.
static int32_t NextBuildingShootingAt( const Unit &unit, int32_t slot, UnitBuildingView &b ) {
	// Fills b as a side effect. When a slot is returned, b therefore describes that building, and
	// the callers read its position and handle from it; after -1 its content must not be used.
	const auto passes = [&unit, &b]( uint32_t id ) {
		return GetCombatBuilding( id, b ) && !b.destroyed && b.attackable && IsPointVisibleTo( unit.GetPlayer(), b.position.x, b.position.y );
	};
	// The buildings' own walk over those aiming at the unit, in slot order.
	if ( g_UnitServices.getNextBuildingTargetingUnit != nullptr ) {
		// slot follows s, so the walk goes on only while the service returns higher slots; a
		// repeated, lower or negative slot ends it.
		for ( int32_t s = g_UnitServices.getNextBuildingTargetingUnit( &unit, slot ); s > slot;
			  s = g_UnitServices.getNextBuildingTargetingUnit( &unit, s ) ) {
			if ( passes( static_cast<uint32_t>( s ) ) ) {
				return s;
			}
			slot = s;
		}
		return -1;
	}
	// Without a targeting answer no building shoots at anyone: the walk would pass none.
	if ( g_UnitServices.getNextBuilding == nullptr || g_UnitServices.isTargetingUnit == nullptr ) {
		return -1;
	}
	// Slots only go up, so a walk ends even when the service repeats itself.
	for ( int32_t s = g_UnitServices.getNextBuilding( -1, slot ); s > slot; s = g_UnitServices.getNextBuilding( -1, s ) ) {
		const uint32_t id = static_cast<uint32_t>( s );
		// Targeting is asked first, so b is filled just for buildings that aim at the unit.
		if ( g_UnitServices.isTargetingUnit( id, &unit ) && passes( id ) ) {
			return s;
		}
		slot = s;
	}
	return -1;
}

/*
================
Unit::FindTargetWithLeash

The nine steps of the target search; with a leash centre the positions must lie near it.
================
*/
bool Unit::FindTargetWithLeash( uint32_t &outHandle, bool &isBuilding, const Q_Vector *centre, float leash ) {
	// Scratch for all steps: a position search writes the standing place and IsReachableFrom reads
	// it straight afterwards. The steps run in order of priority, and the first one with a result
	// ends the search.
	Q_Vector spot;
	// 1
	{
		const Unit		*best = nullptr;
		float			 bestDistance = MAX_FLOAT;
		AttackerIterator it;
		// Step 1 answers the nearest melee attacker. No path is asked for, and without a leash
		// centre no standing place either.
		for ( uint32_t h = GetFirstMeleeAttacker( it ); h != NO_HANDLE; h = GetNextMeleeAttacker( it ) ) {
			const Unit *u = PassAttackerTest( *this, h );
			if ( u == nullptr ) {
				continue;
			}
			if ( centre != nullptr && !FindAttackPositionNear( *u, spot, *centre, leash ) ) {
				continue;
			}
			// With a leash the distance is measured on the ground plane, without one in three
			// dimensions.
			const float d = centre != nullptr ? position.Distance2D( u->position ) : position.Distance( u->position );
			if ( d < bestDistance ) {
				bestDistance = d;
				best = u;
			}
		}
		if ( best != nullptr ) {
			outHandle = best->GetObjectHandle().word;
			isBuilding = false;
			return true;
		}
	}
	// 2
	if ( CanHeal() ) {
		// A healer gets no further: it defends itself against melee attackers and otherwise
		// reports no target.
		return false;
	}
	// 3
	const float		   radius = GetTargetSearchRadius();
	const bool		   excluded = IsAutoTargetExcluded( *this );
	TargetSearchRecord record;
	FillRecord( record, *this, radius );
	// Needed although QueryEnemyUnits clears as well: for an excluded unit no query runs, and step
	// 4 would otherwise walk the entries of an earlier search.
	g_UnitCandidates.Clear();
	if ( !excluded ) {
		QueryEnemyUnits( record, radius );
	}
	// 4
	for ( uint32_t i = 0; i < g_UnitCandidates.GetCount(); i++ ) {
		// The collector accepted only slots with a live unit, so no null test follows. The list is
		// sorted by key, so the first candidate with a place and a path is the preferred one.
		const Unit *u = g_UnitManager.GetUnit( g_UnitCandidates[i].slot );
		const bool	found = centre != nullptr ? FindAttackPositionNear( *u, spot, *centre, leash ) : FindAttackPosition( *u, spot );
		if ( found && IsReachableFrom( *this, spot ) ) {
			outHandle = u->GetObjectHandle().word;
			isBuilding = false;
			return true;
		}
	}
	// 5
	{
		const Unit		*best = nullptr;
		float			 bestDistance = MAX_FLOAT;
		AttackerIterator it;
		// Step 5 asks more of ranged attackers than step 1 did of melee ones: a standing place and
		// a path to it. It comes after step 4, so an enemy from the list goes before a distant
		// shooter.
		for ( uint32_t h = GetFirstRangedAttacker( it ); h != NO_HANDLE; h = GetNextRangedAttacker( it ) ) {
			const Unit *u = PassAttackerTest( *this, h );
			if ( u == nullptr ) {
				continue;
			}
			const bool found = centre != nullptr ? FindAttackPositionNear( *u, spot, *centre, leash ) : FindAttackPosition( *u, spot );
			if ( !found || !IsReachableFrom( *this, spot ) ) {
				continue;
			}
			const float d = position.Distance2D( u->position );
			if ( d < bestDistance ) {
				bestDistance = d;
				best = u;
			}
		}
		if ( best != nullptr ) {
			outHandle = best->GetObjectHandle().word;
			isBuilding = false;
			return true;
		}
	}
	// 6
	const int32_t suborder = SuborderTypeOf( this );
	if ( suborder == 5 || suborder == 6 || suborder == 7 ) {
		uint32_t chased, building;
		SuborderTargetsOf( this, chased, building );
		const Unit *u = g_UnitManager.GetUnitByHandleWord( chased );
		// Step 6 keeps hold of the unit being chased when nothing better turned up. The leash is
		// checked under order type 3 alone, and against the chased unit's own distance from the
		// centre. The null test on centre must come before it is dereferenced.
		if ( u != nullptr && position.Distance2D( u->position ) <= radius + CHASE_MARGIN &&
			 ( centre == nullptr || OrderTypeOf( this ) != 3 || u->position.Distance( *centre ) <= leash ) ) {
			outHandle = u->GetObjectHandle().word;
			isBuilding = false;
			return true;
		}
	}
	// 7
	{
		UnitBuildingView b;
		uint32_t		 bestHandle = NO_HANDLE;
		float			 bestDistance = MAX_FLOAT;
		// Step 7 takes the nearest building shooting at the unit. Passing s back in continues the
		// walk behind the last slot returned.
		for ( int32_t s = NextBuildingShootingAt( *this, -1, b ); s >= 0; s = NextBuildingShootingAt( *this, s, b ) ) {
			int32_t	   index = -1;
			bool	   melee = false;
			const bool found = centre != nullptr ? FindBuildingAttackPositionNear( static_cast<uint32_t>( s ), index, spot, melee, *centre, leash ) : FindBuildingAttackPosition( static_cast<uint32_t>( s ), index, spot, melee, FLAGS_ALL );
			if ( !found || !IsReachableFrom( *this, spot ) ) {
				continue;
			}
			const float d = position.Distance2D( b.position );
			if ( d < bestDistance ) {
				bestDistance = d;
				// The handle is copied out because the next turn of the loop overwrites b.
				bestHandle = b.handle;
			}
		}
		if ( bestHandle != NO_HANDLE ) {
			outHandle = bestHandle;
			isBuilding = true;
			return true;
		}
	}
	// 8
	if ( !excluded ) {
		// The building query waits until here, so a search that ends earlier does not pay for it.
		// The record from step 3 is reused, with the same radius.
		QueryEnemyBuildings( record, radius );
		for ( uint32_t i = 0; i < g_BuildingCandidates.GetCount(); i++ ) {
			const uint32_t	 slot = g_BuildingCandidates[i].slot;
			UnitBuildingView b;
			// The list holds slots alone, so the view is read again before its handle and
			// attackable flag are used.
			if ( !GetCombatBuilding( slot, b ) || !b.attackable ) {
				continue;
			}
			int32_t	   index = -1;
			bool	   melee = false;
			const bool found = centre != nullptr ? FindBuildingAttackPositionNear( slot, index, spot, melee, *centre, leash ) : FindBuildingAttackPosition( slot, index, spot, melee, FLAGS_ALL );
			if ( found && IsReachableFrom( *this, spot ) ) {
				outHandle = b.handle;
				isBuilding = true;
				return true;
			}
		}
	}
	// 9
	return false;
}

bool Unit::FindTarget( uint32_t &outHandle, bool &isBuilding ) {
	// The null centre switches off the leash tests, so the length 0 is not used as a limit.
	return FindTargetWithLeash( outHandle, isBuilding, nullptr, 0.0f );
}

bool Unit::FindTargetNear( uint32_t &outHandle, bool &isBuilding, const Q_Vector &centre, float leash ) {
	return FindTargetWithLeash( outHandle, isBuilding, &centre, leash );
}

/*
================
Unit::FindTargetForGuard

The attackers of the guarded unit or building first, then the leashed search.
================
*/
bool Unit::FindTargetForGuard( uint32_t &outHandle, bool &isBuilding, const Q_Vector &centre, float leash ) {
	int32_t	 kind = -1;
	uint32_t guarded = NO_HANDLE;
	if ( OrderTypeOf( this ) == 2 && g_UnitServices.getOrderTarget != nullptr && g_UnitServices.getOrderTarget( this, kind, guarded ) ) {
		// Filled by either the unit branch or the building branch, as kind cannot be both 0 and 1;
		// count says how many entries are valid.
		uint32_t	attackers[MAX_BUILDING_ATTACKERS * 2];
		uint32_t	count = 0;
		// 1
		const Unit *unit = kind == 0 ? g_UnitManager.GetUnitByHandleWord( guarded ) : nullptr;
		if ( unit != nullptr && !unit->IsDeadOrIncapacitated() ) {
			AttackerIterator it;
			// Melee attackers go in first and ranged ones share what room is left. The count test
			// precedes the write, so attackers beyond 128 are dropped.
			for ( uint32_t h = unit->GetFirstMeleeAttacker( it ); h != NO_HANDLE && count < MAX_BUILDING_ATTACKERS * 2; h = unit->GetNextMeleeAttacker( it ) ) {
				attackers[count++] = h;
			}
			for ( uint32_t h = unit->GetFirstRangedAttacker( it ); h != NO_HANDLE && count < MAX_BUILDING_ATTACKERS * 2; h = unit->GetNextRangedAttacker( it ) ) {
				attackers[count++] = h;
			}
		}
		// 2
		UnitBuildingView b;
		const bool		 guardsBuilding = kind == 1 && ResolveCombatBuilding( guarded, b ) && !b.destroyed && b.attackable;
		if ( guardsBuilding && g_UnitServices.getBuildingAttackers != nullptr && g_UnitServices.getBuildingSlot != nullptr ) {
			const uint32_t slot = static_cast<uint32_t>( g_UnitServices.getBuildingSlot( guarded ) );
			const uint32_t capacity = MAX_BUILDING_ATTACKERS * 2;
			count = g_UnitServices.getBuildingAttackers( slot, false, attackers, capacity );
			// The service may report more than it was given room for. Without the cap, attackers +
			// count would point past the buffer and capacity - count would wrap, being unsigned:
			// 150 becomes 128, which leaves room for 0.
			count = count > capacity ? capacity : count;
			const uint32_t more = g_UnitServices.getBuildingAttackers( slot, true, attackers + count, capacity - count );
			// The same cap for the second call: with 100 already stored, a reported 40 adds 28.
			count += more > capacity - count ? capacity - count : more;
		}
		const Unit *best = nullptr;
		float		bestDistance = MAX_FLOAT;
		Q_Vector	spot;
		for ( uint32_t i = 0; i < count; i++ ) {
			const Unit *u = g_UnitManager.GetUnitByHandleWord( attackers[i] );
			// An attacker qualifies when there is a place to attack it from within the leash of
			// the guarded spot.
			if ( u == nullptr || !FindAttackPositionNear( *u, spot, centre, leash ) ) {
				continue;
			}
			// The squared distance is enough here, since the values are only compared with each
			// other.
			const float d2 = position.DistanceSquared( u->position );
			if ( d2 < bestDistance ) {
				bestDistance = d2;
				best = u;
			}
		}
		if ( best != nullptr ) {
			outHandle = best->GetObjectHandle().word;
			isBuilding = false;
			return true;
		}
		// With no attacker to answer, the guard helps with the guarded unit's own fight: it takes
		// that unit's target if the suborder is 12, 6 or 5 and the target can be attacked within
		// the leash.
		if ( unit != nullptr && !unit->IsDeadOrIncapacitated() ) {
			const int32_t suborder = SuborderTypeOf( unit );
			if ( suborder == 12 || suborder == 6 || suborder == 5 ) {
				uint32_t targetHandle, building;
				SuborderTargetsOf( unit, targetHandle, building );
				const Unit *t = g_UnitManager.GetUnitByHandleWord( targetHandle );
				if ( t != nullptr && !t->IsDeadOrIncapacitated() && FindAttackPositionNear( *t, spot, centre, leash ) ) {
					outHandle = t->GetObjectHandle().word;
					isBuilding = false;
					return true;
				}
			}
		}
	}
	// 3
	return FindTargetNear( outHandle, isBuilding, centre, leash );
}

/*
================
Unit::FindTargetInRange

Only what the unit reaches from where it stands.
================
*/
bool Unit::FindTargetInRange( uint32_t &outHandle, bool &isBuilding ) {
	// Both melee limits include the searcher's own radius; the target's radius is added in
	// reachDistance. With radii of 0.5 each and a melee range of 0 to 1, the distance must lie
	// between 1 and 2.
	const float mMin = GetRadius() + GetMeleeMinRange();
	const float mMax = GetRadius() + GetMeleeMaxRange();
	const bool	ranged = GetRangedWeapon() != -1;
	const float pMin = ranged ? GetRangedMinRange() : 0.0f;
	const float pMax = ranged ? GetRangedMaxRange() : 0.0f;
	const auto	reachDistance = [&]( const Unit &t, float &e ) -> bool {
		 Q_Vector aim;
		 t.GetAimPoint( aim );
		 // The distance runs to the aim point, not to the unit's position, and is handed back
		 // through e for picking the nearest.
		 e = position.Distance( aim );
		 // Inside the ranged band the line of fire alone decides: a blocked shot returns false
		 // without trying the melee band.
		 if ( ranged && pMin <= e && e <= pMax ) {
			 return HasLineOfFireTo( t );
		 }
		 return t.GetRadius() + mMin <= e && e <= t.GetRadius() + mMax;
	};
	// 1, 2
	for ( int32_t list = 0; list < 2; list++ ) {
		// Turn 0 takes the melee attackers, turn 1 the ranged ones. A hit in turn 0 returns at
		// once, so a melee attacker goes before a nearer ranged one.
		const Unit		*best = nullptr;
		float			 bestDistance = MAX_FLOAT;
		AttackerIterator it;
		uint32_t		 h = list == 0 ? GetFirstMeleeAttacker( it ) : GetFirstRangedAttacker( it );
		for ( ; h != NO_HANDLE; h = list == 0 ? GetNextMeleeAttacker( it ) : GetNextRangedAttacker( it ) ) {
			const Unit *u = PassAttackerTest( *this, h );
			float		e;
			// The order of the tests matters: e has a value only once reachDistance has run.
			if ( u != nullptr && reachDistance( *u, e ) && e < bestDistance ) {
				bestDistance = e;
				best = u;
			}
		}
		if ( best != nullptr ) {
			outHandle = best->GetObjectHandle().word;
			isBuilding = false;
			return true;
		}
	}
	// 3
	const float		   radius = GetTargetSearchRadius();
	TargetSearchRecord record;
	FillRecord( record, *this, radius );
	QueryEnemyUnits( record, radius );
	{
		const Unit *best = nullptr;
		float		bestDistance = MAX_FLOAT;
		// The whole list is walked instead of stopping at the first hit, because the sort key
		// contains the current target bonus and is not measured to the aim point, so its order can
		// differ from that of e.
		for ( uint32_t i = 0; i < g_UnitCandidates.GetCount(); i++ ) {
			const Unit *u = g_UnitManager.GetUnit( g_UnitCandidates[i].slot );
			float		e;
			if ( reachDistance( *u, e ) && e < bestDistance ) {
				bestDistance = e;
				best = u;
			}
		}
		if ( best != nullptr ) {
			outHandle = best->GetObjectHandle().word;
			isBuilding = false;
			return true;
		}
	}
	// 4
	Q_Vector spot;
	{
		UnitBuildingView b;
		uint32_t		 bestHandle = NO_HANDLE;
		float			 bestDistance = MAX_FLOAT;
		for ( int32_t s = NextBuildingShootingAt( *this, -1, b ); s >= 0; s = NextBuildingShootingAt( *this, s, b ) ) {
			int32_t index = -1;
			bool	melee = false;
			if ( !FindBuildingAttackPosition( static_cast<uint32_t>( s ), index, spot, melee, FLAGS_ALL ) || !IsReachableFrom( *this, spot ) ) {
				continue;
			}
			const float d = position.Distance( b.position );
			// For buildings the limits themselves are excluded and no target radius is added.
			// Without a ranged weapon pMin and pMax are both 0, so the first band cannot match.
			if ( ( ( pMin < d && d < pMax ) || ( mMin < d && d < mMax ) ) && d < bestDistance ) {
				bestDistance = d;
				bestHandle = b.handle;
			}
		}
		if ( bestHandle != NO_HANDLE ) {
			outHandle = bestHandle;
			isBuilding = true;
			return true;
		}
	}
	// 5
	if ( GetBehaviourState() != 10 ) {
		QueryEnemyBuildings( record, radius );
		for ( uint32_t i = 0; i < g_BuildingCandidates.GetCount(); i++ ) {
			const uint32_t	 slot = g_BuildingCandidates[i].slot;
			UnitBuildingView b;
			int32_t			 index = -1;
			bool			 melee = false;
			if ( !GetCombatBuilding( slot, b ) || !b.attackable || !FindBuildingAttackPosition( slot, index, spot, melee, FLAGS_ALL ) ||
				 !IsReachableFrom( *this, spot ) ) {
				continue;
			}
			// The place found must be where the unit already stands, as this search may not make
			// it walk.
			if ( spot.Distance( position ) <= STANDING_TOLERANCE ) {
				outHandle = b.handle;
				isBuilding = true;
				return true;
			}
		}
	}
	// 6
	return false;
}

/*
================
Unit::FindHealTarget

Itself when hurt, then its own player's hurt units nearest first, then its allies'.
================
*/
bool Unit::FindHealTarget( uint32_t &outHandle ) {
	// 1
	if ( !CanHeal() ) {
		// outHandle stays untouched here, so callers must go by the return value.
		return false;
	}
	// 2
	if ( HealthFraction( *this ) < HURT_FRACTION ) {
		// A hurt healer picks itself before any query and needs neither a place nor a path.
		outHandle = handle.word;
		return true;
	}
	// 3
	const float		   radius = GetHealSearchRadius();
	TargetSearchRecord record;
	FillRecord( record, *this, radius );
	g_UnitCandidates.Clear();
	if ( g_UnitProximityIndex.IsInitialised() ) {
		float rect[4];
		SearchRect( position, radius, rect );
		g_UnitProximityIndex.QueryRect( CollectHurtAllies, &record, rect, false );
	}
	// 4
	Q_Vector spot;
	// Two walks over one sorted list. Turn 0 skips the units of other players, turn 1 those of the
	// healer's own, so an own hurt unit at distance 10 goes before an ally at distance 2, provided
	// it can be reached.
	for ( int32_t pass = 0; pass < 2; pass++ ) {
		for ( uint32_t i = 0; i < g_UnitCandidates.GetCount(); i++ ) {
			const Unit *u = g_UnitManager.GetUnit( g_UnitCandidates[i].slot );
			if ( ( u->GetPlayer() == player ) != ( pass == 0 ) ) {
				continue;
			}
			if ( FindHealPosition( *u, spot ) && IsReachableFrom( *this, spot ) ) {
				outHandle = u->GetObjectHandle().word;
				return true;
			}
		}
	}
	// 5
	return false;
}

/*
================
Unit::FindNearestUnitNear
================
*/
bool Unit::FindNearestUnitNear( uint32_t &outHandle, const Q_Vector &point, float radius ) {
	// CollectUnitsNearPoint uses just the searcher and the radius from this record.
	TargetSearchRecord record;
	FillRecord( record, *this, radius );
	g_UnitCandidates.Clear();
	if ( g_UnitProximityIndex.IsInitialised() ) {
		float rect[4];
		SearchRect( point, radius, rect );
		g_UnitProximityIndex.QueryRect( CollectUnitsNearPoint, &record, rect, false );
	}
	const Unit *best = nullptr;
	float		bestDistance = MAX_FLOAT;
	for ( uint32_t i = 0; i < g_UnitCandidates.GetCount(); i++ ) {
		const Unit *u = g_UnitManager.GetUnit( g_UnitCandidates[i].slot );
		// The list is sorted by ground distance, while the choice here is made in three
		// dimensions, so all entries are measured again.
		const float d = position.Distance( u->position );
		if ( d < bestDistance ) {
			bestDistance = d;
			best = u;
		}
	}
	if ( best == nullptr ) {
		return false;
	}
	outHandle = best->GetObjectHandle().word;
	return true;
}
