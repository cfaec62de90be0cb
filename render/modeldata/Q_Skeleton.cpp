/*
 * Loads a skeleton with its bind pose, bone hierarchy and animations, and derives how far the pass
 * bones move and turn over each animation. Both loaders empty the object, open a file and hand it
 * to ReadChunk, which validates the counts, reads the pose arrays and then calls ReadBones and
 * ReadAnimation. That order is required: rewriting older tracks needs the version and the
 * parentless count, and the pass values are taken from the rewritten tracks. A failed load leaves
 * the skeleton empty.
 */
#include "render/modeldata/Q_Skeleton.h"

#include "base/Q_ByteReader.h"
#include "base/Q_ChunkHeader.h"
#include "render/modeldata/Q_ModelRead.h"

#include <cmath>

// Smallest stored form of a bone: three 16-byte pose entries, an empty name, four words.
static constexpr uint32_t kMinimumBoneBytes = 48 + 5 + 16;
// Smallest stored form of a bone track: key count and two flags.
static constexpr uint32_t kMinimumTrackBytes = 6;

/*
================
Q_Skeleton::Q_Skeleton
================
*/
Q_Skeleton::Q_Skeleton() : boneCount( 0 ), parentlessCount( 0 ), animationCount( 0 ), maximumDepth( 0 ), version( 0.0f ) {
}

/*
================
Q_Skeleton::Free

Frees every array and zeroes the counts.
================
*/
void Q_Skeleton::Free() {
	boneCount = 0;
	parentlessCount = 0;
	animationCount = 0;
	maximumDepth = 0;
	version = 0.0f;
	// Assigning a new vector gives the storage back, whereas clear() would keep the capacity.
	bindPositions = std::vector<Q_Vector>();
	referencePositions = std::vector<Q_Vector>();
	bindRotations = std::vector<Q_Quaternion>();
	bones = std::vector<Q_Bone>();
	depths = std::vector<uint32_t>();
	animations = std::vector<Q_SkeletalAnimation>();
}

/*
================
Q_Skeleton::LoadFromFile
================
*/
bool Q_Skeleton::LoadFromFile( const Q_String &path ) {
	Free();
	Q_File file;
	if ( !file.OpenRead( path ) ) {
		return false;
	}
	return ReadChunk( file );
}

/*
================
Q_Skeleton::LoadFromArchive
================
*/
bool Q_Skeleton::LoadFromArchive( uint32_t entry, Q_ArchiveHandle archive ) {
	Free();
	Q_File file;
	if ( !file.OpenArchiveEntry( entry, archive ) ) {
		return false;
	}
	return ReadChunk( file );
}

/*
================
Q_Skeleton::ReadChunk
================
*/
bool Q_Skeleton::ReadChunk( Q_File &file ) {
	Q_ByteReader in( file );
	return ReadChunk( in );
}

