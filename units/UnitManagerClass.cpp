/*
 * Keeps a fixed pool of units and moves every unit between a free, an active and a stored list,
 * with separate links by player and by type or worker task. CreateUnit takes a free slot and
 * enters it in all of these; DeleteUnit undoes the links, while StoreUnit and RestoreUnit take a
 * unit out of the world and back without touching its player list or chain. UpdateUnits drives one
 * step over the active and then the stored units. Walks whose calls may unlink units share the
 * cursor walkNext, which LeaveWalk pushes past a departing unit. Init must run before units can be
 * created, and list order matters because it feeds the state hash.
 */
#include "units/UnitManagerClass.h"

#include <cstdio>
#include <cstring>

#include "app/GameClock.h"
#include "app/GameRandom.h"
#include "app/ObjectHandlePools.h"
#include "app/StateHash.h"
#include "base/Q_Math.h"
#include "pathing/StaticObstacleManager.h"
#include "units/AreaDamage.h"
#include "units/UnitHealth.h"
#include "units/UnitLinkedSystems.h"
#include "units/ProjectileManager.h"
#include "units/UnitPlacement.h"
#include "units/UnitServices.h"
#include "units/UnitTypeFields.h"
#include "units/UnitVersusUnitTable.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"

UnitManagerClass g_UnitManager;

// The unit pool as handle resolution sees it.
class UnitHandlePool : public ObjectHandlePool {
public:
	// Borrows the array and does not own it, so the pool object has to be unregistered and deleted
	// before the units are freed, as Kill does.
	explicit UnitHandlePool( Unit *units ) : units( units ) {}

	uint32_t	 GetSlotCount() const override { return UnitManagerClass::NUM_UNITS; }
	ObjectHandle GetSlotHandle( uint32_t slot ) const override { return units[slot].GetObjectHandle(); }
	void		*GetSlotObject( uint32_t slot ) const override { return &units[slot]; }
	// The conversion to BaseObject is made here, where the type is known. A caller cannot get this
	// pointer by reinterpreting the untyped one from GetSlotObject, since a base part need not lie
	// at the start of its object.
	BaseObject	*GetSlotBaseObject( uint32_t slot ) const override { return &units[slot]; }

private:
	Unit *units;
};

// Largest finite float, the starting value of a nearest search, so that the first candidate at an
// ordinary distance replaces it.
static constexpr float MAX_FLOAT = 3.4028235e38f;

/*
================
DropUnitsFromObstacle
================
*/
void DropUnitsFromObstacle( StaticObstacle *obstacle ) {
	// A free function because the obstacle manager's hook is handed a plain function; it forwards
	// to the one global manager.
	g_UnitManager.DropUnitsFromObstacle( obstacle );
}

/*
================
UnitManagerClass::UnitManagerClass
================
*/
UnitManagerClass::UnitManagerClass()
	: units( nullptr ), handlePool( nullptr ), lastAIPassTime( 0 ), stepGroup( 0 ), storedTypeRecordCount{},
	  unitDamageEnabled( true ), typeTable( false ), hashRegistered( false ), walkNext( nullptr ) {
	std::memset( typeEnabled, 0, sizeof( typeEnabled ) );
	std::memset( typeAvailable, 0, sizeof( typeAvailable ) );
	std::memset( typeStatistics, 0, sizeof( typeStatistics ) );
	ClearSpeedTables();
}

// The pool is not torn down at exit: Kill does that while the managers it reaches (decals, fog, orders) live.
UnitManagerClass::~UnitManagerClass() = default;

/*
================
UnitManagerClass::Init

The pool in one block, every unit handed its slot's handle and appended to the free list.
================
*/
bool UnitManagerClass::Init() {
	// Kill returns early when there is no pool, so Init works both the first time and as a
	// restart.
	Kill();
	units = new Unit[NUM_UNITS];
	freeUnits = UnitList();
	activeUnits = UnitList();
	storedUnits = UnitList();
	for ( uint32_t i = 0; i < NUM_UNITS; i++ ) {
		units[i].InitHandle( i, OBJECT_KIND_UNIT );
		// Appending in slot order means that CreateUnit, which takes the head, hands out slots 0,
		// 1, 2 and so on from a fresh pool.
		ListAppend( freeUnits, &units[i], LIST_FREE );
	}
	ResetTypeBits();
	ResetChainsAndPlayers();
	lastAIPassTime = g_GameClock.GetGameTime();
	stepGroup = 0;
	unitDamageEnabled = true;
	walkNext = nullptr;
	handlePool = new UnitHandlePool( units );
	g_ObjectHandlePools.RegisterPool( OBJECT_KIND_UNIT, handlePool );
	// The leading :: picks the free function; inside this class the bare name would find the
	// member of the same name.
	g_StaticObstacleManager.SetDropUnitsHook( ::DropUnitsFromObstacle );
	InstallUnitPlacementServices();
	InstallUnitProjectileServices();
	CreateSelectionSnapshots();
	// The result is remembered so that Kill removes this contributor only if it was really added.
	hashRegistered = g_StateHashRegistry.Add( STATE_HASH_UNITS, this );
	return true;
}

/*
================
UnitManagerClass::Kill
================
*/
void UnitManagerClass::Kill() {
	// Done ahead of the null test, so the registration is withdrawn whether or not a pool exists.
	if ( hashRegistered ) {
		g_StateHashRegistry.RemoveContributor( this );
		hashRegistered = false;
	}
	if ( units == nullptr ) {
		return;
	}
	walkNext = nullptr;
	// Units are released while the handle pool, the hook and the placement and projectile services
	// are still installed; those are taken down only afterwards.
	for ( uint32_t i = 0; i < NUM_UNITS; i++ ) {
		units[i].Release();
	}
	g_ObjectHandlePools.UnregisterPool( OBJECT_KIND_UNIT );
	g_StaticObstacleManager.SetDropUnitsHook( nullptr );
	RemoveUnitPlacementServices();
	RemoveUnitProjectileServices();
	FreeSelectionSnapshots();
	ReleaseMoveQueueModels();
	ReleaseSilhouetteMaterial();
	// Already unregistered above, so the registry no longer refers to it, and the array it points
	// into is still allocated.
	delete handlePool;
	handlePool = nullptr;
	delete[] units;
	units = nullptr;
	freeUnits = UnitList();
	activeUnits = UnitList();
	storedUnits = UnitList();
	for ( UnitList &list : playerUnits ) {
		list = UnitList();
	}
	std::memset( storedTypeRecordCount, 0, sizeof( storedTypeRecordCount ) );
}

