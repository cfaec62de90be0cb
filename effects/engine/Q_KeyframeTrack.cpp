/*
 * Keeps time-sorted keys in a doubly linked list whose nodes are carved from heap blocks, and
 * turns a time into the surrounding pair of records and a blend fraction. Insert takes nodes from
 * the free chain and adds a block when the chain is empty; blocks go back to the heap only
 * together, in FreeBlocks. Find moves the cursor, and Evaluate, Next and Previous work from where
 * it stands. Reset sets the length and must precede the inserts, since key times are clamped or
 * wrapped against it.
 */
#include "effects/engine/Q_KeyframeTrack.h"

#include <cmath>

/*
================
Q_KeyframeTrack::Q_KeyframeTrack
================
*/
Q_KeyframeTrack::Q_KeyframeTrack()
	: freeNodes( nullptr ), nodeSize( sizeof( KeyNode ) ), firstBlockCount( 0 ), laterBlockCount( 0 ), blocks( nullptr ),
	  length( 0.0f ), looping( 0 ), first( nullptr ), last( nullptr ), cursor( nullptr ) {}

/*
================
Q_KeyframeTrack::~Q_KeyframeTrack
================
*/
Q_KeyframeTrack::~Q_KeyframeTrack() {
	FreeBlocks();
}

/*
================
Q_KeyframeTrack::Init
================
*/
bool Q_KeyframeTrack::Init( uint32_t firstCount, uint32_t laterCount ) {
	firstBlockCount = firstCount;
	laterBlockCount = laterCount;
	FreeBlocks();
	return AllocateBlock( firstCount );
}

/*
================
Q_KeyframeTrack::Reset
================
*/
bool Q_KeyframeTrack::Reset( float newLength, uint32_t firstCount, uint32_t laterCount ) {
	length = newLength;
	// The keys live inside the blocks, so these pointers would dangle once the blocks are freed.
	first = last = cursor = nullptr;
	FreeBlocks();
	return Init( firstCount, laterCount );
}

/*
================
Q_KeyframeTrack::FreeBlocks
================
*/
void Q_KeyframeTrack::FreeBlocks() {
	while ( blocks != nullptr ) {
		// The link is read before the block holding it is deleted.
		Block *next = blocks->next;
		delete[] blocks->nodes;
		delete blocks;
		blocks = next;
	}
	freeNodes = nullptr;
}

/*
================
Q_KeyframeTrack::AllocateBlock

Only called with an empty free chain, so the new chain loses nothing.
================
*/
bool Q_KeyframeTrack::AllocateBlock( uint32_t n ) {
	if ( n == 0 ) {
		return false;
	}
	Block *block = new Block;
	block->nodes = new KeyNode[n];
	block->next = blocks;
	blocks = block;
	for ( uint32_t i = 0; i < n; i++ ) {
		KeyNode &node = block->nodes[i];
		node.time = 0.0f;
		node.data = nullptr;
		node.previous = nullptr;
		node.next = i + 1 < n ? &block->nodes[i + 1] : nullptr;
	}
	freeNodes = &block->nodes[0];
	return true;
}

/*
================
Q_KeyframeTrack::ReleaseNode
================
*/
void Q_KeyframeTrack::ReleaseNode( KeyNode *node ) {
	if ( node == nullptr ) {
		return;
	}
	node->data = nullptr;
	node->previous = nullptr;
	node->next = freeNodes;
	freeNodes = node;
}

