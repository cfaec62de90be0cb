#include <gtest/gtest.h>

#include "effects/engine/Q_TextureAnimation.h"
#include "effects/engine/Q_UVAnimation.h"
#include "tests/effects/engine/AnimationFixture.h"
#include "tools/UVAnimationWriter.h"

namespace {

UVAnimationRecord Grid() {
	UVAnimationRecord r;
	r.frameCount = 8;
	r.columns = 4;
	r.frameTime = 50;
	r.frameTimeRange = 7;
	r.originU = 0.125f;
	r.originV = 0.25f;
	r.cellWidth = 0.25f;
	r.cellHeight = 0.5f;
	r.scrollU = 0.5f;
	r.scrollV = -0.25f;
	r.scrollRangeU = 0.1f;
	r.scrollRangeV = 0.2f;
	r.startFrameMode = 3;
	r.cornerRotation = 2;
	r.playbackMode = 4;
	r.mirror = 1;
	r.addressMode = 2;
	r.cornerRandomisation = 3;
	r.shape = 1;
	r.alphaBlended = 0;
	r.texelGap = 1;
	return r;
}

} // namespace

// Each version reads its record length; 1.0 is always blended, only 3.0 keeps the texel gap; versions from
// 1.0 up without a record keep the defaults and stop after the header; below 1.0, another tag or a short
// record fail.
TEST( UVAnimationFile, VersionsAndRecordLengths ) {
	struct Case {
		float	 version;
		bool	 ok;
		uint64_t position;
		bool	 data;
		uint8_t	 alpha;
		uint8_t	 gap;
	};
	const Case cases[] = {
		{ 1.0f, true, 12 + 80, true, 1, 0 },
		{ 2.0f, true, 12 + 84, true, 0, 0 },
		{ 3.0f, true, 12 + 84, true, 0, 1 },
		{ 1.5f, true, 12, false, 1, 0 },
		{ 4.0f, true, 12, false, 1, 0 },
		{ 0.5f, false, 0, false, 1, 0 },
	};
	for ( const Case &c : cases ) {
		std::vector<uint8_t> bytes = UVAnimationBytes( c.version, Grid() );
		bytes.push_back( 0xAB ); // a following byte the reader must not take
		MemoryFile	  in( bytes );
		Q_UVAnimation r;
		EXPECT_EQ( Q_UVAnimation::Read( in.file, r ), c.ok ) << c.version;
		if ( !c.ok ) {
			continue;
		}
		EXPECT_EQ( in.Position(), c.position ) << c.version;
		EXPECT_EQ( r.alphaBlended, c.alpha ) << c.version;
		EXPECT_EQ( r.texelGap, c.gap ) << c.version;
		EXPECT_EQ( r.index, -1 );
		if ( c.data ) {
			EXPECT_EQ( r.frameCount, 8u );
			EXPECT_EQ( r.columns, 4u );
			EXPECT_EQ( r.frameTime, 50u );
			EXPECT_EQ( r.frameTimeRange, 7u );
			EXPECT_FLOAT_EQ( r.originV, 0.25f );
			EXPECT_FLOAT_EQ( r.scrollRangeV, 0.2f );
			EXPECT_EQ( r.startFrameMode, 3u );
			EXPECT_EQ( r.cornerRotation, 2u );
			EXPECT_EQ( r.playbackMode, 4u );
			EXPECT_EQ( r.mirror, 1u );
			EXPECT_EQ( r.addressMode, 2u );
			EXPECT_EQ( r.cornerRandomisation, 3u );
			EXPECT_EQ( r.shape, 1u );
			EXPECT_EQ( r.texture, nullptr ); // no texture table
		} else {
			EXPECT_TRUE( r == Q_UVAnimation() );
		}
	}

	std::vector<uint8_t> other = UVAnimationBytes( 2.0f, Grid() );
	other[4] = 'X';
	MemoryFile	  wrongTag( other );
	Q_UVAnimation r;
	EXPECT_FALSE( Q_UVAnimation::Read( wrongTag.file, r ) );
	for ( float version : { 1.0f, 3.0f } ) {
		std::vector<uint8_t> shortRecord = UVAnimationBytes( version, Grid() );
		shortRecord.pop_back();
		MemoryFile cut( shortRecord );
		EXPECT_FALSE( Q_UVAnimation::Read( cut.file, r ) ) << version;
	}
}

