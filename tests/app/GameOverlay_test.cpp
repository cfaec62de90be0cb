// The game's overlay step on the sample level with the recording device: a highlighted unit and a highlighted
// building get their bars from the frame's bar pass, one flush draws them, and a bar's fill follows the health.

#include "SampleGameFixture.h"

#include <chrono>
#include <thread>
#include <vector>

#include "buildings/VisualBuilding.h"
#include "hud/OverlayPool.h"
#include "hud/OverlayPrimitives.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Recording.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "units/Unit.h"
#include "terrain/WeatherSystem.h"
#include "units/UnitManagerClass.h"
#include "units/UnitPresentation.h"

namespace {

constexpr int32_t  HALL_TYPE = 0;
constexpr int32_t  ARCHER_TYPE = 2;
constexpr uint32_t TRIANGLE_LIST = 4;

// A drawn rectangle: the left, top and width of a pool quad's snapped corners.
struct Bar {
	float	 x, y, width;
	uint32_t color;
};

AppShellServices	  s_Bound;
std::vector<Bar>	  s_Quads;	   // the bar pass's quads of the last frame
std::vector<uint32_t> s_Triangles; // triangles of each triangle-list draw of the flush after the bar pass
bool				  s_InBarStep = false;
uint32_t			  s_Frames = 0;

gfx::Recorder &Calls() {
	return *Q_Rasterizer::GetDevice()->GetRecorder();
}

// Wraps the bar pass and the flush that follows it.
void WatchTheBarPass() {
	s_Bound = g_AppServices;
	g_AppServices.drawHealthBars = [] {
		s_Quads.clear();
		s_Triangles.clear();
		s_Bound.drawHealthBars();
		for ( uint32_t i = 0; i < g_OverlayPool.GetQuadCount(); i++ ) {
			const OverlayQuad &q = g_OverlayPool.GetQuad( i );
			s_Quads.push_back( { q.vertices[2].x, q.vertices[2].y, q.vertices[1].x - q.vertices[0].x, q.vertices[0].color } );
		}
		s_InBarStep = true;
		s_Frames++;
	};
	g_AppServices.flushOverlayPrimitives = [] {
		const size_t before = Calls().GetCalls().size();
		s_Bound.flushOverlayPrimitives();
		if ( !s_InBarStep ) {
			return;
		}
		s_InBarStep = false;
		const std::vector<gfx::Call> &calls = Calls().GetCalls();
		for ( size_t i = before; i < calls.size(); i++ ) {
			if ( calls[i].op == gfx::OP_DRAWINDEXEDPRIMITIVE && calls[i].args[0] == TRIANGLE_LIST ) {
				s_Triangles.push_back( calls[i].args[2] );
			}
		}
	};
}

} // namespace