/*
================
UnitManagerClass::InitTypeTable

The type statistics and lookup tables, in their order.
================
*/
bool UnitManagerClass::InitTypeTable() {
	ComputeTypeStatistics();
	ComputeMoveSpeedStatistics();
	BuildSoundAndEffectTables();
	BuildResponseTable();
	BuildTechniqueTables();
	g_UnitVersusUnitTable.Load();
	LoadUnitHealthRules( DbRowChecked<GameConstantsRecord>( 31, 0 ) );
	typeTable = true;
	return true;
}

void UnitManagerClass::FreeTypeTable() {
	g_UnitVersusUnitTable.Free();
	typeTable = false;
}

/*
================
UnitManagerClass::ResetForLevel

Stored units restored, active ones deleted, the pool back in slot order; speed tables rebuilt so a
machine that played before answers as a fresh one.
================
*/
void UnitManagerClass::ResetForLevel() {
	if ( units == nullptr ) {
		return;
	}
	// RestoreUnit takes the head off the stored list, so the loop ends. Afterwards everything in
	// the world is in the active list and the next loop can delete it the same way.
	while ( storedUnits.head != nullptr ) {
		RestoreUnit( storedUnits.head );
	}
	while ( activeUnits.head != nullptr ) {
		DeleteUnit( activeUnits.head );
	}
	// The deletions above left the free list in the order units were deleted. It is rebuilt by
	// slot because that order decides which slot the next CreateUnit uses and is part of the state
	// hash. Going over the whole array also recovers a unit that TakeFreeUnit left in no list.
	freeUnits = UnitList();
	for ( uint32_t i = 0; i < NUM_UNITS; i++ ) {
		Unit &u = units[i];
		u.Release();
		u.InitHandle( i, OBJECT_KIND_UNIT );
		u.Reset();
		ListAppend( freeUnits, &u, LIST_FREE );
	}
	ResetChainsAndPlayers();
	// the snapshots of the last level (the menus' scene, whose length differs from program to program) go too
	ClearSelectionSnapshots();
	// The census interval counts from now, so the first census of a level comes a full interval
	// after the reset.
	lastAIPassTime = g_GameClock.GetGameTime();
	stepGroup = 0;
	ResetTypeBits();
	unitDamageEnabled = true;
	walkNext = nullptr;
	ComputeMoveSpeedStatistics();
	ReleaseMoveQueueModels();
}

void UnitManagerClass::ResetChainsAndPlayers() {
	// Only the list heads and chain heads are cleared, not the links inside units. In
	// ResetForLevel the units have been released and reset beforehand.
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		playerUnits[p] = UnitList();
		for ( Unit::Chain &c : typeChains[p] ) {
			c = Unit::Chain();
		}
		for ( Unit::Chain &c : workerChains[p] ) {
			c = Unit::Chain();
		}
		// The records themselves stay in the array; a count of 0 is what makes them invisible to
		// lookups and to the hash.
		storedTypeRecordCount[p] = 0;
	}
}

/*
================
UnitManagerClass::ResetTypeBits

All bits set, then every type whose row is not enabled by default is disabled.
================
*/
void UnitManagerClass::ResetTypeBits() {
	for ( int32_t w = 0; w < 3; w++ ) {
		// Two full words and 16 bits of the third give 80 set bits, one for each type number from
		// 0 to 79.
		const uint32_t bits = w < 2 ? 0xFFFFFFFFu : 0xFFFFu;
		typeEnabled[w] = bits;
		for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
			typeAvailable[p][w] = bits;
		}
	}
	for ( int32_t t = 0; t < NUM_TYPE_ENTRIES; t++ ) {
		const UnitTypeRecord *row = DbRowChecked<UnitTypeRecord>( 24, t );
		if ( row != nullptr && !UnitTypeValue::IsEnabledByDefault( *row ) ) {
			// The word is t / 32 and the bit is t % 32: type 37 clears bit 5 of word 1. A type
			// without a row keeps its bit, and typeAvailable is not touched here.
			typeEnabled[t >> 5] &= ~( 1u << ( t & 31 ) );
		}
	}
}

// The range test comes first and the && stops there, so an out-of-range type answers false without
// indexing the bit array.
bool UnitManagerClass::IsTypeEnabled( int32_t type ) const {
	return type >= 0 && type < NUM_TYPE_ENTRIES && ( ( typeEnabled[type >> 5] >> ( type & 31 ) ) & 1u ) != 0;
}

bool UnitManagerClass::IsTypeAvailable( int32_t player, int32_t type ) const {
	return player >= 0 && player < NUM_PLAYERS && type >= 0 && type < NUM_TYPE_ENTRIES &&
		   ( ( typeAvailable[player][type >> 5] >> ( type & 31 ) ) & 1u ) != 0;
}

// ---- lists ----

void UnitManagerClass::ListAppend( UnitList &list, Unit *unit, int32_t id ) {
	// The unit must be in none of the three lists, since free, active and stored share the same
	// pair of links and the old neighbours would be left pointing at it.
	unit->listPrevious = list.tail;
	unit->listNext = nullptr;
	if ( list.tail != nullptr ) {
		list.tail->listNext = unit;
	} else {
		list.head = unit;
	}
	list.tail = unit;
	list.count++;
	unit->listId = id;
}

// The caller must pass the list the unit is really in. A unit with no neighbour on one side
// rewrites that list's head or tail, and the count drops without a check, so the wrong list would
// be corrupted silently.
void UnitManagerClass::ListRemove( UnitList &list, Unit *unit ) {
	if ( unit->listPrevious != nullptr ) {
		unit->listPrevious->listNext = unit->listNext;
	} else {
		list.head = unit->listNext;
	}
	if ( unit->listNext != nullptr ) {
		unit->listNext->listPrevious = unit->listPrevious;
	} else {
		list.tail = unit->listPrevious;
	}
	unit->listPrevious = nullptr;
	unit->listNext = nullptr;
	unit->listId = LIST_NONE;
	list.count--;
}

