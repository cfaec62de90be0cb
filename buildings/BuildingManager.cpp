/*
 * Owns the fixed pool of buildings and the lists, counts and limits drawn from it. A slot moves
 * between the free list and the list of live buildings; a live building is also listed under its
 * player, and once complete it joins a chain for its player and type, which feeds the counts and
 * unit allowances. Init makes the pool and installs the services other systems use to reach
 * buildings, Reset empties the pool but keeps it, and Kill undoes Init. Update runs the simulation
 * step, while UpdateFrame drives visuals of buildings marked visible. List order goes into the
 * state hash, so it is part of the simulated state.
 */
#include "buildings/BuildingManager.h"

#include <cfloat>
#include <vector>

#include "app/GameClock.h"
#include "buildings/BoneControllerPool.h"
#include "buildings/Building.h"
#include "buildings/BuildingCombatServices.h"
#include "buildings/BuildingLinkServices.h"
#include "buildings/BuildingProjectileServices.h"
#include "buildings/BuildingOrderAdapter.h"
#include "buildings/BuildingSupportServices.h"
#include "buildings/BuildingPlacement.h"
#include "buildings/BuildingServices.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/CatapultManager.h"
#include "orders/OrderBuildingInterface.h"
#include "orders/OrderUnitInterface.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"
#include "world/WorldModel.h"

BuildingManager g_BuildingManager;

namespace {

constexpr float DEGREES_TO_RADIANS = 0.017453292f;
constexpr float HIGHLIGHT_FADE_MS = 250.0f;

// Type data is signed but the population and allowance counters are unsigned: without this a value
// of -1 would turn into 4294967295.
uint32_t NonNegative( int32_t v ) {
	return v > 0 ? static_cast<uint32_t>( v ) : 0u;
}

// The next type of an upgrade chain; -1 at its end.
int32_t NextInChain( int32_t type ) {
	const BuildingTypeRecord *row = BuildingTypeRow( type );
	return row != nullptr ? BuildingTypeValue::UpgradeTarget( *row ) : -1;
}

// Walks T, its target, that one's target...; a loop in the data ends the walk after 42 types.
template <class F>
void ForEachInChain( int32_t type, F visit ) {
	// A start type of -1 or out of range visits nothing. A visitor that returns true ends the walk
	// early; with a loop in the data it may be called more than once for the same type.
	for ( int32_t steps = 0; type >= 0 && type < NUM_BUILDING_TYPES && steps < NUM_BUILDING_TYPES; steps++ ) {
		if ( visit( type ) ) {
			return;
		}
		type = NextInChain( type );
	}
}

// An earlier production time compares as smaller. The times are compared and not subtracted, so a
// large gap cannot turn the sign round.
int CompareLastProduction( const Building *a, const Building *b ) {
	return a->lastProductionTime > b->lastProductionTime ? 1 : a->lastProductionTime < b->lastProductionTime ? -1 :
																											   0;
}

bool InProgress( const Building &b ) {
	return b.IsUnderConstruction() || b.IsUpgrading();
}

void AddHandles( StateHash &hash, const Q_List<Building> &list ) {
	// The count goes in first so that neighbouring lists stay distinct: without it, a handle moved
	// from the end of one list to the start of the next would give the same sequence.
	hash.AddU32( list.GetCount() );
	for ( const Q_List<Building>::Node *n = list.GetHeadNode(); n != nullptr; n = n->next ) {
		hash.AddU32( n->data->GetHandleWord() );
	}
}

} // namespace

/*
================
BuildingManager::BuildingManager
================
*/
BuildingManager::BuildingManager()
	: pool( nullptr ), burningCursor( 0 ), globalBuildingDamage( true ), largestRadius( 0.0f ), fadeStep( 0.0f ), lastFrameTime( 0 ),
	  initialised( false ) {
	allBuildings.Init( POOL_SIZE, POOL_SIZE );
	freeBuildings.Init( POOL_SIZE, POOL_SIZE );
	for ( Q_List<Building> &l : playerLists ) {
		l.Init( 50, 32 );
	}
	for ( int32_t i = 0; i < 3; i++ ) {
		typeAverages[i] = 0.0f;
		typeReciprocals[i] = FLT_MAX;
	}
}

/*
================
BuildingManager::Init
================
*/
bool BuildingManager::Init() {
	// Lets Init be called again without leaking the old pool; on the first call Kill returns at
	// once.
	Kill();
	pool = new Building[POOL_SIZE];
	for ( uint32_t i = 0; i < POOL_SIZE; i++ ) {
		// CreateBuilding, TakeSlot and Resolve index the pool with the slot read from a handle, so
		// pool[i] must carry slot i.
		pool[i].InitHandle( i, OBJECT_KIND_BUILDING );
	}
	allBuildings.RemoveAll();
	FreeSlots();
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		playerLists[p].RemoveAll();
		for ( BuildingChain &c : chains[p] ) {
			c = BuildingChain();
		}
		ResetAIBuildingLimits( p );
		for ( uint32_t &a : allowances[p] ) {
			a = 0;
		}
	}
	ClearVisibleSlots();
	ComputeTypeAverages();
	largestRadius = 0.0f;
	SetGlobalBuildingDamage( true );
	g_OrderBuildings = &g_BuildingOrderAdapter;
	InstallBuildingPlacementServices();
	InstallBuildingCombatServices();
	InstallBuildingLinkServices();
	InstallBuildingProjectileServices();
	InstallBuildingSupportServices();
	// The registry now holds a pointer to this manager, which Kill has to take out again.
	g_StateHashRegistry.Add( STATE_HASH_BUILDINGS, this );
	initialised = true;
	return true;
}

// The free list holds every slot in slot order.
void BuildingManager::FreeSlots() {
	// After this CreateBuilding hands out slots 0, 1, 2 and so on. Both the order and the content
	// of the free list are hashed, so they must come out the same on every run.
	freeBuildings.RemoveAll();
	for ( uint32_t i = 0; i < POOL_SIZE; i++ ) {
		freeBuildings.Append( &pool[i] );
	}
}

