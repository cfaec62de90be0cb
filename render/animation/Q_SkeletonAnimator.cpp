#include "render/animation/Q_SkeletonAnimator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Q_CpuInfo.h"
#include "render/modeldata/Q_ModelCache.h"
#include "render/modeldata/Q_Skeleton.h"

static constexpr float kMillisecond = 0.001f;

static Q_Quaternion Product( const Q_Quaternion &a, const Q_Quaternion &b ) {
	Q_Quaternion r = a;
	r.Multiply( b );
	return r;
}

static Q_Quaternion Conjugate( const Q_Quaternion &q ) {
	return Q_Quaternion( q.w, -q.x, -q.y, -q.z );
}

static Q_Quaternion RotationOf( const Q_Matrix &m ) {
	Q_Quaternion q;
	m.GetQuaternion( q );
	return q;
}

static Q_Vector TranslationOf( const Q_Matrix &m ) {
	Q_Vector v;
	m.GetTranslation( v );
	return v;
}

/*
================
ResetChannel

The defaults of one channel: no animation, zero clock, identity rotations and pass matrix.
================
*/
static void ResetChannel( Q_SkeletonAnimator::Channel &c, float weight ) {
	c.clock = Q_AnimationClock();
	c.animation = -1;
	c.rootPosition = Q_Vector( 0.0f, 0.0f, 0.0f );
	c.rootMotionTranslation = Q_Vector( 0.0f, 0.0f, 0.0f );
	c.rootRotation.SetIdentity();
	c.rootMotionRotation.SetIdentity();
	c.passMatrix.SetIdentity();
	c.previousPosition = 0.0f;
	c.wasPlaying = 1;
	c.wasPaused = 1;
	c.weight = weight;
	c.fadeLeft = 0.0f;
	c.fadeTime = 0;
	c.fadeSource = -1;
}

/*
================
Q_SkeletonAnimator::Q_SkeletonAnimator
================
*/
Q_SkeletonAnimator::Q_SkeletonAnimator()
	: cache( nullptr ), skeleton( nullptr ), target( nullptr ), primaryIncomplete( 0 ), primaryStarted( 0 ), primaryEvaluated( 0.0f ),
	  primaryStamp( 0 ), primaryRoots( 0 ), leadingRoots( 0 ) {
	rootReuse.enabled = 1;
	rootReuse.known = 0;
	rootReuse.reused = 0;
	Clear();
}

Q_SkeletonAnimator::~Q_SkeletonAnimator() {
	Release();
}

/*
================
Q_SkeletonAnimator::Clear

Releases what is held; then no skeleton, no callback, lock and blending off, both channels reset (primary
weight 1, secondary 0), blend time 0.
================
*/
void Q_SkeletonAnimator::Clear() {
	Release();
	cache = nullptr;
	skeleton = nullptr;
	boneCount = 0;
	callback = nullptr;
	callbackValue = 0;
	lockRootTranslation = 0;
	primaryIncomplete = 0;
	primaryStarted = 0;
	primaryEvaluated = 0.0f;
	blending = 0;
	blendTime = 0.0f;
	inverseBlendTime = 0.0f;
	target = nullptr;
	ResetChannel( primary, 1.0f );
	ResetChannel( secondary, 0.0f );
}

/*
================
Q_SkeletonAnimator::Release
================
*/
void Q_SkeletonAnimator::Release() {
	if ( skeleton != nullptr && cache != nullptr ) {
		cache->Release( skeleton );
	}
	skeleton = nullptr;
	boneCount = 0;
	leadingRoots = 0;
	target = nullptr;
	boneMatrices = std::vector<Q_Matrix>();
	simulationMatrices = std::vector<Q_Matrix>();
	completedStamp = std::vector<uint32_t>();
	primaryIncomplete = 0;
	primaryStarted = 0;
	rootReuse.known = 0;
	rootReuse.reused = 0;
	for ( int c = 0; c < 2; c++ ) {
		fadePositions[c] = std::vector<Q_Vector>();
		fadeRotations[c] = std::vector<Q_Quaternion>();
	}
}

/*
================
Q_SkeletonAnimator::FinishInit
================
*/
bool Q_SkeletonAnimator::FinishInit( bool acquired ) {
	if ( !acquired || skeleton->GetBoneCount() == 0 ) {
		Clear();
		return false;
	}
	CreatePose();
	return true;
}

bool Q_SkeletonAnimator::Init( const Q_String &skeletonFile, Q_SkeletonCache &from ) {
	Clear();
	cache = &from;
	skeleton = from.GetSkeletonFromFile( skeletonFile );
	return FinishInit( skeleton != nullptr );
}

bool Q_SkeletonAnimator::InitFromArchive( uint32_t entry, Q_SkeletonCache &from, Q_ArchiveHandle archive ) {
	Clear();
	cache = &from;
	skeleton = from.GetSkeleton( entry, archive );
	return FinishInit( skeleton != nullptr );
}

bool Q_SkeletonAnimator::InitWithSkeleton( const Q_Skeleton *shared ) {
	Clear();
	skeleton = shared;
	return FinishInit( skeleton != nullptr );
}

