#include "base/Q_FileCache.h"

Q_FileCache g_FileCache;

/*
Both lists empty (blocks of 128), no arena, all counters 0.
*/
Q_FileCache::Q_FileCache()
	: loadCounter( 0 ), arenaSize( 0 ), arena( nullptr ), hits( 0 ), misses( 0 ), heapLoads( 0 ), heapBytesLoaded( 0 ),
	  heapBytesNow( 0 ), heapBytesPeak( 0 ) {
	entries.Init( 128, 128 );
	regions.Init( 128, 128 );
}

/*
Frees the arena, the heap copies, the entries with their names and the regions.
*/
Q_FileCache::~Q_FileCache() {
	FreeHeapCopies();
	delete[] arena;
	entries.Clear();
	regions.Clear();
}

/*
Frees every heap copy (they exist only while locked).
*/
void Q_FileCache::FreeHeapCopies() {
	for ( Q_FileCacheHandle n = entries.GetHeadNode(); n != nullptr; n = n->next ) {
		delete[] n->data.heapCopy;
		n->data.heapCopy = nullptr;
		n->data.heapLocks = 0;
	}
}

/*
Refused while locked; otherwise a new arena as one free region, entries reset, counters 0.
*/
bool Q_FileCache::SetArenaSize( uint32_t size ) {
	if ( CountLocks() != 0 ) {
		return false;
	}
	delete[] arena;
	arena = nullptr;
	arenaSize = 0;
	regions.Clear();
	FreeHeapCopies();
	for ( Q_FileCacheHandle n = entries.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data.locked = false;
		n->data.region = nullptr;
	}
	loadCounter = 0;
	hits = misses = heapLoads = heapBytesLoaded = heapBytesNow = heapBytesPeak = 0;
	if ( size > 0 ) {
		arena = new uint8_t[size];
		arenaSize = size;
		regions.Append( Q_FileCacheRegion{ 0, size, 0, 0, nullptr } );
	}
	return true;
}

/*
Refused while locked; otherwise the entries go and the regions keep their contents without owners.
*/
bool Q_FileCache::Clear() {
	if ( CountLocks() != 0 ) {
		return false;
	}
	FreeHeapCopies();
	entries.Clear();
	for ( Q_ListNode<Q_FileCacheRegion> *r = regions.GetHeadNode(); r != nullptr; r = r->next ) {
		r->data.owner = nullptr;
	}
	return true;
}

/*
Opens the archive entry for its name and size, then finds or appends the entry.
*/
Q_FileCacheHandle Q_FileCache::Register( uint32_t index, const Q_ArchiveHandle &archive ) {
	Q_File file;
	if ( !file.OpenArchiveEntry( index, archive ) ) {
		return nullptr;
	}
	Q_PathString name;
	uint32_t	 size = 0;
	bool		 ok = file.GetName( name ) && file.GetSize( &size );
	file.Close();
	if ( !ok ) {
		return nullptr;
	}
	for ( Q_FileCacheHandle n = entries.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data.archive == archive && n->data.name.Compare( name, true ) == 0 ) {
			return n;
		}
	}
	Q_FileCacheEntry entry;
	entry.name.Assign( name );
	entry.archive = archive;
	entry.size = size;
	entry.locked = false;
	entry.region = nullptr;
	entry.heapCopy = nullptr;
	entry.heapLocks = 0;
	return entries.Append( entry );
}

/*
Whether the handle is a node of the entry list.
*/
bool Q_FileCache::IsEntry( Q_FileCacheHandle entry ) const {
	if ( entry == nullptr ) {
		return false;
	}
	for ( Q_FileCacheHandle n = entries.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n == entry ) {
			return true;
		}
	}
	return false;
}

/*
Arena region, else heap copy, else a miss that loads into the arena or, failing that, a heap copy.
*/
bool Q_FileCache::Lock( Q_FileCacheHandle handle, const uint8_t **data, uint32_t *size ) {
	if ( !IsEntry( handle ) ) {
		return false;
	}
	Q_FileCacheEntry &entry = handle->data;
	if ( entry.region != nullptr ) {
		hits++;
		entry.locked = true;
		entry.region->locks++;
		*data = arena + entry.region->offset;
		*size = entry.region->size;
		return true;
	}
	if ( entry.heapCopy != nullptr ) {
		hits++;
		entry.heapLocks++;
		entry.locked = true;
		*data = entry.heapCopy;
		*size = entry.size;
		return true;
	}
	misses++;
	if ( LoadIntoArena( handle, data, size ) ) {
		return true;
	}
	return LoadHeapCopy( handle, data, size );
}

