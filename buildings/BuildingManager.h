#ifndef BUILDINGS_BUILDINGMANAGER_H
#define BUILDINGS_BUILDINGMANAGER_H

#include <cstdint>

#include "app/ObjectHandle.h"
#include "app/StateHash.h"
#include "base/Q_List.h"
#include "buildings/Building.h"

class Q_ByteReader;
class Q_ByteWriter;
class Q_File;
class Q_Quaternion;
class Q_Ray;
class Q_Vector;
struct LevelPlacedRecord;

/*
===============================================================================

	BuildingManager

	The pool of 500 buildings and the lists the game walks them by: every
	live building in update order, the free slots (creation takes the head,
	removal appends at the tail), one list per player slot, and per (player,
	type) the intrusive list of complete buildings. Init builds the pool
	(every slot a released building with its handle, kind 1), installs the
	buildings' side of the orders (g_OrderBuildings) and joins the state hash
	under STATE_HASH_BUILDINGS; Kill undoes all of it.

	Update is the simulation step's building pass: the list sorted by the
	time of each building's last finished production, the live-building
	flags and unit allowances recounted, each building updated, or removed
	once destroyed for more than 4000 ms. List orders are simulation state.

	Simulation state (AddToStateHash): the all, free and player lists as
	handle sequences, complete-building counts, computer-opponent limits,
	allowances, the damage switch, the largest build radius and every live
	building with its queue. Never hashed: visible slots, the fade step, the
	last frame time and the burning cursor.

===============================================================================
*/

class BuildingManager : public StateHashContributor {
public:
	static constexpr uint32_t POOL_SIZE = 500;
	static constexpr int32_t  NUM_PLAYERS = 10;
	static constexpr int32_t  NUM_TYPES = 42;
	static constexpr int32_t  NUM_ALLOWANCES = 2;
	static constexpr uint32_t NO_LIMIT = 0xFFFFFFFFu;

	BuildingManager();
	// The pool is not torn down at exit: Kill does that while the other managers still live.
	~BuildingManager() override = default;

	// Sets the manager up; true when it is set up.
	bool Init();
	// Deletes every live building (garrisons dropped, not let out) and refills the free list in slot order.
	void Reset();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

	// A live building in the head free slot (slot handle 0xFFFFFFFF) or in the free slot of a handle; null for a
	// refused type or owner, a full pool or a slot that is not free. Complete buildings join their type list.
	Building *CreateBuilding( int32_t type, int32_t owner, const Q_Vector &where, const Q_Quaternion &rotation, int32_t startState,
							  uint32_t slotHandle = 0xFFFFFFFFu );
	// Removes a live building; its slot goes to the tail of the free list.
	void	  DeleteBuilding( Building *building );
	// New type and owner in place; null (nothing changed) for a null or dead building or a refused type or owner.
	Building *ChangeBuilding( Building *building, int32_t newType, int32_t newOwner, bool keepCapacity );
	// For loading: the free slot of the handle onto the all-buildings list; null when it is not free.
	Building *TakeSlot( ObjectHandle handle );
	void	  AppendToPlayerList( int32_t player, Building *building );
	// The buildings of the level's placed-object records of kind 1, in table order; failing records skipped.
	void	  CreateLevelBuildings( const LevelPlacedRecord *records, uint32_t count, int32_t gameType );
	void	  DestroyPlayerBuildings( int32_t player );

	// The step's building pass and its sync record.
	void  Update( uint32_t now );
	void  AppendSyncData( uint32_t turnNumber, bool syncChecking, int32_t networkMode ) const;
	// Per rendered frame: the fade step, then the visuals of the visible buildings.
	void  UpdateFrame( uint32_t now );
	// Every live building's model at a new detail level; presentation only.
	void  SetModelDetail( uint32_t level, uint32_t time );
	void  ClearVisibleSlots();
	void  MarkVisible( const Building *building );
	bool  IsVisible( const Building *building ) const;
	float GetFadeStep() const { return fadeStep; }

	// ---- lists ----
	// The slot's building (live or not); null outside the pool or before Init.
	Building *GetBuilding( uint32_t slot ) const;
	Building *GetBuildingAt( uint32_t slot ) const { return GetBuilding( slot ); }
	// The live building of a handle; null when it does not resolve.
	Building *Resolve( ObjectHandle handle ) const;
	uint32_t  CountLive() const { return allBuildings.GetCount(); }
	uint32_t  CountFree() const { return freeBuildings.GetCount(); }
	Building *GetFirstBuilding( Q_List<Building>::Node **it ) const;
	Building *GetNextBuilding( Q_List<Building>::Node **it ) const;
	Building *GetFirstBuildingOfPlayer( int32_t player, Q_List<Building>::Node **it ) const;
	Building *GetNextBuildingOfPlayer( int32_t player, Q_List<Building>::Node **it ) const;
	uint32_t  GetPlayerBuildingCount( int32_t player ) const;
	Building *GetFirstFreeBuilding() const { return freeBuildings.GetHeadNode() != nullptr ? freeBuildings.GetHeadNode()->data : nullptr; }
	Building *GetLastFreeBuilding() const { return freeBuildings.GetTailNode() != nullptr ? freeBuildings.GetTailNode()->data : nullptr; }
	Building *GetFirstBuildingOfType( int32_t player, int32_t type ) const;
	void	  LinkTypeList( Building *building, bool notify );
	void	  UnlinkTypeList( Building *building );

