#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/GameBuildGate.h"

namespace {

// Waits (bounded) until the condition holds; false when it never did.
template <class F>
bool Eventually( F condition ) {
	for ( int i = 0; i < 5000; i++ ) {
		if ( condition() ) {
			return true;
		}
		std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
	}
	return false;
}

// The loader holds the gate while it builds: a loading frame is refused then, and the one it asked for runs to its
// end at the loader's next pause, before the loader's next step.
TEST( GameBuildGate, AnAskedFrameRunsBetweenTwoStepsAndTheLoaderWaitsForItsEnd ) {
	GameBuildGate	  gate;
	std::atomic<int>  stage{ 0 }; // 1 held, 2 the frame was asked for, 3 past the pause, 4 released
	std::atomic<bool> began{ false };
	std::thread		  loader( [&] {
		  gate.Hold();
		  stage = 1;
		  while ( stage.load() != 2 ) {
			  std::this_thread::yield();
		  }
		  // a pause opens the gate for at most FRAME_WAIT_MS: pause until the frame came
		  while ( !began.load() ) {
			  gate.Pause();
			  std::this_thread::yield();
		  }
		  stage = 3;
		  gate.Release();
		  stage = 4;
	  } );
	ASSERT_TRUE( Eventually( [&] { return stage.load() == 1; } ) );
	EXPECT_FALSE( gate.TryBeginFrame() ) << "a step runs";
	stage = 2;
	ASSERT_TRUE( Eventually( [&] { return gate.TryBeginFrame(); } ) ) << "the pause lets the asked frame in";
	began = true;
	std::this_thread::sleep_for( std::chrono::milliseconds( 20 ) );
	EXPECT_EQ( stage.load(), 2 ) << "the loader waits while the frame runs";
	gate.EndFrame();
	loader.join();
	EXPECT_EQ( stage.load(), 4 );
	ASSERT_TRUE( gate.TryBeginFrame() ) << "a released gate lets every frame run";
	gate.EndFrame();
}

// A running frame keeps the loader out until it ends.
TEST( GameBuildGate, ARunningFrameKeepsTheLoaderOut ) {
	GameBuildGate	  gate;
	std::atomic<bool> held{ false };
	ASSERT_TRUE( gate.TryBeginFrame() );
	std::thread loader( [&] {
		gate.Hold();
		held = true;
		gate.Pause(); // no frame asked for: nothing to let in
		gate.Release();
	} );
	std::this_thread::sleep_for( std::chrono::milliseconds( 20 ) );
	EXPECT_FALSE( held.load() ) << "the frame still runs";
	gate.EndFrame();
	loader.join();
	EXPECT_TRUE( held.load() );
}

} // namespace