/*
================
Q_SkeletonAnimator::CreatePose

Identity matrices, fade poses at the origin with identity rotations, speeds 1; animation 0 restarted
at time 0, or without animations the bind pose evaluated with no animation current.
================
*/
void Q_SkeletonAnimator::CreatePose() {
	boneCount = skeleton->GetBoneCount();
	leadingRoots = 1;
	while ( leadingRoots < boneCount && skeleton->GetBone( leadingRoots )->parent < 0 ) {
		leadingRoots++;
	}
	boneMatrices.assign( boneCount, Q_Matrix() );
	simulationMatrices.assign( boneCount, Q_Matrix() );
	completedStamp.assign( boneCount, 0 );
	primaryStamp = 0;
	primaryRoots = 0;
	primaryIncomplete = 0;
	primaryStarted = 0;
	rootReuse.known = 0;
	rootReuse.reused = 0;
	for ( int c = 0; c < 2; c++ ) {
		fadePositions[c].assign( boneCount, Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ) );
		fadeRotations[c].assign( boneCount, Q_Quaternion() );
	}
	primary.clock.speed = 1.0f;
	secondary.clock.speed = 1.0f;
	if ( skeleton->GetAnimationCount() > 0 ) {
		SetAnimation( 0, 0, true, false );
		return;
	}
	primary.animation = -1;
	EvaluatePose( 0.0f, PRIMARY, false );
	SyncSecondary();
}

/*
================
Q_SkeletonAnimator::SetBlendTime
================
*/
void Q_SkeletonAnimator::SetBlendTime( float seconds ) {
	blendTime = seconds;
	inverseBlendTime = seconds != 0.0f ? 1.0f / seconds : 0.0f;
}

void Q_SkeletonAnimator::SetSpeed( float speed ) {
	if ( ( speed < 0.0f ) != ( primary.clock.speed < 0.0f ) ) {
		SettlePartialPose(); // a fade's pass bones turn with the direction
	}
	primary.clock.speed = speed;
	secondary.clock.speed = speed;
}

void Q_SkeletonAnimator::SetRootReuse( bool on ) {
	rootReuse.enabled = on ? 1 : 0;
	rootReuse.known = 0;
	rootReuse.reused = 0;
}

/*
================
Q_SkeletonAnimator::SetBlending, SetLockRootTranslation, SetBoneCallback

A pose completed in part keeps the values of the settings it was begun with.
================
*/
void Q_SkeletonAnimator::SetBlending( bool on ) {
	if ( blending != ( on ? 1 : 0 ) ) {
		SettlePartialPose();
	}
	blending = on ? 1 : 0;
}

void Q_SkeletonAnimator::SetLockRootTranslation( bool on ) {
	if ( lockRootTranslation != ( on ? 1 : 0 ) ) {
		SettlePartialPose();
	}
	lockRootTranslation = on ? 1 : 0;
}

void Q_SkeletonAnimator::SetBoneCallback( BoneCallback function, uint32_t value ) {
	if ( function != callback || value != callbackValue ) {
		SettlePartialPose();
	}
	callback = function;
	callbackValue = value;
}

bool Q_SkeletonAnimator::IsAnimation( int32_t animation ) const {
	return skeleton != nullptr && animation >= 0 && static_cast<uint32_t>( animation ) < skeleton->GetAnimationCount();
}

/*
================
Q_SkeletonAnimator::EvaluateBoneTrack

The track's values at the position replace v and q; a track without keys (or no animation) leaves them.
================
*/
void Q_SkeletonAnimator::EvaluateBoneTrack( int32_t animation, float position, uint32_t bone, Q_Vector &v, Q_Quaternion &q ) const {
	if ( !IsAnimation( animation ) ) {
		return;
	}
	const Q_SkeletalAnimation *a = skeleton->GetAnimation( static_cast<uint32_t>( animation ) );
	const Q_BoneTrack		  &track = a->tracks[bone];
	const bool				   hasPositions = track.HasPositions();
	const bool				   hasRotations = track.HasRotations();
	if ( !hasPositions && !hasRotations ) {
		return;
	}
	uint32_t keyA = 0;
	uint32_t keyB = 0;
	float	 f = 0.0f;
	Q_AnimationClock::FindKeysIn( track.keyTimes.data(), track.keyCount, position, keyA, keyB, f );
	if ( hasPositions ) {
		v.Lerp( track.positions[keyA], track.positions[keyB], f );
	}
	if ( hasRotations ) {
		q.Slerp( track.rotations[keyA], track.rotations[keyB], f );
	}
}

/*
================
Q_SkeletonAnimator::MultiplyParent

m = m x parent; the secondary channel takes the vector-unit product when the processor has it (same bits).
================
*/
void Q_SkeletonAnimator::MultiplyParent( Q_Matrix &m, const Q_Matrix &parent, channel_t channel ) const {
	if ( channel == SECONDARY && g_UseSimdMatrices ) {
		m.MultiplySimd( m, parent );
	} else {
		m.Multiply( m, parent );
	}
}

