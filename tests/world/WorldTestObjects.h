#ifndef TESTS_WORLD_WORLDTESTOBJECTS_H
#define TESTS_WORLD_WORLDTESTOBJECTS_H

#include "world/BaseObject.h"

// A concrete footprint object that re-files nowhere: the tests drive the culler and indexes themselves.
class TestObject : public FootprintObject {
public:
	void SetScale( const Q_Vector &v ) override { StoreScale( v ); }
	void SetScaleModifier( const Q_Vector &v ) override { StoreScaleModifier( v ); }
	void UpdateCullingCell() override {}
	void UpdateProximityEntry() override {}

	// An object of kind at slot, live, centred at ( x, y ) with half extents ( hx, hy, 1 ) for both boxes.
	void Place( uint32_t slot, ObjectKind kind, float x, float y, float hx, float hy ) {
		InitHandle( slot, kind );
		ActivateHandle();
		position.Set( x, y, 0.0f );
		extents.Set( hx, hy, 1.0f );
		cullingExtents.Set( hx, hy, 1.0f );
	}
	// Proximity extents that span [x0, x1] x [y0, y1].
	void Span( float x0, float x1, float y0, float y1 ) {
		position.Set( ( x0 + x1 ) * 0.5f, ( y0 + y1 ) * 0.5f, 0.0f );
		extents.Set( ( x1 - x0 ) * 0.5f, ( y1 - y0 ) * 0.5f, 0.0f );
	}
};

#endif