/*
================
Q_KeyframeTrack::Insert

The key is placed by the time it is stored at, so a time beyond the length cannot be filed next to a key
already at the length.
================
*/
bool Q_KeyframeTrack::Insert( void *data, float time ) {
	if ( freeNodes == nullptr && !AllocateBlock( laterBlockCount ) ) {
		return false;
	}
	// A NaN fails every comparison and would otherwise be stored as the length by the clamp below.
	if ( std::isnan( time ) ) {
		return false;
	}
	KeyNode *node = freeNodes;
	freeNodes = node->next;
	// With length 10, a time of 23 is filed at 3 when looping and at 10 when not.
	if ( looping != 0 && time > length && length > 0.0f ) {
		time = std::fmod( time, length );
	}
	node->time = time < length ? time : length;
	node->data = data;
	node->next = node->previous = nullptr;

	if ( first == nullptr || last == nullptr ) {
		first = last = node;
		return true;
	}
	if ( node->time < first->time ) {
		node->next = first;
		first->previous = node;
		first = node;
		return true;
	}
	if ( node->time > last->time ) {
		node->previous = last;
		last->next = node;
		last = node;
		return true;
	}
	// The time now lies within first and last, both included, so a key found later than it always
	// has a previous one.
	for ( KeyNode *key = first; key != nullptr; key = key->next ) {
		if ( key->time == node->time ) {
			break;
		}
		if ( key->time > node->time ) {
			node->next = key;
			node->previous = key->previous;
			key->previous->next = node;
			key->previous = node;
			return true;
		}
	}
	// Reached on a duplicate time: the node taken above goes back to the chain.
	ReleaseNode( node );
	return false;
}

/*
================
Q_KeyframeTrack::Find
================
*/
void *Q_KeyframeTrack::Find( float time ) {
	if ( first == nullptr || last == nullptr || time < first->time ) {
		return nullptr;
	}
	if ( time >= last->time ) {
		if ( looping == 0 ) {
			cursor = last;
			return last->data;
		}
		// With length 10 and last key at 8, time 13 becomes 3 and is searched from the front,
		// while 9 stays 9 and ends at the last key.
		time = WrapTime( time );
	}
	// The cursor is a usable start only when it lies before the time; otherwise the walk restarts
	// at the second key, whose previous is the first.
	KeyNode *node = ( cursor != nullptr && cursor->time < time ) ? cursor : first->next;
	for ( ; node != nullptr; node = node->next ) {
		if ( node->time > time ) {
			cursor = node->previous;
			return cursor->data;
		}
	}
	cursor = last;
	return last->data;
}

/*
================
Q_KeyframeTrack::Evaluate
================
*/
float Q_KeyframeTrack::Evaluate( float time, void **current, void **next ) {
	if ( current == nullptr || next == nullptr ) {
		return 0.0f;
	}
	*current = Find( time );
	if ( *current == nullptr ) {
		*next = nullptr;
		return 0.0f;
	}
	// Find has just set the cursor to the key whose record it returned.
	const float t0 = cursor->time;
	if ( cursor->next != nullptr ) {
		*next = cursor->next->data;
		// Key times strictly increase, so the divisor is above 0.
		return ( WrapTime( time ) - t0 ) / ( cursor->next->time - t0 );
	}
	if ( looping != 0 ) {
		*next = first->data;
		// The last key blends towards the first over the rest of the length: key at 8, length 10,
		// time 9 gives 0.5. A last key at the length leaves no span to divide by.
		return length == t0 ? 0.0f : ( WrapTime( time ) - t0 ) / ( length - t0 );
	}
	*next = nullptr;
	return 0.0f;
}

/*
================
Q_KeyframeTrack::Next
================
*/
void *Q_KeyframeTrack::Next() {
	if ( cursor == nullptr ) {
		return nullptr;
	}
	// Stepping off the end without looping clears the cursor, so further steps answer null until a
	// lookup sets it again.
	cursor = cursor->next != nullptr ? cursor->next : ( looping != 0 ? first : nullptr );
	return cursor != nullptr ? cursor->data : nullptr;
}

/*
================
Q_KeyframeTrack::Previous
================
*/
void *Q_KeyframeTrack::Previous() {
	if ( cursor == nullptr ) {
		return nullptr;
	}
	cursor = cursor->previous != nullptr ? cursor->previous : ( looping != 0 ? last : nullptr );
	return cursor != nullptr ? cursor->data : nullptr;
}

/*
================
Q_KeyframeTrack::WrapTime
================
*/
float Q_KeyframeTrack::WrapTime( float time ) const {
	// A time equal to the length is kept, not turned into 0, so a key stored at the length can be
	// reached.
	return time > length && length > 0.0f ? std::fmod( time, length ) : time;
}

/*
================
Q_KeyframeTrack::GetKeyCount
================
*/
uint32_t Q_KeyframeTrack::GetKeyCount() const {
	uint32_t count = 0;
	for ( const KeyNode *key = first; key != nullptr; key = key->next ) {
		count++;
	}
	return count;
}
