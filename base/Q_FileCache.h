#pragma once
// Q_FileCache: contents of archive entries kept in memory while in use, and afterwards while room allows.
//
// Contents live in one fixed arena cut into regions that cover it in order of offset, without gaps or
// overlaps. An entry that is needed and not in the arena is read into the run of unlocked regions
// whose newest load is the oldest (equal stamps: the earlier run), evicting what was there; when no
// run of unlocked regions is large enough, it is read into a heap copy of its own that lives only
// while it is locked. A region with locks is never evicted, merged or resized. The cache holds no lock
// of its own: callers serialise every call.

#include "base/Q_File.h"
#include "base/Q_String.h"
#include "base/Q_ValueList.h"

#include <cstdint>

struct Q_FileCacheEntry;
struct Q_FileCacheRegion;
// An entry's handle: its node in the entry list.
typedef Q_ListNode<Q_FileCacheEntry> *Q_FileCacheHandle;

struct Q_FileCacheEntry {
	Q_String		   name; // the entry's full path as its archive reports it
	Q_ArchiveHandle	   archive;
	uint32_t		   size;
	bool			   locked;	 // outstanding locks
	Q_FileCacheRegion *region;	 // the arena region holding the contents, or null
	uint8_t			  *heapCopy; // the heap buffer holding the contents, or null
	uint32_t		   heapLocks;
};

struct Q_FileCacheRegion {
	uint32_t		  offset;
	uint32_t		  size;
	uint32_t		  locks; // 0: may be evicted
	uint32_t		  stamp; // the load counter when last loaded; 0 for free space
	Q_FileCacheHandle owner; // the entry whose contents it holds, or null
};

class Q_FileCache {
public:
	Q_FileCache();
	~Q_FileCache();
	Q_FileCache( const Q_FileCache & ) = delete;
	Q_FileCache &operator=( const Q_FileCache & ) = delete;

	// False while locks are outstanding; else a new arena of `size` bytes (one free region), every
	// entry not loaded, load counter and statistics 0.
	bool			   SetArenaSize( uint32_t size );
	// False while locks are outstanding; else every entry is forgotten and no region has an owner.
	bool			   Clear();
	// The entry for entry `index` of the archive (the first of the same name and archive, else a new
	// one); null when it cannot be opened or sized.
	Q_FileCacheHandle  Register( uint32_t index, const Q_ArchiveHandle &archive );
	// The contents' address and size; false for a handle that is not an entry or unreadable contents.
	bool			   Lock( Q_FileCacheHandle entry, const uint8_t **data, uint32_t *size );
	// True when a lock was released.
	bool			   Unlock( Q_FileCacheHandle entry );
	// Locks of the locked entries: their region's locks, else their heap locks.
	uint32_t		   CountLocks() const;
	// The region chosen for a load of n bytes, prepared to exactly n bytes; null when no run fits.
	Q_FileCacheRegion *FindArenaSpace( uint32_t n );
	bool			   LoadIntoArena( Q_FileCacheHandle entry, const uint8_t **data, uint32_t *size );
	bool			   LoadHeapCopy( Q_FileCacheHandle entry, const uint8_t **data, uint32_t *size );

	// Statistics.
	uint32_t							  GetHits() const { return hits; }
	uint32_t							  GetMisses() const { return misses; }
	uint32_t							  GetHeapLoads() const { return heapLoads; }
	uint32_t							  GetHeapBytesLoaded() const { return heapBytesLoaded; }
	uint32_t							  GetHeapBytesNow() const { return heapBytesNow; }
	uint32_t							  GetHeapBytesPeak() const { return heapBytesPeak; }
	uint32_t							  GetArenaSize() const { return arenaSize; }
	const uint8_t						 *GetArena() const { return arena; }
	const Q_ValueList<Q_FileCacheRegion> &GetRegions() const { return regions; }
	uint32_t							  GetNumEntries() const { return entries.GetCount(); }

private:
	bool IsEntry( Q_FileCacheHandle entry ) const;
	// The region loses its owner; a live owner loses its region.
	void DetachOwner( Q_FileCacheRegion &region );
	void FreeHeapCopies();

	uint32_t					   loadCounter;
	uint32_t					   arenaSize;
	uint8_t						  *arena;
	Q_ValueList<Q_FileCacheEntry>  entries;
	Q_ValueList<Q_FileCacheRegion> regions;
	uint32_t					   hits;
	uint32_t					   misses;
	uint32_t					   heapLoads;
	uint32_t					   heapBytesLoaded;
	uint32_t					   heapBytesNow;
	uint32_t					   heapBytesPeak;
};

// The engine's one file cache (the sound layer's).
extern Q_FileCache g_FileCache;
