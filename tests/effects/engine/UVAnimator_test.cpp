#include <gtest/gtest.h>

#include "effects/engine/Q_UVAnimator.h"

namespace {

Q_UVAnimation Frames( uint32_t count, uint32_t time, uint32_t mode, uint32_t columns = 4 ) {
	Q_UVAnimation a;
	a.frameCount = count;
	a.frameTime = time;
	a.playbackMode = mode;
	a.columns = columns;
	a.cellWidth = 0.25f;
	a.cellHeight = 0.5f;
	return a;
}

} // namespace

// The frame sequence by playback mode: 4 frames of 100 ms, started at 0 and updated once at the given time.
TEST( UVAnimator, PlaybackModes ) {
	struct Case {
		uint32_t mode;
		uint32_t time;
		uint32_t frame;
		int32_t	 position;
		bool	 backward;
		bool	 finished;
	};
	const Case cases[] = {
		{ Q_UVAnimation::PLAY_LOOP, 950, 1, 150, false, false },		 // 950 mod 400
		{ Q_UVAnimation::PLAY_PING_PONG, 450, 2, 250, true, false },	 // 400 - 50 - 100
		{ Q_UVAnimation::PLAY_ONCE, 250, 2, 250, false, false },		 //
		{ Q_UVAnimation::PLAY_ONCE, 5000, 3, 400, false, true },		 // stops on the last frame
		{ Q_UVAnimation::PLAY_ONCE_BACKWARD, 50, 0, 50, true, false },	 // starts at frame 0 + one frame time
		{ Q_UVAnimation::PLAY_LOOP_BACKWARD, 150, 3, 350, true, false }, // 100 - 150 + 400
	};
	for ( const Case &c : cases ) {
		const Q_UVAnimation a = Frames( 4, 100, c.mode );
		Q_UVAnimator		p;
		ASSERT_TRUE( p.SetAnimationRecord( &a ) );
		p.Start( 1000 );
		p.Update( 1000 + c.time );
		EXPECT_EQ( p.GetCurrentFrame(), c.frame ) << c.mode << " " << c.time;
		EXPECT_EQ( p.GetPosition(), c.position ) << c.mode << " " << c.time;
		EXPECT_EQ( p.IsBackward(), c.backward ) << c.mode;
		EXPECT_EQ( p.IsFinished(), c.finished ) << c.mode << " " << c.time;
	}
}

// A once-forward animation rests on its last frame; it finishes once the position reaches count x time;
// ping-pong comes back forward at frame 0; time runs across the u32 wrap.
TEST( UVAnimator, OnceRestsAndPingPongTurnsBack ) {
	const Q_UVAnimation once = Frames( 3, 100, Q_UVAnimation::PLAY_ONCE );
	Q_UVAnimator		p;
	p.SetAnimationRecord( &once );
	p.Start( 0xFFFFFFF0u );
	p.Update( 0xFFFFFFF0u + 210 );
	EXPECT_EQ( p.GetCurrentFrame(), 2u );
	EXPECT_FALSE( p.IsFinished() );
	p.Update( 0xFFFFFFF0u + 300 );
	EXPECT_TRUE( p.IsFinished() );
	p.Update( 0xFFFFFFF0u + 900 );
	EXPECT_EQ( p.GetCurrentFrame(), 2u );

	const Q_UVAnimation pong = Frames( 4, 100, Q_UVAnimation::PLAY_PING_PONG );
	p.SetAnimationRecord( &pong );
	p.Start( 0 );
	p.Update( 450 ); // backward at 250
	p.Update( 750 ); // 250 - 300 = -50: forward at 150
	EXPECT_FALSE( p.IsBackward() );
	EXPECT_EQ( p.GetPosition(), 150 );
	EXPECT_EQ( p.GetCurrentFrame(), 1u );
}

