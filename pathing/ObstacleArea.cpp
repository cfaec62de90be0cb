/*
 * Holds the geometry of obstacle exits, the queries on an area's exit-to-exit tables and the
 * registry that finds areas by id. The tables are square, exitCount on a side, with one pair per
 * movement class; ObstacleAreaManager fills them and the queries here only read them. The registry
 * stores borrowed pointers, so dropping an entry does not free the area.
 */
#include "pathing/ObstacleArea.h"

ObstacleAreaTable g_ObstacleAreas;

static float AbsF( float v ) {
	return v < 0.0f ? -v : v;
}

/*
================
ObstacleExit::IsUsable
================
*/
bool ObstacleExit::IsUsable( uint32_t passValue ) const {
	// The mask keeps the shift below 32. Pass value 9 tests bit 0x200 and 7 tests 0x80; a value
	// that is neither of these modulo 32 gives false whatever kindBits holds.
	return ( ( 1u << ( passValue & 31u ) ) & kindBits & 0x280u ) != 0;
}

/*
================
ObstacleExit::GetMidpoint
================
*/
Q_Vector ObstacleExit::GetMidpoint() const {
	const Q_Vector sum = firstEnd + secondEnd;
	return Q_Vector( AbsF( sum.x ) / 2.0f, AbsF( sum.y ) / 2.0f, AbsF( sum.z ) / 2.0f, 1.0f );
}

/*
================
ObstacleExit::GetInnerPoint
================
*/
Q_Vector ObstacleExit::GetInnerPoint() const {
	const float hx = AbsF( firstEnd.x - secondEnd.x ) / 2.0f;
	const float hy = AbsF( firstEnd.y - secondEnd.y ) / 2.0f;
	Q_Vector	p;
	// Steps half the extent from the first end towards the second, which keeps the sign of the
	// coordinates: ends at x -4 and -2 give -3.
	p.x = firstEnd.x < secondEnd.x ? firstEnd.x + hx : firstEnd.x - hx;
	p.y = firstEnd.y < secondEnd.y ? firstEnd.y + hy : firstEnd.y - hy;
	p.z = ( firstEnd.z + secondEnd.z ) / 2.0f;
	p.w = 1.0f;
	return p;
}

/*
================
ObstacleArea::FindNearestExitAll
================
*/
int32_t ObstacleArea::FindNearestExitAll( const Q_Vector &point ) const {
	int32_t best = -1;
	float	bestDistance = 0.0f;
	for ( uint32_t i = 0; i < exitCount; i++ ) {
		const Q_Vector m = exits[i]->GetMidpoint();
		const float	   d = AbsF( m.x - point.x ) + AbsF( m.y - point.y );
		// The strict comparison keeps the lowest index on ties. Usability is not looked at, unlike
		// in ObstacleAreaManager::FindNearestExit.
		if ( best < 0 || d < bestDistance ) {
			best = static_cast<int32_t>( i );
			bestDistance = d;
		}
	}
	return best;
}

/*
================
ObstacleArea::AreExitsConnected
================
*/
bool ObstacleArea::AreExitsConnected( int32_t a, int32_t b, uint32_t movementClass ) const {
	if ( movementClass > 1 || a < 0 || b < 0 || static_cast<uint32_t>( a ) >= exitCount ||
		 static_cast<uint32_t>( b ) >= exitCount ) {
		return false;
	}
	// Row a, column b: with 3 exits the pair (1, 2) is bit 5. Path lengths use the same index.
	const uint32_t bit = static_cast<uint32_t>( a ) * exitCount + static_cast<uint32_t>( b );
	return bit < connected[movementClass].GetSize() && connected[movementClass].GetBit( bit );
}

/*
================
ObstacleArea::GetExitDistance
================
*/
float ObstacleArea::GetExitDistance( int32_t a, int32_t b, uint32_t movementClass ) const {
	if ( !AreExitsConnected( a, b, movementClass ) || pathLengths[movementClass] == nullptr ) {
		// The largest float stands for no path, so an unjoined pair loses every comparison for the
		// shorter way.
		return NO_EXIT_PATH;
	}
	return pathLengths[movementClass][static_cast<uint32_t>( a ) * exitCount + static_cast<uint32_t>( b )];
}

/*
================
ObstacleArea::GetExit
================
*/
ObstacleExit *ObstacleArea::GetExit( int32_t index ) const {
	return index >= 0 && static_cast<uint32_t>( index ) < exitCount ? exits[index] : nullptr;
}

/*
================
ObstacleArea::GetExitCrossing
================
*/
void ObstacleArea::GetExitCrossing( int32_t index, const Q_Vector &a, const Q_Vector &b, Q_Vector &out ) const {
	const ObstacleExit *e = GetExit( index );
	if ( e == nullptr ) {
		// An unknown index leaves out as it was, so the caller must give it a usable value first.
		return;
	}
	const Q_Vector &e0 = e->firstEnd;
	const Q_Vector &e1 = e->secondEnd;
	const float		m = ( b.y - a.y ) * ( e1.x - e0.x ) - ( b.x - a.x ) * ( e1.y - e0.y );
	// Also catches a zero-length exit and a equal to b, since both make m zero.
	if ( AbsF( m ) <= 0.001f ) {
		const Q_Vector c = e->GetInnerPoint();
		out.x = c.x;
		out.y = c.y;
		return;
	}
	const float t = ( ( b.x - a.x ) * ( e0.y - a.y ) - ( b.y - a.y ) * ( e0.x - a.x ) ) / m;
	float		x = e0.x + ( e1.x - e0.x ) * t;
	float		y = e0.y + ( e1.y - e0.y ) * t;
	// The line may pass beyond the exit's ends. For an exit from (0,0) to (10,0), a vertical line
	// at x 12 gives t 1.2 and is clamped to x 10.
	const float loX = e0.x < e1.x ? e0.x : e1.x, hiX = e0.x < e1.x ? e1.x : e0.x;
	const float loY = e0.y < e1.y ? e0.y : e1.y, hiY = e0.y < e1.y ? e1.y : e0.y;
	out.x = x < loX ? loX : ( x > hiX ? hiX : x );
	out.y = y < loY ? loY : ( y > hiY ? hiY : y );
}

/*
================
ObstacleAreaTable::Set
================
*/
bool ObstacleAreaTable::Set( ObstacleArea *area ) {
	// Ids are used directly as indices and slot 0 stays empty, which is why the array has one
	// element more than the maximum.
	if ( area == nullptr || area->id < 1 || area->id > static_cast<uint32_t>( MAX_OBSTACLE_AREAS ) ) {
		return false;
	}
	areas[area->id] = area;
	return true;
}

/*
================
ObstacleAreaTable::Remove
================
*/
void ObstacleAreaTable::Remove( uint32_t id ) {
	if ( id >= 1 && id <= static_cast<uint32_t>( MAX_OBSTACLE_AREAS ) ) {
		areas[id] = nullptr;
	}
}

/*
================
ObstacleAreaTable::Clear
================
*/
void ObstacleAreaTable::Clear() {
	for ( ObstacleArea *&a : areas ) {
		a = nullptr;
	}
}

/*
================
ObstacleAreaTable::Find
================
*/
ObstacleArea *ObstacleAreaTable::Find( uint32_t id ) const {
	// Id 0 gives null, so it can serve as "no area".
	return id >= 1 && id <= static_cast<uint32_t>( MAX_OBSTACLE_AREAS ) ? areas[id] : nullptr;
}
