/*
 * Hands out fixed-size raw records from a free list threaded through the blocks themselves, adding
 * a block when the list runs dry and growth is allowed.
 */
#include "effects/Q_KeyBlockPool.h"

void Q_KeyBlockPool::Init( uint32_t size, uint32_t first, uint32_t grow ) {
	FreeBlocks();
	// A free record must hold a link: with 8-byte pointers, a size of 4 becomes 8.
	recordSize = size < sizeof( void * ) ? static_cast<uint32_t>( sizeof( void * ) ) : size;
	firstCount = first;
	growCount = grow;
	AllocateBlock( first );
}

bool Q_KeyBlockPool::AllocateBlock( uint32_t n ) {
	if ( n == 0 || recordSize == 0 ) {
		return false;
	}
	Block *block = new Block;
	block->bytes = new unsigned char[static_cast<size_t>( n ) * recordSize];
	// threaded in address order, the last one onto the old free list
	for ( uint32_t i = 0; i < n; i++ ) {
		unsigned char *record = block->bytes + static_cast<size_t>( i ) * recordSize;
		void		  *link = i + 1 < n ? static_cast<void *>( record + recordSize ) : freeHead;
		std::memcpy( record, &link, sizeof( link ) );
	}
	freeHead = block->bytes;
	block->next = blocks;
	blocks = block;
	return true;
}

void *Q_KeyBlockPool::Take() {
	// With a grow count of 0 AllocateBlock refuses, so an exhausted pool yields null.
	if ( freeHead == nullptr && !AllocateBlock( growCount ) ) {
		return nullptr;
	}
	void *record = freeHead;
	std::memcpy( &freeHead, record, sizeof( freeHead ) );
	return record;
}

void Q_KeyBlockPool::FreeBlocks() {
	while ( blocks != nullptr ) {
		Block *block = blocks;
		// The next link is read before its block is deleted.
		blocks = block->next;
		delete[] block->bytes;
		delete block;
	}
	freeHead = nullptr;
}
