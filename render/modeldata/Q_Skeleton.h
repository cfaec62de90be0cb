#ifndef RENDER_MODELDATA_Q_SKELETON_H
#define RENDER_MODELDATA_Q_SKELETON_H

#include <cstdint>
#include <vector>

#include "base/Q_File.h"
#include "base/Q_Matrix.h"
#include "base/Q_Quaternion.h"
#include "base/Q_String.h"
#include "base/Q_Vector.h"

class Q_ByteReader;

/*
===============================================================================

	Skeleton

	The bone hierarchy of a model with all of its skeletal animations, read
	from a "0QSK" chunk file (any version). A bone's parent is -1 or a bone
	before it; bone 0 counts as a root whatever parent it stores. The bones
	with parent -1 come first; only they (and always bone 0) carry pass
	values: the root motion of one pass of each animation.

	At load: depths, then per animation (files before version 2 first turn
	the tracks of parentless bones after bone 0 into model space) the travel
	and turn flags, pass displacement and rotation, and bone 0's pass matrix
	with its inverse. Bad input (short data, a zero bone count, a parent
	outside the hierarchy, a bone 0 track shorter than one it rewrites, a
	non-zero old reserved word) fails the load and leaves the skeleton empty.

===============================================================================
*/

struct Q_Bone {
	Q_String name;
	int32_t	 flags;
	int32_t	 parent;	// -1 none, else a bone before this one (bone 0: kept, unused)
	int32_t	 values[2]; // stored and kept
};

struct Q_BoneTrack {
	uint32_t				  keyCount;
	std::vector<float>		  keyTimes;
	std::vector<Q_Vector>	  positions; // empty or keyCount
	std::vector<Q_Quaternion> rotations; // empty or keyCount

	bool HasPositions() const { return keyCount != 0 && !positions.empty(); }
	bool HasRotations() const { return keyCount != 0 && !rotations.empty(); }
};

struct Q_SkeletalAnimation {
	Q_String				  name;
	float					  duration; // seconds
	std::vector<Q_BoneTrack>  tracks;	// one per bone
	std::vector<uint8_t>	  travels;	// per pass bone
	std::vector<uint8_t>	  turns;
	std::vector<Q_Vector>	  passDisplacement;
	std::vector<Q_Quaternion> passRotation;
	Q_Matrix				  passMatrix; // bone 0's pass rotation and displacement
	Q_Matrix				  inversePassMatrix;
};

class Q_Skeleton {
public:
	static constexpr float OLD_FORM_VERSION = 1.1f;	   // below: old values in the header
	static constexpr float MODEL_SPACE_VERSION = 2.0f; // below: parentless tracks after bone 0 are relative to it
	static constexpr float AXIS_THRESHOLD = 0.01f;	   // smallest pass displacement kept per axis

	Q_Skeleton();

	bool LoadFromFile( const Q_String &path );
	bool LoadFromArchive( uint32_t entry, Q_ArchiveHandle archive );
	// Reads the chunk and derives the pass values; false, emptied, on any failure.
	bool ReadChunk( Q_File &file );
	bool ReadChunk( Q_ByteReader &in );
	void Free();

	uint32_t				   GetBoneCount() const { return boneCount; }
	uint32_t				   GetParentlessCount() const { return parentlessCount; }
	// Bones that carry pass values: the parentless count, at least 1.
	uint32_t				   GetPassBoneCount() const { return parentlessCount > 0 ? parentlessCount : ( boneCount > 0 ? 1 : 0 ); }
	uint32_t				   GetAnimationCount() const { return animationCount; }
	uint32_t				   GetMaximumDepth() const { return maximumDepth; }
	float					   GetVersion() const { return version; }
	const Q_Bone			  *GetBone( uint32_t i ) const { return i < boneCount ? &bones[i] : nullptr; }
	uint32_t				   GetDepth( uint32_t i ) const { return i < boneCount ? depths[i] : 0; }
	const Q_Vector			  &GetBindPosition( uint32_t i ) const { return bindPositions[i]; }
	const Q_Vector			  &GetReferencePosition( uint32_t i ) const { return referencePositions[i]; }
	const Q_Quaternion		  &GetBindRotation( uint32_t i ) const { return bindRotations[i]; }
	const Q_SkeletalAnimation *GetAnimation( uint32_t i ) const { return i < animationCount ? &animations[i] : nullptr; }
	// The first bone with all of `mask`'s flag bits, -1 none.
	int32_t					   FindBoneWithFlags( int32_t mask ) const;

private:
	bool ReadBones( Q_ByteReader &in );
	bool ReadAnimation( Q_ByteReader &in, Q_SkeletalAnimation &animation );
	bool RewriteOldTracks( Q_SkeletalAnimation &animation ) const;
	void DerivePass( Q_SkeletalAnimation &animation ) const;

	uint32_t						 boneCount;
	uint32_t						 parentlessCount;
	uint32_t						 animationCount;
	uint32_t						 maximumDepth;
	float							 version;
	std::vector<Q_Vector>			 bindPositions;
	std::vector<Q_Vector>			 referencePositions;
	std::vector<Q_Quaternion>		 bindRotations;
	std::vector<Q_Bone>				 bones;
	std::vector<uint32_t>			 depths;
	std::vector<Q_SkeletalAnimation> animations;
};

#endif
