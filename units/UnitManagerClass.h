#ifndef UNITS_UNITMANAGERCLASS_H
#define UNITS_UNITMANAGERCLASS_H

#include <cstdint>

#include "app/ObjectHandle.h"
#include "app/StateHash.h"
#include "base/Q_Matrix.h"
#include "base/Q_Vector.h"
#include "units/Unit.h"

class Q_BitArray;
class Q_ByteReader;
class Q_ByteWriter;
class Q_Material;
class Q_ModelInstance;
class Q_Ray;
class StaticObstacle;
class UnitHandlePool;
struct LevelPlacedRecord;
struct UnitFrameLists;
struct UnitSelectionSnapshots;
template <class T>
class Q_List;

/*
===============================================================================

	UnitManagerClass

	Owns every unit: a pool of 1000 built at Init, the free, active (in the
	world) and stored (out of the world) lists, one list per player slot in
	creation order, and per player a chain of units by type (by task slot for
	worker types). It creates and deletes units, moves them in and out of the
	world, runs their part of the simulation step, appends their sync data
	and answers counting and search questions. ResetForLevel empties it
	before each level; Init and Kill allocate and free it, and nothing
	survives Kill.

	Every pass walks lists head to tail; list order is creation order. A walk
	that stands on a unit being deleted or stored moves on to its successor.

	The unit type tables (animation speeds, type statistics, impact,
	footstep, response and technique tables) are built by InitTypeTable.

===============================================================================
*/

// Experience and level of a hero type kept for a player after the hero died (32 bytes as stored, in this order).
struct StoredTypeRecord {
	static constexpr uint32_t BYTES = 32;

	int32_t	 type = -1;
	float	 experience = 0.0f;
	uint32_t level = 1;
	float	 previousThreshold = 0.0f;
	float	 nextThreshold = 0.0f;
	uint32_t kills = 0;
	uint32_t levelHealthBonus = 0;
	float	 levelDamageBonus = 0.0f;
};

class UnitManagerClass : public StateHashContributor {
public:
	static constexpr uint32_t NUM_UNITS = 1000;
	static constexpr int32_t  NUM_PLAYERS = 10;
	static constexpr int32_t  NUM_TYPE_ENTRIES = 80;
	static constexpr int32_t  NUM_TASK_SLOTS = 7;
	static constexpr int32_t  NUM_SPEED_TABLES = 6;
	static constexpr int32_t  NUM_TYPE_STATISTICS = 25;
	static constexpr int32_t  NUM_STRIKE_CLASSES = 18;
	static constexpr int32_t  NUM_TARGET_CLASSES = 16;
	static constexpr int32_t  NUM_SURFACES = 7;
	static constexpr int32_t  NUM_RESPONSE_EVENTS = 20;
	static constexpr int32_t  NUM_TECHNIQUES = 69;
	static constexpr uint32_t CENSUS_INTERVAL = 900;
	static constexpr uint32_t SYNC_TURN_PERIOD = 40;
	static constexpr uint32_t SYNC_TURN_STORED = 10;

	enum listId_t : int32_t {
		LIST_NONE = -1,
		LIST_FREE = 0,
		LIST_ACTIVE = 1,
		LIST_STORED = 2
	};

	// speed tables
	enum speedTable_t : int32_t {
		SPEED_RUN = 0,
		SPEED_WALK = 1,
		SPEED_ANIMATION_97 = 2,
		SPEED_UNUSED = 3,
		SPEED_CARRY_FOOD = 4,
		SPEED_CARRY_ORE = 5
	};

	struct UnitList {
		Unit	*head = nullptr;
		Unit	*tail = nullptr;
		uint32_t count = 0;
	};

	UnitManagerClass();
	~UnitManagerClass() override;
	UnitManagerClass( const UnitManagerClass & ) = delete;
	UnitManagerClass &operator=( const UnitManagerClass & ) = delete;

