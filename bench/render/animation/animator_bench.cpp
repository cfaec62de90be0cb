/*
 * Times skeleton animation at three depths: whole poses, root bones alone, and the skinning of a
 * mesh by a finished pose. Skeletons come from sample model sources or from a chain built in code,
 * and both kinds are written to bytes and parsed by ReadSkeleton before an animator uses them. The
 * sine tables and the floating-point mode are set up ahead of the animators. Most of the
 * benchmarks then advance a crowd of animators in fixed 100 ms steps, while the skinning one poses
 * a single animator once and reuses it.
 */
#include "base/Q_ByteReader.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_PathString.h"
#include "base/Q_SinTable.h"
#include "qz/SourceDir.h"
#include "render/animation/Q_MeshInstance.h"
#include "render/animation/Q_SkeletonAnimator.h"
#include "render/modeldata/Q_ModelCache.h"
#include "tools/MeshWriters.h"
#include "tools/ModelWriters.h"
#include "tools/SampleModels.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kAnimators = 1000;

// Parses from memory, so a skeleton built in code goes through the same reader as one built from a
// sample source.
bool ReadSkeleton( const std::vector<uint8_t> &bytes, Q_Skeleton &skeleton ) {
	Q_ByteReader in( bytes.data(), static_cast<uint32_t>( bytes.size() ) );
	return skeleton.ReadChunk( in );
}

// The swordsman's skeleton (7 bones) from the sample sources.
bool SampleSkeleton( Q_Skeleton &skeleton ) {
	SampleModelFiles  files;
	std::string		  error;
	const std::string path = ( std::filesystem::path( QZ_SOURCE_DIR ) / "content/models/sun_swordsman.txt" ).string();
	return BuildSampleModel( path, files, error ) && ReadSkeleton( files.skeleton, skeleton );
}

// A chain of 40 bones under one root, every track 5 keys of positions and rotations.
bool FortyBones( Q_Skeleton &skeleton ) {
	SkeletonForm		  s;
	SkeletalAnimationForm a;
	a.name = "wave";
	for ( int b = 0; b < 40; b++ ) {
		s.bindPositions.push_back( Q_Vector( 0.0f, 0.0f, b == 0 ? 0.0f : 0.1f ) );
		s.bindRotations.push_back( Q_Quaternion() );
		// The parent is b - 1: bone 0 gets -1 and is the root, bone 7 hangs from bone 6.
		s.bones.push_back( { "bone" + std::to_string( b ), 0, b - 1, {} } );
		BoneTrackForm track;
		for ( int k = 0; k < 5; k++ ) {
			// The keys lie at 0, 0.25, 0.5, 0.75 and 1, and the turn about z grows by 5 degrees a
			// key, reaching 20 at the last.
			track.times.push_back( 0.25f * k );
			track.positions.push_back( Q_Vector( 0.01f * k, 0.02f * k, b == 0 ? 0.0f : 0.1f ) );
			Q_Quaternion q;
			q.SetAxisAngleDegrees( Q_Vector( 0.0f, 0.0f, 1.0f ), 5.0f * k );
			track.rotations.push_back( q );
		}
		a.tracks.push_back( track );
	}
	// Copied only after the loop, when all 40 bind positions are in place.
	s.referencePositions = s.bindPositions;
	s.animations = { a };
	ByteSink sink;
	WriteSkeleton( sink, s );
	return ReadSkeleton( sink.bytes, skeleton );
}

// 1000 looping animators advanced by one 100 ms step each.
void RunAnimators( benchmark::State &state, const Q_Skeleton &skeleton, bool rootsOnly ) {
	std::vector<std::unique_ptr<Q_SkeletonAnimator>> animators;
	for ( int i = 0; i < kAnimators; i++ ) {
		animators.push_back( std::make_unique<Q_SkeletonAnimator>() );
		animators.back()->InitWithSkeleton( &skeleton );
		// Start times run from 0 to 999, so the animators stand at different points of the
		// animation instead of sharing one key interval. The clock below begins at 1000, later
		// than the last start.
		animators.back()->Start( true, static_cast<uint32_t>( i ) );
	}
	uint32_t time = 1000;
	for ( auto _ : state ) {
		time += 100;
		for ( auto &a : animators ) {
			if ( rootsOnly ) {
				a->UpdateRootBones( time );
			} else {
				a->Update( time );
			}
		}
		benchmark::DoNotOptimize( animators[0]->GetSimulationMatrices() );
	}
}

