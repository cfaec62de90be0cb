#ifndef NET_NETTURNS_H
#define NET_NETTURNS_H

#include <cstdint>

/*
===============================================================================

	Turn numbers

	A turn number is 32 bits; 0xFFFFFFFF stands for none, so the turn after
	0xFFFFFFFE is 0 and the turn before 0 is 0xFFFFFFFE.

===============================================================================
*/

static constexpr uint32_t NET_TURN_NONE = 0xFFFFFFFFu;

// The turn after t.
inline uint32_t NextNetTurn( uint32_t t ) {
	return t >= 0xFFFFFFFEu ? 0u : t + 1u;
}

// The turn before t.
inline uint32_t PrevNetTurn( uint32_t t ) {
	return t == 0u || t == NET_TURN_NONE ? 0xFFFFFFFEu : t - 1u;
}

// Turns from the older turn g to the newer turn f, across the wrap (none is skipped).
inline uint32_t NetTurnDistance( uint32_t g, uint32_t f ) {
	return f >= g ? f - g : f - g - 1u;
}

// True when turn a comes after turn b (within half the turn space).
inline bool IsNetTurnAfter( uint32_t a, uint32_t b ) {
	return a != b && NetTurnDistance( b, a ) < 0x80000000u;
}

#endif