	// Allocates the pool and fills the free list in slot order; true when it is set up.
	bool Init();
	// Releases every unit and frees the pool; safe when not set up.
	void Kill();
	bool IsInitialised() const { return units != nullptr; }
	// Builds the unit type tables from the database; true when they exist.
	bool InitTypeTable();
	void FreeTypeTable();
	bool HasTypeTable() const { return typeTable; }
	// Empties the manager before a level or saved game is built.
	void ResetForLevel();

	// ---- pool ----
	// A free unit set up for the type and player at the transform; slot -1 takes the head of the free
	// list. Null when no unit is free, the slot's unit is in use, or the type or player is out of range.
	Unit					 *CreateUnit( int32_t type, int32_t player, const Q_Matrix &transform, float scale, int32_t slot,
										  bool countsPopulation );
	void					  DeleteUnit( Unit *unit );
	// The pool entry of a slot (0..999, not checked).
	Unit					 *GetUnit( uint32_t slot ) const { return &units[slot]; }
	// The live unit the handle names, null when stale, released or of another kind.
	Unit					 *GetUnitByHandle( ObjectHandle handle ) const;
	Unit					 *GetUnitByHandleWord( uint32_t word ) const { return GetUnitByHandle( ObjectHandle( word ) ); }
	// The unit of the handle's slot taken out of the free list; null when not free.
	Unit					 *TakeFreeUnit( ObjectHandle handle );
	void					  StoreUnit( Unit *unit, int32_t reason );
	void					  RestoreUnit( Unit *unit );
	// Limbo: a unit taken out of the world by a building (mode 1 garrisoned, 2 working inside) is a stored
	// unit of that mode; it leaves the live list, the proximity index and the culler and keeps its lists.
	void					  EnterLimbo( Unit *unit, int32_t mode ) { StoreUnit( unit, mode ); }
	void					  LeaveLimbo( Unit *unit ) { RestoreUnit( unit ); }
	// Hidden by a script: a unit in the world becomes a stored unit of mode 3 (gone at once) or 4 (fading out
	// over HIDE_FADE_MS), stamped with the game time; any other mode or a unit not in the world changes nothing.
	// UnhideUnit brings back only a unit of those modes (a garrisoned one stays in its building).
	static constexpr int32_t  HIDE_AT_ONCE = 3;
	static constexpr int32_t  HIDE_FADING = 4;
	static constexpr uint32_t HIDE_FADE_MS = 1000;
	static bool				  IsScriptHidden( const Unit *unit ) { return unit->storedMode == HIDE_AT_ONCE || unit->storedMode == HIDE_FADING; }
	void					  HideUnit( Unit *unit, int32_t mode );
	void					  UnhideUnit( Unit *unit );
	// The hidden units (stored by a script) in list order.
	Unit					 *GetFirstHiddenUnit() const { return NextHidden( storedUnits.head ); }
	static Unit				 *GetNextHiddenUnit( const Unit *unit ) { return NextHidden( unit->listNext ); }

	// ---- lists ----
	const UnitList &GetActiveUnits() const { return activeUnits; }
	const UnitList &GetFreeUnits() const { return freeUnits; }
	const UnitList &GetStoredUnits() const { return storedUnits; }
	Unit		   *GetFirstActiveUnit() const { return activeUnits.head; }
	Unit		   *GetFirstStoredUnit() const { return storedUnits.head; }
	static Unit	   *GetNextInList( const Unit *unit ) { return unit->listNext; }

