#ifndef EFFECTS_Q_RECORDPOOL_H
#define EFFECTS_Q_RECORDPOOL_H

#include <cstdint>
#include <new>

/*
===============================================================================

	Q_RecordPool

	A pool of constructed records of one type, allocated in blocks and
	threaded through a free list. Take pops the free head, growing the pool
	by the grow count when it is empty (never, when the grow count is 0);
	GiveBack pushes a record back without tearing it down, so a record keeps
	what it held for its next user. Init tears every record down and starts
	again with one block of the first count.

===============================================================================
*/

template <typename T>
class Q_RecordPool {
public:
	Q_RecordPool() : freeHead( nullptr ), blocks( nullptr ), firstCount( 0 ), growCount( 0 ), total( 0 ), freeCount( 0 ) {}
	~Q_RecordPool() { FreeBlocks(); }
	Q_RecordPool( const Q_RecordPool & ) = delete;
	Q_RecordPool &operator=( const Q_RecordPool & ) = delete;

	// Tears down and frees every block, then allocates the first block.
	void Init( uint32_t first, uint32_t grow );
	// False for n = 0; n new records in one block, the block's first record the free head.
	bool AllocateBlock( uint32_t n );
	// The free head, growing first when the free list is empty; null when it cannot grow.
	T	*Take();
	// Back onto the free list, not torn down; nothing for null.
	void GiveBack( T *record );
	// Tears down and frees every block; the pool is empty.
	void FreeBlocks();

	uint32_t GetFirstCount() const { return firstCount; }
	uint32_t GetGrowCount() const { return growCount; }
	// Records in every block, and those on the free list.
	uint32_t GetTotal() const { return total; }
	uint32_t GetFreeCount() const { return freeCount; }

private:
	struct Slot {
		alignas( T ) unsigned char storage[sizeof( T )];
		Slot *link;
		T	 *Record() { return std::launder( reinterpret_cast<T *>( storage ) ); }
	};
	struct Block {
		Block	*next;
		uint32_t count;
		Slot	*slots;
	};

	Slot	*freeHead;
	Block	*blocks;
	uint32_t firstCount;
	uint32_t growCount;
	uint32_t total;
	uint32_t freeCount;
};

template <typename T>
void Q_RecordPool<T>::Init( uint32_t first, uint32_t grow ) {
	FreeBlocks();
	firstCount = first;
	growCount = grow;
	AllocateBlock( first );
}

template <typename T>
bool Q_RecordPool<T>::AllocateBlock( uint32_t n ) {
	if ( n == 0 ) {
		return false;
	}
	Block *block = new Block;
	block->count = n;
	block->slots = new Slot[n];
	for ( uint32_t i = 0; i < n; i++ ) {
		new ( block->slots[i].storage ) T();
		block->slots[i].link = i + 1 < n ? &block->slots[i + 1] : freeHead;
	}
	freeHead = &block->slots[0];
	block->next = blocks;
	blocks = block;
	total += n;
	freeCount += n;
	return true;
}

template <typename T>
T *Q_RecordPool<T>::Take() {
	if ( freeHead == nullptr && !AllocateBlock( growCount ) ) {
		return nullptr;
	}
	Slot *slot = freeHead;
	freeHead = slot->link;
	slot->link = nullptr;
	freeCount--;
	return slot->Record();
}

template <typename T>
void Q_RecordPool<T>::GiveBack( T *record ) {
	if ( record == nullptr ) {
		return;
	}
	// the record is the slot's first member
	Slot *slot = reinterpret_cast<Slot *>( reinterpret_cast<unsigned char *>( record ) );
	slot->link = freeHead;
	freeHead = slot;
	freeCount++;
}

template <typename T>
void Q_RecordPool<T>::FreeBlocks() {
	while ( blocks != nullptr ) {
		Block *block = blocks;
		blocks = block->next;
		for ( uint32_t i = 0; i < block->count; i++ ) {
			block->slots[i].Record()->~T();
		}
		delete[] block->slots;
		delete block;
	}
	freeHead = nullptr;
	total = 0;
	freeCount = 0;
}

#endif
