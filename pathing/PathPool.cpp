/*
 * Hands out paths and waypoints from arrays made by Init and takes them back. Each slot sits on
 * one of two doubly linked lists, free or used, threaded through poolPrev and poolNext; handing
 * out moves a slot from the free list to the head of the used one, and giving back reverses that.
 * PathPool owns the waypoint pool, and FreePath returns a path's waypoints to it before the path
 * itself. Release deletes the arrays, so pointers handed out before it must not be used
 * afterwards.
 */
#include "pathing/PathPool.h"

PathPool g_PathPool;

/*
================
WaypointPool::MakeLists
================
*/
void WaypointPool::MakeLists( Lists &lists, uint32_t count, bool formation ) {
	lists.slots = new Waypoint[count];
	lists.slotCount = count;
	lists.usedHead = nullptr;
	lists.usedCount = 0;
	// Set before a slot is handed out, since Free picks the list by this flag alone.
	for ( uint32_t i = 0; i < count; i++ ) {
		lists.slots[i].formationSlot = formation;
	}
	LinkFreeInSlotOrder( lists );
}

/*
================
WaypointPool::LinkFreeInSlotOrder

The free list of a pool with nothing in use, first slot first.
================
*/
void WaypointPool::LinkFreeInSlotOrder( Lists &lists ) {
	lists.freeHead = nullptr;
	// Pushes the slots from last to first, so with 3 slots the order is 2, 1, 0 and slot 0 ends up
	// at the head. The test reads i before the decrement, so the unsigned index enters the body as
	// 0 last and a count of 0 runs no pass.
	for ( uint32_t i = lists.slotCount; i-- > 0; ) {
		Waypoint &w = lists.slots[i];
		w.poolPrev = nullptr;
		w.poolNext = lists.freeHead;
		if ( lists.freeHead != nullptr ) {
			lists.freeHead->poolPrev = &w;
		}
		lists.freeHead = &w;
	}
}

/*
================
WaypointPool::Take
================
*/
Waypoint *WaypointPool::Take( Lists &lists ) {
	Waypoint *w = lists.freeHead;
	if ( w == nullptr ) {
		return nullptr;
	}
	lists.freeHead = w->poolNext;
	if ( lists.freeHead != nullptr ) {
		lists.freeHead->poolPrev = nullptr;
	}
	w->poolPrev = nullptr;
	w->poolNext = lists.usedHead;
	if ( lists.usedHead != nullptr ) {
		lists.usedHead->poolPrev = w;
	}
	lists.usedHead = w;
	lists.usedCount++;
	w->Reset();
	// These links are separate from the pool links; cleared so that the slot carries no neighbours
	// from its former use.
	w->prev = w->next = nullptr;
	return w;
}

/*
================
WaypointPool::Give
================
*/
void WaypointPool::Give( Lists &lists, Waypoint *w ) {
	// w must be on this pool's used list: a null poolPrev is taken to mean that it is the head,
	// and usedHead then moves on to its successor.
	if ( w->poolPrev != nullptr ) {
		w->poolPrev->poolNext = w->poolNext;
	} else {
		lists.usedHead = w->poolNext;
	}
	if ( w->poolNext != nullptr ) {
		w->poolNext->poolPrev = w->poolPrev;
	}
	lists.usedCount--;
	w->poolPrev = nullptr;
	// Goes in at the head, so the waypoint given back last is the next one handed out.
	w->poolNext = lists.freeHead;
	if ( lists.freeHead != nullptr ) {
		lists.freeHead->poolPrev = w;
	}
	lists.freeHead = w;
	w->Reset();
	w->prev = w->next = nullptr;
}

/*
================
WaypointPool::GiveAll
================
*/
void WaypointPool::GiveAll( Lists &lists ) {
	// Give moves usedHead on with each pass, which ends the loop.
	while ( lists.usedHead != nullptr ) {
		Give( lists, lists.usedHead );
	}
}

/*
================
WaypointPool::Init
================
*/
bool WaypointPool::Init() {
	// Lets Init run again without leaking the former arrays; waypoints handed out before are gone
	// then.
	Release();
	MakeLists( plain, PLAIN_COUNT, false );
	MakeLists( formation, FORMATION_COUNT, true );
	initialised = true;
	return true;
}

/*
================
WaypointPool::Allocate
================
*/
Waypoint *WaypointPool::Allocate() {
	return Take( plain );
}

/*
================
WaypointPool::AllocateFormation
================
*/
Waypoint *WaypointPool::AllocateFormation() {
	return Take( formation );
}

/*
================
WaypointPool::Free
================
*/
void WaypointPool::Free( Waypoint *waypoint ) {
	// After Release the slot no longer exists, so the flag is tested before anything in the
	// waypoint is read.
	if ( waypoint == nullptr || !initialised ) {
		return;
	}
	// The slot's own pool decides, so a formation waypoint whose flag was never set still goes home.
	Give( waypoint->formationSlot ? formation : plain, waypoint );
}

/*
================
WaypointPool::Reset
================
*/
void WaypointPool::Reset() {
	if ( initialised ) {
		GiveAll( plain );
		GiveAll( formation );
		// Init's order again: what a game played before hands out next must not decide the next game's waypoints
		LinkFreeInSlotOrder( plain );
		LinkFreeInSlotOrder( formation );
	}
}

/*
================
WaypointPool::Release
================
*/
void WaypointPool::Release() {
	delete[] plain.slots;
	delete[] formation.slots;
	// The null pointers make a second Release, such as the destructor's, delete nothing.
	plain = Lists();
	formation = Lists();
	initialised = false;
}