	// ---- chains ----
	void			   AddToTypeList( Unit *unit );
	void			   RemoveFromTypeList( Unit *unit );
	Unit			  *GetFirstUnitOfType( int32_t player, int32_t type ) const;
	bool			   HasUnitsOfType( int32_t player, int32_t type ) const;
	uint32_t		   CountUnitsOfType( int32_t player, int32_t type ) const;
	uint32_t		   GetWorkerCountInTask( int32_t player, int32_t task ) const;
	Unit			  *GetFirstWorkerInTask( int32_t player, int32_t task ) const;
	bool			   IsInTypeChain( int32_t player, int32_t type, const Unit *unit ) const;
	bool			   IsInWorkerChain( int32_t player, int32_t task, const Unit *unit ) const;
	Unit			  *FindIdleUnit( int32_t player, int32_t type, bool workers ) const;
	Unit			  *CycleIdleUnit( int32_t player, int32_t type, bool workers );
	// Every chain's cycling position back to its start.
	void			   ClearCycleCursors();
	const Unit::Chain *GetTypeChain( int32_t player, int32_t type ) const;
	const Unit::Chain *GetWorkerChain( int32_t player, int32_t task ) const;

	// ---- players ----
	// Walks the player's list: the first unit (iterator = it), then the one after the iterator.
	Unit	*GetFirstPlayerUnit( int32_t player, Unit **iterator ) const;
	Unit	*GetNextPlayerUnit( int32_t player, Unit **iterator ) const;
	uint32_t GetPlayerUnitCount( int32_t player ) const;
	uint32_t CountLivingPlayerUnits( int32_t player ) const;
	uint32_t GetPlayerPopulation( int32_t player ) const;
	Unit	*FindNearestVisibleUnit( int32_t player, const Q_Vector &point, const Unit *looking, float *distance ) const;
	void	 KillPlayerUnits( int32_t player );

	// ---- step ----
	void UpdateUnits( uint32_t stepTime );
	void UpdateStoredUnits( uint32_t stepTime );
	// The hidden-unit detection pass (the unit-proximity slot, before UpdateUnits): who detects each hidden
	// unit and hidden map object this step, and the local player's reveal and conceal times.
	void UpdateDetection();
	// The end-of-step pass: sync blocks of the active units on turns 0 modulo 40, of the stored on 10.
	void AppendSyncData( uint32_t turnNumber, bool gameInProgress, int32_t networkMode );

	// ---- level ----
	// Creates the units placed in the level file; returns the number created.
	uint32_t PlaceLevelUnits();
	// The same over a record table: the unit records (kind 0) in order; bad ones are logged and skipped.
	uint32_t PlaceUnits( const LevelPlacedRecord *records, uint32_t count );
	// Units standing on a removed obstacle fall (the pathing hook).
	void	 DropUnitsFromObstacle( StaticObstacle *obstacle );
	void	 KnockUnitsOffObstacle( StaticObstacle *obstacle, const Q_Vector &point, float radius );
	void	 ClearArea( const Q_Vector &centre, float radius, int32_t player );
	void	 DisengageAllUnits();
	void	 IdleAllUnits();
	void	 RestartUnitAnimations( uint32_t time );

	// ---- types ----
	bool					IsTypeEnabled( int32_t type ) const;
	bool					IsTypeAvailable( int32_t player, int32_t type ) const;
	const StoredTypeRecord *FindStoredTypeRecord( int32_t player, int32_t type ) const;
	// Keeps the hero's experience for its player; false when the table is full.
	bool					StoreTypeRecord( const Unit *unit );
	// ---- conversion, type availability and stored records ----
	// Another type and/or player for a living unit; null for a dead or incapacitated unit, or a type without
	// a row or a player outside the slots.
	Unit				   *ConvertUnit( Unit *unit, int32_t type, int32_t newPlayer, int32_t animation, bool reAdd );
	// The owner only, whatever the unit's state; a player outside the slots changes nothing.
	void					ChangeUnitPlayer( Unit *unit, int32_t newPlayer );
	void					ApplyTypeDefaults();
	void					SetTypeEnabled( int32_t type, bool enabled );
	void					SetTypeAvailable( int32_t player, int32_t type, bool available );
	bool					IsTypeAvailableForPlayer( int32_t player, int32_t type ) const { return IsTypeAvailable( player, type ); }
	bool					FindStoredTypeRecord( int32_t player, int32_t type, StoredTypeRecord &out ) const;
	// A record read back (a saved game): refused for a player outside 0..9 or a type outside 0..79.
	bool					AddStoredTypeRecord( int32_t player, const StoredTypeRecord &record );
	uint32_t				GetStoredTypeRecordCount( int32_t player ) const;
	// The 32 bytes of a record, little-endian; reading refuses a type outside 0..79.
	static void				WriteStoredTypeRecord( const StoredTypeRecord &record, uint8_t out[StoredTypeRecord::BYTES] );
	static bool				ReadStoredTypeRecord( const uint8_t in[StoredTypeRecord::BYTES], StoredTypeRecord &out );
	bool					IsUnitDamageEnabled() const { return unitDamageEnabled; }
	void					SetUnitDamageEnabled( bool enabled ) { unitDamageEnabled = enabled; }