// Equality ignores the index and the texel sizes, and sees every other field.
TEST( UVAnimationFile, EqualityAndReset ) {
	Q_UVAnimation a, b;
	a.index = 7;
	a.texelWidth = 0.5f;
	EXPECT_TRUE( a == b );
	b.texelGap = 1;
	EXPECT_FALSE( a == b );
	Q_UVAnimation::Reset( b );
	b.scrollRangeU = 0.1f;
	EXPECT_TRUE( a != b );
	Q_UVAnimation::Reset( b );
	EXPECT_EQ( b.frameCount, 1u );
	EXPECT_EQ( b.alphaBlended, 1 );
	EXPECT_FLOAT_EQ( b.cellWidth, 1.0f );
}

class AnimationCache : public AnimationArchives {};

// The texture is taken with one reference and gives the texel sizes; an unknown index loads without one.
TEST_F( AnimationCache, TextureAndTexelSizes ) {
	UVAnimationRecord wide;
	wide.texture = TEXTURE_WIDE;
	UVAnimationRecord missing;
	missing.texture = 2; // an unused entry
	SetUVAnimations( { UVAnimationBytes( 2.0f, wide ), UVAnimationBytes( 2.0f, missing ) } );
	HQUVANIMATION a = Q_UVAnimation::Acquire( 0 );
	ASSERT_NE( a, nullptr );
	EXPECT_NE( Q_UVAnimation::Get( a )->texture, nullptr );
	EXPECT_FLOAT_EQ( Q_UVAnimation::Get( a )->texelWidth, 1.0f / 256.0f );
	EXPECT_FLOAT_EQ( Q_UVAnimation::Get( a )->texelHeight, 1.0f / 128.0f );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( TEXTURE_WIDE ), 1u );
	HQUVANIMATION b = Q_UVAnimation::Acquire( 1 );
	ASSERT_NE( b, nullptr );
	EXPECT_EQ( Q_UVAnimation::Get( b )->texture, nullptr );
	EXPECT_EQ( Q_UVAnimation::Get( b )->texelWidth, 0.0f );
	Q_UVAnimation::Release( a );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( TEXTURE_WIDE ), 0u );
	Q_UVAnimation::Release( b );
}

// Two acquisitions share one record; the last release unloads it and gives the record back. Past the table,
// a failed load (the entry is retried later) and a full pool give null; a blank leaves the table alone.
TEST_F( AnimationCache, ReferenceCountsAndFailures ) {
	UVAnimationRecord r;
	r.texture = TEXTURE_SMALL;
	std::vector<uint8_t> broken = UVAnimationBytes( 2.0f, r );
	broken.resize( 40 );
	SetUVAnimations( { UVAnimationBytes( 1.0f, r ), broken, UVAnimationBytes( 3.0f, r ), UVAnimationBytes( 2.0f, r ),
					   UVAnimationBytes( 2.0f, r ), UVAnimationBytes( 2.0f, r ) } );
	EXPECT_EQ( Q_UVAnimation::GetFreeCount(), 4u );

	HQUVANIMATION first = Q_UVAnimation::Acquire( 0 );
	HQUVANIMATION again = Q_UVAnimation::Acquire( 0 );
	ASSERT_NE( first, nullptr );
	EXPECT_EQ( first, again );
	EXPECT_EQ( Q_UVAnimation::GetReferenceCount( 0 ), 2u );
	EXPECT_EQ( Q_UVAnimation::GetIndex( first ), 0 );
	Q_UVAnimation::Release( first );
	EXPECT_EQ( Q_UVAnimation::GetReferenceCount( 0 ), 1u );
	EXPECT_EQ( Q_UVAnimation::GetUsedCount(), 1u );
	Q_UVAnimation::Release( again );
	EXPECT_EQ( Q_UVAnimation::GetReferenceCount( 0 ), 0u );
	EXPECT_EQ( Q_UVAnimation::GetFreeCount(), 4u );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( TEXTURE_SMALL ), 0u );
	Q_UVAnimation::Release( again ); // already released: nothing
	EXPECT_EQ( Q_UVAnimation::GetFreeCount(), 4u );

	EXPECT_EQ( Q_UVAnimation::Acquire( 6 ), nullptr );
	EXPECT_EQ( Q_UVAnimation::Acquire( 1 ), nullptr );
	EXPECT_EQ( Q_UVAnimation::GetReferenceCount( 1 ), 0u );
	EXPECT_EQ( Q_UVAnimation::GetFreeCount(), 4u );

	HQUVANIMATION blank = Q_UVAnimation::AcquireBlank();
	ASSERT_NE( blank, nullptr );
	EXPECT_EQ( Q_UVAnimation::GetIndex( blank ), -1 );
	HQUVANIMATION held[3] = { Q_UVAnimation::Acquire( 2 ), Q_UVAnimation::Acquire( 3 ), Q_UVAnimation::Acquire( 4 ) };
	for ( HQUVANIMATION h : held ) {
		EXPECT_NE( h, nullptr );
	}
	EXPECT_EQ( Q_UVAnimation::Acquire( 5 ), nullptr ); // four records in use
	EXPECT_EQ( Q_UVAnimation::AcquireBlank(), nullptr );
	Q_UVAnimation::Release( blank );
	EXPECT_EQ( Q_UVAnimation::GetFreeCount(), 1u );
	EXPECT_EQ( Q_UVAnimation::GetReferenceCount( 2 ), 1u );
	HQUVANIMATION last = Q_UVAnimation::Acquire( 5 );
	EXPECT_NE( last, nullptr );
	EXPECT_EQ( Q_UVAnimation::GetIndex( last ), 5 );

	// without a source nothing loads; killing the pool empties the table
	EffectSystem::Kill();
	EXPECT_EQ( Q_UVAnimation::GetReferenceCount( 2 ), 0u );
	EffectSystem::Init( 4, 2 );
	Q_UVAnimation::FreeTable();
	EXPECT_EQ( Q_UVAnimation::Acquire( 0 ), nullptr );
}

