#ifndef NET_SETUPSTATEHASH_H
#define NET_SETUPSTATEHASH_H

#include "app/StateHash.h"

// Between the session's key (0) and the random generators' (5).
constexpr StateHashKey STATE_HASH_GAME_SETUP = static_cast<StateHashKey>( 2 );

// The game set-up's fields the simulation reads, under STATE_HASH_GAME_SETUP: a session message that slipped into
// a running game shows in the next turn's hash.
class SetupStateHash : public StateHashContributor {
public:
	void AddToStateHash( StateHash &hash ) const override;
};

extern SetupStateHash g_SetupStateHash;

#endif
