/*
 * Checks the skeleton animator against poses worked out by hand and against a second animator that
 * takes a different route to the same result. Small skeletons are built as forms, written to bytes
 * and loaded, so no file is needed. The first tests cover playback: blending, looping, root
 * motion, locking, callbacks and stopping. The later ones drive two animators with the same calls
 * and compare matrices and recorded state bit for bit, because the secondary channel, reading
 * single bones and reusing a still root must not change the simulation's result.
 */
#include <gtest/gtest.h>

#include "base/Q_ByteReader.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_SinTable.h"
#include "render/animation/Q_SkeletonAnimator.h"
#include "render/modeldata/Q_Skeleton.h"
#include "tools/ModelWriters.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>

namespace {

// Builds the sine tables itself, since the fixture here sets only the floating-point mode and
// skeletons are made in several tests.
Q_Quaternion TurnZ( float degrees ) {
	BuildSinCosTables();
	Q_Quaternion q;
	q.SetAxisAngleDegrees( Q_Vector( 0.0f, 0.0f, 1.0f ), degrees );
	return q;
}

// Bones: 0 root, 1 a second parentless root at (1, 0, 0), 2 child of 0 at (0, 0, 1), 3 child of 2 at
// (0, 1, 0). Animations: 0 walk (1 s, root 0 -> 2 along y, bone 2 turns 0 -> 90 degrees about z,
// rotation keys only), 1 idle (2 s, root at (0, 0, 1)), 2 turn (1 s, root turns 0 -> 30 degrees).
SkeletonForm TestSkeleton() {
	SkeletonForm s;
	s.bindPositions = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 1.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ),
						Q_Vector( 0.0f, 1.0f, 0.0f ) };
	s.referencePositions = s.bindPositions;
	s.bindRotations.assign( 4, Q_Quaternion() );
	s.bones = { { "root", 0, -1, {} }, { "second", 0, -1, {} }, { "body", 0, 0, {} }, { "arm", 0, 2, {} } };
	SkeletalAnimationForm walk;
	walk.name = "walk";
	walk.duration = 1.0f;
	walk.tracks.resize( 4 );
	// Key times are fractions of the animation, not seconds. The root is at y = 2 * position,
	// which makes the expected values easy to work out: 0.2 gives 0.4 and 0.9 gives 1.8.
	walk.tracks[0].times = { 0.0f, 0.5f, 1.0f };
	walk.tracks[0].positions = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 1.0f, 0.0f ), Q_Vector( 0.0f, 2.0f, 0.0f ) };
	walk.tracks[2].times = { 0.0f, 1.0f };
	walk.tracks[2].rotations = { Q_Quaternion(), TurnZ( 90.0f ) };
	SkeletalAnimationForm idle;
	idle.name = "idle";
	// Two seconds, unlike the other two, so a time in milliseconds and a position must be told
	// apart: 400 ms is position 0.2 here and would be 0.4 in the walk.
	idle.duration = 2.0f;
	idle.tracks.resize( 4 );
	idle.tracks[0].times = { 0.0f, 1.0f };
	idle.tracks[0].positions = { Q_Vector( 0.0f, 0.0f, 1.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ) };
	SkeletalAnimationForm turn;
	turn.name = "turn";
	turn.duration = 1.0f;
	turn.tracks.resize( 4 );
	turn.tracks[0].times = { 0.0f, 1.0f };
	turn.tracks[0].rotations = { Q_Quaternion(), TurnZ( 30.0f ) };
	s.animations = { walk, idle, turn };
	return s;
}

// Passes the form through the writer and the reader, so the tests run on a skeleton that was
// loaded and not on one put together in memory.
bool Load( const SkeletonForm &form, Q_Skeleton &skeleton ) {
	ByteSink sink;
	WriteSkeleton( sink, form );
	Q_ByteReader in( sink.bytes.data(), static_cast<uint32_t>( sink.bytes.size() ) );
	return skeleton.ReadChunk( in );
}

// The translation is in elements 12 to 14, the start of the last group of four.
Q_Vector Translation( const Q_Matrix &m ) {
	return Q_Vector( m.m[12], m.m[13], m.m[14] );
}

// A byte comparison, so 0 and -0 differ. The tests that use it demand the same bits, not merely
// close values.
bool SameBits( const Q_Matrix *a, const Q_Matrix *b, uint32_t n ) {
	return std::memcmp( a, b, sizeof( Q_Matrix ) * n ) == 0;
}

// Takes the place of the hash that the animator's state is fed to and keeps the bytes themselves.
// Two states then compare equal only if the same bytes were added in the same order, with no
// chance of a collision.
struct RecordingHash {
	std::vector<uint8_t> bytes;
	void				 Add( const void *p, size_t n ) {
						bytes.insert( bytes.end(), static_cast<const uint8_t *>( p ), static_cast<const uint8_t *>( p ) + n );
	}
	void AddU8( uint8_t v ) { Add( &v, 1 ); }
	void AddU32( uint32_t v ) { Add( &v, 4 ); }
	void AddI32( int32_t v ) { Add( &v, 4 ); }
	void AddFloat( float v ) { Add( &v, 4 ); }
};

