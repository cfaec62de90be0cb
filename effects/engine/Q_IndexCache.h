#ifndef EFFECTS_ENGINE_Q_INDEXCACHE_H
#define EFFECTS_ENGINE_Q_INDEXCACHE_H

#include <cstdint>

#include "base/Q_File.h"
#include "base/Q_List.h"

/*
===============================================================================

	Q_IndexCache

	The pool and index table behind the effect system's caches: records
	built once with a used and a free list (taken from the front of the free
	list, given back to its end; a record whose load fails goes back to the
	front), and one (reference count, handle) entry per archive entry. T
	provides Load( index, archive ), Clear() (back to defaults), Discard()
	(back to defaults with every reference given back), the index field and
	befriends the cache for its in-use flag. Main thread only.

===============================================================================
*/

template <class T>
class Q_IndexCache {
public:
	typedef typename Q_List<T>::Node Node;

	~Q_IndexCache() {
		KillPool();
		FreeTable();
	}

	void SetSource( uint32_t count, Q_ArchiveHandle archive ) {
		FreeTable();
		tableSize = count;
		source = archive;
		if ( count > 0 ) {
			table = new Entry[count]();
		}
	}

	void FreeTable() {
		delete[] table;
		table = nullptr;
		tableSize = 0;
		source = nullptr;
	}

	void InitPool( uint32_t count ) {
		KillPool();
		if ( count == 0 ) {
			return;
		}
		used.Init( count, 0 );
		freeList.Init( count, 0 );
		records = new T[count];
		recordCount = count;
		for ( uint32_t i = 0; i < count; i++ ) {
			freeList.Append( &records[i] );
		}
	}

	// Used records cleared by `clear` and unlisted; the records freed; table entries emptied.
	template <class CLEAR>
	void KillPool( CLEAR clear ) {
		Node *node = used.GetHeadNode();
		while ( node != nullptr ) {
			clear( *node->data );
			node->data->inUse = false;
			node = node->next;
		}
		used.RemoveAll();
		freeList.RemoveAll();
		generation++;
		delete[] records;
		records = nullptr;
		recordCount = 0;
		for ( uint32_t i = 0; i < tableSize; i++ ) {
			table[i] = Entry();
		}
	}
	void KillPool() {
		KillPool( []( T & ) {} );
	}

	Node *Acquire( uint32_t index ) {
		if ( index >= tableSize || source == nullptr ) {
			return nullptr;
		}
		Entry &entry = table[index];
		if ( entry.handle != nullptr ) {
			entry.count++;
			return entry.handle;
		}
		T *record = freeList.PopFront();
		if ( record == nullptr ) {
			return nullptr;
		}
		if ( !record->Load( index, source ) ) {
			record->Discard();
			freeList.Prepend( record );
			return nullptr;
		}
		record->inUse = true;
		entry.handle = used.Append( record );
		entry.count = 1;
		return entry.handle;
	}

	Node *AcquireBlank() {
		T *record = freeList.PopFront();
		if ( record == nullptr ) {
			return nullptr;
		}
		record->Clear();
		record->inUse = true;
		return used.Append( record );
	}

	// `last` runs on a tabled record's last reference, before the record is cleared.
	template <class LAST>
	void Release( Node *handle, LAST last ) {
		T *record = Q_List<T>::GetData( handle );
		if ( record == nullptr || !record->inUse ) {
			return;
		}
		if ( record->index >= 0 && static_cast<uint32_t>( record->index ) < tableSize &&
			 table[record->index].handle == handle ) {
			Entry &entry = table[record->index];
			if ( entry.count > 1 ) {
				entry.count--;
				return;
			}
			entry = Entry();
			last( *record );
		}
		record->Clear();
		record->inUse = false;
		used.Remove( handle );
		freeList.Append( record );
	}

	uint32_t GetReferenceCount( uint32_t index ) const { return index < tableSize ? table[index].count : 0; }
	uint32_t GetFreeCount() const { return freeList.GetCount(); }
	uint32_t GetUsedCount() const { return used.GetCount(); }
	uint32_t GetTableSize() const { return tableSize; }
	// One more each time the pool is killed: handles taken under an earlier generation are gone.
	uint32_t GetGeneration() const { return generation; }

private:
	struct Entry {
		uint32_t count = 0;
		Node	*handle = nullptr;
	};

	T			   *records = nullptr;
	uint32_t		recordCount = 0;
	Q_List<T>		used;
	Q_List<T>		freeList;
	Entry		   *table = nullptr;
	uint32_t		tableSize = 0;
	Q_ArchiveHandle source = nullptr;
	uint32_t		generation = 0;
};

#endif
