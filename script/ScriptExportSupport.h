#ifndef SCRIPT_SCRIPTEXPORTSUPPORT_H
#define SCRIPT_SCRIPTEXPORTSUPPORT_H

#include <cmath>
#include <cstdint>

class Player;
class Q_Vector;
class Unit;

// The game time (ms) seconds from now: the milliseconds cut toward zero as the simulation converts,
// added as unsigned 32-bit.
uint32_t ScriptTimerEnd( float seconds );

// The rules the unit exports share.
constexpr uint32_t SCRIPT_NO_UNIT = 0xFFFFFFFFu;
constexpr float	   SCRIPT_PLACEMENT_RADIUS = 20.0f;
constexpr float	   SCRIPT_SURFACE_PROBE_Z = 100.0f;

// The live unit of a unit handle; null for anything else.
Unit		  *ScriptResolveUnit( uint32_t unitId );
// A resolved unit that is neither dead nor incapacitated.
bool		   ScriptCanAct( const Unit *unit );
// The live unit that can act; null otherwise.
Unit		  *ScriptActingUnit( uint32_t unitId );
// Queue flag to issue mode: true queues before the idle tail (0), false replaces (1).
inline int32_t ScriptIssueMode( bool queue ) {
	return queue ? 0 : 1;
}
// A unit type with a row of the unit-type table.
bool		ScriptIsUnitType( uint32_t type );
inline bool ScriptIsUnitPlayer( uint32_t player ) {
	return player < 10;
}
inline bool ScriptFinite( float a ) {
	return std::isfinite( a );
}
inline bool ScriptFinite( float a, float b ) {
	return std::isfinite( a ) && std::isfinite( b );
}
float	ScriptGroundHeight( float x, float y );
// The walkable top of a static obstacle straight below (x, y, 100); false without one.
bool	ScriptProbeSurface( float x, float y, Q_Vector &hit );
// The player of a slot 0..8 for the player exports; null for an empty slot or one outside.
Player *ScriptPlayer( uint32_t player );

#endif