std::vector<uint8_t> HashOf( const Q_SkeletonAnimator &animator ) {
	RecordingHash hash;
	animator.AddToStateHash( hash );
	return hash.bytes;
}

class SkeletonAnimatorTest : public testing::Test {
protected:
	// The mode is set before loading, so loading and evaluation run under the same floating-point
	// settings.
	void SetUp() override {
		SetFloatingPointMode();
		ASSERT_TRUE( Load( TestSkeleton(), skeleton ) );
		ASSERT_TRUE( animator.InitWithSkeleton( &skeleton ) );
	}

	Q_Skeleton		   skeleton;
	Q_SkeletonAnimator animator;
};

TEST_F( SkeletonAnimatorTest, InitShowsAnimationZeroStoppedAtItsStart ) {
	EXPECT_EQ( animator.GetAnimation(), 0 );
	EXPECT_EQ( animator.GetSecondaryAnimation(), 0 );
	EXPECT_FALSE( animator.GetPrimary().clock.playing );
	EXPECT_EQ( animator.GetPrimary().clock.speed, 1.0f );
	EXPECT_EQ( animator.GetPrimary().weight, 1.0f );
	const Q_Matrix *m = animator.GetBoneMatrices();
	EXPECT_EQ( Translation( m[3] ).z, 1.0f ); // arm: (0, 1, 0) under body at (0, 0, 1)
	EXPECT_EQ( Translation( m[3] ).y, 1.0f );
	// Right after initialisation the secondary channel shows the same animation as the primary, so
	// the drawn pose and the simulation pose are identical.
	EXPECT_TRUE( SameBits( m, animator.GetSimulationMatrices(), 4 ) );
	// A failed initialisation also gives up the skeleton from before: afterwards there are no
	// matrices. The pointer m must not be used beyond this line.
	EXPECT_FALSE( animator.InitWithSkeleton( nullptr ) );
	EXPECT_EQ( animator.GetBoneMatrices(), nullptr );
}

