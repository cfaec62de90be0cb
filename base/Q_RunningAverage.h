#ifndef BASE_Q_RUNNINGAVERAGE_H
#define BASE_Q_RUNNINGAVERAGE_H

#include <cstdint>

/*
===============================================================================

	Running averages

	An average over a window of samples. Until the window is full it is the
	mean of the samples so far; after that each new sample displaces one
	average-sized share of the sum instead of the oldest sample, so the
	average follows the samples as an exponential moving average with weight
	1 / window. A window of 0 makes every sample the average. The owner sets
	the window; Q_RunningAverage takes float samples, Q_RunningAverageInt
	unsigned 32-bit ones with truncating division and wrapping sums.

===============================================================================
*/

class Q_RunningAverage {
public:
	uint32_t window = 0;
	uint32_t count = 0;
	float	 average = 0.0f;
	float	 sum = 0.0f;

	// Zeroes all four fields.
	void  Reset();
	// Sets the number of samples averaged.
	void  SetWindow( uint32_t samples );
	// Adds a sample and returns the new average.
	float AddSample( float x );
	// Returns the current average.
	float GetAverage() const { return average; }
};

class Q_RunningAverageInt {
public:
	uint32_t window = 0;
	uint32_t count = 0;
	uint32_t average = 0;
	uint32_t sum = 0;

	// Zeroes all four fields.
	void	 Reset();
	// Sets the number of samples averaged.
	void	 SetWindow( uint32_t samples );
	// Adds a sample and returns the new average.
	uint32_t AddSample( uint32_t x );
	// Returns the current average.
	uint32_t GetAverage() const { return average; }
};

#endif
