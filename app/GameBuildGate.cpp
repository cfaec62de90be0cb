#include "app/GameBuildGate.h"

#include <chrono>

GameBuildGate g_GameBuildGate;

/*
================
GameBuildGate::Hold

While the loader waits, no new frame begins: the main thread, which asks again at once, would otherwise keep taking
the gate back between its frames.
================
*/
void GameBuildGate::Hold() {
	{
		std::lock_guard<std::mutex> guard( handOver );
		loaderWaiting = true;
	}
	build.lock();
	std::lock_guard<std::mutex> guard( handOver );
	loaderWaiting = false;
}

void GameBuildGate::Release() {
	build.unlock();
}

/*
================
GameBuildGate::Pause

Nothing happens unless the main thread asked for a frame. Then the gate opens until the frame has begun and ended,
or until FRAME_WAIT_MS passed without it beginning.
================
*/
void GameBuildGate::Pause() {
	std::unique_lock<std::mutex> guard( handOver );
	if ( !frameAsked ) {
		return;
	}
	frameAsked = false;
	const uint32_t before = frames;
	build.unlock();
	const bool began = frameDone.wait_for( guard, std::chrono::milliseconds( FRAME_WAIT_MS ), [&] { return frames != before; } );
	if ( began ) {
		frameDone.wait( guard, [&] { return ended == frames; } );
	}
	guard.unlock();
	Hold();
}

bool GameBuildGate::TryBeginFrame() {
	std::lock_guard<std::mutex> guard( handOver );
	if ( loaderWaiting ) {
		return false;
	}
	if ( !build.try_lock() ) {
		frameAsked = true;
		return false;
	}
	frames++;
	frameDone.notify_all();
	return true;
}

void GameBuildGate::EndFrame() {
	{
		std::lock_guard<std::mutex> guard( handOver );
		ended = frames;
		frameDone.notify_all();
	}
	build.unlock();
}