// The behaviours of playback as one table; each case runs on a fresh animator over the test skeleton.
TEST_F( SkeletonAnimatorTest, PlaybackCases ) {
	struct Case {
		const char								   *name;
		std::function<void( Q_SkeletonAnimator & )> run;
	};
	const Case cases[] = {
		{ "rotation-only track keeps the bind position",
		  []( Q_SkeletonAnimator &a ) {
			  Q_Matrix body;
			  // At 0.5 the walk has the root at y = 1 and bone 2 turned by 45 degrees, whose
			  // cosine is 0.7071.
			  a.ComputeBoneMatrixAt( 2, 0, 0.5f, body );
			  EXPECT_NEAR( body.m[12], 0.0f, 1e-6f );
			  EXPECT_NEAR( body.m[13], 1.0f, 1e-6f ); // the root's 1 along y
			  EXPECT_NEAR( body.m[14], 1.0f, 1e-6f ); // its own bind z
			  EXPECT_NEAR( body.m[0], 0.70710677f, 1e-5f );
			  Q_Matrix arm;
			  a.ComputeBoneMatrixAt( 3, 0, 0.5f, arm ); // no keys: bind position turned with body
			  // The arm's offset ( 0, 1, 0 ) turned by 45 degrees becomes ( -0.7071, 0.7071, 0 ),
			  // and the body at ( 0, 1, 1 ) is added to it.
			  EXPECT_NEAR( arm.m[12], -0.70710677f, 1e-5f );
			  EXPECT_NEAR( arm.m[13], 1.0f + 0.70710677f, 1e-5f );
		  } },
		{ "without blending the new pose shows at once and the root motion is the jump",
		  []( Q_SkeletonAnimator &a ) {
			  // The walk at 0 has its root at z = 0 and the idle at z = 1, so the motion reported
			  // for the change is the whole difference of 1.
			  a.SetAnimation( 1, 0, true, false );
			  EXPECT_EQ( Translation( a.GetBoneMatrices()[0] ).z, 1.0f );
			  EXPECT_EQ( a.GetPrimary().rootMotionTranslation.z, 1.0f );
			  EXPECT_EQ( a.GetPrimary().fadeLeft, 0.0f );
		  } },
		{ "a restart with 300 ms blending fades linearly over the updates",
		  []( Q_SkeletonAnimator &a ) {
			  a.SetBlending( true );
			  a.SetBlendTime( 0.3f );
			  a.SetAnimation( 1, 0, true, false ); // leaves the clock stopped
			  a.Start( true, 0 );
			  EXPECT_NEAR( a.GetPrimary().weight, 0.0f, 1e-6f );
			  EXPECT_NEAR( Translation( a.GetBoneMatrices()[0] ).z, 0.0f, 1e-6f ); // all fade source (walk at 0)
			  // The fade takes 300 ms and the updates come every 100 ms, so the weight grows by a
			  // third each time. The source has z = 0 and the idle z = 1, so z equals the weight.
			  const float expected[] = { 1.0f / 3.0f, 2.0f / 3.0f, 1.0f };
			  for ( int i = 0; i < 3; i++ ) {
				  // Update is given the absolute time, here 100, 200 and 300, not the time since
				  // the last call.
				  a.Update( static_cast<uint32_t>( 100 * ( i + 1 ) ) );
				  EXPECT_NEAR( a.GetPrimary().weight, expected[i], 1e-5f ) << i;
				  EXPECT_NEAR( Translation( a.GetBoneMatrices()[0] ).z, expected[i], 1e-5f ) << i;
			  }
			  EXPECT_EQ( a.GetPrimary().fadeLeft, 0.0f );
		  } },
		{ "a follow-on at 0.2 of a 2 s animation starts at 0.2 without fade",
		  []( Q_SkeletonAnimator &a ) {
			  a.SetBlending( true );
			  a.SetBlendTime( 0.3f );
			  a.SetAnimation( 1, 0, true, false );
			  a.Update( 300 ); // not started: nothing moves
			  // Start brings its own time origin, so it may be earlier than the update before it.
			  a.Start( true, 0 );
			  // Without a restart the position is carried over: 400 ms of 2 s is 0.2, where the
			  // walk has y = 0.4. No fade begins even though blending is on.
			  a.SetAnimation( 0, 400, false, false );
			  EXPECT_NEAR( a.GetPrimary().clock.position, 0.2f, 1e-6f );
			  EXPECT_EQ( a.GetPrimary().fadeLeft, 0.0f );
			  EXPECT_EQ( a.GetPrimary().weight, 1.0f );
			  EXPECT_NEAR( Translation( a.GetBoneMatrices()[0] ).y, 0.4f, 1e-6f );
		  } },
		{ "a looping walk that wraps reports (last - previous) + (current - first)",
		  []( Q_SkeletonAnimator &a ) {
			  a.Start( true, 0 );
			  a.Update( 900 );
			  EXPECT_NEAR( a.GetPrimary().rootPosition.y, 1.8f, 1e-5f );
			  // 1100 ms is 0.1 into the second pass. The motion is ( 2 - 1.8 ) + ( 0.2 - 0 ) =
			  // 0.4; a plain difference of the two positions would give -1.6 and throw the walker
			  // back.
			  a.Update( 1100 );
			  EXPECT_TRUE( a.GetPrimary().clock.passedEnd );
			  EXPECT_NEAR( a.GetPrimary().rootPosition.y, 0.2f, 1e-5f );
			  EXPECT_NEAR( a.GetPrimary().rootMotionTranslation.y, 0.4f, 1e-5f );
			  EXPECT_NEAR( a.GetSecondary().rootMotionTranslation.y, 0.4f, 1e-5f ); // synced
		  } },
		{ "setting the current animation does nothing, not even a restart",
		  []( Q_SkeletonAnimator &a ) {
			  a.Start( true, 0 );
			  a.Update( 500 );
			  // The walk is already current, so even the restart flag has no effect and the
			  // position stays at 500 ms of 1 s.
			  a.SetAnimation( 0, 600, true, false );
			  EXPECT_NEAR( a.GetPrimary().clock.position, 0.5f, 1e-6f );
			  EXPECT_NEAR( a.GetPrimary().rootPosition.y, 1.0f, 1e-6f );
		  } },
		{ "lock root translation: bone 0 without translation, other roots keep their offset",
		  []( Q_SkeletonAnimator &a ) {
			  a.SetLockRootTranslation( true );
			  // The root would be at y = 1 at this time. Locking takes that translation out of the
			  // matrices only.
			  a.Start( true, 0 );
			  a.Update( 500 );
			  const Q_Matrix *m = a.GetBoneMatrices();
			  EXPECT_EQ( Translation( m[0] ).y, 0.0f );
			  EXPECT_NEAR( Translation( m[1] ).x, 1.0f, 1e-6f );
			  EXPECT_NEAR( Translation( m[1] ).y, -1.0f, 1e-6f );		 // bind (1, 0, 0) minus the root's (0, 1, 0)
			  EXPECT_NEAR( a.GetPrimary().rootPosition.y, 1.0f, 1e-6f ); // root motion still sees it
		  } },
		{ "a bone callback that turns a bone moves its children",
		  []( Q_SkeletonAnimator &a ) {
			  // The number passed after the callback reaches it as its last argument, here the
			  // bone to turn. The callback changes the bone's matrix before the children are
			  // composed with it, and this is what carries the turn on to bone 3.
			  a.SetBoneCallback(
				  []( Q_SkeletonAnimator *self, uint32_t bone, uint32_t value ) {
					  if ( bone == value ) {
						  Q_Matrix	turn( TurnZ( 90.0f ) );
						  Q_Matrix &m = self->GetEvaluatedMatrix( bone );
						  m.Multiply( turn, m );
					  }
				  },
				  2 );
			  // The pose from initialisation was made before the callback was set. Setting the
			  // progress and updating makes the animator evaluate again at the same position.
			  a.SetProgress( 0.0f );
			  a.Update( 0 );
			  const Q_Matrix *m = a.GetBoneMatrices();
			  EXPECT_NEAR( Translation( m[3] ).x, -1.0f, 1e-5f ); // (0, 1, 0) turned to (-1, 0, 0)
			  EXPECT_NEAR( Translation( m[3] ).y, 0.0f, 1e-5f );
			  EXPECT_NEAR( Translation( m[3] ).z, 1.0f, 1e-5f );
		  } },
		{ "updates with the clock stopped twice evaluate nothing and report no motion",
		  []( Q_SkeletonAnimator &a ) {
			  a.Start( true, 0 );
			  a.Update( 500 );
			  a.Stop();
			  a.Update( 600 ); // was playing: this one still evaluates, at position 0
			  EXPECT_EQ( Translation( a.GetBoneMatrices()[0] ).y, 0.0f );
			  // A copy is needed, because the pointer gives the animator's own matrices and would
			  // show whatever a later update wrote.
			  Q_Matrix before[4];
			  std::memcpy( before, a.GetBoneMatrices(), sizeof( before ) );
			  // Set only after the update that still evaluates. From here on a single evaluated
			  // bone fails the test.
			  a.SetBoneCallback( []( Q_SkeletonAnimator *, uint32_t, uint32_t ) { FAIL() << "evaluated"; }, 0 );
			  a.Update( 700 );
			  EXPECT_EQ( a.GetPrimary().rootMotionTranslation.y, 0.0f );
			  EXPECT_EQ( a.GetPrimary().rootMotionRotation, Q_Quaternion() );
			  EXPECT_TRUE( SameBits( before, a.GetBoneMatrices(), 4 ) );
		  } },
		{ "roots only evaluates bone 0 and the parentless bones",
		  []( Q_SkeletonAnimator &a ) {
			  a.Start( true, 0 );
			  a.UpdateRootBones( 500 );
			  const Q_Matrix *m = a.GetSimulationMatrices();
			  // The matrices are read without completing the pose, so the root shows 500 ms while
			  // bone 3 is still the one from initialisation. Evaluated in full, its y would be 1 +
			  // 0.7071.
			  EXPECT_NEAR( Translation( m[0] ).y, 1.0f, 1e-6f );
			  EXPECT_EQ( Translation( m[3] ).y, 1.0f ); // left at the pose of position 0
		  } },
		{ "a turning pass accumulates the turn through the pass matrix",
		  []( Q_SkeletonAnimator &a ) {
			  a.SetAnimation( 2, 0, true, false );
			  a.Start( true, 0 );
			  Q_Quaternion total;
			  // Thirty steps of 100 ms are three passes of one second. Without the handling of the
			  // wrap, the step across the end of a pass would turn back and the total would not
			  // grow from pass to pass.
			  for ( uint32_t t = 100; t <= 3000; t += 100 ) {
				  a.Update( t );
				  total.PreMultiply( a.GetPrimary().rootMotionRotation );
			  }
			  Q_Vector axis;
			  float	   angle = 0.0f;
			  total.GetAxisAngle( axis, angle );
			  EXPECT_NEAR( angle * 57.29578f, 90.0f, 0.05f ); // three passes of 30 degrees
		  } },
		{ "a long gap gives the motion of a short wrap to the same position",
		  [this]( Q_SkeletonAnimator &a ) {
			  // One animation moves the root and the other turns it, so both parts of the root
			  // motion are covered.
			  for ( int32_t animation : { 0, 2 } ) {
				  Q_SkeletonAnimator shortGap;
				  ASSERT_TRUE( shortGap.InitWithSkeleton( &skeleton ) );
				  for ( Q_SkeletonAnimator *which : { &a, &shortGap } ) {
					  which->SetAnimation( animation, 0, true, false );
					  which->Start( true, 0 );
				  }
				  // Both animators end at position 0.5. For the walk the wrap rule gives ( 2 - 0 )
				  // + ( 1 - 0 ) = 3 in both cases, not the 2001 units of a thousand and a half
				  // passes: full passes in between are not counted.
				  a.Update( 1000500 ); // a thousand passes and a half (the long way through the pass matrix)
				  shortGap.Update( 1500 );
				  const Q_SkeletonAnimator::Channel &l = a.GetPrimary();
				  const Q_SkeletonAnimator::Channel &s = shortGap.GetPrimary();
				  EXPECT_NEAR( l.rootMotionTranslation.y, s.rootMotionTranslation.y, 1e-3f ) << animation;
				  const Q_Quaternion &p = l.rootMotionRotation;
				  const Q_Quaternion &q = s.rootMotionRotation;
				  // The dot product of two unit quaternions is 1 or -1 when they describe the same
				  // rotation, since q and -q turn alike; hence the absolute value.
				  EXPECT_NEAR( std::fabs( p.w * q.w + p.x * q.x + p.y * q.y + p.z * q.z ), 1.0f, 1e-4f ) << animation;
			  }
		  } },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		// A new animator for each case, so clock, blending, lock and callback settings do not
		// carry over into the next.
		Q_SkeletonAnimator fresh;
		ASSERT_TRUE( fresh.InitWithSkeleton( &skeleton ) );
		c.run( fresh );
	}
}

