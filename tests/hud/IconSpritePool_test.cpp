// The timed icons on the recording device: the clock wipe's fan at several progresses, the rate and a zero
// duration, the free list's order after a reset, an icon shown twice in a frame, the battle-gear link.

#include <gtest/gtest.h>

#include <vector>

#include "RasterizerFixture.h"
#include "base/Q_File.h"
#include "tests/app/AppTestFiles.h"
#include "base/Q_SinTable.h"
#include "hud/IconSpritePool.h"
#include "hud/OverlayPrimitives.h"
#include "platform/gfx/D3DTypes.h"
#include "platform/gfx/Resources.h"
#include "render/device/Q_RasterizerState.h"

namespace {

constexpr uint32_t TRIANGLE_FAN = 6;

std::vector<int32_t> s_ClearedGear;

class IconSpritePoolTest : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		BuildSinCosTables();
		ASSERT_TRUE( Start() );
		ASSERT_TRUE( pool.Init() );
		ASSERT_NE( pool.GetVertexBuffer(), nullptr );
		s_ClearedGear.clear();
		IconSprite::clearGearIcon = []( int32_t gear ) { s_ClearedGear.push_back( gear ); };
	}
	void TearDown() override {
		pool.Kill();
		IconSprite::clearGearIcon = nullptr;
		RecordingRasterizerTest::TearDown();
	}
	// An icon a quarter of the 320 x 240 area in size, its centre just right of and below whole pixels.
	HICONSPRITE Make( float progress, uint32_t duration = 10000 ) {
		HICONSPRITE h = pool.Acquire();
		IconSprite *icon = ResolvePoolHandle( h );
		icon->SetPosition( 0.2501f, 0.2502f );
		icon->SetSize( 0.25f, 0.25f );
		icon->SetDuration( duration );
		icon->progress = progress;
		return h;
	}
	const OverlayVertex *Vertices() {
		Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( pool.GetVertexBuffer() );
		return reinterpret_cast<const OverlayVertex *>( vb->GetBuffer()->data.data() );
	}
	// ( first vertex, triangles ) of each fan drawn since the record was cleared.
	std::vector<std::pair<uint32_t, uint32_t>> Fans() {
		std::vector<std::pair<uint32_t, uint32_t>> out;
		for ( const gfx::Call &c : Calls().Filter( gfx::OP_DRAWPRIMITIVE ) ) {
			EXPECT_EQ( c.args[0], TRIANGLE_FAN );
			out.emplace_back( c.args[1], c.args[2] );
		}
		return out;
	}

	IconSpritePool pool;
};

TEST_F( IconSpritePoolTest, TheWipeCoversWhatTheClockHandHasNotPassed ) {
	struct Case {
		float	 progress;
		uint32_t triangles;
		float	 lastX, lastY; // the point where the hand meets the border
	};
	// the icon spans x 80.03 .. 160.03 and y 60.05 .. 120.05; snapped: whole pixel less a half
	const Case cases[] = {
		{ 0.0f, 8, 119.5f, 59.5f },	 // the whole rectangle, ending where it began at twelve o'clock
		{ 0.5f, 4, 119.5f, 119.5f }, // the left half, ending at the bottom middle
		{ 0.75f, 2, 79.5f, 89.5f },	 // the upper left quarter, ending at the left middle
		{ -3.0f, 8, 119.5f, 59.5f }, // clamped: no more than the whole icon
		{ 0.99f, 1, 117.5f, 59.5f }, // a thin wedge left of twelve o'clock
	};
	for ( const Case &c : cases ) {
		HICONSPRITE h = Make( c.progress );
		pool.Show( h );
		Calls().Clear();
		pool.Draw();
		ASSERT_EQ( Fans().size(), 1u ) << c.progress;
		EXPECT_EQ( Fans()[0], std::make_pair( 0u, c.triangles ) ) << c.progress;
		const OverlayVertex *v = Vertices();
		EXPECT_EQ( v[0].x, 119.5f ) << "the centre first";
		EXPECT_EQ( v[0].y, 89.5f );
		EXPECT_EQ( v[1].x, 119.5f ) << "then twelve o'clock";
		EXPECT_EQ( v[1].y, 59.5f );
		const OverlayVertex &last = v[c.triangles + 1];
		EXPECT_NEAR( last.x, c.lastX, c.progress > 0.9f ? 1.0f : 0.0f ) << c.progress;
		EXPECT_EQ( last.y, c.lastY ) << c.progress;
		EXPECT_EQ( v[0].color, 0xFFFFFFFFu );
		EXPECT_EQ( pool.GetDrawCount(), 0u ) << "the draw list is emptied";
		pool.Release( h );
	}
	// lighting off for the icons and back on after
	HICONSPRITE h = Make( 0.0f );
	Q_Rasterizer::EnableLighting( true );
	pool.Show( h );
	Calls().Clear();
	pool.Draw();
	EXPECT_EQ( Written( gfx::D3DRS_LIGHTING ), ( std::vector<uint32_t>{ 0, 1 } ) );
}