// Indexes by unit->player without a range test; CreateUnit has checked the player before it gets
// here. These links are separate from the main list links, so a unit can be in both kinds of list
// at once.
void UnitManagerClass::PlayerListAppend( Unit *unit ) {
	UnitList &list = playerUnits[unit->player];
	unit->playerPrevious = list.tail;
	unit->playerNext = nullptr;
	if ( list.tail != nullptr ) {
		list.tail->playerNext = unit;
	} else {
		list.head = unit;
	}
	list.tail = unit;
	list.count++;
	unit->inPlayerList = 1;
}

void UnitManagerClass::PlayerListRemove( Unit *unit ) {
	// The flag makes a second removal do nothing. The list is found through the unit's present
	// player, so a change of owner has to remove the unit first, then set the player, then append
	// it again.
	if ( unit->inPlayerList == 0 || unit->player < 0 || unit->player >= NUM_PLAYERS ) {
		return;
	}
	UnitList &list = playerUnits[unit->player];
	if ( unit->playerPrevious != nullptr ) {
		unit->playerPrevious->playerNext = unit->playerNext;
	} else {
		list.head = unit->playerNext;
	}
	if ( unit->playerNext != nullptr ) {
		unit->playerNext->playerPrevious = unit->playerPrevious;
	} else {
		list.tail = unit->playerPrevious;
	}
	unit->playerPrevious = nullptr;
	unit->playerNext = nullptr;
	unit->inPlayerList = 0;
	list.count--;
}

// A running walk standing on unit moves on to its successor.
void UnitManagerClass::LeaveWalk( Unit *unit ) {
	// Must be called before ListRemove, which clears listNext. Otherwise a walk about to visit
	// this unit would follow it into another list, or stop early.
	if ( walkNext == unit ) {
		walkNext = unit->listNext;
	}
}

// ---- pool ----

/*
================
UnitManagerClass::CreateUnit
================
*/
Unit *UnitManagerClass::CreateUnit( int32_t type, int32_t player, const Q_Matrix &transform, float scale, int32_t slot,
									bool countsPopulation ) {
	if ( units == nullptr || type < 0 || type >= NUM_TYPE_ENTRIES || player < 0 || player >= NUM_PLAYERS ) {
		return nullptr;
	}
	Unit *unit;
	// A slot of -1 means any free unit, taken from the head. Since freed units go to the tail, a
	// slot is reused only after all those that were already waiting.
	if ( slot == -1 ) {
		unit = freeUnits.head;
		if ( unit == nullptr ) {
			return nullptr;
		}
	} else {
		// Only the low 16 bits name the slot, so 0x10005 asks for slot 5. A named slot that is out
		// of range or not free fails; no other slot is tried.
		const uint32_t s = static_cast<uint32_t>( slot ) & 0xFFFFu;
		if ( s >= NUM_UNITS || units[s].listId != LIST_FREE ) {
			return nullptr;
		}
		unit = &units[s];
	}
	ListRemove( freeUnits, unit );
	if ( !unit->Init( type, player, transform, scale ) ) {
		unit->Release();
		// A unit whose Init fails goes to the tail, not back to the head, so even a failed
		// creation changes the free order and with it the state hash.
		ListAppend( freeUnits, unit, LIST_FREE );
		return nullptr;
	}
	// Only after Init has succeeded does the unit enter the lists and chains, because the chain is
	// chosen from the type, player and task fields of the unit itself.
	ListAppend( activeUnits, unit, LIST_ACTIVE );
	AddToTypeList( unit );
	PlayerListAppend( unit );
	AddNewUnit( unit );
	Player				 *record = g_PlayerManager.GetPlayer( player );
	const UnitTypeRecord *row = unit->typeRecord;
	if ( record != nullptr && row != nullptr ) {
		if ( UnitTypeValue::IsWorker( *row ) ) {
			record->statistics.CountWorkerCreated();
		} else {
			record->statistics.CountUnitCreated();
		}
		// Independent of the worker test above: a hero is counted as a unit or worker and also as
		// a special unit.
		if ( UnitTypeValue::IsHero( *row ) ) {
			record->statistics.CountSpecialUnitCreated();
		}
		// countsPopulation governs only the cost. Capacity is added below in either case. Both are
		// tested for being positive before the cast to unsigned, which would turn a negative value
		// into a huge one.
		if ( countsPopulation && UnitTypeValue::PopulationCost( *row ) > 0 ) {
			record->AddPopulation( static_cast<uint32_t>( UnitTypeValue::PopulationCost( *row ) ) );
		}
		if ( UnitTypeValue::PopulationCapacity( *row ) > 0 ) {
			record->AddPopulationCapacity( static_cast<uint32_t>( UnitTypeValue::PopulationCapacity( *row ) ) );
		}
	}
	return unit;
}

/*
================
UnitManagerClass::DeleteUnit
================
*/
void UnitManagerClass::DeleteUnit( Unit *unit ) {
	// Free units and units in no list are refused, so deleting the same unit twice in a row does
	// nothing the second time.
	if ( unit == nullptr || ( unit->listId != LIST_ACTIVE && unit->listId != LIST_STORED ) ) {
		return;
	}
	// The cursor moves on first, while listNext still holds the successor. Chain and player list
	// are found through fields of the unit, so both are left before Release.
	LeaveWalk( unit );
	RemoveFromTypeList( unit );
	ListRemove( unit->listId == LIST_STORED ? storedUnits : activeUnits, unit );
	PlayerListRemove( unit );
	unit->Release();
	ListAppend( freeUnits, unit, LIST_FREE );
}

Unit *UnitManagerClass::GetUnitByHandle( ObjectHandle handle ) const {
	if ( units == nullptr || handle.IsNone() || handle.IsReleased() || handle.GetKind() != OBJECT_KIND_UNIT ||
		 handle.GetSlot() >= NUM_UNITS ) {
		return nullptr;
	}
	Unit *unit = &units[handle.GetSlot()];
	// The whole handle is compared, not just its slot, so an old handle whose slot has since been
	// given a different one resolves to null instead of to the new occupant.
	return unit->GetObjectHandle() == handle ? unit : nullptr;
}

