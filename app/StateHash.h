#ifndef APP_STATEHASH_H
#define APP_STATEHASH_H

#include <cstdint>
#include <cstring>

/*
===============================================================================

	State hash

	The proof of the lockstep contract: after every simulation step the
	session folds the whole simulation state into one 64-bit value, and two
	runs of the same command stream (or a game and its replay) must produce
	the same value after every step.

	Every manager that holds simulation state contributes: it implements
	StateHashContributor and adds its fields, in a fixed order, as values
	(never pointers, never presentation state such as render time, sounds or
	the local view). Contributors are visited in order of the key they
	registered with, not in order of registration, so start-up order cannot
	change the hash. Two contributors may not share a key.

	The hash is FNV-1a with 32-bit words in place of bytes: each value of
	up to four bytes is folded in one step (a byte or bool as its value, a
	32-bit value whole), so the per-step hash of a large world costs one
	multiply per field, not per byte. Floats are added by their bit
	pattern, so -0.0 and 0.0 differ, as they may in the simulation.

===============================================================================
*/

class StateHash {
public:
	StateHash();

	// Inline: the per-step hash folds every terrain vertex, so a call per byte would dominate the step.
	void AddU8( uint8_t byte ) { AddU32( byte ); }
	void AddU32( uint32_t v ) { value = ( value ^ v ) * FNV_PRIME; }
	void AddI32( int32_t v ) { AddU32( static_cast<uint32_t>( v ) ); }
	void AddFloat( float v ) {
		uint32_t bits;
		std::memcpy( &bits, &v, sizeof( bits ) );
		AddU32( bits );
	}
	void	 AddBool( bool v ) { AddU8( v ? 1 : 0 ); }
	// Folds the bytes four at a time as little-endian words, the last one to three bytes one by one.
	void	 AddBytes( const void *bytes, uint32_t count );
	// The value folded so far.
	uint64_t Get() const { return value; }

private:
	static constexpr uint64_t FNV_PRIME = 0x00000100000001B3ull;

	uint64_t value;
};

class StateHashContributor {
public:
	virtual ~StateHashContributor() = default;
	// Adds this manager's simulation state, field by field in a fixed order.
	virtual void AddToStateHash( StateHash &hash ) const = 0;
};

// Keys of the contributors; a manager's key fixes its place in the hash.
enum StateHashKey : int32_t {
	STATE_HASH_SESSION = 0,	  // clock, turn controller, timed events (app itself)
	STATE_HASH_RANDOM = 5,	  // the simulation's random generators
	STATE_HASH_COMMANDS = 10, // game command stream
	STATE_HASH_TERRAIN = 20,
	STATE_HASH_WEATHER = 21,	 // humidity, wind, lightning and wind-event schedules, gusts, bursts
	STATE_HASH_TIME_OF_DAY = 22, // sun time, windows, light change
	STATE_HASH_CORRUPTION = 23,	 // land corruption: grid bits 1 to 11, active epicentres
	STATE_HASH_PLAYERS = 30,
	STATE_HASH_FOG_OF_WAR = 31,	   // sight planes, lists, share matrix
	STATE_HASH_GAME_SWITCHES = 32, // instant buildings, fast production (a byte each)
	STATE_HASH_OBJECTS = 40,
	STATE_HASH_MODELS = 41,	   // edited attachment points of both world model managers
	STATE_HASH_PROXIMITY = 45, // the twelve proximity indexes
	STATE_HASH_PATHING = 50,
	STATE_HASH_UNITS = 60,
	STATE_HASH_ORDERS = 70,
	STATE_HASH_SELECTION = 75, // the players' synchronised selections and control groups
	STATE_HASH_BUILDINGS = 80,
	STATE_HASH_POWERS = 90,
	STATE_HASH_BATTLE_GEAR = 91,
	STATE_HASH_GLOBAL_SPELLS = 92,
	STATE_HASH_MAGIC_RADIUS = 93,
	STATE_HASH_PLACES_OF_POWER = 94, // places in list order: id, type, hosts, owner, radius, score timer, affected units
	STATE_HASH_TECHNIQUES = 95,		 // grants in force in order: id, technique, player
	STATE_HASH_AI = 100,
	STATE_HASH_SCRIPT = 110,
	STATE_HASH_SCRIPT_EFFECTS = 111, // the script effect token counter
	STATE_HASH_TESTS = 1000			 // test fixtures
};

class StateHashRegistry {
public:
	static constexpr int32_t MAX_CONTRIBUTORS = 32;

	StateHashRegistry();

	// Adds contributor under key; false when the key is taken, the registry is full or contributor is null.
	bool	Add( int32_t key, const StateHashContributor *contributor );
	// Removes the contributor registered under key; nothing when there is none.
	void	Remove( int32_t key );
	// Removes contributor wherever it is registered.
	void	RemoveContributor( const StateHashContributor *contributor );
	// Forgets every contributor.
	void	Clear();
	int32_t Count() const { return count; }

	// Hash of every contributor's state, in key order.
	uint64_t Compute() const;
	// Hands each contributor's own hash to report, in key order.
	void	 ComputeEach( void ( *report )( int32_t key, uint64_t hash, void *context ), void *context ) const;

private:
	struct Entry {
		int32_t						key;
		const StateHashContributor *contributor;
	};
	Entry	entries[MAX_CONTRIBUTORS]; // sorted by key
	int32_t count;
};

extern StateHashRegistry g_StateHashRegistry;

#endif
