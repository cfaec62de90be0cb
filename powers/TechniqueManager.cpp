/*
 * Hands techniques to players and carries their effect to units and buildings. A grant starts in
 * GiveTechnique, reached from ResetForGame or OnResearched, which applies it to what the player
 * already has and then moves its record from the free list to the active list. ApplyToNewUnit and
 * ApplyToNewBuilding later replay that active list in grant order, so list order affects the
 * result and is part of the state hash. Technique rows supply the targets and the predecessor and
 * successor links that decide which level replaces which. Init must come before any grant, since
 * without a pool GiveTechnique returns null.
 */
#include "powers/TechniqueManager.h"

#include "powers/PoolLinks.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingTypeFields.h"
#include "database/DatLoader.h"
#include "database/RulesRecords.h"
#include "database/UnitTypeRecord.h"
#include "powers/PlaceOfPowerManager.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/PlayerManager.h"

TechniqueManager g_TechniqueManager;

namespace {

// Chain walks along predecessors or successors stop after this many steps.
constexpr int32_t MAX_CHAIN_STEPS = TechniqueManager::NUM_TECHNIQUES;

// Null for an id outside 0 to 68, -1 included, so chain walks can pass a link straight in and end
// on null.
const TechniqueTypeRecord *Row( int32_t t ) {
	return t >= 0 && t < TechniqueManager::NUM_TECHNIQUES ? TechniqueRow( t ) : nullptr;
}

// The class flag that unit-class techniques and places of power test.
bool HasClassFlag( const UnitTypeRecord &t ) {
	return t.field100 != 0;
}

bool IsGroupedType( const UnitTypeRecord &t ) {
	return t.field70 != 0;
}

// The table and its length are tested before the lookup, and a row not marked present counts as
// missing.
const UnitTypeRecord *UnitRow( int32_t type ) {
	if ( type < 0 || g_DatabaseTables[24] == nullptr || static_cast<uint32_t>( type ) >= g_DatabaseTableLengths[24] ) {
		return nullptr;
	}
	const UnitTypeRecord *row = DatLoader::GetUnitType( type );
	return row != nullptr && row->IsPresent() ? row : nullptr;
}

// b is reached from a along the links `next` gives, within the step bound.
bool Reaches( int32_t a, int32_t b, int32_t ( *next )( const TechniqueTypeRecord & ) ) {
	if ( a == -1 || b == -1 ) {
		return false;
	}
	const TechniqueTypeRecord *row = Row( a );
	for ( int32_t steps = 0; row != nullptr && steps < MAX_CHAIN_STEPS; steps++ ) {
		const int32_t n = next( *row );
		if ( n == -1 ) {
			return false;
		}
		if ( n == b ) {
			return true;
		}
		row = Row( n );
	}
	return false;
}

uint32_t CutCost( int32_t cost, int32_t player ) {
	if ( cost <= 0 ) {
		return 0;
	}
	// A cost of 150 with a factor of 0.85 gives 127.5 and is cut to 127. A product that is not
	// above zero becomes 0 before the cast, because converting a float of -1 or lower to unsigned
	// is undefined.
	const float f = static_cast<float>( cost ) * g_PlaceOfPowerManager.GetTechniqueCostFactor( player, nullptr );
	return f > 0.0f ? static_cast<uint32_t>( f ) : 0u;
}

} // namespace

/*
===============================================================================

	Technique row values (table 28)

===============================================================================
*/

namespace TechniqueGrantValue {
int32_t Predecessor( const TechniqueTypeRecord &r ) {
	return r.field3;
}
int32_t Successor( const TechniqueTypeRecord &r ) {
	return r.field5;
}
bool KnownFromStart( const TechniqueTypeRecord &r ) {
	return r.field4 != 0;
}
// Read from the lower level's own row: it says whether that level stays when a higher one arrives.
bool KeptByLaterLevels( const TechniqueTypeRecord &r ) {
	return r.field10 != 0;
}
bool AllBuildings( const TechniqueTypeRecord &r ) {
	return r.field19 != 0;
}
bool AllUnits( const TechniqueTypeRecord &r ) {
	return r.field20 != 0;
}
bool UnitsOfClass( const TechniqueTypeRecord &r ) {
	return r.field21 != 0;
}
bool GroupedUnits( const TechniqueTypeRecord &r ) {
	return r.field22 != 0;
}
bool RangedUnits( const TechniqueTypeRecord &r ) {
	return r.field23 != 0;
}
// An index outside 0 to 4 gives -1, which matches no valid unit type.
int32_t UnitType( const TechniqueTypeRecord &r, int32_t i ) {
	const int32_t types[5] = { r.field24, r.field25, r.field26, r.field27, r.field28 };
	return i >= 0 && i < 5 ? types[i] : -1;
}
int32_t BuildingType( const TechniqueTypeRecord &r, int32_t i ) {
	return i == 0 ? r.field29 : ( i == 1 ? r.field30 : -1 );
}
} // namespace TechniqueGrantValue