// Uses only the kind and slot of the handle and does not require it to equal the slot's present
// one. The unit comes back with listId LIST_NONE, in none of the lists, so it is up to the caller
// to place it.
Unit *UnitManagerClass::TakeFreeUnit( ObjectHandle handle ) {
	if ( units == nullptr || handle.IsNone() || handle.GetKind() != OBJECT_KIND_UNIT || handle.GetSlot() >= NUM_UNITS ) {
		return nullptr;
	}
	Unit *unit = &units[handle.GetSlot()];
	if ( unit->listId != LIST_FREE ) {
		return nullptr;
	}
	ListRemove( freeUnits, unit );
	return unit;
}

/*
================
UnitManagerClass::StoreUnit

Out of the world: stored list tail, out of the index and the culler; player list and chain kept.
================
*/
void UnitManagerClass::StoreUnit( Unit *unit, int32_t reason ) {
	// A reason of 0 is refused because storedMode 0 is the mark of a unit that is not stored;
	// RestoreUnit writes that value and HideUnit tests for it.
	if ( unit == nullptr || unit->listId != LIST_ACTIVE || reason == 0 ) {
		return;
	}
	// Storing can happen in the middle of the behaviour walk, so the cursor has to leave this unit
	// before its links change lists.
	LeaveWalk( unit );
	unit->storedMode = reason;
	unit->storedTime = g_GameClock.GetGameTime();
	ListRemove( activeUnits, unit );
	ListAppend( storedUnits, unit, LIST_STORED );
	if ( unit->HasProximityEntry() ) {
		g_UnitProximityIndex.Remove( unit );
	}
	if ( unit->IsInCullingGrid() ) {
		g_ObjectVisibilityCuller.RemoveObject( unit );
	}
	if ( g_UnitServices.unitLeftWorld != nullptr ) {
		g_UnitServices.unitLeftWorld( unit );
	}
}

/*
================
UnitManagerClass::RestoreUnit
================
*/
void UnitManagerClass::RestoreUnit( Unit *unit ) {
	if ( unit == nullptr || unit->listId != LIST_STORED ) {
		return;
	}
	unit->storedMode = 0;
	unit->storedTime = g_GameClock.GetGameTime();
	ListRemove( storedUnits, unit );
	// The unit returns at the tail of the active list, not at its former place, so it is stepped
	// after the units that stayed in the world.
	ListAppend( activeUnits, unit, LIST_ACTIVE );
	// Undoes what StoreUnit removed: the proximity index entry always, the culler entry only when
	// a culler is running.
	g_UnitProximityIndex.Insert( unit, unit->GetObjectHandle().word );
	if ( g_ObjectVisibilityCuller.IsInitialised() ) {
		g_ObjectVisibilityCuller.AddObject( unit );
	}
}

/*
================
UnitManagerClass::HideUnit
================
*/
void UnitManagerClass::HideUnit( Unit *unit, int32_t mode ) {
	// A unit already stored for whatever reason is left alone, so hiding cannot overwrite the
	// reason it was stored with. Modes other than the two hide modes are ignored.
	if ( unit == nullptr || unit->storedMode != 0 || ( mode != HIDE_AT_ONCE && mode != HIDE_FADING ) ) {
		return;
	}
	StoreUnit( unit, mode );
}

void UnitManagerClass::UnhideUnit( Unit *unit ) {
	if ( unit != nullptr && IsScriptHidden( unit ) ) {
		RestoreUnit( unit );
	}
}

// ---- chains ----

Unit::Chain *UnitManagerClass::ChainOf( const Unit *unit ) {
	if ( unit->player < 0 || unit->player >= NUM_PLAYERS || unit->unitType < 0 || unit->unitType >= NUM_TYPE_ENTRIES ) {
		return nullptr;
	}
	// Workers are filed by task and other units by type. A worker's taskSlot is read as it is now,
	// so it must leave its chain before the slot changes; otherwise RemoveFromTypeList searches
	// the new chain and does not find it.
	if ( unit->IsWorkerType() ) {
		return unit->taskSlot < static_cast<uint32_t>( NUM_TASK_SLOTS ) ? &workerChains[unit->player][unit->taskSlot] : nullptr;
	}
	return &typeChains[unit->player][unit->unitType];
}

void UnitManagerClass::AddToTypeList( Unit *unit ) {
	unit->SetStationary( false );
	unit->AppendToTypeChain( ChainOf( unit ) );
}

/*
================
UnitManagerClass::RemoveFromTypeList

Only a unit found in its chain is unlinked.
================
*/
void UnitManagerClass::RemoveFromTypeList( Unit *unit ) {
	Unit::Chain *chain = ChainOf( unit );
	if ( chain == nullptr ) {
		return;
	}
	// The walk costs time in proportion to the chain, but it keeps RemoveFromTypeChain from being
	// run on a chain that does not hold the unit.
	for ( Unit *u = chain->first; u != nullptr; u = u->nextOfType ) {
		if ( u == unit ) {
			unit->RemoveFromTypeChain( chain );
			return;
		}
	}
}

static bool IsWorkerTypeId( int32_t type ) {
	const UnitTypeRecord *row = DbRowChecked<UnitTypeRecord>( 24, type );
	return row != nullptr && UnitTypeValue::IsWorker( *row );
}

// For a worker type this chain gets no units through AddToTypeList, since ChainOf sends them to
// the task chains; GetWorkerChain is the one to ask.
const Unit::Chain *UnitManagerClass::GetTypeChain( int32_t player, int32_t type ) const {
	if ( player < 0 || player >= NUM_PLAYERS || type < 0 || type >= NUM_TYPE_ENTRIES ) {
		return nullptr;
	}
	return &typeChains[player][type];
}

const Unit::Chain *UnitManagerClass::GetWorkerChain( int32_t player, int32_t task ) const {
	if ( player < 0 || player >= NUM_PLAYERS || task < 0 || task >= NUM_TASK_SLOTS ) {
		return nullptr;
	}
	return &workerChains[player][task];
}

