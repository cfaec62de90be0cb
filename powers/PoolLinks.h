#pragma once
// Records of a fixed pool chained into lists by pool index: `listPrevious` and `listNext`, -1 at the ends.

#include <cstdint>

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
