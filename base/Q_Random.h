#ifndef BASE_Q_RANDOM_H
#define BASE_Q_RANDOM_H

#include <cstdint>

class Q_ByteReader;
class Q_ByteWriter;

/*
===============================================================================

	Random numbers

	Q_Random is a Mersenne Twister (MT19937) whose 624-word state is filled
	from a 32-bit seed, forced odd, by repeated multiplication with 69069.
	A generator is a plain value: two generators given the same seed produce
	the same sequence from then on, whatever they produced before. Each one
	belongs to one owner and is used from one thread at a time. The float
	mapping runs in the calling thread's floating-point mode; on simulation
	threads that is the lockstep mode, so every machine gets the same bits.

===============================================================================
*/

class Q_Random {
public:
	static constexpr int	  STATE_WORDS = 624;
	static constexpr uint32_t DEFAULT_SEED = 12345;

	Q_Random();

	// Refills the state from the seed (its lowest bit forced to 1); the next draw regenerates the state.
	void	 Seed( uint32_t seed );
	// Returns the next value, uniform over 0 to 2^32 - 1.
	uint32_t Next();
	// Returns the next value modulo n; 0 without drawing when n is 0.
	uint32_t GetInt( uint32_t n );
	// Returns a value from a to b, both included; a without drawing when a equals b.
	int32_t	 GetIntInRange( int32_t a, int32_t b );
	// Returns a + ( u * ( b - a ) ) * ( 2^-32 + 2^-64 ) for the next value u: from a to b, both ends possible.
	float	 GetFloatInRange( float a, float b );

	// Writes the 624 state words, the index of the next word and the draws left (2504 bytes).
	bool					  WriteState( Q_ByteWriter &out ) const;
	// Reads what WriteState wrote; false and the generator unchanged when it is short or no reachable state.
	bool					  ReadState( Q_ByteReader &in );
	static constexpr uint32_t STATE_BYTES = ( STATE_WORDS + 2 ) * 4;

private:
	uint32_t state[STATE_WORDS];
	int		 next; // index of the word the next draw transforms
	int32_t	 left; // draws left before the state is regenerated

	uint32_t		Reload();
	static uint32_t Temper( uint32_t y );
};

#endif
