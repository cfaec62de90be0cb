// The flag pole's banner in the running sample game on the recording device: the frame queues one strip per
// banner into the cloth batch, its pinned column hangs on the pole's anchors and no particle enters the pole's
// capsule.

#include "SampleGameFixture.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/gfx/Device.h"
#include "platform/gfx/Recording.h"
#include "render/cloth/Q_ClothManager.h"
#include "render/device/Q_Rasterizer.h"

namespace {

AppShellServices s_Bound;
uint32_t		 s_Frames = 0;
uint32_t		 s_Strips = 0;

// Counts the frames and the strips the cloth draws issue.
void Watch() {
	s_Bound = g_AppServices;
	s_Frames = s_Strips = 0;
	g_AppServices.rebuildVisibility = [] {
		s_Frames++;
		s_Bound.rebuildVisibility();
	};
	g_AppServices.drawQueuedCloths = [] {
		auto		*device = Q_Rasterizer::GetDevice();
		const size_t first = device->GetRecorder() != nullptr ? device->GetRecorder()->GetCalls().size() : 0;
		s_Bound.drawQueuedCloths();
		if ( device->GetRecorder() != nullptr ) {
			const std::vector<gfx::Call> &calls = device->GetRecorder()->GetCalls();
			for ( size_t i = first; i < calls.size(); i++ ) {
				s_Strips += calls[i].op == gfx::OP_DRAWINDEXEDPRIMITIVE && calls[i].args[0] == 5u ? 1u : 0u;
			}
		}
	};
}

bool RunFrames( uint32_t frames ) {
	const uint32_t target = s_Frames + frames;
	const auto	   end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
	while ( s_Frames < target && std::chrono::steady_clock::now() < end ) {
		g_MainFrame.Dispatch();
		std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
	}
	return s_Frames >= target;
}

// The pole's axis: the pinned column's x and y less the anchors' 0.15 along x.
float DistanceFromPoleAxis( const Q_Vector &p, const Q_Vector &pole ) {
	return std::hypot( p.x - pole.x, p.y - pole.y );
}

} // namespace

using GameClothTest = SampleGameTest;

TEST_F( GameClothTest, EveryBannerIsOneStripOfTheFrameAndHangsOnItsPole ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ShowWholeLevel();
	ASSERT_EQ( Q_ClothManager::GetActiveCount(), 1u ) << "the sample level's one flag pole";
	Q_Cloth *banner = Q_ClothManager::GetActiveCloth( 0 );
	ASSERT_NE( banner, nullptr );
	ASSERT_EQ( banner->particleCount, 81u );
	Watch();
	ASSERT_TRUE( RunFrames( 4 ) );
	const uint32_t frames = s_Frames, strips = s_Strips;
	ASSERT_TRUE( RunFrames( 10 ) );
	EXPECT_EQ( s_Strips - strips, s_Frames - frames ) << "one strip a frame for the one banner";
	// the pinned column down the pole, 0.35 apart; the pole's axis 0.15 from it
	const Q_Vector top = banner->particles[0].position;
	const Q_Vector pole( top.x - 0.15f, top.y, 0.0f );
	for ( uint32_t r = 1; r < 9; r++ ) {
		const Q_Vector &p = banner->particles[r * 9].position;
		EXPECT_NEAR( p.x, top.x, 1e-3f );
		EXPECT_NEAR( p.y, top.y, 1e-3f );
		EXPECT_NEAR( top.z - p.z, 0.35f * static_cast<float>( r ), 1e-3f );
	}
	for ( uint32_t i = 0; i < 81; i++ ) {
		const Q_Vector &p = banner->particles[i].position;
		EXPECT_GE( DistanceFromPoleAxis( p, pole ), 0.11f ) << "node " << i << " inside the pole";
		EXPECT_LT( p.Distance( top ), 6.0f ) << "node " << i << " left the banner";
	}
}
