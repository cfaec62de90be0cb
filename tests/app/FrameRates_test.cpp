// The main frame's turn, step and frame rates across its reset: each game start resets them, and they go on
// measuring afterwards (the camera's scroll step, the automatic detail and the fog fades divide by the frame rate).

#include <gtest/gtest.h>

#include "app/MainFrame.h"
#include "platform/win/Clock.h"

namespace {

constexpr int64_t MS = 1000000;

class FrameRatesTest : public ::testing::Test {
protected:
	void SetUp() override { win::UseVirtualClock( 9000 * MS ); }
	void TearDown() override {
		g_MainFrame.Reset();
		win::UseRealClock();
	}
	// One drawn frame every 20 ms for two seconds; the last rate.
	static float DrawFramesEvery20Ms( Q_FrameRateCounter &counter ) {
		float rate = 0.0f;
		for ( int i = 0; i < 100; i++ ) {
			win::AdvanceVirtualClock( 20 * MS );
			rate = counter.Update( 1 );
		}
		return rate;
	}
};

TEST_F( FrameRatesTest, EveryRateStillMeasuresAfterTheFrameIsReset ) {
	for ( int reset = 0; reset < 2; reset++ ) {
		g_MainFrame.Reset();
		for ( Q_FrameRateCounter *c : { &g_PerformanceStats.turnRate, &g_PerformanceStats.stepRate, &g_PerformanceStats.frameRate } ) {
			EXPECT_NEAR( DrawFramesEvery20Ms( *c ), 50.0f, 1.0f ) << "after reset " << reset;
		}
	}
	// frames in no measurable time between two readings that are a second apart: one second's average, not the
	// rate of the last interval alone
	g_MainFrame.Reset();
	DrawFramesEvery20Ms( g_PerformanceStats.frameRate );
	g_PerformanceStats.frameRate.Update( 1 );
	EXPECT_NEAR( g_PerformanceStats.frameRate.GetFramesPerSecond(), 51.0f, 1.0f );
}

} // namespace
