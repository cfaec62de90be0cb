#ifndef AI_SPATIALQUERIES_H
#define AI_SPATIALQUERIES_H

#include <cstdint>
#include <vector>

#include "base/Q_Vector.h"

class BaseObject;
class Building;
class RegionMap;
class Unit;
struct ComputerPlace;

/*
===============================================================================

	Computer-opponent spatial queries

	Searches of the unit and building proximity indexes and of the
	managers' lists for the computer opponent: counts and lists of enemies
	or allies round a point, the nearest enemy, the nearest target that
	matches an attack focus, and predicates on units and building types.
	Distances are horizontal; within radius r means a squared distance not
	above r x r. A live unit is neither dead nor incapacitated nor
	released; a stowed unit (in a building or hidden away) is skipped by
	every unit search but the nearest enemy. With respect hidden, a hidden
	unit counts only when the searching player detects it. They read game
	state only and draw nothing.

===============================================================================
*/

// One entry of an attack focus list: a focus type 0 to 27, the focus player (types 14 to 27), a unit type
// (types 12 and 26) and a building type (types 13 and 27).
struct AttackFocus {
	int32_t type = 0;
	int32_t player = -1;
	int32_t unitType = -1;
	int32_t buildingType = -1;
};

static constexpr int32_t NUM_ATTACK_FOCUS_TYPES = 28;

// The slot (0 to 8, taking part, not the player) of the nearest enemy start position; -1 when none.
int32_t FindNearestEnemyStart( int32_t player, const Q_Vector &position );

uint32_t CountEnemyUnitsInRadius( int32_t player, const Q_Vector &position, float radius, bool respectHidden );
uint32_t CountEnemyBuildingsInRadius( int32_t player, const Q_Vector &position, float radius );
// Units whose direction from the position lies within half the cone angle (degrees) of the direction.
uint32_t CountEnemyUnitsInCone( int32_t player, const Q_Vector &position, const Q_Vector &direction, float radius, float coneAngle,
								bool respectHidden );
// Hidden ones included.
uint32_t CountAlliedUnitsInRadius( int32_t player, const Q_Vector &position, float radius );

// The list emptied, then filled in search order.
void CollectEnemyUnitsInRadius( int32_t player, const Q_Vector &position, float radius, std::vector<Unit *> &out, bool respectHidden );
void CollectAlliedUnitsInRadius( int32_t player, const Q_Vector &position, float radius, std::vector<Unit *> &out );
void CollectEnemyBuildingsInRadius( int32_t player, const Q_Vector &position, float radius, std::vector<Building *> &out );
void CollectAlliedBuildingsInRadius( int32_t player, const Q_Vector &position, float radius, std::vector<Building *> &out );

// The nearest live enemy within the radius (stowed units included); null when none.
Unit		  *FindNearestEnemyUnit( int32_t player, const Q_Vector &position, float radius, bool respectHidden );
Building	  *FindNearestEnemyBuilding( int32_t player, const Q_Vector &position, float radius );
// The nearer of the two; the building on equal distance.
BaseObject	  *FindNearestEnemyObject( int32_t player, const Q_Vector &position, float radius, bool respectHidden );
// Over every enemy player but slot 9: the nearest live building whose type can aim.
Building	  *FindNearestEnemyAimingBuilding( int32_t player, const Q_Vector &position );
// The nearest place of the map whose building is of the catapult building type, whatever its owner.
ComputerPlace *FindNearestCatapultPlace( RegionMap &map, const Q_Vector &position );

// For each focus entry in order the nearest qualifying enemy target (within the radius, or anywhere); the first
// entry with a target wins. With a reference unit, a unit target must be one it can attack and every target must
// be reachable by a path with its settings. Null for radius 0 (the radius form) or an empty list.
BaseObject *FindAttackFocusTargetInRadius( int32_t player, const Q_Vector &centre, float radius, const std::vector<AttackFocus> &focus,
										   Unit *reference );
BaseObject *FindNearestAttackFocusTarget( int32_t player, const Q_Vector &position, const std::vector<AttackFocus> &focus, Unit *reference );

// Building type predicates; false for -1.
bool IsDropOffBuildingType( int32_t buildingType );
bool TrainsWorkerTypes( int32_t buildingType );
bool TrainsNonWorkerTypes( int32_t buildingType );
bool CanAimBuildingType( int32_t buildingType );

// A live unit's current order or suborder is a fight (or a work) one.
bool IsUnitFighting( const Unit *unit );
bool IsUnitWorking( const Unit *unit );

#endif
