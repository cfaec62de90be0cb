#pragma once
// Records of a fixed pool chained into lists by pool index: `listPrevious` and `listNext`, -1 at the ends.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

template <class T>
void UnlinkPoolRecord( T *pool, T &r, int32_t &head, int32_t &tail ) {
	if ( r.listPrevious >= 0 ) {
		pool[r.listPrevious].listNext = r.listNext;
	} else {
		head = r.listNext;
	}
	if ( r.listNext >= 0 ) {
		pool[r.listNext].listPrevious = r.listPrevious;
	} else {
		tail = r.listPrevious;
	}
	r.listPrevious = r.listNext = -1;
}

// Appends the record, whose pool index is `index`.
template <class T>
void LinkPoolRecordAtTail( T *pool, T &r, int32_t index, int32_t &head, int32_t &tail ) {
	r.listPrevious = tail;
	r.listNext = -1;
	if ( tail >= 0 ) {
		pool[tail].listNext = index;
	} else {
		head = index;
	}
	tail = index;
}

// A new pool of `size` records, each given its index as `id` and chained into the free list in order; running
// out of memory ends the process.
template <class T>
T *NewLinkedPool( int32_t size, int32_t &freeHead, int32_t &freeTail ) {
	T *pool = new ( std::nothrow ) T[size];
	if ( pool == nullptr ) {
		std::fprintf( stderr, "Out of memory.\n" );
		std::abort();
	}
	for ( int32_t i = 0; i < size; i++ ) {
		pool[i].id = i;
		LinkPoolRecordAtTail( pool, pool[i], i, freeHead, freeTail );
	}
	return pool;
}
