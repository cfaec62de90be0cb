/*
 * Measures three separate costs: parsing a definition from memory, evaluating a keyframe track,
 * and taking and dropping references to loaded definitions. The first two work on local objects.
 * The third writes an archive to a temporary folder, starts the effect system and points the
 * global definition table at that archive, so it also has to take these down in order: references,
 * system, table, archives, folder.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "base/Q_ArchiveList.h"
#include "base/Q_File.h"
#include "base/Q_PathString.h"
#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_EffectDefinition.h"
#include "effects/engine/Q_KeyframeTrack.h"
#include "tools/ArchiveWriter.h"
#include "tools/EffectWriter.h"
#include "tools/SampleEffects.h"

namespace {

// "torch fire" read from memory (no texture table: its animations keep no texture), then cleared.
void BM_ReadTorchFire( benchmark::State &state ) {
	const std::vector<uint8_t> bytes = EffectDefinitionBytes( SampleEffectForm( 1 ) );
	Q_EffectDefinition		   d;
	for ( auto _ : state ) {
		// A new file object per round starts the read at the first byte again.
		Q_File file;
		file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false );
		if ( !Q_EffectDefinition::Read( d, file ) ) {
			state.SkipWithError( "the definition did not read" );
			return;
		}
		benchmark::DoNotOptimize( d.GetParticle( 0 ) );
		d.Clear();
	}
}
BENCHMARK( BM_ReadTorchFire );

// One Evaluate per call with times rising through a 16-key track and wrapping round, as an element's
// update asks it.
void BM_EvaluateRising( benchmark::State &state ) {
	int				keys[16];
	Q_KeyframeTrack track;
	track.Reset( 1.0f, 16, 0 );
	for ( int k = 0; k < 16; k++ ) {
		keys[k] = k;
		// The track is given the address of the key, so the keys array lives beside it for the
		// whole benchmark. Key k sits at k / 16, which puts the last one at 0.9375.
		track.Insert( &keys[k], static_cast<float>( k ) / 16.0f );
	}
	float time = 0.0f;
	for ( auto _ : state ) {
		void *current = nullptr;
		void *next = nullptr;
		benchmark::DoNotOptimize( track.Evaluate( time, &current, &next ) );
		benchmark::DoNotOptimize( current );
		// Keys are 0.0625 apart, so a step of 0.013 asks four or five times per interval. The 77th
		// step reaches 1.001 and wraps to 0; the four steps before it fall beyond the last key.
		time += 0.013f;
		if ( time > 1.0f ) {
			time = 0.0f;
		}
	}
}
BENCHMARK( BM_EvaluateRising );

// Acquiring and releasing all 329 definitions of an archive while each is held once (as the effect-instance
// manager holds them): the reference counts alone move.
void BM_AcquireRelease329( benchmark::State &state ) {
	const std::filesystem::path dir =
		std::filesystem::temp_directory_path() / ( "qz_effects_bench_" + std::to_string( std::random_device{}() ) );
	std::filesystem::create_directories( dir );
	ArchiveWriter			   writer;
	const std::vector<uint8_t> bytes = EffectDefinitionBytes( SampleEffectForm( 0 ) );
	for ( int i = 0; i < 329; i++ ) {
		writer.SetEntry( i, "Effects\\e" + std::to_string( i ) + ".eft", bytes.data(), bytes.size() );
	}
	const std::string host = ( dir / "Effects.ZAR" ).string();
	writer.Write( host );
	Q_PathString path;
	path.AssignNarrow( host.c_str() );
	Q_ArchiveHandle archive = OpenArchive( path, false );
	EffectPoolSizes sizes;
	sizes.definitions = 329;
	EffectSystem::Init( sizes );
	Q_EffectDefinition::SetSource( 329, archive );
	HQEFFECTDEFINITION held[329];
	for ( uint32_t i = 0; i < 329; i++ ) {
		// These references are kept through the timed loop, so no count falls to zero there and
		// nothing has to be loaded again.
		held[i] = Q_EffectDefinition::Acquire( i );
	}
	if ( held[328] == nullptr ) {
		state.SkipWithError( "the definitions did not load" );
	} else {
		for ( auto _ : state ) {
			for ( uint32_t i = 0; i < 329; i++ ) {
				benchmark::DoNotOptimize( Q_EffectDefinition::Acquire( i ) );
			}
			for ( uint32_t i = 0; i < 329; i++ ) {
				// Released through the held handle, which relies on Acquire giving the same handle
				// for the same index.
				Q_EffectDefinition::Release( held[i] );
			}
		}
	}
	for ( HQEFFECTDEFINITION h : held ) {
		Q_EffectDefinition::Release( h );
	}
	EffectSystem::Kill();
	Q_EffectDefinition::FreeTable();
	CloseAllArchives();
	std::error_code ec;
	std::filesystem::remove_all( dir, ec );
}
BENCHMARK( BM_AcquireRelease329 );

} // namespace
