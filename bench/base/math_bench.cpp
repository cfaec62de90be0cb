// Speed of the math routines on the drawing and simulation paths, in nanoseconds per call.

#include <benchmark/benchmark.h>

#include "base/Q_Matrix.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_Quaternion.h"
#include "base/Q_SinTable.h"
#include "base/Q_Vector.h"

namespace {

// Makes a matrix from a rotation and a translation that both depend on seed, so different seeds
// give different operands and the same seed gives the same matrix again.
Q_Matrix SampleMatrix( float seed ) {
	BuildSinCosTables();
	Q_Quaternion q;
	q.SetAxisAngle( 0.3f, -0.5f + seed, 0.8f, 1.1f + seed );
	Q_Matrix m( Q_Vector( 1.0f + seed, 2.0f, 3.0f ), q );
	// Scaling one element keeps the matrix from being a pure rotation, so its inverse is not
	// simply the transposed rotation.
	m.m[0] *= 1.25f;
	return m;
}

void BM_FastNormalize( benchmark::State &state ) {
	Q_Vector v( 3.0f, -4.0f, 12.0f );
	for ( auto _ : state ) {
		// Works on a copy because normalizing happens in place; otherwise every pass after the
		// first would get a vector already near unit length. The first input has length 13, the
		// root of 9 + 16 + 144.
		Q_Vector n = v;
		n.FastNormalize();
		benchmark::DoNotOptimize( n );
		// Moving the input a little each time keeps the compiler from computing the result once
		// and reusing it.
		v.x += 1e-3f;
	}
}
BENCHMARK( BM_FastNormalize );

// Starts from the same vector and takes the same steps as BM_FastNormalize, so the two times can
// be compared directly.
void BM_NormalizeSimd( benchmark::State &state ) {
	Q_Vector v( 3.0f, -4.0f, 12.0f );
	for ( auto _ : state ) {
		Q_Vector n = v;
		n.NormalizeSimd();
		benchmark::DoNotOptimize( n );
		v.x += 1e-3f;
	}
}
BENCHMARK( BM_NormalizeSimd );

void BM_TransformPoint( benchmark::State &state ) {
	const Q_Matrix m = SampleMatrix( 0.1f );
	Q_Vector	   p( 1.0f, 2.0f, 3.0f );
	for ( auto _ : state ) {
		// The transform overwrites its vector, so a copy keeps p from being transformed again and
		// again and drifting away.
		Q_Vector q = p;
		q.TransformPoint( m );
		benchmark::DoNotOptimize( q );
		p.y += 1e-3f;
	}
}
BENCHMARK( BM_TransformPoint );

// Uses the matrix and points of BM_TransformPoint, which leaves the routine as the only
// difference.
void BM_TransformPointSimd( benchmark::State &state ) {
	const Q_Matrix m = SampleMatrix( 0.1f );
	Q_Vector	   p( 1.0f, 2.0f, 3.0f );
	for ( auto _ : state ) {
		Q_Vector q = p;
		q.TransformPointSimd( m );
		benchmark::DoNotOptimize( q );
		p.y += 1e-3f;
	}
}
BENCHMARK( BM_TransformPointSimd );

void BM_MatrixMultiply( benchmark::State &state ) {
	const Q_Matrix a = SampleMatrix( 0.1f );
	const Q_Matrix b = SampleMatrix( 0.4f );
	// The product goes to a third matrix, so the operands stay the same for every iteration.
	Q_Matrix	   r;
	for ( auto _ : state ) {
		r.Multiply( a, b );
		benchmark::DoNotOptimize( r );
	}
}
BENCHMARK( BM_MatrixMultiply );

void BM_MatrixMultiplySimd( benchmark::State &state ) {
	const Q_Matrix a = SampleMatrix( 0.1f );
	const Q_Matrix b = SampleMatrix( 0.4f );
	Q_Matrix	   r;
	for ( auto _ : state ) {
		r.MultiplySimd( a, b );
		benchmark::DoNotOptimize( r );
	}
}
BENCHMARK( BM_MatrixMultiplySimd );

void BM_MatrixInvert( benchmark::State &state ) {
	const Q_Matrix a = SampleMatrix( 0.2f );
	for ( auto _ : state ) {
		// Inversion is in place. Without a fresh copy the loop would swing between the matrix and
		// its inverse and gather rounding errors.
		Q_Matrix r = a;
		// Both the return value and the matrix are kept alive, so neither part of the work can be
		// dropped as unused.
		benchmark::DoNotOptimize( r.Invert() );
		benchmark::DoNotOptimize( r );
	}
}
BENCHMARK( BM_MatrixInvert );

void BM_MatrixInvertSimd( benchmark::State &state ) {
	const Q_Matrix a = SampleMatrix( 0.2f );
	for ( auto _ : state ) {
		Q_Matrix r = a;
		benchmark::DoNotOptimize( r.InvertSimd() );
		benchmark::DoNotOptimize( r );
	}
}
BENCHMARK( BM_MatrixInvertSimd );

void BM_Slerp( benchmark::State &state ) {
	BuildSinCosTables();
	Q_Quaternion p, q;
	p.SetAxisAngle( 0, 0, 1, 0.3f );
	q.SetAxisAngle( 1, 1, 0, 1.7f );
	float t = 0.0f;
	for ( auto _ : state ) {
		Q_Quaternion r;
		r.Slerp( p, q, t );
		benchmark::DoNotOptimize( r );
		// Sweeps t upwards from 0 in steps of 0.001 and starts over once it has passed 1, so the
		// time averages over the whole blend instead of a single point.
		t = ( t > 1.0f ) ? 0.0f : t + 0.001f;
	}
}
BENCHMARK( BM_Slerp );

// The box is turned about z alone, so it stays upright and suits both the full and the 2D overlap
// test.
Q_OrientedBox SampleBox( float x, float angle ) {
	BuildSinCosTables();
	Q_OrientedBox b( Q_Vector( x, 0.5f, 0.0f ), Q_Vector( 1.0f, 2.0f, 0.5f ) );
	Q_Quaternion  q;
	q.SetAxisAngle( 0, 0, 1, angle );
	b.SetOrientation( q );
	return b;
}

void BM_OrientedBoxOverlaps( benchmark::State &state ) {
	const Q_OrientedBox a = SampleBox( 0.0f, 0.3f );
	// The centres lie 2.5 apart along x and the turns differ by 0.8 radians, so the horizontal
	// axes of the two boxes are not parallel.
	const Q_OrientedBox b = SampleBox( 2.5f, 1.1f );
	for ( auto _ : state ) {
		benchmark::DoNotOptimize( a.Overlaps( b ) );
	}
}
BENCHMARK( BM_OrientedBoxOverlaps );

// Takes the same pair of boxes as BM_OrientedBoxOverlaps, so the two tests compare on equal input.
void BM_OrientedBoxOverlaps2D( benchmark::State &state ) {
	const Q_OrientedBox a = SampleBox( 0.0f, 0.3f );
	const Q_OrientedBox b = SampleBox( 2.5f, 1.1f );
	for ( auto _ : state ) {
		benchmark::DoNotOptimize( a.Overlaps2D( b, true ) );
	}
}
BENCHMARK( BM_OrientedBoxOverlaps2D );

} // namespace