/*
Reads the whole file into the chosen region, which then carries the lock, the next stamp and the owner.
*/
bool Q_FileCache::LoadIntoArena( Q_FileCacheHandle handle, const uint8_t **data, uint32_t *size ) {
	Q_FileCacheEntry &entry = handle->data;
	if ( entry.size == 0 ) {
		return false; // nothing to read: no zero-length region is cut
	}
	Q_FileCacheRegion *region = FindArenaSpace( entry.size );
	if ( region == nullptr ) {
		return false;
	}
	if ( ReadWholeFileFrom( entry.name, arena + region->offset, entry.size, entry.archive ) != entry.size ) {
		return false; // the region stays, unlocked and without an owner
	}
	region->locks++;
	region->stamp = loadCounter++;
	region->owner = handle;
	entry.region = region;
	entry.locked = true;
	*data = arena + region->offset;
	*size = region->size;
	return true;
}

/*
Reads the whole file into a new heap buffer that lives while it is locked.
*/
bool Q_FileCache::LoadHeapCopy( Q_FileCacheHandle handle, const uint8_t **data, uint32_t *size ) {
	Q_FileCacheEntry &entry = handle->data;
	entry.heapCopy = new uint8_t[entry.size > 0 ? entry.size : 1];
	if ( entry.size == 0 || ReadWholeFileFrom( entry.name, entry.heapCopy, entry.size, entry.archive ) != entry.size ) {
		delete[] entry.heapCopy;
		entry.heapCopy = nullptr;
		return false;
	}
	entry.heapLocks++;
	entry.locked = true;
	heapLoads++;
	heapBytesLoaded += entry.size;
	heapBytesNow += entry.size;
	if ( heapBytesNow > heapBytesPeak ) {
		heapBytesPeak = heapBytesNow;
	}
	*data = entry.heapCopy;
	*size = entry.size;
	return true;
}

/*
A region's lock, else a heap lock (the last one frees the copy); false when the entry holds no lock.
*/
bool Q_FileCache::Unlock( Q_FileCacheHandle handle ) {
	if ( !IsEntry( handle ) ) {
		return false;
	}
	Q_FileCacheEntry &entry = handle->data;
	if ( entry.region != nullptr && entry.region->locks > 0 ) {
		if ( --entry.region->locks == 0 ) {
			entry.locked = false;
		}
		return true;
	}
	if ( entry.heapCopy != nullptr ) {
		if ( entry.heapLocks > 0 ) {
			entry.heapLocks--;
		}
		if ( entry.heapLocks == 0 ) {
			delete[] entry.heapCopy;
			entry.heapCopy = nullptr;
			entry.locked = false;
			heapBytesNow -= entry.size;
		}
		return true;
	}
	return false;
}

/*
Sum over the locked entries of their region's locks, else their heap locks.
*/
uint32_t Q_FileCache::CountLocks() const {
	uint32_t locks = 0;
	for ( Q_FileCacheHandle n = entries.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data.locked ) {
			locks += n->data.region != nullptr ? n->data.region->locks : n->data.heapLocks;
		}
	}
	return locks;
}

/*
The region loses its owner; an owner that is still an entry loses its region.
*/
void Q_FileCache::DetachOwner( Q_FileCacheRegion &region ) {
	if ( region.owner != nullptr && IsEntry( region.owner ) && region.owner->data.region == &region ) {
		region.owner->data.region = nullptr;
	}
	region.owner = nullptr;
}

/*
Every unlocked region starts a run that takes the following unlocked regions until it holds n bytes;
the run whose newest stamp is smallest wins (the earlier on equal stamps). Its regions are merged into
the first, and what exceeds n becomes a free region behind it.
*/
Q_FileCacheRegion *Q_FileCache::FindArenaSpace( uint32_t n ) {
	Q_ListNode<Q_FileCacheRegion> *best = nullptr;
	uint32_t					   bestStamp = 0xFFFFFFFF;
	for ( Q_ListNode<Q_FileCacheRegion> *r = regions.GetHeadNode(); r != nullptr; r = r->next ) {
		if ( r->data.locks != 0 ) {
			continue;
		}
		uint64_t total = r->data.size;
		uint32_t newest = r->data.stamp;
		for ( Q_ListNode<Q_FileCacheRegion> *next = r->next; total < n && next != nullptr && next->data.locks == 0;
			  next = next->next ) {
			total += next->data.size;
			if ( next->data.stamp > newest ) {
				newest = next->data.stamp;
			}
		}
		if ( total >= n && ( best == nullptr || newest < bestStamp ) ) {
			best = r;
			bestStamp = newest;
		}
	}
	if ( best == nullptr ) {
		return nullptr;
	}
	Q_FileCacheRegion &chosen = best->data;
	DetachOwner( chosen );
	while ( chosen.size < n ) {
		Q_ListNode<Q_FileCacheRegion> *next = best->next;
		DetachOwner( next->data );
		chosen.size += next->data.size;
		regions.RemoveNode( next );
	}
	if ( chosen.size > n ) {
		regions.InsertAfter( Q_FileCacheRegion{ chosen.offset + n, chosen.size - n, 0, 0, nullptr }, best );
		chosen.size = n;
	}
	return &chosen;
}