/*
================
Q_SkeletonAnimator::EvaluateBone

Track values, the channel's fade, then the model-space matrix (local first, then the parent's).
================
*/
void Q_SkeletonAnimator::EvaluateBone( uint32_t bone, int32_t animation, float position, Q_Vector &v, Q_Quaternion &q, Channel &c ) {
	EvaluateBoneTrack( animation, position, bone, v, q );
	if ( blending && c.fadeLeft > 0.0f ) {
		const int			index = &c == &primary ? PRIMARY : SECONDARY;
		Q_Vector		   &source = fadePositions[index][bone];
		const Q_Quaternion &sourceRotation = fadeRotations[index][bone];
		if ( bone < skeleton->GetPassBoneCount() ) {
			if ( IsAnimation( c.fadeSource ) ) {
				const Q_SkeletalAnimation *from = skeleton->GetAnimation( static_cast<uint32_t>( c.fadeSource ) );
				if ( bone < from->travels.size() && from->travels[bone] ) {
					const Q_Vector &d = from->passDisplacement[bone];
					if ( d.x != 0.0f ) {
						source.x = v.x;
					}
					if ( d.y != 0.0f ) {
						source.y = v.y;
					}
					if ( d.z != 0.0f ) {
						source.z = v.z;
					}
				}
			}
			if ( c.clock.speed < 0.0f ) {
				source.x = -source.x;
				source.y = -source.y;
				source.z = -source.z;
			}
		}
		Q_Vector	 blended = v;
		Q_Quaternion blendedRotation;
		blended.Lerp( source, v, c.weight );
		blendedRotation.Slerp( sourceRotation, q, c.weight );
		v = blended;
		q = blendedRotation;
	}
	Q_Matrix &m = target[bone];
	m.SetRotationTranslation( q, v );
	const int32_t parent = skeleton->GetBone( bone )->parent;
	if ( bone != 0 && parent >= 0 ) {
		MultiplyParent( m, target[parent], &c == &primary ? PRIMARY : SECONDARY );
	}
}

static bool SameBits( float a, float b ) {
	return std::memcmp( &a, &b, sizeof( float ) ) == 0;
}

/*
================
Q_SkeletonAnimator::IsRootTrackConstant

Whether bone 0's track gives the same bits at every position. With fewer than two keys the factor is
always 0. Otherwise the factor is a number in [0, 1] (finite key times, within 1e30 so no span is
infinite); equal finite positions give a + ( a - a ) * f = a + 0, and equal rotations of w = +-1 and
x = y = z = 0 take the near branch of the slerp, whose (1 - f) * w + f * w rounds to w for every f and
whose zero parts stay the same zeros, before the same normalisation.
================
*/
bool Q_SkeletonAnimator::IsRootTrackConstant( int32_t animation ) const {
	if ( !IsAnimation( animation ) ) {
		return true;
	}
	const Q_SkeletalAnimation *a = skeleton->GetAnimation( static_cast<uint32_t>( animation ) );
	if ( a->tracks.empty() ) {
		return false;
	}
	const Q_BoneTrack &track = a->tracks[0];
	const uint32_t	   n = track.keyCount;
	if ( !track.HasPositions() && !track.HasRotations() ) {
		return true;
	}
	if ( n < 2 || track.keyTimes.empty() ) {
		return true;
	}
	if ( track.keyTimes.size() < n ) {
		return false;
	}
	for ( uint32_t i = 0; i < n; i++ ) {
		if ( !( std::fabs( track.keyTimes[i] ) < 1e30f ) ) {
			return false;
		}
	}
	if ( track.HasPositions() ) {
		if ( track.positions.size() < n ) {
			return false;
		}
		const Q_Vector &p = track.positions[0];
		if ( !std::isfinite( p.x ) || !std::isfinite( p.y ) || !std::isfinite( p.z ) ) {
			return false;
		}
		for ( uint32_t i = 1; i < n; i++ ) {
			const Q_Vector &k = track.positions[i];
			if ( !SameBits( k.x, p.x ) || !SameBits( k.y, p.y ) || !SameBits( k.z, p.z ) ) {
				return false;
			}
		}
	}
	if ( track.HasRotations() ) {
		if ( track.rotations.size() < n ) {
			return false;
		}
		const Q_Quaternion &r = track.rotations[0];
		if ( r.x != 0.0f || r.y != 0.0f || r.z != 0.0f || ( r.w != 1.0f && r.w != -1.0f ) ) {
			return false;
		}
		for ( uint32_t i = 1; i < n; i++ ) {
			const Q_Quaternion &k = track.rotations[i];
			if ( !SameBits( k.w, r.w ) || !SameBits( k.x, r.x ) || !SameBits( k.y, r.y ) || !SameBits( k.z, r.z ) ) {
				return false;
			}
		}
	}
	return true;
}

