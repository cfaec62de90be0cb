#ifndef ORDERS_PATROLROUTES_H
#define ORDERS_PATROLROUTES_H

#include <cstdint>

#include "base/Q_ValueList.h"
#include "base/Q_Vector.h"

class Unit;
class StateHash;

/*
===============================================================================

	Patrol routes

	Each unit slot's patrol route: the loop of positions that the patrol
	issuer builds, with the list's cursor on the position walked to next.
	The route is simulation state: the orders' hash contributor takes its
	positions and the cursor's index (-1 none), never node pointers.

===============================================================================
*/

// The route of the unit's slot; null for null or a slot out of range.
Q_ValueList<Q_Vector> *GetPatrolRoute( const Unit *unit );
// The route emptied and its cursor cleared.
void				   ClearPatrolRoute( const Unit *unit );
void				   ClearAllPatrolRoutes();
// Index of the cursor's node in the route, -1 when the cursor is on none of its nodes.
int32_t				   GetPatrolCursorIndex( const Q_ValueList<Q_Vector> &route );
// The slot's route: count, positions, cursor index.
void				   AddPatrolRouteToStateHash( int32_t slot, StateHash &hash );

#endif