class GameOverlayTest : public SampleGameTest {
protected:
	// Dispatches until the frames have run their bar pass; false when they do not within 30 s.
	static bool RunFrames( uint32_t frames ) {
		const uint32_t target = s_Frames + frames;
		const auto	   end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( s_Frames < target && std::chrono::steady_clock::now() < end ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
		return s_Frames >= target;
	}
	// Frames until the fades of both bars are full.
	static bool RunUntilShown( const Unit *u, const Building *b ) {
		for ( int i = 0; i < 200 && ( u->selectionAlpha < 1.0f || b->highlight < 1.0f ); i++ ) {
			if ( !RunFrames( 1 ) ) {
				return false;
			}
		}
		return u->selectionAlpha >= 1.0f && b->highlight >= 1.0f;
	}
};

TEST_F( GameOverlayTest, AHighlightedUnitAndBuildingDrawTheirBarsInTheOverlayStep ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ShowWholeLevel(); // both far from the start; the bars' tolerance is that of a distant view
	ASSERT_NE( g_AppServices.isGameInterfaceShowing, nullptr );
	ASSERT_TRUE( g_AppServices.isGameInterfaceShowing() ) << "the shell enables the interface at start-up";
	WatchTheBarPass();
	ASSERT_TRUE( RunFrames( 2 ) );
	EXPECT_TRUE( s_Quads.empty() ) << "nothing highlighted or selected, no bars";
	EXPECT_TRUE( s_Triangles.empty() );

	Unit	 *archer = g_UnitManager.GetFirstUnitOfType( 0, ARCHER_TYPE );
	Building *hall = FirstBuildingOf( 0, HALL_TYPE );
	ASSERT_NE( archer, nullptr );
	ASSERT_NE( hall, nullptr );
	archer->isHighlighted = 1;
	hall->SetHovered(); // the buildings' frame update fades the highlight in
	ASSERT_TRUE( RunUntilShown( archer, hall ) );

	const bool	   progress = hall->GetQueue().GetCount() != 0;
	const uint32_t hallQuads = progress ? 4u : 2u;
	ASSERT_EQ( s_Quads.size(), 2u + hallQuads ) << "the archer's bar, then the hall's";
	uint32_t triangles = 0;
	for ( uint32_t t : s_Triangles ) {
		triangles += t;
	}
	EXPECT_EQ( triangles, 2u * s_Quads.size() ) << "the flush after the bar pass draws every bar quad";
	EXPECT_EQ( s_Triangles.size(), 1u ) << "opaque untextured bars batch into one draw";

	// the archer's bar sits over the archer, the hall's below its position on the screen
	int32_t sx = 0, sy = 0;
	Q_Rasterizer::ProjectToScreen( archer->renderPosition, sx, sy );
	EXPECT_NEAR( s_Quads[0].x + s_Quads[0].width / 2.0f, static_cast<float>( sx ), 3.0f );
	EXPECT_GT( s_Quads[0].y, static_cast<float>( sy ) ) << "below the unit's foot";
	Q_Rasterizer::ProjectToScreen( hall->position, sx, sy );
	EXPECT_GT( s_Quads[2].y, static_cast<float>( sy ) );
	EXPECT_GT( s_Quads[2].width, 2.0f * s_Quads[0].width ) << "a building's bar is wider";
	const float innerBuilding = s_Quads[2].width - 2.0f * g_OverlayPool.GetBorderWidth();
	EXPECT_NEAR( s_Quads[3].width, innerBuilding * hall->GetHealthFraction(), 1.5f );

	// a full bar, then half of it at half health
	const float inner = s_Quads[0].width - 2.0f * g_OverlayPool.GetBorderWidth();
	EXPECT_NEAR( s_Quads[1].width, inner * archer->GetHealth() / archer->GetMaxHealth(), 1.5f );
	archer->health = archer->GetMaxHealth() * 0.5f;
	ASSERT_TRUE( RunFrames( 1 ) );
	ASSERT_GE( s_Quads.size(), 2u );
	EXPECT_NEAR( s_Quads[1].width, inner * 0.5f, 1.5f );
	archer->health = archer->GetMaxHealth();

	// the highlight gone, the bars fade out and stop
	archer->isHighlighted = 0;
	hall->ClearHovered();
	for ( int i = 0; i < 2000 && ( archer->selectionAlpha > 0.0f || hall->highlight > 0.0f ); i++ ) {
		ASSERT_TRUE( RunFrames( 1 ) );
	}
	ASSERT_TRUE( RunFrames( 1 ) );
	EXPECT_TRUE( s_Quads.empty() );
	g_AppServices = s_Bound;
}

// The units' screen projection answers only for points before the eye; the weather's lightning flash is a quad
// over the whole render area queued for the overlay flush; the building images take the fog's shade.
TEST_F( GameOverlayTest, TheProjectionTheFlashAndTheShadeAreTheGames ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	WatchTheBarPass();
	ASSERT_TRUE( RunFrames( 1 ) ) << "a frame applies the game camera";
	ASSERT_NE( g_UnitPresentation.projectToScreen, nullptr );
	Q_Vector eye, target, up;
	Q_Rasterizer::GetViewVectors( eye, target, up );
	const Q_Vector ahead( target.x, target.y, target.z );
	const Q_Vector behind( 2.0f * eye.x - target.x, 2.0f * eye.y - target.y, 2.0f * eye.z - target.z );
	float		   x = -1.0f, y = -1.0f;
	ASSERT_TRUE( g_UnitPresentation.projectToScreen( ahead, x, y ) );
	int32_t sx = 0, sy = 0;
	Q_Rasterizer::ProjectToScreen( ahead, sx, sy );
	EXPECT_EQ( x, static_cast<float>( sx ) );
	EXPECT_EQ( y, static_cast<float>( sy ) );
	EXPECT_FALSE( g_UnitPresentation.projectToScreen( behind, x, y ) ) << "behind the eye";

	ASSERT_NE( g_WeatherServices.queueOverlayQuad, nullptr );
	ASSERT_NE( g_WeatherServices.getRenderAreaSize, nullptr );
	uint32_t width = 0, height = 0;
	g_WeatherServices.getRenderAreaSize( width, height );
	EXPECT_GT( width, 0u );
	const uint32_t queued = g_OverlayPrimitives.GetQueuedTriangles();
	g_WeatherServices.queueOverlayQuad( 0.0f, 0.0f, static_cast<float>( width ), static_cast<float>( height ), 0x80666666u );
	EXPECT_EQ( g_OverlayPrimitives.GetQueuedTriangles(), queued + 1 );
	g_OverlayPrimitives.Flush();

	const Building *hall = FirstBuildingOf( 0, HALL_TYPE );
	ASSERT_NE( hall, nullptr );
	ASSERT_NE( g_BuildingDrawServices.getShadeAt, nullptr );
	EXPECT_FLOAT_EQ( g_BuildingDrawServices.getShadeAt( hall->position.x, hall->position.y ), 1.0f ) << "the own hall is seen";
	g_AppServices = s_Bound;
}