/*
================
BuildingManager::Reset
================
*/
void BuildingManager::Reset() {
	if ( pool == nullptr ) {
		return;
	}
	// Removal lets a garrison out with a move order; the game's end has released the units before the buildings,
	// and an order given to a released unit would stay with its slot's state, outside the order pool.
	for ( Q_List<Building>::Node *n = allBuildings.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->DropGarrison();
	}
	// DeleteBuilding takes the building out of this list, so the loop reads the head afresh each
	// time instead of following a node that is gone.
	while ( allBuildings.GetHeadNode() != nullptr ) {
		DeleteBuilding( allBuildings.GetHeadNode()->data );
	}
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		playerLists[p].RemoveAll();
		for ( BuildingChain &c : chains[p] ) {
			c = BuildingChain();
		}
	}
	// Deleted buildings were appended to the free list in order of deletion. Setting up the
	// handles and the free list as Init does makes the next game start from slot 0 again, whatever
	// happened in the last one.
	for ( uint32_t i = 0; i < POOL_SIZE; i++ ) {
		pool[i].InitHandle( i, OBJECT_KIND_BUILDING );
	}
	FreeSlots();
	ClearVisibleSlots();
	largestRadius = 0.0f;
	g_BoneControllerPool.Reset();
}

/*
================
BuildingManager::Kill
================
*/
void BuildingManager::Kill() {
	if ( !initialised ) {
		return;
	}
	// Must come before the pool is deleted, since it removes the remaining buildings one by one,
	// and it does so while the services are still installed.
	Reset();
	g_StateHashRegistry.RemoveContributor( this );
	// Cleared only while it still points to this adapter, so a replacement set by someone else
	// survives.
	if ( g_OrderBuildings == &g_BuildingOrderAdapter ) {
		g_OrderBuildings = nullptr;
	}
	RemoveBuildingPlacementServices();
	RemoveBuildingCombatServices();
	RemoveBuildingLinkServices();
	RemoveBuildingProjectileServices();
	RemoveBuildingSupportServices();
	// The lists hold pointers into the pool, so they are emptied before the array goes.
	allBuildings.RemoveAll();
	freeBuildings.RemoveAll();
	for ( Q_List<Building> &l : playerLists ) {
		l.RemoveAll();
	}
	delete[] pool;
	pool = nullptr;
	initialised = false;
}

/*
================
BuildingManager::ComputeTypeAverages
================
*/
void BuildingManager::ComputeTypeAverages() {
	float	sums[3] = { 0.0f, 0.0f, 0.0f };
	int32_t present = 0;
	for ( int32_t t = 0; t < NUM_TYPES; t++ ) {
		// Types without a row are left out of both the sum and the divisor. Three rows with 500,
		// 1000 and 1500 hit points give an average of 1000 and a reciprocal of 0.001.
		const BuildingTypeRecord *row = BuildingTypeRow( t );
		if ( row == nullptr ) {
			continue;
		}
		sums[0] += static_cast<float>( BuildingTypeValue::AIAttackValue( *row ) );
		sums[1] += static_cast<float>( BuildingTypeValue::AIDefenceValue( *row ) );
		sums[2] += static_cast<float>( BuildingTypeValue::HitPoints( *row ) );
		present++;
	}
	for ( int32_t i = 0; i < 3; i++ ) {
		typeAverages[i] = present > 0 ? sums[i] / static_cast<float>( present ) : 0.0f;
		// An average of 0 has no reciprocal, so FLT_MAX stands in and the division by zero is
		// avoided.
		typeReciprocals[i] = typeAverages[i] != 0.0f ? 1.0f / typeAverages[i] : FLT_MAX;
	}
}

/*
================
BuildingManager::CreateBuilding
================
*/
Building *BuildingManager::CreateBuilding( int32_t type, int32_t owner, const Q_Vector &where, const Q_Quaternion &rotation,
										   int32_t startState, uint32_t slotHandle ) {
	// A bad type or owner, a missing type row or a missing pool gives null before any list is
	// touched.
	if ( pool == nullptr || !ValidType( type ) || BuildingTypeRow( type ) == nullptr || !ValidOwner( owner ) ) {
		return nullptr;
	}
	Building *b = nullptr;
	// This value asks for whichever slot is first in the free list; any other value is a handle
	// that names the slot to use.
	if ( slotHandle == 0xFFFFFFFFu ) {
		b = freeBuildings.PopFront();
	} else {
		// The slot of the handle, which must be free: a released handle resolves to no live building.
		const ObjectHandle handle( slotHandle );
		if ( handle.GetKind() != OBJECT_KIND_BUILDING || handle.GetSlot() >= POOL_SIZE ) {
			return nullptr;
		}
		Building			   *candidate = &pool[handle.GetSlot()];
		// Being in the free list is the proof that the slot is unused. Only the kind and the slot
		// of the handle are looked at here, not the rest of its word.
		Q_List<Building>::Node *node = freeBuildings.FindNode( candidate );
		if ( node == nullptr ) {
			return nullptr;
		}
		freeBuildings.Remove( node );
		b = candidate;
	}
	if ( b == nullptr ) {
		return nullptr;
	}
	b->Init( type, owner, where, rotation, startState );
	allBuildings.Append( b );
	playerLists[owner].Append( b );
	// A building that starts unfinished is in its player's list but in no type chain, so
	// GetCompleteBuildingCount leaves it out and it grants no unit allowance.
	if ( b->IsComplete() ) {
		LinkTypeList( b, false );
	}

	// Population capacity is not added here; CreateLevelBuildings does that itself once this call
	// has succeeded.
	Player *p = g_PlayerManager.GetPlayer( owner );
	if ( p != nullptr ) {
		p->statistics.CountBuildingCreated();
		if ( b->HasBoneControllers() ) {
			p->statistics.CountTurretBuildingCreated();
		}
		if ( BuildingTypeValue::IsKeyBuilding( *b->GetTypeRecord() ) ) {
			p->hasKeyBuilding = true;
		}
		g_PlayerManager.MarkHadBuilding( owner );
		g_PlayerManager.MarkHasBuilding( owner );
		const float w = g_BuildingServices.getWorldWidth != nullptr ? g_BuildingServices.getWorldWidth() : 0.0f;
		const float h = g_BuildingServices.getWorldHeight != nullptr ? g_BuildingServices.getWorldHeight() : 0.0f;
		p->UpdateBaseCentre( w, h );
	}
	g_FogOfWar.MarkBuildingSightDirty( owner );
	const float radius = BuildingTypeValue::BuildRadius( *b->GetTypeRecord() );
	// Only ever raised while buildings come and go, so it is an upper bound for the live ones and
	// not their exact maximum; Init and Reset set it back to 0.
	if ( radius > largestRadius ) {
		largestRadius = radius;
	}
	ClearSite( b );
	return b;
}

