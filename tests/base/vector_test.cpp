/*
 * Pins the arithmetic of vectors and packed or float colours, including details callers can come
 * to depend on: exact bits, clamping, truncation and what happens to w. Broadly, vector operations
 * that change an object in place keep its w, while those that return a new vector give it w = 1;
 * the SIMD forms differ by writing w themselves. VecNear is given only x, y and z, so w is checked
 * separately. Some colour tests first enter the simulation's floating-point mode, in which their
 * expected bytes are stated.
 */
#include <cmath>
#include <limits>

#include "base/Q_Color.h"
#include "base/Q_Matrix.h"
#include "base/Q_Vector.h"
#include "tests/base/math_test_util.h"

namespace {

TEST( MathVector, ConstructionKeepsOrSetsW ) {
	const Q_Vector d;
	EXPECT_EQ( d.x, 0.0f );
	EXPECT_EQ( d.w, 1.0f );

	Q_Vector v( 1.0f, 2.0f, 3.0f, 7.0f );
	v.Set( 4.0f, 5.0f, 6.0f );
	EXPECT_EQ( v.w, 7.0f );
	v.CopyXYZ( Q_Vector( 1.0f, 1.0f, 1.0f, 9.0f ) );
	EXPECT_EQ( v.w, 7.0f );

	const Q_Vector a( 1.0f, 2.0f, 3.0f, 5.0f );
	const Q_Vector b( 4.0f, 6.0f, 8.0f, 5.0f );
	const Q_Vector sum = a + b;
	const Q_Vector diff = b - a;
	EXPECT_TRUE( VecNear( sum, 5.0f, 8.0f, 11.0f, 0.0f ) );
	// Both operands have w = 5, yet the sum and the difference get w = 1; w takes no part in the
	// arithmetic. The compound += below keeps the w of its left side.
	EXPECT_EQ( sum.w, 1.0f );
	EXPECT_TRUE( VecNear( diff, 3.0f, 4.0f, 5.0f, 0.0f ) );
	EXPECT_EQ( diff.w, 1.0f );

	Q_Vector c( 2.0f, 4.0f, 6.0f, 3.0f );
	c += a;
	EXPECT_EQ( c.w, 3.0f );
	EXPECT_TRUE( VecNear( c, 3.0f, 6.0f, 9.0f, 0.0f ) );
}

TEST( MathVector, DivisionMultipliesByTheReciprocal ) {
	Q_Vector	   v( 1.0f, 2.0f, 3.0f, 4.0f );
	// The expected values use the same rounded reciprocal and are compared bit by bit, since
	// multiplying by it can differ in the last bit from a true division.
	const float	   r = 1.0f / 3.0f;
	const Q_Vector q = v / 3.0f;
	EXPECT_TRUE( SameBits( q.x, 1.0f * r ) );
	EXPECT_TRUE( SameBits( q.z, 3.0f * r ) );
	EXPECT_EQ( q.w, 1.0f );
	v /= 3.0f;
	EXPECT_TRUE( SameBits( v.y, 2.0f * r ) );
	EXPECT_EQ( v.w, 4.0f );
}

TEST( MathVector, InequalityIgnoresWAndCountsUnorderedAsDifferent ) {
	struct Case {
		Q_Vector a;
		Q_Vector b;
		bool	 differ;
	};
	const float nan = std::numeric_limits<float>::quiet_NaN();
	// A NaN compares unequal even to itself, so a vector holding one differs from its own copy,
	// whereas 0.0 and -0.0 compare equal.
	const Case	cases[] = {
		 { Q_Vector( 1, 2, 3, 0 ), Q_Vector( 1, 2, 3, 5 ), false },
		 { Q_Vector( 1, 2, 3 ), Q_Vector( 1, 2, 4 ), true },
		 { Q_Vector( 1, 2, 3 ), Q_Vector( 0, 2, 3 ), true },
		 { Q_Vector( nan, 2, 3 ), Q_Vector( nan, 2, 3 ), true },
		 { Q_Vector( 0.0f, 0, 0 ), Q_Vector( -0.0f, 0, 0 ), false },
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( c.a != c.b, c.differ );
	}
}

TEST( MathVector, LengthsAndDistances ) {
	const Q_Vector a( 1.0f, 2.0f, 2.0f );
	EXPECT_EQ( a.GetLength(), 3.0f );
	// The offsets from a are 3, 4 and 12; the 2D form leaves out z and gives 9 + 16 = 25.
	const Q_Vector b( 4.0f, 6.0f, 14.0f );
	EXPECT_EQ( a.DistanceSquared( b ), 9.0f + 16.0f + 144.0f );
	EXPECT_EQ( a.DistanceSquared2D( b ), 25.0f );
}

TEST( MathVector, SmallHelpers ) {
	const Q_Vector a( 3.0f, 4.0f, 12.0f, 6.0f );
	EXPECT_EQ( a.Length2D(), 5.0f );
	EXPECT_EQ( a.Distance( Q_Vector( 0, 0, 0 ) ), 13.0f );
	EXPECT_EQ( a.Distance2D( Q_Vector( 0, 0, 100 ) ), 5.0f );
	// The tolerance is negative and the points still count as near, so only its size matters. In
	// the next check z is off by 0.2, which exceeds 0.11.
	EXPECT_TRUE( a.IsNear( Q_Vector( 3.1f, 3.9f, 12.0f ), -0.11f ) );
	EXPECT_FALSE( a.IsNear( Q_Vector( 3.1f, 3.9f, 12.2f ), 0.11f ) );
	EXPECT_TRUE( a.IsNear2D( Q_Vector( 3.1f, 3.9f, 50.0f ), 0.11f ) );
	EXPECT_FALSE( a.IsZero() );
	EXPECT_TRUE( Q_Vector( 0, -0.0f, 0, 5 ).IsZero() );

	Q_Vector n = a;
	n.Negate();
	EXPECT_TRUE( VecNear( n, -3, -4, -12, 0 ) );
	EXPECT_EQ( n.w, 6.0f );
	EXPECT_EQ( a.Negated().w, 1.0f );
	EXPECT_TRUE( VecNear( a.Scaled( 2.0f ), 6, 8, 24, 0 ) );
	Q_Vector m = a;
	m.MultiplyComponents( Q_Vector( 2, 0.5f, -1 ) );
	EXPECT_TRUE( VecNear( m, 6, 2, -12, 0 ) );

	Q_Vector l( 0, 3, 4, 2 );
	// The length is 5, so the scale is 2. The next call starts from length 10 and scales by -5 /
	// 10 = -0.5, so a negative length reverses the direction.
	l.SetLength( 10.0f );
	EXPECT_TRUE( VecNear( l, 0, 6, 8, 1e-6f ) );
	EXPECT_EQ( l.w, 2.0f );
	l.SetLength( -5.0f );
	EXPECT_TRUE( VecNear( l, 0, -3, -4, 1e-6f ) );
	Q_Vector z( 0, 0, 0, 2 );
	// A zero vector has no direction to scale and must stay zero rather than turn into NaN.
	z.SetLength( 3.0f );
	EXPECT_TRUE( z.IsZero() );
	z.SetZero();

	Q_Vector c;
	c.Cross( Q_Vector( 1, 0, 0 ), Q_Vector( 0, 1, 0 ) );
	EXPECT_TRUE( VecNear( c, 0, 0, 1, 0 ) );
	// 4 + 10 + 18 = 32; including w, which is 1 in both, would give 33.
	EXPECT_EQ( Q_Vector( 1, 2, 3 ).Dot( Q_Vector( 4, 5, 6 ) ), 32.0f );
}

TEST( MathVector, LerpClampsAndKeepsW ) {
	const Q_Vector a( 0.0f, 0.0f, 0.0f );
	const Q_Vector b( 10.0f, 20.0f, -10.0f );
	struct Case {
		float t;
		float x;
	};
	// t is clamped to 0..1, so -1 gives the start point and 3 the end point. At 0.25, x is 2.5 and
	// y is 5, twice x as in b.
	const Case cases[] = { { -1.0f, 0.0f }, { 0.0f, 0.0f }, { 0.25f, 2.5f }, { 1.0f, 10.0f }, { 3.0f, 10.0f } };
	for ( const Case &c : cases ) {
		Q_Vector v( 0.0f, 0.0f, 0.0f, 8.0f );
		v.Lerp( a, b, c.t );
		EXPECT_EQ( v.x, c.x ) << c.t;
		EXPECT_EQ( v.y, 2.0f * c.x ) << c.t;
		EXPECT_EQ( v.w, 8.0f );
	}
}

TEST( MathVector, FastNormalizeUsesTheRefinedBitEstimate ) {
	Q_Vector v( 3.0f, 4.0f, 0.0f, 7.0f );
	v.FastNormalize();
	// The estimate from 0x5F3759DF with two steps, computed by hand for s = 25.
	const float s = 25.0f;
	const float h = 0.5f * s;
	uint32_t	bits;
	// memcpy moves the bits between float and integer without breaking the aliasing rules.
	std::memcpy( &bits, &s, 4 );
	bits = 0x5F3759DFu - ( bits >> 1 );
	float y;
	std::memcpy( &y, &bits, 4 );
	// Each step refines y towards 1 / sqrt(25) = 0.2. The order of the operations matters, because
	// the result is compared bit for bit below.
	y = y * ( 1.5f - h * y * y );
	y = y * ( 1.5f - h * y * y );
	EXPECT_TRUE( SameBits( v.x, 3.0f * y ) );
	EXPECT_TRUE( SameBits( v.y, 4.0f * y ) );
	EXPECT_NEAR( v.x, 0.6f, 1e-5f );
	EXPECT_EQ( v.w, 7.0f );
}

TEST( MathVector, NormalizersLeaveZeroAndVanishingVectorsAlone ) {
	for ( int simd = 0; simd < 2; simd++ ) {
		Q_Vector zero( 0.0f, 0.0f, 0.0f, 5.0f );
		Q_Vector tiny( 1e-30f, -1e-30f, 1e-30f, 5.0f ); // squares vanish in single precision
		if ( simd ) {
			zero.NormalizeSimd();
			tiny.NormalizeSimd();
		} else {
			zero.FastNormalize();
			tiny.FastNormalize();
		}
		EXPECT_TRUE( VecNear( zero, 0.0f, 0.0f, 0.0f, 0.0f ) );
		// The SIMD form sets w to 1 when it normalises, so w staying 5 shows that the vector was
		// left entirely untouched.
		EXPECT_EQ( zero.w, 5.0f );
		EXPECT_EQ( tiny.x, 1e-30f ) << simd;
		EXPECT_EQ( tiny.w, 5.0f ) << simd;
	}
}

TEST( MathVector, NormalizeSimdSetsWAndMatchesThePlainForm ) {
	Q_Vector a( -2.0f, 7.5f, 0.125f, 9.0f );
	Q_Vector b = a;
	a.FastNormalize();
	b.NormalizeSimd();
	// The plain and SIMD forms must agree to the last bit, so switching between them changes only
	// w.
	EXPECT_TRUE( SameBits( a.x, b.x ) && SameBits( a.y, b.y ) && SameBits( a.z, b.z ) );
	EXPECT_EQ( a.w, 9.0f );
	EXPECT_EQ( b.w, 1.0f );
}

TEST( MathVector, SwitchChoosesTheForm ) {
	{
		ScopedSimdSwitches on( 1 );
		Q_Vector		   v( 1.0f, 1.0f, 0.0f, 4.0f );
		v.Normalize();
		// w reveals which form ran: 1 means SIMD, while the untouched 4 in the second block means
		// plain.
		EXPECT_EQ( v.w, 1.0f );
		Q_Matrix m;
		m.m[15] = 2.0f;
		Q_Vector p( 1.0f, 2.0f, 3.0f, 4.0f );
		p.TransformPointFast( m );
		// The SIMD transform writes w from the matrix, here m[15]; the incoming 4 is not used.
		EXPECT_EQ( p.w, 2.0f );
	}
	{
		ScopedSimdSwitches off( 0 );
		// Set and Clear each change both switches, so vectors and matrices change form together.
		SetSimdVectors();
		EXPECT_EQ( g_UseSimdVectors, 1 );
		EXPECT_EQ( g_UseSimdMatrices, 1 );
		ClearSimdVectors();
		EXPECT_EQ( g_UseSimdVectors, 0 );
		EXPECT_EQ( g_UseSimdMatrices, 0 );
		Q_Vector v( 1.0f, 1.0f, 0.0f, 4.0f );
		v.Normalize();
		EXPECT_EQ( v.w, 4.0f );
		Q_Matrix m;
		m.m[15] = 2.0f;
		Q_Vector p( 1.0f, 2.0f, 3.0f, 4.0f );
		p.TransformPointFast( m );
		EXPECT_EQ( p.w, 4.0f );
	}
}

TEST( MathVector, TransformPointIsRowVectorTimesMatrix ) {
	Q_Matrix m;
	for ( int i = 0; i < 16; i++ ) {
		m.m[i] = (float)( i + 1 );
	}
	Q_Vector p( 1.0f, 2.0f, 3.0f, 0.5f );
	p.TransformPoint( m );
	// x' = 1*m0 + 2*m4 + 3*m8 + m12 = 1 + 10 + 27 + 13
	EXPECT_TRUE( VecNear( p, 51.0f, 58.0f, 65.0f, 0.0f ) );
	// The stored w of 0.5 does not scale the translation: m12 = 13 is added in full, as if w were
	// 1.
	EXPECT_EQ( p.w, 0.5f );

	Q_Vector q( 1.0f, 2.0f, 3.0f, 0.5f );
	q.TransformPointSimd( m );
	EXPECT_TRUE( VecNear( q, 51.0f, 58.0f, 65.0f, 0.0f ) );
	// The fourth column, again with an input w of 1: 1*4 + 2*8 + 3*12 + 16 = 72.
	EXPECT_EQ( q.w, 4.0f + 16.0f + 36.0f + 16.0f );
}

/*
===============================================================================
	colours
===============================================================================
*/

TEST( MathColor, FloatToByteTruncatesInTheSimulationMode ) {
	ScopedSimulationFpMode mode;
	struct Case {
		float	 v;
		uint32_t byte;
	};
	// 0.5 * 255 = 127.5 becomes 127 and 0.999 * 255 = 254.7 becomes 254; rounding to nearest would
	// give 255 for the latter. Values outside 0..1 are clamped first, so they cannot spill into
	// neighbouring bytes.
	const Case cases[] = { { 1.0f, 255 }, { 0.5f, 127 }, { 0.999f, 254 }, { 1.5f, 255 }, { -0.2f, 0 }, { 0.0f, 0 } };
	for ( const Case &c : cases ) {
		EXPECT_EQ( ColorFloatToByte( c.v ), c.byte ) << c.v;
	}
	// The packed order from the top byte is alpha, red, green, blue, and alpha is full when it is
	// not given.
	EXPECT_EQ( Q_Color( 1.0f, 0.5f, 0.0f ).value, 0xFFFF7F00u );
	EXPECT_EQ( Q_Color( 0.0f, 0.0f, 1.0f, 0.5f ).value, 0x7F0000FFu );
}

TEST( MathColor, SetAlphaKeepsTheColourBytes ) {
	ScopedSimulationFpMode mode;
	Q_Color				   c( 0x12345678u );
	c.SetAlpha( 1.5f );
	EXPECT_EQ( c.value, 0xFF345678u );
	c.SetAlpha( -0.2f );
	EXPECT_EQ( c.value, 0x00345678u );
	EXPECT_FLOAT_EQ( Q_Color( 0xFF000000u ).GetAlpha(), 1.0f );
}

TEST( MathColor, PackingHelpers ) {
	Q_Color c;
	c.SetBytes( 0x11, 0x22, 0x33 );
	EXPECT_EQ( c.value, 0xFF112233u );
	// The source order from the top byte is alpha, green, blue, red, so all three colour bytes
	// change place.
	c.SetFromAGBR( 0xAA332211u ); // alpha AA, green 33, blue 22, red 11
	EXPECT_EQ( c.value, 0xAA113322u );
	EXPECT_EQ( c.GetRed(), 0x11u );
	EXPECT_EQ( c.GetGreen(), 0x33u );
	EXPECT_EQ( c.GetBlue(), 0x22u );
	EXPECT_FLOAT_EQ( c.GetGreenFloat(), 0x33 / 255.0f );
	EXPECT_TRUE( c == Q_Color( 0xAA113322u ) );
}

TEST( MathColor, PerByteProducts ) {
	struct Case {
		uint32_t a;
		uint32_t b;
		uint32_t product;
	};
	// Alpha is multiplied like the other bytes. FF acts as exactly 1: FF times 80 stays 80, where
	// a plain product shifted right by 8 would give 7F. 80 times 80 is 128 * 128 / 255 = 64.25,
	// cut to 40 hex.
	const Case cases[] = {
		{ 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu },
		{ 0x00000000u, 0xFF80FF12u, 0x00000000u },
		{ 0x80808080u, 0x80808080u, 0x40404040u },
		{ 0xFF00FF80u, 0x80FFFF80u, 0x8000FF40u },
	};
	for ( const Case &c : cases ) {
		Q_Color out;
		Q_Color( c.a ).Modulated( Q_Color( c.b ), out );
		EXPECT_EQ( out.value, c.product );
		Q_Color m( c.a );
		m.Modulate( Q_Color( c.b ) );
		EXPECT_EQ( m.value, c.product );
	}
}

TEST( MathColor, ScaleAllAndLerp ) {
	ScopedSimulationFpMode mode;
	Q_Color				   c( 0xFFFFFFFFu );
	c.ScaleAll( 0.5f );
	// All four bytes are scaled, alpha included, and 127.5 is cut to 7F. A factor above 1 stops at
	// FF instead of overflowing into the next byte.
	EXPECT_EQ( c.value, 0x7F7F7F7Fu );
	Q_Color d( 0xFFFFFFFFu );
	d.ScaleAll( 3.0f );
	EXPECT_EQ( d.value, 0xFFFFFFFFu );

	const Q_Color p( 0x00000000u );
	const Q_Color q( 0xFF804020u );
	Q_Color		  a, b;
	EXPECT_EQ( a.Lerp( p, q, 2.0f ), b.Lerp( p, q, 1.0f ) );
	EXPECT_EQ( a.Lerp( p, q, -1.0f ), b.Lerp( p, q, 0.0f ) );
	EXPECT_EQ( b.Lerp( p, q, 0.0f ), 0u );
	EXPECT_EQ( a.Lerp( p, q, 1.0f ) >> 24, 0xFFu );
}

TEST( MathColor, FloatColourConversions ) {
	ScopedSimulationFpMode mode;
	const Q_ColorFloat	   f( Q_Color( 0x80FF0000u ) );
	EXPECT_FLOAT_EQ( f.r, 1.0f );
	EXPECT_EQ( f.g, 0.0f );
	EXPECT_FLOAT_EQ( f.a, 128.0f / 255.0f );
	Q_Color out;
	// GetColor returns the same packed value that it stores in its argument.
	EXPECT_EQ( f.GetColor( out ), out.value );

	Q_ColorFloat m;
	// The packed colour has green and alpha at FF and red and blue at 0, so green keeps 0.5 * 1
	// and the other two colours vanish.
	Q_ColorFloat( 1.0f, 0.5f, 1.0f, 1.0f ).ModulatedBy( 0xFF00FF00u, m );
	EXPECT_EQ( m.r, 0.0f );
	EXPECT_FLOAT_EQ( m.g, 0.5f );
	EXPECT_EQ( m.b, 0.0f );

	Q_ColorFloat l;
	// t = 5 is clamped to 1, which yields the second colour exactly.
	l.Lerp( Q_ColorFloat( 0, 0, 0, 0 ), Q_ColorFloat( 1, 1, 1, 1 ), 5.0f );
	EXPECT_TRUE( l == Q_ColorFloat( 1, 1, 1, 1 ) );
}

} // namespace