// The secondary channel is presentation: neither its changes nor its updates reach the simulation pose
// or the primary channel's fade, which stay bit for bit those of an animator that never used it.
TEST_F( SkeletonAnimatorTest, SecondaryChannelNeverReachesTheSimulation ) {
	// The second animator gets the same primary calls and no secondary ones, so it shows what the
	// simulation must look like.
	Q_SkeletonAnimator plain;
	ASSERT_TRUE( plain.InitWithSkeleton( &skeleton ) );
	for ( Q_SkeletonAnimator *a : { &animator, &plain } ) {
		a->SetBlending( true );
		a->SetBlendTime( 0.3f );
		a->Start( true, 0 );
	}
	for ( uint32_t step = 1; step <= 12; step++ ) {
		const uint32_t t = step * 100;
		// The change falls in the middle of the run, so the secondary calls come before, during
		// and after the 300 ms fade.
		if ( step == 3 ) {
			animator.SetAnimation( 1, t, true, false ); // a 300 ms fade from walk
			plain.SetAnimation( 1, t, true, false );
			animator.Start( true, t );
			plain.Start( true, t );
		}
		// Frames between the steps on one animator only.
		animator.SetSecondaryAnimation( step % 2 ? 2 : 0, t + 37, true, false );
		animator.UpdateSecondary( t + 61 );
		const Q_Matrix *drawn = animator.GetBoneMatrices();
		// Guards against a test that proves nothing: after step 3 the drawn pose must really
		// differ from the simulation pose. In the first steps the two may still agree.
		EXPECT_FALSE( SameBits( drawn, animator.GetSimulationMatrices(), 4 ) && step > 3 ) << step;
		animator.Update( t + 100 );
		plain.Update( t + 100 );
		ASSERT_TRUE( SameBits( animator.GetSimulationMatrices(), plain.GetSimulationMatrices(), 4 ) ) << step;
		// The recorded state is compared too, because a difference that does not show in the pose
		// yet would appear in later steps.
		ASSERT_EQ( HashOf( animator ), HashOf( plain ) ) << step;
	}
}

