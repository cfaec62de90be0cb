// The overlay pool's bars on the recording rasterizer's view: sizes in proportion to the resolution, where a
// unit's and a building's bars hang, the fill following the fraction, the health colours by the thresholds
// and the fixed item counts of a frame.

#include <gtest/gtest.h>

#include "RasterizerFixture.h"
#include "base/Q_Color.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_Archive.h"
#include "base/Q_ArchiveList.h"
#include "effects/engine/Q_UVAnimation.h"
#include "hud/OverlayPool.h"
#include "hud/OverlayPrimitives.h"
#include "render/device/Q_RasterizerState.h"
#include "tests/tools/EnginePath.h"
#include "tools/ArchiveWriter.h"
#include "tools/UVAnimationWriter.h"

#include <filesystem>
#include <random>

namespace {

// Packs expected colours through Q_Color, so they round to bytes just as the engine's class does.
uint32_t Color( float r, float g, float b, float a ) {
	return Q_Color( r, g, b, a ).value;
}

// The pool's quads as drawn rectangles: left, top, width, height of the snapped corners.
struct Rect {
	float	 x, y, width, height;
	uint32_t color;
};

// Vertex 0 is bottom left, 1 bottom right, 2 top left. Screen y grows downward, so the height is
// bottom less top.
Rect QuadRect( const OverlayQuad &q ) {
	return { q.vertices[2].x, q.vertices[2].y, q.vertices[1].x - q.vertices[0].x, q.vertices[0].y - q.vertices[2].y,
			 q.vertices[0].color };
}

class OverlayPoolTest : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		ASSERT_TRUE( Start() );
		// The pool hands its quads to this global queue, so the queue must be ready before the
		// first bar is drawn.
		ASSERT_TRUE( g_OverlayPrimitives.Init() );
		pool = std::make_unique<OverlayPool>();
		pool->BeginFrame();
		// The thresholds are percentages while the bars take fractions: 0.5 is compared as 50.
		pool->SetHealthThresholds( 50, 25 );
		width = pool->GetScreenWidth();
		height = pool->GetScreenHeight();
	}
	void TearDown() override {
		// Primitives are queued by address, so the queue is emptied before the pool that owns them
		// is destroyed.
		g_OverlayPrimitives.Kill();
		pool.reset();
		RecordingRasterizerTest::TearDown();
	}
	Rect Quad( uint32_t i ) const { return QuadRect( pool->GetQuad( i ) ); }

	std::unique_ptr<OverlayPool> pool;
	float						 width = 0.0f;
	float						 height = 0.0f;
};