// Nothing moves without playing, with fewer than two frames, with a frame time of 0 or at the same time.
TEST( UVAnimator, StillCases ) {
	const Q_UVAnimation one = Frames( 1, 100, Q_UVAnimation::PLAY_LOOP );
	const Q_UVAnimation instant = Frames( 4, 0, Q_UVAnimation::PLAY_LOOP );
	const Q_UVAnimation loop = Frames( 4, 100, Q_UVAnimation::PLAY_LOOP );
	for ( const Q_UVAnimation *a : { &one, &instant } ) {
		Q_UVAnimator p;
		p.SetAnimationRecord( a );
		p.Start( 0 );
		p.Update( 500 );
		EXPECT_EQ( p.GetCurrentFrame(), 0u );
		EXPECT_EQ( p.GetPosition(), 0 );
	}
	Q_UVAnimator p;
	p.SetAnimationRecord( &loop );
	p.Update( 500 );
	EXPECT_EQ( p.GetCurrentFrame(), 0u );
	Q_UVAnimator unbound;
	EXPECT_FALSE( unbound.SetAnimationRecord( nullptr ) );
	EXPECT_FALSE( unbound.SetAnimation( nullptr ) );
	unbound.Start( 0 );
	unbound.Update( 100 );
	unbound.SetFrame( 3 );
	EXPECT_EQ( unbound.GetTexture(), nullptr );
	EXPECT_FALSE( unbound.IsAlphaBlended() );
	EXPECT_FALSE( unbound.IsFinished() );
}

// Counts and times at the top of their range play without overflow: the position stays within 32 bits.
TEST( UVAnimator, HugeCountsAndTimes ) {
	for ( uint32_t mode = 0; mode <= 5; mode++ ) {
		Q_UVAnimation a = Frames( 0xFFFFFFFFu, 0xFFFFFFFBu, mode );
		a.startFrameMode = Q_UVAnimation::START_LAST;
		Q_UVAnimator p;
		p.SetAnimationRecord( &a );
		p.Start( 0 );
		p.Update( 0x7FFFFFFFu );
		p.Update( 0xFFFFFFFFu );
		EXPECT_LE( p.GetCurrentFrame(), 0xFFFFFFFEu ) << mode;
		EXPECT_GE( p.GetPosition(), 0 ) << mode;
		p.RewindToStartFrame();
		p.IsFinished();
	}
}

// Frame geometry: columns and rows with the texel gap, the two triangles of a pair, the single triangle.
TEST( UVAnimator, FrameCoordinates ) {
	Q_UVAnimation a = Frames( 8, 100, Q_UVAnimation::PLAY_LOOP );
	a.originU = 0.5f;
	a.originV = 0.25f;
	a.texelGap = 1;
	a.texelWidth = 1.0f / 64.0f;
	a.texelHeight = 1.0f / 32.0f;
	Q_UVPair c[4];
	a.GetFrameTexCoords( 6, c, 0, 0 ); // column 2, row 1
	const float u = 0.5f + 2.0f * ( 0.25f + 1.0f / 64.0f );
	const float v = 0.25f + 1.0f * ( 0.5f + 1.0f / 32.0f );
	EXPECT_FLOAT_EQ( c[0].u, u );
	EXPECT_FLOAT_EQ( c[0].v, v + 0.5f ); // bottom-left
	EXPECT_FLOAT_EQ( c[3].u, u + 0.25f );
	EXPECT_FLOAT_EQ( c[3].v, v ); // top-right

	a.texelGap = 0;
	a.originU = a.originV = 0.0f;
	a.shape = Q_UVAnimation::SHAPE_TRIANGLE_PAIRS;
	a.GetFrameTexCoords( 5, c, 0, 0 ); // second triangle of cell 1, row 0
	EXPECT_FLOAT_EQ( c[0].u, 0.5f );
	EXPECT_FLOAT_EQ( c[0].v, 0.0f );
	EXPECT_FLOAT_EQ( c[1].u, 0.25f );
	EXPECT_FLOAT_EQ( c[2].v, 0.5f );
	a.GetFrameTexCoords( 9, c, 0, 0 ); // first triangle of cell 1, row 1
	EXPECT_FLOAT_EQ( c[0].u, 0.25f );
	EXPECT_FLOAT_EQ( c[0].v, 1.0f );
	EXPECT_FLOAT_EQ( c[2].v, 0.5f );

	a.shape = Q_UVAnimation::SHAPE_TRIANGLE;
	a.GetFrameTexCoords( 1, c, 0, 0 );
	EXPECT_FLOAT_EQ( c[0].u, 0.25f );
	EXPECT_FLOAT_EQ( c[1].u, 0.5f );
	EXPECT_FLOAT_EQ( c[2].u, 0.375f );
	EXPECT_FLOAT_EQ( c[2].v, 0.0f );
	EXPECT_EQ( a.GetVertexCount(), 3u );

	a.columns = 0; // read as one column
	a.shape = Q_UVAnimation::SHAPE_QUAD;
	a.GetFrameTexCoords( 2, c, 0, 0 );
	EXPECT_FLOAT_EQ( c[2].v, 1.0f );
}