	// ---- type tables ----
	void	 MeasureMoveAnimations( Unit *unit );
	float	 GetWalkAnimationSpeed( const Unit *unit ) const;
	float	 GetRunAnimationSpeed( const Unit *unit ) const;
	// The same from the unit's walk (96) or run (87) animation id as MapAnimationId answers it.
	float	 GetWalkAnimationSpeedOf( int32_t mappedWalk, int32_t type ) const;
	float	 GetRunAnimationSpeedOf( int32_t mappedRun, int32_t type ) const;
	float	 GetTypeRunSpeed( const Unit *unit ) const;
	float	 GetTypeOreCarrySpeed( const Unit *unit ) const;
	float	 GetTypeFoodCarrySpeed( const Unit *unit ) const;
	float	 GetTypeRunSpeedById( int32_t type ) const;
	float	 GetAnimationSpeed( int32_t table, int32_t type ) const;
	// Stores a measured speed (the model layer's animation measurement); out-of-range entries are ignored.
	void	 SetAnimationSpeed( int32_t table, int32_t type, float speed );
	float	 GetTypeStatistic( int32_t index ) const { return typeStatistics[index]; }
	uint32_t GetImpact( int32_t strikeClass, int32_t targetClass ) const;
	uint32_t GetFootstep( int32_t type, int32_t surface ) const;
	uint32_t GetResponse( int32_t type, int32_t event ) const;
	float	 GetTechniqueDamageBonus( int32_t type, int32_t technique ) const;
	float	 GetTechniqueResistanceBonus( int32_t type, int32_t technique ) const;
	void	 ComputeTypeStatistics();
	void	 ComputeMoveSpeedStatistics();
	void	 BuildSoundAndEffectTables();
	void	 BuildResponseTable();
	void	 BuildTechniqueTables();

	// The player had a unit neither dead nor incapacitated in the last step.
	bool	 PlayerHasLivingUnits( int32_t player ) const { return player >= 0 && player < NUM_PLAYERS && playerHasLivingUnits[player]; }
	uint32_t GetStepGroup() const { return stepGroup; }
	uint32_t GetLastAIPassTime() const { return lastAIPassTime; }

	void AddToStateHash( StateHash &hash ) const override;

	// ---- saved games (section 15) ----
	// Live then hidden units by handle, the type bits, the manager bytes and the per-player type records.
	bool SaveState( Q_File &file ) const;
	// Empties the manager, then reads a record of the saved class version; false on bad input.
	bool LoadState( Q_File &file );
	// After the last section: links that name objects of later sections resolved, dead ones dropped.
	void FinishLoad();
	// The free-list, player-list and chain orders, the step fields and each unit's remainder.
	bool SaveContinuation( Q_File &file ) const;
	bool LoadContinuation( Q_File &file );

	// ==== presentation: render passes, picking, move-queue markers ====
	static constexpr float	  FADE_STEP_MS = 250.0f;
	static constexpr uint32_t MAX_SELECTION = 100;
	static constexpr uint32_t DRAG_BITS_THRESHOLD = 6;