void BM_UpdateSampleSkeleton( benchmark::State &state ) {
	BuildSinCosTables();
	Q_Skeleton skeleton;
	if ( !SampleSkeleton( skeleton ) ) { // parsed in the default mode, as the sample builder does
		state.SkipWithError( "no sample skeleton" );
		return;
	}
	// Switched after the parse but before any animator exists, so that their start and their
	// updates run in the same mode.
	SetFloatingPointMode();
	RunAnimators( state, skeleton, false );
}
BENCHMARK( BM_UpdateSampleSkeleton )->Unit( benchmark::kMillisecond );

// Differs from BM_UpdateSampleSkeleton only in the last argument, so the gap between the two
// figures is the cost of going beyond the root bones.
void BM_UpdateRootBonesSampleSkeleton( benchmark::State &state ) {
	BuildSinCosTables();
	Q_Skeleton skeleton;
	if ( !SampleSkeleton( skeleton ) ) { // parsed in the default mode, as the sample builder does
		state.SkipWithError( "no sample skeleton" );
		return;
	}
	SetFloatingPointMode();
	RunAnimators( state, skeleton, true );
}
BENCHMARK( BM_UpdateRootBonesSampleSkeleton )->Unit( benchmark::kMillisecond );

// The step of a unit: 1000 sample animators advance their root bones and one bone is read, completed on
// its own (argument 1: the head, below the torso and the pelvis) or with the whole pose (argument 0).
void BM_RootBonesAndOneBoneRead( benchmark::State &state ) {
	BuildSinCosTables();
	Q_Skeleton skeleton;
	if ( !SampleSkeleton( skeleton ) ) {
		state.SkipWithError( "no sample skeleton" );
		return;
	}
	SetFloatingPointMode();
	// The same crowd as in RunAnimators, set up here because each animator needs a second call and
	// a read within the step.
	std::vector<std::unique_ptr<Q_SkeletonAnimator>> animators;
	for ( int i = 0; i < kAnimators; i++ ) {
		animators.push_back( std::make_unique<Q_SkeletonAnimator>() );
		animators.back()->InitWithSkeleton( &skeleton );
		animators.back()->Start( true, static_cast<uint32_t>( i ) );
	}
	const bool	   oneBone = state.range( 0 ) != 0;
	// An index into the sample skeleton's bone order; reordering the bones in the model source
	// would make this measure another bone.
	const uint32_t head = 3;
	uint32_t	   time = 1000;
	for ( auto _ : state ) {
		time += 100;
		for ( auto &a : animators ) {
			// The roots go first: the completing calls take no time argument and work from the
			// step made here.
			a->UpdateRootBones( time );
			if ( oneBone ) {
				a->CompletePrimaryBone( head );
			} else {
				a->CompletePrimaryPose();
			}
			// Both arguments read the same matrix, so only the way it was completed differs.
			benchmark::DoNotOptimize( a->GetSimulationMatrices()[head] );
		}
	}
}
BENCHMARK( BM_RootBonesAndOneBoneRead )->Arg( 0 )->Arg( 1 )->Unit( benchmark::kMillisecond );

// The map objects' step: 2500 animators of the tall tree (its stand animation keeps the crown still) advance
// their root bones; argument 1 reuses the still root, 0 evaluates it every time.
void BM_StillRootBones( benchmark::State &state ) {
	BuildSinCosTables();
	SampleModelFiles  files;
	std::string		  error;
	Q_Skeleton		  skeleton;
	const std::string path = ( std::filesystem::path( QZ_SOURCE_DIR ) / "content/models/tree_a.txt" ).string();
	if ( !BuildSampleModel( path, files, error ) || !ReadSkeleton( files.skeleton, skeleton ) ) {
		state.SkipWithError( "no tree skeleton" );
		return;
	}
	SetFloatingPointMode();
	std::vector<std::unique_ptr<Q_SkeletonAnimator>> animators;
	for ( int i = 0; i < 2500; i++ ) {
		animators.push_back( std::make_unique<Q_SkeletonAnimator>() );
		animators.back()->InitWithSkeleton( &skeleton );
		// Set before Start, so the choice holds from the first step on.
		animators.back()->SetRootReuse( state.range( 0 ) != 0 );
		// All start at 0, unlike the staggered crowds above, so every tree is at the same point of
		// its animation.
		animators.back()->Start( true, 0 );
	}
	uint32_t time = 0;
	for ( auto _ : state ) {
		time += 100;
		for ( auto &a : animators ) {
			a->UpdateRootBones( time );
		}
		benchmark::DoNotOptimize( animators[0]->GetPrimary().rootMotionRotation );
	}
}
BENCHMARK( BM_StillRootBones )->Arg( 0 )->Arg( 1 )->Unit( benchmark::kMillisecond );