// Corner slots of every rotation and mirror; address modes 1 to 3 put whole-texture coordinates in them.
TEST( UVAnimator, CornerOrder ) {
	struct Case {
		int32_t	 rotation, mirror;
		uint32_t bl, br, tl, tr;
	};
	const Case cases[] = {
		{ 0, 0, 0, 1, 2, 3 },
		{ 1, 0, 2, 0, 3, 1 },
		{ 2, 0, 3, 2, 1, 0 },
		{ 3, 0, 1, 3, 0, 2 },
		{ 1, 1, 0, 2, 1, 3 },
		{ 0, 2, 2, 3, 0, 1 },
		{ 0, 3, 3, 2, 1, 0 },
		{ 5, 4, 2, 0, 3, 1 },
	};
	Q_UVAnimation a;
	for ( const Case &c : cases ) {
		uint32_t s[4];
		a.GetCornerOrder( c.rotation, c.mirror, s, nullptr );
		EXPECT_EQ( s[0], c.bl ) << c.rotation << c.mirror;
		EXPECT_EQ( s[1], c.br ) << c.rotation << c.mirror;
		EXPECT_EQ( s[2], c.tl ) << c.rotation << c.mirror;
		EXPECT_EQ( s[3], c.tr ) << c.rotation << c.mirror;
	}
	a.addressMode = 3;
	Q_UVPair coords[4];
	a.GetFrameTexCoords( 0, coords, 1, 0 ); // BL in slot 2, BR 0, TL 3, TR 1
	EXPECT_FLOAT_EQ( coords[2].v, 2.0f );
	EXPECT_FLOAT_EQ( coords[0].u, 2.0f );
	EXPECT_FLOAT_EQ( coords[0].v, 2.0f );
	EXPECT_FLOAT_EQ( coords[3].u, 0.0f );
	EXPECT_FLOAT_EQ( coords[1].u, 2.0f );
	EXPECT_FLOAT_EQ( coords[1].v, 0.0f );
}

// A window at speed (0.5, 0) moves 0.05 per 100 ms and wraps after 1.0; in address mode 1 u wraps at 2 and
// the whole-texture coordinates shift with it; a negative offset past its limit comes back above 0.
TEST( UVAnimator, Scrolling ) {
	Q_UVAnimation a;
	a.playbackMode = Q_UVAnimation::PLAY_SCROLL;
	a.scrollU = 0.5f;
	a.cellWidth = 0.5f;
	Q_UVAnimator p;
	p.SetAnimationRecord( &a );
	p.Start( 0 );
	p.Update( 100 );
	EXPECT_NEAR( p.GetScrollOffsetU(), 0.05f, 1e-6f );
	EXPECT_NEAR( p.GetTexCoords()[0].u, 0.05f, 1e-6f );
	EXPECT_NEAR( p.GetTexCoords()[1].u, 0.55f, 1e-6f );
	p.Update( 1900 );
	EXPECT_NEAR( p.GetScrollOffsetU(), 0.95f, 1e-5f );
	p.Update( 2100 ); // 1.05 wraps
	EXPECT_NEAR( p.GetScrollOffsetU(), 0.05f, 1e-5f );

	a.addressMode = 1;
	a.scrollU = -1.0f;
	Q_UVAnimator q;
	q.SetAnimationRecord( &a );
	q.Start( 0 );
	q.Update( 2500 ); // -2.5, below -2: +4
	EXPECT_NEAR( q.GetScrollOffsetU(), 1.5f, 1e-5f );
	EXPECT_NEAR( q.GetTexCoords()[0].u, 1.5f, 1e-5f ); // BL (0, 1) shifted
	EXPECT_NEAR( q.GetTexCoords()[1].u, 3.5f, 1e-5f ); // BR (2, 1) shifted
	EXPECT_NEAR( q.GetTexCoords()[1].v, 1.0f, 1e-5f );

	a.scrollU = 1e38f;
	Q_UVAnimator far;
	far.SetAnimationRecord( &a );
	far.Start( 0 );
	far.Update( 100000 ); // infinite: starts again at 0
	EXPECT_EQ( far.GetScrollOffsetU(), 0.0f );
}

