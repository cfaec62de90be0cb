/*
 * Folds simulation state into a 64-bit value and keeps the list of contributors that supply it.
 * The registry holds its entries packed at the front and sorted by key, so Compute and ComputeEach
 * only walk the array. Contributors are held as plain pointers, so each must be removed before it
 * is destroyed.
 */
#include "app/StateHash.h"

#include <cstring>

StateHashRegistry g_StateHashRegistry;

static constexpr uint64_t FNV_OFFSET = 0xCBF29CE484222325ull;

/*
================
StateHash::StateHash
================
*/
StateHash::StateHash() : value( FNV_OFFSET ) {
}

/*
================
StateHash::AddBytes
================
*/
void StateHash::AddBytes( const void *bytes, uint32_t n ) {
	const uint8_t *b = static_cast<const uint8_t *>( bytes );
	uint32_t	   i = 0;
	// Words are built by shifts, so the result does not depend on the machine's byte order: bytes
	// 1, 2, 3, 4 fold as 0x04030201. Six bytes fold as one word and then two single values.
	for ( ; i + 4 <= n; i += 4 ) {
		AddU32( static_cast<uint32_t>( b[i] ) | static_cast<uint32_t>( b[i + 1] ) << 8 |
				static_cast<uint32_t>( b[i + 2] ) << 16 | static_cast<uint32_t>( b[i + 3] ) << 24 );
	}
	for ( ; i < n; i++ ) {
		AddU8( b[i] );
	}
}

/*
================
StateHashRegistry::StateHashRegistry
================
*/
StateHashRegistry::StateHashRegistry() : entries(), count( 0 ) {
}

/*
================
StateHashRegistry::Add
================
*/
bool StateHashRegistry::Add( int32_t key, const StateHashContributor *contributor ) {
	if ( contributor == nullptr || count >= MAX_CONTRIBUTORS ) {
		return false;
	}
	int32_t at = 0;
	// Finds the first entry whose key is not smaller, which is either a duplicate or the insertion
	// point. Adding 20 to keys 10 and 30 stops at index 1.
	while ( at < count && entries[at].key < key ) {
		at++;
	}
	if ( at < count && entries[at].key == key ) {
		return false;
	}
	// Shifting runs from the end downwards so that no entry is overwritten before it is copied.
	for ( int32_t i = count; i > at; i-- ) {
		entries[i] = entries[i - 1];
	}
	entries[at] = { key, contributor };
	count++;
	return true;
}

/*
================
StateHashRegistry::Remove
================
*/
void StateHashRegistry::Remove( int32_t key ) {
	for ( int32_t i = 0; i < count; i++ ) {
		if ( entries[i].key == key ) {
			for ( int32_t j = i; j + 1 < count; j++ ) {
				entries[j] = entries[j + 1];
			}
			count--;
			// The vacated last entry is cleared so that no old pointer stays behind the count.
			entries[count] = {};
			return;
		}
	}
}

/*
================
StateHashRegistry::RemoveContributor
================
*/
void StateHashRegistry::RemoveContributor( const StateHashContributor *contributor ) {
	for ( int32_t i = 0; i < count; i++ ) {
		if ( entries[i].contributor == contributor ) {
			Remove( entries[i].key );
			return;
		}
	}
}

/*
================
StateHashRegistry::Clear
================
*/
void StateHashRegistry::Clear() {
	for ( int32_t i = 0; i < MAX_CONTRIBUTORS; i++ ) {
		entries[i] = {};
	}
	count = 0;
}

/*
================
StateHashRegistry::Compute

Each contributor's part is preceded by its key, so that state moving from one manager to the next changes the hash.
================
*/
uint64_t StateHashRegistry::Compute() const {
	StateHash hash;
	for ( int32_t i = 0; i < count; i++ ) {
		hash.AddI32( entries[i].key );
		entries[i].contributor->AddToStateHash( hash );
	}
	return hash.Get();
}

/*
================
StateHashRegistry::ComputeEach

The hash of each contributor's part on its own, in key order (for finding where two runs part).
================
*/
void StateHashRegistry::ComputeEach( void ( *report )( int32_t key, uint64_t hash, void *context ), void *context ) const {
	for ( int32_t i = 0; i < count; i++ ) {
		// A fresh hash per contributor keeps a difference in one from spreading to those after it.
		// The key is not folded in, so these values are not comparable with Compute's.
		StateHash hash;
		entries[i].contributor->AddToStateHash( hash );
		report( entries[i].key, hash.Get(), context );
	}
}