/*
================
BuildingManager::ClearSite

Map objects of a clear-on-build type that hold no resource, belong to no building and whose proximity box
meets the footprint box are killed.
================
*/
void BuildingManager::ClearSite( Building *building ) {
	Q_OrientedBox box;
	if ( !g_ObjectManager.IsInitialised() || !building->GetAttachmentPointWorldTransform( Building::POINT_FOOTPRINT, 0, box ) ) {
		return;
	}
	std::vector<Object *> found;
	const Q_Vector		  e = building->GetScaledExtents();
	// Lowest x and y, then highest x and y: a position of (100, 50) with extents 10 and 5 gives
	// 90, 45, 110, 55. This is a coarse search; the overlap test of the oriented boxes decides
	// later.
	const float			  rect[4] = { building->position.x - e.x, building->position.y - e.y, building->position.x + e.x, building->position.y + e.y };
	for ( ProximityIndex &index : g_ObjectProximityIndexes ) {
		if ( !index.IsInitialised() ) {
			continue;
		}
		// Hits are gathered first and killed after the queries, so no object dies while an index
		// is still being walked.
		index.QueryRect(
			[]( uint32_t id, void *user ) {
				Object *o = g_ObjectManager.GetObjectAt( id );
				if ( o != nullptr ) {
					static_cast<std::vector<Object *> *>( user )->push_back( o );
				}
				return true;
			},
			&found, rect, false );
	}
	for ( Object *o : found ) {
		if ( o->IsReleased() || o->IsDead() || o->GetTypeValues() == nullptr || !o->GetTypeValues()->clearedByBuildings ||
			 o->ContainsResource() ) {
			continue;
		}
		bool bound = false;
		// An object linked to any live building, such as the resource object made in
		// CreateLevelBuildings, must survive even if the new footprint covers it.
		for ( const Q_List<Building>::Node *n = allBuildings.GetHeadNode(); n != nullptr && !bound; n = n->next ) {
			bound = n->data->GetLinkedObject() == o;
		}
		Q_OrientedBox objectBox;
		o->GetProximityBounds( objectBox );
		if ( !bound && objectBox.Overlaps( box ) ) {
			o->Kill();
		}
	}
}

/*
================
BuildingManager::RemoveFromLists
================
*/
void BuildingManager::RemoveFromLists( Building *building ) {
	allBuildings.RemoveValue( building );
	if ( ValidOwner( building->GetOwner() ) ) {
		playerLists[building->GetOwner()].RemoveValue( building );
	} else {
		// Released outside the manager: its owner is forgotten.
		for ( Q_List<Building> &l : playerLists ) {
			l.RemoveValue( building );
		}
	}
	// The chain is found from the building's owner and type, so these must still be valid; with a
	// forgotten owner UnlinkTypeList does nothing.
	UnlinkTypeList( building );
}

/*
================
BuildingManager::DeleteBuilding

A complete live building gives its population capacity back.
================
*/
void BuildingManager::DeleteBuilding( Building *building ) {
	// Also stops a second delete of the same building, which would put its slot in the free list
	// twice and let two later buildings share it.
	if ( building == nullptr || allBuildings.FindNode( building ) == nullptr ) {
		return;
	}
	// Kept aside because the owner may be forgotten once Remove has run, and the sight update
	// below still needs it.
	const int32_t owner = building->GetOwner();
	if ( building->IsComplete() && building->GetTypeRecord() != nullptr ) {
		Player *p = g_PlayerManager.GetPlayer( owner );
		if ( p != nullptr ) {
			p->RemovePopulationCapacity( NonNegative( BuildingTypeValue::PopulationCapacity( *building->GetTypeRecord() ) ) );
		}
	}
	// Must come before Remove: the owner and type pick the lists to clean.
	RemoveFromLists( building );
	building->Remove();
	// Freed slots go to the tail, so a slot is reused only after those that were already free.
	freeBuildings.Append( building );
	if ( ValidOwner( owner ) ) {
		g_FogOfWar.MarkBuildingSightDirty( owner );
	}
}