// For any worker type the answer is the first worker in the lowest task slot that has one. The
// exact type is not compared, because task chains are shared by all worker types of a player.
Unit *UnitManagerClass::GetFirstUnitOfType( int32_t player, int32_t type ) const {
	if ( IsWorkerTypeId( type ) ) {
		for ( int32_t t = 0; t < NUM_TASK_SLOTS; t++ ) {
			const Unit::Chain *c = GetWorkerChain( player, t );
			if ( c != nullptr && c->count != 0 ) {
				return c->first;
			}
		}
		return nullptr;
	}
	const Unit::Chain *c = GetTypeChain( player, type );
	return c != nullptr ? c->first : nullptr;
}

bool UnitManagerClass::HasUnitsOfType( int32_t player, int32_t type ) const {
	return type != -1 && CountUnitsOfType( player, type ) != 0;
}

// Adds up the counts of the task chains for a worker type. With 3 workers in one task and 2 in
// another the answer is 5, whichever worker type was asked for.
uint32_t UnitManagerClass::CountUnitsOfType( int32_t player, int32_t type ) const {
	if ( IsWorkerTypeId( type ) ) {
		uint32_t n = 0;
		for ( int32_t t = 0; t < NUM_TASK_SLOTS; t++ ) {
			const Unit::Chain *c = GetWorkerChain( player, t );
			n += c != nullptr ? c->count : 0;
		}
		return n;
	}
	const Unit::Chain *c = GetTypeChain( player, type );
	return c != nullptr ? c->count : 0;
}

uint32_t UnitManagerClass::GetWorkerCountInTask( int32_t player, int32_t task ) const {
	const Unit::Chain *c = GetWorkerChain( player, task );
	return c != nullptr ? c->count : 0;
}

Unit *UnitManagerClass::GetFirstWorkerInTask( int32_t player, int32_t task ) const {
	const Unit::Chain *c = GetWorkerChain( player, task );
	return c != nullptr ? c->first : nullptr;
}

bool UnitManagerClass::IsInTypeChain( int32_t player, int32_t type, const Unit *unit ) const {
	const Unit::Chain *c = GetTypeChain( player, type );
	for ( const Unit *u = c != nullptr ? c->first : nullptr; u != nullptr; u = u->nextOfType ) {
		if ( u == unit ) {
			return true;
		}
	}
	return false;
}

bool UnitManagerClass::IsInWorkerChain( int32_t player, int32_t task, const Unit *unit ) const {
	const Unit::Chain *c = GetWorkerChain( player, task );
	for ( const Unit *u = c != nullptr ? c->first : nullptr; u != nullptr; u = u->nextOfType ) {
		if ( u == unit ) {
			return true;
		}
	}
	return false;
}

static bool IsIdleAndAlive( const Unit *u ) {
	return u->IsIdle() && !u->IsDeadOrIncapacitated();
}

// With workers set, type is ignored and only the chain of task 0 is searched.
Unit *UnitManagerClass::FindIdleUnit( int32_t player, int32_t type, bool workers ) const {
	const Unit::Chain *c = workers ? GetWorkerChain( player, 0 ) : GetTypeChain( player, type );
	for ( Unit *u = c != nullptr ? c->first : nullptr; u != nullptr; u = u->nextOfType ) {
		if ( IsIdleAndAlive( u ) ) {
			return u;
		}
	}
	return nullptr;
}

/*
================
UnitManagerClass::CycleIdleUnit

From the position after the last answer to the end, then from the start up to it.
================
*/
Unit *UnitManagerClass::CycleIdleUnit( int32_t player, int32_t type, bool workers ) {
	// The const getters serve as the range check here; only once they return a chain are the
	// arrays indexed directly for write access to the cursor.
	if ( workers ? GetWorkerChain( player, 0 ) == nullptr : GetTypeChain( player, type ) == nullptr ) {
		return nullptr;
	}
	Unit::Chain &c = workers ? workerChains[player][0] : typeChains[player][type];
	uint32_t	 start = c.cyclePosition + 1;
	// Covers both a cursor on the last unit and a chain that has shrunk since. With 4 units and a
	// last answer at 1, positions are tried in the order 2, 3, 0, 1; with a last answer at 3,
	// start becomes 0 and the first loop covers them all.
	if ( start >= c.count ) {
		start = 0;
	}
	uint32_t position = 0;
	for ( Unit *u = c.first; u != nullptr; u = u->nextOfType, position++ ) {
		if ( position >= start && IsIdleAndAlive( u ) ) {
			c.cyclePosition = position;
			return u;
		}
	}
	// Reaches up to and including the last answer, so a sole idle unit is found again on every
	// call.
	if ( start != 0 ) {
		position = 0;
		for ( Unit *u = c.first; u != nullptr && position < start; u = u->nextOfType, position++ ) {
			if ( IsIdleAndAlive( u ) ) {
				c.cyclePosition = position;
				return u;
			}
		}
	}
	c.cyclePosition = 0;
	return nullptr;
}

void UnitManagerClass::ClearCycleCursors() {
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		for ( Unit::Chain &c : typeChains[p] ) {
			c.cyclePosition = 0;
		}
		for ( Unit::Chain &c : workerChains[p] ) {
			c.cyclePosition = 0;
		}
	}
}

// ---- players ----

Unit *UnitManagerClass::GetFirstPlayerUnit( int32_t player, Unit **iterator ) const {
	// Stored units stay in the player list, so this iteration and the counts below include them.
	Unit *u = ( player >= 0 && player < NUM_PLAYERS ) ? playerUnits[player].head : nullptr;
	if ( iterator != nullptr ) {
		*iterator = u;
	}
	return u;
}

// Advances from the unit held in the iterator; the player argument is not used. If that unit has
// been deleted since the last call its playerNext is cleared, so the iteration ends there.
Unit *UnitManagerClass::GetNextPlayerUnit( int32_t, Unit **iterator ) const {
	if ( iterator == nullptr || *iterator == nullptr ) {
		return nullptr;
	}
	*iterator = ( *iterator )->playerNext;
	return *iterator;
}

uint32_t UnitManagerClass::GetPlayerUnitCount( int32_t player ) const {
	return ( player >= 0 && player < NUM_PLAYERS ) ? playerUnits[player].count : 0;
}