	// Frame bookkeeping and every visible unit's render update at t.
	void  RenderUpdate( uint32_t renderTime );
	void  SortUnitsForDrawing();
	void  DrawFlashingUnits();
	void  DrawNewAndTranslucentUnits();
	void  DrawOverlayUnits();
	void  DrawSilhouettes();
	void  UpdateUnitAttachments();
	void  ResetUnitModels();
	// Every live unit's model (stored ones too) at a new detail level; presentation only.
	void  SetModelDetail( uint32_t level, uint32_t time );
	void  DrawHealthBars();
	void  DrawUnitIcons();
	// The shell's unit passes 1 to 7.
	void  DrawPass( int32_t pass );
	void  UpdateHighlight( const Q_Ray &ray );
	void  UpdateRectangleHighlight( float x0, float y0, float x1, float y1 );
	void  ClickSelect( const Q_Ray &ray );
	void  ClickSelectType( const Q_Ray &ray );
	void  DragSelect( float x0, float y0, float x1, float y1, bool replace );
	void  SelectAllOfType( Unit *unit );
	void  SelectAllArmy();
	Unit *FindUnitUnderRay( const Q_Ray &ray, bool livingOnly ) const;
	// The units of the view: the main culler's visible units, or every active unit without a culler.
	template <class F>
	void			 ForEachVisibleUnit( F f ) const;
	// A unit set up since the last frame (drawn by the new-units pass).
	void			 AddNewUnit( const Unit *unit );
	void			 AddSilhouette( Unit *unit );
	uint32_t		 GetSilhouetteCount() const;
	// A stored unit fading out at a building's door: drawn once by this frame's translucent pass at its last
	// transform, with its opacity at the fade (0..1); only while it is stored and the local player sees it.
	void			 SetLimboFade( Unit *unit, float fade );
	void			 DrawLimboUnit( Unit *unit );
	uint32_t		 GetLimboDrawCount() const;
	float			 GetFadeStep() const { return fadeStep; }
	uint32_t		 GetLastRenderTime() const { return lastRenderTime; }
	bool			 AreSilhouettesEnabled() const { return silhouettesEnabled; }
	void			 SetSilhouettesEnabled( bool on ) { silhouettesEnabled = on; }
	// The silhouette pass's material: a clone of shared material 11, else a default material of its own.
	Q_Material		*GetSilhouetteMaterial();
	void			 ReleaseSilhouetteMaterial();
	// Loads the marker models of both sides; a model that does not load is fatal.
	void			 InitMoveQueueModels();
	void			 ReleaseMoveQueueModels();
	Q_ModelInstance *GetMoveQueueMarker( const Unit *unit ) const;
	void			 DrawSelectionQueueMarkers();

	// ==== selection snapshots (simulation state) ====
	static constexpr uint32_t MAX_TURNS_IN_FLIGHT = 3;
	// The snapshots each player keeps: 4 x N, N for the worst case on every machine.
	static uint32_t			  GetSnapshotDepth();
	void					  CreateSelectionSnapshots();
	void					  FreeSelectionSnapshots();
	// Empties every player's snapshots (a new level keeps none of the last one's).
	void					  ClearSelectionSnapshots();
	// Every player's unit list copied under key (the turn number + 1, at the end of the step).
	void					  TakeSelectionSnapshots( uint32_t key );
	// Bit i for the i-th unit of the player's list that is selected (and of the type unless -1).
	void					  BuildSelectionBits( int32_t player, int32_t type, Q_BitArray &bits ) const;
	// The units of the oldest snapshot of key whose bits are set, living ones only; out untouched when no
	// snapshot holds the key, emptied for a slot outside 0..9. Bits past the array count as clear.
	void					  DecodeSelection( int32_t player, uint32_t key, const Q_BitArray &bits, Q_List<Unit> &out ) const;
	void					  DecodeSelection( int32_t player, uint32_t key, const uint32_t *words, uint32_t bitCount, Q_List<Unit> &out ) const;
	uint32_t				  GetSnapshotCount( int32_t player ) const;
	// The kept snapshots for a saved game: depth, then per player the count and each (key, handles), oldest
	// first. Reading needs the same depth; false leaves the snapshots unchanged.
	void					  WriteSelectionSnapshots( Q_ByteWriter &out ) const;
	bool					  ReadSelectionSnapshots( Q_ByteReader &in );
	// ==== end of presentation and snapshots ====

private:
	UnitFrameLists		   *frame = nullptr;
	UnitSelectionSnapshots *snapshots = nullptr;
	Q_ModelInstance		   *markerModels = nullptr;
	float					fadeStep = 0.0f;
	uint32_t				lastRenderTime = 0;
	bool					silhouettesEnabled = true;
	void					AddSnapshotsToStateHash( StateHash &hash ) const;

