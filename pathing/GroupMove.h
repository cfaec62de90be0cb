#ifndef PATHING_GROUPMOVE_H
#define PATHING_GROUPMOVE_H

#include <cstdint>

#include "base/Q_Vector.h"
#include "pathing/Formation.h"

class StateHash;

/*
===============================================================================

	Group movement

	A move of several units becomes a group move: a MoveGroup holds the
	formations the units were split into (each at most 32 units standing
	close together with compatible movement classes), every unit gets its
	order, and every step the groups drop members that fell behind and free
	what emptied. Players' moves use it while their formation mode is on,
	reading their synchronised selections; scripts and the computer
	opponent whenever they move more than one unit.

	Units are reached by handle through g_GroupMoveServices (Formation.h).
	500 groups (ids 1 to 500) and the formation pool are made by Init.
	Simulation thread only; the unit list and slot lists are shared scratch.

===============================================================================
*/

class MoveGroup {
public:
	static constexpr uint32_t MAX_FORMATIONS = 256;

	MoveGroup();

	// Every formation freed in the pool; centre zero, update count 0.
	void Clear();
	bool AddFormation( uint32_t formationHandle );
	// A formation's handle changed (loading).
	void ReplaceFormationHandle( uint32_t from, uint32_t to );
	void Update();
	void CheckStrays();
	// Splits the units into formations; units a formation could not be made for are put in loose.
	void BuildFormations( const uint32_t *units, uint32_t count, const Q_Vector &target, uint32_t *loose,
						  uint32_t &looseCount );

	uint32_t GetFormationCount() const { return formationCount; }
	uint32_t GetFormationHandle( uint32_t i ) const { return formations[i]; }
	void	 AddToStateHash( StateHash &hash ) const;

	Q_Vector centre;
	uint32_t id;
	uint32_t updateCount;

	// pool links
	MoveGroup *poolPrev;
	MoveGroup *poolNext;

private:
	// A formation of the units; false (units left loose) when the pool has none free.
	void MakeFormation( const uint32_t *units, uint32_t count, uint32_t *loose, uint32_t &looseCount );
	void RemoveFormationAt( uint32_t i );

	uint32_t formations[MAX_FORMATIONS];
	uint32_t formationCount;
	uint32_t strays[Formation::MAX_MEMBERS];
	uint32_t strayCount;
};

class GroupMove {
public:
	static constexpr uint32_t GROUP_COUNT = 500;
	static constexpr uint32_t MAX_UNITS = 1000;

	GroupMove() = default;
	~GroupMove() { Kill(); }
	GroupMove( const GroupMove & ) = delete;
	GroupMove &operator=( const GroupMove & ) = delete;

	// Makes the groups and the formation pool; true.
	bool Init();
	// Frees them; safe when not set up.
	void Kill();
	// Every used group cleared and freed; the unit list emptied; the formation pool reset.
	void Reset();
	bool IsInitialised() const { return initialised; }

	MoveGroup	  *AllocGroup();
	void		   FreeGroup( MoveGroup *group );
	MoveGroup	  *TakeGroup( uint32_t id );
	Formation	  *GetFormation( uint32_t formationHandle ) const { return pool.GetByHandle( formationHandle ); }
	FormationPool &GetFormationPool() { return pool; }

	void	 ClearUnits() { unitCount = 0; }
	// At the head of the unit list.
	void	 AddUnit( uint32_t handle );
	uint32_t GetUnitCount() const { return unitCount; }
	uint32_t GetUnit( uint32_t i ) const { return units[i]; }

	// A script's units made a group when their owner's formation mode is on.
	void	   PrepareScriptGroup();
	// Orders for the unit list (scripts, computer opponent); mode 0 when queue is set, else 1.
	void	   IssueMove( const Q_Vector &target, bool a, bool b, bool queue, bool c );
	// The players' move command: the player's synchronised selection made a group in formation mode.
	void	   IssueForSelection( int32_t player, bool queue, const Q_Vector &target );
	// True, and the units' formation data cleared, when the target lies within the units' spread.
	bool	   IsTargetInsideSpread( const Q_Vector &centre, const Q_Vector &target );
	MoveGroup *CreateGroup( const Q_Vector &target );
	// Once per simulation step.
	void	   Update();

	// The common ancestor class of the units' movement classes; -1 when a pair has none.
	static int32_t CommonMovementClass( const uint32_t *handles, uint32_t count );

	MoveGroup *GetUsedHead() const { return usedHead; }
	MoveGroup *GetFreeHead() const { return freeHead; }
	uint32_t   GetUsedCount() const { return usedCount; }
	// The free list in the given order of ids; false unless they are exactly the free groups.
	bool	   SetFreeOrder( const uint32_t *ids, uint32_t count );
	// Units of the last CreateGroup left without a formation (the pool had none free).
	uint32_t   GetLooseCount() const { return looseCount; }

	void AddToStateHash( StateHash &hash ) const;

private:
	MoveGroup	 *groups = nullptr;
	MoveGroup	 *freeHead = nullptr;
	MoveGroup	 *usedHead = nullptr;
	uint32_t	  usedCount = 0;
	uint32_t	  units[MAX_UNITS];
	uint32_t	  unitCount = 0;
	uint32_t	  loose[MAX_UNITS];
	uint32_t	  looseCount = 0;
	FormationPool pool;
	bool		  initialised = false;
};

extern GroupMove g_GroupMove;

#endif
