#include "render/animation/Q_AnimationClock.h"

#include "base/Q_Math.h"

static constexpr float kMillisecond = 0.001f;
static constexpr float kMaxPasses = 2147483520.0f; // largest float below 2^31

/*
================
PassesOf

The whole number of a truncated part, as a pass count that fits int32.
================
*/
static int32_t PassesOf( float whole ) {
	if ( !( whole < kMaxPasses ) ) {
		return 2147483647;
	}
	return static_cast<int32_t>( whole );
}

/*
================
Q_AnimationClock::Q_AnimationClock
================
*/
Q_AnimationClock::Q_AnimationClock() {
	keyCount = 0;
	duration = 0.0f;
	inverseDuration = 0.0f;
	keyTimes = nullptr;
	position = 0.0f;
	speed = 0.0f;
	playing = 0;
	paused = 0;
	looping = 0;
	stopAt = 0;
	stopPosition = 0.0f;
	keyA = 0;
	keyB = 0;
	keyFactor = 0.0f;
	passCount = 0;
	positionStep = 0.0f;
	timeStep = 0.0f;
	lastTime = 0;
	passedEnd = 0;
}

/*
================
Q_AnimationClock::Init

Stores the key table and the duration; everything but the speed starts at zero.
================
*/
void Q_AnimationClock::Init( uint32_t keyCount_, float duration_, const float *keyTimes_ ) {
	const float keptSpeed = speed;
	*this = Q_AnimationClock();
	speed = keptSpeed;
	keyCount = keyCount_;
	duration = duration_;
	keyTimes = keyTimes_;
	inverseDuration = duration_ != 0.0f ? 1.0f / duration_ : 0.0f;
}

/*
================
Q_AnimationClock::SetPosition
================
*/
void Q_AnimationClock::SetPosition( float value ) {
	position = value;
	FindKeys();
}

/*
================
Q_AnimationClock::WrapPosition

Above 1 drops the whole passes, below 0 adds |trunc( value - 1 )| passes; 0 and 1 stay.
================
*/
int32_t Q_AnimationClock::WrapPosition( float &value ) {
	if ( value > 1.0f ) {
		const float whole = FloorFloat( value );
		value = value - whole;
		return PassesOf( whole );
	}
	if ( value < 0.0f ) {
		const float whole = -CeilFloat( value - 1.0f );
		value = value + whole;
		return PassesOf( whole );
	}
	return 0;
}

/*
================
Q_AnimationClock::Advance

Records the time, then moves the position by elapsed x speed / 1000 / duration when the clock runs.
================
*/
void Q_AnimationClock::Advance( uint32_t now, bool runKeySearch ) {
	const uint32_t elapsed = now - lastTime;
	passCount = 0;
	positionStep = 0.0f;
	passedEnd = 0;
	timeStep = static_cast<float>( elapsed ) * speed * kMillisecond;
	lastTime = now;
	if ( timeStep == 0.0f || !playing || paused || !( duration > 0.0f ) ) {
		return;
	}
	positionStep = inverseDuration * timeStep;
	position = position + positionStep;

	if ( stopAt ) {
		const bool reached = speed >= 0.0f ? position >= stopPosition : position <= stopPosition;
		if ( reached ) {
			position = stopPosition;
			playing = 0;
		}
	}
	if ( position > 1.0f || position < 0.0f ) {
		if ( looping ) {
			passCount = WrapPosition( position );
			passedEnd = 1;
		} else {
			position = position > 1.0f ? 1.0f : 0.0f;
			playing = 0;
		}
	}
	if ( runKeySearch ) {
		FindKeys();
	}
}

/*
================
Q_AnimationClock::PeekPosition

The advance's result at `now` with the clock left as it is; passes gets the wrapped passes.
================
*/
float Q_AnimationClock::PeekPosition( uint32_t now, int32_t &passes ) const {
	passes = 0;
	const float step = static_cast<float>( now - lastTime ) * speed * kMillisecond;
	if ( step == 0.0f || !playing || paused || !( duration > 0.0f ) ) {
		return position;
	}
	float result = position + step * inverseDuration;
	if ( stopAt ) {
		const bool reached = speed >= 0.0f ? result >= stopPosition : result <= stopPosition;
		if ( reached ) {
			result = stopPosition;
		}
	}
	if ( result > 1.0f || result < 0.0f ) {
		if ( looping ) {
			passes = WrapPosition( result );
			return result;
		}
		return result > 1.0f ? 1.0f : 0.0f;
	}
	return result;
}

/*
================
Q_AnimationClock::IsFinished
================
*/
bool Q_AnimationClock::IsFinished() const {
	if ( duration == 0.0f ) {
		return true;
	}
	if ( looping ) {
		return false;
	}
	return speed >= 0.0f ? position >= 1.0f : position <= 0.0f;
}

/*
================
Q_AnimationClock::CopyFrom
================
*/
void Q_AnimationClock::CopyFrom( const Q_AnimationClock &other ) {
	const uint8_t keptPassedEnd = passedEnd;
	*this = other;
	passedEnd = keptPassedEnd;
}

/*
================
Q_AnimationClock::FindKeys

Starts at the key proportional to the position and scans from there; a position before the first key
or after the last clamps to that key, and equal neighbouring times give factor 0.
================
*/
void Q_AnimationClock::FindKeys() {
	FindKeysIn( keyTimes, keyCount, position, keyA, keyB, keyFactor );
}

void Q_AnimationClock::FindKeysIn( const float *times, uint32_t count, float at, uint32_t &outA, uint32_t &outB,
								   float &factor ) {
	if ( count < 2 || times == nullptr ) {
		outA = 0;
		outB = 0;
		factor = 0.0f;
		return;
	}
	const int32_t last = static_cast<int32_t>( count - 1 );
	int32_t		  guess = 0;
	if ( at >= 1.0f ) {
		guess = last;
	} else if ( at > 0.0f ) {
		guess = static_cast<int32_t>( static_cast<float>( last ) * at );
		if ( guess > last ) {
			guess = last;
		}
	}

	int32_t a = -1;
	int32_t b = -1;
	if ( times[guess] <= at ) {
		for ( int32_t i = guess; i <= last; i++ ) {
			if ( times[i] > at ) {
				a = i - 1;
				b = i;
				break;
			}
			if ( times[i] == at ) {
				a = i;
				b = i;
				break;
			}
		}
		if ( b < 0 ) {
			a = last;
			b = last;
		}
	} else {
		for ( int32_t i = guess; i >= 0; i-- ) {
			if ( times[i] < at ) {
				a = i;
				b = i + 1;
				break;
			}
			if ( times[i] == at ) {
				a = i;
				b = i;
				break;
			}
		}
		if ( a < 0 ) {
			a = 0;
			b = 0;
		}
	}
	outA = static_cast<uint32_t>( a );
	outB = static_cast<uint32_t>( b );
	const float span = times[b] - times[a];
	factor = span > 0.0f ? ( at - times[a] ) / span : 0.0f;
}