// Without animations: the bind pose with parents composed, no current animation, and every operation
// that names an animation does nothing.
TEST( SkeletonAnimatorNoAnimation, BindPoseAndNoCurrentAnimation ) {
	SetFloatingPointMode();
	SkeletonForm form = TestSkeleton();
	// Bones and bind pose stay as in the other tests; only the animations go, so the same expected
	// place for bone 3 holds.
	form.animations.clear();
	Q_Skeleton skeleton;
	ASSERT_TRUE( Load( form, skeleton ) );
	Q_SkeletonAnimator animator;
	ASSERT_TRUE( animator.InitWithSkeleton( &skeleton ) );
	EXPECT_EQ( animator.GetAnimation(), -1 );
	EXPECT_EQ( animator.GetSecondaryAnimation(), -1 );
	const Q_Matrix *m = animator.GetBoneMatrices();
	EXPECT_EQ( Translation( m[3] ).y, 1.0f );
	EXPECT_EQ( Translation( m[3] ).z, 1.0f );
	animator.SetBlending( true );
	animator.SetBlendTime( 0.3f );
	// Covers the first index, one further on, the value that stands for no animation and one far
	// too large. None of them may become current on an empty list.
	for ( int32_t index : { 0, 1, -1, 99 } ) {
		animator.SetAnimation( index, 0, false, false );
		animator.SetSecondaryAnimation( index, 0, true, false );
	}
	EXPECT_EQ( animator.GetAnimation(), -1 );
	animator.Start( true, 0 );
	animator.Update( 100 );
	animator.Stop();
	animator.Update( 200 );
	EXPECT_EQ( animator.GetPrimary().rootMotionTranslation.y, 0.0f );
	EXPECT_EQ( Translation( animator.GetBoneMatrices()[3] ).z, 1.0f );
	Q_Matrix at;
	// Index -1 is accepted and gives the bind pose: body at z = 1 with the arm on it.
	animator.ComputeBoneMatrixAt( 3, -1, 0.5f, at );
	EXPECT_EQ( Translation( at ).z, 1.0f );

	// On a skeleton with animations, indices outside the list leave the current one.
	Q_Skeleton full;
	ASSERT_TRUE( Load( TestSkeleton(), full ) );
	Q_SkeletonAnimator other;
	ASSERT_TRUE( other.InitWithSkeleton( &full ) );
	// The skeleton has animations 0 to 2, so 3 is the first index past the end.
	other.SetAnimation( 3, 0, true, false );
	other.SetAnimation( -1, 0, true, false );
	EXPECT_EQ( other.GetAnimation(), 0 );
}