/*
===============================================================================

	TechniqueManager

===============================================================================
*/

TechniqueManager::~TechniqueManager() {
	// Leaves the registry while the object still exists, so no pointer to it stays behind.
	Unregister();
	delete[] pool;
}

bool TechniqueManager::Init() {
	// Frees an earlier pool first, so a repeated Init does not leak; grant pointers taken before
	// it become invalid.
	Shutdown();
	pool = NewLinkedPool<TechniqueGrant>( POOL_SIZE, freeHead, freeTail );
	return true;
}

void TechniqueManager::Shutdown() {
	delete[] pool;
	pool = nullptr;
	// With the heads at -1 GetFirst returns null, so list walks and the state hash work without a
	// pool.
	activeHead = activeTail = freeHead = freeTail = -1;
	activeCount = 0;
}

void TechniqueManager::Register() {
	if ( !registered ) {
		g_StateHashRegistry.Add( STATE_HASH_TECHNIQUES, this );
		registered = true;
	}
}

void TechniqueManager::Unregister() {
	if ( registered ) {
		g_StateHashRegistry.RemoveContributor( this );
		registered = false;
	}
}

void TechniqueManager::ReleaseAll() {
	if ( pool == nullptr ) {
		return;
	}
	// Both lists are dropped whole and the free list is rebuilt in index order. After this the
	// next grants take ids 0, 1, 2 and so on, whatever was released before, which matters because
	// ids are hashed. Each record keeps its id, and units and buildings are not touched.
	activeHead = activeTail = freeHead = freeTail = -1;
	activeCount = 0;
	for ( int32_t i = 0; i < POOL_SIZE; i++ ) {
		TechniqueGrant &g = pool[i];
		g.technique = g.player = -1;
		g.row = nullptr;
		g.live = 0;
		g.listPrevious = g.listNext = -1;
		LinkPoolRecordAtTail( pool, g, i, freeHead, freeTail );
	}
}

/*
================
TechniqueManager::ResetForGame
================
*/
void TechniqueManager::ResetForGame() {
	ReleaseAll();
	// Techniques form the outer loop, which fixes the grant ids. If 2 and 5 are known from the
	// start and players 0 and 1 are active, ids 0 to 3 hold (2, 0), (2, 1), (5, 0) and (5, 1).
	for ( int32_t t = 0; t < NUM_TECHNIQUES; t++ ) {
		const TechniqueTypeRecord *row = Row( t );
		if ( row == nullptr || !TechniqueGrantValue::KnownFromStart( *row ) ) {
			continue;
		}
		for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
			if ( !g_PlayerManager.IsPlayerActive( p ) ) {
				continue;
			}
			if ( Player *player = g_PlayerManager.GetPlayer( p ) ) {
				player->SetTechnique( static_cast<uint32_t>( t ), true );
			}
			GiveTechnique( t, p );
		}
	}
}

/*
================
TechniqueManager::GiveTechnique

Existing units first, then buildings; a second grant of a technique held is kept, the units and buildings
refuse it.
================
*/
TechniqueGrant *TechniqueManager::GiveTechnique( int32_t technique, int32_t player ) {
	const TechniqueTypeRecord *row = Row( technique );
	if ( pool == nullptr || freeHead < 0 || row == nullptr || player < 0 || player >= NUM_PLAYERS ) {
		return nullptr;
	}
	// The record is filled while it is still the free list's head. Nothing called before the
	// unlink below may give another grant, as that would take the same record.
	TechniqueGrant &g = pool[freeHead];
	g.technique = technique;
	g.row = row;
	g.player = player;
	if ( g_UnitManager.IsInitialised() ) {
		Unit *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( player, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( player, &it ) ) {
			if ( AppliesToUnitType( u->GetUnitType(), technique ) ) {
				ApplyToUnit( u, technique, false );
			}
		}
	}
	Q_List<Building>::Node *bit = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( player, &bit ); b != nullptr;
		  b = g_BuildingManager.GetNextBuildingOfPlayer( player, &bit ) ) {
		if ( AppliesToBuildingType( b->GetType(), technique ) ) {
			b->ApplyTechnique( technique );
		}
	}
	UnlinkPoolRecord( pool, g, freeHead, freeTail );
	g.live = 1;
	// Joining at the tail keeps the active list in grant order for the later replays.
	LinkPoolRecordAtTail( pool, g, g.id, activeHead, activeTail );
	activeCount++;
	return &g;
}

