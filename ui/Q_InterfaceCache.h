#ifndef UI_Q_INTERFACECACHE_H
#define UI_Q_INTERFACECACHE_H

#include <cassert>
#include <cstdint>

#include "base/Q_File.h"
#include "base/Q_InterfaceThread.h"
#include "base/Q_List.h"

/*
===============================================================================

	Q_InterfaceCache

	The pool, free and used lists and entry table behind the cursor, font
	and screen-template caches. The POOL objects live as long as the cache;
	Init puts them all on the free list in pool order and Get hands them out
	from its head. A handle is the used-list node of a loaded object. One
	archive entry is loaded once and shared by reference count; an object
	taken by other means (a template by name or a copy) has entry index -1
	and is freed by its first Release. Both lists take their nodes from one
	block of POOL, so no list operation allocates after Init.

	T provides Load( entry, archive ) -> bool (recording the entry only on
	success), Reset() (frees what it holds, entry index -1) and
	GetEntryIndex(). Only the interface thread (Q_InterfaceThread.h) gets and
	releases; debug builds assert it.

===============================================================================
*/

template <class T, uint32_t POOL>
class Q_InterfaceCache {
public:
	typedef typename Q_List<T>::Node Node;

	Q_InterfaceCache() : used( POOL, POOL ), freeList( POOL, POOL ) {}
	~Q_InterfaceCache() {
		Kill();
		FreeTable();
	}
	Q_InterfaceCache( const Q_InterfaceCache & ) = delete;
	Q_InterfaceCache &operator=( const Q_InterfaceCache & ) = delete;

	// Kill, then every pool object on the free list in pool order.
	bool Init() {
		Kill();
		for ( uint32_t i = 0; i < POOL; i++ ) {
			freeList.Append( &pool[i] );
		}
		return true;
	}

	// Resets the loaded objects and empties both lists (their node blocks freed). The entry table keeps
	// its size and archive but forgets every handle, which no longer exists.
	void Kill() {
		for ( Node *n = used.GetHeadNode(); n != nullptr; n = n->next ) {
			n->data->Reset();
		}
		used.Init( POOL, POOL );
		freeList.Init( POOL, POOL );
		for ( uint32_t i = 0; i < tableSize; i++ ) {
			table[i] = Entry();
		}
	}

	// A zeroed table of `count` entries on the archive (none for 0); an old table is freed.
	void SetArchive( uint32_t count, Q_ArchiveHandle source ) {
		FreeTable();
		archive = source;
		tableSize = count;
		if ( count > 0 ) {
			table = new Entry[count]();
		}
	}

	void FreeTable() {
		delete[] table;
		table = nullptr;
		tableSize = 0;
		archive = nullptr;
	}

	// The shared object of the entry, loaded on first use; null outside the table, before SetArchive,
	// with the pool used up or when the load fails (which leaves no trace).
	Node *Get( uint32_t entry ) {
		assert( Q_OnInterfaceThread() );
		if ( entry >= tableSize || archive == nullptr ) {
			return nullptr;
		}
		Entry &e = table[entry];
		if ( e.handle != nullptr ) {
			e.count++;
			return e.handle;
		}
		T *object = Q_List<T>::GetData( freeList.GetHeadNode() );
		if ( object == nullptr ) {
			return nullptr;
		}
		object->Reset();
		if ( !object->Load( entry, archive ) ) {
			object->Reset();
			return nullptr;
		}
		freeList.Remove( freeList.GetHeadNode() );
		e.handle = used.Append( object );
		e.count = 1;
		return e.handle;
	}

	// The first free object, reset, for a load of the caller's own; null when none is free.
	T *PeekFree() {
		T *object = Q_List<T>::GetData( freeList.GetHeadNode() );
		if ( object != nullptr ) {
			object->Reset();
		}
		return object;
	}

	// Moves the first free object (the one PeekFree gave) to the used list and returns its handle.
	Node *TakeFree() {
		assert( Q_OnInterfaceThread() );
		T *object = freeList.PopFront();
		return object != nullptr ? used.Append( object ) : nullptr;
	}

	// Drops one reference; the last one resets the object and puts it back on the free list.
	void Release( Node *handle ) {
		assert( Q_OnInterfaceThread() );
		T *object = Q_List<T>::GetData( handle );
		if ( object == nullptr ) {
			return;
		}
		const int32_t entry = object->GetEntryIndex();
		if ( entry >= 0 && static_cast<uint32_t>( entry ) < tableSize && table[entry].handle == handle ) {
			if ( table[entry].count >= 2 ) {
				table[entry].count--;
				return;
			}
			table[entry] = Entry();
		}
		object->Reset();
		used.Remove( handle );
		freeList.Append( object );
	}

	uint32_t GetReferenceCount( uint32_t entry ) const { return entry < tableSize ? table[entry].count : 0; }
	Node	*GetEntryHandle( uint32_t entry ) const { return entry < tableSize ? table[entry].handle : nullptr; }
	uint32_t GetTableSize() const { return tableSize; }
	uint32_t GetFreeCount() const { return freeList.GetCount(); }
	uint32_t GetUsedCount() const { return used.GetCount(); }
	T		&GetPoolObject( uint32_t i ) { return pool[i]; }

private:
	struct Entry {
		uint32_t count = 0;
		Node	*handle = nullptr;
	};

	T				pool[POOL];
	Q_List<T>		used;
	Q_List<T>		freeList;
	Entry		   *table = nullptr;
	uint32_t		tableSize = 0;
	Q_ArchiveHandle archive = nullptr;
};

#endif