/*
================
Q_Skeleton::ReadChunk

Header, bind pose, bones with their depths, then the animations with their pass values.
================
*/
bool Q_Skeleton::ReadChunk( Q_ByteReader &in ) {
	Free();
	float	 v = 0.0f;
	bool	 ok = ReadModelChunkHeader( in, Q_TAG_SKELETON, v );
	uint32_t oldValues = 0;
	// The comma expression fails the reader and yields false for a skeleton without bones. Later
	// code relies on this, as RewriteOldTracks takes tracks[0] without a check.
	ok = ok && in.ReadU32( boneCount ) && ( boneCount != 0 || ( in.Fail(), false ) ) &&
		 CheckModelCount( in, boneCount, kMinimumBoneBytes );
	// The older form has an extra count before the animation count, then a zero and that many
	// 4-byte values after it. The values are skipped, so both forms continue at the same place.
	if ( ok && v < OLD_FORM_VERSION ) {
		ok = in.ReadCount( oldValues, 4 );
	}
	ok = ok && in.ReadU32( animationCount );
	if ( ok && v < OLD_FORM_VERSION ) {
		ok = ExpectModelS32( in, 0 ) && in.Skip( static_cast<uint64_t>( oldValues ) * 4 );
	}
	// The smallest animation is an empty name, a duration and one bare track per bone. With 50
	// bones that is 5 + 4 + 300 = 309 bytes.
	ok = ok && CheckModelCount( in, animationCount, 5 + 4 + boneCount * kMinimumTrackBytes );
	if ( !ok ) {
		Free();
		return false;
	}
	// Must be set before the animations are read, because ReadAnimation uses it to decide whether
	// tracks need rewriting.
	version = v;

	// The pose is stored as three whole arrays one after another, not bone by bone, hence the
	// separate loops.
	bindPositions.resize( boneCount );
	referencePositions.resize( boneCount );
	bindRotations.resize( boneCount );
	for ( uint32_t i = 0; ok && i < boneCount; i++ ) {
		ok = ReadModelVector( in, bindPositions[i] );
	}
	for ( uint32_t i = 0; ok && i < boneCount; i++ ) {
		ok = ReadModelVector( in, referencePositions[i] );
	}
	for ( uint32_t i = 0; ok && i < boneCount; i++ ) {
		ok = ReadModelQuaternion( in, bindRotations[i] );
	}
	ok = ok && ReadBones( in );

	animations.resize( ok ? animationCount : 0 );
	for ( uint32_t a = 0; ok && a < animationCount; a++ ) {
		ok = ReadAnimation( in, animations[a] );
	}
	if ( !ok ) {
		Free();
		return false;
	}
	return true;
}

/*
================
Q_Skeleton::ReadBones

Refuses a parent outside -1..count-1 and, from bone 1 on, a parent that is not an earlier bone, so the
depth walk always ends. Bone 0 is a root whatever it stores.
================
*/
bool Q_Skeleton::ReadBones( Q_ByteReader &in ) {
	bones.resize( boneCount );
	depths.assign( boneCount, 0 );
	parentlessCount = 0;
	maximumDepth = 0;
	for ( uint32_t b = 0; b < boneCount; b++ ) {
		Q_Bone &bone = bones[b];
		if ( !ReadModelString( in, bone.name ) || !in.ReadS32( bone.flags ) || !in.ReadS32( bone.parent ) ||
			 !in.ReadS32( bone.values[0] ) || !in.ReadS32( bone.values[1] ) ) {
			return false;
		}
		const int32_t parent = bone.parent;
		// In a skeleton of three bones, bone 2 may store -1, 0 or 1. Refusing later parents also
		// means that depths[parent] is final when it is used below.
		if ( parent < -1 || parent >= static_cast<int32_t>( boneCount ) ||
			 ( b >= 1 && parent >= static_cast<int32_t>( b ) ) ) {
			in.Fail();
			return false;
		}
		// Counts stored values of -1, so a bone 0 that stores some other parent is not included
		// even though its depth stays 0.
		if ( parent == -1 ) {
			parentlessCount++;
		}
		if ( b >= 1 && parent != -1 ) {
			// Parents of -1, 0, 1, 1 give depths 0, 1, 2, 2 and a maximum depth of 2.
			depths[b] = depths[parent] + 1;
			if ( depths[b] > maximumDepth ) {
				maximumDepth = depths[b];
			}
		}
	}
	return true;
}

