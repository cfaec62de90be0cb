#ifndef RENDER_ANIMATION_Q_SKELETONANIMATOR_H
#define RENDER_ANIMATION_Q_SKELETONANIMATOR_H

#include <cstdint>
#include <vector>

#include "base/Q_File.h"
#include "base/Q_Matrix.h"
#include "base/Q_Quaternion.h"
#include "base/Q_String.h"
#include "base/Q_Vector.h"
#include "render/animation/Q_AnimationClock.h"

class Q_ByteReader;
class Q_ByteWriter;
class Q_Skeleton;
class Q_SkeletonCache;
struct Q_SkeletalAnimation;

/*
===============================================================================

	Skeletal animator

	Plays the skeletal animations of one model instance over a shared
	skeleton: one model-space matrix per bone from the bone tracks at the
	clock's position, a timed cross-fade from the previous animation's local
	pose, and root motion, the change of bone 0's translation and rotation
	between two evaluations across loop passes.

	Two channels. The primary channel is simulation state: the game advances
	it in steps with game time, moves units by its root motion and reads its
	pose, the simulation pose, which only primary evaluations write. The
	secondary channel is presentation (frame time); the drawn pose holds the
	latest evaluation of either channel. Each channel fades from its own
	source pose (a sync copies the primary's into the secondary's), so frame
	timing never reaches the simulation.

	A skeleton without animations shows its bind pose and has no current
	animation (-1); animation indices outside the list change nothing.

===============================================================================
*/

class Q_SkeletonAnimator {
public:
	// Run after each bone matrix is computed; may change that bone's matrix (GetEvaluatedMatrix).
	typedef void ( *BoneCallback )( Q_SkeletonAnimator *animator, uint32_t bone, uint32_t value );

	enum channel_t {
		PRIMARY = 0,
		SECONDARY = 1
	};

	// One playback channel.
	struct Channel {
		Q_AnimationClock clock;
		int32_t			 animation;
		Q_Vector		 rootPosition;
		Q_Vector		 rootMotionTranslation;
		Q_Quaternion	 rootRotation;
		Q_Quaternion	 rootMotionRotation;
		Q_Matrix		 passMatrix;
		float			 previousPosition;
		uint8_t			 wasPlaying;
		uint8_t			 wasPaused;
		float			 weight;
		float			 fadeLeft;
		uint32_t		 fadeTime;
		int32_t			 fadeSource; // animation faded from, -1 none
	};

	Q_SkeletonAnimator();
	~Q_SkeletonAnimator();
	Q_SkeletonAnimator( const Q_SkeletonAnimator & ) = delete;
	Q_SkeletonAnimator &operator=( const Q_SkeletonAnimator & ) = delete;

	// Releases, then the defaults.
	void Clear();
	bool Init( const Q_String &skeletonFile, Q_SkeletonCache &cache );
	bool InitFromArchive( uint32_t entry, Q_SkeletonCache &cache, Q_ArchiveHandle archive );
	// Over a skeleton the caller keeps (no cache); false for none or no bones.
	bool InitWithSkeleton( const Q_Skeleton *skeleton );
	// Arrays for the bone count, speeds 1, then animation 0 restarted at time 0 (the bind pose without animations).
	void CreatePose();
	// Gives the skeleton back to its cache and frees the arrays.
	void Release();

	void SetBlendTime( float seconds );
	void SetBlending( bool on );
	void SetLockRootTranslation( bool on );
	void SetBoneCallback( BoneCallback function, uint32_t value );
	// Speed of both clocks.
	void SetSpeed( float speed );
	// Whether a primary evaluation of bone 0 whose track gives the same values at every position takes the
	// values of the last such evaluation of the animation (on by default; the results are the same bits).
	void SetRootReuse( bool on );

	void SetAnimation( int32_t animation, uint32_t time, bool restart, bool rootsOnly );
	void SetSecondaryAnimation( int32_t animation, uint32_t time, bool restart, bool rootsOnly );
	void Start( bool looping, uint32_t time );
	void StartSecondary( bool looping, uint32_t time );
	void Stop();
	void SetProgress( float position );

