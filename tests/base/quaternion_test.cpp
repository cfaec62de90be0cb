/*
 * Checks quaternion products, vector rotation, axis-angle and matrix conversion, normalising and
 * interpolation. Results are compared with a double-precision product, with the matching matrix
 * operation or with a rotation about a known axis. Components are stored w first, and a product p
 * * q rotates by q before p, which the later tests on world-axis turns rely on. Since q and -q
 * describe the same rotation, tests use SameRotation where either sign is acceptable and QuatNear
 * where the sign itself matters.
 */
#include <cmath>

#include "base/Q_Matrix.h"
#include "base/Q_Quaternion.h"
#include "tests/base/math_test_util.h"

namespace {

class MathQuaternion : public MathTest {};

// Hamilton product in double precision, as a reference.
Q_Quaternion Hamilton( const Q_Quaternion &p, const Q_Quaternion &q ) {
	// Casting before multiplying keeps the products and sums in double; rounding to float happens
	// once, at the return. Unlike the tested product, this one does not clamp w.
	const double w = (double)p.w * q.w - ( (double)p.x * q.x + (double)p.y * q.y + (double)p.z * q.z );
	const double x = (double)p.w * q.x + (double)q.w * p.x + ( (double)p.y * q.z - (double)p.z * q.y );
	const double y = (double)p.w * q.y + (double)q.w * p.y + ( (double)p.z * q.x - (double)p.x * q.z );
	const double z = (double)p.w * q.z + (double)q.w * p.z + ( (double)p.x * q.y - (double)p.y * q.x );
	return Q_Quaternion( (float)w, (float)x, (float)y, (float)z );
}

Q_Quaternion AxisAngle( float x, float y, float z, float angle ) {
	Q_Quaternion q;
	q.SetAxisAngle( x, y, z, angle );
	return q;
}

TEST_F( MathQuaternion, MultiplyIsTheHamiltonProductWithWClamped ) {
	// These products have w of 0.5, 0.21 and 0, inside -1 to 1, so clamping does not disturb the
	// comparison with the unclamped reference.
	const Q_Quaternion cases[][2] = {
		{ Q_Quaternion( 0.5f, 0.5f, 0.5f, 0.5f ), Q_Quaternion( 0.5f, -0.5f, 0.5f, -0.5f ) },
		{ Q_Quaternion( 0.9f, 0.1f, -0.3f, 0.2f ), Q_Quaternion( 0.1f, 0.7f, 0.7f, 0.1f ) },
		{ Q_Quaternion( 0.0f, 1.0f, 0.0f, 0.0f ), Q_Quaternion( 0.0f, 0.0f, 1.0f, 0.0f ) },
	};
	for ( const auto &c : cases ) {
		Q_Quaternion r = c[0];
		r *= c[1];
		EXPECT_TRUE( QuatNear( r, Hamilton( c[0], c[1] ), 1e-6f ) );
		// PreMultiply puts its argument on the left, so starting from the right operand must give
		// exactly the same result as c[0] times c[1].
		Q_Quaternion pre = c[1];
		pre.PreMultiply( c[0] );
		EXPECT_EQ( pre, r );
	}
	// i * j = k
	Q_Quaternion i( 0.0f, 1.0f, 0.0f, 0.0f );
	i.Multiply( Q_Quaternion( 0.0f, 0.0f, 1.0f, 0.0f ) );
	EXPECT_EQ( i, Q_Quaternion( 0.0f, 0.0f, 0.0f, 1.0f ) );

	// The plain product would have w = 2 * 1.5 = 3, which is held to 1; the negative case is held
	// to -1 in the same way.
	Q_Quaternion big( 2.0f, 0.0f, 0.0f, 0.0f );
	big.Multiply( Q_Quaternion( 1.5f, 0.0f, 0.0f, 0.0f ) );
	EXPECT_EQ( big.w, 1.0f );
	Q_Quaternion neg( -2.0f, 0.0f, 0.0f, 0.0f );
	neg.Multiply( Q_Quaternion( 1.5f, 0.0f, 0.0f, 0.0f ) );
	EXPECT_EQ( neg.w, -1.0f );
}

TEST_F( MathQuaternion, MultiplyIntoChangesTheReceiverToo ) {
	Q_Quaternion	   a = AxisAngle( 0, 0, 1, 0.5f );
	const Q_Quaternion before = a;
	Q_Quaternion	   out;
	// The product lands in both a and out, and the returned reference is out. A caller that still
	// needs the old value has to copy it first, as done here with before.
	Q_Quaternion	  &r = a.MultiplyInto( out, AxisAngle( 1, 0, 0, 0.25f ) );
	EXPECT_EQ( &r, &out );
	EXPECT_EQ( out, a );
	EXPECT_NE( a, before );
}

TEST_F( MathQuaternion, ProductRotatesByTheRightOperandFirst ) {
	const Q_Quaternion p = AxisAngle( 0, 0, 1, 1.5707964f ); // 90 degrees about z
	const Q_Quaternion q = AxisAngle( 1, 0, 0, 1.5707964f ); // 90 degrees about x
	Q_Quaternion	   pq = p;
	pq.Multiply( q );
	// The fourth component is a marker: rotation must leave the 3 alone.
	Q_Vector v( 0.0f, 1.0f, 0.0f, 3.0f );
	Q_Vector twice = v;
	q.RotateVector( twice );
	p.RotateVector( twice );
	pq.RotateVector( v );
	EXPECT_TRUE( VecNear( v, twice.x, twice.y, twice.z, 1e-3f ) );
	EXPECT_TRUE( VecNear( v, 0.0f, 0.0f, 1.0f, 1e-3f ) ); // y about x to z, z stays under z
	EXPECT_EQ( v.w, 3.0f );
}

TEST_F( MathQuaternion, RotateVectorAgreesWithTheRowVectorMatrix ) {
	const Q_Quaternion q = AxisAngle( 0.3f, -0.5f, 0.8f, 2.1f );
	Q_Matrix		   m;
	q.GetMatrix( m );
	EXPECT_EQ( m.m[12], 0.0f );
	EXPECT_EQ( m.m[15], 1.0f );
	const Q_Vector points[] = { Q_Vector( 1, 0, 0 ), Q_Vector( 0, 1, 0 ), Q_Vector( 0.2f, -3.0f, 5.0f ) };
	for ( const Q_Vector &p : points ) {
		Q_Vector a = p;
		Q_Vector b = p;
		q.RotateVector( a );
		b.TransformPoint( m );
		EXPECT_TRUE( VecNear( a, b.x, b.y, b.z, 1e-4f ) );
	}
	Q_Vector ax, ay, az;
	q.GetAxes( ax, ay, az );
	// In the row-vector layout the rotated x axis is elements 0 to 2 and the z axis elements 8 to
	// 10. The tolerance is zero because both calls should give identical numbers.
	EXPECT_TRUE( VecNear( ax, m.m[0], m.m[1], m.m[2], 0.0f ) );
	EXPECT_TRUE( VecNear( az, m.m[8], m.m[9], m.m[10], 0.0f ) );
}

TEST_F( MathQuaternion, AxisAngleGuardsAndNormalisesTheAxis ) {
	EXPECT_EQ( AxisAngle( 0, 0, 0, 1.0f ), Q_Quaternion() );
	EXPECT_EQ( AxisAngle( 5e-5f, 5e-5f, 0, 1.0f ), Q_Quaternion() ); // squared length 5e-9
	// Half of pi gives w = 0 and a sine of 1, so z equals the length of the axis used: without
	// normalising it would be 2.
	EXPECT_TRUE( QuatNear( AxisAngle( 0, 0, 2, Q_PI ), Q_Quaternion( 0, 0, 0, 1 ), 1e-3f ) );

	Q_Quaternion d;
	d.SetAxisAngleDegrees( Q_Vector( 0, 1, 0 ), 90.0f );
	EXPECT_TRUE( QuatNear( d, AxisAngle( 0, 1, 0, 1.5707964f ), 1e-6f ) );

	// The odd starting values show that the identity, which has no axis of its own, still writes
	// both outputs: the z axis and angle 0.
	Q_Vector axis( 9.0f, 9.0f, 9.0f, 4.0f );
	float	 angle = 5.0f;
	Q_Quaternion().GetAxisAngle( axis, angle );
	EXPECT_TRUE( VecNear( axis, 0.0f, 0.0f, 1.0f, 0.0f ) );
	EXPECT_EQ( angle, 0.0f );

	Q_Quaternion( 1.0000001f, 0.001f, 0, 0 ).GetAxisAngle( axis, angle ); // w just above 1: no NaN
	EXPECT_EQ( angle, 0.0f );

	AxisAngle( 0, 2, 0, 1.0f ).GetAxisAngle( axis, angle );
	EXPECT_TRUE( VecNear( axis, 0.0f, 1.0f, 0.0f, 1e-4f ) );
	EXPECT_NEAR( angle, 1.0f, 1e-3f );
}

TEST_F( MathQuaternion, NormalizeAndSlerp ) {
	// A zero quaternion has no length to divide by and becomes the identity.
	Q_Quaternion z( 0, 0, 0, 0 );
	z.Normalize();
	EXPECT_EQ( z, Q_Quaternion() );
	Q_Quaternion n( 2, 0, 0, 0 );
	n.Normalize();
	EXPECT_NEAR( n.w, 1.0f, 1e-5f ); // the refined estimate is good to about 5e-6

	const Q_Quaternion p = AxisAngle( 0, 0, 1, 0.0f );
	const Q_Quaternion q = AxisAngle( 0, 0, 1, 1.5707964f );
	Q_Quaternion	   s;
	s.Slerp( p, q, 0.5f );
	EXPECT_TRUE( QuatNear( s, AxisAngle( 0, 0, 1, 0.7853982f ), 1e-3f ) );
	Q_Quaternion s2, s1;
	// A t above 1 is held to 1, so 2.0 gives exactly the end point instead of running past it.
	s2.Slerp( p, q, 2.0f );
	s1.Slerp( p, q, 1.0f );
	EXPECT_EQ( s2, s1 );
	s.Slerp( p, q, 0.0f );
	EXPECT_TRUE( QuatNear( s, p, 1e-5f ) );

	const Q_Quaternion r = AxisAngle( 0.4f, 0.1f, -0.7f, 1.2f );
	// Negating the four components keeps the rotation but makes the dot product about -1.
	// Interpolating between the two must stay on that one rotation for the tested t.
	const Q_Quaternion minusR( -r.w, -r.x, -r.y, -r.z );
	for ( float t : { 0.0f, 0.3f, 0.5f, 1.0f } ) {
		Q_Quaternion m;
		m.Slerp( r, minusR, t );
		EXPECT_TRUE( SameRotation( m, r, 1e-5f ) ) << t;
	}
}

TEST_F( MathQuaternion, SlerpTakesTheShorterArcWhenTheDotIsNegative ) {
	// 0.4 rad and 1.6 rad about z, the second stored negated (dot < 0): the path runs over the 1.2 rad
	// between them, never the long way round, and t measures from p.
	const Q_Quaternion p = AxisAngle( 0, 0, 1, 0.4f );
	const Q_Quaternion r = AxisAngle( 0, 0, 1, 1.6f );
	const Q_Quaternion q( -r.w, -r.x, -r.y, -r.z );
	// The x and y parts are zero, so two terms make up the dot product: -cos(0.6), about -0.83,
	// half of the 1.2 rad between the rotations.
	ASSERT_LT( p.w * q.w + p.z * q.z, 0.0f );
	for ( float t : { 0.25f, 0.7f } ) {
		Q_Quaternion s;
		s.Slerp( p, q, t );
		// With t = 0.25 the expected angle is 0.4 + 1.2 * 0.25 = 0.7 rad.
		EXPECT_TRUE( SameRotation( s, AxisAngle( 0, 0, 1, 0.4f + 1.2f * t ), 2e-3f ) ) << t;
		EXPECT_NEAR( s.w * s.w + s.x * s.x + s.y * s.y + s.z * s.z, 1.0f, 1e-4f );
	}
}

TEST_F( MathQuaternion, FromMatrixRoundTripAndLargestDiagonalBranch ) {
	// The trace is 1 + 2 cos(angle). The 0.4 rad case gives 2.84, while 3.0 about y gives -0.98
	// and -2.5 about z gives -0.60, with y and z as the largest diagonal entries.
	const Q_Quaternion cases[] = { AxisAngle( 0.3f, -0.5f, 0.8f, 2.1f ), AxisAngle( 1, 1, 0, 0.4f ),
								   AxisAngle( 0, 1, 0, 3.0f ), AxisAngle( 0, 0, 1, -2.5f ) };
	for ( const Q_Quaternion &q : cases ) {
		Q_Matrix m;
		q.GetMatrix( m );
		const Q_Quaternion back( m );
		EXPECT_TRUE( SameRotation( back, q, 1e-4f ) );
	}
	// 180 degrees about x: trace -1, branch i = 0, x comes out negative.
	Q_Matrix flip;
	flip.m[5] = -1.0f;
	flip.m[10] = -1.0f;
	Q_Quaternion f;
	f.SetFromMatrix( flip );
	EXPECT_TRUE( QuatNear( f, Q_Quaternion( 0, -1, 0, 0 ), 1e-5f ) );

	Q_Quaternion axes;
	// The same half turn given as three axes must agree with the matrix result, including the
	// negative sign of x.
	axes.SetFromAxes( Q_Vector( 1, 0, 0 ), Q_Vector( 0, -1, 0 ), Q_Vector( 0, 0, -1 ) );
	EXPECT_TRUE( QuatNear( axes, Q_Quaternion( 0, -1, 0, 0 ), 1e-6f ) );
}

TEST_F( MathQuaternion, YawPitchAndWorldAxisRotation ) {
	Q_Quaternion yp;
	yp.SetYawPitch( 0.8f, 0.0f );
	EXPECT_TRUE( QuatNear( yp, AxisAngle( 0, 0, 1, 0.8f ), 0.0f ) );

	// Turning about a world axis applies the turn after the present rotation.
	const Q_Quaternion start = AxisAngle( 1, 0, 0, 0.7f );
	Q_Quaternion	   q = start;
	// Expected is built with PreMultiply, so the turn about z stands on the left and acts after
	// start.
	q.RotateAboutWorldAxis( 0, 0, 1, 1.1f );
	Q_Quaternion expected = start;
	expected.PreMultiply( AxisAngle( 0, 0, 1, 1.1f ) );
	EXPECT_TRUE( SameRotation( q, expected, 2e-3f ) );

	Q_Matrix	 m( AxisAngle( 0, 1, 0, 0.6f ) );
	Q_Quaternion byMatrix = start;
	// The matrix turn is also applied after the present rotation, so it matches PreMultiply with
	// the quaternion the matrix came from.
	byMatrix.RotateByMatrix( m );
	Q_Quaternion ref = start;
	ref.PreMultiply( AxisAngle( 0, 1, 0, 0.6f ) );
	EXPECT_TRUE( SameRotation( byMatrix, ref, 1e-4f ) );
}

} // namespace
