#ifndef PLATFORM_GFX_FRAMEPACER_H
#define PLATFORM_GFX_FRAMEPACER_H

#include <cstdint>
#include <functional>

/*
===============================================================================

	Holds a window's presents to its display's refresh when vertical sync is
	asked for. A driver that waits for the retrace returns from the swap about
	a refresh period after the previous one and is never held; one that ignores
	the swap interval (a software driver, a virtual display) returns at once,
	and the pacer then waits out the rest of the period. The period runs from
	the previous swap's return, so a frame slower than a period is not slowed
	further. A swap that returns within an eighth of a period of its end is not
	held: a driver's retraces come back with that much jitter, and a display's
	true rate may be a little above the whole number it names, so waits there
	would carry into the next frames until one missed a retrace. Without
	vertical sync nothing waits.

===============================================================================
*/

namespace gfx {

class FramePacer {
public:
	static constexpr int DEFAULT_REFRESH_HZ = 60; // when the display does not say
	static constexpr int HELD_FRACTION = 8;		  // a swap this close to the period's end (1 / fraction) is let go

	using Clock = std::function<int64_t()>;		  // nanoseconds of a steady clock
	using Sleep = std::function<void( int64_t )>; // waits the nanoseconds given

	// The steady clock and the thread's sleep.
	FramePacer();
	FramePacer( Clock clock, Sleep sleep );

	// A swap has returned. refreshHz is the window's display's refresh rate (0 or less: unknown). Returns the
	// nanoseconds it asked to wait.
	int64_t AfterSwap( bool vsync, int refreshHz );

	// One refresh period at the rate (the default rate when unknown), in nanoseconds.
	static int64_t PeriodNanoseconds( int refreshHz );

private:
	Clock	clock;
	Sleep	sleep;
	int64_t previous = -1; // when the last swap returned (after its wait); -1 before the first
};

} // namespace gfx

#endif
