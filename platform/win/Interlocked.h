#ifndef PLATFORM_WIN_INTERLOCKED_H
#define PLATFORM_WIN_INTERLOCKED_H

#include <cstdint>

/*
===============================================================================

	Interlocked counters

	Atomic operations on a 32-bit value shared between threads, each a full
	memory barrier.

===============================================================================
*/

namespace win {

using LONG = int32_t;

// Adds one and returns the new value.
inline LONG InterlockedIncrement( volatile LONG *target ) {
	return __atomic_add_fetch( target, 1, __ATOMIC_SEQ_CST );
}

// Subtracts one and returns the new value.
inline LONG InterlockedDecrement( volatile LONG *target ) {
	return __atomic_sub_fetch( target, 1, __ATOMIC_SEQ_CST );
}

// Stores value and returns the value before.
inline LONG InterlockedExchange( volatile LONG *target, LONG value ) {
	return __atomic_exchange_n( target, value, __ATOMIC_SEQ_CST );
}

// Adds value and returns the value before.
inline LONG InterlockedExchangeAdd( volatile LONG *target, LONG value ) {
	return __atomic_fetch_add( target, value, __ATOMIC_SEQ_CST );
}

// Stores exchange when the value equals comparand; returns the value before.
inline LONG InterlockedCompareExchange( volatile LONG *target, LONG exchange, LONG comparand ) {
	__atomic_compare_exchange_n( target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST );
	return comparand;
}

} // namespace win

#endif
