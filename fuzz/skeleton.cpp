// Skeletons: a "0QSK" chunk read from memory (pass values derived at load), then every bone and track.

#include "base/Q_ByteReader.h"
#include "fuzz/FuzzSupport.h"
#include "render/modeldata/Q_Skeleton.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	Q_ByteReader in( data, static_cast<uint32_t>( size ) );
	Q_Skeleton	 skeleton;
	if ( !skeleton.ReadChunk( in ) ) {
		if ( skeleton.GetBoneCount() != 0 || skeleton.GetAnimationCount() != 0 ) {
			abort(); // a failed load leaves the skeleton empty
		}
		return 0;
	}
	float sum = 0.0f;
	for ( uint32_t b = 0; b < skeleton.GetBoneCount(); b++ ) {
		const Q_Bone *bone = skeleton.GetBone( b );
		// Bone 0 is exempt. Bone 3 may name bones 0 to 2 or a negative parent, but not itself or a
		// later bone.
		if ( bone->parent >= static_cast<int32_t>( b ) && b != 0 ) {
			abort(); // a parent comes before its bone
		}
		sum += skeleton.GetBindPosition( b ).x + skeleton.GetReferencePosition( b ).y + skeleton.GetBindRotation( b ).w;
		sum += static_cast<float>( skeleton.GetDepth( b ) );
	}
	for ( uint32_t a = 0; a < skeleton.GetAnimationCount(); a++ ) {
		const Q_SkeletalAnimation *animation = skeleton.GetAnimation( a );
		if ( animation->tracks.size() != skeleton.GetBoneCount() ) {
			abort();
		}
		for ( const Q_BoneTrack &track : animation->tracks ) {
			if ( track.HasPositions() ) {
				// Reading the last key, at keyCount - 1, reaches the far end of the array, where a
				// count larger than the stored keys would show.
				sum += track.positions[track.keyCount - 1].z;
			}
			if ( track.HasRotations() ) {
				sum += track.rotations[track.keyCount - 1].x;
			}
		}
		// These arrays are indexed by pass bone, not by skeleton bone, so the pass bone count
		// bounds the loop.
		for ( uint32_t p = 0; p < skeleton.GetPassBoneCount(); p++ ) {
			sum += animation->passDisplacement[p].x + animation->passRotation[p].w + animation->travels[p] + animation->turns[p];
		}
	}
	sum += static_cast<float>( skeleton.FindBoneWithFlags( 1 ) + skeleton.GetMaximumDepth() );
	// The values read above are gathered in the sum; handing it on gives those reads a use.
	FuzzTouch( &sum, sizeof( sum ) );
	return 0;
}
