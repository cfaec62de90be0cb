// The plain and vector-unit forms of the math routines must give the same bits, or two machines
// of one game would compute different worlds. Checked on a large random set in the simulation's
// floating-point mode.

#include <cstdint>
#include <random>
#include <xmmintrin.h>

#include "base/Q_Matrix.h"
#include "base/Q_Vector.h"
#include "tests/base/math_test_util.h"

namespace {

// GoogleTest builds a new fixture object for each test, so the generator restarts from the same
// seed and a failing sample comes back when that test is run alone.
class MathSimdAgreement : public ::testing::Test {
protected:
	std::mt19937 rng{ 20240611u };

	// Floats of mixed sign over many magnitudes, with exact zeros now and then.
	float RandomFloat() {
		// Zero comes up once in 16 draws, draws 1 to 7 keep a value between -1 and 1, and draws 8
		// to 15 scale it by a power of two from 2^-20 to 2^20: 0.5 with exponent 3 becomes 4.
		std::uniform_int_distribution<int> pick( 0, 15 );
		const int						   p = pick( rng );
		if ( p == 0 ) {
			return 0.0f;
		}
		std::uniform_real_distribution<float> mant( -1.0f, 1.0f );
		std::uniform_int_distribution<int>	  exp( -20, 20 );
		return std::ldexp( mant( rng ), p < 8 ? 0 : exp( rng ) );
	}

	// C++ leaves the order of the four calls open, so compilers may fill the components
	// differently; both forms still start from the same vector.
	Q_Vector RandomVector() { return Q_Vector( RandomFloat(), RandomFloat(), RandomFloat(), RandomFloat() ); }

	Q_Matrix RandomMatrix() {
		Q_Matrix m;
		for ( int i = 0; i < 16; i++ ) {
			m.m[i] = RandomFloat();
		}
		return m;
	}
};

constexpr int kSamples = 100000;

TEST_F( MathSimdAgreement, RunsInTheSimulationMode ) {
	ScopedSimulationFpMode mode;
	// The mask covers both rounding bits of the SSE control register; rounding up or down sets
	// just one of them and would fail here.
	EXPECT_EQ( _mm_getcsr() & 0x6000u, 0x6000u ); // SSE rounding toward zero
}

TEST_F( MathSimdAgreement, Normalize ) {
	ScopedSimulationFpMode mode;
	for ( int i = 0; i < kSamples; i++ ) {
		const Q_Vector v = RandomVector();
		Q_Vector	   a = v;
		Q_Vector	   b = v;
		a.FastNormalize();
		b.NormalizeSimd();
		ASSERT_TRUE( SameBits( a.x, b.x ) && SameBits( a.y, b.y ) && SameBits( a.z, b.z ) )
			<< v.x << " " << v.y << " " << v.z;
	}
}

TEST_F( MathSimdAgreement, TransformPoint ) {
	ScopedSimulationFpMode mode;
	for ( int i = 0; i < kSamples; i++ ) {
		const Q_Matrix m = RandomMatrix();
		Q_Vector	   a = RandomVector();
		Q_Vector	   b = a;
		a.TransformPoint( m );
		b.TransformPointSimd( m );
		ASSERT_TRUE( SameBits( a.x, b.x ) && SameBits( a.y, b.y ) && SameBits( a.z, b.z ) ) << i;
	}
}

TEST_F( MathSimdAgreement, MatrixProduct ) {
	ScopedSimulationFpMode mode;
	for ( int i = 0; i < kSamples; i++ ) {
		const Q_Matrix a = RandomMatrix();
		const Q_Matrix b = RandomMatrix();
		Q_Matrix	   p, s;
		p.Multiply( a, b );
		s.MultiplySimd( a, b );
		for ( int e = 0; e < 16; e++ ) {
			ASSERT_TRUE( SameBits( p.m[e], s.m[e] ) ) << i << " element " << e;
		}
	}
}

TEST_F( MathSimdAgreement, MatrixInverse ) {
	ScopedSimulationFpMode mode;
	int					   inverted = 0;
	for ( int i = 0; i < kSamples; i++ ) {
		const Q_Matrix m = RandomMatrix();
		Q_Matrix	   p = m;
		Q_Matrix	   s = m;
		const bool	   okPlain = p.Invert();
		const bool	   okSimd = s.InvertSimd();
		// The matrices are compared below even when both calls report failure, so the two forms
		// must also leave the same contents behind after a refused inversion.
		ASSERT_EQ( okPlain, okSimd ) << i;
		inverted += okPlain ? 1 : 0;
		for ( int e = 0; e < 16; e++ ) {
			ASSERT_TRUE( SameBits( p.m[e], s.m[e] ) ) << i << " element " << e;
		}
	}
	// Without this the test could pass on inputs that were nearly all refused; more than 50000 of
	// the 100000 must invert.
	EXPECT_GT( inverted, kSamples / 2 );
}

// No mode is set here, so the samples run in whatever mode the thread already has.
TEST_F( MathSimdAgreement, AgreementHoldsInTheDefaultModeToo ) {
	for ( int i = 0; i < kSamples / 10; i++ ) {
		const Q_Matrix m = RandomMatrix();
		Q_Matrix	   p = m;
		Q_Matrix	   s = m;
		ASSERT_EQ( p.Invert(), s.InvertSimd() );
		for ( int e = 0; e < 16; e++ ) {
			ASSERT_TRUE( SameBits( p.m[e], s.m[e] ) );
		}
		Q_Vector a = RandomVector();
		Q_Vector b = a;
		a.FastNormalize();
		b.NormalizeSimd();
		ASSERT_TRUE( SameBits( a.x, b.x ) && SameBits( a.y, b.y ) && SameBits( a.z, b.z ) );
	}
}

} // namespace