uint32_t UnitManagerClass::CountLivingPlayerUnits( int32_t player ) const {
	uint32_t n = 0;
	for ( Unit *u = ( player >= 0 && player < NUM_PLAYERS ) ? playerUnits[player].head : nullptr; u != nullptr;
		  u = u->playerNext ) {
		n += u->IsDeadOrIncapacitated() ? 0 : 1;
	}
	return n;
}

// Reads the running total on the player record instead of adding up units; a missing player gives
// 0.
uint32_t UnitManagerClass::GetPlayerPopulation( int32_t player ) const {
	const Player *p = g_PlayerManager.GetPlayer( player );
	return p != nullptr ? p->populationUsed : 0;
}

/*
================
UnitManagerClass::FindNearestVisibleUnit

Strictly nearer replaces: the first of equal units wins.
================
*/
Unit *UnitManagerClass::FindNearestVisibleUnit( int32_t player, const Q_Vector &point, const Unit *looking,
												float *distance ) const {
	float		  best = MAX_FLOAT;
	Unit		 *found = nullptr;
	// Without a looking unit viewer is -1, which skips the fog test and lets any living unit
	// qualify.
	const int32_t viewer = looking != nullptr ? looking->player : -1;
	for ( Unit *u = ( player >= 0 && player < NUM_PLAYERS ) ? playerUnits[player].head : nullptr; u != nullptr;
		  u = u->playerNext ) {
		if ( u->IsDeadOrIncapacitated() ) {
			continue;
		}
		if ( viewer >= 0 && !g_FogOfWar.IsPointVisible( viewer, u->position.x, u->position.y ) ) {
			continue;
		}
		const float dx = u->position.x - point.x;
		const float dy = u->position.y - point.y;
		// Squared ground distance, with height ignored. Comparing squares gives the same order, so
		// one square root at the end is enough: an offset of (3, 4) compares as 25 and is reported
		// as 5.
		const float d = dx * dx + dy * dy;
		if ( d < best ) {
			best = d;
			found = u;
		}
	}
	// When nothing is found the caller's distance is left as it was, so the returned pointer has
	// to be tested first.
	if ( found != nullptr && distance != nullptr ) {
		*distance = SquareRoot( best );
	}
	return found;
}

void UnitManagerClass::KillPlayerUnits( int32_t player ) {
	Unit *u = ( player >= 0 && player < NUM_PLAYERS ) ? playerUnits[player].head : nullptr;
	while ( u != nullptr ) {
		// The successor is read before the damage, so that the walk survives u leaving the player
		// list during the call.
		Unit *next = u->playerNext;
		if ( !u->IsDeadOrIncapacitated() ) {
			u->ApplyLethalDamage();
		}
		u = next;
	}
}

// ---- step ----

/*
================
UnitManagerClass::UpdateUnits

Step group, view flags, census, movement of every active unit, then their behaviour.
================
*/
void UnitManagerClass::UpdateUnits( uint32_t stepTime ) {
	if ( units == nullptr ) {
		return;
	}
	// Runs 0, 1, 2, 3, 4 and back to 0, one value a step.
	stepGroup++;
	if ( stepGroup > 4 ) {
		stepGroup = 0;
	}
	// Last step's flag is saved before the present one is cleared; the culler's list then sets it
	// again for the units now visible.
	for ( Unit *u = activeUnits.head; u != nullptr; u = u->listNext ) {
		u->inViewLastStep = u->inViewThisStep;
		u->inViewThisStep = 0;
	}
	if ( g_ObjectVisibilityCuller.IsInitialised() ) {
		Q_List<void> &visible = g_ObjectVisibilityCuller.GetVisibleList( OBJECT_KIND_UNIT );
		for ( Q_List<void>::Node *n = visible.GetHeadNode(); n != nullptr; n = n->next ) {
			// The list holds untyped pointers to BaseObject, so the cast goes back to BaseObject
			// first and only then down to Unit; a direct cast to Unit could give a wrong address.
			static_cast<Unit *>( static_cast<BaseObject *>( n->data ) )->inViewThisStep = 1;
		}
	}
	bool census = false;
	// The difference is taken unsigned and read as signed, so it survives the clock wrapping: from
	// 0xFFFFFFF0 to 0x00000010 it is 32. The test is strict, so exactly one interval is not yet
	// enough.
	if ( static_cast<int32_t>( stepTime - lastAIPassTime ) > static_cast<int32_t>( CENSUS_INTERVAL ) ) {
		lastAIPassTime = stepTime;
		if ( g_UnitServices.startCensus != nullptr ) {
			g_UnitServices.startCensus();
		}
		census = true;
	}
	// Rebuilt from nothing each step out of the active units, so stored units do not count as
	// living here.
	for ( bool &living : playerHasLivingUnits ) {
		living = false;
	}
	// Every unit moves before any behaviour runs, so behaviour sees the positions of this step for
	// all of them. This walk does not use walkNext and relies on UpdateMovement leaving the unit
	// in the active list.
	for ( Unit *u = activeUnits.head; u != nullptr; u = u->listNext ) {
		u->UpdateMovement( stepTime );
	}
	walkNext = activeUnits.head;
	while ( walkNext != nullptr ) {
		Unit *u = walkNext;
		// The cursor is moved on before any call, so u may delete or store itself; should the next
		// unit leave instead, LeaveWalk moves the cursor again.
		walkNext = u->listNext;
		if ( !u->IsDeadOrIncapacitated() ) {
			if ( u->player >= 0 && u->player < NUM_PLAYERS ) {
				playerHasLivingUnits[u->player] = true;
			}
			if ( census && g_UnitServices.censusUnit != nullptr ) {
				g_UnitServices.censusUnit( u );
			}
		}
		// Outside the test above, so dead and incapacitated units are still updated.
		u->UpdateBehaviour( stepTime );
	}
	// Comes after the active walk, so a unit stored by behaviour in this step already gets its
	// stored update now.
	UpdateStoredUnits( stepTime );
}

void UnitManagerClass::UpdateStoredUnits( uint32_t stepTime ) {
	walkNext = storedUnits.head;
	while ( walkNext != nullptr ) {
		Unit *u = walkNext;
		walkNext = u->listNext;
		u->UpdateStored( stepTime );
	}
}