void BM_UpdateFortyBones( benchmark::State &state ) {
	// This skeleton is made from numbers in the code and not from a text source, so the mode is
	// set at the start.
	SetFloatingPointMode();
	BuildSinCosTables();
	Q_Skeleton skeleton;
	if ( !FortyBones( skeleton ) ) {
		state.SkipWithError( "no skeleton" );
		return;
	}
	RunAnimators( state, skeleton, false );
}
BENCHMARK( BM_UpdateFortyBones )->Unit( benchmark::kMillisecond );

// SkinPositions of a skinned mesh of 2000 unique positions (one vertex each), two weight entries each.
void BM_SkinPositions( benchmark::State &state ) {
	SetFloatingPointMode();
	BuildSinCosTables();
	Q_Skeleton skeleton;
	if ( !FortyBones( skeleton ) ) {
		state.SkipWithError( "no skeleton" );
		return;
	}
	Q_SkeletonAnimator animator;
	animator.InitWithSkeleton( &skeleton );
	animator.SetProgress( 0.4f );
	// The pose is worked out once, before the loop, which keeps animation out of the skinning
	// figure.
	animator.Update( 0 );

	constexpr int n = 2000;
	MeshForm	  m;
	m.flags = MESH_FLAG_SKINNED;
	WeightsForm w;
	for ( int i = 0; i < n; i++ ) {
		m.components[MESH_POSITIONS].values.vectors.push_back( Q_Vector( 0.001f * i, 0.5f, 0.002f * i ) );
		m.components[MESH_POSITIONS].vertexMap.push_back( i );
		// Ranges are pairs of first entry and count: position 3 has 6 and 2, which select bones 3
		// and 4 with weights 0.75 and 0.25. The weights of a position add up to 1, and the second
		// bone wraps, so position 39 uses bones 39 and 0.
		w.ranges.push_back( static_cast<uint32_t>( 2 * i ) );
		w.ranges.push_back( 2 );
		w.bones.push_back( i % 40 );
		w.bones.push_back( ( i + 1 ) % 40 );
		w.weights.push_back( 0.75f );
		w.weights.push_back( 0.25f );
	}
	for ( int b = 0; b < 40; b++ ) {
		// One reference per bone, at the height the chain's 0.1 steps add up to: bone 5 is at 0.5.
		w.references.push_back( Q_Vector( 0.0f, 0.0f, 0.1f * b ) );
	}
	m.triangles = { 0, 1, 2 };
	m.animations.push_back( MeshAnimationForm() );
	// The mesh has to go through a file because the instance is initialised from a path; the
	// weights are parsed straight from memory.
	const std::filesystem::path file = std::filesystem::temp_directory_path() / "qz_skin_bench.qms";
	ByteSink					sink;
	WriteMesh( sink, m );
	sink.Save( file.string() );
	ByteSink weightSink;
	WriteWeights( weightSink, w );
	Q_VertexWeights weights;
	Q_ByteReader	in( weightSink.bytes.data(), static_cast<uint32_t>( weightSink.bytes.size() ) );
	weights.ReadChunk( in );

	Q_VertexFormat format;
	format.Init( 0x002 );
	Q_MeshCache cache;
	// Sized for the n vertices of this one mesh.
	cache.Setup( format, n );
	std::string host = file.string();
	for ( char &c : host ) {
		// The path handed to the engine uses backslashes, while the host path in file keeps its
		// own form for saving and removing.
		c = c == '/' ? '\\' : c;
	}
	Q_PathString path;
	path.AssignNarrow( host.c_str() );
	Q_MeshInstance instance;
	if ( !instance.Init( path, cache ) ) {
		state.SkipWithError( "no mesh" );
		return;
	}
	// The animator and the weights are handed over by address. Both are declared before the
	// instance, so they are destroyed after it.
	instance.SetSkeletonAnimator( &animator );
	instance.SetVertexWeights( &weights );
	// Three floats for each position, 6000 in all, allocated outside the timed loop.
	std::vector<float> vertices( 3 * n );
	for ( auto _ : state ) {
		instance.SkinPositions( vertices.data() );
		benchmark::DoNotOptimize( vertices.data() );
	}
	instance.Clear();
	// With an error code the removal does not throw, so a leftover scratch file cannot fail the
	// run.
	std::error_code ignored;
	std::filesystem::remove( file, ignored );
}
BENCHMARK( BM_SkinPositions )->Unit( benchmark::kMicrosecond );

} // namespace
