// Reading position splines that set the arc-length flag without a stored table: the table is built.

#include <benchmark/benchmark.h>

#include "base/Q_File.h"
#include "base/Q_SinTable.h"
#include "base/Q_VectorSpline.h"
#include "tools/MathWriters.h"

namespace {

// The spline is written to memory once, ahead of the loop. Each iteration opens a new file on
// those bytes and reads into a new spline, so no position or table carries over.
void BM_ReadSplineBuildingItsTable( benchmark::State &state ) {
	BuildSinCosTables();
	VectorSplineForm form;
	form.arcLengthFlag = 1;
	for ( int64_t k = 0; k < state.range( 0 ); k++ ) {
		Q_VectorSplineKey key;
		key.index = static_cast<uint32_t>( k );
		// Keys advance by 10 in x while y cycles through 0 to 6, so the path is not straight: key
		// 8 lies at (80, 1, 0).
		key.position = Q_Vector( 10.0f * (float)k, (float)( k % 7 ), 0.0f );
		key.tangent = key.inTangent = key.outTangent = Q_Vector( 10, 0, 0 );
		form.keys.push_back( key );
	}
	ByteSink sink;
	WriteVectorSpline( sink, form );
	for ( auto _ : state ) {
		Q_File file;
		file.OpenMemory( sink.bytes.data(), static_cast<unsigned int>( sink.bytes.size() ), false );
		Q_VectorSpline spline;
		benchmark::DoNotOptimize( spline.ReadFromFile( file ) );
	}
	state.SetLabel( std::to_string( sink.bytes.size() / 1024 ) + " KB" );
	// The key count is the N to which Complexity fits the growth in time.
	state.SetComplexityN( state.range( 0 ) );
}

} // namespace

BENCHMARK( BM_ReadSplineBuildingItsTable )->Arg( 97 )->Arg( 1200 )->Unit( benchmark::kMillisecond )->Complexity();
