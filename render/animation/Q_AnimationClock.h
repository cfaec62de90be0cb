#ifndef RENDER_ANIMATION_Q_ANIMATIONCLOCK_H
#define RENDER_ANIMATION_Q_ANIMATIONCLOCK_H

#include <cstdint>

/*
===============================================================================

	Animation clock

	Turns caller times in milliseconds into a normalised position 0..1 along
	one animation: forward or backward at a speed, looping or stopping at the
	ends or at a stop position, counting the passes completed by the last
	advance. Given a table of normalised key times (ascending, 0.0 to 1.0, not
	owned) it finds the two keys around the position and the blend factor
	between them.

	The elapsed time is the unsigned difference of two millisecond counts, so
	it is right across the wrap of the counter. Float-to-integer steps
	truncate toward zero. Owners start a clock by writing its fields (playing
	1, paused 0, looping, stop-at 0, last time, keys and steps zeroed).

	A clock driven by the simulation is simulation state: its owner adds it to
	the state hash with AddToStateHash (any hash with AddU8, AddU32, AddI32
	and AddFloat).

===============================================================================
*/

class Q_AnimationClock {
public:
	uint32_t	 keyCount;
	float		 duration;		  // seconds of one pass
	float		 inverseDuration; // 0 for a zero duration
	const float *keyTimes;		  // keyCount normalised times, owned by the track
	float		 position;
	float		 speed;
	uint8_t		 playing;
	uint8_t		 paused;
	uint8_t		 looping;
	uint8_t		 stopAt;
	float		 stopPosition;
	uint32_t	 keyA;
	uint32_t	 keyB;
	float		 keyFactor;
	int32_t		 passCount;	   // whole passes of the last advance
	float		 positionStep; // normalised distance of the last advance, before wrapping
	float		 timeStep;	   // seconds of the last advance
	uint32_t	 lastTime;
	uint8_t		 passedEnd;

	Q_AnimationClock();

	// Stores the three, zeroes everything else but the speed; the clock is left stopped at 0.
	void		Init( uint32_t keyCount, float duration, const float *keyTimes );
	// Stores the position unchecked and runs the key search.
	void		SetPosition( float position );
	// Moves the clock to the time `now`.
	void		Advance( uint32_t now, bool runKeySearch );
	// The position Advance would reach at `now`, without changing the clock.
	float		PeekPosition( uint32_t now, int32_t &passes ) const;
	// True for a zero duration; false when looping; else whether the playing direction's end is reached.
	bool		IsFinished() const;
	// Every field but passed end.
	void		CopyFrom( const Q_AnimationClock &other );
	// Key A, key B and the factor for the current position.
	void		FindKeys();
	// The same search over any key table (keyCount normalised times) at a position.
	static void FindKeysIn( const float *times, uint32_t count, float at, uint32_t &outA, uint32_t &outB, float &factor );

	template <class HASH>
	void AddToStateHash( HASH &hash ) const;

	// Wraps a position beyond 0..1 by whole passes; returns the passes (clamped to int32).
	static int32_t WrapPosition( float &value );
};

/*
================
Q_AnimationClock::AddToStateHash

Every field that the advance and the key search change or read, in declaration order; not the key-time pointer.
================
*/
template <class HASH>
void Q_AnimationClock::AddToStateHash( HASH &hash ) const {
	hash.AddU32( keyCount );
	hash.AddFloat( duration );
	hash.AddFloat( inverseDuration );
	hash.AddFloat( position );
	hash.AddFloat( speed );
	hash.AddU8( playing );
	hash.AddU8( paused );
	hash.AddU8( looping );
	hash.AddU8( stopAt );
	hash.AddFloat( stopPosition );
	hash.AddU32( keyA );
	hash.AddU32( keyB );
	hash.AddFloat( keyFactor );
	hash.AddI32( passCount );
	hash.AddFloat( positionStep );
	hash.AddFloat( timeStep );
	hash.AddU32( lastTime );
	hash.AddU8( passedEnd );
}

#endif