/*
================
BuildingManager::ChangeBuilding

Capacity moves only for a complete building: one under construction gave none yet.
================
*/
Building *BuildingManager::ChangeBuilding( Building *building, int32_t newType, int32_t newOwner, bool keepCapacity ) {
	// On null nothing has changed: all the checks come before the first list is touched.
	if ( building == nullptr || building->IsDead() || !ValidType( newType ) || BuildingTypeRow( newType ) == nullptr ||
		 !ValidOwner( newOwner ) ) {
		return nullptr;
	}
	// The workers are detached while the building still has its old type, and with it the old set
	// of work slots.
	for ( int32_t i = 0; i < building->GetWorkSlotCount(); i++ ) {
		Unit *u = building->GetWorkSlotOccupant( i );
		if ( u != nullptr && g_OrderUnits != nullptr ) {
			g_OrderUnits->DetachFromBuilding( u );
		}
	}
	const int32_t oldOwner = building->GetOwner();
	playerLists[oldOwner].RemoveValue( building );
	// Must come before the change below, because the chain is looked up by the current owner and
	// type; afterwards the search would go to the new chain and the old one would keep the
	// building.
	UnlinkTypeList( building );
	// Decided once, before the change, so that the removal from the old owner and the grant to the
	// new one happen together or not at all.
	const bool movesCapacity = !keepCapacity && building->IsComplete();
	if ( movesCapacity ) {
		Player *p = g_PlayerManager.GetPlayer( oldOwner );
		if ( p != nullptr ) {
			p->RemovePopulationCapacity( NonNegative( BuildingTypeValue::PopulationCapacity( *building->GetTypeRecord() ) ) );
		}
	}
	building->ChangeTypeAndPlayer( newType, newOwner, keepCapacity );
	if ( building->IsComplete() ) {
		LinkTypeList( building, false );
	}
	if ( movesCapacity ) {
		Player *p = g_PlayerManager.GetPlayer( newOwner );
		if ( p != nullptr ) {
			// The type record is now the new type's. For an unchanged owner, an old capacity of 10
			// and a new one of 15 leave a net gain of 5.
			p->AddPopulationCapacity( NonNegative( BuildingTypeValue::PopulationCapacity( *building->GetTypeRecord() ) ) );
		}
	}
	playerLists[newOwner].Append( building );
	// Both sides are marked, since one player loses this building's sight and the other gains it.
	g_FogOfWar.MarkBuildingSightDirty( oldOwner );
	g_FogOfWar.MarkBuildingSightDirty( newOwner );
	return building;
}

/*
================
BuildingManager::TakeSlot
================
*/
Building *BuildingManager::TakeSlot( ObjectHandle handle ) {
	// Claims a given slot without initialising the building. It joins the list of live buildings
	// only; the player's list is filled through AppendToPlayerList and the type chain through
	// LinkTypeList. Null if the slot is not free.
	if ( pool == nullptr || handle.GetKind() != OBJECT_KIND_BUILDING || handle.GetSlot() >= POOL_SIZE ) {
		return nullptr;
	}
	Building			   *b = &pool[handle.GetSlot()];
	Q_List<Building>::Node *node = freeBuildings.FindNode( b );
	if ( node == nullptr ) {
		return nullptr;
	}
	freeBuildings.Remove( node );
	allBuildings.Append( b );
	return b;
}

void BuildingManager::AppendToPlayerList( int32_t player, Building *building ) {
	if ( ValidOwner( player ) && building != nullptr ) {
		playerLists[player].Append( building );
	}
}

/*
================
BuildingManager::CreateLevelBuildings
================
*/
void BuildingManager::CreateLevelBuildings( const LevelPlacedRecord *records, uint32_t count, int32_t gameType ) {
	for ( uint32_t i = 0; i < count; i++ ) {
		const LevelPlacedRecord &r = records[i];
		// Only records of kind 1 are treated as buildings; the others are passed over.
		if ( r.kind != 1 ) {
			continue;
		}
		Q_Quaternion qx;
		Q_Quaternion qy;
		Q_Quaternion qz;
		qx.SetAxisAngle( 1.0f, 0.0f, 0.0f, r.rotation[0] * DEGREES_TO_RADIANS );
		qy.SetAxisAngle( 0.0f, 1.0f, 0.0f, r.rotation[1] * DEGREES_TO_RADIANS );
		qz.SetAxisAngle( 0.0f, 0.0f, 1.0f, r.rotation[2] * DEGREES_TO_RADIANS );
		// The three turns are given in degrees and combined as x, then y, then z. Quaternion
		// products do not commute, so another order would give another orientation; normalising
		// removes the rounding error of the products.
		Q_Quaternion q = qx;
		q.Multiply( qy );
		q.Multiply( qz );
		q.Normalize();
		Building *b = CreateBuilding( r.type, r.player, r.position, q, Building::STATE_COMPLETE );
		// A full pool or an invalid record costs just this one building; the rest of the level
		// still loads.
		if ( b == nullptr ) {
			continue;
		}
		Player *p = g_PlayerManager.GetPlayer( r.player );
		if ( p != nullptr ) {
			p->AddPopulationCapacity( NonNegative( BuildingTypeValue::PopulationCapacity( *b->GetTypeRecord() ) ) );
		}
		if ( BuildingTypeValue::SpreadsCorruption( *b->GetTypeRecord() ) && g_BuildingServices.startCorruption != nullptr ) {
			g_BuildingServices.startCorruption( b );
		}
		b->SetFireValue( static_cast<float>( r.fireValue ), -1 );
		// The percentage is capped from above, so 150 becomes 100; being unsigned it needs no
		// lower bound.
		b->SetHealthPercent( static_cast<float>( r.healthPercent > 100u ? 100u : r.healthPercent ) );
		const Q_String &name = g_Level.GetName( r.nameIndex );
		if ( !name.IsEmpty() && g_BuildingServices.registerScriptName != nullptr ) {
			g_BuildingServices.registerScriptName( name, b->GetHandleWord() );
		}
		const int32_t resourceType = BuildingTypeValue::ResourceObjectType( *b->GetTypeRecord() );
		// A resource type of -1 means the building has no resource object, and game type 2 creates
		// none at all.
		if ( gameType != 2 && resourceType != -1 && g_BuildingServices.createResourceObject != nullptr ) {
			Object *o = g_BuildingServices.createResourceObject( resourceType, r.player, b->position, b->orientation );
			if ( o != nullptr ) {
				o->SetContainedResource( static_cast<float>( r.resource ) );
				// The link is made in both directions: the object learns its building through the
				// service, and linkedObject lets ClearSite recognise the object as bound.
				if ( g_BuildingServices.setObjectBuilding != nullptr ) {
					g_BuildingServices.setObjectBuilding( o, b );
				}
				b->linkedObject = o;
			}
		}
	}
}

