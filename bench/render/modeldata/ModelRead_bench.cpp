/*
 * Times parsing the sample swordsman's model definition and skeleton out of memory, so no disk or
 * archive access falls into the loops. Both benchmarks take their bytes from one set of files
 * built on first use, and read them again and again into a single object that lives across the
 * iterations.
 */
#include "base/Q_ByteReader.h"
#include "base/Q_CpuInfo.h"
#include "qz/SourceDir.h"
#include "render/modeldata/Q_Model.h"
#include "render/modeldata/Q_Skeleton.h"
#include "tools/SampleModels.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const SampleModelFiles &Swordsman() {
	// Kept for the whole process; built stays false after a failed build, so the next call tries
	// again.
	static SampleModelFiles files;
	static bool				built = false;
	if ( !built ) {
		std::string error;
		built = BuildSampleModel( std::string( QZ_SOURCE_DIR ) + "/content/models/sun_swordsman.txt", files, error );
	}
	return files;
}

// The sample definition read from memory, the way the model cache reads an unpacked entry.
void BM_ReadSampleModel( benchmark::State &state ) {
	SetFloatingPointMode();
	const std::vector<uint8_t> &bytes = Swordsman().model;
	Q_Model						model;
	for ( auto _ : state ) {
		// Reading moves the reader forward, so each pass needs a new one at the first byte.
		Q_ByteReader in( bytes.data(), static_cast<uint32_t>( bytes.size() ) );
		if ( !model.ReadChunk( in ) ) {
			state.SkipWithError( "the sample model does not read" );
			break;
		}
		benchmark::DoNotOptimize( model.GetEventCount() );
	}
	// Lets the report show bytes per second.
	state.SetBytesProcessed( state.iterations() * static_cast<int64_t>( bytes.size() ) );
}
BENCHMARK( BM_ReadSampleModel );

void BM_ReadSampleSkeleton( benchmark::State &state ) {
	SetFloatingPointMode();
	const std::vector<uint8_t> &bytes = Swordsman().skeleton;
	Q_Skeleton					skeleton;
	for ( auto _ : state ) {
		Q_ByteReader in( bytes.data(), static_cast<uint32_t>( bytes.size() ) );
		if ( !skeleton.ReadChunk( in ) ) {
			state.SkipWithError( "the sample skeleton does not read" );
			break;
		}
		benchmark::DoNotOptimize( skeleton.GetBoneCount() );
	}
}
BENCHMARK( BM_ReadSampleSkeleton );

} // namespace
