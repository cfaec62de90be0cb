#ifndef PATHING_PATHPOOL_H
#define PATHING_PATHPOOL_H

#include <cstdint>

#include "pathing/Path.h"

/*
===============================================================================

	WaypointPool

	20000 plain and as many formation waypoints made once (every member of
	a formation holds a copy of the formation's path until its offsets are
	applied); taking and giving back work at the list heads and unlink in
	O(1). An exhausted pool answers null.

===============================================================================
*/

class WaypointPool {
public:
	static constexpr uint32_t PLAIN_COUNT = 20000;
	static constexpr uint32_t FORMATION_COUNT = 20000;

	WaypointPool() = default;
	~WaypointPool() { Release(); }
	WaypointPool( const WaypointPool & ) = delete;
	WaypointPool &operator=( const WaypointPool & ) = delete;

	bool	  Init();
	// A reset plain waypoint, or null when none is free.
	Waypoint *Allocate();
	Waypoint *AllocateFormation();
	// Back to its own kind's free list, reset; null is ignored.
	void	  Free( Waypoint *waypoint );
	// Every used waypoint back to its free list, which is then in Init's order.
	void	  Reset();
	void	  Release();

	bool	 IsInitialised() const { return initialised; }
	uint32_t GetUsedCount() const { return plain.usedCount; }
	uint32_t GetFormationUsedCount() const { return formation.usedCount; }

private:
	struct Lists {
		Waypoint *slots = nullptr;
		uint32_t  slotCount = 0;
		Waypoint *freeHead = nullptr;
		Waypoint *usedHead = nullptr;
		uint32_t  usedCount = 0;
	};
	static void		 MakeLists( Lists &lists, uint32_t count, bool formation );
	static Waypoint *Take( Lists &lists );
	static void		 Give( Lists &lists, Waypoint *waypoint );
	static void		 GiveAll( Lists &lists );
	static void		 LinkFreeInSlotOrder( Lists &lists );

	Lists plain;
	Lists formation;
	bool  initialised = false;
};

/*
===============================================================================

	PathPool

	1000 indexed paths made at start-up; allocation takes the head of the
	free list and prepends it to the used list; an exhausted pool answers
	null. Owns the waypoint pool.

===============================================================================
*/

class PathPool {
public:
	static constexpr int32_t PATH_COUNT = 1000;

	PathPool() = default;
	~PathPool() { Release(); }
	PathPool( const PathPool & ) = delete;
	PathPool &operator=( const PathPool & ) = delete;

	bool		  Init();
	// A cleared path, or null when all are in use.
	Path		 *AllocatePath();
	// The free path with the index, or null when it is not free.
	Path		 *AllocatePathWithIndex( int32_t index );
	Path		 *FindUsedPath( int32_t index ) const;
	// Returns the path's waypoints and the path; null is ignored.
	void		  FreePath( Path *path );
	void		  FreeWaypoint( Waypoint *waypoint ) { waypoints.Free( waypoint ); }
	WaypointPool &GetWaypointPool() { return waypoints; }
	// Every used path cleared and freed, then the waypoints; both free lists in Init's order again; true.
	bool		  Reset();
	void		  Release();

	bool		IsInitialised() const { return initialised; }
	int32_t		GetUsedCount() const { return usedCount; }
	const Path *GetUsedHead() const { return usedHead; }
	const Path *GetFreeHead() const { return freeHead; }
	// The used or free list in the given order of indices; false unless they are exactly that list's paths.
	bool		SetListOrder( bool used, const int32_t *order, int32_t count );

private:
	void Unlink( Path *&head, Path *path );
	void Prepend( Path *&head, Path *path );

	Path		*paths = nullptr;
	Path		*freeHead = nullptr;
	Path		*freeTail = nullptr;
	Path		*usedHead = nullptr;
	int32_t		 usedCount = 0;
	WaypointPool waypoints;
	bool		 initialised = false;
};

extern PathPool g_PathPool;

#endif
