#ifndef APP_GAMEBUILDGATE_H
#define APP_GAMEBUILDGATE_H

#include <condition_variable>
#include <cstdint>
#include <mutex>

/*
===============================================================================

	GameBuildGate

	The loader thread and the main thread's loading frames take turns over
	the game being built. The loading frame reads what game initialisation
	writes (the units, the camera, the minimap, the interface) and draws
	through the same render device, so it never runs while a set-up step
	does: the loader holds the gate for the whole of game initialisation and
	opens it between two steps (at each load progress) for one frame when the
	main thread asked for one. A frame that finds the gate held is skipped,
	so the main thread never waits for the loader.

===============================================================================
*/

class GameBuildGate {
public:
	// How long an opened gate waits for the asked frame to begin (the main thread may have stopped asking).
	static constexpr uint32_t FRAME_WAIT_MS = 100;

	// The loader's: blocks while a frame runs.
	void Hold();
	void Release();
	// Between two set-up steps, held: lets an asked frame run to its end, then holds again.
	void Pause();

	// The main thread's: true when the frame may run (EndFrame after it); false, and a frame asked for, while
	// the loader holds the gate.
	bool TryBeginFrame();
	void EndFrame();

	// The loader's side of the gate for a scope.
	class Holder {
	public:
		explicit Holder( GameBuildGate &g ) : gate( g ) { gate.Hold(); }
		~Holder() { gate.Release(); }
		Holder( const Holder & ) = delete;
		Holder &operator=( const Holder & ) = delete;

	private:
		GameBuildGate &gate;
	};

private:
	std::mutex				build;	   // held by the loader while it builds, or by a running frame
	std::mutex				handOver;  // guards the two fields below
	std::condition_variable frameDone; // a frame began or ended
	bool					frameAsked = false;
	bool					loaderWaiting = false; // the loader waits to hold the gate
	uint32_t				frames = 0;			   // frames begun
	uint32_t				ended = 0;			   // frames ended
};

extern GameBuildGate g_GameBuildGate;

#endif