TEST_F( OverlayPoolTest, AUnitsBarsHangBelowItsFootAndFillByTheFraction ) {
	const Q_Vector foot( 0.0f, 0.0f, 0.0f ); // in front of the default eye
	int32_t		   sx = 0, sy = 0;
	// Gives the foot's pixel position independently of the pool, as the reference for the bars
	// below.
	Q_Rasterizer::ProjectToScreen( foot, sx, sy );
	// Health is 0.5, the carried load 0.25 and alpha 0.75. Each bar takes its black back first and
	// then its fill, which fixes the quad order read below.
	pool->DrawUnitBars( foot, 0.5f, 0.25f, false, 0.75f );
	ASSERT_EQ( pool->GetQuadCount(), 4u ) << "two bars of two quads";
	// This counts queued primitives and not triangles: four quads give 4, though they are drawn as
	// eight triangles.
	EXPECT_EQ( g_OverlayPrimitives.GetQueuedTriangles(), 4u ) << "each quad queued for the frame's flush";

	const Rect	back = Quad( 0 ), fill = Quad( 1 ), carryBack = Quad( 2 ), carry = Quad( 3 );
	const float barWidth = width * 0.05f;
	// Corners snap to whole pixels, so sizes and positions can differ from the exact product by up
	// to a pixel.
	EXPECT_NEAR( back.width, barWidth, 1.0f );
	EXPECT_NEAR( back.height, height * 0.0076f, 1.0f );
	EXPECT_NEAR( back.x + back.width / 2.0f, static_cast<float>( sx ), 1.0f ) << "centred on the projected foot";
	EXPECT_NEAR( back.y, static_cast<float>( sy ) + height * 0.036f, 1.5f ) << "dropped below it";
	// The border is taken off on both sides before the fraction is applied, so a full bar still
	// shows its frame.
	EXPECT_NEAR( fill.width, ( barWidth - 2.0f * pool->GetBorderWidth() ) * 0.5f, 1.0f ) << "half the inner width";
	EXPECT_GE( fill.x, back.x );
	EXPECT_GT( carryBack.y, back.y + back.height - 1.0f ) << "the carry bar below the health bar";
	EXPECT_NEAR( carry.width, ( barWidth - 2.0f * pool->GetBorderWidth() ) * 0.25f, 1.0f );
	EXPECT_EQ( back.color, Color( 0.0f, 0.0f, 0.0f, 0.75f ) ) << "a black back with the bar's alpha";
	EXPECT_EQ( fill.color, Color( 0.22f, 0.64f, 0.17f, 0.75f ) );
	EXPECT_EQ( carry.color, Color( 1.0f, 1.0f, 1.0f, 0.75f ) ) << "the carried load in white";

	// out-of-range fractions are clamped: 1.5 fills the bar, -0.2 leaves only the back
	pool->BeginFrame();
	pool->DrawUnitHealthBar( foot, 1.5f, false, 1.0f );
	pool->DrawUnitHealthBar( foot, -0.2f, false, 1.0f );
	EXPECT_NEAR( Quad( 1 ).width, barWidth - 2.0f * pool->GetBorderWidth(), 1.0f );
	// An empty bar still takes its second quad, with width 0. The first bar has quads 0 and 1,
	// this one 2 and 3.
	EXPECT_EQ( Quad( 3 ).width, 0.0f );
}

TEST_F( OverlayPoolTest, HealthColoursByTheThresholdsAndOrangeUnderDamageOverTime ) {
	struct Case {
		float	 fraction;
		bool	 damageOverTime;
		uint32_t expected;
	};
	const uint32_t green = Color( 0.22f, 0.64f, 0.17f, 1.0f );
	const uint32_t yellow = Color( 0.85f, 0.82f, 0.08f, 1.0f );
	const uint32_t red = Color( 0.80f, 0.18f, 0.11f, 1.0f );
	const uint32_t orange = Color( 1.0f, 0.5f, 0.0f, 1.0f );
	// A value equal to a threshold belongs to the better colour: 50 percent is green and 49
	// yellow, 25 is yellow and 24 red. Damage over time overrides them all, at full health as well
	// as at 10 percent.
	const Case	   cases[] = { { 0.5f, false, green }, { 0.49f, false, yellow }, { 0.25f, false, yellow }, { 0.24f, false, red }, { 1.0f, true, orange }, { 0.1f, true, orange } };
	for ( const Case &c : cases ) {
		EXPECT_EQ( pool->GetHealthColor( c.fraction, c.damageOverTime, 1.0f ), c.expected ) << c.fraction;
	}
	EXPECT_EQ( pool->GetHealthColor( 0.9f, false, 0.5f ), Color( 0.22f, 0.64f, 0.17f, 0.5f ) ) << "the alpha as given";
}

