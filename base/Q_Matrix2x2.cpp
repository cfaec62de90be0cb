/*
 * Turns plane points by an angle whose table sine and cosine SetRotation stores as a matrix.
 */
#include "base/Q_Matrix2x2.h"

#include "base/Q_SinTable.h"

Q_Matrix2x2::Q_Matrix2x2() {
	SetIdentity();
}

void Q_Matrix2x2::SetIdentity() {
	m00 = 1.0f;
	m01 = 0.0f;
	m10 = 0.0f;
	m11 = 1.0f;
}

void Q_Matrix2x2::SetRotation( float radians ) {
	const float c = TableCos( radians );
	const float s = TableSin( radians );
	m00 = c;
	m01 = s;
	m10 = -s;
	m11 = c;
}

void Q_Matrix2x2::Transform( float &x, float &y ) const {
	// Both results are formed first because ny still needs the old x.
	const float nx = x * m00 + y * m10;
	const float ny = x * m01 + y * m11;
	x = nx;
	y = ny;
}