/*
================
BuildingManager::DestroyPlayerBuildings
================
*/
void BuildingManager::DestroyPlayerBuildings( int32_t player ) {
	if ( !ValidOwner( player ) ) {
		return;
	}
	// Kill leaves the building in the list and the walk relies on that, since it reads the node's
	// next pointer afterwards. Update takes the building out later, once IsGone holds.
	for ( Q_List<Building>::Node *n = playerLists[player].GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->Kill();
	}
}

/*
================
BuildingManager::Update

The step's building pass; a removed building's node is left only after the iterator moved on.
================
*/
void BuildingManager::Update( uint32_t now ) {
	allBuildings.SetCompareFunction( CompareLastProduction );
	// The order by last production time decides which building is updated before which. It stays
	// in the list afterwards, so later walks and the state hash see it too.
	allBuildings.Sort( 1 );
	// The flags are cleared and then set again by the loop for owners of at least one building
	// that is not dead, so a player who lost the last one ends up without the flag.
	g_PlayerManager.ClearHasBuilding();
	// Done ahead of the loop so that the buildings' own updates work with this step's counts.
	RecountUnitAllowances();
	Q_List<Building>::Node *n = allBuildings.GetHeadNode();
	while ( n != nullptr ) {
		Building *b = n->data;
		if ( !b->IsDead() ) {
			g_PlayerManager.MarkHadBuilding( b->GetOwner() );
			g_PlayerManager.MarkHasBuilding( b->GetOwner() );
			if ( g_BuildingServices.rateBuilding != nullptr ) {
				g_BuildingServices.rateBuilding( b );
			}
		}
		if ( b->IsGone( now ) ) {
			Q_List<Building>::Node *next = n->next;
			// Read before Remove, which may make the building forget its owner.
			const int32_t			owner = b->GetOwner();
			if ( ValidOwner( owner ) ) {
				g_FogOfWar.MarkBuildingSightDirty( owner );
			}
			b->Remove();
			allBuildings.Remove( n );
			if ( ValidOwner( owner ) ) {
				playerLists[owner].RemoveValue( b );
			} else {
				for ( Q_List<Building> &l : playerLists ) {
					l.RemoveValue( b );
				}
			}
			freeBuildings.Append( b );
			n = next;
			continue;
		}
		b->Update( now );
		// Read after the update, so a building appended to the list during this pass still gets
		// its own update in the same step.
		n = n->next;
	}
}

/*
================
BuildingManager::AppendSyncData

On turns 20 modulo 40 of a networked game that checks its sync: each building's hit points.
================
*/
void BuildingManager::AppendSyncData( uint32_t turnNumber, bool syncChecking, int32_t networkMode ) const {
	// Turns 20, 60 and 100 pass the test, for example, while turn 40 gives remainder 0 and is
	// skipped.
	if ( !syncChecking || networkMode == 0 || turnNumber % 40u != 20u ) {
		return;
	}
	for ( const Q_List<Building>::Node *n = allBuildings.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->AppendSyncData();
	}
}

/*
================
BuildingManager::UpdateFrame
================
*/
void BuildingManager::SetModelDetail( uint32_t level, uint32_t time ) {
	// Goes through all live buildings, whether marked visible or not; those without a model
	// instance are skipped.
	Q_List<Building>::Node *it = nullptr;
	for ( Building *b = GetFirstBuilding( &it ); b != nullptr; b = GetNextBuilding( &it ) ) {
		if ( WorldModel *m = b->GetModelInstance() ) {
			m->SetDetail( static_cast<int32_t>( level ), time );
		}
	}
}

void BuildingManager::UpdateFrame( uint32_t now ) {
	// The share of a full highlight fade that this frame covers: 25 ms gives 0.1, so a whole fade
	// takes 250 ms at any frame rate.
	fadeStep = static_cast<float>( GameClock::TimeDifference( lastFrameTime, now ) ) / HIGHLIGHT_FADE_MS;
	lastFrameTime = now;
	for ( const Q_List<Building>::Node *n = allBuildings.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( IsVisible( n->data ) ) {
			n->data->UpdateVisuals( now, fadeStep );
		}
	}
}

void BuildingManager::ClearVisibleSlots() {
	for ( uint32_t &w : visibleSlots ) {
		w = 0;
	}
}

void BuildingManager::MarkVisible( const Building *building ) {
	// Null is mapped to POOL_SIZE, which fails the range test below, so it is ignored without a
	// separate branch.
	const uint32_t slot = building != nullptr ? building->GetHandle().GetSlot() : POOL_SIZE;
	if ( slot < POOL_SIZE ) {
		// One bit for each slot: slot 37 is bit 5 of word 1. The mark belongs to the slot and not
		// to the handle, and it stays until ClearVisibleSlots is called.
		visibleSlots[slot / 32] |= 1u << ( slot % 32 );
	}
}

bool BuildingManager::IsVisible( const Building *building ) const {
	const uint32_t slot = building != nullptr ? building->GetHandle().GetSlot() : POOL_SIZE;
	return slot < POOL_SIZE && ( visibleSlots[slot / 32] & ( 1u << ( slot % 32 ) ) ) != 0;
}

/*
================
BuildingManager::GetBuilding
================
*/
Building *BuildingManager::GetBuilding( uint32_t slot ) const {
	// Free slots are returned as well, so the caller has to test IsReleased before treating the
	// result as a live building.
	return pool != nullptr && slot < POOL_SIZE ? &pool[slot] : nullptr;
}

/*
================
BuildingManager::Resolve
================
*/
Building *BuildingManager::Resolve( ObjectHandle handle ) const {
	if ( pool == nullptr || handle.IsNone() || handle.IsReleased() || handle.GetKind() != OBJECT_KIND_BUILDING ||
		 handle.GetSlot() >= POOL_SIZE ) {
		return nullptr;
	}
	Building *b = &pool[handle.GetSlot()];
	// The whole word is compared, not just the slot, so an old handle whose slot has since
	// received a new word gives null instead of a different building.
	return b->GetHandleWord() == handle.word ? b : nullptr;
}

