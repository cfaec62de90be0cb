#ifndef QZ_TESTS_BASE_MATH_TEST_UTIL_H
#define QZ_TESTS_BASE_MATH_TEST_UTIL_H

// Shared helpers of the math tests: the simulation's floating-point mode for a scope, the sine
// table, and comparisons of vectors and quaternions.

#include <cfenv>
#include <cstring>

#include <gtest/gtest.h>

#include "base/Q_CpuInfo.h"
#include "base/Q_Quaternion.h"
#include "base/Q_SinTable.h"
#include "base/Q_Vector.h"

// Puts the thread into the simulation's mode (round toward zero) and restores the previous
// environment when the scope ends.
class ScopedSimulationFpMode {
public:
	ScopedSimulationFpMode() {
		std::fegetenv( &saved );
		SetFloatingPointMode();
	}
	~ScopedSimulationFpMode() { std::fesetenv( &saved ); }

private:
	std::fenv_t saved;
};

// Sets both SIMD switches for a scope.
class ScopedSimdSwitches {
public:
	explicit ScopedSimdSwitches( unsigned char on ) : vectors( g_UseSimdVectors ), matrices( g_UseSimdMatrices ) {
		g_UseSimdVectors = on;
		g_UseSimdMatrices = on;
	}
	~ScopedSimdSwitches() {
		g_UseSimdVectors = vectors;
		g_UseSimdMatrices = matrices;
	}

private:
	unsigned char vectors;
	unsigned char matrices;
};

// Fixture for tests that need the sine table.
class MathTest : public ::testing::Test {
protected:
	void SetUp() override { BuildSinCosTables(); }
};

inline bool SameBits( float a, float b ) {
	return std::memcmp( &a, &b, sizeof( float ) ) == 0;
}

inline ::testing::AssertionResult VecNear( const Q_Vector &a, float x, float y, float z, float tol ) {
	if ( std::fabs( a.x - x ) <= tol && std::fabs( a.y - y ) <= tol && std::fabs( a.z - z ) <= tol ) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "( " << a.x << ", " << a.y << ", " << a.z << " ) vs ( " << x << ", " << y
										 << ", " << z << " )";
}

inline ::testing::AssertionResult QuatNear( const Q_Quaternion &a, const Q_Quaternion &b, float tol ) {
	if ( std::fabs( a.w - b.w ) <= tol && std::fabs( a.x - b.x ) <= tol && std::fabs( a.y - b.y ) <= tol &&
		 std::fabs( a.z - b.z ) <= tol ) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "( " << a.w << ", " << a.x << ", " << a.y << ", " << a.z << " ) vs ( " << b.w
										 << ", " << b.x << ", " << b.y << ", " << b.z << " )";
}

// Same rotation: q or -q.
inline ::testing::AssertionResult SameRotation( const Q_Quaternion &a, const Q_Quaternion &b, float tol ) {
	if ( QuatNear( a, b, tol ) || QuatNear( a, Q_Quaternion( -b.w, -b.x, -b.y, -b.z ), tol ) ) {
		return ::testing::AssertionSuccess();
	}
	return QuatNear( a, b, tol );
}

#endif