// A skeleton for bone-by-bone completion: chains of three below the root, a parentless bone after parented
// ones (its locked translation reads the root) with a child, and a fade's pass bones.
SkeletonForm ChainSkeleton() {
	SkeletonForm s;
	s.bindPositions = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ), Q_Vector( 0.0f, 0.5f, 0.5f ),
						Q_Vector( 2.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 0.3f ), Q_Vector( 0.4f, 0.0f, 0.2f ) };
	s.referencePositions = s.bindPositions;
	s.bindRotations.assign( 6, Q_Quaternion() );
	s.bones = { { "root", 0, -1, {} }, { "body", 0, 0, {} }, { "arm", 0, 1, {} }, { "loose", 0, -1, {} }, { "tip", 0, 3, {} }, { "hand", 0, 2, {} } };
	// Makes one animation from its length, the distance the root travels and the angle it turns.
	// The three made from it differ in all of these, so a change between them is visible in
	// position and rotation.
	auto animation = [&]( const char *name, float seconds, float travel, float turn ) {
		SkeletalAnimationForm a;
		a.name = name;
		a.duration = seconds;
		a.tracks.resize( 6 );
		// The middle keys are at 0.4, 0.7 and 0.5 in different tracks. A position such as 0.45
		// then falls into different key intervals for different bones. Bones 1 and 4 have no keys
		// and only follow their parents.
		a.tracks[0].times = { 0.0f, 0.4f, 1.0f };
		a.tracks[0].positions = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 0.1f, travel * 0.4f, 0.0f ), Q_Vector( 0.0f, travel, 0.0f ) };
		a.tracks[0].rotations = { Q_Quaternion(), TurnZ( turn * 0.5f ), TurnZ( turn ) };
		a.tracks[2].times = { 0.0f, 0.7f, 1.0f };
		a.tracks[2].rotations = { Q_Quaternion(), TurnZ( 60.0f + turn ), TurnZ( 10.0f ) };
		a.tracks[3].times = { 0.0f, 1.0f };
		a.tracks[3].positions = { Q_Vector( 2.0f, 0.0f, 0.0f ), Q_Vector( 2.0f, travel, 1.0f ) };
		a.tracks[5].times = { 0.0f, 0.5f, 1.0f };
		a.tracks[5].positions = { Q_Vector( 0.4f, 0.0f, 0.2f ), Q_Vector( 0.6f, 0.3f, 0.1f ), Q_Vector( 0.4f, 0.0f, 0.2f ) };
		return a;
	};
	s.animations = { animation( "walk", 1.0f, 2.0f, 0.0f ), animation( "turn", 0.7f, 0.0f, 40.0f ),
					 animation( "run", 0.5f, 3.0f, -25.0f ) };
	return s;
}