	Unit			*units;
	UnitHandlePool	*handlePool;
	UnitList		 activeUnits;
	UnitList		 freeUnits;
	UnitList		 storedUnits;
	UnitList		 playerUnits[NUM_PLAYERS];
	uint32_t		 typeEnabled[3];
	uint32_t		 typeAvailable[NUM_PLAYERS][3];
	float			 animationSpeeds[NUM_SPEED_TABLES][NUM_TYPE_ENTRIES];
	uint32_t		 lastAIPassTime;
	uint32_t		 stepGroup;
	Unit::Chain		 typeChains[NUM_PLAYERS][NUM_TYPE_ENTRIES];
	Unit::Chain		 workerChains[NUM_PLAYERS][NUM_TASK_SLOTS];
	float			 typeStatistics[NUM_TYPE_STATISTICS];
	uint32_t		 impactTable[NUM_STRIKE_CLASSES][NUM_TARGET_CLASSES];
	uint32_t		 footstepTable[NUM_TYPE_ENTRIES][NUM_SURFACES];
	uint32_t		 responseTable[NUM_TYPE_ENTRIES][NUM_RESPONSE_EVENTS];
	float			 techniqueDamageBonus[NUM_TYPE_ENTRIES][NUM_TECHNIQUES];
	float			 techniqueResistanceBonus[NUM_TYPE_ENTRIES][NUM_TECHNIQUES];
	StoredTypeRecord storedTypeRecords[NUM_PLAYERS][NUM_TYPE_ENTRIES];
	uint32_t		 storedTypeRecordCount[NUM_PLAYERS];
	bool			 playerHasLivingUnits[NUM_PLAYERS] = {};
	bool			 unitDamageEnabled;
	bool			 typeTable;
	bool			 hashRegistered;
	Unit			*walkNext; // the next unit of the running walk, moved on by deletion

	static Unit *NextHidden( Unit *from ) {
		while ( from != nullptr && !IsScriptHidden( from ) ) {
			from = from->listNext;
		}
		return from;
	}
	static void	 ListAppend( UnitList &list, Unit *unit, int32_t id );
	static void	 ListRemove( UnitList &list, Unit *unit );
	void		 PlayerListAppend( Unit *unit );
	void		 PlayerListRemove( Unit *unit );
	void		 LeaveWalk( Unit *unit );
	void		 ResetChainsAndPlayers();
	void		 ResetTypeBits();
	void		 ClearSpeedTables();
	Unit::Chain *ChainOf( const Unit *unit );
};

extern UnitManagerClass g_UnitManager;

// The main culler's visible-units list when the culler is set up, else the active units in list order.
Unit *GetFirstViewUnit( void **iterator );
Unit *GetNextViewUnit( void **iterator );

template <class F>
void UnitManagerClass::ForEachVisibleUnit( F f ) const {
	void *it = nullptr;
	for ( Unit *u = GetFirstViewUnit( &it ); u != nullptr; u = GetNextViewUnit( &it ) ) {
		f( u );
	}
}

// The detection pass at the simulation step's unit-proximity slot; false when the slot is taken.
bool RegisterUnitDetectionStep();
void UnregisterUnitDetectionStep();

// The pathing hook: units on a removed walkable top fall.
void DropUnitsFromObstacle( StaticObstacle *obstacle );

#endif
