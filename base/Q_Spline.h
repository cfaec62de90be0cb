#ifndef QZ_BASE_Q_SPLINE_H
#define QZ_BASE_Q_SPLINE_H

#include <cstdint>

#include "base/Q_Math.h"

/*
===============================================================================

	Helpers shared by the position and rotation splines

	A spline of n keys has n - 1 segments; a key parameter s is a key index
	plus the fraction into the segment that starts there. The segment of s
	and its local t, the cubic Hermite basis of t and the equal-share mapping
	from a fraction u of the path to s are the same for both splines. Keys are
	kept in index order in a growable array (blocks of 16 keys); lookups by
	index check that the key found carries the index asked for.

===============================================================================
*/

struct Q_HermiteBasis {
	float h00; // 2t^3 - 3t^2 + 1
	float h01; // 3t^2 - 2t^3
	float h10; // t^3 - 2t^2 + t
	float h11; // t^3 - t^2
};

// Basis of the local parameter t (t^2 and t^3 rounded to float).
Q_HermiteBasis SplineBasis( float t );
// Segment d and local t of key parameter s for a spline of count >= 2 keys.
void		   SplineSegment( float s, uint32_t count, uint32_t &d, float &t );
// Key parameter of the fraction u (clamped to 0..1) with equal shares per segment.
float		   SplineEqualShareParameter( float u, uint32_t count );

/*
================
Q_SplineKeys

Keys of a spline in index order.
================
*/
template <class T>
class Q_SplineKeys {
public:
	Q_SplineKeys() : keys( nullptr ), count( 0 ), capacity( 0 ) {}
	Q_SplineKeys( const Q_SplineKeys &other ) : keys( nullptr ), count( 0 ), capacity( 0 ) { *this = other; }
	~Q_SplineKeys() { Clear(); }

	Q_SplineKeys &operator=( const Q_SplineKeys &other ) {
		if ( this != &other ) {
			Clear();
			for ( uint32_t i = 0; i < other.count; i++ ) {
				Append( other.keys[i] );
			}
		}
		return *this;
	}

	void Clear() {
		delete[] keys;
		keys = nullptr;
		count = 0;
		capacity = 0;
	}

	T &Append( const T &key ) {
		if ( count == capacity ) {
			T *grown = new T[capacity + 16];
			for ( uint32_t i = 0; i < count; i++ ) {
				grown[i] = keys[i];
			}
			delete[] keys;
			keys = grown;
			capacity += 16;
		}
		keys[count] = key;
		return keys[count++];
	}

	uint32_t Count() const { return count; }
	T		&operator[]( uint32_t i ) { return keys[i]; }
	const T &operator[]( uint32_t i ) const { return keys[i]; }

	// The first key with this index, null when none; keys are in ascending index order.
	T *Find( uint32_t index ) const {
		if ( index < count && keys[index].index == index ) {
			return &keys[index];
		}
		uint32_t lo = 0;
		uint32_t hi = count;
		while ( lo < hi ) {
			const uint32_t mid = lo + ( hi - lo ) / 2;
			if ( keys[mid].index < index ) {
				lo = mid + 1;
			} else {
				hi = mid;
			}
		}
		return ( lo < count && keys[lo].index == index ) ? &keys[lo] : nullptr;
	}

private:
	T		*keys;
	uint32_t count;
	uint32_t capacity;
};

#endif