/*
================
Q_SkeletonAnimator::EvaluatePrimaryRoot

Bone 0 of a primary evaluation without a fade, from its bind values: the values kept for the animation
when its root track is position independent, else (and first) evaluated.
================
*/
void Q_SkeletonAnimator::EvaluatePrimaryRoot( int32_t animation, float position, Q_Vector &v, Q_Quaternion &q ) {
	RootReuse &r = rootReuse;
	if ( r.known && r.constant && r.animation == animation ) {
		v = r.position;
		q = r.rotation;
		target[0] = r.matrix;
		r.reused = 1;
		return;
	}
	EvaluateBone( 0, animation, position, v, q, primary );
	if ( !r.enabled ) {
		return;
	}
	if ( !r.known || r.animation != animation ) {
		r.known = 1;
		r.animation = animation;
		r.constant = IsRootTrackConstant( animation ) ? 1 : 0;
	}
	if ( r.constant ) {
		r.position = v;
		r.rotation = q;
		r.matrix = target[0];
		r.motionKnown = 0;
	}
}

/*
================
Q_SkeletonAnimator::ReuseRootMotion

After a primary evaluation that reused the root, from a previous root of the same bits and without passes,
the root motion is p - o and q x conjugate( q0 ) of the kept values: computed once, then taken. False when
the motion is to be computed.
================
*/
bool Q_SkeletonAnimator::ReuseRootMotion( const Q_Vector &previousPosition, const Q_Quaternion &previousRotation ) {
	RootReuse &r = rootReuse;
	if ( !r.reused || primary.clock.passedEnd || primary.clock.passCount != 0 || !SameBits( previousPosition.x, r.position.x ) ||
		 !SameBits( previousPosition.y, r.position.y ) || !SameBits( previousPosition.z, r.position.z ) ||
		 !SameBits( previousRotation.w, r.rotation.w ) || !SameBits( previousRotation.x, r.rotation.x ) ||
		 !SameBits( previousRotation.y, r.rotation.y ) || !SameBits( previousRotation.z, r.rotation.z ) ) {
		return false;
	}
	if ( r.motionKnown ) {
		primary.rootMotionTranslation = r.motionTranslation;
		primary.rootMotionRotation = r.motionRotation;
		return true;
	}
	ComputeRootMotion( previousPosition, previousRotation, 0, primary.animation, false, primary );
	r.motionTranslation = primary.rootMotionTranslation;
	r.motionRotation = primary.rootMotionRotation;
	r.motionKnown = 1;
	return true;
}

/*
================
Q_SkeletonAnimator::EvaluatePose

Bone 0, then every bone in order (roots only: up to the first bone with a parent). A primary evaluation
writes the simulation pose and copies what it wrote into the drawn pose; a secondary one writes the drawn
pose only.
================
*/
void Q_SkeletonAnimator::EvaluatePose( float position, channel_t channel, bool rootsOnly ) {
	Channel		 &c = channel == PRIMARY ? primary : secondary;
	const int32_t a = c.animation;
	target = channel == PRIMARY ? simulationMatrices.data() : boneMatrices.data();
	if ( channel == PRIMARY ) {
		primaryIncomplete = rootsOnly ? 1 : 0;
		primaryStarted = 0;
		primaryEvaluated = position;
	}

	Q_Vector	 root = skeleton->GetBindPosition( 0 );
	Q_Quaternion rootRotation;
	if ( channel == PRIMARY ) {
		rootReuse.reused = 0;
	}
	if ( channel == PRIMARY && !( blending && c.fadeLeft > 0.0f ) ) {
		EvaluatePrimaryRoot( a, position, root, rootRotation );
	} else {
		EvaluateBone( 0, a, position, root, rootRotation, c );
	}
	secondary.rootPosition = root;
	secondary.rootRotation = rootRotation;
	if ( channel == PRIMARY ) {
		primary.rootPosition = root;
		primary.rootRotation = rootRotation;
	}
	if ( lockRootTranslation ) {
		target[0].ClearTranslation();
	}
	if ( callback != nullptr ) {
		callback( this, 0, callbackValue );
	}
	uint32_t evaluated = 1;
	for ( uint32_t b = 1; b < boneCount; b++ ) {
		const bool hasParent = skeleton->GetBone( b )->parent >= 0;
		if ( rootsOnly && hasParent ) {
			break;
		}
		Q_Vector	 v = skeleton->GetBindPosition( b );
		Q_Quaternion q;
		EvaluateBone( b, a, position, v, q, c );
		if ( !hasParent && lockRootTranslation ) {
			target[b].SetTranslation( v - root );
		}
		if ( callback != nullptr ) {
			callback( this, b, callbackValue );
		}
		evaluated = b + 1;
	}
	if ( channel == PRIMARY ) {
		for ( uint32_t b = 0; b < evaluated; b++ ) {
			boneMatrices[b] = simulationMatrices[b];
		}
		if ( rootsOnly ) {
			primaryRoots = evaluated;
			if ( ++primaryStamp == 0 ) {
				std::fill( completedStamp.begin(), completedStamp.end(), 0u );
				primaryStamp = 1;
			}
		}
	}
}