	void Update( uint32_t time );
	void UpdateRootBones( uint32_t time );
	void UpdateSecondary( uint32_t time );
	// After a roots-only primary evaluation: the other bones at the same position into the simulation
	// pose, as a full evaluation would have made them (nothing else changes); nothing when complete.
	void CompletePrimaryPose();
	// The same for one bone and the ancestors it hangs from, with the values CompletePrimaryPose would give
	// them at its first read (with a bone callback: the whole pose); a bone out of range completes none.
	void CompletePrimaryBone( uint32_t bone );
	bool IsPrimaryPoseComplete() const { return primaryIncomplete == 0; }

	// Bone b's model-space matrix for any animation and position; the animator is not changed.
	void ComputeBoneMatrixAt( uint32_t bone, int32_t animation, float position, Q_Matrix &out ) const;

	const Q_Skeleton *GetSkeleton() const { return skeleton; }
	uint32_t		  GetBoneCount() const { return boneCount; }
	// The drawn pose: the latest evaluation of either channel.
	const Q_Matrix	 *GetBoneMatrices() const { return boneMatrices.empty() ? nullptr : boneMatrices.data(); }
	// The drawn pose for presentation edits of an instance that only draws (never a simulation reader's).
	Q_Matrix		 *GetDrawnMatrices() { return boneMatrices.empty() ? nullptr : boneMatrices.data(); }
	// The pose of the primary channel only: what the simulation reads.
	const Q_Matrix	 *GetSimulationMatrices() const { return simulationMatrices.empty() ? nullptr : simulationMatrices.data(); }
	// The matrix being evaluated (for bone callbacks): the simulation pose's in a primary evaluation.
	Q_Matrix		 &GetEvaluatedMatrix( uint32_t bone ) { return target[bone]; }
	const Channel	 &GetPrimary() const { return primary; }
	// The primary channel whole but its key-time table (saved games); Read keeps the table the channel plays.
	void			  WritePrimaryState( Q_ByteWriter &out ) const;
	void			  ReadPrimaryState( Q_ByteReader &in );
	const Channel	 &GetSecondary() const { return secondary; }
	Q_AnimationClock &GetPrimaryClock() { return primary.clock; }
	Q_AnimationClock &GetSecondaryClock() { return secondary.clock; }
	int32_t			  GetAnimation() const { return primary.animation; }
	int32_t			  GetSecondaryAnimation() const { return secondary.animation; }
	float			  GetBlendTime() const { return blendTime; }
	bool			  IsBlending() const { return blending != 0; }

	// The primary channel: clock, animation, weight, fade left and time, root position, rotation and motion.
	template <class HASH>
	void AddToStateHash( HASH &hash ) const;

private:
	bool FinishInit( bool acquired );
	bool IsAnimation( int32_t animation ) const;
	void EvaluateBoneTrack( int32_t animation, float position, uint32_t bone, Q_Vector &v, Q_Quaternion &q ) const;
	void EvaluateBone( uint32_t bone, int32_t animation, float position, Q_Vector &v, Q_Quaternion &q, Channel &c );
	void EvaluatePose( float position, channel_t channel, bool rootsOnly );
	bool ReuseRootsOnlyPose( float position );
	void BuildRootMatrix( int32_t passes, const Channel &c, Q_Matrix &out ) const;
	void ComputeRootMotion( const Q_Vector &previousPosition, const Q_Quaternion &previousRotation, int32_t passes,
							int32_t previousAnimation, bool followOn, Channel &c );
	void UpdateChannel( uint32_t time, channel_t channel, bool rootsOnly );
	void ChangeAnimation( int32_t animation, uint32_t time, bool restart, bool rootsOnly, channel_t channel );
	void CaptureFadeSource( int32_t animation, float position, channel_t channel );
	void SyncSecondary();
	bool IsPending( uint32_t bone ) const {
		return primaryIncomplete && bone >= primaryRoots && bone < boneCount && completedStamp[bone] != primaryStamp;
	}
	void		EvaluatePendingBone( uint32_t bone );
	void		EvaluatePrimaryBone( uint32_t bone, const Q_Vector &root );
	void		SettlePartialPose();
	void		MultiplyParent( Q_Matrix &m, const Q_Matrix &parent, channel_t channel ) const;
	bool		IsRootTrackConstant( int32_t animation ) const;
	void		EvaluatePrimaryRoot( int32_t animation, float position, Q_Vector &v, Q_Quaternion &q );
	bool		ReuseRootMotion( const Q_Vector &previousPosition, const Q_Quaternion &previousRotation );
	static void StopClock( Q_AnimationClock &clock );
	static void StartClock( Q_AnimationClock &clock, bool looping, uint32_t time );

