#ifndef EFFECTS_ENGINE_Q_KEYFRAMETRACK_H
#define EFFECTS_ENGINE_Q_KEYFRAMETRACK_H

#include <cstdint>

/*
===============================================================================

	Q_KeyframeTrack

	A time-keyed track: keys in strictly increasing time, each pointing at
	a key record its owner keeps elsewhere (the track never owns or reads
	them). A lookup at time t answers the current key (the last one at or
	before t), the next one and how far between the two t lies; the owner
	interpolates its records with that fraction.

	Every key time is at most the length; a time beyond it is stored as the
	length (a looping track first takes it modulo the length), and a time
	equal to a stored one is refused. Key nodes come from blocks: the first
	of the size Init names, later ones of the later size (0: none, so the
	track holds at most the first block's keys).

	The cursor is the key the last lookup found. It only shortens the
	search: a lookup answers the same whatever the cursor, so readers may
	share one track.

===============================================================================
*/

class Q_KeyframeTrack {
public:
	struct KeyNode {
		float	 time;
		void	*data;
		KeyNode *next;
		KeyNode *previous;
	};

	Q_KeyframeTrack();
	~Q_KeyframeTrack();
	Q_KeyframeTrack( const Q_KeyframeTrack & ) = delete;
	Q_KeyframeTrack &operator=( const Q_KeyframeTrack & ) = delete;

	// Stores both counts, frees every block and allocates a first block; false for a first count of 0.
	// The keys are not touched.
	bool Init( uint32_t firstCount, uint32_t laterCount );
	// An empty track of the length with a fresh first block; the looping flag stays.
	bool Reset( float length, uint32_t firstCount, uint32_t laterCount );
	// Frees every block; the key pointers are not touched (Reset nulls them first).
	void FreeBlocks();
	// A block of n nodes becomes the free chain; false for 0.
	bool AllocateBlock( uint32_t n );
	// The node back on the free chain (nothing for null).
	void ReleaseNode( KeyNode *node );

	// Files the record under the time; false for a time equal to a filed one or when no node is free.
	bool  Insert( void *data, float time );
	// The record current at the time (null before the first key or on an empty track); moves the cursor.
	void *Find( float time );
	// Current and next record at the time and the fraction between them; 0 and nothing written when an
	// output is null.
	float Evaluate( float time, void **current, void **next );
	// The record after (before) the cursor, wrapping while looping; null at the end otherwise.
	void *Next();
	void *Previous();
	float GetCursorTime() const { return cursor != nullptr ? cursor->time : 0.0f; }
	// The truncating remainder of time by the length when time is beyond it; otherwise time.
	float WrapTime( float time ) const;

	bool	 IsLooping() const { return looping != 0; }
	void	 SetLooping( bool on ) { looping = on ? 1 : 0; }
	float	 GetLength() const { return length; }
	uint32_t GetKeyCount() const;
	KeyNode *GetFirstKey() const { return first; }
	KeyNode *GetLastKey() const { return last; }

	// The interface toolkit's names: Reset keeping the length, Lookup for Evaluate.
	bool  Reset( uint32_t firstCount, uint32_t laterCount ) { return Reset( length, firstCount, laterCount ); }
	float Lookup( float time, void **current, void **next ) { return Evaluate( time, current, next ); }

private:
	struct Block {
		KeyNode *nodes;
		Block	*next;
	};

	KeyNode *freeNodes;
	uint32_t nodeSize;
	uint32_t firstBlockCount;
	uint32_t laterBlockCount;
	Block	*blocks;
	float	 length;
	uint8_t	 looping;
	KeyNode *first;
	KeyNode *last;
	KeyNode *cursor;
};

#endif