/*
================
Q_SkeletonAnimator::ReuseRootsOnlyPose

A roots-only primary evaluation whose one root bone takes the kept values of its still track, without a fade,
lock or bone callback: what EvaluatePose writes then, written at once. False (nothing changed) otherwise.
================
*/
bool Q_SkeletonAnimator::ReuseRootsOnlyPose( float position ) {
	RootReuse &r = rootReuse;
	if ( leadingRoots != 1 || callback != nullptr || lockRootTranslation || ( blending && primary.fadeLeft > 0.0f ) || !r.known ||
		 !r.constant || r.animation != primary.animation ) {
		return false;
	}
	target = simulationMatrices.data();
	primaryIncomplete = 1;
	primaryStarted = 0;
	primaryEvaluated = position;
	r.reused = 1;
	simulationMatrices[0] = r.matrix;
	boneMatrices[0] = r.matrix;
	primary.rootPosition = r.position;
	primary.rootRotation = r.rotation;
	secondary.rootPosition = r.position;
	secondary.rootRotation = r.rotation;
	primaryRoots = 1;
	if ( ++primaryStamp == 0 ) {
		std::fill( completedStamp.begin(), completedStamp.end(), 0u );
		primaryStamp = 1;
	}
	return true;
}

/*
================
Q_SkeletonAnimator::CompletePrimaryPose

The bones from the first one with a parent on, with the primary channel's fade; the fade pose is restored
afterwards, so completing late or never gives the same values as evaluating everything at once.
================
*/
void Q_SkeletonAnimator::CompletePrimaryPose() {
	if ( !primaryIncomplete || skeleton == nullptr || simulationMatrices.empty() ) {
		return;
	}
	primaryIncomplete = 0;
	primaryStarted = 0;
	uint32_t first = 1;
	while ( first < boneCount && skeleton->GetBone( first )->parent < 0 ) {
		first++;
	}
	if ( first >= boneCount ) {
		return;
	}
	const bool			  fading = blending && primary.fadeLeft > 0.0f;
	std::vector<Q_Vector> kept;
	if ( fading ) {
		kept = fadePositions[PRIMARY];
	}
	target = simulationMatrices.data();
	const Q_Vector root = primary.rootPosition;
	for ( uint32_t b = first; b < boneCount; b++ ) {
		if ( completedStamp[b] == primaryStamp ) {
			continue; // completed on its own already, from the same inputs
		}
		EvaluatePrimaryBone( b, root );
		if ( callback != nullptr ) {
			callback( this, b, callbackValue );
		}
	}
	if ( fading ) {
		fadePositions[PRIMARY] = kept;
	}
}

/*
================
Q_SkeletonAnimator::CompletePrimaryBone

A bone reads only its own fade pose and its parent's matrix (parents come first), so the chain up to the
first completed bone, evaluated as CompletePrimaryPose evaluates it, gives the same bits. A bone callback
may read or change any bone: with one the whole pose is completed. Any bone (or none, out of range) marks
the pose read, so a later change of the settings finishes it first.
================
*/
void Q_SkeletonAnimator::CompletePrimaryBone( uint32_t bone ) {
	if ( !primaryIncomplete ) {
		return;
	}
	primaryStarted = 1; // read: the rest keeps the settings of now, as a whole completion would have
	if ( !IsPending( bone ) ) {
		return;
	}
	if ( callback != nullptr ) {
		CompletePrimaryPose();
		return;
	}
	pendingChain.clear();
	for ( int32_t b = static_cast<int32_t>( bone ); b >= 0 && IsPending( static_cast<uint32_t>( b ) );
		  b = skeleton->GetBone( static_cast<uint32_t>( b ) )->parent ) {
		pendingChain.push_back( static_cast<uint32_t>( b ) );
	}
	target = simulationMatrices.data();
	for ( size_t i = pendingChain.size(); i-- > 0; ) {
		EvaluatePendingBone( pendingChain[i] );
	}
}

/*
================
Q_SkeletonAnimator::EvaluatePendingBone

One bone of CompletePrimaryPose's loop, its fade pose given back afterwards.
================
*/
void Q_SkeletonAnimator::EvaluatePendingBone( uint32_t b ) {
	completedStamp[b] = primaryStamp;
	const bool	   fading = blending && primary.fadeLeft > 0.0f;
	const Q_Vector kept = fading ? fadePositions[PRIMARY][b] : Q_Vector();
	EvaluatePrimaryBone( b, primary.rootPosition );
	if ( fading ) {
		fadePositions[PRIMARY][b] = kept;
	}
}

/*
================
Q_SkeletonAnimator::EvaluatePrimaryBone

A bone of the primary pose at the evaluated position into the target; a parentless bone held at the root
when its translation is locked.
================
*/
void Q_SkeletonAnimator::EvaluatePrimaryBone( uint32_t b, const Q_Vector &root ) {
	Q_Vector	 v = skeleton->GetBindPosition( b );
	Q_Quaternion q;
	EvaluateBone( b, primary.animation, primaryEvaluated, v, q, primary );
	if ( skeleton->GetBone( b )->parent < 0 && lockRootTranslation ) {
		target[b].SetTranslation( v - root );
	}
}