// Bound choices: the random frame time stays below its range, the random start frame within the frames,
// random corners within 0..3, the given frame and the last frame; the same seed rolls the same choices.
TEST( UVAnimator, BindingRolls ) {
	Q_UVAnimation a = Frames( 6, 100, Q_UVAnimation::PLAY_LOOP );
	a.frameTimeRange = 50;
	a.startFrameMode = Q_UVAnimation::START_RANDOM;
	a.cornerRandomisation = 3;
	Q_UVAnimator::SeedRandom( 12345 );
	std::vector<uint32_t> first;
	for ( int i = 0; i < 50; i++ ) {
		Q_UVAnimator p;
		p.SetAnimationRecord( &a );
		EXPECT_GE( p.GetFrameTime(), 100u );
		EXPECT_LT( p.GetFrameTime(), 150u );
		EXPECT_LT( p.GetCurrentFrame(), 6u );
		EXPECT_EQ( p.GetPosition(), static_cast<int32_t>( p.GetCurrentFrame() * p.GetFrameTime() ) );
		EXPECT_GE( p.GetCornerRotation(), 0 );
		EXPECT_LE( p.GetCornerRotation(), 3 );
		EXPECT_LE( p.GetMirror(), 3 );
		first.push_back( p.GetFrameTime() * 100 + p.GetCurrentFrame() * 10 + static_cast<uint32_t>( p.GetMirror() ) );
	}
	Q_UVAnimator::SeedRandom( 12345 );
	for ( int i = 0; i < 50; i++ ) {
		Q_UVAnimator p;
		p.SetAnimationRecord( &a );
		EXPECT_EQ( p.GetFrameTime() * 100 + p.GetCurrentFrame() * 10 + static_cast<uint32_t>( p.GetMirror() ), first[i] );
	}

	a.frameTimeRange = 0;
	a.startFrameMode = Q_UVAnimation::START_LAST;
	Q_UVAnimator p;
	p.SetAnimationRecord( &a );
	EXPECT_EQ( p.GetCurrentFrame(), 5u );
	EXPECT_EQ( p.GetPosition(), 500 );
	p.SetFrame( 9 ); // clamped
	EXPECT_EQ( p.GetCurrentFrame(), 5u );
	a.startFrameMode = Q_UVAnimation::START_GIVEN;
	p.SetFrame( 2 );
	p.RewindToStartFrame();
	EXPECT_EQ( p.GetCurrentFrame(), 2u );
	EXPECT_EQ( p.GetPosition(), 200 );
	p.SetCell( 4 );
	EXPECT_EQ( p.GetCurrentFrame(), 4u );
	p.RewindToStartFrame(); // the given frame stays 2
	EXPECT_EQ( p.GetCurrentFrame(), 2u );
}

// The texture player: frame 0 first, backward modes from one frame time, the frame's texture, and whether an
// update changed the frame.
TEST( TextureAnimator, FramesAndChanges ) {
	Q_TextureAnimator p;
	EXPECT_FALSE( p.SetAnimation( nullptr ) );
	EXPECT_EQ( p.GetTexture(), nullptr );

	Q_TextureAnimation a;
	a.SetFrameCount( 3 );
	a.frameTime = 100;
	a.playbackMode = Q_UVAnimation::PLAY_LOOP;
	Q_ListNode<Q_TextureAnimation *> node = { nullptr, nullptr, &a };
	ASSERT_TRUE( p.SetAnimation( &node ) );
	p.Start( 0 );
	EXPECT_FALSE( p.Update( 50 ) );
	EXPECT_TRUE( p.Update( 120 ) );
	EXPECT_EQ( p.GetCurrentFrame(), 1u );
	EXPECT_TRUE( p.Update( 320 ) ); // 320 mod 300
	EXPECT_EQ( p.GetCurrentFrame(), 0u );
	EXPECT_EQ( p.GetTexture(), nullptr ); // frames without textures

	a.playbackMode = Q_UVAnimation::PLAY_LOOP_BACKWARD;
	ASSERT_TRUE( p.SetAnimation( &node ) );
	EXPECT_TRUE( p.IsBackward() );
	EXPECT_EQ( p.GetPosition(), 100 );
	p.Start( 0 );
	EXPECT_TRUE( p.Update( 150 ) ); // -50 + 300
	EXPECT_EQ( p.GetCurrentFrame(), 2u );
}