/*
================
UnitManagerClass::AppendSyncData
================
*/
void UnitManagerClass::AppendSyncData( uint32_t turnNumber, bool gameInProgress, int32_t networkMode ) {
	if ( !gameInProgress || networkMode == 0 ) {
		return;
	}
	// One turn of each period covers the active units and another the stored ones; the remaining
	// turns add nothing, which spreads the data over the period.
	const uint32_t phase = turnNumber % SYNC_TURN_PERIOD;
	if ( phase == 0 ) {
		for ( Unit *u = activeUnits.head; u != nullptr; u = u->listNext ) {
			u->AppendSyncData();
		}
	} else if ( phase == SYNC_TURN_STORED ) {
		for ( Unit *u = storedUnits.head; u != nullptr; u = u->listNext ) {
			u->AppendSyncData();
		}
	}
}

// ---- level ----

/*
================
UnitManagerClass::PlaceLevelUnits

The level's unit records (kind 0) in file order, each turned by its x, then y, then z angle. A record of a
type without a row or of a player outside the slots is skipped with a line on the log.
================
*/
uint32_t UnitManagerClass::PlaceLevelUnits() {
	const std::vector<LevelPlacedRecord> &records = g_Level.GetPlacedRecords();
	return PlaceUnits( records.data(), static_cast<uint32_t>( records.size() ) );
}

uint32_t UnitManagerClass::PlaceUnits( const LevelPlacedRecord *records, uint32_t count ) {
	uint32_t created = 0;
	for ( uint32_t index = 0; index < count; index++ ) {
		const LevelPlacedRecord &r = records[index];
		if ( r.kind != 0 ) {
			continue;
		}
		// CreateUnit would also refuse a bad player, but testing here gives the log a precise
		// reason and keeps it apart from a failed creation below.
		if ( DbRowChecked<UnitTypeRecord>( 24, r.type ) == nullptr || r.player < 0 || r.player >= NUM_PLAYERS ) {
			fprintf( stderr, "Units: placed record %u (type %d, player %d) names no unit type or player; skipped\n", index,
					 r.type, r.player );
			continue;
		}
		Q_Quaternion q, qy, qz;
		// 0.017453292 is pi / 180, turning the file's degrees into radians: 90 becomes about
		// 1.5708.
		q.SetAxisAngle( 1.0f, 0.0f, 0.0f, r.rotation[0] * 0.017453292f );
		qy.SetAxisAngle( 0.0f, 1.0f, 0.0f, r.rotation[1] * 0.017453292f );
		qz.SetAxisAngle( 0.0f, 0.0f, 1.0f, r.rotation[2] * 0.017453292f );
		// Quaternion products depend on their order, so swapping these two lines would turn any
		// unit with more than one nonzero angle differently. Normalising afterwards removes the
		// rounding error of the products.
		q *= qy;
		q *= qz;
		q.Normalize();
		const Q_Vector where( r.position.x, r.position.y, r.position.z, 1.0f );
		const Q_Matrix transform( where, q );
		Unit		  *unit = CreateUnit( r.type, r.player, transform, 1.0f, -1, true );
		if ( unit == nullptr ) {
			fprintf( stderr, "Units: placed record %u (type %d, player %d) could not be created\n", index, r.type, r.player );
			continue;
		}
		const Q_String &name = g_Level.GetName( r.nameIndex );
		// Registration needs both a name and the service; a unit lacking either is still created
		// and counted.
		if ( !name.IsEmpty() && g_UnitServices.registerUnitName != nullptr ) {
			g_UnitServices.registerUnitName( name.GetNarrow(), unit->GetHandleWord() );
		}
		created++;
	}
	return created;
}

/*
================
UnitManagerClass::DropUnitsFromObstacle

Units on the obstacle leave it and fall (state 4); each returns its path and drops a climb suborder.
================
*/
void UnitManagerClass::DropUnitsFromObstacle( StaticObstacle *obstacle ) {
	// Uses the shared cursor because the services called below may take the unit out of the active
	// list.
	walkNext = activeUnits.head;
	while ( walkNext != nullptr ) {
		Unit *u = walkNext;
		walkNext = u->listNext;
		if ( u->IsDeadOrIncapacitated() || !u->pathRequest.onObstacle || u->pathRequest.obstacle != obstacle ) {
			continue;
		}
		u->SetOnObstacle( false );
		u->climbingUp = 0;
		u->climbingDown = 0;
		if ( g_UnitServices.setState != nullptr ) {
			g_UnitServices.setState( u, 4, 0 );
		}
		u->ClearPath();
		// Without the service the suborder is -1, which matches none of the three numbers, so
		// nothing is aborted.
		const int32_t suborder = g_UnitServices.getSuborderType != nullptr ? g_UnitServices.getSuborderType( u ) : -1;
		if ( ( suborder == 4 || suborder == 5 || suborder == 18 ) && g_UnitServices.abortSuborder != nullptr ) {
			g_UnitServices.abortSuborder( u, 2 );
		}
	}
}

void UnitManagerClass::KnockUnitsOffObstacle( StaticObstacle *obstacle, const Q_Vector &point, float radius ) {
	for ( Unit *u = activeUnits.head; u != nullptr; u = u->listNext ) {
		// Works on a circle and, unlike DropUnitsFromObstacle, leaves the path and the suborder
		// alone and does not skip dead units.
		if ( !u->pathRequest.onObstacle || u->pathRequest.obstacle != obstacle ) {
			continue;
		}
		const float dx = u->position.x - point.x;
		const float dy = u->position.y - point.y;
		// A unit exactly on the rim is included: for radius 5 an offset of (3, 4) gives 25 > 25,
		// which is false.
		if ( dx * dx + dy * dy > radius * radius ) {
			continue;
		}
		u->SetOnObstacle( false );
		u->climbingUp = 0;
		u->climbingDown = 0;
		if ( g_UnitServices.setState != nullptr ) {
			g_UnitServices.setState( u, 4, 0 );
		}
	}
}