	// ---- queries ----
	bool	  HasCompleteBuildingOfType( int32_t player, int32_t type ) const { return GetCompleteBuildingCount( player, type ) != 0; }
	uint32_t  GetCompleteBuildingCount( int32_t player, int32_t type ) const;
	bool	  PlayerHasBuildingOfType( int32_t player, int32_t type ) const;
	uint32_t  CountBuildingsOfTypeOrLater( int32_t player, int32_t type ) const;
	uint32_t  CountBuildingsInProgress( int32_t player, int32_t type ) const;
	uint32_t  CountBuildingsInProgressIncludingUpgrades( int32_t player, int32_t type ) const;
	bool	  HasBuildingInProgress( int32_t player, int32_t type ) const { return CountBuildingsInProgress( player, type ) != 0; }
	uint32_t  CountUnitsInProduction( int32_t unitType, int32_t player ) const;
	bool	  IsProducingUnit( int32_t player, int32_t unitType ) const { return CountUnitsInProduction( unitType, player ) != 0; }
	uint32_t  CountTechniquesInProduction( int32_t technique, int32_t player ) const;
	Building *GetFirstBurningBuilding( int32_t player ) const;
	Building *GetNextBurningBuilding( int32_t player );
	Building *GetBuildingAtPoint( float x, float y ) const;
	Building *FindNearestBuilding( int32_t player, int32_t type, const Q_Vector &p, float halfSize ) const;

	// ---- mouse picks over the buildings visible in this frame (local interface) ----
	void	  UpdateHoverBuilding( const Q_Ray &ray );
	void	  UpdateHoverBuildingInRect( const float rect[4] );
	void	  SelectBuildingAtRay( const Q_Ray &ray );
	void	  SelectBuildingInRect( const float rect[4] );
	Building *PickBuilding( const Q_Ray &ray, bool includeSecondary ) const;
	// The first visible building whose boxes the ray (a unit direction) meets less than distance from its
	// origin; strict also asks for one of its collision boxes. Null when none.
	Building *FindBuildingHitByRay( const Q_Ray &ray, bool strict, float distance ) const;

	// ---- allowances, limits, switches ----
	void	 RecountUnitAllowances();
	uint32_t GetUnitAllowance( int32_t category, int32_t player ) const;
	void	 ResetAIBuildingLimits( int32_t player );
	void	 SetAIBuildingLimit( int32_t player, int32_t type, uint32_t limit );
	uint32_t GetAIBuildingLimit( int32_t player, int32_t type ) const;
	bool	 MayAIBuild( int32_t player, int32_t type ) const;
	void	 SetGlobalBuildingDamage( bool on );
	bool	 IsGlobalBuildingDamageOn() const { return globalBuildingDamage; }
	float	 GetLargestBuildingRadius() const { return largestRadius; }
	float	 GetTypeAverage( int32_t i ) const { return typeAverages[i]; }
	float	 GetTypeReciprocal( int32_t i ) const { return typeReciprocals[i]; }

	void AddToStateHash( StateHash &hash ) const override;

	// ---- saved games ----
	// Empties the pool for a load: every live building deleted, fresh handles, the weapon pool reset.
	void PrepareForLoad();
	// The manager block with one record per live building; LoadState expects PrepareForLoad.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	// What the block leaves out: free-list, player-list and type-chain orders, allowances, each building's rest.
	void WriteContinuation( Q_ByteWriter &out ) const;
	bool ReadContinuation( Q_ByteReader &in );
	// Once every section is read: images back and weapon callbacks on them.
	void FinishLoad();

private:
	static bool ValidOwner( int32_t p ) { return p >= 0 && p < NUM_PLAYERS; }
	static bool ValidType( int32_t t ) { return t >= 0 && t < NUM_TYPES; }
	void		ComputeTypeAverages();
	void		FreeSlots();
	void		RemoveFromLists( Building *building );
	void		ClearSite( Building *building );

	Building		*pool;
	Q_List<Building> allBuildings;
	Q_List<Building> freeBuildings;
	Q_List<Building> playerLists[NUM_PLAYERS];
	uint32_t		 burningCursor;
	uint32_t		 aiLimits[NUM_PLAYERS][NUM_TYPES];
	BuildingChain	 chains[NUM_PLAYERS][NUM_TYPES];
	uint32_t		 visibleSlots[( POOL_SIZE + 31 ) / 32];
	float			 typeAverages[3];
	float			 typeReciprocals[3];
	bool			 globalBuildingDamage;
	float			 largestRadius;
	uint32_t		 allowances[NUM_PLAYERS][NUM_ALLOWANCES];
	float			 fadeStep;
	uint32_t		 lastFrameTime;
	bool			 initialised;
};

extern BuildingManager g_BuildingManager;

#endif