/*
================
PathPool::Unlink
================
*/
void PathPool::Unlink( Path *&head, Path *path ) {
	// The address of head tells which list is meant, as only the free list keeps a tail. Taking
	// out the only free path leaves freeHead and freeTail both null.
	if ( path->poolPrev != nullptr ) {
		path->poolPrev->poolNext = path->poolNext;
	} else {
		head = path->poolNext;
	}
	if ( path->poolNext != nullptr ) {
		path->poolNext->poolPrev = path->poolPrev;
	} else if ( &head == &freeHead ) {
		freeTail = path->poolPrev;
	}
	path->poolPrev = path->poolNext = nullptr;
}

/*
================
PathPool::Prepend
================
*/
void PathPool::Prepend( Path *&head, Path *path ) {
	path->poolPrev = nullptr;
	path->poolNext = head;
	// An empty free list gets its tail here; on a filled one the tail stays as it is.
	if ( head != nullptr ) {
		head->poolPrev = path;
	} else if ( &head == &freeHead ) {
		freeTail = path;
	}
	head = path;
}

/*
================
PathPool::Init
================
*/
bool PathPool::Init() {
	Release();
	paths = new Path[PATH_COUNT];
	freeHead = freeTail = usedHead = nullptr;
	usedCount = 0;
	for ( int32_t i = PATH_COUNT; i-- > 0; ) {
		// The index equals the position in the array, which lets the lookups by index go straight
		// to the slot.
		paths[i].index = i;
		Prepend( freeHead, &paths[i] );
	}
	waypoints.Init();
	initialised = true;
	return true;
}

/*
================
PathPool::AllocatePath
================
*/
Path *PathPool::AllocatePath() {
	Path *path = freeHead;
	if ( path == nullptr ) {
		return nullptr;
	}
	Unlink( freeHead, path );
	Prepend( usedHead, path );
	usedCount++;
	path->inUse = true;
	path->Clear();
	return path;
}

/*
================
PathPool::AllocatePathWithIndex
================
*/
Path *PathPool::AllocatePathWithIndex( int32_t index ) {
	if ( paths == nullptr || index < 0 || index >= PATH_COUNT || paths[index].inUse ) {
		return nullptr;
	}
	Path *path = &paths[index];
	// The path may lie anywhere in the free list, so unlinking has to handle the middle and the
	// tail as well as the head.
	Unlink( freeHead, path );
	Prepend( usedHead, path );
	usedCount++;
	path->inUse = true;
	path->Clear();
	return path;
}

/*
================
PathPool::FindUsedPath
================
*/
Path *PathPool::FindUsedPath( int32_t index ) const {
	if ( paths == nullptr || index < 0 || index >= PATH_COUNT || !paths[index].inUse ) {
		return nullptr;
	}
	return &paths[index];
}

/*
================
PathPool::FreePath
================
*/
void PathPool::FreePath( Path *path ) {
	// A second free of the same path does nothing as long as the path has not been handed out
	// again.
	if ( path == nullptr || !path->inUse ) {
		return;
	}
	path->SetOwner( nullptr );
	while ( Waypoint *w = path->PopFirstWaypoint() ) {
		waypoints.Free( w );
	}
	Unlink( usedHead, path );
	Prepend( freeHead, path );
	usedCount--;
	path->inUse = false;
}

/*
================
PathPool::Reset
================
*/
bool PathPool::Reset() {
	while ( usedHead != nullptr ) {
		Path *path = usedHead;
		path->Clear();
		Unlink( usedHead, path );
		Prepend( freeHead, path );
		path->inUse = false;
		usedCount--;
	}
	// Init's free order again, so that the next game's path indices (hashed) do not depend on the games before it
	if ( paths != nullptr ) {
		// All paths are free by now, so the list can be rebuilt over the old links: Prepend sets
		// both links of the path it adds and the back link of the former head.
		freeHead = freeTail = nullptr;
		for ( int32_t i = PATH_COUNT; i-- > 0; ) {
			Prepend( freeHead, &paths[i] );
		}
	}
	waypoints.Reset();
	return true;
}

/*
================
PathPool::Release
================
*/
void PathPool::Release() {
	delete[] paths;
	paths = nullptr;
	freeHead = freeTail = usedHead = nullptr;
	usedCount = 0;
	waypoints.Release();
	initialised = false;
}

/*
================
PathPool::SetListOrder
================
*/
bool PathPool::SetListOrder( bool used, const int32_t *order, int32_t count ) {
	// All checks come before the first link changes, so false leaves both lists as they were. The
	// right count without repeats means that each path of the list is named once: for used paths
	// 4, 7 and 9, the order 7, 7, 4 fails at the second 7.
	if ( paths == nullptr || count != ( used ? usedCount : PATH_COUNT - usedCount ) ) {
		return false;
	}
	bool seen[PATH_COUNT] = {};
	for ( int32_t i = 0; i < count; i++ ) {
		if ( order[i] < 0 || order[i] >= PATH_COUNT || paths[order[i]].inUse != used || seen[order[i]] ) {
			return false;
		}
		seen[order[i]] = true;
	}
	// Must refer to the member itself, because Prepend compares its address with that of freeHead
	// to decide whether the tail needs setting.
	Path *&head = used ? usedHead : freeHead;
	head = nullptr;
	if ( !used ) {
		freeTail = nullptr;
	}
	// Prepending from the back puts order[0] at the head; for the free list that is the path
	// AllocatePath gives next.
	for ( int32_t i = count; i-- > 0; ) {
		Path *path = &paths[order[i]];
		path->poolPrev = path->poolNext = nullptr;
		Prepend( head, path );
	}
	return true;
}