void TechniqueManager::Release( TechniqueGrant *grant ) {
	// The live test refuses a second release, which would otherwise unlink the record from a list
	// it is not in. Units and buildings keep what the grant gave them.
	if ( pool == nullptr || grant == nullptr || grant < pool || grant >= pool + POOL_SIZE || grant->live == 0 ) {
		return;
	}
	UnlinkPoolRecord( pool, *grant, activeHead, activeTail );
	activeCount--;
	grant->technique = grant->player = -1;
	grant->row = nullptr;
	grant->live = 0;
	LinkPoolRecordAtTail( pool, *grant, grant->id, freeHead, freeTail );
}

bool TechniqueManager::HasTechnique( int32_t technique, int32_t player ) const {
	for ( const TechniqueGrant *g = GetFirst(); g != nullptr; g = GetNext( g ) ) {
		if ( g->technique == technique && g->player == player ) {
			return true;
		}
	}
	return false;
}

// For loading: the free grant with the id joins the active list (null when it is not free).
TechniqueGrant *TechniqueManager::TakeFromFreeList( int32_t id ) {
	if ( pool == nullptr || id < 0 || id >= POOL_SIZE || pool[id].live != 0 ) {
		return nullptr;
	}
	// Technique, row and player are not set here, so the caller must fill them before the grants
	// are replayed, as the replay reads through row. Records join in the order of the calls, so a
	// saved list has to be taken in its own order.
	TechniqueGrant &g = pool[id];
	UnlinkPoolRecord( pool, g, freeHead, freeTail );
	g.live = 1;
	LinkPoolRecordAtTail( pool, g, id, activeHead, activeTail );
	activeCount++;
	return &g;
}

TechniqueGrant *TechniqueManager::FindById( int32_t id ) const {
	return pool != nullptr && id >= 0 && id < POOL_SIZE && pool[id].live != 0 ? &pool[id] : nullptr;
}

bool TechniqueManager::AppliesToUnitType( int32_t unitType, int32_t technique ) {
	const TechniqueTypeRecord *row = Row( technique );
	// A negative type is refused first, so it cannot match a -1 in the row's type list.
	if ( unitType < 0 || row == nullptr ) {
		return false;
	}
	if ( TechniqueGrantValue::AllUnits( *row ) ) {
		return true;
	}
	const UnitTypeRecord *t = UnitRow( unitType );
	// A missing unit row skips just the three tests that need its fields; the listed types are
	// still compared.
	if ( t != nullptr ) {
		if ( TechniqueGrantValue::UnitsOfClass( *row ) && HasClassFlag( *t ) ) {
			return true;
		}
		if ( TechniqueGrantValue::GroupedUnits( *row ) && IsGroupedType( *t ) ) {
			return true;
		}
		if ( TechniqueGrantValue::RangedUnits( *row ) && UnitTypeValue::RangedWeapon( *t ) != -1 ) {
			return true;
		}
	}
	for ( int32_t i = 0; i < 5; i++ ) {
		if ( TechniqueGrantValue::UnitType( *row, i ) == unitType ) {
			return true;
		}
	}
	return false;
}

bool TechniqueManager::AppliesToBuildingType( int32_t buildingType, int32_t technique ) {
	const TechniqueTypeRecord *row = Row( technique );
	if ( buildingType < 0 || row == nullptr ) {
		return false;
	}
	return TechniqueGrantValue::AllBuildings( *row ) || TechniqueGrantValue::BuildingType( *row, 0 ) == buildingType ||
		   TechniqueGrantValue::BuildingType( *row, 1 ) == buildingType;
}

bool TechniqueManager::IsLaterLevel( int32_t a, int32_t b ) {
	return Reaches( a, b, TechniqueGrantValue::Successor );
}

bool TechniqueManager::IsEarlierLevel( int32_t a, int32_t b ) {
	return Reaches( a, b, TechniqueGrantValue::Predecessor );
}

/*
================
TechniqueManager::ApplyToUnit

The levels below the technique that are not kept by later levels leave the unit.
================
*/
bool TechniqueManager::ApplyToUnit( Unit *unit, int32_t technique, bool flag ) {
	// When the unit refuses the technique, its lower levels stay as they are.
	if ( unit == nullptr || !unit->AddTechnique( technique, flag ) ) {
		return false;
	}
	const TechniqueTypeRecord *row = Row( technique );
	// The walk goes down the whole chain, not one level. With 4, 5 and 6 in a chain, applying 6
	// removes 5 and then 4; if 5 is kept by later levels it stays, and 4 is still examined.
	for ( int32_t steps = 0; row != nullptr && steps < MAX_CHAIN_STEPS; steps++ ) {
		const int32_t below = TechniqueGrantValue::Predecessor( *row );
		row = Row( below );
		if ( row == nullptr ) {
			break;
		}
		if ( !TechniqueGrantValue::KeptByLaterLevels( *row ) ) {
			unit->RemoveTechnique( below );
		}
	}
	return true;
}