/*
================
Q_Skeleton::ReadAnimation

Name, duration and one track per bone; a track of 0 keys has no keys whatever its flags say.
================
*/
bool Q_Skeleton::ReadAnimation( Q_ByteReader &in, Q_SkeletalAnimation &animation ) {
	if ( !ReadModelString( in, animation.name ) || !in.ReadFloat( animation.duration ) ||
		 !CheckModelCount( in, boneCount, kMinimumTrackBytes ) ) {
		return false;
	}
	animation.tracks.resize( boneCount );
	for ( uint32_t b = 0; b < boneCount; b++ ) {
		Q_BoneTrack &track = animation.tracks[b];
		uint8_t		 hasPositions = 0;
		uint8_t		 hasRotations = 0;
		if ( !in.ReadU32( track.keyCount ) || !in.ReadU8( hasPositions ) || !in.ReadU8( hasRotations ) ) {
			return false;
		}
		// A key has a 4-byte time plus 16 bytes for each channel present, so 36 with both. The
		// check comes before the arrays are sized from the stored key count.
		const uint32_t keyBytes = 4 + ( hasPositions ? 16 : 0 ) + ( hasRotations ? 16 : 0 );
		if ( !CheckModelCount( in, track.keyCount, keyBytes ) ) {
			return false;
		}
		// All times come first, then all positions, then all rotations; the channels are not
		// interleaved by key.
		track.keyTimes.resize( track.keyCount );
		if ( track.keyCount != 0 && !in.ReadFloatArray( track.keyTimes.data(), track.keyCount ) ) {
			return false;
		}
		if ( hasPositions && track.keyCount != 0 ) {
			track.positions.resize( track.keyCount );
			for ( uint32_t k = 0; k < track.keyCount; k++ ) {
				if ( !ReadModelVector( in, track.positions[k] ) ) {
					return false;
				}
			}
		}
		if ( hasRotations && track.keyCount != 0 ) {
			track.rotations.resize( track.keyCount );
			for ( uint32_t k = 0; k < track.keyCount; k++ ) {
				if ( !ReadModelQuaternion( in, track.rotations[k] ) ) {
					return false;
				}
			}
		}
	}
	// Runs before DerivePass, which would otherwise measure movement relative to bone 0. The
	// rewrite reads no bytes, so the reader has to be failed here explicitly.
	if ( version < MODEL_SPACE_VERSION && !RewriteOldTracks( animation ) ) {
		in.Fail();
		return false;
	}
	DerivePass( animation );
	return true;
}

/*
================
Q_Skeleton::RewriteOldTracks

Files before version 2 store the parentless bones after bone 0 relative to it: each key d becomes
( key d ) x ( bone 0's key d ). False when bone 0 has fewer keys than a track it rewrites.
================
*/
bool Q_Skeleton::RewriteOldTracks( Q_SkeletalAnimation &animation ) const {
	const Q_BoneTrack &root = animation.tracks[0];
	// Treats bones 1 to parentlessCount - 1 as the parentless ones, so it depends on those being
	// stored first. Bone 0's track is never changed, which lets each later track combine with its
	// original keys.
	for ( uint32_t k = 1; k < parentlessCount; k++ ) {
		Q_BoneTrack &track = animation.tracks[k];
		if ( track.keyCount == 0 ) {
			continue;
		}
		// Keys are paired by position in the list, not by time, so bone 0 needs a key for each d.
		// It may have more than the track, and the surplus is ignored.
		if ( root.keyCount < track.keyCount ) {
			return false;
		}
		// Built aside because the track may lack one of the channels. After the swap it has both,
		// since combining with bone 0 can add a rotation or an offset that was not stored.
		std::vector<Q_Vector>	  positions( track.keyCount );
		std::vector<Q_Quaternion> rotations( track.keyCount );
		for ( uint32_t d = 0; d < track.keyCount; d++ ) {
			const Q_Quaternion keyRotation = track.HasRotations() ? track.rotations[d] : Q_Quaternion();
			const Q_Vector	   keyPosition = track.HasPositions() ? track.positions[d] : Q_Vector( 0.0f, 0.0f, 0.0f );
			const Q_Quaternion rootRotation = root.HasRotations() ? root.rotations[d] : Q_Quaternion();
			const Q_Vector	   rootPosition = root.HasPositions() ? root.positions[d] : Q_Vector( 0.0f, 0.0f, 0.0f );
			const Q_Matrix	   key( keyPosition, keyRotation );
			const Q_Matrix	   rootKey( rootPosition, rootRotation );
			Q_Matrix		   result;
			result.Multiply( key, rootKey );
			result.GetQuaternion( rotations[d] );
			result.GetTranslation( positions[d] );
			// The key's stored w is carried over instead of being taken from the matrix product.
			positions[d].w = keyPosition.w;
		}
		track.positions.swap( positions );
		track.rotations.swap( rotations );
	}
	return true;
}

