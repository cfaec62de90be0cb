#ifndef ORDERS_WALKSUPPORT_H
#define ORDERS_WALKSUPPORT_H

#include <cstdint>

#include "base/Q_Vector.h"

class Unit;
class UnitState;
class UnitOrder;
class UnitSuborder;

/*
===============================================================================

	Walking support

	What the walking, following and pursuit handlers share: the clearance
	and walkability tests for a unit, the path test, the searches around a
	point, the three position marks and the stand animation. Every test
	uses the unit's own path request (its obstacle mask) and leaves the
	unit itself out unless said otherwise. Nothing here reads the local
	player or draws a random number.

===============================================================================
*/

namespace WalkSupport {

// Object masks of the clearance tests: 1 buildings, 2 units, 4 map objects, 8 destination marks,
// 16 attack-spot marks, 32 building-spot marks.
constexpr uint32_t MASK_BUILDINGS_OBJECTS = 5;
constexpr uint32_t MASK_SOLID = 39;
constexpr uint32_t MASK_SOLID_DESTINATIONS = 47;
constexpr uint32_t MASK_ALL = 63;

// Game animation 35.
constexpr int32_t ANIMATION_STAND = 35;

// The unit's pool slot as the placement queries take it.
int32_t SlotOf( const Unit *unit );
// The live unit of a handle that is neither dead nor incapacitated; null otherwise.
Unit   *ResolveAbleUnit( uint32_t handle );
// The live unit of a handle, dead or not; null when it does not resolve.
Unit   *ResolveUnit( uint32_t handle );
bool	IsDeadOrIncapacitated( const Unit *unit );

// A circle of the unit's radius (times scale) at point is clear with mask; other is left out too (-1 none).
bool  IsClear( const Unit *unit, const Q_Vector &point, uint32_t mask, int32_t otherSlot = -1, float scale = 1.0f );
// Walkable in the walkers' grid (path category 0) and under no building.
bool  IsWalkableForWalkers( const Q_Vector &point );
// Walkable for the unit's obstacle mask and under no building.
bool  IsWalkableForUnit( const Unit *unit, const Q_Vector &point );
// A path from from to to exists for the unit's request (the path found is returned to the pool).
bool  CanFindPath( const Unit *unit, const Q_Vector &from, const Q_Vector &to );
// The unit's radius times its sight radius.
float SearchRadius( const Unit *unit );
// The rules' guard radius.
float GuardRadius();

// FindClearPosition around centre for the unit's radius and obstacle mask, the unit as reference.
bool FindClear( const Unit *unit, const Q_Vector &centre, float inner, float outer, bool inward, uint32_t mask, bool bandCheck,
				bool pathCheck, Q_Vector &out );
// The same from radius 0 outward, without the path requirement.
bool FindClearWithin( const Unit *unit, const Q_Vector &centre, float outer, uint32_t mask, bool bandCheck, Q_Vector &out );

// The three marks: the attack-spot mark (object mask bit 16), the building-spot mark (32), the destination (8).
void SetAttackSpotMark( Unit *unit, const Q_Vector &point );
void ReleaseAttackSpotMark( Unit *unit );
bool GetAttackSpotMark( const Unit *unit, Q_Vector &out );
void SetBuildingSpotMark( Unit *unit, const Q_Vector &point );
void ReleaseBuildingSpotMark( Unit *unit );
void SetDestinationMark( Unit *unit, const Q_Vector &point );
bool GetDestinationMark( const Unit *unit, Q_Vector &out );
// The building-spot mark's position while the unit has one, else its position.
void GetStandPosition( const Unit *unit, Q_Vector &out );
// The goal of the unit's path; false without one.
bool GetPathGoal( const Unit *unit, Q_Vector &out );

// The attendant: the one unit that works on a unit (-1 none).
bool IsAttendedBy( const Unit *unit, int32_t handle );
void SetAttendant( Unit *unit, bool set, int32_t handle );

// The request of the stand animation through the unit state.
void Stand( UnitState *state );
// Stand and turn toward point; the record stays.
void Wait( Unit *unit, UnitState *state, const Q_Vector &point );
void TurnToward( Unit *unit, const Q_Vector &point );
// The game animation played on the unit directly, not through the request.
void PlayAnimation( Unit *unit, int32_t animation );

// The order the suborder was issued under finishes it: the common suborder end.
void FinishHead( UnitSuborder &suborder );
// The common end of a walk: finish the head, then request the stand animation.
void GiveUp( UnitSuborder &suborder );

} // namespace WalkSupport

// Registers the handlers of the idle, move, patrol, guard and exit orders and of the walking, following
// and pursuit suborders with the dispatch tables; the other entries are left as they are.
void RegisterWalkingHandlers();

#endif