// The iterator holds the current node, from which GetNextBuilding takes the next one. The current
// building must therefore stay in the list until that call.
Building *BuildingManager::GetFirstBuilding( Q_List<Building>::Node **it ) const {
	*it = allBuildings.GetHeadNode();
	return *it != nullptr ? ( *it )->data : nullptr;
}

Building *BuildingManager::GetNextBuilding( Q_List<Building>::Node **it ) const {
	*it = *it != nullptr ? ( *it )->next : nullptr;
	return *it != nullptr ? ( *it )->data : nullptr;
}

Building *BuildingManager::GetFirstBuildingOfPlayer( int32_t player, Q_List<Building>::Node **it ) const {
	*it = ValidOwner( player ) ? playerLists[player].GetHeadNode() : nullptr;
	return *it != nullptr ? ( *it )->data : nullptr;
}

Building *BuildingManager::GetNextBuildingOfPlayer( int32_t player, Q_List<Building>::Node **it ) const {
	(void)player;
	// The node already belongs to the player's list, so following its next pointer cannot leave
	// that list and the player is not needed.
	return GetNextBuilding( it );
}

uint32_t BuildingManager::GetPlayerBuildingCount( int32_t player ) const {
	return ValidOwner( player ) ? playerLists[player].GetCount() : 0u;
}

Building *BuildingManager::GetFirstBuildingOfType( int32_t player, int32_t type ) const {
	return ValidOwner( player ) && ValidType( type ) ? chains[player][type].first : nullptr;
}

/*
================
BuildingManager::LinkTypeList
================
*/
void BuildingManager::LinkTypeList( Building *building, bool notify ) {
	if ( building == nullptr || !ValidOwner( building->GetOwner() ) || !ValidType( building->GetType() ) ) {
		return;
	}
	// The event position is recorded for the local player's buildings only, and only when the
	// caller asks for it.
	if ( notify && building->GetOwner() == g_PlayerManager.GetLocalPlayerSlot() && g_BuildingServices.addEventPosition != nullptr ) {
		g_BuildingServices.addEventPosition( building->position );
	}
	building->LinkIntoTypeList( &chains[building->GetOwner()][building->GetType()] );
}

/*
================
BuildingManager::UnlinkTypeList

Whatever its state: a building destroyed while complete still sits in its list until it is removed.
================
*/
void BuildingManager::UnlinkTypeList( Building *building ) {
	if ( building == nullptr || !ValidOwner( building->GetOwner() ) || !ValidType( building->GetType() ) ) {
		return;
	}
	building->UnlinkFromTypeList( &chains[building->GetOwner()][building->GetType()] );
}

/*
================
BuildingManager::GetCompleteBuildingCount
================
*/
uint32_t BuildingManager::GetCompleteBuildingCount( int32_t player, int32_t type ) const {
	// A building destroyed while complete is still in this count until it is unlinked, unlike in
	// CountBuildingsOfTypeOrLater, which tests IsDead.
	return ValidOwner( player ) && ValidType( type ) ? chains[player][type].count : 0u;
}

/*
================
BuildingManager::PlayerHasBuildingOfType

A building being upgraded into K counts for the types before K in the chain, not for K itself.
================
*/
bool BuildingManager::PlayerHasBuildingOfType( int32_t player, int32_t type ) const {
	return ValidOwner( player ) && CountBuildingsOfTypeOrLater( player, type ) != 0;
}

uint32_t BuildingManager::CountBuildingsOfTypeOrLater( int32_t player, int32_t type ) const {
	if ( !ValidOwner( player ) ) {
		return 0;
	}
	uint32_t n = 0;
	ForEachInChain( type, [&]( int32_t k ) {
		for ( const Building *b = chains[player][k].first; b != nullptr; b = b->GetNextOfType() ) {
			const bool upgrading = b->IsUpgrading();
			// An upgrading building is found in the chain of the type it is turning into. With A
			// upgrading to B and B to C, one on its way to B counts when A is asked for, as k is
			// then B, but not when B is asked for; asking for C does not visit B at all.
			if ( ( !upgrading && !b->IsDead() ) || ( upgrading && k != type ) ) {
				n++;
			}
		}
		return false;
	} );
	return n;
}

uint32_t BuildingManager::CountBuildingsInProgress( int32_t player, int32_t type ) const {
	if ( !ValidOwner( player ) ) {
		return 0;
	}
	uint32_t n = 0;
	// The player's list is used here because buildings under construction are missing from the
	// type chains.
	for ( const Q_List<Building>::Node *node = playerLists[player].GetHeadNode(); node != nullptr; node = node->next ) {
		n += node->data->GetType() == type && InProgress( *node->data ) ? 1u : 0u;
	}
	return n;
}

uint32_t BuildingManager::CountBuildingsInProgressIncludingUpgrades( int32_t player, int32_t type ) const {
	uint32_t n = 0;
	ForEachInChain( type, [&]( int32_t k ) {
		// An invalid player needs no test here, as the inner call then returns 0 for each type.
		n += CountBuildingsInProgress( player, k );
		return false;
	} );
	return n;
}

// Takes the unit type first and the player second, the reverse of the building counts above; both
// are int32_t, so swapped arguments would compile. CountTechniquesInProduction has the same order.
uint32_t BuildingManager::CountUnitsInProduction( int32_t unitType, int32_t player ) const {
	if ( !ValidOwner( player ) ) {
		return 0;
	}
	uint32_t n = 0;
	for ( const Q_List<Building>::Node *node = playerLists[player].GetHeadNode(); node != nullptr; node = node->next ) {
		const Building *b = node->data;
		if ( b->GetTypeRecord() != nullptr && BuildingTypeValue::TrainsUnits( *b->GetTypeRecord() ) ) {
			n += b->CountQueuedUnitsOfType( unitType );
		}
	}
	return n;
}