// Reading one bone completes only that bone and the ones above it. Over random steps, animation changes, fades,
// setting changes and reads, every bone read has the bits of an animator that completes its whole pose at the
// first read, and so has the whole pose when both are completed.
TEST( SkeletonAnimatorBoneReads, GiveTheBitsOfAPoseCompletedWholeAtTheFirstRead ) {
	SetFloatingPointMode();
	Q_Skeleton skeleton;
	ASSERT_TRUE( Load( ChainSkeleton(), skeleton ) );
	const uint32_t bones = skeleton.GetBoneCount();
	for ( uint32_t seed = 1; seed <= 40; seed++ ) {
		SCOPED_TRACE( seed );
		// Both animators get the same calls. They differ only in the last branch below, where one
		// completes a single bone and the other its whole pose.
		Q_SkeletonAnimator lazy, whole;
		ASSERT_TRUE( lazy.InitWithSkeleton( &skeleton ) );
		ASSERT_TRUE( whole.InitWithSkeleton( &skeleton ) );
		std::mt19937 random( seed );
		// All choices come from the seeded generator, so the seed and step in a failure message
		// are enough to repeat it.
		auto		 pick = [&random]( uint32_t n ) { return static_cast<uint32_t>( random() % n ); };
		auto		 both = [&]( const std::function<void( Q_SkeletonAnimator		  &)> &op ) {
			op( lazy );
			op( whole );
		};
		// Turns one bone by 20 degrees. If a read completed the bones below before the callback
		// had run for their parent, they would miss the turn and the bits would differ.
		const Q_SkeletonAnimator::BoneCallback turnArm = []( Q_SkeletonAnimator *self, uint32_t bone, uint32_t value ) {
			if ( bone == value ) {
				Q_Matrix &m = self->GetEvaluatedMatrix( bone );
				m.Multiply( Q_Matrix( TurnZ( 20.0f ) ), m );
			}
		};
		both( []( Q_SkeletonAnimator &a ) {
			a.SetBlendTime( 0.3f );
			a.SetBlending( true );
			a.Start( true, 0 );
		} );
		uint32_t time = 0;
		for ( uint32_t step = 0; step < 300; step++ ) {
			// Both numbers are drawn in every step, whether the branch needs them or not. Updates
			// of the roots alone take 3 of the 12 choices, so poses are often left incomplete for
			// later reads.
			const uint32_t op = pick( 12 );
			const uint32_t value = pick( 7 );
			if ( op <= 2 ) {
				// Between 40 and 220 ms, so with lengths of 0.5 to 1 s the animations often wrap
				// and steps seldom land on a key.
				time += 40 + 30 * value;
				both( [time]( Q_SkeletonAnimator &a ) { a.UpdateRootBones( time ); } );
			} else if ( op == 3 ) {
				time += 100;
				both( [time]( Q_SkeletonAnimator &a ) { a.Update( time ); } );
			} else if ( op == 4 ) {
				// One number sets several choices: even values restart, values below 4 evaluate
				// roots only, and 5 starts without looping, so the clock can also run to its end.
				const bool restart = value % 2 == 0, rootsOnly = value < 4;
				both( [&]( Q_SkeletonAnimator &a ) {
					a.SetAnimation( static_cast<int32_t>( value % 3 ), time, restart, rootsOnly );
					a.Start( value != 5, time );
				} );
			} else if ( op == 5 ) {
				// Backward playback and a standstill are included, since wrapping and finishing
				// also happen at the start of an animation.
				const float speeds[] = { 1.0f, -1.0f, 0.5f, -2.0f, 1.5f, 0.0f, 1.0f };
				both( [&]( Q_SkeletonAnimator &a ) { a.SetSpeed( speeds[value] ); } );
			} else if ( op == 6 ) {
				both( [&]( Q_SkeletonAnimator &a ) { a.SetBlending( value != 0 ); } );
			} else if ( op == 7 ) {
				both( [&]( Q_SkeletonAnimator &a ) { a.SetLockRootTranslation( value % 2 != 0 ); } );
			} else if ( op == 8 ) {
				both( [&]( Q_SkeletonAnimator &a ) {
					a.Stop();
					a.Start( true, time );
				} );
			} else if ( op == 9 ) {
				both( [&]( Q_SkeletonAnimator &a ) { a.SetBoneCallback( value < 2 ? turnArm : nullptr, 2 ); } );
			} else if ( op == 10 ) {
				// Completing both is the check on the bones that were not read before: whatever
				// order the reads came in, the whole pose must come out the same.
				both( []( Q_SkeletonAnimator &a ) { a.CompletePrimaryPose(); } );
				ASSERT_TRUE( SameBits( lazy.GetSimulationMatrices(), whole.GetSimulationMatrices(), bones ) ) << step;
			} else {
				const uint32_t bone = value; // 6: out of range, completes nothing but counts as a read
				// The simulation pose of one animator may now be complete while the other's is
				// not, so only the bone that was read can be compared.
				lazy.CompletePrimaryBone( bone );
				whole.CompletePrimaryPose();
				if ( bone < bones ) {
					ASSERT_TRUE( SameBits( &lazy.GetSimulationMatrices()[bone], &whole.GetSimulationMatrices()[bone], 1 ) )
						<< "bone " << bone << " at step " << step;
				}
			}
			// Checked after each step, also while one pose is incomplete: how much of a pose has
			// been completed must not show in the recorded state.
			ASSERT_EQ( HashOf( lazy ), HashOf( whole ) ) << step;
		}
	}
}

} // namespace

namespace {

// Bones: 0 root, 1 child of 0. Root tracks: 0 still (three equal keys, identity turn), 1 still with a -0 part and
// w = -1 keys, 2 still but turned (its slerp depends on the position), 3 walking, 4 a single turned key,
// 5 no root keys; bone 1 turns in all of them.
SkeletonForm StillRootSkeleton() {
	SkeletonForm s;
	s.bindPositions = { Q_Vector( 0.0f, 0.0f, 1.0f ), Q_Vector( 0.0f, 0.5f, 0.5f ) };
	s.referencePositions = s.bindPositions;
	s.bindRotations.assign( 2, Q_Quaternion() );
	s.bones = { { "root", 0, -1, {} }, { "arm", 0, 0, {} } };
	// Only the root's keys vary between the animations. Bone 1 turns from 0 to 50 degrees in each,
	// so the pose keeps changing even where the root is still.
	auto animation = [&]( const char *name, std::vector<float> times, std::vector<Q_Vector> positions,
						  std::vector<Q_Quaternion> rotations ) {
		SkeletalAnimationForm a;
		a.name = name;
		a.duration = 0.8f;
		a.tracks.resize( 2 );
		a.tracks[0].times = times;
		a.tracks[0].positions = positions;
		a.tracks[0].rotations = rotations;
		a.tracks[1].times = { 0.0f, 1.0f };
		a.tracks[1].rotations = { Q_Quaternion(), TurnZ( 50.0f ) };
		return a;
	};
	const Q_Vector	   p( 0.25f, -1.5f, 6.0f );
	// Adding 0 to -0 gives 0, so blending two equal keys can lose the sign. Reusing the root must
	// give the bits that evaluating it gives, not just an equal number.
	const Q_Vector	   negativeZero( -0.0f, 2.0f, 3.0f );
	// The same rotation as the identity but with other bits, so a test for a still root that
	// looked at the meaning alone could give a different matrix.
	const Q_Quaternion flipped( -1.0f, 0.0f, -0.0f, 0.0f );
	// Three, two, one and no root keys are all present, as are still and moving roots. Random
	// changes between them check that a kept root is not carried over into an animation that needs
	// another.
	s.animations = { animation( "still", { 0.0f, 0.3f, 1.0f }, { p, p, p }, { Q_Quaternion(), Q_Quaternion(), Q_Quaternion() } ),
					 animation( "flipped", { 0.0f, 1.0f }, { negativeZero, negativeZero }, { flipped, flipped } ),
					 animation( "turned", { 0.0f, 1.0f }, { p, p }, { TurnZ( 35.0f ), TurnZ( 35.0f ) } ),
					 animation( "walk", { 0.0f, 1.0f }, { p, Q_Vector( 0.25f, 1.5f, 6.0f ) }, {} ),
					 animation( "single", { 0.0f }, { p }, { TurnZ( 70.0f ) } ), animation( "bare", {}, {}, {} ) };
	return s;
}

} // namespace