/*
================
Q_Skeleton::DerivePass

Travel and turn flags, pass displacement (axes of at least 0.01) and pass rotation of the pass bones,
then bone 0's pass matrix and its inverse.
================
*/
void Q_Skeleton::DerivePass( Q_SkeletalAnimation &animation ) const {
	const uint32_t passBones = GetPassBoneCount();
	// Sets the result for a bone that does not move, which is what a bone skipped below keeps.
	animation.travels.assign( passBones, 0 );
	animation.turns.assign( passBones, 0 );
	animation.passDisplacement.assign( passBones, Q_Vector( 0.0f, 0.0f, 0.0f ) );
	animation.passRotation.assign( passBones, Q_Quaternion() );
	for ( uint32_t i = 0; i < passBones; i++ ) {
		const Q_BoneTrack &track = animation.tracks[i];
		// One key shows no change, and with none keyCount - 1 would wrap.
		if ( track.keyCount < 2 ) {
			continue;
		}
		const uint32_t last = track.keyCount - 1;
		if ( track.HasPositions() ) {
			// Only the end keys count, so a path that returns to its start does not travel. A
			// difference of ( 0.5, 0.004, -0.02 ) is stored as ( 0.5, 0, -0.02 ), because each
			// axis is tested by itself.
			const Q_Vector d = track.positions[last] - track.positions[0];
			Q_Vector	  &out = animation.passDisplacement[i];
			if ( std::fabs( d.x ) >= AXIS_THRESHOLD ) {
				out.x = d.x;
				animation.travels[i] = 1;
			}
			if ( std::fabs( d.y ) >= AXIS_THRESHOLD ) {
				out.y = d.y;
				animation.travels[i] = 1;
			}
			if ( std::fabs( d.z ) >= AXIS_THRESHOLD ) {
				out.z = d.z;
				animation.travels[i] = 1;
			}
		}
		// Unlike positions, rotations are compared without a threshold.
		if ( track.HasRotations() && track.rotations[last] != track.rotations[0] ) {
			const Q_Quaternion &first = track.rotations[0];
			Q_Quaternion		turn = track.rotations[last];
			// The conjugate of the first key is its inverse at unit length, so the product cancels
			// the starting orientation. A track going from 30 to 90 degrees about one axis leaves
			// a turn of 60.
			turn.Multiply( Q_Quaternion( first.w, -first.x, -first.y, -first.z ) );
			animation.turns[i] = 1;
			animation.passRotation[i] = turn;
		}
	}
	animation.passMatrix.SetIdentity();
	// Uses element 0 of the pass lists, so there must be at least one pass bone. Axes dropped by
	// the threshold are 0 in this matrix too.
	animation.passMatrix.SetRotationTranslation( animation.passRotation[0], animation.passDisplacement[0] );
	animation.inversePassMatrix.CopyFrom( animation.passMatrix );
	// If the matrix cannot be inverted, the identity is stored so that the inverse is still a
	// defined value.
	if ( !animation.inversePassMatrix.Invert() ) {
		animation.inversePassMatrix.SetIdentity();
	}
}

/*
================
Q_Skeleton::FindBoneWithFlags
================
*/
int32_t Q_Skeleton::FindBoneWithFlags( int32_t mask ) const {
	for ( uint32_t b = 0; b < boneCount; b++ ) {
		// All bits of the mask must be set, and the lowest matching bone wins. Flags of 6 match a
		// mask of 2 but not 9, and a mask of 0 matches bone 0 if there is one.
		if ( ( bones[b].flags & mask ) == mask ) {
			return static_cast<int32_t>( b );
		}
	}
	return -1;
}