uint32_t BuildingManager::CountTechniquesInProduction( int32_t technique, int32_t player ) const {
	if ( !ValidOwner( player ) ) {
		return 0;
	}
	uint32_t n = 0;
	for ( const Q_List<Building>::Node *node = playerLists[player].GetHeadNode(); node != nullptr; node = node->next ) {
		const Building *b = node->data;
		if ( b->GetTypeRecord() != nullptr && BuildingTypeValue::ResearchesTechniques( *b->GetTypeRecord() ) ) {
			n += b->CountQueuedTechniquesOfType( technique );
		}
	}
	return n;
}

/*
================
BuildingManager::GetFirstBurningBuilding
================
*/
Building *BuildingManager::GetFirstBurningBuilding( int32_t player ) const {
	if ( !ValidOwner( player ) ) {
		return nullptr;
	}
	for ( const Q_List<Building>::Node *n = playerLists[player].GetHeadNode(); n != nullptr; n = n->next ) {
		// Takes the first one in list order and leaves the cursor of GetNextBurningBuilding alone.
		if ( n->data->GetFireValue() > 0.0f ) {
			return n->data;
		}
	}
	return nullptr;
}

/*
================
BuildingManager::GetNextBurningBuilding

Cycles through the player's list from the position after the last one found.
================
*/
Building *BuildingManager::GetNextBurningBuilding( int32_t player ) {
	if ( !ValidOwner( player ) ) {
		return nullptr;
	}
	const uint32_t count = playerLists[player].GetCount();
	// One cursor serves all players. With five buildings of which 1 and 3 burn and the cursor at
	// 1, the search starts at 2 and returns 3; the next call starts at 4, finds nothing there,
	// goes round and returns 1.
	uint32_t	   c = burningCursor + 1;
	bool		   wrapped = false;
	if ( c >= count ) {
		c = 0;
		wrapped = true;
	}
	burningCursor = c;
	uint32_t position = 0;
	for ( const Q_List<Building>::Node *n = playerLists[player].GetHeadNode(); n != nullptr; n = n->next, position++ ) {
		if ( position >= c && n->data->GetFireValue() > 0.0f ) {
			burningCursor = position;
			return n->data;
		}
	}
	// The first pass already began at position 0 and saw the whole list, so a second pass could
	// find nothing new. An empty list also ends here.
	if ( wrapped ) {
		return nullptr;
	}
	position = 0;
	// Covers the positions before the start, including the last one found, so a lone burning
	// building is returned again on each call.
	for ( const Q_List<Building>::Node *n = playerLists[player].GetHeadNode(); n != nullptr && position < c; n = n->next, position++ ) {
		if ( n->data->GetFireValue() > 0.0f ) {
			burningCursor = position;
			return n->data;
		}
	}
	return nullptr;
}

/*
================
BuildingManager::GetBuildingAtPoint
================
*/
Building *BuildingManager::GetBuildingAtPoint( float x, float y ) const {
	if ( pool == nullptr || !g_BuildingProximityIndex.IsInitialised() ) {
		return nullptr;
	}
	// The callback captures nothing, so the pool and the result travel through the user pointer.
	// Returning true goes on with the query and false ends it, so the first building that is not
	// dead wins.
	struct Query {
		Building *pool;
		Building *found;
	} q = { pool, nullptr };
	g_BuildingProximityIndex.QueryPoint(
		[]( uint32_t id, void *user ) {
			Query *query = static_cast<Query *>( user );
			if ( id >= POOL_SIZE || query->pool[id].IsDead() ) {
				return true;
			}
			query->found = &query->pool[id];
			return false;
		},
		&q, x, y, true );
	return q.found;
}

/*
================
BuildingManager::FindNearestBuilding

The first candidate stands until a strictly nearer one; dead buildings count.
================
*/
Building *BuildingManager::FindNearestBuilding( int32_t player, int32_t type, const Q_Vector &p, float halfSize ) const {
	if ( pool == nullptr || !g_BuildingProximityIndex.IsInitialised() ) {
		return nullptr;
	}
	// Without a world size the limit is chosen so that w - 1 equals p.x + halfSize, and the upper
	// edge is not cut. With a width of 512, a p.x of 500 and a halfSize of 20, the rectangle runs
	// from 480 to 511.
	const float w = g_BuildingServices.getWorldWidth != nullptr ? g_BuildingServices.getWorldWidth() : p.x + halfSize + 1.0f;
	const float h = g_BuildingServices.getWorldHeight != nullptr ? g_BuildingServices.getWorldHeight() : p.y + halfSize + 1.0f;
	auto		clamp = []( float v, float hi ) { return v < 0.0f ? 0.0f : ( v > hi ? hi : v ); };
	const float rect[4] = { clamp( p.x - halfSize, w - 1.0f ), clamp( p.y - halfSize, h - 1.0f ), clamp( p.x + halfSize, w - 1.0f ),
							clamp( p.y + halfSize, h - 1.0f ) };
	struct Query {
		Building *pool;
		int32_t	  player;
		int32_t	  type;
		Q_Vector  p;
		Building *best;
		float	  bestDistance;
	} q = { pool, player, type, p, nullptr, 0.0f };
	g_BuildingProximityIndex.QueryRect(
		[]( uint32_t id, void *user ) {
			Query *query = static_cast<Query *>( user );
			if ( id >= POOL_SIZE ) {
				return true;
			}
			Building *b = &query->pool[id];
			// A type of -1 accepts every type.
			if ( b->IsReleased() || b->GetOwner() != query->player || ( query->type != -1 && b->GetType() != query->type ) ) {
				return true;
			}
			const float dx = b->position.x - query->p.x;
			const float dy = b->position.y - query->p.y;
			const float d = dx * dx + dy * dy;
			// Squared distances rank the same as true ones and save the root. The null test is
			// needed because bestDistance starts at 0, which no distance could beat.
			if ( query->best == nullptr || d < query->bestDistance ) {
				query->best = b;
				query->bestDistance = d;
			}
			return true;
		},
		&q, rect, false );
	return q.best;
}