// A player of -1 clears units of all owners. Units are only given a move order here, so the area
// is not yet empty when the call returns.
void UnitManagerClass::ClearArea( const Q_Vector &centre, float radius, int32_t player ) {
	for ( Unit *u = activeUnits.head; u != nullptr; u = u->listNext ) {
		if ( u->IsDeadOrIncapacitated() || ( player != -1 && u->player != player ) ) {
			continue;
		}
		const float dx = u->position.x - centre.x;
		const float dy = u->position.y - centre.y;
		// Tests a square with half side radius, not a circle: with radius 10 a unit at offset (9,
		// 9) is included although it is about 12.7 away.
		if ( dx < -radius || dx > radius || dy < -radius || dy > radius ) {
			continue;
		}
		Q_Vector to;
		// The order of the tests matters: to is used only after the search has reported success,
		// and a unit without a clear position gets no order.
		if ( g_UnitServices.findClearPosition != nullptr && g_UnitServices.findClearPosition( u, centre, radius, 35.0f, to ) &&
			 g_UnitServices.issueMove != nullptr ) {
			g_UnitServices.issueMove( u, to );
		}
	}
}

void UnitManagerClass::DisengageAllUnits() {
	for ( Unit *u = activeUnits.head; u != nullptr; u = u->listNext ) {
		u->engagedUnit = nullptr;
	}
}

void UnitManagerClass::IdleAllUnits() {
	for ( Unit *u = activeUnits.head; u != nullptr; u = u->listNext ) {
		if ( g_UnitServices.issueIdle != nullptr ) {
			g_UnitServices.issueIdle( u );
		}
	}
}

void UnitManagerClass::RestartUnitAnimations( uint32_t time ) {
	for ( Unit *u = activeUnits.head; u != nullptr; u = u->listNext ) {
		u->RestartAnimation( time );
	}
	for ( Unit *u = storedUnits.head; u != nullptr; u = u->listNext ) {
		u->RestartAnimation( time );
	}
}

// ---- stored type records ----

const StoredTypeRecord *UnitManagerClass::FindStoredTypeRecord( int32_t player, int32_t type ) const {
	if ( player < 0 || player >= NUM_PLAYERS ) {
		return nullptr;
	}
	// Only the first storedTypeRecordCount entries are valid; anything after them may be left over
	// from an earlier level.
	for ( uint32_t i = 0; i < storedTypeRecordCount[player]; i++ ) {
		if ( storedTypeRecords[player][i].type == type ) {
			return &storedTypeRecords[player][i];
		}
	}
	return nullptr;
}

bool UnitManagerClass::StoreTypeRecord( const Unit *unit ) {
	if ( unit == nullptr || unit->player < 0 || unit->player >= NUM_PLAYERS || !unit->IsHeroType() || unit->IsReleased() ) {
		return false;
	}
	// Casting away const is sound because the record belongs to this object and this method is not
	// const. An existing record is overwritten, so a player has at most one per type and the
	// latest values win.
	StoredTypeRecord *record = const_cast<StoredTypeRecord *>( FindStoredTypeRecord( unit->player, unit->unitType ) );
	if ( record == nullptr ) {
		uint32_t &count = storedTypeRecordCount[unit->player];
		if ( count >= static_cast<uint32_t>( NUM_TYPE_ENTRIES ) ) {
			return false;
		}
		// The old count is the index of the new record, and the count grows in the same step, so
		// the filled part stays without gaps.
		record = &storedTypeRecords[unit->player][count++];
	}
	record->type = unit->unitType;
	record->experience = unit->experience;
	record->level = unit->level;
	record->nextThreshold = unit->nextThreshold;
	record->previousThreshold = unit->previousThreshold;
	record->kills = unit->kills;
	record->levelHealthBonus = unit->levelHealthBonus;
	record->levelDamageBonus = unit->levelDamageBonus;
	return true;
}

// ---- state hash ----

/*
================
UnitManagerClass::AddToStateHash

The manager, then every active and every stored unit in list order.
================
*/
void UnitManagerClass::AddToStateHash( StateHash &hash ) const {
	// Whether a pool exists is hashed first, so a manager without one still contributes a definite
	// value.
	hash.AddU32( units != nullptr ? 1u : 0u );
	if ( units == nullptr ) {
		return;
	}
	hash.AddU32( freeUnits.count );
	// Slots are hashed in list order, not pointers, which differ between machines. A difference in
	// free order shows here before it leads to units being created in different slots.
	for ( const Unit *u = freeUnits.head; u != nullptr; u = u->listNext ) {
		hash.AddU32( u->GetSlot() );
	}
	hash.AddU32( stepGroup );
	hash.AddU32( lastAIPassTime );
	hash.AddBytes( typeEnabled, sizeof( typeEnabled ) );
	hash.AddBytes( typeAvailable, sizeof( typeAvailable ) );
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		hash.AddU32( storedTypeRecordCount[p] );
		// Stops at the count, since leftover entries beyond it may differ between machines that
		// are otherwise in step.
		for ( uint32_t i = 0; i < storedTypeRecordCount[p]; i++ ) {
			const StoredTypeRecord &r = storedTypeRecords[p][i];
			hash.AddI32( r.type );
			hash.AddFloat( r.experience );
			hash.AddU32( r.level );
			hash.AddFloat( r.previousThreshold );
			hash.AddFloat( r.nextThreshold );
			hash.AddU32( r.kills );
			hash.AddU32( r.levelHealthBonus );
			hash.AddFloat( r.levelDamageBonus );
		}
	}
	hash.AddBool( unitDamageEnabled );
	hash.AddBytes( animationSpeeds, sizeof( animationSpeeds ) );
	// Each count goes in before its units, marking where one list ends and the next begins. The
	// order of all these additions is part of the result, so machines being compared must add the
	// same fields in the same order.
	hash.AddU32( activeUnits.count );
	for ( const Unit *u = activeUnits.head; u != nullptr; u = u->listNext ) {
		u->AddStateToHash( hash );
	}
	hash.AddU32( storedUnits.count );
	for ( const Unit *u = storedUnits.head; u != nullptr; u = u->listNext ) {
		u->AddStateToHash( hash );
	}
	AddSnapshotsToStateHash( hash );
	AddLinkedSystemsToStateHash( hash );
	g_ProjectileManager.AddToStateHash( hash );
}