// An animator that reuses the root of a still root track gives the bits of one that evaluates it every time,
// over random steps, animation changes, fades, speeds, progress and setting changes.
TEST( SkeletonAnimatorRootReuse, GivesTheBitsOfEvaluatingTheRootEveryTime ) {
	SetFloatingPointMode();
	Q_Skeleton skeleton;
	ASSERT_TRUE( Load( StillRootSkeleton(), skeleton ) );
	const uint32_t bones = skeleton.GetBoneCount();
	const int32_t  animations = static_cast<int32_t>( skeleton.GetAnimationCount() );
	for ( uint32_t seed = 1; seed <= 40; seed++ ) {
		SCOPED_TRACE( seed );
		Q_SkeletonAnimator reusing, evaluating;
		ASSERT_TRUE( reusing.InitWithSkeleton( &skeleton ) );
		ASSERT_TRUE( evaluating.InitWithSkeleton( &skeleton ) );
		// With reuse off this animator evaluates the root each time and serves as the reference.
		evaluating.SetRootReuse( false );
		std::mt19937 random( seed );
		auto		 pick = [&random]( uint32_t n ) { return static_cast<uint32_t>( random() % n ); };
		auto		 both = [&]( const std::function<void( Q_SkeletonAnimator		  &)> &op ) {
			op( reusing );
			op( evaluating );
		};
		both( []( Q_SkeletonAnimator &a ) {
			a.SetBlendTime( 0.25f );
			a.Start( true, 0 );
		} );
		uint32_t time = 0;
		for ( uint32_t step = 0; step < 300; step++ ) {
			const uint32_t op = pick( 10 );
			const uint32_t value = pick( 7 );
			if ( op <= 2 ) {
				// Between 30 and 252 ms; with a length of 0.8 s this gives both small steps and
				// wraps.
				time += 30 + 37 * value;
				both( [time]( Q_SkeletonAnimator &a ) { a.UpdateRootBones( time ); } );
			} else if ( op == 3 ) {
				time += 100;
				both( [time]( Q_SkeletonAnimator &a ) { a.Update( time ); } );
			} else if ( op == 4 ) {
				// Drawn separately, because the animation must not be tied to the restart and
				// roots-only choices taken from the other number.
				const int32_t animation = static_cast<int32_t>( pick( static_cast<uint32_t>( animations ) ) );
				both( [&]( Q_SkeletonAnimator &a ) {
					a.SetAnimation( animation, time, value % 2 == 0, value < 4 );
					a.Start( value != 5, time );
				} );
			} else if ( op == 5 ) {
				// A kept root must also hold when time runs backwards, stands still or moves three
				// times as fast.
				const float speeds[] = { 1.0f, -1.0f, 0.5f, -2.0f, 1.5f, 0.0f, 3.0f };
				both( [&]( Q_SkeletonAnimator &a ) { a.SetSpeed( speeds[value] ); } );
			} else if ( op == 6 ) {
				both( [&]( Q_SkeletonAnimator &a ) { a.SetBlending( value < 4 ); } );
			} else if ( op == 7 ) {
				both( [&]( Q_SkeletonAnimator &a ) { a.SetLockRootTranslation( value % 2 != 0 ); } );
			} else if ( op == 8 ) {
				// Gives 0 to 1 in sixths with both ends included, where key searches meet their
				// first and last key.
				const float progress = static_cast<float>( value ) / 6.0f;
				both( [&]( Q_SkeletonAnimator &a ) { a.SetProgress( progress ); } );
			} else {
				both( [&]( Q_SkeletonAnimator &a ) {
					a.Stop();
					a.Start( value != 0, time );
				} );
			}
			// Completed in each step so that whole poses can be compared: a wrong root would
			// spread to bone 1 through its parent.
			both( []( Q_SkeletonAnimator &a ) { a.CompletePrimaryPose(); } );
			ASSERT_TRUE( SameBits( reusing.GetSimulationMatrices(), evaluating.GetSimulationMatrices(), bones ) ) << step;
			// The drawn matrices are compared as well as the simulation's, so reuse is checked on
			// both sets.
			ASSERT_TRUE( SameBits( reusing.GetBoneMatrices(), evaluating.GetBoneMatrices(), bones ) ) << step;
			ASSERT_EQ( HashOf( reusing ), HashOf( evaluating ) ) << step;
		}
	}
}