/*
================
BuildingManager::RecountUnitAllowances

A type grants its allowance once however many complete buildings of it a player owns; units and
units in production take one each; no counter goes below 0.
================
*/
void BuildingManager::RecountUnitAllowances() {
	// All grants are added up before anything is taken. As a counter stops at 0, taking earlier
	// would lose units that a later grant should have paid for. Grants of 5 and 3 in one category,
	// less 6 units and 1 in production, leave 1.
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		for ( uint32_t &a : allowances[p] ) {
			a = 0;
		}
		for ( int32_t t = 0; t < NUM_TYPES; t++ ) {
			if ( chains[p][t].count == 0 ) {
				continue;
			}
			const BuildingTypeRecord *row = BuildingTypeRow( t );
			// A missing row gives -1, which the range test rejects, so the row is not read below
			// when it is null.
			const int32_t			  category = row != nullptr ? BuildingTypeValue::AllowanceCategory( *row ) : -1;
			if ( category >= 0 && category < NUM_ALLOWANCES ) {
				allowances[p][category] += NonNegative( BuildingTypeValue::AllowanceAmount( *row ) );
			}
		}
	}
	auto take = [this]( int32_t player, int32_t unitType ) {
		const UnitTypeRecord *row = ProducedUnitRow( unitType );
		const int32_t		  category = row != nullptr ? ProducedUnitValue::AllowanceCategory( *row ) : -1;
		// The test for 0 keeps the unsigned counter from wrapping: with 3 granted and 5 units the
		// result is 0, which does not show by how much the allowance is exceeded.
		if ( ValidOwner( player ) && category >= 0 && category < NUM_ALLOWANCES && allowances[player][category] != 0 ) {
			allowances[player][category]--;
		}
	};
	if ( g_UnitManager.IsInitialised() ) {
		for ( uint32_t i = 0; i < UnitManagerClass::NUM_UNITS; i++ ) {
			const Unit *u = g_UnitManager.GetUnit( i );
			if ( !u->IsReleased() ) {
				take( u->GetPlayer(), u->GetUnitType() );
			}
		}
	}
	for ( const Q_List<Building>::Node *n = allBuildings.GetHeadNode(); n != nullptr; n = n->next ) {
		const Building *b = n->data;
		for ( uint32_t i = 0; i < ProductionQueue::MAX_ITEMS; i++ ) {
			// Every queue position is tested by kind, so those that hold something other than a
			// unit take nothing.
			if ( b->GetQueue().GetItemKind( i ) == ProductionQueue::KIND_UNIT ) {
				take( b->GetOwner(), b->GetQueue().GetItemId( i ) );
			}
		}
	}
}

uint32_t BuildingManager::GetUnitAllowance( int32_t category, int32_t player ) const {
	return ValidOwner( player ) && category >= 0 && category < NUM_ALLOWANCES ? allowances[player][category] : 0u;
}

/*
================
BuildingManager::ResetAIBuildingLimits
================
*/
void BuildingManager::ResetAIBuildingLimits( int32_t player ) {
	if ( !ValidOwner( player ) ) {
		return;
	}
	for ( int32_t t = 0; t < NUM_TYPES; t++ ) {
		const BuildingTypeRecord *row = BuildingTypeRow( t );
		// The default is signed and the limit unsigned, so a default of -1 becomes 4294967295,
		// which no count of buildings reaches.
		aiLimits[player][t] = row != nullptr ? static_cast<uint32_t>( BuildingTypeValue::DefaultAILimit( *row ) ) : NO_LIMIT;
	}
}

void BuildingManager::SetAIBuildingLimit( int32_t player, int32_t type, uint32_t limit ) {
	if ( ValidOwner( player ) && ValidType( type ) ) {
		aiLimits[player][type] = limit;
	}
}

uint32_t BuildingManager::GetAIBuildingLimit( int32_t player, int32_t type ) const {
	// A limit set for a player that the computer does not control is stored but has no effect, as
	// NO_LIMIT is returned for it.
	if ( !ValidOwner( player ) || !ValidType( type ) || !g_PlayerManager.IsComputerPlayer( player ) ) {
		return NO_LIMIT;
	}
	return aiLimits[player][type];
}

bool BuildingManager::MayAIBuild( int32_t player, int32_t type ) const {
	// The comparison is strict, so the limit is the highest number allowed: with a limit of 3, two
	// complete buildings permit another, but two complete and one in progress do not.
	return GetCompleteBuildingCount( player, type ) + CountBuildingsInProgress( player, type ) < GetAIBuildingLimit( player, type );
}

void BuildingManager::SetGlobalBuildingDamage( bool on ) {
	globalBuildingDamage = on;
	// The rules keep their own copy of the switch, so it has to be changed through this method for
	// the two to agree.
	g_BuildingRules.buildingDamageEnabled = on;
}

/*
================
BuildingManager::AddToStateHash
================
*/
void BuildingManager::AddToStateHash( StateHash &hash ) const {
	if ( pool == nullptr ) {
		return;
	}
	AddHandles( hash, allBuildings );
	// The free list decides which slot the next building gets, so a difference in it would show up
	// later as different handles; hashing it reveals that at once.
	AddHandles( hash, freeBuildings );
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		AddHandles( hash, playerLists[p] );
		for ( int32_t t = 0; t < NUM_TYPES; t++ ) {
			hash.AddU32( chains[p][t].count );
			hash.AddU32( aiLimits[p][t] );
		}
		hash.AddU32( allowances[p][0] );
		hash.AddU32( allowances[p][1] );
	}
	hash.AddBool( globalBuildingDamage );
	hash.AddFloat( largestRadius );
	// The buildings' own state follows in the order of the live list, which Update has sorted, so
	// a different order alone already changes the hash.
	for ( const Q_List<Building>::Node *n = allBuildings.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->AddStateToHash( hash );
	}
	// The catapults and the bone controllers are hashed as part of the buildings' contribution,
	// and are therefore left out too when there is no pool.
	g_CatapultManager.AddToStateHash( hash );
	g_BoneControllerPool.AddToStateHash( hash );
}