/*
================
Q_SkeletonAnimator::SettlePartialPose

Before a setting the pending bones read changes: a pose begun bone by bone is finished with the old one,
as it would have been finished whole at its first read.
================
*/
void Q_SkeletonAnimator::SettlePartialPose() {
	if ( primaryIncomplete && primaryStarted ) {
		CompletePrimaryPose();
	}
}

/*
================
Q_SkeletonAnimator::BuildRootMatrix

The channel's root, times the per-pass matrix to the power of the passes: pass by pass for a few, by
squaring beyond (a clock that jumped by hours, or a saved record's far times, costs the passes' bits).
================
*/
void Q_SkeletonAnimator::BuildRootMatrix( int32_t passes, const Channel &c, Q_Matrix &out ) const {
	static constexpr int32_t kPassByPass = 64;
	out.SetRotationTranslation( c.rootRotation, c.rootPosition );
	if ( passes <= 0 ) {
		return;
	}
	const channel_t channel = &c == &primary ? PRIMARY : SECONDARY;
	Q_Matrix		power = c.passMatrix;
	if ( passes <= kPassByPass ) {
		for ( int32_t i = 1; i < passes; i++ ) {
			MultiplyParent( power, c.passMatrix, channel );
		}
	} else {
		Q_Matrix base = c.passMatrix;
		bool	 first = true;
		for ( uint32_t n = static_cast<uint32_t>( passes ); n != 0; n >>= 1 ) {
			if ( n & 1u ) {
				if ( first ) {
					power = base;
					first = false;
				} else {
					MultiplyParent( power, base, channel );
				}
			}
			const Q_Matrix square = base;
			MultiplyParent( base, square, channel );
		}
	}
	MultiplyParent( out, power, channel );
}

/*
================
Q_SkeletonAnimator::ComputeRootMotion

O is the previous root (its position and rotation as they are). Across the end of a pass: the rest of the old pass plus the start of the new one (by direction), for
the translation and the rotation alike. Otherwise the difference to the previous root; a follow-on adds the previous animation's pass values.
================
*/
void Q_SkeletonAnimator::ComputeRootMotion( const Q_Vector &previousPosition, const Q_Quaternion &previousRotation, int32_t passes,
											int32_t previousAnimation, bool followOn, Channel &c ) {
	const Q_Vector	   o0 = previousPosition;
	const Q_Quaternion q0 = previousRotation;
	const Q_Vector	   p1 = c.rootPosition;
	if ( c.clock.passedEnd ) {
		// The root's own rotation, as its own position: the passes are in the keys' difference already.
		const Q_Quaternion q1 = c.rootRotation;
		Q_Vector		   first( 0.0f, 0.0f, 0.0f );
		Q_Vector		   last( 0.0f, 0.0f, 0.0f );
		Q_Quaternion	   firstRotation;
		Q_Quaternion	   lastRotation;
		if ( IsAnimation( c.animation ) ) {
			const Q_BoneTrack &track = skeleton->GetAnimation( static_cast<uint32_t>( c.animation ) )->tracks[0];
			if ( track.HasPositions() ) {
				first = track.positions[0];
				last = track.positions[track.keyCount - 1];
			}
			if ( track.HasRotations() ) {
				firstRotation = track.rotations[0];
				lastRotation = track.rotations[track.keyCount - 1];
			}
		}
		if ( c.clock.speed > 0.0f ) {
			c.rootMotionTranslation = ( last - o0 ) + ( p1 - first );
			c.rootMotionRotation = Product( Product( lastRotation, Conjugate( q0 ) ), Product( q1, Conjugate( firstRotation ) ) );
		} else {
			c.rootMotionTranslation = ( last - p1 ) + ( o0 - first );
			c.rootMotionRotation = Product( Product( lastRotation, Conjugate( q1 ) ), Product( q0, Conjugate( firstRotation ) ) );
		}
		return;
	}
	// Without passes R is the root itself: its rotation is taken as it is, not read back from the matrix, and its
	// translation is the root's position (the matrix holds those bits).
	Q_Vector	 p = p1;
	Q_Quaternion q1 = c.rootRotation;
	if ( passes > 0 ) {
		Q_Matrix r;
		BuildRootMatrix( passes, c, r );
		p = TranslationOf( r );
		q1 = RotationOf( r );
	}
	if ( !followOn || !IsAnimation( previousAnimation ) ) {
		c.rootMotionTranslation = p - o0;
		c.rootMotionRotation = Product( q1, Conjugate( q0 ) );
		return;
	}
	const Q_SkeletalAnimation *e = skeleton->GetAnimation( static_cast<uint32_t>( previousAnimation ) );
	c.rootMotionTranslation = p + ( e->passDisplacement[0] - o0 );
	c.rootMotionRotation = Product( q1, Product( e->passRotation[0], Conjugate( q0 ) ) );
}

