#ifndef PATHING_RECORDPOOL_H
#define PATHING_RECORDPOOL_H

#include <cstdint>

/*
===============================================================================

	RecordPool

	A fixed pool of records made at Create: a free list and a used list kept
	in the order records were taken. Take answers null when the pool is
	exhausted; nothing is allocated after Create.

===============================================================================
*/

template <class T>
class RecordPool {
public:
	RecordPool() = default;
	~RecordPool() { Destroy(); }
	RecordPool( const RecordPool & ) = delete;
	RecordPool &operator=( const RecordPool & ) = delete;

	void Create( int32_t newCapacity ) {
		Destroy();
		capacity = newCapacity;
		records = new T[newCapacity];
		used = new int32_t[newCapacity];
		freeSlots = new int32_t[newCapacity];
		ReleaseAll();
	}
	void Destroy() {
		delete[] records;
		delete[] used;
		delete[] freeSlots;
		records = nullptr;
		used = nullptr;
		freeSlots = nullptr;
		capacity = usedCount = freeCount = 0;
	}
	// Every record back on the free list (records are not cleared); the first record is taken first.
	void ReleaseAll() {
		usedCount = 0;
		freeCount = capacity;
		for ( int32_t i = 0; i < capacity; i++ ) {
			freeSlots[i] = capacity - 1 - i;
		}
	}
	// The first free record appended to the used list, or null when none is free.
	T *Take() {
		if ( freeCount == 0 ) {
			return nullptr;
		}
		const int32_t slot = freeSlots[--freeCount];
		used[usedCount++] = slot;
		return &records[slot];
	}
	// Unlinks a used record, keeping the order of the others, and puts it on the free list.
	void Release( T *record ) {
		const int32_t slot = static_cast<int32_t>( record - records );
		for ( int32_t i = 0; i < usedCount; i++ ) {
			if ( used[i] == slot ) {
				for ( int32_t j = i + 1; j < usedCount; j++ ) {
					used[j - 1] = used[j];
				}
				usedCount--;
				freeSlots[freeCount++] = slot;
				return;
			}
		}
	}
	int32_t GetUsedCount() const { return usedCount; }
	T	   *GetUsed( int32_t i ) const { return &records[used[i]]; }
	int32_t GetCapacity() const { return capacity; }
	T	   *GetRecord( int32_t slot ) const { return &records[slot]; }
	bool	IsCreated() const { return records != nullptr; }

private:
	T		*records = nullptr;
	int32_t *used = nullptr;
	int32_t *freeSlots = nullptr;
	int32_t	 capacity = 0;
	int32_t	 usedCount = 0;
	int32_t	 freeCount = 0;
};

#endif