// The unit holds a technique from which this one is reached by predecessors; the walk stops at the first
// technique from which this one is reached by successors.
bool TechniqueManager::UnitHoldsLaterLevel( const Unit *unit, int32_t technique ) const {
	for ( uint32_t i = 0; i < unit->GetTechniqueCount(); i++ ) {
		const int32_t t = unit->GetTechnique( i );
		// Reaching this technique by predecessors from t means that t is the higher level.
		if ( IsEarlierLevel( t, technique ) ) {
			return true;
		}
		if ( IsLaterLevel( t, technique ) ) {
			return false;
		}
	}
	return false;
}

/*
================
TechniqueManager::ApplyToNewUnit
================
*/
void TechniqueManager::ApplyToNewUnit( Unit *unit, bool flag ) const {
	if ( unit == nullptr ) {
		return;
	}
	// Clears the unit first, so the replay starts from nothing and can be run again on the same
	// unit.
	unit->ResetTechniques();
	for ( const TechniqueGrant *g = GetFirst(); g != nullptr; g = GetNext( g ) ) {
		if ( g->player != unit->player || !AppliesToUnitType( unit->GetUnitType(), g->technique ) ) {
			continue;
		}
		// A technique with no successor, or one kept by later levels, needs no search for a higher
		// level. For others grant order matters: with 4 granted before 5, 5 is applied second and
		// removes 4; with 5 granted first, 4 is skipped.
		const bool last = TechniqueGrantValue::Successor( *g->row ) == -1 || TechniqueGrantValue::KeptByLaterLevels( *g->row );
		if ( last || !UnitHoldsLaterLevel( unit, g->technique ) ) {
			ApplyToUnit( unit, g->technique, flag );
		}
	}
}

void TechniqueManager::ApplyToNewBuilding( Building *building ) const {
	if ( building == nullptr ) {
		return;
	}
	building->ResetTechniques();
	for ( const TechniqueGrant *g = GetFirst(); g != nullptr; g = GetNext( g ) ) {
		if ( g->player != building->GetOwner() || !AppliesToBuildingType( building->GetType(), g->technique ) ) {
			continue;
		}
		// Here the kept-by-later-levels flag is not consulted, unlike for units; the building
		// itself answers whether it holds a superseding technique.
		if ( TechniqueGrantValue::Successor( *g->row ) == -1 || !building->HasSupersedingTechnique( g->technique ) ) {
			building->ApplyTechnique( g->technique );
		}
	}
}

// The three cost getters share CutCost and differ in the row value they read. A result of 0 can
// mean a free technique or one without a row.
uint32_t TechniqueManager::GetFoodCost( int32_t technique, int32_t player ) const {
	const TechniqueTypeRecord *row = Row( technique );
	return row != nullptr ? CutCost( TechniqueValue::FoodCost( *row ), player ) : 0u;
}

uint32_t TechniqueManager::GetOreCost( int32_t technique, int32_t player ) const {
	const TechniqueTypeRecord *row = Row( technique );
	return row != nullptr ? CutCost( TechniqueValue::OreCost( *row ), player ) : 0u;
}

uint32_t TechniqueManager::GetPowerCost( int32_t technique, int32_t player ) const {
	const TechniqueTypeRecord *row = Row( technique );
	return row != nullptr ? CutCost( TechniqueValue::PowerCost( *row ), player ) : 0u;
}

void TechniqueManager::OnResearched( int32_t technique, int32_t player ) {
	Player *p = g_PlayerManager.GetPlayer( player );
	// Both checks come before the bit is set, so a technique without a row leaves the player
	// unchanged.
	if ( p == nullptr || Row( technique ) == nullptr ) {
		return;
	}
	p->SetTechnique( static_cast<uint32_t>( technique ), true );
	GiveTechnique( technique, player );
}

void TechniqueManager::AddToStateHash( StateHash &hash ) const {
	// The count goes first, then the grants in list order, so the same grants in another order
	// change the hash. The row pointer is left out, since addresses differ between processes and
	// the technique id already identifies the row.
	hash.AddU32( activeCount );
	for ( const TechniqueGrant *g = GetFirst(); g != nullptr; g = GetNext( g ) ) {
		hash.AddI32( g->id );
		hash.AddI32( g->technique );
		hash.AddI32( g->player );
	}
}