/*
================
Q_SkeletonAnimator::UpdateChannel

Advance, skip a channel that stays stopped or paused, step the fade, evaluate, root motion.
================
*/
void Q_SkeletonAnimator::UpdateChannel( uint32_t time, channel_t channel, bool rootsOnly ) {
	if ( skeleton == nullptr ) {
		return;
	}
	Channel &c = channel == PRIMARY ? primary : secondary;
	c.previousPosition = c.clock.position;
	c.clock.Advance( time, false );
	if ( ( !c.clock.playing && !c.wasPlaying ) || ( c.clock.paused && c.wasPaused ) ) {
		secondary.rootMotionTranslation = Q_Vector( 0.0f, 0.0f, 0.0f );
		secondary.rootMotionRotation.SetIdentity();
		if ( channel == PRIMARY ) {
			primary.rootMotionTranslation = Q_Vector( 0.0f, 0.0f, 0.0f );
			primary.rootMotionRotation.SetIdentity();
		}
		return;
	}
	c.wasPaused = c.clock.paused;
	c.wasPlaying = c.clock.playing;
	const Q_Vector	   previousPosition = c.rootPosition;
	const Q_Quaternion previousRotation = c.rootRotation;
	if ( blending && c.fadeLeft > 0.0f ) {
		const float step = static_cast<float>( time - c.fadeTime ) * c.clock.speed * kMillisecond;
		c.fadeLeft = step < c.fadeLeft ? c.fadeLeft - step : 0.0f;
		c.weight = 1.0f - inverseBlendTime * c.fadeLeft;
		EvaluatePose( c.clock.position, channel, rootsOnly );
		c.fadeTime = time;
	} else if ( channel != PRIMARY || !rootsOnly || !ReuseRootsOnlyPose( c.clock.position ) ) {
		EvaluatePose( c.clock.position, channel, rootsOnly );
	}
	if ( channel != PRIMARY || !ReuseRootMotion( previousPosition, previousRotation ) ) {
		ComputeRootMotion( previousPosition, previousRotation, c.clock.passCount, c.animation, false, c );
	}
	if ( channel == PRIMARY ) {
		SyncSecondary();
	}
}

void Q_SkeletonAnimator::Update( uint32_t time ) {
	UpdateChannel( time, PRIMARY, false );
}

void Q_SkeletonAnimator::UpdateRootBones( uint32_t time ) {
	UpdateChannel( time, PRIMARY, true );
}

void Q_SkeletonAnimator::UpdateSecondary( uint32_t time ) {
	UpdateChannel( time, SECONDARY, false );
}

/*
================
Q_SkeletonAnimator::SyncSecondary

The secondary channel becomes a copy of the primary (its clock all but the passed-end flag), the fade
source and, while a fade runs, the fade pose included.
================
*/
void Q_SkeletonAnimator::SyncSecondary() {
	secondary.clock.CopyFrom( primary.clock );
	secondary.rootPosition = primary.rootPosition;
	secondary.rootRotation = primary.rootRotation;
	secondary.rootMotionTranslation = primary.rootMotionTranslation;
	secondary.rootMotionRotation = primary.rootMotionRotation;
	secondary.passMatrix = primary.passMatrix;
	secondary.weight = primary.weight;
	secondary.fadeLeft = primary.fadeLeft;
	secondary.fadeTime = primary.fadeTime;
	secondary.previousPosition = primary.previousPosition;
	secondary.animation = primary.animation;
	secondary.wasPlaying = primary.wasPlaying;
	secondary.wasPaused = primary.wasPaused;
	secondary.fadeSource = primary.fadeSource;
	if ( blending && primary.fadeLeft > 0.0f ) {
		fadePositions[SECONDARY] = fadePositions[PRIMARY];
		fadeRotations[SECONDARY] = fadeRotations[PRIMARY];
	}
}

/*
================
Q_SkeletonAnimator::CaptureFadeSource

The local pose (no parent products) of an animation at a position, into the channel's fade pose.
================
*/
void Q_SkeletonAnimator::CaptureFadeSource( int32_t animation, float position, channel_t channel ) {
	for ( uint32_t b = 0; b < boneCount; b++ ) {
		Q_Vector	 v = skeleton->GetBindPosition( b );
		Q_Quaternion q;
		EvaluateBoneTrack( animation, position, b, v, q );
		fadePositions[channel][b] = v;
		fadeRotations[channel][b] = q;
	}
}