	Q_SkeletonCache			 *cache;
	const Q_Skeleton		 *skeleton;
	uint32_t				  boneCount;
	BoneCallback			  callback;
	uint32_t				  callbackValue;
	uint8_t					  lockRootTranslation;
	uint8_t					  blending;
	float					  blendTime;
	float					  inverseBlendTime;
	Channel					  primary;
	Channel					  secondary;
	std::vector<Q_Matrix>	  boneMatrices;		  // drawn pose
	std::vector<Q_Matrix>	  simulationMatrices; // primary evaluations only
	Q_Matrix				 *target;			  // the pose being evaluated
	uint8_t					  primaryIncomplete;  // the last primary evaluation was roots only
	uint8_t					  primaryStarted;	  // and some of its other bones were completed since
	float					  primaryEvaluated;	  // its position
	uint32_t				  primaryStamp;		  // counts the roots-only evaluations
	uint32_t				  primaryRoots;		  // the bones the last one evaluated (the rest wait)
	uint32_t				  leadingRoots;		  // bone 0 and the parentless bones straight after it
	std::vector<uint32_t>	  completedStamp;	  // per bone: the evaluation it was completed for on its own
	std::vector<uint32_t>	  pendingChain;		  // scratch of CompletePrimaryBone
	std::vector<Q_Vector>	  fadePositions[2];	  // per channel: local pose of its fade source
	std::vector<Q_Quaternion> fadeRotations[2];
	// Bone 0 of the primary channel for an animation whose root track does not depend on the position.
	struct RootReuse {
		uint8_t		 enabled;
		uint8_t		 known;		  // animation below is the one examined
		uint8_t		 constant;	  // its root track is position independent; the values below are its
		uint8_t		 reused;	  // the last primary evaluation took them
		uint8_t		 motionKnown; // the root motion from these values to themselves, without passes
		int32_t		 animation;
		Q_Vector	 position;
		Q_Quaternion rotation;
		Q_Matrix	 matrix;
		Q_Vector	 motionTranslation;
		Q_Quaternion motionRotation;
	};
	RootReuse rootReuse;
};

/*
================
Q_SkeletonAnimator::AddToStateHash
================
*/
template <class HASH>
void Q_SkeletonAnimator::AddToStateHash( HASH &hash ) const {
	primary.clock.AddToStateHash( hash );
	hash.AddI32( primary.animation );
	hash.AddFloat( primary.weight );
	hash.AddFloat( primary.fadeLeft );
	hash.AddU32( primary.fadeTime );
	hash.AddI32( primary.fadeSource );
	const float values[] = { primary.rootPosition.x, primary.rootPosition.y, primary.rootPosition.z,
							 primary.rootRotation.w, primary.rootRotation.x, primary.rootRotation.y,
							 primary.rootRotation.z, primary.rootMotionTranslation.x, primary.rootMotionTranslation.y,
							 primary.rootMotionTranslation.z, primary.rootMotionRotation.w, primary.rootMotionRotation.x,
							 primary.rootMotionRotation.y, primary.rootMotionRotation.z };
	for ( float value : values ) {
		hash.AddFloat( value );
	}
}

#endif