TEST_F( IconSpritePoolTest, ProgressRunsByDurationAndRateAndAFinishedIconFreesItself ) {
	HICONSPRITE fast = Make( 0.0f, 10000 );
	ResolvePoolHandle( fast )->SetRate( 2.0f );
	ResolvePoolHandle( fast )->LinkBattleGear( 7 );
	HICONSPRITE slower = Make( 0.0f, 10001 );
	ResolvePoolHandle( slower )->SetRate( 2.0f );
	HICONSPRITE none = Make( 0.0f, 0 );
	pool.Update( 1000 );
	EXPECT_FALSE( pool.IsValid( none ) ) << "no duration: done at its first update";
	EXPECT_TRUE( pool.IsValid( fast ) );
	EXPECT_EQ( ResolvePoolHandle( fast )->progress, 0.0f ) << "the first update only starts the time";
	pool.Show( fast );
	EXPECT_EQ( pool.GetDrawCount(), 1u );
	pool.Update( 6000 );
	EXPECT_FALSE( pool.IsValid( fast ) ) << "rate 2 ends a 10 000 ms icon after 5000 ms";
	EXPECT_TRUE( pool.IsValid( slower ) );
	EXPECT_EQ( pool.GetDrawCount(), 0u ) << "nor is it drawn that frame";
	pool.Release( slower );
	EXPECT_EQ( s_ClearedGear, ( std::vector<int32_t>{ 7 } ) ) << "its battle gear is told";
	EXPECT_EQ( pool.GetLiveCount(), 0u );
	EXPECT_EQ( pool.GetFreeCount(), IconSpritePool::MAX_ICONS );

	// a negative rate never finishes, and never draws more than the whole icon
	HICONSPRITE back = Make( 0.0f, 1000 );
	ResolvePoolHandle( back )->SetRate( -1.0f );
	pool.Update( 9000 );
	pool.Show( back );
	Calls().Clear();
	pool.Draw();
	EXPECT_EQ( Fans(), ( std::vector<std::pair<uint32_t, uint32_t>>{ { 0, 8 } } ) );
}

TEST_F( IconSpritePoolTest, AfterAResetIconsAreHandedOutByIdAgain ) {
	HICONSPRITE a = pool.Acquire(), b = pool.Acquire(), c = pool.Acquire();
	EXPECT_EQ( ResolvePoolHandle( a )->id, 0 );
	EXPECT_EQ( ResolvePoolHandle( c )->id, 2 );
	pool.Release( b );
	EXPECT_FALSE( pool.IsValid( b ) );
	pool.Release( b ); // a second release of a stale handle changes nothing
	EXPECT_EQ( pool.GetLiveCount(), 2u );
	pool.Reset();
	EXPECT_EQ( pool.GetLiveCount(), 0u );
	HICONSPRITE first = pool.Acquire();
	EXPECT_EQ( ResolvePoolHandle( first )->id, 0 );
	EXPECT_EQ( ResolvePoolHandle( pool.Acquire() )->id, 1 );

	// a saved game takes a free icon by id, as it is; a live one is not free
	EXPECT_EQ( pool.AcquireById( 0 ), nullptr );
	IconSprite *five = pool.AcquireById( 5 );
	ASSERT_NE( five, nullptr );
	EXPECT_EQ( five->id, 5 );
	EXPECT_EQ( pool.FindLive( IconSpritePool::GetHandleWord( first ) ), first );
	EXPECT_EQ( pool.FindLive( 0 ), nullptr );

	// all 32 live: none more
	while ( pool.Acquire() != nullptr ) {
	}
	EXPECT_EQ( pool.GetLiveCount(), IconSpritePool::MAX_ICONS );
	EXPECT_EQ( pool.Acquire(), nullptr );
}