// Frames take one reference each on their textures and Clear gives them back; a zero-frame animation loads
// with empty arrays; a count the bytes cannot hold fails before any frame is made.
TEST_F( AnimationCache, TextureAnimationFiles ) {
	TextureAnimationRecord three;
	three.frameTime = 40;
	three.playbackMode = 2;
	three.textures = { TEXTURE_SMALL, TEXTURE_TINY, TEXTURE_SMALL };
	MemoryFile		   in( TextureAnimationBytes( 1.0f, three ) );
	Q_TextureAnimation a;
	ASSERT_TRUE( Q_TextureAnimation::Read( in.file, a ) );
	EXPECT_EQ( a.frameCount, 3u );
	EXPECT_EQ( a.frameTime, 40u );
	EXPECT_EQ( a.playbackMode, 2u );
	EXPECT_EQ( a.GetFrameTextureIndex( 1 ), TEXTURE_TINY );
	EXPECT_NE( a.GetFrameTexture( 1 ), nullptr );
	EXPECT_EQ( a.GetFrameTexture( 0 ), a.GetFrameTexture( 2 ) );
	EXPECT_EQ( a.GetFrameTexture( 3 ), nullptr );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( TEXTURE_SMALL ), 2u );
	a.SetFrame( 2, TEXTURE_TINY );
	a.SetFrame( 9, TEXTURE_TINY );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( TEXTURE_SMALL ), 1u );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( TEXTURE_TINY ), 2u );
	a.Clear();
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( TEXTURE_SMALL ), 0u );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( TEXTURE_TINY ), 0u );
	EXPECT_EQ( a.frameTime, 20u );
	EXPECT_EQ( a.playbackMode, 1u );

	TextureAnimationRecord none;
	MemoryFile			   empty( TextureAnimationBytes( 2.0f, none ) );
	ASSERT_TRUE( Q_TextureAnimation::Read( empty.file, a ) );
	EXPECT_EQ( a.frameCount, 0u );
	EXPECT_EQ( a.textures, nullptr );

	std::vector<uint8_t> huge = TextureAnimationBytes( 1.0f, three );
	huge[12] = huge[13] = huge[14] = huge[15] = 0xFF;
	MemoryFile tooMany( huge );
	EXPECT_FALSE( Q_TextureAnimation::Read( tooMany.file, a ) );
	EXPECT_EQ( a.frameCount, 0u );
	std::vector<uint8_t> cut = TextureAnimationBytes( 1.0f, three );
	cut.resize( 12 + 8 );
	MemoryFile shortHeader( cut );
	EXPECT_FALSE( Q_TextureAnimation::Read( shortHeader.file, a ) );
	std::vector<uint8_t> old = TextureAnimationBytes( 0.9f, three );
	MemoryFile			 oldVersion( old );
	EXPECT_FALSE( Q_TextureAnimation::Read( oldVersion.file, a ) );

	// through the cache: shared, and the textures go back with the last release
	SetTextureAnimations( { TextureAnimationBytes( 1.0f, three ), cut } );
	HQTEXTUREANIMATION h = Q_TextureAnimation::Acquire( 0 );
	ASSERT_NE( h, nullptr );
	EXPECT_EQ( Q_TextureAnimation::Acquire( 0 ), h );
	EXPECT_EQ( Q_TextureAnimation::Acquire( 1 ), nullptr );
	EXPECT_EQ( Q_TextureAnimation::GetFreeCount(), 1u );
	Q_TextureAnimation::Release( h );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( TEXTURE_SMALL ), 2u );
	Q_TextureAnimation::Release( h );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( TEXTURE_SMALL ), 0u );
	EXPECT_EQ( Q_TextureAnimation::GetFreeCount(), 2u );
}
