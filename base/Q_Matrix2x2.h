#ifndef QZ_BASE_Q_MATRIX2X2_H
#define QZ_BASE_Q_MATRIX2X2_H

/*
===============================================================================

	Q_Matrix2x2

	A plane rotation of four floats m00, m01, m10, m11; a point ( x, y ) is a
	row vector multiplied from the left. SetRotation takes its sine and cosine
	from the engine's tables, so Transform turns a point counter-clockwise
	(x towards y) by the angle.

===============================================================================
*/

class Q_Matrix2x2 {
public:
	float m00;
	float m01;
	float m10;
	float m11;

	Q_Matrix2x2(); // identity

	void SetIdentity();
	void SetRotation( float radians );			// cos, sin, -sin, cos
	void Transform( float &x, float &y ) const; // ( x, y ) * M from the old x and y
};

#endif