TEST_F( OverlayPoolTest, ABuildingsBarsLieAtTheFootOfItsFootprintOnScreen ) {
	// looking down on the ground from the south
	Q_Rasterizer::SetViewMatrix( Q_Vector( 0.0f, -10.0f, 10.0f ), Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ) );
	// Centred on the point the camera looks at, so all of the footprint's corners project in front
	// of the eye.
	const Q_OrientedBox box( Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 1.0f, 1.0f, 2.0f ) );
	int32_t				minX, minY, maxX, maxY;
	pool->GetFootprintScreenRect( box, minX, minY, maxX, maxY );
	EXPECT_LT( minX, maxX );
	EXPECT_LT( minY, maxY ) << "the near corners lie lower on the screen";

	float x = 0.0f, y = 0.0f;
	// Health 0.2, progress 0.5, then x and y as outputs, the technique flag and alpha 0.5.
	pool->DrawFootprintBars( box, 0.2f, 0.5f, x, y, true, 0.5f );
	ASSERT_EQ( pool->GetQuadCount(), 4u );
	// The returned y is the lowest edge of the footprint on screen, so the bars start there and do
	// not cover the building's base.
	EXPECT_EQ( y, static_cast<float>( maxY ) );
	// x is the left end of the bars: adding half their width, an eighth of the screen, gives the
	// middle of the footprint. That middle is halved in integers, so the expected value is a whole
	// pixel.
	EXPECT_NEAR( x + width * 0.25f / 2.0f, static_cast<float>( minX + ( maxX - minX ) / 2 ), 0.01f );
	const Rect back = Quad( 0 ), health = Quad( 1 ), progressBack = Quad( 2 ), progress = Quad( 3 );
	EXPECT_NEAR( back.width, width * 0.25f, 1.0f ) << "a quarter of the screen wide";
	// 20 percent lies under the lower threshold of 25, hence red.
	EXPECT_EQ( health.color, Color( 0.80f, 0.18f, 0.11f, 0.5f ) );
	EXPECT_EQ( progressBack.color, Color( 0.0f, 0.0f, 0.0f, 0.5f ) );
	// The bar's alpha of 0.5 applies to the backs and the health fill, but the progress fill
	// ignores it.
	EXPECT_EQ( progress.color, Color( 0.22f, 1.0f, 0.86f, 1.0f ) ) << "a technique's progress in cyan, opaque";
	EXPECT_NEAR( progress.width, ( width * 0.25f - 2.0f * pool->GetBorderWidth() ) * 0.5f, 1.0f );

	pool->BeginFrame();
	pool->DrawFootprintBars( box, 1.0f, 0.5f, x, y, false, 1.0f );
	EXPECT_EQ( Quad( 3 ).color, Color( 0.02f, 0.53f, 0.78f, 1.0f ) ) << "other items in blue";
}

TEST_F( OverlayPoolTest, AFramesItemsAreFixedAndBeginFrameHandsThemBack ) {
	const Q_Vector foot( 0.0f, 0.0f, 0.0f );
	// Two quads a bar: 500 bars use up the pool's quads, and the last pass finds none left.
	for ( int i = 0; i < 501; i++ ) {
		pool->DrawUnitHealthBar( foot, 1.0f, false, 1.0f );
	}
	EXPECT_EQ( pool->GetQuadCount(), OverlayPool::MAX_QUADS ) << "the 501st bar draws nothing";
	// A bar that gets no quads must not be queued either, or the flush would draw an item twice.
	EXPECT_EQ( g_OverlayPrimitives.GetQueuedTriangles(), OverlayPool::MAX_QUADS );
	for ( int i = 0; i < 51; i++ ) {
		pool->DrawGroupNumber( 10.0f, 10.0f, 3, 1.0f );
	}
	EXPECT_EQ( pool->GetIconCount(), OverlayPool::MAX_ICONS );
	// Draws and empties the queue before BeginFrame hands the same quads and icons out again.
	g_OverlayPrimitives.Flush();
	pool->BeginFrame();
	EXPECT_EQ( pool->GetQuadCount(), 0u );
	EXPECT_EQ( pool->GetIconCount(), 0u );
	pool->DrawUnitHealthBar( foot, 1.0f, false, 1.0f );
	EXPECT_EQ( pool->GetQuadCount(), 2u );
}

