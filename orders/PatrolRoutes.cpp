/*
 * Keeps one route per unit slot in a static array and hands out pointers into it, so a route
 * belongs to the slot, not to the unit holding it. Lookups by unit need g_OrderUnits installed;
 * clearing all routes and hashing by slot do not.
 */
#include "orders/PatrolRoutes.h"

#include "app/StateHash.h"
#include "orders/OrderTypes.h"
#include "orders/OrderUnitInterface.h"

namespace {

Q_ValueList<Q_Vector> s_Routes[MAX_ORDER_UNITS];

Q_ValueList<Q_Vector> *RouteOfSlot( int32_t slot ) {
	return slot >= 0 && slot < MAX_ORDER_UNITS ? &s_Routes[slot] : nullptr;
}

} // namespace

Q_ValueList<Q_Vector> *GetPatrolRoute( const Unit *unit ) {
	if ( unit == nullptr || g_OrderUnits == nullptr ) {
		return nullptr;
	}
	return RouteOfSlot( g_OrderUnits->GetSlot( unit ) );
}

void ClearPatrolRoute( const Unit *unit ) {
	if ( Q_ValueList<Q_Vector> *route = GetPatrolRoute( unit ) ) {
		route->Clear();
		// The cursor points at a node, so it is reset along with the nodes.
		route->SetCursor( nullptr );
	}
}

void ClearAllPatrolRoutes() {
	for ( Q_ValueList<Q_Vector> &route : s_Routes ) {
		route.Clear();
		route.SetCursor( nullptr );
	}
}

int32_t GetPatrolCursorIndex( const Q_ValueList<Q_Vector> &route ) {
	int32_t index = 0;
	for ( Q_ValueList<Q_Vector>::Node *n = route.GetHeadNode(); n != nullptr; n = n->next, index++ ) {
		if ( n == route.GetCursor() ) {
			return index;
		}
	}
	// A null cursor also ends here, since the loop compares only real nodes; a cursor on the third
	// node gives 2.
	return -1;
}

void AddPatrolRouteToStateHash( int32_t slot, StateHash &hash ) {
	const Q_ValueList<Q_Vector> *route = RouteOfSlot( slot );
	if ( route == nullptr ) {
		return;
	}
	// An empty route still adds its count 0 and cursor index -1, while a slot out of range adds
	// nothing.
	hash.AddU32( route->GetCount() );
	for ( Q_ValueList<Q_Vector>::Node *n = route->GetHeadNode(); n != nullptr; n = n->next ) {
		hash.AddFloat( n->data.x );
		hash.AddFloat( n->data.y );
		hash.AddFloat( n->data.z );
	}
	hash.AddI32( GetPatrolCursorIndex( *route ) );
}
