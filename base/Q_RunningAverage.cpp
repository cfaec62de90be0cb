/*
 * Maintains running averages from a sum and a count alone, without storing past samples.
 */
#include "base/Q_RunningAverage.h"

void Q_RunningAverage::Reset() {
	window = 0;
	count = 0;
	average = 0.0f;
	sum = 0.0f;
}

void Q_RunningAverage::SetWindow( uint32_t samples ) {
	window = samples;
}

float Q_RunningAverage::AddSample( float x ) {
	count++;
	// The count is zero here only after wrapping around, and the average then restarts from x.
	if ( count == 0 || window == 0 ) {
		average = x;
		sum = x;
		return average;
	}
	float s = sum + x;
	// With window 4, sum 40 and average 10, a sample of 20 gives 50 and 12.5.
	if ( count > window ) {
		s = s - average;
		sum = s;
		average = s / static_cast<float>( window );
	} else {
		sum = s;
		average = s / static_cast<float>( count );
	}
	return average;
}

void Q_RunningAverageInt::Reset() {
	window = 0;
	count = 0;
	average = 0;
	sum = 0;
}

void Q_RunningAverageInt::SetWindow( uint32_t samples ) {
	window = samples;
}

uint32_t Q_RunningAverageInt::AddSample( uint32_t x ) {
	count++;
	if ( count == 0 || window == 0 ) {
		sum = x;
		average = x;
	} else if ( count < window ) {
		sum = sum + x;
		average = sum / count;
	} else {
		sum = sum + x - average;
		average = sum / window;
	}
	return average;
}
