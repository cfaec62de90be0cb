/*
 * Checks the 4x4 matrix, in scalar and SIMD form where both exist, and the small 2x2 rotation.
 * Most tests compare one operation with an independent route to the same result, such as moving a
 * point through two matrices in turn or multiplying a matrix by its inverse. The fixture builds
 * the sine table before each test, which the table lookups need. Elements 12 to 14 hold the
 * translation, and a point passes through the left operand of a product first.
 */
#include <cmath>

#include "base/Q_Matrix.h"
#include "base/Q_Matrix2x2.h"
#include "tests/base/math_test_util.h"

namespace {

class MathMatrix : public MathTest {};

// Mixes rotation, translation and a change to one element, so that swapped operands or an inverse
// taken as a plain transpose would show up.
Q_Matrix Sample( float seed ) {
	Q_Matrix	 m;
	Q_Quaternion q;
	q.SetAxisAngle( 0.3f + seed, -0.5f, 0.8f, 1.3f * seed + 0.2f );
	m.SetRotation( q );
	m.SetTranslationXYZ( 3.0f * seed, -2.0f, 0.5f );
	m.m[0] *= 1.5f; // some scale
	return m;
}

// Compares bits, which is stricter than ==: 0.0 and -0.0 count as different.
bool SameMatrix( const Q_Matrix &a, const Q_Matrix &b ) {
	for ( int i = 0; i < 16; i++ ) {
		if ( !SameBits( a.m[i], b.m[i] ) ) {
			return false;
		}
	}
	return true;
}

::testing::AssertionResult NearIdentity( const Q_Matrix &m, float tol ) {
	const Q_Matrix id;
	for ( int i = 0; i < 16; i++ ) {
		if ( std::fabs( m.m[i] - id.m[i] ) > tol ) {
			return ::testing::AssertionFailure() << "element " << i << " = " << m.m[i];
		}
	}
	return ::testing::AssertionSuccess();
}

TEST_F( MathMatrix, ConstructionAndParts ) {
	const Q_Matrix id;
	EXPECT_EQ( id.m[0], 1.0f );
	EXPECT_EQ( id.m[1], 0.0f );
	EXPECT_EQ( id.m[15], 1.0f );

	Q_Quaternion q;
	q.SetAxisAngle( 1, 0, 0, 0.5f );
	const Q_Matrix rt( Q_Vector( 1, 2, 3 ), q );
	Q_Vector	   t;
	rt.GetTranslation( t );
	EXPECT_TRUE( VecNear( t, 1, 2, 3, 0 ) );
	// Rotation about x: m5 = cos, m6 = sin, m9 = -sin.
	EXPECT_NEAR( rt.m[5], std::cos( 0.5f ), 1e-4f );
	EXPECT_NEAR( rt.m[6], std::sin( 0.5f ), 1e-4f );
	EXPECT_NEAR( rt.m[9], -std::sin( 0.5f ), 1e-4f );

	Q_Matrix r;
	rt.GetRotationMatrix( r );
	EXPECT_EQ( r.m[12], 0.0f );
	EXPECT_EQ( r.m[6], rt.m[6] );

	Q_Matrix tr = rt;
	tr.Transpose();
	// Transposing swaps row and column in the index row * 4 + column: element 12 is row 3, column
	// 0, and moves to row 0, column 3, which is element 3.
	EXPECT_EQ( tr.m[3], rt.m[12] );
	EXPECT_EQ( tr.m[9], rt.m[6] );

	Q_Matrix a;
	a.AddTranslationXYZ( 1, 1, 1 );
	a.MultiplyTranslation( Q_Vector( 2, 3, 4 ) );
	// MultiplyTranslation scales each component on its own: the z of 1 added above times 4 gives
	// 4.
	EXPECT_EQ( a.m[14], 4.0f );
	a.ClearTranslation();
	EXPECT_EQ( a.m[13], 0.0f );
}

TEST_F( MathMatrix, SetRotationXAndYLeaveTheRestInPlace ) {
	Q_Matrix m;
	for ( int i = 0; i < 16; i++ ) {
		// A distinct value in every element makes a stray write visible. SetRotationX may change
		// 5, 6, 9 and 10, SetRotationY 0, 2, 8 and 10.
		m.m[i] = 100.0f + (float)i;
	}
	const Q_Matrix before = m;
	m.SetRotationX( 0.3f );
	for ( int i : { 0, 1, 2, 3, 4, 7, 8, 11, 12, 13, 14, 15 } ) {
		EXPECT_EQ( m.m[i], before.m[i] ) << i;
	}
	EXPECT_EQ( m.m[5], TableCos( 0.3f ) );
	EXPECT_EQ( m.m[9], -TableSin( 0.3f ) );
	m = before;
	m.SetRotationY( 0.3f );
	for ( int i : { 1, 3, 4, 5, 6, 7, 9, 11, 12, 13, 14, 15 } ) {
		EXPECT_EQ( m.m[i], before.m[i] ) << i;
	}
	EXPECT_EQ( m.m[2], -TableSin( 0.3f ) );
}

TEST_F( MathMatrix, ProductAppliesTheLeftOperandFirstAndMayAlias ) {
	const Q_Matrix a = Sample( 0.1f );
	const Q_Matrix b = Sample( 0.7f );
	for ( int simd = 0; simd < 2; simd++ ) {
		auto mul = [simd]( Q_Matrix &out, const Q_Matrix &x, const Q_Matrix &y ) {
			if ( simd ) {
				out.MultiplySimd( x, y );
			} else {
				out.Multiply( x, y );
			}
		};
		Q_Matrix ab;
		mul( ab, a, b );
		Q_Vector p( 1.0f, -2.0f, 0.5f );
		Q_Vector twice = p;
		twice.TransformPoint( a );
		twice.TransformPoint( b );
		p.TransformPoint( ab );
		EXPECT_TRUE( VecNear( p, twice.x, twice.y, twice.z, 1e-4f ) );

		// The output is also an operand here. Storing a result element before the inputs it
		// overlaps were read would spoil later ones, so the product must match the separate output
		// bit for bit.
		Q_Matrix intoA = a;
		mul( intoA, intoA, b );
		Q_Matrix intoB = b;
		mul( intoB, a, intoB );
		EXPECT_TRUE( SameMatrix( intoA, ab ) ) << simd;
		EXPECT_TRUE( SameMatrix( intoB, ab ) ) << simd;
	}
}

TEST_F( MathMatrix, PreMultiplyingOperations ) {
	const Q_Matrix base = Sample( 0.4f );
	const Q_Vector p( 1.0f, 2.0f, 3.0f );

	Q_Matrix t = base;
	t.Translate( Q_Vector( 5, 6, 7 ) );
	Q_Vector a = p;
	a.TransformPoint( t );
	// The translation acts before the base matrix: 1, 2, 3 plus 5, 6, 7 gives the 6, 8, 10 that is
	// sent through base alone.
	Q_Vector b( 6.0f, 8.0f, 10.0f );
	b.TransformPoint( base );
	EXPECT_TRUE( VecNear( a, b.x, b.y, b.z, 1e-4f ) );

	Q_Matrix s = base;
	s.ScaleXYZ( 2, 3, 4 );
	a = p;
	a.TransformPoint( s );
	// Scaling also acts first: 1 * 2, 2 * 3 and 3 * 4.
	b = Q_Vector( 2.0f, 6.0f, 12.0f );
	b.TransformPoint( base );
	EXPECT_TRUE( VecNear( a, b.x, b.y, b.z, 1e-4f ) );

	Q_Quaternion q;
	q.SetAxisAngle( 0, 0, 1, 1.0f );
	Q_Matrix r = base;
	r.Rotate( q );
	a = p;
	a.TransformPoint( r );
	b = p;
	q.RotateVector( b );
	b.TransformPoint( base );
	EXPECT_TRUE( VecNear( a, b.x, b.y, b.z, 1e-4f ) );
}

TEST_F( MathMatrix, InverseThresholdsAndResults ) {
	struct Case {
		float scale; // m0; the determinant equals it
		bool  inverts;
	};
	// The limit applies to the magnitude of the determinant: 5e-9 is refused with either sign,
	// 1e-8 is accepted with either sign.
	const Case cases[] = { { 5e-9f, false }, { -5e-9f, false }, { 1e-8f, true }, { -1e-8f, true }, { 0.0f, false }, { 2.0f, true } };
	for ( const Case &c : cases ) {
		for ( int simd = 0; simd < 2; simd++ ) {
			Q_Matrix m;
			m.m[0] = c.scale;
			m.m[13] = 3.0f;
			const Q_Matrix before = m;
			const bool	   ok = simd ? m.InvertSimd() : m.Invert();
			EXPECT_EQ( ok, c.inverts ) << c.scale << " simd " << simd;
			if ( !ok ) {
				// A refused inversion reports false and leaves the matrix bit for bit as it was.
				EXPECT_TRUE( SameMatrix( m, before ) );
			} else {
				EXPECT_FLOAT_EQ( m.m[0], 1.0f / c.scale );
				// The y axis has scale 1, so the inverse simply negates the translation of 3.
				EXPECT_FLOAT_EQ( m.m[13], -3.0f );
			}
		}
	}

	Q_Matrix id;
	EXPECT_TRUE( id.InvertInPlace() );
	EXPECT_TRUE( NearIdentity( id, 0.0f ) );

	Q_Matrix tr( Q_Vector( 4, -5, 6 ) );
	EXPECT_TRUE( tr.Invert() );
	Q_Vector t;
	tr.GetTranslation( t );
	EXPECT_TRUE( VecNear( t, -4, 5, -6, 0 ) );

	// A general matrix, including a projective column, times its inverse.
	Q_Matrix g = Sample( 0.9f );
	// Nonzero elements in column three rule out a shortcut that assumes the last column is 0, 0,
	// 0, 1.
	g.m[3] = 0.25f;
	g.m[11] = -0.5f;
	for ( int simd = 0; simd < 2; simd++ ) {
		Q_Matrix inv = g;
		ASSERT_TRUE( simd ? inv.InvertSimd() : inv.Invert() );
		Q_Matrix prod;
		prod.Multiply( g, inv );
		EXPECT_TRUE( NearIdentity( prod, 1e-5f ) ) << simd;
	}
}

TEST_F( MathMatrix, QuaternionOfTheMatrix ) {
	Q_Quaternion q;
	q.SetAxisAngle( 0.2f, 0.4f, -0.3f, 0.9f ); // w > 0, positive trace
	Q_Matrix	 m( q );
	Q_Quaternion back;
	m.GetQuaternion( back );
	// Compared with its sign, which works because w is positive on both sides; in general q and -q
	// describe the same rotation.
	EXPECT_TRUE( QuatNear( back, q, 1e-5f ) );

	// A half turn about x: the rotation diagonal 1, -1, -1 sums to -1, so w is 0 and the
	// positive-trace case does not apply. The expected x of -1 also fixes which of the two
	// equivalent signs is returned.
	Q_Matrix flip;
	flip.m[5] = -1.0f;
	flip.m[10] = -1.0f;
	flip.GetQuaternion( back );
	EXPECT_TRUE( QuatNear( back, Q_Quaternion( 0, -1, 0, 0 ), 1e-5f ) );

	Q_Vector axis;
	float	 angle;
	m.GetAxisAngle( axis, angle );
	EXPECT_NEAR( angle, 0.9f, 2e-3f );
}

TEST_F( MathMatrix, AxisAngleRotationMatchesTheQuaternion ) {
	Q_Matrix a;
	// The axis has length 3 and must give the same rotation as the unit axis below, so its length
	// may not scale the result.
	a.SetRotationAxisAngleXYZ( 0.0f, 0.0f, 3.0f, 0.6f );
	Q_Quaternion q;
	q.SetAxisAngle( 0, 0, 1, 0.6f );
	const Q_Matrix b( q );
	for ( int i : { 0, 1, 2, 4, 5, 6, 8, 9, 10 } ) {
		EXPECT_NEAR( a.m[i], b.m[i], 1e-4f ) << i;
	}
	Q_Matrix d;
	d.SetRotationAxisAngleDegrees( Q_Vector( 0, 0, 1 ), 90.0f );
	EXPECT_NEAR( d.m[1], 1.0f, 1e-5f ); // x axis to y
}

TEST_F( MathMatrix, InterpolateClampsAndKeepsColumnThree ) {
	Q_Quaternion qa, qb;
	qa.SetAxisAngle( 0, 0, 1, 0.2f );
	qb.SetAxisAngle( 0, 0, 1, 1.2f );
	const Q_Matrix a( Q_Vector( 0, 0, 0 ), qa );
	const Q_Matrix b( Q_Vector( 10, 20, 30 ), qb );
	Q_Matrix	   m;
	// A marker value in column three; Interpolate must leave it alone.
	m.m[3] = 7.0f;
	m.Interpolate( a, b, 0.0f );
	Q_Quaternion got;
	m.GetQuaternion( got );
	EXPECT_TRUE( QuatNear( got, qa, 1e-4f ) );
	Q_Vector t;
	m.GetTranslation( t );
	EXPECT_TRUE( VecNear( t, 0, 0, 0, 0 ) );
	EXPECT_EQ( m.m[3], 7.0f );

	Q_Matrix far, one;
	// A factor of 4 is clamped to 1, so both results agree to the bit instead of running past b.
	far.Interpolate( a, b, 4.0f );
	one.Interpolate( a, b, 1.0f );
	EXPECT_TRUE( SameMatrix( far, one ) );
	m.Interpolate( a, b, 0.5f );
	m.GetTranslation( t );
	// Halfway between 0, 0, 0 and 10, 20, 30.
	EXPECT_TRUE( VecNear( t, 5, 10, 15, 0 ) );
}

TEST_F( MathMatrix, TwoByTwoRotation ) {
	Q_Matrix2x2 m;
	float		x = 3.0f, y = -4.0f;
	m.Transform( x, y );
	EXPECT_EQ( x, 3.0f );
	EXPECT_EQ( y, -4.0f );
	// A quarter turn takes the x axis to the y axis. The tolerance is wide enough for an
	// approximate sine.
	m.SetRotation( 1.5707964f );
	x = 1.0f;
	y = 0.0f;
	m.Transform( x, y );
	EXPECT_NEAR( x, 0.0f, 1e-3f );
	EXPECT_NEAR( y, 1.0f, 1e-3f );
	m.SetIdentity();
	EXPECT_EQ( m.m00, 1.0f );
	EXPECT_EQ( m.m01, 0.0f );
}

} // namespace
