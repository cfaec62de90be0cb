// The stencil shadows in the game's frame on the sample level, on the recording device: the sun's shadow light
// holds the casting map objects' meshes, and each frame draws their volumes in two stencil passes and then the
// shade where the stencil test passes.

#include "SampleGameFixture.h"

#include <chrono>
#include <set>
#include <thread>

#include "platform/gfx/D3DTypes.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Recording.h"
#include "render/models/Q_ModelInstance.h"
#include "render/shadows/Q_ShadowManager.h"
#include "terrain/TimeOfDay.h"
#include "world/VisualModel.h"
#include "world/WorldModelInstance.h"

namespace {

using namespace gfx;

AppShellServices s_Bound;

// What one frame's shadow steps wrote: the render states and draws in order.
struct ShadowFrame {
	uint32_t		  frames = 0;	   // shadow steps run
	uint32_t		  drawnFrames = 0; // frames drawn
	std::vector<Call> volumeCalls;
	std::vector<Call> shadeCalls;
	uint32_t		  stencilAtShade = 0;
};
ShadowFrame s_Frame;

std::vector<Call> Since( size_t first ) {
	const std::vector<Call> &calls = Q_Rasterizer::GetDevice()->GetRecorder()->GetCalls();
	return std::vector<Call>( calls.begin() + static_cast<std::ptrdiff_t>( first ), calls.end() );
}

void WatchTheShadowSteps() {
	s_Bound = g_AppServices;
	s_Frame = ShadowFrame();
	g_AppServices.rebuildVisibility = [] {
		s_Frame.drawnFrames++;
		s_Bound.rebuildVisibility();
	};
	g_AppServices.renderShadowVolumes = [] {
		s_Frame.frames++;
		Q_Rasterizer::SetCullMode( D3DCULL_NONE ); // so that the passes' culling shows in the record
		const size_t first = Q_Rasterizer::GetDevice()->GetRecorder()->GetCalls().size();
		s_Bound.renderShadowVolumes();
		s_Frame.volumeCalls = Since( first );
	};
	g_AppServices.drawShadowPass = [] {
		const size_t first = Q_Rasterizer::GetDevice()->GetRecorder()->GetCalls().size();
		s_Frame.stencilAtShade = Q_Rasterizer::SetStencilCompare( D3DCMP_NOTEQUAL );
		s_Bound.drawShadowPass();
		s_Frame.shadeCalls = Since( first );
	};
}

class GameShadowsTest : public SampleGameTest {
protected:
	static bool RunFrames( uint32_t frames ) {
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( s_Frame.drawnFrames < frames && std::chrono::steady_clock::now() < end ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
		return s_Frame.drawnFrames >= frames;
	}
};

// The sample's casting map objects register with the sun's shadow light; the frame draws their volumes with
// depth-fail increment and clockwise culling, then decrement and counter-clockwise culling, and the shade after.
TEST_F( GameShadowsTest, TheGameFrameDrawsTheTwoStencilPassesAndTheShade ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ShowWholeLevel();
	ASSERT_TRUE( Q_Rasterizer::HasStencilBuffer() );
	ASSERT_TRUE( g_TimeOfDay.AreShadowsEnabled() );
	ASSERT_NE( g_VisualModelWorld.getSunShadowLight, nullptr );
	Q_ShadowLight *sun = g_VisualModelWorld.getSunShadowLight();
	ASSERT_NE( sun, nullptr ) << "the time of day's sun light has its shadow light";
	EXPECT_EQ( sun->maxCasters, 500u );
	EXPECT_EQ( sun->clearActiveAfterRender, 1 );
	EXPECT_GT( sun->casterCount, 0u ) << "the sample's trees, rocks and walls cast";
	// the units' bodies cast too: casters of the units' models
	std::set<const Q_ModelInstance *> unitModels;
	for ( int32_t player = 0; player < 2; player++ ) {
		Unit *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( player, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( player, &it ) ) {
			if ( WorldModelInstance *m = dynamic_cast<WorldModelInstance *>( u->GetModel() ) ) {
				unitModels.insert( &m->GetInstance() );
			}
		}
	}
	ASSERT_FALSE( unitModels.empty() );
	uint32_t unitCasters = 0;
	for ( const Q_ShadowCaster *c = sun->firstCaster; c != nullptr; c = c->next ) {
		unitCasters += unitModels.count( c->modelInstance ) != 0 ? 1u : 0u;
	}
	EXPECT_GT( unitCasters, 0u ) << "the units' shadow-casting meshes cast from the sun";

	WatchTheShadowSteps();
	ASSERT_TRUE( RunFrames( 3 ) );
	EXPECT_EQ( s_Frame.frames, s_Frame.drawnFrames ) << "every frame";
	int	 pass = 0;
	bool incrementBeforeFirst = false, clockwiseBeforeFirst = false, decrementInPass2 = false, counterInPass2 = false;
	int	 draws[3] = {};
	for ( const Call &c : s_Frame.volumeCalls ) {
		if ( c.op == OP_SETRENDERSTATE && c.args[0] == D3DRS_STENCILZFAIL ) {
			if ( c.args[1] == D3DSTENCILOP_INCR ) {
				incrementBeforeFirst = pass == 0;
			} else if ( c.args[1] == D3DSTENCILOP_DECR ) {
				pass = 2;
				decrementInPass2 = true;
			}
		}
		if ( c.op == OP_SETRENDERSTATE && c.args[0] == D3DRS_CULLMODE ) {
			clockwiseBeforeFirst = clockwiseBeforeFirst || ( pass == 0 && c.args[1] == D3DCULL_CW );
			counterInPass2 = counterInPass2 || ( pass == 2 && c.args[1] == D3DCULL_CCW );
		}
		if ( c.op == OP_DRAWINDEXEDPRIMITIVE ) {
			pass = pass == 0 ? 1 : pass;
			draws[pass]++;
		}
	}
	EXPECT_TRUE( incrementBeforeFirst );
	EXPECT_TRUE( clockwiseBeforeFirst );
	EXPECT_TRUE( decrementInPass2 );
	EXPECT_TRUE( counterInPass2 );
	EXPECT_GT( draws[1], 0 ) << "pass 1 draws the seen casters";
	EXPECT_EQ( draws[1], draws[2] ) << "pass 2 draws them again";
	EXPECT_EQ( Q_ShadowManager::GetSkippedCasterCount(), 0u );

	EXPECT_EQ( s_Frame.stencilAtShade, static_cast<uint32_t>( D3DCMP_NOTEQUAL ) ) << "the shade is drawn where the stencil is not 0";
	size_t strips = 0;
	for ( const Call &c : s_Frame.shadeCalls ) {
		strips += c.op == OP_DRAWINDEXEDPRIMITIVE && c.args[0] == D3DPT_TRIANGLESTRIP && c.args[2] == 52 ? 1 : 0;
	}
	EXPECT_EQ( strips, 1u ) << "the 7 x 4 shade as one strip";
	g_AppServices = s_Bound;

	// the player's switch off: no shadow steps
	g_TimeOfDay.SetShadowsEnabled( false );
	WatchTheShadowSteps();
	ASSERT_TRUE( RunFrames( 3 ) );
	EXPECT_EQ( s_Frame.frames, 0u );
	g_TimeOfDay.SetShadowsEnabled( true );
	g_AppServices = s_Bound;
}

} // namespace