TEST_F( IconSpritePoolTest, AnIconShownTwiceInAFrameIsDrawnOnce ) {
	std::vector<HICONSPRITE> icons;
	for ( uint32_t i = 0; i < IconSpritePool::MAX_ICONS; i++ ) {
		icons.push_back( Make( 0.0f ) );
	}
	for ( uint32_t pass = 0; pass < 2; pass++ ) {
		for ( HICONSPRITE h : icons ) {
			pool.Show( h );
		}
	}
	EXPECT_EQ( pool.GetDrawCount(), IconSpritePool::MAX_ICONS );
	Calls().Clear();
	pool.Draw(); // the 320 vertices are exactly full; a 33rd fan would write past them
	const auto fans = Fans();
	ASSERT_EQ( fans.size(), IconSpritePool::MAX_ICONS );
	EXPECT_EQ( fans.back(), std::make_pair( 310u, 8u ) );
}

TEST_F( IconSpritePoolTest, KillIsHarmlessTwiceAndInitStartsAfresh ) {
	IconSpritePool fresh;
	fresh.Kill();
	EXPECT_FALSE( fresh.IsInitialised() );
	Make( 0.0f );
	ASSERT_TRUE( pool.Init() );
	EXPECT_EQ( pool.GetLiveCount(), 0u );
	EXPECT_EQ( pool.GetFreeCount(), IconSpritePool::MAX_ICONS );
	pool.Kill();
	pool.Kill();
	EXPECT_FALSE( pool.IsInitialised() );
	EXPECT_EQ( pool.Acquire(), nullptr );
}

} // namespace

namespace {

std::vector<std::pair<int32_t, uint32_t>> s_Linked;

} // namespace

// The saved-game block: live icons back by id with their fields, each gear told its icon's handle word; a block
// whose key is not its record's id, or that holds more icons than the pool, is refused and leaves the pool empty.
TEST_F( IconSpritePoolTest, TheSavedBlockBringsTheIconsBackByIdAndRelinksTheirGear ) {
	AppTestFolder folder;
	pool.Acquire();
	HICONSPRITE h = Make( 0.375f, 4000 );
	IconSprite *icon = ResolvePoolHandle( h );
	icon->SetRate( 1.5f );
	icon->SetColor( 0x80FF0000u );
	icon->LinkBattleGear( 7 );
	pool.Release( pool.GetFirstLive() ); // icon 0 free again: the saved one keeps id 1
	const auto save = [&]( const char *name ) {
		Q_File out;
		EXPECT_TRUE( out.OpenWrite( folder.EnginePath( name ) ) );
		EXPECT_TRUE( pool.SaveState( out ) );
		EXPECT_TRUE( out.Close() );
		return folder.ReadBytes( name );
	};
	const auto load = [&]( const std::vector<uint8_t> &bytes ) {
		Q_File in;
		EXPECT_TRUE( in.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) );
		s_Linked.clear();
		return pool.LoadState( in, []( int32_t gear, uint32_t word ) { s_Linked.emplace_back( gear, word ); } );
	};
	const std::vector<uint8_t> bytes = save( "icons.bin" );
	ASSERT_EQ( bytes.size(), 4u + 48u + 4u );
	pool.Reset();
	ASSERT_TRUE( load( bytes ) );
	ASSERT_EQ( pool.GetLiveCount(), 1u );
	const IconSprite *back = pool.GetFirstLive()->data;
	EXPECT_EQ( back->id, 1 );
	EXPECT_FLOAT_EQ( back->progress, 0.375f );
	EXPECT_FLOAT_EQ( back->x, 0.2501f );
	EXPECT_EQ( back->duration, 4000u );
	EXPECT_FLOAT_EQ( back->rate, 1.5f );
	EXPECT_EQ( back->color, 0x80FF0000u );
	EXPECT_EQ( back->battleGear, 7 );
	ASSERT_EQ( s_Linked.size(), 1u );
	EXPECT_EQ( s_Linked[0], std::make_pair( 7, 2u ) );
	EXPECT_EQ( save( "again.bin" ), bytes );

	std::vector<uint8_t> wrongKey = bytes;
	wrongKey[4] = 9;
	std::vector<uint8_t> tooMany = bytes;
	tooMany[0] = 33;
	for ( const std::vector<uint8_t> *bad : { &wrongKey, &tooMany } ) {
		EXPECT_FALSE( load( *bad ) );
		EXPECT_EQ( pool.GetLiveCount(), 0u );
	}
}