TEST_F( OverlayPoolTest, GroupNumbersShowTheirDigitsAndBadGroupsNone ) {
	// an archive of the ten digit animations, 847 to 856
	const std::filesystem::path dir = std::filesystem::temp_directory_path() / ( "qz_digits_" + std::to_string( std::random_device{}() ) );
	std::filesystem::create_directories( dir );
	ArchiveWriter writer;
	for ( uint32_t d = 0; d < 10; d++ ) {
		UVAnimationRecord r;
		// Ten cells side by side, each a tenth of the texture wide: digit 4 starts at u 0.4.
		r.originU = static_cast<float>( d ) / 10.0f;
		r.cellWidth = 0.1f;
		const std::vector<uint8_t> bytes = UVAnimationBytes( 3.0f, r );
		writer.SetEntry( static_cast<int>( 847 + d ), "digit" + std::to_string( d ) + ".uva", bytes.data(), bytes.size() );
	}
	ASSERT_TRUE( writer.Write( ( dir / "UVAs.ZAR" ).string() ) );
	Q_ArchiveHandle archive = OpenArchive( EnginePathOf( dir / "UVAs.ZAR" ), false );
	ASSERT_NE( archive, nullptr );
	// One past the highest index, 856, since the table is sized by a count.
	Q_UVAnimation::SetSource( 857, archive );
	Q_UVAnimation::InitPool( 16 );
	ASSERT_TRUE( pool->LoadGroupIcons() );
	// The animation is 847 + ( group + 1 ) % 10, because group 9 shows the digit 0: group 4 gives
	// 847 + 5 = 852, and group 9 wraps round to 847.
	EXPECT_EQ( Q_UVAnimation::GetIndex( pool->GetGroupIcon( 9 ) ), 847 );
	EXPECT_EQ( Q_UVAnimation::GetIndex( pool->GetGroupIcon( 0 ) ), 848 );
	EXPECT_EQ( Q_UVAnimation::GetIndex( pool->GetGroupIcon( 8 ) ), 856 );

	struct Case {
		int32_t group;
		int32_t animation; // -1: no icon
	};
	// Covers both ends of the valid range 0 to 9, the wrap at 9, and values on either side that
	// must be refused before they index the icon table.
	const Case cases[] = { { 9, 847 }, { 0, 848 }, { 4, 852 }, { -1, -1 }, { 10, -1 }, { 1000, -1 } };
	for ( const Case &c : cases ) {
		pool->BeginFrame();
		pool->DrawGroupNumber( 40.0f, 30.0f, c.group, 0.5f );
		if ( c.animation == -1 ) {
			EXPECT_EQ( pool->GetIconCount(), 0u ) << c.group << ": no icon at all, not an untextured one";
			continue;
		}
		ASSERT_EQ( pool->GetIconCount(), 1u ) << c.group;
		const OverlayTexturedQuad &icon = pool->GetIcon( 0 );
		const Q_UVAnimation		  *shown = icon.animator.GetAnimation();
		ASSERT_NE( shown, nullptr ) << c.group;
		EXPECT_EQ( shown->index, c.animation ) << c.group;
		EXPECT_EQ( icon.vertices[0].color, Color( 1.0f, 1.0f, 1.0f, 0.5f ) );
	}
	// Queued icons still refer to the digit animations, so they are drawn before the handles are
	// given back.
	g_OverlayPrimitives.Flush();
	pool->ReleaseGroupIcons();
	pool->BeginFrame();
	pool->DrawGroupNumber( 40.0f, 30.0f, 3, 1.0f );
	// With no handles held, a valid group still takes its icon. That differs from a bad group,
	// which takes none.
	EXPECT_EQ( pool->GetIconCount(), 1u ) << "a failed acquire still shows the icon, untextured";
	g_OverlayPrimitives.Flush();
	// The pool goes first, then its table, then the archive behind both; the directory is removed
	// once the archive file is closed.
	Q_UVAnimation::KillPool();
	Q_UVAnimation::FreeTable();
	CloseAllArchives();
	std::error_code ec;
	// The error_code overload reports a failed removal instead of throwing, so leftover files
	// cannot fail the test.
	std::filesystem::remove_all( dir, ec );
}

} // namespace