/*
================
Q_SkeletonAnimator::ChangeAnimation

The new animation continues from where the old clock would stand at `time` unless restarting; with
blending, a fade from the old animation's pose whose length shrinks by how far the old one had run.
================
*/
void Q_SkeletonAnimator::ChangeAnimation( int32_t animation, uint32_t time, bool restart, bool rootsOnly, channel_t channel ) {
	Channel &c = channel == PRIMARY ? primary : secondary;
	if ( !IsAnimation( animation ) || animation == c.animation ) {
		return;
	}
	c.previousPosition = c.clock.position;
	const Q_Vector	   previousPosition = c.rootPosition;
	const Q_Quaternion previousRotation = c.rootRotation;
	int32_t			   passes = 0;
	const float		   position = c.clock.PeekPosition( time, passes );
	if ( blending && blendTime != 0.0f ) {
		if ( restart ) {
			c.fadeLeft = blendTime;
		} else {
			const float oldDuration = IsAnimation( c.animation ) ? skeleton->GetAnimation( static_cast<uint32_t>( c.animation ) )->duration : 0.0f;
			c.fadeLeft = ClampFloat( blendTime - position * oldDuration, 0.0f, blendTime );
		}
		c.weight = 1.0f - inverseBlendTime * c.fadeLeft;
		c.fadeTime = time;
		c.fadeSource = c.animation;
		CaptureFadeSource( c.fadeSource, restart ? position : 1.0f, channel );
	}
	const int32_t			   previousAnimation = c.animation;
	const Q_SkeletalAnimation *next = skeleton->GetAnimation( static_cast<uint32_t>( animation ) );
	c.animation = animation;
	c.passMatrix = next->passMatrix;
	c.clock.Init( 0, next->duration, nullptr );
	if ( restart ) {
		EvaluatePose( 0.0f, channel, rootsOnly );
	} else {
		EvaluatePose( position, channel, rootsOnly );
		c.clock.SetPosition( position );
	}
	ComputeRootMotion( previousPosition, previousRotation, c.clock.passCount, previousAnimation, !restart, c );
	if ( channel == PRIMARY ) {
		SyncSecondary();
	}
	if ( !restart && passes > 0 ) {
		c.clock.passedEnd = 1;
		if ( channel == PRIMARY ) {
			secondary.clock.passedEnd = 1;
		}
	}
}

void Q_SkeletonAnimator::SetAnimation( int32_t animation, uint32_t time, bool restart, bool rootsOnly ) {
	ChangeAnimation( animation, time, restart, rootsOnly, PRIMARY );
}

void Q_SkeletonAnimator::SetSecondaryAnimation( int32_t animation, uint32_t time, bool restart, bool rootsOnly ) {
	ChangeAnimation( animation, time, restart, rootsOnly, SECONDARY );
}

/*
================
Q_SkeletonAnimator::StartClock
================
*/
void Q_SkeletonAnimator::StartClock( Q_AnimationClock &clock, bool looping, uint32_t time ) {
	clock.playing = 1;
	clock.paused = 0;
	clock.looping = looping ? 1 : 0;
	clock.stopAt = 0;
	clock.lastTime = time;
	clock.keyA = 0;
	clock.keyB = 0;
	clock.keyFactor = 0.0f;
	clock.passCount = 0;
	clock.positionStep = 0.0f;
	clock.timeStep = 0.0f;
}

void Q_SkeletonAnimator::Start( bool looping, uint32_t time ) {
	StartClock( primary.clock, looping, time );
	StartClock( secondary.clock, looping, time );
}

void Q_SkeletonAnimator::StartSecondary( bool looping, uint32_t time ) {
	StartClock( secondary.clock, looping, time );
}

/*
================
Q_SkeletonAnimator::StopClock
================
*/
void Q_SkeletonAnimator::StopClock( Q_AnimationClock &clock ) {
	clock.playing = 0;
	clock.paused = 0;
	clock.position = 0.0f;
	clock.keyA = 0;
	clock.keyB = 0;
	clock.keyFactor = 0.0f;
	clock.passCount = 0;
	clock.positionStep = 0.0f;
	clock.timeStep = 0.0f;
}

/*
================
Q_SkeletonAnimator::Stop

Both clocks at 0; both roots become bone 0 of the primary animation at 0, so the next start reports no
jump.
================
*/
void Q_SkeletonAnimator::Stop() {
	SettlePartialPose(); // the locked parentless bones read the root
	StopClock( primary.clock );
	StopClock( secondary.clock );
	if ( skeleton == nullptr ) {
		return;
	}
	Q_Matrix root;
	ComputeBoneMatrixAt( 0, primary.animation, 0.0f, root );
	const Q_Vector	   position = TranslationOf( root );
	const Q_Quaternion rotation = RotationOf( root );
	for ( Channel *c : { &primary, &secondary } ) {
		c->rootPosition = position;
		c->rootRotation = rotation;
		c->wasPlaying = 1;
		c->wasPaused = 0;
	}
}

/*
================
Q_SkeletonAnimator::SetProgress
================
*/
void Q_SkeletonAnimator::SetProgress( float position ) {
	for ( Channel *c : { &primary, &secondary } ) {
		c->clock.SetPosition( position );
		c->wasPlaying = 1;
		c->wasPaused = 0;
	}
}

/*
================
Q_SkeletonAnimator::ComputeBoneMatrixAt

Track values of the bone and of every ancestor, composed; no fade, lock or callback.
================
*/
void Q_SkeletonAnimator::ComputeBoneMatrixAt( uint32_t bone, int32_t animation, float position, Q_Matrix &out ) const {
	Q_Vector	 v = skeleton->GetBindPosition( bone );
	Q_Quaternion q;
	EvaluateBoneTrack( animation, position, bone, v, q );
	out.SetRotationTranslation( q, v );
	const int32_t parent = skeleton->GetBone( bone )->parent;
	if ( bone != 0 && parent >= 0 ) {
		Q_Matrix above;
		ComputeBoneMatrixAt( static_cast<uint32_t>( parent ), animation, position, above );
		out.Multiply( out, above );
	}
}
